#include "calc/calc.h"

#include <iterator>

#include "numtext/numtext.h"

namespace {

// One key of a tier: a base (held as text) or a rate (held as a number).
struct TierKey {
    const char* key;
    const char* label;
    std::string TierSettings::*base;
    double TierSettings::*rate;
};

// In load order: the five bases, then the eight rates. GBK bytes, UTF-8 beside.
constexpr TierKey kTierKeys[] = {
    {"\xD1\xF8\xC0\xCF\xBB\xF9\xCA\xFD", "养老基数", &TierSettings::pensionBase, nullptr},
    {"\xD2\xBD\xB1\xA3\xBB\xF9\xCA\xFD", "医保基数", &TierSettings::medicalBase, nullptr},
    {"\xC9\xFA\xD3\xFD\xBB\xF9\xCA\xFD", "生育基数", &TierSettings::maternityBase, nullptr},
    {"\xB9\xA4\xC9\xCB\xBB\xF9\xCA\xFD", "工伤基数", &TierSettings::injuryBase, nullptr},
    {"\xCA\xA7\xD2\xB5\xBB\xF9\xCA\xFD", "失业基数", &TierSettings::unemploymentBase, nullptr},
    {"\xD1\xF8\xC0\xCF.\xB5\xA5\xCE\xBB", "养老.单位", nullptr, &TierSettings::pensionEmployerRate},
    {"\xD1\xF8\xC0\xCF.\xB8\xF6\xC8\xCB", "养老.个人", nullptr, &TierSettings::pensionPersonalRate},
    {"\xD2\xBD\xC1\xC6.\xB5\xA5\xCE\xBB", "医疗.单位", nullptr, &TierSettings::medicalEmployerRate},
    {"\xD2\xBD\xC1\xC6.\xB8\xF6\xC8\xCB", "医疗.个人", nullptr, &TierSettings::medicalPersonalRate},
    {"\xC9\xFA\xD3\xFD.\xB5\xA5\xCE\xBB", "生育.单位", nullptr, &TierSettings::maternityEmployerRate},
    {"\xB9\xA4\xC9\xCB.\xB5\xA5\xCE\xBB", "工伤.单位", nullptr, &TierSettings::injuryEmployerRate},
    {"\xCA\xA7\xD2\xB5.\xB5\xA5\xCE\xBB", "失业.单位", nullptr, &TierSettings::unemploymentEmployerRate},
    {"\xCA\xA7\xD2\xB5.\xB8\xF6\xC8\xCB", "失业.个人", nullptr, &TierSettings::unemploymentPersonalRate},
};

struct Tier {
    TierSettings ContributionConfig::*settings;
    const char* baseSection;
    const char* baseLabel;
    const char* rateSection;
    const char* rateLabel;
};

constexpr Tier kTiers[] = {
    {&ContributionConfig::tier1, "\xD2\xBB\xB5\xB5\xBB\xF9\xCA\xFD", "一档基数", "\xD2\xBB\xB5\xB5\xB7\xD1\xC2\xCA",
     "一档费率"},
    {&ContributionConfig::tier2, "\xB6\xFE\xB5\xB5\xBB\xF9\xCA\xFD", "二档基数", "\xB6\xFE\xB5\xB5\xB7\xD1\xC2\xCA",
     "二档费率"},
};

const char* skipBlanksAndControls(const char* text) {
    while (*text != '\0' && static_cast<unsigned char>(*text) <= 0x20) ++text;
    return text;
}

static_assert(std::size(kTiers) * std::size(kTierKeys) == kConfigKeyCount,
              "every tier looks up every key once: kConfigKeyCount must match");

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
            if (k.base) std::string().swap(settings.*k.base);
        }
    }
}
