// Code page 936 tables, and gbkToUtf8 on top of them.
//
// One table, GBK code -> UTF-16 unit, comes from the machine's own converter
// (iconv "CP936" natively, MultiByteToWideChar(936) on Windows), and the
// reverse table is made from it, so each build agrees with itself both ways.
// The native profile reader uses the reverse table to see UTF-8 and UTF-16
// files in code page 936, and the best fits for the characters that it lacks.
//
// Natively, glibc's CP936 lacks what Windows maps to the private use area:
// the user-defined areas (AAA1-AFFE, F8A1-FEFE, A140-A7A0 are U+E000-U+E765,
// in that order), the 255 codes that GBK leaves unassigned (A2AB-FEA0, in
// code order, U+E766-U+E864), and the single byte FF (U+F8F5). Those codes,
// and the best fits, come from gbk_best_fit.inc, written from the platform's
// own tables; so every byte and pair of GBK is a character in both builds.
#include "platform/platform.h"

#include "platform/encoding.h"
#include "platform/gbk_codes.h"
#include "seam/note_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include "platform/gbk_best_fit.inc"
#endif

namespace {

struct Cp936Tables {
    char16_t pairToUnit[0x80][0x100] = {};   // [lead - 0x80][trail], 0: no character
    char16_t singleToUnit[0x100] = {};       // bytes 0x80 and 0xFF stand alone
    std::uint16_t unitToCode[0x10000] = {};  // 0: none; < 0x100 one byte; else lead << 8 | trail
};

// Asks the machine's converter for each code once.
class Converter {
public:
#ifdef _WIN32
    // The character for one code, or 0 when the code page has none for it. A
    // single byte is converted as the profile reader converts it, without
    // MB_ERR_INVALID_CHARS: so FF is U+F8F5 (with the flag, Wine finds no
    // character), and a name U+F8F5 in a UTF-16 file matches an asked FF.
    char16_t convert(const char* bytes, int size) const {
        wchar_t out[2];
        int n = MultiByteToWideChar(936, size == 1 ? 0 : MB_ERR_INVALID_CHARS, bytes, size, out, 2);
        return n == 1 ? static_cast<char16_t>(out[0]) : 0;
    }
#else
    Converter() : cd_(iconv_open("UTF-16LE", "CP936")) {}
    ~Converter() {
        if (usable()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    char16_t convert(const char* bytes, int size) const {
        if (!usable()) return 0;  // no CP936 module: every non-ASCII character is foreign
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {bytes[0], size > 1 ? bytes[1] : '\0'};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = static_cast<std::size_t>(size), outLeft = sizeof out;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
            outPtr - out != 2)
            return 0;
        return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    }

private:
    bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
#endif
};

const Cp936Tables& tables() {
    static const std::unique_ptr<Cp936Tables> built = [] {
        auto t = std::make_unique<Cp936Tables>();
        Converter converter;
        auto add = [&t](char16_t unit, std::uint16_t code) {
            // The lowest code wins where two codes give one character.
            if (unit >= 0x80 && t->unitToCode[unit] == 0) t->unitToCode[unit] = code;
        };
        for (unsigned single : {0x80u, 0xFFu}) {
            char b = static_cast<char>(single);
            t->singleToUnit[single] = converter.convert(&b, 1);
            add(t->singleToUnit[single], static_cast<std::uint16_t>(single));
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (!gbk::isTrail(static_cast<unsigned char>(trail))) continue;
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                t->pairToUnit[lead - 0x80][trail] = converter.convert(pair, 2);
                add(t->pairToUnit[lead - 0x80][trail], static_cast<std::uint16_t>(lead << 8 | trail));
            }
        }
#ifndef _WIN32
        for (const gbk_platform::PrivateUseRun& run : gbk_platform::kPrivateUse) {
            char16_t unit = run.firstUnit;
            for (unsigned code = run.firstCode; code <= run.lastCode; ++code) {
                if (code >= 0x100 && !gbk::isTrail(static_cast<unsigned char>(code & 0xFF))) continue;
                if (code < 0x100)
                    t->singleToUnit[code] = unit;
                else
                    t->pairToUnit[(code >> 8) - 0x80][code & 0xFF] = unit;
                add(unit, static_cast<std::uint16_t>(code));
                ++unit;
            }
        }
#endif
        return t;
    }();
    return *built;
}

char16_t decodePair(unsigned char lead, unsigned char trail) {
    if (!gbk::isLead(lead) || !gbk::isTrail(trail)) return 0;
    return tables().pairToUnit[lead - 0x80][trail];
}

char16_t decodeSingle(unsigned char b) {
    if (b < 0x80) return b;
    return tables().singleToUnit[b];
}

}  // namespace

namespace gbk {

unsigned encodeUnit(char16_t unit) {
    if (unit < 0x80) return unit;
    return tables().unitToCode[unit];
}

unsigned bestFit(char16_t unit) {
#ifdef _WIN32
    wchar_t in = static_cast<wchar_t>(unit);
    unsigned char out[2];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(936, 0, &in, 1, reinterpret_cast<char*>(out), sizeof out, nullptr, &usedDefault);
    if (usedDefault || n < 1) return 0;
    return n == 1 ? out[0] : static_cast<unsigned>(out[0] << 8 | out[1]);
#else
    const auto* end = std::end(gbk_platform::kBestFit);
    const auto* found = std::lower_bound(std::begin(gbk_platform::kBestFit), end, unit,
                                         [](const gbk_platform::BestFit& e, char16_t u) { return e.unit < u; });
    return found != end && found->unit == unit ? found->code : 0;
#endif
}

}  // namespace gbk

std::string gbkToUtf8(std::string_view gbk) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    std::size_t i = 0;
    while (i < gbk.size()) {
        auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (note::isEscapeAt(gbk, i)) {
            appendUtf8(out, note::character(note::escapeAt(gbk, i)));
            i += note::kEscapeSize;
            continue;
        }
        char16_t unit = 0;
        if (gbk::isLead(b) && i + 1 < gbk.size() && gbk::isTrail(static_cast<unsigned char>(gbk[i + 1]))) {
            unit = decodePair(b, static_cast<unsigned char>(gbk[i + 1]));
            i += 2;
        } else {
            // A lead byte without a trail byte is bad alone, so that the byte
            // after it (a CR, say) is kept.
            unit = gbk::isLead(b) ? 0 : decodeSingle(b);
            ++i;
        }
        // Code page 936 has no surrogates: one unit is one character.
        appendUtf8(out, unit != 0 ? unit : kReplacement);
    }
    return out;
}
