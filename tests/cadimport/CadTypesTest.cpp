#include "plugins/cadimport/CadTypes.h"
#include "plugins/cadimport/Extrusion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace orvane::cad {
namespace {

void ExpectNear(const TPoint& p, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
    EXPECT_NEAR(p.Z, z, tol);
}

TEST(CadBox, EmptyBoxHasTheExactLimitsAndIsBad)
{
    const TBox e = EmptyBox();
    EXPECT_EQ(std::bit_cast<uint32_t>(e.Left), 0x60AD78ECu);
    EXPECT_EQ(std::bit_cast<uint32_t>(e.Top), 0xE0AD78ECu);
    EXPECT_EQ(std::bit_cast<uint32_t>(e.Z2), 0xE0AD78ECu);
    EXPECT_TRUE(IsBadBox(e));
    EXPECT_FALSE(IsBadBox(UnitBox()));
}

TEST(CadBox, OnePointMakesAZeroSizedGoodBox)
{
    TBox b = EmptyBox();
    ExpandBox(b, MakePoint(3, -2, 5));
    EXPECT_EQ(b, MakeBox(3, -2, 5, 3, -2, 5));
    EXPECT_FALSE(IsBadBox(b));
}

TEST(CadBox, UnionWithABadBoxChangesNothing)
{
    TBox b = UnitBox();
    UnionBox(b, EmptyBox());
    EXPECT_EQ(b, UnitBox());
    UnionBox(b, MakeBox(-1, 3, -2, 0.5f, 0.5f, 4));
    EXPECT_EQ(b, MakeBox(-1, 3, -2, 1, 0, 4));
}

TEST(CadBox, OffsetMovesBothCorners)
{
    TBox b = UnitBox();
    OffsetBox(b, 1, 2, 3);
    EXPECT_EQ(b, MakeBox(1, 3, 3, 2, 2, 3));
}

TEST(CadBox, RotateBoxTakesTheBoxOfTheRotatedCorners)
{
    // (0,0)-(2,1) turned a quarter counter-clockwise is (-1,0)-(0,2).
    TBox b = MakeBox(0, 1, 0, 2, 0, 0);
    RotateBox(b, 90);
    EXPECT_NEAR(b.Left, -1, 1e-6);
    EXPECT_NEAR(b.Right, 0, 1e-6);
    EXPECT_NEAR(b.Bottom, 0, 1e-6);
    EXPECT_NEAR(b.Top, 2, 1e-6);
    TBox same = MakeBox(0, 1, 0, 2, 0, 0);
    RotateBox(same, 0);
    EXPECT_EQ(same, MakeBox(0, 1, 0, 2, 0, 0));
}

TEST(CadNumbers, StrToFloatDefaultReadsCLocaleNumbersOnly)
{
    struct Case {
        const char* text;
        long double want;
    } cases[] = {
        {"1.5", 1.5L},  {" -2.25 ", -2.25L}, {"+3", 3},     {"1e3", 1000}, {"1,5", -7},
        {"", -7},       {"abc", -7},         {"inf", -7},   {"nan", -7},   {"1.5x", -7},
        {"1e400", -7},  {"++1", -7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToFloatDefault(c.text, -7), c.want) << c.text;
}

TEST(CadMatrix, IdentityIsNeutralOnBothSides)
{
    const TMatrix m{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(MultiplyMatrix(IdentityMatrix(), m), m);
    EXPECT_EQ(MultiplyMatrix(m, IdentityMatrix()), m);
    EXPECT_FALSE(HasRotation(IdentityMatrix()));
    EXPECT_TRUE(HasRotation(m));
}

TEST(CadMatrix, ProductTransformsByTheFirstThenTheSecond)
{
    const TMatrix scale = ScaleTranslateMatrix(MakePoint(2, 3, 4), MakePoint(1, 0, 0));
    TMatrix shift = IdentityMatrix();
    SetTranslation(shift, MakePoint(0, 10, -1));
    const TPoint p = MakePoint(1, 1, 1);
    const TPoint viaBoth = TransformPoint(TransformPoint(p, scale), shift);
    EXPECT_EQ(TransformPoint(p, MultiplyMatrix(scale, shift)), viaBoth);
    EXPECT_EQ(viaBoth, MakePoint(3, 13, 3));
}

TEST(CadMatrix, RotatePointZTurnsCounterClockwise)
{
    ExpectNear(RotatePointZ(MakePoint(1, 0, 7), 90), 0, 1, 7);
}

TEST(CadExtrusion, ArbitraryAxesTable)
{
    struct Case {
        TPoint normal;
        TPoint ax, ay, az;
    } cases[] = {
        // The usual normal: the world axes.
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Looking from below mirrors X.
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        // Along world X: W = Z gives Ax = (0,1,0), Ay = (0,0,1).
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const TAxes a = ArbitraryAxes(c.normal);
        ExpectNear(a.Ax, c.ax.X, c.ax.Y, c.ax.Z);
        ExpectNear(a.Ay, c.ay.X, c.ay.Y, c.ay.Z);
        ExpectNear(a.Az, c.az.X, c.az.Y, c.az.Z);
    }
}

TEST(CadExtrusion, NormalsJustInsideTheLimitUseWorldY)
{
    const float below = std::nextafter(1.0f / 64, 0.0f);
    const TAxes near = ArbitraryAxes(MakePoint(below, below, 1));
    // W = (0,1,0): Ax = W x N has a positive X and no Y.
    EXPECT_GT(near.Ax.X, 0.99f);
    EXPECT_EQ(near.Ax.Y, 0.0f);
    // At the limit itself world Z is used: Ax = Z x N lies in the XY plane.
    const TAxes at = ArbitraryAxes(MakePoint(1.0f / 64, 0, 1));
    EXPECT_EQ(at.Ax.Z, 0.0f);
    EXPECT_NEAR(at.Ax.Y, 1, 1e-6);
}

TEST(CadExtrusion, OcsAndWcsRoundTrip)
{
    const TPoint normal = MakePoint(0.3f, -0.5f, 0.8f);
    TPoint p = MakePoint(1, 2, 3);
    OCSToWCS(p, normal);
    WCSToOCS(p, normal);
    ExpectNear(p, 1, 2, 3, 1e-5f);

    TPoint q = MakePoint(4, 5, 6);
    OCSToWCS(q, MakePoint(0, 0, 1));
    EXPECT_EQ(q, MakePoint(4, 5, 6));
    OCSToWCS(q, MakePoint(0, 0, -1));
    ExpectNear(q, -4, 5, -6);
}

TEST(CadExtrusion, ZeroNormalIsAFloatError)
{
    TPoint p = MakePoint(1, 2, 3);
    EXPECT_THROW(OCSToWCS(p, MakePoint(0, 0, 0)), EFloatError);
    EXPECT_THROW(ExtrusionMatrix(MakePoint(0, 0, 0), 0), EFloatError);
}

TEST(CadExtrusion, ExtrusionMatrixRotatesInThePlaneFirst)
{
    // A quarter turn in the plane of a normal along -Z: (1,0,0) goes to
    // (0,1,0) in the object's plane, which is (0,1,0) in the world.
    const TMatrix m = ExtrusionMatrix(MakePoint(0, 0, -1), 90);
    ExpectNear(TransformPoint(MakePoint(1, 0, 0), m), 0, 1, 0);
    ExpectNear(TransformPoint(MakePoint(0, 1, 0), m), 1, 0, 0);
    ExpectNear(TransformPoint(MakePoint(2, 0, 0), ExtrusionMatrix(MakePoint(0, 0, -1), 0)), -2, 0, 0);
}

TEST(CadExtrusion, RotateAroundAxis)
{
    const TPoint p = MakePoint(1, 0, 0);
    EXPECT_EQ(RotateAroundAxis(p, MakePoint(0, 0, 1), 5e-7L), p);
    EXPECT_EQ(RotateAroundAxis(p, MakePoint(0, 0, 0), 1), p);
    ExpectNear(RotateAroundAxis(p, MakePoint(0, 0, 2), DegToRad(90)), 0, 1, 0);
    ExpectNear(RotateAroundAxis(MakePoint(0, 1, 0), MakePoint(1, 0, 0), DegToRad(90)), 0, 0, 1);
}

TEST(CadExtrusion, ViewMatrixGivesRightUpAndDepth)
{
    // Looking down Z with no twist: the view axes are the world axes.
    EXPECT_EQ(ViewMatrix(MakePoint(0, 0, 1), 0), IdentityMatrix());
    // A twist of 90 degrees turns the view's right axis to world -Y and its
    // up axis to world X: world X then reads as view up, world Y as left.
    const TMatrix m = ViewMatrix(MakePoint(0, 0, 1), 90);
    ExpectNear(TransformPoint(MakePoint(1, 0, 0), m), 0, 1, 0);
    ExpectNear(TransformPoint(MakePoint(0, 1, 0), m), -1, 0, 0);
}

} // namespace
} // namespace orvane::cad
