// numtext's number to text: the texts that the grid shows of a number, and
// the shortest text that reads back as it (text to number and rounding:
// numtext_test.cpp).
#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "numtext/extended.h"
#include "tests/support/double_bits.h"

namespace {

// ---------------------------------------------------------------------------
// Number to text

struct TextOfCase {
    double value;
    const char* expected;
};

// Values show with at most 13 significant digits, in fixed notation for decimal exponents from -4
// to 12 and with a three-digit exponent otherwise. Rounding can move a value across that line:
// 999999999999.96 rounds to 1000000000000, whose exponent is 12, so it stays fixed, while
// 9999999999999.5 reaches exponent 13 and shows as 1e+013.
TEST(NumberToText, Examples) {
    const TextOfCase cases[] = {
        {480, "480"},
        {480.5, "480.5"},
        {734.13, "734.13"},
        {0.1 + 0.2, "0.3"},
        {100, "100"},
        {-15.5, "-15.5"},
        {-0.0, "0"},
        {0.0, "0"},
        {0.05, "0.05"},
        {1.0 / 3, "0.3333333333333"},
        {2.0 / 3, "0.6666666666667"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {0.00000015, "1.5e-007"},
        {123456789012.345, "123456789012.3"},
        {9999999999999.4, "9999999999999"},
        {9999999999999.5, "1e+013"},
        {1e15, "1e+015"},
        {1e20, "1e+020"},
        {1e100, "1e+100"},
        {0x1p-20, "9.536743164063e-007"},
        {1.0000000000095, "1.00000000001"},
        {4.9406564584124654e-324, "4.940656458412e-324"},
        {-1.7976931348623157e308, "-1.797693134862e+308"},
        {0.00012345678901234, "0.0001234567890123"},
        {999999999999.96, "1000000000000"},
        {1e18, "1e+018"},
        {123456789012345678901234.0, "1.234567890123e+023"},
    };
    for (const TextOfCase& c : cases) EXPECT_EQ(c.expected, numberToText(c.value)) << "value " << c.value;
}

struct NonFiniteCase {
    uint64_t bits;
    const char* expected;
};

// The sign bit alone decides the leading minus; the rest of each pattern decides which of the four
// names is printed.
TEST(NumberToText, NonFiniteValues) {
    const NonFiniteCase cases[] = {
        {0x7FF0000000000000, "1.#INF"},  {0xFFF0000000000000, "-1.#INF"},  {0xFFF8000000000000, "-1.#IND"},
        {0x7FF8000000000000, "1.#QNAN"}, {0xFFF8000000000001, "-1.#QNAN"}, {0x7FFFFFFFFFFFFFFF, "1.#QNAN"},
        {0x7FF0000000000001, "1.#SNAN"}, {0xFFF4000000000000, "-1.#SNAN"},
    };
    for (const NonFiniteCase& c : cases) {
        double value;
        std::memcpy(&value, &c.bits, sizeof value);
        EXPECT_EQ(c.expected, numberToText(value)) << std::hex << c.bits;
    }
    // The volatile zero makes the product be formed when the test runs rather than folded by the
    // compiler, so the text checked is that of the run-time invalid operation.
    volatile double zero = 0.0;
    EXPECT_EQ("-1.#IND", numberToText(kInf * zero));
}

#ifndef _WIN32
// The same two-step rounding done on printf's exact expansion of the value.
std::string textFromExactExpansion(double value) {
    char exact[1200];
    std::snprintf(exact, sizeof exact, "%.800e", std::fabs(value));  // every double has at most 767 digits
    // Keeps 18 significant digits: the digit before the point and 17 after it, which leaves one
    // digit to decide the first rounding.
    std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 17);
    int exponent = std::atoi(std::strchr(exact, 'e') + 1);
    // Rounds twice, first to 17 digits and then to 13. For 9999999999999.5, the 18th digit is 0,
    // so the first pass only cuts; then the 14th digit is 5, and the carry runs through thirteen
    // nines.
    for (const size_t keep : {size_t{17}, size_t{13}}) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (!up) continue;
        size_t k = keep;
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        if (k > 0) {
            ++digits[k - 1];
        } else {
            digits = "1" + std::string(keep - 1, '0');
            ++exponent;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = value < 0 ? "-" : "";
    if (exponent >= 0 && exponent <= 12) {
        // Pads with zeros so the integer part has exponent + 1 digits: 480 leaves only the digits
        // 48 with exponent 2, and becomes 480.
        digits.resize(std::max(digits.size(), size_t(exponent) + 1), '0');
        text += digits.substr(0, exponent + 1);
        if (digits.size() > size_t(exponent) + 1) text += "." + digits.substr(exponent + 1);
    } else if (exponent < 0 && exponent >= -4) {
        // Exponent -4 puts three zeros after the point, so 0.0001 reads 0.0001 rather than 1e-004.
        text += "0." + std::string(-exponent - 1, '0') + digits;
    } else {
        char tail[16];
        // %03d pads the exponent to three digits, as in 1e-005 and 1e+100.
        std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + tail;
    }
    return text;
}

TEST(NumberToText, AgreesWithExactExpansion) {
    std::mt19937_64 random(31);
    std::uniform_int_distribution<int64_t> cents(-1000000000, 1000000000);
    for (int k = 0; k < 100000; ++k) {
        double value;
        // Cycles through four sources: raw random bits, where infinities and not-a-numbers skip
        // the check; whole cents; the extended sum of two cent amounts; and a 53-bit integer
        // scaled by a power of two from 2^-90 to 2^29.
        switch (k % 4) {
            case 0: {
                const uint64_t bits = random();
                std::memcpy(&value, &bits, sizeof value);
                if (!std::isfinite(value)) continue;
                break;
            }
            case 1: value = cents(random) / 100.0; break;
            case 2: {
                ext::Sum subtotal(cents(random) / 100.0);
                subtotal += cents(random) / 100.0;
                value = subtotal.value();
                break;
            }
            default:
                value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 90);
                break;
        }
        EXPECT_EQ(textFromExactExpansion(value), numberToText(value)) << std::hexfloat << value;
    }
}
#endif

// The texts that explain a product: the shortest that reads back, and the
// exact expansion cut after 18 digits.
TEST(ShortestAndTruncatedText, Examples) {
    struct Case {
        double value;
        const char* shortest;
        const char* truncated;
    };
    // The truncated text cuts the exact expansion without rounding, so 1091.36 shows
    // 1091.35999999999989. Trailing zeros are dropped, as for 480, and the switch to an exponent
    // happens between 1e17 and 1e18.
    const Case cases[] = {
        {0.1, "0.1", "0.100000000000000005"},
        {0.1 * 3, "0.30000000000000004", "0.300000000000000044"},
        {1091.36, "1091.36", "1091.35999999999989"},
        {ext::mul(11761.5, 0.09), "1058.5349999999999", "1058.53499999999985"},
        {2.675, "2.675", "2.67499999999999982"},
        {-2.5e-7, "-2.5e-007", "-2.49999999999999988e-007"},
        {480, "480", "480"},
        {1e17, "100000000000000000", "100000000000000000"},
        {1e18, "1e+018", "1e+018"},
        {0.0001, "0.0001", "0.000100000000000000004"},
        {-0.0, "0", "0"},
        {5e-324, "5e-324", "4.94065645841246544e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shortest, shortestText(c.value)) << c.shortest;
        EXPECT_EQ(c.truncated, truncatedText(c.value)) << c.truncated;
    }
}

TEST(ShortestText, ReadsBackAndIsShortest) {
    std::mt19937_64 random(17);
    for (int k = 0; k < 20000; ++k) {
        double value;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = shortestText(value);
        EXPECT_SAME_DOUBLE(value, textToNumber(text), text);
        // No text of fewer significant digits reads back: %.*e with one digit
        // fewer is the nearest such text.
        std::string mantissa;
        // Collects the significant digits before any exponent, skipping leading zeros; when there
        // is no e, find gives npos and the whole text is read.
        for (char ch : text.substr(0, text.find('e')))
            if (ch >= '0' && ch <= '9' && (!mantissa.empty() || ch != '0')) mantissa += ch;
        // Trailing zeros do not count: for 480 the mantissa is 480 but there are 2 digits, and
        // %.0e then gives 5e+02, which must not read back as 480.
        const int digits = static_cast<int>(mantissa.find_last_not_of('0')) + 1;
        // A text with one significant digit has no shorter form to test.
        if (digits > 1) {
            char shorter[64];
            std::snprintf(shorter, sizeof shorter, "%.*e", digits - 2, value);
            EXPECT_NE(bitsOf(value), bitsOf(textToNumber(shorter))) << text << " vs " << shorter;
        }
    }
}

}  // namespace
