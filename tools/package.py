#!/usr/bin/env python3
"""Packs the release: a zip that holds one folder, NAME, with the given files.

usage: package.py ZIP NAME FILE...

The library beside the program means a fresh install writes nothing at its
first start.
"""
import sys
import zipfile
from pathlib import Path


def main():
    out, name, *files = sys.argv[1:]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for f in map(Path, files):
            z.write(f, "%s/%s" % (name, f.name))


if __name__ == "__main__":
    main()
