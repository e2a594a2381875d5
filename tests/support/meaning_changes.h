// meaning_changes: files that say what the example Tarvesk.ini says, written
// the ways that clerks write it, and what the program must make of them.
//
// A generated file is the example file with one to three changes, each on
// lines of its own, chosen by a seeded generator (or by a fuzzer's bytes), and
// saved in any of the encodings that the program reads, with CRLF or LF line
// ends. Every change keeps what the clerk meant: the 26 figures meant are the
// example's (6821 for the tier-1 bases, 11761.50 for the tier-2 ones, the
// rates as the example writes them). A change is
//   clean    a shape that must read right with no problem at all
//            ("6821元", "０．１６", a comment line, a section moved), or
//   suspect  a shape that the reader may misread ("6,821", "16%", "养老基数 6821",
//            "【一档基数】"): a problem on its lines is allowed, and a figure
//            that it spoils must be covered by one. A change of the whole
//            file (UTF-16 without a byte-order mark) may be answered on line
//            0 or 1.
//
//   meaning::SeededChoices choices(17);
//   meaning::GeneratedFile file = meaning::generateFile(choices);
//   write file.bytes to a file at `path`, then
//   meaning::checkFileAt(file, path).broken -> {} when the program keeps the
//       meaning, else one sentence per broken promise
//   meaning::describe(file) -> the seed, the changes and the numbered text
//
// Portable C++17, no GoogleTest: the unit test and the fuzz target share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/calc.h"

namespace meaning {

// Where the generator's choices come from.
class Choices {
public:
    virtual ~Choices() = default;
    // A number in 0..n-1 (0 when n <= 1).
    virtual uint32_t below(uint32_t n) = 0;
    // How to repeat the choices: "seed 17", "fuzz input".
    virtual std::string label() const = 0;
};

// splitmix64: the same numbers on every machine and compiler.
class SeededChoices final : public Choices {
public:
    explicit SeededChoices(uint64_t seed) : seed_(seed), state_(seed) {}
    uint32_t below(uint32_t n) override;
    std::string label() const override { return "seed " + std::to_string(seed_); }

private:
    uint64_t seed_;
    uint64_t state_;
};

// The bytes of a fuzz input, one or two a choice; once they run out, a
// splitmix64 seeded from all of them.
class ByteChoices final : public Choices {
public:
    ByteChoices(const uint8_t* data, std::size_t size);
    uint32_t below(uint32_t n) override;
    std::string label() const override { return "fuzz input"; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    SeededChoices rest_;
};

// The kinds of change, by index 0..kindCount()-1.
int kindCount();
const char* kindName(int kind);  // e.g. "thousands separator in a base"
bool kindClean(int kind);
int kindByName(const std::string& name);  // -1 when there is none

enum class Encoding { gbk, utf8, utf8WithMark, utf16leWithMark, utf16beWithMark, utf16leNoMark, utf16beNoMark };
const char* encodingName(Encoding encoding);

struct AppliedChange {
    int kind;
    std::string what;        // the changed text, UTF-8: "养老基数=6,821"
    std::vector<int> lines;  // the lines of the generated file that it wrote or inserted, from 1
    bool clean;
    bool wholeFile;  // a change of the whole file: a problem on line 0 or 1 may answer it
};

struct GeneratedFile {
    std::string label;  // how to repeat it
    std::string bytes;  // the file as saved
    Encoding encoding = Encoding::gbk;
    // In words: the encoding, the line ends ("CRLF", "LF" or "mixed") and
    // whether the last line has one, and a line in another encoding.
    std::string savedAs;
    std::vector<AppliedChange> changes;
    // The generated file's lines, UTF-8, without their line ends; lines[0] is line 1.
    std::vector<std::string> lines;
    // What each line meant, as the analysis's advice would name it: "[一档基数]"
    // for a section line, "养老基数" for a key line (and for the rest of a value
    // that went on to the next line), "" for any other line.
    std::vector<std::string> meantNames;
    // The key (configKeys() order) that each line gave in the example, or -1.
    std::vector<int> meantKeys;
};

// One to three changes, as `choices` picks them; with `kinds`, exactly those
// (in the order that the generator applies them: structure first, then line
// edits, then inserted lines) where they fit.
GeneratedFile generateFile(Choices& choices, const std::vector<int>& kinds = {});

// The example file, UTF-8, lines ending in "\n".
const std::string& exampleText();

// ---- The principle --------------------------------------------------------

// The 26 figures meant, in configKeys() order, as the table uses them: a base
// as textToNumber of its text, a rate as the double.
const std::array<double, kConfigKeyCount>& meantFigures();
std::array<double, kConfigKeyCount> figuresOf(const ContributionConfig& config);

// What the program broke, one sentence each (empty: the meaning is kept):
//  1. a figure that differs from the one meant and that no problem on a
//     suspect change's line covers (its `keys` bit set);
//  2. a problem on any other line (a false alarm; a clean change's lines are
//     other lines too), or any problem or hint at all in a file whose
//     changes are all clean. Other notes may stand anywhere;
//  3. advice, in any finding, that does not give back what was meant:
//     "请写 X。" whose X reads as another number than the one meant for the
//     finding's one key; "是不是 N？" or "请改成 N。" whose N is not the name
//     that the line named ("第 8 行的 …", else the finding's line) meant
//     ("请改成 N=X" also with X the figure meant; a quoted sign is no name).
std::vector<std::string> violations(const GeneratedFile& file, const std::array<double, kConfigKeyCount>& figures,
                                    const ConfigReport& report);

// Loads the file at `path` (which holds file.bytes) as the program does, with
// its reader (profileSource) and its analysis, and checks the principle.
struct Verdict {
    std::vector<std::string> broken;  // violations()
    std::string findings;             // every finding, a line each (describeFinding)
};
Verdict checkFileAt(const GeneratedFile& file, const std::string& path);

// The file in words, UTF-8: label, encoding, line ends, each change with its
// kind and lines, and the text with numbered lines (a changed line marked
// "*", invisible characters as <U+200B>).
std::string describe(const GeneratedFile& file);

// A finding in words, UTF-8: "problem on line 9 [一档费率] 养老.单位: …".
std::string describeFinding(const Finding& finding);

// ---- Texts ------------------------------------------------------------------

// UTF-8 to GBK; a character that GBK lacks becomes "?" and clears *complete.
std::string utf8ToGbk(const std::string& utf8, bool* complete = nullptr);
// Whether every character of a UTF-8 text has a GBK code.
bool inGbk(const std::string& utf8);

}  // namespace meaning
