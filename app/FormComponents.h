#pragma once
// The dialog components the main window owns, and the folder each of them
// is given at start-up.
//
// MakeFormDialogs is the one place that makes the five components (the
// macro, layer, block, fill and plug-in dialogs: MacroDialog.h,
// LayerDialog.h, BlockDialog.h, FillDialog.h, PluginManager.h).

#include "app/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane {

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
