// A new user's macros, with real mouse and key events offscreen: Tools >
// Macro Manager opens the editor on the user's macro folder; a macro typed,
// saved and run; a second one opens a script form whose button runs its
// handler; closing the form frees it.

#include "FreshUser.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "macro/MacroEditor.h"
#include "support/ScriptedDialogs.h"
#include "tests/support/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orvane::test {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QString Artifacts()
{
    const QString folder = QCoreApplication::applicationDirPath() + "/../../test-artifacts";
    QDir().mkpath(folder);
    return folder;
}

TMacroForm* OpenEditor()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = dynamic_cast<TMacroForm*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// The script form the tests use: Greeting.dfm, one button whose click the
// macro Greeting.pas beside it handles.
void CopyGreetingForm(const std::string& folder)
{
    for (const char* name : {"Greeting.dfm", "Greeting.pas"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("macros/")) + name, QString::fromStdString(folder) + name));
}

QWidget* WindowTitled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

class MacroWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->FormCreate();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TMacroForm*>(w))
                w->close();
        form.reset();
    }

    FreshUser user;
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(dialogs)};
    std::unique_ptr<TForm1> form;
};

TEST_F(MacroWork, ANewUserWritesSavesAndRunsMacrosAndUsesAScriptForm)
{
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(*form, "Tools", "Macro Manager"));
    TMacroForm* editor = OpenEditor();
    ASSERT_TRUE(editor);
    const std::string folder = editor->MacroFolder();
    EXPECT_EQ(folder, form->Places().Macros + "/");
    EXPECT_EQ(editor->MacroList()->count(), 0); // nothing yet

    // A new macro, typed, saved and run.
    dialogs->AnswerText(TScriptedDialogs::dkInput, "Hello");
    QTest::mouseClick(editor->Button(0), Qt::LeftButton);
    EXPECT_EQ(editor->CurrentMacro(), "Hello");
    editor->Editor()->setFocus();
    QTest::keyClicks(editor->Editor(), "begin");
    QTest::keyClick(editor->Editor(), Qt::Key_Return);
    QTest::keyClick(editor->Editor(), Qt::Key_Tab);
    QTest::keyClicks(editor->Editor(), "ShowMessage('Hello there');");
    QTest::keyClick(editor->Editor(), Qt::Key_Return);
    QTest::keyClicks(editor->Editor(), "end.");
    QTest::mouseClick(editor->Button(2), Qt::LeftButton);
    EXPECT_EQ(ReadAll(folder + "Hello.cmf"), "begin\r\n  ShowMessage('Hello there');\r\n  end.\r\n");
    const size_t before = dialogs->Calls().size();
    dialogs->AnswerMessage(IDOK);
    QTest::mouseClick(editor->Button(4), Qt::LeftButton);
    ASSERT_EQ(dialogs->Calls().size(), before + 1);
    EXPECT_EQ(dialogs->Calls().back().Text, "Hello there");

    // A script form, opened by a second macro.
    ASSERT_NO_FATAL_FAILURE(CopyGreetingForm(folder));
    dialogs->AnswerText(TScriptedDialogs::dkInput, "OpenForm");
    QTest::mouseClick(editor->Button(0), Qt::LeftButton);
    QTest::keyClicks(editor->Editor(), "begin RunForm('" + QString::fromStdString(folder) + "Greeting.dfm') end.");
    QTest::mouseClick(editor->Button(2), Qt::LeftButton);
    QTest::mouseClick(editor->Button(4), Qt::LeftButton);
    ASSERT_EQ(dialogs->Calls().size(), before + 2) << dialogs->Calls().back().Text; // the name asked, no message
    QPointer<QWidget> greeting = WindowTitled("Greeting");
    ASSERT_TRUE(greeting);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(greeting));
    auto* button = greeting->findChild<QPushButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text().toStdString(), "Say hello");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(greeting->windowTitle().toStdString(), "Hello from the button");
    editor->grab().save(Artifacts() + "/macro-editor-in-program.png");
    greeting->grab().save(Artifacts() + "/script-form-in-program.png");

    // Both macros are listed; closing the form frees it.
    editor->RefreshMacroList();
    EXPECT_EQ(editor->MacroList()->count(), 2);
    greeting->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(greeting.isNull()); // the form and its window are gone
    EXPECT_EQ(dialogs->Unexpected(), 0);

}

} // namespace
} // namespace orvane::test
