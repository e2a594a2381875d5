// tables: the key and formula tables that calc's own files share. Not a
// contract (calc/calc.h is): the loader, the computation, the table and the
// report read them, so that each fact is written down once.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "calc/calc.h"
#include "calc/words.h"

namespace calc_tables {

using namespace calc_words;

// One key of a tier: a base (held as text) or a rate (held as a number).
struct TierKey {
    const char* key;
    const char* label;      // the key in UTF-8, for messages
    const char* shortName;  // GBK: the insurance word that a sum's note names it by
    std::string TierSettings::*base;
    double TierSettings::*rate;
};

// In load order: the five bases, then the eight rates.
inline constexpr TierKey kTierKeys[] = {
    {kKeyPensionBase, kKeyPensionBaseUtf8, kShortPension, &TierSettings::pensionBase, nullptr},
    {kKeyMedicalBase, kKeyMedicalBaseUtf8, kShortMedical, &TierSettings::medicalBase, nullptr},
    {kKeyMaternityBase, kKeyMaternityBaseUtf8, kShortMaternity, &TierSettings::maternityBase, nullptr},
    {kKeyInjuryBase, kKeyInjuryBaseUtf8, kShortInjury, &TierSettings::injuryBase, nullptr},
    {kKeyUnemploymentBase, kKeyUnemploymentBaseUtf8, kShortUnemployment, &TierSettings::unemploymentBase, nullptr},
    {kKeyPensionEmployer, kKeyPensionEmployerUtf8, kShortPension, nullptr, &TierSettings::pensionEmployerRate},
    {kKeyPensionPersonal, kKeyPensionPersonalUtf8, kShortPension, nullptr, &TierSettings::pensionPersonalRate},
    {kKeyMedicalEmployer, kKeyMedicalEmployerUtf8, kShortMedical, nullptr, &TierSettings::medicalEmployerRate},
    {kKeyMedicalPersonal, kKeyMedicalPersonalUtf8, kShortMedical, nullptr, &TierSettings::medicalPersonalRate},
    {kKeyMaternityEmployer, kKeyMaternityEmployerUtf8, kShortMaternity, nullptr, &TierSettings::maternityEmployerRate},
    {kKeyInjuryEmployer, kKeyInjuryEmployerUtf8, kShortInjury, nullptr, &TierSettings::injuryEmployerRate},
    {kKeyUnemploymentEmployer, kKeyUnemploymentEmployerUtf8, kShortUnemployment, nullptr,
     &TierSettings::unemploymentEmployerRate},
    {kKeyUnemploymentPersonal, kKeyUnemploymentPersonalUtf8, kShortUnemployment, nullptr,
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
    {&ContributionConfig::tier1, kSectionTier1Bases, kSectionTier1BasesUtf8, kSectionTier1Rates,
     kSectionTier1RatesUtf8},
    {&ContributionConfig::tier2, kSectionTier2Bases, kSectionTier2BasesUtf8, kSectionTier2Rates,
     kSectionTier2RatesUtf8},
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
