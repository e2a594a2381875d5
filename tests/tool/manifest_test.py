#!/usr/bin/env python3
"""Tarvesk.exe carries an application manifest that declares its display
scaling, and asks for no execution level.

usage: manifest_test.py TARVESK_EXE

Reads the manifest the way the loader finds it: resource type 24
(RT_MANIFEST), name 1, from the PE file's resource directory.
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

EXE = Path(sys.argv.pop(1))
RT_MANIFEST, PROCESS_MANIFEST = 24, 1
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def resource(data: bytes, type_id: int, name_id: int) -> bytes:
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            _, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            if vaddr <= rva < vaddr + max(vsize, rawsize):
                return rawptr + rva - vaddr
        raise AssertionError("RVA %#x lies in no section" % rva)

    base = offset(rsrc_rva)

    def entry(directory, wanted):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if wanted is None or ident == wanted:
                return target
        raise AssertionError("no resource entry %s" % wanted)

    names = entry(0, type_id) & 0x7FFFFFFF
    languages = entry(names, name_id) & 0x7FFFFFFF
    leaf = entry(languages, None)
    rva, size = struct.unpack_from("<II", data, base + leaf)
    return data[offset(rva):offset(rva) + size]


class Manifest(unittest.TestCase):
    def setUp(self):
        self.root = ET.fromstring(resource(EXE.read_bytes(), RT_MANIFEST, PROCESS_MANIFEST))

    def setting(self, tag):
        found = self.root.findall(".//%swindowsSettings/%s" % (ASM_V3, tag))
        self.assertEqual(1, len(found), tag)
        return found[0].text.strip()

    def test_per_monitor_v2_from_windows_10_per_monitor_on_8_1_system_aware_before(self):
        self.assertEqual("PerMonitorV2, PerMonitor", self.setting(SETTINGS_2016 + "dpiAwareness"))
        self.assertEqual("true/pm", self.setting(SETTINGS_2005 + "dpiAware"))

    def test_no_execution_level_so_that_file_virtualisation_stays_on(self):
        self.assertEqual(ASM_V1 + "assembly", self.root.tag)
        self.assertEqual([], [e.tag for e in self.root.iter() if "trustInfo" in e.tag or "requestedExecutionLevel" in e.tag])


if __name__ == "__main__":
    unittest.main()
