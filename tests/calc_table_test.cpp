// The table that the calculator fills: the 64 writes into a recording sink,
// the notes that a screen reader says of each cell, and the headings.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "calc/tables.h"
#include "platform/platform.h"
#include "tests/support/config_files.h"

namespace {

using calc_tables::kTierKeys;
using calc_tables::TierKey;

// ---- The table and its 64 writes ---------------------------------------------

struct Write {
    // One call that reached the sink: the cell it named and its text in UTF-8; notes and marks
    // reuse this shape, with a mark kept as a word.
    int row, column;
    std::string text;  // UTF-8
    // All three fields are compared, so EXPECT_EQ can check a whole write at once.
    bool operator==(const Write& o) const { return row == o.row && column == o.column && text == o.text; }
};
// Lets a failing expectation print the write as (row,column) "text".
std::ostream& operator<<(std::ostream& os, const Write& w) {
    return os << "(" << w.row << "," << w.column << ") \"" << w.text << "\"";
}

// Keeps every call in the order the fill makes it, turning the GBK text it is given into UTF-8 so
// that expectations can be written as UTF-8 literals; each method returns true, so the fill never
// sees a refusal.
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
    bool setCellMark(int row, int column, CellMark mark) override {
        // CellMark::problem is kept as "marked" and hint as "hint"; any other mark leaves the text
        // empty.
        marks.push_back({row, column, mark == CellMark::problem ? "marked" : mark == CellMark::hint ? "hint" : ""});
        return true;
    }
    std::vector<Write> writes;
    std::vector<std::pair<int, int>> widths;
    std::vector<Write> notes;
    std::vector<Write> marks;
};

// Tier 1 has every base at 8000 and the rates below. Tier 2 copies it, then takes a fractional
// base, a base that is not a number ("abc"), an empty base and its own injury rate, so each tier's
// row differs.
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
    // Tier 2 injury: 12345.67 × 0.0045 = 55.555515, which is written as "55.56".
    c.tier2.injuryEmployerRate = 0.0045;
    return c;
}

TEST(FillContributionGrid, WritesTheSixtyFourCellsInOrder) {
    RecordingSink sink;
    fillContributionGrid(sink, sampleConfig());
    // For each insurance, its row-0 heading comes first, then for each column the row-1 heading,
    // tier 1 and tier 2. Worked sums: tier 1 employer 1280+760+64+32+40 = 2176, personal
    // 640+160+40 = 840, total 3016; tier 2 employer 1012.24+0+0+55.56+24 = 1091.8. The "abc" and
    // empty bases give "0" contributions.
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
    // ASSERT, not EXPECT: the loop below indexes sink.writes up to the expected size.
    ASSERT_EQ(sink.writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink.writes[i], expected[i]) << "write #" << i;
    }
    EXPECT_TRUE(sink.widths.empty()) << "a fill sets no column width";
}

TEST(FillContributionGrid, NeverWritesSpacersOrTheOtherCells) {
    RecordingSink sink;
    fillContributionGrid(sink, ContributionConfig{});
    // Set by each reported cell. A second write to the same cell stops the test at once.
    bool written[kTableRows][kTableColumns] = {};
    for (const Write& w : sink.writes) {
        ASSERT_FALSE(written[w.row][w.column]) << w << " written twice";
        written[w.row][w.column] = true;
    }
    const ContributionTable table = buildContributionTable(ContributionConfig{});
    int unwritten = 0;
    for (int r = 0; r < kTableRows; ++r) {
        for (int c = 0; c < kTableColumns; ++c) {
            // A cell is written exactly when the built table holds a value for it, so the fill and
            // buildContributionTable agree on the layout.
            EXPECT_EQ(written[r][c], table.cells[r][c].has_value()) << "(" << r << "," << c << ")";
            unwritten += !written[r][c];
        }
    }
    EXPECT_EQ(unwritten, 28);
    // Columns 3, 8, 12, 15 and 19 separate the insurances and are never written in any row.
    for (int spacer : {3, 8, 12, 15, 19}) {
        for (int r = 0; r < kTableRows; ++r) EXPECT_FALSE(written[r][spacer]) << "spacer " << spacer;
    }
}

TEST(FillContributionGrid, AnEmptyConfigShowsHeadersEmptyBasesAndZeros) {
    const ContributionTable t = buildContributionTable(ContributionConfig{});
    // Cells are optionals: an empty base is a present empty text, unlike a spacer, which holds
    // nothing.
    EXPECT_EQ(t.cells[2][0], "");
    EXPECT_EQ(t.cells[3][22], "0");
    EXPECT_EQ(gbkToUtf8(*t.cells[0][1]), "养老保险");
}

// Every value of one tier changed, each in a way that shows: the other
// tier's row stays as it was, and every written cell of the changed row moves.
TEST(FillContributionGrid, TiersAreIndependent) {
    // Every base is 5000 and every rate 0.03, set through the member pointers of kTierKeys; keys
    // without a rate member are skipped.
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
            // The 险种 cells hold a number fixed for each tier (1 and 2 for medical, 1 and 1 for
            // maternity), so they stay the same however the settings change.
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
    // Each case is found by its cell, not by its place in the call order. The 36 counted below is
    // the 64 writes less the 28 in header rows 0 and 1.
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
            // Notes are empty for the two header rows and for cells without a value; every other
            // cell has one.
            EXPECT_EQ(table.notes[r][c].empty(), r < 2 || !table.cells[r][c]) << "(" << r << "," << c << ")";
        }
    }
}

// The headers that screen readers' table commands read: the words that
// start a tier cell's note, split into its column's and its row's.
TEST(TableHeadings, ColumnsAndRowsCarryTheWordsOfTheNotes) {
    const TableHeadings& h = tableHeadings();
    EXPECT_EQ(gbkToUtf8(h.name.c_str()), "社会保险缴费表");
    // Rows 0 and 1 are headers; the tier rows follow them.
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
    // The header rows carry no row words; the tier rows are named by tier.
    const std::string rows[kTableRows] = {"", "", "一档", "二档"};
    for (int r = 0; r < kTableRows; ++r) EXPECT_EQ(gbkToUtf8(h.rows[r].c_str()), rows[r]) << "row " << r;
    const ContributionTable table = buildContributionTable(sampleConfig());
    for (int r = h.headerRows; r < kTableRows; ++r) {
        for (int c = 0; c < kTableColumns; ++c) {
            // A tier cell's note is its column's words, a space, then its row's words: column 1
            // "养老保险 单位交" in row 2 gives "养老保险 单位交 一档". A column without words, such as a spacer,
            // gives an empty note.
            EXPECT_EQ(table.notes[r][c], h.columns[c].empty() ? "" : h.columns[c] + ' ' + h.rows[r])
                << "(" << r << "," << c << ")";
        }
    }
}

TEST(SetSpacerColumnWidths, SetsTheFiveSpacersToTenPixels) {
    RecordingSink sink;
    setSpacerColumnWidths(sink);
    // Widths come in column order, each 10 pixels, and setting them writes no cell text.
    const std::vector<std::pair<int, int>> expected = {{3, 10}, {8, 10}, {12, 10}, {15, 10}, {19, 10}};
    EXPECT_EQ(sink.widths, expected);
    EXPECT_TRUE(sink.writes.empty());
}

}  // namespace
