// Dimension renderers and point markers. The label "50 mm" at 3 mm is, on the
// recording canvas at 10 px/mm, a 30 px cell whose characters are
// round(0.9 × 15) = 14 px wide: I = 70, q = 30. H8 = 80, A35 = 35, T1 = 10.

#include "DrawEngineTestSupport.h"

#include "platform/QtCanvas.h"

#include <QImage>

#include <cstdint>
#include <numbers>

namespace orvane::test {
namespace {

using std::numbers::pi;

constexpr const char* Label = "50 mm";
constexpr double FontMm = 3;
constexpr int I = 70;
constexpr double Q = 30;

using Line = std::vector<int>;
using LineList = std::vector<Line>;

// The lines drawn after the first Skip ones, leaving out the dotted tails
// and the ticks' own lines when asked.
LineList LinesFrom(const std::vector<std::vector<int>>& all, size_t skip)
{
    // Clamping skip to the size keeps the start iterator valid when fewer lines were drawn than
    // expected; the result is then an empty list and the comparison fails cleanly.
    return LineList(all.begin() + std::min(skip, all.size()), all.end());
}

class DimensionTest : public EngineTest {
protected:
    // Takes every recorded Polygon for an arrowhead and its middle point, points[1], for the tip.
    // The tips come back in drawing order, which the tables rely on.
    std::vector<TPoint> HeadTips() const
    {
        std::vector<TPoint> out;
        for (const TCanvasCall* h : canvas.Find("Polygon"))
            out.push_back(h->points[1]);
        return out;
    }
    // A turned label is drawn with TextOut and a level one on a horizontal dimension with
    // DrawText, so this looks for either. It returns null when neither was called, which is what
    // labeling 7 expects.
    const TCanvasCall* LabelCall() const
    {
        const TCanvasCall* t = canvas.Last("TextOut");
        return t ? t : canvas.Last("DrawText");
    }
};

// ---- horizontal -----------------------------------------------------------------------------

struct HCase {
    // Selects the layout: 0 puts the label between the points, 1 and 2 beyond the left or right
    // point, 3 to 6 along a leader bent up or down from a stub, and 7 draws neither line nor
    // label.
    uint8_t labeling;
    LineList pieces;           // dimension line, stubs and leader, in drawing order
    std::vector<TPoint> heads; // tips with EndType 1
    // Empty when no label may be drawn at all.
    std::string labelOp;
    std::vector<int> labelAt;   // TextOut x, y (TextPosition 1) or DrawText l, r
    int escapement;
};

// Runs every labeling with every end type and text position. The call passes the right-hand point
// first while the expected extension lines start with the left one, so the table also requires the
// result not to follow the order of the arguments.
TEST_F(DimensionTest, HorizontalDimensionTable)
{
    // P1 (10, 10), P2 (60, 10), dimension line at Y 30: x1 100, x2 600, y 300.
    const HCase cases[] = {
        {0, {{100, 300, 600, 300}}, {{100, 300}, {600, 300}}, "DrawText", {100, 600}, 0},
        {1, {{600, 300, 680, 300}, {-50, 300, 100, 300}}, {{600, 300}, {100, 300}}, "DrawText", {-46, 100}, 0},
        {2, {{20, 300, 100, 300}, {600, 300, 750, 300}}, {{100, 300}, {600, 300}}, "DrawText", {639, 750}, 0},
        {3, {{600, 300, 680, 300}, {20, 300, 100, 300}, {20, 300, 20, 190}}, {{600, 300}, {100, 300}}, "TextOut",
         {-10, 266}, 900},
        {4, {{600, 300, 680, 300}, {20, 300, 100, 300}, {20, 300, 20, 410}}, {{600, 300}, {100, 300}}, "TextOut",
         {-10, 404}, 900},
        {5, {{20, 300, 100, 300}, {600, 300, 680, 300}, {680, 300, 680, 190}}, {{100, 300}, {600, 300}}, "TextOut",
         {650, 266}, 900},
        {6, {{20, 300, 100, 300}, {600, 300, 680, 300}, {680, 300, 680, 410}}, {{100, 300}, {600, 300}}, "TextOut",
         {650, 404}, 900},
        {7, {}, {}, "", {}, 900},
    };
    // The points lie at y 500 and the dimension line at y 300. Each extension line starts 1 mm (10
    // px) off its point, at 490, and runs 1 mm past the dimension line, to 290.
    const LineList extension = {{100, 490, 100, 290}, {600, 490, 600, 290}};
    for (const HCase& c : cases) {
        for (uint8_t endType = 0; endType <= 3; ++endType) {
            for (uint8_t textPos = 0; textPos <= 2; ++textPos) {
                SCOPED_TRACE(testing::Message() << "labeling " << int(c.labeling) << " end " << int(endType)
                                                << " text " << int(textPos));
                canvas.Clear();
                // Passing 0 asks for a hit region. Tests that pass 1 ask for none and expect to
                // find the 1 unchanged afterwards.
                HRGN region = 0;
                engine.DrawHDimLine(DoublePoint(60, 10), DoublePoint(10, 10), DoublePoint(35, 30), Label, "DejaVu Sans",
                                    fsBold | fsUnderline, clBlue, clRed, FontMm, c.labeling, textPos, endType, region);
                auto lines = Lines();
                // Must stop the test on failure, because the next line reads two elements from the
                // start of the list.
                ASSERT_GE(lines.size(), 2u);
                EXPECT_EQ(LineList(lines.begin(), lines.begin() + 2), extension);
                LineList expected = c.pieces;
                // A tick is a slanted stroke through the end of the line: for x 100 it runs from
                // (110, 290) to (90, 310). Ticks are drawn last, and labeling 7 gets them too
                // although it has no dimension line.
                if (endType == 3 && c.labeling <= 7)
                    for (int x : {100, 600})
                        expected.push_back({x + 10, 290, x - 10, 310});
                EXPECT_EQ(LinesFrom(lines, 2), expected);
                // Heads follow the drawing order of the pieces, so labelings 1, 3 and 4, which
                // draw the right stub first, list the tip at 600 before the one at 100.
                EXPECT_EQ(HeadTips(), endType == 1 ? c.heads : std::vector<TPoint>{});
                // Dots are 20 px across and centred on the line's ends. Unlike the heads they come
                // left first in every labeling, and labeling 7 has them as well.
                if (endType == 2) {
                    const auto dots = canvas.Find("Ellipse");
                    ASSERT_EQ(dots.size(), 2u);
                    EXPECT_EQ(dots[0]->args, (std::vector<int>{90, 290, 110, 310}));
                    EXPECT_EQ(dots[1]->args, (std::vector<int>{590, 290, 610, 310}));
                    EXPECT_EQ(dots[0]->brush.Color, clBlue);
                } else {
                    EXPECT_EQ(canvas.Count("Ellipse"), 0u);
                }
                // Lines take the line colour, blue, and the label takes the text colour, red; a
                // swap of the two arguments would show here.
                for (const TCanvasCall* l : canvas.Find("LineTo")) {
                    EXPECT_EQ(l->pen.Color, clBlue);
                    EXPECT_EQ(l->pen.Width(), 1);
                }
                // The label.
                const TCanvasCall* label = LabelCall();
                if (c.labelOp.empty()) {
                    EXPECT_EQ(label, nullptr);
                } else {
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(label->op, c.labelOp);
                    EXPECT_EQ(label->text, Label);
                    EXPECT_EQ(label->font.Height, 30);
                    EXPECT_EQ(label->font.Width, 14);
                    // The call asks for bold and underline, but only bold is expected to reach the
                    // label's font.
                    EXPECT_EQ(label->font.Style, fsBold);
                    EXPECT_EQ(label->font.Color, clRed);
                    EXPECT_EQ(label->font.Escapement, c.escapement);
                    EXPECT_EQ(label->bkMode, textPos == 0 ? OPAQUE : TRANSPARENT);
                    if (textPos == 0) {
                        EXPECT_EQ(label->bkColor, clWhite);
                    }
                    // Top of the 30 px cell relative to the line at y 300: position 1 sits on the
                    // line (270 to 300), 2 hangs below it (300 to 330), and 0 straddles it (285 to
                    // 315), which is why only 0 needs an opaque background.
                    const double top = textPos == 1 ? 270 : textPos == 2 ? 300 : 285;
                    if (c.labelOp == "DrawText") {
                        EXPECT_EQ(label->args[0], c.labelAt[0]);
                        EXPECT_EQ(label->args[1], Round(top));
                        EXPECT_EQ(label->args[2], c.labelAt[1]);
                        EXPECT_EQ(label->args[3], Round(top + Q));
                        // DT_LEFT is zero and cannot be tested as a bit, so the other two
                        // alignment bits are masked out and the remainder is compared.
                        const int align = label->args[4] & int(DT_CENTER | DT_RIGHT);
                        EXPECT_EQ(align, c.labeling == 0 ? int(DT_CENTER) : int(DT_LEFT));
                    } else {
                        // The label is turned by 90 degrees here, so the text position moves it in
                        // x instead of y. For labeling 3 the cell starts at x -10, 5 or 20, that
                        // is left of, across or right of the leader at x 20.
                        const double shift = textPos == 1 ? 0 : textPos == 2 ? Q : Q / 2;
                        EXPECT_EQ(label->args[0], Round(c.labelAt[0] + shift));
                        EXPECT_EQ(label->args[1], c.labelAt[1]);
                    }
                }
                // The hit region covers the extension lines, the pieces and the label.
                ASSERT_GT(region, 1u);
                EXPECT_TRUE(PtInRegion(region, 100, 400));
                // One pixel beside the extension line at x 600: the region must be wider than the
                // line itself. The point tested next lies in the open space between the extension
                // lines and must miss.
                EXPECT_TRUE(PtInRegion(region, 601, 350));
                EXPECT_FALSE(PtInRegion(region, 350, 450));
                for (const Line& p : c.pieces)
                    EXPECT_TRUE(PtInRegion(region, (p[0] + p[2]) / 2, (p[1] + p[3]) / 2));
                // Only a DrawText label is level, with its first two arguments the top-left corner
                // of its rectangle. A turned TextOut label runs upwards from its y, so the same
                // offset would not be sure to fall inside it.
                if (label && label->op == "DrawText") {
                    EXPECT_TRUE(PtInRegion(region, label->args[0] + 2, label->args[1] + 2));
                }
                DeleteRgn(region);
            }
        }
    }
}

// The points differ in Y but share X 10, so the horizontal distance is zero. The line and its
// heads are dropped, while both extension lines and the label remain.
TEST_F(DimensionTest, HorizontalDimensionOfCoincidentPointsDrawsExtensionsAndLabel)
{
    HRGN region = 1;
    engine.DrawHDimLine(DoublePoint(10, 10), DoublePoint(10, 20), DoublePoint(10, 30), Label, "DejaVu Sans", 0, clBlue,
                        clRed, FontMm, 0, 1, 1, region);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(canvas.Count("Polygon"), 0u);
    EXPECT_EQ(canvas.Count("DrawText"), 1u);
    EXPECT_EQ(region, 1u);
}

// With labeling 1 the stub that carries the label is normally 80 + 70 = 150 px long; without text
// it shrinks to 80, from x 20 to 100. No text metrics may be asked for either.
TEST_F(DimensionTest, EmptyLabelCreatesNoFontAndCountsWidthZero)
{
    const TFont before = canvas.Font();
    HRGN region = 1;
    engine.DrawHDimLine(DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(35, 30), "", "DejaVu Sans", 0, clBlue,
                        clRed, FontMm, 1, 1, 0, region);
    EXPECT_EQ(canvas.Count("TextOut") + canvas.Count("DrawText") + canvas.Count("TextMetrics"), 0u);
    // The left stub is H8 long, with no label width added.
    EXPECT_EQ(Lines().back(), (Line{20, 300, 100, 300}));
    EXPECT_EQ(canvas.Font(), before);
}

// Runs the five renderers in a row on one canvas and compares the font once at the end. A font
// left set by an earlier call is noticed as long as the later ones put back what they found.
TEST_F(DimensionTest, RenderersGiveTheCanvasFontBack)
{
    const TFont before = canvas.Font();
    HRGN region = 1;
    TDoublePoint a, b;
    engine.DrawHDimLine(DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(35, 30), Label, "Tahoma", 0, 0, 0, 3, 3,
                        0, 1, region);
    engine.DrawVDimLine(DoublePoint(10, 10), DoublePoint(10, 60), DoublePoint(35, 30), Label, "Tahoma", 0, 0, 0, 3, 0,
                        0, 1, region);
    engine.DrawADimLine(DoublePoint(10, 10), DoublePoint(40, 40), DoublePoint(20, 30), Label, "Tahoma", 0, 0, 0, 3, 0,
                        0, 1, 0, region);
    engine.DrawCDimLine(DoublePoint(10, 10), DoublePoint(40, 40), Label, "Tahoma", 0, 0, 0, 3, 1, 0, 1, 1, 1, 1,
                        region);
    engine.DrawArcDimLine(DoublePoint(30, 30), Label, 10, 0, 1, "Tahoma", 0, 0, 0, 3, 2, 0, region, a, b);
    EXPECT_EQ(canvas.Font(), before);
}

// ---- vertical --------------------------------------------------------------------------------

struct VCase {
    uint8_t labeling;
    LineList pieces;
    std::vector<TPoint> heads;
    // The x, y handed to TextOut for text position 1; the test adds the shift for the other two
    // positions.
    int tx, ty; // TextPosition 1
    int escapement;
};

// The vertical counterpart of the horizontal table. Turned text runs upwards from its y, so in
// labeling 0 it starts at 250 + 35 = 285 to be centred on the anchor, and in labeling 1 at 24 to
// end at -46, which is 4 px short of the stub's end at -50.
TEST_F(DimensionTest, VerticalDimensionTable)
{
    // P1 (10, 10) and P2 (10, 50), line at X 30: y1 100, y2 500, x 300; the anchor's Y is 35 mm (250 px).
    const VCase cases[] = {
        {0, {{300, 100, 300, 500}}, {{300, 100}, {300, 500}}, 270, 285, 900},
        {1, {{300, 500, 300, 580}, {300, -50, 300, 100}}, {{300, 500}, {300, 100}}, 270, 24, 900},
        {2, {{300, 20, 300, 100}, {300, 500, 300, 650}}, {{300, 100}, {300, 500}}, 270, 646, 900},
        {3, {{300, 500, 300, 580}, {300, 20, 300, 100}, {300, 20, 190, 20}}, {{300, 500}, {300, 100}}, 194, -10, 0},
        {4, {{300, 500, 300, 580}, {300, 20, 300, 100}, {300, 20, 410, 20}}, {{300, 500}, {300, 100}}, 304, -10, 0},
        {5, {{300, 20, 300, 100}, {300, 500, 300, 580}, {300, 580, 190, 580}}, {{300, 100}, {300, 500}}, 194, 550, 0},
        {6, {{300, 20, 300, 100}, {300, 500, 300, 580}, {300, 580, 410, 580}}, {{300, 100}, {300, 500}}, 304, 550, 0},
    };
    const LineList extension = {{110, 500, 310, 500}, {110, 100, 310, 100}};
    for (const VCase& c : cases) {
        for (uint8_t endType = 0; endType <= 3; ++endType) {
            for (uint8_t textPos = 0; textPos <= 2; ++textPos) {
                SCOPED_TRACE(testing::Message() << "labeling " << int(c.labeling) << " end " << int(endType)
                                                << " text " << int(textPos));
                canvas.Clear();
                HRGN region = 0;
                engine.DrawVDimLine(DoublePoint(10, 10), DoublePoint(10, 50), DoublePoint(30, 35), Label, "DejaVu Sans",
                                    0, clBlue, clRed, FontMm, c.labeling, textPos, endType, region);
                const auto lines = Lines();
                ASSERT_GE(lines.size(), 2u);
                LineList ext(lines.begin(), lines.begin() + 2);
                // Sorting both lists leaves the order of the two extension lines open; the pieces
                // after them are still compared in drawing order.
                std::sort(ext.begin(), ext.end());
                LineList sortedExt = extension;
                std::sort(sortedExt.begin(), sortedExt.end());
                EXPECT_EQ(ext, sortedExt);
                LineList expected = c.pieces;
                if (endType == 3)
                    for (int y : {100, 500})
                        expected.push_back({310, y - 10, 290, y + 10});
                EXPECT_EQ(LinesFrom(lines, 2), expected);
                EXPECT_EQ(HeadTips(), endType == 1 ? c.heads : std::vector<TPoint>{});
                EXPECT_EQ(canvas.Count("Ellipse"), endType == 2 ? 2u : 0u);
                const TCanvasCall* label = canvas.Last("TextOut");
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->font.Escapement, c.escapement);
                // Labelings 0 to 2 have turned text, which moves across the line in x. Labelings 3
                // to 6 have level text beside a level leader, which moves in y.
                const double shift = textPos == 1 ? 0 : textPos == 2 ? Q : Q / 2;
                if (c.labeling <= 2) {
                    EXPECT_EQ(label->args[0], Round(c.tx + shift));
                    EXPECT_EQ(label->args[1], c.ty);
                } else {
                    EXPECT_EQ(label->args[0], c.tx);
                    EXPECT_EQ(label->args[1], Round(c.ty + shift));
                }
                ASSERT_GT(region, 1u);
                EXPECT_TRUE(PtInRegion(region, 200, 500));
                for (const Line& p : c.pieces)
                    EXPECT_TRUE(PtInRegion(region, (p[0] + p[2]) / 2, (p[1] + p[3]) / 2));
                DeleteRgn(region);
            }
        }
    }
}

// Both points are at Y 10, so the vertical distance is zero. Here the label goes as well as the
// line, whereas the horizontal renderer keeps its label in the matching case.
TEST_F(DimensionTest, VerticalDimensionOfLevelPointsDrawsOnlyTheExtensions)
{
    HRGN region = 1;
    engine.DrawVDimLine(DoublePoint(10, 10), DoublePoint(30, 10), DoublePoint(50, 30), Label, "DejaVu Sans", 0, clBlue,
                        clRed, FontMm, 0, 0, 1, region);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(canvas.Count("TextOut") + canvas.Count("Polygon"), 0u);
}

// An anchor far beyond the device's range puts the label at the end of the
// range, never wrapped round to the other side of it.
TEST_F(DimensionTest, VerticalLabelOfAFarAnchorStaysAtTheEndOfTheRange)
{
    // With labeling 0 the label follows the anchor. Y -1e12 mm maps to about 1e13 px, since device
    // Y grows downwards, and that is far above the largest 32-bit integer, so the coordinate has
    // to be held at INT32_MAX.
    HRGN region = 0;
    engine.DrawVDimLine(DoublePoint(10, 10), DoublePoint(10, 50), DoublePoint(30, -1e12), Label, "DejaVu Sans", 0, clBlue,
                        clRed, FontMm, 0, 1, 1, region);
    // The hit region asked for is the caller's to delete.
    ASSERT_GT(region, 1u);
    DeleteRgn(region);
    const TCanvasCall* label = canvas.Last("TextOut");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->args[1], INT32_MAX);
}

// ---- aligned and circle -----------------------------------------------------------------------

// A 50 mm dimension at 30 degrees from (10, 10) mm, its line 10 mm to the left.
struct Aligned {
    TDoublePoint p1 = DoublePoint(10, 10);
    TDoublePoint p2 = DoublePoint(10 + 50 * std::cos(pi / 6), 10 + 50 * std::sin(pi / 6));
    // Half way along the line (25 mm), then 10 mm along the left-hand normal (-sin, cos).
    TDoublePoint anchor = DoublePoint(10 + 25 * std::cos(pi / 6) - 10 * std::sin(pi / 6),
                                      10 + 25 * std::sin(pi / 6) + 10 * std::cos(pi / 6));
    // A point of the frame (along the line from P1, across it upwards on the page) in device pixels.
    static TDoublePoint Frame(double along, double up)
    {
        // P1 is at (100, 500) in device pixels. Y is subtracted because it grows downwards there:
        // Frame(500, 0) gives about (533, 250), which is P2, and Frame(0, 100) about (50, 413),
        // the start of the dimension line.
        const double c = std::cos(pi / 6), s = std::sin(pi / 6);
        return {100 + along * c - up * s, 500 - along * s - up * c, 0};
    }
};

TEST_F(DimensionTest, AlignedDimensionTable)
{
    const Aligned a;
    struct Case {
        uint8_t labeling;
        bool upright;
        // One for the whole dimension line, two for a pair of stubs, and three when an upright
        // label adds a level leader to the stubs.
        size_t pieces; // lines besides the extensions and ticks
    } cases[] = {{0, false, 1}, {0, true, 1}, {1, false, 2}, {1, true, 3}, {2, false, 2}, {2, true, 3}, {3, false, 0}};
    for (const Case& c : cases) {
        for (uint8_t endType = 0; endType <= 3; ++endType) {
            for (uint8_t textPos = 0; textPos <= 2; ++textPos) {
                SCOPED_TRACE(testing::Message() << "labeling " << int(c.labeling) << " upright " << c.upright << " end "
                                                << int(endType) << " text " << int(textPos));
                canvas.Clear();
                HRGN region = 0;
                // P2 is passed first, yet the checks below expect the extension line of P1 first,
                // so the order of the arguments must not matter here either.
                engine.DrawADimLine(a.p2, a.p1, a.anchor, Label, "DejaVu Sans", 0, clBlue, clRed, FontMm, c.labeling,
                                    textPos, endType, c.upright, region);
                const auto lines = Lines();
                // For example labeling 1, upright, with ticks gives 2 + 3 + 2 = 7 lines. Labeling
                // 3 still gets its two ticks.
                ASSERT_EQ(lines.size(), 2 + c.pieces + (endType == 3 ? 2 : 0));
                // Extension lines from 1 mm off each point to 1 mm past the dimension line.
                for (size_t i = 0; i < 2; ++i) {
                    const TDoublePoint from = Aligned::Frame(i == 0 ? 0 : 500, 10);
                    const TDoublePoint to = Aligned::Frame(i == 0 ? 0 : 500, 110);
                    // Rounding both coordinates to whole pixels can move a point by about 0.7 px,
                    // so slanted geometry is compared within 1.5 px and not exactly.
                    EXPECT_LE(Dist(TPoint{lines[i][0], lines[i][1]}, from), 1.5);
                    EXPECT_LE(Dist(TPoint{lines[i][2], lines[i][3]}, to), 1.5);
                }
                const TDoublePoint m = Aligned::Frame(0, 100);
                const TDoublePoint t = Aligned::Frame(500, 100);
                if (endType == 1 && c.labeling <= 2) {
                    const auto tips = HeadTips();
                    ASSERT_EQ(tips.size(), 2u);
                    // Either head may come first, so each tip is matched to the nearer end of the
                    // line.
                    EXPECT_LE(std::min(Dist(tips[0], m), Dist(tips[0], t)), 1.5);
                    EXPECT_LE(std::min(Dist(tips[1], m), Dist(tips[1], t)), 1.5);
                    // The ends are 500 px apart; without this check two heads on the same end
                    // would pass.
                    EXPECT_GT(Dist(tips[0], tips[1]), 400);
                }
                if (endType == 2 && c.labeling <= 2) {
                    const auto dots = canvas.Find("Ellipse");
                    ASSERT_EQ(dots.size(), 2u);
                    // The centre is the mean of the ellipse's opposite corners. The first dot must
                    // belong to the end at P1.
                    EXPECT_LE(std::hypot((dots[0]->args[0] + dots[0]->args[2]) / 2.0 - m.X,
                                         (dots[0]->args[1] + dots[0]->args[3]) / 2.0 - m.Y), 1.5);
                    EXPECT_EQ(dots[0]->args[2] - dots[0]->args[0], 20);
                }
                const TCanvasCall* label = canvas.Last("TextOut");
                if (c.labeling > 2) {
                    EXPECT_EQ(label, nullptr);
                } else {
                    ASSERT_NE(label, nullptr);
                    // Tenths of a degree: -3300 is the same direction as 300, the 30 degrees of
                    // the line.
                    EXPECT_EQ(label->font.Escapement, c.upright ? 0 : -3300);
                    // Across the line (upwards on the page) by the text position.
                    const double up = textPos == 1 ? 100 + Q : textPos == 2 ? 100 : 100 + Q / 2;
                    // The same offsets for a level label, measured straight down the page and not
                    // across the slanted line; hence the opposite sign.
                    const double below = textPos == 1 ? -Q : textPos == 2 ? 0 : -Q / 2;
                    TDoublePoint at;
                    if (c.upright && c.labeling == 0) {
                        // Centred on the line whatever the text position.
                        at = Aligned::Frame(250, 100 + Q / 2);
                        // TextOut places the left edge of the cell, so half the label's width is
                        // taken off to centre it.
                        at.X -= I / 2.0;
                    } else if (c.upright) {
                        // Beside a leader bent off the stub end, level on the page.
                        const TDoublePoint bend = Aligned::Frame(c.labeling == 1 ? -80 : 580, 100);
                        // The bend is 80 px beyond the point. On the left the leader runs I + 40 =
                        // 110 px outwards and the text starts 4 px in from its far end; on the
                        // right the text starts 4 px after the bend.
                        at = DoublePoint(c.labeling == 1 ? bend.X - I - 40 + 4 : bend.X + 4, bend.Y + below);
                    } else {
                        // TextOut starts at the left edge: 250 - 35 = 215 centres the label on the
                        // 500 px line. The outer two mirror each other, covering -146 to -76 and
                        // 576 to 646 along the line.
                        const double along = c.labeling == 0 ? 250 - I / 2.0 : c.labeling == 1 ? -I - 80 + 4 : 576;
                        at = Aligned::Frame(along, up);
                    }
                    EXPECT_NEAR(label->args[0], at.X, 1.5);
                    EXPECT_NEAR(label->args[1], at.Y, 1.5);
                    // An upright label between the points crosses the slanted line at every text
                    // position, so it needs the white background each time.
                    const bool opaque = textPos == 0 || (c.upright && c.labeling == 0);
                    EXPECT_EQ(label->bkMode, opaque ? OPAQUE : TRANSPARENT);
                    if (opaque) {
                        EXPECT_EQ(label->bkColor, clWhite);
                    }
                }
                ASSERT_GT(region, 1u);
                const TDoublePoint mid = Aligned::Frame(250, 100);
                // Only labeling 0 has a line between the points. The others must leave that space
                // out of the hit region.
                EXPECT_EQ(PtInRegion(region, Round(mid.X), Round(mid.Y)), c.labeling == 0);
                const TDoublePoint ext = Aligned::Frame(0, 60);
                EXPECT_TRUE(PtInRegion(region, Round(ext.X), Round(ext.Y)));
                DeleteRgn(region);
            }
        }
    }
}

// Identical points give no direction to align to, so line, heads and label are left out. Two
// extension lines are still expected.
TEST_F(DimensionTest, AlignedDimensionOfOnePointDrawsOnlyTheExtensions)
{
    HRGN region = 1;
    engine.DrawADimLine(DoublePoint(10, 10), DoublePoint(10, 10), DoublePoint(10, 20), Label, "DejaVu Sans", 0, clBlue,
                        clRed, FontMm, 0, 0, 1, 0, region);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(canvas.Count("TextOut") + canvas.Count("Polygon"), 0u);
}

// With labeling 0 the guide flags change nothing. With 1 and 2 there is one stub with one head at
// first; the outer flag adds the opposite stub, the inner flag the line between the points. Either
// one brings the second head, and both together still give two.
TEST_F(DimensionTest, CircleDimensionGuidesAndStubs)
{
    struct Case {
        uint8_t labeling, outer, inner;
        size_t lines;
        size_t heads;
    } cases[] = {
        {0, 0, 0, 1, 2}, {0, 1, 0, 1, 2}, {0, 0, 1, 1, 2}, // the inner guide is the line itself
        {1, 0, 0, 1, 1}, {1, 1, 0, 2, 2}, {1, 0, 1, 2, 2}, {1, 1, 1, 3, 2},
        {2, 0, 0, 1, 1}, {2, 1, 0, 2, 2}, {2, 1, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.labeling) << " outer " << int(c.outer) << " inner " << int(c.inner));
        canvas.Clear();
        HRGN region = 0;
        engine.DrawCDimLine(DoublePoint(10, 30), DoublePoint(50, 30), Label, "DejaVu Sans", 0, clBlue, clRed, FontMm,
                            c.labeling, 0, 1, 0, c.outer, c.inner, region);
        const auto lines = Lines();
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(HeadTips().size(), c.heads);
        // The inner guide is drawn before the stubs and spans exactly from point to point.
        if (c.inner) {
            EXPECT_EQ(lines[0], (Line{100, 300, 500, 300}));
        }
        // Stubs lie outside the points.
        for (const auto& l : lines) {
            // The inner guide is the one line allowed between the points, and it is skipped before
            // the check on the stubs. A stub may touch a point but not cross it.
            if (l == Line{100, 300, 500, 300})
                continue;
            EXPECT_TRUE(std::max(l[0], l[2]) <= 100 || std::min(l[0], l[2]) >= 500);
        }
        const TCanvasCall* label = canvas.Last("TextOut");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font.Escapement, 0);
        ASSERT_GT(region, 1u);
        DeleteRgn(region);
    }
}

// ---- arc ---------------------------------------------------------------------------------------

TEST_F(DimensionTest, ArcDimensionInsideWithExtensions)
{
    HRGN region = 0;
    // Start values that differ from any expected result, so the checks below prove that both end
    // points were written. They come back in world millimetres, not in pixels.
    TDoublePoint s = DoublePoint(-1, -1), e = DoublePoint(-1, -1);
    engine.DrawArcDimLine(DoublePoint(30, 30), "90", 20, 0, pi / 2, "DejaVu Sans", 0, clBlue, clRed, FontMm, 5, 0,
                          region, s, e);
    EXPECT_NEAR(s.X, 50, 1e-9);
    EXPECT_NEAR(s.Y, 30, 1e-9);
    EXPECT_NEAR(e.X, 30, 1e-9);
    EXPECT_NEAR(e.Y, 50, 1e-9);
    EXPECT_EQ(canvas.Count("PolyBezier"), 1u);
    const auto tips = HeadTips();
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0], (TPoint{500, 300}));
    EXPECT_EQ(tips[1], (TPoint{300, 100}));
    // After the two dotted head tails, the extension lines from 15 to 21.5 mm along the rays.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The extension argument is 5 mm: the line starts at radius 20 - 5 = 15 mm, x 450, and ends
    // 1.5 mm outside the arc, at x 515. The second line does the same along the ray at 90 degrees.
    EXPECT_EQ(lines[2], (Line{450, 300, 515, 300}));
    EXPECT_EQ(lines[3], (Line{300, 150, 300, 85}));
    // The label centred 3 mm outside the arc at 45 degrees.
    const double r = 23 / std::sqrt(2.0);
    const TDoublePoint c = Dev(30 + r, 30 + r);
    const TCanvasCall* label = canvas.Last("TextOut");
    ASSERT_NE(label, nullptr);
    // Two characters of 14 px make a cell of 28 by 30, so its corner is 14 left of and 15 above
    // the centre. The centre is at about (462.6, 137.4), which puts the corner at (449, 122).
    EXPECT_EQ(label->args, (std::vector<int>{Round(c.X - 14), Round(c.Y - 15)}));
    EXPECT_EQ(label->font.Escapement, 0);
    ASSERT_GT(region, 1u);
    EXPECT_TRUE(PtInRegion(region, Round(c.X), Round(c.Y)));
    EXPECT_TRUE(PtInRegion(region, 480, 300));
    DeleteRgn(region);
}

TEST_F(DimensionTest, ArcDimensionOutsideDrawsTwoShortArcsPointingIn)
{
    HRGN region = 1;
    TDoublePoint s, e;
    engine.DrawArcDimLine(DoublePoint(30, 30), "90", 20, 0, pi / 2, "DejaVu Sans", 0, clBlue, clRed, FontMm, 0, 1,
                          region, s, e);
    const auto arcs = canvas.Find("PolyBezier");
    // Each arc spans 8 / 20 = 0.4 rad. The first runs from -0.4 up to the start angle and the
    // second from the end angle onwards, so the tips sit at the last point of one and the first
    // point of the other.
    ASSERT_EQ(arcs.size(), 2u);
    // 8 mm of arc (0.4 rad) outside each end.
    EXPECT_EQ(arcs[0]->points.front(), RoundPoint(Dev(30 + 20 * std::cos(-0.4), 30 + 20 * std::sin(-0.4))));
    EXPECT_EQ(arcs[0]->points.back(), (TPoint{500, 300}));
    EXPECT_EQ(arcs[1]->points.front(), (TPoint{300, 100}));
    EXPECT_EQ(arcs[1]->points.back(),
              RoundPoint(Dev(30 + 20 * std::cos(pi / 2 + 0.4), 30 + 20 * std::sin(pi / 2 + 0.4))));
    EXPECT_EQ(HeadTips(), (std::vector<TPoint>{{500, 300}, {300, 100}}));
    EXPECT_NEAR(s.X, 50, 1e-9);
    EXPECT_NEAR(e.Y, 50, 1e-9);
    EXPECT_EQ(region, 1u);
}

// Four unusual inputs in turn: no radius, a negative extension, an extension as long as the
// radius, and an empty angle range. No hit region is requested in any of them.
TEST_F(DimensionTest, ArcDimensionEdgeCases)
{
    // Radius 0: no arc, the end points stay as passed.
    HRGN region = 1;
    // Recognisable values, because with radius 0 the renderer must leave its output parameters
    // alone.
    TDoublePoint s = DoublePoint(1, 2), e = DoublePoint(3, 4);
    engine.DrawArcDimLine(DoublePoint(30, 30), "x", 0, 0, 1, "DejaVu Sans", 0, clBlue, clRed, FontMm, 0, 0, region, s,
                          e);
    EXPECT_EQ(s, DoublePoint(1, 2));
    EXPECT_EQ(canvas.Count("PolyBezier"), 0u);
    // A negative extension ends the lines inside the arc.
    canvas.Clear();
    engine.DrawArcDimLine(DoublePoint(30, 30), "x", 20, 0, pi / 2, "DejaVu Sans", 0, clBlue, clRed, FontMm, -5, 0,
                          region, s, e);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // With extension -5 the line starts at 20 + 5 = 25 mm, x 550, and the 1.5 mm overshoot changes
    // sides as well, ending at 18.5 mm, x 485.
    EXPECT_EQ(lines[2], (Line{550, 300, 485, 300}));
    // Extension equal to the radius starts at the centre; equal angles: a label at angle 0, no extension lines.
    canvas.Clear();
    engine.DrawArcDimLine(DoublePoint(30, 30), "x", 20, 0, pi / 2, "DejaVu Sans", 0, clBlue, clRed, FontMm, 20, 0,
                          region, s, e);
    EXPECT_EQ(Lines()[2], (Line{300, 300, 515, 300}));
    canvas.Clear();
    engine.DrawArcDimLine(DoublePoint(30, 30), "x", 20, 1, 1, "DejaVu Sans", 0, clBlue, clRed, FontMm, 5, 1, region, s,
                          e);
    EXPECT_LE(Lines().size(), 2u); // at most the head tails of the one arc
    const TCanvasCall* label = canvas.Last("TextOut");
    ASSERT_NE(label, nullptr);
    // At angle 0 the label's centre is level with the arc's centre at y 300, and half the cell
    // height is taken off, although both angles passed are 1.
    EXPECT_EQ(label->args[1], Round(300 - 15));
}

// ---- markers ------------------------------------------------------------------------------------

TEST_F(EngineTest, MarkerShapes)
{
    struct Case {
        uint8_t shape;
        // In pixels, not millimetres: size 4 gives the rectangle of shape 0 a reach of 4 px each
        // way from (100, 500), whatever the mapping.
        double size;
        std::string ops;
        // Paired by index with the recorded calls. Left empty for shape 4, whose points are
        // checked after the loop, and for shapes 7 and 9, which draw nothing.
        std::vector<std::vector<int>> args; // of the shape calls, in order
    } cases[] = {
        {0, 4, "Rectangle", {{96, 496, 104, 504}}},
        {1, 4, "Ellipse", {{95, 495, 105, 505}}},
        {2, 4, "MoveTo LineTo MoveTo LineTo", {{100, 496}, {100, 504}, {96, 500}, {104, 500}}},
        {3, 4, "MoveTo LineTo MoveTo LineTo", {{96, 504}, {104, 496}, {104, 504}, {96, 496}}},
        {4, 4, "Polyline", {}},
        {5, 4, "Ellipse Ellipse", {{93, 493, 107, 507}, {96, 496, 104, 504}}},
        {6, 4, "Ellipse", {{95, 495, 105, 505}}},
        {7, 4, "", {}},
        {8, 6, "MoveTo LineTo MoveTo LineTo Ellipse",
         {{100, 494}, {100, 506}, {94, 500}, {106, 500}, {96, 496, 104, 504}}},
        {9, 4, "", {}},
    };
    for (const Case& c : cases) {
        for (const bool xorMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << "shape " << int(c.shape) << " xor " << xorMode);
            canvas.Clear();
            engine.DrawMarker(c.shape, clFuchsia, DoublePoint(10, 10), c.size, xorMode);
            EXPECT_EQ(canvas.Ops(), c.ops);
            for (size_t i = 0; i < c.args.size(); ++i)
                EXPECT_EQ(canvas.Calls()[i].args, c.args[i]);
            for (const TCanvasCall& call : canvas.Calls()) {
                // The pen is read from each recorded call, so a mode set too late, after the first
                // stroke, would be caught.
                EXPECT_EQ(call.pen.Mode, xorMode ? pmXor : pmCopy);
                EXPECT_EQ(call.pen.Color, clFuchsia);
                EXPECT_EQ(call.pen.Width(), 1);
            }
        }
    }
    canvas.Clear();
    engine.DrawMarker(4, clRed, DoublePoint(10, 10), 4, false);
    // A triangle pointing right, from x 99 to x 107. The first point is repeated at the end
    // because a polyline does not close itself.
    EXPECT_EQ(canvas.Last("Polyline")->points, (std::vector<TPoint>{{99, 504}, {99, 496}, {107, 500}, {99, 504}}));
    canvas.Clear();
    engine.DrawMarker(5, clRed, DoublePoint(10, 10), 4, false);
    // Shape 5 is an unfilled ring around a disc filled in the marker's colour, and the two need
    // different brushes within one call.
    EXPECT_EQ(canvas.Calls()[0].brush.Style, bsClear);
    EXPECT_EQ(canvas.Calls()[1].brush.Style, bsSolid);
    EXPECT_EQ(canvas.Calls()[1].brush.Color, clRed);
}

// Drawing in XOR mode twice must cancel out pixel by pixel. The background is a gradient, so a
// marker that was merely painted over with one colour could not pass.
TEST(DrawEngineMarkerPixels, XorTwiceRestoresTheImage)
{
    QImage image(60, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    // A real copy of the pixels, to compare against after the canvas has drawn into the image.
    const QImage before = image.copy();
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    for (uint8_t shape = 0; shape <= 8; ++shape) {
        SCOPED_TRACE(int(shape));
        engine.DrawMarker(shape, clLime, DoublePoint(30, 30), 6, true);
        // Ends the painting so that the image holds the finished drawing before it is compared.
        // The canvas is drawn on again afterwards.
        canvas.EndPaint();
        // Shows that the first pass left a mark, since otherwise the comparison below would prove
        // nothing. Shape 7 draws nothing and is exempt.
        if (shape != 7) {
            EXPECT_NE(image, before);
        }
        engine.DrawMarker(shape, clLime, DoublePoint(30, 30), 6, true);
        canvas.EndPaint();
        EXPECT_EQ(image, before);
    }
}

// On the Qt canvas a solid brush makes the background opaque in its colour;
// the arrowheads' black brush must not turn the label into a black box.
TEST(DrawEngineDimensionPixels, ArcLabelIsDrawnOnTheDrawingNotOnABox)
{
    constexpr double Scale = 8;
    constexpr double Height = 400;
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    TQtCanvas canvas(image);
    TQVDrawEngine engine;
    engine.SetCanvas(canvas);
    InstallMapping(engine, Scale, Height);
    HRGN region = 1;
    TDoublePoint s, e;
    engine.DrawArcDimLine(DoublePoint(20, 20), "88", 20, 0, pi / 2, "DejaVu Sans", 0, clBlack, clRed, 3, 5, 0,
                          region, s, e);
    canvas.EndPaint();

    // The label cell about its centre 23 mm out at 45 degrees.
    const double r = 23 / std::sqrt(2.0);
    // r is about 16.26 mm, so the centre is at (20 + 16.26) × 8, about 290, and y at 400 - 290,
    // about 110. The arc passes 3 mm, or 24 px, away, outside the sampled window of 25 by 17
    // pixels.
    const int cx = Round((20 + r) * Scale);
    const int cy = Round(Height - (20 + r) * Scale);
    int dark = 0;
    int red = 0;
    int white = 0;
    for (int y = cy - 8; y <= cy + 8; ++y)
        for (int x = cx - 12; x <= cx + 12; ++x) {
            const QRgb p = image.pixel(x, y);
            // Line and heads are black and the text is red, so a dark pixel in the window could
            // only come from a background box. Blended edge pixels that fit none of the three
            // classes are not counted.
            if (qRed(p) < 64 && qGreen(p) < 64 && qBlue(p) < 64)
                ++dark;
            else if (qRed(p) > 160 && qGreen(p) < 96 && qBlue(p) < 96)
                ++red;
            else if (p == qRgb(255, 255, 255))
                ++white;
        }
    EXPECT_EQ(dark, 0);
    EXPECT_GT(red, 0);
    // A third of the 425 sampled pixels, 141 in integer division, must be pure white: the paper
    // has to show between the strokes of the digits.
    EXPECT_GT(white, 17 * 25 / 3);
}

} // namespace
} // namespace orvane::test
