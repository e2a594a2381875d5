// fonts: the window's fonts, able to show Chinese on any system.
//
// The texts are Chinese, but on a system whose ANSI code page is not 936 the
// stock fonts (Tahoma, MS Shell Dlg, Segoe UI) have no Chinese glyphs, and
// font linking does not always fill the gap (Wine outside a Chinese locale
// draws boxes). Asking for the same face and size with the GB2312 character
// set lets the font mapper pick a face that has them; on a Chinese system the
// stock fonts already carry that character set and nothing changes.
#pragma once

#include <windows.h>

// A new font like `base`, with the GB2312 character set. The caller deletes it.
inline HFONT createChineseFont(HFONT base) {
    LOGFONTW lf = {};
    if (!GetObjectW(base, sizeof lf, &lf)) return nullptr;
    lf.lfCharSet = GB2312_CHARSET;
    return CreateFontIndirectW(&lf);
}

// The stock DEFAULT_GUI_FONT, with the GB2312 character set. Made once and
// kept for the life of the process.
inline HFONT defaultGuiFont() {
    static const HFONT font = [] {
        const HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        const HFONT chinese = createChineseFont(stock);
        return chinese ? chinese : stock;
    }();
    return font;
}
