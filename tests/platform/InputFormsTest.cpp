// The number and memo inputs of the Qt dialogs, driven with real keys and
// clicks: the value shown and read under "." and "," notations, the key
// filter, OK refused for entries that are not numbers, an empty entry as
// Cancel, and the memo's lines with CR LF.

#include "platform/Dialogs.h"
#include "platform/InputForms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

// Runs Action on the modal window once it is up.
template <typename Form>
void whenModal(std::function<void(Form&)> action)
{
    auto timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(*form);
        }
    });
    timer->start();
}

// Puts a notation in force for the test's life.
class Notation {
public:
    explicit Notation(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~Notation() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

void retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

TEST(InputForms, DecimalEntryUnderBothNotations)
{
    TQtDialogs dialogs;
    struct Case {
        QLocale locale;
        QString shown;
        QString typed;
    };
    const Case cases[] = {
        {QLocale::c(), "3.142", "2.5"},
        {QLocale::c(), "3.142", "2,5"},
        {QLocale(QLocale::German, QLocale::Germany), "3,142", "2,5"},
        {QLocale(QLocale::German, QLocale::Germany), "3,142", "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.locale.name() + " " + c.typed).toStdString());
        Notation notation(c.locale);
        QString shown, title, prompt, tip;
        whenModal<TfrmInput>([&](TfrmInput& form) {
            shown = form.Edit1->text();
            title = form.windowTitle();
            prompt = form.lbPrompt->text();
            tip = form.Edit1->toolTip();
            // Typing over the selected preset: its mark does not count.
            QTest::keyClicks(form.Edit1, c.typed);
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        });
        double value = 3.14159;
        EXPECT_TRUE(dialogs.InputFloat("Grid Step...", "Enter the value as mm", value));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(title, "Grid Step...");
        EXPECT_EQ(prompt, "Enter the value as mm");
        EXPECT_EQ(tip, "Enter the value as mm");
        EXPECT_DOUBLE_EQ(value, 2.5);
    }
}

TEST(InputForms, EmptyEntryCancelsAndNonNumbersAreRefused)
{
    TQtDialogs dialogs;
    // Enter in an empty entry: cancelled, value kept.
    whenModal<TfrmInput>([](TfrmInput& form) {
        retype(form.Edit1, "");
        QTest::keyClick(form.Edit1, Qt::Key_Return);
    });
    double value = 12.5;
    EXPECT_FALSE(dialogs.InputFloat("c", "p", value));
    EXPECT_DOUBLE_EQ(value, 12.5);

    // "1-2" and "-": OK is refused (disabled, Enter keeps the window); Cancel ends it.
    for (const char* typed : {"1-2", "-"}) {
        SCOPED_TRACE(typed);
        bool enabled = true, stillOpen = false;
        whenModal<TfrmInput>([&](TfrmInput& form) {
            retype(form.Edit1, QString::fromLatin1(typed));
            enabled = form.BitBtn1->isEnabled();
            QTest::keyClick(form.Edit1, Qt::Key_Return);
            stillOpen = form.isVisible();
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        });
        int whole = 4;
        EXPECT_FALSE(dialogs.InputInteger("c", "p", whole));
        EXPECT_FALSE(enabled);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(whole, 4);
    }

    // Escape cancels; an integer entry shows and reads whole numbers.
    whenModal<TfrmInput>([](TfrmInput& form) { QTest::keyClick(form.Edit1, Qt::Key_Escape); });
    int whole = 42;
    EXPECT_FALSE(dialogs.InputInteger("c", "p", whole));
    QString shown;
    whenModal<TfrmInput>([&](TfrmInput& form) {
        shown = form.Edit1->text();
        QTest::keyClicks(form.Edit1, "-7");
        QTest::keyClick(form.Edit1, Qt::Key_Enter);
    });
    EXPECT_TRUE(dialogs.InputInteger("c", "p", whole));
    EXPECT_EQ(shown, "42");
    EXPECT_EQ(whole, -7);
}

TEST(InputForms, KeyFilter)
{
    struct Case {
        uint8_t mode;
        const char* typed;
        const char* entry;
    };
    const Case cases[] = {
        {1, "12a.3,4-", "12.34-"},  // one decimal mark; letters dropped
        {1, ",5", ",5"},
        {1, "1 2+e", "12"},
        {0, "1.5x-2", "15-2"},      // no decimal mark in an integer
        {0, ",", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmInput form;
        form.SetUp(c.mode, "c", "p", QString());
        form.show();
        QTest::keyClicks(form.Edit1, QString::fromLatin1(c.typed));
        EXPECT_EQ(form.Edit1->text(), QString::fromLatin1(c.entry));
        // Backspace and moving still work.
        QTest::keyClick(form.Edit1, Qt::Key_Home);
        QTest::keyClick(form.Edit1, Qt::Key_Delete);
        QTest::keyClick(form.Edit1, Qt::Key_End);
        QTest::keyClick(form.Edit1, Qt::Key_Backspace);
        const QString left = QString::fromLatin1(c.entry);
        EXPECT_EQ(form.Edit1->text(), left.size() >= 2 ? left.mid(1, left.size() - 2) : QString());
    }
}

TEST(InputForms, WindowShape)
{
    TfrmInput input;
    EXPECT_EQ(input.size(), QSize(TfrmInput::ClientWidth, TfrmInput::ClientHeight));
    EXPECT_EQ(input.BitBtn1->text(), "&OK");
    EXPECT_EQ(input.BitBtn2->text(), "&Cancel");
    EXPECT_TRUE(input.lbPrompt->wordWrap());
    TfrmMemo memo;
    EXPECT_EQ(memo.size(), QSize(TfrmMemo::ClientWidth, TfrmMemo::ClientHeight));
    EXPECT_EQ(memo.Memo1->font().pixelSize(), 16);
}

TEST(InputForms, MemoLinesEndWithCrLf)
{
    TQtDialogs dialogs;
    QString shown;
    whenModal<TfrmMemo>([&](TfrmMemo& form) {
        shown = form.Memo1->toPlainText();
        form.Memo1->clear();
        QTest::keyClicks(form.Memo1, "a");
        QTest::keyClick(form.Memo1, Qt::Key_Return);
        QTest::keyClicks(form.Memo1, "b");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    std::string text = "x\r\ny\r\n";
    EXPECT_TRUE(dialogs.InputMemo("Memo", "Lines", text));
    EXPECT_EQ(shown, "x\ny\n");
    EXPECT_EQ(text, "a\r\nb\r\n");

    // Cancel keeps the text; an emptied memo gives no lines.
    whenModal<TfrmMemo>([](TfrmMemo& form) { QTest::mouseClick(form.Button2, Qt::LeftButton); });
    EXPECT_FALSE(dialogs.InputMemo("Memo", "Lines", text));
    EXPECT_EQ(text, "a\r\nb\r\n");
    whenModal<TfrmMemo>([](TfrmMemo& form) {
        form.Memo1->clear();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(dialogs.InputMemo("Memo", "Lines", text));
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace orvane
