/*
 * Findings holds the findings in order and counts each group's findings by name. named() has to
 * come before the caller's add(), because it records findings_.size() as the index that add() will
 * give the finding. take() puts one counting finding after each group's last named one and then
 * empties both containers.
 */
#include "calc/repeats.h"

#include <utility>

#include "calc/sentences.h"
#include "calc/words.h"

namespace calc_repeats {

bool Findings::named(const std::string& group, int line, const std::string& subject, const std::string& tail) {
    Group& g = groups_[group];
    if (g.named < kNamed) {
        ++g.named;
        g.last = findings_.size();
        return true;
    }
    // Only the first counted finding sets the line and the words of the closing sentence.
    if (g.rest++ == 0) g.firstRestLine = line, g.subject = subject, g.tail = tail;
    return false;
}

std::vector<Finding> Findings::take() {
    // Each named finding is the last of at most one group.
    std::vector<const Group*> restAfter(findings_.size(), nullptr);
    for (const auto& [name, g] : groups_)
        if (g.rest > 0) restAfter[g.last] = &g;
    std::vector<Finding> all;
    all.reserve(findings_.size() + groups_.size());
    for (std::size_t i = 0; i < findings_.size(); ++i) {
        all.push_back(std::move(findings_[i]));
        if (const Group* g = restAfter[i]) {
            const Finding& last = all.back();
            all.push_back({last.problem, g->firstRestLine, last.keys,
                           g->subject + calc_words::kRestBefore + calc_sentences::onLine(g->firstRestLine) +
                               calc_words::kRestFrom + countText(g->rest) + calc_words::kRestSame + g->tail});
        }
    }
    findings_.clear();
    groups_.clear();
    return all;
}

std::string countText(long long count) {
    std::string digits = std::to_string(count);
    // For example, 499997 gives "499997", a comma at 3, then at becomes 0 and the loop stops,
    // giving "499,997".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

}  // namespace calc_repeats
