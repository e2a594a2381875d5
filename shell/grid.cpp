#include "shell/grid.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/win32_fonts.h"
#include "platform/win32_paths.h"
#include "shell/gbk.h"
#include "shell/grid_accessible.h"
#include "shell/layout_scale.h"
#include "skinlib/skinh_el.h"

namespace {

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
constexpr int kMarkSize = 7;  // the legs of a mark's triangle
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
    // The focus frame and the marks in the cell's text colour, so that they
    // show on any background.
    bool frameInTextColour;
};

bool highContrastOn() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof(hc);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

Palette choosePalette() {
    if (highContrastOn()) {
        return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW),
                GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW),
                GetSysColor(COLOR_HIGHLIGHT),  GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_BTNFACE),    GetSysColor(COLOR_BTNTEXT),
                GetSysColor(COLOR_WINDOWTEXT), true};
    }
    return {kGridLineColour,
            kCellBackground,
            kCellTextColour,
            kBeyondCellsColour,
            kSelectedBackground,
            kSelectedTextColour,
            GetSysColor(kFixedBackgroundSysColour),
            GetSysColor(kFixedTextSysColour),
            kMarkColour,
            false};
}

constexpr UINT kCellTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Inclusive cell indexes.
struct CellRange {
    int top;
    int left;
    int bottom;
    int right;
};

bool operator==(const CellRange& a, const CellRange& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

constexpr CellRange kEveryCell{0, 0, kLastRow, kLastColumn};

enum class DragMode { none, cells, columns, rows };

// What the tooltip shows: nothing, the note under the pointer, or the focus
// cell's note asked for by key (or shown for a mark the focus moved onto).
enum class TipMode { hidden, mouse, keyboard };

constexpr GridCell kNoCell{-1, -1};

struct GridInfo {
    HWND hwnd = nullptr;
    std::array<std::array<std::string, kColumns>, kRows> texts;
    std::array<std::array<std::string, kColumns>, kRows> notes;
    std::array<std::array<bool, kColumns>, kRows> marks{};
    std::array<int, kColumns> widths;
    // The scale: lengths at 96 DPI are drawn scaledPixels(n, layoutDpi) long,
    // and the fonts are the system's made for fontDpi (0: as the system gives them).
    int layoutDpi = kBaseDpi;
    int fontDpi = 0;
    HFONT font = nullptr;     // the system's message font
    HFONT cjkFont = nullptr;  // for texts that font cannot show; may be `font` itself
    bool ownsFont = false;
    int editorHeight = 0;  // one line of cjkFont, with room for the caret
    int scrollX = 0;       // pixels of the scrollable columns hidden on the left
    int scrollY = 0;       // pixels of the scrollable rows hidden above
    GridCell focus{1, 1};
    GridCell anchor{1, 1};  // the fixed corner of a drag or shift-click
    bool hasSelection = false;
    CellRange selection{};
    DragMode drag = DragMode::none;
    HWND editor = nullptr;  // null whenever no edit is running
    GridCell editCell{};
    WNDPROC editorBaseProc = nullptr;
    bool updatingScrollBars = false;
    // The off-screen bitmap that every paint goes through, kept from one paint
    // to the next: a cell write repaints one cell, and making a DC and a
    // bitmap for each would cost more than the drawing.
    HDC backDc = nullptr;
    HGDIOBJ backOldBitmap = nullptr;
    int backWidth = 0;
    int backHeight = 0;
    int backBits = 0;  // the screen depth it was made for
    Palette palette{};
    IAccessible* accessible = nullptr;  // made at the first WM_GETOBJECT
    HWND tip = nullptr;                 // the tooltip, made at its first show
    TipMode tipMode = TipMode::hidden;
    GridCell tipCell = kNoCell;             // whose note the tooltip shows
    POINT tipAt{};                          // and where, in screen coordinates
    GridCell hoverCell = kNoCell;           // the cell under the pointer, as far as we know
    POINT lastPointer{LONG_MIN, LONG_MIN};  // on the screen, at the last real move (at creation: where it rests)
    bool trackingLeave = false;             // TrackMouseEvent will say when the pointer leaves
    bool swallowF10Up = false;              // Shift+F10 went down here: its release is ours too
};

// The GridInfo* lives in the class's extra bytes; GWLP_USERDATA belongs to
// whoever creates the window.
constexpr int kInfoOffset = 0;

GridInfo* gridInfo(HWND hwnd) { return reinterpret_cast<GridInfo*>(GetWindowLongPtrW(hwnd, kInfoOffset)); }

bool isCell(int row, int column) { return row >= 0 && row <= kLastRow && column >= 0 && column <= kLastColumn; }

bool isEditableCell(int row, int column) {
    return row >= kFirstScrollableRow && row <= kLastRow && column >= kFirstScrollableColumn && column <= kLastColumn;
}

bool contains(const CellRange& range, int row, int column) {
    return row >= range.top && row <= range.bottom && column >= range.left && column <= range.right;
}

CellRange spanning(GridCell a, GridCell b) {
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row), std::max(a.column, b.column)};
}

bool shiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

enum class Fields { plain, quoted };

// A cell as a field of tab-separated text that a spreadsheet reads back as
// one cell: one that holds a tab, CR, LF or double quote goes in double
// quotes, with each inner quote doubled.
std::wstring quotedField(const std::wstring& text) {
    if (text.find_first_of(L"\t\r\n\"") == std::wstring::npos) return text;
    std::wstring out = L"\"";
    for (wchar_t ch : text) out += ch == L'"' ? std::wstring(L"\"\"") : std::wstring(1, ch);
    return out + L"\"";
}

// Tabs between the cells of a row, CRLF between rows, none after the last.
std::wstring rangeText(const GridInfo& g, const CellRange& range, Fields fields) {
    std::wstring out;
    for (int r = range.top; r <= range.bottom; ++r) {
        if (r != range.top) out += L"\r\n";
        for (int c = range.left; c <= range.right; ++c) {
            if (c != range.left) out += L'\t';
            const std::wstring text = widenGbk(g.texts[r][c]);
            out += fields == Fields::quoted ? quotedField(text) : text;
        }
    }
    return out;
}

bool isAscii(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch < 0x80; });
}

int px(const GridInfo& g, int pixelsAt96) { return scaledPixels(pixelsAt96, g.layoutDpi); }

void createFonts(GridInfo& g) {
    NONCLIENTMETRICSW metrics;
    if (systemNonClientMetrics(metrics)) {
        LOGFONTW& lf = metrics.lfMessageFont;
        if (g.fontDpi > 0) lf.lfHeight = scaledFontHeight(lf.lfHeight, g.fontDpi, systemDpi());
        g.font = CreateFontIndirectW(&lf);
    }
    g.ownsFont = g.font != nullptr;
    if (!g.font) g.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    g.cjkFont = g.font;
    // Windows links CJK fonts to the message font itself. Wine does so only
    // under a Chinese locale: elsewhere the message font maps to a Latin face
    // and GBK texts come out as boxes.
    if (!fontShowsChinese(g.font)) {
        if (HFONT cjk = createChineseFont(g.font)) g.cjkFont = cjk;
    }

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, g.cjkFont);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) g.editorHeight = tm.tmHeight + 2;
    SelectObject(dc, old);
    DeleteDC(dc);
}

void deleteFonts(HFONT font, HFONT cjkFont, bool ownsFont) {
    if (cjkFont && cjkFont != font) DeleteObject(cjkFont);
    if (ownsFont) DeleteObject(font);
}

void deleteFonts(GridInfo& g) {
    deleteFonts(g.font, g.cjkFont, g.ownsFont);
    g.font = g.cjkFont = nullptr;
}

// ---- Geometry -------------------------------------------------------------
// The last pixel column and the last pixel row of every cell are its grid
// lines. The header row and column stay put; the other cells move by the
// scroll offsets. Widths and heights are kept at 96 DPI and scaled at each
// cell's edges, so that the columns together are as wide as their scaled sum.

// Where a column starts, at 96 DPI. Any width is kept as given, but beyond a
// million pixels all columns look alike, and the sums stay inside an int.
int columnStartAt96(const GridInfo& g, int column) {
    int x = 0;
    for (int c = 0; c < column; ++c) x += std::min(g.widths[c], kWidestDrawnColumn);
    return x;
}

int columnEdge(const GridInfo& g, int column) { return px(g, columnStartAt96(g, column)); }

int drawnWidth(const GridInfo& g, int column) { return columnEdge(g, column + 1) - columnEdge(g, column); }

int totalWidth(const GridInfo& g) { return columnEdge(g, kColumns); }

int rowEdge(const GridInfo& g, int row) { return px(g, row * kRowHeight); }

int rowHeight(const GridInfo& g, int row) { return rowEdge(g, row + 1) - rowEdge(g, row); }

int headerHeight(const GridInfo& g) { return rowEdge(g, kFirstScrollableRow); }

int totalHeight(const GridInfo& g) { return rowEdge(g, kRows); }

int columnLeft(const GridInfo& g, int column) {
    if (column < kFirstScrollableColumn) return 0;
    return columnEdge(g, column) - g.scrollX;
}

int rowTop(const GridInfo& g, int row) {
    if (row < kFirstScrollableRow) return 0;
    return rowEdge(g, row) - g.scrollY;
}

RECT cellRect(const GridInfo& g, int row, int column) {
    int left = columnLeft(g, column);
    int top = rowTop(g, row);
    return {left, top, left + drawnWidth(g, column), top + rowHeight(g, row)};
}

RECT clientRect(const GridInfo& g) {
    RECT rc{};
    GetClientRect(g.hwnd, &rc);
    return rc;
}

// -1 when x lies left of the grid or beyond its last column.
int columnAt(const GridInfo& g, int x) {
    if (x < 0) return -1;
    if (x < drawnWidth(g, 0)) return 0;
    for (int c = kFirstScrollableColumn; c < kColumns; ++c) {
        int left = columnLeft(g, c);
        if (x >= left && x < left + drawnWidth(g, c)) return c;
    }
    return -1;
}

int rowAt(const GridInfo& g, int y) {
    if (y < 0) return -1;
    if (y < headerHeight(g)) return 0;
    for (int r = kFirstScrollableRow; r < kRows; ++r) {
        int top = rowTop(g, r);
        if (y >= top && y < top + rowHeight(g, r)) return r;
    }
    return -1;
}

// While dragging, a pointer over the headers or outside the window still
// names the nearest scrollable column or row.
int dragColumnAt(const GridInfo& g, int x) {
    int c = columnAt(g, x);
    if (c >= kFirstScrollableColumn) return c;
    return x < drawnWidth(g, 0) ? kFirstScrollableColumn : kLastColumn;
}

int dragRowAt(const GridInfo& g, int y) {
    int r = rowAt(g, y);
    if (r >= kFirstScrollableRow) return r;
    return y < headerHeight(g) ? kFirstScrollableRow : kLastRow;
}

// ---- Scrolling --------------------------------------------------------------

int maxScrollX(const GridInfo& g) {
    RECT rc = clientRect(g);
    return std::max(0, totalWidth(g) - static_cast<int>(rc.right));
}

int maxScrollY(const GridInfo& g) {
    RECT rc = clientRect(g);
    return std::max(0, totalHeight(g) - static_cast<int>(rc.bottom));
}

void updateScrollBars(GridInfo& g) {
    // Showing or hiding a bar resizes the client area and sends WM_SIZE,
    // which lands here again.
    if (g.updatingScrollBars) return;
    g.updatingScrollBars = true;

    RECT rc = clientRect(g);
    LONG style = GetWindowLongW(g.hwnd, GWL_STYLE);
    int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    // The client area as it would be without either bar.
    int width = rc.right + ((style & WS_VSCROLL) ? barWidth : 0);
    int height = rc.bottom + ((style & WS_HSCROLL) ? barHeight : 0);

    // One bar can make the other necessary; two rounds settle it.
    bool needH = false;
    bool needV = false;
    for (int round = 0; round < 2; ++round) {
        needH = totalWidth(g) > width - (needV ? barWidth : 0);
        needV = totalHeight(g) > height - (needH ? barHeight : 0);
    }
    int viewWidth = std::max(0, width - (needV ? barWidth : 0) - drawnWidth(g, 0));
    int viewHeight = std::max(0, height - (needH ? barHeight : 0) - headerHeight(g));
    int contentWidth = totalWidth(g) - drawnWidth(g, 0);
    int contentHeight = totalHeight(g) - headerHeight(g);
    g.scrollX = needH ? std::clamp(g.scrollX, 0, std::max(0, contentWidth - viewWidth)) : 0;
    g.scrollY = needV ? std::clamp(g.scrollY, 0, std::max(0, contentHeight - viewHeight)) : 0;

    ShowScrollBar(g.hwnd, SB_HORZ, needH);
    ShowScrollBar(g.hwnd, SB_VERT, needV);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (needH) {
        si.nMax = contentWidth - 1;
        si.nPage = static_cast<UINT>(viewWidth);
        si.nPos = g.scrollX;
        SetScrollInfo(g.hwnd, SB_HORZ, &si, TRUE);
    }
    if (needV) {
        si.nMax = contentHeight - 1;
        si.nPage = static_cast<UINT>(viewHeight);
        si.nPos = g.scrollY;
        SetScrollInfo(g.hwnd, SB_VERT, &si, TRUE);
    }
    g.updatingScrollBars = false;
}

void endEdit(GridInfo& g, bool commit);
bool hideTip(GridInfo& g);

void scrollTo(GridInfo& g, int x, int y) {
    x = std::clamp(x, 0, maxScrollX(g));
    y = std::clamp(y, 0, maxScrollY(g));
    if (x == g.scrollX && y == g.scrollY) return;
    // The editor would be left behind by the cells; end the edit instead.
    endEdit(g, true);
    hideTip(g);
    g.scrollX = x;
    g.scrollY = y;
    if (GetWindowLongW(g.hwnd, GWL_STYLE) & WS_HSCROLL) SetScrollPos(g.hwnd, SB_HORZ, x, TRUE);
    if (GetWindowLongW(g.hwnd, GWL_STYLE) & WS_VSCROLL) SetScrollPos(g.hwnd, SB_VERT, y, TRUE);
    InvalidateRect(g.hwnd, nullptr, FALSE);
}

void ensureVisible(GridInfo& g, GridCell cell) {
    RECT rc = clientRect(g);
    RECT cr = cellRect(g, cell.row, cell.column);
    int x = g.scrollX;
    int y = g.scrollY;
    if (cr.left < drawnWidth(g, 0))
        x -= drawnWidth(g, 0) - cr.left;
    else if (cr.right > rc.right)
        x += std::min(cr.right - rc.right, cr.left - drawnWidth(g, 0));
    if (cr.top < headerHeight(g))
        y -= headerHeight(g) - cr.top;
    else if (cr.bottom > rc.bottom)
        y += std::min(cr.bottom - rc.bottom, cr.top - headerHeight(g));
    scrollTo(g, x, y);
}

int scrollTarget(const GridInfo& g, int bar, int code, int pos, int page, int max) {
    switch (code) {
        case SB_LINEUP: return pos - px(g, kScrollLinePixels);
        case SB_LINEDOWN: return pos + px(g, kScrollLinePixels);
        case SB_PAGEUP: return pos - page;
        case SB_PAGEDOWN: return pos + page;
        case SB_TOP: return 0;
        case SB_BOTTOM: return max;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 16-bit position in wParam is too small for a long range; ask
            // for the 32-bit one.
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            si.fMask = SIF_TRACKPOS;
            return GetScrollInfo(g.hwnd, bar, &si) ? si.nTrackPos : pos;
        }
        default: return pos;
    }
}

// ---- Painting ---------------------------------------------------------------

void fillSolid(HDC dc, const RECT& rc, COLORREF colour) {
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    // An opaque ExtTextOut with no text fills without creating a brush.
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void frameSolid(HDC dc, const RECT& rc, int width, COLORREF colour) {
    fillSolid(dc, {rc.left, rc.top, rc.right, rc.top + width}, colour);
    fillSolid(dc, {rc.left, rc.bottom - width, rc.right, rc.bottom}, colour);
    fillSolid(dc, {rc.left, rc.top, rc.left + width, rc.bottom}, colour);
    fillSolid(dc, {rc.right - width, rc.top, rc.right, rc.bottom}, colour);
}

// The focus frame: one pixel at 96 DPI, thicker at larger scales.
int focusFrameWidth(const GridInfo& g) { return std::max(1, px(g, 1)); }

// Where a cell's text is drawn and clipped, inside the cell less its grid lines.
RECT textBox(const GridInfo& g, const RECT& inner) {
    return {inner.left + px(g, kTextMargin), inner.top, inner.right - 1, inner.bottom};
}

// A mark: a right triangle filling the top-right corner of `inner`, its legs
// along the top and right edges, drawn a pixel row at a time.
void drawMark(HDC dc, const RECT& inner, int legs, COLORREF colour) {
    int size = std::min({legs, static_cast<int>(inner.right - inner.left), static_cast<int>(inner.bottom - inner.top)});
    for (int i = 0; i < size; ++i) {
        fillSolid(dc, {inner.right - size + i, inner.top + i, inner.right, inner.top + i + 1}, colour);
    }
}

// Whether `text` is drawn in cjkFont rather than the message font, which dc
// has selected: when that font lacks a glyph for it.
bool needsCjkFont(const GridInfo& g, HDC dc, const std::wstring& text) {
    return g.cjkFont != g.font && !isAscii(text) && !drawsAll(dc, text.c_str(), static_cast<int>(text.size()));
}

// The size of `text` on one line, in the font that draws it.
SIZE textExtent(const GridInfo& g, HDC dc, const std::wstring& text) {
    HGDIOBJ old = SelectObject(dc, g.font);
    if (needsCjkFont(g, dc, text)) SelectObject(dc, g.cjkFont);
    RECT rc{0, 0, 0, 0};
    // As it is drawn, on one line; DT_VCENTER would move the measured box.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

void drawCell(const GridInfo& g, HDC dc, int row, int column, const RECT& rc) {
    bool fixed = !isEditableCell(row, column);
    bool editing = g.editor && g.editCell.row == row && g.editCell.column == column;
    bool selected = !editing && g.hasSelection && contains(g.selection, row, column);
    const Palette& p = g.palette;
    COLORREF background = selected ? p.selected : fixed ? p.fixed : p.cell;
    COLORREF foreground = selected ? p.selectedText : fixed ? p.fixedText : p.cellText;

    RECT inner{rc.left, rc.top, rc.right - 1, rc.bottom - 1};
    fillSolid(dc, inner, background);
    fillSolid(dc, {rc.right - 1, rc.top, rc.right, rc.bottom}, p.gridLine);
    fillSolid(dc, {rc.left, rc.bottom - 1, rc.right, rc.bottom}, p.gridLine);

    const std::string& text = g.texts[row][column];
    if (!editing && !text.empty()) {
        std::wstring wide = widenGbk(text);
        RECT textRect = textBox(g, inner);
        // paintGrid has selected g.font.
        HGDIOBJ old = needsCjkFont(g, dc, wide) ? SelectObject(dc, g.cjkFont) : nullptr;
        SetTextColor(dc, foreground);
        // DrawText clips to textRect, so long texts end at the cell's edge.
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textRect, kCellTextFormat);
        if (old) SelectObject(dc, old);
    }
    if (row == g.focus.row && column == g.focus.column) {
        frameSolid(dc, inner, focusFrameWidth(g), p.frameInTextColour ? foreground : kFocusFrameColour);
    }
    // Over the focus frame, so that a marked focus cell shows its whole mark.
    if (g.marks[row][column]) drawMark(dc, inner, px(g, kMarkSize), p.frameInTextColour ? foreground : p.mark);
}

void drawCells(const GridInfo& g, HDC dc, const RECT& area, const CellRange& cells, const RECT& clip) {
    RECT visible;
    if (!IntersectRect(&visible, &area, &clip)) return;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    for (int r = cells.top; r <= cells.bottom; ++r) {
        for (int c = cells.left; c <= cells.right; ++c) {
            RECT rc = cellRect(g, r, c);
            RECT overlap;
            if (IntersectRect(&overlap, &rc, &visible)) drawCell(g, dc, r, c, rc);
        }
    }
    RestoreDC(dc, saved);
}

// Draws `area` (client coordinates) of the grid into dc.
void paintGrid(const GridInfo& g, HDC dc, const RECT& area) {
    RECT rc = clientRect(g);
    // Only what no cell covers, right of the last column and below the last
    // row: a one-cell paint would fill its cell twice.
    RECT lastCell = cellRect(g, kLastRow, kLastColumn);
    fillSolid(dc, {std::max(area.left, lastCell.right), area.top, area.right, area.bottom}, g.palette.beyondCells);
    fillSolid(dc, {area.left, std::max(area.top, lastCell.bottom), std::min(area.right, lastCell.right), area.bottom},
              g.palette.beyondCells);
    HGDIOBJ oldFont = SelectObject(dc, g.font);
    SetBkMode(dc, TRANSPARENT);
    int fixedRight = std::min(static_cast<int>(rc.right), drawnWidth(g, 0));
    int fixedBottom = std::min(static_cast<int>(rc.bottom), headerHeight(g));
    // Scrollable cells first, each part clipped to its own quarter, so that
    // cells scrolled under the headers stay hidden.
    drawCells(g, dc, area, {1, 1, kLastRow, kLastColumn}, {fixedRight, fixedBottom, rc.right, rc.bottom});
    drawCells(g, dc, area, {0, 1, 0, kLastColumn}, {fixedRight, 0, rc.right, fixedBottom});
    drawCells(g, dc, area, {1, 0, kLastRow, 0}, {0, fixedBottom, fixedRight, rc.bottom});
    drawCells(g, dc, area, {0, 0, 0, 0}, {0, 0, fixedRight, fixedBottom});
    SelectObject(dc, oldFont);
}

void invalidateCell(const GridInfo& g, int row, int column) {
    RECT rc = cellRect(g, row, column);
    InvalidateRect(g.hwnd, &rc, FALSE);
}

void dropBackBuffer(GridInfo& g) {
    if (!g.backDc) return;
    DeleteObject(SelectObject(g.backDc, g.backOldBitmap));
    DeleteDC(g.backDc);
    g.backDc = nullptr;
    g.backOldBitmap = nullptr;
    g.backWidth = g.backHeight = g.backBits = 0;
}

// The back buffer, at least width x height and never smaller than the client
// area, compatible with windowDc; null when none can be made. A new screen
// depth repaints every window, so only a whole paint asks for the depth: the
// question takes longer than drawing a cell (under Wine, a tenth of a
// millisecond).
HDC backBuffer(GridInfo& g, HDC windowDc, int width, int height, bool checkDepth) {
    int bits =
        checkDepth || !g.backDc ? GetDeviceCaps(windowDc, BITSPIXEL) * GetDeviceCaps(windowDc, PLANES) : g.backBits;
    if (g.backDc && (width > g.backWidth || height > g.backHeight || bits != g.backBits)) dropBackBuffer(g);
    if (g.backDc) return g.backDc;
    RECT rc = clientRect(g);
    int w = std::max(width, static_cast<int>(rc.right));
    int h = std::max(height, static_cast<int>(rc.bottom));
    HDC memory = CreateCompatibleDC(windowDc);
    if (!memory) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
    if (!bitmap) {
        DeleteDC(memory);
        return nullptr;
    }
    g.backOldBitmap = SelectObject(memory, bitmap);
    g.backDc = memory;
    g.backWidth = w;
    g.backHeight = h;
    g.backBits = bits;
    return memory;
}

// The one paint routine of the window: draws `area` (client coordinates) into
// the window's DC, off screen first so that the pixels change in one step.
// WM_PAINT (a whole paint) and a cell write both come here.
void paintArea(GridInfo& g, HDC dc, const RECT& area, bool wholePaint) {
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    HDC memory = backBuffer(g, dc, width, height, wholePaint);
    if (!memory) {
        paintGrid(g, dc, area);
        return;
    }
    SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
    paintGrid(g, memory, area);
    SetViewportOrgEx(memory, 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
}

// Draws the cell into the window now, before the write returns. Straight
// into a DC rather than through InvalidateRect and UpdateWindow: under Wine
// every UpdateWindow goes to the X server and back, which made a refresh of
// 64 cells take a visible moment.
void repaintCellNow(GridInfo& g, int row, int column) {
    // A hidden grid shows nothing; showing it paints it whole.
    if (!IsWindowVisible(g.hwnd)) return;
    RECT cell = cellRect(g, row, column);
    RECT client = clientRect(g);
    RECT area;
    if (!IntersectRect(&area, &cell, &client)) return;
    // The in-place editor is a child that paints itself: clip it out.
    HDC dc = GetDCEx(g.hwnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN);
    if (!dc) {
        InvalidateRect(g.hwnd, &area, FALSE);
        UpdateWindow(g.hwnd);
        return;
    }
    paintArea(g, dc, area, false);
    ReleaseDC(g.hwnd, dc);
}

// ---- Selection and focus ----------------------------------------------------

void notifyCell(const GridInfo& g, DWORD event, int row, int column) {
    NotifyWinEvent(event, g.hwnd, OBJID_CLIENT, gridCellChildId(row, column));
}

void setSelection(GridInfo& g, const CellRange& range) {
    if (g.hasSelection && g.selection == range) return;
    g.hasSelection = true;
    g.selection = range;
    InvalidateRect(g.hwnd, nullptr, FALSE);
    // One cell replaces the selection, as in a list; a block is news of many.
    if (range.top == range.bottom && range.left == range.right) {
        notifyCell(g, EVENT_OBJECT_SELECTION, range.top, range.left);
    } else {
        NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, g.hwnd, OBJID_CLIENT, CHILDID_SELF);
    }
}

void setFocusCell(GridInfo& g, GridCell cell) {
    if (cell.row == g.focus.row && cell.column == g.focus.column) return;
    invalidateCell(g, g.focus.row, g.focus.column);
    g.focus = cell;
    invalidateCell(g, cell.row, cell.column);
    if (GetFocus() == g.hwnd) notifyCell(g, EVENT_OBJECT_FOCUS, cell.row, cell.column);
}

// Makes `cell` the focus cell and the whole selection.
void moveFocusTo(GridInfo& g, GridCell cell) {
    cell.row = std::clamp(cell.row, kFirstScrollableRow, kLastRow);
    cell.column = std::clamp(cell.column, kFirstScrollableColumn, kLastColumn);
    setFocusCell(g, cell);
    g.anchor = cell;
    setSelection(g, spanning(cell, cell));
    ensureVisible(g, cell);
}

void copySelection(GridInfo& g) {
    if (!g.hasSelection) return;
    std::wstring text;
    try {
        text = rangeText(g, g.selection, Fields::quoted);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!OpenClipboard(g.hwnd)) return;
    EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(mem)) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(mem);
            // On success the clipboard owns the memory.
            if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

// ---- Tooltip ------------------------------------------------------------------
// One tracking tooltip (TTF_TRACK | TTF_ABSOLUTE) that the grid shows, moves
// and hides itself; the grid times the mouse's rest with TrackMouseEvent.
// A tooltip fed through TTM_RELAYEVENT would time and place itself, but it
// knows one rectangle per tool: 92 tools to keep in step with scrolling and
// column widths, and a text that does not change from one cell to the next
// without the pointer leaving the tool. Tracking works the same from
// comctl32 5.8 (XP without a manifest) to 6 and under Wine, and the keyboard
// needs it anyway: a tooltip that no mouse asked for can only be tracked.
// The skinning library leaves tooltips alone: it themes only top-level
// windows with a caption, and a tooltip has none.

constexpr UINT_PTR kTipToolId = 1;
constexpr UINT_PTR kMarkTipTimer = 1;
constexpr int kTipMaxWidth = 480;      // pixels at 96 dpi; longer lines wrap
constexpr int kTipBelowPointer = 20;   // as comctl32 places its own tooltips
constexpr size_t kTipTitleLimit = 99;  // TTM_SETTITLE takes no more on Windows 2000 and XP

TOOLINFOW tipTool(const GridInfo& g, const wchar_t* text) {
    TOOLINFOW ti{};
    // The size that comctl32 5.8 knows: without a manifest XP loads that
    // version, which refuses the larger TOOLINFOW of newer headers.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    // Transparent: a tooltip under the pointer lets the mouse through to the grid.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    ti.hwnd = g.hwnd;
    ti.uId = kTipToolId;
    ti.lpszText = const_cast<wchar_t*>(text);
    return ti;
}

// comctl32 is loaded at the first tooltip, by its full path in the system
// folder: imported, it would be mapped at every start, on the way to the first
// visible window, for a tooltip that many runs never show.
bool registerTooltipClass() {
    static bool registered = false;
    if (registered) return true;
    const HMODULE comctl32 = LoadLibraryW((systemDirectory() + L"\\comctl32.dll").c_str());
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init =
        comctl32
            ? reinterpret_cast<InitFunction>(reinterpret_cast<void*>(GetProcAddress(comctl32, "InitCommonControlsEx")))
            : nullptr;
    if (!init) return false;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};  // the tooltip class among them
    registered = init(&icc) != FALSE;
    return registered;
}

// The tooltip takes the grid's scale: its font and its width.
void styleTip(const GridInfo& g) {
    if (!g.tip) return;
    // The font that shows Chinese whatever the locale; the title takes it in bold.
    SendMessageW(g.tip, WM_SETFONT, reinterpret_cast<WPARAM>(g.cjkFont), FALSE);
    // A maximum width also makes the tooltip break its text at each "\n".
    SendMessageW(g.tip, TTM_SETMAXTIPWIDTH, 0, px(g, kTipMaxWidth));
}

// A tracking tooltip stands where it is put, also across the screen's edge:
// `at` moved so that a bubble of `size` lies within the work area of the
// grid's monitor (left and up, as far as the area allows).
POINT keptOnScreen(const GridInfo& g, POINT at, SIZE size) {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoW(MonitorFromWindow(g.hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return at;
    const RECT& area = mi.rcWork;
    at.x = std::max(area.left, std::min(at.x, area.right - size.cx));
    at.y = std::max(area.top, std::min(at.y, area.bottom - size.cy));
    return at;
}

bool makeTip(GridInfo& g) {
    if (g.tip) return true;
    if (!registerTooltipClass()) return false;
    // A popup owned by the grid's top-level window (an owner is never a
    // child), so the grid destroys it itself.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, g.hwnd, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(g.hwnd, GWLP_HINSTANCE)), nullptr);
    if (!tip) return false;
    TOOLINFOW ti = tipTool(g, L"");
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti))) {
        DestroyWindow(tip);
        return false;
    }
    g.tip = tip;
    styleTip(g);
    return true;
}

struct TipTexts {
    std::wstring title;
    std::wstring text;
};

// The note's first line as the title, the rest as the text; a note of one
// line is the text alone (a tooltip with an empty text does not show).
TipTexts splitNote(const std::wstring& note) {
    size_t end = note.find(L'\n');
    if (end == std::wstring::npos) return {L"", note};
    std::wstring title = note.substr(0, end);
    if (!title.empty() && title.back() == L'\r') title.pop_back();
    std::wstring text = note.substr(end + 1);
    if (text.find_first_not_of(L"\r\n") == std::wstring::npos) return {L"", title};
    // A title cut short would lose words: then the whole note is the text.
    if (title.size() > kTipTitleLimit) return {L"", note};
    return {title, text};
}

bool hideTip(GridInfo& g) {
    KillTimer(g.hwnd, kMarkTipTimer);
    if (g.tipMode == TipMode::hidden) return false;
    TOOLINFOW ti = tipTool(g, nullptr);
    SendMessageW(g.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    g.tipMode = TipMode::hidden;
    g.tipCell = kNoCell;
    return true;
}

// Shows `cell`'s note with its top-left corner at `screen`; hides the
// tooltip when the cell has no note.
void showTip(GridInfo& g, GridCell cell, TipMode mode, POINT screen) {
    const std::string& note = g.notes[cell.row][cell.column];
    if (note.empty() || !makeTip(g)) {
        hideTip(g);
        return;
    }
    TipTexts texts;
    try {
        texts = splitNote(widenGbk(note));
    } catch (const std::bad_alloc&) {
        hideTip(g);
        return;
    }
    // The title first: the new text makes the tooltip measure itself again.
    SendMessageW(g.tip, TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(texts.title.c_str()));
    // Wine draws an empty title as a blank line and removes it only for a
    // null one, which Windows may refuse: the empty one first, then null.
    if (texts.title.empty()) SendMessageW(g.tip, TTM_SETTITLEW, TTI_NONE, 0);
    TOOLINFOW ti = tipTool(g, texts.text.c_str());
    SendMessageW(g.tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    const LRESULT bubble = SendMessageW(g.tip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&ti));
    const POINT at = keptOnScreen(g, screen, {LOWORD(bubble), HIWORD(bubble)});
    SendMessageW(g.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(g.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    g.tipMode = mode;
    g.tipCell = cell;
    g.tipAt = screen;
}

POINT toScreen(const GridInfo& g, POINT client) {
    MapWindowPoints(g.hwnd, nullptr, &client, 1);
    return client;
}

void showMouseTip(GridInfo& g, GridCell cell, POINT client) {
    showTip(g, cell, TipMode::mouse, toScreen(g, {client.x, client.y + px(g, kTipBelowPointer)}));
}

void showKeyboardTip(GridInfo& g) {
    KillTimer(g.hwnd, kMarkTipTimer);
    RECT rc = cellRect(g, g.focus.row, g.focus.column);
    showTip(g, g.focus, TipMode::keyboard, toScreen(g, {rc.left, rc.bottom}));
}

// The focus cell moved by key: a mark there shows its note after a pause,
// long enough that running over marked cells with an arrow key shows none.
void scheduleMarkTip(GridInfo& g) {
    KillTimer(g.hwnd, kMarkTipTimer);
    const GridCell f = g.focus;
    if (g.marks[f.row][f.column] && !g.notes[f.row][f.column].empty()) {
        SetTimer(g.hwnd, kMarkTipTimer, GetDoubleClickTime(), nullptr);
    }
}

// ---- In-place editor --------------------------------------------------------

RECT editorRect(const GridInfo& g) {
    RECT rc = cellRect(g, g.editCell.row, g.editCell.column);
    // Inside the focus frame, so the frame stays visible around the editor.
    RECT inside{rc.left + 1, rc.top + 1, rc.right - 2, rc.bottom - 2};
    // A single-line EDIT draws its text at the top: a box one line high,
    // centred in the cell, keeps the text where the cell shows it.
    int height = inside.bottom - inside.top;
    if (g.editorHeight > 0 && g.editorHeight < height) {
        inside.top += (height - g.editorHeight) / 2;
        inside.bottom = inside.top + g.editorHeight;
    }
    return inside;
}

void placeEditor(GridInfo& g) {
    if (!g.editor) return;
    RECT rc = editorRect(g);
    SetWindowPos(g.editor, nullptr, rc.left, rc.top, std::max(0L, rc.right - rc.left), std::max(0L, rc.bottom - rc.top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK editorProc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam);

// Opens the editor on the focus cell with `text`, the caret at its end.
void beginEdit(GridInfo& g, const std::wstring& text) {
    if (g.editor || !isEditableCell(g.focus.row, g.focus.column)) return;
    ensureVisible(g, g.focus);
    g.editCell = g.focus;
    RECT rc = editorRect(g);
    HWND editor =
        CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL, rc.left, rc.top,
                        std::max(0L, rc.right - rc.left), std::max(0L, rc.bottom - rc.top), g.hwnd, nullptr,
                        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(g.hwnd, GWLP_HINSTANCE)), nullptr);
    if (!editor) return;
    // The user may type any text, so the editor takes the font that has CJK glyphs.
    SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(g.cjkFont), FALSE);
    SendMessageW(editor, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(g, kTextMargin) - 1, 0));
    g.editorBaseProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorProc)));
    g.editor = editor;
    invalidateCell(g, g.editCell.row, g.editCell.column);
    SetFocus(editor);
    int end = GetWindowTextLengthW(editor);
    SendMessageW(editor, EM_SETSEL, end, end);
}

void endEdit(GridInfo& g, bool commit) {
    HWND editor = g.editor;
    if (!editor) return;
    // Cleared first: destroying the editor takes its focus away, and that
    // WM_KILLFOCUS must not commit a second time.
    g.editor = nullptr;
    if (commit) {
        int length = GetWindowTextLengthW(editor);
        std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
        int got = GetWindowTextW(editor, &text[0], length + 1);
        text.resize(static_cast<size_t>(std::max(got, 0)));
        std::string& stored = g.texts[g.editCell.row][g.editCell.column];
        std::string typed = narrowToGbk(text);
        if (typed != stored) {
            stored = std::move(typed);
            notifyCell(g, EVENT_OBJECT_NAMECHANGE, g.editCell.row, g.editCell.column);
        }
    }
    // Without this the focus would go nowhere once the editor is gone.
    if (GetFocus() == editor) SetFocus(g.hwnd);
    DestroyWindow(editor);
    invalidateCell(g, g.editCell.row, g.editCell.column);
}

void moveFocusForward(GridInfo& g) {
    GridCell next = g.focus;
    if (next.column < kLastColumn) {
        ++next.column;
    } else if (next.row < kLastRow) {
        ++next.row;
        next.column = kFirstScrollableColumn;
    }
    moveFocusTo(g, next);
}

LRESULT CALLBACK editorProc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam) {
    GridInfo* g = gridInfo(GetParent(editor));
    if (!g || !g->editorBaseProc) return DefWindowProcW(editor, msg, wParam, lParam);
    WNDPROC base = g->editorBaseProc;
    switch (msg) {
        case WM_GETDLGCODE:
            // Like the grid itself: Tab stays here, Shift+Tab goes to the parent.
            if (shiftHeld()) break;
            return CallWindowProcW(base, editor, msg, wParam, lParam) | DLGC_WANTTAB;
        case WM_KEYDOWN:
            if (wParam == VK_TAB && !shiftHeld() && g->editor == editor) {
                endEdit(*g, true);
                moveFocusForward(*g);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\t') return 0;  // a single-line EDIT would beep
            break;
        case WM_KILLFOCUS: {
            LRESULT result = CallWindowProcW(base, editor, msg, wParam, lParam);
            if (g->editor == editor) endEdit(*g, true);
            return result;
        }
        default: break;
    }
    return CallWindowProcW(base, editor, msg, wParam, lParam);
}

// ---- Message handlers -------------------------------------------------------

LRESULT onNcCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    GridInfo* g = new (std::nothrow) GridInfo;
    if (!g) return FALSE;
    g->hwnd = hwnd;
    g->widths.fill(kInitialColumnWidth);
    SetWindowLongPtrW(hwnd, kInfoOffset, reinterpret_cast<LONG_PTR>(g));
    // The grid draws itself in fixed colours, and its in-place editor is sized
    // for the grid's font: a skinning library leaves both alone.
    SetPropW(hwnd, kSkinNoThemeProperty, hwnd);
    return DefWindowProcW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(cs));
}

LRESULT onCreate(GridInfo& g) {
    GetCursorPos(&g.lastPointer);
    g.palette = choosePalette();
    createFonts(g);
    updateScrollBars(g);
    return 0;
}

void onDestroy(GridInfo& g) {
    // The editor goes with us; what it holds is dropped, not committed.
    g.editor = nullptr;
    g.drag = DragMode::none;
    // Owned by the top-level window, the tooltip would outlive us.
    KillTimer(g.hwnd, kMarkTipTimer);
    if (g.tip) DestroyWindow(g.tip);
    g.tip = nullptr;
    g.tipMode = TipMode::hidden;
    // Readers may hold the accessible objects for longer than the window lives.
    gridAccessibleDisconnect(g.accessible);
}

void onNcDestroy(HWND hwnd, GridInfo* g) {
    if (g->accessible) g->accessible->Release();
    RemovePropW(hwnd, kSkinNoThemeProperty);
    SetWindowLongPtrW(hwnd, kInfoOffset, 0);
    dropBackBuffer(*g);
    deleteFonts(*g);
    delete g;
}

void onPaint(GridInfo& g) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(g.hwnd, &ps);
    if (!dc) return;
    paintArea(g, dc, ps.rcPaint, true);
    EndPaint(g.hwnd, &ps);
}

void onPrintClient(GridInfo& g, HDC dc) { paintGrid(g, dc, clientRect(g)); }

LRESULT onSetCellText(GridInfo& g, int row, int column, const char* text) {
    if (!isCell(row, column)) return FALSE;
    if (!text) text = "";
    // A refresh writes every cell: only a real change is news to a reader.
    bool changed = g.texts[row][column] != text;
    try {
        g.texts[row][column] = text;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (changed) notifyCell(g, EVENT_OBJECT_NAMECHANGE, row, column);
    repaintCellNow(g, row, column);
    return TRUE;
}

LRESULT onSetCellNote(GridInfo& g, int row, int column, const char* note) {
    if (!isCell(row, column)) return FALSE;
    if (!note) note = "";
    if (g.notes[row][column] == note) return TRUE;
    try {
        g.notes[row][column] = note;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    notifyCell(g, EVENT_OBJECT_DESCRIPTIONCHANGE, row, column);
    if (g.tipMode != TipMode::hidden && g.tipCell.row == row && g.tipCell.column == column) {
        showTip(g, g.tipCell, g.tipMode, g.tipAt);  // anew, where it stands
    }
    return TRUE;
}

LRESULT onSetCellMark(GridInfo& g, int row, int column, bool marked) {
    if (!isCell(row, column)) return FALSE;
    if (g.marks[row][column] == marked) return TRUE;
    g.marks[row][column] = marked;
    repaintCellNow(g, row, column);
    return TRUE;
}

LRESULT onSetColumnWidth(GridInfo& g, int column, int width) {
    if (column < 0 || column > kLastColumn || width < 0) return FALSE;
    g.widths[column] = width;
    hideTip(g);
    updateScrollBars(g);
    placeEditor(g);
    InvalidateRect(g.hwnd, nullptr, FALSE);
    UpdateWindow(g.hwnd);
    return TRUE;
}

LRESULT onSetScale(GridInfo& g, int layoutDpi, int fontDpi) {
    if (layoutDpi < kSmallestLayoutDpi || layoutDpi > kLargestLayoutDpi) return FALSE;
    if (fontDpi != 0 && (fontDpi < kSmallestLayoutDpi || fontDpi > kLargestLayoutDpi)) return FALSE;
    hideTip(g);
    // The same part of the table stays in view.
    g.scrollX = MulDiv(g.scrollX, layoutDpi, g.layoutDpi);
    g.scrollY = MulDiv(g.scrollY, layoutDpi, g.layoutDpi);
    g.layoutDpi = layoutDpi;
    g.fontDpi = fontDpi;
    // Always made anew: the same scale can come with a new system font.
    const HFONT oldFont = g.font;
    const HFONT oldCjkFont = g.cjkFont;
    const bool ownedOldFont = g.ownsFont;
    createFonts(g);
    styleTip(g);
    if (g.editor) {
        SendMessageW(g.editor, WM_SETFONT, reinterpret_cast<WPARAM>(g.cjkFont), FALSE);
        SendMessageW(g.editor, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(g, kTextMargin) - 1, 0));
    }
    deleteFonts(oldFont, oldCjkFont, ownedOldFont);
    updateScrollBars(g);
    placeEditor(g);
    InvalidateRect(g.hwnd, nullptr, FALSE);
    if (g.editor) InvalidateRect(g.editor, nullptr, TRUE);
    return TRUE;
}

// What a cell's text takes and what the cell gives it, in pixels: widths, or
// with `heights` the text's line height and the cell's inner height.
LRESULT onGetTextRoom(const GridInfo& g, int row, int column, bool heights) {
    if (!isCell(row, column)) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    const SIZE text = textExtent(g, dc, widenGbk(g.texts[row][column]));
    DeleteDC(dc);
    const RECT rc = cellRect(g, row, column);
    const RECT box = textBox(g, {rc.left, rc.top, rc.right - 1, rc.bottom - 1});
    return heights ? MAKELRESULT(text.cy, box.bottom - box.top) : MAKELRESULT(text.cx, box.right - box.left);
}

LRESULT onGetCellText(const GridInfo& g, int row, int column, std::string* out) {
    if (!isCell(row, column) || !out) return FALSE;
    try {
        *out = g.texts[row][column];
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

LRESULT onGetColumnWidth(const GridInfo& g, int column) {
    return (column < 0 || column > kLastColumn) ? -1 : g.widths[column];
}

LRESULT onGetSelection(const GridInfo& g, RECT* out) {
    if (!out) return FALSE;
    if (!g.hasSelection) {
        *out = {};
        return FALSE;
    }
    *out = {g.selection.left, g.selection.top, g.selection.right, g.selection.bottom};
    return TRUE;
}

LRESULT onGetTextLength(const GridInfo& g) {
    try {
        return static_cast<LRESULT>(rangeText(g, kEveryCell, Fields::plain).size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

LRESULT onGetText(const GridInfo& g, size_t capacity, wchar_t* buffer) {
    if (capacity == 0 || !buffer) return 0;
    buffer[0] = L'\0';
    try {
        std::wstring all = rangeText(g, kEveryCell, Fields::plain);
        size_t n = std::min(all.size(), capacity - 1);
        std::memcpy(buffer, all.data(), n * sizeof(wchar_t));
        buffer[n] = L'\0';
        return static_cast<LRESULT>(n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void onSize(GridInfo& g) {
    hideTip(g);
    updateScrollBars(g);
    placeEditor(g);
    InvalidateRect(g.hwnd, nullptr, FALSE);
}

void onScroll(GridInfo& g, int bar, int code) {
    RECT rc = clientRect(g);
    if (bar == SB_HORZ) {
        int page = std::max(1, static_cast<int>(rc.right) - drawnWidth(g, 0));
        scrollTo(g, scrollTarget(g, bar, code, g.scrollX, page, maxScrollX(g)), g.scrollY);
    } else {
        int page = std::max(1, static_cast<int>(rc.bottom) - headerHeight(g));
        scrollTo(g, g.scrollX, scrollTarget(g, bar, code, g.scrollY, page, maxScrollY(g)));
    }
}

// The pointer moved: once it rests, the cell under it shows its note, and
// while a note shows, the note follows the pointer from cell to cell.
void trackPointer(GridInfo& g, int x, int y) {
    // Windows send a move without one when a window appears or goes under
    // the pointer (the grid's own window as it first shows, the tooltip): that
    // is no move of the user's, and a note must not pop up unasked.
    const POINT screen = toScreen(g, {x, y});
    if (screen.x == g.lastPointer.x && screen.y == g.lastPointer.y) return;
    g.lastPointer = screen;
    GridCell cell{rowAt(g, y), columnAt(g, x)};
    if (!isCell(cell.row, cell.column)) cell = kNoCell;
    bool newCell = cell.row != g.hoverCell.row || cell.column != g.hoverCell.column;
    g.hoverCell = cell;
    if (g.drag != DragMode::none) return;
    if (newCell && g.tipMode == TipMode::mouse) {
        if (cell.row >= 0 && !g.notes[cell.row][cell.column].empty()) {
            showMouseTip(g, cell, {x, y});
        } else {
            hideTip(g);
        }
    }
    if (!g.trackingLeave || (newCell && g.tipMode != TipMode::mouse)) {
        // A new hover time for each cell: resting counts from entering it.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, g.hwnd, GetDoubleClickTime()};
        if (newCell && g.tipMode != TipMode::mouse) tme.dwFlags |= TME_HOVER;
        g.trackingLeave = TrackMouseEvent(&tme) != FALSE;
    }
}

void onLButtonDown(GridInfo& g, int x, int y, UINT keys) {
    hideTip(g);
    // Taking the focus also commits an edit that is running.
    if (GetFocus() != g.hwnd) SetFocus(g.hwnd);
    endEdit(g, true);
    int row = rowAt(g, y);
    int column = columnAt(g, x);
    if (!isCell(row, column)) return;

    if (row == 0 && column == 0) {
        setSelection(g, kEveryCell);
        g.drag = DragMode::none;
        return;
    }
    if (row == 0) {
        g.anchor = {kFirstScrollableRow, column};
        setFocusCell(g, g.anchor);
        setSelection(g, {0, column, kLastRow, column});
        g.drag = DragMode::columns;
    } else if (column == 0) {
        g.anchor = {row, kFirstScrollableColumn};
        setFocusCell(g, g.anchor);
        setSelection(g, {row, 0, row, kLastColumn});
        g.drag = DragMode::rows;
    } else {
        GridCell cell{row, column};
        if (keys & MK_SHIFT) {
            g.anchor = g.focus;
        } else {
            g.anchor = cell;
            setFocusCell(g, cell);
        }
        setSelection(g, spanning(g.anchor, cell));
        g.drag = DragMode::cells;
    }
    SetCapture(g.hwnd);
}

void onMouseMove(GridInfo& g, int x, int y) {
    trackPointer(g, x, y);
    if (g.drag == DragMode::none || GetCapture() != g.hwnd) return;
    switch (g.drag) {
        case DragMode::cells: setSelection(g, spanning(g.anchor, {dragRowAt(g, y), dragColumnAt(g, x)})); break;
        case DragMode::columns: {
            int column = dragColumnAt(g, x);
            setSelection(g, {0, std::min(g.anchor.column, column), kLastRow, std::max(g.anchor.column, column)});
            break;
        }
        case DragMode::rows: {
            int row = dragRowAt(g, y);
            setSelection(g, {std::min(g.anchor.row, row), 0, std::max(g.anchor.row, row), kLastColumn});
            break;
        }
        case DragMode::none: break;
    }
}

// The pointer rested on a cell for the tooltip's initial delay.
void onMouseHover(GridInfo& g, int x, int y) {
    GridCell cell{rowAt(g, y), columnAt(g, x)};
    if (g.drag != DragMode::none || !isCell(cell.row, cell.column)) return;
    // Resting on a cell without a note leaves a note asked for by key alone.
    if (g.notes[cell.row][cell.column].empty()) return;
    if (g.tipMode == TipMode::hidden || g.tipCell.row != cell.row || g.tipCell.column != cell.column) {
        showMouseTip(g, cell, {x, y});
    }
}

void onMouseLeave(GridInfo& g) {
    g.trackingLeave = false;
    g.hoverCell = kNoCell;
    g.lastPointer = {LONG_MIN, LONG_MIN};
    if (g.tipMode == TipMode::mouse) hideTip(g);
}

void onLButtonUp(GridInfo& g) {
    g.drag = DragMode::none;
    if (GetCapture() == g.hwnd) ReleaseCapture();
}

void onLButtonDblClk(GridInfo& g, int x, int y, UINT keys) {
    int row = rowAt(g, y);
    int column = columnAt(g, x);
    if (!isEditableCell(row, column)) {
        // The headers select as on a single click and open no editor.
        onLButtonDown(g, x, y, keys);
        return;
    }
    if (GetFocus() != g.hwnd) SetFocus(g.hwnd);
    endEdit(g, true);
    moveFocusTo(g, {row, column});
    beginEdit(g, widenGbk(g.texts[row][column]));
}

bool isModifierKey(UINT key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT || key == VK_RSHIFT ||
           key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU || key == VK_RMENU;
}

void onKeyDown(GridInfo& g, UINT key) {
    if (key == VK_APPS) {
        showKeyboardTip(g);
        return;
    }
    if (!isModifierKey(key)) hideTip(g);
    GridCell f = g.focus;
    switch (key) {
        case VK_LEFT: moveFocusTo(g, {f.row, f.column - 1}); break;
        case VK_RIGHT: moveFocusTo(g, {f.row, f.column + 1}); break;
        case VK_UP: moveFocusTo(g, {f.row - 1, f.column}); break;
        case VK_DOWN: moveFocusTo(g, {f.row + 1, f.column}); break;
        case VK_TAB:
            if (!shiftHeld()) moveFocusForward(g);
            break;
        case VK_F2: beginEdit(g, widenGbk(g.texts[f.row][f.column])); break;
        default: break;
    }
    if (g.focus.row != f.row || g.focus.column != f.column) scheduleMarkTip(g);
}

// F10 is a system key. DefWindowProc would make Shift+F10 a WM_CONTEXTMENU
// and, under Wine, its release the menu key as well, which takes the
// keyboard into the system menu: the grid answers both itself.
bool onSysKey(GridInfo& g, UINT msg, UINT key) {
    if (key != VK_F10) return false;
    if (msg == WM_SYSKEYDOWN) {
        if (!shiftHeld()) return false;
        g.swallowF10Up = true;
        showKeyboardTip(g);
        return true;
    }
    bool swallow = g.swallowF10Up;
    g.swallowF10Up = false;
    return swallow;
}

// Shift+F10 or the context-menu key, as the system reports them (lParam -1),
// shows the focus cell's note; a right click is the parent's to answer.
LRESULT onContextMenu(GridInfo& g, WPARAM wParam, LPARAM lParam) {
    if (lParam != -1) return DefWindowProcW(g.hwnd, WM_CONTEXTMENU, wParam, lParam);
    showKeyboardTip(g);
    return 0;
}

void onTimer(GridInfo& g, UINT_PTR id) {
    if (id != kMarkTipTimer) return;
    KillTimer(g.hwnd, kMarkTipTimer);
    const GridCell f = g.focus;
    if (GetFocus() == g.hwnd && !g.editor && g.marks[f.row][f.column]) showKeyboardTip(g);
}

constexpr wchar_t kCtrlA = 0x01;
constexpr wchar_t kCtrlC = 0x03;

void onChar(GridInfo& g, WPARAM ch, LPARAM lParam) {
    if (g.editor) {
        // Characters already queued for the grid when the editor opened.
        SendMessageW(g.editor, WM_CHAR, ch, lParam);
        return;
    }
    if (ch == kCtrlA) {
        setSelection(g, kEveryCell);
    } else if (ch == kCtrlC) {
        copySelection(g);
    } else if (ch >= 0x20 && ch != 0x7F) {
        beginEdit(g, std::wstring(1, static_cast<wchar_t>(ch)));
    }
}

LRESULT onGetDlgCode(const MSG* msg) {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    // Shift+Tab belongs to the dialog manager, which moves to the previous control.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && shiftHeld()) code &= ~DLGC_WANTTAB;
    return code;
}

LRESULT onCtlColorEdit(const GridInfo& g, HDC dc) {
    SetTextColor(dc, g.palette.cellText);
    SetBkColor(dc, g.palette.cell);
    if (g.palette.frameInTextColour) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

void onKillFocus(GridInfo& g) {
    KillTimer(g.hwnd, kMarkTipTimer);
    if (g.tipMode == TipMode::keyboard) hideTip(g);
}

void onSetFocus(const GridInfo& g) {
    // The system announces the grid; a reader wants the cell within it too.
    notifyCell(g, EVENT_OBJECT_FOCUS, g.focus.row, g.focus.column);
}

// High contrast switched on or off, or the system's colours changed: both
// reach the grid from its parent, as they reach only top-level windows.
void onColoursChanged(GridInfo& g) {
    g.palette = choosePalette();
    InvalidateRect(g.hwnd, nullptr, FALSE);
    if (g.editor) InvalidateRect(g.editor, nullptr, TRUE);
}

LRESULT onGetObject(GridInfo& g, WPARAM flags, LPARAM objectId) {
    // Only the client area is ours; the window's frame stays the system's.
    if (static_cast<DWORD>(objectId) != static_cast<DWORD>(OBJID_CLIENT)) {
        return DefWindowProcW(g.hwnd, WM_GETOBJECT, flags, objectId);
    }
    if (!g.accessible) g.accessible = createGridAccessible(g.hwnd);
    if (!g.accessible) return 0;
    // flags go through as they came: Wine sends 0xFFFFFFFF and needs it back.
    return gridAccessibleResult(g.accessible, flags);
}

// The call that one of grid.h's functions is making on this thread, if any.
// A pointer is taken only from that very call: the message, its parameters
// and its window must be the ones recorded, and the record is used up at the
// first match. Neither the message nor InSendMessageEx can tell a pointer of
// this process from another's: a message that another process posts comes
// through this thread's own loop (ISMEX_NOSEND, as a send of its own), and
// one sent from outside may arrive while this thread waits inside a send of
// its own.
struct InProcessCall {
    HWND grid;
    UINT msg;
    WPARAM wParam;
    LPARAM pointer;
};
thread_local const InProcessCall* tInProcessCall = nullptr;

bool pointerIsOurs(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    const InProcessCall* call = tInProcessCall;
    if (!call || call->grid != grid || call->msg != msg || call->wParam != wParam || call->pointer != lParam)
        return false;
    tInProcessCall = nullptr;
    return true;
}

LRESULT sendInProcess(HWND grid, UINT msg, WPARAM wParam, const void* pointer) {
    // Only a grid of this thread: a send to another thread's window would be
    // answered where this thread's record is not seen.
    if (GetWindowThreadProcessId(grid, nullptr) != GetCurrentThreadId()) return FALSE;
    const InProcessCall call{grid, msg, wParam, reinterpret_cast<LPARAM>(pointer)};
    tInProcessCall = &call;
    const LRESULT result = SendMessageW(grid, msg, wParam, call.pointer);
    tInProcessCall = nullptr;  // used up, or the message never reached a grid
    return result;
}

LRESULT CALLBACK gridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return onNcCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    GridInfo* g = gridInfo(hwnd);
    if (!g) return DefWindowProcW(hwnd, msg, wParam, lParam);

    int packedRow = static_cast<short>(LOWORD(wParam));
    int packedColumn = static_cast<short>(HIWORD(wParam));
    switch (msg) {
        case WM_CREATE: return onCreate(*g);
        case WM_DESTROY: onDestroy(*g); return 0;
        case WM_NCDESTROY: onNcDestroy(hwnd, g); return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: onPaint(*g); return 0;
        case WM_PRINTCLIENT: onPrintClient(*g, reinterpret_cast<HDC>(wParam)); return 0;
        case WM_SIZE: onSize(*g); return 0;
        case WM_HSCROLL: onScroll(*g, SB_HORZ, LOWORD(wParam)); return 0;
        case WM_VSCROLL: onScroll(*g, SB_VERT, LOWORD(wParam)); return 0;
        case WM_LBUTTONDOWN: onLButtonDown(*g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
        case WM_LBUTTONDBLCLK: onLButtonDblClk(*g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
        case WM_MOUSEMOVE: onMouseMove(*g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
        case WM_MOUSEHOVER: onMouseHover(*g, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
        case WM_MOUSELEAVE: onMouseLeave(*g); return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: hideTip(*g); return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_CONTEXTMENU: return onContextMenu(*g, wParam, lParam);
        case WM_TIMER: onTimer(*g, wParam); return 0;
        case WM_LBUTTONUP: onLButtonUp(*g); return 0;
        case WM_CAPTURECHANGED: g->drag = DragMode::none; return 0;
        case WM_KEYDOWN: onKeyDown(*g, static_cast<UINT>(wParam)); return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            if (onSysKey(*g, msg, static_cast<UINT>(wParam))) return 0;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_CHAR: onChar(*g, wParam, lParam); return 0;
        case WM_GETDLGCODE: return onGetDlgCode(reinterpret_cast<const MSG*>(lParam));
        case WM_CTLCOLOREDIT: return onCtlColorEdit(*g, reinterpret_cast<HDC>(wParam));
        case WM_SETFOCUS: onSetFocus(*g); return 0;
        case WM_KILLFOCUS: onKillFocus(*g); return 0;
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE: onColoursChanged(*g); return 0;
        case WM_GETOBJECT: return onGetObject(*g, wParam, lParam);
        case WM_GETTEXTLENGTH: return onGetTextLength(*g);
        case WM_GETTEXT: return onGetText(*g, wParam, reinterpret_cast<wchar_t*>(lParam));
        case WM_SETTEXT: return FALSE;  // the content comes only through the cells
        case WM_SETFONT: return 0;      // the cells always use the message font
        case WM_GETFONT: return reinterpret_cast<LRESULT>(g->font);
        case GRIDM_SETCELLTEXT:
            if (!pointerIsOurs(hwnd, msg, wParam, lParam)) return FALSE;
            return onSetCellText(*g, packedRow, packedColumn, reinterpret_cast<const char*>(lParam));
        case GRIDM_SETCOLUMNWIDTH: return onSetColumnWidth(*g, static_cast<int>(wParam), static_cast<int>(lParam));
        case GRIDM_GETCELLTEXT:
            if (!pointerIsOurs(hwnd, msg, wParam, lParam)) return FALSE;
            return onGetCellText(*g, packedRow, packedColumn, reinterpret_cast<std::string*>(lParam));
        case GRIDM_GETCOLUMNWIDTH: return onGetColumnWidth(*g, static_cast<int>(wParam));
        case GRIDM_GETSELECTION:
            if (!pointerIsOurs(hwnd, msg, wParam, lParam)) return FALSE;
            return onGetSelection(*g, reinterpret_cast<RECT*>(lParam));
        case GRIDM_GETFOCUSCELL: return MAKELRESULT(g->focus.row, g->focus.column);
        case GRIDM_GETEDITOR: return reinterpret_cast<LRESULT>(g->editor);
        case GRIDM_SETCELLNOTE:
            if (!pointerIsOurs(hwnd, msg, wParam, lParam)) return FALSE;
            return onSetCellNote(*g, packedRow, packedColumn, reinterpret_cast<const char*>(lParam));
        case GRIDM_SETCELLMARK: return onSetCellMark(*g, packedRow, packedColumn, lParam != FALSE);
        case GRIDM_GETTIP: return reinterpret_cast<LRESULT>(g->tip);
        case GRIDM_SETSCALE: return onSetScale(*g, static_cast<int>(wParam), static_cast<int>(lParam));
        case GRIDM_GETTEXTROOM: return onGetTextRoom(*g, packedRow, packedColumn, lParam != 0);
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

bool registerGridClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = gridWindowProc;
    wc.cbWndExtra = sizeof(GridInfo*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kGridClassName;
    if (RegisterClassExW(&wc)) return true;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool gridSetCellText(HWND grid, int row, int column, const char* text) {
    return sendInProcess(grid, GRIDM_SETCELLTEXT, gridCellParam(row, column), text) != FALSE;
}

bool gridCellText(HWND grid, int row, int column, std::string& text) {
    return sendInProcess(grid, GRIDM_GETCELLTEXT, gridCellParam(row, column), &text) != FALSE;
}

bool gridSetCellNote(HWND grid, int row, int column, const char* note) {
    return sendInProcess(grid, GRIDM_SETCELLNOTE, gridCellParam(row, column), note) != FALSE;
}

bool gridSelection(HWND grid, RECT& cells) { return sendInProcess(grid, GRIDM_GETSELECTION, 0, &cells) != FALSE; }

int gridScaleToShow(HWND grid, int dpi, const std::vector<std::string>& texts) {
    const GridInfo* g = gridInfo(grid);
    if (!g) return dpi;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return dpi;
    SIZE widest{0, 0};
    for (const std::string& text : texts) {
        const SIZE size = textExtent(*g, dc, widenGbk(text));
        widest.cx = std::max(widest.cx, size.cx);
        widest.cy = std::max(widest.cy, size.cy);
    }
    DeleteDC(dc);
    // The text box: the column less its grid line, the margin on the left and
    // a pixel on the right; the row less its grid line.
    const int across = dpiToFit(dpi, widest.cx, kInitialColumnWidth, kTextMargin, 2);
    const int down = dpiToFit(dpi, widest.cy, kRowHeight, 0, 1);
    return std::max(across, down);
}

// ---- What the accessible objects ask (shell/grid_accessible.h) ---------------

namespace {

// A live grid of this class, or null: readers can outlive the window.
GridInfo* liveGrid(HWND grid) {
    if (!IsWindow(grid)) return nullptr;
    wchar_t name[32] = {};
    if (!GetClassNameW(grid, name, 32) || lstrcmpW(name, kGridClassName) != 0) return nullptr;
    return gridInfo(grid);
}

}  // namespace

bool gridCellFacts(HWND grid, int row, int column, GridCellFacts& facts) {
    const GridInfo* g = liveGrid(grid);
    if (!g || !isCell(row, column)) return false;
    try {
        facts.text = widenGbk(g->texts[row][column]);
        facts.note = widenGbk(g->notes[row][column]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RECT rc = cellRect(*g, row, column);
    RECT client = clientRect(*g);
    // A scrolled cell can hide under the fixed header row or column.
    RECT view = client;
    if (row >= kFirstScrollableRow) view.top = std::min(static_cast<int>(client.bottom), headerHeight(*g));
    if (column >= kFirstScrollableColumn) view.left = std::min(static_cast<int>(client.right), drawnWidth(*g, 0));
    RECT shown;
    facts.visible = IntersectRect(&shown, &rc, &view) != FALSE;
    MapWindowPoints(g->hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    facts.screen = rc;
    facts.focusCell = g->focus.row == row && g->focus.column == column;
    facts.focused = facts.focusCell && GetFocus() == g->hwnd;
    facts.selected = g->hasSelection && contains(g->selection, row, column);
    facts.editable = isEditableCell(row, column);
    return true;
}

bool gridScreenRect(HWND grid, RECT& screen) {
    const GridInfo* g = liveGrid(grid);
    if (!g) return false;
    screen = clientRect(*g);
    MapWindowPoints(g->hwnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return true;
}

bool gridCellAtPoint(HWND grid, POINT screen, GridCell& cell) {
    const GridInfo* g = liveGrid(grid);
    if (!g) return false;
    POINT p = screen;
    ScreenToClient(g->hwnd, &p);
    RECT client = clientRect(*g);
    if (!PtInRect(&client, p)) return false;
    cell = {rowAt(*g, p.y), columnAt(*g, p.x)};
    return isCell(cell.row, cell.column);
}

bool gridSelectCell(HWND grid, int row, int column) {
    GridInfo* g = liveGrid(grid);
    if (!g || !isEditableCell(row, column)) return false;
    endEdit(*g, true);
    moveFocusTo(*g, {row, column});
    return true;
}
