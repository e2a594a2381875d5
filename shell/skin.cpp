#include "shell/skin.h"

#include <vector>

#include "shell/resources.h"

namespace {

ExternalFunction& skinAttachEntry() {
    static ExternalFunction entry{kSkinLibraryName, kSkinAttachName};
    return entry;
}

CarriedBytes carriedResource(LPCSTR name, LPCSTR type) {
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC found = FindResourceA(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? CarriedBytes{data, SizeofResource(module, found)} : CarriedBytes{nullptr, 0};
}

std::string libraryPath(const std::string& runDirectory, const char* name) {
    return runDirectory + "\\" + name;
}

}  // namespace

CarriedBytes carriedSkinLibrary() {
    return carriedResource(MAKEINTRESOURCEA(kSkinLibraryResource), RT_RCDATA);
}

CarriedBytes carriedSkin(int number) {
    if (number < 1 || number > kSkinCount) return {nullptr, 0};
    return carriedResource(MAKEINTRESOURCEA(number), kSkinResourceType);
}

void ensureSkinLibrary(const std::string& runDirectory) {
    const std::string path = libraryPath(runDirectory, kSkinLibraryName);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return;  // any entry counts, and it is left as it is
    }
    const CarriedBytes library = carriedSkinLibrary();
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        const BOOL ok = WriteFile(file, library.data, library.size, &written, nullptr);
        CloseHandle(file);
        // A cut-off library would stay forever (an existing entry is never
        // replaced) and fail every later start; remove it, so the next start
        // writes it again.
        if (!ok || written != library.size) DeleteFileA(path.c_str());
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

FARPROC bindExternalFunction(ExternalFunction& entry, const std::string& runDirectory, std::string& failure) {
    if (entry.address) return entry.address;
    HMODULE library = LoadLibraryA(libraryPath(runDirectory, entry.libraryName).c_str());
    if (!library) library = LoadLibraryA(entry.libraryName);
    const FARPROC address = library ? GetProcAddress(library, entry.functionName) : nullptr;
    if (!address) {
        if (library) FreeLibrary(library);
        // "Tarvesk 无法从 SkinH_EL.dll 中调用 SkinH_AttachRes。"
        failure = std::string("Tarvesk \xCE\xDE\xB7\xA8\xB4\xD3 ") + entry.libraryName + " \xD6\xD0\xB5\xF7\xD3\xC3 " +
                  entry.functionName + "\xA1\xA3\r\n\r\nTarvesk cannot call " + entry.functionName + " in " +
                  entry.libraryName + ".";
        return nullptr;
    }
    entry.library = library;
    entry.address = address;
    return address;
}

std::string applySkin(const std::string& runDirectory, int number) {
    ensureSkinLibrary(runDirectory);
    const CarriedBytes skin = carriedSkin(number);
    // The library gets a copy that lives only for the call, so it must keep
    // nothing that points into it.
    const auto* bytes = static_cast<const unsigned char*>(skin.data);
    std::vector<unsigned char> copy(bytes, bytes + skin.size);
    std::string failure;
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
