// probe: looks at and drives a running Tarvesk from another process, the way
// a user or a screen reader would. The end-to-end tests call it under Wine.
//
//   probe wait [SECONDS]     waits for the visible main window; prints
//                            "filled" or "empty": the grid's state when the
//                            window first became visible
//   probe geometry           "LEFT TOP WIDTH HEIGHT SCREENWIDTH SCREENHEIGHT STYLE"
//   probe layout             where everything stands and what each text needs:
//                            "window|workarea|group|grid|button L T R B" (screen
//                            coordinates), "caption NEEDW ROOMW NEEDH ROOMH" for
//                            the button's caption on one line in the button's
//                            own font, and "cell R C NEEDW ROOMW NEEDH ROOMH"
//                            for each grid cell, as the grid measures it
//   probe dpi-changed DPI    sends the main window WM_DPICHANGED for DPI, as the
//                            system would for a monitor of that scale: from
//                            another program, which the window must ignore
//   probe focus-cell         the grid's focus cell, "R C"
//   probe text               the grid's whole text (WM_GETTEXT), as UTF-8
//   probe click-button       a real mouse click in the middle of the refresh button
//   probe double-click R C   a real double click in the middle of grid cell (R, C)
//   probe type TEXT          types TEXT (UTF-8) as real key presses
//   probe hover R C          moves the real mouse pointer to the middle of grid
//                            cell (R, C), in two steps, as a hand does
//   probe tip [SECONDS]      waits that long (default 0) for a visible tooltip
//                            of Tarvesk's process and prints its text, or
//                            prints "none" when there is none
//   probe mark R C 0|1|2     gives grid cell (R, C) no mark, a problem's or a
//                            hint's (any other number too); prints the result
//   probe key NAME [shift]   presses enter, esc, tab, f1, f10, apps, right or down
//   probe focus              "grid", "button", "editor" or "other"
//   probe marks              each grid cell that shows a mark, a line each:
//                            "R C" for a problem's, "R C hint" for a hint's
//   probe pixel X Y          the colour on screen at client point (X, Y), "rrggbb"
//   probe error-box [SECONDS] waits for an error box titled "Tarvesk", prints
//                            whether the main window was ever visible, then
//                            its text, and closes it
//   probe attributes PATH    a file's attributes, as GetFileAttributesW gives them
//   probe hold PATH SECONDS  opens the file with no sharing, prints "held", and
//                            keeps it open that long
//   probe refresh N          runs the refresh N times, as clicks of the button
//                            do (WM_COMMAND with BN_CLICKED, sent: each waits
//                            for its refresh to end)
//   probe memory [peak]      the program's private commit in bytes (PagefileUsage),
//                            or the most memory it has taken (PeakWorkingSetSize)
//   probe count-windows      how many visible Tarvesk main windows there are
//   probe close-all          asks every Tarvesk main window to close (WM_CLOSE)
//   probe foreign-pointers   hands the grid five of its messages that carry a
//                            pointer, with pointers that a trusting grid would
//                            read or write in Tarvesk's process: sent (each
//                            waited for), sent with SendMessageCallback, sent
//                            with SendNotifyMessage, then posted; waits until
//                            the program has handled the posted ones (two
//                            posted arrow keys move the focus cell and back), and
//                            prints the five results of the sends, then the
//                            five that the callbacks got
//   probe hostile-messages   sends and posts each window what its list refuses
//                            (tests/e2e/probe_hostile.h); prints whether the
//                            tooltip and the editor were there, then the
//                            sends' results
//   probe hostile-layout     sends and posts the main window WM_DPICHANGED with
//                            DPIs 0 to 65,535 and rectangles that Tarvesk could
//                            and could not read, sends it WM_DISPLAYCHANGE and
//                            WM_SETTINGCHANGE, and the grid a new scale and a
//                            column width; prints the grid's four answers, and
//                            waits until the program has handled the posts
//   probe serve              runs commands read from stdin, one per line, with
//                            tab-separated arguments in UTF-8; after each, a line
//                            "\x1e" followed by the command's exit code
//
// With TARVESK_DESKTOP=NAME set, the probe works on that desktop (a Wine virtual
// desktop, "wine explorer /desktop=NAME,..."): windows of other desktops are
// out of its sight otherwise.
//
// Starting a Windows process is slow under an emulator, so the tests keep one
// probe for a whole run and talk to it with "serve".
//
// Exit code 0 on success, 1 when the window is not there, 2 on usage errors.
#include <windows.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/probe_hostile.h"

namespace {

// The grid's GRIDM_GETTEXTROOM (shell/grid.h): what a cell's text takes and
// what the cell gives it.
constexpr UINT kGridGetTextRoom = WM_USER + 0x100 + 11;
constexpr UINT kGridGetFocusCell = WM_USER + 0x100 + 5;

// The main window's kMainWindowCaptionRoom (shell/main_window.h).
constexpr UINT kMainWindowCaptionRoom = WM_APP;

constexpr int kRowHeight = 30;
constexpr int kDefaultColumnWidth = 60;
constexpr int kSpacerWidth = 10;

HWND findMainWindow() { return FindWindowW(L"TarveskMainWindow", L"Tarvesk"); }

struct Children {
    HWND grid = nullptr;
    HWND button = nullptr;
};

BOOL CALLBACK collectChild(HWND hwnd, LPARAM lParam) {
    auto* children = reinterpret_cast<Children*>(lParam);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (lstrcmpiW(name, L"TarveskGrid") == 0) children->grid = hwnd;
    if (lstrcmpiW(name, L"Button") == 0 && (style & BS_TYPEMASK) == BS_PUSHBUTTON) children->button = hwnd;
    return TRUE;
}

Children findChildren(HWND main) {
    Children children;
    EnumChildWindows(main, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string toUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring gridText(HWND grid) {
    const LRESULT length = SendMessageW(grid, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(grid, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

bool gridLooksFilled(HWND grid) {
    // The header row is written by the first fill: "养老保险" in (0,1).
    return gridText(grid).find(L"\x517B\x8001\x4FDD\x9669") != std::wstring::npos;
}

void sendInputs(std::vector<INPUT>& inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(50);
}

void moveMouseTo(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    Sleep(50);
}

void clickAt(POINT screen, int clicks) {
    moveMouseTo(screen);
    std::vector<INPUT> inputs;
    for (int i = 0; i < clicks; ++i) {
        for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
            INPUT in = {};
            in.type = INPUT_MOUSE;
            in.mi.dwFlags = flag;
            inputs.push_back(in);
        }
    }
    sendInputs(inputs);
}

void pressKey(WORD vk, bool shift) {
    std::vector<INPUT> inputs;
    auto key = [&](WORD code, bool up) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = code;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    if (shift) key(VK_SHIFT, false);
    key(vk, false);
    key(vk, true);
    if (shift) key(VK_SHIFT, true);
    sendInputs(inputs);
}

void typeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t ch : text) {
        for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = ch;
            in.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(in);
        }
    }
    sendInputs(inputs);
}

int columnLeft(int column) {
    int x = 0;
    for (int c = 0; c < column; ++c) {
        const bool spacer = c == 3 || c == 8 || c == 12 || c == 15 || c == 19;
        x += spacer ? kSpacerWidth : kDefaultColumnWidth;
    }
    return x;
}

POINT cellCentre(HWND grid, int row, int column) {
    const bool spacer = column == 3 || column == 8 || column == 12 || column == 15 || column == 19;
    POINT p = {columnLeft(column) + (spacer ? kSpacerWidth : kDefaultColumnWidth) / 2,
               row * kRowHeight + kRowHeight / 2};
    ClientToScreen(grid, &p);
    return p;
}

// The visible tooltip windows of one process: what the user sees of a note.
struct TipSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findVisibleTip(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<TipSearch*>(lParam);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == search->process && lstrcmpiW(name, L"tooltips_class32") == 0 && IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A tooltip answers WM_GETTEXT with the text it shows (its title aside).
std::wstring tipText(HWND main, int seconds) {
    TipSearch search = {0, nullptr};
    GetWindowThreadProcessId(main, &search.process);
    const DWORD limit = GetTickCount() + 1000 * seconds;
    do {
        search.found = nullptr;
        EnumWindows(findVisibleTip, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            wchar_t text[4096] = {};
            SendMessageW(search.found, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
            return text;
        }
        Sleep(50);
    } while (GetTickCount() < limit);
    return L"none";
}

void bringToFront(HWND main) {
    SetForegroundWindow(main);
    Sleep(100);
}

// The texts of an error box: its caption's static controls, one per line.
BOOL CALLBACK collectStaticText(HWND hwnd, LPARAM lParam) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (lstrcmpiW(name, L"Static") == 0) {
        wchar_t text[1024] = {};
        GetWindowTextW(hwnd, text, 1024);
        if (text[0]) *reinterpret_cast<std::wstring*>(lParam) += std::wstring(text) + L"\n";
    }
    return TRUE;
}

// Waits for an error box titled "Tarvesk", prints whether the main window was
// visible at any moment before it, then its text, and closes it with OK.
int errorBox(int seconds) {
    const DWORD limit = GetTickCount() + 1000 * seconds;
    bool mainWindowSeen = false;
    while (GetTickCount() < limit) {
        const HWND main = findMainWindow();
        mainWindowSeen = mainWindowSeen || (main && IsWindowVisible(main));
        const HWND box = FindWindowW(L"#32770", L"Tarvesk");
        if (box && IsWindowVisible(box)) {
            std::wstring text;
            EnumChildWindows(box, collectStaticText, reinterpret_cast<LPARAM>(&text));
            std::printf("main window seen: %s\n", mainWindowSeen ? "yes" : "no");
            const std::string utf8 = toUtf8(text);
            std::fwrite(utf8.data(), 1, utf8.size(), stdout);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(1);
    }
    std::fputs("probe: no error box\n", stderr);
    return 1;
}

int usage() {
    std::fputs(
        "usage: probe wait|geometry|text|click-button|double-click R C|hover R C|tip [SECONDS]|mark R C 0|1|2|"
        "type TEXT|key NAME [shift]|focus|"
        "pixel X Y|error-box [SECONDS]|attributes PATH|hold PATH SECONDS|refresh N|memory|serve\n",
        stderr);
    return 2;
}

}  // namespace

static int runCommand(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    const std::wstring command = argv[1];

    if (command == L"wait") {
        const DWORD limit = GetTickCount() + 1000 * (argc > 2 ? _wtoi(argv[2]) : 30);
        while (GetTickCount() < limit) {
            const HWND main = findMainWindow();
            if (main && IsWindowVisible(main)) {
                const Children c = findChildren(main);
                std::puts(c.grid && gridLooksFilled(c.grid) ? "filled" : "empty");
                return 0;
            }
            Sleep(1);
        }
        std::fputs("probe: no visible Tarvesk window\n", stderr);
        return 1;
    }

    if (command == L"error-box") return errorBox(argc > 2 ? _wtoi(argv[2]) : 30);
    if (command == L"hold" && argc == 4) {
        const HANDLE file = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        std::puts("held");
        std::fflush(stdout);
        Sleep(1000 * _wtoi(argv[3]));
        CloseHandle(file);
        return 0;
    }
    if (command == L"count-windows") {
        int count = 0;
        for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"TarveskMainWindow", L"Tarvesk")) != nullptr;)
            count += IsWindowVisible(w) ? 1 : 0;
        std::printf("%d\n", count);
        return 0;
    }
    if (command == L"close-all") {
        for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"TarveskMainWindow", L"Tarvesk")) != nullptr;)
            PostMessageW(w, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"attributes" && argc == 3) {  // of a file, as Windows reports them
        std::printf("%ld\n", static_cast<long>(GetFileAttributesW(argv[2])));
        return 0;
    }

    const HWND main = findMainWindow();
    if (!main) {
        std::fputs("probe: no Tarvesk window\n", stderr);
        return 1;
    }
    const Children children = findChildren(main);

    if (command == L"layout") {
        auto print = [](const char* name, const RECT& r) {
            std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
        };
        RECT r;
        GetWindowRect(main, &r);
        print("window", r);
        MONITORINFO mi = {};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &mi);
        print("workarea", mi.rcWork);
        GetWindowRect(GetParent(children.grid), &r);
        print("group", r);
        GetWindowRect(children.grid, &r);
        print("grid", r);
        GetWindowRect(children.button, &r);
        print("button", r);
        // A font handle means nothing in another process: the main window
        // measures the caption in the button's font.
        const LRESULT across = SendMessageW(main, kMainWindowCaptionRoom, 0, 0);
        const LRESULT down = SendMessageW(main, kMainWindowCaptionRoom, 0, 1);
        std::printf("caption %d %d %d %d\n", LOWORD(across), HIWORD(across), LOWORD(down), HIWORD(down));
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 23; ++column) {
                const WPARAM cell = MAKEWPARAM(row, column);
                const LRESULT across = SendMessageW(children.grid, kGridGetTextRoom, cell, 0);
                const LRESULT down = SendMessageW(children.grid, kGridGetTextRoom, cell, 1);
                std::printf("cell %d %d %d %d %d %d\n", row, column, LOWORD(across), HIWORD(across), LOWORD(down),
                            HIWORD(down));
            }
        }
    } else if (command == L"dpi-changed" && argc == 3) {
        // From another process the suggested rectangle means nothing: the
        // window must not read it.
        const int dpi = _wtoi(argv[2]);
        SendMessageW(main, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), 0x10);
    } else if (command == L"geometry") {
        RECT r;
        GetWindowRect(main, &r);
        std::printf("%ld %ld %ld %ld %d %d %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetWindowLongW(main, GWL_STYLE));
    } else if (command == L"text") {
        const std::string text = toUtf8(gridText(children.grid));
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (command == L"click-button") {
        bringToFront(main);
        RECT r;
        GetWindowRect(children.button, &r);
        clickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
    } else if (command == L"double-click" && argc == 4) {
        bringToFront(main);
        clickAt(cellCentre(children.grid, _wtoi(argv[2]), _wtoi(argv[3])), 2);
    } else if (command == L"hover" && argc == 4) {
        bringToFront(main);
        // A step onto the grid, then onto the cell: a pointer that is already
        // there by chance still makes a move.
        POINT p = cellCentre(children.grid, _wtoi(argv[2]), _wtoi(argv[3]));
        moveMouseTo({p.x + 5, p.y + 3});
        moveMouseTo(p);
    } else if (command == L"tip" && argc <= 3) {
        const std::string text = toUtf8(tipText(main, argc == 3 ? _wtoi(argv[2]) : 0));
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (command == L"mark" && argc == 5) {
        // GRIDM_SETCELLMARK, numbered as shell/grid.h numbers it: it carries
        // no pointer, so another process may send it.
        const UINT setCellMark = WM_USER + 0x100 + 8;
        std::printf("%ld\n",
                    static_cast<long>(SendMessageW(children.grid, setCellMark,
                                                   MAKEWPARAM(_wtoi(argv[2]), _wtoi(argv[3])), _wtoi(argv[4]))));
    } else if (command == L"type" && argc == 3) {
        bringToFront(main);
        typeText(argv[2]);
    } else if (command == L"key" && argc >= 3) {
        const std::wstring name = argv[2];
        const WORD vk = name == L"enter"   ? VK_RETURN
                        : name == L"esc"   ? VK_ESCAPE
                        : name == L"tab"   ? VK_TAB
                        : name == L"f1"    ? VK_F1
                        : name == L"f10"   ? VK_F10
                        : name == L"apps"  ? VK_APPS
                        : name == L"right" ? VK_RIGHT
                        : name == L"down"  ? VK_DOWN
                                           : 0;
        if (!vk) return usage();
        bringToFront(main);
        pressKey(vk, argc > 3 && std::wstring(argv[3]) == L"shift");
    } else if (command == L"marks") {
        // Each cell whose top-right corner shows a problem's red, "R C" a
        // line: the pixel one in from the corner of the cell inside its grid
        // lines; or a hint's amber outline, "R C hint": the pixel beside it,
        // on the outline's right edge, with the one inside the outline not amber.
        const HDC screen = GetDC(nullptr);
        const COLORREF problem = RGB(0xD0, 0x20, 0x20);
        const COLORREF hint = RGB(0xB0, 0x68, 0x00);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 23; ++column) {
                const bool spacer = column == 3 || column == 8 || column == 12 || column == 15 || column == 19;
                POINT at = {columnLeft(column) + (spacer ? kSpacerWidth : kDefaultColumnWidth) - 3,
                            row * kRowHeight + 1};
                ClientToScreen(children.grid, &at);
                const COLORREF inside = GetPixel(screen, at.x, at.y);
                if (inside == problem) std::printf("%d %d\n", row, column);
                if (inside != hint && GetPixel(screen, at.x + 1, at.y) == hint)
                    std::printf("%d %d hint\n", row, column);
            }
        }
        ReleaseDC(nullptr, screen);
    } else if (command == L"pixel" && argc == 4) {
        // The colour on screen at a point of the main window's client area.
        POINT at = {_wtoi(argv[2]), _wtoi(argv[3])};
        ClientToScreen(main, &at);
        const HDC screen = GetDC(nullptr);
        const COLORREF c = GetPixel(screen, at.x, at.y);
        ReleaseDC(nullptr, screen);
        std::printf("%02x%02x%02x\n", GetRValue(c), GetGValue(c), GetBValue(c));
    } else if (command == L"refresh" && argc == 3) {
        const WPARAM clicked = MAKEWPARAM(GetDlgCtrlID(children.button), BN_CLICKED);
        for (int i = _wtoi(argv[2]); i > 0; --i)
            SendMessageW(main, WM_COMMAND, clicked, reinterpret_cast<LPARAM>(children.button));
    } else if (command == L"memory" && argc <= 3) {
        DWORD pid = 0;
        GetWindowThreadProcessId(main, &pid);
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        // PagefileUsage, the private commit: Wine leaves PrivateUsage of the
        // extended counters at 0, but keeps this one.
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (!process || !GetProcessMemoryInfo(process, &counters, sizeof counters)) return 1;
        const bool peak = argc == 3 && std::wstring(argv[2]) == L"peak";
        std::printf("%lu\n", static_cast<unsigned long>(peak ? counters.PeakWorkingSetSize : counters.PagefileUsage));
        CloseHandle(process);
    } else if (command == L"foreign-pointers") {
        if (!foreignPointers(children.grid)) return 1;
    } else if (command == L"hostile-messages") {
        if (!hostileMessages(main, children.grid, children.button)) return 1;
    } else if (command == L"hostile-layout") {
        if (!hostileLayout(main, children.grid)) return 1;
    } else if (command == L"focus-cell") {
        const LRESULT cell = SendMessageW(children.grid, kGridGetFocusCell, 0, 0);
        std::printf("%d %d\n", static_cast<short>(LOWORD(cell)), static_cast<short>(HIWORD(cell)));
    } else if (command == L"focus") {
        // Another thread's focus: attach to its input state to read it.
        const DWORD thread = GetWindowThreadProcessId(main, nullptr);
        AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
        const HWND focus = GetFocus();
        AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
        std::puts(focus == children.grid                   ? "grid"
                  : focus == children.button               ? "button"
                  : focus && IsChild(children.grid, focus) ? "editor"
                                                           : "other");
    } else {
        return usage();
    }
    return 0;
}

namespace {

std::wstring fromUtf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

int serve() {
    _setmode(_fileno(stdin), _O_BINARY);
    char line[8192];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::wstring> words = {L"probe"};
        size_t start = 0;
        for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
            words.push_back(fromUtf8(text.substr(start, tab - start)));
        words.push_back(fromUtf8(text.substr(start)));
        std::vector<wchar_t*> args;
        for (std::wstring& word : words) args.push_back(word.data());
        args.push_back(nullptr);
        const int code = runCommand(static_cast<int>(words.size()), args.data());
        std::fflush(stderr);
        std::printf("\x1e%d\n", code);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

// wmain: the arguments arrive as UTF-16, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // the grid's own CRLFs, unchanged
    if (const wchar_t* desktop = _wgetenv(L"TARVESK_DESKTOP")) {
        // The desktop may still be starting. Switching is possible only while
        // this thread has no window yet.
        HDESK d = nullptr;
        for (int tries = 0; !d && tries < 1200; ++tries, d || (Sleep(100), 0))
            d = OpenDesktopW(desktop, 0, FALSE, GENERIC_ALL);
        if (!d || !SetThreadDesktop(d)) {
            std::fputs("probe: no such desktop\n", stderr);
            return 1;
        }
    }
    if (argc == 2 && std::wstring(argv[1]) == L"serve") return serve();
    return runCommand(argc, argv);
}
