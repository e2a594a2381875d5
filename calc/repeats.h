// repeats: findings of a kind that a file can hold any number of times (a
// key, a section or a line given again and again) are named for their first
// few lines, and the rest are counted in one finding more. The notes of a
// file then grow with the kinds of mistake in it, not with its repeats: a key
// given 500,000 times feeds six cells, and each cell's note would quote every
// repeat. Private to calc/: the analysis (report.cpp) adds its findings here.
//
//   a key given again on lines 8, 9, 10, 11 and 12, a group of 3:
//     findings on lines 8, 9, 10, then one on line 11 whose text the group's
//     rest() gives for (2, 11): "… 还有 2 处（第 11 行起）…"
//   countText(499997) -> "499,997"
#pragma once

#include <bitset>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/calc.h"

namespace calc_repeats {

// How many of one kind are named: enough to show the pattern and where it
// starts, few enough that a cell's note stays readable.
inline constexpr int kNamed = 3;

// The sentence for the rest of a group: how many more, from which line.
using RestText = std::function<std::string(long long count, int firstLine)>;

class Findings {
public:
    void add(Finding finding) { findings_.push_back(std::move(finding)); }

    // A finding of the group `group`: kept while the group has named fewer
    // than kNamed, else counted. `text` is asked only for a finding that is
    // kept, so a counted one costs no sentence. The finding for the rest
    // takes the problem flag and the cells of the group's last named one.
    void add(const std::string& group, bool problem, int line, std::bitset<kConfigKeyCount> keys,
             const std::function<std::string()>& text, RestText rest);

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
        RestText restText;
    };
    std::vector<Finding> findings_;
    std::unordered_map<std::string, Group> groups_;
};

// A count with thousands separators, as the notes write large numbers.
std::string countText(long long count);

}  // namespace calc_repeats
