/*
 * Checks line equations, projections, mirrors, rotations, moves along segments, areas, isometric
 * projection, 4x4 matrices and device transforms against values worked out by hand. Tests run rows
 * of inputs and expected results through one function and compare with a small tolerance. Three
 * rules recur: points about 0.01 apart count as the same point, a vertical line is told by a
 * separate flag, and a result may share storage with an input where a test does so. The device
 * transforms are read back from a canvas that only records them.
 */
#include "geometry/PointGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace orvane;
using std::numbers::pi;

namespace {

// Tolerance for results in double precision; tests with rounded expected values or transforms
// stored as float pass a wider one.
constexpr double Eps = 1e-9;

// Looks at X and Y only. Z is checked by the tests themselves, because the functions differ in
// whether they clear it, copy it or leave it alone.
void ExpectPoint(const TDoublePoint& got, double x, double y, double eps = Eps)
{
    EXPECT_TRUE(std::isfinite(got.X) && std::isfinite(got.Y)) << got.X << "," << got.Y;
    EXPECT_NEAR(got.X, x, eps);
    EXPECT_NEAR(got.Y, y, eps);
}

} // namespace

TEST(PointGeometry, LineCoefficientsCarriesVerticality)
{
    // A vertical line reports slope 0 and intercept 0, the same pair as the X axis, so the flag
    // alone tells them apart. A rise of 0.0005 over 8 units is taken as horizontal, giving slope 0
    // and not 0.00006. Points that count as the same give false with both numbers 0.
    const struct {
        TDoublePoint a, b;
        bool ok;
        double slope, intercept;
        bool vertical;
    } cases[] = {
        {{0, 0}, {10, 10}, true, 1, 0, false},
        {{1, 5}, {9, 5.0005}, true, 0, 5, false},   // horizontal within the coordinate tolerance
        {{3, 0}, {3, 7}, true, 0, 0, true},         // the vertical marker
        {{2, 2}, {2.01, 2.01}, false, 0, 0, false}, // the same point
        {{-5, 0}, {5, 0}, true, 0, 0, false},       // horizontal on Y = 0: same pair, not vertical
        {{0, -2}, {4, 6}, true, 2, -2, false},
    };
    for (const auto& c : cases) {
        // The start values differ from every expected result, so a row also proves that the
        // outputs are written, including the zeros and the cleared flag when there is no line.
        double m = 99, k = 99;
        bool vertical = true;
        EXPECT_EQ(LineCoefficients(c.a, c.b, m, k, vertical), c.ok) << c.a.X << "," << c.a.Y;
        EXPECT_NEAR(m, c.slope, Eps);
        EXPECT_NEAR(k, c.intercept, Eps);
        EXPECT_EQ(vertical, c.vertical) << c.a.X << "," << c.a.Y << " " << c.b.X << "," << c.b.Y;
    }
}

TEST(PointGeometry, PerpendicularBisector)
{
    // The bisector is turned a quarter from AB, so a horizontal AB gives the vertical marker,
    // whose pair 0, 0 says nothing of where the line stands. For (0, 0) and (2, 2) it passes
    // through (1, 1) with slope -1, so its intercept is 1 + 1 = 2.
    const struct {
        TDoublePoint a, b;
        double slope, intercept;
        bool vertical;
    } cases[] = {
        {{0, 0}, {4, 0}, 0, 0, true},     // horizontal AB: vertical bisector
        {{0, 0}, {0, 4}, 0, 2, false},    // vertical AB: horizontal bisector
        {{0, -3}, {0, 3}, 0, 0, false},   // horizontal bisector on Y = 0, not the vertical marker
        {{-2, 5}, {2, 5}, 0, 0, true},
        {{0, 0}, {2, 2}, -1, 2, false},
    };
    for (const auto& c : cases) {
        double m, k;
        bool vertical;
        ASSERT_TRUE(PerpendicularBisector(c.a, c.b, m, k, vertical));
        EXPECT_NEAR(m, c.slope, Eps);
        EXPECT_NEAR(k, c.intercept, Eps);
        EXPECT_EQ(vertical, c.vertical) << c.a.X << "," << c.a.Y << " " << c.b.X << "," << c.b.Y;
    }
    double m = 7, k = 8;
    // Without two distinct points the outputs keep their old values, unlike LineCoefficients,
    // which sets them to 0. The flag may be left out of the call.
    EXPECT_FALSE(PerpendicularBisector({1, 1}, {1, 1}, m, k));
    EXPECT_EQ(m, 7);
    EXPECT_EQ(k, 8);
}

TEST(PointGeometry, PerpendicularFootOnEveryKindOfLine)
{
    // The foot is taken on the endless line, so it can lie past B. A point already close to the
    // segment is left where it is: 0.05 away stays put, 0.5 away is moved.
    const struct {
        TDoublePoint a, b, p;
        double x, y;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, 5, 5},    // rising
        {{0, 10}, {10, 0}, {10, 10}, 5, 5},   // falling
        {{-10, 0}, {10, 0}, {3, 7}, 3, 0},    // horizontal on Y = 0 (was taken for vertical)
        {{-10, 5}, {10, 5}, {3, 9}, 3, 5},    // horizontal elsewhere
        {{2, -5}, {2, 5}, {7, 3}, 2, 3},      // vertical
        {{0, 0}, {10, 0}, {5, 0.05}, 5, 0.05}, // already near the segment: unchanged
        {{0, 0}, {10, 0}, {5, 0.5}, 5, 0},    // outside the box grown by 0.1: moved
        {{4, 4}, {4, 4}, {9, 1}, 9, 1},       // no line: unchanged
        {{0, 0}, {10, 0}, {25, -3}, 25, 0},   // beyond the end: the foot on the line
    };
    for (const auto& c : cases) {
        // The function overwrites the coordinates it is given, so it works on copies and the row
        // stays intact for the failure message.
        double x = c.p.X, y = c.p.Y;
        PerpendicularFoot(c.a, c.b, x, y);
        EXPECT_NEAR(x, c.x, 1e-9) << c.p.X << "," << c.p.Y;
        EXPECT_NEAR(y, c.y, 1e-9) << c.p.X << "," << c.p.Y;
    }
}

TEST(PointGeometry, DistanceToSegment)
{
    // Unlike the perpendicular foot, the distance stops at the ends of the segment: from (15, 3)
    // to B = (10, 0) it is √(25 + 9) = 5.83, not 3. In the first row (0, 10) is 10/√2 from the
    // diagonal.
    const struct {
        TDoublePoint a, b, p;
        double d;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, 7.0710678},
        {{0, 0}, {10, 0}, {5, 4}, 4},           // X axis segment
        {{0, 0}, {10, 0}, {15, 3}, 5.8309519},  // past the end: distance to B
        {{0, 5}, {0, -5}, {-3, 2}, 3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DistanceToSegment(c.a, c.b, c.p), c.d, 1e-6) << c.p.X << "," << c.p.Y;
}

TEST(PointGeometry, ProjectionsOntoTheBisector)
{
    // Both functions move the point onto the perpendicular bisector of AB. The plain one slides it
    // parallel to AB: from (0, 1) along y = x + 1 to y = 2 - x gives (0.5, 1.5). The rounded one
    // keeps one coordinate and sets the other to a whole number: with Y kept at 5.4, X = 2 - 5.4 =
    // -3.4 becomes -3. For (5.2, 0.1) it is X that is kept. Without a line the point stays.
    const struct {
        bool rounded;
        TDoublePoint a, b, p;
        double x, y;
    } cases[] = {
        // Parallel to AB onto the bisector.
        {false, {0, 0}, {2, 2}, {0, 1}, 0.5, 1.5},
        {false, {-4, 0}, {6, 0}, {3, 7}, 1, 7},     // AB on the X axis
        {false, {0, 2}, {0, 8}, {3, 7}, 3, 5},      // vertical AB
        // In whole units.
        {true, {0, 0}, {4, 0}, {7.3, 2.6}, 2, 2.6},
        {true, {0, -3}, {0, 3}, {7.3, 2.6}, 7.3, 0}, // bisector on Y = 0 (was taken for vertical)
        {true, {0, 4}, {0, 6}, {7.3, 2.6}, 7.3, 5},
        {true, {0, 0}, {2, 2}, {0.3, 5.4}, -3, 5.4},
        {true, {0, 0}, {2, 2}, {5.2, 0.1}, 5.2, -3},
        {true, {1, 1}, {1, 1}, {5.2, 0.1}, 5.2, 0.1},
    };
    for (const auto& c : cases) {
        double x = c.p.X, y = c.p.Y;
        if (c.rounded)
            ProjectToLineRounded(c.a, c.b, x, y);
        else
            ProjectToBisector(c.a, c.b, x, y);
        EXPECT_NEAR(x, c.x, Eps) << c.rounded << " " << c.p.X << "," << c.p.Y;
        EXPECT_NEAR(y, c.y, Eps) << c.rounded << " " << c.p.X << "," << c.p.Y;
    }
}

TEST(PointGeometry, MirrorAndArcCentre)
{
    // The mirror line is endless: (3, 4) lies beyond the pair (-1, 0) and (1, 0) and is still
    // reflected to (3, -4). The Z of 9 in the first row must not reach the result.
    const struct {
        TDoublePoint p, a, b;
        double x, y;
    } mirrors[] = {
        {{5, 1, 9}, {2, 0}, {2, 5}, -1, 1},
        {{3, 4}, {-1, 0}, {1, 0}, 3, -4},
        {{3, 1}, {0, 0}, {1, 1}, 1, 3},
        {{0.5, 0.5}, {0, 0}, {1, 1}, 0.5, 0.5}, // on the line: itself, not the near-line snap
    };
    for (const auto& c : mirrors) {
        // Filled with ones so that a Z that was not cleared shows up.
        TDoublePoint r{1, 1, 1};
        MirrorPoint(c.p, c.a, c.b, r);
        ExpectPoint(r, c.x, c.y);
        EXPECT_EQ(r.Z, 0);
    }
    TDoublePoint p{3, 1};
    // Source and result are the same variable here, so the result must not be written before both
    // source coordinates have been used.
    MirrorPoint(p, {0, 0}, {1, 1}, p);
    ExpectPoint(p, 1, 3);

    // The centre lies off the middle of the chord by half the chord divided by tan(sweep / 2), to
    // the right going from A to B with Y up. For a chord of 2 and a sweep of π/2 that is 1 /
    // tan(π/4) = 1, giving (1, -1). For π the offset is 0. A sweep of 0 would divide by zero, and
    // the middle of the chord is expected instead.
    const struct {
        TDoublePoint a, b;
        double sweep, x, y;
    } centres[] = {
        {{0, 0}, {2, 0}, pi, 1, 0},
        {{0, 0}, {2, 0}, pi / 2, 1, -1},
        {{0, 0}, {0, 2}, pi / 2, 1, 1},
        {{0, 0}, {2, 0}, 0, 1, 0}, // no bulge: d/t taken as 0
    };
    for (const auto& c : centres) {
        TDoublePoint r;
        ArcCenterFromChord(c.a, c.b, r, c.sweep);
        ExpectPoint(r, c.x, c.y);
    }
}

TEST(PointGeometry, AnglesAndMarks)
{
    // The angle is signed: turning from the first point to the third about the middle one is
    // positive counter-clockwise, so swapping the outer points flips the sign.
    EXPECT_NEAR(AngleBetween({10, 0}, {0, 0}, {0, 10}), pi / 2, Eps);
    EXPECT_NEAR(AngleBetween({0, 10}, {0, 0}, {10, 0}), -pi / 2, Eps);

    TDoublePoint r1, r2;
    // Both marks are 2.5 from the vertex. With the last argument false they lie on the line
    // through the vertex at right angles to the angle's bisector, at 2.5/√2 = 1.7678 in X and Y.
    // With true they lie on the arms extended backwards past the vertex.
    AngleMarkPoints({10, 0}, {0, 0}, {0, 10}, r1, r2, false);
    ExpectPoint(r1, 1.7677670, -1.7677670, 1e-6);
    ExpectPoint(r2, -1.7677670, 1.7677670, 1e-6);
    AngleMarkPoints({10, 0}, {0, 0}, {0, 10}, r1, r2, true);
    ExpectPoint(r1, 0, -2.5);
    ExpectPoint(r2, -2.5, 0);
}

TEST(PointGeometry, RotateDevicePoint)
{
    // Angles are in tenths of a degree, so 900 is a quarter turn. About (100, 100) it takes the
    // offset (10, 0) to (0, -10), and a half turn takes (-3, 4) to (3, -4). Coordinates are whole
    // numbers and are compared exactly, so a result that is cut off instead of rounded would fail.
    const struct {
        int tenths;
        TPoint q, r;
    } cases[] = {
        {0, {110, 100}, {110, 100}},
        {900, {110, 100}, {100, 90}},   // device Y down: a positive turn goes up the screen
        {-900, {110, 100}, {100, 110}},
        {900, {100, 90}, {90, 100}},
        {0, {103, 104}, {103, 104}},
        {1800, {97, 104}, {103, 96}},
        {450, {100, 100}, {100, 100}},  // Q = P
        {3600, {90, 100}, {90, 100}},
    };
    for (const auto& c : cases) {
        TPoint r{-1, -1};
        RotateDevicePoint(c.tenths, {100, 100}, c.q, r);
        EXPECT_EQ(r, c.r) << c.tenths << " " << c.q.X << "," << c.q.Y << " got " << r.X << "," << r.Y;
    }
}

TEST(PointGeometry, PointAtDistanceInPlaneAndSpace)
{
    // With force2D the distance is measured in X and Y alone, 5 for (3, 4, 8), and Z moves in the
    // same ratio. Without it, Z takes part: (3, 4, 12) is √(9 + 16 + 144) = 13 away. A negative
    // distance goes backwards from A. Points 0.01 apart count as coincident and give A itself,
    // whatever the distance.
    const struct {
        TDoublePoint a, b;
        bool force2D;
        double dist;
        TDoublePoint r;
    } cases[] = {
        {{0, 0}, {3, 4}, true, 2.5, {1.5, 2, 0}},
        {{0, 0}, {3, 4}, false, -5, {-3, -4, 0}},
        {{0, 0, 0}, {3, 4, 8}, true, 5, {3, 4, 8}},   // in the plane, Z follows the ratio
        {{0, 0, 0}, {0, 0, 10}, false, 3, {0, 0, 3}}, // straight up
        {{0, 0, 10}, {0, 0, 0}, false, 3, {0, 0, 7}}, // straight down
        {{0, 0, 0}, {3, 4, 12}, false, 13, {3, 4, 12}},
        {{2, 2, 0}, {2, 2, 0}, true, 5, {2, 2, 0}},   // coincident in the plane
        {{2, 2, 1}, {2, 2, 1}, false, 5, {2, 2, 1}},  // coincident with equal Z: was 0/0
        {{2, 2, 1}, {2.01, 2, 1}, false, 5, {2, 2, 1}},
    };
    for (const auto& c : cases) {
        TDoublePoint r;
        PointAtDistance(c.a, c.b, c.force2D, c.dist, r);
        ExpectPoint(r, c.r.X, c.r.Y);
        EXPECT_NEAR(r.Z, c.r.Z, Eps);
    }
    // The result overwrites the start point, which has to work for callers that move a point in
    // place.
    TDoublePoint a{0, 0};
    PointAtDistance(a, {0, 10}, true, 4, a);
    ExpectPoint(a, 0, 4);
}

TEST(PointGeometry, MovingPoints)
{
    TDoublePoint r;
    // Z is set to 0 when the point really moves. When the two points count as the same, as in the
    // next call, A is copied whole with its Z.
    PointAtRatio({0, 0, 5}, {10, 20}, r, 0.25);
    ExpectPoint(r, 2.5, 5);
    EXPECT_EQ(r.Z, 0);
    PointAtRatio({1, 1, 5}, {1.01, 1}, r, 3);
    EXPECT_EQ(r, (TDoublePoint{1, 1, 5}));

    // A step longer than the distance stops at B and does not overshoot. A step of 2 over a length
    // of 5 goes 2/5 of the way, to (1.2, 1.6). Points that count as the same are reported as
    // reached, with A as the result.
    const struct {
        TDoublePoint a, b;
        double step;
        TDoublePoint r;
        bool reached;
    } steps[] = {
        {{0, 0}, {3, 4}, 10, {3, 4}, true},
        {{0, 0}, {3, 4}, 2, {1.2, 1.6}, false},
        {{1, 1}, {1, 1.01}, 2, {1, 1}, true},
    };
    for (const auto& c : steps) {
        // Starts as the opposite of the expected value, so a flag that is not written fails the
        // row.
        bool reached = !c.reached;
        StepTowards(c.a, c.b, reached, c.step, r);
        ExpectPoint(r, c.r.X, c.r.Y);
        EXPECT_EQ(reached, c.reached);
    }

    // The count is how many times the remaining way from A is halved: 0 gives B, 2 gives a quarter
    // of the way, (2, 4). The largest int must end at A without running through that many rounds.
    ApproachPoint({0, 0}, {8, 16}, 0, r);
    ExpectPoint(r, 8, 16);
    ApproachPoint({0, 0}, {8, 16}, 2, r);
    ExpectPoint(r, 2, 4);
    ApproachPoint({1, 2}, {8, 16}, std::numeric_limits<int>::max(), r); // ends once at A
    EXPECT_EQ(r, (TDoublePoint{1, 2, 0}));
    QuarterPoint({0, 0}, {8, 16}, r);
    ExpectPoint(r, 2, 4);
    NearerPoint({0, 0}, {3, 0}, {0, 2}, r);
    ExpectPoint(r, 0, 2);
    NearerPoint({0, 0}, {2, 0}, {0, 2}, r); // a tie gives P2
    ExpectPoint(r, 0, 2);

    // The general offset carries Z over, while the versions for one axis set it to 0.
    OffsetPoint({1, 2, 3}, r, 10, 20);
    EXPECT_EQ(r, (TDoublePoint{11, 22, 3}));
    OffsetPointX({1, 2, 3}, r, 10);
    EXPECT_EQ(r, (TDoublePoint{11, 2, 0}));
    OffsetPointY({1, 2, 3}, r, 10);
    EXPECT_EQ(r, (TDoublePoint{1, 12, 0}));
    // The amounts are used without their sign and the direction comes from the second point: X
    // goes down from 5 to 3 and Y goes up to 8. Where the coordinates are equal there is no
    // direction to take, and both go up.
    OffsetPointToward({5, 5}, {0, 9}, r, 2, -3);
    ExpectPoint(r, 3, 8);
    OffsetPointToward({5, 5}, {5, 5}, r, -2, -3);
    ExpectPoint(r, 7, 8);

    // The first point is the centre of scaling: Y = 10 + (4 - 10)·2 = -2, and in the second call X
    // = 10 + (4 - 10)·0.5 = 7.
    ScalePoint({10, 10}, {4, 4}, r, 1, 2);
    ExpectPoint(r, 4, -2);
    ScalePoint({10, 10}, {4, 4}, r, 0.5, 1);
    ExpectPoint(r, 7, 4);
}

TEST(PointGeometry, StepAlongSegment)
{
    // The Z of 7 is a marker to show whether the call touches it.
    TDoublePoint r{0, 0, 7};
    double acc = 0;
    EXPECT_EQ(StepAlongSegment({0, 0}, {3, 4}, acc, 1, {0, 0}, r), 1);
    ExpectPoint(r, 0.6, 0.8);
    EXPECT_EQ(acc, 1);
    EXPECT_EQ(r.Z, 7); // not written in the oblique case
    // The last result serves both as the reference point and as the output, which is how a caller
    // walks along the segment. The distance covered goes from 1 to 2, and the point lies at 2/5 of
    // the segment.
    StepAlongSegment({0, 0}, {3, 4}, acc, 1, r, r);
    ExpectPoint(r, 1.2, 1.6);
    EXPECT_EQ(acc, 2);

    // Along an axis the step is added to the reference point in the direction from A to B. The
    // covered distance is neither used nor changed: from (1, 0) with a step of 2 the result is (3,
    // 0), although 3 is already on the counter.
    const struct {
        TDoublePoint a, b, ref;
        TDoublePoint r;
    } axis[] = {
        {{0, 0}, {5, 0}, {1, 0}, {3, 0}},
        {{5, 0}, {0, 0}, {4, 0}, {2, 0}},
        {{0, 0}, {0, 5}, {0, 1}, {0, 3}},
        {{0, 5}, {0, 0}, {0, 4}, {0, 2}},
    };
    for (const auto& c : axis) {
        acc = 3;
        StepAlongSegment(c.a, c.b, acc, 2, c.ref, r);
        ExpectPoint(r, c.r.X, c.r.Y);
        EXPECT_EQ(acc, 3);
    }
    r = {9, 9, 9};
    acc = 1;
    // With no direction the step is still returned, but the point and the distance covered keep
    // their values.
    EXPECT_EQ(StepAlongSegment({1, 1}, {1, 1}, acc, 4, {0, 0}, r), 4);
    EXPECT_EQ(r, (TDoublePoint{9, 9, 9}));
    EXPECT_EQ(acc, 1);
}

TEST(PointGeometry, SegmentsMoveAndResize)
{
    // A positive distance moves the segment to the left going from A to B, with Y up, and a
    // negative one to the right. For (3, 4) the left normal is (-0.8, 0.6), so -5 shifts both ends
    // by (4, -3).
    const struct {
        TDoublePoint a, b;
        double dist;
        TDoublePoint a2, b2;
    } offsets[] = {
        {{0, 0}, {10, 0}, 2, {0, 2}, {10, 2}},
        {{0, 0}, {0, 10}, 2, {-2, 0}, {-2, 10}},
        {{0, 0}, {3, 4}, -5, {4, -3}, {7, 1}},
        {{1, 1}, {1, 1}, 2, {1, 1}, {1, 1}}, // no direction: stays
    };
    for (const auto& c : offsets) {
        TDoublePoint a2, b2;
        OffsetSegment(c.a, c.b, a2, b2, c.dist);
        ExpectPoint(a2, c.a2.X, c.a2.Y);
        ExpectPoint(b2, c.b2.X, c.b2.Y);
    }

    TDoublePoint r;
    // The distance is signed and measured from the first point towards the second, so -2 lands
    // outside the segment, behind the first point.
    ExtendSegment({0, 0}, {10, 0}, r, -2);
    ExpectPoint(r, -2, 0);
    ExtendSegment({0, 0}, {10, 0}, r, 3);
    ExpectPoint(r, 3, 0);

    TDoublePoint a{0, 0}, b{10, 0};
    // Both ends change in place, and both calls measure along the current segment: 0 to 10 becomes
    // 1 to 9, then -1 to 11. Equal ends have no direction and stay.
    ShortenSegment(a, b, 1);
    ExpectPoint(a, 1, 0);
    ExpectPoint(b, 9, 0);
    LengthenSegment(a, b, 2);
    ExpectPoint(a, -1, 0);
    ExpectPoint(b, 11, 0);
    TDoublePoint c{5, 5}, d{5, 5};
    ShortenSegment(c, d, 1);
    ExpectPoint(c, 5, 5);
    ExpectPoint(d, 5, 5);
}

TEST(PointGeometry, AreasAndLengths)
{
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 100);
    // The same square in the opposite direction has the same area: the sign that depends on the
    // direction is dropped. Fewer than three points enclose nothing and give 0.
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), 100);
    EXPECT_DOUBLE_EQ(PolygonArea({{0, 0}, {4, 0}, {0, 3}}), 6);
    EXPECT_EQ(PolygonArea({{0, 0}, {10, 10}}), 0);
    EXPECT_EQ(PolygonArea({}), 0);
    EXPECT_DOUBLE_EQ(CircleLength(2), 4 * pi);
    EXPECT_DOUBLE_EQ(CircleArea(2), 4 * pi);
}

TEST(PointGeometry, IsometricProjectionModes)
{
    // P = (10, 40, 5) on a work height of 100: D = 60.
    const struct {
        // In mode 0 the 60 shifts the point fully in X at angle 0, 10 + 60 = 70, and fully in Y at
        // π/2, 100 - 5 - 60 = 35. Mode 3 gives at 0 what mode 2 gives at π/2, and the reverse. An
        // unknown mode keeps X and Y.
        uint8_t mode;
        double angle;
        double x, y;
    } cases[] = {
        {0, pi / 2, 10, 35},  {0, 0, 70, 95},
        {1, pi / 2, 0, 25},   {1, 0, -50, 95},
        {2, pi / 2, 10, 35},  {2, 0, -60, 85},
        {3, pi / 2, -60, 85}, {3, 0, 10, 35},
        {7, 0.3, 10, 40},
    };
    for (const auto& c : cases) {
        TDoublePoint r{1, 1, 1};
        IsometricProject({10, 40, 5}, c.mode, r, 100, c.angle);
        ExpectPoint(r, c.x, c.y);
        EXPECT_EQ(r.Z, 0);
    }
    TDoublePoint r;
    IsometricProject({12, 30, 0}, 0, r, 100, 0);
    ExpectPoint(r, 12 + 100 - 30, 100);

    // Mode 0 undone for a point whose Z is known.
    const TDoublePoint p{12, 30, 4};
    IsometricProject(p, 0, r, 100, pi / 6);
    // The projection cleared Z, yet Z is part of the projected Y. It must be put back before the
    // call, or Y and X would be recovered wrongly.
    r.Z = p.Z;
    TDoublePoint back;
    IsometricUnproject(r, 3, back, 100, pi / 6);
    ExpectPoint(back, p.X, p.Y);
    EXPECT_EQ(back.Z, p.Z);
}

TEST(PointGeometry, MatrixMultiplyAccumulates)
{
    TMatrix4 a{}, b{}, r{};
    // A = [[1, 2], [3, 4]], B = [[5, 6], [7, 8]] in the top-left corner.
    a[0] = 1, a[1] = 2, a[4] = 3, a[5] = 4;
    // Elements are stored by rows of four whatever N is, so the second row of a 2x2 matrix starts
    // at index 4.
    b[0] = 5, b[1] = 6, b[4] = 7, b[5] = 8;
    a[2] = 100; // outside N = 2: not used
    // The product is added to what is already there: 1 + 5·1 + 6·3 = 24. A caller who wants the
    // plain product has to clear the result first.
    r[0] = 1;   // not cleared first
    r[15] = 9;
    MatrixMultiply(2, a, b, r);
    // B·A = [[23, 34], [31, 46]]
    EXPECT_EQ(r[0], 24);
    EXPECT_EQ(r[1], 34);
    EXPECT_EQ(r[4], 31);
    EXPECT_EQ(r[5], 46);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[15], 9);

    TMatrix4 id{};
    id[0] = id[5] = id[10] = id[15] = 1;
    TMatrix4 m{};
    for (int i = 0; i < 16; ++i)
        m[i] = i;
    TMatrix4 out{};
    MatrixMultiply(4, m, id, out);
    EXPECT_EQ(out, m);
    // The size is limited to 4, and the product is added once more to the first one, which is why
    // each element doubles.
    MatrixMultiply(9, m, id, out); // N beyond the block stays inside it
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], 2 * m[i]);
}

namespace {

// A canvas that only keeps its world transform and counts how it was set.
class TransformOnlyCanvas : public TCanvas {
public:
    // The default value stands for the identity, as the reset check compares against it.
    XFORM xf;
    int sets = 0;
    int identities = 0;

    // From here on the drawing, text, path and clipping calls do nothing and the queries return
    // fixed values, so only the transform can differ between tests.
    TSize Size() const override { return {}; }
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    TPoint PenPos() const override { return {}; }
    void Polyline(const TPoint*, int) override {}
    void Polygon(const TPoint*, int) override {}
    void PolyBezier(const TPoint*, int) override {}
    void PolyBezierTo(const TPoint*, int) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Rectangle(int32_t, int32_t, int32_t, int32_t) override {}
    void RoundRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Pie(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Chord(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void FillRect(const TRect&) override {}
    void FillRgn(HRGN) override {}
    void SetPixel(int32_t, int32_t, TColor) override {}
    TColor GetPixel(int32_t, int32_t) const override { return 0; }
    TPolyFillMode PolyFillMode() const override { return ALTERNATE; }
    void SetPolyFillMode(TPolyFillMode) override {}
    TArcDirection ArcDirection() const override { return AD_COUNTERCLOCKWISE; }
    void SetArcDirection(TArcDirection) override {}
    void TextOut(int32_t, int32_t, std::string_view) override {}
    void ExtTextOut(int32_t, int32_t, uint32_t, const TRect*, std::string_view, const int32_t*) override {}
    int DrawText(std::string_view, TRect&, uint32_t) override { return 0; }
    TSize TextExtent(std::string_view) override { return {}; }
    TTextMetric TextMetrics() override { return {}; }
    int TextCharacterExtra() const override { return 0; }
    void SetTextCharacterExtra(int) override {}
    uint32_t TextAlign() const override { return 0; }
    void SetTextAlign(uint32_t) override {}
    TBkMode BkMode() const override { return OPAQUE; }
    void SetBkMode(TBkMode) override {}
    TColor BkColor() const override { return clWhite; }
    void SetBkColor(TColor) override {}
    void BeginPath() override {}
    void EndPath() override {}
    void AbortPath() override {}
    void CloseFigure() override {}
    void StrokePath() override {}
    void FillPath() override {}
    void StrokeAndFillPath() override {}
    void FlattenPath() override {}
    void WidenPath() override {}
    bool GetPath(std::vector<TPoint>&, std::vector<uint8_t>&) override { return false; }
    HRGN PathToRegion() override { return 0; }
    int SelectClipRgn(HRGN) override { return 0; }
    int ExtSelectClipRgn(HRGN, TRegionCombine) override { return 0; }
    int IntersectClipRect(const TRect&) override { return 0; }
    int GetClipRgn(HRGN) override { return 0; }
    int GetClipBox(TRect&) override { return 0; }
    int SaveDC() override { return 1; }
    bool RestoreDC(int) override { return true; }
    XFORM WorldTransform() const override { return xf; }
    void SetWorldTransform(const XFORM& x) override
    {
        xf = x;
        ++sets;
    }
    // Only the reset to identity has an effect. It is counted apart from the direct sets, so a
    // test can tell which call was used; other modes are ignored.
    void ModifyWorldTransform(const XFORM&, TModifyWorldTransformMode mode) override
    {
        if (mode == MWT_IDENTITY) {
            xf = XFORM{};
            ++identities;
        }
    }
    void StretchBlt(int32_t, int32_t, int32_t, int32_t, const TBitmap&, int32_t, int32_t, int32_t, int32_t,
                    uint32_t) override
    {
    }
    void TransparentBlt(int32_t, int32_t, int32_t, int32_t, const TBitmap&, int32_t, int32_t, int32_t, int32_t,
                        TColor) override
    {
    }
};

// Applies the transform as GDI does, with the point as a row vector: eM21 carries Y into X and
// eM12 carries X into Y. Swapping them would turn rotations the other way.
TDoublePoint Apply(const XFORM& xf, double x, double y)
{
    return {x * xf.eM11 + y * xf.eM21 + xf.eDx, x * xf.eM12 + y * xf.eM22 + xf.eDy, 0};
}

} // namespace

TEST(PointGeometry, DeviceTransforms)
{
    // A mirror takes a coordinate to the offset minus itself: 100 - 30 = 70 in X for mode 1, 50 -
    // 20 = 30 in Y for mode 0. Mode 2 also acts on Y: 50 - 60 = -10.
    const struct {
        uint8_t mode;
        double offset;
        TDoublePoint in, out;
    } mirrors[] = {
        {1, 100, {30, 7}, {70, 7}},  // horizontal mirror
        {0, 50, {30, 20}, {30, 30}}, // vertical mirror
        {2, 50, {-4, 60}, {-4, -10}},
    };
    for (const auto& c : mirrors) {
        TransformOnlyCanvas dc;
        SetMirrorTransform(dc, c.mode, c.offset);
        EXPECT_EQ(dc.sets, 1);
        EXPECT_EQ(dc.xf, MirrorTransform(c.mode, c.offset));
        EXPECT_EQ(dc.xf.eM12, 0);
        EXPECT_EQ(dc.xf.eM21, 0);
        // The elements of an XFORM are floats, which is why the tolerance is wider than Eps.
        ExpectPoint(Apply(dc.xf, c.in.X, c.in.Y), c.out.X, c.out.Y, 1e-5);
    }

    TransformOnlyCanvas dc;
    SetRotateTransform(dc, pi / 6);
    EXPECT_FLOAT_EQ(dc.xf.eM11, std::cos(pi / 6));
    EXPECT_FLOAT_EQ(dc.xf.eM12, 0.5f);
    EXPECT_FLOAT_EQ(dc.xf.eM21, -0.5f);
    EXPECT_FLOAT_EQ(dc.xf.eM22, std::cos(pi / 6));
    EXPECT_EQ(dc.xf.eDx, 0);
    EXPECT_EQ(dc.xf.eDy, 0);
    // The second rotation replaces the first. If it were combined with the earlier π/6, (10, 0)
    // would not land on (0, 10).
    SetRotateTransform(dc, pi / 2);
    ExpectPoint(Apply(dc.xf, 10, 0), 0, 10, 1e-5);

    // The reset has to go through ModifyWorldTransform with the identity mode; setting an identity
    // matrix directly would leave this counter at 0.
    ResetTransform(dc);
    EXPECT_EQ(dc.identities, 1);
    EXPECT_EQ(dc.WorldTransform(), XFORM{});
}
