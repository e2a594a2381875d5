// names: how a section or key name that the reader does not match can still
// be the one that the clerk meant. Private to calc/: the analysis names such
// a line as the likely cause of a missing section or key. GBK texts.
//
//   looksLike("医保 基数", "医保基数")            -> true   (a blank)
//   looksLike("养老。单位", "养老.单位")          -> true   (another point)
//   looksLike("1档基数", "一档基数")              -> true   (a digit written another way)
//   looksLike("医疗基数", "医保基数")              -> true   (one character apart)
//   keyBeforeSeparator("生育基数：6821")          -> {"生育基数", "："}
//   sectionInWideBrackets("［二档基数］")         -> {"二档基数", ［ ］}
//   resemblance("養老基數", "养老基数")            -> 0      (written alike)
//   resemblance("医疗基数", "医保基数")            -> 1      (one character apart)
//   resemblance("养老保险基数", "养老基数")        -> 2      (words added)
//   resemblance("工伤基数", "养老基数")            -> kNoResemblance
//   keyAndValue("养老基数\t6821")                 -> {"养老基数", "6821"}
//   sectionMeant("(二档基数)") -> "二档基数"      sectionMeant("[一档基数 ; 说明") -> "一档基数"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calc_names {

// The characters of a GBK name: a lead byte takes the byte after it along.
std::vector<std::string_view> characters(std::string_view s);

// Where `text` first starts at a character of a GBK text `s`, or npos: a
// trail byte never starts it.
std::size_t findText(std::string_view s, std::string_view text);

// Blanks, the ideographic space among them, trimmed from both ends.
std::string_view trimmedName(std::string_view s);

// The reader takes a comment line (";..." or "#...") for a key of that name,
// which no lookup asks for.
inline bool isComment(std::string_view name) { return !name.empty() && (name[0] == ';' || name[0] == '#'); }

// Two different names one character apart: one added, dropped or changed
// ("医疗基数" and "医保基数", "养老单位" and "养老.单位").
bool oneEditApart(std::string_view a, std::string_view b);

// A different name that means `wanted`: the same after blanks are dropped,
// full-width letters, digits and points are made half-width, another point
// ("。", "·", "、") is made ".", letters are made small and the digits of a
// tier ("1", "壹", "Ⅰ") are written as "一" and "二"; or one character from
// it either way.
bool looksLike(std::string_view name, std::string_view wanted);

// A character typed where "=", "[" or "]" belongs, and the characters meant.
struct WrongForm {
    const char* open;   // GBK: "＝", "：", ":", "［", "【"
    const char* close;  // the closing bracket; nullptr for a separator
    const char* narrowOpen;
    const char* narrowClose;
    bool fullWidth;  // the sentence calls it a full-width form
};

// The key that a line "name＝value" or "name：value" means, and the
// separator typed: "医保基数＝6821" -> {"医保基数", ＝}. {"", nullptr} for a
// line with none of them.
std::pair<std::string, const WrongForm*> keyBeforeSeparator(std::string_view line);

// The section that a line "［name］" or "【name】" means, and its brackets.
std::pair<std::string, const WrongForm*> sectionInWideBrackets(std::string_view line);

// How closely a name that the reader does not match resembles `wanted`; the
// lower, the closer. Candidates for a missing key or section are ranked by it.
//   0  the same once written alike: blanks dropped, full-width forms and
//      another point made plain, traditional characters made simplified,
//      a tier's digit written as "一" or "二" (looksLike's rules)
//   1  one character apart, so written or once written alike
//   2  `wanted` with words added, at most six characters: "养老保险基数",
//      "生育基数（元）", "第一档基数", "医疗保险.单位" (its point may be
//      missing); or its characters in another order: "基数一档"
inline constexpr int kNoResemblance = 99;
int resemblance(std::string_view name, std::string_view wanted);

// A name made ready to be compared with many: each line of a file is
// compared with every name of Tarvesk's that may be missing.
struct PreparedName {
    explicit PreparedName(std::string_view name);
    std::string name;
    std::string normalized;            // written alike (looksLike's rules)
    std::string bare;                  // without remarks in brackets: "生育基数（元）" -> "生育基数"
    std::string bareNormalized;        // and written alike
    std::vector<std::string> letters;  // normalized's characters, points aside
    std::vector<std::string> sorted;   // the same, in order
    std::size_t count = 0;             // characters but blanks
};
int resemblance(const PreparedName& name, const PreparedName& wanted);

// A key line that the reader took whole for a name, because a tab, blanks or
// nothing stand where its "=" belongs: the name and the value that it means.
// Nothing where the line does not end in a number.
//   "养老基数\t6821" -> {"养老基数", "6821"}    "养老基数 6821" -> {"养老基数", "6821"}
//   "养老基数6821" -> {"养老基数", "6821"}       "养老.单位　0.16" -> {"养老.单位", "0.16"}
//   "备注" -> nothing
struct KeyAndValue {
    std::string key;
    std::string value;
};
std::optional<KeyAndValue> keyAndValue(std::string_view line);

// The section name that a line means, whatever brackets it has, or none: an
// open bracket, a closing one missing, a comment after it. "" for a line
// that opens with no bracket and holds an "=".
//   "(二档基数)" -> "二档基数"    "[一档基数" -> "一档基数"    "一档基数" -> "一档基数"
//   "【一档基数】 ; 说明" -> "一档基数"    "[一档基数（元）]" -> "一档基数（元）"
std::string sectionMeant(std::string_view line);

}  // namespace calc_names
