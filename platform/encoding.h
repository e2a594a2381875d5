// encoding: how the readers tell a configuration file's encoding and walk
// its UTF-8. Private to platform/: the one home of the byte-order marks, of
// the probe behind byteOrderMark and profileEncoding (platform.h), and of the
// UTF-8 walker that the probe and the reader's decoder share.
//
//   utf8At("a", 0)             -> {'a', 1, valid}
//   utf8At("\xE4\xB8\x80", 0)  -> {U+4E00 一, 3, valid}
//   utf8At("\xE0\x80\x80", 0)  -> {U+FFFD, 2, not valid}   (an overlong form)
//   utf8At("\xE4\xB8", 0)      -> {U+FFFD, 2, not valid}   (cut short)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The character that starts at s[at] (at < s.size()). A well-formed sequence
// is strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF. A
// bad one is U+FFFD, and where it ends is the platform's rule: a byte that
// cannot start a sequence is bad alone; a lead whose next byte is no
// continuation is bad alone; a second byte that is a continuation but out of
// range for its lead (E0 80, ED A0, F0 80, F4 90) is bad together with the
// lead; a sequence cut short is bad up to the byte that cuts it.
struct Utf8Char {
    char32_t code;
    std::size_t size;  // bytes, 1 to 4
    bool valid;
};
Utf8Char utf8At(std::string_view s, std::size_t at);

// True when every sequence of `bytes` is well-formed UTF-8.
bool isUtf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF; a surrogate as
// its three bytes, for the tests of sequences that are not UTF-8).
//   appendUtf8(s, U'一') -> s + "\xE4\xB8\x80"
void appendUtf8(std::string& out, char32_t c);
