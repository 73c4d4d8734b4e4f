/*
 * Checks that an in-memory bitmap shows the same pixels through three doors: Pixel and SetPixel,
 * raw scan lines, and the canvas. The tests write through one door and read through another, so
 * drawing held back by the canvas or a stale copy would show as a wrong colour. The later tests
 * repeat this after copying, resizing, changing format and assigning, with the canvas already in
 * use.
 */
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvane;

TEST(Bitmap, ScanLineHoldsBlueGreenRedBytes)
{
    TBitmap b(4, 3);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    b.SetPixel(1, 2, RGB(10, 20, 30));
    // At 3 bytes a pixel, x = 1 starts at byte 3, so SetPixel(1, 2) must appear in bytes 3 to 5 of
    // row 2.
    const uint8_t* row = b.ScanLine(2);
    EXPECT_EQ(row[3], 30); // blue
    EXPECT_EQ(row[4], 20); // green
    EXPECT_EQ(row[5], 10); // red
    uint8_t* w = b.ScanLine(0);
    w[0] = 200; w[1] = 100; w[2] = 50;
    EXPECT_EQ(b.Pixel(0, 0), RGB(50, 100, 200));
    EXPECT_EQ(b.BytesPerLine() % 4, 0);
}

TEST(Bitmap, BoundsAreChecked)
{
    TBitmap b(2, 2);
    EXPECT_THROW(b.ScanLine(2), std::out_of_range);
    EXPECT_THROW(b.ScanLine(-1), std::out_of_range);
    // Reading outside gives -1 and writing outside does nothing, while ScanLine throws because it
    // would have no row to point at.
    EXPECT_EQ(b.Pixel(5, 0), -1);
    b.SetPixel(-1, 0, clBlack); // ignored
    TBitmap empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_THROW(empty.ScanLine(0), std::out_of_range);
    TBitmap negative(-5, 3);
    EXPECT_TRUE(negative.Empty());
}

TEST(Bitmap, CanvasDrawsAndScanLinesSeeIt)
{
    TBitmap b(10, 10);
    b.Canvas().Brush().Color = clRed;
    b.Canvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(b.Pixel(4, 4), clRed);
    // The right and bottom edges of the rectangle are exclusive: 0 to 5 paints columns and rows 0
    // to 4.
    EXPECT_EQ(b.Pixel(5, 5), clWhite);
    // Writing through a scan line, then drawing again: both survive.
    b.ScanLine(9)[0] = 0;
    b.ScanLine(9)[1] = 0;
    b.ScanLine(9)[2] = 0;
    b.Canvas().SetPixel(9, 0, clBlue);
    EXPECT_EQ(b.Pixel(0, 9), clBlack);
    EXPECT_EQ(b.Pixel(9, 0), clBlue);
}

TEST(Bitmap, CopiesAreIndependentAndResizeKeepsPixels)
{
    TBitmap a(3, 3);
    a.SetPixel(1, 1, clRed);
    a.SetPelsPerMeter(2000, 3000);
    TBitmap b(a);
    b.SetPixel(1, 1, clBlue);
    EXPECT_EQ(a.Pixel(1, 1), clRed);
    EXPECT_EQ(b.XPelsPerMeter(), 2000);
    EXPECT_EQ(b.YPelsPerMeter(), 3000);
    a.Canvas().SetPixel(0, 0, clGreen);
    TBitmap c;
    c = a;
    EXPECT_EQ(c.Pixel(0, 0), clGreen);
    // Wider but shorter: (1, 1) lies in both sizes and keeps its red, while (4, 1) is in a new
    // column and starts white.
    a.SetSize(5, 2);
    EXPECT_EQ(a.Width(), 5);
    EXPECT_EQ(a.Pixel(1, 1), clRed);
    EXPECT_EQ(a.Pixel(4, 1), clWhite);
}

TEST(Bitmap, AssigningOverASameSizedBitmapKeepsItsCanvasAndStaysIndependent)
{
    for (TPixelFormat f : {pf1bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(f));
        TBitmap source(5, 4, f), target(5, 4, f);
        source.Fill(clBlack);
        source.SetPixel(3, 2, clWhite);
        // The drawing must not reach the target after the assignment, or (0, 0) would turn white
        // again over the copied black.
        target.Canvas().SetPixel(0, 0, clWhite); // a canvas with pending drawing
        target = source;
        EXPECT_EQ(target.Pixel(3, 2), clWhite);
        EXPECT_EQ(target.Pixel(0, 0), clBlack);
        target.Canvas().SetPixel(1, 1, clWhite);
        EXPECT_EQ(target.Pixel(1, 1), clWhite);
        EXPECT_EQ(source.Pixel(1, 1), clBlack);
        // Both directions are tried, since pixel data shared after the assignment could leak
        // either way.
        source.SetPixel(4, 3, clWhite);
        EXPECT_EQ(target.Pixel(4, 3), clBlack);
    }
    // Another size or format takes the source's.
    TBitmap small(2, 2, pf32bit), wide(7, 1);
    small = wide;
    EXPECT_EQ(small.Width(), 7);
    EXPECT_EQ(small.PixelFormat(), pf24bit);
}

TEST(Bitmap, FillAndCopyKeepTheFormat)
{
    for (TPixelFormat f : {pf1bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(int(f));
        TBitmap b(6, 4, f);
        b.SetPelsPerMeter(5000, 6000);
        b.Fill(clBlack);
        EXPECT_EQ(b.Pixel(5, 3), clBlack);
        b.SetPixel(2, 1, clWhite);
        // The copy starts at (2, 1), so the white pixel there becomes (0, 0) of the part, and the
        // part's (2, 1) is (4, 2) of b.
        const TBitmap part = b.Copy(2, 1, 3, 2);
        EXPECT_EQ(part.PixelFormat(), f);
        EXPECT_EQ(part.Width(), 3);
        EXPECT_EQ(part.Height(), 2);
        EXPECT_EQ(part.XPelsPerMeter(), 5000);
        EXPECT_EQ(part.YPelsPerMeter(), 6000);
        EXPECT_EQ(part.Pixel(0, 0), clWhite);
        EXPECT_EQ(part.Pixel(2, 1), clBlack);
        EXPECT_TRUE(b.Copy(0, 0, 0, 3).Empty());
    }
    TBitmap rgb(3, 3);
    rgb.Fill(RGB(10, 20, 30));
    EXPECT_EQ(rgb.Pixel(1, 1), RGB(10, 20, 30));
    TBitmap empty;
    empty.Fill(clRed); // nothing to fill
    EXPECT_TRUE(empty.Empty());
}

TEST(Bitmap, PixelFormatsConvert)
{
    TBitmap b(2, 2);
    b.SetPixel(0, 0, clBlack);
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    EXPECT_EQ(b.Pixel(0, 0), clBlack);
    const uint8_t* row = b.ScanLine(1);
    EXPECT_EQ(row[0], 255);
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    EXPECT_EQ(b.Pixel(0, 0), clBlack);
    EXPECT_EQ(b.Pixel(1, 1), clWhite);
    // A canvas needs a painter-capable format.
    b.Canvas().SetPixel(1, 0, clRed);
    // Asking for the canvas moved the bitmap from pf8bit to pf24bit, so the format and row layout
    // must be read again after Canvas().
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_EQ(b.Pixel(1, 0), clRed);
}

TEST(Bitmap, CanvasLivesThroughSizeAndFormatChanges)
{
    TBitmap b(4, 4);
    // The reference is taken once and used to the end: resizing, converting and assigning must
    // keep the same canvas object and point it at the new pixels.
    TCanvas& c = b.Canvas();
    c.Brush().Color = clRed;
    b.SetSize(8, 6);
    c.FillRect(Rect(0, 0, 8, 6));
    EXPECT_EQ(b.Pixel(7, 5), clRed);
    b.SetPixelFormat(pf32bit);
    c.SetPixel(0, 0, clBlue);
    EXPECT_EQ(b.Pixel(0, 0), clBlue);
    EXPECT_EQ(&b.Canvas(), &c);
    TBitmap other(2, 2);
    b = other;
    c.SetPixel(1, 1, clLime);
    EXPECT_EQ(b.Pixel(1, 1), clLime);
    EXPECT_EQ(other.Pixel(1, 1), clWhite);
}
