/*
 * Checks the twips-per-pixel factor and the conversions that use it. The DPI source and the
 * override outlive a test, so each test undoes what it set: a null source, an override of 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ScreenMetrics.h"

using namespace platform;

namespace {
double g_dpi = 96.0;
double testDpi() {
    return g_dpi;
}
}  // namespace

TEST(ScreenMetrics, TwipsPerPixelFollowsTheLogicalDpi) {
    setLogicalDpiSource(nullptr);
    EXPECT_EQ(twipsPerPixel(), 15);

    struct Case {
        double dpi;
        int tpp;
    };
    // An inch has 1440 twips, so the factor is 1440 / dpi: 1440 / 144 = 10. A DPI of 0 or below
    // gives 15.
    const std::vector<Case> cases = {{96, 15}, {120, 12}, {144, 10}, {192, 8},
                                     {72, 20}, {0, 15},   {-1, 15}};
    setLogicalDpiSource(&testDpi);
    for (const auto &c : cases) {
        g_dpi = c.dpi;
        EXPECT_EQ(twipsPerPixel(), c.tpp) << c.dpi;
    }
    g_dpi = 120;
    // A non-zero override beats the DPI source; 0 hands the choice back to it.
    setTwipsPerPixelOverride(15);
    EXPECT_EQ(twipsPerPixel(), 15);
    setTwipsPerPixelOverride(0);
    EXPECT_EQ(twipsPerPixel(), 12);
    setLogicalDpiSource(nullptr);
}

TEST(ScreenMetrics, ConvertsBetweenTwipsAndPixels) {
    setTwipsPerPixelOverride(15);
    struct Case {
        int twips, pixels;
    };
    // Rounds to the nearest pixel: 7 / 15 = 0.47 gives 0, 8 / 15 = 0.53 gives 1.
    const std::vector<Case> cases = {{0, 0},      {15, 1},    {7, 0},   {8, 1},
                                     {3615, 241}, {1020, 68}, {-8, -1}, {1440, 96}};
    for (const auto &c : cases)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(pixelsToTwips(241), 3615);
    setTwipsPerPixelOverride(12);
    EXPECT_EQ(twipsToPixels(1440), 120);
    EXPECT_EQ(pixelsToTwips(10), 120);
    setTwipsPerPixelOverride(0);
}
