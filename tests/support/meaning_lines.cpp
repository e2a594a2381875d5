// The example file as lines, its encodings, and the files in words.
#include "tests/support/meaning_lines.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/encoding.h"
#include "platform/gbk_codes.h"
#include "platform/platform.h"
#include "tests/support/utf16_bytes.h"

namespace meaning {

// ---- Choices ------------------------------------------------------------------

uint32_t SeededChoices::below(uint32_t n) {
    // Each call first advances the state by a fixed step, so the same seed always gives the same
    // sequence of answers; the shifts and multiplies below then mix that state.
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // An n of 0 or 1 answers 0, but the state has still moved, so such a call still shifts every
    // later answer.
    return n <= 1 ? 0 : static_cast<uint32_t>(z % n);
}

namespace {
// Folds in every byte in order; the result only seeds the fallback used once the bytes run out, so
// the same input always gives the same choices.
uint64_t hashOf(const uint8_t* data, std::size_t size) {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}
}  // namespace

// rest_ is seeded from the whole input, not from what is left of it.
ByteChoices::ByteChoices(const uint8_t* data, std::size_t size) : data_(data), size_(size), rest_(hashOf(data, size)) {}

// Answers come straight from the input bytes, so a fuzzer's bytes steer each choice: one byte for
// any n up to 256, two bytes, high first, above that. Example: n = 300 with bytes 0x01 0x2C gives
// 300 % 300 = 0 and moves at_ by two.
uint32_t ByteChoices::below(uint32_t n) {
    // Choosing among one value or none consumes no byte.
    if (n <= 1) return 0;
    const std::size_t need = n <= 256 ? 1 : 2;
    // Too few bytes left for this choice: it comes from rest_, though a later choice of up to 256
    // may still read a lone leftover byte.
    if (size_ - at_ < need) return rest_.below(n);
    uint32_t v = data_[at_++];
    if (need == 2) v = v << 8 | data_[at_++];
    return v % n;
}

namespace {

// examples/Tarvesk.ini, which the unit test compares with this.
const char* const kExample =
    "; Tarvesk.ini —— 社会保险缴费基数与费率（示例：2025 年某大城市）\n"
    "; 可以保存为 ANSI（GBK）、UTF-8 或 Unicode；整个文件只用一种编码。\n"
    "; 费率写成小数：8% 写 0.08，0.5% 写 0.005。\n"
    "; 改完保存后，在程序里点“更改配置文件保存后，手动刷新”。\n"
    "\n"
    "[一档基数]\n"
    "; 一档：缴费基数下限\n"
    "养老基数=6821\n"
    "医保基数=6821\n"
    "生育基数=6821\n"
    "工伤基数=6821\n"
    "失业基数=6821\n"
    "\n"
    "[一档费率]\n"
    "养老.单位=0.16\n"
    "养老.个人=0.08\n"
    "医疗.单位=0.09\n"
    "医疗.个人=0.02\n"
    "生育.单位=0.008\n"
    "工伤.单位=0.004\n"
    "失业.单位=0.005\n"
    "失业.个人=0.005\n"
    "\n"
    "[二档基数]\n"
    "; 二档：按上年度职工月平均工资\n"
    "养老基数=11761.50\n"
    "医保基数=11761.50\n"
    "生育基数=11761.50\n"
    "工伤基数=11761.50\n"
    "失业基数=11761.50\n"
    "\n"
    "[二档费率]\n"
    "养老.单位=0.16\n"
    "养老.个人=0.08\n"
    "医疗.单位=0.09\n"
    "医疗.个人=0.02\n"
    "生育.单位=0.008\n"
    "工伤.单位=0.004\n"
    "失业.单位=0.005\n"
    "失业.个人=0.005\n";

// Indexed by key % 13: bases are 0 to 4 here, rates 5 to 12 in kRateKeys at key % 13 - 5, and both
// tiers share the names.
constexpr const char* kBaseKeys[5] = {"养老基数", "医保基数", "生育基数", "工伤基数", "失业基数"};
constexpr const char* kRateKeys[8] = {"养老.单位", "养老.个人", "医疗.单位", "医疗.个人",
                                      "生育.单位", "工伤.单位", "失业.单位", "失业.个人"};

// A character that hides or that a terminal would take for something else.
bool shownAsCode(char32_t c) {
    // C0 and C1 controls, the no-break space, the soft hyphen, the general-punctuation spaces,
    // zero-width and direction marks, line and paragraph separators, the ideographic space and the
    // byte order mark.
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

// Rewrites each hidden character as its code, e.g. a zero-width space becomes "<U+200B>", so a
// listing shows where one was put; bytes that do not decode are copied unchanged.
std::string visible(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = utf8At(utf8, i);
        if (c.valid && shownAsCode(c.code)) {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c.code));
            out += code;
        } else {
            out.append(utf8, i, c.size);
        }
        i += c.size;
    }
    return out;
}

}  // namespace

const std::string& exampleText() {
    static const std::string text = kExample;
    return text;
}

const char* encodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::gbk: return "GBK";
        case Encoding::utf8: return "UTF-8 without a mark";
        case Encoding::utf8WithMark: return "UTF-8 with a mark";
        case Encoding::utf16leWithMark: return "UTF-16 LE with a mark";
        case Encoding::utf16beWithMark: return "UTF-16 BE with a mark";
        case Encoding::utf16leNoMark: return "UTF-16 LE without a mark";
        case Encoding::utf16beNoMark: return "UTF-16 BE without a mark";
    }
    return "?";
}

// Converts one character at a time; a character that is invalid, outside the Basic Multilingual
// Plane or without a GBK code becomes '?'. complete is only ever cleared, so the caller sets it to
// true first; it may be null.
std::string utf8ToGbk(const std::string& utf8, bool* complete) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = utf8At(utf8, i);
        const unsigned code = c.valid && c.code < 0x10000 ? gbk::encodeUnit(static_cast<char16_t>(c.code)) : 0;
        if (code == 0) {
            out += '?';
            if (complete) *complete = false;
        } else {
            // Codes above 0xFF are written as two bytes, lead byte first; smaller codes, such as
            // ASCII, stay one byte.
            if (code > 0xFF) out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
        i += c.size;
    }
    return out;
}

bool inGbk(const std::string& utf8) {
    bool complete = true;
    utf8ToGbk(utf8, &complete);
    return complete;
}

// Lists each change with its kind, clean or suspect, its line numbers and what it did, then every
// line numbered from 1 with hidden characters made visible and a '*' on each line a change names.
std::string describe(const GeneratedFile& file) {
    std::string out = file.label + ": saved as " + file.savedAs + "\n";
    // One slot per line plus slot 0, so 1-based line numbers index it directly.
    std::vector<bool> changed(file.lines.size() + 1);
    for (const AppliedChange& c : file.changes) {
        out += std::string("  ") + kindName(c.kind) + (c.clean ? " (clean)" : " (suspect)") + ", line";
        if (c.lines.empty()) out += "s: none";
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            out += (i ? ", " : " ") + std::to_string(c.lines[i]);
            // Numbers outside 1..lines.size() are still printed but mark nothing.
            if (c.lines[i] > 0 && static_cast<std::size_t>(c.lines[i]) <= file.lines.size()) changed[c.lines[i]] = true;
        }
        out += ": " + visible(c.what) + "\n";
    }
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        out += (changed[i + 1] ? "*" : " ") + std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number +
               "| " + visible(file.lines[i]) + "\n";
    }
    return out;
}

namespace lines {

// Both tiers map to the same names: keyName(18) is 18 % 13 = 5, a rate, so kRateKeys[0], as for
// key 5.
const char* keyName(int key) { return isBase(key) ? kBaseKeys[key % 13] : kRateKeys[key % 13 - 5]; }

std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t size = utf8At(utf8, i).size;
        out.push_back(utf8.substr(i, size));
        i += size;
    }
    return out;
}

// Splits the example into Lines, keeping the section and key indices later changes use to find
// lines they may touch; the example ends with a line end, so each find below succeeds.
Doc exampleDoc() {
    Doc doc;
    int section = -1;
    const std::string text = exampleText();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        Line l;
        l.text = text.substr(at, end - at);
        at = end + 1;
        // A line is a header only when it is exactly a bracketed section name; the running section
        // then holds for the lines after it.
        for (int s = 0; s < 4; ++s)
            if (l.text == std::string("[") + kSections[s] + "]") section = l.section = s;
        if (l.section >= 0) {
            l.meant = l.text;
        } else if (section >= 0 && l.text.find('=') != std::string::npos && l.text[0] != ';') {
            const std::string name = l.text.substr(0, l.text.find('='));
            // Only keys of the current section are compared, so 养老基数 under [二档基数] gets index 13
            // rather than 0.
            for (int key = 0; key < kConfigKeyCount; ++key)
                if (sectionOfKey(key) == section && name == keyName(key)) l.key = key;
            l.meantKey = l.key;
            l.value = l.text.substr(name.size() + 1);
            l.meant = name;
        }
        doc.lines.push_back(l);
    }
    return doc;
}

// ---- Values ---------------------------------------------------------------------

// The number with its point moved `places` to the right, as a clerk writes it:
//   ("0.16", 2) -> "16"    ("0.008", 2) -> "0.8"    ("11761.50", -4) -> "1.17615"
std::string shifted(const std::string& number, int places) {
    // Works on the digits alone and the point's place among them. Traced: ("6821", -4) has digits
    // "6821" and point 4 moved to 0; one leading zero makes it 1, giving whole "0" and fraction
    // "6821", so "0.6821".
    std::string digits;
    int point = -1;
    for (const char ch : number) {
        if (ch == '.') {
            point = static_cast<int>(digits.size());
        } else {
            digits += ch;
        }
    }
    if (point < 0) point = static_cast<int>(digits.size());
    point += places;
    for (; point <= 0; ++point) digits.insert(0, "0");
    while (point > static_cast<int>(digits.size())) digits += '0';
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    std::string fraction = digits.substr(static_cast<std::size_t>(point));
    while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // A fraction of only zeros is dropped with its point: ("0.16", 2) gives "16".
    return fraction.empty() ? whole : whole + "." + fraction;
}

// Full-width forms of ASCII digits, points and commas.
std::string fullWidth(const std::string& ascii, Choices& c, bool some) {
    std::string out;
    for (const char ch : ascii) {
        // When some is false, or the character is not a digit, point or comma, no choice is drawn,
        // so how many draws happen depends on the text.
        const bool wide =
            (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == ',') && (!some || c.below(2) == 0);
        if (wide) {
            // '6' (0x36) becomes U+FF16.
            appendUtf8(out, static_cast<char32_t>(0xFF00 + (ch - 0x20)));
        } else {
            out += ch;
        }
    }
    return out;
}

// ---- Names ----------------------------------------------------------------------

// The name with `what` put between two of its characters.
std::string insertedInName(const std::string& name, const std::string& what, Choices& c) {
    // at runs from 1 to size - 1, so what never lands before the first character or after the
    // last; a one-character name gets nothing inserted, as at is then 1.
    const std::vector<std::string> chars = characters(name);
    const std::size_t at = 1 + c.below(static_cast<uint32_t>(chars.size() - 1));
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) out += (i == at ? what : "") + chars[i];
    return out;
}

namespace {
struct NameForm {
    const char* name;
    const char* fullName;
    const char* traditional;
};
// Same order as kBaseKeys then kRateKeys, so key % 13 picks the row for either tier.
constexpr NameForm kNameForms[] = {
    {"养老基数", "养老保险基数", "養老基數"},    {"医保基数", "医疗保险基数", "醫保基數"},
    {"生育基数", "生育保险基数", "生育基數"},    {"工伤基数", "工伤保险基数", "工傷基數"},
    {"失业基数", "失业保险基数", "失業基數"},    {"养老.单位", "养老保险.单位", "養老.單位"},
    {"养老.个人", "养老保险.个人", "養老.個人"}, {"医疗.单位", "医疗保险.单位", "醫療.單位"},
    {"医疗.个人", "医疗保险.个人", "醫療.個人"}, {"生育.单位", "生育保险.单位", "生育.單位"},
    {"工伤.单位", "工伤保险.单位", "工傷.單位"}, {"失业.单位", "失业保险.单位", "失業.單位"},
    {"失业.个人", "失业保险.个人", "失業.個人"},
};
}  // namespace

std::string fullName(int key) { return kNameForms[key % 13].fullName; }
std::string traditionalName(int key) { return kNameForms[key % 13].traditional; }

std::string tierWritten(int section, Choices& c) {
    static const char* const kOne[] = {"1档", "第一档", "壹档", "Ⅰ档", "１档", "第1档"};
    static const char* const kTwo[] = {"2档", "第二档", "贰档", "Ⅱ档", "２档", "第2档"};
    const std::string rest = section % 2 == 0 ? "基数" : "费率";
    const std::string tier = section < 2 ? "一档" : "二档";
    // One time in four the tier keeps its usual words with a blank before base or rate; otherwise
    // a spelling from the tier's list is joined straight on, e.g. "[第二档费率]".
    if (c.below(4) == 0) return "[" + tier + " " + rest + "]";
    return std::string("[") + (section < 2 ? pick(c, kOne) : pick(c, kTwo)) + rest + "]";
}

// ---- Changes of order ----------------------------------------------------------

bool moveSection(Doc& doc, Choices& choices, std::string& what) {
    // Lines above the first header never move; each block runs from one header to the next and
    // carries the lines after it, repeated copies included since those have section -1.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].section >= 0) starts.push_back(i);
    if (starts.size() < 2) return false;
    std::vector<std::vector<Line>> blocks;
    for (std::size_t b = 0; b < starts.size(); ++b) {
        const std::size_t end = b + 1 < starts.size() ? starts[b + 1] : doc.lines.size();
        blocks.emplace_back(doc.lines.begin() + starts[b], doc.lines.begin() + end);
    }
    const uint32_t n = static_cast<uint32_t>(blocks.size());
    const uint32_t from = choices.below(n);
    uint32_t to = choices.below(n - 1);
    // to is drawn from n - 1 values and stepped past from, so the block always lands elsewhere.
    // With n = 4, from 1 and a draw of 1 give to 2, reported as "section 3 of 4".
    if (to >= from) ++to;
    std::vector<Line> block = std::move(blocks[from]);
    blocks.erase(blocks.begin() + from);
    what = block.front().text + " moved to be section " + std::to_string(to + 1) + " of " + std::to_string(n);
    blocks.insert(blocks.begin() + to, std::move(block));
    doc.lines.resize(starts.front());
    for (const std::vector<Line>& b : blocks) doc.lines.insert(doc.lines.end(), b.begin(), b.end());
    return true;
}

bool reorderKeys(Doc& doc, Choices& choices, std::string& what) {
    // The section is drawn first, so one with fewer than two untouched keys fails even when
    // another section could be reordered.
    const int section = static_cast<int>(choices.below(4));
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].key >= 0 && sectionOfKey(doc.lines[i].key) == section && doc.lines[i].change < 0)
            keys.push_back(i);
    if (keys.size() < 2) return false;
    const uint32_t a = choices.below(static_cast<uint32_t>(keys.size()));
    uint32_t b = choices.below(static_cast<uint32_t>(keys.size() - 1));
    if (b >= a) ++b;
    // Whole Lines swap, so each keeps its key, value and meaning at its new place; the report
    // below reads them after the swap.
    std::swap(doc.lines[keys[a]], doc.lines[keys[b]]);
    what = doc.lines[keys[a]].text + " and " + doc.lines[keys[b]].text + " swapped in [" + kSections[section] + "]";
    return true;
}

// Finds the section's extent by the section its header carries, up to the next header or the end;
// fails when no line carries it or any line there is already changed.
bool repeatSection(Doc& doc, Choices& choices, int index, std::string& what) {
    const int section = static_cast<int>(choices.below(4));
    std::size_t from = doc.lines.size(), to = doc.lines.size();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].section == section) from = i;
        if (from < i && doc.lines[i].section >= 0) {
            to = i;
            break;
        }
    }
    if (from == doc.lines.size()) return false;
    for (std::size_t i = from; i < to; ++i)
        if (doc.lines[i].change >= 0) return false;
    std::vector<Line> copy;
    // The copy comes from a fresh example, not the edited lines; for section 0 it is the header,
    // its comment and five keys, seven lines once the trailing blank is dropped.
    for (const Line& l : exampleDoc().lines) {
        if (l.section >= 0 && !copy.empty()) break;
        if (l.section == section || !copy.empty()) copy.push_back(l);
    }
    while (!copy.empty() && copy.back().text.empty()) copy.pop_back();
    for (std::size_t i = from; i < to; ++i) doc.lines[i].change = index;
    for (Line& l : copy) {
        l.change = index;
        l.section = l.key = -1;  // no other change may take them for the section's own
    }
    const std::size_t at = choices.below(2) ? to : doc.lines.size();
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
    what = "[" + std::string(kSections[section]) + "] given again after line " + std::to_string(at);
    return true;
}

// For a tier-2 header: walks the lines in order and answers by whichever comes first, the header
// itself, giving false, or the tier-1 header two sections below, giving true only when no change
// touched it.
bool headerAfterTwin(const Doc& doc, const Line& header) {
    for (const Line& l : doc.lines) {
        if (&l == &header) return false;
        if (l.section == header.section - 2) return l.change < 0;
    }
    return false;
}

// Draws encoding, line ends and final line end in a fixed order, so the same choices give the same
// file, then writes the text once as UTF-8 and, for a pasted line, once more with that line in the
// other encoding.
void save(const Doc& doc, Choices& choices, GeneratedFile& file) {
    bool gbkHoldsAll = true;
    for (const Line& l : doc.lines) gbkHoldsAll = gbkHoldsAll && inGbk(l.text);
    // A line pasted from the other encoding: a GBK file with the line in UTF-8, or the other way round.
    const bool pastedUtf8 = doc.otherEncodingLine && gbkHoldsAll && choices.below(2);
    static const Encoding kMarked[] = {Encoding::gbk, Encoding::utf8, Encoding::utf8WithMark, Encoding::utf16leWithMark,
                                       Encoding::utf16beWithMark};
    if (doc.utf16WithoutMark) {
        file.encoding = choices.below(2) ? Encoding::utf16leNoMark : Encoding::utf16beNoMark;
    } else if (doc.otherEncodingLine) {
        // pastedUtf8: a GBK file with the marked line left in UTF-8; otherwise a UTF-8 file with
        // that line converted to GBK.
        file.encoding = pastedUtf8 ? Encoding::gbk : Encoding::utf8;
    } else {
        // When some line has no GBK code, entry 0, GBK, is skipped and one of the four Unicode
        // encodings is drawn.
        file.encoding = gbkHoldsAll ? kMarked[choices.below(5)] : kMarked[1 + choices.below(4)];
    }
    // 0 gives CRLF, 1 LF, 2 a coin per line end; last, true three times in four, ends the last
    // line too.
    const uint32_t ends = choices.below(3);
    const bool last = choices.below(4) != 0;
    file.savedAs = std::string(encodingName(file.encoding)) + ", " +
                   (ends == 0   ? "CRLF"
                    : ends == 1 ? "LF"
                                : "mixed") +
                   " line ends, " + (last ? "one after the last line" : "none after the last line");
    std::string text, pasted;  // pasted: the file as saved where a line is in the other encoding
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        text += doc.lines[i].text;
        if (doc.lines[i].otherEncoding) {
            pasted += pastedUtf8 ? doc.lines[i].text : utf8ToGbk(doc.lines[i].text);
            file.savedAs += ", line " + std::to_string(i + 1) + " in " + (pastedUtf8 ? "UTF-8" : "GBK");
        } else {
            // With pastedUtf8, GBK has codes for every line, so converting the others loses
            // nothing.
            pasted += pastedUtf8 ? utf8ToGbk(doc.lines[i].text) : doc.lines[i].text;
        }
        if (i + 1 == doc.lines.size() && !last) break;
        // With mixed ends the draws grow with the number of lines, shifting every later choice.
        const char* end = ends == 0 || (ends == 2 && choices.below(2)) ? "\r\n" : "\n";
        text += end;
        pasted += end;
    }
    switch (file.encoding) {
        case Encoding::gbk: file.bytes = doc.otherEncodingLine ? pasted : utf8ToGbk(text); break;
        case Encoding::utf8: file.bytes = doc.otherEncodingLine ? pasted : text; break;
        case Encoding::utf8WithMark: file.bytes = "\xEF\xBB\xBF" + text; break;
        case Encoding::utf16leWithMark: file.bytes = utf16FromUtf8(text, false); break;
        case Encoding::utf16beWithMark: file.bytes = utf16FromUtf8(text, true); break;
        case Encoding::utf16leNoMark: file.bytes = utf16FromUtf8(text, false, false); break;
        case Encoding::utf16beNoMark: file.bytes = utf16FromUtf8(text, true, false); break;
    }
}

}  // namespace lines
}  // namespace meaning
