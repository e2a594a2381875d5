// The program's reader: the platform's, and where it finds no value in a file
// saved as UTF-8 or UTF-16, our own on the file's text in code page 936; and
// which of them reads a given path (profileSource).
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_paths.h"
#endif

std::string readProfileAnyEncoding(const char* section, const char* key, const char* path) {
    // Our reader decodes a file with a byte-order mark itself. Only a lookup
    // that finds nothing tries UTF-8 without a mark: a GBK file that happens
    // to be valid UTF-8 is still read as GBK.
    std::string value = readProfileNative(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    std::string bytes;
    if (!readWholeFile(path, bytes) || profileEncoding(bytes) != ProfileEncoding::utf8) return {};
    return readProfileBytes(section, key, bytes, ProfileEncoding::utf8);
}

#ifdef _WIN32
std::string readProfileAnyEncodingWin32(const char* section, const char* key, const char* path) {
    std::string value = readProfileWin32(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    // The path is in the ANSI code page; our file functions take UTF-8.
    const std::wstring wide = widen(CP_ACP, path);
    if (wide.empty()) return {};
    std::string bytes;
    if (!readWholeFile(toUtf8(wide).c_str(), bytes)) return {};
    // Our reader, on a file that is not plain code page 936.
    const ProfileEncoding encoding = profileEncoding(bytes);
    if (encoding == ProfileEncoding::codePage936) return {};
    return readProfileBytes(section, key, bytes, encoding);
}

ConfigSource profileSource(const std::string& path) {
    const std::wstring wide = widenUtf8(path);
    std::string ansi = exactAnsi(wide);
    if (ansi.empty()) ansi = exactAnsi(shortPath(wide));
    if (!ansi.empty()) return {ansi, readProfileAnyEncodingWin32};
    // No ANSI name reaches the file: our own reader opens it by its wide name.
    return {path, readProfileAnyEncoding};
}
#else
ConfigSource profileSource(const std::string& path) { return {path, readProfileAnyEncoding}; }
#endif
