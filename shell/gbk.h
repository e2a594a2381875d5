// gbk: the one place where the window's texts cross from code page 936 to
// UTF-16 and back. Code page 936 is named explicitly, never CP_ACP, so the
// window reads the same whatever the system's ANSI code page is.
// A note text's escape (seam/note_text.h) widens to the character that it
// holds, which code page 936 lacks: a note quotes the file as it is written.
//   widenGbk("\xD1\xF8\xC0\xCF") -> L"养老"      narrowToGbk(L"养老") -> "\xD1\xF8\xC0\xCF"
//   widenGbk("\x81\x7F\xB2\x7F\x81\x80\x83\xB2" "0.16") -> L"²0.16"
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32_paths.h"
#include "seam/note_text.h"

inline constexpr UINT kGbkCodePage = 936;

inline std::wstring widenGbk(std::string_view gbk) {
    if (!note::mayHoldEscape(gbk)) return widen(kGbkCodePage, gbk);
    std::wstring out;
    note::forEachPiece(
        gbk, [&out](std::string_view run) { out += widen(kGbkCodePage, run); },
        [&out](const note::Escape& e) {
            char32_t c = note::character(e);
            if (c >= 0x10000) {
                out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
                c = 0xDC00 + ((c - 0x10000) & 0x3FF);
            }
            out += static_cast<wchar_t>(c);
        });
    return out;
}
inline std::string narrowToGbk(std::wstring_view wide) { return narrow(kGbkCodePage, wide); }
