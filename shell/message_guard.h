// message_guard: messages whose parameters must not be taken from just anyone.
//
// Any program on the desktop can post a window any message. A posted message
// reaches the window procedure through this thread's own loop, where
// InSendMessageEx says ISMEX_NOSEND, as for a send of this thread: a pointer
// in it could be anything. So a posted message of a kind that carries a
// pointer is never dispatched, in the program's loop or in any other that
// runs on the thread (a message box's, the system's move and menu loops): a
// WH_GETMESSAGE hook turns it into WM_NULL as it is taken from the queue.
// The system never posts these; it sends them.
//
//   installPostedPointerGuard();                  // once, on the GUI thread
//   while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
//       if (isPostedPointer(msg)) continue;       // never dispatched
//       ...
//   }
//   case WM_DPICHANGED: if (sentByAnotherThread()) return 0;  // only the system's, on this thread
//
//   {grid, WM_DPICHANGED}            -> true    {grid, WM_KEYDOWN} -> false
//   {the grid's tooltip, TTM_SETTITLEW} -> true  {COM's own window, WM_USER} -> false
#pragma once

#include <windows.h>

// Whether a message, taken from the queue, is of a kind that carries a
// pointer in wParam or lParam that the window, or the system's default
// handling, would read, write or call: one of the system's own
// (WM_DPICHANGED, WM_WINDOWPOSCHANGED, WM_GETTEXT, EM_GETSEL, ...), or a
// control's own message (WM_USER up to WM_APP) to the grid, its tooltip
// (TTM_SETTITLEW), an editor or a button. Other windows' own messages pass:
// COM posts its calls into the thread's apartment that way, to a window of
// its own.
bool isPostedPointer(const MSG& msg);

// Installs the hook on the calling thread; false when the system refused it
// (the program's loop still drops such posts itself).
bool installPostedPointerGuard();

// True inside a window procedure when another thread, of this process or
// another, sent the message being handled.
inline bool sentByAnotherThread() { return (InSendMessageEx(nullptr) & ISMEX_SEND) != 0; }
