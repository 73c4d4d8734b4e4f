#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Spline.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

const char* FourPoints = "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n10\n3\n20\n1\n";

TEST(CadSpline, ClampedSplineRunsFromFirstToLastControlPoint)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", std::string("0\nSPLINE\n") + FourPoints +
                                                      "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"));
    auto* s = EntityAs<TSpline>(*c, 0);
    EXPECT_EQ(s->ControlCount(), 4);
    // No vertices: the points hold the curve, and the box is the curve's,
    // so that the spline is drawn and counted in the drawing's extents.
    EXPECT_EQ(s->VertexCount(), 0);
    ASSERT_FALSE(IsBadBox(s->Box));
    EXPECT_FLOAT_EQ(s->Box.Left, 0);
    EXPECT_FLOAT_EQ(s->Box.Right, 3);
    EXPECT_FLOAT_EQ(s->Box.Bottom, 0);
    EXPECT_FLOAT_EQ(s->Box.Top, 1);
    // The first control point, 25 steps of 1/25 through the one span, the last.
    ASSERT_GE(s->Points.size(), 27u);
    EXPECT_LE(s->Points.size(), 28u);
    EXPECT_EQ(s->Points.front(), MakePoint(0, 0, 0));
    EXPECT_EQ(s->Points[1], MakePoint(0, 0, 0));
    EXPECT_EQ(s->Points.back(), MakePoint(3, 1, 0));
    // The Bezier through these points at t = 0.52.
    const double t = 13 * 0.04, u = 1 - t;
    EXPECT_NEAR(s->Points[14].X, 3 * u * u * t + 6 * u * t * t + 3 * t * t * t, 1e-4);
}

TEST(CadSpline, ShortKnotListsRepeatTheirLastKnot)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", std::string("0\nSPLINE\n") + FourPoints + "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n"));
    auto* s = EntityAs<TSpline>(*c, 0);
    EXPECT_EQ(s->Knots, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(s->Points.back(), MakePoint(3, 1, 0));
    c->SetSplineSegments(5);
    EXPECT_LE(s->Points.size(), 8u);
}

TEST(CadSpline, FitPointsWithoutControlPointsMakeTheCurveThroughThem)
{
    // Two fit points: the curve is their straight line.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nSPLINE\n11\n0\n21\n0\n11\n5\n21\n5\n40\n0\n"
                                                  "0\nSPLINE\n11\n0\n21\n0\n11\n10\n21\n10\n11\n20\n21\n0\n"));
    auto* s = EntityAs<TSpline>(*c, 0);
    EXPECT_EQ(s->FitCount(), 2);
    ASSERT_GE(s->Points.size(), 2u);
    EXPECT_EQ(s->Points.front(), MakePoint(0, 0, 0));
    EXPECT_EQ(s->Points.back(), MakePoint(5, 5, 0));
    for (const TPoint& p : s->Points)
        EXPECT_NEAR(p.X, p.Y, 1e-5);
    EXPECT_EQ(s->Box, MakeBox(0, 5, 0, 5, 0, 0));

    // Three: the curve passes through each, and bends above the straight
    // segments between them: the natural cubic's first span is
    // Y = 15u - 5u^3 with u = X / 10 (6.875 at X 5, where the segment is at 5).
    auto* bent = EntityAs<TSpline>(*c, 1);
    ASSERT_GT(bent->Points.size(), 3u);
    EXPECT_EQ(bent->Points.front(), MakePoint(0, 0, 0));
    EXPECT_NEAR(bent->Points.back().X, 20, 1e-4);
    EXPECT_NEAR(bent->Points.back().Y, 0, 1e-4);
    bool throughApex = false;
    int inFirstSpan = 0;
    for (const TPoint& p : bent->Points) {
        throughApex = throughApex || (std::fabs(p.X - 10) < 1e-4 && std::fabs(p.Y - 10) < 1e-4);
        if (p.X > 0 && p.X < 10) {
            const double u = p.X / 10.0;
            EXPECT_NEAR(p.Y, 15 * u - 5 * u * u * u, 1e-3);
            ++inFirstSpan;
        }
    }
    EXPECT_TRUE(throughApex);
    EXPECT_GT(inFirstSpan, 5);
    EXPECT_NEAR(bent->Box.Top, 10, 1e-4);
    // A second load with other segment counts starts from the fit points.
    c->SetSplineSegments(5);
    EXPECT_EQ(bent->Points.front(), MakePoint(0, 0, 0));
    EXPECT_NEAR(bent->Points.back().X, 20, 1e-4);
    EXPECT_LT(bent->Points.size(), 20u);
}

TEST(CadSpline, ValuesBeforeTheirPointAreIgnored)
{
    TConverterRef c = LoadFixture("spline_value_before_point.dxf");
    ASSERT_EQ(c->EntitiesSection()->GetCount(), 2);
    auto* s = EntityAs<TSpline>(*c, 0);
    EXPECT_EQ(s->ControlPoint(0), MakePoint(0, 0, 0));
    EXPECT_EQ(s->FitCount(), 0);
}

TEST(CadSpline, KnotsWithoutControlPointsMakeNoCurve)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nSPLINE\n40\n0\n40\n1\n0\nSPLINE\n40\n0\n10\n2\n20\n3\n"));
    EXPECT_TRUE(EntityAs<TSpline>(*c, 0)->Points.empty());
    // One control point: the curve is that point, first and last.
    EXPECT_EQ(EntityAs<TSpline>(*c, 1)->Points, (std::vector<TPoint>{{2, 3, 0}, {2, 3, 0}}));
}

TEST(CadSpline, FitModeInterpolatesThroughTheFitPoints)
{
    TConverterRef c(new TConverter);
    TSpline s;
    s.FitPoints = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    s.FitMode = true;
    s.Loaded(*c);
    ASSERT_EQ(s.VertexCount(), 3 * 26);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.VertexPoint(k * 26), s.FitPoints[size_t(k)]);
        const TPoint end = s.VertexPoint(k * 26 + 25);
        EXPECT_NEAR(end.X, s.FitPoints[size_t(k) + 1].X, 1e-5);
        EXPECT_NEAR(end.Y, s.FitPoints[size_t(k) + 1].Y, 1e-5);
    }
    // Natural ends: the curve bends most at the inner points, and passes
    // above the chord on the way up.
    EXPECT_GT(s.VertexPoint(13).Y, 0.5f);
    // A start tangent along +X leaves the first point horizontally.
    TSpline t;
    t.FitPoints = s.FitPoints;
    t.StartTangent = {2, 0, 0};
    t.FitMode = true;
    t.Loaded(*c);
    EXPECT_LT(t.VertexPoint(1).Y, 0.01f);
}

TEST(CadSpline, LeaderArrowTable)
{
    struct Case {
        const char* what;
        std::string points;
        float angle;
    } cases[] = {
        {"tip left of the second vertex", "10\n0\n20\n0\n10\n5\n20\n0\n", 180},
        {"tip right of it", "10\n5\n20\n0\n10\n0\n20\n0\n", 0},
        {"tip below", "10\n0\n20\n0\n10\n0\n20\n5\n", -90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLEADER\n" + k.points));
        auto* leader = EntityAs<TLeader>(*c, 0);
        EXPECT_NEAR(leader->ArrowAngle, k.angle, 1e-4);
    }
}

TEST(CadSpline, LeadersShareTheirArrowBlock)
{
    TConverterRef c = LoadDxf(Section("HEADER", "9\n$DIMASZ\n40\n0.5\n9\n$DIMSCALE\n40\n4\n") +
                              Section("ENTITIES", "0\nLEADER\n62\n1\n10\n0\n20\n0\n10\n5\n20\n0\n"
                                                  "0\nLEADER\n1001\nACAD\n1070\n41\n1040\n-3\n10\n0\n20\n0\n10\n0\n20\n5\n"
                                                  "0\nLEADER\n71\n0\n10\n0\n20\n0\n10\n1\n20\n1\n"));
    ASSERT_EQ(c->BlocksSection()->GetCount(), 1);
    auto* block = static_cast<TBlock*>(c->BlocksSection()->GetEntity(0));
    EXPECT_EQ(block->BlockName, "Filled_arrow_for_leader");
    EXPECT_EQ(block->OwnerName, "#NEWBLOCKID");
    auto* a = EntityAs<TLeader>(*c, 0);
    auto* b = EntityAs<TLeader>(*c, 1);
    EXPECT_EQ(a->Arrow->Block, block);
    EXPECT_EQ(b->Arrow->Block, block);
    EXPECT_EQ(a->Arrow->Scale, MakePoint(2, 2, 2));
    EXPECT_EQ(b->Arrow->Scale, MakePoint(12, 12, 12));
    EXPECT_EQ(a->Arrow->InsertColor, ColorFromIndex(1));
    EXPECT_EQ(EntityAs<TLeader>(*c, 2)->Arrow->Block, nullptr);
    // The walk reports the leader and then its arrow's triangle; a leader
    // without an arrow hands over its empty arrow insert, which draws nothing.
    TDrawParams params;
    std::vector<std::string> seen;
    c->IterateEntities(params, [](void* d, TEntity& e) {
        static_cast<std::vector<std::string>*>(d)->push_back(e.ClassRecordName());
    }, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"LEADER", "SOLID", "LEADER", "SOLID", "LEADER", "INSERT"}));
    EXPECT_FALSE(c->ExpandInserts);
}

TEST(CadSpline, SplinePathLeaderKnotsFromChords)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLEADER\n72\n1\n10\n0\n20\n0\n10\n3\n20\n4\n10\n3\n20\n5\n"));
    auto* leader = EntityAs<TLeader>(*c, 0);
    EXPECT_EQ(leader->Knots, (std::vector<float>{0, 0, 5, 6, 6, 6, 6}));
    EXPECT_EQ(leader->FirstPoint, MakePoint(0, 0, 0));
    EXPECT_EQ(leader->LastPoint, MakePoint(3, 5, 0));
}

} // namespace
} // namespace orvane::cad
