// The analysis behind the marks, the notes and tarvesk-table --check: what
// the reader's scan of the file says about each of the 26 lookups.
#include "calc/calc.h"
#include "calc/candidates.h"
#include "calc/invisible.h"
#include "calc/ranges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "calc/name_forms.h"
#include "calc/names.h"
#include "calc/places.h"
#include "calc/repeats.h"
#include "calc/sentences.h"
#include "calc/tables.h"
#include "calc/value_reading.h"
#include "calc/words.h"
#include "numtext/numtext.h"
#include "seam/gbk_bytes.h"

namespace {

using namespace calc_tables;
using namespace calc_words;
using calc_reading::readValue;
using calc_reading::shiftedNumber;
using namespace calc_names;
using calc_candidates::Candidates;
using calc_candidates::KeyCandidate;
using calc_candidates::SectionCandidate;
using calc_reading::ValueReading;
using namespace calc_sentences;
using namespace calc_places;

// What a missing or unusable value gives.
const char* consequence(const ConfigKey& k) { return k.isBase ? kBaseCounts : kRateCounts; }

// Blanks and control bytes only, the ideographic space among them.
bool isBlankAfterNumber(std::string_view rest) {
    for (std::size_t i = 0; i < rest.size();) {
        const NumberChar c = numberCharAt(rest, i);
        if (c.ascii == 0 || static_cast<unsigned char>(c.ascii) > 0x20) return false;
        i += c.size;
    }
    return true;
}

class Analysis {
public:
    explicit Analysis(const ProfileScan& scan) : scan_(scan), candidates_(scan) {
        for (const ProfileReading& reading : scan_.readings) incomplete_ = incomplete_ || !reading.complete;
        for (int i = 0; i < kConfigKeyCount; ++i) located_[i] = locate(scan_, configKeys()[i]);
    }

    ConfigReport run() {
        if (scan_.tooLarge) {
            add(true, 0, allKeys(), kFileTooLarge);
            return finished();
        }
        if (!scan_.readable) {
            add(true, 0, allKeys(), kUnreadable);
            return finished();
        }
        if (scan_.utf16WithoutMark) {
            add(true, 0, allKeys(), kUtf16WithoutMark);
            return finished();
        }
        fileNotes();
        mixedEncodings();
        sectionsMeant();
        const auto& keys = configKeys();
        for (int i = 0; i < kConfigKeyCount; ++i) {
            if (i == 0 || std::strcmp(keys[i].section, keys[i - 1].section) != 0) checkSection(i);
            if (missingSection_)
                report_.unchecked.set(i, incomplete_);
            else
                checkKey(i);
        }
        repeatsAndStrays();
        // A line that a problem names as its likely cause is never harmless.
        report_.findings = found_.take();
        std::vector<Finding>& found = report_.findings;
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [this](const Finding& f) { return !f.problem && isHintLine(f.line); }),
                    found.end());
        return std::move(report_);
    }

private:
    static std::bitset<kConfigKeyCount> allKeys() { return std::bitset<kConfigKeyCount>().set(); }

    ConfigReport finished() {
        report_.findings = found_.take();
        return std::move(report_);
    }

    void add(bool problem, int line, std::bitset<kConfigKeyCount> keys, std::string text) {
        found_.add({problem, line, keys, std::move(text)});
    }

    // A finding that a file may hold any number of times: named for the
    // group's first few lines, the rest counted in a sentence of `subject`
    // and `tail`. A harmless line that a problem names is not counted.
    template <typename Text>
    void addRepeat(const std::string& group, bool problem, int line, std::bitset<kConfigKeyCount> keys,
                   const Text& text, const std::string& subject, const std::string& tail) {
        if (!problem && isHintLine(line)) return;
        if (found_.named(group, line, subject, tail)) add(problem, line, keys, text());
    }

    bool isHintLine(int line) const {
        return line > 0 && std::find(hintLines_.begin(), hintLines_.end(), line) != hintLines_.end();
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

    // A file that is UTF-8 but for some lines is read as GBK: the sections
    // written in UTF-8 are not found. One problem, on the first line that is
    // not UTF-8, for every lookup whose section only the file as UTF-8 has.
    void mixedEncodings() {
        if (scan_.asUtf8.empty() || scan_.firstNonUtf8Line == 0) return;  // a GBK file: its UTF-8 lines are named
        // A section or a key that only UTF-8 gives; a key under a section
        // line in GBK, which the file as UTF-8 cannot read, is one too, and
        // so is any key that the reading as GBK misses where UTF-8 has it:
        // there a lead byte may have taken a line end, and the lines as GBK
        // reads them are not the file's.
        const ProfileReading& utf8 = scan_.asUtf8.front();
        const auto inUtf8 = [&utf8](const char* key) {
            for (const ScannedSection& s : utf8.sections)
                if (firstKey(s, key)) return true;
            return false;
        };
        for (int i = 0; i < kConfigKeyCount; ++i) {
            const ConfigKey& k = configKeys()[i];
            const Located& read = located_[i];
            if ((!read.section && firstSection(utf8, k.section)) || (!read.key && inUtf8(k.key))) mixed_.set(i);
        }
        if (mixed_.none()) return;
        const int line = scan_.firstNonUtf8Line;
        add(true, line, mixed_, kMixedBefore + onLine(line) + kMixedMiddle + onLine(line) + kMixedAfter);
    }

    // A line that starts with a byte-order mark, or a line in UTF-8 in a
    // file read as GBK, that holds the section or key `name`: the sentence
    // that says so joins `text`, and its line is returned; else 0.
    int hiddenLine(const std::string& name, bool section, std::string& text) const {
        for (const ProfileScan::MarkedLine& marked : scan_.markedLines) {
            if (marked.section != section || marked.name != name) continue;
            text += onLine(marked.line) + kMarkBefore + (section ? bracketed(name.c_str()) : name) + kMarkAfter;
            return marked.line;
        }
        for (const ProfileReading& reading : scan_.asUtf8) {
            for (std::size_t i = 1; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                const ScannedKey* key = section ? nullptr : firstKey(s, name.c_str());
                const int line = section ? (s.name == name ? s.line : 0) : (key ? key->line : 0);
                if (line == 0) continue;
                text += onLine(line) + kUtf8LineAfter;
                return line;
            }
        }
        return 0;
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
            keys.set(i, !mixed_[i]);
        if (keys.none()) return;  // the mixed encodings are why
        std::string text = kNoSectionBefore + bracketed(k.section) + (k.isBase ? kNoSectionBases : kNoSectionRates);
        const int line = sectionLine(k.section, text);
        // The keys after the line that meant the section are that section's.
        if (line > 0) hintLines_.push_back(line), sectionLines_.push_back(line);
        add(true, line, keys, text);
    }

    // The line that most likely meant the missing section `name`, where
    // there is one (0 where none); the sentence that names it joins `text`.
    int sectionLine(const char* name, std::string& text) const {
        const std::string section = bracketed(name);
        const SectionCandidate like = candidates_.sectionCandidate(name, hintLines_);
        const auto isIt = [&] {
            text += onLine(like.line) + kOwn + like.text + kIsItBefore + section + kIsItAfter + section + kFullStop;
            return like.line;
        };
        if (const auto [wide, form] = wideSectionLine(name); wide) {
            text += wideSentence(*wide, *form);
            return wide->line;
        }
        if (const int hidden = hiddenLine(name, true, text)) return hidden;
        if (like.line && !like.repeat) return isIt();
        if (const ScannedKey* joined = lineHolding(section)) {
            text += joinedSentence(joined->line, section);
            return joined->line;
        }
        if (like.line) return isIt();
        text += kAddLine + section + kAddSectionAfter;
        return 0;
    }

    // Before any key is checked: the lines that mean to open a section that
    // the reader does not find. A key after such a line is not the one of the
    // section that the reader puts it in.
    void sectionsMeant() {
        for (const Tier& tier : kTiers) {
            for (const char* name : {tier.baseSection, tier.rateSection}) {
                bool missing = true;
                for (const ProfileReading& reading : scan_.readings) missing = missing && !firstSection(reading, name);
                for (int i = 0; i < kConfigKeyCount; ++i)  // the mixed encodings explain it
                    missing = missing && !(mixed_[i] && std::strcmp(configKeys()[i].section, name) == 0);
                std::string text;
                if (const int line = missing ? sectionLine(name, text) : 0) sectionLines_.push_back(line);
            }
        }
    }

    // The line of a section meant, between a section's line and a key of it.
    int sectionOpenedBefore(const ScannedSection& section, const ScannedKey& key) const {
        int opened = 0;
        for (const int line : sectionLines_)
            if (line > section.line && line < key.line) opened = std::max(opened, line);
        return opened;
    }

    // The reader takes the key from below a line that opens another section:
    // "[二档基数]" first, "（一档基数）" later, and tier 1's 医保基数 under it.
    void misplacedKey(int i, const Located& at, int opened) {
        const ConfigKey& k = configKeys()[i];
        std::string text = where(k) + kReadFromBefore + onLine(at.key->line) + kOwn + quoted(*at.key) + kUnderBefore +
                           onLine(opened) + kUnderAfter + bracketed(k.section) + kUnderEnd;
        int line = opened;
        // Its own line, written otherwise, above the one that opens another section.
        std::vector<const ScannedKey*> taken = hints_;
        for (const ScannedKey& key : at.section->keys)
            if (key.line >= opened) taken.push_back(&key);
        if (const KeyCandidate like = candidates_.keyCandidate(*at.section, k.key, taken); like.line) {
            text +=
                onLine(like.line->line) + kOwn + like.line->name + kIsItBefore + k.key + kIsItAfter + k.key + kFullStop;
            line = like.line->line;
            hints_.push_back(like.line);
        }
        hintLines_.push_back(line);
        add(true, line, std::bitset<kConfigKeyCount>().set(i), text);
    }

    // A line "［一档基数］" anywhere: the reader took it for a key.
    std::pair<const ScannedKey*, const WrongForm*> wideSectionLine(const char* name) const {
        for (const ProfileReading& reading : scan_.readings)
            for (const ScannedSection& s : reading.sections)
                for (const ScannedKey& key : s.keys)
                    if (const auto [meant, form] = sectionInWideBrackets(key.name); form && meant == name)
                        return {&key, form};
        return {nullptr, nullptr};
    }

    // A key line that holds `text` after its start: a line end lost between
    // two lines ("养老基数=6821医保基数=6821", "失业.个人=0.005[二档基数]").
    const ScannedKey* lineHolding(const std::string& text) const {
        for (const ProfileReading& reading : scan_.readings)
            for (const ScannedSection& s : reading.sections)
                for (const ScannedKey& key : s.keys)
                    if (holds(key.value, text) || holdsAfterStart(key.name, text)) return &key;
        return nullptr;
    }

    static bool holds(std::string_view s, std::string_view text) { return findText(s, text) != std::string_view::npos; }
    static bool holdsAfterStart(std::string_view s, std::string_view text) {
        const std::size_t at = findText(s, text);
        return at != std::string_view::npos && at > 0;
    }

    void checkKey(int i) {
        const ConfigKey& k = configKeys()[i];
        const std::bitset<kConfigKeyCount> keys = std::bitset<kConfigKeyCount>().set(i);
        const Located& at = located_[i];
        if (!at.key && incomplete_) {
            report_.unchecked.set(i);  // it may stand past the part scanned
            return;
        }
        if (!at.key) {
            if (!mixed_[i]) missingKey(i, at);
            return;
        }
        report_.texts[i] = at.key->value;
        report_.lines[i] = at.key->line;
        if (const int opened = sectionOpenedBefore(*at.section, *at.key)) {
            misplacedKey(i, at, opened);
            return;
        }
        const std::string& value = at.key->value;
        const int line = at.key->line;
        const std::string said = where(k) + kOf + quoted(*at.key);
        if (value.empty()) {
            // "养老基数=" and "6821" on the next line: a line end after the "=".
            const ScannedKey* rest = restOfValue(*at.section, *at.key);
            add(true, line, keys,
                where(k) + kNoValue + consequence(k) +
                    (rest ? kFullStop + onLine(line) + kSplitBefore + onLine(rest->line) + kSplitMiddle +
                                quoted(rest->name) + kSplitAfter
                          : std::string(kWriteNumberAfterEquals)));
            if (rest) hintLines_.push_back(rest->line);
            return;
        }
        const NumberPrefix number = parseNumberPrefix(value);
        const ValueReading meant = readValue(at.key->asWritten(), !k.isBase);
        // "6821医保基数=6821": the rest is a key whose line end was lost,
        // which the problem of that key names; this value is read right.
        const bool misread = meant.misread(number.value) && !holdsKeyLine(meant.unread);
        const std::size_t before = found_.size();
        if (const ScannedKey* rest = restOfValue(*at.section, *at.key)) {
            add(true, line, keys,
                said + kReadAs + numberToText(number.value) + kColon + onLine(line) + kSplitBefore +
                    onLine(rest->line) + kSplitMiddle + quoted(rest->name) + kSplitAfter);
            hintLines_.push_back(rest->line);
            return;
        }
        if (number.length == 0) {
            add(true, line, keys,
                misread ? misreadSentence(said, 0, meant, !k.isBase)
                        : said + kNotANumber + (k.isBase ? kBaseNotNumberCounts : kRateCounts) +
                              (k.isBase ? kWriteBaseLike : kWriteRateLike));
            return;
        }
        if (!std::isfinite(number.value)) {
            add(true, line, keys, said + kOutOfRange);
        } else if (number.value < 0) {
            add(true, line, keys, said + kNegative);
        } else if (misread) {
            add(true, line, keys, misreadSentence(said, number.value, meant, !k.isBase));
            return;
        } else if (!k.isBase && number.value > 1) {
            // The digits as written, two places on: "16.1" -> "0.161".
            const bool asWritten = meant.number && textToNumber(meant.meant) == number.value;
            add(true, line, keys,
                said + kAboveOne + (asWritten ? shiftedNumber(meant.meant, -2) : numberToText(number.value / 100)) +
                    kFullStop);
        }
        if (std::isfinite(number.value) && !isBlankAfterNumber(std::string_view(value).substr(number.length))) {
            add(false, line, keys, said + kTextAfterBefore + numberToText(number.value) + kFullStop);
        } else if (!at.key->written.empty() && found_.size() == before) {
            // Nothing else quotes it: the cell shows a number that the file does not.
            add(false, line, keys,
                where(k) + kOf + quoted(at.key->written) + " " + kForeignReadAs + quoted(value) + kFullStop);
        }
    }

    // A key missing from its section: the problem names the line that most
    // likely meant it, where there is one, and else the section's line.
    void missingKey(int i, const Located& at) {
        const ConfigKey& k = configKeys()[i];
        std::string text = bracketed(k.section) + kHasNoBefore + k.key + kColon + consequence(k) + kFullStop;
        const ScannedKey* cause = nullptr;
        if (const KeyCandidate like = candidates_.keyCandidate(*at.section, k.key, hints_); like.line) {
            cause = like.line;
            // The value as the line writes it, where it is a number that can be written.
            const bool withValue = like.shape == KeyCandidate::noEquals && calc_reading::withinRange(like.value);
            const std::string meant = withValue ? k.key + ("=" + like.value) : k.key;
            if (like.shape == KeyCandidate::separator)
                text += wideSentence(*cause, *like.form);
            else
                text += onLine(cause->line) + kOwn + cause->name + kIsItBefore + meant + kIsItAfter + meant + kFullStop;
        } else if ((cause = keyJoinedTo(*at.section, k))) {
            text += joinedSentence(cause->line, k.key);
        } else if (Located other = elsewhere(k); other.key) {
            text += kWrittenInBefore + onLine(other.key->line) + kOwn + bracketed(other.section->name.c_str()) + kIn +
                    kMoveTo + bracketed(k.section) + kIn + kFullStop;
            cause = other.key;
        } else if ((cause = keyAboveSections(*at.reading, k))) {
            text += kWrittenInBefore + onLine(cause->line) + kAboveSections + kMoveTo + bracketed(k.section) + kIn +
                    kFullStop;
        } else if (const auto [section, key] = inLaterSection(*at.reading, k); key) {
            text += kWrittenInBefore + onLine(key->line) + kComma + onLine(section->line) + kSecondSectionBefore +
                    bracketed(k.section) + kSecondSectionAfter + kMoveToLine + onLine(at.section->line) + kOwn +
                    bracketed(k.section) + kIn + kFullStop;
            cause = key;
        }
        // A line hidden from the reader (a byte-order mark, a line in UTF-8)
        // holds no scanned key: only its number is known.
        int line = cause ? cause->line : hiddenLine(k.key, false, text);
        if (cause) hints_.push_back(cause);
        if (line > 0) {
            hintLines_.push_back(line);
        } else {
            text += kAddLine + std::string(k.key) + kAddKeyAfter;
            line = at.section->line;
        }
        add(true, line, std::bitset<kConfigKeyCount>().set(i), text);
    }

    // "养老基数=6821医保基数=6821": the missing key after another on its line.
    const ScannedKey* keyJoinedTo(const ScannedSection& section, const ConfigKey& k) const {
        for (const ScannedKey& key : section.keys) {
            const std::size_t at = findText(key.value, k.key);
            if (at == std::string::npos) continue;
            const std::string_view rest = trimmedName(std::string_view(key.value).substr(at + std::strlen(k.key)));
            if (rest.substr(0, 1) == "=" || rest.substr(0, 2) == kFullWidthEqualsSign) return &key;
        }
        return nullptr;
    }

    // The key in another section: the other section of its tier first, then
    // any section that Tarvesk does not read.
    Located elsewhere(const ConfigKey& k) const {
        const char* sibling = siblingSection(k);
        for (const ProfileReading& reading : scan_.readings) {
            if (const ScannedSection* s = firstSection(reading, sibling)) {
                const ScannedKey* key = firstKey(*s, k.key);
                if (key && !sectionOpenedBefore(*s, *key)) return {&reading, s, key};
            }
        }
        // Not in a section whose line means one of Tarvesk's: its keys are that one's.
        for (const ProfileReading& reading : scan_.readings) {
            for (std::size_t i = 1; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                if (isConfigSection(s.name) || isSectionLine(s.line)) continue;
                const ScannedKey* key = firstKey(s, k.key);
                if (key && !sectionOpenedBefore(s, *key)) return {&reading, &s, key};
            }
        }
        return {};
    }

    // The key above the first section line, where no line above it meant to
    // open a section (whose keys are that section's).
    const ScannedKey* keyAboveSections(const ProfileReading& reading, const ConfigKey& k) const {
        const ScannedKey* key = firstKey(reading.sections.front(), k.key);
        return key && !sectionOpenedBefore(reading.sections.front(), *key) ? key : nullptr;
    }

    std::pair<const ScannedSection*, const ScannedKey*> inLaterSection(const ProfileReading& reading,
                                                                       const ConfigKey& k) {
        const ScannedSection* first = firstSection(reading, k.section);
        for (const ScannedSection& s : reading.sections) {
            // Not a repeat whose line meant another section: its keys are that one's.
            if (&s == first || s.name != k.section || s.line < first->line || isSectionLine(s.line)) continue;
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
        for (const ProfileScan::MarkedLine& marked : scan_.markedLines) {
            const std::string name = marked.section ? bracketed(marked.name.c_str()) : marked.name;
            addRepeat(
                "marked " + name, false, marked.line, {},
                [&] { return onLine(marked.line) + kMarkBefore + name + kMarkAfter; }, name, kRestMarked);
        }
        for (const ProfileReading& reading : scan_.readings) {
            for (const ScannedKey* key : keysAsMeant(reading.sections.front())) {
                if (isKnownKey(key->name) && !isHint(*key))
                    addRepeat(
                        "above " + key->name, false, key->line, {},
                        [&] { return onLine(key->line) + kOwn + key->name + kBeforeSections; }, key->name,
                        kRestBeforeSections);
            }
            for (std::size_t i = 1; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                if (!isConfigSection(s.name)) continue;
                const ScannedSection* first = firstSection(reading, s.name.c_str());
                // Given again where another section was meant: its keys are that one's.
                if (first != &s && isSectionLine(s.line)) continue;
                if (first != &s) {
                    const std::string name = bracketed(s.name.c_str());
                    addRepeat(
                        "section " + name, false, s.line, {},
                        [&] {
                            return onLine(s.line) + kOwn + name + kSectionAgainAfter + onLine(first->line) + kTheFirst +
                                   name + kFullStop;
                        },
                        name, kRestAgain + onLine(first->line) + kTheFirst + name + kFullStop);
                }
                for (const ScannedKey* key : keysAsMeant(s)) {
                    if (!isKeyOf(s.name, key->name)) {
                        if (!isComment(key->name) && !isHint(*key)) strayKey(*key);
                        continue;
                    }
                    const ScannedKey* firstOfName = firstKeys_.of(*first, key->name);
                    if (firstOfName && firstOfName != key) repeatedKey(reading, s, *key, *firstOfName);
                }
            }
        }
    }

    // The keys of a section up to a line that means to open another.
    std::vector<const ScannedKey*> keysAsMeant(const ScannedSection& s) const {
        std::vector<const ScannedKey*> keys;
        for (const ScannedKey& key : s.keys) {
            if (sectionInWideBrackets(key.name).second || sectionOpenedBefore(s, key) || isSectionLine(key.line)) break;
            keys.push_back(&key);
        }
        return keys;
    }

    void strayKey(const ScannedKey& key) {
        const auto before = keyBeforeSeparator(key.name);
        if (before.second && isKnownKey(before.first))
            addRepeat(
                "wide " + key.name, false, key.line, {}, [&] { return wideSentence(key, *before.second); }, key.name,
                kRestWide);
        else
            addRepeat(
                "stray " + key.name, false, key.line, {},
                [&] { return onLine(key.line) + kOwn + key.name + kStrayAfter; }, key.name, kRestStray);
    }

    // A key given again, in its section or in a repeat of it: only the first
    // counts. A different value is a problem for the cells that it feeds.
    void repeatedKey(const ProfileReading& reading, const ScannedSection& s, const ScannedKey& again,
                     const ScannedKey& first) {
        for (int i = 0; i < kConfigKeyCount; ++i) {
            const ConfigKey& k = configKeys()[i];
            if (s.name != k.section || again.name != k.key) continue;
            const Located& at = located_[i];
            if (at.key == &first && at.reading == &reading && again.value != first.value) {
                addRepeat(
                    "twice " + std::to_string(i), true, again.line, std::bitset<kConfigKeyCount>().set(i),
                    [&] {
                        return where(k) + kWrittenTwice + onLine(first.line) + kLineSays + quoted(first) + kComma +
                               onLine(again.line) + kLineSays + quoted(again) + kOnlyReads + onLine(first.line) +
                               kOwnComma + onLine(again.line) + kNotCounted;
                    },
                    where(k), kRestNotCounted + onLine(first.line) + kRestOnlyOne);
                return;
            }
        }
        if (&s == firstSection(reading, s.name.c_str())) {
            const std::string name = bracketed(s.name.c_str()) + " " + again.name;
            addRepeat(
                "again " + name, false, again.line, {},
                [&] { return onLine(again.line) + kOwn + name + kKeyAgainAfter + onLine(first.line) + kThatOne; }, name,
                kRestAgain + onLine(first.line) + kThatOne);
        }
    }

    // Whether a problem's advice already names this key (as a misspelling or
    // a key in the wrong section).
    bool isHint(const ScannedKey& key) const { return std::find(hints_.begin(), hints_.end(), &key) != hints_.end(); }

    bool isSectionLine(int line) const {
        return std::find(sectionLines_.begin(), sectionLines_.end(), line) != sectionLines_.end();
    }

    const ProfileScan& scan_;
    mutable Candidates candidates_;  // what the search learns of each line, kept
    calc_repeats::Findings found_;
    std::array<Located, kConfigKeyCount> located_;  // where the program reads each lookup
    FirstKeys firstKeys_;
    ConfigReport report_;
    bool incomplete_ = false;
    bool missingSection_ = false;
    std::vector<const ScannedKey*> hints_;
    std::vector<int> hintLines_;          // the lines that problems name as their likely cause
    std::vector<int> sectionLines_;       // among them, the lines that meant a missing section
    std::bitset<kConfigKeyCount> mixed_;  // lookups that only a reading as UTF-8 gives
};

}  // namespace

static_assert(kMaxProfileBytes == 64ull << 20, "kFileTooLarge names the limit");

ConfigReport analyseConfig(const ProfileScan& scan) {
    ConfigReport report = Analysis(scan).run();
    noteInvisibleCharacters(scan, report);
    noteUnusualFigures(report);
    return report;
}
