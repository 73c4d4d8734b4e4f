// Entities and table records of R13 to R2004 DWG files, each case run for
// every version.

#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/DwgObjects.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/Spline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "plugins/cadimport/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::cad {
namespace {

using test::DwgBitWriter;
using test::DwgEntityHead;
using test::DwgFileWriter;
using test::DwgXData;

constexpr double PiD = 3.14159265358979323846;

// Extended-data items as bytes.
std::string XShort(int code, int16_t v)
{
    DwgBitWriter b;
    b.RC(uint8_t(code));
    b.RS(v);
    return b.Bytes();
}
std::string XReal(double v)
{
    DwgBitWriter b;
    b.RC(40);
    b.RD(v);
    return b.Bytes();
}
std::string XPoint(double x, double y, double z)
{
    DwgBitWriter b;
    b.RC(10);
    b.RD3(x, y, z);
    return b.Bytes();
}
std::string XString(const std::string& s)
{
    DwgBitWriter b;
    b.RC(0);
    b.RC(uint8_t(s.size()));
    b.RS(30);
    b.RawBytes(s);
    return b.Bytes();
}
std::string XHandle(int code, uint32_t h)
{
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
    return LoadDwgBytes(w.Build());
}

TEntity* First(TConverter& c)
{
    EXPECT_GE(c.SectionCount(TConverter::siEntities), 1);
    return c.Entity(0);
}

class CadDwgEntities : public testing::TestWithParam<int> {
protected:
    int V = GetParam();
    DwgFileWriter W = DrawingWith(GetParam());
};

INSTANTIATE_TEST_SUITE_P(Versions, CadDwgEntities, testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return std::string(VersionName(info.param)); });

// Insert scale: R2000+ codes 2 (one value for all) and 1 (X = 1, the others
// coded against 1); R13/R14 three values.
TEST_P(CadDwgEntities, InsertScale)
{
    struct Case {
        int code;
        TPoint scale;
    } cases[] = {{2, {2.5f, 2.5f, 2.5f}}, {1, {1, 1, 3}}, {0, {2, 2, 4}}, {3, {1, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        DwgFileWriter w = DrawingWith(V);
        w.AddObject(0x30, w.BlockHeader(0x30, "B", 0, 0, 0, {}));
        w.AddObject(0x20, w.BuildEntity(
                              7, 0x20, OnLayerZero(),
                              [&](DwgBitWriter& b) {
                                  b.BD3(1, 2, 0);
                                  if (V >= 2) {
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
                                  b.BD(PiD / 2);
                                  b.BD3(0, 0, 1);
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

// A 2-D polyline's elevation goes to vertices at Z = 0; a negative start
// width stands for both widths.
TEST_P(CadDwgEntities, PolylineElevationAndVertexWidths)
{
    const bool r2004 = V >= 3;
    W.AddObject(0x20, W.BuildEntity(
                          15, 0x20, OnLayerZero(),
                          [&](DwgBitWriter& b) {
                              b.BS(1);
                              b.BS(0);
                              b.BD(0);
                              b.BD(0);
                              b.BT(0, V);
                              b.BD(5);
                              b.BE(0, 0, 1, V);
                              if (r2004)
                                  b.BL(2);
                          },
                          [&](DwgBitWriter& b) {
                              b.H(4, 0x21);
                              if (r2004 || true)
                                  b.H(4, 0x22);
                          }));
    DwgEntityHead vertexHead = OnLayerZero();
    vertexHead.Mode = 0;
    vertexHead.Owner = 0x20;
    W.AddObject(0x21, W.BuildEntity(10, 0x21, vertexHead, [](DwgBitWriter& b) {
        b.RC(0);
        b.BD3(1, 1, 0);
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
    auto conv = Load(W);
    ASSERT_EQ(conv->SectionCount(TConverter::siEntities), 1);
    auto* poly = dynamic_cast<TPolyline*>(First(*conv));
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->Closed);
    // Loading the polyline may add points between the two vertices read.
    ASSERT_GE(poly->VertexCount(), 2);
    EXPECT_EQ(poly->Vertex(0)->Point, (TPoint{1, 1, 5}));
    EXPECT_EQ(poly->Vertex(0)->StartWidth, 0.5f);
    EXPECT_EQ(poly->Vertex(0)->EndWidth, 0.5f);
    bool second = false;
    for (int i = 1; i < poly->VertexCount(); ++i)
        if (poly->Vertex(i)->Point == TPoint{2, 2, 2})
            second = poly->Vertex(i)->EndWidth == 0.75f;
    EXPECT_TRUE(second);
}

// Flags 512 + 8: closed, with an elevation for every vertex; bulges past
// the point count are read and dropped.
TEST_P(CadDwgEntities, LightWeightPolyline)
{
    W.Classes = {{500, "LWPOLYLINE"}};
    W.AddObject(0x20, W.BuildEntity(500, 0x20, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BS(512 + 8 + 16);
        b.BD(3);
        b.BL(2);
        b.BL(3);
        b.RD2(0, 0);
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
    EXPECT_EQ(poly->Vertex(0)->Point, (TPoint{0, 0, 3}));
    EXPECT_EQ(poly->Vertex(0)->Bulge, 0.5f);
    for (int i = 0; i < poly->VertexCount(); ++i)
        EXPECT_EQ(poly->Vertex(i)->Point.Z, 3) << i;
    // The entity after it is read from where the extra bulge ended.
    EXPECT_EQ(EntityAs<TLine>(*conv, 1)->Point1, (TPoint{7, 7, 0}));
}

// Colour 256 keeps the layer's; an index goes through the lookup; a line
// weight index past the table gives 0; links or none read alike.
TEST_P(CadDwgEntities, CommonData)
{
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
        if (V == 3 && c.color == 1)
            head.TrueColor = 0x00FF00FF;
        w.AddObject(0x20, w.Line(0x20, head, 0, 0, 0, 1, 1, 0));
        auto conv = Load(w);
        auto* line = dynamic_cast<TLine*>(First(*conv));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Pen.Color, c.wantColor);
        EXPECT_EQ(line->LineWeight, V >= 2 ? c.wantWeight : 0.0f);
        EXPECT_EQ(line->LineTypeScale, 2);
        ASSERT_NE(line->Layer, nullptr);
        EXPECT_EQ(line->Layer->Name, "0");
    }
}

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
        if (V >= 2) {
            b.B(0);
            b.B(0);
            b.RD(0), b.RD(0), b.RD(1);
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
        b.RD2(0, 0), b.RD2(2, 0), b.RD2(0, 2), b.RD2(2, 2);
        b.BE(0, 0, 1, V);
    }));
    W.AddObject(0x24, W.BuildEntity(35, 0x24, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BD3(5, 5, 0);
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
    EXPECT_EQ(spline->Knots.size(), 0u);
    EXPECT_EQ(spline->StartTangent, (TPoint{1, 0, 0}));
    EXPECT_TRUE(spline->FitMode);
}

// A leader's own arrow size comes from its extended data; without one it
// takes DIMSCALE x DIMASZ of the header. Leaders are read from R2000 on.
TEST_P(CadDwgEntities, LeaderArrowSize)
{
    DwgFileWriter own = DrawingWith(V);
    own.AddObject(0x20, own.Leader(0x20, OnLayerZero(), {{0x12, XShort(70, 41) + XReal(0.25)}}));
    auto conv = Load(own);
    if (V < 2) {
        EXPECT_EQ(conv->SectionCount(TConverter::siEntities), 0);
        return;
    }
    auto* leader = dynamic_cast<TLeader*>(First(*conv));
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->ArrowSize, 0.25f);
    EXPECT_EQ(leader->ControlCount(), 2);
    EXPECT_TRUE(leader->HasArrow);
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
    const std::string items = XPoint(1, 2, 3) + XPoint(0, 0, 1) + XReal(PiD / 2) + XReal(10) + XReal(1.5) +
                              XReal(-2) + XHandle(3, 0x55);
    W.AddObject(0x20, W.BuildEntity(
                          34, 0x20, OnLayerZero(),
                          [&](DwgBitWriter& b) {
                              b.BD3(5, 5, 0);
                              b.BD(4);
                              b.BD(3);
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
    for (int k = 0; k < 5; ++k)
        clip.push_back({k, k});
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
    W.AddObject(0x30, W.BlockHeader(0x30, "XREF", 4, 2, 3, {}, "other.dwg"));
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
    W.AddObject(0x11, W.LineType(0x11, "DASHED", {0.5, -0.25}));
    W.AddObject(0x12, W.Layer(0x12, "OFF", 5, 2, 0x11));
    W.AddObject(0x13, W.Layer(0x13, "FROZEN", 3, 1));
    auto conv = Load(W);
    auto* off = dynamic_cast<TLayer*>(conv->GetLayer("OFF"));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->Pen.Color, ColorFromIndex(5));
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
    for (int k = 0; k < 20; ++k)
        dashes.push_back(k % 2 ? -0.1 * k : 0.1 * (k + 1));
    W.AddObject(0x11, W.LineType(0x11, "MANY", dashes));
    auto conv = Load(W);
    auto* lineType = conv->FindLineType("MANY");
    ASSERT_NE(lineType, nullptr);
    ASSERT_EQ(lineType->Lines->TickCount(), 20);
    EXPECT_FLOAT_EQ(lineType->Lines->Tick(19), float(-1.9));
}

std::string Style(const DwgFileWriter& w, uint32_t handle, const std::string& name,
                  const std::vector<DwgXData>& xdata)
{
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
            if (w.Version >= 3)
                b.H(4, 0);
            else
                b.H(3, 0);
        },
        xdata);
}

TEST_P(CadDwgEntities, TextStyles)
{
    W.AddObject(0x14, Style(W, 0x14, "NAMED", {{0x12, XShort(70, 1) + XString("Liberation Sans")}}));
    W.AddObject(0x15, Style(W, 0x15, "PLAIN", {}));
    auto conv = Load(W);
    auto* named = conv->GetStyle("NAMED");
    EXPECT_EQ(named->FaceName, "Liberation Sans");
    EXPECT_EQ(named->StyleFlags, 8);
    EXPECT_FLOAT_EQ(named->WidthFactor, 0.8f);
    EXPECT_EQ(named->FontFile, "romans.shx");
    EXPECT_EQ(conv->GetStyle("PLAIN")->FaceName, "romans");
}

std::string VPort(const DwgFileWriter& w, uint32_t handle, const std::string& name, double dirX)
{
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
    W.AddObject(0x17, W.BuildObject(65, 0x17, [&](DwgBitWriter& b) {
        W.TableEntryHead(b, "*ACTIVE");
        b.BD(10);
        b.BD(1);
        b.RD2(0, 0);
        b.BD3(0, 0, 0);
        b.BD3(0, 0, 0);
        b.BD(0);
    }));
    EXPECT_EQ(DwgErrorOf(W.Build()), "Damaged DWG file");
}

} // namespace
} // namespace orvane::cad
