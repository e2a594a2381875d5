// The grid's pieces that work without a window: how a note splits into the
// tooltip's title and text, and the geometry of cells at a scale.
#include <gtest/gtest.h>

#include <string>

#include "shell/grid_internal.h"

namespace {

using namespace grid_internal;

// One row of the note-splitting table: the raw note, then the tooltip title and text that
// splitNote must return for it.
struct SplitCase {
    const char* what;
    std::wstring note;
    std::wstring title;
    std::wstring text;
};

TEST(GridParts, ANoteSplitsIntoTheTooltipsTitleAndText) {
    const std::wstring longTitle(100, L'\x517B');  // 养 x 100: more than a tooltip's title holds
    const SplitCase cases[] = {
        {"one line is the text alone", L"\x517B\x8001", L"", L"\x517B\x8001"},
        {"a title and a text", L"\x517B\x8001\n1091.36", L"\x517B\x8001", L"1091.36"},
        {"CRLF counts as LF", L"\x517B\x8001\r\n1091.36", L"\x517B\x8001", L"1091.36"},
        {"further lines kept whole", L"t\na\nb", L"t", L"a\nb"},
        {"empty further lines: the text alone", L"t\n\r\n", L"", L"t"},
        {"a title too long: the whole note is the text", longTitle + L"\nx", L"", longTitle + L"\nx"},
        {"nothing", L"", L"", L""},
    };
    // Title and text are checked apart, so a note whose text is right but whose title is wrong
    // still fails.
    for (const SplitCase& c : cases) {
        const TipTexts got = splitNote(c.note);
        EXPECT_EQ(c.title, got.title) << c.what;
        EXPECT_EQ(c.text, got.text) << c.what;
    }
}

struct PointCase {
    const char* what;
    int dpi;
    int scrollX;
    int x, y;
    int row, column;
};

TEST(GridParts, APointNamesTheCellUnderItAtAnyScaleAndScroll) {
    // 22 columns of 60 and one spacer of 10 at column 3; no window needed.
    GridInfo g;
    // Row 1 at 96 DPI spans y 30 to 59, so a y of 30 is row 1 and 29 is row 0.
    g.geo.widths.fill(kInitialColumnWidth);
    g.geo.widths[3] = 10;
    const PointCase cases[] = {
        {"the corner", 96, 0, 0, 0, 0, 0},
        {"the last pixel of column 0", 96, 0, 59, 29, 0, 0},
        {"the first of column 1", 96, 0, 60, 30, 1, 1},
        {"the spacer", 96, 0, 185, 95, 3, 3},
        {"after the spacer", 96, 0, 190, 95, 3, 4},
        {"at 144, column 1 starts at 90", 144, 0, 90, 45, 1, 1},
        {"at 144, 89 is still column 0", 144, 0, 89, 44, 0, 0},
        {"scrolled: column 1 under the header column", 96, 30, 59, 30, 1, 0},
        {"scrolled: the header column stays", 96, 30, 60, 30, 1, 1},
        {"scrolled by 30: 120 is column 2", 96, 30, 120, 30, 1, 2},
        {"beyond the last column", 96, 0, 1400, 30, 1, -1},
    };
    for (const PointCase& c : cases) {
        // The same GridInfo serves every case, so both the scale and the scroll are set each time;
        // a case that skipped either would inherit the previous one's value.
        g.geo.layoutDpi = c.dpi;
        g.geo.scrollX = c.scrollX;
        EXPECT_EQ(c.row, rowAt(g, c.y)) << c.what;
        // With scrollX 30, x 120 reads as 150 in the table, inside column 2's span of 120 to 179,
        // while x 59 stays in column 0 because that column does not scroll.
        EXPECT_EQ(c.column, columnAt(g, c.x)) << c.what;
    }
}

TEST(GridParts, CellsAtAScaleTileTheTableWithoutGapsOrOverlaps) {
    GridInfo g;
    g.geo.widths.fill(kInitialColumnWidth);
    for (int spacer : {3, 8, 12, 15, 19}) g.geo.widths[spacer] = 10;
    for (int dpi : {96, 120, 144, 168, 192}) {
        g.geo.layoutDpi = dpi;
        // Starting at 0 also checks that column 0 begins at the table's left edge.
        int right = 0;
        for (int c = 0; c < kColumns; ++c) {
            const RECT r = cellRect(g, 1, c);
            EXPECT_EQ(right, r.left) << "column " << c << " at " << dpi;
            right = r.right;
        }
        // 1130 is eighteen columns of 60 plus five spacers of 10, so rounding at any scale must
        // neither lose nor add pixels across the row.
        EXPECT_EQ(scaledPixels(1130, dpi), right) << "the whole width at " << dpi;
        EXPECT_EQ(scaledPixels(120, dpi), cellRect(g, kLastRow, 1).bottom) << "the whole height at " << dpi;
    }
}

}  // namespace
