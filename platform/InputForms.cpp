/*
 * Asks the user for a number or a few lines of text in a small modal window and hands the answer
 * back through a reference parameter. Each static entry function builds its form on the stack,
 * fills it with SetUp, runs exec and reads the widgets only after the form was accepted, so a
 * cancelled form leaves the caller's variable as it was. In the number form the rules are applied
 * at three points: keys are filtered as typed, the OK button follows each text change, and the OK
 * handler checks again. Mode, set by SetUp, decides how that entry is filtered and parsed.
 */
#include "platform/InputForms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <cmath>

namespace orvane {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Needs the window's final size, so the constructors call it last. A window of 243 by 109 has its
// centre at (121, 54); on a free area of 1920 by 1040 centred at (959, 519) it moves to (838,
// 465). Without a screen the window stays where it is.
void centreOnScreen(QWidget& window)
{
    if (QScreen* s = window.screen())
        window.move(s->availableGeometry().center() - window.rect().center());
}

} // namespace

// ---- TfrmInput ----------------------------------------------------------------------------

TfrmInput::TfrmInput(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    lbPrompt = new QLabel(this);
    lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    lbPrompt->setGeometry(9, 6, 225, 39);
    lbPrompt->setWordWrap(true);
    lbPrompt->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(9, 47, 225, 22);
    // Lets eventFilter see the keys before the edit does, so unwanted characters never reach the
    // text.
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { entryChanged(); });

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(40, 77, 75, 25);
    // Keeps the dialog from making this its default button; Enter in the edit is handled by
    // eventFilter instead.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    BitBtn2 = new QPushButton(QStringLiteral("&Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(128, 77, 75, 25);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    centreOnScreen(*this);
}

void TfrmInput::SetUp(uint8_t mode, const std::string& caption, const std::string& prompt, const QString& shown)
{
    // Must come before setText: the text change runs entryChanged at once, and that parses the
    // entry by Mode.
    Mode = mode;
    setWindowTitle(qs(caption));
    lbPrompt->setText(qs(prompt));
    Edit1->setToolTip(qs(prompt));
    Edit1->setText(shown);
    Edit1->selectAll();
    Edit1->setFocus();
    // Setting a text equal to the old one sends no change signal, so the button state is worked
    // out here too. An empty start text on a new form is such a case.
    entryChanged();
}

QString TfrmInput::ShowFloat(double value)
{
    // An infinity or NaN is shown as an empty entry, which OK then treats as cancelled.
    if (!std::isfinite(value))
        return {};
    // Formatted with "." first, then given the user's mark: 2.5 becomes "2.500", or "2,500" where
    // the comma is the decimal mark. No grouping marks are added, since EntryNumber would read
    // them as decimal marks.
    QString text = QString::number(value, 'f', 3);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

bool TfrmInput::EntryNumber(double& value) const
{
    QString text = Edit1->text().trimmed();
    // Integer mode goes through EntryInteger, so "12.5" is refused here even though it is a valid
    // decimal.
    if (Mode == 0) {
        int whole = 0;
        if (!EntryInteger(whole))
            return false;
        value = whole;
        return true;
    }
    // Either mark is the decimal mark, whatever the user's notation.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    // The parser also knows words such as "inf" and "nan", which can be pasted in; the finite
    // check turns them down. An entry with both marks, such as "1.234,5", becomes "1.234.5" and
    // fails to parse.
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

// The value is written only on success. A number outside the range of int, such as 2147483648,
// fails like any other bad entry.
bool TfrmInput::EntryInteger(int& value) const
{
    bool ok = false;
    const int number = QLocale::c().toInt(Edit1->text().trimmed(), &ok);
    if (!ok)
        return false;
    value = number;
    return true;
}

void TfrmInput::entryChanged()
{
    // OK takes an empty entry (it cancels) or a number, nothing else.
    double number = 0;
    BitBtn1->setEnabled(Edit1->text().trimmed().isEmpty() || EntryNumber(number));
}

void TfrmInput::BitBtn1Click()
{
    if (Edit1->text().trimmed().isEmpty()) {
        // An empty entry counts as cancelled.
        reject();
        return;
    }
    double number = 0;
    // Still needed although the button is disabled for a bad entry: Enter reaches this method
    // straight from eventFilter, without the button. The form then stays open with the entry
    // selected for retyping.
    if (!EntryNumber(number)) {
        QApplication::beep();
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    accept();
}

void TfrmInput::BitBtn2Click()
{
    reject();
}

// Returning true swallows the key, returning false passes it on to the edit. Pasted text does not
// come through here character by character, so entryChanged and BitBtn1Click have to judge the
// whole entry.
bool TfrmInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Edit1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: BitBtn1Click(); return true;
    case Qt::Key_Escape: BitBtn2Click(); return true;
    case Qt::Key_Backspace: return false;
    default: break;
    }
    const QString text = key->text();
    // Keys that type nothing (moving, deleting, shortcuts) go through.
    if (text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F)
        return false;
    const QChar c = text[0];
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
        return false;
    if (Mode == 1 && (c == QLatin1Char(',') || c == QLatin1Char('.'))) {
        // One decimal mark at most in what the entry holds once the key
        // replaced the selection.
        QString entry = Edit1->text();
        // With "1.5" fully selected, typing "." leaves nothing of the old text, so the new mark is
        // allowed; with nothing selected it is dropped.
        if (Edit1->hasSelectedText())
            entry.remove(Edit1->selectionStart(), Edit1->selectedText().size());
        if (!entry.contains(QLatin1Char(',')) && !entry.contains(QLatin1Char('.')))
            return false;
    }
    // Anything else is dropped.
    return true;
}

bool TfrmInput::InputFloat(const std::string& caption, const std::string& prompt, double& value, QWidget* owner)
{
    TfrmInput form(owner);
    form.SetUp(1, caption, prompt, ShowFloat(value));
    double number = 0;
    // The answer is parsed from the text, not kept from the start value: 0.1234 confirmed
    // untouched comes back as 0.123.
    if (form.exec() != QDialog::Accepted || !form.EntryNumber(number))
        return false;
    value = number;
    return true;
}

bool TfrmInput::InputInteger(const std::string& caption, const std::string& prompt, int& value, QWidget* owner)
{
    TfrmInput form(owner);
    form.SetUp(0, caption, prompt, QString::number(value));
    int number = 0;
    if (form.exec() != QDialog::Accepted || !form.EntryInteger(number))
        return false;
    value = number;
    return true;
}

// ---- TfrmMemo -------------------------------------------------------------------------------

TfrmMemo::TfrmMemo(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    lbPrompt = new QLabel(this);
    lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    lbPrompt->setGeometry(8, 6, 345, 16);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 24, 345, 169);
    QFont memoFont(QStringLiteral("Arial"));
    memoFont.setPixelSize(16);
    Memo1->setFont(memoFont);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(190, 205, 75, 25);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(278, 205, 75, 25);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    centreOnScreen(*this);
}

void TfrmMemo::SetUp(const std::string& caption, const std::string& prompt, const std::string& text)
{
    setWindowTitle(qs(caption));
    lbPrompt->setText(qs(prompt));
    QString lines = qs(text);
    // The pairs go first; replacing single CRs first would turn each CR LF into two line breaks.
    // "a\r\nb\rc" becomes three lines.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Memo1->setPlainText(lines);
    Memo1->setFocus();
}

std::string TfrmMemo::Lines() const
{
    // "a\n" splits into "a" and an empty piece, which is dropped, giving "a\r\n". Only one such
    // piece goes, so "a\n\n" keeps its blank line, and an empty memo gives "".
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // A last line with nothing on it is not a line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text.toStdString();
}

bool TfrmMemo::Execute(const std::string& caption, const std::string& prompt, std::string& text, QWidget* owner)
{
    TfrmMemo form(owner);
    form.SetUp(caption, prompt, text);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Text that came in with other line endings, or without a last one, is returned in the CR LF
    // form even if the user changed nothing.
    text = form.Lines();
    return true;
}

} // namespace orvane
