// SkinH_EL.dll: the skinning library that the program loads at start.
//
// One export, undecorated, with the standard calling convention of the
// Windows API (the callee removes its 24 bytes of arguments):
//
//   int32_t SkinH_AttachRes(const void* skin, int32_t size, const char* password,
//                           int32_t, int32_t, int32_t);
//
//   skin, size  a .SHE skin (skinlib/FORMAT.md). It is read during the call
//               and copied: the caller may free the bytes once it returns.
//   password    and the three integers: ignored (the program passes "", 0, 0, 0).
//
//   -> 0 when the skin is applied; a SkinStatus (1..12) when the bytes are no
//      valid skin; kSkinNoResources or kSkinWrongThread. On any non-zero
//      result nothing has changed.
//
// The skin goes to the windows of the calling thread: those that exist now,
// and, through a CBT hook on that thread, every window created later. Known
// classes are subclassed, each window with its own saved procedure, and the
// subclass passes on everything it does not draw itself:
//
//   top-level windows with a caption, "#32770" dialogs   face, text colours of
//                                                        their controls, caption bar
//   "Button": push buttons                               drawn whole (face, hover,
//                                                        pressed, border, text, focus)
//   "Button": group boxes                                frame and title
//   "Button" (others), "Static", "Edit"                  the skin's font, if it has one;
//                                                        an Edit's border colour
//   anything else                                        never touched
//
// A window opts out by carrying the property kSkinNoThemeProperty (any
// non-null value). Neither it nor any window inside it (its children, theirs,
// and so on) is touched: a control that draws itself keeps its own colours,
// and an in-place editor that it sized for its own font and whose
// WM_CTLCOLOREDIT it answers keeps both. Windows that it merely owns (a
// message box, a popup) are themed as usual. The library looks for the
// property on a window and its parents when a skin is attached (every window
// that exists then), when a child window is created (its parents), and once
// a window created after the skin has handled WM_NCCREATE (the window
// itself). So set it in WM_NCCREATE at the latest, keep it for the window's
// life, and remove it in WM_NCDESTROY, as with every window property:
//
//   case WM_NCCREATE:  SetPropW(hwnd, kSkinNoThemeProperty, hwnd); ...
//   case WM_NCDESTROY: RemovePropW(hwnd, kSkinNoThemeProperty); ...
//
// A window already themed stays themed when it gets the property later.
//
// The controls of dialogs (message boxes among them) keep their fonts: a
// dialog is laid out for its own font, and another would clip its texts.
//
// High contrast (SystemParametersInfo SPI_GETHIGHCONTRAST) outranks the skin.
// While it is on, the skin is held but drawn nowhere: every window looks as
// it would without the library, in the user's system colours and with its
// owner's font. A switch while the program runs (WM_SETTINGCHANGE or
// WM_SYSCOLORCHANGE at a themed top-level window) restyles every window of
// the thread at once, either way. The call itself succeeds (0) as ever.
//
// A second call from the same thread replaces the skin and repaints; the old
// brushes and fonts are deleted. The library stays loaded once a skin is
// attached (FreeLibrary does not unload it), because the subclassed windows
// and the hook run its code for as long as they exist.
#pragma once

#include <cstdint>

// Results beyond the parse statuses of skin_format.h.
inline constexpr int32_t kSkinNoResources = 100;  // a brush, font or the hook was refused
inline constexpr int32_t kSkinWrongThread = 101;  // the skin belongs to another thread

// The window property that keeps a window and everything inside it unskinned.
inline constexpr wchar_t kSkinNoThemeProperty[] = L"SkinH_EL.NoTheme";

inline constexpr char kSkinLibraryName[] = "SkinH_EL.dll";
inline constexpr char kSkinAttachName[] = "SkinH_AttachRes";

#ifdef _WIN32
using SkinAttachFunction = int32_t(__stdcall*)(const void* skin, int32_t size, const char* password, int32_t, int32_t,
                                               int32_t);
#endif
