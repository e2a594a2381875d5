/*
 * Compares names found in a GBK file with the wanted ones, character by character rather than byte
 * by byte. characters, findText and trimmedName keep to two-byte character boundaries.
 * writtenAlike folds blanks, full-width number characters, case and kSpellings' alternative
 * characters, and PreparedName stores these folded forms once per name. resemblance uses them to
 * rank a name from 0 (equal once folded) through 1 (one character apart) and 2 (remarks, added
 * words or reordering) to kNoResemblance. keyAndValue, sectionMeant, keyBeforeSeparator and
 * sectionInWideBrackets pull the intended key or section out of a line written in another shape.
 */
#include "calc/names.h"

#include "calc/name_forms.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "numtext/numtext.h"
#include "seam/gbk_bytes.h"

namespace calc_names {
namespace {

// Each character that another spelling stands for, and the one meant, with
// their lengths taken once: asked for every character of every line that
// may be a name.
struct SpellingView {
    std::string_view written, meant;
};
// The table is built on the first call and then kept; initialising a function-local static is
// thread-safe in C++11.
const std::vector<SpellingView>& spellings() {
    static const std::vector<SpellingView> views = [] {
        std::vector<SpellingView> v;
        for (const Spelling& s : kSpellings) v.push_back({s.written, s.meant});
        return v;
    }();
    return views;
}

// The name as looksLike compares it.
std::string writtenAlike(std::string_view name) {
    std::string out;
    // For example, "医保 基数" loses its blank and equals "医保基数". An uppercase ASCII letter is
    // lowercased, and then any character is replaced by its kSpellings meaning when one is listed.
    for (std::string_view c : characters(name)) {
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) <= 0x20) continue;
        if (c == kIdeographicSpace) continue;
        std::string ch(c);
        // Only a two-byte character with an ASCII twin becomes that twin, so a full-width digit
        // compares equal to the ASCII digit.
        if (const NumberChar twin = numberCharAt(c, 0); c.size() == 2 && twin.ascii) ch = std::string(1, twin.ascii);
        if (ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z') ch[0] = static_cast<char>(ch[0] - 'A' + 'a');
        const auto spelled = std::find_if(spellings().begin(), spellings().end(),
                                          [&ch](const SpellingView& v) { return v.written == ch; });
        if (spelled == spellings().end())
            out += ch;
        else
            out += spelled->meant;
    }
    return out;
}

// How many characters a name holds, blanks aside.
std::size_t nonBlankCount(std::string_view s) {
    std::size_t n = 0;
    // Steps by whole characters, so a trail byte is never tested as a blank; the ideographic space
    // counts as a blank.
    for (std::size_t i = 0; i < s.size(); i += gbk::isLead(static_cast<unsigned char>(s[i])) ? 2 : 1)
        n += static_cast<unsigned char>(s[i]) > 0x20 &&
             !(i + 1 < s.size() && s[i] == kIdeographicSpace[0] && s[i + 1] == kIdeographicSpace[1]);
    return n;
}

std::string withoutRemarks(std::string_view name);

}  // namespace

std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        // A lead byte that ends the text stands alone as a one-byte character.
        const std::size_t size = gbk::isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, size));
        i += size;
    }
    return out;
}

std::size_t findText(std::string_view s, std::string_view text) {
    // The fast search of the bytes first; a find that starts on a trail byte
    // is passed over.
    std::size_t boundary = 0;
    for (std::size_t at = s.find(text); at != std::string_view::npos; at = s.find(text, at + 1)) {
        while (boundary < at) boundary += gbk::isLead(static_cast<unsigned char>(s[boundary])) ? 2 : 1;
        if (boundary == at) return at;
    }
    return std::string_view::npos;
}

std::string_view trimmedName(std::string_view s) {
    for (;;) {
        if (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
            s.remove_prefix(1);
        else if (s.size() >= 2 && s.substr(0, 2) == kIdeographicSpace)
            s.remove_prefix(2);
        else if (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
            s.remove_suffix(1);
        else if (s.size() >= 2 && s.substr(s.size() - 2) == kIdeographicSpace &&
                 characters(s).back() == kIdeographicSpace)
            s.remove_suffix(2);
        else
            return s;
    }
}

bool oneEditApart(std::string_view a, std::string_view b) {
    if (a == b) return false;
    std::vector<std::string_view> x = characters(a), y = characters(b);
    // x is the longer name. After the common prefix and suffix, capped so they cannot overlap, at
    // most one character of x may remain. "一档基数" and "二档基数" share a suffix of 3, and 0 + 3 + 1 >=
    // 4 holds; "ab" and "ba" share neither, and 1 < 2 fails.
    if (x.size() < y.size()) std::swap(x, y);
    if (x.size() - y.size() > 1) return false;
    std::size_t front = 0;
    while (front < y.size() && x[front] == y[front]) ++front;
    std::size_t back = 0;
    while (back < y.size() - front && x[x.size() - 1 - back] == y[y.size() - 1 - back]) ++back;
    return front + back + 1 >= x.size();
}

bool looksLike(std::string_view name, std::string_view wanted) {
    // A name equal to the wanted one is read as written, so it never counts as looking like it.
    if (name == wanted || name.empty()) return false;
    // Neither way changes the number of characters but blanks by more than
    // one: the cheap test first, since every line of a file is asked.
    const std::size_t a = nonBlankCount(name), b = nonBlankCount(wanted);
    if (a > b + 1 || b > a + 1) return false;
    const std::string x = writtenAlike(name), y = writtenAlike(wanted);
    return x == y || oneEditApart(name, wanted) || oneEditApart(x, y);
}

namespace {

// The name without the remarks in brackets that it holds: "生育基数（元）"
// -> "生育基数".
std::string withoutRemarks(std::string_view name) {
    // Skips from an opening bracket through the first matching close. An unclosed bracket drops
    // the rest of the name, and the brackets themselves are never copied.
    std::string out;
    const char* close = nullptr;
    for (std::string_view c : characters(name)) {
        if (close) {
            if (c == close) close = nullptr;
            continue;
        }
        for (const Brackets& b : kBrackets)
            if (c == b.open) close = b.close;
        if (!close) out += c;
    }
    return out;
}

}  // namespace

// Every form that resemblance compares is folded here once, so a comparison never folds both names
// again. letters leave points out of the added-words and reordering tests.
PreparedName::PreparedName(std::string_view n) : name(n), normalized(writtenAlike(n)), bare(withoutRemarks(n)) {
    bareNormalized = writtenAlike(bare);
    for (std::string_view c : characters(normalized))
        if (c != ".") letters.emplace_back(c);
    sorted = letters;
    std::sort(sorted.begin(), sorted.end());
    count = nonBlankCount(n);
}

int resemblance(const PreparedName& n, const PreparedName& w) {
    // Lower ranks mean closer. A raw name equal to the wanted one is read as written and gets no
    // rank.
    if (n.name == w.name || n.name.empty()) return kNoResemblance;
    if (n.normalized == w.normalized) return 0;
    const std::size_t a = n.count, b = w.count;
    // Rank 1 needs character counts within one of each other, then one character apart either raw
    // or folded.
    if (a <= b + 1 && b <= a + 1 && (oneEditApart(n.name, w.name) || oneEditApart(n.normalized, w.normalized)))
        return 1;
    if (n.bare != n.name && (n.bare == w.name || n.bareNormalized == w.normalized || oneEditApart(n.bare, w.name) ||
                             oneEditApart(n.bareNormalized, w.normalized)))
        return 2;
    // Words added: every character of `wanted` in its place, points aside.
    if (w.letters.size() < 2 || n.letters.size() > w.letters.size() + 6) return kNoResemblance;
    // Matching is greedy and in order: "养老保险基数" walks past 保险 and matches all four letters of
    // "养老基数".
    std::size_t matched = 0;
    for (std::size_t i = 0; i < n.letters.size() && matched < w.letters.size(); ++i)
        matched += n.letters[i] == w.letters[matched];
    if (matched == w.letters.size()) return 2;
    // The same characters in another order: "[基数一档]".
    return n.sorted == w.sorted ? 2 : kNoResemblance;
}

int resemblance(std::string_view name, std::string_view wanted) {
    if (name == wanted || name.empty()) return kNoResemblance;
    return resemblance(PreparedName(name), PreparedName(wanted));
}

std::optional<KeyAndValue> keyAndValue(std::string_view line) {
    const std::vector<std::string_view> chars = characters(trimmedName(line));
    // A character counts only if it is one number character as a whole, full-width or not, and is
    // a digit or a point.
    const auto numeric = [](std::string_view c) {
        const NumberChar n = numberCharAt(c, 0);
        return n.size == c.size() && ((n.ascii >= '0' && n.ascii <= '9') || n.ascii == '.');
    };
    std::size_t start = chars.size(), digits = 0;
    while (start > 0 && numeric(chars[start - 1])) digits += chars[--start] != ".";
    // The trailing run must hold a digit and leave something before it. "养老基数\t6821" splits into
    // "养老基数" and "6821"; "6821" alone or a trailing "." alone give nothing.
    if (digits == 0 || start == 0) return std::nullopt;
    std::string key, value;
    for (std::size_t i = 0; i < start; ++i) key += chars[i];
    for (std::size_t i = start; i < chars.size(); ++i) value += chars[i];
    key = std::string(trimmedName(key));
    const NumberChar last = key.empty() ? NumberChar{0, 0} : numberCharAt(key, key.size() - 1);
    // A key that still ends in a digit had a blank inside its number run, as in "基数 1 6821"; such
    // a line yields nothing.
    if (key.empty() || (last.ascii >= '0' && last.ascii <= '9')) return std::nullopt;
    return KeyAndValue{key, value};
}

std::string sectionMeant(std::string_view line) {
    std::string_view t = trimmedName(line);
    const Brackets* open = nullptr;
    for (const Brackets& b : kBrackets)
        if (findText(t, b.open) == 0) open = &b;
    if (open) {
        t.remove_prefix(std::strlen(open->open));
    } else if (t.find('=') != std::string_view::npos) {
        return {};
    }
    // Up to its closing bracket, or to a comment where it has none.
    std::size_t end = open ? findText(t, open->close) : std::string_view::npos;
    // ';' and '#' lie below GBK's trail-byte range, so a byte search cannot land inside a
    // character: "[二档基数 ;x" gives "二档基数".
    if (end == std::string_view::npos) end = std::min(t.find(';'), t.find('#'));
    return std::string(trimmedName(t.substr(0, std::min(end, t.size()))));
}

std::pair<std::string, const WrongForm*> keyBeforeSeparator(std::string_view line) {
    std::pair<std::string, const WrongForm*> first{{}, nullptr};
    std::size_t firstAt = std::string_view::npos;
    for (const WrongForm& form : kSeparators) {
        // The earliest separator in the line wins. At equal positions the form listed first in
        // kSeparators stays, since only a strictly earlier find replaces it. No separator leaves
        // an empty name and nullptr.
        const std::size_t at = findText(line, form.open);
        if (at < firstAt) first = {std::string(trimmedName(line.substr(0, at))), &form}, firstAt = at;
    }
    return first;
}

std::pair<std::string, const WrongForm*> sectionInWideBrackets(std::string_view line) {
    // Only a form that opens the line and has its close somewhere is taken; the first such form in
    // kWideBrackets wins.
    for (const WrongForm& form : kWideBrackets) {
        if (findText(line, form.open) != 0) continue;
        const std::size_t close = findText(line, form.close);
        if (close == std::string::npos) continue;
        const std::size_t open = std::strlen(form.open);
        return {std::string(trimmedName(line.substr(open, close - open))), &form};
    }
    return {{}, nullptr};
}

}  // namespace calc_names
