// skin_demo: a window laid out like Tarvesk's, skinned by SkinH_EL.dll, for
// looking at a skin by eye. Not a test: it shows the window until it is
// closed, or for the given number of seconds.
//
//   skin_demo.exe SkinH_EL.dll skins\skin11.she [--message] [--focus] [--seconds N]
//
// --message opens a message box once the window shows (made after the skin,
// so it is skinned through the library's hook); --focus gives the push button
// the focus. Under Wine, run it inside `wine explorer /desktop=Tarvesk,1280x800`
// to see the caption bar: without a desktop window Wine draws no frames.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "skinlib/skinh_el.h"

namespace {

// The BUTTON class procedure that the group box had before wmain subclassed it, taken from the
// value SetWindowLongPtrW returns; groupBoxProc passes every message it does not handle on to it.
WNDPROC gGroupBoxProc = nullptr;
// Set by --message; wmain then starts timer 1, whose handler in mainProc opens the message box.
bool gShowMessage = false;
// The push button, created in wmain inside the group box; with --focus it gets the keyboard focus
// instead of the table.
HWND gButton = nullptr;

// As the program's group box does: pass the children's notifications up and
// fill its own face.
LRESULT CALLBACK groupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The table and the button are children of the group box, so their notifications and colour
    // requests arrive here; sending them on to the main window lets mainProc answer
    // WM_CTLCOLORSTATIC for them as if they were its own children.
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return SendMessageW(GetParent(hwnd), message, wParam, lParam);
        // Returning 1 reports the background as erased, so the box's face is the button-face
        // colour and the BUTTON procedure does not erase it again.
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        default:
            // Everything else, including the painting of the frame and the title, goes to the
            // saved BUTTON procedure.
            return CallWindowProcW(gGroupBoxProc, hwnd, message, wParam, lParam);
    }
}

// A white table with grey lines and a few cells of text, like the grid.
LRESULT CALLBACK tableProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only painting is handled here; the class has no background brush, so this fill is the
    // table's whole background.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // Grid lines sit one pixel before each 60-pixel column edge, at x = 59, 119, 179, and so
        // on, and the rows below do the same every 30 pixels, at y = 29, 59, 89.
        for (int x = 59; x < r.right; x += 60) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, r.bottom);
        }
        for (int y = 29; y < r.bottom; y += 30) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, r.right, y);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        // The header band covers y 0 to 28, so it is filled after the lines and hides the vertical
        // lines in the first row, while the row line at y = 29 stays.
        RECT header = {0, 0, r.right, 29};
        FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        // The font handle is read from the window's user data, where wmain stores it after
        // creating the table.
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        const wchar_t* cells[] = {L"\u57FA\u6570", L"6821", L"1091.36", L"545.68"};  // 基数
        for (int i = 0; i < 4; ++i) {
            // Every text goes into the second column, x 63 to 119; row i spans y = 30i to 30i +
            // 29, so entry 2 is centred vertically between y 60 and 89.
            RECT cell = {63, i * 30, 119, i * 30 + 29};
            DrawTextW(dc, cells[i], -1, &cell, DT_SINGLELINE | DT_VCENTER);
        }
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Static colour requests, including those forwarded by the group box, get the button-face
        // colour as text background and brush, so static text sits on the same face as the window.
        case WM_CTLCOLORSTATIC:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        // Timer 1 is started only by --message and is killed first so that it does not fire again
        // while the modal box runs its own message loop; any other timer, which here is the
        // --seconds one, closes the window.
        case WM_TIMER:
            if (wParam == 1) {
                KillTimer(hwnd, 1);
                MessageBoxW(hwnd, L"\u914D\u7F6E\u6587\u4EF6\u5DF2\u5237\u65B0\u3002",  // 配置文件已刷新。
                            L"Tarvesk", MB_OK | MB_ICONINFORMATION);
            } else {
                // Destroying the window brings WM_DESTROY, whose PostQuitMessage ends the loop in
                // wmain.
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Reads the whole file in 4096-byte chunks; a file that cannot be opened gives an empty vector,
// which wmain still hands to the library, with size 0.
std::vector<char> readFile(const wchar_t* path) {
    std::vector<char> bytes;
    FILE* f = _wfopen(path, L"rb");
    if (!f) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// Takes the stock GUI font's description and changes only its character set to GB2312, so the new
// font keeps the stock height and face but asks for the Chinese character set; the caller owns the
// returned font.
HFONT chineseGuiFont() {
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfCharSet = GB2312_CHARSET;
    return CreateFontIndirectW(&lf);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: skin_demo SkinH_EL.dll skin.she [--message] [--focus] [--seconds N]\n");
        return 2;
    }
    int seconds = 0;
    bool focusButton = false;
    // Options are read only from the third argument on; --seconds consumes the argument after it,
    // and a value that _wtoi cannot read gives 0, which sets no closing timer.
    for (int i = 3; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--message") == 0) gShowMessage = true;
        if (std::wcscmp(argv[i], L"--focus") == 0) focusButton = true;
        if (std::wcscmp(argv[i], L"--seconds") == 0 && i + 1 < argc) seconds = _wtoi(argv[++i]);
    }

    // One WNDCLASSEXW is registered twice: first for the main window, then, with its procedure,
    // icon, brush and name changed, for the grid class.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = mainProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));        // IDI_APPLICATION
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));    // IDC_ARROW
    // A system colour index plus one is how a class background brush names a system colour.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TarveskMainWindow";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = tableProc;
    wc.hIcon = nullptr;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = L"TarveskGrid";
    RegisterClassExW(&wc);

    const HFONT font = chineseGuiFont();
    const HWND main = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, L"TarveskMainWindow", L"Tarvesk",
                                      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                      57, 282, 1165, 236, nullptr, nullptr, instance, nullptr);
    const HWND group = CreateWindowExW(WS_EX_CONTROLPARENT, L"BUTTON", L"Tarvesk",
                                       WS_CHILD | WS_CLIPSIBLINGS | BS_GROUPBOX | BS_LEFT, 5, 5, 1150, 200, main,
                                       nullptr, instance, nullptr);
    // The group box is subclassed right after creation and before the table and button are made
    // inside it, so all of their messages to it pass through groupBoxProc.
    gGroupBoxProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(group, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(groupBoxProc)));
    const HWND table = CreateWindowExW(0, L"TarveskGrid", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | WS_BORDER, 10,
                                       20, 1133, 125, group, nullptr, instance, nullptr);
    // tableProc takes its font from here when it paints.
    SetWindowLongPtrW(table, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(font));
    gButton = CreateWindowExW(
        0, L"BUTTON", L"\u66F4\u6539\u914D\u7F6E\u6587\u4EF6\u4FDD\u5B58\u540E\uFF0C\u624B\u52A8\u5237\u65B0",
        WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 500, 155, 200,
        30, group, nullptr, instance, nullptr);
    // None of the children were created with WS_VISIBLE; SW_SHOWNA shows them without activating
    // anything, and they appear on screen once the main window is shown.
    for (HWND h : {group, table, gButton}) {
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ShowWindow(h, SW_SHOWNA);
    }

    // The program's skin step: a copy of the skin, the call, the copy freed.
    const HMODULE library = LoadLibraryW(argv[1]);
    // attach stays null if the library does not load or does not export the function; either way
    // the program stops with 1 before the skin file is read.
    const auto attach = library ? reinterpret_cast<SkinAttachFunction>(
                                      reinterpret_cast<void*>(GetProcAddress(library, kSkinAttachName)))
                                : nullptr;
    if (!attach) {
        std::fwprintf(stderr, L"cannot bind %ls in %ls\n", L"SkinH_AttachRes", argv[1]);
        return 1;
    }
    std::vector<char> skin = readFile(argv[2]);
    const int32_t result = attach(skin.data(), static_cast<int32_t>(skin.size()), "", 0, 0, 0);
    // Overwriting the copy right after the call means that any later reading of these bytes
    // through the library sees filler rather than the skin.
    skin.assign(skin.size(), '\xEE');
    std::fwprintf(stderr, L"SkinH_AttachRes -> %d\n", result);

    // The main window is shown only after the attach call has returned.
    ShowWindow(main, SW_SHOW);
    UpdateWindow(main);
    SetFocus(focusButton ? gButton : table);
    // Timer 1 fires 300 ms later, so the message box is made once the window is showing and after
    // the skin was attached.
    if (gShowMessage) SetTimer(main, 1, 300, nullptr);
    if (seconds > 0) SetTimer(main, 2, seconds * 1000, nullptr);

    MSG msg;
    // IsDialogMessageW gives Tab movement between the WS_TABSTOP children; WS_EX_CONTROLPARENT on
    // the main window and the group box lets it step into the box's children.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The exit code is the attach call's result, so a script can read it.
    return result;
}
