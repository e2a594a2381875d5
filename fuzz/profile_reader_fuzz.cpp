// readProfileNative, the whole-file scan and its analysis, and
// loadContributionConfig on an arbitrary file: GBK or
// not, with or without a byte-order mark, NUL bytes, lone lead bytes, lines
// of any length. Besides the sanitizers' checks, every value keeps the
// ProfileReader contract of seam/profile_seam.h (at most 10,239 bytes, and no NUL: the
// platform hands back a C string).
//
// No finding advises a number that cannot be written (tests/support/advised_numbers.h).
//
// The arbitrary bytes then follow a head that writes the 26 keys with values
// chosen by the input. The first section and the first key of a name win, so
// whatever follows, the reader must give the head's values and the loader
// must put each in its own field, rates through textToNumber.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "calc/calc.h"
#include "calc/tables.h"
#include "fuzz/input_file.h"
#include "numtext/extended.h"
#include "numtext/numtext.h"
#include "platform/platform.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/advised_numbers.h"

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

// Values for the head, as the reader gives them back: no blanks around them,
// no quotes, and none ending in a lone lead byte.
constexpr const char* kHeadValues[] = {
    "8000",
    "6326.5",
    "0.16",
    "0.0045",
    "",
    "abc",
    "1e400",
    "8000\xD4\xAA" /* 8000元 */,
    "\xA3\xB0\xA3\xAE\xA3\xB0\xA3\xB2" /* full-width 0.02 */,
    "\x81\x5D" /* 乚: its trail byte is ']' */,
    "a=b",
    "x;y",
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

    // The scan behind the notes and marks goes through the reader's own
    // parser: what it finds for each of the 26 lookups is what the program's
    // lookup gives, but where a scan cut short by a huge file did not reach.
    // The scan that keeps only the lines that the analysis looks at gives the
    // report of the scan of every line. Then the whole analysis and the notes
    // run on it.
    const ConfigReport report = analyseConfig(scanProfileFile(path.c_str(), analysisKeeps));
    const ConfigReport everyLine = analyseConfig(scanProfileFile(path.c_str()));
    check(report.findings.size() == everyLine.findings.size());
    for (size_t i = 0; i < report.findings.size() && i < everyLine.findings.size(); ++i) {
        const Finding &a = report.findings[i], &b = everyLine.findings[i];
        check(a.problem == b.problem && a.line == b.line && a.keys == b.keys && a.text == b.text);
    }
    // No advice is a number that cannot be written; unless the file writes
    // the words of advice itself, which a finding may quote.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!advised::holdsAdvice(bytes) && !advised::holdsAdvice(gbkToUtf8(bytes)))
        for (const Finding& f : report.findings) check(advised::unwritableAdvice(gbkToUtf8(f.text)).empty());
    for (size_t i = 0; i < configKeys().size(); ++i) {
        const ConfigKey& k = configKeys()[i];
        readChecked(k.section, k.key, path.c_str());
        check(report.unchecked[i] || report.texts[i] == readProfileAnyEncoding(k.section, k.key, path.c_str()));
    }
    ContributionConfig fromFile;
    loadContributionConfig(fromFile, ConfigSource{path, readProfileAnyEncoding});
    const ContributionTable explained = buildContributionTable(fromFile, report);
    for (const auto& row : explained.notes)
        for (const std::string& note : row) check(note.find('\0') == std::string::npos);

    std::string head;
    const char* values[26];
    const char* section = "";
    for (size_t i = 0; i < configKeys().size(); ++i) {
        const ConfigKey& k = configKeys()[i];
        if (std::strcmp(section, k.section) != 0) head += std::string("[") + (section = k.section) + "]\r\n";
        values[i] = kHeadValues[size ? data[i % size] % std::size(kHeadValues) : i % std::size(kHeadValues)];
        head += std::string(k.key) + "=" + values[i] + "\r\n";
    }
    const std::string& headed = fuzzinput::writeFile(
        reinterpret_cast<const uint8_t*>((head + std::string(reinterpret_cast<const char*>(data), size)).data()),
        head.size() + size);

    ContributionConfig config;
    config.tier1.pensionBase = "left over";  // every field is overwritten
    config.tier2.medicalPersonalRate = 0.5;
    loadContributionConfig(config, ConfigSource{headed, readProfileNative});

    size_t i = 0;
    for (const TierSettings* tier : {&config.tier1, &config.tier2}) {
        for (const calc_tables::TierKey& k : calc_tables::kTierKeys) {
            check(configKeys()[i].isBase == (k.base != nullptr));
            if (k.base)
                check(tier->*k.base == values[i++]);
            else
                check(bitsOf(tier->*k.rate) == bitsOf(textToNumber(values[i++])));
        }
    }
    return 0;
}
