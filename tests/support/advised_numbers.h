// advised_numbers: the figures that a finding tells the clerk to write, and
// whether each can be written: a number that reads back as a double, neither
// an infinity nor a zero that stands for a figure below the smallest double,
// and no spelling of the runtime's ("1.#INF", "1.#QNAN"). The unit test and
// the fuzz target hold every finding to it. Texts are UTF-8.
//
//   advisedFigures("…要写出整个数。请写 11761.5。")                  -> {{"11761.5", true}}
//   advisedFigures("…是不是 养老基数=6821？请改成 养老基数=6821。")  -> {{"6821", false}, {"6821", false}}
//   advisedFigures("…请写成小数，如 0.16。")                         -> {}   (an example, no advice)
//   unwritable({"11761.5", true}) -> false    unwritable({"1.#INF", true}) -> true
//   unwritable({<"1" and 400 zeros>, true}) -> true    unwritable({"1e-400", true}) -> true
//   unwritable({"6821元", false}) -> false    (a line's value: its number counts)
//   holdsAdvice("[s]\n像是想写 4\n") -> true  (a file that writes the phrase itself)
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace advised {

struct Figure {
    std::string text;
    bool numberAlone;  // advised as a number ("请写 8000"), not as a line's value ("养老基数=8000")
};

// The phrases after which a finding names what to write.
struct Advice {
    const char* before;
    bool numberAlone;
};
inline constexpr Advice kAdvice[] = {
    {"请写 ", true},      // "请写 8000。", "像是百分数：…请写 0.16。"
    {"像是想写 ", true},  // a hint's typo
    {"是不是 ", false},   // "是不是 养老基数=6821？"
    {"请改成 ", false},   // "请改成 养老基数=6821。"
};

inline std::vector<Figure> advisedFigures(const std::string& text) {
    std::vector<Figure> out;
    for (const Advice& a : kAdvice) {
        for (std::size_t at = text.find(a.before); at != std::string::npos; at = text.find(a.before, at + 1)) {
            const std::size_t from = at + std::strlen(a.before);
            std::size_t end = text.size();
            for (const char* stop : {"。", "？", "，"}) end = std::min(end, text.find(stop, from));
            std::string said = text.substr(from, end - from);
            if (a.numberAlone) {
                const char first = said.empty() ? 0 : said[0];
                const bool numeric = (first >= '0' && first <= '9') || first == '.' || first == '+' || first == '-';
                if (!numeric && said.find('#') == std::string::npos) continue;
            } else {
                const std::size_t equals = said.rfind('=');
                if (equals == std::string::npos) continue;  // a name: no figure
                said.erase(0, equals + 1);
            }
            out.push_back({said, a.numberAlone});
        }
    }
    return out;
}

inline bool unwritable(const Figure& f) {
    if (f.text.find('#') != std::string::npos) return true;
    const NumberPrefix n = parseNumberPrefix(f.text);
    if (n.length == 0) return f.numberAlone;
    if (f.numberAlone && n.length != f.text.size()) return true;
    const std::string number = f.text.substr(0, n.length);
    const std::size_t exponent = std::min(number.find_first_of("eEdD"), number.size());
    const bool nonZero = number.find_first_of("123456789") < exponent;
    return !std::isfinite(n.value) || (n.value == 0 && nonZero);
}

// Whether a file's own text holds a phrase of advice, which a finding that
// quotes the file repeats: then a figure after it may be the file's words.
inline bool holdsAdvice(const std::string& text) {
    for (const Advice& a : kAdvice)
        if (text.find(std::string(a.before, std::strlen(a.before) - 1)) != std::string::npos) return true;
    return false;
}

// The figures of a finding that cannot be written: none for a good finding.
inline std::vector<std::string> unwritableAdvice(const std::string& text) {
    std::vector<std::string> out;
    for (const Figure& f : advisedFigures(text))
        if (unwritable(f)) out.push_back(f.text);
    return out;
}

}  // namespace advised
