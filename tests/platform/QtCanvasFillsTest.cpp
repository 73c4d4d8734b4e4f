/*
 * Checks what brushes, polygon fills and single pixel calls leave on a small image, and how the
 * brush drives the background mode and colour. Patterns are judged by counting dark or non-white
 * pixels and by formulas on x and y, rather than against stored pictures. The background tests
 * depend on call order: a brush change sets mode and colour, an explicit SetBkMode or SetBkColor
 * after it wins, and the next brush change takes over again unless that link is switched off.
 */
#include "CanvasTestSupport.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvane;
using orvane::test::TImageCanvas;

TEST(QtCanvasFills, HatchesRunTheirWay)
{
    // For each hatch: which quantity is constant modulo 8 along its dark pixels.
    const struct {
        TBrushStyle style;
        int (*key)(int x, int y);
    } cases[] = {
        {bsHorizontal, [](int, int y) { return y % 8; }},
        {bsVertical, [](int x, int) { return x % 8; }},
        {bsFDiagonal, [](int x, int y) { return ((x - y) % 8 + 8) % 8; }}, // "\"
        {bsBDiagonal, [](int x, int y) { return (x + y) % 8; }},          // "/"
    };
    for (const auto& k : cases) {
        TImageCanvas c(32, 32);
        c->Brush().Style = k.style;
        c->Brush().Color = clBlack;
        c->FillRect(Rect(0, 0, 32, 32));
        c->EndPaint();
        // One remainder for all dark pixels means that they lie on parallel lines of the expected
        // direction, 8 pixels apart.
        std::set<int> keys;
        int dark = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (c.Dark(x, y)) {
                    keys.insert(k.key(x, y));
                    ++dark;
                }
        EXPECT_EQ(keys.size(), 1u) << "style " << int(k.style);
        EXPECT_EQ(dark, 32 * 4) << "style " << int(k.style);
    }
    // Crosses fill both directions.
    TImageCanvas c(32, 32);
    c->Brush().Style = bsCross;
    c->Brush().Color = clBlack;
    c->FillRect(Rect(0, 0, 32, 32));
    c->EndPaint();
    // Four rows and four columns of 32 make 256, less the 16 crossings that both share: 240.
    EXPECT_EQ(c.CountDark(0, 0, 32, 32), 32 * 8 - 16);
}

TEST(QtCanvasFills, HatchBackgroundFollowsTheBrushRule)
{
    // A hatched brush makes the background transparent; after it an explicit
    // opaque background fills the gaps.
    TImageCanvas c(16, 16);
    c->Brush().Style = bsHorizontal;
    c->Brush().Color = clBlack;
    c->Pen().Style = psClear;
    // The clear pen leaves off the last row and column, so this fills 0 to 7 and the next
    // rectangle 8 to 15, without overlap.
    c->Rectangle(0, 0, 9, 9);
    EXPECT_EQ(c->BkMode(), TRANSPARENT);
    c->SetBkMode(OPAQUE);
    c->SetBkColor(clRed);
    c->Rectangle(8, 8, 17, 17);
    c->EndPaint();
    EXPECT_EQ(c.CountNotWhite(0, 0, 8, 8), c.CountDark(0, 0, 8, 8));
    EXPECT_EQ(c.At(10, 10) == clRed || c.At(10, 10) == clBlack, true);
    EXPECT_EQ(c.CountNotWhite(8, 8, 8, 8), 64);
    // A solid brush makes it opaque in its colour again.
    c->Brush().Style = bsSolid;
    c->Brush().Color = clLime;
    EXPECT_EQ(c->BkMode(), OPAQUE);
    EXPECT_EQ(c->BkColor(), clLime);
}

TEST(QtCanvasFills, PatternBitmapBrushTiles)
{
    auto tile = std::make_shared<TBitmap>(2, 2);
    tile->SetPixel(0, 0, clBlack);
    tile->SetPixel(1, 1, clBlack);
    TImageCanvas c(8, 8);
    c->Brush().Bitmap = tile;
    c->FillRect(Rect(0, 0, 8, 8));
    c->EndPaint();
    // The tile is laid from (0, 0), so its two black corners make a checkerboard.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.Dark(x, y), (x + y) % 2 == 0) << x << "," << y;
}

TEST(QtCanvasFills, PolygonAlternateAndWinding)
{
    // A pentagram: its centre is outside under the alternate rule, inside under winding.
    const TPoint star[] = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
    for (const TPolyFillMode mode : {ALTERNATE, WINDING}) {
        TImageCanvas c(100, 100);
        c->Pen().Style = psClear;
        c->Brush().Color = clBlack;
        c->SetPolyFillMode(mode);
        c->Polygon(star, 5);
        c->EndPaint();
        // The star's outline runs twice round its centre: even, so outside, for ALTERNATE, but not
        // zero for WINDING. The tip at (50, 20) is circled once and is filled by both.
        EXPECT_EQ(c.Dark(50, 50), mode == WINDING);
        EXPECT_TRUE(c.Dark(50, 20));
    }
}

TEST(QtCanvasFills, FillRectAndFillRgnIgnoreThePenMode)
{
    TImageCanvas c(20, 20);
    c->Pen().Mode = pmXor;
    c->Brush().Color = clBlue;
    c->FillRect(Rect(0, 0, 5, 5));
    // Under XOR the second fill would cancel the first and leave white.
    c->FillRect(Rect(0, 0, 5, 5));
    HRGN r = CreateEllipticRgn(10, 10, 20, 20);
    c->Brush().Color = clRed;
    c->FillRgn(r);
    c->EndPaint();
    EXPECT_EQ(c.At(4, 4), clBlue);
    EXPECT_EQ(c.At(5, 5), clWhite);
    EXPECT_EQ(c.At(15, 15), clRed);
    EXPECT_EQ(c.At(10, 10), clWhite);
    DeleteRgn(r);
}

TEST(QtCanvasFills, PixelsThroughTheCanvas)
{
    TImageCanvas c(10, 10);
    c->SetPixel(3, 4, clRed);
    EXPECT_EQ(c->GetPixel(3, 4), clRed);
    EXPECT_EQ(c->GetPixel(4, 4), clWhite);
    EXPECT_EQ(c->GetPixel(10, 4), -1);
    EXPECT_EQ(c->GetPixel(-1, 0), -1);
}

TEST(QtCanvasFills, BackgroundRuleAndSavedStates)
{
    TImageCanvas c(10, 10);
    c->Brush().Color = clRed; // solid: opaque red once used
    EXPECT_EQ(c->BkMode(), OPAQUE);
    EXPECT_EQ(c->BkColor(), clRed);
    c->SetBkMode(TRANSPARENT); // after the change: wins
    EXPECT_EQ(c->BkMode(), TRANSPARENT);
    // Drawing with an unchanged brush must not apply its background again.
    c->Rectangle(0, 0, 5, 5);
    EXPECT_EQ(c->BkMode(), TRANSPARENT);
    c->SaveDC();
    c->Brush().Style = bsCross;
    c->Brush().Style = bsSolid;
    c->Brush().Color = clBlue;
    c->Rectangle(0, 0, 5, 5);
    EXPECT_EQ(c->BkMode(), OPAQUE);
    EXPECT_EQ(c->BkColor(), clBlue);
    // The red brush comes back together with the transparent mode; its return does not count as a
    // brush change.
    c->RestoreDC(-1);
    EXPECT_EQ(c->BkMode(), TRANSPARENT);
    EXPECT_EQ(c->Brush().Color, clRed);
    c->SetBkMode(static_cast<TBkMode>(3)); // not a mode: ignored
    EXPECT_EQ(c->BkMode(), TRANSPARENT);
    // Switched off, the brush leaves the background alone.
    c->SetBrushSetsBackground(false);
    c->Brush().Color = clLime;
    EXPECT_EQ(c->BkMode(), TRANSPARENT);
    EXPECT_EQ(c->BkColor(), clRed);
}
