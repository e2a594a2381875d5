/*
 * Reads the number that starts a value into exact digits and a scale, multiplies two such numbers
 * digit by digit, and writes a result in plain notation. decimalOf leaves digits without leading
 * zeros, and product keeps them that way.
 */
#include "calc/decimal.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "numtext/numtext.h"

namespace calc_decimal {

std::optional<Decimal> decimalOf(std::string_view text) {
    const NumberPrefix prefix = parseNumberPrefix(text);
    std::string ascii;
    for (std::size_t i = 0; i < prefix.length;) {
        const NumberChar c = numberCharAt(text, i);
        if (static_cast<unsigned char>(c.ascii) > 0x20) ascii += c.ascii;  // blanks skipped
        i += c.size;
    }
    Decimal d;
    std::size_t i = 0;
    if (i < ascii.size() && (ascii[i] == '-' || ascii[i] == '+')) d.negative = ascii[i++] == '-';
    bool point = false;
    // Every digit after the first point adds one to the scale: "11761.50" gives digits "1176150"
    // with scale 2.
    for (; i < ascii.size() && (std::isdigit(static_cast<unsigned char>(ascii[i])) || ascii[i] == '.'); ++i) {
        if (ascii[i] == '.') {
            point = true;
        } else {
            d.digits += ascii[i];
            if (point) ++d.scale;
        }
    }
    // Anything left after the digits is read as an exponent letter, and a negative exponent raises
    // the scale. For example, "2.5e-007" gives "25" at scale 1, then 1 + 7 = 8. The cap stops
    // exponent * 10 from overflowing.
    if (i < ascii.size()) {  // the exponent: e, E, d or D, a sign, digits
        const bool minus = ascii[++i] == '-';
        long exponent = 0;
        for (i += ascii[i] == '-' || ascii[i] == '+'; i < ascii.size(); ++i)
            exponent = std::min(exponent * 10 + (ascii[i] - '0'), 100000L);
        d.scale += static_cast<int>(minus ? exponent : -exponent);
    }
    // Leading zeros are dropped, and so are trailing zeros in the fraction: digits "1176150" at
    // scale 2 become "117615" at scale 1.
    d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size()));
    while (d.scale > 0 && !d.digits.empty() && d.digits.back() == '0') d.digits.pop_back(), --d.scale;
    if (d.digits.size() > 40) return std::nullopt;
    return d;
}

Decimal product(const Decimal& a, const Decimal& b) {
    Decimal p;
    p.negative = a.negative != b.negative;
    p.scale = a.scale + b.scale;
    // Digit pair i, j adds into place i + j + 1, and place 0 takes the last carry. For example,
    // 117615 x 9 = 1058535 at scale 1 + 2 = 3. A zero factor leaves digits empty, which plainText
    // prints as "0" whatever the sign.
    std::vector<int> sum(a.digits.size() + b.digits.size(), 0);
    for (std::size_t i = a.digits.size(); i-- > 0;)
        for (std::size_t j = b.digits.size(); j-- > 0;) sum[i + j + 1] += (a.digits[i] - '0') * (b.digits[j] - '0');
    for (std::size_t k = sum.size(); k-- > 1;) {
        sum[k - 1] += sum[k] / 10;
        sum[k] %= 10;
    }
    for (int digit : sum) p.digits += static_cast<char>('0' + digit);
    p.digits.erase(0, std::min(p.digits.find_first_not_of('0'), p.digits.size()));
    return p;
}

std::string plainText(const Decimal& d) {
    if (d.digits.empty()) return "0";
    std::string digits = d.digits;
    int scale = d.scale;
    while (scale > 0 && digits.back() == '0') digits.pop_back(), --scale;
    if (scale < 0) digits.append(static_cast<std::size_t>(-scale), '0'), scale = 0;
    if (digits.size() > 40 || scale > 40) return {};
    // Zeros are padded so that one digit precedes the point: "25" at scale 8 becomes "000000025",
    // then "0.00000025".
    if (static_cast<int>(digits.size()) <= scale)
        digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    if (scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
    return (d.negative ? "-" : "") + digits;
}

}  // namespace calc_decimal
