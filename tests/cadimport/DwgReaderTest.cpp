#include "tests/cadimport/DwgTestSupport.h"
#include "tests/cadimport/CadLoad.h"

#include "plugins/cadimport/PenLines.h"
#include "plugins/cadimport/TableEntries.h"

#include <gtest/gtest.h>

namespace orvane::cad {
namespace {

using test::DwgFileWriter;

// The version string decides the reader and the message of a version the
// reader does not read.
TEST(CadDwgReader, VersionStrings)
{
    struct Case {
        const char* version;
        const char* error;
    } cases[] = {
        {"AC1006", "Unsupported, old DWG version ID: \"AC1006\""},
        {"AC1001", "Unsupported, old DWG version ID: \"AC1001\""},
        {"ABCDEF", "Unsupported, old DWG version ID: \"ABCDEF\""},
        {"AC1016", "Unsupported, new DWG version ID: \"AC1016\""},
        {"AC1019", "Unsupported, new DWG version ID: \"AC1019\""},
        {"AC1021", "Unsupported, new DWG version ID: \"AC1021\""},
        {"AC1024", "Unsupported, new DWG version ID: \"AC1024\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::string bytes = DrawingWith(0).Build();
        bytes.replace(0, 6, c.version);
        EXPECT_EQ(DwgErrorOf(bytes), c.error);
    }
    // AC1013 reads as R13.
    std::string r13 = DrawingWith(0).Build();
    r13.replace(0, 6, "AC1013");
    TDwgLoadResult result;
    LoadDwgBytes(r13, {}, &result);
    EXPECT_EQ(result.VersionIndex, dvR13);
}

TEST(CadDwgReader, PasswordFlagOfR2004)
{
    const std::string plain = DrawingWith(3).Build();
    std::string encrypted = plain;
    encrypted[0x18] = 1;
    EXPECT_EQ(DwgErrorOf(encrypted), "Encrypted by password");
    // The three bytes below it are the locator count's, which R2004 ignores.
    std::string others = plain;
    others[0x15] = others[0x16] = others[0x17] = 1;
    EXPECT_EQ(DwgErrorOf(others), "");
}

// A drawing of one line on layer "0" reads alike in every version.
TEST(CadDwgReader, OneLineInEveryVersion)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 1, 2, 0, 4.5, -6, 0));
        TDwgLoadResult result;
        auto c = LoadDwgBytes(w.Build(), {}, &result);
        EXPECT_EQ(result.VersionIndex, v);
        ASSERT_EQ(c->SectionCount(TConverter::siEntities), 1);
        auto* line = EntityAs<TLine>(*c, 0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Point1, (TPoint{1, 2, 0}));
        EXPECT_EQ(line->Point2, (TPoint{4.5f, -6, 0}));
        ASSERT_NE(line->Layer, nullptr);
        EXPECT_EQ(line->Layer->Name, "0");
        EXPECT_EQ(line->Handle, 0x20);
    }
}

TEST(CadDwgReader, HeaderValues)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.DimScale = 2;
        w.DimArrowSize = 0.25;
        w.IsoLines = 4;
        w.LtScale = 3.5;
        w.TileMode = 0;
        TDwgConverterRef c(new TDwgConverter);
        const std::string bytes = w.Build();
        TdwgReader r(*c, bytes);
        r.Read();
        EXPECT_EQ(r.MetricIndicator, 4);
        EXPECT_EQ(double(c->LTScaleCache), 3.5);
        // R2004 keeps neither the arrow size nor the tile mode.
        EXPECT_EQ(r.DefaultArrowSize, v == dvR2004 ? 0.0f : 0.5f);
        EXPECT_EQ(c->PaperModeCache, v == dvR2004 ? -1 : 1);
    }
}

// R2004 takes the paper mode from the layouts, whatever TILEMODE says: a
// drawing whose paper space is empty keeps one layout.
TEST(CadDwgReader, R2004PaperModeFromLayouts)
{
    for (bool paper : {false, true}) {
        SCOPED_TRACE(paper);
        DwgFileWriter w = DrawingWith(3);
        w.TileMode = paper ? 1 : 0;
        w.Classes = {{500, "LAYOUT"}};
        w.AddObject(0x30, w.BlockHeader(0x30, "*Model_Space", 0, 0, 0, {}));
        w.AddObject(0x31, w.Layout(0x31, "Model", 0x30));
        w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        if (paper) {
            test::DwgEntityHead head = OnLayerZero();
            head.Mode = 1;
            w.AddObject(0x21, w.Line(0x21, head, 0, 0, 0, 5, 5, 0));
        }
        // Entities count in the extents once a picture draws them.
        TDwgConverterRef c(new TDwgConverter);
        c->OnCreate = [](TConverter&, TEntity& e) { e.OnDraw = [](void*, TEntity&) {}; };
        LoadDwg(*c, w.Build());
        EXPECT_EQ(c->LayoutCount(), paper ? 2 : 1);
        EXPECT_EQ(c->PaperModeCache, paper ? 1 : 0);
    }
}

// Class numbers from 500 map to the types the reader knows by DXF name.
TEST(CadDwgReader, ClassMap)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.Classes = {{500, "LWPOLYLINE"}, {501, "ACAD_PROXY_THING"}, {502, "imagedef"}, {499, "HATCH"}};
        TDwgConverterRef c(new TDwgConverter);
        const std::string bytes = w.Build();
        TdwgReader r(*c, bytes);
        r.Read();
        EXPECT_EQ(r.MapClassNumber(500), 77);
        EXPECT_EQ(r.MapClassNumber(501), 501);
        EXPECT_EQ(r.MapClassNumber(502), 55);
        EXPECT_EQ(r.MapClassNumber(503), 503);
    }
}

// In preview mode a stored bitmap is all that is read; its image-size field
// may be 0.
TEST(CadDwgReader, PreviewOnly)
{
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(VersionName(v));
        DwgFileWriter w = DrawingWith(v);
        w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        w.PreviewDib = test::SmallDib(5, 3, 0x0000FF);
        TDwgLoadResult result;
        auto c = LoadDwgBytes(w.Build(), {.PreviewOnly = true}, &result);
        ASSERT_NE(c->PreviewBitmap, nullptr);
        EXPECT_TRUE(result.PreviewOnly);
        EXPECT_EQ(c->PreviewBitmap->Width(), 5);
        EXPECT_EQ(c->PreviewBitmap->Height(), 3);
        EXPECT_EQ(c->SectionCount(TConverter::siEntities), 0);
        // Read in full, the same file gives its entities and no bitmap.
        auto full = LoadDwgBytes(w.Build());
        EXPECT_EQ(full->PreviewBitmap, nullptr);
        EXPECT_EQ(full->SectionCount(TConverter::siEntities), 1);
    }
    // A bitmap entry larger than the file is dropped, and the drawing read.
    {
        DwgFileWriter w = DrawingWith(2);
        w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 0, 0, 0, 1, 1, 0));
        w.PreviewDib = test::SmallDib(5, 3, 0x0000FF);
        std::string bytes = w.Build();
        const size_t preview = uint8_t(bytes[0x0D]) | uint8_t(bytes[0x0E]) << 8 | uint8_t(bytes[0x0F]) << 16;
        test::SetLe32(bytes, preview + 16 + 4 + 1 + 9 + 1 + 4, 0x7FFFFFF0);
        auto c = LoadDwgBytes(bytes, {.PreviewOnly = true});
        EXPECT_EQ(c->PreviewBitmap, nullptr);
        EXPECT_EQ(c->SectionCount(TConverter::siEntities), 1);
    }
    // Without a bitmap the whole drawing is read.
    DwgFileWriter w = DrawingWith(2);
    w.AddObject(0x20, w.Line(0x20, OnLayerZero(), 0, 0, 0, 1, 1, 0));
    auto c = LoadDwgBytes(w.Build(), {.PreviewOnly = true});
    EXPECT_EQ(c->PreviewBitmap, nullptr);
    EXPECT_EQ(c->SectionCount(TConverter::siEntities), 1);
}

} // namespace
} // namespace orvane::cad
