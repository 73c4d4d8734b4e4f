#include "CanvasTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/Region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace orvane;
using orvane::test::TImageCanvas;

TEST(QtCanvasShapes, RectangleCoversLeftTopToRightBottomLessOne)
{
    TImageCanvas c(14, 14);
    c->Brush().Style = bsClear;
    c->Rectangle(2, 2, 12, 12);
    c->EndPaint();
    // Outline on pixels 2 and 11, nothing on 12.
    EXPECT_EQ(c.Art(1, 1, 12, 3), "............\n"
                                  ".##########.\n"
                                  ".#........#.\n");
    EXPECT_TRUE(c.Dark(11, 11));
    EXPECT_FALSE(c.Dark(12, 11));
    EXPECT_FALSE(c.Dark(11, 12));
}

TEST(QtCanvasShapes, RectangleFillWithAndWithoutPen)
{
    const struct {
        TPenStyle pen;
        int lastFilled; // last filled column and row
    } cases[] = {{psSolid, 9}, {psClear, 8}};
    for (const auto& k : cases) {
        TImageCanvas c(12, 12);
        c->Pen().Style = k.pen;
        c->Brush().Color = clBlack;
        c->Rectangle(0, 0, 10, 10);
        c->EndPaint();
        EXPECT_TRUE(c.Dark(k.lastFilled, k.lastFilled)) << k.pen;
        EXPECT_FALSE(c.Dark(k.lastFilled + 1, 5)) << k.pen;
        EXPECT_FALSE(c.Dark(5, k.lastFilled + 1)) << k.pen;
        EXPECT_TRUE(c.Dark(0, 0)) << k.pen;
    }
}

// A rectangle outlined and filled in one solid colour is drawn as one block
// of pixels; it must cover exactly what the outline and the fill cover when
// drawn as shapes (a width-1 inside-frame pen takes that way), under an
// integer offset, a clip, reversed and thin boxes and far-off coordinates.
TEST(QtCanvasShapes, OneColourRectangleCoversWhatOutlineAndFillCover)
{
    struct Box {
        int32_t l, t, r, b;
    };
    const Box boxes[] = {{2, 2, 12, 12}, {12, 12, 2, 2},  {3, 9, 4, 10},    {5, 5, 6, 14},     {-4, -4, 3, 3},
                         {7, 1, 20, 2},  {0, 0, 1, 1},    {9, 9, 9, 15},    {-2000000000, 3, 2000000000, 8},
                         {14, 14, 30, 30}, {1, 13, 13, 1}};
    // The block is written straight into images of these formats; a clip
    // of two rectangles leaves it to the painter.
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB888, QImage::Format_BGR888};
    for (const QImage::Format format : formats)
    for (const bool offset : {false, true})
        for (const int clip : {0, 1, 2})
            for (const Box& box : boxes) {
                SCOPED_TRACE(testing::Message() << box.l << "," << box.t << "," << box.r << "," << box.b << " offset "
                                                << offset << " clip " << clip << " format " << int(format));
                auto draw = [&](TPenStyle style) {
                    TImageCanvas c(16, 16, format);
                    if (offset)
                        c->SetWorldTransform({1, 0, 0, 1, 3, -2});
                    if (clip)
                        c->IntersectClipRect({1, 2, 9, 11});
                    if (clip == 2) {
                        const HRGN hole = CreateRectRgn(4, 4, 6, 6);
                        c->ExtSelectClipRgn(hole, RGN_DIFF);
                        DeleteRgn(hole);
                    }
                    c->Pen().Style = style;
                    c->Pen().Color = TColor(0x3080C0);
                    c->Brush().Style = bsSolid;
                    c->Brush().Color = TColor(0x3080C0);
                    c->Rectangle(box.l, box.t, box.r, box.b);
                    c->EndPaint();
                    return c.image;
                };
                EXPECT_EQ(draw(psSolid), draw(psInsideFrame));
            }
}

// Small one-colour circles are filled from row runs found once per size;
// wherever the box lies they cover what the circle drawn as a shape covers
// (flat ellipses and larger circles take the shape's way).
TEST(QtCanvasShapes, SmallOneColourCircleCoversWhatTheShapeCovers)
{
    std::mt19937 random(77);
    std::uniform_int_distribution<int> at(-12, 40), size(1, 34);
    for (int k = 0; k < 1500; ++k) {
        const int l = at(random), t = at(random), w = size(random), h = k % 3 ? w : size(random);
        // (Sizes 17 to 34 and flat ones check the way round the runs.)
        const bool offset = k % 4 == 1, clip = k % 5 == 2;
        SCOPED_TRACE(testing::Message() << l << "," << t << " " << w << "x" << h << " offset " << offset << " clip "
                                        << clip);
        auto draw = [&](TPenStyle style) {
            TImageCanvas c(48, 48);
            if (offset)
                c->SetWorldTransform({1, 0, 0, 1, -5, 7});
            if (clip)
                c->IntersectClipRect({4, 6, 30, 33});
            c->Pen().Style = style;
            c->Pen().Color = clBlue;
            c->Brush().Style = bsSolid;
            c->Brush().Color = clBlue;
            c->Ellipse(l, t, l + w, t + h);
            c->EndPaint();
            return c.image;
        };
        ASSERT_EQ(draw(psSolid), draw(psInsideFrame));
    }
}

TEST(QtCanvasShapes, ManyBoxesAtOnceCoverWhatEachDrawnAloneCovers)
{
    // Overlapping boxes of every size (flat and one-pixel ones and circles
    // too large for row runs drawn the shape's way), across the image's
    // edges, moved by a transform, cut by one clip rectangle or by two, on
    // 32- and 24-bit images.
    std::mt19937 random(51);
    std::uniform_int_distribution<int> at(-14, 44), size(0, 22);
    std::vector<TRect> boxes;
    for (int k = 0; k < 300; ++k) {
        const int l = at(random), t = at(random), w = size(random);
        boxes.push_back({l, t, l + w, t + (k % 4 ? w : size(random))});
    }
    boxes.push_back({10, 10, 2, 3}); // the corners given the other way round
    for (int k = 0; k < 24; ++k) {
        const bool round = k % 2, offset = k % 3 == 1, wide = k % 4 < 2;
        const int clip = k % 6 / 2; // none, one rectangle, two
        SCOPED_TRACE(testing::Message() << "round " << round << " offset " << offset << " clip " << clip << " wide "
                                        << wide);
        const size_t from = size_t(k) * 12, count = k == 23 ? boxes.size() - from : 12;
        auto draw = [&](bool atOnce) {
            TImageCanvas c(48, 48, wide ? QImage::Format_RGB32 : QImage::Format_RGB888);
            if (offset)
                c->SetWorldTransform({1, 0, 0, 1, -5, 7});
            if (clip == 1)
                c->IntersectClipRect({4, 6, 30, 33});
            if (clip == 2) {
                HRGN a = CreateRectRgn(2, 2, 20, 20), b = CreateRectRgn(24, 24, 40, 46);
                c->SelectClipRgn(a);
                c->ExtSelectClipRgn(b, RGN_OR);
                DeleteRgn(a);
                DeleteRgn(b);
            }
            c->Pen().Color = k % 5 ? clBlue : clRed;
            c->Brush().Style = bsSolid;
            c->Brush().Color = c->Pen().Color;
            if (atOnce) {
                round ? c->Ellipses(boxes.data() + from, count) : c->Rectangles(boxes.data() + from, count);
            } else {
                for (size_t i = from; i < from + count; ++i) {
                    const TRect& b = boxes[i];
                    round ? c->Ellipse(b.Left, b.Top, b.Right, b.Bottom) : c->Rectangle(b.Left, b.Top, b.Right, b.Bottom);
                }
            }
            c->EndPaint();
            return c.image;
        };
        const QImage alone = draw(false);
        ASSERT_EQ(draw(true), alone);
        ASSERT_NE(alone, TImageCanvas(48, 48, alone.format()).image);
    }
}

TEST(QtCanvasShapes, ManyLinesAtOnceCoverWhatEachDrawnAloneCovers)
{
    // Short and long lines every way, points, lines leaving the image, under
    // a transform and a clip; pens that copy solid and pens that do not
    // (dotted, xor), which take the lines one by one.
    std::mt19937 random(52);
    std::uniform_int_distribution<int> at(-20, 60);
    std::vector<TPoint> ends;
    for (int k = 0; k < 400; ++k) {
        const int x = at(random), y = at(random);
        ends.push_back({x, y});
        ends.push_back(k % 7 == 0 ? TPoint{x, y} : k % 3 ? TPoint{at(random), at(random)} : TPoint{x, at(random)});
    }
    struct Case {
        TPenStyle style;
        TPenMode mode;
        bool offset, clip;
    };
    const Case cases[] = {{psSolid, pmCopy, false, false}, {psSolid, pmCopy, true, true},
                          {psDot, pmCopy, false, true},    {psSolid, pmXor, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " mode " << int(c.mode));
        TPoint pos;
        auto draw = [&](bool atOnce) {
            TImageCanvas canvas(48, 48);
            if (c.offset)
                canvas->SetWorldTransform({1, 0, 0, 1, -5, 7});
            if (c.clip)
                canvas->IntersectClipRect({4, 6, 30, 33});
            canvas->Pen().Style = c.style;
            canvas->Pen().Mode = c.mode;
            canvas->Pen().Color = clBlue;
            if (atOnce) {
                canvas->Lines(ends.data(), ends.size() / 2);
            } else {
                for (size_t i = 0; i < ends.size(); i += 2) {
                    canvas->MoveTo(ends[i].X, ends[i].Y);
                    canvas->LineTo(ends[i + 1].X, ends[i + 1].Y);
                }
            }
            pos = canvas->PenPos();
            canvas->EndPaint();
            return canvas.image;
        };
        const QImage alone = draw(false);
        const TPoint alonePos = pos;
        EXPECT_EQ(draw(true), alone);
        EXPECT_EQ(pos, alonePos);
        EXPECT_NE(alone, TImageCanvas(48, 48).image);
    }
}

TEST(QtCanvasShapes, LineLeavesOutItsLastPixel)
{
    TImageCanvas c(12, 4);
    c->MoveTo(1, 1);
    c->LineTo(9, 1);
    c->EndPaint();
    EXPECT_EQ(c.Art(0, 1, 12, 1), ".########...\n");
    EXPECT_EQ(c->PenPos(), Point(9, 1));
}

TEST(QtCanvasShapes, InsideFramePenStaysInsideTheBox)
{
    TImageCanvas c(30, 30);
    c->Brush().Style = bsClear;
    c->Pen().Style = psInsideFrame;
    c->Pen().SetWidth(5);
    c->Rectangle(5, 5, 25, 25);
    c->EndPaint();
    EXPECT_FALSE(c.Dark(4, 15));
    EXPECT_TRUE(c.Dark(5, 15));
    EXPECT_TRUE(c.Dark(9, 15));
    EXPECT_FALSE(c.Dark(10, 15));
    EXPECT_TRUE(c.Dark(24, 15));
    EXPECT_FALSE(c.Dark(25, 15));
    // A solid pen of the same width straddles the outline.
    TImageCanvas s(30, 30);
    s->Brush().Style = bsClear;
    s->Pen().SetWidth(5);
    s->Rectangle(5, 5, 25, 25);
    s->EndPaint();
    EXPECT_TRUE(s.Dark(3, 15));
    EXPECT_TRUE(s.Dark(26, 15));
}

// A thin ellipse is its box's elliptic region with the region's edge as the
// outline: whatever a circle's size, every outline pixel lies within half a
// pixel of the true circle (through the outermost pixel centres) and every
// point of that circle within a pixel of the outline, so no side of a polygon
// shows; the fill stays inside the outline, and together they cover exactly
// the region a fill of the figure's area is clipped to. A dotted pen draws
// some of the same outline's pixels.
TEST(QtCanvasShapes, ThinEllipseIsItsRegionWithTheEdgeAsOutline)
{
    const struct {
        int l, t, w, h;
    } boxes[] = {{3, 4, 5, 5},   {2, 2, 10, 10},  {5, 3, 19, 19},  {4, 6, 30, 30}, {3, 3, 31, 31},
                 {1, 2, 64, 64}, {2, 1, 121, 121}, {3, 5, 30, 12}, {6, 2, 3, 40},  {4, 4, 2, 2}, {9, 3, 1, 9}};
    constexpr TColor pen = clBlue, brush = clRed;
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.l << "," << b.t << " " << b.w << "x" << b.h);
        auto draw = [&](TPenStyle style, TBrushStyle fill) {
            TImageCanvas c(b.l + b.w + 4, b.t + b.h + 4);
            c->Pen().Style = style;
            c->Pen().Color = pen;
            c->Brush().Style = fill;
            c->Brush().Color = brush;
            c->Ellipse(b.l, b.t, b.l + b.w, b.t + b.h);
            c->EndPaint();
            return c.image;
        };
        const QImage image = draw(psSolid, bsSolid);
        auto colour = [](const QImage& i, int x, int y) { return FromQRgb(i.pixel(x, y)); };
        TImageCanvas region(image.width(), image.height());
        const HRGN r = CreateEllipticRgn(b.l, b.t, b.l + b.w, b.t + b.h);
        region->Brush().Color = clBlack;
        region->FillRgn(r);
        region->EndPaint();
        DeleteRgn(r);
        const double cx = b.l + (b.w - 1) / 2.0, cy = b.t + (b.h - 1) / 2.0;
        const double rx = (b.w - 1) / 2.0, ry = (b.h - 1) / 2.0;
        std::vector<QPoint> outline;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const TColor at = colour(image, x, y);
                ASSERT_EQ(at != clWhite, region.Dark(x, y)) << x << "," << y;
                if (at == pen)
                    outline.emplace_back(x, y);
                if (at != brush)
                    continue;
                for (const QPoint& n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
                    ASSERT_NE(colour(image, n.x(), n.y()), clWhite) << "fill past the outline at " << x << "," << y;
            }
        if (b.w == b.h && b.w >= 5) {
            for (const QPoint& q : outline)
                EXPECT_LE(std::abs(std::hypot(q.x() - cx, q.y() - cy) - rx), 0.5 + 1e-9) << q.x() << "," << q.y();
        }
        for (int degree = 0; degree < 360; ++degree) {
            const double a = degree * M_PI / 180;
            const double px = cx + rx * std::cos(a), py = cy + ry * std::sin(a);
            const bool near = std::any_of(outline.begin(), outline.end(), [&](const QPoint& q) {
                return std::hypot(q.x() - px, q.y() - py) <= 1.0;
            });
            EXPECT_TRUE(near) << "no outline within a pixel at " << degree << " degrees";
        }
        const QImage dotted = draw(psDot, bsClear);
        int dots = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (colour(dotted, x, y) != clWhite) {
                    ++dots;
                    EXPECT_EQ(colour(image, x, y), pen) << "dot off the outline at " << x << "," << y;
                }
        EXPECT_GT(dots, 0);
        if (outline.size() > 4)
            EXPECT_LT(dots, int(outline.size()));
    }
}
