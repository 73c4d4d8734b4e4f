#include "platform/Dialogs.h"

#include "platform/InputForms.h"
#include "platform/RichEditForm.h"
#include "platform/RichText.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

std::unique_ptr<TDialogs>& current()
{
    static std::unique_ptr<TDialogs> dialogs;
    return dialogs;
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QWidget* owner()
{
    return QApplication::activeWindow();
}

// Widgets need a QApplication; without one every dialog answers Cancel.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The one-line input form: caption, prompt label (also the edit's tool tip)
// and an edit.
bool runLineForm(const QString& caption, const QString& prompt, QString& text)
{
    if (!haveWidgets())
        return false;
    QDialog dlg(owner());
    dlg.setWindowTitle(caption);
    auto layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(prompt, &dlg));
    auto edit = new QLineEdit(text, &dlg);
    edit->setToolTip(prompt);
    edit->selectAll();
    layout->addWidget(edit);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

} // namespace

TDialogs& Dialogs()
{
    if (!current())
        current() = std::make_unique<TQtDialogs>();
    return *current();
}

std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> dialogs)
{
    std::unique_ptr<TDialogs> previous = std::move(current());
    current() = std::move(dialogs);
    return previous;
}

void BrowseForFolder(const std::string& title, std::string& path)
{
    path.clear();
    path = Dialogs().BrowseForFolder(title);
}

bool InputFloat(const std::string& caption, const std::string& prompt, double& value)
{
    return Dialogs().InputFloat(caption, prompt, value);
}

bool InputInteger(const std::string& caption, const std::string& prompt, int& value)
{
    return Dialogs().InputInteger(caption, prompt, value);
}

bool InputMemo(const std::string& caption, const std::string& prompt, std::string& text)
{
    return Dialogs().InputMemo(caption, prompt, text);
}

// ---- Qt widgets ----------------------------------------------------------------

int TQtDialogs::MessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    struct TButton {
        QMessageBox::StandardButton button;
        int id;
    };
    std::vector<TButton> set;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: set = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        set = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        set = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: set = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: set = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: set = {{QMessageBox::Ok, IDOK}}; break;
    }
    if (!haveWidgets())
        return set.size() == 1 ? set[0].id : IDCANCEL;
    QMessageBox box(owner());
    box.setWindowTitle(qs(caption));
    box.setText(qs(text));
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    for (const TButton& b : set)
        buttons |= b.button;
    box.setStandardButtons(buttons);
    size_t def = (flags & MB_DEFMASK) >> 8;
    if (def < set.size())
        box.setDefaultButton(set[def].button);
    const int clicked = box.exec();
    for (const TButton& b : set)
        if (b.button == clicked)
            return b.id;
    return set.size() == 1 ? set[0].id : IDCANCEL;
}

bool TQtDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    QString text = qs(value);
    if (!runLineForm(qs(caption), qs(prompt), text))
        return false;
    value = text.toStdString();
    return true;
}

bool TQtDialogs::InputFloat(const std::string& caption, const std::string& prompt, double& value)
{
    return haveWidgets() && TfrmInput::InputFloat(caption, prompt, value, owner());
}

bool TQtDialogs::InputInteger(const std::string& caption, const std::string& prompt, int& value)
{
    return haveWidgets() && TfrmInput::InputInteger(caption, prompt, value, owner());
}

bool TQtDialogs::InputMemo(const std::string& caption, const std::string& prompt, std::string& text)
{
    return haveWidgets() && TfrmMemo::Execute(caption, prompt, text, owner());
}

std::string TQtDialogs::BrowseForFolder(const std::string& title)
{
    if (!haveWidgets())
        return {};
    return QFileDialog::getExistingDirectory(owner(), qs(title)).toStdString();
}

namespace {

// A filter of "Description|patterns" pairs as the file dialog takes it:
// "Description (patterns)" entries joined by ";;".
QString fileDialogFilter(const std::string& filter)
{
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString listed = parts[i + 1].trimmed();
        // A description that shows its patterns already shows them once.
        const QString shown = QStringLiteral("(") + listed + QStringLiteral(")");
        if (description.endsWith(shown))
            description = description.chopped(shown.size()).trimmed();
        QString patterns = listed;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

std::string TQtDialogs::OpenPicture(const std::string& title, const std::string& initialDir,
                                    const std::string& filter)
{
    if (!haveWidgets())
        return {};
    QString qtFilter = fileDialogFilter(filter);
    if (qtFilter.isEmpty()) {
        QStringList patterns;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(f);
        // BMP files have our own reader; metafiles become metafile figures.
        for (const QString& own : {QStringLiteral("*.bmp"), QStringLiteral("*.wmf"), QStringLiteral("*.emf")}) {
            if (!patterns.contains(own))
                patterns << own;
        }
        qtFilter = QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
    }
    return QFileDialog::getOpenFileName(owner(), qs(title), qs(initialDir), qtFilter).toStdString();
}

std::string TQtDialogs::OpenFile(const std::string& title, const std::string& initialDir, const std::string& filter)
{
    if (!haveWidgets())
        return {};
    return QFileDialog::getOpenFileName(owner(), qs(title), qs(initialDir), fileDialogFilter(filter)).toStdString();
}

std::string TQtDialogs::SaveFile(const std::string& title, const std::string& fileName, const std::string& filter)
{
    if (!haveWidgets())
        return {};
    return QFileDialog::getSaveFileName(owner(), qs(title), qs(fileName), fileDialogFilter(filter)).toStdString();
}

bool TQtDialogs::EditRichText(std::string& rtf)
{
    if (!haveWidgets())
        return false;
    TfrmRichEdit form(owner());
    try {
        form.LoadRtf(rtf);
    } catch (const ERichTextError&) {
        return false;
    }
    if (form.exec() != QDialog::Accepted)
        return false;
    rtf = form.SaveRtf();
    return true;
}

namespace {

class TQtMacroRunningWindow : public TMacroRunningWindow {
public:
    TQtMacroRunningWindow()
    {
        dialog_ = new QDialog(owner());
        dialog_->setObjectName("MacroRunning");
        dialog_->setWindowTitle(QStringLiteral("Macro running"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(dialog_);
        layout->addWidget(new QLabel(QStringLiteral("A macro is running."), dialog_));
        auto* stop = new QPushButton(QStringLiteral("Stop"), dialog_);
        stop->setObjectName("StopButton");
        stop->setDefault(true);
        layout->addWidget(stop);
        QObject::connect(stop, &QPushButton::clicked, dialog_, [this] { stop_ = true; });
        // Esc and the window's close button both end in finished().
        QObject::connect(dialog_, &QDialog::finished, dialog_, [this] { stop_ = true; });
        dialog_->show();
    }
    ~TQtMacroRunningWindow() override { delete dialog_.data(); }
    bool StopRequested() override { return stop_; }

private:
    QPointer<QDialog> dialog_; // its parent window may go first
    bool stop_ = false;
};

} // namespace

std::unique_ptr<TMacroRunningWindow> TQtDialogs::ShowMacroRunning()
{
    if (!haveWidgets())
        return nullptr;
    return std::make_unique<TQtMacroRunningWindow>();
}

void ProcessPendingEvents(bool userInput)
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

} // namespace orvane
