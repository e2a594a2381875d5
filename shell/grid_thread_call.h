// grid_thread_call: work that another thread has the grid's thread do.
// Private to the grid. UI Automation calls the grid's elements on threads
// of its own (Wine 8 does), but the grid's state belongs to its thread, and
// only that thread can give it the focus.
//
// The caller's work waits in a table of this process under a number, and
// the grid is sent kGridThreadCall with that number alone: the message
// carries no pointer, so another program that sends it finds no call of its
// own to run.
//
//   int answer = 0;
//   auto task = [&] { answer = 42; };
//   GridThreadCall call{[](void* t) { (*static_cast<decltype(task)*>(t))(); }, &task};
//   runOnGridThread(grid, call)   -> GridCallResult::ran, answer 42
//   (from the grid's own thread it runs at once)
#pragma once

#include <windows.h>

struct GridThreadCall {
    void (*run)(void* work);
    void* work;
};

enum class GridCallResult {
    ran,
    gone,      // no grid, or it was destroyed before it ran the call
    timedOut,  // its thread did not take the call within kGridCallMilliseconds
};

GridCallResult runOnGridThread(HWND grid, GridThreadCall& call);

// The grid's window procedure answers kGridThreadCall with
// gridRunThreadCall(wParam): 1 when it ran a waiting call, 0 for a number
// that names none.
inline constexpr UINT kGridThreadCall = WM_USER + 0x1FF;
inline constexpr UINT kGridCallMilliseconds = 5000;
LRESULT gridRunThreadCall(WPARAM number);
