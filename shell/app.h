// app: the process from start to end — its state, the exit routines, the
// fatal error, the two handlers, and the start-up sequence that runs them.
// The one place that wires the parts together: it hands the main window its
// handlers, and the handlers call the skin step, calc and the grid.
//
//   int WINAPI WinMain(...) { return runTarvesk(instance); }
//
// Start: fix the run directory (the folder of Tarvesk.exe, e.g. "C:\Payroll",
// in UTF-16 whatever its name and length) and make it the current directory; reset the FPU (64-bit significand,
// round to nearest, exceptions masked); register releaseConfigTexts; load the
// main window hidden, run the creation handler, then show it; run the message
// loop; run the exit routines; unload the skinning library; exit with the
// quit message's code (0).
// A fatal error shows an error box with no owner and ends the process with
// exit code -1, without running the exit routines.
#pragma once

#include <windows.h>

#include <string>

// The folder that holds the executable, without a trailing separator, or
// L"" when the module path holds no "\\" (L"C:\\Tarvesk.exe" gives L"C:").
// Taken in UTF-16, so that any folder name works.
//   L"C:\\Payroll\\Tarvesk.exe" -> L"C:\\Payroll"
std::wstring runDirectoryFromModulePath(const std::wstring& modulePath);
// The full path of the running executable, however long: a buffer that comes
// back full was too small, and is grown.
std::wstring modulePath();

// Exit routines run in registration order at the orderly shutdown; a routine
// is registered at most once.
using ExitRoutine = void (*)();
void registerExitRoutine(ExitRoutine routine);
void runExitRoutines();

// Shows `message` (code-page-936 bytes, or UTF-16) in an error box with no
// owner, then ends the process with exit code -1. Never returns.
[[noreturn]] void fatalError(const char* message);
[[noreturn]] void fatalError(const std::wstring& message);
inline constexpr char kOutOfMemoryMessage[] = "Tarvesk: out of memory.";

// The whole run; returns the exit code. The creation handler runs the skin
// step, the load, the spacer widths and the first fill; the refresh handler
// the load and the fill; once the main window has been destroyed and the
// message loop runs, the quit message with code 0 ends the loop.
int runTarvesk(HINSTANCE instance);
