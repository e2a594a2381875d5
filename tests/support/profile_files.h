// profile_files: the bytes of INI files that the profile tests share. Texts
// are code page 936 bytes; GBK names are spelled in hex with the characters
// beside them.
//
//   utf16le(u"[s]\r\nk=v")   -> "\xFF\xFE[\0s\0]\0..."   // with its mark
//   utf8bom("[s]\r\nk=v")    -> "\xEF\xBB\xBF[s]\r\nk=v"
//   repeat("x", 3)            -> "xxx"
//   show("a\x81")             -> "\"a\\x81\" (2 bytes)"    // for a failure's message
#pragma once

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/support/utf16_bytes.h"

inline const std::string kTier1 = "\xD2\xBB\xB5\xB5";    // 一档
inline const std::string kPension = "\xD1\xF8\xC0\xCF";  // 养老
inline const std::string kEight = "\xB0\xCB\xC7\xA7";    // 八千
inline const std::string kYang = "\xD1\xF8";             // 养
// Double-byte characters whose trail byte is an ASCII letter or a bracket.
inline const std::string kTrailUpperA = "\x81\x41";       // 丄
inline const std::string kTrailLowerA = "\x81\x61";       // 乤
inline const std::string kTrailBracket = "\x81\x5D";      // 乚
inline const std::string kFullwidthA = "\xA3\xC1";        // Ａ
inline const std::string kFullwidthLowerA = "\xA3\xE1";   // ａ
inline const std::string kIdeographicSpace = "\xA1\xA1";  // U+3000

inline std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

inline std::u16string repeat16(std::u16string_view s, std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

inline std::string utf16le(std::u16string_view text) { return utf16(text, false); }
inline std::string utf16be(std::u16string_view text) { return utf16(text, true); }
inline std::string utf8bom(const std::string& text) { return "\xEF\xBB\xBF" + text; }

// A short text as escaped bytes; a long one by its size, head and tail.
inline std::string show(const std::string& s) {
    std::ostringstream out;
    auto put = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            auto b = static_cast<unsigned char>(s[i]);
            if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
                out << static_cast<char>(b);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out << hex;
            }
        }
    };
    out << '"';
    if (s.size() <= 48) {
        put(0, s.size());
    } else {
        put(0, 12);
        out << "...";
        put(s.size() - 12, s.size());
    }
    out << "\" (" << s.size() << " bytes)";
    return out.str();
}
