#!/usr/bin/env python3
"""skinc: compiles a skin source (resources/skins/NN-name.skin) to .SHE bytes.

    python3 tools/skinc.py resources/skins/11-bluestone.skin -o build/skins/skin11.she

A source is UTF-8 text, one `key = value` per line; blank lines and lines
whose first non-blank character is `#` are ignored:

    name = 青石
    font = 宋体, 9
    window.face = #E9EDF2
    window.text = #14202E
    ...

`font` (a face, then a size in points) may be left out; every colour is
#RRGGBB. The keys and the byte layout are those of
skinlib/FORMAT.md (the C++ reader is skinlib/skin_format.h); the name and the
eleven required colours must be given, each key once. Faults are reported as
`file:line: message` on stderr, with exit status 1, and no output is written.
Runs on the build host in every build, the cross build included.
"""

import argparse
import os
import re
import struct
import sys

MAGIC = b".SHE"
VERSION = 1
TAG_NAME = 0x0001
TAG_FONT = 0x0002
MAX_NAME_BYTES = 63
MAX_FACE_UNITS = 31
MIN_POINTS, MAX_POINTS = 6, 48

# (source key, tag, required), in the order of SKIN_COLOURS in skin_format.h
# (tests/skinlib/skinc_test.py holds the two lists to each other).
COLOURS = [
    ("window.face", 0x0100, True),
    ("window.text", 0x0101, True),
    ("group.frame", 0x0102, True),
    ("group.title", 0x0103, True),
    ("button.face", 0x0104, True),
    ("button.hover", 0x0105, True),
    ("button.pressed", 0x0106, True),
    ("button.text", 0x0107, True),
    ("button.border", 0x0108, True),
    ("caption.active", 0x0109, True),
    ("caption.text", 0x010A, True),
    ("caption.inactive", 0x010B, False),
    ("caption.inactive.text", 0x010C, False),
]
COLOUR_KEYS = {key: (tag, required) for key, tag, required in COLOURS}
KEYS = ["name", "font"] + [key for key, _, _ in COLOURS]

LINE = re.compile(r"^\s*([A-Za-z][A-Za-z0-9.]*)\s*=\s*(.*?)\s*$")
COLOUR = re.compile(r"^#([0-9A-Fa-f]{6})$")


class SkinError(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message


def record(tag, payload):
    return struct.pack("<HH", tag, len(payload)) + payload


def parse_name(value, line):
    data = value.encode("utf-8")
    if not data:
        raise SkinError(line, "the name is empty")
    if len(data) > MAX_NAME_BYTES:
        raise SkinError(line, f"the name takes {len(data)} bytes of UTF-8; at most {MAX_NAME_BYTES} fit")
    return data


def parse_font(value, line):
    face, sep, size = value.rpartition(",")
    face, size = face.strip(), size.strip()
    if not sep or not face:
        raise SkinError(line, "a font is written `face, points`, e.g. `font = 宋体, 9`")
    if not re.fullmatch(r"[0-9]+", size) or not MIN_POINTS <= int(size) <= MAX_POINTS:
        raise SkinError(line, f"the font size must be a whole number of points from {MIN_POINTS} to {MAX_POINTS}")
    units = face.encode("utf-16-le")
    if len(units) // 2 > MAX_FACE_UNITS:
        raise SkinError(line, f"the font face is longer than {MAX_FACE_UNITS} UTF-16 units")
    return struct.pack("<H", int(size)) + units


def parse_colour(value, line):
    m = COLOUR.match(value)
    if not m:
        raise SkinError(line, f"a colour is written #RRGGBB, not `{value}`")
    return bytes.fromhex(m.group(1))


def compile_source(text):
    """The .SHE bytes for the source text; raises SkinError."""
    values = {}
    for number, raw in enumerate(text.splitlines(), start=1):
        stripped = raw.strip()
        if not stripped or stripped.startswith("#"):
            continue
        m = LINE.match(raw)
        if not m:
            raise SkinError(number, "expected `key = value`")
        key, value = m.group(1), m.group(2)
        if key not in KEYS:
            raise SkinError(number, f"unknown key `{key}`")
        if key in values:
            raise SkinError(number, f"`{key}` is given again (first on line {values[key][1]})")
        if key == "name":
            payload = parse_name(value, number)
        elif key == "font":
            payload = parse_font(value, number)
        else:
            payload = parse_colour(value, number)
        values[key] = (payload, number)

    last = len(text.splitlines()) or 1
    missing = [k for k in ["name"] + [k for k, _, req in COLOURS if req] if k not in values]
    if missing:
        raise SkinError(last, "missing " + ", ".join(f"`{k}`" for k in missing))

    out = MAGIC + struct.pack("<H", VERSION)
    out += record(TAG_NAME, values["name"][0])
    if "font" in values:
        out += record(TAG_FONT, values["font"][0])
    for key, tag, _ in COLOURS:
        if key in values:
            out += record(tag, values[key][0])
    return out


def main(argv):
    parser = argparse.ArgumentParser(description="Compile a skin source to .SHE bytes.")
    parser.add_argument("source")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args(argv)

    try:
        with open(args.source, "rb") as f:
            raw = f.read()
    except OSError as e:
        print(f"{args.source}: cannot read: {e.strerror}", file=sys.stderr)
        return 1
    try:
        text = raw.decode("utf-8-sig")
    except UnicodeDecodeError as e:
        line = raw[: e.start].count(b"\n") + 1
        print(f"{args.source}:{line}: not UTF-8", file=sys.stderr)
        return 1
    try:
        data = compile_source(text)
    except SkinError as e:
        print(f"{args.source}:{e.line}: {e.message}", file=sys.stderr)
        return 1

    # Written whole under another name first, so a failed build leaves no
    # half-written skin behind for the next one to pick up.
    directory = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(directory, exist_ok=True)
    partial = args.output + ".partial"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
