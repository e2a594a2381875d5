#include "calc/candidates.h"

#include <algorithm>
#include <cstring>

#include "calc/places.h"
#include "calc/tables.h"

namespace calc_candidates {

using namespace calc_names;
using namespace calc_tables;
using namespace calc_places;

namespace {

// The name of a line as the section it would open: "[name]" for a section
// line, the line itself for one that the reader took for a key.
std::string sectionText(const ScannedSection& s) { return "[" + s.name + "]"; }

bool isBaseSection(std::string_view name) {
    for (const Tier& tier : kTiers)
        if (name == tier.baseSection) return true;
    return false;
}

// How closely `meant` resembles the section `name`, where it resembles no
// other of Tarvesk's sections more; else kNoResemblance.
int sectionRank(const std::string& meant, const char* name) {
    const auto rank = [&meant](const char* wanted) { return meant == wanted ? 0 : resemblance(meant, wanted); };
    const int mine = rank(name);
    for (const Tier& tier : kTiers)
        if (rank(tier.baseSection) < mine || rank(tier.rateSection) < mine) return kNoResemblance;
    return mine;
}

}  // namespace

KeyCandidate bestKeyFor(const ScannedKey& line) {
    KeyCandidate best;
    if (isComment(line.name)) return best;
    std::string name = line.name;
    KeyCandidate shaped;
    if (const auto [meant, form] = keyBeforeSeparator(line.name); form) {
        name = meant;
        shaped.shape = KeyCandidate::separator;
        shaped.form = form;
    } else if (const auto split = line.value.empty() ? keyAndValue(line.name) : std::nullopt) {
        name = split->key;
        shaped.shape = KeyCandidate::noEquals;
        shaped.value = split->value;
    }
    for (const TierKey& k : kTierKeys) {
        // A name read as written is no candidate; with another separator, it is.
        const int rank = shaped.shape != KeyCandidate::spelled && name == k.key ? 0 : resemblance(name, k.key);
        if (rank < best.rank) {
            best = shaped;
            best.line = &line;
            best.key = k.key;
            best.rank = rank;
        }
    }
    return best;
}

KeyCandidate keyCandidate(const ScannedSection& section, const char* key, const std::vector<const ScannedKey*>& taken) {
    KeyCandidate best;
    for (const ScannedKey& line : section.keys) {
        if (std::find(taken.begin(), taken.end(), &line) != taken.end()) continue;
        const KeyCandidate c = bestKeyFor(line);
        if (c.line && std::strcmp(c.key, key) == 0 && c.rank < best.rank) best = c;
    }
    return best;
}

SectionCandidate sectionCandidate(const ProfileScan& scan, const char* name, const std::vector<int>& taken) {
    SectionCandidate best;
    int bestRank = kNoResemblance;
    const auto consider = [&](int line, const std::string& text, const std::string& meant) {
        if (meant.empty() || std::find(taken.begin(), taken.end(), line) != taken.end()) return;
        const int rank = sectionRank(meant, name);
        if (rank < bestRank || (rank == bestRank && rank < kNoResemblance && line < best.line)) {
            best = {line, text, false};
            bestRank = rank;
        }
    };
    // The file as UTF-8 too, where two encodings are mixed: its lines in
    // UTF-8 are garbled in the reading as GBK.
    std::vector<const ProfileReading*> readings;
    for (const std::vector<ProfileReading>* some : {&scan.readings, &scan.asUtf8})
        for (const ProfileReading& reading : *some) readings.push_back(&reading);
    for (const ProfileReading* reading : readings) {
        for (std::size_t i = 0; i < reading->sections.size(); ++i) {
            const ScannedSection& s = reading->sections[i];
            if (i > 0 && s.name != name) consider(s.line, sectionText(s), sectionMeant(sectionText(s)));
            for (const ScannedKey& key : s.keys)
                if (key.value.empty() && !isComment(key.name)) consider(key.line, key.name, sectionMeant(key.name));
        }
    }
    if (best.line) return best;
    // A section of the other tier given again: tier 1's copied for tier 2,
    // its name left as it was. The copy holds other figures than the first
    // (tier 2's); a repeat with the same figures is only a repeat.
    for (const ProfileReading* reading : readings) {
        SectionCandidate same;
        for (std::size_t i = 1; i < reading->sections.size(); ++i) {
            const ScannedSection& s = reading->sections[i];
            const ScannedSection* first = firstSection(*reading, s.name.c_str());
            if (!isConfigSection(s.name) || first == &s || s.name == name ||
                isBaseSection(s.name) != isBaseSection(name) ||
                std::find(taken.begin(), taken.end(), s.line) != taken.end())
                continue;
            bool differs = false;
            for (const ScannedKey& key : s.keys) {
                const ScannedKey* original = firstKey(*first, key.name.c_str());
                differs = differs || (original && original->value != key.value);
            }
            if (differs) return {s.line, sectionText(s), true};
            same = {s.line, sectionText(s), true};
        }
        if (same.line) return same;
    }
    return best;
}

}  // namespace calc_candidates
