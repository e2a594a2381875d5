// meaning_kinds: the kinds of change of meaning_changes.h, and where each
// is applied. Private to the generator.
#pragma once

#include "tests/support/meaning_lines.h"

namespace meaning::kinds {

// Kinds apply in this order, whatever order they were picked in: the file's
// order first, then the lines, then new lines, then the whole file.
enum class Phase { structure, edit, insert, file };

// name is used by kindName and kindByName. clean decides whether problems on the kind's lines are
// allowed, and phase fixes when generateFile applies the kind.
struct KindInfo {
    const char* name;
    bool clean;
    Phase phase;
};

// The enumerator order must match kKinds entry for entry, since kinds are looked up by index.
enum Kind : int {
    kMoveSection,
    kReorderKeys,
    // This is the first value kind; generateFile sends kinds from here to kDoubledEquals to
    // applyValueKind.
    kBlanksAround,
    kUnitAfterBase,
    kCommentAfter,
    kCommentNotInGbk,
    kRemarkAfter,
    kWordsAfter,
    kFullWidth,
    kZeros,
    kIdeographicAround,
    kQuoted,
    kRepeatedKey,
    kOtherBlankAfter,
    kCleanShapesTogether,
    kPlus,
    kThousands,
    kDecimalComma,
    kOtherPoint,
    kBlankInside,
    kOtherBlankInside,
    kMultiplier,
    kPercent,
    kPercentNoSign,
    kPerMille,
    kPerTenThousand,
    kLetterForDigit,
    kCurrency,
    kInvisible,
    kFootnote,
    kSplit,
    kWideQuotes,
    kRateFraction,
    kMisnamedMisread,
    // This is the last value kind; every enumerator after it is handled by applyLineKind.
    kDoubledEquals,
    // The key-line kinds start here. They break the "key=value" shape, and all of them are
    // suspect.
    kBlankForEquals,
    kOtherEquals,
    kNoEquals,
    kRemarkInKey,
    kFullName,
    kTraditional,
    kBlankInKey,
    kIdeographicAfterKey,
    kOtherPointInKey,
    kMedicalMixup,
    kLostLineEnd,
    kMarkBeforeLine,
    kOtherEncodingLine,
    // The section-line kinds run from here to kIdeographicInBrackets. They all take a header line,
    // except kTierCopied, which needs a tier-2 header that headerAfterTwin accepts.
    kOtherBrackets,
    kRemarkInBrackets,
    kOpenBracket,
    kNoBrackets,
    kTierWritten,
    kTraditionalSection,
    kCommentAfterSection,
    kBracketInComment,
    kTierCopied,
    kBlanksAroundSection,
    kIdeographicInBrackets,
    kSectionTwice,
    // The inserted-line kinds: kSectionTwice, kEmptyLine and kCommentLine are all clean, and all
    // are applied after every edit.
    kEmptyLine,
    kCommentLine,
    // This is the only Phase::file kind. It must stay last, because the static_assert counts
    // through it.
    kUtf16NoMark,
};

// In the order of Kind.
inline constexpr KindInfo kKinds[] = {
    {"section moved", true, Phase::structure},
    {"keys of a section reordered", true, Phase::structure},
    // Values written otherwise, read the same.
    {"blanks around the equals sign or after the value", true, Phase::edit},
    {"unit after a base", true, Phase::edit},
    {"comment after the value", true, Phase::edit},
    {"comment with a character that GBK lacks after the value", true, Phase::edit},
    {"remark in brackets after the value", true, Phase::edit},
    {"date or words after the value", true, Phase::edit},
    {"full-width digits", true, Phase::edit},
    {"zeros added or dropped", true, Phase::edit},
    {"ideographic space around the value", true, Phase::edit},
    {"value in quotes", true, Phase::edit},
    {"key line given twice", true, Phase::edit},
    {"blank of another kind after the value", true, Phase::edit},
    {"several clean shapes on one value", true, Phase::edit},
    // Values that the reader may read as another number.
    {"plus sign before the value", false, Phase::edit},
    {"thousands separator in a base", false, Phase::edit},
    {"decimal comma", false, Phase::edit},
    {"other decimal point", false, Phase::edit},
    {"blank inside the number", false, Phase::edit},
    {"other blank inside the number", false, Phase::edit},
    {"multiplier after a base", false, Phase::edit},
    {"rate as a percentage", false, Phase::edit},
    {"rate as a percentage without the sign", false, Phase::edit},
    {"rate per mille", false, Phase::edit},
    {"rate per ten thousand", false, Phase::edit},
    {"letter typed for the digit", false, Phase::edit},
    {"currency sign before a base", false, Phase::edit},
    {"invisible character in the number", false, Phase::edit},
    {"footnote sign after the value", false, Phase::edit},
    {"value split over two lines", false, Phase::edit},
    {"value in full-width quotes", false, Phase::edit},
    {"rate as a fraction", false, Phase::edit},
    {"misnamed key with a misread value", false, Phase::edit},
    {"equals sign doubled", false, Phase::edit},
    // Key lines that the reader misses.
    {"blank or tab for the equals sign", false, Phase::edit},
    {"other sign for the equals sign", false, Phase::edit},
    {"no equals sign", false, Phase::edit},
    {"unit or remark in the key", false, Phase::edit},
    {"key with the insurance's full name", false, Phase::edit},
    {"key in traditional characters", false, Phase::edit},
    {"blank in the key", false, Phase::edit},
    {"ideographic space after the key", false, Phase::edit},
    {"other point in a rate's key", false, Phase::edit},
    {"medical base and rates mixed up", false, Phase::edit},
    {"line end lost after a key line", false, Phase::edit},
    {"byte-order mark at the start of a line", false, Phase::edit},
    {"line pasted in the other encoding", false, Phase::edit},
    // Section lines.
    {"section in other brackets", false, Phase::edit},
    {"remark inside the section's brackets", false, Phase::edit},
    {"section's bracket left open", false, Phase::edit},
    {"section without brackets", false, Phase::edit},
    {"section's tier written otherwise", false, Phase::edit},
    {"section in traditional characters", false, Phase::edit},
    {"comment after the section", true, Phase::edit},
    {"comment with a bracket after the section", false, Phase::edit},
    {"tier-2 section headed as its tier-1 twin", false, Phase::edit},
    {"blanks around the section line", true, Phase::edit},
    {"ideographic space inside the section's brackets", false, Phase::edit},
    // Lines added.
    {"section given twice", true, Phase::insert},
    {"empty line inserted", true, Phase::insert},
    {"comment line inserted", true, Phase::insert},
    // The whole file.
    {"UTF-16 without a byte-order mark", false, Phase::file},
};
// The count is derived from the table itself, so kindCount() and the random draws in generateFile
// always match kKinds.
inline constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
// The assert checks only the count, not that the entries line up with the enumerators in order.
static_assert(kKindCount == kUtf16NoMark + 1, "a name for every kind");

// Apply kind `k` as change number `index`; false when it fits nowhere.
// Values: kBlanksAround to kDoubledEquals; the rest: everything else.
// Line i of `doc` rewritten as `text` by change number `index`; always true.
inline bool editLine(lines::Doc& doc, int i, const std::string& text, int index, AppliedChange& change) {
    // Only the text and the change stamp are replaced. The line's key, section and meant fields
    // stay, so it still stands for what the example meant.
    doc.lines[static_cast<std::size_t>(i)].text = text;
    doc.lines[static_cast<std::size_t>(i)].change = index;
    change.what = text;
    return true;
}

// It returns false when kind k finds no line to change, which lets generateFile try another kind
// of the same phase.
bool applyValueKind(int k, int index, lines::Doc& doc, Choices& choices, AppliedChange& change);
bool applyLineKind(int k, int index, lines::Doc& doc, Choices& choices, AppliedChange& change);

}  // namespace meaning::kinds
