// The macro editor with real keys and clicks: indent and Tab, the macro
// list of a folder, new, save, delete and run, and what the status bar shows.
#include "MacroLibTestSupport.h"

#include "macro/MacroEditor.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <fstream>
#include <sstream>

using namespace orvane;
using namespace orvane::test;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MacroEditor : ::testing::Test {
    QTemporaryDir dir;
    // Owned by the override declared next, which takes it in a unique_ptr; this raw pointer only
    // serves to queue answers and read calls. The order of the members matters: the override's
    // initializer reads this one, and the form, declared last, is destroyed before the dialogs and
    // the folder.
    TScriptedDialogs* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    TMacroForm form;

    std::string Folder() const { return dir.path().toStdString() + "/"; }
    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps a "\r\n" in the text as it is. The temporary stream closes at the end
        // of the statement, so the file is complete before Open reads the folder.
        std::ofstream(Folder() + name, std::ios::binary) << text;
    }
    void Open()
    {
        form.SetMacroFolder(dir.path().toStdString());
        form.RefreshMacroList();
        form.LoadFirstMacro();
    }
};

TEST_F(MacroEditor, EnterKeepsTheIndentAndTabTypesTwoBlanks)
{
    form.show();
    TPasMemo* editor = form.Editor();
    editor->setFocus();
    QTest::keyClicks(editor, "    begin");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, "y");
    // Return repeats the four blanks of the line above, and Tab puts two blanks between x and y
    // instead of a tab character.
    EXPECT_EQ(editor->toPlainText().toStdString(), "    begin\n    x  y");
    // The caret: column and line.
    EXPECT_EQ(form.Panel(0)->text().toStdString(), "Col");
    // Both numbers count from one: four blanks, x, two blanks and y are eight characters, so the
    // caret is at column 9.
    EXPECT_EQ(form.Panel(1)->text().toStdString(), "9");
    EXPECT_EQ(form.Panel(2)->text().toStdString(), "Line");
    EXPECT_EQ(form.Panel(3)->text().toStdString(), "2");
}

TEST_F(MacroEditor, WebAddressesAreUnderlined)
{
    form.Editor()->setPlainText("{ see https://example.org/x }");
    const QTextBlock block = form.Editor()->document()->firstBlock();
    bool underlined = false;
    // The highlight lives in the layout's format ranges, not in the text itself. "{ see " is six
    // characters long, so the address must have an underlined range starting at 6.
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        underlined |= r.start == 6 && r.format.fontUnderline();
    EXPECT_TRUE(underlined);
}

TEST_F(MacroEditor, TheFolderIsListedAndItsFirstMacroLoaded)
{
    // Written in reverse order, so that the sorted list cannot come from the order of creation;
    // notes.txt has to stay out of the count.
    Write("b.cmf", "begin end.");
    Write("a.cmf", "{a}\r\nbegin end.");
    Write("notes.txt", "x");
    Open();
    ASSERT_EQ(form.MacroList()->count(), 2);
    EXPECT_EQ(form.MacroList()->itemText(0).toStdString(), "a");
    EXPECT_EQ(form.MacroList()->itemText(1).toStdString(), "b");
    EXPECT_EQ(form.CurrentMacro(), "a");
    EXPECT_EQ(form.Editor()->toPlainText().toStdString(), "{a}\nbegin end.");
    // Edited and saved: the current macro's file.
    form.Editor()->setPlainText("begin Result := 1 end.");
    QTest::mouseClick(form.Button(2), Qt::LeftButton);
    // Saving ends the last line with "\r\n" though the editor's text had no line break.
    EXPECT_EQ(ReadAll(Folder() + "a.cmf"), "begin Result := 1 end.\r\n");
}

TEST_F(MacroEditor, DeletingAsksFirst)
{
    Write("a.cmf", "begin end.");
    Write("b.cmf", "begin end.");
    Open();
    scripted->AnswerMessage(IDCANCEL);
    QTest::mouseClick(form.Button(3), Qt::LeftButton);
    EXPECT_EQ(scripted->Calls().back().Text, "The macro a will be deleted");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Folder() + "a.cmf")));
    scripted->AnswerMessage(IDOK);
    QTest::mouseClick(form.Button(3), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Folder() + "a.cmf")));
    EXPECT_EQ(form.MacroList()->count(), 1);
    // With a gone, the macro that is left becomes the current one.
    EXPECT_EQ(form.CurrentMacro(), "b");
}

TEST_F(MacroEditor, ANewMacroNeverEmptiesAnotherSilentlyNorLeavesTheFolder)
{
    Write("Macro1.cmf", "begin Result := 7 end.");
    Open();
    // A taken name: asked, and No keeps the file.
    scripted->AnswerText(TScriptedDialogs::dkInput, "Macro1");
    scripted->AnswerMessage(IDNO);
    QTest::mouseClick(form.Button(0), Qt::LeftButton);
    EXPECT_EQ(scripted->Calls().back().Kind, TScriptedDialogs::dkMessage);
    EXPECT_EQ(ReadAll(Folder() + "Macro1.cmf"), "begin Result := 7 end.");
    // Names that would reach another folder are refused.
    for (const char* name : {"../up", "sub/x", ".."}) {
        scripted->AnswerText(TScriptedDialogs::dkInput, name);
        QTest::mouseClick(form.Button(0), Qt::LeftButton);
        EXPECT_NE(scripted->Calls().back().Text.find("cannot name a macro"), std::string::npos) << name;
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/../up.cmf"));
    // A free name: an empty file, selected.
    scripted->AnswerText(TScriptedDialogs::dkInput, "Fresh");
    QTest::mouseClick(form.Button(0), Qt::LeftButton);
    EXPECT_EQ(ReadAll(Folder() + "Fresh.cmf"), "");
    EXPECT_EQ(form.CurrentMacro(), "Fresh");
    EXPECT_EQ(form.MacroList()->currentText().toStdString(), "Fresh");
    // Cancel makes nothing.
    scripted->AnswerCancel(TScriptedDialogs::dkInput);
    QTest::mouseClick(form.Button(0), Qt::LeftButton);
    EXPECT_EQ(form.MacroList()->count(), 2);
}

TEST_F(MacroEditor, RunShowsErrorsOnTheirLineAndIsOffWhileRunning)
{
    TMacroComp comp;
    bool enabledDuringRun = true;
    form.RunHook = [&](const std::string& text) {
        // Read inside the hook, while the click is still being handled. The flag starts as true,
        // so a hook that never ran would fail the check too.
        enabledDuringRun = form.Button(4)->isEnabled();
        comp.Script().SetText(text);
        comp.Prepare("Self", &comp);
        comp.Run();
    };
    form.Editor()->setPlainText("");
    QTest::mouseClick(form.Button(4), Qt::LeftButton);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(form.Button(4)->isEnabled());
    ASSERT_FALSE(scripted->Calls().empty());
    EXPECT_NE(scripted->Calls().back().Text.find("Error in declaration block"), std::string::npos)
        << scripted->Calls().back().Text;
    form.Editor()->setPlainText("var n: Integer;\nbegin\n  n := 1 div 0;\nend.");
    QTest::mouseClick(form.Button(4), Qt::LeftButton);
    EXPECT_EQ(form.Editor()->textCursor().blockNumber(), 2);
    EXPECT_EQ(form.Panel(3)->text().toStdString(), "3");
}

// The editor with a macro in it, drawn and kept as a picture.
TEST_F(MacroEditor, TheEditorIsDrawnWithItsMacro)
{
    Write("Rectangle.cmf", "{ draws a rectangle }\r\nbegin\r\n  Result := 1;\r\nend.\r\n");
    Open();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    const QImage image = form.grab().toImage();
    const QString folder = QCoreApplication::applicationDirPath() + "/../../test-artifacts";
    QDir().mkpath(folder);
    image.save(folder + "/macro-editor.png");
    // The editor's geometry is relative to its parent widget; mapped to the form, it indexes the
    // grabbed picture.
    const QRect text = form.Editor()->geometry().translated(form.Editor()->parentWidget()->mapTo(&form, QPoint(0, 0)));
    int ink = 0;
    // Counts pixels darker than mid grey in the top 40 rows of the editor, which shows that text
    // was drawn without depending on a font's exact shapes.
    for (int y = text.top(); y < text.top() + 40 && y < image.height(); ++y)
        for (int x = text.left(); x < text.right() && x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
}

} // namespace
