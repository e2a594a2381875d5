// probe_hostile: what another program hands Tarvesk's windows that their
// lists refuse (the probe's "hostile-messages").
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

// Waits until the program has handled everything posted to the grid so far.
bool postedHandled(HWND grid);
