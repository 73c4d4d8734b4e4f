// Turned and skewed copies of bitmaps: sizes and corner colours, degenerate
// sources and boxes refused, sizes bounded, and at high zoom only the visible
// part of a skewed picture built.

#include "DrawEngineTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"

#include <QImage>

#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// Builds a picture of a single colour, so a test needs just one expected value wherever the
// picture covers the output. The colour goes to Qt byte by byte, which keeps the byte order of
// TColor out of the matter.
TBitmap Uniform(int w, int h, TColor color)
{
    TBitmap b(w, h);
    b.Image().fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    return b;
}

// Every pixel a different colour, so that misplaced pixels show.
TBitmap Pattern(int w, int h)
{
    // The factors 5 and 7 are odd, so red and green run through all 256 values before repeating:
    // within 256 columns red names the column, and within 256 rows green names the row. A copy
    // shifted by one pixel differs at once, for example red 5 instead of 0 at the left edge.
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB((x * 5) % 256, (y * 7) % 256, ((x + y) * 3) % 256));
    return b;
}

// Two of these bytes overflow when 100 is added, so Raised shows the wrap: 200 + 100 = 300 becomes
// 44, 250 + 100 = 350 becomes 94, while 10 gives a plain 110.
constexpr TColor Base = RGB(10, 200, 250);
constexpr TColor Raised = RGB(110, 44, 94); // each byte + 100, wrapping

// After a quarter turn the picture fills the whole output, so the corners carry the source colour.
// At the slanted angles the output corners lie outside the picture: they come out as Raised in an
// opaque copy and as Base in a transparent one, while the centre shows the picture in both.
TEST(DrawEngineTurned, TurnedSizesAndCornerColours)
{
    struct TCase {
        const char* name;
        TPoint c1, c2, c3, c4;
        bool transparent;
        // Size of the box around the turned copy. Eighth turn: 40 × 20 at 45° needs (40 + 20) ×
        // 0.7071 = 42.4, so 42 both ways. Three-eighths turn: (100 + 20) × 0.7071 = 84.9, so 85.
        int width, height;
        TColor corner;
    };
    // The source is 40 × 20; the copy takes the box's proportions at the
    // source's height, then turns by the angle of the top edge.
    const TCase cases[] = {
        {"quarter turn left", {0, 40}, {0, 0}, {20, 0}, {20, 40}, false, 20, 40, Base},
        {"quarter turn right", {20, 0}, {20, 40}, {0, 40}, {0, 0}, false, 20, 40, Base},
        // Top edge of 141 pixels up at 45°, sides of 71: 40 × 20 turned π/4.
        {"eighth turn", {0, 100}, {100, 0}, {150, 50}, {50, 150}, false, 42, 42, Raised},
        {"eighth turn, transparent", {0, 100}, {100, 0}, {150, 50}, {50, 150}, true, 42, 42, Base},
        // Box 100 × 20 (k = 5): the copy is 100 × 20 before turning.
        {"three-eighths turn", {100, 100}, {29, 29}, {15, 43}, {86, 114}, false, 85, 85, Raised},
    };
    TQVDrawEngine engine;
    const TBitmap pic = Uniform(40, 20, Base);
    for (const TCase& c : cases) {
        std::unique_ptr<TBitmap> out;
        ASSERT_TRUE(engine.TurnBitmap(c.c1, c.c2, c.c3, c.c4, pic, out, c.transparent)) << c.name;
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->Width(), c.width) << c.name;
        EXPECT_EQ(out->Height(), c.height) << c.name;
        EXPECT_EQ(out->PixelFormat(), pf24bit) << c.name;
        EXPECT_EQ(out->Pixel(0, 0), c.corner) << c.name;
        EXPECT_EQ(out->Pixel(out->Width() - 1, out->Height() - 1), c.corner) << c.name;
        EXPECT_EQ(out->Pixel(out->Width() / 2, out->Height() / 2), Base) << c.name;
    }
}

// TurnBitmap can return false with two different effects on the output: a level top edge keeps the
// picture that was there, while a box without height or an empty source clears it. A caller that
// reuses its pointer has to tell the two apart.
TEST(DrawEngineTurned, DegenerateTurnsGiveNoPicture)
{
    struct TCase {
        const char* name;
        TPoint c1, c2, c3, c4;
        int sourceW, sourceH;
        bool untouched; // a level top edge leaves the output as it was
    };
    // With all corners in one point the top edge has no rise, so the case behaves as a level edge
    // and keeps the output although the box is empty too. With zero height the top edge does
    // slope, but c2 equals c3 and the side has no length.
    const TCase cases[] = {
        {"zero height", {0, 10}, {10, 0}, {10, 0}, {0, 10}, 40, 20, false},
        {"all corners in one point", {5, 5}, {5, 5}, {5, 5}, {5, 5}, 40, 20, true},
        {"level top edge", {0, 0}, {40, 0}, {40, 20}, {0, 20}, 40, 20, true},
        {"empty source", {0, 40}, {0, 0}, {20, 0}, {20, 40}, 0, 0, false},
    };
    TQVDrawEngine engine;
    for (const TCase& c : cases) {
        const TBitmap pic = c.sourceW > 0 ? Uniform(c.sourceW, c.sourceH, Base) : TBitmap();
        // Starts with a real picture, since from a null pointer "kept" and "cleared" would look
        // the same.
        auto out = std::make_unique<TBitmap>(3, 3);
        const TBitmap* before = out.get();
        EXPECT_FALSE(engine.TurnBitmap(c.c1, c.c2, c.c3, c.c4, pic, out, false)) << c.name;
        if (c.untouched) {
            EXPECT_EQ(out.get(), before) << c.name;
        } else {
            EXPECT_FALSE(out) << c.name;
        }
    }
}

TEST(DrawEngineTurned, TurnedCopyOfALongThinBoxStaysBounded)
{
    TQVDrawEngine engine;
    const TBitmap pic = Uniform(400, 300, Base);
    std::unique_ptr<TBitmap> out;
    // A top edge of 1.4 million pixels at 45° over a side of one pixel: the
    // source's height times the proportions would be 400 million pixels wide.
    ASSERT_TRUE(engine.TurnBitmap({0, 1000000}, {1000000, 0}, {1000001, 1}, {1, 1000001}, pic, out, true));
    ASSERT_TRUE(out);
    // Widened before multiplying, so that an output far over the bound could not wrap round in 32
    // bits and pass. The next check makes sure the copy was scaled down to fit and did not
    // collapse to a few pixels.
    EXPECT_LE(int64_t(out->Width()) * out->Height(), TQVDrawEngine::MaxTurnedPixels);
    EXPECT_GT(out->Width(), 1000);

    // A picture too large to turn at all gives no picture.
    TBitmap huge(8000, 2100);
    EXPECT_EQ(engine.TurnBitmap({0, 8000}, {8000, 0}, {10100, 2100}, {2100, 10100}, huge, out, false),
              out != nullptr);
    // Turned by 45° this picture would need (8000 + 2100) × 0.7071, about 7142 pixels a side or 51
    // million in all. The call has to leave out null, whatever it held before.
    engine.RotateBitmap(huge, out, pi / 4, false);
    EXPECT_FALSE(out);
}

// One coloured pixel in each source corner shows where that corner lands, which catches swapped or
// mirrored corners that the output size alone would not reveal.
TEST(DrawEngineTurned, SkewedCornersTakeTheSourceCorners)
{
    TBitmap pic = Uniform(100, 50, clRed);
    pic.SetPixel(0, 0, clBlue);
    pic.SetPixel(99, 0, clLime);
    pic.SetPixel(99, 49, clYellow);
    pic.SetPixel(0, 49, clGreen);
    struct TCase {
        const char* name;
        TPoint c1, c2, c3, c4;
        int width, height;
        TPoint at[4]; // output pixels of the four source corners
    };
    // Positions are the corners less the top left of their bounding box, pulled back by one where
    // they fall on its right or bottom edge. Trapezium: the box starts at (10, 10) and is 100 ×
    // 80, so c3 (110, 80) becomes (100, 70) and then (99, 70). In the mirrored case c1 lies to the
    // right of c2, so the source's left edge ends up on the right.
    const TCase cases[] = {
        {"parallelogram", {50, 0}, {250, 0}, {200, 100}, {0, 100}, 250, 100,
         {{50, 0}, {249, 0}, {200, 99}, {0, 99}}},
        {"trapezium", {10, 10}, {110, 20}, {110, 80}, {10, 90}, 100, 80,
         {{0, 0}, {99, 10}, {99, 70}, {0, 79}}},
        {"mirrored", {200, 0}, {0, 0}, {50, 100}, {250, 100}, 250, 100,
         {{200, 0}, {0, 0}, {50, 99}, {249, 99}}},
    };
    TQVDrawEngine engine;
    for (const TCase& c : cases) {
        std::unique_ptr<TBitmap> out;
        engine.SkewBitmap(c.c1, c.c2, c.c3, c.c4, pic, out, true);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(out->Width(), c.width) << c.name;
        EXPECT_EQ(out->Height(), c.height) << c.name;
        // Same order as c1 to c4: top left, top right, bottom right, bottom left of the source.
        const TColor corners[4] = {clBlue, clLime, clYellow, clGreen};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out->Pixel(c.at[i].X, c.at[i].Y), corners[i]) << c.name << " corner " << i + 1;
        EXPECT_TRUE(out->Transparent()) << c.name;
    }
}

// Refusal shows in the output pointer alone, so out starts with a picture that has to be gone
// afterwards. The sources fail for having fewer than two pixels in a direction, the boxes for
// having no area or too much: the last one spans 50000 × 40000, two billion pixels.
TEST(DrawEngineTurned, DegenerateSkewsGiveNoPicture)
{
    struct TCase {
        const char* name;
        int sourceW, sourceH;
        TPoint c1, c2, c3, c4;
    };
    const TCase cases[] = {
        {"one pixel wide", 1, 50, {50, 0}, {250, 0}, {200, 100}, {0, 100}},
        {"one pixel high", 100, 1, {50, 0}, {250, 0}, {200, 100}, {0, 100}},
        {"single pixel", 1, 1, {50, 0}, {250, 0}, {200, 100}, {0, 100}},
        {"empty source", 0, 0, {50, 0}, {250, 0}, {200, 100}, {0, 100}},
        {"box without height", 100, 50, {0, 7}, {100, 7}, {150, 7}, {50, 7}},
        {"box without width", 100, 50, {7, 0}, {7, 100}, {7, 150}, {7, 50}},
        {"box of a billion pixels", 100, 50, {0, 0}, {40000, 0}, {50000, 40000}, {10000, 40000}},
    };
    TQVDrawEngine engine;
    for (const TCase& c : cases) {
        const TBitmap pic = c.sourceW > 0 ? Uniform(c.sourceW, c.sourceH, Base) : TBitmap();
        auto out = std::make_unique<TBitmap>(3, 3);
        engine.SkewBitmap(c.c1, c.c2, c.c3, c.c4, pic, out, false);
        EXPECT_FALSE(out) << c.name;
    }
}

// ---- drawn into four corners ------------------------------------------------------------------

TEST(DrawEngineTurned, PartlyVisibleSkewBuildsOnlyTheVisiblePartAndMatchesTheWhole)
{
    // Device corners of a skewed box 600 × 400 that the 200 × 200 canvas
    // shows a window of, from (100, 50) in the box.
    const TPoint c[4] = {{50, -50}, {500, -50}, {400, 350}, {-100, 350}};
    // Neither side matches the 600 × 400 box, so the picture is scaled as well as skewed and the
    // partial copy has to sample at the same places as the whole one.
    const TBitmap pic = Pattern(400, 270);
    TQVDrawEngine engine;
    std::unique_ptr<TBitmap> whole;
    engine.SkewBitmap(c[0], c[1], c[2], c[3], pic, whole, false);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->Width(), 600);
    ASSERT_EQ(whole->Height(), 400);

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    HRGN region = 0;
    std::unique_ptr<TBitmap> cache;
    {
        // The canvas lives in its own block and ends painting there, so the image is complete
        // before its pixels are read below.
        TQtCanvas canvas(image);
        engine.SetCanvas(canvas);
        bool changed = true;
        auto P = [&](int i) { return DoublePoint(c[i].X, c[i].Y); };
        // The pen style psClear keeps a frame line from covering picture pixels that are compared
        // later.
        engine.DrawBitmapObject(P(0), P(1), P(2), P(3), clBlack, 1, psClear, false, changed, &pic, cache, 0,
                                true, region);
        EXPECT_FALSE(changed);
        canvas.EndPaint();
    }
    EXPECT_FALSE(cache); // a partial copy is not kept
    ASSERT_NE(region, HRGN(0));
    int compared = 0;
    // Starts at 1 and stops at 198 so that the neighbours looked up below stay within the 200 ×
    // 200 canvas.
    for (int y = 1; y < 199; ++y)
        for (int x = 1; x < 199; ++x) {
            // A pixel counts when its whole 3 × 3 neighbourhood lies in the region; this leaves
            // out the slanted rim, where the two copies may round differently.
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && PtInRegion(region, x + dx, y + dy);
            if (!inside)
                continue;
            ++compared;
            // The box starts at (-100, -50) on the canvas, so canvas pixel (0, 0) is pixel (100,
            // 50) of the whole copy.
            ASSERT_EQ(FromQRgb(image.pixel(x, y)), whole->Pixel(x + 100, y + 50)) << x << "," << y;
        }
    // Guards against a region so small that nothing was compared. The left edge cuts a triangle of
    // about 31 × 83 pixels off the canvas, some 1300 of 40000, so well over 30000 remain.
    EXPECT_GT(compared, 30000);
    DeleteRgn(region);
}

TEST(DrawEngineTurned, HighZoomAllocatesNoMoreThanTheCanvasShows)
{
    struct TCase {
        const char* name;
        TPoint c[4];
        bool skew;
        // For the turned box the edges are in the ratio 8 : 1, so a source height of 200 gives
        // 1600 × 200, and at 45° (1600 + 200) × 0.7071 = 1273 pixels a side, under the 1300
        // allowed. The same corners with skew set must stay within the canvas size.
        int64_t limit; // pixels of the largest picture made
    };
    // Boxes of about a million pixels a side on a 200 × 200 canvas. A skewed
    // copy is built for the 200 × 200 pixels shown; a turned one keeps the
    // source's resolution (here 1600 × 200 turned by 45°).
    const TCase cases[] = {
        {"skewed", {{-400000, -300000}, {500000, -300000}, {400000, 500000}, {-500000, 500000}}, true, 200 * 200},
        {"turned", {{-400000, 400000}, {400000, -400000}, {500000, -300000}, {-300000, 500000}}, false,
         1300 * 1300},
        {"turned and skewed", {{-400000, 400000}, {400000, -400000}, {500000, -300000}, {-300000, 500000}}, true,
         200 * 200},
    };
    const TBitmap pic = Uniform(300, 200, Base);
    for (const TCase& c : cases) {
        TRecordingCanvas canvas(TSize{200, 200});
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        bool changed = true;
        std::unique_ptr<TBitmap> cache;
        HRGN region = 1;
        auto P = [&](int i) { return DoublePoint(c.c[i].X, c.c[i].Y); };
        engine.DrawBitmapObject(P(0), P(1), P(2), P(3), clBlack, 1, 0, false, changed, &pic, cache, 0, c.skew,
                                region);
        // Either outcome is accepted: a partial copy is not kept, but a cached one has to respect
        // the limit.
        if (cache) {
            EXPECT_LE(int64_t(cache->Width()) * cache->Height(), c.limit) << c.name;
        }
        int blits = 0;
        for (const TCanvasCall& call : canvas.Calls()) {
            if (call.op != "StretchBlt" && call.op != "TransparentBlt")
                continue;
            ++blits;
            // The source handed over is never larger than the picture or the canvas needs.
            EXPECT_LE(int64_t(call.args[9]) * call.args[10], c.limit) << c.name;
        }
        // Exactly one blit, otherwise the size check in the loop could pass without having looked
        // at anything.
        EXPECT_EQ(blits, 1) << c.name;
    }
}

// Corners without area give no picture to blit, yet the frame is still drawn once. The changed
// flag is cleared all the same, so it does not stay set for a picture that cannot be built. In the
// flat cases c2 equals c3 and c4 equals c1, which leaves a sloping line.
TEST(DrawEngineTurned, DegenerateCornersDrawTheFrameOnly)
{
    struct TCase {
        const char* name;
        TPoint c[4];
        bool skew;
    };
    const TCase cases[] = {
        {"one point", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, true},
        {"one point, turned", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}, false},
        {"flat and turned", {{10, 60}, {60, 10}, {60, 10}, {10, 60}}, false},
        {"flat and skewed", {{10, 60}, {60, 10}, {60, 10}, {10, 60}}, true},
    };
    const TBitmap pic = Uniform(30, 20, Base);
    for (const TCase& c : cases) {
        TRecordingCanvas canvas(TSize{200, 200});
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        bool changed = true;
        std::unique_ptr<TBitmap> cache;
        HRGN region = 1;
        auto P = [&](int i) { return DoublePoint(c.c[i].X, c.c[i].Y); };
        engine.DrawBitmapObject(P(0), P(1), P(2), P(3), clBlack, 1, 0, false, changed, &pic, cache, 0, c.skew,
                                region);
        int blits = 0, frames = 0;
        for (const TCanvasCall& call : canvas.Calls()) {
            // Each comparison adds 0 or 1, so both kinds of call are counted in one pass.
            blits += call.op == "StretchBlt" || call.op == "TransparentBlt";
            frames += call.op == "Polyline";
        }
        EXPECT_EQ(blits, 0) << c.name;
        EXPECT_EQ(frames, 1) << c.name;
        EXPECT_FALSE(changed) << c.name;
    }
}

} // namespace
} // namespace orvane::test
