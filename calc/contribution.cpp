#include "calc/calc.h"

#include <optional>

#include "calc/tables.h"
#include "numtext/extended.h"
#include "numtext/numtext.h"

namespace {

constexpr int kCentPlaces = 2;  // every amount is rounded to cents

using namespace calc_tables;

}  // namespace

double contributionAmount(const std::string& baseText, double rate) {
    return roundToPlaces(ext::mul(textToNumber(baseText), rate), kCentPlaces);
}

TierAmounts computeTierAmounts(const TierSettings& tier) {
    TierAmounts a;
    for (const AmountFormula& f : kAmountFormulas) a.*f.amount = contributionAmount(tier.*f.base, tier.*f.rate);

    // Each sum runs in the extended format over its amounts in table order and
    // is rounded to a double once. The total is its own running sum, not
    // employer + personal: the two can differ in the last bit.
    for (const SumFormula& s : kSumFormulas) {
        std::optional<ext::Sum> sum;
        for (const AmountFormula& f : kAmountFormulas) {
            if (!sumAdds(s.adds, f)) continue;
            if (sum)
                *sum += a.*f.amount;
            else
                sum.emplace(a.*f.amount);
        }
        a.*s.sum = sum->value();
    }
    return a;
}
