// The configuration file as today's editors save it: the same text in GBK, in
// UTF-8 with and without a byte-order mark, and in UTF-16 LE and BE gives the
// same table, through the reader that the program uses (the platform's own in
// the Windows build, under Wine with code page 936).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "calc/calc.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

#include "tests/support/win32_test_support.h"
#else
#include <unistd.h>
#endif

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string exampleGbk() {
#ifdef _WIN32
    return readFile(hostPath(TARVESK_EXAMPLE_INI));
#else
    return readFile(TARVESK_EXAMPLE_INI);
#endif
}

std::u16string utf8To16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string out;
    for (char16_t u : u"\uFEFF" + text) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// A file of the test's own, removed at the end.
class TestFile {
public:
    explicit TestFile(const std::string& bytes) {
#ifdef _WIN32
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "tarvesk-encoding-" + std::to_string(GetCurrentProcessId()) + ".ini";
#else
        path_ = "/tmp/tarvesk-encoding-" + std::to_string(getpid()) + ".ini";
#endif
        std::ofstream(path_, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    }
    ~TestFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

ContributionTable tableOf(const std::string& bytes) {
    const TestFile file(bytes);
    ContributionConfig config;
    loadContributionConfig(config, profileSource(absolutePath(file.path().c_str())));
    return buildContributionTable(config);
}

TEST(SavedEncodings, EveryEncodingGivesTheGbkTable) {
    const std::string gbk = exampleGbk();
    ASSERT_FALSE(gbk.empty()) << "cannot read " << TARVESK_EXAMPLE_INI;
    const std::string utf8 = gbkToUtf8(gbk);
    const ContributionTable expected = tableOf(gbk);
    ASSERT_EQ(expected.cells[2][0].value_or(""), "6821") << "the GBK file itself was not read";

    const struct {
        const char* name;
        std::string bytes;
    } saved[] = {
        {"UTF-8 without a mark (Notepad's default)", utf8},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 LE", utf16(utf8To16(utf8), false)},
        {"UTF-16 BE", utf16(utf8To16(utf8), true)},
    };
    for (const auto& s : saved) {
        const ContributionTable table = tableOf(s.bytes);
        for (int r = 0; r < kTableRows; ++r) {
            for (int c = 0; c < kTableColumns; ++c) {
                EXPECT_EQ(table.cells[r][c], expected.cells[r][c]) << s.name << ", cell " << r << "," << c;
            }
        }
    }
}

TEST(SavedEncodings, TheFileDecidesHowItIsRead) {
    const struct {
        const char* name;
        std::string bytes;
        ProfileEncoding encoding;
        std::string value;  // of key k in section s, or in section 一 (GBK D2 BB) where it has one
    } cases[] = {
        {"GBK", "[s]\r\nk=\xD1\xF8\xC0\xCF\r\n", ProfileEncoding::codePage936, "\xD1\xF8\xC0\xCF"},  // 养老
        {"ASCII", "[s]\r\nk=8000\r\n", ProfileEncoding::codePage936, "8000"},
        // \xC3\xA9 is a GBK character and also UTF-8 for "é": found as GBK,
        // it stays GBK.
        {"GBK that is valid UTF-8", "[s]\r\nk=\xC3\xA9\r\n", ProfileEncoding::utf8, "\xC3\xA9"},
        // 一 in UTF-8: the section is found only once the file is decoded.
        {"UTF-8 names", "[\xE4\xB8\x80]\r\nk=\xE4\xB8\x80\r\n", ProfileEncoding::utf8, "\xD2\xBB"},
        // ő is not in code page 936: "?", as the platform gives it.
        {"UTF-8 beyond code page 936",
         "[\xE4\xB8\x80]\r\nk=\xC5\x91"
         "1\r\n",
         ProfileEncoding::utf8, "?1"},
        // ² is not in code page 936 either, but the platform writes it as "2":
        // a rate "²0.9798" is 20.9798 on Windows, and so here.
        {"UTF-8 with a best fit",
         "[\xE4\xB8\x80]\r\nk=\xC2\xB2"
         "0.9798\r\n",
         ProfileEncoding::utf8, "20.9798"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[s]\r\nk=\xE4\xB8\x80\r\n", ProfileEncoding::utf8WithMark, "\xD2\xBB"},
        {"UTF-16 LE", std::string("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\0\x4E", 18), ProfileEncoding::utf16le, "\xD2\xBB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profileEncoding(c.bytes), c.encoding) << c.name;
        const TestFile file(c.bytes);
        const ConfigSource source = profileSource(absolutePath(file.path().c_str()));
        const std::string inS = source.reader("s", "k", source.path.c_str());
        EXPECT_EQ(inS.empty() ? source.reader("\xD2\xBB", "k", source.path.c_str()) : inS, c.value) << c.name;
    }
}

// A load decodes a file in UTF-8 once for its lookups; the next load reads
// the file anew, so an edit between two loads is seen.
TEST(SavedEncodings, EachLoadReadsTheFileAnew) {
    const std::string utf8 = gbkToUtf8(exampleGbk());
    const TestFile file(utf8);
    const ConfigSource source = profileSource(absolutePath(file.path().c_str()));
    const auto load = [&source] {
        const ProfileTextScope once;
        ContributionConfig config;
        loadContributionConfig(config, source);
        return buildContributionTable(config).cells[2][0].value_or("");
    };
    EXPECT_EQ(load(), "6821");
    std::string changed = utf8;
    changed.replace(changed.find("=6821"), 5, "=6822");  // the same size
    std::ofstream(file.path(), std::ios::binary | std::ios::trunc).write(changed.data(), changed.size());
    EXPECT_EQ(load(), "6822");
}

}  // namespace
