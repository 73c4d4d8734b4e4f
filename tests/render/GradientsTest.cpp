/*
 * Tests gradient painting from the ramp up to the finished bitmap. A style fixes the size of the
 * image, GradientIndex turns a pixel position into an index from 0 to 255, and MakeColorRamp
 * supplies the colour for that index. The tests compare MakeGradientImage with both functions,
 * then check what happens to targets of other formats, to styles outside 1 to 23 and to a bitmap
 * pointer that is null or already filled.
 */
#include "render/Gradients.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace orvane;

TEST(Gradients, CornerAndCentrePixelsOfEveryStyle)
{
    // Black to white: ramp entry i is grey i, so a pixel's grey is its index.
    const struct {
        int style, width, height;
        int corners[4]; // top-left, top-right, bottom-left, bottom-right
        int centre;     // pixel (width / 2, height / 2)
    } cases[] = {
        {1, 362, 362, {255, 255, 255, 255}, 1},
        {2, 362, 181, {180, 180, 255, 255}, 90},
        {3, 362, 181, {255, 255, 180, 180}, 90},
        {4, 181, 362, {180, 255, 180, 255}, 90},
        {5, 181, 362, {255, 180, 255, 180}, 90},
        {6, 181, 181, {0, 180, 180, 255}, 127},
        {7, 181, 181, {180, 0, 255, 180}, 127},
        {8, 181, 181, {180, 255, 0, 180}, 127},
        {9, 181, 181, {255, 180, 180, 0}, 127},
        {10, 1, 256, {0, 0, 255, 255}, 128},
        {11, 256, 1, {0, 255, 0, 255}, 128},
        {12, 1, 512, {255, 255, 255, 255}, 0},
        {13, 512, 1, {255, 255, 255, 255}, 0},
        {14, 128, 129, {127, 0, 255, 128}, 127},
        {15, 128, 129, {0, 127, 128, 255}, 128},
        {16, 256, 256, {0, 255, 255, 0}, 0},
        {17, 256, 256, {255, 0, 0, 255}, 1},
        {18, 129, 256, {255, 127, 255, 127}, 64},
        {19, 129, 256, {127, 255, 127, 255}, 64},
        {20, 256, 129, {255, 255, 127, 127}, 64},
        {21, 256, 129, {127, 127, 255, 255}, 64},
        {22, 256, 256, {255, 255, 255, 255}, 1},
        {23, 256, 256, {128, 128, 127, 128}, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        TBitmap bitmap;
        MakeGradientImage(clBlack, clWhite, c.style, bitmap);
        const QImage& image = bitmap.Image();
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(image.format(), QImage::Format_BGR888);
        const int w = c.width - 1, h = c.height - 1;
        const QPoint at[5] = {{0, 0}, {w, 0}, {0, h}, {w, h}, {c.width / 2, c.height / 2}};
        const int want[5] = {c.corners[0], c.corners[1], c.corners[2], c.corners[3], c.centre};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(image.pixel(at[i]), qRgb(want[i], want[i], want[i])) << at[i].x() << "," << at[i].y();
        // Every index lies within the ramp, and every pixel is its index's
        // entry (the radial styles draw through a table of roots).
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Ties the painted image to GradientIndex pixel by pixel, where the five points
                // above check both against fixed numbers. The ASSERT forms stop at the first bad
                // pixel, as the largest style has 362 * 362 = 131,044 of them.
                const int i = GradientIndex(c.style, x, y);
                ASSERT_TRUE(i >= 0 && i <= 255) << x << "," << y;
                ASSERT_EQ(image.pixel(x, y), qRgb(i, i, i)) << x << "," << y;
            }
    }
}

TEST(Gradients, RadialCentreAndLinearRows)
{
    TBitmap bitmap;
    MakeGradientImage(clBlack, clWhite, 1, bitmap);
    // This must stay a reference to the bitmap's own image: the second MakeGradientImage call
    // below repaints the bitmap, and the row check reads the new pixels through it.
    const QImage& image = bitmap.Image();
    int zeros = 0;
    for (int y = 0; y < 362; ++y)
        for (int x = 0; x < 362; ++x)
            zeros += image.pixel(x, y) == qRgb(0, 0, 0);
    // Index 0 belongs to two pixels side by side, not to one centre pixel; (181, 181), the centre
    // in the table above, already has index 1.
    EXPECT_EQ(zeros, 2);
    EXPECT_EQ(image.pixel(180, 180), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(181, 180), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));

    MakeGradientImage(clBlack, clWhite, 10, bitmap);
    for (int y = 0; y < 256; ++y)
        ASSERT_EQ(image.pixel(0, y), qRgb(y, y, y));
}

TEST(Gradients, RampDividesTowardsZeroAndEqualColoursArePlain)
{
    const TColorRamp ramp = MakeColorRamp(RGB(10, 200, 50), RGB(250, 20, 50));
    EXPECT_EQ(ramp[0].R, 10);
    EXPECT_EQ(ramp[0].G, 200);
    EXPECT_EQ(ramp[1].G, 200); // -180 / 255 cuts to 0
    // Entry i is the start plus i * difference / 255, here 10 + 128 * 240 / 255 = 10 + 120.47, cut
    // to 130.
    EXPECT_EQ(ramp[128].R, 130);
    EXPECT_EQ(ramp[128].G, 110); // -90.35 cuts to -90
    EXPECT_EQ(ramp[255].R, 250);
    EXPECT_EQ(ramp[255].G, 20);
    for (const TRampEntry& e : ramp)
        EXPECT_EQ(e.B, 50);

    TBitmap bitmap;
    // With equal ends all ramp entries are the same, so the position of a pixel no longer matters,
    // whichever index the style gives it.
    MakeGradientImage(RGB(1, 2, 3), RGB(1, 2, 3), 23, bitmap);
    const QImage& image = bitmap.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(1, 2, 3));
    // System colours are resolved before the ramp is made.
    const TColorRamp system = MakeColorRamp(TColor(0x80000005), clBlack);
    // The expected colour is resolved at run time, so the test holds whatever window colour the
    // platform reports.
    const TColor window = ColorToRGB(TColor(0x80000005));
    EXPECT_EQ(system[0].R, GetRValue(window));
    EXPECT_EQ(system[0].G, GetGValue(window));
    EXPECT_EQ(system[0].B, GetBValue(window));
}

TEST(Gradients, OtherStylesChangeNothingAndFormatsAreKept)
{
    // Styles run from 1 to 23. A number outside them must leave size and pixels of a filled bitmap
    // alone, keep an empty one empty and report a size of 0 by 0.
    for (int style : {0, 24, 255, -1}) {
        TBitmap bitmap(7, 5, pf32bit);
        bitmap.Fill(clRed);
        MakeGradientImage(clBlack, clWhite, style, bitmap);
        EXPECT_EQ(bitmap.Image().size(), QSize(7, 5));
        EXPECT_EQ(bitmap.Image().pixel(3, 3), qRgb(255, 0, 0));
        TBitmap none;
        MakeGradientImage(clBlack, clWhite, style, none);
        EXPECT_TRUE(none.Empty());
        EXPECT_EQ(GradientSize(style), (TSize{0, 0}));
    }
    // A 32-bit target takes the new size but keeps its format, while the 8-bit indexed one below
    // is turned into BGR888 so that it can hold the ramp's colours directly.
    TBitmap rgb32(3, 3, pf32bit);
    MakeGradientImage(clBlack, clWhite, 11, rgb32);
    EXPECT_EQ(rgb32.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb32.Image().pixel(255, 0), qRgb(255, 255, 255));
    TBitmap indexed(3, 3, pf8bit);
    MakeGradientImage(clBlack, clWhite, 11, indexed);
    EXPECT_EQ(indexed.Image().format(), QImage::Format_BGR888);
    EXPECT_EQ(indexed.Image().pixel(128, 0), qRgb(128, 128, 128));
}

TEST(Gradients, BitmapsAreMadeWhenMissingAndReusedWhenGiven)
{
    std::unique_ptr<TBitmap> bitmap;
    MakeGradientBitmap(clBlack, clWhite, 6, bitmap);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 181);
    EXPECT_EQ(bitmap->Height(), 181);
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap->Pixel(0, 0), clBlack);
    EXPECT_EQ(bitmap->Pixel(180, 180), clWhite);

    // The raw address is kept to show that a bitmap passed in is repainted in place, so pointers a
    // caller holds to it stay valid.
    TBitmap* same = bitmap.get();
    MakeGradientBitmap(clRed, clBlue, 11, bitmap);
    EXPECT_EQ(bitmap.get(), same);
    EXPECT_EQ(bitmap->Width(), 256);
    EXPECT_EQ(bitmap->Height(), 1);
    EXPECT_EQ(bitmap->Pixel(0, 0), clRed);
    EXPECT_EQ(bitmap->Pixel(255, 0), clBlue);

    // Style 0 paints nothing, so the width of 256 is left from style 11 above.
    MakeGradientBitmap(clRed, clBlue, 0, bitmap);
    EXPECT_EQ(bitmap->Width(), 256);
    std::unique_ptr<TBitmap> none;
    // Even an unknown style replaces a null pointer by a bitmap, though an empty one, so the
    // caller can use the result without a null check.
    MakeGradientBitmap(clRed, clBlue, 24, none);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->Empty());
}
