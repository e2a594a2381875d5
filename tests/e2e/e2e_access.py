"""What screen readers get, and the display scale."""
import struct

from e2e_support import *  # noqa: F401,F403 (the paths, the tables, the probe, the base class)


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
            # Each of Wine's uncollected nodes held 2 KB, 8 MB for these; a busy
            # machine's heap has grown by up to 3 MB with them held to 32.
            ("uia", 4000, 4 << 20),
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
