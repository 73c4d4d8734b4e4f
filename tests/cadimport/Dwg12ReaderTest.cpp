// R11/R12 drawings: tables of fixed-size entries and length-prefixed
// entity records, read in two passes.

#include "tests/cadimport/CadLoad.h"
#include "tests/cadimport/DwgTestSupport.h"

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Insert.h"
#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/Polyline.h"
#include "plugins/cadimport/TableEntries.h"
#include "plugins/cadimport/Text.h"
#include "tests/support/Dwg12FileWriter.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace orvane::cad {
namespace {

using test::Dwg12Bytes;
using test::Dwg12FileWriter;

Dwg12FileWriter BaseDrawing()
{
    Dwg12FileWriter w;
    w.AddLineType("CONTINUOUS", {});
    w.AddLayer("0", 7, 0);
    return w;
}

std::string LineRecord(int flags, double z)
{
    Dwg12Bytes b;
    if (flags & 0x04)
        b.Point(1, 2).Point(3, 4);
    else
        b.Point(1, 2, z).Point(3, 4, z);
    return Dwg12FileWriter::Record(1, flags, 0, 0, b.Bytes());
}

// Flag 0x04 makes points two-dimensional (no elevation is read for lines,
// points and faces); without it each point has its own Z.
TEST(CadDwg12, FlatAndSpatialPoints)
{
    for (int flags : {0, 0x04}) {
        SCOPED_TRACE(flags);
        Dwg12FileWriter w = BaseDrawing();
        w.AddEntity(LineRecord(flags, 7));
        TDwgLoadResult result;
        auto c = LoadDwgBytes(w.Build(), {}, &result);
        EXPECT_EQ(result.VersionIndex, -1);
        auto* line = EntityAs<TLine>(*c, 0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Point1, (TPoint{1, 2, flags ? 0.0f : 7.0f}));
        EXPECT_EQ(line->Point2, (TPoint{3, 4, flags ? 0.0f : 7.0f}));
        EXPECT_EQ(line->Layer->Name, "0");
    }
}

// A record of an unread type (trace, 9) is stepped over by its length; a
// circle's elevation comes from the common fields.
TEST(CadDwg12, RecordsSteppedOverByLength)
{
    Dwg12FileWriter w = BaseDrawing();
    w.AddEntity(Dwg12FileWriter::Record(9, 0, 0, 0, Dwg12Bytes().Point(0, 0).Point(1, 1).Point(2, 2).Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(3, 0x04 | 0x01, 0, 0,
                                        Dwg12Bytes().Byte(1).Double(2.5).Point(5, 6).Double(3).Bytes()));
    auto c = LoadDwgBytes(w.Build());
    ASSERT_EQ(c->SectionCount(TConverter::siEntities), 1);
    auto* circle = EntityAs<TCircle>(*c, 0);
    EXPECT_EQ(circle->GetCenter(), (TPoint{5, 6, 2.5f}));
    EXPECT_EQ(circle->Radius, 3);
    int32_t colour = 0;
    EXPECT_TRUE(circle->OwnColor(colour));
    EXPECT_EQ(colour, ColorFromIndex(1));
}

// Blocks are read first and take their names from the block table; an
// anonymous one gets its place in the table; an insert then finds it.
TEST(CadDwg12, BlocksAndInserts)
{
    Dwg12FileWriter w = BaseDrawing();
    for (int i = 0; i < 5; ++i)
        w.AddBlockName("", 0);
    w.AddBlockName("*X", 1);
    w.AddBlockEntity(Dwg12FileWriter::Record(12, 0, 0, 0, Dwg12Bytes().Point(1, 1).Bytes()));
    w.AddBlockEntity(LineRecord(0x04, 0));
    w.AddBlockEntity(Dwg12FileWriter::Record(13, 0, 0, 0, ""));
    w.AddEntity(Dwg12FileWriter::Record(14, 0, 0, 0x01 | 0x04,
                                        Dwg12Bytes().Word(5).Point(10, 20).Double(2).Double(3.14159265358979).Bytes()));
    auto c = LoadDwgBytes(w.Build());
    TBlock* block = c->FindBlockByName("*X5");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Children.size(), 1u);
    EXPECT_EQ(block->BasePoint, (TPoint{1, 1, 0}));
    EXPECT_TRUE(block->Complete);
    auto* insert = EntityAs<TInsert>(*c, 0);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->Block, block);
    EXPECT_EQ(insert->Scale, (TPoint{2, 1, 1}));
    EXPECT_NEAR(insert->Rotation, 180, 1e-3);
}

TEST(CadDwg12, TablesAndView)
{
    Dwg12FileWriter w;
    std::vector<double> dashes;
    for (int k = 0; k < 15; ++k)
        dashes.push_back(k % 2 ? -0.5 : 1.0 + k);
    w.AddLineType("CONTINUOUS", {});
    w.AddLineType("LONG", dashes);
    w.AddLayer("0", 7, 0);
    w.AddLayer("OFF", -7, 1);
    w.AddLayer("FAR", 3, 40);
    w.AddView("OTHER", 5, 5, 5);
    w.AddView("*ACTIVE", 1, 0, 1);
    // A layer index past the table falls back to layer 0.
    w.AddEntity(Dwg12FileWriter::Record(2, 0x04, 9, 0, Dwg12Bytes().Point(1, 1).Bytes()));
    auto c = LoadDwgBytes(w.Build());
    auto* longType = c->FindLineType("LONG");
    ASSERT_NE(longType, nullptr);
    EXPECT_EQ(longType->Lines->TickCount(), 12);
    TLayer* off = c->GetLayer("OFF");
    EXPECT_EQ(off->Flags & 1, 1);
    EXPECT_EQ(off->Pen.Color, clByLayer);
    EXPECT_EQ(off->Lines, longType->Lines.get());
    EXPECT_EQ(c->GetLayer("FAR")->Lines, nullptr);
    EXPECT_EQ(c->ViewDir, (TPoint{1, 0, 1}));
    EXPECT_EQ(c->Entity(0)->Layer->Name, "0");
}

// A polyline collects the vertices that follow it and is finished by its
// sequence end; a vertex with no polyline before it is dropped.
TEST(CadDwg12, PolylinesAndOwners)
{
    Dwg12FileWriter w = BaseDrawing();
    w.AddEntity(Dwg12FileWriter::Record(20, 0, 0, 0, Dwg12Bytes().Point(9, 9).Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(19, 0x04, 0, 0x01, Dwg12Bytes().Double(2).Byte(1).Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(20, 0, 0, 0x02, Dwg12Bytes().Point(0, 0).Double(0.5).Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(20, 0, 0, 0, Dwg12Bytes().Point(4, 0).Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(17, 0, 0, 0, ""));
    auto c = LoadDwgBytes(w.Build());
    ASSERT_EQ(c->SectionCount(TConverter::siEntities), 1);
    auto* poly = EntityAs<TPolyline>(*c, 0);
    EXPECT_TRUE(poly->Closed);
    ASSERT_GE(poly->VertexCount(), 2);
    // A vertex takes only its own record's elevation.
    EXPECT_EQ(poly->VertexPoint(0), (TPoint{0, 0, 0}));
    EXPECT_EQ(poly->VertexInfo(0).EndWidth, 0.5f);
}

TEST(CadDwg12, Progress)
{
    Dwg12FileWriter w = BaseDrawing();
    w.AddEntity(LineRecord(0x04, 0));
    w.AddEntity(LineRecord(0x04, 0));
    std::vector<std::tuple<int, int64_t, int64_t>> calls;
    TDwgConverterRef c(new TDwgConverter);
    LoadDwg(*c, w.Build(), {}, [&](int stage, int64_t done, int64_t total) { calls.emplace_back(stage, done, total); });
    const int64_t tables = 189 + 39;
    const int64_t total = tables + 2 * (8 + 32);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], std::make_tuple(0, int64_t(0), total));
    // After the tables the position is the size of both.
    EXPECT_EQ(calls[2], std::make_tuple(1, tables, total));
    EXPECT_EQ(calls.back(), std::make_tuple(2, total, total));
}

// A text record with every option: the optional fields in their order, the
// point at the record's elevation.
TEST(CadDwg12, TextOptions)
{
    constexpr double Pi = 3.14159265358979;
    Dwg12FileWriter w = BaseDrawing();
    Dwg12Bytes b;
    b.Double(3);                                    // elevation (flag 0x04)
    b.Point(1, 2).Double(2.5).Text("Ground %%p1");  // point, height, value
    b.Double(Pi / 2).Double(0.75).Double(Pi / 12);  // rotation, width, oblique
    b.Byte(0).Byte(4).Byte(1).Point(9, 2).Byte(2);  // style, flags, alignments, point
    w.AddEntity(Dwg12FileWriter::Record(7, 0x04, 0, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x100, b.Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(7, 0, 0, 0, Dwg12Bytes().Point(5, 6).Double(1).Text("Plain").Bytes()));
    w.AddEntity(LineRecord(0x04, 0));
    auto c = LoadDwgBytes(w.Build());
    ASSERT_EQ(c->SectionCount(TConverter::siEntities), 3);
    auto* t = EntityAs<TText>(*c, 0);
    EXPECT_EQ(t->Point, (TPoint{1, 2, 3}));
    EXPECT_FLOAT_EQ(t->Height, 2.5f);
    EXPECT_EQ(t->Text, "Ground \xB1" "1");
    EXPECT_NEAR(t->Rotation, 90, 1e-4);
    EXPECT_FLOAT_EQ(t->WidthFactor, 0.75f);
    EXPECT_NEAR(t->ObliqueAngle, 15, 1e-4);
    EXPECT_TRUE(t->UpsideDown);
    EXPECT_EQ(t->HAlign, 1);
    EXPECT_EQ(t->VAlign, 2);
    EXPECT_EQ(t->AlignPoint, (TPoint{9, 2, 3}));
    auto* plain = EntityAs<TText>(*c, 1);
    EXPECT_EQ(plain->Text, "Plain");
    EXPECT_FALSE(plain->HasAlignPoint());
    EXPECT_EQ(plain->Layer->Name, "0");
    EXPECT_NE(EntityAs<TLine>(*c, 2), nullptr);
}

// Attributes belong to the insert before them and are freed without one;
// an attribute definition is a drawing entity of its own.
TEST(CadDwg12, AttributesAndDefinitions)
{
    Dwg12FileWriter w = BaseDrawing();
    w.AddBlockName("B");
    w.AddBlockEntity(Dwg12FileWriter::Record(12, 0, 0, 0, Dwg12Bytes().Point(0, 0).Bytes()));
    w.AddBlockEntity(Dwg12FileWriter::Record(13, 0, 0, 0, ""));
    auto attrib = [](const std::string& tag, const std::string& value, int flags) {
        return Dwg12FileWriter::Record(16, 0, 0, 0x02 | 0x40 | 0x80,
                                       Dwg12Bytes().Point(1, 1).Double(0.5).Text(value).Text(tag).Byte(flags)
                                           .Double(3.14159265358979).Byte(2).Point(3, 1).Bytes());
    };
    w.AddEntity(attrib("LOST", "nobody's", 0));
    w.AddEntity(Dwg12FileWriter::Record(15, 0, 0, 0x04,
                                        Dwg12Bytes().Point(2, 2).Double(1).Text("D-0").Text("Number?").Text("NUMBER")
                                            .Byte(8).Double(0.5).Bytes()));
    w.AddEntity(Dwg12FileWriter::Record(14, 0x80, 0, 0, Dwg12Bytes().Word(0).Point(10, 10).Bytes()));
    w.AddEntity(attrib("NUMBER", "D-7", 0));
    w.AddEntity(attrib("OWNER", "secret", 1));
    w.AddEntity(Dwg12FileWriter::Record(17, 0, 0, 0, ""));
    auto c = LoadDwgBytes(w.Build());
    ASSERT_EQ(c->SectionCount(TConverter::siEntities), 2);
    auto* def = EntityAs<TAttdef>(*c, 0);
    EXPECT_EQ(def->Tag, "NUMBER");
    EXPECT_EQ(def->Text, "D-0");
    EXPECT_EQ(def->AttFlags, 8);
    EXPECT_FLOAT_EQ(def->WidthFactor, 0.5f);
    auto* insert = EntityAs<TInsert>(*c, 1);
    ASSERT_EQ(insert->Attribs.size(), 2u);
    auto* shown = static_cast<TAttrib*>(insert->Attribs[0]);
    auto* hidden = static_cast<TAttrib*>(insert->Attribs[1]);
    EXPECT_EQ(shown->Tag, "NUMBER");
    EXPECT_EQ(shown->Text, "D-7");
    EXPECT_NEAR(shown->Rotation, 180, 1e-3);
    EXPECT_EQ(shown->HAlign, 2);
    EXPECT_EQ(shown->AlignPoint, (TPoint{3, 1, 0}));
    EXPECT_TRUE(shown->Visible);
    EXPECT_EQ(hidden->Tag, "OWNER");
    EXPECT_EQ(hidden->Text, "");
    EXPECT_FALSE(hidden->Visible);
}

// A record shorter than its head, tables larger than the file and a file
// cut short end the load with an error.
TEST(CadDwg12, DamageIsAnError)
{
    Dwg12FileWriter zero = BaseDrawing();
    zero.AddEntity(Dwg12FileWriter::Record(1, 0x04, 0, 0, Dwg12Bytes().Point(1, 2).Point(3, 4).Bytes(), 0));
    EXPECT_EQ(DwgErrorOf(zero.Build()), "Damaged DWG file");

    std::string big = BaseDrawing().Build();
    big[0x36 + 2] = char(0xFF);
    big[0x36 + 5] = char(0x7F);
    EXPECT_EQ(DwgErrorOf(big), "Damaged DWG file");

    // An active view without a direction.
    Dwg12FileWriter view = BaseDrawing();
    view.AddView("*ACTIVE", 0, 0, 0);
    EXPECT_EQ(DwgErrorOf(view.Build()), "Damaged DWG file");

    Dwg12FileWriter cut = BaseDrawing();
    cut.AddEntity(LineRecord(0, 1));
    std::string bytes = cut.Build();
    bytes.resize(bytes.size() - 10);
    try {
        LoadDwgBytes(bytes);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

} // namespace
} // namespace orvane::cad
