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
//       if (carriesPointer(msg.message)) continue;   // never dispatched
//       ...
//   }
//   case WM_DPICHANGED: if (sentByAnotherThread()) return 0;  // only the system's, on this thread
//
//   carriesPointer(WM_DPICHANGED) -> true     carriesPointer(WM_KEYDOWN) -> false
//   carriesPointer(TTM_SETTITLEW) -> true     carriesPointer(WM_APP) -> false
#pragma once

#include <windows.h>

// Whether a message of this kind can carry a pointer in wParam or lParam that
// the windows of Tarvesk's thread, or the system's default handling of them,
// would read, write or call: the system's own (WM_DPICHANGED,
// WM_WINDOWPOSCHANGED, WM_GETTEXT, EM_GETSEL, ...) and every control's own
// message, WM_USER up to WM_APP (the grid's, the tooltip's).
bool carriesPointer(UINT message);

// Installs the hook on the calling thread; false when the system refused it
// (the program's loop still drops such posts itself).
bool installPostedPointerGuard();

// True inside a window procedure when another thread, of this process or
// another, sent the message being handled.
inline bool sentByAnotherThread() { return (InSendMessageEx(nullptr) & ISMEX_SEND) != 0; }
