// layout_scale: the arithmetic that scales the window's 96-DPI layout. Pure
// and portable (no <windows.h>), so that it is tested natively.
//
// A scale is a layout DPI: a length of n pixels at 96 DPI becomes
// scaledPixels(n, dpi) pixels, rounded to the nearest pixel, halves up. At 96
// every length stays as it is. Runs of lengths (the grid's columns) are
// scaled at their edges, so that their sum is the scaled sum, whatever the
// rounding of each:
//   scaledPixels(60, 96)  -> 60      scaledPixels(60, 120) -> 75
//   scaledPixels(5, 144)  -> 8       scaledPixels(1, 144)  -> 2
//   scaledSpan(60, 60, 120) -> 75    (from 60*1.25 = 75 to 120*1.25 = 150)
//
// The scale starts at the display's DPI and is raised where the fonts need
// more room (dpiToFit), and lowered where the window would not fit the screen
// (largestDpiWithin), the fonts then shrinking with it:
//   dpiToFit(96, 70, 60, 5) -> 122: the smallest scale at which a 60-pixel
//                              box less 5 pixels holds 70 pixels (at 122 the
//                              box has 76 whole pixels, the 5 become 6)
//   largestDpiWithin(144, 1165, 1280) -> 105: 1165 * 105 / 96 = 1274 fits 1280
#pragma once

constexpr int kBaseDpi = 96;
// A window is laid out at no smaller and no larger scale than these: beyond
// them texts become unreadable or a window larger than any screen.
constexpr int kSmallestLayoutDpi = 24;
constexpr int kLargestLayoutDpi = 1920;
// The display scales that Windows offers a monitor, 100 % to 500 %: a
// WM_DPICHANGED outside them is no monitor's, and is ignored.
constexpr int kSmallestDisplayDpi = 96;
constexpr int kLargestDisplayDpi = 480;

// n pixels at 96 DPI, at `dpi`; halves round up. For n >= 0 and dpi >= 0.
constexpr int scaledPixels(int n, int dpi) {
    return static_cast<int>((static_cast<long long>(n) * dpi + kBaseDpi / 2) / kBaseDpi);
}

// The length at `dpi` of the span from `start` to `start + length` at 96 DPI,
// with both ends rounded as scaledPixels rounds them.
constexpr int scaledSpan(int start, int length, int dpi) {
    return scaledPixels(start + length, dpi) - scaledPixels(start, dpi);
}

// The fewest whole pixels that any span of `box` pixels at 96 DPI can have at
// `dpi`: edge rounding gives some spans a pixel less than others.
constexpr int narrowestSpan(int box, int dpi) { return static_cast<int>(static_cast<long long>(box) * dpi / kBaseDpi); }

// The smallest scale from `dpi` up at which a box of `box` pixels at 96 DPI,
// less `reserved` pixels at 96 DPI (scaled) and `fixed` pixels (not scaled),
// holds `need` pixels. `dpi` itself when the box already holds them; at most
// kLargestLayoutDpi.
constexpr int dpiToFit(int dpi, int need, int box, int reserved, int fixed = 0) {
    int d = dpi;
    while (d < kLargestLayoutDpi && narrowestSpan(box, d) - scaledPixels(reserved, d) - fixed < need) ++d;
    return d;
}

// The largest scale up to `dpi` at which `length` pixels at 96 DPI fit in
// `room` pixels; kSmallestLayoutDpi when none does.
constexpr int largestDpiWithin(int dpi, int length, int room) {
    int d = dpi;
    while (d > kSmallestLayoutDpi && scaledPixels(length, d) > room) --d;
    return d;
}

// A font height in logical units (a LOGFONT's lfHeight, negative for a
// character height) made for `fromDpi`, for a scale of `toDpi`; halves away
// from zero. The same height when the two are equal.
constexpr int scaledFontHeight(int height, int toDpi, int fromDpi) {
    if (toDpi == fromDpi || fromDpi <= 0) return height;
    const long long scaled = static_cast<long long>(height < 0 ? -height : height) * toDpi;
    const int magnitude = static_cast<int>((scaled + fromDpi / 2) / fromDpi);
    return height < 0 ? -(magnitude > 0 ? magnitude : 1) : magnitude;
}
