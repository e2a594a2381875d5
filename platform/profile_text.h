// profile_text: how the profile readers see a file's text. Private to
// platform/: the native reader (profile_native.cpp) and the scan
// (profile_scan.cpp) share this one decoder and line scanner, so a lookup and
// a scan can never disagree.
//
// A file is first decoded into a "clean" GBK text: every byte 0x81-0xFE is a
// lead byte followed by a trail byte (0x40-0xFE), or starts a foreign
// character, whose bytes are all 0x40 or above (an escape of
// seam/note_text.h). So bytes below 0x40 (CR, LF, blanks, '=', quotes, NUL)
// are always whole characters and can be searched for directly.
//   cleanFile("k=\xD1\nz=1", codePage936) -> "k=?z=1"     (a lead byte takes the LF)
//   parseLine("[s]x]", 0, 5)                -> section "s]x"
//   parseLine(" k = ' v ' ", 0, 11)          -> key "k", value "' v '"; copyValue -> " v "
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "seam/note_text.h"
#include "seam/profile_seam.h"

namespace profile_text {

// GetPrivateProfileStringA's buffer holds 10,240 bytes with the final zero.
constexpr std::size_t kBufferSize = 10240;

// A character that code page 936 does not have, from a UTF-8 or UTF-16 file.
// The platform holds such a character as itself, so it matches no name that
// the A function is given, and a value brings it back through the code page:
// as its best fit where the code page has one (U+00B2 as '2', U+00C0 as
// A8 A4, "à"), else as '?'. We hold it as a note text's escape, which counts
// as one character: 81 7F, which a clean text never holds otherwise, what it
// prints as, and the UTF-16 unit itself, which the scan quotes.
//   U+00C0 -> 81 7F A8 A4 ...     U+00B2 -> 81 7F B2 7F ...     U+00A9 -> 81 7F BF 7F ...
constexpr char kForeign[2] = {'\x81', '\x7F'};
constexpr std::size_t kForeignSize = note::kEscapeSize;

inline unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Bytes in a clean text that the character at i takes: 1, 2 for a GBK pair,
// or kForeignSize for a foreign character.
std::size_t charSize(std::string_view s, std::size_t i, std::size_t end);

// The file decoded as `encoding` says; a mark that it names is skipped.
std::string cleanFile(const std::string& bytes, ProfileEncoding encoding);
// A lookup in a file's text that cleanFile gave.
std::string readProfileCleanText(const char* section, const char* key, const std::string& text);

// A lookup in the whole text of the file at `path`, decoded as `encodingOf`
// says of its bytes, where `accepts` takes that encoding; "" otherwise, and
// for a file that `read` cannot read. While a ProfileTextScope lives, the
// file is read once and decoded once for each encoding (profile_any.cpp).
using Read = bool (*)(const char* path, std::string& bytes);
std::string lookUpWhole(const char* section, const char* key, const char* path, Read read,
                        ProfileEncoding (*encodingOf)(std::string_view bytes), bool (*accepts)(ProfileEncoding));
// A name as the A function hands it to the platform.
std::string cleanName(const char* name);

// The blanks that the platform trims around names, values and lines.
bool isBlank(unsigned char b);

struct Span {
    std::size_t begin, end;
};
Span trim(std::string_view s, Span r);

// ASCII case ignored, character by character.
bool sameName(std::string_view s, Span r, std::string_view name);

// The value as the platform copies it; with `written`, the characters copied
// as a note text quotes them, where a foreign character is among them.
std::string copyValue(std::string_view s, Span v, std::string* written = nullptr);

// True when every lead byte of s[begin, end) has its trail byte.
bool pairsWhole(std::string_view s, std::size_t begin, std::size_t end);

// Where the line that starts at pos ends; with checkPairs, nullopt at a pair
// that decoding would change.
std::optional<std::size_t> lineEnd(std::string_view s, std::size_t pos, bool checkPairs);

// One line of a text, as the reader classifies it.
struct ParsedLine {
    enum Kind { blank, section, key } kind = blank;
    Span name{0, 0};   // trimmed, cut at a NUL
    Span value{0, 0};  // a key's, trimmed and cut at a NUL; what copyValue takes
    bool hasEquals = false;
};

// The scanner that every reading of the format goes through: the line from
// `pos` to `eol`.
ParsedLine parseLine(std::string_view s, std::size_t pos, std::size_t eol);

// Where the next line starts after the line end at eol (CRLF is one).
std::size_t nextLine(std::string_view s, std::size_t eol);

// A name as the scan keeps it: a character that 936 lacks reads as '?'.
std::string shownName(std::string_view s, Span name);

}  // namespace profile_text
