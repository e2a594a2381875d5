#include "shell/message_guard.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <commctrl.h>

#include "shell/grid.h"
#include "shell/grid_thread_call.h"
#include "shell/main_window.h"

namespace {

constexpr UINT kSystemTimer = 0x0118;  // WM_SYSTIMER: the caret's blink, dispatched as WM_TIMER is

struct Range {
    UINT first, last;
};

bool inRanges(UINT msg, const Range* begin, const Range* end) {
    return std::any_of(begin, end, [msg](const Range& r) { return msg >= r.first && msg <= r.last; });
}

// ---- Sent from outside ----------------------------------------------------------

// What any of the windows takes from another thread or program. Each asks a
// question whose answer is the result, or is a step of the system's own
// window management, input or settings, which the system sends across
// threads (and Wine within its own calls): they carry no address that a
// handler would trust, or one of a structure that the system copies into
// this process for a send from another (WINDOWPOS, MINMAXINFO,
// NCCALCSIZE_PARAMS, STYLESTRUCT, the text of WM_GETTEXT and WM_SETTINGCHANGE).
constexpr Range kSentByAnyone[] = {
    {WM_NULL, WM_NULL},                           // "are you responding?"
    {WM_MOVE, WM_SIZE},                           // after a move or size that the system made
    {WM_ACTIVATE, WM_KILLFOCUS},                  // activation and focus: window handles, no address
    {WM_ENABLE, WM_ENABLE},                       //
    {WM_GETTEXT, WM_GETTEXTLENGTH},               // screen readers, the taskbar; the buffer is copied across
    {WM_PAINT, WM_PAINT},                         //
    {WM_QUERYOPEN, WM_ERASEBKGND},                // the device context is only drawn into
    {WM_SYSCOLORCHANGE, WM_SYSCOLORCHANGE},       // settings broadcast to every window
    {WM_SHOWWINDOW, WM_SHOWWINDOW},               //
    {WM_SETTINGCHANGE, WM_DEVMODECHANGE},         // the name is copied across
    {WM_ACTIVATEAPP, WM_ACTIVATEAPP},             //
    {WM_FONTCHANGE, WM_TIMECHANGE},               //
    {WM_CANCELMODE, WM_CHILDACTIVATE},            // WM_SETCURSOR, WM_MOUSEACTIVATE too
    {WM_GETMINMAXINFO, WM_GETMINMAXINFO},         // copied across
    {WM_GETFONT, WM_GETFONT},                     //
    {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},  // copied across
    {WM_GETOBJECT, WM_GETOBJECT},                 // MSAA and UI Automation
    {WM_INPUTLANGCHANGE, WM_INPUTLANGCHANGE},     //
    {WM_CONTEXTMENU, WM_DISPLAYCHANGE},           // WM_STYLECHANGING/CHANGED (copied), WM_GETICON
    {WM_NCCALCSIZE, WM_NCACTIVATE},               // copied across; a hit test; frame painting
    {WM_SYNCPAINT, WM_SYNCPAINT},                 //
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},         // input, as it could be posted
    {WM_KEYFIRST, WM_KEYLAST},                    //
    {WM_MOUSEFIRST, WM_MOUSELAST},                //
    {WM_CAPTURECHANGED, WM_CAPTURECHANGED},       //
    {WM_NCMOUSEHOVER, WM_MOUSELEAVE},             //
    {WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC},       // a child asks its parent for colours
    {WM_THEMECHANGED, WM_THEMECHANGED},           //
    {0x031E, 0x0320},                             // the desktop composition's broadcasts
    {WM_QUERYNEWPALETTE, WM_PALETTECHANGED},      //
};

// What each kind takes beyond that.
bool sentToKind(GuardedKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (kind) {
        case GuardedKind::main:
            switch (msg) {
                case WM_CLOSE:            // closes as Esc does: what a task manager asks
                case WM_QUERYENDSESSION:  // the session ends
                case WM_ENDSESSION:
                case WM_SYSCOMMAND:  // the taskbar's minimise, restore and close
                case WM_POWERBROADCAST:
                case WM_DEVICECHANGE:         // not read here
                case kMainWindowCaptionRoom:  // a question: the answer is the result
                    return true;
                case WM_COMMAND:  // a click of one of its buttons, as BM_CLICK makes it: a refresh
                    return HIWORD(wParam) == BN_CLICKED && lParam && IsChild(hwnd, reinterpret_cast<HWND>(lParam));
                default: return false;
            }
        case GuardedKind::grid:
            switch (msg) {
                case WM_HSCROLL:  // a scroll bar's request: a code and a position
                case WM_VSCROLL:
                case GRIDM_GETCOLUMNWIDTH:  // questions: the answer is the result
                case GRIDM_GETFOCUSCELL:
                case GRIDM_GETEDITOR:
                case GRIDM_GETTIP:
                case GRIDM_GETTEXTROOM:
                case kGridThreadCall:  // numbers a call of this process; another's finds none
                    return true;
                default: return false;
            }
        case GuardedKind::button:
            // A screen reader's "press", and its questions.
            return msg == BM_CLICK || msg == BM_GETCHECK || msg == BM_GETSTATE;
        case GuardedKind::tip: return false;
        case GuardedKind::editor:
            // What a screen reader asks of an edit box: its lines and caret.
            // EM_GETSEL only with nothing to write to.
            switch (msg) {
                case EM_GETLINECOUNT:
                case EM_LINEINDEX:
                case EM_LINELENGTH:
                case EM_LINEFROMCHAR:
                case EM_GETFIRSTVISIBLELINE:
                case EM_POSFROMCHAR:
                case EM_GETLIMITTEXT:
                case EM_GETMODIFY: return true;
                case EM_GETSEL: return wParam == 0 && lParam == 0;
                default: return false;
            }
    }
    return false;
}

bool allowedSent(GuardedKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return inRanges(msg, std::begin(kSentByAnyone), std::end(kSentByAnyone)) ||
           sentToKind(kind, hwnd, msg, wParam, lParam);
}

// How many allowed messages from outside the GUI thread is handling now:
// the windows' procedures run on it alone.
int gTrustedDepth = 0;

// ---- Posted -----------------------------------------------------------------------

// What any of the windows takes from its queue: input (typed, clicked,
// touched, and the characters and IME messages that the thread's own
// TranslateMessage and input method post), painting, and a timer without a
// procedure (each of the thread's timers is one).
constexpr Range kPostedToAnyone[] = {
    {WM_NULL, WM_NULL},
    {WM_PAINT, WM_PAINT},
    {WM_SYNCPAINT, WM_SYNCPAINT},
    {WM_INPUTLANGCHANGEREQUEST, WM_INPUTLANGCHANGEREQUEST},
    {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
    {WM_KEYFIRST, WM_KEYLAST},
    {WM_IME_STARTCOMPOSITION, WM_IME_KEYLAST},
    {WM_GESTURE, WM_GESTURENOTIFY},
    {WM_MOUSEFIRST, WM_MOUSELAST},
    {0x0238, 0x0257},  // pen and touch: WM_POINTERDEVICECHANGE to WM_POINTERROUTEDRELEASED, WM_TOUCH
    {WM_IME_SETCONTEXT, WM_IME_KEYUP},
    {WM_NCMOUSEHOVER, WM_MOUSELEAVE},
};

bool postedToKind(GuardedKind kind, const MSG& m) {
    switch (kind) {
        case GuardedKind::main:
            switch (m.message) {
                case WM_CLOSE:
                case WM_SYSCOMMAND:  // the taskbar posts these two
                case WM_SYSCOLORCHANGE:
                case WM_FONTCHANGE:
                case WM_TIMECHANGE:
                case WM_DISPLAYCHANGE:
                case WM_THEMECHANGED:
                case WM_POWERBROADCAST:
                case WM_DEVICECHANGE: return true;
                case WM_COMMAND:
                    return HIWORD(m.wParam) == BN_CLICKED && m.lParam &&
                           IsChild(m.hwnd, reinterpret_cast<HWND>(m.lParam));
                default: return false;
            }
        case GuardedKind::button: return m.message == BM_CLICK;
        default: return false;
    }
}

// ---- The guarded windows --------------------------------------------------------

struct Guarded {
    HWND hwnd = nullptr;
    GuardedKind kind = GuardedKind::main;
    WNDPROC next = nullptr;
};
// The program's windows, a few at a time; touched only on the GUI thread.
std::array<Guarded, 16> gGuarded;

Guarded* guarded(HWND hwnd) {
    if (!hwnd) return nullptr;
    const auto found =
        std::find_if(gGuarded.begin(), gGuarded.end(), [hwnd](const Guarded& g) { return g.hwnd == hwnd; });
    return found == gGuarded.end() ? nullptr : &*found;
}

LRESULT CALLBACK frontProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Guarded* g = guarded(hwnd);
    if (!g) return DefWindowProcW(hwnd, msg, wParam, lParam);
    const WNDPROC next = g->next;
    const OutsideCall call(hwnd, g->kind, msg, wParam, lParam);
    if (call.refused()) return 0;
    if (msg == WM_NCDESTROY) {
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == frontProc)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
        *g = Guarded{};
    }
    return CallWindowProcW(next, hwnd, msg, wParam, lParam);
}

// ---- Windows that are not guarded ---------------------------------------------------

// The system's messages that never come from a queue: they carry a pointer,
// or they create or destroy a window, which the system does by sending them
// on the window's own thread. Sorted, for the binary search: this runs for
// every message of the thread.
constexpr UINT kPointerMessages[] = {
    WM_CREATE,             // CREATESTRUCT*
    WM_DESTROY,            // the window's state would go while the window stays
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
    WM_NCDESTROY,          // as WM_DESTROY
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

// The controls whose own messages (WM_USER up to WM_APP) may carry a
// pointer, and to which nothing posts them, guarded or not (a grid made
// alone). Not COM's window, to which its threads post the calls into the
// apartment.
constexpr const wchar_t* kControlClasses[] = {kGridClassName, TOOLTIPS_CLASSW, L"Edit", L"Button"};

bool ownMessagesCarryPointers(HWND hwnd) {
    wchar_t name[32];
    if (!hwnd || GetClassNameW(hwnd, name, 32) <= 0) return false;
    return std::any_of(std::begin(kControlClasses), std::end(kControlClasses),
                       [&name](const wchar_t* control) { return lstrcmpiW(name, control) == 0; });
}

LRESULT CALLBACK dropRefusedPosts(int code, WPARAM removed, LPARAM lParam) {
    if (code == HC_ACTION) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (isRefusedPost(*msg)) *msg = MSG{msg->hwnd, WM_NULL, 0, 0, msg->time, msg->pt};
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

}  // namespace

bool sentFromOutside() { return sentByAnotherThread() && gTrustedDepth == 0; }

OutsideCall::OutsideCall(HWND hwnd, GuardedKind kind, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!sentFromOutside()) return;
    refused_ = !allowedSent(kind, hwnd, msg, wParam, lParam);
    trusting_ = !refused_;
    if (trusting_) ++gTrustedDepth;
}

OutsideCall::~OutsideCall() {
    if (trusting_) --gTrustedDepth;
}

bool guardWindow(HWND hwnd, GuardedKind kind) {
    if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId() || guarded(hwnd)) return false;
    const auto empty = std::find_if(gGuarded.begin(), gGuarded.end(), [](const Guarded& g) { return !g.hwnd; });
    if (empty == gGuarded.end()) return false;
    const LONG_PTR next = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frontProc));
    if (!next) return false;
    *empty = Guarded{hwnd, kind, reinterpret_cast<WNDPROC>(next)};
    return true;
}

bool isRefusedPost(const MSG& msg) {
    // No timer of the thread has a procedure: DispatchMessage would call the
    // address that a posted WM_TIMER carries (older Windows and Wine check
    // nothing), in any window and with none.
    const bool timer = msg.message == WM_TIMER || msg.message == kSystemTimer;
    if (timer && msg.lParam != 0) return true;
    if (const Guarded* g = guarded(msg.hwnd))
        return !timer && !inRanges(msg.message, std::begin(kPostedToAnyone), std::end(kPostedToAnyone)) &&
               !postedToKind(g->kind, msg);
    if (msg.message >= WM_USER && msg.message < WM_APP) return ownMessagesCarryPointers(msg.hwnd);
    return std::binary_search(std::begin(kPointerMessages), std::end(kPointerMessages), msg.message);
}

bool installMessageGuard() {
    return SetWindowsHookExW(WH_GETMESSAGE, dropRefusedPosts, nullptr, GetCurrentThreadId()) != nullptr;
}
