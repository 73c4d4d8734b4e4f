#pragma once
// The dialog components the main window owns, and the folder each of them
// is given at start-up.
//
// The macro manager takes its folder and opens the macro editor on it.
// MakeFormDialogs is the one place that makes the five components (the
// layer, block, fill and plug-in dialogs: LayerDialog.h, BlockDialog.h,
// FillDialog.h, PluginManager.h).

#include "app/Dialogs.h"
#include "macro/MacroEditor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Lists no macro yet; keeps its folder and opens the macro editor on it.
class TMacroManager : public TQVMacroDialog {
public:
    explicit TMacroManager(QObject* owner = nullptr);
    ~TMacroManager() override;
    const std::string& MacroDirectory() const { return folder_; }
    void SetMacroDirectory(const std::string& folder) { folder_ = folder; }
    std::vector<std::string> MacroFiles() const override { return {}; }
    // The editor on the macro folder: its macros listed, the first loaded;
    // "Macro directory is not specified" without a folder.
    void Show() override;
    void SetPosition(int left, int top) override;
    // The editor window (made on first use).
    TMacroForm& Editor();

private:
    std::string folder_;
    std::unique_ptr<TMacroForm> editor_;
};

// The five dialog components (owned by the QObject given to
// MakeFormDialogs) and what start-up hands each of them.
struct TFormDialogs {
    TQVMacroDialog* Macro = nullptr;
    TDlgBase* Layer = nullptr;
    TQVBlockDlg* Block = nullptr;
    TQVPluginDlg* Plugin = nullptr;
    TDlgBase* Fill = nullptr;
    std::function<void(const std::string& folder)> SetPluginsDirectory;
    std::function<void(const std::string& folder)> SetBlockDirectory;
    std::function<void(const std::string& folder)> SetMacroDirectory;
    // The fill dialog re-reads the texture files of the folder.
    std::function<void(const std::string& folder)> ReloadTextures;
};

TFormDialogs MakeFormDialogs(QObject* owner);

} // namespace orvane
