// platform: the small seam between the portable core and the machine.
//
// Two readers meet the ProfileReader contract of calc/calc.h:
//   readProfileWin32   the platform's own GetPrivateProfileStringA (Windows only);
//   readProfileNative  our own reader, written to the same observable rules:
//     - CR, LF and CRLF all end a line; blanks are trimmed around names and values;
//     - a line "[name]" opens a section (the last "]" on the line closes the name);
//     - "key = value" gives a key; a line without "=" is a key with no value ("");
//     - names match with ASCII case ignored; the first matching section wins,
//       and within it the first matching key;
//     - one pair of matching quotes ('...' or "...") around a value is removed;
//     - a value is cut to its first 10,239 bytes;
//     - a file that starts with a UTF-8 or UTF-16 byte-order mark is decoded
//       and its names and values are seen in code page 936.
//   readProfileNative("一档费率", "养老.单位", "Tarvesk.ini") -> "0.16"
#pragma once

#include <string>
#include <string_view>

#include "calc/calc.h"

std::string readProfileNative(const char* section, const char* key, const char* path);
#ifdef _WIN32
std::string readProfileWin32(const char* section, const char* key, const char* path);
#endif

// The reader that the program uses on this platform.
ProfileReader platformProfileReader();

// Code page 936 bytes to UTF-8, for printing. Bytes that are not GBK become U+FFFD.
//   "\xD1\xF8\xC0\xCF" -> "养老"
std::string gbkToUtf8(std::string_view gbk);
