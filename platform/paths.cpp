#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

std::string absolutePath(const char* path) {
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? std::string(full, n) : std::string(path);
}
#else
#include <climits>
#include <cstdlib>

std::string absolutePath(const char* path) {
    if (char* full = realpath(path, nullptr)) {
        std::string result(full);
        std::free(full);
        return result;
    }
    return path;
}
#endif
