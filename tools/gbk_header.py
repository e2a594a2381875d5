#!/usr/bin/env python3
"""Makes a header of code-page-936 texts from one written in UTF-8.

    gbk_header.py IN OUT

IN is a C++ header whose string literals may hold any character that code
page 936 has, written as itself, readable. OUT is the same header with every
such character written as the escapes of its GBK bytes (an escape followed by
a hex digit ends its literal, so that the digit is not taken into it), and a
table of the header's texts at its end: each constant declared as
`inline constexpr const char* kName = "...";` gets a twin kNameUtf8 with its
UTF-8 form, for messages in UTF-8 and for the test that shows that the bytes
spell the text.
"""
import os
import re
import sys

HEX = "0123456789abcdefABCDEF"


def literals(source):
    """Splits the source into (is_literal, text) pieces: string literals
    (quotes included) apart from code and comments."""
    pieces, i, start = [], 0, 0
    while i < len(source):
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = len(source) if i < 0 else i
        elif source.startswith("/*", i):
            i = source.index("*/", i) + 2
        elif source[i] == "'":
            i += 1
            while source[i] != "'":
                i += 2 if source[i] == "\\" else 1
            i += 1
        elif source[i] == '"':
            pieces.append((False, source[start:i]))
            j = i + 1
            while source[j] != '"':
                j += 2 if source[j] == "\\" else 1
            pieces.append((True, source[i:j + 1]))
            i = start = j + 1
        else:
            i += 1
    pieces.append((False, source[start:]))
    return pieces


def escaped(literal, encoding):
    """The literal with each character beyond ASCII as escapes of its bytes."""
    out, after_escape, i = "", False, 0
    body = literal[1:-1]
    while i < len(body):
        ch = body[i]
        if ch == "\\":
            n = 4 if body[i + 1] == "x" else 2
            out += body[i:i + n]
            after_escape = body[i + 1] == "x"
            i += n
            continue
        if ord(ch) < 0x80:
            if after_escape and ch in HEX:
                out += '" "'
            out += ch
            after_escape = False
        else:
            out += "".join("\\x%02X" % b for b in ch.encode(encoding))
            after_escape = True
        i += 1
    return '"' + out + '"'


DECLARATION = re.compile(r"inline constexpr const char\* (k\w+) =((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;")


def encoded(source, encoding):
    return "".join(escaped(t, encoding) if lit else t for lit, t in literals(source))


def main():
    source = open(sys.argv[1], encoding="utf-8").read()
    if len(DECLARATION.findall(source)) != source.count("inline constexpr const char*"):
        sys.exit("%s: a text that is not one constant of literals" % sys.argv[1])
    out, names, at = "", [], 0
    for m in DECLARATION.finditer(source):
        out += encoded(source[at:m.start()], "gbk")
        name, value = m.group(1), m.group(2)
        utf8 = " ".join(escaped(t, "utf-8") for lit, t in literals(value) if lit)
        out += encoded(m.group(0), "gbk")
        out += "\ninline constexpr const char* %sUtf8 = %s;" % (name, utf8)
        names.append(name)
        at = m.end()
    out += encoded(source[at:], "gbk")
    if names:
        close = out.rstrip().rfind("}")
        out = out[:close] + "\n".join(table_of(names)) + "\n\n" + out[close:]
    header = "// Made by the build from %s: do not edit.\n" % os.path.basename(sys.argv[1])
    open(sys.argv[2], "w", encoding="utf-8", newline="\n").write(header + out)


def table_of(names):
    table = ["\n// The texts above with their UTF-8 form, for the test that the bytes spell them.",
             "struct TextAndWords {", "    const char* name;", "    const char* gbk;", "    const char* utf8;", "};",
             "inline constexpr TextAndWords kTextsAndWords[] = {"]
    table += ['    {"%s", %s, %sUtf8},' % (name, name, name) for name in names]
    table.append("};")
    return table


main()
