/*
 * Exercises the settings store, the clipboard and the dialogs. Settings tests write to a file in a
 * temporary directory and read it back through TSettings or straight from disk. Dialogs are tested
 * in two ways: a scripted fake put in place of Dialogs() checks queued answers and recorded calls,
 * and TQtDialogs opens real windows. A modal call blocks until its window closes, so the action
 * that fills in and closes the window must be set up with whenModal before that call. The
 * clipboard is the application's own, so its test clears it before and after use.
 */
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using orvane::test::TScriptedDialogs;

namespace {

// Points the settings at a fresh file for the life of a test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid directory the test stops here, before the settings are pointed at a path
        // that cannot be written.
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath("settings.ini").toStdString();
        TSettings::SetSettingsFile(file_);
    }
    // Runs before dir_ is destroyed, so the path is replaced while the directory still exists.
    void TearDown() override { TSettings::SetSettingsFile({}); }

    // Removes the directory with everything in it when the fixture object is destroyed, so each
    // test starts without a settings file.
    QTemporaryDir dir_;
    std::string file_;
};

} // namespace

TEST_F(SettingsTest, ValuesRoundTripUnderTheirKeys)
{
    EXPECT_EQ(TSettings::SettingsFile(), file_);
    // A missing value comes back as an empty optional, which a caller can tell from an empty
    // string.
    EXPECT_FALSE(TSettings::ReadString(SettingsKey, "PlgDir"));
    ASSERT_TRUE(TSettings::WriteString(SettingsKey, "PlgDir", "/home/u/plug ins/ä"));
    ASSERT_TRUE(TSettings::WriteString("", "MacroDir", "/m"));
    // The same value name under another key; it must not overwrite the PlgDir written above.
    ASSERT_TRUE(TSettings::WriteString("\\Software\\Other\\Place", "PlgDir", "elsewhere"));
    ASSERT_TRUE(TSettings::WriteInteger(SettingsKey, "Count", -42));
    ASSERT_TRUE(TSettings::WriteBool(SettingsKey, "Flag", true));
    // Both slashes belong to the value name here and must not split it into a path of keys.
    ASSERT_TRUE(TSettings::WriteString(SettingsKey, "Odd\\Name/Here", "x"));

    EXPECT_EQ(TSettings::ReadString(SettingsKey, "PlgDir").value_or("?"), "/home/u/plug ins/ä");
    // An empty key is the program's settings key.
    EXPECT_EQ(TSettings::ReadString(SettingsKey, "MacroDir").value_or("?"), "/m");
    // Written without the trailing backslash and read with it: both spell the same key.
    EXPECT_EQ(TSettings::ReadString("\\Software\\Other\\Place\\", "PlgDir").value_or("?"), "elsewhere");
    EXPECT_EQ(TSettings::ReadInteger(SettingsKey, "Count").value_or(0), -42);
    EXPECT_EQ(TSettings::ReadBool(SettingsKey, "Flag").value_or(false), true);
    EXPECT_EQ(TSettings::ReadString(SettingsKey, "Odd\\Name/Here").value_or("?"), "x");
    // Text that is not a number reads as no value, not as 0.
    EXPECT_FALSE(TSettings::ReadInteger(SettingsKey, "PlgDir"));

    EXPECT_EQ(TSettings::GroupOf(SettingsKey), "Settings");
    EXPECT_EQ(TSettings::GroupOf("Software/Other/Place"), "Software/Other/Place");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file_)));

    // Only the named value goes; its neighbour under the same key stays.
    TSettings::DeleteValue(SettingsKey, "PlgDir");
    EXPECT_FALSE(TSettings::ValueExists(SettingsKey, "PlgDir"));
    EXPECT_TRUE(TSettings::ValueExists(SettingsKey, "MacroDir"));
}

TEST_F(SettingsTest, ABatchWritesTheFileOnceWhenItEnds)
{
    // Written outside a batch. The last check of the test shows that the later batch write keeps
    // it.
    ASSERT_TRUE(TSettings::WriteString(SettingsKey, "Before", "1"));
    // Reads the file itself, past TSettings, since reads through the settings also see values
    // still waiting in the batch. A file that cannot be opened counts as empty.
    const auto onDisk = [&] {
        QFile f(QString::fromStdString(file_));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        TSettingsBatch batch;
        // Created while the first batch is open, so it joins that one.
        TSettingsBatch joined;
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(TSettings::WriteString("GUI/Bar" + std::to_string(i), "DockRow", std::to_string(i)));
        // Read back within the batch; the file still holds only what came before.
        EXPECT_EQ(TSettings::ReadString("GUI/Bar7", "DockRow").value_or("?"), "7");
        EXPECT_FALSE(onDisk().contains("Bar7"));
        // A batch that joined another writes nothing of its own.
        EXPECT_TRUE(joined.Commit());
        EXPECT_FALSE(onDisk().contains("Bar7"));
    }
    // The block destroys joined first and batch last, and the outer batch has written the file by
    // now.
    EXPECT_TRUE(onDisk().contains("Bar7")) << onDisk().left(200).toStdString();
    EXPECT_EQ(TSettings::ReadString("GUI/Bar49", "DockRow").value_or("?"), "49");
    EXPECT_EQ(TSettings::ReadString(SettingsKey, "Before").value_or("?"), "1");
}

TEST(Clipboard, FormatsAreNumberedOncePerName)
{
    TClipFormat a = RegisterClipboardFormat("Orvane Test Format A");
    TClipFormat b = RegisterClipboardFormat("Orvane Test Format B");
    // Registered numbers lie between FirstRegisteredClipFormat and 0xFFFF.
    EXPECT_GE(a, FirstRegisteredClipFormat);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // Names are matched without regard to case, and the spelling registered first is the one given
    // back.
    EXPECT_EQ(RegisterClipboardFormat("orvane test format a"), a);
    EXPECT_EQ(ClipboardFormatName(a), "Orvane Test Format A");
    // An empty name cannot be registered and gives 0. Predefined formats such as CF_TEXT, and
    // numbers not registered, have no name.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(ClipboardFormatName(CF_TEXT), "");
    EXPECT_EQ(ClipboardFormatName(0xFFFF), "");
    EXPECT_EQ(ClipboardFormatMime(0xFFFF), "");
    EXPECT_EQ(ClipboardFormatMime(CF_DIB), "image/bmp");
    // The name stands between double quotes in the MIME type, so double quotes inside it become
    // single ones; otherwise they would end the value early.
    EXPECT_EQ(ClipboardFormatMime(RegisterClipboardFormat("Say \"hi\"")),
              "application/x-qt-windows-mime;value=\"Say 'hi'\"");
}

TEST(Clipboard, BytesRoundTripBesideOtherFormats)
{
    const TClipFormat figures = RegisterClipboardFormat("Quarvel Figure");
    const TClipFormat other = RegisterClipboardFormat("Orvane Test Other");
    // The zeros at the start and in the middle would cut the data short if it were handled as a C
    // string.
    std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 7};
    TClipboard::Clear();
    EXPECT_FALSE(TClipboard::HasFormat(figures));
    EXPECT_FALSE(TClipboard::GetData(figures));

    ASSERT_TRUE(TClipboard::SetData(figures, bytes));
    // Adding a second format must keep the first, as the checks below show.
    ASSERT_TRUE(TClipboard::SetData(CF_DIB, {'B', 'M'}));
    EXPECT_TRUE(TClipboard::HasFormat(figures));
    EXPECT_TRUE(TClipboard::HasFormat(CF_DIB));
    EXPECT_FALSE(TClipboard::HasFormat(other));
    EXPECT_EQ(TClipboard::GetData(figures).value_or(std::vector<uint8_t>{}), bytes);
    EXPECT_EQ(TClipboard::GetData(CF_DIB).value_or(std::vector<uint8_t>{}), (std::vector<uint8_t>{'B', 'M'}));
    // More than the reader accepts is not handed out.
    EXPECT_FALSE(TClipboard::GetData(figures, 5));
    EXPECT_TRUE(TClipboard::GetData(figures, 6));
    EXPECT_FALSE(TClipboard::SetData(0x1234, bytes));

    // Another program's data under the same name arrives the same way.
    auto mime = new QMimeData;
    mime->setData(QString::fromStdString(ClipboardFormatMime(figures)), QByteArray("\x01\x02", 2));
    // The clipboard takes ownership of mime, so it is not deleted here. The new contents replace
    // the old ones entirely, which is why CF_DIB is gone afterwards.
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(TClipboard::GetData(figures).value_or(std::vector<uint8_t>{}), (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(TClipboard::HasFormat(CF_DIB));
    TClipboard::Clear();
}

TEST(Dialogs, ScriptedFakeAnswersInOrderAndRecords)
{
    auto fake = std::make_unique<TScriptedDialogs>();
    // Kept because the override takes over the pointer; f may be used only while the override
    // lives.
    TScriptedDialogs* f = fake.get();
    TDialogsOverride use(std::move(fake));
    ASSERT_EQ(&Dialogs(), f);

    // The answers are queued in the order of the calls below; each call takes the next one.
    f->AnswerMessage(IDNO);
    f->AnswerText(TScriptedDialogs::dkInput, "typed");
    f->AnswerCancel(TScriptedDialogs::dkFloat);
    f->AnswerInteger(12);
    f->AnswerText(TScriptedDialogs::dkFolder, "/tmp/x");

    EXPECT_EQ(Dialogs().MessageBox("Save?", "Quarvel", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    std::string s = "old";
    EXPECT_TRUE(Dialogs().InputQuery("Text Tool", "Enter Text", s));
    EXPECT_EQ(s, "typed");
    double d = 1.5;
    // A cancel returns false and must leave the caller's variable as it was.
    EXPECT_FALSE(Dialogs().InputFloat("C", "P", d));
    EXPECT_EQ(d, 1.5);
    int i = 3;
    EXPECT_TRUE(Dialogs().InputInteger("C", "P", i));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(Dialogs().BrowseForFolder("Pick"), "/tmp/x");
    EXPECT_EQ(f->Unexpected(), 0);
    EXPECT_EQ(f->Pending(), 0u);

    // Out of script: a cancel, counted.
    std::string memo = "keep";
    // Nothing is queued any more. Such a call acts as cancelled and raises Unexpected() instead of
    // blocking on a real window.
    EXPECT_FALSE(Dialogs().InputMemo("C", "P", memo));
    EXPECT_EQ(memo, "keep");
    EXPECT_EQ(Dialogs().OpenPicture("Open", "/"), "");
    EXPECT_EQ(f->Unexpected(), 2);

    // Five scripted calls and two beyond the script: the unanswered ones are recorded too.
    ASSERT_EQ(f->Calls().size(), 7u);
    EXPECT_EQ(f->Calls()[0].Kind, TScriptedDialogs::dkMessage);
    EXPECT_EQ(f->Calls()[0].Text, "Save?");
    EXPECT_EQ(f->Calls()[0].Caption, "Quarvel");
    EXPECT_EQ(f->Calls()[0].Flags, uint32_t(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(f->Calls()[1].Value, "old");
    // The number offered to the user is recorded as text with three decimals, so 1.5 appears as
    // 1.500.
    EXPECT_EQ(f->Calls()[2].Value, "1.500");
    // For a picture dialog the recorded value is the starting folder.
    EXPECT_EQ(f->Calls()[6].Value, "/");
}

namespace {

// Runs Action on the modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> action)
{
    // The caller is about to block in the dialog's own event loop, and this timer fires inside
    // that loop. It looks every 10 ms until a modal window is active, so it can be started before
    // the window exists.
    auto timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before the action runs, so that the action happens once even if it processes
            // events itself. The timer is the sender of the signal being handled, so it must not
            // be deleted on the spot.
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // Looks through each button box of the dialog and clicks the first match.
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(which)) {
            b->click();
            return;
        }
    FAIL() << "no such button";
}

} // namespace

TEST(Dialogs, QtMessageBoxGivesTheButtonPressed)
{
    TQtDialogs qt;
    // Each row gives the button set, the button to press and the expected result. The icon flag in
    // the third row must not change the result.
    const struct {
        uint32_t flags;
        QDialogButtonBox::StandardButton press;
        int result;
    } cases[] = {
        {MB_YESNOCANCEL, QDialogButtonBox::No, IDNO},
        {MB_OKCANCEL, QDialogButtonBox::Cancel, IDCANCEL},
        {MB_OK | MB_ICONERROR, QDialogButtonBox::Ok, IDOK},
        {MB_ABORTRETRYIGNORE, QDialogButtonBox::Retry, IDRETRY},
    };
    for (const auto& c : cases) {
        // Capturing by reference works because MessageBox returns only after the window has
        // closed, while c is still in scope.
        whenModal([&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Caption");
            clickButton(w, c.press);
        });
        EXPECT_EQ(qt.MessageBox("Text", "Caption", c.flags), c.result);
    }
}

namespace {

// Clicks the push button of that object name; without one the window is
// closed (so that the test goes on) and the test fails.
void clickNamed(QWidget* dialog, const char* name)
{
    if (QPushButton* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name))) {
        b->click();
        return;
    }
    // The cast relies on the modal widget being a QDialog. Without the reject the blocking call
    // would not return.
    static_cast<QDialog*>(dialog)->reject();
    FAIL() << "no button " << name;
}

} // namespace

TEST(Dialogs, QtNumberInputFollowsTheEditRules)
{
    TQtDialogs qt;
    // A comma is accepted as the decimal sign, so 2,5 gives 2.5. Blanks alone count as no entry:
    // the call returns false and the starting 7.0 stays.
    const struct {
        const char* typed;
        bool ok;
        double value;
    } cases[] = {
        {"2,5", true, 2.5}, {"-0.25", true, -0.25}, {"   ", false, 7.0},
    };
    for (const auto& c : cases) {
        // Names the typed text in a failure, since the checks are the same for each row.
        SCOPED_TRACE(c.typed);
        whenModal([&](QWidget* w) {
            QLineEdit* edit = w->findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            // The starting value is shown with three decimals, and the prompt appears as the tool
            // tip.
            EXPECT_EQ(edit->text(), "7.000");
            EXPECT_EQ(edit->toolTip(), "Prompt");
            edit->setText(c.typed);
            clickNamed(w, "BitBtn1");
        });
        double v = 7.0;
        EXPECT_EQ(qt.InputFloat("Caption", "Prompt", v), c.ok);
        EXPECT_EQ(v, c.value);
    }
    // An entry that is not a number (pasted past the key filter) is refused:
    // OK keeps the window open; Cancel closes it with the value kept.
    whenModal([&](QWidget* w) {
        QLineEdit* edit = w->findChild<QLineEdit*>();
        // Setting the text from code goes past the key filter, as a paste would. Both bad entries
        // are tried in the same window, which must survive two clicks on OK before it is
        // cancelled.
        edit->setText("1.2.3");
        clickNamed(w, "BitBtn1");
        EXPECT_TRUE(w->isVisible());
        edit->setText("12a");
        clickNamed(w, "BitBtn1");
        EXPECT_TRUE(w->isVisible());
        clickNamed(w, "BitBtn2");
    });
    double v = 1.0;
    EXPECT_FALSE(qt.InputFloat("Caption", "Prompt", v));
    EXPECT_EQ(v, 1.0);

    whenModal([&](QWidget* w) {
        w->findChild<QLineEdit*>()->setText("-17");
        clickNamed(w, "BitBtn1");
    });
    int i = 4;
    EXPECT_TRUE(qt.InputInteger("Caption", "Prompt", i));
    EXPECT_EQ(i, -17);
}

TEST(Dialogs, QtTextInputsAndChoosers)
{
    TQtDialogs qt;
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Text Tool");
        w->findChild<QLineEdit*>()->setText("typed text");
        clickButton(w, QDialogButtonBox::Ok);
    });
    std::string line = "start";
    EXPECT_TRUE(qt.InputQuery("Text Tool", "Enter Text", line));
    EXPECT_EQ(line, "typed text");

    whenModal([](QWidget* w) { clickButton(w, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(qt.InputQuery("Text Tool", "Enter Text", line));
    // Still the text from the first dialog: the cancelled one wrote nothing back.
    EXPECT_EQ(line, "typed text");

    whenModal([](QWidget* w) {
        QPlainTextEdit* memo = w->findChild<QPlainTextEdit*>();
        EXPECT_EQ(memo->toPlainText(), "one");
        memo->setPlainText("one\ntwo");
        clickNamed(w, "Button1");
    });
    std::string memo = "one";
    EXPECT_TRUE(qt.InputMemo("Memo", "Lines", memo));
    // Each line comes back ended with a carriage return and line feed, the last one included,
    // although the editor text has no final line break.
    EXPECT_EQ(memo, "one\r\ntwo\r\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    whenModal([&](QWidget* w) {
        EXPECT_TRUE(qobject_cast<QFileDialog*>(w));
        EXPECT_EQ(w->windowTitle(), "Choose");
        static_cast<QDialog*>(w)->reject();
    });
    // A cancelled chooser gives an empty path.
    EXPECT_EQ(qt.BrowseForFolder("Choose"), "");

    whenModal([&](QWidget* w) {
        auto dlg = qobject_cast<QFileDialog*>(w);
        EXPECT_TRUE(dlg);
        EXPECT_EQ(w->windowTitle(), "Open Picture");
        // EXPECT_TRUE does not stop the action, so a failed cast must not be used here. The reject
        // below runs in either case and lets the blocked call return.
        if (dlg) {
            EXPECT_TRUE(dlg->nameFilters().join(" ").contains("*.bmp"));
            EXPECT_EQ(dlg->directory().absolutePath(), dir.path());
        }
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(qt.OpenPicture("Open Picture", dir.path().toStdString()), "");

    // A filter of description and pattern pairs.
    whenModal([&](QWidget* w) {
        auto dlg = qobject_cast<QFileDialog*>(w);
        EXPECT_TRUE(dlg);
        if (dlg) {
            // The semicolons between patterns become the spaces that Qt filters use. The first
            // description already shows its patterns and does not get them twice, while All has
            // none and gets (*) added.
            EXPECT_EQ(dlg->nameFilters(), (QStringList{"Windows Metafiles (*.emf *.wmf)", "All (*)"}));
        }
        static_cast<QDialog*>(w)->reject();
    });
    const std::string filter = "Windows Metafiles (*.emf;*.wmf)|*.emf;*.wmf|All|*";
    EXPECT_EQ(qt.OpenPicture("Open", dir.path().toStdString(), filter), "");
}
