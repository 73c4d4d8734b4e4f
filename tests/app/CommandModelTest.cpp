// The command model on a stand-in drawing: what running each kind of command
// asks of the drawing and the dialogs, how notifications reach the commands,
// rebinding, lists and the synchronised block, macro and plug-in commands.

#include "AppFakes.h"

#include "app/CadInterface.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {
namespace {

using Calls = std::vector<std::string>;

// Each test gets its own fixture, so the call log and the commands start fresh. Members are
// destroyed in reverse order: gui goes before cad, so the interface is taken down while its
// drawing still exists. Dialogs declared inside a test body are destroyed before both.
struct CommandModel : ::testing::Test {
    FakeCad cad;
    TCadInterface gui;
    CommandModel() { gui.SetCadControl(&cad); }
};

TEST_F(CommandModel, PlainCommandsRunTheirNumberWithParamOrOpenTheirDialog)
{
    FakeDialog layers, fill;
    FakeBlockDlg blocks;
    FakePluginDlg plugins;
    gui.SetLayerDialog(&layers);
    gui.SetFillDialog(&fill);
    gui.SetBlockDialog(&blocks);
    gui.SetPluginDialog(&plugins);

    TQuarvCommand* save = gui.NewCommand("Save", 3, 0, nullptr);
    save->Param = 7;
    save->Execute(nullptr);
    // The log is compared whole and in order: Param must reach the drawing before the command
    // number, and any further call would fail the test.
    EXPECT_EQ(cad.Calls, (Calls{"value 7", "run 3"}));

    cad.Calls.clear();
    // A command numbered -1 has no number to run, so it is asked for by its name. Its untouched
    // Param still goes first, as value 0.
    TQuarvCommand* custom = gui.NewCommand("MyMacro", -1, 0, nullptr);
    custom->Execute(nullptr);
    EXPECT_EQ(cad.Calls, (Calls{"value 0", "custom MyMacro"}));

    // Dialog numbers open their dialog and run nothing.
    cad.Calls.clear();
    // Five numbers run against four registered dialogs, each of which is shown once. At least one
    // number therefore finds no dialog here, and it too must ask nothing of the drawing.
    for (int id : {69, 71, 182, 196, 72})
        gui.NewCommand("d" + std::to_string(id), id, 0, nullptr)->Execute(nullptr);
    EXPECT_TRUE(cad.Calls.empty());
    EXPECT_EQ(layers.Shown, 1);
    EXPECT_EQ(blocks.Shown, 1);
    EXPECT_EQ(plugins.Shown, 1);
    EXPECT_EQ(fill.Shown, 1);

    TQuarvCommand* verb = gui.NewCommand("Verb", 171, 12, nullptr);
    // Param packs plug-in and verb, both counted from one: 2003 is 2 * 1000 + 3, the second
    // plug-in's third verb. The dialog receives them counted from zero, as {1, 2}.
    verb->Param = 2003;
    verb->Execute(nullptr);
    EXPECT_EQ(plugins.Verbs, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(cad.Calls.empty());
}

TEST_F(CommandModel, MdiAppRoutesNewOpenAndExitToItsEvents)
{
    // The same command object is run in both modes below, which shows that MDIApp is read when the
    // command executes and not when it is made.
    TQuarvCommand* newFile = gui.NewCommand("New", 1, 0, nullptr);
    newFile->Param = 0;
    int news = 0, opens = 0, exits = 0;
    gui.OnMDINewFile = [&](TCadInterface&) { ++news; };
    // The Open command carries no file name, so the handler is given an empty one.
    gui.OnMDIOpenFile = [&](TCadInterface&, const std::string& name) {
        EXPECT_EQ(name, "");
        ++opens;
    };
    gui.OnMDIExit = [&](TCadInterface&) { ++exits; };

    gui.MDIApp = true;
    newFile->Execute(nullptr);
    gui.NewCommand("Open", 2, 0, nullptr)->Execute(nullptr);
    gui.NewCommand("Exit", 5, 0, nullptr)->Execute(nullptr);
    EXPECT_EQ(news + opens + exits, 3);
    EXPECT_TRUE(cad.Calls.empty());

    // With the flag off the command reaches the drawing as a plain one. The count of news staying
    // at 1 shows that the event is not raised as well.
    gui.MDIApp = false;
    newFile->Execute(nullptr);
    EXPECT_EQ(cad.Calls, (Calls{"value 0", "run 1"}));
    EXPECT_EQ(news, 1);
}

TEST_F(CommandModel, ToolToggleColourFileAndEditCommandsAskTheirOwnArgument)
{
    auto* tool = gui.NewCommandOfClass<TToolCommand>("Draw Line", 128, 1, nullptr);
    tool->ToolKind = 4;
    tool->ToolClass = "TLine";
    // Both tools share the number 128 and the kind 4, so the class name alone decides which of
    // them goes down.
    auto* other = gui.NewCommandOfClass<TToolCommand>("Draw Arc", 128, 1, nullptr);
    other->ToolKind = 4;
    other->ToolClass = "TArc";
    tool->Execute(nullptr);
    EXPECT_EQ(cad.Calls, (Calls{"tool 4 TLine"}));
    EXPECT_TRUE(tool->Down);
    EXPECT_FALSE(other->Down);

    cad.Calls.clear();
    auto* toggle = gui.NewCommandOfClass<TQVToggleCommand>("Show Rulers", 135, 8, nullptr);
    // The toggle starts unchecked and flips before it reports, so the drawing is sent the new
    // state, flag 1, ahead of the number.
    toggle->Execute(nullptr);
    EXPECT_TRUE(toggle->Checked);
    EXPECT_EQ(cad.Calls, (Calls{"flag 1", "run 135"}));

    cad.Calls.clear();
    auto* colour = gui.NewCommandOfClass<TQVColorCommand>("Pen Color", 92, 4, nullptr);
    // -255 is what the command holds until a colour is selected. The log prints colours in
    // decimal: 0x00FF00 is 255 * 256 = 65280.
    EXPECT_EQ(colour->Color, -255);
    colour->ColorSelected(0x00FF00);
    EXPECT_EQ(cad.Calls, (Calls{"color 65280", "run 92"}));

    cad.Calls.clear();
    auto* macro = gui.NewCommandOfClass<TQVFileNameCommand>("a.qvm", 119, 10, nullptr);
    macro->FileName = "/m/a.qvm";
    macro->Execute(nullptr);
    EXPECT_EQ(cad.Calls, (Calls{"file /m/a.qvm", "run 119"}));
}

TEST_F(CommandModel, BrushOptionEightOpensTheFillDialogAndRunsNothing)
{
    FakeDialog fill;
    gui.SetFillDialog(&fill);
    gui.CreateDefaultGUI();
    auto* brush = dynamic_cast<TQVOptionsCommand*>(gui.FindCommand("Brush Style"));
    ASSERT_NE(brush, nullptr);
    // Building the default commands may leave entries in the log, so it is emptied before the
    // calls that are compared.
    cad.Calls.clear();
    // The arguments are the option's number and its position. Option 8 is still recorded as Value
    // and Position although nothing runs; only the request to the drawing is replaced by the
    // dialog.
    brush->OptionSelected(8, 2);
    EXPECT_EQ(fill.Shown, 1);
    EXPECT_TRUE(cad.Calls.empty());
    EXPECT_EQ(brush->Value, 8);
    EXPECT_EQ(brush->Position, 2);

    brush->OptionSelected(2, 3);
    EXPECT_EQ(cad.Calls, (Calls{"style 2", "run 95"}));
}

TEST_F(CommandModel, NotifiedValuesFindTheirOptionByNumber)
{
    auto* options = gui.NewCommandOfClass<TQVOptionsCommand>("Options", 95, 4, nullptr);
    // The numbers are deliberately out of step with the positions: 8 stands at position 2, which
    // pushes number 2 to position 3 and 3 to position 4. Taking the value for the position would
    // fail here.
    const std::pair<const char*, uint8_t> specs[] = {{"A", 0}, {"B", 1}, {"C", 8}, {"D", 2}, {"E", 3}};
    for (const auto& [caption, number] : specs)
        options->AddOption(nullptr, caption, number, false);
    // The loop below drives notifier 95, so the command is given that EventId before it
    // subscribes.
    options->EventId = 95;
    options->Subscribe();

    // The order of the cases matters. No option has the number 7, so Value becomes 7 while
    // Position stays where the case before left it: 2 after value 8, and 0 after value 0.
    const struct {
        int value;
        int position;
    } cases[] = {{3, 4}, {8, 2}, {7, 2}, {0, 0}, {7, 0}};
    for (const auto& c : cases) {
        cad.Engine(95).SetValue(c.value);
        EXPECT_EQ(options->Value, c.value);
        EXPECT_EQ(options->Position, c.position) << "value " << c.value;
    }

    // Without numbers the position is the value both ways.
    auto* plain = gui.NewCommandOfClass<TQVOptionsCommand>("Plain", 94, 4, nullptr);
    // 255 marks an option without a number of its own. Value 2 then selects position 2, the
    // caption "z".
    for (const char* caption : {"x", "y", "z"})
        plain->AddOption(nullptr, caption, 255, false);
    plain->SelectValue(2);
    EXPECT_EQ(plain->Position, 2);
    EXPECT_EQ(plain->Options[2], "z");
}

TEST_F(CommandModel, NotificationsSetEachClassesState)
{
    gui.CreateDefaultGUI();
    auto* rulers = dynamic_cast<TQVToggleCommand*>(gui.FindCommand("Show Rulers"));
    auto* pen = dynamic_cast<TQVColorCommand*>(gui.FindCommand("Pen Color"));
    auto* font = dynamic_cast<TQVFontNameCommand*>(gui.FindCommand("Font Name"));
    auto* size = dynamic_cast<TQVTextSizeCommand*>(gui.FindCommand("Text Size"));
    auto* info = dynamic_cast<TInfoCommand*>(gui.FindCommand("Cursor Position"));
    // The casts check that each name exists with the expected class; all five pointers are used
    // below, so one missing stops the test.
    ASSERT_TRUE(rulers && pen && font && size && info);

    cad.Engine(135).SetChecked(true);
    EXPECT_TRUE(rulers->Checked);
    // A toggle follows both the checked state and the value of its notifier: the value 2 clears
    // what SetChecked(true) has just set.
    cad.Engine(135).SetValue(2);
    EXPECT_FALSE(rulers->Checked);
    cad.Engine(92).SetValue(0x123456);
    EXPECT_EQ(pen->Color, 0x123456);
    cad.Engine(98).SetText("Liberation Sans");
    EXPECT_EQ(font->FontName, "Liberation Sans");
    cad.Engine(126).SetFloat(12.5);
    EXPECT_EQ(size->TextSize, 12.5);
    cad.Engine(166).SetText("10, 20");
    EXPECT_EQ(info->Text, "10, 20");
    cad.Engine(135).SetEnabled(false);
    EXPECT_FALSE(rulers->Enabled);

    // An options command is not touched while it runs its own change.
    auto* arc = dynamic_cast<TQVOptionsCommand*>(gui.FindCommand("Arc Style"));
    // The drawing answers the run of 104 by notifying 0 while the command is still executing. If
    // the command took that answer, Value would end as 0 instead of the selected 2.
    cad.OnRun = [&](int32_t id) {
        if (id == 104)
            cad.Engine(104).SetValue(0);
    };
    arc->OptionSelected(2, 2);
    EXPECT_EQ(arc->Value, 2);

    // The tool notifier reaches only the component, which sets Down.
    cad.SetTool(4, "TLine", nullptr);
    EXPECT_TRUE(dynamic_cast<TToolCommand*>(gui.FindCommand("Draw Line"))->Down);
    // The class name is compared exactly, so this tool matches neither command, yet Draw Line must
    // still be released.
    cad.SetTool(4, "THDimLine", nullptr); // letter case differs from "THDimline"
    EXPECT_FALSE(dynamic_cast<TToolCommand*>(gui.FindCommand("Horizontal DimLine"))->Down);
    EXPECT_FALSE(dynamic_cast<TToolCommand*>(gui.FindCommand("Draw Line"))->Down);
}

TEST_F(CommandModel, EditHistoryFollowsEnterUpAndDown)
{
    auto* edit = gui.NewCommandOfClass<TEditCommand>("Command Text", 169, 8, nullptr);
    // The first line entered is appended to the history and becomes the current one. The text goes
    // to the drawing before the number is run.
    edit->KeyPressed(13, "line 10,10,20,20");
    EXPECT_EQ(edit->History, (std::vector<std::string>{"line 10,10,20,20"}));
    EXPECT_EQ(edit->HistoryIndex, 0);
    EXPECT_EQ(edit->Text, "line 10,10,20,20");
    EXPECT_EQ(cad.Calls, (Calls{"string line 10,10,20,20", "run 169"}));

    // Enter again without Up: runs the edited text, keeps the history.
    edit->KeyPressed(13, "circle 5,5,3");
    EXPECT_EQ(edit->History.size(), 1u);
    EXPECT_EQ(edit->Text, "circle 5,5,3");

    // Up at the last line goes to a fresh, empty line; a line entered there is appended.
    edit->KeyPressed(38, "");
    // Up raises the index, here from 0 to 1, one past the single stored line, which is why the
    // text is empty.
    EXPECT_EQ(edit->HistoryIndex, 1);
    EXPECT_EQ(edit->Text, "");
    edit->KeyPressed(13, "zoom 2");
    EXPECT_EQ(edit->History, (std::vector<std::string>{"line 10,10,20,20", "zoom 2"}));
    EXPECT_EQ(edit->HistoryIndex, 1);

    // Down moves towards older lines and stops at index 0. The oldest line comes back as first
    // entered, so running "circle 5,5,3" did not overwrite it.
    edit->KeyPressed(40, "");
    EXPECT_EQ(edit->HistoryIndex, 0);
    EXPECT_EQ(edit->Text, "line 10,10,20,20");
    edit->KeyPressed(40, "");
    EXPECT_EQ(edit->HistoryIndex, 0);
    edit->KeyPressed(38, "");
    EXPECT_EQ(edit->Text, "zoom 2");
}

TEST_F(CommandModel, RebindingMovesSubscriptionsAndEnabledStates)
{
    gui.CreateDefaultGUI();
    // This count is the yardstick for the rebinding below: the old drawing must end with no
    // listeners and the new one with exactly as many.
    const size_t subscribed = cad.Listeners();
    EXPECT_GT(subscribed, 40u);

    FakeCad other;
    gui.SetCadControl(&other);
    EXPECT_EQ(cad.Listeners(), 0u);
    EXPECT_EQ(other.Listeners(), subscribed);

    // Null is a valid argument: it unsubscribes everything and disables each command whose number
    // AlwaysEnabledId does not accept.
    gui.SetCadControl(nullptr);
    EXPECT_EQ(other.Listeners(), 0u);
    int kept = 0;
    for (const auto& command : gui.Commands()) {
        if (AlwaysEnabledId(command->ID)) {
            EXPECT_TRUE(command->Enabled) << command->Name;
            ++kept;
        } else {
            EXPECT_FALSE(command->Enabled) << command->Name;
        }
    }
    // The exact count keeps the loop honest: a change to the always enabled numbers or to the
    // default commands that use them has to be made here too.
    EXPECT_EQ(kept, 12);

    gui.SetCadControl(&cad);
    EXPECT_EQ(cad.Listeners(), subscribed);
    EXPECT_TRUE(gui.FindCommand("Save")->Enabled);
}

TEST_F(CommandModel, ADrawingThatGoesAwayIsLetGoUntouched)
{
    // The drawing is on the heap so that it can be destroyed while the interface and the dialog
    // still point at it. Nobody calls SetCadControl(nullptr); its destruction alone must clear
    // both pointers.
    auto doomed = std::make_unique<FakeCad>();
    gui.SetCadControl(doomed.get());
    gui.CreateDefaultGUI();
    FakeDialog layers;
    layers.SetCadControl(doomed.get());
    doomed.reset();
    EXPECT_EQ(gui.CadControl(), nullptr);
    EXPECT_EQ(layers.CadControl(), nullptr);
    // Losing the drawing leaves the same enabled states as binding to null: Save goes off, New
    // stays on.
    EXPECT_FALSE(gui.FindCommand("Save")->Enabled);
    EXPECT_TRUE(gui.FindCommand("New")->Enabled);
    // Commands die without reaching the vanished notifiers.
    gui.ClearAll();
    EXPECT_TRUE(gui.Commands().empty());
}

TEST_F(CommandModel, DeletingACategoryRenumbersTheCommands)
{
    gui.CreateDefaultGUI();
    std::map<std::string, int32_t> before;
    for (const auto& command : gui.Commands())
        before[command->Name] = command->Category;

    // Categories are referred to by index, so deleting one shifts those after it. A command in
    // category 5 moves to 4, one in 1 stays, and one in 2 is left without a category, at -1.
    gui.DeleteCategory(2);
    ASSERT_EQ(gui.Categories.size(), 13u);
    EXPECT_EQ(gui.Categories[2], "Arrange");
    for (const auto& command : gui.Commands()) {
        const int32_t old = before[command->Name];
        EXPECT_EQ(command->Category, old == 2 ? -1 : old > 2 ? old - 1 : old) << command->Name;
    }

    gui.DeleteCategory(12); // the last: "Menus"
    EXPECT_EQ(gui.Categories.size(), 12u);
    EXPECT_EQ(gui.FindCommand("File")->Category, -1);
    // Twelve categories remain, with indices 0 to 11, so 12 and -1 are both out of range and must
    // change nothing.
    gui.DeleteCategory(12);
    gui.DeleteCategory(-1);
    EXPECT_EQ(gui.Categories.size(), 12u);
}

TEST_F(CommandModel, FindCommandIsExactAndFirst)
{
    // Names need not be unique. A search by name returns the command made first, while a search by
    // number still finds the second.
    gui.NewCommand("Save", 3, 0, nullptr);
    gui.NewCommand("Save", 4, 0, nullptr);
    EXPECT_EQ(gui.FindCommand("save"), nullptr);
    EXPECT_EQ(gui.FindCommand("Save")->ID, 3);
    std::vector<TQuarvCommand*> found;
    gui.CommandsWithId(found, 4);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->ID, 4);
}

TEST_F(CommandModel, ListsRefuseMembersThatCloseACycle)
{
    auto* a = gui.NewCommandOfClass<TCommandList>("A", 101, 13, nullptr);
    auto* b = gui.NewCommandOfClass<TCommandList>("B", 102, 13, nullptr);
    auto* c = gui.NewCommandOfClass<TCommandList>("C", 103, 13, nullptr);
    TQuarvCommand* plain = gui.NewCommand("Plain", 3, 0, nullptr);
    // A refused member is reported by a null result. The lists form the chain A, B, C, so adding A
    // to C would make A contain itself through the others.
    EXPECT_EQ(a->AddCommand(a, false), nullptr);
    EXPECT_NE(a->AddCommand(b, false), nullptr);
    EXPECT_NE(b->AddCommand(c, false), nullptr);
    EXPECT_EQ(c->AddCommand(a, false), nullptr);
    EXPECT_EQ(c->AddCommand(nullptr, false), nullptr);
    EXPECT_NE(c->AddCommand(plain, true), nullptr);
    // Sharing a member is no cycle.
    EXPECT_NE(a->AddCommand(plain, false), nullptr);
    EXPECT_EQ(plain->Instances.size(), 2u);

    // Deleting a command takes it out of both lists that hold it, and plain is dangling from here
    // on. A keeps only B, with Commands and Items still in step.
    gui.DeleteCommand(plain);
    EXPECT_TRUE(c->Commands.empty());
    EXPECT_EQ(a->Commands.size(), 1u);
    EXPECT_EQ(a->Items.size(), 1u);
}

TEST_F(CommandModel, BarNamesNeverFailToBuild)
{
    // A bar's object name is its title without spaces. A title that starts with a digit, contains
    // "!" or is empty falls back to "Toolbar" and the bar's index, so "3D Tools" at index 1
    // becomes "Toolbar1".
    for (const char* name : {"Draw", "3D Tools", "Draw!", "", "Main Menu", "Status Bar"})
        gui.NewToolbarDef(name);
    EXPECT_EQ(gui.BarObjectName(0), "Draw");
    EXPECT_EQ(gui.BarObjectName(1), "Toolbar1");
    EXPECT_EQ(gui.BarObjectName(2), "Toolbar2");
    EXPECT_EQ(gui.BarObjectName(3), "Toolbar3");
    EXPECT_EQ(gui.BarObjectName(4), "MainMenu");
    EXPECT_EQ(gui.BarObjectName(5), "StatusBar");
    // Six bars have the indices 0 to 5; index 6 is one past the end and gives null.
    EXPECT_EQ(gui.AddInstance(6, gui.NewCommand("x", 1, 0, nullptr), false), nullptr);
}

TEST_F(CommandModel, BlockAndMacroFilesBecomeCommandsOnce)
{
    FakeBlockDlg blocks;
    // The files are listed before the dialog is set, because setting it already creates the
    // commands; no separate sync is called before the lookup.
    blocks.Files = {"/home/u/blocks/door.qvb", "/home/u/blocks/Window.qvb"};
    gui.SetBlockDialog(&blocks);
    auto* door = dynamic_cast<TToolCommand*>(gui.FindCommand("door.qvb"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->ID, 128);
    EXPECT_EQ(door->Category, 11);
    EXPECT_EQ(door->ToolKind, 3);
    EXPECT_EQ(door->ToolClass, "/home/u/blocks/door.qvb");
    ASSERT_NE(door->Glyph, nullptr);

    // The command is matched by file name without its folder, so the door command is kept and only
    // its path changes. The count stays at two because a file that has left the list, Window.qvb,
    // does not lose its command.
    blocks.Files = {"/other/door.qvb"};
    gui.SyncBlockCommands();
    EXPECT_EQ(gui.Commands().size(), 2u);
    EXPECT_EQ(door->ToolClass, "/other/door.qvb");

    FakeMacroDlg macros;
    macros.Files = {"/m/tidy.qvm"};
    gui.SetMacroDialog(&macros);
    auto* tidy = dynamic_cast<TQVFileNameCommand*>(gui.FindCommand("tidy.qvm"));
    ASSERT_NE(tidy, nullptr);
    EXPECT_EQ(tidy->ID, 119);
    EXPECT_EQ(tidy->Category, 10);
    EXPECT_EQ(tidy->FileName, "/m/tidy.qvm");
}

TEST_F(CommandModel, PluginListsFollowTheLoadedPlugins)
{
    FakePluginDlg plugins;
    plugins.Plugins = {{"alpha", {"One"}}, {"beta", {"A", "B"}}, {"gamma", {"X", "Y", "Z"}}};
    gui.SetPluginDialog(&plugins);
    gui.SyncPluginCommands();
    EXPECT_EQ(MemberNames(gui.FindCommand("gamma")), (std::vector<std::string>{"X", "Y", "Z"}));
    // Param is the plug-in's place times 1000 plus the verb's place, both from one: Y is the
    // second verb of the third plug-in, 3 * 1000 + 2.
    EXPECT_EQ(gui.FindCommand("Y")->Param, 3002);
    EXPECT_EQ(gui.FindCommand("One")->Param, 1001);
    EXPECT_EQ(gui.FindCommand("gamma")->ID, 180);
    EXPECT_EQ(gui.FindCommand("gamma")->Category, 12);

    // A verb that is gone loses its command; a plug-in that is gone its list and verbs.
    plugins.Plugins = {{"gamma", {"X", "Z"}}};
    gui.SyncPluginCommands();
    EXPECT_EQ(gui.FindCommand("alpha"), nullptr);
    EXPECT_EQ(gui.FindCommand("One"), nullptr);
    EXPECT_EQ(gui.FindCommand("Y"), nullptr);
    // Surviving verbs are renumbered: gamma is now the first plug-in and Z its second verb, so
    // Param falls from 3003 to 1002.
    EXPECT_EQ(gui.FindCommand("Z")->Param, 1002);

    // Lists are matched by their exact name.
    plugins.Plugins = {{"Gamma", {"X"}}};
    gui.SyncPluginCommands();
    EXPECT_EQ(gui.FindCommand("gamma"), nullptr);
    EXPECT_NE(gui.FindCommand("Gamma"), nullptr);
}

TEST_F(CommandModel, PluginSyncNeverDeletesOrHijacksOtherCommands)
{
    gui.CreateDefaultGUI();
    FakePluginDlg plugins;
    plugins.Plugins = {{"tools", {"Draw"}}};
    gui.SetPluginDialog(&plugins);
    gui.SyncPluginCommands();

    // The user put "Save" into the plug-in's list.
    auto* list = dynamic_cast<TCommandList*>(gui.FindCommand("tools"));
    TQuarvCommand* save = gui.FindCommand("Save");
    list->AddCommand(save, false);
    plugins.Plugins.clear();
    gui.SyncPluginCommands();
    // The sync removes the plug-in's list but not a member the user added: Save is the same
    // object, still third in File, with its Param untouched.
    EXPECT_EQ(gui.FindCommand("tools"), nullptr);
    EXPECT_EQ(gui.FindCommand("Save"), save);
    EXPECT_EQ(MemberNames(gui.FindCommand("File"))[2], "Save");
    EXPECT_EQ(save->Param, 0);

    // A verb named like an existing command re-uses it: its Param is the
    // verb's, and no second command of that name is made.
    const size_t commands = gui.Commands().size();
    plugins.Plugins = {{"files", {"Open", "Save"}}};
    gui.SyncPluginCommands();
    EXPECT_EQ(save->Param, 1002);
    EXPECT_EQ(gui.FindCommand("Open")->Param, 1001);
    EXPECT_EQ(gui.Commands().size(), commands + 1); // the list "files"
    auto* files = dynamic_cast<TCommandList*>(gui.FindCommand("files"));
    ASSERT_NE(files, nullptr);
    // Re-used commands are not put into the plug-in's list, so it exists but stays empty.
    EXPECT_TRUE(files->Commands.empty());
    // A verb another plug-in has already: the one command, numbered for the later plug-in.
    plugins.Plugins = {{"first", {"Shared"}}, {"second", {"Shared", "Own"}}};
    gui.SyncPluginCommands();
    EXPECT_EQ(MemberNames(gui.FindCommand("first")), (std::vector<std::string>{"Shared"}));
    EXPECT_EQ(MemberNames(gui.FindCommand("second")), (std::vector<std::string>{"Own"}));
    // Shared stays in the first plug-in's list but carries the later number, 2001, so running it
    // calls the second plug-in's first verb, {1, 0}.
    EXPECT_EQ(gui.FindCommand("Shared")->Param, 2001);
    gui.FindCommand("Shared")->Execute(nullptr);
    EXPECT_EQ(plugins.Verbs, (std::vector<std::pair<int, int>>{{1, 0}}));

    // Past the 999th verb there is no number left: no command.
    std::vector<std::string> many;
    for (int i = 0; i < 1001; ++i)
        many.push_back("v" + std::to_string(i));
    plugins.Plugins = {{"many", many}};
    gui.SyncPluginCommands();
    EXPECT_EQ(gui.FindCommand("many")->Instances.size(), 0u);
    EXPECT_EQ(MemberNames(gui.FindCommand("many")).size(), 999u);
    // v998 is the 999th verb and gets 1000 + 999. The next would get 2000, which already belongs
    // to the range of a second plug-in.
    EXPECT_EQ(gui.FindCommand("v998")->Param, 1999);
    EXPECT_EQ(gui.FindCommand("v999"), nullptr);
}

} // namespace
} // namespace orvane::test
