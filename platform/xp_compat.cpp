// Lets the Windows programs start on Windows XP SP3.
//
// The threads runtime that the exception support of this toolchain links in
// calls GetTickCount64, which Windows XP lacks; an import of it would stop
// the program from loading there. Its import pointer is defined here instead,
// so that no import of it is made: it calls the real function where Windows
// has it. On XP it falls back to GetTickCount, which wraps after 49.7 days of
// uptime; the runtime uses it only to time waits, and the programs start no
// thread and never wait. This file is linked into each program directly, not
// through a library: the linker must see the definition before it reaches
// the import library.
#include <windows.h>

namespace {

ULONGLONG WINAPI tickCount64() {
    using Function = ULONGLONG(WINAPI*)();
    static const Function real = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
    return real ? real() : GetTickCount();
}

}  // namespace

extern "C" {
// The stdcall name under which the import would have been reached.
void* tarveskGetTickCount64Import __asm__("__imp__GetTickCount64@0") = reinterpret_cast<void*>(&tickCount64);
}
