// skin: the skin step. Before the creation handler loads the configuration,
// the program makes sure that its skinning library lies beside it, binds the
// library's SkinH_AttachRes and hands it skin 11, so the window is first
// shown skinned. The refresh handler never repeats it.
//
//   applySkin(kDefaultSkin);      // writes "<run directory>\SkinH_EL.dll" if
//                                 // no entry of that name exists, binds
//                                 // SkinH_AttachRes once, calls it with a
//                                 // copy of skin 11 and its exact size
//   ...
//   unloadExternalFunctions();    // FreeLibrary at shutdown (and after a
//                                 // fatal error) if the library was bound
//
// The library and the 33 skins are carried in Tarvesk.exe as resources. The
// program never reads into a skin: it copies it and passes it on.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr int kDefaultSkin = 11;
inline constexpr int kSkinCount = 33;

// One function of an outside library, bound at its first call.
struct ExternalFunction {
    const char* libraryName;    // "SkinH_EL.dll"
    const char* functionName;   // "SkinH_AttachRes"
    HMODULE library = nullptr;  // none until bound
    FARPROC address = nullptr;  // none until bound
};

// SkinH_AttachRes(skin, size, "", 0, 0, 0): stdcall, the callee removes its
// 24 bytes of arguments. Its result is ignored.
using SkinAttachFunction = int32_t(WINAPI*)(const void* skin, int32_t size, const char* text, int32_t, int32_t,
                                             int32_t);

// Bytes carried as resources of the running module; {nullptr, 0} when absent.
struct CarriedBytes {
    const void* data;
    DWORD size;
};
CarriedBytes carriedSkinLibrary();
CarriedBytes carriedSkin(int number);  // 1..33

// Writes the carried library to "<run directory>\SkinH_EL.dll" unless a
// directory entry of that name exists (file or directory alike, never
// compared or replaced), then marks it hidden. Reports nothing: a file that
// cannot be written shows up when the library is bound.
void ensureSkinLibrary();

// Loads the entry's library from the run directory, then by its bare name,
// and looks the function up; stores and returns the address. A library that
// cannot be loaded or lacks the function is unloaded again and ends the
// program with a fatal error that names both.
FARPROC bindExternalFunction(ExternalFunction& entry);

// The skin step for skin `number` (1..33). Fatal errors only: no memory for
// the copy, or a library that cannot be bound.
void applySkin(int number);

// Unloads every bound library; safe to call more than once.
void unloadExternalFunctions();
