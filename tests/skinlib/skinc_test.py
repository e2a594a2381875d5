#!/usr/bin/env python3
"""The skin compiler from the command line: one row per bad source, each with
the line it must name and a piece of its message; a good source to the exact
bytes of the format; and no output file left behind by a failure. Also, the
compiler's colour roles are those of the C++ reader: the same keys, tags,
order and required flags as SKIN_COLOURS in skin_format.h.

    python3 skinc_test.py path/to/skinc.py path/to/skin_format.h
"""

import importlib.util
import os
import re
import subprocess
import sys
import tempfile

COLOURS = """\
window.face = #E9EDF2
window.text = #14202E
group.frame = #96A3B3
group.title = #1F3A5F
button.face = #F7F9FB
button.hover = #E2EAF3
button.pressed = #CAD7E6
button.text = #14202E
button.border = #6F8198
caption.active = #1F3A5F
caption.text = #FFFFFF
"""
GOOD = "name = 青石\n" + COLOURS

# (what, source, line named, piece of the message)
BAD = [
    ("no equals sign", "name = a\nwindow.face #FFFFFF\n" + COLOURS, 2, "expected `key = value`"),
    ("unknown key", GOOD + "window.colour = #FFFFFF\n", 13, "unknown key `window.colour`"),
    ("key given twice", GOOD + "window.text = #000000\n", 13, "first on line 3"),
    ("colour without #", "name = a\n" + COLOURS.replace("#E9EDF2", "E9EDF2"), 2, "#RRGGBB"),
    ("colour of 3 digits", "name = a\n" + COLOURS.replace("#E9EDF2", "#FFF"), 2, "#RRGGBB"),
    ("colour not hex", "name = a\n" + COLOURS.replace("#E9EDF2", "#GG0000"), 2, "#RRGGBB"),
    ("empty name", "name =\n" + COLOURS, 1, "the name is empty"),
    ("name too long", "name = " + "名" * 22 + "\n" + COLOURS, 1, "at most 63"),
    ("font without size", GOOD + "font = 宋体\n", 13, "face, points"),
    ("font size not a number", GOOD + "font = 宋体, nine\n", 13, "6 to 48"),
    ("font too small", GOOD + "font = 宋体, 5\n", 13, "6 to 48"),
    ("font too large", GOOD + "font = 宋体, 49\n", 13, "6 to 48"),
    ("font face too long", GOOD + "font = " + "F" * 32 + ", 9\n", 13, "31 UTF-16 units"),
    ("missing colours", "name = a\nwindow.face = #FFFFFF\n", 2, "`window.text`"),
    ("missing name", COLOURS, 11, "`name`"),
    ("empty file", "", 1, "missing `name`"),
]


def run(skinc, source_bytes, directory):
    source = os.path.join(directory, "skin.skin")
    output = os.path.join(directory, "skin.she")
    if os.path.exists(output):
        os.remove(output)
    with open(source, "wb") as f:
        f.write(source_bytes)
    done = subprocess.run([sys.executable, skinc, source, "-o", output], capture_output=True, text=True)
    data = open(output, "rb").read() if os.path.exists(output) else None
    return done.returncode, done.stderr.strip(), source, data


# X(field, tag, source key, required) in skin_format.h.
ROLE = re.compile(r'^\s*X\(\s*\w+\s*,\s*(0x[0-9A-Fa-f]+)\s*,\s*"([^"]+)"\s*,\s*(true|false)\s*\)', re.M)


def reader_roles(header):
    text = open(header, encoding="utf-8").read()
    block = text[text.index("#define SKIN_COLOURS(X)"):]
    block = block[: block.index("\n\n")]
    return [(key, int(tag, 16), required == "true") for tag, key, required in ROLE.findall(block)]


def compiler_roles(skinc):
    spec = importlib.util.spec_from_file_location("skinc", skinc)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return list(module.COLOURS)


def main():
    skinc, header = sys.argv[1], sys.argv[2]
    failures = 0

    reader, compiler = reader_roles(header), compiler_roles(skinc)
    if not reader or reader != compiler:
        print(f"FAIL colour roles differ\n  skin_format.h {reader}\n  skinc.py      {compiler}")
        failures += 1
    with tempfile.TemporaryDirectory() as directory:
        for what, text, line, piece in BAD:
            code, err, source, data = run(skinc, text.encode("utf-8"), directory)
            expected_start = f"{source}:{line}: "
            if code != 1 or not err.startswith(expected_start) or piece not in err or data is not None:
                print(f"FAIL {what}: exit {code}, output file {'written' if data else 'absent'}, message {err!r}; "
                      f"wanted {expected_start!r}… containing {piece!r}")
                failures += 1

        code, err, source, data = run(skinc, b"name = a\n\xff\xfe\n", directory)
        if code != 1 or not err.startswith(f"{source}:2: not UTF-8"):
            print(f"FAIL bytes that are not UTF-8: exit {code}, message {err!r}")
            failures += 1

        # A byte-order mark and comments are allowed; the bytes are the format's.
        source_text = "\ufeff# comment\n\n" + GOOD + "font = 宋体, 9\ncaption.inactive = #010203\n"
        code, err, source, data = run(skinc, source_text.encode("utf-8"), directory)
        expected = bytes.fromhex(
            "2E534845 0100"
            "0100 0600 E99D92E79FB3"          # name 青石
            "0200 0600 0900 8B5B 534F"        # font 9 pt, 宋体
            "0001 0300 E9EDF2" "0101 0300 14202E" "0201 0300 96A3B3" "0301 0300 1F3A5F"
            "0401 0300 F7F9FB" "0501 0300 E2EAF3" "0601 0300 CAD7E6" "0701 0300 14202E"
            "0801 0300 6F8198" "0901 0300 1F3A5F" "0A01 0300 FFFFFF"
            "0B01 0300 010203")
        if code != 0 or data != expected:
            print(f"FAIL good source: exit {code}, message {err!r}\n  got  {data.hex() if data else None}\n"
                  f"  want {expected.hex()}")
            failures += 1

    total = len(BAD) + 3
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
