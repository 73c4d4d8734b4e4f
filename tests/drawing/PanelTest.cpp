// The panel at the root of the view: notifiers, ruler switch, foreign window,
// key hook, frame, and the events of the surface paint box.

#include "drawing/PaintBoxExt.h"
#include "drawing/QVPanel.h"
#include "platform/Dialogs.h"
#include "platform/Handles.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QShortcut>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

// One listener call, cut down to the two arguments these tests compare; the text, the double and
// the flag are dropped.
struct Heard {
    int32_t id;
    int32_t value;
};

// The callback keeps a reference to log, so the vector has to live for as long as the listener may
// still be called.
TPropertyCallback recorder(std::vector<Heard>& log)
{
    return [&log](void*, int32_t id, int32_t value, const std::string&, double, bool) {
        log.push_back({id, value});
    };
}

TEST(QVPanel, FreshPanelHoldsRulerNotifierAndDefaults)
{
    TQVPanel panel;
    EXPECT_TRUE(panel.RulerVisible());
    EXPECT_EQ(panel.VerticalZero(), vzTop);
    EXPECT_EQ(panel.HorizontalZero(), hzLeft);
    EXPECT_DOUBLE_EQ(panel.DotsPerMil(), 4.0);
    EXPECT_EQ(panel.RulerDetail(), 2);
    // OriginUnset marks an origin that has not been taken yet; this panel was never shown.
    EXPECT_EQ(panel.ScreenOrigin().X, TQVPanel::OriginUnset);
    EXPECT_EQ(panel.GetBackColor(), clSilver);
    // ASSERT, not EXPECT, because the next lines index entry 0.
    ASSERT_EQ(panel.PropertyEngineCount(), 1u);
    EXPECT_EQ(panel.PropertyEngineAt(0)->Id(), 135);
    // The notifier under id 135 mirrors the ruler switch as an integer: 1 while the rulers show, 0
    // once they are off.
    EXPECT_EQ(panel.PropertyEngineAt(0)->IntValue(), 1);
}

TEST(QVPanel, RulersOffSetsNotifierAndCallsEveryListener)
{
    TQVPanel panel;
    std::vector<Heard> a, b;
    // Two listeners go on the same id, to prove that a change reaches both and not just the first
    // or the last.
    ASSERT_NE(panel.AddPropertyListener(135, nullptr, recorder(a)), nullptr);
    ASSERT_NE(panel.AddPropertyListener(135, nullptr, recorder(b)), nullptr);
    // Subscribing calls at once with the current value.
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].value, 1);

    panel.SetRulerVisible(false);
    EXPECT_FALSE(panel.RulerVisible());
    EXPECT_EQ(panel.PropertyEngine(135)->IntValue(), 0);
    // Two entries each: the 1 heard on subscribing and the 0 from switching the rulers off.
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[1].value, 0);
    EXPECT_EQ(b[1].id, 135);
}

TEST(QVPanel, ListenersOfUnknownIdsAndRemoval)
{
    TQVPanel panel;
    std::vector<Heard> log;
    // An id without an engine gives a null item, and the immediate first call does not happen
    // either.
    EXPECT_EQ(panel.AddPropertyListener(999, nullptr, recorder(log)), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel.PropertyEngine(999), nullptr);

    TEventItem* item = panel.AddPropertyListener(135, nullptr, recorder(log));
    panel.RemovePropertyListener(999, item); // wrong id: still subscribed
    panel.RemovePropertyListener(135, nullptr);
    panel.SetRulerVisible(false);
    // The entries are 1 from subscribing and 0 from the switch. The second one proves that neither
    // the wrong id nor the null item removed the listener.
    EXPECT_EQ(log.size(), 2u);
    panel.RemovePropertyListener(135, item);
    // The value does change here, from 0 back to 1, so an unchanged log shows that the removal
    // worked.
    panel.SetRulerVisible(true);
    EXPECT_EQ(log.size(), 2u);

    // A new engine goes after the built-in one, so it is found at index 1 as well as by its id.
    TEventEngine* added = panel.AddPropertyEngine(500, 7, "seven", 7.5);
    EXPECT_EQ(panel.PropertyEngine(500), added);
    EXPECT_EQ(panel.PropertyEngineAt(1), added);
    EXPECT_EQ(added->Text(), "seven");
    EXPECT_TRUE(added->Enabled());
}

TEST(QVPanel, SettersCallTheirHooks)
{
    // The overrides only record their names, which turns the hook calls into a list whose order
    // can be compared.
    struct Panel : TQVPanel {
        std::vector<std::string> calls;
        void Refresh() override { calls.push_back("Refresh"); }
        void SettingsChanged() override { calls.push_back("Settings"); }
        void ZeroChanged() override { calls.push_back("Zero"); }
    } panel;
    panel.SetVerticalZero(vzBottom);
    panel.SetHorizontalZero(hzRight);
    panel.SetRulerVisible(false);
    panel.SetRulerDetail(4);
    EXPECT_EQ(panel.VerticalZero(), vzBottom);
    EXPECT_EQ(panel.HorizontalZero(), hzRight);
    EXPECT_EQ(panel.RulerDetail(), 4);
    // Seven hook calls come from four setters. The whole list is compared, so an extra, missing or
    // reordered call fails the test.
    const std::vector<std::string> expected = {"Refresh", "Zero",     "Refresh", "Zero",
                                               "Refresh", "Settings", "Refresh"};
    EXPECT_EQ(panel.calls, expected);
}

TEST(QVPanel, ZoomOperationsFireTheirEvents)
{
    TQVPanel panel;
    std::string fired;
    // A sender other than the panel writes "?" and so spoils the string compared at the end.
    panel.OnZoomIn = [&](QObject* s) { fired += s == &panel ? "I" : "?"; };
    panel.OnZoomOut = [&](QObject*) { fired += "O"; };
    panel.OnZoomArea = [&](QObject*) { fired += "A"; };
    panel.OnZoomActualSize = [&](QObject*) { fired += "S"; };
    panel.OnZoomFitToWindow = [&](QObject*) { fired += "F"; };
    panel.ZoomIn();
    panel.ZoomOut();
    panel.DoZoomArea();
    panel.ZoomActualSize();
    panel.ZoomFitToWindow();
    // One letter per operation, in call order: each operation fires its own event once and none of
    // the others.
    EXPECT_EQ(fired, "IOASF");
}

TEST(QVPanel, ForeignWindowTakesOverScreenConversions)
{
    TQVPanel panel;
    panel.setGeometry(40, 50, 200, 150);
    panel.show();
    QWidget other;
    other.setGeometry(400, 300, 120, 100);
    other.show();
    // Global positions mean little until the window system has placed the window, so they are read
    // only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QPoint panelOrigin = panel.mapToGlobal(QPoint(5, 6));
    const QPoint otherOrigin = other.mapToGlobal(QPoint(5, 6));
    // If both windows landed on the same spot, the checks below could not tell whose coordinates
    // the panel used.
    ASSERT_NE(panelOrigin, otherOrigin);

    EXPECT_EQ(panel.ClientToScreenPt(Point(5, 6)), Point(panelOrigin.x(), panelOrigin.y()));

    // AttachWindow takes a handle, not a pointer, so the widget has to be registered first.
    const THandle window = HandleRegistry::Add<QWidget>(&other);
    panel.AttachWindow(window, 0);
    EXPECT_EQ(panel.ForeignWindow(), &other);
    // Canvas id 0 still leaves the panel with a canvas for the attached window, unlike the
    // unregistered id further down.
    EXPECT_NE(panel.ForeignCanvas(), nullptr);
    EXPECT_EQ(panel.ClientToScreenPt(Point(5, 6)), Point(otherOrigin.x(), otherOrigin.y()));
    EXPECT_EQ(panel.ScreenToClientPt(Point(otherOrigin.x(), otherOrigin.y())), Point(5, 6));

    // A canvas id nobody registered, or a window id that is not a widget, detaches.
    panel.AttachWindow(window, 0x7fff0000);
    EXPECT_EQ(panel.ForeignWindow(), nullptr);
    // Attached again first, so that the bad window id in the next call has something to detach.
    panel.AttachWindow(window, 0);
    panel.AttachWindow(0x7fff0001, 0);
    EXPECT_EQ(panel.ForeignWindow(), nullptr);
    EXPECT_EQ(panel.ClientToScreenPt(Point(5, 6)), Point(panelOrigin.x(), panelOrigin.y()));
    // The widget is a local, so its handle is withdrawn before the widget is destroyed.
    HandleRegistry::Unregister(window);
}

TEST(QVPanel, ScreenOriginIsTakenOnceWhileUnset)
{
    TQVPanel panel;
    panel.setGeometry(70, 80, 100, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QPoint p = panel.mapToGlobal(QPoint(0, 0));
    // The test has not called UpdateScreenOrigin yet: by the time the panel is exposed, the origin
    // is already filled in.
    EXPECT_EQ(panel.ScreenOrigin(), Point(p.x(), p.y()));
    panel.SetScreenOrigin(Point(3, 4));
    // The origin now holds a value, so the update must leave it alone, although (3, 4) is not
    // where the panel was placed.
    panel.UpdateScreenOrigin();
    EXPECT_EQ(panel.ScreenOrigin(), Point(3, 4));
}

TEST(QVPanel, BevelAndBorderInsetTheScrollBox)
{
    TQVPanel panel;
    panel.resize(200, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // One pixel goes on each side: 200 - 2 = 198 and 100 - 2 = 98.
    EXPECT_EQ(panel.ScrollBox()->geometry(), QRect(1, 1, 198, 98)); // raised outer bevel
    panel.SetBevelInner(TQVPanel::bvLowered);
    panel.SetBorderWidth(3);
    // The insets add up: 1 for the outer bevel, 1 for the inner and 3 for the border make 5 a
    // side, so 200 - 10 = 190 and 100 - 10 = 90.
    EXPECT_EQ(panel.ScrollBox()->geometry(), QRect(5, 5, 190, 90));
    panel.SetBevelOuter(TQVPanel::bvNone);
    panel.SetBevelInner(TQVPanel::bvNone);
    panel.SetBorderWidth(0);
    EXPECT_EQ(panel.ScrollBox()->geometry(), QRect(0, 0, 200, 100));
}

// ---- key hook ---------------------------------------------------------------

class KeyPanel : public TQVPanel {
public:
    std::vector<int> asked;
    // Returning true claims the key, and then neither a shortcut nor OnKeyDown sees it. Only A is
    // claimed here, but every key asked about is noted.
    bool KeyMessage(QKeyEvent& event) override
    {
        asked.push_back(event.key());
        return event.key() == Qt::Key_A;
    }
};

TEST(QVPanel, KeyHookComesBeforeShortcutsAndKeyEvents)
{
    QMainWindow window;
    auto* panel = new KeyPanel;
    // The main window takes ownership of its central widget, so the panel is not deleted by hand.
    window.setCentralWidget(panel);
    int shortcutA = 0, shortcutB = 0;
    auto* a = new QShortcut(QKeySequence(Qt::Key_A), &window);
    auto* b = new QShortcut(QKeySequence(Qt::Key_B), &window);
    QObject::connect(a, &QShortcut::activated, [&] { ++shortcutA; });
    QObject::connect(b, &QShortcut::activated, [&] { ++shortcutB; });
    std::vector<uint16_t> keyDowns, keyUps;
    panel->OnKeyDown = [&](QObject*, uint16_t& key, TShiftState) { keyDowns.push_back(key); };
    panel->OnKeyUp = [&](QObject*, uint16_t& key, TShiftState shift) {
        // Adding 1000 marks a release that came while Ctrl was held, so one number carries both
        // facts.
        keyUps.push_back(key + (shift & ssCtrl ? 1000 : 0));
    };
    window.show();
    window.activateWindow();
    // Qt matches window shortcuts only in the active window; without this wait the B check could
    // fail for no fault of the panel.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    panel->setFocus();
    QApplication::processEvents();

    QTest::keyClick(panel, Qt::Key_A);
    EXPECT_EQ(shortcutA, 0);
    EXPECT_TRUE(keyDowns.empty());
    // Qt offers a key as a shortcut override before it sends the press itself, so a hook reached
    // from both would be asked twice.
    ASSERT_EQ(panel->asked.size(), 1u); // asked once, not again for the press

    QTest::keyClick(panel, Qt::Key_B);
    EXPECT_EQ(shortcutB, 1);
    // The hook let B pass, but the shortcut then used it up, so no key event follows.
    EXPECT_TRUE(keyDowns.empty());

    QTest::keyClick(panel, Qt::Key_C);
    ASSERT_EQ(keyDowns.size(), 1u);
    EXPECT_EQ(keyDowns[0], 'C');
    // Ctrl goes down first, as a key of its own.
    QTest::keyClick(panel, Qt::Key_Left, Qt::ControlModifier);
    // The codes are virtual keys: 67 for 'C', 17 for Ctrl and 37 for Left.
    EXPECT_EQ(keyDowns, (std::vector<uint16_t>{'C', 17, 37}));
    ASSERT_GE(keyUps.size(), 2u);
    // Left is released before Ctrl, so it is the last but one, with Ctrl still down: 37 + 1000 =
    // 1037.
    EXPECT_EQ(keyUps[keyUps.size() - 2], 1037);
    const std::vector<int> expected = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_Control, Qt::Key_Left};
    // Five presses give five questions; the releases are not put to the hook.
    EXPECT_EQ(panel->asked, expected);
}

// ---- the surface paint box -----------------------------------------------------

TEST(PaintBoxExt, MouseEventsInTheClassLibrarysOrder)
{
    TPaintBoxExt box;
    box.resize(100, 80);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    std::string log;
    box.OnMouseDown = [&](QObject*, TMouseButton b, TShiftState s, int x, int y) {
        // An entry reads as button number, "d" for a double click, then the position: "down0d@3,4
        // ".
        log += "down" + std::to_string(b) + (s & ssDouble ? "d" : "") + "@" + std::to_string(x) + ","
               + std::to_string(y) + " ";
    };
    box.OnMouseUp = [&](QObject*, TMouseButton b, TShiftState, int, int) {
        log += "up" + std::to_string(b) + " ";
    };
    box.OnClick = [&](QObject*) { log += "click "; };
    box.OnDblClick = [&](QObject*) { log += "dbl "; };
    box.OnMiddleDblClick = [&](QObject*) { log += "middbl "; };

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(10, 20));
    // The click event comes before the mouse-up event, and handlers may rely on that order.
    EXPECT_EQ(log, "down0@10,20 click up0 ");
    log.clear();
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(10, 20));
    // The right button gives down and up but no click.
    EXPECT_EQ(log, "down1@10,20 up1 ");
    log.clear();
    // The second press of a double click.
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(3, 4));
    // OnDblClick fires ahead of the press, which carries ssDouble.
    EXPECT_EQ(log, "dbl down0d@3,4 ");
    log.clear();
    QTest::mouseDClick(&box, Qt::MiddleButton, {}, QPoint(3, 4));
    // The middle button has a double-click event of its own, and no OnMouseDown follows it.
    EXPECT_EQ(log, "middbl ");
}

TEST(PaintBoxExt, LeaveAndWheelReachTheirEvents)
{
    QWidget parent;
    auto* box = new TPaintBoxExt(&parent);
    box->setGeometry(0, 0, 100, 80);
    parent.resize(100, 80);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    int left = 0;
    // A wrong sender adds 100, so a total of 1 means one call with the right sender.
    box->OnMouseLeave = [&](QObject* s) { left += s == box ? 1 : 100; };
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    EXPECT_EQ(left, 1);

    int delta = 0;
    TPoint where;
    bool handle = true;
    box->OnMouseWheel = [&](QObject*, TShiftState, int d, TPoint p, bool& handled) {
        delta = d;
        where = p;
        // handle is captured by reference, so changing it below changes the answer of the same
        // handler.
        handled = handle;
    };
    QWheelEvent down(QPointF(12, 13), box->mapToGlobal(QPointF(12, 13)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &down);
    EXPECT_EQ(delta, -120);
    EXPECT_EQ(where, Point(12, 13));
    // The handler's handled flag decides whether the Qt event is accepted; Qt passes a wheel event
    // left unaccepted on to the parent.
    EXPECT_TRUE(down.isAccepted());
    handle = false;
    QWheelEvent up(QPointF(12, 13), box->mapToGlobal(QPointF(12, 13)), QPoint(), QPoint(0, 240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &up);
    EXPECT_EQ(delta, 240);
    EXPECT_FALSE(up.isAccepted());
}

TEST(PaintBoxExt, AnExceptionInAHandlerStopsThere)
{
    TPaintBoxExt box;
    box.resize(50, 50);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.OnMouseDown = [](QObject*, TMouseButton, TShiftState, int, int) { throw std::runtime_error("boom"); };
    int ups = 0;
    box.OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    auto dialogs = std::make_unique<test::TScriptedDialogs>();
    // The override below takes ownership of the dialogs; this plain pointer stays valid while
    // guard lives, which is to the end of the test.
    test::TScriptedDialogs* script = dialogs.get();
    // The answer is queued beforehand, because the error message appears while the click is still
    // being delivered.
    script->AnswerMessage(IDOK);
    TDialogsOverride guard(std::move(dialogs));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    // The exception ends only the handler that threw; the release that follows is still delivered.
    EXPECT_EQ(ups, 1);
    ASSERT_EQ(script->Calls().size(), 1u);
    EXPECT_EQ(script->Calls()[0].Text, "boom");
}

} // namespace
} // namespace orvane
