/*
 * Draws lines and outlines with the canvas pens into small in-memory images and checks the
 * resulting pixels. The tests that draw set up the pen, brush, clip or transform, issue the
 * drawing calls, call EndPaint and only then read the image back. Expected pixels come from
 * hand-written run lengths and colours, from a second drawing in another mode, or from an integer
 * line rule worked out in the test itself. A blank image reads as white, so a white XOR pen leaves
 * black on it. PenWidthFactor is global state that outlives a single test, so the test that
 * changes it also sets it back.
 */
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

using namespace orvane;
using orvane::test::TImageCanvas;

namespace {

// Lengths of the dark runs along row Y from X0 to X1.
std::vector<int> darkRuns(const TImageCanvas& c, int y, int x0, int x1)
{
    std::vector<int> runs;
    int run = 0;
    // X1 itself is not read, so a whole row is passed as 0 to the image width.
    for (int x = x0; x < x1; ++x) {
        if (c.Dark(x, y)) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A run that reaches X1 has met no light pixel to close it, so it is stored here; without this
    // a line touching the edge would lose its last run.
    if (run)
        runs.push_back(run);
    return runs;
}

} // namespace

// The line goes from column 10 to 90 and leaves out its end, which gives the 80 of a thin solid
// pen; the round ends of a wide one make it 82. At width 3 a geometric dash is 3 * 3 = 9 pixels
// and a dot is 3, while the thin dash has its own length of 18.
TEST(QtCanvasPens, StylesAtWidthOneAndThree)
{
    const struct {
        TPenStyle style;
        int width;
        bool geometric;
        std::vector<int> firstRuns; // the first dark runs along the line; empty: no pixel
    } cases[] = {
        {psSolid, 1, true, {80}},
        {psDash, 1, true, {18, 18, 18}},
        {psDot, 1, true, {3, 3, 3}},
        {psDashDot, 1, true, {9, 3, 9}},
        {psDashDotDot, 1, true, {9, 3, 3, 9}},
        {psClear, 1, true, {}},
        {psInsideFrame, 1, true, {80}},
        // Wide geometric pens: dashes scale with the width (3 widths on, 1
        // off), from a square end half a width before the start.
        {psDash, 3, true, {9, 9, 9}},
        {psDot, 3, true, {3, 3, 3}},
        {psDashDot, 3, true, {9, 3, 9}},
        {psDashDotDot, 3, true, {9, 3, 3, 9}},
        // Without geometric pens a wide pen draws solid; round ends add a pixel
        // at each end.
        {psDash, 3, false, {80 + 2}},
        {psDot, 3, false, {80 + 2}},
        {psSolid, 3, true, {80 + 2}},
    };
    for (const auto& k : cases) {
        TImageCanvas c(120, 20);
        c->SetGeometricPens(k.geometric);
        c->Pen().Style = k.style;
        c->Pen().SetWidth(k.width);
        c->MoveTo(10, 10);
        c->LineTo(90, 10);
        c->EndPaint();
        std::vector<int> runs = darkRuns(c, 10, 0, 120);
        // Only the leading runs are compared, so the table need not say how the pattern is cut off
        // at the line's end. Fewer runs than expected are left as they are and fail the
        // comparison.
        if (runs.size() > k.firstRuns.size())
            runs.resize(k.firstRuns.size());
        EXPECT_EQ(runs, k.firstRuns) << "style " << int(k.style) << " width " << k.width << " geometric "
                                     << k.geometric;
        // Wide pens cover three rows, thin ones one.
        if (!k.firstRuns.empty()) {
            // Column 11 lies within the first run even for the shortest pattern, the 3-pixel dot,
            // so one column serves all styles. At width 3 the line covers rows 9 to 11, and rows 8
            // and 12 must stay light.
            EXPECT_EQ(c.Dark(11, 9), k.width == 3) << int(k.style);
            EXPECT_EQ(c.Dark(11, 11), k.width == 3) << int(k.style);
            EXPECT_FALSE(c.Dark(11, 8));
            EXPECT_FALSE(c.Dark(11, 12));
        }
    }
}

// The same dash at width 3 with geometric pens gives runs of 9 in copy mode. In XOR mode the
// single run of 82 shows both that the dashes are gone and that no pixel was hit twice, since a
// second hit would turn it white again and split the run.
TEST(QtCanvasPens, XorWideDashedPenIsCosmeticAndSolid)
{
    TImageCanvas c(120, 20);
    c->SetGeometricPens(true);
    c->Pen().Style = psDash;
    c->Pen().SetWidth(3);
    c->Pen().Mode = pmXor;
    // White XOR white is black, so the pixels drawn count as dark.
    c->Pen().Color = clWhite;
    c->MoveTo(10, 10);
    c->LineTo(90, 10);
    c->EndPaint();
    EXPECT_EQ(darkRuns(c, 10, 0, 120), (std::vector<int>{80 + 2}));
}

TEST(QtCanvasPens, DashGapsTakeTheBackgroundWhenOpaque)
{
    for (const TBkMode mode : {OPAQUE, TRANSPARENT}) {
        TImageCanvas c(60, 10);
        c->Brush().Style = bsClear;
        c->SetBkMode(mode);
        c->SetBkColor(clRed);
        c->Pen().Style = psDash;
        c->MoveTo(0, 5);
        c->LineTo(50, 5);
        c->EndPaint();
        // The line starts at column 0 with an 18-pixel dash, so column 2 is inside the dash and
        // column 20 in the gap after it. Only the gap depends on the background mode.
        EXPECT_EQ(c.At(2, 5), clBlack);
        EXPECT_EQ(c.At(20, 5), mode == OPAQUE ? clRed : clWhite) << mode;
    }
}

TEST(QtCanvasPens, PenWidthFactorScalesSetWidth)
{
    PenWidthFactor = 2.5;
    TPen p;
    p.SetWidth(3);
    EXPECT_EQ(p.Width(), 8); // 7.5 rounds to even
    // The factor belongs to no pen, so leaving it at 2.5 would widen pens in tests that run later
    // in the same process.
    PenWidthFactor = 1.0;
    p.SetWidth(3);
    EXPECT_EQ(p.Width(), 3);
}

TEST(QtCanvasPens, RasterModes)
{
    // Destination 0x0000F0F0 (R=F0 G=F0 B=00), pen 0x00FF00FF.
    const TColor dst = RGB(0xF0, 0xF0, 0x00);
    // Together the red and green channels hold all four pairings of a destination bit and a pen
    // bit: red has 1 with 1 and 0 with 1, green has 1 with 0 and 0 with 0. Two modes that differ
    // in any pairing therefore give different colours. For pmMaskPenNot, pen AND NOT destination,
    // red is FF & 0F = 0F, green 00 & 0F = 00 and blue FF & FF = FF.
    const TColor pen = RGB(0xFF, 0x00, 0xFF);
    const struct {
        TPenMode mode;
        TColor expected;
    } cases[] = {
        {pmCopy, pen},
        {pmBlack, clBlack},
        {pmWhite, clWhite},
        {pmNop, dst},
        {pmNot, RGB(0x0F, 0x0F, 0xFF)},
        {pmNotCopy, RGB(0x00, 0xFF, 0x00)},
        {pmXor, RGB(0x0F, 0xF0, 0xFF)},
        {pmNotXor, RGB(0xF0, 0x0F, 0x00)},
        {pmMerge, RGB(0xFF, 0xF0, 0xFF)},
        {pmMask, RGB(0xF0, 0x00, 0x00)},
        {pmMaskPenNot, RGB(0x0F, 0x00, 0xFF)},
    };
    for (const auto& k : cases) {
        TImageCanvas c(10, 10);
        c.image.fill(ToQColor(dst));
        c->Pen().Mode = k.mode;
        c->Pen().Color = pen;
        c->MoveTo(0, 5);
        c->LineTo(10, 5);
        c->EndPaint();
        EXPECT_EQ(c.At(4, 5), k.expected) << "mode " << int(k.mode);
        // The row above must keep the destination colour, since a thin pen touches one row only.
        EXPECT_EQ(c.At(4, 4), dst);
    }
}

TEST(QtCanvasPens, XorDrawnTwiceRestoresTheImage)
{
    // XOR undoes itself, so drawing the same shapes again must bring back each bit. This holds
    // only if both passes hit the same pixels with the same colours, and if fills go through XOR
    // as well as outlines.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        TImageCanvas c(60, 60, format);
        c.image.fill(Qt::white);
        {
            // The block ends this painter before the canvas draws, because a QImage can have only
            // one active painter at a time.
            QPainter p(&c.image);
            p.fillRect(10, 10, 30, 20, QColor(30, 140, 200));
        }
        // A deep copy, so later drawing on the canvas image cannot reach it.
        const QImage before = c.image.copy();
        c->Pen().Mode = pmXor;
        c->Pen().Color = RGB(0, 255, 0);
        c->Brush().Color = RGB(255, 0, 128);
        for (int pass = 0; pass < 2; ++pass) {
            const TPoint pts[] = {{5, 5}, {50, 12}, {30, 45}, {8, 40}};
            c->Polyline(pts, 4);
            c->Rectangle(15, 15, 45, 35);
            c->Ellipse(2, 30, 40, 58);
            c->Pen().Style = psDot;
            c->MoveTo(0, 20);
            c->LineTo(59, 22);
            // Back to solid, or the second pass would draw its polyline and outlines dotted and
            // fail to cancel the first.
            c->Pen().Style = psSolid;
            if (pass == 0) {
                c->EndPaint();
                // Shows that the first pass left a mark; otherwise drawing nothing at all would
                // pass the final comparison.
                EXPECT_NE(c.image, before);
            }
        }
        c->EndPaint();
        EXPECT_EQ(c.image, before) << format;
    }
}

// Closed outlines risk double hits where one side ends and the next begins, or where an arc meets
// a straight edge. Copy mode hides such a hit, but XOR turns the pixel back to white, so the two
// pictures differ.
TEST(QtCanvasPens, ThinOutlinesDrawEveryPixelOnce)
{
    // Drawn once in XOR on white, an outline shows the same pixels as drawn
    // in copy mode: no pixel is left out or drawn twice.
    using Draw = void (*)(TCanvas&);
    const struct {
        const char* what;
        Draw draw;
    } cases[] = {
        {"rectangle", [](TCanvas& c) { c.Rectangle(3, 4, 40, 30); }},
        {"ellipse", [](TCanvas& c) { c.Ellipse(3, 4, 45, 37); }},
        {"chord", [](TCanvas& c) { c.Chord(0, 0, 41, 41, 40, 20, 20, 0); }},
        {"pie", [](TCanvas& c) { c.Pie(2, 2, 45, 40, 0, 0, 45, 45); }},
        {"round rect", [](TCanvas& c) { c.RoundRect(2, 2, 45, 40, 12, 9); }},
        {"polygon", [](TCanvas& c) {
             const TPoint p[] = {{40, 20}, {20, 0}, {3, 33}, {44, 44}};
             c.Polygon(p, 4);
         }},
        {"dotted polygon", [](TCanvas& c) {
             c.Pen().Style = psDot;
             const TPoint p[] = {{40, 20}, {20, 0}, {3, 33}, {44, 44}};
             c.Polygon(p, 4);
         }},
    };
    for (const auto& k : cases) {
        TImageCanvas copy(48, 48), xored(48, 48);
        // Clear brushes keep the interior out of the comparison, leaving just the outline.
        copy->Brush().Style = bsClear;
        xored->Brush().Style = bsClear;
        xored->Pen().Mode = pmXor;
        xored->Pen().Color = clWhite;
        k.draw(*copy);
        k.draw(*xored);
        copy->EndPaint();
        xored->EndPaint();
        EXPECT_EQ(copy.Art(0, 0, 48, 48), xored.Art(0, 0, 48, 48)) << k.what;
        // Guards against two blank pictures counting as equal.
        EXPECT_GT(copy.CountDark(0, 0, 48, 48), 40) << k.what;
    }
}

TEST(QtCanvasPens, LinesLeaveOutTheirEndInEveryDirection)
{
    const struct {
        TPoint from, to;
    } cases[] = {{{2, 5}, {9, 5}}, {{9, 5}, {2, 5}}, {{5, 2}, {5, 9}}, {{5, 9}, {5, 2}},
                 {{2, 2}, {9, 9}}, {{9, 9}, {2, 2}}, {{2, 9}, {9, 6}}, {{9, 6}, {2, 9}}};
    for (const auto& k : cases) {
        TImageCanvas c(12, 12);
        c->MoveTo(k.from.X, k.from.Y);
        c->LineTo(k.to.X, k.to.Y);
        c->EndPaint();
        EXPECT_TRUE(c.Dark(k.from.X, k.from.Y)) << k.from.X << "," << k.from.Y;
        EXPECT_FALSE(c.Dark(k.to.X, k.to.Y)) << k.to.X << "," << k.to.Y;
        // The longer side of each case spans 7, as from (2,9) to (9,6), so a line without its end
        // has exactly 7 pixels; including the end would give 8.
        EXPECT_EQ(c.CountDark(0, 0, 12, 12), 7);
    }
}

TEST(QtCanvasPens, HugeCoordinatesAreClippedNotWalked)
{
    TImageCanvas c(20, 20);
    c->MoveTo(-2000000000, 10);
    // The ends are 4,000,000,000 apart, more than a signed 32-bit integer holds, so the length
    // needs wider arithmetic, and stepping through it all would take billions of steps.
    c->LineTo(2000000000, 10);
    // Both coordinates run over the same range, so the line is the diagonal x = y and passes
    // through (5, 5). It meets row 10 at a column that is already dark, so the count of 20 stands.
    c->MoveTo(INT32_MIN, INT32_MIN);
    c->LineTo(INT32_MAX, INT32_MAX);
    c->EndPaint();
    EXPECT_EQ(c.CountDark(0, 10, 20, 1), 20);
    EXPECT_TRUE(c.Dark(5, 5));
}

TEST(QtCanvasPens, LinesFarOffAlongTheirMinorAxisKeepTheirPixelsOnTheDevice)
{
    // Long shallow and steep lines crossing a small device, their far ends a
    // long way off along the minor axis as well: the pixels on the device
    // are the device rule's, step by step, nothing more or less.
    constexpr int Side = 40;
    // Several lines appear in both directions because rounding is measured from the start, so a
    // reversed line may light different pixels.
    const struct {
        TPoint from, to;
    } cases[] = {{{-300000, -9000}, {300000, 9040}},   {{300000, 9040}, {-300000, -9000}},
                 {{-9000, -300000}, {9040, 300000}},   {{9040, 300000}, {-9000, -300000}},
                 {{-250000, 12000}, {250000, -11960}}, {{5, 100000}, {30, -100000}},
                 {{-70000, 3}, {70000, 37}},           {{20, 20}, {500000, 499990}}};
    for (const auto& k : cases) {
        TImageCanvas c(Side, Side);
        c->MoveTo(k.from.X, k.from.Y);
        c->LineTo(k.to.X, k.to.Y);
        c->EndPaint();
        // The rule: every step of the major axis from the start up to, not
        // including, the end; the minor coordinate rounded to the nearest.
        const int64_t dx = int64_t(k.to.X) - k.from.X, dy = int64_t(k.to.Y) - k.from.Y;
        // At exactly 45 degrees the x axis counts as the major one.
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
        const int64_t dMinor = xMajor ? dy : dx, sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
        const int64_t sMinor = dMinor >= 0 ? 1 : -1;
        std::vector<bool> expected(Side * Side, false);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t major = (xMajor ? k.from.X : k.from.Y) + i * sMajor;
            // Adding n before dividing by 2n rounds i * |dMinor| / n to the nearest, halves away
            // from the start. From (-70000,3) to (70000,37), n is 140000 and dMinor 34; at x = 20,
            // i is 70020, so (4761360 + 140000) / 280000 gives 17 and y is 3 + 17 = 20. The
            // product can pass 32 bits, hence int64_t.
            const int64_t minor =
                (xMajor ? k.from.Y : k.from.X) + sMinor * ((2 * i * std::abs(dMinor) + n) / (2 * n));
            const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
            if (x >= 0 && y >= 0 && x < Side && y < Side)
                expected[size_t(y * Side + x)] = true;
        }
        int differ = 0, drawn = 0;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                differ += c.Dark(x, y) != expected[size_t(y * Side + x)];
                drawn += c.Dark(x, y);
            }
        // Makes sure the line really crosses the device, as an empty picture would match an empty
        // expectation.
        EXPECT_GT(drawn, 0) << k.from.X << "," << k.from.Y;
        EXPECT_EQ(differ, 0) << k.from.X << "," << k.from.Y;
    }
}

// Many thin polylines of every slope, some reaching far off the device,
// drawn with the copy pen through a shift and a clip rectangle: each pixel is
// the device rule's, in exactly the pen's colour, and nothing lands outside
// the clip.
TEST(QtCanvasPens, CopyPenPolylinesOfEverySlopeKeepTheDeviceRule)
{
    constexpr int W = 61, H = 47, ShiftX = 3, ShiftY = -2;
    const QRect clip(5, 4, 50, 37); // device pixels
    const TColor pen = RGB(0x12, 0x34, 0x56);
    // A fixed seed repeats the same sequence on each run. The generator carries on from one format
    // to the next, so the second format gets different polylines.
    std::mt19937 random(48);
    std::uniform_int_distribution<int> near(-30, 90), far(-5000, 5000);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        TImageCanvas c(W, H, format);
        // QRect's right() and bottom() are the last pixels inside, 54 and 40 here, while the
        // region's far edges are exclusive, so 1 is added to each.
        HRGN region = CreateRectRgn(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
        c->SelectClipRgn(region);
        // The handle is gone before anything is drawn, so the canvas has to hold on to the clip
        // without it.
        DeleteRgn(region);
        XFORM shift;
        shift.eDx = ShiftX;
        shift.eDy = ShiftY;
        c->SetWorldTransform(shift);
        c->Pen().Color = pen;
        std::vector<bool> expected(size_t(W * H), false);
        for (int line = 0; line < 60; ++line) {
            std::vector<TPoint> points;
            // The third point of every fifth polyline, 12 out of 60, may lie up to 5000 away,
            // which gives the clipping long segments to cut.
            for (int k = 0; k < 4; ++k)
                points.push_back(line % 5 == 0 && k == 2 ? TPoint{far(random), far(random)}
                                                         : TPoint{near(random), near(random)});
            c->Polyline(points.data(), int(points.size()));
            // Each segment leaves out its end and the next one draws that point as its start, so
            // only the polyline's last point goes without a pixel of its own.
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                const TPoint from = points[k], to = points[k + 1];
                const int64_t dx = int64_t(to.X) - from.X, dy = int64_t(to.Y) - from.Y;
                const bool xMajor = std::abs(dx) >= std::abs(dy);
                const int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
                const int64_t dMinor = xMajor ? dy : dx, sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
                const int64_t sMinor = dMinor >= 0 ? 1 : -1;
                for (int64_t i = 0; i < n; ++i) {
                    const int64_t major = (xMajor ? from.X : from.Y) + i * sMajor;
                    const int64_t minor =
                        (xMajor ? from.Y : from.X) + sMinor * ((2 * i * std::abs(dMinor) + n) / (2 * n));
                    const int64_t x = (xMajor ? major : minor) + ShiftX, y = (xMajor ? minor : major) + ShiftY;
                    // Clamping keeps far points at -1 or just past the far edge, which are outside
                    // the clip, so the index below is used only for pixels on the device. The
                    // shift is in whole pixels and can be added after rounding.
                    if (clip.contains(int(std::clamp<int64_t>(x, -1, W)), int(std::clamp<int64_t>(y, -1, H))))
                        expected[size_t(y * W + x)] = true;
                }
            }
        }
        c->EndPaint();
        int differ = 0, drawn = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const TColor want = expected[size_t(y * W + x)] ? pen : clWhite;
                differ += c.At(x, y) != want;
                drawn += want == pen;
                // The pen must write full alpha too; in the premultiplied format a missing alpha
                // byte would leave a transparent pixel.
                EXPECT_EQ(qAlpha(c.image.pixel(x, y)), 255);
            }
        // This counts expected pixels, not drawn ones, and shows that the random lines put enough
        // inside the clip to make the comparison mean something.
        EXPECT_GT(drawn, 500) << format;
        EXPECT_EQ(differ, 0) << format;
    }
}

TEST(QtCanvasPens, ThinLinesOnEveryImageFormatAndThroughComplexClips)
{
    // The same XOR line on each format and with a clip of two rectangles.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_BGR888, QImage::Format_RGB888,
          QImage::Format_RGB16}) {
        for (const bool complexClip : {false, true}) {
            TImageCanvas c(20, 10, format);
            c.image.fill(QColor(0x10, 0x20, 0x30));
            if (complexClip) {
                HRGN a = CreateRectRgn(0, 0, 5, 10);
                HRGN b = CreateRectRgn(8, 0, 20, 10);
                // The joined region leaves columns 5 to 7 uncovered, and column 6 is read below to
                // see whether the clip held.
                CombineRgn(a, a, b, RGN_OR);
                c->SelectClipRgn(a);
                DeleteRgn(a);
                DeleteRgn(b);
            }
            c->Pen().Mode = pmXor;
            c->Pen().Color = RGB(0xFF, 0x00, 0xF0);
            c->MoveTo(0, 4);
            c->LineTo(20, 4);
            c->EndPaint();
            // Per channel 10 ^ FF = EF, 20 ^ 00 = 20 and 30 ^ F0 = C0. A 16-bit pixel keeps only 5
            // or 6 bits per channel and cannot hold these exactly, so there the colour read at
            // column 2 becomes the reference for the other pixels.
            const TColor hit = format == QImage::Format_RGB16 ? c.At(2, 4) : RGB(0xEF, 0x20, 0xC0);
            EXPECT_EQ(c.At(2, 4), hit) << format;
            EXPECT_EQ(c.At(6, 4) == hit, !complexClip) << format;
            EXPECT_NE(c.At(2, 3), hit) << format;
        }
    }
}

TEST(QtCanvasPens, ThinLinesFollowAnIntegerShiftAndOtherTransforms)
{
    TImageCanvas c(40, 40);
    XFORM shift;
    shift.eDx = 10;
    shift.eDy = 5;
    c->SetWorldTransform(shift);
    c->MoveTo(0, 0);
    c->LineTo(10, 0); // device (10, 5) .. (19, 5)
    XFORM scale;
    scale.eM11 = 2;
    scale.eM22 = 2;
    // This replaces the shift and does not add to it: the next line lands on row 10 * 2 = 20, with
    // no offset of 5.
    c->SetWorldTransform(scale);
    c->MoveTo(0, 10);
    c->LineTo(10, 10); // device (0, 20) .. (20, 20)
    c->EndPaint();
    EXPECT_TRUE(c.Dark(10, 5));
    EXPECT_TRUE(c.Dark(19, 5));
    EXPECT_FALSE(c.Dark(9, 5));
    EXPECT_TRUE(c.Dark(15, 20));
    // Row 10 would be dark here if only the x coordinates were scaled.
    EXPECT_FALSE(c.Dark(15, 10));
}

TEST(QtCanvasPens, GeometricDashedLinesEndSquare)
{
    // Dotted at width 4 from x 10 to 90: the dots begin half a width before
    // the start point; a cosmetic wide pen begins with its round end there too.
    TImageCanvas c(120, 20);
    c->SetGeometricPens(true);
    c->Pen().Style = psDot;
    c->Pen().SetWidth(4);
    c->MoveTo(10, 10);
    c->LineTo(90, 10);
    c->EndPaint();
    const std::vector<int> runs = darkRuns(c, 10, 0, 120);
    // Stops the test if nothing was drawn, because the search below would otherwise run off the
    // image and front() would read an empty vector.
    ASSERT_FALSE(runs.empty());
    int first = 0;
    while (!c.Dark(first, 10))
        ++first;
    // Half of width 4 is 2, so the first dot covers columns 8 to 11.
    EXPECT_EQ(first, 8);
    EXPECT_EQ(runs.front(), 4);
    // A square end can reach at most 2 beyond column 90, so nothing may be dark from 93 on.
    for (int x = 93; x < 120; ++x)
        EXPECT_FALSE(c.Dark(x, 10)) << x;
}
