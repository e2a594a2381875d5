// The calculator through its public contract: the load through a fake
// profile reader, the amounts, and the notes that explain them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "calc/decimal.h"
#include "calc/name_forms.h"
#include "calc/tables.h"
#include "calc/words.h"
#include "numtext/numtext.h"
#include "platform/platform.h"
#include "tests/support/config_files.h"

namespace {

using calc_tables::kTierKeys;
using calc_tables::TierKey;

// ---- A fake INI file behind the profile seam ------------------------------

struct FakeFile {
    std::map<std::pair<std::string, std::string>, std::string> values;  // UTF-8 section, key
    std::vector<std::string> lookups;                                   // "section/key", UTF-8
};
FakeFile* gFile = nullptr;

std::string fakeReader(const char* section, const char* key, const char* /*path*/) {
    const std::string s = gbkToUtf8(section), k = gbkToUtf8(key);
    gFile->lookups.push_back(s + "/" + k);
    auto it = gFile->values.find({s, k});
    return it == gFile->values.end() ? std::string() : it->second;
}

class LoadTest : public testing::Test {
protected:
    void SetUp() override { gFile = &file; }
    void TearDown() override { gFile = nullptr; }
    void set(const char* section, const char* key, const char* value) { file.values[{section, key}] = value; }
    ContributionConfig load() {
        ContributionConfig config;
        loadContributionConfig(config, {"C:\\run\\Tarvesk.ini", fakeReader});
        return config;
    }
    FakeFile file;
};

TEST_F(LoadTest, LooksUpTheTwentySixKeysInTheirFixedOrder) {
    load();
    const char* bases[] = {"养老基数", "医保基数", "生育基数", "工伤基数", "失业基数"};
    const char* rates[] = {"养老.单位", "养老.个人", "医疗.单位", "医疗.个人",
                           "生育.单位", "工伤.单位", "失业.单位", "失业.个人"};
    std::vector<std::string> expected;
    for (const char* tier : {"一档", "二档"}) {
        for (const char* k : bases) expected.push_back(std::string(tier) + "基数/" + k);
        for (const char* k : rates) expected.push_back(std::string(tier) + "费率/" + k);
    }
    EXPECT_EQ(file.lookups, expected);
    ASSERT_EQ(configKeys().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::string(configKeys()[i].sectionLabel) + "/" + configKeys()[i].label, expected[i]);
        EXPECT_EQ(gbkToUtf8(configKeys()[i].section) + "/" + gbkToUtf8(configKeys()[i].key), expected[i]);
    }
}

TEST_F(LoadTest, BasesStayTextsAndRatesBecomeNumbers) {
    set("一档基数", "养老基数", "  8000 元");
    set("一档基数", "医保基数", "abc");
    set("一档费率", "养老.单位", "0.16");
    set("一档费率", "医疗.单位", "abc");
    set("一档费率", "医疗.个人", "\xA3\xB0\xA3\xAE\xA3\xB0\xA3\xB2");  // full-width 0.02
    set("二档费率", "失业.个人", "5e-3");
    const ContributionConfig c = load();
    EXPECT_EQ(c.tier1.pensionBase, "  8000 元");
    EXPECT_EQ(c.tier1.medicalBase, "abc");
    EXPECT_EQ(c.tier1.pensionEmployerRate, 0.16);
    EXPECT_EQ(c.tier1.medicalEmployerRate, 0.0);
    EXPECT_EQ(c.tier1.medicalPersonalRate, 0.02);
    EXPECT_EQ(c.tier2.unemploymentPersonalRate, 0.005);
    EXPECT_EQ(c.tier2.pensionBase, "");
}

TEST_F(LoadTest, EveryFieldIsOverwrittenSoAKeyThatWentAwayTurnsEmpty) {
    set("一档基数", "养老基数", "8000");
    set("二档费率", "养老.单位", "0.16");
    ContributionConfig c = load();
    ASSERT_EQ(c.tier1.pensionBase, "8000");
    file.values.clear();
    loadContributionConfig(c, {"C:\\run\\Tarvesk.ini", fakeReader});
    EXPECT_EQ(c.tier1.pensionBase, "");
    EXPECT_EQ(c.tier2.pensionEmployerRate, 0.0);
}

TEST_F(LoadTest, MissingTierTwoLeavesTierOneWhole) {
    set("一档基数", "失业基数", "8000");
    set("一档费率", "失业.个人", "0.005");
    const ContributionConfig c = load();
    EXPECT_EQ(c.tier1.unemploymentBase, "8000");
    EXPECT_EQ(c.tier1.unemploymentPersonalRate, 0.005);
    EXPECT_EQ(c.tier2.unemploymentBase, "");
    EXPECT_EQ(c.tier2.unemploymentPersonalRate, 0.0);
}

TEST_F(LoadTest, APathOfBlanksReadsNothing) {
    set("一档基数", "养老基数", "8000");
    ContributionConfig c;
    loadContributionConfig(c, {" \t\r\n", fakeReader});
    EXPECT_TRUE(file.lookups.empty());
    EXPECT_EQ(c.tier1.pensionBase, "");
}

// The exit routine must free every base text, and only the texts: a base it
// misses is a leak that no window shows. The fields of a tier are those of
// the loader's table, which calc/tables.h checks against TierSettings.
TEST(ReleaseConfigTexts, EmptiesTheTenBasesAndKeepsTheRates) {
    ContributionConfig c;
    for (TierSettings* tier : {&c.tier1, &c.tier2}) {
        for (const TierKey& k : kTierKeys) {
            if (k.base) tier->*k.base = std::string(100, '8');  // beyond the short-string buffer
            if (k.rate) tier->*k.rate = 0.004;
        }
    }
    releaseConfigTexts(c);
    for (const TierSettings* tier : {&c.tier1, &c.tier2}) {
        const char* name = tier == &c.tier1 ? "tier 1" : "tier 2";
        for (const TierKey& k : kTierKeys) {
            if (k.base) {
                EXPECT_EQ(tier->*k.base, "") << name << ", " << k.label;
                EXPECT_EQ((tier->*k.base).capacity(), std::string().capacity()) << name << ", " << k.label << " freed";
            }
            if (k.rate) {
                EXPECT_EQ(tier->*k.rate, 0.004) << name << ", " << k.label;
            }
        }
    }
}

// ---- Amounts ----------------------------------------------------------------

TEST(ContributionAmount, RoundsTheExtendedProductToCents) {
    struct Case {
        const char* base;
        double rate;
        double expected;
    };
    const Case cases[] = {
        {"8000", 0.08, 640}, {"8000", 0.16, 1280}, {"6326.5", 0.08, 506.12}, {"12345.67", 0.0045, 55.56},  // 55.555515
        {"", 0.16, 0},       {"abc", 0.16, 0},     {"8000", 0, 0},           {"0.5", 0.008, 0},  // 0.004 rounds to zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contributionAmount(c.base, c.rate), c.expected) << c.base << " x " << c.rate;
    }
}

// Products whose cents differ when formed in plain double: the product lands
// on the other side of the half cent.
TEST(ContributionAmount, FormsTheProductInTheExtendedFormat) {
    struct Case {
        const char* base;
        double rate;
        double expected;
    };
    const Case cases[] = {
        {"13663.75", 0.02, 273.27},    // plain double: 273.28
        {"39075", 0.007, 273.52},      // 273.53
        {"6139", 0.075, 460.42},       // 460.43
        {"24562.60", 0.075, 1842.19},  // 1842.2
        {"3807", 0.105, 399.74},       // 399.73
        {"35105", 0.105, 3686.02},     // 3686.03
        {"18457", 0.015, 276.86},      // 276.85
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contributionAmount(c.base, c.rate), c.expected) << c.base << " x " << c.rate;
    }
}

TEST(ComputeTierAmounts, SumsAddTheRoundedAmounts) {
    // Three personal products of 0.004 each: every amount rounds to 0, so the
    // subtotal is 0, not round(0.012) = 0.01.
    TierSettings t = allBases("0.5");
    t.pensionPersonalRate = t.medicalPersonalRate = t.unemploymentPersonalRate = 0.008;
    const TierAmounts a = computeTierAmounts(t);
    EXPECT_EQ(a.pensionPersonal, 0.0);
    EXPECT_EQ(a.personalSubtotal, 0.0);
    EXPECT_EQ(a.total, 0.0);
}

TEST(ComputeTierAmounts, MaternityAndInjuryAreEmployerOnly) {
    TierSettings t = allBases("8000");
    t.maternityEmployerRate = 0.008;
    t.injuryEmployerRate = 0.004;
    const TierAmounts a = computeTierAmounts(t);
    EXPECT_EQ(a.maternityEmployer, 64);
    EXPECT_EQ(a.injuryEmployer, 32);
    EXPECT_EQ(a.employerSubtotal, 96);
    EXPECT_EQ(a.personalSubtotal, 0);
    EXPECT_EQ(a.total, 96);
}

// The phrases of the notes are written as text and built into GBK: the bytes
// of each, read as Windows reads code page 936, spell the text.
TEST(Words, TheBytesSpellTheText) {
    for (const calc_words::TextAndWords& t : calc_words::kTextsAndWords) EXPECT_EQ(gbkToUtf8(t.gbk), t.utf8) << t.name;
    for (const calc_names::TextAndWords& t : calc_names::kTextsAndWords) EXPECT_EQ(gbkToUtf8(t.gbk), t.utf8) << t.name;
}

// The exact decimals of the notes: a value's number digit for digit, as the
// reader reads it, and products with every digit.
TEST(Decimal, ReadsMultipliesAndWritesExactly) {
    struct Case {
        const char* a;
        const char* b;
        const char* product;  // "" where a factor has too many digits for a note
    };
    const Case cases[] = {
        {"6821", "0.16", "1091.36"},
        {"11761.50", "0.09", "1058.535"},
        {"-6821", "0.005", "-34.105"},
        {"2.5e-007", "1", "0.00000025"},
        {"25D-1", "2", "5"},
        {"６８２１", "0.16", "1091.36"},  // full-width digits
        {"　6821元", "0.08", "545.68"},   // a blank before, a unit after
        {"abc", "0.16", "0"},
        {"0.1", "0.1", "0.01"},
        {"99999999999999999999", "99999999999999999999", "9999999999999999999800000000000000000001"},
        {"12345678901234567890123456789012345678901", "1", ""},
    };
    for (const Case& c : cases) {
        const std::optional<calc_decimal::Decimal> a = calc_decimal::decimalOf(utf8ToGbk(c.a)),
                                                   b = calc_decimal::decimalOf(c.b);
        const std::string got = a && b ? calc_decimal::plainText(calc_decimal::product(*a, *b)) : "";
        EXPECT_EQ(got, c.product) << c.a << " x " << c.b;
    }
}

// How an amount's note explains its rounding: the product of the numbers as
// written, cut where it shows the way it rounds, and the binary product where
// that sits on the other side of a written half cent.
TEST(ContributionNotes, ExplainTheRounding) {
    struct Case {
        const char* base;
        const char* rate;
        const char* line;  // the note's third line, UTF-8
    };
    const Case cases[] = {
        {"6821", "0.16", "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。"},
        {"6821", "0.008", "乘积 54.568，按分四舍五入（半分进一）得 54.57。"},
        {"11761.50", "0.005", "乘积 58.807…，按分四舍五入（半分进一）得 58.81。"},
        {"6821", "0.005", "乘积 34.105 正好是半分，半分进一得 34.11。"},
        {"11761.50", "0.09",
         "按写出的数，乘积是 1058.535，正好半分；但二进制中的乘积是 1058.5349999999999，略小于半分，所以舍为 "
         "1058.53。"},
        {"-6821", "0.005", "乘积 -34.105 正好是半分，半分进一得 -34.11。"},
        {"8000元", "0.08", "乘积 640，正好到分（金额按分四舍五入，半分进一）。"},
        {"abc", "0.16", "乘积 0，正好到分（金额按分四舍五入，半分进一）。"},
        {"６８２１", "0.16", "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。"},  // full-width digits
        // The digits as written, not the double's: this base is held as 6821.
        {"6821.000000000000000001", "0.16", "乘积 1091.360…，按分四舍五入（半分进一）得 1091.36。"},
        {"6821", "16e-2", "乘积 1091.36，正好到分（金额按分四舍五入，半分进一）。"},
        // An amount shown as 1.111111101111e+016 shows no cents: no claim about them.
        {"123456789012345678", "0.09", ""},
    };
    for (const Case& c : cases) {
        ContributionConfig config;
        config.tier1.pensionBase = utf8ToGbk(c.base);
        config.tier1.pensionEmployerRate = textToNumber(c.rate);
        ConfigReport report;
        report.texts[0] = config.tier1.pensionBase;
        report.texts[5] = c.rate;
        const ContributionTable table = buildContributionTable(config, report);
        const std::string note = gbkToUtf8(table.notes[2][1]);
        const std::size_t second = note.find('\n', note.find('\n') + 1);
        EXPECT_EQ(second == std::string::npos ? "" : note.substr(second + 1), c.line) << c.base << " x " << c.rate;
    }
}

// A problem marks the cells whose figures rest on it, and no other.
TEST(ContributionNotes, AProblemMarksTheCellsItFeeds) {
    const std::string correct = utf8ToGbk(kCorrectFile);
    const std::string file = edited("=2", "=abc");
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<int, int>> marked;
    };
    const Case cases[] = {
        {"a correct file", correct, {}},
        {"a base that is not a number", file, {{3, 5}, {3, 6}, {3, 7}, {3, 20}, {3, 21}, {3, 22}}},
        {"a missing rate section",
         file.substr(0, file.find(utf8ToGbk("[二档费率]"))),
         {{3, 1}, {3, 2}, {3, 6}, {3, 7}, {3, 11}, {3, 14}, {3, 17}, {3, 18}, {3, 20}, {3, 21}, {3, 22}, {3, 5}}},
        {"a base read as 8, not 8000",
         edited("养老基数=6821", "养老基数=8,000"),
         {{2, 0}, {2, 1}, {2, 2}, {2, 20}, {2, 21}, {2, 22}}},
        {"a rate given twice, with another value",
         edited("失业.个人=0.005\n[二档基数]", "失业.个人=0.005\n失业.个人=0.01\n[二档基数]"),
         {{2, 18}, {2, 21}, {2, 22}}},
        {"a rate given again in a repeat of its section, with the same value",
         utf8ToGbk(kCorrectFile + "[一档费率]\n养老.单位=0.16\n"),
         {}},
    };
    for (const Case& c : cases) {
        const ConfigReport report = analyseConfig(scanProfileBytes(c.file));
        const ContributionTable table = buildContributionTable(ContributionConfig(), report);
        std::vector<std::pair<int, int>> marked;
        for (int row = 0; row < kTableRows; ++row)
            for (int column = 0; column < kTableColumns; ++column)
                if (table.marks[row][column] == CellMark::problem) marked.emplace_back(row, column);
        std::vector<std::pair<int, int>> expected = c.marked;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marked, expected) << c.what;
    }
}

}  // namespace
