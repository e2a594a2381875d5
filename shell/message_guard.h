// message_guard: what another thread or program may hand Tarvesk's windows.
//
// Any program on the desktop can send or post any window any message, with
// any parameters. Each of Tarvesk's windows takes from outside only what its
// kind's list allows (message_guard.cpp says why each is safe): what a
// screen reader, the shell and the system send, input, and questions whose
// answer is the result. Everything else is dropped before any procedure of
// the window sees it, its skin's included: a message that carries an
// address to be read, written or called, a creation or destruction, a
// timer, a setter.
//
// Posted messages come through the thread's own loops, where InSendMessageEx
// says ISMEX_NOSEND, as for a send of the thread's own: a WH_GETMESSAGE hook
// checks them as they are taken from the queue, in any loop of the thread (a
// message box's, the system's move and menu loops), and turns a refused one
// into WM_NULL. Sent ones are checked by a procedure put in front of each
// window (guardWindow), or by the window's own where it is in front itself.
//
// A message that this thread sends while it handles one allowed from outside
// is its own: the system's nested sends look like the outer one (Wine keeps
// the outer send's flags for them), and a refresh, a close or a screen
// reader's call would otherwise be refused its own steps.
//
//   installMessageGuard();                        // once, on the GUI thread
//   guardWindow(mainWindow, GuardedKind::main);   // each window, once it is whole
//   while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
//       if (isRefusedPost(msg)) continue;          // never dispatched
//       ...
//   }
//
//   sent from another program: {main, WM_CLOSE} -> taken     {grid, WM_NCDESTROY} -> refused
//   posted: {grid, WM_KEYDOWN} -> taken   {grid, WM_TIMER, lParam = an address} -> refused
//   posted to a window that is not Tarvesk's (COM's own): only the system's
//   pointer messages are refused
#pragma once

#include <windows.h>

enum class GuardedKind { main, grid, button, tip, editor };

// True inside a window procedure when another thread, of this process or
// another, sent the message being handled.
inline bool sentByAnotherThread() { return (InSendMessageEx(nullptr) & ISMEX_SEND) != 0; }

// True where the message being handled came from outside: sent by another
// thread, and not a nested send of this thread's own (see above).
bool sentFromOutside();

// The check of a procedure that stands in front of its window: refused()
// when the message came from outside and the kind's list does not allow it.
// While an allowed one is handled, the thread's nested sends count as its own.
//   LRESULT CALLBACK editorProc(HWND editor, UINT msg, WPARAM wParam, LPARAM lParam) {
//       const OutsideCall call(editor, GuardedKind::editor, msg, wParam, lParam);
//       if (call.refused()) return 0;
class OutsideCall {
public:
    OutsideCall(HWND hwnd, GuardedKind kind, UINT msg, WPARAM wParam, LPARAM lParam);
    ~OutsideCall();
    OutsideCall(const OutsideCall&) = delete;
    OutsideCall& operator=(const OutsideCall&) = delete;
    bool refused() const { return refused_; }

private:
    bool refused_ = false;
    bool trusting_ = false;
};

// A window is created and destroyed only on its own thread: these, sent
// from outside, are never the system's. A window's own procedure drops them
// where no guard stands in front of it (a grid made alone, a window not yet
// whole), and takes its creation data only when it has none.
inline bool isForeignLifeMessage(UINT msg) {
    return (msg == WM_NCCREATE || msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY) && sentFromOutside();
}

// Puts the guard in front of a window of this thread and of its procedures
// (the skin's among them); it goes with the window. False when the window
// is not of this thread, is guarded already, or too many are.
bool guardWindow(HWND hwnd, GuardedKind kind);

// Whether a message taken from the queue must not be dispatched: to a
// guarded window, anything that its kind's list does not allow posted; to
// any other window of the thread, a message of the system's that carries a
// pointer or creates or destroys a window, or a timer with a procedure.
bool isRefusedPost(const MSG& msg);

// Installs the hook on the calling thread; false when the system refused it
// (the program's loop still drops such posts itself).
bool installMessageGuard();
