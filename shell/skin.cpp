#include "shell/skin.h"

#include <cstring>
#include <vector>

#include "platform/win32_paths.h"
#include "shell/resources.h"

namespace {

// How long a library file held by another process (one that is still
// writing it) is waited for: 20 tries, 100 ms apart.
constexpr int kLoadTries = 20;
constexpr DWORD kLoadRetryMs = 100;

ExternalFunction& skinAttachEntry() {
    static ExternalFunction entry{kSkinLibraryName, kSkinAttachName};
    return entry;
}

CarriedBytes carriedResource(LPCSTR name, LPCSTR type) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceA(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? CarriedBytes{data, SizeofResource(module, found)} : CarriedBytes{nullptr, 0};
}

std::wstring widenAscii(const char* name) { return std::wstring(name, name + std::strlen(name)); }

std::wstring libraryPath(const std::wstring& folder, const char* name) { return folder + L"\\" + widenAscii(name); }

// True when the entry is a file of ours that a write cut off: a regular file
// under this one name, never made read-only, that holds fewer bytes than
// `library`, each of them the library's own. The entry is opened as itself,
// not through a link: a link (a reparse point, or a second name of the same
// file) may lead to a file of someone else's that happens to be empty. Wine
// shows a Unix symbolic link as the file it leads to, even to
// FILE_FLAG_OPEN_REPARSE_POINT, with that file's link count; so the step
// never changes an attribute of the entry either (we never make a read-only
// one, and the move below replaces only the name).
bool isCutOffCopy(const std::wstring& path, const CarriedBytes& library) {
    const HANDLE file = CreateFileW(fileSystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
    BY_HANDLE_FILE_INFORMATION info{};
    bool cutOff = false;
    // The size first, which rules out the usual whole copy at once: the
    // information below also names the volume, which Wine asks of another
    // process on every start.
    LARGE_INTEGER size{};
    const bool shorter = GetFileSizeEx(file, &size) && size.QuadPart < static_cast<LONGLONG>(library.size);
    if (shorter && GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & kNotPlain) &&
        info.nNumberOfLinks == 1) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        cutOff = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                                   got == bytes.size() && std::memcmp(bytes.data(), library.data, got) == 0);
    }
    CloseHandle(file);
    return cutOff;
}

// Writes `library` to a new file of its own beside `path` and moves it to
// `path`; replaces what is there only when `replace` is set. Leaves nothing
// behind when a step fails.
void writeWhole(const std::wstring& path, const CarriedBytes& library, bool replace) {
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        wchar_t suffix[40];
        wsprintfW(suffix, L".%lx-%u.tmp", GetCurrentProcessId(), attempt);
        temporary = path + suffix;
        // CREATE_NEW: never opens an existing entry, nor writes through a link.
        file = CreateFileW(fileSystemPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return;
    }
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    // Flushed before the move, so that after a power cut the final name holds
    // the whole library or nothing of ours.
    const bool whole = WriteFile(file, library.data, library.size, &written, nullptr) && written == library.size &&
                       FlushFileBuffers(file);
    CloseHandle(file);
    const std::wstring from = fileSystemPath(temporary);
    if (whole) {
        SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_HIDDEN);
        const std::wstring to = fileSystemPath(path);
        if (MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return;
        SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    DeleteFileW(from.c_str());
}

bool isHeldOpen(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// LoadLibraryW takes no path of MAX_PATH characters or more: such a file is
// loaded by its short form. `error` gets the last load's error when none
// succeeds.
HMODULE loadByFullPath(const std::wstring& path, DWORD& error) {
    error = ERROR_FILENAME_EXCED_RANGE;
    const std::wstring loadable = path.size() < MAX_PATH ? path : shortPath(path);
    if (loadable.empty() || loadable.size() >= MAX_PATH) return nullptr;
    for (int attempt = 1;; ++attempt) {
        if (const HMODULE library = LoadLibraryW(loadable.c_str())) return library;
        error = GetLastError();
        if (attempt == kLoadTries || !isHeldOpen(error)) return nullptr;
        Sleep(kLoadRetryMs);
    }
}

bool entryExists(const std::wstring& path) {
    return GetFileAttributesW(fileSystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CarriedBytes carriedSkinLibrary() { return carriedResource(MAKEINTRESOURCEA(kSkinLibraryResource), RT_RCDATA); }

CarriedBytes carriedSkin(int number) {
    if (number < 1 || number > kSkinCount) return {nullptr, 0};
    return carriedResource(MAKEINTRESOURCEA(number), kSkinResourceType);
}

void ensureSkinLibrary(const std::wstring& runDirectory) {
    const std::wstring path = libraryPath(runDirectory, kSkinLibraryName);
    const CarriedBytes library = carriedSkinLibrary();
    // The entry's own attributes and size, without opening it: on most starts
    // the whole library is there, and this is all that the step asks.
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExW(fileSystemPath(path).c_str(), GetFileExInfoStandard, &found)) {
        writeWhole(path, library, false);
        return;
    }
    const ULONGLONG size = static_cast<ULONGLONG>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && size < library.size && isCutOffCopy(path, library)) {
        writeWhole(path, library, true);
    }
}

FARPROC bindExternalFunction(ExternalFunction& entry, const std::wstring& runDirectory, std::wstring& failure) {
    if (entry.address) return entry.address;
    const std::wstring path = libraryPath(runDirectory, entry.libraryName);
    DWORD error = 0;
    HMODULE library = loadByFullPath(path, error);
    const bool heldOpen = !library && isHeldOpen(error);
    // The run directory could not be written: the system's own folders alone
    // may stand in for it, never the search path.
    for (const std::wstring& folder : {systemDirectory(), windowsDirectory()}) {
        if (!library && !folder.empty()) library = loadByFullPath(libraryPath(folder, entry.libraryName), error);
    }
    const FARPROC address = library ? GetProcAddress(library, entry.functionName) : nullptr;
    if (!address) {
        if (library) FreeLibrary(library);
        const std::wstring name = widenAscii(entry.libraryName);
        const std::wstring function = widenAscii(entry.functionName);
        // What the user can do, in both languages: delete a bad entry, close
        // the program that holds the file open, or find a folder that can be
        // written, or one with a shorter path.
        struct Advice {
            const wchar_t* chinese;
            const wchar_t* english;
        };
        static const Advice kAdvice[] = {
            {L"删除这个隐藏文件后，下次启动时 Tarvesk 会重新写入它。",
             L"Delete this hidden file, and the next start writes it again."},
            {L"Tarvesk 无法把它写入这个文件夹。", L"Tarvesk cannot write it into this folder."},
            {L"这个文件夹的路径太长：请把 Tarvesk 移到路径较短的文件夹。",
             L"The folder's path is too long: move Tarvesk to a folder with a shorter path."},
            {L"另一个程序正占用这个文件：请关闭那个程序，或者重新启动电脑，再启动 Tarvesk。",
             L"Another program holds this file open: close that program, or restart the computer, then start "
             L"Tarvesk again."},
        };
        const Advice& advice = heldOpen                 ? kAdvice[3]
                               : entryExists(path)      ? kAdvice[0]
                               : path.size() < MAX_PATH ? kAdvice[1]
                                                        : kAdvice[2];
        failure = L"Tarvesk 无法从 " + name + L" 中调用 " + function + L"。\r\n" + path + L"\r\n" + advice.chinese +
                  L"\r\n\r\nTarvesk cannot call " + function + L" in " + name + L".\r\n" + advice.english;
        return nullptr;
    }
    entry.library = library;
    entry.address = address;
    return address;
}

std::wstring applySkin(const std::wstring& runDirectory, int number) {
    ensureSkinLibrary(runDirectory);
    const CarriedBytes skin = carriedSkin(number);
    // The library gets a copy that lives only for the call, so it must keep
    // nothing that points into it.
    const auto* bytes = static_cast<const unsigned char*>(skin.data);
    std::vector<unsigned char> copy(bytes, bytes + skin.size);
    std::wstring failure;
    const FARPROC address = bindExternalFunction(skinAttachEntry(), runDirectory, failure);
    if (!address) return failure;
    // Through void*: FARPROC is declared without arguments.
    const auto attach = reinterpret_cast<SkinAttachFunction>(reinterpret_cast<void*>(address));
    attach(copy.data(), static_cast<int32_t>(copy.size()), "", 0, 0, 0);
    return {};
}

void unloadExternalFunctions() {
    ExternalFunction& entry = skinAttachEntry();
    if (entry.library) FreeLibrary(entry.library);
    entry.library = nullptr;
    entry.address = nullptr;
}
