// Entities and table records of R13 to R2004 DWG files, each case run for
// every version.

#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/DwgObjects.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/Spline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orvane::cad {
namespace {

using test::DwgBitWriter;
using test::DwgEntityHead;
using test::DwgFileWriter;
using test::DwgXData;

// Angles go into the file in radians and come back from the reader in degrees, so PiD / 2 written
// here is expected as 90 and PiD / 6 as 30.
constexpr double PiD = 3.14159265358979323846;

// Extended-data items as bytes.
std::string XShort(int code, int16_t v)
{
    // The code goes first and the value after it. Tests join the results of these helpers with +,
    // so each one must give a complete item with nothing before its code.
    DwgBitWriter b;
    b.RC(uint8_t(code));
    b.RS(v);
    return b.Bytes();
}
std::string XReal(double v)
{
    // The code is fixed at 40, so the reader can tell several reals in a row apart by their order
    // alone. ViewportExtendedData relies on this for its four reals.
    DwgBitWriter b;
    b.RC(40);
    b.RD(v);
    return b.Bytes();
}
std::string XPoint(double x, double y, double z)
{
    // The code is fixed at 10. As with the reals, the first and second point of a viewport's data
    // differ in meaning by position only.
    DwgBitWriter b;
    b.RC(10);
    b.RD3(x, y, z);
    return b.Bytes();
}
std::string XString(const std::string& s)
{
    // The length takes one byte, so S must stay at 255 characters or fewer: a longer one would
    // wrap the length while its whole text is still written. "Liberation Sans" gives a length of
    // 15.
    DwgBitWriter b;
    b.RC(0);
    b.RC(uint8_t(s.size()));
    b.RS(30);
    b.RawBytes(s);
    return b.Bytes();
}
std::string XHandle(int code, uint32_t h)
{
    // The value follows a zero and is written byte by byte with the highest first, so 0x55 ends as
    // 0, 0, 0, 0x55. The item code comes from the caller, as the viewport test passes 3 for a
    // frozen layer.
    DwgBitWriter b;
    b.RC(uint8_t(code));
    b.RL(0);
    b.RC(uint8_t(h >> 24));
    b.RC(uint8_t(h >> 16));
    b.RC(uint8_t(h >> 8));
    b.RC(uint8_t(h));
    return b.Bytes();
}

// Loads W with its objects and gives the converter.
TDwgConverterRef Load(const DwgFileWriter& w)
{
    // The writer is taken as const and is unchanged by the build, so a test can build the same
    // drawing again later, as ImageClip does for its second load.
    return LoadDwgBytes(w.Build());
}

TEntity* First(TConverter& c)
{
    // The ASSERT macros of GoogleTest return without a value and cannot be used in a function that
    // returns a pointer, so a failed count is recorded here and the test goes on to its own
    // checks.
    EXPECT_GE(c.SectionCount(TConverter::siEntities), 1);
    return c.Entity(0);
}

// Each test runs once per version with a new fixture. V runs from 0 to 3 in the order R13, R14,
// R2000, R2004, so V >= 2 in the tests means R2000 or later and V >= 3 means R2004.
class CadDwgEntities : public testing::TestWithParam<int> {
protected:
    int V = GetParam();
    // An empty drawing of the tested version, to which a test adds its objects. Tests that loop
    // over cases make their own writer instead, because the cases use the same handles again.
    DwgFileWriter W = DrawingWith(GetParam());
};

// The version name becomes the suffix of the test name. GoogleTest wants these suffixes unique and
// made of letters, digits and underscores, which VersionName has to respect.
INSTANTIATE_TEST_SUITE_P(Versions, CadDwgEntities, testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return std::string(VersionName(info.param)); });

// Insert scale: R2000+ codes 2 (one value for all) and 1 (X = 1, the others
// coded against 1); R13/R14 three values.
TEST_P(CadDwgEntities, InsertScale)
{
    // The code matters from R2000 on; R13 and R14 write the three values of scale and ignore it.
    // The expected scale is the same for both layouts, so one table serves all versions.
    struct Case {
        int code;
        TPoint scale;
    } cases[] = {{2, {2.5f, 2.5f, 2.5f}}, {1, {1, 1, 3}}, {0, {2, 2, 4}}, {3, {1, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Handles 0x20 and 0x30 are used in each case, so each needs a drawing of its own.
        DwgFileWriter w = DrawingWith(V);
        w.AddObject(0x30, w.BlockHeader(0x30, "B", 0, 0, 0, {}));
        w.AddObject(0x20, w.BuildEntity(
                              7, 0x20, OnLayerZero(),
                              [&](DwgBitWriter& b) {
                                  b.BD3(1, 2, 0);
                                  if (V >= 2) {
                                      // Code 3 is followed by no value at all and stands for a
                                      // scale of 1 on each axis. Code 0 gives X in full and the
                                      // others against X: here 2, then 2 and 4 against 2.
                                      b.BB(c.code);
                                      if (c.code == 2)
                                          b.RD(2.5);
                                      else if (c.code == 1)
                                          b.DD(1.0, 1.0), b.DD(3.0, 1.0);
                                      else if (c.code == 0)
                                          b.RD(2), b.DD(2.0, 2.0), b.DD(4.0, 2.0);
                                  } else {
                                      b.BD3(c.scale.X, c.scale.Y, c.scale.Z);
                                  }
                                  // The rotation comes right after the scale, so a reader that
                                  // took too many or too few scale values for the code would also
                                  // miss the 90 degrees expected below.
                                  b.BD(PiD / 2);
                                  b.BD3(0, 0, 1);
                                  // Zero says that no attributes follow. StylesAndAttributes
                                  // writes 1 in this place and then names its attributes among the
                                  // handles.
                                  b.B(0);
                              },
                              [](DwgBitWriter& b) { b.H(5, 0x30); }));
        auto conv = Load(w);
        auto* insert = dynamic_cast<TInsert*>(First(*conv));
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->Scale, c.scale);
        EXPECT_EQ(insert->Point, (TPoint{1, 2, 0}));
        EXPECT_NEAR(insert->Rotation, 90, 1e-4);
        ASSERT_NE(insert->Block, nullptr);
        EXPECT_EQ(insert->Block->BlockName, "B");
    }
}

// A closed 2-D polyline 0x20 at elevation 5 with its vertices 0x21 (at
// Z = 0, negative start width 0.5) and 0x22 (at Z = 2, widths 0.5 / 0.75).
void AddWidePolyline(DwgFileWriter& W, int V)
{
    const bool r2004 = V >= 3;
    W.AddObject(0x20, W.BuildEntity(
                          15, 0x20, OnLayerZero(),
                          [&](DwgBitWriter& b) {
                              // The 1 is the closed flag that the test below finds in Closed.
                              b.BS(1);
                              b.BS(0);
                              b.BD(0);
                              b.BD(0);
                              b.BT(0, V);
                              // The elevation of the whole polyline, which ends up as the Z of
                              // vertex 0x21 but not of 0x22, whose own Z is 2.
                              b.BD(5);
                              b.BE(0, 0, 1, V);
                              // R2004 states how many vertices are owned before their handles are
                              // listed; the earlier versions have no such count, and writing it
                              // there would shift all that follows.
                              if (r2004)
                                  b.BL(2);
                          },
                          [&](DwgBitWriter& b) {
                              b.H(4, 0x21);
                              if (r2004 || true)
                                  b.H(4, 0x22);
                          }));
    DwgEntityHead vertexHead = OnLayerZero();
    // Mode 0 goes with an owner named by handle. It ties both vertices to polyline 0x20, so they
    // become part of it and are not counted as entities of the drawing.
    vertexHead.Mode = 0;
    vertexHead.Owner = 0x20;
    W.AddObject(0x21, W.BuildEntity(10, 0x21, vertexHead, [](DwgBitWriter& b) {
        b.RC(0);
        b.BD3(1, 1, 0);
        // The negative width covers both ends, so no end width is written: two values follow it
        // here, while three follow the 0.5 of the next vertex. A reader that expected an end width
        // would run out of step.
        b.BD(-0.5);
        b.BD(0);
        b.BD(0);
    }));
    W.AddObject(0x22, W.BuildEntity(10, 0x22, vertexHead, [](DwgBitWriter& b) {
        b.RC(0);
        b.BD3(2, 2, 2);
        b.BD(0.5);
        b.BD(0.75);
        b.BD(0);
        b.BD(0);
    }));
}

// A 2-D polyline's elevation goes to vertices at Z = 0; a negative start
// width stands for both widths.
TEST_P(CadDwgEntities, PolylineElevationAndVertexWidths)
{
    // The vertex written as (1, 1, 0) comes back as (1, 1, 5), with the polyline's elevation, and
    // the one at (2, 2, 2) stays as it is.
    AddWidePolyline(W, V);
    auto conv = Load(W);
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 1);
    auto* poly = dynamic_cast<TPolyline*>(First(*conv));
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->Closed);
    // Loading the polyline may add points between the two vertices read.
    ASSERT_GE(poly->VertexCount(), 2);
    EXPECT_EQ(poly->VertexPoint(0), (TPoint{1, 1, 5}));
    EXPECT_EQ(poly->VertexInfo(0).StartWidth, 0.5f);
    EXPECT_EQ(poly->VertexInfo(0).EndWidth, 0.5f);
    // The index of the second vertex is not fixed once points are added, so it is looked for by
    // its position, and its end width is checked where it is found.
    bool second = false;
    for (int i = 1; i < poly->VertexCount(); ++i)
        if (poly->VertexPoint(i) == TPoint{2, 2, 2})
            second = poly->VertexInfo(i).EndWidth == 0.75f;
    EXPECT_TRUE(second);
}

// A polyline copies its vertices and frees their records: an entity that
// names a vertex as its owner finds none and is dropped, and the polyline
// keeps both vertices.
TEST_P(CadDwgEntities, VertexNamedAsOwnerIsGone)
{
    AddWidePolyline(W, V);
    // The line is well formed in itself; what makes it fail is its owner 0x21, a vertex that has
    // been taken into polyline 0x20 by the time owners are looked up.
    DwgEntityHead inVertex = OnLayerZero();
    inVertex.Mode = 0;
    inVertex.Owner = 0x21;
    W.AddObject(0x23, W.Line(0x23, inVertex, 0, 0, 0, 1, 1, 0));
    auto conv = Load(W);
    // A count of 1 shows that the line without an owner is left out and does not fall back into
    // the drawing's own entities.
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 1);
    auto* poly = dynamic_cast<TPolyline*>(First(*conv));
    ASSERT_NE(poly, nullptr);
    ASSERT_GE(poly->VertexCount(), 2);
    EXPECT_EQ(poly->VertexPoint(0), (TPoint{1, 1, 5}));
}

// Flags 512 + 8: closed, with an elevation for every vertex; bulges past
// the point count are read and dropped.
TEST_P(CadDwgEntities, LightWeightPolyline)
{
    // Kinds without a fixed type number get theirs from the class table, so the 500 here must be
    // the number given to BuildEntity below.
    W.Classes = {{500, "LWPOLYLINE"}};
    W.AddObject(0x20, W.BuildEntity(500, 0x20, OnLayerZero(), [&](DwgBitWriter& b) {
        // The 16 announces bulges, which is why their count is written after the point count.
        // Without it a reader would take the 3 for the start of the first point.
        b.BS(512 + 8 + 16);
        b.BD(3);
        // Two points but three bulges: 0.5 and -1 belong to the points, and the 9 has no point to
        // go to. It must still be read past.
        b.BL(2);
        b.BL(3);
        b.RD2(0, 0);
        // From R2000 on a point after the first is coded against the one before it, so 4 is given
        // against 0; R13 and R14 write both coordinates in full.
        if (V >= 2)
            b.DD(4.0, 0.0), b.DD(0.0, 0.0);
        else
            b.RD2(4, 0);
        b.BD(0.5);
        b.BD(-1);
        b.BD(9);
    }));
    W.AddObject(0x21, W.Line(0x21, OnLayerZero(), 7, 7, 0, 8, 8, 0));
    auto conv = Load(W);
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 2);
    auto* poly = dynamic_cast<TPolyline*>(First(*conv));
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->Closed);
    // The bulges add arc points between the two vertices read.
    ASSERT_GT(poly->VertexCount(), 2);
    EXPECT_EQ(poly->VertexPoint(0), (TPoint{0, 0, 3}));
    EXPECT_EQ(poly->VertexInfo(0).Bulge, 0.5f);
    for (int i = 0; i < poly->VertexCount(); ++i)
        EXPECT_EQ(poly->VertexPoint(i).Z, 3) << i;
    // The entity after it is read from where the extra bulge ended.
    EXPECT_EQ(EntityAs<TLine>(*conv, 1)->Point1, (TPoint{7, 7, 0}));
}

// Colour 256 keeps the layer's; an index goes through the lookup; a line
// weight index past the table gives 0; links or none read alike.
TEST_P(CadDwgEntities, CommonData)
{
    // The rows pair each colour with a weight index and with links present or left out. Index 5
    // gives 0.18 and 23 gives 2.11, while 29 lies past the table.
    struct Case {
        int color;
        int weightIndex;
        bool noLinks;
        int32_t wantColor;
        float wantWeight;
    } cases[] = {
        {256, 5, true, clByLayer, 0.18f},
        {1, 23, false, ColorFromIndex(1), 2.11f},
        {0, 29, true, ColorFromIndex(0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        DwgFileWriter w = DrawingWith(V);
        DwgEntityHead head = OnLayerZero();
        head.Color = c.color;
        head.LineWeightIndex = c.weightIndex;
        head.NoLinks = c.noLinks;
        head.Previous = 0x1F;
        head.Next = 0x21;
        head.LineTypeScale = 2;
        // R2004 can carry a full colour beside the index. The row still expects ColorFromIndex(1),
        // so the index decides the pen's colour even when both are present.
        if (V == 3 && c.color == 1)
            head.TrueColor = 0x00FF00FF;
        w.AddObject(0x20, w.Line(0x20, head, 0, 0, 0, 1, 1, 0));
        auto conv = Load(w);
        auto* line = dynamic_cast<TLine*>(First(*conv));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Pen.Color, c.wantColor);
        // Line weights exist in the file from R2000 on, so in R13 and R14 each row must give 0,
        // whatever index was set in the head.
        EXPECT_EQ(line->LineWeight, V >= 2 ? c.wantWeight : 0.0f);
        EXPECT_EQ(line->LineTypeScale, 2);
        ASSERT_NE(line->Layer, nullptr);
        EXPECT_EQ(line->Layer->Name, "0");
    }
}

// Five kinds of entity with handles 0x20 to 0x24 are put in one drawing and read back as entities
// 0 to 4 in that order. A kind that read too much or too little would show in its own values or in
// the count.
TEST_P(CadDwgEntities, SimpleShapes)
{
    W.AddObject(0x20, W.BuildEntity(17, 0x20, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BD3(1, 1, 0);
        b.BD(2);
        b.BT(0, V);
        b.BE(0, 0, 1, V);
        b.BD(0);
        b.BD(PiD);
    }));
    W.AddObject(0x21, W.BuildEntity(27, 0x21, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BD3(3, 4, 5);
        b.BT(0, V);
        b.BE(0, 0, 1, V);
        b.BD(0);
    }));
    W.AddObject(0x22, W.BuildEntity(28, 0x22, OnLayerZero(), [&](DwgBitWriter& b) {
        const double corners[4][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {0, 1, 2}};
        // From R2000 on the first corner is given in full and the others against their
        // predecessor; the edge flags come last in both layouts.
        if (V >= 2) {
            b.B(0);
            b.B(0);
            b.RD(0), b.RD(0), b.RD(1);
            // Corner k takes corner k - 1 as its reference, axis by axis: the third corner's Z of
            // 2 is coded against the second's 1. Using the first corner for all would give other
            // points.
            for (int k = 1; k < 4; ++k)
                for (int a = 0; a < 3; ++a)
                    b.DD(corners[k][a], corners[k - 1][a]);
            b.BS(5);
        } else {
            for (const auto& p : corners)
                b.BD3(p[0], p[1], p[2]);
            b.BS(5);
        }
    }));
    W.AddObject(0x23, W.BuildEntity(31, 0x23, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BT(0, V);
        b.BD(0);
        // The corners carry X and Y alone and share one height, so the last comes back as (2, 2,
        // 0). Their order is that of a solid, where the fourth corner lies opposite the first, not
        // that of a walk around the outline.
        b.RD2(0, 0), b.RD2(2, 0), b.RD2(0, 2), b.RD2(2, 2);
        b.BE(0, 0, 1, V);
    }));
    W.AddObject(0x24, W.BuildEntity(35, 0x24, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BD3(5, 5, 0);
        // The major axis is a vector from the centre, not a point: the centre is (5, 5, 0), and
        // MajorAxis stays (3, 0, 0). The ratio 0.5 makes the minor half axis 1.5.
        b.BD3(3, 0, 0);
        b.BD3(0, 0, 1);
        b.BD(0.5);
        b.BD(0);
        b.BD(PiD / 2);
    }));
    auto conv = Load(W);
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 5);
    auto* arc = EntityAs<TArc>(*conv, 0);
    EXPECT_EQ(arc->GetCenter(), (TPoint{1, 1, 0}));
    EXPECT_EQ(arc->Radius, 2);
    EXPECT_NEAR(arc->EndAngle, 180, 1e-4);
    EXPECT_EQ(EntityAs<TPointEntity>(*conv, 1)->Point1, (TPoint{3, 4, 5}));
    auto* face = EntityAs<T3dFace>(*conv, 2);
    EXPECT_EQ(face->Point3, (TPoint{1, 1, 2}));
    EXPECT_EQ(face->Point4, (TPoint{0, 1, 2}));
    EXPECT_EQ(face->EdgeFlags, 5);
    EXPECT_EQ(EntityAs<TSolid>(*conv, 3)->Point4, (TPoint{2, 2, 0}));
    auto* ellipse = EntityAs<TEllipse>(*conv, 4);
    EXPECT_EQ(ellipse->MajorAxis, (TPoint{3, 0, 0}));
    EXPECT_EQ(ellipse->Ratio, 0.5f);
    EXPECT_NEAR(ellipse->EndAngle, 90, 1e-4);
}

// Scenario 2: fit points and tangents only.
TEST_P(CadDwgEntities, SplineWithFitDataOnly)
{
    W.AddObject(0x20, W.BuildEntity(36, 0x20, OnLayerZero(), [&](DwgBitWriter& b) {
        // The 2 selects the layout without knots and control points, so the degree 3 is followed
        // by the tolerance, the two tangents and the fit points.
        b.BS(2);
        b.BS(3);
        b.BD(0);
        b.BD3(1, 0, 0);
        b.BD3(0, 1, 0);
        b.BL(3);
        b.BD3(0, 0, 0);
        b.BD3(1, 1, 0);
        b.BD3(2, 0, 0);
    }));
    auto conv = Load(W);
    auto* spline = dynamic_cast<TSpline*>(First(*conv));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->FitCount(), 3);
    // No knots are made up for such a spline; FitMode tells the users of the entity that the fit
    // points are what defines it.
    EXPECT_EQ(spline->Knots.size(), 0u);
    EXPECT_EQ(spline->StartTangent, (TPoint{1, 0, 0}));
    EXPECT_TRUE(spline->FitMode);
}

// A leader's own arrow size comes from its extended data; without one it
// takes DIMSCALE x DIMASZ of the header. Leaders are read from R2000 on.
TEST_P(CadDwgEntities, LeaderArrowSize)
{
    DwgFileWriter own = DrawingWith(V);
    // The short 41 says which dimension setting the next real gives, so the two items must stay
    // together and in this order. Here the pair sets an arrow size of 0.25.
    own.AddObject(0x20, own.Leader(0x20, OnLayerZero(), {{0x12, XShort(70, 41) + XReal(0.25)}}));
    auto conv = Load(own);
    // In R13 and R14 the leader is stepped over without ending the load, which leaves the drawing
    // empty, and there is nothing more to check.
    if (V < 2) {
        EXPECT_EQ(conv->SectionCount(TConverter::siEntities), 0);
        return;
    }
    auto* leader = dynamic_cast<TLeader*>(First(*conv));
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->ArrowSize, 0.25f);
    EXPECT_EQ(leader->ControlCount(), 2);
    EXPECT_TRUE(leader->HasArrow);
    // The leader has no extended data here, so the header decides: 2 x 0.5 = 1.0. Both factors
    // differ from 1, so leaving either out would give another size.
    if (V == 2) {
        DwgFileWriter header = DrawingWith(V);
        header.DimScale = 2;
        header.DimArrowSize = 0.5;
        header.AddObject(0x20, header.Leader(0x20, OnLayerZero()));
        auto c2 = Load(header);
        EXPECT_EQ(dynamic_cast<TLeader*>(First(*c2))->ArrowSize, 1.0f);
    }
}

// A viewport's extended data: four reals set twist, view height and move
// the view centre; points set target and direction.
TEST_P(CadDwgEntities, ViewportExtendedData)
{
    // The items work by order: the target (1, 2, 3), the direction, the twist, the view height 10
    // and the centre 1.5 and -2. The handle item with code 3 adds 0x55 to the frozen layers.
    const std::string items = XPoint(1, 2, 3) + XPoint(0, 0, 1) + XReal(PiD / 2) + XReal(10) + XReal(1.5) +
                              XReal(-2) + XHandle(3, 0x55);
    W.AddObject(0x20, W.BuildEntity(
                          34, 0x20, OnLayerZero(),
                          [&](DwgBitWriter& b) {
                              b.BD3(5, 5, 0);
                              b.BD(4);
                              b.BD(3);
                              // R13 and R14 end after the width and height, so there the extended
                              // data is the source of the view. From R2000 on the entity has its
                              // own values, chosen to differ: twist 0, height 20 and centre (3,
                              // 4).
                              if (V >= 2) {
                                  b.BD3(0, 0, 0);
                                  b.BD3(0, 0, 1);
                                  b.BD(0);
                                  b.BD(20);
                                  b.BD(50);
                                  b.BD(0);
                                  b.BD(0);
                                  b.BD(0);
                                  b.RD2(3, 4);
                                  b.RD2(0, 0), b.RD2(1, 1), b.RD2(1, 1);
                                  b.BS(100);
                                  // One frozen layer is counted here, and its handle 0x44 is the
                                  // first of the handles below. The count and the handles must
                                  // agree, or the handles after it are taken for the wrong things.
                                  b.BL(1);
                                  b.BL(0x8000);
                                  b.TV("");
                                  b.RC(0);
                                  b.Bits(0, 2);
                                  b.BD3(0, 0, 0), b.BD3(1, 0, 0), b.BD3(0, 1, 0);
                                  b.BD(0);
                                  b.BS(0);
                                  if (V >= 3)
                                      b.BS(0);
                              }
                          },
                          [&](DwgBitWriter& b) {
                              if (V >= 2) {
                                  b.H(5, 0x44);
                                  b.H(5, 0);
                                  b.H(5, 0), b.H(5, 0), b.H(5, 0);
                              } else {
                                  b.H(5, 0);
                              }
                          },
                          {{0x12, items}}));
    auto conv = Load(W);
    auto* view = dynamic_cast<TViewport*>(First(*conv));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Width, 4);
    EXPECT_EQ(view->ViewTarget, V >= 2 ? TPoint() : (TPoint{1, 2, 3}));
    // The file's own fields come after the extended data and win.
    EXPECT_EQ(view->Twist, V >= 2 ? 0 : 90);
    EXPECT_EQ(view->ViewHeight, V >= 2 ? 20 : 10);
    EXPECT_EQ(view->ViewCenterX, V >= 2 ? 3 : 1.5f);
    EXPECT_EQ(view->ViewCenterY, V >= 2 ? 4 : -2);
    // Unlike the view values, the frozen layers of both sources add up: 0x55 from the extended
    // data comes first, and 0x44 from the entity's own handles joins it from R2000 on.
    std::vector<int64_t> frozen = {0x55};
    if (V >= 2)
        frozen.push_back(0x44);
    EXPECT_EQ(view->FrozenLayers, frozen);
}

// An image with a polygonal clip of five vertices steps over them before
// its definition handle.
TEST_P(CadDwgEntities, ImageClip)
{
    W.Classes = {{500, "IMAGE"}, {501, "IMAGEDEF"}};
    std::vector<std::pair<double, double>> clip;
    // The vertices run from (0, 0) to (4, 4). If their count were not followed, the handle after
    // them would be read from the wrong place and ImageDefHandle would not be 0x21.
    for (int k = 0; k < 5; ++k)
        clip.push_back({k, k});
    // The image comes before the definition it names, so the handle has to be kept as a number and
    // cannot depend on 0x21 having been read.
    W.AddObject(0x20, W.Image(500, 0x20, OnLayerZero(), clip, 0x21));
    W.AddObject(0x21, W.ImageDef(501, 0x21, "picture.png"));
    auto conv = Load(W);
    auto* image = dynamic_cast<TImageEnt*>(First(*conv));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImageDefHandle, 0x21);
    ASSERT_EQ(conv->ImageDefCount(), 1);
    EXPECT_EQ(dynamic_cast<TImageDef*>(conv->ImageDef(0))->FileName, "picture.png");
    // Loaded again into the same converter, the drawing has one definition.
    LoadDwg(*conv, W.Build());
    EXPECT_EQ(conv->ImageDefCount(), 1);
}

// ---- table records ----

TEST_P(CadDwgEntities, BlockFlags)
{
    // The flags 4 mark an external reference, and 2 and 3 are the X and Y of its base point. It
    // lists no entities of its own.
    W.AddObject(0x30, W.BlockHeader(0x30, "XREF", 4, 2, 3, {}, "other.dwg"));
    // The tie between a block and its line is written from both sides: the block lists 0x40, and
    // the line names 0x31 as its owner.
    W.AddObject(0x31, W.BlockHeader(0x31, "*U1", 1 + 2 + 64, 0, 0, {0x40}));
    DwgEntityHead inBlock = OnLayerZero();
    inBlock.Mode = 0;
    inBlock.Owner = 0x31;
    W.AddObject(0x40, W.Line(0x40, inBlock, 0, 0, 0, 1, 0, 0));
    auto conv = Load(W);
    TBlock* xref = conv->FindBlockByName("XREF");
    ASSERT_NE(xref, nullptr);
    EXPECT_EQ(xref->BlockFlags, 4);
    EXPECT_EQ(xref->XrefPath, "other.dwg");
    EXPECT_EQ(xref->BasePoint, (TPoint{2, 3, 0}));
    // other.dwg is nowhere to be found: the block shows its path instead.
    ASSERT_EQ(xref->GetCount(), 1);
    auto* path = dynamic_cast<TText*>(xref->GetEntity(0));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->Text.ends_with("other.dwg")) << path->Text;
    TBlock* anon = conv->FindBlockByName("*U1");
    ASSERT_NE(anon, nullptr);
    EXPECT_EQ(anon->BlockFlags, 1 + 2 + 64);
    EXPECT_EQ(anon->Children.size(), 1u);
}

// A layer switched off keeps its colour negated until it is loaded, then
// is hidden with its colour; its line type comes from the handle.
TEST_P(CadDwgEntities, Layers)
{
    // The line type has handle 0x11, which the layer OFF below names as its own. Its two dashes,
    // 0.5 and -0.25, are the two ticks counted at the end.
    W.AddObject(0x11, W.LineType(0x11, "DASHED", {0.5, -0.25}));
    W.AddObject(0x12, W.Layer(0x12, "OFF", 5, 2, 0x11));
    W.AddObject(0x13, W.Layer(0x13, "FROZEN", 3, 1));
    auto conv = Load(W);
    auto* off = dynamic_cast<TLayer*>(conv->GetLayer("OFF"));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->Pen.Color, ColorFromIndex(5));
    // Off and frozen layers both end with Flags 1, though they were written with the different
    // states 2 and 1. After loading, the two can no longer be told apart by this field.
    EXPECT_EQ(off->Flags, 1);
    EXPECT_FALSE(off->GetVisible());
    ASSERT_NE(off->Lines, nullptr);
    EXPECT_EQ(off->Lines->TickCount(), 2);
    auto* frozen = conv->GetLayer("FROZEN");
    EXPECT_EQ(frozen->Flags, 1);
    EXPECT_EQ(frozen->Pen.Color, ColorFromIndex(3));
}

// R13 and later have no limit of 12 dashes.
TEST_P(CadDwgEntities, LineTypeWithTwentyDashes)
{
    std::vector<double> dashes;
    // The lengths come in pairs, a dash and a gap of the same size: 0.1, -0.1, 0.3, -0.3 and so on
    // up to 1.9, -1.9. Tick 19 is thus the last gap.
    for (int k = 0; k < 20; ++k)
        dashes.push_back(k % 2 ? -0.1 * k : 0.1 * (k + 1));
    W.AddObject(0x11, W.LineType(0x11, "MANY", dashes));
    auto conv = Load(W);
    auto* lineType = conv->FindLineType("MANY");
    ASSERT_NE(lineType, nullptr);
    ASSERT_EQ(lineType->Lines->TickCount(), 20);
    // The last tick is checked along with the count, as a reader that stopped at twelve and padded
    // the rest would pass on the count alone. The value passes from double to float, so a small
    // rounding is allowed.
    EXPECT_FLOAT_EQ(lineType->Lines->Tick(19), float(-1.9));
}

std::string Style(const DwgFileWriter& w, uint32_t handle, const std::string& name,
                  const std::vector<DwgXData>& xdata)
{
    // Styles built here differ in handle, name and extended data alone. Whatever differs between
    // two of them after loading therefore comes from the extended data.
    return w.BuildObject(
        53, handle,
        [&](DwgBitWriter& b) {
            w.TableEntryHead(b, name);
            b.B(0);
            b.B(1);
            b.BD(0);
            b.BD(0.8);
            b.BD(0.2);
            b.RC(2);
            b.BD(2.5);
            b.TV("romans.shx");
            b.TV("");
            b.H(4, 3);
            // The kind of the second empty handle depends on the version, and the number of
            // handles stays the same.
            if (w.Version >= 3)
                b.H(4, 0);
            else
                b.H(3, 0);
        },
        xdata);
}

TEST_P(CadDwgEntities, TextStyles)
{
    // The string in the extended data is the face name and takes precedence over the font file,
    // which both styles give as "romans.shx".
    W.AddObject(0x14, Style(W, 0x14, "NAMED", {{0x12, XShort(70, 1) + XString("Liberation Sans")}}));
    W.AddObject(0x15, Style(W, 0x15, "PLAIN", {}));
    auto conv = Load(W);
    auto* named = conv->GetStyle("NAMED");
    EXPECT_EQ(named->FaceName, "Liberation Sans");
    EXPECT_EQ(named->StyleFlags, 8);
    EXPECT_FLOAT_EQ(named->WidthFactor, 0.8f);
    EXPECT_EQ(named->FontFile, "romans.shx");
    // Without extended data the face is the font file's name with its extension cut off.
    EXPECT_EQ(conv->GetStyle("PLAIN")->FaceName, "romans");
}

std::string VPort(const DwgFileWriter& w, uint32_t handle, const std::string& name, double dirX)
{
    // The direction is (dirX, 0, 1), so its X tells which of several records has set the view. Its
    // Z of 1 keeps it from having no length.
    return w.BuildObject(65, handle, [&](DwgBitWriter& b) {
        w.TableEntryHead(b, name);
        b.BD(10);
        b.BD(1);
        b.RD2(0, 0);
        b.BD3(0, 0, 0);
        b.BD3(dirX, 0, 1);
        b.BD(PiD / 6);
    });
}

// The first active view record, whatever its case, sets the view.
TEST_P(CadDwgEntities, ActiveViewOnce)
{
    // Three records with the X values 5, 1 and 2: the first is not an active view, and the other
    // two differ in case alone. A view direction of (1, 0, 1) therefore proves that 0x17 was used
    // and 0x18 did not replace it.
    W.AddObject(0x16, VPort(W, 0x16, "Other", 5));
    W.AddObject(0x17, VPort(W, 0x17, "*Active", 1));
    W.AddObject(0x18, VPort(W, 0x18, "*ACTIVE", 2));
    auto conv = Load(W);
    EXPECT_TRUE(conv->ActiveVPortRead);
    EXPECT_EQ(conv->ViewDir, (TPoint{1, 0, 1}));
    EXPECT_NEAR(conv->ViewTwist, 30, 1e-4);
    EXPECT_TRUE(conv->View3D);
}

// An active view without a direction ends the read: the extents could not
// be computed after it.
TEST_P(CadDwgEntities, ActiveViewWithoutDirection)
{
    // Written out by hand because VPort gives each direction a Z of 1, and this case needs all
    // three values at zero.
    W.AddObject(0x17, W.BuildObject(65, 0x17, [&](DwgBitWriter& b) {
        W.TableEntryHead(b, "*ACTIVE");
        b.BD(10);
        b.BD(1);
        b.RD2(0, 0);
        b.BD3(0, 0, 0);
        b.BD3(0, 0, 0);
        b.BD(0);
    }));
    // The whole load fails with this message; the record is not stepped over like an entity that
    // cannot be read.
    EXPECT_EQ(DwgErrorOf(W.Build()), "Damaged DWG file");
}


// ---- texts ----

// Every text field lands where the DXF group fills it; from R2000 on, data
// flags 0xFF leave out all but the point, height and value, and the
// alignment point is then the insertion point.
TEST_P(CadDwgEntities, TextFields)
{
    test::CadText full;
    // The alignment point differs from the insertion point in X, so the test would notice if the
    // two were swapped or if one were copied over the other.
    full.X = 1, full.Y = 2, full.HasAlign = true, full.AlignX = 7, full.AlignY = 2;
    full.Height = 2.5, full.Rotation = 30, full.WidthFactor = 0.8, full.Oblique = 15;
    full.Value = "Hall %%d", full.Flags = 2, full.HAlign = 2, full.VAlign = 1;
    test::CadText bare;
    // The rotation 45 and the width factor 2 are set so that the flags have something to leave
    // out: they must come back as the defaults 0 and 1.
    bare.X = 3, bare.Y = 4, bare.Height = 1.5, bare.Rotation = 45, bare.WidthFactor = 2, bare.Value = "Bare";
    W.AddObject(0x20, W.Text(1, 0x20, OnLayerZero(), full));
    if (V >= 2)
        W.AddObject(0x21, W.Text(1, 0x21, OnLayerZero(), bare, 0, 0xFF));
    auto conv = Load(W);

    auto* t = dynamic_cast<TText*>(First(*conv));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Point, (TPoint{1, 2, 0}));
    EXPECT_EQ(t->AlignPoint, (TPoint{7, 2, 0}));
    EXPECT_FLOAT_EQ(t->Height, 2.5f);
    EXPECT_NEAR(t->Rotation, 30, 1e-4);
    EXPECT_FLOAT_EQ(t->WidthFactor, 0.8f);
    EXPECT_NEAR(t->ObliqueAngle, 15, 1e-4);
    // A slant of 15 degrees also makes the font italic, so the two fields change together.
    EXPECT_TRUE(t->Font.Italic);
    // The code %%d is replaced while loading by the degree sign as the single byte 0xB0; Text does
    // not keep the characters of the file.
    EXPECT_EQ(t->Text, "Hall \xB0");
    EXPECT_TRUE(t->Backward);
    EXPECT_FALSE(t->UpsideDown);
    EXPECT_EQ(t->HAlign, 2);
    EXPECT_EQ(t->VAlign, 1);
    ASSERT_NE(t->Style, nullptr); // the standard style when none is named
    EXPECT_EQ(t->Layer->Name, "0");
    if (V < 2)
        return;
    auto* b = dynamic_cast<TText*>(conv->Entity(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Point, (TPoint{3, 4, 0}));
    EXPECT_EQ(b->AlignPoint, b->Point);
    EXPECT_FLOAT_EQ(b->Height, 1.5f);
    EXPECT_EQ(b->Text, "Bare");
    EXPECT_EQ(b->Rotation, 0);
    EXPECT_EQ(b->WidthFactor, 1);
    EXPECT_EQ(b->HAlign, 0);
}

// A text naming a style takes the style's face; attributes belong to their
// insert, an invisible one without its text; a definition keeps its tag.
TEST_P(CadDwgEntities, StylesAndAttributes)
{
    // The objects form three groups: a style and a text naming it, a block with an attribute
    // definition, and an insert of that block with two attributes. Each group is tied together by
    // handles, which have to match in both directions.
    W.AddObject(0x14, Style(W, 0x14, "NAMED", {{0x12, XShort(70, 1) + XString("Liberation Sans")}}));
    test::CadText text;
    text.Value = "Styled";
    W.AddObject(0x20, W.Text(1, 0x20, OnLayerZero(), text, 0x14));

    test::CadText attdef;
    attdef.Value = "D-000", attdef.Tag = "NUMBER", attdef.Prompt = "Number?", attdef.AttFlags = 8;
    DwgEntityHead inBlock = OnLayerZero();
    inBlock.Mode = 0;
    inBlock.Owner = 0x30;
    W.AddObject(0x31, W.Text(3, 0x31, inBlock, attdef));
    // The 2 says that the block holds attribute definitions, and the list names 0x31, which in
    // turn has 0x30 as its owner.
    W.AddObject(0x30, W.BlockHeader(0x30, "DOOR", 2, 0, 0, {0x31}));

    W.AddObject(0x40, W.BuildEntity(
                          7, 0x40, OnLayerZero(),
                          [&](DwgBitWriter& b) {
                              b.BD3(5, 5, 0);
                              if (V >= 2)
                                  b.BB(3);
                              else
                                  b.BD3(1, 1, 1);
                              b.BD(0);
                              b.BD3(0, 0, 1);
                              // The 1 announces attributes. R2004 also counts them, so the 2 has
                              // to match the number of attribute handles after the block's handle.
                              b.B(1);
                              if (V >= 3)
                                  b.BL(2);
                          },
                          [&](DwgBitWriter& b) {
                              b.H(5, 0x30);
                              b.H(4, 0x41);
                              b.H(4, 0x42);
                          }));
    DwgEntityHead ofInsert = OnLayerZero();
    // Naming the insert as owner is what takes the two attributes out of the drawing's own
    // entities and into Attribs.
    ofInsert.Mode = 0;
    ofInsert.Owner = 0x40;
    test::CadText shown, hidden;
    shown.Value = "D-101", shown.Tag = "NUMBER";
    // The flag 1 makes the attribute invisible. Its value is in the file, but the loaded entity
    // has an empty text and keeps its tag.
    hidden.Value = "secret", hidden.Tag = "OWNER", hidden.AttFlags = 1;
    W.AddObject(0x41, W.Text(2, 0x41, ofInsert, shown));
    W.AddObject(0x42, W.Text(2, 0x42, ofInsert, hidden));
    auto conv = Load(W);

    auto* styled = dynamic_cast<TText*>(First(*conv));
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->Style, conv->GetStyle("NAMED"));
    EXPECT_EQ(styled->Font.Name, "Liberation Sans");

    TBlock* door = conv->FindBlockByName("DOOR");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->Children.size(), 1u);
    auto* def = dynamic_cast<TAttdef*>(door->Children[0]);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Tag, "NUMBER");
    EXPECT_EQ(def->AttFlags, 8);
    EXPECT_EQ(def->Text, "D-000");

    // The styled text and the insert make two. Neither the attributes nor the definition in the
    // block count as entities of the drawing.
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 2);
    auto* insert = dynamic_cast<TInsert*>(conv->Entity(1));
    ASSERT_NE(insert, nullptr);
    ASSERT_EQ(insert->Attribs.size(), 2u);
    auto* a = static_cast<TAttrib*>(insert->Attribs[0]);
    auto* h = static_cast<TAttrib*>(insert->Attribs[1]);
    EXPECT_EQ(a->Tag, "NUMBER");
    EXPECT_EQ(a->Text, "D-101");
    EXPECT_TRUE(a->Visible);
    EXPECT_EQ(h->Tag, "OWNER");
    EXPECT_EQ(h->Text, "");
    EXPECT_FALSE(h->Visible);
}

// A multiline text's value loses exactly one trailing zero byte; the R2004
// background fill before the handles is read whole.
TEST_P(CadDwgEntities, MultilineText)
{
    // The lengths are given explicitly because a string made from a plain literal would end at its
    // first zero byte. "Zero" with two zero bytes is 6 long and must come back with 5, and an
    // empty value has nothing to lose.
    struct Case {
        std::string stored, contents;
    } cases[] = {{std::string("Two\\Plines\0", 11), "Two\\Plines"},
                 {std::string("Zero\0\0", 6), std::string("Zero\0", 5)},
                 {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        DwgFileWriter w = DrawingWith(V);
        test::CadMText m;
        // No angle is stored for this kind of text: the direction (0, 1) points up the Y axis and
        // is turned into the rotation of 90 degrees.
        m.X = 2, m.Y = 3, m.Height = 2, m.RefWidth = 30, m.Attachment = 7, m.DirX = 0, m.DirY = 1;
        m.LineSpacing = 1.5, m.Contents = c.stored;
        DwgEntityHead head = OnLayerZero();
        head.Color = 3;
        w.AddObject(0x20, w.MText(0x20, head, m));
        auto conv = Load(w);
        auto* t = dynamic_cast<TMText*>(First(*conv));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Contents, c.contents);
        EXPECT_EQ(t->Point, (TPoint{2, 3, 0}));
        EXPECT_FLOAT_EQ(t->MTextHeight, 2);
        EXPECT_FLOAT_EQ(t->RefWidth, 30);
        EXPECT_EQ(t->Attachment, 7);
        EXPECT_NEAR(t->Rotation, 90, 1e-4);
        // Line spacing is stored from R2000 on, so for R13 and R14 the field stays at 0 and not at
        // 1.
        EXPECT_FLOAT_EQ(t->LineSpacing, V >= 2 ? 1.5f : 0.0f);
        EXPECT_EQ(t->InsertColor, ColorFromIndex(3));
        EXPECT_EQ(t->Layer->Name, "0");
    }
}

// ---- hatches ----

using test::CadHatch;

// This number has to appear both in the class table and as the type of the hatch objects, or the
// reader cannot tell what they are.
constexpr int HatchClassNumber = 500;

// Gives the hatch and, through conv, the converter that holds it; conv must be kept alive for as
// long as the hatch is used. The gradient is the number of colours to write for R2004.
THatch* LoadHatch(DwgFileWriter& w, const CadHatch& h, TDwgConverterRef& conv, int gradient = 0)
{
    w.Classes.push_back({HatchClassNumber, "HATCH"});
    w.AddObject(0x20, w.Hatch(HatchClassNumber, 0x20, OnLayerZero(), h, gradient));
    conv = Load(w);
    auto* hatch = dynamic_cast<THatch*>(First(*conv));
    EXPECT_NE(hatch, nullptr);
    return hatch;
}

CadHatch::Path Square(bool bulges)
{
    CadHatch::Path p;
    // The 2 marks a polyline path and the 16 an outermost one. HatchBoundaries clears the 2 to
    // have the same square written as separate edges.
    p.Flags = 2 | 16;
    p.Bulges = bulges;
    // A bulge is the tangent of a quarter of the arc's angle, so the 1 at (10, 0) turns the side
    // up to (10, 10) into a half circle.
    p.Vertices = {{0, 0, 0}, {10, 0, bulges ? 1.0 : 0.0}, {10, 10, 0}, {0, 10, 0}};
    return p;
}

// A polyline path with bulges gives one edge per vertex with its bulge (the
// bulged one then gets its arc points); a line edge keeps its start point;
// arcs, elliptic arcs and splines become points on their curves.
TEST_P(CadDwgEntities, HatchBoundaries)
{
    // The field records holds the number of edge records expected after loading; 0 stands for a
    // curve whose number is not pinned down, where more than 4 will do.
    struct Case {
        const char* name;
        CadHatch::Path path;
        size_t records;
    };
    CadHatch::Path lines = Square(false);
    lines.Flags = 16;
    lines.EdgeType = 1;
    CadHatch::Path arc;
    arc.Flags = 0;
    arc.CenterX = 5, arc.CenterY = 5, arc.Radius = 2, arc.Start = 0, arc.End = 90;
    CadHatch::Path ellipse;
    ellipse.Flags = 0;
    ellipse.EdgeType = 3;
    ellipse.CenterX = 5, ellipse.CenterY = 5, ellipse.AxisX = 4, ellipse.AxisY = 0, ellipse.Ratio = 0.5;
    CadHatch::Path spline;
    spline.Flags = 0;
    spline.EdgeType = 4;
    spline.Vertices = {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}, {15, 10, 0}};
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. Each end value is repeated four
    // times, so the curve starts and ends exactly on the first and last control points, at X 0 and
    // 15.
    spline.Knots = {0, 0, 0, 0, 1, 1, 1, 1};
    // The bulged square has its 4 vertices and 15 points along the half circle; the same square
    // without bulges keeps 4, whether it is written as a polyline or as lines.
    const Case cases[] = {
        {"bulged polyline", Square(true), 4 + 15},
        {"plain polyline", Square(false), 4},
        {"lines", lines, 4},
        {"quarter arc", arc, 8},
        {"elliptic arc", ellipse, 32},
        {"spline", spline, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DwgFileWriter w = DrawingWith(V);
        CadHatch h;
        h.Paths = {c.path};
        TDwgConverterRef conv;
        THatch* hatch = LoadHatch(w, h, conv);
        ASSERT_NE(hatch, nullptr);
        EXPECT_TRUE(hatch->SolidFill);
        EXPECT_EQ(hatch->PathCount, 1);
        ASSERT_EQ(hatch->Paths.size(), 1u);
        const std::vector<THatchEdge>& path = hatch->Paths[0];
        if (c.records)
            EXPECT_EQ(path.size(), c.records);
        else
            EXPECT_GT(path.size(), 4u);
        EXPECT_EQ(path[0].OutermostPath, (c.path.Flags & 16) != 0);
        // A polyline path has no edge types, so its EdgeType is ignored and it is checked like the
        // line edges.
        switch (c.path.Flags & 2 ? 0 : c.path.EdgeType) {
        case 0:
        case 1:
            EXPECT_EQ(path[0].Kind, THatchEdge::ekLine);
            EXPECT_EQ(path[1].X, 10);
            EXPECT_EQ(path[1].Y, 0);
            if (c.path.Bulges)
                EXPECT_FLOAT_EQ(path[1].EdgeBulge, 1);
            break;
        case 2:
        case 3:
            for (const THatchEdge& e : path) {
                // Offsets from the centre (5, 5) are scaled so that each point of a curve has the
                // same length. The arc of radius 2 divided by 4 gives 0.5; the ellipse with half
                // axes 4 and 4 x 0.5 = 2, each divided by its own, gives 1.
                const double dx = (e.X - 5) / 4, dy = (e.Y - 5) / (c.path.EdgeType == 3 ? 2 : 4);
                const double r = c.path.EdgeType == 3 ? 1 : 0.5;
                EXPECT_NEAR(std::hypot(dx, dy), r, 1e-5);
            }
            break;
        default:
            EXPECT_NEAR(path.front().X, 0, 1e-4);
            EXPECT_NEAR(path.back().X, 15, 1e-4);
            break;
        }
        EXPECT_TRUE(hatch->HatchLines.empty());
    }
}

// Pattern lines with their angles (degrees) and dashes; a solid hatch reads
// none. R2004 steps over a gradient of two colours first.
TEST_P(CadDwgEntities, HatchPattern)
{
    CadHatch h;
    h.Solid = false;
    h.PatternName = "ANSI31";
    h.Elevation = 2;
    h.Paths = {Square(false)};
    CadHatch::PatternLine diagonal;
    diagonal.Angle = 45, diagonal.OffsetX = -1, diagonal.OffsetY = 1;
    CadHatch::PatternLine dashed;
    // One line without dashes and one with a dash of 1 and a gap of 0.5 stand side by side, so
    // that dashes read for the wrong line would show.
    dashed.Angle = 90, dashed.BaseX = 0.5, dashed.OffsetX = 2, dashed.OffsetY = 0, dashed.Dashes = {1, -0.5};
    h.Lines = {diagonal, dashed};
    TDwgConverterRef conv;
    // The 2 writes a gradient with two colours ahead of the hatch's own data in R2004. All checks
    // below then depend on its being stepped over exactly.
    THatch* hatch = LoadHatch(W, h, conv, 2);
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->PatternName, "ANSI31");
    EXPECT_FALSE(hatch->SolidFill);
    EXPECT_EQ(hatch->ElevationPoint, (TPoint{0, 0, 2}));
    EXPECT_EQ(hatch->PatternLineCount, 2);
    ASSERT_EQ(hatch->PatternLines.size(), 2u);
    EXPECT_NEAR(hatch->PatternLines[0].PatternAngle, 45, 1e-4);
    EXPECT_FALSE(hatch->PatternLines[0].HasDashes);
    const THatchPatternLine& d = hatch->PatternLines[1];
    EXPECT_NEAR(d.PatternAngle, 90, 1e-4);
    EXPECT_EQ(d.LineBaseX, 0.5f);
    EXPECT_EQ(d.LineOffsetX, 2);
    EXPECT_EQ(d.DashCount, 2);
    EXPECT_TRUE(d.HasDashes);
    EXPECT_EQ(d.DashLengths, (std::vector<float>{1, -0.5f}));
    // Besides the definitions in PatternLines, the pattern has been laid out over the square; a
    // solid fill leaves this list empty.
    EXPECT_FALSE(hatch->HatchLines.empty());
    EXPECT_EQ(hatch->Layer->Name, "0");
}

// Hatches whose patterns are fine over large areas spend on them no more
// than the file's size allows: four hatches of a few hundred bytes, each of
// lines 0.001 apart over a square of 1000, leave out their patterns once a
// thousand units of work per byte of the file are spent, where the drawing
// limit alone would let them take seconds.
TEST_P(CadDwgEntities, HatchPatternsBoundedByTheFileSize)
{
    CadHatch h;
    h.Solid = false;
    CadHatch::Path big = Square(false);
    // The side grows from 10 to 1000. Across the 45 degree lines the square measures about 1414
    // and the lines lie about 0.0014 apart, which makes roughly a million lines for each hatch.
    for (auto& v : big.Vertices)
        v.X *= 100, v.Y *= 100;
    h.Paths = {big};
    CadHatch::PatternLine fine;
    fine.Angle = 45, fine.OffsetX = -0.001, fine.OffsetY = 0.001;
    h.Lines = {fine};
    W.Classes.push_back({HatchClassNumber, "HATCH"});
    for (uint32_t k = 0; k < 4; ++k)
        W.AddObject(0x20 + k, W.Hatch(HatchClassNumber, 0x20 + k, OnLayerZero(), h));
    const std::string bytes = W.Build();
    auto conv = LoadDwgBytes(bytes);
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 4);
    // The budget is 1024 units per byte, with one MaxHatchWork on top: a file of 2000 bytes may
    // spend 2,048,000 units and that extra.
    EXPECT_LE(conv->HatchWork, 1024 * int64_t(bytes.size()) + MaxHatchWork);
    // Staying under a quarter of the drawing's own limit shows that the size of the file ended the
    // work, not that limit.
    EXPECT_LT(conv->HatchWork, MaxDrawingHatchWork / 4);
    // Each keeps its boundary.
    EXPECT_FALSE(static_cast<THatch*>(First(*conv))->Paths.empty());
}

// A pattern line whose offset has no length cannot be laid out: the load
// ends with the hatch's own message.
TEST_P(CadDwgEntities, HatchPatternWithoutOffset)
{
    CadHatch h;
    h.Solid = false;
    h.Paths = {Square(false)};
    CadHatch::PatternLine none;
    none.OffsetX = 0, none.OffsetY = 0;
    h.Lines = {none};
    W.Classes.push_back({HatchClassNumber, "HATCH"});
    // The hatch is put in by hand because LoadHatch expects the load to succeed, and this one has
    // to end with an error.
    W.AddObject(0x20, W.Hatch(HatchClassNumber, 0x20, OnLayerZero(), h));
    EXPECT_EQ(DwgErrorOf(W.Build()), "Hatch parameters error");
}

// Counts of a hatch that run past its data leave the hatch out; the line
// beside it loads.
TEST_P(CadDwgEntities, HatchCountsBeyondTheData)
{
    // Writes a hatch up to its paths and leaves the rest to the callback, so that a count can
    // promise more than the data holds. The answer is a string, which makes a failed comparison
    // readable.
    auto hatchWith = [&](const std::function<void(DwgBitWriter&)>& paths, int gradientColours = 0) {
        DwgFileWriter w = DrawingWith(V);
        w.Classes.push_back({HatchClassNumber, "HATCH"});
        w.AddObject(0x20, w.BuildEntity(HatchClassNumber, 0x20, OnLayerZero(), [&](DwgBitWriter& b) {
            if (V >= 3) {
                b.BL(0), b.BL(0), b.BD(0), b.BD(0), b.BL(0), b.BD(0);
                // With a count above zero neither colours nor a name are written, so the count
                // itself is what runs past the data.
                b.BL(gradientColours);
                if (gradientColours == 0)
                    b.TV("");
            }
            b.BD(0);
            b.BD3(0, 0, 1);
            b.TV("X");
            b.B(1);
            b.B(0);
            paths(b);
        }));
        w.AddObject(0x21, w.Line(0x21, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        auto c = LoadDwgBytes(w.Build());
        // Two things must hold: the line is the one entity loaded, and the unread objects are
        // exactly one HATCH. Comparing the whole map also rules out that another kind was dropped.
        if (c->SectionCount(TConverter::siEntities) != 1
            || c->UnreadObjects != std::map<std::string, int>{{"HATCH", 1}})
            return std::string("loaded otherwise");
        return std::string("hatch left out");
    };
    const std::string LeftOut = "hatch left out";
    // Each call puts 1 << 28, which is 268,435,456, into another count, starting with the paths.
    // The next ones do so for the edges of a path, the vertices of a polyline path and the knots
    // of a spline edge.
    EXPECT_EQ(hatchWith([](DwgBitWriter& b) { b.BL(1 << 28); }), LeftOut);
    EXPECT_EQ(hatchWith([](DwgBitWriter& b) { b.BL(1), b.BL(0), b.BL(1 << 28); }), LeftOut);
    EXPECT_EQ(hatchWith([](DwgBitWriter& b) { b.BL(1), b.BL(2), b.B(0), b.B(0), b.BL(1 << 28); }), LeftOut);
    EXPECT_EQ(hatchWith([](DwgBitWriter& b) {
                  b.BL(1), b.BL(0), b.BL(1), b.RC(4), b.BL(3), b.B(0), b.B(0), b.BL(1 << 28), b.BL(0);
              }),
              LeftOut);
    // A negative count must be refused as well: treated as unsigned it would be enormous, and
    // treated as an empty loop it would let the hatch load.
    EXPECT_EQ(hatchWith([](DwgBitWriter& b) { b.BL(-1); }), LeftOut);
    // The gradient comes before the paths and exists in R2004 alone, so the callback has nothing
    // to write here.
    if (V >= 3)
        EXPECT_EQ(hatchWith([](DwgBitWriter&) {}, 1 << 28), LeftOut);
}

} // namespace
} // namespace orvane::cad
