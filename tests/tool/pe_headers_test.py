#!/usr/bin/env python3
"""The built Windows binaries keep their hardening and carry no link time.

usage: pe_headers_test.py BINARY...

Reads each binary's PE headers itself and fails, naming the binary and the
fault, when:
  - DllCharacteristics lacks DYNAMIC_BASE (ASLR) or NX_COMPAT (DEP);
  - there is no relocation table (no .reloc section, or an empty base
    relocation directory): without one the loader cannot move the image,
    whatever DYNAMIC_BASE says, and it loads at its fixed address;
  - the COFF header or the export directory holds a time stamp: two builds
    of one commit must give the same bytes.
"""
import struct
import sys
from pathlib import Path

DYNAMIC_BASE, NX_COMPAT = 0x0040, 0x0100
EXPORT_DIRECTORY, BASE_RELOCATION_DIRECTORY = 0, 5


class Pe:
    def __init__(self, data):
        self.data = data
        (pe,) = struct.unpack_from("<I", data, 0x3C)
        if data[:2] != b"MZ" or data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        _, sections, self.time_stamp, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        (magic,) = struct.unpack_from("<H", data, optional)
        wide = {0x10B: False, 0x20B: True}[magic]  # PE32 or PE32+
        (self.dll_characteristics,) = struct.unpack_from("<H", data, optional + 70)
        directories = optional + (112 if wide else 96)
        (count,) = struct.unpack_from("<I", data, directories - 4)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(count)]
        self.sections = {}
        for i in range(sections):
            name, virtual_size, address, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, optional + optional_size + 40 * i)
            self.sections[name.rstrip(b"\0").decode()] = (address, max(virtual_size, 0), raw_size, raw_offset)

    def at(self, address, size):
        """The bytes at a virtual address."""
        for start, virtual_size, raw_size, raw_offset in self.sections.values():
            if start <= address < start + max(virtual_size, raw_size):
                return self.data[raw_offset + address - start:raw_offset + address - start + size]
        raise ValueError("address %#x in no section" % address)

    def export_time_stamp(self):
        address, size = self.directories[EXPORT_DIRECTORY]
        return struct.unpack_from("<I", self.at(address + 4, 4))[0] if size else 0


def faults(pe):
    found = []
    for flag, name in ((DYNAMIC_BASE, "DYNAMIC_BASE (ASLR)"), (NX_COMPAT, "NX_COMPAT (DEP)")):
        if not pe.dll_characteristics & flag:
            found.append("DllCharacteristics lacks " + name)
    if pe.sections.get(".reloc", (0, 0, 0, 0))[2] == 0:
        found.append("no .reloc section")
    if pe.directories[BASE_RELOCATION_DIRECTORY][1] == 0:
        found.append("an empty base relocation directory")
    if pe.time_stamp:
        found.append("a link time in the COFF header (%#x)" % pe.time_stamp)
    if pe.export_time_stamp():
        found.append("a time in the export directory (%#x)" % pe.export_time_stamp())
    return found


def main():
    failures = []
    for binary in map(Path, sys.argv[1:]):
        try:
            failures += ["%s: %s" % (binary.name, f) for f in faults(Pe(binary.read_bytes()))]
        except (OSError, ValueError, KeyError, struct.error) as e:
            failures.append("%s: unreadable (%s)" % (binary.name, e))
    for failure in failures:
        print(failure)
    print("%d binaries, %s" % (len(sys.argv) - 1, "faults found" if failures else "ASLR, DEP, relocations, no time stamp"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
