// The filter of the file's scan: the lines that the analysis looks at.
#include "calc/calc.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "calc/names.h"
#include "calc/tables.h"

using namespace calc_names;
using namespace calc_tables;

namespace {

// A section line or a line that may mean one ("[1档基数]", "(二档基数)",
// "[一档基数（元）]"): a candidate for a missing section.
bool likeConfigSection(std::string_view line) {
    static const std::vector<PreparedName> sections = [] {
        std::vector<PreparedName> names;
        for (const Tier& tier : kTiers)
            for (const char* name : {tier.baseSection, tier.rateSection}) names.emplace_back(name);
        return names;
    }();
    const std::string meant = sectionMeant(line);
    if (meant.empty()) return false;
    const PreparedName prepared(meant);
    for (const PreparedName& name : sections)
        if (meant == name.name || resemblance(prepared, name) < kNoResemblance) return true;
    return false;
}

// How many characters of a text are characters of Tarvesk's names. A name
// that looks like one of them (looksLike) shares all of its characters but
// one, at least two of them: most lines are passed at this count, before any
// comparison of their names.
std::size_t nameCharacters(std::string_view s) {
    static const std::vector<bool> inNames = [] {
        std::vector<bool> set(1 << 16);
        const auto mark = [&set](const char* name) {
            for (std::size_t i = 0; name[i] && name[i + 1]; i += 2)
                set[static_cast<unsigned char>(name[i]) << 8 | static_cast<unsigned char>(name[i + 1])] = true;
        };
        for (const Tier& tier : kTiers) mark(tier.baseSection), mark(tier.rateSection);
        for (const TierKey& k : kTierKeys) {
            const char* dot = std::strchr(k.key, '.');
            mark(std::string(k.key, dot ? dot : k.key + std::strlen(k.key)).c_str());
            if (dot) mark(dot + 1);
        }
        return set;
    }();
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) continue;
        n += inNames[b << 8 | static_cast<unsigned char>(s[i + 1])];
        ++i;
    }
    return n;
}

// A name or value that holds one of Tarvesk's names, or looks like one.
bool mentionsConfigName(const ScannedKey& key) {
    const auto holds = [&key](const char* name) {
        return findText(key.name, name) != std::string::npos || findText(key.value, name) != std::string::npos;
    };
    for (const Tier& tier : kTiers)
        if (holds(tier.baseSection) || holds(tier.rateSection)) return true;
    const std::string beforeSeparator = keyBeforeSeparator(key.name).first;
    const bool nameMayLook = nameCharacters(key.name) >= 2, partMayLook = nameCharacters(beforeSeparator) >= 2;
    for (const TierKey& k : kTierKeys) {
        if (holds(k.key) || (nameMayLook && looksLike(key.name, k.key)) ||
            (partMayLook && looksLike(beforeSeparator, k.key)))
            return true;
    }
    return nameMayLook && key.value.empty() && likeConfigSection(key.name);
}

}  // namespace

bool analysisKeeps(const std::string& section, const ScannedKey* key) {
    if (!key) return isConfigSection(section) || likeConfigSection("[" + section + "]");
    if (isConfigSection(section) && !isComment(key->name)) return true;
    return nameCharacters(key->name) + nameCharacters(key->value) > 0 && mentionsConfigName(*key);
}
