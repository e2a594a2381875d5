// What the analysis of a file says of its lines and of the file as a whole:
// keys and sections that the reader takes otherwise than they were meant, a
// misread deep in a long file, and a file that cannot be read or is too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/platform.h"
#include "tests/support/config_files.h"

namespace {

// Lines that the reader takes otherwise than they were meant: a key or section
// given twice, a key above the first section, full-width punctuation from an
// input method. Each finding names its line.
TEST(FileFindings, LinesReadOtherwiseThanMeantAreNamed) {
    struct Case {
        const char* what;
        std::string file;            // GBK
        std::vector<Said> expected;  // among the findings; the only problems
        const char* absent;          // words that no finding holds
    };
    const std::string tail = "[二档费率]\n养老.单位=0.16";  // line 22
    const Case cases[] = {
        // Quoted as the file writes it, with what it reads as: the file holds
        // a character that GBK lacks, read as its best fit or "?".
        {"a superscript two in a file saved as UTF-8",
         editedAs(ProfileEncoding::utf8WithMark, "=0.16", "=²0.16"),
         {{true, 8,
           "[一档费率] 养老.单位 的值 \"²0.16\"（含 GBK 里没有的字符，读作 \"20.16\"） "
           "读作 20.16：\"²\" 是 GBK 里没有的字符，被读成了 \"2\"。请检查，只写一个数。"}},
         "在数后面"},
        {"a superscript two in a file saved as UTF-16",
         editedAs(ProfileEncoding::utf16le, "=0.16", "=²0.16"),
         {{true, 8,
           "[一档费率] 养老.单位 的值 \"²0.16\"（含 GBK 里没有的字符，读作 \"20.16\"） "
           "读作 20.16：\"²\" 是 GBK 里没有的字符，被读成了 \"2\"。请检查，只写一个数。"}},
         "在数后面"},
        {"a character without a best fit after a number",
         editedAs(ProfileEncoding::utf8WithMark, "养老基数=6821", "养老基数=6821©"),
         {{false, 2,
           "[一档基数] 养老基数 的值 \"6821©\"（含 GBK 里没有的字符，读作 \"6821?\"） 在数后面还有文字，只用到数 "
           "6821。"}},
         "不是数"},
        {"a character outside the basic plane before a number",
         editedAs(ProfileEncoding::utf8WithMark, "养老基数=6821", "养老基数=😀6821"),
         {{true, 2,
           "[一档基数] 养老基数 的值 \"😀6821\"（含 GBK 里没有的字符，读作 \"??6821\"） 不是数：它的金额按 0 "
           "计。请写成数，如 6821。"}},
         "在数后面"},
        // The cell shows 26821, which the file does not: a note says why.
        // The cell shows 26821, which the file does not: whether "²" is
        // a footnote's or a digit cannot be told.
        {"a superscript two before a base",
         editedAs(ProfileEncoding::utf16le, "养老基数=6821", "养老基数=²6821"),
         {{true, 2,
           "[一档基数] 养老基数 的值 \"²6821\"（含 GBK 里没有的字符，读作 \"26821\"） 读作 26821：\"²\" 是 GBK "
           "里没有的字符，被读成了 \"2\"。请检查，只写一个数。"}},
         "在数后面"},
        {"a key given twice, the second time with a superscript two",
         editedAs(ProfileEncoding::utf8WithMark, "养老基数=6821\n", "养老基数=6821\n养老基数=²6821\n"),
         {{true, 3,
           "[一档基数] 养老基数 写了两次，第 2 行是 \"6821\"，第 3 行是 \"²6821\"（含 GBK 里没有的字符，读作 "
           "\"26821\"）：只读第 2 行的，第 3 行的不算。请只留一行。"}},
         "重复了"},
        {"a key given twice with another value",
         edited("养老基数=6821\n", "养老基数=6821\n养老基数=7000\n"),
         {{true, 3,
           "[一档基数] 养老基数 写了两次，第 2 行是 \"6821\"，第 3 行是 \"7000\"：只读第 2 行的，第 3 "
           "行的不算。请只留一行。"}},
         "重复了"},
        {"a key given twice with the same value",
         edited("养老基数=6821\n", "养老基数=6821\n养老基数=6821\n"),
         {{false, 3, "第 3 行的 [一档基数] 养老基数 重复了：只读第 2 行的那一个。"}},
         "写了两次"},
        {"a section given again, a key in it with another value",
         utf8ToGbk(kCorrectFile + "[一档基数]\n医保基数=7000\n"),
         {{false, 31, "第 31 行的 [一档基数] 是重复的小节：只读第 1 行的第一个 [一档基数]。"},
          {true, 32,
           "[一档基数] 医保基数 写了两次，第 3 行是 \"6821\"，第 32 行是 \"7000\"：只读第 3 行的，第 32 "
           "行的不算。请只留一行。"}},
         "不是 Tarvesk 读取的项"},
        {"a key only in a repeat of its section",
         utf8ToGbk(kCorrectFile.substr(0, kCorrectFile.find("医保基数")) +
                   kCorrectFile.substr(kCorrectFile.find("生育基数")) + "[一档基数]\n医保基数=6821\n"),
         {{true, 31,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。它写在了第 31 行，第 30 行又有一个 "
           "[一档基数]，它写在那里，"
           "但只读第一个：请把它移到第 1 行的 [一档基数] 里。"},
          {false, 30, "第 30 行的 [一档基数] 是重复的小节：只读第 1 行的第一个 [一档基数]。"}},
         "请加上一行"},
        // The byte FF is a character of its own, never a lead byte: the name
        // after it is one character from the missing key.
        {"a byte FF before a key's name",
         [] {
             std::string file = utf8ToGbk(kCorrectFile);
             return file.insert(file.find(utf8ToGbk("医保基数")), "\xFF");
         }(),
         {{true, 3,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 3 行的 \uF8F5医保基数 是不是 医保基数？"
           "请改成 医保基数。"}},
         "请加上一行"},
        {"a key above the first section",
         utf8ToGbk("养老基数=7000\n" + kCorrectFile),
         {{false, 1, "第 1 行的 养老基数 写在了第一个小节之前，Tarvesk 不读它。"}},
         "里没有"},
        {"a key that stands above the first section only",
         utf8ToGbk("养老基数=7000\n" + kCorrectFile.substr(0, kCorrectFile.find("养老基数=6821")) +
                   kCorrectFile.substr(kCorrectFile.find("医保基数"))),
         {{true, 1,
           "[一档基数] 里没有 养老基数：这个基数为空，它的金额按 0 计。它写在了第 1 行，在第一个小节之前，请移到 "
           "[一档基数] 里。"}},
         "不读它"},
        {"a full-width equals sign",
         edited("医保基数=6821", "医保基数＝6821"),
         {{true, 3,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 3 行的 医保基数＝6821 用了全角的 \"＝\"："
           "请改成半角的 \"=\"。"}},
         "不是 Tarvesk 读取的项"},
        {"a full-width equals sign on a key that is there anyway",
         edited("医保基数=6821\n", "医保基数=6821\n医保基数 ＝ 7000\n"),
         {{false, 4, "第 4 行的 医保基数 ＝ 7000 用了全角的 \"＝\"：请改成半角的 \"=\"。"}},
         "不是 Tarvesk 读取的项"},
        {"full-width brackets",
         edited("[二档基数]", "［二档基数］"),
         {{true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的 ［二档基数］ 用了全角的 \"［\" "
           "和 "
           "\"］\"：请改成半角的 \"[\" 和 \"]\"。"}},
         "不是 Tarvesk 读取的项"},
        // The line that most likely meant a missing key or section, named on
        // its own line, and no note calls it harmless.
        {"a full-width colon for the equals sign",
         edited("生育基数=6821", "生育基数：6821"),
         {{true, 4,
           "[一档基数] 里没有 生育基数：这个基数为空，它的金额按 0 计。第 4 行的 生育基数：6821 用了全角的 \"：\"："
           "请改成半角的 \"=\"。"}},
         "不是 Tarvesk 读取的项"},
        {"a colon for the equals sign",
         edited("养老.个人=0.08", "养老.个人 : 0.08"),
         {{true, 9,
           "[一档费率] 里没有 养老.个人：这个费率按 0 计。第 9 行的 养老.个人 : 0.08 用了 \":\"：请改成 \"=\"。"}},
         "不是 Tarvesk 读取的项"},
        {"two keys on one line",
         edited("养老基数=6821\n医保基数", "养老基数=6821医保基数"),
         {{true, 2,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 2 行把 医保基数 和别的字写在了一行里：请把 "
           "医保基数 另起一行。"}},
         "在数后面"},
        {"a section after a key on one line",
         edited("失业.个人=0.005\n[二档基数]", "失业.个人=0.005[二档基数]"),
         {{true, 15,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 15 行把 [二档基数] "
           "和别的字写在了一行里：请把 [二档基数] 另起一行。"}},
         "在数后面"},
        {"a blank in a key's name",
         edited("医保基数=6821", "医保 基数=6821"),
         {{true, 3,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 3 行的 医保 基数 是不是 医保基数？请改成 "
           "医保基数。"}},
         "不是 Tarvesk 读取的项"},
        {"another point in a key's name",
         edited("养老.单位=0.16", "养老。单位=0.16"),
         {{true, 8,
           "[一档费率] 里没有 养老.单位：这个费率按 0 计。第 8 行的 养老。单位 是不是 养老.单位？请改成 养老.单位。"}},
         "不是 Tarvesk 读取的项"},
        {"a full-width point in a key's name",
         edited("养老.个人=0.08", "养老．个人=0.08"),
         {{true, 9,
           "[一档费率] 里没有 养老.个人：这个费率按 0 计。第 9 行的 养老．个人 是不是 养老.个人？请改成 养老.个人。"}},
         "不是 Tarvesk 读取的项"},
        {"a section's tier written as a digit",
         edited("[一档基数]", "[1档基数]"),
         {{true, 1,
           "文件里没有小节 [一档基数]：它的 5 个基数都为空，金额都按 0 计。第 1 行的 [1档基数] 是不是 "
           "[一档基数]？请改成 "
           "[一档基数]。"}},
         "不是 Tarvesk 读取的项"},
        {"a blank in a section's name",
         edited("[二档费率]", "[二档 费率]"),
         {{true, 22,
           "文件里没有小节 [二档费率]：它的 8 个费率都按 0 计。第 22 行的 [二档 费率] 是不是 [二档费率]？请改成 "
           "[二档费率]。"}},
         "请加上一行"},
        {"a rate in the base section of its tier",
         utf8ToGbk([] {
             std::string f = kCorrectFile;
             f.erase(f.find("生育.单位=0.008\n"), std::strlen("生育.单位=0.008\n"));
             return f.insert(f.find("[一档费率]"), "生育.单位=0.008\n");
         }()),
         {{true, 7,
           "[一档费率] 里没有 生育.单位：这个费率按 0 计。它写在了第 7 行的 [一档基数] 里，请移到 [一档费率] 里。"}},
         "不是 Tarvesk 读取的项"},
        {"a key in a section that Tarvesk does not read",
         utf8ToGbk([] {
             std::string f = kCorrectFile;
             f.erase(f.find("医保基数=6821\n"), std::strlen("医保基数=6821\n"));
             return f + "[备注]\n医保基数=6821\n";
         }()),
         {{true, 31,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。它写在了第 31 行的 [备注] 里，请移到 [一档基数] "
           "里。"}},
         "请加上一行"},
        // Two encodings in one file, and a byte-order mark where two files meet.
        {"a UTF-8 file with one line in GBK",
         [] {
             std::string f = kCorrectFile;
             return f.replace(f.find("生育.单位=0.008"), std::strlen("生育.单位=0.008"), utf8ToGbk("生育.单位=0.008"));
         }(),
         {{true, 12,
           "这个文件混用了两种编码：第 12 行不是 UTF-8，别的行是，所以 Tarvesk 把整个文件按 GBK 读，读不到用 UTF-8 "
           "写的值（按空或 0 计）。请在记事本的“打开”对话框里选编码 UTF-8 打开它，重新输入第 12 行，再以 UTF-8 "
           "保存。"}},
         "请加上一行"},
        {"a GBK file with one line in UTF-8",
         [] {
             std::string f = utf8ToGbk(kCorrectFile);
             return f.replace(f.find(utf8ToGbk("医保基数=6821")), utf8ToGbk("医保基数=6821").size(), "医保基数=6821");
         }(),
         {{true, 3,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 3 行是用 UTF-8 "
           "写的，文件别的行不是，所以读不出"
           "这一行：请在记事本里重新输入这一行，再保存。"}},
         "请加上一行"},
        {"a byte-order mark before a section in a UTF-8 file",
         [] {
             std::string f = kCorrectFile;
             return f.insert(f.find("[二档基数]"), "\xEF\xBB\xBF");
         }(),
         {{true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的开头有一个看不见的字节顺序标记"
           "（两个文件接在一起时留下的），它挡住了 [二档基数]：请删掉这一行，再重新输入。"}},
         "请加上一行"},
        {"a byte-order mark before a key in a GBK file",
         [] {
             std::string f = utf8ToGbk(kCorrectFile);
             return f.insert(f.find(utf8ToGbk("医保基数")), "\xEF\xBB\xBF");
         }(),
         {{true, 3,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 3 行的开头有一个看不见的字节顺序标记"
           "（两个文件接在一起时留下的），它挡住了 医保基数：请删掉这一行，再重新输入。"}},
         "请加上一行"},
        {"a byte-order mark before a line that Tarvesk does not need",
         utf8ToGbk(kCorrectFile) + "\xEF\xBB\xBF; end\n",
         {{false, 31,
           "第 31 行的开头有一个看不见的字节顺序标记（两个文件接在一起时留下的），它挡住了 ; end：请删掉这一行，"
           "再重新输入。"}},
         "请加上一行"},
        // Every line that the reader does not take is a candidate for the
        // key that it most resembles, whatever made it differ.
        {"a tab for the equals sign",
         edited("医保基数=6821", "医保基数\t6821"),
         {{true, 3,
           "[一档基数] 里没有 医保基数：这个基数为空，它的金额按 0 计。第 3 行的 医保基数\t6821 是不是 医保基数=6821？"
           "请改成 医保基数=6821。"}},
         "不是 Tarvesk 读取的项"},
        {"a blank for the equals sign",
         edited("失业.个人=0.005", "失业.个人 0.005"),
         {{true, 15,
           "[一档费率] 里没有 失业.个人：这个费率按 0 计。第 15 行的 失业.个人 0.005 是不是 失业.个人=0.005？"
           "请改成 失业.个人=0.005。"}},
         "不是 Tarvesk 读取的项"},
        {"no equals sign at all",
         edited("工伤基数=6821", "工伤基数6821"),
         {{true, 5,
           "[一档基数] 里没有 工伤基数：这个基数为空，它的金额按 0 计。第 5 行的 工伤基数6821 是不是 工伤基数=6821？"
           "请改成 工伤基数=6821。"}},
         "不是 Tarvesk 读取的项"},
        {"a unit inside the key",
         edited("生育基数=6821", "生育基数（元）=6821"),
         {{true, 4,
           "[一档基数] 里没有 生育基数：这个基数为空，它的金额按 0 计。第 4 行的 生育基数（元） 是不是 生育基数？"
           "请改成 生育基数。"}},
         "不是 Tarvesk 读取的项"},
        {"the insurance's full name",
         edited("养老基数=6821", "养老保险基数=6821"),
         {{true, 2,
           "[一档基数] 里没有 养老基数：这个基数为空，它的金额按 0 计。第 2 行的 养老保险基数 是不是 养老基数？"
           "请改成 养老基数。"}},
         "不是 Tarvesk 读取的项"},
        {"the medical insurance's full name in a rate",
         edited("医疗.单位=0.09", "医疗保险.单位=0.09"),
         {{true, 10,
           "[一档费率] 里没有 医疗.单位：这个费率按 0 计。第 10 行的 医疗保险.单位 是不是 医疗.单位？请改成 "
           "医疗.单位。"}},
         "不是 Tarvesk 读取的项"},
        {"traditional characters",
         edited("失业.个人=0.005", "失業.個人=0.005"),
         {{true, 15,
           "[一档费率] 里没有 失业.个人：这个费率按 0 计。第 15 行的 失業.個人 是不是 失业.个人？请改成 失业.个人。"}},
         "不是 Tarvesk 读取的项"},
        // And every line for the section that it most resembles.
        {"round brackets",
         edited("[二档基数]", "(二档基数)"),
         {{true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的 (二档基数) 是不是 [二档基数]？"
           "请改成 [二档基数]。"}},
         "请加上一行"},
        {"a remark inside the brackets",
         edited("[二档费率]", "[二档费率（%）]"),
         {{true, 22,
           "文件里没有小节 [二档费率]：它的 8 个费率都按 0 计。第 22 行的 [二档费率（%）] 是不是 [二档费率]？"
           "请改成 [二档费率]。"}},
         "请加上一行"},
        {"a bracket left open, a comment after it",
         edited("[二档基数]", "[二档基数 ; 按月"),
         {{true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的 [二档基数 ; 按月 是不是 "
           "[二档基数]？请改成 [二档基数]。"}},
         "不是 Tarvesk 读取的项"},
        {"no brackets",
         edited("[一档费率]", "一档费率"),
         {{true, 7,
           "文件里没有小节 [一档费率]：它的 8 个费率都按 0 计。第 7 行的 一档费率 是不是 [一档费率]？请改成 "
           "[一档费率]。"}},
         "不是 Tarvesk 读取的项"},
        {"a word before the tier",
         edited("[一档基数]", "[第一档基数]"),
         {{true, 1,
           "文件里没有小节 [一档基数]：它的 5 个基数都为空，金额都按 0 计。第 1 行的 [第一档基数] 是不是 [一档基数]？"
           "请改成 [一档基数]。"}},
         "请加上一行"},
        {"the words of a section's name in another order",
         edited("[二档基数]", "[基数二档]"),
         {{true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的 [基数二档] 是不是 [二档基数]？"
           "请改成 [二档基数]。"}},
         "请加上一行"},
        // [二档基数] first, its 医保基数 misnamed, then tier 1's bases under a
        // line that the reader does not take: it reads tier 1's 医保基数 for
        // tier 2's.
        {"a key read from below a line that meant another section",
         utf8ToGbk("[二档基数]\n养老基数=1\n医保基数（月）=2\n生育基数=1\n工伤基数=1\n失业基数=1\n" +
                   kCorrectFile.substr(0, kCorrectFile.find("[二档基数]")).replace(0, std::strlen("[一档基数]"),
                                                                                "（一档基数）") +
                   kCorrectFile.substr(kCorrectFile.find("[二档费率]"))),
         {{true, 7,
           "文件里没有小节 [一档基数]：它的 5 个基数都为空，金额都按 0 计。第 7 行的 （一档基数） 是不是 [一档基数]？"
           "请改成 [一档基数]。"},
          {true, 3,
           "[二档基数] 医保基数 读到的是第 9 行的 \"6821\"：它写在第 7 行之后，那一行像是另一个小节的开头，所以它不是 "
           "[二档基数] 的。第 3 行的 医保基数（月） 是不是 医保基数？请改成 医保基数。"}},
         "写了两次"},
        // Tier 1 copied for tier 2, its header left: not the first [一档基数]'s
        // values given twice, which deleting would lose.
        {"tier 2's header left as tier 1's",
         edited("[二档基数]", "[一档基数]"),
         {{true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的 [一档基数] 是不是 [二档基数]？"
           "请改成 [二档基数]。"}},
         "写了两次"},
        {"a comment with a bracket after a section's name",
         edited("[二档费率]", "[二档费率] ; 见[附表]"),
         {{true, 22,
           "文件里没有小节 [二档费率]：它的 8 个费率都按 0 计。第 22 行的 [二档费率] ; 见[附表] 是不是 [二档费率]？"
           "请改成 [二档费率]。"}},
         "请加上一行"},
        {"a UTF-8 file whose section line is in GBK",
         [] {
             std::string f = kCorrectFile;
             return f.replace(f.find("[一档费率]"), std::strlen("[一档费率]"), utf8ToGbk("[一档费率]"));
         }(),
         {{true, 7,
           "这个文件混用了两种编码：第 7 行不是 UTF-8，别的行是，所以 Tarvesk 把整个文件按 GBK 读，读不到用 UTF-8 "
           "写的值（按空或 0 计）。请在记事本的“打开”对话框里选编码 UTF-8 打开它，重新输入第 7 行，再以 UTF-8 保存。"}},
         "是用 UTF-8 写的"},
        // Read as GBK, a UTF-8 file's lines are garbled and a lead byte may take a
        // line end: every figure that that reading misses is the two encodings'.
        {"a UTF-8 file with a line in GBK and a remark in a section's brackets",
         [] {
             std::string f = kCorrectFile;
             f.replace(f.find("[二档费率]"), std::strlen("[二档费率]"), "[二档费率（%）]");
             return f.replace(f.find("生育.单位=0.008"), std::strlen("生育.单位=0.008"), utf8ToGbk("生育.单位=0.008"));
         }(),
         {{true, 12,
           "这个文件混用了两种编码：第 12 行不是 UTF-8，别的行是，所以 Tarvesk 把整个文件按 GBK 读，读不到用 UTF-8 "
           "写的值（按空或 0 计）。请在记事本的“打开”对话框里选编码 UTF-8 打开它，重新输入第 12 行，再以 UTF-8 保存。"}},
         "请加上一行"},
        // "✓" read as GBK ends in a lead byte, which takes the line end.
        {"a UTF-8 file whose section line is in GBK, after a line that ends in a check mark",
         [] {
             std::string f = kCorrectFile;
             return f.replace(f.find("失业.个人=0.005\n[二档基数]"), std::strlen("失业.个人=0.005\n[二档基数]"),
                              "失业.个人=0.005 ; 已核对 \u2713\n" + utf8ToGbk("[二档基数]"));
         }(),
         {{true, 16,
           "这个文件混用了两种编码：第 16 行不是 UTF-8，别的行是，所以 Tarvesk 把整个文件按 GBK 读，读不到用 UTF-8 "
           "写的值（按空或 0 计）。请在记事本的“打开”对话框里选编码 UTF-8 打开它，重新输入第 16 行，再以 UTF-8 保存。"}},
         "另起一行"},
        {"a UTF-8 file with a line in GBK and tier 2's header left as tier 1's",
         [] {
             std::string f = kCorrectFile;
             f.replace(f.find("[二档基数]"), std::strlen("[二档基数]"), "[一档基数]");
             return f.replace(f.find("生育.单位=0.008"), std::strlen("生育.单位=0.008"), utf8ToGbk("生育.单位=0.008"));
         }(),
         {{true, 12,
           "这个文件混用了两种编码：第 12 行不是 UTF-8，别的行是，所以 Tarvesk 把整个文件按 GBK 读，读不到用 UTF-8 "
           "写的值（按空或 0 计）。请在记事本的“打开”对话框里选编码 UTF-8 打开它，重新输入第 12 行，再以 UTF-8 保存。"}},
         "请加上一行"},
        // Tier 1's rates below a line that the reader does not take are no
        // key of tier 2 written in the wrong place: moving one would lose it.
        {"a key missing below a section line that meant another",
         utf8ToGbk([] {
             std::string f = kCorrectFile;
             f.replace(f.find("[一档费率]"), std::strlen("[一档费率]"), "[一档费率] ; 见 [附表]");
             return f.erase(f.rfind("失业.个人=0.005"));
         }()),
         {{true, 7,
           "文件里没有小节 [一档费率]：它的 8 个费率都按 0 计。第 7 行的 [一档费率] ; 见 [附表] 是不是 [一档费率]？"
           "请改成 [一档费率]。"},
          {true, 22, "[二档费率] 里没有 失业.个人：这个费率按 0 计。请加上一行 失业.个人=…。"}},
         "请移到"},
        {"a GBK file whose section line is in UTF-8",
         [] {
             std::string f = utf8ToGbk(kCorrectFile);
             return f.replace(f.find(utf8ToGbk("[一档费率]")), utf8ToGbk("[一档费率]").size(), "[一档费率]");
         }(),
         {{true, 7,
           "文件里没有小节 [一档费率]：它的 8 个费率都按 0 计。第 7 行是用 UTF-8 "
           "写的，文件别的行不是，所以读不出这一行："
           "请在记事本里重新输入这一行，再保存。"}},
         "混用了两种编码"},
        // A repeat with the same figures is only a repeat: the copy is the
        // one with tier 2's.
        {"tier 2's header left as tier 1's, after a repeat of tier 1",
         utf8ToGbk([] {
             std::string f = kCorrectFile;
             f.replace(f.find("[二档基数]"), std::strlen("[二档基数]"), "[一档基数]");
             return f.insert(f.find("[一档费率]"), "[一档基数]\n养老基数=6821\n");
         }()),
         {{true, 18,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 18 行的 [一档基数] 是不是 [二档基数]？"
           "请改成 [二档基数]。"}},
         "写了两次"},
        // Tier 2's rates are tier 1's: the copy is the one apart from the first.
        {"tier 2's rate header left as tier 1's, followed by a repeat of it",
         utf8ToGbk([] {
             std::string f = kCorrectFile;
             f.replace(f.find("[二档费率]"), std::strlen("[二档费率]"), "[一档费率]");
             return f + "[一档费率]\n养老.单位=0.16\n";
         }()),
         {{true, 22,
           "文件里没有小节 [二档费率]：它的 8 个费率都按 0 计。第 22 行的 [一档费率] 是不是 [二档费率]？"
           "请改成 [二档费率]。"}},
         "写了两次"},
        {"a key hidden in UTF-8, and tier 2's header left as tier 1's",
         [] {
             std::string f = utf8ToGbk(kCorrectFile);
             f.replace(f.find(utf8ToGbk("[二档基数]")), utf8ToGbk("[二档基数]").size(), utf8ToGbk("[一档基数]"));
             return f.replace(f.find(utf8ToGbk("生育基数=6821")), utf8ToGbk("生育基数=6821").size(), "生育基数=6821");
         }(),
         {{true, 4,
           "[一档基数] 里没有 生育基数：这个基数为空，它的金额按 0 计。第 4 行是用 UTF-8 写的，文件别的行不是，所以读不出"
           "这一行：请在记事本里重新输入这一行，再保存。"},
          {true, 16,
           "文件里没有小节 [二档基数]：它的 5 个基数都为空，金额都按 0 计。第 16 行的 [一档基数] 是不是 [二档基数]？"
           "请改成 [二档基数]。"}},
         "请移到"},
        {"a key hidden in UTF-8, and tier 1's keys above the first section",
         [] {
             std::string f = utf8ToGbk(kCorrectFile);
             f.replace(f.find(utf8ToGbk("[一档基数]")), utf8ToGbk("[一档基数]").size(), utf8ToGbk("{一档基数}"));
             return f.replace(f.find(utf8ToGbk("工伤基数=1")), utf8ToGbk("工伤基数=1").size(), "工伤基数=1");
         }(),
         {{true, 1,
           "文件里没有小节 [一档基数]：它的 5 个基数都为空，金额都按 0 计。第 1 行的 {一档基数} 是不是 [一档基数]？"
           "请改成 [一档基数]。"},
          {true, 20,
           "[二档基数] 里没有 工伤基数：这个基数为空，它的金额按 0 计。第 20 行是用 UTF-8 写的，文件别的行不是，所以读不出"
           "这一行：请在记事本里重新输入这一行，再保存。"}},
         "请移到"},
        {"UTF-16 without a byte-order mark",
         editedAs(ProfileEncoding::utf16le, "=0.16", "=0.16").substr(2),
         {{true, 0,
           "这个文件是没有字节顺序标记的 UTF-16（Unicode）文件，Tarvesk 读不出其中的任何一项：所有基数为空，费率都按 0 "
           "计。请用记事本打开它，另存为时把编码选为 UTF-8 或 ANSI。"}},
         "请加上一行"},
        {"lenticular brackets on the first line",
         edited("[一档基数]", "【一档基数】"),
         {{true, 1,
           "文件里没有小节 [一档基数]：它的 5 个基数都为空，金额都按 0 计。第 1 行的 【一档基数】 用了全角的 \"【\" 和 "
           "\"】\"：请改成半角的 \"[\" 和 \"]\"。"}},
         "之前"},
    };
    for (const Case& c : cases) {
        const std::vector<Said> found = findingsOf(c.file);
        std::vector<Said> problems;
        for (const Said& s : found) {
            if (s.problem) problems.push_back(s);
            EXPECT_EQ(s.text.find(c.absent), std::string::npos) << c.what << ": " << s;
        }
        std::vector<Said> expectedProblems;
        for (const Said& e : c.expected) {
            EXPECT_NE(std::find(found.begin(), found.end(), e), found.end()) << c.what << ": no " << e;
            if (e.problem) expectedProblems.push_back(e);
        }
        EXPECT_EQ(problems, expectedProblems) << c.what;
    }
}

// A file that cannot be read is one problem, which every figure rests on.
TEST(FileFindings, AnUnreadableFileIsOneProblemForEveryFigure) {
    const ConfigReport report = analyseConfig(scanProfileFile("no such folder/Tarvesk.ini"));
    std::vector<Said> found;
    for (const Finding& f : report.findings) found.push_back({f.problem, f.line, gbkToUtf8(f.text)});
    EXPECT_EQ(found, (std::vector<Said>{{true, 0,
                                         "读不到配置文件 Tarvesk.ini：所有基数为空，费率都按 0 计。请把 Tarvesk.ini "
                                         "放在 Tarvesk.exe 所在的文件夹里。"}}));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_TRUE(report.findings[0].keys.all());
}

// The analysis sees every line that the reader reads: a misread after 70,000
// comment lines is marked on its line like one on line 2, and the scan that
// the analysis asks for keeps none of the comment lines.
TEST(FileFindings, AMisreadAfterSeventyThousandCommentLinesIsMarkedOnItsLine) {
    std::string comments;
    for (int i = 0; i < 70000; ++i) comments += i % 2 ? "; x\n" : "; 说明：按月\n";
    std::string text = kCorrectFile;
    text.replace(text.find("养老基数=6821"), std::strlen("养老基数=6821"), "养老基数=8,000");
    text.replace(text.find("养老.单位=0.16"), std::strlen("养老.单位=0.16"), "养老.单位=16");
    const std::string file = utf8ToGbk(comments + text);

    const ProfileScan scan = scanProfileBytes(file, analysisKeeps);
    std::size_t kept = 0;
    for (const ProfileReading& reading : scan.readings)
        for (const ScannedSection& s : reading.sections) kept += 1 + s.keys.size();
    EXPECT_LE(kept, 31u) << "the scan keeps comment lines";

    std::vector<Said> problems;
    for (const Said& s : findingsOf(file))
        if (s.problem) problems.push_back(s);
    EXPECT_EQ(problems,
              (std::vector<Said>{
                  {true, 70002, "[一档基数] 养老基数 的值 \"8,000\" 读作 8：数里不要用千位分隔符。请写 8000。"},
                  {true, 70008, "[一档费率] 养老.单位 的值 \"16\" 大于 1，像是百分数：费率要写成小数，请写 0.16。"},
              }));
}

// A file over the size limit is not read: one problem, which every figure
// rests on, as for a file that cannot be read, in words of its own.
TEST(OversizedFile, IsOneProblemForEveryFigure) {
    ProfileScan scan;
    scan.tooLarge = true;
    const ConfigReport report = analyseConfig(scan);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_TRUE(report.findings[0].problem);
    EXPECT_TRUE(report.findings[0].keys.all());
    EXPECT_EQ(gbkToUtf8(report.findings[0].text),
              "文件太大：超过 64 MB，Tarvesk 不读它，所有基数为空，费率都按 0 计。Tarvesk.ini 通常只有几 KB，"
              "请确认它是正确的配置文件。");
    const ContributionTable table = buildContributionTable(ContributionConfig(), report);
    int marked = 0;
    for (const auto& row : table.marks)
        for (const CellMark mark : row) marked += mark == CellMark::problem ? 1 : 0;
    EXPECT_EQ(marked, 32) << "every figure that the file gives";
}

}  // namespace
