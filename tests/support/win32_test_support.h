// win32_test_support: what the tests of windows share.
//
//   pumpMessages();                               // runs every queued message
//   sendFromAnotherThread(hwnd, msg, w, l)         // as another program's send arrives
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

// What `hwnd` answers when another thread sends it the message; this thread
// runs its messages meanwhile, as a window's own thread does. 0 when it gave
// no answer within 10 seconds.
struct SentCall {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

inline DWORD WINAPI sendCall(void* call) {
    auto* c = static_cast<SentCall*>(call);
    c->result = SendMessageW(c->hwnd, c->msg, c->wParam, c->lParam);
    return 0;
}

inline LRESULT sendFromAnotherThread(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SentCall call{hwnd, msg, wParam, lParam, 0};
    const HANDLE thread = CreateThread(nullptr, 0, sendCall, &call, 0, nullptr);
    if (!thread) return 0;
    const DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        pumpMessages();
        if (GetTickCount() - start > 10000) break;
    }
    pumpMessages();
    CloseHandle(thread);
    return call.result;
}

// The tests run under Wine, where the build's Unix paths lie on drive Z:.
inline std::string hostPath(const std::string& path) { return !path.empty() && path[0] == '/' ? "Z:" + path : path; }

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

    const std::vector<uint32_t>& pixels() const { return pixels_; }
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

// High contrast as a module sees it. Wine reports it always off and ignores
// SPI_SETHIGHCONTRAST, so the tests answer the question themselves: the
// scope points `module`'s import of SystemParametersInfoW at a stand-in
// that says "on" (or "off") and puts the real one back at its end.
//
//   FakeHighContrast hc(GetModuleHandleW(nullptr), true);   // SPI_GETHIGHCONTRAST -> on
class FakeHighContrast {
public:
    FakeHighContrast(HMODULE module, bool on) {
        answer() = on;
        slot_ = importSlot(module, "SystemParametersInfoW");
        if (!slot_) return;
        real() = reinterpret_cast<Function>(*slot_);
        write(reinterpret_cast<void*>(&standIn));
    }
    ~FakeHighContrast() {
        if (slot_) write(reinterpret_cast<void*>(real()));
    }
    FakeHighContrast(const FakeHighContrast&) = delete;
    FakeHighContrast& operator=(const FakeHighContrast&) = delete;
    bool patched() const { return slot_ != nullptr; }

private:
    using Function = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);

    static bool& answer() {
        static bool on = false;
        return on;
    }
    static Function& real() {
        static Function f = nullptr;
        return f;
    }
    static BOOL WINAPI standIn(UINT action, UINT size, PVOID data, UINT flags) {
        if (action != SPI_GETHIGHCONTRAST || !data) return real()(action, size, data, flags);
        auto* hc = static_cast<HIGHCONTRASTW*>(data);
        hc->dwFlags = answer() ? HCF_HIGHCONTRASTON : 0;
        hc->lpszDefaultScheme = nullptr;
        return TRUE;
    }

    // The import address table entry of user32's `name` in `module`.
    static void** importSlot(HMODULE module, const char* name) {
        auto* base = reinterpret_cast<BYTE*>(module);
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!dir.VirtualAddress) return nullptr;
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA(reinterpret_cast<char*>(base + d->Name), "user32.dll") != 0) continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
                base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (lstrcmpA(reinterpret_cast<char*>(byName->Name), name) == 0) {
                    return reinterpret_cast<void**>(&slots->u1.Function);
                }
            }
        }
        return nullptr;
    }

    void write(void* value) {
        DWORD old = 0;
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
        *slot_ = value;
        VirtualProtect(slot_, sizeof(void*), old, &old);
    }

    void** slot_ = nullptr;
};
