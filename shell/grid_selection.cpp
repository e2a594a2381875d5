// The grid's selection and focus cell, what moving them tells screen
// readers, and the selection's text for the clipboard and WM_GETTEXT.
#include "shell/gbk.h"
#include "shell/grid_accessible.h"
#include "shell/grid_automation.h"
#include "shell/grid_internal.h"

namespace grid_internal {

// Tabs between the cells of a row, CRLF between rows, none after the last.
std::wstring rangeText(const GridInfo& g, const CellRange& range, Fields fields) {
    std::wstring out;
    for (int r = range.top; r <= range.bottom; ++r) {
        if (r != range.top) out += L"\r\n";
        for (int c = range.left; c <= range.right; ++c) {
            if (c != range.left) out += L'\t';
            const std::wstring text = widenGbk(g.texts[r][c]);
            out += fields == Fields::quoted && g.copyField ? g.copyField(text) : text;
        }
    }
    return out;
}

// ---- Selection and focus ----------------------------------------------------

// UI Automation's root element, made at the first WM_GETOBJECT that asks
// for it; null without the library.
IRawElementProviderSimple* automationRoot(GridInfo& g) {
    if (!g.automation) g.automation = createGridAutomation(g.hwnd);
    return g.automation;
}

// UI Automation's events go out only once a client has asked for the grid's
// elements (until then none holds one, and the library stays unloaded), and
// only while one listens.
bool automationListens(const GridInfo& g) { return g.automation && gridAutomationListening(); }

void notifyCell(GridInfo& g, DWORD event, int row, int column) {
    NotifyWinEvent(event, g.hwnd, OBJID_CLIENT, gridCellChildId(row, column));
    if (event == EVENT_OBJECT_FOCUS && automationListens(g)) gridAutomationFocusChanged(g.automation, row, column);
}

void notifyNameChange(GridInfo& g, int row, int column, const std::string& before) {
    notifyCell(g, EVENT_OBJECT_NAMECHANGE, row, column);
    if (automationListens(g))
        gridAutomationNameChanged(g.automation, row, column, widenGbk(before), widenGbk(g.texts[row][column]));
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

}  // namespace grid_internal
