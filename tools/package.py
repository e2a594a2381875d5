#!/usr/bin/env python3
"""Packs the release: a zip that holds one folder, NAME, with the given files,
and SHA256SUMS beside it. Fails when Tarvesk.exe is over 600 KB.

usage: package.py ZIP NAME FILE...

The same files give the same zip, byte for byte, whenever and wherever they
are packed: the entries stand in the order of their names, each stamped with
the time of the commit built and with the same attributes. The time is
SOURCE_DATE_EPOCH where that is set, else the time of the checkout's last
commit. SHA256SUMS lists the zip and each file under its name in the zip, so
that `sha256sum -c SHA256SUMS` checks both the download and the unpacked
files. The library beside the program means a fresh install writes nothing
at its first start.
"""
import hashlib
import os
import subprocess
import sys
import time
import zipfile
from pathlib import Path

# What a payroll clerk's machine takes in one small download: the program
# with the library and the 33 skins inside.
LIMITS = {"Tarvesk.exe": 600 * 1024}
REGULAR_FILE_RW_R_R = 0o100644 << 16
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01, where the zip's clock starts


def commit_time():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    result = subprocess.run(["git", "-C", str(Path(__file__).resolve().parent), "log", "-1", "--format=%ct"],
                            capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit("package: no commit to take the time from: set SOURCE_DATE_EPOCH")
    return int(result.stdout)


def pack(out, name, files, stamp):
    """`files` in the order of their names."""
    # The zip's times have no zone: the commit's time in UTC, the same on any machine.
    date_time = time.gmtime(max(stamp, EARLIEST_ZIP_TIME))[:6]
    with zipfile.ZipFile(out, "w") as z:
        for f in files:
            entry = zipfile.ZipInfo("%s/%s" % (name, f.name), date_time)
            entry.external_attr = REGULAR_FILE_RW_R_R
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, f.read_bytes(), compresslevel=9)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def main():
    out, name, *files = sys.argv[1:]
    out, files = Path(out), sorted((Path(f) for f in files), key=lambda f: f.name)
    if len({f.name for f in files}) != len(files):
        sys.exit("package: two files of one name")
    for f in files:
        print("%s: %d bytes" % (f.name, f.stat().st_size))
    over = ["%s is over %d KB (%d bytes)" % (f.name, LIMITS[f.name] // 1024, f.stat().st_size)
            for f in files if f.stat().st_size > LIMITS.get(f.name, f.stat().st_size)]
    # No package at all rather than one that breaks the limit.
    (out.parent / "SHA256SUMS").unlink(missing_ok=True)
    out.unlink(missing_ok=True)
    if over:
        sys.exit("".join("release: %s\n" % problem for problem in over).rstrip())

    out.parent.mkdir(parents=True, exist_ok=True)
    pack(out, name, files, commit_time())
    sums = [(sha256(out.read_bytes()), out.name)] + [(sha256(f.read_bytes()), "%s/%s" % (name, f.name)) for f in files]
    (out.parent / "SHA256SUMS").write_text("".join("%s  %s\n" % s for s in sums))
    print("package: %s, %d bytes" % (out, out.stat().st_size))
    print("SHA256SUMS:")
    print("".join("  %s  %s\n" % s for s in sums), end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
