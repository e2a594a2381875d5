// grid_internal: what the grid's own files share; beyond them only the test
// of the grid's parts (tests/grid_parts_test.cpp) includes it. The grid is
// one window class in several files, one mechanism each:
//   grid.cpp            the window procedure, the public messages, the
//                       selection, the keys and the mouse
//   grid_layout.cpp     fonts, scale, geometry and scrolling
//   grid_paint.cpp      colours and the one paint routine, through a back buffer
//   grid_tip.cpp        the tooltip that shows a cell's note, with its pointer
//                       and keyboard triggers
//   grid_editor.cpp     the in-place editor
//   grid_accessible.cpp the grid as screen readers see it (MSAA), and the
//                       facts of a cell that its objects ask for
//   grid_automation.cpp the same through UI Automation, with the headings
//   grid_thread_call.cpp work that other threads hand the grid's thread
// Its whole state is one GridInfo, reached from the window handle, with its
// fields grouped by the mechanism that owns them.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "shell/grid.h"
#include "shell/layout_scale.h"

struct IRawElementProviderSimple;

namespace grid_internal {

constexpr int kRows = kGridRows;
constexpr int kColumns = kGridColumns;
constexpr int kLastRow = kRows - 1;
constexpr int kLastColumn = kColumns - 1;
constexpr int kFirstScrollableRow = 1;     // row 0 is the fixed header row
constexpr int kFirstScrollableColumn = 1;  // column 0 is the fixed header column
// Lengths at 96 DPI; the grid draws them at its layout scale (layoutDpi).
constexpr int kRowHeight = 30;
constexpr int kInitialColumnWidth = 60;
constexpr int kTextMargin = 3;         // left of a cell's text
constexpr int kScrollLinePixels = 20;  // one click on a scroll bar arrow
constexpr int kWidestDrawnColumn = 1 << 20;

constexpr COLORREF kGridLineColour = RGB(192, 192, 192);
constexpr COLORREF kCellBackground = RGB(255, 255, 255);
constexpr COLORREF kCellTextColour = RGB(0, 0, 0);
constexpr COLORREF kBeyondCellsColour = RGB(255, 255, 255);
constexpr COLORREF kSelectedBackground = RGB(51, 153, 255);
constexpr COLORREF kSelectedTextColour = RGB(0, 0, 0);
constexpr COLORREF kFocusFrameColour = RGB(0, 0, 0);
constexpr COLORREF kMarkColour = RGB(0xD0, 0x20, 0x20);
constexpr int kMarkSize = 7;  // the legs of a problem mark's triangle
// A hint's mark: the outline of a larger triangle in a calm amber, so that it
// tells itself from a problem's by its shape as well as its colour.
constexpr COLORREF kHintMarkColour = RGB(0xB0, 0x68, 0x00);
constexpr int kHintMarkSize = 9;
constexpr int kHintMarkLine = 1;
constexpr int kFixedBackgroundSysColour = COLOR_BTNFACE;
constexpr int kFixedTextSysColour = COLOR_WINDOWTEXT;

// The colours a paint uses: the fixed ones above, or with high contrast on
// the user's own system colours throughout.
struct Palette {
    COLORREF gridLine;
    COLORREF cell;
    COLORREF cellText;
    COLORREF beyondCells;
    COLORREF selected;
    COLORREF selectedText;
    COLORREF fixed;
    COLORREF fixedText;
    COLORREF mark;
    COLORREF hintMark;
    // The focus frame and the marks in the cell's text colour, so that they
    // show on any background.
    bool frameInTextColour;
};

constexpr UINT kCellTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Inclusive cell indexes.
struct CellRange {
    int top;
    int left;
    int bottom;
    int right;
};

inline bool operator==(const CellRange& a, const CellRange& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

constexpr CellRange kEveryCell{0, 0, kLastRow, kLastColumn};

enum class DragMode { none, cells, columns, rows };

// What the tooltip shows: nothing, the note under the pointer, or the focus
// cell's note asked for by key (or shown for a mark the focus moved onto).
enum class TipMode { hidden, mouse, keyboard };

constexpr GridCell kNoCell{-1, -1};

// Sizes, scale and view. Widths are kept at 96 DPI and drawn at layoutDpi:
// lengths of n pixels at 96 DPI are drawn scaledPixels(n, layoutDpi) long.
struct GridGeometry {
    std::array<int, kColumns> widths;
    int layoutDpi = kBaseDpi;
    int scrollX = 0;  // pixels of the scrollable columns hidden on the left
    int scrollY = 0;  // pixels of the scrollable rows hidden above
    bool updatingScrollBars = false;
};

// The system's message font, made for `dpi` (0: as the system gives it).
struct GridFonts {
    HFONT text = nullptr;
    HFONT cjk = nullptr;  // for texts that `text` cannot show; may be `text` itself
    bool owned = false;
    int dpi = 0;
    int editorHeight = 0;  // one line of `cjk`, with room for the caret
};

// The in-place editor while an edit runs.
struct GridEditor {
    HWND window = nullptr;  // null whenever no edit is running
    GridCell cell{};
    WNDPROC baseProc = nullptr;
};

// The off-screen bitmap that every paint goes through, kept from one paint
// to the next: a cell write repaints one cell, and making a DC and a bitmap
// for each would cost more than the drawing.
struct GridBackBuffer {
    HDC dc = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    int width = 0;
    int height = 0;
    int bits = 0;  // the screen depth it was made for
};

// The tooltip that shows a cell's note.
struct GridTip {
    HWND window = nullptr;  // made at its first show
    TipMode mode = TipMode::hidden;
    GridCell cell = kNoCell;    // whose note it shows
    POINT at{};                 // and where, in screen coordinates
    bool swallowF10Up = false;  // Shift+F10 went down here: its release is ours too
    bool markTimer = false;     // the pause before a marked focus cell's note is running
};

// Where the pointer is, as far as the grid knows.
struct GridPointer {
    GridCell hoverCell = kNoCell;    // the cell under it
    POINT last{LONG_MIN, LONG_MIN};  // on the screen, at the last real move (at creation: where it rests)
    bool trackingLeave = false;      // TrackMouseEvent will say when it leaves
};

// A call of one of grid.h's functions that passes a pointer or changes the
// layout, while it runs.
struct InProcessCall {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// What GRIDM_SETHEADINGS gave, copied.
struct GridHeadingWords {
    std::string name;
    int headerRows = 1;
    int headerColumns = 1;
    std::array<std::string, kColumns> columns;
    std::array<std::string, kRows> rows;
};

struct GridInfo {
    HWND hwnd = nullptr;
    // What the cells hold.
    std::array<std::array<std::string, kColumns>, kRows> texts;
    std::array<std::array<std::string, kColumns>, kRows> notes;
    std::array<std::array<GridMark, kColumns>, kRows> marks{};  // GRID_MARK_NONE
    bool redrawOff = false;                                     // WM_SETREDRAW FALSE: writes only invalidate
    GridGeometry geo;
    GridFonts fonts;
    // The focus cell and the selection.
    GridCell focus{1, 1};
    GridCell anchor{1, 1};  // the fixed corner of a drag or shift-click
    bool hasSelection = false;
    CellRange selection{};
    DragMode drag = DragMode::none;
    GridEditor edit;
    GridBackBuffer back;
    Palette palette{};
    IAccessible* accessible = nullptr;                // made at the first WM_GETOBJECT
    IRawElementProviderSimple* automation = nullptr;  // made at the first that asks through UI Automation
    GridHeadingWords headings;
    GridTip tip;
    GridPointer pointer;
    const InProcessCall* inProcessCall = nullptr;  // the one that is under way, if any
    GridCopyField copyField = nullptr;             // a copied cell's field; null: its text as it is
};

// The GridInfo* lives in the class's extra bytes; GWLP_USERDATA belongs to
// whoever creates the window.
constexpr int kInfoOffset = 0;

inline GridInfo* gridInfo(HWND hwnd) { return reinterpret_cast<GridInfo*>(GetWindowLongPtrW(hwnd, kInfoOffset)); }

// A live grid of this class, or null: screen readers can outlive the window.
inline GridInfo* liveGrid(HWND grid) {
    if (!IsWindow(grid)) return nullptr;
    wchar_t name[32] = {};
    if (!GetClassNameW(grid, name, 32) || lstrcmpW(name, kGridClassName) != 0) return nullptr;
    return gridInfo(grid);
}

inline bool isCell(int row, int column) { return row >= 0 && row <= kLastRow && column >= 0 && column <= kLastColumn; }

inline bool isEditableCell(int row, int column) {
    return row >= kFirstScrollableRow && row <= kLastRow && column >= kFirstScrollableColumn && column <= kLastColumn;
}

inline bool contains(const CellRange& range, int row, int column) {
    return row >= range.top && row <= range.bottom && column >= range.left && column <= range.right;
}

inline CellRange spanning(GridCell a, GridCell b) {
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row), std::max(a.column, b.column)};
}

inline bool shiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

inline int px(const GridInfo& g, int pixelsAt96) { return scaledPixels(pixelsAt96, g.geo.layoutDpi); }

// ---- grid_layout.cpp ----
void createFonts(GridInfo& g);
void deleteFonts(GridInfo& g);
int columnEdge(const GridInfo& g, int column);
int drawnWidth(const GridInfo& g, int column);
int headerHeight(const GridInfo& g);
RECT cellRect(const GridInfo& g, int row, int column);
RECT clientRect(const GridInfo& g);
int columnAt(const GridInfo& g, int x);
int rowAt(const GridInfo& g, int y);
int dragColumnAt(const GridInfo& g, int x);
int dragRowAt(const GridInfo& g, int y);
void updateScrollBars(GridInfo& g);
void ensureVisible(GridInfo& g, GridCell cell);
void remakeFonts(GridInfo& g);
LRESULT onSetScale(GridInfo& g, int layoutDpi, int fontDpi);
LRESULT onGetTextRoom(const GridInfo& g, int row, int column, bool heights);
void onSize(GridInfo& g);
void onScroll(GridInfo& g, int bar, int code);

// ---- grid_paint.cpp ----
Palette choosePalette();
RECT textBox(const GridInfo& g, const RECT& inner);
SIZE textExtent(const GridInfo& g, HDC dc, const std::wstring& text);
void paintGrid(const GridInfo& g, HDC dc, const RECT& area);
void paintArea(GridInfo& g, HDC dc, const RECT& area, bool wholePaint);
void invalidateCell(const GridInfo& g, int row, int column);
void repaintCellNow(GridInfo& g, int row, int column);
void dropBackBuffer(GridInfo& g);

// ---- grid_tip.cpp ----
struct TipTexts {
    std::wstring title;
    std::wstring text;
};
// The note's first line as the tooltip's title, the rest as its text; a note
// of one line, or whose further lines are empty, is the text alone (a tooltip
// with an empty text does not show); so is a title too long for the tooltip.
// "\r\n" counts as "\n".
//   L"养老\n1091.36" -> {L"养老", L"1091.36"}     L"养老" -> {L"", L"养老"}
TipTexts splitNote(const std::wstring& note);
void styleTip(const GridInfo& g);
bool hideTip(GridInfo& g);
void showTip(GridInfo& g, GridCell cell, TipMode mode, POINT screen);
POINT toScreen(const GridInfo& g, POINT client);
void showKeyboardTip(GridInfo& g);
void scheduleMarkTip(GridInfo& g);
void closeTip(GridInfo& g);
void onKillFocus(GridInfo& g);
void trackPointer(GridInfo& g, int x, int y);
void onMouseHover(GridInfo& g, int x, int y);
void onMouseLeave(GridInfo& g);
bool onSysKey(GridInfo& g, UINT msg, UINT key);
LRESULT onContextMenu(GridInfo& g, WPARAM wParam, LPARAM lParam);
void onTimer(GridInfo& g, UINT_PTR id);

// ---- grid_editor.cpp ----
void placeEditor(GridInfo& g);
void beginEdit(GridInfo& g, const std::wstring& text);
void endEdit(GridInfo& g, bool commit);

// ---- grid_selection.cpp ----
// Tells MSAA's and UI Automation's clients of an event on a cell.
void notifyCell(GridInfo& g, DWORD event, int row, int column);
// A cell's text changed from `before` to what it holds now.
void notifyNameChange(GridInfo& g, int row, int column, const std::string& before);
// UI Automation's root element, made at the first request; null without the library.
IRawElementProviderSimple* automationRoot(GridInfo& g);
// The selected block, repainted and announced.
void setSelection(GridInfo& g, const CellRange& range);
// The focus cell, repainted and announced; the selection stays.
void setFocusCell(GridInfo& g, GridCell cell);
// The focus cell and a selection of it alone.
void moveFocusTo(GridInfo& g, GridCell cell);
void moveFocusForward(GridInfo& g);
// The selection to the clipboard, tab-separated, fields quoted as configured.
void copySelection(GridInfo& g);
// How a copied cell's text is written: as it is, or as the owner quotes it.
enum class Fields { plain, quoted };
// Tabs between the cells of a row, CRLF between rows, none after the last.
std::wstring rangeText(const GridInfo& g, const CellRange& range, Fields fields);

}  // namespace grid_internal
