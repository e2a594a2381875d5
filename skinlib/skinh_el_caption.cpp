// The caption bar and the frame of a top-level window, painted in the
// skin's colours over what DefWindowProc drew.
#include "platform/win32_fonts.h"
#include "skinlib/skinh_el_internal.h"

namespace skinh_el {
namespace {

// The caption font for a window at `dpi`, made for one paint; null at the
// system's DPI, where the theme's own serves.
HFONT captionFontFor(int dpi, int systemDpi) {
    NONCLIENTMETRICSW metrics;
    if (dpi == systemDpi || systemDpi <= 0 || !systemNonClientMetrics(metrics)) return nullptr;
    LOGFONTW& lf = metrics.lfCaptionFont;
    lf.lfHeight = static_cast<LONG>(MulDiv(lf.lfHeight, dpi, systemDpi));
    return createFontShowingChinese(lf);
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
    GdiObject<HFONT> scaledFont(nullptr);  // before the DC, which lets go of it first
    const WindowDc dc(hwnd, WindowDc::WholeWindow{});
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
    if (length > 0 && textRight > textLeft) {
        RECT area = {textLeft, layout.bar.top, textRight, layout.bar.bottom};
        // The theme's caption font is the system's, for the system's DPI; a
        // window on a monitor of another scale gets it scaled for one paint.
        scaledFont.reset(captionFontFor(dpi, gTheme->systemDpi));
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
}

}  // namespace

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

}  // namespace skinh_el
