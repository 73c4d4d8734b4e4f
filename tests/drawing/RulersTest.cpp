// Rulers (ticks, labels, units) and scroll bars, from the calls on a
// recording canvas and from pixels of the screen.

#include "ViewFixture.h"

#include "platform/RecordingCanvas.h"
#include "platform/Strings.h"
#include "widgets/MenuPaint.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// Length is counted from the inner edge at 30 outwards, so a line from (205, 30) to (205, 20)
// reads back as {205, 10}.
struct Tick {
    int at; // x of a horizontal-ruler tick, y of a vertical-ruler tick
    int length;
};

// Position and text are taken from the TextOut call as drawn, so the decimal mark is the system's.
// Compare the text with decimal("1.0"), not with "1.0".
struct Label {
    int x, y;
    std::string text;
};

// What PaintRulers drew, read back from the calls.
struct RulerCalls {
    std::vector<Tick> horizontal, vertical;
    std::vector<Label> labels;
    // The first text that is not empty. The tests take it for the unit, so they depend on
    // PaintRulers writing the unit before any number.
    std::string firstText;
};

// Paints on a canvas of the surface's size and sorts the recorded calls into ticks and labels.
// Lines that do not leave an inner edge at a right angle towards the outside are dropped, so a
// line along the edge is not taken for a tick.
RulerCalls paintRulers(TQVDrawBox& view)
{
    TRecordingCanvas canvas(TSize{view.SurfaceWidth(), view.SurfaceHeight()});
    view.PaintRulers(canvas);
    RulerCalls r;
    const auto& calls = canvas.Calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        const TCanvasCall& c = calls[i];
        if (c.op == "TextOut") {
            if (r.firstText.empty())
                r.firstText = c.text;
            r.labels.push_back({c.args[0], c.args[1], c.text});
        }
        // Only a LineTo directly after a MoveTo can be a tick. The test for i == 0 must come
        // before calls[i - 1] is read, as the unsigned index would wrap.
        if (c.op != "LineTo" || i == 0 || calls[i - 1].op != "MoveTo")
            continue;
        const TCanvasCall& from = calls[i - 1];
        // MoveTo(185, 30), LineTo(185, 25) gives a horizontal-ruler tick {185, 5}. MoveTo(30,
        // 105), LineTo(20, 105) falls to the other branch and gives {105, 10}. The < 30 tests drop
        // lines that run into the drawing.
        if (from.args[1] == 30 && c.args[0] == from.args[0] && c.args[1] < 30)
            r.horizontal.push_back({c.args[0], 30 - c.args[1]});
        else if (from.args[0] == 30 && c.args[1] == from.args[1] && c.args[0] < 30)
            r.vertical.push_back({c.args[1], 30 - c.args[0]});
    }
    return r;
}

// Expected numbers are written with a point here. Swapping it for the system's separator lets the
// tests pass where 1.0 is drawn as 1,0.
std::string decimal(const char* text)
{
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', SystemDecimalSeparator());
    return s;
}

// Matches the exact pixel and gives the first tick there, or nullptr. The result points into the
// vector passed in, so that vector must outlive it.
const Tick* tickAt(const std::vector<Tick>& ticks, int at)
{
    for (const Tick& t : ticks)
        if (t.at == at)
            return &t;
    return nullptr;
}

// Labels of the horizontal ruler right of the corner box, left to right.
std::vector<Label> topLabels(const RulerCalls& r)
{
    std::vector<Label> out;
    // The bound on x drops the unit at x 10 and the vertical ruler's labels at x 8. Without the
    // "0" the counts left and right of the origin follow each other directly.
    for (const Label& l : r.labels)
        if (l.x > 30 && (l.y == 10 || l.y == 15) && l.text != "0")
            out.push_back(l);
    // Sorted by x so that the checks do not depend on the order in which the two sides of the zero
    // are painted.
    std::sort(out.begin(), out.end(), [](const Label& a, const Label& b) { return a.x < b.x; });
    return out;
}

using Rulers = ViewTest;

TEST_F(Rulers, FourDotsPerMillimetreMetric)
{
    auto& v = Make();
    v.RefreshSurface();
    EXPECT_EQ(v.RulerDetail(), 3);
    EXPECT_EQ(v.ScreenOrigin(), Point(165, 65));
    const RulerCalls r = paintRulers(v);
    EXPECT_EQ(r.firstText, "cm");
    ASSERT_EQ(r.labels[0].x, 10);
    ASSERT_EQ(r.labels[0].y, 2);
    // Ticks every 5 mm (20 px) from the origin: minor, mid (labelled), ... major every 20.
    for (int i = -7; i <= 26; ++i) {
        const Tick* t = tickAt(r.horizontal, 165 + 20 * i);
        // Of the positions tried only i = -7 lands here, at 165 - 140 = 25, under the corner box.
        // The last one, i = 26, is at 685 and still on the ruler.
        if (165 + 20 * i <= 30 || 165 + 20 * i > 700) {
            EXPECT_EQ(t, nullptr) << i;
            continue;
        }
        ASSERT_NE(t, nullptr) << i;
        const int n = i < 0 ? -i : i;
        // Lengths are the same on both sides of the zero: i = 0 and 20 give 20, i = -6 and 2 give
        // 10, i = -5 and 1 give 5.
        EXPECT_EQ(t->length, n % 20 == 0 ? 20 : n % 2 == 0 ? 10 : 5) << i;
    }
    const std::vector<Label> top = topLabels(r);
    // Left of the zero the count starts again: 3.0 2.0 1.0 | 0 | 1.0 2.0 ...
    ASSERT_GE(top.size(), 6u);
    EXPECT_EQ(top[0].text, decimal("3.0"));
    // 30 mm at 4 dots are 120 px left of the origin, and a label starts 2 px right of its tick: 45
    // + 2 = 47. In the same way 1.0 on the right is at 165 + 40 + 2 = 207.
    EXPECT_EQ(top[0].x, 165 - 120 + 2);
    EXPECT_EQ(top[2].text, decimal("1.0"));
    EXPECT_EQ(top[3].text, decimal("1.0"));
    EXPECT_EQ(top[3].x, 207);
    EXPECT_EQ(top[3].y, 15);
    EXPECT_EQ(top[4].text, decimal("2.0"));
    // The vertical ruler: ticks from y 65, labels at x 8.
    ASSERT_NE(tickAt(r.vertical, 105), nullptr);
    // From the origin at y 65, 10 mm are 40 px (105, mid), 5 mm are 20 px (85, minor) and 100 mm
    // are 400 px (465, major).
    EXPECT_EQ(tickAt(r.vertical, 105)->length, 10);
    EXPECT_EQ(tickAt(r.vertical, 85)->length, 5);
    EXPECT_EQ(tickAt(r.vertical, 465)->length, 20);
    // topLabels leaves out the vertical ruler, so its label is searched for among all of them. It
    // sits 2 px below its tick: 105 + 2 = 107.
    bool sideLabel = false;
    for (const Label& l : r.labels)
        sideLabel |= l.x == 8 && l.y == 107 && l.text == decimal("1.0");
    EXPECT_TRUE(sideLabel);
}

TEST_F(Rulers, TicksShowOnTheScreen)
{
    auto& v = Make();
    v.RefreshSurface();
    // Row 22 tells the lengths apart: a tick of 10 starts at row 20 and crosses it, one of 5
    // starts at row 25 and does not. That is why x 185 is silver at row 22 and black at row 27.
    EXPECT_EQ(ScreenPixel(205, 22), clBlack);  // mid tick, 10 long
    EXPECT_EQ(ScreenPixel(185, 22), clSilver); // minor tick, 5 long
    EXPECT_EQ(ScreenPixel(185, 27), clBlack);
    EXPECT_EQ(ScreenPixel(22, 105), clBlack);
    EXPECT_EQ(ScreenPixel(22, 85), clSilver);
    EXPECT_EQ(ScreenPixel(400, 30), clBlack); // inner edge
    EXPECT_EQ(ScreenPixel(30, 300), clBlack);
    // Some ink of the label 1.0 right of its tick, and of the unit in the corner.
    const auto inked = [&](int x0, int y0, int x1, int y1) {
        // The right and bottom bounds are excluded, so the box from 207 to 225 ends at column 224,
        // before the minor tick at 225.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (ScreenPixel(x, y) != clSilver)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(207, 15, 225, 28));
    EXPECT_TRUE(inked(10, 2, 28, 14));
    EXPECT_FALSE(inked(226, 2, 243, 19)); // between labels: nothing
}

TEST_F(Rulers, LevelsUnitsAndLabelSteps)
{
    // The rows follow from 4 dots per mm at zoom 100. In the first, ticks 5 mm apart are 20 px
    // apart and two of them make the 1 cm between labels.
    struct Case {
        int zoom;
        TRulerSystem system;
        int32_t mode, mapScale;
        int level;
        const char* unit;
        // Pixels between ticks, kept as a fraction. Half an inch at zoom 100 is 12.7 × 4 = 50.8,
        // and 1/128 inch at zoom 2000 is 25.4 × 80 / 128 = 15.875.
        double spacing;
        int labelEvery; // ticks per label
        // The first two labels right of the zero. At zoom 1250 ten ticks are 50 px, or 1 mm on the
        // page: 5.0 cm on a 1:50 map, 0.5 M on a 1:500 one. At 1:24 an inch on the page reads 2.0
        // feet.
        const char* first;
        const char* second;
    } cases[] = {
        {100, rsMetric, rmPage, 50, 3, "cm", 20, 2, "1.0", "2.0"},
        {1250, rsMetric, rmPage, 50, 0, "mm", 5, 10, "1.0", "2.0"},
        {1250, rsMetric, rmWorld, 50, 0, "cm", 5, 10, "5.0", "10.0"},
        {1250, rsMetric, rmWorld, 500, 0, "M", 5, 10, "0.5", "1.0"},
        {100, rsWhitworth, rmPage, 50, 3, "inch", 50.8, 2, "1.0", "2.0"},
        {100, rsMetric, rmWorld, 50, 3, "M", 20, 2, "0.5", "1.0"},
        {700, rsMetric, rmPage, 50, 1, "cm", 14, 20, "1.0", "2.0"},
        {400, rsMetric, rmPage, 50, 2, "cm", 16, 10, "1.0", "2.0"},
        {40, rsMetric, rmPage, 50, 4, "cm", 16, 10, "10.0", "20.0"},
        {20, rsMetric, rmPage, 50, 5, "cm", 80, 1, "10.0", "20.0"},
        {2000, rsWhitworth, rmPage, 50, 0, "Inch/16", 15.875, 8, "1.0", "2.0"},
        {100, rsWhitworth, rmWorld, 24, 3, "feet", 50.8, 2, "2.0", "4.0"},
    };
    auto& v = Make();
    for (const Case& c : cases) {
        v.SetRulerSystem(c.system);
        v.SetRulerScale(c.mapScale, c.mode);
        v.SetZoomScale(c.zoom);
        // One view serves every row, so the scroll positions are put back to zero after each
        // change of zoom.
        v.SetScrollPositions(0, 0);
        v.RefreshSurface();
        const std::string tag = std::to_string(c.zoom) + " " + c.unit;
        ASSERT_EQ(v.RulerDetail(), c.level) << tag;
        const int x0 = v.ScreenOrigin().X;
        const RulerCalls r = paintRulers(v);
        EXPECT_EQ(r.firstText, c.unit) << tag;
        // The first ticks right of the zero.
        for (int i = 1; i <= 3; ++i)
            EXPECT_NE(tickAt(r.horizontal, Round(x0 + i * c.spacing)), nullptr) << tag << " tick " << i;
        const std::vector<Label> top = topLabels(r);
        std::vector<Label> right;
        for (const Label& l : top)
            if (l.x > x0)
                right.push_back(l);
        ASSERT_GE(right.size(), 2u) << tag;
        EXPECT_EQ(right[0].text, decimal(c.first)) << tag;
        // The whole distance is rounded, not each step. Eight steps of 15.875 px are 127 px, where
        // eight rounded steps of 16 would put the label at 128.
        EXPECT_EQ(right[0].x, Round(x0 + c.labelEvery * c.spacing) + 2) << tag;
        EXPECT_EQ(right[1].text, decimal(c.second)) << tag;
    }
}

TEST_F(Rulers, OriginLeftOfTheRulerCountsHiddenTicks)
{
    auto& v = Make();
    v.SetWorkWidth(300); // 1200 px: scrolled
    v.SetScrollPositions(50, 0);
    ASSERT_EQ(v.PageLeft, -15);
    const RulerCalls r = paintRulers(v);
    for (const Tick& t : r.horizontal) {
        // The zero tick is still among the calls at its place off the ruler. Every other tick
        // drawn has to lie right of the corner box.
        if (t.at != -15) { // the zero tick, clipped away
            EXPECT_GT(t.at, 30);
        }
    }
    // Ticks at 5 and 25 are hidden under the corner; 25 was the first label.
    ASSERT_NE(tickAt(r.horizontal, 45), nullptr);
    const std::vector<Label> top = topLabels(r);
    ASSERT_FALSE(top.empty());
    // Ticks go on from -15 in steps of 20, so the fourth is at 65 and stands for 20 mm. Counting
    // only the visible ticks would give it the wrong number.
    EXPECT_EQ(top[0].x, 67);
    EXPECT_EQ(top[0].text, decimal("2.0"));
}

TEST_F(Rulers, TinySpacingDrawsNoTicksAndLeavesNoClip)
{
    auto& v = Make();
    v.SetDotsPerMilOrig(0.01);
    v.SetZoomScale(100); // D = 0.01: level 5, ticks 1 px apart
    v.RefreshSurface();
    EXPECT_EQ(v.RulerDetail(), 5);
    TRecordingCanvas canvas(TSize{700, 500});
    v.PaintRulers(canvas);
    EXPECT_EQ(canvas.Count("TextOut"), 1u); // the unit only
    TRect box;
    // A clip left set by PaintRulers would show as a smaller box here and would cut off whatever
    // is painted next on the same canvas.
    EXPECT_EQ(canvas.GetClipBox(box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 700, 500));
}

TEST_F(Rulers, HiddenRulersPaintNothingAndAreNotHit)
{
    auto& v = Make();
    v.RefreshSurface();
    EXPECT_TRUE(v.PointInHRuler(100, 10));
    EXPECT_TRUE(v.PointInVRuler(30.4, 100)); // the vertical region is a pixel wider
    EXPECT_FALSE(v.PointInHRuler(10, 10));   // the corner box
    v.SetRulerVisible(false);
    TRecordingCanvas canvas(TSize{700, 500});
    v.PaintRulers(canvas);
    EXPECT_TRUE(canvas.Calls().empty());
    // The same point was hit before the rulers were hidden, so hiding them has to take effect on
    // the hit test as well as on the painting.
    EXPECT_FALSE(v.PointInHRuler(100, 10));
}

TEST_F(Rulers, RulerSystemConvertsTheGridStepBothWays)
{
    auto& v = Make();
    std::vector<int32_t> heard;
    v.AddPropertyListener(143, nullptr, [&](void*, int32_t, int32_t value, const std::string&, double, bool) {
        heard.push_back(value);
    });
    v.SetGridStep(5);
    v.SetRulerSystem(rsWhitworth);
    EXPECT_DOUBLE_EQ(v.GridStep(), 4);
    v.SetRulerSystem(rsMetric);
    EXPECT_DOUBLE_EQ(v.GridStep(), 5);
    v.SetGridStep(3.3);
    v.SetRulerSystem(rsWhitworth);
    // Were the step converted a second time here, the single way back below would not bring it to
    // 3.3 again.
    v.SetRulerSystem(rsWhitworth); // no change, no conversion
    v.SetRulerSystem(rsMetric);
    EXPECT_NEAR(v.GridStep(), 3.3, 1e-12);
    // The first 0 is heard before any change of system. The five calls then give 1, 0, 1, 1, 0:
    // the repeated one is reported too, although it converts nothing.
    EXPECT_EQ(heard, (std::vector<int32_t>{0, 1, 0, 1, 1, 0}));
}

// ---- scroll bars ----------------------------------------------------------------

TEST_F(Rulers, PageThatFitsHasNoScrollBars)
{
    auto& v = Make();
    v.RefreshSurface();
    EXPECT_FALSE(v.HScrollVisible);
    EXPECT_FALSE(v.VScrollVisible);
    // Without a scroll bar there is no region handle at all, not an empty region.
    EXPECT_EQ(v.HThumbRegion, 0u);
    // One loop walks both places: x runs along the bottom edge, and x % 500 serves as the height
    // along the right edge.
    for (int x = 0; x < 700; x += 7) {
        EXPECT_FALSE(v.PointInHScroll(x, 495));
        EXPECT_FALSE(v.PointInVScroll(695, x % 500));
    }
}

TEST_F(Rulers, ThumbsFollowTheScrollModel)
{
    auto& v = Make();
    v.SetZoomScale(300); // range 1225, pages 670 and 470, positions 250 and 350
    ASSERT_EQ(v.HPos, 250);
    // The tracks stop short of the corner square: 700 - 14 = 686 and 500 - 14 = 486.
    EXPECT_EQ(v.HTrackLength, 686);
    EXPECT_EQ(v.VTrackLength, 486);
    TRect box;
    ASSERT_EQ(GetRgnBox(v.HThumbRegion, box), SIMPLEREGION);
    // length round(670 / 1225 × 686) - 1 = 374, start round(250 / 1225 × 686) = 140
    EXPECT_EQ(box, Rect(140, 485, 514, 500));
    ASSERT_EQ(GetRgnBox(v.VThumbRegion, box), SIMPLEREGION);
    // length round(470 / 1225 × 486) - 1 = 185, start round(350 / 1225 × 486) = 139
    EXPECT_EQ(box, Rect(685, 139, 700, 324));
    EXPECT_TRUE(v.PointInHScroll(140, 490));
    EXPECT_FALSE(v.PointInHScroll(139, 490));
    // Fractions are rounded to a pixel, so (699.4, 323.4) is the thumb's last pixel. The bottom
    // bound, 324, is already outside.
    EXPECT_TRUE(v.PointInVScroll(699.4, 323.4));
    EXPECT_FALSE(v.PointInVScroll(699, 324));

    // The button colours are system colours. ColorToRGB turns them into the plain values that a
    // pixel read from the screen can equal.
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(ScreenPixel(0, 485), clGray);                  // track outline
    EXPECT_EQ(ScreenPixel(50, 492), face);                   // track
    EXPECT_EQ(ScreenPixel(300, 492), face);                  // thumb
    EXPECT_EQ(ScreenPixel(140, 485), ColorToRGB(cl3DLight)); // raised edge
    EXPECT_EQ(ScreenPixel(513, 499), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(ScreenPixel(685, 485), clGray); // corner square
    EXPECT_EQ(ScreenPixel(692, 492), face);

    // A thumb held down is sunken; painted through a picture it lands at its place.
    v.PaintScrollBars(v.GetSurfaceCanvas(), true, true, false);
    v.UpdateSurface();
    // Only the horizontal thumb was painted as held, so its edge turns to shadow while the
    // vertical one keeps its raised edge.
    EXPECT_EQ(ScreenPixel(140, 485), ColorToRGB(clBtnShadow));
    EXPECT_EQ(ScreenPixel(685, 139), ColorToRGB(cl3DLight));
    // Painting the thumb sunken must leave its region where it was, since the hit tests go by it.
    ASSERT_EQ(GetRgnBox(v.HThumbRegion, box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(140, 485, 514, 500));
}

} // namespace
} // namespace orvane::test
