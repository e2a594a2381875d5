// The grid's fonts, scale, geometry and scrolling.
#include <windowsx.h>

#include "platform/gdi_scope.h"
#include "platform/win32_fonts.h"
#include "shell/gbk.h"
#include "shell/grid_internal.h"

namespace grid_internal {

void createFonts(GridInfo& g) {
    NONCLIENTMETRICSW metrics;
    if (systemNonClientMetrics(metrics)) {
        LOGFONTW& lf = metrics.lfMessageFont;
        if (g.fonts.dpi > 0) lf.lfHeight = scaledFontHeight(lf.lfHeight, g.fonts.dpi, systemDpi());
        g.fonts.text = CreateFontIndirectW(&lf);
    }
    g.fonts.owned = g.fonts.text != nullptr;
    if (!g.fonts.text) g.fonts.text = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    g.fonts.cjk = g.fonts.text;
    // Windows links CJK fonts to the message font itself. Wine does so only
    // under a Chinese locale: elsewhere the message font maps to a Latin face
    // and GBK texts come out as boxes.
    if (!fontShowsChinese(g.fonts.text)) {
        if (HFONT cjk = createChineseFont(g.fonts.text)) g.fonts.cjk = cjk;
    }

    const MemoryDc dc;
    if (!dc) return;
    const Selected selected(dc, g.fonts.cjk);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) g.fonts.editorHeight = tm.tmHeight + 2;
}

void deleteFonts(HFONT font, HFONT cjkFont, bool ownsFont) {
    if (cjkFont && cjkFont != font) DeleteObject(cjkFont);
    if (ownsFont) DeleteObject(font);
}

void deleteFonts(GridInfo& g) {
    deleteFonts(g.fonts.text, g.fonts.cjk, g.fonts.owned);
    g.fonts.text = g.fonts.cjk = nullptr;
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
    for (int c = 0; c < column; ++c) x += std::min(g.geo.widths[c], kWidestDrawnColumn);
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
    return columnEdge(g, column) - g.geo.scrollX;
}

int rowTop(const GridInfo& g, int row) {
    if (row < kFirstScrollableRow) return 0;
    return rowEdge(g, row) - g.geo.scrollY;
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
    if (g.geo.updatingScrollBars) return;
    // A hidden grid takes its bars when it shows (WM_WINDOWPOSCHANGED). At
    // start its columns are set after it is made: bars shown for the default
    // widths and hidden again would each cost a round of window-server calls.
    const LONG style = GetWindowLongW(g.hwnd, GWL_STYLE);
    if (!(style & WS_VISIBLE)) return;
    g.geo.updatingScrollBars = true;

    RECT rc = clientRect(g);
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
    g.geo.scrollX = needH ? std::clamp(g.geo.scrollX, 0, std::max(0, contentWidth - viewWidth)) : 0;
    g.geo.scrollY = needV ? std::clamp(g.geo.scrollY, 0, std::max(0, contentHeight - viewHeight)) : 0;

    // Only on a change: each call asks the window server.
    if (needH != ((style & WS_HSCROLL) != 0)) ShowScrollBar(g.hwnd, SB_HORZ, needH);
    if (needV != ((style & WS_VSCROLL) != 0)) ShowScrollBar(g.hwnd, SB_VERT, needV);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (needH) {
        si.nMax = contentWidth - 1;
        si.nPage = static_cast<UINT>(viewWidth);
        si.nPos = g.geo.scrollX;
        SetScrollInfo(g.hwnd, SB_HORZ, &si, TRUE);
    }
    if (needV) {
        si.nMax = contentHeight - 1;
        si.nPage = static_cast<UINT>(viewHeight);
        si.nPos = g.geo.scrollY;
        SetScrollInfo(g.hwnd, SB_VERT, &si, TRUE);
    }
    g.geo.updatingScrollBars = false;
}

void endEdit(GridInfo& g, bool commit);
bool hideTip(GridInfo& g);

void scrollTo(GridInfo& g, int x, int y) {
    x = std::clamp(x, 0, maxScrollX(g));
    y = std::clamp(y, 0, maxScrollY(g));
    if (x == g.geo.scrollX && y == g.geo.scrollY) return;
    // The editor would be left behind by the cells; end the edit instead.
    endEdit(g, true);
    hideTip(g);
    g.geo.scrollX = x;
    g.geo.scrollY = y;
    if (GetWindowLongW(g.hwnd, GWL_STYLE) & WS_HSCROLL) SetScrollPos(g.hwnd, SB_HORZ, x, TRUE);
    if (GetWindowLongW(g.hwnd, GWL_STYLE) & WS_VSCROLL) SetScrollPos(g.hwnd, SB_VERT, y, TRUE);
    InvalidateRect(g.hwnd, nullptr, FALSE);
}

void ensureVisible(GridInfo& g, GridCell cell) {
    RECT rc = clientRect(g);
    RECT cr = cellRect(g, cell.row, cell.column);
    int x = g.geo.scrollX;
    int y = g.geo.scrollY;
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

// ---- Scale and size ---------------------------------------------------------

// The fonts made anew, for fonts.dpi and the system's font as it is now, and
// given to the tooltip and a running editor.
void remakeFonts(GridInfo& g) {
    const HFONT oldFont = g.fonts.text;
    const HFONT oldCjkFont = g.fonts.cjk;
    const bool ownedOldFont = g.fonts.owned;
    createFonts(g);
    styleTip(g);
    if (g.edit.window) {
        SendMessageW(g.edit.window, WM_SETFONT, reinterpret_cast<WPARAM>(g.fonts.cjk), FALSE);
        SendMessageW(g.edit.window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                     MAKELPARAM(px(g, kTextMargin) - 1, 0));
    }
    deleteFonts(oldFont, oldCjkFont, ownedOldFont);
}

LRESULT onSetScale(GridInfo& g, int layoutDpi, int fontDpi) {
    if (layoutDpi < kSmallestLayoutDpi || layoutDpi > kLargestLayoutDpi) return FALSE;
    if (fontDpi != 0 && (fontDpi < kSmallestLayoutDpi || fontDpi > kLargestLayoutDpi)) return FALSE;
    if (layoutDpi == g.geo.layoutDpi && fontDpi == g.fonts.dpi) return TRUE;  // as it is: nothing to lay out
    hideTip(g);
    // The same part of the table stays in view.
    g.geo.scrollX = MulDiv(g.geo.scrollX, layoutDpi, g.geo.layoutDpi);
    g.geo.scrollY = MulDiv(g.geo.scrollY, layoutDpi, g.geo.layoutDpi);
    g.geo.layoutDpi = layoutDpi;
    // Fonts cost a moment to make: only for another DPI (a new system font
    // comes with WM_SETTINGCHANGE, which makes them anew itself).
    if (fontDpi != g.fonts.dpi) {
        g.fonts.dpi = fontDpi;
        remakeFonts(g);
    }
    updateScrollBars(g);
    placeEditor(g);
    InvalidateRect(g.hwnd, nullptr, FALSE);
    if (g.edit.window) InvalidateRect(g.edit.window, nullptr, TRUE);
    return TRUE;
}

// What a cell's text takes and what the cell gives it, in pixels: widths, or
// with `heights` the text's line height and the cell's inner height.
LRESULT onGetTextRoom(const GridInfo& g, int row, int column, bool heights) {
    if (!isCell(row, column)) return 0;
    const MemoryDc dc;
    if (!dc) return 0;
    const SIZE text = textExtent(g, dc, widenGbk(g.texts[row][column]));
    const RECT rc = cellRect(g, row, column);
    const RECT box = textBox(g, {rc.left, rc.top, rc.right - 1, rc.bottom - 1});
    return heights ? MAKELRESULT(text.cy, box.bottom - box.top) : MAKELRESULT(text.cx, box.right - box.left);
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
        scrollTo(g, scrollTarget(g, bar, code, g.geo.scrollX, page, maxScrollX(g)), g.geo.scrollY);
    } else {
        int page = std::max(1, static_cast<int>(rc.bottom) - headerHeight(g));
        scrollTo(g, g.geo.scrollX, scrollTarget(g, bar, code, g.geo.scrollY, page, maxScrollY(g)));
    }
}

}  // namespace grid_internal

using namespace grid_internal;

int gridScaleToShow(HWND grid, int dpi, const std::vector<std::string>& texts) {
    const GridInfo* g = gridInfo(grid);
    if (!g) return dpi;
    const MemoryDc dc;
    if (!dc) return dpi;
    SIZE widest{0, 0};
    for (const std::string& text : texts) {
        const SIZE size = textExtent(*g, dc, widenGbk(text));
        widest.cx = std::max(widest.cx, size.cx);
        widest.cy = std::max(widest.cy, size.cy);
    }
    // The text box: the column less its grid line, the margin on the left and
    // a pixel on the right; the row less its grid line.
    const int across = dpiToFit(dpi, widest.cx, kInitialColumnWidth, kTextMargin, 2);
    const int down = dpiToFit(dpi, widest.cy, kRowHeight, 0, 1);
    return std::max(across, down);
}
