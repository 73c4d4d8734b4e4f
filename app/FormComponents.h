#pragma once
// The dialog components the main window owns, and the folder each of them
// is given at start-up.
//
// The plug-in manager takes its folder and does nothing more yet; opened,
// it says so. The macro manager opens the macro editor on its folder. The plug-in manager lists what it would load: only
// libraries of a folder, and files, that belong to the user or root and that
// no one else can write. MakeFormDialogs is the one place that makes the
// five components (the layer, block and fill dialogs: LayerDialog.h,
// BlockDialog.h, FillDialog.h).

#include "app/Dialogs.h"
#include "macro/MacroEditor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Loads no plug-in yet; keeps its folder and the "PlgDir" setting.
class TPluginManager : public TQVPluginDlg {
public:
    // Reads the "PlgDir" setting as its first folder.
    explicit TPluginManager(QObject* owner = nullptr);

    // The folder, ending in '/' (empty: none).
    const std::string& PluginsDirectory() const { return folder_; }
    // Stores the folder with a trailing '/' and writes it to "PlgDir".
    void SetPluginsDirectory(const std::string& folder);
    // The libraries (*.so) of the folder that may be loaded: the folder and
    // each file belong to the user or root and are not writable by group or
    // others. Empty for any other folder.
    std::vector<std::string> LoadablePlugins() const;

    int PluginCount() const override { return 0; }
    std::string PluginName(int) const override { return {}; }
    std::vector<std::string> PluginVerbs(int) const override { return {}; }
    void DoVerb(int, int) override {}
    // Says that plug-ins cannot be loaded yet.
    void Show() override;

private:
    std::string folder_;
};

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
