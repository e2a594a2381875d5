// The skin in force: its brush and fonts, made when a skin is attached, and
// the drawing helpers that every painter uses.
#include <new>

#include "platform/win32_fonts.h"
#include "skinlib/skinh_el_internal.h"

namespace skinh_el {

Theme* gTheme = nullptr;
DWORD gThread = 0;
HHOOK gHook = nullptr;
bool gHighContrast = false;

void* allocZeroed(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }

void release(void* p) {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void frame(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

LRESULT controlColours(HDC dc) {
    SetTextColor(dc, colour(SkinColour::windowText));
    SetBkColor(dc, colour(SkinColour::windowFace));
    return reinterpret_cast<LRESULT>(gTheme->faceBrush);
}

void fillFace(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, gTheme->faceBrush);
}

int windowText(HWND hwnd, wchar_t (&buffer)[kMaxDrawnText]) {
    const int n = InternalGetWindowText(hwnd, buffer, kMaxDrawnText);
    return n > 0 ? n : 0;
}

namespace {

// The face is asked for with the GB2312 character set, so that a system
// without that face substitutes one that can draw the program's Chinese.
HFONT createSkinFont(const Skin& skin) {
    LOGFONTW lf = {};
    const WindowDc screen(nullptr);
    lf.lfHeight = -MulDiv(skin.fontPoints, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    for (size_t i = 0; i < kMaxFontFaceUnits && skin.fontFace[i]; ++i) lf.lfFaceName[i] = skin.fontFace[i];
    return CreateFontIndirectW(&lf);
}

// The system's caption font, one that shows the program's Chinese titles.
HFONT createCaptionFont() {
    NONCLIENTMETRICSW metrics;
    return systemNonClientMetrics(metrics) ? createFontShowingChinese(metrics.lfCaptionFont) : nullptr;
}

// Whether a caption painted over DefWindowProc's stays on the screen. Wine's
// user32 draws every frame itself, whatever its dwmapi reports. On Windows
// with desktop composition the frame belongs to the compositor and painting
// into it only flickers, so the caption is left alone there.
bool captionsArePaintable() {
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        if (GetProcAddress(ntdll, "wine_get_version")) return true;
    }
    const HMODULE dwm = loadSystemLibrary(L"dwmapi.dll");
    if (!dwm) return true;  // before Vista: no compositor
    using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    const auto query = libraryFunction<IsCompositionEnabled>(dwm, "DwmIsCompositionEnabled");
    BOOL composed = FALSE;
    if (query && FAILED(query(&composed))) composed = FALSE;
    FreeLibrary(dwm);
    return !composed;
}

}  // namespace

void destroyTheme(Theme* theme) {
    if (!theme) return;
    if (theme->faceBrush) DeleteObject(theme->faceBrush);
    if (theme->font) DeleteObject(theme->font);
    if (theme->captionFont) DeleteObject(theme->captionFont);
    release(theme);
}

Theme* createTheme(const Skin& skin) {
    void* memory = allocZeroed(sizeof(Theme));
    if (!memory) return nullptr;
    Theme* theme = new (memory) Theme;
    theme->skin = skin;
    theme->faceBrush = CreateSolidBrush(colourRef(skin.colour(SkinColour::windowFace)));
    if (skin.hasFont()) theme->font = createSkinFont(skin);
    theme->captionFont = createCaptionFont();
    theme->systemDpi = systemDpi();
    theme->paintCaptions = captionsArePaintable();
    if (!theme->faceBrush || (skin.hasFont() && !theme->font)) {
        destroyTheme(theme);
        return nullptr;
    }
    return theme;
}

}  // namespace skinh_el
