// profile_seam: the types that cross the seam between the portable core
// (calc/) and the profile readers (platform/). Both include this header;
// neither depends on the other.
//
//   ConfigSource source{"C:\\Payroll\\Tarvesk.ini", readProfileWin32};
//   source.reader("一档费率", "养老.单位", source.path.c_str()) -> "0.16"
//   ProfileScan scan = scanProfileFile(path);   // every section and key line
//   scan.readings[0].sections[1].keys[0]        -> {"养老基数", "6821", line 2}
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The profile seam: the value of `key` in `section` of the INI file at `path`,
// exactly as GetPrivateProfileStringA(section, key, "", buf, 10240, path)
// leaves it in buf: "" when the file, section or key is missing, at most
// 10,239 bytes. Implementations: platform/platform.h.
using ProfileReader = std::string (*)(const char* section, const char* key, const char* path);

struct ConfigSource {
    std::string path;  // full path of Tarvesk.ini
    ProfileReader reader;
};

// How a configuration file was saved: with a UTF-8 or UTF-16 byte-order mark;
// as UTF-8 without one (every byte sequence valid UTF-8, at least one
// character beyond ASCII); or else as code page 936 (GBK), ASCII included.
enum class ProfileEncoding { codePage936, utf8, utf8WithMark, utf16le, utf16be };

// The whole file as the profile reader's own scanner sees it (platform's
// scanProfileFile): its sections and keys in file order, each name as the
// reader compares it and each value as a lookup returns it, GBK. Lines are
// counted from 1, as an editor counts them.
struct ScannedKey {
    std::string name;
    std::string value;
    int line = 0;
    // Where the file writes the value with a character that code page 936
    // lacks (a file saved as UTF-8 or UTF-16), whose best fit or "?" `value`
    // holds: the value as written, a note text (seam/note_text.h); else "".
    //   "²0.16" -> value "20.16", written "\x81\x7F\xB2\x7F\x81\x80\x83\xB2" "0.16"
    std::string written;
    const std::string& asWritten() const { return written.empty() ? value : written; }
};
struct ScannedSection {
    std::string name;  // "" for the keys above the first section line (line 0)
    int line = 0;
    std::vector<ScannedKey> keys;
};
struct ProfileReading {
    std::vector<ScannedSection> sections;
    bool complete = true;  // false: the scan kept kMaxScannedLines before the file's end
};

// Which lines a scan keeps: a section line (key == nullptr) or a key line of
// `section`. A scan given a filter keeps the lines that it accepts, and of
// the other sections only as much as places the kept keys in them (a run of
// sections without a kept key is kept as its last section), so a file of
// any length takes the memory of the lines that matter. Without a filter,
// every line is kept.
using ScanFilter = bool (*)(const std::string& section, const ScannedKey* key);
struct ProfileScan {
    bool readable = false;  // false: the file could not be opened or read, or is no file (a FIFO, a device)
    ProfileEncoding encoding = ProfileEncoding::codePage936;
    // One reading; two for a file that is valid UTF-8 without a mark, read as
    // GBK first and as UTF-8 second. As the program's reader does, a lookup
    // takes its value from the first reading that gives a non-empty one.
    std::vector<ProfileReading> readings;

    // A file read as GBK that has Tarvesk's words in UTF-8 in it: two
    // encodings mixed. No value is read from here; it tells the clerk why a
    // value written in UTF-8 is not read. The file as UTF-8 would read it
    // (a sequence that is not UTF-8 as "?"), and its first line that is not
    // UTF-8 where most lines beyond ASCII are UTF-8: a UTF-8 file with lines
    // in GBK. 0 where most are GBK: there the lines in UTF-8 are the odd
    // ones. Empty and 0 for any other file.
    std::vector<ProfileReading> asUtf8;
    int firstNonUtf8Line = 0;

    // A line that starts with a UTF-8 byte-order mark in the middle of the
    // file (two files joined), which the reader takes for a key of another
    // name: the section or key that the rest of the line holds, GBK.
    struct MarkedLine {
        int line = 0;
        bool section = false;
        std::string name;
    };
    std::vector<MarkedLine> markedLines;

    // The file is larger than kMaxProfileBytes: it was not read (readable is
    // false), and the program takes it for one without sections.
    bool tooLarge = false;

    // The file is UTF-16 without a byte-order mark: the reader, which knows
    // UTF-16 only by its mark, reads it as GBK and finds nothing in it.
    bool utf16WithoutMark = false;
};

// The most bytes of a configuration file that the program reads or holds.
// A real Tarvesk.ini takes a few kilobytes; the stress file of the benchmark
// takes 50 MiB and must still load as it always has. 64 MiB lies above both,
// is read natively in a fraction of a second, and keeps a 32-bit process far
// from its 2 GiB: a larger file is refused by its size, and one that grows
// while it is read once that many bytes have come. (A device or a pipe,
// which may never end, is no file: it is not read at all.)
inline constexpr unsigned long long kMaxProfileBytes = 64ull << 20;

// The most lines that a scan keeps for the analysis, in each reading. A
// hand-made Tarvesk.ini holds a few dozen, and a million covers a key
// pasted 500,000 times with room to spare; the analysis of a million kept
// lines of the costliest shape (near-sections, stray keys) takes about 2 s
// and 320 MB natively, half that memory in the 32-bit program. Past it the
// reading is cut short: the lookups that it did not reach are unchecked,
// and the notes say that only a part of the file was checked.
inline constexpr std::size_t kMaxScannedLines = 1'000'000;
