// skin: the skin step. Before the creation handler loads the configuration,
// the program makes sure that its skinning library lies beside it, binds the
// library's SkinH_AttachRes and hands it skin 11, so the window is first
// shown skinned. The refresh handler never repeats it.
//
//   std::wstring failure = applySkin(L"C:\\Payroll", kDefaultSkin);
//       // writes "C:\Payroll\SkinH_EL.dll" if no entry of that name exists,
//       // binds SkinH_AttachRes once, calls it with a copy of skin 11 and its
//       // exact size -> L""; or the text of the fatal error box
//   ...
//   unloadExternalFunctions();    // FreeLibrary at shutdown (and after a
//                                 // fatal error) if the library was bound
//
// The library and the 33 skins are carried in Tarvesk.exe as resources. The
// program never reads into a skin: it copies it and passes it on.
#pragma once

#include <windows.h>

#include <string>

#include "skinlib/skinh_el.h"

// The skins that the build carries, counted from its list of skin sources.
#ifndef TARVESK_SKIN_COUNT
#error "TARVESK_SKIN_COUNT comes from the build: the number of skins that it carries"
#endif
inline constexpr int kSkinCount = TARVESK_SKIN_COUNT;
inline constexpr int kDefaultSkin = 11;
static_assert(kDefaultSkin >= 1 && kDefaultSkin <= kSkinCount, "the first skin shown is one that the build carries");

// One function of an outside library, bound at its first call.
struct ExternalFunction {
    const char* libraryName;    // kSkinLibraryName, "SkinH_EL.dll"
    const char* functionName;   // kSkinAttachName, "SkinH_AttachRes"
    HMODULE library = nullptr;  // none until bound
    FARPROC address = nullptr;  // none until bound
};

// Bytes carried as resources of the running module; {nullptr, 0} when absent.
struct CarriedBytes {
    const void* data;
    DWORD size;
};
CarriedBytes carriedSkinLibrary();
CarriedBytes carriedSkin(int number);  // 1..33

// Makes sure "<runDirectory>\SkinH_EL.dll" holds the carried library when no
// other entry of that name is there. Reports nothing: a file that cannot be
// written shows up when the library is bound.
//  - No entry: the library is written under a temporary name of its own
//    (created new, never opened through an existing entry or link), marked
//    hidden, and moved to the final name without replacing anything, so that
//    the name only ever holds the whole library. Two first starts at once
//    each write their own copy and one of them wins the move.
//  - An entry that is empty, or whose bytes are a strict beginning of the
//    carried library, can only be an interrupted write of ours when it is a
//    regular file under this one name (opened as itself, not through a link:
//    no reparse point, one link) and not read-only: it is replaced in the
//    same way, by a move that replaces the name alone; no attribute of it
//    is changed.
//  - Any other entry (a file, a link to one, or a directory) is left as it
//    is: never compared beyond that, written, hidden or deleted.
void ensureSkinLibrary(const std::wstring& runDirectory);

// Loads the entry's library from the run directory, and failing that from the
// system's folder and then the Windows folder, each by its full path (never
// through the search path, where a planted library could wait); looks the
// function up; stores and returns the address. A library that cannot be
// loaded or lacks the function is unloaded again: the result is null and
// `failure` holds the error box's text, which names both, gives the full path
// and says what to do: for a library that another program holds open with no
// sharing, to close that program or restart the computer; for any other
// entry, to delete it.
FARPROC bindExternalFunction(ExternalFunction& entry, const std::wstring& runDirectory, std::wstring& failure);

// The skin step for skin `number` (1..33): L"" once the skin is handed over,
// or the text of the fatal error box when the library cannot be bound.
// Throws std::bad_alloc when there is no memory for the copy of the skin.
std::wstring applySkin(const std::wstring& runDirectory, int number);

// Unloads every bound library; safe to call more than once.
void unloadExternalFunctions();
