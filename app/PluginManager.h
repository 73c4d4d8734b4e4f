#pragma once
// The plug-in manager: finds the plug-ins of one folder, loads them, lists
// them with their information in the "Plugin Manager" window and runs their
// verbs for the plug-in verb commands. What a plug-in exports and how it is
// called: hostapi/qvplugin.h.
//
// A plug-in is a library of the folder whose name ends in ".qve" or ".so":
// all ".qve" files first, then all ".so" files, each group in name order;
// plug-in i is the i-th of them. Code is loaded only from places no one
// else can change: a folder or file that does not belong to the user or
// root, or that others may write, and an entry that is a link, are refused
// with a message and nothing is loaded from them (a refused file is listed,
// inert, like one that fails to load). Each file is opened once, checked
// open, and that very file is loaded: under its real path, the name the
// loader, a debugger and /proc/PID/maps give it, where no other account can
// change what that path names; otherwise (a folder on the way that others
// may write) through its descriptor, /proc/PID/fd/N, kept open while the
// library is loaded. A library loaded that is not the checked file (the
// file was replaced in between) is unloaded and refused with a message. An
// entry without a library is never asked anything.
//
// After every load the manager tells the GUI component (OnPluginsLoaded),
// which rebuilds the plug-in commands of its menus and bars, so a verb
// command always runs the verb of the plug-in it names.

#include "app/Dialogs.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace orvane {

class TPluginManager;

// The "Plugin Manager" window.
class TfrmPlugin : public QDialog {
public:
    explicit TfrmPlugin(TPluginManager& manager, QWidget* parent = nullptr);

    // The window's controls, under their form names.
    QLineEdit* Edit1 = nullptr;            // the folder (read-only)
    QToolButton* SpeedButton1 = nullptr;   // choose a folder
    QListWidget* ListBox1 = nullptr;       // the plug-ins' display names
    QPlainTextEdit* Memo1 = nullptr;       // the selected plug-in's information
    QToolButton* SpeedButton2 = nullptr;   // "ReLoad Plugins"
    QToolButton* SpeedButton3 = nullptr;   // "Done"
    // Entry i: the information text of plug-in i.
    std::vector<std::string> Infos;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void ListBox1Click();

private:
    // Selects and shows the first plug-in, when there is one.
    void showFirst();

    TPluginManager& manager_;
};

class TPluginManager : public TQVPluginDlg {
public:
    // Reads the "PlgDir" setting and loads the plug-ins of that folder.
    explicit TPluginManager(QObject* owner = nullptr);
    // Unloads every plug-in.
    ~TPluginManager() override;

    TfrmPlugin* Form() const { return form_.get(); }

    // The folder, ending in '/' (empty: none).
    const std::string& PluginsDirectory() const { return folder_; }
    // Keeps Value as the folder (with a '/' appended when missing), writes
    // it as passed to "PlgDir" (when not empty), and loads its plug-ins.
    void SetPluginsDirectory(const std::string& value);
    // Unloads the plug-ins and loads those of the folder; with no folder,
    // nothing happens (what is loaded stays).
    void LoadPlugins();
    // Unloads every plug-in; no plug-in is left.
    void FreePlugins();

    // The file names (without folder) of the plug-ins, in plug-in order.
    const std::vector<std::string>& Plugins() const { return plugins_; }
    // Whether plug-in Index has a loaded library.
    bool Loaded(int index) const;

    // Runs verb Verb of plug-in Plugin on the drawing; afterwards, also
    // when the verb throws, the drawing is repainted and marked changed.
    // What the plug-in throws goes on to the caller.
    void DoVerb(int plugin, int verb) override;
    // The plug-in's verb text as it gives it (empty: none).
    void GetVerbs(int plugin, std::string& verbs) const;
    // Appends the display names of the plug-ins, in order.
    void GetPluginNames(std::vector<std::string>& list) const;
    // The plug-in's information: lines of "label: value", each ending in a
    // carriage return, then "Verbs Provided", 19 hyphens and the verb text.
    void GetPluginInfo(int plugin, std::string& info) const;
    // Refills the window: the names, their information, the folder.
    void RefreshList();
    // The window's way in: 0 sets the folder Text, 1 reloads.
    void FormAction(int code, const std::string& text);

    // What the command model asks.
    int PluginCount() const override { return int(plugins_.size()); }
    std::string PluginName(int index) const override;
    // The lines of the verb text (a plug-in that fails to give it has none).
    std::vector<std::string> PluginVerbs(int index) const override;

    // Refills the window and shows it (modal).
    void Show() override;
    void Refresh() override;
    void SetPosition(int left, int top) override;
    bool Visible() const;

private:
    void* symbol(int plugin, const char* name) const;
    void loadFolderPlugins(int folderFd, const std::string& extension, std::vector<std::string>& problems);

    std::string folder_;
    std::vector<std::string> plugins_;
    // Slot i: the library of plug-in i, or null.
    std::vector<void*> handles_;
    // Slot i: the open file plug-in i was checked and loaded through, or -1.
    std::vector<int> files_;
    // The program's own module, given to every plug-in's Init.
    void* hostModule_ = nullptr;
    // While a verb runs, no plug-in is unloaded under it.
    int runningVerbs_ = 0;
    std::unique_ptr<TfrmPlugin> form_;
};

// The display name of a plug-in file: its name without ".qve" or ".so".
std::string PluginDisplayName(const std::string& fileName);
// A verb text cut into its lines (CR LF, CR or LF end a line).
std::vector<std::string> SplitVerbs(const std::string& text);

} // namespace orvane
