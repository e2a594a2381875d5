// value_reading: what number a clerk meant by a value, beside what the reader
// takes it for. Private to calc/: the analysis asks it of every value that
// it checks.
//
// A value is a closed grammar. These shapes are silent, read as written:
//
//   shape                                        examples
//   blanks, a number                             "6821"  " 0.16 "  ".008"  "+0.16"  "2.5e3"  "０．１６"
//   ... a unit that does not scale it            "6821元"  "6821 元/月"  "6821块"  "6821RMB"
//   ... a comment after a blank, ";" or "#"      "6821 下限"  "6821;下限 2025"  "0.16 # 单位"
//   ... a remark in brackets                     "6821（下限）"  "6821(2025 年)"  "6821【注】"
//   ... a date after a comma or a blank          "6821，2025年7月起"  "6821 2025年7月"  "6821, 2025-07"
//   ... words after a comma                      "6821，下限"
//   ... a second number with a point of its own  "0.16,0.08"
//
// Shapes that the reader reads as another number than the one meant, each a
// Way, with the number meant ("请写 …"):
//
//   "8,000" "6'821" "1.234.567,50"  thousands      "11761,50"          commaPoint
//   "0。16" "0·16" "0点08"          widePoint      "6 821" "11761 .50" blankInNumber
//   "68O1" "0.l6" "２〇２5"         letterForDigit "￥6821"            currency
//   "1.17615万" "6.8k" "1.2w"       multiplier     "0.5%" "16 %"       percent (a rate)
//   "8‰"                            perMille       "80‱"               perTenThousand
//   "68<U+200D>21" "<U+200E>6821"   invisible: a character that shows as nothing stands in the number
//
// Every other character after the number is harmless only when no digit,
// point, sign or multiplier follows it before a comment or remark starts;
// otherwise what follows is `unread`, and no number is advised:
//
//   "0.16 0.08"  "6821-8000"  "6821～8000"  "6千8百"  "6821五"  "0.16e"  "0丶08"  "6821 +5"
//
// Shapes with two readings get no number either (`meant` is ""):
//
//   "0.16¹" "²0.16" (a character that code page 936 lacks, which Windows reads
//   as a digit: foreignDigit)      "16%%" (a sign given twice: twice)
//
// Nor does a number meant that no double holds (beyondRange):
//
//   "1kkkk…k" (a multiplier 120 times)  "1,000,…,000" (400 digits)  "1,000e400"  "0.000…1%"
//
// A value whose line is followed by one that holds only a number ("11761."
// and "50") lost a line end in its middle: the analysis looks (isBareNumber).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calc_reading {

// The ways in which the reader reads a number otherwise than it was meant.
enum class Way {
    thousands,       // "8,000", "6'821", "1.234.567,50"
    commaPoint,      // "11761,50": a comma for the point
    widePoint,       // "0。16", "0·16", "0点08": another character for the point
    blankInNumber,   // "6 821", "11761 .50": blanks inside the number
    letterForDigit,  // "68O1", "0.l6": a letter that looks like a digit
    currency,        // "￥6821": a currency sign before the number
    multiplier,      // "1.17615万", "6.8k"
    percent,         // a rate "0.5%"
    perMille,        // "8‰"
    perTenThousand,  // "80‱"
    invisible,       // a character that shows as nothing, before or inside the number
    foreignDigit,    // "0.16¹": a character that 936 lacks, read as a digit, a point or a sign
    twice,           // "16%%": a sign that scales the number, given again
};

struct WayFound {
    Way way;
    std::string written;  // the character(s) as the value writes them, where the sentence quotes them
    char digit = 0;       // letterForDigit: the digit that the letter stands for; foreignDigit: what it reads as
};

struct ValueReading {
    bool number = false;  // the value holds a number as the clerk reads it, or as the reader does
    // The number meant, in ASCII, as the clerk would write it correctly: the
    // digits as written, the point where meant; "" where the value can be
    // read in more than one way (unread, foreignDigit, twice).
    std::string meant;
    std::vector<WayFound> ways;
    // What follows the number and could be part of it but is not read: a
    // digit after a blank, a letter, an operator before a digit. A note text,
    // trimmed; "" for none.
    std::string unread;
    // The number meant lies beyond what a double holds ("1kkk…k", 400 digits
    // set off in groups, "1,000e400", "0.000…1%" below the smallest): `meant`
    // is "", for no such number can be written.
    bool beyondRange = false;

    // Whether the reader, which reads `read`, takes the value for another
    // number than the clerk wrote.
    bool misread(double read) const;
};

// `written`: the value as the file writes it (a note text: GBK, with an
// escape for a character that GBK lacks). `rate`: a percent sign is read as
// part of a rate's number, and says nothing of a base.
ValueReading readValue(std::string_view written, bool rate);

// Whether a text holds only a number, as the lost half of a value does:
// "50", ".50", "０５", "761.50". Blanks around it are allowed.
bool isBareNumber(std::string_view text);

// Whether a number text reads as a double that is neither infinite nor, for
// a digit other than 0 before its exponent, zero: a number that can be
// advised, for it can be written.
//   "6821" -> true   "1e400" -> false   "1e-400" -> false   "0e999" -> true
bool withinRange(const std::string& number);

// The number text moved by `places` decimal places, digits as written but
// for the zeros that end its fraction; "" where that leaves a double's range:
//   ("16", -2) -> "0.16"    ("0.5", -2) -> "0.005"    ("1.17615", 4) -> "11761.5"    ("80", -4) -> "0.008"
//   ("1", 400) -> ""        ("1", -400) -> ""         ("1e300", 16) -> ""
std::string shiftedNumber(const std::string& number, int places);

}  // namespace calc_reading
