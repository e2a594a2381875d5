// ini_cases: the table of INI files that the profile readers and the scan
// of a whole file are held to: a file, the section and key asked for, and
// the value that the platform's reader gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/profile_files.h"

// One row of the table: the bytes of a file as they lie on disk, the section and key asked of it,
// and the value that comes back. All the readers and the whole-file scan are held to the same row,
// which is why the byte-order-mark group leaves out the odd last UTF-16 byte, where the readers
// differ.
struct IniCase {
    // A short label for the rule the row shows. Several rows share one file and differ only in
    // what they ask, such as "NUL in a value" and "NUL does not end the line", so one reader
    // cannot pass both by luck.
    const char* name;
    // std::nullopt and ""s are two cases: the first is no file at all, the second a file of zero
    // bytes, and both give "". The bytes are taken as they are, whether GBK, UTF-8 with or without
    // a mark, or UTF-16 built by utf16le and utf16be, and they may hold NULs.
    std::optional<std::string> file;  // no file at all when empty
    // The section asked for, in code-page-936 bytes. It is trimmed of blanks and matched without
    // case on ASCII letters only, just as the file's names are. So " s\t" finds [s] and "S" finds
    // [s], while "" asks for the keys that come before any section line.
    std::string section;
    // The key asked for, trimmed and matched by the same rules as the section. "" matches a line
    // whose name trims to nothing, as " =v" does, and a lone lead byte at the end of the asked
    // name is dropped, so "k\x81" finds k.
    std::string key;
    // The value the platform's reader gives, in code-page-936 bytes, with '?' where it has no
    // character. It is "" for a missing file, section or key and also for an empty value, so a row
    // cannot tell a key that is absent from one whose value is empty.
    std::string expected;
};

// Builds the whole table on each call and returns it by value. Rows are grouped by the rule they
// show: blanks, quotes, comments, repeats, keys without '=', section lines, line ends, case, NUL,
// bytes that are not GBK, byte-order marks, best fits and long values. Within a group, rows often
// ask two things of one file, one that hits and one that misses, so a reader that matches too
// loosely or too strictly fails one of them.
inline std::vector<IniCase> iniCases() {
    using namespace std::string_literals;
    // Runs of 'x' at the 10,239-byte cap and one and two bytes below it. Unquoted, 10,240 and
    // 20,000 bytes both come back as x10239. Quoted, 10,238 bytes come back whole, 10,239 come
    // back as 10,238, and 10,240 come back as 10,239. The two-byte kYang after x10237 ends exactly
    // at byte 10,239 and stays, but after x10238 it would need byte 10,240, so it goes whole and
    // no lone lead byte is kept.
    const std::string x10237 = repeat("x", 10237), x10238 = repeat("x", 10238), x10239 = repeat("x", 10239);
    // The UTF-16 runs for the best-fit rows, where the cap is still counted in code-page-936
    // bytes. x10238u then '²' gives x10238 then "2", a one-byte best fit that fills byte 10,239.
    // x10237u then 'À' keeps its two-byte best fit in bytes 10,238 and 10,239. x10238u then 'À'
    // drops it whole.
    const std::u16string x10237u(10237, u'x'), x10238u(10238, u'x');
    // Each entry is {name, file, section, key, expected}. The s suffix makes the file a
    // std::string of the literal's full length, so "k=a\0b" keeps the NUL and what follows it; a
    // plain char pointer would stop at the NUL. For the same reason the UTF-16 NUL row passes a
    // length of 12 to std::u16string. Some literals are split in two because a hex escape runs on
    // through every hex digit: "\x1A" "b" keeps 'b' a letter, and "\xB8" "A" keeps 'A', where
    // "\x1Ab" or "\xB8A" would be read as one escape.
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
