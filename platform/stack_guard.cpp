// The stack protector's guard and its failure routines, for each Windows
// program and for SkinH_EL.dll.
//
// The toolchain's own runtime (libssp) sets the guard through
// CryptAcquireContext, which loads the RSA provider and the crypto libraries
// behind it (rsaenh, crypt32, bcrypt) into the process, once for the program
// and once more for SkinH_EL.dll, on the way to the first visible window.
// RtlGenRandom (advapi32's SystemFunction036, on every Windows since XP) gives
// the same kind of random bytes without them. A fault ends the process at
// once with STATUS_STACK_BUFFER_OVERRUN, as the system's own checks do: a
// smashed stack must not run on, nor run exit routines.
//
// Every symbol of libssp's object is defined here, so the linker never takes
// that object; the checked copies (__memcpy_chk and the like) still come
// from libssp and call __chk_fail below. Linked into each binary directly,
// not through a library: the linker must see these before it reaches libssp.
#include <windows.h>

extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);  // RtlGenRandom

namespace {

constexpr UINT kStackBufferOverrun = 0xC0000409;

[[noreturn]] void endAtOnce() {
    TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
    __builtin_unreachable();
}

}  // namespace

extern "C" {

void* __stack_chk_guard = nullptr;

[[noreturn]] void __stack_chk_fail() { endAtOnce(); }
[[noreturn]] void __stack_chk_fail_local() { endAtOnce(); }
[[noreturn]] void __chk_fail() { endAtOnce(); }

}  // extern "C"

namespace {

// Before any protected function of this binary runs: the runtime calls the
// constructors from its unprotected start-up code. Not protected itself: it
// would check its frame against the guard that it has just changed.
__attribute__((constructor, no_stack_protector)) void setStackGuard() {
    void* guard = nullptr;
    if (!SystemFunction036(&guard, sizeof(guard)) || !guard) {
        // Not expected; a guard that differs per process and per run still
        // beats a known one.
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        guard = reinterpret_cast<void*>(
            (static_cast<UINT_PTR>(now.QuadPart) ^ GetCurrentProcessId() << 16 ^ reinterpret_cast<UINT_PTR>(&guard)) |
            1);
    }
    __stack_chk_guard = guard;
}

}  // namespace
