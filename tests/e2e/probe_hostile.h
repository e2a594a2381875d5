// probe_hostile: what another program hands Tarvesk's windows that they
// must refuse: pointers, layouts, and what no window's list allows.
#pragma once

#include <windows.h>

// Opens the grid's editor (a sent F2), then sends and posts each of the
// windows (the tooltip too, once a note has shown) what none of their lists
// allows, with parameters that would hurt:
// a creation whose handlers lie in ntdll, destructions, timers whose
// procedure is kernel32's ExitProcess (at the same address in every
// process), a false mark, ExitProcess as the editor's word break procedure,
// a tooltip title read from ntdll, a text; then double-clicks the editor,
// where that procedure would run. Prints "tip" or "no-tip" and "editor" or
// "no-editor", then the sends' results; waits until the posts are handled.
bool hostileMessages(HWND main, HWND grid, HWND button);

// Hands the grid five of its messages that carry a pointer, with pointers
// that a trusting grid would read or write in Tarvesk's process: sent, sent
// with SendMessageCallback, sent with SendNotifyMessage, then posted; prints
// the five results of the sends, then the five that the callbacks got, and
// waits until the posts are handled (the probe's "foreign-pointers").
bool foreignPointers(HWND grid);

// Sends and posts the main window WM_DPICHANGED with DPIs 0 to 65,535 and
// rectangles that Tarvesk could and could not read, sends it
// WM_DISPLAYCHANGE and WM_SETTINGCHANGE, and the grid a new scale and a
// column width; prints the grid's answers (the probe's "hostile-layout").
bool hostileLayout(HWND main, HWND grid);

// Waits until the program has handled everything posted to the grid so far.
bool postedHandled(HWND grid);
