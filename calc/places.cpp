/*
 * Answers where the reader finds a section or key in the scan, mostly by linear searches over
 * configKeys() and over each reading's sections and keys. locate combines firstSection and
 * firstKey across readings, while FirstKeys gives the same first-key answer from a cached index
 * for loops over every key. siblingSection pairs a tier's base and rate sections. holdsKeyLine and
 * restOfValue recognise a line end lost or put too early. The pointers returned point into the
 * scan, so they are valid only while it lives.
 */
#include "calc/places.h"

#include <cstring>

#include "calc/name_forms.h"
#include "calc/names.h"
#include "calc/tables.h"
#include "calc/value_reading.h"

namespace calc_places {

using namespace calc_tables;

bool isKeyOf(const std::string& section, const std::string& key) {
    for (const ConfigKey& k : configKeys())
        if (section == k.section && key == k.key) return true;
    return false;
}

bool isKnownKey(const std::string& key) {
    for (const ConfigKey& k : configKeys())
        if (key == k.key) return true;
    return false;
}

const ScannedSection* firstSection(const ProfileReading& reading, const char* name) {
    // Starts at 1 because entry 0 holds the keys above any section line, which no section name can
    // match.
    for (std::size_t i = 1; i < reading.sections.size(); ++i)
        if (reading.sections[i].name == name) return &reading.sections[i];
    return nullptr;
}

const ScannedKey* firstKey(const ScannedSection& section, const char* name) {
    for (const ScannedKey& key : section.keys)
        if (key.name == name) return &key;
    return nullptr;
}

const ScannedKey* FirstKeys::of(const ScannedSection& section, const std::string& name) {
    // The index is built once per section, on its first query. try_emplace keeps the earliest key
    // of a repeated name, so the result agrees with firstKey. Its string_view keys refer to the
    // section's own key names.
    auto [at, added] = sections_.try_emplace(&section);
    if (added)
        for (const ScannedKey& key : section.keys) at->second.try_emplace(key.name, &key);
    const auto found = at->second.find(name);
    return found == at->second.end() ? nullptr : found->second;
}

Located locate(const ProfileScan& scan, const ConfigKey& k) {
    Located found;
    for (const ProfileReading& reading : scan.readings) {
        const ScannedSection* section = firstSection(reading, k.section);
        if (!section) continue;
        const ScannedKey* key = firstKey(*section, k.key);
        if (key && !key->value.empty()) return {&reading, section, key};
        // A key without a value still beats a section without the key. For example, if reading A
        // has only the section and reading B has the key empty, A is taken first, then replaced by
        // B.
        if (!found.section || (key && !found.key)) found = {&reading, section, key};
    }
    return found;
}

// Names are compared as texts: the same literal can sit at two addresses.
const char* siblingSection(const ConfigKey& k) {
    for (const Tier& tier : kTiers) {
        if (std::strcmp(k.section, tier.baseSection) == 0) return tier.rateSection;
        if (std::strcmp(k.section, tier.rateSection) == 0) return tier.baseSection;
    }
    return "";
}

bool holdsKeyLine(const std::string& text) {
    // This test is cheap and turns most lines away before the scan over every known key.
    if (text.find('=') == std::string::npos &&
        calc_names::findText(text, calc_names::kFullWidthEqualsSign) == std::string::npos)
        return false;
    for (const ConfigKey& k : configKeys())
        if (calc_names::findText(text, k.key) != std::string::npos) return true;
    return false;
}

const ScannedKey* restOfValue(const ScannedSection& section, const ScannedKey& key) {
    for (const ScannedKey& next : section.keys) {
        // The first key on the very next line decides: it counts only with an empty value and a
        // name that is a bare number.
        if (next.line != key.line + 1) continue;
        return next.value.empty() && calc_reading::isBareNumber(next.name) ? &next : nullptr;
    }
    return nullptr;
}

}  // namespace calc_places
