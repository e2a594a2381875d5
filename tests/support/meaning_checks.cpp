// The principle of meaning_changes.h: what the program must make of a file
// whose changes keep its meaning.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <set>
#include <utility>

#include "numtext/numtext.h"
#include "platform/platform.h"
#include "tests/support/meaning_changes.h"
#include "tests/support/meaning_lines.h"

namespace meaning {

namespace {

using BaseText = std::string TierSettings::*;
using Rate = double TierSettings::*;
// The fields of a tier in configKeys() order.
const BaseText kBaseFields[5] = {&TierSettings::pensionBase, &TierSettings::medicalBase, &TierSettings::maternityBase,
                                 &TierSettings::injuryBase, &TierSettings::unemploymentBase};
// Five base fields followed by these eight rate fields make the thirteen keys of a tier in
// configKeys() order. figuresOf depends on that order matching meantFigures().
const Rate kRateFields[8] = {&TierSettings::pensionEmployerRate,      &TierSettings::pensionPersonalRate,
                             &TierSettings::medicalEmployerRate,      &TierSettings::medicalPersonalRate,
                             &TierSettings::maternityEmployerRate,    &TierSettings::injuryEmployerRate,
                             &TierSettings::unemploymentEmployerRate, &TierSettings::unemploymentPersonalRate};

// Produces labels such as "[一档费率] 养老.单位" for describeFinding and the violation messages.
std::string keyLabel(std::size_t key) {
    const ConfigKey& k = configKeys()[key];
    return std::string("[") + k.sectionLabel + "] " + k.label;
}

// Strips only ASCII spaces and double quotes from both ends: ` "6821" ` becomes `6821`.
// Ideographic spaces and full-width quotes stay.
std::string trimmed(const std::string& s) {
    std::size_t from = 0, to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '"')) ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '"')) --to;
    return s.substr(from, to - from);
}

// The text from `from` up to the first of `ends`, or to its end.
std::string upTo(const std::string& text, std::size_t from, std::initializer_list<const char*> ends) {
    std::size_t end = text.size();
    // find returns npos for an end that is absent, so min leaves end at the text's size.
    for (const char* e : ends) end = std::min(end, text.find(e, from));
    return text.substr(from, end - from);
}

// The line that a phrase at text[at] speaks of: the last "第 N 行" before it,
// else the finding's own line.
int lineSpokenOf(const std::string& text, std::size_t at, int line) {
    // Every "第 " before at is examined, and the last one followed by digits and " 行" wins. Reading
    // at most nine digits keeps std::stoi within int.
    for (std::size_t p = text.find("第 "); p != std::string::npos && p < at; p = text.find("第 ", p + 1)) {
        const std::size_t digits = p + std::strlen("第 ");
        std::size_t end = digits;
        while (end < text.size() && end - digits < 9 && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > digits && text.compare(end, std::strlen(" 行"), " 行") == 0)
            line = std::stoi(text.substr(digits, end - digits));
    }
    return line;
}

int onlyKey(const Finding& f) {
    // Returns -1 unless exactly one key bit is set, so "请写" advice is only checked for a finding
    // about a single key.
    if (f.keys.count() != 1) return -1;
    for (std::size_t k = 0; k < f.keys.size(); ++k)
        if (f.keys[k]) return static_cast<int>(k);
    return -1;
}

// Rule 3: the advice that a finding gives reads back as what was meant.
void checkAdvice(const GeneratedFile& file, const Finding& f, std::vector<std::string>& out) {
    // Findings hold GBK text; converting it to UTF-8 lets the UTF-8 phrases below match.
    const std::string text = gbkToUtf8(f.text);
    const std::array<double, kConfigKeyCount>& meant = meantFigures();
    const int key = onlyKey(f);
    const char* write = "请写 ";
    for (std::size_t at = text.find(write); key >= 0 && at != std::string::npos; at = text.find(write, at + 1)) {
        // The advised value runs to the first "。" or "，" and is trimmed. It is then turned back
        // into GBK and read with textToNumber. An exact match is required: "请写 6821。" passes for a
        // key meant as 6821.
        const std::string x = trimmed(upTo(text, at + std::strlen(write), {"。", "，"}));
        const double read = textToNumber(utf8ToGbk(x));
        if (read != meant[static_cast<std::size_t>(key)])
            out.push_back("wrong advice: \"请写 " + x + "\" reads as " + shortestText(read) + ", but " +
                          keyLabel(static_cast<std::size_t>(key)) + " meant " +
                          shortestText(meant[static_cast<std::size_t>(key)]) + ": " + describeFinding(f));
    }
    const std::pair<const char*, const char*> phrases[] = {{"是不是 ", "？"}, {"请改成 ", "。"}};
    for (const auto& [phrase, end] : phrases) {
        for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) {
            const std::string advised = upTo(text, at + std::strlen(phrase), {end});
            // Advice that begins with a quote names a sign rather than a key, so it is skipped.
            if (advised.empty() || advised[0] == '"') continue;  // a sign, not a name: 请改成 "="
            const int line = lineSpokenOf(text, at, f.line);
            // A line of 0, or one past the file's end, gets meantName "", so any named advice
            // about it counts as wrong.
            const bool known = line >= 1 && static_cast<std::size_t>(line) <= file.meantNames.size();
            const std::string meantName = known ? file.meantNames[static_cast<std::size_t>(line) - 1] : "";
            const int meantKey = known ? file.meantKeys[static_cast<std::size_t>(line) - 1] : -1;
            const std::size_t equals = advised.find('=');
            // The name is the text before the first '=', or all of the advice when there is none.
            const std::string name = trimmed(advised.substr(0, equals));
            std::string wrong;
            if (name != meantName) {
                wrong = "line " + std::to_string(line) + " meant " +
                        (meantName.empty() ? std::string("nothing that Tarvesk reads") : meantName);
            } else if (equals != std::string::npos && meantKey >= 0 &&
                       textToNumber(utf8ToGbk(advised.substr(equals + 1))) !=
                           meant[static_cast<std::size_t>(meantKey)]) {
                wrong = "line " + std::to_string(line) + " meant " +
                        shortestText(meant[static_cast<std::size_t>(meantKey)]);
            }
            if (!wrong.empty())
                out.push_back("wrong advice: \"" + std::string(phrase) + advised + "\", but " + wrong + ": " +
                              describeFinding(f));
        }
    }
}

}  // namespace

const std::array<double, kConfigKeyCount>& meantFigures() {
    // Built once from the example's key lines. A key that no line gives would stay 0.
    static const std::array<double, kConfigKeyCount> figures = [] {
        std::array<double, kConfigKeyCount> f{};
        for (const lines::Line& l : lines::exampleDoc().lines)
            if (l.key >= 0) f[static_cast<std::size_t>(l.key)] = textToNumber(l.value);
        return f;
    }();
    return figures;
}

std::array<double, kConfigKeyCount> figuresOf(const ContributionConfig& config) {
    std::array<double, kConfigKeyCount> figures{};
    std::size_t k = 0;
    // Tier 1 fills indices 0 to 12 and tier 2 fills 13 to 25. Bases are read as text with
    // textToNumber, just as meantFigures reads them; rates are taken as stored.
    for (const TierSettings* tier : {&config.tier1, &config.tier2}) {
        for (const BaseText base : kBaseFields) figures[k++] = textToNumber(tier->*base);
        for (const Rate rate : kRateFields) figures[k++] = tier->*rate;
    }
    return figures;
}

std::string describeFinding(const Finding& f) {
    std::string keys;
    // A finding about every key says so. Otherwise the first two keys are listed and the rest are
    // counted: four keys give two labels and " and 2 more".
    if (f.keys.all()) {
        keys = " every key";
    } else {
        for (std::size_t k = 0, listed = 0; k < f.keys.size(); ++k) {
            if (!f.keys[k]) continue;
            if (++listed <= 2) keys += " " + keyLabel(k);
        }
        if (f.keys.count() > 2) keys += " and " + std::to_string(f.keys.count() - 2) + " more";
    }
    return std::string(f.problem ? "problem" : "note") + " on line " + std::to_string(f.line) + keys + ": " +
           gbkToUtf8(f.text);
}

std::vector<std::string> violations(const GeneratedFile& file, const std::array<double, kConfigKeyCount>& figures,
                                    const ConfigReport& report) {
    std::set<int> allowed;  // the lines of the suspect changes
    bool suspect = false;
    for (const AppliedChange& c : file.changes) {
        if (c.clean) continue;
        suspect = true;
        allowed.insert(c.lines.begin(), c.lines.end());
        if (c.wholeFile) allowed.insert({0, 1});
    }
    std::vector<std::string> out;
    const std::array<double, kConfigKeyCount>& meant = meantFigures();
    // Rule 1: a figure that differs passes only if some problem naming its key stands on an
    // allowed line. The lines of all such problems are gathered to tell a silent misread from one
    // flagged in the wrong place.
    for (std::size_t k = 0; k < meant.size(); ++k) {
        if (figures[k] == meant[k]) continue;
        std::string elsewhere;
        bool covered = false;
        for (const Finding& f : report.findings) {
            if (!f.problem || !f.keys[k]) continue;
            covered = covered || allowed.count(f.line) > 0;
            elsewhere += " " + std::to_string(f.line);
        }
        if (covered) continue;
        const std::string misread =
            keyLabel(k) + " reads as " + shortestText(figures[k]) + ", meant " + shortestText(meant[k]);
        out.push_back(elsewhere.empty() ? "silent misread: " + misread + ", and no problem concerns it"
                                        : "problem on the wrong line: " + misread +
                                              ", and the problems that concern it stand on lines" + elsewhere +
                                              ", which no suspect change wrote");
    }
    // Rule 2: with no suspect change, any hint or problem breaks the principle. With one, a
    // problem must stand on an allowed line.
    for (const Finding& f : report.findings) {
        // The clean shapes keep every figure usual: none gets a hint.
        if (f.hint && !suspect) out.push_back("hint in a file whose changes are all clean: " + describeFinding(f));
        if (!f.problem) continue;
        if (!suspect) {
            out.push_back("false alarm in a file whose changes are all clean: " + describeFinding(f));
        } else if (f.line == 0 && !allowed.count(0)) {
            out.push_back("problem on no line, where a change wrote one: " + describeFinding(f));
        } else if (!allowed.count(f.line)) {
            out.push_back("false alarm on a line that no suspect change wrote: " + describeFinding(f));
        }
    }
    // Rule 3 runs over every finding, notes included, because advice may appear in any finding.
    for (const Finding& f : report.findings) checkAdvice(file, f, out);
    return out;
}

Verdict checkFileAt(const GeneratedFile& file, const std::string& path) {
    ContributionConfig config;
    // The figures come from the config loader through profileSource, and the findings from a
    // separate scan and analysis of the same path.
    loadContributionConfig(config, profileSource(path));
    const ConfigReport report = analyseConfig(scanProfileFile(path.c_str(), analysisKeeps));
    Verdict verdict;
    verdict.broken = violations(file, figuresOf(config), report);
    for (const Finding& f : report.findings) verdict.findings += describeFinding(f) + "\n";
    return verdict;
}

}  // namespace meaning
