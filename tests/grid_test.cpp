// The grid control, driven in-process through its messages. The windows are
// real ones, so under Wine these tests need an X display.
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

constexpr int kLastColumn = kGridColumns - 1;

// Code-page-936 bytes.
const char kYangLao[] = "\xD1\xF8\xC0\xCF";                         // 养老
const char kYangLaoBaoXian[] = "\xD1\xF8\xC0\xCF\xB1\xA3\xCF\xD5";  // 养老保险

std::string describe(const RECT& r) {
    return "cols " + std::to_string(r.left) + ".." + std::to_string(r.right) + ", rows " + std::to_string(r.top) +
           ".." + std::to_string(r.bottom);
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"<clipboard not opened>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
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
    const Case cases[] = {
        {4, 0, false},      {0, 23, false}, {-1, 0, false}, {0, -1, false}, {100000, 1, false},
        {1, -65536, false}, {0, 0, true},   {3, 22, true},  {0, 5, true},   {2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell (" + std::to_string(c.row) + "," + std::to_string(c.column) + ")");
        std::wstring before = wholeText();
        ValidateRect(grid, nullptr);
        EXPECT_EQ(gridSetCellText(grid, c.row, c.column, "x"), c.ok);
        if (c.ok) {
            EXPECT_EQ(cellText(c.row, c.column), "x");
            gridSetCellText(grid, c.row, c.column, "");
        } else {
            EXPECT_EQ(wholeText(), before);
            EXPECT_FALSE(GetUpdateRect(grid, nullptr, FALSE)) << "a refused write repainted";
        }
    }
    std::string untouched = "keep";
    EXPECT_FALSE(gridCellText(grid, 4, 0, untouched));
    EXPECT_EQ(untouched, "keep");
}

TEST_F(GridTest, SetColumnWidthKeepsExactlyTheGivenWidth) {
    struct Case {
        int column, width;
        bool ok;
    };
    const Case cases[] = {
        {3, 10, true}, {0, 0, true}, {22, 1, true}, {5, 300, true}, {3, -1, false}, {23, 10, false}, {-1, 10, false},
    };
    auto widths = [&] {
        std::vector<int> w;
        for (int c = 0; c < kGridColumns; ++c) w.push_back(gridColumnWidth(grid, c));
        return w;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width (" + std::to_string(c.column) + "," + std::to_string(c.width) + ")");
        std::vector<int> expected = widths();
        if (c.ok) expected[c.column] = c.width;
        EXPECT_EQ(gridSetColumnWidth(grid, c.column, c.width), c.ok);
        EXPECT_EQ(widths(), expected);
    }
    EXPECT_EQ(gridColumnWidth(grid, 23), -1);
    EXPECT_EQ(gridColumnWidth(grid, 1), 60) << "an untouched column keeps its first width";
}

TEST_F(GridTest, CellTextsAreKeptByteForByte) {
    struct Case {
        const char* name;
        const char* text;
        const char* stored;
    };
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
        ASSERT_TRUE(gridSetCellText(grid, 2, 4, "old"));
        ASSERT_TRUE(gridSetCellText(grid, 2, 4, c.text));
        EXPECT_EQ(cellText(2, 4), c.stored);
    }
}

TEST_F(GridTest, SinkForwardsBothOperations) {
    GridWindowSink sink(grid);
    EXPECT_TRUE(sink.setCellText(1, 1, kYangLao));
    EXPECT_FALSE(sink.setCellText(4, 0, "x"));
    EXPECT_TRUE(sink.setColumnWidth(3, 10));
    EXPECT_FALSE(sink.setColumnWidth(23, 10));
    EXPECT_EQ(cellText(1, 1), kYangLao);
    EXPECT_EQ(gridColumnWidth(grid, 3), 10);

    EXPECT_TRUE(sink.setCellNote(2, 1, kYangLao));
    EXPECT_FALSE(sink.setCellNote(2, 23, "x"));

    GridWindowSink nowhere(nullptr);
    EXPECT_FALSE(nowhere.setCellText(1, 1, "x"));
    EXPECT_FALSE(nowhere.setColumnWidth(3, 10));
    EXPECT_FALSE(nowhere.setCellNote(2, 1, "x"));
}

// ---- The whole table as window text ---------------------------------------

TEST_F(GridTest, WindowTextIsTheTableInTabsAndLines) {
    gridSetCellText(grid, 0, 0, "A");
    gridSetCellText(grid, 1, 22, kYangLaoBaoXian);
    gridSetCellText(grid, 3, 22, "z&");
    const std::wstring tabs(kLastColumn, L'\t');
    const std::wstring expected = L"A" + tabs + L"\r\n" + tabs + L"养老保险\r\n" + tabs + L"\r\n" + tabs + L"z&";
    EXPECT_EQ(SendMessageW(grid, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(wholeText(), expected);
    EXPECT_EQ(windowText(grid), expected);

    EXPECT_FALSE(SendMessageW(grid, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ignored")));
    EXPECT_EQ(wholeText(), expected);
}

TEST_F(GridTest, WindowTextHonoursTheBufferSize) {
    gridSetCellText(grid, 0, 0, kYangLaoBaoXian);
    const std::wstring all = wholeText();
    const size_t capacities[] = {0, 1, 2, 3, 5, all.size(), all.size() + 1, all.size() + 10};
    for (size_t capacity : capacities) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        std::vector<wchar_t> buffer(capacity + 4, L'#');
        LRESULT n = SendMessageW(grid, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()));
        size_t copied = capacity == 0 ? 0 : std::min(all.size(), capacity - 1);
        EXPECT_EQ(n, static_cast<LRESULT>(copied));
        EXPECT_EQ(std::wstring(buffer.data(), copied), all.substr(0, copied));
        if (capacity > 0) {
            EXPECT_EQ(buffer[copied], L'\0');
        }
        for (size_t i = capacity; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], L'#') << "written past the end at " << i;
        }
    }
}

// ---- Scroll bars ------------------------------------------------------------

TEST_F(GridTest, ScrollBarsOnlyWhenTheCellsDoNotFit) {
    auto style = [&] { return GetWindowLongW(grid, GWL_STYLE); };
    EXPECT_TRUE(style() & WS_HSCROLL) << "23 columns of 60 pixels are wider than the grid";

    setSpacerWidths();
    EXPECT_FALSE(style() & WS_HSCROLL) << "1130 pixels of columns fit";
    EXPECT_FALSE(style() & WS_VSCROLL) << "120 pixels of rows fit";
    RECT rc;
    GetClientRect(grid, &rc);
    EXPECT_EQ(rc.right, kWidth - 2);
    EXPECT_EQ(rc.bottom, kHeight - 2);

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
        const LONG before = GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL);
        ShowWindow(grid, SW_HIDE);
        if (c.spacers) {
            setSpacerWidths();
        } else {
            for (int column : {3, 8, 12, 15, 19}) gridSetColumnWidth(grid, column, 60);
        }
        EXPECT_EQ(GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), before) << "no bar changes while hidden";
        ShowWindow(grid, SW_SHOWNA);
        EXPECT_EQ(GetWindowLongW(grid, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), c.bars);
    }
}

TEST_F(GridTest, FocusOnAHiddenColumnScrollsItIntoView) {
    ASSERT_TRUE(GetWindowLongW(grid, GWL_STYLE) & WS_HSCROLL);
    click({1, 20});
    for (int i = 0; i < 5; ++i) SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    GridCell focus = gridFocusCell(grid);
    EXPECT_EQ(focus.column, 22);

    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid, SB_HORZ, &si));
    EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1) << "scrolled to the end";

    // The last column now ends at the client's right edge, where a click must find it.
    RECT rc;
    GetClientRect(grid, &rc);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click({1, 1});
        drag(c.press, c.release, c.keys);
        RECT got = selection();
        EXPECT_TRUE(sameRect(got, c.selected)) << "selected " << describe(got);
        GridCell focus = gridFocusCell(grid);
        EXPECT_EQ(focus.row, c.focus.row);
        EXPECT_EQ(focus.column, c.focus.column);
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
    MSG tab{grid, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(SendMessageW(grid, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTTAB);
    LRESULT plain = SendMessageW(grid, WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(plain & (DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB),
              DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);

    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    BYTE shifted[256];
    std::copy(keys, keys + 256, shifted);
    shifted[VK_SHIFT] = 0x80;
    ASSERT_TRUE(SetKeyboardState(shifted));
    click({2, 5});
    EXPECT_FALSE(SendMessageW(grid, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTTAB);
    SendMessageW(grid, WM_KEYDOWN, VK_TAB, 0);
    GridCell focus = gridFocusCell(grid);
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
    EXPECT_EQ(clipboardText(), L"a\t养老\r\n\t&b ");

    SendMessageW(grid, WM_CHAR, 0x01, 0);  // Ctrl+A
    RECT all{0, 0, kLastColumn, 3};
    EXPECT_TRUE(sameRect(selection(), all)) << describe(selection());
    EXPECT_EQ(gridEditor(grid), nullptr) << "a control character started an edit";
    SendMessageW(grid, WM_CHAR, 0x03, 0);
    EXPECT_EQ(clipboardText(), wholeText());
}

// Ctrl+C copies each cell through the field of the grid's owner (the main
// window quotes a cell that would split a spreadsheet's row); a field from
// anywhere but gridSetCopyField on the grid's own thread is refused.
TEST_F(GridTest, CtrlCCopiesEachCellThroughTheFieldOfItsOwner) {
    gridSetCellText(grid, 2, 1, "80\t00");
    drag({2, 1}, {2, 1});
    SendMessageW(grid, WM_CHAR, 0x03, 0);
    EXPECT_EQ(clipboardText(), L"80\t00") << "without a field, the text as it is";

    static bool called;
    called = false;
    const GridCopyField foreign = [](std::wstring_view text) { return called = true, std::wstring(text); };
    EXPECT_EQ(sendFromAnotherThread(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(foreign)), FALSE);
    EXPECT_EQ(SendMessageW(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(foreign)), FALSE);
    PostMessageW(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(foreign));
    pumpMessages();
    SendMessageW(grid, WM_CHAR, 0x03, 0);
    EXPECT_FALSE(called) << "a field that came from outside was taken";

    ASSERT_TRUE(gridSetCopyField(grid, [](std::wstring_view text) { return tsvField(text); }));
    struct Case {
        const char* text;
        const wchar_t* copied;
    };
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
    EXPECT_NE(wholeText().find(L"\t80\t00\t"), std::wstring::npos);
}

// ---- Editing in place -------------------------------------------------------

TEST_F(GridTest, DoubleClickEditsOnlyOrdinaryCells) {
    setSpacerWidths();
    struct Case {
        GridCell cell;
        bool edits;
    };
    const Case cases[] = {{{2, 1}, true}, {{1, 22}, true}, {{0, 5}, false}, {{2, 0}, false}, {{0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("cell (" + std::to_string(c.cell.row) + "," + std::to_string(c.cell.column) + ")");
        doubleClick(c.cell);
        HWND editor = gridEditor(grid);
        EXPECT_EQ(editor != nullptr, c.edits);
        if (editor) {
            EXPECT_EQ(GetFocus(), editor);
            EXPECT_EQ(GetParent(editor), grid);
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
                SendMessageW(grid, WM_CHAR, L'x', 1);
                break;
        }
        HWND editor = gridEditor(grid);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(windowText(editor), c.opened);
        typeInto(editor, c.typed);
        EXPECT_EQ(cellText(c.cell.row, c.cell.column), "old") << "stored before the edit ended";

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
    ReleaseCapture();
    mouse(WM_MOUSEMOVE, {3, 9}, MK_LBUTTON);
    RECT one{2, 2, 2, 2};
    EXPECT_TRUE(sameRect(selection(), one)) << "dragged on after losing the capture";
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
    EXPECT_FALSE(GetWindowLongW(grid, GWL_STYLE) & WS_HSCROLL);

    // Both operations and more keys while an edit is open.
    doubleClick({2, 2});
    HWND editor = gridEditor(grid);
    ASSERT_NE(editor, nullptr);
    SendMessageW(grid, WM_CHAR, L'q', 1);  // queued for the grid before the editor opened
    EXPECT_TRUE(gridSetCellText(grid, 2, 2, "from the file"));
    EXPECT_TRUE(gridSetColumnWidth(grid, 2, 80));
    SendMessageW(grid, WM_KEYDOWN, VK_F2, 0);
    EXPECT_EQ(gridEditor(grid), editor) << "a second editor was opened";
    EXPECT_EQ(windowText(editor), L"q");

    // Gone while editing: no commit, no crash.
    doubleClick({3, 5});
    ASSERT_NE(gridEditor(grid), nullptr);
    DestroyWindow(grid);
    pumpMessages();
    EXPECT_FALSE(IsWindow(grid));
    EXPECT_FALSE(gridSetCellText(grid, 1, 1, "x"));

    // Gone while holding the mouse.
    HWND other = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, host, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SendMessageW(other, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(90, 45));
    EXPECT_EQ(GetCapture(), other);
    DestroyWindow(other);
    pumpMessages();
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- Notes in a tooltip -------------------------------------------------------

const char kNote21[] = "\xD1\xF8\xC0\xCF\xB1\xA3\xCF\xD5 \xB5\xA5\xCE\xBB\xBD\xBB";  // 养老保险 单位交
const char kNote22[] = "\xD1\xF8\xC0\xCF\n545.68";                                   // 养老\n545.68

TEST_F(GridTest, ANoteShowsItsFirstLineAsTheTitle) {
    setSpacerWidths();
    struct Case {
        const char* name;
        const char* note;  // GBK
        const wchar_t* shown;
    };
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
        SendMessageW(grid, WM_MOUSELEAVE, 0, 0);
    }
}

TEST_F(GridTest, TheTooltipFollowsThePointerFromCellToCell) {
    setSpacerWidths();
    gridSetCellNote(grid, 2, 1, kNote21);
    gridSetCellNote(grid, 2, 2, kNote22);
    EXPECT_EQ(gridTip(grid), nullptr) << "made before anything showed";

    mouse(WM_MOUSEMOVE, {2, 1}, 0);
    EXPECT_EQ(tipShown(), L"hidden") << "shown before the pointer rested";
    hover({2, 1});
    EXPECT_EQ(tipShown(), L"|养老保险 单位交");
    POINT pointer = cellCentre({2, 1});
    EXPECT_TRUE(tipAt({pointer.x, pointer.y + 20})) << "below the pointer";

    mouse(WM_MOUSEMOVE, {2, 2}, 0);
    EXPECT_EQ(tipShown(), L"养老|545.68") << "a shown note follows the pointer at once";
    mouse(WM_MOUSEMOVE, {2, 3}, 0);
    EXPECT_EQ(tipShown(), L"hidden") << "a cell without a note";
    mouse(WM_MOUSEMOVE, {2, 2}, 0);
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
        gridSetColumnWidth(grid, 22, 120);  // room to scroll
        hover({2, 1});
        ASSERT_EQ(tipShown(), L"养老|545.68");
        mouse(c.msg, {2, 1}, c.wParam);
        EXPECT_EQ(tipShown(), L"hidden");
        mouse(WM_LBUTTONUP, {2, 1}, 0);
        if (gridEditor(grid)) SetFocus(grid);
        gridSetColumnWidth(grid, 22, 60);
    }

    hover({2, 1});
    HWND tip = gridTip(grid);
    ASSERT_TRUE(IsWindow(tip));
    DestroyWindow(grid);
    EXPECT_FALSE(IsWindow(tip)) << "the tooltip outlived its grid";
}

TEST_F(GridTest, KeysShowTheFocusCellsNoteAtTheCell) {
    setSpacerWidths();
    gridSetCellNote(grid, 2, 1, kNote21);
    gridSetCellNote(grid, 2, 2, kNote22);
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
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
            EXPECT_EQ(SendMessageW(grid, WM_SYSKEYUP, VK_F10, 0), 0) << "the release is the grid's too";
        }
        shift(false);
        EXPECT_EQ(tipShown(), L"养老|545.68");
        EXPECT_TRUE(tipAt({gridColumnWidth(grid, 0) + gridColumnWidth(grid, 1), 3 * kRowHeight}))
            << "at the cell's bottom-left corner";
    }
    SetKeyboardState(keys);

    click({2, 3});
    SendMessageW(grid, WM_CONTEXTMENU, 0, -1);
    EXPECT_EQ(tipShown(), L"hidden") << "a cell without a note";
    POINT onCell = cellCentre({2, 2});
    ClientToScreen(grid, &onCell);
    SendMessageW(grid, WM_CONTEXTMENU, 0, MAKELPARAM(onCell.x, onCell.y));
    EXPECT_EQ(tipShown(), L"hidden") << "a right click is the parent's";

    enum class Hide { esc, arrow, click, focusLoss };
    struct Hider {
        const char* what;
        Hide how;
        GridCell focus;  // afterwards
    };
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
        const std::vector<COLORREF> now = onWindow(grid);
        const Snapshot printed(grid);
        ASSERT_EQ(now.size(), static_cast<size_t>(printed.width()) * static_cast<size_t>(printed.height()));
        int differing = 0;
        std::string first;
        for (int y = 0; y < printed.height(); ++y) {
            for (int x = 0; x < printed.width(); ++x) {
                COLORREF shown = now[static_cast<size_t>(y) * static_cast<size_t>(printed.width()) + x];
                if (shown == printed.at(x, y)) continue;
                if (differing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + hex(shown) + " on the window, " +
                            hex(printed.at(x, y)) + " printed";
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first;
    }
}

TEST_F(GridTest, DrawsCellsHeadersLinesSelectionAndFocus) {
    setSpacerWidths();
    gridSetCellText(grid, 1, 6, "&");
    gridSetCellText(grid, 1, 7, "&&");
    gridSetCellText(grid, 1, 9, "\xD1\xF8");   // 养
    gridSetCellText(grid, 1, 10, "\xCF\xD5");  // 险
    click({2, 5});
    const Snapshot s(grid);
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
        EXPECT_EQ(hex(s.at(p.x, p.y)), hex(p.colour)) << p.what << " at " << p.x << "," << p.y;
    }

    // "&" is no prefix: "&&" shows two of them, wider than the one of "&".
    EXPECT_GT(inkedColumns(s, 370, 30), inkedColumns(s, 310, 30)) << "\"&&\" was drawn as a prefixed \"&\"";
    EXPECT_GT(inkedColumns(s, 310, 30), 0) << "\"&\" was not drawn";

    // Two Chinese characters look different; two missing-glyph boxes do not.
    // Columns 9 and 10 start at 440 and 500.
    EXPECT_GT(inkedColumns(s, 440, 30), 0);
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
    gridSetCellMark(grid, 2, 1, GRID_MARK_PROBLEM);
    gridSetCellMark(grid, 2, 5, GRID_MARK_PROBLEM);
    {
        FakeHighContrast on(GetModuleHandleW(nullptr), true);
        ASSERT_TRUE(on.patched());
        SendMessageW(grid, WM_SYSCOLORCHANGE, 0, 0);
        const Snapshot s(grid);
        for (const Probe& p : probes) {
            EXPECT_EQ(hex(s.at(p.x, p.y)), hex(GetSysColor(p.sysColour))) << p.what << " at " << p.x << "," << p.y;
        }
    }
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
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_KEYDOWN, VK_DOWN, 0);
    struct Case {
        int dpi;
        RECT cell21;   // (2,1): left after column 0, top after two rows
        RECT cell322;  // the last cell
    };
    const Case cases[] = {
        {96, {60, 60, 120, 90}, {1070, 90, 1130, 120}},
        {144, {90, 90, 180, 135}, {1605, 135, 1695, 180}},
        {120, {75, 75, 150, 113}, {1338, 113, 1413, 150}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gridSetScale(grid, c.dpi, c.dpi)) << c.dpi;
        SetWindowPos(grid, nullptr, 0, 0, MulDiv(kWidth, c.dpi, 96), MulDiv(kHeight, c.dpi, 96),
                     SWP_NOMOVE | SWP_NOZORDER);
        pumpMessages();
        EXPECT_TRUE(sameRect(c.cell21, clientCellRect(grid, 2, 1))) << "cell (2,1) at " << c.dpi;
        EXPECT_TRUE(sameRect(c.cell322, clientCellRect(grid, 3, kLastColumn))) << "the last cell at " << c.dpi;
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
    for (const Way way : {Way::anotherThread, Way::sentDirectly, Way::posted}) {
        for (const Case& c : cases) {
            const char* how = way == Way::anotherThread  ? "sent from another thread"
                              : way == Way::sentDirectly ? "sent directly"
                                                         : "posted";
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
    EXPECT_TRUE(gridSetColumnWidth(grid, 3, 12)) << "the grid's own function still works";
    EXPECT_TRUE(gridSetScale(grid, 120, 0));
    EXPECT_FALSE(sameRect(before, clientCellRect(grid, 3, kLastColumn)));
}

TEST_F(GridTest, TheTextsThatMustStandWholeRaiseTheScaleJustEnough) {
    const std::vector<std::string> figures = {"11761.50", kYangLaoBaoXian};
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(gridScaleToShow(grid, systemDpi, figures), systemDpi) << "the system's font fits at its own DPI";
    EXPECT_EQ(gridScaleToShow(grid, 2 * systemDpi, figures), 2 * systemDpi) << "a scale that fits stays";
    const std::vector<std::string> wide = {"1234567890.12345"};
    const int dpi = gridScaleToShow(grid, systemDpi, wide);
    ASSERT_GT(dpi, systemDpi) << "a figure wider than a cell";
    // In every column: edge rounding gives some of them a pixel less.
    for (int c = 0; c <= kLastColumn; ++c) gridSetCellText(grid, 2, c, wide[0].c_str());
    auto cutColumns = [&](int scale) {
        gridSetScale(grid, scale, 0);
        int cut = 0;
        for (int c = 0; c <= kLastColumn; ++c) {
            const LRESULT room = SendMessageW(grid, GRIDM_GETTEXTROOM, gridCellParam(2, c), 0);
            cut += LOWORD(room) > HIWORD(room) ? 1 : 0;
        }
        return cut;
    };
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

void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    const bool ours = event == EVENT_OBJECT_FOCUS || event == EVENT_OBJECT_SELECTION ||
                      event == EVENT_OBJECT_SELECTIONWITHIN || event == EVENT_OBJECT_NAMECHANGE ||
                      event == EVENT_OBJECT_DESCRIPTIONCHANGE;
    if (ours && hwnd == gWatched && object == OBJID_CLIENT) gEvents.push_back({event, child});
}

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
    ASSERT_TRUE(gridSetCellText(grid, 2, 1, kYangLao));
    ASSERT_TRUE(gridSetCellNote(grid, 2, 1, kYangLao));
    pumpMessages();
    gWatched = grid;
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr, recordEvent,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    struct Case {
        const char* what;
        void (*act)(HWND grid);
        std::vector<Event> expected;
    };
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
        pumpMessages();
        gEvents.clear();
        c.act(grid);
        pumpMessages();
        EXPECT_EQ(describeEvents(c.expected), describeEvents(gEvents)) << c.what;
    }
    UnhookWinEvent(hook);
    gWatched = nullptr;
}

}  // namespace
