// win32_fonts: the font, glyph and DPI helpers that the program's windows and
// its skinning library share, with the system settings and libraries that they
// ask for. Header only, allocation free and exception free, so that
// SkinH_EL.dll (built without the C++ runtime's exceptions) can use it.
//
// The program's texts are Chinese. On a system whose ANSI code page is not
// 936 the stock and system fonts (Tahoma, MS Shell Dlg, Segoe UI) may have no
// Chinese glyphs, and font linking does not always fill the gap (Wine outside
// a Chinese locale draws boxes). Asking for the same face and size with the
// GB2312 character set lets the font mapper pick a face that has them; on a
// Chinese system the fonts already cover Chinese and nothing changes.
//
//   NONCLIENTMETRICSW m;
//   if (systemNonClientMetrics(m)) font = CreateFontIndirectW(&m.lfMessageFont);
//   drawsAll(dc, L"\u4E00", 1)          -> false when the selected font has no 一
//   createChineseFont(font)             -> the same font with GB2312_CHARSET
//   createFontShowingChinese(lf)        -> lf as it is when it shows 一 and 险,
//                                          else with GB2312_CHARSET
//   highContrastOn()                    -> true while a high-contrast theme is on
//   loadSystemLibrary(L"comctl32.dll")  -> comctl32 from C:\Windows\system32, never
//                                          from the program's folder
#pragma once

#include <windows.h>

#include "platform/gdi_scope.h"

#include <cstddef>

// The system's DPI: what the fonts and metrics that the system reports are
// made for (LOGPIXELSY of the screen). 96 when it cannot be asked. Windows
// fixes it for the life of a process (a new one takes a new sign-in), so it
// is asked once: each ask is a screen DC, a round trip to Wine's server.
inline int systemDpi() {
    static const int dpi = [] {
        const WindowDc screen(nullptr);
        if (!screen) return 96;
        const int logPixels = GetDeviceCaps(screen, LOGPIXELSY);
        return logPixels > 0 ? logPixels : 96;
    }();
    return dpi;
}

// The function `name` of a loaded library, as a pointer of type Function;
// null where the library or the function is missing.
template <typename Function>
Function libraryFunction(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// A function of user32 that older Windows lack, looked up at run time so
// that the program still starts on Windows XP; null where there is none.
template <typename Function>
Function user32Function(const char* name) {
    return libraryFunction<Function>(GetModuleHandleW(L"user32.dll"), name);
}

// A library of Windows itself, loaded by its full path in the system folder:
// by a bare name it would be looked for in the program's folder first, where
// anyone who can write there could plant one. Null when it cannot be loaded.
inline HMODULE loadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    path[n++] = L'\\';
    for (const wchar_t* c = name; *c; ++c) {
        if (n + 1 >= MAX_PATH) return nullptr;
        path[n++] = *c;
    }
    path[n] = L'\0';
    return LoadLibraryW(path);
}

// True while a Windows high-contrast theme is on: the user's colours then
// outrank any skin and any colour of the program's own.
inline bool highContrastOn() {
    HIGHCONTRASTW hc = {};
    hc.cbSize = sizeof hc;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

// The DPI of the monitor that `hwnd` lies on, as far as the program is aware
// of it: GetDpiForWindow from Windows 10 1607, else `systemDpi` (Windows XP
// to 8.1, which have one DPI for everything, and Windows that stretches a
// program that is not aware).
inline int windowDpiOr(HWND hwnd, int systemDpi) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && hwnd) {
        if (const UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
    }
    return systemDpi;
}

inline int windowDpi(HWND hwnd) { return windowDpiOr(hwnd, systemDpi()); }

// GetSystemMetrics for `dpi`: Windows 10 1607 and later report the metrics
// of a window on another monitor only through GetSystemMetricsForDpi; older
// ones have one DPI for everything.
inline int metricForDpi(int index, int dpi) {
    using MetricsFunction = int(WINAPI*)(int, UINT);
    const auto metricsForDpi = user32Function<MetricsFunction>("GetSystemMetricsForDpi");
    return metricsForDpi ? metricsForDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

// The system's non-client metrics (caption and message fonts among them).
inline bool systemNonClientMetrics(NONCLIENTMETRICSW& metrics) {
    metrics = NONCLIENTMETRICSW{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return true;
    // Windows XP refuses the structure once it has Vista's last field,
    // iPaddedBorderWidth; ask again without it.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE;
}

// True when the font selected into dc has a glyph for each of the `length`
// characters (also when the font cannot say).
inline bool drawsAll(HDC dc, const wchar_t* text, int length) {
    constexpr int kChunk = 64;
    WORD glyphs[kChunk];
    for (int at = 0; at < length; at += kChunk) {
        const int n = length - at < kChunk ? length - at : kChunk;
        if (GetGlyphIndicesW(dc, text + at, n, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return true;
        for (int i = 0; i < n; ++i) {
            if (glyphs[i] == 0xFFFF) return false;
        }
    }
    return true;
}

// A new font like `base`, with the GB2312 character set, or null. The caller
// deletes it.
inline HFONT createChineseFont(HFONT base) {
    LOGFONTW lf = {};
    if (!GetObjectW(base, sizeof lf, &lf)) return nullptr;
    lf.lfCharSet = GB2312_CHARSET;
    return CreateFontIndirectW(&lf);
}

// True when `font` has glyphs for the program's Chinese (tried on 一 and 险).
inline bool fontShowsChinese(HFONT font) {
    const MemoryDc dc;
    if (!dc) return true;
    const Selected selected(dc, font);
    return drawsAll(dc, L"\u4E00\u9669", 2);
}

// The font that `lf` describes, or, when that one shows no Chinese, the same
// with the GB2312 character set. Null when no font can be made.
inline HFONT createFontShowingChinese(const LOGFONTW& lf) {
    GdiObject<HFONT> font(CreateFontIndirectW(&lf));
    if (!font || fontShowsChinese(font)) return font.release();
    const HFONT chinese = createChineseFont(font);
    return chinese ? chinese : font.release();
}
