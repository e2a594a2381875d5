// main_window: the main window, built from its description table.
//
// A fixed 1165 x 236 window captioned "Tarvesk", centred on the screen, with
// a minimise box and no maximise box; it cannot be resized but can be moved.
// Inside: the group box "Tarvesk" (5,5 1150x200), and within the group box
// the grid (10,20 1133x125) and the refresh button (500,155 200x30), whose
// caption is 更改配置文件保存后，手动刷新. The grid and the button are the two
// tab stops, in that order.
//
//   MainWindowHandlers handlers{onCreated, onRefreshClicked, onDestroyed};
//   HWND main = loadMainWindow(instance, handlers);  // hidden; created(grid); shown
//   while (GetMessageW(&msg, ...)) {
//       if (routeMainWindowKey(main, msg)) continue;   // Enter, Esc, Tab, F1
//       TranslateMessage(&msg); DispatchMessageW(&msg);
//   }
#pragma once

#include <windows.h>

constexpr int kMainWindowWidth = 1165;
constexpr int kMainWindowHeight = 236;

// What the window calls back. Each takes the grid, which the handlers fill.
struct MainWindowHandlers {
    void (*created)(HWND grid);         // once, while the window is still hidden
    void (*refreshClicked)(HWND grid);  // each click of the refresh button
    void (*destroyed)();                // from WM_NCDESTROY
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
