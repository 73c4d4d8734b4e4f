/*
 * Checks line patterns, motifs repeated along a path, at three levels: the layout of the
 * repetitions, the calls made on a painter, and what the engine puts on a canvas. Each piece of a
 * point chain is covered by repetitions with a start and a scale, on which the motif's segments
 * and objects are placed. The period is state inside the pattern: BeginPath sets it and a curved
 * piece can change it for the pieces after it, so direct layout calls need BeginPath first. The
 * record tests cover two formats and check that a failed load leaves the pattern as it was.
 */
#include "figures/LinePattern.h"

#include "figures/FigureRecord.h"
#include "figures/Line.h"

#include "geometry/TaggedStream.h"
#include "platform/RecordingCanvas.h"
#include "render/DrawEngine.h"
#include "tests/platform/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace orvane;

namespace {

constexpr double Eps = 1e-9;

// One call a pattern made on its painter.
struct Call {
    std::string Op;
    TDoublePointArr Points;
    // Radii and the angle, in the order of the painter method's arguments; empty for calls made of
    // points alone.
    std::vector<double> Values;
};

class RecordingPainter : public TPatternPainter {
public:
    std::vector<Call> Calls;

    void MoveToPoint(const TDoublePoint& p) override { Calls.push_back({"MoveTo", {p}, {}}); }
    void LineToPoint(const TDoublePoint& p) override { Calls.push_back({"LineTo", {p}, {}}); }
    void BezierTo(const TDoublePoint& c1, const TDoublePoint& c2, const TDoublePoint& e) override
    {
        Calls.push_back({"BezierTo", {c1, c2, e}, {}});
    }
    void DrawSegment(const TDoublePoint& a, const TDoublePoint& b) override { Calls.push_back({"Segment", {a, b}, {}}); }
    void DrawBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                    const TDoublePoint& p3) override
    {
        Calls.push_back({"Bezier", {p0, p1, p2, p3}, {}});
    }
    void DrawRotatedEllipse(const TDoublePoint& c, double rx, double ry, double angle) override
    {
        Calls.push_back({"Ellipse", {c}, {rx, ry, angle}});
    }
    void DrawCircleAt(const TDoublePoint& c, double r) override { Calls.push_back({"Circle", {c}, {r}}); }
    void DrawPoints(const TDoublePointArr& points, bool filled) override
    {
        // Call has no field for the filled flag, so it goes into the name.
        Calls.push_back({filled ? "Polygon" : "Polyline", points, {}});
    }
    void DrawDot(const TDoublePoint& p) override { Calls.push_back({"Dot", {p}, {}}); }

    int count(const std::string& op) const
    {
        int n = 0;
        for (const Call& c : Calls)
            n += c.Op == op;
        return n;
    }
};

::testing::AssertionResult near(const TDoublePoint& a, const TDoublePoint& b, double eps = 1e-6)
{
    // Each axis on its own, with the border included. Z is left out, so a test that cares about Z
    // has to compare it itself.
    if (std::fabs(a.X - b.X) <= eps && std::fabs(a.Y - b.Y) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.X << ", " << a.Y << ") != (" << b.X << ", " << b.Y << ")";
}

// The sizes are asserted before anything is indexed, since a shorter list would be read past its
// end. A failed ASSERT leaves only this function, not the test that called it.
void expectCalls(const std::vector<Call>& actual, const std::vector<Call>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + " " + expected[i].Op);
        EXPECT_EQ(actual[i].Op, expected[i].Op);
        ASSERT_EQ(actual[i].Points.size(), expected[i].Points.size());
        for (size_t k = 0; k < expected[i].Points.size(); ++k)
            EXPECT_TRUE(near(actual[i].Points[k], expected[i].Points[k]));
        ASSERT_EQ(actual[i].Values.size(), expected[i].Values.size());
        for (size_t k = 0; k < expected[i].Values.size(); ++k)
            EXPECT_NEAR(actual[i].Values[k], expected[i].Values[k], 1e-6);
    }
}

TDoublePoint P(double x, double y)
{
    return DoublePoint(x, y);
}

// A straight piece as a Bezier chain: the controls lie on the ends.
TDoublePointArr straightChain(const TDoublePoint& a, const TDoublePoint& b)
{
    // Four points make one piece, and controls that coincide with the ends mark it as straight.
    // That, not the shape, is what sets it apart from evenCurve.
    return {a, a, b, b};
}

// A straight line as a curved piece: controls at the thirds, so that the
// samples t = i/500 lie evenly along it.
TDoublePointArr evenCurve(double length)
{
    // With the controls at the thirds the cubic reduces to X = length * t, so 500 steps over 13.6
    // mm are 0.0272 mm each. As the controls are off the ends, the piece goes through the curve
    // layout although it is straight.
    return {P(0, 0), P(length / 3, 0), P(2 * length / 3, 0), P(length, 0)};
}

std::unique_ptr<TPattern> standard(const std::string& name)
{
    // The list is built anew on each call, so a test may change its pattern freely. An unknown
    // name gives null, and callers use the result at once, so names must match letter for letter.
    for (auto& p : CreateStandardPenPatterns())
        if (p->Name == name)
            return std::move(p);
    return nullptr;
}

std::vector<uint8_t> bytesOf(const TMemoryStream& s)
{
    return {s.Bytes().begin(), s.Bytes().end()};
}

} // namespace

// ---- standard patterns ------------------------------------------------------------

TEST(LinePatternStandard, SixPatternsInOrderWithTheirSizesAndMotifs)
{
    struct Row {
        const char* Name;
        double Unit, Gap;
        size_t Segments, Objects;
    };
    const Row rows[] = {
        {"Zig Zag", 4, 0, 2, 0}, {"Flower", 3, 0, 1, 0},  {"Sinus", 6, 0, 2, 0},
        {"Buttons", 3, 0.5, 0, 1}, {"Square", 3, 0.5, 0, 1}, {"MiniSinus", 3, 0, 2, 0},
    };
    const auto list = CreateStandardPenPatterns();
    ASSERT_EQ(list.size(), std::size(rows));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(list[i]->Name, rows[i].Name);
        EXPECT_EQ(list[i]->UnitLength, rows[i].Unit);
        EXPECT_EQ(list[i]->Gap, rows[i].Gap);
        ASSERT_TRUE(list[i]->Vector);
        EXPECT_EQ(list[i]->Vector->StartOffset, 0);
        EXPECT_EQ(list[i]->Vector->Segments.size(), rows[i].Segments);
        EXPECT_EQ(list[i]->Vector->Objects.size(), rows[i].Objects);
        EXPECT_FALSE(list[i]->DrawsSolid());
    }
}

// Equal content at different addresses shows that the motif was copied and not shared; the segment
// added to the copy confirms it, as the original stays at two. A pattern without a motif is cloned
// to one without.
TEST(LinePatternStandard, CloneIsDeepAndEqual)
{
    auto zig = standard("Zig Zag");
    auto copy = zig->Clone();
    EXPECT_EQ(copy->Name, "Zig Zag");
    EXPECT_EQ(copy->UnitLength, 4);
    ASSERT_TRUE(copy->Vector);
    EXPECT_NE(copy->Vector.get(), zig->Vector.get());
    EXPECT_EQ(*copy->Vector, *zig->Vector);
    copy->Vector->AddPointSegment(P(9, 9));
    EXPECT_EQ(zig->Vector->Segments.size(), 2u);

    TPattern bare(nullptr, 2, 1);
    EXPECT_EQ(bare.Name, "");
    EXPECT_FALSE(bare.Vector);
    EXPECT_FALSE(bare.Clone()->Vector);
}

// ---- straight pieces ---------------------------------------------------------------------

TEST(LinePatternLayout, StraightPiecesFillExactly)
{
    struct Row {
        const char* Pattern;
        TDoublePoint S, E;
        double Scale;
        std::vector<TDoublePoint> Starts;
    };
    // The count n is Trunc((length + Gap) / (UnitLength + Gap)), but at least 1, and the unit is
    // (length + Gap) / n - Gap: the gap is added to the length because none is needed after the
    // last repetition. Scale is that unit over UnitLength. The slanted piece from (1, 1) to (7, 9)
    // is 10 mm long, so it gets two units of 5 and the second starts halfway, at (4, 5).
    const Row rows[] = {
        // Two zigzags of 5 mm: n = 2, Unit = 5, Scale = 1.25.
        {"Zig Zag", P(0, 0), P(10, 0), 1.25, {P(0, 0), P(5, 0)}},
        // n = Trunc(10.5 / 3.5) = 3, Unit = 3, circles at 0, 3.5 and 7.
        {"Buttons", P(0, 0), P(10, 0), 1.0, {P(0, 0), P(3.5, 0), P(7, 0)}},
        // Shorter than a unit: one repetition shrunk to the piece.
        {"Zig Zag", P(0, 0), P(3, 0), 0.75, {P(0, 0)}},
        {"Sinus", P(0, 0), P(0, -4), 4.0 / 6, {P(0, 0)}},
        // A slanted piece of length 10.
        {"Zig Zag", P(1, 1), P(7, 9), 1.25, {P(1, 1), P(4, 5)}},
        // Leftwards: the steps go the other way.
        {"Square", P(20, 0), P(10, 0), 1.0, {P(20, 0), P(16.5, 0), P(13, 0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Pattern);
        auto pattern = standard(row.Pattern);
        // The layout uses the period that BeginPath sets up from UnitLength and Gap, so this has
        // to come first.
        pattern->BeginPath();
        const auto reps = pattern->LayoutStraight(row.S, row.E);
        ASSERT_EQ(reps.size(), row.Starts.size());
        for (size_t i = 0; i < reps.size(); ++i) {
            EXPECT_TRUE(near(reps[i].Start, row.Starts[i]));
            EXPECT_NEAR(reps[i].Scale, row.Scale, Eps);
        }
        // The last repetition ends on the piece's end (before the gap).
        const TPatternRepetition& last = reps.back();
        const double unit = last.Scale * pattern->UnitLength;
        EXPECT_NEAR(PointDistance(last.Start, row.E, true), unit, 1e-6);
    }
}

// Stretching acts along the line only: on 10 mm the 4 mm zigzag becomes two of 5 mm, its peak
// moving from 2 to 2.5 while the height stays 2. A pass with nothing to place makes no call, so
// each of these patterns, being all strokes or all objects, gives a single MoveTo.
TEST(LinePatternDraw, SixStandardPatternsAlongALine)
{
    struct Row {
        const char* Pattern;
        double Length;
        std::vector<Call> Expected;
    };
    const Row rows[] = {
        {"Zig Zag", 10,
         {{"MoveTo", {P(0, 0)}, {}},
          {"LineTo", {P(2.5, 2)}, {}},
          {"LineTo", {P(5, 0)}, {}},
          {"LineTo", {P(7.5, 2)}, {}},
          {"LineTo", {P(10, 0)}, {}}}},
        {"Flower", 6,
         {{"MoveTo", {P(0, 0)}, {}},
          {"BezierTo", {P(0, 2), P(3, 2), P(3, 0)}, {}},
          {"BezierTo", {P(3, 2), P(6, 2), P(6, 0)}, {}}}},
        {"Sinus", 6,
         {{"MoveTo", {P(0, 0)}, {}},
          {"BezierTo", {P(0, 2), P(3, 2), P(3, 0)}, {}},
          {"BezierTo", {P(3, -2), P(6, -2), P(6, 0)}, {}}}},
        {"Buttons", 10,
         {{"MoveTo", {P(0, 0)}, {}},
          {"Circle", {P(1.5, 0)}, {1.5}},
          {"Circle", {P(5, 0)}, {1.5}},
          {"Circle", {P(8.5, 0)}, {1.5}}}},
        {"Square", 6.5,
         {{"MoveTo", {P(0, 0)}, {}},
          {"Polygon", {P(0, 0), P(0, 3), P(3, 3), P(3, 0)}, {}},
          {"Polygon", {P(3.5, 0), P(3.5, 3), P(6.5, 3), P(6.5, 0)}, {}}}},
        {"MiniSinus", 4.5,
         {{"MoveTo", {P(0, 0)}, {}},
          // Stretched along the line only: the height stays 1 mm.
          {"BezierTo", {P(0, 1), P(2.25, 1), P(2.25, 0)}, {}},
          {"BezierTo", {P(2.25, -1), P(4.5, -1), P(4.5, 0)}, {}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Pattern);
        auto pattern = standard(row.Pattern);
        RecordingPainter painter;
        pattern->DrawAlongChain(painter, straightChain(P(0, 0), P(row.Length, 0)), 4);
        expectCalls(painter.Calls, row.Expected);
    }
}

// Travelling towards +Y, a motif point (x, y) lands at (-y, x), so the peak (2, 2) goes to (-2,
// 2). The 8 mm hold two units at scale 1, so no stretching mixes in.
TEST(LinePatternDraw, MotifTurnsWithTheLineAndStaysLeftOfTravel)
{
    // Upwards the left side is -X; the zigzag's peaks go there.
    auto zig = standard("Zig Zag");
    RecordingPainter painter;
    zig->DrawAlongChain(painter, straightChain(P(0, 0), P(0, 8)), 4);
    expectCalls(painter.Calls, {{"MoveTo", {P(0, 0)}, {}},
                                {"LineTo", {P(-2, 2)}, {}},
                                {"LineTo", {P(0, 4)}, {}},
                                {"LineTo", {P(-2, 6)}, {}},
                                {"LineTo", {P(0, 8)}, {}}});

    // Buttons along a slanted piece: circle centres on the line, radius unscaled.
    auto buttons = standard("Buttons");
    RecordingPainter p2;
    buttons->DrawAlongChain(p2, straightChain(P(0, 0), P(6, 8)), 4);
    ASSERT_EQ(p2.count("Circle"), 3);
    // Call 0 is the MoveTo. The direction is (0.6, 0.8), so the first centre, 1.5 mm along, is
    // (0.9, 1.2) and the second, 3.5 mm further, is (3, 4).
    EXPECT_TRUE(near(p2.Calls[1].Points[0], P(0.9, 1.2)));
    EXPECT_TRUE(near(p2.Calls[2].Points[0], P(3.0, 4.0)));
    EXPECT_NEAR(p2.Calls[1].Values[0], 1.5, Eps);
}

TEST(LinePatternDraw, EveryObjectKindIsPlaced)
{
    // One unit of 4 mm along an upward piece of 8 mm: scale 2 along the line,
    // turned by 90 degrees.
    TVector v(0.5);
    v.AddObject(TVectorObject::CreateLine(P(0, 0), P(1, 1)));
    v.AddObject(TVectorObject::CreateBezier(P(0, 0), P(1, 0), P(2, 1), P(3, 1)));
    v.AddObject(TVectorObject::CreateEllipse(P(2, 0), 2, 1));
    v.AddObject(TVectorObject::CreateCircle(P(2, 0), 1));
    // The count of 2 wins over the three points given: (9, 9) must not appear in the drawing.
    v.AddObject(TVectorObject::CreatePolyline(2, {P(0, 0), P(4, 1), P(9, 9)}));
    v.AddObject(TVectorObject::CreatePolygon(3, {P(0, 0), P(4, 0), P(4, 1)}));
    v.AddObject(TVectorObject::CreatePoint(P(1, -1)));
    TVectorObject odd;
    // No such kind: the object draws nothing, so the expected calls end with the Dot of the object
    // before it.
    odd.Kind = 9;
    odd.Points = {P(1, 1)};
    v.AddObject(odd);
    TPattern pattern(&v, 4, 0);
    RecordingPainter painter;
    // The piece is 4 mm long, exactly one unit, so the scale is 1.
    pattern.DrawAlongChain(painter, straightChain(P(10, 0), P(10, 4)), 4);
    // The MoveTo below shows that StartOffset is added to the start's Y as it is and not turned
    // with the motif: (10, 0) with 0.5 gives (10, 0.5). The ellipse keeps its radii and takes the
    // direction of the line as its angle.
    const double a = std::numbers::pi / 2;
    // Motif (x, y) goes to (10 - y, x * scale) with scale 1 here.
    expectCalls(painter.Calls, {{"MoveTo", {P(10, 0.5)}, {}},
                                {"Segment", {P(10, 0), P(9, 1)}, {}},
                                {"Bezier", {P(10, 0), P(10, 1), P(9, 2), P(9, 3)}, {}},
                                {"Ellipse", {P(10, 2)}, {2, 1, a}},
                                {"Circle", {P(10, 2)}, {1}},
                                {"Polyline", {P(10, 0), P(9, 4)}, {}},
                                {"Polygon", {P(10, 0), P(10, 4), P(9, 4)}, {}},
                                {"Dot", {P(11, 1)}, {}}});

    // Stretched: only the radius along the line grows.
    TDoublePointArr r;
    // For an ellipse the result is the centre and then the two radii as a point: at scale 2 the
    // centre (2, 0) gives (4, 0), and the radii 2 and 1 give (4, 1).
    v.Objects[2].TransformPoints(r, P(0, 0), 0, 2);
    EXPECT_TRUE(near(r[0], P(4, 0)));
    EXPECT_TRUE(near(r[1], P(4, 1)));
    // For a circle the second point has the stretched radius in X and 0 in Y. Only the centre is
    // shifted by the origin and takes its Z.
    v.Objects[3].TransformPoints(r, DoublePoint3(1, 1, 7), 0, 3);
    EXPECT_TRUE(near(r[0], P(7, 1)));
    EXPECT_EQ(r[0].Z, 7);
    EXPECT_TRUE(near(r[1], P(3, 0)));
}

// ---- curved pieces -----------------------------------------------------------------------

TEST(LinePatternLayout, CurveWalksCoverTheCurveContinuously)
{
    const TDoublePointArr curve = {P(0, 0), P(0, 20), P(20, 20), P(20, 0)};
    for (auto& pattern : CreateStandardPenPatterns()) {
        SCOPED_TRACE(pattern->Name);
        pattern->BeginPath();
        const auto reps = pattern->LayoutCurve(curve.data(), 500);
        ASSERT_GT(reps.size(), 3u);
        EXPECT_TRUE(near(reps.front().Start, curve[0]));
        EXPECT_TRUE(near(reps.back().Target, curve[3]));
        for (size_t i = 0; i + 1 < reps.size(); ++i) {
            // Each walk starts where the one before ended. This holds for Buttons and Square too:
            // on a curve their gap does not separate a Target from the next Start.
            EXPECT_TRUE(near(reps[i].Target, reps[i + 1].Start));
            EXPECT_NEAR(reps[i].Scale, 1.0, 0.1);
        }
    }
}

// A walk ends on the first sample that reaches the period, so its length is a whole number of
// sample steps. For 13.6 mm a step is 0.0272 and 148 of them make 4.0256. With the period raised
// to 5 a walk takes 184 steps, and the third one gets what is left, about 3.59 mm.
TEST(LinePatternLayout, ShortRestOfACurveIsShared)
{
    struct Row {
        const char* Case;
        double Length;    // of the evenly sampled curve, period 4
        double Period;    // after the curve
        size_t Walks;
        double LastScale; // of the last walk
    };
    const Row rows[] = {
        // Walks of 148 samples (4.0256); the rest, 1.5232, is 38 % of P: the
        // count drops to 3 and P grows by round(1.5232 / 3) = 1.
        {"rest 40 %", 13.6, 5, 3, (13.6 - 2 * 184 * 13.6 / 500) / 5},
        // Walks of 139 samples (4.0032); the rest, 2.3904, is 60 % of P:
        // four equal walks of P = (2.3904 + 3 * 4) / 4.
        {"rest 60 %", 14.4, (2.3904 + 12) / 4, 4, 3.6 / ((2.3904 + 12) / 4)},
        // No rest worth spreading: the period stays.
        {"rest 95 %", 4 * 3 + 3.8, 4, 4, 3.8 / 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        auto zig = standard("Zig Zag");
        zig->BeginPath();
        const TDoublePointArr curve = evenCurve(row.Length);
        const auto reps = zig->LayoutCurve(curve.data(), 500);
        // LayoutCurve changes the period of the pattern itself, which is what the pieces after it
        // will see.
        EXPECT_NEAR(zig->Period(), row.Period, 1e-9);
        ASSERT_EQ(reps.size(), row.Walks);
        EXPECT_TRUE(near(reps.back().Target, P(row.Length, 0)));
        // The tolerance is wide because the last row uses round numbers: three walks of 127 steps
        // of 0.0316 mm leave 3.7604 mm, a scale of 0.940 and not 0.95.
        EXPECT_NEAR(reps.back().Scale, row.LastScale, 1e-2);
    }
    // 60 %: all walks equal.
    auto zig = standard("Zig Zag");
    zig->BeginPath();
    const TDoublePointArr curve = evenCurve(14.4);
    const auto reps = zig->LayoutCurve(curve.data(), 500);
    // A period of 3.5976 takes 125 steps of 0.0288 mm, so four walks use up the 500 steps and each
    // is 3.6 mm long.
    for (const auto& rep : reps)
        EXPECT_NEAR(PointDistance(rep.Start, rep.Target), 3.6, 1e-6);
}

TEST(LinePatternDraw, ChangedPeriodHoldsForTheFollowingStraightPiece)
{
    // A curved piece of 13.6 mm raises P from 4 to 5; the straight piece of
    // 12 mm after it then takes Trunc(12 / 5) = 2 units (3 with P = 4).
    TDoublePointArr chain = evenCurve(13.6);
    // The curve's last point is also the start of the next piece, so three more points suffice: a
    // control on the start, then a control and the end, both at 25.6.
    chain.push_back(P(13.6, 0));
    chain.push_back(P(25.6, 0));
    chain.push_back(P(25.6, 0));
    auto zig = standard("Zig Zag");
    RecordingPainter painter;
    zig->DrawAlongChain(painter, chain, static_cast<int>(chain.size()));
    // A zigzag has two segments, hence two LineTo calls for each unit. Call 0 is the MoveTo and
    // calls 1 to 6 belong to the curve, so call 7, checked below, is the first peak on the
    // straight piece.
    EXPECT_EQ(painter.count("LineTo"), 2 * (3 + 2));
    EXPECT_TRUE(near(painter.Calls.back().Points[0], P(25.6, 0)));
    // The straight units are stretched to 6 mm: peak of the first at 3 mm.
    EXPECT_TRUE(near(painter.Calls[7].Points[0], P(13.6 + 3, 2)));

    // Every drawing starts again from UnitLength + Gap.
    RecordingPainter again;
    zig->DrawAlongChain(again, straightChain(P(0, 0), P(12, 0)), 4);
    EXPECT_EQ(again.count("LineTo"), 6);
}

// All strokes of the path come first and then all objects, not motif by motif, and each pass
// begins with a MoveTo of its own. The 4 mm hold two units of 2, giving two LineTo calls and two
// dots; the offset of 1 puts the MoveTo at (0, 1).
TEST(LinePatternDraw, ObjectsPassFollowsTheStrokePass)
{
    TVector v(1);
    v.AddPointSegment(P(2, 0));
    v.AddObject(TVectorObject::CreatePoint(P(1, 0)));
    TPattern pattern(&v, 2, 0);
    RecordingPainter painter;
    pattern.DrawAlongChain(painter, straightChain(P(0, 0), P(4, 0)), 4);
    expectCalls(painter.Calls, {{"MoveTo", {P(0, 1)}, {}},
                                {"LineTo", {P(2, 0)}, {}},
                                {"LineTo", {P(4, 0)}, {}},
                                {"MoveTo", {P(0, 1)}, {}},
                                {"Dot", {P(1, 0)}, {}},
                                {"Dot", {P(3, 0)}, {}}});
}

// ---- degenerate sizes --------------------------------------------------------------------

TEST(LinePatternDraw, PatternsThatCannotRepeatDrawASolidLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto zig = standard("Zig Zag");
    struct Row {
        const char* Case;
        double Unit, Gap;
        bool WithVector;
    };
    // The unit length and the period must each be greater than 0. Unit 0 with gap 2 and unit -1
    // with gap 4 have positive periods, 2 and 3, and still cannot repeat. NaN compares false with
    // every number, so a plain test for values up to 0 would let it through.
    const Row rows[] = {
        {"unit length 0 with a gap", 0, 2, true},
        {"negative period", 2, -3, true},
        {"period 0", 2, -2, true},
        {"negative unit length", -1, 4, true},
        {"no motif", 4, 0, false},
        {"NaN unit length", nan, 0, true},
    };
    // Seven points, a straight piece and a curved one, so the solid drawing has to show both: a
    // LineTo for the first and a true BezierTo for the second.
    TDoublePointArr chain = straightChain(P(0, 0), P(10, 0));
    chain.push_back(P(12, 2));
    chain.push_back(P(14, 2));
    chain.push_back(P(16, 0));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        TPattern pattern(row.WithVector ? zig->Vector.get() : nullptr, row.Unit, row.Gap);
        EXPECT_TRUE(pattern.DrawsSolid());
        RecordingPainter painter;
        pattern.DrawAlongChain(painter, chain, 7);
        expectCalls(painter.Calls, {{"MoveTo", {P(0, 0)}, {}},
                                    {"LineTo", {P(10, 0)}, {}},
                                    {"BezierTo", {P(12, 2), P(14, 2), P(16, 0)}, {}}});
    }
}

TEST(LinePatternLayout, TinyPeriodRepetitionsAreCapped)
{
    auto zig = standard("Zig Zag");
    // Without a cap this would ask for 1e12 repetitions on 1000 mm.
    zig->UnitLength = 1e-9;
    zig->BeginPath();
    const auto reps = zig->LayoutStraight(P(0, 0), P(1000, 0));
    ASSERT_EQ(reps.size(), static_cast<size_t>(MaxPatternRepetitions));
    // The capped units are stretched to fill the piece all the same.
    EXPECT_TRUE(near(reps.back().Target, P(1000, 0), 1e-6));
    EXPECT_NEAR(reps.back().Scale * zig->UnitLength, 1000.0 / MaxPatternRepetitions, 1e-9);

    // A large motif gets fewer, longer repetitions.
    TVector big(0);
    // Each repetition places 5000 points. The limit that counts here is on placed points in all,
    // so the number of repetitions is that limit divided by 5000.
    big.AddObject(TVectorObject::CreatePolyline(5000, TDoublePointArr(5000, P(0.5, 1))));
    TPattern heavy(&big, 1, 0);
    heavy.BeginPath();
    const auto few = heavy.LayoutStraight(P(0, 0), P(1000, 0));
    EXPECT_EQ(few.size(), static_cast<size_t>(MaxPatternPiecePlacements / 5000));
    EXPECT_TRUE(near(few.back().Target, P(1000, 0), 1e-6));

    // A curve is walked at most once per sample.
    const TDoublePointArr curve = evenCurve(1000);
    zig->BeginPath();
    // The sample step is 2 mm, far above the period of 1e-9, and a walk cannot be shorter than one
    // step.
    EXPECT_LE(zig->LayoutCurve(curve.data(), 500).size(), 500u);

    // Pieces of no length or infinite length lay nothing harmful.
    zig->UnitLength = 4;
    zig->BeginPath();
    // A piece of no length still gets one repetition, whereas an infinite one gets none.
    EXPECT_EQ(zig->LayoutStraight(P(3, 3), P(3, 3)).size(), 1u);
    EXPECT_TRUE(zig->LayoutStraight(P(0, 0), P(std::numeric_limits<double>::infinity(), 0)).empty());
}

// ---- records -------------------------------------------------------------------------

TEST(LinePatternRecord, GoldenBytes)
{
    TVector v(0.25);
    v.AddPointSegment(P(1, 2));
    v.AddCurveSegment(P(3, 0), P(1, 1), P(2, 1));
    v.AddObject(TVectorObject::CreatePoint(P(-1, 0.5)));
    TPattern pattern(&v, 3, 0.5);
    pattern.Name = "Ab";
    TMemoryStream s;
    pattern.SaveToStream(s);

    // The record holds the version, Gap before UnitLength (the constructor takes them the other
    // way round), the name with a closing 0, then the motif: start offset, segments, objects. A
    // segment is a kind byte with one point or, for a curve, three, the end before the controls.
    // An object is a kind byte, a point count and the points as X and Y.
    TMemoryStream expected;
    expected.WriteInt32(100);
    expected.WriteDouble(0.5);
    expected.WriteDouble(3);
    const uint8_t name[] = {'A', 'b', 0};
    expected.WriteBuffer(name, 3);
    expected.WriteDouble(0.25);
    expected.WriteInt32(2);
    expected.WriteUInt8(0);
    expected.WriteDouble(1);
    expected.WriteDouble(2);
    expected.WriteUInt8(1);
    for (double d : {3.0, 0.0, 1.0, 1.0, 2.0, 1.0})
        expected.WriteDouble(d);
    expected.WriteInt32(1);
    expected.WriteUInt8(6);
    expected.WriteInt32(1);
    expected.WriteDouble(-1);
    expected.WriteDouble(0.5);
    EXPECT_EQ(bytesOf(s), bytesOf(expected));
    // First bytes spelled out: version 100 little-endian.
    EXPECT_EQ(bytesOf(s)[0], 100);
    EXPECT_EQ(bytesOf(s)[3], 0);

    // Without a motif the record ends after the name, and reads back without one.
    TPattern bare(nullptr, 2, 1);
    TMemoryStream b;
    bare.SaveToStream(b);
    EXPECT_EQ(b.Size(), 4 + 8 + 8 + 1);
    b.SetPosition(0);
    // Starts from a pattern that has a name and a motif, so loading must clear both and not merely
    // leave them unset.
    TPattern back = *standard("Flower");
    back.LoadFromStream(b);
    EXPECT_FALSE(back.Vector);
    EXPECT_EQ(back.Name, "");
    EXPECT_EQ(back.UnitLength, 2);
    EXPECT_EQ(back.Gap, 1);
}

TEST(LinePatternRecord, StandardPatternsRoundTrip)
{
    for (auto& pattern : CreateStandardPenPatterns()) {
        SCOPED_TRACE(pattern->Name);
        // Z is not stored.
        TVector& v = *pattern->Vector;
        // Picks the Z of the first stored point; the standard patterns without segments have an
        // object instead.
        double& z = v.Segments.empty() ? v.Objects[0].Points[0].Z : v.Segments[0].EndPoint.Z;
        z = 5;
        TMemoryStream s;
        pattern->SaveToStream(s);
        s.SetPosition(0);
        TPattern back;
        back.LoadFromStream(s);
        EXPECT_TRUE(s.AtEnd());
        EXPECT_EQ(back.Name, pattern->Name);
        EXPECT_EQ(back.UnitLength, pattern->UnitLength);
        EXPECT_EQ(back.Gap, pattern->Gap);
        ASSERT_TRUE(back.Vector);
        // Back to 0 before comparing: the record has no place for the 5, so a loaded point cannot
        // carry it.
        z = 0;
        EXPECT_EQ(*back.Vector, *pattern->Vector);
    }
}

namespace {

// An old record: sizes in tenths of millimetres.
void oldRecord(TMemoryStream& s, double gapTenths, double unitTenths, uint8_t kind)
{
    // No version stands in front: an old record opens with the gap as a double, where the new one
    // has the integer 100. The kind byte decides what follows: stroke segments for 1, a figure for
    // 2.
    s.WriteDouble(gapTenths);
    s.WriteDouble(12345); // skipped
    s.WriteDouble(unitTenths);
    s.WriteUInt8(kind);
}

// A figure made of a rectangle and two flags. Its outline is one line from Left/Top to
// Right/Bottom, relative to the origin the pattern works out, so the line's first point tells a
// test which origin was chosen.
class FakeFigure : public TPatternFigure {
public:
    TDoubleRect Extent;
    bool Right = false, Top = false;
    TDoubleRect ExtentRect() const override { return Extent; }
    bool OriginRight() const override { return Right; }
    bool OriginTop() const override { return Top; }
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override
    {
        list.push_back(TVectorObject::CreateLine(P(Extent.Left - origin.X, Extent.Top - origin.Y),
                                                 P(Extent.Right - origin.X, Extent.Bottom - origin.Y)));
    }
};

// Installs a figure reader for one test: it reads a one-byte "figure record"
// (the byte must be 0x55) and records the depth it was asked for. The
// reader installed before comes back afterwards.
struct ScopedFigureReader {
    FakeFigure Figure;
    // Still -1 after a load means that the reader was not called.
    int Depth = -1;
    TPatternFigureReader Previous;
    explicit ScopedFigureReader(const FakeFigure& f) : Figure(f)
    {
        // The lambda holds this, so the object must stay where it is as long as the reader is
        // installed.
        Previous = SetPatternFigureReader([this](TStream& s, int depth) -> std::unique_ptr<TPatternFigure> {
            Depth = depth;
            if (s.ReadUInt8() != 0x55)
                throw EReadError("Bad figure");
            return std::make_unique<FakeFigure>(Figure);
        });
    }
    ~ScopedFigureReader() { SetPatternFigureReader(std::move(Previous)); }
};

} // namespace

TEST(LinePatternRecord, OldRecordWithStrokeSegments)
{
    TMemoryStream s;
        // Gap 0.5 mm, unit 3 mm, kind 1. What follows is in 32-bit integers, again tenths of
        // millimetres, where the new format has doubles: 15 and -20 become the point (1.5, -2).
        oldRecord(s, 5, 30, 1);
    s.WriteInt32(20);  // StartOffset 2 mm
    s.WriteInt32(2);   // two segments
    s.WriteUInt8(0);
    s.WriteInt32(15);
    s.WriteInt32(-20);
    s.WriteUInt8(1);
    for (int v : {30, 0, 5, 10, 25, 10})
        s.WriteInt32(v);
    s.SetPosition(0);
    TPattern p;
    // Old records carry no name, so this one must be gone after loading.
    p.Name = "kept?";
    p.LoadFromStream(s);
    EXPECT_EQ(p.Name, "");
    EXPECT_DOUBLE_EQ(p.Gap, 0.5);
    EXPECT_DOUBLE_EQ(p.UnitLength, 3);
    ASSERT_TRUE(p.Vector);
    EXPECT_DOUBLE_EQ(p.Vector->StartOffset, 2);
    ASSERT_EQ(p.Vector->Segments.size(), 2u);
    EXPECT_EQ(p.Vector->Segments[0], TVectorSegment::CreatePoint(P(1.5, -2)));
    EXPECT_EQ(p.Vector->Segments[1], TVectorSegment::CreateCurve(P(3, 0), P(0.5, 1), P(2.5, 1)));
    EXPECT_TRUE(p.Vector->Objects.empty());
}

TEST(LinePatternRecord, OldRecordOfOtherKindHasNoMotif)
{
    for (uint8_t kind : {0, 3, 255}) {
        TMemoryStream s;
        oldRecord(s, 0, 40, kind);
        s.SetPosition(0);
        // Sinus has a motif and a unit of 6, so both the missing Vector and the 4 must come from
        // the load.
        TPattern p = *standard("Sinus");
        p.LoadFromStream(s);
        EXPECT_FALSE(p.Vector);
        EXPECT_DOUBLE_EQ(p.UnitLength, 4);
    }
}

TEST(LinePatternRecord, OldRecordWithFigureTakesItsOutline)
{
    struct Row {
        const char* Case;
        double UnitTenths;
        TDoubleRect Extent;
        bool Right, Top;
        double Unit;
        TDoublePoint Origin; // the line object's start is Left/Top minus the origin
    };
    // A unit of 0 in the record means the figure's width, 4 - 1 = 3, and where that is 0 too, 10
    // mm. The origin is the corner with the smaller X and Y unless the flags say otherwise; right
    // and top make it (4, 3), so the line starts at (1 - 4, 2 - 3) = (-3, -1).
    const Row rows[] = {
        {"unit from the record", 50, {1, 2, 4, 3}, false, false, 5, P(1, 2)},
        {"unit 0 takes the width", 0, {1, 2, 4, 3}, false, false, 3, P(1, 2)},
        {"width 0 gives 10 mm", 0, {1, 2, 1, 3}, false, false, 10, P(1, 2)},
        {"origin right and top", 0, {1, 2, 4, 3}, true, true, 3, P(4, 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        FakeFigure f;
        f.Extent = row.Extent;
        f.Right = row.Right;
        f.Top = row.Top;
        ScopedFigureReader reader(f);
        TMemoryStream s;
        oldRecord(s, 10, row.UnitTenths, 2);
        s.WriteUInt8(0x55);
        s.SetPosition(0);
        TPattern p;
        // The figure lies one level deeper than the pattern, so depth 3 reaches the reader as 4.
        // MaxPatternNesting is the depth at which a load is refused.
        p.LoadFromStream(s, 3);
        EXPECT_EQ(reader.Depth, 4);
        EXPECT_DOUBLE_EQ(p.UnitLength, row.Unit);
        EXPECT_DOUBLE_EQ(p.Gap, 1);
        ASSERT_TRUE(p.Vector);
        ASSERT_EQ(p.Vector->Objects.size(), 1u);
        EXPECT_TRUE(near(p.Vector->Objects[0].Points[0],
                         P(row.Extent.Left - row.Origin.X, row.Extent.Top - row.Origin.Y)));
    }
}

TEST(LinePatternRecord, OldRecordWithFigureIsBoundedAndChecked)
{
    // Without a figure reader the pattern has no motif.
    {
        TPatternFigureReader previous = SetPatternFigureReader(nullptr);
        TMemoryStream s;
        oldRecord(s, 0, 30, 2);
        s.WriteUInt8(0x55);
        s.SetPosition(0);
        TPattern p;
        p.LoadFromStream(s);
        EXPECT_FALSE(p.Vector);
        SetPatternFigureReader(std::move(previous));
    }
    FakeFigure f;
    f.Extent = {0, 0, 2, 2};
    ScopedFigureReader reader(f);
    // Too deep: refused before the figure is read.
    {
        TMemoryStream s;
        oldRecord(s, 0, 30, 2);
        s.WriteUInt8(0x55);
        s.SetPosition(0);
        TPattern p = *standard("Zig Zag");
        EXPECT_THROW(p.LoadFromStream(s, MaxPatternNesting), EPatternError);
        EXPECT_EQ(reader.Depth, -1);
        EXPECT_EQ(p.Name, "Zig Zag");
        EXPECT_THROW(p.LoadFromStream(s, MaxPatternNesting + 1), EPatternError);
    }
    // Other errors of the figure's readers come out as a damaged pattern.
    {
        // Sits on top of the reader installed above, which has to be back in place before the next
        // block uses it.
        TPatternFigureReader previous = SetPatternFigureReader([](TStream&, int) -> std::unique_ptr<TPatternFigure> {
            throw std::runtime_error("Bitmap damaged");
        });
        TMemoryStream s;
        oldRecord(s, 0, 30, 2);
        s.SetPosition(0);
        TPattern p;
        // A plain runtime_error does not reach the caller as it is, unlike the EReadError in the
        // block below.
        EXPECT_THROW(p.LoadFromStream(s), EPatternError);
        SetPatternFigureReader(std::move(previous));
    }
    // The figure reader's error passes on and the pattern is unchanged.
    {
        TMemoryStream s;
        oldRecord(s, 0, 30, 2);
        s.WriteUInt8(0x66);
        s.SetPosition(0);
        TPattern p = *standard("Zig Zag");
        EXPECT_THROW(p.LoadFromStream(s), EReadError);
        EXPECT_EQ(p.UnitLength, 4);
        ASSERT_TRUE(p.Vector);
        EXPECT_EQ(p.Vector->Segments.size(), 2u);
    }
}

TEST(LinePatternRecord, OldRecordEmbedsARealFigureRecord)
{
    RegisterBaseFigureClasses();
    struct Row {
        const char* Case;
        TDoublePoint A, B;
        double Unit;
        TDoublePoint MotifA, MotifB; // relative to the lower left corner
    };
    // The lower left corner is (2, 1) for the first line and (3, 1) for the vertical one, whose
    // higher end therefore comes out as (0, 4). The vertical line's width of 0 leads to the 10 mm.
    const Row rows[] = {
        {"width of the line", P(2, 1), P(8, 4), 6, P(0, 0), P(6, 3)},
        {"vertical line: 10 mm", P(3, 5), P(3, 1), 10, P(0, 4), P(0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        auto line = TLine::CreateTwoPoint(1, row.A.X, row.A.Y, row.B.X, row.B.Y, 0, clBlack, 0, nullptr, false,
                                          nullptr);
        const std::vector<uint8_t> figure = FigureRecordBytes(*line);
        TMemoryStream s;
        oldRecord(s, 5, 0, 2);
        // The figure's bytes follow the kind byte directly, with no length in front.
        s.WriteBuffer(figure.data(), static_cast<int64_t>(figure.size()));
        s.SetPosition(0);
        TPattern p;
        p.LoadFromStream(s);
        EXPECT_DOUBLE_EQ(p.UnitLength, row.Unit);
        EXPECT_DOUBLE_EQ(p.Gap, 0.5);
        ASSERT_TRUE(p.Vector);
        ASSERT_EQ(p.Vector->Objects.size(), 1u);
        EXPECT_EQ(p.Vector->Objects[0].Kind, TVectorObject::okLine);
        EXPECT_TRUE(near(p.Vector->Objects[0].Points[0], row.MotifA));
        EXPECT_TRUE(near(p.Vector->Objects[0].Points[1], row.MotifB));
    }
}

namespace {

// A version-100 record head: gap 0, unit 4, name "x".
void recordHead(TMemoryStream& s)
{
    s.WriteInt32(100);
    s.WriteDouble(0);
    s.WriteDouble(4);
    const uint8_t name[] = {'x', 0};
    s.WriteBuffer(name, 2);
}

// The count claimed and the points written are separate, so a record can promise more than it
// holds.
void writeObject(TStream& s, uint8_t kind, int32_t count, int32_t pointsWritten)
{
    s.WriteUInt8(kind);
    s.WriteInt32(count);
    for (int32_t i = 0; i < pointsWritten; ++i) {
        s.WriteDouble(i);
        s.WriteDouble(-i);
    }
}

} // namespace

// Each row is a good head followed by one damaged motif. It is loaded into Buttons, whose name,
// gap of 0.5 and single object differ from what the head says, so a load that set fields before it
// had read everything would show.
TEST(LinePatternRecord, BadRecordsAreRejectedAndLeaveThePatternAsItWas)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* Case;
        std::function<void(TMemoryStream&)> Build;
    };
    const std::vector<Row> rows = {
        {"negative segment count", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(-1); }},
        {"segment count beyond the bytes", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(1000000); }},
        {"segment count beyond the limit",
         [](TMemoryStream& s) {
             s.WriteDouble(0);
             s.WriteInt32(MaxPatternSegments + 1);
             // 17 bytes are the smallest segment, a kind byte and one point, so there are enough
             // bytes for the count and only the limit can be the reason for the refusal.
             std::vector<uint8_t> pad(size_t(MaxPatternSegments + 1) * 17);
             s.WriteBuffer(pad.data(), int64_t(pad.size()));
         }},
        {"object count beyond the bytes",
         [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(0x7FFFFFFF); }},
        {"line with 3 points", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 0, 3, 3); }},
        {"Bezier with 2 points", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 1, 2, 2); }},
        {"ellipse with 1 point", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 2, 1, 1); }},
        {"circle with 4 points", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 3, 4, 4); }},
        {"polygon without points", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 5, 0, 0); }},
        {"point with 2 points", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 6, 2, 2); }},
        {"polyline count beyond the bytes",
         [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 4, 1000, 10); }},
        {"negative point count", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(0); s.WriteInt32(1); writeObject(s, 9, -5, 0); }},
        {"infinite start offset", [inf](TMemoryStream& s) { s.WriteDouble(inf); s.WriteInt32(0); s.WriteInt32(0); }},
        {"vector cut short", [](TMemoryStream& s) { s.WriteDouble(0); s.WriteInt32(1); s.WriteUInt8(1); s.WriteDouble(1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        TMemoryStream s;
        recordHead(s);
        row.Build(s);
        s.SetPosition(0);
        TPattern p = *standard("Buttons");
        EXPECT_THROW(p.LoadFromStream(s), EPatternError);
        EXPECT_EQ(p.Name, "Buttons");
        EXPECT_EQ(p.Gap, 0.5);
        ASSERT_TRUE(p.Vector);
        EXPECT_EQ(p.Vector->Objects.size(), 1u);
    }

    // Sizes that are not numbers, in both formats.
    for (double bad : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        TMemoryStream s;
        s.WriteInt32(100);
        s.WriteDouble(bad);
        s.WriteDouble(4);
        s.WriteUInt8(0);
        s.SetPosition(0);
        TPattern p;
        EXPECT_THROW(p.LoadFromStream(s), EPatternError);
        TMemoryStream o;
        oldRecord(o, 0, bad, 0);
        o.SetPosition(0);
        EXPECT_THROW(p.LoadFromStream(o), EPatternError);
    }
}

TEST(LinePatternRecord, EveryCutOfAGoodRecordFailsCleanly)
{
    TVector v(0.25);
    v.AddCurveSegment(P(3, 0), P(1, 1), P(2, 1));
    v.AddObject(TVectorObject::CreatePolygon(3, {P(0, 0), P(1, 0), P(1, 1)}));
    TPattern pattern(&v, 3, 0.5);
    pattern.Name = "Cut";
    TMemoryStream full;
    pattern.SaveToStream(full);
    const std::vector<uint8_t> bytes = bytesOf(full);
    // The name ends at byte 4 + 8 + 8 + 4: a record cut there has no motif and is good.
    const size_t afterName = 24;
    // Stops one byte short of the full length, so the complete record is not among the cuts.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
        TPattern p = *standard("Flower");
        if (n == afterName) {
            p.LoadFromStream(s);
            EXPECT_FALSE(p.Vector);
            continue;
        }
        EXPECT_THROW(p.LoadFromStream(s), EReadError);
        EXPECT_EQ(p.Name, "Flower");
    }
}

// ---- through the rendering engine ------------------------------------------------------

namespace {

// An engine at 10 pixels per millimetre with Y downwards from 100 mm.
struct EngineFixture {
    TRecordingCanvas Canvas;
    TQVDrawEngine Engine;
    EngineFixture()
    {
        Engine.SetCanvas(Canvas);
        // The point (2, 2) goes to (20, 980). Lengths are converted separately below, without the
        // offset and the flip.
        Engine.OnConvertPoint = [](double& x, double& y, double&) {
            x *= 10;
            y = (100 - y) * 10;
        };
        Engine.OnConvertDim = [](double& v) { v *= 10; };
    }
    void drawPath(const TDoublePointArr& chain, TPattern& pattern)
    {
        // The adapter works on the pattern it is given, not on a copy, so the period a path leaves
        // behind can be read from the pattern afterwards.
        TEngineLinePattern adapter(pattern);
        HRGN none = 1;
        Engine.DrawPath(chain, static_cast<int>(chain.size()), clBlack, 1, 0, clWhite, bsClear, false, true,
                        &adapter, none, 0, 0, 0, nullptr);
    }
    // MoveTo and LineTo end up in one list without a mark, so it gives the route of the pen and
    // not which parts were drawn.
    std::vector<TPoint> penTargets() const
    {
        std::vector<TPoint> r;
        for (const TCanvasCall& c : Canvas.Calls())
            if (c.op == "MoveTo" || c.op == "LineTo")
                r.push_back(Point(c.args[0], c.args[1]));
        return r;
    }
};

} // namespace

TEST(LinePatternEngine, PathDrawingLaysTheStrokeAndTheObjects)
{
    EngineFixture f;
    auto zig = standard("Zig Zag");
    f.drawPath(straightChain(P(0, 0), P(8, 0)), *zig);
    EXPECT_EQ(f.penTargets(), (std::vector<TPoint>{Point(0, 1000), Point(20, 980), Point(40, 1000),
                                                   Point(60, 980), Point(80, 1000)}));

    EngineFixture g;
    auto buttons = standard("Buttons");
    g.drawPath(straightChain(P(0, 0), P(10, 0)), *buttons);
    const auto ellipses = g.Canvas.Find("Ellipse");
    ASSERT_EQ(ellipses.size(), 3u);
    // The second circle has its centre at (5, 0) and radius 1.5, which makes 50 and 1000 in
    // pixels, each plus and minus 15.
    EXPECT_EQ(ellipses[1]->args, (std::vector<int>{35, 985, 65, 1015}));
}

TEST(LinePatternEngine, PeriodStartsAgainWithEveryPathAndSolidPatternsDrawPlainly)
{
    // The curve raises the period; the next drawing starts from 4 again.
    auto zig = standard("Zig Zag");
    EngineFixture f;
    TDoublePointArr chain = evenCurve(13.6);
    f.drawPath(chain, *zig);
    EXPECT_EQ(zig->Period(), 5);
    EngineFixture g;
    g.drawPath(straightChain(P(0, 0), P(12, 0)), *zig);
    EXPECT_EQ(g.Canvas.Count("LineTo"), 6u);

    // Unit length 0 and a gap: a plain line, not nothing.
    TPattern solid(zig->Vector.get(), 0, 2);
    EngineFixture h;
    h.drawPath(straightChain(P(0, 0), P(12, 0)), solid);
    EXPECT_EQ(h.penTargets(), (std::vector<TPoint>{Point(0, 1000), Point(120, 1000)}));
}

// An ordinary Sinus polyline laid across the edges of a small view draws
// there the pixels it draws on a view large enough to hold it whole, where
// nothing of its path is left out before it is stroked: thin and wide pens,
// in the open and in a path bracket.
TEST(LinePatternEngine, SinusAcrossTheViewsEdgesDrawsAsOnALargerView)
{
    // Three pieces, from left of the view to right of it and back below it.
    const TDoublePointArr chain = {P(-2, 1),  P(-2, 1),  P(3, 2.5), P(3, 2.5),  P(3, 2.5),
                                   P(7, 0.5), P(7, 0.5), P(7, 0.5), P(1, -3.5), P(1, -3.5)};
    // Draws at 10 pixels per millimetre with Y = 2.5 on pixel row 0, all moved by shift pixels
    // both ways. The small view of 40 by 30 pixels thus covers X from 0 to 4 and Y from 2.5 down
    // to -0.5.
    const auto draw = [&](orvane::test::TImageCanvas& image, double shift, int width, bool open) {
        TQVDrawEngine engine;
        engine.SetCanvas(*image);
        engine.OnConvertPoint = [shift](double& x, double& y, double&) {
            x = x * 10 + shift;
            y = (2.5 - y) * 10 + shift;
        };
        engine.OnConvertDim = [](double& v) { v *= 10; };
        auto sinus = standard("Sinus");
        TEngineLinePattern adapter(*sinus);
        HRGN none = 1;
        engine.DrawPath(chain, int(chain.size()), clBlack, width, 0, clWhite, bsClear, false, open, &adapter, none,
                        0, 0, 0, nullptr);
        image->EndPaint();
    };
    // The chain's points span -20 to 70 pixels across and 0 to 60 down, so a shift of 300 keeps
    // them, with waves and wide pens, well inside the 700.
    constexpr int Shift = 300;
    for (const int width : {1, 3, 9})
        for (const bool open : {true, false}) {
            orvane::test::TImageCanvas small(40, 30), large(700, 700);
            draw(small, 0, width, open);
            draw(large, Shift, width, open);
            int differ = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    differ += small.image.pixel(x, y) != large.image.pixel(x + Shift, y + Shift);
            EXPECT_EQ(differ, 0) << "width " << width << (open ? " open" : " bracketed");
            // Two blank images would agree as well; this makes sure that something was drawn.
            EXPECT_GT(small.CountNotWhite(0, 0, 40, 30), 40) << "width " << width;
        }
}

// The writer writes only what the reader reads: objects whose point count
// does not suit their kind draw nothing and are left out, and a motif past
// the record's limits is refused (when written, and when an old record's
// figure would make one).
TEST(LinePatternRecord, WriterWritesOnlyWhatTheReaderReads)
{
    // Four objects go in and two come out. The polyline without points and the line that has lost
    // one of its two are dropped; the circle and the one-point polygon stay, in their order.
    TVector v(0);
    v.AddObject(TVectorObject::CreatePolyline(0, {}));
    v.AddObject(TVectorObject::CreateCircle(P(1, 1), 1));
    v.AddObject(TVectorObject::CreatePolygon(1, {P(2, 2)}));
    TVectorObject broken = TVectorObject::CreateLine(P(0, 0), P(1, 1));
    broken.Points.pop_back();
    v.AddObject(broken);
    TPattern p(&v, 3, 1);
    TMemoryStream s;
    p.SaveToStream(s);
    s.SetPosition(0);
    TPattern back;
    back.LoadFromStream(s);
    ASSERT_TRUE(back.Vector);
    ASSERT_EQ(back.Vector->Objects.size(), 2u);
    EXPECT_EQ(back.Vector->Objects[0].Kind, TVectorObject::okCircle);
    EXPECT_EQ(back.Vector->Objects[1].Kind, TVectorObject::okPolygon);

    TVector big(0);
    big.AddObject(TVectorObject::CreatePolyline(MaxPatternObjectPoints + 1,
                                                TDoublePointArr(size_t(MaxPatternObjectPoints) + 1, P(0, 0))));
    EXPECT_FALSE(big.WithinRecordLimits());
    TMemoryStream out;
    EXPECT_THROW(TPattern(&big, 3, 1).SaveToStream(out), EWriteError);

    // An old record whose figure gives such a motif is refused as it is read.
    struct BigFigure : FakeFigure {
        void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint&) const override
        {
            list.push_back(TVectorObject::CreatePolyline(0, {}));
            list.push_back(TVectorObject::CreatePolyline(MaxPatternObjectPoints + 1,
                                                         TDoublePointArr(size_t(MaxPatternObjectPoints) + 1, P(0, 0))));
        }
    };
    TPatternFigureReader previous = SetPatternFigureReader([](TStream& s, int) -> std::unique_ptr<TPatternFigure> {
        s.ReadUInt8();
        auto f = std::make_unique<BigFigure>();
        f->Extent = {0, 0, 2, 2};
        return f;
    });
    TMemoryStream old;
    oldRecord(old, 10, 30, 2);
    old.WriteUInt8(0x55);
    old.SetPosition(0);
    TPattern q;
    // A try block in place of EXPECT_THROW because the message is checked too. ADD_FAILURE reports
    // a load that went through and lets the test run on to put the reader back.
    try {
        q.LoadFromStream(old);
        ADD_FAILURE() << "accepted";
    } catch (const EPatternError& e) {
        EXPECT_STREQ(e.what(), SPatternCountOutOfRange);
    }
    SetPatternFigureReader(std::move(previous));
}
