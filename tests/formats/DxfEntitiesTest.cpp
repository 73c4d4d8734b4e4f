// The entity model: object coordinate systems, the insert transform,
// colours and extents.

#include "DxfFixture.h"

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

// Checks the geometry and colour rules of the entity classes by building entities directly,
// without reading a file. Points are carried through an entity's Matrix with DxfTransform and
// compared within Eps on each axis. Matrix is null when the normal is plain world Z, so it is
// asserted before it is dereferenced. A colour is settled when an entity is made and again when it
// joins a layer, so the layer's number has to be set before AddEntity.
constexpr double Eps = 1e-9;

void ExpectNear(const TDoublePoint& a, const TDoublePoint& b)
{
    EXPECT_NEAR(a.X, b.X, Eps);
    EXPECT_NEAR(a.Y, b.Y, Eps);
    EXPECT_NEAR(a.Z, b.Z, Eps);
}

TEST(DxfEntities, ObjectCoordinateSystemsByTheArbitraryAxisRule)
{
    Point_ flat(DxfPoint(0, 0, 1), 1, DxfPoint(1, 2, 3));
    EXPECT_EQ(flat.Matrix, nullptr);

    Point_ down(DxfPoint(0, 0, -1), 1, DxfPoint(1, 2, 3));
    ASSERT_NE(down.Matrix, nullptr);
    // OCS X runs against world X.
    ExpectNear(DxfTransform(DxfPoint(1, 0, 0), *down.Matrix), DxfPoint(-1, 0, 0));
    ExpectNear(DxfTransform(DxfPoint(0, 1, 0), *down.Matrix), DxfPoint(0, 1, 0));

    // Just inside the 1/64 limit the X axis comes from world Y, just outside from world Z.
    for (double nx : {0.01, 0.02}) {
        SCOPED_TRACE(nx);
        const TDoublePoint n = DxfNormalise(DxfPoint(nx, 0, 1));
        Point_ tilted(n, 1, {});
        ASSERT_NE(tilted.Matrix, nullptr);
        const TDoublePoint world = nx < 1.0 / 64 ? DxfPoint(0, 1, 0) : DxfPoint(0, 0, 1);
        // The two rules give clearly different axes here: 0.01 leads to about (1, 0, -0.01), 0.02
        // to (0, 1, 0), and the limit is 0.015625.
        const TDoublePoint ax = DxfNormalise(DxfCross(world, n));
        ExpectNear(DxfTransform(DxfPoint(1, 0, 0), *tilted.Matrix), ax);
        ExpectNear(DxfTransform(DxfPoint(0, 0, 1), *tilted.Matrix), n);
    }
}

TEST(DxfEntities, TheInsertTransformScalesThenTurnsThenMoves)
{
    Insert_ insert(DxfPoint(0, 0, 1), "B", {}, 0, 90, DxfPoint(-1, 1, 1), DxfPoint(10, 20, 0));
    ASSERT_NE(insert.Matrix, nullptr);
    // (1, 0, 0) is mirrored to (-1, 0, 0), turned by 90 degrees to (0, -1, 0) and moved to (10,
    // 19, 0); turning first would give (10, 21, 0).
    ExpectNear(DxfTransform(DxfPoint(1, 0, 0), *insert.Matrix), DxfPoint(10, 19, 0));
    ExpectNear(DxfTransform(DxfPoint(0, 1, 0), *insert.Matrix), DxfPoint(9, 20, 0));
}

TEST(DxfEntities, ColoursByNumberLayerAndBlock)
{
    struct TCase {
        int32_t number;
        TColor colour;
    };
    // The number's size is taken modulo 13: 14 gives 1, red, and -7 gives 7. The lowest int32 is
    // widened to 64 bits because its negation does not fit in 32.
    for (const TCase& c : {TCase{1, 0x0000FF}, {3, 0x00FF00}, {7, 0}, {9, 0xFF00FF}, {13, 0}, {14, 0x0000FF},
                           {-1, 0x0000FF}, {-7, 0}, {INT32_MIN, DxfColour(int32_t(-(int64_t(INT32_MIN) % 13)))}})
        EXPECT_EQ(DxfColour(c.number), c.colour) << c.number;

    DXF_Layer layer("L");
    layer.ColourNumber = 3;
    auto* byLayer = layer.AddEntity(std::make_unique<Line_>(DxfPoint(0, 0, 0), 256, DxfPoint(1, 1, 0)));
    EXPECT_EQ(byLayer->Colour, 0x00FF00);
    auto* byBlock = layer.AddEntity(std::make_unique<Line_>(DxfPoint(0, 0, 0), 0, DxfPoint(1, 1, 0)));
    EXPECT_EQ(byBlock->Colour, 0x00FF00);
    // Not added to a layer (inside a block): its own number.
    Line_ inBlock(DxfPoint(0, 0, 0), 256, DxfPoint(1, 1, 0));
    // 256 modulo 13 is 9, hence magenta.
    EXPECT_EQ(inBlock.Colour, 0xFF00FF);
    // One list per class, in order of first appearance.
    layer.AddEntity(std::make_unique<Circle_>(DxfPoint(0, 0, 1), 1, 1, DxfPoint(0, 0, 0)));
    layer.AddEntity(std::make_unique<Line_>(DxfPoint(0, 0, 0), 1, DxfPoint(1, 1, 0)));
    ASSERT_EQ(layer.Lists.size(), 2u);
    EXPECT_EQ(layer.Lists[0]->Name, "Line_");
    EXPECT_EQ(layer.Lists[0]->Entities.size(), 3u);
    EXPECT_EQ(layer.Lists[1]->Name, "Circle_");
}

TEST(DxfEntities, ExtentsOfArcsTakeInTheQuadrantsTheyPass)
{
    struct TCase {
        double start, end;
        TDoublePoint max, min;
    };
    const TCase cases[] = {
        {0, 180, {12, 12, 0}, {8, 10, 0}},
        {270, 90, {12, 12, 0}, {10, 8, 0}},
        {45, 135, {10 + 2 * std::sqrt(0.5), 12, 0}, {10 - 2 * std::sqrt(0.5), 10 + 2 * std::sqrt(0.5), 0}},
        {-90, 360 + 90, {12, 12, 0}, {10, 8, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.start);
        Arc_ arc(DxfPoint(0, 0, 1), 1, 2, c.start, c.end, DxfPoint(10, 10, 0));
        // Started inside out, so that the first point of the arc replaces both. -90 to 450 has to
        // be read as 270 to 90, which passes 0 degrees and reaches X = 12.
        TDoublePoint max{-1e9, -1e9, -1e9}, min{1e9, 1e9, 1e9};
        arc.GrowExtents(max, min);
        ExpectNear(max, c.max);
        ExpectNear(min, c.min);
    }
}

} // namespace
} // namespace orvane::test
