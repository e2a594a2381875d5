#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>

#include "platform/win32_paths.h"

namespace {

bool onDisk(std::FILE* f) {
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    return file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK;
}

std::FILE* openForReading(const char* path) {
    const std::wstring wide = fileSystemPath(widenUtf8(path));
    switch (pathKind(wide)) {
        case PathKind::folder: errno = EISDIR; return nullptr;
        case PathKind::other: errno = ENODEV; return nullptr;
        case PathKind::file: break;
    }
    std::FILE* f = _wfopen(wide.c_str(), L"rb");
    // What took the name since it was looked at is refused before a read.
    if (f && !onDisk(f)) {
        std::fclose(f);
        errno = ENODEV;
        return nullptr;
    }
    return f;
}

// The size of an open file where the system knows it: a file on disk. -1
// for anything else whose end it cannot tell.
long long knownSize(std::FILE* f) {
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    LARGE_INTEGER size;
    if (!onDisk(f) || !GetFileSizeEx(file, &size)) return -1;
    return size.QuadPart;
}

}  // namespace

PathKind pathKind(const std::wstring& path, unsigned long long* size) {
    if (size) *size = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::folder;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return PathKind::other;
        if (size) *size = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        return PathKind::file;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathKind::file;
    // Wine answers ERROR_INVALID_PARAMETER for a Unix FIFO, device or socket.
    // A handle without access to the contents tells the type: no FIFO waits
    // for it, and nothing is read.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return PathKind::file;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_DISK ? PathKind::file : PathKind::other;
}

std::wstring widen(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string narrow(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
}

std::wstring fileSystemPath(const std::wstring& path) {
    if (path.size() < MAX_PATH || path.compare(0, 4, L"\\\\?\\") == 0) return path;
    if (path.size() > 2 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return path;  // a relative path cannot take the prefix
}

std::wstring shortPath(const std::wstring& path) {
    const std::wstring asked = fileSystemPath(path);
    std::wstring result;
    DWORD n = GetShortPathNameW(asked.c_str(), nullptr, 0);
    if (n > 0) {
        result.resize(n);
        n = GetShortPathNameW(asked.c_str(), &result[0], n);
        result.resize(n < result.size() ? n : 0);
    } else {
        // A file that does not exist yet: its folder's short form and its name.
        const size_t cut = path.find_last_of(L'\\');
        if (cut == std::wstring::npos || cut == 0) return {};
        const std::wstring folder = shortPath(path.substr(0, cut));
        return folder.empty() ? std::wstring() : folder + path.substr(cut);
    }
    if (result.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + result.substr(8);
    if (result.compare(0, 4, L"\\\\?\\") == 0) return result.substr(4);
    return result;
}

std::string exactAnsi(const std::wstring& path) {
    if (path.empty()) return {};
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), nullptr,
                                      0, nullptr, &lossy);
    if (n <= 0 || n >= MAX_PATH || lossy) return {};
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), &ansi[0], n, nullptr,
                        &lossy);
    // The way back must give the same characters: the A functions convert
    // the path to UTF-16 again before they open anything.
    wchar_t back[MAX_PATH];
    const int m = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), n, back, MAX_PATH);
    if (lossy || m != static_cast<int>(path.size()) ||
        path.compare(0, path.size(), back, static_cast<size_t>(m)) != 0) {
        return {};
    }
    return ansi;
}

std::wstring systemDirectory() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring windowsDirectory() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::string absolutePath(const char* path) {
    const std::wstring wide = widenUtf8(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD m = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (m == 0 || m >= n) return path;
    full.resize(m);
    return toUtf8(full);
}

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

// Looked at by its type first: opening a FIFO for reading waits for a
// writer, and reading one waits while a writer holds it; a device may never
// end. What took the name since is opened without waiting, and refused
// before a read.
std::FILE* openForReading(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return nullptr;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return nullptr;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* f = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        errno = ENODEV;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        f = fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

long long knownSize(std::FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

}  // namespace

std::string absolutePath(const char* path) {
    if (char* full = realpath(path, nullptr)) {
        std::string result(full);
        std::free(full);
        return result;
    }
    return path;
}

#endif

namespace {

// True, with errno EFBIG, when `f` is known to hold more than
// kMaxProfileBytes: a file over the limit is refused before a byte of it
// is read. A file whose size the system cannot tell, or whose size lies
// (one that grows while it is read), is stopped by the count of the bytes
// that have come.
bool tooLarge(unsigned long long bytes) {
    if (bytes <= kMaxProfileBytes) return false;
    errno = EFBIG;
    return true;
}

bool tooLargeBySize(std::FILE* f) {
    const long long size = knownSize(f);
    return size > 0 && tooLarge(static_cast<unsigned long long>(size));
}

// Appends what is left of `f` to `bytes`; false on a read error, or (errno
// EFBIG) when the file holds more than kMaxProfileBytes, in which case
// `bytes` is left as it was. Throws std::bad_alloc when the file does not fit
// in memory.
bool appendRest(std::FILE* f, std::string& bytes) {
    // Appended from a stack buffer: growing the string by a chunk and
    // shrinking it again would clear the chunk's bytes on every read.
    char chunk[16384];
    std::size_t n;
    const std::size_t start = bytes.size();
    // A file larger than one chunk gets room for all of it at once: grown
    // chunk by chunk, a file of many megabytes was copied and its new pages
    // faulted in several times over. One whose size the system cannot tell
    // gets room for the limit: grown by doubling, the string could hold
    // nearly twice the limit, old and new, at the last step.
    bool sized = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (tooLarge(bytes.size() - start + static_cast<unsigned long long>(n))) {
            bytes.resize(start);
            bytes.shrink_to_fit();
            return false;
        }
        if (!sized && n == sizeof chunk) {
            sized = true;
            const long long size = knownSize(f);
            if (size > static_cast<long long>(n) || size < 0)
                bytes.reserve(start + static_cast<std::size_t>(size < 0 ? kMaxProfileBytes : size));
        }
        bytes.append(chunk, n);
    }
    return !std::ferror(f);
}

}  // namespace

bool readFileInPieces(const char* path, const std::function<bool(std::string_view)>& take) {
    std::FILE* f = openForReading(path);
    if (!f) return false;
    if (tooLargeBySize(f)) {
        std::fclose(f);
        return false;
    }
    char piece[65536];
    std::size_t n;
    unsigned long long total = 0;
    bool more = true, over = false;
    while (more && (n = std::fread(piece, 1, sizeof piece, f)) > 0) {
        total += n;
        if ((over = tooLarge(total))) break;
        more = take(std::string_view(piece, n));
    }
    const bool ok = !over && (!more || !std::ferror(f));
    std::fclose(f);
    if (over) errno = EFBIG;
    return ok;
}

bool readWholeFile(const char* path, std::string& bytes) {
    std::FILE* f = openForReading(path);
    if (!f) return false;
    bool ok = false;
    try {
        ok = !tooLargeBySize(f) && appendRest(f, bytes);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;  // a file larger than memory counts as unreadable
    } catch (const std::length_error&) {
        errno = ENOMEM;
    }
    const int error = errno;
    std::fclose(f);
    errno = error;
    return ok;
}
