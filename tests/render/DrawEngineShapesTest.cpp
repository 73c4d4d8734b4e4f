// Rendering engine shapes and pictures: circles with their hatch, crosses and
// dots, ellipses, arcs and paths, aligned graphics, pictures and bitmaps in
// four corners, and the world primitives.

#include "DrawEngineTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"

#include <QImage>

#include <chrono>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// Takes the second recorded point as the tip, so it relies on heads being drawn wing, tip, wing.
// One pixel of slack covers rounding to device coordinates. The ASSERT leaves only this helper, so
// the calling test goes on after a short head.
void ExpectHeadTip(const TCanvasCall& call, const TDoublePoint& tip)
{
    ASSERT_GE(call.points.size(), 3u);
    EXPECT_LE(Dist(call.points[1], tip), 1.0);
}

// ---- circles and their hatch ----------------------------------------------------------

TEST_F(EngineTest, HatchedCircleStaysInsideAndRestoresNoClip)
{
    const double r = 3;
    HRGN region = 0;
    // The region argument works both ways: 0 on entry asks for a hit region and is replaced by its
    // handle, while 1 asks for none. The last argument turns the hatch on.
    engine.DrawCircle(clBlue, 2, 30, 30, r, psSolid, clYellow, bsSolid, region, 0, true);
    // 0 and 1 are the request values, so only a number above 1 is a real handle that must be
    // deleted later.
    ASSERT_GT(region, 1u);
    const TCanvasCall* ellipse = canvas.Last("Ellipse");
    ASSERT_NE(ellipse, nullptr);
    // The centre (30, 30) mm is the pixel (300, 600 - 300) = (300, 300), and 3 mm are 30 pixels,
    // hence 270 to 330 both ways.
    EXPECT_EQ(ellipse->args, (std::vector<int>{270, 270, 330, 330}));
    EXPECT_EQ(ellipse->brush.Color, clYellow);
    EXPECT_EQ(ellipse->pen.Width(), 2);

    const TDoublePoint c = Dev(30, 30);
    const auto lines = Lines();
    // Chords at -1.8, -0.6, 0.6 and 1.8 mm from the centre (the tangents may add two dots).
    ASSERT_GE(lines.size(), 4u);
    ASSERT_LE(lines.size(), 6u);
    std::vector<double> offsets;
    for (const auto& l : lines) {
        const TPoint a{l[0], l[1]};
        const TPoint b{l[2], l[3]};
        EXPECT_LE(Dist(a, c), r * Scale + 1);
        EXPECT_LE(Dist(b, c), r * Scale + 1);
        // Where a hatch line only touches the circle it shrinks to a dot, which has no usable
        // direction or offset. Such pieces must lie inside the circle but are not counted as
        // chords.
        if (Dist(a, b) < 5)
            continue;
        // 45 degrees: up and to the right in world terms.
        EXPECT_NEAR(std::fabs(double(b.X - a.X)), std::fabs(double(b.Y - a.Y)), 2.0);
        EXPECT_LT(double(b.X - a.X) * (b.Y - a.Y), 0); // device Y grows downwards
        const double mx = (a.X + b.X) / 2.0 - c.X;
        const double my = (a.Y + b.Y) / 2.0 - c.Y;
        // Signed distance of the chord from the centre, measured across the hatch direction and
        // turned into millimetres. A midpoint 4.24 pixels right of and 4.24 below the centre gives
        // 8.48 / 1.414 = 6 pixels, which is 0.6 mm.
        offsets.push_back((mx + my) / std::sqrt(2.0) / Scale);
    }
    ASSERT_EQ(offsets.size(), 4u);
    // Sorting makes the spacing check independent of the order in which the chords were drawn.
    std::sort(offsets.begin(), offsets.end());
    for (size_t i = 1; i < offsets.size(); ++i)
        EXPECT_NEAR(offsets[i] - offsets[i - 1], 1.2, 0.15);
    // The outline was asked for with width 2, so this shows that the hatch uses a thin pen of its
    // own.
    for (const TCanvasCall* call : canvas.Find("LineTo"))
        EXPECT_EQ(call->pen.Width(), 1);

    // The hatch ran inside the circle's clip, and no clip is left behind.
    EXPECT_EQ(canvas.Count("SelectClipRgn"), 2u);
    // The first of the two calls sets the circle as the clip; the second takes it away again.
    EXPECT_EQ(canvas.Find("SelectClipRgn")[0]->args[0], int(region));
    // GetClipRgn fills a region that already exists, so the probe starts as an empty one. A result
    // of 0 means that no clip is set, 1 that the probe received it.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(canvas.GetClipRgn(probe), 0);
    DeleteRgn(probe);
    DeleteRgn(region);
}

TEST_F(EngineTest, HatchedCircleGivesTheCallersClipBack)
{
    // The caller's clip ends at x = 310 and so cuts through the circle, which spans 270 to 330.
    // Hatching with the circle's region alone would paint beyond the caller's limit.
    HRGN callers = CreateRectRgn(0, 0, 310, 600);
    canvas.SelectClipRgn(callers);
    HRGN region = 0;
    engine.DrawCircle(clBlue, 1, 30, 30, 3, psSolid, clYellow, bsSolid, region, 0, true);
    // The hatch was clipped to both the caller's clip and the circle.
    EXPECT_EQ(canvas.Count("ExtSelectClipRgn"), 1u);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // Must be 1 before the comparison: with no clip set the probe would keep its empty rectangle,
    // and EqualRgn would say nothing about the engine.
    ASSERT_EQ(canvas.GetClipRgn(probe), 1);
    EXPECT_TRUE(EqualRgn(probe, callers));
    // The region handed back by the engine belongs to the caller, so it is deleted here along with
    // the two made by the test.
    for (HRGN h : {callers, region, probe})
        DeleteRgn(h);
}

TEST_F(EngineTest, CircleHatchNeedsARealRegion)
{
    HRGN none = 1;
    // The hatch is clipped by the circle's hit region. When the caller declines the region with 1,
    // there is nothing to clip to and the hatch is left out, although it was asked for.
    engine.DrawCircle(clBlue, 1, 30, 30, 3, psSolid, clYellow, bsSolid, none, 0, true);
    EXPECT_EQ(none, 1u);
    // Comparing the whole list of operations also proves that no clip was selected and no line was
    // drawn.
    EXPECT_EQ(canvas.Ops(), "Ellipse");
}

TEST_F(EngineTest, HugeHatchedCircleIsBoundedByTheClipBox)
{
    HRGN region = 0;
    const auto start = std::chrono::steady_clock::now();
    // A radius of 1e7 mm at a spacing of 1.2 mm would mean over 16 million hatch lines. The count
    // has to follow from what the canvas shows, not from the size of the circle.
    engine.DrawCircle(clBlue, 1, 40, 30, 1e7, psSolid, clYellow, bsSolid, region, 0, true);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 80 × 60 mm of canvas are crossed by at most 100 mm / 1.2 mm hatch lines.
    EXPECT_LE(canvas.Count("LineTo"), 100u);
    EXPECT_LT(seconds, 5.0);
    // The test makes no claim about the region here, so the handle is released only if one was
    // given.
    if (region > 1)
        DeleteRgn(region);
}

TEST_F(EngineTest, CircleAtDotAndScreenCircle)
{
    engine.DrawCircleAt(DoublePoint(10, 10), 2);
    EXPECT_EQ(canvas.Last("Ellipse")->args, (std::vector<int>{80, 480, 120, 520}));
    // 10.04 mm is 100.4 pixels and rounds to 100. The box reaches one pixel to each side, and pen
    // and brush both take the given colour.
    engine.DrawDotColored(DoublePoint(10.04, 10), clRed);
    const TCanvasCall* dot = canvas.Last("Ellipse");
    EXPECT_EQ(dot->args, (std::vector<int>{99, 499, 101, 501}));
    EXPECT_EQ(dot->pen.Color, clRed);
    EXPECT_EQ(dot->brush.Color, clRed);
    EXPECT_EQ(dot->brush.Style, bsSolid);
    HRGN region = 0;
    // This call takes pixels and does not pass through the mapping: 50 ± 5 and 60 ± 5 appear
    // unchanged, with no flip of Y. Pen code 1 becomes psDash.
    engine.DrawScreenCircle(50, 60, 5, clBlack, 1, 1, clWhite, bsClear, region);
    EXPECT_EQ(canvas.Last("Ellipse")->args, (std::vector<int>{45, 55, 55, 65}));
    EXPECT_EQ(canvas.Last("Ellipse")->pen.Style, psDash);
    ASSERT_GT(region, 1u);
    EXPECT_TRUE(PtInRegion(region, 50, 60));
    DeleteRgn(region);
}

TEST_F(EngineTest, CrossUprightAndTurned)
{
    // The lines are compared exactly, so the order of the two strokes and the direction of each
    // are part of the expectation, not just the shape.
    struct Case {
        bool turned;
        std::vector<std::vector<int>> lines;
    } cases[] = {
        {false, {{100, 520, 100, 480}, {80, 500, 120, 500}}},
        // Both segments turned by 45 degrees: ±√2 mm = ±14.14 px.
        {true, {{114, 514, 86, 486}, {86, 514, 114, 486}}},
    };
    for (const Case& c : cases) {
        // Lines() reads from the recorded calls, so strokes of the case before would be counted
        // again without this.
        canvas.Clear();
        engine.DrawCross(DoublePoint(10, 10), clBlack, 1, 0, 2, c.turned);
        EXPECT_EQ(Lines(), c.lines);
    }
    canvas.Clear();
    engine.DrawCross(DoublePoint(10, 10), clBlack, 1, PenStyleLongDash, 10, false);
    EXPECT_EQ(Lines().size(), 16u); // 20 mm each: 8 dashes per segment
}

TEST_F(EngineTest, FilledPolygonSelectsAndReleasesItsPatternBrush)
{
    TBitmap pattern(8, 8);
    HRGN region = 0;
    engine.DrawFilledPolygon({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 5)}, clRed, 3, 1, clBlue,
                             bsCross, region, &pattern);
    const TCanvasCall* poly = canvas.Last("Polygon");
    ASSERT_NE(poly, nullptr);
    // The brush is looked at twice: as it was when the polygon was drawn, where it must hold the
    // pattern, and as it is on the canvas afterwards.
    EXPECT_TRUE(poly->brush.Bitmap);
    EXPECT_EQ(poly->pen.Style, psDash);
    EXPECT_EQ(poly->pen.Width(), 3);
    // The bitmap belongs to the caller, so the canvas brush must have let go of it by the time the
    // call returns.
    EXPECT_FALSE(canvas.Brush().Bitmap);
    ASSERT_GT(region, 1u);
    DeleteRgn(region);
}

// ---- arcs and paths -------------------------------------------------------------------------

TEST_F(EngineTest, ArcsClosedAsPieChordOrOpen)
{
    struct Case {
        TArcStyle style;
        size_t points;
    } cases[] = {{asOpen, 4}, {asPie, 10}, {asChord, 7}};
    // A quarter circle is one Bezier segment of 4 points. Each straight closing side adds a
    // segment of 3 more: one for the chord gives 7, two for the pie by way of the centre give 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        for (const bool open : {false, true}) {
            canvas.Clear();
            HRGN region = 0;
            TDoublePoint s, e;
            engine.DrawCircleArc(clBlack, 1, 30, 30, 10, 0, pi / 2, 0, clRed, bsSolid, c.style, region, s, e, open,
                                 rsNone, 3.5, 1.2);
            // The end points come back in world millimetres, not pixels, and also for open arcs.
            // Angle 0 gives (30 + 10, 30) and π/2 gives (30, 30 + 10).
            EXPECT_NEAR(s.X, 40, 1e-9);
            EXPECT_NEAR(s.Y, 30, 1e-9);
            EXPECT_NEAR(e.X, 30, 1e-9);
            EXPECT_NEAR(e.Y, 40, 1e-9);
            const TCanvasCall* bez = canvas.Find("PolyBezier").front();
            ASSERT_EQ(bez->points.size(), c.points);
            if (c.style == asPie) {
                // The sides of the pie are Beziers too. Point 5 is the second control point of the
                // side leading to the centre and lies on the centre itself, which keeps that side
                // straight. Point 9 is the start of the arc again.
                EXPECT_EQ(bez->points[5], RoundPoint(Dev(30, 30)));
                EXPECT_EQ(bez->points[9], RoundPoint(Dev(40, 30)));
            }
            if (open) {
                EXPECT_EQ(canvas.Count("BeginPath"), 0u);
                EXPECT_EQ(region, 0u); // an open path gives no region
            } else {
                // A closed arc is recorded between BeginPath and the fill, so that outline,
                // filling and region all come from the same path.
                EXPECT_TRUE(bez->inPath);
                EXPECT_EQ(canvas.Count("StrokeAndFillPath"), 1u);
                ASSERT_GT(region, 1u);
                if (c.style == asPie) {
                    // (33, 33) lies 4.2 mm from the centre and so within the pie. It is on the
                    // centre's side of the line from (40, 30) to (30, 40), outside the chord
                    // shape, so only the pie is asked about it.
                    TPoint in = RoundPoint(Dev(33, 33));
                    EXPECT_TRUE(PtInRegion(region, in.X, in.Y));
                }
                DeleteRgn(region);
            }
        }
    }
}

TEST_F(EngineTest, EllipseArcReturnsItsEndPoints)
{
    HRGN region = 1;
    TDoublePoint s, e;
    // Half an ellipse with half axes 20 and 10 about the origin. The sine of π is not exactly 0 in
    // doubles, hence the tolerance on Y. The region argument is 1 and must come back unchanged.
    engine.DrawEllipseArc(clBlack, 1, 0, 0, 20, 10, 0, pi, 0, 0, clRed, bsSolid, asChord, region, s, e, true, 0);
    EXPECT_NEAR(s.X, 20, 1e-9);
    EXPECT_NEAR(s.Y, 0, 1e-9);
    EXPECT_NEAR(e.X, -20, 1e-9);
    EXPECT_NEAR(e.Y, 0, 1e-9);
    EXPECT_EQ(s.Z, 0);
    EXPECT_EQ(region, 1u);
}

TEST_F(EngineTest, ClosedEllipseStrokesOrFillsByItsBrush)
{
    struct Case {
        TBrushStyle brush;
        const char* op;
    } cases[] = {{bsClear, "StrokePath"}, {bsSolid, "StrokeAndFillPath"}, {bsDiagCross, "StrokeAndFillPath"}};
    for (const Case& c : cases) {
        canvas.Clear();
        HRGN region = 0;
        engine.DrawEllipse(clBlack, 2, 30, 30, 10, 5, 0, 1, clRed, c.brush, region, false);
        // The sum rules out stroking the path twice; the next check then says which of the two
        // operations it was.
        EXPECT_EQ(canvas.Count("StrokePath") + canvas.Count("StrokeAndFillPath"), 1u);
        EXPECT_EQ(canvas.Count(c.op), 1u);
        const TCanvasCall* stroke = canvas.Last(c.op);
        EXPECT_EQ(stroke->brush.Style, c.brush);
        EXPECT_EQ(stroke->pen.Width(), 2);
        EXPECT_EQ(canvas.Find("PolyBezier").front()->pen.Style, psDash);
        // The region follows the path.
        ASSERT_GT(region, 1u);
        // The ellipse has half axes of 100 and 50 pixels about (300, 300): 95 to the right is
        // still inside, 55 up is just outside.
        EXPECT_TRUE(PtInRegion(region, 300 + 95, 300));
        EXPECT_FALSE(PtInRegion(region, 300, 300 - 55));
        DeleteRgn(region);
    }
}

TEST_F(EngineTest, PathArrowsAtTheEndsOfOpenAndClosedPaths)
{
    // Two straight segments (0,0)-(20,0)-(20,20) as a Bezier chain.
    const TDoublePointArr chain = {DoublePoint(0, 0),   DoublePoint(5, 0),   DoublePoint(15, 0), DoublePoint(20, 0),
                                   DoublePoint(20, 5), DoublePoint(20, 15), DoublePoint(20, 20)};
    for (const bool open : {true, false}) {
        for (int style = 0; style <= 6; ++style) {
            SCOPED_TRACE(testing::Message() << "open " << open << " style " << style);
            canvas.Clear();
            // Reset for each style, because the region is an input as well: a handle left from the
            // round before would not be the request value 0.
            HRGN region = 0;
            engine.DrawPath(chain, int(chain.size()), clBlue, 3, 0, clRed, bsSolid, true, open, nullptr, region,
                            style, 3.5, 1.2, nullptr);
            const auto heads = Heads();
            // Style codes 1 to 3 are filled heads at the end, at the start and at both ends; 4 to
            // 6 repeat the same places with open heads. Code 0 draws none.
            const bool start = style == 2 || style == 3 || style == 5 || style == 6;
            const bool end = style == 1 || style == 3 || style == 4 || style == 6;
            // Has to stop the test on a mismatch, since the heads are indexed below without a
            // further check.
            ASSERT_EQ(heads.size(), size_t(start) + size_t(end));
            // Counts through the heads in drawing order: with two of them, the one at the start of
            // the path comes first.
            size_t k = 0;
            if (start)
                ExpectHeadTip(*heads[k++], Dev(0, 0));
            if (end)
                ExpectHeadTip(*heads[k++], Dev(20, 20));
            for (const TCanvasCall* h : heads) {
                // Filled heads are recorded as closed polygons, open ones as polylines.
                EXPECT_EQ(h->op, style <= 3 ? "Polygon" : "Polyline");
                // For a closed path the heads are part of the path; for an open one they are drawn
                // directly.
                EXPECT_EQ(h->inPath, !open);
            }
            // The 5 mm dotted tails lead into the heads.
            EXPECT_EQ(canvas.Count("LineTo"), heads.size());
            for (const TCanvasCall* l : canvas.Find("LineTo"))
                EXPECT_EQ(l->pen.Style, psDot);
            const TCanvasCall* curve = canvas.Last("PolyBezier");
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->pen.Width(), 3);
            // All seven points are still there: heads and tails are added to the curve without
            // dropping a segment from it.
            EXPECT_EQ(curve->points.size(), 7u);
            EXPECT_EQ(region != 0, !open);
            if (region > 1)
                DeleteRgn(region);
        }
    }
}

TEST_F(EngineTest, PathWithPatternBrushFillsWithItOnlyWhenFilled)
{
    const TDoublePointArr chain = {DoublePoint(0, 0), DoublePoint(0, 10), DoublePoint(10, 10), DoublePoint(10, 0)};
    auto pattern = std::make_shared<TBitmap>(4, 4);
    // The pattern is handed over in both rounds. An unfilled path must ignore it, even though the
    // recorded operation is StrokeAndFillPath either way.
    for (const bool filled : {true, false}) {
        canvas.Clear();
        HRGN region = 1;
        engine.DrawPath(chain, 4, clBlack, 1, 0, clRed, bsSolid, filled, false, nullptr, region, 0, 3.5, 1.2,
                        pattern.get());
        const TCanvasCall* fill = canvas.Last("StrokeAndFillPath");
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(bool(fill->brush.Bitmap), filled);
        EXPECT_FALSE(canvas.Brush().Bitmap);
    }
}

// Stands in for a real line pattern and draws nothing. It logs the calls the engine makes, so a
// test can check their order, and its public fields decide what the engine is told about lengths,
// strokes and objects.
class RecordingPattern : public TLinePattern {
public:
    double unit = 2;
    double gap = 1;
    bool strokes = true;
    bool objects = true;
    std::vector<std::string> log;

    double UnitLength() const override { return unit; }
    double GapLength() const override { return gap; }
    bool HasStrokes() const override { return strokes; }
    bool HasObjects() const override { return objects; }
    void BeginPath() override { log.push_back("path"); }
    void BeginStroke(TQVDrawEngine&, bool obj, const TDoublePoint& first) override
    {
        // Rounded to a whole number so that the log can be compared as plain text.
        log.push_back(std::string(obj ? "begin objects at " : "begin strokes at ") + std::to_string(Round(first.X)));
    }
    void LayStraight(TQVDrawEngine&, bool, const TDoublePoint&, const TDoublePoint&, int samples) override
    {
        log.push_back("straight " + std::to_string(samples));
    }
    void LayCurve(TQVDrawEngine&, bool, const TDoublePoint*, int samples) override
    {
        log.push_back("curve " + std::to_string(samples));
    }
};

TEST_F(EngineTest, LinePatternWalksTheChainInTwoPasses)
{
    // Two Bezier segments sharing the point (10, 0). In the first the control points coincide with
    // the ends, which makes it a straight line; the second bends through (12, 3) and (15, 3).
    const TDoublePointArr chain = {DoublePoint(0, 0),  DoublePoint(0, 0),  DoublePoint(10, 0), DoublePoint(10, 0),
                                   DoublePoint(12, 3), DoublePoint(15, 3), DoublePoint(20, 0)};
    RecordingPattern pattern;
    HRGN region = 1;
    engine.DrawPath(chain, 7, clBlack, 1, 3, clRed, bsClear, true, true, &pattern, region, 0, 3.5, 1.2, nullptr);
    // The path is announced once, then the whole chain is walked for the strokes and again from
    // its first point for the objects. Each segment is laid with 500 samples.
    EXPECT_EQ(pattern.log, (std::vector<std::string>{"path", "begin strokes at 0", "straight 500", "curve 500",
                                                      "begin objects at 0", "straight 500", "curve 500"}));
    // The pattern replaces the ordinary curve, and the pen stays solid although pen code 3 was
    // passed.
    EXPECT_EQ(canvas.Count("PolyBezier"), 0u);
    EXPECT_EQ(canvas.Pen().Style, psSolid);

    pattern.log.clear();
    pattern.objects = false;
    // With unit and gap both 0 the pattern has no length to advance by. The engine must leave it
    // alone completely, without even announcing the path, although it still claims to have
    // strokes.
    pattern.unit = 0;
    pattern.gap = 0;
    engine.DrawPath(chain, 7, clBlack, 1, 3, clRed, bsClear, true, true, &pattern, region, 0, 3.5, 1.2, nullptr);
    EXPECT_TRUE(pattern.log.empty());
}

TEST_F(EngineTest, PathCountBeyondThePointsIsCut)
{
    const TDoublePointArr chain = {DoublePoint(0, 0), DoublePoint(0, 10), DoublePoint(10, 10), DoublePoint(10, 0)};
    HRGN region = 0;
    // The count is a separate argument and may exceed the array. Only the 4 points that exist may
    // be read.
    engine.DrawPath(chain, 1000, clBlack, 1, 0, clRed, bsSolid, true, true, nullptr, region, rsBothSolid, 3.5, 1.2,
                    nullptr);
    EXPECT_EQ(canvas.Last("PolyBezier")->points.size(), 4u);
    // An empty closed path has no outline to make a region from, so the requested region stays 0.
    engine.DrawPath({}, 0, clBlack, 1, 0, clRed, bsSolid, true, false, nullptr, region, rsBothSolid, 3.5, 1.2, nullptr);
    EXPECT_EQ(region, 0u);
}

// ---- pictures -------------------------------------------------------------------------------

TBitmap Picture(int w, int h, TColor fill)
{
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, fill);
    return b;
}

TEST_F(EngineTest, AlignedGraphicPositions)
{
    const TBitmap glyph = Picture(10, 6, clRed);
    // The box (10, 10)-(30, 20) mm is (100, 400)-(300, 500) px; offsets 1 mm = 10 px.
    struct Case {
        // Vertically 1 is the bottom, 500 - 6 - 10 = 484, and 2 the middle, 400 + (100 - 6) / 2 -
        // 10 = 437. Horizontally 1 is the right, 300 - 10 - 10 = 280, and 2 the middle, 100 + (200
        // - 10) / 2 - 10 = 185.
        uint8_t v, h;
        int x, y;
    } cases[] = {
        {0, 0, 110, 410}, {1, 0, 110, 484}, {2, 0, 110, 437}, {0, 1, 280, 410},
        {0, 2, 185, 410}, {2, 2, 185, 437}, {7, 9, 110, 410}, // unknown alignments act as 0
    };
    for (const Case& c : cases) {
        // The casts are needed because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.v) << " " << int(c.h));
        canvas.Clear();
        engine.DrawAlignedGraphic(DoubleRect(10, 10, 30, 20), c.v, 1, 1, c.h, glyph);
        const TCanvasCall* blt = canvas.Last("StretchBlt");
        ASSERT_NE(blt, nullptr);
        EXPECT_EQ(blt->args[0], c.x);
        EXPECT_EQ(blt->args[1], c.y);
        // The glyph keeps its own size of 10 × 6 pixels; the box only decides where it goes.
        EXPECT_EQ(blt->args[2], 10);
        EXPECT_EQ(blt->args[3], 6);
    }
}

TEST_F(EngineTest, GraphicOnScreenAndWhilePrinting)
{
    const TBitmap pic = Picture(20, 10, clBlue);
    // Corners run from the top left clockwise, with Y up. They give the device box at (100, 600 -
    // 200) with a size of 200 × 100.
    const TDoublePoint p1 = DoublePoint(10, 20), p2 = DoublePoint(30, 20), p3 = DoublePoint(30, 10),
                       p4 = DoublePoint(10, 10);
    struct Case {
        bool printing, transparent, viewBitmap;
        std::string ops;
    } cases[] = {
        {false, false, false, "StretchBlt"},
        {false, true, false, "TransparentBlt"},
        {true, false, false, "StretchBlt"},
        // Printing with nothing to compose on: the transparency mask does it.
        {true, true, false, "TransparentBlt"},
        {true, true, true, "StretchBlt"},
    };
    TBitmap page(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printing << c.transparent << c.viewBitmap);
        canvas.Clear();
        engine.Printing = c.printing;
        engine.ViewBitmap = c.viewBitmap ? &page : nullptr;
        engine.DrawGraphic(p1, p2, p3, p4, clBlack, 1, 0, c.transparent, pic);
        const TCanvasCall* call = canvas.Last(c.ops);
        ASSERT_NE(call, nullptr);
        // Exactly one transfer of either kind, so a picture composed on the page is not also drawn
        // with transparency.
        EXPECT_EQ(canvas.Count("StretchBlt") + canvas.Count("TransparentBlt"), 1u);
        // The first four recorded numbers are the target's left, top, width and height.
        EXPECT_EQ((std::vector<int>(call->args.begin(), call->args.begin() + 4)),
                  (std::vector<int>{100, 400, 200, 100}));
    }
    engine.Printing = false;
    // The page is a local of this test and goes away before the fixture's engine does, so the
    // pointer to it is cleared.
    engine.ViewBitmap = nullptr;
}

TEST(DrawEnginePixels, PrintedTransparentPictureShowsThePageUnderIt)
{
    // The target stays white while only the page holds green. Green in the result can therefore
    // come only from composing on the page.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    TBitmap page(100, 100);
    // The page holds green where the picture goes.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            page.SetPixel(x, y, x >= 40 ? clLime : clWhite);
    // The 10 × 10 picture is doubled to 20 × 20. Its red columns 0 to 4 land on x = 50 to 59, and
    // the transparent columns 5 to 9 on 60 to 69.
    TBitmap pic = Picture(10, 10, clRed);
    pic.SetPixel(0, 9, clBlue); // bottom-left: the transparent colour
    for (int x = 5; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            pic.SetPixel(x, y, clBlue);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    engine.Printing = true;
    engine.ViewBitmap = &page;
    // The picture's box is (50, 50)-(70, 70) px, world = device.
    engine.DrawGraphic(DoublePoint(50, 50), DoublePoint(70, 50), DoublePoint(70, 70), DoublePoint(50, 70), 0, 1, 0,
                       true, pic);
    // Painting has to be finished before the image is read.
    canvas.EndPaint();
    EXPECT_EQ(image.pixel(52, 60) & 0xFFFFFF, 0xFF0000u); // red half of the picture
    EXPECT_EQ(image.pixel(66, 60) & 0xFFFFFF, 0x00FF00u); // transparent half: the page under it
}

TEST_F(EngineTest, BitmapObjectRegionFrameAndVisibility)
{
    const TBitmap pic = Picture(40, 20, clBlue);
    std::unique_ptr<TBitmap> cache;
    struct Case {
        double x, y; // world top-left of a 4 × 2 mm picture
        int penStyle;
        bool drawn;
        bool frame;
    } cases[] = {
        {10, 30, 0, true, true},
        {10, 30, 5, true, false},  // pen code 5 hides the frame
        {-100, 30, 0, false, true}, // wholly left of the canvas
        {10, 500, 0, false, true},  // wholly above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.penStyle);
        canvas.Clear();
        HRGN region = 0;
        // Set before every call, so the check below shows that the engine clears the flag even
        // when the picture is off the canvas and nothing is copied.
        bool changed = true;
        engine.DrawBitmapObject(DoublePoint(c.x, c.y), DoublePoint(c.x + 4, c.y), DoublePoint(c.x + 4, c.y - 2),
                                DoublePoint(c.x, c.y - 2), clBlack, 1, c.penStyle, false, changed, &pic, cache, 0,
                                false, region);
        EXPECT_FALSE(changed);
        // The region does not depend on visibility or frame: an object outside the canvas still
        // gets one.
        ASSERT_GT(region, 1u);
        EXPECT_EQ(canvas.Count("StretchBlt") > 0, c.drawn);
        EXPECT_EQ(canvas.Count("Polyline") > 0, c.frame);
        if (c.drawn) {
            const TCanvasCall* blt = canvas.Last("StretchBlt");
            EXPECT_EQ((std::vector<int>(blt->args.begin(), blt->args.begin() + 4)),
                      (std::vector<int>{Round(c.x * 10), Round(600 - c.y * 10), 40, 20}));
        }
        DeleteRgn(region);
    }
    // No bitmap: only the region.
    canvas.Clear();
    HRGN region = 0;
    bool changed = true;
    engine.DrawBitmapObject(DoublePoint(10, 30), DoublePoint(14, 30), DoublePoint(14, 28), DoublePoint(10, 28), clBlack,
                            1, 0, false, changed, nullptr, cache, 0, false, region);
    EXPECT_GT(region, 1u);
    EXPECT_TRUE(canvas.Calls().empty());
    DeleteRgn(region);
}

TEST_F(EngineTest, PartlyVisibleBitmapIsCutBeforeStretching)
{
    const TBitmap pic = Picture(100, 100, clBlue);
    std::unique_ptr<TBitmap> cache;
    HRGN region = 1;
    bool changed = false;
    // 200 × 200 mm at 10 px/mm: 2000 × 2000 px, of which only 800 × 600 show.
    engine.DrawBitmapObject(DoublePoint(0, 600 / Scale), DoublePoint(200, 60), DoublePoint(200, -140),
                            DoublePoint(0, -140), clBlack, 1, 5, false, changed, &pic, cache, 0, false, region);
    const TCanvasCall* blt = canvas.Last("StretchBlt");
    ASSERT_NE(blt, nullptr);
    EXPECT_EQ((std::vector<int>(blt->args.begin(), blt->args.begin() + 4)), (std::vector<int>{0, 0, 800, 600}));
    // The source is the visible share of the picture: 40 × 30 of its pixels.
    EXPECT_EQ(blt->args[9], 40);
    EXPECT_EQ(blt->args[10], 30);
}

TEST_F(EngineTest, CutTransparentBitmapKeepsItsTransparentColour)
{
    TBitmap pic = Picture(100, 100, clBlue);
    // The visible part is the top left 40 × 30 pixels, whose own bottom-left pixel is blue.
    // Reading the transparent colour after the cut would give blue and make the whole picture
    // vanish.
    pic.SetPixel(0, 99, clRed); // bottom-left: the transparent colour, outside the visible part
    std::unique_ptr<TBitmap> cache;
    HRGN region = 1;
    bool changed = false;
    engine.DrawBitmapObject(DoublePoint(0, 60), DoublePoint(200, 60), DoublePoint(200, -140), DoublePoint(0, -140),
                            clBlack, 1, 5, true, changed, &pic, cache, 0, false, region);
    const TCanvasCall* blt = canvas.Last("TransparentBlt");
    ASSERT_NE(blt, nullptr);
    EXPECT_EQ(blt->args[9], 40);
    EXPECT_EQ(blt->args[8], clRed);
}

TEST_F(EngineTest, TurnedBitmapIsCachedUntilChanged)
{
    const TBitmap pic = Picture(40, 20, clBlue);
    std::unique_ptr<TBitmap> cache;
    HRGN region = 1;
    bool changed = true;
    auto draw = [&] {
        // The top edge runs from (10, 10) to (20, 20), a turn of 45 degrees, so the picture cannot
        // be stretched directly and a turned copy goes into the cache.
        engine.DrawBitmapObject(DoublePoint(10, 10), DoublePoint(20, 20), DoublePoint(25, 15), DoublePoint(15, 5),
                                clBlack, 1, 0, false, changed, &pic, cache, 0, false, region);
    };
    draw();
    ASSERT_TRUE(cache);
    const TBitmap* first = cache.get();
    EXPECT_FALSE(changed);
    draw();
    // The same object as before: an unchanged picture is not turned again.
    EXPECT_EQ(cache.get(), first);
    changed = true;
    draw();
    // The new address is not compared with the old one, because a fresh bitmap may be placed where
    // the freed one was.
    EXPECT_NE(cache.get(), nullptr);
}

TEST(DrawEngineBitmaps, SkewOfAnUprightRectangleIsAPlainCopy)
{
    TQVDrawEngine engine;
    TBitmap pic = Picture(7, 5, clRed);
    pic.SetPixel(3, 2, clBlue);
    std::unique_ptr<TBitmap> out;
    // The corners describe a box of 100 × 50, yet the copy keeps the source's 7 × 5 pixels. An
    // upright rectangle needs no resampling here.
    engine.SkewBitmap({0, 0}, {100, 0}, {100, 50}, {0, 50}, pic, out, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 7);
    EXPECT_EQ(out->Height(), 5);
    EXPECT_EQ(out->Pixel(3, 2), clBlue);
}

TEST(DrawEngineBitmaps, SkewIntoAParallelogramKeepsTheFillOutside)
{
    TQVDrawEngine engine;
    TBitmap pic = Picture(100, 50, clRed);
    // Marks the bottom-left pixel, which supplies the transparent colour and hence the fill around
    // the parallelogram.
    pic.SetPixel(0, 49, clGreen);
    std::unique_ptr<TBitmap> out;
    engine.SkewBitmap({50, 0}, {250, 0}, {200, 100}, {0, 100}, pic, out, true);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 250);
    EXPECT_EQ(out->Height(), 100);
    // The result covers the bounding box of the corners. At y = 2 the left edge is at x = 50 - 1 =
    // 49, so (2, 2) is outside. At y = 97 the right edge is at 250 - 48.5 = 201.5, so (248, 97) is
    // outside too.
    EXPECT_EQ(out->Pixel(2, 2), clGreen);    // outside: the transparent fill
    EXPECT_EQ(out->Pixel(125, 50), clRed);   // inside: a source pixel
    EXPECT_EQ(out->Pixel(248, 97), clGreen);
}

TEST(DrawEngineBitmaps, RotateBitmapSizesAndCorners)
{
    TQVDrawEngine engine;
    TBitmap pic = Picture(100, 100, RGB(10, 200, 250));
    std::unique_ptr<TBitmap> out;
    engine.RotateBitmap(pic, out, pi / 4, false);
    ASSERT_TRUE(out);
    // 100 × √2 is 141.4, rounded up so that no corner is cut off.
    EXPECT_EQ(out->Width(), 142);
    EXPECT_EQ(out->Height(), 142);
    EXPECT_EQ(out->Pixel(0, 0), RGB(110, 44, 94)); // raised by 100, wrapping
    engine.RotateBitmap(pic, out, pi / 4, true);
    // With transparency on, the corners get the picture's transparent colour unchanged. The
    // picture has one colour only, so corner and middle agree.
    EXPECT_EQ(out->Pixel(0, 0), RGB(10, 200, 250));
    EXPECT_EQ(out->Pixel(71, 71), RGB(10, 200, 250));

    TBitmap wide = Picture(60, 20, clRed);
    engine.RotateBitmap(wide, out, pi / 2, false);
    // The cosine of π/2 is a tiny number above 0 in doubles, so simply rounding up could give 21.
    // Width and height must swap exactly.
    EXPECT_EQ(out->Width(), 20);
    EXPECT_EQ(out->Height(), 60);
}

TEST(DrawEngineBitmaps, TurnBitmapOnlyForATurnedTopEdge)
{
    TQVDrawEngine engine;
    TBitmap pic = Picture(40, 20, clRed);
    std::unique_ptr<TBitmap> out;
    // A level top edge needs no turning: the result is false and the output stays empty, which
    // tells the caller to use the original picture.
    EXPECT_FALSE(engine.TurnBitmap({0, 0}, {40, 0}, {40, 20}, {0, 20}, pic, out, false));
    EXPECT_FALSE(out);
    EXPECT_TRUE(engine.TurnBitmap({0, 40}, {0, 0}, {20, 0}, {20, 40}, pic, out, false)); // turned a quarter
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 20);
    EXPECT_EQ(out->Height(), 40);
}

// ---- world primitives ------------------------------------------------------------------------

TEST_F(EngineTest, WorldPrimitives)
{
    engine.DrawSegment(DoublePoint(1, 1), DoublePoint(2, 3));
    EXPECT_EQ(Lines(), (std::vector<std::vector<int>>{{10, 590, 20, 570}}));
    engine.DrawBezier(DoublePoint(0, 0), DoublePoint(1, 2), DoublePoint(3, 2), DoublePoint(4, 0));
    EXPECT_EQ(canvas.Last("PolyBezier")->points,
              (std::vector<TPoint>{{0, 600}, {10, 580}, {30, 580}, {40, 600}}));
    // World Y from 1 to 2 becomes device 590 to 580. The flip would put the top below the bottom,
    // so the edges have to be swapped to give 580 and then 590.
    engine.FillWorldRect(DoubleRect(1, 1, 3, 2), clRed, bsCross);
    const TCanvasCall* fill = canvas.Last("FillRect");
    EXPECT_EQ(fill->args, (std::vector<int>{10, 580, 30, 590}));
    EXPECT_EQ(fill->brush.Color, clRed);
    EXPECT_EQ(fill->brush.Style, bsCross);
}

TEST_F(EngineTest, RotatedEllipseIs501Vertices)
{
    struct Case {
        double rx, ry, angle;
        int halfW, halfH;
    } cases[] = {{5, 5, 0, 50, 50}, {10, 3, 0, 100, 30}, {10, 3, pi / 2, 30, 100}};
    for (const Case& c : cases) {
        canvas.Clear();
        engine.DrawRotatedEllipse(DoublePoint(30, 30), c.rx, c.ry, c.angle);
        const TCanvasCall* poly = canvas.Last("Polygon");
        // 500 steps round the ellipse, plus the first vertex repeated at the end to close it.
        ASSERT_EQ(poly->points.size(), 501u);
        EXPECT_EQ(poly->points.front(), poly->points.back());
        // The extremes start at the opposite ends of the integer range, so the first vertex
        // replaces all four.
        int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (const TPoint& p : poly->points) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        // Half of the measured extent; the integer division absorbs one odd pixel from rounding. A
        // turn by π/2 swaps 100 and 30.
        EXPECT_EQ((maxX - minX) / 2, c.halfW);
        EXPECT_EQ((maxY - minY) / 2, c.halfH);
    }
}

// ---- pixels -----------------------------------------------------------------------------------

TEST(DrawEnginePixels, HatchedCircleMarksOnlyItsInside)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    InstallMapping(engine, 10, 200);
    HRGN region = 0;
    // Radius 5 mm at (10, 10) mm: the circle (50..150) px, hatched in red, no brush.
    engine.DrawCircle(clBlack, 1, 10, 10, 5, psClear, clWhite, bsClear, region, 0, true);
    // A line drawn afterwards across the whole image is not clipped.
    engine.DrawArrowLine(DoublePoint(0, 1), DoublePoint(20, 1), clBlack, 1, 0, rsNone, 3.5, 1.2, false);
    canvas.EndPaint();
    int inside = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Light pixels are background, and row 190 belongs to the line drawn afterwards, so
            // both are left out of the count. Pure red has a grey value of 87 and counts as drawn.
            if (qGray(image.pixel(x, y)) > 128 || y == 190)
                continue;
            // Measured from the middle of the pixel, hence the added 0.5. The limit is the radius
            // of 50 plus 1.5 pixels of slack.
            const double d = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
            EXPECT_LE(d, 51.5) << x << "," << y;
            ++inside;
        }
    }
    EXPECT_GT(inside, 400); // 8 lines of about 70 px
    // Both points are far outside the circle's 50 to 150 range, near the two ends of the line.
    EXPECT_LT(qGray(image.pixel(5, 190)), 128);
    EXPECT_LT(qGray(image.pixel(195, 190)), 128);
    DeleteRgn(region);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST(DrawEnginePixels, ArrowHeadAndFilledEllipseAppearWhereRecorded)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    InstallMapping(engine, 10, 200);
    // A horizontal arrow from (2, 15) to (12, 15) mm: its head fills (85..120, 38..62) px.
    engine.DrawArrowLine(DoublePoint(2, 15), DoublePoint(12, 15), clRed, 1, 0, rsRightSolid, 3.5, 2.4, false);
    // A closed ellipse at (20, 6) mm, 5 × 3 mm, filled blue.
    HRGN region = 0;
    engine.DrawEllipse(clBlack, 1, 20, 6, 5, 3, 0, 0, clBlue, bsSolid, region, false);
    canvas.EndPaint();
    auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(110, 50), 0xFF0000u);  // inside the head
    // 10 pixels behind the tip the head is only 12 × 10 / 35, about 3.4 pixels, to each side of y
    // = 50. A head drawn as a rectangle or pointing the other way would colour this pixel.
    EXPECT_EQ(rgb(110, 40), 0xFFFFFFu);  // beside its tip
    EXPECT_EQ(rgb(50, 50), 0xFF0000u);   // the shaft
    EXPECT_EQ(rgb(50, 53), 0xFFFFFFu);
    EXPECT_EQ(rgb(200, 140), 0x0000FFu); // inside the ellipse
    // The ellipse spans x = 150 to 250 and y = 110 to 170, so the probes at 175 and 255 lie 5
    // pixels beyond its edge.
    EXPECT_EQ(rgb(200, 175), 0xFFFFFFu); // below it
    EXPECT_EQ(rgb(245, 140), 0x0000FFu); // near its right end
    EXPECT_EQ(rgb(255, 140), 0xFFFFFFu); // right of it
    // The region the engine returned covers what was painted.
    ASSERT_GT(region, 1u);
    EXPECT_TRUE(PtInRegion(region, 200, 140));
    EXPECT_FALSE(PtInRegion(region, 200, 175));
    DeleteRgn(region);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// Shapes far larger than the canvas (a huge zoom or a hostile file) give hit
// regions cut to a window round the canvas, quickly, and right where it shows.
TEST_F(EngineTest, HugeShapesGiveRegionsCutToTheCanvasSurroundings)
{
    const auto start = std::chrono::steady_clock::now();
    HRGN polygon = 0;
    // The corners are 1e8 pixels away from the origin, while the canvas lies wholly inside the
    // triangle.
    engine.PolygonWithRegion({DoublePoint(-1e7, -1e7), DoublePoint(1e7, -1e7), DoublePoint(0, 1e7)}, polygon);
    HRGN circle = 0;
    // The radius still fits a 32-bit integer, but the width of 4,000,000,000 does not, so the box
    // must not be computed in plain int.
    engine.DrawScreenCircle(400, 300, 2000000000, clBlack, 1, 0, clWhite, bsSolid, circle);
    HRGN ellipse = 0;
    engine.DrawEllipse(clBlack, 1, 40, 30, 1e6, 5e5, 0.3, 0, clRed, bsSolid, ellipse, false);
    HRGN ring = 0;
    // The centre is 1e5 mm above Y = 30 mm and the radius is 1e5 mm, so the lowest point of the
    // circle is the pixel row 300. The brush is clear, yet the region is still the whole disc.
    engine.DrawCircle(clBlack, 1, 40, 1e5 + 30, 1e5, psSolid, clWhite, bsClear, ring, 0, false);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    for (HRGN r : {polygon, circle, ellipse}) {
        ASSERT_GT(r, 1u);
        EXPECT_TRUE(PtInRegion(r, 400, 300));
        EXPECT_TRUE(PtInRegion(r, 5, 595));
        TRect box;
        GetRgnBox(r, box);
        // A margin of 2048 pixels round the 800-pixel canvas is allowed, so a region may be larger
        // than the visible area but not as large as the shape.
        EXPECT_GE(box.Left, -2048);
        EXPECT_LE(box.Right, 800 + 2048);
        DeleteRgn(r);
    }
    // The circle touching Y = 30 mm from above: inside above that line, outside below.
    ASSERT_GT(ring, 1u);
    // 10 pixels to either side of the edge at row 300. A region built from coordinates that lost
    // precision at this size would get one of them wrong.
    EXPECT_TRUE(PtInRegion(ring, 400, 290));
    EXPECT_FALSE(PtInRegion(ring, 400, 310));
    DeleteRgn(ring);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(EngineTest, HatchWithoutInverseCallbacksIsComplete)
{
    // These callbacks lead from device back to world coordinates. Without them the engine cannot
    // convert the clip box to limit the hatch, and it must still draw every line.
    engine.OnDeConvertPoint = nullptr;
    engine.OnDeConvertDim = nullptr;
    HRGN region = 0;
    engine.DrawCircle(clBlue, 1, 30, 30, 3, psSolid, clYellow, bsSolid, region, 0, true);
    size_t chords = 0;
    for (const auto& l : Lines())
        if (Dist(TPoint{l[0], l[1]}, TPoint{l[2], l[3]}) >= 5)
            ++chords;
    // The same circle as in the first hatch test, so the same four chords; tangent dots shorter
    // than 5 pixels are left out again.
    EXPECT_EQ(chords, 4u);
    DeleteRgn(region);
}

} // namespace
} // namespace orvane::test
