// What the DXF export writes, read back through the program's own DXF
// import: one figure per case, exported through the drawing's export entry,
// then read by the import's reader and brought into a second drawing. The
// kinds the import knows come back with their points (to the recording's
// precision), layer and colour; the kinds it does not know are passed over
// without a message.

#include "DxfFixture.h"

#include "drawing/QVDrawing.h"
#include "formats/DxfWriter.h"
#include "formats/Formats.h"
#include "tests/support/RecordingDxf.h"
#include "figures/Layer.h"
#include "tests/support/DxfExportSupport.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <fstream>
#include <numbers>
#include <sstream>

namespace orvane::test {
namespace {

using namespace orvane::dxf;

// One device unit of the recording (25 units per DotsPerMilOrig pixel of a
// millimetre) and the writer's rounding, with room.
constexpr double Precision = 0.02; // mm

struct TReadBack {
    std::string Class;
    std::string Layer;
    TColor Colour = 0;
    int32_t ColourNumber = 0;
    std::vector<double> Numbers; // the entity's points and sizes in DXF units
};

class DxfRoundTrip : public DxfTest {
protected:
    DxfRoundTrip()
    {
        for (TQVDrawing* d : {&source, &target}) {
            d->SetGrids(false);
            d->SetWorkWidth(297);
            d->SetWorkHeight(210);
        }
    }

    std::string Export()
    {
        const std::string path = dir.filePath("round.dxf").toStdString();
        source.ExportAsDxf(path);
        return path;
    }
    static std::string Text(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every entity the import's reader made, on every layer.
    static std::vector<TReadBack> ReadBack(const TDXFObject& dxf)
    {
        std::vector<TReadBack> found;
        for (const auto& layer : dxf.Layers)
            for (const auto& list : layer->Lists)
                for (const auto& entity : list->Entities) {
                    // The model and paper space blocks every file defines.
                    if (dynamic_cast<const Block_*>(entity.get()))
                        continue;
                    TReadBack r{entity->ClassName(), layer->Name, entity->Colour, entity->ColourNumber, {}};
                    if (auto* line = dynamic_cast<const Line_*>(entity.get()))
                        r.Numbers = {line->Point.X, line->Point.Y, line->EndPoint.X, line->EndPoint.Y};
                    else if (auto* arc = dynamic_cast<const Arc_*>(entity.get()))
                        r.Numbers = {arc->Point.X, arc->Point.Y, arc->Radius, arc->StartAngle, arc->EndAngle};
                    else if (auto* circle = dynamic_cast<const Circle_*>(entity.get()))
                        r.Numbers = {circle->Point.X, circle->Point.Y, circle->Radius};
                    else if (auto* point = dynamic_cast<const Point_*>(entity.get()))
                        r.Numbers = {point->Point.X, point->Point.Y};
                    found.push_back(r);
                }
        return found;
    }

    TFormatOverride registered{DxfFileFormat()};
    QTemporaryDir dir;
    TQVDrawing source, target;
};

// The export's figure kinds written by the writer (coordinates in
// hundredths, as the drawing's export sets it), each on its own layer with
// its own colour, read back by the import's reader.
TEST_F(DxfRoundTrip, EveryExportFigureKindReadsBackOrIsPassedOver)
{
    TDXFExportParts parts{{P(1000, 2000), P(3000, 2500), P(5000, 2000), P(7000, 2600)}};
    struct Case {
        const char* Layer;
        int Colour;
        std::function<void(TDXFWriter&, TDXFExportData&)> Add;
        // The reader's class and what it holds (millimetres, radians); empty:
        // a kind the import does not know, passed over.
        std::string Class;
        std::vector<double> Numbers;
    };
    const Case cases[] = {
        {"Lines", 1, [](TDXFWriter& w, TDXFExportData& d) {
             d.Point1 = P(1234, 5678);
             d.Point2 = P(-250, 75);
             w.AddLine(d);
         }, "Line_", {12.34, 56.78, -2.5, 0.75}},
        {"Points", 2, [](TDXFWriter& w, TDXFExportData& d) {
             d.Point1 = P(4321, -1000);
             w.AddPixel(d);
         }, "Point_", {43.21, -10}},
        {"Circles", 3, [](TDXFWriter& w, TDXFExportData& d) {
             d.Point1 = P(15000, -4000);
             d.Radius = 2000;
             d.EndAngle = 360;
             w.AddCircle(d);
         }, "Circle_", {150, -40, 20}},
        {"Arcs", 5, [](TDXFWriter& w, TDXFExportData& d) {
             d.Point1 = P(15000, -10000);
             d.Radius = 2000;
             d.StartAngle = 30;
             d.EndAngle = 120;
             w.AddArc(d);
         }, "Arc_", {150, -100, 20, std::numbers::pi / 6, 2 * std::numbers::pi / 3}},
        {"Ellipses", 6, [](TDXFWriter& w, TDXFExportData& d) {
             d.Point1 = P(22000, -4000);
             d.Point2 = P(3000, 0);
             d.Radius = 0.5f;
             d.EndAngle = 360;
             w.AddEllipse(d);
         }, "", {}},
        {"EllipticArcs", 4, [](TDXFWriter& w, TDXFExportData& d) {
             d.Kind = 1;
             d.Point1 = P(22000, -4000);
             d.Point2 = P(3000, 0);
             d.Radius = 0.5f;
             d.StartAngle = 0;
             d.EndAngle = 90;
             w.AddArc(d);
         }, "", {}},
        {"Polylines", 7, [&](TDXFWriter& w, TDXFExportData& d) {
             d.Parts = &parts;
             d.PartCount = 1;
             w.AddPolyline(d, 0);
         }, "", {}},
        {"Splines", 8, [&](TDXFWriter& w, TDXFExportData& d) {
             d.Parts = &parts;
             d.PartCount = 1;
             w.AddPolyBezier(d, 0);
         }, "", {}},
        {"Rectangles", 9, [](TDXFWriter& w, TDXFExportData& d) {
             d.Point1 = P(1000, -1000);
             d.Point2 = P(3000, -2000);
             w.AddRectangle(d);
         }, "", {}},
        {"Hatches", 30, [&](TDXFWriter& w, TDXFExportData& d) {
             d.Parts = &parts;
             d.PartCount = 1;
             d.BrushHatch = 2;
             w.AddHatch(d);
         }, "", {}},
        {"Texts", 250, [](TDXFWriter& w, TDXFExportData& d) {
             d.Text = "{\\fArial|i0|b0;Orvane}";
             d.Point1 = P(1000, -9000);
             d.TextWidth = 600;
             d.TextHeight = 500;
             w.AddMText(d);
         }, "", {}},
    };
    // One file with every kind, and one file per kind.
    TDXFWriter all;
    all.Hundredths = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Layer);
        TDXFWriter one;
        one.Hundredths = true;
        for (TDXFWriter* w : {&one, &all}) {
            w->Layers.push_back(TDXFExportLayer{c.Layer});
            w->CurrentLayerName = c.Layer;
            TDXFExportData d;
            d.ColourNumber = c.Colour;
            c.Add(*w, d);
        }
        const std::string text = SavedText(one);
        ASSERT_EQ(DxfEntities(text).size(), 1u) << "the writer wrote one entity";
        const auto back = ReadBack(*Read(text));
        if (c.Class.empty()) {
            EXPECT_TRUE(back.empty()) << back.front().Class;
            continue;
        }
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].Class, c.Class);
        EXPECT_EQ(back[0].Layer, c.Layer);
        EXPECT_EQ(back[0].ColourNumber, c.Colour);
        EXPECT_EQ(back[0].Colour, DxfColour(c.Colour));
        ASSERT_EQ(back[0].Numbers.size(), c.Numbers.size());
        for (size_t i = 0; i < c.Numbers.size(); ++i)
            EXPECT_NEAR(back[0].Numbers[i], c.Numbers[i], 1e-5) << "value " << i;
    }
    // Together: the known kinds each on their own layer, nothing else, and
    // no reading problem to report.
    const auto back = ReadBack(*Read(SavedText(all)));
    std::vector<std::pair<std::string, std::string>> found;
    for (const TReadBack& r : back)
        found.emplace_back(r.Layer, r.Class);
    const std::vector<std::pair<std::string, std::string>> known = {
        {"Lines", "Line_"}, {"Points", "Point_"}, {"Circles", "Circle_"}, {"Arcs", "Arc_"}};
    EXPECT_EQ(found, known);
    EXPECT_TRUE(Messages().empty());
}

// A drawing exported through the drawing's own export entry and imported
// into a second drawing: the figures the import knows come back with their
// sizes and colours; those it does not know leave no trace, and the user is told
// that nothing came in.
TEST_F(DxfRoundTrip, ADrawingExportedAndImportedKeepsWhatTheImportKnows)
{
    struct Case {
        const char* Name;
        std::function<void(TQVDrawing&)> Draw;
        // The reader's class (empty: passed over), its colour and numbers
        // (page millimetres, Y downwards from the top of the page).
        std::string Class;
        TColor Colour;
        std::vector<double> Numbers;
    };
    const Case cases[] = {
        {"line", [](TQVDrawing& d) { d.Line(0, 10, 20, 110, 70, 1, 0, clRed, 0, false); }, "Line_", clRed,
         {10, 20, 110, 70}},
        {"dashed line", [](TQVDrawing& d) { d.Line(0, 10, 20, 110, 20, 1, 1, clBlue, 0, false); }, "Line_",
         clBlue, {10, 20, 110, 20}},
        {"circle", [](TQVDrawing& d) { d.AddCircleFigure(0, 150, 40, 20, 1, 0, clBlue, 1, clWhite, false); },
         "Circle_", clBlue, {150, 40, 20}},
        // Curves are drawn as Bezier paths: splines, which the import does not read.
        {"arc",
         [](TQVDrawing& d) { d.Arc(0, 150, 100, 20, 0, std::numbers::pi / 2, 1, 0, clLime, 1, clWhite, 0, false); },
         "", 0, {}},
        {"ellipse", [](TQVDrawing& d) { d.Ellipse(0, 220, 40, 30, 15, 0, 1, 0, clBlack, 1, clWhite, false); }, "",
         0, {}},
        {"polyline",
         [](TQVDrawing& d) {
             d.AddPolylineFigure(0, {DoublePoint(10, 30), DoublePoint(60, 40), DoublePoint(100, 30)}, 1, 0, clBlack,
                                 0, 1, clWhite, false, false);
         },
         "", 0, {}},
        {"rectangle", [](TQVDrawing& d) { d.Rectangle(0, 40, 50, 60, 70, 1, 0, clBlack, 1, clWhite, false); }, "", 0,
         {}},
        {"text", [](TQVDrawing& d) { d.TextOut(0, 10, 90, 0, 5, 1, "Orvane", "DejaVu Sans", 0, clBlack, false); },
         "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        source.Clear(0);
        c.Draw(source);
        const std::string path = Export();
        const auto back = ReadBack(TDXFObject(path));
        if (c.Class.empty()) {
            EXPECT_TRUE(back.empty()) << back.front().Class;
            const size_t said = Messages().size();
            dialogs->AnswerMessage(IDOK);
            EXPECT_FALSE(target.ImportDXF(path, true, true));
            EXPECT_EQ(target.FigureCount(), 0);
            // The file reads without a problem; the one thing said is that
            // nothing came in.
            ASSERT_EQ(Messages().size(), said + 1);
            EXPECT_EQ(Messages().back(), SDXFNothingImported);
            continue;
        }
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].Class, c.Class);
        EXPECT_EQ(back[0].Layer, "0");
        EXPECT_EQ(back[0].Colour, c.Colour);
        // The file's Y runs up from the page's top edge.
        ASSERT_EQ(back[0].Numbers.size(), c.Numbers.size());
        for (size_t i = 0; i < c.Numbers.size(); ++i) {
            const bool y = c.Class != "Circle_" || i < 2 ? i % 2 == 1 : false;
            EXPECT_NEAR(back[0].Numbers[i], y ? -c.Numbers[i] : c.Numbers[i], Precision) << "value " << i;
        }
        // Into the second drawing, one layer per DXF layer.
        const int layers = target.LayerCount();
        ASSERT_TRUE(target.ImportDXF(path, true, true));
        ASSERT_EQ(target.FigureCount(), 1);
        EXPECT_EQ(target.LayerCount(), layers + 1);
        EXPECT_EQ(target.GetLayerName(layers), "0");
        TFigure* figure = target.FigureAt(0);
        EXPECT_EQ(figure->Layer, target.LayerAt(layers));
        EXPECT_EQ(figure->PenColor, c.Colour);
        TDoubleRect box;
        figure->GetExtentRect(box);
        if (c.Class == "Line_") {
            EXPECT_NEAR(box.Right - box.Left, std::abs(c.Numbers[2] - c.Numbers[0]), Precision);
            EXPECT_NEAR(box.Bottom - box.Top, std::abs(c.Numbers[3] - c.Numbers[1]), Precision);
        } else {
            EXPECT_NEAR(box.Right - box.Left, 2 * c.Numbers[2], 2 * Precision);
        }
        for (const std::string& said : Messages())
            EXPECT_EQ(said, SDXFNothingImported);
        target.Clear(0);
        target.DeleteAllUserLayers();
    }
}

} // namespace
} // namespace orvane::test
