#include "calc/value_reading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "calc/value_roles.h"
#include "numtext/numtext.h"
#include "seam/note_text.h"
#include "seam/visible_text.h"

namespace calc_reading {
namespace {

struct Ch {
    std::size_t at, size;  // bytes of the written text
    Kind kind;
    char ascii;  // the digit, or the ASCII character that it stands for; 0 for none
    int power;   // multiplier and per-mille signs: the power of ten
};

Ch asciiCh(std::size_t at, std::size_t size, char c) {
    Ch ch{at, size, Kind::other, c, 0};
    if (c >= '0' && c <= '9') {
        ch.kind = Kind::digit;
    } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
        ch.kind = Kind::blank;
    } else if (c == 'O' || c == 'o') {
        ch = {at, size, Kind::lookalike, '0', 0};
    } else if (c == 'l' || c == 'I') {
        ch = {at, size, Kind::lookalike, '1', 0};
    } else if (c == 'k' || c == 'K' || c == 'w' || c == 'W') {
        ch.kind = Kind::multiplier;
        ch.power = c == 'k' || c == 'K' ? 3 : 4;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        ch.kind = Kind::letter;
    } else {
        struct Punct {
            char c;
            Kind kind;
        };
        static constexpr Punct kPunct[] = {
            {'+', Kind::sign},        {'-', Kind::sign},    {'.', Kind::point},    {',', Kind::comma},
            {'\'', Kind::apostrophe}, {'%', Kind::percent}, {'$', Kind::currency}, {'(', Kind::open},
            {'[', Kind::open},        {'{', Kind::open},    {'<', Kind::open},     {';', Kind::comment},
            {'#', Kind::comment},     {'*', Kind::joiner},  {'/', Kind::joiner},   {'~', Kind::joiner},
            {':', Kind::joiner},      {'_', Kind::joiner},  {'=', Kind::joiner},
        };
        for (const Punct& p : kPunct)
            if (p.c == c) ch.kind = p.kind;
    }
    return ch;
}

// Unicode spaces that a UTF-8 or UTF-16 file may hold, which GBK lacks.
bool isSpace(char32_t c) { return c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F; }

std::vector<Ch> characters(std::string_view s) {
    std::vector<Ch> out;
    for (std::size_t i = 0; i < s.size();) {
        if (note::isEscapeAt(s, i)) {
            // What the clerk sees is not what Windows reads: a footnote
            // sign "¹" reads as the digit 1, which is no digit of the clerk's.
            const note::Escape e = note::escapeAt(s, i);
            const char printed = e.printed < 0x80 ? static_cast<char>(e.printed) : 0;
            const bool numeric = (printed >= '0' && printed <= '9') || printed == '.' || printed == '+' ||
                                 printed == '-' || printed == 'e' || printed == 'E';
            Ch ch{i, note::kEscapeSize, numeric ? Kind::foreignNumeric : Kind::other, printed, 0};
            if (isSpace(e.code)) ch = {i, note::kEscapeSize, Kind::blank, ' ', 0};
            if (visible::showsNothing(e.code)) ch = {i, note::kEscapeSize, Kind::invisible, printed, 0};
            if (e.code == 0x2031) ch = {i, note::kEscapeSize, Kind::perTenThousand, 0, -4};  // ‱
            out.push_back(ch);
            i += note::kEscapeSize;
        } else {
            const NumberChar c = numberCharAt(s, i);
            Ch ch = c.ascii ? asciiCh(i, c.size, c.ascii) : Ch{i, c.size, Kind::other, 0, 0};
            for (const GbkRole& r : kGbkRoles)
                if (c.size == 2 && s.compare(i, 2, r.bytes) == 0) ch = {i, 2, r.kind, r.ascii, r.power};
            out.push_back(ch);
            i += c.size;
        }
    }
    return out;
}

// A walk over the characters, building the number meant.
class Reader {
public:
    Reader(std::string_view written, bool rate) : s_(written), rate_(rate) {
        // A character that shows as nothing is not the clerk's: the walk
        // passes it by, and where it stood says whether it split the number.
        for (const Ch& ch : characters(written)) {
            if (ch.kind == Kind::invisible)
                hidden_.push_back(ch);
            else
                c_.push_back(ch);
        }
    }

    ValueReading read() {
        skip(Kind::blank);
        if (is(i_, Kind::currency)) {
            found(Way::currency, i_, i_ + 1);
            ++i_;
            skip(Kind::blank);
        }
        if (is(i_, Kind::sign)) m_.meant += c_[i_++].ascii;
        integerPart();
        fraction();
        if (digits_ == 0) return {};
        m_.number = true;
        exponent();
        const std::size_t numberEnd = i_ < c_.size() ? c_[i_].at : s_.size();
        for (const Ch& h : hidden_) {
            if (h.at < numberEnd) {
                m_.ways.push_back({Way::invisible, std::string(s_.substr(h.at, h.size))});
                break;
            }
        }
        tail();
        const bool twoReadings = std::any_of(m_.ways.begin(), m_.ways.end(), [](const WayFound& w) {
            return w.way == Way::foreignDigit || w.way == Way::twice;
        });
        if (!m_.unread.empty() || twoReadings) {
            m_.meant.clear();
        } else {
            if (shift_ != 0) m_.meant = shiftedNumber(m_.meant, shift_);
            // Digits that no double holds ("1kkk…", a long run of groups,
            // "1,000e400") are no number to advise.
            if (m_.meant.empty() || !withinRange(m_.meant)) {
                m_.meant.clear();
                m_.beyondRange = true;
            }
        }
        return std::move(m_);
    }

private:
    bool is(std::size_t at, Kind k) const { return at < c_.size() && c_[at].kind == k; }
    bool digit(std::size_t at) const { return is(at, Kind::digit); }
    // A character that code page 936 lacks, which Windows reads as a digit.
    bool foreignDigitAt(std::size_t at) const {
        return is(at, Kind::foreignNumeric) && c_[at].ascii >= '0' && c_[at].ascii <= '9';
    }
    void skip(Kind k) {
        while (is(i_, k)) ++i_;
    }
    std::size_t after(std::size_t at, Kind k) const {
        while (is(at, k)) ++at;
        return at;
    }
    // Digits from `at`, as the reader counts them: a letter for a digit taken
    // among them where a digit stands on either side, or before a point and a
    // digit ("O.16"); a character that Windows reads as a digit too.
    std::size_t digitsAt(std::size_t at) const {
        std::size_t n = 0;
        const auto stands = [this](std::size_t p, bool afterDigit) {
            return digit(p) || foreignDigitAt(p) ||
                   (is(p, Kind::lookalike) && (afterDigit || digit(p + 1) || (is(p + 1, Kind::point) && digit(p + 2))));
        };
        while (stands(at + n, n > 0 && digit(at + n - 1))) ++n;
        return n;
    }
    std::string text(std::size_t from, std::size_t to) const {
        const std::size_t begin = c_[from].at, end = to < c_.size() ? c_[to].at : s_.size();
        return std::string(s_.substr(begin, end - begin));
    }
    void found(Way way, std::size_t from, std::size_t to, char digit = 0) {
        for (const WayFound& w : m_.ways)
            if (w.way == way && w.written == text(from, to)) return;
        m_.ways.push_back({way, text(from, to), digit});
    }
    void takeDigits(std::size_t n) {
        for (std::size_t end = i_ + n; i_ < end; ++i_) {
            if (c_[i_].kind == Kind::lookalike) found(Way::letterForDigit, i_, i_ + 1, c_[i_].ascii);
            if (c_[i_].kind == Kind::foreignNumeric) found(Way::foreignDigit, i_, i_ + 1, c_[i_].ascii);
            m_.meant += c_[i_].ascii;
            ++digits_;
        }
    }

    // Digit groups of three, set off by a separator: "8,000", "6 821", "6'821".
    // Not after a leading zero, and the first group is one to three digits.
    void integerPart() {
        const std::size_t first = digitsAt(i_);
        const bool grouped = first > 0 && first <= 3 && c_[i_].ascii != '0';
        takeDigits(first);
        if (grouped && europeanGroups()) return;
        while (grouped) {
            std::size_t sep = i_;
            Way way = Way::thousands;
            if (is(sep, Kind::blank)) {
                sep = after(sep, Kind::blank);
                way = Way::blankInNumber;
            } else if (is(sep, Kind::comma) || is(sep, Kind::apostrophe)) {
                ++sep;
            } else {
                break;
            }
            if (digitsAt(sep) != 3 || digit(sep + 3) || is(sep + 3, Kind::lookalike) || dateAt(sep)) break;
            found(way, i_, way == Way::blankInNumber ? i_ + 1 : sep);
            grouped_ = true;
            i_ = sep;
            takeDigits(3);
        }
    }

    // "1.234.567" or "6.821,50": points between groups of three, a comma for
    // the point. One such group alone ("6.821") is a decimal number.
    bool europeanGroups() {
        std::size_t at = i_, groups = 0;
        while (is(at, Kind::point) && digitsAt(at + 1) == 3 && !digit(at + 4)) at += 4, ++groups;
        const bool comma = is(at, Kind::comma) && digit(at + 1);
        if (groups == 0 || (groups < 2 && !comma)) return false;
        found(Way::thousands, i_, i_ + 1);
        while (i_ < at) {
            ++i_;
            takeDigits(3);
        }
        if (comma) {
            found(Way::commaPoint, i_, i_ + 1);
            m_.meant += '.';
            ++i_;
            takeDigits(digitsAt(i_));
        }
        europeanPoint_ = true;
        return true;
    }

    // The point, or a character typed for it, and the digits after it. Blanks
    // around a point between digits ("11761 .50") are in the number too; a
    // comma followed by a date ("6821,2025年") is not a point.
    void fraction() {
        if (europeanPoint_) return;
        const std::size_t at = digits_ > 0 ? after(i_, Kind::blank) : i_;
        const bool point = is(at, Kind::point), pointLike = is(at, Kind::pointLike);
        const std::size_t next = digits_ > 0 && (point || pointLike) ? after(at + 1, Kind::blank) : at + 1;
        const bool blanked = at > i_ || next > at + 1;
        const bool commaPoint = !blanked && !grouped_ && digits_ > 0 && is(at, Kind::comma) && digit(next) &&
                                !dateAt(next) && !yearAt(next);
        const bool widePoint = digits_ > 0 && pointLike && digit(next);
        if (blanked && !((point || pointLike) && digitsAt(next) > 0)) return;
        if (!point && !commaPoint && !widePoint) return;
        if (blanked) found(Way::blankInNumber, at > i_ ? i_ : at + 1, at > i_ ? i_ + 1 : at + 2);
        if (commaPoint) found(Way::commaPoint, at, at + 1);
        if (widePoint) found(Way::widePoint, at, at + 1);
        m_.meant += '.';
        i_ = next;
        takeDigits(digitsAt(i_));
    }

    // As the reader reads it: e, E, d or D, a sign, at least one digit.
    void exponent() {
        const char e = i_ < c_.size() ? c_[i_].ascii : 0;
        if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return;
        const std::size_t sign = is(i_ + 1, Kind::sign) ? 1 : 0;
        if (!digit(i_ + 1 + sign)) return;
        for (std::size_t at = i_; at <= i_ + sign; ++at) m_.meant += c_[at].ascii;
        i_ += 1 + sign;
        while (digit(i_)) m_.meant += c_[i_++].ascii;
    }

    // What follows the number: signs that scale it, harmless text, or text
    // that could be part of it.
    void tail() {
        while (i_ < c_.size()) {
            const std::size_t at = after(i_, Kind::blank);
            const bool blanked = at > i_;
            if (at == c_.size()) return;
            const Ch& c = c_[at];
            const bool ends = at + 1 == c_.size() || is(at + 1, Kind::blank) || is(at + 1, Kind::unit);
            if ((c.kind == Kind::percent && rate_) || c.kind == Kind::perMille || c.kind == Kind::perTenThousand) {
                if (scaled_) found(Way::twice, at, at + 1);
                scaled_ = true;
                found(c.kind == Kind::percent    ? Way::percent
                      : c.kind == Kind::perMille ? Way::perMille
                                                 : Way::perTenThousand,
                      at, at + 1);
                shift_ += c.kind == Kind::percent ? -2 : c.power;
            } else if (c.kind == Kind::multiplier && (c.ascii == 0 || !blanked || ends)) {
                found(Way::multiplier, at, at + 1);
                shift_ += c.power;
            } else if (c.kind == Kind::unit) {
                // 元, 元/月: harmless, and what follows it is looked at in turn.
            } else if (blanked) {
                // A comment or a date after a blank; anything else is looked
                // at as any other character.
                if (!remarkAt(at - 1) && numericBeforeRemark(at)) unreadFrom(at);
                return;
            } else if (c.kind == Kind::comma || c.kind == Kind::listComma) {
                // "0.16,0.08": a second number, which the reader leaves alone;
                // "6821，2025年7月起": a date.
                const std::size_t next = after(at + 1, Kind::blank);
                if ((digit(next) && !secondNumberAt(next) && !dateAt(next)) || (!digit(next) && numericAt(next)))
                    unreadFrom(at);
                return;
            } else if (c.kind == Kind::open || c.kind == Kind::comment) {
                return;  // a remark in brackets, a comment
            } else if (c.kind == Kind::letter || c.kind == Kind::lookalike || c.kind == Kind::digit ||
                       c.kind == Kind::multiplier) {
                if (!dateAt(at) && !isUnitWord(at)) unreadFrom(at);
                return;
            } else {
                // Any other character: harmless only where nothing that could
                // be part of the number follows it before a remark starts.
                if (numericBeforeRemark(at)) unreadFrom(at);
                return;
            }
            i_ = at + 1;
        }
    }

    // What could be part of a number: a digit, a point or a sign before a
    // digit, a multiplier, a character that Windows reads as a digit.
    bool numericAt(std::size_t at) const {
        if (digit(at) || is(at, Kind::multiplier) || is(at, Kind::foreignNumeric)) return true;
        const bool joins = is(at, Kind::point) || is(at, Kind::pointLike) || is(at, Kind::sign) ||
                           is(at, Kind::joiner) || is(at, Kind::currency) || is(at, Kind::apostrophe);
        const std::size_t next = after(at + 1, Kind::blank);
        return joins && (digit(next) || is(next, Kind::lookalike) || foreignDigitAt(next));
    }

    // From the character at `at` on, something that could be part of the
    // number before a remark starts.
    bool numericBeforeRemark(std::size_t at) const {
        for (std::size_t p = at; p < c_.size(); ++p) {
            if (p > at && remarkAt(p)) return false;
            if (numericAt(p)) return true;
        }
        return false;
    }

    // Where a comment or remark starts: ";", "#", a bracket; a blank or a
    // comma before a word or a date.
    bool remarkAt(std::size_t at) const {
        if (is(at, Kind::comment) || is(at, Kind::open)) return true;
        if (!is(at, Kind::blank) && !is(at, Kind::comma) && !is(at, Kind::listComma)) return false;
        const std::size_t next = after(at + 1, Kind::blank);
        return wordAt(next) || dateAt(next) || is(next, Kind::comment) || is(next, Kind::open) ||
               (is(at, Kind::blank) && (is(next, Kind::comma) || is(next, Kind::listComma)) && remarkAt(next));
    }

    // A word: letters, or a Chinese character that is no punctuation (GBK's
    // rows A1-A9 hold the punctuation, the symbols and the full-width forms).
    bool wordAt(std::size_t at) const {
        if (is(at, Kind::letter) || is(at, Kind::lookalike) || is(at, Kind::unit) || is(at, Kind::dateMark))
            return true;
        if (!is(at, Kind::other) || c_[at].size != 2) return false;
        const auto lead = static_cast<unsigned char>(s_[c_[at].at]);
        return lead < 0xA1 || lead > 0xA9;
    }

    // A date: digits and 年, 月, 日 or 号 ("2025年7月"), or a year, "-" or
    // "/" and a month ("2025-07", "2025/7/1").
    bool dateAt(std::size_t at) const {
        std::size_t n = 0;
        while (digit(at + n)) ++n;
        if (n == 0) return false;
        if (is(at + n, Kind::dateMark)) return true;
        const char sep = at + n < c_.size() ? c_[at + n].ascii : 0;
        return n == 4 && (sep == '-' || sep == '/') && digit(at + n + 1) && !digit(at + n + 3);
    }

    // "6821,2025": a year after a comma, or four decimal places; which is
    // meant cannot be told.
    bool yearAt(std::size_t at) const {
        std::size_t n = 0;
        while (digit(at + n)) ++n;
        const char a = c_[at].ascii, b = n > 1 ? c_[at + 1].ascii : 0;
        return n == 4 && ((a == '1' && b == '9') || (a == '2' && b == '0'));
    }

    // A number with a point of its own after a comma: "0.08" in "0.16,0.08".
    bool secondNumberAt(std::size_t at) const {
        std::size_t end = at;
        while (digit(end)) ++end;
        return is(end, Kind::point) && digit(end + 1);
    }

    // RMB, CNY, yuan: units written in letters.
    bool isUnitWord(std::size_t at) const {
        static constexpr const char* kWords[] = {"rmb", "cny", "yuan"};
        for (const char* w : kWords) {
            std::size_t n = 0;
            while (w[n] && at + n < c_.size() && (c_[at + n].ascii | 0x20) == w[n]) ++n;
            if (!w[n] && !(at + n < c_.size() && (is(at + n, Kind::letter) || is(at + n, Kind::lookalike))))
                return true;
        }
        return false;
    }

    void unreadFrom(std::size_t at) {
        std::size_t end = c_.size();
        while (end > at && is(end - 1, Kind::blank)) --end;
        m_.unread = text(at, end);
    }

    std::string_view s_;
    std::vector<Ch> c_;
    std::vector<Ch> hidden_;  // the characters that show as nothing
    bool rate_;
    std::size_t i_ = 0;
    std::size_t digits_ = 0;  // taken into the number meant
    int shift_ = 0;
    bool scaled_ = false;   // a percent, per-mille or per-ten-thousand sign seen
    bool grouped_ = false;  // digit groups set off by separators
    bool europeanPoint_ = false;
    ValueReading m_;
};

}  // namespace

bool withinRange(const std::string& number) {
    const double x = textToNumber(number);
    const std::size_t end = std::min(number.find_first_of("eEdD"), number.size());
    return std::isfinite(x) && (x != 0 || number.find_first_of("123456789") >= end);
}

ValueReading readValue(std::string_view written, bool rate) { return Reader(written, rate).read(); }

bool ValueReading::misread(double read) const {
    return number && (!unread.empty() || (!ways.empty() && (meant.empty() || textToNumber(meant) != read)));
}

bool isBareNumber(std::string_view text) {
    std::size_t digits = 0, points = 0, others = 0;
    for (const Ch& c : characters(text)) {
        digits += c.kind == Kind::digit;
        points += c.kind == Kind::point || c.kind == Kind::pointLike;
        others += c.kind != Kind::digit && c.kind != Kind::point && c.kind != Kind::pointLike && c.kind != Kind::blank;
    }
    return digits > 0 && points <= 1 && others == 0;
}

std::string shiftedNumber(const std::string& number, int places) {
    if (number.find_first_of("eEdD") != std::string::npos) {
        const double x = textToNumber(number), scale = std::pow(10.0, std::abs(places));  // exact up to 10^22
        const double shifted = places < 0 ? x / scale : x * scale;
        return std::isfinite(shifted) && (shifted != 0 || x == 0) ? numberToText(shifted) : "";
    }
    const std::size_t signs = number.find_first_not_of("+-");
    const std::size_t point = std::min(number.find('.'), number.size());
    std::string digits = number.substr(signs, point - signs) + number.substr(std::min(point + 1, number.size()));
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(point - signs) + places;
    if (at < 1) digits.insert(0, static_cast<std::size_t>(1 - at), '0'), at = 1;
    if (static_cast<std::size_t>(at) > digits.size()) digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
    std::string out = digits.substr(0, static_cast<std::size_t>(at));
    out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
    std::string fraction = digits.substr(static_cast<std::size_t>(at));
    fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    if (!fraction.empty()) out += "." + fraction;
    out.insert(0, number, 0, signs);
    return withinRange(out) ? out : "";
}

}  // namespace calc_reading
