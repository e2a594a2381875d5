// skinh_el_internal: what SkinH_EL.dll's own files share. These five include
// it, and nothing else does (the reader, skin_format, knows nothing of it):
//   skinh_el.cpp           the export, the CBT hook, the window procedure
//                          and the walk over the thread's windows
//   skinh_el_theme.cpp     the skin in force: its brush and fonts, and the
//                          drawing helpers that every painter uses
//   skinh_el_records.cpp   which windows are themed, the record that each one
//                          keeps, the subclassing and the fonts it swaps
//   skinh_el_controls.cpp  push buttons, group boxes and edit borders
//   skinh_el_caption.cpp   the caption bar and frame of top-level windows
//
// Everything runs on the one thread that attached the skin: the export, the
// CBT hook and the subclass procedures. So the state below needs no lock.
// Nothing here throws (the library builds without exceptions) and nothing
// allocates through the C++ runtime: the per-window records come from the
// process heap.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/gdi_scope.h"
#include "skinlib/skin_format.h"

namespace skinh_el {

constexpr int kMaxDrawnText = 512;  // longer captions and labels are cut

// ---- The skin in force (skinh_el_theme.cpp) ------------------------------------

struct Theme {
    Skin skin;
    HBRUSH faceBrush = nullptr;  // returned from WM_CTLCOLOR*, so it has to outlive the message
    HFONT font = nullptr;        // the skin's font, or null when it has none
    HFONT captionFont = nullptr;
    int systemDpi = 96;  // the DPI that captionFont and the system's metrics are for
    bool paintCaptions = false;
};

extern Theme* gTheme;
extern DWORD gThread;
extern HHOOK gHook;
// The user's high-contrast colours outrank any skin: while this is on, the
// skin is kept but nothing is drawn or set from it.
extern bool gHighContrast;

// Null when a brush or a font is refused.
Theme* createTheme(const Skin& skin);
void destroyTheme(Theme* theme);

// The skin's font, when it has one and is drawn at all.
inline HFONT skinFont() { return gTheme && !gHighContrast ? gTheme->font : nullptr; }

void* allocZeroed(size_t bytes);
void release(void* p);

inline COLORREF colourRef(Rgb c) { return RGB(c.red, c.green, c.blue); }

inline COLORREF colour(SkinColour role) { return colourRef(gTheme->skin.colour(role)); }

// Half of each: the look of a disabled label or border on its face.
inline COLORREF mixed(SkinColour role, SkinColour face) {
    return colourRef(mixColours(gTheme->skin.colour(role), gTheme->skin.colour(face)));
}

void fill(HDC dc, const RECT& r, COLORREF c);
void frame(HDC dc, const RECT& r, COLORREF c);

inline RECT inset(RECT r, int by) {
    InflateRect(&r, -by, -by);
    return r;
}

// The text and background colours of the skin's face; the face brush.
LRESULT controlColours(HDC dc);
// The client area in the skin's face colour.
void fillFace(HWND hwnd, HDC dc);
// The window's text, cut at kMaxDrawnText characters; the length.
int windowText(HWND hwnd, wchar_t (&buffer)[kMaxDrawnText]);

// ---- Which windows, and what each one keeps (skinh_el_records.cpp) -----------

enum class Kind : uint8_t { none, container, button, label, edit };

// One per subclassed window, freed at WM_NCDESTROY.
struct Themed {
    WNDPROC original;  // the procedure the window had before ours
    Kind kind;
    bool takesFont;     // gets the skin's font, when the skin has one
    bool ownFontKnown;  // ownFont holds what the window's owner last set
    bool settingFont;   // our own WM_SETFONT is on its way through
    bool hover;         // the mouse is over this push button
    bool active;        // the caption state that WM_NCACTIVATE last gave
    HFONT ownFont;
};

// True when `hwnd` carries kSkinNoThemeProperty or lies inside a window that
// does: a control that draws itself keeps its colours, and so does what it
// puts inside itself, such as an in-place editor.
bool optedOut(HWND hwnd);
// Kind::none for a window that is never themed.
Kind classify(HWND hwnd, DWORD style);

// The record of a window that our procedure serves.
Themed* themedOf(HWND hwnd);
// The record of a window that is ours: in the table, and the window still
// carries it as its property. A record whose window is gone without a
// WM_NCDESTROY reaching us, and whose handle now names another window, is
// dropped. A window that the table does not know costs no property read.
Themed* existingRecord(HWND hwnd);
// Off the window and out of the table.
void forget(HWND hwnd);

// The window with themedProc as its procedure, and its new record; null when
// that fails. `existing`: the window has been through its creation, so its
// font can be asked for. A window caught by the hook is still before
// WM_NCCREATE.
Themed* subclass(HWND hwnd, Kind kind, HWND parent, bool existing);

// The skin's font when it has one, otherwise the font the owner chose.
void refreshFont(HWND hwnd, Themed& t);

inline LRESULT pass(HWND hwnd, const Themed& t, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(t.original, hwnd, message, wParam, lParam);
}

// ---- Messages ------------------------------------------------------------------

// The procedure of every themed window (skinh_el.cpp).
LRESULT CALLBACK themedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Top-level windows and dialogs: face, control colours, caption (skinh_el_caption.cpp).
LRESULT onContainer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Themed& t);
// Push buttons and group boxes (skinh_el_controls.cpp).
LRESULT onButton(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Themed& t);
// An edit's one-pixel border in the skin's border colour (skinh_el_controls.cpp).
void paintEditBorder(HWND hwnd);

}  // namespace skinh_el
