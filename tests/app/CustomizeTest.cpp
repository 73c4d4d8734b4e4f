// The Customize dialog on the default interface, used with real events:
// category and command lists, commands dropped onto bars and menus with the
// dialog's own MIME type, the refusals, the two pop-up menus, hiding bars,
// glyphs from the clipboard, and renamed bars through a rebuild and a
// restart.

#include "AppFakes.h"

#include "app/BarPositions.h"
#include "app/CadInterface.h"
#include "app/CustomizeDialog.h"
#include "platform/Clipboard.h"
#include "platform/Settings.h"
#include "platform/Stream.h"
#include "tests/support/ListDrops.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace orvane::test {
namespace {

// Builds a window with the default interface, opens the Customize dialog on it and drives the
// dialog with real clicks, key presses, drops and context-menu events. The tests then read the
// result from the interface's own bars and commands, not just from the dialog's lists. Questions
// and messages go to a scripted set of dialogs, so an answer has to be queued before the click
// that asks for it. Most tests use the fixture's own dialog through open(); those that need the
// rebuild after closing make a local one inside the CustomizeDialog hook, where the helpers that
// go through the dialog member cannot be used.
struct Customizing : ::testing::Test {
    QTemporaryDir dir;
    FakeCad cad;
    std::unique_ptr<QMainWindow> form;
    std::unique_ptr<TCadInterface> gui;
    std::unique_ptr<TfrmCustom> dialog;
    // Not owned: it points into the script that override_ takes over. It has to stay declared
    // above override_, because make() sets it while override_ is being initialised; declared
    // below, its own nullptr initialiser would run afterwards and wipe the pointer.
    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride override_{make()};

    std::unique_ptr<TDialogs> make()
    {
        auto script = std::make_unique<TScriptedDialogs>();
        dialogs = script.get();
        return script;
    }

    // The settings file is moved into the temporary directory before start(), so the interface is
    // built with the test's own settings file already in place.
    Customizing()
    {
        TSettings::SetSettingsFile(dir.filePath("settings.ini").toStdString());
        start();
    }
    ~Customizing() override
    {
        // A failed assertion can leave a pop-up menu open, and it would take the input meant for
        // the next test.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Taken down in the reverse order of making: the dialog was given a reference to the
        // interface, and the interface a plain pointer to the window. The settings path is changed
        // last, while the temporary directory still exists, since members are destroyed after this
        // body.
        dialog.reset();
        gui.reset();
        form.reset();
        TSettings::SetSettingsFile({});
    }

    // A fresh window with the default interface, as at program start.
    void start()
    {
        // Safe to call a second time within a test, which is how a restart is played: the old
        // dialog and interface go before the assignment to form destroys the window they were made
        // on. The fake drawing, the scripted dialogs and the temporary directory live on, so files
        // written before the restart can be read after it.
        dialog.reset();
        gui.reset();
        form = std::make_unique<QMainWindow>();
        form->setCentralWidget(new QWidget);
        gui = std::make_unique<TCadInterface>(form.get());
        gui->SetCadControl(&cad);
        gui->CreateDefaultGUI();
        gui->BuildUI();
        form->resize(1000, 700);
        form->show();
    }

    void open()
    {
        dialog = std::make_unique<TfrmCustom>(*gui);
        dialog->show();
    }

    // Gives the first bar with the name in bar order, or null. Names need not be unique: after a
    // rename two bars may both be called "File", and the later one is then reachable only by its
    // index.
    TToolbarDef* def(const std::string& name) const
    {
        for (const auto& d : gui->Toolbars())
            if (d->Name == name)
                return d.get();
        return nullptr;
    }
    // An index outlives a rename, which a name does not. A missing name gives -1, which turns into
    // a huge number when cast to size_t, so callers that index with the result must know the bar
    // exists.
    int defIndex(const std::string& name) const
    {
        for (size_t i = 0; i < gui->Toolbars().size(); ++i)
            if (gui->Toolbars()[i]->Name == name)
                return int(i);
        return -1;
    }

    static void clickRow(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        ClickListRow(list, row, button);
    }
    static int rowOf(QListWidget* list, const std::string& text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text)
                return i;
        return -1;
    }
    void showAllCommands() { clickRow(dialog->Categories(), dialog->Categories()->count() - 1); }
    // Looks only through the rows now shown, so a command outside the selected category gives -1
    // even though it exists. Call showAllCommands() first to search them all.
    int commandRow(const std::string& name) const
    {
        for (int i = 0; i < dialog->CommandList()->count(); ++i)
            if (dialog->CommandAt(i) && dialog->CommandAt(i)->Name == name)
                return i;
        return -1;
    }

    static bool drop(QListWidget* list, QMimeData* data) { return DropOnList(list, data); }
    // The result says whether the list accepted the drop, not whether anything was added: "Font
    // Name" dropped on a menu returns true and leaves the menu as it was. Compare the item counts
    // to learn what happened.
    bool dropCommand(QListWidget* list, const std::string& name)
    {
        showAllCommands();
        const int row = commandRow(name);
        EXPECT_GE(row, 0) << name;
        return drop(list, dialog->CommandMimeData(row));
    }

    void selectToolbar(const std::string& name)
    {
        // The page comes to the front before the click, since the list has to be showing to take a
        // mouse event. The click on the bar's row is what fills the item list beside it.
        dialog->Pages()->setCurrentIndex(0);
        clickRow(dialog->ToolbarList(), rowOf(dialog->ToolbarList(), name));
    }
    void selectMenu(const std::string& name)
    {
        dialog->Pages()->setCurrentIndex(1);
        clickRow(dialog->MenuList(), rowOf(dialog->MenuList(), name));
    }
    // Opens a list's pop-up menu on Row with a context-menu event.
    QMenu* popupOn(QListWidget* list, int row, QMenu* menu)
    {
        // The event goes to the viewport, so the position is in viewport coordinates, the same
        // ones visualItemRect uses. It is sent, not posted, so the menu is already open on return.
        // No click comes with it: a test that needs the row selected clicks it first.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        EXPECT_TRUE(menu->isVisible());
        return menu;
    }
    // The assertions leave only this method, not the calling test, which carries on with the menu
    // still open; the fixture's destructor closes such a menu. The menu is closed before the
    // trigger so that whatever the action opens does not run beneath a pop-up.
    void pick(QMenu* menu, const char* text)
    {
        QAction* action = dialog->Entry(menu, text);
        ASSERT_TRUE(action) << text;
        ASSERT_TRUE(action->isEnabled()) << text;
        menu->close();
        action->trigger();
    }

    // Copies the names, so a list taken before a drop can be compared with the items after it. An
    // instance without a command gives an empty name and keeps its place.
    static std::vector<std::string> members(const std::vector<std::unique_ptr<TCommandInstance>>& items)
    {
        std::vector<std::string> names;
        for (const auto& i : items)
            names.push_back(i->Command ? i->Command->Name : "");
        return names;
    }
    // Null both for an unknown name and for a command that is not a menu.
    TCommandList* list(const std::string& name) const
    {
        return dynamic_cast<TCommandList*>(gui->FindCommand(name));
    }
};

TEST_F(Customizing, OpensFilledWithCategoriesBarsAndMenus)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Customize");
    EXPECT_EQ(dialog->height(), 400);
    QListWidget* cats = dialog->Categories();
    // One row more than there are categories, for the "All Commands" row at the end.
    ASSERT_EQ(size_t(cats->count()), gui->Categories.size() + 1);
    EXPECT_EQ(cats->item(cats->count() - 1)->text(), "All Commands");
    EXPECT_EQ(cats->currentRow(), 0);
    EXPECT_EQ(dialog->ToolbarList()->item(0)->text(), "Main Menu");
    EXPECT_EQ(dialog->ToolbarList()->currentRow(), 0);
    EXPECT_EQ(size_t(dialog->ToolbarItems()->count()), def("Main Menu")->Items.size());
    EXPECT_EQ(dialog->ToolbarList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog->MenuList()->currentRow(), 0);
    EXPECT_GT(dialog->MenuItems()->count(), 0);
}

TEST_F(Customizing, CategoryRowsListTheirCommandsAndTheLastListsAll)
{
    open();
    struct Case {
        // Category counts only when All is false; in the first case its 0 is a filler.
        bool All;
        int Category;
    };
    for (const Case c : {Case{true, 0}, Case{false, 0}, Case{false, 4}}) {
        clickRow(dialog->Categories(), c.All ? dialog->Categories()->count() - 1 : c.Category);
        std::vector<TQuarvCommand*> expected;
        for (const auto& command : gui->Commands())
            if (c.All || command->Category == c.Category)
                expected.push_back(command.get());
        ASSERT_EQ(size_t(dialog->CommandList()->count()), expected.size()) << c.All << c.Category;
        ASSERT_FALSE(expected.empty());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Rows are compared by pointer as well as by text, so the list must follow the order
            // of Commands() and two commands with like names could not stand in for each other.
            EXPECT_EQ(dialog->CommandAt(int(i)), expected[i]);
            EXPECT_EQ(dialog->CommandList()->item(int(i))->text().toStdString(), expected[i]->Name);
        }
    }
}

TEST_F(Customizing, CommandsDropOntoBarsAndMenusAsTheyMayGo)
{
    open();
    struct Case {
        const char* Command;
        bool Menu;
        bool Added;
    };
    // The font-name command may not go into menus, nor a menu into itself.
    for (const Case c : {Case{"Font Name", true, false}, Case{"Edit", true, false}, Case{"Font Name", false, true},
                         Case{"Edit", false, true}, Case{"Undo Action", true, true}}) {
        SCOPED_TRACE(c.Command);
        if (c.Menu)
            selectMenu("Edit");
        else
            selectToolbar("File");
        // Both branches name a live vector, so items is a reference that sees the drop, while
        // before holds the count from ahead of it. For "Undo Action" on the menu the size goes
        // from n to n + 1; for "Edit" on its own menu it stays n.
        const auto& items = c.Menu ? list("Edit")->Items : def("File")->Items;
        const size_t before = items.size();
        QListWidget* view = c.Menu ? static_cast<QListWidget*>(dialog->MenuItems()) : dialog->ToolbarItems();
        EXPECT_TRUE(dropCommand(view, c.Command));
        ASSERT_EQ(items.size(), before + (c.Added ? 1 : 0));
        if (c.Added) {
            EXPECT_EQ(items.back()->Command->Name, c.Command);
            EXPECT_FALSE(items.back()->BeginGroup);
            EXPECT_EQ(view->count(), int(items.size()));
            // Scrolled to the new row.
            EXPECT_TRUE(view->viewport()->rect().contains(view->visualItemRect(view->item(view->count() - 1))));
        }
    }
    // A menu keeps its members twice, as commands and as instances, and both must grow together.
    // The two refusals above are silent, unlike those that show a message, so no dialog may have
    // been called.
    EXPECT_EQ(list("Edit")->Commands.size(), list("Edit")->Items.size());
    EXPECT_EQ(dialogs->Calls().size(), 0u);
}

TEST_F(Customizing, DropsPastWhatTheFileHoldsOrIntoAMemberAreRefused)
{
    open();
    // A menu dropped into a menu it holds.
    TCommandList* parent = nullptr;
    TCommandList* child = nullptr;
    // The loops run on to the end, but the test for child keeps the first pair found, and parent
    // is set only together with it. Dropping parent into child would close a ring: each menu would
    // hold the other.
    for (const auto& c : gui->Commands())
        if (auto* l = dynamic_cast<TCommandList*>(c.get()))
            for (TQuarvCommand* m : l->Commands)
                if (auto* ml = dynamic_cast<TCommandList*>(m); ml && !child) {
                    parent = l;
                    child = ml;
                }
    ASSERT_TRUE(child);
    selectMenu(child->Name);
    const auto before = members(child->Items);
    dropCommand(dialog->MenuItems(), parent->Name);
    EXPECT_EQ(members(child->Items), before);
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Kind, TScriptedDialogs::dkMessage);
    EXPECT_NE(dialogs->Calls()[0].Text.find("cannot become one of its items"), std::string::npos);

    // A bar with 255 items takes no more.
    TToolbarDef* file = def("File");
    // The bar is filled through the interface before it is selected, so the click below loads a
    // list that is already full and the single drop is the one item too many.
    while (file->Items.size() < MaxGuiBarItems)
        gui->AddInstance(defIndex("File"), gui->FindCommand("New"), false);
    selectToolbar("File");
    dropCommand(dialog->ToolbarItems(), "Open");
    EXPECT_EQ(file->Items.size(), MaxGuiBarItems);
    ASSERT_EQ(dialogs->Calls().size(), 2u);
    EXPECT_NE(dialogs->Calls()[1].Text.find("255"), std::string::npos);

    // No 256th bar.
    while (gui->Toolbars().size() < MaxGuiBars)
        gui->NewToolbarDef("Extra");
    dialogs->AnswerText(TScriptedDialogs::dkInput, "One Too Many");
    QTest::mouseClick(dialog->NewToolbarButton(), Qt::LeftButton);
    EXPECT_EQ(gui->Toolbars().size(), MaxGuiBars);
    // Calls() gathers over the whole test: one message for the ring, a second for the full bar,
    // then the name question and the refusal, four in all. The name is thus asked for before the
    // limit is reported.
    ASSERT_EQ(dialogs->Calls().size(), 4u);
    EXPECT_EQ(dialogs->Calls()[2].Caption, "New Toolbar");
    EXPECT_EQ(dialogs->Calls()[3].Kind, TScriptedDialogs::dkMessage);
    // What is left saves.
    TMemoryStream bytes;
    EXPECT_NO_THROW(gui->WriteGUI(bytes));
}

TEST_F(Customizing, ItemsAndForeignDragsAreRefusedEverywhere)
{
    open();
    selectToolbar("File");
    selectMenu("Edit");
    const auto bar = members(def("File")->Items);
    const auto menu = members(list("Edit")->Items);
    // A bar item onto its own list and onto the menu list.
    for (QListWidget* target : {static_cast<QListWidget*>(dialog->ToolbarItems()),
                                static_cast<QListWidget*>(dialog->MenuItems())})
        EXPECT_FALSE(drop(target, dialog->ToolbarItems()->MakeMime(0)));
    // The command type from another dialog (or program), and damaged payloads.
    for (const char* bytes : {"1234:0", "", ":", "zz:1", "0:-1", "0:99999999999"}) {
        // A payload is a token, a colon and a row. These have a foreign token, a missing part, or
        // a row that is negative or, at 99999999999, beyond a 32-bit int. Each drop gets new data.
        auto* data = new QMimeData;
        data->setData(CustomizeCommandMime, bytes);
        EXPECT_FALSE(drop(dialog->ToolbarItems(), data)) << bytes;
    }
    {
        // A row past the command list, under this dialog's own token.
        QMimeData* own = dialog->CommandMimeData(0);
        QByteArray payload = own->data(CustomizeCommandMime);
        // Keeps the dialog's token and the colon and replaces only the row, so "T:0" becomes
        // "T:100000". The token check passes and the refusal has to come from the row's range.
        payload = payload.left(payload.indexOf(':') + 1) + "100000";
        own->setData(CustomizeCommandMime, payload);
        EXPECT_FALSE(drop(dialog->ToolbarItems(), own));
    }
    // The command list takes nothing.
    EXPECT_FALSE(drop(dialog->CommandList(), dialog->CommandMimeData(0)));
    EXPECT_EQ(members(def("File")->Items), bar);
    EXPECT_EQ(members(list("Edit")->Items), menu);
}

TEST_F(Customizing, FirstThreeBarsCannotBeDeleted)
{
    open();
    // Rows follow the order of the bars, so rows 0, 1 and 2 must have the delete entry disabled
    // and row 3 enabled. The last pass leaves row 3 selected, which the deletion below builds on.
    for (int row = 0; row < 4; ++row) {
        clickRow(dialog->ToolbarList(), row);
        QMenu* menu = popupOn(dialog->ToolbarList(), row, dialog->PopupA());
        EXPECT_EQ(dialog->Entry(menu, " Delete Item")->isEnabled(), row >= 3) << row;
        EXPECT_TRUE(dialog->Entry(menu, "Change Caption")->isEnabled());
        menu->close();
    }
    // Copied, because the bar and its name are gone once the deletion has run.
    const std::string fourth = gui->Toolbars()[3]->Name;
    popupOn(dialog->ToolbarList(), 3, dialog->PopupA());
    pick(dialog->PopupA(), " Delete Item");
    EXPECT_EQ(def(fourth), nullptr);
    EXPECT_EQ(rowOf(dialog->ToolbarList(), fourth), -1);
    EXPECT_EQ(size_t(dialog->ToolbarList()->count()), gui->Toolbars().size());
    // On the menus page a menu goes, and with it its rows everywhere.
    selectMenu("Font Style");
    QMenu* menu = popupOn(dialog->MenuList(), dialog->MenuList()->currentRow(), dialog->PopupA());
    EXPECT_FALSE(dialog->Entry(menu, "Change Caption")->isEnabled());
    pick(menu, " Delete Item");
    EXPECT_EQ(gui->FindCommand("Font Style"), nullptr);
    EXPECT_EQ(rowOf(dialog->MenuList(), "Font Style"), -1);
    showAllCommands();
    EXPECT_EQ(commandRow("Font Style"), -1);
}

TEST_F(Customizing, UncheckedBarIsHiddenAfterTheRebuildAndAfterARestart)
{
    // Nothing in the test saves the interface itself: the load after the restart depends on
    // Customize() writing to this path.
    gui->SetFileName(dir.filePath("Normal.dat").toStdString());
    gui->CustomizeDialog = [&](TCadInterface& self) {
        TfrmCustom d(self);
        d.show();
        QListWidget* bars = d.ToolbarList();
        const int row = rowOf(bars, "Edit");
        clickRow(bars, row);
        // Space toggles the check box of the current row, so the row has to be clicked first.
        QTest::keyClick(bars, Qt::Key_Space);
        EXPECT_EQ(bars->item(row)->checkState(), Qt::Unchecked);
        // Nothing changes on the window until the dialog has closed.
        EXPECT_FALSE(def("Edit")->ToolBar->isHidden());
        d.close();
    };
    gui->Customize();
    // Looked up afresh, since the rebuild after the dialog may have replaced the window's bars.
    ASSERT_TRUE(def("Edit")->ToolBar);
    EXPECT_FALSE(def("Edit")->Visible);
    EXPECT_TRUE(def("Edit")->ToolBar->isHidden());
    EXPECT_FALSE(def("File")->ToolBar->isHidden());
    const std::string key = "orvane-test/GUI";
    ASSERT_TRUE(SaveToolbarPositions(*gui, key));

    // A new start reads the interface file and the positions.
    start();
    // The interface is loaded first because positions are applied to the bars that exist at the
    // time; the other way round they would go to the default bars made by start().
    ASSERT_TRUE(gui->LoadFromFile(dir.filePath("Normal.dat").toStdString()));
    LoadToolbarPositions(*gui, key);
    EXPECT_TRUE(def("Edit")->ToolBar->isHidden());
    EXPECT_FALSE(def("File")->ToolBar->isHidden());
    open();
    EXPECT_EQ(dialog->ToolbarList()->item(rowOf(dialog->ToolbarList(), "Edit"))->checkState(), Qt::Unchecked);
}

TEST_F(Customizing, PastedImageKeepsTheTopLeftSixteenPixels)
{
    open();
    selectToolbar("File");
    TCommandInstance* item = def("File")->Items[0].get();
    ASSERT_TRUE(item->Glyph);
    struct Case {
        int Side;
        TColor Inside, Corner;
    };
    // A TColor has red in its low byte, so 0x0000FF is red and 0x00FF00 green. The order of the
    // cases matters: the 32-pixel picture turns the whole glyph red, then the 8-pixel one covers
    // only its top left in green, and the corner at (15, 15) must still be the red of the first
    // paste.
    for (const Case c : {Case{32, 0x0000FF, 0x0000FF}, Case{8, 0x00FF00, 0x0000FF}}) {
        QImage picture(c.Side, c.Side, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        // Red where the glyph takes it, blue beyond.
        for (int y = 0; y < std::min(16, c.Side); ++y)
            for (int x = 0; x < std::min(16, c.Side); ++x)
                picture.setPixelColor(x, y, c.Side == 32 ? QColor(255, 0, 0) : QColor(0, 255, 0));
        ASSERT_TRUE(TClipboard::SetImage(picture));
        clickRow(dialog->ToolbarItems(), 0);
        QMenu* menu = popupOn(dialog->ToolbarItems(), 0, dialog->PopupB());
        pick(menu, "Paste Image");
        ASSERT_EQ(item->Glyph->Width(), 16);
        ASSERT_EQ(item->Glyph->Height(), 16);
        EXPECT_EQ(item->Glyph->Pixel(0, 0), c.Inside) << c.Side;
        EXPECT_EQ(item->Glyph->Pixel(7, 7), c.Inside) << c.Side;
        EXPECT_EQ(item->Glyph->Pixel(15, 15), c.Corner) << c.Side;
        EXPECT_TRUE(item->CustomGlyph);
    }
    // The command keeps its own glyph.
    EXPECT_NE(item->Command->Glyph->Pixel(0, 0), TColor(0x0000FF));
    // Copy puts it back on the clipboard; Clear takes it away.
    QMenu* menu = popupOn(dialog->ToolbarItems(), 0, dialog->PopupB());
    pick(menu, "Copy Image");
    EXPECT_EQ(TClipboard::Image().pixelColor(0, 0), QColor(0, 255, 0));
    menu = popupOn(dialog->ToolbarItems(), 0, dialog->PopupB());
    pick(menu, "Clear Image");
    EXPECT_FALSE(item->Glyph);
    menu = popupOn(dialog->ToolbarItems(), 0, dialog->PopupB());
    EXPECT_FALSE(dialog->Entry(menu, "Copy Image")->isEnabled());
    EXPECT_FALSE(dialog->Entry(menu, "Clear Image")->isEnabled());
    menu->close();
    // The glyph and its flag go through the interface file.
    TMemoryStream bytes;
    gui->WriteGUI(bytes);
    TCadInterface copy;
    // Writing leaves the position at the end, so it goes back to the start before reading.
    bytes.SetPosition(0);
    copy.ReadGUI(bytes);
    // The index comes from the first interface and is used in the second, which works because the
    // file keeps the order of the bars. The glyph was cleared above, so only the flag is looked
    // at: it must still be set for an item whose own image is empty.
    EXPECT_TRUE(copy.Toolbars()[size_t(defIndex("File"))]->Items[0]->CustomGlyph);
}

TEST_F(Customizing, RemoveAfterAPageSwitchTakesOnlyAMember)
{
    open();
    struct Case {
        const char* Menu;
        bool Member;
    };
    for (const Case c : {Case{"Edit", false}, Case{"File", true}}) {
        SCOPED_TRACE(c.Menu);
        selectToolbar("File");
        // This click makes "New" the current item, and the page switch does not change that. The
        // right-click on the menu's first row does not choose that row either, so Remove Command
        // still means "New": the Edit menu, which lacks it, stays whole, and the File menu loses
        // it.
        clickRow(dialog->ToolbarItems(), 0); // "New"
        TQuarvCommand* command = def("File")->Items[0]->Command;
        ASSERT_EQ(command->Name, "New");
        selectMenu(c.Menu);
        TCommandList* menu = list(c.Menu);
        const auto before = members(menu->Items);
        const size_t onBar = def("File")->Items.size();
        pick(popupOn(dialog->MenuItems(), 0, dialog->PopupB()), "Remove Command");
        auto expected = before;
        if (c.Member)
            expected.erase(std::find(expected.begin(), expected.end(), "New"));
        EXPECT_EQ(members(menu->Items), expected);
        EXPECT_EQ(menu->Commands.size(), menu->Items.size());
        // The item was picked on the bar, yet the bar keeps it: removal acts on the page in front.
        // The second case needs this too, as it expects "New" to be first on the bar again.
        EXPECT_EQ(def("File")->Items.size(), onBar);
        EXPECT_EQ(dialog->CurrentItem(), nullptr);
        EXPECT_EQ(dialog->MenuItems()->count(), int(menu->Items.size()));
    }
}

TEST_F(Customizing, ItemPopUpGroupsRenamesMovesAndRemoves)
{
    open();
    selectToolbar("File");
    TToolbarDef* file = def("File");
    const auto before = members(file->Items);
    clickRow(dialog->ToolbarItems(), 1);
    // The plain pointer stays good while the item moves, because moving shifts the owning pointers
    // in the vector and not the instance. That lets the checks below follow one item by identity
    // until it is removed.
    TCommandInstance* opened = file->Items[1].get();
    EXPECT_EQ(dialog->CurrentItem(), opened);
    QMenu* menu = popupOn(dialog->ToolbarItems(), 1, dialog->PopupB());
    EXPECT_FALSE(dialog->Entry(menu, "Begin Group")->isChecked());
    pick(menu, "Begin Group");
    EXPECT_TRUE(opened->BeginGroup);
    dialogs->AnswerText(TScriptedDialogs::dkInput, "&Open it");
    pick(popupOn(dialog->ToolbarItems(), 1, dialog->PopupB()), "Change Caption");
    EXPECT_EQ(opened->Caption, "&Open it");
    EXPECT_EQ(dialogs->Calls().back().Caption, "New Caption");
    // Up moves it first; up again does nothing.
    QTest::mouseClick(dialog->UpButton(0), Qt::LeftButton);
    EXPECT_EQ(file->Items[0].get(), opened);
    EXPECT_EQ(dialog->ToolbarItems()->currentRow(), 0);
    QTest::mouseClick(dialog->UpButton(0), Qt::LeftButton);
    EXPECT_EQ(file->Items[0].get(), opened);
    pick(popupOn(dialog->ToolbarItems(), 0, dialog->PopupB()), "Remove Command");
    EXPECT_EQ(file->Items.size(), before.size() - 1);
    // The menu page moves both members and items.
    selectMenu("Edit");
    TCommandList* edit = list("Edit");
    // The buttons are numbered by page, 0 for bars and 1 for menus. Moving a menu's row has to
    // reorder the commands and the instances alike, or a row would stand for another command than
    // the one it shows.
    clickRow(dialog->MenuItems(), 0);
    QTest::mouseClick(dialog->DownButton(1), Qt::LeftButton);
    for (size_t i = 0; i < edit->Items.size(); ++i)
        EXPECT_EQ(edit->Items[i]->Command, edit->Commands[i]);
    EXPECT_EQ(dialog->MenuItems()->currentRow(), 1);
    // Options commands take no images.
    selectToolbar("Draw");
    for (size_t i = 0; i < def("Draw")->Items.size(); ++i)
        if (dynamic_cast<TQVOptionsCommand*>(def("Draw")->Items[i]->Command)) {
            clickRow(dialog->ToolbarItems(), int(i));
            menu = popupOn(dialog->ToolbarItems(), int(i), dialog->PopupB());
            EXPECT_FALSE(dialog->Entry(menu, "Assign Image")->isEnabled());
            EXPECT_FALSE(dialog->Entry(menu, "Paste Image")->isEnabled());
            menu->close();
            break;
        }
}

TEST_F(Customizing, NewBarsAndMenusAreBuiltAfterwards)
{
    gui->CustomizeDialog = [&](TCadInterface& self) {
        TfrmCustom d(self);
        d.show();
        dialogs->AnswerText(TScriptedDialogs::dkInput, "Mine");
        QTest::mouseClick(d.NewToolbarButton(), Qt::LeftButton);
        EXPECT_EQ(d.ToolbarList()->currentItem()->text(), "Mine");
        EXPECT_EQ(d.ToolbarList()->currentItem()->checkState(), Qt::Checked);
        dialogs->AnswerText(TScriptedDialogs::dkInput, "My Menu");
        d.Pages()->setCurrentIndex(1);
        QTest::mouseClick(d.NewMenuButton(), Qt::LeftButton);
        EXPECT_EQ(d.MenuList()->currentItem()->text(), "My Menu");
        // Cancelled or empty: nothing.
        dialogs->AnswerCancel(TScriptedDialogs::dkInput);
        QTest::mouseClick(d.NewMenuButton(), Qt::LeftButton);
        dialogs->AnswerText(TScriptedDialogs::dkInput, "");
        QTest::mouseClick(d.NewMenuButton(), Qt::LeftButton);
        d.Pages()->setCurrentIndex(0);
        clickRow(d.ToolbarList(), d.ToolbarList()->count() - 1);
        clickRow(d.Categories(), d.Categories()->count() - 1);
        // Searched by hand because commandRow() looks in the fixture's dialog, which is not open
        // here.
        int row = -1;
        for (int i = 0; i < d.CommandList()->count(); ++i)
            if (d.CommandAt(i) && d.CommandAt(i)->Name == "My Menu")
                row = i;
        EXPECT_TRUE(drop(d.ToolbarItems(), d.CommandMimeData(row)));
        d.close();
    };
    const size_t bars = gui->Toolbars().size();
    gui->Customize();
    ASSERT_EQ(gui->Toolbars().size(), bars + 1);
    TToolbarDef* mine = def("Mine");
    ASSERT_TRUE(mine && mine->ToolBar);
    EXPECT_FALSE(mine->ToolBar->isHidden());
    ASSERT_EQ(mine->Items.size(), 1u);
    EXPECT_TRUE(mine->Items[0]->Control());
    TCommandList* menu = list("My Menu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->Category, 13);
    // Counts dialogs that came up without a queued answer, so zero shows that the four questions
    // used up exactly the answers given.
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

TEST_F(Customizing, RenamedBarsBuildAndKeepTheirPositionsApart)
{
    const std::string key = "orvane-test/GUI";
    gui->CustomizeDialog = [&](TCadInterface& self) {
        TfrmCustom d(self);
        d.show();
        // Three awkward names: an empty one, one that begins with a digit, and one another bar
        // already has. Anything built from the caption alone would be empty or would clash.
        const std::vector<std::pair<std::string, std::string>> renames = {
            {"Edit", ""}, {"Format", "1x"}, {"Arrange", "File"}};
        for (const auto& [from, to] : renames) {
            const int row = rowOf(d.ToolbarList(), from);
            clickRow(d.ToolbarList(), row);
            dialogs->AnswerText(TScriptedDialogs::dkInput, to);
            const QPoint at = d.ToolbarList()->visualItemRect(d.ToolbarList()->item(row)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, d.ToolbarList()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(d.ToolbarList()->viewport(), &event);
            QAction* rename = d.Entry(d.PopupA(), "Change Caption");
            d.PopupA()->close();
            rename->trigger();
            EXPECT_EQ(d.ToolbarList()->item(row)->text().toStdString(), to);
        }
        d.close();
    };
    // Taken before the renames, after which these names no longer find the bars.
    const int edit = defIndex("Edit"), format = defIndex("Format"), arrange = defIndex("Arrange");
    gui->Customize();
    std::set<QString> names;
    for (const auto& d : gui->Toolbars()) {
        if (d->IsMenu)
            continue;
        ASSERT_TRUE(d->ToolBar);
        EXPECT_FALSE(d->ToolBar->objectName().isEmpty());
        // The insert reports false for a name already in the set, so two bars sharing an object
        // name fail here even though their captions may be equal.
        EXPECT_TRUE(names.insert(d->ToolBar->objectName()).second) << d->ToolBar->objectName().toStdString();
    }
    EXPECT_EQ(gui->Toolbars()[size_t(edit)]->Name, "");
    EXPECT_EQ(gui->Toolbars()[size_t(format)]->Name, "1x");
    EXPECT_EQ(gui->Toolbars()[size_t(arrange)]->Name, "File");
    // Both bars called "File" come back where each was.
    TQVOfficeBar* file = def("File")->ToolBar.data();
    TQVOfficeBar* renamed = gui->Toolbars()[size_t(arrange)]->ToolBar.data();
    file->SetDockedTo(gui->DockRight());
    renamed->SetDockedTo(gui->DockBottom());
    ASSERT_TRUE(SaveToolbarPositions(*gui, key));
    file->SetDockedTo(gui->DockTop());
    renamed->SetDockedTo(gui->DockTop());
    LoadToolbarPositions(*gui, key);
    EXPECT_EQ(file->DockedTo(), gui->DockRight());
    EXPECT_EQ(renamed->DockedTo(), gui->DockBottom());
}

TEST_F(Customizing, RowsShowGlyphsAndPreviews)
{
    open();
    showAllCommands();
    QListWidget* view = dialog->CommandList();
    // Find a row with a glyph, a pen-width row and a colour row.
    const int glyphRow = commandRow("New"), widthRow = commandRow("Pen Width"), colourRow = commandRow("Pen Color");
    ASSERT_GE(glyphRow, 0);
    ASSERT_GE(widthRow, 0);
    ASSERT_GE(colourRow, 0);
    const QImage shot = [&] {
        view->scrollToItem(view->item(glyphRow), QAbstractItemView::PositionAtTop);
        return view->viewport()->grab().toImage();
    }();
    // Measured before the next scroll, while the row still lies where the picture shows it.
    const QRect r = view->visualItemRect(view->item(glyphRow));
    EXPECT_EQ(r.height(), 24);
    // The glyph lies on a white square at (2, 4).
    bool drawn = false;
    // The row is 24 pixels high and the square starts 4 down, so its 16 pixels leave 4 below. One
    // pixel that is not white is enough to show a glyph was drawn.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            drawn = drawn || shot.pixelColor(r.left() + 2 + x, r.top() + 4 + y) != QColor(Qt::white);
    EXPECT_TRUE(drawn);
    // The pen width strip at the right end: a wide black line.
    view->scrollToItem(view->item(widthRow), QAbstractItemView::PositionAtTop);
    QImage width = view->viewport()->grab().toImage();
    const QRect w = view->visualItemRect(view->item(widthRow));
    const int right = view->viewport()->width();
    // Each comparison adds 0 or 1, so this counts the black pixels in the last 90 columns of the
    // row; more than 20 are asked for, which leaves room for the exact shape of the line.
    int black = 0;
    for (int x = right - 90; x < right; ++x)
        for (int y = w.top(); y <= w.bottom(); ++y)
            black += width.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 20);
    // A colour command: the small triangle.
    view->scrollToItem(view->item(colourRow), QAbstractItemView::PositionAtTop);
    QImage colour = view->viewport()->grab().toImage();
    const QRect c = view->visualItemRect(view->item(colourRow));
    // The point 12 down is the middle of the 24-pixel row. Black at 9 pixels from the right edge
    // but not at 20 shows a small mark and not a strip like the pen width's.
    EXPECT_EQ(colour.pixelColor(right - 9, c.top() + 12), QColor(Qt::black));
    EXPECT_NE(colour.pixelColor(right - 20, c.top() + 12), QColor(Qt::black));
}

} // namespace
} // namespace orvane::test
