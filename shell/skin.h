// skin: the skin step. Before the creation handler loads the configuration,
// the program makes sure that its skinning library lies beside it, binds the
// library's SkinH_AttachRes and hands it skin 11, so the window is first
// shown skinned. The refresh handler never repeats it.
//
//   std::string failure = applySkin("C:\\Payroll", kDefaultSkin);
//       // writes "C:\Payroll\SkinH_EL.dll" if no entry of that name exists,
//       // binds SkinH_AttachRes once, calls it with a copy of skin 11 and its
//       // exact size -> ""; or the text of the fatal error box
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

inline constexpr int kDefaultSkin = 11;
inline constexpr int kSkinCount = 33;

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

// Writes the carried library to "<runDirectory>\SkinH_EL.dll" unless a
// directory entry of that name exists (file or directory alike, never
// compared or replaced), then marks it hidden. Reports nothing: a file that
// cannot be written shows up when the library is bound.
void ensureSkinLibrary(const std::string& runDirectory);

// Loads the entry's library from the run directory, then by its bare name,
// and looks the function up; stores and returns the address. A library that
// cannot be loaded or lacks the function is unloaded again: the result is
// null and `failure` holds the error box's text, which names both.
FARPROC bindExternalFunction(ExternalFunction& entry, const std::string& runDirectory, std::string& failure);

// The skin step for skin `number` (1..33): "" once the skin is handed over,
// or the text of the fatal error box when the library cannot be bound.
// Throws std::bad_alloc when there is no memory for the copy of the skin.
std::string applySkin(const std::string& runDirectory, int number);

// Unloads every bound library; safe to call more than once.
void unloadExternalFunctions();
