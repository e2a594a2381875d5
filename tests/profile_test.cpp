// The two private-profile readers against one table of INI files.
//
// Every row runs through readProfileNative in both builds and, in the Windows
// build (under Wine with code page 936), through readProfileWin32 as well, so
// the table is where the two readers are shown to agree. Texts are code page
// 936 bytes; GBK names are spelled in hex with the characters beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/platform.h"
#include "seam/gbk_bytes.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/gbk_best_fit.inc"
#else
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;

const std::string kTier1 = "\xD2\xBB\xB5\xB5";    // 一档
const std::string kPension = "\xD1\xF8\xC0\xCF";  // 养老
const std::string kEight = "\xB0\xCB\xC7\xA7";    // 八千
const std::string kYang = "\xD1\xF8";             // 养
// Double-byte characters whose trail byte is an ASCII letter or a bracket.
const std::string kTrailUpperA = "\x81\x41";       // 丄
const std::string kTrailLowerA = "\x81\x61";       // 乤
const std::string kTrailBracket = "\x81\x5D";      // 乚
const std::string kFullwidthA = "\xA3\xC1";        // Ａ
const std::string kFullwidthLowerA = "\xA3\xE1";   // ａ
const std::string kIdeographicSpace = "\xA1\xA1";  // U+3000

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::u16string repeat16(std::u16string_view s, std::size_t n) {
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string utf16(std::u16string_view text, bool bigEndian, bool withMark = true) {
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
std::string utf16le(std::u16string_view text) { return utf16(text, false); }
std::string utf16be(std::u16string_view text) { return utf16(text, true); }
std::string utf8bom(const std::string& text) { return "\xEF\xBB\xBF" + text; }

// A short text as escaped bytes; a long one by its size, head and tail.
std::string show(const std::string& s) {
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

struct IniCase {
    const char* name;
    std::optional<std::string> file;  // no file at all when empty
    std::string section;
    std::string key;
    std::string expected;
};

std::vector<IniCase> iniCases() {
    const std::string x10237 = repeat("x", 10237), x10238 = repeat("x", 10238), x10239 = repeat("x", 10239);
    const std::u16string x10237u(10237, u'x'), x10238u(10238, u'x');
    return {
        {"plain", "[s]\r\nk=v\r\n"s, "s", "k", "v"},
        {"missing file", std::nullopt, "s", "k", ""},
        {"empty file", ""s, "s", "k", ""},
        {"missing section", "[s]\r\nk=v\r\n"s, "t", "k", ""},
        {"missing key", "[s]\r\nk=v\r\n"s, "s", "j", ""},
        {"GBK names", "[" + kTier1 + "]\r\n" + kPension + "=" + kEight + "\r\n", kTier1, kPension, kEight},

        // Blanks: space, tab, VT, FF and ^Z are trimmed; other control bytes
        // and the ideographic space are not.
        {"blanks around names and value", "[ s ]\r\n \t k \t = \t v w \t \r\n"s, "s", "k", "v w"},
        {"VT, FF and ^Z are blanks", "\x1A[s]\x1A\r\n\x0Bk\x1A=\x0C v\x1A\r\n\x1A"s, "s", "k", "v"},
        {"other control bytes stay", "[s]\r\nk=\x01v\x1F\x7F\r\n"s, "s", "k", "\x01v\x1F\x7F"},
        {"ideographic space stays in a value", "[s]\r\nk= " + kIdeographicSpace + "v" + kIdeographicSpace + " \r\n",
         "s", "k", kIdeographicSpace + "v" + kIdeographicSpace},
        {"ideographic space stays in a name", "[s]\r\n" + kIdeographicSpace + "k=v\r\n", "s", "k", ""},
        {"blanks inside a name must match", "[s]\r\na  b=v\r\n"s, "s", "a b", ""},
        {"one blank inside a name", "[s]\r\na b=v\r\n"s, "s", "a b", "v"},
        {"asked names are trimmed too", "[s]\r\nk=v\r\n"s, " s\t", "\x1Ak ", "v"},
        {"only blanks after =", "[s]\r\nk=  \t\r\nk=2\r\n"s, "s", "k", ""},

        // Quotes: one matching pair around the trimmed value goes.
        {"double quotes", "[s]\r\nk=\"v\"\r\n"s, "s", "k", "v"},
        {"single quotes", "[s]\r\nk='v'\r\n"s, "s", "k", "v"},
        {"blanks inside quotes stay", "[s]\r\nk= \" v \" \r\n"s, "s", "k", " v "},
        {"only one pair goes", "[s]\r\nk=\"\"v\"\"\r\n"s, "s", "k", "\"v\""},
        {"empty quotes", "[s]\r\nk=\"\"\r\n"s, "s", "k", ""},
        {"quotes that differ stay", "[s]\r\nk=\"v'\r\n"s, "s", "k", "\"v'"},
        {"a lone double quote stays", "[s]\r\nk=\"\r\n"s, "s", "k", "\""},
        {"a lone single quote stays", "[s]\r\nk='\r\n"s, "s", "k", "'"},
        {"opening quote alone stays", "[s]\r\nk=\"v\r\n"s, "s", "k", "\"v"},
        {"closing quote alone stays", "[s]\r\nk=v'\r\n"s, "s", "k", "v'"},
        {"quotes inside stay", "[s]\r\nk=a\"v\"\r\n"s, "s", "k", "a\"v\""},

        // Comments are not special.
        {"';' line is a key", "[s]\r\n;k=1\r\n"s, "s", ";k", "1"},
        {"';' line hides no key", "[s]\r\n;k=1\r\n"s, "s", "k", ""},
        {"'#' line is a key", "[s]\r\n#k=1\r\n"s, "s", "#k", "1"},
        {"';' after a value is part of it", "[s]\r\nk=1 ;note\r\n"s, "s", "k", "1 ;note"},

        // Repeats: the first section of the name, and in it the first key.
        {"repeated key", "[s]\r\nk=1\r\nk=2\r\n"s, "s", "k", "1"},
        {"repeated section", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n"s, "s", "k", "1"},
        {"later section of the name not searched", "[s]\r\nj=1\r\n[s]\r\nk=2\r\n"s, "s", "k", ""},
        {"repeated section in another case", "[S]\r\nj=1\r\n[s]\r\nk=2\r\n"s, "s", "k", ""},
        {"key of another section", "[t]\r\nk=1\r\n[s]\r\nj=2\r\n"s, "s", "k", ""},
        {"'=' inside a value", "[s]\r\nk=a=b\r\n"s, "s", "k", "a=b"},

        // A line without '=' is a key without a value, and it hides later ones.
        {"key without '='", "[s]\r\nk\r\n"s, "s", "k", ""},
        {"key without '=' first", "[s]\r\n k \r\nk=2\r\n"s, "s", "k", ""},
        {"empty value first", "[s]\r\nk=\r\nk=2\r\n"s, "s", "k", ""},
        {"empty key name", "[s]\r\n =v\r\n"s, "s", "", "v"},

        // Section lines.
        {"text after ']'", "[s] trailing\r\nk=v\r\n"s, "s", "k", "v"},
        {"name ends at the last ']'", "[s]x]\r\nk=v\r\n"s, "s]x", "k", "v"},
        {"name is not cut at the first ']'", "[s]x]\r\nk=v\r\n"s, "s", "k", ""},
        {"indented section line", "  [s]\r\nk=v\r\n"s, "s", "k", "v"},
        {"'=' in a section name", "[a=b]\r\nk=v\r\n"s, "a=b", "k", "v"},
        {"'[' without ']' is a key", "[t]\r\n[s=1\r\nk=v\r\n"s, "t", "[s", "1"},
        {"'[' without ']' opens nothing", "[t]\r\n[s\r\nk=v\r\n"s, "t", "k", "v"},
        {"'[' not first is a key", "x[s]\r\nk=v\r\n"s, "s", "k", ""},
        {"keys before any section: empty name", "k=v\r\n[s]\r\n"s, "", "k", "v"},
        {"keys before any section: not in s", "k=v\r\n[s]\r\n"s, "s", "k", ""},
        {"'[]' comes after the keys before it", "j=1\r\n[]\r\nk=v\r\n"s, "", "k", ""},
        {"trail byte ']' ends no name", "[" + kTrailBracket + "]\r\nk=v\r\n", kTrailBracket, "k", "v"},
        {"trail byte ']' closes no section", "[t]\r\n[" + kTrailBracket + "\r\nk=v\r\n", "t", "k", "v"},

        // Line ends.
        {"CR", "[s]\rj=1\rk=v\r"s, "s", "k", "v"},
        {"LF", "[s]\nj=1\nk=v\n"s, "s", "k", "v"},
        {"LF CR", "[s]\n\rj=1\n\rk=v\n\r"s, "s", "k", "v"},
        {"no end after the last line", "[s]\r\nk=v"s, "s", "k", "v"},
        {"CR ends the value", "[s]\r\nk=a\rb\r\n"s, "s", "k", "a"},

        // Case: ASCII letters only, and never a trail byte.
        {"case of names", "[S]\r\nK=v\r\n"s, "s", "k", "v"},
        {"case of asked names", "[s]\r\nk=Value\r\n"s, "S", "K", "Value"},
        {"trail byte 'A' is not 'a'", "[s]\r\n" + kTrailUpperA + "=v\r\n", "s", kTrailLowerA, ""},
        {"trail byte 'A' matches itself", "[s]\r\n" + kTrailUpperA + "=v\r\n", "s", kTrailUpperA, "v"},
        {"trail letters in section names", "[" + kTrailUpperA + "]\r\nk=1\r\n[" + kTrailLowerA + "]\r\nk=2\r\n",
         kTrailLowerA, "k", "2"},
        {"full-width letters keep their case", "[s]\r\n" + kFullwidthA + "=v\r\n", "s", kFullwidthLowerA, ""},

        // NUL ends a name or a value where it stands (after trimming).
        {"NUL in a value", "[s]\r\nk=a\0b\r\nz=1\r\n"s, "s", "k", "a"},
        {"NUL does not end the line", "[s]\r\nk=a\0b\r\nz=1\r\n"s, "s", "z", "1"},
        {"NUL keeps the blanks before it", "[s]\r\nk= a \0 b \r\n"s, "s", "k", "a "},
        {"NUL inside quotes", "[s]\r\nk=\"a\0b\"\r\n"s, "s", "k", "\"a"},
        {"NUL in a key name", "[s]\r\nk\0x=v\r\n"s, "s", "k", "v"},
        {"NUL before '='", "[s]\r\nk\0=v\r\n"s, "s", "k", "v"},
        {"NUL after a blank in a key name", "[s]\r\nk \0x=v\r\n"s, "s", "k", ""},
        {"NUL in a section name", "[s\0x]\r\nk=v\r\n"s, "s", "k", "v"},
        {"^Z inside a value",
         "[s]\r\nk=a\x1A"
         "b\r\n"s,
         "s", "k",
         "a\x1A"
         "b"},

        // Bytes that are not GBK, as the platform's code page 936 sees them.
        {"lead byte takes the CR", "[s]\r\nk=\xD1\r\nz=1\r\n"s, "s", "k", "?"},
        {"lead byte before CR LF loses no line", "[s]\r\nk=\xD1\r\nz=1\r\n"s, "s", "z", "1"},
        {"lead byte takes the LF", "[s]\r\nk=\xD1\nz=1\r\n"s, "s", "k", "?z=1"},
        {"lead byte before a blank", "[s]\r\nk=\x81 x\r\n"s, "s", "k", "?x"},
        {"lead bytes take the quotes", "[s]\r\nk=\x81\"v\x81\"\r\n"s, "s", "k", "?v?"},
        {"lead byte before NUL", "[s]\r\nk=a\xD1\0b\r\n"s, "s", "k", "a?"},
        {"lead byte at the end of the file", "[s]\r\nk=\xD1"s, "s", "k", "?"},
        {"single bytes 80 and FF stay", "[s]\r\nk=\x80 \xFF\r\n"s, "s", "k", "\x80 \xFF"},
        {"unassigned pairs stay", "[s]\r\nk=\xA2\xA0\xD7\xFA\xFE\xFE\r\n"s, "s", "k", "\xA2\xA0\xD7\xFA\xFE\xFE"},
        {"trail bytes '\\' and ']' stay", "[s]\r\nk=" + kTrailBracket + "\x81\x5C\r\n", "s", "k",
         kTrailBracket + "\x81\x5C"},
        {"user-defined codes stay", "[s]\r\nk=\xAA\xA1\xF8\xA1\xA1\x40\r\n"s, "s", "k", "\xAA\xA1\xF8\xA1\xA1\x40"},
        {"a bad pair in a name is '?'", "[s]\r\n?=b\r\n"s, "s", "\x81 ", "b"},
        {"a lone lead byte ending an asked name goes", "[s]\r\nk=1\r\n"s, "s", "k\x81", "1"},

        // Byte-order marks: the file is decoded and seen in code page 936.
        // Not here, as the readers differ on it by design (profile_native.cpp
        // says why): an odd last UTF-16 byte.
        {"UTF-16 LE", utf16le(u"[一档]\r\n养老 = 八千 \r\n"), kTier1, kPension, kEight},
        {"UTF-16 BE", utf16be(u"[一档]\r\n养老=八千\r\n"), kTier1, kPension, kEight},
        {"UTF-8 with mark", utf8bom("[一档]\r\n养老='八千'\r\n"), kTier1, kPension, kEight},
        {"UTF-8 without mark: GBK names miss", "[一档]\r\n养老=八千\r\n"s, kTier1, kPension, ""},
        {"UTF-8 without mark: bytes as they are", "[s]\r\nk=八千\r\n"s, "s", "k", "八千"},
        {"UTF-16 without mark is not decoded", utf16(u"[s]\r\nk=v\r\n", false, false), "s", "k", ""},
        {"UTF-16 case of names", utf16le(u"[S]\r\nK=v\r\n"), "s", "k", "v"},
        {"UTF-16 ideographic space stays", utf16le(u"[s]\r\nk=\u3000v\u3000\r\n"), "s", "k",
         kIdeographicSpace + "v" + kIdeographicSpace},
        {"UTF-16 no-break space is '?'", utf16le(u"[s]\r\nk=\u00A0v\u0085\r\n"), "s", "k", "?v?"},
        {"UTF-16 surrogate pair is two '?'", utf16be(u"[s]\r\nk=a\U0001F600b\r\n"), "s", "k", "a??b"},
        {"UTF-16 lone surrogates",
         utf16le(std::u16string(u"[s]\r\nk=a") + char16_t(0xD800) + u"b" + char16_t(0xDC00) + u"\r\n"), "s", "k",
         "a?b?"},
        {"UTF-16 NUL", utf16le(std::u16string(u"[s]\r\nk=a\0b\r\n", 12)), "s", "k", "a"},
        {"UTF-16 character outside 936 is not '?'", utf16le(u"[s]\r\n\u00A9=1\r\n"), "s", "?", ""},
        {"UTF-16 second mark is text", utf16le(u"\uFEFF[s]\r\nk=v\r\n"), "s", "k", ""},
        {"UTF-16 line separator ends no line", utf16le(u"[s]\r\nk=a\u2028z=1\r\n"), "s", "z", ""},
        {"UTF-8 bad bytes one by one", utf8bom("[s]\r\nk=<\xC0\x80|\x80|\xFE|\r\n"), "s", "k", "<??|?|?|"},
        {"UTF-8 out-of-range second byte joins the lead",
         utf8bom("[s]\r\nk=<\xE0\x80\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\r\n"), "s", "k", "<??|??|???|"},
        {"UTF-8 sequence cut short",
         utf8bom("[s]\r\nk=<\xE4\xB8"
                 "A|\xF0\x9F\x98|\r\n"),
         "s", "k", "<?A|?|"},
        {"UTF-8 cut sequence keeps the LF", utf8bom("[s]\r\nk=\xE4\xB8\nz=1\r\n"), "s", "z", "1"},
        {"UTF-8 character outside 936", utf8bom("[s]\r\nk=<\xED\x9F\xBF|\xF0\x9F\x98\x80|\r\n"), "s", "k", "<?|??|"},

        // Characters that 936 lacks: a value gives the platform's best fit,
        // where it has one, and a name matches nothing. The private use area
        // is GBK's user-defined codes (AAA1-AFFE, F8A1-FEFE, A140-A7A0, in
        // that order), then its unassigned ones (A2AB...FEA0), and FF.
        {"UTF-8 best fits", utf8bom("[s]\r\nk=²0.9798|À|Ā¥\r\n"), "s", "k", "20.9798|\xA8\xA4|\xA8\xA1\xA3\xA4"},
        {"UTF-16 best fits", utf16le(u"[s]\r\nk=²0.9798|À|Ā¥\r\n"), "s", "k", "20.9798|\xA8\xA4|\xA8\xA1\xA3\xA4"},
        {"UTF-8 private use", utf8bom("[s]\r\nk=\uE000\r\n"), "s", "k", "\xAA\xA1"},
        {"UTF-16 private use, area by area",
         utf16be(u"[s]\r\nk=\uE000\uE233|\uE234\uE4C5|\uE4C6\uE765|\uE766\uE864|\uE865|\uF8F5\r\n"), "s", "k",
         "\xAA\xA1\xAF\xFE|\xF8\xA1\xFE\xFE|\xA1\x40\xA7\xA0|\xA2\xAB\xFE\xA0|?|\xFF"},
        {"UTF-16 private use in a name", utf16le(u"[\uE000]\r\n\uF8F5=1\r\n"), "\xAA\xA1", "\xFF", "1"},
        {"UTF-16 best fit in a key matches nothing", utf16le(u"[s]\r\n²=1\r\n"), "s", "2", ""},
        {"UTF-16 best fit is not its look-alike", utf16le(u"[s]\r\nÀ=1\r\n"), "s", "\xA8\xA4", ""},
        {"UTF-8 best fit in a section matches nothing", utf8bom("[²]\r\nk=1\r\n"), "2", "k", ""},

        // Long values: 10,239 bytes at most, counted in characters first.
        {"10,239 bytes", "[s]\r\nk=" + x10239 + "\r\n", "s", "k", x10239},
        {"10,240 bytes", "[s]\r\nk=" + repeat("x", 10240) + "\r\n", "s", "k", x10239},
        {"20,000 bytes", "[s]\r\nk=" + repeat("x", 20000) + "\r\n", "s", "k", x10239},
        {"quoted 10,238 bytes", "[s]\r\nk=\"" + x10238 + "\"\r\n", "s", "k", x10238},
        {"quoted 10,239 bytes lose one more", "[s]\r\nk=\"" + x10239 + "\"\r\n", "s", "k", x10238},
        {"quoted 10,240 bytes", "[s]\r\nk=\"" + repeat("x", 10240) + "\"\r\n", "s", "k", x10239},
        {"quoted 20,000 bytes", "[s]\r\nk='" + repeat("x", 20000) + "'\r\n", "s", "k", x10239},
        {"double-byte character fits at the end", "[s]\r\nk=" + x10237 + kYang + "\r\n", "s", "k", x10237 + kYang},
        {"double-byte character over the end goes whole", "[s]\r\nk=" + x10238 + kYang + "x\r\n", "s", "k", x10238},
        {"5,120 double-byte characters", "[s]\r\nk=" + repeat(kYang, 5120) + "\r\n", "s", "k", repeat(kYang, 5119)},
        {"quoted 5,119 double-byte characters", "[s]\r\nk=\"" + repeat(kYang, 5119) + "\"\r\n", "s", "k",
         repeat(kYang, 5119)},
        {"UTF-16 quoted 10,239 characters", utf16le(u"[s]\r\nk=\"" + std::u16string(10239, u'x') + u"\"\r\n"), "s", "k",
         x10238},
        {"UTF-16 surrogates count as two", utf16le(u"[s]\r\nk=x" + repeat16(u"\U0001F600", 5119) + u"yz\r\n"), "s", "k",
         "x" + repeat("?", 10238)},
        {"UTF-8 5,120 double-byte characters", utf8bom("[s]\r\nk=" + repeat("养", 5120) + "\r\n"), "s", "k",
         repeat(kYang, 5119)},
        // A best fit is one character, of one or two bytes.
        {"UTF-16 single-byte best fit at the end", utf16le(u"[s]\r\nk=" + x10238u + u"²x\r\n"), "s", "k", x10238 + "2"},
        {"UTF-16 double-byte best fit fits at the end", utf16le(u"[s]\r\nk=" + x10237u + u"À\r\n"), "s", "k",
         x10237 + "\xA8\xA4"},
        {"UTF-16 double-byte best fit over the end goes whole", utf16le(u"[s]\r\nk=" + x10238u + u"Àx\r\n"), "s", "k",
         x10238},
        {"UTF-16 quoted 10,239 characters ending in a best fit", utf16le(u"[s]\r\nk=\"" + x10238u + u"²\"\r\n"), "s",
         "k", x10238},
    };
}

// ---- Running the readers -------------------------------------------------

struct NamedReader {
    const char* name;
    ProfileReader read;
};

const NamedReader kReaders[] = {
    {"native", readProfileNative},
#ifdef _WIN32
    {"win32", readProfileWin32},
#endif
};

// A private directory for the test files, removed with what it holds. The
// readers get full paths: the platform looks a bare name up elsewhere.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        char base[MAX_PATH];
        DWORD n = GetTempPathA(MAX_PATH, base);
        for (unsigned attempt = 0; n > 0 && n < MAX_PATH && dir_.empty() && attempt < 100; ++attempt) {
            std::string candidate = std::string(base) + "tarvesk-profile-" + std::to_string(GetCurrentProcessId()) +
                                    "-" + std::to_string(attempt);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) dir_ = candidate + "\\";
        }
#else
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvesk-profile-XXXXXX";
        if (mkdtemp(&pattern[0])) dir_ = pattern + "/";
#endif
    }
    ~TempDir() {
        for (const std::string& file : files_) std::remove(file.c_str());
        if (!dir_.empty()) {
            std::string dir = dir_.substr(0, dir_.size() - 1);
#ifdef _WIN32
            RemoveDirectoryA(dir.c_str());
#else
            rmdir(dir.c_str());
#endif
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !dir_.empty(); }
    std::string directory() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + name; }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string full = path(name);
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        EXPECT_TRUE(out) << "cannot write " << full;
        files_.push_back(full);
        return full;
    }
    void remove(const std::string& name) { std::remove(path(name).c_str()); }

private:
    std::string dir_;
    std::vector<std::string> files_;
};

class ProfileReaders : public testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // The A function converts through the ANSI code page; the table is
        // written for code page 936 (Wine takes it from LANG=zh_CN.UTF-8).
        ASSERT_EQ(GetACP(), 936u) << "run the Windows tests under a code page 936 locale";
#endif
        ASSERT_TRUE(temp.ok()) << "no temporary directory";
    }
    TempDir temp;
};

TEST_F(ProfileReaders, IniCases) {
    std::vector<IniCase> cases = iniCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const IniCase& row = cases[i];
        // One file per row: the platform keeps recently read files, so a
        // file is never rewritten under the same name here.
        std::string name = "case" + std::to_string(i) + ".ini";
        std::string path = row.file ? temp.write(name, *row.file) : temp.path(name);
        for (const NamedReader& reader : kReaders) {
            std::string got = reader.read(row.section.c_str(), row.key.c_str(), path.c_str());
            EXPECT_TRUE(got == row.expected) << "row \"" << row.name << "\", " << reader.name << " reader\n"
                                             << "  got      " << show(got) << "\n"
                                             << "  expected " << show(row.expected);
        }
    }
}

TEST_F(ProfileReaders, EveryCallReadsTheFileAnew) {
    struct Step {
        const char* file;  // nullptr: the file is deleted
        const char* expected;
    };
    const Step steps[] = {
        {"[s]\r\nk=1\r\n", "1"}, {"[s]\r\nk=22\r\n", "22"},   {"[s]\r\nj=22\r\n", ""},
        {nullptr, ""},           {"[s]\r\nk=333\r\n", "333"},
    };
    for (const NamedReader& reader : kReaders) {
        std::string name = std::string("anew-") + reader.name + ".ini";
        int stepNumber = 0;
        for (const Step& step : steps) {
            ++stepNumber;
            if (step.file)
                temp.write(name, step.file);
            else
                temp.remove(name);
            EXPECT_EQ(reader.read("s", "k", temp.path(name).c_str()), step.expected)
                << reader.name << " reader, step " << stepNumber;
        }
    }
}

TEST_F(ProfileReaders, PathsThatAreNoFileGiveNothing) {
    std::string directory = temp.directory();
    directory.pop_back();
    const std::string paths[] = {directory, temp.path("no-such-dir/x.ini")};
    for (const NamedReader& reader : kReaders) {
        for (const std::string& path : paths)
            EXPECT_EQ(reader.read("s", "k", path.c_str()), "") << reader.name << " reader, " << path;
        std::string file = temp.write(std::string("null-") + reader.name + ".ini", "[s]\r\nk=v\r\n");
        EXPECT_EQ(reader.read(nullptr, "k", file.c_str()), "") << reader.name;
        EXPECT_EQ(reader.read("s", nullptr, file.c_str()), "") << reader.name;
        EXPECT_EQ(reader.read("s", "k", nullptr), "") << reader.name;
    }
}

#ifdef _WIN32
// Random files built from the bytes that matter to the rules: the two readers
// must agree on every file. Only the Windows build has both; natively, odd
// input is the fuzz target's work (profile_reader_fuzz).
TEST_F(ProfileReaders, RandomFilesAgree) {
    const std::string pieces[] = {
        "[",    "]",       "=",    " ",     "\t",  "\x1A",       "\r",         "\n",          "\r\n",
        "\"",   "'",       ";",    "s",     "S",   "k",          "K",          "x",           std::string(1, '\0'),
        "\x81", "\x80",    "\xFF", "\xD1",  kYang, kTrailUpperA, kTrailLowerA, kTrailBracket, kIdeographicSpace,
        "[s]",  "[S]\r\n", "k=",   "\r\nk", "?",
    };
    const std::u16string unicodePieces[] = {
        u"[",
        u"]",
        u"=",
        u" ",
        u"\t",
        u"\r",
        u"\n",
        u"\"",
        u"'",
        u"s",
        u"S",
        u"k",
        u"K",
        u"x",
        std::u16string(1, u'\0'),
        u"养",
        u"\u3000",
        u"²",
        u"À",
        u"\uE000",
        u"\U0001F600",
        std::u16string(1, char16_t(0xD800)),
        u"[s]",
        u"k=",
        u"\r\nk",
        u"?",
    };
    const std::string badUtf8[] = {"\x80", "\xC0", "\xE4\xB8", "\xED\xA0", "\xF0\x9F", "\xF4\x90\x80", "\xFE"};
    const std::pair<const char*, std::string> queries[] = {
        {"s", "k"}, {"S", "K"}, {"", "k"}, {"s", ""}, {"s", kTrailUpperA}, {"s", "?"}, {"s", "[s"},
    };

    std::uint32_t seed = 20240611;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    constexpr int kFiles = 1500;
    for (int i = 0; i < kFiles; ++i) {
        std::string file;
        int pieceCount = 1 + static_cast<int>(next(24));
        int kind = static_cast<int>(next(4));  // 0, 1: ANSI; 2: UTF-8 with mark; 3: UTF-16
        if (kind <= 1) {
            for (int p = 0; p < pieceCount; ++p) file += pieces[next(std::size(pieces))];
        } else {
            std::u16string text;
            std::string badBytes;
            for (int p = 0; p < pieceCount; ++p) text += unicodePieces[next(std::size(unicodePieces))];
            if (kind == 3) {
                file = utf16(text, next(2) == 1);
            } else {
                std::string utf8;
                for (std::size_t u = 0; u < text.size(); ++u) {
                    char32_t c = text[u];
                    if (c >= 0xD800 && c < 0xDC00 && u + 1 < text.size() && text[u + 1] >= 0xDC00 &&
                        text[u + 1] < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (text[u + 1] - 0xDC00);
                        ++u;
                    } else if (c >= 0xD800 && c < 0xE000) {
                        utf8 += badUtf8[next(std::size(badUtf8))];
                        continue;
                    }
                    appendUtf8(utf8, c);
                }
                file = utf8bom(utf8);
            }
        }
        std::string path = temp.write("random" + std::to_string(i) + ".ini", file);
        for (const auto& query : queries) {
            std::string native = readProfileNative(query.first, query.second.c_str(), path.c_str());
            std::string win32 = readProfileWin32(query.first, query.second.c_str(), path.c_str());
            EXPECT_TRUE(native == win32) << "file " << show(file) << ", section \"" << query.first << "\", key "
                                         << show(query.second) << "\n  native " << show(native) << "\n  win32  "
                                         << show(win32);
        }
        if (HasFailure()) break;
    }
}
#endif

// The scan of a whole file and a lookup go through one parser, so they can
// never disagree: the value that the scan keeps for the first key of the first
// section of a name is the value a lookup returns. Names here are plain (no
// blanks around them, whole characters), matched with ASCII case ignored.
std::string foldCase(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(name[i]);
        if (gbk::isLead(b) && i + 1 < name.size()) {
            out += name.substr(i++, 2);
        } else {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        }
    }
    return out;
}

std::string scannedValue(const ProfileScan& scan, const std::string& section, const std::string& key) {
    const ProfileReading& reading = scan.readings.at(0);
    for (const ScannedSection& s : reading.sections) {
        if (&s == &reading.sections[0] || foldCase(s.name) != foldCase(section)) continue;
        for (const ScannedKey& k : s.keys)
            if (foldCase(k.name) == foldCase(key)) return k.value;
        return {};
    }
    return {};
}

TEST(ProfileScan, AgreesWithLookups) {
    const std::string pieces[] = {"[",
                                  "]",
                                  "=",
                                  " ",
                                  "\t",
                                  "\r",
                                  "\n",
                                  "\r\n",
                                  "\"",
                                  "'",
                                  "s",
                                  "S",
                                  "k",
                                  "K",
                                  "x",
                                  std::string(1, '\0'),
                                  "\xD1",
                                  kYang,
                                  "[s]",
                                  "k=",
                                  kTrailUpperA,
                                  kTrailBracket,
                                  "\xEF\xBB\xBF",
                                  "\xFF\xFE"};
    const std::pair<std::string, std::string> queries[] = {{"s", "k"}, {"S", "K"}, {"s", kTrailUpperA}, {"s", "[s"}};
    std::vector<std::string> files;
    for (const IniCase& row : iniCases())
        if (row.file) files.push_back(*row.file);
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string file;
        for (int p = 1 + static_cast<int>(next(24)); p > 0; --p) file += pieces[next(std::size(pieces))];
        files.push_back(file);
    }
    for (const std::string& file : files) {
        const ProfileScan scan = scanProfileBytes(file);
        for (const auto& [section, key] : queries) {
            const std::string looked = readProfileBytes(section.c_str(), key.c_str(), file);
            EXPECT_TRUE(scannedValue(scan, section, key) == looked)
                << "file " << show(file) << ", section " << show(section) << ", key " << show(key) << "\n  lookup "
                << show(looked) << "\n  scan   " << show(scannedValue(scan, section, key));
        }
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(ProfileScan, CountsLinesAsAnEditorDoes) {
    const ProfileScan scan = scanProfileBytes("; comment\r\n[s]\r\n\r\nk=1\rj=2\n[t]\n\nm");
    ASSERT_TRUE(scan.readable);
    const ProfileReading& r = scan.readings.at(0);
    ASSERT_EQ(r.sections.size(), 3u);
    EXPECT_EQ(r.sections[0].keys.at(0).line, 1);  // "; comment" is a key to the reader
    EXPECT_EQ(r.sections[1].line, 2);
    EXPECT_EQ(r.sections[1].keys.at(0).line, 4);
    EXPECT_EQ(r.sections[1].keys.at(1).line, 5);
    EXPECT_EQ(r.sections[2].line, 6);
    EXPECT_EQ(r.sections[2].keys.at(0).line, 8);
    EXPECT_FALSE(scanProfileFile("no-such-dir/Tarvesk.ini").readable);
}

// A value with a character that code page 936 lacks keeps, beside what the
// reader reads, the same characters as the file writes them: a surrogate pair
// as one character, a surrogate cut from its other half as U+FFFD.
TEST(ProfileScan, KeepsTheValueAsWritten) {
    const std::u16string x10238u(10238, u'x');
    struct Row {
        const char* name;
        std::string file;
        std::string value;    // GBK
        std::string written;  // UTF-8; "" where it is the value
    } rows[] = {
        {"UTF-8 best fit", utf8bom("[s]\r\nk = \"²0.16\" \r\n"), "20.16", "²0.16"},
        {"UTF-16 without a best fit", utf16le(u"[s]\r\nk=©1\r\n"), "?1", "©1"},
        {"UTF-8 surrogate pair", utf8bom("[s]\r\nk=😀1\r\n"), "??1", "😀1"},
        {"UTF-16 lone surrogate", utf16le(u"[s]\r\nk=" + std::u16string(1, u'\xDC00') + u"1\r\n"), "?1", "\uFFFD1"},
        {"UTF-16 pair cut by the limit", utf16le(u"[s]\r\nk=" + x10238u + u"\U0001F600\r\n"),
         std::string(10238, 'x') + "?", std::string(10238, 'x') + "\uFFFD"},
        {"GBK", "[s]\r\nk=\xD1\xF8\r\n", "\xD1\xF8", ""},
    };
    for (const Row& row : rows) {
        const ProfileScan scan = scanProfileBytes(row.file);
        ASSERT_EQ(scan.readings.at(0).sections.size(), 2u) << row.name;
        const ScannedKey& key = scan.readings[0].sections[1].keys.at(0);
        EXPECT_EQ(key.value, row.value) << row.name;
        EXPECT_EQ(gbkToUtf8(key.written), row.written) << row.name;
    }
}

// The native reader takes time in proportion to the file: 50 MB of short
// lines, and one 50 MB line.
TEST_F(ProfileReaders, NativeReaderHandlesLargeFiles) {
    constexpr std::size_t kLines = (25u << 20) / 14;  // over 50 MB in all
    std::string path = temp.write("large-lines.ini", "[other]\r\n" + repeat("k = elsewhere\r\n", kLines) + "[s]\r\n" +
                                                         repeat("key = value \r\n", kLines) + "k=last\r\n");
    EXPECT_EQ(readProfileNative("s", "k", path.c_str()), "last");
    EXPECT_EQ(readProfileNative("other", "k", path.c_str()), "elsewhere");
    EXPECT_EQ(readProfileNative("s", "missing", path.c_str()), "");
    temp.remove("large-lines.ini");

    path = temp.write("large-line.ini", "[s]\r\nk=\"" + repeat("x", 50u << 20) + "\"");
    EXPECT_EQ(readProfileNative("s", "k", path.c_str()), repeat("x", 10239));
    EXPECT_EQ(readProfileNative("s", "j", path.c_str()), "");
    temp.remove("large-line.ini");
}

// Makes the file at `path` `size` bytes long, the bytes past its end zeros
// that take no room on the disk.
bool growTo(const std::string& path, unsigned long long size) {
#ifdef _WIN32
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    const bool ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
#else
    return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
#endif
}

// A device that never ends, where the system has one: /dev/zero, under Wine
// through its drive Z:.
std::optional<std::string> endlessDevice() {
#ifdef _WIN32
    if (GetFileAttributesA("Z:\\dev\\zero") == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return std::string("Z:\\dev\\zero");
#else
    return std::string("/dev/zero");
#endif
}

// No reader reads or holds more of a file than kMaxProfileBytes: a file that
// is known to be larger is refused before it is read, a device without end
// once the limit has come. A refused file gives no value, even one on its
// first line, and its scan says that it is too large.
TEST_F(ProfileReaders, NoReadGoesPastTheSizeLimit) {
    const std::string start = "[s]\r\nk=v\r\n";
    struct Row {
        const char* name;
        std::optional<std::string> path;
        bool tooLarge;
    };
    const auto grown = [&](const char* name, unsigned long long size) -> std::optional<std::string> {
        const std::string path = temp.write(name, start);
        if (!growTo(path, size)) return std::nullopt;
        return path;
    };
    const Row rows[] = {
        {"the limit exactly", grown("limit.ini", kMaxProfileBytes), false},
        {"one byte over the limit", grown("over.ini", kMaxProfileBytes + 1), true},
        {"1 GiB", grown("huge.ini", 1ull << 30), true},
        {"a device without end", endlessDevice(), true},
    };
    for (const Row& row : rows) {
        if (!row.path) {
            if (std::string(row.name) == "a device without end") continue;  // not on this system
            ADD_FAILURE() << row.name << ": the file cannot be made";
            continue;
        }
        const char* path = row.path->c_str();
        std::string bytes = "kept";
        errno = 0;
        EXPECT_EQ(readWholeFile(path, bytes), !row.tooLarge) << row.name;
        if (row.tooLarge) {
            EXPECT_EQ(errno, EFBIG) << row.name;
            EXPECT_EQ(bytes, "kept") << row.name << ": nothing appended";
        }
        unsigned long long taken = 0;
        EXPECT_EQ(readFileInPieces(path,
                                   [&taken](std::string_view piece) {
                                       taken += piece.size();
                                       return true;
                                   }),
                  !row.tooLarge)
            << row.name;
        EXPECT_LE(taken, kMaxProfileBytes) << row.name;
        const ProfileScan scan = scanProfileFile(path);
        EXPECT_EQ(scan.tooLarge, row.tooLarge) << row.name;
        EXPECT_EQ(scan.readable, !row.tooLarge) << row.name;
        if (row.name == std::string("a device without end")) continue;  // the platform's reader takes no device
        const std::string expected = row.tooLarge ? "" : "v";
        for (const NamedReader& reader : kReaders)
            EXPECT_EQ(reader.read("s", "k", path), expected) << row.name << ", " << reader.name << " reader";
        EXPECT_EQ(readProfileAnyEncoding("s", "k", path), expected) << row.name << ", the program's reader";
    }
}

// Until it finds the section asked for, the native reader passes over whole
// runs of lines in blocks of 16 and 64 bytes, and reads the file in pieces of
// 64 KB. So each row stands at every offset of a block, and across the first
// piece's end, behind a comment line that fills the bytes before it.
TEST_F(ProfileReaders, SectionsFoundAtEveryOffset) {
    struct Row {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Row rows[] = {
        {"a section line", "[s]\r\nk=v\r\n", "v"},
        {"blanks before its bracket", " \t\x1A[s]\r\nk=v", "v"},
        {"line ends that are a CR alone", "\r[s]\rk=v", "v"},
        {"a Chinese comment just before", ";" + kPension + "\r\n[s]\r\nk=v", "v"},
        {"a bracket that is a trail byte starts no section", "\x81[s]\r\nk=v\r\n", ""},
        {"a lead byte that takes the line end before it", "x\xD1\n[s]\r\nk=v", ""},
    };
    auto filler = [](std::size_t size) -> std::string {  // whole lines of `size` bytes
        if (size < 3) return std::string("\r\n").substr(2 - size);
        return ";" + std::string(size - 3, 'x') + "\r\n";
    };
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset <= 80; ++offset) offsets.push_back(offset);
    for (std::size_t offset = 65536 - 24; offset <= 65536 + 4; ++offset) offsets.push_back(offset);
    int fileNumber = 0;
    for (const Row& row : rows) {
        for (const std::size_t offset : offsets) {
            const std::string name = "offset" + std::to_string(fileNumber++) + ".ini";
            const std::string path = temp.write(name, filler(offset) + row.text);
            for (const NamedReader& reader : kReaders)
                EXPECT_EQ(reader.read("s", "k", path.c_str()), row.expected)
                    << "row \"" << row.name << "\" at offset " << offset << ", " << reader.name << " reader";
            temp.remove(name);
        }
    }
}

// ---- gbkToUtf8 -------------------------------------------------------------

TEST(GbkToUtf8, Conversions) {
    struct Row {
        const char* name;
        std::string gbk;
        std::string utf8;
    };
    const Row rows[] = {
        {"empty", "", ""},
        {"ASCII", "Tarvesk 1.0", "Tarvesk 1.0"},
        {"GBK", kPension + "." + "\xB5\xA5\xCE\xBB", "养老.单位"},
        {"trail bytes that are letters", kTrailUpperA + kTrailLowerA + kTrailBracket, "丄乤乚"},
        {"euro sign", "\x80", "€"},
        {"lead byte at the end", "a\xD1", "a\xEF\xBF\xBD"},
        {"lead byte keeps the next byte", "\x81 x\x81\r\n", "\xEF\xBF\xBD x\xEF\xBF\xBD\r\n"},
        {"lead byte before 7F", "\x81\x7F", "\xEF\xBF\xBD\x7F"},
        {"private use: user-defined, unassigned, FF", "\xAA\xA1\xF8\xA1\xA1\x40\xA2\xAB\xFF",
         "\uE000\uE234\uE4C6\uE766\uF8F5"},
        {"NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        // A note quotes characters that code page 936 lacks by escapes.
        {"escapes",
         "\x81\x7F\xB2\x7F\x81\x80\x83\xB2"
         "0.16 \x81\x7F\xBF\x7F\x81\x9F\x99\x80",
         "²0.16 😀"},
        {"81 7F after a pair's first byte is no escape", "\xB0\x81\x7F\xB2\x7F\x81\x80\x83\xB2",
         "皝\x7F\xEF\xBF\xBD\x7F亐儾"},
    };
    for (const Row& row : rows) EXPECT_EQ(gbkToUtf8(row.gbk), row.utf8) << row.name;
}

#ifdef _WIN32
// The native build takes what glibc's CP936 lacks from gbk_best_fit.inc: the
// file must hold what the platform holds, no more and no less.
TEST(GbkTables, CheckedInDataIsThePlatforms) {
    auto decode = [](unsigned code) -> unsigned {  // as the profile reader decodes: FF is a character
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        wchar_t out[2];
        int n = code < 0x100 ? MultiByteToWideChar(936, 0, bytes + 1, 1, out, 2)
                             : MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, out, 2);
        return n == 1 ? out[0] : 0;
    };
    std::vector<unsigned> codes = {0x80, 0xFF};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F) codes.push_back(lead << 8 | trail);

    std::vector<std::pair<unsigned, unsigned>> listed, platform;  // {code, unit}
    for (const gbk_platform::PrivateUseRun& run : gbk_platform::kPrivateUse) {
        unsigned unit = run.firstUnit;
        for (unsigned code = run.firstCode; code <= run.lastCode; ++code)
            if (code < 0x100 || (code & 0xFF) != 0x7F) listed.emplace_back(code, unit++);
    }
    std::vector<bool> exact(0x10000, false);
    for (unsigned code : codes) {
        unsigned unit = decode(code);
        exact[unit] = true;
        if (unit >= 0xE000 && unit <= 0xF8FF) platform.emplace_back(code, unit);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_TRUE(listed == platform) << "the private-use codes differ: make gbk_best_fit.inc again";

    std::vector<std::pair<unsigned, unsigned>> listedFits, platformFits;  // {unit, code}
    for (const gbk_platform::BestFit& fit : gbk_platform::kBestFit) listedFits.emplace_back(fit.unit, fit.code);
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (exact[unit]) continue;
        wchar_t in = static_cast<wchar_t>(unit);
        unsigned char out[2];
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(936, 0, &in, 1, reinterpret_cast<char*>(out), sizeof out, nullptr, &usedDefault);
        if (!usedDefault && n >= 1) platformFits.emplace_back(unit, n == 1 ? out[0] : out[0] << 8 | out[1]);
    }
    EXPECT_TRUE(listedFits == platformFits) << "the best fits differ: make gbk_best_fit.inc again";
}
#endif

}  // namespace
