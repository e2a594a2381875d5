// sentences: the pieces of the findings' sentences that name a line, quote a
// value or explain a misread. Private to calc/: the analysis (report.cpp)
// builds its findings of them. Note texts (seam/note_text.h), GBK.
//
//   onLine(3)                                   -> "第 3 行"
//   quoted(<"²0.16", read as "20.16">)          -> "\"²0.16\"（含 GBK 里没有的字符，读作 \"20.16\"）"
//   misreadSentence(said, 8, <"8,000">, false)  -> said + " 读作 8：数里不要用千位分隔符。请写 8000。"
//   wideSentence(<line 3 "医保基数＝6821">, ＝)  -> "第 3 行的 医保基数＝6821 用了全角的 \"＝\"：请改成半角的 \"=\"。"
#pragma once

#include <string>

#include "calc/calc.h"
#include "calc/names.h"
#include "calc/value_reading.h"

namespace calc_sentences {

std::string onLine(int line);
std::string bracketed(const char* section);
std::string quoted(const std::string& text);
// A value as the file writes it, and what the reader reads where that differs.
std::string quoted(const ScannedKey& key);
// "[一档费率] 养老.单位"
std::string where(const ConfigKey& k);

// Why the reader reads a value otherwise than meant, in the clerk's words.
std::string reasonFor(const calc_reading::WayFound& w, bool rate);

// `said` and what the reader read, why, and the number meant where one
// reading is plain; else a request to check.
std::string misreadSentence(const std::string& said, double read, const calc_reading::ValueReading& meant, bool rate);

// "第 2 行把 医保基数 和别的字写在了一行里：请把 医保基数 另起一行。"
std::string joinedSentence(int line, const std::string& what);

// A line that uses another character for "=", "[" or "]".
std::string wideSentence(const ScannedKey& line, const calc_names::WrongForm& form);

}  // namespace calc_sentences
