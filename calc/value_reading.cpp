#include "calc/value_reading.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "calc/value_roles.h"
#include "numtext/numtext.h"
#include "seam/note_text.h"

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
bool isSpace(char32_t c) {
    return c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::vector<Ch> characters(std::string_view s) {
    std::vector<Ch> out;
    for (std::size_t i = 0; i < s.size();) {
        if (note::isEscapeAt(s, i)) {
            const note::Escape e = note::escapeAt(s, i);
            Ch ch = e.printed < 0x80 && e.printed != '?' ? asciiCh(i, note::kEscapeSize, static_cast<char>(e.printed))
                                                         : Ch{i, note::kEscapeSize, Kind::other, 0, 0};
            if (isSpace(e.code)) ch = {i, note::kEscapeSize, Kind::blank, ' ', 0};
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
    Reader(std::string_view written, bool rate) : s_(written), c_(characters(written)), rate_(rate) {}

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
        tail();
        if (!m_.unread.empty()) {
            m_.meant.clear();
        } else if (shift_ != 0) {
            m_.meant = shiftedNumber(m_.meant, shift_);
        }
        return std::move(m_);
    }

private:
    bool is(std::size_t at, Kind k) const { return at < c_.size() && c_[at].kind == k; }
    bool digit(std::size_t at) const { return is(at, Kind::digit); }
    void skip(Kind k) {
        while (is(i_, k)) ++i_;
    }
    std::size_t after(std::size_t at, Kind k) const {
        while (is(at, k)) ++at;
        return at;
    }
    // Digits from `at`: how many, a letter for a digit taken among them where
    // a digit stands on either side.
    // A letter for a digit next to a digit, or before a point and a digit
    // ("O.16"), is one of them.
    std::size_t digitsAt(std::size_t at) const {
        std::size_t n = 0;
        const auto stands = [this](std::size_t p, bool afterDigit) {
            return digit(p) ||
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
            if (digitsAt(sep) != 3 || digit(sep + 3) || is(sep + 3, Kind::lookalike)) break;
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

    void fraction() {
        if (europeanPoint_) return;
        const bool commaPoint = !grouped_ && digits_ > 0 && is(i_, Kind::comma) && digit(i_ + 1);
        const bool widePoint = digits_ > 0 && is(i_, Kind::pointLike) && digit(i_ + 1);
        if (!is(i_, Kind::point) && !commaPoint && !widePoint) return;
        if (commaPoint) found(Way::commaPoint, i_, i_ + 1);
        if (widePoint) found(Way::widePoint, i_, i_ + 1);
        m_.meant += '.';
        ++i_;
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
            if (c.kind == Kind::percent && rate_) {
                found(Way::percent, at, at + 1);
                shift_ -= 2;
            } else if (c.kind == Kind::perMille || c.kind == Kind::perTenThousand) {
                found(c.kind == Kind::perMille ? Way::perMille : Way::perTenThousand, at, at + 1);
                shift_ += c.power;
            } else if (c.kind == Kind::multiplier && (c.ascii == 0 || !blanked || ends)) {
                found(Way::multiplier, at, at + 1);
                shift_ += c.power;
            } else if (blanked) {
                if (c.kind == Kind::digit) unreadFrom(at);
                return;  // a comment after a blank
            } else if (c.kind == Kind::unit) {
                // 元, 元/月: harmless, and what follows it is looked at in turn.
            } else if (c.kind == Kind::comma || c.kind == Kind::listComma) {
                // "0.16,0.08": a second number, which the reader leaves alone.
                const std::size_t next = after(at + 1, Kind::blank);
                if (digit(next) && !secondNumberAt(next)) unreadFrom(at);
                return;
            } else if (c.kind == Kind::joiner || c.kind == Kind::point || c.kind == Kind::pointLike ||
                       c.kind == Kind::sign || c.kind == Kind::apostrophe || c.kind == Kind::currency) {
                if (digit(after(at + 1, Kind::blank)) || is(after(at + 1, Kind::blank), Kind::lookalike))
                    unreadFrom(at);
                return;
            } else if (c.kind == Kind::letter || c.kind == Kind::lookalike || c.kind == Kind::digit ||
                       c.kind == Kind::multiplier) {
                if (!isUnitWord(at)) unreadFrom(at);
                return;
            } else {
                return;  // a remark in brackets, a comment, a word: harmless
            }
            i_ = at + 1;
        }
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
    bool rate_;
    std::size_t i_ = 0;
    std::size_t digits_ = 0;  // taken into the number meant
    int shift_ = 0;
    bool grouped_ = false;  // digit groups set off by separators
    bool europeanPoint_ = false;
    ValueReading m_;
};

}  // namespace

ValueReading readValue(std::string_view written, bool rate) { return Reader(written, rate).read(); }

std::string shiftedNumber(const std::string& number, int places) {
    if (number.find_first_of("eEdD") != std::string::npos) {
        const double x = textToNumber(number), scale = std::pow(10.0, std::abs(places));  // exact up to 10^22
        return numberToText(places < 0 ? x / scale : x * scale);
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
    return number.substr(0, signs) + out;
}

}  // namespace calc_reading
