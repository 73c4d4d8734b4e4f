/*
 * Small DXF texts are loaded through the converter, and the circles, arcs and ellipses that come
 * out are checked as sampled curves. An entity's angles and radii are first brought into one form,
 * with the end after the start by at most a full turn, and the vertices are then computed from
 * that form. The number of samples comes from a setting on the converter, which reaches entities
 * already loaded, those inside blocks included. The arc description is a second way out of the
 * same data, giving a transformed true arc where one exists.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orvane::cad {
namespace {

// The result lies between -180 and 180, so an expected angle above 180 has to be brought down by a
// turn before comparing.
double AngleDeg(const TPoint& centre, const TPoint& p)
{
    return std::atan2(double(p.Y) - centre.Y, double(p.X) - centre.X) * 180 / 3.14159265358979323846;
}

TEST(CadCurve, CircleSegments)
{
    TConverterRef c = LoadDxf(Section("BLOCKS", "0\nBLOCK\n2\nB\n0\nCIRCLE\n40\n1\n0\nENDBLK\n") +
                              Section("ENTITIES", "0\nCIRCLE\n10\n5\n20\n5\n40\n2\n48\n3\n0\nARC\n40\n1\n50\n0\n51\n10\n"));
    auto* circle = EntityAs<TCircle>(*c, 0);
    EXPECT_EQ(circle->VertexCount(), 32);
    EXPECT_TRUE(circle->Closed);
    // The last of the 32 vertices falls on the first again, so a turn has 31 steps of about 11.6
    // degrees. An extreme of the circle is then at most 5.8 degrees from a sample, and the box
    // falls short by no more than 2 * (1 - cos 5.8°), about 0.01.
    ASSERT_EQ(circle->Points.size(), 33u);
    EXPECT_NEAR(circle->Points[31].X, circle->Points[0].X, 1e-5);
    EXPECT_EQ(circle->Points[0], MakePoint(7, 5, 0));
    // The box of the samples: within a sample's sag of the true circle.
    EXPECT_EQ(circle->Box.Right, 7.0f);
    EXPECT_NEAR(circle->Box.Left, 3, 0.03);
    EXPECT_NEAR(circle->Box.Top, 7, 0.03);
    EXPECT_NEAR(circle->Box.Bottom, 3, 0.03);
    // Group 48 reaches only the pen line.
    EXPECT_EQ(circle->LineTypeScale, 1.0f);
    EXPECT_EQ(circle->PenLine->LineTypeScale, 3.0f);
    auto* arc = EntityAs<TArc>(*c, 1);
    EXPECT_EQ(arc->VertexCount(), 3);
    EXPECT_FALSE(arc->Closed);
    c->SetCircleSegments(4);
    // A request for 4 still gives a circle 8 vertices, and the arc was already at its smallest
    // count of 3.
    EXPECT_EQ(circle->VertexCount(), 8);
    EXPECT_EQ(arc->VertexCount(), 3);
    auto* inBlock = static_cast<TCircle*>(c->FindBlockByName("B")->GetEntity(0));
    EXPECT_EQ(inBlock->VertexCount(), 8);
}

TEST(CadCurve, ArcAnglesTable)
{
    // Counts follow the share of a full turn's 32: 90 degrees gives 8, and 340 gives 30.2, so 30.
    // A span of 20 would give 1.8 and gets the minimum of 3. A vertex count of 0 marks the row
    // where only bounds are checked.
    struct Case {
        const char* what;
        std::string angles;
        double start;
        double end;
        int vertices;
    } cases[] = {
        {"350 to 10 runs through 0", "50\n350\n51\n10\n", -10, 10, 3},
        {"10 to 350", "50\n10\n51\n350\n", 10, 350, 30},
        {"quarter", "50\n0\n51\n90\n", 0, 90, 8},
        {"equal angles make a full turn", "50\n45\n51\n45\n", 45, 405, 32},
        {"half turns round to even", "50\n540\n51\n180\n", -180, 180, 32},
        {"huge angles", "50\n1e30\n51\n-3e38\n", 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(Section("ENTITIES", "0\nARC\n40\n1\n" + k.angles));
        auto* arc = EntityAs<TArc>(*c, 0);
        const TArcParams p = arc->GetArcParams();
        if (k.vertices == 0) {
            // Reduced, whatever they were: a sample count within bounds.
            EXPECT_LE(p.EndAngle - p.StartAngle, 360.0);
            EXPECT_GT(p.EndAngle - p.StartAngle, 0.0);
            EXPECT_LE(arc->VertexCount(), 33);
            continue;
        }
        EXPECT_DOUBLE_EQ(p.StartAngle, k.start);
        EXPECT_DOUBLE_EQ(p.EndAngle, k.end);
        EXPECT_EQ(arc->VertexCount(), k.vertices);
        EXPECT_NEAR(AngleDeg({0, 0, 0}, arc->VertexPoint(0)), k.start > 180 ? k.start - 360 : k.start, 1e-3);
    }
}

TEST(CadCurve, EllipseSeenFromBelow)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n1.5708\n"
                                                  "50\n77\n230\n-1\n"));
    auto* e = EntityAs<TEllipse>(*c, 0);
    // The range is given in radians, 0 to 1.5708, or 0 to 90 degrees. Seen from below it is
    // mirrored to -90 to 0, and the 77 in group 50 has no effect on it.
    EXPECT_NEAR(e->StartAngle, -90, 1e-3);
    EXPECT_NEAR(e->EndAngle, 0, 1e-3);
    EXPECT_EQ(e->PenLine->ExtrusionDir, MakePoint(0, 0, 1));
    EXPECT_EQ(e->Radius, 2.0f);
    const TArcParams p = e->GetArcParams();
    EXPECT_DOUBLE_EQ(p.RadiusY, 1.0);
    EXPECT_EQ(p.AxisCos, 1.0);
    // From the bottom of the minor axis to the end of the major one.
    EXPECT_NEAR(e->VertexPoint(0).Y, -1, 1e-5);
    EXPECT_NEAR(e->VertexPoint(e->VertexCount() - 1).X, 2, 1e-5);
}

TEST(CadCurve, EllipseWithoutAxisCollapses)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nELLIPSE\n10\n3\n20\n4\n40\n0.5\n41\n0\n42\n6.283185\n"));
    auto* e = EntityAs<TEllipse>(*c, 0);
    const TArcParams p = e->GetArcParams();
    // Without group 11 the major axis has no length and so no direction. A fixed one is used, and
    // with both radii zero each vertex is exactly the centre.
    EXPECT_EQ(p.AxisCos, 0.0);
    EXPECT_EQ(p.AxisSin, 1.0);
    for (int i = 0; i < e->VertexCount(); ++i)
        EXPECT_EQ(e->VertexPoint(i), MakePoint(3, 4, 0));
}

TEST(CadCurve, ArcDescription)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nARC\n10\n1\n20\n1\n40\n2\n50\n0\n51\n90\n"
                                                  "0\nELLIPSE\n11\n1\n21\n1\n40\n0.5\n42\n6.283185\n"
                                                  "0\nCIRCLE\n40\n1\n230\n-1\n"));
    TDrawParams params;
    params.Matrix = ScaleTranslateMatrix({2, 2, 1}, {10, 0, 0});
    TArcDescription d;
    EntityAs<TArc>(*c, 0)->MakeArcDescription(params, d);
    ASSERT_TRUE(d.Valid);
    // The centre (1, 1) is doubled and shifted by 10 in x, giving (12, 2), and the radius of 2
    // becomes 4.
    EXPECT_EQ(d.Center, MakePoint(12, 2, 0));
    EXPECT_DOUBLE_EQ(d.RadiusX, 4);
    EXPECT_DOUBLE_EQ(d.RadiusY, 4);
    EXPECT_NEAR(d.StartAngleRad, 0, 1e-6);
    EXPECT_NEAR(d.EndAngleRad, 3.14159265358979 / 2, 1e-5);
    // Mirrored: the ends swap.
    params.Matrix = ScaleTranslateMatrix({-1, 1, 1}, {0, 0, 0});
    params.ScaleX = params.ScaleY = 0;
    EntityAs<TArc>(*c, 0)->MakeArcDescription(params, d);
    ASSERT_TRUE(d.Valid);
    // The arc runs from (3, 1) to (1, 3). Mirroring reverses its direction, so its old end, now at
    // (-1, 3), becomes the start.
    EXPECT_NEAR(d.StartPoint.X, -1, 1e-5);
    EXPECT_NEAR(d.StartPoint.Y, 3, 1e-5);
    // A rotated ellipse and a circle seen from below get none.
    EntityAs<TEllipse>(*c, 1)->MakeArcDescription(params, d);
    // The description still holds the valid arc from before, so the call has to clear the flag
    // itself.
    EXPECT_FALSE(d.Valid);
    EntityAs<TCircle>(*c, 2)->MakeArcDescription(params, d);
    EXPECT_FALSE(d.Valid);
}

TEST(CadCurve, SampleCountsAreCapped)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nCIRCLE\n40\n1\n"));
    c->SetCircleSegments(1 << 30);
    EXPECT_EQ(EntityAs<TCircle>(*c, 0)->VertexCount(), MaxCurveSamples);
    // Taking off multiples of 720, two whole turns, cannot change which way a half turn rounds;
    // multiples of 360 could.
    EXPECT_DOUBLE_EQ(ReduceDegrees(1e300), ReduceDegrees(std::fmod(1e300, 720.0)));
    EXPECT_EQ(ReduceDegrees(180), 180);
    // The nearest whole number of turns is taken off, halves going to the even one: 540 is 1.5
    // turns, so 2 are removed and -180 is left, while 180 is 0.5 and stays.
    EXPECT_EQ(ReduceDegrees(540), -180);
    EXPECT_EQ(ReduceDegrees(-190), 170);
}

} // namespace
} // namespace orvane::cad
