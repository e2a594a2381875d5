#include "calc/invisible.h"

#include "calc/words.h"
#include "seam/visible_text.h"

namespace {

// The key line that a lookup's value came from: the report knows its line and
// its value as read; the scan has it as the file writes it.
const ScannedKey* keyOnLine(const ProfileScan& scan, int line, const std::string& value) {
    for (const ProfileReading& reading : scan.readings)
        for (const ScannedSection& section : reading.sections)
            for (const ScannedKey& key : section.keys)
                if (key.line == line && key.value == value) return &key;
    return nullptr;
}

}  // namespace

void noteInvisibleCharacters(const ProfileScan& scan, ConfigReport& report) {
    for (int i = 0; i < kConfigKeyCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (report.lines[at] == 0 || report.unchecked[at]) continue;
        const ScannedKey* key = keyOnLine(scan, report.lines[at], report.texts[at]);
        if (!key || !visible::holdsHidden(key->asWritten())) continue;
        const ConfigKey& k = configKeys()[at];
        report.findings.push_back({false, key->line, std::bitset<kConfigKeyCount>().set(at),
                                   std::string("[") + k.section + "] " + k.key + calc_words::kOf + "\"" +
                                       key->asWritten() + "\"" + calc_words::kHoldsInvisible});
    }
}
