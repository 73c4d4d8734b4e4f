// Floating tool bars with real mouse and key events: dragging a bar off its
// dock and back, Ctrl, drop rows, the edge of the screen, the side docks a
// bar may refuse, resizing by the border, the close button, the program
// going inactive, double-clicks, and the pixels of the frame and outline.

#include "widgets/CaptionForm.h"
#include "widgets/MenuPaint.h"
#include "widgets/ToolBar.h"

#include "platform/CanvasPath.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace orvane {
namespace {

// Resolves a system colour to its actual RGB value, since a grabbed pixel holds nothing else to
// compare with.
QColor sys(TColor c)
{
    return ToQColor(ColorToRGB(c));
}

// Gives each test a shown, active frame with docks round a centre widget, and helpers that build
// bars and move the pointer. Helpers that press take points local to the bar; those that move or
// release take screen points.
struct FloatingBars : ::testing::Test {
    TDockFrame frame;
    QWidget* centre = new QWidget;
    const TFloatFrame f = TQVOfficeBar::FloatFrame();

    FloatingBars()
    {
        frame.SetCentre(centre);
        frame.setGeometry(100, 50, 600, 400);
        frame.show();
        frame.activateWindow();
        // Floating bars hide when the program goes inactive, so the tests start from an active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
    // A bar of Groups groups of two 23 x 22 boxes.
    TQVOfficeBar* makeBar(int groups = 2)
    {
        auto* bar = new TQVOfficeBar(&frame);
        for (int g = 0; g < groups; ++g) {
            if (g > 0)
                new TQVSep(bar);
            for (int i = 0; i < 2; ++i)
                (new QWidget(bar))->resize(23, 22);
        }
        return bar;
    }
    // Row and position are set before SetDockedTo, which places the bar by them. Two bars docked
    // in the same row at position 0 end up side by side, the first one leftmost.
    TQVOfficeBar* docked(TDockPosition where, int32_t row, int groups = 2)
    {
        TQVOfficeBar* bar = makeBar(groups);
        bar->DockRow = row;
        bar->DockPos = 0;
        bar->SetDockedTo(frame.Dock(where));
        bar->show();
        return bar;
    }
    TQVOfficeBar* floating(QPoint at, int groups = 2)
    {
        TQVOfficeBar* bar = makeBar(groups);
        // Only the top-left corner matters here: the 1 x 1 size is a placeholder, and the bar
        // takes the size its contents need.
        bar->FloatRect = {at.x(), at.y(), at.x() + 1, at.y() + 1};
        bar->SetDockedTo(nullptr);
        bar->show();
        return bar;
    }
    // The pointer, held down on Bar at Local, goes to Global and is let go there.
    static void press(TQVOfficeBar* bar, QPoint local, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(bar, Qt::LeftButton, keys, local);
    }
    // The screen point is converted at the time of the call, from where the bar is then. During a
    // drag the outline moves and the bar itself stays put until the release.
    static void moveTo(TQVOfficeBar* bar, QPoint global) { QTest::mouseMove(bar, bar->mapFromGlobal(global)); }
    // A floating bar docks once its own event is through.
    static void release(TQVOfficeBar* bar, QPoint global)
    {
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(global));
        // Docking is put off until the release event has been handled, so without this the bar
        // would still be floating when a test looks.
        QApplication::processEvents();
    }
    static void drag(TQVOfficeBar* bar, QPoint local, QPoint global)
    {
        press(bar, local);
        moveTo(bar, global);
        release(bar, global);
    }
    QPoint onDock(TDockPosition where, QPoint local) const { return frame.Dock(where)->mapToGlobal(local); }
    // A point inside the caption, clear of the border, where a press starts a move and not a
    // resize.
    QPoint caption() const { return QPoint(f.FrameWidth + 10, f.FrameWidth + 6); }
};

// Follows one bar from dock to floating window and back, comparing the outline shown during each
// drag with the geometry the bar gets.
TEST_F(FloatingBars, GripDragFloatsTheBarAndADropOnADockDocksIt)
{
    TQVOfficeBar* a = docked(dpTop, 0);
    TQVOfficeBar* b = docked(dpTop, 0);
    ASSERT_EQ(a->x(), 0);
    const QSize dockedSize = a->size();

    // Off the dock: a floating outline as wide as the frame.
    press(a, QPoint(5, 13));
    EXPECT_EQ(a->Loop(), TQVOfficeBar::lpMove);
    // The frame's client area starts at (100, 50) and measures 600 x 400, so this is its point
    // (300, 280): over the centre widget and off the docks.
    const QPoint away(400, 330);
    moveTo(a, away);
    EXPECT_EQ(a->DragTarget(), nullptr);
    const TControlsLayout m = a->MeasureFor(nullptr, 0);
    const QRect outline = a->DragOutline();
    // The border counts on both sides in each direction, but the caption adds to the height alone.
    EXPECT_EQ(outline.size(), QSize(m.ClientWidth + 2 * f.FrameWidth, m.ClientHeight + 2 * f.FrameWidth + f.CaptionHeight));
    EXPECT_TRUE(outline.contains(away));
    release(a, away);
    EXPECT_EQ(a->Loop(), TQVOfficeBar::lpNone);
    EXPECT_TRUE(a->DragOutline().isEmpty());
    ASSERT_TRUE(a->Floating());
    EXPECT_TRUE(a->isWindow());
    EXPECT_TRUE(a->windowFlags() & Qt::Tool);
    EXPECT_TRUE(a->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->geometry(), outline);
    // QRect's right() and bottom() name the last pixel inside, while TBarRect ends one past it. A
    // left of 200 and a width of 50 give 249 and 250.
    EXPECT_EQ(a->FloatRect, (TBarRect{outline.left(), outline.top(), outline.right() + 1, outline.bottom() + 1}));
    EXPECT_EQ(frame.Dock(dpTop)->DockList(), std::vector<TQVOfficeBar*>{b});

    // Back by its caption onto the middle of the top dock's row: into that row.
    press(a, caption());
    // 13 is the middle of a 26-high row, far enough from both edges for the bar to join the row
    // instead of opening a new one.
    const QPoint over = onDock(dpTop, QPoint(300, 13));
    moveTo(a, over);
    EXPECT_EQ(a->DragTarget(), frame.Dock(dpTop));
    EXPECT_EQ(a->DragOutline().size(), dockedSize);
    release(a, over);
    EXPECT_EQ(a->DockedTo(), frame.Dock(dpTop));
    EXPECT_FALSE(a->isWindow());
    EXPECT_EQ(a->DockRow, 0);
    EXPECT_EQ(a->y(), b->y());
    // Still one row high, so the drop added no second row.
    EXPECT_EQ(frame.Dock(dpTop)->height(), 26);
}

TEST_F(FloatingBars, CtrlHeldNeverDocksAndSwitchesAtOnce)
{
    TQVOfficeBar* a = docked(dpTop, 0);
    docked(dpTop, 0);
    const QPoint over = onDock(dpTop, QPoint(300, 13));
    press(a, QPoint(5, 13), Qt::ControlModifier);
    moveTo(a, over);
    EXPECT_EQ(a->DragTarget(), nullptr);
    EXPECT_EQ(a->DragOutline().height(), a->MeasureFor(nullptr, 0).ClientHeight + 2 * f.FrameWidth + f.CaptionHeight);
    // No mouse move comes between, so the key event alone must work out the drop target again.
    QTest::keyRelease(a, Qt::Key_Control);
    EXPECT_EQ(a->DragTarget(), frame.Dock(dpTop));
    QTest::keyPress(a, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(a->DragTarget(), nullptr);
    // Other keys do nothing and reach nobody.
    QTest::keyClick(a, Qt::Key_Escape);
    EXPECT_EQ(a->Loop(), TQVOfficeBar::lpMove);
    // Ctrl is still down from the key press above, so the bar floats although the pointer is over
    // the dock.
    release(a, over);
    EXPECT_TRUE(a->Floating());
}

// With rows at 0 to 26 and 26 to 52, a middle of 28 lies near the boundary and opens a new row 1.
// A middle of 39 is the centre of the second row and joins it, and 3 lies near the top edge and
// opens a new row 0.
TEST_F(FloatingBars, DropNearARowEdgeMakesANewRow)
{
    TQVOfficeBar* b = docked(dpTop, 0);
    TQVOfficeBar* c = docked(dpTop, 1);
    ASSERT_EQ(frame.Dock(dpTop)->RowThickness(), (std::vector<int32_t>{26, 26}));
    struct Case {
        const char* what;
        int mid;            // the dropped bar's middle across the dock
        int32_t row;        // the row it lands in
        size_t rows;        // rows of the dock afterwards
    } cases[] = {{"on the boundary between rows", 26 + 2, 1, 3}, {"inside the second row", 39, 1, 2},
                 {"at the dock's top edge", 3, 0, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A row opened by the case before pushes later bars down, so both bars get their rows back
        // before the dock is arranged again.
        b->DockRow = 0;
        c->DockRow = 1;
        TQVOfficeBar* a = floating(QPoint(300, 300));
        frame.Dock(dpTop)->ArrangeBars();
        // Grabbed at (20, 10) of its window: in the dock it is 26 high.
        const int grabY = MulDiv(25, 10, a->height() - 1);
        press(a, QPoint(20, 10));
        const QPoint at = onDock(dpTop, QPoint(400, k.mid - 13 + grabY));
        moveTo(a, at);
        ASSERT_EQ(a->DragTarget(), frame.Dock(dpTop));
        release(a, at);
        EXPECT_EQ(a->DockRow, k.row);
        EXPECT_EQ(frame.Dock(dpTop)->RowThickness().size(), k.rows);
        // Takes the bar out of the dock, so the next case starts with two rows again.
        delete a;
    }
}

// Pulls a bar far past the left and bottom edges and checks that a strip of it can still be
// grabbed.
TEST_F(FloatingBars, OffTheScreenTheOutlineStaysReachable)
{
    TQVOfficeBar* a = floating(QPoint(300, 300));
    const TBarRect work = a->WorkArea();
    const int reachable = f.FrameWidth + 4;
    // The pointer is held at the work area's edge: the grab point stays on the screen.
    press(a, caption());
    moveTo(a, QPoint(-900, 300));
    // The pointer counts as being at work.Left, and the outline keeps its offset from it, so its
    // left edge lies off the work area by just that offset.
    EXPECT_EQ(a->DragOutline().left(), work.Left - caption().x());
    EXPECT_GE(a->DragOutline().right() + 1 - work.Left, reachable);
    moveTo(a, QPoint(300, 5000));
    // Bottom is one past the last row, so the lowest pointer position is Bottom - 1.
    EXPECT_EQ(a->DragOutline().top(), work.Bottom - 1 - caption().y());
    EXPECT_GE(work.Bottom - a->DragOutline().top(), reachable);
    moveTo(a, QPoint(-900, 300));
    release(a, QPoint(-900, 300));
    EXPECT_EQ(a->x(), work.Left - caption().x());
    EXPECT_EQ(a->BarBounds(), a->FloatRect);
}

TEST_F(FloatingBars, ABarThatMayNotDockLeftOrRightFloatsThere)
{
    // This bar gives the left dock its thickness; the drop point 13 pixels in needs a dock to land
    // on.
    docked(dpLeft, 0);
    TQVOfficeBar* status = floating(QPoint(300, 300));
    status->CanDockLeftRight = false;
    const QPoint over = onDock(dpLeft, QPoint(13, 150));
    press(status, caption());
    moveTo(status, over);
    EXPECT_EQ(status->DragTarget(), nullptr);
    release(status, over);
    EXPECT_TRUE(status->Floating());
    // The refusal also holds for a direct call, not just for a drag.
    status->SetDockedTo(frame.Dock(dpRight));
    EXPECT_TRUE(status->Floating());

    // The same drag over the same point now docks, so the flag alone made the difference.
    status->CanDockLeftRight = true;
    press(status, caption());
    moveTo(status, over);
    EXPECT_EQ(status->DragTarget(), frame.Dock(dpLeft));
    release(status, over);
    EXPECT_EQ(status->DockedTo(), frame.Dock(dpLeft));
}

TEST_F(FloatingBars, ResizingTakesOnlyCandidateSizesAndKeepsTheNarrowest)
{
    TQVOfficeBar* a = floating(QPoint(200, 200), 3);
    // The callback measures the client area for a wrap width. The results compare directly with
    // window geometry and run from widest to narrowest: front() is the unwrapped bar, back() the
    // narrowest.
    const std::vector<TBarSize> candidates = ResizeCandidates(
        [a](int32_t wrap) {
            const TControlsLayout m = a->MeasureFor(nullptr, wrap);
            return TBarSize{m.ClientWidth, m.ClientHeight};
        },
        23, f, false);
    ASSERT_GE(candidates.size(), 3u);
    std::set<std::pair<int, int>> sizes;
    for (const TBarSize& s : candidates)
        sizes.insert({s.Width, s.Height});
    const QRect start = a->geometry();
    EXPECT_EQ(start.size(), QSize(candidates.front().Width, candidates.front().Height));

    // Two pixels in from the right edge lies on the border, so the press starts sizing.
    press(a, QPoint(a->width() - 2, a->height() / 2));
    ASSERT_EQ(a->Loop(), TQVOfficeBar::lpSize);
    // Moves the pointer in steps of 7 to far beyond the left edge. The outline jumps between
    // candidates and stops at the narrowest instead of turning inside out.
    for (int x = start.right(); x > start.left() - 200; x -= 7) {
        moveTo(a, QPoint(x, start.center().y()));
        const QRect o = a->DragOutline();
        EXPECT_TRUE(sizes.count({o.width(), o.height()})) << o.width() << " x " << o.height();
        EXPECT_EQ(o.topLeft(), start.topLeft());
    }
    const QRect narrowest = a->DragOutline();
    EXPECT_EQ(narrowest.width(), candidates.back().Width);
    release(a, QPoint(start.left() - 200, start.center().y()));
    EXPECT_EQ(a->geometry(), narrowest);
    // The bar stores the right limit of its contents in window coordinates, which leaves out the
    // right border.
    EXPECT_EQ(a->FloatRightX, narrowest.width() - f.FrameWidth);
    EXPECT_FALSE(a->Metrics().SeparatorLines.empty());

    // The top border keeps the bottom edge.
    const QRect before = a->geometry();
    // Moving the top border down to 10 pixels above the bottom asks for a lower bar, which needs
    // fewer lines and so more width.
    press(a, QPoint(10, 1));
    ASSERT_EQ(a->Loop(), TQVOfficeBar::lpSize);
    moveTo(a, QPoint(before.center().x(), before.bottom() - 10));
    release(a, QPoint(before.center().x(), before.bottom() - 10));
    EXPECT_EQ(a->geometry().bottom(), before.bottom());
    EXPECT_LT(a->height(), before.height());
}

// The button acts on release, and only if the pointer is still over it. Leaving it while pressed
// lifts it, and a release elsewhere neither hides the bar nor calls OnClose.
TEST_F(FloatingBars, CloseButtonReleasedOutsideDoesNothing)
{
    TQVOfficeBar* a = floating(QPoint(200, 200));
    int closed = 0;
    a->OnClose = [&](TQVOfficeBar&) { ++closed; };
    const QRect button = a->CloseButtonRect();
    ASSERT_FALSE(button.isEmpty());
    // right() is the last pixel inside, so the button ends exactly where the right border begins.
    EXPECT_EQ(button.right(), a->width() - f.FrameWidth - 1);

    press(a, button.center());
    EXPECT_TRUE(a->ClosePressed());
    moveTo(a, a->mapToGlobal(QPoint(10, 30)));
    EXPECT_FALSE(a->ClosePressed());
    release(a, a->mapToGlobal(QPoint(10, 30)));
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(closed, 0);

    press(a, button.center());
    release(a, a->mapToGlobal(button.center()));
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(closed, 1);

    // Without the button the caption runs to the end.
    a->SetCloseButton(false);
    EXPECT_TRUE(a->CloseButtonRect().isEmpty());
}

// Emits the application state signal directly, so the test does not depend on another program
// taking the focus.
TEST_F(FloatingBars, InactiveProgramHidesFloatingBarsAtMinusWidth)
{
    TQVOfficeBar* a = floating(QPoint(200, 300));
    TQVOfficeBar* b = docked(dpTop, 0);
    // From here the name docked means this rectangle and hides the fixture's helper, so no further
    // bar can be docked by that name in this test.
    const QRect docked = b->geometry();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(a->Hidden());
    EXPECT_EQ(a->x(), -a->width());
    // The window is parked to the left at minus its width, but BarBounds() keeps the real
    // position, from which it returns.
    EXPECT_EQ(a->BarBounds().Left, 200);
    EXPECT_EQ(b->geometry(), docked);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(a->Hidden());
    EXPECT_EQ(a->pos(), QPoint(200, 300));

    // A drag ends, with nothing changed, when the program goes inactive.
    press(a, caption());
    moveTo(a, QPoint(500, 100));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(a->Loop(), TQVOfficeBar::lpNone);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    // The button comes up after the drag was cancelled; this late release must not move the bar to
    // the pointer.
    release(a, QPoint(500, 100));
    EXPECT_EQ(a->pos(), QPoint(200, 300));
}

TEST_F(FloatingBars, DoubleClickFloatsAndDocksInTheDefaultDockFirst)
{
    TQVOfficeBar* a = docked(dpTop, 0);
    TQVOfficeBar* b = docked(dpTop, 0);
    a->DefaultDock = frame.Dock(dpTop);
    QTest::mouseDClick(a, Qt::LeftButton, {}, QPoint(5, 13));
    ASSERT_TRUE(a->Floating());
    EXPECT_EQ(frame.Dock(dpTop)->DockList(), std::vector<TQVOfficeBar*>{b});
    QTest::mouseDClick(a, Qt::LeftButton, {}, caption());
    // Docking by double-click is also finished after the event, as with a drop.
    QApplication::processEvents();
    ASSERT_EQ(a->DockedTo(), frame.Dock(dpTop));
    // The bar comes back to the front of the row, and b moves along behind it.
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), a->width());
}

TEST_F(FloatingBars, FramePixelsAndTheOutline)
{
    TQVOfficeBar* a = floating(QPoint(200, 200), 3);
    a->Caption = "Edit";
    // Forces a break: two 23-wide boxes take 46 and fit within 60, a third would reach 69.
    a->FloatRightX = 60;
    a->Arrange();
    a->repaint();
    const QImage image = a->grab().toImage();
    const int w = image.width(), h = image.height();
    EXPECT_EQ(QColor(image.pixel(0, 0)), sys(cl3DLight));
    EXPECT_EQ(QColor(image.pixel(1, 1)), sys(clBtnHighlight));
    EXPECT_EQ(QColor(image.pixel(w - 1, h - 1)), sys(cl3DDkShadow));
    EXPECT_EQ(QColor(image.pixel(w - 2, h - 2)), sys(clBtnShadow));
    EXPECT_EQ(QColor(image.pixel(2, h / 2)), sys(clBtnFace));
    // Caption: dark blue on the left, the face-coloured line under it.
    const QColor left(image.pixel(f.FrameWidth, f.FrameWidth + 2));
    EXPECT_LT(left.red(), 40);
    EXPECT_GT(left.blue(), 100);
    EXPECT_EQ(QColor(image.pixel(f.FrameWidth + 3, f.FrameWidth + f.CaptionHeight - 1)), sys(clBtnFace));
    // Close button: its frame, then a raised face.
    const QRect close = a->CloseButtonRect();
    EXPECT_EQ(QColor(image.pixel(close.topLeft())), QColor(0, 0, 128));
    EXPECT_EQ(QColor(image.pixel(close.left() + 1, close.top() + 1)), sys(cl3DLight));
    // The separator that ended a line became a line across the client area.
    ASSERT_FALSE(a->Metrics().SeparatorLines.empty());
    // Separator offsets are relative to the client area, so border and caption height are added to
    // get a row of the window image.
    const int y = f.FrameWidth + f.CaptionHeight + a->Metrics().SeparatorLines[0].Offset - 4;
    EXPECT_EQ(QColor(image.pixel(w / 2, y)), sys(clBtnShadow));
    EXPECT_EQ(QColor(image.pixel(w / 2, y + 1)), sys(clBtnHighlight));

    // The outline: checkered strips FrameWidth thick.
    press(a, caption());
    moveTo(a, QPoint(400, 400));
    int strips = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The outline's strips are windows of their own, found here by object name among all
        // top-level widgets.
        if (top->objectName() != "DragOutline" || !top->isVisible())
            continue;
        ++strips;
        const QImage s = top->grab().toImage();
        if (s.width() >= 2 && s.height() >= 2) {
            // Neighbours in a row differ and diagonal neighbours match, which is what makes a
            // one-pixel checkerboard.
            EXPECT_NE(s.pixel(0, 0), s.pixel(1, 0));
            EXPECT_EQ(s.pixel(0, 0), s.pixel(1, 1));
        }
    }
    EXPECT_EQ(strips, 4);
    EXPECT_EQ(a->DragOutline().height() > 0, true);
    release(a, QPoint(400, 400));
    // Hidden strips count as well this time, so they must be gone and not merely invisible.
    int left_ = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        left_ += top->objectName() == "DragOutline" ? 1 : 0;
    EXPECT_EQ(left_, 0);
}

// Deleting a bar in the middle of a drag must free the mouse and remove the strips; a grab left
// behind would keep other widgets from getting the mouse.
TEST_F(FloatingBars, FreeingTheBarMidDragGivesTheGrabBack)
{
    TQVOfficeBar* a = floating(QPoint(200, 200));
    press(a, caption());
    moveTo(a, QPoint(400, 400));
    EXPECT_EQ(QWidget::mouseGrabber(), a);
    delete a;
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    int strips = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        strips += top->objectName() == "DragOutline" ? 1 : 0;
    EXPECT_EQ(strips, 0);
    // The press above has had no release yet. Its bar is gone, so the frame receives it and the
    // button does not stay down for later tests.
    QTest::mouseRelease(&frame, Qt::LeftButton);
}

} // namespace
} // namespace orvane
