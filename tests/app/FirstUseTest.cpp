// What a new user meets in the main window beyond drawing, with real events
// offscreen: the windows the program opens belong to the main window and go
// with it on Exit; a macro's figures show when it ends; the status bar names
// a selected figure as the user knows it and shows the map scale that
// dimensions are labelled at; commands dragged out of Customize land on the
// program's own bars and menus where they are dropped, at once.

#include "CommandDrops.h"
#include "FreshUser.h"
#include "MenuClicks.h"

#include "app/CadInterface.h"
#include "app/Commands.h"
#include "app/CustomizeDialog.h"
#include "app/MacroDialog.h"
#include "app/MainForm.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/Quarvel.h"
#include "macro/MacroEditor.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "widgets/ToolBar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// The windows shown besides the main window and its tool bars.
std::vector<QWidget*> OtherWindows(const QWidget& form)
{
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == &form || !w->isVisible() || qobject_cast<TQVOfficeBar*>(w)
            || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
            continue;
        windows.push_back(w);
    }
    return windows;
}

// The text a status bar panel of the named command shows.
QString PanelText(TForm1& form, const std::string& command)
{
    TQuarvCommand* c = form.CadInterface1->FindCommand(command);
    if (!c)
        return "<no command>";
    for (TCommandInstance* instance : c->Instances)
        if (auto* label = qobject_cast<QLabel*>(instance->Control()))
            return label->text();
    return "<no panel>";
}

class FirstUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
    }
    void TearDown() override { form.reset(); }

    FreshUser user;
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(dialogs)};
    std::unique_ptr<TForm1> form;
};

TEST_F(FirstUse, EveryWindowBelongsToTheMainWindowAndExitClosesThemAll)
{
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Tools", "Macro Manager"));
    form->Dialogs.Layer->Show();
    form->Dialogs.Block->Show();
    form->Dialogs.Fill->Show();
    QApplication::processEvents();
    const std::vector<QWidget*> shown = OtherWindows(*form);
    ASSERT_EQ(shown.size(), 4u);
    bool editorShown = false;
    for (QWidget* w : shown) {
        EXPECT_EQ(w->parentWidget(), form.get()) << w->windowTitle().toStdString();
        editorShown = editorShown || dynamic_cast<TMacroForm*>(w);
        // Over the main window, not at the screen's corner over its menus.
        if (dynamic_cast<TMacroForm*>(w))
            EXPECT_TRUE(form->frameGeometry().contains(w->frameGeometry().center()));
    }
    EXPECT_TRUE(editorShown);

    // The plug-in manager is modal: its window is the main window's too, as
    // are the boxes the program asks its questions in.
    QWidget* modalParent = nullptr;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalParent = modal->parentWidget();
            modal->close();
        }
    });
    form->Dialogs.Plugin->Show();
    EXPECT_EQ(modalParent, form.get());
    QWidget* owner = DialogOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->window() == form.get() || owner->parentWidget() == form.get(), true);

    // File > Exit with nothing to save: the program's every window goes, so
    // the program ends (no window of its own is left shown).
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "File", "Exit"));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(OtherWindows(*form).empty());
    for (QWidget* w : shown)
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
}

TEST_F(FirstUse, ExitWithUnsavedWorkStillAsksAndCancelKeepsEverything)
{
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Tools", "Macro Manager"));
    form->Quarvel1->Updated = true;
    dialogs->AnswerMessage(IDCANCEL);
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "File", "Exit"));
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(OtherWindows(*form).size(), 1u);
}

TEST_F(FirstUse, AMacroRunShowsItsFiguresWhenItEnds)
{
    auto* macros = dynamic_cast<TMacroDialog*>(form->Dialogs.Macro);
    ASSERT_TRUE(macros);
    TQuarvel& q = *form->Quarvel1;
    auto redAt = [&](double x, double y) {
        double z = 0;
        q.ConvertXY(x, y, z);
        const QImage shot = q.Surface()->grab().toImage();
        return shot.pixelColor(int(x), int(y)) == QColor(255, 0, 0);
    };
    ASSERT_FALSE(redAt(30, 60));
    // Ten circles filled red, 5 mm across, in a row.
    ASSERT_TRUE(macros->RunScript("var i: Integer; begin for i := 0 to 9 do "
                                  "DrawCircle(0, 30 + i * 12, 60, 5, 1, 0, 0, 0, 255, False) end."));
    EXPECT_EQ(q.FigureCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(redAt(30 + i * 12, 60)) << "circle " << i;
}

TEST_F(FirstUse, StatusBarNamesTheSelectedFigureAndShowsTheMapScale)
{
    QTemporaryDir dir;
    QImage grey(40, 30, QImage::Format_BGR888);
    grey.fill(Qt::gray);
    const std::string picture = dir.filePath("grey.bmp").toStdString();
    SaveBmpImageFile(grey, picture);
    TFigure* inserted = form->Quarvel1->InsertBitmap(0, 10, 10, picture, false, true);
    ASSERT_TRUE(inserted);
    form->Quarvel1->Refresh();
    QApplication::processEvents();
    EXPECT_EQ(PanelText(*form, "System Messages").toStdString(), "Picture: " + inserted->Name);

    // A click on an empty spot and then on the picture: the name stays after
    // the button comes up.
    TQuarvel& q = *form->Quarvel1;
    auto clickAt = [&](double x, double y) {
        double z = 0;
        q.ConvertXY(x, y, z);
        QTest::mouseClick(q.Surface(), Qt::LeftButton, {}, QPoint(int(x), int(y)));
        QApplication::processEvents();
    };
    clickAt(150, 150);
    ASSERT_TRUE(q.Model().Selection().empty());
    EXPECT_EQ(PanelText(*form, "System Messages"), "");
    clickAt(12, 12);
    ASSERT_EQ(q.Model().Selection().size(), 1u);
    EXPECT_EQ(PanelText(*form, "System Messages").toStdString(), "Picture: " + inserted->Name);

    // The scale dimensions are labelled at: 1:50 from the start, and what
    // Options > Map Scale... makes it.
    EXPECT_EQ(PanelText(*form, "Map Scale"), "Scale 1:50");
    dialogs->AnswerInteger(1);
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Options", "Map Scale..."));
    EXPECT_EQ(form->Quarvel1->MapScale(), 1);
    EXPECT_EQ(PanelText(*form, "Map Scale"), "Scale 1:1");
}

TEST(StatusTextForUser, OneSelectedFigureBecomesItsKindAndName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TBMPObject>BMPObject871", "Picture: BMPObject871"},
        {"TLine>Line1", "Line: Line1"},
        {"TCircle>Circle12", "Circle: Circle12"},
        {"TFigureGrp>FigureGrp3", "Group: FigureGrp3"},
        {"THDimLine>HDimLine2", "Horizontal dimension: HDimLine2"},
        {"TUserCircle>Compass1", "Circle: Compass1"},
        {"TPluginShape>Shape1", "PluginShape: Shape1"}, // a class the table does not know
        {"TText>", "Text"},
        {"", ""},
        {" <: 45\xC2\xB0", " <: 45\xC2\xB0"}, // other status texts stay
        {"Tx y>z", "Tx y>z"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(StatusTextForUser(text), shown) << text;
}

TEST_F(FirstUse, CommandsDroppedFromCustomizeLandOnTheProgramsBarsAndMenusAtOnce)
{
    TCadInterface& gui = *form->CadInterface1;
    TfrmCustom dialog(gui, form.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // "All Commands", and the row of "Zoom In".
    dialog.Categories()->setCurrentRow(dialog.Categories()->count() - 1);
    int row = -1;
    for (int r = 0; r < dialog.CommandList()->count(); ++r)
        if (dialog.CommandAt(r) && dialog.CommandAt(r)->Name == "Zoom In")
            row = r;
    ASSERT_GE(row, 0);
    TQuarvCommand* zoomIn = dialog.CommandAt(row);

    // Onto the "File" bar, between its first and second buttons.
    TToolbarDef* file = nullptr;
    for (const auto& def : gui.Toolbars())
        if (def->Name == "File")
            file = def.get();
    ASSERT_TRUE(file && file->ToolBar);
    TQVOfficeBar* bar = file->ToolBar.data();
    const size_t before = file->Items.size();
    QWidget* first = file->Items[0]->Control();
    QWidget* second = file->Items[1]->Control();
    ASSERT_TRUE(first && second);
    const QPoint between((first->geometry().right() + second->geometry().left()) / 2 + 2,
                         first->geometry().center().y());
    ASSERT_TRUE(DragAndDrop(dialog, row, bar, between));
    ASSERT_EQ(file->Items.size(), before + 1);
    EXPECT_EQ(file->Items[1]->Command, zoomIn);
    QWidget* button = file->Items[1]->Control();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parentWidget(), bar);
    EXPECT_TRUE(button->isVisible());
    EXPECT_LT(first->geometry().left(), button->geometry().left());
    EXPECT_LT(button->geometry().left(), second->geometry().left());

    // Onto the main menu's "Tools" title: the menu ends with it at once.
    QMenuBar* menus = form->menuBar();
    QAction* tools = nullptr;
    for (QAction* a : menus->actions())
        if (a->text() == "Tools")
            tools = a;
    ASSERT_TRUE(tools);
    ASSERT_TRUE(DragAndDrop(dialog, row, menus, menus->actionGeometry(tools).center()));
    for (QAction* a : menus->actions())
        if (a->text() == "Tools")
            tools = a;
    ASSERT_TRUE(tools && tools->menu());
    ASSERT_FALSE(tools->menu()->actions().isEmpty());
    EXPECT_EQ(tools->menu()->actions().back()->text().remove('&'), "Zoom In");

    // Anything else is refused: a drag of another kind, or the menu bar
    // beside its titles.
    QMimeData other;
    other.setText("Zoom In");
    QDragEnterEvent enter(between, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(DragAndDrop(dialog, row, menus, QPoint(menus->width() - 2, menus->height() / 2)));
    dialog.reject();
    // Closed, the dialog leaves the bars as they were: no drops.
    QDragEnterEvent late(between, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &late);
    EXPECT_FALSE(bar->acceptDrops());
}

} // namespace
} // namespace orvane::test
