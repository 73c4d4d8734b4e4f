#pragma once
// The command model: every menu entry (and, later, every tool bar control)
// stands for a command object. A command has a name (also its caption), a
// command number, a category, an optional 16 × 16 glyph and its placements
// (instances) in bar definitions and command lists. Running it opens a
// dialog, picks a drawing tool, or puts an argument into the drawing's
// argument fields and runs the numbered command. In the other direction a
// command listens to one numbered notifier of the drawing and shows its state
// (enabled, checked, colour, option, text) in its menu entries.
//
// Tool bar controls (widgets/ToolButtons.h) are made by CreateControl and
// reach their instance through the same guard; the instance owns them.
//
// Commands reach the drawing only through TCadControl (drawing/CadControl.h),
// held weakly: when the drawing goes away, subscriptions are dropped
// untouched. Menu entries reach their instance through a guard, so an entry
// that outlives its instance (it goes by deleteLater) does nothing.

#include "drawing/CadControl.h"
#include "figures/CommandIds.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace orvane {

class TCadInterface;
class TCommandMenuItem;
class TColorPopUp;
class TOptionsCommandButton;
class TOptionsPopUp;
class TGroupList;
class TQuarvCommand;
class TStream;

// The drawing as the commands hold it: weakly, through its QObject.
class TCadRef {
public:
    TCadRef() = default;
    explicit TCadRef(TCadControl* cad);
    // The drawing, or null once it is gone (or none was given).
    TCadControl* get() const { return object_ ? cad_ : nullptr; }
    // Whether a drawing was given (it may be gone by now).
    bool given() const { return cad_ != nullptr; }
    bool operator==(const TCadRef& other) const { return get() == other.get(); }

private:
    TCadControl* cad_ = nullptr;
    QPointer<QObject> object_;
};

class TCommandInstance;

// What menu entries keep of their instance: cleared when the instance dies.
struct TInstanceLink {
    TCommandInstance* Instance = nullptr;
};

// One placement of a command in a bar definition or in a command list.
class TCommandInstance {
public:
    explicit TCommandInstance(TQuarvCommand* command);
    ~TCommandInstance();
    TCommandInstance(const TCommandInstance&) = delete;
    TCommandInstance& operator=(const TCommandInstance&) = delete;

    TQuarvCommand* Command = nullptr;
    std::unique_ptr<TBitmap> Glyph; // a 16 × 16 copy, or null
    std::string Caption;
    bool BeginGroup = false;
    bool CustomGlyph = false;

    // The menu entry made for it, or null. Setting it replaces the link;
    // an entry being replaced is not freed here.
    TCommandMenuItem* MenuItem() const;
    void SetMenuItem(TCommandMenuItem* item);
    // Takes the entry away (deleteLater) and clears the reference.
    void ReleaseMenuItem();

    const std::shared_ptr<TInstanceLink>& Link() const { return link_; }

    // Its tool bar control and the separator before it, or null. The
    // instance owns both; releasing hides them now and frees them when the
    // event loop is back (a click may be running in them).
    QWidget* Control() const { return control_.data(); }
    void SetControl(QWidget* control) { control_ = control; }
    void ReleaseControl();
    QWidget* Separator() const { return separator_.data(); }
    void SetSeparator(QWidget* separator) { separator_ = separator; }
    void ReleaseSeparator();

private:
    std::shared_ptr<TInstanceLink> link_;
    QPointer<TCommandMenuItem> menuItem_;
    QPointer<QWidget> control_;
    QPointer<QWidget> separator_;
};

// What the notifiers call back: a command, or the GUI component (for the
// tool notifier). The target handed to the drawing is always one of these.
class TStateTarget {
public:
    virtual ~TStateTarget() = default;
    virtual void StateChanged(int32_t eventId, int32_t numval, const std::string& strVal, double dblVal,
                              bool cEnable) = 0;
};

// A radio group: commands pressed one at a time; it may hold one notifier
// subscription (the "Tools" group listens to the tool notifier for the GUI
// component).
class TGroupList {
public:
    TGroupList(std::string name, TCadControl* cad);
    ~TGroupList();

    std::string Name;
    int32_t EventId = 0;
    std::vector<TQuarvCommand*> Commands;

    TCadControl* CadControl() const { return cad_.get(); }
    // Subscribes Target to EventId on the drawing (nothing when none or 0).
    void Subscribe(TCadControl* cad, TStateTarget* target);
    void Unsubscribe();
    // Forgets the subscription without touching the drawing (it is gone).
    void DropSubscription() { eventItem_ = nullptr; }
    TEventItem* EventItem() const { return eventItem_; }

    // Radio behaviour after Command ran: the members' latching buttons
    // show which one is down.
    void PressCommand(TQuarvCommand* command);

private:
    TCadRef cad_;
    TEventItem* eventItem_ = nullptr;
    int32_t subscribedId_ = 0;
};

// A command list member read from a GUI file, resolved by name afterwards.
struct TTempRecord {
    std::string CommandName;
    std::string Caption;
    bool BeginGroup = false;
    bool HasBitmap = false;
    bool CustomGlyph = false;
    std::unique_ptr<TBitmap> Bitmap;
};

// The base of every command.
class TQuarvCommand : public TStateTarget {
public:
    TQuarvCommand();
    virtual ~TQuarvCommand();
    TQuarvCommand(const TQuarvCommand&) = delete;
    TQuarvCommand& operator=(const TQuarvCommand&) = delete;

    // The class name the GUI file stores.
    virtual const char* ClassName() const { return "TQuarvCommand"; }

    std::string Name;
    int32_t ID = 0;
    int32_t Category = -1;
    std::unique_ptr<TBitmap> Glyph;
    // Every placement; the instances belong to the bar or list holding them.
    std::vector<TCommandInstance*> Instances;
    TCadInterface* CadInterface = nullptr;
    TGroupList* Group = nullptr;
    int32_t EventId = 0;
    bool Active = true;
    bool AllowInMenu = true;
    int32_t Param = 0;
    bool Enabled = true;

    TCadControl* CadControl() const { return cad_.get(); }
    void SetCadControl(TCadControl* cad) { cad_ = TCadRef(cad); }
    TEventItem* EventItem() const { return eventItem_; }
    // Subscribes to EventId on the drawing (none: nothing); keeps the item.
    void Subscribe();
    // Removes the subscription when the drawing is still there; forgets it.
    void Unsubscribe();
    // Forgets the subscription without touching the drawing (it is gone).
    void DropSubscription() { eventItem_ = nullptr; }

    // Pushes the state into every menu entry of the instances.
    virtual void UpdateControls();
    // Runs the command; Sender is the menu entry (or null). Customize and the
    // plug-in manager, run for a menu entry or a tool bar control, start once
    // its click has returned (TCadInterface::RunInterfaceDialog).
    virtual void Execute(TCommandMenuItem* sender);
    // The mouse came onto Control, a tool bar button of the command: the
    // bar holding it takes the keyboard focus.
    virtual void FocusInstance(QWidget* control);
    // The mouse left Control; nothing happens.
    virtual void LeaveInstance(QWidget* control);
    // A new placement with a copy of the glyph and the name as caption.
    virtual TCommandInstance* NewInstance();
    // The menu entry of Instance, parented to Owner.
    virtual TCommandMenuItem* CreateMenuItem(QObject* owner, TCommandInstance* instance);
    // Makes (or re-uses and updates) the tool bar control of Instance in Bar.
    virtual QWidget* CreateControl(QWidget* bar, TCommandInstance* instance);
    virtual void SaveToStream(TStream& stream) const;
    // Reads the record after the class name. Interface: the component that
    // will own the command (its groups are joined by name).
    virtual void LoadFromStream(TStream& stream, TCadInterface& cadInterface);

    // A notification: Enabled, the class's own state, UpdateControls.
    void StateChanged(int32_t eventId, int32_t numval, const std::string& strVal, double dblVal,
                      bool cEnable) override;
    // The class's own part of a notification.
    virtual void TakeState(int32_t numval, const std::string& strVal, double dblVal);

protected:
    // A plain command entry with caption and glyph (no click when Clickable false).
    TCommandMenuItem* makeItem(TCommandMenuItem* item, TCommandInstance* instance, bool clickable);
    // Wires a button's click and hover to the instance's command (Execute,
    // FocusInstance, LeaveInstance).
    void wireButton(class TCommandButton* button, TCommandInstance* instance);
    // Pushes Enabled into the instances' controls.
    void updateControlsEnabled();

private:
    TCadRef cad_;
    TEventItem* eventItem_ = nullptr;
    int32_t subscribedId_ = 0;
};

class TToolCommand : public TQuarvCommand {
public:
    const char* ClassName() const override { return "TToolCommand"; }
    bool Down = false;
    uint8_t ToolKind = toolSelect;
    std::string ToolClass;

    void UpdateControls() override;
    void Execute(TCommandMenuItem* sender) override;
    TCommandMenuItem* CreateMenuItem(QObject* owner, TCommandInstance* instance) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream, TCadInterface& cadInterface) override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

class TQVColorCommand : public TQuarvCommand {
public:
    TQVColorCommand();
    ~TQVColorCommand() override;
    const char* ClassName() const override { return "TQVColorCommand"; }
    TColor Color = -255;

    void UpdateControls() override;
    void Execute(TCommandMenuItem* sender) override;
    TCommandMenuItem* CreateMenuItem(QObject* owner, TCommandInstance* instance) override;
    void TakeState(int32_t numval, const std::string& strVal, double dblVal) override;
    void ColorSelected(TColor color);
    // The palette pop-up, made on first use.
    TColorPopUp* PopUp() const { return popUp_; }

private:
    TColorPopUp* popUp_ = nullptr;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

class TQVToggleCommand : public TQuarvCommand {
public:
    const char* ClassName() const override { return "TQVToggleCommand"; }
    bool Checked = false;

    void UpdateControls() override;
    void Execute(TCommandMenuItem* sender) override;
    TCommandMenuItem* CreateMenuItem(QObject* owner, TCommandInstance* instance) override;
    void TakeState(int32_t numval, const std::string& strVal, double dblVal) override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

class TQVFileNameCommand : public TQuarvCommand {
public:
    const char* ClassName() const override { return "TQVFileNameCommand"; }
    std::string FileName;
    void Execute(TCommandMenuItem* sender) override;
};

class TQVOptionsCommand : public TQuarvCommand {
public:
    TQVOptionsCommand();
    ~TQVOptionsCommand() override;
    const char* ClassName() const override { return "TQVOptionsCommand"; }

    // The brush-style option that opens the fill dialog instead of styling.
    static constexpr uint8_t FillEditorOption = 8;

    std::vector<TBitmap> Glyphs; // one per option; empty bitmaps for none
    std::vector<std::string> Options;
    uint8_t Value = 0;
    uint8_t Position = 0;
    int32_t GlyphWidth = 16;
    bool ShowCaptions = false;

    // Appends an option: a copy of Glyph (its width, 16 high) or none; the
    // text with its number (kept below 255) and column mark.
    void AddOption(const TBitmap* glyph, const std::string& caption, uint8_t number, bool newColumn);
    void OptionSelected(uint8_t value, uint8_t position);
    void SelectValue(uint8_t value);

    void UpdateControls() override;
    void Execute(TCommandMenuItem* sender) override;
    TCommandMenuItem* CreateMenuItem(QObject* owner, TCommandInstance* instance) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream, TCadInterface& cadInterface) override;
    void TakeState(int32_t numval, const std::string& strVal, double dblVal) override;
    TOptionsPopUp* PopUp() const { return popUp_; }
    // The button shows the glyph of the option at Position.
    void ShowPosition(TOptionsCommandButton& button, uint8_t position) const;

private:
    TOptionsPopUp* popUp_ = nullptr;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

// The kind of figure a figure class is, as the user calls it ("Picture"
// for TBMPObject); an unknown class is its name without the leading T.
std::string FigureKindOf(const std::string& className);
// A status text as the status bar shows it: the text the drawing gives for
// one selected figure ("TBMPObject>BMPObject871") becomes its kind and name
// ("Picture: BMPObject871"); other texts stay as they are.
std::string StatusTextForUser(const std::string& text);

// A panel showing the text of its notifier (the System Messages panel
// shows status texts as StatusTextForUser makes them).
class TInfoCommand : public TQuarvCommand {
public:
    const char* ClassName() const override { return "TInfoCommand"; }
    std::string Text;
    void TakeState(int32_t numval, const std::string& strVal, double dblVal) override;
    void UpdateControls() override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

class TEditCommand : public TQuarvCommand {
public:
    const char* ClassName() const override { return "TEditCommand"; }
    std::vector<std::string> History;
    int32_t HistoryIndex = 0;
    std::string Text;
    // Key-up of its edit: Up (38), Down (40), Enter (13) with the edit's text.
    void KeyPressed(int key, const std::string& editText);
    void UpdateControls() override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

class TStyleCommand : public TQuarvCommand {
public:
    uint8_t Value = 0;
    void UpdateControls() override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
    // The picker's choice: Value, the drawing's current style, the command.
    void StyleChosen(int index);

protected:
    // Which picker: 0 pen style, 1 line ends, 2 brush style, 3 pen width.
    virtual int PickerKind() const = 0;
};
class TQVBrushStyleCommand : public TStyleCommand {
public:
    const char* ClassName() const override { return "TQVBrushStyleCommand"; }

protected:
    int PickerKind() const override { return 2; }
};
class TQVPenStyleCommand : public TStyleCommand {
public:
    const char* ClassName() const override { return "TQVPenStyleCommand"; }

protected:
    int PickerKind() const override { return 0; }
};
class TQVRowStyleCommand : public TStyleCommand {
public:
    const char* ClassName() const override { return "TQVRowStyleCommand"; }

protected:
    int PickerKind() const override { return 1; }
};
class TQVPenWidthCommand : public TStyleCommand {
public:
    const char* ClassName() const override { return "TQVPenWidthCommand"; }

protected:
    int PickerKind() const override { return 3; }
};

class TQVFontNameCommand : public TQuarvCommand {
public:
    TQVFontNameCommand() { AllowInMenu = false; }
    const char* ClassName() const override { return "TQVFontNameCommand"; }
    std::string FontName;
    void TakeState(int32_t numval, const std::string& strVal, double dblVal) override;
    void UpdateControls() override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
    void FontChosen(const std::string& name);
};

class TQVTextSizeCommand : public TQuarvCommand {
public:
    TQVTextSizeCommand() { AllowInMenu = false; }
    const char* ClassName() const override { return "TQVTextSizeCommand"; }
    double TextSize = 0;
    void TakeState(int32_t numval, const std::string& strVal, double dblVal) override;
    void UpdateControls() override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
    // The box's text changed: a decimal number runs the command; anything
    // else runs nothing (false) and the text stays as typed.
    bool SizeTyped(const std::string& text);
};

// A named list of member commands: a submenu.
class TCommandList : public TQuarvCommand {
public:
    ~TCommandList() override;
    const char* ClassName() const override { return "TCommandList"; }

    std::vector<TQuarvCommand*> Commands;                 // not owned
    std::vector<std::unique_ptr<TCommandInstance>> Items; // the members' instances here
    std::vector<TTempRecord> PendingItems;                // read, not yet resolved

    // Appends Command as a member; null for a null command and for one that
    // would close a cycle (this list, or a list that holds this one).
    TCommandInstance* AddCommand(TQuarvCommand* command, bool beginGroup);
    void RemoveMember(TQuarvCommand* command);
    // Whether Command is this list or (through member lists) holds it.
    bool Reaches(const TQuarvCommand* command) const;
    // Finds the pending members by name (Find), adds them, frees the records.
    void ResolveMembers(const std::function<TQuarvCommand*(const std::string&)>& find);

    void Execute(TCommandMenuItem* sender) override;
    TCommandInstance* NewInstance() override;
    TCommandMenuItem* CreateMenuItem(QObject* owner, TCommandInstance* instance) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream, TCadInterface& cadInterface) override;
    QWidget* CreateControl(QWidget* bar, TCommandInstance* instance) override;
};

// Runs Command for a tool bar control: pop-ups open at the control's
// top-left corner.
void ExecuteFromControl(TQuarvCommand& command, QWidget* control);

// The listener given to the drawing's notifiers for commands and for the GUI
// component (tool notifier 128). Target is the TStateTarget subscribed.
void CommandStateCallback(void* target, int32_t eventId, int32_t numval, const std::string& strVal,
                          double dblVal, bool cEnable);

// The registered command classes, by the names the GUI file stores.
const std::vector<std::string>& CommandClassNames();
// A new command of the named class (exact name), or null.
std::unique_ptr<TQuarvCommand> CreateCommandOfClass(const std::string& className);
// Creates the command of ClassName and has it read its record; null for an
// unknown class name.
std::unique_ptr<TQuarvCommand> CreateCommandFromStream(const std::string& className, TStream& stream,
                                                       TCadInterface& cadInterface);

// Menu building is bounded: submenus at most 16 deep and at most 20000
// entries per build (lists may share members, so a small file can describe a
// huge tree). StartMenuBuild gives a build its full allowance.
void StartMenuBuild();

// The twelve commands whose enabled state does not follow the drawing.
bool AlwaysEnabledId(int32_t id);

// Writers and readers of the GUI file's fields, shared by the command records
// and the file.
void WriteGuiString(TStream& stream, const std::string& text);
std::string ReadGuiString(TStream& stream);
void WriteGuiTextList(TStream& stream, const std::vector<std::string>& lines);
std::vector<std::string> ReadGuiTextList(TStream& stream);
void WriteGuiBitmap(TStream& stream, const TBitmap& bitmap);
// A bitmap of at most 1024 pixels a side whose bytes lie within the stream.
std::unique_ptr<TBitmap> ReadGuiBitmap(TStream& stream);
// A count that cannot exceed the remaining bytes at MinSize bytes each.
int32_t ReadGuiCount(TStream& stream, int32_t raw, int64_t minSize);

// Member and item records (same layout in lists and bars).
void WriteInstanceRecord(TStream& stream, const TCommandInstance& instance);
TTempRecord ReadInstanceRecord(TStream& stream);

} // namespace orvane
