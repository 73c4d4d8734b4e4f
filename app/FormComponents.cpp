/*
 * Makes the dialogs and hands them out as a struct of pointers, together with callbacks that pass
 * a start-up folder on to the dialog concerned.
 */
#include "app/FormComponents.h"

#include "app/BlockDialog.h"
#include "app/FillDialog.h"
#include "app/LayerDialog.h"
#include "app/MacroDialog.h"
#include "app/PluginManager.h"

#include "platform/Dialogs.h"

namespace orvane {

TFormDialogs MakeFormDialogs(QObject* owner)
{
    TFormDialogs d;
    auto* macro = new TMacroDialog(owner);
    auto* block = new TQVBlockDialog(owner);
    auto* fill = new TQVFillDlg(owner);
    auto* plugin = new TPluginManager(owner);
    d.Macro = macro;
    d.Layer = new TQVLayerDlg(owner);
    d.Block = block;
    d.Plugin = plugin;
    d.Fill = fill;
    // The callbacks hold plain copies of the dialog pointers, so they outlive this call but must
    // not be used once the owner has destroyed the dialogs.
    d.SetPluginsDirectory = [plugin](const std::string& folder) { plugin->SetPluginsDirectory(folder); };
    d.SetBlockDirectory = [block](const std::string& folder) { block->SetBlockDirectory(folder); };
    d.SetMacroDirectory = [macro](const std::string& folder) { macro->SetMacroDirectory(folder); };
    // The fill dialog reads the drawing's textures folder.
    d.ReloadTextures = [fill](const std::string&) { fill->ReloadTextures(); };
    return d;
}

} // namespace orvane
