// Writes the part of code page 936 that the native build cannot ask its own
// converter for, as the platform shows it, into a source file:
//   - the codes whose character is in the private use area (the GBK
//     user-defined areas, the codes that GBK leaves unassigned, and the single
//     byte FF), as runs of consecutive codes with consecutive characters;
//   - the "best fit" of each UTF-16 unit that has no code of its own but that
//     WideCharToMultiByte(936, 0, ...) turns into one ('2' for U+00B2).
// The Windows build reads the same from the platform at run time.
//
//   wine gbk-best-fit.exe platform/gbk_best_fit.inc    (run in the repository)
#include <windows.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Every code of the code page in order: the single bytes 80 and FF, then the
// pairs, lead 81-FE and trail 40-FE but 7F.
std::vector<unsigned> allCodes() {
    std::vector<unsigned> codes = {0x80, 0xFF};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
            if (isTrail(trail)) codes.push_back(lead << 8 | trail);
    return codes;
}

// The character of one code, as gbk_codes.cpp asks for it: a pair must be a
// character (MB_ERR_INVALID_CHARS); a single byte is taken as the profile
// reader takes it, without the flag (FF is U+F8F5). 0 when there is none.
unsigned decode(unsigned code) {
    char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    wchar_t out[2];
    int n = code < 0x100 ? MultiByteToWideChar(936, 0, bytes + 1, 1, out, 2)
                         : MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, out, 2);
    return n == 1 ? out[0] : 0;
}

// The code that WideCharToMultiByte gives one unit, best fit allowed; 0 when
// it gives the default character.
unsigned encode(unsigned unit) {
    wchar_t in = static_cast<wchar_t>(unit);
    unsigned char out[4] = {};
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(936, 0, &in, 1, reinterpret_cast<char*>(out), sizeof out, nullptr, &usedDefault);
    if (usedDefault || n < 1 || n > 2) return 0;
    return n == 1 ? out[0] : (out[0] << 8 | out[1]);
}

struct Run {
    unsigned firstCode, lastCode, firstUnit, lastUnit;
};

// The code after `code` in the same lead byte's row, stepping over trail 7F.
unsigned nextInRow(unsigned code) {
    unsigned next = code + 1;
    return (next & 0xFF) == 0x7F ? next + 1 : next;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gbk-best-fit OUTPUT\n");
        return 2;
    }
    if (!IsValidCodePage(936)) {
        std::fprintf(stderr, "code page 936 is not installed\n");
        return 1;
    }

    // The private-use characters, and which units have a code of their own.
    std::vector<bool> exact(0x10000, false);
    std::vector<Run> runs;
    unsigned privateCodes = 0;
    for (unsigned code : allCodes()) {
        unsigned unit = decode(code);
        if (unit == 0) continue;
        exact[unit] = true;
        if (unit < 0xE000 || unit > 0xF8FF) continue;
        ++privateCodes;
        Run* last = runs.empty() ? nullptr : &runs.back();
        if (last && code >= 0x100 && code >> 8 == last->lastCode >> 8 && code == nextInRow(last->lastCode) &&
            unit == last->lastUnit + 1) {
            last->lastCode = code;
            last->lastUnit = unit;
        } else {
            runs.push_back({code, code, unit, unit});
        }
    }

    // The best fits. The profile reader holds a single-byte one as 80+b, so
    // it must be ASCII but for NUL and DEL (all of them are printable).
    std::vector<std::pair<unsigned, unsigned>> bestFits;
    for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
        if (exact[unit]) continue;
        unsigned code = encode(unit);
        if (code == 0) continue;
        if (code == 0x7F || (code >= 0x80 && code < 0x100)) {
            std::fprintf(stderr, "U+%04X has the single-byte best fit %02X, beyond ASCII\n", unit, code);
            return 1;
        }
        bestFits.emplace_back(unit, code);
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Code page 936 as the platform has it, where the native build's converter\n"
                 "// (glibc's CP936) falls short. Written by tools/gbk-best-fit under Wine, from\n"
                 "// MultiByteToWideChar(936) and WideCharToMultiByte(936, 0); do not edit. To\n"
                 "// make it again, build the win32 preset and, in the repository, run\n"
                 "//   wine build/win32/tools/gbk-best-fit/gbk-best-fit.exe platform/gbk_best_fit.inc\n"
                 "// The Windows build asks the platform itself, and its tests hold this file to it.\n"
                 "#pragma once\n"
                 "\n"
                 "namespace gbk_platform {\n"
                 "\n"
                 "// Codes whose character is in the private use area, %u in all: codes\n"
                 "// firstCode..lastCode (one lead byte, trail 7F stepped over) are units\n"
                 "// firstUnit.. in order.\n"
                 "struct PrivateUseRun {\n"
                 "    unsigned short firstCode, lastCode;\n"
                 "    char16_t firstUnit;\n"
                 "};\n"
                 "inline constexpr PrivateUseRun kPrivateUse[] = {\n",
                 privateCodes);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::fprintf(out, "%s{0x%04X, 0x%04X, 0x%04X},%s", i % 4 == 0 ? "    " : " ", runs[i].firstCode,
                     runs[i].lastCode, runs[i].firstUnit, i % 4 == 3 || i + 1 == runs.size() ? "\n" : "");
    }
    std::fprintf(out,
                 "};\n"
                 "\n"
                 "// Units without a code of their own that the platform writes as the code\n"
                 "// of another character, %u in all, by unit.\n"
                 "struct BestFit {\n"
                 "    char16_t unit;\n"
                 "    unsigned short code;\n"
                 "};\n"
                 "inline constexpr BestFit kBestFit[] = {\n",
                 static_cast<unsigned>(bestFits.size()));
    for (std::size_t i = 0; i < bestFits.size(); ++i) {
        std::fprintf(out, "%s{0x%04X, 0x%04X},%s", i % 6 == 0 ? "    " : " ", bestFits[i].first, bestFits[i].second,
                     i % 6 == 5 || i + 1 == bestFits.size() ? "\n" : "");
    }
    std::fprintf(out,
                 "};\n"
                 "\n"
                 "}  // namespace gbk_platform\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
