/*
 * Checks DrawGlyph by single pixels on a red 10 by 10 bitmap, first disabled, with a face block, a
 * shadow and an offset highlight in system colours, then enabled, where the glyph's own white and
 * black show.
 */
#include "render/Glyph.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(Glyph, DisabledGlyphIsEmbossed)
{
    TBitmap graphic(4, 3);
    graphic.SetPixel(3, 2, clBlack); // the glyph's only non-white pixel, at its corner
    TBitmap target(10, 10);
    target.Canvas().Brush().Color = clRed;
    target.Canvas().FillRect(Rect(0, 0, 10, 10));

    DrawGlyph(target.Canvas(), graphic, 2, 2, false);
    const TColor face = ColorToRGB(TColor(0x8000000F));
    const TColor shadow = ColorToRGB(TColor(0x80000010));
    const TColor highlight = ColorToRGB(TColor(0x80000014));
    EXPECT_EQ(target.Pixel(2, 2), face);
    EXPECT_EQ(target.Pixel(4, 3), face);
    // Drawn at (2, 2), the glyph's pixel (3, 2) lands on (5, 4).
    EXPECT_EQ(target.Pixel(5, 4), shadow);    // the glyph pixel itself
    EXPECT_EQ(target.Pixel(6, 5), highlight); // one down and right, outside the face
    // The face covers x 2 to 5, so red must survive here.
    EXPECT_EQ(target.Pixel(6, 4), clRed);
    EXPECT_EQ(target.Pixel(1, 1), clRed);

    TBitmap plain(10, 10);
    plain.Canvas().Brush().Color = clRed;
    plain.Canvas().FillRect(Rect(0, 0, 10, 10));
    DrawGlyph(plain.Canvas(), graphic, 2, 2, true);
    EXPECT_EQ(plain.Pixel(5, 4), clBlack);
    EXPECT_EQ(plain.Pixel(2, 2), clWhite);
    EXPECT_EQ(plain.Pixel(6, 5), clRed);
}
