// The grid (painted and snapped to), snapping to guides and figures, the
// centre and page guides, and hostile grid steps and scales.

#include "AidsFixture.h"

#include <cmath>
#include <limits>
#include <set>

namespace orvane::test {
namespace {

constexpr TColor kGrid = RGB(200, 30, 40);

using Grid = AidsTest;

// Grid-coloured pixels along a row or a column of the screen.
int gridPixelsInRow(AidsView& v, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += v.Screen()->Pixel(x, y) == kGrid;
    return n;
}

int gridPixelsInColumn(AidsView& v, int x, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += v.Screen()->Pixel(x, y) == kGrid;
    return n;
}

TEST_F(Grid, LinesInsideThePageOnly)
{
    auto& v = Make();
    v.SetGridColor(kGrid);
    // Step 5 on 100 mm: 19 lines each way, the one at 100 mm is the edge.
    EXPECT_EQ(gridPixelsInRow(v, 75, 166, 563), 19);
    EXPECT_EQ(gridPixelsInColumn(v, 175, 66, 463), 19);
    EXPECT_EQ(screen(185, 75), kGrid);
    EXPECT_EQ(screen(545, 75), kGrid);
    EXPECT_NE(screen(565, 75), kGrid);
    // One pixel inside the page's border.
    EXPECT_EQ(screen(185, 65), clBlack);
    EXPECT_EQ(screen(185, 66), kGrid);
    EXPECT_EQ(screen(185, 463), kGrid);
    EXPECT_EQ(screen(185, 464), clBlack);
    EXPECT_NE(screen(185, 470), kGrid);

    // A line within 2 pixels of the far edge goes too: at 100 mm on a
    // 100.4 mm page it would be 1.6 pixels away, on a 100.6 mm page 2.4.
    v.SetWorkWidth(100.4);
    EXPECT_EQ(gridPixelsInRow(v, 75, 0, 699), 19);
    v.SetWorkWidth(100.6);
    EXPECT_EQ(gridPixelsInRow(v, 75, 0, 699), 20);

    v.SetGrids(false);
    EXPECT_EQ(gridPixelsInRow(v, 75, 0, 699), 0);
}

TEST_F(Grid, RowsCountFromTheTopEdgeWhateverTheOrigin)
{
    auto& v = Make();
    v.SetGridColor(kGrid);
    v.SetWorkHeight(102); // rows at 5, 10 .. 100 mm below the top edge
    const int top = v.PageTop;
    EXPECT_EQ(screen(175, top + 20), kGrid);
    v.SetVerticalZero(vzBottom);
    v.RefreshSurface();
    EXPECT_EQ(screen(175, top + 20), kGrid);
    // Snapping agrees: the first row is at WorkHeight − 5 in world Y.
    v.SetSnapToGrids(true);
    double x = 50, y = 96.5;
    v.SnapPoint(x, y);
    EXPECT_DOUBLE_EQ(y, 97);
    v.SetVerticalZero(vzTop);
    y = 96.5;
    v.SnapPoint(x, y);
    EXPECT_DOUBLE_EQ(y, 95);
}

TEST_F(Grid, PointsAndCrosses)
{
    auto& v = Make();
    v.SetGridColor(kGrid);
    v.SetGridType(grtPoint);
    EXPECT_EQ(screen(185, 85), kGrid);
    EXPECT_EQ(screen(195, 85), clWhite);
    EXPECT_EQ(screen(185, 75), clWhite);
    v.SetGridType(grtCross);
    // Arms of 2 mm (8 px) each way.
    EXPECT_EQ(screen(191, 85), kGrid);
    EXPECT_EQ(screen(185, 91), kGrid);
    EXPECT_EQ(screen(191, 91), clWhite);
    EXPECT_EQ(screen(195, 85), clWhite);
    // Without a column no node is drawn.
    v.SetWorkWidth(5.2);
    EXPECT_EQ(gridPixelsInRow(v, 85, 0, 699), 0);
}

TEST_F(Grid, InchGridInSixteenths)
{
    auto& v = Make();
    v.SetGridColor(kGrid);
    v.SetRulerSystem(rsWhitworth); // 5 mm become 4/16 inch = 6.35 mm
    EXPECT_DOUBLE_EQ(v.GridStep(), 4);
    // 100 mm hold 15 steps of 6.35 mm.
    EXPECT_EQ(gridPixelsInRow(v, 75, 166, 563), 15);
    EXPECT_EQ(screen(165 + Round(6.35 * 4), 75), kGrid);
    v.SetSnapToGrids(true);
    double x = 12, y = 1;
    v.SnapPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 12.7);
}

TEST_F(Grid, CentreAndPageGuides)
{
    auto& v = Make();
    v.SetGrids(false);
    v.SetCenterGuide(true);
    const TColor green = RGB(0, 128, 0);
    // Dotted through the middle of the page, inside the border.
    int vertical = 0, horizontal = 0;
    for (int i = 66; i <= 463; ++i)
        vertical += screen(365, i) == green;
    for (int i = 166; i <= 563; ++i)
        horizontal += screen(i, 265) == green;
    EXPECT_GT(vertical, 100);
    EXPECT_LT(vertical, 398);
    EXPECT_GT(horizontal, 100);
    EXPECT_NE(screen(365, 65), green);

    // 300, 450 and 900 mm above the bottom of a 1000 mm page at 0.4 px/mm.
    v.SetCenterGuide(false);
    v.SetPageGuide(true);
    v.SetWorkHeight(1000);
    v.SetZoomScale(10);
    const int bottom = v.PageTop + v.PageHeightPx;
    for (const double h : {300.0, 450.0, 900.0}) {
        int n = 0;
        for (int x = v.PageLeft; x < v.PageLeft + v.PageWidthPx; ++x)
            n += screen(x, bottom - Round(h * 0.4)) == green;
        EXPECT_GT(n, 5) << h;
    }
}

// ---- snapping ---------------------------------------------------------------------------

TEST_F(Grid, SnappingFindsTheNineteenInnerLines)
{
    auto& v = Make();
    v.SetSnapToGrids(true);
    std::set<double> columns;
    for (double x = -10; x <= 110; x += 0.25) {
        double sx = x, sy = 50;
        v.SnapPoint(sx, sy);
        if (sx != x)
            columns.insert(sx);
    }
    EXPECT_EQ(columns.size(), 19u);
    EXPECT_EQ(*columns.begin(), 5);
    EXPECT_EQ(*columns.rbegin(), 95);
}

TEST_F(Grid, SnapCases)
{
    struct Case {
        const char* name;
        double step;
        bool guides;
        std::optional<TDoublePoint> figure;
        double x, y;
        double expectX, expectY;
    };
    const Case cases[] = {
        // 4 px/mm: the tolerance is 3 mm, and 3.0 is not within it.
        {"just within", 10, false, {}, 12.9, 50, 10, 50},
        {"on the tolerance", 10, false, {}, 13.0, 50, 13.0, 50},
        // A vertical guide at X 12 and a horizontal one at Y 33.
        {"tie goes to the grid", 10, true, {}, 11, 50, 10, 50},
        {"nearer guide", 10, true, {}, 11.6, 50, 12, 50},
        {"each axis on its own", 10, true, {}, 12.5, 21, 12, 20},
        {"guide in Y", 10, true, {}, 50, 33.5, 50, 33},
        {"figure answer wins", 10, true, TDoublePoint{50.5, 60.25, 0}, 12.1, 33.1, 50.5, 60.25},
        {"nothing near", 10, false, {}, 55, 45, 55, 45},
    };
    auto& v = Make();
    v.SetSnapToGrids(true);
    v.SetSnapToGuides(true);
    v.SetSnapToNearPoint(true);
    for (const Case& c : cases) {
        v.SetGridStep(c.step);
        v.Guides.clear();
        if (c.guides) {
            v.Guides.push_back(std::make_unique<TGuideLine>(0, 12));
            v.Guides.push_back(std::make_unique<TGuideLine>(1, 33));
        }
        v.figureSnap = c.figure;
        double x = c.x, y = c.y;
        v.SnapPoint(x, y);
        EXPECT_DOUBLE_EQ(x, c.expectX) << c.name;
        EXPECT_DOUBLE_EQ(y, c.expectY) << c.name;
    }
}

TEST_F(Grid, SnapFromTheRightEdge)
{
    auto& v = Make();
    v.SetSnapToGrids(true);
    v.SetHorizontalZero(hzRight);
    v.SetWorkWidth(102); // columns at 97, 92, .. 2 in world X
    double x = 96.5, y = 50;
    v.SnapPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 97);
    x = 0.5;
    v.SnapPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 2);
}

TEST_F(Grid, SelectToolSnapsOnlyWhileDragging)
{
    auto& v = Make();
    v.SetSnapToGrids(true);
    double x = 11, y = 11;
    v.SnapCursorPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 11);
    EXPECT_EQ(v.SnapMarkX, TQVDrawBox::NoMark);
    v.Dragging = true;
    v.SnapCursorPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    // The mark is the snapped point's pixel.
    EXPECT_EQ(v.SnapMarkX, 205);
    EXPECT_EQ(v.SnapMarkY, 105);
    v.Dragging = false;
    // Zoom and detail-window tools never snap; drawing tools always.
    for (const uint8_t tool : {1, 7}) {
        v.SetToolMode(tool, "", nullptr);
        x = y = 11;
        v.SnapCursorPoint(x, y);
        EXPECT_DOUBLE_EQ(x, 11) << int(tool);
    }
    v.SetToolMode(4, "TLine", nullptr);
    x = y = 11;
    v.SnapCursorPoint(x, y);
    EXPECT_DOUBLE_EQ(x, 10);
}

TEST_F(Grid, SnapCircleOnlyWithASnappingTool)
{
    auto& v = Make();
    v.SetSnapToGrids(true);
    v.SetGrids(false);
    std::vector<std::pair<double, double>> moves;
    v.OnSurfaceMove = [&](QObject*, TShiftState, double x, double y) { moves.emplace_back(x, y); };
    // Select tool, no drag: the pointer is reported as it is, no circle.
    for (const int x : {202, 203, 204})
        move(x, 104);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_DOUBLE_EQ(moves.back().first, 9.75);
    EXPECT_EQ(v.SnapMarkX, TQVDrawBox::NoMark);
    EXPECT_EQ(screen(207, 107), clWhite);

    // A drawing tool snaps to (10, 10), pixel (205, 105); the circle shows
    // at the next move, exclusive-or on the page: white becomes red.
    v.SetToolMode(4, "TLine", nullptr);
    move(203, 104);
    move(204, 104);
    EXPECT_DOUBLE_EQ(moves.back().first, 10);
    EXPECT_DOUBLE_EQ(moves.back().second, 10);
    EXPECT_EQ(screen(207, 107), RGB(255, 0, 0));
    EXPECT_EQ(screen(211, 105), clWhite);
    // Without snapping the circle goes (shown one move late, erased one
    // move later).
    v.SetSnapToGrids(false);
    move(250, 150);
    move(251, 150);
    EXPECT_EQ(screen(207, 107), clWhite);
}

// ---- hostile values -----------------------------------------------------------------------

TEST_F(Grid, HostileStepsAndScalesEndQuickly)
{
    auto& v = Make();
    v.SetGridColor(kGrid);
    v.SetSnapToGrids(true);
    const double steps[] = {0,      -1,   std::nan(""), 1e-9, std::numeric_limits<double>::infinity(),
                            1e-300, 1e300};
    for (const TGridType type : {grtLine, grtPoint, grtCross}) {
        v.SetGridType(type);
        for (const double step : steps) {
            v.SetGridStep(step);
            double x = 12.3, y = 45.6;
            v.SnapPoint(x, y);
            EXPECT_FALSE(std::isnan(x)) << step;
            if (!(step > 0) || !std::isfinite(step)) {
                // No grid and no grid snapping.
                EXPECT_DOUBLE_EQ(x, 12.3) << step;
                EXPECT_EQ(gridPixelsInRow(v, 75, 166, 563), 0) << step;
            }
        }
    }
    // A step far under a pixel fills the page, one line per pixel at most.
    v.SetGridType(grtLine);
    v.SetGridStep(1e-9);
    EXPECT_EQ(screen(300, 200), kGrid);
    double x = 12.3, y = 45.6;
    v.SnapPoint(x, y);
    EXPECT_NEAR(x, 12.3, 1e-9);

    // Nothing to draw on, and every conversion divides by zero.
    v.SetGridStep(5);
    v.SetDotsPerMilOrig(0);
    v.SetZoomScale(100);
    v.SetGuideTrace(gtThirty);
    v.Guides.push_back(std::make_unique<TGuideLine>(1, 20));
    for (const TGridType type : {grtLine, grtPoint, grtCross}) {
        v.SetGridType(type);
        v.SetDetailWindow(true);
        v.RefreshSurface();
        x = 12.3;
        y = 45.6;
        v.SnapPoint(x, y);
        v.SetToolMode(4, "TLine", nullptr);
        move(300, 200);
        move(301, 201);
        v.SetToolMode(0, "", nullptr);
    }
    v.ZoomDetailArea({0, 0, 10, 10});
    v.ZoomDetailPoint({1, 2, 0});
    EXPECT_GE(v.DetailScale(), 10);
    EXPECT_LE(v.DetailScale(), 3000);
}

} // namespace
} // namespace orvane::test
