/*
 * Runs macro text on a drawing and opens the editor on a folder of macros. Text from a file, from
 * the editor's hook or from RunText goes to RunScript, which hands it to the dialog's one script
 * component and turns exceptions into message boxes. Without a folder set, no macros are listed
 * and the editor does not show.
 */
#include "app/MacroDialog.h"

#include "macro/DrawingBindings.h"
#include "macro/MacroComp.h"
#include "macro/MacroEditor.h"
#include "macro/MacroErrors.h"

#include "platform/Dialogs.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace orvane {

namespace {

QPointer<TMacroDialog>& current()
{
    // The QPointer turns null when its dialog is destroyed, so CurrentMacroDialog gives null then,
    // even if an earlier dialog is still alive.
    static QPointer<TMacroDialog> dialog;
    return dialog;
}

// What the user reads of an error that ended a macro.
std::string MessageOf(const std::exception& e)
{
    std::string message = e.what();
    const auto* error = dynamic_cast<const EMacroError*>(&e);
    if (error && error->Line() > 0 && !dynamic_cast<const ECompilerError*>(&e))
        message += " (line " + std::to_string(error->Line()) + ")";
    return message;
}

} // namespace

void SetMacroStopDelay(std::chrono::milliseconds delay)
{
    TMacroRunWatch::SetDelay(delay);
}

TMacroDialog* CurrentMacroDialog()
{
    return current().data();
}

TMacroDialog::TMacroDialog(QObject* owner) : TQVMacroDialog(owner), comp_(std::make_unique<TMacroComp>())
{
    current() = this;
    // Forms a macro opens keep acting on the drawing the macro acted on.
    KeepScriptTargetInForms();
}

// Defined here because the header only forward-declares TMacroComp and TMacroForm, which the
// unique_ptr members must delete.
TMacroDialog::~TMacroDialog() = default;

void TMacroDialog::SetMacroDirectory(const std::string& folder)
{
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    // Clearing the folder leaves the stored setting as it was.
    if (!folder_.empty())
        WriteRegistryString("MacroDir", folder_);
}

void TMacroDialog::GetMacroFiles(std::vector<std::string>& list) const
{
    if (folder_.empty())
        return;
    const QDir dir(QString::fromStdString(folder_));
    if (!dir.exists())
        return;
    // By name: the file system's own order is arbitrary.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.cmf")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries)
        list.push_back(folder_ + entry.fileName().toStdString());
}

std::vector<std::string> TMacroDialog::MacroFiles() const
{
    std::vector<std::string> list;
    GetMacroFiles(list);
    return list;
}

void TMacroDialog::RunText(int flag, const std::string& text)
{
    if (flag == 0)
        RunScript(text);
}

bool TMacroDialog::RunScript(const std::string& text)
{
    bool ok = true;
    {
        // Counts down on every way out of the block. Being outside the try, it keeps Running()
        // true while the error box is open; the target scope inside the try has ended by then.
        struct TRun {
            int& running;
            explicit TRun(int& r) : running(r) { ++running; }
            ~TRun() { --running; }
        } run(running_);
        try {
            TScriptTargetScope target(MacroTargetOf(CadControl()));
            TStringList lines;
            lines.SetText(text);
            comp_->SetScript(lines); // the next run compiles again
            comp_->Prepare("Self", comp_.get());
            comp_->Run();
        } catch (const std::exception& e) {
            ok = false;
            Dialogs().MessageBox(MessageOf(e), "Macro", MB_OK | MB_ICONERROR);
        }
    }
    // If a macro starts another through this dialog, the count reaches 2 and the inner call
    // arrives here at 1, so the repaint and OnRunEnded wait for the outermost run, failed or not.
    if (running_ == 0) {
        // The figures a macro made are drawn without repainting the view:
        // it shows the drawing as the run left it.
        if (TQuarvel* q = MacroTargetOf(CadControl()))
            RefreshDrawing(*q);
        if (OnRunEnded)
            OnRunEnded();
    }
    return ok;
}

bool TMacroDialog::RunScriptFile(const std::string& fileName)
{
    std::string text;
    try {
        text = ReadMacroFile(fileName);
    } catch (const std::exception& e) {
        Dialogs().MessageBox(e.what(), "Macro", MB_OK | MB_ICONERROR);
        return false;
    }
    return RunScript(text);
}

TMacroForm& TMacroDialog::Editor()
{
    if (!editor_) {
        editor_ = std::make_unique<TMacroForm>(OwnerWindow());
        editor_->RunHook = [this](const std::string& text) { RunScript(text); };
    }
    return *editor_;
}

void TMacroDialog::Show()
{
    if (folder_.empty()) {
        Dialogs().MessageBox("Macro directory is not specified", "Macro Manager", MB_OK | MB_ICONWARNING);
        return;
    }
    TMacroForm& editor = Editor();
    editor.SetMacroFolder(folder_);
    editor.RefreshMacroList();
    editor.LoadFirstMacro();
    // Skipped once SetPosition has placed the editor. An owner centred at (500, 400) and a 300 by
    // 200 editor give (350, 300).
    if (!placed_) {
        // Over the middle of the main window, not over its menus at the
        // screen's corner.
        if (QWidget* owner = OwnerWindow())
            editor.move(owner->frameGeometry().center() - QPoint(editor.width() / 2, editor.height() / 2));
        placed_ = true;
    }
    editor.show();
    editor.raise();
    editor.activateWindow();
}

void TMacroDialog::SetPosition(int left, int top)
{
    Editor().move(left, top);
    placed_ = true;
}

} // namespace orvane
