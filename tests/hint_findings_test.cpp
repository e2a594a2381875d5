// Figures written well but out of all reason: a hint with the usual range,
// what one typo probably meant, and a remark that keeps a checked figure quiet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "numtext/numtext.h"
#include "platform/platform.h"
#include "tests/support/config_files.h"

namespace {

// The correct file with usual figures in tier 2 too: [二档基数] on line 16,
// its 养老基数 on 17.
std::string usualFile(const std::string& from = "", const std::string& to = "") {
    std::string file = kCorrectFile;
    for (const char* key : {"养老基数=1\n", "医保基数=2\n", "生育基数=1\n", "工伤基数=1\n", "失业基数=1\n"}) {
        const std::size_t at = file.find(key);
        const std::string name(key, static_cast<std::size_t>(std::strchr(key, '=') - key + 1));
        file.replace(at, std::strlen(key), name + "11761.50\n");
    }
    if (!from.empty()) {
        const std::size_t at = file.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        file.replace(at, from.size(), to);
    }
    return utf8ToGbk(file);
}

// The hints of a file, and that they are never problems.
std::vector<Said> hintsOf(const std::string& gbkFile) {
    std::vector<Said> hints;
    for (const Finding& f : analyseConfig(scanProfileBytes(gbkFile, analysisKeeps)).findings) {
        EXPECT_FALSE(f.hint && f.problem) << gbkToUtf8(f.text);
        if (f.hint) hints.push_back({false, f.line, gbkToUtf8(f.text)});
    }
    return hints;
}

// Each range holds its edges; a figure just beyond an edge gets a hint on its
// line, which a problem would not (a negative rate is one).
TEST(Hints, EachRangeHoldsItsEdges) {
    struct Case {
        const char* line;  // a line of the file
        const char* key;   // its key and "="
        const char* inside[2];
        const char* outside[2];  // nullptr: none tried there (a negative figure is a problem)
        int at;
    };
    const Case cases[] = {
        // Tier 1's bases below tier 2's, tier 2's above tier 1's: no relation
        // speaks.
        {"养老基数=6821", "养老基数=", {"2000", "11761.50"}, {"1999.99", nullptr}, 2},
        {"失业基数=11761.50", "失业基数=", {"6821", "40000"}, {nullptr, "40000.01"}, 21},
        {"养老.单位=0.16", "养老.单位=", {"0.12", "0.2"}, {"0.119", "0.201"}, 8},
        {"养老.个人=0.08", "养老.个人=", {"0.08", "0.080"}, {"0.079", "0.081"}, 9},
        {"医疗.单位=0.09", "医疗.单位=", {"0.05", "0.12"}, {"0.049", "0.121"}, 10},
        {"医疗.个人=0.02", "医疗.个人=", {"0.02", "0.020"}, {"0.019", "0.021"}, 11},
        {"生育.单位=0.008", "生育.单位=", {"0", "0.01"}, {nullptr, "0.011"}, 12},
        {"工伤.单位=0.004", "工伤.单位=", {"0.001", "0.0285"}, {"0.0009", "0.0286"}, 13},
        {"失业.单位=0.005", "失业.单位=", {"0.002", "0.02"}, {"0.0019", "0.021"}, 14},
        {"失业.个人=0.005", "失业.个人=", {"0", "0.01"}, {nullptr, "0.011"}, 15},
    };
    EXPECT_EQ(hintsOf(usualFile()), std::vector<Said>{}) << "the usual file";
    for (const Case& c : cases) {
        for (const char* figure : c.inside)
            EXPECT_EQ(hintsOf(usualFile(c.line, c.key + std::string(figure))), std::vector<Said>{}) << c.key << figure;
        for (const char* figure : c.outside) {
            if (!figure) continue;
            const std::vector<Said> hints = hintsOf(usualFile(c.line, c.key + std::string(figure)));
            ASSERT_EQ(hints.size(), 1u) << c.key << figure;
            EXPECT_EQ(hints[0].line, c.at) << c.key << figure;
            EXPECT_NE(hints[0].text.find("不在通常的范围里"), std::string::npos) << hints[0];
        }
    }
}

// Where one typo explains a figure plainly, the hint says what was probably
// meant, and that number, read as the program reads a value, is the figure
// meant; where none or several do, it says none.
TEST(Hints, SayWhatOneTypoProbablyMeant) {
    struct Case {
        const char* line;
        const char* as;
        const char* text;   // the hint
        const char* meant;  // nullptr: none is said
    };
    const Case cases[] = {
        {"养老.个人=0.08", "养老.个人=0.8",
         "[一档费率] 养老.个人 的值 \"0.8\" 不在通常的范围里（通常是 0.08）：像是想写 0.08。如果没错，请在这一行的末尾"
         "写上 \"; 已核对\"。",
         "0.08"},
        {"养老.单位=0.16", "养老.单位=0.61",
         "[一档费率] 养老.单位 的值 \"0.61\" 不在通常的范围里（通常在 0.12 到 0.2 之间）：像是想写 0.16。如果没错，"
         "请在这一行的末尾写上 \"; 已核对\"。",
         "0.16"},
        {"养老基数=11761.50", "养老基数=1176.15",
         "[二档基数] 养老基数 的值 \"1176.15\" 不在通常的范围里（通常在 2000 到 40000 之间）：像是想写 "
         "11761.5。如果没错，"
         "请在这一行的末尾写上 \"; 已核对\"。",
         "11761.5"},
        {"医疗.单位=0.09", "医疗.单位=0.009", nullptr, "0.09"},  // the point one place off
        {"养老基数=6821", "养老基数=682.1", nullptr, "6821"},
        {"医疗.个人=0.02", "医疗.个人=0.1",
         "[一档费率] 医疗.个人 的值 \"0.1\" 不在通常的范围里（通常是 0.02）。如果没错，请在这一行的末尾写上 \"; "
         "已核对\"。",
         nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<Said> hints = hintsOf(usualFile(c.line, c.as));
        ASSERT_EQ(hints.size(), 1u) << c.as;
        if (c.text) {
            EXPECT_EQ(hints[0].text, c.text);
        }
        const std::size_t at = hints[0].text.find("像是想写 ");
        if (!c.meant) {
            EXPECT_EQ(at, std::string::npos) << hints[0];
            continue;
        }
        ASSERT_NE(at, std::string::npos) << hints[0];
        EXPECT_EQ(textToNumber(hints[0].text.substr(at + std::strlen("像是想写 "))), textToNumber(c.meant)) << hints[0];
    }
}

// Tier 2's base below tier 1's; a remark that keeps a checked figure quiet;
// a problem that says more than a hint would.
TEST(Hints, RelationsRemarksAndProblems) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<Said> hints;
    };
    const Case cases[] = {
        {"tier 2's base below tier 1's",
         usualFile("养老基数=11761.50", "养老基数=5000"),
         {{false, 17,
           "[二档基数] 养老基数 的值 \"5000\" 比 [一档基数] 的 \"6821\" 还小：二档的基数通常不低于一档。如果没错，"
           "请在这一行的末尾写上 \"; 已核对\"。"}}},
        {"tier 2's base as tier 1's", usualFile("养老基数=11761.50", "养老基数=6821"), {}},
        {"a checked figure", usualFile("养老.个人=0.08", "养老.个人=0.8 ; 已核对"), {}},
        {"a checked figure, the remark in brackets", usualFile("养老.单位=0.16", "养老.单位=0.61（已核对）"), {}},
        {"a checked base below tier 1's", usualFile("养老基数=11761.50", "养老基数=5000 # 已核对"), {}},
        {"a problem, not a hint", usualFile("养老.个人=0.08", "养老.个人=0.8%"), {}},
        {"a missing figure", usualFile("养老.个人=0.08\n", ""), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hintsOf(c.file), c.hints) << c.what;
}

// The example file and the clean shapes of a value give no hint, and a hint
// marks the cells that it feeds with a mark of its own, never a problem's.
TEST(Hints, CleanShapesGiveNoneAndCellsCarryTheirOwnMark) {
    for (const char* shape : {"6821元", "6821 元/月", "6821（下限）", "6821;下限", "6821，2025年7月起", "６８２１",
                              "6821.00", "+6821", "6821 2025年7月起", "\"6821\""})
        EXPECT_EQ(hintsOf(usualFile("养老基数=6821", std::string("养老基数=") + shape)), std::vector<Said>{}) << shape;
    std::string example;
    ASSERT_TRUE(readWholeFile(TARVESK_EXAMPLE_INI, example));
    EXPECT_EQ(hintsOf(example), std::vector<Said>{}) << "the example file";

    const ConfigReport report = analyseConfig(scanProfileBytes(usualFile("养老.个人=0.08", "养老.个人=0.8")));
    const ContributionTable table = buildContributionTable(ContributionConfig(), report);
    std::vector<std::pair<int, int>> hinted;
    for (int row = 0; row < kTableRows; ++row)
        for (int column = 0; column < kTableColumns; ++column) {
            EXPECT_NE(table.marks[row][column], CellMark::problem) << row << "," << column;
            if (table.marks[row][column] == CellMark::hint) hinted.emplace_back(row, column);
        }
    EXPECT_EQ(hinted, (std::vector<std::pair<int, int>>{{2, 2}, {2, 21}, {2, 22}}));
    const std::string note = gbkToUtf8(table.notes[2][2]);
    EXPECT_EQ(note.substr(note.find('\n') + 1, note.find('\n', note.find('\n') + 1) - note.find('\n') - 1),
              "[一档费率] 养老.个人 的值 \"0.8\" 不在通常的范围里（通常是 0.08）：像是想写 0.08。如果没错，请在这一行的"
              "末尾写上 \"; 已核对\"。")
        << "the hint is the note's first line after its heading";
}

}  // namespace
