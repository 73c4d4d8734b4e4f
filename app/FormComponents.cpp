#include "app/FormComponents.h"

#include "app/BlockDialog.h"
#include "app/FillDialog.h"
#include "app/LayerDialog.h"
#include "app/PluginManager.h"

#include "platform/Dialogs.h"

namespace orvane {

TMacroManager::TMacroManager(QObject* owner) : TQVMacroDialog(owner) {}

TMacroManager::~TMacroManager() = default;

TMacroForm& TMacroManager::Editor()
{
    if (!editor_) {
        editor_ = std::make_unique<TMacroForm>();
        editor_->RunHook = MacroComponentRunner();
    }
    return *editor_;
}

void TMacroManager::Show()
{
    if (folder_.empty()) {
        Dialogs().MessageBox("Macro directory is not specified", "Macro Manager", MB_OK | MB_ICONWARNING);
        return;
    }
    TMacroForm& editor = Editor();
    editor.SetMacroFolder(folder_);
    editor.RefreshMacroList();
    editor.LoadFirstMacro();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

void TMacroManager::SetPosition(int left, int top)
{
    Editor().move(left, top);
}

TFormDialogs MakeFormDialogs(QObject* owner)
{
    TFormDialogs d;
    auto* macro = new TMacroManager(owner);
    auto* block = new TQVBlockDialog(owner);
    auto* fill = new TQVFillDlg(owner);
    auto* plugin = new TPluginManager(owner);
    d.Macro = macro;
    d.Layer = new TQVLayerDlg(owner);
    d.Block = block;
    d.Plugin = plugin;
    d.Fill = fill;
    d.SetPluginsDirectory = [plugin](const std::string& folder) { plugin->SetPluginsDirectory(folder); };
    d.SetBlockDirectory = [block](const std::string& folder) { block->SetBlockDirectory(folder); };
    d.SetMacroDirectory = [macro](const std::string& folder) { macro->SetMacroDirectory(folder); };
    // The fill dialog reads the drawing's textures folder.
    d.ReloadTextures = [fill](const std::string&) { fill->ReloadTextures(); };
    return d;
}

} // namespace orvane
