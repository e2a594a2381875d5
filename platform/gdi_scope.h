// gdi_scope: device contexts and GDI objects that are given back on every
// way out of a scope, so that an early return cannot leak one or leave a DC
// holding an object that is about to be deleted. Windows only; header only.
//
//   MemoryDc dc;                            // CreateCompatibleDC(nullptr) ... DeleteDC
//   if (!dc) return;
//   Selected font(dc, g.fonts.text);        // SelectObject ... SelectObject(old)
//   font.select(g.fonts.cjk);               // another, the first one still restored
//   WindowDc screen(nullptr);               // GetDC(nullptr) ... ReleaseDC
//   GdiObject<HFONT> made(CreateFontIndirectW(&lf));  // ... DeleteObject
// Declare an object before the DC that it is selected into: the DC lets go
// of it first.
#pragma once

#include <windows.h>

// A memory DC, compatible with `like` (the screen where null).
class MemoryDc {
public:
    explicit MemoryDc(HDC like = nullptr) : dc_(CreateCompatibleDC(like)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// A window's DC (the screen's for a null window), from GetDC; given flags,
// from GetDCEx; for the whole window, caption and frame included, from
// GetWindowDC.
class WindowDc {
public:
    struct WholeWindow {};
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(HWND window, DWORD flags) : window_(window), dc_(GetDCEx(window, nullptr, flags)) {}
    WindowDc(HWND window, WholeWindow) : window_(window), dc_(GetWindowDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a DC; the DC's own object goes back at the end,
// however many others select() put in between. A null object selects
// nothing.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected() {
        if (old_) SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    void select(HGDIOBJ object) {
        const HGDIOBJ was = SelectObject(dc_, object);
        if (!old_) old_ = was;
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A GDI object that this scope made and deletes.
template <typename Handle>
class GdiObject {
public:
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() {
        if (handle_) DeleteObject(handle_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    operator Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Deletes the object held and holds another.
    void reset(Handle handle) {
        if (handle_) DeleteObject(handle_);
        handle_ = handle;
    }
    // Keeps the object past the scope: the caller owns it now.
    Handle release() {
        const Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};
