// The shell services in force: the platform dialogs by default, replaceable.

#include "tests/support/FakeDrawing.h"

#include "figures/ShellServices.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

TEST(ShellServices, DefaultAsksThePlatformDialogs)
{
    auto scripted = std::make_unique<TScriptedDialogs>();
    // The guard takes ownership of the dialogs, so this plain pointer is valid only while the
    // guard lives.
    TScriptedDialogs* dialogs = scripted.get();
    TDialogsOverride guard(std::move(scripted));
    dialogs->AnswerFloat(2.5);
    dialogs->AnswerCancel(TScriptedDialogs::dkInteger);
    dialogs->AnswerText(TScriptedDialogs::dkMemo, "two\nlines");

    double value = 1;
    EXPECT_TRUE(Shell().InputFloat("Width", "Value:", value));
    EXPECT_EQ(value, 2.5);
    int count = 7;
    // A cancelled dialog returns false and leaves the caller's value alone, so count is still 7.
    EXPECT_FALSE(Shell().InputInteger("Count", "Number:", count));
    EXPECT_EQ(count, 7);
    std::string text = "old";
    EXPECT_TRUE(Shell().MemoExecute("Text", "Edit:", text));
    EXPECT_EQ(text, "two\nlines");
    // An assertion, so that Calls()[0] below is not read from an empty list.
    ASSERT_EQ(dialogs->Calls().size(), 3u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Width");
    EXPECT_EQ(dialogs->Unexpected(), 0);
    // The rich text editor: an answer replaces the document; out of script
    // the document stays.
    dialogs->AnswerText(TScriptedDialogs::dkRichText, "{\\rtf1 edited}");
    TMemoryStream document;
    document.Write("{\\rtf1 old}", 11);
    // The position is put in the middle on purpose: the editor must still get all 11 bytes, and
    // the stream must end up at 0.
    document.SetPosition(5);
    EXPECT_TRUE(Shell().EditRichText(document));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(document.Memory()), size_t(document.Size())),
              "{\\rtf1 edited}");
    EXPECT_EQ(document.Position(), 0);
    EXPECT_EQ(dialogs->Calls().back().Value, "{\\rtf1 old}");
    // The one rich text answer is used up, so this call returns false and the 14 bytes of the
    // edited text remain.
    EXPECT_FALSE(Shell().EditRichText(document));
    EXPECT_EQ(document.Size(), 14);
}

TEST(ShellServices, ReplacedAndRestored)
{
    auto fake = std::make_unique<FakeShell>();
    FakeShell* shell = fake.get();
    shell->floats.push_back(4.0);
    // An empty optional plays the cancelled dialog: the second question returns false and value
    // keeps 4.0.
    shell->floats.push_back(std::nullopt);
    auto previous = SetShellServices(std::move(fake));
    double value = 0;
    EXPECT_TRUE(Shell().InputFloat("A", "", value));
    EXPECT_EQ(value, 4.0);
    EXPECT_FALSE(Shell().InputFloat("B", "", value));
    EXPECT_EQ(value, 4.0);
    // Checked before the services are reset below, since the fake belongs to them and the plain
    // pointer must not be used afterwards.
    EXPECT_EQ(shell->asked, (std::vector<std::string>{"A", "B"}));
    SetShellServices(nullptr);
    EXPECT_EQ(dynamic_cast<FakeShell*>(&Shell()), nullptr);
    // Puts back what was in force before, so later tests in the same process do not see the
    // change.
    SetShellServices(std::move(previous));
}

} // namespace
} // namespace orvane::test
