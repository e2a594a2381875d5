// Which windows are themed, and the record that each one keeps: found in a
// table of our own, carried as a window property, freed at WM_NCDESTROY.
#include "skinlib/skinh_el.h"
#include "skinlib/skinh_el_internal.h"

namespace skinh_el {
namespace {

// Where a subclassed window keeps its Themed record.
constexpr wchar_t kThemedProperty[] = L"SkinH_EL.Themed";

bool sameName(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        wchar_t x = *a;
        wchar_t y = *b;
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

bool hasClass(HWND hwnd, const wchar_t* name) {
    wchar_t buffer[64];
    return hwnd && GetClassNameW(hwnd, buffer, 64) > 0 && sameName(buffer, name);
}

// ---- The records of the subclassed windows -----------------------------------
//
// Every message to a subclassed window starts by finding its record. Under
// Wine each GetPropW is a round trip to the server, and a start takes some
// hundreds of messages, so the records are found in a table of our own: open
// addressing keyed by the window handle, with linear probing, where a removal
// moves the entries behind it back (no tombstones). The window property stays
// as the mark that a window is ours, read only to confirm a record that the
// table holds (existingRecord).
class Records {
public:
    Themed* find(HWND hwnd) const {
        if (count_ == 0) return nullptr;
        for (std::size_t i = home(hwnd);; i = next(i)) {
            if (slots_[i].hwnd == hwnd) return slots_[i].themed;
            if (!slots_[i].hwnd) return nullptr;
        }
    }

    // False when there is no memory for it.
    bool insert(HWND hwnd, Themed* themed) {
        if ((count_ + 1) * 4 > capacity_ * 3 && !grow()) return false;
        std::size_t i = home(hwnd);
        while (slots_[i].hwnd && slots_[i].hwnd != hwnd) i = next(i);
        if (!slots_[i].hwnd) ++count_;
        slots_[i] = {hwnd, themed};
        return true;
    }

    // The record that was kept for hwnd, taken out of the table; or null.
    Themed* remove(HWND hwnd) {
        if (count_ == 0) return nullptr;
        std::size_t hole = home(hwnd);
        while (slots_[hole].hwnd != hwnd) {
            if (!slots_[hole].hwnd) return nullptr;
            hole = next(hole);
        }
        Themed* const themed = slots_[hole].themed;
        // An entry behind the hole moves into it unless its home lies
        // (cyclically) after the hole, where a lookup would not pass the hole.
        for (std::size_t i = next(hole); slots_[i].hwnd; i = next(i)) {
            const std::size_t h = home(slots_[i].hwnd);
            const bool staysPut = hole < i ? (hole < h && h <= i) : (hole < h || h <= i);
            if (staysPut) continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole] = {};
        --count_;
        return themed;
    }

private:
    struct Slot {
        HWND hwnd;
        Themed* themed;
    };

    std::size_t home(HWND hwnd) const {
        // Fibonacci hashing: handles differ mostly in their low bits.
        const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
        return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & (capacity_ - 1);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (capacity_ - 1); }

    bool grow() {
        const std::size_t capacity = capacity_ ? capacity_ * 2 : 32;
        Slot* const slots = static_cast<Slot*>(allocZeroed(capacity * sizeof(Slot)));
        if (!slots) return false;
        Slot* const old = slots_;
        const std::size_t oldCapacity = capacity_;
        slots_ = slots;
        capacity_ = capacity;
        count_ = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].hwnd) insert(old[i].hwnd, old[i].themed);
        release(old);
        return true;
    }

    Slot* slots_ = nullptr;
    std::size_t capacity_ = 0;  // a power of two
    std::size_t count_ = 0;
};

Records gRecords;

void setFont(HWND hwnd, Themed& t, HFONT font, bool redraw) {
    t.settingFont = true;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    t.settingFont = false;
}

}  // namespace

bool optedOut(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (GetPropW(h, kSkinNoThemeProperty)) return true;
        // GetParent of a window that is no child gives its owner, which it
        // does not lie inside.
        if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) return false;
    }
    return false;
}

Kind classify(HWND hwnd, DWORD style) {
    wchar_t name[64];
    if (!GetClassNameW(hwnd, name, 64)) return Kind::none;
    if (sameName(name, L"Button")) return Kind::button;
    if (sameName(name, L"Static")) return Kind::label;
    if (sameName(name, L"Edit")) return Kind::edit;
    if (sameName(name, L"#32770")) return Kind::container;
    // Other top-level windows only when they have a caption: that leaves out
    // menus, tooltips and the system's hidden helper windows.
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION) return Kind::container;
    return Kind::none;
}

Themed* themedOf(HWND hwnd) { return gRecords.find(hwnd); }

Themed* existingRecord(HWND hwnd) {
    Themed* const t = gRecords.find(hwnd);
    if (!t) return nullptr;
    if (GetPropW(hwnd, kThemedProperty) == t) return t;
    release(gRecords.remove(hwnd));
    return nullptr;
}

void forget(HWND hwnd) {
    RemovePropW(hwnd, kThemedProperty);
    gRecords.remove(hwnd);
}

Themed* subclass(HWND hwnd, Kind kind, HWND parent, bool existing) {
    if (Themed* t = existingRecord(hwnd)) return t;
    Themed* t = static_cast<Themed*>(allocZeroed(sizeof(Themed)));
    if (!t) return nullptr;
    t->kind = kind;
    // Dialogs are laid out in units of their own font: a different one
    // would clip their texts.
    t->takesFont = kind != Kind::container && !hasClass(parent ? GetAncestor(parent, GA_ROOT) : nullptr, L"#32770");
    if (existing) {
        if (t->takesFont) {
            t->ownFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
            t->ownFontKnown = true;
        }
        t->active = GetActiveWindow() == hwnd;
    }
    // The record goes in first: the new procedure can be called at once.
    if (!gRecords.insert(hwnd, t) || !SetPropW(hwnd, kThemedProperty, t)) {
        gRecords.remove(hwnd);
        release(t);
        return nullptr;
    }
    t->original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(themedProc)));
    if (!t->original) {
        forget(hwnd);
        release(t);
        return nullptr;
    }
    return t;
}

void refreshFont(HWND hwnd, Themed& t) {
    if (!t.takesFont || !t.ownFontKnown) return;
    const HFONT wanted = skinFont() ? skinFont() : t.ownFont;
    if (reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)) != wanted) setFont(hwnd, t, wanted, false);
}

}  // namespace skinh_el
