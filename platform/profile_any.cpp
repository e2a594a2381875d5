// The program's reader: the platform's, and where it finds no value in a file
// saved as UTF-8 or UTF-16, our own on the file's text in code page 936; and
// which of them reads a given path (profileSource).
#include "platform/platform.h"

#include "platform/profile_text.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_paths.h"
#endif

namespace {

// A file's text for the second path, as cleanFile decodes it; empty where
// the file could not be read or its encoding is not taken.
struct SecondText {
    std::string path;
    ProfileEncoding encoding = ProfileEncoding::codePage936;
    std::string text;
};

using profile_text::cleanFile;
using profile_text::readProfileCleanText;

// One thread loads at a time, in the program and in the tool.
ProfileTextScope* innermost = nullptr;  // the scope, if any
SecondText kept;                        // the text that it keeps

// The second path: the file's text, read and decoded, or as the scope keeps
// it, looked up where its encoding is one that `accepts` takes.
std::string lookUpSecond(const char* section, const char* key, const char* path,
                         bool (*read)(const char* path, std::string& bytes), bool (*accepts)(ProfileEncoding)) {
    if (!innermost || kept.path != path) {
        kept = SecondText{path, ProfileEncoding::codePage936, {}};
        std::string bytes;
        if (read(path, bytes)) {
            try {
                kept.encoding = profileEncoding(bytes);
                if (accepts(kept.encoding)) kept.text = cleanFile(bytes, kept.encoding);
            } catch (...) {
                kept.encoding = ProfileEncoding::codePage936;  // out of memory: treated as unreadable
            }
        }
    }
    std::string value = accepts(kept.encoding) ? readProfileCleanText(section, key, kept.text) : std::string();
    if (!innermost) kept = SecondText{};  // kept for this lookup only
    return value;
}

}  // namespace

ProfileTextScope::ProfileTextScope() : outer_(innermost) { innermost = this; }

ProfileTextScope::~ProfileTextScope() {
    innermost = outer_;
    if (!innermost) kept = SecondText{};
}

std::string readProfileAnyEncoding(const char* section, const char* key, const char* path) {
    // Our reader decodes a file with a byte-order mark itself. Only a lookup
    // that finds nothing tries UTF-8 without a mark: a GBK file that happens
    // to be valid UTF-8 is still read as GBK.
    std::string value = readProfileNative(section, key, path);
    if (!value.empty() || !section || !key || !path) return value;
    return lookUpSecond(section, key, path, readWholeFile,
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
    return lookUpSecond(
        section, key, path,
        [](const char* ansi, std::string& bytes) { return readWholeFile(toUtf8(widen(CP_ACP, ansi)).c_str(), bytes); },
        [](ProfileEncoding encoding) { return encoding != ProfileEncoding::codePage936; });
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
