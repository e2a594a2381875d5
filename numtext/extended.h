// The arithmetic convention, made explicit.
//
// A product, quotient or sum is formed with a 64-bit significand (the x87
// double-extended format, round to nearest, ties to even) and rounded to a
// double where it is stored. Every such step in the program goes through one
// of these functions; plain double arithmetic elsewhere is exact or
// deliberately double-only. The i686 build uses -mfpmath=sse, so ordinary
// double expressions never carry hidden excess precision.
//
// The extended steps round to 64 bits only while the x87 precision-control
// field says so: call resetFloatingPointUnit() once at start (the program and
// every test main do).
#pragma once

#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the x87 double-extended format");

namespace ext {

// Stored results: each is rounded to 64 bits first, then to a double.
inline double mul(double a, double b) {
    volatile long double r = static_cast<long double>(a) * b;
    return static_cast<double>(r);
}
inline double div(double a, double b) {
    volatile long double r = static_cast<long double>(a) / b;
    return static_cast<double>(r);
}
inline double add(double a, double b) {
    volatile long double r = static_cast<long double>(a) + b;
    return static_cast<double>(r);
}

// A running sum held in the extended format; rounded to a double once, by value().
class Sum {
public:
    explicit Sum(double first) : acc_(first) {}
    Sum& operator+=(double x) {
        acc_ = acc_ + x;
        return *this;
    }
    double value() const { return static_cast<double>(acc_); }

private:
    volatile long double acc_;
};

// x87 control word 0x037F: 64-bit significand, round to nearest, every
// floating-point exception masked.
inline void resetFloatingPointUnit() {
#if defined(__i386__) || defined(__x86_64__)
    const unsigned short word = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

}  // namespace ext
