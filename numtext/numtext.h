// numtext: the three conversions between configuration texts, numbers and
// the texts that the grid shows. Pure functions of their arguments and of
// the x87 control word that ext::resetFloatingPointUnit() sets: no other
// state, no locale, no platform call, no failure. Texts are code-page-936
// (GBK) bytes; a null pointer means the empty text.
//
// Arithmetic follows numtext/extended.h; call ext::resetFloatingPointUnit()
// once before using these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// textToNumber: the longest numeric prefix of the text, as the nearest double.
//   Full-width GBK forms are read as ASCII first: A3B0..A3B9 digits, A3AE ".",
//   A3AB "+", A3AD "-", A3C5/A3E5 "E"/"e", A1A1 ideographic space, and the
//   rest of the A3A1..A3FE block; other double-byte characters end the number.
//   Form: blanks (09..0D, 20), one optional sign, digits with at most one ".",
//   then an optional exponent "e", "E", "d" or "D" with an optional sign and
//   at least one digit. No hex, no "inf", no "nan", no grouping.
//   "480" -> 480        "  3000.50" -> 3000.5   "\t-12.5" -> -12.5
//   "+.5" -> 0.5        "5." -> 5               "12abc" -> 12
//   "abc", "-", ".", "--5", "" -> 0             "1,234.5" -> 1    "3 000" -> 3
//   "0x1A" -> 0         "2.5d2" -> 250          "25D-1" -> 2.5    "7e+" -> 7
//   "-0" -> -0.0        "1e400" -> +inf         "1e-400" -> 0
//   "\xA3\xB1\xA3\xB2\xA3\xAE\xA3\xB5" (full-width 12.5) -> 12.5
//   "5000\xD4\xAA" (5000 then a character) -> 5000
// The result is correctly rounded for texts of any length; beyond the range of
// a double it is an infinity or a zero of the text's sign. A view's text ends
// at its end or at a zero byte, whichever comes first.
double textToNumber(std::string_view text);
double textToNumber(const char* text);

// numberCharAt: the character at text[at] as textToNumber reads it, and the
// bytes that it takes: an ASCII byte as itself; a full-width form as its
// ASCII twin (A3A1..A3FE, and A1A1 the ideographic space as ' ', A1AB "～"
// as '~', A1EE and A1EF as '*'); any other double-byte character, or a lead
// byte at the very end, as 0, which ends a number. The one home of this rule:
// whatever explains a number to the user reads its characters through it.
//   ("6821", 0) -> {'6', 1}    ("\xA3\xB6", 0) (full-width 6) -> {'6', 2}
//   ("\xA1\xA1", 0) -> {' ', 2}    ("\xD4\xAA", 0) (元) -> {0, 2}    ("\xD4", 0) -> {0, 1}
struct NumberChar {
    char ascii;
    size_t size;
};
NumberChar numberCharAt(std::string_view text, size_t at);

// parseNumberPrefix: textToNumber's value, and how many bytes of the text its
// number takes, blanks and full-width forms included (0 when the text holds no
// number). For tools that explain a value to the user.
//   "8000元" -> {8000, 4}    " \t1e" -> {1, 3}    "abc" -> {0, 0}    "-" -> {0, 0}
struct NumberPrefix {
    double value;
    size_t length;
};
NumberPrefix parseNumberPrefix(std::string_view text);

// roundToPlaces: x rounded to N decimal places, halves away from zero, with
// 1e-12 added to the scaled magnitude before the cut (so a scaled value just
// below a half, as 2.675 * 100 is, still rounds up). Zero, infinities and NaN
// come back unchanged; a negative x that rounds to zero gives -0.0.
//   (734.128, 2) -> 734.13   (2.675, 2) -> 2.68    (1.005, 2) -> 1.01
//   (0.125, 2) -> 0.13       (256.025, 2) -> 256.02 (-0.004, 2) -> -0.0
//   (2.5) -> 3               (-2.5) -> -3          (2.499999999998) -> 2
//   (1234.5, -1) -> 1230     (15, -1) -> 20        (12345.678, 1) -> 12345.7
// Any int32_t is accepted. Powers of ten past 10^22 are nearly exact; where
// x scaled by 10^N leaves the double range, x comes back unchanged, and where
// 10^-N does, the result is zero of x's sign.
double roundToPlaces(double x, int32_t places = 0);

// numberToText: the value's exact decimal expansion rounded half away from
// zero to 17 significant digits, then those to 13; plain notation for
// decimal exponents -4..12, otherwise d.ddde+NNN; no trailing zeros, never
// empty. Non-finite values use the classic runtime spellings.
//   480 -> "480"      480.5 -> "480.5"    0.1 + 0.2 -> "0.3"   -0.0 -> "0"
//   1.0 / 3 -> "0.3333333333333"          0.0001 -> "0.0001"   0.00001 -> "1e-005"
//   9999999999999.5 -> "1e+013"           1e100 -> "1e+100"
//   0x1p-20 -> "9.536743164063e-007"      1.0000000000095 -> "1.00000000001"
//   +inf -> "1.#INF"  -inf -> "-1.#INF"   inf * 0 -> "-1.#IND"
//   other quiet NaN -> "1.#QNAN" / "-1.#QNAN"; signalling -> "1.#SNAN" / "-1.#SNAN"
std::string numberToText(double value);

// shortestText: the fewest significant digits (at most 17) that textToNumber
// reads back as the same double, rounded half away from zero; plain notation
// for decimal exponents -4..17. Shows a product as it really is, where
// numberToText's 13 digits would hide which way it rounds.
//   0.1 -> "0.1"    0.1 * 3 -> "0.30000000000000004"    1091.36 -> "1091.36"
//   11761.5 * 0.09 (formed in the extended format) -> "1058.5349999999999"   -2.5e-7 -> "-2.5e-007"
// truncatedText: the first 18 significant digits of the value's exact binary
// expansion, cut, not rounded; the same notation.
//   11761.5 * 0.09 -> "1058.53499999999985"    2.675 -> "2.67499999999999982"
std::string shortestText(double value);
std::string truncatedText(double value);
