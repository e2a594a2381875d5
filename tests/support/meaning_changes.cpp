// The generator of meaning_changes.h, and the kinds of meaning_kinds.h that
// change the file's order, its key and section lines, its lines' number and
// the whole file.
#include "tests/support/meaning_changes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tests/support/meaning_kinds.h"

namespace meaning::kinds {

using namespace lines;  // the document, the predicates and the ways of writing

// Dispatches every kind outside the value range: moving a section, reordering keys and repeating a
// section go to their helpers, and kUtf16NoMark only sets a flag on the document. Every other case
// picks a line that its predicate accepts and rewrites it through editLine, or adds a new line at
// a gap. When pickLine finds no line (a negative index), the case returns false and changes
// nothing. An unlisted k also returns false.
bool applyLineKind(int k, int index, Doc& doc, Choices& c, AppliedChange& change) {
    // Each rewritten line is stamped with this change's index, and change.what records its new
    // text; generateFile later turns those stamps into the change's line numbers.
    const auto edit = [&](int i, const std::string& text) { return editLine(doc, i, text, index, change); };
    const auto insertLine = [&](const std::string& text) {
        // The new line sets only its text and its change stamp; its other fields keep Line's
        // defaults, so it carries no key, section or meaning.
        const int at = pickGap(doc, c);
        Line l;
        l.text = text;
        l.change = index;
        doc.lines.insert(doc.lines.begin() + at, l);
        change.what = text;
        return true;
    };
    // Stays -1 until a case assigns it through pickLine, and every case does so before calling
    // line().
    int i = -1;
    // Reads doc.lines[i] afresh on each call, so after the erase in kLostLineEnd it still refers
    // to the joined line at i.
    const auto line = [&]() -> Line& { return doc.lines[static_cast<std::size_t>(i)]; };
    switch (k) {
        case kMoveSection: return moveSection(doc, c, change.what);
        case kReorderKeys: return reorderKeys(doc, c, change.what);
        case kBlankForEquals:
        case kOtherEquals:
        case kNoEquals: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kBlanks[] = {"\t", " ", "  ", " \t"};
            static const char* const kSigns[] = {"＝", "：", ":", " ＝ ", " : ", "： "};
            // kNoEquals gets the empty separator, so the key and the value run together: "养老基数" +
            // "" + "6821" gives "养老基数6821".
            const char* sep = k == kBlankForEquals ? pick(c, kBlanks) : k == kOtherEquals ? pick(c, kSigns) : "";
            return edit(i, keyName(line().key) + std::string(sep) + line().value);
        }
        case kRemarkInKey: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            static const char* const kForBase[] = {"（元）", "(元/月)", "(元)", "（月）"};
            static const char* const kForRate[] = {"（比例）", "(小数)", "（费率）"};
            // A base key gets a yuan or per-month remark, and any other key gets a rate remark, so
            // the remark fits the key's kind.
            const char* remark = isBase(line().key) ? pick(c, kForBase) : pick(c, kForRate);
            return edit(i, keyName(line().key) + std::string(remark) + "=" + line().value);
        }
        case kFullName:
        case kTraditional: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            const std::string name = k == kFullName ? fullName(line().key) : traditionalName(line().key);
            return edit(i, name + "=" + line().value);
        }
        case kBlankInKey: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            // c.below(3) is nonzero two times in three, which inserts an ASCII space; zero inserts
            // an ideographic space.
            return edit(i, insertedInName(keyName(line().key), c.below(3) ? " " : "　", c) + "=" + line().value);
        }
        case kIdeographicAfterKey: {
            if ((i = pickLine(doc, c, anyKey)) < 0) return false;
            return edit(i, keyName(line().key) + std::string(c.below(2) ? "　=" : "　= ") + line().value);
        }
        case kOtherPointInKey: {
            // Only rate keys qualify, because the replace below assumes the name holds a '.'. Rate
            // names such as 养老.单位 do.
            if ((i = pickLine(doc, c, rateKey)) < 0) return false;
            static const char* const kPoints[] = {"。", "·", "．", "", "、"};
            std::string name = keyName(line().key);
            // One choice is "", which drops the point entirely; "养老.单位" then becomes "养老单位".
            name.replace(name.find('.'), 1, pick(c, kPoints));
            return edit(i, name + "=" + line().value);
        }
        case kMedicalMixup: {
            if ((i = pickLine(doc, c, medicalKey)) < 0) return false;
            std::string name = keyName(line().key);
            // The base name swaps 医保 for 医疗. Any other medical name has its leading "医疗"
            // (std::strlen counts its UTF-8 bytes) replaced by "医保", so "医疗.单位" becomes "医保.单位".
            name = name == "医保基数" ? "医疗基数" : "医保" + name.substr(std::strlen("医疗"));
            return edit(i, name + "=" + line().value);
        }
        case kLostLineEnd: {
            // The next line joined to a key line: "养老基数=6821医保基数=6821".
            const auto joinable = [&doc](const Line& l) {
                // The line's index comes from its address within doc.lines.data(), so the
                // predicate only works on elements of doc.lines.
                const std::size_t at = static_cast<std::size_t>(&l - doc.lines.data()) + 1;
                // The next line must exist and be untouched by any earlier change. It must also be
                // a key line, or a section line that kTierCopied has not marked.
                return l.key >= 0 && at < doc.lines.size() && doc.lines[at].change < 0 &&
                       (doc.lines[at].key >= 0 || (doc.lines[at].section >= 0 && !doc.lines[at].twinCopied));
            };
            if ((i = pickLine(doc, c, joinable)) < 0) return false;
            // The next line is copied before the erase, because the erase shifts the vector and
            // ends references into it.
            const Line next = doc.lines[static_cast<std::size_t>(i) + 1];
            doc.lines.erase(doc.lines.begin() + i + 1);
            // The joined line takes over the swallowed line's meant name and key, so meantNames
            // and meantKeys describe it by what the second half meant.
            line().meant = next.meant;
            line().meantKey = next.meantKey;
            return edit(i, line().text + next.text);
        }
        case kMarkBeforeLine: {
            // Two files joined: a byte-order mark at the start of a line of the middle.
            const auto named = [](const Line& l) { return l.key >= 0 || header(l); };
            if ((i = pickLine(doc, c, named)) < 0) return false;
            return edit(i, "\uFEFF" + line().text);
        }
        case kOtherEncodingLine: {
            // A line pasted from a file of the other encoding: a section line as often as a key line.
            if (doc.otherEncodingLine || doc.utf16WithoutMark) return false;
            // Half the time a section line is tried first. When the coin is 0, or no section line
            // exists, a key line is picked instead.
            if (c.below(2) == 0 || (i = pickLine(doc, c, header)) < 0) i = pickLine(doc, c, anyKey);
            if (i < 0) return false;
            doc.otherEncodingLine = true;
            line().otherEncoding = true;
            // The text is left as it was; the edit only stamps the line as this change's, and the
            // otherEncoding flag set above carries the difference.
            return edit(i, line().text);
        }
        case kOtherBrackets: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            static const char* const kOpen[] = {"［", "【", "（", "(", "〔", "《", "{", "<", "["};
            static const char* const kClose[] = {"］", "】", "）", ")", "〕", "》", "}", ">", "]"};
            // The pair comes from the first eight brackets, so the matched "[" and "]" at index 8
            // is never chosen as the pair. Three times in four the closing bracket matches;
            // otherwise it is any of the nine. For example, pair 1 with close 8 writes "【一档基数]".
            const uint32_t pair = c.below(8), close = c.below(4) ? pair : c.below(9);
            return edit(i, kOpen[pair] + std::string(kSections[line().section]) + kClose[close]);
        }
        case kRemarkInBrackets: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            static const char* const kRemarks[] = {"（元）", " 2025", "(2025年)", "（按月）"};
            return edit(i, "[" + std::string(kSections[line().section]) + pick(c, kRemarks) + "]");
        }
        case kOpenBracket: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            const std::string name = kSections[line().section];
            // Half the time the closing bracket is dropped, and otherwise the opening one.
            return edit(i, c.below(2) ? "[" + name : name + "]");
        }
        case kNoBrackets: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            return edit(i, kSections[line().section]);
        }
        case kTierWritten: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            return edit(i, tierWritten(line().section, c));
        }
        case kTraditionalSection: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            static const char* const kNames[] = {"[一檔基數]", "[一檔費率]", "[二檔基數]", "[二檔費率]"};
            // The section number indexes the four traditional names directly, which assumes
            // sections 0 to 3.
            return edit(i, kNames[line().section]);
        }
        case kCommentAfterSection:
        case kBracketInComment: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            static const char* const kComments[] = {" ; 说明", ";说明", "  # 2025年起", "（元）", "\t; 按月"};
            static const char* const kWithBracket[] = {" ; 见 [附表]", " ; 旧值见[2024]", "  # 参见 [说明]"};
            // kCommentAfterSection appends a plain comment and is a clean kind; kBracketInComment
            // appends one that holds a bracket and is suspect.
            return edit(i, line().text + (k == kCommentAfterSection ? pick(c, kComments) : pick(c, kWithBracket)));
        }
        case kTierCopied: {
            // Only tier-2 sections (number 2 or more) qualify, and only where headerAfterTwin
            // accepts them.
            const auto copied = [&doc](const Line& l) { return l.section >= 2 && headerAfterTwin(doc, l); };
            if ((i = pickLine(doc, c, copied)) < 0) return false;
            // Every line whose section is the tier-1 twin gets twinCopied. kLostLineEnd then never
            // joins a key line onto that twin's header.
            for (Line& twin : doc.lines) twin.twinCopied = twin.twinCopied || twin.section == line().section - 2;
            // The tier-2 header is written with its twin's name, for instance section 2 headed as
            // section 0.
            return edit(i, "[" + std::string(kSections[line().section - 2]) + "]");
        }
        case kBlanksAroundSection: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            static const char* const kBlanks[] = {"  ", "\t", " "};
            return edit(i, pick(c, kBlanks) + line().text + pick(c, kBlanks));
        }
        case kIdeographicInBrackets: {
            if ((i = pickLine(doc, c, header)) < 0) return false;
            const std::string name = kSections[line().section];
            return edit(i, c.below(2) ? "[　" + name + "]" : "[" + name + "　]");
        }
        // The index is passed on because the repeated section's inserted lines must carry this
        // change's stamp.
        case kSectionTwice: return repeatSection(doc, c, index, change.what);
        case kEmptyLine: {
            // Two of the four entries are truly empty, so an empty line comes up as often as a
            // blank-only one.
            static const char* const kEmpty[] = {"", "", "  ", "\t"};
            return insertLine(pick(c, kEmpty));
        }
        case kCommentLine: {
            static const char* const kComments[] = {"; 说明",
                                                    ";2025年7月起执行",
                                                    "# 备注",
                                                    "; 旧值：养老基数=6500",
                                                    "; [三档基数] 暂不用",
                                                    "#--------------",
                                                    ";",
                                                    "；说明",
                                                    "; 医疗.单位 改为 0.09",
                                                    "  ; 缩进的注释",
                                                    ";养老基数=6500",
                                                    "# 医保基数=7000",
                                                    "; 养老.单位=0.2"};
            return insertLine(pick(c, kComments));
        }
        case kUtf16NoMark:
            if (doc.utf16WithoutMark || doc.otherEncodingLine) return false;
            doc.utf16WithoutMark = true;
            change.what = "saved without its byte-order mark";
            return true;
    }
    return false;
}

}  // namespace meaning::kinds

namespace meaning {

using kinds::kKindCount;
using kinds::kKinds;
using kinds::Phase;

int kindCount() { return kKindCount; }
// An index outside 0..kKindCount-1 gets "?" rather than reading past kKinds.
const char* kindName(int kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].name : "?"; }
bool kindClean(int kind) { return kind >= 0 && kind < kKindCount && kKinds[kind].clean; }
// This is a linear search that returns the first kind whose name matches exactly.
int kindByName(const std::string& name) {
    for (int k = 0; k < kKindCount; ++k)
        if (name == kKinds[k].name) return k;
    return -1;
}

GeneratedFile generateFile(Choices& c, const std::vector<int>& kinds) {
    lines::Doc doc = lines::exampleDoc();
    std::vector<int> wanted = kinds;
    if (wanted.empty()) {
        // With no kinds asked for, one to three are drawn at random, and the same kind may be
        // drawn twice.
        const uint32_t count = 1 + c.below(3);
        for (uint32_t n = 0; n < count; ++n) wanted.push_back(static_cast<int>(c.below(kKindCount)));
    }
    // stable_sort orders the kinds by phase only: structure, then edits, then inserts, then the
    // whole file. Kinds of the same phase keep the order they were drawn or given in.
    std::stable_sort(wanted.begin(), wanted.end(), [](int a, int b) { return kKinds[a].phase < kKinds[b].phase; });

    GeneratedFile file;
    file.label = c.label();
    for (int k : wanted) {
        // A kind that fits nowhere gives way to another of its phase, unless asked for.
        for (int attempt = 0; attempt < 8; ++attempt) {
            AppliedChange change{k, "", {}, kKinds[k].clean, kKinds[k].phase == Phase::file};
            // This is the position the change will take in file.changes if it applies. Lines
            // stamped with it are mapped back through it below.
            const int index = static_cast<int>(file.changes.size());
            // The value kinds are the consecutive enumerators kBlanksAround through
            // kDoubledEquals; every other kind goes to applyLineKind.
            const bool applied = k >= kinds::kBlanksAround && k <= kinds::kDoubledEquals
                                     ? kinds::applyValueKind(k, index, doc, c, change)
                                     : kinds::applyLineKind(k, index, doc, c, change);
            if (applied) {
                file.changes.push_back(change);
                break;
            }
            // A kind that was asked for explicitly is never replaced; if it fits nowhere, it is
            // dropped.
            if (!kinds.empty()) break;
            const Phase phase = kKinds[k].phase;
            // A new kind is drawn until it shares the failed kind's phase, which keeps the sorted
            // phase order intact. The loop ends because that phase has at least the failed kind in
            // it.
            do k = static_cast<int>(c.below(kKindCount));
            while (kKinds[k].phase != phase);
        }
    }
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const lines::Line& l = doc.lines[i];
        file.lines.push_back(l.text);
        file.meantNames.push_back(l.meant);
        file.meantKeys.push_back(l.meantKey);
        // Each stamped line adds its 1-based number to its change. Lines are visited in order, so
        // each change's lines come out ascending.
        if (l.change >= 0) file.changes[static_cast<std::size_t>(l.change)].lines.push_back(static_cast<int>(i) + 1);
    }
    for (AppliedChange& change : file.changes)
        if (change.wholeFile) change.lines = {1};
    lines::save(doc, c, file);
    return file;
}

}  // namespace meaning
