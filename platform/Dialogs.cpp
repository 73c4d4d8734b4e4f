/*
 * Answers requests for modal dialogs with Qt widgets, through one replaceable TDialogs object held
 * for the whole process. Callers reach it through Dialogs(), which builds a TQtDialogs when the
 * slot is empty, and the free input functions forward to whatever object is in force. The
 * TQtDialogs methods show nothing without a QApplication; otherwise they open over DialogOwner().
 * TDialogs itself supplies a MessageDlg that reduces its button bits to a MessageBox call, and an
 * event loop for windows that are already shown.
 */
#include "platform/Dialogs.h"

#include "platform/InputForms.h"
#include "platform/Printer.h"
#include "platform/RichEditForm.h"
#include "platform/RichText.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QUrl>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

// The one slot that Dialogs() and SetDialogs() share. As a function-local static it is ready on
// the first call, whatever the order in which globals of other files are initialised, and it
// starts out null.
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
    return DialogOwner();
}

// Widgets need a QApplication; without one every dialog answers Cancel.
bool haveWidgets()
{
    // The cast also gives null for a plain QCoreApplication or QGuiApplication, not only when
    // there is no application object at all.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The one-line input form: caption, prompt label (also the edit's tool tip)
// and an edit.
bool runLineForm(const QString& caption, const QString& prompt, QString& text)
{
    if (!haveWidgets())
        return false;
    // The dialog lives on the stack and owns the label, edit, buttons and layout through Qt
    // parentage, so they all go with it on return.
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
    // Read back only after OK, so text keeps the caller's value on Cancel.
    text = edit->text();
    return true;
}

} // namespace

QWidget* DialogOwner()
{
    if (!haveWidgets())
        return nullptr;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // No window has the focus (no window manager, or another program's
    // window is active): the main window, so that nothing opens at the
    // screen's corner.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible() && !w->parentWidget())
            return w;
    // Null is a valid parent: the dialog then opens as a window without an owner.
    return nullptr;
}

TDialogs& Dialogs()
{
    // Filled on demand, so a null given to SetDialogs brings the default back here. Ask for the
    // object anew at each use: SetDialogs passes its ownership to the caller, who may destroy it.
    if (!current())
        current() = std::make_unique<TQtDialogs>();
    return *current();
}

std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> dialogs)
{
    // The old object is moved out before the new one goes in, and is returned rather than
    // destroyed so that TDialogsOverride can put it back. It is null if no dialog was asked for
    // yet; restoring that null is fine, as Dialogs() then builds the default.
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
    // The order of the buttons matters: the default-button flag below picks by position in this
    // set, and the clicked Qt button is turned back into its ID through it.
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
    // Without widgets a lone button counts as pressed, since there was nothing to choose. A real
    // choice counts as cancelled even where the set has no Cancel: MB_YESNO gives IDCANCEL here,
    // neither IDYES nor IDNO.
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
    // The flag's third hex digit is a zero-based index. MB_DEFBUTTON2 gives 0x100 >> 8 = 1, which
    // is No in MB_YESNOCANCEL. An index past the end, such as MB_DEFBUTTON3 with two buttons,
    // leaves the default to Qt.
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
    // The && matters: without widgets the form is never reached and value stays as it was.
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
    // Qt returns a null string on Cancel, which becomes the empty string callers test for; the
    // open and save dialogs below rely on the same.
    return QFileDialog::getExistingDirectory(owner(), qs(title)).toStdString();
}

namespace {

// A filter of "Description|patterns" pairs as the file dialog takes it:
// "Description (patterns)" entries joined by ";;".
QString fileDialogFilter(const std::string& filter)
{
    // Descriptions land on even indexes and patterns on odd ones. "Rich text
    // (*.rtf)|*.rtf|All|*.*" splits into four parts and comes out as "Rich text (*.rtf);;All
    // (*.*)".
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList entries;
    // The bound drops a last description that has no patterns. An empty filter splits into one
    // empty part, so the loop does not run and the result is empty, which OpenPicture tests for.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString listed = parts[i + 1].trimmed();
        // A description that shows its patterns already shows them once.
        const QString shown = QStringLiteral("(") + listed + QStringLiteral(")");
        if (description.endsWith(shown))
            description = description.chopped(shown.size()).trimmed();
        // Replaced only now, because the comparison above needs the patterns as the caller wrote
        // them. Qt separates patterns by spaces: "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
        QString patterns = listed;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The two-argument arg() fills both places in one pass, so a "%2" inside a description
        // stays plain text.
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
    // Also taken when the filter was not empty but held no complete pair.
    if (qtFilter.isEmpty()) {
        QStringList patterns;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(f);
        // BMP files have our own reader; metafiles become metafile figures.
        for (const QString& own : {QStringLiteral("*.bmp"), QStringLiteral("*.wmf"), QStringLiteral("*.emf")}) {
            // Qt's own list may already hold some of these, and a pattern should not be listed
            // twice.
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

bool TQtDialogs::ShowHelp(const std::string& file, const std::string& topic)
{
    if (!haveWidgets() || file.empty())
        return false;
    const QFileInfo info(qs(file));
    // A document only: the viewer the desktop picks would run a program
    // (or a desktop entry) named here.
    if (!info.isFile() || !info.isReadable() || info.isExecutable() ||
        info.suffix().compare("desktop", Qt::CaseInsensitive) == 0)
        return false;
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const QString suffix = info.suffix().toLower();
    if (!topic.empty() && (suffix == "htm" || suffix == "html"))
        url.setFragment(qs(topic));
    return QDesktopServices::openUrl(url);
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
    // Loading comes before exec(), so text that cannot be read ends the call with rtf untouched
    // and no editor opened.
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

// Shown with show(), not exec(), so control returns to the macro at once. The flag can change only
// while events are handled, so a run has to let user input through, as ProcessPendingEvents(true)
// does, between its calls of StopRequested(). Once set, the flag stays set.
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
    // The pointer is null if the parent window has already destroyed the dialog, and deleting null
    // does nothing. Otherwise the dialog goes here, in the destructor body, while stop_ still
    // exists for the handlers that capture this.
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
    // Input held back is not lost: it stays queued until events are next processed without the
    // exclusion. A click on Stop in the macro window therefore arrives only when userInput is
    // true.
    QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

// ---- macro windows and the message dialog ----------------------------------------

void TDialogs::RunModal(QWidget* window, const std::function<bool()>& finished)
{
    (void)window;
    // The loop asks finished() before its first wait, so a window that has already ended returns
    // at once. After that it sleeps until an event comes, so the condition has to be made true by
    // something an event sets off.
    if (!QCoreApplication::instance())
        return;
    // Each event handled may end it (a button's modal result, the close box).
    while (!finished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

namespace {

// Button bits of the message dialog and their modal results.
constexpr int DlgResults[] = {IDYES, IDNO, IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, 8, 9, 10, 0};

// A custom type (4) or an unknown one gives 0, which matches no icon flag, so the box shows no
// icon.
uint32_t IconOfType(int type)
{
    switch (type) {
    case 0: return MB_ICONWARNING;
    case 1: return MB_ICONERROR;
    case 2: return MB_ICONINFORMATION;
    case 3: return MB_ICONQUESTION;
    default: return 0;
    }
}

const char* CaptionOfType(int type)
{
    switch (type) {
    case 0: return "Warning";
    case 1: return "Error";
    case 2: return "Information";
    case 3: return "Confirmation";
    default: return "";
    }
}

} // namespace

int TDialogs::MessageDlg(const std::string& text, int type, uint32_t buttons)
{
    auto has = [buttons](int bit) { return (buttons >> bit) & 1u; };
    uint32_t set = MB_OK;
    // MessageBox knows only fixed sets, so the bits are matched to the first that fits. Buttons
    // 0x0B (Yes, No, Cancel) has bits 0, 1 and 3 and becomes MB_YESNOCANCEL. Abort, Retry, Ignore
    // is tested before Retry, Cancel because 0x78 satisfies both tests. Bits that fit no set stay
    // at the single OK.
    if (has(0) && has(1))
        set = has(3) ? MB_YESNOCANCEL : MB_YESNO;
    else if (has(4) && has(5) && has(6))
        set = MB_ABORTRETRYIGNORE;
    else if (has(5) && has(3))
        set = MB_RETRYCANCEL;
    else if (has(2) && has(3))
        set = MB_OKCANCEL;
    // The set fills the lowest hex digit and the icon the next, so they combine without overlap;
    // no default-button flag means the first button.
    return MessageBox(text, CaptionOfType(type), set | IconOfType(type));
}

int TQtDialogs::MessageDlg(const std::string& text, int type, uint32_t buttons)
{
    // Unlike MessageBox, this answers Cancel even when OK is the only button asked for.
    if (!haveWidgets())
        return IDCANCEL;
    QMessageBox box(owner());
    box.setWindowTitle(type == 4 ? QApplication::applicationDisplayName() : qs(CaptionOfType(type)));
    box.setText(qs(text));
    switch (IconOfType(type)) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Indexed by bit number, in step with DlgResults. Entries 7 and 9 only fill their places,
    // since the loop gives those two bits buttons with their own labels.
    const QMessageBox::StandardButton standard[] = {
        QMessageBox::Yes,    QMessageBox::No,       QMessageBox::Ok,      QMessageBox::Cancel,
        QMessageBox::Abort,  QMessageBox::Retry,    QMessageBox::Ignore,  QMessageBox::YesToAll,
        QMessageBox::NoToAll, QMessageBox::YesToAll, QMessageBox::Help};
    // Pairs each button with its modal result by pointer, because the buttons added by label have
    // no standard button value to look up.
    std::vector<std::pair<QAbstractButton*, int>> shown;
    // Buttons 0x201 has bits 0 and 9 set, so it shows Yes and "Yes to All", which return 6 and 10.
    // Bits above 10 are ignored.
    for (int bit = 0; bit <= 10; ++bit) {
        if (!((buttons >> bit) & 1u))
            continue;
        QAbstractButton* b = nullptr;
        if (bit == 7)
            b = box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole);
        else if (bit == 9)
            b = box.addButton(QStringLiteral("Yes to All"), QMessageBox::YesRole);
        else
            b = box.addButton(standard[bit]);
        shown.emplace_back(b, DlgResults[bit]);
    }
    box.exec();
    for (const auto& [b, result] : shown)
        if (box.clickedButton() == b)
            return result;
    return IDCANCEL;
}

bool TQtDialogs::ChooseColor(int32_t& color)
{
    if (!haveWidgets())
        return false;
    const auto c = uint32_t(color);
    // Red is the lowest byte, so 0x0000FF starts the chooser at pure red. A negative colour turns
    // into an unsigned number above 0xFFFFFF, names no plain RGB value, and starts at black.
    const QColor start = c <= 0xFFFFFF ? QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)) : Qt::black;
    const QColor chosen = QColorDialog::getColor(start, owner());
    if (!chosen.isValid())
        return false;
    // Packed in the same byte order: red 255, green 128, blue 0 gives 255 | 128 << 8 = 0x80FF. The
    // top byte stays zero, so the result is never negative.
    color = int32_t(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16);
    return true;
}

bool TQtDialogs::ChooseFont(TFontChoice& font)
{
    if (!haveWidgets())
        return false;
    QFont start(qs(font.Name));
    // Qt accepts only point sizes above zero, so 0 or less becomes 1.
    start.setPointSize(std::max(font.Size, 1));
    // Style is a set of bits: 5 = 1 + 4 means bold and underlined. The same bits are put together
    // again after the choice.
    start.setBold(font.Style & 1);
    start.setItalic(font.Style & 2);
    start.setUnderline(font.Style & 4);
    start.setStrikeOut(font.Style & 8);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner());
    // On Cancel getFont returns the starting font, so only this flag tells whether the user chose.
    if (!ok)
        return false;
    font.Name = chosen.family().toStdString();
    font.Size = chosen.pointSize();
    font.Style = uint8_t((chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0) |
                         (chosen.strikeOut() ? 8 : 0));
    return true;
}

void TQtDialogs::PrinterSetup()
{
    QPrinter* printer = Printer().QtPrinter();
    if (!haveWidgets() || !printer)
        return;
    // The dialog works on the shared printer object itself, so accepted settings stay there for
    // later printing and the result of exec() is not needed.
    QPrintDialog dialog(printer, owner());
    dialog.exec();
}

bool TQtDialogs::Print(TPrintChoice& choice)
{
    QPrinter* printer = Printer().QtPrinter();
    if (!haveWidgets() || !printer)
        return false;
    QPrintDialog dialog(printer, owner());
    // Page limits are passed on only when the caller knows the last page; with MaxPage 0 the
    // dialog keeps its own.
    if (choice.MaxPage > 0)
        dialog.setMinMax(choice.MinPage, choice.MaxPage);
    if (choice.FromPage > 0)
        printer->setFromTo(choice.FromPage, choice.ToPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The accepted dialog has stored its settings in the printer, so they are read from there;
    // only the kind of range comes from the dialog. After Cancel choice is untouched.
    choice.Copies = printer->copyCount();
    choice.Collate = printer->collateCopies();
    choice.FromPage = printer->fromPage();
    choice.ToPage = printer->toPage();
    choice.PrintToFile = !printer->outputFileName().isEmpty();
    // 1 is the selection and 2 a page range; anything else the dialog reports, such as the current
    // page, counts as 0, all pages.
    choice.Range = dialog.printRange() == QAbstractPrintDialog::Selection ? 1
                   : dialog.printRange() == QAbstractPrintDialog::PageRange ? 2 : 0;
    return true;
}

} // namespace orvane
