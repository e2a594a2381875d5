// numtext's text to number and rounding to places, and the extended
// precision of the products (number to text: numtext_text_test.cpp).
#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "numtext/extended.h"
#include "tests/support/double_bits.h"

namespace {

// ---------------------------------------------------------------------------
// Text to number

struct TextCase {
    const char* text;
    double expected;
};

std::string repeatedPair(const char* pair, size_t times) {
    std::string out;
    for (size_t k = 0; k < times; ++k) out += pair;
    return out;
}

TEST(TextToNumber, Examples) {
    const TextCase cases[] = {
        {"", 0.0},
        {"480", 480.0},
        {"  3000.50", 3000.5},
        {"\t-12.5", -12.5},
        {"0.16", 0.16},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"12abc", 12.0},
        {"abc", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"--5", 0.0},
        {"   ", 0.0},
        {"1,234.5", 1.0},
        {"3 000", 3.0},
        {"0x1A", 0.0},
        {"2.5e2", 250.0},
        {"2.5E+2", 250.0},
        {"2.5d2", 250.0},
        {"25D-1", 2.5},
        {"1e", 1.0},
        {"7e+", 7.0},
        {"-0", -0.0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xAE\xA3\xB4\xA3\xB5", 123.45},  // full-width 123.45
        {"\xA1\xA1\xA3\xB8\xA3\xB8", 88.0},                            // ideographic space, full-width 88
        {"\xA3\xAD\xA3\xB5", -5.0},                                    // full-width minus, 5
        {"5000\xD4\xAA", 5000.0},                                      // a character after the digits
        {"12\xA3", 12.0},                                              // a lone first byte at the end
        {"\xA3\xB1\xA3\xB2\xA3\xC5\xA3\xAB\xA3\xB2", 1200.0},          // full-width 12E+2
        {"\xA3\xB1\xA1\xA1\xA3\xB2", 1.0},                             // an ideographic space ends the number
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.7976931348623159e308", kInf},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.4703282292062328e-324", 4.9406564584124654e-324},  // just above half the smallest subnormal
        {"2.4703282292062327e-324", 0.0},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"0.000000000000000000000000000001234", 1.234e-30},
        {"00012345678901234567890", 12345678901234567890.0},
    };
    for (const TextCase& c : cases)
        EXPECT_SAME_DOUBLE(c.expected, textToNumber(c.text), '"' + std::string(c.text) + '"');
    EXPECT_SAME_DOUBLE(0.0, textToNumber(nullptr), "no text");
    EXPECT_SAME_DOUBLE(0.0, textToNumber(std::string_view()), "empty view");
}

// A view that ends in the middle of a character reads only up to its end.
TEST(TextToNumber, ViewEndsAfterFirstByte) {
    const char text[] = "12\xA3\xB3";
    EXPECT_SAME_DOUBLE(12.0, textToNumber(std::string_view(text, 3)), "view of 3 bytes");
    EXPECT_SAME_DOUBLE(123.0, textToNumber(std::string_view(text, 4)), "view of 4 bytes");
}

// "5", every double-byte pair, "5": only the listed pairs may join the number.
TEST(TextToNumber, EveryDoubleBytePair) {
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
            const char text[] = {'5', static_cast<char>(lead), static_cast<char>(trail), '5'};
            double expected = 5.0;
            if (lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9) expected = 505 + 10.0 * (trail - 0xB0);
            if (lead == 0xA3 && trail == 0xAE) expected = 5.5;
            if (lead == 0xA3 && (trail == 0xC5 || trail == 0xE5 || trail == 0xC4 || trail == 0xE4)) expected = 5e5;
            char what[32];
            std::snprintf(what, sizeof what, "pair %02X %02X", lead, trail);
            EXPECT_SAME_DOUBLE(expected, textToNumber(std::string_view(text, sizeof text)), what);
        }
    }
}

// How each character reads in a number: the rule that the notes and the
// analysis share with textToNumber.
TEST(NumberCharAt, ReadsACharacterAsTheNumberDoes) {
    struct Case {
        const char* text;
        char ascii;
        size_t size;
    };
    const Case cases[] = {
        {"6", '6', 1},
        {" ", ' ', 1},
        {"\xA3\xB6", '6', 2} /* ６ */,
        {"\xA3\xAE", '.', 2} /* ． */,
        {"\xA1\xA1", ' ', 2} /* ideographic space */,
        {"\xA1\xAB", '~', 2} /* ～ */,
        {"\xD4\xAA", 0, 2} /* 元 */,
        {"\xD4", 0, 1} /* a lead byte at the end */,
    };
    for (const Case& c : cases) {
        const NumberChar got = numberCharAt(c.text, 0);
        EXPECT_EQ(got.ascii, c.ascii) << c.text;
        EXPECT_EQ(got.size, c.size) << c.text;
    }
}

struct LongTextCase {
    const char* what;
    std::string text;
    double expected;
};

TEST(TextToNumber, PathologicalTexts) {
    const std::string fraction = [] {
        std::string digits = "0.";
        while (digits.size() < 10239) digits += "1234567890";
        digits.resize(10239);
        return digits;
    }();
    const LongTextCase cases[] = {
        {"10,239 nines", std::string(10239, '9'), kInf},
        {"0. and 10,237 digits", fraction, 0.12345678901234567890123456789},
        {"1 and 10,238 zeros", "1" + std::string(10238, '0'), kInf},
        {"10,238 zeros after the point, then 1", "0." + std::string(10236, '0') + "1", 0.0},
        {"1 and 5,000 zeros, times 1e-5000", "1" + std::string(5000, '0') + "e-5000", 1.0},
        {"1e-5000 times 1e5000", "0." + std::string(4999, '0') + "1e5000", 1.0},
        {"5,000 exponent digits", "1e" + std::string(5000, '9'), kInf},
        {"5,000 negative exponent digits", "-1e-" + std::string(5000, '9'), -0.0},
        {"exponent 10 with 4,999 leading zeros", "1e" + std::string(4999, '0') + "1", 10.0},
        {"only the first byte of a character", "\xA3", 0.0},
        {"digits then a lone first byte", "\xA3\xB1\xA3", 1.0},
    };
    for (const LongTextCase& c : cases) EXPECT_SAME_DOUBLE(c.expected, textToNumber(c.text), c.what);
}

// Texts that run to the very end of their view, after 10,000 bytes of
// blanks: the byte after the view must never join the number. The view is
// followed once by a digit and once by a letter, so that a read past its end
// shows as a different value in either build (and as an error under the
// sanitizer, where the view is exactly as long as its bytes).
TEST(TextToNumber, ReadsNothingPastTheEndOfItsView) {
    const TextCase endings[] = {
        {"12", 12.0},       {"\xA3\xB1\xA3\xB2", 12.0},  // full-width 12
        {"1.5", 1.5},       {"1.", 1.0},
        {"2e", 2.0},        {"2e1", 20.0},
        {"2e+", 2.0},       {"1\xA3", 1.0},  // a lone first byte at the end
        {"1\xA3\xAE", 1.0},                  // full-width point at the end
        {"-", 0.0},
    };
    const std::string blanks[] = {std::string(10000, ' '), repeatedPair("\xA1\xA1", 5000)};
    for (const std::string& lead : blanks) {
        for (const TextCase& c : endings) {
            const std::string text = lead + c.text;
            const std::string what =
                (lead[0] == ' ' ? "spaces, then \"" : "ideographic spaces, then \"") + std::string(c.text) + '"';
            for (const char* after : {"7", "x"}) {
                const std::string followed = text + after;
                EXPECT_SAME_DOUBLE(c.expected, textToNumber(std::string_view(followed.data(), text.size())),
                                   what + ", followed by " + after);
            }
            const std::unique_ptr<char[]> exact(new char[text.size()]);
            std::memcpy(exact.get(), text.data(), text.size());
            EXPECT_SAME_DOUBLE(c.expected, textToNumber(std::string_view(exact.get(), text.size())), what);
        }
    }
}

// The shortest text that names a double reads back as that double, in both
// builds (and so whatever runtime the conversion rests on).
TEST(TextToNumber, ReadsBackShortestTexts) {
    std::mt19937_64 random(5);
    for (int k = 0; k < 20000; ++k) {
        double value;
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (k % 2 == 1) value = static_cast<double>(static_cast<int64_t>(bits % 4000000000)) / 100;
        if (!std::isfinite(value)) continue;
        char text[40];
        const char* end = std::to_chars(text, text + sizeof text, value).ptr;
        const std::string shortest(text, static_cast<size_t>(end - text));
        EXPECT_SAME_DOUBLE(value, textToNumber(shortest), shortest);
    }
}

#ifndef _WIN32
// Random decimal texts in the forms that strtod also reads.
class DecimalTexts {
public:
    explicit DecimalTexts(uint32_t seed) : random_(seed) {}

    std::string next() {
        std::string text;
        if (pick(4) == 0) text += pick(2) == 0 ? '-' : '+';
        const int digits = pick(3) == 0 ? 16 + pick(30) : 1 + pick(15);
        const int point = pick(digits + 2);
        if (pick(5) == 0) text.append(pick(8), '0');
        for (int k = 0; k < digits; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + pick(10));
        }
        if (point == digits) text += '.';
        if (pick(3) != 0) {
            text += pick(2) == 0 ? 'e' : 'E';
            text += std::to_string(exponent(digits));
        }
        return text;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int exponent(int digits) {
        switch (pick(4)) {
            case 0: return pick(41) - 20;
            case 1: return pick(681) - 340;
            case 2: return 300 - digits + pick(20);      // near the largest doubles
            default: return -340 - pick(20) + pick(40);  // subnormals and below
        }
    }
    std::mt19937 random_;
};

TEST(TextToNumber, AgreesWithStrtod) {
    DecimalTexts texts(2024);
    for (int k = 0; k < 200000; ++k) {
        const std::string text = texts.next();
        EXPECT_SAME_DOUBLE(std::strtod(text.c_str(), nullptr), textToNumber(text), text);
    }
}

// The exact decimal values halfway between neighbouring doubles, and texts a
// last digit away from them: the hardest cases for correct rounding.
TEST(TextToNumber, HalfwayValuesAgreeWithStrtod) {
    std::mt19937_64 random(99);
    char exact[1200];
    for (int k = 0; k < 3000; ++k) {
        double low;
        const uint64_t bits = random() & 0x7FEFFFFFFFFFFFFF;
        std::memcpy(&low, &bits, sizeof low);
        const long double halfway = (static_cast<long double>(low) + std::nextafter(low, kInf)) / 2;
        std::snprintf(exact, sizeof exact, "%.800Le", halfway);
        std::string digits(exact, std::strchr(exact, 'e'));
        const std::string exponent = std::strchr(exact, 'e');
        digits.erase(digits.find_last_not_of('0') + 1);
        for (const std::string& text : {digits + exponent, digits + "1" + exponent, digits.substr(0, 20) + exponent}) {
            EXPECT_SAME_DOUBLE(std::strtod(text.c_str(), nullptr), textToNumber(text), text);
        }
    }
}
#endif

// Full-width and "d" spellings read exactly as their ASCII "e" spelling.
TEST(ParseNumberPrefix, MeasuresTheNumberInTheOriginalBytes) {
    struct Case {
        const char* text;
        double value;
        size_t length;
    };
    const Case cases[] = {
        {"8000\xD4\xAA", 8000, 4},  // 8000 then a character
        {" \t1e", 1, 3},            // the bare exponent letter is not taken
        {"2.5d2 yuan", 250, 5},
        {"\xA1\xA1\xA3\xB8\xA3\xB8", 88, 6},  // ideographic space, full-width 88
        {"abc", 0, 0},
        {"-", 0, 0},
        {"", 0, 0},
        {"3 000", 3, 1},
    };
    for (const Case& c : cases) {
        const NumberPrefix p = parseNumberPrefix(c.text);
        EXPECT_EQ(p.value, c.value) << c.text;
        EXPECT_EQ(p.length, c.length) << c.text;
    }
}

TEST(TextToNumber, OtherSpellingsReadAsAscii) {
    const char* texts[] = {"0.16", "-3000.50", "+12345.67", "1.5e-7", "-2.5E+2", "  480", ".005", "7.", "9e300"};
    for (const char* ascii : texts) {
        std::string fullWidth, withD;
        for (const char* c = ascii; *c != '\0'; ++c) {
            fullWidth += *c == ' ' ? std::string("\xA1\xA1") : std::string{'\xA3', static_cast<char>(*c + 0x80)};
            withD += *c == 'e' ? 'd' : *c == 'E' ? 'D' : *c;
        }
        EXPECT_SAME_DOUBLE(textToNumber(ascii), textToNumber(fullWidth), std::string("full-width ") + ascii);
        EXPECT_SAME_DOUBLE(textToNumber(ascii), textToNumber(withD), withD);
    }
}

// ---------------------------------------------------------------------------
// Round to places

struct RoundCase {
    double x;
    int32_t places;
    double expected;
    const char* shown;
};

TEST(RoundToPlaces, Examples) {
    const RoundCase cases[] = {
        {480, 2, 480, "480"},
        {734.128, 2, 734.13, "734.13"},
        {2.675, 2, 2.68, "2.68"},
        {1.005, 2, 1.01, "1.01"},
        {98.765, 2, 98.77, "98.77"},
        {0.125, 2, 0.13, "0.13"},
        {0.124999, 2, 0.12, "0.12"},
        {163.835, 2, 163.84, "163.84"},
        {255.995, 2, 256, "256"},
        {256.025, 2, 256.02, "256.02"},
        {-0.004, 2, -0.0, "0"},
        {2.5, 0, 3, "3"},
        {-2.5, 0, -3, "-3"},
        {0.5, 0, 1, "1"},
        {2.4999999999995, 0, 3, "3"},
        {2.499999999998, 0, 2, "2"},
        {12345.678, 1, 12345.7, "12345.7"},
        {1234.5, -1, 1230, "1230"},
        {15, -1, 20, "20"},
        {4, -1, 0, "0"},
        {-0.0, 2, -0.0, "0"},
        {5e22, -23, 1e23, "1e+023"},
        {1234.5678, 400, 1234.5678, "1234.5678"},
        {1234.5678, INT32_MAX, 1234.5678, "1234.5678"},
        {1e300, 10, 1e300, "1e+300"},
        {-1234.5678, -400, -0.0, "0"},
        {1234.5678, INT32_MIN, 0, "0"},
        {kInf, 2, kInf, "1.#INF"},
        {-kInf, INT32_MIN, -kInf, "-1.#INF"},
    };
    for (const RoundCase& c : cases) {
        const std::string what = "x = " + std::to_string(c.x) + ", places = " + std::to_string(c.places);
        const double rounded = roundToPlaces(c.x, c.places);
        EXPECT_SAME_DOUBLE(c.expected, rounded, what);
        EXPECT_EQ(c.shown, numberToText(rounded)) << what;
        // Places left out mean whole numbers.
        if (c.places == 0) {
            EXPECT_SAME_DOUBLE(c.expected, roundToPlaces(c.x), what + ", places left out");
        }
    }
}

TEST(RoundToPlaces, NotANumberPassesUnchanged) {
    const uint64_t patterns[] = {0x7FF8000000000000, 0xFFF8000000000000, 0x7FF800000000ABCD};
    for (uint64_t pattern : patterns) {
        double nan;
        std::memcpy(&nan, &pattern, sizeof nan);
        EXPECT_EQ(pattern, bitsOf(roundToPlaces(nan, 2))) << std::hex << pattern;
    }
}

// Products of ordinary bases and rates whose cents depend on forming the
// product with a 64-bit significand: in plain double arithmetic the product
// lands on the other side of the half cent. (Rounding to 2 places itself
// gives the same double either way for such amounts: m * 100 fits in 64 bits
// exactly, and r / 100 never ends in a 64-bit tie.)
struct ExtendedProductCase {
    const char* base;
    const char* rate;
    const char* shown;
    const char* shownInPlainDouble;
};

TEST(ExtendedPrecision, ChangesTheCentsOfSomeProducts) {
    const ExtendedProductCase cases[] = {
        {"13663.75", "0.02", "273.27", "273.28"}, {"39075", "0.007", "273.52", "273.53"},
        {"6139", "0.075", "460.42", "460.43"},    {"24562.60", "0.075", "1842.19", "1842.2"},
        {"3807", "0.105", "399.74", "399.73"},    {"35105", "0.105", "3686.02", "3686.03"},
        {"18457", "0.015", "276.86", "276.85"},
    };
    for (const ExtendedProductCase& c : cases) {
        const double base = textToNumber(c.base), rate = textToNumber(c.rate);
        const std::string what = std::string(c.base) + " x " + c.rate;
        EXPECT_EQ(c.shown, numberToText(roundToPlaces(ext::mul(base, rate), 2))) << what;
        const volatile double plainProduct = base * rate;
        EXPECT_EQ(c.shownInPlainDouble, numberToText(roundToPlaces(plainProduct, 2))) << what;
    }
}

// A base of 1e400 is infinity: times a rate of 0 it is the invalid-operation
// not-a-number, times 0.16 it stays infinite; both pass through rounding.
TEST(ExtendedPrecision, InfiniteBaseThroughThePipeline) {
    const double base = textToNumber("1e400");
    EXPECT_EQ("-1.#IND", numberToText(roundToPlaces(ext::mul(base, textToNumber("0")), 2)));
    EXPECT_EQ("1.#INF", numberToText(roundToPlaces(ext::mul(base, textToNumber("0.16")), 2)));
}

}  // namespace
