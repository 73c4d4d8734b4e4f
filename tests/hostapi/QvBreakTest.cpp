// InterBreak and the knife through the host functions, on curves and on
// lines that nearly meet at one point, checked against crossings the test
// works out from the control points and end points alone (CurveCrossings.h):
// every crossing farther than the point tolerance from the next cuts the
// curve and the line there, within a hundredth of a millimetre, on figures
// from a tenth of a millimetre to ten metres across; the pieces together
// trace the original; lines are cut exactly where another selected figure
// crosses them, into pieces in proportion to the crossings, whatever order
// they were drawn in.

#include "QvDocFixture.h"

#include "figures/Line.h"
#include "figures/Polyline.h"
#include "hostapi/FigureAdapter.h"
#include "support/CurveCrossings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

using QvBreak = QvDoc;

constexpr double Near = 0.01;  // how far a cut may lie from the crossing
constexpr double Merge = 0.02; // crossings closer than this are cut once

double Dist(const TDoublePoint& a, const TDoublePoint& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

double NearestOf(const std::vector<TDoublePoint>& points, const TDoublePoint& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const TDoublePoint& q : points)
        best = std::min(best, Dist(p, q));
    return best;
}

// The point of the chain (3n + 1 points) at chain parameter U: segment
// floor(U) at the fraction (closed chains wrap round).
TDoublePoint ChainAt(const TDoublePointArr& chain, double u)
{
    const size_t segments = (chain.size() - 1) / 3;
    u = std::fmod(u, double(segments));
    if (u < 0)
        u += double(segments);
    size_t k = std::min(size_t(u), segments - 1);
    return ChainPoint(&chain[3 * k], u - double(k));
}

// A line through two points of the chain Separation apart (the first at
// chain parameter U), reaching Beyond past each: on a convex outline it
// crosses exactly there.
std::pair<TDoublePoint, TDoublePoint> Chord(const TDoublePointArr& chain, double u, double separation,
                                            double beyond)
{
    const TDoublePoint p = ChainAt(chain, u);
    double lo = u, hi = u + 1;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (Dist(ChainAt(chain, mid), p) < separation ? lo : hi) = mid;
    }
    const TDoublePoint q = ChainAt(chain, (lo + hi) / 2);
    const double dx = (q.X - p.X) / Dist(p, q), dy = (q.Y - p.Y) / Dist(p, q);
    return {DoublePoint(p.X - beyond * dx, p.Y - beyond * dy),
            DoublePoint(q.X + beyond * dx, q.Y + beyond * dy)};
}

struct CurveCase {
    std::string Name;
    // Puts the figure in, selected, as a polyline of curves.
    std::function<void()> Make;
    // The cutting line, from the figure's chain.
    std::function<std::pair<TDoublePoint, TDoublePoint>(const TDoublePointArr&)> Line;
    size_t Crossings;
};

std::function<std::pair<TDoublePoint, TDoublePoint>(const TDoublePointArr&)> Fixed(TDoublePoint a,
                                                                                   TDoublePoint b)
{
    return [a, b](const TDoublePointArr&) { return std::make_pair(a, b); };
}

// One curve segment from P0 to P3, selected.
std::function<void()> Curve(TDoublePoint p0, TDoublePoint p1, TDoublePoint p2, TDoublePoint p3)
{
    return [=] {
        const double ends[4] = {p0.X, p0.Y, p3.X, p3.Y};
        const int32_t h = qvPolyLine(0, ends, 2, 1, 0, 0, 0, 0, 0, 0, 1);
        qvFigureSetSegmentType(h, 1, stCurve);
        const qvDoublePoint c1{p1.X, p1.Y, 0}, c2{p2.X, p2.Y, 0};
        qvFigureSetControlPoints(h, 1, &c1, &c2);
    };
}

// A circle or a turned ellipse at the origin, made curves by Convert To Bezier.
std::function<void()> MadeCurves(double a, double b, double angle = 0.3)
{
    return [=] {
        if (a == b)
            qvDrawCircle(0, 0, 0, a, 1, 0, 0, 0, 0, 1);
        else
            qvEllipse(0, 0, 0, a, b, angle, 1, 0, 0, 0, 0, 1);
        qvConvertSelectionToBezier();
    };
}

std::vector<CurveCase> CurveCases()
{
    const TDoublePoint arch[4] = {DoublePoint(0, 0), DoublePoint(0, 10), DoublePoint(10, 10),
                                  DoublePoint(10, 0)};
    const TDoublePoint s[4] = {DoublePoint(0, 0), DoublePoint(33.33, 100), DoublePoint(66.67, -100),
                               DoublePoint(100, 0)};
    std::vector<CurveCase> cases = {
        {"a segment crossed once", Curve(arch[0], arch[1], arch[2], arch[3]),
         Fixed(DoublePoint(5, -5), DoublePoint(5, 20)), 1},
        {"a segment crossed twice", Curve(arch[0], arch[1], arch[2], arch[3]),
         Fixed(DoublePoint(-2, 6.825), DoublePoint(12, 6.825)), 2},
        {"an S crossed twice", Curve(s[0], s[1], s[2], s[3]),
         Fixed(DoublePoint(-20, 21), DoublePoint(120, 19)), 2},
        {"an S crossed three times", Curve(s[0], s[1], s[2], s[3]),
         Fixed(DoublePoint(-20, 2), DoublePoint(120, -2)), 3},
        {"a circle of 0.05 mm", MadeCurves(0.05, 0.05),
         Fixed(DoublePoint(-0.2, 0.001), DoublePoint(0.2, -0.001)), 2},
    };
    for (double r : {1.0, 100.0, 500.0, 5000.0}) {
        const std::string size = std::to_string(int(r));
        cases.push_back({"a circle of " + size, MadeCurves(r, r),
                         Fixed(DoublePoint(-1.2 * r, 0.2 * r), DoublePoint(1.2 * r, 0.26 * r)), 2});
        cases.push_back({"an ellipse of " + size, MadeCurves(r, 0.4 * r),
                         Fixed(DoublePoint(-1.2 * r, 0.05 * r), DoublePoint(1.2 * r, -0.02 * r)), 2});
        for (double separation : {0.05, 0.3, 5.0}) {
            if (separation > r)
                continue;
            const std::string apart = std::to_string(separation).substr(0, 4) + " apart";
            for (double u : {0.37, 1 - 1e-7}) {
                const std::string where = u < 1 ? " within a segment" : " across a node";
                cases.push_back(
                    {"a circle of " + size + " crossed " + apart + where, MadeCurves(r, r),
                     [=](const TDoublePointArr& chain) { return Chord(chain, u, separation, r / 2); }, 2});
                cases.push_back(
                    {"an ellipse of " + size + " crossed " + apart + where, MadeCurves(r, 0.4 * r),
                     [=](const TDoublePointArr& chain) { return Chord(chain, u, separation, r / 2); }, 2});
            }
        }
    }
    return cases;
}

// Every end of Pieces lies within Near of a crossing or of one of Ends,
// and every crossing within Near of a piece's end.
void ExpectEndsOnCrossings(const std::vector<TFigure*>& pieces, const std::vector<TDoublePoint>& crossings,
                           const std::vector<TDoublePoint>& ends)
{
    std::vector<TDoublePoint> allowed = crossings;
    allowed.insert(allowed.end(), ends.begin(), ends.end());
    std::vector<TDoublePoint> pieceEnds;
    for (TFigure* f : pieces)
        for (const TDoublePoint& e : {f->GetPointAt(1), f->GetPointAt(f->PointCount)}) {
            pieceEnds.push_back(e);
            EXPECT_LT(NearestOf(allowed, e), Near) << "a piece ends at " << e.X << ", " << e.Y;
        }
    for (const TDoublePoint& c : crossings)
        EXPECT_LT(NearestOf(pieceEnds, c), Near) << "nothing cut at " << c.X << ", " << c.Y;
}

// The polylines Pieces together trace Chain: as long as it, each segment
// on it.
void ExpectPiecesTrace(const std::vector<TFigure*>& pieces, const TDoublePointArr& chain)
{
    double length = 0;
    const double size = std::max(1.0, ChainLength(chain));
    for (TFigure* f : pieces) {
        const TDoublePointArr part = static_cast<TPolyline*>(f)->BuildBezierChain();
        length += ChainLength(part);
        for (size_t k = 0; k + 3 < part.size(); k += 3)
            for (double t : {0.0, 0.3, 0.5, 0.9})
                EXPECT_LT(DistanceToChain(chain, ChainPoint(&part[k], t)), 1e-9 * size + 1e-9);
    }
    EXPECT_NEAR(length, ChainLength(chain), 1e-9 * size);
}

TEST_F(QvBreak, TheKnifeAndInterBreakCutEveryCrossingOfACurve)
{
    for (const CurveCase& c : CurveCases())
        for (bool knife : {true, false}) {
            SCOPED_TRACE(c.Name + (knife ? ", the knife" : ", InterBreak"));
            qvSelectAll(0);
            qvRemoveSelection();
            c.Make();
            ASSERT_EQ(D().FigureCount(), 1);
            auto* original = dynamic_cast<TPolyline*>(D().FigureAt(0));
            ASSERT_NE(original, nullptr);
            const TDoublePointArr chain = original->BuildBezierChain();
            const bool closed = original->Closed;
            const auto [from, to] = c.Line(chain);
            const std::vector<TDoublePoint> crossings = Merged(ChainCrossings(chain, from, to), Merge);
            ASSERT_EQ(crossings.size(), c.Crossings);

            const qvDoublePoint p1{from.X, from.Y, 0}, p2{to.X, to.Y, 0};
            if (knife) {
                qvKnifeSelection(&p1, &p2);
            } else {
                qvLine(0, from.X, from.Y, to.X, to.Y, 1, 0, 0, 0, 1);
                qvInterBreakSelection();
            }
            std::vector<TFigure*> curves, lines;
            for (int i = 0; i < D().FigureCount(); ++i)
                (dynamic_cast<TPolyline*>(D().FigureAt(i)) ? curves : lines).push_back(D().FigureAt(i));
            EXPECT_EQ(curves.size(), closed ? c.Crossings : c.Crossings + 1);
            EXPECT_EQ(lines.size(), knife ? 0 : c.Crossings + 1);
            std::vector<TDoublePoint> ends;
            if (!closed)
                ends = {chain.front(), chain.back()};
            ExpectEndsOnCrossings(curves, crossings, ends);
            ExpectPiecesTrace(curves, chain);
            if (!knife) {
                ExpectEndsOnCrossings(lines, crossings, {from, to});
                double length = 0;
                for (TFigure* f : lines)
                    length += f->GetLength();
                EXPECT_NEAR(length, Dist(from, to), 1e-6 * Dist(from, to));
            }
            EXPECT_EQ(D().Model().CheckFigureReferences(), "");
        }
}

// Lines through about one point: the three of an asterisk (one level, two
// at 45 degrees) and a fourth upright. One line is moved off the common
// point by Shift, so that the crossings form a small triangle (and, with
// four, three of them stay at the point).
struct Star {
    std::vector<std::array<double, 4>> Lines;
};

Star Asterisk(int count, double shift)
{
    Star star;
    star.Lines = {{0, 0, 20, 20}, {0, 20, 20, 0}, {0, 10 + shift, 20, 10 + shift}};
    if (count == 4)
        star.Lines.push_back({10, 0, 10, 20});
    return star;
}

// Each line's crossings with the others, merged where closer than the
// point tolerance: the pieces each line is due to be cut into.
size_t DuePieces(const Star& star, std::vector<TDoublePoint>& crossings)
{
    size_t pieces = 0;
    for (size_t i = 0; i < star.Lines.size(); ++i) {
        const auto& l = star.Lines[i];
        std::vector<TDoublePoint> on;
        for (size_t j = 0; j < star.Lines.size(); ++j) {
            const auto& m = star.Lines[j];
            if (j == i)
                continue;
            if (auto p = LinesCross(DoublePoint(l[0], l[1]), DoublePoint(l[2], l[3]), DoublePoint(m[0], m[1]),
                                    DoublePoint(m[2], m[3]))) {
                on.push_back(*p);
                crossings.push_back(*p);
            }
        }
        pieces += Merged(on, Merge).size() + 1;
    }
    return pieces;
}

TEST_F(QvBreak, LinesThatNearlyMeetAtOnePointAreCutOnlyWhereTheyCross)
{
    struct Case {
        int Count;
        double Shift;
        size_t Pieces;
    };
    const Case cases[] = {
        {3, 0, 6}, {3, 0.005, 6}, {3, 0.05, 9},  {3, 0.1, 9},  {3, 0.3, 9},
        {4, 0, 8}, {4, 0.005, 8}, {4, 0.05, 13}, {4, 0.1, 13}, {4, 0.3, 13},
    };
    for (const Case& c : cases) {
        const Star star = Asterisk(c.Count, c.Shift);
        std::vector<TDoublePoint> crossings;
        ASSERT_EQ(DuePieces(star, crossings), c.Pieces);
        // Every order the lines can be drawn in.
        std::vector<size_t> order(star.Lines.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        do {
            std::string drawn;
            for (size_t i : order)
                drawn += std::to_string(i);
            SCOPED_TRACE(std::to_string(c.Count) + " lines, shifted " + std::to_string(c.Shift) + ", drawn "
                         + drawn);
            qvSelectAll(0);
            qvRemoveSelection();
            for (size_t i : order) {
                const auto& l = star.Lines[i];
                Line(l[0], l[1], l[2], l[3], 0, 1);
            }
            qvInterBreakSelection();
            ASSERT_EQ(size_t(D().FigureCount()), c.Pieces);
            // Each piece lies on one of the lines and ends at its ends or
            // at crossings; together the pieces of a line are as long as it.
            std::vector<double> lengths(star.Lines.size(), 0);
            for (int k = 0; k < D().FigureCount(); ++k) {
                TFigure* piece = D().FigureAt(k);
                ASSERT_NE(dynamic_cast<TLine*>(piece), nullptr);
                const TDoublePoint a = piece->GetPointAt(1), b = piece->GetPointAt(2);
                int on = -1;
                for (size_t i = 0; i < star.Lines.size(); ++i) {
                    const auto& l = star.Lines[i];
                    const TDoublePoint p = DoublePoint(l[0], l[1]), q = DoublePoint(l[2], l[3]);
                    auto off = [&](const TDoublePoint& x) {
                        return std::fabs((q.X - p.X) * (x.Y - p.Y) - (q.Y - p.Y) * (x.X - p.X)) / Dist(p, q);
                    };
                    if (off(a) < 1e-3 && off(b) < 1e-3)
                        on = int(i);
                }
                ASSERT_GE(on, 0) << "a piece on no line: " << a.X << "," << a.Y << " - " << b.X << "," << b.Y;
                lengths[size_t(on)] += Dist(a, b);
                const auto& l = star.Lines[size_t(on)];
                std::vector<TDoublePoint> allowed = crossings;
                allowed.push_back(DoublePoint(l[0], l[1]));
                allowed.push_back(DoublePoint(l[2], l[3]));
                EXPECT_LT(NearestOf(allowed, a), 1e-3);
                EXPECT_LT(NearestOf(allowed, b), 1e-3);
            }
            for (size_t i = 0; i < star.Lines.size(); ++i) {
                const auto& l = star.Lines[i];
                EXPECT_NEAR(lengths[i], Dist(DoublePoint(l[0], l[1]), DoublePoint(l[2], l[3])), 1e-6) << i;
            }
            EXPECT_EQ(D().Model().CheckFigureReferences(), "");
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// The asterisk with a circle made curves round its middle: each line is cut
// where the others and the circle cross it, the circle where the lines do.
TEST_F(QvBreak, NearlyConcurrentLinesAndACurveBreakInProportion)
{
    for (double shift : {0.0, 0.005, 0.1, 0.3}) {
        SCOPED_TRACE(shift);
        qvSelectAll(0);
        qvRemoveSelection();
        qvDrawCircle(0, 10, 10.1, 6, 1, 0, 0, 0, 0, 1);
        qvConvertSelectionToBezier();
        const TDoublePointArr chain = static_cast<TPolyline*>(D().FigureAt(0))->BuildBezierChain();
        const Star star = Asterisk(3, shift);
        std::vector<TDoublePoint> crossings;
        size_t due = DuePieces(star, crossings);
        std::vector<TDoublePoint> onCircle;
        for (const auto& l : star.Lines) {
            const auto found = ChainCrossings(chain, DoublePoint(l[0], l[1]), DoublePoint(l[2], l[3]));
            ASSERT_EQ(found.size(), 2u);
            onCircle.insert(onCircle.end(), found.begin(), found.end());
            due += 2;
        }
        due += onCircle.size();
        for (const auto& l : star.Lines)
            Line(l[0], l[1], l[2], l[3], 0, 1);
        qvSelectAll(0);
        qvInterBreakSelection();
        EXPECT_EQ(size_t(D().FigureCount()), due);
        std::vector<TFigure*> curves, lines;
        for (int i = 0; i < D().FigureCount(); ++i)
            (dynamic_cast<TPolyline*>(D().FigureAt(i)) ? curves : lines).push_back(D().FigureAt(i));
        EXPECT_EQ(curves.size(), onCircle.size());
        ExpectEndsOnCrossings(curves, onCircle, {});
        ExpectPiecesTrace(curves, chain);
        std::vector<TDoublePoint> all = crossings;
        all.insert(all.end(), onCircle.begin(), onCircle.end());
        std::vector<TDoublePoint> ends;
        for (const auto& l : star.Lines) {
            ends.push_back(DoublePoint(l[0], l[1]));
            ends.push_back(DoublePoint(l[2], l[3]));
        }
        for (TFigure* f : lines)
            for (const TDoublePoint& e : {f->GetPointAt(1), f->GetPointAt(2)})
                EXPECT_LT(std::min(NearestOf(all, e), NearestOf(ends, e)), 1e-3) << e.X << ", " << e.Y;
        EXPECT_EQ(D().Model().CheckFigureReferences(), "");
    }
}

} // namespace
} // namespace orvane::test
