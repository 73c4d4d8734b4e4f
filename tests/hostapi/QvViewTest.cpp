// The view, coordinate and surface functions through the exported C
// interface: conversions at any zoom, zero corner and scroll position, the
// input routed as the mouse's, and the tools drawing from simulated input.

#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "QvViewFixture.h"
#include "drawing/QuarvelFixture.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "platform/ShiftState.h"

#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

constexpr double Junk = 99.5;

// ---- conversions ---------------------------------------------------------------------------------

TEST_F(QvView, ConversionsRoundTripAtAnyZoomZeroAndScroll)
{
    TestQuarvel& d = Bind();
    d.SetWorkWidth(400);
    d.SetWorkHeight(300);
    const struct {
        int32_t Zoom;
        TVertZero Vertical;
        THorzZero Horizontal;
        bool Scrolled;
    } cases[] = {
        {25, vzTop, hzLeft, false},     {100, vzTop, hzLeft, false},   {400, vzTop, hzLeft, false},
        {100, vzBottom, hzLeft, false}, {100, vzTop, hzRight, false},  {400, vzBottom, hzRight, false},
        {400, vzTop, hzLeft, true},     {100, vzBottom, hzRight, true}, {25, vzBottom, hzLeft, true},
    };
    // The page is 400 by 300, so the last point lies outside it on both axes; conversion must not
    // hold points to the page.
    const double points[][2] = {{0, 0}, {12.5, 7.25}, {399.9, 299.1}, {-30, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " vertical " << int(c.Vertical) << " horizontal "
                                        << int(c.Horizontal) << (c.Scrolled ? " scrolled" : ""));
        d.SetVerticalZero(c.Vertical);
        d.SetHorizontalZero(c.Horizontal);
        d.SetZoomScale(c.Zoom);
        // One drawing serves all the cases, so the scroll position left by the case before is
        // cleared first.
        qvSetHScrollPosition(0, 1);
        qvSetVScrollPosition(0, 1);
        if (c.Scrolled) {
            // HRange and VRange are read only now, after the zoom and zero corner of this case are
            // set. The bar is required to have moved only at zooms above 100.
            qvSetHScrollPosition(d.HRange / 3, 1);
            qvSetVScrollPosition(d.VRange / 3, 1);
            if (c.Zoom > 100) {
                EXPECT_GT(qvHSCBarPosition(), 0);
            }
        }
        for (const auto& w : points) {
            double x = w[0], y = w[1];
            // The third argument is 12345 here and 0 on the way back, yet x and y must equal the
            // view's own result for a z of 0, so it must not affect them.
            qvConvertXY(&x, &y, 12345);
            // The same as the view's own conversion.
            double vx = w[0], vy = w[1], vz = 0;
            d.ConvertXY(vx, vy, vz);
            EXPECT_EQ(x, vx);
            EXPECT_EQ(y, vy);
            // Both calls convert in place, so this one starts from the converted values and must
            // end at the original point.
            qvDeConvertXY(&x, &y, 0);
            EXPECT_NEAR(x, w[0], 1e-9);
            EXPECT_NEAR(y, w[1], 1e-9);
        }
        // Ten millimetres are ten millimetres' worth of pixels, the sign
        // following the zero corner.
        double x0 = 0, y0 = 0, x1 = 10, y1 = 10;
        // Taking the difference of two converted points cancels the scroll offset and the origin,
        // which leaves only scale and direction: +mm from a left or top zero, -mm from a right or
        // bottom one.
        qvConvertXY(&x0, &y0, 0);
        qvConvertXY(&x1, &y1, 0);
        const double mm = 10 * d.DotsPerMil();
        EXPECT_NEAR(x1 - x0, c.Horizontal == hzLeft ? mm : -mm, 1e-9);
        EXPECT_NEAR(y1 - y0, c.Vertical == vzTop ? mm : -mm, 1e-9);

        // A length has no direction, so the result is +mm even in the cases where the coordinate
        // differences above are negative.
        double length = 10;
        qvConvertDim(&length);
        EXPECT_NEAR(length, mm, 1e-9);
        qvDeConvertDim(&length);
        EXPECT_NEAR(length, 10, 1e-12);
    }
    // Null doubles are not written; the other one still converts.
    double x = 5;
    // With y null, x must come out as it does for the view's own conversion with y at 0.
    qvConvertXY(&x, nullptr, 0);
    double vx = 5, vy = 0, vz = 0;
    d.ConvertXY(vx, vy, vz);
    EXPECT_EQ(x, vx);
    qvConvertDim(nullptr);
    qvDeConvertXY(nullptr, nullptr, 0);
}

// Each rectangle function is checked against known figures or the component's own answer, and is
// also called with null pointers, where returning normally is all that is required.
TEST_F(QvView, RectanglesAndThePage)
{
    TestQuarvel& d = Bind();
    qvDoubleRect r{Junk, Junk, Junk, Junk};
    qvGetSelectionRect(&r);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, 0);
    EXPECT_EQ(r.Bottom, 0);
    // Refilled because the selection call has just zeroed the record; without this the
    // empty-drawing check would pass even if nothing were written.
    r = {Junk, Junk, Junk, Junk};
    qvGetDrawingRect(&r);
    EXPECT_EQ(r.Left + r.Top + r.Right + r.Bottom, 0) << "an empty drawing";

    // The line runs from x 10 to x 30 and is the only figure, so the selection and the drawing
    // must report the same left and right sides.
    AddLine(10, 20, 30, 40);
    d.SelectFigure(d.FigureAt(0));
    qvGetSelectionRect(&r);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 30);
    qvGetDrawingRect(&r);
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Right, 30);
    qvGetSelectionRect(nullptr);

    TDoubleRect visible{};
    d.GetVisibleRect(visible);
    qvGetVisibleRect(&r);
    EXPECT_EQ(r.Left, visible.Left);
    EXPECT_EQ(r.Bottom, visible.Bottom);

    int32_t left = -1, top = -1, right = -1, bottom = -1;
    qvGetPageRect(&left, &top, &right, &bottom);
    const TRect page = d.GetPageRect();
    EXPECT_EQ(left, page.Left);
    EXPECT_EQ(top, page.Top);
    EXPECT_EQ(right, page.Right);
    EXPECT_EQ(bottom, page.Bottom);
    // Each side has its own pointer, so a caller may ask for the top alone.
    qvGetPageRect(nullptr, &top, nullptr, nullptr);

    EXPECT_EQ(qvSurfaceWidth(), d.SurfaceWidth());
    EXPECT_EQ(qvSurfaceHeight(), d.SurfaceHeight());
    EXPECT_EQ(qvPointInView(10, 10), int32_t(d.PointInView(10, 10)));
    EXPECT_EQ(qvPointInView(1e9, 1e9), 0);
}

// ---- zoom and scrolling ------------------------------------------------------------------------------

TEST_F(QvView, ZoomStepsAndLimits)
{
    TestQuarvel& d = Bind();
    qvActualSize();
    EXPECT_EQ(d.ZoomScale(), 100);
    qvZoomIn();
    // Steps near 100 are 10 wide: one step in gives 110, then two steps out give 100 and 90.
    EXPECT_EQ(d.ZoomScale(), 110);
    qvZoomOut();
    qvZoomOut();
    EXPECT_EQ(d.ZoomScale(), 90);
    // The view's own limits hold however often a caller steps.
    for (int i = 0; i < 400; ++i)
        qvZoomIn();
    // If all 400 steps were 10 wide, the zoom would go from 90 to 4090, well past the limit of
    // 3000.
    EXPECT_LE(d.ZoomScale(), 3000);
    for (int i = 0; i < 400; ++i)
        qvZoomOut();
    EXPECT_GE(d.ZoomScale(), 1);

    qvActualSize();
    // The area is only 20 by 10, much smaller than the view, so filling the view with it must
    // raise the zoom above 100.
    const qvDoubleRect area{10, 10, 30, 20};
    qvZoomArea(&area);
    EXPECT_GT(d.ZoomScale(), 100);
    qvZoomArea(nullptr);
    qvFitToWindow();
    EXPECT_GE(d.ZoomScale(), 1);
}

// A page a caller made degenerate (no width, a negative or not-a-number
// side) still fits: the zoom stays within the view's limits (the sanitizer
// build checks that no arithmetic overflows on the way).
TEST_F(QvView, FitToWindowOnADegeneratePage)
{
    TestQuarvel& d = Bind();
    for (double side : {0.0, -5.0, 1e-300, -1e-300, 1e300, double(NAN), double(INFINITY), double(-INFINITY)}) {
        // Width and height take the same value, so neither side gives the fit a usable measure to
        // fall back on.
        d.SetWorkWidth(side);
        d.SetWorkHeight(side);
        qvFitToWindow();
        EXPECT_GE(d.ZoomScale(), 1) << side;
        EXPECT_LE(d.ZoomScale(), 3000) << side;
    }
}

// Positions must stay between 0 and the range less one page, whether they are set directly,
// restored after a save or given as a delta.
TEST_F(QvView, ScrollPositionsAreHeldToTheRange)
{
    TestQuarvel& d = Bind();
    d.SetZoomScale(400);
    const int32_t end = d.HRange - d.HPage;
    // With nothing to scroll, both limits would be 0 and the checks below could not tell them
    // apart.
    ASSERT_GT(end, 0);
    qvSetHScrollPosition(end + 100000, 1);
    EXPECT_EQ(qvHSCBarPosition(), end);
    qvSetHScrollPosition(-50, 0);
    EXPECT_EQ(qvHSCBarPosition(), 0);
    // The extreme integers would overflow if anything were added to or subtracted from them before
    // the limits are applied.
    qvSetVScrollPosition(INT32_MAX, 1);
    EXPECT_EQ(qvVSCBarPosition(), d.VRange - d.VPage);
    qvSetVScrollPosition(INT32_MIN, 1);
    EXPECT_EQ(qvVSCBarPosition(), 0);

    qvSetScrollPositions(20, 30);
    qvSaveScroll();
    // Moves away from the saved 20 and 30, so finding them again proves the restore and not just
    // an unchanged position.
    qvSetScrollPositions(0, 0);
    qvRestoreScroll();
    EXPECT_EQ(qvHSCBarPosition(), 20);
    EXPECT_EQ(qvVSCBarPosition(), 30);

    // Deltas count from the position at the press.
    ViewDrag().PressHPos = 0;
    // From a press position of 0, this delta is far beyond any 32-bit integer. It must be limited
    // while still a double, since converting an out-of-range double to an integer is undefined in
    // C++.
    qvSetHScrollDelta(1e300, 0);
    EXPECT_EQ(qvHSCBarPosition(), end);
    // No position is checked after the not-a-number delta; the call only has to return. The
    // infinite one must land on 0 from any finite press position.
    qvSetHScrollDelta(NAN, 0);
    qvSetVScrollDelta(-INFINITY, 1);
    EXPECT_EQ(qvVSCBarPosition(), 0);
}

// Ruler hits are checked at fixed points, while scroll bar hits must agree with the component's
// own answer 5 units in from the bottom and right edges.
TEST_F(QvView, RulersAndScrollBarsAnswerHitTests)
{
    TestQuarvel& d = Bind();
    d.SetZoomScale(400);
    d.ManualRefresh();
    EXPECT_EQ(qvPointInHRuler(100, 5), 1);
    EXPECT_EQ(qvPointInVRuler(5, 100), 1);
    EXPECT_EQ(qvPointInHScroll(100, d.SurfaceHeight() - 5), int32_t(d.PointInHScroll(100, d.SurfaceHeight() - 5)));
    EXPECT_EQ(qvPointInVScroll(d.SurfaceWidth() - 5, 100), int32_t(d.PointInVScroll(d.SurfaceWidth() - 5, 100)));
    d.SetRulerVisible(false);
    d.ManualRefresh();
    // The grid includes (100, 5) and (5, 100), the two points that hit a ruler above, so hiding
    // the rulers must turn those same hits into misses.
    for (double x : {0.0, 5.0, 100.0, 600.0})
        for (double y : {0.0, 5.0, 100.0}) {
            EXPECT_EQ(qvPointInHRuler(x, y), 0) << x << "," << y;
            EXPECT_EQ(qvPointInVRuler(x, y), 0) << x << "," << y;
        }
}

// ---- input -----------------------------------------------------------------------------------------------

TEST_F(QvView, FlagsArriveAsTheShiftStateWithCtrlAndAltExchanged)
{
    TestQuarvel& d = Bind();
    std::vector<TShiftState> moves, downs, ups;
    std::vector<TMouseButton> buttons;
    d.OnSurfaceMove = [&](QObject*, TShiftState shift, double, double) { moves.push_back(shift); };
    d.OnSurfaceMouseDown = [&](QObject*, TMouseButton b, TShiftState shift, double, double) {
        downs.push_back(shift);
        buttons.push_back(b);
    };
    d.OnSurfaceMouseUp = [&](QObject*, TMouseButton b, TShiftState shift, double, double) {
        ups.push_back(shift);
        buttons.push_back(b);
    };
    // Flag 2 must arrive as ssCtrl and 4 as ssAlt, while 1 | 8 gives ssShift with ssLeft. Swapping
    // the first two would break plug-ins that pass these numbers.
    qvDoSurfaceMove(2, 200, 200);
    qvDoSurfaceMove(4, 201, 200);
    qvDoSurfaceMove(1 | 8, 202, 200);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], TShiftState(ssCtrl));
    EXPECT_EQ(moves[1], TShiftState(ssAlt));
    EXPECT_EQ(moves[2], TShiftState(ssShift | ssLeft));

    // The first argument is the button, where 1 means mbRight, and the second holds the flags. The
    // press and the release each add one entry to buttons, hence two mbRight in the list.
    qvDoSurfacePush(1, 2, 200, 200);
    qvDoSurfacePull(1, 2, 200, 200);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0], TShiftState(ssCtrl));
    EXPECT_EQ(ups[0], TShiftState(ssCtrl));
    EXPECT_EQ(buttons, (std::vector<TMouseButton>{mbRight, mbRight}));

    // A right click sends no press: only the release arrives.
    downs.clear();
    // Both lists still hold the press and release above, so they are emptied to count the right
    // click alone.
    ups.clear();
    qvSimulateRightClick(20, 20);
    EXPECT_TRUE(downs.empty());
    EXPECT_EQ(ups.size(), 1u);

    int clicks = 0, doubles = 0, leaves = 0;
    d.OnSurfaceClick = [&](QObject*) { ++clicks; };
    d.OnSurfaceDblClick = [&](QObject*) { ++doubles; };
    d.OnSurfaceLeave = [&](QObject*) { ++leaves; };
    qvDoSurfaceClick();
    qvDoSurfaceDblClick();
    qvDoSurfaceLeave();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(leaves, 1);

    int drops = 0;
    d.OnSurfaceDragDrop = [&](QObject*, QObject*, double, double) { ++drops; };
    // The source is 0, so the handler must be called even when no source object is named.
    qvDoSurfaceDragDrop(0, 200, 200);
    EXPECT_EQ(drops, 1);
}

// A key handler that clears canHandle has taken the key, and the function reports that as 1.
TEST_F(QvView, KeysGoToTheKeyCommands)
{
    TestQuarvel& d = Bind();
    std::vector<std::pair<uint16_t, int32_t>> keys;
    d.OnKeyStrokeVB = [&](QObject*, uint16_t key, int32_t shift, bool& canHandle) {
        keys.emplace_back(key, shift);
        canHandle = false;
    };
    // Bit 16 is set on purpose: 0x10041 cut to 16 bits is 0x41. The shift value reaches this
    // handler as the plain number 2, not as a TShiftState.
    EXPECT_EQ(qvDoKeyStroke(0x10041, 2), 1) << "taken by the handler";
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, 0x41) << "the low 16 bits";
    EXPECT_EQ(keys[0].second, 2);
}

// Draws one figure with each tool through simulated clicks, then compares its first and last
// points with the clicked places.
TEST_F(QvView, SimulatedInputDrawsWithTheCurrentTool)
{
    TestQuarvel& d = Bind();
    // With snapping on, points could move to the grid and miss the clicked places by more than the
    // 1e-9 allowed below.
    d.SetSnapToGrids(false);
    const struct {
        const char* Class;
        std::vector<std::pair<double, double>> Clicks;
        bool RightEnd;
    } cases[] = {
        {"TLine", {{10, 10}, {40, 30}}, false},
        {"TRectangle", {{50, 10}, {80, 30}}, false},
        {"TPolyline", {{10, 50}, {30, 50}, {30, 70}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        qvSetTool(4, c.Class, 0);
        // Stops here if the tool was not taken, since the clicks would then draw with the tool of
        // the case before.
        ASSERT_EQ(d.ToolInfo, c.Class);
        // The count before drawing is also the index of the new figure, which is how it is fetched
        // below.
        const int before = d.FigureCount();
        for (const auto& [x, y] : c.Clicks) {
            qvSimulateTrace(x, y);
            qvSimulateDown(x, y);
            qvSimulateUp(x, y);
        }
        // A polyline takes nodes until a right-button release ends it there.
        if (c.RightEnd) {
            // After three clicks the polyline is still being drawn and is not yet among the
            // drawing's figures.
            EXPECT_EQ(d.FigureCount(), before);
            qvSimulateRightClick(c.Clicks.back().first, c.Clicks.back().second);
        }
        ASSERT_EQ(d.FigureCount(), before + 1) << "exactly one figure";
        TFigure& made = *d.FigureAt(before);
        EXPECT_STREQ(made.ClassName(), c.Class);
        const auto first = At(c.Clicks.front().first, c.Clicks.front().second);
        const auto last = At(c.Clicks.back().first, c.Clicks.back().second);
        EXPECT_NEAR(made.GetPointAt(1).X, first.X, 1e-9);
        EXPECT_NEAR(made.GetPointAt(1).Y, first.Y, 1e-9);
        // Points count from 1. A rectangle's second click sets the corner opposite the first,
        // which is point 3, while a line or polyline ends at its last point.
        const int lastPoint = std::string(c.Class) == "TRectangle" ? 3 : made.PointCount;
        if (c.RightEnd) {
            // Three clicks must give three points, although the right click falls on the last of
            // them once more.
            EXPECT_EQ(made.PointCount, int(c.Clicks.size())) << "the right click adds no node";
        }
        EXPECT_NEAR(made.GetPointAt(lastPoint).X, last.X, 1e-9);
        EXPECT_NEAR(made.GetPointAt(lastPoint).Y, last.Y, 1e-9);
        // Nothing may be left half drawn, or the next case would carry on with this figure.
        EXPECT_EQ(d.Tracer(), nullptr);
    }
}

// ---- guides, cursors, handles, blinking, status --------------------------------------------------

TEST_F(QvView, GuidesCursorsHandlesAndBlinking)
{
    TestQuarvel& d = Bind();
    // The drop creates a guide only while a ruler drag is under way, so the drag has to begin
    // first.
    qvBeginHRulerDrag();
    EXPECT_EQ(qvCheckForGuideDrop(200, 200), 1);
    ASSERT_EQ(d.Guides.size(), 1u);
    const double at = d.Guides[0]->Position;
    // The guide's position is passed as y, with an arbitrary x of 50: a guide pulled from the
    // horizontal ruler is found at any x along it.
    EXPECT_EQ(qvCheckGuideLine(50, at), 1);
    // Ends the drag by hand, so that the second drop at the same place finds none and must return
    // 0.
    ViewDrag().DragState = 0;
    qvClearGuides();
    EXPECT_TRUE(d.Guides.empty());
    EXPECT_EQ(qvCheckForGuideDrop(200, 200), 0) << "no guide dragged";

    std::vector<TCursor> cursors;
    d.OnCursorChange = [&](QObject*, TCursor c) { cursors.push_back(c); };
    // The value is 0x7FFFFFFD; its low 16 bits, 0xFFFD, read as a signed number are -3.
    qvSetCursor(0x7FFF0000 | uint16_t(-3)); // the low 16 bits, signed
    qvSetDragCursor(-2);
    EXPECT_EQ(cursors, (std::vector<TCursor>{-3, -2}));

    AddLine(10, 10, 60, 40);
    d.SelectFigure(d.FigureAt(0));
    d.ManualRefresh();
    const TDoublePoint end = d.FigureAt(0)->GetPointAt(2);
    // The result counts from 1 so that 0 can mean no handle; the matching entry in ModPoints is
    // therefore at hit - 1.
    const int32_t hit = qvHitTestModPointInt(end.X, end.Y);
    ASSERT_GT(hit, 0);
    EXPECT_EQ(d.ModPoints()[size_t(hit - 1)], d.ModPointAt(end.X, end.Y));
    EXPECT_EQ(qvHitTestModPointInt(200, 200), 0);

    qvStartBlink();
    EXPECT_EQ(qvIsBlinking(), 1);
    qvStopBlink();
    EXPECT_EQ(qvIsBlinking(), 0);

    // The check mark is outside ASCII, so the text must cross the C interface with its encoding
    // intact; null then clears the message.
    qvPrintMessage("Ready ✓");
    EXPECT_EQ(d.StatusMessageText(), "Ready ✓");
    qvPrintMessage(nullptr);
    EXPECT_EQ(d.StatusMessageText(), "");

    const int32_t bitmap = qvGetSurfaceBitmapHandle();
    EXPECT_NE(bitmap, 0);
    // A second request must return the same handle, so a caller may ask repeatedly without getting
    // a new one each time.
    EXPECT_EQ(qvGetSurfaceBitmapHandle(), bitmap);
}

// A window is passed through the C interface as a registered number, and the surface then takes
// its size and screen position from that window.
TEST_F(QvView, ACustomSurfaceIsAWindowOfThisProgram)
{
    TestQuarvel& d = Bind();
    QWidget window;
    window.resize(320, 240);
    const THandle id = HandleRegistry::Add<QWidget>(&window);
    // Without a margin the surface has the window's full size, 320 by 240; the margin of 20 set
    // later leaves a width of 320 - 20 = 300.
    d.SetSurfaceMargin(0);
    qvSetCustomSurface(int32_t(id), 0);
    EXPECT_EQ(qvSurfaceWidth(), 320);
    EXPECT_EQ(qvSurfaceHeight(), 240);
    qvSetSurfaceMargin(20);
    EXPECT_EQ(qvSurfaceWidth(), 300);
    qvPoint in{10, 20}, out{-1, -1};
    // The result comes first and the input second. The point goes to the screen and back, so it
    // must return to (10, 20).
    qvClientToScreen(&out, &in);
    const QPoint screen = window.mapToGlobal(QPoint(10, 20));
    EXPECT_EQ(out.X, screen.x());
    EXPECT_EQ(out.Y, screen.y());
    qvPoint back{-1, -1};
    qvScreenToClient(&back, &out);
    EXPECT_EQ(back.X, 10);
    EXPECT_EQ(back.Y, 20);
    qvClientToScreen(nullptr, &in);
    qvClientToScreen(&out, nullptr);

    // An unknown window, or none, detaches.
    qvSetCustomSurface(0x7FFFFFF5, 0);
    EXPECT_EQ(d.ForeignWindow(), nullptr);
    // Attached again, since the unknown number has already detached the window and passing 0 would
    // otherwise have nothing to undo.
    qvSetCustomSurface(int32_t(id), 0);
    qvSetCustomSurface(0, 0);
    EXPECT_EQ(d.ForeignWindow(), nullptr);
    // The number must not outlive the window, which is a local of this test.
    HandleRegistry::Unregister(id);
}

// With no component bound, calls must leave their output untouched, return 0 and have no effect on
// the drawing that was bound before.
TEST_F(QvView, UnboundEveryFunctionGivesItsZeroResult)
{
    TestQuarvel& d = Bind();
    // Only the binding is removed; the drawing lives on, so the checks below can see that no call
    // reached it.
    hostapi::BindPluginControl(nullptr);
    double x = 5, y = 6;
    qvConvertXY(&x, &y, 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    qvDoubleRect r{Junk, Junk, Junk, Junk};
    qvGetSelectionRect(&r);
    EXPECT_EQ(r.Left, Junk);
    EXPECT_EQ(qvSurfaceWidth(), 0);
    EXPECT_EQ(qvGetSurfaceBitmapHandle(), 0);
    const int zoom = d.ZoomScale();
    qvZoomIn();
    EXPECT_EQ(d.ZoomScale(), zoom);
    // The tool is chosen on the drawing itself, so a click that did get through would have a tool
    // to act on and would show in ClickCount.
    d.SelectTool(4, "TLine");
    qvSimulateDown(10, 10);
    qvSimulateUp(10, 10);
    EXPECT_EQ(d.ClickCount(), 0);
}

} // namespace
} // namespace orvane::test
