// The grid control's operations, window text, scroll bars, selection, keys
// and editing in place, driven in-process through its messages (what it
// shows and says: grid_view_test.cpp). The windows are real ones, so under
// Wine these tests need an X display.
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

// Reads the clipboard's Unicode text so that each Ctrl+C can be checked. It returns a marker
// string when the clipboard cannot be opened, so a failed open shows up in the assertion message.
// It returns an empty string when no Unicode text is present.
std::wstring clipboardText() {
    std::wstring text;
    // After a successful open, CloseClipboard below runs on every path, so later tests can open
    // the clipboard again.
    if (!OpenClipboard(nullptr)) return L"<clipboard not opened>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            // The text is copied before GlobalUnlock, because the pointer is valid only while the
            // handle stays locked.
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// ---- The two operations ----------------------------------------------------

TEST_F(GridTest, SetCellTextChangesOnlyCellsInsideTheGrid) {
    struct Case {
        int row, column;
        bool ok;
    };
    // Rows and columns just past each end, negative values and values far outside must all be
    // refused. The accepted corners (0,0) and (3,22) bound the grid these tests use: rows 0..3 and
    // columns 0..22.
    const Case cases[] = {
        {4, 0, false},      {0, 23, false}, {-1, 0, false}, {0, -1, false}, {100000, 1, false},
        {1, -65536, false}, {0, 0, true},   {3, 22, true},  {0, 5, true},   {2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell (" + std::to_string(c.row) + "," + std::to_string(c.column) + ")");
        // The whole text is saved first, so a refused write can be shown to leave every cell as it
        // was.
        std::wstring before = wholeText();
        // The update region is emptied first, so any invalid area found afterwards was added by
        // this write.
        ValidateRect(grid, nullptr);
        EXPECT_EQ(gridSetCellText(grid, c.row, c.column, "x"), c.ok);
        if (c.ok) {
            EXPECT_EQ(cellText(c.row, c.column), "x");
            // The written cell is emptied again, so the next case's saved text starts from the
            // same table.
            gridSetCellText(grid, c.row, c.column, "");
        } else {
            EXPECT_EQ(wholeText(), before);
            // GetUpdateRect with FALSE only reports. A nonzero result means the refused write
            // invalidated part of the window.
            EXPECT_FALSE(GetUpdateRect(grid, nullptr, FALSE)) << "a refused write repainted";
        }
    }
    // A read from a row outside the grid must fail and leave the caller's string as it was, rather
    // than clearing it.
    std::string untouched = "keep";
    EXPECT_FALSE(gridCellText(grid, 4, 0, untouched));
    EXPECT_EQ(untouched, "keep");
}

TEST_F(GridTest, SetColumnWidthKeepsExactlyTheGivenWidth) {
    struct Case {
        int column, width;
        bool ok;
    };
    // Widths of 0 and 300 are accepted. A negative width is refused, and so are columns -1 and 23.
    const Case cases[] = {
        {3, 10, true}, {0, 0, true}, {22, 1, true}, {5, 300, true}, {3, -1, false}, {23, 10, false}, {-1, 10, false},
    };
    // Every column's width is read, so each case compares the whole row of widths and catches a
    // write that lands on a neighbouring column.
    auto widths = [&] {
        std::vector<int> w;
        for (int c = 0; c < kGridColumns; ++c) w.push_back(gridColumnWidth(grid, c));
        return w;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width (" + std::to_string(c.column) + "," + std::to_string(c.width) + ")");
        std::vector<int> expected = widths();
        // Only an accepted case changes the expected widths. A refused one must leave all of them
        // equal to what they were before.
        if (c.ok) expected[c.column] = c.width;
        EXPECT_EQ(gridSetColumnWidth(grid, c.column, c.width), c.ok);
        EXPECT_EQ(widths(), expected);
    }
    // Reading the width of a column outside the grid gives -1.
    EXPECT_EQ(gridColumnWidth(grid, 23), -1);
    // No case sets column 1, so it must still have its starting width of 60.
    EXPECT_EQ(gridColumnWidth(grid, 1), 60) << "an untouched column keeps its first width";
}

TEST_F(GridTest, CellTextsAreKeptByteForByte) {
    struct Case {
        const char* name;
        const char* text;
        const char* stored;
    };
    // The grid must store text exactly as given. Spaces are not trimmed, '&' is not treated as a
    // prefix, number text is not reformatted, and a lone lead byte is kept even though it
    // completes no character.
    const Case cases[] = {
        {"empty text empties", "", ""},
        {"null is the empty text", nullptr, ""},
        {"ampersand", "a&b&", "a&b&"},
        {"leading and trailing spaces", "  8000  ", "  8000  "},
        {"number text not reformatted", "1280.50", "1280.50"},
        {"GBK", kYangLaoBaoXian, kYangLaoBaoXian},
        {"lone GBK lead byte", "\x81", "\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "old" is written first, so each case proves that its own text, including null and empty,
        // replaced an existing one.
        ASSERT_TRUE(gridSetCellText(grid, 2, 4, "old"));
        ASSERT_TRUE(gridSetCellText(grid, 2, 4, c.text));
        EXPECT_EQ(cellText(2, 4), c.stored);
    }
}

TEST_F(GridTest, SinkForwardsBothOperations) {
    // A sink bound to the grid window. Each call must return what the matching grid function
    // returns for the same cell or column.
    GridWindowSink sink(grid);
    EXPECT_TRUE(sink.setCellText(1, 1, kYangLao));
    EXPECT_FALSE(sink.setCellText(4, 0, "x"));
    EXPECT_TRUE(sink.setColumnWidth(3, 10));
    EXPECT_FALSE(sink.setColumnWidth(23, 10));
    EXPECT_EQ(cellText(1, 1), kYangLao);
    EXPECT_EQ(gridColumnWidth(grid, 3), 10);

    EXPECT_TRUE(sink.setCellNote(2, 1, kYangLao));
    EXPECT_FALSE(sink.setCellNote(2, 23, "x"));

    // A sink with a null window returns false for all three operations.
    GridWindowSink nowhere(nullptr);
    EXPECT_FALSE(nowhere.setCellText(1, 1, "x"));
    EXPECT_FALSE(nowhere.setColumnWidth(3, 10));
    EXPECT_FALSE(nowhere.setCellNote(2, 1, "x"));
}

// ---- The whole table as window text ---------------------------------------

TEST_F(GridTest, WindowTextIsTheTableInTabsAndLines) {
    // Only cells (0,0), (1,22) and (3,22) hold text; every other cell is empty.
    gridSetCellText(grid, 0, 0, "A");
    gridSetCellText(grid, 1, 22, kYangLaoBaoXian);
    gridSetCellText(grid, 3, 22, "z&");
    // Within a row, kLastColumn tabs separate the cells. Rows are joined by CRLF, and no line end
    // follows the last row.
    const std::wstring tabs(kLastColumn, L'\t');
    const std::wstring expected = L"A" + tabs + L"\r\n" + tabs + L"养老保险\r\n" + tabs + L"\r\n" + tabs + L"z&";
    // WM_GETTEXTLENGTH must equal the full text's length in UTF-16 units, with no terminator
    // counted.
    EXPECT_EQ(SendMessageW(grid, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(wholeText(), expected);
    EXPECT_EQ(windowText(grid), expected);

    // WM_SETTEXT returns FALSE and leaves the table unchanged: the window text can be read but not
    // written.
    EXPECT_FALSE(SendMessageW(grid, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ignored")));
    EXPECT_EQ(wholeText(), expected);
}

TEST_F(GridTest, WindowTextHonoursTheBufferSize) {
    gridSetCellText(grid, 0, 0, kYangLaoBaoXian);
    const std::wstring all = wholeText();
    // The capacities cover zero, room for only a terminator, small sizes that cut inside the text,
    // exactly the text's length (one short of room for the terminator), and more than enough.
    const size_t capacities[] = {0, 1, 2, 3, 5, all.size(), all.size() + 1, all.size() + 10};
    for (size_t capacity : capacities) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        // Four '#' guard slots after the stated capacity catch any write beyond the size the
        // message was given.
        std::vector<wchar_t> buffer(capacity + 4, L'#');
        LRESULT n = SendMessageW(grid, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()));
        // Capacity 0 copies nothing. Otherwise at most capacity-1 characters are copied, so the
        // terminator fits. For example, capacity 3 copies 2 characters and puts L'\0' at index 2.
        size_t copied = capacity == 0 ? 0 : std::min(all.size(), capacity - 1);
        EXPECT_EQ(n, static_cast<LRESULT>(copied));
        EXPECT_EQ(std::wstring(buffer.data(), copied), all.substr(0, copied));
        if (capacity > 0) {
            EXPECT_EQ(buffer[copied], L'\0');
        }
        // Every slot from the capacity onwards must still hold '#'.
        for (size_t i = capacity; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], L'#') << "written past the end at " << i;
        }
    }
}

// ---- Scroll bars ------------------------------------------------------------

TEST_F(GridTest, ScrollBarsOnlyWhenTheCellsDoNotFit) {
    // The style is read fresh each time, because the grid adds and drops WS_HSCROLL and WS_VSCROLL
    // as the widths change.
    auto style = [&] { return GetWindowLongW(grid, GWL_STYLE); };
    EXPECT_TRUE(style() & WS_HSCROLL) << "23 columns of 60 pixels are wider than the grid";

    setSpacerWidths();
    EXPECT_FALSE(style() & WS_HSCROLL) << "1130 pixels of columns fit";
    EXPECT_FALSE(style() & WS_VSCROLL) << "120 pixels of rows fit";
    RECT rc;
    GetClientRect(grid, &rc);
    // Without bars, the client area is the window's size less 2 in each direction, so the check
    // shows that no bar takes up room, not just that a style bit is clear.
    EXPECT_EQ(rc.right, kWidth - 2);
    EXPECT_EQ(rc.bottom, kHeight - 2);

    // Going from 61 to 62 pixels crosses the limit. At 62 the columns total 1132 pixels and need a
    // bar; at 61 they total 1131 and fit.
    gridSetColumnWidth(grid, 22, 62);  // 1132 pixels: one too many
    EXPECT_TRUE(style() & WS_HSCROLL);
    gridSetColumnWidth(grid, 22, 61);
    EXPECT_FALSE(style() & WS_HSCROLL);
}

// The program sets its columns while the grid is still hidden: the bars wait
// for the show, and then fit the columns as they are.
TEST_F(GridTest, AHiddenGridTakesItsScrollBarsWhenItShows) {
    struct Case {
        const char* name;
        bool spacers;  // the spacer widths, else 60 pixels for every column
        LONG bars;
    };
    // Below a horizontal bar the four rows no longer fit: the bars come in pairs.
    const Case cases[] = {
        {"default widths", false, WS_HSCROLL | WS_VSCROLL},
        {"spacer widths", true, 0},
        {"default widths again", false, WS_HSCROLL | WS_VSCROLL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bars as they were before hiding. Widths set while the grid is hidden must leave them
        // alone until it shows.
        const LONG before = GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL);
        ShowWindow(grid, SW_HIDE);
        if (c.spacers) {
            setSpacerWidths();
        } else {
            // Columns 3, 8, 12, 15 and 19 go back to 60 pixels, which gives every column 60, the
            // layout named in the default cases.
            for (int column : {3, 8, 12, 15, 19}) gridSetColumnWidth(grid, column, 60);
        }
        EXPECT_EQ(GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), before) << "no bar changes while hidden";
        // SW_SHOWNA shows the grid without activating it. Showing is the moment the grid must
        // recompute its bars.
        ShowWindow(grid, SW_SHOWNA);
        EXPECT_EQ(GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), c.bars);
    }
}

TEST_F(GridTest, FocusOnAHiddenColumnScrollsItIntoView) {
    // The test relies on the default widths leaving some columns past the right edge.
    ASSERT_TRUE(GetWindowLongW(grid, GWL_STYLE) & WS_HSCROLL);
    click({1, 20});
    // From column 20, two Right presses reach column 22, and the remaining three must leave the
    // focus there.
    for (int i = 0; i < 5; ++i) SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    GridCell focus = gridFocusCell(grid);
    EXPECT_EQ(focus.column, 22);

    // SIF_ALL fills in the range, page and position, which the end position below is computed
    // from.
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid, SB_HORZ, &si));
    // A scroll bar is at its end when nPos = nMax - nPage + 1. For example, with a range of
    // 0..1379 and a page of 1128, the end position is 252.
    EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1) << "scrolled to the end";

    // The last column now ends at the client's right edge, where a click must find it.
    RECT rc;
    GetClientRect(grid, &rc);
    // The press and release are 5 pixels in from the right edge at y 45, a point the checks below
    // expect to fall in row 1.
    SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right - 5, 45));
    SendMessageW(grid, WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 5, 45));
    focus = gridFocusCell(grid);
    EXPECT_EQ(focus.row, 1);
    EXPECT_EQ(focus.column, 22);
}

// ---- Selection and keys -----------------------------------------------------

TEST_F(GridTest, MouseSelectsCellsBlocksRowsAndColumns) {
    setSpacerWidths();
    struct Case {
        const char* name;
        GridCell press, release;
        WPARAM keys;
        RECT selected;  // left/right = columns, top/bottom = rows, inclusive
        GridCell focus;
    };
    // Each case starts from a click on (1,1).
    const Case cases[] = {
        {"one cell", {2, 5}, {2, 5}, 0, {5, 2, 5, 2}, {2, 5}},
        {"block", {1, 2}, {3, 4}, 0, {2, 1, 4, 3}, {1, 2}},
        {"block dragged up and left", {3, 4}, {1, 2}, 0, {2, 1, 4, 3}, {3, 4}},
        {"drag stops at the header row", {3, 3}, {0, 3}, 0, {3, 1, 3, 3}, {3, 3}},
        {"drag stops at the header column", {2, 3}, {2, 0}, 0, {1, 2, 3, 2}, {2, 3}},
        {"shift-click extends from the focus cell", {3, 4}, {3, 4}, MK_SHIFT, {1, 1, 4, 3}, {1, 1}},
        {"row-0 cell selects its column", {0, 5}, {0, 5}, 0, {5, 0, 5, 3}, {1, 5}},
        {"drag along row 0 selects columns", {0, 5}, {0, 7}, 0, {5, 0, 7, 3}, {1, 5}},
        {"column-0 cell selects its row", {2, 0}, {2, 0}, 0, {0, 2, 22, 2}, {2, 1}},
        {"corner selects every cell", {0, 0}, {0, 0}, 0, {0, 0, 22, 3}, {1, 1}},
    };
    // Each case starts with a click on (1,1), so shift-click extends from that focus cell.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click({1, 1});
        drag(c.press, c.release, c.keys);
        RECT got = selection();
        EXPECT_TRUE(sameRect(got, c.selected)) << "selected " << describe(got);
        GridCell focus = gridFocusCell(grid);
        EXPECT_EQ(focus.row, c.focus.row);
        EXPECT_EQ(focus.column, c.focus.column);
        // After the release, no window may still hold the mouse capture.
        EXPECT_EQ(GetCapture(), nullptr) << "the mouse was not released";
    }
}

TEST_F(GridTest, KeysMoveTheFocusCellWithinTheOrdinaryCells) {
    setSpacerWidths();
    struct Case {
        GridCell from;
        UINT key;
        GridCell to;
    };
    // Left and Up from (1,1) stay put, because row 0 and column 0 are headers. Right and Down from
    // (3,22) also stay. Tab from the end of row 1 wraps to (2,1), and Tab from the last cell
    // stays.
    const Case cases[] = {
        {{1, 1}, VK_LEFT, {1, 1}},  {{1, 1}, VK_UP, {1, 1}},      {{1, 1}, VK_DOWN, {2, 1}},
        {{2, 5}, VK_RIGHT, {2, 6}}, {{3, 22}, VK_RIGHT, {3, 22}}, {{3, 22}, VK_DOWN, {3, 22}},
        {{2, 5}, VK_TAB, {2, 6}},   {{1, 22}, VK_TAB, {2, 1}},    {{3, 22}, VK_TAB, {3, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " from (" + std::to_string(c.from.row) + "," +
                     std::to_string(c.from.column) + ")");
        click(c.from);
        SendMessageW(grid, WM_KEYDOWN, c.key, 0);
        GridCell focus = gridFocusCell(grid);
        EXPECT_EQ(focus.row, c.to.row);
        EXPECT_EQ(focus.column, c.to.column);
        RECT single{c.to.column, c.to.row, c.to.column, c.to.row};
        EXPECT_TRUE(sameRect(selection(), single)) << "the selection follows the focus cell";
    }
}

TEST_F(GridTest, TabIsKeptButShiftTabIsLeftToTheParent) {
    setSpacerWidths();
    // A Tab key-down message, passed as the lParam of WM_GETDLGCODE in the way a dialog asks which
    // keys a control wants.
    MSG tab{grid, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(SendMessageW(grid, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTTAB);
    // Without a message, the grid must still want arrows, characters and Tab. It may set other
    // bits, so only these three are compared.
    LRESULT plain = SendMessageW(grid, WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(plain & (DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB),
              DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);

    // The real keyboard state is saved, so it can be put back after Shift has been faked as held.
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    BYTE shifted[256];
    std::copy(keys, keys + 256, shifted);
    // The high bit, 0x80, marks a key as down.
    shifted[VK_SHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(shifted));
    click({2, 5});
    // With Shift held, the grid no longer asks for Tab, so Shift+Tab is left to the parent.
    EXPECT_FALSE(SendMessageW(grid, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTTAB);
    SendMessageW(grid, WM_KEYDOWN, VK_TAB, 0);
    GridCell focus = gridFocusCell(grid);
    // The state is restored before the checks, so a failed expectation cannot leave Shift held for
    // later tests.
    SetKeyboardState(keys);
    EXPECT_EQ(focus.row, 2);
    EXPECT_EQ(focus.column, 5) << "Shift+Tab moved the focus cell";
}

TEST_F(GridTest, CtrlASelectsAllAndCtrlCCopiesTheBlock) {
    setSpacerWidths();
    gridSetCellText(grid, 1, 1, "a");
    gridSetCellText(grid, 1, 2, kYangLao);
    gridSetCellText(grid, 2, 2, "&b ");
    gridSetCellText(grid, 3, 3, "outside");

    drag({1, 1}, {2, 2});
    SendMessageW(grid, WM_CHAR, 0x03, 0);  // Ctrl+C as TranslateMessage delivers it
    // A 2x2 block is copied as rows joined by CRLF and cells joined by tabs. Cell (2,1) is empty,
    // so the second row begins with a tab. Cell (3,3) lies outside the block and is not copied.
    EXPECT_EQ(clipboardText(), L"a\t养老\r\n\t&b ");

    SendMessageW(grid, WM_CHAR, 0x01, 0);  // Ctrl+A
    // Select-all includes the headers: rows 0..3 and columns 0..kLastColumn.
    RECT all{0, 0, kLastColumn, 3};
    EXPECT_TRUE(sameRect(selection(), all)) << describe(selection());
    EXPECT_EQ(gridEditor(grid), nullptr) << "a control character started an edit";
    SendMessageW(grid, WM_CHAR, 0x03, 0);
    // Copying everything gives exactly the window text.
    EXPECT_EQ(clipboardText(), wholeText());
}

// Ctrl+C copies each cell through the field of the grid's owner (the main
// window quotes a cell that would split a spreadsheet's row); a field from
// anywhere but gridSetCopyField on the grid's own thread is refused.
TEST_F(GridTest, CtrlCCopiesEachCellThroughTheFieldOfItsOwner) {
    gridSetCellText(grid, 2, 1, "80\t00");
    drag({2, 1}, {2, 1});
    SendMessageW(grid, WM_CHAR, 0x03, 0);
    // Before any field is set, the copy is the raw text, including its tab.
    EXPECT_EQ(clipboardText(), L"80\t00") << "without a field, the text as it is";

    // The flag is static so that a lambda without captures can set it. Such a lambda converts to a
    // plain function pointer, which is then cast to an LPARAM.
    static bool called;
    called = false;
    const GridCopyField foreign = [](std::wstring_view text) { return called = true, std::wstring(text); };
    // Three routes around gridSetCopyField are tried: a send from another thread, a direct send
    // and a post. Both sends must return FALSE.
    EXPECT_EQ(sendFromAnotherThread(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(foreign)), FALSE);
    EXPECT_EQ(SendMessageW(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(foreign)), FALSE);
    PostMessageW(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(foreign));
    // Lets the posted message be handled before the copy.
    pumpMessages();
    SendMessageW(grid, WM_CHAR, 0x03, 0);
    EXPECT_FALSE(called) << "a field that came from outside was taken";

    ASSERT_TRUE(gridSetCopyField(grid, [](std::wstring_view text) { return tsvField(text); }));
    struct Case {
        const char* text;
        const wchar_t* copied;
    };
    // A tab, a quote or a CRLF makes the copy quoted, and a quote inside is doubled. Plain text,
    // even with single quotes, is copied as it is.
    const Case cases[] = {
        {"80\t00", L"\"80\t00\""},
        {"6\"8", L"\"6\"\"8\""},
        {"a\r\nb", L"\"a\r\nb\""},
        {"'plain' 8000", L"'plain' 8000"},
    };
    for (const Case& c : cases) {
        gridSetCellText(grid, 2, 1, c.text);
        drag({2, 1}, {2, 1});
        SendMessageW(grid, WM_CHAR, 0x03, 0);
        EXPECT_EQ(clipboardText(), c.copied) << c.text;
    }
    // The window's own text stays plain.
    gridSetCellText(grid, 2, 1, "80\t00");
    // The window text does not go through the field: the cell's text, tab included, still sits
    // between plain column separators.
    EXPECT_NE(wholeText().find(L"\t80\t00\t"), std::wstring::npos);
}

// ---- Editing in place -------------------------------------------------------

TEST_F(GridTest, DoubleClickEditsOnlyOrdinaryCells) {
    setSpacerWidths();
    struct Case {
        GridCell cell;
        bool edits;
    };
    // Only ordinary cells open an editor. A header-row cell, a header-column cell and the corner
    // do not.
    const Case cases[] = {{{2, 1}, true}, {{1, 22}, true}, {{0, 5}, false}, {{2, 0}, false}, {{0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cell (" + std::to_string(c.cell.row) + "," + std::to_string(c.cell.column) + ")");
        doubleClick(c.cell);
        HWND editor = gridEditor(grid);
        EXPECT_EQ(editor != nullptr, c.edits);
        if (editor) {
            // The editor takes the keyboard focus and is a child window of the grid.
            EXPECT_EQ(GetFocus(), editor);
            EXPECT_EQ(GetParent(editor), grid);
            // Moving the focus back to the grid closes the editor.
            SetFocus(grid);
            EXPECT_EQ(gridEditor(grid), nullptr);
        }
    }
}

TEST_F(GridTest, EditStartsAndCommitsOnFocusLoss) {
    setSpacerWidths();
    enum class Start { doubleClick, f2, typing };
    struct Case {
        const char* name;
        Start start;
        GridCell cell;
        std::wstring opened;  // the editor's text once open
        std::wstring typed;
        std::string stored;  // GBK bytes
    };
    // Double-click and F2 open the editor with the old text, and the typing is appended to it. A
    // typed character opens the editor holding only that character. The stored values are GBK
    // bytes.
    const Case cases[] = {
        {"double-click keeps the text", Start::doubleClick, {2, 1}, L"old", L" 养老", "old \xD1\xF8\xC0\xCF"},
        {"F2 keeps the text", Start::f2, {1, 4}, L"old", L"&1", "old&1"},
        {"a typed character replaces the text", Start::typing, {2, 3}, L"x", L"保险", "x\xB1\xA3\xCF\xD5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gridSetCellText(grid, c.cell.row, c.cell.column, "old");
        switch (c.start) {
            case Start::doubleClick: doubleClick(c.cell); break;
            case Start::f2:
                click(c.cell);
                SendMessageW(grid, WM_KEYDOWN, VK_F2, 0);
                break;
            case Start::typing:
                click(c.cell);
                // The lParam of 1 is a repeat count of one, as a real WM_CHAR carries.
                SendMessageW(grid, WM_CHAR, L'x', 1);
                break;
        }
        HWND editor = gridEditor(grid);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(windowText(editor), c.opened);
        typeInto(editor, c.typed);
        // Typing alone stores nothing: the cell changes only when the edit ends.
        EXPECT_EQ(cellText(c.cell.row, c.cell.column), "old") << "stored before the edit ended";

        // Moving the focus to the button ends the edit. The editor window is destroyed, the focus
        // stays on the button, and the typed text is stored.
        SetFocus(button);
        EXPECT_EQ(gridEditor(grid), nullptr);
        EXPECT_FALSE(IsWindow(editor));
        EXPECT_EQ(GetFocus(), button);
        EXPECT_EQ(cellText(c.cell.row, c.cell.column), c.stored);
        SetFocus(grid);
    }
}

TEST_F(GridTest, TabInTheEditorCommitsAndMovesRight) {
    setSpacerWidths();
    doubleClick({2, 1});
    HWND editor = gridEditor(grid);
    ASSERT_NE(editor, nullptr);
    typeInto(editor, L"7");
    // Tab sent to the editor stores its text, closes it and moves the focus cell one column right,
    // with the keyboard focus back on the grid.
    SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(gridEditor(grid), nullptr);
    EXPECT_EQ(GetFocus(), grid) << "the focus went nowhere when the editor closed";
    EXPECT_EQ(cellText(2, 1), "7");
    GridCell focus = gridFocusCell(grid);
    EXPECT_EQ(focus.row, 2);
    EXPECT_EQ(focus.column, 2);
}

TEST_F(GridTest, SurvivesMessagesInAnyOrder) {
    setSpacerWidths();
    // Mouse messages without a press, far outside, and with the capture lost.
    SendMessageW(grid, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    SendMessageW(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-300, 32000));
    SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1132, 124));
    SendMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(-1, -1));
    mouse(WM_LBUTTONDOWN, {2, 2}, MK_LBUTTON);
    // The press takes the capture and then loses it. The following drag move must not extend the
    // selection past (2,2).
    ReleaseCapture();
    mouse(WM_MOUSEMOVE, {3, 9}, MK_LBUTTON);
    RECT one{2, 2, 2, 2};
    EXPECT_TRUE(sameRect(selection(), one)) << "dragged on after losing the capture";
    // WM_GETTEXT is sent with a nonzero size but a null buffer.
    SendMessageW(grid, WM_GETTEXT, 10, 0);
    SendMessageW(grid, WM_HSCROLL, SB_THUMBTRACK, 0);
    SendMessageW(grid, WM_VSCROLL, SB_BOTTOM, 0);

    // A column as wide as an int allows, scrolled to its end and back.
    EXPECT_TRUE(gridSetColumnWidth(grid, 21, INT_MAX));
    EXPECT_EQ(gridColumnWidth(grid, 21), INT_MAX);
    SendMessageW(grid, WM_HSCROLL, SB_BOTTOM, 0);
    UpdateWindow(grid);
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_KEYDOWN, VK_LEFT, 0);
    UpdateWindow(grid);
    EXPECT_TRUE(gridSetColumnWidth(grid, 21, 60));
    // Back at 60 pixels the spacer layout fits again, so the horizontal bar must go.
    EXPECT_FALSE(GetWindowLongW(grid, GWL_STYLE) & WS_HSCROLL);

    // Both operations and more keys while an edit is open.
    doubleClick({2, 2});
    HWND editor = gridEditor(grid);
    ASSERT_NE(editor, nullptr);
    // Sent after the editor is open, this character must end up as the editor's whole text, as the
    // check below expects.
    SendMessageW(grid, WM_CHAR, L'q', 1);  // queued for the grid before the editor opened
    // Writing a cell and setting a width both succeed while an edit is open. The write does not
    // replace the editor's text.
    EXPECT_TRUE(gridSetCellText(grid, 2, 2, "from the file"));
    EXPECT_TRUE(gridSetColumnWidth(grid, 2, 80));
    SendMessageW(grid, WM_KEYDOWN, VK_F2, 0);
    // F2 must leave the editor that is already open in place.
    EXPECT_EQ(gridEditor(grid), editor) << "a second editor was opened";
    EXPECT_EQ(windowText(editor), L"q");

    // Gone while editing: no commit, no crash.
    doubleClick({3, 5});
    ASSERT_NE(gridEditor(grid), nullptr);
    // The grid is destroyed while an edit is open. Pumping lets any messages left for it run. A
    // later write to the dead handle then fails.
    DestroyWindow(grid);
    pumpMessages();
    EXPECT_FALSE(IsWindow(grid));
    EXPECT_FALSE(gridSetCellText(grid, 1, 1, "x"));

    // Gone while holding the mouse.
    HWND other = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, host, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    // A press takes the capture. Destroying the window must release it.
    SendMessageW(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(90, 45));
    EXPECT_EQ(GetCapture(), other);
    DestroyWindow(other);
    pumpMessages();
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
