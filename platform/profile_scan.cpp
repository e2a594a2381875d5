// The reader's scan of a whole file (scanProfileBytes, platform.h): every
// line through the readers' own scanner (profile_text.h), and what a GBK file
// with UTF-8 in it, or a byte-order mark where two files meet, hides.
#include "platform/platform.h"

#include "platform/encoding.h"
#include "platform/profile_text.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string_view>
#include <utility>

using namespace profile_text;

namespace {

// Every line of the text, each kept where `keep` accepts it (ScanFilter).
ProfileReading scanText(std::string_view s, ScanFilter keep) {
    ProfileReading reading;
    reading.sections.push_back({});  // the keys above the first section line
    bool lastKept = true;            // the last section line: accepted, or holding a kept key
    std::size_t pos = 0, n = s.size(), kept = 0;
    for (int lineNumber = 1; pos < n; ++lineNumber) {
        if (kept == kMaxScannedLines) {
            reading.complete = false;
            break;
        }
        const std::size_t eol = *lineEnd(s, pos, false);
        const ParsedLine line = parseLine(s, pos, eol);
        pos = nextLine(s, eol);
        if (line.kind == ParsedLine::blank) continue;
        if (line.kind == ParsedLine::section) {
            ScannedSection section{shownName(s, line.name), lineNumber, {}};
            const bool wanted = !keep || keep(section.name, nullptr);
            if (lastKept || reading.sections.size() == 1)
                reading.sections.push_back(std::move(section)), ++kept;
            else
                reading.sections.back() = std::move(section);  // a section that keeps nothing holds no place
            lastKept = wanted;
        } else {
            ScannedKey key{shownName(s, line.name), {}, lineNumber, {}};
            if (line.hasEquals) key.value = copyValue(s, line.value, &key.written);
            if (keep && !keep(reading.sections.back().name, &key)) continue;
            reading.sections.back().keys.push_back(std::move(key));
            ++kept;
            lastKept = true;
        }
    }
    return reading;
}

// Words of every section and key name that Tarvesk reads, in UTF-8: a GBK
// file that holds one of them has UTF-8 in it.
constexpr std::string_view kUtf8Words[] = {
    u8"档",
    u8"基数",
    u8"单位",
    u8"个人",
};

// The line (counted as an editor counts it) of each byte offset asked for
// walks the file once: lines end at CR, LF or CRLF.
struct LineCounter {
    std::string_view s;
    std::size_t at = 0;
    int line = 1;
    int lineOf(std::size_t offset) {
        for (; at < offset; ++at) {
            if (s[at] == '\n' || (s[at] == '\r' && (at + 1 >= s.size() || s[at + 1] != '\n'))) ++line;
        }
        return line;
    }
};

// A GBK file with UTF-8 in it: its reading as UTF-8, and its first line that
// is not UTF-8.
void mixedEncodings(const std::string& bytes, ScanFilter keep, ProfileScan& scan) {
    if (scan.encoding != ProfileEncoding::codePage936 || byteOrderMark(bytes) != ProfileEncoding::codePage936) return;
    bool words = false;
    for (std::string_view w : kUtf8Words) words = words || bytes.find(w) != std::string::npos;
    if (!words) return;
    // Lines beyond ASCII, in UTF-8 and not: the fewer are the odd ones.
    int utf8Lines = 0, otherLines = 0, firstOther = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        const std::string_view line(bytes.data() + start, end - start);
        if (std::any_of(line.begin(), line.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; })) {
            if (isUtf8(line)) {
                ++utf8Lines;
            } else if (++otherLines == 1) {
                firstOther = LineCounter{bytes}.lineOf(start);
            }
        }
        start = end + 1;
    }
    scan.firstNonUtf8Line = otherLines <= utf8Lines ? firstOther : 0;
    scan.asUtf8.push_back(scanText(cleanFile(bytes, ProfileEncoding::utf8), keep));
}

// Lines after the first that start with a UTF-8 byte-order mark, after
// blanks: what each holds, read as UTF-8 where it is UTF-8, else as GBK.
void markedLines(const std::string& bytes, ProfileScan& scan) {
    LineCounter lines{bytes};
    for (std::size_t at = bytes.find(kUtf8Mark, 1); at != std::string::npos; at = bytes.find(kUtf8Mark, at + 1)) {
        std::size_t start = at;
        while (start > 0 && isBlank(static_cast<unsigned char>(bytes[start - 1]))) --start;
        if (start == 0 || (bytes[start - 1] != '\n' && bytes[start - 1] != '\r')) continue;
        const std::size_t from = at + kUtf8Mark.size();
        const std::size_t end = std::min(bytes.find_first_of("\r\n", from), bytes.size());
        const std::string rest = bytes.substr(from, end - from);
        const std::string text = cleanFile(rest, isUtf8(rest) ? ProfileEncoding::utf8 : ProfileEncoding::codePage936);
        const ParsedLine line = parseLine(text, 0, text.size());
        if (line.kind == ParsedLine::blank) continue;
        scan.markedLines.push_back({lines.lineOf(at), line.kind == ParsedLine::section, shownName(text, line.name)});
    }
}

// UTF-16 without a mark: an INI file's brackets, "=", digits and line ends
// are ASCII, so a zero byte stands beside every other one of them, always on
// the same side.
bool utf16WithoutMark(std::string_view bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 1 << 16) & ~std::size_t(1);
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i) zeros[i & 1] += bytes[i] == 0;
    const std::size_t pairs = n / 2;
    return pairs >= 2 && (std::min(zeros[0], zeros[1]) * 20 < pairs) && std::max(zeros[0], zeros[1]) * 4 >= pairs;
}

}  // namespace

ProfileScan scanProfileBytes(const std::string& bytes, ScanFilter keep) {
    ProfileScan scan;
    scan.readable = true;
    scan.encoding = profileEncoding(bytes);
    scan.utf16WithoutMark = scan.encoding == ProfileEncoding::codePage936 && utf16WithoutMark(bytes);
    try {
        scan.readings.push_back(scanText(cleanFile(bytes, byteOrderMark(bytes)), keep));
        if (scan.encoding == ProfileEncoding::utf8)
            scan.readings.push_back(scanText(cleanFile(bytes, ProfileEncoding::utf8), keep));
        mixedEncodings(bytes, keep, scan);
        markedLines(bytes, scan);
    } catch (const std::exception&) {
        // Out of memory, or too long for a string: nothing kept, too big to look at.
        scan.readings.assign(1, ProfileReading{{}, false});
    }
    return scan;
}

ProfileScan scanProfileFile(const char* path, ScanFilter keep) {
    std::string bytes;
    if (!path || !readWholeFile(path, bytes)) {
        ProfileScan scan;
        scan.tooLarge = path && errno == EFBIG;
        return scan;
    }
    return scanProfileBytes(bytes, keep);
}
