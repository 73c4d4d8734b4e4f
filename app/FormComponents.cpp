#include "app/FormComponents.h"

#include "platform/Settings.h"
#include "platform/TrustedPath.h"

#include <QDir>
#include <QFileInfo>

namespace orvane {

TPluginManager::TPluginManager(QObject* owner) : TQVPluginDlg(owner)
{
    std::string folder;
    ReadRegistryString("PlgDir", folder);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder_ = folder;
}

void TPluginManager::SetPluginsDirectory(const std::string& folder)
{
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    WriteRegistryString("PlgDir", folder_);
}

std::vector<std::string> TPluginManager::LoadablePlugins() const
{
    std::vector<std::string> files;
    if (folder_.empty() || !IsTrustedCodePath(folder_))
        return files;
    const QDir dir(QString::fromStdString(folder_));
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const std::string path = entry.absoluteFilePath().toStdString();
        if (IsTrustedCodePath(path))
            files.push_back(path);
    }
    return files;
}

namespace {

// Keeps the block folder until the block library window is added.
class TBlockFolder : public TQVBlockDlg {
public:
    using TQVBlockDlg::TQVBlockDlg;
    std::vector<std::string> BlockFiles() const override { return {}; }
    std::string Folder;
};

} // namespace

TFormDialogs MakeFormDialogs(QObject* owner)
{
    TFormDialogs d;
    auto* macro = new TMacroManager(owner);
    auto* block = new TBlockFolder(owner);
    auto* plugin = new TPluginManager(owner);
    d.Macro = macro;
    d.Layer = new TDlgBase(owner);
    d.Block = block;
    d.Plugin = plugin;
    d.Fill = new TDlgBase(owner);
    d.SetPluginsDirectory = [plugin](const std::string& folder) { plugin->SetPluginsDirectory(folder); };
    d.SetBlockDirectory = [block](const std::string& folder) { block->Folder = folder; };
    d.SetMacroDirectory = [macro](const std::string& folder) { macro->SetMacroDirectory(folder); };
    d.ReloadTextures = [](const std::string&) {};
    return d;
}

} // namespace orvane
