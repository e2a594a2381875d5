#!/usr/bin/env python3
"""tarvesk-table from the command line: the printed table, --json, --gbk,
--check and the exit codes, for the native build or (with --wine) the
Windows build.

usage: tool_test.py [--wine] TARVESK_TABLE EXAMPLE_INI
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

WINE = sys.argv[1] == "--wine"
if WINE:
    del sys.argv[1]
TOOL, EXAMPLE = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
del sys.argv[1:3]

# What the window shows for the example file, row by row; None marks a cell
# that is never written.
EXAMPLE_TABLE = [
    [None, "养老保险", None, None, None, "医疗", "保险", None, None, None, "生育", None, None,
     "工伤", "保险", None, None, "失业保险", None, None, "单位", "个人", "缴费"],
    ["基数", "单位交", "个人交", None, "险种", "基数", "单位交", "个人交", None, "险种", "基数", "单位交", None,
     "基数", "单位交", None, "基数", "单位交", "个人交", None, "小计", "小计", "合计"],
    ["6821", "1091.36", "545.68", None, "1", "6821", "613.89", "136.42", None, "1", "6821", "54.57", None,
     "6821", "27.28", None, "6821", "34.11", "34.11", None, "1821.21", "716.21", "2537.42"],
    ["11761.50", "1881.84", "940.92", None, "2", "11761.50", "1058.53", "235.23", None, "1", "11761.50", "94.09",
     None, "11761.50", "47.05", None, "11761.50", "58.81", "58.81", None, "3140.32", "1234.96", "4375.28"],
]
EXAMPLE_TSV = "".join("\t".join(c or "" for c in row) + "\n" for row in EXAMPLE_TABLE)


def run(*args, timeout=120):
    command = (["wine"] if WINE else []) + [str(TOOL), *map(str, args)]
    return subprocess.run(command, capture_output=True, timeout=timeout)


def example_text():
    return EXAMPLE.read_bytes().decode("gbk")


class TableOutput(unittest.TestCase):
    def test_default_prints_tab_separated_utf8(self):
        r = run(EXAMPLE)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8"), EXAMPLE_TSV)

    def test_json_marks_unwritten_cells_null(self):
        r = run("--json", EXAMPLE)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(json.loads(r.stdout.decode("utf-8")), EXAMPLE_TABLE)

    def test_a_value_with_a_tab_or_quote_keeps_23_columns(self):
        # Read back as a spreadsheet reads pasted tab-separated text. A tab
        # in a value is a control character: it prints as its code.
        text = example_text().replace("养老基数=6821", "养老基数=80\t00", 1).replace("医保基数=6821", '医保基数=6"8', 1)
        with tempfile.TemporaryDirectory() as d:
            ini = Path(d) / "Tarvesk.ini"
            ini.write_bytes(text.encode("gbk"))
            r = run(ini)
        self.assertEqual(r.returncode, 0, r.stderr)
        rows = list(csv.reader(io.StringIO(r.stdout.decode("utf-8")), delimiter="\t"))
        self.assertEqual([len(row) for row in rows], [23] * 4)
        self.assertEqual((rows[2][0], rows[2][5]), ("80<U+0009>00", '6"8'))

    def test_a_file_name_outside_the_code_page_opens(self):
        with tempfile.TemporaryDirectory() as d:
            ini = Path(d) / "工资-Nuñez-ő.ini"
            ini.write_bytes(EXAMPLE.read_bytes())
            r = run(ini)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8"), EXAMPLE_TSV)

    def test_user_defined_codes_print_as_private_use_characters(self):
        # GBK's user-defined areas are U+E000... on Windows, in both builds.
        ini_bytes = EXAMPLE.read_bytes().replace(b"=6821", b"=6821\xaa\xa1\xf8\xa1\xa1\x40", 1)
        with tempfile.TemporaryDirectory() as d:
            ini = Path(d) / "Tarvesk.ini"
            ini.write_bytes(ini_bytes)
            r = run(ini)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode("utf-8").splitlines()[2].split("\t")[0], "6821\ue000\ue234\ue4c6")

    def test_gbk_prints_the_raw_bytes(self):
        r = run("--gbk", EXAMPLE)
        self.assertEqual(r.stdout, EXAMPLE_TSV.encode("gbk"))


class Check(unittest.TestCase):
    def check(self, content: bytes):
        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / "Tarvesk.ini"
            path.write_bytes(content)
            r = run("--check", path)
        return r.returncode, r.stdout.decode("utf-8").replace(str(path), "Tarvesk.ini")

    def test_findings(self):
        text = example_text()

        def line_of(words):
            return next(n for n, line in enumerate(text.splitlines(), 1) if words in line)

        only_section = "[一档基数]\r\n医疗基数=6821\r\n[一档费率]\r\n医保.单位=0.09\r\n"
        cases = [
            # (what, file bytes, exit code, words the report must hold, words it must not)
            ("a percentage in a file saved as UTF-8", text.replace("养老.个人=0.08", "养老.个人=8", 1).encode("utf-8"), 1,
             ["Tarvesk.ini: 提示：文件以 UTF-8 保存",
              f"Tarvesk.ini:{line_of('养老.个人=0.08')}: [一档费率] 养老.个人 的值 \"8\" 大于 1", "请写 0.08。"], []),
            # A value is quoted as the file writes it, with what it reads as.
            ("a superscript two in a file saved as UTF-8", text.replace("养老.单位=0.16", "养老.单位=²0.16", 1)
             .encode("utf-8"), 1,
             [f"Tarvesk.ini:{line_of('养老.单位=0.16')}: [一档费率] 养老.单位 的值 \"²0.16\"（含 GBK 里没有的字符，"
              "读作 \"20.16\"） 读作 20.16：\"²\" 是 GBK 里没有的字符，被读成了 \"2\"。请检查，只写一个数。"], ["请写"]),
            ("a character outside the basic plane in a file saved as UTF-16",
             text.replace("养老基数=6821", "养老基数=😀6821", 1).encode("utf-16"), 1,
             [f"Tarvesk.ini:{line_of('养老基数=6821')}: [一档基数] 养老基数 的值 \"😀6821\"（含 GBK 里没有的字符，"
              "读作 \"??6821\"） 不是数"], []),
            ("wrong insurance word", text.replace("医保基数=6821", "医疗基数=6821").encode("gbk"), 1,
             [f"Tarvesk.ini:{line_of('医保基数')}: [一档基数] 里没有 医保基数",
              f"第 {line_of('医保基数')} 行的 医疗基数 是不是 医保基数？"], ["提示"]),
            # Each misspelling is offered for the one key that it is one character from.
            ("only misspelt keys", only_section.encode("gbk"), 1,
             ["医疗基数 是不是 医保基数", "医保.单位 是不是 医疗.单位", "Tarvesk.ini: 文件里没有小节 [二档基数]"],
             ["改成 养老基数", "改成 生育基数", "改成 工伤基数", "改成 失业基数", "改成 养老.单位"]),
            ("text after a number is a note", text.replace("养老基数=6821", "养老基数=6821元", 1).encode("gbk"), 0,
             ["提示：[一档基数] 养老基数 的值 \"6821元\" 在数后面还有文字，只用到数 6821。", "没有发现问题"], []),
            ("not a number", text.replace("失业.单位=0.005", "失业.单位=abc", 1).encode("gbk"), 1,
             [f":{line_of('失业.单位=0.005')}: [一档费率] 失业.单位 的值 \"abc\" 不是数：这个费率按 0 计。"], []),
            ("missing section", text.split("[二档费率]")[0].encode("gbk"), 1,
             ["Tarvesk.ini: 文件里没有小节 [二档费率]：它的 8 个费率都按 0 计。"], ["[二档基数]"]),
            ("empty value", text.replace("工伤.单位=0.004", "工伤.单位=", 1).encode("gbk"), 1,
             ["[一档费率] 工伤.单位 没有值"], []),
            ("a negative base", text.replace("养老基数=6821", "养老基数=-6821", 1).encode("gbk"), 1,
             [f"Tarvesk.ini:{line_of('养老基数=6821')}: [一档基数] 养老基数 的值 \"-6821\" 是负数：请检查。"], []),
            ("a rate out of range", text.replace("养老.单位=0.16", "养老.单位=1e999", 1).encode("gbk"), 1,
             [f"Tarvesk.ini:{line_of('养老.单位=0.16')}: [一档费率] 养老.单位 的值 \"1e999\" 超出了数的范围：请检查。"], []),
            ("a rate written in a base section too", text.replace("[一档基数]", "[一档基数]\r\n养老.单位=0.16", 1)
             .encode("gbk"), 0, [f"提示：第 {line_of('[一档基数]') + 1} 行的 养老.单位 不是 Tarvesk 读取的项"], []),
            ("a base written in the rate section instead",
             text.replace("养老基数=6821", "", 1).replace("[一档费率]", "[一档费率]\r\n养老基数=6821", 1).encode("gbk"), 1,
             [f"它写在了第 {line_of('[一档费率]') + 1} 行的 [一档费率] 里，请移到 [一档基数] 里。"], ["不是 Tarvesk 读取的项"]),
            ("a stray key", text.replace("[一档费率]", "[一档费率]\r\n生育.个人=0.01", 1).encode("gbk"), 0,
             ["提示：第", "生育.个人 不是 Tarvesk 读取的项"], []),
            # What the program reads is no problem: the scan is the reader's own.
            ("blanks inside the brackets, a tab after a section, a NUL after a key, an ideographic space after a value",
             text.replace("[一档基数]", "[ 一档基数 ]", 1).replace("[二档基数]", "[二档基数]\t", 1)
             .replace("养老基数=6821", "养老基数\0x=6821", 1).replace("养老.单位=0.16", "养老.单位=0.16　", 1)
             .encode("gbk"), 0, ["没有发现问题"], ["提示", "里没有"]),
        ]
        for what, content, code, words, absent in cases:
            with self.subTest(what):
                got, report = self.check(content)
                self.assertEqual(got, code, report)
                for w in words:
                    self.assertIn(w, report)
                for w in absent:
                    self.assertNotIn(w, report)

    def test_gbk_quotes_a_character_that_gbk_lacks_as_it_is_read(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / "Tarvesk.ini"
            path.write_bytes(example_text().replace("养老.单位=0.16", "养老.单位=²0.16", 1).encode("utf-8"))
            r = run("--check", "--gbk", path)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("的值 \"20.16\"（含 GBK 里没有的字符，读作 \"20.16\"） 读作 20.16".encode("gbk"), r.stdout)

    def test_a_value_read_as_another_number_is_a_problem_on_its_line(self):
        text = example_text()

        def line_of(words):
            return next(n for n, line in enumerate(text.splitlines(), 1) if words in line)

        cases = [
            # (a line of the example, how the clerk wrote it, the problem, or None where there is none)
            ("养老基数=6821", "养老基数=8,000", '[一档基数] 养老基数 的值 "8,000" 读作 8：数里不要用千位分隔符。请写 8000。'),
            ("养老基数=6821", "养老基数=11,761.50", '的值 "11,761.50" 读作 11：数里不要用千位分隔符。请写 11761.50。'),
            ("养老基数=6821", "养老基数=８，０００", '的值 "８，０００" 读作 8：数里不要用千位分隔符。请写 8000。'),
            ("养老基数=6821", "养老基数=11761,50", '的值 "11761,50" 读作 11761：小数点要写成 "."，不是逗号。请写 11761.50。'),
            ("养老.单位=0.16", "养老.单位=0。16", '的值 "0。16" 读作 0：小数点要写成半角的 "."。请写 0.16。'),
            ("医疗.单位=0.09", "医疗.单位=0，09", '的值 "0，09" 读作 0：小数点要写成 "."，不是逗号。请写 0.09。'),
            ("养老基数=6821", "养老基数=6821。5", '的值 "6821。5" 读作 6821：小数点要写成半角的 "."。请写 6821.5。'),
            ("失业.单位=0.005", "失业.单位=0.5%", '的值 "0.5%" 读作 0.5：费率要写成小数，不带百分号。请写 0.005。'),
            ("失业.单位=0.005", "失业.单位=1%", '的值 "1%" 读作 1：费率要写成小数，不带百分号。请写 0.01。'),
            ("生育.单位=0.008", "生育.单位=０．８％", '的值 "０．８％" 读作 0.8：费率要写成小数，不带百分号。请写 0.008。'),
            ("养老.单位=0.16", "养老.单位=16%", '的值 "16%" 读作 16：费率要写成小数，不带百分号。请写 0.16。'),
            ("养老基数=6821", "养老基数=6821元", None),
            ("养老.单位=0.16", "养老.单位=0.16　", None),
            ("生育.单位=0.008", "生育.单位=.008", None),
            ("养老.单位=0.16", "养老.单位=0.16 ; 16%", None),
        ]
        for line, written, problem in cases:
            with self.subTest(written):
                code, report = self.check(text.replace(line, written, 1).encode("gbk"))
                if problem:
                    self.assertEqual(code, 1, report)
                    self.assertIn(f"Tarvesk.ini:{line_of(line)}: ", report)
                    self.assertIn(problem, report)
                else:
                    self.assertEqual(code, 0, report)
                    self.assertIn("没有发现问题", report)

    def test_lines_read_otherwise_than_meant(self):
        text = example_text()

        def line_of(words):
            return next(n for n, line in enumerate(text.splitlines(), 1) if words in line)

        base, medical = line_of("养老基数=6821"), line_of("医保基数=6821")
        first_bases, first_rates = line_of("[一档基数]"), line_of("[一档费率]")
        after = len(text.splitlines()) + 1  # the first line after the file
        cases = [
            # (what, file text, exit code, words the report must hold, words it must not)
            ("a key given twice with another value", text.replace("养老基数=6821\r\n", "养老基数=6821\r\n养老基数=7000\r\n", 1), 1,
             [f"Tarvesk.ini:{base + 1}: [一档基数] 养老基数 写了两次，第 {base} 行是 \"6821\"，第 {base + 1} 行是 \"7000\"："
              f"只读第 {base} 行的"], []),
            ("a key given again with the same value", text.replace("养老基数=6821\r\n", "养老基数=6821\r\n养老基数=6821\r\n", 1),
             0, [f"Tarvesk.ini:{base + 1}: 提示：第 {base + 1} 行的 [一档基数] 养老基数 重复了：只读第 {base} 行的那一个。"],
             ["写了两次"]),
            ("a section given again", text + "[一档费率]\r\n养老.单位=0.16\r\n", 0,
             [f"Tarvesk.ini:{after}: 提示：第 {after} 行的 [一档费率] 是重复的小节：只读第 {first_rates} 行的第一个 [一档费率]。"],
             []),
            ("a key only in a repeat of its section",
             text.replace("医保基数=6821\r\n", "", 1) + "[一档基数]\r\n医保基数=6821\r\n", 1,
             [f"Tarvesk.ini:{after}: [一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。它写在了第 {after} 行，"
              f"第 {after - 1} 行又有一个 [一档基数]，它写在那里，但只读第一个：请把它移到第 {first_bases} 行的 [一档基数] 里。",
              f"Tarvesk.ini:{after - 1}: 提示：第 {after - 1} 行的 [一档基数] 是重复的小节"], ["请加上一行"]),
            ("a key above the first section", "养老基数=7000\r\n" + text, 0,
             ["Tarvesk.ini:1: 提示：第 1 行的 养老基数 写在了第一个小节之前，Tarvesk 不读它。"], []),
            ("a full-width equals sign", text.replace("医保基数=6821", "医保基数＝6821", 1), 1,
             [f"Tarvesk.ini:{medical}: [一档基数] 里没有 医保基数", f"第 {medical} 行的 医保基数＝6821 用了全角的 \"＝\""],
             ["不是 Tarvesk 读取的项"]),
            ("full-width brackets", text.replace("[二档基数]", "［二档基数］", 1), 1,
             [f"Tarvesk.ini:{line_of('[二档基数]')}: 文件里没有小节 [二档基数]", "用了全角的 \"［\" 和 \"］\""],
             ["不是 Tarvesk 读取的项", "请加上一行"]),
            ("lenticular brackets", text.replace("[一档基数]", "【一档基数】", 1), 1,
             [f"Tarvesk.ini:{line_of('[一档基数]')}: 文件里没有小节 [一档基数]", "用了全角的 \"【\" 和 \"】\""],
             ["不是 Tarvesk 读取的项", "请加上一行"]),
            # The analysis sees every line that the reader reads.
            ("70,000 comment lines before the sections, then a base of 8,000",
             "; 注释\r\n" * 70000 + text.replace("养老基数=6821", "养老基数=8,000", 1), 1,
             [f"Tarvesk.ini:{70000 + base}: [一档基数] 养老基数 的值 \"8,000\" 读作 8：数里不要用千位分隔符。请写 8000。"],
             ["文件太大", "没有发现问题", "文件里没有小节"]),
        ]
        for what, content, code, words, absent in cases:
            with self.subTest(what):
                got, report = self.check(content.encode("gbk"))
                self.assertEqual(got, code, report)
                for w in words:
                    self.assertIn(w, report)
                for w in absent:
                    self.assertNotIn(w, report)

    def test_a_good_file_passes_whatever_its_encoding(self):
        text = example_text()
        cases = [
            ("GBK", EXAMPLE.read_bytes(), None),
            ("UTF-8", text.encode("utf-8"), "文件以 UTF-8 保存"),
            ("UTF-8 with a mark", b"\xef\xbb\xbf" + text.encode("utf-8"), "文件以 UTF-8（带字节顺序标记）"),
            ("UTF-16 LE", text.encode("utf-16"), "文件以 UTF-16"),
            ("UTF-16 BE", b"\xfe\xff" + text.encode("utf-16-be"), "文件以 UTF-16"),
        ]
        for what, content, note in cases:
            with self.subTest(what):
                code, report = self.check(content)
                self.assertEqual(code, 0, report)
                self.assertIn("没有发现问题", report)
                if note:
                    self.assertIn("提示：" + note, report)
                    self.assertIn("Tarvesk 能正确读取", report)
                else:
                    self.assertNotIn("提示", report)

    def test_notes_explain_each_figure(self):
        with tempfile.TemporaryDirectory() as d:
            ini = Path(d) / "Tarvesk.ini"
            ini.write_bytes(example_text().replace("养老.单位=0.16", "养老.单位=abc", 1).encode("gbk"))
            r = run("--notes", ini)
        self.assertEqual(r.returncode, 0, r.stderr)
        notes = {}
        current = None
        for line in r.stdout.decode("utf-8").splitlines():
            if not line.startswith("  "):
                current = line
                notes[current] = []
            else:
                notes[current].append(line[2:])
        # The rate feeds tier 1's employer pension amount, its subtotal and
        # its total: those are marked, nothing else.
        self.assertEqual(sorted(k for k in notes if k.endswith(" !")), ["2,1 !", "2,20 !", "2,22 !"])
        self.assertEqual(notes["2,1 !"][0], "养老保险 单位交 一档")
        self.assertIn("不是数", notes["2,1 !"][1])
        self.assertEqual(notes["3,6"][1], '[二档基数] 医保基数 "11761.50" × [二档费率] 医疗.单位 "0.09" = 1058.53')
        self.assertIn("1058.535，正好半分；但二进制中的乘积是 1058.5349999999999，略小于半分，所以舍为 1058.53",
                      notes["3,6"][2])

    def test_a_file_saved_as_utf8_prints_the_gbk_table(self):
        with tempfile.TemporaryDirectory() as d:
            ini = Path(d) / "Tarvesk.ini"
            ini.write_bytes(example_text().encode("utf-8"))
            r = run(ini)
        self.assertEqual(r.stdout.decode("utf-8"), EXAMPLE_TSV)


class Errors(unittest.TestCase):
    def test_exit_codes(self):
        cases = [
            ("missing file", ["no-such-dir/Tarvesk.ini"], 1, "读不到配置文件 no-such-dir/Tarvesk.ini：没有这个文件。"),
            ("missing file, checked", ["--check", "no-such-dir/Tarvesk.ini"], 2,
             "读不到配置文件 no-such-dir/Tarvesk.ini：没有这个文件。"),
            ("a folder, checked", ["--check", EXAMPLE.parent], 2, "读不到配置文件 " + str(EXAMPLE.parent)),
            ("unknown option", ["--bogus", EXAMPLE], 2, "--bogus"),
            ("two files", [EXAMPLE, EXAMPLE], 2, "more than one FILE"),
            ("json with gbk", ["--json", "--gbk", EXAMPLE], 2, "--gbk"),
        ]
        for what, args, code, words in cases:
            with self.subTest(what):
                r = run(*args)
                self.assertEqual(r.returncode, code)
                self.assertEqual(r.stdout, b"")
                self.assertIn(words, r.stderr.decode("utf-8"))

    def test_echoes_print_control_characters_as_codes(self):
        cases = [
            ("an unknown option", ["--bogus\x1b[2J", EXAMPLE], "--bogus<U+001B>[2J"),
            ("a file name, checked", ["--check", "no-such\x1b]0;x\x07.ini"], "no-such<U+001B>]0;x<U+0007>.ini"),
            ("a file name with a right-to-left override", ["no-such\u202egnp.ini"], "no-such<U+202E>gnp.ini"),
            ("a file name with a zero-width space and a tag", ["no-such\u200b\U000E0041.ini"],
             "no-such<U+200B><U+E0041>.ini"),
        ]
        for what, args, echoed in cases:
            with self.subTest(what):
                r = run(*args)
                self.assertEqual(r.returncode, 2 if "--check" in args or "--bogus" in args[0] else 1)
                self.assertIn(echoed, r.stderr.decode("utf-8"))
                self.assertEqual(hidden(r.stderr.decode("utf-8")), [])


# Characters that a terminal obeys, that show as nothing (bidirectional
# controls and marks, zero-width characters, the soft hyphen, fillers,
# variation selectors, tags) or that break a line where the text has none.
HIDDEN = [(0x00, 0x1F), (0x7F, 0x9F), (0xAD, 0xAD), (0x34F, 0x34F), (0x61C, 0x61C), (0x115F, 0x1160),
          (0x17B4, 0x17B5), (0x180B, 0x180F), (0x200B, 0x200F), (0x2028, 0x202E), (0x2060, 0x206F),
          (0x3164, 0x3164), (0xFE00, 0xFE0F), (0xFEFF, 0xFEFF), (0xFFA0, 0xFFA0), (0xFFF0, 0xFFFB),
          (0x1BCA0, 0x1BCA3), (0x1D173, 0x1D17A), (0xE0000, 0xE0FFF)]


def hidden(text):
    """The hidden characters of `text`, apart from the line and column breaks
    of the output (its standard error ends lines with CR LF on Windows)."""
    return [hex(ord(c)) for c in text if c not in "\t\r\n" and any(lo <= ord(c) <= hi for lo, hi in HIDDEN)]


class Hidden(unittest.TestCase):
    """A control or bidirectional character in a value never reaches the
    terminal raw: it prints as its code inside the quotes, and the value's
    note says that it holds an invisible character."""

    CASES = [  # what, encoding, key line, the same line with the characters, their codes
        ("ESC and BEL in a rate of a GBK file", "gbk", "养老.单位=0.16", "养老.单位=0.16\x1b[2J\x1b]0;x\x07",
         ["<U+001B>", "<U+0007>"]),
        ("backspace and DEL in a base of a GBK file", "gbk", "养老基数=6821", "养老基数=68\x08\x7f21",
         ["<U+0008>", "<U+007F>"]),
        ("a right-to-left override in a UTF-8 rate", "utf-8-sig", "养老.单位=0.16", "养老.单位=0.16\u202e61",
         ["<U+202E>"]),
        ("isolates and marks in a UTF-16 rate", "utf-16", "医疗.单位=0.09", "医疗.单位=\u20660.09\u2069\u200f\u061c",
         ["<U+2066>", "<U+2069>", "<U+200F>", "<U+061C>"]),
        ("a C1 control in a UTF-8 base", "utf-8-sig", "医保基数=6821", "医保基数=6821\u0085", ["<U+0085>"]),
        ("a zero-width space, a soft hyphen and a line separator in a UTF-8 rate", "utf-8-sig", "养老.单位=0.16",
         "养老.单位=0.1\u200b6\u00ad\u2028", ["<U+200B>", "<U+00AD>", "<U+2028>"]),
        ("a tag, a variation selector and a Hangul filler in a UTF-16 base", "utf-16", "医保基数=6821",
         "医保基数=6821\U000E0041\ufe0f\u3164", ["<U+E0041>", "<U+FE0F>", "<U+3164>"]),
    ]

    def test_no_output_prints_them_raw(self):
        for what, encoding, line, changed, codes in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as d:
                ini = Path(d) / "Tarvesk.ini"
                ini.write_bytes(example_text().replace(line, changed, 1).encode(encoding))
                for args in (["--check"], ["--notes"], [], ["--json"], ["--gbk", "--check"], ["--gbk", "--notes"]):
                    r = run(*args, ini)
                    out = r.stdout.decode("gbk" if "--gbk" in args else "utf-8", errors="replace")
                    self.assertEqual(hidden(out + r.stderr.decode("utf-8", errors="replace")), [], args)
                    if "--check" in args or "--notes" in args:
                        for code in codes if "--gbk" not in args or encoding == "gbk" else codes[:1]:
                            self.assertIn(code, out, args)
                        self.assertIn("含有看不见的字符", out, args)


class SizeLimit(unittest.TestCase):
    """A file larger than the limit (64 MiB), a sparse one of 1 GiB: the tool
    reads no further than the limit and prints what the window shows, the
    empty table with every figure resting on "文件太大"."""

    TOO_LARGE = "文件太大：超过 64 MB，Tarvesk 不读它"

    def test_every_output_says_the_file_is_too_large(self):
        with tempfile.TemporaryDirectory() as d:
            empty = Path(d) / "empty.ini"
            empty.write_bytes(b"")
            zero_table = run(empty).stdout.decode("utf-8")
            cases = [("one byte over the limit", (64 << 20) + 1), ("1 GiB", 1 << 30)]
            files = []
            for what, size in cases:
                ini = Path(d) / ("%d.ini" % size)
                with open(ini, "wb") as f:
                    f.write(example_text().encode("gbk"))
                    f.truncate(size)  # sparse: takes no room on the disk
                files.append((what, ini))
            for what, ini in files:
                with self.subTest(what):
                    started = time.monotonic()
                    check = run("--check", ini)
                    self.assertEqual(check.returncode, 1, check.stderr)
                    self.assertEqual(check.stdout.decode("utf-8").count("\n"), 1)
                    self.assertIn(self.TOO_LARGE, check.stdout.decode("utf-8"))
                    table = run(ini)
                    self.assertEqual(table.returncode, 1)
                    self.assertEqual(table.stdout.decode("utf-8"), zero_table)
                    self.assertIn(self.TOO_LARGE, table.stderr.decode("utf-8"))
                    notes = run("--notes", ini).stdout.decode("utf-8")
                    # Every figure that the file gives: the 36 written cells but the tier numbers.
                    self.assertEqual(notes.count(" !\n"), 32, "every figure marked")
                    self.assertEqual(notes.count(self.TOO_LARGE), 32)
                    # Under an emulator each start of the tool takes seconds more.
                    self.assertLess(time.monotonic() - started, 60 if WINE else 10)


class NotAFile(unittest.TestCase):
    """A FIFO, with a writer or without, and a device in place of the file:
    the tool does not open them for reading (the open of a FIFO waits for a
    writer, its read while a writer holds it), and ends at once with the
    words of a file that cannot be read."""

    def test_each_ends_at_once_as_a_file_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as d:
            fifo, held = Path(d) / "fifo.ini", Path(d) / "held.ini"
            os.mkfifo(fifo)
            os.mkfifo(held)
            # Open for reading and writing, it holds a writer without waiting.
            writer = os.open(held, os.O_RDWR | os.O_NONBLOCK)
            self.addCleanup(os.close, writer)
            cases = [("a FIFO without a writer", fifo), ("a FIFO that a writer holds open", held),
                     ("a device without end", Path("/dev/zero")), ("an empty device", Path("/dev/null"))]
            for what, path in cases:
                for args, code in (([], 1), (["--check"], 2), (["--notes"], 1)):
                    with self.subTest(what, args=args):
                        started = time.monotonic()
                        r = run(*args, path, timeout=120 if WINE else 20)
                        self.assertEqual(r.returncode, code, r.stderr)
                        self.assertEqual(r.stdout, b"")
                        self.assertIn(f"读不到配置文件 {path}：这不是一个普通的文件", r.stderr.decode("utf-8"))
                        # Under an emulator each start of the tool takes seconds more.
                        self.assertLess(time.monotonic() - started, 60 if WINE else 10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
