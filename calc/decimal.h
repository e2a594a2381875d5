// decimal: exact decimal numbers, for the notes that show a product as the
// file's numbers give it, digit for digit, beside the binary one that the
// program rounds. Private to calc/. No rounding anywhere: a product has all
// the digits of its factors'.
//
//   decimalOf("6821")                     -> 6821
//   decimalOf("\xA3\xB0\xA3\xAE\xA3\xB1\xA3\xB6") (full-width 0.16) -> 0.16
//   decimalOf("2.5e-007")                 -> 2.5e-7       decimalOf("8000元") -> 8000
//   decimalOf("abc")                      -> 0            decimalOf(41 digits) -> nothing
//   plainText(product(11761.50, 0.09))    -> "1058.535"
//   plainText(2.5e-7)                     -> "0.00000025"  plainText(-0) -> "0"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calc_decimal {

// digits x 10^-scale; digits without leading zeros ("" is zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

// The number at the start of a value as textToNumber reads it, exactly:
// full-width forms as their ASCII twins, blanks skipped. Nothing for a text
// that holds more than 40 significant digits, more than a note could show.
std::optional<Decimal> decimalOf(std::string_view text);

Decimal product(const Decimal& a, const Decimal& b);

// Plain notation, with the zeros that end the fraction dropped; "" when that
// would take more than 40 digits.
std::string plainText(const Decimal& d);

}  // namespace calc_decimal
