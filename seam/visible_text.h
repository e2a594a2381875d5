// visible_text: characters that must never reach a terminal, a tooltip or a
// screen reader as they are, shown instead as a visible code. They are the
// control characters (C0, DEL, C1), which a terminal obeys (ESC clears the
// screen or retitles the window, BEL rings, BS rubs out); the characters that
// show as nothing, among them the bidirectional controls, which turn the text
// around them so that a value reads as another, the zero-width ones, the soft
// hyphen, the byte-order mark, the variation selectors, the Hangul fillers and
// the tags; and the line and paragraph separators, which break a line where
// the text has none. The texts' own line breaks ("\n" between a note's lines)
// are the one exception: what a value holds can never be one.
//
//   isHidden(0x1B) -> true    isHidden(0x202E) -> true    isHidden(0x200B) -> true
//   isHidden(0x2028) -> true  isHidden(U'²') -> false      isHidden(U'　') -> false (a blank shows)
//   showsNothing(0x00AD) -> true    showsNothing(0x1B) -> false    showsNothing(0x2028) -> false
//   visibleCode(0x202E)                       -> "<U+202E>"
//   visibleCode(0xE0041)                      -> "<U+E0041>"
//   visibleNote("0.16\x1B[2J")                -> "0.16<U+001B>[2J"
//   visibleNote(<"6821" with U+202E's escape>) -> "6821<U+202E>"
//   visibleUtf8("a\xE2\x80\xAE" "b")          -> "a<U+202E>b"
//
// A note text (seam/note_text.h) holds such a character as a byte below 0x20
// or 0x7F (GBK has them as ASCII) or, for the others, as an escape; the
// codes are ASCII, so the result is a note text still.
#pragma once

#include <string>
#include <string_view>

#include "seam/note_text.h"

namespace visible {

// The characters that show as nothing where they stand: Unicode's default
// ignorable code points (the soft hyphen, U+034F, the Hangul fillers, the
// zero-width characters and the direction marks and controls, U+2060-U+206F,
// the variation selectors, U+FEFF, the tags of plane 14, and the unassigned
// code points kept for more of them) and the interlinear annotation controls.
constexpr bool showsNothing(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

constexpr bool isHidden(char32_t c) {
    return (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || showsNothing(c);
}

// "<U+200B>", "<U+E0041>": at least four hex digits, as the standard writes
// a code. By hand: a printf would bring the C library's whole formatter
// into the program for this one line.
inline std::string visibleCode(char32_t c) {
    std::string digits;
    for (unsigned v = static_cast<unsigned>(c); v != 0 || digits.size() < 4; v >>= 4)
        digits.insert(digits.begin(), "0123456789ABCDEF"[v & 0xF]);
    return "<U+" + digits + ">";
}

// False where a note text holds no hidden character: the cheap test, no
// allocation.
inline bool mayHoldHidden(std::string_view note) {
    for (const char b : note) {
        const auto u = static_cast<unsigned char>(b);
        if ((u < 0x20 && u != '\n') || u == 0x7F) return true;  // 7F also marks every escape
    }
    return false;
}

inline std::string visibleNote(std::string_view note) {
    if (!mayHoldHidden(note)) return std::string(note);
    std::string out;
    note::forEachPiece(
        note,
        [&out](std::string_view run) {
            // Only an ASCII byte can be hidden here: a GBK pair's lead byte
            // (81-FE) and its trail byte (40-FE) are never C1 codes, even
            // where their values are.
            for (std::size_t i = 0; i < run.size(); ++i) {
                const auto u = static_cast<unsigned char>(run[i]);
                if (u < 0x80 && isHidden(u)) {
                    out += visibleCode(u);
                } else if (gbk::isLead(u) && i + 1 < run.size() &&
                           gbk::isTrail(static_cast<unsigned char>(run[i + 1]))) {
                    out.append(run, i, 2);
                    ++i;
                } else {
                    out += run[i];
                }
            }
        },
        [&out](const note::Escape& e) {
            if (isHidden(e.code))
                out += visibleCode(e.code);
            else
                note::appendEscape(out, e.code, e.printed);
        });
    return out;
}

inline bool holdsHidden(std::string_view note) { return mayHoldHidden(note) && visibleNote(note) != note; }

// The code point of the UTF-8 sequence at s[i] and its length, or {U+FFFD, 1}
// where it is not one.
struct Utf8At {
    char32_t code;
    std::size_t size;
};
inline Utf8At utf8At(std::string_view s, std::size_t i) {
    const auto at = [s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    const std::size_t size = b < 0x80             ? 1
                             : (b & 0xE0) == 0xC0 ? 2
                             : (b & 0xF0) == 0xE0 ? 3
                             : (b & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (size == 0 || i + size > s.size()) return {0xFFFD, 1};
    char32_t code = size == 1 ? b : b & (0x7F >> size);
    for (std::size_t k = 1; k < size; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
        code = code << 6 | (at(i + k) & 0x3F);
    }
    return {code, size};
}

inline std::string visibleUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8At c = utf8At(utf8, i);
        if (isHidden(c.code))
            out += visibleCode(c.code);
        else
            out.append(utf8, i, c.size);
        i += c.size;
    }
    return out;
}

}  // namespace visible
