// The conversion of a read DXF file into figures: placement, layers and the
// group, each entity kind, inserts, and limits; against a recording drawing.

#include "DxfFixture.h"

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

constexpr double Pi = std::numbers::pi;
// Results go through sums, scaling and trigonometry, so they are compared within this tolerance.
constexpr double Eps = 1e-9;

// The centre is (60, 120). Placed on the centre (148.5, 105) of the work area, every point moves
// by (+88.5, -15) while the vertical zero is at the bottom; the expected values below are worked
// out with this offset.
const TPairs Extents = {{9, "$EXTMIN"}, {10, "10"}, {20, "20"}, {9, "$EXTMAX"}, {10, "110"}, {20, "220"}};

// The base point is the spot of the block that lands on the insertion point: with base (5, 0),
// something at (5, 6) comes out at (0, 6) from there.
TPairs Block(const std::string& name, const TPairs& body, double baseX = 0, double baseY = 0)
{
    return Join({{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, std::to_string(baseX)},
                  {20, std::to_string(baseY)}},
                 body, {{0, "ENDBLK"}}});
}

// The pairs in more follow the position: 41 and 42 are the scales, 50 the rotation in degrees, 210
// to 230 the extrusion, and 66 announces attributes.
TPairs Insert(const std::string& name, double x, double y, const TPairs& more = {})
{
    return Join({{{0, "INSERT"}, {8, "0"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)}}, more});
}

class DxfImport : public DxfTest {
protected:
    // The entities placed into a 297 x 210 work area by the extents (10, 20)-(110, 220).
    TDxfFakeDrawing Import(const TPairs& entities, const TPairs& blocks = {}, TVertZero zero = vzBottom,
                           bool perLayer = false, bool withPoints = true)
    {
        // The extents are always written, so the placement does not depend on the entities a test
        // chooses. The blocks stand before the entities that insert them.
        auto dxf = Read(File({Section("HEADER", Extents), Section("BLOCKS", blocks), Section("ENTITIES", entities)}));
        EXPECT_FALSE(dxf->Failed);
        // Convert takes the vertical zero last, while Import takes it before the two flags.
        return Convert(*dxf, perLayer, withPoints, zero);
    }
};

void ExpectAt(const TDoublePoint& p, double x, double y)
{
    EXPECT_NEAR(p.X, x, Eps);
    EXPECT_NEAR(p.Y, y, Eps);
}

TEST_F(DxfImport, TheCentreOfTheExtentsLandsOnTheCentreOfTheWorkArea)
{
    // Two points and an arc: the first point and the arc's centre are at the centre of the
    // extents, the second point is 50 above it.
    const TPairs entities = Join({{{0, "POINT"}, {10, "60"}, {20, "120"}}, {{0, "POINT"}, {10, "60"}, {20, "170"}},
                                  {{0, "ARC"}, {10, "60"}, {20, "120"}, {40, "5"}, {50, "0"}, {51, "90"}}});
    auto bottom = Import(entities);
    ASSERT_EQ(bottom.Of("Vertex").size(), 2u);
    ExpectAt(bottom.Of("Vertex")[0]->Points[0], 148.5, 105);
    const auto* arc = bottom.Of("Arc").at(0);
    // DXF gives angles in degrees; the drawing gets them in radians.
    EXPECT_NEAR(arc->Start, 0, Eps);
    EXPECT_NEAR(arc->End, Pi / 2, Eps);

    // The vertical zero at the top mirrors Y in the work height, and arcs with it.
    auto top = Import(entities, {}, vzTop);
    // The second point, (60, 170), moves to y = 170 - 15 = 155 and is mirrored to 210 - 155 = 55.
    ExpectAt(top.Of("Vertex")[1]->Points[0], 148.5, 55);
    arc = top.Of("Arc").at(0);
    // Mirroring turns 0..90 degrees into -90..0, which is recorded as 270..360, so that the start
    // stays below the end.
    EXPECT_NEAR(arc->Start, 3 * Pi / 2, Eps);
    EXPECT_NEAR(arc->End, 2 * Pi, Eps);
}

TEST_F(DxfImport, OneGroupOnDXFLayerOrOneLayerPerDxfLayer)
{
    const TPairs entities = Join({LinePairs(10, 20, 30, 40, "A"), LinePairs(10, 20, 30, 40, "B"),
                                  {{0, "POINT"}, {8, "A"}, {10, "1"}, {20, "2"}}, Insert("Q", 50, 50)});
    const TPairs blocks = Block("Q", {{0, "CIRCLE"}, {8, "OnlyInBlocks"}, {40, "1"}});
    auto one = Import(entities, blocks);
    EXPECT_EQ(one.Layers, (std::vector<std::string>{"0", "DXFLayer"}));
    // Two lines, the point, and the circle that the insert brings in.
    EXPECT_EQ(one.Made.size(), 4u);
    EXPECT_EQ(one.Groups, std::vector<int>{1});
    for (const auto& m : one.Made) {
        EXPECT_EQ(m.Layer, 1);
        EXPECT_EQ(m.Group, 0);
    }
    EXPECT_TRUE(one.Finished);

    // The same file with a layer per DXF layer and without points, so the point on A has to
    // disappear.
    auto per = Import(entities, blocks, vzBottom, true, false);
    // Layer "0" made for the blocks, and the layer only a block's entity named.
    EXPECT_EQ(per.Layers, (std::vector<std::string>{"0", "0", "OnlyInBlocks", "A", "B"}));
    EXPECT_TRUE(per.Groups.empty());
    // Without points; an insert's figures go to the insert's layer.
    ASSERT_EQ(per.Made.size(), 3u);
    // The insert is the last entity of the file, yet its circle is made first: figures come layer
    // by layer, and layer "0" is the first of them.
    EXPECT_EQ(per.Made[0].Kind, "Circle");
    // Index 0 is the layer the drawing had already, 1 the "0" made by the import. The circle goes
    // there with its insert and not to OnlyInBlocks, which is 2; A and B are 3 and 4.
    EXPECT_EQ(per.Made[0].Layer, 1);
    EXPECT_EQ(per.Made[1].Layer, 3);
    EXPECT_EQ(per.Made[2].Layer, 4);
}

TEST_F(DxfImport, FacesSolidsMeshesAndPolyfaces)
{
    // Flag 16 marks a polygon mesh, with 71 and 72 giving its size: two rows of three vertices.
    TPairs mesh{{0, "POLYLINE"}, {70, "16"}, {71, "2"}, {72, "3"}};
    // i % 3 is the column and i / 3 the row, so vertex 4 is at (61, 121).
    for (int i = 0; i < 6; ++i)
        mesh = Join({mesh, {{0, "VERTEX"}, {70, "64"}, {10, std::to_string(60 + i % 3)}, {20, std::to_string(120 + i / 3)}}});
    mesh.push_back({0, "SEQEND"});
    TPairs polyface{{0, "POLYLINE"}, {70, "64"}};
    // Flag 192 marks a vertex with a position; the records with 128 further down are faces, which
    // name their corners by vertex number, counted from 1.
    for (int i = 0; i < 3; ++i)
        polyface = Join({polyface, {{0, "VERTEX"}, {70, "192"}, {10, std::to_string(60 + i)}, {20, "120"}}});
    polyface = Join({polyface,
                     {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}, {74, "0"}},
                     {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "9"}},
                     {{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "0"}, {73, "0"}},
                     {{0, "SEQEND"}}});
    // The third and fourth corners coincide, which is how a 3DFACE describes a triangle.
    const TPairs face = {{0, "3DFACE"}, {10, "60"}, {20, "120"}, {11, "61"}, {21, "120"}, {12, "61"}, {22, "121"},
                         {13, "61"}, {23, "121"}};
    const TPairs solid = {{0, "SOLID"}, {10, "60"}, {20, "120"}, {11, "61"}, {21, "120"}, {12, "60"}, {22, "121"},
                          {13, "61"}, {23, "121"}};
    auto d = Import(Join({mesh, polyface, face, solid}));

    const auto polylines = d.Of("Polyline");
    // Two rows of three, three columns of two; then the triangle face and the solid.
    ASSERT_EQ(polylines.size(), 7u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(polylines[size_t(i)]->Points.size(), 3u);
    for (int j = 2; j < 5; ++j)
        EXPECT_EQ(polylines[size_t(j)]->Points.size(), 2u);
    EXPECT_EQ(polylines[5]->Points.size(), 3u);
    EXPECT_TRUE(polylines[5]->Closed);
    ASSERT_EQ(polylines[6]->Points.size(), 4u);
    // The solid's third corner as the file gives it, (60, 121), moved by (+88.5, -15).
    ExpectAt(polylines[6]->Points[2], 148.5, 106);

    // Index 0 ends the face: a triangle; an index past the vertices spoils
    // its face; a face of one corner adds nothing.
    const auto meshes = d.Of("Mesh");
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->Points.size(), 3u);
    // The third vertex, (62, 120): 62 + 88.5 = 150.5 and 120 - 15 = 105.
    ExpectAt(meshes[0]->Points[2], 150.5, 105);
}

TEST_F(DxfImport, InsertsCarryTheirTransformIntoPositionsRadiiAndAngles)
{
    const TPairs blocks = Join({Block("Q",
                                      {{0, "CIRCLE"}, {10, "1"}, {20, "0"}, {40, "2"},
                                       {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"},
                                       {0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "3"}, {1, "T"}}),
                                Block("Offset", {{0, "TEXT"}, {10, "5"}, {20, "6"}, {40, "3"}, {1, "B"}}, 5, 0)});
    // The second insert announces attributes with 66, so the ATTRIB records up to SEQEND belong to
    // it. Flag 1 in 70 makes the second of them invisible.
    const TPairs entities =
        Join({Insert("Q", 60, 120, {{41, "2"}, {42, "2"}, {50, "90"}}),
              Insert("Offset", 160, 120, {{66, "1"}}),
              {{0, "ATTRIB"}, {10, "61"}, {20, "121"}, {40, "2"}, {1, "v"}, {2, "t"}, {70, "0"}},
              {{0, "ATTRIB"}, {10, "61"}, {20, "121"}, {40, "2"}, {1, "hidden"}, {2, "t"}, {70, "1"}},
              {{0, "SEQEND"}},
              {{0, "TEXT"}, {10, "60"}, {20, "126"}, {40, "3"}, {1, "B"}}});
    auto d = Import(entities, blocks);

    const auto* circle = d.Of("Circle").at(0);
    // The radius 2 is scaled by 2.
    EXPECT_NEAR(circle->Radius, 4, Eps);
    // (1, 0) scaled by 2, turned a quarter: (0, 2) from the insertion point.
    ExpectAt(circle->Points[0], 148.5, 107);
    const auto* arc = d.Of("Arc").at(0);
    EXPECT_NEAR(arc->Radius, 2, Eps);
    // The insert's quarter turn is added to both ends: 0..90 degrees become 90..180.
    EXPECT_NEAR(arc->Start, Pi / 2, Eps);
    EXPECT_NEAR(arc->End, Pi, Eps);
    const auto texts = d.Of("Text");
    // The text of Q, the visible attribute, the text of Offset, and the one outside the blocks.
    ASSERT_EQ(texts.size(), 4u);
    // For a text the recorded radius is its height, 3 scaled by 2, and the start is its angle.
    EXPECT_NEAR(texts[0]->Radius, 6, Eps);
    EXPECT_NEAR(texts[0]->Start, Pi / 2, Eps);
    // The attribute by its own coordinates, then the block's text 100 units
    // right of the same text outside it; the invisible one is not drawn.
    EXPECT_EQ(texts[1]->Text, "v");
    ExpectAt(texts[1]->Points[0], 149.5, 106);
    EXPECT_NEAR(texts[1]->Radius, 2, Eps);
    EXPECT_EQ(texts[2]->Text, "B");
    // The block's text at (5, 6) less the base (5, 0), inserted at (160, 120), is at (160, 126);
    // the other is at (60, 126).
    ExpectAt(texts[2]->Points[0], texts[3]->Points[0].X + 100, texts[3]->Points[0].Y);
    EXPECT_NEAR(texts[2]->Start, 0, Eps);
}

TEST_F(DxfImport, NestedInsertsWithTurnedPlanesKeepTheirOwnTransforms)
{
    // An insert inside a block seen from below (extrusion (0, 0, -1)),
    // inserted twice: each placement is computed on its own.
    const TPairs blocks = Join({Block("Leaf", LinePairs(1, 0, 2, 0)),
                                Block("Mid", Insert("Leaf", 10, 0, {{210, "0"}, {220, "0"}, {230, "-1"}})),
                                Block("Turned", {{0, "CIRCLE"}, {10, "3"}, {20, "0"}, {40, "1"}, {210, "0"},
                                                 {220, "0"}, {230, "-1"}})});
    // Each block is inserted twice, so a transform left over from the first placement, or a plane
    // turned back twice, would shift the second.
    auto d = Import(Join({Insert("Mid", 100, 0), Insert("Mid", 100, 50), Insert("Turned", 60, 120),
                          Insert("Turned", 70, 120)}),
                    blocks);
    const auto lines = d.Of("Line");
    ASSERT_EQ(lines.size(), 2u);
    // (1, 0) in Leaf: (11, 0) in Mid's insert plane, (-11, 0) seen from above, + (100, 0).
    ExpectAt(lines[0]->Points[0], 89 + 88.5, 0 - 15);
    ExpectAt(lines[0]->Points[1], 88 + 88.5, 0 - 15);
    // The second insert of Mid differs by 50 in y only, so x has to be the same as for the first.
    ExpectAt(lines[1]->Points[0], 89 + 88.5, 50 - 15);
    const auto circles = d.Of("Circle");
    ASSERT_EQ(circles.size(), 2u);
    // The circle's centre (3, 0) is (-3, 0) seen from above; inserted at x = 60 it comes to 57,
    // and at x = 70 to 67.
    ExpectAt(circles[0]->Points[0], 57 + 88.5, 105);
    ExpectAt(circles[1]->Points[0], 67 + 88.5, 105);
}

TEST_F(DxfImport, ArcsOnAPlaneSeenFromBelowRunTheOtherWay)
{
    auto d = Import({{0, "ARC"}, {10, "-60"}, {20, "120"}, {40, "1"}, {50, "0"}, {51, "90"}, {210, "0"}, {220, "0"},
                     {230, "-1"}});
    const auto* arc = d.Of("Arc").at(0);
    // The centre is given in the arc's own plane, whose X axis points the other way: -60 there is
    // 60 in the drawing.
    ExpectAt(arc->Points[0], 148.5, 105);
    // Mirroring X turns an angle a into 180 - a, so 0..90 would run from 180 to 90; the ends
    // change places to keep the arc's extent, giving 90..180.
    EXPECT_NEAR(arc->Start, Pi / 2, Eps);
    EXPECT_NEAR(arc->End, Pi, Eps);
}

TEST_F(DxfImport, ColoursOfEntitiesInBlocksAndOnLayers)
{
    const TPairs tables = {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Green"}, {62, "3"}, {0, "ENDTAB"}};
    // Three lines name the layer Green: one that leaves its colour to the layer, one inside a
    // block inserted on layer "0", and one with a colour number of its own. The three expected
    // colours all differ, so mixing up their sources would show.
    auto dxf = Read(File({Section("TABLES", tables), Section("BLOCKS", Block("B", LinePairs(0, 0, 1, 1, "Green"))),
                          Section("ENTITIES", Join({LinePairs(0, 0, 1, 1, "Green"), Insert("B", 0, 0),
                                                    LinePairs(0, 0, 1, 1, "Green", 13)}))}));
    auto d = Convert(*dxf);
    const auto lines = d.Of("Line");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->Colour, 0x00FF00);
    EXPECT_EQ(lines[1]->Colour, 0);
    EXPECT_EQ(lines[2]->Colour, 0xFF00FF);
}

TEST_F(DxfImport, AFileThatWouldMakeTooManyFiguresIsRefusedBeforeAnything)
{
    // Ten inserts of ten inserts ... seven deep: ten million lines.
    TPairs blocks = Block("L0", LinePairs(0, 0, 1, 1));
    for (int level = 1; level <= 7; ++level) {
        TPairs body;
        for (int i = 0; i < 10; ++i)
            body = Join({body, Insert("L" + std::to_string(level - 1), i, 0)});
        blocks = Join({blocks, Block("L" + std::to_string(level), body)});
    }
    // Not through Import or Convert: their drawing would be lost with the exception, and the test
    // has to look at it afterwards.
    auto dxf = Read(File({Section("BLOCKS", blocks), Section("ENTITIES", Insert("L7", 0, 0))}));
    TDxfFakeDrawing d;
    EXPECT_THROW(DXFObjectToDrawing(*dxf, d, false, false), std::runtime_error);
    EXPECT_TRUE(d.Made.empty());
    // Only the layer the drawing started with. The number of figures has to be known to be too
    // large before the first layer is added.
    EXPECT_EQ(d.Layers.size(), 1u);
}

TEST_F(DxfImport, CoordinatesThatOverflowAddNoFigure)
{
    // 1e10 scaled by 1e300 is beyond the range of a double and becomes infinite. The block's line
    // has only this one bad coordinate, its other end staying finite at 2e300, and is still
    // dropped whole.
    auto d = Import(Join({Insert("Big", 0, 0, {{41, "1e300"}, {42, "1e300"}}), LinePairs(1, 1, 2, 2)}),
                    Block("Big", LinePairs(1e10, 0, 2, 0)));
    ASSERT_EQ(d.Of("Line").size(), 1u);
    // The remaining line is the ordinary one; the overflow beside it must not reach its placement.
    EXPECT_TRUE(std::isfinite(d.Of("Line")[0]->Points[0].X));
}

} // namespace
} // namespace orvane::test
