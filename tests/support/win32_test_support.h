// win32_test_support: what the tests of windows share.
//
//   pumpMessages();                               // runs every queued message
//   Snapshot s(hwnd, WM_PRINTCLIENT);             // the client area as drawn
//   s.at(3, 4) -> RGB(255, 255, 255)
//   hostPath("/tmp/x.she") -> "Z:/tmp/x.she"      // the build's Unix path under Wine
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

inline void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The tests run under Wine, where the build's Unix paths lie on drive Z:.
inline std::string hostPath(const std::string& path) {
    return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

// A window's client area as `message` (WM_PRINTCLIENT or WM_ERASEBKGND)
// draws it onto white, one 0x00RRGGBB value a pixel.
class Snapshot {
public:
    Snapshot(HWND hwnd, UINT message = WM_PRINTCLIENT) {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        width_ = rc.right;
        height_ = rc.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width_ > 0 ? width_ : 1;
        bi.bmiHeader.biHeight = -(height_ > 0 ? height_ : 1);  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP dib = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (dib) {
            const HGDIOBJ old = SelectObject(dc, dib);
            RECT all{0, 0, width_, height_};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            SendMessageW(hwnd, message, reinterpret_cast<WPARAM>(dc), message == WM_PRINTCLIENT ? PRF_CLIENT : 0);
            GdiFlush();
            const auto* p = static_cast<const uint32_t*>(bits);
            pixels_.assign(p, p + static_cast<size_t>(width_) * static_cast<size_t>(height_));
            SelectObject(dc, old);
            DeleteObject(dib);
        }
        if (dc) DeleteDC(dc);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF at(int x, int y) const {
        const uint32_t p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    bool contains(COLORREF c) const {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (at(x, y) == c) return true;
            }
        }
        return false;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};
