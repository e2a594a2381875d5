// grid_fixture: a grid in a window of its own, driven in-process through its
// messages, for the tests of the grid control. The windows are real ones, so
// under Wine these tests need an X display.
//
//   TEST_F(GridTest, ...) { click({2, 5}); EXPECT_EQ(tipShown(), L"hidden"); }
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/grid.h"
#include "shell/grid_sink.h"
#include "tests/support/win32_test_support.h"

inline constexpr int kWidth = 1133;
inline constexpr int kHeight = 125;
inline constexpr int kRowHeight = 30;

inline constexpr int kLastColumn = kGridColumns - 1;

// Code-page-936 bytes.
inline constexpr char kYangLao[] = "\xD1\xF8\xC0\xCF";                         // 养老
inline constexpr char kYangLaoBaoXian[] = "\xD1\xF8\xC0\xCF\xB1\xA3\xCF\xD5";  // 养老保险

// A block of cells as a test names it: "cols 1..3, rows 2..2".
inline std::string describe(const RECT& r) {
    return "cols " + std::to_string(r.left) + ".." + std::to_string(r.right) + ", rows " + std::to_string(r.top) +
           ".." + std::to_string(r.bottom);
}

inline bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline std::wstring windowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(hwnd, &s[0], n + 1)));
    return s;
}

// The title that the grid gave its tooltip last: Wine does not answer
// TTM_GETTITLE, so a hook on the thread watches TTM_SETTITLEW go by.
inline std::wstring gTipTitle;

inline LRESULT CALLBACK watchTitles(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == TTM_SETTITLEW) {
        gTipTitle = call->lParam ? reinterpret_cast<const wchar_t*>(call->lParam) : L"";
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class GridTest : public ::testing::Test {
protected:
    // One top-level window for the whole suite: under Wine's X11 driver
    // destroying a top-level window can wait up to two seconds for the window
    // manager, and a bare X server has none.
    static void SetUpTestSuite() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ASSERT_TRUE(registerGridClass(instance));
        ASSERT_TRUE(registerGridClass(instance)) << "a second registration is not an error";
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = hostProc;
        wc.hInstance = instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"GridTestHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, L"GridTestHost", L"grid test", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 1200,
                               300, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(host, nullptr) << "no top-level window: under Wine these tests need an X display (DISPLAY)";
        ShowWindow(host, SW_SHOW);
        SetForegroundWindow(host);
        pumpMessages();
        titleHook = SetWindowsHookExW(WH_CALLWNDPROC, watchTitles, nullptr, GetCurrentThreadId());
    }

    static void TearDownTestSuite() {
        if (titleHook) UnhookWindowsHookEx(titleHook);
        DestroyWindow(host);
        host = nullptr;
        pumpMessages();
    }

    void SetUp() override {
        ASSERT_NE(host, nullptr);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        grid = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 20, kWidth,
                               kHeight, host, nullptr, instance, nullptr);
        ASSERT_NE(grid, nullptr);
        button = CreateWindowExW(0, L"BUTTON", L"other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 500, 160, 200, 30, host,
                                 nullptr, instance, nullptr);
        ASSERT_NE(button, nullptr);
        SetFocus(grid);
        pumpMessages();
        ASSERT_EQ(GetFocus(), grid) << "the test windows cannot take the focus";
    }

    void TearDown() override {
        if (IsWindow(grid)) DestroyWindow(grid);
        if (IsWindow(button)) DestroyWindow(button);
        pumpMessages();
    }

    // The five spacer columns at 10 pixels, as the program sets them.
    void setSpacerWidths() {
        GridWindowSink sink(grid);
        setSpacerColumnWidths(sink);
    }

    POINT cellCentre(GridCell cell) const {
        int left = 0;
        for (int c = 0; c < cell.column; ++c) left += gridColumnWidth(grid, c);
        return {left + gridColumnWidth(grid, cell.column) / 2, cell.row * kRowHeight + kRowHeight / 2};
    }

    void mouse(UINT msg, GridCell cell, WPARAM keys) {
        POINT p = cellCentre(cell);
        SendMessageW(grid, msg, keys, MAKELPARAM(p.x, p.y));
    }

    void drag(GridCell from, GridCell to, WPARAM keys = 0) {
        mouse(WM_LBUTTONDOWN, from, MK_LBUTTON | keys);
        mouse(WM_MOUSEMOVE, to, MK_LBUTTON | keys);
        mouse(WM_LBUTTONUP, to, keys);
    }

    void click(GridCell cell, WPARAM keys = 0) { drag(cell, cell, keys); }

    void doubleClick(GridCell cell) {
        click(cell);
        mouse(WM_LBUTTONDBLCLK, cell, MK_LBUTTON);
        mouse(WM_LBUTTONUP, cell, 0);
    }

    void typeInto(HWND target, const std::wstring& text) {
        for (wchar_t ch : text) SendMessageW(target, WM_CHAR, ch, 1);
    }

    std::string cellText(int row, int column) {
        std::string text = "<unread>";
        EXPECT_TRUE(gridCellText(grid, row, column, text)) << row << "," << column;
        return text;
    }

    std::wstring wholeText() {
        LRESULT n = SendMessageW(grid, WM_GETTEXTLENGTH, 0, 0);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(
            static_cast<size_t>(SendMessageW(grid, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
        return text;
    }

    RECT selection() {
        RECT r{-9, -9, -9, -9};
        gridSelection(grid, r);
        return r;
    }

    // The pointer comes to rest on a cell: the real one is put there too, so
    // that the system sees it over the grid and sends no WM_MOUSELEAVE.
    void hover(GridCell cell) {
        POINT p = cellCentre(cell);
        POINT screen = p;
        ClientToScreen(grid, &screen);
        SetCursorPos(screen.x, screen.y);
        mouse(WM_MOUSEMOVE, cell, 0);
        SendMessageW(grid, WM_MOUSEHOVER, 0, MAKELPARAM(p.x, p.y));
    }

    bool tipShows() {
        HWND tip = gridTip(grid);
        return tip && IsWindowVisible(tip);
    }

    // What the tooltip shows: "title|text", or "hidden".
    std::wstring tipShown() {
        if (!tipShows()) return L"hidden";
        return gTipTitle + L"|" + windowText(gridTip(grid));
    }

    // Whether the tooltip's top-left corner lies at `client` of the grid. The
    // tooltip puts its frame around the point: a pixel or two is close enough.
    bool tipAt(POINT client) {
        ClientToScreen(grid, &client);
        RECT rc{};
        GetWindowRect(gridTip(grid), &rc);
        return std::abs(rc.left - client.x) <= 2 && std::abs(rc.top - client.y) <= 2;
    }

    inline static HWND host = nullptr;
    inline static HHOOK titleHook = nullptr;
    HWND grid = nullptr;
    HWND button = nullptr;
};

inline constexpr COLORREF kMarkRed = RGB(0xD0, 0x20, 0x20);

inline std::string hex(COLORREF c) {
    char buf[16];
    wsprintfA(buf, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// The client area as the window shows it now, read back from its DC.
inline std::vector<COLORREF> onWindow(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<COLORREF> out;
    void* bits = nullptr;
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, rc.right, rc.bottom, window, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(rc.right) * static_cast<size_t>(rc.bottom); ++i)
            out.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return out;
}

// Where the window's pixels differ from the grid printed whole: "" where
// they do not, else the first that differs.
inline std::string differenceFromPrinted(HWND grid) {
    const std::vector<COLORREF> now = onWindow(grid);
    const Snapshot printed(grid);
    if (now.size() != static_cast<size_t>(printed.width()) * static_cast<size_t>(printed.height()))
        return "the window and the print differ in size";
    for (int y = 0; y < printed.height(); ++y) {
        for (int x = 0; x < printed.width(); ++x) {
            const COLORREF shown = now[static_cast<size_t>(y) * static_cast<size_t>(printed.width()) + x];
            if (shown != printed.at(x, y))
                return std::to_string(x) + "," + std::to_string(y) + ": " + hex(shown) + " on the window, " +
                       hex(printed.at(x, y)) + " printed";
        }
    }
    return "";
}
