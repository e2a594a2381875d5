// The stack guard that each Windows binary sets for itself: random, and a
// smashed frame ends the process at once with STATUS_STACK_BUFFER_OVERRUN.
// Every case runs in a child process (a death test), so that a guard that
// lets a smashed frame run on, ends it another way or stops an intact one
// fails its case instead of taking the whole program down. Built natively,
// the same cases check that the platform's own checks stop the overrun.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// A frame with an array (so the compiler guards it) written past its end;
// volatile stores, which the compiler must make as written.
__attribute__((noinline)) void overrun(size_t bytes) {
    char buffer[8] = {};
    volatile char* out = buffer;
    for (size_t i = 0; i < bytes; ++i) out[i] = 'x';
}

constexpr int kReturned = 0;  // the child's exit code when its frame returns

#ifdef _WIN32
// What stack_guard.cpp ends the process with, and nothing else ends it so:
// the runtime's own handler traps (an illegal instruction), a wild return
// faults.
bool endedByTheGuard(int status) { return status == static_cast<int>(0xC0000409); }
#else
// The platform's stack protector or AddressSanitizer: a signal or a failure.
bool endedByTheGuard(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == kReturned); }
#endif

struct OverrunCase {
    const char* what;
    size_t bytes;
    bool smashed;
};

constexpr OverrunCase kOverrunCases[] = {
    {"the whole array, no more", 8, false},
    {"56 bytes past its end", 64, true},
};

}  // namespace

#ifdef _WIN32
extern "C" void* __stack_chk_guard;

TEST(StackGuard, IsSetBeforeTheFirstTest) { EXPECT_NE(__stack_chk_guard, nullptr); }

TEST(StackGuardDeathTest, EachProcessDrawsItsOwn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto parent = static_cast<int>(reinterpret_cast<uintptr_t>(__stack_chk_guard));
    EXPECT_EXIT(
        std::_Exit(static_cast<int>(reinterpret_cast<uintptr_t>(__stack_chk_guard))),
        [parent](int status) { return status != parent; }, "");
}
#endif

TEST(StackGuardDeathTest, OnlyASmashedFrameEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const OverrunCase& c : kOverrunCases) {
        SCOPED_TRACE(c.what);
        if (c.smashed) {
            EXPECT_EXIT(overrun(c.bytes), endedByTheGuard, "");
        } else {
            EXPECT_EXIT((overrun(c.bytes), std::_Exit(kReturned)), testing::ExitedWithCode(kReturned), "");
        }
    }
}
