// resources: the numbers that Tarvesk.exe's resource scripts and its code
// share. Plain #defines, because the resource compiler reads this file too.
//   TARVESK_SKIN_LIBRARY RCDATA "SkinH_EL.dll"   the library's bytes
//   1 SKIN "skin01.she" ... 33 SKIN "skin33.she" the skins, by number
#pragma once

#define TARVESK_SKIN_LIBRARY 100

#ifndef RC_INVOKED
inline constexpr int kSkinLibraryResource = TARVESK_SKIN_LIBRARY;
inline constexpr char kSkinResourceType[] = "SKIN";
#endif
