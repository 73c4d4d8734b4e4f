/*
 * Checks that DrawXorText is its own inverse: one call stamps the text into the pixels and an
 * identical second call restores them. An empty string must leave the target as it was.
 */
#include "render/XorText.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(XorText, StampsInvertedTextAndRemovesItTheSecondTime)
{
    TBitmap target(240, 80, pf24bit);
    TCanvas& c = target.Canvas();
    c.Brush().Color = RGB(200, 180, 40);
    c.FillRect(Rect(0, 0, 240, 80));
    // The copy must own its pixels, or drawing on target would change both and no difference could
    // be counted.
    const TBitmap before = target;

    DrawXorText(20, 10, clWhite, "Orvane", "DejaVu Sans", 20, c);
    int changed = 0, outside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            const TColor p = target.Pixel(x, y);
            if (p == before.Pixel(x, y))
                continue;
            ++changed;
            // Nothing may change left of or above the text's origin (20, 10).
            if (x < 20 || y < 10)
                ++outside;
        }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(outside, 0);
    // White text inverts the background exactly where it is solid.
    bool inverted = false;
    // For white, XOR with 255 gives 55, 75 and 215. Smoothed edge pixels may differ, so one match
    // is enough.
    for (int y = 0; y < 80 && !inverted; ++y)
        for (int x = 0; x < 240 && !inverted; ++x)
            inverted = target.Pixel(x, y) == RGB(255 - 200, 255 - 180, 255 - 40);
    EXPECT_TRUE(inverted);

    DrawXorText(20, 10, clWhite, "Orvane", "DejaVu Sans", 20, c);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(target.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
}

TEST(XorText, EmptyTextChangesNothing)
{
    TBitmap target(40, 40, pf24bit);
    const TBitmap before = target;
    DrawXorText(5, 5, clRed, "", "DejaVu Sans", 12, target.Canvas());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(target.Pixel(x, y), before.Pixel(x, y));
}
