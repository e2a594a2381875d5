// The fair baseline for the start-up benchmark: a minimal window of
// Tarvesk's outer size that shows the same Chinese texts in the same fonts.
// The table's texts (its headers are all of its Chinese) are drawn at the
// grid's cells in the grid's font, the group box title and the button caption
// in the controls' font, both made as Tarvesk makes them. It reads no file and
// creates no controls. Esc or closing ends it.
//
// Built with TARVESK_BASELINE_LOOKUPS it also makes, before its window shows,
// the 26 lookups that Tarvesk makes at every load, through the same reader, in
// the Tarvesk.ini beside it, and shows the table that they give: the least
// that Tarvesk itself must do before its first show.
#include <windows.h>

#include <string>

#include "calc/calc.h"
#include "platform/win32_fonts.h"
#ifdef TARVESK_BASELINE_LOOKUPS
#include "platform/platform.h"
#include "platform/win32_paths.h"
#endif

namespace {

struct Fonts {
    HFONT cells = nullptr;     // the grid's: the message font, or its GB2312 twin
    HFONT controls = nullptr;  // the controls': DEFAULT_GUI_FONT with GB2312
};

Fonts gFonts;
ContributionTable gTable;

void makeFonts() {
    NONCLIENTMETRICSW metrics;
    HFONT message = systemNonClientMetrics(metrics) ? CreateFontIndirectW(&metrics.lfMessageFont) : nullptr;
    if (!message) message = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    gFonts.cells = message;
    if (!fontShowsChinese(message)) {
        if (HFONT cjk = createChineseFont(message)) gFonts.cells = cjk;
    }
    gFonts.controls = createChineseFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    if (!gFonts.controls) gFonts.controls = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::wstring widen(const std::string& gbk) {
    std::wstring out(gbk.size(), L'\0');
    out.resize(static_cast<size_t>(
        MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), &out[0], static_cast<int>(out.size()))));
    return out;
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SetBkMode(dc, TRANSPARENT);
    // Where Tarvesk's grid lies in the client area: group box at (5, 5), grid at (10, 20) in it.
    constexpr int kGridLeft = 16, kGridTop = 26, kRowHeight = 30;
    HGDIOBJ old = SelectObject(dc, gFonts.cells);
    for (int r = 0; r < kTableRows; ++r) {
        int left = kGridLeft;
        for (int c = 0; c < kTableColumns; ++c) {
            const int width = (c == 3 || c == 8 || c == 12 || c == 15 || c == 19) ? 10 : 60;
            if (gTable.cells[r][c]) {
                const std::wstring text = widen(*gTable.cells[r][c]);
                RECT rc{left + 3, kGridTop + r * kRowHeight, left + width - 2, kGridTop + (r + 1) * kRowHeight - 1};
                DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc,
                          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            left += width;
        }
    }
    SelectObject(dc, gFonts.controls);
    TextOutW(dc, 14, 5, L"Tarvesk", 7);
    const std::wstring caption = widen(
        "\xB8\xFC\xB8\xC4\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB1\xA3\xB4\xE6\xBA\xF3\xA3\xAC"
        "\xCA\xD6\xB6\xAF\xCB\xA2\xD0\xC2");  // 更改配置文件保存后，手动刷新
    RECT button{505, 160, 705, 190};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: paint(hwnd); return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
#ifdef TARVESK_BASELINE_LOOKUPS
    std::wstring exe(MAX_PATH, L'\0');
    exe.resize(GetModuleFileNameW(nullptr, &exe[0], MAX_PATH));
    ContributionConfig config;
    loadContributionConfig(config, profileSource(toUtf8(exe.substr(0, exe.find_last_of(L'\\')) + L"\\Tarvesk.ini")));
    gTable = buildContributionTable(config);
#else
    // The headers and the empty configuration's amounts: the same Chinese as
    // Tarvesk shows, without reading a file.
    gTable = buildContributionTable(ContributionConfig{});
#endif
    makeFonts();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"MinimalChineseWindow";
    RegisterClassW(&wc);
    const int width = 1165, height = 236;
    const HWND hwnd =
        CreateWindowExW(0, wc.lpszClassName, L"Tarvesk", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                        (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                        width, height, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return static_cast<int>(msg.wParam);
}
