// platform: the small seam between the portable core and the machine.
//
// Two readers meet the ProfileReader contract of seam/profile_seam.h:
//   readProfileWin32   the platform's own GetPrivateProfileStringA (Windows only),
//                      with a zeroed 10,240-byte buffer;
//   readProfileNative  our own reader, written to the same observable rules, as
//                      the platform shows them under the ANSI code page 936:
//     - the file is read anew on every call; a missing or unreadable file,
//       section or key gives "", and so does a null argument;
//     - CR, LF and CRLF all end a line; a NUL does not, but it ends a name or
//       value where it stands;
//     - space, tab, VT, FF and ^Z (0x1A) are trimmed around lines, names and
//       values, and around the names asked for; other bytes are not (the
//       ideographic space A1 A1 stays);
//     - a line that starts with "[" and holds a "]" opens a section whose name
//       ends at the last "]" ("[s]x]" is "s]x"; text after it is ignored); a
//       "[" line without "]" is a key line;
//     - any other line is "name = value", split at the first "="; a line
//       without "=" is a key with no value (""). Comments are not special:
//       ";k=1" is the key ";k". Lines before the first section belong to the
//       section named "";
//     - names match with ASCII case ignored, GBK characters compared whole (a
//       trail byte is never folded, and never read as "]"); the first section
//       of the name is the only one searched, and in it the first key wins;
//     - one pair of matching quotes ('...' or "...") around a value is removed;
//     - at most 10,239 characters are copied, and at most 10,239 bytes come
//       back; a double-byte character that would straddle the limit is left
//       out whole. Quirk: a quoted value of exactly 10,239 characters between
//       its quotes loses its last character too;
//     - bytes that are not GBK read as the platform reads them: a lead byte
//       (81-FE) always takes the next byte with it (except a NUL), and a pair
//       that is not a character becomes "?" ("k=\xD1\nz=1" gives "?z=1"); a
//       lead byte that ends an asked name is dropped;
//     - a file that starts with a UTF-8 or UTF-16 (LE or BE) byte-order mark is
//       decoded, and its names and values are seen in code page 936, where the
//       private use area holds GBK's user-defined and unassigned codes (U+E000
//       is AA A1, U+F8F5 the byte FF). A character that 936 lacks matches no
//       name (a name "²" is not "2"); in a value it reads as the platform's
//       best fit for it where there is one ("²" as "2", "À" as A8 A4 "à",
//       one character still, of one or two bytes), else as "?". UTF-8 without
//       a mark is taken as plain bytes (GBK names do not match it).
//   readProfileNative("一档费率", "养老.单位", "Tarvesk.ini") -> "0.16"
//   readProfileNative("s", "k", path of "[S]\r\nK = ' v ' \r\n")     -> " v "
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "seam/profile_seam.h"

std::string readProfileNative(const char* section, const char* key, const char* path);
// The same rules on a file's bytes already read.
std::string readProfileBytes(const char* section, const char* key, std::string bytes);
#ifdef _WIN32
std::string readProfileWin32(const char* section, const char* key, const char* path);
#endif
// (readProfileWin32 gives "" for a file larger than kMaxProfileBytes, which
// the platform would read whole, and for anything but a file on a disk,
// which it would open and read as it is: a FIFO would hold it.)

// The reader's scan of a whole file (ProfileScan, seam/profile_seam.h): every
// section and key line that `keep` accepts (all of them without it), parsed
// by the one scanner that every lookup also goes through, so a scan and a
// lookup can never disagree. A file that cannot be read gives readable ==
// false, and one larger than kMaxProfileBytes tooLarge == true as well;
// `path` is UTF-8 on Windows.
ProfileScan scanProfileBytes(const std::string& bytes, ScanFilter keep = nullptr);
ProfileScan scanProfileFile(const char* path, ScanFilter keep = nullptr);

// How a configuration file was saved (ProfileEncoding, seam/profile_seam.h).
//   "\xEF\xBB\xBF[s]" -> utf8WithMark    "[\xE4\xB8\x80]" (一 in UTF-8) -> utf8
//   "[\xD2\xBB]" (一 in GBK) -> codePage936    "[s]" -> codePage936
ProfileEncoding profileEncoding(std::string_view bytes);
// The encoding that a byte-order mark at the start of `bytes` names, or
// codePage936 where there is none; the cheap first half of profileEncoding.
ProfileEncoding byteOrderMark(std::string_view bytes);

// The readers that the program uses: the platform's (readProfileWin32, or our
// twin of it elsewhere), and, where that finds no value in a file saved as
// UTF-8 or UTF-16, our own reader on the file's text in code page 936 (a
// character that 936 lacks becomes its best fit or "?", as the platform makes
// it). So the same text gives the same values whichever way it was saved,
// whatever a Windows version's reader does with byte-order marks. A lookup
// that finds its value in a GBK file never takes the second path.
//   readProfileAnyEncoding("一档费率", "养老.单位", <Notepad's UTF-8 file>) -> "0.16"
std::string readProfileAnyEncoding(const char* section, const char* key, const char* path);

// While one lives, the readers above decode a file for their
// second path once, not at each lookup: a load's 26 lookups in a file that
// the first path cannot read (UTF-8 without a mark) read and decode it once.
// A scope spans one load, so a change to the file between loads is seen;
// one thread at a time loads, as the program and the tool do.
//   { ProfileTextScope once; loadContributionConfig(config, source); }
class ProfileTextScope {
public:
    ProfileTextScope();
    ~ProfileTextScope();
    ProfileTextScope(const ProfileTextScope&) = delete;
    ProfileTextScope& operator=(const ProfileTextScope&) = delete;

private:
    ProfileTextScope* outer_;
};

#ifdef _WIN32
std::string readProfileAnyEncodingWin32(const char* section, const char* key, const char* path);  // ANSI path
#endif

// Paths. On Windows the paths that platform/ takes and gives are UTF-8, and
// files are opened by their UTF-16 names, so that any folder name works;
// elsewhere they are the system's bytes. readProfileWin32 alone takes an ANSI
// path, as GetPrivateProfileStringA does.

// Where and how the program reads the configuration file at `path`. On
// Windows: readProfileAnyEncodingWin32, given the path in the ANSI code page
// when every character of it has an exact ANSI form, else its short (8.3) form
// when that has one; otherwise, and on other systems, readProfileAnyEncoding,
// which opens the file by its full name.
//   profileSource("C:\Payroll\Tarvesk.ini") -> {"C:\Payroll\Tarvesk.ini", readProfileAnyEncodingWin32}
//   profileSource("C:\Nuñez-ő\Tarvesk.ini") -> {"C:\NUEZ-~1\Tarvesk.ini", readProfileAnyEncodingWin32}
//                                                 under code page 936
ConfigSource profileSource(const std::string& path);

// Code page 936 bytes to UTF-8, for printing, as Windows reads them: every
// pair of a lead and a trail byte is a character, GBK's user-defined and
// unassigned codes being the private use area (AA A1 is U+E000), and so is
// the byte FF (U+F8F5). A lead byte without a trail byte becomes U+FFFD. A
// note text's escape (seam/note_text.h) becomes the character that it holds.
//   "\xD1\xF8\xC0\xCF" -> "养老"      "a\xD1" -> "a\uFFFD"      "\xAA\xA1" -> "\uE000"
//   "\x81\x7F\xB2\x7F\x81\x80\x83\xB2" -> "²"
std::string gbkToUtf8(std::string_view gbk);

// Both readers of a file open nothing but a file on a disk: a folder is
// refused with errno EISDIR, and anything else (a FIFO, which would hold the
// open or the read until a writer comes or goes, a device, a socket) with
// ENODEV, told by its type before it is opened for reading. Both stop at
// kMaxProfileBytes (seam/profile_seam.h): a file that the system knows to be
// larger is refused before any of it is read, and one that grows while it is
// read once one byte more has come; either way with errno EFBIG.

// Hands the file at `path` to `take` in pieces of at most 64 KB, in order,
// until `take` returns false or the file ends; false when the file cannot be
// opened or read, or is too large. Reads in constant memory.
bool readFileInPieces(const char* path, const std::function<bool(std::string_view)>& take);

// Appends the whole file at `path` to `bytes`; false when it cannot be opened
// or read (errno tells why), is too large (EFBIG; `bytes` is then as it was),
// or does not fit in memory (ENOMEM). Never throws.
//   readWholeFile("Tarvesk.ini", bytes) -> true, the file appended to `bytes`
//   readWholeFile("/dev/zero", bytes)   -> false, ENODEV, nothing read
//   readWholeFile(<a FIFO>, bytes)      -> false, ENODEV, at once, writer or none
bool readWholeFile(const char* path, std::string& bytes);

// The absolute form of a path, as the profile reader needs it: Windows looks
// for a bare file name in the Windows folder, not in the current directory.
//   absolutePath("Tarvesk.ini") -> "C:\\Payroll\\Tarvesk.ini" (run in C:\Payroll)
std::string absolutePath(const char* path);
