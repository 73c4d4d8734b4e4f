/*
 * Checks how pictures are drawn through TQtCanvas: stretching, mirroring, raster operations, a
 * left-out colour, world transforms with a clip, and printing to PDF. All but the printer test
 * paint a bitmap onto a TImageCanvas, call EndPaint and then look at its image. Several fill the
 * target with silver first, so that a pixel no transfer touched can be recognised. The tables of
 * cases hold the arguments of one call and the colours expected after it.
 */
#include "CanvasTestSupport.h"

#include "platform/Bitmap.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {

// A 4 × 2 bitmap: columns red, green, blue, white on row 0; black on row 1.
TBitmap sample()
{
    TBitmap b(4, 2);
    b.SetPixel(0, 0, clRed);
    b.SetPixel(1, 0, clLime);
    b.SetPixel(2, 0, clBlue);
    b.SetPixel(3, 0, clWhite);
    for (int x = 0; x < 4; ++x)
        b.SetPixel(x, 1, clBlack);
    return b;
}

} // namespace

TEST(QtCanvasBitmaps, StretchAndMirror)
{
    const TBitmap b = sample();
    // The first four numbers are the destination and the next four the source. In the last case
    // the source spans columns 2 to 5, each drawn two pixels wide: blue lands on x 0 and 1, white
    // on 2 and 3, and columns 4 and 5 do not exist, so x 4 stays silver. With a source width of -4
    // from x 4, columns 3 to 0 are read in reverse, which puts white first.
    const struct {
        const char* what;
        int x, y, w, h;
        int sx, sy, sw, sh;
        // Expected colours at device pixels.
        std::vector<std::tuple<int, int, TColor>> at;
    } cases[] = {
        {"copy", 0, 0, 4, 2, 0, 0, 4, 2, {{0, 0, clRed}, {2, 0, clBlue}, {0, 1, clBlack}, {4, 0, clSilver}}},
        {"stretched x2", 0, 0, 8, 4, 0, 0, 4, 2, {{1, 1, clRed}, {2, 0, clLime}, {5, 1, clBlue}, {0, 2, clBlack}, {8, 0, clSilver}}},
        // Negative destination width: the area 0..7 (x + w .. x), mirrored.
        {"mirrored x", 8, 0, -8, 4, 0, 0, 4, 2, {{0, 0, clWhite}, {2, 0, clBlue}, {7, 0, clRed}, {8, 0, clSilver}}},
        {"mirrored by source", 0, 0, 4, 2, 4, 0, -4, 2, {{0, 0, clWhite}, {3, 0, clRed}}},
        {"mirrored y", 0, 2, 4, -2, 0, 0, 4, 2, {{0, 0, clBlack}, {0, 1, clRed}}},
        {"both negative: no mirror", 4, 2, -4, -2, 4, 2, -4, -2, {{0, 0, clRed}, {3, 1, clBlack}}},
        {"part of the source", 0, 0, 2, 1, 1, 0, 2, 1, {{0, 0, clLime}, {1, 0, clBlue}, {2, 0, clSilver}}},
        {"source beyond the bitmap", 0, 0, 8, 1, 2, 0, 4, 1, {{0, 0, clBlue}, {3, 0, clWhite}, {4, 0, clSilver}}},
    };
    for (const auto& k : cases) {
        TImageCanvas c(12, 6);
        c.image.fill(ToQColor(clSilver));
        c->StretchBlt(k.x, k.y, k.w, k.h, b, k.sx, k.sy, k.sw, k.sh);
        c->EndPaint();
        for (auto [x, y, colour] : k.at)
            EXPECT_EQ(c.At(x, y), colour) << k.what << " at " << x << "," << y;
    }
}

TEST(QtCanvasBitmaps, RasterOperations)
{
    // The expected values follow channel by channel. For SRCINVERT, F0 ^ FF = 0F, F0 ^ 00 = F0 and
    // 00 ^ FF = FF.
    const TColor dst = RGB(0xF0, 0xF0, 0x00), src = RGB(0xFF, 0x00, 0xFF);
    TBitmap b(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            b.SetPixel(x, y, src);
    const struct {
        uint32_t rop;
        TColor expected;
    } cases[] = {
        {SRCCOPY, src},
        {SRCINVERT, RGB(0x0F, 0xF0, 0xFF)},
        {SRCAND, RGB(0xF0, 0x00, 0x00)},
        {SRCPAINT, RGB(0xFF, 0xF0, 0xFF)},
        {NOTSRCCOPY, RGB(0x00, 0xFF, 0x00)},
        {DSTINVERT, RGB(0x0F, 0x0F, 0xFF)},
        {BLACKNESS, clBlack},
        {WHITENESS, clWhite},
    };
    // Runs every operation on a 32-bit and on a 24-bit image, which differ in pixel size and byte
    // order.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_BGR888}) {
        for (const auto& k : cases) {
            TImageCanvas c(4, 4, format);
            c.image.fill(ToQColor(dst));
            c->StretchBlt(0, 0, 2, 2, b, 0, 0, 2, 2, k.rop);
            c->EndPaint();
            EXPECT_EQ(c.At(1, 1), k.expected) << std::hex << k.rop << " format " << std::dec << format;
            EXPECT_EQ(c.At(2, 2), dst);
        }
    }
}

TEST(QtCanvasBitmaps, XorBlitTwiceRestores)
{
    TImageCanvas c(20, 20);
    {
        // The painter lives in its own block because it has to let go of the image before the
        // canvas paints on it.
        QPainter p(&c.image);
        p.fillRect(3, 3, 10, 10, QColor(10, 200, 90));
    }
    const QImage before = c.image.copy();
    TBitmap b(8, 8);
    b.Canvas().Brush().Color = RGB(200, 30, 60);
    b.Canvas().Ellipse(0, 0, 8, 8);
    // XOR undoes itself, (d ^ s) ^ s = d, so the same call made twice has to give back every
    // pixel.
    c->StretchBlt(5, 5, 8, 8, b, 0, 0, 8, 8, SRCINVERT);
    c->EndPaint();
    // Rules out a blit that draws nothing, which would also leave the image equal to before at the
    // end.
    EXPECT_NE(c.image, before);
    c->StretchBlt(5, 5, 8, 8, b, 0, 0, 8, 8, SRCINVERT);
    c->EndPaint();
    EXPECT_EQ(c.image, before);
}

TEST(QtCanvasBitmaps, TransparentColourIsLeftOut)
{
    TBitmap b(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            b.SetPixel(x, y, (x + y) % 2 ? clFuchsia : clNavy);
    TImageCanvas c(12, 12);
    c.image.fill(ToQColor(clSilver));
    c->TransparentBlt(0, 0, 8, 8, b, 0, 0, 4, 4, clFuchsia);
    // Mirrored as well.
    c->TransparentBlt(12, 8, -4, 4, b, 0, 0, 4, 4, clFuchsia);
    c->EndPaint();
    // Source pixels with an even x + y are navy, the others fuchsia. At double size (2, 0) comes
    // from source (1, 0), so it is left out. In the mirrored copy x 11 comes from source column 0
    // and x 8 from column 3, which gives navy, silver, navy, silver from the right.
    EXPECT_EQ(c.At(0, 0), clNavy);
    EXPECT_EQ(c.At(2, 0), clSilver);
    EXPECT_EQ(c.At(1, 1), clNavy);
    EXPECT_EQ(c.At(3, 0), clSilver);
    EXPECT_EQ(c.At(4, 0), clNavy);
    EXPECT_EQ(c.At(8, 8), clSilver);
    EXPECT_EQ(c.At(11, 8), clNavy);
    EXPECT_EQ(c.At(10, 8), clSilver);
    EXPECT_EQ(c.At(9, 8), clNavy);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_NE(c.At(x, y), clFuchsia);
}

// A picture under a world transform that turns an axis over is drawn
// turned over, also where the clip cuts it; one cut by the clip less than a
// pixel from its edge (a metafile's bitmap, flipped and squeezed into a
// band at the clip's top) is drawn without reading outside the picture.
TEST(QtCanvasBitmaps, UnderATransformThatTurnsAnAxisOverAPictureIsDrawnTurnedOverInsideTheClip)
{
    // The sample's first three columns, 32 bits a pixel as a metafile's
    // bitmap is decoded.
    QImage three(3, 2, QImage::Format_RGB32);
    const TBitmap four = sample();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            three.setPixel(x, y, ToQColor(four.Pixel(x, y)).rgb());
    const TBitmap b(three);
    struct Case {
        const char* what;
        XFORM xform;
        TRect clip; // device pixels
        bool transparent;
        int w, h;   // the transfer's destination from (0, 0), of the source 0, 0, 3, 2
        std::vector<std::tuple<int, int, TColor>> at;
    };
    // Only scales and shifts: a device x is m11 * x + dx, so with -10 and 100 column 0 covers x 90
    // to 99 and column 2 covers 70 to 79.
    const auto xform = [](float m11, float m22, float dx, float dy) {
        XFORM m;
        m.eM11 = m11, m.eM12 = 0, m.eM21 = 0, m.eM22 = m22, m.eDx = dx, m.eDy = dy;
        return m;
    };
    // In the last case the picture's lower edge is at device y 411.43 and the clip starts at 411.
    // The centre of pixel row 411 is at 411.5, just outside the picture, so the row stays silver.
    const Case cases[] = {
        // Rows 0 (red, lime, blue) and 1 (black) land at y 90..99 and 80..89;
        // the clip starts at y 85.
        {"y turned over", xform(1, -10, 20, 100), {0, 85, 640, 480}, false, 3, 2,
         {{20, 95, clRed}, {21, 95, clLime}, {22, 95, clBlue}, {20, 86, clBlack}, {20, 84, clSilver}, {23, 95, clSilver}}},
        {"x turned over", xform(-10, 1, 100, 20), {0, 0, 640, 480}, false, 3, 2,
         {{95, 20, clRed}, {85, 20, clLime}, {75, 20, clBlue}, {95, 21, clBlack}, {65, 20, clSilver}}},
        {"y turned over, blue left out", xform(1, -10, 20, 100), {0, 85, 640, 480}, true, 3, 2,
         {{20, 95, clRed}, {21, 95, clLime}, {22, 95, clSilver}, {20, 86, clBlack}, {20, 84, clSilver}}},
        // A third of a pixel of the picture lies inside the clip's top row,
        // none of the pixels' centres.
        {"a sliver at the clip's edge", xform(18.8235302f, -0.413479418f, 37.6470604f, 411.428558f),
         {38, 411, 642, 482}, false, 6, 4,
         {{40, 409, clSilver}, {40, 410, clSilver}, {40, 411, clSilver}, {100, 411, clSilver}, {40, 412, clSilver}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TImageCanvas c(640, 480);
        c.image.fill(ToQColor(clSilver));
        // The clip is set before the transform, so that its rectangle is in device pixels.
        c->IntersectClipRect(k.clip);
        c->SetWorldTransform(k.xform);
        if (k.transparent)
            c->TransparentBlt(0, 0, k.w, k.h, b, 0, 0, 3, 2, clBlue);
        else
            c->StretchBlt(0, 0, k.w, k.h, b, 0, 0, 3, 2);
        c->EndPaint();
        for (auto [x, y, colour] : k.at)
            EXPECT_EQ(c.At(x, y), colour) << x << "," << y;
    }
}

TEST(QtCanvasBitmaps, DrawAndStretchDrawAndDegenerateCalls)
{
    const TBitmap b = sample();
    TImageCanvas c(12, 6);
    c.image.fill(ToQColor(clSilver));
    c->Draw(1, 1, b);
    c->StretchDraw(Rect(6, 0, 10, 2), b);
    // These four calls follow the valid ones. The last three aim at the area from (0, 0) to (4,
    // 4), so silver at (0, 0) and red at (1, 1) show that they draw nothing. INT32_MIN has no
    // positive counterpart in 32 bits, so it cannot simply be negated for mirroring.
    c->StretchBlt(0, 0, 0, 5, b, 0, 0, 4, 2);          // zero width: nothing
    c->StretchBlt(0, 0, 5, 5, b, 0, 0, INT32_MIN, 2);  // absurd source: nothing
    c->StretchBlt(0, 0, 5, 5, b, 0, INT32_MIN, 4, 2);  // source far above the picture: nothing
    c->StretchBlt(0, 0, 5, 5, TBitmap(), 0, 0, 4, 2);  // empty source: nothing
    c->EndPaint();
    EXPECT_EQ(c.At(1, 1), clRed);
    EXPECT_EQ(c.At(4, 2), clBlack);
    EXPECT_EQ(c.At(6, 0), clRed);
    EXPECT_EQ(c.At(0, 0), clSilver);
}

TEST(QtCanvasPrinter, WritesAPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("out.pdf");
    {
        // Leaving the block destroys the canvas first and then the printer, so the PDF is finished
        // before the file is opened.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        TQtCanvas c(printer);
        EXPECT_GT(c.DpiX(), 96);
        EXPECT_GT(c.Size().cx, 1000);
        c.Pen().SetWidth(5);
        c.Pen().Style = psDash;
        c.SetGeometricPens(true);
        c.Rectangle(100, 100, 2000, 1500);
        c.Pen().Mode = pmXor; // drawn as copy on paper
        c.Ellipse(200, 200, 800, 900);
        c.Font().Name = "DejaVu Sans";
        c.Font().Height = -100;
        c.TextOut(300, 1600, "Printed");
        c.IntersectClipRect(Rect(0, 0, 500, 500));
        c.Draw(50, 50, sample());
        EXPECT_TRUE(c.NewPage());
        c.Brush().Style = bsDiagCross;
        c.Polygon(std::vector<TPoint>{{10, 10}, {900, 30}, {500, 800}}.data(), 3);
        c.EndPaint();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(5);
    EXPECT_EQ(head, QByteArray("%PDF-"));
    EXPECT_GT(f.size(), 1000);
}

TEST(QtCanvasBitmaps, DrawHonoursCopyModeAndTransparency)
{
    TBitmap b(2, 2);
    b.SetPixel(0, 0, clRed);
    b.SetPixel(1, 0, clBlue);
    b.SetPixel(0, 1, clLime); // bottom-left: the automatic transparent colour
    b.SetPixel(1, 1, clBlue);
    TImageCanvas c(8, 4);
    c.image.fill(ToQColor(clSilver));
    // Four copies go side by side, two pixels apart: opaque at x 0, without lime at 2, without
    // blue at 4, and XORed twice at 6. Setting a colour replaces the automatic one, so lime shows
    // again at (4, 1) while (5, 1) stays silver.
    c->Draw(0, 0, b);
    b.SetTransparent(true);
    EXPECT_EQ(b.TransparentColor(), clLime);
    c->Draw(2, 0, b);
    b.SetTransparentColor(clBlue);
    c->StretchDraw(Rect(4, 0, 6, 2), b);
    b.SetTransparent(false);
    c->SetCopyMode(SRCINVERT);
    c->Draw(6, 0, b);
    c->Draw(6, 0, b);
    c->EndPaint();
    EXPECT_EQ(c.At(0, 1), clLime);
    EXPECT_EQ(c.At(2, 1), clSilver);
    EXPECT_EQ(c.At(3, 1), clBlue);
    EXPECT_EQ(c.At(4, 1), clLime);
    EXPECT_EQ(c.At(5, 1), clSilver);
    EXPECT_EQ(c.At(6, 0), clSilver); // XOR twice
    // The chosen colour survives both switching transparency off and copying the bitmap.
    TBitmap copy(b);
    EXPECT_EQ(copy.TransparentColor(), clBlue);
}
