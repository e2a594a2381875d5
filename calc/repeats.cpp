#include "calc/repeats.h"

#include <algorithm>
#include <utility>

namespace calc_repeats {

void Findings::add(const std::string& group, bool problem, int line, std::bitset<kConfigKeyCount> keys,
                   const std::function<std::string()>& text, RestText rest) {
    Group& g = groups_[group];
    if (g.named < kNamed) {
        ++g.named;
        g.last = findings_.size();
        findings_.push_back({problem, line, keys, text()});
        return;
    }
    if (g.rest++ == 0) {
        g.firstRestLine = line;
        g.restText = std::move(rest);
    }
}

std::vector<Finding> Findings::take() {
    std::vector<std::pair<std::size_t, const Group*>> rests;
    for (const auto& [name, g] : groups_)
        if (g.rest > 0) rests.emplace_back(g.last, &g);
    std::sort(rests.begin(), rests.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Finding> all;
    all.reserve(findings_.size() + rests.size());
    auto next = rests.begin();
    for (std::size_t i = 0; i < findings_.size(); ++i) {
        all.push_back(std::move(findings_[i]));
        for (; next != rests.end() && next->first == i; ++next) {
            const Finding& last = all.back();
            all.push_back({last.problem, next->second->firstRestLine, last.keys,
                           next->second->restText(next->second->rest, next->second->firstRestLine)});
        }
    }
    findings_.clear();
    groups_.clear();
    return all;
}

std::string countText(long long count) {
    std::string digits = std::to_string(count);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

}  // namespace calc_repeats
