// The kinds of meaning_kinds.h that write a value otherwise: read the same
// (clean) or perhaps as another number (suspect).
#include <string>
#include <vector>

#include "tests/support/meaning_kinds.h"

namespace meaning::kinds {

using namespace lines;  // the document, the predicates and the ways of writing

// Applies value kind k to one line: each case picks an untouched line fitting its predicate and
// rewrites it through editLine under change index; false when no line fits or k is not handled
// here. i must be set before line() is used, since the lambda reads i by reference.
bool applyValueKind(int k, int index, Doc& doc, Choices& c, AppliedChange& change) {
    const auto edit = [&](int i, const std::string& text) { return editLine(doc, i, text, index, change); };
    int i = -1;
    const auto line = [&]() -> Line& { return doc.lines[static_cast<std::size_t>(i)]; };
    switch (k) {
        case kBlanksAround: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kBlanks[] = {"", " ", "  ", "\t", " \t"};
            std::string parts[4];
            // The list holds an empty entry, so all four parts are drawn again until at least one
            // is non-empty and the line really changes.
            while ((parts[0] + parts[1] + parts[2] + parts[3]).empty())
                for (std::string& p : parts) p = pick(c, kBlanks);
            return edit(i, parts[0] + keyName(line().key) + parts[1] + "=" + parts[2] + line().value + parts[3]);
        }
        case kUnitAfterBase: {
            if ((i = pickLine(doc, c, baseKey)) < 0) return false;
            static const char* const kUnits[] = {"元", "元/月", " 元", "块", "RMB", " 元/月", "元整"};
            // Only base lines take a unit, e.g. "6821元/月".
            return edit(i, keyLine(line(), line().value + pick(c, kUnits)));
        }
        case kCommentAfter: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kComments[] = {
                " ;说明", ";说明", " ; 2025年7月起调整", "\t; 单位交 16%", " # 说明",
                "#说明",  ";下限", " ; 见文件 2025,1",   "  ;  旧值 6500", " # 按月, 不含"};
            return edit(i, keyLine(line(), line().value + pick(c, kComments)));
        }
        case kCommentNotInGbk: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            // If inGbk fails on any line, save draws only among the four Unicode encodings.
            static const char* const kComments[] = {" ; 已核对 ✓", " ; ✔ 2025", "（✓）", " # 😀"};
            return edit(i, keyLine(line(), line().value + pick(c, kComments)));
        }
        case kRemarkAfter: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kRemarks[] = {"（下限）",   "(下限)",   " （下限）",
                                                   "（2025年）", "(2025年)", "（按月）"};
            std::string remark = pick(c, kRemarks);
            // Rates only, one time in three: "0.16" becomes "（16%）"; the two brackets are drawn
            // separately, so "（16%)" can occur.
            if (!isBase(line().key) && c.below(3) == 0)  // the rate as a percentage: "0.16（16%）"
                remark = (c.below(2) ? "（" : " (") + shifted(line().value, 2) + "%" + (c.below(2) ? "）" : ")");
            return edit(i, keyLine(line(), line().value + remark));
        }
        case kWordsAfter: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kWords[] = {"，2025年7月起",  " 2025年7月起",   " 下限",        "，下限",
                                                 " 自2025年7月起", " ，2025年7月起", "　2025年7月起"};
            return edit(i, keyLine(line(), line().value + pick(c, kWords)));
        }
        case kFullWidth: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            // One time in three only some characters are widened, each by its own coin.
            return edit(i, keyLine(line(), fullWidth(line().value, c, c.below(3) == 0)));
        }
        case kZeros: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            std::string v = line().value;
            const bool fraction = v.find('.') != std::string::npos;
            // Case 0 gives "0.160" or "6821.00"; case 1 "0.1600" or "6821."; the last drops or
            // adds a zero the number can spare.
            switch (c.below(3)) {
                case 0: v = fraction ? v + "0" : v + ".00"; break;
                case 1: v = fraction ? v + "00" : v + "."; break;
                default:
                    if (v.compare(0, 2, "0.") == 0) {
                        v.erase(0, 1);  // ".16"
                    } else if (fraction && v.back() == '0') {
                        v.pop_back();  // "11761.5"
                    } else {
                        v = "0" + v;  // "06821"
                    }
            }
            return edit(i, keyLine(line(), v));
        }
        case kIdeographicAround: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            const uint32_t where = c.below(3);
            return edit(i, keyLine(line(), (where ? "" : "　") + line().value + (where == 1 ? "" : "　")));
        }
        case kRepeatedKey: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            // Rewriting the line with its own text claims it for this change without altering it.
            edit(i, line().text);
            // Copied after editLine, so it carries what editLine set; clearing key keeps later
            // kinds from taking it for a key line.
            Line copy = line();
            copy.key = -1;
            doc.lines.insert(doc.lines.begin() + i + 1, copy);
            return true;
        }
        case kQuoted: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            const char* quote = c.below(2) ? "\"" : "'";
            return edit(i, keyLine(line(), quote + line().value + quote));
        }
        case kPlus: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            return edit(i, keyLine(line(), (c.below(2) ? "+" : "＋") + line().value));
        }
        case kThousands: {
            if ((i = pickLine(doc, c, baseKey)) < 0) return false;
            // Untouched key lines still hold the example's values, so a base is tier one's 6821 or
            // tier two's 11761.50.
            const bool tier1 = line().value == "6821";
            static const char* const kOne[] = {"6,821", "6，821", "6'821", "６，８２１", "6.821,00"};
            static const char* const kTwo[] = {"11,761.50", "11，761.50", "11'761.50", "11.761,50",
                                               "１１，７６１．５０"};
            return edit(i, keyLine(line(), tier1 ? pick(c, kOne) : pick(c, kTwo)));
        }
        case kDecimalComma: {
            if ((i = pickLine(doc, c, fractionValue)) < 0) return false;
            std::string v = line().value;
            // Two times in three an ASCII comma, else a full-width one: "11761.50" becomes
            // "11761,50".
            v.replace(v.find('.'), 1, c.below(3) ? "," : "，");
            return edit(i, keyLine(line(), v));
        }
        case kOtherPoint: {
            if ((i = pickLine(doc, c, fractionValue)) < 0) return false;
            static const char* const kPoints[] = {"。", "点", "·"};
            std::string v = line().value;
            v.replace(v.find('.'), 1, pick(c, kPoints));
            return edit(i, keyLine(line(), v));
        }
        case kBlankInside:
        case kOtherBlankInside: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kBlanks[] = {" ", "  "};
            static const char* const kOtherBlanks[] = {"\u00A0", "\u2009", "\u3000"};
            std::string v = line().value;
            // inside puts the blank between two characters, never leading or trailing; every
            // example value has at least four.
            v.insert(inside(v, c), k == kBlankInside ? pick(c, kBlanks) : pick(c, kOtherBlanks));
            return edit(i, keyLine(line(), v));
        }
        case kMultiplier: {
            if ((i = pickLine(doc, c, baseKey)) < 0) return false;
            static const char* const kWords[] = {"万", "万元", " 万", "千", "k", "K", "w"};
            const std::string word = pick(c, kWords);
            // 千, k and K shift three places, the rest four: "6821" with "k" gives "6.821k", with
            // "万" "0.6821万".
            const int places = word.find("千") != std::string::npos || word == "k" || word == "K" ? 3 : 4;
            return edit(i, keyLine(line(), shifted(line().value, -places) + word));
        }
        case kPercent: {
            if ((i = pickLine(doc, c, rateKey)) < 0) return false;
            static const char* const kSigns[] = {"%", "％", " %"};
            // "0.005" becomes "0.5%".
            return edit(i, keyLine(line(), shifted(line().value, 2) + pick(c, kSigns)));
        }
        case kPercentNoSign: {
            // Only rates above 0.01, so the bare number is above 1: "0.08" gives "8".
            if ((i = pickLine(doc, c, percentAboveOne)) < 0) return false;
            return edit(i, keyLine(line(), shifted(line().value, 2)));
        }
        case kPerMille:
        case kPerTenThousand: {
            if ((i = pickLine(doc, c, rateKey)) < 0) return false;
            return edit(
                i, keyLine(line(), k == kPerMille ? shifted(line().value, 3) + "‰" : shifted(line().value, 4) + "‱"));
        }
        case kLetterForDigit: {
            // zeroOrOne guarantees a 0 or 1 to replace: "6821" can become "682l" or "682I".
            if ((i = pickLine(doc, c, zeroOrOne)) < 0) return false;
            std::string v = line().value;
            std::vector<std::size_t> at;
            for (std::size_t p = 0; p < v.size(); ++p)
                if (v[p] == '0' || v[p] == '1') at.push_back(p);
            const std::size_t p = at[c.below(static_cast<uint32_t>(at.size()))];
            static const char* const kForZero[] = {"O", "o", "〇"};
            static const char* const kForOne[] = {"l", "I"};
            v.replace(p, 1, v[p] == '0' ? pick(c, kForZero) : pick(c, kForOne));
            return edit(i, keyLine(line(), v));
        }
        case kCurrency: {
            if ((i = pickLine(doc, c, baseKey)) < 0) return false;
            static const char* const kSigns[] = {"￥", "¥", "RMB", "RMB ", "￥ "};
            return edit(i, keyLine(line(), pick(c, kSigns) + line().value));
        }
        case kInvisible: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kInvisible[] = {"\u200E", "\u200D", "\u200B", "\u00AD", "\uFEFF"};
            std::string v = line().value;
            // Position 0 to size, so the mark may also sit before the first or after the last
            // character.
            v.insert(c.below(static_cast<uint32_t>(v.size() + 1)), pick(c, kInvisible));
            return edit(i, keyLine(line(), v));
        }
        case kFootnote: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            return edit(i, keyLine(line(), line().value + (c.below(2) ? "※" : " ※")));
        }
        case kSplit: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            const std::string v = line().value;
            // at runs from 0 to size - 1, so the head may end at "=" and the rest is never empty:
            // "6821" with at 2 gives "养老基数=68" and "21".
            const std::size_t at = c.below(static_cast<uint32_t>(v.size()));  // "养老基数=" / "6821" too
            // Set before the edit so pickGap never puts a new line between the halves.
            line().splitHead = true;
            edit(i, keyLine(line(), v.substr(0, at)));
            Line rest;
            // key stays -1, so no key predicate takes this line, while meantKey still names the
            // key its digits belong to.
            rest.text = v.substr(at);
            rest.change = index;
            rest.meant = line().meant;
            rest.meantKey = line().key;
            doc.lines.insert(doc.lines.begin() + i + 1, rest);
            change.what += " / " + rest.text;
            return true;
        }
        case kOtherBlankAfter: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kBlanks[] = {"\u00A0", "\u2009", "\u202F", " \u00A0"};
            return edit(i, keyLine(line(), line().value + pick(c, kBlanks)));
        }
        case kCleanShapesTogether: {
            // "６８２１　元/月 ; 下限", "0.16（16%）# 说明"
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kUnits[] = {"", "元", " 元/月", "块"};
            static const char* const kRemarks[] = {"", "（下限）", "(按月)"};
            static const char* const kComments[] = {"", " ; 说明", "\t# 2025年7月起", "，2025年7月起"};
            // Draw order: widen, leading and trailing blank, unit for bases only, remark, comment;
            // each list has an empty entry, so a part may be left out.
            std::string v = c.below(2) ? fullWidth(line().value, c, c.below(2)) : line().value;
            v = (c.below(3) ? "" : " ") + v + (c.below(3) ? "" : "　");
            if (isBase(line().key)) v += pick(c, kUnits);
            v += pick(c, kRemarks);
            v += pick(c, kComments);
            return edit(i, keyLine(line(), v));
        }
        case kWideQuotes: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kOpen[] = {"“", "‘", "「", "＂"};
            static const char* const kClose[] = {"”", "’", "」", "＂"};
            const uint32_t q = c.below(4);
            // One index serves both lists, so the quotes always pair.
            return edit(i, keyLine(line(), kOpen[q] + line().value + kClose[q]));
        }
        case kRateFraction: {
            // "16/100", "8/1000": the rate's digits over a power of ten.
            const auto wholeOver = [](const Line& l) {
                // Fits when the digits come out whole at ×100 or ×1000; every example rate does,
                // "0.008" and "0.005" only at ×1000.
                return rateKey(l) && (shifted(l.value, 2).find('.') == std::string::npos ||
                                      shifted(l.value, 3).find('.') == std::string::npos);
            };
            if ((i = pickLine(doc, c, wholeOver)) < 0) return false;
            const std::string over100 = shifted(line().value, 2);
            // When both work a coin decides, so "0.16" gives "16/100" or "160/1000"; "0.008" can
            // only give "8/1000".
            const bool hundred = over100.find('.') == std::string::npos &&
                                 (c.below(2) || shifted(line().value, 3).find('.') != std::string::npos);
            return edit(i, keyLine(line(), hundred ? over100 + "/100" : shifted(line().value, 3) + "/1000"));
        }
        case kMisnamedMisread: {
            // Two slips on one line: "医保 基数=6,821", "養老.單位＝16%".
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            // "=" is listed twice, so half the draws keep the plain separator.
            static const char* const kSeparators[] = {"=", "=", "＝", "："};
            const uint32_t naming = c.below(3);
            // Draw 0 puts a blank inside the name, 1 uses the traditional form, 2 the full name.
            const std::string name = naming == 0   ? insertedInName(keyName(line().key), " ", c)
                                     : naming == 1 ? traditionalName(line().key)
                                                   : fullName(line().key);
            static const char* const kOne[] = {"6,821", "6 821", "0.6821万"};
            static const char* const kTwo[] = {"11,761.50", "11761,50", "1.17615万"};
            static const char* const kSigns[] = {"%", "％"};
            // Rates become percentages; bases take a misread spelling for their tier, again keyed
            // on the example's values.
            const std::string value = !isBase(line().key)      ? shifted(line().value, 2) + pick(c, kSigns)
                                      : line().value == "6821" ? pick(c, kOne)
                                                               : pick(c, kTwo);
            return edit(i, name + pick(c, kSeparators) + value);
        }
        case kDoubledEquals: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            return edit(i, std::string(keyName(line().key)) + (c.below(2) ? "==" : "= =") + line().value);
        }
    }
    // Reached for any k no case above handles.
    return false;
}

}  // namespace meaning::kinds
