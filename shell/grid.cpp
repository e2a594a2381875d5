/*
 * The grid's window procedure, its message handlers, and the grid.h functions that reach them.
 * Each public setter and getter calls sendInProcess, which records the exact message in the grid's
 * GridInfo and sends it; gridWindowProc dispatches by message, and pointer-carrying and layout
 * messages pass only when isOwnCall finds and consumes that record. The per-window GridInfo is
 * allocated at WM_NCCREATE, stored in the class's extra bytes, disconnected from accessibility
 * clients at WM_DESTROY and freed at WM_NCDESTROY, the last message a window gets. Setters change
 * the stored texts, notes or marks, then tell screen readers and repaint.
 */
#include "shell/grid.h"

#include <windowsx.h>

#include <cstring>
#include <new>

#include "shell/gbk.h"
#include "shell/grid_accessible.h"
#include "shell/grid_automation.h"
#include "shell/grid_internal.h"
#include "shell/grid_thread_call.h"
#include "shell/message_guard.h"

namespace grid_internal {

// ---- Message handlers -------------------------------------------------------

LRESULT onNcCreate(HWND hwnd, const CREATESTRUCTW* cs) {
    // A nothrow allocation: on failure WM_NCCREATE returns FALSE, which makes CreateWindowEx fail
    // instead of an exception leaving the window procedure.
    GridInfo* g = new (std::nothrow) GridInfo;
    if (!g) return FALSE;
    g->hwnd = hwnd;
    g->geo.widths.fill(kInitialColumnWidth);
    // Kept in the extra bytes that registerGridClass reserves (cbWndExtra), so every later message
    // of this window can reach the state.
    SetWindowLongPtrW(hwnd, kInfoOffset, reinterpret_cast<LONG_PTR>(g));
    return DefWindowProcW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(cs));
}

LRESULT onCreate(GridInfo& g) {
    GetCursorPos(&g.pointer.last);
    // The palette follows the system's colours and high contrast; onSettingsChanged chooses it
    // again when they change.
    g.palette = choosePalette();
    createFonts(g);
    updateScrollBars(g);
    return 0;
}

// The editor window is a child and is destroyed with the grid, so it is only forgotten here; no
// endEdit runs, so its text never reaches the cell.
void onDestroy(GridInfo& g) {
    // The editor goes with us; what it holds is dropped, not committed.
    g.edit.window = nullptr;
    g.drag = DragMode::none;
    closeTip(g);
    // Readers may hold the accessible objects for longer than the window lives.
    gridAccessibleDisconnect(g.accessible);
    // Disconnecting here, while the window still exists, comes before onNcDestroy drops the grid's
    // own references to these objects.
    gridAutomationDisconnect(g.hwnd, g.automation);
}

// The slot is cleared before the delete, so any message that still arrives finds no state and goes
// to DefWindowProcW.
void onNcDestroy(HWND hwnd, GridInfo* g) {
    if (g->accessible) g->accessible->Release();
    if (g->automation) g->automation->Release();
    SetWindowLongPtrW(hwnd, kInfoOffset, 0);
    dropBackBuffer(*g);
    deleteFonts(*g);
    delete g;
}

void onPaint(GridInfo& g) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(g.hwnd, &ps);
    // With no DC there is nothing to paint, and EndPaint is skipped as well.
    if (!dc) return;
    paintArea(g, dc, ps.rcPaint, true);
    EndPaint(g.hwnd, &ps);
}

// WM_PRINTCLIENT paints the whole client area into the caller's DC, not only an invalid region.
void onPrintClient(GridInfo& g, HDC dc) { paintGrid(g, dc, clientRect(g)); }

LRESULT onSetCellText(GridInfo& g, int row, int column, const char* text) {
    if (!isCell(row, column)) return FALSE;
    // A null text is stored as the empty string, the same as "".
    if (!text) text = "";
    // A refresh writes every cell: only a real change is news to a reader.
    if (g.texts[row][column] != text) {
        // The old text is kept for notifyNameChange; an allocation failure returns FALSE before
        // any notification or repaint.
        std::string before;
        try {
            before = g.texts[row][column];
            g.texts[row][column] = text;
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        notifyNameChange(g, row, column, before);
        repaintCellNow(g, row, column);  // the same text draws the same pixels
    }
    return TRUE;
}

LRESULT onSetCellNote(GridInfo& g, int row, int column, const char* note) {
    if (!isCell(row, column)) return FALSE;
    // As with texts, null means an empty note; an unchanged note returns TRUE without telling
    // readers or touching the tooltip.
    if (!note) note = "";
    if (g.notes[row][column] == note) return TRUE;
    try {
        g.notes[row][column] = note;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    notifyCell(g, EVENT_OBJECT_DESCRIPTIONCHANGE, row, column);
    // Only a tooltip that shows this very cell is redrawn; it keeps its mode and position.
    if (g.tip.mode != TipMode::hidden && g.tip.cell.row == row && g.tip.cell.column == column) {
        showTip(g, g.tip.cell, g.tip.mode, g.tip.at);  // anew, where it stands
    }
    return TRUE;
}

LRESULT onSetHeadings(GridInfo& g, const GridHeadings& h) {
    // Each header count may run from 0 up to the full row or column count; -1 or one above returns
    // FALSE with the old headings kept.
    if (h.headerRows < 0 || h.headerRows > kRows || h.headerColumns < 0 || h.headerColumns > kColumns) return FALSE;
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    try {
        // Built whole in a local first and moved in only at the end, so an allocation failure
        // leaves the previous headings untouched.
        GridHeadingWords words{text(h.name), h.headerRows, h.headerColumns, {}, {}};
        for (int c = 0; c < kColumns; ++c) words.columns[c] = text(h.columns[c]);
        for (int r = 0; r < kRows; ++r) words.rows[r] = text(h.rows[r]);
        g.headings = std::move(words);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

LRESULT onSetCellMark(GridInfo& g, int row, int column, LPARAM mark) {
    // Only 0, 1 and 2 (none, problem, hint) are taken; an lParam of 3 returns FALSE and nothing
    // changes.
    if (!isCell(row, column) || mark < GRID_MARK_NONE || mark > GRID_MARK_HINT) return FALSE;
    if (g.marks[row][column] == mark) return TRUE;
    g.marks[row][column] = static_cast<GridMark>(mark);
    repaintCellNow(g, row, column);
    return TRUE;
}

LRESULT onSetColumnWidth(GridInfo& g, int column, int width) {
    // A width of 0 is kept and hides the column; only a negative width is refused.
    if (column < 0 || column > kLastColumn || width < 0) return FALSE;
    if (g.geo.widths[column] == width) return TRUE;
    g.geo.widths[column] = width;
    // Every column to the right moves, so the tip is hidden, the scroll ranges recomputed and the
    // editor moved before the whole client area is invalidated.
    hideTip(g);
    updateScrollBars(g);
    placeEditor(g);
    // A hidden grid shows nothing; showing it paints it whole.
    if (IsWindowVisible(g.hwnd)) {
        InvalidateRect(g.hwnd, nullptr, FALSE);
        // While redraw is off the invalidation waits for WM_SETREDRAW TRUE.
        if (!g.redrawOff) UpdateWindow(g.hwnd);
    }
    return TRUE;
}

// Off, writes only invalidate what they change; on again, that is painted
// at once, in one paint: a refresh of 64 cells draws once.
void onSetRedraw(GridInfo& g, bool on) {
    g.redrawOff = !on;
    // One UpdateWindow paints everything invalidated while redraw was off, in a single WM_PAINT.
    if (on && IsWindowVisible(g.hwnd)) UpdateWindow(g.hwnd);
}

LRESULT onGetCellText(const GridInfo& g, int row, int column, std::string* out) {
    // A null out-pointer returns FALSE, as a cell outside the grid does.
    if (!isCell(row, column) || !out) return FALSE;
    try {
        *out = g.texts[row][column];
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

LRESULT onGetColumnWidth(const GridInfo& g, int column) {
    // No pointer is read, so this answer needs no isOwnCall check.
    return (column < 0 || column > kLastColumn) ? -1 : g.geo.widths[column];
}

LRESULT onGetSelection(const GridInfo& g, RECT* out) {
    if (!out) return FALSE;
    // With no selection the RECT is zeroed as well as FALSE returned.
    if (!g.hasSelection) {
        *out = {};
        return FALSE;
    }
    *out = {g.selection.left, g.selection.top, g.selection.right, g.selection.bottom};
    return TRUE;
}

LRESULT onGetTextLength(const GridInfo& g) {
    try {
        // The length comes from building the same plain text that onGetText copies, so the two
        // always agree; an allocation failure reports 0.
        return static_cast<LRESULT>(rangeText(g, kEveryCell, Fields::plain).size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

LRESULT onGetText(const GridInfo& g, size_t capacity, wchar_t* buffer) {
    // The capacity counts the NUL: with capacity 5 and a 10-character table, 4 characters are
    // copied, then the NUL, and 4 is returned.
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

void onLButtonDown(GridInfo& g, int x, int y, UINT keys) {
    // Any click hides the tooltip first; the focus change then commits a running edit, and endEdit
    // commits it when the grid already had the focus.
    hideTip(g);
    // Taking the focus also commits an edit that is running.
    if (GetFocus() != g.hwnd) SetFocus(g.hwnd);
    endEdit(g, true);
    int row = rowAt(g, y);
    int column = columnAt(g, x);
    if (!isCell(row, column)) return;

    // The corner cell selects everything and starts no drag.
    if (row == 0 && column == 0) {
        setSelection(g, kEveryCell);
        g.drag = DragMode::none;
        return;
    }
    if (row == 0) {
        // A column-header click puts the focus cell on the first scrollable row of that column, so
        // the focus never lands on a header cell.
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
        // Shift+click keeps the focus cell and spans the selection from it to the clicked cell.
        if (keys & MK_SHIFT) {
            g.anchor = g.focus;
        } else {
            g.anchor = cell;
            setFocusCell(g, cell);
        }
        setSelection(g, spanning(g.anchor, cell));
        g.drag = DragMode::cells;
    }
    // Capture keeps WM_MOUSEMOVE coming while the pointer is dragged outside the grid.
    SetCapture(g.hwnd);
}

void onMouseMove(GridInfo& g, int x, int y) {
    // The pointer is tracked on every move, drag or not, for the tooltip's show and hide.
    trackPointer(g, x, y);
    if (g.drag == DragMode::none || GetCapture() != g.hwnd) return;
    switch (g.drag) {
        case DragMode::cells: setSelection(g, spanning(g.anchor, {dragRowAt(g, y), dragColumnAt(g, x)})); break;
        case DragMode::columns: {
            int column = dragColumnAt(g, x);
            // A drag from column 5 to column 2 selects columns 2..5 in every row.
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

void onLButtonUp(GridInfo& g) {
    // The drag ends even without capture; releasing capture sends WM_CAPTURECHANGED, which also
    // clears it.
    g.drag = DragMode::none;
    if (GetCapture() == g.hwnd) ReleaseCapture();
}

void onLButtonDblClk(GridInfo& g, int x, int y, UINT keys) {
    int row = rowAt(g, y);
    int column = columnAt(g, x);
    // Header cells and the corner are not editable, so a double-click on them acts as a single
    // click.
    if (!isEditableCell(row, column)) {
        // The headers select as on a single click and open no editor.
        onLButtonDown(g, x, y, keys);
        return;
    }
    if (GetFocus() != g.hwnd) SetFocus(g.hwnd);
    endEdit(g, true);
    moveFocusTo(g, {row, column});
    // The editor opens with the cell's whole text widened from code page 936; a typed character
    // instead replaces it (onChar).
    beginEdit(g, widenGbk(g.texts[row][column]));
}

// Holding Shift, Ctrl or Alt alone does not hide the tooltip, as with Shift+F10.
bool isModifierKey(UINT key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT || key == VK_RSHIFT ||
           key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU || key == VK_RMENU;
}

void onKeyDown(GridInfo& g, UINT key) {
    // The context-menu key shows the focus cell's note and returns before anything would hide it.
    if (key == VK_APPS) {
        showKeyboardTip(g);
        return;
    }
    if (!isModifierKey(key)) hideTip(g);
    // The old focus cell is kept to see whether a key moved it; only a real move schedules the
    // mark's tooltip.
    GridCell f = g.focus;
    switch (key) {
        case VK_LEFT: moveFocusTo(g, {f.row, f.column - 1}); break;
        case VK_RIGHT: moveFocusTo(g, {f.row, f.column + 1}); break;
        case VK_UP: moveFocusTo(g, {f.row - 1, f.column}); break;
        case VK_DOWN: moveFocusTo(g, {f.row + 1, f.column}); break;
        case VK_TAB:
            // Shift+Tab is left alone: onGetDlgCode hands it to the dialog manager.
            if (!shiftHeld()) moveFocusForward(g);
            break;
        case VK_F2: beginEdit(g, widenGbk(g.texts[f.row][f.column])); break;
        default: break;
    }
    if (g.focus.row != f.row || g.focus.column != f.column) scheduleMarkTip(g);
}

constexpr wchar_t kCtrlA = 0x01;
constexpr wchar_t kCtrlC = 0x03;

void onChar(GridInfo& g, WPARAM ch, LPARAM lParam) {
    // While editing, characters queued for the grid before the editor opened are passed on so none
    // is lost.
    if (g.edit.window) {
        // Characters already queued for the grid when the editor opened.
        SendMessageW(g.edit.window, WM_CHAR, ch, lParam);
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
    // Arrows, characters and Tab come to the grid instead of moving the dialog focus.
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    // Shift+Tab belongs to the dialog manager, which moves to the previous control.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && shiftHeld()) code &= ~DLGC_WANTTAB;
    return code;
}

LRESULT onCtlColorEdit(const GridInfo& g, HDC dc) {
    // The editor's text and background take the grid's cell colours.
    SetTextColor(dc, g.palette.cellText);
    SetBkColor(dc, g.palette.cell);
    if (g.palette.frameInTextColour) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

void onSetFocus(GridInfo& g) {
    // The system announces the grid; a reader wants the cell within it too.
    notifyCell(g, EVENT_OBJECT_FOCUS, g.focus.row, g.focus.column);
}

// High contrast switched on or off, the system's colours or its text size
// changed: all reach the grid from its parent, as they reach only top-level
// windows.
void onSettingsChanged(GridInfo& g, UINT msg, WPARAM what) {
    // A change of non-client metrics can change the message font, so the fonts are made anew and
    // the layout that depends on them follows.
    if (msg == WM_SETTINGCHANGE && what == SPI_SETNONCLIENTMETRICS) {
        remakeFonts(g);
        updateScrollBars(g);
        placeEditor(g);
    }
    // The palette is chosen again on every such message, so a switch of high contrast or colours
    // shows at once.
    g.palette = choosePalette();
    InvalidateRect(g.hwnd, nullptr, FALSE);
    // The editor is repainted too, since its colours come from onCtlColorEdit.
    if (g.edit.window) InvalidateRect(g.edit.window, nullptr, TRUE);
}

LRESULT onGetObject(GridInfo& g, WPARAM flags, LPARAM objectId) {
    // UI Automation asks for its own root; without the library, MSAA answers alone.
    if (static_cast<DWORD>(objectId) == static_cast<DWORD>(uia::kRootObjectId)) {
        // With no automation root available, the default procedure answers.
        if (IRawElementProviderSimple* root = automationRoot(g))
            return gridAutomationResult(g.hwnd, root, flags, objectId);
        return DefWindowProcW(g.hwnd, WM_GETOBJECT, flags, objectId);
    }
    // Only the client area is ours; the window's frame stays the system's.
    if (static_cast<DWORD>(objectId) != static_cast<DWORD>(OBJID_CLIENT)) {
        return DefWindowProcW(g.hwnd, WM_GETOBJECT, flags, objectId);
    }
    // The MSAA object is made at the first request and kept; onNcDestroy releases it.
    if (!g.accessible) g.accessible = createGridAccessible(g.hwnd);
    if (!g.accessible) return 0;
    // flags go through as they came: Wine sends 0xFFFFFFFF and needs it back.
    return gridAccessibleResult(g.accessible, flags);
}

// A pointer, or a new scale or column width, is taken only from the call
// that one of grid.h's functions is making (GridInfo::inProcessCall): the
// message and its parameters must be the ones recorded, and the record is
// used up at the first match. Neither the message nor InSendMessageEx can
// tell a pointer of this process from another's: a message that another
// process posts comes through this thread's own loop (ISMEX_NOSEND, as a
// send of its own), and one sent from outside may arrive while this thread
// waits inside a send of its own.
bool isOwnCall(GridInfo& g, UINT msg, WPARAM wParam, LPARAM lParam) {
    const InProcessCall* call = g.inProcessCall;
    // All three of message, wParam and lParam must equal the record; clearing it means one record
    // admits one message only.
    if (!call || call->msg != msg || call->wParam != wParam || call->lParam != lParam) return false;
    g.inProcessCall = nullptr;
    return true;
}

LRESULT sendInProcess(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only a grid of this thread, whose state no other thread touches: the
    // record is kept there, for the grid's own procedure to find.
    if (GetWindowThreadProcessId(grid, nullptr) != GetCurrentThreadId()) return FALSE;
    GridInfo* g = gridInfo(grid);
    if (!g) return FALSE;
    const InProcessCall call{msg, wParam, lParam};
    // The outer record is saved and put back afterwards, so a nested call made while a send runs
    // does not lose it.
    const InProcessCall* outer = g->inProcessCall;
    g->inProcessCall = &call;
    const LRESULT result = SendMessageW(grid, msg, wParam, lParam);
    // Used up, or the message never got that far. The grid can be gone.
    if (GridInfo* still = gridInfo(grid)) still->inProcessCall = outer;
    return result;
}

LRESULT sendInProcess(HWND grid, UINT msg, WPARAM wParam, const void* pointer) {
    return sendInProcess(grid, msg, wParam, reinterpret_cast<LPARAM>(pointer));
}

LRESULT CALLBACK gridWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (isForeignLifeMessage(msg)) return msg == WM_NCCREATE ? TRUE : 0;
    GridInfo* g = gridInfo(hwnd);
    // The state is made once, at the grid's own creation.
    if (msg == WM_NCCREATE) return g ? TRUE : onNcCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    if (!g) return DefWindowProcW(hwnd, msg, wParam, lParam);

    // Read back as signed 16-bit values: a packed -1 (0xFFFF) stays -1 and fails isCell instead of
    // turning into 65535.
    int packedRow = static_cast<short>(LOWORD(wParam));
    int packedColumn = static_cast<short>(HIWORD(wParam));
    switch (msg) {
        case WM_CREATE: return onCreate(*g);
        case WM_DESTROY: onDestroy(*g); return 0;
        case WM_NCDESTROY: onNcDestroy(hwnd, g); return DefWindowProcW(hwnd, msg, wParam, lParam);
        // Skipping the background erase avoids a flash, since WM_PAINT fills everything.
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: onPaint(*g); return 0;
        case WM_PRINTCLIENT: onPrintClient(*g, reinterpret_cast<HDC>(wParam)); return 0;
        case WM_SIZE: onSize(*g); return 0;
        case WM_WINDOWPOSCHANGED:
            // A grid made hidden and shown later works out its scroll bars when it appears.
            if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) updateScrollBars(*g);
            return DefWindowProcW(hwnd, msg, wParam, lParam);  // sends WM_SIZE and WM_MOVE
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
        // Losing capture, as to another window, ends any drag.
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
        case WM_SETTINGCHANGE: onSettingsChanged(*g, msg, wParam); return 0;
        case WM_GETOBJECT: return onGetObject(*g, wParam, lParam);
        case WM_GETTEXTLENGTH: return onGetTextLength(*g);
        case WM_GETTEXT: return onGetText(*g, wParam, reinterpret_cast<wchar_t*>(lParam));
        case WM_SETTEXT: return FALSE;  // the content comes only through the cells
        case WM_SETFONT: return 0;      // the cells always use the message font
        case WM_SETREDRAW: onSetRedraw(*g, wParam != 0); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(g->fonts.text);
        case GRIDM_SETCELLTEXT:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onSetCellText(*g, packedRow, packedColumn, reinterpret_cast<const char*>(lParam));
        case GRIDM_SETCOLUMNWIDTH:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onSetColumnWidth(*g, static_cast<int>(wParam), static_cast<int>(lParam));
        case GRIDM_GETCELLTEXT:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onGetCellText(*g, packedRow, packedColumn, reinterpret_cast<std::string*>(lParam));
        case GRIDM_GETCOLUMNWIDTH: return onGetColumnWidth(*g, static_cast<int>(wParam));
        case GRIDM_GETSELECTION:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onGetSelection(*g, reinterpret_cast<RECT*>(lParam));
        // Packed as two 16-bit halves; gridFocusCell reads them back as signed values.
        case GRIDM_GETFOCUSCELL: return MAKELRESULT(g->focus.row, g->focus.column);
        case GRIDM_GETEDITOR: return reinterpret_cast<LRESULT>(g->edit.window);
        case GRIDM_SETCELLNOTE:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onSetCellNote(*g, packedRow, packedColumn, reinterpret_cast<const char*>(lParam));
        case GRIDM_SETCELLMARK:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onSetCellMark(*g, packedRow, packedColumn, lParam);
        case GRIDM_GETTIP: return reinterpret_cast<LRESULT>(g->tip.window);
        case GRIDM_SETSCALE:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onSetScale(*g, static_cast<int>(wParam), static_cast<int>(lParam));
        // These read no pointer and change nothing, so they are answered to any sender.
        case GRIDM_GETTEXTROOM: return onGetTextRoom(*g, packedRow, packedColumn, lParam != 0);
        case GRIDM_SETCOPYFIELD:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            g->copyField = reinterpret_cast<GridCopyField>(lParam);
            return TRUE;
        case kGridThreadCall: return gridRunThreadCall(wParam);
        case GRIDM_SETHEADINGS:
            if (!isOwnCall(*g, msg, wParam, lParam)) return FALSE;
            return onSetHeadings(*g, *reinterpret_cast<const GridHeadings*>(lParam));
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace grid_internal

using namespace grid_internal;

bool registerGridClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK, which opens the editor.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = gridWindowProc;
    wc.cbWndExtra = sizeof(GridInfo*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kGridClassName;
    if (RegisterClassExW(&wc)) return true;
    // A class already registered counts as success, so calling this twice is harmless.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool gridSetCellText(HWND grid, int row, int column, const char* text) {
    // Each public function goes through sendInProcess; from another thread it returns false
    // without sending.
    return sendInProcess(grid, GRIDM_SETCELLTEXT, gridCellParam(row, column), text) != FALSE;
}

bool gridCellText(HWND grid, int row, int column, std::string& text) {
    return sendInProcess(grid, GRIDM_GETCELLTEXT, gridCellParam(row, column), &text) != FALSE;
}

bool gridSetCellNote(HWND grid, int row, int column, const char* note) {
    return sendInProcess(grid, GRIDM_SETCELLNOTE, gridCellParam(row, column), note) != FALSE;
}

bool gridSetCellMark(HWND grid, int row, int column, GridMark mark) {
    // The mark carries no pointer but is gated by isOwnCall all the same, so it only comes through
    // this function.
    return sendInProcess(grid, GRIDM_SETCELLMARK, gridCellParam(row, column), static_cast<LPARAM>(mark)) != FALSE;
}

bool gridSelection(HWND grid, RECT& cells) { return sendInProcess(grid, GRIDM_GETSELECTION, 0, &cells) != FALSE; }

bool gridSetScale(HWND grid, int layoutDpi, int fontDpi) {
    return sendInProcess(grid, GRIDM_SETSCALE, static_cast<WPARAM>(layoutDpi), static_cast<LPARAM>(fontDpi)) != FALSE;
}

bool gridSetCopyField(HWND grid, GridCopyField field) {
    // The function pointer travels in lParam and is taken only through isOwnCall, so no other
    // sender can set it.
    return sendInProcess(grid, GRIDM_SETCOPYFIELD, 0, reinterpret_cast<LPARAM>(field)) != FALSE;
}

bool gridSetHeadings(HWND grid, const GridHeadings& headings) {
    return sendInProcess(grid, GRIDM_SETHEADINGS, 0, &headings) != FALSE;
}

bool gridSetColumnWidth(HWND grid, int column, int width) {
    return sendInProcess(grid, GRIDM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), static_cast<LPARAM>(width)) != FALSE;
}
