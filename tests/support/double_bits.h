// double_bits: comparing doubles bit for bit in the tests of the number
// texts, so that 0.0 and -0.0, or two NaNs, differ.
//
//   EXPECT_SAME_DOUBLE(0.16, textToNumber("0.16"), "0.16");
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Bit-exact comparison, so that 0.0 and -0.0 differ.
#define EXPECT_SAME_DOUBLE(expected, actual, what) \
    EXPECT_EQ(bitsOf(expected), bitsOf(actual)) << (what) << ": expected " << (expected) << ", got " << (actual)
