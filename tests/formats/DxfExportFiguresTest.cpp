// The export figures: the entities they write, their boxes and lines, and the
// clipping of earlier figures under white rectangles.

#include "tests/support/DxfExportSupport.h"

#include <cmath>
#include <numbers>
#include <set>
#include <utility>

namespace orvane::test {
namespace {

using namespace orvane::dxf;

// Builds figures through one writer, saves them as DXF text and checks the entities parsed back
// from it. The Add helpers queue figures in call order, and that order matters: a white rectangle
// affects only figures added before it. Entities() comes last, because it switches clipping on,
// saves and parses. Fills and polylines share the parts member as point storage, and each helper
// call overwrites it, so the tests count on the writer having taken the points by the time its Add
// call returns.
class DxfFigures : public ::testing::Test {
protected:
    TDXFExportData Data(int colour = 7)
    {
        TDXFExportData d;
        d.ColourNumber = colour;
        return d;
    }
    void AddLine(float x1, float y1, float x2, float y2)
    {
        TDXFExportData d = Data();
        d.Point1 = P(x1, y1);
        d.Point2 = P(x2, y2);
        writer.AddLine(d);
    }
    // A polygon fill of one part.
    void AddFill(std::vector<TDXFExportPoint> points, int colour = 255, uint8_t hatch = 0)
    {
        parts = {std::move(points)};
        TDXFExportData d = Data(colour);
        d.Parts = &parts;
        d.PartCount = 1;
        d.BrushHatch = hatch;
        writer.AddHatch(d);
    }
    // Relies on AddFill's defaults, colour 255 and hatch 0, which together with four axis-aligned
    // corners make the fill a mask. The corners run round the rectangle without repeating the
    // first.
    void AddMask(float l, float t, float r, float b) { AddFill({P(l, t), P(r, t), P(r, b), P(l, b)}); }
    void AddCircle(float x, float y, float radius)
    {
        TDXFExportData d = Data();
        d.Point1 = P(x, y);
        d.Radius = radius;
        d.EndAngle = 360;
        writer.AddCircle(d);
    }
    void AddPoly(std::vector<TDXFExportPoint> points, bool bezier, bool closed = false)
    {
        parts = {std::move(points)};
        TDXFExportData d = Data();
        d.Parts = &parts;
        d.PartCount = 1;
        d.Closed = closed;
        if (bezier)
            writer.AddPolyBezier(d, 0);
        else
            writer.AddPolyline(d, 0);
    }
    std::vector<TDxfEntity> Entities()
    {
        // Set after the figures were added, so clipping has to happen during the save, when it is
        // known which fills lie above which figures.
        writer.ClipUnderFills = true;
        return DxfEntities(SavedText(writer));
    }

    TDXFWriter writer;
    TDXFExportParts parts;
};

TEST(DxfSegments, SubtractingARectangleKeepsThePartsOutside)
{
    // Left, top, right, bottom: X from 40 to 60 and Y from -10 to 10.
    const TDXFIntRect box{40, -10, 60, 10};
    using S = TDXFSegment;
    // The kept pieces are listed in the order expected. Each piece keeps the direction of its
    // segment, but the order does not follow it: for 100 to 0 the left piece (40 to 0) still comes
    // before the right one (100 to 60).
    struct Case {
        S segment;
        std::vector<S> kept;
    } cases[] = {
        {{0, 0, 100, 0}, {{0, 0, 40, 0}, {60, 0, 100, 0}}},
        {{100, 0, 0, 0}, {{40, 0, 0, 0}, {100, 0, 60, 0}}},
        {{45, 0, 55, 0}, {}},                    // wholly inside
        {{0, 50, 100, 50}, {{0, 50, 100, 50}}},  // wholly outside
        {{50, 0, 100, 0}, {{60, 0, 100, 0}}},    // from inside out
        {{50, -50, 50, 50}, {{50, -50, 50, -10}, {50, 10, 50, 50}}},
        {{40, 0, 40, 5}, {{40, 0, 40, 5}}},      // on the edge: not strictly inside
    };
    for (const Case& c : cases) {
        std::vector<S> out;
        // The vector comparison below makes both piece order and end point order part of the
        // contract.
        SubtractRectFromSegment(c.segment, box, out);
        EXPECT_EQ(out, c.kept) << c.segment.X1 << "," << c.segment.Y1 << " " << c.segment.X2 << "," << c.segment.Y2;
    }
}

TEST_F(DxfFigures, AWhiteRectangleCutsTheLineBeneathAndIsNotWritten)
{
    AddLine(0, 0, 100, 0);
    AddMask(40, -10, 60, 10);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    // A set of start X and end X pairs, so the test does not depend on which piece is written
    // first. Direction still counts: a piece from 40 to 0 would fail.
    std::set<std::pair<double, double>> pieces;
    for (const auto& e : entities) {
        EXPECT_EQ(e.Type, "LINE");
        EXPECT_EQ(e.Number(20), 0);
        EXPECT_EQ(e.Number(21), 0);
        pieces.insert({e.Number(10), e.Number(11)});
    }
    EXPECT_EQ(pieces, (std::set<std::pair<double, double>>{{0, 40}, {60, 100}}));
}

TEST_F(DxfFigures, OnlyEarlierFiguresAreClippedAndOnlyByAxisAlignedWhiteRectangles)
{
    AddMask(40, -10, 60, 10);
    AddLine(0, 0, 100, 0);   // drawn after the mask: whole
    // This line lies inside the first mask, the diamond and the red fill, so it would vanish if a
    // mask cut later figures or if either of those fills counted as a mask.
    AddLine(45, 5, 55, 5);
    AddFill({P(50, -20), P(70, 0), P(50, 20), P(30, 0)});      // a white diamond: no mask
    AddFill({P(40, -10), P(60, -10), P(60, 10), P(40, 10)}, 1); // red: no mask
    // Spans Y -1 to 1, so it cuts the long line at Y 0 into 0 to 10 and 90 to 100 but misses the
    // short line at Y 5.
    AddMask(10, -1, 90, 1);
    const auto counts = CountTypes(Entities());
    // The long line is cut in two by the second mask; the short one passes
    // above it; the diamond and the red fill stay fills.
    EXPECT_EQ(counts.at("HATCH"), 2);
    // Two pieces of the long line plus the untouched short one.
    EXPECT_EQ(counts.at("LINE"), 3);
}

TEST_F(DxfFigures, ALineWhollyUnderAMaskDisappears)
{
    AddLine(45, 0, 55, 0);
    AddLine(0, 50, 100, 50);
    AddMask(40, -10, 60, 10);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    // The Y of 50 shows that the survivor is the line outside the mask.
    EXPECT_EQ(entities[0].Number(20), 50);
}

TEST_F(DxfFigures, ACircleUnderAMaskBecomesClippedChords)
{
    AddCircle(50, 0, 20);
    // Spans X 480 to 520, clear of the mask, so it must stay a true CIRCLE. Only a figure that
    // meets a mask is broken into chords.
    AddCircle(500, 0, 20);
    // The first circle spans X 30 to 70 and the mask starts at 45, reaching far above and below,
    // so only the left edge cuts chords and no chord can yield two pieces.
    AddMask(45, -100, 200, 100);
    const auto entities = Entities();
    const auto counts = CountTypes(entities);
    EXPECT_EQ(counts.at("CIRCLE"), 1);
    ASSERT_GT(counts.at("LINE"), 0);
    EXPECT_LE(counts.at("LINE"), 31);
    for (const auto& e : entities) {
        if (e.Type != "LINE")
            continue;
        // Every chord piece starts left of the mask, on the circle's left
        // side (a chord starting on the mask's edge is kept whole).
        EXPECT_LE(e.Number(10), 45);
        EXPECT_LT(e.Number(11), 50);
        // The circle's leftmost point is X 30; the bound leaves one unit of slack.
        EXPECT_GE(e.Number(10), 29);
    }
}

TEST_F(DxfFigures, ChordsOfAFullEllipseUseItsRealRadii)
{
    TDXFExportData d = Data();
    d.Point1 = P(0, 0);
    // For an ellipse, Point2 is the major axis end relative to the centre and Radius is the ratio
    // of minor to major axis, not a length.
    d.Point2 = P(100, 0);
    d.Radius = 0.5f; // minor axis 50
    d.EndAngle = 360;
    TDXFExportEllipse ellipse(d, true);
    TDXFExportFigureList lines;
    ellipse.SplitIntoLines(lines);
    ASSERT_EQ(lines.size(), 31u);
    double maxX = 0, maxY = 0;
    for (const auto& l : lines) {
        maxX = std::max(maxX, std::abs(double(l->Data.Point1.X)));
        maxY = std::max(maxY, std::abs(double(l->Data.Point1.Y)));
    }
    // The chords start at the major axis end, so X is nearly exact. No chord needs to start at the
    // minor axis end, so Y gets a wider tolerance.
    EXPECT_NEAR(maxX, 100, 1e-3);
    EXPECT_NEAR(maxY, 50, 1.5);
    EXPECT_TRUE(ellipse.IntersectsRect({90, -1, 110, 1}));
    // Lies beyond the minor radius of 50 but within 100, so a box built from the major radius in
    // both directions would wrongly meet it.
    EXPECT_FALSE(ellipse.IntersectsRect({-10, 60, 10, 70}));

    // An elliptic arc: its box and its chords follow the ellipse, not the ratio.
    d.Kind = 1;
    d.StartAngle = 0;
    // Elliptic arcs take their angles in radians, unlike the plain arc, which takes degrees.
    d.EndAngle = float(std::numbers::pi / 2);
    TDXFExportArc arc(d);
    EXPECT_TRUE(arc.IntersectsRect({90, -1, 110, 1}));
    TDXFExportFigureList pieces;
    arc.SplitIntoLines(pieces);
    ASSERT_FALSE(pieces.empty());
    // A quarter turn runs from (100, 0) to (0, 50), so the first start and the last end pin down
    // both radii.
    EXPECT_NEAR(pieces.front()->Data.Point1.X, 100, 1e-3);
    EXPECT_NEAR(pieces.back()->Data.Point2.Y, 50, 1e-3);
}

// A spline needs 3k + 1 points with k at least 1: four points make one cubic segment and seven
// make two. Five points do not fit, and a single point fits only with k = 0, so both become
// polylines.
TEST_F(DxfFigures, WholeBezierSegmentsMakeASplineAndOthersAPolyline)
{
    AddPoly({P(0, 0), P(10, 10), P(20, 10), P(30, 0)}, true);
    AddPoly({P(0, 0), P(10, 10), P(20, 10), P(30, 0), P(40, 0)}, true);
    AddPoly({P(0, 0), P(1, 1), P(2, 2), P(3, 3), P(4, 4), P(5, 5), P(6, 6)}, true);
    AddPoly({P(5, 5)}, true);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0].Type, "SPLINE");
    // A cubic spline has as many knots as control points plus 4, here 4 + 4 = 8. Repeating the end
    // knots four times makes the curve start and end on its outer points.
    EXPECT_EQ(entities[0].Numbers(40), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(entities[0].First(72), "8");
    EXPECT_EQ(entities[0].First(73), "4");
    EXPECT_EQ(entities[0].First(42), "1E-7");
    EXPECT_EQ(entities[0].Numbers(10).size(), 4u);
    EXPECT_EQ(entities[1].Type, "LWPOLYLINE");
    EXPECT_EQ(entities[1].First(90), "5");
    EXPECT_EQ(entities[2].Type, "SPLINE");
    // Seven points become eight control points once the joint is doubled, which needs 12 knots.
    // The inner knot appears four times, so the two segments meet only through the doubled joint.
    EXPECT_EQ(entities[2].Numbers(40), (std::vector<double>{0, 0, 0, 0, 0.125, 0.125, 0.125, 0.125, 1, 1, 1, 1}));
    // The inner joint (point 3) is written twice.
    EXPECT_EQ(entities[2].Numbers(10), (std::vector<double>{0, 1, 2, 3, 3, 4, 5, 6}));
    // A lone point is no curve.
    EXPECT_EQ(entities[3].Type, "LWPOLYLINE");
    EXPECT_EQ(entities[3].First(90), "1");
}

TEST_F(DxfFigures, TheRectangleSaysFourClosedCornersAndWritesFour)
{
    TDXFExportData d = Data();
    d.Point1 = P(0, 0);
    d.Point2 = P(20, -10);
    writer.AddRectangle(d);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].Type, "LWPOLYLINE");
    EXPECT_EQ(entities[0].First(90), "4");
    // The closed flag supplies the last side, so the first corner is not repeated as a fifth
    // vertex.
    EXPECT_EQ(entities[0].First(70), "1");
    EXPECT_EQ(entities[0].Numbers(10), (std::vector<double>{0, 20, 20, 0}));
    EXPECT_EQ(entities[0].Numbers(20), (std::vector<double>{0, 0, -10, -10}));
}

TEST_F(DxfFigures, HatchPatternsByBrushHatch)
{
    struct Case {
        uint8_t hatch;
        const char* name;
        std::vector<double> angles;
    } cases[] = {{2, "LINE", {0}},         {3, "LINE", {90}},        {4, "ANSI31", {135}},
                 {5, "ANSI31", {45}},      {6, "NET", {0, 90}},      {7, "ANSI37", {45, 135}}};
    for (const Case& c : cases) {
        // A fresh writer for each case, so each save holds a single hatch.
        TDXFWriter w;
        TDXFExportParts p = {{P(0, 0), P(10, 0), P(10, 10)}};
        TDXFExportData d;
        d.ColourNumber = 5;
        d.Parts = &p;
        d.PartCount = 1;
        d.BrushHatch = c.hatch;
        w.AddHatch(d);
        const auto entities = DxfEntities(SavedText(w));
        ASSERT_EQ(entities.size(), 1u);
        const TDxfEntity& e = entities[0];
        EXPECT_EQ(e.First(2), c.name);
        EXPECT_EQ(e.First(70), "0");
        // Group 78 counts the pattern's line families and group 53 gives the angle of each, so the
        // crossed patterns 6 and 7 have two.
        EXPECT_EQ(e.First(78), std::to_string(c.angles.size()));
        EXPECT_EQ(e.Numbers(53), c.angles);
        EXPECT_EQ(e.First(330), "D");
        if (c.hatch == 6) {
            EXPECT_EQ(e.Numbers(46), (std::vector<double>{15, 15}));
            EXPECT_EQ(e.Numbers(45), (std::vector<double>{0, -15}));
        }
        EXPECT_EQ(e.Number(41), 1); // the pattern scale
    }
}

TEST_F(DxfFigures, HatchPartsDropSpikesAndShortPaths)
{
    // Two points enclose nothing, and the second part runs out and back along the same line; only
    // the square has an area.
    parts = {{P(0, 0), P(10, 0)}, {P(0, 0), P(10, 0), P(0, 0)}, {P(0, 0), P(10, 0), P(10, 10), P(0, 10)}};
    // Colour 1 keeps the square from being a mask; in white it would be an axis-aligned rectangle
    // and would not be written.
    TDXFExportData d = Data(1);
    d.Parts = &parts;
    d.PartCount = 3;
    writer.AddHatch(d);
    // Nothing left at all: no entity.
    parts = {{P(0, 0), P(10, 0), P(0, 0)}};
    // d.Parts still points at the member whose contents were just replaced, so only the count must
    // drop to match.
    d.PartCount = 1;
    writer.AddHatch(d);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].First(91), "1");
    EXPECT_EQ(entities[0].First(93), "4");
    EXPECT_EQ(entities[0].First(2), "SOLID");
    EXPECT_EQ(entities[0].First(70), "1");
}

TEST_F(DxfFigures, TextsUnderAMaskKeepTheirVisibleEnds)
{
    TDXFExportData d = Data();
    d.Text = "{\\fArial|i0|b0;\\L0123456789}";
    d.Point1 = P(0, 0);
    d.TextWidth = 110; // eleven characters with the closing brace
    d.TextHeight = 10;
    writer.AddMText(d);
    // At 10 units a character, X 30 to 60 hides the digits 3, 4 and 5.
    AddMask(30, -20, 60, 5);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    // The right-hand piece is written first, so the left one is at index 1. Both repeat the
    // formatting prefix, and the right piece moves its insertion point to X 60, where its first
    // visible digit stood.
    EXPECT_EQ(entities[1].First(1), "{\\fArial|i0|b0;\\L012");
    EXPECT_EQ(entities[1].Number(10), 0);
    EXPECT_EQ(entities[0].First(1), "{\\fArial|i0|b0;\\L6789}");
    EXPECT_EQ(entities[0].Number(10), 60);

    // Covered along its whole length: gone.
    TDXFWriter covered;
    covered.AddMText(d);
    TDXFExportParts mask = {{P(-5, -20), P(200, -20), P(200, 5), P(-5, 5)}};
    TDXFExportData m;
    m.ColourNumber = 255;
    m.Parts = &mask;
    m.PartCount = 1;
    covered.AddHatch(m);
    covered.ClipUnderFills = true;
    EXPECT_TRUE(DxfEntities(SavedText(covered)).empty());
}

TEST_F(DxfFigures, ArcsWriteDegreesAndEllipticArcsParameters)
{
    TDXFExportData d = Data();
    d.Point1 = P(10, 10);
    d.Radius = 5;
    d.StartAngle = 0;
    d.EndAngle = 90;
    writer.AddArc(d);
    d.Kind = 1;
    d.Point2 = P(10, 0);
    d.Radius = 0.5f;
    d.StartAngle = 1;
    // Equal start and end angles mean a whole ellipse, so the start and end parameters, groups 41
    // and 42, are left out.
    d.EndAngle = 1;
    writer.AddArc(d);
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type, "ARC");
    EXPECT_EQ(entities[0].Number(51), 90);
    EXPECT_EQ(entities[1].Type, "ELLIPSE");
    EXPECT_FALSE(entities[1].Has(41));
    EXPECT_FALSE(entities[1].Has(42));
}

} // namespace
} // namespace orvane::test
