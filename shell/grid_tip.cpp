// The tooltip that shows a cell's note, and what shows and hides it: the
// resting pointer, Shift+F10 and the context-menu key, a mark that the
// focus cell moved onto.
#include "shell/grid_internal.h"

#include <commctrl.h>

#include <new>

#include "platform/win32_fonts.h"
#include "shell/gbk.h"
#include "shell/message_guard.h"

namespace grid_internal {

// ---- Tooltip ------------------------------------------------------------------
// One tracking tooltip (TTF_TRACK | TTF_ABSOLUTE) that the grid shows, moves
// and hides itself; the grid times the mouse's rest with TrackMouseEvent.
// A tooltip fed through TTM_RELAYEVENT would time and place itself, but it
// knows one rectangle per tool: 92 tools to keep in step with scrolling and
// column widths, and a text that does not change from one cell to the next
// without the pointer leaving the tool. Tracking works the same from
// comctl32 5.8 (XP without a manifest) to 6 and under Wine, and the keyboard
// needs it anyway: a tooltip that no mouse asked for can only be tracked.
// The skinning library leaves tooltips alone: it themes only top-level
// windows with a caption, and a tooltip has none.

constexpr UINT_PTR kTipToolId = 1;
constexpr UINT_PTR kMarkTipTimer = 1;
constexpr int kTipMaxWidth = 480;      // pixels at 96 dpi; longer lines wrap
constexpr int kTipBelowPointer = 20;   // as comctl32 places its own tooltips
constexpr size_t kTipTitleLimit = 99;  // TTM_SETTITLE takes no more on Windows 2000 and XP

TOOLINFOW tipTool(const GridInfo& g, const wchar_t* text) {
    TOOLINFOW ti{};
    // The size that comctl32 5.8 knows: without a manifest XP loads that
    // version, which refuses the larger TOOLINFOW of newer headers.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    // Transparent: a tooltip under the pointer lets the mouse through to the grid.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    ti.hwnd = g.hwnd;
    ti.uId = kTipToolId;
    ti.lpszText = const_cast<wchar_t*>(text);
    return ti;
}

// comctl32 is loaded at the first tooltip, by its full path in the system
// folder: imported, it would be mapped at every start, on the way to the first
// visible window, for a tooltip that many runs never show.
bool registerTooltipClass() {
    static bool registered = false;
    if (registered) return true;
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = libraryFunction<InitFunction>(loadSystemLibrary(L"comctl32.dll"), "InitCommonControlsEx");
    if (!init) return false;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};  // the tooltip class among them
    registered = init(&icc) != FALSE;
    return registered;
}

// The tooltip takes the grid's scale: its font and its width.
void styleTip(const GridInfo& g) {
    if (!g.tip.window) return;
    // The font that shows Chinese whatever the locale; the title takes it in bold.
    SendMessageW(g.tip.window, WM_SETFONT, reinterpret_cast<WPARAM>(g.fonts.cjk), FALSE);
    // A maximum width also makes the tooltip break its text at each "\n".
    SendMessageW(g.tip.window, TTM_SETMAXTIPWIDTH, 0, px(g, kTipMaxWidth));
}

// A tracking tooltip stands where it is put, also across the screen's edge:
// `at` moved so that a bubble of `size` lies within the work area of the
// grid's monitor (left and up, as far as the area allows).
POINT keptOnScreen(const GridInfo& g, POINT at, SIZE size) {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfoW(MonitorFromWindow(g.hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return at;
    const RECT& area = mi.rcWork;
    at.x = std::max(area.left, std::min(at.x, area.right - size.cx));
    at.y = std::max(area.top, std::min(at.y, area.bottom - size.cy));
    return at;
}

bool makeTip(GridInfo& g) {
    if (g.tip.window) return true;
    if (!registerTooltipClass()) return false;
    // A popup owned by the grid's top-level window (an owner is never a
    // child), so the grid destroys it itself.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, g.hwnd, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(g.hwnd, GWLP_HINSTANCE)), nullptr);
    if (!tip) return false;
    TOOLINFOW ti = tipTool(g, L"");
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti))) {
        DestroyWindow(tip);
        return false;
    }
    g.tip.window = tip;
    guardWindow(tip, GuardedKind::tip);
    styleTip(g);
    return true;
}

TipTexts splitNote(const std::wstring& note) {
    size_t end = note.find(L'\n');
    if (end == std::wstring::npos) return {L"", note};
    std::wstring title = note.substr(0, end);
    if (!title.empty() && title.back() == L'\r') title.pop_back();
    std::wstring text = note.substr(end + 1);
    if (text.find_first_not_of(L"\r\n") == std::wstring::npos) return {L"", title};
    // A title cut short would lose words: then the whole note is the text.
    if (title.size() > kTipTitleLimit) return {L"", note};
    return {title, text};
}

namespace {

// Killed only when set: KillTimer is a round trip to the window server, and
// every column width and scroll comes by here.
void cancelMarkTip(GridInfo& g) {
    if (!g.tip.markTimer) return;
    KillTimer(g.hwnd, kMarkTipTimer);
    g.tip.markTimer = false;
}

}  // namespace

bool hideTip(GridInfo& g) {
    cancelMarkTip(g);
    if (g.tip.mode == TipMode::hidden) return false;
    TOOLINFOW ti = tipTool(g, nullptr);
    SendMessageW(g.tip.window, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    g.tip.mode = TipMode::hidden;
    g.tip.cell = kNoCell;
    return true;
}

// Shows `cell`'s note with its top-left corner at `screen`; hides the
// tooltip when the cell has no note.
void showTip(GridInfo& g, GridCell cell, TipMode mode, POINT screen) {
    const std::string& note = g.notes[cell.row][cell.column];
    if (note.empty() || !makeTip(g)) {
        hideTip(g);
        return;
    }
    TipTexts texts;
    try {
        texts = splitNote(widenGbk(note));
    } catch (const std::bad_alloc&) {
        hideTip(g);
        return;
    }
    // The title first: the new text makes the tooltip measure itself again.
    SendMessageW(g.tip.window, TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(texts.title.c_str()));
    // Wine draws an empty title as a blank line and removes it only for a
    // null one, which Windows may refuse: the empty one first, then null.
    if (texts.title.empty()) SendMessageW(g.tip.window, TTM_SETTITLEW, TTI_NONE, 0);
    TOOLINFOW ti = tipTool(g, texts.text.c_str());
    SendMessageW(g.tip.window, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    const LRESULT bubble = SendMessageW(g.tip.window, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&ti));
    const POINT at = keptOnScreen(g, screen, {LOWORD(bubble), HIWORD(bubble)});
    SendMessageW(g.tip.window, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(g.tip.window, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    g.tip.mode = mode;
    g.tip.cell = cell;
    g.tip.at = screen;
}

POINT toScreen(const GridInfo& g, POINT client) {
    MapWindowPoints(g.hwnd, nullptr, &client, 1);
    return client;
}

void showMouseTip(GridInfo& g, GridCell cell, POINT client) {
    showTip(g, cell, TipMode::mouse, toScreen(g, {client.x, client.y + px(g, kTipBelowPointer)}));
}

void showKeyboardTip(GridInfo& g) {
    cancelMarkTip(g);
    RECT rc = cellRect(g, g.focus.row, g.focus.column);
    showTip(g, g.focus, TipMode::keyboard, toScreen(g, {rc.left, rc.bottom}));
}

// The focus cell moved by key: a mark there shows its note after a pause,
// long enough that running over marked cells with an arrow key shows none.
void scheduleMarkTip(GridInfo& g) {
    cancelMarkTip(g);
    const GridCell f = g.focus;
    if (g.marks[f.row][f.column] != GRID_MARK_NONE && !g.notes[f.row][f.column].empty()) {
        g.tip.markTimer = SetTimer(g.hwnd, kMarkTipTimer, GetDoubleClickTime(), nullptr) != 0;
    }
}

// The pointer moved: once it rests, the cell under it shows its note, and
// while a note shows, the note follows the pointer from cell to cell.
void trackPointer(GridInfo& g, int x, int y) {
    // Windows send a move without one when a window appears or goes under
    // the pointer (the grid's own window as it first shows, the tooltip): that
    // is no move of the user's, and a note must not pop up unasked.
    const POINT screen = toScreen(g, {x, y});
    if (screen.x == g.pointer.last.x && screen.y == g.pointer.last.y) return;
    g.pointer.last = screen;
    GridCell cell{rowAt(g, y), columnAt(g, x)};
    if (!isCell(cell.row, cell.column)) cell = kNoCell;
    bool newCell = cell.row != g.pointer.hoverCell.row || cell.column != g.pointer.hoverCell.column;
    g.pointer.hoverCell = cell;
    if (g.drag != DragMode::none) return;
    if (newCell && g.tip.mode == TipMode::mouse) {
        if (cell.row >= 0 && !g.notes[cell.row][cell.column].empty()) {
            showMouseTip(g, cell, {x, y});
        } else {
            hideTip(g);
        }
    }
    if (!g.pointer.trackingLeave || (newCell && g.tip.mode != TipMode::mouse)) {
        // A new hover time for each cell: resting counts from entering it.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, g.hwnd, GetDoubleClickTime()};
        if (newCell && g.tip.mode != TipMode::mouse) tme.dwFlags |= TME_HOVER;
        g.pointer.trackingLeave = TrackMouseEvent(&tme) != FALSE;
    }
}

// The pointer rested on a cell for the tooltip's initial delay.
void onMouseHover(GridInfo& g, int x, int y) {
    GridCell cell{rowAt(g, y), columnAt(g, x)};
    if (g.drag != DragMode::none || !isCell(cell.row, cell.column)) return;
    // Resting on a cell without a note leaves a note asked for by key alone.
    if (g.notes[cell.row][cell.column].empty()) return;
    if (g.tip.mode == TipMode::hidden || g.tip.cell.row != cell.row || g.tip.cell.column != cell.column) {
        showMouseTip(g, cell, {x, y});
    }
}

void onMouseLeave(GridInfo& g) {
    g.pointer.trackingLeave = false;
    g.pointer.hoverCell = kNoCell;
    g.pointer.last = {LONG_MIN, LONG_MIN};
    if (g.tip.mode == TipMode::mouse) hideTip(g);
}

// F10 is a system key. DefWindowProc would make Shift+F10 a WM_CONTEXTMENU
// and, under Wine, its release the menu key as well, which takes the
// keyboard into the system menu: the grid answers both itself.
bool onSysKey(GridInfo& g, UINT msg, UINT key) {
    if (key != VK_F10) return false;
    if (msg == WM_SYSKEYDOWN) {
        if (!shiftHeld()) return false;
        g.tip.swallowF10Up = true;
        showKeyboardTip(g);
        return true;
    }
    bool swallow = g.tip.swallowF10Up;
    g.tip.swallowF10Up = false;
    return swallow;
}

// Shift+F10 or the context-menu key, as the system reports them (lParam -1),
// shows the focus cell's note; a right click is the parent's to answer.
LRESULT onContextMenu(GridInfo& g, WPARAM wParam, LPARAM lParam) {
    if (lParam != -1) return DefWindowProcW(g.hwnd, WM_CONTEXTMENU, wParam, lParam);
    showKeyboardTip(g);
    return 0;
}

void onTimer(GridInfo& g, UINT_PTR id) {
    if (id != kMarkTipTimer) return;
    cancelMarkTip(g);
    const GridCell f = g.focus;
    if (GetFocus() == g.hwnd && !g.edit.window && g.marks[f.row][f.column] != GRID_MARK_NONE) showKeyboardTip(g);
}

// The tooltip goes with the grid: owned by the top-level window, it would
// outlive it.
void closeTip(GridInfo& g) {
    cancelMarkTip(g);
    if (g.tip.window) DestroyWindow(g.tip.window);
    g.tip.window = nullptr;
    g.tip.mode = TipMode::hidden;
}

// A note asked for by key belongs to the focus: it goes when the focus does.
void onKillFocus(GridInfo& g) {
    cancelMarkTip(g);
    if (g.tip.mode == TipMode::keyboard) hideTip(g);
}

}  // namespace grid_internal
