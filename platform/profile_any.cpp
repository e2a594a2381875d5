// The program's reader: the platform's, and where it finds no value in a file
// saved as UTF-8 or UTF-16, our own on the file's text in code page 936.
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_paths.h"
#endif

namespace {

// A strict UTF-8 check: no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high) return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        }
        p += length;
    }
    return true;
}

// The value that our own reader finds in `bytes` read as their encoding
// says, for a file that is not plain code page 936; "" for one that is.
std::string valueInUnicodeFile(const char* section, const char* key, std::string bytes) {
    switch (profileEncoding(bytes)) {
        case ProfileEncoding::utf8WithMark:
        case ProfileEncoding::utf16le:
        case ProfileEncoding::utf16be: return readProfileBytes(section, key, std::move(bytes));
        case ProfileEncoding::utf8:
            // Read as the same text with a mark, which our reader decodes;
            // a file that leaves no room for the mark in a string is too big.
            if (bytes.size() > bytes.max_size() - 3) return {};
            return readProfileBytes(section, key, "\xEF\xBB\xBF" + bytes);
        case ProfileEncoding::codePage936: return {};
    }
    return {};
}

}  // namespace

ProfileEncoding profileEncoding(const std::string& bytes) {
    if (const ProfileEncoding marked = byteOrderMark(bytes); marked != ProfileEncoding::codePage936) return marked;
    for (const char ch : bytes) {
        if (static_cast<unsigned char>(ch) >= 0x80)
            return isUtf8(bytes) ? ProfileEncoding::utf8 : ProfileEncoding::codePage936;
    }
    return ProfileEncoding::codePage936;  // ASCII alone reads the same either way
}

std::string readProfileAnyEncoding(const char* section, const char* key, const char* path) {
    // Our reader decodes a file with a byte-order mark itself. Only a lookup
    // that finds nothing tries UTF-8 without a mark: a GBK file that happens
    // to be valid UTF-8 is still read as GBK.
    std::string value = readProfileNative(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    std::string bytes;
    if (!readWholeFile(path, bytes) || profileEncoding(bytes) != ProfileEncoding::utf8) return {};
    return valueInUnicodeFile(section, key, std::move(bytes));
}

#ifdef _WIN32
std::string readProfileAnyEncodingWin32(const char* section, const char* key, const char* path) {
    std::string value = readProfileWin32(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    // The path is in the ANSI code page; our file functions take UTF-8.
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], n);
    wide.resize(static_cast<size_t>(n - 1));
    std::string bytes;
    if (!readWholeFile(toUtf8(wide).c_str(), bytes)) return {};
    return valueInUnicodeFile(section, key, std::move(bytes));
}
#endif
