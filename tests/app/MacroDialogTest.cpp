// The macro dialog without its window: the folder and its setting, the
// macro files by name, and runs of macro text on its drawing.

#include "app/MacroDialog.h"

#include "drawing/Quarvel.h"
#include "macro/DrawingBindings.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// Each test gets its own temporary folder, and the fixture's constructor points the settings at an
// ini file in it; the destructor sets the path back to empty. Scripted dialogs are in force for
// the life of the fixture, so a test queues the answer to a message before the run and reads the
// message back from the recorded calls. The tests set a folder or a drawing on the dialog first,
// then list files or run macro text.
struct MacroDialog : ::testing::Test {
    MacroDialog() { TSettings::SetSettingsFile(dir.filePath("settings.ini").toStdString()); }
    ~MacroDialog() override { TSettings::SetSettingsFile({}); }

    void touch(const QString& name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    // Must stand before inForce, whose initialiser assigns it; declared after, its own nullptr
    // would overwrite the pointer.
    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride inForce{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
    // Declared before the dialog, so it is destroyed after the dialog that was given its address.
    TQuarvel drawing;
    TMacroDialog dialog;
};

TEST_F(MacroDialog, FolderEndsInASlashAndIsRemembered)
{
    dialog.SetMacroDirectory(dir.path().toStdString());
    EXPECT_EQ(dialog.MacroDirectory(), dir.path().toStdString() + "/");
    std::string stored;
    ReadRegistryString("MacroDir", stored);
    EXPECT_EQ(stored, dialog.MacroDirectory());
    // Empty is kept as empty and not written.
    dialog.SetMacroDirectory("");
    EXPECT_EQ(dialog.MacroDirectory(), "");
    ReadRegistryString("MacroDir", stored);
    EXPECT_EQ(stored, dir.path().toStdString() + "/");
    EXPECT_TRUE(dialog.MacroFiles().empty());
}

TEST_F(MacroDialog, MacroFilesAreListedByName)
{
    for (const char* name : {"b.cmf", "a.cmf", "c.txt", "C.cmf"})
        touch(name);
    dialog.SetMacroDirectory(dir.path().toStdString());
    const std::string folder = dialog.MacroDirectory();
    // The order goes by character code, so "C" (67) comes before "a" (97); c.txt is left out for
    // its extension.
    EXPECT_EQ(dialog.MacroFiles(), (std::vector<std::string>{folder + "C.cmf", folder + "a.cmf", folder + "b.cmf"}));
    // A folder that does not exist lists nothing.
    dialog.SetMacroDirectory(dir.filePath("none").toStdString());
    EXPECT_TRUE(dialog.MacroFiles().empty());
}

TEST_F(MacroDialog, RunsOnItsDrawingAndLetsGoAfterwards)
{
    dialog.SetCadControl(&drawing);
    // With 1 as the first argument the text is not run, and the count stays at the one layer a new
    // drawing has.
    dialog.RunText(1, "begin NewLayer('Not run') end.");
    EXPECT_EQ(drawing.LayerCount(), 1);
    dialog.RunText(0, "begin NewLayer('Run') end.");
    EXPECT_EQ(drawing.LayerCount(), 2);
    EXPECT_EQ(ScriptTarget(), nullptr);
    // "Self" is the dialog's script component.
    EXPECT_TRUE(dialog.RunScript("begin Self.Tag := 5 end."));
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(MacroDialog, ErrorsAreShownAndTheTargetIsReset)
{
    dialog.SetCadControl(&drawing);
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"", "Syntax error in  (1): \r\nError in declaration block."},
        {"begin\nNewLayer('x');\nFigureSetPenColor(0, 1, 2)\nend.", "Syntax error in  (3): "},
        {"var X: Integer;\nbegin\nX := 1;\nSetPointArray(-1, 0, 0)\nend.", "Point index out of range (line 4)"},
    };
    for (const Case& c : cases) {
        dialogs->AnswerMessage(IDOK);
        EXPECT_FALSE(dialog.RunScript(c.Text)) << c.Text;
        ASSERT_FALSE(dialogs->Calls().empty());
        // rfind from position 0 tests for a prefix, so the second case fixes the line number, 3,
        // and leaves the rest of the message open.
        EXPECT_EQ(dialogs->Calls().back().Text.rfind(c.Message, 0), 0u) << dialogs->Calls().back().Text;
        EXPECT_EQ(ScriptTarget(), nullptr);
        EXPECT_FALSE(dialog.Running());
    }
    EXPECT_EQ(drawing.LayerCount(), 1); // the macro with the typo did nothing
    // Without a drawing a routine says so.
    dialog.SetCadControl(nullptr);
    dialogs->AnswerMessage(IDOK);
    EXPECT_FALSE(dialog.RunScript("begin\nZoomIn\nend."));
    EXPECT_EQ(dialogs->Calls().back().Text, "No drawing for the macro (line 2)");
}

TEST_F(MacroDialog, AMissingFileIsReported)
{
    dialogs->AnswerMessage(IDOK);
    EXPECT_FALSE(dialog.RunScriptFile(dir.filePath("none.cmf").toStdString()));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

} // namespace
} // namespace orvane::test
