// The main window's answer to a change of display scale, in-process: the
// system sends WM_DPICHANGED on the window's own thread, and only that one is
// taken. Any program can post or send it too, with any scale and any
// pointer; the window then stays where it is, at its size. Under Wine these
// tests need an X display.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/grid.h"
#include "shell/main_window.h"
#include "shell/message_guard.h"
#include "tests/support/win32_test_support.h"

namespace {

void nothing(HWND) {}
int gRefreshes = 0;
void countRefresh(HWND) { ++gRefreshes; }
void nothingDestroyed() {}
std::vector<std::string> noTexts() { return {}; }
constexpr MainWindowHandlers kHandlers{nothing, countRefresh, nothingDestroyed, noTexts};

// What a hostile program hands the windows: each counts a call that it gets.
int gHostileCalls = 0;
void hostile(HWND) { ++gHostileCalls; }
void hostileDestroyed() { ++gHostileCalls; }
std::vector<std::string> hostileTexts() { return ++gHostileCalls, std::vector<std::string>(); }
const MainWindowHandlers kHostileHandlers{hostile, hostile, hostileDestroyed, hostileTexts};
void CALLBACK hostileTimer(HWND, UINT, UINT_PTR, DWORD) { ++gHostileCalls; }
int CALLBACK hostileWordBreak(LPWSTR, int, int, int) { return ++gHostileCalls, 0; }

RECT windowRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

std::string describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(installMessageGuard());
        main = loadMainWindow(GetModuleHandleW(nullptr), kHandlers);
        ASSERT_NE(main, nullptr) << "no window: under Wine these tests need an X display (DISPLAY)";
        pumpMessages();
    }
    static void TearDownTestSuite() {
        DestroyWindow(main);
        pumpMessages();
    }
    static HWND main;
};
HWND MainWindowTest::main = nullptr;

// Far off any screen: a window that took this rectangle would be lost.
RECT gFarAway = {30000, 30000, 30010, 30010};

TEST_F(MainWindowTest, AScaleChangeFromAnyoneButTheSystemLeavesTheWindowWhereItIs) {
    const RECT start = windowRect(main);
    ASSERT_EQ(start.right - start.left, kMainWindowWidth) << "laid out at 96 DPI";
    enum class Way { anotherThread, posted };
    struct Case {
        const char* what;
        Way way;
        int dpiX, dpiY;
        LPARAM suggested;
    };
    const LPARAM farAway = reinterpret_cast<LPARAM>(&gFarAway);
    const Case cases[] = {
        {"another thread, 144 DPI, a readable rectangle", Way::anotherThread, 144, 144, farAway},
        {"another thread, 120 DPI, an address that cannot be read", Way::anotherThread, 120, 120, 0x10},
        {"another thread, 24 DPI", Way::anotherThread, 24, 24, farAway},
        {"posted, 144 DPI, a readable rectangle", Way::posted, 144, 144, farAway},
        {"posted, 480 DPI, an address that cannot be read", Way::posted, 480, 480, 0x10},
        {"posted, 65535 DPI", Way::posted, 65535, 65535, 0},
    };
    for (const Case& c : cases) {
        const WPARAM dpi = MAKEWPARAM(c.dpiX, c.dpiY);
        if (c.way == Way::anotherThread)
            sendFromAnotherThread(main, WM_DPICHANGED, dpi, c.suggested);
        else
            PostMessageW(main, WM_DPICHANGED, dpi, c.suggested);
        pumpMessages();  // a loop of the test's own: the guard's hook drops the post in any loop
        EXPECT_EQ(describe(windowRect(main)), describe(start)) << c.what;
    }
}

TEST_F(MainWindowTest, ASentScaleChangeOnItsOwnThreadIsTakenWithinTheRangeOfWindows) {
    const RECT start = windowRect(main);
    struct Case {
        const char* what;
        int dpiX, dpiY;
        bool taken;
    };
    const Case cases[] = {
        {"0 DPI", 0, 0, false},
        {"24 DPI", 24, 24, false},
        {"1000 DPI", 1000, 1000, false},
        {"65535 DPI", 65535, 65535, false},
        {"144 across, 96 down", 144, 96, false},
        {"144 DPI", 144, 144, true},
    };
    for (const Case& c : cases) {
        // The suggested rectangle lies far away and is never read: an
        // address that cannot be read would end the program otherwise.
        SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(c.dpiX, c.dpiY), 0x10);
        pumpMessages();
        const RECT now = windowRect(main);
        if (!c.taken) {
            EXPECT_EQ(describe(now), describe(start)) << c.what;
            continue;
        }
        EXPECT_GT(now.right - now.left, kMainWindowWidth) << c.what << ": laid out larger";
        RECT area = {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_TRUE(now.left >= area.left && now.top >= area.top && now.right <= area.right &&
                    now.bottom <= area.bottom)
            << c.what << ": " << describe(now) << " on the screen " << describe(area);
    }
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&gFarAway));
    pumpMessages();
    EXPECT_EQ(windowRect(main).right - windowRect(main).left, kMainWindowWidth) << "back at 96 DPI";
    EXPECT_LT(windowRect(main).left, 30000) << "the suggestion is not taken";
}

// Posted, a message that carries a pointer is never dispatched, in any loop
// of the thread: here the test's own, to a control that would read or write
// through the pointer (an editor's EM_GETSEL writes two numbers where its
// parameters point), and a message that carries none still arrives. Another
// window's own message passes: COM posts its calls into the apartment so.
TEST_F(MainWindowTest, APostedPointerNeverReachesAWindowOfTheThread) {
    const HWND edit = CreateWindowExW(0, L"EDIT", L"x", WS_CHILD, 0, 0, 50, 20, main, nullptr, nullptr, nullptr);
    const HWND other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, main, nullptr, nullptr, nullptr);
    const HWND grid = FindWindowExW(FindWindowExW(main, nullptr, L"Button", nullptr), nullptr, kGridClassName, nullptr);
    ASSERT_TRUE(edit && other && grid);
    struct Case {
        const char* what;
        HWND hwnd;
        UINT msg;
        bool dropped;
    };
    const Case cases[] = {
        {"WM_DPICHANGED", main, WM_DPICHANGED, true},
        {"EM_GETSEL", edit, EM_GETSEL, true},
        {"WM_SETTEXT", edit, WM_SETTEXT, true},
        {"a message of the grid", grid, WM_USER + 0x100, true},
        {"an editor's EM_SETCUEBANNER", edit, 0x1501, true},
        {"WM_KEYDOWN", grid, WM_KEYDOWN, false},
        {"WM_CHAR", edit, WM_CHAR, false},
        {"another window's own message", other, WM_USER, false},
        {"WM_APP to the main window, which takes only its list", main, WM_APP, true},
        {"a timer with a procedure", grid, WM_TIMER, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRefusedPost(MSG{c.hwnd, c.msg, 0, c.msg == WM_TIMER ? 0x1234 : 0, 0, {}}), c.dropped) << c.what;

    PostMessageW(edit, EM_GETSEL, 0x10, 0x10);  // an address that cannot be written: the process would end
    PostMessageW(edit, EM_REPLACESEL, FALSE, 0x10);
    PostMessageW(edit, WM_CHAR, 'y', 0);
    pumpMessages();
    wchar_t text[8] = {};
    GetWindowTextW(edit, text, 8);
    EXPECT_EQ(std::wstring(text).size(), 2u) << "the posted character arrived, the pointers did not";
    DestroyWindow(edit);
    DestroyWindow(other);
}

// Sent from another thread or posted, what the windows' lists leave out
// reaches no handler: a creation with other handlers, a destruction, a
// timer's procedure, a mark, an address for the editor to call, a text. The
// grid draws as before, and the refresh button still refreshes, also when
// another program presses it (the button's own WM_COMMAND, sent on this
// thread while it handles that press, is its own).
TEST_F(MainWindowTest, WhatNoListAllowsFromOutsideReachesNoHandler) {
    const HWND group = FindWindowExW(main, nullptr, L"Button", nullptr);
    const HWND grid = FindWindowExW(group, nullptr, kGridClassName, nullptr);
    const HWND button = FindWindowExW(group, nullptr, L"Button", nullptr);
    ASSERT_TRUE(group && grid && button);
    SetFocus(grid);
    SendMessageW(grid, WM_KEYDOWN, VK_F2, 0);
    const HWND editor = gridEditor(grid);
    ASSERT_NE(editor, nullptr) << "F2 opens the editor on the focus cell";
    const std::vector<std::uint32_t> drawn = Snapshot(grid, WM_PRINTCLIENT).pixels();

    CREATESTRUCTW created = {};
    created.lpCreateParams = const_cast<MainWindowHandlers*>(&kHostileHandlers);
    const LPARAM creation = reinterpret_cast<LPARAM>(&created);
    const LPARAM timer = reinterpret_cast<LPARAM>(hostileTimer);
    struct Case {
        const char* what;
        HWND hwnd;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"the main window created again", main, WM_NCCREATE, 0, creation},
        {"the main window's WM_CREATE", main, WM_CREATE, 0, creation},
        {"the grid created again", grid, WM_NCCREATE, 0, creation},
        {"the grid destroyed", grid, WM_DESTROY, 0, 0},
        {"the grid's state freed", grid, WM_NCDESTROY, 0, 0},
        {"the button destroyed", button, WM_NCDESTROY, 0, 0},
        {"the main window's timer", main, WM_TIMER, 1, timer},
        {"the grid's timer", grid, WM_TIMER, 1, timer},
        {"the editor's caret timer", editor, 0x0118, 1, timer},
        {"a false mark", grid, GRIDM_SETCELLMARK, gridCellParam(2, 1), GRID_MARK_PROBLEM},
        {"a word break procedure", editor, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(hostileWordBreak)},
        {"the editor's text", editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"999")},
        {"the main window destroyed", main, WM_DESTROY, 0, 0},
        {"the main window's state freed", main, WM_NCDESTROY, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sendFromAnotherThread(c.hwnd, c.msg, c.wParam, c.lParam), 0) << c.what << ", sent";
        PostMessageW(c.hwnd, c.msg, c.wParam, c.lParam);
        pumpMessages();
        EXPECT_EQ(gHostileCalls, 0) << c.what;
        EXPECT_TRUE(IsWindow(c.hwnd)) << c.what;
    }
    SendMessageW(editor, WM_LBUTTONDBLCLK, 0, 0);  // where a word break procedure would be called
    EXPECT_EQ(SendMessageW(editor, EM_GETWORDBREAKPROC, 0, 0), 0);
    wchar_t text[8] = {};
    GetWindowTextW(editor, text, 8);
    EXPECT_NE(std::wstring(text), L"999");
    EXPECT_EQ(Snapshot(grid, WM_PRINTCLIENT).pixels(), drawn) << "the grid draws as before";
    EXPECT_EQ(gHostileCalls, 0);

    SetFocus(button);  // ends the edit
    gRefreshes = 0;
    SendMessageW(button, BM_CLICK, 0, 0);
    sendFromAnotherThread(button, BM_CLICK, 0, 0);
    EXPECT_EQ(gRefreshes, 2) << "a click, and another program's press";
    EXPECT_EQ(gHostileCalls, 0);
}

}  // namespace
