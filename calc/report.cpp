// The analysis behind the marks, the notes and tarvesk-table --check: what
// the reader's scan of the file says about each of the 26 lookups.
#include "calc/calc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "calc/tables.h"
#include "calc/words.h"
#include "numtext/numtext.h"

namespace {

using namespace calc_tables;
using namespace calc_words;

std::string onLine(int line) { return kLineBefore + std::to_string(line) + kLineAfter; }
std::string bracketed(const char* section) { return std::string("[") + section + "]"; }
std::string quoted(const std::string& text) { return "\"" + text + "\""; }
// "[一档费率] 养老.单位"
std::string where(const ConfigKey& k) { return bracketed(k.section) + " " + k.key; }

// The characters of a GBK name: a lead byte takes the byte after it along.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t size = static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size() ? 2 : 1;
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

class Analysis {
public:
    explicit Analysis(const ProfileScan& scan) : scan_(scan) {}

    ConfigReport run() {
        if (!scan_.readable) {
            add(true, 0, allKeys(), kUnreadable);
            return std::move(report_);
        }
        fileNotes();
        const auto& keys = configKeys();
        for (int i = 0; i < kConfigKeyCount; ++i) {
            if (i == 0 || std::strcmp(keys[i].section, keys[i - 1].section) != 0) checkSection(i);
            if (!missingSection_) checkKey(i);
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
        for (const ProfileReading& reading : scan_.readings) {
            if (!reading.complete) {
                add(false, 0, {}, kTooBig);
                break;
            }
        }
    }

    // At a section's first key: the whole section missing is one problem.
    void checkSection(int first) {
        const ConfigKey& k = configKeys()[first];
        missingSection_ = true;
        for (const ProfileReading& reading : scan_.readings)
            if (firstSection(reading, k.section)) missingSection_ = false;
        if (!missingSection_) return;
        std::bitset<kConfigKeyCount> keys;
        for (int i = first; i < kConfigKeyCount && std::strcmp(configKeys()[i].section, k.section) == 0; ++i)
            keys.set(i);
        std::string text = kNoSectionBefore + bracketed(k.section) + (k.isBase ? kNoSectionBases : kNoSectionRates);
        if (const ScannedSection* like = sectionSpelledLike(k.section)) {
            text += onLine(like->line) + kOwn + bracketed(like->name.c_str()) + kIsItBefore + bracketed(k.section) +
                    kIsItAfter + bracketed(k.section) + kFullStop;
        } else {
            text += kAddSectionBefore + bracketed(k.section) + kAddSectionAfter;
        }
        add(true, 0, keys, text);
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

    void checkKey(int i) {
        const ConfigKey& k = configKeys()[i];
        const std::bitset<kConfigKeyCount> keys = std::bitset<kConfigKeyCount>().set(i);
        const Located at = locate(scan_, k);
        if (!at.key) {
            missingKey(i, at);
            return;
        }
        report_.texts[i] = at.key->value;
        report_.lines[i] = at.key->line;
        const std::string& value = at.key->value;
        const int line = at.key->line;
        const std::string said = where(k) + kOf + quoted(value);
        if (value.empty()) {
            add(true, line, keys, where(k) + kNoValue + consequence(k) + kWriteNumberAfterEquals);
            return;
        }
        const NumberPrefix number = parseNumberPrefix(value);
        if (number.length == 0) {
            add(true, line, keys,
                said + kNotANumber + (k.isBase ? kBaseNotNumberCounts : kRateCounts) +
                    (k.isBase ? kWriteBaseLike : kWriteRateLike));
            return;
        }
        if (!std::isfinite(number.value)) {
            add(true, line, keys, said + kOutOfRange);
        } else if (number.value < 0) {
            add(true, line, keys, said + kNegative);
        } else if (!k.isBase && number.value > 1) {
            add(true, line, keys, said + kAboveOne + numberToText(number.value / 100) + kFullStop);
        }
        if (!isBlankAfterNumber(std::string_view(value).substr(number.length))) {
            add(false, line, keys, said + kTextAfterBefore + numberToText(number.value) + kFullStop);
        }
    }

    void missingKey(int i, const Located& at) {
        const ConfigKey& k = configKeys()[i];
        std::string text = bracketed(k.section) + kHasNoBefore + k.key + kColon + consequence(k) + kFullStop;
        if (const ScannedKey* like = keySpelledLike(*at.section, k)) {
            text += onLine(like->line) + kOwn + like->name + kIsItBefore + k.key + kIsItAfter + k.key + kFullStop;
        } else if (Located other = elsewhere(k, siblingSection(k)); other.key) {
            hints_.push_back(other.key);
            text += kWrittenInBefore + onLine(other.key->line) + kOwn + bracketed(other.section->name.c_str()) + kIn +
                    kMoveTo + bracketed(k.section) + kFullStop;
        } else if (const auto [section, key] = inLaterSection(*at.reading, k); key) {
            text += onLine(section->line) + kSecondSectionBefore + bracketed(k.section) + kSecondSectionAfter +
                    kMoveToLine + onLine(at.section->line) + kOwn + bracketed(k.section) + kIn + kFullStop;
        } else {
            text += kAddKeyBefore + std::string(k.key) + kAddKeyAfter;
        }
        add(true, at.section->line, std::bitset<kConfigKeyCount>().set(i), text);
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

    // Notes on the configuration's sections as they stand: a section or key
    // given twice, and keys that Tarvesk does not read.
    void repeatsAndStrays() {
        for (const ProfileReading& reading : scan_.readings) {
            for (std::size_t i = 1; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                if (!isConfigSection(s.name)) continue;
                const ScannedSection* first = firstSection(reading, s.name.c_str());
                if (first != &s) {
                    add(false, s.line, {},
                        onLine(s.line) + kOwn + bracketed(s.name.c_str()) + kSectionAgainAfter + onLine(first->line) +
                            kTheFirst + bracketed(s.name.c_str()) + kFullStop);
                    continue;
                }
                for (const ScannedKey& key : s.keys) {
                    if (!isKeyOf(s.name, key.name)) {
                        if (!isComment(key.name) && !isHint(key))
                            add(false, key.line, {}, onLine(key.line) + kOwn + key.name + kStrayAfter);
                        continue;
                    }
                    const ScannedKey* firstOfName = firstKey(s, key.name.c_str());
                    if (firstOfName != &key) {
                        add(false, key.line, {},
                            onLine(key.line) + kOwn + bracketed(s.name.c_str()) + " " + key.name + kKeyAgainAfter +
                                onLine(firstOfName->line) + kThatOne);
                    }
                }
            }
        }
    }

    // Whether a problem's advice already names this key (as a misspelling or
    // a key in the wrong section).
    bool isHint(const ScannedKey& key) const { return std::find(hints_.begin(), hints_.end(), &key) != hints_.end(); }

    const ProfileScan& scan_;
    ConfigReport report_;
    bool missingSection_ = false;
    std::vector<const ScannedKey*> hints_;
};

}  // namespace

ConfigReport analyseConfig(const ProfileScan& scan) { return Analysis(scan).run(); }
