#!/usr/bin/env python3
"""End-to-end tests of the real Tarvesk.exe under Wine, each in a fresh run
directory. They look at the program only from outside: through the probe
(another Windows process), the files in the run directory and the exit code.

usage: e2e_test.py TARVESK_EXE PROBE_EXE TARVESK_TABLE_EXE EXAMPLE_INI
Needs WINEPREFIX and DISPLAY (an X server, e.g. Xvfb) in the environment.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

EXE, PROBE, TABLE, EXAMPLE = (Path(a).resolve() for a in sys.argv[1:5])
del sys.argv[1:5]


def wine(*args, cwd=None, check=True, timeout=60):
    result = subprocess.run(["wine", *map(str, args)], cwd=cwd, capture_output=True, timeout=timeout)
    if check and result.returncode != 0:
        raise AssertionError("wine %s failed (%d): %s" % (args, result.returncode, result.stderr.decode(errors="replace")))
    return result


def expected_table(ini: Path) -> str:
    """What tarvesk-table prints for the file: 4 lines of 23 tab-separated cells."""
    return wine(TABLE, ini).stdout.decode("utf-8")


def ini_text(pension_base="6821", pension_rate="0.16"):
    text = EXAMPLE.read_bytes().decode("gbk")
    text = text.replace("养老基数=6821", "养老基数=" + pension_base, 1)
    text = text.replace("养老.单位=0.16", "养老.单位=" + pension_rate, 1)
    return text.encode("gbk")


class Tarvesk:
    """One run of Tarvesk.exe in its own run directory."""

    def __init__(self, ini_bytes=None):
        self.dir = Path(tempfile.mkdtemp(prefix="tarvesk-e2e-"))
        shutil.copy(EXE, self.dir / "Tarvesk.exe")
        self.ini = self.dir / "Tarvesk.ini"
        if ini_bytes is not None:
            self.ini.write_bytes(ini_bytes)
        self.process = None

    def start(self, cwd=None):
        self.process = subprocess.Popen(["wine", str(self.dir / "Tarvesk.exe")], cwd=cwd or self.dir,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def probe(self, *args):
        return wine(PROBE, *args).stdout.decode("utf-8")

    def wait_visible(self):
        return self.probe("wait", "30").strip()

    def text(self):
        return self.probe("text").replace("\r\n", "\n") + "\n"

    def cell(self, row, column):
        return self.text().split("\n")[row].split("\t")[column]

    def exit_code(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class EndToEnd(unittest.TestCase):
    def run_tarvesk(self, ini_bytes=None):
        t = Tarvesk(ini_bytes)
        self.addCleanup(t.close)
        return t

    def test_window_is_filled_before_it_is_first_visible(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        waiter = subprocess.Popen(["wine", str(PROBE), "wait", "30"], stdout=subprocess.PIPE)
        time.sleep(0.5)
        t.start()
        self.assertEqual(waiter.communicate(timeout=60)[0].decode().strip(), "filled")

    def test_outer_size_and_centred_start(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        left, top, width, height, screen_w, screen_h, style = map(int, t.probe("geometry").split())
        self.assertEqual((width, height), (1165, 236))
        self.assertEqual((left, top), ((screen_w - 1165) // 2, (screen_h - 236) // 2))
        self.assertFalse(style & 0x00010000, "no maximise box")
        self.assertFalse(style & 0x00040000, "no sizing frame")
        self.assertTrue(style & 0x00020000, "a minimise box")

    def test_grid_shows_what_tarvesk_table_prints(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        self.assertEqual(t.text(), expected_table(t.ini))

    def test_without_ini_the_table_shows_headers_and_zeros(self):
        t = self.run_tarvesk().start()
        t.wait_visible()
        empty = t.dir / "empty.ini"
        empty.write_bytes(b"")
        expected = expected_table(empty)
        empty.unlink()
        self.assertEqual(t.text(), expected)
        self.assertEqual(t.cell(2, 22), "0")

    def test_refresh_button_shows_the_edited_file_and_keeps_typed_spacer_text(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        self.assertEqual(t.cell(2, 1), "1091.36")
        t.probe("double-click", "2", "3")          # a spacer cell
        t.probe("type", "备注")
        t.probe("double-click", "2", "1")          # a written cell
        t.probe("type", "x")
        t.ini.write_bytes(ini_text(pension_base="8000"))
        t.probe("click-button")
        time.sleep(0.3)
        self.assertEqual(t.cell(2, 0), "8000")
        self.assertEqual(t.cell(2, 1), "1280")
        self.assertEqual(t.cell(2, 3), "备注")
        self.assertEqual(t.text(), expected_table(t.ini).replace("\t\t1\t", "\t备注\t1\t", 1))

    def test_enter_moves_the_focus_and_never_refreshes(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        before = t.text()
        t.probe("key", "tab", "shift")
        self.assertEqual(t.probe("focus").strip(), "button")
        t.ini.write_bytes(ini_text(pension_base="8000"))
        t.probe("key", "enter")
        self.assertEqual(t.probe("focus").strip(), "grid")
        t.probe("key", "enter")
        self.assertEqual(t.probe("focus").strip(), "button", "Enter on the grid starts no edit")
        self.assertEqual(t.text(), before)

    def test_esc_ends_the_program_with_exit_code_0_even_during_an_edit(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        t.probe("double-click", "2", "5")
        self.assertEqual(t.probe("focus").strip(), "editor")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_writes_no_file_and_leaves_the_ini_untouched(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        before = t.ini.stat()
        listing = sorted(p.name for p in t.dir.iterdir())
        t.start()
        t.wait_visible()
        for _ in range(3):
            t.probe("click-button")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        after = t.ini.stat()
        self.assertEqual(t.ini.read_bytes(), EXAMPLE.read_bytes())
        self.assertEqual((after.st_mtime_ns, after.st_size), (before.st_mtime_ns, before.st_size))
        written = sorted(p.name for p in t.dir.iterdir())
        self.assertEqual([n for n in written if n not in listing and n != "SkinH_EL.dll"], [])


if __name__ == "__main__":
    # One wineserver for the whole run: a server that is shutting down while
    # the next program starts can leave that program hanging.
    # Wine's background services start with their output going nowhere, or
    # they would keep the probe's captured output open.
    subprocess.run(["wineserver", "-p"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineboot"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    unittest.main(verbosity=2)
