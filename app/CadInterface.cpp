/*
 * Owns the GUI's commands, radio groups and bar definitions, keeps them bound to one drawing
 * control, and turns the definitions into a Qt menu bar and dockable tool bars. A definition holds
 * instances, each pointing to a command that the component owns, so commands must outlive or be
 * detached from the instances using them. SetCadControl moves every subscription to a new drawing,
 * and tool or map scale events then refresh the affected commands. The dialogs for blocks, macros
 * and plug-ins feed file names and verbs into the command list, which BuildUI turns into widgets.
 * Building may be repeated: existing bars are reused and refilled.
 */
#include "app/CadInterface.h"

#include "app/GlyphSheets.h"
#include "drawing/Guard.h"
#include "drawing/QVDrawing.h"
#include "platform/Strings.h"
#include "widgets/CommandMenu.h"
#include "widgets/MenuPaint.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <algorithm>
#include <cctype>
#include <set>

namespace orvane {

namespace {

std::string baseName(const std::string& path)
{
    // Without a slash the whole path is the name; with one, "a/b/x" gives "x". A path that ends in
    // a slash gives an empty name.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TBitmap cell(const TBitmap& sheet, int x, int y, int w, int h)
{
    // A cell that is not wholly inside the sheet gives an empty bitmap instead of a clipped one,
    // so a wrong column, row or strip shows up as Empty() to the caller.
    if (x < 0 || y < 0 || x + w > sheet.Width() || y + h > sheet.Height())
        return TBitmap();
    return sheet.Copy(x, y, w, h);
}

// Whether a command is a plug-in verb.
bool isVerb(const TQuarvCommand* command)
{
    return command && command->ID == TCommandId::cmPluginVerb;
}

} // namespace

TToolbarDef::~TToolbarDef()
{
    // The instances are destroyed while the bar they were built on still exists, because
    // deleteLater only takes effect in the event loop.
    Items.clear();
    // A click on one of its entries may be what freed the definition: the
    // bar and its entries go when the event loop is back.
    if (QMenuBar* bar = Bar.data()) {
        // Hidden at once, since the deferred deletion would otherwise leave the bar visible until
        // the event loop runs.
        bar->hide();
        bar->deleteLater();
    }
    if (TQVOfficeBar* bar = ToolBar.data()) {
        bar->SetBarVisible(false);
        bar->deleteLater();
    }
}

TCadInterface::TCadInterface(QMainWindow* form) : form_(form)
{
    // The sheets are drawn once; each component holds shared copies.
    static const TBitmap commands = MakeCommandGlyphSheet(), options = MakeOptionGlyphSheet(),
                         gradients = MakeGradientGlyphSheet(), textures = MakeTextureGlyphSheet();
    commandGlyphs_ = commands;
    optionGlyphs_ = options;
    gradientGlyphs_ = gradients;
    textureGlyphs_ = textures;
    if (form_) {
        frame_ = new TDockFrame(form_);
        // The central widget has to be taken out of the window first: setCentralWidget disposes of
        // the widget it replaces, and here that widget must live on inside the frame.
        frame_->SetCentre(form_->takeCentralWidget());
        form_->setCentralWidget(frame_);
        frame_->Dock(dpBottom)->OnResize = [this](TQVDock&) { BottomDockResized(); };
    }
}

TQVDock* TCadInterface::DockTop() const
{
    // Null when no window was given, and also once the window has destroyed the frame, because
    // frame_ is a QPointer. The other three dock getters follow the same rule.
    return frame_ ? frame_->Dock(dpTop) : nullptr;
}

TQVDock* TCadInterface::DockLeft() const
{
    return frame_ ? frame_->Dock(dpLeft) : nullptr;
}

TQVDock* TCadInterface::DockRight() const
{
    return frame_ ? frame_->Dock(dpRight) : nullptr;
}

TQVDock* TCadInterface::DockBottom() const
{
    return frame_ ? frame_->Dock(dpBottom) : nullptr;
}

TCadInterface::~TCadInterface()
{
    // Teardown runs from the outside in: the plug-in dialog loses its callback, which captures
    // this, then the commands and groups are unbound from the drawing while they still exist, and
    // only then are the lists freed.
    SetPluginDialog(nullptr);
    QObject::disconnect(cadWatch_);
    SetCadControl(nullptr);
    QObject::disconnect(cadWatch_);
    ClearAll();
}

// ---- glyph sheets ---------------------------------------------------------------------

TBitmap TCadInterface::CommandGlyph(int column, int row) const
{
    // Columns and rows count from 1 and cells are 16 by 16, so column 6, row 7 is cut at x = 80, y
    // = 96.
    return cell(commandGlyphs_, (column - 1) * 16, (row - 1) * 16, 16, 16);
}

TBitmap TCadInterface::OptionGlyph(int column, int row) const
{
    // Also counted from 1, but these cells are 32 wide: column 2, row 3 starts at x = 32, y = 32.
    return cell(optionGlyphs_, (column - 1) * 32, (row - 1) * 16, 32, 16);
}

namespace {

TBitmap framedStrip(const TBitmap& sheet, int strip)
{
    // Strips are stacked vertically and counted from 1, so strip 3 starts at y = 32. A strip
    // outside the sheet is returned empty, before any drawing on it.
    TBitmap glyph = cell(sheet, 0, (strip - 1) * 16, 32, 16);
    if (glyph.Empty())
        return glyph;
    TCanvas& c = glyph.Canvas();
    c.Pen().Color = clBlack;
    c.Pen().Style = psSolid;
    c.Pen().SetRawWidth(1);
    // The clear brush lets the rectangle draw only its outline, keeping the pattern inside it. The
    // outline starts at x = 1, which leaves column 0 for the line drawn next in the other colour.
    c.Brush().Style = bsClear;
    c.Rectangle(1, 0, 32, 16);
    c.Pen().Color = 0x808000;
    c.MoveTo(0, 0);
    c.LineTo(0, 16);
    glyph.FinishDrawing();
    return glyph;
}

} // namespace

TBitmap TCadInterface::GradientGlyph(int strip) const
{
    return framedStrip(gradientGlyphs_, strip);
}

TBitmap TCadInterface::TextureGlyph(int strip) const
{
    return framedStrip(textureGlyphs_, strip);
}

// ---- binding -------------------------------------------------------------------------

void TCadInterface::SetCadControl(TCadControl* cad)
{
    // The watch on the previous drawing is dropped first, so that its later destruction cannot
    // unbind the new one.
    QObject::disconnect(cadWatch_);
    cad_ = TCadRef(cad);
    if (cad && cad->CadObject())
        cadWatch_ = QObject::connect(cad->CadObject(), &QObject::destroyed, [this] { onCadDestroyed(); });
    // The order inside the loop matters: a command unsubscribes while it still holds the old
    // control, and subscribes only after it has received the new one. Commands with an EventId of
    // 0 have nothing to subscribe to.
    for (const auto& command : commands_) {
        command->Unsubscribe();
        command->SetCadControl(cad);
        if (command->EventId != 0 && cad)
            command->Subscribe();
        // Commands whose number is always enabled keep their present state; the others are enabled
        // exactly when there is a control.
        if (!AlwaysEnabledId(command->ID))
            command->Enabled = cad != nullptr;
        command->UpdateControls();
    }
    // The tool subscription of a group follows the drawing too.
    for (const auto& group : groups_) {
        // The group reports to this component as its target, which is how a tool change reaches
        // StateChanged and from there UpdateToolCommands.
        if (cad && group->Name == "Tools")
            group->EventId = evTool;
        group->Subscribe(cad, this);
    }
    if (cad)
        UpdateToolCommands();
    // The map scale panel follows the drawing's scale (loading a drawing or
    // the Map Scale entry changes it).
    if (auto* drawing = cad ? dynamic_cast<TQVDrawing*>(cad->CadObject()) : nullptr) {
        // The handler stays on the drawing and may be called after this component has gone, so it
        // holds only a weak reference and does nothing once that has expired. A handler already
        // installed is kept and runs first. ShowMapScale reads the currently bound control, not
        // the sender, so a call from a formerly bound drawing cannot show that drawing's scale.
        std::weak_ptr<TCadInterface*> self = self_;
        drawing->OnMapScaleChanged = [self, previous = drawing->OnMapScaleChanged](QObject* sender) {
            if (previous)
                previous(sender);
            if (auto gui = self.lock())
                (*gui)->ShowMapScale();
        };
    }
    ShowMapScale();
}

void TCadInterface::ShowMapScale()
{
    TCadControl* cad = CadControl();
    auto* drawing = cad ? dynamic_cast<TQVDrawing*>(cad->CadObject()) : nullptr;
    // Without a drawing the text is empty, which blanks the panels when the control is unbound.
    const std::string text = drawing ? MapScaleText(drawing->MapScale()) : std::string();
    for (const auto& command : commands_) {
        auto* panel = dynamic_cast<TInfoCommand*>(command.get());
        // Only a panel whose text really changes is refreshed, so repeated calls, as from BuildUI,
        // cost no redraw.
        if (panel && panel->ID == TCommandId::cmMapScale && panel->Text != text) {
            panel->Text = text;
            panel->UpdateControls();
        }
    }
}

std::string MapScaleText(int32_t mapScale)
{
    return "Scale 1:" + std::to_string(mapScale);
}

void TCadInterface::onCadDestroyed()
{
    // The notifiers went with the drawing: forget the items, remove nothing.
    for (const auto& command : commands_)
        command->DropSubscription();
    for (const auto& group : groups_)
        group->DropSubscription();
    // The reference is emptied after the subscriptions were dropped and before
    // SetCadControl(nullptr) runs its general unbinding. Qt emits destroyed from the QObject
    // destructor, when the derived drawing is already gone, so nothing from here on may reach for
    // it.
    cad_ = TCadRef();
    SetCadControl(nullptr);
}

void TCadInterface::StateChanged(int32_t eventId, int32_t, const std::string&, double, bool)
{
    if (eventId == evTool)
        UpdateToolCommands();
}

void TCadInterface::SetMacroDialog(TQVMacroDialog* dialog)
{
    // Passing null only forgets the dialog: the sync returns early and the macro commands made so
    // far stay.
    macroDialog_ = dialog;
    SyncMacroCommands();
}

void TCadInterface::SetBlockDialog(TQVBlockDlg* dialog)
{
    blockDialog_ = dialog;
    SyncBlockCommands();
}

void TCadInterface::SetPluginDialog(TQVPluginDlg* dialog)
{
    // The old dialog may outlive this component or its binding, so its callback, which captures
    // this, is removed before the new dialog is stored.
    if (TQVPluginDlg* old = pluginDialog_.data())
        old->OnPluginsLoaded = nullptr;
    pluginDialog_ = dialog;
    // Unlike the block and macro setters, nothing is synchronised here: the plug-in commands are
    // made when the dialog next reports a load.
    if (dialog)
        dialog->OnPluginsLoaded = [this] {
            // A load reported while the interface is disabled must not refill the lists that
            // SetEnabled(false) has cleared.
            if (!enabled_)
                return;
            SyncPluginCommands();
            BuildUI();
        };
}

void TCadInterface::SetEnabled(bool value)
{
    enabled_ = value;
    if (!value) {
        // The bars go before the commands, so that no instance is left pointing to a freed
        // command.
        ClearToolbars();
        ClearCommands();
        Categories.clear();
        filled_ = false;
    }
}

// ---- commands and lists ---------------------------------------------------------------

void TCadInterface::adopt(std::unique_ptr<TQuarvCommand> command, const std::string& name, int32_t id,
                          int32_t category, std::unique_ptr<TBitmap> glyph)
{
    command->Name = name;
    command->ID = id;
    command->Category = category;
    command->Glyph = std::move(glyph);
    // A command made while a drawing is bound gets its control right away; without one it gets
    // null and is bound by the next SetCadControl.
    command->SetCadControl(CadControl());
    command->CadInterface = this;
    // The list stores pointers, so its growth does not move the commands. The raw pointers handed
    // out stay valid until the command is deleted.
    commands_.push_back(std::move(command));
}

TQuarvCommand* TCadInterface::NewCommand(const std::string& name, int32_t id, int32_t category,
                                         std::unique_ptr<TBitmap> glyph)
{
    return NewCommandOfClass<TQuarvCommand>(name, id, category, std::move(glyph));
}

TCommandList* TCadInterface::NewCommandList(const std::string& name, int32_t category, int32_t id,
                                            const TBitmap* glyph)
{
    // The caller keeps its bitmap, as the list gets a copy of its own. A null or empty bitmap
    // gives a list without a glyph. Note that category comes before id here, the reverse of
    // NewCommand.
    std::unique_ptr<TBitmap> copy;
    if (glyph && !glyph->Empty())
        copy = std::make_unique<TBitmap>(GlyphCell16(*glyph));
    return NewCommandOfClass<TCommandList>(name, id, category, std::move(copy));
}

void TCadInterface::AddLoadedCommand(std::unique_ptr<TQuarvCommand> command)
{
    if (!command)
        return;
    // Only the binding is set: name, number, category and glyph stay as the caller filled them in,
    // unlike in adopt.
    command->SetCadControl(CadControl());
    command->CadInterface = this;
    commands_.push_back(std::move(command));
}

TQuarvCommand* TCadInterface::FindCommand(const std::string& name) const
{
    // The comparison is exact, including case, and the first match in list order wins when names
    // repeat.
    for (const auto& command : commands_)
        if (command->Name == name)
            return command.get();
    return nullptr;
}

void TCadInterface::CommandsWithId(std::vector<TQuarvCommand*>& list, int32_t id) const
{
    // Matches are appended; whatever the caller already had in the list stays. The result is a
    // snapshot, so commands may be deleted while walking it.
    for (const auto& command : commands_)
        if (command->ID == id)
            list.push_back(command.get());
}

void TCadInterface::DeleteCommand(TQuarvCommand* command)
{
    auto at = std::find_if(commands_.begin(), commands_.end(),
                           [command](const auto& c) { return c.get() == command; });
    if (at == commands_.end())
        return;
    // Ownership is taken out of the list first, so the object stays alive while the lists and bars
    // below are searched for its pointer. It is freed only when neither refers to it any more.
    std::unique_ptr<TQuarvCommand> owned = std::move(*at);
    commands_.erase(at);
    // A list may hold the same command several times, so removal repeats until no entry is left.
    for (const auto& other : commands_)
        if (auto* list = dynamic_cast<TCommandList*>(other.get()))
            while (std::find(list->Commands.begin(), list->Commands.end(), command) != list->Commands.end())
                list->RemoveMember(command);
    for (const auto& bar : toolbars_) {
        auto& items = bar->Items;
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [command](const auto& instance) { return instance->Command == command; }),
                    items.end());
    }
    owned.reset();
}

TGroupList* TCadInterface::NewGroup(const std::string& name, TCadControl* cad)
{
    groups_.push_back(std::make_unique<TGroupList>(name, cad));
    return groups_.back().get();
}

TGroupList* TCadInterface::FindGroup(const std::string& name) const
{
    for (const auto& group : groups_)
        if (group->Name == name)
            return group.get();
    return nullptr;
}

void TCadInterface::AddToGroup(TGroupList* group, TQuarvCommand* command)
{
    if (!group || !command)
        return;
    // A command belongs to one group at a time: joining another takes it out of the previous
    // group's list first.
    if (command->Group && command->Group != group) {
        auto& old = command->Group->Commands;
        old.erase(std::remove(old.begin(), old.end(), command), old.end());
    }
    group->Commands.push_back(command);
    command->Group = group;
}

TToolbarDef* TCadInterface::NewToolbarDef(const std::string& name)
{
    auto definition = std::make_unique<TToolbarDef>();
    definition->Name = name;
    toolbars_.push_back(std::move(definition));
    return toolbars_.back().get();
}

TCommandInstance* TCadInterface::AddInstance(int toolbarIndex, TQuarvCommand* command, bool beginGroup)
{
    if (toolbarIndex < 0 || toolbarIndex >= int(toolbars_.size()) || !command)
        return nullptr;
    TCommandInstance* instance = command->NewInstance();
    instance->BeginGroup = beginGroup;
    // The definition takes ownership of the new instance; the returned pointer is only borrowed.
    // No widget exists for it until the bar is next built.
    toolbars_[size_t(toolbarIndex)]->Items.emplace_back(instance);
    return instance;
}

void TCadInterface::RemoveInstance(int toolbarIndex, TCommandInstance* instance)
{
    if (toolbarIndex < 0 || toolbarIndex >= int(toolbars_.size()))
        return;
    auto& items = toolbars_[size_t(toolbarIndex)]->Items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [instance](const auto& item) { return item.get() == instance; }),
                items.end());
    if (TQVOfficeBar* bar = toolbars_[size_t(toolbarIndex)]->ToolBar.data())
        bar->Relayout();
}

void TCadInterface::DeleteToolbar(TToolbarDef* definition)
{
    // Erasing runs the definition's destructor, which hides its bar and defers the deletion. Later
    // definitions move down by one index, so indexes kept from before no longer fit.
    toolbars_.erase(std::remove_if(toolbars_.begin(), toolbars_.end(),
                                   [definition](const auto& d) { return d.get() == definition; }),
                    toolbars_.end());
}

void TCadInterface::DeleteCategory(int index)
{
    if (index < 0 || index >= int(Categories.size()))
        return;
    Categories.erase(Categories.begin() + index);
    // Commands refer to categories by position, so the numbers are adjusted to the shortened list.
    // With index 3 deleted, a command in 3 gets -1, one in 5 moves to 4, and one in 2 stays.
    for (const auto& command : commands_) {
        if (command->Category == index)
            command->Category = -1;
        else if (command->Category > index)
            --command->Category;
    }
}

void TCadInterface::ClearToolbars()
{
    // Freed one by one from the back, so that no half-freed list is seen.
    while (!toolbars_.empty())
        toolbars_.pop_back();
}

void TCadInterface::ClearGroups()
{
    while (!groups_.empty())
        groups_.pop_back();
}

void TCadInterface::ClearCommands()
{
    // The groups go first because they hold plain pointers to commands. Each command then goes
    // through DeleteCommand, so remaining lists and bars lose their references before it is freed.
    ClearGroups();
    while (!commands_.empty())
        DeleteCommand(commands_.back().get());
}

void TCadInterface::ClearAll()
{
    Categories.clear();
    ClearToolbars();
    ClearCommands();
}

void TCadInterface::UpdateToolCommands()
{
    TCadControl* cad = CadControl();
    const uint8_t kind = cad ? cad->GetToolIdx() : uint8_t(toolSelect);
    const std::string info = cad ? cad->GetToolInfo() : std::string();
    for (const auto& command : commands_) {
        if (auto* tool = dynamic_cast<TToolCommand*>(command.get())) {
            // Kind and class must both match: all block file commands share one kind and differ
            // only by the path in ToolClass, so the kind alone would press them all. Without a
            // drawing no tool command is down.
            tool->Down = cad && tool->ToolKind == kind && tool->ToolClass == info;
            tool->UpdateControls();
        }
    }
}

// ---- building ------------------------------------------------------------------------------

std::string TCadInterface::BarObjectName(int index) const
{
    // Names are worked out again from the first definition up to this one, because a name depends
    // on those taken before it. "Draw Tools" followed by "DrawTools" gives "DrawTools" and
    // "Toolbar1"; a bar called "3D" at index 2 gives "Toolbar2".
    std::set<std::string> taken;
    std::string name;
    for (int i = 0; i <= index && i < int(toolbars_.size()); ++i) {
        AlphaNumOnly(toolbars_[size_t(i)]->Name, name);
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || taken.count(name))
            name = "Toolbar" + std::to_string(i);
        taken.insert(name);
    }
    return name;
}

void TCadInterface::BuildUI()
{
    // The scale text is set before the controls are made, and the bottom bars are stretched after
    // all of them are filled.
    ShowMapScale();
    for (size_t i = 0; i < toolbars_.size(); ++i) {
        if (toolbars_[i]->IsMenu)
            BuildMenu(*toolbars_[i], int(i));
        else
            BuildToolbar(*toolbars_[i], int(i));
    }
    BottomDockResized();
}

void TCadInterface::BuildToolbar(TToolbarDef& definition, int index)
{
    if (!frame_)
        return;
    const bool statusBar = definition.Name == "Status Bar";
    TQVOfficeBar* bar = definition.ToolBar.data();
    // The status bar is recognised by its name, and each rebuild puts it back at the start of row
    // 1.
    if (bar && statusBar) {
        bar->DockRow = 1;
        bar->DockPos = 0;
    }
    // The dock and position from the definition apply only when the bar is first made. A rebuild
    // reuses the bar, so it stays where it has since been moved.
    if (!bar) {
        bar = new TQVOfficeBar(form_);
        bar->CanDockLeftRight = !statusBar;
        TQVDock* dock = DockTop();
        switch (definition.Dock) {
        case dsLeft: dock = DockLeft(); break;
        case dsRight: dock = DockRight(); break;
        case dsBottom: dock = DockBottom(); break;
        default: break;
        }
        // The status bar may not stand in a vertical dock, so a definition that asks for left or
        // right gets the top one instead.
        if (dock->Vertical() && !bar->CanDockLeftRight)
            dock = DockTop();
        bar->DockRow = definition.DockRow;
        bar->DockPos = definition.DockPos;
        bar->DefaultDock = dock;
        // Closed by its close button: the definition follows, so the GUI file
        // and a rebuild keep it hidden.
        bar->OnClose = [this](TQVOfficeBar& closed) {
            for (const auto& d : toolbars_)
                if (d->ToolBar.data() == &closed)
                    d->Visible = false;
        };
        bar->SetDockedTo(dock);
        definition.ToolBar = bar;
    }
    // DisableArrange is a counter that holds back the dock while the bar is filled. It must be
    // lowered on the same dock as often as it was raised, so an early return added between the two
    // would leave arranging blocked. A bar that is in no dock has none to hold.
    TQVDock* dock = bar->DockedTo();
    if (dock)
        ++dock->DisableArrange;
    bar->setVisible(definition.Visible);
    bar->Caption = QString::fromStdString(definition.Name);
    bar->setObjectName(QString::fromStdString(BarObjectName(index)));
    bar->setProperty("tag", index);
    int order = 0;
    for (const auto& instance : definition.Items) {
        // A separator takes an order number of its own, just before its control: for items A, B
        // and C, with a group starting at B, A gets 0, the separator 1, B 2 and C 3. Separators
        // are kept across rebuilds and released when the instance no longer begins a group.
        if (instance->BeginGroup) {
            if (!instance->Separator()) {
                auto* separator = new TQVSep(bar);
                separator->SizeHorz = separator->SizeVert = 10;
                separator->show();
                instance->SetSeparator(separator);
            }
            bar->SetOrderIndex(instance->Separator(), order);
            ++order;
        } else {
            instance->ReleaseSeparator();
        }
        if (!instance->Command)
            continue;
        // A command may make no control; it then uses up no order number, so the numbering stays
        // without gaps.
        if (QWidget* control = instance->Command->CreateControl(bar, instance.get())) {
            bar->SetOrderIndex(control, order);
            ++order;
        }
    }
    if (dock)
        --dock->DisableArrange;
    bar->Relayout();
}

void TCadInterface::BottomDockResized()
{
    TQVDock* dock = DockBottom();
    if (!dock)
        return;
    for (TQVOfficeBar* bar : dock->DockList())
        bar->StretchTaggedControl(dock->width());
}

void TCadInterface::BuildMenu(TToolbarDef& definition, int index)
{
    if (!definition.Bar)
        definition.Bar = new QMenuBar(form_);
    QMenuBar* bar = definition.Bar.data();
    // The instances let go of their old items before the bar is emptied and new ones are made. The
    // loop after this takes off what remains; QWidget::removeAction detaches an action without
    // deleting it.
    for (const auto& instance : definition.Items)
        instance->ReleaseMenuItem();
    for (QAction* action : bar->actions())
        bar->removeAction(action);
    bar->setObjectName(QString::fromStdString(BarObjectName(index)));
    // Set only when it is a different bar, because QMainWindow disposes of the menu bar it
    // replaces. That also removes the empty one menuBar() creates when the window had none.
    if (form_ && form_->menuBar() != bar)
        form_->setMenuBar(bar);
    bar->setProperty("tag", index);
    StartMenuBuild();
    for (const auto& instance : definition.Items) {
        if (!instance->Command)
            continue;
        TCommandMenuItem* item = instance->Command->CreateMenuItem(bar, instance.get());
        if (!item)
            continue;
        // The bar's own entries are drawn by the platform and only open
        // their submenus.
        item->SetOwnerDrawn(false);
        item->OnClick = nullptr;
        bar->addAction(item);
        // The instance remembers its item so that the next build can release it.
        instance->SetMenuItem(item);
    }
}

// ---- file-based commands --------------------------------------------------------------------

void TCadInterface::SyncBlockCommands()
{
    TQVBlockDlg* dialog = blockDialog_.data();
    if (!dialog)
        return;
    for (const std::string& path : dialog->BlockFiles()) {
        const std::string name = baseName(path);
        TToolCommand* command = nullptr;
        // A command is matched by file name without folder and must be a tool command, so a file
        // found in another folder keeps its command and its places on the bars; only the path
        // below is renewed. Commands of files no longer listed stay.
        for (const auto& c : commands_)
            if (c->Name == name)
                if ((command = dynamic_cast<TToolCommand*>(c.get())))
                    break;
        if (!command)
            command = NewCommandOfClass<TToolCommand>(name, CommandNumber(TCommandId::cmTool), 11,
                                                      std::make_unique<TBitmap>(CommandGlyph(6, 7)));
        command->ToolKind = toolBlockFile;
        command->ToolClass = path;
    }
}

void TCadInterface::SyncMacroCommands()
{
    TQVMacroDialog* dialog = macroDialog_.data();
    if (!dialog)
        return;
    for (const std::string& path : dialog->MacroFiles()) {
        const std::string name = baseName(path);
        TQVFileNameCommand* command = nullptr;
        // Same matching as for blocks: an existing file command of this name is reused and only
        // gets the new path.
        for (const auto& c : commands_)
            if (c->Name == name)
                if ((command = dynamic_cast<TQVFileNameCommand*>(c.get())))
                    break;
        if (!command)
            command = NewCommandOfClass<TQVFileNameCommand>(name, CommandNumber(TCommandId::cmMacroFile), 10,
                                                            std::make_unique<TBitmap>(CommandGlyph(10, 8)));
        command->FileName = path;
    }
}

void TCadInterface::SyncPluginCommands()
{
    TQVPluginDlg* dialog = pluginDialog_.data();
    if (!dialog)
        return;
    const int count = dialog->PluginCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(dialog->PluginName(i));

    // Takes a member out of a plug-in list: a verb goes for good, any other
    // command the user put there stays where else it is.
    auto dropMember = [this](TCommandList* list, TQuarvCommand* member) {
        if (isVerb(member))
            DeleteCommand(member);
        else
            list->RemoveMember(member);
    };

    // Lists of plug-ins no longer loaded.
    std::vector<TQuarvCommand*> lists;
    // Works on a copy of the matching pointers, since DeleteCommand changes the command list. The
    // pointers stay valid because dropMember deletes only verbs, never another plug-in list.
    CommandsWithId(lists, CommandNumber(TCommandId::cmPluginMenu));
    for (TQuarvCommand* command : lists) {
        auto* list = dynamic_cast<TCommandList*>(command);
        if (!list || std::find(names.begin(), names.end(), list->Name) != names.end())
            continue;
        // Deleting a verb removes all its entries at once, so the list can shrink by more than one
        // and the index is checked again. With A, V, B, V, step k = 3 removes both V; k = 2 is
        // then past the end and skipped, and B and A follow at 1 and 0.
        for (size_t k = list->Commands.size(); k-- > 0;)
            if (k < list->Commands.size())
                dropMember(list, list->Commands[k]);
        DeleteCommand(list);
    }

    for (int i = 0; i < count; ++i) {
        const std::vector<std::string> verbs = dialog->PluginVerbs(i);
        TCommandList* list = nullptr;
        // Number and name must both match, so an ordinary menu that happens to share a plug-in's
        // name is not taken for its list.
        for (const auto& c : commands_)
            if (c->ID == TCommandId::cmPluginMenu && c->Name == names[size_t(i)])
                if ((list = dynamic_cast<TCommandList*>(c.get())))
                    break;
        if (list) {
            for (size_t k = list->Commands.size(); k-- > 0;) {
                if (k >= list->Commands.size())
                    continue;
                TQuarvCommand* member = list->Commands[k];
                if (std::find(verbs.begin(), verbs.end(), member->Name) == verbs.end())
                    dropMember(list, member);
            }
        } else {
            list = NewCommandOfClass<TCommandList>(names[size_t(i)], CommandNumber(TCommandId::cmPluginMenu),
                                                   12, nullptr);
        }
        list->Param = 0;
        // A verb's number holds its index below 1000: later verbs get no command.
        const size_t usable = std::min<size_t>(verbs.size(), 999);
        for (size_t j = 0; j < usable; ++j) {
            // Commands are found by name: a verb named like any command (a
            // verb of another plug-in, a menu's command) runs through that one.
            // An empty line is a verb without a name: no command.
            if (verbs[j].empty())
                continue;
            TQuarvCommand* verb = FindCommand(verbs[j]);
            if (!verb) {
                verb = NewCommand(verbs[j], CommandNumber(TCommandId::cmPluginVerb), 12,
                                  std::make_unique<TBitmap>(CommandGlyph(10, 8)));
                // Only a newly made verb is added to the list. One that was found keeps the places
                // it already has, so repeated loads add no second entry.
                list->AddCommand(verb, false);
            }
            // Both parts count from 1: plug-in i = 2 with verb j = 4 gives 2000 + 4 + 1001 = 3005,
            // that is plug-in 3, verb 5. The highest j, 998, ends in 999; one more would carry
            // into the plug-in part. The number is renewed on every load because the positions may
            // have changed.
            verb->Param = int32_t(int64_t(i) * 1000 + int64_t(j) + 1001);
        }
    }
}

// ---- running ------------------------------------------------------------------------------------

void TCadInterface::ShowDialog(TDlgBase* dialog) const
{
    if (dialog)
        dialog->Show();
}

void TCadInterface::RunInterfaceDialog(bool afterClick, std::function<void(TCadInterface&)> run)
{
    // Without a click in progress the dialog runs before this returns. The same holds without an
    // application object, as there is then nothing to queue the call on.
    if (!afterClick || !QCoreApplication::instance()) {
        run(*this);
        return;
    }
    std::weak_ptr<TCadInterface*> self = self_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, run = std::move(run)] {
            Guarded(
                [&] {
                    // The lock only proves that the component exists when the queued call starts.
                    // It holds the shared pointer cell, not the component, and does not prolong
                    // its life while the dialog runs.
                    if (const auto alive = self.lock())
                        run(**alive);
                },
                "Orvane");
        },
        Qt::QueuedConnection);
}

} // namespace orvane
