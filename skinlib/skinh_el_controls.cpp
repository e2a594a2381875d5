// Push buttons and group boxes, drawn whole in the skin's colours, and the
// border of an edit.
#include "skinlib/skinh_el_internal.h"

namespace skinh_el {
namespace {

constexpr int kTitleIndent = 8;   // group box title, from the frame's left end
constexpr int kTitlePadding = 2;  // face colour either side of the title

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
        const Selected font(dc, controlFont(hwnd));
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
    const Selected font(dc, controlFont(hwnd));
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
}

// The plain control draws straight away on some state changes (a press, the
// focus, a new text). Paint over it at once, so its look never stays.
LRESULT passAndRepaint(HWND hwnd, const Themed& t, UINT message, WPARAM wParam, LPARAM lParam, UINT extraFlags) {
    const LRESULT result = pass(hwnd, t, message, wParam, lParam);
    if (IsWindowVisible(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | extraFlags);
    return result;
}

}  // namespace

void paintEditBorder(HWND hwnd) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    if (const WindowDc dc(hwnd, WindowDc::WholeWindow{}); dc) frame(dc, r, colour(SkinColour::buttonBorder));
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

}  // namespace skinh_el
