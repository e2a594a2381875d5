#include "shell/message_guard.h"

#include <algorithm>
#include <iterator>

#include <commctrl.h>

#include "shell/grid.h"

namespace {

// The system's messages that carry a pointer, for the windows of the thread
// (ours, the buttons, the grid's editor, its tooltip). Sorted, for the
// binary search: this runs for every message of the thread.
constexpr UINT kPointerMessages[] = {
    WM_CREATE,             // CREATESTRUCT*
    WM_SETTEXT,            // the text
    WM_GETTEXT,            // the buffer
    WM_SETTINGCHANGE,      // the name of the setting
    WM_DEVMODECHANGE,      // the name of the device
    WM_GETMINMAXINFO,      // MINMAXINFO*
    WM_DRAWITEM,           // DRAWITEMSTRUCT*
    WM_MEASUREITEM,        // MEASUREITEMSTRUCT*
    WM_DELETEITEM,         // DELETEITEMSTRUCT*
    WM_COMPAREITEM,        // COMPAREITEMSTRUCT*
    WM_WINDOWPOSCHANGING,  // WINDOWPOS*
    WM_WINDOWPOSCHANGED,   // WINDOWPOS*
    WM_COPYDATA,           // COPYDATASTRUCT*
    WM_NOTIFY,             // NMHDR*
    WM_HELP,               // HELPINFO*
    WM_STYLECHANGING,      // STYLESTRUCT*
    WM_STYLECHANGED,       // STYLESTRUCT*
    WM_NCCREATE,           // CREATESTRUCT*
    WM_NCCALCSIZE,         // NCCALCSIZE_PARAMS* or RECT*
    WM_GETDLGCODE,         // MSG*
    EM_GETSEL,             // two DWORD*
    EM_GETRECT,            // RECT*
    EM_SETRECT,            // RECT*
    EM_SETRECTNP,          // RECT*
    EM_REPLACESEL,         // the text
    EM_GETLINE,            // the buffer
    EM_SETTABSTOPS,        // the stops
    EM_SETWORDBREAKPROC,   // a function that the editor would call
    WM_SIZING,             // RECT*
    WM_MOVING,             // RECT*
    WM_DPICHANGED,         // the suggested RECT*
    WM_GETDPISCALEDSIZE,   // SIZE*
};
static_assert(WM_SETTINGCHANGE == WM_WININICHANGE, "one message, two names");

constexpr bool isSorted() {
    for (std::size_t i = 1; i < std::size(kPointerMessages); ++i)
        if (kPointerMessages[i - 1] >= kPointerMessages[i]) return false;
    return true;
}
static_assert(isSorted(), "kPointerMessages must stay sorted");

LRESULT CALLBACK dropPostedPointers(int code, WPARAM removed, LPARAM lParam) {
    if (code == HC_ACTION) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (isPostedPointer(*msg)) *msg = MSG{msg->hwnd, WM_NULL, 0, 0, msg->time, msg->pt};
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// The controls of the thread whose own messages (WM_USER up to WM_APP) may
// carry a pointer, and to which nothing posts them. Not COM's window, to
// which its threads post the calls into the apartment.
constexpr const wchar_t* kControlClasses[] = {kGridClassName, TOOLTIPS_CLASSW, L"Edit", L"Button"};

bool ownMessagesCarryPointers(HWND hwnd) {
    wchar_t name[32];
    if (!hwnd || GetClassNameW(hwnd, name, 32) <= 0) return false;
    return std::any_of(std::begin(kControlClasses), std::end(kControlClasses),
                       [&name](const wchar_t* control) { return lstrcmpiW(name, control) == 0; });
}

}  // namespace

bool isPostedPointer(const MSG& msg) {
    if (msg.message >= WM_USER && msg.message < WM_APP) return ownMessagesCarryPointers(msg.hwnd);
    return std::binary_search(std::begin(kPointerMessages), std::end(kPointerMessages), msg.message);
}

bool installPostedPointerGuard() {
    return SetWindowsHookExW(WH_GETMESSAGE, dropPostedPointers, nullptr, GetCurrentThreadId()) != nullptr;
}
