// The text conversions of numtext.h on arbitrary bytes:
//   - the input as a configuration text: textToNumber, then numberToText;
//   - the first 8 bytes as a double, every bit pattern (NaN and the
//     infinities included): numberToText.
// Beyond "no crash, no sanitizer report", it checks what numtext.h promises:
// numberToText is never empty, a non-finite value has one of the classic
// spellings, and a finite value's text is a number that textToNumber reads
// whole, within half a unit of its 13th digit, and back to the same text. A
// decimal of at most 13 significant digits in the normal range comes back as
// the very same double: the 17-then-13-digit rounding of its nearest double
// gives its own digits again, and textToNumber rounds correctly.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "numtext/extended.h"
#include "numtext/numtext.h"
#include "fuzz/fuzz_check.h"

using fuzzcheck::bitsOf;
using fuzzcheck::check;

namespace {

bool isNormalOrZero(double x) { return x == 0 || (std::isfinite(x) && std::fabs(x) >= DBL_MIN); }

bool isClassicSpelling(const std::string& text) {
    for (const char* s : {"1.#INF", "-1.#INF", "-1.#IND", "1.#QNAN", "-1.#QNAN", "1.#SNAN", "-1.#SNAN"}) {
        if (text == s) return true;
    }
    return false;
}

// The significant digits of a number written in plain ASCII (blanks, sign,
// digits, point, exponent), or a large count when the number uses full-width
// forms, which this count does not follow.
int significantDigits(std::string_view number) {
    for (char c : number) {
        if (static_cast<unsigned char>(c) >= 0x80) return 1000;
    }
    std::string digits;
    for (char c : number) {
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const size_t last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

// What numberToText promises about any value, and about reading its text back.
void checkShown(double x) {
    const std::string shown = numberToText(x);
    check(!shown.empty());
    if (!std::isfinite(x)) {
        check(isClassicSpelling(shown));
        return;
    }
    // The shown text is a number from its first byte to its last.
    const NumberPrefix back = parseNumberPrefix(shown);
    check(back.length == shown.size());
    const double y = back.value;
    if (std::isinf(y)) return;  // the largest doubles can round up past the range at 13 digits
    // Half a unit of the 13th digit, plus what the rounding to 17 digits
    // first and the reading back into a double may add (the text is rounded
    // twice, so a value just below a half can go up); a subnormal has fewer
    // bits: add half its spacing.
    const long double allowed = 5.005e-13L * std::fabs(static_cast<long double>(x)) + 0x1p-1074L;
    check(std::fabs(static_cast<long double>(y) - x) <= allowed);
    if (isNormalOrZero(y)) {
        // y is a 13-digit decimal's nearest double: its text is those digits.
        check(numberToText(y) == shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ext::resetFloatingPointUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const NumberPrefix prefix = parseNumberPrefix(text);
    check(prefix.length <= size);
    check(bitsOf(prefix.value) == bitsOf(textToNumber(text)));
    check(!std::isnan(prefix.value));  // no form of the text reads as NaN
    check(prefix.length != 0 || bitsOf(prefix.value) == 0);
    checkShown(prefix.value);
    if (prefix.length != 0 && isNormalOrZero(prefix.value) && significantDigits(text.substr(0, prefix.length)) <= 13) {
        check(textToNumber(numberToText(prefix.value)) == prefix.value);
    }

    // The same text as a C string stops at its first zero byte, as the view does.
    const std::string terminated(text);
    check(bitsOf(textToNumber(terminated.c_str())) == bitsOf(prefix.value));

    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkShown(raw);
    }
    return 0;
}
