#include "calc/candidates.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "calc/name_forms.h"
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

// Tarvesk's sections, in kTiers' order.
const char* const kSections[] = {kTiers[0].baseSection, kTiers[0].rateSection, kTiers[1].baseSection,
                                 kTiers[1].rateSection};

// Whether a text holds two characters of Tarvesk's names, or of the ways to
// write them otherwise (traditional characters, another tier's digit): no
// name resembles a text with fewer.
bool mayResemble(std::string_view text) {
    static const std::vector<bool> inNames = [] {
        std::vector<bool> set(1 << 16);
        const auto mark = [&set](std::string_view name) {
            for (std::string_view c : characters(name))
                if (c.size() == 2) set[static_cast<unsigned char>(c[0]) << 8 | static_cast<unsigned char>(c[1])] = true;
        };
        for (const char* section : kSections) mark(section);
        for (const TierKey& k : kTierKeys) mark(k.key);
        for (const Spelling& sp : kSpellings) mark(sp.written);
        return set;
    }();
    int n = 0;
    for (std::string_view c : characters(text))
        if (c.size() == 2 &&
            (n += inNames[static_cast<unsigned char>(c[0]) << 8 | static_cast<unsigned char>(c[1])]) >= 2)
            return true;
    return false;
}

}  // namespace

const KeyCandidate& Candidates::bestKeyFor(const ScannedKey& line) {
    const auto known = keys_.find(&line);
    if (known != keys_.end()) return known->second;
    KeyCandidate& best = keys_[&line];
    if (isComment(line.name) || !mayResemble(line.name)) return best;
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
    static const std::vector<PreparedName> keys = [] {
        std::vector<PreparedName> v;
        for (const TierKey& k : kTierKeys) v.emplace_back(k.key);
        return v;
    }();
    const PreparedName prepared(name);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TierKey& k = kTierKeys[i];
        // A name read as written is no candidate; with another separator, it is.
        const int rank = shaped.shape != KeyCandidate::spelled && name == k.key ? 0 : resemblance(prepared, keys[i]);
        if (rank < best.rank) {
            best = shaped;
            best.line = &line;
            best.key = k.key;
            best.rank = rank;
        }
    }
    return best;
}

KeyCandidate Candidates::keyCandidate(const ScannedSection& section, const char* key,
                                      const std::vector<const ScannedKey*>& taken) {
    KeyCandidate best;
    for (const ScannedKey& line : section.keys) {
        if (std::find(taken.begin(), taken.end(), &line) != taken.end()) continue;
        const KeyCandidate& c = bestKeyFor(line);
        if (c.line && std::strcmp(c.key, key) == 0 && c.rank < best.rank) best = c;
    }
    return best;
}

const std::vector<Candidates::SectionLine>& Candidates::sectionLines() {
    if (sectionLines_) return *sectionLines_;
    sectionLines_.emplace();
    const auto consider = [this](int line, const std::string& text, const std::string& name) {
        if (!mayResemble(text)) return;
        const std::string meant = sectionMeant(text);
        if (meant.empty()) return;
        static const std::vector<PreparedName> sections(std::begin(kSections), std::end(kSections));
        const PreparedName prepared(meant);
        SectionLine l{line, text, name, {}};
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            l.ranks[i] = meant == kSections[i] ? 0 : resemblance(prepared, sections[static_cast<std::size_t>(i)]);
            any = any || l.ranks[i] < kNoResemblance;
        }
        if (any) sectionLines_->push_back(std::move(l));
    };
    // The file as UTF-8 too, where two encodings are mixed: its lines in
    // UTF-8 are garbled in the reading as GBK.
    for (const std::vector<ProfileReading>* some : {&scan_.readings, &scan_.asUtf8}) {
        for (const ProfileReading& reading : *some) {
            for (std::size_t i = 0; i < reading.sections.size(); ++i) {
                const ScannedSection& s = reading.sections[i];
                if (i > 0) consider(s.line, sectionText(s), s.name);
                for (const ScannedKey& key : s.keys)
                    if (key.value.empty() && !isComment(key.name)) consider(key.line, key.name, {});
            }
        }
    }
    return *sectionLines_;
}

SectionCandidate Candidates::sectionCandidate(const char* name, const std::vector<int>& taken) {
    int which = 0;
    while (std::strcmp(kSections[which], name) != 0) ++which;
    SectionCandidate best;
    int bestRank = kNoResemblance;
    for (const SectionLine& l : sectionLines()) {
        if (l.name == name || std::find(taken.begin(), taken.end(), l.line) != taken.end()) continue;
        // A candidate for the section that it resembles most.
        const int rank = l.ranks[which];
        if (*std::min_element(std::begin(l.ranks), std::end(l.ranks)) < rank) continue;
        if (rank < bestRank || (rank == bestRank && rank < kNoResemblance && l.line < best.line)) {
            best = {l.line, l.text, false};
            bestRank = rank;
        }
    }
    if (best.line) return best;
    std::vector<const ProfileReading*> readings;
    for (const std::vector<ProfileReading>* some : {&scan_.readings, &scan_.asUtf8})
        for (const ProfileReading& reading : *some) readings.push_back(&reading);
    // A section of the other tier given again: tier 1's copied for tier 2,
    // its name left as it was. The copy holds other figures than the first
    // (tier 2's), and stands apart from it; a repeat with the same figures
    // right after its first is only a repeat.
    int bestScore = 4;
    for (const ProfileReading* reading : readings) {
        for (std::size_t i = 2; i < reading->sections.size(); ++i) {
            const ScannedSection& s = reading->sections[i];
            if (!isConfigSection(s.name)) continue;
            const ScannedSection* first = firstSection(*reading, s.name.c_str());
            if (first == &s || s.name == name || isBaseSection(s.name) != isBaseSection(name) ||
                std::find(taken.begin(), taken.end(), s.line) != taken.end())
                continue;
            bool differs = false;
            for (const ScannedKey& key : s.keys) {
                const ScannedKey* original = firstKeys_.of(*first, key.name);
                differs = differs || (original && original->value != key.value);
            }
            const int score = (differs ? 0 : 2) + (reading->sections[i - 1].name == s.name ? 1 : 0);
            if (score < bestScore) best = {s.line, sectionText(s), true}, bestScore = score;
        }
    }
    return best;
}

}  // namespace calc_candidates
