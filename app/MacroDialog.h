#pragma once
// The macro dialog component of the main window: it keeps the macro folder
// (the "MacroDir" setting), lists the folder's macro files for the command
// set, runs macro text on its drawing through a script component of its own
// ("Self" in the macro), and opens the macro editor on the folder.

#include "app/Dialogs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class TMacroComp;
class TMacroForm;
class TQuarvel;

class TMacroDialog : public TQVMacroDialog {
public:
    explicit TMacroDialog(QObject* owner = nullptr);
    ~TMacroDialog() override;

    // The folder, ending in '/' (empty: none).
    const std::string& MacroDirectory() const { return folder_; }
    // Stores the folder with a trailing '/' and, when it is not empty,
    // writes it to the "MacroDir" setting.
    void SetMacroDirectory(const std::string& folder);
    // Adds the folder's macro files (*.cmf, full paths) to List, by name.
    void GetMacroFiles(std::vector<std::string>& list) const;
    std::vector<std::string> MacroFiles() const override;

    // Runs Text with RunScript when Flag is 0; other flags do nothing.
    void RunText(int flag, const std::string& text);
    // Runs Text on the drawing: the drawing is the macro's for the run
    // (set and reset also when the run fails), and a compile or run error
    // is shown in a message box ("(line N)" after a run error's message).
    // False when the macro ended with an error.
    bool RunScript(const std::string& text);
    // The macro file's text through RunScript; a file that cannot be read
    // is reported the same way.
    bool RunScriptFile(const std::string& fileName);
    // Whether a macro of this dialog is running.
    bool Running() const { return running_ > 0; }
    // Called once a run has ended (the main window closes then when it was
    // asked to during the run).
    std::function<void()> OnRunEnded;

    // The editor on the macro folder: its macros listed, the first loaded;
    // "Macro directory is not specified" without a folder. The editor runs
    // its text through RunScript.
    void Show() override;
    void SetPosition(int left, int top) override;
    // The editor window (made on first use).
    TMacroForm& Editor();

    // The script component macros run in.
    TMacroComp& Comp() { return *comp_; }

private:
    std::string folder_;
    std::unique_ptr<TMacroComp> comp_;
    std::unique_ptr<TMacroForm> editor_;
    int running_ = 0;
    // The editor has been placed (by its first show or SetPosition).
    bool placed_ = false;
};

// The dialog made last: the editor window runs its text through it.
TMacroDialog* CurrentMacroDialog();

// How long a macro runs before its stop window shows (one second unless
// set).
void SetMacroStopDelay(std::chrono::milliseconds delay);

// The drawing component a dialog's drawing is, or null.
TQuarvel* MacroTargetOf(TCadControl* control);
// Repaints Drawing as it now is (an error is reported, not raised).
void RefreshDrawing(TQuarvel& drawing);

} // namespace orvane
