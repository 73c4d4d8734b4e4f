#include "geometry/EllipseArcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace orvane;
using std::numbers::pi;

namespace {

void ExpectNear(const T2DPoint& p, double x, double y, double eps = 1e-9)
{
    EXPECT_NEAR(p.X, x, eps);
    EXPECT_NEAR(p.Y, y, eps);
}

} // namespace

TEST(EllipseArcs, NormalizeAngle)
{
    const struct {
        double in, out;
    } cases[] = {
        {pi, -pi}, {-pi, -pi}, {3 * pi / 2, -pi / 2}, {0, 0}, {pi / 3, pi / 3},
        {5 * pi, -pi}, {-3 * pi / 2, pi / 2}, {-7 * pi / 2, pi / 2}, {4 * pi + 0.25, 0.25},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NormalizeAngle(c.in), c.out, 1e-12) << c.in;
}

TEST(EllipseArcs, UnitArcPointCounts)
{
    const struct {
        double start, end;
        size_t count;
    } cases[] = {
        {0, pi / 2, 4},
        {-pi / 4, pi / 4, 4},
        {0, pi / 2 + 0.01, 7},
        {0, pi, 7},
        {pi / 2, 0, 10},          // 3π/2 counter-clockwise
        {0, 0, 13},               // equal angles: the full circle
        {0, 2 * pi, 13},
        {pi, -pi, 13},
        {3 * pi / 2, pi / 2, 7},  // across the ±π seam
        {0, 0.001, 4},
    };
    for (const auto& c : cases) {
        T2DPointArray pts;
        UnitArcToBezier(pts, c.start, c.end);
        EXPECT_EQ(pts.size(), c.count) << c.start << " -> " << c.end;
    }
}

TEST(EllipseArcs, UnitArcGeometry)
{
    T2DPointArray q;
    UnitArcToBezier(q, 0, pi / 2);
    ASSERT_EQ(q.size(), 4u);
    ExpectNear(q[0], 1, 0);
    ExpectNear(q[3], 0, 1);
    // The inner control points lie 0.5523 along the tangents.
    const double k = 4 * (std::sqrt(2.0) - 1) / 3;
    EXPECT_NEAR(k, 0.5523, 1e-4);
    ExpectNear(q[1], 1, k);
    ExpectNear(q[2], k, 1);

    // Counter-clockwise from π/2 to 0: through π and 3π/2.
    T2DPointArray c;
    UnitArcToBezier(c, pi / 2, 0);
    ASSERT_EQ(c.size(), 10u);
    ExpectNear(c[0], 0, 1);
    ExpectNear(c[3], -1, 0);
    ExpectNear(c[6], 0, -1);
    ExpectNear(c[9], 1, 0);

    // Every segment end lies on the circle and the full circle closes.
    T2DPointArray full;
    UnitArcToBezier(full, 0.3, 0.3);
    ASSERT_EQ(full.size(), 13u);
    for (size_t i = 0; i < full.size(); i += 3)
        EXPECT_NEAR(std::hypot(full[i].X, full[i].Y), 1, 1e-12) << i;
    ExpectNear(full.front(), full.back().X, full.back().Y);
    ExpectNear(full[0], std::cos(0.3), std::sin(0.3));
}

TEST(EllipseArcs, SweepsTooSmallOrUndefinedLeaveThePoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double start, end;
    } cases[] = {{0, 1e-13}, {nan, 1}, {1, inf}};
    for (const auto& c : cases) {
        T2DPointArray pts = {{7, 8}};
        UnitArcToBezier(pts, c.start, c.end);
        ASSERT_EQ(pts.size(), 1u);
        EXPECT_EQ(pts[0], (T2DPoint{7, 8}));
        // The ellipse and circle builders do not transform the old contents again.
        EllipseArcToBezier(pts, 5, 5, 2, 3, 0.5, c.start, c.end);
        CircleArcToBezier(pts, 5, 5, 2, c.start, c.end);
        ASSERT_EQ(pts.size(), 1u);
        EXPECT_EQ(pts[0], (T2DPoint{7, 8}));
    }
}

TEST(EllipseArcs, EllipseAndCircleChains)
{
    // Equal radii use the angles unchanged: the same chain as the circle.
    T2DPointArray e, c;
    EllipseArcToBezier(e, 3, 4, 5, 5, 0, 0.2, 2.0);
    CircleArcToBezier(c, 3, 4, 5, 0.2, 2.0);
    ASSERT_EQ(e.size(), c.size());
    for (size_t i = 0; i < e.size(); ++i)
        ExpectNear(e[i], c[i].X, c[i].Y, 1e-12);
    ExpectNear(c.front(), 3 + 5 * std::cos(0.2), 4 + 5 * std::sin(0.2));
    ExpectNear(c.back(), 3 + 5 * std::cos(2.0), 4 + 5 * std::sin(2.0));

    // Unequal radii: the angles are polar angles seen from the centre.
    T2DPointArray p;
    EllipseArcToBezier(p, 0, 0, 20, 10, 0, 0, pi / 4);
    ASSERT_EQ(p.size(), 4u);
    ExpectNear(p.front(), 20, 0);
    EXPECT_NEAR(std::atan2(p.back().Y, p.back().X), pi / 4, 1e-12);
    EXPECT_NEAR(p.back().X * p.back().X / 400 + p.back().Y * p.back().Y / 100, 1, 1e-12);

    // Turned and moved: the start of a full ellipse at its own angle 0.
    T2DPointArray t;
    EllipseArcToBezier(t, 5, 5, 2, 1, pi / 2, 0, 0);
    ASSERT_EQ(t.size(), 13u);
    ExpectNear(t[0], 5, 7);
    ExpectNear(t[3], 4, 5); // a quarter on: the end of the short axis
}

TEST(EllipseArcs, PointTransformsHonourHigh)
{
    T2DPointArray pts = {{1, 0}, {0, 1}, {2, 2}};
    RotatePoints2D(pts, 1, pi / 2);
    ExpectNear(pts[0], 0, 1);
    ExpectNear(pts[1], -1, 0);
    ExpectNear(pts[2], 2, 2);
    ScalePoints2D(pts, 0, 3, 4);
    ExpectNear(pts[0], 0, 4);
    ExpectNear(pts[1], -1, 0);
    TranslatePoints2D(pts, 99, 1, 1); // High past the end: the whole array
    ExpectNear(pts[2], 3, 3);
    TranslatePoints2D(pts, -1, 1, 1); // nothing
    ExpectNear(pts[2], 3, 3);
    T2DPointArray empty;
    RotatePoints2D(empty, 5, 1);
    EXPECT_TRUE(empty.empty());
}
