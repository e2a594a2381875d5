// gbk: the one place where the window's texts cross from code page 936 to
// UTF-16 and back. Code page 936 is named explicitly, never CP_ACP, so the
// window reads the same whatever the system's ANSI code page is.
//   widenGbk("\xD1\xF8\xC0\xCF") -> L"养老"      narrowToGbk(L"养老") -> "\xD1\xF8\xC0\xCF"
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

inline constexpr UINT kGbkCodePage = 936;

inline std::wstring widenGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    const int n = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
    return wide;
}

inline std::string narrowToGbk(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n =
        WideCharToMultiByte(kGbkCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string gbk(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(kGbkCodePage, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), n, nullptr,
                            nullptr);
    }
    return gbk;
}
