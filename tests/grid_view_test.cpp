// What the grid control shows and says: its notes in a tooltip, its drawing,
// its scale, and what screen readers hear (its operations, selection and
// editing: grid_test.cpp). Driven in-process through its messages; the
// windows are real ones, so under Wine these tests need an X display.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/tsv_field.h"
#include "shell/grid.h"
#include "shell/grid_accessible.h"
#include "shell/grid_sink.h"
#include "tests/support/grid_fixture.h"
#include "tests/support/win32_test_support.h"

namespace {

// ---- Notes in a tooltip -------------------------------------------------------

const char kNote21[] = "\xD1\xF8\xC0\xCF\xB1\xA3\xCF\xD5 \xB5\xA5\xCE\xBB\xBD\xBB";  // 养老保险 单位交
// One note with two lines, against the single line of kNote21.
const char kNote22[] = "\xD1\xF8\xC0\xCF\n545.68";                                   // 养老\n545.68

// tipShown reports the title and text joined by '|', or "hidden". The first line of a note becomes
// the title and the remaining lines the text, so a one-line note has an empty title.
TEST_F(GridTest, ANoteShowsItsFirstLineAsTheTitle) {
    setSpacerWidths();
    struct Case {
        const char* name;
        const char* note;  // GBK
        const wchar_t* shown;
    };
    // Both LF and CRLF split lines. Lines after the first that are empty leave a one-line note. An
    // '&' is shown as it is.
    const Case cases[] = {
        {"one line: the text alone", kNote21, L"|养老保险 单位交"},
        {"heading and figure", kNote22, L"养老|545.68"},
        {"three lines, CRLF too", "\xD1\xF8\xC0\xCF\r\nx \xA1\xC1 0.16\ny", L"养老|x × 0.16\ny"},
        {"further lines empty", "\xD1\xF8\xC0\xCF\n\r\n", L"|养老"},
        {"no prefix characters", "a&b\n&c", L"a&b|&c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gridSetCellNote(grid, 2, 4, c.note));
        hover({2, 4});
        EXPECT_EQ(tipShown(), c.shown);
        // Leaving the grid hides the tip, so each case has to show it again.
        SendMessageW(grid, WM_MOUSELEAVE, 0, 0);
    }
}

TEST_F(GridTest, TheTooltipFollowsThePointerFromCellToCell) {
    setSpacerWidths();
    gridSetCellNote(grid, 2, 1, kNote21);
    gridSetCellNote(grid, 2, 2, kNote22);
    // The tooltip window does not exist until a note is first shown.
    EXPECT_EQ(gridTip(grid), nullptr) << "made before anything showed";

    // A move onto a cell is not enough; a note shows only after the pointer rests there.
    mouse(WM_MOUSEMOVE, {2, 1}, 0);
    EXPECT_EQ(tipShown(), L"hidden") << "shown before the pointer rested";
    hover({2, 1});
    EXPECT_EQ(tipShown(), L"|养老保险 单位交");
    POINT pointer = cellCentre({2, 1});
    // The tip appears below the pointer: a point 20 pixels lower still falls inside it.
    EXPECT_TRUE(tipAt({pointer.x, pointer.y + 20})) << "below the pointer";

    mouse(WM_MOUSEMOVE, {2, 2}, 0);
    // While a tip is showing, moving to another cell with a note switches the tip at once, with no
    // new rest.
    EXPECT_EQ(tipShown(), L"养老|545.68") << "a shown note follows the pointer at once";
    mouse(WM_MOUSEMOVE, {2, 3}, 0);
    EXPECT_EQ(tipShown(), L"hidden") << "a cell without a note";
    mouse(WM_MOUSEMOVE, {2, 2}, 0);
    // After crossing a cell without a note, the next note needs a new rest.
    EXPECT_EQ(tipShown(), L"hidden") << "back on a note: only after a rest";
    hover({2, 2});
    EXPECT_EQ(tipShown(), L"养老|545.68");

    // A note that changes while it shows.
    gridSetCellNote(grid, 2, 2, kNote21);
    EXPECT_EQ(tipShown(), L"|养老保险 单位交");
    gridSetCellNote(grid, 2, 1, kNote22);
    EXPECT_EQ(tipShown(), L"|养老保险 单位交") << "another cell's note changed";
    gridSetCellNote(grid, 2, 2, "");
    EXPECT_EQ(tipShown(), L"hidden");

    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
    };
    const Case hiders[] = {
        {"leaving the grid", WM_MOUSELEAVE, 0},        {"a click", WM_LBUTTONDOWN, MK_LBUTTON},
        {"a right click", WM_RBUTTONDOWN, MK_RBUTTON}, {"a key", WM_KEYDOWN, VK_F2},
        {"scrolling", WM_HSCROLL, SB_LINEDOWN},
    };
    for (const Case& c : hiders) {
        SCOPED_TRACE(c.what);
        SendMessageW(grid, WM_MOUSELEAVE, 0, 0);
        // Widening the last column to 120 gives the grid room to scroll, so SB_LINEDOWN really
        // scrolls. The width goes back to 60 at the end of each case.
        gridSetColumnWidth(grid, 22, 120);  // room to scroll
        hover({2, 1});
        // Cell (2,1) holds kNote22 since the change above.
        ASSERT_EQ(tipShown(), L"养老|545.68");
        mouse(c.msg, {2, 1}, c.wParam);
        EXPECT_EQ(tipShown(), L"hidden");
        // A release follows each hider, so no press leaves the capture or a drag open for the next
        // case.
        mouse(WM_LBUTTONUP, {2, 1}, 0);
        // The F2 case opens an editor, and moving the focus back to the grid closes it.
        if (gridEditor(grid)) SetFocus(grid);
        gridSetColumnWidth(grid, 22, 60);
    }

    hover({2, 1});
    HWND tip = gridTip(grid);
    ASSERT_TRUE(IsWindow(tip));
    DestroyWindow(grid);
    // The tooltip is destroyed together with its grid.
    EXPECT_FALSE(IsWindow(tip)) << "the tooltip outlived its grid";
}

TEST_F(GridTest, KeysShowTheFocusCellsNoteAtTheCell) {
    setSpacerWidths();
    gridSetCellNote(grid, 2, 1, kNote21);
    gridSetCellNote(grid, 2, 2, kNote22);
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    // Sets or clears only Shift, on top of the saved keyboard state.
    auto shift = [&](bool held) {
        BYTE state[256];
        std::copy(keys, keys + 256, state);
        state[VK_SHIFT] = held ? 0x80 : 0;
        SetKeyboardState(state);
    };
    struct Shower {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool shift;
    };
    // Three keyboard ways to show a note: WM_CONTEXTMENU with lParam -1, the Apps key, and
    // Shift+F10 as a system key. Each must return 0.
    const Shower showers[] = {
        {"WM_CONTEXTMENU from the keyboard", WM_CONTEXTMENU, 0, -1, false},
        {"the context-menu key", WM_KEYDOWN, VK_APPS, 0, false},
        {"Shift+F10", WM_SYSKEYDOWN, VK_F10, 0, true},
    };
    for (const Shower& s : showers) {
        SCOPED_TRACE(s.what);
        click({2, 2});
        shift(s.shift);
        EXPECT_EQ(SendMessageW(grid, s.msg, s.wParam, s.lParam), 0);
        if (s.shift) {
            // The grid also takes the F10 release and returns 0, rather than passing it on.
            EXPECT_EQ(SendMessageW(grid, WM_SYSKEYUP, VK_F10, 0), 0) << "the release is the grid's too";
        }
        shift(false);
        EXPECT_EQ(tipShown(), L"养老|545.68");
        // The tip sits at the cell's bottom-left corner. The cell is in column 2, so x is the
        // width of columns 0 and 1; y is three rows down, the bottom of row 2.
        EXPECT_TRUE(tipAt({gridColumnWidth(grid, 0) + gridColumnWidth(grid, 1), 3 * kRowHeight}))
            << "at the cell's bottom-left corner";
    }
    SetKeyboardState(keys);

    click({2, 3});
    SendMessageW(grid, WM_CONTEXTMENU, 0, -1);
    EXPECT_EQ(tipShown(), L"hidden") << "a cell without a note";
    POINT onCell = cellCentre({2, 2});
    ClientToScreen(grid, &onCell);
    // A WM_CONTEXTMENU carrying real screen coordinates comes from the mouse and is left to the
    // parent, so no tip shows.
    SendMessageW(grid, WM_CONTEXTMENU, 0, MAKELPARAM(onCell.x, onCell.y));
    EXPECT_EQ(tipShown(), L"hidden") << "a right click is the parent's";

    enum class Hide { esc, arrow, click, focusLoss };
    struct Hider {
        const char* what;
        Hide how;
        GridCell focus;  // afterwards
    };
    // Esc hides the tip and keeps the focus cell. An arrow key and a click hide it and move the
    // focus cell. Losing the focus hides it too.
    const Hider hiders[] = {
        {"Esc", Hide::esc, {2, 1}},
        {"an arrow key", Hide::arrow, {2, 2}},
        {"a click", Hide::click, {3, 5}},
        {"losing the focus", Hide::focusLoss, {2, 1}},
    };
    for (const Hider& h : hiders) {
        SCOPED_TRACE(h.what);
        SetFocus(grid);
        click({2, 1});
        SendMessageW(grid, WM_KEYDOWN, VK_APPS, 0);
        // A Shift key-down comes between showing and hiding, to check that Shift alone leaves the
        // tip up.
        SendMessageW(grid, WM_KEYDOWN, VK_SHIFT, 0);
        ASSERT_EQ(tipShown(), L"|养老保险 单位交") << "shown, and kept while Shift goes down";
        switch (h.how) {
            case Hide::esc: SendMessageW(grid, WM_KEYDOWN, VK_ESCAPE, 0); break;
            case Hide::arrow: SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0); break;
            case Hide::click: click({3, 5}); break;
            case Hide::focusLoss: SetFocus(button); break;
        }
        EXPECT_EQ(tipShown(), L"hidden");
        GridCell focus = gridFocusCell(grid);
        EXPECT_EQ(focus.row, h.focus.row);
        EXPECT_EQ(focus.column, h.focus.column);
    }
}

// ---- Drawing ----------------------------------------------------------------

// How many pixel columns inside the cell at (left, top) hold dark text.
int inkedColumns(const Snapshot& s, int left, int top) {
    // Counts the x positions from left+1 to left+57 that have any dark pixel (all three channels
    // below 100) between top+1 and top+27. Each column is counted once, at its first dark pixel.
    int count = 0;
    for (int x = left + 1; x < left + 58; ++x) {
        for (int y = top + 1; y < top + 28; ++y) {
            COLORREF c = s.at(x, y);
            if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The dark pixels of the cell at (left, top), row by row.
std::vector<bool> inkMask(const Snapshot& s, int left, int top) {
    // The same dark-pixel test over the same area, row after row, so two cells can be compared
    // pixel for pixel.
    std::vector<bool> mask;
    for (int y = top + 1; y < top + 28; ++y) {
        for (int x = left + 1; x < left + 58; ++x) {
            COLORREF c = s.at(x, y);
            mask.push_back(GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100);
        }
    }
    return mask;
}

// Each write repaints its cell before it returns, with the pixels that a
// whole paint gives: read back at once, with no message handled in between,
// the window matches the grid as printed.
TEST_F(GridTest, AWriteIsOnTheWindowWhenItReturns) {
    setSpacerWidths();
    // The click puts the focus frame and the selection on (2,5), which the fourth case writes.
    click({2, 5});  // a focus frame and a selection among the written cells
    pumpMessages();
    struct Case {
        const char* what;
        int row, column;
        const char* text;
    };
    const Case cases[] = {
        {"ordinary cell", 1, 1, "1091.36"},
        {"header cell", 0, 5, kYangLao},
        {"header column", 2, 0, kYangLaoBaoXian},
        {"focus cell, selected", 2, 5, "545.68"},
        {"spacer, text cut at its edge", 3, 3, "wider than ten pixels"},
        {"emptied", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValidateRect(grid, nullptr);  // a write that only invalidates shows nothing new
        ASSERT_TRUE(gridSetCellText(grid, c.row, c.column, c.text));
        // differenceFromPrinted gives an empty string when the window matches a full print of the
        // grid.
        EXPECT_EQ(differenceFromPrinted(grid), "");
    }
}

// With redraw off, a fill of every cell only invalidates; redraw on again
// paints it in one paint, before the message returns, and the window then
// shows what a whole paint gives.
int gPaints = 0;
// The only window whose WM_PAINT messages the two hooks count.
HWND gPainted = nullptr;
// A WH_CALLWNDPROC hook sees sent messages, so it counts a WM_PAINT delivered directly, as during
// an immediate update.
LRESULT CALLBACK countSentPaints(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->hwnd == gPainted && sent->message == WM_PAINT) ++gPaints;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
// A WH_GETMESSAGE hook sees messages taken from the queue. Only PM_REMOVE is counted, so a peek
// that leaves WM_PAINT in place is not counted as a paint.
LRESULT CALLBACK countQueuedPaints(int code, WPARAM wParam, LPARAM lParam) {
    const auto* taken = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && taken->hwnd == gPainted && taken->message == WM_PAINT) ++gPaints;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(GridTest, WithRedrawOffAFillPaintsOnce) {
    setSpacerWidths();
    // Pumping first lets earlier paints finish before counting starts.
    pumpMessages();
    gPainted = grid;
    gPaints = 0;
    const HHOOK sent = SetWindowsHookExW(WH_CALLWNDPROC, countSentPaints, nullptr, GetCurrentThreadId());
    const HHOOK queued = SetWindowsHookExW(WH_GETMESSAGE, countQueuedPaints, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(sent && queued);
    SendMessageW(grid, WM_SETREDRAW, FALSE, 0);
    // Every cell is written, headers included, each with a different number (row*100+column).
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column)
            gridSetCellText(grid, row, column, std::to_string(row * 100 + column).c_str());
    EXPECT_EQ(gPaints, 0) << "a write with redraw off paints nothing";
    // The window still shows what it showed before the writes.
    EXPECT_NE(differenceFromPrinted(grid), "") << "nor draws into the window";
    SendMessageW(grid, WM_SETREDRAW, TRUE, 0);
    // Exactly one WM_PAINT, within the WM_SETREDRAW TRUE call itself.
    EXPECT_EQ(gPaints, 1) << "redraw on paints once, at once";
    EXPECT_EQ(differenceFromPrinted(grid), "");
    pumpMessages();
    // Nothing is left invalid for a later paint.
    EXPECT_EQ(gPaints, 1) << "and nothing is left to paint";
    UnhookWindowsHookEx(sent);
    UnhookWindowsHookEx(queued);
}

TEST_F(GridTest, DrawsCellsHeadersLinesSelectionAndFocus) {
    setSpacerWidths();
    // Cells holding "&" and "&&" check that '&' is not treated as a prefix. Cells 9 and 10 each
    // hold one Chinese character.
    gridSetCellText(grid, 1, 6, "&");
    gridSetCellText(grid, 1, 7, "&&");
    gridSetCellText(grid, 1, 9, "\xD1\xF8");   // 养
    gridSetCellText(grid, 1, 10, "\xCF\xD5");  // 险
    click({2, 5});
    const Snapshot s(grid);
    // The snapshot is kWidth-2 wide, so no vertical bar is taking up room.
    ASSERT_EQ(s.width(), kWidth - 2);
    ASSERT_GT(s.height(), 0);

    // Columns 0..4 are 60, 60, 60, 10, 60 pixels: column 5 starts at 250.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF blue = RGB(51, 153, 255);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF line = RGB(192, 192, 192);
    struct Probe {
        const char* what;
        int x, y;
        COLORREF colour;
    };
    // The probes imply rows 30 pixels high, each with its grid line on its last pixel: x 59 ends
    // column 0, y 29 ends row 0, and y 119 ends row 3. Points 250,60 and 308,88 are the inner
    // corners of cell (2,5).
    const Probe probes[] = {
        {"corner cell", 30, 10, face},
        {"row-0 cell", 280, 10, face},
        {"column-0 cell", 30, 75, face},
        {"ordinary cell", 90, 45, white},
        {"spacer cell", 184, 75, white},
        {"selected cell", 270, 75, blue},
        {"focus frame, top left", 250, 60, RGB(0, 0, 0)},
        {"focus frame, bottom right", 308, 88, RGB(0, 0, 0)},
        {"vertical grid line", 59, 45, line},
        {"vertical grid line in the header", 59, 10, line},
        {"horizontal grid line", 90, 29, line},
        {"last row's bottom line", 90, 119, line},
        {"below the last row", 90, 121, white},
        {"beyond the last column", 1130, 10, white},
    };
    for (const Probe& p : probes) {
        // hex prints both colours, so a failure shows the values.
        EXPECT_EQ(hex(s.at(p.x, p.y)), hex(p.colour)) << p.what << " at " << p.x << "," << p.y;
    }

    // "&" is no prefix: "&&" shows two of them, wider than the one of "&".
    EXPECT_GT(inkedColumns(s, 370, 30), inkedColumns(s, 310, 30)) << "\"&&\" was drawn as a prefixed \"&\"";
    EXPECT_GT(inkedColumns(s, 310, 30), 0) << "\"&\" was not drawn";

    // Two Chinese characters look different; two missing-glyph boxes do not.
    // Columns 9 and 10 start at 440 and 500.
    EXPECT_GT(inkedColumns(s, 440, 30), 0);
    // Compares the exact pixel patterns of the two cells, since two characters that cannot be
    // drawn would give identical boxes.
    EXPECT_TRUE(inkMask(s, 440, 30) != inkMask(s, 500, 30))
        << "Chinese drawn as boxes (ANSI code page " << GetACP() << ")";
}

// High contrast on: every colour is the user's; off again: as before.
TEST_F(GridTest, HighContrastDrawsInTheSystemColoursAndSwitchesBack) {
    setSpacerWidths();
    click({2, 5});
    struct Probe {
        const char* what;
        int x, y;
        int sysColour;
    };
    const Probe probes[] = {
        {"row-0 cell", 280, 10, COLOR_BTNFACE},
        {"ordinary cell", 90, 45, COLOR_WINDOW},
        {"selected cell", 270, 75, COLOR_HIGHLIGHT},
        {"focus frame on the selected cell", 250, 60, COLOR_HIGHLIGHTTEXT},
        {"vertical grid line", 59, 45, COLOR_WINDOWTEXT},
        {"beyond the last column", 1130, 10, COLOR_WINDOW},
        {"a mark", 116, 61, COLOR_WINDOWTEXT},
        {"a mark on the selected cell", 305, 62, COLOR_HIGHLIGHTTEXT},
    };
    // Marks on the unselected cell (2,1) and the selected cell (2,5) check both of the mark's
    // colours.
    gridSetCellMark(grid, 2, 1, GRID_MARK_PROBLEM);
    gridSetCellMark(grid, 2, 5, GRID_MARK_PROBLEM);
    {
        // Within this block, once patched() holds, WM_SYSCOLORCHANGE makes the grid repaint, and
        // each probe must equal the system colour listed for it.
        FakeHighContrast on(GetModuleHandleW(nullptr), true);
        ASSERT_TRUE(on.patched());
        SendMessageW(grid, WM_SYSCOLORCHANGE, 0, 0);
        const Snapshot s(grid);
        for (const Probe& p : probes) {
            EXPECT_EQ(hex(s.at(p.x, p.y)), hex(GetSysColor(p.sysColour))) << p.what << " at " << p.x << "," << p.y;
        }
    }
    // After the block, SPI_SETHIGHCONTRAST must bring back the grid's own colours.
    SendMessageW(grid, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    const Snapshot after(grid);
    EXPECT_EQ(hex(after.at(270, 75)), hex(RGB(51, 153, 255))) << "selected cell, high contrast off";
    EXPECT_EQ(hex(after.at(59, 45)), hex(RGB(192, 192, 192))) << "grid line, high contrast off";
    EXPECT_EQ(hex(after.at(116, 61)), hex(kMarkRed)) << "a mark, high contrast off";
}

// ---- Scale ------------------------------------------------------------------

// A cell's place in the grid's client area, as screen readers are told it.
RECT clientCellRect(HWND grid, int row, int column) {
    GridCellFacts facts;
    EXPECT_TRUE(gridCellFacts(grid, row, column, facts));
    RECT r = facts.screen;
    MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(GridTest, AScaleDrawsEveryLengthScaledAndKeepsTextsFocusAndSelection) {
    setSpacerWidths();
    ASSERT_TRUE(gridSetCellText(grid, 2, 1, kYangLao));
    // The checks below expect these two keys to leave the focus cell on (2,2).
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_KEYDOWN, VK_DOWN, 0);
    struct Case {
        int dpi;
        RECT cell21;   // (2,1): left after column 0, top after two rows
        RECT cell322;  // the last cell
    };
    // At 96 DPI, cell (2,1) spans x 60..120 and y 60..90. At 144 every length is ×1.5. At 120 it
    // is ×1.25 and rounds half up: 90→112.5→113 and 1070→1337.5→1338. The 120 case after 144
    // checks that scaling down works too.
    const Case cases[] = {
        {96, {60, 60, 120, 90}, {1070, 90, 1130, 120}},
        {144, {90, 90, 180, 135}, {1605, 135, 1695, 180}},
        {120, {75, 75, 150, 113}, {1338, 113, 1413, 150}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gridSetScale(grid, c.dpi, c.dpi)) << c.dpi;
        // The window is resized by the same factor, so the scaled cells still fit without bars.
        SetWindowPos(grid, nullptr, 0, 0, MulDiv(kWidth, c.dpi, 96), MulDiv(kHeight, c.dpi, 96),
                     SWP_NOMOVE | SWP_NOZORDER);
        pumpMessages();
        EXPECT_TRUE(sameRect(c.cell21, clientCellRect(grid, 2, 1))) << "cell (2,1) at " << c.dpi;
        EXPECT_TRUE(sameRect(c.cell322, clientCellRect(grid, 3, kLastColumn))) << "the last cell at " << c.dpi;
        // Widths stay as set, in 96-DPI units, whatever the scale.
        EXPECT_EQ(gridColumnWidth(grid, 3), 10) << "widths are kept as set, at 96 DPI";
        EXPECT_FALSE(GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) << "no scroll bar at " << c.dpi;
        EXPECT_EQ(cellText(2, 1), kYangLao) << c.dpi;
        const GridCell focus = gridFocusCell(grid);
        EXPECT_EQ(focus.row, 2) << c.dpi;
        EXPECT_EQ(focus.column, 2) << c.dpi;
        RECT selected{};
        EXPECT_TRUE(gridSelection(grid, selected));
        EXPECT_TRUE(sameRect({2, 2, 2, 2}, selected)) << describe(selected) << " at " << c.dpi;
    }
    // A DPI of 0 and a DPI of 5000 are both refused.
    EXPECT_FALSE(gridSetScale(grid, 0, 96)) << "a DPI of 0";
    EXPECT_FALSE(gridSetScale(grid, 5000, 96)) << "a DPI beyond any screen";
}

// Another program can send or post the grid any message. A new scale or
// column width comes only from gridSetScale and gridSetColumnWidth on the
// grid's own thread: sent from another thread, sent directly, or posted, it
// changes nothing.
TEST_F(GridTest, ItsLayoutChangesOnlyThroughItsOwnFunctions) {
    setSpacerWidths();
    const RECT before = clientCellRect(grid, 3, kLastColumn);
    enum class Way { anotherThread, sentDirectly, posted };
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"a scale of 24", GRIDM_SETSCALE, 24, 0},
        {"a scale of 1920", GRIDM_SETSCALE, 1920, 1920},
        {"a scale of 144", GRIDM_SETSCALE, 144, 0},
        {"a spacer column 500 pixels wide", GRIDM_SETCOLUMNWIDTH, 3, 500},
        {"column 1 0 pixels wide", GRIDM_SETCOLUMNWIDTH, 1, 0},
    };
    // Every message is tried by every route: sent from another thread, sent directly, and posted.
    for (const Way way : {Way::anotherThread, Way::sentDirectly, Way::posted}) {
        for (const Case& c : cases) {
            const char* how = way == Way::anotherThread  ? "sent from another thread"
                              : way == Way::sentDirectly ? "sent directly"
                                                         : "posted";
            // A post has no result, so for that route the value stays FALSE.
            LRESULT result = FALSE;
            if (way == Way::anotherThread)
                result = sendFromAnotherThread(grid, c.msg, c.wParam, c.lParam);
            else if (way == Way::sentDirectly)
                result = SendMessageW(grid, c.msg, c.wParam, c.lParam);
            else
                PostMessageW(grid, c.msg, c.wParam, c.lParam);
            pumpMessages();
            EXPECT_EQ(result, FALSE) << c.what << ", " << how;
            EXPECT_TRUE(sameRect(before, clientCellRect(grid, 3, kLastColumn))) << c.what << ", " << how;
            EXPECT_EQ(gridColumnWidth(grid, 3), 10) << c.what << ", " << how;
            EXPECT_EQ(gridColumnWidth(grid, 1), 60) << c.what << ", " << how;
        }
    }
    // Afterwards the grid's own functions still work, and a scale of 120 moves the last cell.
    EXPECT_TRUE(gridSetColumnWidth(grid, 3, 12)) << "the grid's own function still works";
    EXPECT_TRUE(gridSetScale(grid, 120, 0));
    EXPECT_FALSE(sameRect(before, clientCellRect(grid, 3, kLastColumn)));
}

TEST_F(GridTest, TheTextsThatMustStandWholeRaiseTheScaleJustEnough) {
    const std::vector<std::string> figures = {"11761.50", kYangLaoBaoXian};
    HDC screen = GetDC(nullptr);
    // The screen DC's LOGPIXELSY is taken as the system DPI.
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(gridScaleToShow(grid, systemDpi, figures), systemDpi) << "the system's font fits at its own DPI";
    EXPECT_EQ(gridScaleToShow(grid, 2 * systemDpi, figures), 2 * systemDpi) << "a scale that fits stays";
    const std::vector<std::string> wide = {"1234567890.12345"};
    const int dpi = gridScaleToShow(grid, systemDpi, wide);
    ASSERT_GT(dpi, systemDpi) << "a figure wider than a cell";
    // In every column: edge rounding gives some of them a pixel less.
    for (int c = 0; c <= kLastColumn; ++c) gridSetCellText(grid, 2, c, wide[0].c_str());
    // Sets the scale, then counts the columns of row 2 whose GRIDM_GETTEXTROOM reply has a low
    // word greater than its high word.
    auto cutColumns = [&](int scale) {
        gridSetScale(grid, scale, 0);
        int cut = 0;
        for (int c = 0; c <= kLastColumn; ++c) {
            const LRESULT room = SendMessageW(grid, GRIDM_GETTEXTROOM, gridCellParam(2, c), 0);
            cut += LOWORD(room) > HIWORD(room) ? 1 : 0;
        }
        return cut;
    };
    // dpi must be the lowest scale that cuts nothing: at dpi no column cuts, and at dpi-1 at least
    // one does.
    EXPECT_EQ(cutColumns(dpi), 0) << "at " << dpi << " it stands whole in every column";
    EXPECT_GT(cutColumns(dpi - 1), 0) << "at " << dpi - 1 << " some column would cut it";
}

// ---- What screen readers hear -----------------------------------------------
// The grid's events, recorded in this process as a reader would receive them,
// against the sequence that each action must fire.

struct Event {
    DWORD event;
    LONG child;
};

std::vector<Event> gEvents;
HWND gWatched = nullptr;

// Keeps only the five event types these tests expect, and only for the watched grid's client
// object. The child is a cell's child id or CHILDID_SELF.
void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    const bool ours = event == EVENT_OBJECT_FOCUS || event == EVENT_OBJECT_SELECTION ||
                      event == EVENT_OBJECT_SELECTIONWITHIN || event == EVENT_OBJECT_NAMECHANGE ||
                      event == EVENT_OBJECT_DESCRIPTIONCHANGE;
    if (ours && hwnd == gWatched && object == OBJID_CLIENT) gEvents.push_back({event, child});
}

// Formats the events as, for example, "[focus 5, selection 5]", so a failure shows both sequences
// in full.
std::string describeEvents(const std::vector<Event>& events) {
    std::string out;
    for (const Event& e : events) {
        const char* name = e.event == EVENT_OBJECT_FOCUS               ? "focus"
                           : e.event == EVENT_OBJECT_SELECTION         ? "selection"
                           : e.event == EVENT_OBJECT_SELECTIONWITHIN   ? "selection-within"
                           : e.event == EVENT_OBJECT_NAMECHANGE        ? "name"
                           : e.event == EVENT_OBJECT_DESCRIPTIONCHANGE ? "description"
                                                                       : "?";
        out += std::string(out.empty() ? "" : ", ") + name + " " + std::to_string(e.child);
    }
    return "[" + out + "]";
}

TEST_F(GridTest, EachChangeFiresTheEventsThatAReaderNeedsAndNoMore) {
    // The setup writes come before the hook, so their events are not recorded.
    ASSERT_TRUE(gridSetCellText(grid, 2, 1, kYangLao));
    ASSERT_TRUE(gridSetCellNote(grid, 2, 1, kYangLao));
    pumpMessages();
    gWatched = grid;
    // An out-of-context hook delivers its callbacks through this thread's message queue, so the
    // events are only seen after pumpMessages.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, recordEvent,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    struct Case {
        const char* what;
        void (*act)(HWND grid);
        std::vector<Event> expected;
    };
    // An unchanged text, the same note again, or a mark fires nothing. A changed text fires a name
    // change. Moving by key from (1,1) fires focus and then selection on (1,2). Select-all fires
    // selection-within on the grid itself. A new note fires a description change.
    const Case cases[] = {
        {"rewriting an unchanged text", [](HWND g) { gridSetCellText(g, 2, 1, kYangLao); }, {}},
        {"a changed text",
         [](HWND g) { gridSetCellText(g, 2, 1, kYangLaoBaoXian); },
         {{EVENT_OBJECT_NAMECHANGE, gridCellChildId(2, 1)}}},
        {"moving the focus cell by key",
         [](HWND g) { SendMessageW(g, WM_KEYDOWN, VK_RIGHT, 0); },
         {{EVENT_OBJECT_FOCUS, gridCellChildId(1, 2)}, {EVENT_OBJECT_SELECTION, gridCellChildId(1, 2)}}},
        {"selecting every cell",
         [](HWND g) { SendMessageW(g, WM_CHAR, 0x01, 0); },
         {{EVENT_OBJECT_SELECTIONWITHIN, CHILDID_SELF}}},
        {"a new note",
         [](HWND g) { gridSetCellNote(g, 2, 1, kYangLaoBaoXian); },
         {{EVENT_OBJECT_DESCRIPTIONCHANGE, gridCellChildId(2, 1)}}},
        {"the same note again", [](HWND g) { gridSetCellNote(g, 2, 1, kYangLaoBaoXian); }, {}},
        {"a mark", [](HWND g) { gridSetCellMark(g, 2, 1, GRID_MARK_PROBLEM); }, {}},
    };
    for (const Case& c : cases) {
        // Pumping before clearing drops events left over from the previous case.
        pumpMessages();
        gEvents.clear();
        c.act(grid);
        pumpMessages();
        // Comparing the formatted lists checks the order and the count of events as well as their
        // kinds.
        EXPECT_EQ(describeEvents(c.expected), describeEvents(gEvents)) << c.what;
    }
    UnhookWinEvent(hook);
    gWatched = nullptr;
}

}  // namespace
