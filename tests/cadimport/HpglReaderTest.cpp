// The plot-file reader: HP-GL/2 scripts, PJL lines and escapes into the CAD
// model, and PCL rasters written by our own encoders.

#include "platform/ReadBudget.h"
#include "platform/Stream.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Hatch.h"
#include "plugins/cadimport/HpglReader.h"
#include "plugins/cadimport/RasterPicture.h"
#include "plugins/cadimport/Text.h"
#include "tests/support/PlotFileWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>

namespace orvane::cad {
namespace {

using namespace orvane::test;

// Feeds plot text built in memory to the plot reader and checks the entities, reader state and
// raster pixels that come out. LoadPlot runs the whole load and hands back the converter with its
// model; TReadPlot keeps the reader itself alive for values such as paper size, resolution and
// rotation. The script cases share one test body, each bringing its own script and check. The
// raster tests encode rows, wrap them in PCL escapes and compare the picture RasterOf finds in the
// model, while two of them call the row decoder directly. Entity counts matter throughout, because
// they show where the reading stopped or what was skipped.
void NoDraw(void*, TEntity&) {}

TMemoryStream StreamOf(const std::string& text)
{
    return TMemoryStream(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TConverterRef LoadPlot(const std::string& text)
{
    TConverterRef c(new THPGLConverter);
    // The hook has to be set before LoadHPGL, which creates the entities. They get a draw handler
    // that does nothing, as these tests look at the model and not at a canvas.
    c->OnCreate = [](TConverter&, TEntity& e) { e.OnDraw = NoDraw; };
    TMemoryStream stream = StreamOf(text);
    LoadHPGL(*c, stream);
    return c;
}

int EntityCount(TConverter& c) { return c.SectionCount(TConverter::siEntities); }

template <typename T>
T* As(TConverter& c, int index)
{
    // An index past the end gives null, as does an entity of another class, so a caller can assert
    // on the pointer instead of reaching beyond the section.
    if (index >= EntityCount(c))
        return nullptr;
    return dynamic_cast<T*>(c.Entity(index));
}

// The reader itself, for the state a plot leaves.
struct TReadPlot {
    // Members are built in the order they are declared, not the order written here. Model and
    // Stream must stay declared above Reader, which takes both in its constructor.
    explicit TReadPlot(const std::string& text) : Stream(StreamOf(text)), Reader(*Model, &Stream)
    {
        Reader.Read();
    }
    TConverterRef Model{new THPGLConverter};
    TMemoryStream Stream;
    THPGLReader Reader;
};

void ExpectPoint(const TPoint& p, double x, double y, double tolerance = 1e-3)
{
    EXPECT_NEAR(p.X, x, tolerance);
    EXPECT_NEAR(p.Y, y, tolerance);
}

// Name becomes part of the test's name, so it must be unique in the table and hold only letters,
// digits and underscores, as GoogleTest demands. Check gets the loaded converter and makes all the
// assertions of its case.
struct TScriptCase {
    const char* Name;
    std::string Script;
    std::function<void(TConverter&)> Check;
};

class HpglScript : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(HpglScript, GivesTheModel)
{
    TConverterRef c = LoadPlot(GetParam().Script);
    GetParam().Check(*c);
}

const TScriptCase ScriptCases[] = {
    {"PenDownPairsMakeOnePolylineOnPage01", "IN;SP1;PU0,0;PD1000,0,1000,1000;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 1);
         auto* poly = As<TPolyline>(c, 0);
         ASSERT_NE(poly, nullptr);
         // The pen position counts as the first vertex: (0,0) from PU and then the two pairs of PD
         // make 3.
         ASSERT_EQ(poly->VertexCount(), 3);
         ExpectPoint(poly->VertexPoint(0), 0, 0);
         ExpectPoint(poly->VertexPoint(1), 1000, 0);
         ExpectPoint(poly->VertexPoint(2), 1000, 1000);
         ASSERT_NE(poly->Layer, nullptr);
         EXPECT_EQ(poly->Layer->Name, "Page01");
         int32_t color = 0;
         ASSERT_TRUE(poly->OwnColor(color));
         EXPECT_EQ(color, clDefaultColor);
         // No PW in the script, so this is the pen width the reader starts with.
         EXPECT_FLOAT_EQ(poly->PenLine->LineWeight, 0.35f);
     }},
    {"PenDownSinglePairMakesALine", "IN;PU10,20;PD30,40;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 1);
         auto* line = As<TLine>(c, 0);
         ASSERT_NE(line, nullptr);
         // One pair after PD must give a plain line, not a polyline with two vertices. The polygon
         // code has to handle both kinds.
         EXPECT_EQ(dynamic_cast<TPolyline*>(c.Entity(0)), nullptr);
         ExpectPoint(line->Point1, 10, 20);
         ExpectPoint(line->Point2, 30, 40);
     }},
    {"ArcOfPlus90EndsAtTheTop", "IN;PU100,0;AA0,0,90;PD0,0;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 2);
         auto* arc = As<TArc>(c, 0);
         ASSERT_NE(arc, nullptr);
         // AA gives the centre (0,0), and the pen at (100,0) gives radius 100 and start angle 0.
         // The sweep of 90 then ends at (0,100).
         EXPECT_NEAR(arc->StartAngle, 0, 1e-4);
         EXPECT_NEAR(arc->EndAngle, 90, 1e-4);
         EXPECT_NEAR(arc->Radius, 100, 1e-3);
         // The next line starts where the arc left the pen.
         ExpectPoint(As<TLine>(c, 1)->Point1, 0, 100, 1e-2);
     }},
    {"ArcOfMinus90IsStoredCounterClockwise", "IN;PU100,0;AA0,0,-90;PD0,0;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 2);
         auto* arc = As<TArc>(c, 0);
         ASSERT_NE(arc, nullptr);
         // A sweep of -90 from angle 0 runs clockwise to -90. The entity holds the same arc with
         // its ends swapped, -90 to 0, but the pen must still end where the plot moved it, at
         // (0,-100).
         EXPECT_NEAR(arc->StartAngle, -90, 1e-4);
         EXPECT_NEAR(arc->EndAngle, 0, 1e-4);
         ExpectPoint(As<TLine>(c, 1)->Point1, 0, -100, 1e-2);
     }},
    {"ArcWithTwoNumbersEndsTheReading", "IN;PU0,0;PD5,5;AA0,0;PD100,100;CI50;",
     [](TConverter& c) {
         // AA needs a centre and a sweep. With two numbers the reading stops there, so neither the
         // PD nor the CI after it adds an entity, and the line drawn before is kept.
         ASSERT_EQ(EntityCount(c), 1);
         EXPECT_NE(As<TLine>(c, 0), nullptr);
     }},
    {"CircleWithoutRadiusEndsTheReading", "IN;PU0,0;CI;PD1,1;", [](TConverter& c) { EXPECT_EQ(EntityCount(c), 0); }},
    {"TwoPagesShowTheFirstOnly", "IN;PG;PG;PU0,0;PD10,10;",
     [](TConverter& c) {
         TLayer* page1 = c.GetLayer("Page01");
         TLayer* page2 = c.GetLayer("Page02");
         EXPECT_TRUE(page1->GetVisible());
         EXPECT_FALSE(page1->Hidden());
         EXPECT_FALSE(page2->GetVisible());
         EXPECT_TRUE(page2->Hidden());
         ASSERT_EQ(EntityCount(c), 1);
         // The line comes after the second PG, so it belongs to the hidden page and is still in
         // the model: hiding a page does not drop its entities.
         EXPECT_EQ(c.Entity(0)->Layer, page2);
     }},
    {"LabelEndsAtTheDefinedTerminator", "IN;DT*;PU0,0;LBABC*;PD1,1;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 2);
         auto* text = As<TText>(c, 0);
         ASSERT_NE(text, nullptr);
         // DT* makes the asterisk end the label. It is not part of the text, and the PD after it
         // is read as a command again.
         EXPECT_EQ(text->Text, "ABC");
         EXPECT_NEAR(text->Height, 162.28, 1e-3);
     }},
    {"HeaderIsSkipped", "##HDI START\nPU0,0;PD9,9;\n##HDI END\nIN;PU0,0;PD1,2;",
     [](TConverter& c) {
         // The header holds a pen-down move of its own, so a header read as plot data would show
         // up as a second line.
         ASSERT_EQ(EntityCount(c), 1);
         ExpectPoint(As<TLine>(c, 0)->Point2, 1, 2);
     }},
    {"MetafileHeaderIsSkipped", "BEGMF PD9,9; ENDMFIN;PU0,0;PD3,4;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 1);
         ExpectPoint(As<TLine>(c, 0)->Point2, 3, 4);
     }},
    {"PenColoursByNumberAndByChannels", "IN;PC1,0,0,0;PC2,255,0,0;SP1;PU0,0;PD1,1;SP2;PD2,2;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 2);
         int32_t color = 0;
         c.Entity(0)->OwnColor(color);
         EXPECT_EQ(color, clDefaultColor);
         c.Entity(1)->OwnColor(color);
         // Colours keep red in the lowest byte, so 255,0,0 is 0x0000FF. Black as given for pen 1
         // becomes the default colour instead of a fixed one.
         EXPECT_EQ(color, 0x0000FF);
     }},
    {"PenColourChannelsAreClamped", "IN;PC3,300,-5,128;SP3;PU0,0;PD1,1;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 1);
         int32_t color = 0;
         c.Entity(0)->OwnColor(color);
         // Red and green cut to 255 and 0, not spilling into the next channel.
         EXPECT_EQ(color, 0x8000FF);
     }},
    {"PenWidthSetsTheLineWeight", "IN;SP2;PW0.5;PU0,0;PD1,1,2,2;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 1);
         EXPECT_FLOAT_EQ(As<TPolyline>(c, 0)->PenLine->LineWeight, 0.5f);
     }},
    {"UnknownCommandsAndLowerCaseAreSkipped", "IN;ZZ1,2,3;pd5,5;PU0,0;PD7,7;",
     [](TConverter& c) {
         // ZZ with its numbers and the lower-case pd are both passed over without ending the
         // reading. Were pd taken as PD, there would be another line to (5,5).
         ASSERT_EQ(EntityCount(c), 1);
         ExpectPoint(As<TLine>(c, 0)->Point2, 7, 7);
     }},
    {"BadNumberKeepsWhatCameBefore", "IN;PU0,0;PD1,1;PD1-2,3;PD4,4;",
     [](TConverter& c) { EXPECT_EQ(EntityCount(c), 1); }},
    {"ScaledUserUnits", "IN;IP0,0,1000,2000;SC0,10,0,10;PU0,0;PD10,10;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 1);
         // SC lays user units 0 to 10 over the IP rectangle, so one unit is 100 plotter units in X
         // and 200 in Y, and (10,10) lands on (1000,2000).
         ExpectPoint(As<TLine>(c, 0)->Point2, 1000, 2000);
     }},
    {"RelativePlotting", "IN;PU100,100;PR;PD10,0,0,10;",
     [](TConverter& c) {
         auto* poly = As<TPolyline>(c, 0);
         ASSERT_NE(poly, nullptr);
         // Each pair after PR is added to the point before it: (100,100), then (110,100), then
         // (110,110).
         ExpectPoint(poly->VertexPoint(2), 110, 110);
     }},
    {"RotatedPlot", "IN;RO90;PU0,0;PD10,20;",
     [](TConverter& c) { ExpectPoint(As<TLine>(c, 0)->Point2, -20, 10); }},
    {"RectanglesAndBezier", "IN;PU10,10;EA20,30;RR5,5;BZ10,10,20,20,30,10;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 3);
         auto* edge = As<TPolyline>(c, 0);
         ASSERT_NE(edge, nullptr);
         EXPECT_TRUE(edge->Closed);
         ASSERT_EQ(edge->VertexCount(), 4);
         ExpectPoint(edge->VertexPoint(1), 20, 10);
         ExpectPoint(edge->VertexPoint(2), 20, 30);
         auto* solid = As<TSolid>(c, 1);
         ASSERT_NE(solid, nullptr);
         // RR5,5 is measured from the pen. The corner (15,15) shows that EA left the pen at
         // (10,10) and did not move it to the far corner.
         ExpectPoint(solid->Point4, 15, 15);
         // The curve from the pen through its control points, sampled.
         auto* curve = As<TPolyline>(c, 2);
         ASSERT_NE(curve, nullptr);
         // One segment is sampled in 16 steps, which gives 17 points with both ends. Vertex 8 is
         // the middle, where X is (10 + 3*10 + 3*20 + 30) / 8 = 16.25 and Y is (10 + 3*10 + 3*20 +
         // 10) / 8 = 13.75.
         ASSERT_EQ(curve->VertexCount(), 17);
         ExpectPoint(curve->VertexPoint(0), 10, 10);
         ExpectPoint(curve->VertexPoint(8), 16.25, 13.75);
         ExpectPoint(curve->VertexPoint(16), 30, 10);
     }},
    {"RelativeBezierSegmentsStartWhereTheLastEnded", "IN;PU10,10;BR0,10,10,10,10,0,0,-10,-10,-10,-10,0;PD0,0;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 2);
         auto* curve = As<TPolyline>(c, 0);
         // Two segments of 16 steps share the point between them: 16 + 16 + 1 = 33.
         ASSERT_EQ(curve->VertexCount(), 33);
         // Offsets count from the start of their own segment. The first runs from (10,10) to
         // (20,10), and the second adds its last offset (-10,0) to that and returns to (10,10),
         // where the next line must start.
         ExpectPoint(curve->VertexPoint(16), 20, 10);
         ExpectPoint(curve->VertexPoint(8), 15, 17.5);
         ExpectPoint(curve->VertexPoint(32), 10, 10);
         ExpectPoint(As<TLine>(c, 1)->Point1, 10, 10);
     }},
    {"PunctuationAndTabsSeparateNumbers", "IN;PU0,0;PD:\r\n1000,0:1000\t1000;PU;PD2000,2000;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 2);
         auto* poly = As<TPolyline>(c, 0);
         ASSERT_NE(poly, nullptr);
         // Colon, tab and line end all count as separators, so PD has two whole pairs, and with
         // the pen position there are 3 vertices.
         ASSERT_EQ(poly->VertexCount(), 3);
         ExpectPoint(poly->VertexPoint(2), 1000, 1000);
         ExpectPoint(As<TLine>(c, 1)->Point2, 2000, 2000);
     }},
    {"LabelsTakeTheirDirectionSizeAndLines", "IN;DI1,1;SR2,3;PU100,0;LBAB\r\nCD\x03SI0.5,1;DI;RO90;PU0,0;LBE\x03",
     [](TConverter& c) {
         // The line break inside the first label splits it into two texts, and the label after
         // RO90 is the third.
         ASSERT_EQ(EntityCount(c), 3);
         // 3 per cent of the 10160 units from P1 to P2 in Y, at 45 degrees.
         auto* first = As<TText>(c, 0);
         ASSERT_NE(first, nullptr);
         EXPECT_EQ(first->Text, "AB");
         EXPECT_NEAR(first->Height, 304.8, 1e-3);
         EXPECT_NEAR(first->Rotation, 45, 1e-4);
         ExpectPoint(first->Point, 100, 0);
         // The next line one cell (twice the height) further, across the
         // direction.
         auto* second = As<TText>(c, 1);
         EXPECT_EQ(second->Text, "CD");
         ExpectPoint(second->Point, 100 + 609.6 * std::sqrt(0.5), -609.6 * std::sqrt(0.5));
         // A turned plot turns its labels: 1 cm high, upwards.
         auto* turned = As<TText>(c, 2);
         EXPECT_NEAR(turned->Height, 400, 1e-3);
         // DI without numbers puts the direction back to level, so the 90 comes from RO alone. A
         // direction left over from DI1,1 would add its 45.
         EXPECT_NEAR(turned->Rotation, 90, 1e-4);
     }},
    {"PolygonFillsAndEdges", "IN;PU0,0;PM0;PD100,0,100,100,0,100,0,0;PM1;PU20,20;PD40,20,40,40,20,20;PM2;FP;EP;",
     [](TConverter& c) {
         // FP gives one hatch for the whole polygon and EP one outline for each of the two
         // subpolygons. Defining the polygon adds nothing to the model by itself.
         ASSERT_EQ(EntityCount(c), 3);
         auto* hatch = As<THatch>(c, 0);
         ASSERT_NE(hatch, nullptr);
         EXPECT_TRUE(hatch->SolidFill);
         ASSERT_EQ(hatch->Paths.size(), 2u);
         EXPECT_EQ(hatch->Paths[0].size(), 5u);
         // The first path has the pen's starting point and four pairs, 5 in all. The second has
         // just its three pairs: the point of the pen-up move is left out, and the last pair comes
         // back to it at (20,20).
         EXPECT_EQ(hatch->Paths[1].size(), 3u);
         EXPECT_EQ(hatch->Paths[0][0].Kind, THatchEdge::ekLine);
         // One closed outline per subpolygon.
         EXPECT_TRUE(As<TPolyline>(c, 1)->Closed);
         EXPECT_TRUE(As<TPolyline>(c, 2)->Closed);
     }},
    // Plots often draw a polygon one vertex per pen-down command: lines,
    // which fill and edge as the polylines do.
    {"PolygonOfOneVertexPerCommand",
     "IN;PU0,0;PM0;PD100,0;PD100,100;PD0,100;PD0,0;PM1;PU20,20;PD40,20;PD40,40;PD20,20;PM2;FP;EP;",
     [](TConverter& c) {
         ASSERT_EQ(EntityCount(c), 3);
         auto* hatch = As<THatch>(c, 0);
         ASSERT_NE(hatch, nullptr);
         ASSERT_EQ(hatch->Paths.size(), 2u);
         // Each line brings both its ends, so four lines give 8 points and the corners between
         // them occur twice.
         EXPECT_EQ(hatch->Paths[0].size(), 8u);
         EXPECT_EQ(hatch->Paths[1].size(), 5u);
         // The second path has 3 lines with 6 ends, less the pen-up point (20,20), which leaves 5.
         // It therefore starts at X 40 and ends at (20,20).
         EXPECT_FLOAT_EQ(hatch->Paths[1][0].X, 40);
         EXPECT_FLOAT_EQ(hatch->Paths[1][4].Y, 20);
         auto* outer = As<TPolyline>(c, 1);
         ASSERT_NE(outer, nullptr);
         EXPECT_TRUE(outer->Closed);
         EXPECT_EQ(outer->VertexCount(), 8);
         EXPECT_NE(As<TPolyline>(c, 2), nullptr);
     }},
    {"EscapesAndPjlBetweenCommands",
     "\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=HPGL2\r\n\x1b" "E\x1b%1BIN;PU0,0;PD1,1;\x1b%0A\x1b*rC\x1b%1BPD2,2;",
     [](TConverter& c) {
         // The PJL lines, the reset and the raster end between the two plot parts add no entities,
         // and the second part draws without a new IN.
         ASSERT_EQ(EntityCount(c), 2);
         ExpectPoint(As<TLine>(c, 1)->Point2, 2, 2);
     }},
};

INSTANTIATE_TEST_SUITE_P(Plots, HpglScript, ::testing::ValuesIn(ScriptCases),
                         [](const ::testing::TestParamInfo<TScriptCase>& info) { return info.param.Name; });

TEST(HpglReader, PjlPaperWidthTurnsTheDefaultPage)
{
    TReadPlot plot("@PJL SET PAPERWIDTH=5100\n");
    EXPECT_FLOAT_EQ(plot.Reader.PaperWidth, float(5100 * 1.411));
    // 5100 * 1.411 = 7196.1. The line above compares at float precision, this one guards the
    // factor itself.
    EXPECT_NEAR(plot.Reader.PaperWidth, 7196.1, 1e-2);
    EXPECT_EQ(plot.Reader.Rotation, 90);
}

TEST(HpglReader, LaterInRestoresWhatPjlSet)
{
    TReadPlot plot("@PJL SET PAPERWIDTH=5100\n@PJL SET RESOLUTION=600\nIN;");
    // These are the values IN sets, whatever PJL said before it. Without the IN the width would be
    // 7196.1, the resolution 600 and the rotation 90.
    EXPECT_FLOAT_EQ(plot.Reader.PaperWidth, 8128);
    EXPECT_FLOAT_EQ(plot.Reader.PaperHeight, 10160);
    EXPECT_EQ(plot.Reader.Resolution, 96);
    EXPECT_EQ(plot.Reader.Rotation, 0);
}

TEST(HpglReader, PjlResolutionAndBrokenValues)
{
    TReadPlot plot("@PJL SET RESOLUTION=600\n@PJL SET PAPERLENGTH=1,5\n");
    EXPECT_EQ(plot.Reader.Resolution, 600);
    // There are 1016 units to the inch, so at 600 dots per inch one dot is about 1.693 units. It
    // must follow each change of the resolution.
    EXPECT_NEAR(plot.Reader.UnitsPerDot, 1016.0 / 600, 1e-5);
    // "1,5" is no whole number, so the height keeps its default. The resolution set by the line
    // before it stays in force.
    EXPECT_FLOAT_EQ(plot.Reader.PaperHeight, 10160);
}

TEST(HpglReader, RotationSumsWrapAround)
{
    struct {
        const char* Script;
        // RO adds to the rotation already there, and the sum is brought into 0 to 359: 270 + 180 =
        // 450 gives 90, -90 gives 270, and 90 + 270 = 360 gives 0.
        int Rotation;
    } const cases[] = {{"RO450;", 90}, {"RO270;RO180;", 90}, {"RO-90;", 270}, {"RO90;RO270;", 0}};
    for (const auto& k : cases) {
        TReadPlot plot(k.Script);
        EXPECT_EQ(plot.Reader.Rotation, k.Rotation) << k.Script;
    }
}

TEST(HpglReader, BeginPlotCollectsTheName)
{
    TReadPlot plot("BP1,\"My;Plot\",5;PU0,0;");
    // The semicolon inside the quotes belongs to the name. Outside them it would end the command.
    EXPECT_EQ(plot.Reader.PictureName, "My;Plot");
}

TEST(HpglReader, EncodedPolylineDrawsWithPenUpsAndAbsolutePoints)
{
    // "<" lifts the pen for the next pair and "=" makes that pair absolute, so the pen goes to
    // (100,100) without drawing. The pairs after it are relative again: (50,0), then (0,-50). "7"
    // switches to the seven-bit number form, which the encoder is asked for with true, and (-25,0)
    // ends at (125,50).
    const std::string pe = "PE" + std::string("<=") + EncodePENumber(100) + EncodePENumber(100) + EncodePENumber(50) +
                           EncodePENumber(0) + EncodePENumber(0) + EncodePENumber(-50) + "7" +
                           EncodePENumber(-25, true) + EncodePENumber(0, true) + ";";
    TConverterRef c = LoadPlot("IN;" + pe + "PD0,0;");
    ASSERT_EQ(EntityCount(*c), 2);
    auto* poly = As<TPolyline>(*c, 0);
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->VertexCount(), 4);
    ExpectPoint(poly->VertexPoint(0), 100, 100);
    ExpectPoint(poly->VertexPoint(1), 150, 100);
    ExpectPoint(poly->VertexPoint(2), 150, 50);
    ExpectPoint(poly->VertexPoint(3), 125, 50);
    // The pen stays at the last point.
    ExpectPoint(As<TLine>(*c, 1)->Point1, 125, 50);
}

TEST(HpglReader, EncodedNumberBeyond32BitsEndsTheReading)
{
    // 2^33 needs more than 32 bits.
    const std::string big = EncodePENumber(int64_t(1) << 33);
    // The 5 is only half a pair, so it draws nothing before the oversized number stops the
    // reading. The line before PE stays, the one after it is not reached.
    TConverterRef c = LoadPlot("IN;PU0,0;PD1,1;PE" + EncodePENumber(5) + big + ";PU0,0;PD2,2;");
    ASSERT_EQ(EntityCount(*c), 1);
    ExpectPoint(As<TLine>(*c, 0)->Point2, 1, 1);
}

TEST(HpglReader, EntitiesKeepTheirSourceText)
{
    // Each entity holds the text since the one before it.
    const std::string script = "IN;PU0,0;PD5,5;PD6,6;";
    TConverterRef c = LoadPlot(script);
    ASSERT_EQ(EntityCount(*c), 2);
    EXPECT_EQ(c->Text, script);
    // TextEnd is one past the last character, so the length is the plain difference. The first
    // entity takes the 15 characters up to and including its semicolon, and the second starts at
    // 15.
    const auto source = [&](TEntity* e) { return c->Text.substr(e->TextStart, e->TextEnd - e->TextStart); };
    EXPECT_EQ(source(c->Entity(0)), "IN;PU0,0;PD5,5;");
    EXPECT_EQ(source(c->Entity(1)), "PD6,6;");
}

TEST(HpglReader, ModelHasTheTreeOfADrawing)
{
    TConverterRef c = LoadPlot("IN;PU0,0;PD5,5;");
    EXPECT_EQ(c->TablesSection()->Name, "TABLES");
    EXPECT_EQ(c->BlocksSection()->Name, "BLOCKS");
    EXPECT_EQ(c->EntitiesSection()->Name, "ENTITIES");
    ASSERT_NE(c->Layers, nullptr);
    EXPECT_EQ(c->Layers->Name, "LAYERS");
    ASSERT_NE(c->LTypes, nullptr);
    ASSERT_NE(c->Styles, nullptr);
    const TBox box = c->Layout(0)->Box;
    // Widened by half the pen's 0.35 width.
    EXPECT_NEAR(box.Right, 5, 0.2);
    EXPECT_NEAR(box.Top, 5, 0.2);
}

TEST(HpglReader, FillsStopCopyingTheBufferAtTheReadsBound)
{
    // 999 pairs after the pen: polylines of 1000 points, filled over and
    // over again from a few bytes each.
    std::string script = "IN;PU0,0;PM0;PD";
    for (int k = 0; k < 999; ++k)
        script += (k ? "," : "") + std::to_string(k % 7) + "," + std::to_string(k % 5);
    script += ";PM2;";
    // Each FP copies the polygon's 1000 points, so this many fills use up the bound. The 50 more
    // written below must add no hatch and must not end the reading either.
    const int64_t fills = MaxPolygonCopyPoints / 1000;
    for (int64_t k = 0; k < fills + 50; ++k)
        script += "FP;";
    script += "PU0,0;PD1,1;";
    TConverterRef c = LoadPlot(script);
    // Every fill within the bound, and the line after the last one.
    ASSERT_EQ(EntityCount(*c), fills + 1);
    EXPECT_NE(As<TLine>(*c, int(fills)), nullptr);
}

// ---- PCL rasters ----

TBytes Row(std::initializer_list<int> bytes)
{
    TBytes row;
    for (int b : bytes)
        row.push_back(uint8_t(b));
    return row;
}

QImage RasterOf(TConverter& c)
{
    // Takes the first raster in the model, so a test with two rasters learns from its size which
    // one was kept. The result is a null image when there is none.
    for (int i = 0; i < EntityCount(c); ++i)
        if (auto* image = dynamic_cast<TImageEnt*>(c.Entity(i)))
            if (image->Picture)
                return static_cast<TImagePicture*>(image->Picture)->Image;
    return {};
}

std::string MonoPalette()
{
    // One bit per pixel with two palette entries: 0 is white and 1 is red, the two colours
    // ExpectMono looks for.
    return PclConfigure(0, 1, 1) + PclPaletteEntry(0, 255, 255, 255) + PclPaletteEntry(1, 255, 0, 0);
}

// Rows of a 1-bit raster as bits, 1 for set.
void ExpectMono(const QImage& image, const std::vector<TBytes>& rows)
{
    ASSERT_FALSE(image.isNull());
    // Only the height is checked here; the width is whatever the image has. A test that cares
    // about the width must check it itself.
    ASSERT_EQ(image.height(), int(rows.size()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const size_t byte = size_t(x / 8);
            // The highest bit is the leftmost pixel: x = 9 reads byte 1, bit 6. Bytes beyond the
            // end of a row count as clear, so an empty row stands for a white one.
            const bool set = byte < rows[size_t(y)].size() && (rows[size_t(y)][byte] >> (7 - x % 8) & 1);
            EXPECT_EQ(image.pixel(x, y), set ? 0xFFFF0000u : 0xFFFFFFFFu) << x << "," << y;
        }
}

TEST(PclRaster, RunLengthRowsWithPalette)
{
    const std::vector<TBytes> rows = {Row({0xFF, 0xFF, 0x00}), Row({0x0F, 0x0F, 0x0F})};
    std::string file = "IN;" + MonoPalette() + PclEscape('r', "1A");
    for (const TBytes& r : rows)
        file += PclRow(EncodeRunLength(r), 1);
    file += PclEscape('r', "C");
    TConverterRef c = LoadPlot(file);
    const QImage image = RasterOf(*c);
    EXPECT_EQ(image.width(), 24);
    ExpectMono(image, rows);
}

TEST(PclRaster, PackBitsRowsIndexed8)
{
    // One row starts with a run and the other ends with one, so repeated and literal stretches
    // occur in both orders.
    TBytes r1 = Row({1, 1, 1, 1, 2, 3, 4});
    TBytes r2 = Row({5, 6, 7, 7, 7, 7, 7});
    std::string file = "IN;" + PclConfigure(0, 1, 8);
    for (int k = 0; k < 8; ++k)
        file += PclPaletteEntry(k, k * 30, 255 - k * 30, k * 10);
    // The compression method is given with the first row only and must hold for the second.
    file += PclEscape('r', "1A") + PclRow(EncodePackBits(r1), 2) + PclRow(EncodePackBits(r2)) + PclEscape('r', "B");
    TConverterRef c = LoadPlot(file);
    const QImage image = RasterOf(*c);
    ASSERT_EQ(image.width(), 7);
    ASSERT_EQ(image.height(), 2);
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(image.pixelIndex(x, 0), r1[size_t(x)]);
        EXPECT_EQ(image.pixelIndex(x, 1), r2[size_t(x)]);
    }
    // Index 5 has the palette entry 5 * 30 = 150, 255 - 150 = 105 and 5 * 10 = 50.
    EXPECT_EQ(image.pixel(0, 1), qRgb(150, 105, 50));
}

TEST(PclRaster, DeltaRowsRepeatsAndEmptyRows)
{
    const TBytes r1 = Row({0x80, 0x00, 0x01});
    TBytes r2 = r1;
    r2[2] = 0xF0;
    // The first row is coded against an empty one and the second against the first. A row with no
    // bytes then repeats r2, since nothing in it changes, while the skip of two rows leaves them
    // blank.
    std::vector<TBytes> rows = {r1, r2, r2, TBytes{}, TBytes{}};
    std::string file = "IN;" + MonoPalette() + PclEscape('r', "1A") + PclRow(EncodeDeltaRow({}, r1), 3) +
                       PclRow(EncodeDeltaRow(r1, r2)) + PclRow({}) + PclEscape('b', "2Y") + PclEscape('r', "C");
    TConverterRef c = LoadPlot(file);
    ExpectMono(RasterOf(*c), rows);
}

TEST(PclRaster, DeltaRowOffsetsBeyond31)
{
    TBytes seed(80, 0);
    TBytes row = seed;
    row[70] = 0xAA;
    row[75] = 0x55;
    TBytes decoded = seed;
    // The row starts as a copy of the seed and is changed in place. The first change is at byte
    // 70, too far for the five-bit offset in the command byte, so further offset bytes must be
    // read and added. The next, at 75, counts from the byte after the first.
    DecodePclRow(3, EncodeDeltaRow(seed, row), decoded);
    EXPECT_EQ(decoded, row);
}

TEST(PclRaster, NearReplacementRowsOf24BitPixels)
{
    // Even blue values survive the three-byte pixels.
    TBytes r1, r2;
    const uint32_t first[] = {0x102030, 0x102030, 0x102030, 0xFF0000, 0x00FF00, 0x0000FE, 0x0000FE};
    // Against the first row this has a small change (0x102030 to 0x122234), large ones such as
    // 0x00FF00 to 0x808080, and pixels that stay the same.
    const uint32_t second[] = {0x102030, 0x122234, 0x102030, 0xFF0000, 0x808080, 0x0000FE, 0xFFFFFE};
    for (uint32_t p : first)
        r1.insert(r1.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    for (uint32_t p : second)
        r2.insert(r2.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    // Direct colour with three bytes to a pixel, so no palette is set up.
    const std::string file = "IN;" + PclConfigure(2, 3, 8) + PclEscape('r', "1A") +
                             PclRow(EncodeNearReplacement({}, r1), 10) + PclRow(EncodeNearReplacement(r1, r2)) +
                             PclEscape('r', "C");
    TConverterRef c = LoadPlot(file);
    const QImage image = RasterOf(*c);
    ASSERT_EQ(image.width(), 7);
    ASSERT_EQ(image.height(), 2);
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(image.pixel(x, 0) & 0xFFFFFF, first[x]) << x;
        EXPECT_EQ(image.pixel(x, 1) & 0xFFFFFF, second[x]) << x;
    }
}

TEST(PclRaster, ImageIsPlacedAtThePenAndScaledByResolution)
{
    const std::string file = "IN;SC0,1,0,1,2;PU100,200;" + MonoPalette() + PclEscape('r', "150r1A") +
                             PclRow(Row({0xFF, 0xFF})) + PclRow(Row({0xFF, 0xFF})) + PclEscape('r', "C");
    TConverterRef c = LoadPlot(file);
    TImageEnt* image = nullptr;
    for (int i = 0; i < EntityCount(*c) && !image; ++i)
        image = dynamic_cast<TImageEnt*>(c->Entity(i));
    ASSERT_NE(image, nullptr);
    ExpectPoint(image->Point1, 100, 200);
    // 16 pixels wide, 2 high, each 300 / 150 units.
    ExpectPoint(image->Point2, 132, 200);
    ExpectPoint(image->Point3, 100, 204);
}

TEST(PclRaster, RowCountsAreBoundedByTheBytesLeft)
{
    // A row that claims far more bytes than the file holds takes what is
    // there, and the plot after it is lost to that row only.
    const std::string file = "IN;PU0,0;PD1,1;" + PclEscape('r', "1A") + PclEscape('b', "2000000000W") + "ab";
    TConverterRef c = LoadPlot(file);
    // The one entity is the line drawn before the raster.
    EXPECT_EQ(EntityCount(*c), 1);
}

TEST(PclRaster, OversizedRasterIsDroppedAndReadingGoesOn)
{
    // The skip alone asks for two billion rows, and the real row after it would make them part of
    // the picture. The escape after the raster's end returns to plot commands, which must still be
    // read.
    const std::string file = "IN;" + PclEscape('r', "1A") + PclEscape('b', "2000000000Y") + PclRow(Row({0xFF})) +
                             PclEscape('r', "C") + "\x1b%1BPU0,0;PD1,1;";
    TConverterRef c = LoadPlot(file);
    ASSERT_EQ(EntityCount(*c), 1);
    EXPECT_NE(As<TLine>(*c, 0), nullptr);
}

TEST(PclRaster, RasterBeyondTheReadsPixelsIsDropped)
{
    // A read with 1000 pixels left: 2 rows of 100 bytes would be 1600 pixels.
    TReadScope read(1000);
    std::string file = "IN;" + PclEscape('r', "1A");
    for (int k = 0; k < 2; ++k)
        file += PclRow(TBytes(100, 0xFF));
    file += PclEscape('r', "C") + PclEscape('r', "1A") + PclRow(TBytes(10, 0xFF)) + PclEscape('r', "C");
    TConverterRef c = LoadPlot(file);
    const QImage image = RasterOf(*c);
    // The second, small raster is still read.
    EXPECT_EQ(image.width(), 80);
    EXPECT_EQ(image.height(), 1);
}

TEST(PclRaster, DecodedRowsAreCut)
{
    TBytes row;
    // In a run-length pair the first byte is the repeat count less one, so each pair stands for
    // 256 zeros and the row for 25600 bytes, more than the decoder lets a row grow to.
    for (int k = 0; k < 100; ++k)
        row.insert(row.end(), {255, 0});
    TBytes decoded;
    DecodePclRow(1, row, decoded);
    EXPECT_EQ(decoded.size(), MaxPclRowBytes);
}

} // namespace
} // namespace orvane::cad
