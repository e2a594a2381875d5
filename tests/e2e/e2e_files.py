"""The release package, the encodings of the file, and the notes."""
import zipfile

from e2e_support import *  # noqa: F401,F403 (the paths, the tables, the probe, the base class)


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
