// The file commands with scripted dialogs in a temporary folder: the
// extension rules, the save-changes question, the overwrite question on
// every save path, a failed open that keeps the drawing and its name, exit,
// print, import, and the block name of the make-block command.

#include "drawing/Quarvel.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "tests/support/RecordingDxf.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedDrawingDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvane {
namespace {

using test::TDrawingDialogsOverride;
using test::TScriptedDialogs;
using test::TScriptedDrawingDialogs;
using test::TShellOverride;

class BlockRecordingQuarvel : public TQuarvel {
public:
    std::vector<TCommandCall> Recorded;

protected:
    void RunCommandOperation(const TCommandCall& call, const std::function<void()>&) override
    {
        Recorded.push_back(call);
    }
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileCommandsTest : public ::testing::Test {
protected:
    FileCommandsTest()
    {
        q.SetOnFileNameChange([this](QObject*) { ++nameChanges; });
        nameChanges = 0;
        q.Updated = false;
    }

    std::string Path(const std::string& name) const { return (dir.path() + "/" + QString::fromStdString(name)).toStdString(); }

    void AddLine()
    {
        q.Model().AppendFigure(
            TLine::CreateTwoPoint(1, 10, 10, 50, 40, 0, clBlack, 0, q.LayerAt(0), true, &q.Model()));
        q.Updated = true;
    }

    // The last message box's text ("" when none).
    std::string LastMessage() const
    {
        for (auto it = dialogs->Calls().rbegin(); it != dialogs->Calls().rend(); ++it)
            if (it->Kind == TScriptedDialogs::dkMessage)
                return it->Text;
        return {};
    }

    void TearDown() override
    {
        EXPECT_EQ(dialogs->Unexpected(), 0);
        EXPECT_EQ(dialogs->Pending(), 0u);
        EXPECT_EQ(drawingDialogs->Unexpected(), 0);
        EXPECT_EQ(drawingDialogs->Pending(), 0u);
    }

    QTemporaryDir dir;
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride drawingDialogs;
    TShellOverride shell;
    TQuarvel q;
    int nameChanges = 0;
};

TEST_F(FileCommandsTest, UnnamedUntilSavedUnderAName)
{
    EXPECT_TRUE(q.IsUnNamed());
    EXPECT_EQ(q.ActiveFile().rfind("Drawing", 0), 0u);
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("a"));
    AddLine();
    q.CmdSaveDrawing();
    EXPECT_EQ(q.ActiveFile(), Path("a.qvd"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("a.qvd"))));
    EXPECT_FALSE(q.IsUnNamed());
    EXPECT_FALSE(q.Updated);
    EXPECT_EQ(nameChanges, 1);
    // The dialog came up with the component's title and filter, preset with the name.
    ASSERT_EQ(drawingDialogs->Calls().size(), 1u);
    const TFileDialogRequest& asked = drawingDialogs->Calls()[0].Request;
    EXPECT_EQ(asked.Title, q.SaveDialogTitle);
    EXPECT_EQ(asked.Filter, q.SaveDialogFilter);
    EXPECT_EQ(asked.FileName.rfind("Drawing", 0), 0u);

    // A named drawing saves at once, asking nothing.
    AddLine();
    q.CmdSaveDrawing();
    EXPECT_FALSE(q.Updated);
    EXPECT_EQ(drawingDialogs->Calls().size(), 1u);

    // Save As always asks; a name with another extension keeps it.
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("b.drw"));
    q.CmdSaveAsDrawing();
    EXPECT_EQ(q.ActiveFile(), Path("b.drw"));
    EXPECT_EQ(drawingDialogs->Calls().back().Request.FileName, Path("a.qvd"));
}

TEST_F(FileCommandsTest, SavingOverAnExistingFileAsksFirst)
{
    writeAll(Path("old.qvd"), "keep me");
    AddLine();
    // No: nothing written, name and modified flag kept.
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("old.qvd"));
    dialogs->AnswerMessage(IDNO);
    const std::string name = q.ActiveFile();
    q.CmdSaveAsDrawing();
    EXPECT_EQ(LastMessage(), "old.qvd already exists.Do you want to overwrite the file?");
    EXPECT_EQ(readAll(Path("old.qvd")), "keep me");
    EXPECT_EQ(q.ActiveFile(), name);
    EXPECT_TRUE(q.Updated);
    // Yes: written.
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("old.qvd"));
    dialogs->AnswerMessage(IDYES);
    q.CmdSaveAsDrawing();
    EXPECT_NE(readAll(Path("old.qvd")), "keep me");
    EXPECT_EQ(q.ActiveFile(), Path("old.qvd"));
    EXPECT_FALSE(q.Updated);
    // A cancelled dialog changes nothing.
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
    q.CmdSaveAsDrawing();
    EXPECT_EQ(q.ActiveFile(), Path("old.qvd"));
}

// Each metafile under its own name: the first entry writes an enhanced
// metafile as .emf, the last a Windows metafile (placeable key first) as
// .wmf; either entry keeps a typed name of the other kind and writes what
// that name says.
TEST_F(FileCommandsTest, ExportNamesFollowTheChosenKind)
{
    AddLine();
    const std::string emf = std::string("\x01\x00\x00\x00", 4), wmf = "\xD7\xCD\xC6\x9A";
    struct Case {
        std::string chosen;
        int filter;
        std::string written;
        std::string starts; // the file's first four bytes
    } cases[] = {
        {"a.EMF", 1, "a.EMF", emf},
        {"a.txt", 1, "a.txt.emf", emf},
        {"b", 1, "b.emf", emf},
        {"c.Wmf", 1, "c.Wmf", wmf},
        {"d", 4, "d.wmf", wmf},
        {"e.emf", 4, "e.emf", emf},
        {"pic", 2, "pic.bmp", "BM"},
        {"pic.Bmp", 2, "pic.Bmp", "BM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path(c.chosen), c.filter);
        q.CmdExportAs();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(Path(c.written))));
        EXPECT_EQ(readAll(Path(c.written)).substr(0, c.starts.size()), c.starts);
    }
    EXPECT_EQ(drawingDialogs->Calls().back().Request.Filter,
              "Enhanced Meta File (*.emf)|*.EMF|Windows Bitmap (*.bmp)|*.BMP|Autocad Exchange Format (*.dxf)|*.DXF|"
              "Windows Meta File (*.wmf)|*.WMF");
    // Exporting over an existing file asks; No writes nothing.
    writeAll(Path("x.emf"), "keep");
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("x.emf"), 1);
    dialogs->AnswerMessage(IDNO);
    q.CmdExportAs();
    EXPECT_EQ(readAll(Path("x.emf")), "keep");
    // The drawing's own name and state are not the export's.
    EXPECT_TRUE(q.IsUnNamed());
    EXPECT_TRUE(q.Updated);
}

TEST_F(FileCommandsTest, NewDrawingAsksAboutChanges)
{
    // No changes: cleared at once.
    EXPECT_TRUE(q.CmdNewDrawing());
    EXPECT_TRUE(dialogs->Calls().empty());

    // Cancel keeps everything and answers false.
    AddLine();
    q.NewLayer("extra");
    const std::string name = q.ActiveFile();
    dialogs->AnswerMessage(IDCANCEL);
    EXPECT_FALSE(q.CmdNewDrawing());
    EXPECT_EQ(LastMessage(), "Do you want to save the changes to " + name + "?");
    EXPECT_EQ(q.FigureCount(), 1);
    EXPECT_TRUE(q.Updated);
    EXPECT_EQ(q.ActiveFile(), name);

    // No clears without saving: figures, user layers, owner data; a new name.
    q.SetCustomStream(3, "abc");
    dialogs->AnswerMessage(IDNO);
    const int changes = nameChanges;
    EXPECT_TRUE(q.CmdNewDrawing());
    EXPECT_EQ(q.FigureCount(), 0);
    EXPECT_EQ(q.LayerCount(), 1);
    EXPECT_FALSE(q.CustomStream);
    EXPECT_FALSE(q.Updated);
    EXPECT_NE(q.ActiveFile(), name);
    EXPECT_TRUE(q.IsUnNamed());
    EXPECT_EQ(nameChanges, changes + 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileCommandsTest, YesSavesAnUnnamedDrawingThroughTheDialogAskingBeforeOverwriting)
{
    writeAll(Path("there.qvd"), "keep me");
    AddLine();
    // Yes, the dialog names an existing file, overwrite refused: abandoned.
    dialogs->AnswerMessage(IDYES);
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("there"));
    dialogs->AnswerMessage(IDNO);
    EXPECT_FALSE(q.CmdNewDrawing());
    EXPECT_EQ(LastMessage(), "there.qvd already exists.Do you want to overwrite the file?");
    EXPECT_EQ(readAll(Path("there.qvd")), "keep me");
    EXPECT_EQ(q.FigureCount(), 1);
    // Cancel in the dialog abandons.
    dialogs->AnswerMessage(IDYES);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
    EXPECT_FALSE(q.CmdNewDrawing());
    EXPECT_EQ(q.FigureCount(), 1);
    // Overwrite agreed: saved, then cleared.
    dialogs->AnswerMessage(IDYES);
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddSave, Path("there"));
    dialogs->AnswerMessage(IDYES);
    EXPECT_TRUE(q.CmdNewDrawing());
    EXPECT_NE(readAll(Path("there.qvd")), "keep me");
    EXPECT_EQ(q.FigureCount(), 0);

    // A named drawing is saved to its own file.
    TQuarvel other;
    ASSERT_TRUE(other.LoadFromFile(Path("there.qvd")));
    EXPECT_EQ(other.FigureCount(), 1);
}

TEST_F(FileCommandsTest, OpenTakesTheNameOnlyAfterALoad)
{
    AddLine();
    q.SaveToFile(Path("one.qvd"));
    writeAll(Path("bad.qvd"), "not a drawing at all");

    TQuarvel target;
    int changes = 0;
    target.SetOnFileNameChange([&](QObject*) { ++changes; });
    changes = 0;
    const std::string name = target.ActiveFile();
    target.Model().AppendFigure(
        TLine::CreateTwoPoint(1, 0, 0, 5, 5, 0, clBlack, 0, target.LayerAt(0), true, &target.Model()));
    target.Model().AppendFigure(
        TLine::CreateTwoPoint(1, 0, 0, 6, 6, 0, clBlack, 0, target.LayerAt(0), true, &target.Model()));
    target.Updated = false;

    // A damaged file: its message, drawing and name kept.
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, Path("bad.qvd"));
    dialogs->AnswerMessage(IDOK);
    target.CmdOpenDrawing();
    EXPECT_EQ(target.FigureCount(), 2);
    EXPECT_EQ(target.ActiveFile(), name);
    EXPECT_EQ(changes, 0);
    // A missing file: the error goes to the caller, the name stays.
    EXPECT_THROW(target.CmdOpenDrawingFile(Path("missing.qvd")), std::exception);
    EXPECT_EQ(target.ActiveFile(), name);
    // A cancelled dialog: nothing.
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddOpen);
    target.CmdOpenDrawing();
    EXPECT_EQ(target.FigureCount(), 2);

    // A good file: loaded, named, unmodified.
    drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, Path("one.qvd"));
    target.CmdOpenDrawing();
    EXPECT_EQ(target.FigureCount(), 1);
    EXPECT_EQ(target.ActiveFile(), Path("one.qvd"));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(target.Updated);
    const TFileDialogRequest& asked = drawingDialogs->Calls().back().Request;
    EXPECT_EQ(asked.Title, target.OpenDialogTitle);
    EXPECT_EQ(asked.Filter, target.OpenDialogFilter);

    // With changes, Cancel in the question keeps the drawing.
    target.Updated = true;
    dialogs->AnswerMessage(IDCANCEL);
    target.CmdOpenDrawingFile(Path("one.qvd"));
    EXPECT_TRUE(target.Updated);
    // Yes on a named drawing saves it before the other is opened.
    dialogs->AnswerMessage(IDYES);
    target.CmdOpenDrawingFile(Path("one.qvd"));
    EXPECT_FALSE(target.Updated);
}

TEST_F(FileCommandsTest, ExitAsksWithItsOwnWording)
{
    EXPECT_TRUE(q.ExitApplication());
    EXPECT_EQ(shell->Terminated, 1);
    AddLine();
    dialogs->AnswerMessage(IDCANCEL);
    EXPECT_FALSE(q.ExitApplication());
    EXPECT_EQ(LastMessage(), "Do you want to save the changes to " + q.ActiveFile() + " before exit?");
    EXPECT_EQ(shell->Terminated, 1);
    // Cancelling the save dialog is a cancel too.
    dialogs->AnswerMessage(IDYES);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
    EXPECT_FALSE(q.ExitApplication());
    EXPECT_EQ(shell->Terminated, 1);
    dialogs->AnswerMessage(IDNO);
    EXPECT_TRUE(q.ExitApplication());
    EXPECT_EQ(shell->Terminated, 2);
}

TEST_F(FileCommandsTest, PrintAndImportAskTheirDialogsFirst)
{
    // Cancelled dialogs print and import nothing.
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddPrint);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddPrint);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddPrint);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddOpen);
    q.CmdPrintDrawing();
    q.CmdPrintDrawingAsWmf();
    q.CmdTestPrinter();
    q.CmdImportDxf();
    ASSERT_EQ(drawingDialogs->Calls().size(), 4u);
    EXPECT_EQ(drawingDialogs->Calls()[3].Request.Filter, "Orvane File (*.qvd)|*.QVD|AutoCad DXF File (*.dxf)|*.DXF");
    EXPECT_EQ(q.FigureCount(), 0);
    EXPECT_FALSE(q.Updated);
}

// Which importer a file goes to: the DXF import (the recorded reader is
// asked to load it) or the import of another drawing.
class ImportChoiceTest : public FileCommandsTest {
protected:
    bool WentToDxf(const std::string& file) const
    {
        return std::find(log->Calls.begin(), log->Calls.end(), "Create " + file) != log->Calls.end();
    }
    std::shared_ptr<test::TRecordingDXF::TLog> log = std::make_shared<test::TRecordingDXF::TLog>();
    test::TFormatOverride registered{test::TRecordingDXF::Format(log)};
};

TEST_F(ImportChoiceTest, TheNameSaysTheKindBeforeTheFilter)
{
    struct Case {
        const char* Name;
        int Filter;
        bool Dxf;
    };
    const Case cases[] = {
        {"plan.dxf", 1, true},    // a DXF picked while the dialog showed drawings
        {"plan.DXF", 1, true},    {"plan.dxf", 2, true},  {"other.qvd", 2, false}, {"other.QVD", 1, false},
        {"plan", 2, true},        // no extension: the filter decides
        {"plan", 1, false},       {"plan.txt", 3, false}, {"dir.dxf/plan", 1, false},
    };
    for (const Case& c : cases) {
        log->Calls.clear();
        drawingDialogs->AnswerFile(TScriptedDrawingDialogs::ddOpen, Path(c.Name), c.Filter);
        // The recorded reader brings no figure in, which the import says.
        if (c.Dxf)
            dialogs->AnswerMessage(IDOK);
        q.CmdImportDxf();
        EXPECT_EQ(WentToDxf(Path(c.Name)), c.Dxf) << c.Name << " under filter " << c.Filter;
        if (c.Dxf) {
            EXPECT_EQ(LastMessage(), SDXFNothingImported);
        }
    }
    EXPECT_EQ(q.FigureCount(), 0);
}

TEST_F(ImportChoiceTest, TheTypedImportTakesTheRestOfTheLineAsTheName)
{
    q.LastX = 3;
    q.LastY = 4;
    struct Case {
        std::string Text, Imported;
    };
    const Case cases[] = {
        {"IMPORT " + Path("plan.dxf"), Path("plan.dxf")},
        {"import   " + Path("my plan, 2.dxf") + "  ", Path("my plan, 2.dxf")},
        {"Import \"" + Path("quoted plan.dxf") + "\"", Path("quoted plan.dxf")},
    };
    for (const Case& c : cases) {
        log->Calls.clear();
        dialogs->AnswerMessage(IDOK);
        q.ExecuteVerbalCommand(c.Text);
        EXPECT_TRUE(WentToDxf(c.Imported)) << c.Text;
        EXPECT_EQ(LastMessage(), SDXFNothingImported);
    }
    // A drawing goes to the drawing import, which says nothing of a missing file.
    log->Calls.clear();
    q.ExecuteVerbalCommand("IMPORT " + Path("other.qvd"));
    EXPECT_TRUE(log->Calls.empty());
    // No name: the count message, nothing read.
    dialogs->AnswerMessage(IDOK);
    q.ExecuteVerbalCommand("IMPORT   ");
    EXPECT_EQ(LastMessage(), "Wrong Parameter count for the command");
    EXPECT_TRUE(log->Calls.empty());
    // The name is no coordinate.
    EXPECT_EQ(q.LastX, 3);
    EXPECT_EQ(q.LastY, 4);
}

TEST_F(FileCommandsTest, TheNumberedFileCommandsReachTheirDialogs)
{
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddOpen);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
    drawingDialogs->AnswerCancel(TScriptedDrawingDialogs::ddSave);
    for (int id : {2, 3, 4, 9})
        q.ExecuteTBCommand(id);
    EXPECT_EQ(drawingDialogs->Calls().size(), 4u);
}

class BlockNameTest : public FileCommandsTest {
protected:
    BlockNameTest()
    {
        previous = TSettings::SettingsFile();
        TSettings::SetSettingsFile(Path("settings.ini"));
        WriteRegistryString("BlockDir", Path(""));
    }
    ~BlockNameTest() override { TSettings::SetSettingsFile(previous); }
    std::string previous;
};

TEST_F(BlockNameTest, OnlyOnePlainNameInTheBlocksFolder)
{
    BlockRecordingQuarvel b;
    dialogs->AnswerText(TScriptedDialogs::dkInput, "door");
    b.ExecuteTBCommand(59);
    ASSERT_EQ(b.Recorded.size(), 1u);
    EXPECT_EQ(b.Recorded[0], (TCommandCall{"MakeSelectionBlock", {Path("door.qvb")}}));
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Make Block");
    EXPECT_EQ(dialogs->Calls()[0].Text, "Block Name");

    for (const char* name : {"../x", "a/b", ""}) {
        SCOPED_TRACE(name);
        dialogs->AnswerText(TScriptedDialogs::dkInput, name);
        dialogs->AnswerMessage(IDOK);
        b.ExecuteTBCommand(59);
        EXPECT_EQ(b.Recorded.size(), 1u);
        EXPECT_EQ(dialogs->Calls().back().Kind, TScriptedDialogs::dkMessage);
        EXPECT_EQ(dialogs->Calls().back().Caption, "Make Block");
    }
    // Cancelled: nothing, no message.
    dialogs->AnswerCancel(TScriptedDialogs::dkInput);
    b.ExecuteTBCommand(59);
    EXPECT_EQ(b.Recorded.size(), 1u);
    EXPECT_EQ(dialogs->Calls().back().Kind, TScriptedDialogs::dkInput);
}

} // namespace
} // namespace orvane
