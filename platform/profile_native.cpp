// Our own private-profile reader: the rules of platform.h, as Wine's
// GetPrivateProfileStringA shows them under code page 936.
//
// The platform reads the whole file into UTF-16, parses it there, and converts
// the value back to the ANSI code page. We do the same in code page 936: the
// file is first decoded into a "clean" GBK text (below), which is then parsed
// byte by byte. In a clean text every byte 0x81-0xFE is a lead byte followed
// by a trail byte (0x40-0xFE), or starts a foreign character, whose bytes are
// all 0x40 or above (an escape of seam/note_text.h); so bytes below 0x40 (CR,
// LF, blanks, '=', quotes, NUL) are always whole characters and can be
// searched for directly; only '[' , ']' and letters can also be trail bytes,
// so the bracket search and the name comparison walk characters.
//
// Each character of a clean text is one UTF-16 unit on the platform's side,
// which is what the platform's value limit counts. That holds for the eight
// bytes of a foreign character too (below).
//
// A file without a byte-order mark that is well-formed GBK, the usual file,
// is clean as it stands: the lookup then scans the bytes as read, in one pass
// that checks each line's pairs on the way and ends at the value, with no
// copy of the text and no allocation per line. The lines before the section
// asked for are not even parsed: only a line that starts with '[' can matter
// there, and the pass looks for those 64 bytes at a time. Only a file with a broken pair
// before the value, or with a byte-order mark, is decoded first.
#include "platform/platform.h"

#include "platform/encoding.h"
#include "platform/gbk_codes.h"
#include "seam/note_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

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

struct Span {
    std::size_t begin, end;
};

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
std::string copyValue(std::string_view s, Span v, std::string* written = nullptr) {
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

// The first '[' of s[i, end), or end; and whether a byte of 0x80 or more
// comes before it. One pass, 64 bytes at a time where the processor has
// SSE2 and eight elsewhere, so that a huge file of ASCII is looked over at
// about the speed at which it is read.
struct Bracket {
    std::size_t at;
    bool high;
};
Bracket findBracket(std::string_view s, std::size_t i, std::size_t end) {
    bool high = false;
#if defined(__SSE2__)
    const __m128i bracket = _mm_set1_epi8('[');
    const auto load = [&s](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at)); };
    // The high bit of each byte that is 0x80 or more, or a '['.
    const auto marks = [&bracket](__m128i bytes) { return _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, bracket)); };
    for (; i + 16 <= end; i += 16) {
        // 64 bytes that hold neither are passed with one test.
        while (i + 64 <= end &&
               _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marks(load(i)), marks(load(i + 16))),
                                              _mm_or_si128(marks(load(i + 32)), marks(load(i + 48))))) == 0)
            i += 64;
        if (i + 16 > end) break;
        const __m128i bytes = load(i);
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bracket)));
        const unsigned highs = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (found != 0) {
            const unsigned first = static_cast<unsigned>(__builtin_ctz(found));
            return {i + first, high || (highs & ((1u << first) - 1)) != 0};
        }
        high = high || highs != 0;
    }
#else
    // Eight bytes at a time: a word that holds a '[' is left to the loop below.
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080, kBrackets = kOnes * '[';
    for (; i + 8 <= end; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        const std::uint64_t x = word ^ kBrackets;
        if (((x - kOnes) & ~x & kHighs) != 0) break;  // some byte of x is zero
        high = high || (word & kHighs) != 0;
    }
#endif
    for (; i < end; ++i) {
        if (s[i] == '[') return {i, high};
        high = high || byteAt(s, i) >= 0x80;
    }
    return {end, high};
}

// Where the first line at or after `pos` (a line's start) that starts with
// '[' after blanks begins, or the text's end: the lines between are passed
// over whole, never parsed. A '[' that is a trail byte follows its lead byte,
// never a blank or a line end, so it is never taken for a line's start. A
// text as read has the pairs passed over checked, as lineEnd would: nullopt
// where decoding would change them.
std::optional<std::size_t> nextSectionLine(std::string_view s, std::size_t pos, bool checkPairs) {
    const std::size_t n = s.size();
    std::size_t start = n;
    bool high = false;
    for (std::size_t at = pos; at < n;) {
        std::size_t b;
        if (checkPairs && !high) {
            const Bracket found = findBracket(s, at, n);
            b = found.at;
            high = found.high;
        } else {  // the pairs must be walked anyway: memchr finds the bracket faster
            const void* bracket = std::memchr(s.data() + at, '[', n - at);
            b = bracket ? static_cast<std::size_t>(static_cast<const char*>(bracket) - s.data()) : n;
        }
        if (b == n) break;
        at = b + 1;
        while (b > pos && isBlank(byteAt(s, b - 1))) --b;
        if (b == pos || s[b - 1] == '\n' || s[b - 1] == '\r') {
            start = b;
            break;
        }
    }
    if (high && !pairsWhole(s, pos, start)) return std::nullopt;
    return start;
}

// One line of a text, as the reader classifies it.
struct ParsedLine {
    enum Kind { blank, section, key } kind = blank;
    Span name{0, 0};   // trimmed, cut at a NUL
    Span value{0, 0};  // a key's, trimmed and cut at a NUL; what copyValue takes
    bool hasEquals = false;
};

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

// Finds section, then key, line by line over a clean text, or over a text as
// read (checkPairs), which may come in pieces of whole lines: the state
// carries over from one piece to the next. The keys before the first section
// line belong to a section with the empty name, which comes first.
class LookUp {
public:
    enum class Step { more, done, mustDecode };

    LookUp(std::string_view section, std::string_view key)
        : section_(section), key_(key), inSection_(section.empty()), sectionSeen_(inSection_) {}

    // done: `value` holds the answer. mustDecode: a pair that is not a
    // character, or a lead byte at the very end, which decoding would change.
    Step take(std::string_view s, bool checkPairs) {
        std::size_t pos = 0, n = s.size();
        while (pos < n) {
            if (!inSection_) {
                // Until the section is found, only section lines count.
                const std::optional<std::size_t> next = nextSectionLine(s, pos, checkPairs);
                if (!next) return Step::mustDecode;
                if (*next == n) break;
                pos = *next;
            }
            std::optional<std::size_t> eol = lineEnd(s, pos, checkPairs);
            if (!eol) return Step::mustDecode;
            const ParsedLine line = parseLine(s, pos, *eol);
            pos = nextLine(s, *eol);
            if (line.kind == ParsedLine::section) {
                if (sectionSeen_) return Step::done;  // the first section of that name was searched in full
                inSection_ = sectionSeen_ = sameName(s, line.name, section_);
            } else if (line.kind == ParsedLine::key && inSection_ && sameName(s, line.name, key_)) {
                if (line.hasEquals) value = copyValue(s, line.value);  // a key without '=' has no value
                return Step::done;
            }
        }
        return Step::more;
    }

    std::string value;

private:
    std::string_view section_, key_;
    bool inSection_, sectionSeen_;
};

std::optional<std::string> lookUp(std::string_view s, std::string_view section, std::string_view key, bool checkPairs) {
    LookUp lookup(section, key);
    if (lookup.take(s, checkPairs) == LookUp::Step::mustDecode) return std::nullopt;
    return std::move(lookup.value);
}

// Where the last line end of `s` is, or npos.
std::size_t lastLineEnd(std::string_view s) {
    for (std::size_t i = s.size(); i > 0; --i)
        if (s[i - 1] == '\r' || s[i - 1] == '\n') return i - 1;
    return std::string_view::npos;
}

// A name as the scan keeps it: a character that 936 lacks reads as '?'.
std::string shownName(std::string_view s, Span name) {
    std::string out;
    for (std::size_t i = name.begin; i < name.end; i += charSize(s, i, name.end)) {
        if (charSize(s, i, name.end) == kForeignSize)
            out += '?';  // not its best fit, which could spell a name that the reader does not match
        else
            out.append(s.data() + i, charSize(s, i, name.end));
    }
    return out;
}

// A huge file keeps its first lines only: the scan serves advice, and must not
// take more memory than the file itself does.
constexpr std::size_t kMaxScannedLines = 65536;

ProfileReading scanText(std::string_view s) {
    ProfileReading reading;
    reading.sections.push_back({});  // the keys above the first section line
    std::size_t pos = 0, n = s.size(), kept = 0;
    for (int lineNumber = 1; pos < n; ++lineNumber) {
        const std::size_t eol = *lineEnd(s, pos, false);
        const ParsedLine line = parseLine(s, pos, eol);
        pos = nextLine(s, eol);
        if (line.kind == ParsedLine::blank) continue;
        if (++kept > kMaxScannedLines) {
            reading.complete = false;
            break;
        }
        if (line.kind == ParsedLine::section) {
            reading.sections.push_back({shownName(s, line.name), lineNumber, {}});
        } else {
            ScannedKey key{shownName(s, line.name), {}, lineNumber, {}};
            if (line.hasEquals) key.value = copyValue(s, line.value, &key.written);
            reading.sections.back().keys.push_back(std::move(key));
        }
    }
    return reading;
}

}  // namespace

namespace {

// The asked names as the platform hands them on (cleanName), trimmed.
struct AskedNames {
    std::string section, key;
    std::string_view sectionView() const { return trimmed(section); }
    std::string_view keyView() const { return trimmed(key); }
    static std::string_view trimmed(const std::string& name) {
        const Span span = trim(name, {0, name.size()});
        return std::string_view(name.data() + span.begin, span.end - span.begin);
    }
};

std::string lookUpDecoded(const AskedNames& names, const std::string& bytes, ProfileEncoding encoding) {
    const std::string text = cleanFile(bytes, encoding);
    return *lookUp(text, names.sectionView(), names.keyView(), false);
}

}  // namespace

std::string readProfileBytes(const char* section, const char* key, std::string bytes) {
    if (!section || !key) return {};
    try {
        const AskedNames names{cleanName(section), cleanName(key)};
        if (byteOrderMark(bytes) == ProfileEncoding::codePage936) {
            if (std::optional<std::string> value = lookUp(bytes, names.sectionView(), names.keyView(), true))
                return std::move(*value);
        }
        return lookUpDecoded(names, bytes, byteOrderMark(bytes));
    } catch (...) {
        return {};  // out of memory for a huge file: treated as unreadable
    }
}

std::string readProfileBytes(const char* section, const char* key, const std::string& bytes, ProfileEncoding encoding) {
    if (!section || !key) return {};
    try {
        return lookUpDecoded({cleanName(section), cleanName(key)}, bytes, encoding);
    } catch (...) {
        return {};  // out of memory for a huge file: treated as unreadable
    }
}

// A file without a byte-order mark that is well-formed GBK, the usual file, is
// looked up as it is read, a piece of whole lines at a time, so a file of any
// size takes constant memory and the lookup stops at its answer. Only a file
// with a mark, or a broken pair before the answer, is read whole and decoded.
std::string readProfileNative(const char* section, const char* key, const char* path) {
    if (!section || !key || !path) return {};
    try {
        const AskedNames names{cleanName(section), cleanName(key)};
        LookUp lookup(names.sectionView(), names.keyView());
        LookUp::Step step = LookUp::Step::more;
        // A line not yet ended, which the next piece goes on with; or, until
        // the mark is checked, the first one or two bytes.
        std::string carried;
        bool markChecked = false;
        const auto takeLines = [&](std::string_view text) {
            step = lookup.take(text, true);
            return step == LookUp::Step::more;
        };
        const bool read = readFileInPieces(path, [&](std::string_view piece) {
            if (!markChecked) {
                if (carried.size() + piece.size() < 3) {
                    carried.append(piece);
                    return true;
                }
                markChecked = true;
                if (byteOrderMark(carried + std::string(piece.substr(0, 3))) != ProfileEncoding::codePage936) {
                    step = LookUp::Step::mustDecode;
                    return false;
                }
            }
            // The carried line ends in this piece, or grows by all of it.
            if (!carried.empty()) {
                const std::size_t end = *lineEnd(piece, 0, false);
                carried.append(piece.substr(0, end == piece.size() ? end : end + 1));
                if (end == piece.size()) return true;
                piece.remove_prefix(end + 1);
                if (!takeLines(carried)) return false;
                carried.clear();
            }
            // The piece's whole lines are looked at where they lie, uncopied.
            const std::size_t end = lastLineEnd(piece);
            if (end != std::string_view::npos && !takeLines(piece.substr(0, end + 1))) return false;
            carried.assign(piece.substr(end == std::string_view::npos ? 0 : end + 1));
            return true;
        });
        if (!read) return {};
        if (step == LookUp::Step::more && !(markChecked || byteOrderMark(carried) == ProfileEncoding::codePage936))
            step = LookUp::Step::mustDecode;  // a file of under 3 bytes that is a mark
        if (step == LookUp::Step::more) takeLines(carried);
        if (step != LookUp::Step::mustDecode) return std::move(lookup.value);
        std::string bytes;
        if (!readWholeFile(path, bytes)) return {};
        return lookUpDecoded(names, bytes, byteOrderMark(bytes));
    } catch (...) {
        return {};  // out of memory for a huge file: treated as unreadable
    }
}

ProfileScan scanProfileBytes(const std::string& bytes) {
    ProfileScan scan;
    scan.readable = true;
    scan.encoding = profileEncoding(bytes);
    try {
        scan.readings.push_back(scanText(cleanFile(bytes, byteOrderMark(bytes))));
        if (scan.encoding == ProfileEncoding::utf8)
            scan.readings.push_back(scanText(cleanFile(bytes, ProfileEncoding::utf8)));
    } catch (const std::exception&) {
        // Out of memory, or too long for a string: nothing kept, too big to look at.
        scan.readings.assign(1, ProfileReading{{}, false});
    }
    return scan;
}

ProfileScan scanProfileFile(const char* path) {
    std::string bytes;
    if (!path || !readWholeFile(path, bytes)) {
        ProfileScan scan;
        scan.tooLarge = path && errno == EFBIG;
        return scan;
    }
    return scanProfileBytes(bytes);
}
