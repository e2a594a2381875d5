"""Faults in the file and the run directory, and a safe start: what another
program or a broken file cannot do to Tarvesk."""
import itertools

from e2e_support import *  # noqa: F401,F403 (the paths, the tables, the probe, the base class)
from e2e_files import Notes
from e2e_window import Mounts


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

    def refresh_shows_nothing_in_time(self, what):
        """A refresh shows the empty table within 10 s; the marks that the
        window then shows."""
        started = time.monotonic()
        self.refresh_shows(ZERO_TABLE)
        took = time.monotonic() - started
        print("\n%s: the refresh took %.1f s" % (what, took), file=sys.stderr)
        self.assertLess(took, 10 * SCALE)
        return Notes.marks(self, self.t)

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
                marks = self.refresh_shows_nothing_in_time(what)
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
                self.assertEqual(len(self.refresh_shows_nothing_in_time(what)), 32, "every figure that the file gives")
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
