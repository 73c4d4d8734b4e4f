#include "CanvasTestSupport.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::TImageCanvas;

// Shapes far beyond the device, degenerate arguments and absurd objects draw
// what falls on the device (or nothing) and come back quickly.
TEST(QtCanvasHostile, ExtremeCoordinatesAndObjects)
{
    TImageCanvas c(64, 64);
    const int lo = INT_MIN, hi = INT_MAX;
    for (const int width : {1, 7}) {
        for (const TPenStyle style : {psSolid, psDot, psInsideFrame}) {
            c->Pen().SetWidth(width);
            c->Pen().Style = style;
            c->SetGeometricPens(true);
            c->Brush().Style = bsDiagCross;
            c->Ellipse(lo, lo, hi, hi);
            c->Rectangle(lo, lo, hi, hi);
            c->RoundRect(lo, lo, hi, hi, hi, hi);
            c->Pie(lo, lo, hi, hi, lo, 0, 0, hi);
            c->Chord(-100000000, -5, 100000000, 70, 0, 0, 1, 1);
            c->Arc(lo, lo, hi, hi, hi, hi, lo, lo);
            const TPoint bez[] = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
            c->PolyBezier(bez, 4);
            c->Polygon(bez, 4);
            c->Polyline(bez, 4);
            c->Polyline(bez, -3);
            c->Polygon(nullptr, 5);
            c->PolyBezier(bez, 3); // not 3n + 1: ignored
        }
    }
    c->Font().Height = INT_MIN;
    c->Font().Width = INT_MAX;
    c->Font().Escapement = INT_MIN;
    c->TextOut(lo, hi, "x");
    c->Font().Height = hi;
    TRect r = Rect(hi, hi, lo, lo);
    c->DrawText("a b c", r, DT_WORDBREAK);
    c->Pen().SetWidth(1);
    c->BeginPath();
    c->Ellipse(lo, lo, hi, hi);
    c->EndPath();
    HRGN rgn = c->PathToRegion();
    EXPECT_NE(rgn, 0u);
    EXPECT_TRUE(PtInRegion(rgn, 0, 0));
    DeleteRgn(rgn);
    c->BeginPath();
    c->Rectangle(lo, lo, hi, hi);
    c->EndPath();
    c->WidenPath();
    c->StrokeAndFillPath();
    XFORM degenerate;
    degenerate.eM11 = 0;
    degenerate.eM22 = 0;
    c->SetWorldTransform(degenerate);
    c->Rectangle(0, 0, 10, 10);
    TRect box;
    c->GetClipBox(box);
    c->EndPaint();
    SUCCEED();
}

TEST(QtCanvasHostile, UnpaintableImagesDrawNothing)
{
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.fill(0);
    TQtCanvas a(indexed);
    a.Rectangle(0, 0, 5, 5);
    a.TextOut(0, 0, "x");
    a.EndPaint();
    EXPECT_EQ(indexed.pixelIndex(2, 2), 0);
    QImage null;
    TQtCanvas b(null);
    b.LineTo(5, 5);
    b.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(b.Size().cx, 0);
}

TEST(QtCanvasHostile, RectanglesAcrossTheWholeRange)
{
    TImageCanvas c(16, 16);
    const TRect all = Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c->Brush().Color = clRed;
    c->FillRect(all);
    c->EndPaint();
    EXPECT_EQ(c.At(15, 15), clRed);
    c->IntersectClipRect(all);
    c->SetBkColor(clBlue);
    c->ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, &all, "x", nullptr);
    TRect r = all;
    c->DrawText("x", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    TBitmap b(2, 2);
    c->StretchDraw(all, b);
    c->EndPaint();
    EXPECT_EQ(c.At(15, 15), clBlue);
}

// Pens and text from a file may be two thousand million units: they draw as
// the widest pen and the tallest text the device can show, quickly.
TEST(QtCanvasHostile, PenWidthsAndTextHeightsAreBoundedByTheDevice)
{
    for (const bool geometric : {false, true}) {
        TImageCanvas c(80, 60);
        c->SetGeometricPens(geometric);
        c->Pen().Style = geometric ? psDash : psSolid;
        c->Pen().SetRawWidth(INT_MAX);
        c->Pen().Color = clBlack;
        // Scaled up a thousand times as well.
        XFORM big;
        big.eM11 = big.eM22 = 1000;
        c->SetWorldTransform(big);
        c->MoveTo(0, 0);
        c->LineTo(0, 1);
        const TPoint bez[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        c->PolyBezier(bez, 4);
        c->SetWorldTransform(XFORM());
        c->Font().Height = INT_MIN + 1;
        c->Font().Width = INT_MAX;
        c->TextOut(0, 0, "W");
        c->MoveTo(40, -1000);
        c->LineTo(40, 1000);
        c->EndPaint();
        // The vertical line through the middle, as wide as can be, covers the device.
        if (!geometric)
            EXPECT_TRUE(c.Dark(0, 0) && c.Dark(79, 59));
    }
}

// A transform that stretches one way and squeezes the other leaves glyphs
// small by area but thousands of pixels long: they draw as outlines.
TEST(QtCanvasHostile, TextUnderAStretchingAndSqueezingTransformDraws)
{
    TImageCanvas c(200, 150);
    XFORM odd;
    odd.eM11 = -42715.2f;
    odd.eM12 = 0.475f;
    odd.eM22 = 0.0666f;
    odd.eDx = 100;
    odd.eDy = 20;
    c->SetWorldTransform(odd);
    for (const int height : {-1, -11, 40}) {
        c->Font().Height = height;
        c->TextOut(0, 0, "Mf");
        const int32_t dx[] = {3, 3};
        c->ExtTextOut(0, 100, 0, nullptr, "Mf", dx);
    }
    c->EndPaint();
    SUCCEED();
}

// A clip rectangle of any size under a turned transform is scan-converted
// within the device only: quick, and the device inside it stays drawable.
TEST(QtCanvasHostile, HugeClipRectangleUnderATurnedTransform)
{
    TImageCanvas c(64, 48);
    XFORM turn;
    turn.eM11 = 0.8f, turn.eM12 = 0.6f, turn.eM21 = -0.6f, turn.eM22 = 0.8f;
    c->SetWorldTransform(turn);
    c->IntersectClipRect({-1000000000, -1000000000, 1000000000, 1000000000});
    c->SetWorldTransform(XFORM());
    c->Brush().Color = clBlack;
    c->Pen().Style = psClear;
    c->Rectangle(0, 0, 65, 49);
    c->EndPaint();
    EXPECT_TRUE(c.Dark(0, 0) && c.Dark(63, 47) && c.Dark(32, 24));
}

// A bitmap made larger under its canvas: the pen widths are bounded by the
// new size, not the one the canvas saw first.
TEST(QtCanvasHostile, BoundsFollowABitmapThatGrows)
{
    TBitmap b(10, 10, pf32bit);
    TCanvas& c = b.Canvas();
    c.Pen().SetWidth(100);
    c.MoveTo(0, 5);
    c.LineTo(10, 5);
    b.SetSize(300, 300);
    c.Brush().Color = clWhite;
    c.FillRect(Rect(0, 0, 300, 300));
    c.Pen().Color = clBlack;
    c.MoveTo(0, 150);
    c.LineTo(300, 150);
    b.FinishDrawing();
    int dark = 0;
    for (int y = 0; y < 300; ++y)
        dark += b.Pixel(150, y) == clBlack;
    EXPECT_NEAR(dark, 100, 2);
}

namespace {

// Draws the same onto a small device and, moved by Shift under the same
// transform, onto one large enough to hold all of it; the small device's
// pixels must be those of the large one's part that it covers.
void expectSameAsOnALargerDevice(const std::function<void(TQtCanvas&)>& draw, const XFORM& xf, const char* what)
{
    constexpr int Shift = 300;
    TImageCanvas small(40, 30), large(700, 700);
    XFORM moved = xf;
    moved.eDx += Shift;
    moved.eDy += Shift;
    small->SetWorldTransform(xf);
    large->SetWorldTransform(moved);
    draw(*small);
    draw(*large);
    small->EndPaint();
    large->EndPaint();
    int differ = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            differ += small.image.pixel(x, y) != large.image.pixel(x + Shift, y + Shift);
    EXPECT_EQ(differ, 0) << what;
    EXPECT_GT(small.CountNotWhite(0, 0, 40, 30), 0) << what;
}

} // namespace

// A stroked path whose pieces run far beyond the device and back draws on it
// what it draws there on a device that holds it whole: leaving out the far
// pieces changes no pixel, for thin and wide pens, ends, joins and corners
// crossing the edges, under a stretching or turning transform.
TEST(QtCanvasHostile, StrokesCrossingTheEdgesDrawAsOnALargerDevice)
{
    const auto path = [](TQtCanvas& c) {
        c.BeginPath();
        std::vector<TPoint> zigzag;
        for (int i = 0; i <= 12; ++i)
            zigzag.push_back({-150 + 25 * i, i % 2 ? -120 : 150});
        c.Polyline(zigzag.data(), int(zigzag.size()));
        const TPoint curve[] = {{-160, 10}, {20, -150}, {30, 180}, {190, 20}};
        c.PolyBezier(curve, 4);
        const TPoint corner[] = {{25, 20}, {170, 20}, {170, 160}, {25, 160}};
        c.Polygon(corner, 4);
        // Along the edges, just outside: a wide pen reaches in.
        const TPoint around[] = {{-4, -4}, {44, -4}, {44, 34}, {-4, 34}};
        c.Polygon(around, 4);
        const TPoint dot[] = {{-100, -100}, {-100, -100}};
        c.Polyline(dot, 2);
        c.EndPath();
        c.StrokePath();
    };
    XFORM identity, stretched, turned;
    stretched.eM11 = 1.5f;
    stretched.eM22 = 0.75f;
    stretched.eDx = -7;
    turned.eM11 = turned.eM22 = 0.8f;
    turned.eM12 = 0.6f;
    turned.eM21 = -0.6f;
    for (const int width : {1, 2, 5, 13})
        for (const TPenStyle style : {psSolid, psInsideFrame})
            for (const TPenMode mode : {pmCopy, pmXor})
                for (const XFORM* xf : {&identity, &stretched, &turned}) {
                    // (Qt's thin lines under a turning transform put a pixel
                    // of their own near the edge of a small device, whole
                    // path or not: seen only where XOR takes it away again.)
                    if (width == 1 && mode == pmXor && xf == &turned)
                        continue;
                    const std::string what = "width " + std::to_string(width) + " style " + std::to_string(style)
                                           + " mode " + std::to_string(mode) + " transform "
                                           + std::to_string(xf == &identity ? 0 : xf == &stretched ? 1 : 2);
                    expectSameAsOnALargerDevice(
                        [&](TQtCanvas& c) {
                            c.SetGeometricPens(true);
                            c.Pen().SetWidth(width);
                            c.Pen().Style = style;
                            c.Pen().Mode = mode;
                            c.Pen().Color = clBlue;
                            path(c);
                        },
                        *xf, what.c_str());
                }
}

// A picture stretched far past the device keys only the part of it that can
// reach the device: what it draws is what the painter draws of the whole
// picture keyed, upright or mirrored, enlarged or reduced, under a
// stretching transform.
TEST(QtCanvasHostile, TransparentBlitsCrossingTheEdgesDrawAsTheWholePicture)
{
    const QImage pattern = test::KeyedTestPattern();
    const TBitmap picture(pattern);
    const struct {
        int x, y, w, h, sx, sy, sw, sh;
    } blits[] = {
        {-30, -20, 230, 170, 0, 0, 23, 17}, // ten times, the top left corner shown
        {-7, 5, 69, 51, 0, 0, 23, 17},      // three times across the left edge
        {5, -40, 115, 85, 2, 1, 20, 15},    // part of it, across the top and right edges
        {-50, -11, 140, 43, 0, 0, 23, 17},  // stretched unevenly past both sides
        {35, 25, -200, -150, 0, 0, 23, 17}, // mirrored both ways
        {-100, 3, 230, 12, 23, 0, -23, 17}, // mirrored by its source, reduced in height
        {-3, -2, 14, 10, 0, 0, 23, 17},     // reduced
        {-900, -700, 2300, 1700, 0, 0, 23, 17}, // a hundred times
    };
    XFORM identity, stretched;
    stretched.eM11 = 2.5f;
    stretched.eM22 = 0.75f;
    stretched.eDx = 9;
    for (const auto& b : blits)
        for (const XFORM* xf : {&identity, &stretched}) {
            const std::string what = "blit " + std::to_string(&b - blits) + (xf == &identity ? "" : " stretched");
            TImageCanvas c(40, 30);
            c->SetWorldTransform(*xf);
            c->TransparentBlt(b.x, b.y, b.w, b.h, picture, b.sx, b.sy, b.sw, b.sh, clLime);
            c->EndPaint();
            // The whole source keyed, mirrored as the signs say, into the whole destination.
            const QRect source = QRect(QPoint(std::min(b.sx, b.sx + b.sw), std::min(b.sy, b.sy + b.sh)),
                                       QSize(std::abs(b.sw), std::abs(b.sh)));
            QImage piece = pattern.copy(source).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < piece.height(); ++y)
                for (int x = 0; x < piece.width(); ++x)
                    if ((piece.pixel(x, y) & 0xFFFFFF) == 0x00FF00)
                        piece.setPixel(x, y, 0);
            piece = piece.mirrored((b.w < 0) != (b.sw < 0), (b.h < 0) != (b.sh < 0));
            QImage expected(40, 30, QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                QPainter p(&expected);
                p.setWorldTransform(QTransform(xf->eM11, xf->eM12, xf->eM21, xf->eM22, xf->eDx, xf->eDy));
                p.drawImage(QRectF(std::min(b.x, b.x + b.w), std::min(b.y, b.y + b.h), std::abs(b.w), std::abs(b.h)),
                            piece);
            }
            int differ = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    differ += c.image.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differ, 0) << what;
            EXPECT_GT(c.CountNotWhite(0, 0, 40, 30), 0) << what;
        }
}

// Curves reaching as far as a device's coordinates go (a line pattern laid
// there, each repetition clamped to the same points) are cut where they can
// show, and the same figure stroked many times draws as once: a wide pen
// in any mode and a thin one copying draw what one figure draws; thin lines
// in XOR mode still cancel pairwise, figure by figure.
TEST(QtCanvasHostile, RepeatedFarCurvesDrawAsOneFigure)
{
    const auto path = [](TQtCanvas& c, int copies) {
        c.BeginPath();
        for (int i = 0; i < copies; ++i) {
            const TPoint curve[] = {{20, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
            c.PolyBezier(curve, 4);
            const TPoint line[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
            c.Polyline(line, 2);
        }
        c.EndPath();
        c.StrokePath();
    };
    for (const int width : {1, 5})
        for (const TPenMode mode : {pmCopy, pmXor}) {
            const auto draw = [&](int copies) {
                auto image = std::make_unique<TImageCanvas>(60, 40);
                TImageCanvas& c = *image;
                c->SetGeometricPens(true);
                c->Pen().SetWidth(width);
                c->Pen().Mode = mode;
                c->Pen().Color = clBlue;
                path(*c, copies);
                c->EndPaint();
                return image;
            };
            const auto once = draw(1), many = draw(2001), twice = draw(2);
            const std::string what = "width " + std::to_string(width) + " mode " + std::to_string(mode);
            EXPECT_GT(once->CountNotWhite(0, 0, 60, 40), 20) << what;
            if (width == 1 && mode == pmXor) {
                EXPECT_EQ(twice->CountNotWhite(0, 0, 60, 40), 0) << what;
                continue;
            }
            EXPECT_EQ(many->image, once->image) << what;
            EXPECT_EQ(twice->image, once->image) << what;
        }
}

// A curve reaching far past the device on both sides, along a straight
// line through it, still draws that line across the device: what is cut
// off lies beyond it.
TEST(QtCanvasHostile, CurveReachingFarDrawsWhereItCrossesTheDevice)
{
    for (const int width : {1, 3, 80}) {
        TImageCanvas c(60, 40);
        c->SetGeometricPens(true);
        c->Pen().SetWidth(width);
        c->Pen().Color = clBlue;
        c->BeginPath();
        const TPoint curve[] = {{-1000000000, 20}, {-300000000, 20}, {300000000, 20}, {1000000000, 20}};
        c->PolyBezier(curve, 4);
        c->EndPath();
        c->StrokePath();
        c->EndPaint();
        const int band = std::min(width, 40);
        EXPECT_EQ(c.CountNotWhite(0, 0, 60, 40), 60 * band) << "width " << width;
        for (int x = 0; x < 60; ++x)
            EXPECT_NE(c.At(x, 20), clWhite) << "width " << width << " column " << x;
    }
}
