/*
 * Checks the plane geometry helpers: distance, angle, rounding, truncation, range tests and
 * rotation.
 */
#include "geometry/WorldTypes.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace orvane;
using std::numbers::pi;

TEST(WorldTypes, PointDistanceSnapsAndZ)
{
    // The snap works per axis: 0.019 in both X and Y is about 0.027 apart yet gives 0, while 0.02
    // on one axis counts.
    const struct {
        TDoublePoint a, b;
        bool force2D;
        double expected;
    } cases[] = {
        {{0, 0, 0}, {0.019, 0.019, 0}, false, 0},
        {{0, 0, 0}, {0.02, 0, 0}, false, 0.02},
        {{0, 0, 0}, {3, 4, 0}, false, 5},
        {{0, 0, 0}, {0, 0, 5}, false, 5},
        {{0, 0, 0}, {0, 0, 5}, true, 0},
        {{0, 0, 0}, {0, 0, 0.0005}, false, 0},
        {{0, 0, 0}, {3, 4, 12}, false, 13},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PointDistance(c.a, c.b, c.force2D), c.expected);
    EXPECT_FALSE(SamePoint({0, 0, 0}, {0.02, 0, 0}));
}

TEST(WorldTypes, LineAngleQuadrants)
{
    // Angles run from 0 up to 2 pi, never negative, and coincident points give 0.
    const struct {
        TDoublePoint b;
        double expected;
    } cases[] = {
        {{0, 0}, 0},          {{1, 0}, 0},           {{0, 1}, pi / 2},     {{-1, 0}, pi},
        {{0, -1}, 3 * pi / 2}, {{1, 1}, pi / 4},     {{-1, 1}, 3 * pi / 4}, {{-1, -1}, 5 * pi / 4},
        {{1, -1}, 7 * pi / 4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LineAngle({0, 0}, c.b), c.expected, 1e-12) << c.b.X << "," << c.b.Y;
}

TEST(WorldTypes, RoundingTruncAndRanges)
{
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4.
    EXPECT_EQ(RoundXY(2.5, 3.5), (TPoint{2, 4}));
    // Digits are cut toward zero; rounding would give 1.2346.
    EXPECT_DOUBLE_EQ(TruncPoint4({1.23456789, -1.23456789, 7}).X, 1.2345);
    EXPECT_DOUBLE_EQ(TruncPoint4({1.23456789, -1.23456789, 7}).Y, -1.2345);
    EXPECT_EQ(TruncPoint4({1, 1, 7}).Z, 0);
    EXPECT_TRUE(InRange(5, 10, 0));
    // The bounds may come in either order and are inclusive.
    EXPECT_TRUE(InRange(10, 0, 10));
    EXPECT_FALSE(InRange(10.5, 0, 10));
    TDoubleRect unnormalised = DoubleRect(10, 10, 0, 0);
    EXPECT_EQ(unnormalised.Left, 10);
    // Corners are not sorted, so a reversed rectangle contains nothing here.
    EXPECT_FALSE(PointInDoubleRect({5, 5}, unnormalised));
    EXPECT_TRUE(PointInDoubleRect({10, 0}, DoubleRect(0, 0, 10, 10)));
}

TEST(WorldTypes, RotatePointInPlace)
{
    TDoublePoint p{2, 1, 3};
    TDoublePoint separate;
    RotatePoint({1, 1}, p, separate, pi / 2);
    // Source and result are the same object, so X must not be overwritten before Y is computed
    // from it.
    RotatePoint({1, 1}, p, p, pi / 2);
    EXPECT_EQ(p, separate);
    EXPECT_NEAR(p.X, 1, 1e-12);
    EXPECT_NEAR(p.Y, 2, 1e-12);
    EXPECT_EQ(p.Z, 3);
}
