// The object map and the object loop: runs, duplicate handles, owners read
// on demand with the ranges they own, paper space, and objects that own
// themselves or one another.

#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"

#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace orvane::cad {
namespace {

using test::DwgBitWriter;
using test::DwgEntityHead;
using test::DwgFileWriter;

DwgEntityHead InBlock(uint32_t owner)
{
    DwgEntityHead h = OnLayerZero();
    h.Mode = 0;
    h.Owner = owner;
    return h;
}

std::vector<uint32_t> EntityHandles(const TConverter& c, int section = TConverter::siEntities)
{
    std::vector<uint32_t> handles;
    for (int i = 0; i < c.SectionCount(section); ++i)
        handles.push_back(uint32_t(c.GetSection(section)->GetEntity(i)->Handle));
    return handles;
}

TEST(CadDwgObjectLoop, RunsRestartTheirSums)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        for (uint32_t h = 0x20; h < 0x25; ++h)
            w.AddObject(h, w.Line(h, OnLayerZero(), h, 0, 0, h, 1, 0));
        w.RunLength = 2;
        auto c = LoadDwgBytes(w.Build());
        EXPECT_EQ(EntityHandles(*c), (std::vector<uint32_t>{0x20, 0x21, 0x22, 0x23, 0x24}));
        EXPECT_EQ(EntityAs<TLine>(*c, 4)->Point1.X, 0x24);
    }
}

// A handle listed twice gets two entries: each is read in its turn.
TEST(CadDwgObjectLoop, DuplicateHandle)
{
    DwgFileWriter w = DrawingWith(2);
    w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 1, 0, 0, 2, 0, 0));
    w.AddObject(0x21, w.Line(0x21, OnLayerZero(), 3, 0, 0, 4, 0, 0));
    w.ExtraMapEntries = {{0x20, 2}}; // 0x20 also at the second line's offset
    auto c = LoadDwgBytes(w.Build());
    ASSERT_EQ(c->SectionCount(TConverter::siEntities), 3);
    std::vector<float> starts;
    for (int i = 0; i < 3; ++i)
        starts.push_back(EntityAs<TLine>(*c, i)->Point1.X);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<float>{1, 3, 3}));
}

// Entities in a block come before their block header in the map: the first
// one reads the header for its owner, and the header reads the rest of its
// range then, leaving layouts for the main loop and sending model-space
// entities in the range to ENTITIES.
TEST(CadDwgObjectLoop, OwnerReadOnDemandWithItsRange)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.Classes = {{500, "LAYOUT"}};
        const uint32_t block = 0x60;
        w.AddObject(0x40, w.Line(0x40, InBlock(block), 0, 0, 0, 1, 0, 0));
        w.AddObject(0x41, w.Layout(0x41, "Layout1", 0x62));
        w.AddObject(0x42, w.Line(0x42, OnLayerZero(), 5, 5, 0, 6, 6, 0));
        w.AddObject(0x43, w.Circle(0x43, InBlock(block), 0, 0, 2));
        w.AddObject(block, w.BlockHeader(block, "PART", 0, 1, 1, {0x40, 0x41, 0x42, 0x43}));
        w.AddObject(0x62, w.BlockHeader(0x62, "*Paper_Space", 0, 0, 0, {}));
        int layoutsRead = 0;
        TDwgConverterRef c(new TDwgConverter);
        c->OnCreate = [&](TConverter&, TEntity& e) { layoutsRead += dynamic_cast<TLayout*>(&e) != nullptr; };
        LoadDwg(*c, w.Build());
        TBlock* part = c->FindBlockByName("PART");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(EntityHandles(*c),
                  (std::vector<uint32_t>{0x42}));
        ASSERT_EQ(part->Children.size(), 2u);
        EXPECT_EQ(part->Children[0]->Handle, 0x40);
        EXPECT_EQ(part->Children[1]->Handle, 0x43);
        EXPECT_TRUE(part->Complete);
        EXPECT_EQ(part->BasePoint, (TPoint{1, 1, 0}));
        // The layout was made once while the range was read and dropped,
        // then read for good by the main loop.
        EXPECT_EQ(layoutsRead, 2);
    }
}

// Leaders exist from R2000 on; an R14 leader is stepped over. A class
// number the class map gives 77 reads as a light-weight polyline.
TEST(CadDwgObjectLoop, TypesByVersionAndClass)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.Classes = {{500, "LWPOLYLINE"}};
        w.AddObject(0x20, w.Leader(0x20, OnLayerZero()));
        w.AddObject(0x21, w.BuildEntity(500, 0x21, OnLayerZero(), [&](DwgBitWriter& b) {
            b.BS(0);
            b.BL(2);
            b.RD2(1, 2);
            if (v >= 2)
                b.DD(3.0, 1.0), b.DD(4.0, 2.0);
            else
                b.RD2(3, 4);
        }));
        w.AddObject(0x22, w.Line(0x22, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        auto c = LoadDwgBytes(w.Build());
        const std::vector<uint32_t> want =
            v >= 2 ? std::vector<uint32_t>{0x20, 0x21, 0x22} : std::vector<uint32_t>{0x21, 0x22};
        EXPECT_EQ(EntityHandles(*c), want);
        auto* poly = dynamic_cast<TPolyline*>(c->GetSection(TConverter::siEntities)->GetEntity(v >= 2 ? 1 : 0));
        ASSERT_NE(poly, nullptr);
        ASSERT_EQ(poly->VertexCount(), 2);
        EXPECT_EQ(poly->VertexPoint(1), (TPoint{3, 4, 0}));
    }
}

TEST(CadDwgObjectLoop, PaperSpaceComesLast)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        DwgEntityHead paper = OnLayerZero();
        paper.Mode = 1;
        w.AddObject(0x20, w.Line(0x20, paper, 0, 0, 0, 1, 1, 0));
        w.AddObject(0x21, w.Line(0x21, OnLayerZero(), 0, 0, 0, 2, 2, 0));
        w.AddObject(0x22, w.Circle(0x22, paper, 0, 0, 1));
        w.AddObject(0x23, w.Circle(0x23, OnLayerZero(), 0, 0, 3));
        auto c = LoadDwgBytes(w.Build());
        EXPECT_EQ(EntityHandles(*c), (std::vector<uint32_t>{0x21, 0x23, 0x20, 0x22}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c->Entity(i)->PaperSpace, i >= 2) << i;
    }
}

// Entities whose owner is missing, is themselves, or leads back to them
// are dropped; the rest of the drawing loads.
TEST(CadDwgObjectLoop, UnknownSelfAndCyclicOwners)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.AddObject(0x20, w.Line(0x20, InBlock(0x999), 0, 0, 0, 1, 1, 0));
        w.AddObject(0x21, w.Line(0x21, InBlock(0x21), 0, 0, 0, 1, 1, 0));
        w.AddObject(0x22, w.Line(0x22, InBlock(0x23), 0, 0, 0, 1, 1, 0));
        w.AddObject(0x23, w.Line(0x23, InBlock(0x22), 0, 0, 0, 1, 1, 0));
        w.AddObject(0x24, w.Line(0x24, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        auto c = LoadDwgBytes(w.Build());
        EXPECT_EQ(EntityHandles(*c), (std::vector<uint32_t>{0x24}));
    }
}

// A vertex whose owner is an entity loaded before it (a circle, whose
// samples are its drawn points) joins it without harm: the circle keeps its
// drawing and the vertex and its data are there to read.
TEST(CadDwgObjectLoop, VertexOfALoadedCurve)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.AddObject(0x20, w.Circle(0x20, OnLayerZero(), 0, 0, 1));
        w.AddObject(0x21, w.BuildEntity(10, 0x21, InBlock(0x20), [](DwgBitWriter& b) {
            b.RC(0);
            b.BD3(5, 6, 0);
            b.BD(0), b.BD(0); // widths
            b.BD(1);          // bulge
            b.BD(0);
        }));
        auto c = LoadDwgBytes(w.Build());
        ASSERT_EQ(EntityHandles(*c), (std::vector<uint32_t>{0x20}));
        auto* circle = EntityAs<TCircle>(*c, 0);
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->Points.size(), 33u);
        EXPECT_EQ(circle->Box.Right, 1.0f);
        EXPECT_NEAR(circle->Box.Left, -1, 0.03);
        ASSERT_EQ(circle->VertexCount(), 33);
        EXPECT_EQ(circle->VertexPoint(0), circle->Points[0]);
        EXPECT_EQ(circle->VertexPoint(32), (TPoint{5, 6, 0}));
        EXPECT_EQ(circle->VertexInfo(32).Bulge, 1.0f);
        EXPECT_EQ(circle->VertexInfo(0).Bulge, 0.0f);
    }
}

// Progress counts two per object read, of twice the map's entries.
TEST(CadDwgObjectLoop, Progress)
{
    DwgFileWriter w = DrawingWith(2);
    for (uint32_t h = 0x20; h < 0x24; ++h)
        w.AddObject(h, w.Line(h, OnLayerZero(), 0, 0, 0, 1, 1, 0));
    std::vector<std::tuple<int, int64_t, int64_t>> calls;
    TDwgConverterRef c(new TDwgConverter);
    LoadDwg(*c, w.Build(), {}, [&](int stage, int64_t done, int64_t total) { calls.emplace_back(stage, done, total); });
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls.front(), std::make_tuple(0, int64_t(0), int64_t(10)));
    EXPECT_EQ(calls[1], std::make_tuple(1, int64_t(2), int64_t(10)));
    EXPECT_EQ(calls.back(), std::make_tuple(2, int64_t(10), int64_t(10)));
}

// Objects of kinds the reader does not read are stepped over; the drawing
// content among them (graphic objects of fixed types, entity classes) is
// counted by kind for the note the user gets, the rest (dictionaries and
// the like) is not.
TEST(CadDwgObjectLoop, UnreadKindsAreCounted)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.Classes = {{500, "MULTILEADER"}, {501, "WIPEOUT"}};
        auto empty = [](DwgBitWriter& b) { b.RawBytes(std::string(8, '\0')); };
        w.AddObject(0x20, w.BuildEntity(40, 0x20, OnLayerZero(), empty)); // a ray
        w.AddObject(0x21, w.BuildEntity(500, 0x21, OnLayerZero(), empty));
        w.AddObject(0x22, w.BuildEntity(500, 0x22, OnLayerZero(), empty));
        w.AddObject(0x23, w.BuildObject(42, 0x23, empty)); // a dictionary
        w.AddObject(0x24, w.Line(0x24, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        w.AddObject(0x25, w.BuildEntity(501, 0x25, OnLayerZero(), empty));
        auto c = LoadDwgBytes(w.Build());
        EXPECT_EQ(EntityHandles(*c), std::vector<uint32_t>{0x24});
        EXPECT_EQ(c->UnreadObjects,
                  (std::map<std::string, int>{{"MULTILEADER", 2}, {"RAY", 1}, {"WIPEOUT", 1}}));
        EXPECT_EQ(UnreadObjectsNote(c->UnreadObjects),
                  "4 objects of kinds MULTILEADER (2), RAY, WIPEOUT were not read");
        // Loaded again, the converter forgets what the last load left out.
        LoadDwg(*c, DrawingWith(v).Build());
        EXPECT_TRUE(c->UnreadObjects.empty());
    }
    EXPECT_EQ(UnreadObjectsNote({}), "");
    EXPECT_EQ(UnreadObjectsNote({{"HATCH", 1}}), "1 object of kind HATCH was not read");
    EXPECT_EQ(UnreadObjectsNote({{"HATCH", 2}}), "2 objects of kind HATCH were not read");
}

// From R2000 on an object's head gives the bits in front of its handles:
// fields the reader does not take at the end of an entity's data (a later
// release's) are stepped over, and its handles are read where they start.
TEST(CadDwgObjectLoop, HandlesStartWhereTheHeadSays)
{
    for (int v = 2; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        uint64_t handlesAt = 0;
        std::string line = w.BuildEntity(19, 0x20, OnLayerZero(), [&](DwgBitWriter& b) {
            b.B(1);
            b.RD(1), b.DD(3.0, 1.0), b.RD(2), b.DD(4.0, 2.0);
            b.B(1), b.B(1);     // thickness and extrusion at their defaults
            b.Bits(0x1ABC, 13); // what this reader does not know
            handlesAt = b.BitCount();
        });
        // The head's data size: 32 bits behind the type (a BS of 10 bits),
        // each byte first bit most significant.
        for (int k = 0; k < 32; ++k) {
            const size_t bit = 10 + size_t(k);
            const int value = int(handlesAt >> (8 * (k / 8) + 7 - k % 8)) & 1;
            char& byte = line[bit / 8];
            byte = char((uint8_t(byte) & ~(0x80u >> (bit % 8))) | (unsigned(value) << (7 - bit % 8)));
        }
        w.AddObject(0x20, line);
        auto c = LoadDwgBytes(w.Build());
        auto* l = EntityAs<TLine>(*c, 0);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Point2, (TPoint{3, 4, 0}));
        ASSERT_NE(l->Layer, nullptr);
        EXPECT_EQ(l->Layer->Name, "0");
        EXPECT_TRUE(c->UnreadObjects.empty());
    }
}

// A layer handle that names something other than a layer leaves that
// entity out; the rest loads.
TEST(CadDwgObjectLoop, LayerHandleNamingNoLayer)
{
    DwgFileWriter w = DrawingWith(2);
    DwgEntityHead head;
    head.Layer = 0x21;
    w.AddObject(0x20, w.Line(0x20, head, 0, 0, 0, 1, 1, 0));
    w.AddObject(0x21, w.Circle(0x21, OnLayerZero(), 0, 0, 1));
    auto c = LoadDwgBytes(w.Build());
    EXPECT_EQ(EntityHandles(*c), std::vector<uint32_t>{0x21});
    EXPECT_EQ(c->UnreadObjects, (std::map<std::string, int>{{"LINE", 1}}));
}

} // namespace
} // namespace orvane::cad

namespace orvane::cad {
namespace {

void SetWord(std::string& s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s[at + size_t(k)] = char(uint8_t(v >> (8 * k)));
}

// Offsets, sizes and counts taken from the file are checked against what is
// left. Damage to the header, the sections or the object map ends the load
// with the damage error; an object whose own data runs past its end is
// stepped over, counted by its kind, and the objects around it load. Nothing
// reads outside the file or nests without bound.
TEST(CadDwgObjectLoop, DamageIsAnError)
{
    auto withObject = [](const std::function<std::string(const DwgFileWriter&)>& make) {
        DwgFileWriter w = DrawingWith(2);
        w.AddObject(0x20, make(w));
        w.AddObject(0x21, w.Circle(0x21, OnLayerZero(), 0, 0, 1));
        return w.Build();
    };
    auto patched = [](const std::function<void(std::string&)>& patch) {
        DwgFileWriter w = DrawingWith(2);
        w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        std::string bytes = w.Build();
        patch(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* unread; // the kind told of, or nullptr: the file is refused
    } cases[] = {
        {"a locator count past the file", patched([](std::string& b) { SetWord(b, 0x15, 0x10000000); }),
         nullptr},
        {"a section past the file", patched([](std::string& b) { SetWord(b, 25 + 9 * 2 + 5, 0x7FFFFFF0); }),
         nullptr},
        {"a file cut inside its objects", patched([](std::string& b) { b.resize(b.size() - 40); }), nullptr},
        {"a map run longer than its section", patched([](std::string& b) {
             const size_t at = uint32_t(uint8_t(b[25 + 18 + 1])) | uint32_t(uint8_t(b[25 + 18 + 2])) << 8;
             b[at] = char(0x7F);
         }),
         nullptr},
        {"a name longer than its object", withObject([](const DwgFileWriter& w) {
             return w.BuildObject(51, 0x20, [](DwgBitWriter& b) {
                 b.BL(0);
                 b.BS(0x7000);
                 b.RawBytes("ab");
             });
         }),
         "LAYER"},
        {"a block header whose handles run past its data",
         withObject([](const DwgFileWriter& w) { return w.BlockHeaderCutShort(0x20, "PART"); }),
         "BLOCK_RECORD"},
        {"a reactor count past the object", withObject([](const DwgFileWriter& w) {
             return w.BuildObject(19, 0x20, [](DwgBitWriter& b) {
                 b.B(0);
                 b.BB(2);
                 b.BL(0x7FFFFFFF);
                 b.RawBytes(std::string(40, '\0'));
             });
         }),
         "LINE"},
        {"extended data longer than its object", withObject([](const DwgFileWriter& w) {
             return w.BuildObject(19, 0x20, {}, {{0x12, std::string(2, 'x')}}).substr(0, 6);
         }),
         "LINE"},
        {"a light-weight polyline with a huge point count", withObject([](const DwgFileWriter& w) {
             return w.BuildEntity(77, 0x20, OnLayerZero(), [](DwgBitWriter& b) {
                 b.BS(0);
                 b.BL(0x7FFFFFFF);
                 b.RD2(0, 0);
             });
         }),
         "LWPOLYLINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.unread) {
            EXPECT_EQ(DwgErrorOf(c.bytes), "Damaged DWG file");
            continue;
        }
        auto conv = LoadDwgBytes(c.bytes);
        EXPECT_EQ(EntityHandles(*conv), std::vector<uint32_t>{0x21});
        // Graphic or not, what does not decode is told of.
        EXPECT_EQ(conv->UnreadObjects, (std::map<std::string, int>{{c.unread, 1}}));
    }
}

// Many handles pointing at one large object cost no more than a few reads
// of the file.
TEST(CadDwgObjectLoop, HandlesSharingOneObjectAreBounded)
{
    DwgFileWriter w = DrawingWith(1);
    std::string big = w.BuildEntity(500, 0x20, OnLayerZero(), [](DwgBitWriter& b) {
        b.BS(0);
        b.BL(3000);
        for (int k = 0; k < 3000; ++k)
            b.RD2(k, k);
    });
    w.AddObject(0x20, big);
    for (size_t k = 0; k < 200; ++k)
        w.ExtraMapEntries.push_back({0x21 + uint32_t(k), 1});
    w.Classes = {{500, "LWPOLYLINE"}};
    EXPECT_EQ(DwgErrorOf(w.Build()), "Damaged DWG file");
    // A few handles on one object are read, each in its turn.
    w.ExtraMapEntries.resize(3);
    auto c = LoadDwgBytes(w.Build());
    EXPECT_EQ(c->SectionCount(TConverter::siEntities), 4);
}

// A chain of owners each read for the one before nests only so deep.
TEST(CadDwgObjectLoop, OwnerChainsNestBoundedly)
{
    DwgFileWriter w = DrawingWith(2);
    for (uint32_t h = 0x100; h < 0x100 + 2 * TdwgReader::MaxNesting; ++h)
        w.AddObject(h, w.Line(h, InBlock(h + 1), 0, 0, 0, 1, 1, 0));
    EXPECT_EQ(DwgErrorOf(w.Build()), "Damaged DWG file");
}

} // namespace
} // namespace orvane::cad
