#include "calc/sentences.h"

#include "calc/words.h"
#include "numtext/numtext.h"

namespace calc_sentences {

using namespace calc_words;
using calc_names::WrongForm;
using calc_reading::ValueReading;
using calc_reading::Way;
using calc_reading::WayFound;

std::string onLine(int line) { return kLineBefore + std::to_string(line) + kLineAfter; }
std::string joinedSentence(int line, const std::string& what) {
    return onLine(line) + kJoinedBefore + what + kJoinedAfter + what + kOwnLineAfter;
}
std::string bracketed(const char* section) { return std::string("[") + section + "]"; }
std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string quoted(const ScannedKey& key) {
    if (key.written.empty()) return quoted(key.value);
    return quoted(key.written) + kOpenParen + kForeignReadAs + quoted(key.value) + kCloseParen;
}
std::string where(const ConfigKey& k) { return bracketed(k.section) + " " + k.key; }

// ---- Misreads: how a clerk types a number that the reader takes for another --

// Why the reader reads a value otherwise than meant, in the clerk's words.
std::string reasonFor(const WayFound& w, bool rate) {
    switch (w.way) {
        case Way::thousands: return kNoThousands;
        case Way::commaPoint: return kCommaAsPoint;
        case Way::widePoint: return kWidePoint;
        case Way::blankInNumber: return kNoBlankInNumber;
        case Way::letterForDigit:
            return kDigitAsLetterBefore + std::string(1, w.digit) + kDigitAsLetterAfter + quoted(w.written);
        case Way::currency: return kNoCurrencyBefore + quoted(w.written);
        case Way::percent: return kNoPercent;
        case Way::perMille:
        case Way::perTenThousand:
            if (rate) return w.way == Way::perMille ? kNoPerMille : kNoPerTenThousand;
            break;
        case Way::invisible: return kInvisibleInNumber;
        case Way::foreignDigit: return quoted(w.written) + kForeignDigitAfter + quoted(std::string(1, w.digit));
        case Way::twice: return quoted(w.written) + kTwiceAfter;
        case Way::multiplier: break;
    }
    return kNoMultiplierBefore + quoted(w.written) + kNoMultiplierAfter;
}

// "… 读作 8：数里不要用千位分隔符。请写 8000。", or where what follows the
// number leaves it open, "… 读作 0.16：数后面的 "0.08" 没有读到。请检查，只写一个数。",
// or where the number meant is beyond a double, "… 读作 1：数里不要写 "k"，要写出整个数。
// 这样写出的数超出了数的范围：请检查。"
std::string misreadSentence(const std::string& said, double read, const ValueReading& meant, bool rate) {
    std::string text = said + kReadAs + numberToText(read) + kColon;
    for (std::size_t w = 0; w < meant.ways.size(); ++w) text += (w ? kComma : "") + reasonFor(meant.ways[w], rate);
    if (!meant.meant.empty()) return text + kWriteIt + meant.meant + kFullStop;
    if (meant.beyondRange) return text + kMeantBeyondRange;
    if (meant.unread.empty()) return text + kCheckOneNumber;
    return text + (meant.ways.empty() ? "" : kComma) + kUnreadBefore + quoted(meant.unread) + kUnreadAfter +
           kCheckOneNumber;
}

// ---- Lines that mean what the reader does not read ----------------------------

// "第 3 行的 医保基数＝6821 用了全角的 "＝"：请改成半角的 "="。"
// "第 3 行的 生育基数:6821 用了 ":"：请改成 "="。"
std::string wideSentence(const ScannedKey& line, const WrongForm& form) {
    if (!form.fullWidth)
        return onLine(line.line) + kOwn + line.name + kUsedBefore + quoted(form.open) + kChangeTo +
               quoted(form.narrowOpen) + kFullStop;
    std::string text = onLine(line.line) + kOwn + line.name + kWideBefore + quoted(form.open);
    if (form.close) text += kAnd + quoted(form.close);
    text += kWideAfter + quoted(form.narrowOpen);
    if (form.narrowClose) text += kAnd + quoted(form.narrowClose);
    return text + kFullStop;
}

}  // namespace calc_sentences
