// Guide lines pulled from the rulers, picked up, dragged and painted, and the
// pointer feedback on the screen.

#include "AidsFixture.h"

#include "platform/Handles.h"

#include <algorithm>

namespace orvane::test {
namespace {

constexpr TColor kBack = RGB(192, 192, 192); // clSilver
constexpr TColor kGuide = RGB(0, 128, 0);    // clGreen

// Guides over a silver background: their colour there, mixed on the page.
class Guides : public AidsTest {
protected:
    AidsView& Make()
    {
        AidsView& v = AidsTest::Make();
        v.SetBackGround(kBack);
        return v;
    }
};

TEST_F(Guides, RulerClickAddsAGuideAtTheClick)
{
    auto& v = Make();
    press(300, 15);
    release(300, 15);
    ASSERT_EQ(v.Guides.size(), 1u);
    EXPECT_EQ(v.Guides[0]->Orientation, 1);
    EXPECT_DOUBLE_EQ(v.Guides[0]->Position, (15 - 65) / 4.0);
    EXPECT_EQ(ViewDrag().DragState, 0);
    EXPECT_FALSE(v.Dragging);
    // The click ends everything: no drag waits for the next move.
    EXPECT_FALSE(ViewDrag().DragPending);
    move(300, 100);
    EXPECT_FALSE(v.Dragging);
    EXPECT_EQ(v.log.back(), "move");

    // The vertical ruler gives a vertical guide at the click's world X.
    press(15, 300);
    release(15, 300);
    ASSERT_EQ(v.Guides.size(), 2u);
    EXPECT_EQ(v.Guides[1]->Orientation, 0);
    EXPECT_DOUBLE_EQ(v.Guides[1]->Position, (15 - 165) / 4.0);
    // No press reached the hooks.
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "down"), 0);
}

TEST_F(Guides, DraggingANewGuideFromTheRuler)
{
    auto& v = Make();
    v.SetToolMode(4, "TLine", nullptr);
    press(300, 15);
    move(300, 17); // not yet: 3 pixels at most
    EXPECT_TRUE(ViewDrag().DragPending);
    EXPECT_FALSE(v.Dragging);
    move(300, 19);
    EXPECT_TRUE(v.Dragging);
    EXPECT_EQ(v.Surface()->Cursor(), crVSplit);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SplitVCursor);
    move(300, 200);
    // The dragged line crosses the surface, exclusive-or on the screen.
    EXPECT_EQ(screen(100, 200), kGuide);
    EXPECT_EQ(screen(300, 200), clWhite ^ kGuide ^ kBack);
    move(300, 240);
    EXPECT_EQ(screen(100, 200), kBack); // the old line is gone
    EXPECT_EQ(screen(100, 240), kGuide);
    release(300, 240);
    ASSERT_EQ(v.Guides.size(), 1u);
    EXPECT_DOUBLE_EQ(v.Guides[0]->Position, (240 - 65) / 4.0);
    EXPECT_EQ(v.GuideDragY, TQVDrawBox::NoGuideDrag);
    EXPECT_FALSE(v.Dragging);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(v.Surface()->Cursor(), crCross); // the tool's cursor again
    // The guide is painted: its colour over the background, mixed over the page.
    EXPECT_EQ(clean(100, 240), kGuide);
    EXPECT_EQ(clean(300, 240), clWhite ^ kGuide ^ kBack);
    grab("guide-and-grid");
}

TEST_F(Guides, ReleasedOverTheRulerStillAdds)
{
    auto& v = Make();
    press(300, 200); // a vertical guide from nowhere: start on the vertical ruler
    release(300, 200);
    EXPECT_TRUE(v.Guides.empty());
    press(15, 300);
    move(100, 300);
    move(10, 300);
    release(10, 300);
    ASSERT_EQ(v.Guides.size(), 1u);
    EXPECT_DOUBLE_EQ(v.Guides[0]->Position, (10 - 165) / 4.0);
}

TEST_F(Guides, PickUpWithinFivePixels)
{
    auto& v = Make();
    struct Case {
        int dy;
        bool picked;
    };
    for (const Case c : {Case{0, true}, Case{5, true}, Case{-5, true}, Case{6, false}, Case{-6, false}}) {
        v.Guides.clear();
        v.Guides.push_back(std::make_unique<TGuideLine>(0, 80)); // far away
        v.Guides.push_back(std::make_unique<TGuideLine>(1, 50)); // pixel row 265
        ViewDrag().DragState = 0;
        v.Dragging = false;
        const bool picked = v.CheckGuideLine(30, (265 + c.dy - 65) / 4.0);
        EXPECT_EQ(picked, c.picked) << c.dy;
        EXPECT_EQ(v.Guides.size(), c.picked ? 1u : 2u) << c.dy;
        if (c.picked) {
            EXPECT_EQ(v.GuideDragY, 265);
            EXPECT_EQ(ViewDrag().DragState, 5);
            EXPECT_TRUE(v.Dragging);
        }
    }
    // A vertical guide by X.
    v.Guides.clear();
    v.Guides.push_back(std::make_unique<TGuideLine>(0, 20)); // pixel column 245
    EXPECT_TRUE(v.CheckGuideLine((249 - 165) / 4.0, 70));
    EXPECT_EQ(v.GuideDragX, 245);
    EXPECT_EQ(ViewDrag().DragState, 6);
    EXPECT_EQ(v.Surface()->Cursor(), crHSplit);
}

TEST_F(Guides, PickedUpAndReleasedAtOnceGoesUnderThePointer)
{
    auto& v = Make();
    v.pickGuides = true;
    v.Guides.push_back(std::make_unique<TGuideLine>(1, 50));
    press(300, 268);
    EXPECT_TRUE(v.Guides.empty());
    EXPECT_TRUE(v.Dragging);
    release(300, 268);
    ASSERT_EQ(v.Guides.size(), 1u);
    EXPECT_DOUBLE_EQ(v.Guides[0]->Position, (268 - 65) / 4.0);
    EXPECT_EQ(ViewDrag().DragState, 0);
    EXPECT_EQ(v.Surface()->Cursor(), crDefault);

    // Picked up and moved: the painted guide is erased from the screen by
    // the first trace, and drawn where the pointer goes.
    press(300, 268);
    move(300, 300);
    EXPECT_EQ(screen(100, 268), kBack);
    EXPECT_EQ(screen(100, 300), kGuide);
    release(300, 300);
    ASSERT_EQ(v.Guides.size(), 1u);
    EXPECT_DOUBLE_EQ(v.Guides[0]->Position, (300 - 65) / 4.0);
}

TEST_F(Guides, ClearGuidesRepaints)
{
    auto& v = Make();
    v.Guides.push_back(std::make_unique<TGuideLine>(1, 50));
    v.RefreshSurface();
    EXPECT_EQ(clean(100, 265), kGuide);
    v.ClearGuides();
    EXPECT_TRUE(v.Guides.empty());
    EXPECT_EQ(clean(100, 265), kBack);
    // Hidden guides are not painted.
    v.Guides.push_back(std::make_unique<TGuideLine>(1, 50));
    v.SetGuidesVisible(false);
    EXPECT_EQ(clean(100, 265), kBack);
}

// ---- pointer feedback ---------------------------------------------------------------------

TEST_F(Guides, TraceFollowsThePointerAndLeavingErasesIt)
{
    auto& v = Make();
    v.SetGuideTrace(gtNinty);
    const auto changedInRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < 700; ++x)
            n += screen(x, y) != clean(x, y);
        return n;
    };
    // Right after a rebuild the first move draws nothing.
    move(300, 200);
    EXPECT_TRUE(screenIsClean());
    EXPECT_EQ(v.TraceX, TQVDrawBox::NoMark);
    move(301, 201);
    EXPECT_EQ(v.TraceX, 301);
    // Dotted exclusive-or lines across the whole surface.
    EXPECT_GT(changedInRow(201), 200);
    EXPECT_LT(changedInRow(201), 700);
    move(400, 300);
    EXPECT_LE(changedInRow(201), 1); // only where the new vertical line crosses
    EXPECT_GT(changedInRow(300), 200);
    leave();
    EXPECT_TRUE(screenIsClean());
    EXPECT_EQ(v.log.back(), "leave");
    // The next move draws it again.
    move(410, 300);
    EXPECT_FALSE(screenIsClean());
}

TEST_F(Guides, TraceKinds)
{
    auto& v = Make();
    // Pixels of a line (or box) that the trace at (300, 200) changed.
    const auto traced = [&](TGuideTraces kind, bool rulers, int x0, int y0, int x1, int y1) {
        v.SetRulerVisible(rulers);
        v.SetGuideTrace(kind);
        move(299, 200);
        move(300, 200);
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                n += screen(x, y) != clean(x, y);
        leave();
        return n;
    };
    // None: only across the rulers, and nothing without them.
    EXPECT_GT(traced(gtNone, true, 300, 0, 300, 29), 5);
    EXPECT_GT(traced(gtNone, true, 0, 200, 29, 200), 5);
    EXPECT_EQ(traced(gtNone, true, 300, 31, 300, 499), 0);
    EXPECT_EQ(traced(gtNone, false, 0, 0, 699, 499), 0);
    // Straight: across the surface.
    EXPECT_GT(traced(gtNinty, true, 300, 0, 300, 499), 200);
    // Thirty, forty-five, sixty degrees: the rising line passes through
    // (300 + d, 200 - d·tan).
    for (const auto& [kind, slope] :
         {std::pair{gtThirty, 0.57735}, std::pair{gtFortyFive, 1.0}, std::pair{gtSixty, 1.73205}}) {
        int on = 0;
        for (int d = 20; d < 60; d += 4) {
            const int y = 200 - Round(d * slope);
            on += traced(kind, true, 300 + d, y - 1, 300 + d, y + 1) > 0;
        }
        EXPECT_GT(on, 3) << int(kind);
    }
    // The cross at the pointer: solid, 8 pixels each way, exclusive-or
    // yellow (its centre, crossed twice, stays): white turns blue.
    v.SetDrawInCursor(true);
    EXPECT_EQ(traced(gtNone, true, 292, 200, 308, 200), 16);
    EXPECT_EQ(traced(gtNone, true, 300, 192, 300, 208), 16);
    v.SetGuideTrace(gtNone);
    move(299, 200);
    move(301, 201);
    EXPECT_EQ(screen(307, 201), RGB(0, 0, 255));
}

TEST_F(Guides, CustomTraceGetsPointAndCanvasId)
{
    auto& v = Make();
    v.SetGuideTrace(gtCustom);
    v.SetSnapToGrids(true);
    v.SetToolMode(4, "TLine", nullptr);
    std::vector<std::tuple<int, int, double, double>> calls;
    std::vector<bool> idsLive;
    v.OnCustomGuideTrace = [&](QObject*, int x, int y, double dx, double dy, TCanvas& canvas) {
        calls.emplace_back(x, y, dx, dy);
        EXPECT_EQ(canvas.Pen().Mode, pmXor);
    };
    v.OnCustomGuideTraceVB = [&](QObject*, int, int, double, double, int dc) {
        idsLive.push_back(HandleRegistry::Find<TCanvas>(THandle(dc)) != nullptr);
    };
    move(206, 106);
    move(206, 107);
    move(260, 150);
    // Old position erased, then the new one drawn: 1 + 2 calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(std::get<0>(calls[0]), 206);
    // The handler sees the snapped world point.
    EXPECT_DOUBLE_EQ(std::get<2>(calls[0]), 10);
    EXPECT_DOUBLE_EQ(std::get<3>(calls[0]), 10);
    EXPECT_EQ(idsLive, (std::vector<bool>{true, true, true}));
}

TEST_F(Guides, FeedbackWaitsWhileLocked)
{
    auto& v = Make();
    v.SetGuideTrace(gtNinty);
    move(300, 200);
    v.Locked = true;
    move(301, 201);
    EXPECT_TRUE(screenIsClean());
    v.Locked = false;
}

} // namespace
} // namespace orvane::test
