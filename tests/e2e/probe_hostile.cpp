#include "tests/e2e/probe_hostile.h"

#include <commctrl.h>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr UINT kGridSetCellMark = WM_USER + 0x100 + 8;  // GRIDM_SETCELLMARK (shell/grid.h)
constexpr UINT kGridGetEditor = WM_USER + 0x100 + 6;    // GRIDM_GETEDITOR
constexpr UINT kGridGetTip = WM_USER + 0x100 + 9;       // GRIDM_GETTIP
constexpr UINT kSystemTimer = 0x0118;                   // WM_SYSTIMER, the caret's

// The grid's private messages that carry a pointer, numbered as shell/grid.h
// numbers them, and the pointer each one gets. ntdll lies at the same address
// in every process, so its first bytes ("MZ...") are a text that Tarvesk could
// read there: a grid that trusted the pointer would show them in cell (2,1),
// or in its note. 0x10 is an address that no process can write: a grid that
// wrote there would end. (Under Wine an exception in a window procedure that
// another process's send called is ignored, so for sends only the readable
// pointer shows the fault.)
struct ForeignMessage {
    UINT message;
    bool readable;
};
constexpr UINT kGridMessages = WM_USER + 0x100;
constexpr ForeignMessage kForeignMessages[] = {
    {kGridMessages + 0, true},    // GRIDM_SETCELLTEXT
    {kGridMessages + 2, false},   // GRIDM_GETCELLTEXT
    {kGridMessages + 4, false},   // GRIDM_GETSELECTION
    {kGridMessages + 7, true},    // GRIDM_SETCELLNOTE
    {kGridMessages + 13, false},  // GRIDM_SETHEADINGS
};
constexpr int kForeignCount = sizeof kForeignMessages / sizeof kForeignMessages[0];

LPARAM foreignPointer(const ForeignMessage& m) {
    return m.readable ? reinterpret_cast<LPARAM>(GetModuleHandleW(L"ntdll.dll")) : 0x10;
}

struct CallbackResults {
    LRESULT results[kForeignCount];
    int count = 0;
};

void CALLBACK takeCallbackResult(HWND, UINT, ULONG_PTR data, LRESULT result) {
    auto* got = reinterpret_cast<CallbackResults*>(data);
    if (got->count < kForeignCount) got->results[got->count++] = result;
}

// Runs this thread's messages (where the callbacks arrive) until `done` or
// the time is up.
template <typename Done>
bool pumpUntil(Done done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace

bool foreignPointers(HWND grid) {
    const WPARAM cell = MAKEWPARAM(2, 1);
    for (const ForeignMessage& m : kForeignMessages) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(grid, m.message, cell, foreignPointer(m), SMTO_ABORTIFHUNG, 5000, &result))
            return false;
        std::printf("%lu ", static_cast<unsigned long>(result));
    }
    CallbackResults got;
    for (const ForeignMessage& m : kForeignMessages) {
        if (!SendMessageCallbackW(grid, m.message, cell, foreignPointer(m), takeCallbackResult,
                                  reinterpret_cast<ULONG_PTR>(&got)))
            return false;
    }
    if (!pumpUntil([&got] { return got.count == kForeignCount; }, 10000)) return false;
    for (const LRESULT result : got.results) std::printf("%lu ", static_cast<unsigned long>(result));
    std::puts("");
    for (const ForeignMessage& m : kForeignMessages) {
        if (!SendNotifyMessageW(grid, m.message, cell, foreignPointer(m))) return false;
    }
    for (const ForeignMessage& m : kForeignMessages) {
        if (!PostMessageW(grid, m.message, cell, foreignPointer(m))) return false;
    }
    return postedHandled(grid);
}

// A key press posted behind everything else moves the focus cell once it
// is handled (sent messages go before posted ones), and a second one moves
// it back.
bool postedHandled(HWND grid) {
    const UINT getFocusCell = kGridMessages + 5;
    for (const WPARAM key : {VK_RIGHT, VK_LEFT}) {
        DWORD_PTR before = 0, now = 0;
        if (!SendMessageTimeoutW(grid, getFocusCell, 0, 0, SMTO_ABORTIFHUNG, 5000, &before)) return false;
        if (!PostMessageW(grid, WM_KEYDOWN, key, 1)) return false;
        const DWORD start = GetTickCount();
        for (now = before; now == before; Sleep(20)) {
            if (GetTickCount() - start > 60000 ||
                !SendMessageTimeoutW(grid, getFocusCell, 0, 0, SMTO_ABORTIFHUNG, 5000, &now)) {
                std::puts("the grid no longer answers after the posted messages");  // shown with the failure
                return false;
            }
        }
    }
    return true;
}

// What another program might send or post to change the layout: WM_DPICHANGED
// to the main window with scales that no monitor has and with ones that it
// could have, with a rectangle that Tarvesk could read (ntdll's first bytes,
// at the same address in every process) and with one that it cannot (0x10);
// a new scale and a column width to the grid. Prints the grid's answers to
// the sends, then waits until every post has been handled.
bool hostileLayout(HWND main, HWND grid) {
    const LPARAM readable = reinterpret_cast<LPARAM>(GetModuleHandleW(L"ntdll.dll"));
    for (const int dpi : {0, 24, 96, 120, 144, 480, 1000, 65535}) {
        for (const LPARAM suggested : {readable, LPARAM{0x10}}) {
            DWORD_PTR ignored = 0;
            const WPARAM both = MAKEWPARAM(dpi, dpi);
            if (!SendMessageTimeoutW(main, WM_DPICHANGED, both, suggested, SMTO_ABORTIFHUNG, 5000, &ignored) ||
                !PostMessageW(main, WM_DPICHANGED, both, suggested))
                return false;
        }
    }
    // These two come from other programs by right; the layout that they
    // ask for comes from the system's own metrics, as it already is.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(main, WM_DISPLAYCHANGE, 32, MAKELPARAM(640, 480), SMTO_ABORTIFHUNG, 5000, &ignored) ||
        !SendMessageTimeoutW(main, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0, SMTO_ABORTIFHUNG, 5000, &ignored))
        return false;
    const UINT setColumnWidth = kGridMessages + 1, setScale = kGridMessages + 10;
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } gridCalls[] = {{setScale, 24, 0}, {setScale, 1920, 1920}, {setScale, 144, 0}, {setColumnWidth, 3, 500}};
    for (const auto& call : gridCalls) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(grid, call.message, call.wParam, call.lParam, SMTO_ABORTIFHUNG, 5000, &result) ||
            !PostMessageW(grid, call.message, call.wParam, call.lParam))
            return false;
        std::printf("%lu ", static_cast<unsigned long>(result));
    }
    std::puts("");
    return postedHandled(grid);
}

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
