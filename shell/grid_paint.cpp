// The grid's colours and its one paint routine.
#include "platform/gdi_scope.h"
#include "platform/win32_fonts.h"
#include "shell/gbk.h"
#include "shell/grid_internal.h"

namespace grid_internal {

Palette choosePalette() {
    if (highContrastOn()) {
        return {GetSysColor(COLOR_WINDOWTEXT),
                GetSysColor(COLOR_WINDOW),
                GetSysColor(COLOR_WINDOWTEXT),
                GetSysColor(COLOR_WINDOW),
                GetSysColor(COLOR_HIGHLIGHT),
                GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_BTNFACE),
                GetSysColor(COLOR_BTNTEXT),
                GetSysColor(COLOR_WINDOWTEXT),
                GetSysColor(COLOR_WINDOWTEXT),
                true};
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
            kHintMarkColour,
            false};
}

bool isAscii(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t ch) { return ch < 0x80; });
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

// A problem's mark: a right triangle filling the top-right corner of `inner`,
// its legs along the top and right edges, drawn a pixel row at a time.
void drawMark(HDC dc, const RECT& inner, int legs, COLORREF colour) {
    int size = std::min({legs, static_cast<int>(inner.right - inner.left), static_cast<int>(inner.bottom - inner.top)});
    for (int i = 0; i < size; ++i) {
        fillSolid(dc, {inner.right - size + i, inner.top + i, inner.right, inner.top + i + 1}, colour);
    }
}

// A hint's mark: the same corner's triangle as an outline `line` pixels
// thick, hollow inside, so that it differs from a problem's in shape too.
void drawHintMark(HDC dc, const RECT& inner, int legs, int line, COLORREF colour) {
    int size = std::min({legs, static_cast<int>(inner.right - inner.left), static_cast<int>(inner.bottom - inner.top)});
    for (int i = 0; i < size; ++i) {
        const int left = inner.right - size + i;
        const int top = inner.top + i;
        if (i < line || left + line >= inner.right - line) {
            fillSolid(dc, {left, top, inner.right, top + 1}, colour);
        } else {
            fillSolid(dc, {left, top, left + line, top + 1}, colour);
            fillSolid(dc, {inner.right - line, top, inner.right, top + 1}, colour);
        }
    }
}

// Whether `text` is drawn in cjkFont rather than the message font, which dc
// has selected: when that font lacks a glyph for it.
bool needsCjkFont(const GridInfo& g, HDC dc, const std::wstring& text) {
    return g.fonts.cjk != g.fonts.text && !isAscii(text) && !drawsAll(dc, text.c_str(), static_cast<int>(text.size()));
}

// The size of `text` on one line, in the font that draws it.
SIZE textExtent(const GridInfo& g, HDC dc, const std::wstring& text) {
    Selected font(dc, g.fonts.text);
    if (needsCjkFont(g, dc, text)) font.select(g.fonts.cjk);
    RECT rc{0, 0, 0, 0};
    // As it is drawn, on one line; DT_VCENTER would move the measured box.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

void drawCell(const GridInfo& g, HDC dc, int row, int column, const RECT& rc) {
    bool fixed = !isEditableCell(row, column);
    bool editing = g.edit.window && g.edit.cell.row == row && g.edit.cell.column == column;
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
        // paintGrid has selected g.fonts.text.
        const Selected cjk(dc, needsCjkFont(g, dc, wide) ? g.fonts.cjk : nullptr);
        SetTextColor(dc, foreground);
        // DrawText clips to textRect, so long texts end at the cell's edge.
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &textRect, kCellTextFormat);
    }
    if (row == g.focus.row && column == g.focus.column) {
        frameSolid(dc, inner, focusFrameWidth(g), p.frameInTextColour ? foreground : kFocusFrameColour);
    }
    // Over the focus frame, so that a marked focus cell shows its whole mark.
    const GridMark mark = g.marks[row][column];
    if (mark == GRID_MARK_PROBLEM) drawMark(dc, inner, px(g, kMarkSize), p.frameInTextColour ? foreground : p.mark);
    if (mark == GRID_MARK_HINT) {
        drawHintMark(dc, inner, px(g, kHintMarkSize), std::max(1, px(g, kHintMarkLine)),
                     p.frameInTextColour ? foreground : p.hintMark);
    }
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
    const Selected font(dc, g.fonts.text);
    SetBkMode(dc, TRANSPARENT);
    int fixedRight = std::min(static_cast<int>(rc.right), drawnWidth(g, 0));
    int fixedBottom = std::min(static_cast<int>(rc.bottom), headerHeight(g));
    // Scrollable cells first, each part clipped to its own quarter, so that
    // cells scrolled under the headers stay hidden.
    drawCells(g, dc, area, {1, 1, kLastRow, kLastColumn}, {fixedRight, fixedBottom, rc.right, rc.bottom});
    drawCells(g, dc, area, {0, 1, 0, kLastColumn}, {fixedRight, 0, rc.right, fixedBottom});
    drawCells(g, dc, area, {1, 0, kLastRow, 0}, {0, fixedBottom, fixedRight, rc.bottom});
    drawCells(g, dc, area, {0, 0, 0, 0}, {0, 0, fixedRight, fixedBottom});
}

void invalidateCell(const GridInfo& g, int row, int column) {
    RECT rc = cellRect(g, row, column);
    InvalidateRect(g.hwnd, &rc, FALSE);
}

void dropBackBuffer(GridInfo& g) {
    if (!g.back.dc) return;
    DeleteObject(SelectObject(g.back.dc, g.back.oldBitmap));
    DeleteDC(g.back.dc);
    g.back.dc = nullptr;
    g.back.oldBitmap = nullptr;
    g.back.width = g.back.height = g.back.bits = 0;
}

// The back buffer, at least width x height and never smaller than the client
// area, compatible with windowDc; null when none can be made. A new screen
// depth repaints every window, so only a whole paint asks for the depth: the
// question takes longer than drawing a cell (under Wine, a tenth of a
// millisecond).
HDC backBuffer(GridInfo& g, HDC windowDc, int width, int height, bool checkDepth) {
    int bits =
        checkDepth || !g.back.dc ? GetDeviceCaps(windowDc, BITSPIXEL) * GetDeviceCaps(windowDc, PLANES) : g.back.bits;
    if (g.back.dc && (width > g.back.width || height > g.back.height || bits != g.back.bits)) dropBackBuffer(g);
    if (g.back.dc) return g.back.dc;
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
    g.back.oldBitmap = SelectObject(memory, bitmap);
    g.back.dc = memory;
    g.back.width = w;
    g.back.height = h;
    g.back.bits = bits;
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
    if (g.redrawOff) {
        InvalidateRect(g.hwnd, &area, FALSE);  // painted once, when redraw is on again
        return;
    }
    // The in-place editor is a child that paints itself: clip it out.
    const WindowDc dc(g.hwnd, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN);
    if (!dc) {
        InvalidateRect(g.hwnd, &area, FALSE);
        UpdateWindow(g.hwnd);
        return;
    }
    paintArea(g, dc, area, false);
}

}  // namespace grid_internal
