// The stop window on real widgets: a runaway macro brings it up, a click on
// Stop ends the run, and the program goes on.
#include "MacroLibTestSupport.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

namespace {

// Finds the stop window by its object name among the visible top-level widgets. Null means that it
// is not up yet or already gone, so callers on a timer simply try again at the next tick.
QDialog* RunningWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "MacroRunning" && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Evaluate blocks in an endless loop, so the click has to come from a timer that fires while the
// macro runs. That works only if the run itself lets Qt handle events.
TEST(StopWindow, ClickingStopEndsARunawayMacro)
{
    TDialogsOverride real(std::make_unique<TQtDialogs>());
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(300));
    bool sawModal = false;
    QString title;
    QTimer clicker;
    clicker.setInterval(20);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QDialog* window = RunningWindow();
        if (!window)
            return;
        // Modality and title are read before the click, since the window disappears with the run.
        sawModal = window->windowModality() == Qt::ApplicationModal;
        title = window->windowTitle();
        // Stopped before clicking, so that a later tick cannot click a second time.
        clicker.stop();
        QTest::mouseClick(window->findChild<QPushButton*>("StopButton"), Qt::LeftButton);
    });
    clicker.start();

    TMacroComp comp;
    comp.Script().SetText("var n: Integer;\nbegin\nwhile True do n := n + 1\nend.");
    std::string stopped;
    try {
        comp.Evaluate();
    } catch (const EMacroStopped& e) {
        stopped = e.what();
    }
    EXPECT_EQ(stopped, "Macro stopped by the user");
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(title, "Macro running");
    EXPECT_EQ(RunningWindow(), nullptr); // gone with the run

    // The program goes on: the same component runs again.
    comp.SetExpression("'after'");
    EXPECT_EQ(comp.Evaluate().AsString(), "after");
    // The delay is static and would carry over into later tests, so it is set to 1000 ms again.
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(1000));
}

TEST(StopWindow, EscapeStopsToo)
{
    TDialogsOverride real(std::make_unique<TQtDialogs>());
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(100));
    QTimer presser;
    presser.setInterval(20);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (QDialog* window = RunningWindow()) {
            presser.stop();
            QTest::keyClick(window, Qt::Key_Escape);
        }
    });
    presser.start();
    TMacroComp comp;
    // The loop body is empty, so the watch must work even where no statement is executed inside
    // the loop.
    comp.Script().SetText("begin while True do begin end end.");
    EXPECT_THROW(comp.Evaluate(), EMacroStopped);
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(1000));
}

} // namespace

namespace {

// The box holds up the macro until the timer closes it; RunMacro then returns Empty and the run
// goes on.
TEST(StopWindow, MissingMacroFileShowsItsBox)
{
    TDialogsOverride real(std::make_unique<TQtDialogs>());
    QString text;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(w);
            if (!box || !box->isVisible())
                continue;
            // The message is found through the "text" property of the box's children. The "File "
            // prefix keeps button captions from being taken for it.
            for (QObject* child : box->findChildren<QObject*>())
                if (const QVariant t = child->property("text"); t.isValid() && t.toString().startsWith("File "))
                    text = t.toString();
            closer.stop();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    closer.start();
    EXPECT_TRUE(RunForResult("begin Result := VARISEMPTY(RunMacro('missing.cmf')) end.").AsBoolean());
    EXPECT_EQ(text, "File missing.cmf not found");
}

} // namespace
