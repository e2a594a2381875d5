#!/usr/bin/env python3
"""SkinH_EL.dll from the outside, as objdump shows it: a 32-bit x86 DLL whose
only export is the undecorated name SkinH_AttachRes, whose code returns with
`ret $0x18` (the callee removes the six 32-bit arguments), and which stays
small, because the program carries it inside itself.

    python3 check_export.py i686-w64-mingw32-objdump build/win32/SkinH_EL.dll
"""

import os
import re
import subprocess
import sys

EXPORT = "SkinH_AttachRes"
MOST_BYTES = 60 * 1024


def objdump(tool, *args):
    # objdump translates its labels under a Chinese locale; read them in English.
    env = dict(os.environ, LC_ALL="C", LANGUAGE="C")
    return subprocess.run([tool, *args], capture_output=True, text=True, check=True, env=env).stdout


def main():
    tool, dll = sys.argv[1], sys.argv[2]
    results = []

    def check(what, ok, detail=""):
        results.append(ok)
        print(("ok   " if ok else "FAIL ") + what + ("" if ok else f": {detail}"))

    headers = objdump(tool, "-f", dll)
    check("a 32-bit x86 PE file", "file format pei-i386" in headers, headers.strip())

    private = objdump(tool, "-p", dll)
    named = dict((name, int(index)) for index, name in re.findall(
        r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$",
        private.split("[Ordinal/Name Pointer] Table", 1)[-1].split("\n\n", 1)[0], re.M))
    check(f"exports exactly {EXPORT}", list(named) == [EXPORT], f"exports {list(named)}")

    base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", private, re.M).group(1), 16)
    addresses = dict((int(index), int(rva, 16)) for index, rva in re.findall(
        r"^\s*\[\s*(\d+)\] \+base\[\s*\d+\]\s+([0-9a-fA-F]+) Export RVA", private, re.M))
    rva = addresses.get(named.get(EXPORT, -1))
    if rva is not None:
        start = base + rva
        code = objdump(tool, "-d", f"--start-address={start:#x}", f"--stop-address={start + 8192:#x}", dll)
        first_ret = re.search(r"\tret[l]?[ \t]*(\$0x[0-9a-f]+)?", code)
        popped = first_ret.group(1) if first_ret else None
        check("the export returns with ret $0x18", popped == "$0x18", f"first return: {first_ret.group(0).strip() if first_ret else 'none found'}")
    else:
        check(f"{EXPORT}'s address is listed", False, "not found")

    size = os.path.getsize(dll)
    check(f"at most {MOST_BYTES} bytes ({size})", size <= MOST_BYTES, f"{size} bytes")

    failed = results.count(False)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
