"""The window, the grid and the skin step; run directories on mounts."""
from e2e_support import *  # noqa: F401,F403 (the paths, the tables, the probe, the base class)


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
