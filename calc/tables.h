// tables: the key and formula tables that calc's own files share. Not a
// contract (calc/calc.h is): the loader, the computation, the table and the
// report read them, so that each fact is written down once.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "calc/calc.h"

namespace calc_tables {

// One key of a tier: a base (held as text) or a rate (held as a number).
struct TierKey {
    const char* key;
    const char* label;      // the key in UTF-8, for messages
    const char* shortName;  // GBK: the insurance word that a sum's note names it by
    std::string TierSettings::*base;
    double TierSettings::*rate;
};

// In load order: the five bases, then the eight rates. GBK bytes, UTF-8 beside.
inline constexpr TierKey kTierKeys[] = {
    {"\xD1\xF8\xC0\xCF\xBB\xF9\xCA\xFD", "养老基数", "\xD1\xF8\xC0\xCF", &TierSettings::pensionBase, nullptr},
    {"\xD2\xBD\xB1\xA3\xBB\xF9\xCA\xFD", "医保基数", "\xD2\xBD\xC1\xC6", &TierSettings::medicalBase, nullptr},
    {"\xC9\xFA\xD3\xFD\xBB\xF9\xCA\xFD", "生育基数", "\xC9\xFA\xD3\xFD", &TierSettings::maternityBase, nullptr},
    {"\xB9\xA4\xC9\xCB\xBB\xF9\xCA\xFD", "工伤基数", "\xB9\xA4\xC9\xCB", &TierSettings::injuryBase, nullptr},
    {"\xCA\xA7\xD2\xB5\xBB\xF9\xCA\xFD", "失业基数", "\xCA\xA7\xD2\xB5", &TierSettings::unemploymentBase, nullptr},
    {"\xD1\xF8\xC0\xCF.\xB5\xA5\xCE\xBB", "养老.单位", "\xD1\xF8\xC0\xCF", nullptr, &TierSettings::pensionEmployerRate},
    {"\xD1\xF8\xC0\xCF.\xB8\xF6\xC8\xCB", "养老.个人", "\xD1\xF8\xC0\xCF", nullptr, &TierSettings::pensionPersonalRate},
    {"\xD2\xBD\xC1\xC6.\xB5\xA5\xCE\xBB", "医疗.单位", "\xD2\xBD\xC1\xC6", nullptr, &TierSettings::medicalEmployerRate},
    {"\xD2\xBD\xC1\xC6.\xB8\xF6\xC8\xCB", "医疗.个人", "\xD2\xBD\xC1\xC6", nullptr, &TierSettings::medicalPersonalRate},
    {"\xC9\xFA\xD3\xFD.\xB5\xA5\xCE\xBB", "生育.单位", "\xC9\xFA\xD3\xFD", nullptr,
     &TierSettings::maternityEmployerRate},
    {"\xB9\xA4\xC9\xCB.\xB5\xA5\xCE\xBB", "工伤.单位", "\xB9\xA4\xC9\xCB", nullptr, &TierSettings::injuryEmployerRate},
    {"\xCA\xA7\xD2\xB5.\xB5\xA5\xCE\xBB", "失业.单位", "\xCA\xA7\xD2\xB5", nullptr,
     &TierSettings::unemploymentEmployerRate},
    {"\xCA\xA7\xD2\xB5.\xB8\xF6\xC8\xCB", "失业.个人", "\xCA\xA7\xD2\xB5", nullptr,
     &TierSettings::unemploymentPersonalRate},
};
inline constexpr int kKeysPerTier = static_cast<int>(std::size(kTierKeys));
// Every field of a tier is in the table once: five texts and eight numbers,
// each its own.
constexpr bool eachFieldOnce() {
    for (int a = 0; a < kKeysPerTier; ++a) {
        if (!kTierKeys[a].base == !kTierKeys[a].rate) return false;
        for (int b = a + 1; b < kKeysPerTier; ++b)
            if ((kTierKeys[a].base && kTierKeys[a].base == kTierKeys[b].base) ||
                (kTierKeys[a].rate && kTierKeys[a].rate == kTierKeys[b].rate))
                return false;
    }
    return true;
}
static_assert(kKeysPerTier == 13 && eachFieldOnce() &&
                  sizeof(TierSettings) == 5 * sizeof(std::string) + 8 * sizeof(double),
              "kTierKeys must name each field of TierSettings once");

struct Tier {
    TierSettings ContributionConfig::*settings;
    const char* baseSection;
    const char* baseLabel;
    const char* rateSection;
    const char* rateLabel;
};

inline constexpr Tier kTiers[] = {
    {&ContributionConfig::tier1, "\xD2\xBB\xB5\xB5\xBB\xF9\xCA\xFD", "一档基数", "\xD2\xBB\xB5\xB5\xB7\xD1\xC2\xCA",
     "一档费率"},
    {&ContributionConfig::tier2, "\xB6\xFE\xB5\xB5\xBB\xF9\xCA\xFD", "二档基数", "\xB6\xFE\xB5\xB5\xB7\xD1\xC2\xCA",
     "二档费率"},
};
inline constexpr int kTierCount = static_cast<int>(std::size(kTiers));

static_assert(kTierCount * kKeysPerTier == kConfigKeyCount,
              "every tier looks up every key once: kConfigKeyCount must match");

// One of the four sections that Tarvesk reads.
inline bool isConfigSection(std::string_view name) {
    for (const Tier& tier : kTiers)
        if (name == tier.baseSection || name == tier.rateSection) return true;
    return false;
}

// The index in configKeys() of a tier's base or rate field.
constexpr int keyIndex(int tier, std::string TierSettings::*base) {
    for (int k = 0; k < kKeysPerTier; ++k)
        if (kTierKeys[k].base == base) return tier * kKeysPerTier + k;
    return -1;
}
constexpr int keyIndex(int tier, double TierSettings::*rate) {
    for (int k = 0; k < kKeysPerTier; ++k)
        if (kTierKeys[k].rate == rate) return tier * kKeysPerTier + k;
    return -1;
}

// The eight amounts, base x rate. Employer's first: the sums add them in this
// order.
struct AmountFormula {
    double TierAmounts::*amount;
    std::string TierSettings::*base;
    double TierSettings::*rate;
    bool employer;
};

inline constexpr AmountFormula kAmountFormulas[] = {
    {&TierAmounts::pensionEmployer, &TierSettings::pensionBase, &TierSettings::pensionEmployerRate, true},
    {&TierAmounts::medicalEmployer, &TierSettings::medicalBase, &TierSettings::medicalEmployerRate, true},
    {&TierAmounts::maternityEmployer, &TierSettings::maternityBase, &TierSettings::maternityEmployerRate, true},
    {&TierAmounts::injuryEmployer, &TierSettings::injuryBase, &TierSettings::injuryEmployerRate, true},
    {&TierAmounts::unemploymentEmployer, &TierSettings::unemploymentBase, &TierSettings::unemploymentEmployerRate,
     true},
    {&TierAmounts::pensionPersonal, &TierSettings::pensionBase, &TierSettings::pensionPersonalRate, false},
    {&TierAmounts::medicalPersonal, &TierSettings::medicalBase, &TierSettings::medicalPersonalRate, false},
    {&TierAmounts::unemploymentPersonal, &TierSettings::unemploymentBase, &TierSettings::unemploymentPersonalRate,
     false},
};

// The three sums: which amounts each adds.
enum class SumOf { employer, personal, all };
struct SumFormula {
    double TierAmounts::*sum;
    SumOf adds;
};
inline constexpr SumFormula kSumFormulas[] = {
    {&TierAmounts::employerSubtotal, SumOf::employer},
    {&TierAmounts::personalSubtotal, SumOf::personal},
    {&TierAmounts::total, SumOf::all},
};

constexpr bool sumAdds(SumOf adds, const AmountFormula& f) {
    return adds == SumOf::all || f.employer == (adds == SumOf::employer);
}

}  // namespace calc_tables
