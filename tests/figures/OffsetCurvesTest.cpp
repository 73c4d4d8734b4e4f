// Parallel copies of lines, polylines and the round and box shapes;
// conversion to curves; polylines read back from a platform path, the
// widened outline of a figure and the magic-wand polyline of a picture.

#include "tests/support/FakeDrawing.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRegistry.h"
#include "figures/PathConversion.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "geometry/Bezier.h"
#include "geometry/PointGeometry.h"
#include "platform/Bitmap.h"
#include "render/DrawEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

namespace orvane::test {
namespace {

constexpr double pi = std::numbers::pi;

void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

class OffsetCurves : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }
    FakeDrawing drawing;

    TCreation Here() { return {drawing.LayerAt(0), true, &drawing}; }
    TPolyline* Polyline(const TDoublePointArr& points, bool closed)
    {
        return drawing.Add(TPolyline::Create(points, TStroke{3, 2, 0x0000FF}, TFill{0, 0x00FF00}, 0, closed, Here()));
    }
    static TPolyline* AsPolyline(const std::unique_ptr<TFigure>& figure)
    {
        return dynamic_cast<TPolyline*>(figure.get());
    }
    // The outline finely sampled: 200 points per drawn segment.
    static std::vector<TDoublePoint> Outline(const TPolyline& p)
    {
        const TDoublePointArr chain = p.BuildBezierChain();
        std::vector<TDoublePoint> points;
        for (size_t s = 0; s + 3 < chain.size(); s += 3)
            for (int i = 0; i <= 200; ++i) {
                TDoublePoint q;
                BezierPoint(chain[s], chain[s + 1], chain[s + 2], chain[s + 3], i / 200.0, q);
                points.push_back(q);
            }
        return points;
    }
    // How far the copy's outline strays from lying at Distance from the
    // original's: the largest difference, over the copy's points, between
    // Distance and the way to the nearest point of the original.
    static double Straying(const TPolyline& original, const TPolyline& copy, double distance)
    {
        const std::vector<TDoublePoint> from = Outline(original);
        double worst = 0;
        for (const TDoublePoint& q : Outline(copy)) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const TDoublePoint& p : from)
                nearest = std::min(nearest, std::hypot(p.X - q.X, p.Y - q.Y));
            worst = std::max(worst, std::fabs(nearest - std::fabs(distance)));
        }
        return worst;
    }
};

// ---- parallel polylines ----------------------------------------------------------------------------------

TEST_F(OffsetCurves, ParallelPolylinesOfStraightSegments)
{
    // A closed square drawn counter-clockwise moves inwards: side 8, the
    // corners where the sides cross.
    TPolyline* square =
        Polyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)}, true);
    auto copy = square->CreateOffsetCopy(1);
    TPolyline* p = AsPolyline(copy);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Closed);
    ASSERT_EQ(p->PointCount, 4);
    ExpectPoint(p->GetPointAt(1), 1, 1);
    ExpectPoint(p->GetPointAt(2), 9, 1);
    ExpectPoint(p->GetPointAt(3), 9, 9);
    ExpectPoint(p->GetPointAt(4), 1, 9);
    EXPECT_EQ(p->PenWidth, 3);
    EXPECT_EQ(p->PenStyle, 2);
    EXPECT_EQ(p->PenColor, 0x0000FF);
    EXPECT_EQ(p->BrushColor, 0x00FF00);
    EXPECT_EQ(p->Layer, square->Layer);
    EXPECT_TRUE(p->InDrawing);

    // Collinear segments keep their shared node.
    copy = Polyline({DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(10, 0)}, false)->CreateOffsetCopy(1);
    p = AsPolyline(copy);
    ASSERT_EQ(p->PointCount, 3);
    ExpectPoint(p->GetPointAt(1), 0, 1);
    ExpectPoint(p->GetPointAt(2), 5, 1);
    ExpectPoint(p->GetPointAt(3), 10, 1);

    // Turning back on itself: the parallel pieces never meet, a straight
    // piece joins them.
    copy = Polyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(0, 0)}, false)->CreateOffsetCopy(1);
    p = AsPolyline(copy);
    ASSERT_EQ(p->PointCount, 4);
    ExpectPoint(p->GetPointAt(2), 10, 1);
    ExpectPoint(p->GetPointAt(3), 10, -1);
    ExpectPoint(p->GetPointAt(4), 0, -1);

    // Nothing with a length: no copy.
    EXPECT_EQ(Polyline({DoublePoint(3, 3), DoublePoint(3, 3)}, false)->CreateOffsetCopy(1), nullptr);
}

TEST_F(OffsetCurves, ParallelCurvesAndArcs)
{
    TPolyline* curve = Polyline({DoublePoint(0, 0), DoublePoint(30, 0)}, false);
    curve->SetSegmentType(1, stCurve);
    curve->SetSegmentControls(1, DoublePoint(5, 20), DoublePoint(25, 20));
    auto copy = curve->CreateOffsetCopy(1);
    TPolyline* p = AsPolyline(copy);
    ASSERT_NE(p, nullptr);
    // The curve's parallel is made of a few curves, from its start moved to
    // the left of the way it leaves to its end moved likewise, and lies 1
    // from it everywhere (within a hundredth of a millimetre).
    EXPECT_GE(p->PointCount, 2);
    EXPECT_LE(p->PointCount, 5);
    for (int k = 1; k < p->PointCount; ++k)
        EXPECT_EQ(p->GetSegmentType(k), stCurve) << k;
    const double leave = std::hypot(5, 20), reach = std::hypot(5, 20);
    ExpectPoint(p->GetPointAt(1), -20 / leave, 5 / leave);
    ExpectPoint(p->GetPointAt(p->PointCount), 30 + 20 / reach, 5 / reach);
    EXPECT_LE(Straying(*curve, *p, 1), 0.012);

    // A half circle about the origin, counter-clockwise from (10, 0): the
    // copy lies inside; run the other way round (inverted) it lies outside.
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "ordinary");
        TPolyline* arc = Polyline({DoublePoint(10, 0), DoublePoint(-10, 0)}, false);
        arc->SetSegmentType(1, stArc);
        arc->SetSegmentControls(1, DoublePoint(0, 0), DoublePoint(0, 0));
        arc->Segment(1)->Inverted = inverted;
        copy = arc->CreateOffsetCopy(1);
        p = AsPolyline(copy);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->PointCount, 2);
        const double r = inverted ? 11 : 9;
        ExpectPoint(p->GetPointAt(1), r, 0);
        ExpectPoint(p->GetPointAt(2), -r, 0);
        EXPECT_EQ(p->GetSegmentType(1), stArc);
        EXPECT_EQ(p->Segment(1)->Inverted, inverted);
        ExpectPoint(p->Segment(1)->Control1, 0, 0);
    }
}

// A polyline of curves keeps its nodes in its parallel copy, and so does the
// copy of that copy made curves again: the circle's four curves stay four,
// and no curve of these needs more than two (an S bend, where the copy
// bends one way less and the other more, four), in the first copy as in
// the second; each copy lies at its distance from what it was made from
// (within the hundredth of a millimetre the curves keep to, and what the
// sampling here adds).
TEST_F(OffsetCurves, ParallelCurvesKeepTheNodeCountThroughCopiesOfCopies)
{
    struct Case {
        const char* name;
        TDoublePointArr nodes; // empty: the circle made curves
        bool closed;
        double first, second;
        int cubicsPerCurve;
    };
    TDoublePointArr ring;
    for (int i = 0; i < 40; ++i)
        ring.push_back(DoublePoint(50 + 30 * std::cos(2 * pi * i / 40), 50 + 20 * std::sin(2 * pi * i / 40)));
    const TDoublePointArr wave = {DoublePoint(0, 0), DoublePoint(30, 8), DoublePoint(60, 0), DoublePoint(90, 8)};
    const Case cases[] = {
        {"the circle made curves, out then in", {}, true, -2, 5, 1},
        {"the circle made curves, in then out", {}, true, 2, -5, 1},
        {"forty curves round an ellipse, in then out", ring, true, 1.5, -3, 2},
        {"an open wave", wave, false, 0.5, 0.5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPolyline* source = nullptr;
        if (c.nodes.empty()) {
            auto curves = TCircle::Create(DoublePoint(30, 30), 10, TStroke{}, TFill{}, Here())->ConvertToCurves();
            ASSERT_NE(dynamic_cast<TPolyline*>(curves.get()), nullptr);
            source = drawing.Add(std::unique_ptr<TPolyline>(static_cast<TPolyline*>(curves.release())));
        } else {
            source = Polyline(c.nodes, c.closed);
            source->ConvertToBezier();
        }
        const int curves = source->CountedSegments();
        const int most = c.cubicsPerCurve * curves + (c.closed ? 0 : 1);
        auto copy = source->CreateOffsetCopy(c.first);
        TPolyline* p = AsPolyline(copy);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->PointCount, source->PointCount);
        EXPECT_LE(p->PointCount, most);
        EXPECT_EQ(p->Closed, c.closed);
        EXPECT_LE(Straying(*source, *p, c.first), 0.012);
        p->ConvertToBezier();
        auto second = p->CreateOffsetCopy(c.second);
        TPolyline* q = AsPolyline(second);
        ASSERT_NE(q, nullptr);
        EXPECT_GE(q->PointCount, source->PointCount);
        EXPECT_LE(q->PointCount, most);
        EXPECT_LE(Straying(*p, *q, c.second), 0.012);
    }
}

// At a corner a curve's parallel goes on straight in its direction there to
// where it meets its neighbour's, as a straight segment's does: the corner
// node where the two ways on cross, and no node added where a curve runs on
// smoothly.
TEST_F(OffsetCurves, ParallelCurvesMeetTheirNeighboursAtCorners)
{
    struct Case {
        const char* name;
        TDoublePointArr nodes;
        // Controls of the curve segments (segment number, control 1, control 2).
        std::vector<std::tuple<int, TDoublePoint, TDoublePoint>> curves;
        double distance;
        TDoublePointArr expected;
        std::vector<uint8_t> types;
    };
    const Case cases[] = {
        {"a line into a curve turning right (outside)",
         {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, -10)},
         {{2, DoublePoint(10, -5), DoublePoint(15, -10)}},
         1,
         {DoublePoint(0, 1), DoublePoint(11, 1), DoublePoint(11, 0), DoublePoint(20, -9)},
         {stLine, stLine, stCurve}},
        {"a curve into a curve, a right angle outside",
         {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)},
         {{1, DoublePoint(3, 0), DoublePoint(7, 0)}, {2, DoublePoint(10, 3), DoublePoint(10, 7)}},
         -1,
         {DoublePoint(0, -1), DoublePoint(10, -1), DoublePoint(11, -1), DoublePoint(11, 0), DoublePoint(11, 10)},
         {stCurve, stLine, stLine, stCurve}},
        {"a curve running on smoothly into a line",
         {DoublePoint(0, 10), DoublePoint(10, 0), DoublePoint(20, 0)},
         {{1, DoublePoint(0, 5), DoublePoint(5, 0)}},
         1,
         {DoublePoint(1, 10), DoublePoint(10, 1), DoublePoint(20, 1)},
         {stCurve, stLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPolyline* source = Polyline(c.nodes, false);
        for (const auto& [segment, c1, c2] : c.curves) {
            source->SetSegmentType(segment, stCurve);
            source->SetSegmentControls(segment, c1, c2);
        }
        auto copy = source->CreateOffsetCopy(c.distance);
        TPolyline* p = AsPolyline(copy);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->PointCount, int(c.expected.size()));
        for (int k = 1; k <= p->PointCount; ++k) {
            SCOPED_TRACE(k);
            ExpectPoint(p->GetPointAt(k), c.expected[size_t(k) - 1].X, c.expected[size_t(k) - 1].Y);
            if (k < p->PointCount)
                EXPECT_EQ(p->GetSegmentType(k), c.types[size_t(k) - 1]);
        }
    }
}

TEST_F(OffsetCurves, JoiningPiecesOfLinesAndCircles)
{
    auto line = [](double x1, double y1, double x2, double y2) {
        TPlSegment s(0, stLine, {}, {});
        s.StartPoint = DoublePoint(x1, y1);
        s.EndPoint = DoublePoint(x2, y2);
        return s;
    };
    TPlSegment a = line(0, 0, 4, 0), b = line(6, 1, 6, 5);
    EXPECT_TRUE(TPolyline::JoinOffsetSegments(a, b));
    ExpectPoint(a.EndPoint, 6, 0);
    ExpectPoint(b.StartPoint, 6, 0);

    // A line into a circle of radius 5 about the origin: the crossing nearer
    // to the line's end.
    TPlSegment arc(0, stArc, DoublePoint(0, 0), DoublePoint(0, 0));
    arc.StartPoint = DoublePoint(0, 5);
    arc.EndPoint = DoublePoint(-5, 0);
    TPlSegment in = line(10, 4, 2, 4);
    EXPECT_TRUE(TPolyline::JoinOffsetSegments(in, arc));
    ExpectPoint(in.EndPoint, 3, 4);
    // Parallel lines that share no end do not meet.
    TPlSegment c = line(0, 0, 1, 0), d = line(0, 1, 1, 1);
    EXPECT_FALSE(TPolyline::JoinOffsetSegments(c, d));
    // A curve meets only where it ends already.
    TPlSegment curve(0, stCurve, DoublePoint(1, 1), DoublePoint(3, 1));
    curve.StartPoint = DoublePoint(0, 0);
    curve.EndPoint = DoublePoint(4, 0);
    TPlSegment on = line(4.01, 0, 8, 3), off = line(5, 0, 8, 3);
    EXPECT_TRUE(TPolyline::JoinOffsetSegments(curve, on));
    ExpectPoint(on.StartPoint, 4, 0);
    EXPECT_FALSE(TPolyline::JoinOffsetSegments(curve, off));
    ExpectPoint(curve.EndPoint, 4, 0);
}

// ---- round and box shapes -----------------------------------------------------------------------------

TEST_F(OffsetCurves, RoundShapesShrinkOrGrowAndStopAtTheCentre)
{
    struct Case {
        const char* name;
        int vertZero;
        double distance;
        double radius; // 0: no copy
    } cases[] = {
        {"bottom zero grows", vzBottom, 1, 6},
        {"top zero shrinks", vzTop, 1, 4},
        {"reaching the centre", vzTop, 5, 0},
        {"beyond it", vzBottom, -7, 0},
        {"not a number", vzTop, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCircle* circle = drawing.Add(TCircle::Create(DoublePoint(2, 3), 5, TStroke{}, TFill{}, Here()));
        circle->VertZero = c.vertZero;
        auto copy = circle->CreateOffsetCopy(c.distance);
        TArc* arc = drawing.Add(TArc::Create(DoublePoint(2, 3), 5, 0.5, 2, asPie, TStroke{}, TFill{}, Here()));
        arc->VertZero = c.vertZero;
        auto arcCopy = arc->CreateOffsetCopy(c.distance);
        TEllipse* ellipse = drawing.Add(TEllipse::Create(DoublePoint(2, 3), 5, 8, 0.3, TStroke{}, TFill{}, Here()));
        ellipse->VertZero = c.vertZero;
        auto ellipseCopy = ellipse->CreateOffsetCopy(c.distance);
        if (c.radius == 0) {
            EXPECT_EQ(copy, nullptr);
            EXPECT_EQ(arcCopy, nullptr);
            EXPECT_EQ(ellipseCopy, nullptr);
            continue;
        }
        auto* newCircle = dynamic_cast<TCircle*>(copy.get());
        ASSERT_NE(newCircle, nullptr);
        EXPECT_DOUBLE_EQ(newCircle->Radius, c.radius);
        ExpectPoint(newCircle->GetPointAt(1), 2, 3);
        auto* newArc = dynamic_cast<TArc*>(arcCopy.get());
        ASSERT_NE(newArc, nullptr);
        EXPECT_DOUBLE_EQ(newArc->Radius, c.radius);
        EXPECT_DOUBLE_EQ(newArc->ArcSAngle, 0.5);
        EXPECT_DOUBLE_EQ(newArc->ArcFAngle, 2);
        EXPECT_EQ(newArc->ArcStyle, asPie);
        auto* newEllipse = dynamic_cast<TEllipse*>(ellipseCopy.get());
        ASSERT_NE(newEllipse, nullptr);
        EXPECT_DOUBLE_EQ(newEllipse->ElpALen, c.radius);
        EXPECT_DOUBLE_EQ(newEllipse->ElpBLen, c.radius + 3);
        EXPECT_NEAR(newEllipse->AxisAngle(), 0.3, 1e-9);
    }
}

TEST_F(OffsetCurves, RectanglesMoveTheirCornersInTheirOwnFrame)
{
    TRectangle* box = drawing.Add(TRectangle::Create(DoublePoint(0, 0), DoublePoint(10, 5), {1, 0, 0},
                                                     {1, 0xFFFFFF}, {drawing.LayerAt(0), true, &drawing}));
    box->VertZero = vzTop;
    auto copy = box->CreateOffsetCopy(1);
    ASSERT_NE(copy, nullptr);
    ExpectPoint(copy->GetPointAt(1), 1, 1);
    ExpectPoint(copy->GetPointAt(2), 9, 1);
    ExpectPoint(copy->GetPointAt(3), 9, 4);
    ExpectPoint(copy->GetPointAt(4), 1, 4);
    // Outwards for a negative side distance; none once the corners would
    // reach the centre.
    copy = box->CreateOffsetCopy(-1);
    ASSERT_NE(copy, nullptr);
    ExpectPoint(copy->GetPointAt(1), -1, -1);
    EXPECT_EQ(box->CreateOffsetCopy(2.5), nullptr);

    // Turned by 30 degrees about corner 4: the same copy, turned.
    TRectangle* turned = drawing.Add(TRectangle::Create(DoublePoint(0, 0), DoublePoint(10, 5), {1, 0, 0},
                                                        {1, 0xFFFFFF}, {drawing.LayerAt(0), true, &drawing}));
    turned->VertZero = vzTop;
    turned->Rotate(DoublePoint(0, 5), pi / 6);
    copy = turned->CreateOffsetCopy(1);
    ASSERT_NE(copy, nullptr);
    const TDoublePoint expected = RotatedPoint(DoublePoint(0, 5), DoublePoint(1, 1), pi / 6);
    ExpectPoint(copy->GetPointAt(1), expected.X, expected.Y, 1e-9);

    // A line moves to its left.
    auto line = TLine::CreateTwoPoint(DoublePoint(0, 0), DoublePoint(10, 0), TStroke{2, 0, 5}, 3, Here());
    copy = line->CreateOffsetCopy(2);
    ASSERT_NE(dynamic_cast<TLine*>(copy.get()), nullptr);
    ExpectPoint(copy->GetPointAt(1), 0, 2);
    ExpectPoint(copy->GetPointAt(2), 10, 2);
    EXPECT_EQ(copy->RowStyle, 3);
}

// ---- conversion to curves ----------------------------------------------------------------------------------

TEST_F(OffsetCurves, LinesAndRectanglesBecomeStraightCurves)
{
    auto line = TLine::CreateTwoPoint(DoublePoint(0, 0), DoublePoint(8, 0), TStroke{2, 0, 5}, 1, Here());
    auto curves = line->ConvertToCurves();
    TPolyline* p = AsPolyline(curves);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Closed);
    ASSERT_EQ(p->PointCount, 2);
    EXPECT_EQ(p->GetSegmentType(1), stCurve);
    ExpectPoint(p->Segment(1)->Control1, 2, 0);
    ExpectPoint(p->Segment(1)->Control2, 6, 0);
    EXPECT_EQ(p->BrushStyle, 0);
    EXPECT_EQ(p->RowStyle, 1);
    EXPECT_EQ(p->ConvertToCurves(), nullptr);

    // Every side of a rectangle, the closing one too, keeps its controls on the side.
    auto box = TRectangle::Create(DoublePoint(0, 0), DoublePoint(10, 10), {1, 0, 0}, {1, 0xFFFFFF},
                                  {drawing.LayerAt(0), true, &drawing});
    curves = box->ConvertToCurves();
    p = AsPolyline(curves);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->PointCount, 4);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const TDoublePoint a = p->GetPointAt(k), b = p->GetPointAt(k % 4 + 1);
        EXPECT_NEAR(DistanceToSegment(a, b, p->Segment(k)->Control1), 0, 1e-9);
        EXPECT_NEAR(DistanceToSegment(a, b, p->Segment(k)->Control2), 0, 1e-9);
    }
}

// ---- platform paths ----------------------------------------------------------------------------------------

TEST_F(OffsetCurves, PathsBecomePolylinesWithTheirCurves)
{
    TQVDrawEngine& engine = drawing.engine;
    TCanvas& canvas = *engine.Canvas;
    auto device = [](double x, double y) { return FakeDrawing::Device(x, y); };
    canvas.BeginPath();
    // A triangle with one curved side, and a square.
    TPoint a = device(10, 10);
    canvas.MoveTo(a.X, a.Y);
    TPoint b = device(30, 10);
    canvas.LineTo(b.X, b.Y);
    const TPoint curve[3] = {device(30, 20), device(20, 30), device(10, 30)};
    canvas.PolyBezierTo(curve, 3);
    canvas.CloseFigure();
    TPoint s = device(50, 10);
    canvas.MoveTo(s.X, s.Y);
    for (const auto& [x, y] : {std::pair{60.0, 10.0}, std::pair{60.0, 20.0}, std::pair{50.0, 20.0}}) {
        TPoint q = device(x, y);
        canvas.LineTo(q.X, q.Y);
    }
    canvas.CloseFigure();
    canvas.EndPath();
    auto source = TLine::CreateTwoPoint(DoublePoint(0, 0), DoublePoint(1, 1), TStroke{2, 3, 0x00AA00}, 0, Here());
    auto group = TFigureGrp::Create(drawing.LayerAt(0), &drawing);
    PathToPolylines(*source, engine, *group);
    canvas.AbortPath();
    ASSERT_EQ(group->Members.size(), 2u);
    auto* triangle = dynamic_cast<TPolyline*>(group->Members[0].get());
    auto* square = dynamic_cast<TPolyline*>(group->Members[1].get());
    ASSERT_TRUE(triangle && square);
    EXPECT_TRUE(triangle->Closed);
    EXPECT_TRUE(square->Closed);
    ASSERT_EQ(triangle->PointCount, 3);
    EXPECT_EQ(triangle->GetSegmentType(1), stLine);
    EXPECT_EQ(triangle->GetSegmentType(2), stCurve);
    ExpectPoint(triangle->Segment(2)->Control1, 30, 20, 0.3);
    ExpectPoint(triangle->Segment(2)->Control2, 20, 30, 0.3);
    EXPECT_EQ(square->PointCount, 4);
    EXPECT_EQ(square->PenWidth, 2);
    EXPECT_EQ(square->PenStyle, psSolid);
    EXPECT_EQ(square->PenColor, 0x00AA00);
    EXPECT_EQ(square->BrushStyle, bsClear);
}

TEST_F(OffsetCurves, OutlineOfAThinLine)
{
    TLine* line = drawing.Add(TLine::CreateTwoPoint(DoublePoint(10, 10), DoublePoint(40, 10), TStroke{1, 0, 0}, 0, Here()));
    auto outline = line->ConvertOutlineToCurves();
    auto* group = dynamic_cast<TFigureGrp*>(outline.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Members.size(), 1u);
    auto* p = dynamic_cast<TPolyline*>(group->Members[0].get());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Closed);
    double maxX, maxY, minX, minY;
    p->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(minX, 10, 1);
    EXPECT_NEAR(maxX, 40, 1);
    EXPECT_NEAR(minY, 10, 1);
    EXPECT_NEAR(maxY, 10, 1);

    auto loose = TLine::CreateTwoPoint(DoublePoint(10, 10), DoublePoint(40, 10), TStroke{}, 0, {});
    EXPECT_EQ(loose->ConvertOutlineToCurves(), nullptr);
}

TEST_F(OffsetCurves, MagicWandPolylineFollowsTheArea)
{
    TBitmap bitmap(90, 45);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 90; ++x)
            bitmap.SetPixel(x, y, 0x0000FF);
    // 90 x 45 pixels at 180 dpi: 12.7 x 6.35 mm from (10, 60).
    TBMPObject* picture =
        drawing.Add(TBMPObject::CreateFromBitmap(bitmap, 10, 60, drawing.LayerAt(0), true, &drawing));
    // Hit through the region of its last drawing.
    picture->Draw(drawing.engine, false);
    auto p = PolylineFromHit(*picture, 15, 57);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Closed);
    EXPECT_EQ(p->PenWidth, 2);
    EXPECT_EQ(p->PenColor, 0);
    EXPECT_EQ(p->BrushStyle, bsClear);
    EXPECT_EQ(p->Layer, picture->Layer);
    double maxX, maxY, minX, minY;
    p->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(minX, 10, 0.6);
    EXPECT_NEAR(maxX, 22.7, 0.6);
    EXPECT_NEAR(maxY, 60, 0.6);

    EXPECT_EQ(PolylineFromHit(*picture, 40, 57), nullptr);
    TLine* line = drawing.Add(TLine::CreateTwoPoint(DoublePoint(0, 0), DoublePoint(10, 0), TStroke{}, 0, Here()));
    EXPECT_EQ(PolylineFromHit(*line, 5, 0), nullptr);
}

} // namespace
} // namespace orvane::test
