// The analysis behind the marks, the notes and tarvesk-table --check: what
// the reader's scan of the file says about each of the 26 lookups.
#include "calc/calc.h"
#include "calc/invisible.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "calc/tables.h"
#include "calc/words.h"
#include "numtext/numtext.h"
#include "seam/gbk_bytes.h"

namespace {

using namespace calc_tables;
using namespace calc_words;

std::string onLine(int line) { return kLineBefore + std::to_string(line) + kLineAfter; }
std::string bracketed(const char* section) { return std::string("[") + section + "]"; }
std::string quoted(const std::string& text) { return "\"" + text + "\""; }
// A value as the file writes it, and what the reader reads where that differs:
// "²0.16"（含 GBK 里没有的字符，读作 "20.16"）. A note text (seam/note_text.h).
std::string quoted(const ScannedKey& key) {
    if (key.written.empty()) return quoted(key.value);
    return quoted(key.written) + kOpenParen + kForeignReadAs + quoted(key.value) + kCloseParen;
}
// "[一档费率] 养老.单位"
std::string where(const ConfigKey& k) { return bracketed(k.section) + " " + k.key; }

// The characters of a GBK name: a lead byte takes the byte after it along.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t size = gbk::isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, size));
        i += size;
    }
    return out;
}

// Two different names one character apart: one added, dropped or changed
// ("医疗基数" and "医保基数", "养老单位" and "养老.单位").
bool oneEditApart(std::string_view a, std::string_view b) {
    if (a == b) return false;
    std::vector<std::string_view> x = characters(a), y = characters(b);
    if (x.size() < y.size()) std::swap(x, y);
    if (x.size() - y.size() > 1) return false;
    std::size_t front = 0;
    while (front < y.size() && x[front] == y[front]) ++front;
    std::size_t back = 0;
    while (back < y.size() - front && x[x.size() - 1 - back] == y[y.size() - 1 - back]) ++back;
    return front + back + 1 >= x.size();
}

bool isConfigSection(const std::string& name) {
    for (const ConfigKey& k : configKeys())
        if (name == k.section) return true;
    return false;
}

bool isKeyOf(const std::string& section, const std::string& key) {
    for (const ConfigKey& k : configKeys())
        if (section == k.section && key == k.key) return true;
    return false;
}

// A name that Tarvesk reads in some section.
bool isKnownKey(const std::string& key) {
    for (const ConfigKey& k : configKeys())
        if (key == k.key) return true;
    return false;
}

// The first section of a name in a reading: the only one that the reader
// searches. The first entry holds the keys above any section line.
const ScannedSection* firstSection(const ProfileReading& reading, const char* name) {
    for (std::size_t i = 1; i < reading.sections.size(); ++i)
        if (reading.sections[i].name == name) return &reading.sections[i];
    return nullptr;
}

const ScannedKey* firstKey(const ScannedSection& section, const char* name) {
    for (const ScannedKey& key : section.keys)
        if (key.name == name) return &key;
    return nullptr;
}

struct Located {
    const ProfileReading* reading = nullptr;
    const ScannedSection* section = nullptr;
    const ScannedKey* key = nullptr;
};

// Where the program finds a lookup's value: the first reading that gives a
// non-empty one; else the first where the key stands; else the first where
// its section does.
Located locate(const ProfileScan& scan, const ConfigKey& k) {
    Located found;
    for (const ProfileReading& reading : scan.readings) {
        const ScannedSection* section = firstSection(reading, k.section);
        if (!section) continue;
        const ScannedKey* key = firstKey(*section, k.key);
        if (key && !key->value.empty()) return {&reading, section, key};
        if (!found.section || (key && !found.key)) found = {&reading, section, key};
    }
    return found;
}

// The other section of the same tier: "一档费率" for "一档基数". Names are
// compared as texts: the same literal can sit at two addresses.
const char* siblingSection(const ConfigKey& k) {
    for (const Tier& tier : kTiers) {
        if (std::strcmp(k.section, tier.baseSection) == 0) return tier.rateSection;
        if (std::strcmp(k.section, tier.rateSection) == 0) return tier.baseSection;
    }
    return "";
}

// The reader takes a comment line (";..." or "#...") for a key of that name,
// which no lookup asks for: harmless, and not worth a note.
bool isComment(const std::string& name) { return !name.empty() && (name[0] == ';' || name[0] == '#'); }

// What a missing or unusable value gives.
const char* consequence(const ConfigKey& k) { return k.isBase ? kBaseCounts : kRateCounts; }

bool isBlankAfterNumber(std::string_view rest) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(rest[i]);
        if (b <= 0x20) continue;
        if (b == 0xA1 && i + 1 < rest.size() && static_cast<unsigned char>(rest[i + 1]) == 0xA1) {
            ++i;  // the ideographic space
            continue;
        }
        return false;
    }
    return true;
}

// ---- Misreads: how a clerk types a number that the reader takes for another --

// A character of a value as the clerk means it inside a number: a full-width
// form stands for its ASCII twin, as the reader takes it too; the ideographic
// full stop, which a Chinese input method gives for ".", is kept apart, since
// the reader ends the number there.
struct Glyph {
    char ascii = 0;  // the character, or 0 for any other
    bool ideographicStop = false;
    std::size_t size = 1;  // bytes that it takes in the value
};

Glyph glyphAt(std::string_view s, std::size_t i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {static_cast<char>(b), false, 1};
    if (i + 1 >= s.size()) return {0, false, 1};
    const unsigned char t = static_cast<unsigned char>(s[i + 1]);
    if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) return {static_cast<char>(t - 0x80), false, 2};
    if (b == 0xA1 && t == 0xA1) return {' ', false, 2};  // the ideographic space
    return {0, b == 0xA1 && t == 0xA3, 2};
}

// The ways of writing a number that the reader reads as another, each with
// the words that tell the clerk so.
enum class Misread { thousands, commaPoint, widePoint, percent };
struct MisreadWords {
    Misread way;
    const char* reason;
};
constexpr MisreadWords kMisreadWords[] = {
    {Misread::thousands, kNoThousands},    // "8,000", "11,761.50", "８，０００"
    {Misread::commaPoint, kCommaAsPoint},  // "11761,50", "0，09"
    {Misread::widePoint, kWidePoint},      // "0。16", "6821。5"
    {Misread::percent, kNoPercent},        // a rate: "0.5%", "1%", "０．８％", "16%"
};

const char* reasonFor(Misread way) {
    for (const MisreadWords& w : kMisreadWords)
        if (w.way == way) return w.reason;
    return "";
}

// "0.5" -> "0.005", "16" -> "0.16": the point two places to the left, the
// digits as written.
std::string hundredth(const std::string& number) {
    if (number.find_first_of("eEdD") != std::string::npos) return numberToText(textToNumber(number) / 100);
    const std::size_t signs = number.find_first_not_of("+-");
    const std::size_t point = std::min(number.find('.'), number.size());
    std::string digits = number.substr(signs, point - signs) + number.substr(std::min(point + 1, number.size()));
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(point - signs) - 2;
    if (at < 1) digits.insert(0, static_cast<std::size_t>(1 - at), '0'), at = 1;
    std::string out = digits.substr(0, static_cast<std::size_t>(at));
    out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
    if (static_cast<std::size_t>(at) < digits.size()) out += "." + digits.substr(static_cast<std::size_t>(at));
    return number.substr(0, signs) + out;
}

// The number that the clerk plainly wrote, in ASCII, and the ways in which the
// reader reads it otherwise; no ways where the text reads as written. Text
// after the number that cannot be part of it ("元", a comment, blanks) is no
// way: it stays a note.
//   "8,000" -> {"8000", thousands}    "0。16" -> {"0.16", widePoint}    "6821元" -> {}
struct Meant {
    std::string number;
    std::vector<Misread> ways;
};

Meant meantNumber(std::string_view value, bool rate) {
    std::vector<Glyph> g;
    for (std::size_t i = 0; i < value.size(); i += g.back().size) g.push_back(glyphAt(value, i));
    const auto is = [&g](std::size_t at, char c) { return at < g.size() && g[at].ascii == c; };
    const auto digit = [&g](std::size_t at) { return at < g.size() && g[at].ascii >= '0' && g[at].ascii <= '9'; };
    const auto blank = [&g](std::size_t at) {
        return at < g.size() && (g[at].ascii == ' ' || (g[at].ascii >= '\t' && g[at].ascii <= '\r'));
    };
    Meant m;
    std::size_t i = 0;
    while (blank(i)) ++i;
    if (is(i, '+') || is(i, '-')) m.number += g[i++].ascii;
    const std::size_t first = i;
    while (digit(i)) m.number += g[i++].ascii;
    // Groups of three after one to three digits that do not start with 0.
    if (i > first && i - first <= 3 && g[first].ascii != '0') {
        while (is(i, ',') && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4)) {
            for (std::size_t d = i + 1; d <= i + 3; ++d) m.number += g[d].ascii;
            i += 4;
            if (m.ways.empty()) m.ways.push_back(Misread::thousands);
        }
    }
    const bool commaPoint = m.ways.empty() && is(i, ',') && digit(i + 1);
    const bool widePoint = i < g.size() && g[i].ideographicStop && digit(i + 1);
    if (is(i, '.') || commaPoint || widePoint) {
        if (commaPoint) m.ways.push_back(Misread::commaPoint);
        if (widePoint) m.ways.push_back(Misread::widePoint);
        m.number += '.';
        ++i;
        while (digit(i)) m.number += g[i++].ascii;
    }
    if (m.number.find_first_of("0123456789") == std::string::npos) return {};
    if (is(i, 'e') || is(i, 'E') || is(i, 'd') || is(i, 'D')) {
        const std::size_t sign = is(i + 1, '+') || is(i + 1, '-') ? 1 : 0;
        if (digit(i + 1 + sign)) {
            for (std::size_t e = i; e <= i + sign; ++e) m.number += g[e].ascii;
            for (i += 1 + sign; digit(i);) m.number += g[i++].ascii;
        }
    }
    while (blank(i)) ++i;
    if (rate && is(i, '%')) {
        m.number = hundredth(m.number);
        m.ways.push_back(Misread::percent);
    }
    return m;
}

// ---- Full-width punctuation from an input method ----------------------------

// A key line that the reader takes for a key of another name: "医保基数＝6821"
// has no "=", and "［二档基数］" opens no section. What it would be with the
// half-width forms, and the full-width characters that it holds.
struct WideForm {
    const char* open;   // GBK
    const char* close;  // nullptr: a separator
    const char* narrowOpen;
    const char* narrowClose;
};
constexpr WideForm kWideEqualsSign = {"\xA3\xBD" /* ＝ */, nullptr, "=", nullptr};
constexpr WideForm kWideBrackets[] = {
    {"\xA3\xDB" /* ［ */, "\xA3\xDD" /* ］ */, "[", "]"},
    {"\xA1\xBE" /* 【 */, "\xA1\xBF" /* 】 */, "[", "]"},
};

// Blanks, the ideographic space among them, trimmed from both ends.
std::string_view trimmedName(std::string_view s) {
    for (;;) {
        if (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
            s.remove_prefix(1);
        else if (s.size() >= 2 && s.substr(0, 2) == "\xA1\xA1")
            s.remove_prefix(2);
        else if (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
            s.remove_suffix(1);
        else if (s.size() >= 2 && s.substr(s.size() - 2) == "\xA1\xA1" && characters(s).back() == "\xA1\xA1")
            s.remove_suffix(2);
        else
            return s;
    }
}

// Where a whole character `c` first stands in a GBK text, or npos.
std::size_t findCharacter(std::string_view s, std::string_view c) {
    std::size_t at = 0;
    for (std::string_view ch : characters(s)) {
        if (ch == c) return at;
        at += ch.size();
    }
    return std::string_view::npos;
}

// The key that a line "name＝value" means: "医保基数＝6821" -> "医保基数".
std::string wideKeyName(const std::string& line) {
    const std::size_t at = findCharacter(line, kWideEqualsSign.open);
    return at == std::string_view::npos ? std::string()
                                        : std::string(trimmedName(std::string_view(line).substr(0, at)));
}

// The section that a line "［name］" or "【name】" means, and its brackets.
std::pair<std::string, const WideForm*> wideSectionName(const std::string& line) {
    for (const WideForm& form : kWideBrackets) {
        if (findCharacter(line, form.open) != 0) continue;
        const std::size_t close = findCharacter(line, form.close);
        if (close == std::string::npos) continue;
        const std::size_t open = std::strlen(form.open);
        return {std::string(trimmedName(std::string_view(line).substr(open, close - open))), &form};
    }
    return {{}, nullptr};
}

// "第 3 行的 医保基数＝6821 用了全角的 "＝"：请改成半角的 "="。"
std::string wideSentence(const ScannedKey& line, const WideForm& form) {
    std::string text = onLine(line.line) + kOwn + line.name + kWideBefore + quoted(form.open);
    if (form.close) text += kAnd + quoted(form.close);
    text += kWideAfter + quoted(form.narrowOpen);
    if (form.narrowClose) text += kAnd + quoted(form.narrowClose);
    return text + kFullStop;
}

class Analysis {
public:
    explicit Analysis(const ProfileScan& scan) : scan_(scan) {
        for (const ProfileReading& reading : scan_.readings) incomplete_ = incomplete_ || !reading.complete;
    }

    ConfigReport run() {
        if (scan_.tooLarge) {
            add(true, 0, allKeys(), kFileTooLarge);
            return std::move(report_);
        }
        if (!scan_.readable) {
            add(true, 0, allKeys(), kUnreadable);
            return std::move(report_);
        }
        fileNotes();
        const auto& keys = configKeys();
        for (int i = 0; i < kConfigKeyCount; ++i) {
            if (i == 0 || std::strcmp(keys[i].section, keys[i - 1].section) != 0) checkSection(i);
            if (missingSection_)
                report_.unchecked.set(i, incomplete_);
            else
                checkKey(i);
        }
        repeatsAndStrays();
        return std::move(report_);
    }

private:
    static std::bitset<kConfigKeyCount> allKeys() { return std::bitset<kConfigKeyCount>().set(); }

    void add(bool problem, int line, std::bitset<kConfigKeyCount> keys, std::string text) {
        report_.findings.push_back({problem, line, keys, std::move(text)});
    }

    void fileNotes() {
        switch (scan_.encoding) {
            case ProfileEncoding::utf8: add(false, 0, {}, kSavedAsUtf8); break;
            case ProfileEncoding::utf8WithMark: add(false, 0, {}, kSavedAsUtf8WithMark); break;
            case ProfileEncoding::utf16le:
            case ProfileEncoding::utf16be: add(false, 0, {}, kSavedAsUtf16); break;
            case ProfileEncoding::codePage936: break;
        }
        if (incomplete_) add(false, 0, {}, kTooBig);
    }

    // At a section's first key: the whole section missing is one problem. In
    // a file too big to scan whole, a section not seen may lie past the part
    // scanned, where the reader finds it: nothing is said of it.
    void checkSection(int first) {
        const ConfigKey& k = configKeys()[first];
        missingSection_ = true;
        for (const ProfileReading& reading : scan_.readings)
            if (firstSection(reading, k.section)) missingSection_ = false;
        if (!missingSection_ || incomplete_) return;
        std::bitset<kConfigKeyCount> keys;
        for (int i = first; i < kConfigKeyCount && std::strcmp(configKeys()[i].section, k.section) == 0; ++i)
            keys.set(i);
        std::string text = kNoSectionBefore + bracketed(k.section) + (k.isBase ? kNoSectionBases : kNoSectionRates);
        int line = 0;
        if (const ScannedSection* like = sectionSpelledLike(k.section)) {
            text += onLine(like->line) + kOwn + bracketed(like->name.c_str()) + kIsItBefore + bracketed(k.section) +
                    kIsItAfter + bracketed(k.section) + kFullStop;
        } else if (const auto [wide, form] = wideSectionLine(k.section); wide) {
            text += wideSentence(*wide, *form);
            line = wide->line;
        } else {
            text += kAddLine + bracketed(k.section) + kAddSectionAfter;
        }
        add(true, line, keys, text);
    }

    const ScannedSection* sectionSpelledLike(const char* name) {
        for (const ProfileReading& reading : scan_.readings) {
            for (std::size_t i = 1; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                if (!isConfigSection(s.name) && oneEditApart(s.name, name)) return &s;
            }
        }
        return nullptr;
    }

    // A line "［一档基数］" anywhere: the reader took it for a key.
    std::pair<const ScannedKey*, const WideForm*> wideSectionLine(const char* name) {
        for (const ProfileReading& reading : scan_.readings)
            for (const ScannedSection& s : reading.sections)
                for (const ScannedKey& key : s.keys)
                    if (const auto [meant, form] = wideSectionName(key.name); form && meant == name)
                        return {&key, form};
        return {nullptr, nullptr};
    }

    void checkKey(int i) {
        const ConfigKey& k = configKeys()[i];
        const std::bitset<kConfigKeyCount> keys = std::bitset<kConfigKeyCount>().set(i);
        const Located at = locate(scan_, k);
        if (!at.key && incomplete_) {
            report_.unchecked.set(i);  // it may stand past the part scanned
            return;
        }
        if (!at.key) {
            missingKey(i, at);
            return;
        }
        report_.texts[i] = at.key->value;
        report_.lines[i] = at.key->line;
        const std::string& value = at.key->value;
        const int line = at.key->line;
        const std::string said = where(k) + kOf + quoted(*at.key);
        if (value.empty()) {
            add(true, line, keys, where(k) + kNoValue + consequence(k) + kWriteNumberAfterEquals);
            return;
        }
        const NumberPrefix number = parseNumberPrefix(value);
        const std::size_t before = report_.findings.size();
        if (number.length == 0) {
            add(true, line, keys,
                said + kNotANumber + (k.isBase ? kBaseNotNumberCounts : kRateCounts) +
                    (k.isBase ? kWriteBaseLike : kWriteRateLike));
            return;
        }
        const Meant meant = meantNumber(value, !k.isBase);
        const bool misread = !meant.ways.empty() && textToNumber(meant.number) != number.value;
        if (!std::isfinite(number.value)) {
            add(true, line, keys, said + kOutOfRange);
        } else if (number.value < 0) {
            add(true, line, keys, said + kNegative);
        } else if (misread) {
            std::string text = said + kReadAs + numberToText(number.value) + kColon;
            for (std::size_t w = 0; w < meant.ways.size(); ++w)
                text += (w ? kComma : "") + std::string(reasonFor(meant.ways[w]));
            add(true, line, keys, text + kWriteIt + meant.number + kFullStop);
            return;
        } else if (!k.isBase && number.value > 1) {
            add(true, line, keys, said + kAboveOne + numberToText(number.value / 100) + kFullStop);
        }
        if (!isBlankAfterNumber(std::string_view(value).substr(number.length))) {
            add(false, line, keys, said + kTextAfterBefore + numberToText(number.value) + kFullStop);
        } else if (!at.key->written.empty() && report_.findings.size() == before) {
            // Nothing else quotes it: the cell shows a number that the file does not.
            add(false, line, keys,
                where(k) + kOf + quoted(at.key->written) + " " + kForeignReadAs + quoted(value) + kFullStop);
        }
    }

    void missingKey(int i, const Located& at) {
        const ConfigKey& k = configKeys()[i];
        std::string text = bracketed(k.section) + kHasNoBefore + k.key + kColon + consequence(k) + kFullStop;
        int line = at.section->line;
        if (const ScannedKey* like = keySpelledLike(*at.section, k)) {
            text += onLine(like->line) + kOwn + like->name + kIsItBefore + k.key + kIsItAfter + k.key + kFullStop;
        } else if (const ScannedKey* wide = wideKeyLine(*at.section, k)) {
            text += wideSentence(*wide, kWideEqualsSign);
            line = wide->line;
        } else if (Located other = elsewhere(k, siblingSection(k)); other.key) {
            hints_.push_back(other.key);
            text += kWrittenInBefore + onLine(other.key->line) + kOwn + bracketed(other.section->name.c_str()) + kIn +
                    kMoveTo + bracketed(k.section) + kFullStop;
        } else if (const ScannedKey* above = firstKey(at.reading->sections.front(), k.key)) {
            hints_.push_back(above);
            text += kWrittenInBefore + onLine(above->line) + kAboveSections + kMoveTo + bracketed(k.section) + kIn +
                    kFullStop;
        } else if (const auto [section, key] = inLaterSection(*at.reading, k); key) {
            text += onLine(section->line) + kSecondSectionBefore + bracketed(k.section) + kSecondSectionAfter +
                    kMoveToLine + onLine(at.section->line) + kOwn + bracketed(k.section) + kIn + kFullStop;
        } else {
            text += kAddLine + std::string(k.key) + kAddKeyAfter;
        }
        add(true, line, std::bitset<kConfigKeyCount>().set(i), text);
    }

    // A key that Tarvesk does not read, one character from the missing one;
    // each such key answers for one missing key at most.
    const ScannedKey* keySpelledLike(const ScannedSection& section, const ConfigKey& k) {
        for (const ScannedKey& key : section.keys) {
            if (isKeyOf(section.name, key.name) || !oneEditApart(key.name, k.key) || isHint(key)) continue;
            hints_.push_back(&key);
            return &key;
        }
        return nullptr;
    }

    // "医保基数＝6821": the missing key, written with a full-width "＝".
    const ScannedKey* wideKeyLine(const ScannedSection& section, const ConfigKey& k) {
        for (const ScannedKey& key : section.keys) {
            if (wideKeyName(key.name) != k.key || isHint(key)) continue;
            hints_.push_back(&key);
            return &key;
        }
        return nullptr;
    }

    Located elsewhere(const ConfigKey& k, const char* section) {
        for (const ProfileReading& reading : scan_.readings) {
            if (const ScannedSection* s = firstSection(reading, section)) {
                if (const ScannedKey* key = firstKey(*s, k.key)) return {&reading, s, key};
            }
        }
        return {};
    }

    std::pair<const ScannedSection*, const ScannedKey*> inLaterSection(const ProfileReading& reading,
                                                                       const ConfigKey& k) {
        const ScannedSection* first = firstSection(reading, k.section);
        for (const ScannedSection& s : reading.sections) {
            if (&s == first || s.name != k.section || s.line < first->line) continue;
            if (const ScannedKey* key = firstKey(s, k.key)) return {&s, key};
        }
        return {nullptr, nullptr};
    }

    // The configuration's sections as they stand: a section or key given
    // twice (a problem where the value that does not count differs from the
    // one that does), keys that Tarvesk does not read, keys above the first
    // section, and lines with full-width punctuation. The keys under a line
    // "［二档基数］" belong to the section that it means, not to the one
    // that the reader puts them in.
    void repeatsAndStrays() {
        for (const ProfileReading& reading : scan_.readings) {
            for (const ScannedKey* key : keysAsMeant(reading.sections.front())) {
                if (isKnownKey(key->name) && !isHint(*key))
                    add(false, key->line, {}, onLine(key->line) + kOwn + key->name + kBeforeSections);
            }
            for (std::size_t i = 1; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                if (!isConfigSection(s.name)) continue;
                const ScannedSection* first = firstSection(reading, s.name.c_str());
                if (first != &s) {
                    add(false, s.line, {},
                        onLine(s.line) + kOwn + bracketed(s.name.c_str()) + kSectionAgainAfter + onLine(first->line) +
                            kTheFirst + bracketed(s.name.c_str()) + kFullStop);
                }
                for (const ScannedKey* key : keysAsMeant(s)) {
                    if (!isKeyOf(s.name, key->name)) {
                        if (!isComment(key->name) && !isHint(*key)) strayKey(*key);
                        continue;
                    }
                    const ScannedKey* firstOfName = firstKey(*first, key->name.c_str());
                    if (firstOfName && firstOfName != key) repeatedKey(reading, s, *key, *firstOfName);
                }
            }
        }
    }

    // The keys of a section up to a line that means to open another.
    static std::vector<const ScannedKey*> keysAsMeant(const ScannedSection& s) {
        std::vector<const ScannedKey*> keys;
        for (const ScannedKey& key : s.keys) {
            if (wideSectionName(key.name).second) break;
            keys.push_back(&key);
        }
        return keys;
    }

    void strayKey(const ScannedKey& key) {
        const std::string meant = wideKeyName(key.name);
        if (!meant.empty() && isKnownKey(meant))
            add(false, key.line, {}, wideSentence(key, kWideEqualsSign));
        else
            add(false, key.line, {}, onLine(key.line) + kOwn + key.name + kStrayAfter);
    }

    // A key given again, in its section or in a repeat of it: only the first
    // counts. A different value is a problem for the cells that it feeds.
    void repeatedKey(const ProfileReading& reading, const ScannedSection& s, const ScannedKey& again,
                     const ScannedKey& first) {
        for (int i = 0; i < kConfigKeyCount; ++i) {
            const ConfigKey& k = configKeys()[i];
            if (s.name != k.section || again.name != k.key) continue;
            const Located at = locate(scan_, k);
            if (at.key == &first && at.reading == &reading && again.value != first.value) {
                add(true, again.line, std::bitset<kConfigKeyCount>().set(i),
                    where(k) + kWrittenTwice + onLine(first.line) + kLineSays + quoted(first) + kComma +
                        onLine(again.line) + kLineSays + quoted(again) + kOnlyReads + onLine(first.line) + kOwnComma +
                        onLine(again.line) + kNotCounted);
                return;
            }
        }
        if (&s == firstSection(reading, s.name.c_str()))
            add(false, again.line, {},
                onLine(again.line) + kOwn + bracketed(s.name.c_str()) + " " + again.name + kKeyAgainAfter +
                    onLine(first.line) + kThatOne);
    }

    // Whether a problem's advice already names this key (as a misspelling or
    // a key in the wrong section).
    bool isHint(const ScannedKey& key) const { return std::find(hints_.begin(), hints_.end(), &key) != hints_.end(); }

    const ProfileScan& scan_;
    ConfigReport report_;
    bool incomplete_ = false;
    bool missingSection_ = false;
    std::vector<const ScannedKey*> hints_;
};

}  // namespace

static_assert(kMaxProfileBytes == 64ull << 20, "kFileTooLarge names the limit");

ConfigReport analyseConfig(const ProfileScan& scan) {
    ConfigReport report = Analysis(scan).run();
    noteInvisibleCharacters(scan, report);
    return report;
}
