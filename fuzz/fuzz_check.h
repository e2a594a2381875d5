// What the fuzz targets share: a broken promise ends the run as a finding,
// and doubles compare bit for bit (so -0.0 differs from 0.0, and NaN equals
// itself).
#pragma once

#include <cstdint>
#include <cstring>

namespace fuzzcheck {

inline void check(bool promise) {
    if (!promise) __builtin_trap();
}

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace fuzzcheck
