// The platform's own reader.
#include "platform/platform.h"

#include <cstring>

#include <windows.h>

#include "platform/win32_paths.h"

namespace {

// The platform's reader takes any file whole, however large. Its size comes
// from the directory, without opening the file: a lookup costs no more. A
// file whose size the system cannot tell reads as empty there (a device
// under Wine); our own reader, which the program tries next, stops it.
bool knownTooLarge(const char* ansiPath) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widen(CP_ACP, ansiPath).c_str(), GetFileExInfoStandard, &data)) return false;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) > kMaxProfileBytes;
}

}  // namespace

std::string readProfileWin32(const char* section, const char* key, const char* path) {
    // A null section or key would ask for a list of names instead of a value.
    if (!section || !key || !path) return {};
    try {
        if (knownTooLarge(path)) return {};
        // The buffer starts zeroed. When a value does not fit, the A function
        // stops before a double-byte character that would straddle the last
        // byte and leaves that byte as it was; zeroed, it ends the text there.
        std::string buffer(10240, '\0');
        GetPrivateProfileStringA(section, key, "", &buffer[0], static_cast<DWORD>(buffer.size()), path);
        buffer.resize(std::strlen(buffer.c_str()));
        return buffer;
    } catch (...) {
        return {};
    }
}
