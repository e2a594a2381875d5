#!/usr/bin/env python3
"""What the end-to-end tests share (e2e_test.py runs them): the program's
paths from the command line, the tables that the grid shows, the probe, a
Tarvesk in a fresh run directory, and the base class of the tests.

usage: e2e_test.py TARVESK_EXE PROBE_EXE TARVESK_TABLE_EXE EXAMPLE_INI
                   SKINH_EL_DLL SKIN_SPY_DLL SKIN_NO_ATTACH_DLL SKINS_DIR PLANTED_DLL
Needs WINEPREFIX and DISPLAY (an X server, e.g. Xvfb) in the environment.
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

EXE, PROBE, TABLE, EXAMPLE, SKIN_LIBRARY, SPY, NO_ATTACH, SKINS, PLANTED = (
    Path(a).resolve() for a in sys.argv[1:10])
del sys.argv[1:10]
LIBRARY = "SkinH_EL.dll"
# Time limits grow where Wine's 32-bit half runs under an emulator.
SCALE = float(os.environ.get("TARVESK_TIMEOUT_SCALE", "1"))
HIDDEN, ARCHIVE = 0x2, 0x20
SKIN_SOURCES = Path(__file__).resolve().parents[2] / "resources" / "skins"


def wine(*args, cwd=None, check=True, timeout=60):
    result = subprocess.run(["wine", *map(str, args)], cwd=cwd, capture_output=True, timeout=timeout * SCALE)
    if check and result.returncode != 0:
        raise AssertionError("wine %s failed (%d): %s" % (args, result.returncode, result.stderr.decode(errors="replace")))
    return result


def winpath(path: Path) -> str:
    """The path as Windows programs under Wine name it (drive Z: is /)."""
    return "Z:" + str(path).replace("/", "\\")


# What the grid shows, stated here rather than asked of tarvesk-table (which
# shares the loader, the reader and the arithmetic with the program). Rows of
# tab-separated cells; a spacer or an unwritten cell is empty.
HEADER_ROWS = [
    "\t养老保险\t\t\t\t医疗\t保险\t\t\t\t生育\t\t\t工伤\t保险\t\t\t失业保险\t\t\t单位\t个人\t缴费",
    "基数\t单位交\t个人交\t\t险种\t基数\t单位交\t个人交\t\t险种\t基数\t单位交\t\t基数\t单位交\t\t基数\t单位交\t个人交\t\t小计\t小计\t合计",
]
EXAMPLE_TIER1 = "6821\t1091.36\t545.68\t\t1\t6821\t613.89\t136.42\t\t1\t6821\t54.57\t\t6821\t27.28\t\t6821\t34.11\t34.11\t\t1821.21\t716.21\t2537.42"
EXAMPLE_TIER2 = ("11761.50\t1881.84\t940.92\t\t2\t11761.50\t1058.53\t235.23\t\t1\t11761.50\t94.09\t\t11761.50\t47.05\t\t"
                 "11761.50\t58.81\t58.81\t\t3140.32\t1234.96\t4375.28")
# The example with a pension base of 8000 in tier 1 (ini_text(pension_base="8000")).
PENSION_8000_TIER1 = "8000\t1280\t640\t\t1\t6821\t613.89\t136.42\t\t1\t6821\t54.57\t\t6821\t27.28\t\t6821\t34.11\t34.11\t\t2009.85\t810.53\t2820.38"
# No file, or no key found: headers, empty bases and zeros.
ZERO_TIER1 = "\t0\t0\t\t1\t\t0\t0\t\t1\t\t0\t\t\t0\t\t\t0\t0\t\t0\t0\t0"
ZERO_TIER2 = ZERO_TIER1.replace("\t1\t", "\t2\t", 1)


def table(tier1, tier2):
    """The grid's text for the two tier rows, as the probe gives it."""
    return "\n".join(HEADER_ROWS + [tier1, tier2]) + "\n"


EXAMPLE_TABLE = table(EXAMPLE_TIER1, EXAMPLE_TIER2)
ZERO_TABLE = table(ZERO_TIER1, ZERO_TIER2)

_tables = {}


def expected_table(ini: Path) -> str:
    """What tarvesk-table prints for the file: 4 lines of 23 tab-separated cells."""
    content = ini.read_bytes() if ini.exists() else None
    if content not in _tables:
        _tables[content] = wine(TABLE, ini).stdout.decode("utf-8")
    return _tables[content]


# Characters that a terminal obeys, that show as nothing (bidirectional
# controls and marks, zero-width characters, the soft hyphen, fillers,
# variation selectors, tags) or that break a line where the text has none.
HIDDEN_CHARACTERS = [(0x00, 0x1F), (0x7F, 0x9F), (0xAD, 0xAD), (0x34F, 0x34F), (0x61C, 0x61C), (0x115F, 0x1160),
                     (0x17B4, 0x17B5), (0x180B, 0x180F), (0x200B, 0x200F), (0x2028, 0x202E), (0x2060, 0x206F),
                     (0x3164, 0x3164), (0xFE00, 0xFE0F), (0xFEFF, 0xFEFF), (0xFFA0, 0xFFA0), (0xFFF0, 0xFFFB),
                     (0x1BCA0, 0x1BCA3), (0x1D173, 0x1D17A), (0xE0000, 0xE0FFF)]


def hidden(text):
    """The hidden characters of `text`, apart from the table's and the notes'
    own breaks."""
    return [hex(ord(c)) for c in text if c not in "\t\r\n" and any(lo <= ord(c) <= hi for lo, hi in HIDDEN_CHARACTERS)]


class Probe:
    """One probe process for the whole run ("probe serve"): starting a Windows
    process is the slowest step under an emulator."""

    def __init__(self, env=None):
        self.process = None
        self.env = env

    def __call__(self, *args, timeout=60):
        self.send(*args)
        return self.answer(args, timeout)

    def send(self, *args):
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen(["wine", str(PROBE), "serve"], stdin=subprocess.PIPE, env=self.env,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.process.stdin.write(("\t".join(map(str, args)) + "\n").encode("utf-8"))
        self.process.stdin.flush()

    def answer(self, args, timeout=60):
        """The output of the command sent last; fails unless it succeeded."""
        output = b""
        # Under an emulator the probe's own start takes a minute more.
        deadline = time.monotonic() + timeout * SCALE + 60 * (SCALE - 1)
        while not (output.endswith(b"\n") and b"\x1e" in output.rsplit(b"\n", 2)[-2]):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                self.stop()
                raise AssertionError("probe %s: no answer" % (args,))
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                self.stop()
                raise AssertionError("probe %s: the probe ended" % (args,))
            output += chunk
        body, _, code = output[:-1].rpartition(b"\x1e")
        if int(code) != 0:
            raise AssertionError("probe %s failed (%s): %s" % (args, code.decode(), body.decode(errors="replace")))
        return body.decode("utf-8")

    def stop(self):
        if self.process:
            self.process.kill()
            self.process.wait()
            self.process = None


probe = Probe()


def ini_text(pension_base="6821", pension_rate="0.16"):
    text = EXAMPLE.read_bytes().decode("gbk")
    text = text.replace("养老基数=6821", "养老基数=" + pension_base, 1)
    text = text.replace("养老.单位=0.16", "养老.单位=" + pension_rate, 1)
    return text.encode("gbk")


class Tarvesk:
    """One run of Tarvesk.exe in its own run directory."""

    def __init__(self, ini_bytes=None, folder=None, unpack=None):
        """`folder`, a relative path, puts the run directory that deep.
        `unpack`, a zip that holds one folder, is unpacked into a fresh
        folder instead, and its folder is the run directory."""
        self.root = Path(tempfile.mkdtemp(prefix="tarvesk-e2e-"))
        if unpack:
            unpack.extractall(self.root)
            folder = unpack.namelist()[0].split("/")[0]
        self.dir = self.root / folder if folder else self.root
        self.dir.mkdir(parents=True, exist_ok=True)
        if not unpack:
            shutil.copy(EXE, self.dir / "Tarvesk.exe")
        self.ini = self.dir / "Tarvesk.ini"
        if ini_bytes is not None:
            self.ini.write_bytes(ini_bytes)
        self.process = None

    def start(self, cwd=None, env=None, park_pointer=True):
        # The pointer where no window opens, so that no test depends on where
        # an earlier one left it.
        if park_pointer:
            subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
        self.process = subprocess.Popen(["wine", str(self.dir / "Tarvesk.exe")], cwd=cwd or self.dir,
                                        env=dict(os.environ, **(env or {})),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self

    def use_spy(self, library=None):
        """Puts the recording stand-in where the program looks for its library."""
        shutil.copy(library or SPY, self.dir / LIBRARY)
        if library is None:
            shutil.copy(SKIN_LIBRARY, self.dir / "real_SkinH_EL.dll")

    def attach_log(self):
        log = self.dir / "attach.log"
        return log.read_text().splitlines() if log.exists() else []

    def show_log(self):
        """What the stand-in saw of the main window's first show (see skin_spy.cpp)."""
        log = self.dir / "show.log"
        return log.read_text().splitlines() if log.exists() else []

    def text_when_shown(self):
        shown = self.dir / "shown.txt"
        return shown.read_text(encoding="utf-8").replace("\r\n", "\n") + "\n" if shown.exists() else None

    def library_attributes(self):
        """The Windows attributes of the library file, as the program sees them."""
        return int(self.probe("attributes", winpath(self.dir / LIBRARY)).strip())

    def probe(self, *args, timeout=60):
        return probe(*args, timeout=timeout)

    def wait_visible(self):
        return self.probe("wait", str(int(30 * SCALE))).strip()

    def focus(self, expected):
        """Where the focus is, waiting a while for `expected`: the program
        handles the probe's input in its own time, later still under load."""
        deadline = time.monotonic() + 5 * SCALE
        while True:
            focus = self.probe("focus").strip()
            if focus == expected or time.monotonic() > deadline:
                return focus
            time.sleep(0.1)

    def tip(self, expected):
        """The text of the program's visible tooltip ("none" for none), waiting
        a while for `expected`, as focus() does."""
        deadline = time.monotonic() + 5 * SCALE
        while True:
            tip = self.probe("tip", 1)
            if tip == expected or time.monotonic() > deadline:
                return tip
            time.sleep(0.1)

    def text(self):
        return self.probe("text").replace("\r\n", "\n") + "\n"

    def cell(self, row, column):
        return self.text().split("\n")[row].split("\t")[column]

    def exit_code(self, timeout=30):
        return self.process.wait(timeout=timeout * SCALE)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class RunDirectoryTest(unittest.TestCase):
    def run_tarvesk(self, ini_bytes=None, folder=None):
        t = Tarvesk(ini_bytes, folder)
        self.addCleanup(t.close)
        return t
