// SkinH_EL.dll. The contract is in skinh_el.h, the skin format in FORMAT.md;
// skinh_el_internal.h says which file does what. Here: the export, the hook
// that catches new windows, the walk over the windows that exist, and the
// procedure that every themed window gets.
#include "skinlib/skinh_el.h"

#include "platform/win32_fonts.h"
#include "skinlib/skin_format.h"
#include "skinlib/skinh_el_internal.h"

namespace skinh_el {
namespace {

HWND parentOf(HWND hwnd, DWORD style) { return (style & WS_CHILD) ? GetParent(hwnd) : nullptr; }

void themeExisting(HWND hwnd) {
    if (GetWindowThreadProcessId(hwnd, nullptr) != gThread) return;
    // A window themed under the last skin takes this one's font whatever it
    // says now: the last skin's font is about to be deleted.
    if (Themed* t = existingRecord(hwnd)) {
        refreshFont(hwnd, *t);
        return;
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const Kind kind = classify(hwnd, style);
    // The kind first: it is known here, while each property read of
    // optedOut asks the window server.
    if (kind == Kind::none || optedOut(hwnd)) return;
    const HWND parent = parentOf(hwnd, style);
    if (Themed* t = subclass(hwnd, kind, parent, true)) refreshFont(hwnd, *t);
}

BOOL CALLBACK themeChild(HWND hwnd, LPARAM) {
    themeExisting(hwnd);
    return TRUE;
}

BOOL CALLBACK themeTopLevel(HWND hwnd, LPARAM) {
    themeExisting(hwnd);
    EnumChildWindows(hwnd, themeChild, 0);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

// High contrast switched on or off: every window of the thread takes its
// look anew (fonts swapped, everything repainted, frames included). Each
// top-level window hears of the switch; the first one does the work.
void followHighContrast() {
    const bool on = highContrastOn();
    if (on == gHighContrast || !gThread) return;
    gHighContrast = on;
    EnumThreadWindows(gThread, themeTopLevel, 0);
}

}  // namespace

LRESULT CALLBACK themedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Themed* record = themedOf(hwnd);
    if (!record) return DefWindowProcW(hwnd, message, wParam, lParam);  // cannot happen: the record goes first
    Themed& t = *record;
    if (message == WM_NCDESTROY) {
        const LRESULT result = pass(hwnd, t, message, wParam, lParam);
        forget(hwnd);
        // Put the old procedure back only if nobody subclassed on top of us.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == themedProc) {
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.original));
        }
        release(record);
        return result;
    }
    if (message == WM_NCCREATE) {
        const LRESULT result = pass(hwnd, t, message, wParam, lParam);
        // The hook caught the window before it could opt out; it may have
        // done so just now. Then it gets its own procedure back, or, when
        // someone subclassed on top of ours meanwhile, ours only passes on.
        if (GetPropW(hwnd, kSkinNoThemeProperty)) {
            if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == themedProc) {
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.original));
                forget(hwnd);
                release(record);
            } else {
                t.kind = Kind::none;
                t.takesFont = false;
            }
        }
        return result;
    }
    if (!gTheme) return pass(hwnd, t, message, wParam, lParam);

    if (t.takesFont) {
        if (message == WM_SETFONT && !t.settingFont) {
            // The owner's choice is kept, to give back if a skin without a
            // font comes next; the control gets the skin's.
            t.ownFont = reinterpret_cast<HFONT>(wParam);
            t.ownFontKnown = true;
            if (skinFont()) wParam = reinterpret_cast<WPARAM>(skinFont());
            return pass(hwnd, t, message, wParam, lParam);
        }
        if (message == WM_CREATE) {
            const LRESULT result = pass(hwnd, t, message, wParam, lParam);
            if (result != -1) {
                if (!t.ownFontKnown) {
                    t.ownFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
                    t.ownFontKnown = true;
                }
                refreshFont(hwnd, t);
            }
            return result;
        }
    }

    if (message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE) {
        const LRESULT result = pass(hwnd, t, message, wParam, lParam);
        followHighContrast();
        return result;
    }
    if (gHighContrast) return pass(hwnd, t, message, wParam, lParam);

    switch (t.kind) {
        case Kind::container: return onContainer(hwnd, message, wParam, lParam, t);
        case Kind::button: return onButton(hwnd, message, wParam, lParam, t);
        case Kind::edit:
            if (message == WM_NCPAINT) {
                const LRESULT result = pass(hwnd, t, message, wParam, lParam);
                paintEditBorder(hwnd);
                return result;
            }
            break;
        case Kind::label:
        case Kind::none: break;
    }
    return pass(hwnd, t, message, wParam, lParam);
}

namespace {

// Windows created from now on, caught before their first message so that
// they never show unskinned.
LRESULT CALLBACK cbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && gTheme) {
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        const HWND parent = (cs->style & WS_CHILD) ? cs->hwndParent : nullptr;
        const Kind kind = classify(hwnd, cs->style);
        // The window itself can opt out only later, in its WM_NCCREATE.
        if (kind != Kind::none && !(parent && optedOut(parent))) subclass(hwnd, kind, parent, false);
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

// Subclassed windows and the hook call into this module for as long as they
// live, which can be after the program's FreeLibrary: keep it loaded.
void pinModule() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pinModule), &self);
}

int32_t attachSkin(const void* bytes, int32_t size) {
    const SkinParseResult parsed = parseSkin(bytes, size);
    if (parsed.status != SkinStatus::ok) return static_cast<int32_t>(parsed.status);
    const DWORD thread = GetCurrentThreadId();
    if (gThread && gThread != thread) return kSkinWrongThread;

    Theme* fresh = createTheme(parsed.skin);
    if (!fresh) return kSkinNoResources;
    gHighContrast = highContrastOn();
    if (!gHook) {
        gHook = SetWindowsHookExW(WH_CBT, cbtProc, nullptr, thread);
        if (!gHook) {
            destroyTheme(fresh);
            return kSkinNoResources;
        }
        gThread = thread;
        pinModule();
    }
    Theme* old = gTheme;
    gTheme = fresh;
    // Fonts are swapped before the old skin's are deleted.
    EnumThreadWindows(thread, themeTopLevel, 0);
    destroyTheme(old);
    return 0;
}

}  // namespace
}  // namespace skinh_el

extern "C" __declspec(dllexport) int32_t
    __stdcall SkinH_AttachRes(const void* skin, int32_t size, const char*, int32_t, int32_t, int32_t) {
    return skinh_el::attachSkin(skin, size);
}
