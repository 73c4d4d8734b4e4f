/*
 * Draws gradients, textures and hatches into small in-memory bitmaps and reads single pixels back
 * to check colour, placement and limits. Targets start out white, so a pixel that is still white
 * was not painted, and the points just outside an area show whether a fill spilled over. The first
 * tests call the gradient and texture fills directly, over rectangles and then regions; later ones
 * go through DrawFillCode, which picks the kind of fill from a code and a sub-kind. Expected
 * values come from a table of ramp levels, from the tile or ramp itself, or from a second bitmap
 * painted by hand with the matching brush. The last test covers the sizes and tiling of texture
 * pictures.
 */
#include "render/FillDrawing.h"

#include "platform/Canvas.h"
#include "platform/Region.h"
#include "render/FillCodes.h"
#include "render/Gradients.h"
#include "render/Textures.h"

#include <gtest/gtest.h>

#include <array>

using namespace orvane;

namespace {

// On a ramp from black to white the ramp index equals the grey level, so a table of indices can be
// compared with pixels directly. Levels have to lie in 0 to 255, as the cast keeps just the low
// byte.
TColor grey(int level)
{
    return RGB(static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level));
}

// Paints the whole bitmap, so that the tests do not depend on what a new bitmap holds. The canvas
// is left with a white brush; a test that paints through it sets its own colour first.
TBitmap whiteBitmap(int w, int h)
{
    TBitmap bmp(w, h, pf24bit);
    TCanvas& c = bmp.Canvas();
    c.Brush().Color = clWhite;
    c.FillRect({0, 0, w, h});
    return bmp;
}

} // namespace

TEST(FillDrawing, EveryGradientStyleStretchedOverARectangle)
{
    // Ramp indices (the grey level from black to white) at the corners
    // top-left, top-right, bottom-left, bottom-right and at the centre of
    // each style's picture, from the style table.
    struct TCase {
        int Style;
        // Style 10, for example, has 0 in both top corners, 255 in both bottom ones and 128 at the
        // centre: a ramp running from top to bottom. Style 11 is the same from left to right.
        std::array<int, 5> Level;
    };
    const TCase cases[] = {
        {1, {255, 255, 255, 255, 1}},   {2, {180, 180, 255, 255, 90}},  {3, {255, 255, 180, 180, 90}},
        {4, {180, 255, 180, 255, 90}},  {5, {255, 180, 255, 180, 90}},  {6, {0, 180, 180, 255, 127}},
        {7, {180, 0, 255, 180, 127}},   {8, {180, 255, 0, 180, 127}},   {9, {255, 180, 180, 0, 127}},
        {10, {0, 0, 255, 255, 128}},    {11, {0, 255, 0, 255, 128}},    {12, {255, 255, 255, 255, 0}},
        {13, {255, 255, 255, 255, 0}},  {14, {127, 0, 255, 128, 127}},  {15, {0, 127, 128, 255, 128}},
        {16, {0, 255, 255, 0, 0}},      {17, {255, 0, 0, 255, 1}},      {18, {255, 127, 255, 127, 64}},
        {19, {127, 255, 127, 255, 64}}, {20, {255, 255, 127, 127, 64}}, {21, {127, 127, 255, 255, 64}},
        {22, {255, 255, 255, 255, 1}},  {23, {128, 128, 127, 128, 128}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Style);
        const TSize size = GradientSize(c.Style);
        // Twice the picture's size, so every picture pixel covers 2 x 2 pixels.
        const int w = 2 * size.cx, h = 2 * size.cy;
        // Leaves a margin of 5 pixels on every side. The rectangle runs from 5 up to but not
        // including 5 + w, so its last column is 4 + w.
        TBitmap target = whiteBitmap(w + 10, h + 10);
        FillRectWithGradient(target.Canvas(), {5, 5, 5 + w, 5 + h}, clBlack, clWhite, c.Style);
        EXPECT_EQ(target.Pixel(5, 5), grey(c.Level[0]));
        EXPECT_EQ(target.Pixel(4 + w, 5), grey(c.Level[1]));
        EXPECT_EQ(target.Pixel(5, 4 + h), grey(c.Level[2]));
        EXPECT_EQ(target.Pixel(4 + w, 4 + h), grey(c.Level[3]));
        // Picture pixel k covers target pixels 5 + 2k and 6 + 2k, so the centre is read from the
        // first of its two. With a picture 256 wide, k = 128 and the column is 261.
        EXPECT_EQ(target.Pixel(5 + 2 * (size.cx / 2), 5 + 2 * (size.cy / 2)), grey(c.Level[4]));
        // Nothing outside the rectangle.
        EXPECT_EQ(target.Pixel(4, 4), clWhite);
        EXPECT_EQ(target.Pixel(5 + w, 5 + h), clWhite);
    }
}

TEST(FillDrawing, GradientColoursAndStylesOutsideTheTable)
{
    // Any rectangle: the first colour where the style puts it, the second opposite.
    TBitmap target = whiteBitmap(400, 200);
    // The rectangle is 362 × 181, chosen apart from the picture's size, so the stretch is uneven.
    // Style 6 has level 0 at the top left and 255 at the bottom right, hence red and blue there;
    // the last pixel inside is (371, 190).
    FillRectWithGradient(target.Canvas(), {10, 10, 372, 191}, clRed, clBlue, 6);
    EXPECT_EQ(target.Pixel(10, 10), clRed);
    EXPECT_EQ(target.Pixel(371, 190), clBlue);
    EXPECT_EQ(target.Pixel(9, 10), clWhite);

    // Styles run from 1 to 23. These values include both neighbours of that range, 0 and 24, and
    // each has to leave the target as it was.
    for (int style : {0, 24, 255, -3}) {
        TBitmap t = whiteBitmap(20, 20);
        FillRectWithGradient(t.Canvas(), {0, 0, 20, 20}, clRed, clBlue, style);
        EXPECT_EQ(t.Pixel(10, 10), clWhite) << style;
    }
    TBitmap t = whiteBitmap(20, 20);
    // Right and bottom are smaller than left and top. The rectangle counts as empty and is not
    // turned round, or the pixel at (10, 10) would be painted.
    FillRectWithGradient(t.Canvas(), {15, 15, 5, 5}, clRed, clBlue, 10); // empty: nothing
    EXPECT_EQ(t.Pixel(10, 10), clWhite);
}

TEST(FillDrawing, TexturesAreLaidUnscaledFromTheTopLeftCorner)
{
    const std::unique_ptr<TBitmap> tile = GetTextureBitmap(15);
    ASSERT_NE(tile, nullptr);
    TBitmap target = whiteBitmap(300, 200);
    FillRectWithTexture(target.Canvas(), {7, 3, 297, 190}, *tile);
    // The tile repeats every 128 pixels, counted from the rectangle's corner (7, 3) and not from
    // the canvas origin. Pixel (135, 3) is tile pixel (0, 0) again, and the last one, (296, 189),
    // is 289 % 128 = 33 across and 186 % 128 = 58 down.
    for (auto [x, y] : {std::pair{7, 3}, {100, 50}, {7 + 128, 3}, {7 + 200, 3 + 150}, {296, 189}})
        EXPECT_EQ(target.Pixel(x, y), tile->Pixel((x - 7) % 128, (y - 3) % 128)) << x << "," << y;
    // One pixel beyond the left, right and bottom edges: 297 and 190 are already outside, so tiles
    // that overhang the rectangle must be cut there.
    EXPECT_EQ(target.Pixel(6, 3), clWhite);
    EXPECT_EQ(target.Pixel(297, 189), clWhite);
    EXPECT_EQ(target.Pixel(296, 190), clWhite);
}

// The fill is laid out over the region's bounding box, from (20, 40) to (180, 160), and then cut
// to the ellipse. Point (100, 100) is therefore tile pixel (80, 60), and for the gradient it lies
// 80 of 160 pixels across, which is level 128.
TEST(FillDrawing, RegionFillsStayInsideTheRegion)
{
    const std::unique_ptr<TBitmap> tile = GetTextureBitmap(3);
    for (bool texture : {false, true}) {
        SCOPED_TRACE(texture);
        TBitmap target = whiteBitmap(200, 200);
        const HRGN rgn = CreateEllipticRgn(20, 40, 180, 160);
        if (texture)
            FillRgnWithTexture(target.Canvas(), rgn, *tile);
        else
            FillRgnWithGradient(target.Canvas(), rgn, clBlack, clWhite, 11);
        // Inside: the fill laid over the region's box; outside: untouched.
        if (texture)
            EXPECT_EQ(target.Pixel(100, 100), tile->Pixel(80, 60));
        else
            EXPECT_EQ(target.Pixel(100, 100), grey(128));
        EXPECT_EQ(target.Pixel(21, 41), clWhite);  // box corner, outside the ellipse
        EXPECT_EQ(target.Pixel(10, 100), clWhite);
        // The canvas clip is back: a later fill reaches the corner.
        target.Canvas().Brush().Color = clRed;
        // The square lies outside the ellipse's box, so a clip left behind by the region fill
        // would keep it white.
        target.Canvas().FillRect({0, 0, 5, 5});
        EXPECT_EQ(target.Pixel(2, 2), clRed);
        // The fills do not take the region over; the test that created it deletes it.
        DeleteRgn(rgn);
    }
    // An invalid region draws nothing.
    TBitmap target = whiteBitmap(20, 20);
    // Neither handle belongs to a region made here: one is an arbitrary number, the other null.
    // Black for both colours makes any stray gradient visible on white.
    FillRgnWithGradient(target.Canvas(), 987654, clBlack, clBlack, 10);
    FillRgnWithTexture(target.Canvas(), 0, *tile);
    EXPECT_EQ(target.Pixel(10, 10), clWhite);
}

// Goes through every code from 0 to 255, so codes without a kind are covered too and have to leave
// the area white. FillCodeKind decides what is expected, and the pixels then have to agree with
// it.
TEST(FillDrawing, FillCodesDrawTheirKind)
{
    // What a code shows on white with Color red and no second colour.
    enum TShow { None, Solid, Hatch, Gradient, Texture };
    auto expected = [](int code) {
        switch (FillCodeKind(code)) {
        case fkSolid: return Solid;
        case fkHatch: return Hatch;
        case fkGradient: return Gradient;
        case fkTexture: return Texture;
        default: return None;
        }
    };
    for (int code = 0; code <= 255; ++code) {
        SCOPED_TRACE(code);
        TBitmap target = whiteBitmap(64, 64);
        TCanvas& c = target.Canvas();
        // Lime and aqua are not among the colours passed to the fill, so a brush or pen that was
        // changed and not put back shows below.
        c.Brush().Color = clLime;
        c.Pen().Color = clAqua;
        // Codes 21, 22 and 23 take their hatch, gradient or texture from the sub-kind argument, so
        // each gets a valid one; the others are passed 0.
        const int sub = code == 21 ? 3 : code == 22 ? 10 : code == 23 ? 24 : 0;
        DrawFillCode(c, {0, 0, 64, 64}, code, clRed, clNone, sub);
        EXPECT_EQ(c.Brush().Color, clLime) << "the canvas keeps its brush";
        EXPECT_EQ(c.Pen().Color, clAqua);
        int red = 0, white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                red += target.Pixel(x, y) == clRed;
                white += target.Pixel(x, y) == clWhite;
            }
        switch (expected(code)) {
        case None: EXPECT_EQ(white, 64 * 64); break;
        case Solid: EXPECT_EQ(red, 64 * 64); break;
        // Lines must be present but cover less than half of the area, and red and white together
        // must make up all 4096 pixels, so there are no blended colours and no background colour
        // of its own.
        case Hatch:
            EXPECT_GT(red, 64);
            EXPECT_GT(white, 64 * 32);
            EXPECT_EQ(red + white, 64 * 64);
            break;
        case Gradient: {
            // From the second colour (white when none) to Color.
            const int style = code == 22 ? sub : FillCodeToGradient(code);
            const TSize size = GradientSize(style);
            // White comes first because the ramp starts at the second colour, which is clNone
            // here, and ends at Color.
            const TColorRamp ramp = MakeColorRamp(clWhite, clRed);
            // A corner pixel of the 64 x 64 area takes one of the picture's
            // pixels it covers (the stretch samples the nearest).
            auto fromCorner = [&](TColor pixel, bool far) {
                // Number of picture pixels under one target pixel, plus one for rounding: a
                // picture 256 wide gives 256 / 64 + 1 = 5, so offsets 0 to 5 are tried.
                const int kx = size.cx / 64 + 1, ky = size.cy / 64 + 1;
                for (int dy = 0; dy <= ky; ++dy)
                    for (int dx = 0; dx <= kx; ++dx) {
                        const int sx = far ? size.cx - 1 - dx : dx, sy = far ? size.cy - 1 - dy : dy;
                        // Counting back from the far edge can run past the start of a very small
                        // picture.
                        if (sx < 0 || sy < 0)
                            continue;
                        const TRampEntry& e = ramp[static_cast<size_t>(GradientIndex(style, sx, sy))];
                        if (pixel == RGB(e.R, e.G, e.B))
                            return true;
                    }
                return false;
            };
            EXPECT_TRUE(fromCorner(target.Pixel(0, 0), false)) << std::hex << target.Pixel(0, 0);
            EXPECT_TRUE(fromCorner(target.Pixel(63, 63), true)) << std::hex << target.Pixel(63, 63);
            break;
        }
        case Texture: {
            // The area is smaller than the 128-pixel tile, so target and tile pixels have the same
            // coordinates and nothing wraps.
            const std::unique_ptr<TBitmap> tile = GetTextureBitmap(code == 23 ? sub : FillCodeToTexture(code));
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(target.Pixel(0, 0), tile->Pixel(0, 0));
            EXPECT_EQ(target.Pixel(40, 63), tile->Pixel(40, 63));
            break;
        }
        }
    }
}

TEST(FillDrawing, HatchCodesUseTheirBrushAndBackground)
{
    // Code -> platform hatch, through the hatch sub-kinds.
    const std::pair<int, int> codes[] = {{2, bsHorizontal}, {3, bsVertical}, {4, bsFDiagonal},
                                         {5, bsBDiagonal},  {6, bsCross},    {7, bsDiagCross}};
    // Each hatch is drawn three ways, by its own code, by hand with the brush, and by code 21 with
    // the sub-kind, and all three have to agree pixel for pixel.
    for (auto [code, brush] : codes) {
        SCOPED_TRACE(code);
        EXPECT_EQ(HatchBrushStyle(FillCodeToHatch(code)), brush);
        TBitmap viaCode = whiteBitmap(32, 32), viaBrush = whiteBitmap(32, 32);
        DrawFillCode(viaCode.Canvas(), {0, 0, 32, 32}, code, clBlue, clYellow);
        TCanvas& b = viaBrush.Canvas();
        // The background goes down first with a plain fill, then the hatch lines over it. The
        // transparent mode lets the yellow show between the lines.
        b.Brush().Color = clYellow;
        b.FillRect({0, 0, 32, 32});
        b.Brush().Style = static_cast<TBrushStyle>(brush);
        b.Brush().Color = clBlue;
        b.SetBkMode(TRANSPARENT);
        b.FillRect({0, 0, 32, 32});
        int blue = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(viaCode.Pixel(x, y), viaBrush.Pixel(x, y)) << x << "," << y;
                blue += viaCode.Pixel(x, y) == clBlue;
            }
        // Two bitmaps with no lines at all would also be equal, so some blue has to be there.
        EXPECT_GT(blue, 20);
        // The same through code 21 and the hatch sub-kind.
        TBitmap viaSub = whiteBitmap(32, 32);
        DrawFillCode(viaSub.Canvas(), {0, 0, 32, 32}, 21, clBlue, clYellow, FillCodeToHatch(code));
        EXPECT_EQ(viaSub.Image(), viaCode.Image());
    }
    // Sub-kinds without a platform brush answer -1, which a caller must check before casting to a
    // brush style.
    for (int sub : {0, 7, 11, 12})
        EXPECT_EQ(HatchBrushStyle(sub), -1) << sub;
    // Sub-kinds the figure fill builds itself: only the background here.
    TBitmap t = whiteBitmap(16, 16);
    DrawFillCode(t.Canvas(), {0, 0, 16, 16}, 21, clBlue, clYellow, 9);
    EXPECT_EQ(t.Pixel(8, 8), clYellow);
}

TEST(FillDrawing, TextureFillPictures)
{
    struct TCase {
        int Scale;
        int PerMM;
    };
    // The scale is held to 1 to 3: -5 and 0 give the 6 pixels per mm of scale 1, and 40 gives the
    // 3 of scale 3.
    for (const TCase c : {TCase{-5, 6}, {0, 6}, {1, 6}, {2, 4}, {3, 3}, {40, 3}})
        EXPECT_EQ(TexturePixelsPerMM(c.Scale), c.PerMM) << c.Scale;

    // A 10 mm x 10 mm area at scale 2: 40 x 40 pixels, one tile cut.
    EXPECT_EQ(TextureFillSize(10, 10, 2), (TSize{40, 40}));
    // A negative side counts by its length, so -10 mm gives 60 pixels; 25.1 × 6 = 150.6 becomes
    // 151. A zero or NaN side makes the whole size 0 × 0, even when the other side is valid.
    EXPECT_EQ(TextureFillSize(-10, 25.1, 1), (TSize{60, 151}));
    EXPECT_EQ(TextureFillSize(0, 10, 2), (TSize{0, 0}));
    EXPECT_EQ(TextureFillSize(std::nan(""), 10, 2), (TSize{0, 0}));
    // A huge area gets a picture within the budget, in proportion.
    const TSize huge = TextureFillSize(100000, 50000, 1);
    // Unbounded, this area would be 600000 × 300000 pixels, whose product needs 64 bits.
    EXPECT_LE(int64_t(huge.cx) * huge.cy, MaxTextureFillPixels);
    EXPECT_NEAR(double(huge.cx) / huge.cy, 2.0, 0.01);
    // Extreme shapes: a side of 0.006 pixels still has to come out as at least 1, and 1e300 ×
    // 1e300 exceeds the range of a double, so the area cannot simply be multiplied out.
    for (auto [w, h] : {std::pair{1e9, 0.001}, {1e300, 10.0}, {1e300, 1e300}}) {
        const TSize s = TextureFillSize(w, h, 1);
        EXPECT_LE(int64_t(s.cx) * s.cy, MaxTextureFillPixels) << w << " x " << h;
        EXPECT_GE(s.cx, 1);
        EXPECT_GE(s.cy, 1);
    }

    const std::unique_ptr<TBitmap> tile = GetTextureBitmap(6);
    const std::unique_ptr<TBitmap> small = MakeTextureFillBitmap(*tile, 10, 10, 2);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Width(), 40);
    EXPECT_EQ(small->Height(), 40);
    EXPECT_EQ(small->PixelFormat(), pf24bit);
    EXPECT_EQ(small->Pixel(39, 39), tile->Pixel(39, 39));

    const std::unique_ptr<TBitmap> big = MakeTiledBitmap(*tile, 300, 260);
    ASSERT_NE(big, nullptr);
    // Covers three tiles each way with the last ones cut: (128, 0) starts the second tile, and
    // (299, 259) is tile pixel (43, 3).
    for (auto [x, y] : {std::pair{0, 0}, {127, 127}, {128, 0}, {299, 259}, {200, 130}})
        EXPECT_EQ(big->Pixel(x, y), tile->Pixel(x % 128, y % 128)) << x << "," << y;
    // No picture is made for a side of zero, for an empty tile or for ten billion pixels; callers
    // get null and have to check for it.
    EXPECT_EQ(MakeTiledBitmap(*tile, 0, 10), nullptr);
    EXPECT_EQ(MakeTiledBitmap(TBitmap(), 10, 10), nullptr);
    EXPECT_EQ(MakeTiledBitmap(*tile, 100000, 100000), nullptr);

    // The missing picture: white with a black cross from corner to corner.
    const std::unique_ptr<TBitmap> missing = MakeMissingPictureTile();
    ASSERT_EQ(missing->Width(), 128);
    ASSERT_EQ(missing->Height(), 128);
    for (int i : {2, 40, 64, 100, 125}) {
        EXPECT_EQ(missing->Pixel(i, i), clBlack) << i;
        EXPECT_EQ(missing->Pixel(127 - i, i), clBlack) << i;
    }
    // Both points lie well away from the two diagonals, which cross row 20 at 20 and 107 and row
    // 64 at 64 and 63.
    EXPECT_EQ(missing->Pixel(64, 20), clWhite);
    EXPECT_EQ(missing->Pixel(20, 64), clWhite);
}
