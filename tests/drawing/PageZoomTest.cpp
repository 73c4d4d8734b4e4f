// The view's page sizes, layout, conversions, zoom and scroll positions.

#include "ViewFixture.h"

#include "drawing/Cursors.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace orvane::test {
namespace {

using PageZoom = ViewTest;

// The rulers take 30 px from each axis before centring, so the page sits 15 px further right and
// down than without them. The rectangle's far edges are the near ones plus the page size: 165 +
// 400 = 565 and 65 + 400 = 465.
TEST_F(PageZoom, HundredMillimetrePageIsCentredBesideTheRulers)
{
    auto& v = Make(700, 500);
    EXPECT_DOUBLE_EQ(v.DotsPerMil(), 4.0);
    EXPECT_EQ(v.PageWidthPx, 400);
    EXPECT_EQ(v.PageHeightPx, 400);
    EXPECT_EQ(v.PageLeft, 165); // (670 - 400) div 2 + 30
    EXPECT_EQ(v.PageTop, 65);   // (470 - 400) div 2 + 30
    EXPECT_FALSE(v.HScrollVisible);
    EXPECT_FALSE(v.VScrollVisible);
    EXPECT_EQ(v.GetPageRect(), Rect(165, 65, 565, 465));

    v.SetRulerVisible(false);
    EXPECT_EQ(v.PageLeft, 150); // (700 - 400) div 2
    EXPECT_EQ(v.PageTop, 50);
}

// The table gives each sheet as long side then short side. Portrait is set before the layout and
// landscape after it, so a pass covers both a layout applied to a known orientation and a turn of
// a page already laid out.
TEST_F(PageZoom, PageLayoutsAndOrientation)
{
    auto& v = Make();
    struct Case {
        TPageLayout layout;
        double longSide, shortSide;
    } cases[] = {
        {plA0, 1189, 841}, {plA1, 841, 594},      {plA2, 594, 420},     {plA3, 420, 297},
        {plA4, 297, 210},  {plA5, 210, 148},      {plA6, 148, 105},     {plB4, 353, 250},
        {plB5, 250, 176},  {plTabloid, 431, 279}, {plLetter, 279, 215},
    };
    for (const Case& c : cases) {
        v.SetPageOrient(poPortrait);
        v.SetPageLayout(c.layout);
        EXPECT_EQ(v.WorkWidth(), c.shortSide) << int(c.layout);
        EXPECT_EQ(v.WorkHeight(), c.longSide) << int(c.layout);
        v.SetPageOrient(poLandscape);
        EXPECT_EQ(v.WorkWidth(), c.longSide) << int(c.layout);
        EXPECT_EQ(v.WorkHeight(), c.shortSide) << int(c.layout);
    }
    // The other order: with landscape already chosen, picking A3 must put the long side across,
    // 420 by 297, and not fall back to portrait.
    v.SetPageOrient(poLandscape);
    v.SetPageLayout(plA3);
    EXPECT_EQ(v.WorkWidth(), 420);
    EXPECT_EQ(v.WorkHeight(), 297);
    // Properties 147 and 148 expose the layout and the orientation as integers, and must agree
    // with the setters.
    EXPECT_EQ(v.PropertyEngine(147)->IntValue(), plA3);
    EXPECT_EQ(v.PropertyEngine(148)->IntValue(), poLandscape);
}

// The orientation follows from the sizes: landscape when the width is at least the height, else
// portrait. A square therefore counts as landscape, which the 297 by 297 and 100 by 100 steps pin
// down.
TEST_F(PageZoom, WorkSizeMakesTheLayoutCustomAndPicksTheOrientation)
{
    auto& v = Make();
    v.SetPageLayout(plA4);
    v.SetWorkWidth(297); // square
    EXPECT_EQ(v.PageLayout(), plCustom);
    EXPECT_EQ(v.PageOrient(), poLandscape);
    v.SetWorkWidth(100);
    EXPECT_EQ(v.PageOrient(), poPortrait);
    v.SetWorkHeight(100); // square again
    EXPECT_EQ(v.PageOrient(), poLandscape);
    v.SetWorkHeight(120);
    EXPECT_EQ(v.PageOrient(), poPortrait);
}

TEST_F(PageZoom, CustomLayoutKeepsTheSizeButNotifies)
{
    auto& v = Make();
    v.SetWorkWidth(123);
    v.SetWorkHeight(77);
    // Cleared after the size setters, so that the true value expected below can only come from the
    // layout call.
    v.Updated = false;
    std::vector<int32_t> heard;
    v.AddPropertyListener(147, nullptr, [&](void*, int32_t, int32_t value, const std::string&, double, bool) {
        heard.push_back(value);
    });
    const int settings = v.Settings;
    v.SetPageLayout(plCustom);
    EXPECT_EQ(v.WorkWidth(), 123);
    EXPECT_EQ(v.WorkHeight(), 77);
    // One layout call reaches the listener twice with the same value, while the settings counter
    // rises by one. A listener has to tolerate the repeat.
    EXPECT_EQ(heard, (std::vector<int32_t>{plCustom, plCustom}));
    EXPECT_TRUE(v.Updated);
    EXPECT_EQ(v.Settings, settings + 1);

    // A layout number beyond the table (a damaged file) is taken as custom.
    v.SetPageLayout(TPageLayout(200));
    EXPECT_EQ(v.PageLayout(), plCustom);
    EXPECT_EQ(v.WorkWidth(), 123);
}

TEST_F(PageZoom, ZoomStepsAndTheirEvents)
{
    auto& v = Make();
    int ins = 0, outs = 0, actual = 0, fits = 0, scaled = 0;
    v.OnZoomIn = [&](QObject*) { ++ins; };
    v.OnZoomOut = [&](QObject*) { ++outs; };
    v.OnZoomActualSize = [&](QObject*) { ++actual; };
    v.OnZoomFitToWindow = [&](QObject*) { ++fits; };
    v.OnScaleChanged = [&](QObject*) { ++scaled; };

    v.ZoomIn();
    EXPECT_EQ(v.ZoomScale(), 110);
    EXPECT_DOUBLE_EQ(v.DotsPerMil(), 4.4);
    v.SetZoomScale(10);
    // The step is 10 points, so 10 would become 0, below the lowest zoom of 1. The zoom-out event
    // still fires, although the scale stays and no scale change is reported.
    v.ZoomOut(); // 0 is refused
    EXPECT_EQ(v.ZoomScale(), 10);
    EXPECT_EQ(outs, 1);
    v.ZoomActualSize();
    EXPECT_EQ(v.ZoomScale(), 100);
    // Fitting takes the smaller of the two ratios so that the whole page shows; here the height
    // limits it.
    v.ZoomFitToWindow();
    // zx = round(670 / 400 * 100) - 1 = 167, zy = round(470 / 400 * 100) - 1 = 117
    EXPECT_EQ(v.ZoomScale(), 117);
    EXPECT_EQ(ins, 1);
    EXPECT_EQ(actual, 1);
    EXPECT_EQ(fits, 1);
    // The four are the zoom in, the direct set to 10, the actual size and the fit. The refused
    // zoom out adds none.
    EXPECT_EQ(scaled, 4); // every accepted zoom

    // Values outside 1 to 3000 are dropped, not clamped: 3001 leaves 117 in place instead of
    // giving 3000.
    v.SetZoomScale(0);
    v.SetZoomScale(3001);
    v.SetZoomScale(-5);
    EXPECT_EQ(v.ZoomScale(), 117);
    v.SetZoomScale(3000);
    EXPECT_EQ(v.ZoomScale(), 3000);
    // 3000 plus the largest 32-bit integer does not fit in 32 bits. The sum must not wrap round to
    // a value that passes the range check.
    v.ZoomBy(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(v.ZoomScale(), 3000);
}

// A zoom changes the scale, the layout and the scroll positions, yet it may cost one rebuild only,
// and none while auto refresh is off.
TEST_F(PageZoom, OneZoomRebuildsOnce)
{
    auto& v = Make();
    const int before = v.Rebuilds;
    v.SetZoomScale(250);
    EXPECT_EQ(v.Rebuilds, before + 1);
    v.SetAutoRefresh(false);
    v.SetZoomScale(300);
    EXPECT_EQ(v.Rebuilds, before + 1);
    EXPECT_FALSE(v.AutoRefresh());
}

// A notch is a delta of 120. The step is a fifth of the zoom before the event and does not
// compound: two notches from 100 give 140, not 144. It is at least 1, so 2 goes to 1 although a
// fifth of 2 is 0.4. From 1 downwards or 3000 upwards the result is out of range and the zoom
// stays.
TEST_F(PageZoom, WheelZoomsByAFifthPerNotch)
{
    auto& v = Make();
    struct Case {
        int zoom, delta, expected;
    } cases[] = {
        {2, -120, 1},    {1, -120, 1},    {1, 120, 2},       {100, 120, 120},
        {100, -120, 80}, {100, 240, 140}, {3000, 120, 3000},
    };
    for (const Case& c : cases) {
        v.SetZoomScale(c.zoom);
        QWheelEvent wheel(QPointF(300, 200), v.Surface()->mapToGlobal(QPointF(300, 200)), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.Surface(), &wheel);
        // The event is accepted even when the zoom is already at its limit and nothing changes.
        EXPECT_TRUE(wheel.isAccepted());
        EXPECT_EQ(v.ZoomScale(), c.expected) << c.zoom << " " << c.delta;
    }
}

// The base resolution is only stored; the working one is computed from it at a zoom. At 50 per
// cent 8.0 gives 4.0 again, the same as before, so only the return to 100 per cent shows the new
// base: 8.0 and a page of 800 px.
TEST_F(PageZoom, DotsPerMilOrigTakesEffectAtTheNextZoom)
{
    auto& v = Make();
    v.SetDotsPerMilOrig(8.0);
    EXPECT_DOUBLE_EQ(v.DotsPerMilOrig(), 8.0);
    EXPECT_DOUBLE_EQ(v.DotsPerMil(), 4.0);
    EXPECT_EQ(v.PageWidthPx, 400);
    v.SetZoomScale(50);
    EXPECT_DOUBLE_EQ(v.DotsPerMil(), 4.0);
    v.ZoomActualSize();
    EXPECT_DOUBLE_EQ(v.DotsPerMil(), 8.0);
    EXPECT_EQ(v.PageWidthPx, 800);
}

TEST_F(PageZoom, ZoomAreaShowsTheRectangleAndKeepsAutoRefresh)
{
    // Both settings are tried because the zoom to an area must leave auto refresh as it found it,
    // whether the area is refused or shown.
    for (bool autoRefresh : {false, true}) {
        auto& v = Make(700, 500, autoRefresh);
        int areas = 0;
        v.OnZoomArea = [&](QObject*) { ++areas; };

        // 7.5 mm is 30 pixels at 100 per cent: too small.
        v.ZoomArea({10, 10, 17.5, 40});
        EXPECT_EQ(v.ZoomScale(), 100);
        EXPECT_EQ(areas, 0);
        EXPECT_EQ(v.AutoRefresh(), autoRefresh);

        // Corners in any order. fx = 665 / 120, fy = 465 / 120: 387.5 % rounds to 388.
        v.ZoomArea({40, 10, 10, 40});
        EXPECT_EQ(v.ZoomScale(), 388);
        EXPECT_EQ(areas, 1);
        EXPECT_EQ(v.AutoRefresh(), autoRefresh);
        // At 388 per cent a millimetre is 15.52 px and the page 1552 px, more than the window on
        // both axes.
        EXPECT_TRUE(v.HScrollVisible);
        EXPECT_TRUE(v.VScrollVisible);
        // c = round(700 - 30 × 15.52) = 234; HPos = round(10 × 15.52 - 117)
        EXPECT_EQ(v.HPos, 38);
        // c = round(500 - 30 × 15.52) = 34; VPos = round(10 × 15.52 - 17)
        EXPECT_EQ(v.VPos, 138);
    }
}

TEST_F(PageZoom, ZoomCentresOnThePageAndLeavesPositionsUnclamped)
{
    auto& v = Make();
    v.SetZoomScale(300); // D = 12, the page 1200 px
    ASSERT_TRUE(v.HScrollVisible);
    // The range is the 1200 px page plus 25 px; the visible part is the 700 px surface less the 30
    // px ruler.
    EXPECT_EQ(v.HRange, 1225);
    EXPECT_EQ(v.HPage, 670);
    // c = round(700 - 1200) = -500: HPos = round(0 + 250)
    EXPECT_EQ(v.HPos, 250);
    EXPECT_EQ(v.VPos, 350); // c = -700

    // Centring puts the location in the middle of the surface and does not limit the result, so it
    // can pass the end of the scroll range. Vertically it is 90 × 12 - 250 = 830.
    v.CenterLocation(90, 90);
    // c = 700: HPos = round(90 × 12 - 350) = 730, beyond HRange - HPage
    EXPECT_EQ(v.HPos, 730);
    EXPECT_EQ(v.VPos, 830);
    // Setting a single position does clamp, to 0 at the low end and to the range less the visible
    // part, here 555, at the high end.
    v.SetHScrollPosition(v.HPos, false);
    EXPECT_EQ(v.HPos, 1225 - 670);
    v.SetVScrollPosition(-40, false);
    EXPECT_EQ(v.VPos, 0);

    v.SetScrollPositions(-3, 5000); // stored as given
    EXPECT_EQ(v.HSCBarPosition(), -3);
    EXPECT_EQ(v.VSCBarPosition(), 5000);
    // Saving and restoring carries the raw values through, including those outside the range.
    v.SaveScroll();
    v.SetScrollPositions(1, 1);
    v.RestoreScroll();
    EXPECT_EQ(v.HPos, -3);
    EXPECT_EQ(v.VPos, 5000);
}

// A page too large for the window starts at 35 px, just past the ruler, and the scroll position is
// subtracted from that. Positions of 100 and 40 give -65 and -5.
TEST_F(PageZoom, ScrollingMovesThePageAtTheNextRebuild)
{
    auto& v = Make();
    v.SetZoomScale(300);
    v.SetHScrollPosition(100, true);
    v.SetVScrollPosition(40, true);
    EXPECT_EQ(v.PageLeft, 35 - 100);
    EXPECT_EQ(v.PageTop, 35 - 40);
    v.SetScrollBars(false);
    EXPECT_FALSE(v.HScrollVisible);
    EXPECT_EQ(v.HRange, 0);
    EXPECT_EQ(v.PageLeft, 35); // layout puts it back
}

// From a right or bottom zero the axis runs backwards: 12.5 mm is 50 px, so x lands at 165 + 50 =
// 215 from the left zero and at 565 - 50 = 515 from the right one. The third coordinate passes
// through unchanged.
TEST_F(PageZoom, ConvertAndBackPerOriginCorner)
{
    auto& v = Make();
    for (THorzZero hz : {hzLeft, hzRight}) {
        for (TVertZero vz : {vzTop, vzBottom}) {
            v.SetHorizontalZero(hz);
            v.SetVerticalZero(vz);
            double x = 0, y = 0, z = 0;
            v.ConvertXY(x, y, z);
            EXPECT_EQ(x, hz == hzLeft ? 165 : 565);
            EXPECT_EQ(y, vz == vzTop ? 65 : 465);

            x = 12.5, y = 33.25, z = 7;
            v.ConvertXY(x, y, z);
            v.DeConvertXY(x, y, z);
            EXPECT_NEAR(x, 12.5, 1e-9);
            EXPECT_NEAR(y, 33.25, 1e-9);
            EXPECT_EQ(z, 7);

            // The offsets are added on the way out only: there and back
            // moves by them (8 and -4 pixels, 2 and -1 mm at D = 4).
            v.SetViewScale({1.0, 8.0, -4.0});
            x = 12.5, y = 33.25;
            v.ConvertXY(x, y, z);
            v.DeConvertXY(x, y, z);
            EXPECT_NEAR(x, hz == hzLeft ? 14.5 : 10.5, 1e-9);
            EXPECT_NEAR(y, vz == vzTop ? 32.25 : 34.25, 1e-9);
            // The offsets must be gone before the next corner, whose expected pixels assume none.
            v.SetViewScale({});
            x = 12.5, y = 33.25;
            v.ConvertXY(x, y, z);
            v.DeConvertXY(x, y, z);
            EXPECT_NEAR(x, 12.5, 1e-9);
        }
    }
    // A length takes both factors but no offset or direction: 10 mm × 4 × 2 = 80 px.
    v.SetViewScale({2.0, 0, 0});
    double length = 10;
    v.ConvertDim(length);
    EXPECT_EQ(length, 80);
    v.DeConvertDim(length);
    EXPECT_EQ(length, 10);
}

// The visible rectangle covers the whole surface, rulers included, in millimetres from the page
// corner, hence the negative left and top. A point is in view from pixel 0 up to but not including
// the surface size: 133.5 mm is pixel 699, 133.75 mm is pixel 700.
TEST_F(PageZoom, VisibleRectAndPointInView)
{
    auto& v = Make();
    TDoubleRect r;
    v.GetVisibleRect(r);
    EXPECT_DOUBLE_EQ(r.Left, -165 / 4.0);
    EXPECT_DOUBLE_EQ(r.Top, -65 / 4.0);
    EXPECT_DOUBLE_EQ(r.Right, (700 - 165) / 4.0);
    EXPECT_DOUBLE_EQ(r.Bottom, (500 - 65) / 4.0);
    EXPECT_TRUE(v.PointInView(0, 0));
    EXPECT_TRUE(v.PointInView(-41.25, -16.25)); // pixel (0, 0)
    EXPECT_FALSE(v.PointInView(133.75, 50));    // pixel x = 700: right edge excluded
    EXPECT_TRUE(v.PointInView(133.5, 50));
}

TEST_F(PageZoom, CurrentLayerIsChecked)
{
    auto& v = Make();
    auto dialogs = std::make_unique<TScriptedDialogs>();
    // The raw pointer is taken before ownership moves to the guard, which has to stay alive while
    // the recorded calls are read.
    TScriptedDialogs* script = dialogs.get();
    script->AnswerMessage(IDOK);
    TDialogsOverride guard(std::move(dialogs));
    v.Updated = false;
    v.SetCurrentLayer(0); // the plain view has no layers
    ASSERT_EQ(script->Calls().size(), 1u);
    EXPECT_EQ(script->Calls()[0].Text, "Invalid Layer Number");
    EXPECT_EQ(script->Calls()[0].Flags & MB_ICONMASK, uint32_t(MB_ICONERROR));
    EXPECT_EQ(v.ActiveLayer(), 0);
    EXPECT_FALSE(v.Updated);

    // With three layers the valid numbers include 2; such a change is stored and marks the view as
    // updated, unlike the refused one above.
    struct Layered : CountingView {
        int32_t GetLayerCount() override { return 3; }
    } layered;
    layered.SetCurrentLayer(2);
    EXPECT_EQ(layered.ActiveLayer(), 2);
    EXPECT_TRUE(layered.Updated);
}

// The margin comes off both sizes of an attached window: 320 - 20 and 240 - 20. After detaching,
// the view is back at its own 700 px although the margin is still set.
TEST_F(PageZoom, SurfaceMarginShrinksAForeignWindow)
{
    auto& v = Make();
    QWidget window;
    window.resize(320, 240);
    const THandle id = HandleRegistry::Add<QWidget>(&window);
    v.AttachWindow(id, 0);
    EXPECT_EQ(v.SurfaceWidth(), 320);
    v.SetSurfaceMargin(20);
    EXPECT_EQ(v.SurfaceWidth(), 300);
    EXPECT_EQ(v.SurfaceHeight(), 220);
    EXPECT_TRUE(v.HScrollVisible); // 270 pixels beside the ruler for a 400-pixel page
    EXPECT_EQ(v.PageLeft, 35);
    // Detach before unregistering, so that the view no longer uses the handle when it is dropped.
    v.AttachWindow(0, 0);
    EXPECT_EQ(v.SurfaceWidth(), 700);
    HandleRegistry::Unregister(id);
}

// For kind 4 the text is split at the ">": the tool before it, the user figure after it, and
// either the tool part may be empty. For kind 3 the text is kept whole, since ">" may be part of a
// path, and the earlier user figure name stays.
TEST_F(PageZoom, ToolModeSplitsUserFiguresAndSetsTheCursor)
{
    auto& v = Make();
    std::vector<TCursor> cursors;
    v.OnCursorChange = [&](QObject*, TCursor c) { cursors.push_back(c); };
    v.SetToolMode(4, "TLine>Foo", nullptr);
    EXPECT_EQ(v.ToolInfo, "TLine");
    EXPECT_EQ(v.UserFigureName, "Foo");
    v.SetToolMode(4, ">Bar", nullptr);
    EXPECT_EQ(v.ToolInfo, "");
    EXPECT_EQ(v.UserFigureName, "Bar");
    v.SetToolMode(3, "blocks/a>b.qvb", nullptr);
    EXPECT_EQ(v.ToolInfo, "blocks/a>b.qvb");
    EXPECT_EQ(v.UserFigureName, "Bar");
    EXPECT_EQ(v.ToolIdx, 3);

    const TCursor expected[] = {crDefault, crZoom, crCross,  crCross,  crCross,  crCross,
                                crCross,   crZoom, crLocate, crDelete, crUpArrow};
    // Emptied so that the position in the list equals the tool kind.
    cursors.clear();
    for (uint8_t kind = 0; kind <= 10; ++kind)
        v.SetToolMode(kind, "", nullptr);
    // Each call reports a cursor, even for kinds 2 to 6, where it is the same cross five times
    // running.
    ASSERT_EQ(cursors.size(), 11u);
    for (int kind = 0; kind <= 10; ++kind)
        EXPECT_EQ(cursors[kind], expected[kind]) << kind;
    EXPECT_EQ(v.Surface()->Cursor(), crUpArrow);
}

TEST(ViewCursors, OwnCursorsAreRegisteredFromTheirImages)
{
    RegisterViewCursors();
    for (TCursor c : {crZoom, crLocate, crPan, crDelete}) {
        ASSERT_TRUE(IsCursorRegistered(c)) << c;
        const QCursor cursor = CursorOf(c);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    }
    EXPECT_EQ(CursorOf(crDelete).hotSpot(), QPoint(1, 1));
    EXPECT_EQ(CursorOf(crHSplit).shape(), Qt::SplitHCursor);
    EXPECT_EQ(CursorOf(crVSplit).shape(), Qt::SplitVCursor);
    // A number with no registered cursor falls back to the arrow.
    EXPECT_EQ(CursorOf(99).shape(), Qt::ArrowCursor);
}

// ---- absurd values from files and the host interface ---------------------------------

TEST_F(PageZoom, AbsurdPageSizesAndScalesStayFinite)
{
    auto& v = Make();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Much of this loop checks only that the calls return. Zero, not-a-number and huge sizes all
    // enter divisions and roundings to integers, and the zoom must still end between 1 and 3000.
    for (double size : {0.0, nan, 1e300, -1e300, -50.0}) {
        v.SetWorkWidth(size);
        v.SetWorkHeight(size);
        v.RefreshSurface();
        v.ZoomFitToWindow();
        v.ZoomIn();
        v.ZoomArea({0, 0, size, size});
        v.CenterLocation(size, size);
        v.SetHScrollDelta(1e12, true);
        v.SetVScrollDelta(-1e12, true);
        v.WheelZoom(120);
        EXPECT_GE(v.ZoomScale(), 1);
        EXPECT_LE(v.ZoomScale(), 3000);
    }
    v.SetWorkWidth(1e300);
    // Pixel sizes saturate at the largest 32-bit integer. The scroll range, normally a little
    // larger than the page, must stop there too and not overflow.
    EXPECT_EQ(v.PageWidthPx, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(v.HRange, std::numeric_limits<int32_t>::max());

    v.SetWorkWidth(100);
    v.SetWorkHeight(100);
    // With no dots per millimetre the page is 0 px wide, so the fit ratio divides by zero, and
    // converting back from pixels does as well.
    v.SetDotsPerMilOrig(0);
    v.ZoomActualSize();
    EXPECT_EQ(v.DotsPerMil(), 0.0);
    const int32_t zoom = v.ZoomScale();
    v.ZoomFitToWindow(); // infinite: ignored
    EXPECT_EQ(v.ZoomScale(), zoom);
    v.RefreshSurface();
    double x = 10, y = 10, z = 0;
    v.ConvertXY(x, y, z);
    v.DeConvertXY(x, y, z);

    v.SetDotsPerMilOrig(nan);
    v.ZoomIn();
    v.RefreshSurface();
    v.SetDotsPerMilOrig(1e300);
    v.ZoomActualSize();
    v.RefreshSurface();
    // A sensible resolution after the absurd ones must bring back the normal 400 px page, so
    // nothing bad may linger in the view.
    v.SetDotsPerMilOrig(4);
    v.ZoomActualSize();
    EXPECT_EQ(v.PageWidthPx, 400);
}

TEST_F(PageZoom, ThumbDeltaBeforeTheFirstPaintIsClamped)
{
    auto& v = Make(700, 500, false);
    v.SetZoomScale(300);
    // A track length of 0 stands for a scroll bar not yet drawn. The delta is scaled by range over
    // track, so the division has no finite result; the position must go to the end the sign points
    // to.
    v.HTrackLength = 0;
    ViewDrag().PressHPos = 10;
    v.SetHScrollDelta(5, false);
    EXPECT_EQ(v.HPos, v.HRange - v.HPage);
    v.SetHScrollDelta(-5, false);
    EXPECT_EQ(v.HPos, 0);
    // The drag state is held outside the view, so it is reset for whatever test runs next.
    ViewDrag() = TViewDrag();
}

TEST_F(PageZoom, ThumbDeltaCountsFromThePressAndMovesAtLeastOne)
{
    auto& v = Make();
    v.SetZoomScale(300);
    v.RefreshSurface();
    ASSERT_GT(v.HTrackLength, 0);
    ViewDrag().PressHPos = 100;
    v.HTrackLength = 10000; // a track much longer than the range
    // 0.4 × 1225 / 10000 is about 0.05 and would round to no movement, so a nonzero delta moves at
    // least one pixel in its direction. Counting starts from the press position 100, not from the
    // current one, so repeating the call gives 101 again.
    v.SetHScrollDelta(0.4, false);
    EXPECT_EQ(v.HPos, 101);
    v.SetHScrollDelta(0.4, false); // not cumulative
    EXPECT_EQ(v.HPos, 101);
    v.SetHScrollDelta(-0.4, false);
    EXPECT_EQ(v.HPos, 99);
    v.HTrackLength = 500;
    v.VTrackLength = 500;
    // 10 px on a 500-px track with a range of 1225: round(24.5) = 24
    v.SetHScrollDelta(10, false);
    EXPECT_EQ(v.HPos, 124);
    // The press position is 0 while the bar stands at 350 from the zoom. A zero delta must return
    // early, since counting from the press would jump to 0.
    ViewDrag().PressVPos = 0;
    v.SetVScrollDelta(0, false);
    EXPECT_EQ(v.VPos, 350); // a zero delta changes nothing
    ViewDrag() = TViewDrag();
}

} // namespace
} // namespace orvane::test
