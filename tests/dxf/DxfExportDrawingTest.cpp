// A drawing exported as DXF through the drawing's own export entry and the
// registered writer: the coordinates read back in millimetres, and the file
// checked by other programs that read DXF when they are installed.

#include "tests/support/DxfExportSupport.h"
#include "tests/support/DxfPeers.h"
#include "tests/support/DxfExportScene.h"
#include "tests/support/NeedsOutside.h"

#include "drawing/QVDrawing.h"
#include "dxf/DxfWriter.h"
#include "platform/Bitmap.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <numbers>
#include <sstream>

namespace orvane::test {
namespace {

using namespace orvane::dxf;

constexpr double Tolerance = 0.02; // mm

class DxfExportDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = RegisterDXFInterchange(nullptr);
        RegisterDXFWriter();
        doc = std::make_unique<TQVDrawing>();
        doc->SetGrids(false);
        doc->SetWorkWidth(300);
        doc->SetWorkHeight(150);
        doc->resize(600, 400);
    }
    void TearDown() override
    {
        doc.reset();
        RegisterDXFInterchange(std::move(previous_));
    }

    // A line, a dashed polyline, a line under a white rectangle, a text, a
    // circle, an arc and an ellipse.
    void DrawSample()
    {
        TQVDrawing& d = *doc;
        d.Line(0, 10, 10, 100, 10, 1, 0, clBlack, 0, false);
        d.AddPolylineFigure(0, {DoublePoint(10, 30), DoublePoint(60, 40), DoublePoint(100, 30)}, 1, 1, clBlack, 0,
                            1, clWhite, false, false);
        d.Line(0, 10, 60, 100, 60, 1, 0, clBlack, 0, false);
        d.Rectangle(0, 40, 50, 60, 70, 1, 0, clBlack, 0, clWhite, false);
        d.TextOut(0, 10, 90, 0, 5, 1, "Orvane", "DejaVu Sans", 0, clBlack, false);
        d.AddCircleFigure(0, 150, 40, 20, 1, 0, clRed, 1, clWhite, false);
        d.Arc(0, 150, 100, 20, 0, std::numbers::pi / 2, 1, 0, clBlue, 1, clWhite, 0, false);
        d.Ellipse(0, 220, 40, 30, 15, 0, 1, 0, clBlack, 1, clWhite, false);
    }

    std::string Export()
    {
        const std::string path = dir.filePath("drawing.dxf").toStdString();
        doc->ExportAsDxf(path);
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The program's own picture of the page at Zoom (pixels per mm = 4 x Zoom).
    QImage OwnPicture(double zoom)
    {
        const int w = int(doc->WorkWidth() * doc->DotsPerMilOrig() * zoom);
        const int h = int(doc->WorkHeight() * doc->DotsPerMilOrig() * zoom);
        TBitmap bitmap(w, h);
        bitmap.Fill(clWhite);
        doc->DrawToCanvas(bitmap.Canvas(), 0, 0, zoom);
        return bitmap.Image().copy();
    }

    QTemporaryDir dir;
    std::unique_ptr<TQVDrawing> doc;

private:
    std::unique_ptr<TDXFInterchange> previous_;
};

const TDxfEntity* find(const std::vector<TDxfEntity>& entities, const std::string& type,
                       const std::function<bool(const TDxfEntity&)>& match)
{
    for (const TDxfEntity& e : entities)
        if (e.Type == type && match(e))
            return &e;
    return nullptr;
}

bool near(double a, double b)
{
    return std::abs(a - b) <= Tolerance;
}

TEST_F(DxfExportDrawing, CoordinatesReadBackInMillimetres)
{
    DrawSample();
    const std::string text = Export();
    const auto entities = DxfEntities(text);
    ASSERT_FALSE(entities.empty());

    auto lineAt = [&](double x1, double y1, double x2, double y2) {
        return find(entities, "LINE", [&](const TDxfEntity& e) {
            return near(e.Number(10), x1) && near(e.Number(20), y1) && near(e.Number(11), x2) &&
                   near(e.Number(21), y2);
        });
    };
    // The page's top left corner is the origin; Y runs up, so the page lies below it.
    EXPECT_NE(lineAt(10, -10, 100, -10), nullptr);
    // The line under the white rectangle, and the rectangle's outline. (The
    // engine fills closed figures with a pattern blit inside a clip region,
    // which the export passes over: the fill is not written and hides
    // nothing.)
    EXPECT_NE(lineAt(10, -60, 100, -60), nullptr);
    EXPECT_NE(find(entities, "LWPOLYLINE",
                   [](const TDxfEntity& e) {
                       const auto x = e.Numbers(10), y = e.Numbers(20);
                       return x.size() >= 4 && near(x[0], 40) && near(y[0], -50) && near(x[2], 60) &&
                              near(y[2], -70);
                   }),
              nullptr);

    const TDxfEntity* dashed = find(entities, "LWPOLYLINE", [](const TDxfEntity& e) { return e.Has(6); });
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->First(6), "_DASH");
    const auto xs = dashed->Numbers(10), ys = dashed->Numbers(20);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_TRUE(near(xs[1], 60) && near(ys[1], -40)) << xs[1] << "," << ys[1];

    const TDxfEntity* circle = find(entities, "CIRCLE", [](const TDxfEntity&) { return true; });
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(near(circle->Number(10), 150) && near(circle->Number(20), -40));
    EXPECT_NEAR(circle->Number(40), 20, Tolerance);
    EXPECT_EQ(circle->First(62), "1");

    // Arcs and ellipses are drawn as Bezier curves: they come as splines
    // through the curves' control points.
    const TDxfEntity* arc = find(entities, "SPLINE", [](const TDxfEntity& e) { return e.Numbers(10).size() == 4; });
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->First(62), "5");
    EXPECT_TRUE(near(arc->Numbers(10).front(), 170) && near(arc->Numbers(20).front(), -100));
    EXPECT_TRUE(near(arc->Numbers(10).back(), 150) && near(arc->Numbers(20).back(), -120));

    const TDxfEntity* ellipse = find(entities, "SPLINE", [](const TDxfEntity& e) { return e.Numbers(10).size() == 16; });
    ASSERT_NE(ellipse, nullptr);
    const auto ex = ellipse->Numbers(10), ey = ellipse->Numbers(20);
    EXPECT_TRUE(near(ex.front(), 250) && near(ey.front(), -40));
    EXPECT_TRUE(near(*std::min_element(ex.begin(), ex.end()), 190));
    EXPECT_TRUE(near(*std::min_element(ey.begin(), ey.end()), -55));
    EXPECT_TRUE(near(*std::max_element(ey.begin(), ey.end()), -25));
    // Each curve once: the outline the engine makes for its hit test is no drawing.
    EXPECT_EQ(CountTypes(entities).at("SPLINE"), 2);

    const TDxfEntity* label = find(entities, "MTEXT", [](const TDxfEntity&) { return true; });
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->First(1).find("Orvane"), std::string::npos);
    EXPECT_NEAR(label->Number(10), 10, 1);

    // The limits hold what was written.
    const auto groups = DxfGroups(text);
    for (size_t i = 0; i + 4 < groups.size(); ++i) {
        if (groups[i].Value == "$LIMMAX") {
            EXPECT_GE(std::strtod(groups[i + 1].Value.c_str(), nullptr), 250);
        }
    }
}

TEST_F(DxfExportDrawing, TheDrawingIsUnchangedByTheExport)
{
    DrawSample();
    const int figures = doc->FigureCount();
    doc->Updated = false;
    Export();
    EXPECT_EQ(doc->FigureCount(), figures);
    EXPECT_FALSE(doc->Updated);
    // Exporting twice gives the same file.
    EXPECT_EQ(Export(), Export());
}

TEST_F(DxfExportDrawing, EzdxfAuditsTheFileCleanAndCountsTheSameEntities)
{
    const QString python = PythonWithEzdxf();
    if (python.isEmpty())
        ORVANE_SKIP_MISSING() << "no Python with ezdxf (python3-ezdxf) to read the file";
    DrawSample();
    const std::string text = Export();
    const TEzdxfReport report = EzdxfReport(python, dir.filePath("drawing.dxf"));
    ASSERT_TRUE(report.Read) << report.Failure.toStdString();
    EXPECT_EQ(report.Errors, 0) << report.Messages.join("; ").toStdString();
    EXPECT_EQ(report.Counts, CountTypes(DxfEntities(text)));
    RecordProperty("ezdxf_entities", int(DxfEntities(text).size()));
}

TEST_F(DxfExportDrawing, LibreCadPrintsWhatTheProgramDraws)
{
    const QString missing = LibreCadMissing();
    if (!missing.isEmpty())
        ORVANE_SKIP_MISSING() << missing.toStdString();
    DrawSample();
    Export();
    const QImage theirs = LibreCadPicture(dir.filePath("drawing.dxf"), dir.path());
    ASSERT_FALSE(theirs.isNull()) << "LibreCAD printed nothing";
    const QImage ours = OwnPicture(1);
    if (const QByteArray keep = qgetenv("ORVANE_DXF_PICTURES"); !keep.isEmpty()) {
        theirs.save(QString::fromLocal8Bit(keep) + "/librecad.png");
        ours.save(QString::fromLocal8Bit(keep) + "/orvane.png");
    }
    // Drawn ink of each picture lies on ink of the other (dash patterns and
    // the text's font differ between the two programs).
    const double ourInk = InkAgreement(ours, theirs);
    const double theirInk = InkAgreement(theirs, ours);
    RecordProperty("ink_ours_on_theirs", std::to_string(ourInk));
    RecordProperty("ink_theirs_on_ours", std::to_string(theirInk));
    EXPECT_GT(ourInk, 0.85);
    EXPECT_GT(theirInk, 0.85);
}

// The benchmark's two sides write the same file.
TEST(DxfExportScene, BothSidesWriteTheSameEntities)
{
    QTemporaryDir folder;
    scenes::TDxfExportScene scene(500, folder.path().toStdString());
    EXPECT_EQ(scene.Entities(), 500u);
    scene.Export();
    scene.WriteList();
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string exported = read(scene.ExportPath());
    EXPECT_EQ(CountTypes(DxfEntities(exported)).at("LINE"), 500);
    EXPECT_EQ(exported, read(scene.ListPath()));
}

} // namespace
} // namespace orvane::test
