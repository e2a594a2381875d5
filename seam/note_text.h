// note_text: GBK texts that can also hold characters that code page 936
// lacks, so that a note quotes a value as the file writes it ("²0.16"), not
// as the platform's best fit prints it ("20.16"). The profile reader's
// decoded text, the findings and the cells' notes are such texts; the two
// places where texts leave the program as characters (the window's
// conversion to UTF-16, the tool's to UTF-8) decode the escapes.
//
// A character that 936 lacks is an escape of eight bytes:
//   81 7F             which no GBK text holds otherwise (7F is no trail byte)
//   P1 P2             what the platform prints for it: its best fit as a GBK
//                     pair, or an ASCII byte b as 80+b, 7F ('?' where it has
//                     no best fit)
//   C1 C2 C3 C4       its code point c: 81+(c>>18), 80+(c>>12 & 3F),
//                                       81+(c>>6 & 3F), 80+(c & 3F)
// Every byte is 0x40 or above, so bytes below it (line ends, quotes, blanks,
// '=') are always whole characters, and the escape is four pairs of a lead
// byte and one more byte: a walker that takes a lead byte with the byte after
// it stays in step. The profile reader's decoded text holds one escape per
// UTF-16 unit (a surrogate pair is two); a note holds one per code point.
//
//   U+00B2 ² printed "2":  appendEscape(s, 0xB2, '2')    -> "\x81\x7F\xB2\x7F\x81\x80\x83\xB2"
//   U+00C0 À printed "à":  appendEscape(s, 0xC0, 0xA8A4) -> "\x81\x7F\xA8\xA4\x81\x80\x84\x80"
//   U+1F600 😀 no fit:     appendEscape(s, 0x1F600, '?') -> "\x81\x7F\xBF\x7F\x81\x9F\x99\x80"
//   printedGbk("\x81\x7F\xB2\x7F\x81\x80\x83\xB2" "0.16") -> "20.16"
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "seam/gbk_bytes.h"

namespace note {

inline constexpr std::size_t kEscapeSize = 8;

// `printed`: a GBK pair (lead << 8 | trail) or a printable ASCII byte.
inline void appendEscape(std::string& out, char32_t code, unsigned printed) {
    const char bytes[kEscapeSize] = {
        '\x81',
        '\x7F',
        static_cast<char>(printed < 0x100 ? 0x80 + printed : printed >> 8),
        static_cast<char>(printed < 0x100 ? 0x7F : printed & 0xFF),
        static_cast<char>(0x81 + (code >> 18)),
        static_cast<char>(0x80 + (code >> 12 & 0x3F)),
        static_cast<char>(0x81 + (code >> 6 & 0x3F)),
        static_cast<char>(0x80 + (code & 0x3F)),
    };
    out.append(bytes, kEscapeSize);
}

// Whether an escape starts at s[i]. Only a character boundary can start one:
// "\xB0\x81" is a GBK pair even when 7F follows it.
inline bool isEscapeAt(std::string_view s, std::size_t i) {
    if (s.size() - i < kEscapeSize || s[i] != '\x81' || s[i + 1] != '\x7F') return false;
    const auto at = [s, i](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const bool printed = at(2) >= 0x81 && at(2) <= 0xFE && (at(3) == 0x7F ? at(2) >= 0xA0 : gbk::isTrail(at(3)));
    return printed && at(4) >= 0x81 && at(4) <= 0x85 && at(5) >= 0x80 && at(5) <= 0xBF && at(6) >= 0x81 &&
           at(6) <= 0xC0 && at(7) >= 0x80 && at(7) <= 0xBF;
}

// The escape at s[i] (isEscapeAt): its code point, and what the platform
// prints for it, as appendEscape takes it.
struct Escape {
    char32_t code;
    unsigned printed;
};
inline Escape escapeAt(std::string_view s, std::size_t i) {
    const auto at = [s, i](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(s[i + k])); };
    const char32_t code = (at(4) - 0x81) << 18 | (at(5) - 0x80) << 12 | (at(6) - 0x81) << 6 | (at(7) - 0x80);
    return {code, at(3) == 0x7F ? at(2) - 0x80 : at(2) << 8 | at(3)};
}

// The character that an escape of a note stands for: U+FFFD where its code is
// none (a surrogate, or beyond U+10FFFF), which no note should hold.
inline char32_t character(const Escape& e) {
    return (e.code >= 0xD800 && e.code <= 0xDFFF) || e.code > 0x10FFFF ? 0xFFFD : e.code;
}

// What the platform prints for an escape, as GBK bytes.
inline void appendPrinted(std::string& out, unsigned printed) {
    if (printed >= 0x100) out += static_cast<char>(printed >> 8);
    out += static_cast<char>(printed & 0xFF);
}

// True when `s` may hold an escape: the cheap test before a walk.
inline bool mayHoldEscape(std::string_view s) { return std::memchr(s.data(), 0x7F, s.size()) != nullptr; }

// Walks a note text character by character: plain(run) for each stretch of
// plain GBK between escapes, foreign(escape) for each escape, in order.
template <class Plain, class Foreign>
void forEachPiece(std::string_view s, Plain&& plain, Foreign&& foreign) {
    std::size_t run = 0, i = 0;
    while (i < s.size()) {
        if (isEscapeAt(s, i)) {
            if (i > run) plain(s.substr(run, i - run));
            foreign(escapeAt(s, i));
            i += kEscapeSize;
            run = i;
        } else {
            const bool pair = gbk::isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                              gbk::isTrail(static_cast<unsigned char>(s[i + 1]));
            i += pair ? 2 : 1;
        }
    }
    if (run < s.size()) plain(s.substr(run));
}

// A note text in plain GBK, for a reader that takes GBK bytes: each escape
// becomes what the platform prints for it.
inline std::string printedGbk(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    forEachPiece(
        s, [&out](std::string_view run) { out.append(run); },
        [&out](const Escape& e) { appendPrinted(out, e.printed); });
    return out;
}

}  // namespace note
