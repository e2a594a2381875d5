// gbk: the one place where the window's texts cross from code page 936 to
// UTF-16 and back. Code page 936 is named explicitly, never CP_ACP, so the
// window reads the same whatever the system's ANSI code page is.
//   widenGbk("\xD1\xF8\xC0\xCF") -> L"养老"      narrowToGbk(L"养老") -> "\xD1\xF8\xC0\xCF"
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32_paths.h"

inline constexpr UINT kGbkCodePage = 936;

inline std::wstring widenGbk(std::string_view gbk) { return widen(kGbkCodePage, gbk); }
inline std::string narrowToGbk(std::wstring_view wide) { return narrow(kGbkCodePage, wide); }
