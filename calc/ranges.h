// ranges: figures written well but out of all reason. The national rules
// bound every base and rate that Tarvesk reads; a figure beyond them is most
// often a typo (0.8 for 0.08, 0.61 for 0.16, 1176.15 for 11761.5), and the
// ones that cost the most are shown in silence. Each such figure gets a hint
// (a Finding with `hint` set, never a problem): the usual range, and where
// one typo explains it plainly, what was probably meant. Private to calc/:
// part of the analysis (analyseConfig).
//
//   养老.个人=0.8      -> hint: 不在通常的范围里（通常是 0.08）：像是想写 0.08。…
//   养老.单位=0.61     -> hint: …（通常在 0.12 到 0.2 之间）：像是想写 0.16。…
//   养老基数=1176.15   -> hint: …（通常在 2000 到 40000 之间）：像是想写 11761.5。…
//   养老.个人=0.1 (养老.单位=0.08) -> hint: the personal rate above the employer's
//   [二档基数] 养老基数=5000 ([一档基数] 6821) -> hint: tier 2 below tier 1
//   养老.个人=0.8 ; 已核对  -> nothing: the clerk has checked it
//
// A value that a problem already concerns gets no hint.
#pragma once

#include <optional>
#include <string>

#include "calc/calc.h"

namespace calc_ranges {

// The range of one key of a tier: its figure is usual from low to high.
struct Range {
    double low, high;
};

// The range of a key (configKeys() order), as the table in ranges.cpp gives it.
const Range& rangeOf(int lookup);

// The one number that a single typo in `written` (a number as the file
// writes it) turns into a figure within `range`: the point one or two places
// off, two neighbouring digits swapped. Nothing where none or several do.
//   ("0.8", 0.08..0.08) -> "0.08"    ("0.61", 0.12..0.2) -> "0.16"    ("1176.15", 2000..40000) -> "11761.5"
std::optional<std::string> probablyMeant(const std::string& written, const Range& range);

// The remark on a value's line that keeps its figure quiet: "; 已核对".
extern const char* const kCheckedRemark;

}  // namespace calc_ranges

// Adds the hints for the figures of `report` that are out of all reason.
void noteUnusualFigures(ConfigReport& report);
