// Files that say what the example says, written the ways that clerks write
// it (tests/support/meaning_changes.h): the program reads the figures meant,
// or a problem on a changed line covers each one that it misreads; it raises
// no false alarm; and its advice gives back what was meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/platform.h"
#include "tests/support/meaning_changes.h"

namespace {

namespace fs = std::filesystem;
using meaning::GeneratedFile;

// A Tarvesk.ini of the test's own, in a folder of its own under the
// temporary folder, removed at the end.
class ScratchFile {
public:
    // Names the folder from the steady clock's tick count plus one draw of std::random_device, so
    // two runs started together are unlikely to share a folder; create_directories throws if the
    // folder cannot be made, which fails the test that built the object.
    ScratchFile() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = fs::temp_directory_path() /
                  ("tarvesk-meaning-" + std::to_string(stamp) + "-" + std::to_string(std::random_device()()));
        fs::create_directories(folder_);
        path_ = (folder_ / "Tarvesk.ini").u8string();
    }
    // Uses the error_code overload so that a folder that cannot be removed never throws out of the
    // destructor; the failure is dropped.
    ~ScratchFile() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Each call truncates and rewrites the one file, so a loop that reuses a ScratchFile checks
    // every generated file at the same path; binary mode keeps CRLF ends and GBK or UTF-16 bytes
    // exactly as generated.
    const std::string& write(const std::string& bytes) {
        std::ofstream(fs::u8path(path_), std::ios::binary | std::ios::trunc) << bytes;
        return path_;
    }

private:
    fs::path folder_;
    std::string path_;
};

struct Outcome {
    GeneratedFile file;
    meaning::Verdict verdict;
};

// The file must be written before checkFileAt runs, since the check reads the path that write
// returns; choices is taken by reference and advanced by generateFile, and empty kinds leaves the
// choice of changes to it.
Outcome generateAndCheck(ScratchFile& scratch, meaning::Choices& choices, const std::vector<int>& kinds = {}) {
    Outcome o{meaning::generateFile(choices, kinds), {}};
    o.verdict = meaning::checkFileAt(o.file, scratch.write(o.file.bytes));
    return o;
}

// Lays out the file's description, then one indented line per broken promise, then the program's
// findings as they came.
std::string failureText(const Outcome& o) {
    std::string text = meaning::describe(o.file) + "broken:\n";
    for (const std::string& b : o.verdict.broken) text += "  " + b + "\n";
    return text + "findings:\n" + o.verdict.findings;
}

// Joins the applied kinds with " + ", for example "section moved + empty line inserted"; an empty
// string when nothing was applied.
std::string kindsOf(const GeneratedFile& file) {
    std::string kinds;
    for (const meaning::AppliedChange& c : file.changes)
        kinds += (kinds.empty() ? "" : " + ") + std::string(meaning::kindName(c.kind));
    return kinds;
}

// ---- The generator's ground ---------------------------------------------------

TEST(MeaningChanges, StartFromTheExampleFile) {
    // Reads the example as raw bytes, converts GBK to UTF-8 and strips every '\r', so "a\r\nb"
    // becomes "a\nb" and can equal exampleText.
    std::ifstream in(TARVESK_EXAMPLE_INI, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text = gbkToUtf8(bytes);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text, meaning::exampleText());

    // Keys below 13 are compared with tier1[k], later keys with tier2[k - 13]; for example k = 18
    // expects tier2[5], 0.16.
    const double tier1[13] = {6821, 6821, 6821, 6821, 6821, 0.16, 0.08, 0.09, 0.02, 0.008, 0.004, 0.005, 0.005};
    const double tier2[13] = {11761.5, 11761.5, 11761.5, 11761.5, 11761.5, 0.16, 0.08,
                              0.09,    0.02,    0.008,   0.004,   0.005,   0.005};
    for (std::size_t k = 0; k < kConfigKeyCount; ++k)
        EXPECT_EQ(meaning::meantFigures()[k], k < 13 ? tier1[k] : tier2[k - 13]) << configKeys()[k].label;
}

TEST(MeaningChanges, TheExampleItselfReadsRightWithoutAProblem) {
    ScratchFile scratch;
    GeneratedFile file;
    file.label = "the example file";
    file.savedAs = "GBK, CRLF line ends";
    // Builds a GeneratedFile with no changes by hand: each piece of the text between newlines goes
    // into lines, and into bytes as GBK followed by CRLF.
    for (std::size_t at = 0; at < meaning::exampleText().size();) {
        const std::size_t end = meaning::exampleText().find('\n', at);
        file.lines.push_back(meaning::exampleText().substr(at, end - at));
        file.bytes += meaning::utf8ToGbk(file.lines.back()) + "\r\n";
        at = end + 1;
    }
    // The unchanged example must give a verdict with no broken promise; the findings are printed
    // if it does not.
    const meaning::Verdict verdict = meaning::checkFileAt(file, scratch.write(file.bytes));
    EXPECT_TRUE(verdict.broken.empty()) << verdict.findings;
}

// Determinism: two SeededChoices with one seed must describe the same file, and two ByteChoices
// over the same bytes must produce identical bytes.
TEST(MeaningChanges, ASeedOrAnInputGivesTheSameFileEachTime) {
    for (uint64_t seed : {1u, 77u, 4096u}) {
        meaning::SeededChoices a(seed), b(seed);
        EXPECT_EQ(meaning::describe(meaning::generateFile(a)), meaning::describe(meaning::generateFile(b))) << seed;
    }
    const uint8_t input[] = {2, 12, 30, 41, 7, 200, 3};
    meaning::ByteChoices a(input, sizeof input), b(input, sizeof input);
    EXPECT_EQ(meaning::generateFile(a).bytes, meaning::generateFile(b).bytes);
}

// The principle itself, on made-up reports of one file: it must tell a
// misread, a false alarm and wrong advice from a right answer.
TEST(MeaningChanges, ThePrincipleTellsRightAnswersFromWrongOnes) {
    // One thousands-separator change from seed 5; changed is a 1-based line number, so meantKeys
    // and meantNames are indexed by changed - 1, and a negative key would mean the line carries no
    // key.
    meaning::SeededChoices choices(5);
    const GeneratedFile file = meaning::generateFile(choices, {meaning::kindByName("thousands separator in a base")});
    ASSERT_EQ(file.changes.size(), 1u);
    const int changed = file.changes[0].lines.at(0);
    const int key = file.meantKeys.at(static_cast<std::size_t>(changed) - 1);
    ASSERT_GE(key, 0);
    // The figure written back as advice: 6821 for a tier-1 key, 11761.50 for a tier-2 one.
    const std::string meant = key < 13 ? "6821" : "11761.50";
    const std::string name = file.meantNames[static_cast<std::size_t>(changed) - 1];
    // Picks whichever of the two names the changed line does not mean, so that case gives a name
    // that is surely wrong.
    const std::string other = name == "医保基数" ? "养老基数" : "医保基数";
    const std::string line = "第 " + std::to_string(changed) + " 行的 ";

    struct Case {
        const char* what;
        bool misread;  // the figure of `key` reads as 6
        int at;        // the line of a problem on `key`; 0: none
        std::string text;
        const char* broken;  // how the first broken promise starts; "" for none
    };
    const Case cases[] = {
        {"read right, nothing said", false, 0, "", ""},
        {"misread, nothing said", true, 0, "", "silent misread"},
        {"misread, a problem on the changed line", true, changed, "读作 6。", ""},
        {"misread, a problem on another line", true, 2, "读作 6。", "problem on the wrong line"},
        {"read right, a problem on an unchanged line", false, 2, "读作 6。", "false alarm"},
        {"advice that reads back as the figure meant", true, changed, "读作 6。请写 " + meant + "。", ""},
        {"advice of another number", true, changed, "读作 6。请写 682。", "wrong advice"},
        {"advice of the name that the line meant", true, changed, line + "x 是不是 " + name + "？请改成 " + name + "。",
         ""},
        {"advice of another name", true, changed, line + "x 是不是 " + other + "？请改成 " + other + "。",
         "wrong advice"},
    };
    // Each case starts from the meant figures, sets the key's figure to 6 when misread, and adds
    // at most one problem finding, marked with that key's bit and carrying GBK text, at line c.at.
    for (const Case& c : cases) {
        std::array<double, kConfigKeyCount> figures = meaning::meantFigures();
        if (c.misread) figures[static_cast<std::size_t>(key)] = 6;
        ConfigReport report;
        if (c.at) {
            Finding f;
            f.problem = true;
            f.line = c.at;
            f.keys.set(static_cast<std::size_t>(key));
            f.text = meaning::utf8ToGbk(c.text);
            report.findings.push_back(f);
        }
        const std::vector<std::string> broken = meaning::violations(file, figures, report);
        // An empty broken string means the case expects no broken promise; the message after << is
        // built only when the expectation fails, so front() is read only on a non-empty vector.
        if (!*c.broken) {
            EXPECT_TRUE(broken.empty()) << c.what << ": " << broken.front();
        } else {
            ASSERT_FALSE(broken.empty()) << c.what;
            // rfind with position 0 is a starts-with test: only the opening of the first broken
            // promise is compared.
            EXPECT_EQ(broken.front().rfind(c.broken, 0), 0u) << c.what << ": " << broken.front();
        }
    }
}

// ---- The program on generated files ----------------------------------------------

// Each kind of change alone, on a few lines and in a few encodings.
class EachKindAlone : public testing::TestWithParam<int> {};

// Seeds are kind * 1000 + s, for example kind 3 uses 3000 to 3003; every failure is counted, but
// only the first one's text is kept for the message.
TEST_P(EachKindAlone, KeepsTheMeaning) {
    const int kind = GetParam();
    ScratchFile scratch;
    int failed = 0;
    std::string first;
    constexpr int kSeeds = 4;
    for (int s = 0; s < kSeeds; ++s) {
        meaning::SeededChoices choices(static_cast<uint64_t>(kind) * 1000 + static_cast<uint64_t>(s));
        const Outcome o = generateAndCheck(scratch, choices, {kind});
        ASSERT_EQ(o.file.changes.size(), 1u) << meaning::kindName(kind) << " fits nowhere in the example";
        if (o.verdict.broken.empty()) continue;
        if (failed++ == 0) first = failureText(o);
    }
    EXPECT_EQ(failed, 0) << meaning::kindName(kind) << ": " << failed << " of " << kSeeds << " files; the first:\n"
                         << first;
}

// Keeps letters and digits and capitalises the first of each run, so "thousands separator in a
// base" becomes "ThousandsSeparatorInABase".
std::string kindTestName(const testing::TestParamInfo<int>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = meaning::kindName(info.param); *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// testing::Range is half-open, so kinds 0 to kindCount() - 1 each get one test.
INSTANTIATE_TEST_SUITE_P(MeaningChanges, EachKindAlone, testing::Range(0, meaning::kindCount()), kindTestName);

// One to three changes at once, of any kinds.
TEST(MeaningChanges, RandomCompositionsKeepTheMeaning) {
    ScratchFile scratch;
    constexpr int kFiles = 120;
    // A file that carries two changes of one kind adds twice to that kind's counts.
    std::map<std::string, std::pair<int, int>> byKind;  // failed, generated
    std::string shown;
    int failed = 0;
    for (int s = 0; s < kFiles; ++s) {
        // Seeds 900000 to 900119, apart from the ranges used per kind.
        meaning::SeededChoices choices(900000 + static_cast<uint64_t>(s));
        const Outcome o = generateAndCheck(scratch, choices);
        const bool broken = !o.verdict.broken.empty();
        for (const meaning::AppliedChange& c : o.file.changes) {
            byKind[meaning::kindName(c.kind)].first += broken ? 1 : 0;
            byKind[meaning::kindName(c.kind)].second += 1;
        }
        // failed counts every broken file, while only the first three are written out in full.
        if (broken && failed++ < 3) shown += failureText(o) + "\n";
    }
    std::string tally;
    // Lists only the kinds that appear in at least one broken file, with how many of the files
    // carrying that kind broke.
    for (const auto& [kind, counts] : byKind)
        if (counts.first)
            tally += "  " + kind + ": in " + std::to_string(counts.first) + " of " + std::to_string(counts.second) +
                     " files\n";
    EXPECT_EQ(failed, 0) << failed << " of " << kFiles << " files broke the meaning; the kinds in them:\n"
                         << tally << "the first ones:\n"
                         << shown;
}

// Compositions whose changes meet: on one section, or on the file's order.
TEST(MeaningChanges, HandPickedCompositionsKeepTheMeaning) {
    struct Case {
        const char* what;
        std::vector<const char*> kinds;
    };
    const Case cases[] = {
        {"a section moved, then a tier-2 section headed as its twin",
         {"section moved", "tier-2 section headed as its tier-1 twin"}},
        {"a value split over two lines and an empty line", {"value split over two lines", "empty line inserted"}},
        {"a section in other brackets and a rate in it as a percentage",
         {"section in other brackets", "rate as a percentage"}},
        {"two key lines that the reader misses", {"blank in the key", "no equals sign"}},
        {"clean changes only", {"section moved", "full-width digits", "comment after the section"}},
        {"a file saved without its mark, and a misread base",
         {"UTF-16 without a byte-order mark", "thousands separator in a base"}},
        {"keys reordered, one of them misnamed", {"keys of a section reordered", "other point in a rate's key"}},
    };
    ScratchFile scratch;
    for (const Case& c : cases) {
        std::vector<int> kinds;
        // kindByName gives a negative index for a name it does not know, which stops this test
        // before generating.
        for (const char* name : c.kinds) {
            kinds.push_back(meaning::kindByName(name));
            ASSERT_GE(kinds.back(), 0) << name;
        }
        // Two seeds per case; each requested kind must actually have been applied, and the meaning
        // must survive.
        for (uint64_t seed = 1; seed <= 2; ++seed) {
            meaning::SeededChoices choices(seed);
            const Outcome o = generateAndCheck(scratch, choices, kinds);
            EXPECT_EQ(o.file.changes.size(), kinds.size()) << c.what << ": " << kindsOf(o.file);
            EXPECT_TRUE(o.verdict.broken.empty()) << c.what << ", " << failureText(o);
        }
    }
}

}  // namespace
