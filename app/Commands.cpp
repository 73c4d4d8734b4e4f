/*
 * Gives the menu entries and tool bar controls of a CAD program their behaviour, and reads and
 * writes the commands behind them as a GUI file. A command holds the state and the action, while
 * an instance ties it to one place where it is shown. Menu callbacks reach the command through the
 * instance's weakly held link, so they do nothing once either side is gone. A click runs Execute,
 * which puts the value into the drawing control and then runs the command id there. State events
 * come back through CommandStateCallback to StateChanged, TakeState and UpdateControls. Command
 * lists load in two steps: member names are read first and looked up later by ResolveMembers.
 */
#include "app/Commands.h"

#include "app/CadInterface.h"
#include "drawing/Guard.h"
#include "geometry/TaggedStream.h"
#include "platform/BmpFile.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"
#include "widgets/ColorPopup.h"
#include "widgets/CommandMenu.h"
#include "widgets/MenuPaint.h"
#include "widgets/OptionText.h"
#include "widgets/OptionsPopUp.h"
#include "widgets/ToolButtons.h"

#include <QAbstractButton>
#include <QCursor>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <unordered_set>

namespace orvane {

namespace {

// Runs a GUI entry point: what escapes is shown, never passed to the event loop.
template <typename F>
void guarded(F&& f)
{
    Guarded(std::forward<F>(f), "Orvane");
}

// The control a command runs for (pop-ups open at its corner), or null.
thread_local QPointer<QWidget> controlAnchor;

// Whether the command runs for a click (or the shortcut) of one of its menu
// entries or tool bar controls.
bool runsForClick(TCommandMenuItem* sender)
{
    return sender || controlAnchor;
}

// Chooses the corner a pop-up opens at: the clicked entry first, then the anchored control, then
// the mouse position. The anchor is a QPointer, so a control deleted in the meantime counts as
// absent and the mouse position is used.
QPoint popupPoint(TCommandMenuItem* sender)
{
    if (sender)
        return sender->ScreenTopLeft();
    if (controlAnchor)
        return controlAnchor->mapToGlobal(QPoint(0, 0));
    return QCursor::pos();
}

// How deep submenus are built, and how many entries one build makes at most:
// command lists may share members, so a file can describe a menu tree far
// larger than itself.
constexpr int MaxMenuDepth = 16;
// The depth limit alone does not bound the work: a list that holds the same sublist twice, nested
// 16 levels deep, describes 2^16 = 65536 paths. This budget cuts such a build short.
constexpr int MaxMenuEntries = 20000;
// Counts the nested TCommandList::CreateMenuItem calls on this thread. It must be back at its old
// value when a call ends, also after an exception, or later menus would come out shallower.
thread_local int menuDepth = 0;
thread_local int menuEntriesLeft = MaxMenuEntries;

} // namespace

// Runs a command with the control as pop-up anchor. The sender passed on is null, so popupPoint
// falls through to the anchor.
void ExecuteFromControl(TQuarvCommand& command, QWidget* control)
{
    const QPointer<QWidget> before = controlAnchor;
    controlAnchor = control;
    // The former anchor comes back in a destructor, so it is restored after an exception too, and
    // a command run from within another one leaves the outer anchor intact.
    struct Restore {
        QPointer<QWidget> value;
        ~Restore() { controlAnchor = value; }
    } restore{before};
    command.Execute(nullptr);
}

// ---- TCadRef ----------------------------------------------------------------------

TCadRef::TCadRef(TCadControl* cad) : cad_(cad), object_(cad ? cad->CadObject() : nullptr) {}

// ---- TCommandInstance ---------------------------------------------------------------

TCommandInstance::TCommandInstance(TQuarvCommand* command)
    : Command(command), link_(std::make_shared<TInstanceLink>())
{
    // Callbacks keep a weak pointer to this shared link instead of a pointer to the instance. The
    // constructor does not enter the instance in the command's Instances; NewInstance does that.
    link_->Instance = this;
    if (command)
        Caption = command->Name;
}

// Clears the link first, so a callback that arrives while the widgets are being released finds no
// instance. Leaving the command's Instances is essential, since UpdateControls walks that list of
// plain pointers. Command is null here if the command was destroyed first.
TCommandInstance::~TCommandInstance()
{
    link_->Instance = nullptr;
    ReleaseMenuItem();
    ReleaseControl();
    ReleaseSeparator();
    if (Command) {
        auto& list = Command->Instances;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TCommandMenuItem* TCommandInstance::MenuItem() const
{
    return menuItem_.data();
}

void TCommandInstance::SetMenuItem(TCommandMenuItem* item)
{
    menuItem_ = item;
}

// Forgets the control before hiding it, so nothing that runs during the hide can reach it through
// this instance. Deletion waits for the event loop, because the control may still be inside its
// own event handler.
void TCommandInstance::ReleaseControl()
{
    if (QWidget* control = control_.data()) {
        control_ = nullptr;
        control->hide();
        control->deleteLater();
    }
}

void TCommandInstance::ReleaseSeparator()
{
    if (QWidget* separator = separator_.data()) {
        separator_ = nullptr;
        separator->hide();
        separator->deleteLater();
    }
}

void TCommandInstance::ReleaseMenuItem()
{
    if (TCommandMenuItem* item = menuItem_.data()) {
        menuItem_ = nullptr;
        // The entry may be running its own click: it goes when the event loop
        // is back, and it is taken out of its menus now.
        item->OnClick = nullptr;
        // associatedObjects returns a list by value, so removing the action from a widget does not
        // disturb the loop.
        for (QObject* object : item->associatedObjects())
            if (auto* widget = qobject_cast<QWidget*>(object))
                widget->removeAction(item);
        item->deleteLater();
    }
}

// ---- TGroupList ------------------------------------------------------------------------

TGroupList::TGroupList(std::string name, TCadControl* cad) : Name(std::move(name)), cad_(cad) {}

// Clears the back pointer of those members that still name this group. A listed command whose
// Group points elsewhere keeps it.
TGroupList::~TGroupList()
{
    Unsubscribe();
    for (TQuarvCommand* command : Commands)
        if (command && command->Group == this)
            command->Group = nullptr;
}

// Drops the old listener before cad_ is replaced, because Unsubscribe needs the old control to
// remove it. An EventId of 0 means there is nothing to listen to; the control is remembered all
// the same.
void TGroupList::Subscribe(TCadControl* cad, TStateTarget* target)
{
    Unsubscribe();
    cad_ = TCadRef(cad);
    if (cad && EventId != 0)
        eventItem_ = cad->AddPropertyListener(EventId, target, CommandStateCallback);
}

// The listener is removed only while the reference still yields a control. The handle is forgotten
// in both cases, so a second call does nothing.
void TGroupList::Unsubscribe()
{
    if (eventItem_)
        if (TCadControl* cad = cad_.get())
            cad->RemovePropertyListener(EventId, eventItem_);
    eventItem_ = nullptr;
}

// Makes the group behave like radio buttons. With members A, B and C, pressing B checks the
// buttons of B and unchecks those of A and C; a null command releases the whole group. A command
// outside the member list is handled by the second loop, since the first would not reach its
// buttons.
void TGroupList::PressCommand(TQuarvCommand* command)
{
    // Menus show no press; the latching buttons do.
    for (TQuarvCommand* member : Commands)
        for (TCommandInstance* instance : member->Instances)
            if (auto* button = qobject_cast<QAbstractButton*>(instance->Control()))
                button->setChecked(member == command);
    if (command && std::find(Commands.begin(), Commands.end(), command) == Commands.end())
        for (TCommandInstance* instance : command->Instances)
            if (auto* button = qobject_cast<QAbstractButton*>(instance->Control()))
                button->setChecked(true);
}

// ---- TQuarvCommand ---------------------------------------------------------------------

TQuarvCommand::TQuarvCommand() = default;

// Cuts the ties in both directions: the listener goes first so that no state event reaches a
// half-destroyed command, then the group entry, then the instances' back pointers. The menu
// callbacks test that back pointer before they use it.
TQuarvCommand::~TQuarvCommand()
{
    Unsubscribe();
    if (Group) {
        auto& members = Group->Commands;
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
    }
    // Instances left belong to bars and lists that outlive this command only
    // by mistake; they must not reach it.
    for (TCommandInstance* instance : Instances)
        instance->Command = nullptr;
}

// Replaces an earlier subscription, so calling it twice leaves one listener. It needs both the
// control and EventId to be set beforehand and does nothing without them.
void TQuarvCommand::Subscribe()
{
    Unsubscribe();
    TCadControl* cad = cad_.get();
    if (!cad || EventId == 0)
        return;
    // EventId may be changed later, so the id the listener was registered under is kept apart for
    // Unsubscribe.
    subscribedId_ = EventId;
    // CommandStateCallback gets the target as an untyped pointer and casts it back to
    // TStateTarget. The pointer must therefore be converted to that base here, since the base may
    // lie at another address than the command itself.
    eventItem_ = cad->AddPropertyListener(EventId, static_cast<TStateTarget*>(this), CommandStateCallback);
}

void TQuarvCommand::Unsubscribe()
{
    if (eventItem_)
        if (TCadControl* cad = cad_.get())
            cad->RemovePropertyListener(subscribedId_, eventItem_);
    eventItem_ = nullptr;
}

// Brings what is shown into line with the command's fields. This base version handles the enabled
// state; the overrides call it first and then add their own value, such as a colour or a check
// mark.
void TQuarvCommand::UpdateControls()
{
    for (TCommandInstance* instance : Instances)
        if (TCommandMenuItem* item = instance->MenuItem())
            item->setEnabled(Enabled);
    updateControlsEnabled();
}

// Tries three receivers in turn: the GUI component for its dialogs and plug-in verbs, the host's
// handlers in an MDI application, and the drawing control for the rest. The first two return
// early, so the group's pressed button changes only on the last path.
void TQuarvCommand::Execute(TCommandMenuItem* sender)
{
    (void)sender;
    TCadInterface* gui = CadInterface;
    switch (TCommandId(ID)) {
    case TCommandId::cmLayersDialog:
        if (gui)
            gui->ShowDialog(gui->LayerDialog());
        return;
    case TCommandId::cmBlockManager:
        if (gui)
            gui->ShowDialog(gui->BlockDialog());
        return;
    case TCommandId::cmMacroManager:
        if (gui)
            gui->ShowDialog(gui->MacroDialog());
        return;
    case TCommandId::cmCustomize:
        if (gui)
            gui->RunInterfaceDialog(runsForClick(sender), [](TCadInterface& self) { self.Customize(); });
        return;
    // Param packs two numbers that count from 1: Param 2003 becomes DoVerb(1, 2), as 2003 / 1000 -
    // 1 is 1 and 2003 % 1000 - 1 is 2.
    case TCommandId::cmPluginVerb:
        // What a plug-in throws is shown here and goes no further; the
        // manager has repainted the drawing already.
        if (gui && gui->PluginDialog())
            guarded([&] { gui->PluginDialog()->DoVerb(Param / 1000 - 1, Param % 1000 - 1); });
        return;
    case TCommandId::cmPluginManager:
        if (gui)
            gui->RunInterfaceDialog(runsForClick(sender),
                                    [](TCadInterface& self) { self.ShowDialog(self.PluginDialog()); });
        return;
    case TCommandId::cmFillEditor:
        if (gui)
            gui->ShowDialog(gui->FillDialog());
        return;
    default: break;
    }
    // In an MDI application these three ids belong to the host. The return also applies when the
    // matching handler is not set, so the drawing control does not get them.
    if (gui && gui->MDIApp
        && (ID == TCommandId::cmNewDrawing || ID == TCommandId::cmOpenDrawing || ID == TCommandId::cmExit)) {
        if (ID == TCommandId::cmNewDrawing && gui->OnMDINewFile)
            gui->OnMDINewFile(*gui);
        else if (ID == TCommandId::cmOpenDrawing && gui->OnMDIOpenFile)
            gui->OnMDIOpenFile(*gui, std::string());
        else if (ID == TCommandId::cmExit && gui->OnMDIExit)
            gui->OnMDIExit(*gui);
        return;
    }
    if (TCadControl* cad = CadControl()) {
        // ExecuteTBCommand receives nothing but the id, so the parameter has to be in the control
        // before the call. The other commands here hand over their colour, flag, style, file name
        // or text in the same order.
        cad->SetCurrentValue(double(Param));
        // The cmCustom id does not tell which custom command is meant, so the name is passed
        // instead.
        if (ID == TCommandId::cmCustom)
            cad->ExecuteCustomCommand(Name);
        else
            cad->ExecuteTBCommand(ID);
    }
    if (Group)
        Group->PressCommand(this);
}

// Creates an instance and enters it in Instances, which does not own it: the caller takes
// ownership, as TCommandList does by putting it in Items. The instance gets its own copy of the
// glyph, so a custom glyph set later does not change the command's.
TCommandInstance* TQuarvCommand::NewInstance()
{
    auto* instance = new TCommandInstance(this);
    if (Glyph && !Glyph->Empty())
        instance->Glyph = std::make_unique<TBitmap>(GlyphCell16(*Glyph));
    Instances.push_back(instance);
    UpdateControls();
    return instance;
}

// Fills in what the kinds of entry share. Entries that open a submenu or report a pick pass
// clickable as false and get no OnClick. The entry is not recorded in the instance here; a caller
// that wants UpdateControls to reach it must call SetMenuItem.
TCommandMenuItem* TQuarvCommand::makeItem(TCommandMenuItem* item, TCommandInstance* instance, bool clickable)
{
    item->SetCaption(instance->Caption);
    item->SetItemGlyph(instance->Glyph.get());
    item->setEnabled(Enabled);
    if (clickable) {
        std::weak_ptr<TInstanceLink> link = instance->Link();
        // Holds the link weakly and looks the command up at the time of the click. The command, or
        // the instance, may have been destroyed while the menu was open, and then the click does
        // nothing.
        item->OnClick = [link](TCommandMenuItem& sender) {
            guarded([&] {
                auto alive = link.lock();
                if (alive && alive->Instance && alive->Instance->Command)
                    alive->Instance->Command->Execute(&sender);
            });
        };
    }
    // An entry destroyed by its menu forgets its instance (not one that
    // already shows a newer entry).
    std::weak_ptr<TInstanceLink> link = instance->Link();
    item->OnRelease = [link](TCommandMenuItem* gone) {
        auto alive = link.lock();
        if (alive && alive->Instance && alive->Instance->MenuItem() == gone)
            alive->Instance->SetMenuItem(nullptr);
    };
    return item;
}

TCommandMenuItem* TQuarvCommand::CreateMenuItem(QObject* owner, TCommandInstance* instance)
{
    return makeItem(new TCommandMenuItem(owner), instance, true);
}

// Writes the common part of a record. LoadFromStream must read the same fields in the same order,
// and the overrides append theirs after this part. Param and Enabled are not stored.
void TQuarvCommand::SaveToStream(TStream& stream) const
{
    WriteGuiString(stream, Name);
    stream.WriteInt32(ID);
    stream.WriteInt32(Category);
    stream.WriteInt32(EventId);
    WriteGuiString(stream, Group ? Group->Name : std::string());
    const bool hasGlyph = Glyph && !Glyph->Empty();
    stream.WriteUInt8(hasGlyph ? 1 : 0);
    if (hasGlyph)
        WriteGuiBitmap(stream, *Glyph);
}

// Reads the common part and connects the command. Subscribe comes after EventId and the control
// are set, as it needs both. The group is looked up by name and has to exist by then, otherwise
// the command stays without one.
void TQuarvCommand::LoadFromStream(TStream& stream, TCadInterface& cadInterface)
{
    Name = ReadGuiString(stream);
    ID = stream.ReadInt32();
    Category = stream.ReadInt32();
    EventId = stream.ReadInt32();
    const std::string groupName = ReadGuiString(stream);
    if (stream.ReadUInt8() == 1)
        Glyph = ReadGuiBitmap(stream);
    CadInterface = &cadInterface;
    SetCadControl(cadInterface.CadControl());
    Subscribe();
    if (!groupName.empty())
        if (TGroupList* group = cadInterface.FindGroup(groupName))
            cadInterface.AddToGroup(group, this);
}

// Takes a state event from the drawing control. Tool events are passed to the GUI component before
// Active is tested, so they get through even while the command ignores other events. For the rest,
// TakeState stores the value first and UpdateControls shows it afterwards.
void TQuarvCommand::StateChanged(int32_t eventId, int32_t numval, const std::string& strVal, double dblVal,
                                 bool cEnable)
{
    if (eventId == evTool) {
        // The tool notifier belongs to the GUI component.
        if (CadInterface)
            CadInterface->UpdateToolCommands();
        return;
    }
    if (!Active)
        return;
    Enabled = cEnable;
    TakeState(numval, strVal, dblVal);
    UpdateControls();
}

// Hook for the subclasses that keep a value of their own. The plain command has just its enabled
// state, which StateChanged has stored already.
void TQuarvCommand::TakeState(int32_t, const std::string&, double) {}

// ---- TToolCommand ----------------------------------------------------------------------

void TToolCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    for (TCommandInstance* instance : Instances) {
        if (TCommandMenuItem* item = instance->MenuItem())
            item->SetChecked(Down);
        if (auto* button = qobject_cast<QAbstractButton*>(instance->Control()))
            button->setChecked(Down);
    }
}

// Active is off while the tool is set, so a state event that SetTool raises, other than evTool,
// does not change this command. The tool commands are refreshed afterwards, also when there is no
// drawing control.
void TToolCommand::Execute(TCommandMenuItem*)
{
    if (TCadControl* cad = CadControl()) {
        Active = false;
        cad->SetTool(ToolKind, ToolClass, nullptr);
        Active = true;
    }
    if (CadInterface)
        CadInterface->UpdateToolCommands();
}

TCommandMenuItem* TToolCommand::CreateMenuItem(QObject* owner, TCommandInstance* instance)
{
    return TQuarvCommand::CreateMenuItem(owner, instance);
}

void TToolCommand::SaveToStream(TStream& stream) const
{
    TQuarvCommand::SaveToStream(stream);
    stream.WriteUInt8(ToolKind);
    stream.WriteUInt8(Down ? 1 : 0);
    WriteGuiString(stream, ToolClass);
}

// Reads what SaveToStream put after the common part: the kind, the pressed state and the class
// name. Just the byte value 1 counts as pressed.
void TToolCommand::LoadFromStream(TStream& stream, TCadInterface& cadInterface)
{
    TQuarvCommand::LoadFromStream(stream, cadInterface);
    ToolKind = stream.ReadUInt8();
    Down = stream.ReadUInt8() == 1;
    ToolClass = ReadGuiString(stream);
}

// ---- TQVColorCommand ---------------------------------------------------------------------

TQVColorCommand::TQVColorCommand() = default;

// The pop-up was created without a parent, so the command has to dispose of it. Its handler
// captures this command directly and must be cleared now, because deleteLater leaves the pop-up
// alive until the event loop runs.
TQVColorCommand::~TQVColorCommand()
{
    if (popUp_) {
        popUp_->OnColorSelect = nullptr;
        popUp_->hide();
        popUp_->deleteLater();
    }
}

// Entries and buttons that are not of the colour kinds are passed over by the casts. The button's
// Color is a plain field, so a repaint is requested separately.
void TQVColorCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    for (TCommandInstance* instance : Instances) {
        if (auto* item = qobject_cast<TColorMnItem*>(instance->MenuItem()))
            item->SetColor(Color);
        if (auto* button = qobject_cast<TColorCommandButton*>(instance->Control())) {
            button->Color = Color;
            button->update();
        }
    }
}

// Builds the pop-up at the first use and keeps it. The colour is set at each opening, since it may
// have changed through a state event in between. The command itself runs later, in ColorSelected.
void TQVColorCommand::Execute(TCommandMenuItem* sender)
{
    if (!popUp_) {
        popUp_ = new TColorPopUp(nullptr);
        popUp_->OnColorSelect = [this](TColorPopUpItem&, TColor color) {
            guarded([&] { ColorSelected(color); });
        };
    }
    popUp_->SetColor(Color);
    const QPoint at = popupPoint(sender);
    popUp_->Popup(at.x(), at.y());
}

// The entry reports a picked colour rather than a click, so it is made non-clickable and gets its
// own handler. The colour is set directly because the instance does not know this entry yet, and
// UpdateControls could not reach it.
TCommandMenuItem* TQVColorCommand::CreateMenuItem(QObject* owner, TCommandInstance* instance)
{
    auto* item = new TColorMnItem(owner);
    makeItem(item, instance, false);
    item->SetColor(Color);
    std::weak_ptr<TInstanceLink> link = instance->Link();
    item->OnColorPick = [link](TColor color) {
        guarded([&] {
            auto alive = link.lock();
            if (alive && alive->Instance)
                if (auto* command = dynamic_cast<TQVColorCommand*>(alive->Instance->Command))
                    command->ColorSelected(color);
        });
    };
    return item;
}

void TQVColorCommand::TakeState(int32_t numval, const std::string&, double)
{
    Color = numval;
}

// Common end of a pick from the pop-up and from a menu entry. Without a drawing control the colour
// is still stored and shown.
void TQVColorCommand::ColorSelected(TColor color)
{
    Color = color;
    if (TCadControl* cad = CadControl()) {
        cad->SetCurrentColor(color);
        cad->ExecuteTBCommand(ID);
    }
    UpdateControls();
}

// ---- TQVToggleCommand ----------------------------------------------------------------------

void TQVToggleCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    for (TCommandInstance* instance : Instances) {
        if (TCommandMenuItem* item = instance->MenuItem())
            item->SetChecked(Checked);
        if (auto* button = qobject_cast<QAbstractButton*>(instance->Control()))
            button->setChecked(Checked);
    }
}

// Flips the flag before telling the control. Active is not switched off here, so a state event
// raised during the call may set Checked anew; the closing UpdateControls shows whatever value
// holds then.
void TQVToggleCommand::Execute(TCommandMenuItem*)
{
    Checked = !Checked;
    if (TCadControl* cad = CadControl()) {
        cad->SetCurrentFlag(Checked);
        cad->ExecuteTBCommand(ID);
    }
    UpdateControls();
}

TCommandMenuItem* TQVToggleCommand::CreateMenuItem(QObject* owner, TCommandInstance* instance)
{
    TCommandMenuItem* item = TQuarvCommand::CreateMenuItem(owner, instance);
    // A new entry is not yet recorded in the instance, so its check mark has to be set here.
    item->SetChecked(Checked);
    return item;
}

// The value 1 means checked; other values, such as 0 or 2, mean unchecked.
void TQVToggleCommand::TakeState(int32_t numval, const std::string&, double)
{
    Checked = numval == 1;
}

// ---- TQVFileNameCommand --------------------------------------------------------------------

void TQVFileNameCommand::Execute(TCommandMenuItem*)
{
    if (TCadControl* cad = CadControl()) {
        cad->SetCurrentFileName(FileName);
        cad->ExecuteTBCommand(ID);
    }
    if (Group)
        Group->PressCommand(this);
}

// ---- TQVOptionsCommand ---------------------------------------------------------------------

TQVOptionsCommand::TQVOptionsCommand() = default;

// As in TQVColorCommand, the pop-up's handler points to this command, so it is cleared before the
// delayed deletion.
TQVOptionsCommand::~TQVOptionsCommand()
{
    if (popUp_) {
        popUp_->OnPick = nullptr;
        popUp_->hide();
        popUp_->deleteLater();
    }
}

// Adds one entry to Glyphs and one to Options, with an empty bitmap for a missing glyph, so an
// index means the same option in both. The glyph is placed on a white cell of its own width and 16
// pixels high: a taller one is cut, a lower one leaves white below.
void TQVOptionsCommand::AddOption(const TBitmap* glyph, const std::string& caption, uint8_t number,
                                  bool newColumn)
{
    if (glyph && !glyph->Empty()) {
        TBitmap copy(glyph->Width(), 16);
        copy.Fill(clWhite);
        // Drawn from an opaque copy, so the pixels in the transparent colour are copied too
        // instead of letting the white through. The original transparency is set on the result
        // afterwards.
        TBitmap opaque = *glyph;
        opaque.SetTransparent(false);
        copy.Canvas().Draw(0, 0, opaque);
        copy.FinishDrawing();
        copy.SetTransparent(glyph->Transparent());
        Glyphs.push_back(std::move(copy));
        GlyphWidth = glyph->Width();
    } else {
        Glyphs.emplace_back();
    }
    Options.push_back(MakeOptionText(caption, number, newColumn));
}

// Applies a pick. Value is the number the option stands for and Position its place in the list;
// the two differ when options carry their own numbers. The brush style's editor option opens the
// fill dialog and returns before the drawing control is given a style.
void TQVOptionsCommand::OptionSelected(uint8_t value, uint8_t position)
{
    Value = value;
    Position = position;
    if (ID == TCommandId::cmBrushStyle && value == FillEditorOption) {
        if (CadInterface)
            CadInterface->ShowDialog(CadInterface->FillDialog());
        return;
    }
    if (TCadControl* cad = CadControl()) {
        // Switched off so that the control's answer to this very change does not run TakeState
        // over the pick.
        Active = false;
        cad->SetCurrentStyle(value);
        cad->ExecuteTBCommand(ID);
        Active = true;
    }
    UpdateControls();
}

// Finds the option with this number and stores its place. With options numbered 5, 7 and 9, the
// value 7 gives Position 1. The first match wins; without a match Value changes but Position
// stays. Numbers are compared as bytes, so 256 would equal 0.
void TQVOptionsCommand::SelectValue(uint8_t value)
{
    Value = value;
    for (size_t i = 0; i < Options.size(); ++i) {
        if (uint8_t(OptionNumber(Options[i], int32_t(i))) == value) {
            Position = uint8_t(i);
            return;
        }
    }
}

void TQVOptionsCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    for (TCommandInstance* instance : Instances) {
        if (auto* item = qobject_cast<TOptionsMenuItem*>(instance->MenuItem()))
            item->SetValue(Value);
        if (auto* button = qobject_cast<TOptionsCommandButton*>(instance->Control())) {
            button->Value = Value;
            ShowPosition(*button, Position);
        }
    }
    if (popUp_)
        popUp_->SetValue(Value);
}

void TQVOptionsCommand::Execute(TCommandMenuItem* sender)
{
    if (!popUp_) {
        popUp_ = new TOptionsPopUp(nullptr, ShowCaptions, Options, Glyphs);
        popUp_->OnPick = [this](uint8_t value, uint8_t position) {
            guarded([&] { OptionSelected(value, position); });
        };
    }
    popUp_->SetValue(Value);
    const QPoint at = popupPoint(sender);
    popUp_->Popup(at.x(), at.y());
}

// Like the colour entry, it reports a pick instead of a click. The weak link makes a pick harmless
// after the command or its instance has gone.
TCommandMenuItem* TQVOptionsCommand::CreateMenuItem(QObject* owner, TCommandInstance* instance)
{
    auto* item = new TOptionsMenuItem(owner, ShowCaptions, Options, Glyphs);
    makeItem(item, instance, false);
    std::weak_ptr<TInstanceLink> link = instance->Link();
    item->OnPick = [link](uint8_t value, uint8_t position) {
        guarded([&] {
            auto alive = link.lock();
            if (alive && alive->Instance)
                if (auto* command = dynamic_cast<TQVOptionsCommand*>(alive->Instance->Command))
                    command->OptionSelected(value, position);
        });
    };
    item->SetValue(Value);
    return item;
}

// Appends the option count, the texts as one string, the caption flag and the bitmaps. The count
// stands first and tells the reader how many bitmaps follow.
void TQVOptionsCommand::SaveToStream(TStream& stream) const
{
    TQuarvCommand::SaveToStream(stream);
    stream.WriteInt32(int32_t(Options.size()));
    WriteGuiTextList(stream, Options);
    stream.WriteUInt8(ShowCaptions ? 1 : 0);
    // One bitmap per option: an option without a glyph is written blank.
    for (size_t i = 0; i < Options.size(); ++i) {
        if (i < Glyphs.size() && !Glyphs[i].Empty()) {
            WriteGuiBitmap(stream, Glyphs[i]);
        } else {
            // The blank takes the width of the other glyphs if that lies within 1 to 1024, else
            // 16. ReadGuiBitmap refuses pictures above 1024 a side, so a wider blank could not be
            // loaded again.
            TBitmap blank(GlyphWidth > 0 && GlyphWidth <= 1024 ? GlyphWidth : 16, 16);
            blank.Fill(clWhite);
            WriteGuiBitmap(stream, blank);
        }
    }
}

// The count is checked against the bytes left before the loop runs: with 140 bytes remaining, more
// than 10 bitmaps of at least 14 bytes are refused. It governs the bitmaps, not the texts, which
// bring their own number of lines.
void TQVOptionsCommand::LoadFromStream(TStream& stream, TCadInterface& cadInterface)
{
    TQuarvCommand::LoadFromStream(stream, cadInterface);
    // A bitmap takes at least a file header.
    const int32_t count = ReadGuiCount(stream, stream.ReadInt32(), 14);
    Options = ReadGuiTextList(stream);
    ShowCaptions = stream.ReadUInt8() == 1;
    Glyphs.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TBitmap> glyph = ReadGuiBitmap(stream);
        glyph->SetTransparent(false);
        GlyphWidth = glyph->Width();
        Glyphs.push_back(std::move(*glyph));
    }
    // Restores one glyph per option where the file disagrees: 3 bitmaps for 5 texts leave the last
    // two options without a glyph, and surplus bitmaps are dropped.
    Glyphs.resize(Options.size());
}

void TQVOptionsCommand::TakeState(int32_t numval, const std::string&, double)
{
    SelectValue(uint8_t(numval));
}

// ---- TInfoCommand, TEditCommand, font name, text size --------------------------------------------

std::string FigureKindOf(const std::string& className)
{
    // Names are matched exactly, with upper and lower case distinguished. Several classes may give
    // the same kind, as TLine and TUserLine both give "Line".
    static const std::pair<const char*, const char*> kinds[] = {
        {"TLine", "Line"}, {"TUserLine", "Line"}, {"TPolyline", "Polyline"}, {"TUserPolyline", "Polyline"},
        {"TFreeHand", "Freehand line"}, {"TVertex", "Point"}, {"TUserVertex", "Point"},
        {"TCircleVertex", "Point"}, {"TPointSet", "Points"}, {"TRectangle", "Rectangle"},
        {"TUserRectangle", "Rectangle"}, {"TCircle", "Circle"}, {"TUserCircle", "Circle"},
        {"TEllipse", "Ellipse"}, {"TUserEllipse", "Ellipse"}, {"TArc", "Arc"}, {"TUserArc", "Arc"},
        {"TElpArc", "Elliptic arc"}, {"TText", "Text"}, {"TTextPanel", "Text panel"},
        {"TRichText", "Rich text"}, {"TStripedText", "Striped text"}, {"TBMPObject", "Picture"},
        {"TWMFObject", "Metafile picture"}, {"TOLEObject", "Embedded object"}, {"TMathGraph", "Function graph"},
        {"TFigureGrp", "Group"}, {"TBlock", "Block"}, {"THDimLine", "Horizontal dimension"},
        {"TVDimLine", "Vertical dimension"}, {"TADimLine", "Aligned dimension"},
        {"TCDimLine", "Circle dimension"}, {"TAngleLine", "Angle dimension"}, {"TArcDimLine", "Arc dimension"},
        {"TDimLine", "Dimension"}, {"THellical", "Helix"}};
    for (const auto& [name, kind] : kinds)
        if (className == name)
            return kind;
    // A class of a plug-in or a later addition: its name without the prefix.
    if (className.size() > 1 && className[0] == 'T')
        return className.substr(1);
    // Reached by a name without the leading T, and by "T" alone, which would leave an empty text.
    return className;
}

// Rewrites a text only when it has the class and name form, and returns other messages unchanged.
// "TLine>" without a name gives just "Line".
std::string StatusTextForUser(const std::string& text)
{
    // The drawing reports one selected figure as "<class>><name>", the
    // class as the program names it ("TBMPObject>BMPObject871"): the user
    // reads the figure's kind and its name ("Picture: BMPObject871").
    const size_t mark = text.find('>');
    // A class name needs the T and at least one more character before the mark, so "T>x" is left
    // as it is.
    if (mark == std::string::npos || mark < 2 || text[0] != 'T')
        return text;
    // A sentence that happens to contain the mark, such as "Type a > b", has a space before it and
    // is returned untouched. The cast is needed because isalnum is undefined for negative char
    // values.
    for (size_t i = 1; i < mark; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '_')
            return text;
    const std::string name = text.substr(mark + 1);
    const std::string kind = FigureKindOf(text.substr(0, mark));
    return name.empty() ? kind : kind + ": " + name;
}

// Just the system message command has its text reworded; other info commands show the text as the
// control sent it.
void TInfoCommand::TakeState(int32_t, const std::string& strVal, double)
{
    Text = ID == TCommandId::cmSystemMessages ? StatusTextForUser(strVal) : strVal;
}

void TQVFontNameCommand::TakeState(int32_t, const std::string& strVal, double)
{
    FontName = strVal;
}

void TQVTextSizeCommand::TakeState(int32_t, const std::string&, double dblVal)
{
    TextSize = dblVal;
}

// Keeps an edit line with a history. HistoryIndex equal to the number of lines means the blank
// line after the newest. With the history A, B and the index at 0, Up shows B, another Up shows
// the blank line, and Down then goes back to B and to A.
void TEditCommand::KeyPressed(int key, const std::string& editText)
{
    const int32_t count = int32_t(History.size());
    switch (key) {
    case 38: // Up
        if (HistoryIndex < count - 1) {
            ++HistoryIndex;
            Text = History[size_t(HistoryIndex)];
        } else if (HistoryIndex == count - 1) {
            HistoryIndex = count;
            Text.clear();
        }
        UpdateControls();
        break;
    case 40: // Down
        // The second test keeps the index inside the history in case it stands beyond the blank
        // line.
        if (HistoryIndex > 0 && HistoryIndex - 1 < count) {
            --HistoryIndex;
            Text = History[size_t(HistoryIndex)];
            UpdateControls();
        }
        break;
    case 13: // Enter
        Text = editText;
        // The text joins the history only when entered on the blank line. With A, B and the index
        // at 2, entering C gives A, B, C, and the index stays at 2, now the place of C. Entering
        // while an older line is shown runs the text without storing it.
        if (HistoryIndex == count) {
            History.push_back(Text);
            HistoryIndex = int32_t(History.size()) - 1;
        }
        if (TCadControl* cad = CadControl()) {
            cad->SetCurrentString(Text);
            if (ID == TCommandId::cmCustom)
                cad->ExecuteCustomCommand(Name);
            else
                cad->ExecuteTBCommand(ID);
        }
        UpdateControls();
        break;
    default: break;
    }
}

// ---- TCommandList -----------------------------------------------------------------------------

TCommandList::~TCommandList()
{
    // The members' instances go before the member list.
    Items.clear();
}

// Tells whether the command is this list or lies anywhere below it. Remembering the lists seen
// makes the search end even when lists share members.
bool TCommandList::Reaches(const TQuarvCommand* command) const
{
    // Breadth-first through the member lists, each list looked at once.
    std::vector<const TCommandList*> queue{this};
    std::unordered_set<const TCommandList*> seen{this};
    // Goes by index because the queue grows during the loop, which would invalidate iterators.
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue[i] == command)
            return true;
        for (const TQuarvCommand* member : queue[i]->Commands) {
            if (member == command)
                return true;
            if (auto* list = dynamic_cast<const TCommandList*>(member); list && seen.insert(list).second)
                queue.push_back(list);
        }
    }
    return false;
}

// Adds a member and returns its instance, which Items owns, or null if the command is missing or
// would close a cycle. If File holds Recent, adding File to Recent is refused, because File
// reaches Recent. The same command may be added twice.
TCommandInstance* TCommandList::AddCommand(TQuarvCommand* command, bool beginGroup)
{
    if (!command)
        return nullptr;
    // A member that holds this list (or is it) would make the menu endless.
    if (auto* list = dynamic_cast<TCommandList*>(command); list && list->Reaches(this))
        return nullptr;
    // Commands and Items grow together, so one index names a member and its instance. RemoveMember
    // relies on this.
    Commands.push_back(command);
    TCommandInstance* instance = command->NewInstance();
    instance->BeginGroup = beginGroup;
    Items.emplace_back(instance);
    return instance;
}

// Removes the first occurrence and leaves later ones of the same command. Items may still be
// shorter than Commands when the member list was filled without instances, hence the test. Erasing
// the item destroys the instance and thereby releases its entry, control and separator.
void TCommandList::RemoveMember(TQuarvCommand* command)
{
    for (size_t i = 0; i < Commands.size(); ++i) {
        if (Commands[i] != command)
            continue;
        Commands.erase(Commands.begin() + std::ptrdiff_t(i));
        if (i < Items.size())
            Items.erase(Items.begin() + std::ptrdiff_t(i));
        return;
    }
}

// Second step of loading: turns the stored names into members once the commands can be found.
// Names that find nothing, and members that would close a cycle, are left out. The records are
// moved away first, so a repeated call does not add them again.
void TCommandList::ResolveMembers(const std::function<TQuarvCommand*(const std::string&)>& find)
{
    std::vector<TTempRecord> pending = std::move(PendingItems);
    PendingItems.clear();
    for (TTempRecord& record : pending) {
        TQuarvCommand* member = find(record.CommandName);
        TCommandInstance* instance = member ? AddCommand(member, record.BeginGroup) : nullptr;
        if (!instance)
            continue;
        // NewInstance has filled in the command's own name and glyph; the stored values replace
        // them. A custom glyph without a bitmap means an entry without a picture, so the inherited
        // glyph is dropped.
        instance->Caption = record.Caption;
        instance->CustomGlyph = record.CustomGlyph;
        if (record.CustomGlyph) {
            if (record.Bitmap)
                instance->Glyph = std::make_unique<TBitmap>(GlyphCell16(*record.Bitmap));
            else
                instance->Glyph.reset();
        }
    }
}

// Has to run before the outermost menu of a build. CreateMenuItem merely counts the budget down,
// so without this call later menus would end up empty.
void StartMenuBuild()
{
    menuEntriesLeft = MaxMenuEntries;
}

void TCommandList::Execute(TCommandMenuItem* sender)
{
    StartMenuBuild();
    // The drop-down of the list's tool bar button: the list's menu.
    auto* menu = new TCommandMenu;
    // popup returns at once and the menu outlives this call, so it deletes itself on closing,
    // along with the entries it owns.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& instance : Items) {
        if (!instance->Command)
            continue;
        if (instance->BeginGroup)
            menu->addSeparator();
        // The entry is not recorded with SetMenuItem: this menu is temporary, and the instance
        // keeps the entry it already shows elsewhere.
        menu->addAction(instance->Command->CreateMenuItem(menu, instance.get()));
    }
    menu->popup(popupPoint(sender));
}

// Fills Items when the member list was set up without instances. Existing items are kept, so
// further instances of the list share one set of member instances.
TCommandInstance* TCommandList::NewInstance()
{
    TCommandInstance* instance = TQuarvCommand::NewInstance();
    if (Items.empty())
        for (TQuarvCommand* member : Commands)
            Items.emplace_back(member->NewInstance());
    return instance;
}

// Builds the list's entry and, by recursion, its submenu. At the depth limit the entry is returned
// with its submenu left unfilled. The whole tree draws on the one entry budget, so a large branch
// leaves less for those after it.
TCommandMenuItem* TCommandList::CreateMenuItem(QObject* owner, TCommandInstance* instance)
{
    TCommandMenuItem* item = makeItem(new TCommandMenuItem(owner), instance, false);
    TCommandMenu* menu = item->SubMenu();
    if (menuDepth >= MaxMenuDepth)
        return item;
    ++menuDepth;
    try {
        for (const auto& member : Items) {
            if (!member->Command)
                continue;
            if (menuEntriesLeft <= 0)
                break;
            --menuEntriesLeft;
            if (member->BeginGroup)
                menu->addSeparator();
            TCommandMenuItem* child = member->Command->CreateMenuItem(menu, member.get());
            // The newest entry replaces the one recorded before. When the older one is destroyed,
            // its OnRelease sees that the instance shows another entry and leaves it alone.
            member->SetMenuItem(child);
            menu->addAction(child);
        }
    } catch (...) {
        // Without this, a failed build would leave the depth raised for later menus on the thread.
        --menuDepth;
        throw;
    }
    --menuDepth;
    return item;
}

void TCommandList::SaveToStream(TStream& stream) const
{
    TQuarvCommand::SaveToStream(stream);
    stream.WriteInt32(int32_t(Items.size()));
    for (const auto& instance : Items)
        WriteInstanceRecord(stream, *instance);
}

// Reads the member records but creates no instances, since the named commands may not be loaded
// yet; the records wait in PendingItems for ResolveMembers. The 9 bytes of a smallest record are 4
// for the id, 2 for the ends of two empty texts and 3 for the flags.
void TCommandList::LoadFromStream(TStream& stream, TCadInterface& cadInterface)
{
    TQuarvCommand::LoadFromStream(stream, cadInterface);
    // A member record takes at least 9 bytes.
    const int32_t count = ReadGuiCount(stream, stream.ReadInt32(), 9);
    PendingItems.clear();
    for (int32_t i = 0; i < count; ++i)
        PendingItems.push_back(ReadInstanceRecord(stream));
}

// ---- the state callback and the class registry ----------------------------------------------------

void CommandStateCallback(void* target, int32_t eventId, int32_t numval, const std::string& strVal,
                          double dblVal, bool cEnable)
{
    // The target must have been registered as a TStateTarget pointer, since the cast cannot check
    // it.
    if (target)
        static_cast<TStateTarget*>(target)->StateChanged(eventId, numval, strVal, dblVal, cEnable);
}

namespace {

// Gives the creators one common signature. make_unique itself returns a pointer to the concrete
// class and would not fit the table's function type.
template <typename T>
std::unique_ptr<TQuarvCommand> make()
{
    return std::make_unique<T>();
}

struct TClassEntry {
    const char* Name;
    std::unique_ptr<TQuarvCommand> (*Create)();
};

// Connects class names with creators. A command class missing here cannot be created by name, and
// so cannot be loaded through CreateCommandFromStream.
const TClassEntry classRegistry[] = {
    {"TQuarvCommand", make<TQuarvCommand>},
    {"TQVColorCommand", make<TQVColorCommand>},
    {"TQVToggleCommand", make<TQVToggleCommand>},
    {"TQVFileNameCommand", make<TQVFileNameCommand>},
    {"TQVOptionsCommand", make<TQVOptionsCommand>},
    {"TCommandList", make<TCommandList>},
    {"TQVBrushStyleCommand", make<TQVBrushStyleCommand>},
    {"TQVPenStyleCommand", make<TQVPenStyleCommand>},
    {"TQVRowStyleCommand", make<TQVRowStyleCommand>},
    {"TQVPenWidthCommand", make<TQVPenWidthCommand>},
    {"TQVFontNameCommand", make<TQVFontNameCommand>},
    {"TQVTextSizeCommand", make<TQVTextSizeCommand>},
    {"TToolCommand", make<TToolCommand>},
    {"TInfoCommand", make<TInfoCommand>},
    {"TEditCommand", make<TEditCommand>},
};

} // namespace

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& CommandClassNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const TClassEntry& entry : classRegistry)
            list.emplace_back(entry.Name);
        return list;
    }();
    return names;
}

std::unique_ptr<TQuarvCommand> CreateCommandOfClass(const std::string& className)
{
    for (const TClassEntry& entry : classRegistry)
        if (className == entry.Name)
            return entry.Create();
    return nullptr;
}

// For an unknown class name the result is null and nothing has been read, so the stream still
// stands at the start of the record's fields. An exception during loading passes through, and the
// half-loaded command is deleted.
std::unique_ptr<TQuarvCommand> CreateCommandFromStream(const std::string& className, TStream& stream,
                                                       TCadInterface& cadInterface)
{
    std::unique_ptr<TQuarvCommand> command = CreateCommandOfClass(className);
    if (command)
        command->LoadFromStream(stream, cadInterface);
    return command;
}

// Ids that are not named here give false, numbers outside the enumeration included.
bool AlwaysEnabledId(int32_t id)
{
    switch (TCommandId(id)) {
    case TCommandId::cmNewDrawing:
    case TCommandId::cmOpenDrawing:
    case TCommandId::cmExit:
    case TCommandId::cmCustomize:
    case TCommandId::cmFileMenu:
    case TCommandId::cmEditMenu:
    case TCommandId::cmArrangeMenu:
    case TCommandId::cmInsertMenu:
    case TCommandId::cmViewMenu:
    case TCommandId::cmToolsMenu:
    case TCommandId::cmFormatMenu:
    case TCommandId::cmOptionsMenu: return true;
    default: return false;
    }
}

// ---- GUI file fields -----------------------------------------------------------------------------

namespace {

constexpr size_t MaxGuiStringBytes = 15000;
// The largest glyph the file may hold, a side.
constexpr int MaxGuiBitmapSide = 1024;

} // namespace

// Stops at the first zero byte because the reader does the same: of "ab", zero, "cd" just "ab" is
// written. Writing the rest would make the reader take "cd" for the next field.
void WriteGuiString(TStream& stream, const std::string& text)
{
    // A string ends at its first zero byte.
    const size_t length = std::min(text.size(), std::strlen(text.c_str()));
    stream.WriteBuffer(text.data(), int64_t(length));
    stream.WriteUInt8(0);
}

std::string ReadGuiString(TStream& stream)
{
    try {
        std::string text = ReadStreamString(stream);
        // The length is tested after the text has been read, so loading can go on with the next
        // field. A text of 15000 bytes is kept; one byte more and the placeholder takes its place.
        if (text.size() > MaxGuiStringBytes)
            return "LONG STRING";
        return text;
    } catch (const std::exception&) {
        throw EGuiFileError("The file ends inside a text");
    }
}

// Joins the lines into one string, so the length limit of ReadGuiString applies to the list as a
// whole. A line that contains a line break comes back as several lines.
void WriteGuiTextList(TStream& stream, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteGuiString(stream, text);
}

// Splits at CR, LF or the pair, which counts as one break. "A", CRLF, CRLF, "B" gives three lines:
// "A", an empty one and "B". A break at the very end adds no empty line, which matches what
// WriteGuiTextList writes.
std::vector<std::string> ReadGuiTextList(TStream& stream)
{
    const std::string text = ReadGuiString(stream);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void WriteGuiBitmap(TStream& stream, const TBitmap& bitmap)
{
    SaveBitmapToStream(stream, bitmap, 24);
}

// Looks at the first six bytes to learn the picture's size, then goes back, because the decoder
// needs the header too. Failures in decoding are reported as EGuiFileError, like other damage in
// the file.
std::unique_ptr<TBitmap> ReadGuiBitmap(TStream& stream)
{
    uint8_t head[6];
    if (stream.Read(head, 6) != 6)
        throw EGuiFileError("The file ends inside a picture");
    stream.Seek(-6, TSeekOrigin::soCurrent);
    // The size is stored with the lowest byte first: the bytes 36 04 00 00 in hex give 0x436, that
    // is 1078.
    const uint32_t size =
        uint32_t(head[2]) | uint32_t(head[3]) << 8 | uint32_t(head[4]) << 16 | uint32_t(head[5]) << 24;
    if (head[0] != 'B' || head[1] != 'M' || size < 26)
        throw EGuiFileError("A picture in the file is damaged");
    // Tested before the view is made, as the size comes from the file and may exceed what is left
    // of it.
    if (int64_t(size) > stream.Remaining())
        throw EGuiFileError("A picture runs past the end of the file");
    TViewStream bytes(stream, int64_t(size));
    QImage image;
    try {
        // The dimensions are checked from the header before the pixels are decoded, so a small
        // record that claims a huge picture does not cause a huge allocation.
        const TBmpHeader header = ReadBmpHeader(bytes.Bytes().data(), bytes.Bytes().size());
        if (header.Width > MaxGuiBitmapSide || header.Height > MaxGuiBitmapSide)
            throw EGuiFileError("A picture in the file is larger than 1024 pixels a side");
        image = ReadBmpImage(bytes);
    } catch (const EGuiFileError&) {
        // Passes the message about the size limit on; the handler below would replace it with the
        // general one.
        throw;
    } catch (const std::exception&) {
        throw EGuiFileError("A picture in the file is damaged");
    }
    return std::make_unique<TBitmap>(std::move(image));
}

// Refuses a count that the rest of the stream cannot hold. With 100 bytes left and records of at
// least 9, 100 / 9 gives 11, so 11 passes and 12 throws. Dividing avoids the overflow a
// multiplication could bring. A minSize of 0 leaves just the test for negative counts.
int32_t ReadGuiCount(TStream& stream, int32_t raw, int64_t minSize)
{
    if (raw < 0 || (minSize > 0 && int64_t(raw) > stream.Remaining() / minSize))
        throw EGuiFileError("A count in the file runs past its end");
    return raw;
}

// Writes one member of a list; ReadInstanceRecord reads the fields in this order. An instance
// whose command is gone is written with id 0 and no name, so ResolveMembers will hardly find a
// member for it.
void WriteInstanceRecord(TStream& stream, const TCommandInstance& instance)
{
    stream.WriteInt32(instance.Command ? instance.Command->ID : 0);
    WriteGuiString(stream, instance.Command ? instance.Command->Name : std::string());
    WriteGuiString(stream, instance.Caption);
    stream.WriteUInt8(instance.BeginGroup ? 1 : 0);
    stream.WriteUInt8(instance.CustomGlyph ? 1 : 0);
    // An inherited glyph is not stored, since it comes from the command again on loading. The two
    // flags together tell a custom picture (1, 1) from a picture removed on purpose (1, 0).
    const bool hasBitmap = instance.CustomGlyph && instance.Glyph && !instance.Glyph->Empty();
    stream.WriteUInt8(hasBitmap ? 1 : 0);
    if (hasBitmap)
        WriteGuiBitmap(stream, *instance.Glyph);
}

TTempRecord ReadInstanceRecord(TStream& stream)
{
    TTempRecord record;
    // The id is read just to move past it; members are looked up by name.
    stream.ReadInt32();
    record.CommandName = ReadGuiString(stream);
    record.Caption = ReadGuiString(stream);
    record.BeginGroup = stream.ReadUInt8() == 1;
    record.CustomGlyph = stream.ReadUInt8() == 1;
    record.HasBitmap = stream.ReadUInt8() == 1;
    if (record.HasBitmap)
        record.Bitmap = ReadGuiBitmap(stream);
    return record;
}

} // namespace orvane
