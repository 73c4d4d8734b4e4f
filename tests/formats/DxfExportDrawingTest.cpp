// A drawing exported as DXF through the drawing's own export entry and the
// registered writer: the coordinates read back in millimetres, and the file
// checked by other programs that read DXF when they are installed.

#include "tests/support/DxfExportScene.h"
#include "tests/support/DxfExportSupport.h"
#include "tests/support/DxfPeers.h"
#include "tests/support/NeedsOutside.h"

#include "drawing/QVDrawing.h"
#include "formats/DxfMetafilePlayer.h"
#include "formats/DxfWriter.h"
#include "formats/Formats.h"
#include "tests/support/RecordingDxf.h"
#include "figures/ArcDimLine.h"
#include "figures/Figure.h"
#include "platform/Bitmap.h"
#include "platform/CodePages.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/TestPrinter.h"

#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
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
        doc = std::make_unique<TQVDrawing>();
        doc->SetGrids(false);
        doc->SetWorkWidth(300);
        doc->SetWorkHeight(150);
        doc->resize(600, 400);
    }
    void TearDown() override
    {
        doc.reset();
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
    TFormatOverride registered_{DxfFileFormat()};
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
    // The line under the white rectangle is cut where the rectangle hides
    // it; the rectangle keeps its outline (its white fill hides, and is not
    // written).
    EXPECT_EQ(lineAt(10, -60, 100, -60), nullptr);
    EXPECT_NE(lineAt(10, -60, 40, -60), nullptr);
    EXPECT_NE(lineAt(60, -60, 100, -60), nullptr);
    EXPECT_EQ(CountTypes(entities).count("HATCH"), 0u);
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

// Two angle dimensions over a horizontal arm and one 45 degrees from it, the
// arms taken in either order: the label is the angle swept from the first
// arm to the second, in whole degrees, followed by the degree sign.
struct TAngleCase {
    double Finish; // the second arm's angle; the first lies at 0
    const char* Label;
};
const TAngleCase AngleCases[] = {
    {std::numbers::pi / 4, "45\xC2\xB0"},
    {7 * std::numbers::pi / 4, "315\xC2\xB0"},
};

class DxfExportAngles : public DxfExportDrawing {
protected:
    void SetUp() override
    {
        DxfExportDrawing::SetUp();
        double y = 40;
        for (const TAngleCase& c : AngleCases) {
            doc->Model().AppendFigure(TArcDimLine::Create(doc->LayerAt(0), &doc->Model(), true, 60, y, 25, 0, c.Finish));
            y += 70;
        }
        // A text with characters beyond the file's code page (a Greek
        // capital omega and an arrow) beside one it has.
        doc->TextOut(0, 10, 250, 0, 5, 1, OutsideText, "DejaVu Sans", 0, clBlack, false);
    }
    static constexpr const char* OutsideText = "\xCE\xA9 \xE2\x86\x92 5\xC2\xB0";
    // The texts drawn on a recording canvas, in order.
    static std::vector<std::string> texts(const TRecordingCanvas& canvas)
    {
        std::vector<std::string> out;
        for (const TCanvasCall& call : canvas.Calls())
            if (!call.text.empty())
                out.push_back(call.text);
        return out;
    }
    static bool holds(const std::vector<std::string>& list, const std::string& text)
    {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
};

// On screen, in print and in an EMF export the label is drawn as it is; in a
// DXF export its text is in the file's code page, so that a reader of the
// file takes the degree sign as one (the program kept it in UTF-8, which a
// reader read as two other characters).
TEST_F(DxfExportAngles, TheLabelEndsInTheDegreeSignOnScreenInPrintInEmfAndInDxf)
{
    TRecordingCanvas screen(TSize{1200, 800});
    doc->DrawToCanvas(screen, 0, 0, 1);

    auto printer = std::make_unique<TTestPrinter>(TTestPrinter::A4(150));
    TTestPrinter& sheets = *printer;
    const TPrinterOverride inForce(std::move(printer));
    doc->PrintDrawing("Angles");
    ASSERT_EQ(sheets.Jobs.size(), 1u);
    ASSERT_FALSE(sheets.LastJob().Sheets.empty());

    const std::string emf = dir.filePath("angles.emf").toStdString();
    doc->ExportAsWmf(emf);
    TMetafile metafile;
    metafile.LoadFromFile(emf);
    TRecordingCanvas played(TSize{metafile.Width(), metafile.Height()});
    PlayMetafile(played, metafile, TRect{0, 0, metafile.Width(), metafile.Height()});

    std::vector<std::string> dxfTexts;
    for (const TDxfEntity& e : DxfEntities(Export()))
        if (e.Type == "MTEXT")
            dxfTexts.push_back(AnsiToWideCP(e.First(1), 1252));

    for (const TAngleCase& c : AngleCases) {
        SCOPED_TRACE(c.Label);
        EXPECT_TRUE(holds(texts(screen), c.Label)) << "on screen";
        EXPECT_TRUE(holds(texts(*sheets.LastJob().Sheets[0].Recording), c.Label)) << "in print";
        EXPECT_TRUE(holds(texts(played), c.Label)) << "in the EMF file";
        const std::string written = "{\\fCourier New|i0|b0;" + std::string(c.Label) + "}";
        EXPECT_TRUE(holds(dxfTexts, written)) << "in the DXF file, read in its code page";
    }
}

// A character the file's code page lacks goes into the DXF file as the text
// escape readers turn back into it, not as "?".
TEST_F(DxfExportAngles, CharactersBeyondTheCodePageAreWrittenAsTextEscapes)
{
    std::vector<std::string> raw;
    for (const TDxfEntity& e : DxfEntities(Export()))
        if (e.Type == "MTEXT")
            raw.push_back(e.First(1));
    const bool escaped = std::any_of(raw.begin(), raw.end(), [](const std::string& text) {
        return text.find("\\U+03A9 \\U+2192 5\xB0") != std::string::npos;
    });
    EXPECT_TRUE(escaped) << "the omega and the arrow escaped, the degree sign in the code page";
}

// ezdxf reads the labels of the DXF export with their degree signs, and the
// characters beyond the code page from their escapes (which its reader hands
// on as written, for the application to decode).
TEST_F(DxfExportAngles, EzdxfReadsTheDegreeSign)
{
    const QString python = PythonWithEzdxf();
    if (python.isEmpty())
        ORVANE_SKIP_MISSING() << "no Python with ezdxf (python3-ezdxf) to read the file";
    Export();
    QByteArray out;
    const QString script = QStringLiteral(
        "import sys, ezdxf\n"
        "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
        "    if e.dxftype() == 'MTEXT':\n"
        "        text = ezdxf.decode_dxf_unicode(e.plain_text())\n"
        "        sys.stdout.buffer.write((text + '\\n').encode('utf-8'))\n");
    ASSERT_TRUE(RunPeer(python, {"-c", script, dir.filePath("drawing.dxf")}, &out));
    std::vector<std::string> read;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            read.push_back(line.toStdString());
    for (const TAngleCase& c : AngleCases)
        EXPECT_TRUE(holds(read, c.Label)) << c.Label << " in " << out.toStdString();
    EXPECT_TRUE(holds(read, OutsideText)) << out.toStdString();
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

// A drawing of fills, a white box, texts and a picture, and where each lies
// on the page (millimetres, Y down).
class DxfExportFills : public DxfExportDrawing {
protected:
    struct TItem {
        const char* Name;
        QRectF Page; // the item's box on the page
        // A text: the two programs draw other faces, so only the size of
        // the ink is compared.
        bool Text = false;
    };

    void DrawFills()
    {
        TQVDrawing& d = *doc;
        // A solid triangle, a cross-hatched rectangle, a circle with a
        // gradient between two dark colours.
        d.AddPolylineFigure(0, {DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(35, 50)}, 1, 0, clBlack,
                            0, 0, clMaroon, true, false);
        TFigure* hatched = d.Rectangle(0, 70, 10, 120, 50, 1, 0, clBlack, 6, clBlack, false);
        hatched->SetHatchSpacing(3);
        TFigure* gradient = d.AddCircleFigure(0, 155, 30, 20, 1, 0, clBlack, 9, clNavy, false);
        gradient->SetFillColor2(clPurple);
        // A line under a white box.
        d.Line(0, 190, 30, 290, 30, 1, 0, clBlack, 0, false);
        d.Rectangle(0, 220, 15, 260, 45, 1, 0, clBlack, 0, clWhite, false);
        // Texts, and a picture (not written).
        d.TextOut(0, 10, 75, 0, 12, 0, "HEIGHT", "DejaVu Sans", 0, clBlack, false);
        d.TextOut(0, 190, 75, 0, 6, 0, "Small text", "DejaVu Sans", 0, clBlack, false);
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const QString file = dir.filePath("picture.bmp");
        picture.save(file, "BMP");
        d.InsertBitmap(0, 120, 70, file.toStdString(), false, false);
    }

    const std::vector<TItem> Items = {
        {"solid triangle", {10, 10, 50, 40}},   {"hatched rectangle", {70, 10, 50, 40}},
        {"gradient circle", {135, 10, 40, 40}}, {"white box over a line", {190, 12, 100, 36}},
        {"large text", {10, 74, 90, 14}, true}, {"small text", {190, 74, 60, 8}, true},
    };
};

TEST_F(DxfExportFills, FillsComeAsSolidHatchesAndHatchLinesStayInTheirFigure)
{
    DrawFills();
    const auto entities = DxfEntities(Export());
    std::vector<const TDxfEntity*> hatches;
    for (const TDxfEntity& e : entities)
        if (e.Type == "HATCH")
            hatches.push_back(&e);
    // The triangle in its brush colour, the gradient in its mean colour; the
    // white box hides and is not written.
    ASSERT_EQ(hatches.size(), 2u);
    for (const TDxfEntity* h : hatches) {
        EXPECT_EQ(h->First(2), "SOLID");
        EXPECT_EQ(h->First(70), "1");
        EXPECT_EQ(h->First(91), "1");
    }
    // The boundary's corners: the edges' ends (groups 10 and 11 between the
    // elevation point and the seed point, both (0, 0)).
    auto corners = [](const TDxfEntity& h, int code) {
        std::vector<double> all = h.Numbers(code);
        if (all.size() >= 2) {
            all.erase(all.begin());
            all.pop_back();
        }
        const auto ends = h.Numbers(code + 1);
        all.insert(all.end(), ends.begin(), ends.end());
        return all;
    };
    const TDxfEntity& triangle = *hatches[0];
    EXPECT_EQ(triangle.First(62), std::to_string(dxf::DXFColourNumberOf(0x000080)));
    EXPECT_EQ(triangle.First(93), "3");
    const auto tx = corners(triangle, 10), ty = corners(triangle, 20);
    ASSERT_EQ(tx.size(), 6u);
    EXPECT_NEAR(*std::min_element(tx.begin(), tx.end()), 10, 0.05);
    EXPECT_NEAR(*std::max_element(tx.begin(), tx.end()), 60, 0.05);
    EXPECT_NEAR(*std::min_element(ty.begin(), ty.end()), -50, 0.05);
    EXPECT_NEAR(*std::max_element(ty.begin(), ty.end()), -10, 0.05);
    const TDxfEntity& circle = *hatches[1];
    const int mean = std::atoi(circle.First(62).c_str());
    EXPECT_NE(mean, dxf::DXFColourNumberOf(0x800000)); // not one end of the gradient
    EXPECT_NE(mean, 7);
    const auto cx = corners(circle, 10), cy = corners(circle, 20);
    ASSERT_FALSE(cx.empty());
    EXPECT_NEAR(*std::min_element(cx.begin(), cx.end()), 135, 0.1);
    EXPECT_NEAR(*std::max_element(cx.begin(), cx.end()), 175, 0.1);
    EXPECT_NEAR(*std::min_element(cy.begin(), cy.end()), -50, 0.1);
    EXPECT_NEAR(*std::max_element(cy.begin(), cy.end()), -10, 0.1);

    // The hatch lines of the rectangle stay between its sides.
    int hatchLines = 0;
    for (const TDxfEntity& e : entities) {
        if (e.Type != "LINE")
            continue;
        const double x1 = e.Number(10), x2 = e.Number(11), y1 = e.Number(20), y2 = e.Number(21);
        if (std::max(x1, x2) < 65 || std::min(x1, x2) > 125 || std::max(y1, y2) > -5)
            continue;
        ++hatchLines;
        EXPECT_GE(std::min(x1, x2), 70 - Tolerance) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_LE(std::max(x1, x2), 120 + Tolerance) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_GE(std::min(y1, y2), -50 - Tolerance);
        EXPECT_LE(std::max(y1, y2), -10 + Tolerance);
    }
    EXPECT_GT(hatchLines, 20);
}

// The height of the ink inside Region, in pixels.
int inkHeight(const QImage& image, const QRect& region)
{
    int top = INT_MAX, bottom = -1;
    for (int y = std::max(region.top(), 0); y <= std::min(region.bottom(), image.height() - 1); ++y)
        for (int x = std::max(region.left(), 0); x <= std::min(region.right(), image.width() - 1); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < 0 ? 0 : bottom - top + 1;
}

TEST_F(DxfExportFills, LibreCadPrintsEachFillTextAndWhiteBoxAsTheProgramDraws)
{
    const QString missing = LibreCadMissing();
    if (!missing.isEmpty())
        ORVANE_SKIP_MISSING() << missing.toStdString();
    const QString python = PythonWithEzdxf();
    if (python.isEmpty())
        ORVANE_SKIP_MISSING() << "no Python with ezdxf (python3-ezdxf) to audit the file";
    DrawFills();
    Export();
    const TEzdxfReport report = EzdxfReport(python, dir.filePath("drawing.dxf"));
    ASSERT_TRUE(report.Read) << report.Failure.toStdString();
    EXPECT_EQ(report.Errors, 0) << report.Messages.join("; ").toStdString();

    const QImage theirs = LibreCadPicture(dir.filePath("drawing.dxf"), dir.path(), 150);
    if (theirs.isNull())
        ORVANE_SKIP_MISSING() << "LibreCAD printed nothing (dxf2pdf cannot run here)";
    constexpr double perMM = 4;
    const QImage ours = OwnPicture(1);
    if (const QByteArray keep = qgetenv("ORVANE_DXF_PICTURES"); !keep.isEmpty()) {
        theirs.save(QString::fromLocal8Bit(keep) + "/librecad-fills.png");
        ours.save(QString::fromLocal8Bit(keep) + "/orvane-fills.png");
    }
    // Both pictures cut to their ink and brought to one width: the ink box
    // is that of the written figures (the picture lies inside it).
    const QRect ourBox = InkBox(ours), theirBox = InkBox(theirs);
    ASSERT_FALSE(ourBox.isEmpty());
    ASSERT_FALSE(theirBox.isEmpty());
    constexpr int width = 900;
    const QImage a = ours.copy(ourBox)
                         .scaledToWidth(width, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QImage b = theirs.copy(theirBox)
                         .scaledToWidth(width, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    EXPECT_NEAR(double(a.height()) / b.height(), 1, 0.03) << "the written figures cover another area";
    const double k = double(width) / ourBox.width();
    for (const TItem& item : Items) {
        SCOPED_TRACE(item.Name);
        const QRect region(int((item.Page.left() * perMM - ourBox.left()) * k) - 3,
                           int((item.Page.top() * perMM - ourBox.top()) * k) - 3,
                           int(item.Page.width() * perMM * k) + 6, int(item.Page.height() * perMM * k) + 6);
        const int ourHeight = inkHeight(a, region), theirHeight = inkHeight(b, region);
        EXPECT_NEAR(double(theirHeight) / std::max(ourHeight, 1), 1, 0.12)
            << ourHeight << " against " << theirHeight;
        if (item.Text)
            continue;
        const double ourInk = InkInside(a, b, region, 4, 1), theirInk = InkInside(b, a, region, 4, 1);
        RecordProperty(std::string(item.Name) + " ours_on_theirs", std::to_string(ourInk));
        RecordProperty(std::string(item.Name) + " theirs_on_ours", std::to_string(theirInk));
        EXPECT_GT(ourInk, 0.85);
        EXPECT_GT(theirInk, 0.85);
    }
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

    QTemporaryDir filledFolder;
    scenes::TDxfExportScene filled(30, filledFolder.path().toStdString(), true);
    filled.Export();
    filled.WriteList();
    const std::string withFills = read(filled.ExportPath());
    // A solid hatch for each triangle and circle, hatch lines for the rectangles.
    const auto counts = CountTypes(DxfEntities(withFills));
    EXPECT_EQ(counts.at("HATCH"), 20);
    EXPECT_GT(counts.at("LINE"), 10 * 4);
    EXPECT_EQ(withFills, read(filled.ListPath()));
}

} // namespace
} // namespace orvane::test
