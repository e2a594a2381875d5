/*
 * Checks the layout scaling helpers against worked figures: lengths given at 96 DPI scale to the
 * nearest pixel, columns placed edge to edge keep their scaled total, the scale rises just enough
 * for text to fit a box and falls until the window fits the screen, and font heights keep their
 * sign. Each test runs a table of cases through one helper and streams the case's label into the
 * failure message.
 */
#include "shell/layout_scale.h"

#include <gtest/gtest.h>

namespace {

// Shared by lengths and font heights; in the font test, pixels is a signed font height.
struct ScaleCase {
    const char* what;
    int pixels;  // at 96 DPI
    int dpi;
    int expected;
};

// 5 at 144 is 7.5, which rounds up to 8; 1165 at 120 is 1456.25, so 1456.
TEST(LayoutScale, LengthsScaleToTheNearestPixelAndStayAsTheyAreAt96) {
    const ScaleCase cases[] = {
        {"the window's width at 96", 1165, 96, 1165},
        {"the window's width at 120", 1165, 120, 1456},
        {"the window's width at 144", 1165, 144, 1748},
        {"the window's width at 192", 1165, 192, 2330},
        {"a half rounds up", 5, 144, 8},
        {"a pixel at 144", 1, 144, 2},
        {"a pixel at 120", 1, 120, 1},
        {"nothing stays nothing", 0, 144, 0},
        {"a column at 120", 60, 120, 75},
        {"a raised scale", 60, 118, 74},
        {"a shrunk scale", 1165, 105, 1274},
        {"a row at 144", 30, 144, 45},
    };
    for (const ScaleCase& c : cases) EXPECT_EQ(c.expected, scaledPixels(c.pixels, c.dpi)) << c.what;
}

TEST(LayoutScale, ColumnsScaledAtTheirEdgesAddUpToTheScaledSum) {
    // 18 columns of 60 and 5 spacers of 10, as the grid has them.
    const int widths[23] = {60, 60, 60, 10, 60, 60, 60, 60, 10, 60, 60, 60, 10, 60, 60, 10, 60, 60, 60, 10, 60, 60, 60};
    for (int dpi : {96, 105, 113, 120, 125, 144, 168, 192}) {
        int start = 0;
        int sum = 0;
        for (int w : widths) {
            // Each span is taken from the column's unscaled start, so rounding never piles up: a
            // span may be one pixel over the narrowest, yet the 23 spans still sum to the scaled
            // 1130 (18 × 60 + 5 × 10).
            const int span = scaledSpan(start, w, dpi);
            EXPECT_GE(span, narrowestSpan(w, dpi)) << "a column of " << w << " at " << dpi;
            EXPECT_LE(span, narrowestSpan(w, dpi) + 1) << "a column of " << w << " at " << dpi;
            sum += span;
            start += w;
        }
        EXPECT_EQ(scaledPixels(1130, dpi), sum) << "the columns together at " << dpi;
        // And they fit the grid of 1133 less its two border pixels, so no scroll bar.
        EXPECT_LE(sum, scaledPixels(1133, dpi) - 2) << "inside the grid at " << dpi;
    }
}

// For largestDpiWithin, box is the window's width and reserved the screen's width; need and fixed
// are then 0 and unused.
struct FitCase {
    const char* what;
    int dpi, need, box, reserved, fixed;
    int expected;
};

TEST(LayoutScale, TheScaleRisesJustEnoughForTheTextToFit) {
    const FitCase cases[] = {
        {"fits already: the scale stays", 96, 46, 60, 3, 2, 96},
        {"exactly the room at 96", 96, 55, 60, 3, 2, 96},
        {"a pixel more than the room", 96, 56, 60, 3, 2, 98},
        {"a wider figure", 96, 70, 60, 5, 0, 122},
        {"a raised DPI that fits", 144, 80, 60, 3, 2, 144},
        {"a caption on one line", 96, 210, 200, 8, 0, 106},
        {"never beyond the largest scale", 96, 1000000, 60, 3, 2, kLargestLayoutDpi},
    };
    for (const FitCase& c : cases) {
        const int d = dpiToFit(c.dpi, c.need, c.box, c.reserved, c.fixed);
        EXPECT_EQ(c.expected, d) << c.what;
        // At the cap the text may still not fit, so fitting is checked only below it; above the
        // starting scale, one DPI less must not fit, which proves the rise is the smallest.
        if (d < kLargestLayoutDpi) {
            EXPECT_GE(narrowestSpan(c.box, d) - scaledPixels(c.reserved, d) - c.fixed, c.need) << c.what << ": fits";
        }
        if (d > c.dpi) {
            EXPECT_LT(narrowestSpan(c.box, d - 1) - scaledPixels(c.reserved, d - 1) - c.fixed, c.need)
                << c.what << ": the smallest";
        }
    }
}

TEST(LayoutScale, TheScaleFallsUntilTheWindowFitsTheScreen) {
    const FitCase cases[] = {
        {"1748 does not fit 1280", 144, 0, 1165, 1280, 0, 105},
        {"fits already", 144, 0, 1165, 2600, 0, 144},
        {"354 fits 800", 144, 0, 236, 800, 0, 144},
        {"the width of 1165 at 96", 96, 0, 1165, 1165, 0, 96},
        {"a pixel short", 96, 0, 1165, 1164, 0, 95},
        {"no room at all", 96, 0, 1165, 0, 0, kSmallestLayoutDpi},
    };
    // 1165 at 144 is 1748, too wide for 1280; at 105 it is 1274, which fits, while at 106 it would
    // be 1286.
    for (const FitCase& c : cases) EXPECT_EQ(c.expected, largestDpiWithin(c.dpi, c.box, c.reserved)) << c.what;
}

TEST(LayoutScale, FontHeightsScaleWithTheirSignAndStayAsTheyAreAtTheirOwnDpi) {
    const ScaleCase cases[] = {
        {"the message font at its own DPI", -11, 96, -11},
        {"to 144", -11, 144, -17},
        {"to 120", -11, 120, -14},
        {"a cell height", 16, 144, 24},
        {"the default height stays the default", 0, 144, 0},
        {"a tiny font stays a font", -1, 30, -1},
    };
    // -11 at 144 is -16.5 and rounds away from zero to -17; -1 at 30 stays -1 rather than
    // shrinking to 0.
    for (const ScaleCase& c : cases) EXPECT_EQ(c.expected, scaledFontHeight(c.pixels, c.dpi, 96)) << c.what;
}

}  // namespace
