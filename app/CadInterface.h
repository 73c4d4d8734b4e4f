#pragma once
// The GUI component: owns the categories, the commands, the radio groups and
// the bar definitions (one of them the main menu), keeps the commands bound
// to the drawing, keeps the block, macro and plug-in commands in step with
// their dialogs, builds the main menu, and reads and writes the GUI file
// (GuiFile.cpp). The default content is DefaultGUI.cpp.
//
// Given a window, the component puts a dock frame (four docks around the
// window's central widget) into it; BuildUI makes the main menu and one tool
// bar per other definition, docked where the definition says.

#include "app/Commands.h"
#include "app/Dialogs.h"
#include "drawing/CadControl.h"
#include "platform/Bitmap.h"
#include "widgets/ToolBar.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QMenuBar;

namespace orvane {

// One tool bar or the main menu.
class TToolbarDef {
public:
    ~TToolbarDef();
    std::string Name;
    std::vector<std::unique_ptr<TCommandInstance>> Items;
    bool Visible = true;
    bool IsMenu = false;
    // The main menu built from it (menus only), or null.
    QPointer<QMenuBar> Bar;
    // The tool bar built from it (other definitions), or null.
    QPointer<TQVOfficeBar> ToolBar;
    // First placement: 0 top, 1 left, 2 right, 3 bottom.
    int Dock = 0;
    int32_t DockRow = 0;
    int32_t DockPos = 0;
};

enum TDockSide { dsTop = 0, dsLeft = 1, dsRight = 2, dsBottom = 3 };

// The GUI file's limits, from the widths of its counts.
constexpr size_t MaxGuiCommands = 65535;
constexpr size_t MaxGuiBars = 255;
constexpr size_t MaxGuiBarItems = 255;

class EGuiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCadInterface : public TStateTarget {
public:
    // Form: the window whose menu bar the main menu becomes (may be null).
    explicit TCadInterface(QMainWindow* form = nullptr);
    ~TCadInterface() override;
    TCadInterface(const TCadInterface&) = delete;
    TCadInterface& operator=(const TCadInterface&) = delete;

    // ---- properties
    TCadControl* CadControl() const { return cad_.get(); }
    // Rebinds every command: subscriptions move, the enabled states follow.
    void SetCadControl(TCadControl* cad);
    TQVMacroDialog* MacroDialog() const { return macroDialog_; }
    void SetMacroDialog(TQVMacroDialog* dialog);
    TQVBlockDlg* BlockDialog() const { return blockDialog_; }
    void SetBlockDialog(TQVBlockDlg* dialog);
    TDlgBase* LayerDialog() const { return layerDialog_; }
    void SetLayerDialog(TDlgBase* dialog) { layerDialog_ = dialog; }
    TQVPluginDlg* PluginDialog() const { return pluginDialog_; }
    // After every load of the dialog's plug-ins, the plug-in commands are
    // rebuilt and the menus and bars with them.
    void SetPluginDialog(TQVPluginDlg* dialog);
    TDlgBase* FillDialog() const { return fillDialog_; }
    void SetFillDialog(TDlgBase* dialog) { fillDialog_ = dialog; }
    bool Enabled() const { return enabled_; }
    // False clears everything; true only sets the flag.
    void SetEnabled(bool value);
    bool Filled() const { return filled_; }
    void SetFilled(bool value) { filled_ = value; }
    const std::string& FileName() const { return fileName_; }
    bool MDIApp = false;
    std::function<void(TCadInterface& sender)> OnMDINewFile;
    std::function<void(TCadInterface& sender)> OnMDIExit;
    std::function<void(TCadInterface& sender, const std::string& fileName)> OnMDIOpenFile;
    std::function<void(TCadInterface& sender)> OnCusotmized;
    // What Customize opens (the dialog is a later addition); null: nothing.
    std::function<void(TCadInterface& sender)> CustomizeDialog;

    QMainWindow* Form() const { return form_; }
    // The dock frame put into Form (null without one) and its docks.
    TDockFrame* DockFrame() const { return frame_.data(); }
    TQVDock* DockTop() const;
    TQVDock* DockLeft() const;
    TQVDock* DockRight() const;
    TQVDock* DockBottom() const;

    // ---- lists
    std::vector<std::string> Categories;
    const std::vector<std::unique_ptr<TQuarvCommand>>& Commands() const { return commands_; }
    const std::vector<std::unique_ptr<TGroupList>>& Groups() const { return groups_; }
    const std::vector<std::unique_ptr<TToolbarDef>>& Toolbars() const { return toolbars_; }

    // ---- glyph sheets: new bitmaps the caller owns
    TBitmap CommandGlyph(int column, int row) const;
    TBitmap OptionGlyph(int column, int row) const;
    TBitmap GradientGlyph(int strip) const;
    TBitmap TextureGlyph(int strip) const;

    // ---- commands and lists
    TQuarvCommand* NewCommand(const std::string& name, int32_t id, int32_t category,
                              std::unique_ptr<TBitmap> glyph);
    template <typename T>
    T* NewCommandOfClass(const std::string& name, int32_t id, int32_t category,
                         std::unique_ptr<TBitmap> glyph)
    {
        auto command = std::make_unique<T>();
        T* raw = command.get();
        adopt(std::move(command), name, id, category, std::move(glyph));
        return raw;
    }
    TCommandList* NewCommandList(const std::string& name, int32_t category, int32_t id, const TBitmap* glyph);
    void AddLoadedCommand(std::unique_ptr<TQuarvCommand> command);
    TQuarvCommand* FindCommand(const std::string& name) const;
    void CommandsWithId(std::vector<TQuarvCommand*>& list, int32_t id) const;
    void DeleteCommand(TQuarvCommand* command);

    TGroupList* NewGroup(const std::string& name, TCadControl* cad);
    TGroupList* FindGroup(const std::string& name) const;
    void AddToGroup(TGroupList* group, TQuarvCommand* command);

    TToolbarDef* NewToolbarDef(const std::string& name);
    TCommandInstance* AddInstance(int toolbarIndex, TQuarvCommand* command, bool beginGroup);
    void RemoveInstance(int toolbarIndex, TCommandInstance* instance);
    void DeleteToolbar(TToolbarDef* definition);
    void DeleteCategory(int index);

    void ClearToolbars();
    void ClearGroups();
    void ClearCommands();
    void ClearAll();

    void UpdateToolCommands();
    // The tool notifier (128) runs UpdateToolCommands.
    void StateChanged(int32_t eventId, int32_t numval, const std::string& strVal, double dblVal,
                      bool cEnable) override;

    // ---- building
    // Builds the main menu and the tool bars, in list order.
    void BuildUI();
    // The map scale panels (info commands numbered as the Map Scale entry)
    // show the drawing's scale, "Scale 1:50".
    void ShowMapScale();
    void BuildMenu(TToolbarDef& definition, int index);
    // Makes or updates the bar of Definition (nothing without docks).
    void BuildToolbar(TToolbarDef& definition, int index);
    // The last command line or messages panel of every bottom bar takes the
    // width its bar leaves.
    void BottomDockResized();
    // The object name a built bar takes: its name reduced to letters and
    // digits when that is non-empty, does not start with a digit and no
    // earlier definition takes it; else "Toolbar" + index.
    std::string BarObjectName(int index) const;

    // ---- file-based commands
    void SyncBlockCommands();
    void SyncMacroCommands();
    void SyncPluginCommands();

    // ---- running
    void Customize();
    // The dialog commands and the three MDI events (for Execute).
    void ShowDialog(TDlgBase* dialog) const;
    // Runs Run, a dialog with an event loop of its own in which the menus and
    // tool bars may be rebuilt (Customize, the plug-in manager). AfterClick:
    // it was asked for by a click (or the shortcut) of a menu entry or a tool
    // bar control, and runs from a queued call once that click has returned,
    // when this component still exists. A rebuild frees the entries and
    // controls it replaces when an event loop is back (deleteLater), and the
    // dialog's own loop is one: run inside the click, it would free the
    // entry, button or drop-down menu whose click is still running under it.
    void RunInterfaceDialog(bool afterClick, std::function<void(TCadInterface&)> run);

    // ---- default content (DefaultGUI.cpp)
    void CreateDefaultGUI();
    void CreateDefaultCategories();
    void CreateDefaultCommands();
    void CreateDefaultLayout();

    // ---- GUI file (GuiFile.cpp)
    // Writes the whole interface. Raises EGuiFileError past the file's limits
    // (65535 commands, 255 bars, 255 items on a bar), writing nothing.
    void WriteGUI(TStream& stream) const;
    // Reads into this component (which should be a scratch one: a damaged
    // stream leaves it half read). Raises on damage; see GuiFile.h.
    void ReadGUI(TStream& stream);
    // Takes over the whole content of Other (a scratch component that read
    // a file cleanly), rebinds to this component's drawing, synchronises the
    // file-based commands and builds the user interface.
    void TakeContent(TCadInterface& other);
    void SetFileName(const std::string& name) { fileName_ = name; }
    // FileName := Name, then LoadGUIFile / SaveGUIFile (GuiFile.h): false
    // when nothing was read (no such file, or damaged) or nothing written.
    bool LoadFromFile(const std::string& name);
    bool SaveToFile(const std::string& name);

private:
    friend class TQuarvCommand;
    void adopt(std::unique_ptr<TQuarvCommand> command, const std::string& name, int32_t id, int32_t category,
               std::unique_ptr<TBitmap> glyph);
    void onCadDestroyed();

    QMainWindow* form_ = nullptr;
    QPointer<TDockFrame> frame_;
    TCadRef cad_;
    QMetaObject::Connection cadWatch_;
    // Handed (weakly) to the drawing's map scale event, which may outlive
    // this component.
    std::shared_ptr<TCadInterface*> self_ = std::make_shared<TCadInterface*>(this);
    QPointer<TQVMacroDialog> macroDialog_;
    QPointer<TQVBlockDlg> blockDialog_;
    QPointer<TDlgBase> layerDialog_;
    QPointer<TQVPluginDlg> pluginDialog_;
    QPointer<TDlgBase> fillDialog_;
    bool enabled_ = true;
    bool filled_ = true;
    std::string fileName_;
    std::vector<std::unique_ptr<TGroupList>> groups_;
    std::vector<std::unique_ptr<TToolbarDef>> toolbars_;
    std::vector<std::unique_ptr<TQuarvCommand>> commands_;
    TBitmap commandGlyphs_, optionGlyphs_, gradientGlyphs_, textureGlyphs_;
};

// The map scale as the status bar shows it: "Scale 1:" and the scale.
std::string MapScaleText(int32_t mapScale);

} // namespace orvane
