// The rich text editor window: its layout, the character and paragraph
// buttons on the selection, the font list and size box that follow the
// selection without writing back, the numbering menu, closing that keeps the
// edit, and the editor as the dialogs' rich text editor.

#include "platform/RichEditForm.h"
#include "platform/Dialogs.h"
#include "platform/RichText.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <fstream>

namespace orvane {
namespace {

using test::TScriptedDialogs;

// "Hello" in Liberation Sans 12 points, then " world" in Liberation Serif 20.
constexpr const char* TwoRuns =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}"
    "\\pard\\plain\\f0\\fs24 Hello\\plain\\f1\\fs40  world\\par}";

// Runs Action on the modal window once it is up.
void whenModal(std::function<void(QWidget*)> action)
{
    // A modal window's exec() blocks the caller, so the action has to be armed before the window
    // opens. The timer polls every 10 ms inside the window's own event loop until a modal widget
    // is active. Both captures are copies because this function has returned long before the timer
    // fires.
    auto timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before the action runs, since the action may spin an event loop of its own
            // and would otherwise be entered a second time. deleteLater is needed because the
            // timer is still emitting its signal here.
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start();
}

// Gives the format of the character at position. charFormat() reports the character before the
// cursor, so the cursor ends at position + 1: formatAt(edit, 0) moves to 1 and reads character 0.
QTextCharFormat formatAt(QTextEdit& edit, int position)
{
    QTextCursor c(edit.document());
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    return c.charFormat();
}

// Selects the characters from up to, but not including, to. textCursor() returns a copy, so
// nothing changes in the editor until setTextCursor hands it back. The caret rests at to, and the
// current format is that of the character before it.
void select(QTextEdit& edit, int from, int to)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

// Clicks the button that the tool bar made for the action, so the bar itself is exercised and not
// just the action's slot. A failed ASSERT in here leaves this helper but not the calling test.
void click(TfrmRichEdit& form, QAction* action)
{
    QWidget* button = form.ToolBar1->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(RichEditForm, WindowAndLayout)
{
    TfrmRichEdit form;
    EXPECT_EQ(form.windowTitle(), "Rich Text Editor");
    EXPECT_EQ(form.size(), QSize(561, 430));
    EXPECT_TRUE(form.isSizeGripEnabled());
    form.show();
    // The layout settles once the window is shown, so the geometry is read after it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The editor fills the window inside 9-pixel margins left, right and
    // below the tool bar.
    const QRect editor = form.RichEdit->geometry();
    EXPECT_EQ(editor.left(), 9);
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a window 561
    // wide the editor must end at column 551: 561 - 1 - 551 = 9.
    EXPECT_EQ(form.width() - 1 - editor.right(), 9);
    // bottom() is likewise the last row inside the bar; adding 1 gives the first row below it, and
    // 9 more the margin.
    EXPECT_EQ(editor.top(), form.ToolBar1->geometry().bottom() + 1 + 9);
    EXPECT_GT(editor.height(), 250);
    // The size box steps by 2 in Verdana.
    EXPECT_EQ(form.SpinEdit1->singleStep(), 2);
    EXPECT_EQ(form.SpinEdit1->font().family(), "Verdana");
    EXPECT_GT(form.ComboBox1->count(), 0);
    // The focus goes to the editor.
    QApplication::setActiveWindow(&form);
    // Focus arrives through the event loop, so the check polls for up to a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.RichEdit->hasFocus(); }, 1000));
}

// Drives one document through several steps that build on each other: bold on and off, then a move
// of the caret into the other run, then a font the list does not hold.
TEST(RichEditForm, BoldOnASelectionAndTheControlsFollowTheSelection)
{
    TfrmRichEdit form;
    form.LoadRtf(TwoRuns);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTextEdit& edit = *form.RichEdit;
    // The closing \par ends the paragraph and adds no empty one. Characters 0 to 4 are the first
    // run; the space at 5 already belongs to the second.
    ASSERT_EQ(edit.toPlainText(), "Hello world");

    select(edit, 0, 5);
    EXPECT_EQ(form.ComboBox1->currentText(), "Liberation Sans");
    // \fs counts half-points, so \fs24 shows as 12 and \fs40 as 20.
    EXPECT_EQ(form.SpinEdit1->value(), 12);
    click(form, form.ToolButton1);
    EXPECT_GE(formatAt(edit, 0).fontWeight(), QFont::Bold);
    EXPECT_GE(formatAt(edit, 4).fontWeight(), QFont::Bold);
    // Character 7 is the "o" of "world", outside the selection, so it must not have become bold.
    EXPECT_LT(formatAt(edit, 7).fontWeight(), QFont::Bold);
    // Again: off.
    click(form, form.ToolButton1);
    EXPECT_LT(formatAt(edit, 0).fontWeight(), QFont::Bold);
    // Bold goes on a third time so that the stream saved next contains a \b to look for.
    click(form, form.ToolButton1);

    // Moving into the other run: the list and the box follow it, and
    // following it writes nothing into the document.
    const std::string before = form.SaveRtf();
    QTextCursor c = edit.textCursor();
    // setPosition without KeepAnchor drops the selection. The caret now stands after character 7,
    // inside the second run.
    c.setPosition(8);
    edit.setTextCursor(c);
    EXPECT_EQ(form.ComboBox1->currentText(), "Liberation Serif");
    EXPECT_EQ(form.SpinEdit1->value(), 20);
    // The flag must be down again once the controls have followed the selection. If it stayed up,
    // later changes in the list and the box would be ignored.
    EXPECT_FALSE(form.Updating);
    // Comparing whole streams catches a write-back of any attribute that is saved, not just of
    // font and size.
    EXPECT_EQ(form.SaveRtf(), before);
    EXPECT_NE(before.find("\\b"), std::string::npos);

    // A font that is not listed selects no entry.
    QTextCharFormat unknown;
    unknown.setFontFamilies(QStringList{QStringLiteral("No Such Font Family")});
    select(edit, 6, 8);
    // With a selection present, the merge applies to characters 6 and 7 and not merely to text
    // typed next.
    edit.mergeCurrentCharFormat(unknown);
    // c is the older cursor copy. At position 7 the format comes from character 6, which has just
    // been given the unknown family, and the move from a selection to a bare caret makes the
    // controls update.
    c.setPosition(7);
    edit.setTextCursor(c);
    EXPECT_EQ(form.ComboBox1->currentIndex(), -1);
}

TEST(RichEditForm, FontListAndSizeBoxSetTheSelection)
{
    TfrmRichEdit form;
    form.LoadRtf(TwoRuns);
    QTextEdit& edit = *form.RichEdit;
    select(edit, 0, 5);
    const int serif = form.ComboBox1->findText("Liberation Serif");
    // findText gives -1 for a family that is not listed, and setting index -1 would clear the list
    // and choose no font. The test therefore needs this font installed.
    ASSERT_GE(serif, 0);
    // Setting the index or the value from code emits the same change signal as a user's choice, so
    // no window has to be shown.
    form.ComboBox1->setCurrentIndex(serif);
    EXPECT_EQ(formatAt(edit, 2).fontFamilies().toStringList().value(0), "Liberation Serif");
    form.SpinEdit1->setValue(30);
    EXPECT_EQ(formatAt(edit, 2).fontPointSize(), 30);
    // The selection made at the start still covers just the first run, so the second keeps its 20
    // points.
    EXPECT_EQ(formatAt(edit, 8).fontPointSize(), 20);
    // While Updating, changing them changes nothing.
    form.Updating = true;
    // The box takes the value 10, but with the flag up its handler must leave the text at 30.
    form.SpinEdit1->setValue(10);
    EXPECT_EQ(formatAt(edit, 2).fontPointSize(), 30);
    form.Updating = false;
}

TEST(RichEditForm, CharacterPositionAndColourButtons)
{
    TfrmRichEdit form;
    form.LoadRtf(TwoRuns);
    QTextEdit& edit = *form.RichEdit;
    struct Case {
        // A pointer to a data member lets the table name a button without a form; form.*c.button
        // then finds it in the form at hand.
        QAction* TfrmRichEdit::*button;
        std::function<bool(const QTextCharFormat&)> check;
    };
    // The order matters, because the cases work on the same text. The button for normal position
    // comes after superscript, so it has something to undo; placed first, it would pass without
    // doing anything.
    const Case cases[] = {
        {&TfrmRichEdit::ToolButton2, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {&TfrmRichEdit::ToolButton3, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {&TfrmRichEdit::ToolButton15,
         [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        {&TfrmRichEdit::ToolButton16,
         [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {&TfrmRichEdit::ToolButton14,
         [](const QTextCharFormat& f) { return f.verticalAlignment() == QTextCharFormat::AlignNormal; }},
    };
    for (const Case& c : cases) {
        select(edit, 0, 5);
        click(form, form.*c.button);
        EXPECT_TRUE(c.check(formatAt(edit, 1))) << (form.*c.button)->toolTip().toStdString();
    }

    // The colour dialog: confirmed sets the colour, cancelled does not.
    select(edit, 0, 5);
    // Armed before the click, because the colour is checked as soon as click returns and the
    // dialog must have been answered by then.
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w, form.ColorDialog1);
        form.ColorDialog1->setCurrentColor(Qt::red);
        form.ColorDialog1->accept();
    });
    click(form, form.ToolButton5);
    EXPECT_EQ(formatAt(edit, 1).foreground().color(), QColor(Qt::red));
    // The same dialog object is used again. Blue is chosen before rejecting so that a colour taken
    // over by mistake would differ from the red already set.
    whenModal([&](QWidget*) {
        form.ColorDialog1->setCurrentColor(Qt::blue);
        form.ColorDialog1->reject();
    });
    click(form, form.ToolButton5);
    EXPECT_EQ(formatAt(edit, 1).foreground().color(), QColor(Qt::red));
    // The colour has to reach the saved stream's colour table as well as the document.
    EXPECT_NE(form.SaveRtf().find("\\red255\\green0\\blue0"), std::string::npos);
}

TEST(RichEditForm, ParagraphButtons)
{
    TfrmRichEdit form;
    form.LoadRtf("{\\rtf1\\ansi one\\par two\\par three\\par}");
    QTextEdit& edit = *form.RichEdit;
    struct Case {
        QAction* TfrmRichEdit::*button;
        Qt::Alignment alignment;
        TNumbering numbering;
    };
    // The cases run in turn on one document and each starts from the state left by the one before.
    // Left alignment follows justified, and the last button follows Arabic numbering, so both have
    // to undo something. The bullet and number buttons must leave the left alignment alone.
    const Case cases[] = {
        {&TfrmRichEdit::ToolButton8, Qt::AlignHCenter, nsNone},
        {&TfrmRichEdit::ToolButton9, Qt::AlignRight, nsNone},
        {&TfrmRichEdit::ToolButton6, Qt::AlignJustify, nsNone},
        {&TfrmRichEdit::ToolButton7, Qt::AlignLeft, nsNone},
        {&TfrmRichEdit::ToolButton12, Qt::AlignLeft, nsBullet},
        {&TfrmRichEdit::ToolButton18, Qt::AlignLeft, nsArabic},
        {&TfrmRichEdit::ToolButton19, Qt::AlignLeft, nsNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((form.*c.button)->toolTip().toStdString());
        // "one" takes 0 to 2 and its paragraph end 3, so a selection up to 5 reaches one character
        // into "two". A paragraph that is partly selected is formatted whole.
        select(edit, 0, 5); // the first two paragraphs
        click(form, form.*c.button);
        const QTextBlock first = edit.document()->begin();
        const QTextBlock third = first.next().next();
        // The stored alignment can carry vertical flags too, so the horizontal part is compared
        // alone.
        EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        EXPECT_EQ(ParagraphNumbering(first), c.numbering);
        EXPECT_EQ(ParagraphNumbering(first.next()), c.numbering);
        EXPECT_EQ(ParagraphNumbering(third), nsNone);
    }
}

TEST(RichEditForm, RightClickOpensTheNumberingMenu)
{
    TfrmRichEdit form;
    form.LoadRtf("{\\rtf1\\ansi one\\par two\\par}");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A text edit is a scroll area that receives its mouse events through the viewport, so the
    // click goes there. The click has to return with the menu still open for the next check to see
    // it.
    QTest::mouseClick(form.RichEdit->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_TRUE(form.PopupMenu1->isVisible());
    // An open popup takes the mouse and keyboard input, so it is closed before the test goes on.
    form.PopupMenu1->hide();
    QStringList topItems;
    QMenu* numbering = nullptr;
    for (QAction* a : form.PopupMenu1->actions()) {
        topItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == "Numbering")
            numbering = a->menu();
    }
    EXPECT_EQ(topItems, (QStringList{"Load From File", "Save To File", "-", "Insert Object", "-", "Numbering", "-",
                                     "Set Language"}));
    ASSERT_NE(numbering, nullptr);
    QStringList items;
    for (QAction* a : numbering->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items,
              (QStringList{"None", "Bullets", "Numbers", "LowerCase", "UpperCase", "-", "Set Start Number"}));

    // Finds an entry by its exact caption. The cast on the last return is needed because a
    // lambda's returns must all deduce the same type, here QAction*.
    auto item = [&](const char* text) {
        for (QAction* a : numbering->actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    QTextEdit& edit = *form.RichEdit;
    select(edit, 0, 5);
    item("UpperCase")->trigger();
    EXPECT_EQ(ParagraphNumbering(edit.document()->begin()), nsUpperCase);
    item("LowerCase")->trigger();
    EXPECT_EQ(ParagraphNumbering(edit.document()->begin()), nsLowerCase);
    item("Numbers")->trigger();
    EXPECT_EQ(ParagraphNumbering(edit.document()->begin()), nsArabic);

    struct Case {
        bool ok;
        std::string typed;
        int start;
    };
    // The cases share one paragraph, so each expected start depends on those before it. 5 is set;
    // cancelling and confirming an empty box both keep 5; "abc" gives 0; 7 then replaces that.
    const Case cases[] = {{true, "5", 5}, {false, "", 5}, {true, "", 5}, {true, "abc", 0}, {true, "7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto script = std::make_unique<TScriptedDialogs>();
        // The reference is taken before the move, since script is empty afterwards. The override
        // lives for one turn of the loop, so Calls() counts the dialogs of this case alone.
        TScriptedDialogs& dialogs = *script;
        if (c.ok)
            dialogs.AnswerText(TScriptedDialogs::dkInput, c.typed);
        else
            dialogs.AnswerCancel(TScriptedDialogs::dkInput);
        TDialogsOverride override(std::move(script));
        item("Set Start Number")->trigger();
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls()[0].Caption, "Numbering Start");
        EXPECT_EQ(dialogs.Calls()[0].Text, "Enter a Number");
        // The box opens empty even when the paragraph already has a start number.
        EXPECT_EQ(dialogs.Calls()[0].Value, "");
        EXPECT_EQ(NumberingStart(edit.document()->begin()), c.start);
    }
    item("None")->trigger();
    EXPECT_EQ(ParagraphNumbering(edit.document()->begin()), nsNone);
    item("Bullets")->trigger();
    EXPECT_EQ(ParagraphNumbering(edit.document()->begin()), nsBullet);
}

TEST(RichEditForm, ClosingKeepsTheEditAndEscapeDoesNotClose)
{
    TfrmRichEdit form;
    form.LoadRtf(TwoRuns);
    // Armed before exec(), which does not return until the window closes.
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w, &form);
        // A QDialog normally treats Escape as reject and closes; here the window has to stay open
        // so that an edit is not lost by that key.
        QTest::keyClick(form.RichEdit, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        form.RichEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(form.RichEdit, "!");
        form.close(); // the window's close box
    });
    // Closing a plain QDialog by its close box ends in Rejected. This window reports Accepted,
    // which tells the caller to take the edited text.
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // Finding "world!" in one piece shows that the typed character took the format of the last
    // run; a change of format would put control words in between.
    EXPECT_NE(form.SaveRtf().find("world!"), std::string::npos);
}

TEST(RichEditForm, TheDialogsRichTextEditorRunsTheWindow)
{
    TQtDialogs qt;
    std::string rtf = TwoRuns;
    whenModal([](QWidget* w) {
        // EditRichText creates the window itself, so the test can reach it only as the active
        // modal widget.
        auto* form = qobject_cast<TfrmRichEdit*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->RichEdit->toPlainText(), "Hello world");
        form->RichEdit->selectAll();
        // Typing over a full selection replaces it, so none of the old text may remain in the
        // result.
        QTest::keyClicks(form->RichEdit, "Replaced");
        form->close();
    });
    EXPECT_TRUE(qt.EditRichText(rtf));
    TRichEdit98 back;
    back.LoadFromStream(rtf);
    EXPECT_EQ(back.Text(), "Replaced");

    // What is not a readable document is not shown.
    std::string damaged = "{\\rtf1" + std::string(5000, '{');
    // No action is armed here: the call must return by itself, without opening a window that would
    // wait for input.
    EXPECT_FALSE(qt.EditRichText(damaged));
    // The caller's string stays as it was: 6 characters of header plus 5000 braces.
    EXPECT_EQ(damaged.size(), 5006u);
}

TEST(RichEditForm, ScriptedRichTextEditorAnswersFromItsScript)
{
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *script;
    // Answers are taken in the order they were queued, so the first call is confirmed and the
    // second cancelled.
    dialogs.AnswerText(TScriptedDialogs::dkRichText, "edited");
    dialogs.AnswerCancel(TScriptedDialogs::dkRichText);
    TDialogsOverride override(std::move(script));
    std::string rtf = "original";
    EXPECT_TRUE(Dialogs().EditRichText(rtf));
    EXPECT_EQ(rtf, "edited");
    EXPECT_FALSE(Dialogs().EditRichText(rtf));
    EXPECT_EQ(rtf, "edited");
    ASSERT_EQ(dialogs.Calls().size(), 2u);
    // The call recorded what was passed in, not the text that later replaced it.
    EXPECT_EQ(dialogs.Calls()[0].Value, "original");
    EXPECT_EQ(dialogs.Unexpected(), 0);
}

// Save To File, then Load From File into another window: the text, the
// numbering with its start and the language set from the menu come back.
TEST(RichEditForm, SaveToFileThenLoadFromFileKeepsTextNumberingAndLanguage)
{
    // The folder and what was saved in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/note.rtf").toStdString();
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *script;
    TDialogsOverride override(std::move(script));

    TfrmRichEdit form;
    form.LoadRtf("{\\rtf1\\ansi one\\par two\\par}");
    QTextEdit& edit = *form.RichEdit;
    // 3 characters, a paragraph end and 3 more make 7, so both paragraphs are selected in full.
    select(edit, 0, 7);
    form.Bumbers1Click();
    // An answer has to be queued before the handler that asks for it runs, because the scripted
    // dialog replies at once.
    dialogs.AnswerText(TScriptedDialogs::dkInput, "5");
    form.SetStartNumber1Click();
    QAction* german = nullptr;
    for (QAction* a : form.SetLanguage1->actions())
        if (a->data().toInt() == 0x0407)
            german = a;
    ASSERT_NE(german, nullptr);
    select(edit, 0, 7);
    german->trigger();
    dialogs.AnswerText(TScriptedDialogs::dkSaveFile, path);
    form.SaveToFile1->trigger();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));

    TfrmRichEdit other;
    dialogs.AnswerText(TScriptedDialogs::dkOpenFile, path);
    other.LoadFromFile1->trigger();
    QTextDocument& loaded = *other.RichEdit->document();
    EXPECT_EQ(loaded.toPlainText(), "one\ntwo");
    EXPECT_EQ(ParagraphNumbering(loaded.begin()), nsArabic);
    EXPECT_EQ(NumberingStart(loaded.begin()), 5);
    // The language is a custom property of the character format, so it is read from a character
    // and not from the paragraph.
    EXPECT_EQ(formatAt(*other.RichEdit, 1).intProperty(rtpLanguage), 0x0407);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    // Nothing left in the queue means that the input box and both file dialogs were really asked
    // for.
    EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(RichEditForm, LoadingBadOrPlainFilesAndCancelling)
{
    QTemporaryDir dir;
    const std::string bad = (dir.path() + "/bad.rtf").toStdString();
    const std::string plain = (dir.path() + "/plain.txt").toStdString();
    // Nested deeper than the reader takes.
    std::ofstream(bad, std::ios::binary) << "{\\rtf1 " + std::string(1000, '{');
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before they are loaded.
    std::ofstream(plain, std::ios::binary) << "just text\nsecond";
    auto script = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs& dialogs = *script;
    TDialogsOverride override(std::move(script));

    TfrmRichEdit form;
    form.LoadRtf("{\\rtf1\\ansi kept\\par}");
    // A cancelled dialog, a missing file, a damaged file: a message, the text kept.
    dialogs.AnswerCancel(TScriptedDialogs::dkOpenFile);
    form.LoadFromFile1Click();
    dialogs.AnswerText(TScriptedDialogs::dkOpenFile, (dir.path() + "/missing.rtf").toStdString());
    // A missing file asks twice: the file dialog gives the path, then the message about the
    // failure has to be confirmed. The cancelled dialog before it had no message queued.
    dialogs.AnswerMessage(IDOK);
    form.LoadFromFile1Click();
    dialogs.AnswerText(TScriptedDialogs::dkOpenFile, bad);
    dialogs.AnswerMessage(IDOK);
    form.LoadFromFile1Click();
    // Checked after all three attempts, so none of them may have cleared or partly replaced the
    // text.
    EXPECT_EQ(form.RichEdit->toPlainText(), "kept");
    EXPECT_EQ(dialogs.Calls().back().Kind, TScriptedDialogs::dkMessage);
    // Plain text loads as it is.
    dialogs.AnswerText(TScriptedDialogs::dkOpenFile, plain);
    form.LoadFromFile1Click();
    EXPECT_EQ(form.RichEdit->toPlainText(), "just text\nsecond");
    // Saving where nothing can be written: a message.
    dialogs.AnswerText(TScriptedDialogs::dkSaveFile, (dir.path() + "/no/such/folder/x.rtf").toStdString());
    dialogs.AnswerMessage(IDOK);
    // Saving does not create the missing folders; it fails and reports that.
    form.SaveToFile1Click();
    EXPECT_EQ(dialogs.Calls().back().Kind, TScriptedDialogs::dkMessage);
    EXPECT_EQ(dialogs.Unexpected(), 0);
    EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(RichEditForm, InsertObjectIsDisabledAndSaysWhy)
{
    TfrmRichEdit form;
    EXPECT_FALSE(form.InsertObject1->isEnabled());
    EXPECT_TRUE(form.InsertObject1->toolTip().contains("OLE"));
    // A QMenu does not show the tooltips of its actions unless told to, so without this the reason
    // would stay hidden.
    EXPECT_TRUE(form.PopupMenu1->toolTipsVisible());
}

TEST(RichEditForm, LanguageMenuAndButtonPictures)
{
    TfrmRichEdit form;
    const QList<QAction*> languages = form.SetLanguage1->actions();
    ASSERT_EQ(languages.size(), 69);
    EXPECT_EQ(languages[0]->data().toInt(), 0x0436);
    EXPECT_EQ(languages[68]->data().toInt(), 0x0435);
    QSet<QString> captions;
    for (int i = 0; i < languages.size(); ++i) {
        // The menu follows the order of the LanguageIds table, entry for entry.
        EXPECT_EQ(languages[i]->data().toInt(), TfrmRichEdit::LanguageIds[size_t(i)]);
        // A set drops duplicates, so two languages with the same caption would make it smaller
        // than the menu.
        captions.insert(languages[i]->text());
    }
    // Every language has a caption of its own.
    EXPECT_EQ(captions.size(), 69);
    EXPECT_EQ(TfrmRichEdit::LanguageName(0x0409), "English (United States)");

    // Each button shows a picture with something drawn on it.
    for (QAction* action : {form.ToolButton1, form.ToolButton2, form.ToolButton3, form.ToolButton5,
                            form.ToolButton14, form.ToolButton15, form.ToolButton16, form.ToolButton7,
                            form.ToolButton8, form.ToolButton9, form.ToolButton6, form.ToolButton12,
                            form.ToolButton18, form.ToolButton19}) {
        SCOPED_TRACE(action->objectName().toStdString());
        const QImage image = action->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull());
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        // Counts the pixels that are not fully transparent. An icon that failed to draw has none,
        // while a few strokes on a 16 by 16 picture pass the threshold.
        EXPECT_GT(inked, 8);
    }
}

} // namespace
} // namespace orvane
