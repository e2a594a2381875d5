// What the analysis of a file says of its values: a figure that the reader
// takes for another number than the clerk wrote, a number that no base or
// rate can be, and a value that holds a character that does not show.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "numtext/numtext.h"
#include "platform/encoding.h"
#include "platform/platform.h"
#include "seam/note_text.h"
#include "seam/visible_text.h"
#include "tests/support/config_files.h"

namespace {

// A figure that the reader takes for another number than the clerk wrote is a
// problem on its line that says what was read and what to write; advice to
// write a number, read back by the reader, gives the number meant. Text after
// the number is harmless only where it cannot change what was meant: then it
// is a note, or nothing.
TEST(FileFindings, AValueReadAsAnotherNumberIsAProblem) {
    struct Case {
        const char* line;   // a line of the correct file
        const char* as;     // how the clerk wrote it
        int at;             // the line that the problem names
        const char* text;   // the problem, or "" for none
        const char* meant;  // the number meant, where the problem advises one
        ProfileEncoding saved = ProfileEncoding::codePage936;
    };
    const Case cases[] = {
        // Separators in the number.
        {"养老基数=6821", "养老基数=8,000", 2,
         "[一档基数] 养老基数 的值 \"8,000\" 读作 8：数里不要用千位分隔符。请写 8000。", "8000"},
        {"养老基数=6821", "养老基数=11,761.50", 2,
         "[一档基数] 养老基数 的值 \"11,761.50\" 读作 11：数里不要用千位分隔符。请写 11761.50。", "11761.5"},
        {"养老基数=6821", "养老基数=１，２３４，５６７", 2,
         "[一档基数] 养老基数 的值 \"１，２３４，５６７\" 读作 1：数里不要用千位分隔符。请写 1234567。", "1234567"},
        {"养老基数=6821", "养老基数=6'821", 2,
         "[一档基数] 养老基数 的值 \"6'821\" 读作 6：数里不要用千位分隔符。请写 6821。", "6821"},
        {"养老基数=6821", "养老基数=6.821,50", 2,
         "[一档基数] 养老基数 的值 \"6.821,50\" 读作 6.821：数里不要用千位分隔符，小数点要写成 \".\"，不是逗号。请写 "
         "6821.50。",
         "6821.5"},
        {"养老基数=6821", "养老基数=11761,50", 2,
         "[一档基数] 养老基数 的值 \"11761,50\" 读作 11761：小数点要写成 \".\"，不是逗号。请写 11761.50。", "11761.5"},
        {"养老基数=6821", "养老基数=6821。5", 2,
         "[一档基数] 养老基数 的值 \"6821。5\" 读作 6821：小数点要写成半角的 \".\"。请写 6821.5。", "6821.5"},
        {"养老.单位=0.16", "养老.单位=0。16", 8,
         "[一档费率] 养老.单位 的值 \"0。16\" 读作 0：小数点要写成半角的 \".\"。请写 0.16。", "0.16"},
        {"养老.单位=0.16", "养老.单位=0·16", 8,
         "[一档费率] 养老.单位 的值 \"0·16\" 读作 0：小数点要写成半角的 \".\"。请写 0.16。", "0.16"},
        {"医疗.单位=0.09", "医疗.单位=0，09", 10,
         "[一档费率] 医疗.单位 的值 \"0，09\" 读作 0：小数点要写成 \".\"，不是逗号。请写 0.09。", "0.09"},
        // A blank of any kind between digit groups.
        {"养老基数=6821", "养老基数=6 821", 2, "[一档基数] 养老基数 的值 \"6 821\" 读作 6：数里不要有空格。请写 6821。",
         "6821"},
        {"养老基数=6821", "养老基数=11　761.50", 2,
         "[一档基数] 养老基数 的值 \"11　761.50\" 读作 11：数里不要有空格。请写 11761.50。", "11761.5"},
        {"养老基数=6821", "养老基数=6\u00A0821", 2,
         "[一档基数] 养老基数 的值 \"6\u00A0821\"（含 GBK 里没有的字符，读作 \"6?821\"） 读作 6：数里不要有空格。请写 "
         "6821。",
         "6821", ProfileEncoding::utf8WithMark},
        {"养老基数=6821", "养老基数=6\u2009821", 2,
         "[一档基数] 养老基数 的值 \"6\u2009821\"（含 GBK 里没有的字符，读作 \"6?821\"） 读作 6：数里不要有空格。请写 "
         "6821。",
         "6821", ProfileEncoding::utf16le},
        // A second number, which may be the one meant: no advice.
        {"养老基数=6821", "养老基数=6821 6821", 2,
         "[一档基数] 养老基数 的值 \"6821 6821\" 读作 6821：数后面的 \"6821\" 没有读到。请检查，只写一个数。", nullptr},
        {"养老.单位=0.16", "养老.单位=0.16 0.08", 8,
         "[一档费率] 养老.单位 的值 \"0.16 0.08\" 读作 0.16：数后面的 \"0.08\" 没有读到。请检查，只写一个数。",
         nullptr},
        {"养老基数=6821", "养老基数=6821-8000", 2,
         "[一档基数] 养老基数 的值 \"6821-8000\" 读作 6821：数后面的 \"-8000\" 没有读到。请检查，只写一个数。",
         nullptr},
        {"养老基数=6821", "养老基数=6821～8000", 2,
         "[一档基数] 养老基数 的值 \"6821～8000\" 读作 6821：数后面的 \"～8000\" 没有读到。请检查，只写一个数。",
         nullptr},
        // Multipliers, and signs that scale a rate.
        {"养老基数=6821", "养老基数=1.17615万", 2,
         "[一档基数] 养老基数 的值 \"1.17615万\" 读作 1.17615：数里不要写 \"万\"，要写出整个数。请写 11761.5。",
         "11761.5"},
        {"养老基数=6821", "养老基数=1.17615 万元", 2,
         "[一档基数] 养老基数 的值 \"1.17615 万元\" 读作 1.17615：数里不要写 \"万\"，要写出整个数。请写 11761.5。",
         "11761.5"},
        {"养老基数=6821", "养老基数=6.821千", 2,
         "[一档基数] 养老基数 的值 \"6.821千\" 读作 6.821：数里不要写 \"千\"，要写出整个数。请写 6821。", "6821"},
        {"养老基数=6821", "养老基数=6.8k", 2,
         "[一档基数] 养老基数 的值 \"6.8k\" 读作 6.8：数里不要写 \"k\"，要写出整个数。请写 6800。", "6800"},
        {"养老基数=6821", "养老基数=1.2w", 2,
         "[一档基数] 养老基数 的值 \"1.2w\" 读作 1.2：数里不要写 \"w\"，要写出整个数。请写 12000。", "12000"},
        {"养老基数=6821", "养老基数=6千8百", 2,
         "[一档基数] 养老基数 的值 \"6千8百\" 读作 6：数里不要写 \"千\"，要写出整个数，数后面的 \"8百\" "
         "没有读到。请检查，只写一个数。",
         nullptr},
        {"生育.单位=0.008", "生育.单位=8‰", 12,
         "[一档费率] 生育.单位 的值 \"8‰\" 读作 8：费率要写成小数，不带千分号。请写 0.008。", "0.008"},
        {"生育.单位=0.008", "生育.单位=80‱", 12,
         "[一档费率] 生育.单位 的值 \"80‱\"（含 GBK 里没有的字符，读作 \"80?\"） 读作 80：费率要写成小数，不带万分号。"
         "请写 0.008。",
         "0.008", ProfileEncoding::utf8WithMark},
        {"失业.单位=0.005", "失业.单位=0.5%", 14,
         "[一档费率] 失业.单位 的值 \"0.5%\" 读作 0.5：费率要写成小数，不带百分号。请写 0.005。", "0.005"},
        {"失业.单位=0.005", "失业.单位=1 %", 14,
         "[一档费率] 失业.单位 的值 \"1 %\" 读作 1：费率要写成小数，不带百分号。请写 0.01。", "0.01"},
        {"生育.单位=0.008", "生育.单位=０．８％", 12,
         "[一档费率] 生育.单位 的值 \"０．８％\" 读作 0.8：费率要写成小数，不带百分号。请写 0.008。", "0.008"},
        {"养老.单位=0.16", "养老.单位=16%", 8,
         "[一档费率] 养老.单位 的值 \"16%\" 读作 16：费率要写成小数，不带百分号。请写 0.16。", "0.16"},
        {"失业.单位=0.005", "失业.单位=0，5%", 14,
         "[一档费率] 失业.单位 的值 \"0，5%\" 读作 0：小数点要写成 \".\"，不是逗号，费率要写成小数，不带百分号。请写 "
         "0.005。",
         "0.005"},
        {"养老.单位=0.16", "养老.单位=16", 8,
         "[一档费率] 养老.单位 的值 \"16\" 大于 1，像是百分数：费率要写成小数，请写 0.16。", "0.16"},
        {"养老.单位=0.16", "养老.单位=16.1", 8,
         "[一档费率] 养老.单位 的值 \"16.1\" 大于 1，像是百分数：费率要写成小数，请写 0.161。", "0.161"},
        // Letters for digits, a currency sign, letters and numerals after the number.
        {"养老基数=6821", "养老基数=68O1", 2,
         "[一档基数] 养老基数 的值 \"68O1\" 读作 68：把数字 0 写成了字母 \"O\"。请写 6801。", "6801"},
        {"养老.单位=0.16", "养老.单位=0.l6", 8,
         "[一档费率] 养老.单位 的值 \"0.l6\" 读作 0：把数字 1 写成了字母 \"l\"。请写 0.16。", "0.16"},
        {"养老.单位=0.16", "养老.单位=O.16", 8,
         "[一档费率] 养老.单位 的值 \"O.16\" 读作 0：把数字 0 写成了字母 \"O\"。请写 0.16。", "0.16"},
        {"养老基数=6821", "养老基数=２〇２5", 2,
         "[一档基数] 养老基数 的值 \"２〇２5\" 读作 2：把数字 0 写成了字母 \"〇\"。请写 2025。", "2025"},
        {"养老基数=6821", "养老基数=￥6821", 2,
         "[一档基数] 养老基数 的值 \"￥6821\" 读作 0：数前面不要写 \"￥\"。请写 6821。", "6821"},
        {"养老基数=6821", "养老基数=6821五", 2,
         "[一档基数] 养老基数 的值 \"6821五\" 读作 6821：数后面的 \"五\" 没有读到。请检查，只写一个数。", nullptr},
        {"养老.单位=0.16", "养老.单位=0.16e", 8,
         "[一档费率] 养老.单位 的值 \"0.16e\" 读作 0.16：数后面的 \"e\" 没有读到。请检查，只写一个数。", nullptr},
        // Clean: nothing after the number could be part of it.
        {"养老基数=6821", "养老基数=6821元", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821元/月", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821 元", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821块", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821RMB", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821（下限）", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821(2025 年)", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821;下限", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821 下限 2025", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821。", 0, "", nullptr},
        {"养老.单位=0.16", "养老.单位=0.16　", 0, "", nullptr},
        {"生育.单位=0.008", "生育.单位=.008", 0, "", nullptr},
        {"养老.单位=0.16", "养老.单位=0.16 ; 单位交 16%", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821 ; 2025,1", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821%", 0, "", nullptr},        // a percent sign on a base says nothing of a rate
        {"失业.单位=0.005", "失业.单位=0%", 0, "", nullptr},        // the same number either way
        {"养老.单位=0.16", "养老.单位=0.16,0.08", 0, "", nullptr},  // a second number, not part of the first
        {"养老基数=6821", "养老基数=6.821", 0, "", nullptr},        // one group after a point is a fraction
        {"养老基数=6821", "养老基数=2.5e3", 0, "", nullptr},
        // A date or words after a comma or a blank cannot be part of the number.
        {"养老基数=6821", "养老基数=6821，2025年7月起", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821 2025年7月起", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821 ，2025年7月起", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821, 2025-07 起", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821，下限", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821 - 下限", 0, "", nullptr},
        {"养老基数=6821", "养老基数=6821元整", 0, "", nullptr},
        // Any other character, when a digit, a point or a sign follows it.
        {"养老基数=6821", "养老基数=11761 .50", 2,
         "[一档基数] 养老基数 的值 \"11761 .50\" 读作 11761：数里不要有空格。请写 11761.50。", "11761.5"},
        {"养老.单位=0.16", "养老.单位=0. 16", 8,
         "[一档费率] 养老.单位 的值 \"0. 16\" 读作 0：数里不要有空格。请写 0.16。", "0.16"},
        {"养老.个人=0.08", "养老.个人=0点08", 9,
         "[一档费率] 养老.个人 的值 \"0点08\" 读作 0：小数点要写成半角的 \".\"。请写 0.08。", "0.08"},
        {"养老基数=6821", "养老基数=0丶08", 2,
         "[一档基数] 养老基数 的值 \"0丶08\" 读作 0：数后面的 \"丶08\" 没有读到。请检查，只写一个数。", nullptr},
        {"养老基数=6821", "养老基数=6821※5", 2,
         "[一档基数] 养老基数 的值 \"6821※5\" 读作 6821：数后面的 \"※5\" 没有读到。请检查，只写一个数。", nullptr},
        {"养老基数=6821", "养老基数=6821 元 5", 2,
         "[一档基数] 养老基数 的值 \"6821 元 5\" 读作 6821：数后面的 \"5\" 没有读到。请检查，只写一个数。", nullptr},
        {"养老基数=6821", "养老基数=6821 +5", 2,
         "[一档基数] 养老基数 的值 \"6821 +5\" 读作 6821：数后面的 \"+5\" 没有读到。请检查，只写一个数。", nullptr},
        // Characters that GBK lacks: one that Windows reads as a digit, one
        // that shows as nothing.
        {"养老.单位=0.16", "养老.单位=0.16¹", 8,
         "[一档费率] 养老.单位 的值 \"0.16¹\"（含 GBK 里没有的字符，读作 \"0.161\"） 读作 0.161：\"¹\" 是 GBK "
         "里没有的字符，被读成了 \"1\"。请检查，只写一个数。",
         nullptr, ProfileEncoding::utf8WithMark},
        {"养老基数=6821", "养老基数=68\u200D21", 2,
         "[一档基数] 养老基数 的值 \"68\u200D21\"（含 GBK 里没有的字符，读作 \"68?21\"） 读作 68：数里有看不见的字符。"
         "请写 6821。",
         "6821", ProfileEncoding::utf8WithMark},
        {"养老基数=6821", "养老基数=\u200E6821", 2,
         "[一档基数] 养老基数 的值 \"\u200E6821\"（含 GBK 里没有的字符，读作 \"?6821\"） 读作 0：数里有看不见的字符。"
         "请写 6821。",
         "6821", ProfileEncoding::utf16le},
        // Two readings: no number is advised.
        {"养老.单位=0.16", "养老.单位=16%%", 8,
         "[一档费率] 养老.单位 的值 \"16%%\" 读作 16：费率要写成小数，不带百分号，\"%\" 写了两次，看不出是哪个数。"
         "请检查，只写一个数。",
         nullptr},
        {"养老基数=6821", "养老基数=6821,2025", 2,
         "[一档基数] 养老基数 的值 \"6821,2025\" 读作 6821：数后面的 \",2025\" 没有读到。请检查，只写一个数。",
         nullptr},
        {"养老基数=6821", "养老基数=1e300万万万万", 2,
         "[一档基数] 养老基数 的值 \"1e300万万万万\" 读作 1e+300：数里不要写 "
         "\"万\"，要写出整个数。这样写出的数超出了数的范围：请检查。",
         nullptr},
        // A line end lost in the middle of a value: the rest is a line of its own.
        {"养老基数=6821", "养老基数=11761.\n50", 2,
         "[一档基数] 养老基数 的值 \"11761.\" 读作 11761：第 2 行的值在第 3 行接着写了 \"50\"，像是被断成了两行："
         "请把两行接回一行，再检查这个数。",
         nullptr},
        {"养老基数=6821", "养老基数=\n6821", 2,
         "[一档基数] 养老基数 没有值：这个基数为空，它的金额按 0 计。第 2 行的值在第 3 行接着写了 "
         "\"6821\"，像是被断成了"
         "两行：请把两行接回一行，再检查这个数。",
         nullptr},
        {"养老.个人=0.08", "养老.个人=0.0\n8", 9,
         "[一档费率] 养老.个人 的值 \"0.0\" 读作 0：第 9 行的值在第 10 行接着写了 \"8\"，像是被断成了两行："
         "请把两行接回一行，再检查这个数。",
         nullptr},
        {"养老.单位=0.16", "养老.单位=0\n.16", 8,
         "[一档费率] 养老.单位 的值 \"0\" 读作 0：第 8 行的值在第 9 行接着写了 \".16\"，像是被断成了两行："
         "请把两行接回一行，再检查这个数。",
         nullptr},
    };
    for (const Case& c : cases) {
        const std::string file =
            c.saved == ProfileEncoding::codePage936 ? edited(c.line, c.as) : editedAs(c.saved, c.line, c.as);
        std::vector<Said> problems;
        for (const Said& s : findingsOf(file))
            if (s.problem) problems.push_back(s);
        if (*c.text) {
            EXPECT_EQ(problems, (std::vector<Said>{{true, c.at, c.text}})) << c.as;
        } else {
            EXPECT_EQ(problems, std::vector<Said>{}) << c.as;
        }
        // The advice, read as the program reads a value, is the number meant.
        for (const Said& s : problems) {
            const std::size_t advice = s.text.find("请写 ");
            if (!c.meant) {
                EXPECT_EQ(advice, std::string::npos) << c.as << ": advises a number that cannot be told";
                continue;
            }
            ASSERT_NE(advice, std::string::npos) << c.as;
            const std::string written = s.text.substr(advice + std::strlen("请写 "));
            EXPECT_EQ(textToNumber(written), textToNumber(c.meant)) << c.as << ": advises " << written;
        }
    }
}

// A number read as written that no base or rate can be: below zero, or
// beyond what a double holds (which is said first).
TEST(FileFindings, ANegativeOrEndlessValueIsAProblemOnItsLine) {
    struct Case {
        const char* line;  // a line of the correct file
        const char* as;    // how the clerk wrote it
        int at;            // the line that the problem names
        const char* text;
    };
    const Case cases[] = {
        {"养老基数=6821", "养老基数=-6821", 2, "[一档基数] 养老基数 的值 \"-6821\" 是负数：请检查。"},
        {"养老.个人=0.08", "养老.个人=-0.08", 9, "[一档费率] 养老.个人 的值 \"-0.08\" 是负数：请检查。"},
        {"养老基数=6821", "养老基数=1e999", 2, "[一档基数] 养老基数 的值 \"1e999\" 超出了数的范围：请检查。"},
        {"养老.单位=0.16", "养老.单位=-1e400", 8, "[一档费率] 养老.单位 的值 \"-1e400\" 超出了数的范围：请检查。"},
    };
    for (const Case& c : cases) {
        std::vector<Said> problems;
        for (const Said& s : findingsOf(edited(c.line, c.as)))
            if (s.problem) problems.push_back(s);
        EXPECT_EQ(problems, (std::vector<Said>{{true, c.at, c.text}})) << c.as;
    }
}

// A value that holds a control or bidirectional character gets a note that
// says so, quoting it as the file writes it (what shows the note writes the
// character as its code). A character that GBK lacks but that shows is no
// such character, and neither is a line break, which no value can hold.
TEST(InvisibleCharacters, AValueThatHoldsOneSaysSo) {
    const std::string says = " 含有看不见的字符（引号里以 <U+…> 的形式写出）：请删掉它。";
    struct Case {
        const char* what;
        std::string file;
        int key;            // in configKeys() order; -1: no such note
        std::string shown;  // the value in the note, its hidden characters as codes, UTF-8
    };
    const Case cases[] = {
        {"ESC and BEL after a rate", edited("养老.单位=0.16", "养老.单位=0.16\x1b[2J\x07"), 5,
         "0.16<U+001B>[2J<U+0007>"},
        {"a tab and DEL in a base",
         edited("医保基数=6821",
                "医保基数=68\t2\x7f"
                "1"),
         1, "68<U+0009>2<U+007F>1"},
        {"a right-to-left override in a rate",
         editedAs(ProfileEncoding::utf8WithMark, "养老.个人=0.08", "养老.个人=\u202e80.0"), 6, "<U+202E>80.0"},
        {"isolates, marks and a C1 control",
         editedAs(ProfileEncoding::utf16le, "失业基数=6821", "失业基数=\u20666821\u2069\u200e\u061c\u0085"), 4,
         "<U+2066>6821<U+2069><U+200E><U+061C><U+0085>"},
        {"zero-width and format characters, a separator, a tag, a selector and a filler in a rate",
         editedAs(ProfileEncoding::utf8WithMark, "养老.单位=0.16",
                  "养老.单位=0.1\u200b6\u00ad\u2028\U000E0041\ufe0f\u3164\u034f"),
         5, "0.1<U+200B>6<U+00AD><U+2028><U+E0041><U+FE0F><U+3164><U+034F>"},
        {"a byte-order mark and a word joiner in a UTF-16 base",
         editedAs(ProfileEncoding::utf16le, "医保基数=6821", "医保基数=\ufeff68\u206021\u2029"), 1,
         "<U+FEFF>68<U+2060>21<U+2029>"},
        {"a character that GBK lacks but shows",
         editedAs(ProfileEncoding::utf8WithMark, "养老.单位=0.16", "养老.单位=0.16²"), -1, ""},
        {"a correct file", utf8ToGbk(kCorrectFile), -1, ""},
    };
    for (const Case& c : cases) {
        const ConfigReport report = analyseConfig(scanProfileBytes(c.file));
        std::vector<std::string> notes;
        for (const Finding& f : report.findings)
            if (gbkToUtf8(f.text).find(says) != std::string::npos) {
                EXPECT_FALSE(f.problem) << c.what;
                EXPECT_EQ(f.keys, std::bitset<kConfigKeyCount>().set(static_cast<std::size_t>(c.key))) << c.what;
                notes.push_back(gbkToUtf8(visible::visibleNote(f.text)));
            }
        if (c.key < 0) {
            EXPECT_EQ(notes, std::vector<std::string>()) << c.what;
            continue;
        }
        const ConfigKey& k = configKeys()[static_cast<std::size_t>(c.key)];
        EXPECT_EQ(notes, std::vector<std::string>{std::string("[") + k.sectionLabel + "] " + k.label + " 的值 \"" +
                                                  c.shown + "\"" + says})
            << c.what;
    }
}

// The codes, in a note text and in UTF-8.
TEST(InvisibleCharacters, ShowAsTheirCodes) {
    std::string rlo, squared;
    note::appendEscape(rlo, 0x202E, '?');
    note::appendEscape(squared, 0xB2, '2');
    struct Case {
        const char* what;
        std::string note;
        std::string shown;
    };
    const Case notes[] = {
        {"C0 controls and DEL", "a\x1b[2J\x07\x08\x7f", "a<U+001B>[2J<U+0007><U+0008><U+007F>"},
        {"a note's line break stays", "a\nb", "a\nb"},
        {"a GBK pair stays", "\xD1\xF8\x1b", "\xD1\xF8<U+001B>"},
        // 丂, 皜 and 煙: lead and trail bytes in C1's range are no C1 codes.
        {"GBK pairs of bytes 80-9F stay", "\x81\x40\x1b\xB0\x80\x9F\x9F", "\x81\x40<U+001B>\xB0\x80\x9F\x9F"},
        {"a bidirectional control's escape", "x" + rlo + "y", "x<U+202E>y"},
        {"a character that shows keeps its escape", "x" + squared, "x" + squared},
    };
    for (const Case& c : notes) EXPECT_EQ(visible::visibleNote(c.note), c.shown) << c.what;
    // Every kind of character that shows as nothing, at the edges of its
    // run, and neighbours that show: as an escape in a note, and in UTF-8.
    struct Character {
        char32_t code;
        bool hidden;
    };
    const Character characters[] = {
        {0x00AD, true},   {0x034F, true},   {0x061C, true},   {0x115F, true},  {0x1160, true},  {0x17B4, true},
        {0x17B5, true},   {0x180B, true},   {0x180E, true},   {0x180F, true},  {0x200B, true},  {0x200F, true},
        {0x2028, true},   {0x2029, true},   {0x202A, true},   {0x202E, true},  {0x2060, true},  {0x2064, true},
        {0x2065, true},   {0x206F, true},   {0x3164, true},   {0xFE00, true},  {0xFE0F, true},  {0xFEFF, true},
        {0xFFA0, true},   {0xFFF0, true},   {0xFFFB, true},   {0x1BCA0, true}, {0x1BCA3, true}, {0x1D173, true},
        {0x1D17A, true},  {0xE0000, true},  {0xE0001, true},  {0xE0020, true}, {0xE007F, true}, {0xE0100, true},
        {0xE01EF, true},  {0xE0FFF, true},  {0x00A0, false},  {0x00AC, false}, {0x00B2, false}, {0x2027, false},
        {0x202F, false},  {0x2070, false},  {0x3000, false},  {0x3165, false}, {0xFE10, false}, {0xFFFC, false},
        {0x1D172, false}, {0x1F600, false}, {0xE1000, false},
    };
    for (const Character& c : characters) {
        std::string escaped, utf8;
        note::appendEscape(escaped, c.code, '?');
        appendUtf8(utf8, c.code);
        char code[16];
        std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c.code));
        EXPECT_EQ(visible::visibleNote("1" + escaped), "1" + (c.hidden ? code : escaped)) << code;
        EXPECT_EQ(visible::visibleUtf8("1" + utf8), "1" + (c.hidden ? code : utf8)) << code;
    }
    const Case utf8[] = {
        {"C0 and C1", "a\x1b\xc2\x85z", "a<U+001B><U+0085>z"},
        {"bidirectional controls", "\xe2\x80\xae\xe2\x81\xa6\xd8\x9c", "<U+202E><U+2066><U+061C>"},
        {"Chinese and a broken sequence stay", "\xe5\xb7\xa5\xe8", "\xe5\xb7\xa5\xe8"},
    };
    for (const Case& c : utf8) EXPECT_EQ(visible::visibleUtf8(c.note), c.shown) << c.what;
}

}  // namespace
