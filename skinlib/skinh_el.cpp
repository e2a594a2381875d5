// SkinH_EL.dll. The contract is in skinh_el.h; the skin format in FORMAT.md.
//
// Everything runs on the one thread that attached the skin: the export, the
// CBT hook and the subclass procedures. So the state below needs no lock.
// Nothing here throws (the library builds without exceptions) and nothing
// allocates through the C++ runtime: the per-window records come from the
// process heap.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/win32_fonts.h"
#include "skinlib/skin_format.h"
#include "skinlib/skinh_el.h"

namespace {

// Where a subclassed window keeps its Themed record.
constexpr wchar_t kThemedProperty[] = L"SkinH_EL.Themed";
constexpr int kMaxDrawnText = 512;  // longer captions and labels are cut
constexpr int kTitleIndent = 8;     // group box title, from the frame's left end
constexpr int kTitlePadding = 2;    // face colour either side of the title

// ---- The skin in force -------------------------------------------------------

struct Theme {
    Skin skin;
    HBRUSH faceBrush = nullptr;  // returned from WM_CTLCOLOR*, so it has to outlive the message
    HFONT font = nullptr;        // the skin's font, or null when it has none
    HFONT captionFont = nullptr;
    int systemDpi = 96;  // the DPI that captionFont and the system's metrics are for
    bool paintCaptions = false;
};

Theme* gTheme = nullptr;
DWORD gThread = 0;
HHOOK gHook = nullptr;
// The user's high-contrast colours outrank any skin: while this is on, the
// skin is kept but nothing is drawn or set from it.
bool gHighContrast = false;

// The skin's font, when it has one and is drawn at all.
HFONT skinFont() { return gTheme && !gHighContrast ? gTheme->font : nullptr; }

void* allocZeroed(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }

void release(void* p) {
    if (p) HeapFree(GetProcessHeap(), 0, p);
}

COLORREF colourRef(Rgb c) { return RGB(c.red, c.green, c.blue); }

COLORREF colour(SkinColour role) { return colourRef(gTheme->skin.colour(role)); }

// Half of each: the look of a disabled label or border on its face.
COLORREF mixed(SkinColour role, SkinColour face) {
    return colourRef(mixColours(gTheme->skin.colour(role), gTheme->skin.colour(face)));
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void frame(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

RECT inset(RECT r, int by) {
    InflateRect(&r, -by, -by);
    return r;
}

// The face is asked for with the GB2312 character set, so that a system
// without that face substitutes one that can draw the program's Chinese.
HFONT createSkinFont(const Skin& skin) {
    LOGFONTW lf = {};
    const HDC screen = GetDC(nullptr);
    lf.lfHeight = -MulDiv(skin.fontPoints, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
    if (screen) ReleaseDC(nullptr, screen);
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

// The caption font for a window at `dpi`, made for one paint; null at the
// system's DPI, where the theme's own serves.
HFONT captionFontFor(int dpi, int systemDpi) {
    NONCLIENTMETRICSW metrics;
    if (dpi == systemDpi || systemDpi <= 0 || !systemNonClientMetrics(metrics)) return nullptr;
    LOGFONTW& lf = metrics.lfCaptionFont;
    lf.lfHeight = static_cast<LONG>(MulDiv(lf.lfHeight, dpi, systemDpi));
    return createFontShowingChinese(lf);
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

// ---- Which windows, and what each one keeps -----------------------------------

enum class Kind : uint8_t { none, container, button, label, edit };

// One per subclassed window, freed at WM_NCDESTROY.
struct Themed {
    WNDPROC original;  // the procedure the window had before ours
    Kind kind;
    bool takesFont;     // gets the skin's font, when the skin has one
    bool ownFontKnown;  // ownFont holds what the window's owner last set
    bool settingFont;   // our own WM_SETFONT is on its way through
    bool hover;         // the mouse is over this push button
    bool active;        // the caption state that WM_NCACTIVATE last gave
    HFONT ownFont;
};

bool sameName(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        wchar_t x = *a;
        wchar_t y = *b;
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

bool hasClass(HWND hwnd, const wchar_t* name) {
    wchar_t buffer[64];
    return hwnd && GetClassNameW(hwnd, buffer, 64) > 0 && sameName(buffer, name);
}

// True when `hwnd` carries kSkinNoThemeProperty or lies inside a window that
// does: a control that draws itself keeps its colours, and so does what it
// puts inside itself, such as an in-place editor.
bool optedOut(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (GetPropW(h, kSkinNoThemeProperty)) return true;
        // GetParent of a window that is no child gives its owner, which it
        // does not lie inside.
        if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) return false;
    }
    return false;
}

Kind classify(HWND hwnd, DWORD style) {
    wchar_t name[64];
    if (!GetClassNameW(hwnd, name, 64)) return Kind::none;
    if (sameName(name, L"Button")) return Kind::button;
    if (sameName(name, L"Static")) return Kind::label;
    if (sameName(name, L"Edit")) return Kind::edit;
    if (sameName(name, L"#32770")) return Kind::container;
    // Other top-level windows only when they have a caption: that leaves out
    // menus, tooltips and the system's hidden helper windows.
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION) return Kind::container;
    return Kind::none;
}

LRESULT CALLBACK themedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- The records of the subclassed windows -----------------------------------
//
// Every message to a subclassed window starts by finding its record. Under
// Wine each GetPropW is a round trip to the server, and a start takes some
// hundreds of messages, so the records are found in a table of our own: open
// addressing keyed by the window handle, with linear probing, where a removal
// moves the entries behind it back (no tombstones). The window property stays
// as the mark that a window is ours, read only to confirm a record that the
// table holds (existingRecord).
class Records {
public:
    Themed* find(HWND hwnd) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = home(hwnd);; i = next(i)) {
            if (slots_[i].hwnd == hwnd) return slots_[i].themed;
            if (!slots_[i].hwnd) return nullptr;
        }
    }

    // False when there is no memory for it.
    bool insert(HWND hwnd, Themed* themed) {
        if ((count_ + 1) * 4 > capacity_ * 3 && !grow()) return false;
        std::size_t i = home(hwnd);
        while (slots_[i].hwnd && slots_[i].hwnd != hwnd) i = next(i);
        if (!slots_[i].hwnd) ++count_;
        slots_[i] = {hwnd, themed};
        return true;
    }

    // The record that was kept for hwnd, taken out of the table; or null.
    Themed* remove(HWND hwnd) {
        if (count_ == 0) return nullptr;
        std::size_t hole = home(hwnd);
        while (slots_[hole].hwnd != hwnd) {
            if (!slots_[hole].hwnd) return nullptr;
            hole = next(hole);
        }
        Themed* const themed = slots_[hole].themed;
        // An entry behind the hole moves into it unless its home lies
        // (cyclically) after the hole, where a lookup would not pass the hole.
        for (std::size_t i = next(hole); slots_[i].hwnd; i = next(i)) {
            const std::size_t h = home(slots_[i].hwnd);
            const bool staysPut = hole < i ? (hole < h && h <= i) : (hole < h || h <= i);
            if (staysPut) continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole] = {};
        --count_;
        return themed;
    }

private:
    struct Slot {
        HWND hwnd;
        Themed* themed;
    };

    std::size_t home(HWND hwnd) const {
        // Fibonacci hashing: handles differ mostly in their low bits.
        const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
        return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & (capacity_ - 1);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (capacity_ - 1); }

    bool grow() {
        const std::size_t capacity = capacity_ ? capacity_ * 2 : 32;
        Slot* const slots = static_cast<Slot*>(allocZeroed(capacity * sizeof(Slot)));
        if (!slots) return false;
        Slot* const old = slots_;
        const std::size_t oldCapacity = capacity_;
        slots_ = slots;
        capacity_ = capacity;
        count_ = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].hwnd) insert(old[i].hwnd, old[i].themed);
        release(old);
        return true;
    }

    Slot* slots_ = nullptr;
    std::size_t capacity_ = 0;  // a power of two
    std::size_t count_ = 0;
};

Records gRecords;

// The record of a window that our procedure serves.
Themed* themedOf(HWND hwnd) { return gRecords.find(hwnd); }

// The record of a window that is ours: in the table, and the window still
// carries it as its property. A record whose window is gone without a
// WM_NCDESTROY reaching us, and whose handle now names another window, is
// dropped. A window that the table does not know costs no property read.
Themed* existingRecord(HWND hwnd) {
    Themed* const t = gRecords.find(hwnd);
    if (!t) return nullptr;
    if (GetPropW(hwnd, kThemedProperty) == t) return t;
    release(gRecords.remove(hwnd));
    return nullptr;
}

// Off the window and out of the table.
void forget(HWND hwnd) {
    RemovePropW(hwnd, kThemedProperty);
    gRecords.remove(hwnd);
}

LRESULT pass(HWND hwnd, const Themed& t, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(t.original, hwnd, message, wParam, lParam);
}

// `existing`: the window has been through its creation, so its font can be
// asked for. A window caught by the hook is still before WM_NCCREATE.
Themed* subclass(HWND hwnd, Kind kind, HWND parent, bool existing) {
    if (Themed* t = existingRecord(hwnd)) return t;
    Themed* t = static_cast<Themed*>(allocZeroed(sizeof(Themed)));
    if (!t) return nullptr;
    t->kind = kind;
    // Dialogs are laid out in units of their own font: a different one
    // would clip their texts.
    t->takesFont = kind != Kind::container && !hasClass(parent ? GetAncestor(parent, GA_ROOT) : nullptr, L"#32770");
    if (existing) {
        if (t->takesFont) {
            t->ownFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
            t->ownFontKnown = true;
        }
        t->active = GetActiveWindow() == hwnd;
    }
    // The record goes in first: the new procedure can be called at once.
    if (!gRecords.insert(hwnd, t) || !SetPropW(hwnd, kThemedProperty, t)) {
        gRecords.remove(hwnd);
        release(t);
        return nullptr;
    }
    t->original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(themedProc)));
    if (!t->original) {
        forget(hwnd);
        release(t);
        return nullptr;
    }
    return t;
}

void setFont(HWND hwnd, Themed& t, HFONT font, bool redraw) {
    t.settingFont = true;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    t.settingFont = false;
}

// The skin's font when it has one, otherwise the font the owner chose.
void refreshFont(HWND hwnd, Themed& t) {
    if (!t.takesFont || !t.ownFontKnown) return;
    const HFONT wanted = skinFont() ? skinFont() : t.ownFont;
    if (reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)) != wanted) setFont(hwnd, t, wanted, false);
}

// ---- Drawing -------------------------------------------------------------------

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

// The window's text, cut at kMaxDrawnText characters; the length.
int windowText(HWND hwnd, wchar_t (&buffer)[kMaxDrawnText]) {
    const int n = InternalGetWindowText(hwnd, buffer, kMaxDrawnText);
    return n > 0 ? n : 0;
}

HFONT controlFont(HWND hwnd) {
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

UINT prefixFlags(LRESULT uiState) { return (uiState & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0; }

void paintPushButton(HWND hwnd, HDC dc, const Themed& t) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
    const LRESULT uiState = SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool pressed = enabled && (state & BST_PUSHED);
    const bool focused = GetFocus() == hwnd;
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;

    const SkinColour faceRole = pressed              ? SkinColour::buttonPressed
                                : enabled && t.hover ? SkinColour::buttonHover
                                                     : SkinColour::buttonFace;
    const COLORREF face = colour(faceRole);
    const COLORREF text = enabled ? colour(SkinColour::buttonText) : mixed(SkinColour::buttonText, faceRole);
    const COLORREF border = enabled ? colour(SkinColour::buttonBorder) : mixed(SkinColour::buttonBorder, faceRole);
    fill(dc, rc, face);
    frame(dc, rc, border);
    // The default button and the one with the focus carry a second line, as
    // the plain buttons mark them with a heavier frame.
    if (isDefault || focused) frame(dc, inset(rc, 1), border);

    wchar_t label[kMaxDrawnText];
    const int length = windowText(hwnd, label);
    if (length > 0) {
        const HGDIOBJ oldFont = SelectObject(dc, controlFont(hwnd));
        RECT area = inset(rc, 4);
        if (pressed) OffsetRect(&area, 1, 1);
        UINT flags = prefixFlags(uiState);
        switch (style & BS_CENTER) {
            case BS_LEFT: flags |= DT_LEFT; break;
            case BS_RIGHT: flags |= DT_RIGHT; break;
            default: flags |= DT_CENTER; break;
        }
        const LONG vertical = style & BS_VCENTER;
        if (style & BS_MULTILINE) {
            // Wrapped as the plain button wraps it; DT_EDITCONTROL breaks a
            // run of Chinese, which has no spaces, where the line is full.
            flags |= DT_WORDBREAK | DT_EDITCONTROL;
            RECT measured = area;
            DrawTextW(dc, label, length, &measured, flags | DT_CALCRECT);
            const int height = measured.bottom - measured.top;
            const int room = area.bottom - area.top;
            if (height < room) {
                if (vertical == BS_BOTTOM) {
                    area.top = area.bottom - height;
                } else if (vertical != BS_TOP) {
                    area.top += (room - height) / 2;
                }
            }
        } else {
            flags |= DT_SINGLELINE | (vertical == BS_TOP ? DT_TOP : vertical == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        DrawTextW(dc, label, length, &area, flags);
        SelectObject(dc, oldFont);
    }
    if (focused && !(uiState & UISF_HIDEFOCUS)) {
        // DrawFocusRect inverts, so the dots show on any face colour.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        const RECT focusRect = inset(rc, 3);
        DrawFocusRect(dc, &focusRect);
    }
}

void paintGroupBox(HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const COLORREF face = colour(SkinColour::windowFace);
    const HGDIOBJ oldFont = SelectObject(dc, controlFont(hwnd));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);

    RECT line = rc;
    line.top += tm.tmHeight / 2;
    const COLORREF frameColour = colour(SkinColour::groupFrame);
    frame(dc, line, enabled ? frameColour : mixed(SkinColour::groupFrame, SkinColour::windowFace));

    wchar_t title[kMaxDrawnText];
    const int length = windowText(hwnd, title);
    if (length > 0) {
        const UINT flags = DT_SINGLELINE | DT_VCENTER | prefixFlags(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0));
        RECT size = {0, 0, 0, 0};
        DrawTextW(dc, title, length, &size, flags | DT_CALCRECT);
        const int most = (rc.right - rc.left) - 2 * kTitleIndent;
        int width = size.right + 2 * kTitlePadding;
        if (width > most) width = most > 0 ? most : 0;
        int left = rc.left + kTitleIndent;
        if ((style & BS_CENTER) == BS_CENTER) {
            left = rc.left + ((rc.right - rc.left) - width) / 2;
        } else if ((style & BS_CENTER) == BS_RIGHT) {
            left = rc.right - kTitleIndent - width;
        }
        RECT box = {left, rc.top, left + width, rc.top + tm.tmHeight};
        fill(dc, box, face);
        RECT textBox = box;
        textBox.left += kTitlePadding;
        textBox.right -= kTitlePadding;
        const COLORREF titleColour = colour(SkinColour::groupTitle);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, enabled ? titleColour : mixed(SkinColour::groupTitle, SkinColour::windowFace));
        DrawTextW(dc, title, length, &textBox, flags | DT_END_ELLIPSIS);
    }
    SelectObject(dc, oldFont);
}

// The caption bar as the classic frame lays it out, in window coordinates,
// with the rectangles of its buttons. False when the window has no room for
// a caption above its client area: then someone else (a window manager, the
// compositor) draws the frame, and the caption is not ours to paint.
struct CaptionLayout {
    RECT bar;
    RECT separator;  // the line between the caption and what lies below
    RECT edges[4];   // the frame around it all: top, left, right, bottom
    RECT buttons[3];
    int buttonCount;
    int captionHeight;
};

bool layCaption(HWND hwnd, int dpi, DWORD style, DWORD exStyle, CaptionLayout& out) {
    RECT window;
    RECT client;
    if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return false;
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    int border = client.left - window.left;
    if (exStyle & WS_EX_CLIENTEDGE) border -= metricForDpi(SM_CXEDGE, dpi);
    const int width = window.right - window.left;
    out.captionHeight = metricForDpi(tool ? SM_CYSMCAPTION : SM_CYCAPTION, dpi);
    if (border <= 0 || client.top - window.top < border + out.captionHeight || width <= 2 * border) return false;

    out.bar = {border, border, width - border, border + out.captionHeight - 1};
    out.separator = {border, out.bar.bottom, width - border, out.bar.bottom + 1};
    const int height = window.bottom - window.top;
    out.edges[0] = {0, 0, width, border};
    out.edges[1] = {0, border, border, height - border};
    out.edges[2] = {width - border, border, width, height - border};
    out.edges[3] = {0, height - border, width, height};
    const int cx = metricForDpi(tool ? SM_CXSMSIZE : SM_CXSIZE, dpi);
    const int cy = metricForDpi(tool ? SM_CYSMSIZE : SM_CYSIZE, dpi);
    const int top = out.bar.top + 2;
    const int bottom = out.bar.top + cy - 2;
    const int right = out.bar.right;
    out.buttonCount = 0;
    if (style & WS_SYSMENU) {
        out.buttons[out.buttonCount++] = {right - cx, top, right - 2, bottom};  // close
        if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
            // Minimise and maximise touch; the close button stands apart.
            out.buttons[out.buttonCount++] = {right - 2 * cx, top, right - cx - 2, bottom};
            out.buttons[out.buttonCount++] = {right - 3 * cx + 2, top, right - 2 * cx, bottom};
        } else if (!tool && (exStyle & WS_EX_CONTEXTHELP)) {
            out.buttons[out.buttonCount++] = {right - 2 * cx, top, right - cx - 2, bottom};
        }
    }
    return true;
}

HICON captionIcon(HWND hwnd) {
    HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL2, 0));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICONSM));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, GCLP_HICON));
    return icon;
}

// Over what DefWindowProc drew: the frame and the bar in the skin's colours,
// then the icon and the title again. The buttons are left as the system drew
// them, so they look and work as they always do.
void paintCaption(HWND hwnd, bool active) {
    if (!gTheme->paintCaptions || !IsWindowVisible(hwnd) || IsIconic(hwnd)) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if ((style & WS_CAPTION) != WS_CAPTION || (style & WS_CHILD)) return;
    // Asked once a paint: the metrics of the window's own DPI, which on
    // another monitor than the system's has that monitor's sizes.
    const int dpi = windowDpiOr(hwnd, gTheme->systemDpi);
    CaptionLayout layout;
    if (!layCaption(hwnd, dpi, style, exStyle, layout)) return;
    const HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    const int saved = SaveDC(dc);

    int textRight = layout.bar.right - 2;
    for (int i = 0; i < layout.buttonCount; ++i) {
        const RECT& b = layout.buttons[i];
        ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
        if (b.left - 2 < textRight) textRight = b.left - 2;
    }
    const COLORREF bar = colour(active ? SkinColour::captionActive : SkinColour::captionInactive);
    fill(dc, layout.bar, bar);
    fill(dc, layout.separator, colour(SkinColour::windowFace));
    // The frame takes the caption's colour, so that window and caption read
    // as one piece in every skin, the dark ones too.
    for (const RECT& edge : layout.edges) fill(dc, edge, bar);

    int textLeft = layout.bar.left + 2;
    if ((style & WS_SYSMENU) && !(exStyle & WS_EX_TOOLWINDOW)) {
        if (const HICON icon = captionIcon(hwnd)) {
            const int size = metricForDpi(SM_CXSMICON, dpi);
            const int iconHeight = metricForDpi(SM_CYSMICON, dpi);
            const int y = layout.bar.top + (layout.captionHeight - iconHeight) / 2;
            DrawIconEx(dc, layout.bar.left + 2, y, icon, size, iconHeight, 0, nullptr, DI_NORMAL);
            textLeft += size + 2;
        }
    }
    wchar_t title[kMaxDrawnText];
    const int length = windowText(hwnd, title);
    HFONT scaledFont = nullptr;
    if (length > 0 && textRight > textLeft) {
        RECT area = {textLeft, layout.bar.top, textRight, layout.bar.bottom};
        // The theme's caption font is the system's, for the system's DPI; a
        // window on a monitor of another scale gets it scaled for one paint.
        scaledFont = captionFontFor(dpi, gTheme->systemDpi);
        if (scaledFont) {
            SelectObject(dc, scaledFont);
        } else if (gTheme->captionFont) {
            SelectObject(dc, gTheme->captionFont);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour(active ? SkinColour::captionText : SkinColour::captionInactiveText));
        DrawTextW(dc, title, length, &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    RestoreDC(dc, saved);
    ReleaseDC(hwnd, dc);
    if (scaledFont) DeleteObject(scaledFont);
}

// An edit's one-pixel border in the skin's border colour.
void paintEditBorder(HWND hwnd) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    if (const HDC dc = GetWindowDC(hwnd)) {
        frame(dc, r, colour(SkinColour::buttonBorder));
        ReleaseDC(hwnd, dc);
    }
}

// The plain control draws straight away on some state changes (a press, the
// focus, a new text). Paint over it at once, so its look never stays.
LRESULT passAndRepaint(HWND hwnd, const Themed& t, UINT message, WPARAM wParam, LPARAM lParam, UINT extraFlags) {
    const LRESULT result = pass(hwnd, t, message, wParam, lParam);
    if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | extraFlags);
    return result;
}

// ---- Messages -----------------------------------------------------------------

LRESULT onContainer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Themed& t) {
    switch (message) {
        case WM_ERASEBKGND: fillFace(hwnd, reinterpret_cast<HDC>(wParam)); return 1;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return controlColours(reinterpret_cast<HDC>(wParam));
        case WM_NCPAINT: {
            const LRESULT result = pass(hwnd, t, message, wParam, lParam);
            paintCaption(hwnd, t.active);
            return result;
        }
        case WM_NCACTIVATE: {
            const LRESULT result = pass(hwnd, t, message, wParam, lParam);
            // FALSE for a deactivation means it was refused: the caption stays active.
            if (wParam || result) t.active = wParam != FALSE;
            paintCaption(hwnd, t.active);
            return result;
        }
        case WM_SETTEXT:
        case WM_SETICON: {
            // DefWindowProc repaints the caption there and then.
            const LRESULT result = pass(hwnd, t, message, wParam, lParam);
            paintCaption(hwnd, t.active);
            return result;
        }
        default: return pass(hwnd, t, message, wParam, lParam);
    }
}

LRESULT onButton(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Themed& t) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const LONG type = style & BS_TYPEMASK;
    // Decided per message: BM_SETSTYLE turns push buttons into default ones and back.
    const bool push = (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && !(style & (BS_BITMAP | BS_ICON));
    const bool group = type == BS_GROUPBOX;
    if (!push && !group) return pass(hwnd, t, message, wParam, lParam);

    switch (message) {
        case WM_PAINT: {
            if (wParam) {
                // An old convention: the caller passes the DC to draw into.
                push ? paintPushButton(hwnd, reinterpret_cast<HDC>(wParam), t)
                     : paintGroupBox(hwnd, reinterpret_cast<HDC>(wParam));
                return 0;
            }
            PAINTSTRUCT ps;
            if (const HDC dc = BeginPaint(hwnd, &ps)) {
                push ? paintPushButton(hwnd, dc, t) : paintGroupBox(hwnd, dc);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            push ? paintPushButton(hwnd, reinterpret_cast<HDC>(wParam), t)
                 : paintGroupBox(hwnd, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            // A group box is usually a sibling drawn under other controls and
            // must leave its inside alone. One with children of its own is
            // clipped out of its parent's background and fills it itself.
            if (group && GetWindow(hwnd, GW_CHILD)) {
                fillFace(hwnd, reinterpret_cast<HDC>(wParam));
                return 1;
            }
            return push ? 1 : pass(hwnd, t, message, wParam, lParam);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            if (group) return controlColours(reinterpret_cast<HDC>(wParam));
            break;
        case WM_MOUSEMOVE:
            if (push && !t.hover) {
                t.hover = true;
                TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&track);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            if (push) {
                t.hover = false;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            break;
        case BM_SETSTATE:
        case BM_SETSTYLE:
        case BM_SETCHECK:
        case WM_SETTEXT:
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_UPDATEUISTATE:
        case WM_CAPTURECHANGED: return passAndRepaint(hwnd, t, message, wParam, lParam, group ? RDW_ERASE : 0);
        default: break;
    }
    return pass(hwnd, t, message, wParam, lParam);
}

void followHighContrast();

LRESULT CALLBACK themedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Themed* record = themedOf(hwnd);
    if (!record) return DefWindowProcW(hwnd, message, wParam, lParam);  // cannot happen: the record goes first
    Themed& t = *record;
    if (message == WM_NCDESTROY) {
        const LRESULT result = pass(hwnd, t, message, wParam, lParam);
        forget(hwnd);
        // Put the old procedure back only if nobody subclassed on top of us.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == themedProc) {
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.original));
        }
        release(record);
        return result;
    }
    if (message == WM_NCCREATE) {
        const LRESULT result = pass(hwnd, t, message, wParam, lParam);
        // The hook caught the window before it could opt out; it may have
        // done so just now. Then it gets its own procedure back, or, when
        // someone subclassed on top of ours meanwhile, ours only passes on.
        if (GetPropW(hwnd, kSkinNoThemeProperty)) {
            if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == themedProc) {
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.original));
                forget(hwnd);
                release(record);
            } else {
                t.kind = Kind::none;
                t.takesFont = false;
            }
        }
        return result;
    }
    if (!gTheme) return pass(hwnd, t, message, wParam, lParam);

    if (t.takesFont) {
        if (message == WM_SETFONT && !t.settingFont) {
            // The owner's choice is kept, to give back if a skin without a
            // font comes next; the control gets the skin's.
            t.ownFont = reinterpret_cast<HFONT>(wParam);
            t.ownFontKnown = true;
            if (skinFont()) wParam = reinterpret_cast<WPARAM>(skinFont());
            return pass(hwnd, t, message, wParam, lParam);
        }
        if (message == WM_CREATE) {
            const LRESULT result = pass(hwnd, t, message, wParam, lParam);
            if (result != -1) {
                if (!t.ownFontKnown) {
                    t.ownFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
                    t.ownFontKnown = true;
                }
                refreshFont(hwnd, t);
            }
            return result;
        }
    }

    if (message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE) {
        const LRESULT result = pass(hwnd, t, message, wParam, lParam);
        followHighContrast();
        return result;
    }
    if (gHighContrast) return pass(hwnd, t, message, wParam, lParam);

    switch (t.kind) {
        case Kind::container: return onContainer(hwnd, message, wParam, lParam, t);
        case Kind::button: return onButton(hwnd, message, wParam, lParam, t);
        case Kind::edit:
            if (message == WM_NCPAINT) {
                const LRESULT result = pass(hwnd, t, message, wParam, lParam);
                paintEditBorder(hwnd);
                return result;
            }
            break;
        case Kind::label:
        case Kind::none: break;
    }
    return pass(hwnd, t, message, wParam, lParam);
}

// ---- Finding the windows ---------------------------------------------------------

HWND parentOf(HWND hwnd, DWORD style) { return (style & WS_CHILD) ? GetParent(hwnd) : nullptr; }

void themeExisting(HWND hwnd) {
    if (GetWindowThreadProcessId(hwnd, nullptr) != gThread) return;
    // A window themed under the last skin takes this one's font whatever it
    // says now: the last skin's font is about to be deleted.
    if (Themed* t = existingRecord(hwnd)) {
        refreshFont(hwnd, *t);
        return;
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const Kind kind = classify(hwnd, style);
    // The kind first: it is known here, while each property read of
    // optedOut asks the window server.
    if (kind == Kind::none || optedOut(hwnd)) return;
    const HWND parent = parentOf(hwnd, style);
    if (Themed* t = subclass(hwnd, kind, parent, true)) refreshFont(hwnd, *t);
}

BOOL CALLBACK themeChild(HWND hwnd, LPARAM) {
    themeExisting(hwnd);
    return TRUE;
}

BOOL CALLBACK themeTopLevel(HWND hwnd, LPARAM) {
    themeExisting(hwnd);
    EnumChildWindows(hwnd, themeChild, 0);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

// High contrast switched on or off: every window of the thread takes its
// look anew (fonts swapped, everything repainted, frames included). Each
// top-level window hears of the switch; the first one does the work.
void followHighContrast() {
    const bool on = highContrastOn();
    if (on == gHighContrast || !gThread) return;
    gHighContrast = on;
    EnumThreadWindows(gThread, themeTopLevel, 0);
}

// Windows created from now on, caught before their first message so that
// they never show unskinned.
LRESULT CALLBACK cbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && gTheme) {
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        const HWND parent = (cs->style & WS_CHILD) ? cs->hwndParent : nullptr;
        const Kind kind = classify(hwnd, cs->style);
        // The window itself can opt out only later, in its WM_NCCREATE.
        if (kind != Kind::none && !(parent && optedOut(parent))) subclass(hwnd, kind, parent, false);
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

// Subclassed windows and the hook call into this module for as long as they
// live, which can be after the program's FreeLibrary: keep it loaded.
void pinModule() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pinModule), &self);
}

int32_t attachSkin(const void* bytes, int32_t size) {
    const SkinParseResult parsed = parseSkin(bytes, size);
    if (parsed.status != SkinStatus::ok) return static_cast<int32_t>(parsed.status);
    const DWORD thread = GetCurrentThreadId();
    if (gThread && gThread != thread) return kSkinWrongThread;

    Theme* fresh = createTheme(parsed.skin);
    if (!fresh) return kSkinNoResources;
    gHighContrast = highContrastOn();
    if (!gHook) {
        gHook = SetWindowsHookExW(WH_CBT, cbtProc, nullptr, thread);
        if (!gHook) {
            destroyTheme(fresh);
            return kSkinNoResources;
        }
        gThread = thread;
        pinModule();
    }
    Theme* old = gTheme;
    gTheme = fresh;
    // Fonts are swapped before the old skin's are deleted.
    EnumThreadWindows(thread, themeTopLevel, 0);
    destroyTheme(old);
    return 0;
}

}  // namespace

extern "C" __declspec(dllexport) int32_t
    __stdcall SkinH_AttachRes(const void* skin, int32_t size, const char*, int32_t, int32_t, int32_t) {
    return attachSkin(skin, size);
}
