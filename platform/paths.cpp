#include "platform/platform.h"

#include <cstdio>

bool readWholeFile(const char* path, std::string& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // Appended from a stack buffer: growing the string by a chunk and
    // shrinking it again would clear the chunk's bytes on every read.
    char chunk[16384];
    std::size_t n;
    bool sized = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // A file larger than one chunk gets room for all of it at once:
        // grown chunk by chunk, a file of many megabytes was copied and its
        // new pages faulted in several times over. A small file is spared
        // the two seeks.
        if (!sized && n == sizeof chunk) {
            sized = true;
            const long here = std::ftell(f);
            if (here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
                const long end = std::ftell(f);
                if (end > here) bytes.reserve(bytes.size() + n + static_cast<std::size_t>(end - here));
                if (std::fseek(f, here, SEEK_SET) != 0) {
                    std::fclose(f);
                    return false;
                }
            }
        }
        bytes.append(chunk, n);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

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
