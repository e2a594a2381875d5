// value_reading: what number a clerk meant by a value, beside what the reader
// takes it for. Private to calc/: the analysis asks it of every value that
// it checks.
//
// The reader takes the longest number at the start of a value and ignores the
// rest. The clerk may have meant more: a thousands separator, a blank between
// digit groups, a decimal comma, a multiplier word or a per-mille sign, a
// letter typed for a digit. The text after a number is harmless only when it
// cannot change the number meant: blanks, a unit that does not scale it
// ("元", "元/月", "块"), a comment after a blank or a ";", a remark in
// brackets. Anything else that could be part of the number is `unread`.
//
//   "8,000"        -> meant "8000",      ways {thousands}
//   "6 821"        -> meant "6821",      ways {blankInNumber}
//   "1.17615万"    -> meant "11761.5",   ways {multiplier "万"}
//   "8‰" (a rate)  -> meant "0.008",     ways {perMille "‰"}
//   "68O1"         -> meant "6801",      ways {letterForDigit "O"}
//   "0.5%" (rate)  -> meant "0.005",     ways {percent}
//   "6821元"       -> meant "6821",      no ways (harmless text after it)
//   "0.16 0.08"    -> meant "",          unread "0.08"
//   "abc"          -> number false
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calc_reading {

// The ways in which the reader reads a number otherwise than it was meant.
enum class Way {
    thousands,       // "8,000", "6'821", "1.234.567,50"
    commaPoint,      // "11761,50": a comma for the point
    widePoint,       // "0。16", "0·16": another character for the point
    blankInNumber,   // "6 821": digit groups set off by blanks
    letterForDigit,  // "68O1", "0.l6": a letter that looks like a digit
    currency,        // "￥6821": a currency sign before the number
    multiplier,      // "1.17615万", "6.8k"
    percent,         // a rate "0.5%"
    perMille,        // "8‰"
    perTenThousand,  // "80‱"
};

struct WayFound {
    Way way;
    std::string written;  // the character(s) as the value writes them, where the sentence quotes them
    char digit = 0;       // letterForDigit: the digit that the letter stands for
};

struct ValueReading {
    bool number = false;  // the value holds a number as the clerk reads it
    // The number meant, in ASCII, as the clerk would write it correctly: the
    // digits as written, the point where meant; "" where what follows the
    // number leaves it open (unread).
    std::string meant;
    std::vector<WayFound> ways;
    // What follows the number and could be part of it but is not read: a
    // digit after a blank, a letter, an operator before a digit. A note text,
    // trimmed; "" for none.
    std::string unread;
};

// `written`: the value as the file writes it (a note text: GBK, with an
// escape for a character that GBK lacks). `rate`: a percent sign is read as
// part of a rate's number, and says nothing of a base.
ValueReading readValue(std::string_view written, bool rate);

// The number text moved by `places` decimal places, digits as written but
// for the zeros that end its fraction:
//   ("16", -2) -> "0.16"    ("0.5", -2) -> "0.005"    ("1.17615", 4) -> "11761.5"    ("80", -4) -> "0.008"
std::string shiftedNumber(const std::string& number, int places);

}  // namespace calc_reading
