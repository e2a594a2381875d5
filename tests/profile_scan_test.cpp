// The scan of a whole INI file, held to the lookups of the same parser, and
// the conversion of code page 936 texts to UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "seam/gbk_bytes.h"
#include "tests/support/ini_cases.h"
#include "tests/support/profile_files.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/gbk_best_fit.inc"
#endif

namespace {

// The scan of a whole file and a lookup go through one parser, so they can
// never disagree: the value that the scan keeps for the first key of the first
// section of a name is the value a lookup returns. Names here are plain (no
// blanks around them, whole characters), matched with ASCII case ignored.
std::string foldCase(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(name[i]);
        if (gbk::isLead(b) && i + 1 < name.size()) {
            out += name.substr(i++, 2);
        } else {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        }
    }
    return out;
}

std::string scannedValue(const ProfileScan& scan, const std::string& section, const std::string& key) {
    const ProfileReading& reading = scan.readings.at(0);
    for (const ScannedSection& s : reading.sections) {
        if (&s == &reading.sections[0] || foldCase(s.name) != foldCase(section)) continue;
        for (const ScannedKey& k : s.keys)
            if (foldCase(k.name) == foldCase(key)) return k.value;
        return {};
    }
    return {};
}

TEST(ProfileScan, AgreesWithLookups) {
    const std::string pieces[] = {"[",
                                  "]",
                                  "=",
                                  " ",
                                  "\t",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "\"",
                                  "'",
                                  "s",
                                  "S",
                                  "k",
                                  "K",
                                  "x",
                                  std::string(1, '\0'),
                                  "\xD1",
                                  kYang,
                                  "[s]",
                                  "k=",
                                  kTrailUpperA,
                                  kTrailBracket,
                                  "\xEF\xBB\xBF",
                                  "\xFF\xFE"};
    const std::pair<std::string, std::string> queries[] = {{"s", "k"}, {"S", "K"}, {"s", kTrailUpperA}, {"s", "[s"}};
    std::vector<std::string> files;
    for (const IniCase& row : iniCases())
        if (row.file) files.push_back(*row.file);
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string file;
        for (int p = 1 + static_cast<int>(next(24)); p > 0; --p) file += pieces[next(std::size(pieces))];
        files.push_back(file);
    }
    for (const std::string& file : files) {
        const ProfileScan scan = scanProfileBytes(file);
        for (const auto& [section, key] : queries) {
            const std::string looked = readProfileBytes(section.c_str(), key.c_str(), file);
            EXPECT_TRUE(scannedValue(scan, section, key) == looked)
                << "file " << show(file) << ", section " << show(section) << ", key " << show(key) << "\n  lookup "
                << show(looked) << "\n  scan   " << show(scannedValue(scan, section, key));
        }
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(ProfileScan, CountsLinesAsAnEditorDoes) {
    const ProfileScan scan = scanProfileBytes("; comment\r\n[s]\r\n\r\nk=1\rj=2\n[t]\n\nm");
    ASSERT_TRUE(scan.readable);
    const ProfileReading& r = scan.readings.at(0);
    ASSERT_EQ(r.sections.size(), 3u);
    EXPECT_EQ(r.sections[0].keys.at(0).line, 1);  // "; comment" is a key to the reader
    EXPECT_EQ(r.sections[1].line, 2);
    EXPECT_EQ(r.sections[1].keys.at(0).line, 4);
    EXPECT_EQ(r.sections[1].keys.at(1).line, 5);
    EXPECT_EQ(r.sections[2].line, 6);
    EXPECT_EQ(r.sections[2].keys.at(0).line, 8);
    EXPECT_FALSE(scanProfileFile("no-such-dir/Tarvesk.ini").readable);
}

// A value with a character that code page 936 lacks keeps, beside what the
// reader reads, the same characters as the file writes them: a surrogate pair
// as one character, a surrogate cut from its other half as U+FFFD.
TEST(ProfileScan, KeepsTheValueAsWritten) {
    const std::u16string x10238u(10238, u'x');
    struct Row {
        const char* name;
        std::string file;
        std::string value;    // GBK
        std::string written;  // UTF-8; "" where it is the value
    } rows[] = {
        {"UTF-8 best fit", utf8bom("[s]\r\nk = \"²0.16\" \r\n"), "20.16", "²0.16"},
        {"UTF-16 without a best fit", utf16le(u"[s]\r\nk=©1\r\n"), "?1", "©1"},
        {"UTF-8 surrogate pair", utf8bom("[s]\r\nk=😀1\r\n"), "??1", "😀1"},
        {"UTF-16 lone surrogate", utf16le(u"[s]\r\nk=" + std::u16string(1, u'\xDC00') + u"1\r\n"), "?1", "\uFFFD1"},
        {"UTF-16 pair cut by the limit", utf16le(u"[s]\r\nk=" + x10238u + u"\U0001F600\r\n"),
         std::string(10238, 'x') + "?", std::string(10238, 'x') + "\uFFFD"},
        {"GBK", "[s]\r\nk=\xD1\xF8\r\n", "\xD1\xF8", ""},
    };
    for (const Row& row : rows) {
        const ProfileScan scan = scanProfileBytes(row.file);
        ASSERT_EQ(scan.readings.at(0).sections.size(), 2u) << row.name;
        const ScannedKey& key = scan.readings[0].sections[1].keys.at(0);
        EXPECT_EQ(key.value, row.value) << row.name;
        EXPECT_EQ(gbkToUtf8(key.written), row.written) << row.name;
    }
}

// ---- gbkToUtf8 -------------------------------------------------------------

TEST(GbkToUtf8, Conversions) {
    struct Row {
        const char* name;
        std::string gbk;
        std::string utf8;
    };
    const Row rows[] = {
        {"empty", "", ""},
        {"ASCII", "Tarvesk 1.0", "Tarvesk 1.0"},
        {"GBK", kPension + "." + "\xB5\xA5\xCE\xBB", "养老.单位"},
        {"trail bytes that are letters", kTrailUpperA + kTrailLowerA + kTrailBracket, "丄乤乚"},
        {"euro sign", "\x80", "€"},
        {"lead byte at the end", "a\xD1", "a\xEF\xBF\xBD"},
        {"lead byte keeps the next byte", "\x81 x\x81\r\n", "\xEF\xBF\xBD x\xEF\xBF\xBD\r\n"},
        {"lead byte before 7F", "\x81\x7F", "\xEF\xBF\xBD\x7F"},
        {"private use: user-defined, unassigned, FF", "\xAA\xA1\xF8\xA1\xA1\x40\xA2\xAB\xFF",
         "\uE000\uE234\uE4C6\uE766\uF8F5"},
        {"NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        // A note quotes characters that code page 936 lacks by escapes.
        {"escapes",
         "\x81\x7F\xB2\x7F\x81\x80\x83\xB2"
         "0.16 \x81\x7F\xBF\x7F\x81\x9F\x99\x80",
         "²0.16 😀"},
        {"81 7F after a pair's first byte is no escape", "\xB0\x81\x7F\xB2\x7F\x81\x80\x83\xB2",
         "皝\x7F\xEF\xBF\xBD\x7F亐儾"},
    };
    for (const Row& row : rows) EXPECT_EQ(gbkToUtf8(row.gbk), row.utf8) << row.name;
}

#ifdef _WIN32
// The native build takes what glibc's CP936 lacks from gbk_best_fit.inc: the
// file must hold what the platform holds, no more and no less.
TEST(GbkTables, CheckedInDataIsThePlatforms) {
    auto decode = [](unsigned code) -> unsigned {  // as the profile reader decodes: FF is a character
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        wchar_t out[2];
        int n = code < 0x100 ? MultiByteToWideChar(936, 0, bytes + 1, 1, out, 2)
                             : MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, out, 2);
        return n == 1 ? out[0] : 0;
    };
    std::vector<unsigned> codes = {0x80, 0xFF};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F) codes.push_back(lead << 8 | trail);

    std::vector<std::pair<unsigned, unsigned>> listed, platform;  // {code, unit}
    for (const gbk_platform::PrivateUseRun& run : gbk_platform::kPrivateUse) {
        unsigned unit = run.firstUnit;
        for (unsigned code = run.firstCode; code <= run.lastCode; ++code)
            if (code < 0x100 || (code & 0xFF) != 0x7F) listed.emplace_back(code, unit++);
    }
    std::vector<bool> exact(0x10000, false);
    for (unsigned code : codes) {
        unsigned unit = decode(code);
        exact[unit] = true;
        if (unit >= 0xE000 && unit <= 0xF8FF) platform.emplace_back(code, unit);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_TRUE(listed == platform) << "the private-use codes differ: make gbk_best_fit.inc again";

    std::vector<std::pair<unsigned, unsigned>> listedFits, platformFits;  // {unit, code}
    for (const gbk_platform::BestFit& fit : gbk_platform::kBestFit) listedFits.emplace_back(fit.unit, fit.code);
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (exact[unit]) continue;
        wchar_t in = static_cast<wchar_t>(unit);
        unsigned char out[2];
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(936, 0, &in, 1, reinterpret_cast<char*>(out), sizeof out, nullptr, &usedDefault);
        if (!usedDefault && n >= 1) platformFits.emplace_back(unit, n == 1 ? out[0] : out[0] << 8 | out[1]);
    }
    EXPECT_TRUE(listedFits == platformFits) << "the best fits differ: make gbk_best_fit.inc again";
}
#endif

}  // namespace
