// Surface mouse routing: the view's own drags (scroll thumbs, panning), the
// order of events and hooks, the host interface's input, keys and drops.

#include "AidsFixture.h"

#include "drawing/PaintBoxExt.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>

#include <algorithm>

namespace orvane::test {
namespace {

using Routing = AidsTest;

// A pixel of the bottom (right) scroll bar's thumb.
QPoint hThumb(AidsView& v)
{
    const int y = v.SurfaceHeight() - 7;
    // The row lies 7 pixels above the surface's lower edge. The first hit is the thumb's left end,
    // and 5 more pixels put the press well inside it.
    for (int x = 0; x < v.SurfaceWidth(); ++x)
        if (v.PointInHScroll(x, y))
            return {x + 5, y};
    // This records a failure without ending the test, so the caller goes on with the point 0, 0.
    ADD_FAILURE() << "no horizontal thumb";
    return {};
}

// The same scan turned upright: down a column 7 pixels from the right edge, then 5 pixels into the
// thumb.
QPoint vThumb(AidsView& v)
{
    const int x = v.SurfaceWidth() - 7;
    for (int y = 0; y < v.SurfaceHeight(); ++y)
        if (v.PointInVScroll(x, y))
            return {x, y + 5};
    ADD_FAILURE() << "no vertical thumb";
    return {};
}

TEST_F(Routing, ThumbClickRepaintsOnceAndKeepsThePosition)
{
    auto& v = Make();
    v.SetWorkWidth(300);
    v.SetWorkHeight(300);
    for (const bool horizontal : {true, false}) {
        const QPoint t = horizontal ? hThumb(v) : vThumb(v);
        // Taken after the thumb was found and before the press, so only the click itself can
        // account for a difference.
        const int h = v.HPos, vp = v.VPos, before = v.rebuilds;
        press(t.x(), t.y());
        // State 3 is the horizontal thumb and 4 the vertical one. The drag is only pending until
        // the pointer has moved far enough.
        EXPECT_EQ(ViewDrag().DragState, horizontal ? 3 : 4);
        EXPECT_TRUE(ViewDrag().DragPending);
        release(t.x(), t.y());
        EXPECT_EQ(v.rebuilds, before + 1);
        EXPECT_EQ(v.HPos, h);
        EXPECT_EQ(v.VPos, vp);
        EXPECT_EQ(ViewDrag().DragState, 0);
        EXPECT_FALSE(ViewDrag().DragPending);
    }
    // No press or release reached the hooks (the paint box's clicks do).
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "down"), 0);
    EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "up"), 0);
}

TEST_F(Routing, ThumbDragMovesByRangeOverTrack)
{
    // A 500-pixel track (no vertical bar) and a range of 1000 pixels.
    auto& v = Make(500, 300);
    // The page is kept low so that no vertical bar appears; the horizontal track then has the full
    // 500 pixels.
    v.SetWorkHeight(50);
    v.SetWorkWidth(243.75);
    ASSERT_EQ(v.HRange, 1000);
    ASSERT_EQ(v.HTrackLength, 500);
    ASSERT_FALSE(v.VScrollVisible);
    const QPoint t = hThumb(v);
    const int start = v.HPos;
    press(t.x(), t.y());
    move(t.x() + 2, t.y());
    EXPECT_FALSE(v.Dragging);
    move(t.x() + 4, t.y());
    // Two pixels leave the drag pending, four start it.
    EXPECT_TRUE(v.Dragging);
    EXPECT_EQ(v.HPos, start); // the start itself moves nothing
    move(t.x() + 10, t.y());
    // Each pixel on the track is worth 1000 / 500 = 2 pixels of range, so 10 give 20. The pixels
    // used up in starting the drag count too; without those 4 it would be 6 * 2 = 12.
    EXPECT_EQ(v.HPos, start + 20);
    move(t.x() + 5, t.y());
    EXPECT_EQ(v.HPos, start + 10); // counted from the press
    const int before = v.rebuilds;
    release(t.x() + 5, t.y());
    EXPECT_EQ(v.rebuilds, before + 1);
    EXPECT_EQ(v.HPos, start + 10);
    EXPECT_FALSE(v.Dragging);
}

TEST_F(Routing, MiddleButtonPansAfterMoreThanThreePixels)
{
    auto& v = Make();
    v.SetWorkWidth(300);
    const int h = v.HPos;
    press(300, 200, Qt::MiddleButton);
    EXPECT_EQ(ViewDrag().DragState, 7);
    // Exactly three pixels are not enough; the fourth starts the panning and changes the cursor.
    move(303, 200);
    EXPECT_FALSE(v.Dragging);
    EXPECT_EQ(v.Surface()->Cursor(), crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    move(304, 200);
    EXPECT_TRUE(v.Dragging);
    EXPECT_EQ(v.Surface()->Cursor(), crPan);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    // Counted once panning has begun, so moves logged before that do not matter.
    const size_t logged = v.log.size();
    // The page follows the pointer: to the left shows more of the right.
    move(280, 200);
    EXPECT_GT(v.HPos, h);
    EXPECT_EQ(v.log.size(), logged); // panning moves reach no hook
    const int rebuilt = v.rebuilds;
    release(280, 200);
    EXPECT_EQ(v.rebuilds, rebuilt + 1);
    // The override cursor belongs to the whole application, so one left behind would also show in
    // the tests that follow.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(v.Surface()->Cursor(), crDefault);
    EXPECT_EQ(ViewDrag().DragState, 0);
}

TEST_F(Routing, EventAndHookOrder)
{
    auto& v = Make();
    double eventX = 0, eventY = 0;
    // The events write into the hooks' log.
    v.OnSurfaceMouseDown = [&](QObject*, TMouseButton, TShiftState, double x, double y) {
        v.log.push_back("Down");
        eventX = x;
        eventY = y;
    };
    v.OnSurfaceMove = [&](QObject*, TShiftState, double, double) { v.log.push_back("Move"); };
    v.OnSurfaceMouseUp = [&](QObject*, TMouseButton, TShiftState, double, double) { v.log.push_back("Up"); };

    // Plain view: the hook sees a press first; both in world millimetres.
    // Moves and releases: the event first.
    press(301, 201, Qt::LeftButton, Qt::ShiftModifier);
    move(305, 205);
    release(305, 205);
    // The click is logged on the release, ahead of both the event and the hook for it.
    EXPECT_EQ(v.log, (std::vector<std::string>{"down", "Down", "Move", "move", "click", "Up", "up"}));
    // Four pixels make one millimetre here, so 301 gives 34 and 305 gives 35. Only the press event
    // stores its position, while hookX already holds that of the release.
    EXPECT_DOUBLE_EQ(eventX, 34);
    EXPECT_DOUBLE_EQ(eventY, 34);
    EXPECT_DOUBLE_EQ(v.hookX, 35);

    // Isometric view: the press event comes first, in surface pixels.
    v.SetIsometric(true);
    v.log.clear();
    press(301, 201);
    EXPECT_EQ(v.log, (std::vector<std::string>{"Down", "down"}));
    // The event receives the raw pixels 301, 201, while the hook still receives 34, 34 for the
    // same press.
    EXPECT_DOUBLE_EQ(eventX, 301);
    EXPECT_DOUBLE_EQ(eventY, 201);
    EXPECT_DOUBLE_EQ(v.hookX, 34); // pixels back without undoing the projection
    EXPECT_DOUBLE_EQ(v.hookY, 34);
    release(301, 201);
}

TEST_F(Routing, ClicksAndDoubleClicks)
{
    auto& v = Make();
    int clicks = 0, doubles = 0;
    v.OnSurfaceClick = [&](QObject*) { ++clicks; };
    v.OnSurfaceDblClick = [&](QObject*) { ++doubles; };
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(v.log, (std::vector<std::string>{"down", "click", "up"}));
    v.log.clear();
    QTest::mouseDClick(surface(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(doubles, 1);
    // Asserted before the log is indexed. Only the first two entries are fixed; a double click may
    // log more after them.
    ASSERT_GE(v.log.size(), 2u);
    EXPECT_EQ(v.log[0], "dblclick");
    EXPECT_EQ(v.log[1], "down");
    // The press that follows the double click carries the double flag, by which a hook can tell it
    // from a first press.
    EXPECT_TRUE(v.hookShift & ssDouble);
}

TEST_F(Routing, HostInputAndSimulation)
{
    auto& v = Make();
    // Shift codes: 1 Shift, 2 Ctrl, 4 Alt.
    v.DoSurfacePush(1, 1 | 2, 301, 201);
    EXPECT_EQ(v.log.back(), "down");
    // Button code 1 is the right button and 2, further down, the middle one. The shift codes are
    // bits, so 1 | 2 means Shift and Ctrl together.
    EXPECT_EQ(v.hookButton, mbRight);
    EXPECT_EQ(v.hookShift, ssShift | ssCtrl);
    EXPECT_DOUBLE_EQ(v.hookX, 34);
    // A move has no button, so its first argument is the shift code.
    v.DoSurfaceMove(4, 305, 205);
    EXPECT_EQ(v.log.back(), "move");
    EXPECT_EQ(v.hookShift, ssAlt);
    v.DoSurfacePull(2, 0, 305, 205);
    EXPECT_EQ(v.log.back(), "up");
    EXPECT_EQ(v.hookButton, mbMiddle);
    v.DoSurfaceClick();
    EXPECT_EQ(v.log.back(), "click");
    v.DoSurfaceDblClick();
    EXPECT_EQ(v.log.back(), "dblclick");
    v.DoSurfaceLeave();
    EXPECT_EQ(v.log.back(), "leave");
    v.DoSurfaceDragDrop(4, 305, 205);
    EXPECT_EQ(v.log.back(), "drop");
    // The source code is handed through as given; 4 is also what a dragged block reports.
    EXPECT_EQ(v.hookSource, 4);
    EXPECT_DOUBLE_EQ(v.hookY, 35);

    // World points go through the pixels they show at.
    v.SimulateDown(25, 12.5);
    EXPECT_EQ(v.log.back(), "down");
    EXPECT_EQ(v.hookButton, mbLeft);
    // An exact comparison works because 25 and 12.5 fall on whole pixels at four to the
    // millimetre. A point between two pixels would come back slightly moved.
    EXPECT_DOUBLE_EQ(v.hookX, 25);
    EXPECT_DOUBLE_EQ(v.hookY, 12.5);
    v.SimulateTrace(30, 10);
    EXPECT_EQ(v.log.back(), "move");
    v.SimulateUp(30, 10);
    EXPECT_EQ(v.log.back(), "up");
    EXPECT_EQ(v.hookButton, mbLeft);
    v.SimulateRightClick(31, 10);
    EXPECT_EQ(v.log.back(), "up");
    EXPECT_EQ(v.hookButton, mbRight);
    EXPECT_DOUBLE_EQ(v.hookX, 31);
}

TEST_F(Routing, KeysBecomeKeyCommands)
{
    QMainWindow window;
    auto* v = new AidsView;
    // The window takes ownership of the view, which is why it is created with a plain new and not
    // deleted here.
    window.setCentralWidget(v);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window, so the test waits for it before giving the view the
    // focus and sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    v->setFocus();
    QApplication::processEvents();
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(v, Qt::Key_B, Qt::AltModifier);
    std::vector<std::pair<uint16_t, int32_t>> commands;
    // Pressing Ctrl, Shift or Alt may add entries of its own, so only the two letters are kept.
    for (const auto& k : v->keys)
        if (k.first == 'A' || k.first == 'B')
            commands.push_back(k);
    ASSERT_GE(commands.size(), 2u);
    // First and last are compared rather than fixed positions, since a letter may be logged more
    // than once. Shift and Ctrl add up to 1 | 2 = 3.
    EXPECT_EQ(commands.front(), (std::pair<uint16_t, int32_t>{'A', 1 | 2}));
    EXPECT_EQ(commands.back(), (std::pair<uint16_t, int32_t>{'B', 4}));
}

TEST_F(Routing, BlockDropsCarryTheFileName)
{
    auto& v = Make();
    std::string droppedHint;
    v.OnSurfaceDragDrop = [&](QObject*, QObject* source, double, double) {
        // Read inside the event, to show that the file name is already in place when the handler
        // runs.
        droppedHint = v.BlockHint;
        EXPECT_EQ(source, nullptr);
    };
    // The drag events keep only a pointer to this object, so it has to outlive them.
    QMimeData block;
    block.setData(BlockMimeType, "blocks/door.qvb");
    QDragEnterEvent enter(QPoint(301, 201), Qt::CopyAction, &block, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(v.hookSource, 4);
    EXPECT_EQ(v.log.back(), "over");
    // The feedback followed the drag through a move.
    EXPECT_NE(std::find(v.log.begin(), v.log.end(), "move"), v.log.end());
    QDropEvent drop(QPointF(305, 205), Qt::CopyAction, &block, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &drop);
    EXPECT_EQ(v.log.back(), "drop");
    EXPECT_EQ(v.hookSource, 4);
    EXPECT_EQ(v.BlockHint, "blocks/door.qvb");
    EXPECT_EQ(droppedHint, "blocks/door.qvb");
    EXPECT_DOUBLE_EQ(v.hookX, 35);
    // The moves that showed the feedback must leave no drag state behind after the drop.
    EXPECT_EQ(ViewDrag().DragState, 0);

    // Other data is no block: code 0, refused by the hook.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent other(QPoint(301, 201), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &other);
    EXPECT_EQ(v.hookSource, 0);
    EXPECT_FALSE(other.isAccepted());
    QDragLeaveEvent left;
    QApplication::sendEvent(surface(), &left);
    // Leaving adds no entry of its own: the last one is still from the refused drag.
    EXPECT_EQ(v.log.back(), "over");
}

} // namespace
} // namespace orvane::test
