// main_window: the main window, built from its description table.
//
// A fixed 1165 x 236 window captioned "Tarvesk", centred on the screen, with
// a minimise box and no maximise box; it cannot be resized but can be moved.
// Inside: the group box "Tarvesk" (5,5 1150x200), and within the group box
// the grid (10,20 1133x125) and the refresh button (500,155 200x30), whose
// caption is 更改配置文件保存后，手动刷新. The grid and the button are the two
// tab stops, in that order.
//
// Those are the numbers at 96 DPI with the default fonts. At another scale
// every place and size, the window's own and the grid's rows and columns,
// is scaled by the window's DPI / 96, and further where the fonts need more
// room: the grid's fixed texts (handlers.gridTexts) and the button's caption
// always stand whole, on one line. A window that would not fit the work area
// of its monitor takes the largest scale that fits, its fonts shrunk to
// match, and is centred there. It lays itself out again on WM_DPICHANGED
// sent on its own thread for 96 to 480 DPI (keeping its top-left corner; the
// rectangle that the message suggests is never read), on a new system text
// size (WM_SETTINGCHANGE with SPI_SETNONCLIENTMETRICS) and on
// WM_DISPLAYCHANGE. These two come from other programs by right, but carry
// nothing that the layout takes: it reads the system's own metrics, so a
// forged one lays the window out as it already is.
//   96 DPI:  1165 x 236, the grid 1133 x 125 at 10,20 in the group box
//   144 DPI: 1748 x 354, the grid 1700 x 188 at 15,30 in the group box (on a
//            screen that holds it)
//
//   MainWindowHandlers handlers{onCreated, onRefreshClicked, onDestroyed};
//   HWND main = loadMainWindow(instance, handlers);  // hidden; created(grid); shown
//   while (GetMessageW(&msg, ...)) {
//       if (routeMainWindowKey(main, msg)) continue;   // Enter, Esc, Tab, F1
//       TranslateMessage(&msg); DispatchMessageW(&msg);
//   }
#pragma once

#include <windows.h>

#include <string>
#include <vector>

constexpr int kMainWindowWidth = 1165;
constexpr int kMainWindowHeight = 236;

// Sent to the main window: -> MAKELRESULT(the pixels that the refresh
// button's caption takes on one line in the button's font, the pixels of the
// button's client area); widths, or with lParam 1 heights.
constexpr UINT kMainWindowCaptionRoom = WM_APP;

// What the window calls back. Each takes the grid, which the handlers fill.
struct MainWindowHandlers {
    void (*created)(HWND grid);         // once, while the window is still hidden
    void (*refreshClicked)(HWND grid);  // each click of the refresh button
    void (*destroyed)();                // from WM_NCDESTROY
    // What the grid must show whole at any scale (GBK): its fixed texts and
    // figures as wide as the usual ones. Asked once, before the layout.
    std::vector<std::string> (*gridTexts)();
};

// Creates the window and its controls hidden, runs handlers.created, then
// shows the window. Null when the window or a control cannot be created, or
// when the creation handler destroyed it.
HWND loadMainWindow(HINSTANCE instance, const MainWindowHandlers& handlers);

// The keys that the main window sees before the control with the focus,
// never with Ctrl or Alt held: Enter moves the focus to the next control;
// Esc closes the window (also during an edit, and while the grid's tooltip
// shows); Tab moves to the next control
// unless the grid has the focus, Shift+Tab to the previous one; F1 does
// nothing. True when the key was taken.
bool routeMainWindowKey(HWND mainWindow, const MSG& msg);
