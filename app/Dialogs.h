#pragma once
// The dialog components the GUI commands open. TDlgBase is their common
// base: it knows the drawing it works on (weakly: when the drawing goes, the
// dialog is told nothing is left) and offers Show, Refresh and SetPosition.
//
// The block, macro and plug-in dialogs are declared here by what the command
// model asks of them (the files they list, the loaded plug-ins and their
// verbs); the dialogs themselves implement them.

#include "drawing/CadControl.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace orvane {

class TDlgBase : public QObject {
public:
    explicit TDlgBase(QObject* owner = nullptr);
    ~TDlgBase() override;

    // The drawing, or null (also once it is gone).
    TCadControl* CadControl() const { return cadObject_ ? cad_ : nullptr; }
    // Stores the drawing, then Refresh.
    virtual void SetCadControl(TCadControl* value);
    // Re-reads the drawing into the window while it is visible.
    virtual void Refresh() {}
    // Fills and shows the window.
    virtual void Show() {}
    // Moves the window.
    virtual void SetPosition(int left, int top) { (void)left, (void)top; }
    // The window the dialog's own window belongs to (the main window that
    // owns the component), or null: its window opens over it, and goes
    // with it.
    QWidget* OwnerWindow() const;

private:
    TCadControl* cad_ = nullptr;
    QPointer<QObject> cadObject_;
    QMetaObject::Connection watch_;
};

// The block library: the block files it lists (full paths), in order.
class TQVBlockDlg : public TDlgBase {
public:
    using TDlgBase::TDlgBase;
    virtual std::vector<std::string> BlockFiles() const = 0;
};

// The macro manager: the macro files it lists (full paths), in order.
class TQVMacroDialog : public TDlgBase {
public:
    using TDlgBase::TDlgBase;
    virtual std::vector<std::string> MacroFiles() const = 0;
};

// The plug-in manager: the loaded plug-ins, each with its name (its file
// name without folder and extension) and its verbs (one per line of its verb
// text), and running a verb (0-based indices; what the plug-in throws comes
// out of DoVerb).
class TQVPluginDlg : public TDlgBase {
public:
    using TDlgBase::TDlgBase;
    virtual int PluginCount() const = 0;
    virtual std::string PluginName(int index) const = 0;
    virtual std::vector<std::string> PluginVerbs(int index) const = 0;
    virtual void DoVerb(int plugin, int verb) = 0;
    // Called after every load of the plug-ins (the GUI component rebuilds
    // its plug-in commands).
    std::function<void()> OnPluginsLoaded;
};

} // namespace orvane
