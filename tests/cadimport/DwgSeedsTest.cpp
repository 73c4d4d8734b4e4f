// The seed corpora of the DWG fuzz targets, made by the test writers. The
// seeds are written by a disabled test, run by hand after a writer changes:
//   ORVANE_SEED_DIR=fuzz/corpus build/release/tests/test_cadimport
//       --gtest_also_run_disabled_tests --gtest_filter=CadDwgSeeds.DISABLED_Write

#include "tests/cadimport/DwgTestSupport.h"

#include "tests/support/CadSampleDrawing.h"
#include "tests/support/Dwg2004Pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace orvane::cad {
namespace {

namespace fs = std::filesystem;
using test::DwgBitWriter;
using test::DwgFileWriter;

// A drawing with a block, a layout, a viewport, a spline, a light-weight
// polyline and an image beside the sample's entities.
std::string Rich(int v)
{
    DwgFileWriter w = DrawingWith(v);
    w.Classes = {{500, "LWPOLYLINE"}, {501, "LAYOUT"}, {502, "IMAGE"}, {503, "IMAGEDEF"}};
    // Each object's handle is passed twice, to AddObject and to the call that builds its data, and
    // the two must agree. Other objects refer to it by that number, as layer 0x12 does to line
    // type 0x11.
    w.AddObject(0x11, w.LineType(0x11, "DASHED", {0.5, -0.25, 0, -0.25}));
    w.AddObject(0x12, w.Layer(0x12, "Walls", 3, 2, 0x11));
    w.AddObject(0x30, w.BlockHeader(0x30, "*Paper_Space", 0, 0, 0, {}));
    w.AddObject(0x31, w.Layout(0x31, "Layout1", 0x30));
    // The header lists 0x40 and 0x41 as the block's contents, and both entities name 0x32 as their
    // owner below; change one side only together with the other.
    w.AddObject(0x32, w.BlockHeader(0x32, "B", 2, 0, 0, {0x40, 0x41}));
    test::DwgEntityHead inBlock = OnLayerZero();
    inBlock.Mode = 0;
    inBlock.Owner = 0x32;
    w.AddObject(0x40, w.Line(0x40, inBlock, 0, 0, 0, 1, 1, 0));
    w.AddObject(0x41, w.Circle(0x41, inBlock, 0, 0, 1));
    w.AddObject(0x50, w.BuildEntity(500, 0x50, OnLayerZero(), [&](DwgBitWriter& b) {
        // The light-weight polyline's flags decide which fields follow: here the value 3, then the
        // counts of points and bulges. Three points and three bulges (0.5, 0, -1) are written to
        // match the counts.
        b.BS(512 + 8 + 16);
        b.BD(3);
        b.BL(3);
        b.BL(3);
        b.RD2(0, 0);
        // From R2000 on, x is coded against a default, the x of the point before: 0 for 4 and 4
        // for 8. Older versions store plain doubles.
        for (double x : {4.0, 8.0})
            if (v >= 2)
                b.DD(x, x - 4), b.DD(1.0, 0.0);
            else
                b.RD2(x, 1);
        b.BD(0.5), b.BD(0), b.BD(-1);
    }));
    // A cubic spline with 4 control points, which needs 4 + 3 + 1 = 8 knots. The points zigzag
    // through (0,0), (1,1), (2,0) and (3,1); the counts written must match the two loops.
    w.AddObject(0x51, w.BuildEntity(36, 0x51, OnLayerZero(), [&](DwgBitWriter& b) {
        b.BS(1);
        b.BS(3);
        b.B(0), b.B(0), b.B(0);
        b.BD(0), b.BD(0);
        b.BL(8);
        b.BL(4);
        b.B(0);
        for (double k : {0, 0, 0, 0, 1, 1, 1, 1})
            b.BD(k);
        for (int k = 0; k < 4; ++k)
            b.BD3(k, k % 2, 0);
    }));
    w.AddObject(0x52, w.Image(502, 0x52, OnLayerZero(), {{0, 0}, {64, 32}}, 0x53));
    w.AddObject(0x53, w.ImageDef(503, 0x53, "picture.png"));
    // Places block 0x32 at (5, 5, 0). From R2000 on the two-bit value 3 stands for a scale of 1 on
    // all axes, which older versions write out as three doubles. The second callback writes the
    // reference to the block among the handles, apart from the data.
    w.AddObject(0x54, w.BuildEntity(
                          7, 0x54, OnLayerZero(),
                          [&](DwgBitWriter& b) {
                              b.BD3(5, 5, 0);
                              if (v >= 2)
                                  b.BB(3);
                              else
                                  b.BD3(1, 1, 1);
                              b.BD(0);
                              b.BD3(0, 0, 1);
                              b.B(0);
                          },
                          [](DwgBitWriter& b) { b.H(5, 0x32); }));
    w.PreviewDib = test::SmallDib(4, 4, 0x336699);
    return w.Build();
}

// Maps a corpus folder to its files, and each file name to its bytes. R2004 has a folder of its
// own, the other three bit-coded versions share "dwg", and R12 gets only the two sample drawings.
std::map<std::string, std::map<std::string, std::string>> AllSeeds()
{
    std::map<std::string, std::map<std::string, std::string>> seeds;
    const test::CadSample standard = test::StandardCadSample();
    const test::CadSample random = test::RandomCadSample(40);
    for (int v = 0; v < 4; ++v) {
        const std::string corpus = v == 3 ? "dwg2004" : "dwg";
        const std::string name = VersionName(v);
        seeds[corpus]["standard_" + name] = test::CadSampleAsDwg(standard, v);
        seeds[corpus]["random_" + name] = test::CadSampleAsDwg(random, v);
        seeds[corpus]["rich_" + name] = Rich(v);
        std::string preview = Rich(v);
        // Byte 7 lies behind the six characters of the version string. SeedsLoad passes no preview
        // option, so these seeds must still read in full and give entities.
        preview[7] = 1; // the targets' preview-only switch
        seeds[corpus]["rich_preview_" + name] = preview;
    }
    seeds["dwg12"]["standard"] = test::CadSampleAsDwg12(standard);
    seeds["dwg12"]["random"] = test::CadSampleAsDwg12(random);
    return seeds;
}

// Creates missing folders and overwrites files of the same name, but leaves behind seeds whose
// names are no longer produced.
TEST(CadDwgSeeds, DISABLED_Write)
{
    const char* folder = std::getenv("ORVANE_SEED_DIR");
    ASSERT_NE(folder, nullptr) << "ORVANE_SEED_DIR names the corpus folder";
    for (const auto& [corpus, files] : AllSeeds()) {
        fs::create_directories(fs::path(folder) / corpus);
        for (const auto& [name, bytes] : files) {
            // Binary mode keeps bytes equal to a line feed from being expanded on Windows.
            std::ofstream out(fs::path(folder) / corpus / name, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
    }
}

// Every seed loads whole: the fuzzers start from drawings that read.
TEST(CadDwgSeeds, SeedsLoad)
{
    for (const auto& [corpus, files] : AllSeeds())
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(corpus + "/" + name);
            // Each seed gets a new converter, so entities of an earlier seed cannot satisfy the
            // count below.
            TDwgConverterRef c(new TDwgConverter);
            EXPECT_NO_THROW(LoadDwg(*c, bytes));
            EXPECT_GT(c->SectionCount(TConverter::siEntities), 0);
        }
}

} // namespace
} // namespace orvane::cad
