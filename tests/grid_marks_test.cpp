// The marks in the grid's cells: a problem's and a hint's, how each is drawn
// and what a marked cell does when the focus comes to it.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/grid.h"
#include "shell/layout_scale.h"
#include "tests/support/grid_fixture.h"
#include "tests/support/win32_test_support.h"

namespace {

constexpr COLORREF kHintAmber = RGB(0xB0, 0x68, 0x00);

// Code-page-936 bytes.
const char kNote21[] = "\xD1\xF8\xC0\xCF\xB1\xA3\xCF\xD5 \xB5\xA5\xCE\xBB\xBD\xBB";  // 养老保险 单位交
const char kNote22[] = "\xD1\xF8\xC0\xCF\n545.68";                                   // 养老\n545.68

int differingPixels(const Snapshot& a, const Snapshot& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) differing += a.at(x, y) != b.at(x, y);
    }
    return differing;
}

TEST_F(GridTest, SetCellMarkTakesNoMarkAProblemOrAHintInsideTheGrid) {
    struct Case {
        int row, column;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, true}, {3, 22, true}, {2, 1, true}, {4, 0, false}, {0, 23, false}, {-1, 2, false}, {2, 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell (" + std::to_string(c.row) + "," + std::to_string(c.column) + ")");
        EXPECT_EQ(gridSetCellMark(grid, c.row, c.column, GRID_MARK_PROBLEM), c.ok);
        EXPECT_EQ(gridSetCellMark(grid, c.row, c.column, GRID_MARK_HINT), c.ok);
        EXPECT_EQ(gridSetCellMark(grid, c.row, c.column, GRID_MARK_NONE), c.ok);
    }
    EXPECT_FALSE(gridSetCellMark(nullptr, 2, 1, GRID_MARK_PROBLEM));
}

// Any other lParam is refused and changes nothing: a hint stays a hint,
// however the number might read as "true".
TEST_F(GridTest, SetCellMarkRefusesAnyOtherKindAndKeepsTheMark) {
    ASSERT_TRUE(gridSetCellMark(grid, 2, 5, GRID_MARK_HINT));
    pumpMessages();
    const Snapshot before(grid);
    const LPARAM refused[] = {3, 4, 0x100, 0x10001, -1, -2, LONG_MIN, LONG_MAX};
    for (LPARAM kind : refused) {
        SCOPED_TRACE("lParam " + std::to_string(kind));
        ValidateRect(grid, nullptr);
        EXPECT_EQ(SendMessageW(grid, GRIDM_SETCELLMARK, gridCellParam(2, 5), kind), FALSE);
        EXPECT_EQ(sendFromAnotherThread(grid, GRIDM_SETCELLMARK, gridCellParam(2, 5), kind), FALSE);
        EXPECT_FALSE(GetUpdateRect(grid, nullptr, FALSE)) << "a refused mark repainted";
        EXPECT_EQ(differingPixels(Snapshot(grid), before), 0);
    }
}

// Each mark fills its own shape in the cell's top-right corner, drawn at
// once, and nothing else: a problem's a filled triangle, a hint's a larger
// one's outline, hollow; both grow with the scale, and in high contrast both
// take the cell's text colour, so that only their shapes tell them apart.
// Taken away, or the other kind put in its place, it leaves no pixel behind.
TEST_F(GridTest, EachMarkDrawsItsOwnShapeInTheCornerAndNothingElse) {
    gridSetCellText(grid, 1, 5, "1091.36");
    struct Case {
        const char* what;
        GridMark mark;
        int dpi;
        bool highContrast;
        int legs;  // of the triangle, in pixels at `dpi`
        int line;  // of its outline; 0 for a filled one
    };
    const Case cases[] = {
        {"a problem", GRID_MARK_PROBLEM, 96, false, 7, 0},
        {"a hint", GRID_MARK_HINT, 96, false, 9, 1},
        {"a problem at 144 DPI", GRID_MARK_PROBLEM, 144, false, 11, 0},
        {"a hint at 144 DPI", GRID_MARK_HINT, 144, false, 14, 2},
        {"a problem in high contrast", GRID_MARK_PROBLEM, 96, true, 7, 0},
        {"a hint in high contrast", GRID_MARK_HINT, 96, true, 9, 1},
    };
    struct Focus {
        const char* what;
        GridCell cell;
        bool selected;
    };
    const Focus foci[] = {{"plain cell", {2, 1}, false}, {"selected focus cell", {1, 5}, true}};
    for (const Case& c : cases) {
        for (const Focus& f : foci) {
            SCOPED_TRACE(std::string(c.what) + ", " + f.what);
            FakeHighContrast contrast(GetModuleHandleW(nullptr), c.highContrast);
            ASSERT_TRUE(contrast.patched());
            SendMessageW(grid, WM_SYSCOLORCHANGE, 0, 0);
            ASSERT_TRUE(gridSetScale(grid, 96, 0));
            click(f.cell);
            ASSERT_TRUE(gridSetScale(grid, c.dpi, 0));
            pumpMessages();
            // Cell (1,5): columns of 60 from x 0, rows of 30 from y 0, the
            // grid lines on its right and bottom edges.
            const int right = scaledPixels(6 * 60, c.dpi) - 2;  // its rightmost pixel inside the lines
            const int top = scaledPixels(30, c.dpi);
            const COLORREF colour = !c.highContrast ? (c.mark == GRID_MARK_PROBLEM ? kMarkRed : kHintAmber)
                                    : f.selected    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                    : GetSysColor(COLOR_WINDOWTEXT);
            auto inShape = [&](int x, int y) {
                const int dx = right - x;
                const int dy = y - top;
                if (dx < 0 || dy < 0 || dy >= c.legs || dx >= c.legs - dy) return false;
                return c.line == 0 || dy < c.line || dx < c.line || dx >= c.legs - dy - c.line;
            };

            const Snapshot unmarked(grid);
            ValidateRect(grid, nullptr);
            ASSERT_TRUE(gridSetCellMark(grid, 1, 5, c.mark));
            EXPECT_FALSE(GetUpdateRect(grid, nullptr, FALSE)) << "left to a later paint";
            const std::vector<COLORREF> shown = onWindow(grid);
            const Snapshot marked(grid);
            ASSERT_EQ(marked.width(), unmarked.width());
            ASSERT_EQ(marked.height(), unmarked.height());
            int inside = 0;
            for (int y = 0; y < marked.height(); ++y) {
                for (int x = 0; x < marked.width(); ++x) {
                    const bool in = inShape(x, y);
                    inside += in;
                    const COLORREF expected = in ? colour : unmarked.at(x, y);
                    if (marked.at(x, y) != expected) {
                        ADD_FAILURE() << "at " << x << "," << y << ": " << hex(marked.at(x, y)) << ", not "
                                      << hex(expected);
                        return;
                    }
                }
            }
            EXPECT_GT(inside, 0);
            if (c.line) {
                EXPECT_NE(hex(marked.at(right - c.line - 1, top + c.line + 1)), hex(colour)) << "the outline is hollow";
            }
            EXPECT_EQ(hex(shown[static_cast<size_t>(top) * static_cast<size_t>(marked.width()) + right]), hex(colour))
                << "on the window";

            const GridMark other = c.mark == GRID_MARK_PROBLEM ? GRID_MARK_HINT : GRID_MARK_PROBLEM;
            ASSERT_TRUE(gridSetCellMark(grid, 1, 5, other));
            ASSERT_TRUE(gridSetCellMark(grid, 1, 5, c.mark));
            EXPECT_EQ(differingPixels(Snapshot(grid), marked), 0) << "pixels left by the other kind of mark";
            ASSERT_TRUE(gridSetCellMark(grid, 1, 5, GRID_MARK_NONE));
            EXPECT_EQ(differingPixels(Snapshot(grid), unmarked), 0) << "pixels left changed by a mark taken away";
        }
    }
}

// A problem's mark and a hint's alike: the focus moved by key onto a marked
// cell shows its note after a pause, and only there.
TEST_F(GridTest, AKeyOntoAMarkedCellShowsItsNoteAfterAPause) {
    setSpacerWidths();
    auto pause = [] {
        const DWORD end = GetTickCount() + GetDoubleClickTime() + 300;
        while (GetTickCount() < end) {
            pumpMessages();
            Sleep(20);
        }
    };
    for (GridMark mark : {GRID_MARK_PROBLEM, GRID_MARK_HINT}) {
        SCOPED_TRACE(mark == GRID_MARK_PROBLEM ? "a problem" : "a hint");
        gridSetCellNote(grid, 2, 2, kNote22);
        gridSetCellNote(grid, 2, 4, kNote21);  // a note, but no mark
        gridSetCellMark(grid, 2, 2, mark);
        gridSetCellMark(grid, 2, 5, mark);  // a mark, but no note
        click({2, 1});
        SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
        EXPECT_EQ(tipShown(), L"hidden") << "shown before the pause";
        pause();
        EXPECT_EQ(tipShown(), L"养老|545.68");
        SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
        EXPECT_EQ(tipShown(), L"hidden") << "the focus moved on";
        SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
        pause();
        EXPECT_EQ(tipShown(), L"hidden") << "a note without a mark";
        SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
        pause();
        EXPECT_EQ(tipShown(), L"hidden") << "a mark without a note";

        // Run over a marked cell: no note shows once the focus has left it.
        click({2, 1});
        SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
        pause();
        EXPECT_EQ(tipShown(), L"hidden");
    }
}

}  // namespace
