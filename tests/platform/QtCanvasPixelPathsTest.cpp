// The pixels the canvas lays itself (thin lines, ellipses) against their
// definitions and against the painter's way of drawing them: an ellipse's
// rows found together are the rows found one by one, a line's pixels are
// those of its steps on the device, however far its ends lie, and shapes
// whose pixels go through the painter (a clip of more than one rectangle)
// come out in the pen and brush the canvas has, whatever was drawn before.

#include "platform/EllipseRaster.h"
#include "platform/QtCanvas.h"
#include "platform/Round.h"

#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

TEST(EllipseRaster, RowsFoundTogetherAreTheRowsFoundOneByOne)
{
    const struct {
        double l, t, r, b;
    } boxes[] = {
        {0, 0, 10, 10},     {0.3, 0.7, 17.2, 9.9}, {5, 5, 6, 40},      {-3.5, 2.25, 100.75, 3.5},
        {0, 0, 1, 1},       {10, 10, 10.4, 30},    {-7, -3, 25, 61},   {2, 2, 3.5, 2.75},
        {-1e6, -5, 1e6, 9}, {0, 0, 0, 5},          {-40, -40, 40, 40}, {1.5, 1.5, 4.5, 4.5},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(std::to_string(box.l) + " " + std::to_string(box.t) + " " + std::to_string(box.r) + " "
                     + std::to_string(box.b));
        const TEllipseRaster raster(box.l, box.t, box.r, box.b);
        // Rows beyond the ellipse on both sides, and a range cut inside it.
        const std::pair<int64_t, int64_t> ranges[] = {
            {raster.FirstRow() - 3, raster.LastRow() + 3},
            {raster.FirstRow() + 1, raster.LastRow() - 2},
        };
        for (const auto& [first, last] : ranges) {
            std::vector<TEllipseRaster::TOutlineRow> rows{{true, 1, 2, 3, 4}};
            raster.OutlineRows(first, last, rows);
            ASSERT_EQ(int64_t(rows.size()), std::max<int64_t>(last - first + 1, 0));
            for (int64_t y = first; y <= last; ++y) {
                int64_t x0 = 0, x1 = 0, in0 = 0, in1 = 0;
                const bool has = raster.OutlineRow(y, x0, x1, in0, in1);
                const TEllipseRaster::TOutlineRow& row = rows[size_t(y - first)];
                ASSERT_EQ(row.Has, has) << "row " << y;
                if (has) {
                    EXPECT_EQ(std::vector<int64_t>({row.X0, row.X1, row.InnerX0, row.InnerX1}),
                              std::vector<int64_t>({x0, x1, in0, in1}))
                        << "row " << y;
                }
            }
        }
    }
}

// The pixels of a thin line from A up to, not including, B on a device of
// W x H: step I of N lies I along the major direction and, across it, the
// nearest whole number to I * |minor| / N (halves away from the start).
std::set<std::pair<int64_t, int64_t>> linePixels(int64_t ax, int64_t ay, int64_t bx, int64_t by, int w, int h)
{
    std::set<std::pair<int64_t, int64_t>> pixels;
    const int64_t dx = bx - ax, dy = by - ay;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (n == 0)
        return pixels;
    const int64_t sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1, sMinor = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    const int64_t minor = std::llabs(xMajor ? dy : dx), aMajor = xMajor ? ax : ay, aMinor = xMajor ? ay : ax;
    const int64_t size = xMajor ? w : h;
    // Only the steps whose major coordinate is on the device.
    for (int64_t along = 0; along < size; ++along) {
        const int64_t i = (along - aMajor) * sMajor;
        if (i < 0 || i >= n)
            continue;
        const int64_t across = aMinor + sMinor * int64_t((__int128(2) * i * minor + n) / (__int128(2) * n));
        const int64_t x = xMajor ? along : across, y = xMajor ? across : along;
        if (x >= 0 && x < w && y >= 0 && y < h)
            pixels.insert({x, y});
    }
    return pixels;
}

TEST(QtCanvasLines, ThinLinesAreTheirStepsOnTheDeviceHoweverFarTheirEnds)
{
    constexpr int W = 40, H = 30;
    constexpr int32_t Far = std::numeric_limits<int32_t>::max(), Near = -std::numeric_limits<int32_t>::max();
    const struct {
        int32_t ax, ay, bx, by;
    } lines[] = {
        {2, 3, 37, 20},
        {37, 20, 2, 3},
        {5, 1, 9, 28},
        {-10, 12, 50, 15},
        {20, -5, 21, 35},
        {-1, -1, 40, 30},
        {0, 29, 39, 0},
        {39, 15, -3, 14},
        {-100, 40, 100, -12},
        {1, 1, 1000000, 2},
        {Near, 10, Far, 20},
        {10, Near, 20, Far},
        {Near, Near, Far, Far},
        {Far, 5, Near, 6},
        {-2000000000, 0, 2000000000, 29},
        {15, 15, 2000000000, 1999999990},
        {-50, -50, 50, 50},
        {3, 40, 30, -41},
        {-1, 0, 40, 1},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(std::to_string(l.ax) + "," + std::to_string(l.ay) + " to " + std::to_string(l.bx) + ","
                     + std::to_string(l.by));
        TImageCanvas c(W, H);
        c->Pen().Color = clBlack;
        c->MoveTo(l.ax, l.ay);
        c->LineTo(l.bx, l.by);
        std::set<std::pair<int64_t, int64_t>> drawn;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (c.Dark(x, y))
                    drawn.insert({x, y});
        EXPECT_EQ(drawn, linePixels(l.ax, l.ay, l.bx, l.by, W, H));
    }
}

// The same drawing laid on the image's own pixels (no clip) and through the
// painter (a clip of two rectangles that leaves one column out): inside the
// clip the same pixels, outside it none. Each step changes what the painter
// would hold (pen, brush, the text's pen, no pen) before the next.
TEST(QtCanvasLines, ShapesThroughThePainterTakeTheCanvasPenAndBrush)
{
    constexpr int W = 64, H = 48;
    const TPoint zigzag[] = {{3, 40}, {12, 5}, {20, 38}, {31, 9}, {45, 30}};
    const TPoint triangle[] = {{30, 4}, {60, 20}, {36, 44}};
    const std::vector<std::pair<const char*, std::function<void(TQtCanvas&)>>> steps = {
        {"red polyline",
         [&](TQtCanvas& c) {
             c.Pen().Color = clRed;
             c.Polyline(zigzag, 5);
         }},
        {"green circle, blue outline",
         [](TQtCanvas& c) {
             c.Pen().Color = clBlue;
             c.Brush().Style = bsSolid;
             c.Brush().Color = clLime;
             c.Ellipse(4, 4, 30, 30);
         }},
        {"yellow triangle, same pen",
         [&](TQtCanvas& c) {
             c.Brush().Color = clYellow;
             c.Polygon(triangle, 3);
         }},
        {"text",
         [](TQtCanvas& c) {
             c.Font().Color = clBlue;
             c.Font().Name = "DejaVu Sans";
             c.Font().Height = -12;
             c.SetBkMode(TRANSPARENT);
             c.TextOut(6, 30, "Ab");
         }},
        {"blue line after the text",
         [](TQtCanvas& c) {
             c.Brush().Style = bsClear;
             c.MoveTo(0, 47);
             c.LineTo(63, 1);
         }},
        {"filled triangle, then a line of its pen",
         [&](TQtCanvas& c) {
             c.Brush().Style = bsSolid;
             c.Brush().Color = clFuchsia;
             c.Pen().Color = clGreen;
             c.Polygon(triangle, 3);
             c.MoveTo(0, 0);
             c.LineTo(63, 47);
         }},
        {"dashed on an opaque background",
         [](TQtCanvas& c) {
             c.Pen().Style = psDash;
             c.Pen().Color = clMaroon;
             c.SetBkMode(OPAQUE);
             c.SetBkColor(clAqua);
             c.MoveTo(2, 24);
             c.LineTo(62, 26);
             c.Pen().Style = psSolid;
         }},
        {"ellipse outline only, another colour",
         [](TQtCanvas& c) {
             c.Brush().Style = bsClear;
             c.Pen().Color = clNavy;
             c.Ellipse(20, 10, 61, 45);
         }},
    };
    TImageCanvas direct(W, H), painted(W, H);
    const QRegion clip = QRegion(0, 0, W, H / 2) + QRegion(0, H / 2, W - 1, H - H / 2);
    ASSERT_EQ(clip.rectCount(), 2);
    painted->SetClip(clip);
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step(*direct);
        step(*painted);
        direct->EndPaint();
        painted->EndPaint();
        int differing = 0, outside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!clip.contains(QPoint(x, y)))
                    outside += painted.At(x, y) != clWhite;
                else
                    differing += painted.At(x, y) != direct.At(x, y);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
} // namespace orvane::test
