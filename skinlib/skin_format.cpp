/*
 * Checks and decodes a binary skin: a header of magic bytes and a little-endian version, then
 * records of a 16-bit tag, a 16-bit payload length and the payload. Name, font and colour records
 * fill a Skin, each allowed at most once, and unknown tags are stepped over. The first problem
 * ends the parse with its byte offset: 0 for the header, 4 for the version, the start of the
 * offending record, or the total size when a required record is absent.
 */
#include "skinlib/skin_format.h"

namespace {

// The table is built from the same SKIN_COLOURS list, in its order, so skinColourInfo and
// parseSkin can index it with a SkinColour's value.
constexpr SkinColourInfo kColourInfo[] = {
#define SKIN_COLOUR_INFO(field, tag, key, required) {SkinColour::field, tag, key, required},
    SKIN_COLOURS(SKIN_COLOUR_INFO)
#undef SKIN_COLOUR_INFO
};
static_assert(sizeof kColourInfo / sizeof kColourInfo[0] == kSkinColourCount);

constexpr size_t kRecordHeaderBytes = 4;
constexpr size_t kColourBytes = 3;
constexpr size_t kFontPointBytes = 2;

// Little-endian: the bytes 0x34 0x12 give 0x1234.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// -1 when the tag is no colour role.
int colourIndex(uint16_t tag) {
    for (size_t i = 0; i < kSkinColourCount; ++i) {
        if (kColourInfo[i].tag == tag) return static_cast<int>(i);
    }
    return -1;
}

// Well-formed UTF-8 without a zero byte: no overlong forms, no surrogates,
// nothing above U+10FFFF. The name is shown in window captions, so it has to
// convert cleanly.
bool isCleanUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t code;
        uint32_t least;
        // The lead byte fixes how many continuation bytes follow and the smallest code point that
        // needs that many. A lone continuation byte (10xxxxxx), or a lead from 0xF8 up, falls to
        // the else branch and is rejected.
        if ((b & 0xE0) == 0xC0) {
            extra = 1, code = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, code = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, code = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The extra bytes must follow the lead. At i = n - 2 with extra = 2 only one byte remains,
        // so the sequence is cut short.
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and is accepted. C0 80
        // gives 0, below 0x80, an overlong form. ED A0 80 gives 0xD800, a surrogate.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

SkinStatus readName(Skin& skin, const uint8_t* payload, size_t length) {
    // The name is copied byte for byte and closed at skin.name[length], so the buffer needs room
    // for length + 1 chars.
    if (length == 0 || length > kMaxSkinNameBytes) return SkinStatus::badRecordLength;
    if (!isCleanUtf8(payload, length)) return SkinStatus::badValue;
    for (size_t i = 0; i < length; ++i) skin.name[i] = static_cast<char>(payload[i]);
    skin.name[length] = '\0';
    return SkinStatus::ok;
}

SkinStatus readFont(Skin& skin, const uint8_t* payload, size_t length) {
    // The payload is two bytes of points followed by at least one UTF-16LE face unit. A length of
    // 12 gives 10 face bytes, or five units; an odd length cannot split into whole units.
    if (length < kFontPointBytes + 2 || length % 2 != 0 || (length - kFontPointBytes) / 2 > kMaxFontFaceUnits) {
        return SkinStatus::badRecordLength;
    }
    const size_t faceBytes = length - kFontPointBytes;
    const uint16_t points = readU16(payload);
    if (points < kMinFontPoints || points > kMaxFontPoints) return SkinStatus::badValue;
    for (size_t i = 0; i < faceBytes / 2; ++i) {
        const char16_t unit = static_cast<char16_t>(readU16(payload + kFontPointBytes + 2 * i));
        // A zero unit would cut the face name short, so it is refused.
        if (unit == 0) return SkinStatus::badValue;
        skin.fontFace[i] = unit;
    }
    skin.fontFace[faceBytes / 2] = u'\0';
    skin.fontPoints = points;
    return SkinStatus::ok;
}

SkinParseResult failure(SkinStatus status, size_t offset) {
    SkinParseResult result;
    result.status = status;
    result.errorOffset = offset;
    return result;
}

}  // namespace

const char* skinStatusName(SkinStatus status) {
    switch (status) {
        case SkinStatus::ok: return "ok";
        case SkinStatus::nullInput: return "nullInput";
        case SkinStatus::emptyInput: return "emptyInput";
        case SkinStatus::tooLarge: return "tooLarge";
        case SkinStatus::truncatedHeader: return "truncatedHeader";
        case SkinStatus::badMagic: return "badMagic";
        case SkinStatus::badVersion: return "badVersion";
        case SkinStatus::truncatedRecord: return "truncatedRecord";
        case SkinStatus::recordOverrun: return "recordOverrun";
        case SkinStatus::badRecordLength: return "badRecordLength";
        case SkinStatus::badValue: return "badValue";
        case SkinStatus::duplicateRecord: return "duplicateRecord";
        case SkinStatus::missingRecord: return "missingRecord";
    }
    // Reached only for a value outside the enum, since every enumerator returns inside the switch.
    return "unknown";
}

const SkinColourInfo& skinColourInfo(SkinColour role) { return kColourInfo[static_cast<size_t>(role)]; }

SkinParseResult parseSkin(const void* bytes, long size) {
    if (!bytes) return failure(SkinStatus::nullInput, 0);
    if (size <= 0) return failure(SkinStatus::emptyInput, 0);
    // The size is bounded while it is still a long, before the cast to size_t.
    if (size > kMaxSkinBytes) return failure(SkinStatus::tooLarge, 0);
    const uint8_t* const data = static_cast<const uint8_t*>(bytes);
    const size_t total = static_cast<size_t>(size);
    // Three bytes that match the magic so far give truncatedHeader; a first byte that differs
    // gives badMagic.
    if (total < kSkinHeaderBytes) {
        // Say "wrong magic" as soon as the bytes that are there disagree.
        for (size_t i = 0; i < total && i < sizeof kSkinMagic; ++i) {
            if (data[i] != kSkinMagic[i]) return failure(SkinStatus::badMagic, 0);
        }
        return failure(SkinStatus::truncatedHeader, 0);
    }
    for (size_t i = 0; i < sizeof kSkinMagic; ++i) {
        if (data[i] != kSkinMagic[i]) return failure(SkinStatus::badMagic, 0);
    }
    if (readU16(data + 4) != kSkinVersion) return failure(SkinStatus::badVersion, 4);

    SkinParseResult result;
    Skin& skin = result.skin;
    bool haveName = false;
    bool haveFont = false;
    bool haveColour[kSkinColourCount] = {};
    size_t at = kSkinHeaderBytes;
    while (at < total) {
        const size_t left = total - at;
        if (left < kRecordHeaderBytes) return failure(SkinStatus::truncatedRecord, at);
        const uint16_t tag = readU16(data + at);
        const size_t length = readU16(data + at + 2);
        // At least 4 bytes are left here, so left - kRecordHeaderBytes cannot wrap. A length of 6
        // with 8 bytes left overruns, because only 4 bytes follow the record header.
        if (length > left - kRecordHeaderBytes) return failure(SkinStatus::recordOverrun, at);
        const uint8_t* const payload = data + at + kRecordHeaderBytes;

        SkinStatus status = SkinStatus::ok;
        if (tag == kTagName) {
            // The duplicate check comes before the payload is read, so a second name record
            // reports duplicateRecord even if it is also malformed.
            if (haveName) return failure(SkinStatus::duplicateRecord, at);
            haveName = true;
            status = readName(skin, payload, length);
        } else if (tag == kTagFont) {
            if (haveFont) return failure(SkinStatus::duplicateRecord, at);
            haveFont = true;
            status = readFont(skin, payload, length);
        } else if (const int index = colourIndex(tag); index >= 0) {
            if (haveColour[index]) return failure(SkinStatus::duplicateRecord, at);
            haveColour[index] = true;
            if (length != kColourBytes) {
                status = SkinStatus::badRecordLength;
            } else {
                skin.colours[index] = Rgb{payload[0], payload[1], payload[2]};
            }
        }
        // Any other tag belongs to a later version of the format: skipped.
        if (status != SkinStatus::ok) return failure(status, at);
        at += kRecordHeaderBytes + length;
    }

    // The name and the required colours must appear; the font record is optional.
    if (!haveName) return failure(SkinStatus::missingRecord, total);
    for (size_t i = 0; i < kSkinColourCount; ++i) {
        if (kColourInfo[i].required && !haveColour[i]) return failure(SkinStatus::missingRecord, total);
    }
    const size_t inactive = static_cast<size_t>(SkinColour::captionInactive);
    const size_t inactiveText = static_cast<size_t>(SkinColour::captionInactiveText);
    // These two are filled only when their records were absent, and only after the loop. They
    // therefore use the final captionActive, windowFace and captionText, whatever order the
    // records came in.
    if (!haveColour[inactive]) {
        skin.colours[inactive] =
            mixColours(skin.colour(SkinColour::captionActive), skin.colour(SkinColour::windowFace));
    }
    if (!haveColour[inactiveText]) skin.colours[inactiveText] = skin.colour(SkinColour::captionText);
    result.status = SkinStatus::ok;
    return result;
}
