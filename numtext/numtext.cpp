#include "numtext/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "numtext/extended.h"

namespace {

constexpr int kExactPowers = 23;  // 10^0 .. 10^22 are doubles
constexpr double kPowersOfTen[kExactPowers] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// ---------------------------------------------------------------------------
// Text to number

constexpr int kEndOfNumber = -1;

// GBK double-byte characters that read as one ASCII byte. Any other pair
// stays as it is, and since its first byte is 0x80 or more it ends a number.
int fullWidthToAscii(unsigned lead, unsigned trail) {
    if (lead == 0xA1) {
        if (trail == 0xA1) return ' ';
        if (trail == 0xAB) return '~';
        if (trail == 0xEE || trail == 0xEF) return '*';
    }
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return static_cast<int>(trail - 0x80);
    return kEndOfNumber;
}

// Walks the normalised copy without making it: the parse only ever needs the
// next character and a few characters of lookahead.
class NormalisedText {
public:
    explicit NormalisedText(std::string_view text)
        : at_(reinterpret_cast<const unsigned char*>(text.data())), end_(at_ + text.size()) {}

    int peek() const {
        if (at_ == end_) return kEndOfNumber;
        if (*at_ < 0x80) return *at_;
        if (at_ + 1 == end_) return kEndOfNumber;  // a lone first byte is dropped and ends the text
        return fullWidthToAscii(at_[0], at_[1]);
    }
    // The bytes of the character at hand: one, or a pair.
    size_t size() const { return *at_ < 0x80 || at_ + 1 == end_ ? 1 : 2; }
    // Only called after peek() gave a character.
    void advance() { at_ += *at_ < 0x80 ? 1 : 2; }
    const char* position() const { return reinterpret_cast<const char*>(at_); }

private:
    const unsigned char* at_;
    const unsigned char* end_;
};

bool isBlank(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(int c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// A double lies halfway between two neighbours only at decimal values of at
// most 767 significant digits. Keeping more than that, plus one nonzero digit
// standing for everything dropped, leaves every rounding decision unchanged.
constexpr int kKeptDigits = 780;
// Exponents beyond this are already far outside a double's range; clamping
// them keeps the arithmetic small whatever the text says.
constexpr int64_t kExponentClamp = 1'000'000'000;
// Decimal exponents of the first significant digit outside this range give
// infinity (at least 1e309) or zero (below 1e-324, under half the smallest
// subnormal).
constexpr int64_t kMaxFiniteExponent = 308;
constexpr int64_t kMinNonzeroExponent = -324;

struct Decimal {
    bool negative = false;
    char digits[kKeptDigits + 1];  // significant digits, first one nonzero
    int count = 0;                 // digits kept, including the stand-in digit
    int64_t firstExponent = 0;     // decimal exponent of digits[0]
};

// Appends one significant digit, keeping the first kKeptDigits exactly.
void keepDigit(Decimal& d, int c, bool& dropped) {
    if (d.count < kKeptDigits) {
        d.digits[d.count++] = static_cast<char>(c);
    } else if (c != '0' && !dropped) {
        d.digits[d.count++] = '1';
        dropped = true;
    }
}

// Reads the mantissa; returns false when it has no digit at all.
bool readMantissa(NormalisedText& text, Decimal& d) {
    bool anyDigit = false, seenPoint = false, dropped = false;
    int64_t integerDigits = 0;    // significant digits before the point
    int64_t zerosAfterPoint = 0;  // zeros after the point before the first significant digit
    for (int c = text.peek();; c = text.peek()) {
        if (isDigit(c)) {
            anyDigit = true;
            if (d.count > 0 || c != '0') keepDigit(d, c, dropped);
            if (!seenPoint && d.count > 0) ++integerDigits;
            if (seenPoint && d.count == 0) ++zerosAfterPoint;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        text.advance();
    }
    d.firstExponent = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
    return anyDigit;
}

// Reads "e[sign]digits" if it is there in full; otherwise consumes nothing.
int64_t readExponent(NormalisedText& text) {
    NormalisedText ahead = text;
    if (!isExponentLetter(ahead.peek())) return 0;
    ahead.advance();
    bool negative = false;
    if (ahead.peek() == '+' || ahead.peek() == '-') {
        negative = ahead.peek() == '-';
        ahead.advance();
    }
    if (!isDigit(ahead.peek())) return 0;
    int64_t value = 0;
    for (int c = ahead.peek(); isDigit(c); c = ahead.peek()) {
        if (value < kExponentClamp) value = value * 10 + (c - '0');
        ahead.advance();
    }
    text = ahead;
    return negative ? -value : value;
}

char* writeInteger(char* out, int64_t value) {
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = reversed[--n];
    return out;
}

// Up to 15 digits are an exact double, and so is 10^k up to 10^22: one
// multiplication or division of the two in plain double is then correctly
// rounded (an extended step here would round twice). Typical rates and bases
// all take this path.
constexpr int kExactDigits = 15;

bool exactQuotientOrProduct(const Decimal& d, double& value) {
    if (d.count > kExactDigits) return false;
    const int64_t scale = d.firstExponent - (d.count - 1);
    if (scale <= -kExactPowers || scale >= kExactPowers) return false;
    int64_t whole = 0;
    for (int k = 0; k < d.count; ++k) whole = whole * 10 + (d.digits[k] - '0');
    const double power = kPowersOfTen[scale < 0 ? -scale : scale];
    value = scale < 0 ? static_cast<double>(whole) / power : static_cast<double>(whole) * power;
    return true;
}

// The nearest double to the magnitude d denotes. from_chars rounds correctly
// whatever the length, and reads no locale.
double nearestDouble(const Decimal& d) {
    if (d.count == 0 || d.firstExponent < kMinNonzeroExponent) return 0.0;
    if (d.firstExponent > kMaxFiniteExponent) return std::numeric_limits<double>::infinity();
    double value = 0.0;
    if (exactQuotientOrProduct(d, value)) return value;
    char text[kKeptDigits + 24];
    std::memcpy(text, d.digits, static_cast<size_t>(d.count));
    char* end = text + d.count;
    *end++ = 'e';
    end = writeInteger(end, d.firstExponent - (d.count - 1));
    if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range)
        return d.firstExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return value;
}

// ---------------------------------------------------------------------------
// Round to places

constexpr double kRoundingAddend = 1e-12;
constexpr double kHalf = 0.5;
constexpr int64_t kBeyondDoubleRange = 400;

// 10^n for n >= 0. Past 10^22 the power is built by squaring in the extended
// format: its few roundings stay far below half a unit in a double's last place.
double powerOfTen(int64_t n) {
    if (n < kExactPowers) return kPowersOfTen[n];
    if (n > kBeyondDoubleRange) return std::numeric_limits<double>::infinity();
    long double power = 1, square = 10;
    for (; n != 0; n >>= 1) {
        if (n & 1) power *= square;
        square *= square;
    }
    return static_cast<double>(power);
}

// i + 1 when the fraction of z is a half or more, else i (z >= 0, finite).
double roundHalfUp(double z) {
    const double i = std::trunc(z);
    return z - i >= kHalf ? i + 1 : i;
}

double roundMagnitude(double m, int32_t places) {
    if (places == 0) return roundHalfUp(ext::add(m, kRoundingAddend));
    const double p = powerOfTen(places > 0 ? int64_t{places} : -int64_t{places});
    if (places > 0) {
        const double y = ext::mul(m, p);
        // A scale past the double range leaves no fraction to cut.
        if (!std::isfinite(y)) return m;
        return ext::div(roundHalfUp(ext::add(y, kRoundingAddend)), p);
    }
    if (!std::isfinite(p)) return 0.0;
    const double y = ext::div(m, p);
    return ext::mul(roundHalfUp(ext::add(y, kRoundingAddend)), p);
}

// ---------------------------------------------------------------------------
// Number to text

// A natural number of up to kLimbs 32-bit limbs, least significant first.
// Large enough for M * 5^341 (subnormals) and for M * 2^971 (the largest doubles).
class Natural {
public:
    explicit Natural(uint64_t value) {
        limbs_[0] = static_cast<uint32_t>(value);
        limbs_[1] = static_cast<uint32_t>(value >> 32);
        size_ = limbs_[1] != 0 ? 2 : 1;
    }

    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (int k = 0; k < size_; ++k) {
            carry += uint64_t{limbs_[k]} * factor;
            limbs_[k] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) limbs_[size_++] = static_cast<uint32_t>(carry);
    }

    // Floor of the quotient.
    void divide(uint32_t divisor) {
        uint64_t remainder = 0;
        for (int k = size_ - 1; k >= 0; --k) {
            remainder = remainder << 32 | limbs_[k];
            limbs_[k] = static_cast<uint32_t>(remainder / divisor);
            remainder %= divisor;
        }
        trim();
    }

    void shiftLeft(int bits) {
        const int whole = bits / 32, part = bits % 32;
        limbs_[size_] = 0;
        for (int k = size_; k >= 0; --k) {
            const uint32_t high = limbs_[k] << part;
            const uint32_t low = part != 0 && k > 0 ? limbs_[k - 1] >> (32 - part) : 0;
            limbs_[k + whole] = high | low;
        }
        for (int k = 0; k < whole; ++k) limbs_[k] = 0;
        size_ += whole + 1;
        trim();
    }

    // Floor of the quotient by 2^bits.
    void shiftRight(int bits) {
        const int whole = bits / 32, part = bits % 32;
        if (whole >= size_) {
            size_ = 1;
            limbs_[0] = 0;
            return;
        }
        for (int k = 0; k + whole < size_; ++k) {
            const uint32_t low = limbs_[k + whole] >> part;
            const uint32_t high = part != 0 && k + whole + 1 < size_ ? limbs_[k + whole + 1] << (32 - part) : 0;
            limbs_[k] = low | high;
        }
        size_ -= whole;
        trim();
    }

    // Only meaningful once the value fits in 64 bits.
    uint64_t low64() const { return size_ > 1 ? uint64_t{limbs_[1]} << 32 | limbs_[0] : limbs_[0]; }

private:
    void trim() {
        while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    }

    static constexpr int kLimbs = 40;
    uint32_t limbs_[kLimbs + 1];
    int size_;
};

constexpr uint32_t kFivePowerStep = 1220703125;  // 5^13, the largest power of 5 below 2^32
constexpr int kFiveExponentStep = 13;
constexpr uint32_t kTenPowerStep = 1000000000;  // 10^9
constexpr int kTenExponentStep = 9;

uint32_t smallPower(uint32_t base, int n) {
    uint32_t power = 1;
    while (n-- > 0) power *= base;
    return power;
}

uint64_t smallPower10(int n) {
    uint64_t power = 1;
    while (n-- > 0) power *= 10;
    return power;
}

// floor(b * log10(2)), exact for |b| <= 1650.
int floorLog10Pow2(int b) { return (b * 78913) >> 18; }

constexpr int kTruncatedDigits = 18;
constexpr uint64_t kEighteenDigits = 100000000000000000;  // 10^17, the smallest 18-digit number
constexpr uint64_t kSeventeenDigits = kEighteenDigits / 10;
constexpr uint64_t kThirteenDigits = 1000000000000;  // 10^12

// The first 18 significant digits of a positive finite double's exact
// expansion, truncated. Rounding half away from zero to 17 digits looks at the
// 18th digit and nothing after it, so these are all that both roundings need.
struct Truncated {
    uint64_t digits;  // 10^17 <= digits < 10^18
    int exponent;     // decimal exponent of the first digit
};

Truncated truncatedDigits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
    const int e = biased == 0 ? -1074 : biased - 1075;  // v = m * 2^e
    int topBit = 63;
    while ((m >> topBit) == 0) --topBit;
    // The estimate is the first digit's exponent or one less, never more, so
    // the scaled value has 18 or 19 digits.
    int exponent = floorLog10Pow2(e + topBit);
    const int s = kTruncatedDigits - 1 - exponent;
    Natural n(m);
    if (s >= 0) {  // floor(m * 5^s * 2^(e + s))
        for (int k = s; k > 0; k -= kFiveExponentStep)
            n.multiply(k >= kFiveExponentStep ? kFivePowerStep : smallPower(5, k));
        if (e + s >= 0)
            n.shiftLeft(e + s);
        else
            n.shiftRight(-(e + s));
    } else {  // v is an integer here: floor(m * 2^e / 10^-s)
        n.shiftLeft(e);
        for (int k = -s; k > 0; k -= kTenExponentStep)
            n.divide(k >= kTenExponentStep ? kTenPowerStep : smallPower(10, k));
    }
    uint64_t digits = n.low64();
    if (digits >= kEighteenDigits * 10) {
        digits /= 10;
        ++exponent;
    }
    return {digits, exponent};
}

// Rounds away `dropped` decimal digits, half away from zero; a carry into a
// new digit raises the exponent and keeps the digit count.
uint64_t dropDigits(uint64_t digits, int dropped, uint64_t smallestKept, int& exponent) {
    const uint64_t unit = smallPower10(dropped);
    uint64_t kept = digits / unit;
    if (digits % unit >= unit / 2) ++kept;
    if (kept == smallestKept * 10) {
        kept = smallestKept;
        ++exponent;
    }
    return kept;
}

constexpr int kShownDigits = 13;
constexpr int kMinPlainExponent = -4;
constexpr int kMaxPlainExponent = 12;
constexpr int kMaxExactPlainExponent = 17;  // shortestText and truncatedText: every integer below 10^18 plain

// `count` digits (the first nonzero) as text: plain notation for decimal
// exponents kMinPlainExponent..maxPlain, otherwise d.ddde+NNN; trailing zeros
// of the fraction dropped.
std::string digitsText(bool negative, uint64_t kept, int count, int exponent, int maxPlain) {
    char digits[kTruncatedDigits];
    uint64_t rest = kept;
    for (int k = count - 1; k >= 0; --k, rest /= 10) digits[k] = static_cast<char>('0' + rest % 10);
    int used = count;
    while (used > 1 && digits[used - 1] == '0') --used;

    char text[48];
    char* out = text;
    if (negative) *out++ = '-';
    if (exponent >= 0 && exponent <= maxPlain) {
        const int integerDigits = exponent + 1;
        for (int k = 0; k < integerDigits; ++k) *out++ = k < used ? digits[k] : '0';
        if (used > integerDigits) *out++ = '.';
        for (int k = integerDigits; k < used; ++k) *out++ = digits[k];
    } else if (exponent < 0 && exponent >= kMinPlainExponent) {
        *out++ = '0';
        *out++ = '.';
        for (int k = exponent + 1; k < 0; ++k) *out++ = '0';
        for (int k = 0; k < used; ++k) *out++ = digits[k];
    } else {
        *out++ = digits[0];
        if (used > 1) *out++ = '.';
        for (int k = 1; k < used; ++k) *out++ = digits[k];
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    }
    return std::string(text, out);
}

std::string nonFiniteText(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
    constexpr uint64_t kQuietBit = uint64_t{1} << 51;
    constexpr uint64_t kIndefinite = 0xFFF8000000000000;  // what invalid x86 arithmetic gives
    const std::string sign = std::signbit(value) ? "-" : "";
    if ((bits & kFraction) == 0) return sign + "1.#INF";
    if (bits == kIndefinite) return "-1.#IND";
    return sign + ((bits & kQuietBit) != 0 ? "1.#QNAN" : "1.#SNAN");
}

}  // namespace

NumberChar numberCharAt(std::string_view text, size_t at) {
    const NormalisedText reader(text.substr(at));
    const int c = reader.peek();
    return {c == kEndOfNumber ? '\0' : static_cast<char>(c), reader.size()};
}

NumberPrefix parseNumberPrefix(std::string_view text) {
    NormalisedText reader(text);
    while (isBlank(reader.peek())) reader.advance();
    Decimal d;
    if (reader.peek() == '+' || reader.peek() == '-') {
        d.negative = reader.peek() == '-';
        reader.advance();
    }
    if (!readMantissa(reader, d)) return {0.0, 0};
    d.firstExponent += readExponent(reader);
    const double magnitude = nearestDouble(d);
    return {d.negative ? -magnitude : magnitude, static_cast<size_t>(reader.position() - text.data())};
}

double textToNumber(std::string_view text) { return parseNumberPrefix(text).value; }

double textToNumber(const char* text) {
    return textToNumber(text != nullptr ? std::string_view(text) : std::string_view());
}

double roundToPlaces(double x, int32_t places) {
    if (x == 0 || !std::isfinite(x)) return x;
    const double rounded = roundMagnitude(std::fabs(x), places);
    return std::signbit(x) ? -rounded : rounded;
}

std::string numberToText(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return "0";
    const Truncated t = truncatedDigits(std::fabs(value));
    int exponent = t.exponent;
    const uint64_t seventeen = dropDigits(t.digits, 1, kSeventeenDigits, exponent);
    const uint64_t thirteen = dropDigits(seventeen, 4, kThirteenDigits, exponent);

    return digitsText(std::signbit(value), thirteen, kShownDigits, exponent, kMaxPlainExponent);
}

std::string shortestText(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return "0";
    const double magnitude = std::fabs(value);
    const Truncated t = truncatedDigits(magnitude);
    for (int count = 1;; ++count) {
        int exponent = t.exponent;
        const uint64_t kept = count == kTruncatedDigits
                                  ? t.digits
                                  : dropDigits(t.digits, kTruncatedDigits - count, smallPower10(count - 1), exponent);
        std::string text = digitsText(false, kept, count, exponent, kMaxExactPlainExponent);
        if (count >= 17 || textToNumber(text) == magnitude) return (std::signbit(value) ? "-" : "") + text;
    }
}

std::string truncatedText(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return "0";
    const Truncated t = truncatedDigits(std::fabs(value));
    return digitsText(std::signbit(value), t.digits, kTruncatedDigits, t.exponent, kMaxExactPlainExponent);
}
