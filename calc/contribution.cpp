#include "calc/calc.h"

#include "numtext/extended.h"
#include "numtext/numtext.h"

namespace {

constexpr int kCentPlaces = 2;  // every amount is rounded to cents

}  // namespace

double contributionAmount(const std::string& baseText, double rate) {
    return roundToPlaces(ext::mul(textToNumber(baseText), rate), kCentPlaces);
}

TierAmounts computeTierAmounts(const TierSettings& tier) {
    TierAmounts a;
    a.pensionEmployer = contributionAmount(tier.pensionBase, tier.pensionEmployerRate);
    a.pensionPersonal = contributionAmount(tier.pensionBase, tier.pensionPersonalRate);
    a.medicalEmployer = contributionAmount(tier.medicalBase, tier.medicalEmployerRate);
    a.medicalPersonal = contributionAmount(tier.medicalBase, tier.medicalPersonalRate);
    a.maternityEmployer = contributionAmount(tier.maternityBase, tier.maternityEmployerRate);
    a.injuryEmployer = contributionAmount(tier.injuryBase, tier.injuryEmployerRate);
    a.unemploymentEmployer = contributionAmount(tier.unemploymentBase, tier.unemploymentEmployerRate);
    a.unemploymentPersonal = contributionAmount(tier.unemploymentBase, tier.unemploymentPersonalRate);

    // Each sum runs in the extended format and is rounded to a double once.
    // The total is its own running sum, not employer + personal: the two can
    // differ in the last bit.
    ext::Sum employer(a.pensionEmployer);
    employer += a.medicalEmployer;
    employer += a.maternityEmployer;
    employer += a.injuryEmployer;
    employer += a.unemploymentEmployer;

    ext::Sum personal(a.pensionPersonal);
    personal += a.medicalPersonal;
    personal += a.unemploymentPersonal;

    ext::Sum total(a.pensionEmployer);
    total += a.medicalEmployer;
    total += a.maternityEmployer;
    total += a.injuryEmployer;
    total += a.unemploymentEmployer;
    total += a.pensionPersonal;
    total += a.medicalPersonal;
    total += a.unemploymentPersonal;

    a.employerSubtotal = employer.value();
    a.personalSubtotal = personal.value();
    a.total = total.value();
    return a;
}
