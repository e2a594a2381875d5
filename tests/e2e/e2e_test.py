#!/usr/bin/env python3
"""End-to-end tests of the real Tarvesk.exe under Wine, each in a fresh run
directory. They look at the program only from outside: through the probe
(another Windows process), the files in the run directory and the exit code.

usage: e2e_test.py TARVESK_EXE PROBE_EXE TARVESK_TABLE_EXE EXAMPLE_INI
                   SKINH_EL_DLL SKIN_SPY_DLL SKIN_NO_ATTACH_DLL SKINS_DIR PLANTED_DLL
Needs WINEPREFIX and DISPLAY (an X server, e.g. Xvfb) in the environment.
"""
import itertools
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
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


class EndToEnd(RunDirectoryTest):
    def test_window_is_filled_before_it_is_first_visible(self):
        # The recording stand-in is loaded by the skin step, before the first
        # show, and watches the main window from inside the program: it saves
        # the grid's text at the moment the window is about to become visible.
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.use_spy()
        t.start()
        t.wait_visible()
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual(t.show_log(), ["shown"], "not visible before the skin step, then shown once")
        self.assertEqual(t.text_when_shown(), EXAMPLE_TABLE)

    def test_outer_size_and_centred_start(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        left, top, width, height, screen_w, screen_h, style = map(int, t.probe("geometry").split())
        self.assertEqual((width, height), (1165, 236))
        self.assertEqual((left, top), ((screen_w - 1165) // 2, (screen_h - 236) // 2))
        self.assertFalse(style & 0x00010000, "no maximise box")
        self.assertFalse(style & 0x00040000, "no sizing frame")
        self.assertTrue(style & 0x00020000, "a minimise box")

    def test_grid_shows_the_example_table(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        self.assertEqual(t.text(), EXAMPLE_TABLE)
        self.assertEqual(t.text(), expected_table(t.ini), "the same as tarvesk-table prints")

    def test_without_ini_the_table_shows_headers_and_zeros(self):
        t = self.run_tarvesk().start()
        t.wait_visible()
        self.assertEqual(t.text(), ZERO_TABLE)

    def test_refresh_button_shows_the_edited_file_and_keeps_typed_spacer_text(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        self.assertEqual(t.cell(2, 1), "1091.36")
        t.probe("double-click", "2", "3")          # a spacer cell
        t.probe("type", "备注")
        t.probe("double-click", "2", "1")          # a written cell
        t.probe("type", "x")
        # Saved the way many editors save: a new file moved over the old one.
        saved = t.dir / "new.ini"
        saved.write_bytes(ini_text(pension_base="8000"))
        os.replace(saved, t.ini)
        t.probe("click-button")
        time.sleep(0.3 * SCALE)
        self.assertEqual(t.cell(2, 0), "8000")
        self.assertEqual(t.cell(2, 1), "1280")
        self.assertEqual(t.cell(2, 3), "备注")
        self.assertEqual(t.text(), table(PENSION_8000_TIER1.replace("\t\t1\t", "\t备注\t1\t", 1), EXAMPLE_TIER2))

    def test_enter_moves_the_focus_and_never_refreshes(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        before = t.text()
        t.probe("key", "tab", "shift")
        self.assertEqual(t.focus("button"), "button")
        t.ini.write_bytes(ini_text(pension_base="8000"))
        t.probe("key", "enter")
        self.assertEqual(t.focus("grid"), "grid")
        t.probe("key", "enter")
        self.assertEqual(t.focus("button"), "button", "Enter on the grid starts no edit")
        self.assertEqual(t.text(), before)

    def test_esc_ends_the_program_with_exit_code_0_even_during_an_edit(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        t.probe("double-click", "2", "5")
        self.assertEqual(t.focus("editor"), "editor")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_cells_note_shows_under_the_resting_pointer_and_by_shift_f10(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        # The note of (2,1): its title is what the headers say, its text the
        # amount's derivation.
        note = ('[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "0.16" = 1091.36\n'
                "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。")
        t.probe("hover", 2, 1)
        self.assertEqual(t.tip(note), note, "the tooltip of a resting pointer")
        # A key hides it; this one moves the focus cell (1,1) -> (2,1).
        t.probe("key", "down")
        self.assertEqual(t.tip("none"), "none", "a key hides the note")
        t.probe("key", "f10", "shift")
        self.assertEqual(t.tip(note), note, "Shift+F10 shows the focus cell's note")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0, "Esc closes the window, a note showing or not")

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


def skin_colour(number, key):
    """A colour of a skin's source, as "rrggbb"."""
    source = next(SKIN_SOURCES.glob("%02d-*.skin" % number))
    for line in source.read_text(encoding="utf-8").splitlines():
        name, _, value = line.partition("=")
        if name.strip() == key:
            return value.strip().lstrip("#").lower()
    raise KeyError(key)


class SkinStep(RunDirectoryTest):
    """The skinning library beside the program, and the one call into it."""

    def start_and_close(self, t, env=None):
        t.start(env=env)
        self.assertEqual(t.wait_visible(), "filled")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_first_start_writes_the_library_hidden_and_a_second_keeps_it(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.start()
        self.assertEqual(t.wait_visible(), "filled")
        self.assertEqual(t.probe("pixel", 2, 2).strip(), skin_colour(11, "window.face"), "skin 11's window face")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        library = t.dir / LIBRARY
        self.assertEqual(library.read_bytes(), SKIN_LIBRARY.read_bytes())
        # Wine reports every regular file as ARCHIVE, whatever was set.
        self.assertEqual(t.library_attributes() & ~ARCHIVE, HIDDEN, "hidden alone")
        written = library.stat().st_mtime_ns
        time.sleep(0.05)
        self.start_and_close(t)
        self.assertEqual(library.stat().st_mtime_ns, written, "an existing library is not written again")
        library.unlink()
        self.start_and_close(t)
        self.assertEqual(library.read_bytes(), SKIN_LIBRARY.read_bytes(), "a deleted library is written again")

    def test_attach_is_called_once_with_skin_11_exactly_and_never_by_a_refresh(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.use_spy()
        t.start()
        t.wait_visible()
        for _ in range(2):
            t.probe("click-button")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        skin11 = (SKINS / "skin11.she").read_bytes()
        self.assertEqual(t.attach_log(), ["%d - 0 0 0 .SHE" % len(skin11)])
        self.assertEqual((t.dir / "attach-1.she").read_bytes(), skin11, "the bytes of skin 11, nothing around them")
        self.assertEqual((t.dir / LIBRARY).read_bytes(), SPY.read_bytes(), "an existing library is never replaced")

    def test_every_carried_skin_applies_without_fault(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.use_spy()
        t.start(env={"TARVESK_RELAY_SKINS": "all"})
        t.wait_visible()
        self.assertEqual(t.text(), EXAMPLE_TABLE)
        # The skin given last is the program's own, skin 11.
        self.assertEqual(t.probe("pixel", 2, 2).strip(), skin_colour(11, "window.face"), "skin 11's window face")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual(t.attach_log()[1:], ["applied %d" % n for n in range(1, 34)] + ["applied given"])

    def assert_fatal_error_before_any_window(self, t):
        t.start()
        box = t.probe("error-box", str(int(30 * SCALE)))
        self.assertIn("main window seen: no", box)
        self.assertIn("SkinH_EL.dll", box)
        self.assertIn("SkinH_AttachRes", box)
        self.assertEqual(t.exit_code(), 255, "exit code -1")

    def test_an_unusable_library_entry_is_a_fatal_error(self):
        cases = {
            "a directory of that name": lambda d: (d / LIBRARY).mkdir(),
            "a file that is no library": lambda d: (d / LIBRARY).write_bytes(b"MZ not a library"),
            "a library without SkinH_AttachRes": lambda d: shutil.copy(NO_ATTACH, d / LIBRARY),
        }
        for name, make in cases.items():
            with self.subTest(name):
                t = self.run_tarvesk(EXAMPLE.read_bytes())
                make(t.dir)
                before = (t.dir / LIBRARY).is_dir() or (t.dir / LIBRARY).read_bytes()
                self.assert_fatal_error_before_any_window(t)
                after = (t.dir / LIBRARY).is_dir() or (t.dir / LIBRARY).read_bytes()
                self.assertEqual(after, before, "the entry is left as it was")


class Mounts(RunDirectoryTest):
    """The run directory on a small tmpfs: read-only, or too small for the
    library. Making a mount needs root; elsewhere these tests are skipped, and
    the run says so."""

    assert_fatal_error_before_any_window = SkinStep.assert_fatal_error_before_any_window

    def mount_run_directory(self, t, size):
        """Moves the run directory onto a small tmpfs of `size` bytes."""
        staging = Path(tempfile.mkdtemp(prefix="tarvesk-stage-"))
        self.addCleanup(shutil.rmtree, staging, True)
        for name in ("Tarvesk.exe", "Tarvesk.ini"):
            shutil.copy(t.dir / name, staging / name)
        mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tarvesk", str(t.dir)],
                               capture_output=True)
        if mount.returncode != 0:
            if os.geteuid() == 0:
                self.fail("root cannot mount a tmpfs here: %s" % mount.stderr.decode(errors="replace").strip())
            self.skipTest("needs root to mount a tmpfs")
        self.addCleanup(subprocess.run, ["umount", "-l", str(t.dir)], capture_output=True)
        for name in ("Tarvesk.exe", "Tarvesk.ini"):
            shutil.copy(staging / name, t.dir / name)

    def test_a_run_directory_that_cannot_be_written_is_a_fatal_error(self):
        # Root writes anywhere, so the folder is a read-only mount.
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        self.mount_run_directory(t, 8 << 20)
        subprocess.run(["mount", "-o", "remount,ro", str(t.dir)], check=True)
        self.assert_fatal_error_before_any_window(t)
        self.assertFalse((t.dir / LIBRARY).exists())

    def test_a_library_cut_off_by_a_full_disk_is_removed_and_written_at_the_next_start(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        page = 4096
        used = sum(-(-(t.dir / n).stat().st_size // page) * page for n in ("Tarvesk.exe", "Tarvesk.ini"))
        self.mount_run_directory(t, used + 2 * page)  # room for a few pages of the library, not all
        self.assert_fatal_error_before_any_window(t)
        self.assertFalse((t.dir / LIBRARY).exists(), "no cut-off library is left behind")
        subprocess.run(["mount", "-o", "remount,size=%d" % (used + (1 << 20)), str(t.dir)], check=True)
        t.start()
        self.assertEqual(t.wait_visible(), "filled")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual((t.dir / LIBRARY).read_bytes(), SKIN_LIBRARY.read_bytes())


class Faults(RunDirectoryTest):
    """Bad files and a hostile machine: the program keeps running, shows what
    the rules give, and never changes Tarvesk.ini."""

    def setUp(self):
        self.t = self.run_tarvesk(EXAMPLE.read_bytes())

    def start(self, **kwargs):
        self.t.start(**kwargs)
        self.assertEqual(self.t.wait_visible(), "filled")

    def refresh_shows(self, expected):
        self.t.probe("refresh", 1)
        self.assertEqual(self.t.text(), expected)

    def close_with_ini(self, content):
        """Closes the program and checks that it left Tarvesk.ini as `content`."""
        self.t.probe("key", "esc")
        self.assertEqual(self.t.exit_code(), 0)
        self.assertEqual(self.t.ini.read_bytes() if self.t.ini.exists() else None, content)

    def test_ini_deleted_between_two_refreshes_then_restored(self):
        self.start()
        saved = self.t.ini.read_bytes()
        self.t.ini.unlink()
        self.refresh_shows(ZERO_TABLE)
        self.assertEqual(self.t.cell(2, 0), "", "every value empty")
        self.t.ini.write_bytes(saved)
        self.refresh_shows(EXAMPLE_TABLE)
        self.close_with_ini(saved)

    def test_hostile_files(self):
        example = EXAMPLE.read_bytes()
        text = example.decode("gbk")
        # name: (content, tier 1 row, tier 2 row)
        cases = {
            "50 MB of comments after the keys":
                (example + (b";" + b"x" * 97 + b"\r\n") * ((50 << 20) // 100), EXAMPLE_TIER1, EXAMPLE_TIER2),
            # Its first 10,239 bytes: a base too large for a double, so the amounts are infinite.
            "a value of 20,000 bytes":
                (example.replace(b"=6821", b"=" + b"6" * 20000, 1),
                 "6" * 10239 + "\t1.#INF\t1.#INF" + EXAMPLE_TIER1[EXAMPLE_TIER1.index("\t\t1\t"):EXAMPLE_TIER1.index("\t\t1821.21")]
                 + "\t\t1.#INF\t1.#INF\t1.#INF", EXAMPLE_TIER2),
            # A NUL ends the value (0.1); a lone lead byte is no number (0).
            "NUL bytes and invalid GBK in values":
                (example.replace(b"=0.16", b"=0.1\x006", 1).replace(b"=0.08", b"=\xd1\r\n", 1),
                 EXAMPLE_TIER1.replace("1091.36\t545.68", "682.1\t0").replace("1821.21\t716.21\t2537.42",
                                                                                  "1411.95\t170.53\t1582.48"),
                 EXAMPLE_TIER2),
            # Without a mark too: the program reads the file as UTF-8 once
            # its GBK names find nothing.
            "UTF-8": (text.encode("utf-8"), EXAMPLE_TIER1, EXAMPLE_TIER2),
            # With a mark, the file is decoded.
            "UTF-8 with a BOM": (b"\xef\xbb\xbf" + text.encode("utf-8"), EXAMPLE_TIER1, EXAMPLE_TIER2),
            "UTF-16": (b"\xff\xfe" + text.encode("utf-16-le"), EXAMPLE_TIER1, EXAMPLE_TIER2),
        }
        self.start()
        for name, (content, tier1, tier2) in cases.items():
            with self.subTest(name):
                self.t.ini.write_bytes(content)
                self.t.probe("refresh", 1)
                self.assertEqual(self.t.text(), table(tier1, tier2))
                self.assertEqual(self.t.ini.read_bytes(), content, "the file is never changed")
        self.close_with_ini(cases["UTF-16"][0])

    def test_ini_held_open_without_sharing(self):
        self.start()
        holder = subprocess.Popen(["wine", str(PROBE), "hold", winpath(self.t.ini), str(int(20 * SCALE))],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), b"held")
        self.refresh_shows(ZERO_TABLE)
        holder.kill()
        holder.wait()
        time.sleep(0.5 * SCALE)  # the holder's handle goes with its process
        self.refresh_shows(EXAMPLE_TABLE)
        self.close_with_ini(EXAMPLE.read_bytes())

    def test_a_file_over_the_size_limit_shows_as_too_large_and_is_read_no_further(self):
        """A file of 64 MiB and one byte, a sparse one of 1 GiB: each refresh
        ends within seconds, shows the empty table with every figure marked
        "文件太大", and the process takes less than twice the limit for it.
        The sparse files take no room."""
        limit = 64 << 20
        note = ("文件太大：超过 64 MB，Tarvesk 不读它，所有基数为空，费率都按 0 计。Tarvesk.ini 通常只有几 KB，"
                "请确认它是正确的配置文件。\n"
                '[一档基数] 养老基数 "" × [一档费率] 养老.单位 "" = 0\n'
                "乘积 0，正好到分（金额按分四舍五入，半分进一）。")
        example = EXAMPLE.read_bytes()

        def grown(size):
            self.t.ini.write_bytes(example)
            with open(self.t.ini, "r+b") as f:
                f.truncate(size)

        cases = [("64 MiB and one byte", lambda: grown(limit + 1)), ("1 GiB, sparse", lambda: grown(1 << 30))]
        self.start()
        self.t.probe("hover", 0, 0)
        before = int(self.t.probe("memory", "peak"))
        figures = None
        for what, make in cases:
            with self.subTest(what):
                make()
                started = time.monotonic()
                self.refresh_shows(ZERO_TABLE)
                took = time.monotonic() - started
                print("\n%s: the refresh took %.1f s" % (what, took), file=sys.stderr)
                self.assertLess(took, 10 * SCALE)
                marks = Notes.marks(self, self.t)
                self.assertEqual(len(marks), 32, "every figure that the file gives")
                self.assertTrue(figures is None or marks == figures)
                figures = marks
                self.t.probe("hover", 2, 1)
                self.assertEqual(self.t.tip(note), note)
                self.t.probe("hover", 0, 0)
        peak = int(self.t.probe("memory", "peak"))
        print("peak working set: %d bytes before, %d after" % (before, peak), file=sys.stderr)
        self.assertLess(peak - before, 2 * limit, "the process held twice the limit or more")
        self.t.ini.unlink()
        self.t.ini.write_bytes(example)
        self.refresh_shows(EXAMPLE_TABLE)
        self.close_with_ini(example)

    def test_a_fifo_or_a_device_in_place_of_the_file_is_not_read_and_no_refresh_waits(self):
        """A FIFO without a writer, one that a writer holds open (a read of it
        would wait until the writer lets go), a link to a device without end:
        none is opened for reading. Each refresh ends within seconds and shows
        the empty table with every figure marked "读不到", as for a file that
        cannot be read; the file put back, the example's table."""
        note = ("读不到配置文件 Tarvesk.ini：所有基数为空，费率都按 0 计。请把 Tarvesk.ini 放在 Tarvesk.exe 所在的文件夹里。\n"
                '[一档基数] 养老基数 "" × [一档费率] 养老.单位 "" = 0\n'
                "乘积 0，正好到分（金额按分四舍五入，半分进一）。")
        example = EXAMPLE.read_bytes()

        def fifo():
            self.t.ini.unlink()
            os.mkfifo(self.t.ini)

        def held():
            fifo()
            # Open for reading and writing, it holds a writer without waiting.
            writer = os.open(self.t.ini, os.O_RDWR | os.O_NONBLOCK)
            self.addCleanup(os.close, writer)

        def linked():
            self.t.ini.unlink()
            self.t.ini.symlink_to("/dev/zero")

        self.start()
        self.t.probe("hover", 0, 0)
        for what, make in [("a FIFO without a writer", fifo), ("a FIFO that a writer holds open", held),
                           ("a link to /dev/zero", linked)]:
            with self.subTest(what):
                make()
                started = time.monotonic()
                self.refresh_shows(ZERO_TABLE)
                took = time.monotonic() - started
                print("\n%s: the refresh took %.1f s" % (what, took), file=sys.stderr)
                self.assertLess(took, 10 * SCALE)
                self.assertEqual(len(Notes.marks(self, self.t)), 32, "every figure that the file gives")
                self.t.probe("hover", 2, 1)
                self.assertEqual(self.t.tip(note), note)
                self.t.probe("hover", 0, 0)
        self.t.ini.unlink()
        self.t.ini.write_bytes(example)
        self.refresh_shows(EXAMPLE_TABLE)
        self.close_with_ini(example)

    def test_a_thousand_refreshes_give_the_same_texts_and_no_growth(self):
        # The file changes between batches, so that a refresh that reads
        # nothing shows. Memory is the private commit (PagefileUsage): Wine
        # reports PrivateUsage as 0 whatever the program holds.
        contents = [(ini_text(pension_base="8000"), table(PENSION_8000_TIER1, EXAMPLE_TIER2)),
                    (EXAMPLE.read_bytes(), EXAMPLE_TABLE)]
        self.start()
        self.t.probe("refresh", 100)  # warm: caches and the heap settle
        before = int(self.t.probe("memory"))
        self.assertGreater(before, 0, "a reading of 0 measures nothing")
        for batch in range(10):
            content, expected = contents[batch % 2]
            self.t.ini.write_bytes(content)
            self.t.probe("refresh", 100, timeout=300)
            self.assertEqual(self.t.text(), expected, "after batch %d" % (batch + 1))
        after = int(self.t.probe("memory"))
        print("\nprivate commit: %d bytes before, %d after 1,000 refreshes" % (before, after), file=sys.stderr)
        self.assertLess(after - before, 256 * 1024, "the private commit grew from %d to %d bytes" % (before, after))
        self.close_with_ini(contents[1][0])

    def test_start_from_another_working_directory(self):
        elsewhere = Path(tempfile.mkdtemp(prefix="tarvesk-cwd-"))
        self.addCleanup(shutil.rmtree, elsewhere, True)
        (elsewhere / "Tarvesk.ini").write_bytes(ini_text(pension_base="1"))  # a decoy
        self.start(cwd=elsewhere)
        self.assertEqual(self.t.text(), EXAMPLE_TABLE)
        self.assertTrue((self.t.dir / LIBRARY).exists())
        self.assertEqual(sorted(p.name for p in elsewhere.iterdir()), ["Tarvesk.ini"])
        self.close_with_ini(EXAMPLE.read_bytes())


class SafeStart(RunDirectoryTest):
    """A start from any folder: no library but the run folder's own or the
    system's is ever loaded, no existing entry is written through, a cut-off
    library of ours heals, and any folder name or length works."""

    def start_and_close(self, t, **kwargs):
        """Starts, checks the window shows the run folder's own file, closes;
        returns the window's text."""
        t.start(**kwargs)
        self.assertEqual(t.wait_visible(), "filled")
        text = t.text()
        self.assertEqual(text, expected_table(t.ini))
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        return text

    def assert_library_written_whole(self, folder):
        self.assertEqual((folder / LIBRARY).read_bytes(), SKIN_LIBRARY.read_bytes())
        self.assertEqual([p.name for p in folder.iterdir() if p.name.endswith(".tmp")], [], "no temporary file left")

    def test_a_planted_library_is_never_loaded(self):
        # The run folder cannot be written (a read-only mount: root writes
        # anywhere else), so the library cannot be put there; stand-ins wait
        # on the search path and in the folder the program is started from.
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        Mounts.mount_run_directory(self, t, 8 << 20)
        subprocess.run(["mount", "-o", "remount,ro", str(t.dir)], check=True)
        planted = Path(tempfile.mkdtemp(prefix="tarvesk-planted-"))
        self.addCleanup(shutil.rmtree, planted, True)
        for folder in ("on-path", "launcher"):
            (planted / folder).mkdir()
            shutil.copy(PLANTED, planted / folder / LIBRARY)
        log = planted / "loaded.log"
        t.start(cwd=planted / "launcher",
                env={"WINEPATH": winpath(planted / "on-path"), "TARVESK_PLANTED_LOG": winpath(log)})
        box = t.probe("error-box", str(int(30 * SCALE)))
        self.assertIn("main window seen: no", box)
        self.assertIn(winpath(t.dir / LIBRARY), box, "the box names the file by its full path")
        self.assertEqual(t.exit_code(), 255, "exit code -1")
        self.assertFalse(log.exists(), log.read_text() if log.exists() else "")

    def test_a_dangling_link_is_not_written_through(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        elsewhere = Path(tempfile.mkdtemp(prefix="tarvesk-elsewhere-"))
        self.addCleanup(shutil.rmtree, elsewhere, True)
        (t.dir / LIBRARY).symlink_to(elsewhere / "target.dll")
        # Wine shows a link that leads nowhere to Windows programs as no entry
        # at all, so the library is written beside it and moved over the link
        # itself. (On Windows the link is an entry, left as it is.)
        self.start_and_close(t)
        self.assertEqual(list(elsewhere.iterdir()), [], "nothing was written through the link")
        self.assertFalse((t.dir / LIBRARY).is_symlink())
        self.assert_library_written_whole(t.dir)

    def test_a_link_to_a_read_only_file_elsewhere_is_left_as_it_is(self):
        """A link may lead to someone else's file that happens to be empty or
        to hold the library's first bytes: nothing is changed through it, and
        the box names the entry. (Wine shows a Unix file without write
        permission as read-only, and a symbolic link as the file it leads to.)"""
        page = SKIN_LIBRARY.read_bytes()[:4096]
        links = {"hard link": os.link, "symbolic link": os.symlink}
        for (kind, link), (what, content) in itertools.product(links.items(), {"empty": b"", "a page": page}.items()):
            with self.subTest(kind=kind, content=what):
                t = self.run_tarvesk(EXAMPLE.read_bytes())
                elsewhere = Path(tempfile.mkdtemp(prefix="tarvesk-elsewhere-"))
                self.addCleanup(shutil.rmtree, elsewhere, True)
                target = elsewhere / "target.dll"
                target.write_bytes(content)
                target.chmod(0o444)
                link(target, t.dir / LIBRARY)
                t.start()
                box = t.probe("error-box", str(int(30 * SCALE)))
                self.assertIn(winpath(t.dir / LIBRARY), box)
                self.assertEqual(t.exit_code(), 255)
                self.assertEqual(target.stat().st_mode & 0o777, 0o444, "the file keeps its read-only attribute")
                self.assertEqual(target.read_bytes(), content)
                self.assertEqual((t.dir / LIBRARY).read_bytes(), content, "the link is left as it was")

    def test_a_library_held_open_by_another_program_is_not_to_be_deleted(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        shutil.copy(SKIN_LIBRARY, t.dir / LIBRARY)
        holder = subprocess.Popen(["wine", str(PROBE), "hold", winpath(t.dir / LIBRARY), str(int(60 * SCALE))],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), b"held")
        t.start()
        box = t.probe("error-box", str(int(30 * SCALE)))
        self.assertIn(winpath(t.dir / LIBRARY), box)
        self.assertIn("请关闭那个程序，或者重新启动电脑", box)
        self.assertNotIn("删除", box)
        self.assertEqual(t.exit_code(), 255)

    def test_a_cut_off_library_of_ours_heals(self):
        whole = SKIN_LIBRARY.read_bytes()
        for name, start in {"empty": b"", "a page": whole[:4096], "all but one byte": whole[:-1]}.items():
            with self.subTest(name):
                t = self.run_tarvesk(EXAMPLE.read_bytes())
                (t.dir / LIBRARY).write_bytes(start)
                self.start_and_close(t)
                self.assert_library_written_whole(t.dir)
                self.assertEqual(t.library_attributes() & HIDDEN, HIDDEN)

    def test_any_other_unusable_entry_names_its_full_path(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        start = bytearray(SKIN_LIBRARY.read_bytes()[:4096])
        start[100] ^= 0xFF  # one byte differs: no beginning of ours
        (t.dir / LIBRARY).write_bytes(start)
        before = (t.dir / LIBRARY).read_bytes()
        t.start()
        box = t.probe("error-box", str(int(30 * SCALE)))
        self.assertIn(winpath(t.dir / LIBRARY), box)
        self.assertIn("删除这个隐藏文件", box)
        self.assertEqual(t.exit_code(), 255)
        self.assertEqual((t.dir / LIBRARY).read_bytes(), before, "the entry is left as it was")

    def test_any_folder_name_or_length(self):
        folders = {
            "a name outside code page 936": "工资-Nuñez-ő",
            "a path of over 300 characters": "/".join(c * 100 for c in "abc"),
        }
        for name, folder in folders.items():
            with self.subTest(name):
                t = self.run_tarvesk(ini_text(pension_base="7777"), folder)
                # A decoy in the parent folder: a path cut at its last "\\"
                # would read it.
                (t.dir.parent / "Tarvesk.ini").write_bytes(ini_text(pension_base="1"))
                text = self.start_and_close(t)
                self.assertEqual(text.split("\n")[2].split("\t")[0], "7777", "the run folder's own file")
                self.assert_library_written_whole(t.dir)
                self.assertFalse((t.dir.parent / LIBRARY).exists())

    def test_two_first_starts_at_once_both_start_with_one_whole_library(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        first = subprocess.Popen(["wine", str(t.dir / "Tarvesk.exe")], cwd=t.dir,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: first.poll() is None and first.kill())
        t.start()

        def windows_become(count):
            deadline = time.monotonic() + 60 * SCALE
            while int(t.probe("count-windows").strip()) != count and time.monotonic() < deadline:
                time.sleep(0.5)
            return int(t.probe("count-windows").strip())

        self.assertEqual(windows_become(2), 2, "both starts show their window")
        t.probe("close-all")
        self.assertEqual(first.wait(timeout=30 * SCALE), 0)
        self.assertEqual(t.exit_code(), 0)
        self.assert_library_written_whole(t.dir)

    def test_the_grid_refuses_pointers_from_another_process(self):
        """Sent, sent with a callback or as a notification, or posted (which
        Tarvesk's own loop then hands to the grid): each of the grid's
        messages that carry a pointer is refused, and the program reads and
        writes none of its memory for it."""
        note = ('[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "0.16" = 1091.36\n'
                "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。")
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.start()
        t.wait_visible()
        self.assertEqual(t.probe("foreign-pointers", timeout=120).split(), ["0"] * 10,
                         "five sends, then five callbacks")
        self.assertEqual(t.text(), EXAMPLE_TABLE, "no cell shows the program's memory")
        t.probe("hover", 2, 1)
        self.assertEqual(t.tip(note), note, "nor does a note")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)


    def test_what_no_list_allows_from_another_program_changes_nothing(self):
        """Sent and posted from another process: the main window created
        again with handlers in ntdll, the grid's, a button's and the
        tooltip's destruction, timers whose procedure is ExitProcess, a false
        mark, a tooltip title read from ntdll, ExitProcess as the editor's
        word break procedure and a double-click that would call it, a text. Each send is answered 0; the table, its marks and the
        editor's text stay, the refresh works and Esc ends the program with 0."""
        note = ('[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "0.16" = 1091.36\n'
                "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。")
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.start()
        t.wait_visible()
        t.probe("hover", 2, 1)
        self.assertEqual(t.tip(note), note)
        lines = t.probe("hostile-messages", timeout=120).splitlines()
        self.assertEqual(lines[0], "tip editor", "the note's tooltip shows, a sent F2 opens the editor")
        self.assertEqual(lines[1].split(), ["0"] * 18)
        self.assertEqual(t.text(), EXAMPLE_TABLE)
        self.assertEqual(t.probe("marks").strip(), "", "no false mark")
        t.probe("click-button")  # ends the edit, and refreshes
        t.probe("refresh", 1)
        self.assertEqual(t.text(), EXAMPLE_TABLE, "the refresh fills the grid")
        t.probe("hover", 2, 2)
        t.probe("hover", 2, 1)
        self.assertEqual(t.tip(note), note, "the tooltip still shows notes, untitled")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_change_of_scale_from_another_program_changes_nothing(self):
        """WM_DPICHANGED sent and posted with DPIs from 0 to 65,535, with a
        rectangle that Tarvesk could read and with one that it cannot, and
        the grid's scale (24, 1,920) and a column width: the program stays
        alive, its window where it was, at its size, laid out as before."""
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        t.start()
        t.wait_visible()
        before = (t.probe("geometry"), t.probe("layout"))
        self.assertEqual(t.probe("hostile-layout", timeout=300).split(), ["0"] * 4, "the grid refuses the four sends")
        self.assertEqual((t.probe("geometry"), t.probe("layout")), before)
        self.assertEqual(t.text(), EXAMPLE_TABLE)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)


class ReleasePackage(RunDirectoryTest):
    """The release zip as a user gets it (TARVESK_RELEASE_ZIP names it):
    unpacked into a fresh folder that holds nothing else, and started there."""

    def test_unpacked_it_shows_the_example_table_and_writes_no_file(self):
        package = Path(os.environ.get("TARVESK_RELEASE_ZIP", ""))
        if not package.is_file():
            self.skipTest("no release zip: TARVESK_RELEASE_ZIP names none")
        folder = package.stem
        with zipfile.ZipFile(package) as z:
            self.assertEqual(z.namelist(), [folder + "/SkinH_EL.dll", folder + "/Tarvesk.exe", folder + "/Tarvesk.ini"])
            t = Tarvesk(unpack=z)
        self.addCleanup(t.close)
        self.assertEqual(t.dir, t.root / folder)
        self.assertEqual((t.dir / "Tarvesk.exe").read_bytes(), EXE.read_bytes(), "the package holds this build")
        self.assertEqual((t.dir / LIBRARY).read_bytes(), SKIN_LIBRARY.read_bytes())

        def files():
            """Every entry below the fresh folder; a file with its time and bytes."""
            return sorted((str(p.relative_to(t.root)), p.is_file() and (p.stat().st_mtime_ns, p.read_bytes()))
                          for p in t.root.rglob("*"))

        before = files()
        t.start()
        self.assertEqual(t.wait_visible(), "filled")
        self.assertEqual(t.text(), EXAMPLE_TABLE)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual(files(), before, "the first start wrote or changed no file")


class Encodings(RunDirectoryTest):
    def test_the_file_saved_as_utf8_or_utf16_shows_the_same_table(self):
        """Notepad saves UTF-8 without a mark: the refresh after such a save
        shows the same table as the GBK file did."""
        gbk = ini_text(pension_base="8000")
        text = gbk.decode("gbk")
        t = self.run_tarvesk(gbk)
        t.start()
        t.wait_visible()
        expected = t.text()
        self.assertEqual(expected.split("\n")[2].split("\t")[:2], ["8000", "1280"])
        saved = {
            "UTF-8 without a mark": text.encode("utf-8"),
            "UTF-8 with a mark": b"\xef\xbb\xbf" + text.encode("utf-8"),
            "UTF-16 LE": b"\xff\xfe" + text.encode("utf-16-le"),
            "UTF-16 BE": b"\xfe\xff" + text.encode("utf-16-be"),
        }
        for name, content in saved.items():
            with self.subTest(name):
                t.ini.write_bytes(content)
                t.probe("refresh", 1)
                self.assertEqual(t.text(), expected)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)


class Notes(RunDirectoryTest):
    def marks(self, t):
        """The marked cells: (row, column) for a problem's mark,
        (row, column, "hint") for a hint's."""
        return sorted(tuple(int(f) if f.isdigit() else f for f in line.split())
                      for line in t.probe("marks").splitlines() if line.strip())

    def test_a_rate_that_is_no_number_marks_the_cells_it_feeds_until_the_file_is_mended(self):
        text = EXAMPLE.read_bytes().decode("gbk")
        t = self.run_tarvesk(text.replace("养老.单位=0.16", "养老.单位=abc", 1).encode("gbk")).start()
        t.wait_visible()
        t.probe("hover", 0, 0)  # the pointer on a cell without a note: no tooltip over the corners
        # Tier 1's employer pension amount, its employer subtotal and its total.
        self.assertEqual(self.marks(t), [(2, 1), (2, 20), (2, 22)])
        t.probe("hover", 2, 1)
        note = ('[一档费率] 养老.单位 的值 "abc" 不是数：这个费率按 0 计。请写成小数，如 0.16。\n'
                '[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "abc" = 0\n'
                "乘积 0，正好到分（金额按分四舍五入，半分进一）。")
        self.assertEqual(t.tip(note), note, "the tooltip starts with the problem")
        t.probe("hover", 0, 0)
        for name, content in [("mended", EXAMPLE.read_bytes()), ("mended and saved as UTF-8", text.encode("utf-8"))]:
            with self.subTest(name):
                t.ini.write_bytes(content)
                t.probe("refresh", 1)
                self.assertEqual(self.marks(t), [], "a correct file shows no mark")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_rate_out_of_all_reason_carries_a_hint_until_it_is_confirmed(self):
        """A rate ten times the usual is no problem but a hint: the cells that
        it feeds carry a hint's mark, not a problem's, and the tooltip starts
        with the hint; a comment that says it was checked takes the marks away."""
        text = EXAMPLE.read_bytes().decode("gbk")
        t = self.run_tarvesk(text.replace("养老.个人=0.08", "养老.个人=0.8", 1).encode("gbk")).start()
        t.wait_visible()
        t.probe("hover", 0, 0)
        # Tier 1's employee pension amount, its employee subtotal and its total.
        self.assertEqual(self.marks(t), [(2, 2, "hint"), (2, 21, "hint"), (2, 22, "hint")])
        t.probe("hover", 2, 2)
        note = ('[一档费率] 养老.个人 的值 "0.8" 不在通常的范围里（通常是 0.08）：像是想写 0.08。'
                '如果没错，请在这一行的末尾写上 "; 已核对"。\n'
                '[一档基数] 养老基数 "6821" × [一档费率] 养老.个人 "0.8" = 5456.8\n'
                "乘积 5456.8，正好到分（金额按分四舍五入，半分进一）。")
        self.assertEqual(t.tip(note), note, "the tooltip starts with the hint")
        t.probe("hover", 0, 0)
        t.ini.write_bytes(text.replace("养老.个人=0.08", "养老.个人=0.8 ; 已核对", 1).encode("gbk"))
        t.probe("refresh", 1)
        self.assertEqual(self.marks(t), [], "a rate that the clerk has checked")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_base_read_as_another_number_and_a_key_given_twice_are_marked(self):
        text = EXAMPLE.read_bytes().decode("gbk")
        lines = text.splitlines()
        base, rate = lines.index("养老基数=6821") + 1, lines.index("养老.单位=0.16") + 1
        t = self.run_tarvesk(text.replace("养老基数=6821", "养老基数=8,000", 1).encode("gbk")).start()
        t.wait_visible()
        t.probe("hover", 0, 0)
        # The table shows what the rules compute: the base as written, the amounts of 8.
        self.assertEqual((t.cell(2, 0), t.cell(2, 1)), ("8,000", "1.28"))
        self.assertEqual(self.marks(t), [(2, 0), (2, 1), (2, 2), (2, 20), (2, 21), (2, 22)])
        t.probe("hover", 2, 0)
        note = (f'[一档基数] 养老基数 的值 "8,000" 读作 8：数里不要用千位分隔符。请写 8000。\n'
                f"[一档基数] 养老基数，文件第 {base} 行")
        self.assertEqual(t.tip(note), note)
        t.probe("hover", 0, 0)

        t.ini.write_bytes(text.replace("养老.单位=0.16\r\n", "养老.单位=0.16\r\n养老.单位=0.18\r\n", 1).encode("gbk"))
        t.probe("refresh", 1)
        self.assertEqual(self.marks(t), [(2, 1), (2, 20), (2, 22)], "the cells that the repeated rate feeds")
        t.probe("hover", 2, 1)
        note = (f'[一档费率] 养老.单位 写了两次，第 {rate} 行是 "0.16"，第 {rate + 1} 行是 "0.18"：'
                f"只读第 {rate} 行的，第 {rate + 1} 行的不算。请只留一行。\n"
                '[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "0.16" = 1091.36\n'
                "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。")
        self.assertEqual(t.tip(note), note)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_base_with_a_multiplier_word_is_marked_on_its_line(self):
        text = EXAMPLE.read_bytes().decode("gbk")
        base = text.splitlines().index("养老基数=6821") + 1
        t = self.run_tarvesk(text.replace("养老基数=6821", "养老基数=1.17615万", 1).encode("gbk")).start()
        t.wait_visible()
        t.probe("hover", 0, 0)
        # The table shows what the rules compute: the base as written, read as 1.17615.
        self.assertEqual((t.cell(2, 0), t.cell(2, 1)), ("1.17615万", "0.19"))
        self.assertEqual(self.marks(t), [(2, 0), (2, 1), (2, 2), (2, 20), (2, 21), (2, 22)])
        t.probe("hover", 2, 0)
        note = ('[一档基数] 养老基数 的值 "1.17615万" 读作 1.17615：数里不要写 "万"，要写出整个数。请写 11761.5。\n'
                f"[一档基数] 养老基数，文件第 {base} 行")
        self.assertEqual(t.tip(note), note)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_blank_before_the_point_is_marked_on_its_line(self):
        """A character that no rule foresaw, here a blank before the point:
        read as 11761, the base of tier 2 and every figure that it feeds are
        marked, and the note advises the number meant."""
        text = EXAMPLE.read_bytes().decode("gbk")
        lines = text.splitlines()
        base = lines.index("养老基数=11761.50") + 1
        t = self.run_tarvesk(text.replace("养老基数=11761.50", "养老基数=11761 .50", 1).encode("gbk")).start()
        t.wait_visible()
        t.probe("hover", 0, 0)
        # The table shows what the rules compute: the base as written, the amounts of 11761.
        self.assertEqual((t.cell(3, 0), t.cell(3, 1)), ("11761 .50", "1881.76"))
        self.assertEqual(self.marks(t), [(3, 0), (3, 1), (3, 2), (3, 20), (3, 21), (3, 22)])
        t.probe("hover", 3, 0)
        note = ('[二档基数] 养老基数 的值 "11761 .50" 读作 11761：数里不要有空格。请写 11761.50。\n'
                f"[二档基数] 养老基数，文件第 {base} 行")
        self.assertEqual(t.tip(note), note)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_note_quotes_a_character_that_gbk_lacks_as_the_file_writes_it(self):
        text = EXAMPLE.read_bytes().decode("gbk").replace("养老.单位=0.16", "养老.单位=²0.16", 1)
        t = self.run_tarvesk(text.encode("utf-8")).start()
        t.wait_visible()
        t.probe("hover", 2, 1)
        note = ('[一档费率] 养老.单位 的值 "²0.16"（含 GBK 里没有的字符，读作 "20.16"） 读作 20.16：'
                '"²" 是 GBK 里没有的字符，被读成了 "2"。请检查，只写一个数。\n'
                '[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "20.16" = 137511.36\n'
                "乘积 137511.36，正好到分（金额按分四舍五入，半分进一）。")
        self.assertEqual(t.tip(note), note)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_control_and_bidirectional_characters_show_as_their_codes(self):
        """ESC in a base would reach a screen reader, a right-to-left override
        in a rate would turn the tooltip's line around, a zero-width space and
        a line separator would hide in it: each shows as its code, in the cell
        and in the note, which says that the value holds an invisible
        character."""
        text = (EXAMPLE.read_bytes().decode("gbk").replace("养老基数=6821", "养老基数=6821\x1b[2J", 1)
                .replace("养老.单位=0.16", "养老.单位=0.16\u202e61\u200b\u2028", 1))
        t = self.run_tarvesk(b"\xef\xbb\xbf" + text.encode("utf-8")).start()
        t.wait_visible()
        self.assertEqual(t.cell(2, 0), "6821<U+001B>[2J")
        self.assertEqual(hidden(t.text()), [])
        t.probe("hover", 2, 1)
        tip = t.probe("tip", int(5 * SCALE))
        self.assertEqual(hidden(tip), [], tip)
        for shown in ('"6821<U+001B>[2J" 含有看不见的字符', '"0.16<U+202E>61<U+200B><U+2028>"'):
            self.assertIn(shown, tip)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_a_pointer_resting_where_the_window_opens_shows_no_note_until_it_moves(self):
        note = ('[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "0.16" = 1091.36\n'
                "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。")
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        t.probe("hover", 2, 1)  # the pointer now rests where the next window's (2,1) will be
        self.assertEqual(t.tip(note), note, "a note shows for a pointer that moved there")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        t.start(park_pointer=False)
        t.wait_visible()
        time.sleep(2 * SCALE)  # well past the resting time of a note (the double-click time)
        self.assertEqual(t.tip("none"), "none", "the window opened under a resting pointer")
        t.probe("hover", 2, 1)
        self.assertEqual(t.tip(note), note, "a note shows once the pointer moves")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)


READER = PROBE.parent / ("reader" + PROBE.suffix)
ROLE_TABLE, ROLE_ROW, ROLE_COLUMNHEADER, ROLE_ROWHEADER, ROLE_CELL = 24, 28, 25, 26, 29
STATE_READONLY, STATE_FOCUSABLE, STATE_SELECTABLE = 0x40, 0x100000, 0x200000
UIA_DATA_GRID, UIA_DATA_ITEM, UIA_HEADER_ITEM = 50028, 50029, 50035


def reader(*args, settle_ms=1000):
    """The reader's lines (a screen reader's view, from another process)."""
    env = dict(os.environ, READER_SETTLE_MS=str(int(settle_ms * SCALE)))
    result = subprocess.run(["wine", str(READER), *map(str, args)], capture_output=True, env=env, timeout=300 * SCALE)
    if result.returncode != 0:
        raise AssertionError("reader %s failed (%d): %s" % (args, result.returncode, result.stderr.decode(errors="replace")))
    return result.stdout.decode("utf-8").splitlines()


class Accessibility(RunDirectoryTest):
    """The grid as a screen reader reads it, from another process: through
    MSAA, and through UI Automation's node API (Wine 8's pattern functions
    are stubs: the patterns are tested in the grid's own process)."""

    def start(self):
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start()
        t.wait_visible()
        return t

    def test_the_grid_reads_as_a_table_whose_cell_names_are_its_text(self):
        t = self.start()
        lines = reader("table")
        facts = {tuple(line.split("\t")[0].split(" ")[:2]): line for line in lines}
        self.assertEqual(lines[0], "table %d 4" % ROLE_TABLE)
        rows = [line.split("\t")[1:] for line in lines if line.startswith("names ")]
        self.assertEqual("\n".join("\t".join(r) for r in rows) + "\n", t.text(), "92 names against WM_GETTEXT")
        for r in range(4):
            self.assertEqual(facts[("row", str(r))], "row %d %d 23" % (r, ROLE_ROW))
            roles = [int(x) for x in facts[("roles", str(r))].split("\t")[1:]]
            expected = [ROLE_COLUMNHEADER if r == 0 else ROLE_ROWHEADER if c == 0 else ROLE_CELL for c in range(23)]
            self.assertEqual(roles, expected, "roles of row %d" % r)
        cases = [  # (line, what it must say)
            ("description 2 1 养老保险 单位交 一档", "the amount's insurance, column heading and tier"),
            ('[一档基数] 养老基数 "6821" × [一档费率] 养老.单位 "0.16" = 1091.36', "then its derivation"),
            ("description 3 22 缴费合计 二档", "a sum's heading and tier"),
            ("description 0 1 ", "a header has no description"),
            ("state 0 1 %x" % STATE_READONLY, "a header is read-only"),
            ("state 2 1 %x" % (STATE_FOCUSABLE | STATE_SELECTABLE), "a cell can take the focus and the selection"),
            ("hit %d %d 1091.36" % (ROLE_ROW, ROLE_CELL), "hit testing from the table down to the cell"),
            ("right-of-2-1 545.68", "navigating right from (2,1)"),
            ("button 更改配置文件保存后，手动刷新", "the button's name is its caption under the skin"),
            ("groupbox Tarvesk", "the group box's name"),
        ]
        for line, what in cases:
            self.assertIn(line, lines, what)

    def test_ui_automation_finds_a_data_grid_whose_92_cells_are_named_by_their_text(self):
        t = self.start()
        lines = reader("uia")
        self.assertEqual(lines[0], "grid %d true 社会保险缴费表" % UIA_DATA_GRID)
        cells = [row.split("\t") for row in t.text().rstrip("\n").split("\n")]
        expected = [["item", "R%dC%d" % (r, c), str(UIA_HEADER_ITEM if r < 2 else UIA_DATA_ITEM), cells[r][c]]
                    for r in range(4) for c in range(23)]
        self.assertEqual([line.split(" ", 3) for line in lines if line.startswith("item ")], expected,
                         "a walk of the grid's children finds each cell once, in row order")
        facts = {tuple(line.split(" ", 2)[:2]): line.split(" ", 2)[2]
                 for line in lines if line.startswith(("help ", "description "))}
        self.assertTrue(facts[("help", "R2C1")].startswith("养老保险 单位交 一档\\n"), facts[("help", "R2C1")])
        for cell in ("R2C1", "R3C22"):
            self.assertEqual(facts[("help", cell)], facts[("description", cell)], "help text against MSAA")

    def test_without_ui_automation_the_program_starts_refreshes_and_closes_as_before(self):
        # Windows XP has no uiautomationcore.dll; here Wine is told not to load it.
        overrides = ";".join(filter(None, [os.environ.get("WINEDLLOVERRIDES"), "uiautomationcore=d"]))
        t = self.run_tarvesk(EXAMPLE.read_bytes()).start(env={"WINEDLLOVERRIDES": overrides})
        self.assertEqual(t.wait_visible(), "filled")
        self.assertEqual(t.text(), EXAMPLE_TABLE)
        self.assertEqual(reader("uia"), ["none"], "the grid gives UI Automation nothing of its own")
        self.assertIn("names 2\t" + EXAMPLE_TIER1, reader("table"), "MSAA answers as before")
        t.ini.write_bytes(ini_text(pension_base="8000"))
        t.probe("click-button")
        time.sleep(0.3 * SCALE)
        self.assertEqual(t.cell(2, 1), "1280")
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)

    def test_arrow_keys_fire_focus_events_that_name_the_new_cell(self):
        self.start()
        # The focus starts on (1,1); a reader takes each cell from the event.
        events = [line for line in reader("focus", "right", "down", "left", "up", settle_ms=1500)
                  if line.startswith("focus ")]
        expected = ["focus 1 2 个人交", "focus 2 2 545.68", "focus 2 1 1091.36", "focus 1 1 单位交"]
        self.assertEqual([e for e in events if e in expected], expected, "focus events: %s" % events)

    def test_a_refresh_names_just_the_cells_that_changed(self):
        t = self.start()
        t.ini.write_bytes(ini_text(pension_base="8000"))
        events = sorted(line for line in reader("refresh", settle_ms=1500) if line.startswith("name "))
        # A new pension base changes the base, both pension amounts and the three sums of tier 1.
        self.assertEqual(events, sorted(["name 2 0 8000", "name 2 1 1280", "name 2 2 640", "name 2 20 2009.85",
                                         "name 2 21 810.53", "name 2 22 2820.38"]))
        self.assertEqual(reader("refresh", settle_ms=1000), [], "an unchanged file fires no name change")

    def test_answers_that_nobody_collects_leave_the_atom_table_and_the_memory_as_they_were(self):
        # Each answer is a global atom until its asker collects it. Left
        # uncollected, about 16,000 of them filled the session's atom table:
        # no answer after that, for any reader, and no atom for any program.
        t = self.start()
        for kind in ("msaa", "uia"):  # the first answers set COM and UI Automation up
            reader("flood", kind, 100)
        start = int(reader("atoms")[0])
        cases = [  # (kind, asks, the most that Tarvesk's private commit may grow)
            ("uia", 2000, 2 << 20),  # each of Wine's uncollected nodes held 2 KB
            ("msaa", 20000, 2 << 20),
        ]
        for kind, asks, growth in cases:
            with self.subTest(kind):
                facts = {line.split()[0]: [int(x) for x in line.split()[1:]] for line in reader("flood", kind, asks)}
                self.assertEqual(facts["answers"][1], asks, "every ask is answered")
                self.assertLessEqual(facts["waiting"][1], 32, "answers still waiting for their askers")
                before, after = facts["atoms"]
                self.assertGreaterEqual(after, before - 32, "atoms that other programs can still add")
                self.assertLess(facts["memory"][1] - facts["memory"][0], growth, "Tarvesk's memory")
        self.assertIn("names 2\t" + EXAMPLE_TIER1, reader("table"), "a reader still reads every cell")
        self.assertEqual(reader("uia")[0], "grid %d true 社会保险缴费表" % UIA_DATA_GRID)
        t.probe("key", "esc")
        self.assertEqual(t.exit_code(), 0)
        self.assertGreaterEqual(int(reader("atoms")[0]), start, "at its end Tarvesk lets go of every waiting answer")

def message_font(height):
    """A LOGFONTW for the system's message font: MS Shell Dlg, normal weight, `height` (negative: pixels)."""
    face = "MS Shell Dlg".encode("utf-16-le").ljust(64, b"\0")
    return struct.pack("<iiiiiBBBBBBBB", height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22) + face


class DisplayScale(RunDirectoryTest):
    """The window at 125 %, 150 % and 200 % and with the system's text made
    bigger: every cell's text and the button's caption stand whole in their
    boxes, measured in the fonts that are drawn, and the window lies on the
    screen. The scale is the Wine prefix's, so the class works on a copy."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = Path(tempfile.mkdtemp(prefix="tarvesk-scale-prefix-"))
        subprocess.run(["cp", "-a", os.environ["WINEPREFIX"] + "/.", str(cls.prefix)], check=True)
        cls.env = dict(os.environ, WINEPREFIX=str(cls.prefix), TARVESK_DESKTOP="Scale")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def set_scale(self, dpi, font_height=-11):
        reg = self.prefix / "scale.reg"
        reg.write_text(
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"LogPixels\"=dword:%08x\n\n"
            "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts]\n"
            "\"LogPixels\"=dword:%08x\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\n"
            "\"MessageFont\"=hex:%s\n" % (dpi, dpi, ",".join("%02x" % b for b in message_font(font_height))))
        subprocess.run(["wine", "regedit", "/S", winpath(reg)], env=self.env, capture_output=True,
                       timeout=120 * SCALE, check=True)
        # Wine reads the scale when its server starts.
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)

    def layout(self, dpi, font_height=-11, screen="2600x1600", then=()):
        """Starts Tarvesk at that scale on a virtual desktop of that size and
        returns what `probe layout` says, parsed, and the focus cell; `then`,
        probe commands to run first."""
        self.set_scale(dpi, font_height)
        t = self.run_tarvesk(EXAMPLE.read_bytes())
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True)
        desktop = subprocess.Popen(["wine", "explorer", "/desktop=Scale,%s" % screen, str(t.dir / "Tarvesk.exe")],
                                   cwd=t.dir, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        scale_probe = Probe(self.env)
        try:
            scale_probe("wait", str(int(60 * SCALE)), timeout=120)
            for command in then:
                scale_probe(*command)
            text = scale_probe("layout")
            focus_cell = scale_probe("focus-cell").strip()
            self.assertEqual(scale_probe("text").replace("\r\n", "\n") + "\n", EXAMPLE_TABLE, "the table at %d DPI" % dpi)
            scale_probe("key", "esc")
        finally:
            scale_probe.stop()
            try:
                desktop.wait(timeout=30 * SCALE)
            except subprocess.TimeoutExpired:
                desktop.kill()
        boxes, cells, caption = {}, {}, None
        for line in text.splitlines():
            name, *numbers = line.split()
            numbers = list(map(int, numbers))
            if name == "cell":
                cells[tuple(numbers[:2])] = numbers[2:]
            elif name == "caption":
                caption = numbers
            else:
                boxes[name] = numbers
        return boxes, cells, caption, focus_cell

    def assert_whole(self, what, layout):
        boxes, cells, caption, _ = layout
        texts = EXAMPLE_TABLE.splitlines()
        for (row, column), (need_w, room_w, need_h, room_h) in cells.items():
            if not texts[row].split("\t")[column]:
                continue
            where = "%s: cell (%d, %d)" % (what, row, column)
            self.assertGreater(need_w, 0, where + " measures its text")
            self.assertLessEqual(need_w, room_w, where + " shows its text whole")
            self.assertLessEqual(need_h, room_h, where + " shows its text's height")
        need_w, room_w, need_h, room_h = caption
        # The button's edge and its focus frame take 3 pixels on each side.
        self.assertGreater(need_w, 0, what + ": the caption is measured")
        self.assertLessEqual(need_w + 6, room_w, what + ": the caption on one line, whole")
        self.assertLessEqual(need_h + 6, room_h, what + ": the caption's height")
        left, top, right, bottom = boxes["window"]
        area = boxes["workarea"]
        self.assertTrue(area[0] <= left and area[1] <= top and right <= area[2] and bottom <= area[3],
                        "%s: the window %s lies on the screen %s" % (what, boxes["window"], area))
        for inner, outer in (("group", "window"), ("grid", "group"), ("button", "group")):
            a, b = boxes[inner], boxes[outer]
            self.assertTrue(b[0] <= a[0] and b[1] <= a[1] and a[2] <= b[2] and a[3] <= b[3],
                            "%s: the %s lies inside the %s" % (what, inner, outer))

    @staticmethod
    def sizes(layout):
        boxes, cells, caption, _ = layout
        return ({name: (r[2] - r[0], r[3] - r[1]) for name, r in boxes.items() if name != "workarea"},
                {cell: numbers[1::2] for cell, numbers in cells.items()})

    def test_every_text_stands_whole_at_every_scale_and_the_window_on_the_screen(self):
        cases = [  # (what, dpi, message font height, screen)
            ("96 DPI", 96, -11, "2600x1600"),
            ("120 DPI", 120, -11, "2600x1600"),
            ("144 DPI", 144, -11, "2600x1600"),
            ("192 DPI", 192, -11, "2600x1600"),
            ("96 DPI with bigger text", 96, -16, "2600x1600"),
            ("144 DPI on a 1280 x 800 screen", 144, -11, "1280x800"),
        ]
        for what, dpi, font_height, screen in cases:
            with self.subTest(what):
                layout = self.layout(dpi, font_height, screen)
                self.assert_whole(what, layout)
                width = layout[0]["window"][2] - layout[0]["window"][0]
                if dpi == 96 and font_height == -11:
                    self.assertEqual(width, 1165, "the 96-DPI window as it always was")
                    self.assertEqual(self.sizes(layout)[0]["grid"], (1133, 125))
                elif screen == "2600x1600":
                    self.assertGreaterEqual(width, 1165 * dpi // 96, what + ": scaled at least by the DPI")

    def test_a_change_of_dpi_sent_by_another_program_changes_nothing(self):
        # Wine 8 never sends WM_DPICHANGED itself, and the window takes it
        # only from the system, on its own thread: main_window_test shows
        # that one laying the window out anew. From another program, even
        # for a scale that a monitor could have, it changes nothing.
        started = self.layout(96)
        changed = self.layout(96, then=[("key", "right"), ("key", "down"), ("dpi-changed", "144")])
        self.assertEqual(self.sizes(started), self.sizes(changed))
        self.assertEqual(started[0]["window"], changed[0]["window"], "where it was")
        self.assertEqual(changed[3], "2 2", "the focus cell kept")


if __name__ == "__main__":
    # One wineserver for the whole run: a server that is shutting down while
    # the next program starts can leave that program hanging.
    # Wine's background services start with their output going nowhere, or
    # they would keep the probe's captured output open.
    subprocess.run(["wineserver", "-p"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineboot"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = unittest.main(verbosity=2, exit=False).result
    # A run that skipped a test exits 77, which ctest shows as "Skipped"
    # rather than "Passed".
    sys.exit(1 if not result.wasSuccessful() else 77 if result.skipped else 0)
