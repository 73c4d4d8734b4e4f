// The import of a CAD file into a host drawing, followed through a fake
// host that records the figures made and the page set.

#include "FakeHost.h"

#include "plugins/cadimport/import/CadFileImport.h"
#include "support/Dwg12FileWriter.h"
#include "support/DwgFileWriter.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>

namespace orvane::cad {
namespace {

using test::TFakeFigure;
using test::TFakeHost;
using test::TScriptedDialogs;

std::string Section(const std::string& name, const std::string& body)
{
    return "0\nSECTION\n2\n" + name + "\n" + body + "0\nENDSEC\n";
}

class CadImport : public ::testing::Test {
protected:
    CadImport()
    {
        auto scripted = std::make_unique<TScriptedDialogs>();
        dialogs = scripted.get();
        override_ = std::make_unique<TDialogsOverride>(std::move(scripted));
    }
    std::string write(const std::string& name, const std::string& entities, const std::string& blocks = {})
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << (blocks.empty() ? std::string() : Section("BLOCKS", blocks))
                                              << Section("ENTITIES", entities) << "0\nEOF\n";
        return path;
    }
    // Imports Entities without clearing, in layout mode on the automatic page.
    TImportResult import(const std::string& entities, int index = 11, bool scaleMode = false,
                         const std::string& name = "plan.dxf", const std::string& blocks = {})
    {
        TImportRequest r;
        r.FileName = write(name, entities, blocks);
        r.ClearBefore = false;
        r.Index = index;
        r.ScaleMode = scaleMode;
        return ImportCADFile(r);
    }
    const TFakeFigure& only()
    {
        EXPECT_EQ(host.Figures.size(), 1u);
        static TFakeFigure none;
        return host.Figures.empty() ? none : host.Figures.front();
    }

    QTemporaryDir dir;
    TFakeHost host;
    TScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TDialogsOverride> override_;
};

const std::string Line = "0\nLINE\n10\n0\n20\n0\n11\n10\n21\n5\n";

TEST_F(CadImport, FileLandsOnItsOwnLayerOnceOnly)
{
    ASSERT_EQ(import(Line), TImportResult::Imported);
    ASSERT_EQ(host.Layers.size(), 2u);
    EXPECT_EQ(host.Layers[1], "plan_dxf");
    EXPECT_EQ(host.Active, 1);
    EXPECT_EQ(only().Layer, 1);

    const auto figures = host.Figures.size();
    const auto calls = host.Calls.size();
    EXPECT_EQ(import(Line), TImportResult::LayerExists);
    ASSERT_EQ(dialogs->MessageTexts(),
              std::vector<std::string>{"\"plan.dxf\" has been added.\rPlease select other file or rename current file."});
    EXPECT_EQ(dialogs->Calls()[0].Caption, "ERROR");
    EXPECT_EQ(host.Figures.size(), figures);
    EXPECT_EQ(host.Calls.size(), calls);
    EXPECT_EQ(host.Layers.size(), 2u);

    EXPECT_EQ(ImportLayerName("/a/b/plan"), "plan");
    EXPECT_EQ(ImportLayerName("/a/b.c/plan.v2.dxf"), "plan.v2_dxf");
}

// The view is painted once, when the import ends, not after each page
// change and fitting step; a host that refreshes by hand stays so.
TEST_F(CadImport, TheViewIsPaintedOnceAtTheEnd)
{
    ASSERT_EQ(import(Line + "0\nLINE\n10\n0\n20\n0\n11\n5000\n21\n3000\n"), TImportResult::Imported);
    EXPECT_LT(host.ScaleFactor, 1);
    EXPECT_EQ(host.Paints, 1);
    EXPECT_EQ(host.AutoRefresh, 1);

    host.Paints = 0;
    host.AutoRefresh = 0;
    ASSERT_EQ(import(Line, 11, false, "other.dxf"), TImportResult::Imported);
    EXPECT_EQ(host.AutoRefresh, 0);
    EXPECT_EQ(host.Paints, 0);
    host.AutoRefresh = 1;
    // A file that cannot be read paints nothing either.
    EXPECT_THROW(import("0\nLINE\n62\n99999999999\n", 11, false, "broken.dxf"), std::exception);
    EXPECT_EQ(host.Paints, 0);
}

TEST_F(CadImport, YIsNegated)
{
    // The 10 x 5 drawing fits the automatic page as it is and moves to the
    // origin: (0, 0) to (10, -5) before, (0, 5) to (10, 0) after.
    ASSERT_EQ(import(Line), TImportResult::Imported);
    const TFakeFigure& f = only();
    EXPECT_EQ(f.Kind, "Line");
    EXPECT_EQ(f.Points, (std::vector<double>{0, 5, 10, 0}));
    EXPECT_EQ(host.ScaleFactor, 1);
}

TEST_F(CadImport, SolidBecomesAFilledPolygonWithoutOutline)
{
    ASSERT_EQ(import("0\nSOLID\n62\n1\n10\n0\n20\n0\n11\n4\n21\n0\n12\n0\n22\n3\n13\n4\n23\n3\n"),
              TImportResult::Imported);
    const TFakeFigure& f = only();
    EXPECT_EQ(f.Kind, "PolyLine");
    // Corners 1, 2, 4, 3, moved up by 3 to the origin.
    EXPECT_EQ(f.Points, (std::vector<double>{0, 3, 4, 3, 4, 0, 0, 0}));
    EXPECT_EQ(f.PenStyle, 5);
    EXPECT_EQ(f.BrushStyle, 0);
    EXPECT_EQ(f.BrushColor, 0x0000FF);
    EXPECT_EQ(f.Closed, 1);
}

TEST_F(CadImport, FittingOnThePaper)
{
    struct TCase {
        const char* What;
        double W, H;
        int Index;
        bool ScaleMode;
        double Factor;
        int Layout;
        int Orient;
    };
    const TCase cases[] = {
        {"A4 halves a drawing 594 wide", 594, 200, 4, false, 0.5, 4, 0},
        {"A4 keeps a drawing 100 x 50", 100, 50, 4, false, 1, 4, 0},
        {"A4 fits a high drawing by its height", 100, 420, 4, false, 0.5, 4, 1},
        {"A4 fits a wide drawing too high for it by its height", 290, 250, 4, false, 210.0 / 250, 4, 0},
        {"1:1 puts 200 x 140 on format T", 200, 140, 9, true, 1, 10, 0},
        {"1:10 puts 2000 x 1400 on format T", 2000, 1400, 13, true, 0.1, 10, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TFakeHost fresh;
        const std::string box = "0\nLINE\n10\n0\n20\n0\n11\n" + std::to_string(c.W) + "\n21\n" + std::to_string(c.H) +
                                "\n";
        ASSERT_EQ(import(box, c.Index, c.ScaleMode), TImportResult::Imported);
        EXPECT_NEAR(fresh.ScaleFactor, c.Factor, 1e-12);
        EXPECT_EQ(fresh.PageLayout, c.Layout);
        EXPECT_EQ(fresh.PageOrient, c.Orient);
        const auto b = fresh.Bounds(1);
        EXPECT_NEAR(b[2], 0, 1e-9);
        EXPECT_NEAR(b[3], 0, 1e-9);
        EXPECT_NEAR(b[0], c.W * c.Factor, 1e-6);
    }
}

// A plot's coordinates are plotter units (0.025 mm): at a drawing scale the
// plot lands at its size on paper; on a paper format, the automatic one
// too, it keeps that size when it fits and is fitted as any drawing is when
// it does not.
TEST_F(CadImport, PlotsLandInMillimetres)
{
    const std::string line = "IN;SP1;PU0,0;PD4000,0;";
    const std::string square = "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU;";
    struct TCase {
        const char* What;
        const std::string& Plot;
        int Index;
        bool ScaleMode;
        double Width, Height;
        double PageWidth;
    } const cases[] = {
        {"1:1 gives the 100 mm line 100 mm long", line, 9, true, 100, 0, 297},
        {"1:10 gives it 10 mm", line, 13, true, 10, 0, 297},
        {"2:1 gives it 200 mm", line, 8, true, 200, 0, 297},
        {"A4 keeps it 100 mm", line, 4, false, 100, 0, 297},
        {"A4 fits a line of 500 mm into 297 mm", "IN;SP1;PU0,0;PD20000,0;", 4, false, 297, 0, 297},
        {"the automatic page keeps the 25 mm square 25 mm", square, 11, false, 25, 25, 297},
        {"1:1 gives it 25 mm too", square, 9, true, 25, 25, 297},
        {"the automatic page grows to a plot of 1.5 m", "IN;SP1;PU0,0;PD60000,0,60000,100;", 11, false, 1189, 1189 / 600.0,
         1189},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TFakeHost fresh;
        const std::string path = dir.filePath(QString("plot%1.plt").arg(++n)).toStdString();
        std::ofstream(path, std::ios::binary) << c.Plot;
        TImportRequest r;
        r.FileName = path;
        r.ClearBefore = false;
        r.Index = c.Index;
        r.ScaleMode = c.ScaleMode;
        ASSERT_EQ(ImportCADFile(r), TImportResult::Imported);
        ASSERT_EQ(fresh.Figures.size(), 1u);
        const auto b = fresh.Bounds(1);
        EXPECT_NEAR(b[0] - b[2], c.Width, 1e-6);
        EXPECT_NEAR(b[1] - b[3], c.Height, 1e-6);
        EXPECT_NEAR(fresh.WorkWidth, c.PageWidth, 1e-6);
    }
}

// Into an empty drawing the import measures, scales and moves the whole
// drawing and selects nothing; beside other figures it works on its layer's
// selection and leaves them alone. Both land the same figures in the same
// places.
TEST_F(CadImport, FittingAloneOrBesideOtherFiguresLandsTheSame)
{
    const std::string drawing = Line + "0\nCIRCLE\n10\n400\n20\n300\n40\n100\n0\nLINE\n10\n-2000\n20\n7\n11\n50\n21\n900\n";
    std::vector<TFakeFigure> alone;
    {
        TFakeHost fresh;
        ASSERT_EQ(import(drawing, 4), TImportResult::Imported);
        EXPECT_EQ(fresh.SelectAlls, 0);
        EXPECT_LT(fresh.ScaleFactor, 1);
        alone = fresh.Figures;
    }
    TFakeHost fresh;
    fresh.Layers.push_back("mine");
    fresh.Figures.push_back(TFakeFigure{"Line", 1, {-50, -60, 5000, 7000}});
    ASSERT_EQ(import(drawing, 4, false, "other.dxf"), TImportResult::Imported);
    EXPECT_EQ(fresh.SelectAlls, 1);
    ASSERT_EQ(fresh.Figures.size(), alone.size() + 1);
    EXPECT_EQ(fresh.Figures[0].Points, (std::vector<double>{-50, -60, 5000, 7000}));
    for (size_t i = 0; i < alone.size(); ++i) {
        const TFakeFigure& f = fresh.Figures[i + 1];
        EXPECT_EQ(f.Layer, 2);
        EXPECT_FALSE(f.Selected);
        ASSERT_EQ(f.Points.size(), alone[i].Points.size());
        for (size_t k = 0; k < f.Points.size(); ++k)
            EXPECT_NEAR(f.Points[k], alone[i].Points[k], 1e-9) << i << " " << k;
    }
}

TEST_F(CadImport, AutomaticPageGrowsToTheDrawing)
{
    ASSERT_EQ(import("0\nLINE\n10\n0\n20\n0\n11\n300\n21\n500\n"), TImportResult::Imported);
    EXPECT_EQ(host.WorkWidth, 300);
    EXPECT_EQ(host.WorkHeight, 500);
    EXPECT_EQ(host.PageOrient, 1);
}

TEST_F(CadImport, ReservedColoursDrawBlack)
{
    // By layer on a layer of colour 7 (the foreground), and by block at the top.
    ASSERT_EQ(import("0\nLINE\n62\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"),
              TImportResult::Imported);
    ASSERT_EQ(host.Figures.size(), 2u);
    for (const TFakeFigure& f : host.Figures)
        EXPECT_EQ(f.PenColor, 0);
}

TEST_F(CadImport, SolidHatchTakesTheSolidBrush)
{
    const std::string hatch = "0\nHATCH\n62\n3\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n4\n"
                              "72\n1\n10\n0\n20\n0\n11\n10\n21\n0\n72\n1\n10\n10\n20\n0\n11\n10\n21\n10\n"
                              "72\n1\n10\n10\n20\n10\n11\n0\n21\n10\n72\n1\n10\n0\n20\n10\n11\n0\n21\n0\n97\n0\n";
    ASSERT_EQ(import(hatch), TImportResult::Imported);
    const TFakeFigure& f = only();
    EXPECT_EQ(f.Kind, "PolyLine");
    EXPECT_EQ(f.BrushStyle, 0);
    EXPECT_EQ(f.BrushColor, 0x00FF00);
    EXPECT_EQ(f.PenStyle, 5);
}

TEST_F(CadImport, EllipsesKeepBothRadii)
{
    ASSERT_EQ(import("0\nELLIPSE\n10\n0\n20\n0\n11\n20\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
                     "0\nELLIPSE\n10\n0\n20\n0\n11\n20\n21\n0\n40\n0.5\n41\n0\n42\n1.5707963267948966\n"),
              TImportResult::Imported);
    ASSERT_EQ(host.Figures.size(), 2u);
    EXPECT_EQ(host.Figures[0].Kind, "Ellipse");
    EXPECT_NEAR(host.Figures[0].A, 20, 1e-4);
    EXPECT_NEAR(host.Figures[0].B, 10, 1e-4);
    EXPECT_EQ(host.Figures[1].Kind, "ElpArc");
    EXPECT_NEAR(host.Figures[1].A, 20, 1e-4);
    EXPECT_NEAR(host.Figures[1].B, 10, 1e-4);
    // From 0 to 90 degrees in the model: 270 to 360 in the host, Y being negated.
    EXPECT_NEAR(host.Figures[1].Angle1, 1.5 * std::numbers::pi, 1e-5);
    EXPECT_NEAR(host.Figures[1].Angle2, 2 * std::numbers::pi, 1e-5);
}

TEST_F(CadImport, ArcAnglesAreMirrored)
{
    ASSERT_EQ(import("0\nARC\n10\n0\n20\n0\n40\n5\n50\n30\n51\n120\n"), TImportResult::Imported);
    const TFakeFigure& f = only();
    EXPECT_EQ(f.Kind, "Arc");
    EXPECT_NEAR(f.A, 5, 1e-4);
    EXPECT_NEAR(f.Angle1, (360 - 120) * std::numbers::pi / 180, 1e-6);
    EXPECT_NEAR(f.Angle2, (360 - 30) * std::numbers::pi / 180, 1e-6);
}

// An arc from 0 to 90 degrees inside a block: on the page its angles are
// those of its turned or mirrored ends, whatever the record says.
TEST_F(CadImport, ArcInATurnedOrMirroredBlockKeepsItsEnds)
{
    const std::string block = "0\nBLOCK\n2\nQ\n10\n0\n20\n0\n"
                              "0\nARC\n10\n0\n20\n0\n40\n10\n50\n0\n51\n90\n0\nENDBLK\n";
    struct TCase {
        const char* What;
        const char* Insert; // scale and rotation codes of the insert
        double Start, End;  // degrees on the page, counter-clockwise
    };
    const TCase cases[] = {
        {"plain", "", 0, 90},
        {"turned by 90", "50\n90\n", 90, 180},
        {"turned by 200", "50\n200\n", 200, 290},
        {"mirrored in X", "41\n-1\n", 90, 180},
        {"mirrored in Y", "42\n-1\n", 270, 360},
        {"mirrored in X and turned by 90", "41\n-1\n50\n90\n", 180, 270},
        {"scaled by 2 and turned by -90", "41\n2\n42\n2\n50\n-90\n", 270, 360},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        host.Figures.clear();
        const std::string name = "arc" + std::to_string(n++) + ".dxf";
        ASSERT_EQ(import(std::string("0\nINSERT\n2\nQ\n10\n0\n20\n0\n") + c.Insert, 11, false, name, block),
                  TImportResult::Imported);
        const TFakeFigure& f = only();
        EXPECT_EQ(f.Kind, "Arc");
        // The host's Y runs down: its angles are the page's mirrored.
        const auto radians = [](double degrees) {
            const double r = std::fmod(degrees, 360.0) * std::numbers::pi / 180;
            return r < 0 ? r + 2 * std::numbers::pi : r;
        };
        const auto near = [](double a, double b) {
            const double d = std::remainder(a - b, 2 * std::numbers::pi);
            return std::fabs(d) < 1e-4;
        };
        EXPECT_PRED2(near, f.Angle1, radians(360 - c.End));
        EXPECT_PRED2(near, f.Angle2, radians(360 - c.Start));
    }
}

TEST_F(CadImport, SplinesFollowTheirCurve)
{
    // A clamped cubic over knots 0..1: one span, sampled along the curve
    // and not only at its ends.
    const std::string bezier = "0\nSPLINE\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1"
                               "\n40\n1\n40\n1\n10\n0\n20\n0\n10\n0\n20\n10\n10\n10\n20\n10\n10\n10\n20\n0\n";
    ASSERT_EQ(import(bezier), TImportResult::Imported);
    const TFakeFigure& f = only();
    EXPECT_EQ(f.Kind, "PolyLine");
    ASSERT_GT(f.Points.size(), 20u);
    // The middle of the curve is at (5, 7.5) in the model: it lies 7.5 above
    // the curve's ends, which sit on the page's lower edge after fitting.
    double top = 0;
    for (size_t i = 1; i < f.Points.size(); i += 2)
        top = std::max(top, f.Points[i]);
    EXPECT_NEAR(top, 7.5, 0.05);

    // Huge knots end too.
    TFakeHost fresh;
    const std::string huge = "0\nSPLINE\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1e30\n40\n1e30"
                             "\n40\n1e30\n40\n1e30\n10\n0\n20\n0\n10\n0\n20\n10\n10\n10\n20\n10\n10\n10\n20\n0\n";
    ASSERT_EQ(import(huge, 11, false, "huge.dxf"), TImportResult::Imported);
    EXPECT_EQ(fresh.Figures.size(), 1u);
}

TEST_F(CadImport, ASplineOfFitPointsLandsAsTheCurveThroughThem)
{
    // Fit points (0, 0), (10, 10), (20, 0): halfway to the top the curve is
    // 6.875 high where the straight segment is 5; on the page, Y negated and
    // moved to the origin, the top lies at 0 and the ends at 10.
    ASSERT_EQ(import("0\nSPLINE\n11\n0\n21\n0\n11\n10\n21\n10\n11\n20\n21\n0\n"), TImportResult::Imported);
    const TFakeFigure& f = only();
    EXPECT_EQ(f.Kind, "PolyLine");
    ASSERT_GT(f.Points.size(), 6u * 2);
    int checked = 0;
    for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
        const double x = f.Points[i], y = 10 - f.Points[i + 1];
        if (x > 0 && x < 10) {
            const double u = x / 10;
            EXPECT_NEAR(y, 15 * u - 5 * u * u * u, 1e-3);
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
}

TEST_F(CadImport, TextsAndPoints)
{
    ASSERT_EQ(import("0\nTEXT\n10\n0\n20\n0\n40\n2\n50\n90\n1\nHello\n0\nPOINT\n10\n3\n20\n4\n"),
              TImportResult::Imported);
    ASSERT_EQ(host.Figures.size(), 2u);
    EXPECT_EQ(host.Figures[0].Kind, "Text");
    EXPECT_EQ(host.Figures[0].Text, "Hello");
    EXPECT_NEAR(host.Figures[0].A, 2, 1e-6);
    EXPECT_NEAR(host.Figures[0].Angle1, -std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(host.Figures[1].Kind, "Vertex");
}

TEST_F(CadImport, ClearingAsksFirstWhenTheDrawingHasChanges)
{
    host.Layers.push_back("mine");
    host.Figures.push_back(TFakeFigure{"Line", 1, {0, 0, 1, 1}});
    host.Updated = 1;
    TImportRequest r;
    r.FileName = write("plan.dxf", Line);
    r.ClearBefore = true;

    dialogs->AnswerMessage(IDCANCEL);
    EXPECT_EQ(ImportCADFile(r), TImportResult::Cancelled);
    ASSERT_EQ(dialogs->MessageTexts(), std::vector<std::string>{"Do you want to save the changes to Drawing1.qvd?"});
    EXPECT_EQ(host.Layers.size(), 2u);
    EXPECT_EQ(host.Figures.size(), 1u);

    dialogs->AnswerMessage(IDYES);
    EXPECT_EQ(ImportCADFile(r), TImportResult::Imported);
    EXPECT_EQ(host.SaveCalls, 1);
    EXPECT_EQ(host.Layers, (std::vector<std::string>{"0", "plan_dxf"}));
    EXPECT_EQ(host.Figures.size(), 1u);
    EXPECT_EQ(host.Figures[0].Layer, 1);

    // Without changes nothing is asked.
    host.Updated = 0;
    const size_t asked = dialogs->Calls().size();
    EXPECT_EQ(ImportCADFile(r), TImportResult::Imported);
    EXPECT_EQ(dialogs->Calls().size(), asked);
}

TEST_F(CadImport, CancelledLoadChangesNothing)
{
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += Line;
    host.Updated = 1;
    TImportRequest r;
    r.FileName = write("big.dxf", lines);
    int heard = 0;
    r.Progress = [&](TImage& picture, TProgressStage, int, const std::string&) {
        ++heard;
        picture.CancelLoading();
    };
    EXPECT_EQ(ImportCADFile(r), TImportResult::LoadCancelled);
    EXPECT_GT(heard, 0);
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_TRUE(dialogs->Calls().empty());
    std::string text;
    GetCADLastError(&text);
    EXPECT_EQ(text, "Loading cancelled");
}

TEST_F(CadImport, UnreadableFileChangesNothing)
{
    host.Updated = 1;
    TImportRequest r;
    r.FileName = dir.filePath("broken.dxf").toStdString();
    std::ofstream(r.FileName) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n99999999999\n0\nENDSEC\n0\nEOF\n";
    r.ClearBefore = true;
    try {
        ImportCADFile(r);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("DXF read error"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_TRUE(dialogs->Calls().empty());
    EXPECT_EQ(host.Layers.size(), 1u);
}

// The figures made since Before, counted by kind.
std::map<std::string, int> KindsFrom(const TFakeHost& host, size_t before)
{
    std::map<std::string, int> kinds;
    for (size_t i = before; i < host.Figures.size(); ++i)
        ++kinds[host.Figures[i].Kind];
    return kinds;
}

// DWG splines land as their curve whatever data the file gives. The control
// points (0, 0), (0, 10), (10, 10), (10, 0) over the knots 0 0 0 0 1 1 1 1
// make a curve 10 wide and 7.5 high; fit points alone are the curve through
// them, here as wide and as high. Where the file gives both, the control
// points are the curve and the fit points only how it was made.
TEST_F(CadImport, DwgSplinesLandAsTheirCurve)
{
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<std::array<double, 3>> controls = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    struct Case {
        const char* what;
        test::DwgSplineData data;
    } cases[] = {
        {"control points", {knots, controls, {}, {}}},
        {"weighted control points", {knots, controls, {1, 1, 1, 1}, {}}},
        {"fit points", {{}, {}, {}, {{0, 0, 0}, {5, 7.5, 0}, {10, 0, 0}}}},
        {"control and fit points", {knots, controls, {}, {{0, 0, 0}, {5, 20, 0}, {10, 0, 0}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::DwgFileWriter w(2);
        w.AddObject(0x10, w.Layer(0x10, "0", 7));
        test::DwgEntityHead head;
        head.Layer = 0x10;
        w.AddObject(0x20, w.Spline(0x20, head, c.data));
        TImportRequest r;
        r.Index = 11;
        r.ClearBefore = false;
        r.FileName = dir.filePath(QString("spline%1.dwg").arg(n++)).toStdString();
        std::ofstream(r.FileName, std::ios::binary) << w.Build();
        const size_t before = host.Figures.size();
        ASSERT_EQ(ImportCADFile(r), TImportResult::Imported);
        ASSERT_EQ(host.Figures.size(), before + 1);
        const TFakeFigure& f = host.Figures.back();
        EXPECT_EQ(f.Kind, "PolyLine");
        ASSERT_GT(f.Points.size(), 20u * 2);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (size_t i = 0; i + 1 < f.Points.size(); i += 2) {
            minX = std::min(minX, f.Points[i]), maxX = std::max(maxX, f.Points[i]);
            minY = std::min(minY, f.Points[i + 1]), maxY = std::max(maxY, f.Points[i + 1]);
        }
        EXPECT_NEAR(maxX - minX, 10, 1e-3);
        EXPECT_NEAR(maxY - minY, 7.5, 0.05);
    }
    EXPECT_TRUE(dialogs->Calls().empty());
}

// A block header whose handle list runs past its data is stepped over, and
// the block's entities with it: the user is told of it as of every object
// that was not read.
TEST_F(CadImport, ABlockHeaderThatDoesNotDecodeIsTold)
{
    test::DwgFileWriter w(2);
    w.AddObject(0x10, w.Layer(0x10, "0", 7));
    w.AddObject(0x18, w.BlockHeaderCutShort(0x18, "PART"));
    test::DwgEntityHead inBlock;
    inBlock.Mode = 0;
    inBlock.Owner = 0x18;
    inBlock.Layer = 0x10;
    w.AddObject(0x20, w.Line(0x20, inBlock, 0, 0, 0, 5, 5, 0));
    test::DwgEntityHead head;
    head.Layer = 0x10;
    w.AddObject(0x21, w.Line(0x21, head, 0, 0, 0, 10, 5, 0));
    TImportRequest r;
    r.Index = 11;
    r.ClearBefore = false;
    r.FileName = dir.filePath("block.dwg").toStdString();
    std::ofstream(r.FileName, std::ios::binary) << w.Build();
    dialogs->AnswerMessage(IDOK);
    EXPECT_EQ(ImportCADFile(r), TImportResult::Imported);
    EXPECT_EQ(KindsFrom(host, 0), (std::map<std::string, int>{{"Line", 1}}));
    ASSERT_EQ(dialogs->MessageTexts(),
              std::vector<std::string>{"\"block.dwg\": 1 object of kind BLOCK_RECORD was not read."});
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Warning");
}

// An R11/R12 drawing with entities in both spaces and a paper-space
// viewport. Saved with its paper on the screen (TILEMODE 0) it brings that
// paper and the model with it, where it lies (the viewport is not read);
// saved with the model on the screen it brings the model, as it always did.
TEST_F(CadImport, R12PaperSpaceSavedOnTheScreen)
{
    using test::Dwg12Bytes;
    using test::Dwg12FileWriter;
    auto drawing = [](int tileMode) {
        Dwg12FileWriter w;
        w.TileMode = tileMode;
        w.AddLineType("CONTINUOUS", {});
        w.AddLayer("0", 7, 0);
        w.AddView("*ACTIVE", 0, 0, 1);
        // The model: a line and a circle.
        w.AddEntity(Dwg12FileWriter::Record(1, 0x04, 0, 0, Dwg12Bytes().Point(20, 60).Point(180, 60).Bytes()));
        w.AddEntity(Dwg12FileWriter::Record(3, 0, 0, 0, Dwg12Bytes().Point(100, 60).Double(20).Bytes()));
        // The paper: a viewport, a frame of two lines and a title.
        w.AddEntity(Dwg12FileWriter::PaperRecord(24, 0, 0, 0,
                                                  Dwg12Bytes().Point(100, 60, 0).Double(180).Double(100).Bytes()));
        w.AddEntity(Dwg12FileWriter::PaperRecord(1, 0x04, 0, 0, Dwg12Bytes().Point(0, 0).Point(200, 0).Bytes()));
        w.AddEntity(Dwg12FileWriter::PaperRecord(1, 0x04, 0, 0, Dwg12Bytes().Point(0, 0).Point(0, 120).Bytes()));
        w.AddEntity(Dwg12FileWriter::PaperRecord(7, 0, 0, 0, Dwg12Bytes().Point(10, 5).Double(5).Text("PLAN").Bytes()));
        return w.Build();
    };
    struct Case {
        int tileMode;
        std::map<std::string, int> kinds;
    } cases[] = {
        {0, {{"Line", 3}, {"Circle", 1}, {"Text", 1}}},
        {1, {{"Line", 1}, {"Circle", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tileMode);
        TImportRequest r;
        r.Index = 11;
        r.ClearBefore = false;
        r.FileName = dir.filePath(QString("plan%1.dwg").arg(c.tileMode)).toStdString();
        std::ofstream(r.FileName, std::ios::binary) << drawing(c.tileMode);
        const size_t before = host.Figures.size();
        ASSERT_EQ(ImportCADFile(r), TImportResult::Imported);
        EXPECT_EQ(KindsFrom(host, before), c.kinds);
    }
    EXPECT_TRUE(dialogs->Calls().empty());
}

// A LAYER table that holds an insert without a layer and, before its
// ENDTAB, the BLOCKS section with the insert's block: when the table is done
// and takes its box, the insert completes its block and takes layer "0",
// which is made in that very table. The table keeps the insert, and the
// file's drawing comes in.
TEST_F(CadImport, ALayerTableHoldingAnInsertOfABlockDefinedInsideItImports)
{
    TImportRequest r;
    r.FileName = dir.filePath("open_table.dxf").toStdString();
    std::ofstream(r.FileName, std::ios::binary)
        << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nINSERT\n2\nA\n10\n0\n20\n0\n"
        << Section("BLOCKS", "0\nBLOCK\n2\nA\n10\n0\n20\n0\n" + Line + "0\nENDBLK\n")
        << "0\nENDTAB\n0\nENDSEC\n" << Section("ENTITIES", Line) << "0\nEOF\n";
    r.ClearBefore = false;
    ASSERT_EQ(ImportCADFile(r), TImportResult::Imported);
    ASSERT_EQ(host.Figures.size(), 1u);
    EXPECT_EQ(host.Figures[0].Kind, "Line");
}

// A file cut short brings in what it holds, and the user is told.
TEST_F(CadImport, FileCutShortIsImportedAsFarAsItGoesAndSaysSo)
{
    TImportRequest r;
    r.FileName = dir.filePath("cut.dxf").toStdString();
    std::ofstream(r.FileName) << "0\nSECTION\n2\nENTITIES\n" << Line << Line << "0\nLI";
    r.ClearBefore = false;
    ASSERT_EQ(ImportCADFile(r), TImportResult::Imported);
    EXPECT_EQ(host.Figures.size(), 2u);
    ASSERT_EQ(dialogs->MessageTexts(),
              std::vector<std::string>{"\"cut.dxf\" is cut short: it ends on line 26, before its end.\r"
                                       "What it holds up to there was imported."});
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Warning");
}

// Objects the DWG reader stepped over are told once, after the import, by
// kind; a drawing read whole imports without a word.
TEST_F(CadImport, WhatTheReaderLeftOutIsToldOnce)
{
    auto drawing = [](bool leader) {
        test::DwgFileWriter w(2);
        w.Classes = {{500, "MULTILEADER"}};
        w.AddObject(0x10, w.Layer(0x10, "0", 7));
        test::DwgEntityHead head;
        head.Layer = 0x10;
        w.AddObject(0x20, w.Line(0x20, head, 0, 0, 0, 10, 5, 0));
        if (leader)
            w.AddObject(0x21, w.BuildEntity(500, 0x21, head, [](test::DwgBitWriter& b) { b.BL(0); }));
        return w.Build();
    };
    TImportRequest r;
    r.Index = 11;
    r.ClearBefore = false;
    r.FileName = dir.filePath("whole.dwg").toStdString();
    std::ofstream(r.FileName, std::ios::binary) << drawing(false);
    EXPECT_EQ(ImportCADFile(r), TImportResult::Imported);
    EXPECT_TRUE(dialogs->Calls().empty());

    r.FileName = dir.filePath("leader.dwg").toStdString();
    std::ofstream(r.FileName, std::ios::binary) << drawing(true);
    dialogs->AnswerMessage(IDOK);
    EXPECT_EQ(ImportCADFile(r), TImportResult::Imported);
    EXPECT_EQ(host.Figures.size(), 2u);
    ASSERT_EQ(dialogs->MessageTexts(),
              std::vector<std::string>{"\"leader.dwg\": 1 object of kind MULTILEADER was not read."});
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Warning");
    EXPECT_EQ(dialogs->Calls()[0].Flags, uint32_t(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

} // namespace
} // namespace orvane::cad
