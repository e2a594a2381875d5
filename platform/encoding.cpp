/*
 * Reads and classifies UTF-8 bytes for the configuration readers. utf8At decodes one character at
 * a time under strict ranges, and isUtf8 walks a whole text with it. profileEncoding uses that
 * walk only when no byte-order mark decides: a text with any byte of 0x80 or above is UTF-8 only
 * if every sequence is well-formed, and code page 936 otherwise. appendUtf8 writes a code point
 * back as UTF-8.
 */
#include "platform/encoding.h"

#include "platform/platform.h"

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Char utf8At(std::string_view s, std::size_t at) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(at);
    if (b < 0x80) return {b, 1, true};
    std::size_t more;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    char32_t code;
    // C0 and C1 are left out because they could only start overlong two-byte forms, so they are
    // bad alone.
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2, code = b & 0x0F;
        // Raising the floor for E0 and F0 refuses overlong forms; lowering the ceiling for ED
        // refuses surrogates, and for F4 anything past U+10FFFF. E0 80 80 fails the range check
        // below with size 2.
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3, code = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};
    }
    if (at + 1 >= s.size() || !isContinuation(byte(at + 1))) return {kReplacement, 1, false};
    if (byte(at + 1) < low || byte(at + 1) > high) return {kReplacement, 2, false};
    const std::size_t end = at + 1 + more;
    std::size_t i = at + 1;
    // Stops early at the string's end or at a byte that is no continuation: E4 B8 at the end
    // leaves i two past at, short of end, so the result has size 2.
    for (; i < end && i < s.size() && isContinuation(byte(i)); ++i) code = code << 6 | (byte(i) & 0x3F);
    return i == end ? Utf8Char{code, more + 1, true} : Utf8Char{kReplacement, i - at, false};
}

bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = utf8At(bytes, i);
        if (!c.valid) return false;
        // Every size is at least 1, so the walk always moves on.
        i += c.size;
    }
    return true;
}

ProfileEncoding byteOrderMark(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return ProfileEncoding::utf8WithMark;
    if (bytes.substr(0, 2) == "\xFF\xFE") return ProfileEncoding::utf16le;
    if (bytes.substr(0, 2) == "\xFE\xFF") return ProfileEncoding::utf16be;
    return ProfileEncoding::codePage936;
}

ProfileEncoding profileEncoding(std::string_view bytes) {
    if (const ProfileEncoding marked = byteOrderMark(bytes); marked != ProfileEncoding::codePage936) return marked;
    for (const char ch : bytes) {
        if (static_cast<unsigned char>(ch) >= 0x80)
            return isUtf8(bytes) ? ProfileEncoding::utf8 : ProfileEncoding::codePage936;
    }
    return ProfileEncoding::codePage936;  // ASCII alone reads the same either way
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
