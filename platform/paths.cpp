#include "platform/platform.h"

#include <cstdio>

bool readWholeFile(const char* path, std::string& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // Room for the whole file first: grown chunk by chunk, a file of many
    // megabytes was copied and its new pages faulted in several times over.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0) bytes.reserve(bytes.size() + static_cast<std::size_t>(size));
        std::rewind(f);
    }
    // Appended from a stack buffer: growing the string by a chunk and
    // shrinking it again would clear the chunk's bytes on every read.
    char chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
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
