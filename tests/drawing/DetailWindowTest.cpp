// The detail window (magnifier and isometric picture) and the isometric
// main view: scale, mappings, pointing, painting and the mouse in it.

#include "AidsFixture.h"

#include "geometry/PointGeometry.h"

#include <cmath>

namespace orvane::test {
namespace {

using Detail = AidsTest;

// The window of a 700-pixel-wide surface: (580, 20)-(680, 120).
constexpr int kLeft = 580, kTop = 20;

AidsView& withWindow(AidsView& v)
{
    v.SetDetailScale(100);
    v.SetDetailWindow(true);
    v.ZoomDetailPoint({12.5, 12.5, 0}); // origin (0, 0)
    return v;
}

TEST_F(Detail, ScaleAndPointing)
{
    auto& v = Make();
    EXPECT_EQ(v.DetailLeft, kLeft);
    EXPECT_EQ(v.DetailTop, kTop);
    v.SetDetailScale(100);
    // 4 px/mm at 100 per cent: 100 pixels show 25 mm.
    v.ZoomDetailPoint({50, 50, 0});
    EXPECT_DOUBLE_EQ(v.DetailOriginX, 37.5);
    EXPECT_DOUBLE_EQ(v.DetailOriginY, 37.5);
    TDoubleRect r;
    v.GetDetailVisibleRect(r);
    EXPECT_DOUBLE_EQ(r.Right - r.Left, 25);
    EXPECT_DOUBLE_EQ(r.Bottom - r.Top, 25);
    EXPECT_DOUBLE_EQ(r.Left, 37.5);

    // A 10 × 20 mm area fills the window at 125 per cent.
    v.ZoomDetailArea({10, 20, 20, 40});
    EXPECT_EQ(v.DetailScale(), 125);
    EXPECT_DOUBLE_EQ(v.DetailOriginX, 10);
    EXPECT_DOUBLE_EQ(v.DetailOriginY, 20);
    // Drawn the other way round, the same area.
    v.ZoomDetailArea({20, 40, 10, 20});
    EXPECT_DOUBLE_EQ(v.DetailOriginX, 10);
    EXPECT_DOUBLE_EQ(v.DetailOriginY, 20);
    // With the origin at the bottom the top edge is the larger Y.
    v.SetVerticalZero(vzBottom);
    v.ZoomDetailArea({10, 40, 20, 20});
    EXPECT_DOUBLE_EQ(v.DetailOriginY, 60);
    v.SetVerticalZero(vzTop);

    struct Case {
        TDoubleRect rect;
        int scale;
    };
    // No width or height, or no number: ignored. Extremes are limited.
    for (const Case c : {Case{{5, 5, 5, 30}, 125}, Case{{5, 5, 30, 5}, 125}, Case{{NAN, 5, 30, 9}, 125},
                         Case{{0, 0, 1e-9, 1e-9}, 3000}, Case{{0, 0, 1e9, 1e9}, 10}}) {
        v.SetDetailScale(125);
        v.ZoomDetailArea(c.rect);
        EXPECT_EQ(v.DetailScale(), c.scale);
        EXPECT_TRUE(std::isfinite(v.DetailOriginX));
    }

    v.SetDetailScale(5);
    EXPECT_EQ(v.DetailScale(), 10);
    v.SetDetailScale(5000);
    EXPECT_EQ(v.DetailScale(), 3000);
}

TEST_F(Detail, MappingsAreInverse)
{
    auto& v = Make();
    v.SetDetailScale(150);
    v.ZoomDetailPoint({40, 30, 0});
    for (const TDetailStyle style : {dsZoom, dsIsometry}) {
        v.SetDetailStyle(style);
        for (const TVertZero vz : {vzTop, vzBottom}) {
            for (const THorzZero hz : {hzLeft, hzRight}) {
                v.SetVerticalZero(vz);
                v.SetHorizontalZero(hz);
                for (const TPoint p : {Point(590, 30), Point(633, 77), Point(679, 119)}) {
                    for (const double elevation : {0.0, 7.5}) {
                        double x = p.X, y = p.Y, z = elevation;
                        v.DetailDeConvertXY(x, y, z);
                        v.DetailConvertXY(x, y, z);
                        EXPECT_NEAR(x, p.X, 1e-9) << int(style) << int(vz) << int(hz);
                        EXPECT_NEAR(y, p.Y, 1e-9) << int(style) << int(vz) << int(hz);
                    }
                }
            }
        }
    }
    // Whole pixels for lengths.
    double l = 1.1;
    v.DetailConvertDim(l);
    EXPECT_DOUBLE_EQ(l, 7); // 1.1 mm at 6 px/mm
    v.DetailDeConvertDim(l);
    EXPECT_DOUBLE_EQ(l, 7.0 / 6);
}

TEST_F(Detail, MagnifierMapsItsOriginToItsCorner)
{
    auto& v = withWindow(Make());
    double x = 0, y = 0, z = 0;
    v.DetailConvertXY(x, y, z);
    EXPECT_DOUBLE_EQ(x, kLeft);
    EXPECT_DOUBLE_EQ(y, kTop);
    x = 10;
    y = 5;
    v.DetailConvertXY(x, y, z);
    EXPECT_DOUBLE_EQ(x, kLeft + 40);
    EXPECT_DOUBLE_EQ(y, kTop + 20);
}

TEST_F(Detail, WindowShowsGridFrameAndGuides)
{
    constexpr TColor kGrid = RGB(200, 30, 40);
    auto& v = withWindow(Make());
    v.SetGridColor(kGrid);
    v.SetBackGround(clSilver);
    v.SetGrids(false);                                         // the window shows the grid anyway
    v.Guides.push_back(std::make_unique<TGuideLine>(1, 12.5)); // row 20 + 50
    v.RefreshSurface();
    EXPECT_EQ(screen(kLeft + 20, 50), kGrid); // X = 5 mm
    EXPECT_EQ(screen(kLeft + 30, 50), clWhite);
    EXPECT_EQ(screen(kLeft + 30, kTop + 50), clWhite ^ RGB(0, 128, 0) ^ clSilver);
    EXPECT_EQ(screen(kLeft + 1, 50), clBlack); // frame
    EXPECT_EQ(screen(300, 200), clWhite);      // no grid in the main view
    grab("detail-window");

    // A press inside makes it active: a red frame, and the wheel zooms it.
    press(kLeft + 50, kTop + 50);
    release(kLeft + 50, kTop + 50);
    EXPECT_TRUE(v.DetailActive);
    EXPECT_TRUE(v.PressInDetail);
    EXPECT_EQ(screen(kLeft + 1, 50), clRed);
    press(300, 200);
    release(300, 200);
    EXPECT_FALSE(v.DetailActive);
    EXPECT_EQ(screen(kLeft + 1, 50), clBlack);

    v.SetDetailWindow(false);
    EXPECT_EQ(screen(kLeft + 20, 50), clSilver);
}

TEST_F(Detail, MagnifierPressesMovesAndReleases)
{
    auto& v = withWindow(Make());
    v.SetToolMode(4, "TLine", nullptr);
    std::vector<std::pair<double, double>> events;
    v.OnSurfaceMouseDown = [&](QObject*, TMouseButton, TShiftState, double x, double y) {
        events.emplace_back(x, y);
    };
    press(kLeft + 41, kTop + 21);
    // The event gets the pixels, the hook the detail window's world point.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].first, kLeft + 41);
    EXPECT_DOUBLE_EQ(v.hookX, 10.25);
    EXPECT_DOUBLE_EQ(v.hookY, 5.25);
    EXPECT_EQ(v.DetailPressPoint.X, kLeft + 41);
    move(kLeft + 60, kTop + 60);
    EXPECT_DOUBLE_EQ(v.hookX, 15);
    release(kLeft + 60, kTop + 60);
    EXPECT_EQ(v.log.back(), "up");
    EXPECT_DOUBLE_EQ(v.hookY, 15);
    // A snap circle goes where the point shows: in the window.
    v.SetSnapToGrids(true);
    double x = 0, y = 0;
    v.DoSurfaceMove(0, kLeft + 41, kTop + 21);
    x = v.hookX;
    y = v.hookY;
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_EQ(v.SnapMarkX, kLeft + 40);
    EXPECT_EQ(v.SnapMarkY, kTop + 20);
}

TEST_F(Detail, IsometricWindowTakesOnlySelectPresses)
{
    auto& v = withWindow(Make());
    v.SetDetailStyle(dsIsometry);
    // Any tool but select: the press belongs to the main view.
    v.SetToolMode(4, "TLine", nullptr);
    press(kLeft + 50, kTop + 50);
    EXPECT_FALSE(v.PressInDetail);
    EXPECT_FALSE(v.DetailActive);
    double x = kLeft + 50, y = kTop + 50, z = 0;
    v.DeConvertXY(x, y, z);
    EXPECT_DOUBLE_EQ(v.hookX, x);
    EXPECT_DOUBLE_EQ(v.hookY, y);
    release(kLeft + 50, kTop + 50);

    // Select: a whole click through the window's mapping.
    v.SetToolMode(0, "", nullptr);
    v.log.clear();
    press(kLeft + 50, kTop + 50);
    EXPECT_EQ(v.log, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(v.PressInDetail);
    x = kLeft + 50;
    y = kTop + 50;
    z = 0;
    v.DetailDeConvertXY(x, y, z);
    EXPECT_DOUBLE_EQ(v.hookX, x);
    EXPECT_DOUBLE_EQ(v.hookY, y);
    release(kLeft + 50, kTop + 50);
}

TEST_F(Detail, WheelAndMiddleDoubleClick)
{
    auto& v = withWindow(Make());
    press(kLeft + 50, kTop + 50);
    release(kLeft + 50, kTop + 50);
    ASSERT_TRUE(v.DetailActive);
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(kLeft + 50, kTop + 50),
                      v.Surface()->mapToGlobal(QPointF(kLeft + 50, kTop + 50)), {}, QPoint(0, delta),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.Surface(), &e);
    };
    const int zoom = v.ZoomScale();
    wheel(120);
    EXPECT_EQ(v.DetailScale(), 110);
    EXPECT_EQ(v.ZoomScale(), zoom); // the main view keeps its zoom
    // Centred again on the same point: 12.5 mm at the middle.
    EXPECT_NEAR(v.DetailOriginX + 100 / (1.1 * 4) / 2, 12.5, 1e-9);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(v.DetailScale(), 90);
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    EXPECT_EQ(v.DetailScale(), 10);
    v.SetDetailScale(2995);
    wheel(120);
    EXPECT_EQ(v.DetailScale(), 3000);

    QTest::mouseDClick(v.Surface(), Qt::MiddleButton, {}, QPoint(kLeft + 50, kTop + 50));
    EXPECT_EQ(v.DetailScale(), 100);

    // Elsewhere the middle double click fits the page to the window.
    press(300, 200);
    release(300, 200);
    v.SetZoomScale(250);
    QTest::mouseDClick(v.Surface(), Qt::MiddleButton, {}, QPoint(300, 200));
    EXPECT_LT(v.ZoomScale(), 250);
}

TEST_F(Detail, MiddleDragMovesTheContentWithThePointer)
{
    auto& v = withWindow(Make());
    press(kLeft + 30, kTop + 50, Qt::MiddleButton);
    EXPECT_EQ(ViewDrag().DragState, 9);
    move(kLeft + 34, kTop + 50);
    EXPECT_TRUE(v.Dragging);
    EXPECT_EQ(v.Surface()->Cursor(), crPan);
    // From the press: 12 pixels right, 8 down at 4 px/mm.
    move(kLeft + 42, kTop + 58);
    EXPECT_DOUBLE_EQ(v.DetailOriginX, -3);
    EXPECT_DOUBLE_EQ(v.DetailOriginY, -2);
    // The point under the pointer stays under it.
    double x = kLeft + 42, y = kTop + 58, z = 0;
    v.DetailDeConvertXY(x, y, z);
    EXPECT_DOUBLE_EQ(x, 7.5);
    EXPECT_DOUBLE_EQ(y, 12.5);
    release(kLeft + 42, kTop + 58);
    EXPECT_EQ(ViewDrag().DragState, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Detail, IsometricMainView)
{
    auto& v = Make();
    v.SetIsometric(true);
    // No figures: the shift is half the page.
    EXPECT_DOUBLE_EQ(v.IsoShiftX, 50);
    EXPECT_DOUBLE_EQ(v.IsoShiftY, 50);
    v.figuresExtent = TDoubleRect{10, 20, 30, 60};
    v.RefreshSurface();
    EXPECT_DOUBLE_EQ(v.IsoShiftX, 30);
    EXPECT_DOUBLE_EQ(v.IsoShiftY, 10);

    // The engine draws through the projection, shifted, in whole pixels for lengths.
    double x = 0, y = 100, z = 0;
    v.IsoConvertXY(x, y, z);
    EXPECT_DOUBLE_EQ(x, 165 + 30 * 4);
    EXPECT_DOUBLE_EQ(y, 65 + 110 * 4);
    TDoublePoint projected;
    IsometricProject({20, 40, 5}, 0, projected, 100, TQVDrawBox::IsoAngle);
    x = 20;
    y = 40;
    z = 5;
    v.IsoConvertXY(x, y, z);
    EXPECT_NEAR(x, 165 + (projected.X + 30) * 4, 1e-9);
    EXPECT_NEAR(y, 65 + (projected.Y + 10) * 4, 1e-9);
    const TPoint device = v.Engine().DevicePoint({20, 40, 5});
    EXPECT_EQ(device, Point(Round(x), Round(y)));
    double l = 1.1;
    v.IsoConvertDim(l);
    EXPECT_DOUBLE_EQ(l, 4);
    v.IsoDeConvertDim(l);
    EXPECT_DOUBLE_EQ(l, 1);

    // Switched off, the plain mapping is back.
    v.SetIsometric(false);
    EXPECT_EQ(v.Engine().DevicePoint({20, 40, 5}), Point(245, 225));
}

TEST_F(Detail, EngineBindingsFollowTheWindow)
{
    auto& v = withWindow(Make());
    v.UseDetailBitmapMapping();
    EXPECT_EQ(v.Engine().Canvas, &v.SurfaceBitmap().Canvas());
    EXPECT_EQ(v.Engine().DevicePoint({10, 5, 0}), Point(kLeft + 40, kTop + 20));
    EXPECT_FALSE(v.Engine().Isometric);
    v.SetDetailStyle(dsIsometry);
    v.UseDetailSurfaceMapping();
    EXPECT_EQ(v.Engine().Canvas, &v.GetSurfaceCanvas());
    EXPECT_TRUE(v.Engine().Isometric);
    v.UseViewSurfaceMapping();
    EXPECT_FALSE(v.Engine().Isometric);
}

TEST_F(Detail, IsometricFrameCentresTheProjectedWindow)
{
    struct ElevatedView : AidsView {
        double GetRectElevation(double, double, double, double) override { return 4; }
    };
    ElevatedView v;
    v.SetDotsPerMilOrig(4);
    v.SetDetailScale(100);
    v.DetailOriginX = 10;
    v.DetailOriginY = 20;
    v.SetDetailStyle(dsIsometry);
    // The window's 25 mm square, raised by 4 and projected, centred in it.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& [cx, cy] : {std::pair{10.0, 20.0}, {35.0, 20.0}, {35.0, 45.0}, {10.0, 45.0}}) {
        TDoublePoint r;
        IsometricProject({cx, cy, 4}, 0, r, v.WorkHeight(), TQVDrawBox::IsoAngle);
        minX = std::min(minX, r.X);
        maxX = std::max(maxX, r.X);
        minY = std::min(minY, r.Y);
        maxY = std::max(maxY, r.Y);
    }
    EXPECT_NEAR(v.DetailIsoOffsetX, (minX + maxX) / 2 - 12.5 - 10, 1e-9);
    EXPECT_NEAR(v.DetailIsoOffsetY, (minY + maxY) / 2 - 12.5 - 20, 1e-9);
    // Rescaled to hold the whole projection, within the limits.
    v.UpdateDetailFrame(true);
    EXPECT_EQ(v.DetailScale(), Round(std::min(100 / (maxX - minX), 100 / (maxY - minY)) / 4 * 100));
}

} // namespace
} // namespace orvane::test
