// A line given again and again: its first few are named and the rest are
// counted, so that no note grows with the repeats. A key pasted 500,000
// times feeds six cells, and each cell's note would otherwise quote them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/platform.h"
#include "tests/support/config_files.h"

namespace {

std::string times(int n, const std::string& line) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += line;
    return lines;
}

// The correct file, UTF-8, with `lines` put in before `before` ("" for the end).
std::string withLines(const std::string& lines, const std::string& before) {
    std::string file = kCorrectFile;
    return file.insert(before.empty() ? file.size() : file.find(before), lines);
}

TEST(RepeatFindings, TheFirstThreeAreNamedAndTheRestCounted) {
    struct Case {
        const char* what;
        std::string file;            // UTF-8
        std::vector<Said> expected;  // in this order among the findings
        std::size_t most;            // findings beyond the correct file's, at most
    };
    // 1,000 lines given again from line 3 (after 养老基数 on line 2), or
    // from line 31 (the end of the file).
    const Case cases[] = {
        {"a key given again with other values",
         withLines(times(1000, "养老基数=7000\n"), "医保基数=6821"),
         {{true, 3,
           "[一档基数] 养老基数 写了两次，第 2 行是 \"6821\"，第 3 行是 \"7000\"：只读第 2 行的，第 3 行的不算。"
           "请只留一行。"},
          {true, 4,
           "[一档基数] 养老基数 写了两次，第 2 行是 \"6821\"，第 4 行是 \"7000\"：只读第 2 行的，第 4 行的不算。"
           "请只留一行。"},
          {true, 5,
           "[一档基数] 养老基数 写了两次，第 2 行是 \"6821\"，第 5 行是 \"7000\"：只读第 2 行的，第 5 行的不算。"
           "请只留一行。"},
          {true, 6,
           "[一档基数] 养老基数：第 6 行起还有 997 处同样的，写的都是别的值，都不算：只读第 2 行的。请只留一行。"}},
         4},
        {"a key given again with its value",
         withLines(times(1000, "养老基数=6821\n"), "医保基数=6821"),
         {{false, 3, "第 3 行的 [一档基数] 养老基数 重复了：只读第 2 行的那一个。"},
          {false, 4, "第 4 行的 [一档基数] 养老基数 重复了：只读第 2 行的那一个。"},
          {false, 5, "第 5 行的 [一档基数] 养老基数 重复了：只读第 2 行的那一个。"},
          {false, 6, "[一档基数] 养老基数：第 6 行起还有 997 处同样的重复，只读第 2 行的那一个。"}},
         4},
        {"a section given again",
         withLines(times(1000, "[二档费率]\n"), ""),
         {{false, 31, "第 31 行的 [二档费率] 是重复的小节：只读第 22 行的第一个 [二档费率]。"},
          {false, 32, "第 32 行的 [二档费率] 是重复的小节：只读第 22 行的第一个 [二档费率]。"},
          {false, 33, "第 33 行的 [二档费率] 是重复的小节：只读第 22 行的第一个 [二档费率]。"},
          {false, 34, "[二档费率]：第 34 行起还有 997 处同样的重复，只读第 22 行的第一个 [二档费率]。"}},
         4},
        {"a key that Tarvesk does not read",
         withLines(times(1000, "备注=按月\n"), ""),
         {{false, 31, "第 31 行的 备注 不是 Tarvesk 读取的项，它不影响任何数。"},
          {false, 32, "第 32 行的 备注 不是 Tarvesk 读取的项，它不影响任何数。"},
          {false, 33, "第 33 行的 备注 不是 Tarvesk 读取的项，它不影响任何数。"},
          {false, 34, "备注：第 34 行起还有 997 处同样的，它们也不是 Tarvesk 读取的项，不影响任何数。"}},
         4},
        {"a key above the first section",
         withLines(times(1000, "备注=按月\n养老基数=6821\n"), "[一档基数]"),
         {{false, 2, "第 2 行的 养老基数 写在了第一个小节之前，Tarvesk 不读它。"},
          {false, 4, "第 4 行的 养老基数 写在了第一个小节之前，Tarvesk 不读它。"},
          {false, 6, "第 6 行的 养老基数 写在了第一个小节之前，Tarvesk 不读它。"},
          {false, 8, "养老基数：第 8 行起还有 997 处同样的，也写在了第一个小节之前，Tarvesk 不读它们。"}},
         4},
        // Keys of other names first, then the repeats: each name is its own
        // group, and the repeats are counted as before.
        {"keys of many names, then a key given again",
         withLines(times(10, "备注=按月\n附注=按月\n") + times(1000, "养老.单位=0.2\n"), ""),
         {{true, 54,
           "[二档费率] 养老.单位：第 54 行起还有 997 处同样的，写的都是别的值，都不算：只读第 23 行的。请只留一行。"}},
         12},
    };
    const std::size_t correct = findingsOf(utf8ToGbk(kCorrectFile)).size();  // its tier 2 bases are hints
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Said> found = findingsOf(utf8ToGbk(c.file));
        EXPECT_LE(found.size(), correct + c.most);
        auto at = found.begin();
        for (const Said& s : c.expected) {
            at = std::find(at, found.end(), s);
            EXPECT_NE(at, found.end()) << "missing or out of order: " << s;
        }
        // No cell's note names more than the few and the rest.
        const ConfigReport report = analyseConfig(scanProfileBytes(utf8ToGbk(c.file), analysisKeeps));
        for (int i = 0; i < kConfigKeyCount; ++i) {
            const auto concerns = std::count_if(report.findings.begin(), report.findings.end(),
                                                [i](const Finding& f) { return f.keys[i]; });
            EXPECT_LE(concerns, 5) << "lookup " << i;  // a hint and the group
        }
    }
}

}  // namespace
