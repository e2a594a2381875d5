#include "calc/ranges.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "calc/names.h"
#include "calc/sentences.h"
#include "calc/tables.h"
#include "calc/value_reading.h"
#include "numtext/numtext.h"

namespace calc_ranges {

using namespace calc_tables;
using namespace calc_sentences;

namespace {

// The ranges of a tier's keys, in kTierKeys' order, from the national rules;
// each is a little wider than its rules where a province differs.
constexpr Range kRanges[] = {
    // A month's base lies between 60 % and 300 % of the province's average
    // wage (国办发〔2019〕13号). The lowest floor of any province is above
    // 3,000 yuan and the highest ceiling below 37,000 (2024): the range
    // leaves room on both sides.
    {2000, 40000},
    {2000, 40000},
    {2000, 40000},
    {2000, 40000},
    {2000, 40000},
    // Pension, employer: 16 % (国办发〔2019〕13号); 20 % where the older rule
    // (国发〔1997〕26号) still stands; 12-14 % in provinces that were below.
    {0.12, 0.20},
    // Pension, personal: 8 % everywhere (国发〔2005〕38号).
    {0.08, 0.08},
    // Medical, employer: about 6 % (国发〔1998〕44号), up to about 12 % with
    // maternity merged into it (国办发〔2019〕10号) and the cities' own.
    {0.05, 0.12},
    // Medical, personal: 2 % (国发〔1998〕44号); a fixed sum that some cities
    // add is no rate.
    {0.02, 0.02},
    // Maternity: at most 1 % (劳部发〔1994〕504号); 0 where merged into medical.
    {0, 0.01},
    // Work injury: 0.2 % to 1.9 % by the industry's class, floating from
    // 50 % to 150 % of that (人社部发〔2015〕71号).
    {0.001, 0.0285},
    // Unemployment: 2 % and 1 % (失业保险条例, 1999), lowered to 1 % in all
    // (人社部发〔2017〕14号); some provinces take 0.3 % or less of the
    // employer.
    {0.002, 0.02},
    {0, 0.01},
};
static_assert(std::size(kRanges) == static_cast<std::size_t>(kKeysPerTier), "a range for every key of a tier");

bool within(double x, const Range& r) { return x >= r.low && x <= r.high; }

// "通常是 0.08", "通常在 0.05 到 0.12 之间"
std::string usually(const Range& r) {
    if (r.low == r.high) return kUsuallyIs + numberToText(r.low);
    return kUsuallyBetween + numberToText(r.low) + kUsuallyAnd + numberToText(r.high) + kUsuallyAfter;
}

struct Figure {
    bool read = false;  // the value stands in the file, read with no problem and not checked
    double value = 0;
    std::string meant;  // the number as written, in ASCII
};

}  // namespace

const char* const kCheckedRemark = kCheckedWord;

const Range& rangeOf(int lookup) { return kRanges[lookup % kKeysPerTier]; }

std::optional<std::string> probablyMeant(const std::string& written, const Range& range) {
    const double now = textToNumber(written);
    std::vector<std::string> found;
    const auto consider = [&](const std::string& text) {
        if (text.empty()) return;
        const double x = textToNumber(text);
        if (x == now || !within(x, range)) return;
        for (const std::string& f : found)
            if (textToNumber(f) == x) return;
        found.push_back(text);
    };
    for (const int places : {-2, -1, 1, 2}) consider(calc_reading::shiftedNumber(written, places));
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
        const char a = written[i], b = written[i + 1];
        if (a == b || a < '0' || a > '9' || b < '0' || b > '9') continue;
        std::string swapped = written;
        std::swap(swapped[i], swapped[i + 1]);
        consider(swapped);
    }
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

}  // namespace calc_ranges

void noteUnusualFigures(ConfigReport& report) {
    using namespace calc_ranges;
    using namespace calc_sentences;
    using namespace calc_words;
    std::array<Figure, kConfigKeyCount> figures;
    for (int i = 0; i < kConfigKeyCount; ++i) {
        const std::string& text = report.texts[i];
        bool problem = false;
        for (const Finding& f : report.findings) problem = problem || (f.problem && f.keys[i]);
        if (problem || report.lines[i] == 0 || report.unchecked[i] || text.empty() ||
            calc_names::findText(text, kCheckedWord) != std::string::npos)
            continue;
        const calc_reading::ValueReading reading = calc_reading::readValue(text, !configKeys()[i].isBase);
        figures[i] = {reading.number && !reading.meant.empty(), textToNumber(text), reading.meant};
    }
    const auto hint = [&report](int i, const std::string& text) {
        report.findings.push_back({false, report.lines[i], std::bitset<kConfigKeyCount>().set(i), text, true});
    };
    const auto said = [&report](int i) { return where(configKeys()[i]) + kOf + quoted(report.texts[i]); };
    std::bitset<kConfigKeyCount> hinted;
    for (int i = 0; i < kConfigKeyCount; ++i) {
        if (!figures[i].read || within(figures[i].value, rangeOf(i))) continue;
        const std::optional<std::string> meant = probablyMeant(figures[i].meant, rangeOf(i));
        hint(i, said(i) + kUnusualBefore + usually(rangeOf(i)) +
                    (meant ? kProbablyBefore + *meant + kFullStop : std::string(kUnusualEnd)) + kIfRight);
        hinted.set(i);
    }
    // The relations: a personal rate above the employer's, tier 2's base
    // below tier 1's.
    const auto compare = [&](int i, int other, bool above, const char* after) {
        // Where one of them is out of range, that one is the likely fault.
        if (!figures[i].read || !figures[other].read || hinted[i] || hinted[other]) return;
        if (above ? figures[i].value <= figures[other].value : figures[i].value >= figures[other].value) return;
        const ConfigKey& o = configKeys()[other];
        const std::string name =
            std::strcmp(o.section, configKeys()[i].section) == 0 ? std::string(o.key) : bracketed(o.section);
        hint(i, said(i) + kThan + name + kThanOf + quoted(report.texts[other]) + after + kIfRight);
        hinted.set(i);
    };
    const auto index = [](const char* key) {
        int k = 0;
        while (std::strcmp(kTierKeys[k].key, key) != 0) ++k;
        return k;
    };
    for (int tier = 0; tier < kTierCount; ++tier) {
        const int first = tier * kKeysPerTier;
        compare(first + index(kKeyPensionPersonal), first + index(kKeyPensionEmployer), true, kAboveEmployerAfter);
        compare(first + index(kKeyMedicalPersonal), first + index(kKeyMedicalEmployer), true, kAboveEmployerAfter);
    }
    for (int k = 0; k < kKeysPerTier; ++k)
        if (kTierKeys[k].base) compare(kKeysPerTier + k, k, false, kBelowTier1After);
}
