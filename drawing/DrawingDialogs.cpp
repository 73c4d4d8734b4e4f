/*
 * Runs the drawing's file, print and page-setup dialogs with Qt and holds the two replaceable
 * objects through which the program reaches them and the shell. Open and save share one routine
 * that carries the request into the dialog and the answer back. The objects in force are made on
 * first use, and replacing one hands the old one to the caller.
 */
#include "drawing/DrawingDialogs.h"

#include "drawing/PreviewFileDialogs.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStringList>

#include <memory>

namespace orvane {
namespace {

// "Desc|*.QVD|Desc2|*.DXF" as Qt name filters, each pattern matching in any case.
QStringList qtFilters(const std::string& filter)
{
    // Descriptions and patterns alternate, hence the step of two; a last description without a
    // pattern is dropped. "A|*.QVD;*.DXF" gives the single filter "A (*.[qQ][vV][dD]
    // *.[dD][xX][fF])".
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString anyCase;
            for (QChar c : pattern.trimmed())
                anyCase += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
            patterns << anyCase;
        }
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return out;
}

// The request is written only after OK, so a cancelled dialog leaves the caller's name and filter
// as they were.
bool runFileDialog(TFileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    // The drawing dialogs with the preview panel.
    const std::unique_ptr<TQVOpenDialog> owned = mode == QFileDialog::AcceptOpen
                                                     ? std::make_unique<TQVOpenDialog>(DialogOwner())
                                                     : std::make_unique<TQVSaveDialog>(DialogOwner());
    QFileDialog& dialog = *owned;
    dialog.setWindowTitle(QString::fromStdString(request.Title));
    // Qt's own dialog is needed because a native one cannot hold extra widgets such as the preview
    // panel.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The caller asks about overwriting, so without this option the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = qtFilters(request.Filter);
    dialog.setNameFilters(filters);
    // The request counts filters from 1 and the list from 0; an index outside the list leaves the
    // dialog's own choice.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (!request.InitialDir.empty())
        dialog.setDirectory(QString::fromStdString(request.InitialDir));
    if (!request.FileName.empty())
        dialog.selectFile(QString::fromStdString(request.FileName));
    // The dialog's own Execute: the save form puts its own title over the caller's.
    if (!owned->Execute() || dialog.selectedFiles().isEmpty())
        return false;
    request.FileName = dialog.selectedFiles().first().toStdString();
    // A filter not found gives -1 + 1 = 0, which the next step raises to 1, so the caller gets an
    // index from 1 in every case.
    request.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (request.FilterIndex < 1)
        request.FilterIndex = 1;
    return true;
}

// The current printer's (a spare one when the printer in force has none).
QPrinter& sharedPrinter()
{
    if (QPrinter* printer = Printer().QtPrinter())
        return *printer;
    // Kept between calls, so what the setup dialog changes on it is still there for the next print
    // dialog.
    static QPrinter spare;
    return spare;
}

class TQtDrawingDialogs : public TDrawingDialogs {
public:
    bool OpenDrawing(TFileDialogRequest& request) override { return runFileDialog(request, QFileDialog::AcceptOpen); }
    bool SaveDrawing(TFileDialogRequest& request) override { return runFileDialog(request, QFileDialog::AcceptSave); }
    bool Print() override
    {
        QPrintDialog dialog(&sharedPrinter(), DialogOwner());
        // OK only leaves the choices in the printer; the printing itself is up to the caller.
        return dialog.exec() == QDialog::Accepted;
    }
    bool PrinterSetup() override
    {
        QPageSetupDialog dialog(&sharedPrinter(), DialogOwner());
        return dialog.exec() == QDialog::Accepted;
    }
};

class TQtShell : public TShell {
public:
    void Terminate() override { QApplication::quit(); }
    void RunMacroFile(const std::string&) override {}
};

std::unique_ptr<TDrawingDialogs>& dialogsInForce()
{
    // Never null between calls, because SetDrawingDialogs puts the default in place of null;
    // DrawingDialogs relies on this when it dereferences.
    static std::unique_ptr<TDrawingDialogs> dialogs = std::make_unique<TQtDrawingDialogs>();
    return dialogs;
}

std::unique_ptr<TShell>& shellInForce()
{
    static std::unique_ptr<TShell> shell = std::make_unique<TQtShell>();
    return shell;
}

} // namespace

TDrawingDialogs& DrawingDialogs()
{
    return *dialogsInForce();
}

std::unique_ptr<TDrawingDialogs> SetDrawingDialogs(std::unique_ptr<TDrawingDialogs> dialogs)
{
    // Moved out before the slot is filled, or the assignment would destroy the old object.
    // References taken earlier from DrawingDialogs() stay valid only while the caller keeps the
    // returned one.
    std::unique_ptr<TDrawingDialogs> previous = std::move(dialogsInForce());
    dialogsInForce() = dialogs ? std::move(dialogs) : std::make_unique<TQtDrawingDialogs>();
    return previous;
}

TShell& ProgramShell()
{
    return *shellInForce();
}

std::unique_ptr<TShell> SetProgramShell(std::unique_ptr<TShell> shell)
{
    // Same order and ownership as in SetDrawingDialogs.
    std::unique_ptr<TShell> previous = std::move(shellInForce());
    shellInForce() = shell ? std::move(shell) : std::make_unique<TQtShell>();
    return previous;
}

} // namespace orvane
