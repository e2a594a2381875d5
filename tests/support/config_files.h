// config_files: the configuration files and findings that the calculator's
// tests share.
//
//   utf8ToGbk("养老基数")                        // the GBK bytes of a UTF-8 text
//   edited("养老基数=6821", "养老基数=8,000")    // the correct file, one line changed, in GBK
//   editedAs(ProfileEncoding::utf16le, ...)      // the same, saved as UTF-16 LE
//   findingsOf(file) -> {{true, 8, "..."}, ...}  // what the analysis says of a file
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/encoding.h"
#include "platform/gbk_codes.h"
#include "platform/platform.h"
#include "tests/support/utf16_bytes.h"

// A tier whose five bases all read `base`, its rates 0.
inline TierSettings allBases(const char* base) {
    TierSettings t;
    t.pensionBase = t.medicalBase = t.maternityBase = t.injuryBase = t.unemploymentBase = base;
    return t;
}

// Test texts are written in UTF-8, in characters that code page 936 has:
// their GBK bytes.
inline std::string utf8ToGbk(const std::string& utf8) {
    std::string gbkText;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = utf8At(utf8, i);
        const unsigned code = c.valid && c.code < 0x10000 ? gbk::encodeUnit(static_cast<char16_t>(c.code)) : 0;
        EXPECT_NE(code, 0u) << "not in code page 936: " << utf8.substr(i, c.size);
        if (code > 0xFF) gbkText += static_cast<char>(code >> 8);
        gbkText += static_cast<char>(code & 0xFF);
        i += c.size;
    }
    return gbkText;
}

// A correct file, UTF-8, a line each: [一档基数] on line 1, 养老基数 on 2,
// [一档费率] on 7, 养老.单位 on 8, [二档基数] on 16, [二档费率] on 22.
inline const std::string kCorrectFile =
    "[一档基数]\n养老基数=6821\n医保基数=6821\n生育基数=6821\n工伤基数=6821\n失业基数=6821\n"
    "[一档费率]\n养老.单位=0.16\n养老.个人=0.08\n医疗.单位=0.09\n医疗.个人=0.02\n生育.单位=0.008\n"
    "工伤.单位=0.004\n失业.单位=0.005\n失业.个人=0.005\n"
    "[二档基数]\n养老基数=1\n医保基数=2\n生育基数=1\n工伤基数=1\n失业基数=1\n"
    "[二档费率]\n养老.单位=0.16\n养老.个人=0.08\n医疗.单位=0.09\n医疗.个人=0.02\n生育.单位=0.008\n"
    "工伤.单位=0.004\n失业.单位=0.005\n失业.个人=0.005\n";

// The correct file with the first `from` replaced, in GBK.
inline std::string edited(const std::string& from, const std::string& to) {
    std::string file = kCorrectFile;
    const std::size_t at = file.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return utf8ToGbk(at == std::string::npos ? file : file.replace(at, from.size(), to));
}

// The correct file with the first `from` replaced, saved as UTF-8 with a mark
// or as UTF-16 LE: for characters that code page 936 lacks.
inline std::string editedAs(ProfileEncoding encoding, const std::string& from, const std::string& to) {
    std::string text = kCorrectFile;
    text.replace(text.find(from), from.size(), to);
    if (encoding == ProfileEncoding::utf8WithMark) return "\xEF\xBB\xBF" + text;
    return utf16FromUtf8(text, false);
}

struct Said {
    bool problem;
    int line;
    std::string text;  // UTF-8
    bool operator==(const Said& o) const { return problem == o.problem && line == o.line && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, const Said& s) {
    return os << (s.problem ? "problem" : "note") << " on line " << s.line << ": " << s.text;
}

// The lines that a sentence names: "第 3 行" -> 3.
inline std::vector<int> linesNamed(const std::string& text) {
    std::vector<int> lines;
    for (std::size_t at = text.find("第 "); at != std::string::npos; at = text.find("第 ", at + 1)) {
        const std::size_t digits = at + std::strlen("第 ");
        std::size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end > digits && text.compare(end, std::strlen(" 行"), " 行") == 0)
            lines.push_back(std::stoi(text.substr(digits, end - digits)));
    }
    return lines;
}

// The findings of a file. Each that names lines in its sentence carries one
// of them as its line, the one that an editor jumps to.
// The scan that the program makes, which keeps only the lines that the
// analysis looks at, gives the findings of a scan of every line.
inline std::vector<Said> findingsOf(const std::string& gbkFile) {
    std::vector<Said> out, everyLine;
    for (const Finding& f : analyseConfig(scanProfileBytes(gbkFile, analysisKeeps)).findings) {
        out.push_back({f.problem, f.line, gbkToUtf8(f.text)});
        const std::vector<int> named = linesNamed(out.back().text);
        EXPECT_TRUE(named.empty() || std::find(named.begin(), named.end(), f.line) != named.end())
            << "a finding on another line than it names: " << out.back();
    }
    for (const Finding& f : analyseConfig(scanProfileBytes(gbkFile)).findings)
        everyLine.push_back({f.problem, f.line, gbkToUtf8(f.text)});
    EXPECT_EQ(out, everyLine) << "the scan of the lines that the analysis keeps";
    return out;
}
