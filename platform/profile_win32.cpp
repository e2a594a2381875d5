// The platform's own reader.
#include "platform/platform.h"

#include <cstring>

#include <windows.h>

#include "platform/win32_paths.h"

namespace {

// The platform's reader opens whatever the path names and reads it whole:
// a file however large, a device without end, a FIFO until its writer
// closes it. So only a file on a disk within the limit reaches it, told from
// its folder without opening it: a lookup costs no more.
bool readableByPlatform(const char* ansiPath) {
    unsigned long long size = 0;
    return pathKind(widen(CP_ACP, ansiPath), &size) == PathKind::file && size <= kMaxProfileBytes;
}

}  // namespace

std::string readProfileWin32(const char* section, const char* key, const char* path) {
    // A null section or key would ask for a list of names instead of a value.
    if (!section || !key || !path) return {};
    try {
        if (!readableByPlatform(path)) return {};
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
