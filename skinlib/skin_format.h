// skin_format: the .SHE skin file, read into plain values.
//
// Portable and pure: no <windows.h>, no allocation, no exception, no locale.
// The parse copies everything that it keeps, so the caller may free or
// overwrite the bytes as soon as parseSkin returns. The layout is described
// byte by byte in skinlib/FORMAT.md; in short:
//
//   2E 53 48 45  01 00         ".SHE", version 1 (16-bit little-endian)
//   tag(2) length(2) payload   records, to the last byte; numbers little-endian
//
//   tag 0x0001  name        1..63 bytes of UTF-8, no zero byte
//   tag 0x0002  font        point size (2 bytes, 6..48), then the face:
//                           1..31 UTF-16LE code units, no zero unit
//   tag 0x0100+ colours     3 bytes R G B, one tag per role (kSkinColours)
//   any other tag           skipped, as long as its length fits
//
// Examples (bytes in hex, "+ name" = a name record, "+ 11 colours" = the
// eleven required colour records):
//   null pointer                                      -> nullInput
//   size 0 or -1                                      -> emptyInput
//   2E 53 48                                          -> truncatedHeader
//   2E 53 48 46 01 00 ...                             -> badMagic
//   2E 53 48 45 02 00 ...                             -> badVersion
//   header + 01 00 05 00 41 42                        -> recordOverrun (5 bytes promised, 2 left)
//   header + 01 00                                    -> truncatedRecord (half a record header)
//   header + 00 01 02 00 FF FF                        -> badRecordLength (a colour is 3 bytes)
//   header + 02 00 04 00 05 00 8B 5B                  -> badValue (5 points is below 6)
//   header + name + 11 colours + 00 01 03 00 ...      -> duplicateRecord
//   header + name + 10 colours                        -> missingRecord
//   header + name + 11 colours + 34 12 02 00 AA BB    -> ok (tag 0x1234 skipped)
// Inactive caption colours are optional: when absent, the background is the
// active caption colour mixed half and half with the window face, and the
// text is the active caption text.
#pragma once

#include <cstddef>
#include <cstdint>

// What a parse found. The values are also SkinH_AttachRes's results, so they
// stay fixed once published; 0 is the only success.
enum class SkinStatus : int32_t {
    ok = 0,
    nullInput = 1,         // no bytes at all
    emptyInput = 2,        // a size of zero or less
    tooLarge = 3,          // more than kMaxSkinBytes
    truncatedHeader = 4,   // fewer than the six header bytes
    badMagic = 5,          // not ".SHE"
    badVersion = 6,        // a version other than kSkinVersion
    truncatedRecord = 7,   // one to three bytes left: half a record header
    recordOverrun = 8,     // a record's length runs past the end
    badRecordLength = 9,   // a known record of the wrong size
    badValue = 10,         // a known record whose content is out of range
    duplicateRecord = 11,  // a known record given twice
    missingRecord = 12,    // no name, or a required colour missing
};

// "ok", "nullInput", ... ; "unknown" for any other value.
const char* skinStatusName(SkinStatus status);

inline constexpr uint8_t kSkinMagic[4] = {0x2E, 0x53, 0x48, 0x45};  // ".SHE"
inline constexpr uint16_t kSkinVersion = 1;
inline constexpr size_t kSkinHeaderBytes = 6;
inline constexpr long kMaxSkinBytes = 65536;
inline constexpr size_t kMaxSkinNameBytes = 63;
inline constexpr size_t kMaxFontFaceUnits = 31;  // LOGFONT's face holds 32 with its terminator
inline constexpr uint16_t kMinFontPoints = 6;
inline constexpr uint16_t kMaxFontPoints = 48;

inline constexpr uint16_t kTagName = 0x0001;
inline constexpr uint16_t kTagFont = 0x0002;

// The colour roles: X(field, tag, source key, required). The order is the
// order of Skin::colours; the source key is what the skin compiler reads.
#define SKIN_COLOURS(X)                                   \
    X(windowFace, 0x0100, "window.face", true)            \
    X(windowText, 0x0101, "window.text", true)            \
    X(groupFrame, 0x0102, "group.frame", true)            \
    X(groupTitle, 0x0103, "group.title", true)            \
    X(buttonFace, 0x0104, "button.face", true)            \
    X(buttonHover, 0x0105, "button.hover", true)          \
    X(buttonPressed, 0x0106, "button.pressed", true)      \
    X(buttonText, 0x0107, "button.text", true)            \
    X(buttonBorder, 0x0108, "button.border", true)        \
    X(captionActive, 0x0109, "caption.active", true)      \
    X(captionText, 0x010A, "caption.text", true)          \
    X(captionInactive, 0x010B, "caption.inactive", false) \
    X(captionInactiveText, 0x010C, "caption.inactive.text", false)

enum class SkinColour : uint8_t {
#define SKIN_COLOUR_ENUM(field, tag, key, required) field,
    SKIN_COLOURS(SKIN_COLOUR_ENUM)
#undef SKIN_COLOUR_ENUM
        count
};
inline constexpr size_t kSkinColourCount = static_cast<size_t>(SkinColour::count);

struct SkinColourInfo {
    SkinColour role;
    uint16_t tag;
    const char* key;
    bool required;
};
// One entry per role, in role order.
const SkinColourInfo& skinColourInfo(SkinColour role);

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

inline bool operator==(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
inline bool operator!=(Rgb a, Rgb b) { return !(a == b); }

// Half of each, each channel rounded up: the inactive caption that a skin
// leaves out, and the library's disabled labels and frames.
//   mixColours({0, 0, 128}, {255, 255, 255})   -> {128, 128, 192}
//   mixColours({255, 255, 255}, {255, 255, 255}) -> {255, 255, 255}
inline constexpr Rgb mixColours(Rgb a, Rgb b) {
    return Rgb{static_cast<uint8_t>((a.red + b.red + 1) / 2), static_cast<uint8_t>((a.green + b.green + 1) / 2),
               static_cast<uint8_t>((a.blue + b.blue + 1) / 2)};
}

struct Skin {
    char name[kMaxSkinNameBytes + 1] = {};          // UTF-8, zero-terminated
    char16_t fontFace[kMaxFontFaceUnits + 1] = {};  // zero-terminated; empty: no font record
    uint16_t fontPoints = 0;                        // 0 when there is no font record
    Rgb colours[kSkinColourCount] = {};

    Rgb colour(SkinColour role) const { return colours[static_cast<size_t>(role)]; }
    bool hasFont() const { return fontPoints != 0; }
};

struct SkinParseResult {
    SkinStatus status = SkinStatus::nullInput;
    size_t errorOffset = 0;  // the faulty record's first byte; 4 for the version,
                             // the size for a missing record, otherwise 0
    Skin skin;               // filled only when status is ok; otherwise all zero
};

// Reads `size` bytes at `bytes`. Never reads outside them and never fails in
// any other way than through the status, whatever the bytes.
SkinParseResult parseSkin(const void* bytes, long size);
