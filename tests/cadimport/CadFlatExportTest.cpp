// The flat walk over a drawing loaded from a file: what records a consumer
// that knows nothing of the CAD model receives.

#include "plugins/cadimport/FlatExport.h"

#include "CadLoad.h"
#include "tests/support/Dwg12FileWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace orvane::cad {
namespace {

// A record as the test keeps it once the call is over.
struct TKept {
    uint16_t Kind = 0;
    uint32_t Count = 0;
    int32_t Color = 0;
    std::string Layer;
    std::string Name;
    TPoint P1, P2, P3, P4;
    std::vector<TPoint> Data;
};

void Keep(const TCADEntityRecord& r, void* user)
{
    TKept k;
    k.Kind = r.Kind;
    k.Count = r.Count;
    k.Color = r.Color;
    k.Layer = r.LayerName ? r.LayerName : "";
    k.Name = r.Name ? r.Name : "";
    k.P1 = r.Point1;
    k.P2 = r.Point2;
    k.P3 = r.Point3;
    k.P4 = r.Point4;
    k.Data.assign(r.Data.begin(), r.Data.end());
    static_cast<std::vector<TKept>*>(user)->push_back(std::move(k));
}

class FlatExport : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<TKept> walk(const std::string& dxf, bool includeHidden = false)
    {
        TCADImage* image = CreateCADImage(write("drawing.dxf", dxf + "0\nEOF\n"));
        EXPECT_NE(image, nullptr);
        std::vector<TKept> out;
        if (!image)
            return out;
        EXPECT_EQ(EnumCADEntities(image, includeHidden, Keep, &out), 1);
        EXPECT_EQ(FreeCADImage(image), 1);
        return out;
    }
    QTemporaryDir dir;
};

// The lines of an R11/R12 drawing the walk reports, each as (x1, y1, x2, y2).
std::vector<std::vector<float>> WalkedLines(const std::string& path)
{
    std::vector<std::vector<float>> lines;
    TCADImage* image = CreateCADImage(path);
    EXPECT_NE(image, nullptr);
    if (!image)
        return lines;
    std::vector<TKept> out;
    EXPECT_EQ(EnumCADEntities(image, false, Keep, &out), 1);
    EXPECT_EQ(FreeCADImage(image), 1);
    for (const TKept& k : out)
        if (k.Kind == ckLine)
            lines.push_back({k.P1.X, k.P1.Y, k.P2.X, k.P2.Y});
    return lines;
}

const std::string Layers = Section(
    "TABLES", Table("LAYER", "0\nLAYER\n2\n0\n70\n0\n62\n7\n0\nLAYER\n2\nA\n70\n0\n62\n1\n"
                             "0\nLAYER\n2\nB\n70\n0\n62\n3\n0\nLAYER\n2\nF\n70\n1\n62\n5\n"));

TEST_F(FlatExport, RecordsOfTheDrawing)
{
    struct TCase {
        const char* What;
        std::string Entities;
        std::string Blocks;
        std::vector<uint16_t> Kinds;
        std::vector<uint32_t> Counts;
    };
    const std::string mesh = "0\nPOLYLINE\n66\n1\n70\n16\n71\n3\n72\n2\n"
                             "0\nVERTEX\n10\n0\n20\n0\n70\n64\n0\nVERTEX\n10\n0\n20\n1\n70\n64\n"
                             "0\nVERTEX\n10\n1\n20\n0\n70\n64\n0\nVERTEX\n10\n1\n20\n1\n70\n64\n"
                             "0\nVERTEX\n10\n2\n20\n0\n70\n64\n0\nVERTEX\n10\n2\n20\n1\n70\n64\n0\nSEQEND\n";
    const TCase cases[] = {
        {"closed LWPOLYLINE of 4 vertices repeats its first point",
         "0\nLWPOLYLINE\n8\nA\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n10\n0\n20\n1\n", "",
         {ckLWPolyline}, {5}},
        {"3 x 2 mesh: two columns of 3, three rows of 2", mesh, "", {ckPolyline, ckPolyline, ckPolyline, ckPolyline,
         ckPolyline}, {3, 3, 2, 2, 2}},
        {"entity on a frozen layer", "0\nLINE\n8\nF\n10\n0\n20\n0\n11\n1\n21\n1\n", "", {}, {}},
        {"insert without block is reported", "0\nINSERT\n8\nB\n2\nNOWHERE\n10\n1\n20\n2\n", "", {ckInsert}, {0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const auto blocks = c.Blocks.empty() ? std::string() : Section("BLOCKS", c.Blocks);
        for (bool hidden : {false, true}) {
            const auto got = walk(Layers + blocks + Section("ENTITIES", c.Entities), hidden);
            ASSERT_EQ(got.size(), c.Kinds.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].Kind, c.Kinds[i]) << i;
                EXPECT_EQ(got[i].Count, c.Counts[i]) << i;
            }
        }
    }
}

TEST_F(FlatExport, LineOnItsLayer)
{
    const auto got = walk(Layers + Section("ENTITIES", "0\nLINE\n8\nA\n62\n1\n10\n1\n20\n2\n11\n3\n21\n4\n"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Kind, ckLine);
    EXPECT_EQ(got[0].Color, 0x0000FF);
    EXPECT_EQ(got[0].Layer, "A");
    EXPECT_EQ(got[0].P1, (TPoint{1, 2, 0}));
    EXPECT_EQ(got[0].P2, (TPoint{3, 4, 0}));
}

// Entities in runs on one layer and switching between layers, inside an
// insert and out: each record names its own layer, decoded to UTF-8.
TEST_F(FlatExport, EveryRecordNamesItsOwnLayer)
{
    const std::string tables = Section(
        "TABLES", Table("LAYER", "0\nLAYER\n2\n0\n70\n0\n62\n7\n0\nLAYER\n2\nA\n70\n0\n62\n1\n"
                                 "0\nLAYER\n2\nB\n70\n0\n62\n3\n0\nLAYER\n2\nCaf\xE9\n70\n0\n62\n5\n"));
    const auto line = [](const std::string& layer) {
        return "0\nLINE\n8\n" + layer + "\n10\n0\n20\n0\n11\n1\n21\n1\n";
    };
    const std::string block = Section("BLOCKS", "0\nBLOCK\n2\nBL\n10\n0\n20\n0\n" + line("0") + line("A") +
                                                    "0\nENDBLK\n");
    const auto got = walk(tables + block +
                          Section("ENTITIES", line("A") + line("A") + line("B") + line("Caf\xE9") + line("A") +
                                                  "0\nINSERT\n8\nB\n2\nBL\n10\n5\n20\n5\n" + line("Caf\xE9") +
                                                  line("Caf\xE9")));
    std::vector<std::string> layers;
    for (const TKept& k : got)
        layers.push_back(k.Layer);
    const std::vector<std::string> expected{"A", "A", "B", "Caf\xC3\xA9", "A", "B", "A", "Caf\xC3\xA9", "Caf\xC3\xA9"};
    EXPECT_EQ(layers, expected);
}

TEST_F(FlatExport, InsertIsExpandedOntoItsLayer)
{
    const auto got = walk(Layers + Section("BLOCKS", "0\nBLOCK\n2\nBL\n10\n0\n20\n0\n0\nLINE\n8\n0\n62\n256\n10\n0\n20\n0"
                                                     "\n11\n1\n21\n0\n0\nENDBLK\n") +
                          Section("ENTITIES", "0\nINSERT\n8\nB\n2\nBL\n10\n10\n20\n20\n41\n2\n42\n2\n"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Kind, ckLine);
    EXPECT_EQ(got[0].Layer, "B");
    EXPECT_EQ(got[0].Color, 0x00FF00);
    EXPECT_EQ(got[0].P1, (TPoint{10, 20, 0}));
    EXPECT_EQ(got[0].P2, (TPoint{12, 20, 0}));
}

TEST_F(FlatExport, MirroredInsertReversesAnArc)
{
    const std::string block = Section("BLOCKS", "0\nBLOCK\n2\nARC\n10\n0\n20\n0\n0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n"
                                                "51\n90\n0\nENDBLK\n");
    const auto plain = walk(block + Section("ENTITIES", "0\nINSERT\n2\nARC\n10\n0\n20\n0\n"));
    const auto mirrored = walk(block + Section("ENTITIES", "0\nINSERT\n2\nARC\n10\n0\n20\n0\n41\n-1\n"));
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(plain[0].Kind, ckArc);
    // Unmirrored: from (1, 0) to (0, 1).
    EXPECT_NEAR(plain[0].P3.X, 1, 1e-4);
    EXPECT_NEAR(plain[0].P4.Y, 1, 1e-4);
    // Mirrored in X the arc runs from (0, 1) to (-1, 0): its ends change places.
    EXPECT_NEAR(mirrored[0].P3.Y, 1, 1e-4);
    EXPECT_NEAR(mirrored[0].P4.X, -1, 1e-4);
    // The box of the arc's circle, top the larger Y.
    EXPECT_NEAR(plain[0].P1.X, -1, 1e-4);
    EXPECT_NEAR(plain[0].P1.Y, 1, 1e-4);
    EXPECT_NEAR(plain[0].P2.X, 1, 1e-4);
    EXPECT_NEAR(plain[0].P2.Y, -1, 1e-4);
}

TEST_F(FlatExport, CountsHoldMoreThanSixteenBits)
{
    std::string poly = "0\nLWPOLYLINE\n90\n70000\n70\n0\n";
    for (int i = 0; i < 70000; ++i)
        poly += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 7) + "\n";
    const auto got = walk(Section("ENTITIES", poly));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Count, 70000u);
    EXPECT_EQ(got[0].Data.back().X, 69999.0f);
}

TEST_F(FlatExport, TextsArriveAsUtf8)
{
    const auto got = walk(Section("ENTITIES", "0\nTEXT\n10\n0\n20\n0\n40\n2\n1\nCaf\xE9\n"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Kind, ckText);
    EXPECT_EQ(got[0].Name, "Caf\xC3\xA9");
    EXPECT_EQ(CadTextToUtf8("\x82", true), "\xC3\xA9"); // OEM 850
}

TEST_F(FlatExport, ErrorsOfCreation)
{
    // A square hatch whose pattern line has no offset between its lines.
    std::string square;
    const int corners[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        const int* a = corners[i];
        const int* b = corners[(i + 1) % 4];
        square += "72\n1\n10\n" + std::to_string(a[0]) + "\n20\n" + std::to_string(a[1]) + "\n11\n"
                  + std::to_string(b[0]) + "\n21\n" + std::to_string(b[1]) + "\n";
    }
    const std::string flatHatch = "0\nHATCH\n2\nP\n70\n0\n91\n1\n92\n1\n93\n4\n" + square
                                  + "97\n0\n75\n0\n76\n1\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n0\n79\n0\n";
    // Each kind of failure has its code; a file of no known kind reads
    // "Invalid handle", the others their message (a load's names the value).
    struct TCase {
        const char* what;
        std::string path;
        int32_t code;
        const char* text; // null: the message, which says Says
        const char* says;
    } cases[] = {
        {"an unknown extension", write("drawing.xyz", "0\nEOF\n"), CadErrorInvalidHandle, "Invalid handle",
         nullptr},
        {"a missing file", dir.filePath("missing.dxf").toStdString(), CadErrorFileOpen, nullptr,
         "missing.dxf"},
        {"a broken DWG", write("broken.dwg", "AC1015 not really a drawing"), CadErrorRead, nullptr, ""},
        {"a number that does not parse",
         write("number.dxf", Section("ENTITIES", "0\nLINE\n10\nabc\n20\n0\n11\n1\n21\n1\n") + "0\nEOF\n"),
         CadErrorInvalidHandle, nullptr, "abc"},
        {"a code line that is no number",
         write("code.dxf", Section("ENTITIES", "0\nLINE\nxx\n1\n") + "0\nEOF\n"), CadErrorInvalidHandle,
         nullptr, "DXF read error"},
        {"hatch parameters that cannot be read",
         write("hatch.dxf", Section("ENTITIES", flatHatch) + "0\nEOF\n"), CadErrorOther, nullptr,
         "Hatch parameters error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        EXPECT_EQ(CreateCADImage(c.path), nullptr);
        EXPECT_EQ(GetCADLastError(&text), c.code);
        if (c.text)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(CADLoadWasCancelled());
    }
    EXPECT_THROW(RaiseCADLastError(), std::runtime_error);

    EXPECT_EQ(FreeCADImage(nullptr), 0);
    EXPECT_EQ(EnumCADEntities(nullptr, false, Keep, nullptr), 0);
}

// R11/R12 entities the file marks as paper space: where the model holds
// nothing, or the file lays out no viewport over it, they are what the
// walk reports, as the paper shows them (from straight above, whatever the
// model's view); a paper space laid out over a model that holds entities
// leaves the model what is walked, unless the drawing was saved with the
// paper on the screen (TILEMODE 0): then the paper is walked, and the model
// with it where it lies, both from straight above.
TEST_F(FlatExport, PaperSpaceOfR12Drawings)
{
    using test::Dwg12Bytes;
    using test::Dwg12FileWriter;
    // Flags 0x40: an extra byte; its 0x04: a word, not 0 for paper space.
    auto line = [](double x, bool paper) {
        Dwg12Bytes b;
        if (paper)
            b.Byte(0x04).Word(1);
        b.Point(x, 0).Point(x, 10);
        return Dwg12FileWriter::Record(1, 0x04 | (paper ? 0x40 : 0), 0, 0, b.Bytes());
    };
    const std::string viewport = Dwg12FileWriter::Record(
        24, 0x40, 0, 0, Dwg12Bytes().Byte(0x04).Word(1).Point(5, 5, 0).Double(10).Double(10).Bytes());
    struct TCase {
        const char* What;
        bool ModelLine;
        bool Viewport;
        std::vector<float> Xs; // of the lines walked, in order
        int TileMode = 1;
    } cases[] = {
        {"paper space alone", false, false, {1, 2, 3}},
        {"paper space alone, with a viewport", false, true, {1, 2, 3}},
        {"model and paper space, no viewport", true, false, {9, 1, 2, 3}},
        {"model and a paper space laid out over it", true, true, {9}},
        {"model and a paper space laid out over it, saved showing the paper", true, true, {9, 1, 2, 3}, 0},
        {"paper space alone, saved showing the paper", false, true, {1, 2, 3}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Dwg12FileWriter w;
        w.TileMode = c.TileMode;
        w.AddLineType("CONTINUOUS", {});
        w.AddLayer("0", 7, 0);
        // The model is seen at a slant: the paper is not.
        w.AddView("*ACTIVE", 1, 1, 1);
        if (c.ModelLine)
            w.AddEntity(line(9, false));
        if (c.Viewport)
            w.AddEntity(viewport);
        for (double x : {1, 2, 3})
            w.AddEntity(line(x, true));
        const auto lines = WalkedLines(write("paper.dwg", w.Build()));
        ASSERT_EQ(lines.size(), c.Xs.size());
        // The model's lines are seen at the model's slant, unless the paper
        // is on the screen.
        for (size_t k = 0; k < lines.size() && (!c.ModelLine || c.TileMode == 0); ++k)
            EXPECT_EQ(lines[k], (std::vector<float>{c.Xs[k], 0, c.Xs[k], 10}));
    }
}

} // namespace
} // namespace orvane::cad
