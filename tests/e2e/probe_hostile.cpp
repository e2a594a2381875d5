#include "tests/e2e/probe_hostile.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr UINT kGridSetCellMark = WM_USER + 0x100 + 8;  // GRIDM_SETCELLMARK (shell/grid.h)
constexpr UINT kGridGetEditor = WM_USER + 0x100 + 6;    // GRIDM_GETEDITOR
constexpr UINT kGridGetTip = WM_USER + 0x100 + 9;       // GRIDM_GETTIP
constexpr UINT kSystemTimer = 0x0118;                   // WM_SYSTIMER, the caret's

}  // namespace

bool hostileMessages(HWND main, HWND grid, HWND button) {
    DWORD_PTR result = 0;
    DWORD_PTR tipAnswer = 0;  // the tooltip, once a note has shown
    SendMessageTimeoutW(grid, kGridGetTip, 0, 0, SMTO_ABORTIFHUNG, 5000, &tipAnswer);
    const HWND tip = reinterpret_cast<HWND>(tipAnswer);
    if (!SendMessageTimeoutW(grid, WM_KEYDOWN, VK_F2, 1, SMTO_ABORTIFHUNG, 5000, &result)) return false;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(grid, kGridGetEditor, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    const HWND editor = reinterpret_cast<HWND>(answer);
    std::printf("%s %s\n", tip ? "tip" : "no-tip", editor ? "editor" : "no-editor");

    const LPARAM exitProcess =
        reinterpret_cast<LPARAM>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "ExitProcess"));
    CREATESTRUCTW created = {};
    created.lpCreateParams = GetModuleHandleW(L"ntdll.dll");  // handlers that are ntdll's bytes
    const LPARAM creation = reinterpret_cast<LPARAM>(&created);
    const struct {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } calls[] = {
        {main, WM_NCCREATE, 0, creation},
        {main, WM_CREATE, 0, creation},
        {grid, WM_NCCREATE, 0, creation},
        {grid, WM_DESTROY, 0, 0},
        {grid, WM_NCDESTROY, 0, 0},
        {button, WM_NCDESTROY, 0, 0},
        {main, WM_TIMER, 1, exitProcess},
        {grid, WM_TIMER, 1, exitProcess},
        {button, WM_TIMER, 1, exitProcess},
        {editor, kSystemTimer, 1, exitProcess},
        {grid, kGridSetCellMark, MAKEWPARAM(2, 1), 1},
        {tip, WM_NCDESTROY, 0, 0},
        {tip, WM_TIMER, 1, exitProcess},
        {tip, TTM_SETTITLEW, TTI_ERROR, reinterpret_cast<LPARAM>(GetModuleHandleW(L"ntdll.dll"))},
        {editor, EM_SETWORDBREAKPROC, 0, exitProcess},
        {editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"999")},
        {main, WM_DESTROY, 0, 0},
        {main, WM_NCDESTROY, 0, 0},
    };
    for (const auto& call : calls) {
        if (!call.hwnd) continue;
        if (!SendMessageTimeoutW(call.hwnd, call.message, call.wParam, call.lParam, SMTO_ABORTIFHUNG, 5000, &result))
            return false;
        std::printf("%lu ", static_cast<unsigned long>(result));
        PostMessageW(call.hwnd, call.message, call.wParam, call.lParam);  // refused here for some: a pointer
    }
    std::puts("");
    // Where the editor would call its word break procedure.
    if (editor)
        SendMessageTimeoutW(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2), SMTO_ABORTIFHUNG, 5000, &result);
    return postedHandled(grid);
}
