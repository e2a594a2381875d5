// repeats: findings of a kind that a file can hold any number of times (a
// key, a section or a line given again and again) are named for their first
// few lines, and the rest are counted in one finding more. The notes of a
// file then grow with the kinds of mistake in it, not with its repeats: a key
// given 500,000 times feeds six cells, and each cell's note would quote every
// repeat. Private to calc/: the analysis (report.cpp) adds its findings here.
//
//   a key given again on lines 8, 9, 10, 11 and 12:
//     named() true for lines 8, 9 and 10, false for 11 and 12; take() gives
//     the three, then on line 11: "[一档基数] 养老基数：第 11 行起还有 2 处同样的，…"
//   countText(499997) -> "499,997"
#pragma once

#include <bitset>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "calc/calc.h"

namespace calc_repeats {

// How many of one kind are named: enough to show the pattern and where it
// starts, few enough that a cell's note stays readable.
inline constexpr int kNamed = 3;

class Findings {
public:
    void add(Finding finding) { findings_.push_back(std::move(finding)); }

    // A finding of the group `group` on `line`: true while the group names
    // its findings (the first kNamed), and the caller then adds it; false
    // once the group only counts them, so a counted one costs no sentence.
    // The rest are said in one finding more, with the problem flag and the
    // cells of the group's last named one:
    //   subject + "：第 L 行起还有 N 处同样的" + tail
    bool named(const std::string& group, int line, const std::string& subject, const std::string& tail);

    // Every finding, each group's rest right after its last named finding.
    std::vector<Finding> take();

    // The findings kept so far.
    std::size_t size() const { return findings_.size(); }

private:
    struct Group {
        std::size_t last = 0;  // the index of its last named finding
        int named = 0;
        long long rest = 0;
        int firstRestLine = 0;
        std::string subject, tail;
    };
    std::vector<Finding> findings_;
    std::map<std::string, Group> groups_;
};

// A count with thousands separators, as the notes write large numbers.
std::string countText(long long count);

}  // namespace calc_repeats
