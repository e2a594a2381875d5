/*
 * Builds the table of every configured key and reads each tier's settings through the source's
 * reader. configKeys exposes the table, built at compile time. loadContributionConfig calls
 * readConfigValue once for each tier and key, keeping base values as text and turning rates into
 * numbers. releaseConfigTexts then frees those texts.
 */
#include "calc/calc.h"

#include <iterator>

#include "calc/tables.h"
#include "numtext/numtext.h"

namespace {

using namespace calc_tables;

const char* skipBlanksAndControls(const char* text) {
    while (*text != '\0' && static_cast<unsigned char>(*text) <= 0x20) ++text;
    return text;
}

// Entries are added tier by tier, with each tier's keys in kTierKeys' order. A key with a base
// member is read from its tier's base section, and any other key from the rate section.
constexpr std::array<ConfigKey, kConfigKeyCount> makeConfigKeys() {
    std::array<ConfigKey, kConfigKeyCount> keys{};
    size_t n = 0;
    for (const Tier& tier : kTiers) {
        for (const TierKey& k : kTierKeys) {
            const bool isBase = k.base != nullptr;
            keys[n++] = {isBase ? tier.baseSection : tier.rateSection, k.key, k.label,
                         isBase ? tier.baseLabel : tier.rateLabel, isBase};
        }
    }
    return keys;
}

constexpr std::array<ConfigKey, kConfigKeyCount> kConfigKeys = makeConfigKeys();

}  // namespace

const std::array<ConfigKey, kConfigKeyCount>& configKeys() { return kConfigKeys; }

std::string readConfigValue(const ConfigSource& source, const char* section, const char* key) {
    // Leading blanks and control bytes are skipped, but trailing ones are passed on. A null or
    // blank-only path, section or key returns "" without calling the reader.
    const char* path = skipBlanksAndControls(source.path.c_str());
    section = skipBlanksAndControls(section ? section : "");
    key = skipBlanksAndControls(key ? key : "");
    if (*path == '\0' || *section == '\0' || *key == '\0') return {};
    return source.reader(section, key, path);
}

void loadContributionConfig(ContributionConfig& config, const ConfigSource& source) {
    for (const Tier& tier : kTiers) {
        TierSettings& settings = config.*tier.settings;
        for (const TierKey& k : kTierKeys) {
            if (k.base) {
                settings.*k.base = readConfigValue(source, tier.baseSection, k.key);
            } else {
                settings.*k.rate = textToNumber(readConfigValue(source, tier.rateSection, k.key));
            }
        }
    }
}

void releaseConfigTexts(ContributionConfig& config) {
    for (const Tier& tier : kTiers) {
        TierSettings& settings = config.*tier.settings;
        for (const TierKey& k : kTierKeys) {
            // Swapping with an empty temporary releases the string's capacity, which clear() would
            // keep.
            if (k.base) std::string().swap(settings.*k.base);
        }
    }
}
