// meaning_lines: the generator's working copy of the example file, a line at
// a time, the ways of writing its values and names, and how it is saved.
// Private to tests/support/meaning_*.cpp.
//
//   Doc doc = exampleDoc();   // 40 lines; doc.lines[7] is {"养老基数=6821", key 0, value "6821"}
//   keyName(13) -> "养老基数" (tier 2)      isBase(5) -> false (养老.单位)
//   characters("养老.单位") -> {"养", "老", ".", "单", "位"}
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "tests/support/meaning_changes.h"

namespace meaning::lines {

inline constexpr const char* kSections[4] = {"一档基数", "一档费率", "二档基数", "二档费率"};

// A key by its index in configKeys() order: 13 a tier, its 5 bases first.
const char* keyName(int key);
inline bool isBase(int key) { return key % 13 < 5; }
inline int sectionOfKey(int key) { return key / 13 * 2 + (isBase(key) ? 0 : 1); }

struct Line {
    std::string text;            // UTF-8, without its line end
    int section = -1;            // a section line: the section that it opened in the example
    int key = -1;                // a key line: the key that it gave in the example
    std::string value;           // a key line: the example's value
    std::string meant;           // what the line meant, as advice would name it
    int meantKey = -1;           // the key that it gave in the example (also on a value's second line)
    int change = -1;             // the change that wrote or inserted it
    bool splitHead = false;      // the value goes on in the next line
    bool twinCopied = false;     // a tier-1 section line whose tier-2 twin is headed as it
    bool otherEncoding = false;  // saved in the encoding that the rest of the file is not in
};

struct Doc {
    std::vector<Line> lines;
    bool utf16WithoutMark = false;
    bool otherEncodingLine = false;  // a line has otherEncoding
};

Doc exampleDoc();

// Changes of the file's order: no line is written, so none counts as changed.
// `what` says what moved. False when nothing could move.
bool moveSection(Doc& doc, Choices& choices, std::string& what);
bool reorderKeys(Doc& doc, Choices& choices, std::string& what);

// A section given again, as the example writes it, right after itself or at
// the end: the copy's lines and the section's own belong to change `index`,
// so that no other change falls on them.
bool repeatSection(Doc& doc, Choices& choices, int index, std::string& what);

// Whether the section line `header` of tier 2 comes after its tier-1 twin,
// which no change has touched: only then is a copy of the twin's header
// still read as the clerk meant it.
bool headerAfterTwin(const Doc& doc, const Line& header);

// Picks the encoding (one that holds every character) and the line ends,
// and fills file.bytes, file.encoding and file.savedAs.
void save(const Doc& doc, Choices& choices, GeneratedFile& file);

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> characters(const std::string& utf8);

template <std::size_t N>
const char* pick(Choices& choices, const char* const (&list)[N]) {
    return list[choices.below(N)];
}

// ---- Ways of writing values and names -------------------------------------------

// The number with its point moved `places` to the right, as a clerk writes it:
//   ("0.16", 2) -> "16"    ("0.008", 2) -> "0.8"    ("11761.50", -4) -> "1.17615"
std::string shifted(const std::string& number, int places);

// Full-width forms of the ASCII digits, points and commas: all, or `some` of them.
std::string fullWidth(const std::string& ascii, Choices& choices, bool some);

// The name with `what` put between two of its characters.
std::string insertedInName(const std::string& name, const std::string& what, Choices& choices);

// A key named otherwise: "养老保险基数", "醫療.單位".
std::string fullName(int key);
std::string traditionalName(int key);

// A section line whose tier is written otherwise: "[1档基数]", "[第二档费率]", "[一档 基数]".
std::string tierWritten(int section, Choices& choices);

// ---- Where a change fits -------------------------------------------------------

inline bool anyKey(const Line& l) { return l.key >= 0; }
inline bool baseKey(const Line& l) { return l.key >= 0 && isBase(l.key); }
inline bool rateKey(const Line& l) { return l.key >= 0 && !isBase(l.key); }
inline bool fractionValue(const Line& l) { return l.key >= 0 && l.value.find('.') != std::string::npos; }
inline bool zeroOrOne(const Line& l) { return l.key >= 0 && l.value.find_first_of("01") != std::string::npos; }
inline bool percentAboveOne(const Line& l) { return rateKey(l) && textToNumber(l.value) > 0.01; }
inline bool medicalKey(const Line& l) { return l.key >= 0 && (l.key % 13 == 1 || l.key % 13 == 7 || l.key % 13 == 8); }
inline bool header(const Line& l) { return l.section >= 0 && !l.twinCopied; }

// A line that no change has touched and that `fits`, or -1.
template <typename Fits>
int pickLine(const Doc& doc, Choices& c, Fits fits) {
    std::vector<int> fitting;
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].change < 0 && fits(doc.lines[i])) fitting.push_back(static_cast<int>(i));
    return fitting.empty() ? -1 : fitting[c.below(static_cast<uint32_t>(fitting.size()))];
}

// A place for a new line: not between the halves of a value split over two lines.
inline int pickGap(const Doc& doc, Choices& c) {
    std::vector<int> gaps;
    for (std::size_t i = 0; i <= doc.lines.size(); ++i)
        if (i == 0 || !doc.lines[i - 1].splitHead) gaps.push_back(static_cast<int>(i));
    return gaps[c.below(static_cast<uint32_t>(gaps.size()))];
}

// A place strictly inside the value's number (between two characters).
inline std::size_t inside(const std::string& value, Choices& c) {
    return 1 + c.below(static_cast<uint32_t>(value.size() - 1));
}

// The key line of `l` with another value.
inline std::string keyLine(const Line& l, const std::string& value) {
    return std::string(keyName(l.key)) + "=" + value;
}

}  // namespace meaning::lines
