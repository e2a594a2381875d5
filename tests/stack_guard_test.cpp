// The stack guard that each Windows binary sets for itself: random, and a
// smashed frame ends the process at once with STATUS_STACK_BUFFER_OVERRUN.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>

extern "C" void* __stack_chk_guard;

namespace {

// A frame with an array (so the compiler guards it) written past its end;
// volatile stores, which the compiler must make as written.
__attribute__((noinline)) void overrun(size_t bytes) {
    char buffer[8] = {};
    volatile char* out = buffer;
    for (size_t i = 0; i < bytes; ++i) out[i] = 'x';
}

}  // namespace

TEST(StackGuard, IsSetBeforeTheFirstTest) { EXPECT_NE(__stack_chk_guard, nullptr); }

TEST(StackGuard, AFrameWrittenInBoundsReturns) {
    overrun(8);
    SUCCEED();
}

TEST(StackGuardDeathTest, ASmashedFrameEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(overrun(64), testing::ExitedWithCode(static_cast<int>(0xC0000409)), "");
}
