// No finding advises a number that cannot be written. Values are made by a
// small grammar of what a figure can hold (digit runs up to 400 long, groups
// set off by separators, points of every kind, exponents far beyond a
// double's, multipliers given many times, percent and per-mille signs,
// invisible characters), written into a base and a rate, and the analysis of
// each file is asked what it advises.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "platform/platform.h"
#include "tests/support/advised_numbers.h"
#include "tests/support/config_files.h"

namespace {

class Values {
public:
    explicit Values(unsigned seed) : random_(seed) {}

    // The next value; then gbk() says whether code page 936 holds all its
    // characters.
    std::string next() {
        gbk_ = true;
        std::string v;
        if (chance(10)) v += pick({" ", "　"});
        if (chance(10)) v += pick({"￥", "$", "＄"});
        if (chance(15)) v += pick({"+", "-"});
        if (chance(40)) {
            v += digits(1 + below(3), true);
            const std::string separator = pick({",", "'", " ", "，", ".", " "});
            for (int groups = length({1, 2, 3, 30, 103, 110, 140}); groups > 0; --groups) v += separator + digits(3);
        } else {
            v += digits(length({1, 2, 4, 6, 17, 20, 300, 308, 309, 310, 330, 400}), true);
        }
        if (chance(8)) v += invisible();
        if (chance(50)) {
            v += pick({".", ".", "。", "·", "点", ",", "，", " ."});
            v += chance(30) ? std::string(static_cast<std::size_t>(length({5, 300, 323, 330, 400})), '0') + "1"
                            : digits(length({1, 2, 3, 17, 400}));
        }
        if (chance(30))
            v += pick({"e", "E", "d", "D"}) + pick({"", "+", "-"}) +
                 pick({"5", "22", "300", "308", "309", "400", "999", "4000"});
        for (int tails = below(3); tails > 0; --tails) {
            switch (below(5)) {
                case 0:
                    for (int n = length({1, 2, 4, 20, 80, 120}), k = 0; k < n; ++k)
                        v += pick({"万", "亿", "千", "百", "k", "K", "w", "W"});
                    break;
                case 1: v += pick({"%", "％", "‰", "%%"}); break;
                case 2: v += foreign({"‱", "¹", "²"}); break;
                case 3: v += pick({"元", " 下限", "（元）", "; 已核对"}); break;
                default: v += invisible();
            }
        }
        return v;
    }
    bool gbk() const { return gbk_; }

private:
    bool chance(int percent) { return below(100) < percent; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int length(std::initializer_list<int> lengths) {
        // Mostly short, as clerks write; now and then one of the long ones.
        return chance(70) ? 1 + below(6) : lengths.begin()[below(static_cast<int>(lengths.size()))];
    }
    std::string pick(std::initializer_list<const char*> texts) {
        return texts.begin()[below(static_cast<int>(texts.size()))];
    }
    std::string foreign(std::initializer_list<const char*> texts) {
        gbk_ = false;
        return pick(texts);
    }
    std::string invisible() { return foreign({"\u200B", "\u00AD", "\u2060", "\uFEFF"}); }
    std::string digits(int n, bool first = false) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const char d = static_cast<char>('0' + below(10));
            if (chance(3))
                out += pick({"O", "l", "〇"});
            else if (chance(5))
                out += std::string("０１２３４５６７８９").substr(static_cast<std::size_t>(d - '0') * 3, 3);
            else
                out += first && i == 0 && d == '0' && chance(50) ? '1' : d;
        }
        return out;
    }

    std::mt19937 random_;
    bool gbk_ = true;
};

// A file of the correct figures but for the lines that hold `value`: the
// pension base and rate of tier 1, tier 2's rate with a full-width colon for
// its "=", and tier 2's base with a blank for it ("是不是 养老基数=…？").
std::string fileWith(const std::string& value, bool gbk) {
    std::string text = kCorrectFile;
    const auto put = [&text](const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    put("养老基数=6821", "养老基数=" + value);
    put("养老.单位=0.16", "养老.单位=" + value);
    put("[二档费率]\n养老.单位=0.16", "[二档费率]\n养老.单位：" + value);
    put("[二档基数]\n养老基数=1", "[二档基数]\n养老基数 " + value);
    return gbk ? utf8ToGbk(text) : std::string(kUtf8Mark) + text;
}

TEST(Advice, NoFindingAdvisesANumberThatCannotBeWritten) {
    Values values(20250714);
    int advised = 0, beyond = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string value = values.next();
        const ConfigReport report = analyseConfig(scanProfileBytes(fileWith(value, values.gbk()), analysisKeeps));
        for (const Finding& f : report.findings) {
            const std::string text = gbkToUtf8(f.text);
            EXPECT_EQ(advised::unwritableAdvice(text), std::vector<std::string>()) << "value " << i << ": " << text;
            advised += !advised::advisedFigures(text).empty();
            beyond += text.find("这样写出的数超出了数的范围") != std::string::npos;
        }
    }
    // The grammar reaches both sides: figures advised, and figures refused.
    EXPECT_GT(advised, 300);
    EXPECT_GT(beyond, 20);
}

}  // namespace
