/*
 * Loads short DXF texts and checks what the reader leaves in lines, solids, faces, polylines,
 * circles and points: the stored points, the box, the dash pattern and the width outline. LoadDxf
 * turns a text into a converter, and EntityAs fetches an entity by its position in the ENTITIES
 * section and casts it, so the order of the records in a text matters to the checks after it. The
 * converter reference has to stay in scope while entity pointers taken from it are in use. Boxes
 * are written as left, top, lowest Z, right, bottom, highest Z.
 */
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"

#include "CadLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

TEST(CadPolyline, LineExtrusionMovesNothing)
{
    // Group 230 is the Z part of the extrusion direction. With -1 a solid is mirrored, as the next
    // test shows, but a line's end points stay as they were read.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLINE\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n230\n-1\n"));
    auto* line = EntityAs<TLine>(*c, 0);
    EXPECT_EQ(line->Points, (std::vector<TPoint>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(line->Lines, &ContinuousLines());
    std::vector<TPoint> corners;
    // The callback is a plain function pointer with a data pointer beside it, so the lambda may
    // capture nothing and gets the vector through its first argument. A line gives its two end
    // points, not the eight corners of a box.
    EXPECT_TRUE(line->EnumBoxCorners(true, [](void* d, const TPoint& p) { static_cast<std::vector<TPoint>*>(d)->push_back(p); },
                                     &corners));
    EXPECT_EQ(corners.size(), 2u);
}

TEST(CadPolyline, SolidExtrusionMirrorsXAndZ)
{
    // With 230 at -1, X and Z change sign and Y stays: (1, 2, 3) becomes (-1, 2, -3). The box is
    // taken from the mirrored points, so it runs from -8 to -1 in X. The 3DFACE has no extrusion,
    // and coordinates it leaves out are 0.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nSOLID\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n12\n6\n22\n7\n"
                                                  "13\n8\n23\n9\n33\n1\n230\n-1\n0\n3DFACE\n70\n5\n13\n1\n"));
    auto* solid = EntityAs<TSolid>(*c, 0);
    EXPECT_EQ(solid->Point1, MakePoint(-1, 2, -3));
    EXPECT_EQ(solid->Point2, MakePoint(-4, 5, 0));
    EXPECT_EQ(solid->Point3, MakePoint(-6, 7, 0));
    EXPECT_EQ(solid->Point4, MakePoint(-8, 9, -1));
    TBox box;
    solid->GetBox(box);
    EXPECT_EQ(box, MakeBox(-8, 9, -3, -1, 2, 0));
    auto* face = EntityAs<T3dFace>(*c, 1);
    EXPECT_EQ(face->EdgeFlags, 5);
    EXPECT_EQ(face->Point4, MakePoint(1, 0, 0));
}

TEST(CadPolyline, ClosedLwPolylineRepeatsItsFirstPoint)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLWPOLYLINE\n90\n4\n70\n1\n38\n2\n10\n0\n20\n0\n10\n1\n20\n0\n"
                                                  "10\n1\n20\n1\n10\n0\n20\n1\n42\n0\n"));
    auto* lw = EntityAs<TLWPolyline>(*c, 0);
    // Four vertices give five points because flag 1 in group 70 closes the outline by repeating
    // the first. The elevation of 2 from group 38 becomes the Z of the points.
    ASSERT_EQ(lw->Points.size(), 5u);
    EXPECT_EQ(lw->Points.front(), lw->Points.back());
    EXPECT_EQ(lw->Points[2], MakePoint(1, 1, 2));
    // Compares addresses: an undashed polyline draws the very list it keeps, without a second
    // copy.
    EXPECT_EQ(&lw->PolyPointList(), &lw->Points.Kept());
    EXPECT_EQ(lw->Box, MakeBox(0, 1, 2, 1, 0, 2));
    EXPECT_EQ(lw->GetEntityName(*c), "LWPOLYLINE");
    TLWPolyline made;
    EXPECT_EQ(made.GetEntityName(*c), "LWPOLYLINE");
}

TEST(CadPolyline, BulgeOneIsAHalfCircle)
{
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 4 x 45 = 180 degrees. The
    // arc adds 16 points to the two vertices, which makes 18. The first of them falls on the start
    // vertex again, as the checks of point 1 show.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLWPOLYLINE\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n"));
    auto* lw = EntityAs<TLWPolyline>(*c, 0);
    ASSERT_EQ(lw->VertexCount(), 18);
    ASSERT_EQ(lw->Points.size(), 18u);
    EXPECT_NEAR(lw->Points[1].X, 0, 1e-6);
    EXPECT_NEAR(lw->Points[1].Y, 0, 1e-6);
    for (const TPoint& p : lw->Points)
        EXPECT_NEAR(std::hypot(p.X - 1.0, p.Y), 1.0, 1e-5);
    // Counter-clockwise from (0, 0) to (2, 0) about (1, 0): through the lower half.
    EXPECT_NEAR(lw->Points[9].Y, -1.0, 0.01);
    EXPECT_EQ(lw->Points.back(), MakePoint(2, 0, 0));
    EXPECT_NEAR(lw->Box.Bottom, -1.0, 1e-5);
}

TEST(CadPolyline, ClosingSegmentBulges)
{
    // A bulge belongs to the segment that starts at its vertex. Here it stands on the last vertex,
    // so it bends the segment back to the first: 2 + 16 = 18 vertices, and one more drawn point to
    // close.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLWPOLYLINE\n70\n1\n10\n0\n20\n0\n10\n2\n20\n0\n42\n-1\n"));
    auto* lw = EntityAs<TLWPolyline>(*c, 0);
    EXPECT_EQ(lw->VertexCount(), 18);
    EXPECT_EQ(lw->Points.size(), 19u);
}

TEST(CadPolyline, ThicknessMakesAMesh)
{
    // A thickness of 5 turns three vertices into two rows of three, the second raised by 5.
    // Vertices are numbered row by row, so index 4 is the second of the upper row: (2, 0, 5).
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nPOLYLINE\n39\n5\n0\nVERTEX\n10\n1\n0\nVERTEX\n10\n2\n"
                                                  "0\nVERTEX\n10\n3\n0\nSEQEND\n"));
    auto* poly = EntityAs<TPolyline>(*c, 0);
    EXPECT_EQ(poly->VertexCount(), 6);
    EXPECT_EQ(poly->MeshM, 2);
    EXPECT_EQ(poly->MeshN, 3);
    EXPECT_TRUE(poly->IsMesh());
    EXPECT_EQ(poly->VertexPoint(4), MakePoint(2, 0, 5));
}

// Bulges add arc points after their vertex; each vertex read keeps its own
// data beside its point, the arc points none. An invisible vertex counts in
// no box.
TEST(CadPolyline, VertexDataFollowsItsVertex)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nPOLYLINE\n0\nVERTEX\n10\n0\n42\n1\n"
                                                  "0\nVERTEX\n10\n2\n40\n0.25\n0\nVERTEX\n10\n9\n20\n9\n60\n1\n"
                                                  "0\nVERTEX\n10\n3\n0\nSEQEND\n"));
    auto* poly = EntityAs<TPolyline>(*c, 0);
    // Four vertices are read and the bulge on the first adds 16 arc points, at 1 to 16. The second
    // vertex therefore moves to 17, the hidden one at (9, 9) to 18 and the last to 19. The right
    // edge of 3 shows that the hidden one was left out of the box.
    ASSERT_EQ(poly->VertexCount(), 4 + 16);
    EXPECT_EQ(poly->VertexInfo(0).Bulge, 1.0f);
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(poly->VertexInfo(i).IsPlain()) << i;
    EXPECT_EQ(poly->VertexPoint(17), MakePoint(2, 0, 0));
    EXPECT_EQ(poly->VertexInfo(17).StartWidth, 0.25f);
    EXPECT_TRUE(poly->VertexInfo(18).Hidden);
    EXPECT_LT(poly->Box.Top, 9);
    EXPECT_EQ(poly->Box.Right, 3);
}

TEST(CadPolyline, WidthsTable)
{
    // One width shared by all vertices is kept as ConstantWidth and needs no outline. Otherwise a
    // segment adds a quad of four corners with three coordinates, 12 numbers: two tapering
    // segments give 24. A segment without length has no direction to set the width off from and
    // adds nothing, which leaves 12.
    struct Case {
        const char* what;
        std::string vertices;
        float constant;
        size_t outline;
    } cases[] = {
        {"every vertex width 2", "10\n0\n40\n2\n41\n2\n10\n1\n40\n2\n41\n2\n10\n2\n20\n1\n", 2, 0},
        {"tapering", "10\n0\n40\n2\n41\n1\n10\n1\n40\n1\n41\n0\n10\n2\n", 0, 24},
        {"a zero-length wide segment", "10\n0\n40\n2\n41\n1\n10\n0\n40\n1\n41\n0\n10\n2\n", 0, 12},
        {"no widths", "10\n0\n10\n1\n", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLWPOLYLINE\n" + k.vertices));
        auto* lw = EntityAs<TLWPolyline>(*c, 0);
        EXPECT_EQ(lw->ConstantWidth, k.constant);
        EXPECT_EQ(lw->WidthOutline.size(), k.outline);
    }
    // The width goes from 2 to 1 over a line from X 0 to 4, and half of it lies on either side.
    // The corners are therefore at Y 1 and -1 at the start, then -0.5 and 0.5 at the end, in an
    // order that runs round the quad.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nLWPOLYLINE\n10\n0\n40\n2\n41\n1\n10\n4\n"));
    const std::vector<float> want = {0, 1, 0, 0, -1, 0, 4, -0.5f, 0, 4, 0.5f, 0};
    EXPECT_EQ(EntityAs<TLWPolyline>(*c, 0)->WidthOutline, want);
}

TEST(CadPolyline, PolyfaceFaceRecordsAreNoPoints)
{
    // Flag 64 marks a polyface mesh. Vertices with 192 (128 + 64) are points, while one with 128
    // alone is a face record whose groups 71 to 74 are vertex numbers counted from 1. They are
    // kept as read: the minus sign of a hidden edge stays, and so does the 0 of an unused corner.
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nPOLYLINE\n70\n64\n71\n8\n72\n6\n73\n3\n"
                                                  "0\nVERTEX\n10\n1\n70\n192\n0\nVERTEX\n10\n2\n70\n192\n"
                                                  "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n-3\n74\n0\n0\nSEQEND\n"));
    auto* poly = EntityAs<TPolyline>(*c, 0);
    EXPECT_TRUE(poly->IsPolyface());
    EXPECT_EQ(poly->MeshM, 3); // 73 overrides 71
    EXPECT_EQ(poly->MeshN, 6);
    EXPECT_EQ(poly->Points.size(), 2u);
    EXPECT_EQ(poly->FaceIndices, (std::vector<int>{1, 2, -3, 0}));
}

TEST(CadPolyline, LineTakesItsLayersPatternScaled)
{
    TConverterRef c = LoadDxf(Section("HEADER", "9\n$LTSCALE\n40\n2\n") +
                              Section("TABLES", Table("LTYPE", "0\nLTYPE\n2\nDASHED\n49\n1\n49\n-1\n") +
                                                    Table("LAYER", "0\nLAYER\n2\nL\n6\nDASHED\n")) +
                              Section("ENTITIES", "0\nLINE\n8\nL\n48\n0.5\n10\n0\n11\n10\n0\nLINE\n6\nCONTINUOUS\n8\nL\n11\n10\n"));
    auto* line = EntityAs<TLine>(*c, 0);
    // The line points at the pattern in the table and has none of its own. The scales of the
    // drawing and the entity must therefore be applied when the line is cut, since the second line
    // uses the same pattern at another scale.
    EXPECT_EQ(line->Lines, c->LineTypeLines("DASHED"));
    // Dashes of 2 x 0.5 on a line of 10, centred: half dashes at both ends
    // and four whole ones, twelve points.
    EXPECT_EQ(line->Points.size(), 12u);
    EXPECT_EQ(line->Points[1], MakePoint(0.5f, 0, 0));
    // A line type the file does not have falls back to the layer's; dashes
    // of 2 x 1: 0-2, 4-6, 8-10.
    auto* other = EntityAs<TLine>(*c, 1);
    EXPECT_EQ(other->Lines, c->LineTypeLines("DASHED"));
    EXPECT_EQ(other->Points.size(), 6u);
}

// Dashed entities keep their cut, not its points: each walks the points a cut
// with its own scale makes, though they share one pattern.
TEST(CadPolyline, DashedEntitiesWalkTheirOwnCut)
{
    TConverterRef c = LoadDxf(Section("HEADER", "9\n$LTSCALE\n40\n2\n") +
                              Section("TABLES", Table("LTYPE", "0\nLTYPE\n2\nDASHED\n49\n0.5\n49\n-0.25\n")) +
                              Section("ENTITIES", "0\nLINE\n6\nDASHED\n48\n0.5\n10\n0\n11\n10\n"
                                                  "0\nLINE\n6\nDASHED\n48\n3\n10\n1\n20\n1\n11\n40\n21\n7\n"
                                                  "0\nLWPOLYLINE\n6\nDASHED\n48\n1.5\n70\n1\n"
                                                  "10\n0\n20\n0\n10\n6\n20\n0\n10\n6\n20\n4\n"
                                                  "0\nCIRCLE\n6\nDASHED\n40\n2\n"));
    const TLines& dashed = *c->LineTypeLines("DASHED");
    // Works out the expected points from a copy of the pattern, because writing the scale into the
    // shared one would change it for the entities under test as well.
    const auto cut = [&](double scale, auto&& make) {
        TLines pattern = dashed;
        pattern.Scale = scale;
        std::vector<TPoint> points;
        make(pattern, points);
        return points;
    };
    for (int i : {0, 1}) {
        auto* line = EntityAs<TLine>(*c, i);
        EXPECT_EQ(line->Points.Kind(), TDrawnPoints::TKind::LineDashes);
        // The full scale is $LTSCALE times the entity's own from group 48: 2 x 0.5 = 1 for the
        // first line and 2 x 3 = 6 for the second. The polyline below has 2 x 1.5 = 3, and the
        // circle, which names none, 2.
        EXPECT_EQ(line->Points, cut(2 * line->LineTypeScale, [&](TLines& l, std::vector<TPoint>& out) {
                      l.Line(line->Point1, line->Point2, out);
                  }));
    }
    auto* lw = EntityAs<TPolyline>(*c, 2);
    EXPECT_EQ(lw->Points.Kind(), TDrawnPoints::TKind::PolyDashes);
    EXPECT_EQ(lw->Points, cut(3, [&](TLines& l, std::vector<TPoint>& out) { l.Poly(lw->PolyPointList(), out, true); }));
    auto* circle = EntityAs<TPolyline>(*c, 3);
    EXPECT_EQ(circle->Points.Kind(), TDrawnPoints::TKind::CurveDashes);
    EXPECT_EQ(circle->Points,
              cut(2, [&](TLines& l, std::vector<TPoint>& out) { l.Curve(circle->PolyPointList(), out, true); }));
}

TEST(CadPolyline, PenLineCarriesThePolylinesProperties)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nPOLYLINE\n5\n2B\n8\nP\n62\n1\n67\n1\n370\n50\n48\n3\n"
                                                  "0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n3\n20\n1\n0\nSEQEND\n"
                                                  "0\nPOLYLINE\n0\nVERTEX\n0\nVERTEX\n0\nSEQEND\n"));
    auto* poly = EntityAs<TPolyline>(*c, 0);
    // Handles are hexadecimal in the file. The values checked here stand on the POLYLINE record,
    // before its vertices, and must not be lost when the vertex records follow.
    EXPECT_EQ(poly->Handle, 0x2B);
    EXPECT_TRUE(poly->PaperSpace);
    EXPECT_EQ(poly->Layer->Name, "P");
    EXPECT_EQ(poly->PenLine->LineTypeScale, 3.0f);
    int32_t color = 0;
    EXPECT_TRUE(poly->OwnColor(color));
    EXPECT_EQ(color, ColorFromIndex(1));
    // Weight 0.5 widens the box by a quarter each way.
    EXPECT_EQ(poly->Box, MakeBox(0.75f, 1.25f, 0, 3.25f, 0.75f, 0));
    // All vertices at the origin: no box, no extents.
    auto* empty = EntityAs<TPolyline>(*c, 1);
    EXPECT_FALSE(empty->HasGeometry);
    EXPECT_TRUE(IsBadBox(empty->Box));
    EXPECT_EQ(empty->Layer->Name, "0");
}

TEST(CadPolyline, LwValuesBeforeTheFirstVertexEndTheLoad)
{
    // The converter is made by hand so that it can still be looked at after Load has thrown: the
    // entities read before the error have to remain in it.
    TConverterRef c(new TConverter);
    c->Text = ReadFixture("lw_value_before_vertex.dxf");
    try {
        c->Load();
        FAIL() << "no error";
    } catch (const EDxfReadError& e) {
        // The width or other value arrives while there is no vertex, so the last index is -1. The
        // message gives the line of the file and its text, then the cause after a carriage return
        // and line feed.
        EXPECT_EQ(std::string(e.what()), "DXF read error on line 20: 5\r\nList index out of bounds (-1)");
    }
    // The line before it stays.
    EXPECT_EQ(c->EntitiesSection()->GetCount(), 1);
}

TEST(CadPolyline, PointsCountNotForExtents)
{
    TConverterRef c = LoadDxf(Section("ENTITIES", "0\nPOINT\n10\n100\n20\n100\n0\nLINE\n11\n1\n21\n1\n"));
    auto* point = EntityAs<TPointEntity>(*c, 0);
    EXPECT_EQ(point->Point2, point->Point1);
    for (int i = 0; i < 2; ++i)
        c->Entity(i)->OnDraw = [](void*, TEntity&) {};
    c->ComputeExtents();
    EXPECT_EQ(c->Layout(0)->Box, MakeBox(0, 1, 0, 1, 0, 0));
}

} // namespace
} // namespace orvane::cad
