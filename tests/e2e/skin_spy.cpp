// A stand-in for SkinH_EL.dll in the end-to-end tests, put in the run
// directory in place of the real library (the program loads whatever it
// finds there). Each call of SkinH_AttachRes appends a line to attach.log in
// the folder of the program that loaded it,
//     "<size> <text bytes in hex> <a> <b> <c> <first 4 bytes>"
// and saves the bytes it was given as attach-<n>.she.
//
// With TARVESK_RELAY_SKINS set, it passes skins on to the real library,
// real_SkinH_EL.dll beside it: "all" applies every carried skin, 1 to 33, in
// turn and then the one it was given; a number N applies skin N instead. Each
// skin adds "applied <n>" (or "applied given") to the log when the real
// library takes it, and "refused <n>" when it refuses it.
//
// The first call also watches the main window of its thread (a WH_CALLWNDPROC
// hook): show.log gets "visible at the skin step" when the window is visible
// already, and "shown" when it is about to become visible for the first time,
// with the grid's whole text at that moment saved as shown.txt (UTF-8).
//
// With TARVESK_FAKE_HIGH_CONTRAST set as well, the program and the real
// library are told that high contrast is on (Wine always says off), and the
// main window hears of the switch: the high-contrast screenshot.
//
// Built a second time with SPY_WITHOUT_ATTACH: a valid library that lacks
// SkinH_AttachRes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/win32_test_support.h"

#ifdef SPY_WITHOUT_ATTACH
extern "C" __declspec(dllexport) int WINAPI SkinH_Attach() { return 0; }
#else
namespace {

using Attach = int32_t(WINAPI*)(const void*, int32_t, const char*, int32_t, int32_t, int32_t);

std::string programFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

void appendLog(const std::string& line) {
    if (FILE* log = std::fopen((programFolder() + "attach.log").c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), log);
        std::fclose(log);
    }
}

int calls = 0;

void relay(const void* given, int32_t size) {
    char setting[16] = {};
    if (!GetEnvironmentVariableA("TARVESK_RELAY_SKINS", setting, sizeof setting)) return;
    const HMODULE real = LoadLibraryA((programFolder() + "real_SkinH_EL.dll").c_str());
    const Attach attach =
        real ? reinterpret_cast<Attach>(reinterpret_cast<void*>(GetProcAddress(real, "SkinH_AttachRes"))) : nullptr;
    if (!attach) {
        appendLog("no real library");
        return;
    }
    auto apply = [&](int number) {
        const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(number), "SKIN");
        const HGLOBAL bytes = found ? LoadResource(nullptr, found) : nullptr;
        if (!bytes || attach(LockResource(bytes), static_cast<int32_t>(SizeofResource(nullptr, found)), "", 0, 0, 0))
            appendLog("refused " + std::to_string(number));
        else
            appendLog("applied " + std::to_string(number));
    };
    const bool highContrast = GetEnvironmentVariableA("TARVESK_FAKE_HIGH_CONTRAST", nullptr, 0) > 0;
    if (highContrast) {
        // For the rest of the process: never undone.
        new FakeHighContrast(GetModuleHandleW(nullptr), true);
        new FakeHighContrast(real, true);
    }
    if (std::strcmp(setting, "all") == 0) {
        for (int number = 1; number <= 33; ++number) apply(number);
        appendLog(attach(given, size, "", 0, 0, 0) ? "refused given" : "applied given");
    } else {
        apply(std::atoi(setting));
    }
    if (highContrast) {
        if (const HWND main = FindWindowW(L"TarveskMainWindow", L"Tarvesk")) {
            SendMessageW(main, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        }
    }
    // The real library stays loaded: its windows' procedures live in it.
}

// ---- The main window's first show ------------------------------------------

void appendShowLog(const std::string& line) {
    if (FILE* log = std::fopen((programFolder() + "show.log").c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), log);
        std::fclose(log);
    }
}

bool isMainWindow(HWND hwnd) {
    wchar_t name[64] = {};
    return GetClassNameW(hwnd, name, 64) && lstrcmpW(name, L"TarveskMainWindow") == 0;
}

BOOL CALLBACK findGrid(HWND hwnd, LPARAM found) {
    wchar_t name[64] = {};
    if (GetClassNameW(hwnd, name, 64) && lstrcmpW(name, L"TarveskGrid") == 0) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void recordFirstShow(HWND main) {
    static bool recorded = false;
    if (recorded) return;
    recorded = true;
    appendShowLog("shown");
    HWND grid = nullptr;
    EnumChildWindows(main, findGrid, reinterpret_cast<LPARAM>(&grid));
    std::wstring text;
    if (grid) {
        text.resize(static_cast<size_t>(SendMessageW(grid, WM_GETTEXTLENGTH, 0, 0)) + 1);
        text.resize(
            static_cast<size_t>(SendMessageW(grid, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
    }
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                        &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr)));
    if (FILE* out = std::fopen((programFolder() + "shown.txt").c_str(), "wb")) {
        std::fwrite(utf8.data(), 1, utf8.size(), out);
        std::fclose(out);
    }
}

// Called before each message sent to a window of this thread. A window
// becomes visible through WM_SHOWWINDOW (ShowWindow, WS_VISIBLE at creation)
// or through SetWindowPos with SWP_SHOWWINDOW.
LRESULT CALLBACK watchShow(int code, WPARAM wParam, LPARAM lParam) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && isMainWindow(m->hwnd) && !IsWindowVisible(m->hwnd)) {
        const bool showing = (m->message == WM_SHOWWINDOW && m->wParam) ||
                             (m->message == WM_WINDOWPOSCHANGING &&
                              (reinterpret_cast<const WINDOWPOS*>(m->lParam)->flags & SWP_SHOWWINDOW));
        if (showing) recordFirstShow(m->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK checkVisible(HWND hwnd, LPARAM) {
    if (isMainWindow(hwnd) && IsWindowVisible(hwnd)) appendShowLog("visible at the skin step");
    return TRUE;
}

void watchTheFirstShow() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    EnumThreadWindows(GetCurrentThreadId(), checkVisible, 0);
    if (!SetWindowsHookExW(WH_CALLWNDPROC, watchShow, nullptr, GetCurrentThreadId())) appendShowLog("no hook");
}

}  // namespace

extern "C" __declspec(dllexport) int32_t WINAPI
    SkinH_AttachRes(const void* skin, int32_t size, const char* text, int32_t a, int32_t b, int32_t c) {
    std::string hexText;
    for (const char* p = text; p && *p; ++p) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(*p));
        hexText += byte;
    }
    char head[9] = "-";
    if (skin && size >= 4) std::memcpy(head, skin, 4), head[4] = 0;
    appendLog(std::to_string(size) + " " + (hexText.empty() ? "-" : hexText) + " " + std::to_string(a) + " " +
              std::to_string(b) + " " + std::to_string(c) + " " + head);
    if (skin && size > 0) {
        const std::string name = programFolder() + "attach-" + std::to_string(++calls) + ".she";
        if (FILE* out = std::fopen(name.c_str(), "wb")) {
            std::fwrite(skin, 1, static_cast<size_t>(size), out);
            std::fclose(out);
        }
    }
    watchTheFirstShow();
    relay(skin, size);
    return 0;
}
#endif
