// candidates: the line that most likely meant a key or a section that the
// reader did not find. Private to calc/: the analysis names it as the line to
// fix. Every line that the reader does not take as written is a candidate
// for the one key or section that it most resembles (calc/names.h,
// resemblance); among the candidates for one name, the closest wins, then the
// first in the file.
//
//   [一档基数] holds "医保 基数=6821"         -> a key candidate, spelled, rank 0
//   [一档基数] holds "生育基数（元）=6821"    -> spelled, rank 2
//   [一档基数] holds "养老基数\t6821"         -> noEquals, value "6821"
//   [一档基数] holds "医保基数＝6821"         -> separator "＝"
//   "(二档基数)", "[二档基数", "二档基数"     -> a section candidate, rank 0
//   [一档基数] given again where [二档基数] is missing -> a section candidate, repeat
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/calc.h"
#include "calc/names.h"
#include "calc/places.h"

namespace calc_candidates {

struct KeyCandidate {
    const ScannedKey* line = nullptr;  // nullptr: none
    const char* key = nullptr;         // the key that it means
    enum Shape {
        spelled,    // the name written otherwise: "医保 基数=6821", "養老基數=6821"
        separator,  // another character for "=": "医保基数＝6821" (form)
        noEquals,   // a tab, blanks or nothing for "=": "养老基数\t6821" (value)
    } shape = spelled;
    const calc_names::WrongForm* form = nullptr;
    std::string value;
    int rank = calc_names::kNoResemblance;
};

struct SectionCandidate {
    int line = 0;         // 0: none
    std::string text;     // the line as the file shows it: "[1档基数]", "(二档基数)"
    bool repeat = false;  // a section of Tarvesk's given again, the other tier's name meant
};

// The search over one scan. What it learns of a line is kept, so that each
// line is compared with Tarvesk's names once, however many of them are
// missing; a line that holds fewer than two characters of those names is
// passed at a glance.
class Candidates {
public:
    explicit Candidates(const ProfileScan& scan) : scan_(scan) {}

    // The line of `section` that most likely meant `key` (a key of
    // configKeys()), passing over the lines in `taken`.
    KeyCandidate keyCandidate(const ScannedSection& section, const char* key,
                              const std::vector<const ScannedKey*>& taken);

    // The line of the file that most likely meant the section `name`, passing
    // over the lines in `taken`.
    SectionCandidate sectionCandidate(const char* name, const std::vector<int>& taken);

    // The key of a tier that a line most resembles, and the shape in which it
    // is written; line nullptr where it resembles none, or is read as written.
    const KeyCandidate& bestKeyFor(const ScannedKey& line);

private:
    // A line that may mean a section, and how closely it resembles each of
    // Tarvesk's four (kNoResemblance: not at all).
    struct SectionLine {
        int line;
        std::string text;
        std::string name;  // the section's name, for a section line; "" for a key line
        int ranks[4];
    };
    const std::vector<SectionLine>& sectionLines();

    const ProfileScan& scan_;
    std::unordered_map<const ScannedKey*, KeyCandidate> keys_;
    std::optional<std::vector<SectionLine>> sectionLines_;
    calc_places::FirstKeys firstKeys_;
};

}  // namespace calc_candidates
