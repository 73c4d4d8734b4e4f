// The program's window as main.cpp puts it together: the drawing component,
// the tool picker with its status bar, and the default interface's
// commands driving the component's tools; drawn on with real mouse events.

#include "app/CadInterface.h"
#include "app/Commands.h"
#include "app/ToolPicker.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "widgets/CommandMenu.h"
#include "platform/Dialogs.h"
#include "platform/Round.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedDrawingDialogs.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace orvane::test {
namespace {

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawing = new TQuarvel(&window);
        drawing->SetPageLayout(plA4);
        window.setCentralWidget(drawing);
        bar = AddToolPicker(window, *drawing);
        gui = std::make_unique<TCadInterface>(&window);
        gui->CreateDefaultGUI();
        gui->SetCadControl(drawing);
        window.resize(1024, 768);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    void TearDown() override { gui.reset(); }

    QAction* tool(const char* caption)
    {
        return bar->findChild<QAction*>(QStringLiteral("tool") + QString::fromLatin1(caption));
    }
    QPoint px(double x, double y)
    {
        double z = 0;
        drawing->ConvertXY(x, y, z);
        return QPoint(Round(x), Round(y));
    }
    void click(double x, double y)
    {
        QWidget* s = drawing->Surface();
        const QPointF p = px(x, y);
        QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
        QTest::mouseClick(s, Qt::LeftButton, {}, px(x, y));
    }

    QMainWindow window;
    TQuarvel* drawing = nullptr;
    QToolBar* bar = nullptr;
    std::unique_ptr<TCadInterface> gui;
};

TEST_F(ProgramWindow, ToolPickerDrawsAndShowsStatus)
{
    QWidget* button = bar->widgetForAction(tool("Line"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(drawing->ToolIdx, 4);
    EXPECT_EQ(drawing->ToolInfo, "TLine");
    click(30, 30);
    click(90, 60);
    ASSERT_EQ(drawing->FigureCount(), 1);
    EXPECT_STREQ(drawing->FigureAt(0)->ClassName(), "TLine");
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(QStringLiteral(" x: ")));
    // Esc gives the select tool back, and the picker follows.
    QTest::keyClick(drawing, Qt::Key_Escape);
    EXPECT_EQ(drawing->ToolIdx, 0);
    EXPECT_TRUE(tool("Select")->isChecked());
}

TEST_F(ProgramWindow, InterfaceCommandsChooseTheComponentsTools)
{
    // The drawing tools sit on the "Draw" bar; its buttons run the command.
    TQuarvCommand* polyline = gui->FindCommand("Draw Polyline");
    ASSERT_TRUE(polyline) << "the default interface's drawing commands";
    polyline->Execute(nullptr);
    EXPECT_EQ(drawing->ToolIdx, 4);
    EXPECT_EQ(drawing->ToolInfo, "TPolyline");
    EXPECT_TRUE(tool("Polyline")->isChecked());
    click(20, 20);
    click(60, 20);
    click(60, 60);
    QWidget* s = drawing->Surface();
    QTest::mouseClick(s, Qt::RightButton, {}, px(80, 80));
    ASSERT_EQ(drawing->FigureCount(), 1);
    EXPECT_STREQ(drawing->FigureAt(0)->ClassName(), "TPolyline");
}

// The File menu of the main menu as a person uses it: Save names and writes
// the drawing, New asks about changes and clears it, Open brings it back.
TEST_F(ProgramWindow, FileMenuSavesClearsAndOpens)
{
    gui->BuildUI();
    QMenu* file = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == "File")
            file = a->menu();
    ASSERT_TRUE(file) << "the main menu's File menu";
    // Opens the File menu and clicks the entry, as a person would.
    auto choose = [&](const std::string& caption) {
        QAction* entry = nullptr;
        for (QAction* a : file->actions())
            if (auto* item = qobject_cast<TCommandMenuItem*>(a); item && item->Caption() == caption)
                entry = a;
        ASSERT_TRUE(entry) << caption;
        file->popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->actionGeometry(entry).center());
    };

    QTemporaryDir dir;
    const std::string name = (dir.path() + "/plan").toStdString();
    auto* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride fileDialogs;

    tool("Line")->trigger();
    click(30, 30);
    click(90, 60);
    ASSERT_EQ(drawing->FigureCount(), 1);
    ASSERT_TRUE(drawing->Updated);

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, name);
    choose("Save");
    EXPECT_EQ(drawing->ActiveFile(), name + ".qvd");
    EXPECT_FALSE(drawing->Updated);

    click(40, 40);
    click(80, 20);
    ASSERT_EQ(drawing->FigureCount(), 2);
    dialogs->AnswerMessage(IDNO);
    choose("New");
    EXPECT_EQ(drawing->FigureCount(), 0);
    EXPECT_TRUE(drawing->IsUnNamed());

    fileDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, name + ".qvd");
    choose("Open");
    EXPECT_EQ(drawing->FigureCount(), 1);
    EXPECT_EQ(drawing->ActiveFile(), name + ".qvd");
    EXPECT_EQ(dialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Unexpected(), 0);
    EXPECT_EQ(fileDialogs->Pending(), 0u);
}

} // namespace
} // namespace orvane::test
