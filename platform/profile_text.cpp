// The decoder and the line scanner of the profile readers (profile_text.h).
#include "platform/profile_text.h"

#include "platform/encoding.h"
#include "platform/gbk_codes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace profile_text {

// Bytes in a clean text that the character at i takes: 1, 2 for a GBK pair,
// or kForeignSize for a foreign character.
std::size_t charSize(std::string_view s, std::size_t i, std::size_t end) {
    if (!gbk::isLead(byteAt(s, i)) || i + 1 >= end) return 1;
    return s[i] == kForeign[0] && s[i + 1] == kForeign[1] && end - i >= kForeignSize ? kForeignSize : 2;
}

// What the character at i, `size` bytes long, prints as in a value: itself,
// or what a foreign character holds.
struct Printed {
    char bytes[2];
    std::size_t size;
};
Printed printedChar(std::string_view s, std::size_t i, std::size_t size) {
    if (size == 1) return {{s[i], '\0'}, 1};
    if (size == 2) return {{s[i], s[i + 1]}, 2};
    const unsigned code = note::escapeAt(s, i).printed;
    if (code < 0x100) return {{static_cast<char>(code), '\0'}, 1};
    return {{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, 2};
}

// ---- Decoding ------------------------------------------------------------

// A GBK file as the platform sees it through MultiByteToWideChar(936): a lead
// byte always takes the next byte with it, even a CR or LF, and a pair whose
// second byte is not a trail byte becomes one '?'. Only a NUL is not taken
// (the lead byte alone becomes '?'), and a lead byte at the end is a '?' too.
// So "k=\xD1\r\nz=1" gives k = "?" and keeps z, while "k=\xD1\nz=1" gives
// k = "?z=1".
std::string cleanAnsi(const std::string& in) {
    // Well-formed GBK, the usual file, is clean already up to its first
    // broken pair; only the rest is rebuilt.
    std::size_t i = 0;
    while (i < in.size()) {
        if (!gbk::isLead(byteAt(in, i)))
            i += 1;
        else if (i + 1 < in.size() && gbk::isTrail(byteAt(in, i + 1)))
            i += 2;
        else
            break;
    }
    std::string out(in, 0, i);
    while (i < in.size()) {
        unsigned char b = byteAt(in, i);
        if (!gbk::isLead(b)) {
            out += static_cast<char>(b);
            i += 1;
        } else if (i + 1 < in.size() && gbk::isTrail(byteAt(in, i + 1))) {
            out.append(in, i, 2);
            i += 2;
        } else {
            out += '?';
            i += (i + 1 < in.size() && in[i + 1] != '\0') ? 2 : 1;
        }
    }
    return out;
}

void appendUnit(std::string& out, char16_t unit) {
    unsigned code = gbk::encodeUnit(unit);
    if (code == 0 && unit != 0) {
        unsigned fit = gbk::bestFit(unit);
        note::appendEscape(out, unit, fit != 0 ? fit : '?');
    } else if (code < 0x100) {
        out += static_cast<char>(code);
    } else {
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
}

void appendCodePoint(std::string& out, char32_t c) {
    if (c >= 0x10000) {  // a surrogate pair: two characters that 936 lacks, and no best fit
        note::appendEscape(out, 0xD800 + ((c - 0x10000) >> 10), '?');
        note::appendEscape(out, 0xDC00 + ((c - 0x10000) & 0x3FF), '?');
    } else {
        appendUnit(out, static_cast<char16_t>(c));
    }
}

std::string cleanUtf16(const std::string& in, bool bigEndian) {
    std::string out;
    out.reserve(in.size() / 2);
    // An odd last byte is dropped (see cleanFile).
    for (std::size_t i = 2; i + 1 < in.size(); i += 2) {
        unsigned hi = byteAt(in, bigEndian ? i : i + 1), lo = byteAt(in, bigEndian ? i + 1 : i);
        appendUnit(out, static_cast<char16_t>(hi << 8 | lo));
    }
    return out;
}

// UTF-8 from `from` on (after its byte-order mark, or from the start). A bad
// sequence (utf8At) becomes one U+FFFD, which 936 lacks and has no best fit
// for ('?').
std::string cleanUtf8(const std::string& in, std::size_t from) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = from; i < in.size();) {
        const Utf8Char c = utf8At(in, i);
        if (c.code < 0x80)
            out += static_cast<char>(c.code);
        else if (c.valid)
            appendCodePoint(out, c.code);
        else
            note::appendEscape(out, c.code, '?');  // U+FFFD
        i += c.size;
    }
    return out;
}

// The file decoded as `encoding` says; a mark that it names is skipped.
//
// Where the native reader and the platform differ, in files with a byte-order
// mark only, and why we accept it: an odd last byte of a UTF-16 file. The
// platform turns it into a character that changes from run to run; we drop
// the byte.
std::string cleanFile(const std::string& bytes, ProfileEncoding encoding) {
    switch (encoding) {
        case ProfileEncoding::utf16le: return cleanUtf16(bytes, false);
        case ProfileEncoding::utf16be: return cleanUtf16(bytes, true);
        case ProfileEncoding::utf8WithMark: return cleanUtf8(bytes, kUtf8Mark.size());
        case ProfileEncoding::utf8: return cleanUtf8(bytes, 0);
        case ProfileEncoding::codePage936: return cleanAnsi(bytes);
    }
    return cleanAnsi(bytes);
}

// The A function hands the names to the platform through the same code page,
// except that a lead byte at the very end of a name is dropped, not made '?'.
std::string cleanName(const char* name) {
    std::size_t len = std::strlen(name), i = 0;
    while (i + 1 < len) i += gbk::isLead(static_cast<unsigned char>(name[i])) ? 2 : 1;
    if (i + 1 == len && gbk::isLead(static_cast<unsigned char>(name[i]))) --len;
    return cleanAnsi(std::string(name, len));
}

// ---- Parsing -------------------------------------------------------------

// The blanks that the platform trims around names, values and lines. ^Z (a
// DOS end-of-file mark) is one of them; U+3000 (A1 A1) is not.
bool isBlank(unsigned char b) { return b == ' ' || b == '\t' || b == '\v' || b == '\f' || b == 0x1A; }

Span trim(std::string_view s, Span r) {
    while (r.begin < r.end && isBlank(byteAt(s, r.begin))) ++r.begin;
    while (r.end > r.begin && isBlank(byteAt(s, r.end - 1))) --r.end;
    return r;
}

// A NUL ends a name or value where it stands; blanks before it stay.
Span cutAtNul(std::string_view s, Span r) {
    const void* nul = std::memchr(s.data() + r.begin, '\0', r.end - r.begin);
    if (nul) r.end = static_cast<std::size_t>(static_cast<const char*>(nul) - s.data());
    return r;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII case ignored, character by character, so that the trail byte of a
// double-byte character is never folded.
bool sameName(std::string_view s, Span r, std::string_view name) {
    if (r.end - r.begin != name.size()) return false;
    std::size_t i = r.begin, j = 0;
    while (i < r.end) {
        std::size_t size = charSize(s, i, r.end);
        if (size != charSize(name, j, name.size())) return false;
        if (size == 2 ? (s[i] != name[j] || s[i + 1] != name[j + 1]) : asciiLower(s[i]) != asciiLower(name[j]))
            return false;
        i += size;
        j += size;
    }
    return true;
}

// The characters of s[r] as a note text quotes them, where a foreign
// character is among them; else "". A surrogate pair is one character there,
// and a surrogate without its other half is U+FFFD.
std::string asWritten(std::string_view s, Span r) {
    if (std::string_view(s.data() + r.begin, r.end - r.begin).find(kForeign, 0, 2) == std::string_view::npos) return {};
    std::string out;
    const auto unitAt = [&s, &r](std::size_t i) -> char32_t {
        return charSize(s, i, r.end) == kForeignSize ? note::escapeAt(s, i).code : 0;
    };
    for (std::size_t i = r.begin; i < r.end;) {
        const std::size_t size = charSize(s, i, r.end);
        if (size != kForeignSize) {
            out.append(s, i, size);
            i += size;
            continue;
        }
        const note::Escape foreign = note::escapeAt(s, i);
        char32_t code = foreign.code;
        i += size;
        if (code >= 0xD800 && code <= 0xDBFF && i < r.end && unitAt(i) >= 0xDC00 && unitAt(i) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(i) - 0xDC00);
            i += kForeignSize;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        note::appendEscape(out, code, foreign.printed);
    }
    return out;
}

// The value as the platform copies it. It copies at most 10,239 characters,
// having removed the opening quote of a quoted value; the closing quote goes
// by cutting the last character copied, which is a quirk: a quoted value of
// exactly 10,239 characters loses its own last character as well. Then the
// A function converts what it has, and a character that no longer fits whole
// into the 10,239 bytes is left out.
//
// With `written`, the characters copied as a note text quotes them (seam/
// note_text.h), where a foreign character is among them; else "".
std::string copyValue(std::string_view s, Span v, std::string* written) {
    constexpr std::size_t kMaxChars = kBufferSize - 1;
    std::size_t take;
    char first = v.end > v.begin ? s[v.begin] : '\0';
    if (v.end - v.begin >= 2 && (first == '"' || first == '\'') && s[v.end - 1] == first) {
        ++v.begin;  // the rest still ends with the closing quote
        std::size_t chars = 0;
        for (std::size_t i = v.begin; i < v.end && chars <= kMaxChars + 1; i += charSize(s, i, v.end)) ++chars;
        take = chars <= kMaxChars ? chars - 1 : chars == kMaxChars + 1 ? kMaxChars - 1 : kMaxChars;
    } else {
        take = kMaxChars;
    }
    std::string out;
    std::size_t i = v.begin;
    for (; i < v.end && take > 0; --take) {
        std::size_t size = charSize(s, i, v.end);
        Printed printed = printedChar(s, i, size);
        if (out.size() + printed.size > kMaxChars) break;
        out.append(printed.bytes, printed.size);
        i += size;
    }
    if (written) *written = asWritten(s, {v.begin, i});
    return out;
}

// True when a byte of s[begin, end) is 0x80 or more: 8 bytes at a time.
bool holdsHighByte(std::string_view s, std::size_t begin, std::size_t end) {
    std::uint64_t any = 0, word;
    for (; begin + 8 <= end; begin += 8) {
        std::memcpy(&word, s.data() + begin, 8);
        any |= word;
    }
    for (; begin < end; ++begin) any |= byteAt(s, begin);
    return (any & 0x8080808080808080) != 0;
}

// True when every lead byte of s[begin, end) has its trail byte, for a line
// or many at once. `end` is where a line ends or starts, or the text's end,
// so no pair can stand across it. Only blocks that hold a byte of 0x80
// or more are walked pair by pair: a few Chinese comments do not slow down
// the megabytes of ASCII around them.
bool pairsWhole(std::string_view s, std::size_t begin, std::size_t end) {
    constexpr std::size_t kBlock = 256;
    while (begin < end) {
        const std::size_t blockEnd = std::min(end, begin + kBlock);
        if (!holdsHighByte(s, begin, blockEnd)) {
            begin = blockEnd;
            continue;
        }
        while (begin < blockEnd) {  // a pair may end one byte into the next block
            if (!gbk::isLead(byteAt(s, begin)))
                ++begin;
            else if (begin + 1 < end && gbk::isTrail(byteAt(s, begin + 1)))
                begin += 2;
            else
                return false;
        }
    }
    return true;
}

// Where the line that starts at pos ends (its CR or LF, or the end of the
// text). In a clean text a CR or LF is always a character of its own. A text
// as read is checked on the way: nullopt at a pair that is not a character,
// or a lead byte at the very end, which decoding would change. A line end is
// found with memchr (a trail byte is never a CR or LF, so the end found
// stands).
std::optional<std::size_t> lineEnd(std::string_view s, std::size_t pos, bool checkPairs) {
    const std::size_t n = s.size();
    const void* lf = std::memchr(s.data() + pos, '\n', n - pos);
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - s.data()) : n;
    if (const void* cr = std::memchr(s.data() + pos, '\r', end - pos))
        end = static_cast<std::size_t>(static_cast<const char*>(cr) - s.data());
    if (checkPairs && !pairsWhole(s, pos, end)) return std::nullopt;
    return end;
}

// The scanner that every reading of the format goes through: the line from
// `pos` to `eol`. A section line starts with '[' and its name ends at the last
// ']' of the line; a line with no ']' is a key line like any other ("[s=1").
// A key line splits at its first '='.
ParsedLine parseLine(std::string_view s, std::size_t pos, std::size_t eol) {
    ParsedLine p;
    Span line = trim(s, {pos, eol});
    if (line.begin == line.end) return p;
    std::size_t close = line.end;
    if (s[line.begin] == '[') {
        for (std::size_t i = line.begin + 1; i < line.end; i += charSize(s, i, line.end))
            if (s[i] == ']') close = i;
    }
    if (close != line.end) {
        p.kind = ParsedLine::section;
        p.name = cutAtNul(s, trim(s, {line.begin + 1, close}));
        return p;
    }
    p.kind = ParsedLine::key;
    const void* eq = std::memchr(s.data() + line.begin, '=', line.end - line.begin);
    std::size_t eqPos = eq ? static_cast<std::size_t>(static_cast<const char*>(eq) - s.data()) : line.end;
    p.name = cutAtNul(s, trim(s, {line.begin, eqPos}));
    p.hasEquals = eq != nullptr;
    if (p.hasEquals) p.value = cutAtNul(s, trim(s, {eqPos + 1, line.end}));
    return p;
}

// Where the next line starts after the line end at eol. A CR followed by an
// LF is one line end: the empty line between them would be blank anyway, and
// skipping it keeps line numbers as an editor counts them.
std::size_t nextLine(std::string_view s, std::size_t eol) {
    return eol + (eol + 1 < s.size() && s[eol] == '\r' && s[eol + 1] == '\n' ? 2 : 1);
}

// A name as the scan keeps it: a character that 936 lacks reads as '?'.
std::string shownName(std::string_view s, Span name) {
    const std::string_view whole = s.substr(name.begin, name.end - name.begin);
    if (!note::mayHoldEscape(whole)) return std::string(whole);  // the usual name, with no foreign character
    std::string out;
    for (std::size_t i = name.begin; i < name.end; i += charSize(s, i, name.end)) {
        if (charSize(s, i, name.end) == kForeignSize)
            out += '?';  // not its best fit, which could spell a name that the reader does not match
        else
            out.append(s.data() + i, charSize(s, i, name.end));
    }
    return out;
}

}  // namespace profile_text
