// win32_paths: file names as Windows holds them, in UTF-16, so that a folder
// named with characters outside the ANSI code page (工资-Nuñez-ő under code
// page 936, 工资表 under 1252) and a path longer than MAX_PATH still work.
//
//   widenUtf8("C:\\工资")                        -> L"C:\\工资"
//   toUtf8(L"C:\\工资")                          -> "C:\\工资"
//   fileSystemPath(L"C:\\<300 characters>")      -> L"\\\\?\\C:\\<300 characters>"
//   fileSystemPath(L"C:\\Payroll\\Tarvesk.ini")  -> unchanged (shorter than MAX_PATH)
//   shortPath(L"C:\\Nuñez-ő\\Tarvesk.ini")       -> L"C:\\NUEZ-~1\\Tarvesk.ini", or L"" when the
//                                                   volume keeps no short names
//   exactAnsi(L"C:\\工资")  -> "C:\\\xB9\xA4\xD7\xCA" under code page 936; "" under 1252
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Text in a code page (CP_UTF8, CP_ACP, 936) to UTF-16 and back, the one
// place where the program converts: "" for "", and for a text that the code
// page cannot convert at all.
//   widen(936, "\xD1\xF8\xC0\xCF") -> L"养老"      narrow(936, L"养老") -> "\xD1\xF8\xC0\xCF"
std::wstring widen(UINT codePage, std::string_view text);
std::string narrow(UINT codePage, std::wstring_view wide);

inline std::wstring widenUtf8(std::string_view utf8) { return widen(CP_UTF8, utf8); }
inline std::string toUtf8(std::wstring_view wide) { return narrow(CP_UTF8, wide); }

// The path as the W file functions (CreateFileW, FindFirstFileW, MoveFileExW,
// SetFileAttributesW, DeleteFileW, _wfopen) take it: a full path of MAX_PATH
// characters or more gets the "\\?\" prefix, which lifts their length limit on
// every Windows version. Other paths are returned as they are.
std::wstring fileSystemPath(const std::wstring& path);

// What a path names, told without opening it for reading: a file on a disk,
// a folder, or anything else (a device, a pipe, a socket; under Wine a Unix
// FIFO, which opens at once but holds a read while a writer holds it open).
// A path that does not exist, or that cannot be looked at, counts as a file:
// its open says why. `size`, where given, gets a file's size from its folder.
//   pathKind(L"C:\\Payroll\\Tarvesk.ini") -> PathKind::file
//   pathKind(L"C:\\Payroll")               -> PathKind::folder
//   pathKind(L"Z:\\dev\\zero"), pathKind(L"Z:\\tmp\\fifo") -> PathKind::other   (under Wine)
enum class PathKind { file, folder, other };
PathKind pathKind(const std::wstring& path, unsigned long long* size = nullptr);

// The short (8.3) form of a full path, without a "\\?\" prefix; "" when it has
// none. A file that does not exist yet gets its folder's short form followed
// by its own name.
std::wstring shortPath(const std::wstring& path);

// The path in the system's ANSI code page when every character converts and
// converts back exactly (no "?" and no best-fit substitute), and the result
// is shorter than MAX_PATH, which the A functions need; otherwise "".
std::string exactAnsi(const std::wstring& path);

// The folder that Windows keeps its own libraries in (GetSystemDirectoryW),
// and the Windows folder (GetWindowsDirectoryW); "" when unknown.
std::wstring systemDirectory();
std::wstring windowsDirectory();
