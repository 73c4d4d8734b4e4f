#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace orvane;
using std::numbers::pi;

namespace {

// x = 3t, y = 0.
const TDoublePoint S0{0, 0}, S1{1, 0}, S2{2, 0}, S3{3, 0};
// An arch: x = 30t² - 20t³, y = 30t(1 - t); top (5, 7.5) at t = 0.5.
const TDoublePoint A0{0, 0}, A1{0, 10}, A2{10, 10}, A3{10, 0};

TDoublePoint ArchAt(double t)
{
    return {30 * t * t - 20 * t * t * t, 30 * t * (1 - t), 0};
}

void ExpectPoint(const TDoublePoint& got, double x, double y, double eps = 1e-9)
{
    EXPECT_NEAR(got.X, x, eps);
    EXPECT_NEAR(got.Y, y, eps);
}

} // namespace

TEST(Bezier, EvaluationAndRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double t;
        TDoublePoint r;
    } cases[] = {
        {0, A0}, {1, A3}, {0.5, {5, 7.5, 0}}, {0.25, ArchAt(0.25)},
        {1.5, {0, 0, 0}}, {-0.01, {0, 0, 0}}, {nan, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TDoublePoint r{9, 9, 9};
        BezierPoint(A0, A1, A2, A3, c.t, r);
        ExpectPoint(r, c.r.X, c.r.Y);
        EXPECT_EQ(r.Z, 0);
    }
    TDoublePoint r;
    BezierPointAtStep(A0, A1, A2, A3, 250, 500, r);
    ExpectPoint(r, 5, 7.5);
    BezierPointAtStep(A0, A1, A2, A3, 3, 0, r); // no steps: no point, no division by zero
    EXPECT_EQ(r, (TDoublePoint{0, 0, 0}));
}

TEST(Bezier, PointOnSegmentAndChain)
{
    const struct {
        TDoublePoint pt;
        bool hit;
    } cases[] = {
        {{1.5, 0.3}, true}, // the bound is inclusive
        {{1.5, 0.31}, false},
        {{-0.3, 0}, true},
        {{3.31, 0}, false},
        {{2.2, -0.1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPointOnBezier(S0, S1, S2, S3, c.pt), c.hit) << c.pt.X << "," << c.pt.Y;

    const TDoublePointArr chain = {S0, S1, S2, S3, {3, 1}, {3, 2}, {3, 3}};
    EXPECT_TRUE(IsPointOnBezierChain(chain, {3.1, 2.5}));  // second segment
    EXPECT_FALSE(IsPointOnBezierChain(chain, {1.5, 2.5}));
    // An incomplete last segment is not tested.
    const TDoublePointArr partial = {S0, S1, S2, S3, {3, 1}, {3, 2}};
    EXPECT_FALSE(IsPointOnBezierChain(partial, {3.1, 1.5}));
    EXPECT_TRUE(IsPointOnBezierChain(partial, {1, 0}));
    EXPECT_FALSE(IsPointOnBezierChain({S0, S1, S2}, {1, 0}));
    EXPECT_FALSE(IsPointOnBezierChain({}, {0, 0}));
}

TEST(Bezier, Extents)
{
    double minX, minY, maxX, maxY;
    GetBezierExtents(A0, A1, A2, A3, minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 10);
    EXPECT_DOUBLE_EQ(minY, 0);
    EXPECT_NEAR(maxY, 7.5, 1e-12);

    GetChainExtents({A0, A1, A2, A3, {10, -4}, {12, -4}, {12, 0}}, minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 12);
    EXPECT_NEAR(minY, -3, 1e-12);
    EXPECT_NEAR(maxY, 7.5, 1e-12);

    minX = minY = maxX = maxY = 42;
    GetChainExtents({}, minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 42);
    EXPECT_EQ(maxY, 42);
}

// The extents come from a few samples found from the curve's turning
// points; they must be the very values that reading all 501 samples gives,
// for arches, loops, cusps, straight and point-like segments at any scale
// and place (random curves from a fixed seed, and the arcs of a circle).
TEST(Bezier, ExtentsEqualEverySampleRead)
{
    auto everySample = [](const TDoublePoint (&p)[4], double& minX, double& minY, double& maxX, double& maxY) {
        minX = maxX = p[0].X;
        minY = maxY = p[0].Y;
        for (int i = 0; i <= 500; ++i) {
            TDoublePoint s;
            BezierPointAtStep(p[0], p[1], p[2], p[3], i, 500, s);
            minX = std::min(minX, s.X);
            maxX = std::max(maxX, s.X);
            minY = std::min(minY, s.Y);
            maxY = std::max(maxY, s.Y);
        }
    };
    std::vector<std::array<TDoublePoint, 4>> curves = {
        {A0, A1, A2, A3}, {S0, S1, S2, S3}, {S0, S0, S0, S0}, {S3, S0, S3, S0}, // arch, line, point, back and forth
        {TDoublePoint{1, 1}, {1, 1}, {5, 5}, {5, 5}},                            // flat ends
        {TDoublePoint{0, 0}, {10, 10}, {0, 10}, {10, 0}},                        // a loop
        {TDoublePoint{0, 0}, {10, 10}, {-10, 10}, {0, 0}},                       // a cusp back to the start
        {TDoublePoint{1e6, 1e6}, {1e6 + 1e-3, 1e6}, {1e6, 1e6 + 1e-3}, {1e6, 1e6}}, // tiny far away
    };
    std::mt19937 random(1234);
    for (int i = 0; i < 3000; ++i) {
        const double place = std::pow(10.0, std::uniform_real_distribution<double>(-3, 6)(random));
        const double size = std::pow(10.0, std::uniform_real_distribution<double>(-4, 3)(random));
        std::uniform_real_distribution<double> at(-place, place), step(-size, size);
        const TDoublePoint start{at(random), at(random)};
        std::array<TDoublePoint, 4> c{start, start, start, start};
        for (int k = 1; k < 4; ++k)
            c[size_t(k)] = {start.X + step(random), start.Y + step(random)};
        if (i % 7 == 0)
            c[2] = c[1]; // a double control point
        curves.push_back(c);
    }
    for (int n = 0; n < 360; n += 7) {
        T2DPointArray arc;
        EllipseArcToBezier(arc, 500 + n, 300, 7, 7, 0, n * pi / 180, (n + 170) * pi / 180);
        for (size_t k = 0; k + 3 < arc.size(); k += 3)
            curves.push_back({TDoublePoint{arc[k].X, arc[k].Y}, {arc[k + 1].X, arc[k + 1].Y},
                              {arc[k + 2].X, arc[k + 2].Y}, {arc[k + 3].X, arc[k + 3].Y}});
    }
    for (const auto& c : curves) {
        const TDoublePoint p[4] = {c[0], c[1], c[2], c[3]};
        double minX, minY, maxX, maxY, wantMinX, wantMinY, wantMaxX, wantMaxY;
        GetBezierExtents(p[0], p[1], p[2], p[3], minX, minY, maxX, maxY);
        everySample(p, wantMinX, wantMinY, wantMaxX, wantMaxY);
        ASSERT_EQ(minX, wantMinX) << p[0].X << " " << p[1].X << " " << p[2].X << " " << p[3].X;
        ASSERT_EQ(maxX, wantMaxX) << p[0].X << " " << p[1].X << " " << p[2].X << " " << p[3].X;
        ASSERT_EQ(minY, wantMinY) << p[0].Y << " " << p[1].Y << " " << p[2].Y << " " << p[3].Y;
        ASSERT_EQ(maxY, wantMaxY) << p[0].Y << " " << p[1].Y << " " << p[2].Y << " " << p[3].Y;
    }
}

TEST(Bezier, ArcExtentsWithClosingLines)
{
    const double r = 10 * std::sqrt(0.5);
    const struct {
        TArcStyle style;
        double rx, ry, start, end, rotation;
        double minX, minY, maxX, maxY;
    } cases[] = {
        {asPie, 10, 10, 0, pi / 2, 0, 0, 0, 10, 10},
        {asOpen, 10, 10, 0, pi / 2, 0, 0, 0, 10, 10},
        {asOpen, 10, 10, pi / 4, 3 * pi / 4, 0, -r, r, r, 10},
        {asChord, 10, 10, pi / 4, 3 * pi / 4, 0, -r, r, r, 10},
        {asPie, 10, 10, pi / 4, 3 * pi / 4, 0, -r, 0, r, 10}, // the pie reaches the centre
        {asOpen, 10, 5, 0, 0, pi / 2, -5, -10, 5, 10},         // a turned full ellipse
    };
    for (const auto& c : cases) {
        double minX = 99, minY = 99, maxX = 99, maxY = 99;
        GetArcExtents({0, 0}, c.style, maxX, c.rx, c.ry, c.start, c.end, c.rotation, maxY, minX, minY);
        EXPECT_NEAR(minX, c.minX, 1e-6) << int(c.style) << " " << c.start;
        EXPECT_NEAR(minY, c.minY, 1e-6) << int(c.style) << " " << c.start;
        EXPECT_NEAR(maxX, c.maxX, 1e-6) << int(c.style) << " " << c.start;
        EXPECT_NEAR(maxY, c.maxY, 1e-6) << int(c.style) << " " << c.start;
    }
    double minX = 99, minY = 99, maxX = 99, maxY = 99;
    GetArcExtents({0, 0}, asPie, maxX, 10, 10, 0, 1e-14, 0, maxY, minX, minY); // no chain: untouched
    EXPECT_EQ(minX, 99);
    EXPECT_EQ(maxY, 99);
}

// The box of an arc is the box of the arc itself: every point of it lies
// inside, and each side touches it. The arcs here are turned, flattened,
// mirrored (negative radii), with pies and chords, and the drawn chain's box
// agrees to within the chain's own small error.
TEST(Bezier, ArcExtentsAreTheArcsOwn)
{
    std::mt19937 random(48);
    std::uniform_real_distribution<double> angle(-7, 7), radius(-30, 30);
    const TArcStyle styles[] = {asOpen, asPie, asChord};
    for (int k = 0; k < 300; ++k) {
        const double rx = radius(random), ry = k % 3 == 0 ? rx : radius(random);
        const double start = angle(random), end = k % 7 == 0 ? start : angle(random), rotation = angle(random);
        const TArcStyle style = styles[k % 3];
        const TDoublePoint centre{3, -4};
        SCOPED_TRACE(testing::Message() << rx << " " << ry << " " << start << " " << end << " " << rotation << " "
                                        << int(style));
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        GetArcExtents(centre, style, maxX, rx, ry, start, end, rotation, maxY, minX, minY);
        // The arc over the same parameter angles as its drawn chain.
        double from = 0, sweep = 0;
        const double a = rx != ry ? EllipseParameterAngle(start, rx, ry) : start;
        const double b = rx != ry ? EllipseParameterAngle(end, rx, ry) : end;
        ASSERT_TRUE(UnitArcSweep(a, b, from, sweep));
        double x0 = centre.X, y0 = centre.Y, x1 = centre.X, y1 = centre.Y;
        bool first = style != asPie;
        const int n = 20000;
        for (int i = 0; i <= n; ++i) {
            const double t = from + sweep * i / n;
            const double u = rx * std::cos(t), v = ry * std::sin(t);
            const double x = centre.X + u * std::cos(rotation) - v * std::sin(rotation);
            const double y = centre.Y + u * std::sin(rotation) + v * std::cos(rotation);
            if (first) {
                x0 = x1 = x;
                y0 = y1 = y;
                first = false;
            }
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        const double r = std::max(std::fabs(rx), std::fabs(ry));
        EXPECT_NEAR(minX, x0, 1e-6 * r);
        EXPECT_NEAR(maxX, x1, 1e-6 * r);
        EXPECT_NEAR(minY, y0, 1e-6 * r);
        EXPECT_NEAR(maxY, y1, 1e-6 * r);
        EXPECT_LE(minX, x0 + 1e-12);
        EXPECT_GE(maxX, x1 - 1e-12);
        EXPECT_LE(minY, y0 + 1e-12);
        EXPECT_GE(maxY, y1 - 1e-12);
        T2DPointArray chain;
        EllipseArcToBezier(chain, centre.X, centre.Y, rx, ry, rotation, start, end);
        double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        GetChainExtents(ClosedArcChain(chain, centre, style), c0, c1, c2, c3);
        EXPECT_NEAR(minX, c0, 3e-4 * r);
        EXPECT_NEAR(minY, c1, 3e-4 * r);
        EXPECT_NEAR(maxX, c2, 3e-4 * r);
        EXPECT_NEAR(maxY, c3, 3e-4 * r);
    }
}

TEST(Bezier, ScanModes)
{
    const struct {
        int mode;
        TDoublePoint target;
        int result;
        double tStart, tEnd;
    } cases[] = {
        {sbX, {1.5, 7}, 1, 0.5, 1},              // exact sample
        {sbX, {1.0, 7}, 2, 0.332, 0.334},        // bracket
        {sbY, {1.0, 5}, 0, 0, 1},                // never crosses Y = 5
        {sbBoth, {1.5, 0}, 1, 0.5, 1},
        {sbBoth, {1.0, 0.5}, 0, 0, 1},           // X crosses, Y never
    };
    for (const auto& c : cases) {
        double tStart = 0, tEnd = 1;
        EXPECT_EQ(ScanBezier(S0, S1, S2, S3, tEnd, tStart, c.mode, c.target), c.result) << c.mode;
        EXPECT_NEAR(tStart, c.tStart, 1e-12) << c.mode;
        EXPECT_NEAR(tEnd, c.tEnd, 1e-12) << c.mode;
    }
}

TEST(Bezier, ParameterSearch)
{
    const double t1 = (1 - std::sqrt(0.5)) / 2; // first crossing of Y = 3.75
    const struct {
        TDoublePoint a, b;
        double t;
    } lines[] = {
        {{5, -10}, {5, 20}, 0.5},
        {{5, 20}, {5, -10}, 0.5},
        {{-5, 3.75}, {15, 3.75}, t1},
        {{15, 3.75}, {-5, 3.75}, t1},     // the first crossing along the curve, whatever the line's direction
        {{5, -10}, {5, -5}, -1},          // the crossing is off the segment AB
        {{-5, 20}, {15, 20}, -1},         // no crossing
    };
    for (const auto& c : lines) {
        const double t = BezierLineParam(A0, A1, A2, A3, c.a, c.b);
        if (c.t < 0)
            EXPECT_EQ(t, -1) << c.a.X << "," << c.a.Y;
        else
            EXPECT_NEAR(t, c.t, 2e-6) << c.a.X << "," << c.a.Y;
    }

    EXPECT_DOUBLE_EQ(BezierPointParam(S0, S1, S2, S3, {1.5, 0}), 0.5);
    // Points on the curve, on and between the sample grids of the passes.
    for (double t : {0.3, 0.3001, 0.123457, 0.9})
        EXPECT_NEAR(BezierPointParam(A0, A1, A2, A3, ArchAt(t)), t, 2e-6) << t;
    EXPECT_EQ(BezierPointParam(A0, A1, A2, A3, {5, 2}), -1);
}

// The zeros of a cubic given by its Bezier coefficients, from cubics made
// from their roots: each root inside 0 ... 1 once, in order, however close
// to the next, whatever the cubic's size; roots at the ends exactly.
TEST(Bezier, ZerosOfACubicEachOnce)
{
    const struct {
        const char* what;
        double roots[3];
        std::vector<double> inside;
        double tolerance;
    } cases[] = {
        {"three inside", {0.2, 0.5, 0.8}, {0.2, 0.5, 0.8}, 1e-12},
        {"two a ten-millionth apart", {0.4, 0.4 + 1e-7, 0.9}, {0.4, 0.4 + 1e-7, 0.9}, 1e-8},
        {"one inside", {-2, 0.3, 1.5}, {0.3}, 1e-12},
        {"at both ends", {0, 0.5, 1}, {0, 0.5, 1}, 1e-15},
        {"none inside", {1.2, 1.5, 2}, {}, 0},
    };
    for (const auto& c : cases)
        for (double k : {1e-3, 1.0, -1.0, 1e4}) {
            SCOPED_TRACE(std::string(c.what) + ", times " + std::to_string(k));
            const double a = c.roots[0], b = c.roots[1], r = c.roots[2];
            // k (t - a)(t - b)(t - r) in powers of t, then as Bezier coefficients.
            const double p3 = k, p2 = -k * (a + b + r), p1 = k * (a * b + b * r + r * a), p0 = -k * a * b * r;
            const double d0 = p0, d1 = p0 + p1 / 3, d2 = p0 + 2 * p1 / 3 + p2 / 3, d3 = p0 + p1 + p2 + p3;
            std::vector<double> found{99};
            BezierZeros(d0, d1, d2, d3, found);
            ASSERT_EQ(found.size(), c.inside.size());
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_NEAR(found[i], c.inside[i], c.tolerance) << i;
        }
    // Nothing but zero: no parameter stands out.
    std::vector<double> found{99};
    BezierZeros(0, 0, 0, 0, found);
    EXPECT_TRUE(found.empty());
    // A cubic that stays above zero.
    BezierZeros(1, 0.5, 0.5, 1, found);
    EXPECT_TRUE(found.empty());
}

// The parameter of the nearest point: on the arch at its own parameters,
// and off it, at the top.
TEST(Bezier, NearestParameter)
{
    for (double t : {0.0, 0.3, 0.5, 0.77, 1.0})
        EXPECT_NEAR(BezierNearestParam(A0, A1, A2, A3, ArchAt(t)), t, 1e-9) << t;
    // Off the curve the distance is flat about its lowest point.
    EXPECT_NEAR(BezierNearestParam(A0, A1, A2, A3, {5, 8.5}), 0.5, 1e-7);
    EXPECT_NEAR(BezierNearestParam(A0, A1, A2, A3, {-3, -1}), 0, 1e-7);
    // Every crossing with a line, as parameters: the level line y = 6.825
    // meets 30t(1 - t) at t = 0.35 and 0.65.
    std::vector<double> params;
    BezierLineParams(A0, A1, A2, A3, {-2, 6.825}, {12, 6.825}, params);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_NEAR(params[0], 0.35, 1e-12);
    EXPECT_NEAR(params[1], 0.65, 1e-12);
    BezierLineParams(A0, A1, A2, A3, {1, 1}, {1, 1}, params);
    EXPECT_TRUE(params.empty());
}

TEST(Bezier, Split)
{
    TDoublePoint q1, r1, s, r2, q3;
    ASSERT_TRUE(SplitBezier(S0, S1, S2, S3, {}, {}, 0.5, q1, r1, s, r2, q3));
    ExpectPoint(s, 1.5, 0);

    ASSERT_TRUE(SplitBezier(A0, A1, A2, A3, {}, {}, 0.5, q1, r1, s, r2, q3));
    ExpectPoint(q1, 0, 5);
    ExpectPoint(r1, 2.5, 7.5);
    ExpectPoint(s, 5, 7.5);
    ExpectPoint(r2, 7.5, 7.5);
    ExpectPoint(q3, 10, 5);

    // T outside 0 ... 1: at the crossing with the line, or at the point.
    ASSERT_TRUE(SplitBezier(A0, A1, A2, A3, {5, -10}, {5, 20}, -1, q1, r1, s, r2, q3));
    ExpectPoint(s, 5, 7.5, 1e-4);
    EXPECT_FALSE(SplitBezier(A0, A1, A2, A3, {5, -10}, {5, -5}, 2, q1, r1, s, r2, q3));
    const TDoublePoint on = ArchAt(0.7003);
    ASSERT_TRUE(SplitBezierAtPoint(A0, A1, A2, A3, -1, on, q1, r1, s, r2, q3));
    ExpectPoint(s, on.X, on.Y, 1e-4);
    EXPECT_FALSE(SplitBezierAtPoint(A0, A1, A2, A3, 1.1, {5, 2}, q1, r1, s, r2, q3));

    // The halves trace the original curve.
    ASSERT_TRUE(SplitBezier(A0, A1, A2, A3, {}, {}, 0.4, q1, r1, s, r2, q3));
    TDoublePoint a, b;
    BezierPoint(A0, q1, r1, s, 0.5, a);
    ExpectPoint(a, ArchAt(0.2).X, ArchAt(0.2).Y);
    BezierPoint(s, r2, q3, A3, 0.5, b);
    ExpectPoint(b, ArchAt(0.7).X, ArchAt(0.7).Y);
}

TEST(Bezier, OffsetCurve)
{
    TDoublePointArr pts = {{1, 1}};
    OffsetBezier(S0, S1, S2, S3, 2, pts);
    ASSERT_EQ(pts.size(), 501u);
    ExpectPoint(pts.front(), 0, 2);
    ExpectPoint(pts.back(), 3, 2);
    for (const TDoublePoint& p : pts)
        EXPECT_NEAR(p.Y, 2, 1e-9);

    // A quarter circle of radius 10 travelled counter-clockwise: left is inwards.
    const double k = 10 * 4 * (std::sqrt(2.0) - 1) / 3;
    OffsetBezier({10, 0}, {10, k}, {k, 10}, {0, 10}, 2, pts);
    ASSERT_EQ(pts.size(), 501u);
    for (const TDoublePoint& p : pts)
        EXPECT_NEAR(std::hypot(p.X, p.Y), 8, 0.01);
    OffsetBezier({10, 0}, {10, k}, {k, 10}, {0, 10}, -2, pts);
    for (const TDoublePoint& p : pts)
        EXPECT_NEAR(std::hypot(p.X, p.Y), 12, 0.01);

    // A segment that does not move has no direction: no NaN.
    OffsetBezier({4, 4}, {4, 4}, {4, 4}, {4, 4}, 1, pts);
    ASSERT_EQ(pts.size(), 501u);
    for (const TDoublePoint& p : pts)
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
}

// The parallel curve of a segment as a few cubics: each point of the chain
// lies within the tolerance of the true parallel curve (sampled finely) and
// the chain follows it from end to end; a smooth bend needs one or two
// cubics, an S bend a few, a cusp (a bend tighter than the distance) one
// more, and only a loop tighter than the distance many.
TEST(Bezier, OffsetCurveAsAFewCubics)
{
    const double k = 10 * 4 * (std::sqrt(2.0) - 1) / 3;
    struct Case {
        const char* name;
        std::array<TDoublePoint, 4> p;
        double dist;
        size_t maxCubics;
        bool accurate; // false: a cusp, which no cubic follows
    };
    const Case cases[] = {
        {"straight", {S0, S1, S2, S3}, 2, 1, true},
        {"quarter circle, inwards", {{{10, 0}, {10, k}, {k, 10}, {0, 10}}}, 2, 1, true},
        {"quarter circle, outwards", {{{10, 0}, {10, k}, {k, 10}, {0, 10}}}, -5, 1, true},
        {"quarter circle of a large radius", {{{200, 0}, {200, 20 * k}, {20 * k, 200}, {0, 200}}}, 3, 2, true},
        {"arch", {A0, A1, A2, A3}, -1.5, 4, true},
        {"S bend (an inflection)", {{{0, 0}, {10, 10}, {20, -10}, {30, 0}}}, 1, 2, true},
        {"a control on the start", {{{0, 0}, {0, 0}, {10, 10}, {20, 0}}}, 1, 4, true},
        {"both controls on the ends", {{{0, 0}, {0, 0}, {20, 5}, {20, 5}}}, 1, 1, true},
        {"a quarter ellipse inwards past its tightest bend (a cusp)",
         {{{30, 0}, {30, 11.04}, {16.57, 20}, {0, 20}}}, 15, 4, true},
        {"a quarter circle inwards past its centre", {{{10, 0}, {10, k}, {k, 10}, {0, 10}}}, 12, 1, true},
        {"a loop tighter than the distance", {{{0, 0}, {20, 0}, {-10, 4}, {10, 4}}}, 3, 1 << MaxParallelDepth,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& [p0, p1, p2, p3] = c.p;
        TDoublePointArr chain = {{1, 1}};
        OffsetBezierCurves(p0, p1, p2, p3, c.dist, 0.01, chain);
        ASSERT_GE(chain.size(), 4u);
        ASSERT_EQ(chain.size() % 3, 1u);
        const size_t cubics = chain.size() / 3;
        EXPECT_LE(cubics, c.maxCubics);
        for (const TDoublePoint& q : chain)
            ASSERT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y));
        // The true parallel curve, finely sampled; its ends are the
        // segment's moved to the left of the way it leaves and arrives (to
        // or from the first control point apart from the end).
        std::vector<TDoublePoint> parallel;
        const int fine = 4000;
        for (int i = 0; i <= fine; ++i) {
            const double t = double(i) / fine, u = 1 - t;
            const double dx = 3 * (u * u * (p1.X - p0.X) + 2 * u * t * (p2.X - p1.X) + t * t * (p3.X - p2.X));
            const double dy = 3 * (u * u * (p1.Y - p0.Y) + 2 * u * t * (p2.Y - p1.Y) + t * t * (p3.Y - p2.Y));
            const double speed = std::hypot(dx, dy);
            if (speed == 0)
                continue;
            TDoublePoint b;
            BezierPoint(p0, p1, p2, p3, t, b);
            parallel.push_back({b.X - dy / speed * c.dist, b.Y + dx / speed * c.dist, 0});
        }
        auto moved = [&](const TDoublePoint& end, const TDoublePoint& from, const TDoublePoint& to) {
            const double length = std::hypot(to.X - from.X, to.Y - from.Y);
            return TDoublePoint{end.X - (to.Y - from.Y) / length * c.dist,
                                end.Y + (to.X - from.X) / length * c.dist, 0};
        };
        const TDoublePoint start = moved(p0, p0, p1 == p0 ? (p2 == p0 ? p3 : p2) : p1);
        const TDoublePoint end = moved(p3, p2 == p3 ? (p1 == p3 ? p0 : p1) : p2, p3);
        ExpectPoint(chain.front(), start.X, start.Y);
        ExpectPoint(chain.back(), end.X, end.Y);
        if (!c.accurate)
            continue;
        // The way from Q to the nearest of the lines between the Points.
        auto away = [](const std::vector<TDoublePoint>& points, const TDoublePoint& q) {
            double best = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const TDoublePoint a = points[i], b = points[i + 1];
                const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
                const double t = l2 > 0 ? std::clamp(((q.X - a.X) * dx + (q.Y - a.Y) * dy) / l2, 0.0, 1.0) : 0;
                best = std::min(best, std::hypot(q.X - a.X - t * dx, q.Y - a.Y - t * dy));
            }
            return best;
        };
        // The chain, finely sampled, against the parallel curve both ways.
        std::vector<TDoublePoint> fitted;
        for (size_t s = 0; s + 3 < chain.size(); s += 3)
            for (int i = 0; i <= 400; ++i) {
                TDoublePoint q;
                BezierPoint(chain[s], chain[s + 1], chain[s + 2], chain[s + 3], i / 400.0, q);
                fitted.push_back(q);
            }
        double strays = 0, misses = 0;
        for (const TDoublePoint& q : fitted)
            strays = std::max(strays, away(parallel, q));
        for (const TDoublePoint& q : parallel)
            misses = std::max(misses, away(fitted, q));
        EXPECT_LE(strays, 0.01);
        EXPECT_LE(misses, 0.01);
    }

    // A segment that is a point, or not finite: no chain.
    TDoublePointArr chain = {{1, 1}};
    OffsetBezierCurves({4, 4}, {4, 4}, {4, 4}, {4, 4}, 1, 0.01, chain);
    EXPECT_TRUE(chain.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    OffsetBezierCurves({0, 0}, {nan, 1}, {2, 2}, {3, 0}, 1, 0.01, chain);
    EXPECT_TRUE(chain.empty());
    OffsetBezierCurves(S0, S1, S2, S3, nan, 0.01, chain);
    EXPECT_TRUE(chain.empty());
}

TEST(Bezier, PointsAtDistanceFromTheEnds)
{
    const struct {
        bool fromEnd;
        double dist;
        TDoublePoint r;
    } cases[] = {
        {false, 1, {1.002, 0}},
        {true, 1, {1.998, 0}},
        {false, 0, {0, 0}},
        {true, 0, {3, 0}},
        {false, 10, {0, 0}}, // never that far: P0
        {true, 10, {0, 0}},
    };
    for (const auto& c : cases) {
        TDoublePoint r{9, 9};
        if (c.fromEnd)
            BezierPointFromEnd(S0, S1, S2, S3, c.dist, 500, r);
        else
            BezierPointFromStart(S0, S1, S2, S3, c.dist, 500, r);
        ExpectPoint(r, c.r.X, c.r.Y, 1e-9);
    }
}

TEST(Bezier, Walk)
{
    int index = 0;
    TDoublePoint last{7, 7}, r;
    double d = BezierWalk(S0, S1, S2, S3, 1, index, last, r, false, 500);
    EXPECT_EQ(d, 1); // 1.002 rounded
    EXPECT_EQ(index, 167);
    ExpectPoint(last, 0, 0);
    ExpectPoint(r, 1.002, 0);

    d = BezierWalk(S0, S1, S2, S3, 1.4, index, last, r, false, 500);
    EXPECT_EQ(d, 1); // 1.404 rounded
    EXPECT_EQ(index, 167 + 234);
    ExpectPoint(last, 1.002, 0);

    // No stop: to the end, the last distance unrounded.
    index = 100;
    d = BezierWalk(S0, S1, S2, S3, 1, index, last, r, true, 500);
    EXPECT_NEAR(d, 2.4, 1e-9);
    EXPECT_EQ(index, 500);
    ExpectPoint(r, 3, 0);
    ExpectPoint(last, 0.6, 0);

    // Never far enough: the same.
    index = 450;
    d = BezierWalk(S0, S1, S2, S3, 5, index, last, r, false, 500);
    EXPECT_NEAR(d, 0.3, 1e-9);
    EXPECT_EQ(index, 500);

    // Starting at or past the end measures nothing.
    index = 600;
    r = {9, 9};
    d = BezierWalk(S0, S1, S2, S3, 1, index, last, r, false, 500);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(index, 500);
    ExpectPoint(r, 3, 0);

    // The last steps of the largest step count end the walk.
    const int top = std::numeric_limits<int>::max();
    index = top - 2;
    d = BezierWalk(S0, S1, S2, S3, 1e9, index, last, r, false, top);
    EXPECT_EQ(index, top);
    ExpectPoint(r, 3, 0);
    EXPECT_LT(d, 1e-6);
}

TEST(Bezier, DegenerateInputsEndWithoutHarm)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0, -1e-300, 1e300, inf, -inf, nan};
    for (double v : values) {
        const TDoublePoint p{v, v}, q{1, v}, z{0, 0};
        TDoublePoint r, q1, r1, s, r2, q3;
        double a = 0, b = 0, c = 0, d = 0;
        int index = 0;
        TDoublePoint last;
        TDoublePointArr pts;
        BezierPoint(p, q, z, p, 0.5, r);
        IsPointOnBezier(p, q, z, p, z);
        GetBezierExtents(p, q, z, p, a, b, c, d);
        GetArcExtents(p, asPie, a, v, 1, 0, v, v, b, c, d);
        BezierLineParam(p, q, z, p, z, q);
        BezierPointParam(p, q, z, p, q);
        SplitBezier(p, q, z, p, z, q, v, q1, r1, s, r2, q3);
        SplitBezierAtPoint(p, q, z, p, -1, q, q1, r1, s, r2, q3);
        OffsetBezier(p, q, z, p, v, pts);
        EXPECT_EQ(pts.size(), 501u);
        OffsetBezierCurves(p, q, z, p, v, 0.01, pts);
        EXPECT_LE(pts.size(), 3u * (MaxParallelCusps + 1) * (1u << MaxParallelDepth) + 1);
        for (const TDoublePoint& point : pts)
            EXPECT_TRUE(std::isfinite(point.X) && std::isfinite(point.Y));
        BezierPointFromStart(p, q, z, p, v, 500, r);
        BezierPointFromEnd(p, q, z, p, v, 500, r);
        BezierWalk(p, q, z, p, v, index, last, r, false, 500);
        EXPECT_LE(index, 500);
    }
}
