/*
 * Checks a profile file for the mistakes users make. It adds a note when the file is not saved in
 * code page 936, then scans the file's GBK text into sections with their keys in file order. It
 * walks configKeys() to report missing sections and keys, suggesting a misspelled key with the
 * same suffix, and checks each value read through `source`. A second pass reports repeated known
 * sections and known keys placed in the sibling section of their tier.
 */
#include "check.h"

#include <cmath>

#include "numtext/numtext.h"
#include "platform/platform.h"

namespace {

// One "[name]" block as written; a key that appears twice is kept twice.
struct Section {
    std::string name;
    std::vector<std::string> keys;  // in file order, GBK
};

// Drops every byte up to 0x20 from both ends, so control characters count as blanks along with
// spaces.
std::string_view trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
    return s;
}

// Sections and key names as a reader sees them: "[name]" opens a section
// (the last ']' closes the name), "key = value" or a bare "key" adds a key.
std::vector<Section> scanSections(std::string_view bytes) {
    std::vector<Section> sections;
    while (!bytes.empty()) {
        // A CRLF ends a line at the CR and leaves an empty line at the LF, which the check below
        // skips: "a\r\nb" gives "a", "", "b".
        const size_t end = bytes.find_first_of("\r\n");
        std::string_view line = trim(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty()) continue;
        const size_t close = line.rfind(']');
        // "[]" opens a section with an empty name, while "[" with no ']' falls through and counts
        // as a key; lines before the first section are dropped.
        if (line.front() == '[' && close != std::string_view::npos && close > 0) {
            sections.push_back({std::string(line.substr(1, close - 1)), {}});
        } else if (!sections.empty()) {
            // With no '=', find returns npos and the whole trimmed line is the key.
            sections.back().keys.emplace_back(trim(line.substr(0, line.find('='))));
        }
    }
    return sections;
}

const Section* findSection(const std::vector<Section>& sections, const char* name) {
    for (const Section& s : sections) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

bool contains(const std::vector<std::string>& keys, const char* key) {
    for (const std::string& k : keys) {
        if (k == key) return true;
    }
    return false;
}

// The part of a key after its insurance word: "基数", ".单位" or ".个人".
std::string_view keySuffix(std::string_view key) {
    // "养老.单位" gives ".单位" (the dot kept); "医保基数" has no dot and gives its last 4 bytes, "基数"; a
    // key under 4 bytes is its own suffix.
    const size_t dot = key.find('.');
    if (dot != std::string_view::npos) return key.substr(dot);
    return key.size() >= 4 ? key.substr(key.size() - 4) : key;
}

bool isKnownKey(const std::string& section, const std::string& key) {
    for (const ConfigKey& k : configKeys()) {
        if (section == k.section && key == k.key) return true;
    }
    return false;
}

bool isKnownSection(const std::string& section) {
    for (const ConfigKey& k : configKeys()) {
        if (section == k.section) return true;
    }
    return false;
}

// A key that belongs in the other section of the same tier ("一档基数" and
// "一档费率" share their first character, two bytes).
const ConfigKey* keyOfSiblingSection(const std::string& section, const std::string& key) {
    for (const ConfigKey& k : configKeys()) {
        // Compares only the first two bytes of the two section names, so "一档基数" matches "一档费率" but
        // not itself.
        if (section != k.section && key == k.key && section.compare(0, 2, k.section, 2) == 0) return &k;
    }
    return nullptr;
}

// A file saved as UTF-8 or UTF-16 is read right; worth knowing all the same.
std::string encodingNote(const std::string& bytes) {
    switch (profileEncoding(bytes)) {
        case ProfileEncoding::utf8: return "note: the file is saved as UTF-8; Tarvesk reads it right";
        case ProfileEncoding::utf8WithMark:
            return "note: the file is saved as UTF-8 with a byte-order mark; Tarvesk reads it right";
        case ProfileEncoding::utf16le:
        case ProfileEncoding::utf16be: return "note: the file is saved as UTF-16 (Unicode); Tarvesk reads it right";
        case ProfileEncoding::codePage936: return {};
    }
    // Reached only by a value outside the listed enumerators; it yields no note.
    return {};
}

std::string where(const ConfigKey& k) { return std::string("[") + k.sectionLabel + "] " + k.label; }

void checkValue(const ConfigKey& k, const std::string& value, std::vector<std::string>& out) {
    const std::string shown = gbkToUtf8(value);
    const NumberPrefix number = parseNumberPrefix(value);
    // No number at the start of the text, so nothing else about the value is checked.
    if (number.length == 0) {
        out.push_back(where(k) + " = " + shown + " is not a number" +
                      (k.isBase ? ": its amounts are 0" : ": the rate counts as 0"));
        return;
    }
    // Blanks after the number are allowed; anything else is reported, and the checks below still
    // run on the number.
    if (!trim(std::string_view(value).substr(number.length)).empty()) {
        out.push_back(where(k) + " = " + shown + " has text after its number: only " + numberToText(number.value) +
                      " is used");
    }
    if (!std::isfinite(number.value)) {
        out.push_back(where(k) + " = " + shown + " is out of range");
    } else if (number.value < 0) {
        out.push_back(where(k) + " = " + shown + " is negative");
    } else if (!k.isBase && number.value > 1) {
        out.push_back(where(k) + " = " + shown + " is above 1 and looks like a percentage: write " +
                      numberToText(number.value / 100));
    }
}

}  // namespace

CheckResult checkConfigFile(const std::string& bytes, const ConfigSource& source) {
    CheckResult result;
    if (std::string note = encodingNote(bytes); !note.empty()) result.notes.push_back(note);
    std::vector<std::string>& out = result.problems;
    const std::vector<Section> sections = scanSections(profileTextInGbk(bytes));

    // Compared as pointers, so a missing section is reported once for each run of consecutive keys
    // that share the same section pointer.
    const char* lastMissingSection = nullptr;
    for (const ConfigKey& k : configKeys()) {
        const Section* section = findSection(sections, k.section);
        if (!section) {
            if (lastMissingSection != k.section) {
                out.push_back(std::string("section [") + k.sectionLabel + "] is missing");
                lastMissingSection = k.section;
            }
            continue;
        }
        if (!contains(section->keys, k.key)) {
            std::string message = where(k) + " is missing";
            for (const std::string& other : section->keys) {
                // Only an unknown key of this section with the same suffix is offered, and only
                // the first such key.
                if (!isKnownKey(section->name, other) && keySuffix(other) == keySuffix(k.key)) {
                    message += "; the file has " + gbkToUtf8(other) + " there: spell it " + k.label;
                    break;
                }
            }
            out.push_back(message);
            continue;
        }
        const std::string value = readConfigValue(source, k.section, k.key);
        // An empty value is reported here and never parsed.
        if (value.empty()) {
            out.push_back(where(k) + " has no value");
        } else {
            checkValue(k, value, out);
        }
    }

    for (const Section& s : sections) {
        if (!isKnownSection(s.name)) continue;
        // findSection returns the first section of that name, so any later one has a different
        // address.
        if (&s != findSection(sections, s.name.c_str())) {
            out.push_back("section [" + gbkToUtf8(s.name) + "] appears again: only its first appearance is read");
            continue;
        }
        for (const std::string& key : s.keys) {
            if (isKnownKey(s.name, key)) continue;
            // Any other unknown key is not reported.
            if (const ConfigKey* home = keyOfSiblingSection(s.name, key)) {
                out.push_back("[" + gbkToUtf8(s.name) + "] " + home->label + " belongs in [" + home->sectionLabel +
                              "]");
            }
        }
    }
    return result;
}
