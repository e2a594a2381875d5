// The in-place editor: a subclassed EDIT over the focus cell.
#include "shell/gbk.h"
#include "shell/grid_internal.h"
#include "shell/message_guard.h"

namespace grid_internal {

// ---- In-place editor --------------------------------------------------------

RECT editorRect(const GridInfo& g) {
    RECT rc = cellRect(g, g.edit.cell.row, g.edit.cell.column);
    // Inside the focus frame, so the frame stays visible around the editor.
    RECT inside{rc.left + 1, rc.top + 1, rc.right - 2, rc.bottom - 2};
    // A single-line EDIT draws its text at the top: a box one line high,
    // centred in the cell, keeps the text where the cell shows it.
    int height = inside.bottom - inside.top;
    if (g.fonts.editorHeight > 0 && g.fonts.editorHeight < height) {
        inside.top += (height - g.fonts.editorHeight) / 2;
        inside.bottom = inside.top + g.fonts.editorHeight;
    }
    return inside;
}

void placeEditor(GridInfo& g) {
    if (!g.edit.window) return;
    RECT rc = editorRect(g);
    SetWindowPos(g.edit.window, nullptr, rc.left, rc.top, std::max(0L, rc.right - rc.left),
                 std::max(0L, rc.bottom - rc.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK editorProc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam);

// Opens the editor on the focus cell with `text`, the caret at its end.
void beginEdit(GridInfo& g, const std::wstring& text) {
    if (g.edit.window || !isEditableCell(g.focus.row, g.focus.column)) return;
    ensureVisible(g, g.focus);
    g.edit.cell = g.focus;
    RECT rc = editorRect(g);
    HWND editor =
        CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL, rc.left, rc.top,
                        std::max(0L, rc.right - rc.left), std::max(0L, rc.bottom - rc.top), g.hwnd, nullptr,
                        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(g.hwnd, GWLP_HINSTANCE)), nullptr);
    if (!editor) return;
    // The user may type any text, so the editor takes the font that has CJK glyphs.
    SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(g.fonts.cjk), FALSE);
    SendMessageW(editor, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(g, kTextMargin) - 1, 0));
    g.edit.baseProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorProc)));
    g.edit.window = editor;
    invalidateCell(g, g.edit.cell.row, g.edit.cell.column);
    SetFocus(editor);
    int end = GetWindowTextLengthW(editor);
    SendMessageW(editor, EM_SETSEL, end, end);
}

void endEdit(GridInfo& g, bool commit) {
    HWND editor = g.edit.window;
    if (!editor) return;
    // Cleared first: destroying the editor takes its focus away, and that
    // WM_KILLFOCUS must not commit a second time.
    g.edit.window = nullptr;
    if (commit) {
        int length = GetWindowTextLengthW(editor);
        std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
        int got = GetWindowTextW(editor, &text[0], length + 1);
        text.resize(static_cast<size_t>(std::max(got, 0)));
        std::string& stored = g.texts[g.edit.cell.row][g.edit.cell.column];
        std::string typed = narrowToGbk(text);
        if (typed != stored) {
            std::string before = std::move(stored);
            stored = std::move(typed);
            notifyNameChange(g, g.edit.cell.row, g.edit.cell.column, before);
        }
    }
    // Without this the focus would go nowhere once the editor is gone.
    if (GetFocus() == editor) SetFocus(g.hwnd);
    DestroyWindow(editor);
    invalidateCell(g, g.edit.cell.row, g.edit.cell.column);
}

LRESULT CALLBACK editorProc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam) {
    // In front of the edit box: only what its list allows comes from outside.
    const OutsideCall call(editor, GuardedKind::editor, msg, wParam, lParam);
    if (call.refused()) return 0;
    GridInfo* g = gridInfo(GetParent(editor));
    if (!g || !g->edit.baseProc) return DefWindowProcW(editor, msg, wParam, lParam);
    WNDPROC base = g->edit.baseProc;
    switch (msg) {
        case WM_GETDLGCODE:
            // Like the grid itself: Tab stays here, Shift+Tab goes to the parent.
            if (shiftHeld()) break;
            return CallWindowProcW(base, editor, msg, wParam, lParam) | DLGC_WANTTAB;
        case WM_KEYDOWN:
            if (wParam == VK_TAB && !shiftHeld() && g->edit.window == editor) {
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
            if (g->edit.window == editor) endEdit(*g, true);
            return result;
        }
        default: break;
    }
    return CallWindowProcW(base, editor, msg, wParam, lParam);
}

}  // namespace grid_internal
