// Our own private-profile reader: the rules of platform.h, as Wine's
// GetPrivateProfileStringA shows them under code page 936.
//
// The platform reads the whole file into UTF-16, parses it there, and converts
// the value back to the ANSI code page. We do the same in code page 936: the
// file is first decoded into a "clean" GBK text (profile_text.h), which is
// then parsed byte by byte. In a clean text every byte 0x81-0xFE is a lead byte followed
// by a trail byte (0x40-0xFE), or starts a foreign character, whose bytes are
// all 0x40 or above (an escape of seam/note_text.h); so bytes below 0x40 (CR,
// LF, blanks, '=', quotes, NUL) are always whole characters and can be
// searched for directly; only '[' , ']' and letters can also be trail bytes,
// so the bracket search and the name comparison walk characters.
//
// Each character of a clean text is one UTF-16 unit on the platform's side,
// which is what the platform's value limit counts. That holds for the eight
// bytes of a foreign character too (profile_text.h).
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
#include "platform/profile_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace profile_text;

namespace {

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

}  // namespace

std::string readProfileBytes(const char* section, const char* key, std::string bytes) {
    if (!section || !key) return {};
    try {
        const AskedNames names{cleanName(section), cleanName(key)};
        if (byteOrderMark(bytes) == ProfileEncoding::codePage936) {
            if (std::optional<std::string> value = lookUp(bytes, names.sectionView(), names.keyView(), true))
                return std::move(*value);
        }
        const std::string text = cleanFile(bytes, byteOrderMark(bytes));
        return *lookUp(text, names.sectionView(), names.keyView(), false);
    } catch (...) {
        return {};  // out of memory for a huge file: treated as unreadable
    }
}

std::string profile_text::readProfileCleanText(const char* section, const char* key, const std::string& text) {
    if (!section || !key) return {};
    try {
        const AskedNames names{cleanName(section), cleanName(key)};
        return *lookUp(text, names.sectionView(), names.keyView(), false);
    } catch (...) {
        return {};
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
        // Read whole and decoded as its mark says: once for a load's lookups.
        return lookUpWhole(section, key, path, readWholeFile, byteOrderMark, [](ProfileEncoding) { return true; });
    } catch (...) {
        return {};  // out of memory for a huge file: treated as unreadable
    }
}
