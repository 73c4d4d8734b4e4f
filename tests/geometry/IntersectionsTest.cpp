/*
 * Checks hit tests, intersections of lines, circles, ellipses, Bezier curves and rectangles, and
 * hit regions against results worked out by hand. The tests loop over local tables and stream a
 * label or the inputs into the failure message, so a failing row can be told from its neighbours.
 * Outputs are preset to markers such as -99, or a count of -1, to show whether a call wrote them.
 * Crossings are compared by position in the output, so their order is part of what is checked.
 * Regions are deleted by the test that asked for them.
 */
#include "geometry/Intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

using namespace orvane;
using std::numbers::pi;

namespace {

// Compares X and Y only; a caller that cares about Z checks it separately. The finite check prints
// both coordinates together, which makes an infinite or NaN result easy to tell from a point that
// is merely misplaced.
void ExpectPoint(const TDoublePoint& got, double x, double y, double eps = 1e-6)
{
    EXPECT_TRUE(std::isfinite(got.X) && std::isfinite(got.Y)) << got.X << "," << got.Y;
    EXPECT_NEAR(got.X, x, eps);
    EXPECT_NEAR(got.Y, y, eps);
}

// Arch: x = 30t² - 20t³, y = 30t(1 - t).
const TDoublePoint A0{0, 0}, A1{0, 10}, A2{10, 10}, A3{10, 0};

} // namespace

TEST(Intersections, PointNearSegment)
{
    // A point has to pass two conditions: lie in the segment's box grown by the tolerance, and lie
    // close enough to the line itself. The row (5, 1.0) is near enough to the line but fails the
    // box, which ends at Y = 0.1. The last row is 3/√2 = 2.12 from the line, more than the
    // tolerance or the allowance taken alone, and still counts as near.
    const struct {
        TDoublePoint a, b, p;
        double tol;
        int allowance;
        bool near;
    } cases[] = {
        {{5, 5}, {5, 5}, {6.1, 5}, 0.1, 1, true},   // a point segment: a box of Tol + Allowance
        {{5, 5}, {5, 5}, {6.2, 5}, 0.1, 1, false},
        {{0, 0}, {10, 0}, {5, 1.0}, 0.1, 1, false}, // near the line, outside the box grown by Tol
        {{0, 0}, {10, 0}, {5, 0.05}, 0.1, 1, true},
        {{0, 0}, {10, 0}, {10.05, 0}, 0.1, 1, true},
        {{0, 0}, {10, 0}, {10.2, 0}, 0.1, 1, false},
        {{0, 0}, {10, 10}, {5, 6}, 0.1, 1, true},   // 0.707 from the line, inside the box
        {{0, 0}, {10, 10}, {5, 7}, 0.1, 1, false},  // 1.414 from the line
        {{0, 0}, {10, 10}, {3, 6}, 2.0, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointNearSegment(c.a, c.b, c.p, c.tol, c.allowance), c.near) << c.p.X << "," << c.p.Y;

    // The corners come in any order and the result is sorted. In the second call Y runs from 5
    // down to 2, so the rectangle spans 2 - 0.5 = 1.5 to 5 + 0.5 = 5.5.
    EXPECT_EQ(InflatedRect(10, 10, 0, 0, 1), DoubleRect(-1, -1, 11, 11));
    EXPECT_EQ(InflatedRect(0, 5, 4, 2, 0.5), DoubleRect(-0.5, 1.5, 4.5, 5.5));
}

TEST(Intersections, PointOnCircleEllipseArc)
{
    // The band around the radius is half a unit wide on both sides, closed inside and open
    // outside: for radius 10, a distance of 9.5 is on the circle and 10.5 is not. The point (7, 7)
    // is at 9.899. A zero radius has no points on it, not even its own centre.
    const struct {
        double px, py, r;
        bool on;
    } circles[] = {
        {10.4, 0, 10, true}, {10.5, 0, 10, false}, {0, 9.5, 10, true}, {0, 9.4, 10, false},
        {7, 7, 10, true},    {0, 0, 0, false},
    };
    // The table is written for a centre at the origin; point and centre are shifted by the same
    // (3, -2), so a calculation that ignores the centre fails.
    for (const auto& c : circles)
        EXPECT_EQ(IsPointOnCircle(c.px + 3, c.py - 2, 3, -2, c.r), c.on) << c.px << "," << c.py;

    // A turn of π/2 swaps the roles of the radii: (0, 10) is off the upright ellipse of 10 by 5
    // but on the turned one, and (10, 0) the reverse. A zero radius gives false.
    const struct {
        double px, py, rx, ry, angle;
        bool on;
    } ellipses[] = {
        {10, 0, 10, 5, 0, true},       {0, 5, 10, 5, 0, true},      {0, 10, 10, 5, 0, false},
        {0, 10, 10, 5, pi / 2, true},  {10, 0, 10, 5, pi / 2, false}, {1, 0, 0, 5, 0, false},
    };
    for (const auto& c : ellipses)
        EXPECT_EQ(IsPointOnEllipse(c.px + 1, c.py + 1, 1, 1, c.rx, c.ry, c.angle), c.on) << c.px << "," << c.py;

    // The point of the circle of radius 10 at 45 degrees, (7.07, 7.07), which is the middle of the
    // arc from 0 to π/2.
    const double s = 10 * std::sqrt(0.5);
    // The style decides which straight edges count besides the curve: the two radii for a pie, the
    // chord for a chord, none for an open arc. Arcs run counter-clockwise from start to end, so
    // π/2 to 0 passes through π and takes in (-10, 0), while 0 to π/2 does not.
    const struct {
        TDoublePoint pt;
        TArcStyle style;
        double start, end;
        bool on;
    } arcs[] = {
        {{5, 0}, asPie, 0, pi / 2, true},     // on the radius to the start point
        {{5, 0}, asOpen, 0, pi / 2, false},
        {{5, 0}, asChord, 0, pi / 2, false},
        {{0, 5}, asPie, 0, pi / 2, true},     // on the radius to the end point
        {{5, 5}, asChord, 0, pi / 2, true},   // on the chord
        {{5, 5}, asPie, 0, pi / 2, false},
        {{s, s}, asOpen, 0, pi / 2, true},    // on the curve
        {{-10, 0}, asOpen, 0, pi / 2, false}, // on the circle, off the arc
        {{-10, 0}, asOpen, pi / 2, 0, true},  // the other three quarters
        {{10.4, 0}, asOpen, 1, 1, true},      // equal angles: the whole circle by the band test
        {{0, 0}, asOpen, 1, 1, false},
    };
    for (const auto& c : arcs)
        EXPECT_EQ(IsPointOnArc(c.pt, {0, 0}, c.style, 10, c.start, c.end), c.on)
            << c.pt.X << "," << c.pt.Y << " style " << int(c.style);
}

TEST(Intersections, Lines)
{
    // With infinite set, a meeting point outside the segments counts; without it, the point must
    // lie on both. For example y = x and y = 5 - x meet at (2.5, 2.5), past the end of the first
    // segment and before the start of the second. The shared end rows also pin which ends are
    // compared: A2 = B1 is not reported even with acceptSharedEnds, whereas A1 = B2 is reported
    // only with it.
    const struct {
        const char* what;
        TDoublePoint a1, a2, b1, b2;
        bool infinite, acceptSharedEnds;
        bool found;
        TDoublePoint p;
    } cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, false, false, true, {5, 5}},
        {"off the second segment", {0, 5}, {10, 5}, {20, 0}, {20, 10}, false, false, false, {}},
        {"as lines", {0, 5}, {10, 5}, {20, 0}, {20, 10}, true, false, true, {20, 5}},
        {"lines meet beyond both", {0, 0}, {1, 1}, {5, 0}, {6, -1}, false, false, false, {}},
        {"lines meet beyond both, infinite", {0, 0}, {1, 1}, {5, 0}, {6, -1}, true, false, true, {2.5, 2.5}},
        {"shared end", {0, 0}, {10, 10}, {10, 10}, {20, 0}, false, true, false, {}},
        {"shared end A1 = B2 refused", {10, 10}, {0, 0}, {20, 0}, {10, 10}, false, false, false, {}},
        {"shared end A1 = B2 accepted", {10, 10}, {0, 0}, {20, 0}, {10, 10}, false, true, true, {10, 10}},
        {"parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, true, false, false, {}},
        {"two vertical lines", {1, 0}, {1, 5}, {2, 0}, {2, 5}, true, false, false, {}},
        {"collinear, touching ends", {0, 0}, {5, 5}, {5, 5}, {9, 9}, true, false, true, {5, 5}},
        {"degenerate line with a shared end", {1, 1}, {1, 1}, {1, 1}, {5, 5}, true, false, true, {1, 1}},
        // A horizontal line on Y = 0 is not the vertical marker.
        {"X axis and oblique", {-10, 0}, {10, 0}, {0, -5}, {5, 5}, false, false, true, {2.5, 0}},
        {"oblique and X axis", {0, -5}, {5, 5}, {-10, 0}, {10, 0}, false, false, true, {2.5, 0}},
        {"X axis and vertical", {-10, 0}, {10, 0}, {3, -5}, {3, 5}, false, false, true, {3, 0}},
        {"vertical and X axis", {3, -5}, {3, 5}, {-10, 0}, {10, 0}, false, false, true, {3, 0}},
        {"X axis and horizontal", {-10, 0}, {10, 0}, {-10, 2}, {10, 2}, true, false, false, {}},
        {"vertical and oblique", {4, -10}, {4, 10}, {0, 0}, {10, 5}, false, false, true, {4, 2}},
    };
    for (const auto& c : cases) {
        // Z starts at 7 so that a result which leaves the old Z in place is noticed; a found point
        // must have Z = 0. When nothing is found the contents of p are left unchecked.
        TDoublePoint p{-99, -99, 7};
        EXPECT_EQ(IntersectLines(c.a1, c.a2, c.b1, c.b2, p, c.infinite, c.acceptSharedEnds), c.found) << c.what;
        if (c.found) {
            ExpectPoint(p, c.p.X, c.p.Y, 1e-4);
            EXPECT_EQ(p.Z, 0) << c.what;
        }
    }
}

TEST(Intersections, LineAndCircle)
{
    // The circle has radius 10 about the origin. Of two crossings the one farther along from a to
    // b comes first, hence (10, 0) before (-10, 0) and (6, 8) before (6, -8). A crossing exactly
    // at the segment's end b is dropped, and the one that remains moves into p1. Points 0.01 apart
    // are treated as coincident and give no line.
    const struct {
        const char* what;
        TDoublePoint a, b;
        bool infinite;
        bool found;
        int count;
        TDoublePoint p1, p2;
    } cases[] = {
        {"through", {-20, 0}, {20, 0}, false, true, 2, {10, 0}, {-10, 0}},
        {"end on the circle", {-20, 0}, {10, 0}, false, true, 1, {-10, 0}, {}},
        {"vertical", {6, -20}, {6, 20}, false, true, 2, {6, 8}, {6, -8}},
        {"tangent", {-20, 10}, {20, 10}, false, true, 1, {0, 10}, {}},
        {"miss", {-20, 20}, {20, 20}, true, false, 0, {}, {}},
        {"segment inside", {-5, 0}, {5, 0}, false, false, 0, {}, {}},
        {"segment inside, as a line", {-5, 0}, {5, 0}, true, true, 2, {10, 0}, {-10, 0}},
        {"segment outside", {12, 0}, {20, 0}, false, false, 0, {}, {}},
        {"coincident points", {3, 4}, {3, 4}, true, false, 0, {}, {}},
        {"coincident at the centre", {0, 0}, {0, 0}, true, false, 0, {}, {}},
        {"nearly coincident", {3, 4}, {3.01, 4}, true, false, 0, {}, {}},
    };
    for (const auto& c : cases) {
        TDoublePoint p1{-99, -99}, p2{-99, -99};
        // A count of -1 cannot be a valid answer, so the check below proves that the count is also
        // written when there is no crossing.
        int count = -1;
        EXPECT_EQ(IntersectLineCircle(c.a, c.b, {0, 0}, 10, p1, p2, count, c.infinite), c.found) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        // Only as many points as were counted are compared; p2 is not looked at after a single
        // crossing.
        if (c.count >= 1)
            ExpectPoint(p1, c.p1.X, c.p1.Y);
        if (c.count == 2)
            ExpectPoint(p2, c.p2.X, c.p2.Y);
    }
    // Off the origin.
    TDoublePoint p1, p2;
    int count;
    // A circle of radius 2 about (5, 5) reaches its highest Y at 7, so the line Y = 7 touches it
    // once, at (5, 7). An answer given relative to the centre would be (0, 2).
    ASSERT_TRUE(IntersectLineCircle({0, 7}, {10, 7}, {5, 5}, 2, p1, p2, count, false));
    EXPECT_EQ(count, 1);
    ExpectPoint(p1, 5, 7);
}

TEST(Intersections, LineAndEllipse)
{
    // On the diagonal x = y the ellipse with radii 10 and 5 gives x²/100 + x²/25 = 1, so 5x² = 100
    // and x = √20.
    const double r20 = std::sqrt(20.0);
    // Crossings follow from the ellipse equation: at X = 6, Y = 5·√(1 - 0.36) = 4. Turned by π/2
    // about (5, 5), the short radius lies along X, so the line Y = 5 is cut at 0 and 10. In that
    // row the crossing nearer to a comes first, unlike the upright rows. A line that misses the
    // ellipse by 0.0005 still counts as a tangent.
    const struct {
        const char* what;
        TDoublePoint a, b, center;
        double angle;
        bool infinite;
        int count;
        TDoublePoint p1, p2;
    } cases[] = {
        {"X axis", {-20, 0}, {20, 0}, {0, 0}, 0, false, 2, {10, 0}, {-10, 0}},
        {"vertical", {6, -20}, {6, 20}, {0, 0}, 0, false, 2, {6, 4}, {6, -4}},
        {"diagonal", {-20, -20}, {20, 20}, {0, 0}, 0, false, 2, {r20, r20}, {-r20, -r20}},
        {"turned ellipse", {-20, 5}, {20, 5}, {5, 5}, pi / 2, false, 2, {0, 5}, {10, 5}},
        {"tangent", {10, -20}, {10, 20}, {0, 0}, 0, true, 1, {10, 0}, {}},
        {"nearly tangent", {10.0005, -20}, {10.0005, 20}, {0, 0}, 0, true, 1, {10.0005, 0}, {}},
        {"half the segment", {0, 0}, {20, 0}, {0, 0}, 0, false, 1, {10, 0}, {}},
        {"miss", {-20, 6}, {20, 6}, {0, 0}, 0, true, 0, {}, {}},
        {"coincident points", {1, 1}, {1, 1}, {0, 0}, 0, true, 0, {}, {}},
    };
    for (const auto& c : cases) {
        TDoublePoint p1{-99, -99}, p2{-99, -99};
        int count = -1;
        EXPECT_EQ(IntersectLineEllipse(c.a, c.b, c.center, 10, 5, c.angle, p1, p2, count, c.infinite),
                  c.count > 0)
            << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        if (c.count >= 1)
            ExpectPoint(p1, c.p1.X, c.p1.Y, 1e-3);
        if (c.count == 2)
            ExpectPoint(p2, c.p2.X, c.p2.Y, 1e-3);
    }
    TDoublePoint p1, p2;
    int count = -1;
    // A zero radius leaves no ellipse to cross, even for an infinite line through the centre; the
    // count must then be 0 and not stay at -1.
    EXPECT_FALSE(IntersectLineEllipse({-20, 0}, {20, 0}, {0, 0}, 0, 5, 0, p1, p2, count, true));
    EXPECT_EQ(count, 0);
}

TEST(Intersections, Circles)
{
    // Centres 6 apart with radii of 5 put the crossings 3 along the centre line and √(25 - 9) = 4
    // to either side. The first point is the one to the left going from c1 to c2, seen with Y up,
    // and the order holds when the pair is turned. Circles that just touch, at distance 10 = 5 +
    // 5, count as not crossing.
    const struct {
        const char* what;
        TDoublePoint c1, c2;
        double r1, r2;
        int count;
        TDoublePoint p1, p2;
    } cases[] = {
        {"two points", {0, 0}, {6, 0}, 5, 5, 2, {3, 4}, {3, -4}},
        {"turned", {0, 0}, {0, 6}, 5, 5, 2, {-4, 3}, {4, 3}},
        {"moved", {10, 10}, {16, 10}, 5, 5, 2, {13, 14}, {13, 6}},
        {"touching outside", {0, 0}, {10, 0}, 5, 5, 0, {}, {}},
        {"apart", {0, 0}, {20, 0}, 5, 5, 0, {}, {}},
        {"concentric", {3, 3}, {3, 3}, 5, 7, 0, {}, {}},
        {"second inside the first", {0, 0}, {1, 0}, 10, 2, 0, {}, {}},
        {"first inside the second", {0, 0}, {1, 0}, 2, 10, 0, {}, {}},
    };
    for (const auto& c : cases) {
        TDoublePoint p1{-99, -99}, p2{-99, -99};
        int count = -1;
        // The first output point stands before the radii and the second after them, so swapping
        // arguments here is easy to do by mistake.
        EXPECT_EQ(IntersectCircles(c.c1, c.c2, p1, c.r1, c.r2, p2, count), c.count > 0) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        if (c.count == 2) {
            ExpectPoint(p1, c.p1.X, c.p1.Y, 1e-9);
            ExpectPoint(p2, c.p2.X, c.p2.Y, 1e-9);
        }
    }
}

TEST(Intersections, BezierAndLine)
{
    // On the arch, y = 3.75 means t(1 - t) = 0.125, so t = (1 - √0.5)/2 = 0.1464466. Put into 30t²
    // - 20t³ this gives X = 0.5806, and by symmetry the other crossing lies at 10 - X.
    const double x1 = 30 * 0.1464466 * 0.1464466 - 20 * std::pow(0.1464466, 3); // 0.5806
    // Points come in the order of the curve's parameter, so reversing the line does not reverse
    // them. A crossing exactly at a segment's end is not counted. The arch is 7.5 high, at t =
    // 0.5, which is where the vertical line X = 5 meets it and why Y = 20 misses.
    const struct {
        const char* what;
        TDoublePoint a, b;
        bool infinite;
        std::vector<TDoublePoint> points;
    } cases[] = {
        {"two crossings", {-5, 3.75}, {15, 3.75}, false, {{x1, 3.75}, {10 - x1, 3.75}}},
        {"reversed line", {15, 3.75}, {-5, 3.75}, false, {{x1, 3.75}, {10 - x1, 3.75}}},
        {"segment over one", {-5, 3.75}, {5, 3.75}, false, {{x1, 3.75}}},
        {"segment ending on one", {-5, 3.75}, {x1, 3.75}, false, {}},
        {"short segment as a line", {4, 3.75}, {5, 3.75}, true, {{x1, 3.75}, {10 - x1, 3.75}}},
        {"vertical", {5, -10}, {5, 20}, false, {{5, 7.5}}},
        {"lower level", {0, 5}, {10, 5}, false, {{1.1510, 5}, {8.8490, 5}}},
        {"miss", {-5, 20}, {15, 20}, true, {}},
    };
    for (const auto& c : cases) {
        // Five old points are put in first: a hit must replace them with exactly the crossings
        // found, and a miss must leave all five.
        TDoublePointArr points(5, TDoublePoint{-1, -1});
        int count = -1;
        const bool found = IntersectBezierLine(c.a, c.b, A0, A1, A2, A3, count, points, c.infinite);
        EXPECT_EQ(found, !c.points.empty()) << c.what;
        // This must stop the test on a mismatch, because the loop below uses the count to index
        // the expected points.
        ASSERT_EQ(count, int(c.points.size())) << c.what;
        if (count > 0) {
            ASSERT_EQ(points.size(), size_t(count)) << c.what;
            for (int i = 0; i < count; ++i)
                ExpectPoint(points[i], c.points[i].X, c.points[i].Y, 1e-3);
        } else {
            EXPECT_EQ(points.size(), 5u) << c.what; // untouched
        }
    }

    // A straight segment lying along the line touches it everywhere: no
    // crossing (rather than a walk in steps of 1e-6 over every touching parameter).
    TDoublePointArr points;
    int count = -1;
    EXPECT_FALSE(IntersectBezierLine({-5, 0}, {15, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, count, points, true));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(points.empty());
}

// A quarter circle made a Bezier segment, of radius 1 mm to 5 m, and a line
// through two of its points close together (the points worked out here from
// the Bezier form): both crossings are found, where they are, and cut
// apart however close they lie while farther than the point tolerance.
TEST(Intersections, BezierAndLineCrossingsCloseTogetherOnLargeCurves)
{
    // The factor that places the inner control points of a quarter circle of radius 1, equal to
    // 4(√2 - 1)/3.
    const double k = 0.5522847498307936;
    for (double r : {1.0, 100.0, 1000.0, 5000.0})
        for (double apart : {0.05, 0.23, 0.3, 5.0}) {
            // The second point is searched for along the same curve, so the gap cannot exceed what
            // the curve offers. This skips only 5 mm on the radius of 1 mm.
            if (apart > r)
                continue;
            SCOPED_TRACE(std::to_string(r) + " mm, crossings " + std::to_string(apart) + " mm apart");
            const TDoublePoint c0{r, 0}, c1{r, k * r}, c2{k * r, r}, c3{0, r};
            // Evaluates the curve from its Bernstein form, so the expected points do not depend on
            // the code being tested.
            auto at = [&](double t) {
                const double u = 1 - t;
                return TDoublePoint{
                    u * u * u * c0.X + 3 * u * u * t * c1.X + 3 * u * t * t * c2.X + t * t * t * c3.X,
                    u * u * u * c0.Y + 3 * u * u * t * c1.Y + 3 * u * t * t * c2.Y + t * t * t * c3.Y, 0};
            };
            const double t1 = 0.4;
            // Bisects for the parameter at which the curve is the wanted distance from the point
            // at t1. The distance grows from 0 at t1 up to the far end of the quarter, so lo stays
            // below the target and hi at or above it. The 200 halvings go on past the point where
            // a double can still change.
            double lo = t1, hi = 1;
            for (int i = 0; i < 200; ++i) {
                const double mid = (lo + hi) / 2;
                const TDoublePoint q = at(mid), p = at(t1);
                (std::hypot(q.X - p.X, q.Y - p.Y) < apart ? lo : hi) = mid;
            }
            const TDoublePoint p = at(t1), q = at(lo);
            // The two points are the distance apart from each other, so dividing by it gives a
            // unit direction.
            const double dx = (q.X - p.X) / apart, dy = (q.Y - p.Y) / apart;
            // The segment runs on by one radius past both points. Crossings at a segment's ends
            // are not counted, so the points must lie well inside it.
            const TDoublePoint a{p.X - r * dx, p.Y - r * dy}, b{q.X + r * dx, q.Y + r * dy};
            TDoublePointArr points;
            int count = 0;
            ASSERT_TRUE(IntersectBezierLine(a, b, c0, c1, c2, c3, count, points, false));
            ASSERT_EQ(count, 2);
            // The point at t1 comes first because lo is greater than t1. The tolerance grows with
            // the radius: 1e-9 for 1 mm and 5e-6 for 5000 mm.
            ExpectPoint(points[0], p.X, p.Y, 1e-9 * r);
            ExpectPoint(points[1], q.X, q.Y, 1e-9 * r);
        }
}

TEST(Intersections, Rectangles)
{
    // The function deals with one horizontal and one vertical edge, in either order. The diagonal
    // in the last row does meet the vertical edge at (5, 5), but it is not parallel to an axis and
    // gives false.
    const struct {
        TDoublePoint a, b, c, d;
        bool cross;
    } edges[] = {
        {{0, 5}, {10, 5}, {5, 0}, {5, 10}, true},
        {{5, 0}, {5, 10}, {0, 5}, {10, 5}, true},
        {{0, 5}, {10, 5}, {5, 0}, {5, 4}, false},
        {{0, 5}, {10, 5}, {5, 5}, {5, 9}, true}, // touching
        {{0, 5}, {10, 5}, {0, 6}, {10, 6}, false},
        {{0, 0}, {10, 10}, {5, 0}, {5, 10}, false},
    };
    for (const auto& c : edges)
        EXPECT_EQ(AxisEdgesCross(c.a, c.b, c.c, c.d), c.cross) << c.a.X << "," << c.a.Y << " " << c.c.X;

    // Rows appear in both orders where the answer could depend on which rectangle comes first. The
    // cross has no corner of either rectangle inside the other, so a test of corners alone would
    // miss it.
    const struct {
        TDoubleRect r1, r2;
        bool overlap;
    } rects[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true},  // a corner inside
        {{5, 5, 20, 20}, {0, 0, 10, 10}, true},
        {{0, 4, 10, 6}, {4, 0, 6, 10}, true},    // a cross without corners inside
        {{4, 0, 6, 10}, {0, 4, 10, 6}, true},
        {{0, 0, 1, 1}, {2, 2, 3, 3}, false},
        {{0, 0, 1, 1}, {1, 1, 3, 3}, true},      // touching corners
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},    // contained
        {{10, 10, 0, 0}, {5, 5, 20, 20}, true},  // R1 not normalised
        {{0, 0, 10, 10}, {11, 0, 12, 10}, false},
    };
    for (const auto& c : rects)
        EXPECT_EQ(DoubleRectsIntersect(c.r1, c.r2), c.overlap)
            << c.r1.Left << "," << c.r1.Top << " / " << c.r2.Left << "," << c.r2.Top;
}

TEST(Intersections, HitRegions)
{
    // The region is a narrow band around the segment: it takes in points about one unit to the
    // side or past an end, and excludes those 3 units to the side or 4 past an end. The second row
    // is the first one reversed and must give the same answers.
    const struct {
        TDoublePoint a, b;
        TPoint in[3], out[3];
    } segments[] = {
        {{10, 10}, {30, 10}, {{20, 10}, {9, 10}, {31, 11}}, {{20, 13}, {5, 10}, {34, 10}}},
        {{30, 10}, {10, 10}, {{20, 10}, {9, 10}, {31, 11}}, {{20, 13}, {5, 10}, {34, 10}}},
        {{10, 10}, {10, 30}, {{10, 20}, {11, 9}, {9, 31}}, {{13, 20}, {10, 5}, {10, 34}}},
        {{0, 0}, {20, 20}, {{10, 10}, {11, 10}, {-1, -1}}, {{10, 15}, {-4, -4}, {24, 24}}},
        {{0, 20}, {20, 0}, {{10, 10}, {20, 1}, {1, 20}}, {{15, 15}, {24, -4}, {5, 5}}},
    };
    for (const auto& c : segments) {
        HRGN rgn = SegmentHitRegion(c.a, c.b);
        ASSERT_NE(rgn, 0u);
        for (const TPoint& p : c.in)
            EXPECT_TRUE(PtInRegion(rgn, p.X, p.Y)) << c.a.X << "," << c.a.Y << " at " << p.X << "," << p.Y;
        for (const TPoint& p : c.out)
            EXPECT_FALSE(PtInRegion(rgn, p.X, p.Y)) << c.a.X << "," << c.a.Y << " at " << p.X << "," << p.Y;
        // The handle belongs to the caller, and deleting it must succeed.
        EXPECT_TRUE(DeleteRgn(rgn));
    }

    // Far-off ends are cut at the edge of any device surface: the band keeps
    // its place near the origin and the region stays small.
    const struct {
        TDoublePoint a, b;
        TPoint in, out;
    } far[] = {
        {{0, 0}, {1e9, 1e9}, {8000, 8001}, {1000, 1010}},
        {{-1e9, 300}, {1e9, 300}, {-8000, 301}, {0, 305}},
        {{500, -1e12}, {500, 1e12}, {499, 5000}, {505, 0}},
    };
    for (const auto& c : far) {
        HRGN rgn = SegmentHitRegion(c.a, c.b);
        EXPECT_TRUE(PtInRegion(rgn, c.in.X, c.in.Y)) << c.b.X;
        EXPECT_FALSE(PtInRegion(rgn, c.out.X, c.out.Y)) << c.b.X;
        // The bounding box proves that the region was cut to ±8192; the points above only prove
        // that the band kept its direction.
        TRect box;
        GetRgnBox(rgn, box);
        EXPECT_GE(box.Left, -8192);
        EXPECT_GE(box.Top, -8192);
        EXPECT_LE(box.Right, 8192);
        EXPECT_LE(box.Bottom, 8192);
        EXPECT_TRUE(DeleteRgn(rgn));
    }
    // An infinite end has no direction to follow. The result is still a handle that can be
    // deleted, but it does not contain the finite end.
    HRGN nowhere = SegmentHitRegion({0, 0}, {std::numeric_limits<double>::infinity(), 5});
    EXPECT_FALSE(PtInRegion(nowhere, 0, 0));
    EXPECT_TRUE(DeleteRgn(nowhere));

    // Turned rectangles.
    HRGN upright = RectHitRegion({10, 10}, 20, 10, 0);
    EXPECT_TRUE(PtInRegion(upright, 15, 15));
    EXPECT_TRUE(PtInRegion(upright, 28, 18));
    EXPECT_FALSE(PtInRegion(upright, 15, 25));
    EXPECT_FALSE(PtInRegion(upright, 5, 15));
    // The rectangle turns about its given corner (10, 10), not about its centre. The width of 20
    // then runs along +Y and the height of 10 along -X, so it covers X from 0 to 10 and Y from 10
    // to 30.
    HRGN turned = RectHitRegion({10, 10}, 20, 10, pi / 2);
    EXPECT_TRUE(PtInRegion(turned, 5, 25));
    EXPECT_FALSE(PtInRegion(turned, 15, 15));
    EXPECT_FALSE(PtInRegion(turned, 5, 5));
    TRect box;
    GetRgnBox(turned, box);
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 10);
    EXPECT_TRUE(DeleteRgn(upright));
    EXPECT_TRUE(DeleteRgn(turned));
}

TEST(Intersections, DegenerateInputsEndWithoutHarm)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Squaring -1e-300 underflows to 0 and squaring 1e300 overflows to infinity, so these finite
    // values reach the same edge cases as the zero and the infinities.
    const double values[] = {0, -1e-300, 1e300, inf, -inf, nan};
    for (double v : values) {
        const TDoublePoint p{v, 1}, q{2, v}, z{0, 0};
        TDoublePoint p1, p2;
        int count = -1;
        TDoublePointArr pts;
        // Results are dropped here and in the calls below that return no count: what matters is
        // that the calls come back.
        PointNearSegment(p, q, z, v, 1);
        IsPointOnCircle(v, 0, 0, 0, v);
        IsPointOnEllipse(v, 0, 0, 0, v, 1, v);
        IsPointOnArc(p, z, asPie, v, 0, v);
        IntersectLines(p, q, z, p, p1, false, false);
        IntersectLineCircle(p, q, z, v, p1, p2, count, true);
        EXPECT_GE(count, 0);
        IntersectLineEllipse(p, q, z, v, 1, v, p1, p2, count, true);
        EXPECT_GE(count, 0);
        IntersectCircles(p, q, p1, v, 1, p2, count);
        EXPECT_GE(count, 0);
        IntersectBezierLine(p, q, z, p, q, z, count, pts, true);
        // The list starts empty in each round, so a miss that leaves it alone agrees with a count
        // of 0.
        EXPECT_EQ(size_t(count), pts.size());
        DoubleRectsIntersect({v, 0, 1, v}, {0, 0, 1, 1});
        HRGN a = SegmentHitRegion(p, q);
        HRGN b = RectHitRegion(p, v, 1, v);
        DeleteRgn(a);
        DeleteRgn(b);
    }
}
