// The calculator through its public contract: the load through a fake
// profile reader, the amounts, and the 64 writes into a recording sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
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
#include "platform/encoding.h"
#include "platform/gbk_codes.h"
#include "platform/platform.h"
#include "seam/visible_text.h"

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

TierSettings allBases(const char* base) {
    TierSettings t;
    t.pensionBase = t.medicalBase = t.maternityBase = t.injuryBase = t.unemploymentBase = base;
    return t;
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

// ---- The table and its 64 writes ---------------------------------------------

struct Write {
    int row, column;
    std::string text;  // UTF-8
    bool operator==(const Write& o) const { return row == o.row && column == o.column && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Write& w) {
    return os << "(" << w.row << "," << w.column << ") \"" << w.text << "\"";
}

class RecordingSink : public GridSink {
public:
    bool setCellText(int row, int column, const char* text) override {
        writes.push_back({row, column, gbkToUtf8(text)});
        return true;
    }
    bool setColumnWidth(int column, int width) override {
        widths.emplace_back(column, width);
        return true;
    }
    bool setCellNote(int row, int column, const char* note) override {
        notes.push_back({row, column, gbkToUtf8(note)});
        return true;
    }
    bool setCellMark(int row, int column, bool marked) override {
        marks.push_back({row, column, marked ? "marked" : ""});
        return true;
    }
    std::vector<Write> writes;
    std::vector<std::pair<int, int>> widths;
    std::vector<Write> notes;
    std::vector<Write> marks;
};

ContributionConfig sampleConfig() {
    ContributionConfig c;
    c.tier1 = allBases("8000");
    c.tier1.pensionEmployerRate = 0.16;
    c.tier1.pensionPersonalRate = 0.08;
    c.tier1.medicalEmployerRate = 0.095;
    c.tier1.medicalPersonalRate = 0.02;
    c.tier1.maternityEmployerRate = 0.008;
    c.tier1.injuryEmployerRate = 0.004;
    c.tier1.unemploymentEmployerRate = 0.005;
    c.tier1.unemploymentPersonalRate = 0.005;
    c.tier2 = c.tier1;
    c.tier2.pensionBase = "6326.5";
    c.tier2.medicalBase = "abc";
    c.tier2.maternityBase = "";
    c.tier2.injuryBase = "12345.67";
    c.tier2.unemploymentBase = "4800";
    c.tier2.injuryEmployerRate = 0.0045;
    return c;
}

TEST(FillContributionGrid, WritesTheSixtyFourCellsInOrder) {
    RecordingSink sink;
    fillContributionGrid(sink, sampleConfig());
    const std::vector<Write> expected = {
        // pension
        {0, 1, "养老保险"},
        {1, 0, "基数"},
        {2, 0, "8000"},
        {3, 0, "6326.5"},
        {1, 1, "单位交"},
        {2, 1, "1280"},
        {3, 1, "1012.24"},
        {1, 2, "个人交"},
        {2, 2, "640"},
        {3, 2, "506.12"},
        // medical
        {0, 5, "医疗"},
        {0, 6, "保险"},
        {1, 4, "险种"},
        {2, 4, "1"},
        {3, 4, "2"},
        {1, 5, "基数"},
        {2, 5, "8000"},
        {3, 5, "abc"},
        {1, 6, "单位交"},
        {2, 6, "760"},
        {3, 6, "0"},
        {1, 7, "个人交"},
        {2, 7, "160"},
        {3, 7, "0"},
        // maternity
        {0, 10, "生育"},
        {1, 9, "险种"},
        {2, 9, "1"},
        {3, 9, "1"},
        {1, 10, "基数"},
        {2, 10, "8000"},
        {3, 10, ""},
        {1, 11, "单位交"},
        {2, 11, "64"},
        {3, 11, "0"},
        // work injury
        {0, 13, "工伤"},
        {0, 14, "保险"},
        {1, 13, "基数"},
        {2, 13, "8000"},
        {3, 13, "12345.67"},
        {1, 14, "单位交"},
        {2, 14, "32"},
        {3, 14, "55.56"},
        // unemployment
        {0, 17, "失业保险"},
        {1, 16, "基数"},
        {2, 16, "8000"},
        {3, 16, "4800"},
        {1, 17, "单位交"},
        {2, 17, "40"},
        {3, 17, "24"},
        {1, 18, "个人交"},
        {2, 18, "40"},
        {3, 18, "24"},
        // sums
        {0, 20, "单位"},
        {1, 20, "小计"},
        {2, 20, "2176"},
        {3, 20, "1091.8"},
        {0, 21, "个人"},
        {1, 21, "小计"},
        {2, 21, "840"},
        {3, 21, "530.12"},
        {0, 22, "缴费"},
        {1, 22, "合计"},
        {2, 22, "3016"},
        {3, 22, "1621.92"},
    };
    ASSERT_EQ(sink.writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink.writes[i], expected[i]) << "write #" << i;
    }
    EXPECT_TRUE(sink.widths.empty()) << "a fill sets no column width";
}

TEST(FillContributionGrid, NeverWritesSpacersOrTheOtherCells) {
    RecordingSink sink;
    fillContributionGrid(sink, ContributionConfig{});
    bool written[kTableRows][kTableColumns] = {};
    for (const Write& w : sink.writes) {
        ASSERT_FALSE(written[w.row][w.column]) << w << " written twice";
        written[w.row][w.column] = true;
    }
    const ContributionTable table = buildContributionTable(ContributionConfig{});
    int unwritten = 0;
    for (int r = 0; r < kTableRows; ++r) {
        for (int c = 0; c < kTableColumns; ++c) {
            EXPECT_EQ(written[r][c], table.cells[r][c].has_value()) << "(" << r << "," << c << ")";
            unwritten += !written[r][c];
        }
    }
    EXPECT_EQ(unwritten, 28);
    for (int spacer : {3, 8, 12, 15, 19}) {
        for (int r = 0; r < kTableRows; ++r) EXPECT_FALSE(written[r][spacer]) << "spacer " << spacer;
    }
}

TEST(FillContributionGrid, AnEmptyConfigShowsHeadersEmptyBasesAndZeros) {
    const ContributionTable t = buildContributionTable(ContributionConfig{});
    EXPECT_EQ(t.cells[2][0], "");
    EXPECT_EQ(t.cells[3][22], "0");
    EXPECT_EQ(gbkToUtf8(*t.cells[0][1]), "养老保险");
}

// Every value of one tier changed, each in a way that shows: the other
// tier's row stays as it was, and every written cell of the changed row moves.
TEST(FillContributionGrid, TiersAreIndependent) {
    TierSettings other = allBases("5000");
    for (const TierKey& k : kTierKeys)
        if (k.rate) other.*k.rate = 0.03;
    for (int changed : {2, 3}) {
        ContributionConfig a = sampleConfig(), b = sampleConfig();
        (changed == 2 ? b.tier1 : b.tier2) = other;
        const ContributionTable ta = buildContributionTable(a), tb = buildContributionTable(b);
        const int kept = changed == 2 ? 3 : 2;
        for (int c = 0; c < kTableColumns; ++c) {
            EXPECT_EQ(ta.cells[kept][c], tb.cells[kept][c]) << "row " << kept << ", column " << c;
            const bool kindColumn = c == 4 || c == 9;  // 险种: fixed per tier
            if (ta.cells[changed][c] && !kindColumn) {
                EXPECT_NE(ta.cells[changed][c], tb.cells[changed][c]) << "row " << changed << ", column " << c;
            }
        }
    }
}

// What a screen reader says of a cell besides its text: the words a sighted
// user reads off the headers. Row 0 names an insurance only over some of its
// columns, and no cell names the tier: these come from the table's layout.
TEST(FillContributionGrid, NotesNameInsuranceColumnHeadingAndTier) {
    RecordingSink sink;
    fillContributionGrid(sink, sampleConfig());
    const std::vector<Write> cases = {
        {2, 1, "养老保险 单位交 一档"},  {3, 1, "养老保险 单位交 二档"},  {2, 0, "养老保险 基数 一档"},
        {2, 2, "养老保险 个人交 一档"},                                   // no row-0 text above
        {2, 4, "医疗保险 险种 一档"},    {3, 7, "医疗保险 个人交 二档"},  // row 0 splits 医疗 | 保险
        {2, 11, "生育保险 单位交 一档"}, {3, 14, "工伤保险 单位交 二档"}, {2, 16, "失业保险 基数 一档"},
        {2, 20, "单位小计 一档"},        {3, 21, "个人小计 二档"},        {3, 22, "缴费合计 二档"},
    };
    for (const Write& c : cases) {
        auto found = std::find_if(sink.notes.begin(), sink.notes.end(),
                                  [&](const Write& n) { return n.row == c.row && n.column == c.column; });
        ASSERT_NE(found, sink.notes.end()) << c << ": no note";
        EXPECT_EQ(*found, c);
    }
    // Every written cell of rows 2 and 3 has one, once, after all texts; nothing else has.
    EXPECT_EQ(sink.notes.size(), 36u);
    const ContributionTable table = buildContributionTable(sampleConfig());
    for (int r = 0; r < kTableRows; ++r) {
        for (int c = 0; c < kTableColumns; ++c) {
            EXPECT_EQ(table.notes[r][c].empty(), r < 2 || !table.cells[r][c]) << "(" << r << "," << c << ")";
        }
    }
}

// The headers that screen readers' table commands read: the words that
// start a tier cell's note, split into its column's and its row's.
TEST(TableHeadings, ColumnsAndRowsCarryTheWordsOfTheNotes) {
    const TableHeadings& h = tableHeadings();
    EXPECT_EQ(gbkToUtf8(h.name.c_str()), "社会保险缴费表");
    EXPECT_EQ(h.headerRows, 2);
    const std::vector<std::pair<int, std::string>> columns = {
        {0, "养老保险 基数"},
        {1, "养老保险 单位交"},
        {2, "养老保险 个人交"},
        {3, ""},
        {4, "医疗保险 险种"},
        {7, "医疗保险 个人交"},
        {8, ""},
        {9, "生育保险 险种"},
        {14, "工伤保险 单位交"},
        {19, ""},
        {20, "单位小计"},
        {22, "缴费合计"},
    };
    for (const auto& [column, words] : columns)
        EXPECT_EQ(gbkToUtf8(h.columns[column].c_str()), words) << "column " << column;
    const std::string rows[kTableRows] = {"", "", "一档", "二档"};
    for (int r = 0; r < kTableRows; ++r) EXPECT_EQ(gbkToUtf8(h.rows[r].c_str()), rows[r]) << "row " << r;
    const ContributionTable table = buildContributionTable(sampleConfig());
    for (int r = h.headerRows; r < kTableRows; ++r) {
        for (int c = 0; c < kTableColumns; ++c) {
            EXPECT_EQ(table.notes[r][c], h.columns[c].empty() ? "" : h.columns[c] + ' ' + h.rows[r])
                << "(" << r << "," << c << ")";
        }
    }
}

// Test texts are written in UTF-8, in characters that code page 936 has:
// their GBK bytes.
std::string utf8ToGbk(const std::string& utf8) {
    std::string gbkText;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = utf8At(utf8, i);
        const unsigned code = c.valid && c.code < 0x10000 ? gbk::encodeUnit(static_cast<char16_t>(c.code)) : 0;
        EXPECT_NE(code, 0u) << "not in code page 936: " << utf8.substr(i, c.size);
        if (code > 0xFF) gbkText += static_cast<char>(code >> 8);
        gbkText += static_cast<char>(code & 0xFF);
        i += c.size;
    }
    return gbkText;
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

// A correct file, UTF-8, a line each: [一档基数] on line 1, 养老基数 on 2,
// [一档费率] on 7, 养老.单位 on 8, [二档基数] on 16, [二档费率] on 22.
const std::string kCorrectFile =
    "[一档基数]\n养老基数=6821\n医保基数=6821\n生育基数=6821\n工伤基数=6821\n失业基数=6821\n"
    "[一档费率]\n养老.单位=0.16\n养老.个人=0.08\n医疗.单位=0.09\n医疗.个人=0.02\n生育.单位=0.008\n"
    "工伤.单位=0.004\n失业.单位=0.005\n失业.个人=0.005\n"
    "[二档基数]\n养老基数=1\n医保基数=2\n生育基数=1\n工伤基数=1\n失业基数=1\n"
    "[二档费率]\n养老.单位=0.16\n养老.个人=0.08\n医疗.单位=0.09\n医疗.个人=0.02\n生育.单位=0.008\n"
    "工伤.单位=0.004\n失业.单位=0.005\n失业.个人=0.005\n";

// The correct file with the first `from` replaced, in GBK.
std::string edited(const std::string& from, const std::string& to) {
    std::string file = kCorrectFile;
    const std::size_t at = file.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return utf8ToGbk(at == std::string::npos ? file : file.replace(at, from.size(), to));
}

// The correct file with the first `from` replaced, saved as UTF-8 with a mark
// or as UTF-16 LE: for characters that code page 936 lacks.
std::string editedAs(ProfileEncoding encoding, const std::string& from, const std::string& to) {
    std::string text = kCorrectFile;
    text.replace(text.find(from), from.size(), to);
    if (encoding == ProfileEncoding::utf8WithMark) return "\xEF\xBB\xBF" + text;
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8At(text, i);
        if (c.code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c.code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c.code);
        }
        i += c.size;
    }
    std::string bytes = "\xFF\xFE";
    for (const char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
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
                if (table.marks[row][column]) marked.emplace_back(row, column);
        std::vector<std::pair<int, int>> expected = c.marked;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marked, expected) << c.what;
    }
}

struct Said {
    bool problem;
    int line;
    std::string text;  // UTF-8
    bool operator==(const Said& o) const { return problem == o.problem && line == o.line && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Said& s) {
    return os << (s.problem ? "problem" : "note") << " on line " << s.line << ": " << s.text;
}

// The lines that a sentence names: "第 3 行" -> 3.
std::vector<int> linesNamed(const std::string& text) {
    std::vector<int> lines;
    for (std::size_t at = text.find("第 "); at != std::string::npos; at = text.find("第 ", at + 1)) {
        const std::size_t digits = at + std::strlen("第 ");
        std::size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end > digits && text.compare(end, std::strlen(" 行"), " 行") == 0)
            lines.push_back(std::stoi(text.substr(digits, end - digits)));
    }
    return lines;
}

// The findings of a file. Each that names lines in its sentence carries one
// of them as its line, the one that an editor jumps to.
// The scan that the program makes, which keeps only the lines that the
// analysis looks at, gives the findings of a scan of every line.
std::vector<Said> findingsOf(const std::string& gbkFile) {
    std::vector<Said> out, everyLine;
    for (const Finding& f : analyseConfig(scanProfileBytes(gbkFile, analysisKeeps)).findings) {
        out.push_back({f.problem, f.line, gbkToUtf8(f.text)});
        const std::vector<int> named = linesNamed(out.back().text);
        EXPECT_TRUE(named.empty() || std::find(named.begin(), named.end(), f.line) != named.end())
            << "a finding on another line than it names: " << out.back();
    }
    for (const Finding& f : analyseConfig(scanProfileBytes(gbkFile)).findings)
        everyLine.push_back({f.problem, f.line, gbkToUtf8(f.text)});
    EXPECT_EQ(out, everyLine) << "the scan of the lines that the analysis keeps";
    return out;
}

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
           "大于 1，像是百分数：费率要写成小数，请写 0.2016。"}},
         "在数后面"},
        {"a superscript two in a file saved as UTF-16",
         editedAs(ProfileEncoding::utf16le, "=0.16", "=²0.16"),
         {{true, 8,
           "[一档费率] 养老.单位 的值 \"²0.16\"（含 GBK 里没有的字符，读作 \"20.16\"） "
           "大于 1，像是百分数：费率要写成小数，请写 0.2016。"}},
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
        {"a superscript two that nothing else quotes",
         editedAs(ProfileEncoding::utf16le, "养老基数=6821", "养老基数=²6821"),
         {{false, 2, "[一档基数] 养老基数 的值 \"²6821\" 含 GBK 里没有的字符，读作 \"26821\"。"}},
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
        for (const Said& e : c.expected) {
            EXPECT_NE(std::find(found.begin(), found.end(), e), found.end()) << c.what << ": no " << e;
            if (e.problem) {
                EXPECT_EQ(problems, std::vector<Said>{e}) << c.what;
            }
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

TEST(SetSpacerColumnWidths, SetsTheFiveSpacersToTenPixels) {
    RecordingSink sink;
    setSpacerColumnWidths(sink);
    const std::vector<std::pair<int, int>> expected = {{3, 10}, {8, 10}, {12, 10}, {15, 10}, {19, 10}};
    EXPECT_EQ(sink.widths, expected);
    EXPECT_TRUE(sink.writes.empty());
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
        for (const bool mark : row) marked += mark ? 1 : 0;
    EXPECT_EQ(marked, 32) << "every figure that the file gives";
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
        {"a bidirectional control's escape", "x" + rlo + "y", "x<U+202E>y"},
        {"a character that shows keeps its escape", "x" + squared, "x" + squared},
    };
    for (const Case& c : notes) EXPECT_EQ(visible::visibleNote(c.note), c.shown) << c.what;
    const Case utf8[] = {
        {"C0 and C1", "a\x1b\xc2\x85z", "a<U+001B><U+0085>z"},
        {"bidirectional controls", "\xe2\x80\xae\xe2\x81\xa6\xd8\x9c", "<U+202E><U+2066><U+061C>"},
        {"Chinese and a broken sequence stay", "\xe5\xb7\xa5\xe8", "\xe5\xb7\xa5\xe8"},
    };
    for (const Case& c : utf8) EXPECT_EQ(visible::visibleUtf8(c.note), c.shown) << c.what;
}

}  // namespace
