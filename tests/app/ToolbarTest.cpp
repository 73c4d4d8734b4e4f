// The default tool bars built in a window and used with real events: the
// docks around the drawing, each class's control, their state, and the
// pop-ups and commands they run.

#include "AppFakes.h"

#include "app/BarPositions.h"
#include "app/CadInterface.h"
#include "platform/Settings.h"
#include "widgets/ColorPopup.h"
#include "widgets/CommandMenu.h"
#include "widgets/OptionsPopUp.h"
#include "widgets/ToolButtons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::test {
namespace {

// Entries are compared whole, so "run 1" does not match a logged "run 126". Where in the log the
// call stands, and how often, is not checked; a test that needs the order compares the complete
// vector.
bool called(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The members are destroyed in reverse order, the window before the fake drawing control. The
// interface is a bare pointer so that the destructor's body can delete it while both still exist.
// The drawing widget belongs to the window's widget tree and is not deleted here.
struct BuiltBars : ::testing::Test {
    FakeCad cad;
    QMainWindow form;
    QWidget* drawing = new QWidget;
    TCadInterface* gui;

    BuiltBars()
    {
        form.setCentralWidget(drawing);
        gui = new TCadInterface(&form);
        gui->SetCadControl(&cad);
        gui->CreateDefaultGUI();
        gui->BuildUI();
        form.resize(1024, 700);
        form.show();
        // Building the bars may already have logged calls. Clearing the log here lets a test
        // expect exactly what its own events cause, even nothing at all.
        cad.Calls.clear();
    }
    ~BuiltBars() override
    {
        // A menu or pop-up left open by a failed assertion is closed while the interface it came
        // from still exists.
        CloseOpenMenus();
        delete gui;
    }

    // Gives null for an unknown name. The pointer is owned by the interface's list.
    TToolbarDef* def(const std::string& name)
    {
        for (const auto& d : gui->Toolbars())
            if (d->Name == name)
                return d.get();
        return nullptr;
    }
    // Finds the first instance on the bar whose command has this name, passing over instances
    // without a command. The cast gives null when the control is of another class, so one
    // assertion on the result covers both a missing control and a wrong one. The bar itself must
    // exist, because the result of def is used unchecked.
    template <typename T = QWidget>
    T* control(const std::string& bar, const std::string& command)
    {
        for (const auto& instance : def(bar)->Items)
            if (instance->Command && instance->Command->Name == command)
                return qobject_cast<T*>(instance->Control());
        return nullptr;
    }
};

TEST_F(BuiltBars, DefaultBarsLieInTheirDocksAroundTheDrawing)
{
    TDockFrame* frame = gui->DockFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(form.centralWidget(), frame);
    EXPECT_EQ(frame->Centre(), drawing);
    // Rows count from 0 within each dock, and bars can share one: File, Edit and Arrange all lie
    // in row 0 of the top dock.
    struct Where {
        const char* bar;
        TQVDock* dock;
        int32_t row;
    } places[] = {{"Draw", gui->DockLeft(), 0},     {"File", gui->DockTop(), 0},
                  {"Edit", gui->DockTop(), 0},      {"Format", gui->DockTop(), 1},
                  {"Transform", gui->DockLeft(), 0}, {"Arrange", gui->DockTop(), 0},
                  {"Command Bar", gui->DockBottom(), 0}, {"Status Bar", gui->DockBottom(), 1}};
    for (const Where& w : places) {
        TQVOfficeBar* bar = def(w.bar)->ToolBar;
        ASSERT_TRUE(bar) << w.bar;
        EXPECT_EQ(bar->DockedTo(), w.dock) << w.bar;
        EXPECT_EQ(bar->DockRow, w.row) << w.bar;
        EXPECT_TRUE(bar->isVisible()) << w.bar;
    }
    // The object name drops the space of the bar's own name. The saved positions use that same
    // spelling for their settings group.
    EXPECT_EQ(def("Status Bar")->ToolBar->objectName(), "StatusBar");
    EXPECT_FALSE(def("Status Bar")->ToolBar->CanDockLeftRight);
    // Top and bottom the full width, left and right between them.
    EXPECT_EQ(gui->DockTop()->width(), frame->width());
    EXPECT_EQ(gui->DockLeft()->y(), gui->DockTop()->height());
    EXPECT_EQ(drawing->geometry().left(), gui->DockLeft()->width());
    // QRect's bottom is the last row inside the rectangle, so one more is the first row below it,
    // where the bottom dock has to start without a gap.
    EXPECT_EQ(drawing->geometry().bottom() + 1, gui->DockBottom()->y());
    // The top dock holds rows 0 and 1, and two rows of buttons 22 high already need 44.
    EXPECT_GT(gui->DockTop()->height(), 40);

    // The messages panel and the command line take what their bars leave.
    auto* edit = control<TCommandEdit>("Command Bar", "Command Text");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->width(), frame->width() - 14);
    const int wide = edit->width();
    form.resize(800, 700);
    // The window narrows by 1024 - 800 = 224, and the edit has to give up all of it, since the
    // rest of its bar keeps a fixed 14.
    EXPECT_EQ(edit->width(), wide - 224);

    // ORVANE_SNAPSHOT_DIR: where to leave a picture of the window to look at.
    if (const QByteArray dir = qgetenv("ORVANE_SNAPSHOT_DIR"); !dir.isEmpty())
        form.grab().save(QString::fromLocal8Bit(dir) + "/toolbars.png");
}

TEST_F(BuiltBars, ButtonsRunTheirCommandsAndShowTheirState)
{
    auto* newButton = control<TCommandButton>("File", "New");
    ASSERT_TRUE(newButton);
    EXPECT_EQ(newButton->size(), QSize(23, 22));
    QTest::mouseClick(newButton, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(called(cad.Calls, "run 1"));

    auto* line = control<TCommandButton>("Draw", "Draw Line");
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isChecked());
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(line->isChecked());
    // Choosing another tool has to release the line button, although nothing touches that button
    // directly.
    QTest::mouseClick(control("Draw", "Selection Tool"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(line->isChecked());

    auto* grids = control<TCommandButton>("Status Bar", "Show Grids");
    ASSERT_TRUE(grids);
    EXPECT_EQ(grids->width(), 22);
    QTest::mouseClick(grids, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(grids->isChecked());
    EXPECT_TRUE(called(cad.Calls, "run 134"));

    // The drawing disables a command: its button follows.
    cad.Engine(134).SetEnabled(false);
    EXPECT_FALSE(grids->isEnabled());

    auto* info = control<TCommandPanel>("Status Bar", "Cursor Position");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size(), QSize(120, 18));
    cad.Engine(166).SetText("10, 20");
    // No events are processed between setting the text and reading it, so the change has to reach
    // the panel within the call itself.
    EXPECT_EQ(info->text(), "10, 20");
}

TEST_F(BuiltBars, ColourAndOptionButtonsOpenTheirPopUpsAtTheirCorner)
{
    auto* pen = control<TColorCommandButton>("Format", "Pen Color");
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->width(), 48); // glyph: 38, then the arrow's 10
    // The sign is dropped: -255 shows as 255, or 0x0000FF, with red in the lowest byte. Taking the
    // low bytes of the negative number as they stand, FFFF01, would give a red of 1 and a pixel
    // close to cyan.
    pen->Color = -255;
    QImage image = pen->grab().toImage();
    EXPECT_EQ(image.pixel(25, 14), qRgb(255, 0, 0));
    // The point lies on the glyph, well left of the arrow that starts at 38, so the whole button
    // opens the pop-up and not just its arrow.
    QTest::mouseClick(pen, Qt::LeftButton, {}, QPoint(5, 5));
    auto* command = dynamic_cast<TQVColorCommand*>(gui->FindCommand("Pen Color"));
    ASSERT_TRUE(command->PopUp());
    EXPECT_TRUE(command->PopUp()->isVisible());
    // At the button's corner (the pop-up's own frame aside).
    EXPECT_LE((command->PopUp()->pos() - pen->mapToGlobal(QPoint(0, 0))).manhattanLength(), 4);
    command->PopUp()->hide();
    // The choice is reported to the command directly, as the pop-up is already hidden. The button
    // has to follow its command without being clicked again.
    command->ColorSelected(0x00FF00);
    EXPECT_EQ(pen->Color, 0x00FF00);

    auto* style = control<TOptionsCommandButton>("Format", "Pen Style");
    auto* options = dynamic_cast<TQVOptionsCommand*>(gui->FindCommand("Pen Style"));
    ASSERT_TRUE(style && options);
    EXPECT_EQ(style->width(), options->GlyphWidth + 16);
    QTest::mouseClick(style, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(options->PopUp());
    EXPECT_TRUE(options->PopUp()->isVisible());
    options->PopUp()->hide();
    options->OptionSelected(2, 2);
    EXPECT_EQ(style->Position, 2);
    // The button shows the glyph that belongs to the chosen position, so the glyph has to change
    // together with the number.
    EXPECT_EQ(style->ButtonGlyph.Width(), options->Glyphs[2].Width());
}

TEST_F(BuiltBars, TextSizeFontAndCommandLine)
{
    auto* size = control<TTextSizeCombo>("Format", "Text Size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->count(), 20);
    size->lineEdit()->clear();
    // Cleared after the edit line, so that whatever emptying the text may log does not count as
    // typing.
    cad.Calls.clear();
    QTest::keyClicks(size->lineEdit(), "12.5");
    EXPECT_EQ(cad.LastValue, 12.5);
    EXPECT_EQ(size->currentText(), "12.5");
    size->lineEdit()->clear();
    cad.Calls.clear();
    QTest::keyClicks(size->lineEdit(), "12");
    // Each key that leaves a valid number sends it at once: "1" sends 1 and runs the command, then
    // "12" sends 12 and runs it again. The whole vector is compared, which also fixes that the
    // value comes before the run.
    const std::vector<std::string> twelve = {"value 1", "run 126", "value 12", "run 126"};
    EXPECT_EQ(cad.Calls, twelve);
    cad.Calls.clear();
    // The text becomes "12x", which is no number. Nothing is sent, but the text stays as typed so
    // that the user can correct it.
    QTest::keyClicks(size->lineEdit(), "x");
    EXPECT_TRUE(cad.Calls.empty());
    EXPECT_EQ(size->currentText(), "12x");

    auto* font = control<TFontCombo>("Format", "Font Name");
    ASSERT_TRUE(font);
    // The list can be short where few fonts are installed, and index 1 needs a second entry.
    if (font->count() > 1) {
        font->setCurrentIndex(1);
        EXPECT_TRUE(called(cad.Calls, "string " + font->itemText(1).toStdString()));
    }

    auto* edit = control<TCommandEdit>("Command Bar", "Command Text");
    ASSERT_TRUE(edit);
    // Dropping the earlier calls makes sure that the two entries looked for below come from this
    // line and its Return key.
    cad.Calls.clear();
    QTest::keyClicks(edit, "line 0,0");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(called(cad.Calls, "string line 0,0"));
    EXPECT_TRUE(called(cad.Calls, "run 169"));
}

// The mouse coming onto a button gives its bar the keyboard focus; leaving
// it changes nothing.
TEST_F(BuiltBars, HoveringAButtonFocusesItsBar)
{
    form.activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so without
    // this wait the checks below would fail for reasons outside the bars.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* edit = control<TCommandEdit>("Command Bar", "Command Text");
    auto* newButton = control<TCommandButton>("File", "New");
    ASSERT_TRUE(edit && newButton);
    // The focus starts in another bar's control, so finding it on the File bar afterwards proves
    // that it moved.
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    // The event is built by hand with the same point in button, window and screen coordinates, so
    // the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), newButton->mapTo(&form, QPointF(5, 5)), newButton->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(newButton, &enter);
    TQVOfficeBar* bar = def("File")->ToolBar;
    EXPECT_EQ(QApplication::focusWidget(), bar);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(newButton, &leave);
    EXPECT_EQ(QApplication::focusWidget(), bar);
    EXPECT_TRUE(cad.Calls.empty());
}

TEST_F(BuiltBars, RebuildingReusesControlsAndRemovingShrinksTheBar)
{
    QWidget* before = control("File", "Save");
    TQVOfficeBar* bar = def("File")->ToolBar;
    const int width = bar->width();
    gui->BuildUI();
    // The same pointer means the same widget: a second build may lay out again but must not
    // replace controls, and the bar may not grow by having them added twice.
    EXPECT_EQ(control("File", "Save"), before);
    EXPECT_EQ(bar->width(), width);

    // RemoveInstance takes the bar's index in the list, which def does not give.
    const int index = int(std::find_if(gui->Toolbars().begin(), gui->Toolbars().end(),
                                       [](const auto& d) { return d->Name == "File"; })
                          - gui->Toolbars().begin());
    gui->RemoveInstance(index, def("File")->Items.back().get());
    // The bar is measured right after the removal with no BuildUI in between, so removing an
    // instance has to lay the bar out again by itself.
    EXPECT_LT(bar->width(), width);
}

TEST(ListButtons, MenuBarLookOnTheFirstBarAndFreshMembersOnOpen)
{
    FakeCad cad;
    QMainWindow form;
    form.setCentralWidget(new QWidget);
    TCadInterface gui(&form);
    gui.SetCadControl(&cad);
    gui.CreateDefaultGUI();
    TQuarvCommand* grids = gui.FindCommand("Show Grids");
    TCommandList* list = gui.NewCommandList("Views", 0, 0, nullptr);
    list->AddCommand(grids, false);
    // The default set is created for its commands only. Its bars are cleared so that First gets
    // index 0, the place that decides the look, while the list and its member stay usable.
    gui.ClearToolbars();
    gui.NewToolbarDef("First");
    gui.NewToolbarDef("Second");
    // The same list goes onto both bars, so the differences checked below can come only from the
    // bar each button lies on.
    TCommandInstance* first = gui.AddInstance(0, list, false);
    TCommandInstance* second = gui.AddInstance(1, list, false);
    gui.BuildUI();
    form.resize(600, 400);
    form.show();

    auto* flat = qobject_cast<TListCommandButton*>(first->Control());
    auto* drop = qobject_cast<TListCommandButton*>(second->Control());
    ASSERT_TRUE(flat && drop);
    const int text = flat->fontMetrics().horizontalAdvance("Views");
    EXPECT_TRUE(flat->MenuBarLook);
    EXPECT_EQ(flat->size(), QSize(text + 8, 18));
    EXPECT_FALSE(drop->MenuBarLook);
    EXPECT_EQ(drop->width(), text + 18);

    // The drop-down is built when it opens: a member's later state shows.
    cad.Engine(134).SetChecked(true);
    QTest::mouseClick(drop, Qt::LeftButton, {}, QPoint(4, 4));
    // The click has returned with the menu still open, which is why it can be inspected here. A
    // menu that ran its own event loop until closed would hold the test inside the click.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    auto* entry = qobject_cast<TCommandMenuItem*>(menu->actions()[0]);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->Checked());
    CloseOpenMenus();
}


} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// The positions kept in a settings file of the test's own.
struct SavedPositions : ::testing::Test {
    // Declared first and so destroyed last: the directory goes only after the destructor has
    // pointed the settings away from the file in it.
    QTemporaryDir dir;
    FakeCad cad;
    std::unique_ptr<QMainWindow> form;
    std::unique_ptr<TCadInterface> gui;
    const std::string key = "orvane-test/GUI";

    SavedPositions()
    {
        // Set before the first window is built, so that anything read or written while building
        // goes to the test's own file.
        TSettings::SetSettingsFile(dir.filePath("settings.ini").toStdString());
        start();
    }
    ~SavedPositions() override
    {
        gui.reset();
        form.reset();
        TSettings::SetSettingsFile({});
    }
    // A fresh window with the default bars, as at program start.
    void start()
    {
        // The old interface goes before the window it was built on; assigning the new window first
        // would destroy the old one under it.
        gui.reset();
        form = std::make_unique<QMainWindow>();
        form->setCentralWidget(new QWidget);
        gui = std::make_unique<TCadInterface>(form.get());
        gui->CreateDefaultGUI();
        gui->BuildUI();
        form->resize(900, 600);
        form->show();
    }
    // The pointer holds until the next start(), which destroys the old window, so tests ask again
    // after it.
    TQVOfficeBar* bar(const std::string& name)
    {
        for (const auto& d : gui->Toolbars())
            if (d->Name == name)
                return d->ToolBar.data();
        return nullptr;
    }
    static std::string value(const std::string& group, const char* name)
    {
        // A missing value becomes visible text, so a comparison with it fails with a readable
        // message and no empty optional is read.
        return TSettings::ReadString(group, name).value_or("(none)");
    }
};

TEST_F(SavedPositions, WrittenAsDecimalTextAndReadBack)
{
    // Moved and hidden, saved, and a new start puts them back.
    bar("Edit")->SetDockedTo(gui->DockRight());
    bar("Transform")->SetBarVisible(false);
    ASSERT_TRUE(SaveToolbarPositions(*gui, key));
    EXPECT_EQ(value(key + "/StatusBar", "DockedTo"), "qvDockBottom");
    EXPECT_EQ(value(key + "/StatusBar", "DockRow"), "1");
    EXPECT_EQ(value(key + "/StatusBar", "DockPos"), "0");
    EXPECT_EQ(value(key + "/StatusBar", "Visible"), "1");
    EXPECT_EQ(value(key + "/Transform", "Visible"), "0");
    // The new window has the default places again, so what is checked below can only come from the
    // load.
    start();
    LoadToolbarPositions(*gui, key);
    EXPECT_EQ(bar("Edit")->DockedTo(), gui->DockRight());
    EXPECT_TRUE(bar("Transform")->isHidden());
    // Draw and Transform share the left dock by default. With Transform hidden, its list holds
    // Draw alone.
    EXPECT_EQ(gui->DockLeft()->DockList().size(), 1u);
}

TEST_F(SavedPositions, HostileValuesReadAsDefaultsOrStayInRange)
{
    const std::string edit = key + "/Edit", draw = key + "/Draw", status = key + "/StatusBar",
                      format = key + "/Format";
    TSettings::WriteString(edit, "DockedTo", "qvDockTop");
    TSettings::WriteString(edit, "DockRow", "x");
    // Twenty digits exceed even a 64-bit integer. The test asks only that the position is not
    // negative, not which value it becomes.
    TSettings::WriteString(edit, "DockPos", "99999999999999999999");
    TSettings::WriteString(draw, "DockedTo", "qvNowhere");
    TSettings::WriteString(draw, "Visible", "1e3");
    // The status bar cannot dock left or right, so a known dock name is still refused when the bar
    // may not lie there.
    TSettings::WriteString(status, "DockedTo", "qvDockLeft");
    TSettings::WriteString(format, "DockedTo", "qvDockBottom");
    TSettings::WriteString(format, "DockRow", "2147483647");
    TSettings::WriteString(format, "DockPos", "-2147483648");
    TSettings::WriteString(key + "/File", "DockedTo", "qvDockTop");
    TSettings::WriteString(key + "/File", "DockRow", "-7");
    LoadToolbarPositions(*gui, key);

    EXPECT_EQ(bar("Edit")->DockedTo(), gui->DockTop());
    EXPECT_EQ(bar("Edit")->DockRow, 0);                     // "x": kept
    EXPECT_GE(bar("Edit")->DockPos, 0);
    EXPECT_EQ(bar("Draw")->DockedTo(), gui->DockLeft());    // unknown dock: stays
    EXPECT_FALSE(bar("Draw")->isHidden());                  // "1e3": default
    EXPECT_EQ(bar("Status Bar")->DockedTo(), gui->DockBottom());
    EXPECT_EQ(bar("Format")->DockedTo(), gui->DockBottom()); // the row past the others, small
    // Rows 0 and 1 are taken by the command and status bars, so 2147483647 becomes the next free
    // row, 2. The row count below, 3, shows that no empty rows were made in between.
    EXPECT_EQ(bar("Format")->DockRow, 2);
    EXPECT_EQ(bar("Format")->x(), 0);
    EXPECT_EQ(bar("File")->DockRow, 0);
    EXPECT_EQ(gui->DockBottom()->RowThickness().size(), 3u);
    EXPECT_EQ(ReadDecimal("+12", 5), 12);
    // A leading blank makes the whole text invalid and the default 5 comes back, whereas a plus
    // sign is accepted.
    EXPECT_EQ(ReadDecimal(" 12", 5), 5);
    EXPECT_EQ(ReadDecimal("", 5), 5);
}


TEST_F(SavedPositions, FloatingBarComesBackFloatingWhereItWas)
{
    const TFloatFrame frame = TQVOfficeBar::FloatFrame();
    TQVOfficeBar* edit = bar("Edit");
    // Only the corner matters here. The rectangle is 1 by 1 because a floating bar takes its size
    // from its controls.
    edit->FloatRect = {300, 250, 301, 251};
    // A null dock means floating.
    edit->SetDockedTo(nullptr);
    ASSERT_TRUE(edit->Floating());
    const TBarRect where = edit->BarBounds();
    EXPECT_EQ(where.Left, 300);
    // Floated once and docked again: the floating place is kept for later.
    TQVOfficeBar* format = bar("Format");
    format->FloatRect = {100, 120, 101, 121};
    format->SetDockedTo(nullptr);
    // Copied while the bar floats, to show later that docking, saving and loading leave the place
    // unchanged.
    const TBarRect formatFloat = format->FloatRect;
    format->SetDockedTo(gui->DockTop());
    ASSERT_TRUE(SaveToolbarPositions(*gui, key));

    // Written in client form: without the floating frame and caption.
    const TBarRect client = WindowToClientRect(where, frame);
    EXPECT_EQ(value(key + "/Edit", "DockedTo"), "nil");
    EXPECT_EQ(value(key + "/Edit", "FloatLeft"), std::to_string(client.Left));
    EXPECT_EQ(value(key + "/Edit", "FloatTop"), std::to_string(client.Top));
    EXPECT_EQ(value(key + "/Edit", "FloatRight"), std::to_string(client.Right));
    EXPECT_EQ(value(key + "/Edit", "FloatBottom"), std::to_string(client.Bottom));
    EXPECT_EQ(value(key + "/Edit", "FloatRightX"), "0");
    EXPECT_EQ(value(key + "/Format", "DockedTo"), "qvDockTop");
    // A docked bar writes its floating place too, and in the same client form: its left edge lies
    // one frame width inside the window's.
    EXPECT_EQ(value(key + "/Format", "FloatLeft"), std::to_string(formatFloat.Left + frame.FrameWidth));

    start();
    LoadToolbarPositions(*gui, key);
    ASSERT_TRUE(bar("Edit")->Floating());
    // Loading has to undo the client form exactly, or a floating bar would shift a little with
    // each save and load.
    EXPECT_EQ(bar("Edit")->BarBounds(), where);
    EXPECT_FALSE(bar("Edit")->isHidden());
    EXPECT_EQ(bar("Edit")->Caption, "Edit");
    EXPECT_EQ(bar("Format")->DockedTo(), gui->DockTop());
    EXPECT_EQ(bar("Format")->FloatRect, formatFloat);
}

TEST_F(SavedPositions, SavedFloatingRectanglesComeIntoTheWorkArea)
{
    const TFloatFrame frame = TQVOfficeBar::FloatFrame();
    // Saved at the far right of a larger screen; all zeros; and values no
    // screen has.
    const std::string edit = key + "/Edit", file = key + "/File", format = key + "/Format";
    // The five values stand in the order of the names written below: left, top, right, bottom, and
    // the right limit last.
    const std::pair<std::string, std::vector<std::string>> saved[] = {
        {edit, {"5000", "300", "5200", "330", "0"}},
        {file, {"0", "0", "0", "0", "0"}},
        {format, {"-2147483648", "2147483647", "2147483647", "2147483647", "-5"}}};
    for (const auto& [group, v] : saved) {
        TSettings::WriteString(group, "DockedTo", "nil");
        const char* names[] = {"FloatLeft", "FloatTop", "FloatRight", "FloatBottom", "FloatRightX"};
        for (int i = 0; i < 5; ++i)
            TSettings::WriteString(group, names[i], v[size_t(i)]);
    }
    LoadToolbarPositions(*gui, key);
    for (const char* name : {"Edit", "File", "Format"}) {
        SCOPED_TRACE(name);
        TQVOfficeBar* b = bar(name);
        ASSERT_TRUE(b->Floating());
        const TBarRect work = b->WorkArea();
        const TBarRect r = b->BarBounds();
        EXPECT_GE(r.Left, work.Left);
        EXPECT_GE(r.Top, work.Top);
        EXPECT_LE(r.Right, work.Right);
        EXPECT_LE(r.Bottom, work.Bottom);
        // Sized by its controls, never by the file.
        const TControlsLayout m = b->MeasureFor(nullptr, b->FloatRightX);
        EXPECT_EQ(r.Width(), m.ClientWidth + 2 * frame.FrameWidth);
        EXPECT_EQ(r.Height(), m.ClientHeight + 2 * frame.FrameWidth + frame.CaptionHeight);
    }
    // Only the edge that was out of range moves: the left of 5000 is pulled in until the right
    // edges meet, while the top of 300 already fits and is kept.
    EXPECT_EQ(bar("Edit")->BarBounds().Right, bar("Edit")->WorkArea().Right);
    EXPECT_EQ(bar("Edit")->BarBounds().Top, 300);
    EXPECT_EQ(bar("File")->BarBounds().Left, bar("File")->WorkArea().Left);
    EXPECT_EQ(bar("File")->BarBounds().Top, bar("File")->WorkArea().Top);
    // The saved -5 is no usable limit and reads as 0.
    EXPECT_EQ(bar("Format")->FloatRightX, 0);
}

TEST_F(SavedPositions, ClosingAFloatingBarKeepsItHidden)
{
    TQVOfficeBar* edit = bar("Edit");
    edit->FloatRect = {300, 250, 301, 251};
    edit->SetDockedTo(nullptr);
    ASSERT_TRUE(edit->isVisible());
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->CloseButtonRect().center());
    EXPECT_FALSE(edit->isVisible());
    // The close button has to clear the flag in the bar's definition as well as hide the widget,
    // because the rebuild below must not bring the bar back.
    for (const auto& d : gui->Toolbars())
        if (d->Name == "Edit")
            EXPECT_FALSE(d->Visible);
    gui->BuildUI();
    EXPECT_TRUE(bar("Edit")->isHidden());
    ASSERT_TRUE(SaveToolbarPositions(*gui, key));
    EXPECT_EQ(value(key + "/Edit", "Visible"), "0");
}

} // namespace
} // namespace orvane::test
