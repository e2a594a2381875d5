// The program's reader: the platform's, and where it finds no value in a file
// saved as UTF-8 or UTF-16, our own on the file's text in code page 936; and
// which of them reads a given path (profileSource).
#include "platform/platform.h"

#include "platform/profile_text.h"

#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_paths.h"
#endif

namespace {

// A whole file as the scope keeps it: its bytes, read once, and its text in
// each encoding that a lookup asked for, decoded once.
struct KeptFile {
    std::string path;
    bool readable = false;
    std::string bytes;
    std::vector<std::pair<ProfileEncoding, std::string>> texts;
};

using profile_text::cleanFile;
using profile_text::readProfileCleanText;

// One thread loads at a time, in the program and in the tool.
ProfileTextScope* innermost = nullptr;  // the scope, if any
KeptFile kept;                          // the file that it keeps

const std::string* keptText(ProfileEncoding encoding) {
    for (const auto& [decoded, text] : kept.texts)
        if (decoded == encoding) return &text;
    kept.texts.emplace_back(encoding, cleanFile(kept.bytes, encoding));
    return &kept.texts.back().second;
}

}  // namespace

std::string profile_text::lookUpWhole(const char* section, const char* key, const char* path, Read read,
                                      ProfileEncoding (*encodingOf)(std::string_view bytes),
                                      bool (*accepts)(ProfileEncoding)) {
    if (!section || !key || !path) return {};
    try {
        if (!innermost || kept.path != path) {
            kept = KeptFile{path, false, {}, {}};
            kept.readable = read(path, kept.bytes);
        }
        std::string value;
        const ProfileEncoding encoding = encodingOf(kept.bytes);
        if (kept.readable && accepts(encoding)) value = readProfileCleanText(section, key, *keptText(encoding));
        if (!innermost) kept = KeptFile{};  // kept for this lookup only
        return value;
    } catch (...) {
        kept = KeptFile{};
        return {};  // out of memory for a huge file: treated as unreadable
    }
}

ProfileTextScope::ProfileTextScope() : outer_(innermost) { innermost = this; }

ProfileTextScope::~ProfileTextScope() {
    innermost = outer_;
    if (!innermost) kept = KeptFile{};
}

std::string readProfileAnyEncoding(const char* section, const char* key, const char* path) {
    // Our reader decodes a file with a byte-order mark itself. Only a lookup
    // that finds nothing tries UTF-8 without a mark: a GBK file that happens
    // to be valid UTF-8 is still read as GBK.
    std::string value = readProfileNative(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    return profile_text::lookUpWhole(section, key, path, readWholeFile, profileEncoding,
                                     [](ProfileEncoding encoding) { return encoding == ProfileEncoding::utf8; });
}

#ifdef _WIN32
std::string readProfileAnyEncodingWin32(const char* section, const char* key, const char* path) {
    std::string value = readProfileWin32(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    // The path is in the ANSI code page; our file functions take UTF-8.
    const std::wstring wide = widen(CP_ACP, path);
    if (wide.empty()) return {};
    // Our reader, on a file that is not plain code page 936.
    return profile_text::lookUpWhole(
        section, key, path,
        [](const char* ansi, std::string& bytes) { return readWholeFile(toUtf8(widen(CP_ACP, ansi)).c_str(), bytes); },
        profileEncoding, [](ProfileEncoding encoding) { return encoding != ProfileEncoding::codePage936; });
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
