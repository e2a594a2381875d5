// roundToPlaces on every double (8 bytes) and every place count of
// -22..22 (one byte), the range whose powers of ten a double holds exactly.
// It checks what numtext.h promises:
//   - zero, the infinities and NaN come back bit for bit;
//   - the sign is kept (a negative value that rounds to zero is -0.0);
//   - a finite value moves by at most half a unit of the last place kept
//     (plus the 1e-12 nudge and the rounding of the steps), and stays finite
//     except at the very top of the range: there, for N < 0, the rounding of
//     the quotient can carry the product past the largest double (the
//     largest double to -12 places gives +inf). numtext.h leaves that open,
//     and the program only ever rounds to cents;
//   - where x * 10^N leaves the double range, x comes back unchanged;
//   - rounding the result again to the same places changes nothing, as long
//     as the scaled value is small enough to hold fractions well below a
//     half (beyond 2^49 a step's rounding error can reach a quarter).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numtext/extended.h"
#include "numtext/numtext.h"
#include "fuzz/fuzz_check.h"

using fuzzcheck::bitsOf;
using fuzzcheck::check;

namespace {

constexpr int kMaxPlaces = 22;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ext::resetFloatingPointUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(double) + 1) return 0;
    double x;
    std::memcpy(&x, data, sizeof x);
    const int32_t places = static_cast<int32_t>(data[sizeof x] % (2 * kMaxPlaces + 1)) - kMaxPlaces;

    const double r = roundToPlaces(x, places);
    if (x == 0 || !std::isfinite(x)) {
        check(bitsOf(r) == bitsOf(x));
        return 0;
    }
    check(std::signbit(r) == std::signbit(x));
    if (!std::isfinite(r)) {
        check(std::isinf(r) && places < 0 && std::fabs(x) >= DBL_MAX * (1 - 0x1p-48));
        return 0;
    }

    // The last place kept. Near enough in long double for these bounds (10^N
    // itself is exact: 10^22 has 52 significant bits).
    const long double unit = std::pow(10.0L, static_cast<long double>(-places));
    const long double scaled = std::fabs(static_cast<long double>(x)) / unit;
    if (places > 0 && scaled > static_cast<long double>(DBL_MAX) * (1 + 0x1p-50L)) {
        check(bitsOf(r) == bitsOf(x));
        return 0;
    }

    const long double moved = std::fabs(static_cast<long double>(r) - x);
    check(moved <= (0.5L + 1e-12L + 0x1p-50L) * unit + std::fabs(static_cast<long double>(x)) * 0x1p-49L);

    if (scaled < 0x1p49L) check(bitsOf(roundToPlaces(r, places)) == bitsOf(r));
    return 0;
}
