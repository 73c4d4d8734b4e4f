// Rendering engine core: conversions, arrow lines and heads, long dash, pen
// style codes, the hit-region protocol and clipping.

#include "DrawEngineTestSupport.h"

#include "platform/Bitmap.h"
#include "platform/QtCanvas.h"

#include <QImage>

#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

// Checks one head call against the triangle with apex Tip whose base, of
// half-width W, is centred at distance L from the tip towards the tail.
void ExpectHead(const TCanvasCall& call, bool filled, const TDoublePoint& tail, const TDoublePoint& tip,
                double l, double w, double tol)
{
    // A failed ASSERT below leaves only this helper, so the calling test carries on with its next
    // head; the trace tells which call was at fault.
    SCOPED_TRACE(call.op);
    ASSERT_EQ(call.op, filled ? "Polygon" : "Polyline");
    // A filled head is a closed polygon, its first corner repeated as the fourth point; an open
    // one stops at three.
    ASSERT_EQ(call.points.size(), filled ? 4u : 3u);
    if (filled) {
        EXPECT_EQ(call.points[3], call.points[0]);
    }
    // The points run base corner, tip, base corner, so the tip is always the middle one.
    const TPoint a = call.points[0];
    const TPoint t = call.points[1];
    const TPoint b = call.points[2];
    EXPECT_LE(Dist(t, tip), tol);
    // Tail and tip must differ, or the divisions below yield NaN. The tests expect no heads at all
    // for a zero segment and so never get here with one.
    const double len = std::hypot(tip.X - tail.X, tip.Y - tail.Y);
    const double ux = (tip.X - tail.X) / len;
    const double uy = (tip.Y - tail.Y) / len;
    const TDoublePoint baseCentre{tip.X - ux * l, tip.Y - uy * l, 0};
    const TDoublePoint mid{(a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0, 0};
    EXPECT_LE(std::hypot(mid.X - baseCentre.X, mid.Y - baseCentre.Y), tol);
    // Each base corner may be off by its own rounding, hence twice the tolerance.
    EXPECT_NEAR(Dist(a, b), 2 * w, 2 * tol);
    // The base is perpendicular to the segment.
    EXPECT_NEAR(((b.X - a.X) * ux + (b.Y - a.Y) * uy) / (2 * w), 0, 0.1);
}

TEST(DrawEngineSetUp, WorldEqualsDeviceWithoutCallbacks)
{
    // No conversion callbacks are installed, so points and dimensions must pass through unchanged,
    // fractions and signs included. Rounding happens only when a point reaches the canvas: 12.4,
    // 7.6 arrives as 12, 8.
    TRecordingCanvas canvas;
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    EXPECT_TRUE(canvas.GeometricPens());
    double x = 12.4, y = -7.6, z = 3;
    engine.ConvertPoint(x, y, z);
    EXPECT_EQ(x, 12.4);
    EXPECT_EQ(y, -7.6);
    engine.DeConvertPoint(x, y, z);
    EXPECT_EQ(x, 12.4);
    double d = 3.3;
    engine.ConvertDim(d);
    engine.DeConvertDim(d);
    EXPECT_EQ(d, 3.3);
    engine.MoveToPoint(DoublePoint(12.4, 7.6));
    engine.LineToPoint(DoublePoint(2.5, 3.5)); // halves to the even neighbour
    ASSERT_EQ(canvas.Ops(), "MoveTo LineTo");
    EXPECT_EQ(canvas.Calls()[0].args, (std::vector<int>{12, 8}));
    EXPECT_EQ(canvas.Calls()[1].args, (std::vector<int>{2, 4}));
}

TEST(DrawEngineSetUp, PlaceholderCanvasAcceptsDrawing)
{
    // SetCanvas is left out on purpose: a new engine must already have a canvas that takes calls,
    // so that drawing before one is set does not go through a null pointer.
    TQVDrawEngine engine;
    ASSERT_NE(engine.Canvas, nullptr);
    engine.DrawArrowLine(DoublePoint(0, 0), DoublePoint(5, 5), clRed, 1, 0, rsBothSolid, 3.5, 1.2, false);
    ASSERT_TRUE(engine.ScratchBitmap);
}

TEST_F(EngineTest, PointsCarryTheirZToTheProjection)
{
    // Starts at a value that neither check expects, so a callback that is not called fails the
    // test.
    double seenZ = -1;
    engine.OnConvertPoint = [&](double& x, double& y, double& z) {
        seenZ = z;
        x += z;
        y += z;
    };
    // The callback adds Z to both coordinates: 1 + 10 and 2 + 10 give 11, 12. A Z dropped on the
    // way would leave 1, 2.
    engine.MoveToPoint(DoublePoint3(1, 2, 10));
    EXPECT_EQ(seenZ, 10);
    EXPECT_EQ(canvas.Last("MoveTo")->args, (std::vector<int>{11, 12}));
    // Regions are built with Z = 0.
    HRGN r = engine.CreateQuadRegion(DoublePoint3(0, 0, 50), DoublePoint3(10, 0, 50), DoublePoint3(10, 10, 50),
                                     DoublePoint3(0, 10, 50));
    // The corners carry Z = 50, yet the callback sees 0. Had the 50 come through, the box would
    // lie at 50 to 60 instead of 0 to 10.
    EXPECT_EQ(seenZ, 0);
    TRect box;
    GetRgnBox(r, box);
    EXPECT_EQ(box, Rect(0, 0, 10, 10));
    DeleteRgn(r);
}

// ---- arrow heads ----------------------------------------------------------------

struct HeadCase {
    // Offset from the segment's start to its end, in drawing units; the screen arrow test
    // multiplies it by ten to get pixels.
    double dx, dy;
};

// The four axes, one slope for each quadrant, two segments about 3.04 long, which is shorter than
// the 3.5 head, and a segment of no length, which has no direction to turn a head to.
const HeadCase kDirections[] = {
    {10, 0}, {-10, 0}, {0, 10}, {0, -10}, {6, 8}, {-6, 8}, {-6, -8}, {6, -8}, {3, 0.5}, {-0.5, -3}, {0, 0},
};

TEST_F(EngineTest, ArrowLineHeadsForEveryStyleAndQuadrant)
{
    // Head length and half the width of its base, in drawing units; the checks multiply them by
    // Scale because the recorded points are device pixels.
    const double l = 3.5;
    const double w = 1.2;
    for (const HeadCase& d : kDirections) {
        for (int style = 0; style <= 7; ++style) {
            SCOPED_TRACE(testing::Message() << "dx " << d.dx << " dy " << d.dy << " style " << style);
            canvas.Clear();
            const TDoublePoint p1 = DoublePoint(20, 20);
            const TDoublePoint p2 = DoublePoint(20 + d.dx, 20 + d.dy);
            engine.DrawArrowLine(p1, p2, clRed, 2, 0, style, l, w, false);
            const auto heads = Heads();
            const bool zero = d.dx == 0 && d.dy == 0;
            // Styles 1 to 3 are filled heads at the end, the start and both; 4 to 6 repeat that
            // order with open heads. 0 and 7 have no heads.
            const bool start = !zero && (style == 2 || style == 3 || style == 5 || style == 6);
            const bool end = !zero && (style == 1 || style == 3 || style == 4 || style == 6);
            ASSERT_EQ(heads.size(), size_t(start) + size_t(end));
            const bool filled = style >= 1 && style <= 3;
            const TDoublePoint d1 = Dev(p1.X, p1.Y);
            const TDoublePoint d2 = Dev(p2.X, p2.Y);
            // Steps through the heads in the order they were drawn. For the start head the far end
            // d2 acts as the tail, so its tip falls on d1; for the end head the two swap.
            size_t k = 0;
            if (start) // the head at the start comes first
                ExpectHead(*heads[k++], filled, d2, d1, l * Scale, w * Scale, 1.5);
            if (end)
                ExpectHead(*heads[k++], filled, d1, d2, l * Scale, w * Scale, 1.5);
            for (const TCanvasCall* h : heads) {
                EXPECT_EQ(h->pen.Style, psSolid);
                EXPECT_EQ(h->brush.Color, clRed);
                EXPECT_EQ(h->brush.Style, bsSolid);
            }
            // The segment follows the heads, with a clear brush.
            const TCanvasCall* line = canvas.Last("LineTo");
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->brush.Style, bsClear);
            EXPECT_EQ(line->pen.Width(), 2);
            if (style != 7) {
                // pos is where the pen stood before the LineTo, so these two checks together pin
                // both ends of the segment. The line runs the full length, under the heads, and is
                // not shortened to make room for them.
                EXPECT_EQ(line->pos, RoundPoint(d1));
                EXPECT_EQ((TPoint{line->args[0], line->args[1]}), RoundPoint(d2));
            }
        }
    }
}

// The order is the reverse of DrawArrowLine, which draws its heads before the segment. With
// overlapping shapes the later call covers the earlier one, so the two orders are not
// interchangeable.
TEST_F(EngineTest, ArrowLineXYDrawsTheSegmentFirstThenTheHeads)
{
    for (const HeadCase& d : kDirections) {
        SCOPED_TRACE(testing::Message() << "dx " << d.dx << " dy " << d.dy);
        canvas.Clear();
        engine.DrawArrowLineXY(clBlue, 1, 20, 20, 20 + d.dx, 20 + d.dy, 1, rsBothLight, 5, 2, false);
        const auto heads = Heads();
        // A segment without length gets no heads; going on would also make ExpectHead divide by
        // zero.
        if (d.dx == 0 && d.dy == 0) {
            EXPECT_TRUE(heads.empty());
            continue;
        }
        ASSERT_EQ(heads.size(), 2u);
        // Fourteen characters are exactly the two names with their trailing spaces, so this proves
        // that both calls come before either head.
        EXPECT_EQ(canvas.Ops().substr(0, 14), "MoveTo LineTo ");
        EXPECT_EQ(canvas.Find("LineTo")[0]->pen.Style, psDash);
        ExpectHead(*heads[0], false, Dev(20 + d.dx, 20 + d.dy), Dev(20, 20), 5 * Scale, 2 * Scale, 1.5);
        ExpectHead(*heads[1], false, Dev(20, 20), Dev(20 + d.dx, 20 + d.dy), 5 * Scale, 2 * Scale, 1.5);
        // The pen style applies to the segment alone: the line is dashed, but the head's outline
        // goes back to solid.
        EXPECT_EQ(heads[0]->pen.Style, psSolid);
    }
}

TEST_F(EngineTest, HollowHeadsAreWhiteOnlyWhenFilled)
{
    // The last argument of the call turns the brush white for solid and light heads alike. Whether
    // the head is a Polygon or a Polyline depends on the style alone.
    struct Case {
        int style;
        bool hollow;
        const char* op;
        TColor brush;
    } cases[] = {
        {rsRightSolid, false, "Polygon", clRed},
        {rsRightSolid, true, "Polygon", clWhite},
        {rsRightLight, true, "Polyline", clWhite},
        {rsRightLight, false, "Polyline", clRed},
    };
    for (const Case& c : cases) {
        canvas.Clear();
        engine.DrawArrowLine(DoublePoint(0, 0), DoublePoint(10, 10), clRed, 1, 0, c.style, 3.5, 1.2, c.hollow);
        const auto heads = Heads();
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_EQ(heads[0]->op, c.op);
        // An open head draws no fill, so its brush does not show.
        EXPECT_EQ(heads[0]->brush.Color, c.brush);
    }
}

// DrawScreenArrowLine takes its ends in device pixels, so the expected points are not passed
// through Dev as in the tests above. Only the head's size goes through the conversion.
TEST_F(EngineTest, ScreenArrowHeadsTurnWithTheSegment)
{
    engine.OnConvertDim = [](double& v) { v *= 4; }; // heads 14 × 4.8 → 14 × 5 px
    // Whole pixels, because the head's size is rounded before its corners are laid out: 3.5 * 4 =
    // 14 and 1.2 * 4 = 4.8, which becomes 5.
    const int l = 14;
    const int w = 5;
    for (const HeadCase& d : kDirections) {
        for (int style : {1, 2, 3, 4, 5, 6}) {
            SCOPED_TRACE(testing::Message() << "dx " << d.dx << " dy " << d.dy << " style " << style);
            canvas.Clear();
            const int x1 = 300, y1 = 300;
            // Ten times the direction, so the short case 3, 0.5 becomes 30, 5. Each segment with a
            // length is then longer than the 14 pixel head.
            const int x2 = x1 + Round(d.dx * 10), y2 = y1 + Round(d.dy * 10);
            engine.DrawScreenArrowLine(x1, y1, x2, y2, clGreen, 1, 2, style);
            const auto heads = Heads();
            const bool zero = x1 == x2 && y1 == y2;
            const bool start = !zero && (style == 2 || style == 3 || style == 5 || style == 6);
            const bool end = !zero && (style == 1 || style == 3 || style == 4 || style == 6);
            ASSERT_EQ(heads.size(), size_t(start) + size_t(end));
            const TDoublePoint a{double(x1), double(y1), 0};
            const TDoublePoint b{double(x2), double(y2), 0};
            size_t k = 0;
            if (start)
                ExpectHead(*heads[k++], style <= 3, b, a, l, w, 1.6);
            if (end)
                ExpectHead(*heads[k++], style <= 3, a, b, l, w, 1.6);
            const TCanvasCall* line = canvas.Last("LineTo");
            ASSERT_NE(line, nullptr);
            // Pen style 2 is the dotted one; it reaches the line whatever heads are drawn.
            EXPECT_EQ(line->pen.Style, psDot);
        }
    }
}

TEST_F(EngineTest, ScreenArrowWithATinyHeadDrawsOnlyTheLine)
{
    // The length still comes to 3.5 * 0.4 = 1.4, one pixel after rounding, so it is the zero half
    // width alone that must suppress both heads.
    engine.OnConvertDim = [](double& v) { v *= 0.4; }; // 1.2 mm → 0.48 px → 0
    engine.DrawScreenArrowLine(10, 10, 100, 50, clBlack, 1, 0, rsBothSolid);
    EXPECT_EQ(canvas.Ops(), "MoveTo LineTo");
}

TEST_F(EngineTest, PolylineArrowsUseFixedHeadsOnTheEndSegments)
{
    // The middle segment gets no head: the end head follows the last segment, from 20, 20 to 40,
    // 30, and the start head the first one, pointing back to 0, 0.
    const TDoublePointArr pts = {DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(20, 20), DoublePoint(40, 30)};
    const TDoublePointArr copy = pts;
    engine.DrawPolylineArrows(pts, clBlack, 2, 1, rsBothSolid);
    EXPECT_EQ(pts, copy); // the caller's points are left alone
    const auto heads = Heads();
    // Heads() picks out Polygon and Polyline calls, so the line itself is counted as the third
    // entry.
    ASSERT_EQ(heads.size(), 3u); // two heads, then the polyline
    // The end head comes first here, unlike in DrawArrowLine. Its 5 by 3 size is not an argument
    // of the call but fixed in the engine.
    ExpectHead(*heads[0], true, Dev(20, 20), Dev(40, 30), 5 * Scale, 3 * Scale, 1.5);
    ExpectHead(*heads[1], true, Dev(20, 0), Dev(0, 0), 5 * Scale, 3 * Scale, 1.5);
    EXPECT_EQ(heads[2]->op, "Polyline");
    EXPECT_EQ(heads[2]->points.size(), 4u);
    EXPECT_EQ(heads[2]->pen.Style, psDash);
    EXPECT_EQ(heads[2]->brush.Style, bsClear);
}

// ---- long dash and pen style codes --------------------------------------------------

TEST_F(EngineTest, LongDashIsCutIntoTwoMillimetreDashes)
{
    // Each segment is 10 mm long, the slanted one being 6 by 8, so a single table of dashes serves
    // them all. They run right, left, aslant and along the other axis.
    struct Case {
        TDoublePoint a, b;
    } cases[] = {
        {DoublePoint(10, 10), DoublePoint(20, 10)},
        {DoublePoint(20, 10), DoublePoint(10, 10)},
        {DoublePoint(10, 10), DoublePoint(16, 18)},
        {DoublePoint(10, 10), DoublePoint(10, 0)},
    };
    // Dashes along the 10 mm segment, in millimetres from its start.
    const double expected[][2] = {{0, 2}, {2.75, 4.75}, {5.5, 7.5}, {8.25, 10}};
    // A period is a 2 mm dash and a 0.75 mm gap. The fourth dash starts at 3 * 2.75 = 8.25 and
    // would end at 10.25, so it is cut off at the segment's end.
    for (const Case& c : cases) {
        canvas.Clear();
        engine.DrawArrowLine(c.a, c.b, clBlack, 3, PenStyleLongDash, rsNone, 3.5, 1.2, false);
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            auto at = [&](double s) {
                return Dev(c.a.X + (c.b.X - c.a.X) * s / 10, c.a.Y + (c.b.Y - c.a.Y) * s / 10);
            };
            // Rounding to whole pixels moves a point by at most half a pixel on each axis, about
            // 0.71 in all, which 0.75 just admits.
            EXPECT_LE(Dist(TPoint{lines[i][0], lines[i][1]}, at(expected[i][0])), 0.75);
            EXPECT_LE(Dist(TPoint{lines[i][2], lines[i][3]}, at(expected[i][1])), 0.75);
        }
        // The gaps come from separate strokes, so the pen must be solid; a dashed pen would break
        // up the dashes once more.
        for (const TCanvasCall* call : canvas.Find("LineTo"))
            EXPECT_EQ(call->pen.Style, psSolid);
    }
}

TEST_F(EngineTest, LongDashOfAHugeSegmentOnlyLaysTheVisiblePart)
{
    // A segment a million millimetres long crossing the 800 × 600 canvas.
    engine.DrawArrowLine(DoublePoint(-5e5, 30), DoublePoint(5e5, 30), clBlack, 1, PenStyleLongDash, rsNone, 3.5,
                         1.2, false);
    // Cut from end to end, this segment would give over 360,000 dashes. The count shows that the
    // engine skips to the part on the canvas.
    const auto lines = Lines();
    // 80 mm of canvas width hold 29 periods of 2.75 mm.
    EXPECT_GE(lines.size(), 29u);
    // The upper limit leaves room for a few dashes past the canvas edges without letting the whole
    // segment through.
    EXPECT_LE(lines.size(), 40u);
    for (const auto& l : lines)
        EXPECT_EQ(l[3] - l[1], 0);
    // The pattern keeps its phase from the segment's start.
    const double phase = std::fmod(lines[0][0] / Scale + 5e5, 2.75);
    // Adding 5e5 gives the distance from the segment's start, and its remainder by 2.75 should be
    // zero. Rounding can also land just short of a full period, so a remainder near 2.75 counts as
    // well; 0.11 mm is about one pixel.
    EXPECT_LE(std::min(phase, 2.75 - phase), 0.11);
}

TEST_F(EngineTest, PenStyleCodesMapThroughTheTable)
{
    // lines is the number of strokes for a 10 mm segment. Code 7 is the long dash with its four
    // dashes, each drawn solid. Codes outside the table, below or above it, fall back to one solid
    // line.
    struct Case {
        int code;
        TPenStyle style;
        size_t lines;
    } cases[] = {
        {0, psSolid, 1}, {1, psDash, 1}, {2, psDot, 1}, {3, psDashDot, 1}, {4, psDashDotDot, 1},
        {5, psClear, 1}, {6, psInsideFrame, 1}, {7, psSolid, 4}, {8, psSolid, 1}, {-1, psSolid, 1}, {255, psSolid, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PenStyleOf(c.code), c.code == 7 ? psSolid : c.style);
        canvas.Clear();
        engine.DrawArrowLine(DoublePoint(0, 10), DoublePoint(10, 10), clBlack, 1, c.code, rsNone, 3.5, 1.2, false);
        EXPECT_EQ(Lines().size(), c.lines);
        EXPECT_EQ(canvas.Last("LineTo")->pen.Style, c.style);
        // Only DrawArrowLine knows the long dash: everything else draws it solid.
        canvas.Clear();
        // The same code 7 gives a single solid stroke here, so the cutting belongs to
        // DrawArrowLine and not to the shared style table.
        engine.DrawArrowLineXY(clBlack, 1, 0, 10, 10, 10, c.code, rsNone, 3.5, 1.2, false);
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_EQ(canvas.Last("LineTo")->pen.Style, c.style);
    }
}

// ---- polygons, regions, clipping --------------------------------------------------------

TEST_F(EngineTest, HitRegionProtocol)
{
    // On the device this square covers 100 to 200 across and 400 to 500 down, as Y is flipped on
    // the 600 pixel height. The probe at 150, 450 is therefore inside and the one at 90, 450 to
    // its left.
    const TDoublePointArr square = {DoublePoint(10, 10), DoublePoint(20, 10), DoublePoint(20, 20), DoublePoint(10, 20)};
    // 0 asks for the region of what is drawn.
    HRGN region = 0;
    engine.PolygonWithRegion(square, region);
    // 0 and 1 are requests in this protocol, so a real handle must be neither, or passing it back
    // in would be misread. The region made here belongs to the caller, who deletes it below.
    ASSERT_NE(region, 0u);
    ASSERT_NE(region, 1u);
    EXPECT_TRUE(PtInRegion(region, 150, 450));
    EXPECT_FALSE(PtInRegion(region, 90, 450));
    const TCanvasCall* poly = canvas.Last("Polygon");
    ASSERT_EQ(poly->points.size(), 5u); // closed: the first point again
    EXPECT_EQ(poly->points.front(), poly->points.back());
    // An existing region is left untouched.
    HRGN again = region;
    // CombineRgn writes into a region that exists already, so an empty one is made first. The copy
    // lets the test compare the contents, since an equal handle alone would not show a changed
    // shape.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, region, region, RGN_COPY);
    engine.PolygonWithRegion({DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(5, 5)}, again);
    EXPECT_EQ(again, region);
    EXPECT_TRUE(EqualRgn(region, copy));
    // 1 asks for none.
    HRGN none = 1;
    // The 1 stays as it was, so the caller has no region to delete afterwards.
    engine.PolygonWithRegion(square, none);
    EXPECT_EQ(none, 1u);
    DeleteRgn(region);
    DeleteRgn(copy);
}

TEST_F(EngineTest, DrawPointsFilledOrOpen)
{
    // Filling closes the outline by repeating the first point, which makes four points of three;
    // the open form passes on just the three given.
    const TDoublePointArr tri = {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 8)};
    engine.DrawPoints(tri, true);
    engine.DrawPoints(tri, false);
    EXPECT_EQ(canvas.Ops(), "Polygon Polyline");
    EXPECT_EQ(canvas.Calls()[0].points.size(), 4u);
    EXPECT_EQ(canvas.Calls()[1].points.size(), 3u);
    EXPECT_EQ(canvas.Calls()[1].points[2], RoundPoint(Dev(5, 8)));
}

TEST_F(EngineTest, PolylinePointsConvertsInPlace)
{
    // The array itself is overwritten with device coordinates, so a caller that still needs the
    // originals must copy them first. Y is flipped: 600 - 10 = 590 and 600 - 30 = 570.
    TDoublePointArr pts = {DoublePoint(1, 1), DoublePoint(2, 3)};
    engine.PolylinePoints(pts);
    EXPECT_EQ(pts[0].X, 10);
    EXPECT_EQ(pts[0].Y, 590);
    EXPECT_EQ(pts[1].Y, 570);
}

TEST_F(EngineTest, BezierToConvertsTheThreePoints)
{
    // The curve starts at the current position, so the move has to come first; the call itself
    // carries only the two control points and the end.
    engine.MoveToPoint(DoublePoint(0, 0));
    engine.BezierTo(1, 1, 2, 1, 3, 0);
    const TCanvasCall* c = canvas.Last("PolyBezierTo");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->points, (std::vector<TPoint>{{10, 590}, {20, 590}, {30, 600}}));
}

TEST_F(EngineTest, ClipRegionsIntersectAndRestore)
{
    HRGN outer = CreateRectRgn(0, 0, 100, 100);
    HRGN inner = CreateRectRgn(50, 50, 200, 200);
    // GetClipRgn fills a region that already exists, and returns 1 when a clip is in force and 0
    // when there is none.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    engine.SetClipRegion(outer);
    EXPECT_EQ(engine.ClipRegion, outer);
    engine.IntersectClip(inner);
    // Narrowing the clip keeps the former one here, which is what RestoreClip puts back. The
    // overlap of 0 to 100 and 50 to 200 is 50 to 100.
    ASSERT_NE(engine.SavedClipRegion, 0u);
    ASSERT_EQ(canvas.GetClipRgn(probe), 1);
    TRect box;
    GetRgnBox(probe, box);
    EXPECT_EQ(box, Rect(50, 50, 100, 100));
    engine.RestoreClip();
    ASSERT_EQ(canvas.GetClipRgn(probe), 1);
    GetRgnBox(probe, box);
    EXPECT_EQ(box, Rect(0, 0, 100, 100));

    // Without a clip in force nothing is saved and RestoreClip removes the clip.
    engine.SetClipRegion(0);
    engine.IntersectClip(inner);
    // This also shows that the region saved by the first round is gone; a leftover would bring the
    // old clip back at the next restore.
    EXPECT_EQ(engine.SavedClipRegion, 0u);
    EXPECT_EQ(canvas.GetClipRgn(probe), 1);
    engine.RestoreClip();
    EXPECT_EQ(canvas.GetClipRgn(probe), 0);
    // The engine was only lent these regions, so the test deletes them, after the last call that
    // uses them.
    for (HRGN r : {outer, inner, probe})
        DeleteRgn(r);
}

// ---- pixels -------------------------------------------------------------------------

TEST(DrawEnginePixels, LongDashGapsShowOnTheImage)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painting and drops the canvas before any pixel of the image is
        // read.
        TQtCanvas canvas(image);
        TQVDrawEngine engine;
        engine.SetCanvas(canvas);
        // At 10 pixels per millimetre on a height of 40, the line at Y = 2 falls on row 40 - 20 =
        // 20, the row sampled below, and starts at column 10.
        InstallMapping(engine, 10, 40);
        engine.DrawArrowLine(DoublePoint(1, 2), DoublePoint(11, 2), clBlack, 1, PenStyleLongDash, rsNone, 3.5, 1.2,
                             false);
        canvas.EndPaint();
    }
    // Anything darker than middle grey counts as black, so the exact shade of a pixel does not
    // matter.
    auto black = [&](int x) { return qGray(image.pixel(x, 20)) < 128; };
    for (int x : {12, 20, 45, 70, 95, 105})
        EXPECT_TRUE(black(x)) << x;
    // The dashes cover about 10 to 30, 37.5 to 57.5, 65 to 85 and 92.5 to 110. These three columns
    // lie inside the gaps, away from the edges, where a pixel more or less could tip the result.
    for (int x : {33, 61, 88})
        EXPECT_FALSE(black(x)) << x;
}

} // namespace
} // namespace orvane::test
