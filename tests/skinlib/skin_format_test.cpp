// The .SHE reader: bad bytes of every kind, the edges of what it accepts, a
// compiled fixture read field by field, and the 33 skins that the program
// carries, each checked for legible text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "skinlib/skin_format.h"

#ifdef _WIN32
#include "tests/support/win32_test_support.h"
#endif

namespace {

using Bytes = std::string;

// Writes the low 16 bits little-endian, so 0x0102 becomes the bytes 02 01; higher bits are
// dropped.
Bytes u16(unsigned v) { return Bytes{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// Six bytes: the four-byte magic, then the version as u16.
Bytes header(unsigned version = kSkinVersion) { return ".SHE" + u16(version); }

// A record is tag, payload length, then payload, for example tag 0x0100 with three bytes gives 00
// 01 03 00 and the three bytes.
Bytes record(unsigned tag, const Bytes& payload) {
    return u16(tag) + u16(static_cast<unsigned>(payload.size())) + payload;
}

Bytes nameRecord(const Bytes& utf8 = "x") { return record(kTagName, utf8); }

// The payload is the point size as u16 followed by each UTF-16 unit little-endian, with no
// terminator, so u"AB" at 9 points is six bytes.
Bytes fontRecord(unsigned points, const std::u16string& face) {
    Bytes payload = u16(points);
    for (char16_t unit : face) payload += u16(unit);
    return record(kTagFont, payload);
}

// The tag comes from the role's info; the payload is exactly three bytes, red, green, blue.
Bytes colourRecord(SkinColour role, uint8_t r, uint8_t g, uint8_t b) {
    return record(skinColourInfo(role).tag, Bytes{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)});
}

// The loops below walk the roles by index from 0 to kSkinColourCount - 1 through this cast.
SkinColour roleAt(size_t i) { return static_cast<SkinColour>(i); }

// The required colours, role i as (i, 2i, 3i); `skip` leaves one out.
Bytes requiredColours(int skip = -1) {
    Bytes out;
    for (size_t i = 0; i < kSkinColourCount; ++i) {
        // Optional roles are never written here, so the parser has to fill them in; the default
        // skip of -1 matches no index.
        if (!skinColourInfo(roleAt(i)).required || static_cast<int>(i) == skip) continue;
        out +=
            colourRecord(roleAt(i), static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), static_cast<uint8_t>(3 * i));
    }
    return out;
}

// The smallest input the tests treat as valid: header, name "x" and every required colour.
Bytes minimal() { return header() + nameRecord() + requiredColours(); }

// Shows at most the first 48 bytes as upper-case hex pairs; a 50-byte input gives 48 pairs then
// "... (50 bytes)".
std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < 48; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    if (bytes.size() > 48) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

SkinParseResult parse(const Bytes& bytes) { return parseSkin(bytes.data(), static_cast<long>(bytes.size())); }

// Compares the raw bytes of the result with a default-constructed Skin, so a refused parse must
// leave every byte of the skin as the default has it.
bool allZero(const Skin& skin) {
    const Skin zero;
    return std::memcmp(&skin, &zero, sizeof skin) == 0;
}

// ---- Refused -----------------------------------------------------------------------

TEST(SkinFormat, RefusesAddressAndSizeFaults) {
    const Bytes good = minimal();
    // One byte over the limit and all zeros: expecting tooLarge rather than badMagic shows the
    // size is checked before any content.
    const std::vector<char> huge(static_cast<size_t>(kMaxSkinBytes) + 1, '\0');
    struct Case {
        const char* what;
        const void* bytes;
        long size;
        SkinStatus status;
    };
    // A null pointer with size 0 gives nullInput, so the pointer is checked before the size; every
    // size of 0 or below, down to the most negative 32-bit value, gives emptyInput.
    const Case cases[] = {
        {"null pointer", nullptr, 100, SkinStatus::nullInput},
        {"null pointer, size 0", nullptr, 0, SkinStatus::nullInput},
        {"size 0", good.data(), 0, SkinStatus::emptyInput},
        {"size -1", good.data(), -1, SkinStatus::emptyInput},
        {"most negative size", good.data(), -2147483647L - 1, SkinStatus::emptyInput},
        {"one byte past the limit", huge.data(), kMaxSkinBytes + 1, SkinStatus::tooLarge},
    };
    for (const Case& c : cases) {
        const SkinParseResult r = parseSkin(c.bytes, c.size);
        EXPECT_EQ(r.status, c.status) << c.what << ": got " << skinStatusName(r.status);
        EXPECT_TRUE(allZero(r.skin)) << c.what;
    }
}

TEST(SkinFormat, RefusesBadBytes) {
    const Bytes name = nameRecord();
    const Bytes colours = requiredColours();
    // For record faults the expected errorOffset is the start of the offending record, not the
    // byte where reading fails; the first record starts right after the header.
    const size_t firstRecord = kSkinHeaderBytes;
    // Where a record appended to minimal() begins.
    const size_t afterMinimal = minimal().size();
    struct Case {
        const char* what;
        Bytes bytes;
        SkinStatus status;
        long offset;  // -1: not checked
    };
    // A short input that still matches the magic so far is a truncated header, but "MZ", already
    // different, is bad magic; version 0x0100 checks that the version is read little-endian.
    const Case cases[] = {
        // Header.
        {"one byte of magic", ".", SkinStatus::truncatedHeader, 0},
        {"magic without version", ".SHE", SkinStatus::truncatedHeader, 0},
        {"magic and half a version", ".SHE\x01", SkinStatus::truncatedHeader, 0},
        {"short and wrong", "MZ", SkinStatus::badMagic, 0},
        {"an executable", Bytes("MZ\x90\x00\x03\x00\x00\x00", 8) + name + colours, SkinStatus::badMagic, 0},
        {"lower-case magic", ".she" + u16(1) + name + colours, SkinStatus::badMagic, 0},
        {"magic one byte off", ".SHF" + u16(1) + name + colours, SkinStatus::badMagic, 0},
        {"version 0", header(0) + name + colours, SkinStatus::badVersion, 4},
        {"version 2", header(2) + name + colours, SkinStatus::badVersion, 4},
        {"version 1 big-endian", header(0x0100) + name + colours, SkinStatus::badVersion, 4},
        // Record framing.
        {"one stray byte", header() + name + colours + "\x01", SkinStatus::truncatedRecord, long(afterMinimal)},
        {"three stray bytes", header() + name + colours + "\x01\x00\x05", SkinStatus::truncatedRecord,
         long(afterMinimal)},
        {"length one past the end", header() + u16(kTagName) + u16(3) + "ab", SkinStatus::recordOverrun,
         long(firstRecord)},
        {"length 65535", header() + u16(kTagName) + u16(0xFFFF) + "ab", SkinStatus::recordOverrun, long(firstRecord)},
        {"unknown tag overrunning", minimal() + u16(0x7777) + u16(10) + "abc", SkinStatus::recordOverrun,
         long(afterMinimal)},
        {"colour record overrunning", header() + name + u16(0x0100) + u16(3) + "\x01\x02", SkinStatus::recordOverrun,
         long(firstRecord + name.size())},
        // Known records of the wrong size.
        {"colour of 2 bytes", header() + record(0x0100, "\x01\x02") + name + colours, SkinStatus::badRecordLength,
         long(firstRecord)},
        {"colour of 4 bytes", header() + record(0x0100, "\x01\x02\x03\x04") + name + colours,
         SkinStatus::badRecordLength, long(firstRecord)},
        {"empty name", header() + record(kTagName, "") + colours, SkinStatus::badRecordLength, long(firstRecord)},
        {"name of 64 bytes", header() + nameRecord(Bytes(64, 'n')) + colours, SkinStatus::badRecordLength,
         long(firstRecord)},
        {"font without a face", header() + name + record(kTagFont, u16(9)) + colours, SkinStatus::badRecordLength, -1},
        {"font of odd length", header() + name + record(kTagFont, u16(9) + "abc") + colours,
         SkinStatus::badRecordLength, -1},
        {"face of 32 units", header() + name + fontRecord(9, std::u16string(32, u'a')) + colours,
         SkinStatus::badRecordLength, -1},
        // Known records with bad content.
        {"name with a zero byte", header() + nameRecord(Bytes("a\0b", 3)) + colours, SkinStatus::badValue,
         long(firstRecord)},
        {"name with a lone continuation byte", header() + nameRecord("a\x80") + colours, SkinStatus::badValue, -1},
        {"name with an overlong zero", header() + nameRecord("\xC0\x80") + colours, SkinStatus::badValue, -1},
        {"name with a surrogate", header() + nameRecord("\xED\xA0\x80") + colours, SkinStatus::badValue, -1},
        {"name cut inside a character", header() + nameRecord("\xE6\xB5") + colours, SkinStatus::badValue, -1},
        {"name beyond U+10FFFF", header() + nameRecord("\xF4\x90\x80\x80") + colours, SkinStatus::badValue, -1},
        {"font of 5 points", header() + name + fontRecord(5, u"SimSun") + colours, SkinStatus::badValue, -1},
        {"font of 49 points", header() + name + fontRecord(49, u"SimSun") + colours, SkinStatus::badValue, -1},
        {"face with a zero unit", header() + name + fontRecord(9, std::u16string(u"Sim\0Sun", 7)) + colours,
         SkinStatus::badValue, -1},
        // Records given twice, or missing.
        {"name twice", header() + name + colours + nameRecord("y"), SkinStatus::duplicateRecord, long(afterMinimal)},
        {"font twice", header() + name + fontRecord(9, u"A") + fontRecord(10, u"B") + colours,
         SkinStatus::duplicateRecord, -1},
        {"a colour twice", minimal() + colourRecord(SkinColour::buttonText, 1, 2, 3), SkinStatus::duplicateRecord,
         long(afterMinimal)},
        {"an optional colour twice",
         minimal() + colourRecord(SkinColour::captionInactive, 1, 2, 3) +
             colourRecord(SkinColour::captionInactive, 1, 2, 3),
         SkinStatus::duplicateRecord, -1},
        {"header only", header(), SkinStatus::missingRecord, 6},
        {"no name", header() + colours, SkinStatus::missingRecord, -1},
        {"name only", header() + name, SkinStatus::missingRecord, -1},
    };
    for (const Case& c : cases) {
        const SkinParseResult r = parse(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what << " [" << hex(c.bytes) << "]: got " << skinStatusName(r.status);
        // An offset of -1 in a case means only the status is checked.
        if (c.offset >= 0) {
            EXPECT_EQ(r.errorOffset, static_cast<size_t>(c.offset)) << c.what;
        }
        // Every refusal, whatever its status, must also leave the skin as a default one.
        EXPECT_TRUE(allZero(r.skin)) << c.what << ": a refused skin gives nothing back";
    }
}

TEST(SkinFormat, RefusesEachMissingRequiredColour) {
    // Each role is left out in turn: a required one must give missingRecord, while an optional one
    // is never written anyway and must parse.
    for (size_t i = 0; i < kSkinColourCount; ++i) {
        const SkinColourInfo& info = skinColourInfo(roleAt(i));
        const SkinParseResult r = parse(header() + nameRecord() + requiredColours(static_cast<int>(i)));
        EXPECT_EQ(r.status, info.required ? SkinStatus::missingRecord : SkinStatus::ok) << info.key;
    }
}

// Every proper prefix of a valid skin is refused, and none is read past.
TEST(SkinFormat, RefusesEveryTruncation) {
    // The three-byte UTF-8 name and the two-unit font make some cuts fall inside a multi-byte
    // character or inside a font unit, besides the header and record headers.
    const Bytes whole = header() + nameRecord("\xE9\x9D\x92") + fontRecord(9, u"\u5B8B\u4F53") + requiredColours();
    ASSERT_EQ(parse(whole).status, SkinStatus::ok);
    // n runs from 1 to one below the full size; size 0 is already covered as emptyInput.
    for (size_t n = 1; n < whole.size(); ++n) {
        // A copy of exactly n bytes, so that the sanitizers see any read beyond.
        const std::vector<char> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        EXPECT_NE(parseSkin(cut.data(), static_cast<long>(n)).status, SkinStatus::ok) << n << " bytes";
    }
}

// ---- Accepted ----------------------------------------------------------------------

TEST(SkinFormat, AcceptsTheEdgesOfTheFormat) {
    const Bytes name = nameRecord();
    const Bytes colours = requiredColours();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Together with the refusals these pin the limits: names up to 63 bytes, faces up to 31 units,
    // points from 6 to 48, and unknown tags of any length skipped.
    const Case cases[] = {
        {"name and the required colours", header() + name + colours},
        {"records in another order", header() + colours + name},
        {"unknown tags before, between and after",
         header() + record(0x7000, "abc") + name + record(0x0003, "") + colours + record(0xFFFF, Bytes(300, 'z'))},
        {"an unknown tag that fills to the last byte", minimal() + record(0x0200, Bytes(1000, '\0'))},
        {"name of 63 bytes", header() + nameRecord(Bytes(63, 'n')) + colours},
        {"Chinese name", header() + nameRecord("\xE9\x9D\x92\xE7\x9F\xB3") + colours},
        {"four-byte UTF-8 in the name", header() + nameRecord("\xF0\x9F\x98\x80") + colours},
        {"face of 31 units at 6 points", header() + name + fontRecord(6, std::u16string(31, u'a')) + colours},
        {"face of one unit at 48 points", header() + name + fontRecord(48, u"A") + colours},
        {"both optional colours", minimal() + colourRecord(SkinColour::captionInactive, 1, 1, 1) +
                                      colourRecord(SkinColour::captionInactiveText, 2, 2, 2)},
    };
    for (const Case& c : cases) {
        const SkinParseResult r = parse(c.bytes);
        EXPECT_EQ(r.status, SkinStatus::ok) << c.what << " [" << hex(c.bytes) << "]: got " << skinStatusName(r.status);
    }
}

// Only window face, active caption and caption text get chosen values; every other required colour
// is (9, 9, 9), so it cannot affect the filled-in colours.
TEST(SkinFormat, FillsTheOptionalCaptionColoursFromTheOthers) {
    Bytes withFace = header() + nameRecord();
    for (size_t i = 0; i < kSkinColourCount; ++i) {
        const SkinColour role = roleAt(i);
        if (!skinColourInfo(role).required) continue;
        if (role == SkinColour::windowFace) {
            withFace += colourRecord(role, 255, 255, 255);
        } else if (role == SkinColour::captionActive) {
            withFace += colourRecord(role, 0, 0, 128);
        } else if (role == SkinColour::captionText) {
            withFace += colourRecord(role, 250, 251, 252);
        } else {
            withFace += colourRecord(role, 9, 9, 9);
        }
    }
    const SkinParseResult r = parse(withFace);
    ASSERT_EQ(r.status, SkinStatus::ok);
    // Half and half, rounded up: (0+255+1)/2 = 128, (128+255+1)/2 = 192.
    const Rgb inactive = r.skin.colour(SkinColour::captionInactive);
    // Each channel of the inactive caption is the active caption averaged with the window face.
    EXPECT_EQ(inactive, (Rgb{128, 128, 192}));
    // With no record of its own, the inactive caption text takes the caption text unchanged.
    EXPECT_EQ(r.skin.colour(SkinColour::captionInactiveText), (Rgb{250, 251, 252}));
    EXPECT_FALSE(r.skin.hasFont());
    EXPECT_EQ(r.skin.fontFace[0], u'\0');
}

TEST(SkinFormat, CopiesEverythingItKeeps) {
    Bytes bytes = header() + nameRecord("abc") + fontRecord(12, u"Face") + requiredColours();
    const SkinParseResult r = parse(bytes);
    ASSERT_EQ(r.status, SkinStatus::ok);
    // Overwriting the input after parsing proves the skin keeps its own copies rather than
    // pointing into the caller's bytes.
    bytes.assign(bytes.size(), '\xFF');
    EXPECT_STREQ(r.skin.name, "abc");
    EXPECT_EQ(std::u16string(r.skin.fontFace), u"Face");
    EXPECT_EQ(r.skin.fontPoints, 12);
    // requiredColours gives role i the colour (i, 2i, 3i), so (7, 14, 21) means buttonText is role
    // 7.
    EXPECT_EQ(r.skin.colour(SkinColour::buttonText), (Rgb{7, 14, 21}));
}

// ---- The compiler and the reader agree ----------------------------------------------------

#ifndef _WIN32
std::string hostPath(const std::string& path) { return path; }
#endif

// A missing file gives empty bytes, which the callers assert against; hostPath maps the path for
// the platform.
Bytes readFile(const std::string& path) {
    std::ifstream in(hostPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two-digit numbers: skin 5 becomes TARVESK_SKIN_DIR followed by "/skin05.she".
std::string skinPath(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "/skin%02d.she", number);
    return std::string(TARVESK_SKIN_DIR) + name;
}

// tests/skinlib/data/fixture.skin, through tools/skinc.py.
TEST(SkinFormat, ReadsTheCompiledFixtureFieldByField) {
    const Bytes bytes = readFile(TARVESK_SKIN_FIXTURE);
    ASSERT_FALSE(bytes.empty()) << TARVESK_SKIN_FIXTURE;
    const SkinParseResult r = parse(bytes);
    ASSERT_EQ(r.status, SkinStatus::ok) << skinStatusName(r.status);
    EXPECT_STREQ(r.skin.name, "\xE6\xB5\x8B\xE8\xAF\x95 Fixture");  // 测试 Fixture
    EXPECT_EQ(std::u16string(r.skin.fontFace), u"\u5B8B\u4F53");    // 宋体
    EXPECT_EQ(r.skin.fontPoints, 9);
    // The fixture gives role i the colour 0xi1 0xi2 0xi3.
    for (size_t i = 0; i < kSkinColourCount; ++i) {
        // Role i's base puts i in the high nibble, so role 2 expects (0x21, 0x22, 0x23).
        const auto base = static_cast<uint8_t>(i << 4);
        EXPECT_EQ(r.skin.colours[i], (Rgb{uint8_t(base + 1), uint8_t(base + 2), uint8_t(base + 3)}))
            << skinColourInfo(roleAt(i)).key;
    }
}

// ---- The 33 skins ---------------------------------------------------------------------------

// WCAG 2 contrast ratio, 1..21.
double luminance(Rgb c) {
    // Converts an sRGB channel to linear light by the WCAG 2 formula, with a straight segment up
    // to 0.03928.
    auto channel = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}

// The lighter colour goes on top, so the ratio runs from 1 for equal colours to 21 for black on
// white: (1 + 0.05) / (0 + 0.05) = 21.
double contrast(Rgb a, Rgb b) {
    double la = luminance(a);
    double lb = luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// "#RRGGBB" is seven characters, so with its terminator it fills the eight-byte buffer exactly.
std::string describe(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

// A text or frame role, the role it lies on, and the least contrast ratio it must reach.
struct Pair {
    SkinColour front;
    SkinColour back;
    double least;
};

// Text on its background at 4.5:1 (WCAG AA for normal text); an inactive
// caption may be quieter. Frames must stand out from the face they lie on.
constexpr Pair kLegible[] = {
    {SkinColour::windowText, SkinColour::windowFace, 4.5},
    {SkinColour::groupTitle, SkinColour::windowFace, 4.5},
    {SkinColour::buttonText, SkinColour::buttonFace, 4.5},
    {SkinColour::buttonText, SkinColour::buttonHover, 4.5},
    {SkinColour::buttonText, SkinColour::buttonPressed, 4.5},
    {SkinColour::captionText, SkinColour::captionActive, 4.5},
    {SkinColour::captionInactiveText, SkinColour::captionInactive, 3.0},
    {SkinColour::groupFrame, SkinColour::windowFace, 1.5},
    {SkinColour::buttonBorder, SkinColour::windowFace, 1.5},
};

// The default look is for long days of figures: 7:1 (WCAG AAA) for its texts.
constexpr Pair kDefaultSkinLegible[] = {
    {SkinColour::windowText, SkinColour::windowFace, 7.0},     {SkinColour::groupTitle, SkinColour::windowFace, 7.0},
    {SkinColour::buttonText, SkinColour::buttonFace, 7.0},     {SkinColour::buttonText, SkinColour::buttonPressed, 7.0},
    {SkinColour::captionText, SkinColour::captionActive, 7.0},
};
// The carried skin that must also pass the stricter 7:1 table.
constexpr int kDefaultSkin = 11;

// Each failing pair reports the skin, both role keys and both colours as hex.
void expectLegible(const Skin& skin, int number, const Pair* pairs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Pair& p = pairs[i];
        const Rgb front = skin.colour(p.front);
        const Rgb back = skin.colour(p.back);
        EXPECT_GE(contrast(front, back), p.least)
            << "skin " << number << " (" << skin.name << "): " << skinColourInfo(p.front).key << " " << describe(front)
            << " on " << skinColourInfo(p.back).key << " " << describe(back);
    }
}

// Every carried skin must parse, and across all 33 no name, window face or active caption colour
// may repeat; colours are compared through their hex text.
TEST(CarriedSkins, AllParseAreDistinctAndLegible) {
    std::set<std::string> names;
    std::set<std::string> faces;
    std::set<std::string> captions;
    for (int number = 1; number <= 33; ++number) {
        const Bytes bytes = readFile(skinPath(number));
        ASSERT_FALSE(bytes.empty()) << skinPath(number);
        const SkinParseResult r = parse(bytes);
        ASSERT_EQ(r.status, SkinStatus::ok) << "skin " << number << ": " << skinStatusName(r.status);
        const Skin& skin = r.skin;
        EXPECT_TRUE(names.insert(skin.name).second) << "skin " << number << " repeats the name " << skin.name;
        EXPECT_TRUE(faces.insert(describe(skin.colour(SkinColour::windowFace))).second)
            << "skin " << number << " repeats a window face";
        EXPECT_TRUE(captions.insert(describe(skin.colour(SkinColour::captionActive))).second)
            << "skin " << number << " repeats a caption colour";
        expectLegible(skin, number, kLegible, std::size(kLegible));
        // The default skin is checked against both tables, the 7:1 one on top of the general one.
        if (number == kDefaultSkin) expectLegible(skin, number, kDefaultSkinLegible, std::size(kDefaultSkinLegible));
    }
}

}  // namespace
