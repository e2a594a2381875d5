// utf16_bytes: a text as a file saved as UTF-16 holds it, for the tests that
// write such files.
//
//   utf16(u"k=v", false)                 -> "\xFF\xFE" "k\0=\0v\0"   (with its mark)
//   utf16(u"k=v", true, false)           -> "\0k\0=\0v"              (big-endian, no mark)
//   utf16FromUtf8("\xF0\x9F\x98\x80", false, false) -> "\x3D\xD8\x00\xDE"  (a surrogate pair)
#pragma once

#include <string>
#include <string_view>

#include "platform/encoding.h"

inline std::string utf16(std::u16string_view text, bool bigEndian, bool withMark = true) {
    std::string out;
    auto put = [&](char16_t u) {
        char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (withMark) put(0xFEFF);
    for (char16_t u : text) put(u);
    return out;
}

// The UTF-16 units of a UTF-8 text.
inline std::u16string utf16Units(std::string_view utf8) {
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Char c = utf8At(utf8, i);
        if (c.code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c.code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c.code);
        }
        i += c.size;
    }
    return units;
}

inline std::string utf16FromUtf8(std::string_view utf8, bool bigEndian, bool withMark = true) {
    return utf16(utf16Units(utf8), bigEndian, withMark);
}
