// The order of the tool bars as a new user sees it, start after start: the
// program started as main() starts it, its docked bars read off the screen
// (each dock's rows from its top or left side, each row's bars along it),
// and the same user starting it again, after closing it with File > Exit
// and after a first session that never closed (killed, as by a crash).

#include "FreshUser.h"
#include "MenuClicks.h"

#include "app/CadInterface.h"
#include "app/MainForm.h"
#include "widgets/ToolBar.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

// What the default layout asks for, laid out as the docks sort their bars
// (by row, then position): "File" and "Arrange" both at position 0 of the top dock's row 0,
// "Arrange" made after "File" (equal positions keep the order the bars were
// docked in), "Edit" at 40 and so pushed past "File", and then past
// "Arrange", which sorts before it; "Format" in row 1. "Transform" at 100
// comes under "Draw" in the left dock's column 0; the command line above
// the status bar in the bottom dock.
const char* const DefaultOrder =
    "top: File Arrange Edit / Format; left: Draw Transform; bottom: CommandBar / StatusBar; right: -";

// The docked bars as shown: for each dock, its rows (from the top side of
// a top or bottom dock, the left side of a left or right dock), each with
// its bars in order along the row, by their names.
std::string ShownOrder(TForm1& form)
{
    QApplication::processEvents();
    TCadInterface& gui = *form.CadInterface1;
    const std::pair<const char*, TQVDock*> docks[] = {{"top", gui.DockTop()},
                                                      {"left", gui.DockLeft()},
                                                      {"bottom", gui.DockBottom()},
                                                      {"right", gui.DockRight()}};
    std::string text;
    for (const auto& [name, dock] : docks) {
        if (!text.empty())
            text += "; ";
        text += std::string(name) + ":";
        if (!dock) {
            text += " (no dock)";
            continue;
        }
        const bool vertical = dock->Vertical();
        // Rows by where they lie across the dock, bars by where along it.
        std::map<int, std::map<int, std::string>> rows;
        for (TQVOfficeBar* bar : dock->findChildren<TQVOfficeBar*>(Qt::FindDirectChildrenOnly)) {
            if (!bar->isVisible())
                continue;
            const QRect g = bar->geometry();
            rows[vertical ? g.x() : g.y()][vertical ? g.y() : g.x()] = bar->objectName().toStdString();
        }
        if (rows.empty())
            text += " -";
        bool firstRow = true;
        for (const auto& [across, row] : rows) {
            if (!firstRow)
                text += " /";
            firstRow = false;
            for (const auto& [along, bar] : row)
                text += " " + bar;
        }
    }
    return text;
}

// The program started as main() starts it.
std::unique_ptr<TForm1> StartProgram()
{
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    if (const QScreen* screen = form->screen()) {
        const QRect area = screen->availableGeometry();
        form->resize(std::max(form->width(), area.width() * 9 / 10),
                     std::max(form->height(), area.height() * 9 / 10));
    }
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    return form;
}

// Closed as a person closes it: File > Exit.
void CloseProgram(TForm1& form)
{
    ChooseMenu(form, "File", "Exit");
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible()) << "File > Exit left the window open";
}

// The first session of a new user, in a process of its own, that never
// closes: it writes the order it shows and is killed.
TEST(BarOrderFirstSession, ShowsItsBarsAndIsKilled)
{
    const QByteArray home = qgetenv("ORVANE_BARS_HOME");
    const QByteArray shown = qgetenv("ORVANE_BARS_SHOWN");
    if (home.isEmpty() || shown.isEmpty())
        GTEST_SKIP() << "runs inside BarOrder.AFirstSessionThatNeverClosedLeavesTheOrderItShowed";
    FreshUser user(QString::fromLocal8Bit(home));
    std::unique_ptr<TForm1> form = StartProgram();
    QFile out(QString::fromLocal8Bit(shown));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(ShownOrder(*form)));
    out.close();
    // Ends here as a crash ends it: nothing more is written.
    std::raise(SIGKILL);
}

TEST(BarOrder, ClosedAndStartedAgainTheBarsKeepTheOrderTheDefaultLayoutAsksFor)
{
    FreshUser user;
    std::string first;
    {
        std::unique_ptr<TForm1> form = StartProgram();
        first = ShownOrder(*form);
        CloseProgram(*form);
    }
    EXPECT_EQ(first, DefaultOrder);
    for (int start = 2; start <= 3; ++start) {
        std::unique_ptr<TForm1> form = StartProgram();
        EXPECT_EQ(ShownOrder(*form), first) << "start " << start;
        CloseProgram(*form);
    }
}

TEST(BarOrder, AFirstSessionThatNeverClosedLeavesTheOrderItShowed)
{
    FreshUser user;
    const QString shownFile = user.Home() + "/first-session-order.txt";
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANE_BARS_HOME", user.Home());
    env.insert("ORVANE_BARS_SHOWN", shownFile);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=BarOrderFirstSession.ShowsItsBarsAndIsKilled"});
    ASSERT_TRUE(first.waitForFinished(60000));
    const std::string output = QString::fromLocal8Bit(first.readAll()).toStdString();
    ASSERT_EQ(first.exitStatus(), QProcess::CrashExit) << "the first session was to be killed\n" << output;
    QFile in(shownFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << output;
    const std::string shown = in.readAll().toStdString();
    EXPECT_EQ(shown, DefaultOrder);

    // The same user starts it again, closes it, and starts it once more.
    for (int start = 2; start <= 3; ++start) {
        std::unique_ptr<TForm1> form = StartProgram();
        EXPECT_EQ(ShownOrder(*form), shown) << "start " << start;
        CloseProgram(*form);
    }
}

} // namespace
} // namespace orvane::test
