#include "shell/main_window.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "calc/tsv_field.h"
#include "platform/gdi_scope.h"
#include "platform/win32_fonts.h"
#include "shell/gbk.h"
#include "shell/grid.h"
#include "shell/layout_scale.h"
#include "shell/message_guard.h"
#include "shell/texts.h"
#include "skinlib/skinh_el.h"

namespace {

enum class ControlKind { GroupBox, Grid, PushButton };
enum class Parent { MainWindow, GroupBox };

// One control of the window description. Places are in the parent's client
// area, in pixels at 96 DPI; texts are code-page-936 bytes.
struct ControlSpec {
    ControlKind kind;
    unsigned id;  // the control's number, which is its window ID
    Parent parent;
    int left, top, width, height;
    bool tabStop;
    const char* text;
};

constexpr wchar_t kMainWindowClass[] = L"TarveskMainWindow";
constexpr wchar_t kCaption[] = L"Tarvesk";

// Created in this order, which is also the tab order. The numbers are the
// ones the window's form gave its controls; they become the controls' window
// IDs (GetDlgCtrlID), by which outside tools such as UI automation and the
// end-to-end probe tell the controls apart. The comment after each row is the
// control's name in that form.
constexpr ControlSpec kControls[] = {
    {ControlKind::GroupBox, 369173336, Parent::MainWindow, 5, 5, 1150, 200, false, "Tarvesk"},  // 分组框3
    {ControlKind::Grid, 369173340, Parent::GroupBox, 10, 20, 1133, 125, true, ""},              // 高级表格1
    {ControlKind::PushButton, 369173440, Parent::GroupBox, 500, 155, 200, 30, true,             // 按钮_刷新
     shell_texts::kRefreshCaption},
};
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];

// Where the control of a kind stands in the table: each kind is there once.
constexpr int controlIndex(ControlKind kind) {
    for (int i = 0; i < kControlCount; ++i) {
        if (kControls[i].kind == kind) return i;
    }
    return -1;
}
constexpr int kGroupBoxIndex = controlIndex(ControlKind::GroupBox);
constexpr int kGridIndex = controlIndex(ControlKind::Grid);
constexpr int kButtonIndex = controlIndex(ControlKind::PushButton);
static_assert(kGroupBoxIndex >= 0 && kGridIndex >= 0 && kButtonIndex >= 0, "the window has each of its controls");
// Children are made after their parent.
static_assert(kGroupBoxIndex < kGridIndex && kGroupBoxIndex < kButtonIndex, "the group box comes first");

// What a push button keeps around its caption, at 96 DPI: its 3-D edge and
// the focus rectangle inside it, on each side.
constexpr int kButtonCaptionInset = 4;

struct MainWindow {
    HWND hwnd = nullptr;
    HWND controls[kControlCount] = {};
    HWND lastFocus = nullptr;
    MainWindowHandlers handlers{};
    // The scale (shell/layout_scale.h): the DPI that the window lies at, the
    // one that its layout is drawn at, and the one that its fonts are made
    // for (0: the system's fonts as they are).
    int dpi = kBaseDpi;
    int layoutDpi = kBaseDpi;
    int fontDpi = 0;
    HFONT font = nullptr;                // the controls' font; owned unless it is the process's default
    std::vector<std::string> gridTexts;  // what the grid must show whole at any scale
};

// The MainWindow* lives in the class's extra bytes; GWLP_USERDATA belongs to
// whoever creates the window.
constexpr int kStateOffset = 0;

MainWindow* stateOf(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, kStateOffset)); }

// The stock DEFAULT_GUI_FONT, with the GB2312 character set so that it shows
// the Chinese captions on any system. Made once, kept for the process.
HFONT defaultGuiFont() {
    static const HFONT font = [] {
        const HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        const HFONT chinese = createChineseFont(stock);
        return chinese ? chinese : stock;
    }();
    return font;
}

// DEFAULT_GUI_FONT made for `fontDpi`; the default itself for 0 or the
// system's DPI, so that an unscaled window draws exactly as it always has.
HFONT guiFontFor(int fontDpi) {
    const int system = systemDpi();
    if (fontDpi == 0 || fontDpi == system) return defaultGuiFont();
    LOGFONTW lf = {};
    if (!GetObjectW(defaultGuiFont(), sizeof lf, &lf)) return defaultGuiFont();
    lf.lfHeight = scaledFontHeight(lf.lfHeight, fontDpi, system);
    const HFONT font = CreateFontIndirectW(&lf);
    return font ? font : defaultGuiFont();
}

void setControlsFont(MainWindow& w, HFONT font) {
    if (font == w.font) return;
    const HFONT old = w.font;
    w.font = font;
    for (int i = 0; i < kControlCount; ++i) {
        if (kControls[i].kind != ControlKind::Grid) {
            SendMessageW(w.controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
    }
    if (old && old != font && old != defaultGuiFont()) DeleteObject(old);
}

// ---- the group box passes its children's notifications on -------------------

WNDPROC gGroupBoxProc = nullptr;

// The grid and the button are children of the group box, so their
// notifications (the button's click among them) reach the group box first.
// A plain BUTTON-class group box drops them; hand them to the main window.
LRESULT CALLBACK groupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: return SendMessageW(GetParent(hwnd), message, wParam, lParam);
        case WM_ERASEBKGND: {
            // A group box paints only its frame and title. With children of
            // its own it is clipped out of the main window's background, so
            // it fills its face itself.
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        default: return CallWindowProcW(gGroupBoxProc, hwnd, message, wParam, lParam);
    }
}

// ---- building the window ---------------------------------------------------------

struct ControlClass {
    const wchar_t* className;
    DWORD style;
};

ControlClass controlClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox: return {L"BUTTON", BS_GROUPBOX | BS_LEFT};
        case ControlKind::Grid: return {kGridClassName, WS_BORDER};
        case ControlKind::PushButton: return {L"BUTTON", BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE};
    }
    return {L"STATIC", 0};
}

bool createControls(MainWindow& w, HINSTANCE instance) {
    const HFONT font = defaultGuiFont();
    for (int i = 0; i < kControlCount; ++i) {
        const ControlSpec& spec = kControls[i];
        const ControlClass cls = controlClass(spec.kind);
        const HWND parent = spec.parent == Parent::MainWindow ? w.hwnd : w.controls[kGroupBoxIndex];
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | cls.style | (spec.tabStop ? WS_TABSTOP : 0);
        // A parent of other controls: dialog-style navigation descends into it.
        const DWORD exStyle = spec.kind == ControlKind::GroupBox ? WS_EX_CONTROLPARENT : 0;
        // The IDs do not fit the 16-bit control IDs of WM_COMMAND; the
        // handlers tell controls apart by their handles.
        const HWND hwnd = CreateWindowExW(exStyle, cls.className, widenGbk(spec.text).c_str(), style, spec.left,
                                          spec.top, spec.width, spec.height, parent,
                                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(spec.id)), instance, nullptr);
        if (!hwnd) return false;
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        w.controls[i] = hwnd;
        w.font = font;
        if (spec.kind == ControlKind::GroupBox) {
            gGroupBoxProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(groupBoxProc)));
        }
    }
    return true;
}

// The controls show with the window, after the creation handler: the grid
// then takes its scroll bars once, for the columns that it will show.
void showControls(const MainWindow& w) {
    for (HWND hwnd : w.controls) ShowWindow(hwnd, SW_SHOWNA);
}

// ---- scale and layout ------------------------------------------------------------
// The description's places and sizes are for 96 DPI. The window lays itself
// out at the DPI of its monitor, raised where its fonts need more room (a
// bigger system text size, a wider face) and lowered, fonts and all, where
// it would not fit the screen's work area.

SIZE textSize(HFONT font, const std::wstring& text) {
    const MemoryDc dc;
    if (!dc) return {0, 0};
    const Selected selected(dc, font);
    RECT rc{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_CALCRECT);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

// The smallest layout DPI from `dpi` up at which the grid's texts stand whole
// in their cells and the button's caption on one line, in fonts made for
// `fontDpi`. Gives the controls those fonts.
int scaleToShowTexts(MainWindow& w, int dpi, int fontDpi) {
    setControlsFont(w, guiFontFor(fontDpi));
    const HWND grid = w.controls[kGridIndex];
    gridSetScale(grid, dpi, fontDpi);
    const ControlSpec& button = kControls[kButtonIndex];
    const SIZE caption = textSize(w.font, widenGbk(button.text));
    return std::max({gridScaleToShow(grid, dpi, w.gridTexts),
                     dpiToFit(dpi, caption.cx, button.width, 2 * kButtonCaptionInset),
                     dpiToFit(dpi, caption.cy, button.height, 2 * kButtonCaptionInset)});
}

RECT workAreaNear(POINT point) {
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
    RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

bool inside(const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// Where the window goes: `wanted`'s top-left corner, or at start (no
// `wanted`) centred on the screen; moved onto the work area where it would
// stand off it, and centred there at start.
POINT placeWindow(const SIZE& size, const RECT* wanted, const RECT& area) {
    if (!wanted) {
        const RECT centred = {(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2, 0, 0};
        const RECT r = {centred.left, centred.top, centred.left + size.cx, centred.top + size.cy};
        if (inside(r, area)) return {r.left, r.top};
        return {area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
    }
    const LONG left = std::max(area.left, std::min(wanted->left, area.right - size.cx));
    const LONG top = std::max(area.top, std::min(wanted->top, area.bottom - size.cy));
    return {left, top};
}

struct Placement {
    LONG left, top, width, height;  // in the parent's client area, or on the screen
};

// Moves and sizes a window only where it stands elsewhere: each move costs
// the window system a round of messages, and at 96 DPI nothing moves.
void moveWindowTo(HWND hwnd, const Placement& p) {
    RECT r;
    GetWindowRect(hwnd, &r);
    if (const HWND parent = GetParent(hwnd)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    if (r.left == p.left && r.top == p.top && r.right - r.left == p.width && r.bottom - r.top == p.height) return;
    SetWindowPos(hwnd, nullptr, p.left, p.top, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lays the window and its controls out for a monitor of `dpi`, at `wanted`
// (see placeWindow). The grid keeps its texts, selection and view.
void layOut(MainWindow& w, int dpi, const RECT* wanted) {
    const POINT anchor = wanted ? POINT{(wanted->left + wanted->right) / 2, (wanted->top + wanted->bottom) / 2}
                                : POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    const RECT area = workAreaNear(anchor);
    // At the system's DPI the system's fonts serve as they are (0).
    const int system = systemDpi();
    int fontDpi = dpi == system ? 0 : dpi;
    int layoutDpi = scaleToShowTexts(w, dpi, fontDpi);
    // Too large for the screen: the layout and the fonts shrink together,
    // until the texts that the fonts then need fit as well. Glyphs do not
    // shrink in proportion, so this can take a few rounds.
    for (int round = 0; round < 8; ++round) {
        const int fit = std::min(largestDpiWithin(layoutDpi, kMainWindowWidth, area.right - area.left),
                                 largestDpiWithin(layoutDpi, kMainWindowHeight, area.bottom - area.top));
        if (fit >= layoutDpi) break;
        fontDpi = std::max(kSmallestLayoutDpi, MulDiv(fontDpi ? fontDpi : system, fit, layoutDpi));
        layoutDpi = std::max(fit, scaleToShowTexts(w, fit, fontDpi));
    }
    w.dpi = dpi;
    w.layoutDpi = layoutDpi;
    w.fontDpi = fontDpi;
    gridSetScale(w.controls[kGridIndex], layoutDpi, fontDpi);

    for (int i = 0; i < kControlCount; ++i) {
        const ControlSpec& c = kControls[i];
        moveWindowTo(w.controls[i], {scaledPixels(c.left, layoutDpi), scaledPixels(c.top, layoutDpi),
                                     scaledPixels(c.width, layoutDpi), scaledPixels(c.height, layoutDpi)});
    }
    SIZE size = {scaledPixels(kMainWindowWidth, layoutDpi), scaledPixels(kMainWindowHeight, layoutDpi)};
    RECT outer;
    GetWindowRect(w.hwnd, &outer);
    moveWindowTo(w.hwnd, {outer.left, outer.top, size.cx, size.cy});
    // A caption or frame that grew more than the layout (a bigger caption
    // font) must not cut the group box: the window grows by the difference.
    const ControlSpec& group = kControls[kGroupBoxIndex];
    RECT client;
    GetClientRect(w.hwnd, &client);
    size.cx += std::max(0L, scaledPixels(group.left + group.width, layoutDpi) - client.right);
    size.cy += std::max(0L, scaledPixels(group.top + group.height, layoutDpi) - client.bottom);
    const POINT at = placeWindow(size, wanted, area);
    moveWindowTo(w.hwnd, {at.x, at.y, size.cx, size.cy});
}

LRESULT captionRoom(const MainWindow& w, bool heights) {
    const SIZE caption = textSize(w.font, widenGbk(kControls[kButtonIndex].text));
    RECT client;
    GetClientRect(w.controls[kButtonIndex], &client);
    return heights ? MAKELRESULT(caption.cy, client.bottom) : MAKELRESULT(caption.cx, client.right);
}

// WM_DPICHANGED: the window went to a monitor of another scale (or the
// scale of its monitor changed). The system sends it on this thread; any
// program can post or send it too, so it is taken only as a send of this
// thread (a post is dropped before dispatch: shell/message_guard.h) and only
// for a scale that Windows offers. The rectangle that it suggests is never
// read: the window keeps its top-left corner, moved onto its monitor's work
// area where it would stand off it, and its size comes from its own rules.
void onDpiChanged(MainWindow& w, WPARAM wParam) {
    if (sentByAnotherThread()) return;
    const int dpi = LOWORD(wParam);
    if (dpi != HIWORD(wParam) || dpi < kSmallestDisplayDpi || dpi > kLargestDisplayDpi) return;
    RECT wanted;
    GetWindowRect(w.hwnd, &wanted);
    layOut(w, dpi, &wanted);
}

// The system's text size or the screen changed: the same DPI, other needs.
void layOutAgain(MainWindow& w) {
    RECT wanted;
    GetWindowRect(w.hwnd, &wanted);
    layOut(w, w.dpi, &wanted);
}

// ---- focus ---------------------------------------------------------------------------

// The tab stop that holds the focus (the grid's in-place editor counts as
// the grid), or -1.
int focusedTabStop(const MainWindow& w) {
    const HWND focus = GetFocus();
    for (int i = 0; i < kControlCount; ++i) {
        if (kControls[i].tabStop && (w.controls[i] == focus || IsChild(w.controls[i], focus))) return i;
    }
    return -1;
}

void moveFocus(const MainWindow& w, bool backwards) {
    int i = focusedTabStop(w);
    for (int step = 0; step < kControlCount; ++step) {
        i = backwards ? (i <= 0 ? kControlCount - 1 : i - 1) : (i + 1) % kControlCount;
        if (kControls[i].tabStop) {
            SetFocus(w.controls[i]);
            return;
        }
    }
}

// ---- messages ------------------------------------------------------------------------

LRESULT onColorStatic(HDC dc) {
    // The group box's title: black as ever, or the user's own colour in high contrast.
    SetTextColor(dc, highContrastOn() ? GetSysColor(COLOR_BTNTEXT) : RGB(0, 0, 0));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void onCommand(MainWindow& w, HWND control, UINT code) {
    if (control == w.controls[kButtonIndex] && code == BN_CLICKED) w.handlers.refreshClicked(w.controls[kGridIndex]);
}

void onActivate(MainWindow& w, UINT state) {
    // Give the focus back where it was, as a dialog does.
    if (state == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(w.hwnd, focus)) w.lastFocus = focus;
    } else if (w.lastFocus && IsWindow(w.lastFocus)) {
        SetFocus(w.lastFocus);
    } else {
        SetFocus(w.controls[kGridIndex]);
    }
}

LRESULT onNcCreate(HWND hwnd, CREATESTRUCTW* cs) {
    MainWindow* w = new (std::nothrow) MainWindow;
    if (!w) return FALSE;
    w->hwnd = hwnd;
    w->handlers = *static_cast<const MainWindowHandlers*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, kStateOffset, reinterpret_cast<LONG_PTR>(w));
    return DefWindowProcW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(cs));
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isForeignLifeMessage(message)) return message == WM_NCCREATE ? TRUE : 0;
    // The handlers are taken once, at the window's own creation.
    if (message == WM_NCCREATE)
        return stateOf(hwnd) ? TRUE : onNcCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
    MainWindow* w = stateOf(hwnd);
    if (!w) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND: onCommand(*w, reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
        case WM_CTLCOLORSTATIC: return onColorStatic(reinterpret_cast<HDC>(wParam));
        case WM_ACTIVATE: onActivate(*w, LOWORD(wParam)); return 0;
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            // Only top-level windows hear of these; the grid draws in system
            // colours under high contrast and must hear of a switch too.
            SendMessageW(w->controls[kGridIndex], message, wParam, lParam);
            if (message == WM_SETTINGCHANGE && wParam == SPI_SETNONCLIENTMETRICS) layOutAgain(*w);
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_DPICHANGED: onDpiChanged(*w, wParam); return 0;
        case kMainWindowCaptionRoom: return captionRoom(*w, lParam == 1);
        case WM_DISPLAYCHANGE: layOutAgain(*w); return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_DESTROY:
            // Before the grid goes, which follows its parent.
            RemovePropW(w->controls[kGridIndex], kSkinNoThemeProperty);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_NCDESTROY: {
            if (w->font != defaultGuiFont()) DeleteObject(w->font);
            const auto destroyed = w->handlers.destroyed;
            SetWindowLongPtrW(hwnd, kStateOffset, 0);
            delete w;
            destroyed();
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool registerMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = mainWindowProc;
    wc.cbWndExtra = sizeof(MainWindow*);
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, L"DEFAULT_ICON");
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND loadMainWindow(HINSTANCE instance, const MainWindowHandlers& handlers) {
    if (!registerMainWindowClass(instance) || !registerGridClass(instance)) return nullptr;

    // Fixed single border, caption, system menu and minimise box: no
    // maximise box and no sizing frame, but the window can still be moved.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kMainWindowWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kMainWindowHeight) / 2;
    const HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kMainWindowClass, kCaption, style, left,
                                      top, kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, instance,
                                      const_cast<MainWindowHandlers*>(&handlers));
    if (!hwnd) return nullptr;

    MainWindow& w = *stateOf(hwnd);
    if (!createControls(w, instance)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The grid draws itself in fixed colours, and its in-place editor is sized
    // for the grid's font: the skin, which comes next, leaves both alone.
    const HWND grid = w.controls[kGridIndex];
    SetPropW(grid, kSkinNoThemeProperty, grid);
    // Copied rows paste into a spreadsheet as the table's own rows.
    gridSetCopyField(grid, [](std::wstring_view text) { return tsvField(text); });
    // Laid out for its monitor before anything is filled or shown; this also
    // sets the outer size again where the window system made it differ.
    try {
        w.gridTexts = w.handlers.gridTexts();
    } catch (const std::bad_alloc&) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    layOut(w, windowDpi(hwnd), nullptr);

    w.handlers.created(w.controls[kGridIndex]);
    if (!IsWindow(hwnd)) return nullptr;
    // In front of every procedure, the skin's included, before anyone else
    // can see the window.
    guardWindow(hwnd, GuardedKind::main);
    for (int i = 0; i < kControlCount; ++i)
        guardWindow(w.controls[i], i == kGridIndex ? GuardedKind::grid : GuardedKind::button);

    showControls(w);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetFocus(w.controls[kGridIndex]);
    return hwnd;
}

bool routeMainWindowKey(HWND mainWindow, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !mainWindow) return false;
    if (msg.hwnd != mainWindow && !IsChild(mainWindow, msg.hwnd)) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    MainWindow* w = stateOf(mainWindow);
    if (!w) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
        case VK_RETURN:
            if (shift) return false;
            moveFocus(*w, false);
            return true;
        case VK_ESCAPE:
            if (shift) return false;
            SendMessageW(mainWindow, WM_CLOSE, 0, 0);
            return true;
        case VK_TAB:
            if (!shift && focusedTabStop(*w) == kGridIndex) return false;  // the grid keeps Tab
            moveFocus(*w, shift);
            return true;
        case VK_F1: return !shift;
        default: return false;
    }
}
