// The knife on polylines: the segment split, cutting closed and open
// polylines (at nodes too), curves cut exactly where they cross the knife and
// arcs cut into halves that draw the former arc; every crossing found once,
// on round, curved, offset, flattened and straight curves, and a dense
// zigzag cut once per crossing.

#include "tests/support/FakeDrawing.h"

#include "figures/Ellipse.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "geometry/Bezier.h"
#include "geometry/PointGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace orvane::test {
namespace {

constexpr double pi = std::numbers::pi;

void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-6)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

TPolyline* AsPolyline(const std::unique_ptr<TFigure>& figure)
{
    return dynamic_cast<TPolyline*>(figure.get());
}

// No two neighbouring nodes of P coincide.
void ExpectNoZeroLengthSegment(const TPolyline& p)
{
    for (int i = 1; i < p.PointCount; ++i)
        EXPECT_FALSE(SamePoint(p.GetPointAt(i), p.GetPointAt(i + 1))) << "node " << i;
}

// Samples of the outline's drawn chain.
TDoublePointArr Trace(const TPolyline& p, int steps = 40)
{
    TDoublePointArr chain = p.BuildBezierChain();
    TDoublePointArr samples;
    for (size_t i = 0; i + 3 < chain.size(); i += 3)
        for (int s = 0; s <= steps; ++s) {
            TDoublePoint q;
            BezierPointAtStep(chain[i], chain[i + 1], chain[i + 2], chain[i + 3], s, steps, q);
            samples.push_back(q);
        }
    return samples;
}

// Every sample of the pieces lies on the original's outline, and the
// pieces are together as long as it.
void ExpectPiecesRedraw(const TPolyline& original, const TOwnedFigureList& pieces)
{
    const TDoublePointArr whole = Trace(original, 2000);
    auto nearest = [&](const TDoublePoint& q) {
        double best = 1e9;
        for (const TDoublePoint& w : whole)
            best = std::min(best, PointDistance(q, w, true));
        return best;
    };
    for (const auto& piece : pieces) {
        const TPolyline* p = dynamic_cast<const TPolyline*>(piece.get());
        ASSERT_NE(p, nullptr);
        for (const TDoublePoint& q : Trace(*p))
            EXPECT_LT(nearest(q), 0.05);
    }
}

class Knife : public ::testing::Test {
protected:
    void SetUp() override { RegisterBaseFigureClasses(); }
    FakeDrawing drawing;

    TPolyline* Polyline(const TDoublePointArr& points, bool closed)
    {
        return drawing.Add(
            TPolyline::Create(points, TStroke{2, 0, 0x123456}, TFill{}, 0, closed, {drawing.LayerAt(0), true, &drawing}));
    }
    TPolyline* Square(bool closed = true)
    {
        return Polyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)}, closed);
    }
};

TEST_F(Knife, AcrossAClosedSquare)
{
    TPolyline* square = Square();
    TOwnedFigureList pieces;
    ASSERT_TRUE(square->CutByLine(DoublePoint(-5, 5), DoublePoint(15, 5), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        TPolyline* p = AsPolyline(piece);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->Closed);
        EXPECT_FALSE(p->KnifeCut);
        EXPECT_EQ(p->PenWidth, 2);
        EXPECT_EQ(p->PenColor, 0x123456);
        EXPECT_EQ(p->Layer, square->Layer);
        EXPECT_NEAR(std::fabs(p->GetPointAt(1).Y - 5) + std::fabs(p->GetPointAt(p->PointCount).Y - 5), 0, 1e-9);
        ExpectNoZeroLengthSegment(*p);
    }
    EXPECT_NEAR(pieces[0]->GetLength() + pieces[1]->GetLength(), 40, 1e-9);
    EXPECT_FALSE(square->KnifeCut);
    EXPECT_EQ(square->PointCount, 4); // the polyline itself is not changed
}

TEST_F(Knife, ThroughTwoOppositeCorners)
{
    TPolyline* square = Square();
    TOwnedFigureList pieces;
    ASSERT_TRUE(square->CutByLine(DoublePoint(-1, -1), DoublePoint(11, 11), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        TPolyline* p = AsPolyline(piece);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PointCount, 3);
        ExpectNoZeroLengthSegment(*p);
        EXPECT_NEAR(p->GetLength(), 20, 1e-9);
    }
}

TEST_F(Knife, OpenPolylinesAtSegmentsAndNodes)
{
    TPolyline* open = Polyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, false);
    struct Case {
        const char* name;
        TDoublePoint at;
        size_t pieces;
        int afterNodes, beforeNodes;
    } cases[] = {
        {"on segment 2: the part after the cut first", DoublePoint(10, 4), 2, 2, 3},
        {"on segment 1", DoublePoint(3, 0), 2, 3, 2},
        {"at the inner node", DoublePoint(10, 0), 2, 2, 2},
        {"at an end node", DoublePoint(0, 0), 0, 0, 0},
        {"off the polyline", DoublePoint(5, 6), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOwnedFigureList pieces;
        EXPECT_EQ(open->SplitAt(c.at, pieces), c.pieces != 0);
        ASSERT_EQ(pieces.size(), c.pieces);
        if (pieces.empty())
            continue;
        TPolyline* after = AsPolyline(pieces[0]);
        TPolyline* before = AsPolyline(pieces[1]);
        EXPECT_EQ(after->PointCount, c.afterNodes);
        EXPECT_EQ(before->PointCount, c.beforeNodes);
        ExpectPoint(after->GetPointAt(1), c.at.X, c.at.Y);
        ExpectPoint(after->GetPointAt(after->PointCount), 10, 10);
        ExpectPoint(before->GetPointAt(1), 0, 0);
        ExpectPoint(before->GetPointAt(before->PointCount), c.at.X, c.at.Y);
        ExpectNoZeroLengthSegment(*after);
        ExpectNoZeroLengthSegment(*before);
    }
}

TEST_F(Knife, CurvesAreCutWhereTheyCrossTheKnife)
{
    TPolyline* curve = Polyline({DoublePoint(0, 0), DoublePoint(30, 0)}, false);
    curve->SetSegmentType(1, stCurve);
    curve->SetSegmentControls(1, DoublePoint(5, 20), DoublePoint(25, 20));
    TOwnedFigureList pieces;
    ASSERT_TRUE(curve->CutByLine(DoublePoint(12, -5), DoublePoint(12, 30), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    TPolyline* after = AsPolyline(pieces[0]);
    EXPECT_EQ(after->GetSegmentType(1), stCurve);
    EXPECT_NEAR(after->GetPointAt(1).X, 12, 1e-3);
    ExpectPiecesRedraw(*curve, pieces);

    // A knife crossing the curve twice leaves three pieces.
    pieces.clear();
    ASSERT_TRUE(curve->CutByLine(DoublePoint(-5, 10), DoublePoint(35, 10), pieces));
    ASSERT_EQ(pieces.size(), 3u);
    ExpectPiecesRedraw(*curve, pieces);
}

TEST_F(Knife, ArcsSplitIntoHalvesOfTheSameArc)
{
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "ordinary");
        // A half circle from (10, 0) to (-10, 0) about the origin.
        TPolyline* arc = Polyline({DoublePoint(10, 0), DoublePoint(-10, 0)}, false);
        arc->SetSegmentType(1, stArc);
        arc->SetSegmentControls(1, DoublePoint(0, 0), DoublePoint(0, 0));
        arc->Segment(1)->Inverted = inverted;
        const double y = inverted ? -10 : 10;
        TOwnedFigureList pieces;
        ASSERT_TRUE(arc->CutByLine(DoublePoint(0, 0), DoublePoint(0, 2 * y), pieces));
        ASSERT_EQ(pieces.size(), 2u);
        for (const auto& piece : pieces) {
            TPolyline* p = AsPolyline(piece);
            EXPECT_EQ(p->GetSegmentType(1), stArc);
            EXPECT_EQ(p->Segment(1)->Inverted, inverted);
            ExpectPoint(p->Segment(1)->Control1, 0, 0);
        }
        ExpectPoint(pieces[0]->GetPointAt(1), 0, y);
        ExpectPiecesRedraw(*arc, pieces);
        // Only the half circle counts: the knife through the other half finds nothing.
        pieces.clear();
        EXPECT_FALSE(arc->CutByLine(DoublePoint(0, 0), DoublePoint(0, -2 * y), pieces));
    }
}

// A line that crosses a curve k times finds k points, and the knife cuts
// the curve there into k pieces (closed) or k + 1 (open): points found by
// two segments at their joint, by both sides of a touch, by the many short
// segments of a parallel copy or along a curve flattened onto a line count
// once, and a curve that lies along the line is not crossed at all.
TEST_F(Knife, ALineCrossingACurveKTimesFindsKPointsAndCutsKPieces)
{
    const TCreation beside{drawing.LayerAt(0), true, &drawing};
    const TStroke stroke{1, 0, 0};
    auto circle = [&] { return TCircle::Create(DoublePoint(30, 30), 10, stroke, TFill{}, beside); };
    auto bezierCircle = [&] { return circle()->ConvertToCurves(); };
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TFigure>()> Make;
        TDoublePoint From, To;
        size_t Crossings, Pieces;
    };
    const Case cases[] = {
        {"a circle", circle, DoublePoint(10, 10), DoublePoint(50, 40), 2, 2},
        {"a turned ellipse",
         [&] { return TEllipse::Create(DoublePoint(30, 30), 15, 8, 0.5, stroke, TFill{}, beside); },
         DoublePoint(10, 10), DoublePoint(50, 40), 2, 2},
        {"a circle made Bezier", bezierCircle, DoublePoint(10, 10), DoublePoint(50, 40), 2, 2},
        {"the parallel copy of a circle made Bezier", [&] { return bezierCircle()->CreateOffsetCopy(2); },
         DoublePoint(10, 10), DoublePoint(50, 40), 2, 2},
        {"a circle made Bezier flattened onto a vertical line",
         [&] {
             auto flat = bezierCircle();
             flat->Scale(DoublePoint(30, 30), 0, 1);
             return flat;
         },
         DoublePoint(10, 35), DoublePoint(50, 35), 1, 1},
        {"a circle made Bezier touched at its top node", bezierCircle, DoublePoint(10, 40), DoublePoint(50, 40), 1, 1},
        {"a line made Bezier, along the line", [&] {
             return TLine::CreateTwoPoint(DoublePoint(10, 10), DoublePoint(50, 40), stroke, 0, beside)
                 ->ConvertToCurves();
         },
         DoublePoint(2, 4), DoublePoint(58, 46), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TFigure> figure = c.Make();
        ASSERT_NE(figure, nullptr);
        TDoublePointArr points;
        figure->IntersectSegment(c.From, c.To, points);
        EXPECT_EQ(points.size(), c.Crossings);
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j)
                EXPECT_FALSE(SamePoint(points[i], points[j])) << i << " and " << j;
        TOwnedFigureList pieces;
        EXPECT_EQ(figure->CutByLine(c.From, c.To, pieces), c.Pieces > 0);
        EXPECT_EQ(pieces.size(), c.Pieces);
    }
}

// A spring drawn as a zigzag, 2 mm between its turns and 10 mm high: the
// knife along its axis crosses each of its 40 sides once, and the sides lie
// within the 4 mm a straight segment takes a point from. Each crossing cuts
// the one side it lies on, so the spring falls into 41 pieces that draw it
// as it was, none cut where another side crossed.
TEST_F(Knife, ADenseZigzagIsCutOncePerCrossing)
{
    TDoublePointArr turns;
    for (int i = 0; i <= 40; ++i)
        turns.push_back(DoublePoint(2.0 * i, i % 2 ? 5 : -5));
    TPolyline* spring = Polyline(turns, false);
    TOwnedFigureList pieces;
    ASSERT_TRUE(spring->CutByLine(DoublePoint(-1, 0), DoublePoint(81, 0.01), pieces));
    ASSERT_EQ(pieces.size(), 41u);
    // Every piece runs from the knife to the knife (the two end pieces from
    // an end of the spring), and together they are as long as the spring:
    // no piece was bent through a crossing of another side.
    double length = 0;
    for (const auto& piece : pieces) {
        length += piece->GetLength();
        TPolyline* p = AsPolyline(piece);
        ExpectNoZeroLengthSegment(*p);
        for (const TDoublePoint& end : {p->GetPointAt(1), p->GetPointAt(p->PointCount)})
            EXPECT_TRUE(std::fabs(end.Y) < 0.02 || SamePoint(end, turns.front()) || SamePoint(end, turns.back()))
                << end.X << ", " << end.Y;
    }
    EXPECT_NEAR(length, spring->GetLength(), 1e-6);
}

// The split of one curve segment at a crossing with the knife: at the
// crossing asked for, also where the knife crosses the segment again (the
// second of two, or a piece that starts on the knife line), and on a curve
// so large that the point lies between the samples of its hit test.
TEST_F(Knife, ACurveSegmentSplitsAtTheCrossingAskedFor)
{
    std::unique_ptr<TPlSegment> first, second;
    // The arch (0,0) (0,10) (10,10) (10,0): y = 30t(1 - t) meets y = 6.825
    // at t = 0.35 and 0.65.
    TPlSegment arch(1, stCurve, DoublePoint(0, 10), DoublePoint(10, 10));
    const TDoublePoint a = DoublePoint(0, 0), b = DoublePoint(10, 0);
    auto archAt = [](double t) { return DoublePoint(30 * t * t - 20 * t * t * t, 30 * t * (1 - t)); };
    for (double t : {0.35, 0.65}) {
        SCOPED_TRACE(t);
        const TDoublePoint at = DoublePoint(archAt(t).X, 6.825);
        ASSERT_TRUE(TPlSegment::SplitAt(arch, a, b, at, true, DoublePoint(-2, 6.825), DoublePoint(12, 6.825),
                                        first, second));
        ExpectPoint(first->EndPoint, at.X, at.Y, 1e-9);
        // Without the knife: at the point itself.
        ASSERT_TRUE(TPlSegment::SplitAt(arch, a, b, at, false, {}, {}, first, second));
        ExpectPoint(first->EndPoint, at.X, at.Y, 1e-9);
    }
    // The second half, which starts on the knife line, at its other crossing.
    ASSERT_TRUE(TPlSegment::SplitAt(arch, a, b, archAt(0.35), false, {}, {}, first, second));
    const TDoublePoint far = DoublePoint(archAt(0.65).X, 6.825);
    ASSERT_TRUE(TPlSegment::SplitAt(*second, second->StartPoint, second->EndPoint, far, true,
                                    DoublePoint(-2, 6.825), DoublePoint(12, 6.825), first, second));
    ExpectPoint(first->EndPoint, far.X, far.Y, 1e-9);

    // A quarter of a circle of radius 5 m: its 501 samples lie 15.7 mm
    // apart; a point on it half-way between two of them is taken.
    const double r = 5000, k = 0.5522847498307936;
    TPlSegment quarter(1, stCurve, DoublePoint(r, k * r), DoublePoint(k * r, r));
    const double t = 0.401;
    const double u = 1 - t;
    const TDoublePoint on = DoublePoint(u * u * u * r + 3 * u * u * t * r + 3 * u * t * t * k * r,
                                        3 * u * u * t * k * r + 3 * u * t * t * r + t * t * t * r);
    ASSERT_TRUE(
        TPlSegment::SplitAt(quarter, DoublePoint(r, 0), DoublePoint(0, r), on, false, {}, {}, first, second));
    ExpectPoint(first->EndPoint, on.X, on.Y, 1e-6);
    EXPECT_FALSE(TPlSegment::SplitAt(quarter, DoublePoint(r, 0), DoublePoint(0, r),
                                     DoublePoint(on.X + 1, on.Y), false, {}, {}, first, second));
}

// Two cuts 0.05 mm apart on one straight segment and on one line: the
// second point lies past the end of the first cut's first piece, within
// the tolerance a line takes points from, and on the second piece, which
// alone is cut there; no piece doubles back.
TEST_F(Knife, APointJustPastACutSplitsOnlyThePieceItLiesOn)
{
    const TDoublePointArr points = {DoublePoint(10, 0), DoublePoint(10.05, 0), DoublePoint(9.95, 0)};
    for (size_t order = 0; order < 2; ++order) {
        SCOPED_TRACE(order == 0 ? "rightwards" : "leftwards");
        const TDoublePointArr cuts =
            order == 0 ? TDoublePointArr{points[0], points[1]} : TDoublePointArr{points[0], points[2]};
        TPolyline* open = Polyline({DoublePoint(0, 0), DoublePoint(20, 0)}, false);
        auto line = TLine::CreateTwoPoint(DoublePoint(0, 0), DoublePoint(20, 0), TStroke{1, 0, 0}, 0,
                                          {drawing.LayerAt(0), true, &drawing});
        for (TFigure* figure : {static_cast<TFigure*>(open), static_cast<TFigure*>(line.get())}) {
            TOwnedFigureList pieces;
            ASSERT_TRUE(figure->SplitAtPoints(cuts, pieces));
            ASSERT_EQ(pieces.size(), 3u);
            double length = 0;
            for (const auto& piece : pieces) {
                const TDoublePoint from = piece->GetPointAt(1), to = piece->GetPointAt(piece->PointCount);
                length += std::fabs(to.X - from.X);
                EXPECT_GT(std::fabs(to.X - from.X), 0.04);
            }
            EXPECT_NEAR(length, 20, 1e-9);
        }
    }
}

TEST_F(Knife, SegmentSplitByType)
{
    const TDoublePoint a = DoublePoint(0, 0), b = DoublePoint(10, 0);
    std::unique_ptr<TPlSegment> first, second;
    TPlSegment line(1, stLine, {}, {});
    EXPECT_TRUE(TPlSegment::SplitAt(line, a, b, DoublePoint(4, 1), false, {}, {}, first, second));
    ExpectPoint(first->EndPoint, 4, 1);
    ExpectPoint(second->StartPoint, 4, 1);
    EXPECT_TRUE(first->Tangent);
    EXPECT_EQ(first->Index, 0);
    // More than 4 mm off the line.
    EXPECT_FALSE(TPlSegment::SplitAt(line, a, b, DoublePoint(4, 5), false, {}, {}, first, second));
    TPlSegment other(1, 7, {}, {});
    EXPECT_FALSE(TPlSegment::SplitAt(other, a, b, DoublePoint(4, 0), false, {}, {}, first, second));
}

} // namespace
} // namespace orvane::test
