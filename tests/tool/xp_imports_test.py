#!/usr/bin/env python3
"""The Windows programs import only functions that Windows XP SP3 has.

usage: xp_imports_test.py OBJDUMP ALLOWED_LIST BINARY...

Reads each binary's import table with objdump and fails, naming the binary
and the function, on any import that ALLOWED_LIST does not hold. A program
with an import that XP lacks does not even start there.
"""
import subprocess
import sys
from pathlib import Path


def imports(objdump, binary):
    listing = subprocess.run([objdump, "-p", binary], capture_output=True, text=True, check=True).stdout
    library = None
    found = set()
    for line in listing.splitlines():
        if "DLL Name:" in line:
            library = line.split("DLL Name:")[1].strip().lower()
        elif library and line.startswith("\t") and len(line.split()) == 3 and line.split()[1].isdigit():
            found.add((library, line.split()[2]))
        elif not line.strip():
            continue
        elif not line.startswith("\t"):
            library = None
    return found


def main():
    objdump, allowed_file, *binaries = sys.argv[1:]
    allowed = {tuple(line.split()) for line in Path(allowed_file).read_text().splitlines()
               if line.strip() and not line.startswith("#")}
    failures = []
    for binary in binaries:
        found = imports(objdump, binary)
        if not found:
            failures.append("%s: no import table read" % binary)
        failures += ["%s imports %s from %s" % (Path(binary).name, name, library)
                     for library, name in sorted(found - allowed)]
    for failure in failures:
        print(failure)
    print("%d binaries, %s" % (len(binaries), "imports not known to be on Windows XP SP3" if failures else "all imports on Windows XP SP3"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
