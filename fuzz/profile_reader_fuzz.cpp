// readProfileNative and loadContributionConfig on an arbitrary file: GBK or
// not, with or without a byte-order mark, NUL bytes, lone lead bytes, lines
// of any length. Besides the sanitizers' checks, every value keeps the
// ProfileReader contract of calc.h (at most 10,239 bytes, and no NUL: the
// platform hands back a C string), and the loader's 26 fields are exactly
// what the reader gives for configKeys() in load order, rates through
// textToNumber.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calc/calc.h"
#include "fuzz/input_file.h"
#include "numtext/extended.h"
#include "numtext/numtext.h"
#include "platform/platform.h"
#include "fuzz/fuzz_check.h"

using fuzzcheck::bitsOf;
using fuzzcheck::check;

namespace {

constexpr size_t kMaxValueBytes = 10239;

std::string readChecked(const char* section, const char* key, const char* path) {
    std::string value = readProfileNative(section, key, path);
    check(value.size() <= kMaxValueBytes);
    check(value.find('\0') == std::string::npos);
    return value;
}

// Names beyond the real ones: the section before the first one (""), case
// and blanks around the asked names, a bracket in a name, a name ending in a
// lone lead byte, a real section with a key it lacks.
struct Lookup {
    const char* section;
    const char* key;
};
constexpr Lookup kOtherLookups[] = {
    {"", ""},
    {"", "k"},
    {"s", "k"},
    {" S ", "\tK\x1A"},
    {"s]x", "k"},
    {"[s]", "=k"},
    {"\xD1", "\xD1\xF8\xC0"},
    {"\xD2\xBB\xB5\xB5\xB7\xD1\xC2\xCA", "K"},  // 一档费率
};

std::string TierSettings::*const kBases[] = {
    &TierSettings::pensionBase, &TierSettings::medicalBase, &TierSettings::maternityBase,
    &TierSettings::injuryBase, &TierSettings::unemploymentBase,
};
double TierSettings::*const kRates[] = {
    &TierSettings::pensionEmployerRate, &TierSettings::pensionPersonalRate,
    &TierSettings::medicalEmployerRate, &TierSettings::medicalPersonalRate,
    &TierSettings::maternityEmployerRate, &TierSettings::injuryEmployerRate,
    &TierSettings::unemploymentEmployerRate, &TierSettings::unemploymentPersonalRate,
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ext::resetFloatingPointUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzinput::writeFile(data, size);

    for (const Lookup& l : kOtherLookups) readChecked(l.section, l.key, path.c_str());
    check(readProfileNative(nullptr, "k", path.c_str()).empty());

    std::string values[26];
    for (size_t i = 0; i < configKeys().size(); ++i) {
        values[i] = readChecked(configKeys()[i].section, configKeys()[i].key, path.c_str());
    }

    ContributionConfig config;
    config.tier1.pensionBase = "left over";  // every field is overwritten
    config.tier2.medicalPersonalRate = 0.5;
    loadContributionConfig(config, ConfigSource{path, readProfileNative});

    size_t i = 0;
    for (const TierSettings* tier : {&config.tier1, &config.tier2}) {
        for (auto base : kBases) {
            check(configKeys()[i].isBase);
            check(tier->*base == values[i++]);
        }
        for (auto rate : kRates) {
            check(!configKeys()[i].isBase);
            check(!std::isnan(tier->*rate));
            check(bitsOf(tier->*rate) == bitsOf(textToNumber(values[i++])));
        }
    }
    return 0;
}
