/*
 * Builds live forms from parsed form files and ties their events to macro script routines.
 * BuildForm turns a node tree into components and sends each property through
 * SetPublishedProperty, which either runs a typed setter from a table or, for an event, parks the
 * handler's name in the list behind MethodNameHolders and its number in the slot. HookEvents later
 * swaps those numbers for closures that reach a TMacroEvent by handle, and Invoke copies arguments
 * into the script's parameter slots, runs the routine and copies results back. The name list is
 * shared by all loads, so hooking or clearing must come before LoadScriptForm returns and empties
 * it. Handles rather than pointers are kept wherever a handler may free the form.
 */
#include "macro/ScriptForms.h"

#include "macro/Bindings.h"
#include "macro/CommonDialogs.h"
#include "macro/NameTables.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <QScrollBar>

#include <filesystem>
#include <unordered_map>

namespace orvane {

// Numbers stored in event slots are 1-based positions in this list: Holder 1 means holders[0], and
// Holder 0 means no pending name. Emptying or reordering the list while slots still carry numbers
// would bind them to the wrong routine or to none.
std::vector<std::string>& MethodNameHolders()
{
    static std::vector<std::string> holders;
    return holders;
}

namespace {

// ---- the published-property table ----------------------------------------------------------

[[noreturn]] void InvalidValue(const std::string& path)
{
    throw EFormFileError("Invalid property value: " + path);
}

// A typed view of one file value. It holds references only, so it must not outlive the setter call
// it was made for. A value of the wrong kind throws EFormFileError with the property path, which
// ends the load.
struct TValueOf {
    const std::string& Path;
    const TFormValue& V;

    int64_t Int() const
    {
        int64_t n = 0;
        if (!FormValueToInt(V, n))
            InvalidValue(Path);
        return n;
    }
    // Values outside 32 bits are clamped, not wrapped: 3000000000 becomes 2147483647.
    int32_t I32() const { return int32_t(std::clamp<int64_t>(Int(), INT32_MIN, INT32_MAX)); }
    // Keeps the low eight bits without a range check, so 256 reads as 0.
    uint8_t Byte() const { return uint8_t(Int()); }
    bool Bool() const
    {
        if (V.Type != vaTrue && V.Type != vaFalse)
            InvalidValue(Path);
        return V.Type == vaTrue;
    }
    std::string Str() const
    {
        // Identifiers count as text too, so an unquoted word works for a string property; numbers,
        // sets and lists are refused.
        switch (V.Type) {
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
        case vaIdent: return V.Text;
        default: InvalidValue(Path);
        }
    }
    std::vector<std::string> Lines() const
    {
        if (V.Type != vaList)
            InvalidValue(Path);
        std::vector<std::string> lines;
        // Each item goes through Str, so one item that is not text rejects the whole list.
        for (const TFormValue& item : V.List)
            lines.push_back(TValueOf{Path, item}.Str());
        return lines;
    }
    uint8_t FontStyle() const
    {
        if (V.Type != vaSet)
            InvalidValue(Path);
        // Members are combined as bits: a set of fsBold and fsUnderline gives 1 | 4 = 5. Case is
        // ignored, an unknown member adds nothing, and an empty set gives 0, which clears the
        // style.
        uint8_t style = 0;
        for (const TFormValue& m : V.List) {
            const std::string s = MacroUpper(m.Text);
            style |= s == "FSBOLD" ? 1 : s == "FSITALIC" ? 2 : s == "FSUNDERLINE" ? 4 : s == "FSSTRIKEOUT" ? 8 : 0;
        }
        return style;
    }
};

using TSetter = std::function<void(TComponent&, const TValueOf&)>;

// Files a setter under the upper-cased "CLASS.PROPERTY", such as "TCONTROL.FONT.NAME", so lookups
// must upper-case as well. The wrapper casts to the C++ type T and does nothing when the cast
// fails; SetPublishedProperty still reports true then, because it found a setter.
template <class T, class F>
void Put(std::unordered_map<std::string, TSetter>& table, const std::string& cls, const std::string& prop, F f)
{
    table[MacroUpper(cls + "." + prop)] = [f](TComponent& c, const TValueOf& v) {
        T* t = dynamic_cast<T*>(&c);
        if (t)
            f(*t, v);
    };
}

// Replaces the whole content inside one update bracket. The lines were already read and checked
// when the arguments were evaluated, so a bad value throws before the old list is cleared.
void SetLines(TStrings& list, const std::vector<std::string>& lines)
{
    list.BeginUpdate();
    list.Clear();
    for (const std::string& l : lines)
        list.Add(l);
    list.EndUpdate();
}

// Built once, at the first call, and never changed afterwards; SetPublishedProperty relies on that
// when it keeps pointers to the entries. Each property is listed under one class, and descendants
// find it through the walk up their parents. A new property needs just one line here, under the
// highest class that has it.
const std::unordered_map<std::string, TSetter>& PublishedTable()
{
    static const std::unordered_map<std::string, TSetter> table = [] {
        std::unordered_map<std::string, TSetter> t;
        using V = const TValueOf&;
        Put<TComponent>(t, "TComponent", "Tag", [](TComponent& c, V v) { c.Tag = v.I32(); });
        using C = TControl;
        Put<C>(t, "TControl", "Left", [](C& c, V v) { c.SetLeft(v.I32()); });
        Put<C>(t, "TControl", "Top", [](C& c, V v) { c.SetTop(v.I32()); });
        Put<C>(t, "TControl", "Width", [](C& c, V v) { c.SetWidth(v.I32()); });
        Put<C>(t, "TControl", "Height", [](C& c, V v) { c.SetHeight(v.I32()); });
        Put<C>(t, "TControl", "ClientWidth", [](C& c, V v) { c.SetClientWidth(v.I32()); });
        Put<C>(t, "TControl", "ClientHeight", [](C& c, V v) { c.SetClientHeight(v.I32()); });
        Put<C>(t, "TControl", "Caption", [](C& c, V v) { c.SetText(v.Str()); });
        Put<C>(t, "TControl", "Visible", [](C& c, V v) { c.SetVisible(v.Bool()); });
        Put<C>(t, "TControl", "Enabled", [](C& c, V v) { c.SetEnabled(v.Bool()); });
        Put<C>(t, "TControl", "Color", [](C& c, V v) { c.SetColor(v.I32()); });
        Put<C>(t, "TControl", "Hint", [](C& c, V v) { c.SetHint(v.Str()); });
        Put<C>(t, "TControl", "ShowHint", [](C& c, V v) { c.SetShowHint(v.Bool()); });
        Put<C>(t, "TControl", "ParentShowHint", [](C& c, V v) { c.ParentShowHint = v.Bool(); });
        Put<C>(t, "TControl", "ParentColor", [](C& c, V v) { c.ParentColor = v.Bool(); });
        Put<C>(t, "TControl", "ParentFont", [](C& c, V v) { c.ParentFont = v.Bool(); });
        // Numbers above alClient are cut down to it, so a large value in a file does not become an
        // enumerator past the last one.
        Put<C>(t, "TControl", "Align", [](C& c, V v) { c.SetAlign(TAlign(std::min<int64_t>(v.Int(), alClient))); });
        // Narrowed to a signed 16-bit number, so 65535 and -1 name the same cursor.
        Put<C>(t, "TControl", "Cursor", [](C& c, V v) { c.SetCursor(int16_t(v.Int())); });
        Put<C>(t, "TControl", "DragCursor", [](C& c, V v) { c.DragCursor = int16_t(v.Int()); });
        Put<C>(t, "TControl", "DragMode", [](C& c, V v) { c.DragMode = v.Byte(); });
        Put<C>(t, "TControl", "Font.Name", [](C& c, V v) { c.Font().SetName(v.Str()); });
        Put<C>(t, "TControl", "Font.Size", [](C& c, V v) { c.Font().SetSize(v.I32()); });
        Put<C>(t, "TControl", "Font.Height", [](C& c, V v) { c.Font().SetHeight(v.I32()); });
        Put<C>(t, "TControl", "Font.Color", [](C& c, V v) { c.Font().SetColor(v.I32()); });
        Put<C>(t, "TControl", "Font.Style", [](C& c, V v) { c.Font().SetStyle(v.FontStyle()); });
        using W = TWinControl;
        Put<W>(t, "TWinControl", "Text", [](W& w, V v) { w.SetText(v.Str()); });
        Put<W>(t, "TWinControl", "TabOrder", [](W& w, V v) { w.SetTabOrder(int16_t(v.Int())); });
        Put<W>(t, "TWinControl", "TabStop", [](W& w, V v) { w.SetTabStop(v.Bool()); });
        Put<W>(t, "TWinControl", "Ctl3D", [](W& w, V v) { w.Ctl3D = v.Bool(); });
        Put<W>(t, "TWinControl", "ParentCtl3D", [](W& w, V v) { w.ParentCtl3D = v.Bool(); });
        Put<W>(t, "TWinControl", "HelpContext", [](W& w, V v) { w.HelpContext = v.I32(); });
        using L = TCustomLabel;
        Put<L>(t, "TCustomLabel", "Alignment", [](L& l, V v) { l.SetAlignment(v.Byte()); });
        Put<L>(t, "TCustomLabel", "AutoSize", [](L& l, V v) { l.SetAutoSize(v.Bool()); });
        Put<L>(t, "TCustomLabel", "WordWrap", [](L& l, V v) { l.SetWordWrap(v.Bool()); });
        Put<L>(t, "TCustomLabel", "Transparent", [](L& l, V v) { l.Transparent = v.Bool(); });
        Put<L>(t, "TCustomLabel", "ShowAccelChar", [](L& l, V v) { l.ShowAccelChar = v.Bool(); });
        using E = TEdit;
        Put<E>(t, "TEdit", "PasswordChar", [](E& e, V v) { e.SetPasswordChar(v.Str()); });
        Put<E>(t, "TEdit", "MaxLength", [](E& e, V v) { e.SetMaxLength(v.I32()); });
        Put<E>(t, "TEdit", "ReadOnly", [](E& e, V v) { e.SetReadOnly(v.Bool()); });
        Put<E>(t, "TEdit", "CharCase", [](E& e, V v) { e.SetCharCase(v.Byte()); });
        Put<E>(t, "TEdit", "BorderStyle", [](E& e, V v) { e.SetBorderStyle(v.Byte()); });
        Put<E>(t, "TEdit", "AutoSelect", [](E& e, V v) { e.AutoSelect = v.Bool(); });
        Put<E>(t, "TEdit", "AutoSize", [](E& e, V v) { e.AutoSize = v.Bool(); });
        using M = TCustomMemo;
        Put<M>(t, "TCustomMemo", "Lines.Strings", [](M& m, V v) { SetLines(m.Lines(), v.Lines()); });
        Put<M>(t, "TCustomMemo", "ScrollBars", [](M& m, V v) { m.SetScrollBars(v.Byte()); });
        Put<M>(t, "TCustomMemo", "WantReturns", [](M& m, V v) { m.WantReturns = v.Bool(); });
        Put<M>(t, "TCustomMemo", "WantTabs", [](M& m, V v) { m.SetWantTabs(v.Bool()); });
        Put<M>(t, "TCustomMemo", "WordWrap", [](M& m, V v) { m.SetWordWrap(v.Bool()); });
        Put<M>(t, "TCustomMemo", "Alignment", [](M& m, V v) { m.Alignment = v.Byte(); });
        using Cb = TCustomComboBox;
        Put<Cb>(t, "TCustomComboBox", "Items.Strings", [](Cb& c, V v) { SetLines(c.Items(), v.Lines()); });
        Put<Cb>(t, "TCustomComboBox", "ItemIndex", [](Cb& c, V v) { c.SetItemIndex(v.I32()); });
        Put<Cb>(t, "TCustomComboBox", "Style", [](Cb& c, V v) { c.SetStyle(v.Byte()); });
        Put<Cb>(t, "TCustomComboBox", "ItemHeight", [](Cb& c, V v) { c.ItemHeight = v.I32(); });
        Put<Cb>(t, "TCustomComboBox", "MaxLength", [](Cb& c, V v) { c.SetMaxLength(v.I32()); });
        Put<Cb>(t, "TCustomComboBox", "Sorted", [](Cb& c, V v) { c.SetSorted(v.Bool()); });
        using Lb = TCustomListBox;
        Put<Lb>(t, "TCustomListBox", "Items.Strings", [](Lb& l, V v) { SetLines(l.Items(), v.Lines()); });
        Put<Lb>(t, "TCustomListBox", "ItemIndex", [](Lb& l, V v) { l.SetItemIndex(v.I32()); });
        Put<Lb>(t, "TCustomListBox", "Columns", [](Lb& l, V v) { l.Columns = v.I32(); });
        Put<Lb>(t, "TCustomListBox", "MultiSelect", [](Lb& l, V v) { l.SetMultiSelect(v.Bool()); });
        Put<Lb>(t, "TCustomListBox", "Sorted", [](Lb& l, V v) { l.SetSorted(v.Bool()); });
        Put<Lb>(t, "TCustomListBox", "ItemHeight", [](Lb& l, V v) { l.ItemHeight = v.I32(); });
        Put<Lb>(t, "TCustomListBox", "TabWidth", [](Lb& l, V v) { l.TabWidth = v.I32(); });
        using Sb = TScrollBar;
        Put<Sb>(t, "TScrollBar", "Kind", [](Sb& s, V v) { s.SetKind(v.Byte()); });
        Put<Sb>(t, "TScrollBar", "Max", [](Sb& s, V v) { s.Bar()->setMaximum(v.I32()); });
        Put<Sb>(t, "TScrollBar", "Min", [](Sb& s, V v) { s.Bar()->setMinimum(v.I32()); });
        // Min, Max and Position go straight to the Qt scroll bar, which holds its value within the
        // range in force at that moment. As properties are applied in file order, the range has to
        // come before a Position that lies outside the default one.
        Put<Sb>(t, "TScrollBar", "Position", [](Sb& s, V v) { s.Bar()->setValue(v.I32()); });
        Put<Sb>(t, "TScrollBar", "LargeChange", [](Sb& s, V v) { s.SetLargeChange(v.I32()); });
        Put<Sb>(t, "TScrollBar", "SmallChange", [](Sb& s, V v) { s.SetSmallChange(v.I32()); });
        using B = TButton;
        Put<B>(t, "TButton", "Default", [](B& b, V v) { b.SetDefault(v.Bool()); });
        Put<B>(t, "TButton", "Cancel", [](B& b, V v) { b.Cancel = v.Bool(); });
        Put<B>(t, "TButton", "ModalResult", [](B& b, V v) { b.ModalResult = v.I32(); });
        using K = TCustomCheckBox;
        Put<K>(t, "TCustomCheckBox", "Checked", [](K& k, V v) { k.SetChecked(v.Bool()); });
        Put<K>(t, "TCustomCheckBox", "State", [](K& k, V v) { k.SetState(v.Byte()); });
        Put<K>(t, "TCustomCheckBox", "AllowGrayed", [](K& k, V v) { k.SetAllowGrayed(v.Bool()); });
        Put<K>(t, "TCustomCheckBox", "Alignment", [](K& k, V v) { k.SetAlignment(v.Byte()); });
        using R = TRadioButton;
        Put<R>(t, "TRadioButton", "Checked", [](R& r, V v) { r.SetChecked(v.Bool()); });
        Put<R>(t, "TRadioButton", "Alignment", [](R& r, V v) { r.SetAlignment(v.Byte()); });
        using Sh = TShape;
        Put<Sh>(t, "TShape", "Shape", [](Sh& s, V v) { s.SetShape(v.Byte()); });
        // Set takes all the pen's attributes at once, so each of the three pen setters passes the
        // current values of the other two. That makes their order in the file irrelevant. The
        // brush setters below work the same way.
        Put<Sh>(t, "TShape", "Pen.Color", [](Sh& s, V v) { s.Pen().Set(v.I32(), s.Pen().Width, s.Pen().Style); });
        Put<Sh>(t, "TShape", "Pen.Width", [](Sh& s, V v) { s.Pen().Set(s.Pen().Color, v.I32(), s.Pen().Style); });
        Put<Sh>(t, "TShape", "Pen.Style", [](Sh& s, V v) { s.Pen().Set(s.Pen().Color, s.Pen().Width, v.Byte()); });
        Put<Sh>(t, "TShape", "Brush.Color", [](Sh& s, V v) { s.Brush().Set(v.I32(), s.Brush().Style); });
        Put<Sh>(t, "TShape", "Brush.Style", [](Sh& s, V v) { s.Brush().Set(s.Brush().Color, v.Byte()); });
        using Im = TImage;
        Put<Im>(t, "TImage", "AutoSize", [](Im& i, V v) { i.AutoSize = v.Bool(); });
        Put<Im>(t, "TImage", "Center", [](Im& i, V v) { i.Center = v.Bool(); });
        Put<Im>(t, "TImage", "Stretch", [](Im& i, V v) { i.Stretch = v.Bool(); });
        Put<TBevel>(t, "TBevel", "Shape", [](TBevel& b, V v) { b.Shape = v.Byte(); });
        Put<TBevel>(t, "TBevel", "Style", [](TBevel& b, V v) { b.Style = v.Byte(); });
        Put<TTimer>(t, "TTimer", "Enabled", [](TTimer& m, V v) { m.SetEnabled(v.Bool()); });
        // The floor of 0 is applied before the unsigned conversion; without it -5 would turn into
        // 4294967291.
        Put<TTimer>(t, "TTimer", "Interval", [](TTimer& m, V v) { m.SetInterval(uint32_t(std::max<int64_t>(v.Int(), 0))); });
        using P = TCustomPanel;
        Put<P>(t, "TCustomPanel", "Alignment", [](P& p, V v) { p.Alignment = v.Byte(); });
        Put<P>(t, "TCustomPanel", "BevelInner", [](P& p, V v) { p.BevelInner = v.Byte(); });
        Put<P>(t, "TCustomPanel", "BevelOuter", [](P& p, V v) { p.BevelOuter = v.Byte(); });
        // A bevel is at least 1 wide, so 0 and negative numbers give 1, while BorderWidth below
        // may be 0.
        Put<P>(t, "TCustomPanel", "BevelWidth", [](P& p, V v) { p.BevelWidth = uint32_t(std::max<int64_t>(v.Int(), 1)); });
        Put<P>(t, "TCustomPanel", "BorderWidth", [](P& p, V v) { p.BorderWidth = uint32_t(std::max<int64_t>(v.Int(), 0)); });
        Put<P>(t, "TCustomPanel", "BorderStyle", [](P& p, V v) { p.BorderStyle = v.Byte(); });
        Put<P>(t, "TCustomPanel", "Locked", [](P& p, V v) { p.Locked = v.Bool(); });
        using G = TCustomRadioGroup;
        Put<G>(t, "TCustomRadioGroup", "Items.Strings", [](G& g, V v) { SetLines(g.Items(), v.Lines()); });
        Put<G>(t, "TCustomRadioGroup", "ItemIndex", [](G& g, V v) { g.SetItemIndex(v.I32()); });
        Put<G>(t, "TCustomRadioGroup", "Columns", [](G& g, V v) { g.SetColumns(v.I32()); });
        using N = TNotebook;
        Put<N>(t, "TNotebook", "Pages.Strings", [](N& n, V v) { SetLines(n.Pages(), v.Lines()); });
        Put<N>(t, "TNotebook", "PageIndex", [](N& n, V v) { n.SetPageIndex(v.I32()); });
        Put<N>(t, "TNotebook", "ActivePage", [](N& n, V v) { n.SetActivePage(v.Str()); });
        Put<THeader>(t, "THeader", "Sections.Strings", [](THeader& h, V v) { SetLines(h.Sections(), v.Lines()); });
        Put<THeader>(t, "THeader", "AllowResize", [](THeader& h, V v) { h.SetAllowResize(v.Bool()); });
        using F = TCustomForm;
        Put<F>(t, "TCustomForm", "BorderStyle", [](F& f, V v) { f.SetBorderStyle(v.Byte()); });
        Put<F>(t, "TCustomForm", "FormStyle", [](F& f, V v) { f.SetFormStyle(v.Byte()); });
        Put<F>(t, "TCustomForm", "Position", [](F& f, V v) { f.Position = v.Byte(); });
        Put<F>(t, "TCustomForm", "KeyPreview", [](F& f, V v) { f.KeyPreview = v.Bool(); });
        Put<F>(t, "TCustomForm", "PixelsPerInch", [](F& f, V v) { f.PixelsPerInch = v.I32(); });
        using O = TOpenDialog;
        Put<O>(t, "TOpenDialog", "DefaultExt", [](O& o, V v) { o.DefaultExt = v.Str(); });
        Put<O>(t, "TOpenDialog", "FileName", [](O& o, V v) { o.FileName = v.Str(); });
        Put<O>(t, "TOpenDialog", "Filter", [](O& o, V v) { o.Filter = v.Str(); });
        Put<O>(t, "TOpenDialog", "FilterIndex", [](O& o, V v) { o.FilterIndex = v.I32(); });
        Put<O>(t, "TOpenDialog", "InitialDir", [](O& o, V v) { o.InitialDir = v.Str(); });
        Put<O>(t, "TOpenDialog", "Title", [](O& o, V v) { o.Title = v.Str(); });
        Put<TColorDialog>(t, "TColorDialog", "Color", [](TColorDialog& d, V v) { d.Color = v.I32(); });
        Put<TFindDialog>(t, "TFindDialog", "FindText", [](TFindDialog& d, V v) { d.SetFindText(v.Str()); });
        Put<TReplaceDialog>(t, "TReplaceDialog", "ReplaceText", [](TReplaceDialog& d, V v) { d.ReplaceText = v.Str(); });
        return t;
    }();
    return table;
}

} // namespace

// Applies one file property to a component. Events are tried first, then the setter table. False
// means that no class in the walk publishes the name; the form builder ignores that result, so
// unknown properties are skipped, whereas a value of the wrong kind throws.
bool SetPublishedProperty(TComponent& component, const std::string& path, const TFormValue& value)
{
    if (auto* host = dynamic_cast<TEventHost*>(&component)) {
        if (TEventSlot* slot = host->Event(path)) {
            // A nil event is a valid setting: it drops both the handler and a name parked earlier,
            // so HookEvents passes the slot by.
            if (value.Type == vaNil || value.Type == vaNull) {
                slot->Handler = {};
                slot->Holder = 0;
                return true;
            }
            if (value.Type != vaIdent && value.Type != vaString)
                InvalidValue(path);
            auto& holders = MethodNameHolders();
            // Only the name is recorded, since the script may not be loaded yet. The size after
            // the push is the 1-based number: the first name of a load gets 1. The handler stays
            // empty until HookEvents runs, so events fired while the form is being built call no
            // script.
            holders.push_back(value.Text);
            slot->Handler = {};
            slot->Holder = int32_t(holders.size());
            return true;
        }
    }
    // The walk up the classes, once for each class and property.
    static std::unordered_map<std::string, const TSetter*> resolved;
    // The key keeps the spelling of the path, so "Caption" and "caption" take two cache entries
    // that lead to the same setter.
    const std::string key = component.ClassName() + "." + path;
    auto found = resolved.find(key);
    if (found == resolved.end()) {
        const TSetter* setter = nullptr;
        const std::string member = "." + MacroUpper(path);
        const auto& table = PublishedTable();
        std::string cls = component.ClassName();
        // The nearest class wins, because the walk stops at the first match: for a class below
        // TControl, "Caption" is tried under each class name until "TCONTROL.CAPTION" fits. The
        // limit of 64 steps ends the walk even if the parent names ran in a circle.
        for (int steps = 0; steps < 64 && !cls.empty() && !setter; ++steps) {
            const auto it = table.find(MacroUpper(cls) + member);
            if (it != table.end())
                setter = &it->second;
            cls = ParentClassNameOf(cls);
        }
        // Names a file makes up are not kept: they go through the walk each time.
        if (setter || resolved.size() < 4096)
            found = resolved.emplace(key, setter).first;
        else if (!setter)
            return false;
    }
    // A null entry is a remembered miss. Misses are stored only while the map holds fewer than
    // 4096 entries; setters that were found are stored at any size.
    if (!found->second)
        return false;
    (*found->second)(component, TValueOf{path, value});
    return true;
}

namespace {

// Names the root so that several copies of one form can share an owner. With "Form1" taken the
// next copy becomes "Form1_1", then "Form1_2"; StripInstanceSuffix undoes this when handlers are
// looked up, so the two must agree on the pattern. An empty name leaves the component as it is,
// and without an owner there is nothing to clash with.
void SetUniqueName(TComponent& component, const std::string& name)
{
    if (name.empty())
        return;
    TComponent* owner = component.Owner();
    if (!owner || !owner->FindComponent(name) || owner->FindComponent(name) == &component) {
        component.SetName(name);
        return;
    }
    // Taken: the next free instance number, as a second copy of a form gets.
    for (int i = 1; i < 100000; ++i) {
        const std::string candidate = name + "_" + std::to_string(i);
        if (!owner->FindComponent(candidate)) {
            component.SetName(candidate);
            return;
        }
    }
    throw EClassError("A component named " + name + " already exists");
}

// Creates the children depth first, a parent before what it contains. At every depth the root's
// handle goes to the factory, while the visual parent is the direct container. Each new component
// is added to made, so that BuildForm can call Loaded once the tree is complete.
void BuildChildren(const TFormNode& node, TComponent& container, TComponent& root, std::vector<TComponent*>& made)
{
    for (const TFormNode& child : node.Children) {
        // Unlike an unknown property, an unknown class ends the load, as its properties and
        // children would have nowhere to go.
        TClassFactory factory = ClassFactoryOf(child.ClassName);
        if (!factory)
            throw EClassError("Class " + child.ClassName + " not found");
        auto* windowed = dynamic_cast<TWinControl*>(&container);
        THandle id = 0;
        {
            // The inner block limits this guard to the one factory call. It is gone before the
            // properties are set and before deeper children are built under guards of their own.
            TNewWidgetParent inPlace(windowed ? windowed->Container() : nullptr);
            id = factory(root.Handle());
        }
        auto* component = dynamic_cast<TComponent*>(HandleRegistry::Find<TPersistent>(id));
        if (!component)
            throw EClassError("Class " + child.ClassName + " not found");
        made.push_back(component);
        component->SetName(child.Name);
        // A control inside a container that is not windowed gets no parent here. Parenting comes
        // before the properties, and the properties come before the child's own children.
        if (auto* control = dynamic_cast<TControl*>(component))
            if (windowed)
                control->SetParent(windowed);
        for (const TFormProperty& p : child.Properties)
            SetPublishedProperty(*component, p.Name, p.Value);
        BuildChildren(child, *component, root, made);
    }
}

} // namespace

// Fills an existing root from the parsed tree. The bindings are started before the first class or
// property lookup. Loaded runs in a second pass, in creation order, so a component may rely on all
// the others existing with their properties set; the root is not in that list. Event names are
// left parked, and the caller must hook or clear them.
void BuildForm(const TFormNode& node, TComponent& root)
{
    bind::StartMacroBindings();
    SetUniqueName(root, node.Name);
    for (const TFormProperty& p : node.Properties)
        SetPublishedProperty(root, p.Name, p.Value);
    std::vector<TComponent*> made;
    BuildChildren(node, root, root, made);
    for (TComponent* c : made)
        c->Loaded();
}

// ---- the bridge ----------------------------------------------------------------------------

std::string StripInstanceSuffix(const std::string& name)
{
    // "Form1_2" gives "Form1", while "Form_a" and "Form_" come back unchanged because the part
    // after the last underscore must be digits. A name written with such an ending, like
    // "Order_2", is cut as well, which is why FindHandler also tries the full name.
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= name.size())
        return name;
    for (size_t i = underscore + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return name;
    return name.substr(0, underscore);
}

// Looked up by handle on each use, because a handler may free the macro component between two
// steps of the same event. Callers get either a component with a runner or an exception.
TMacroComp& TMacroEvent::Comp()
{
    auto* comp = dynamic_cast<TMacroComp*>(HandleRegistry::Find<TPersistent>(Runner));
    if (!comp || !comp->Runner())
        throw EMacroError("The macro of this form is gone");
    return *comp;
}

// Builds a path such as "TFORM1.BUTTON1CLICK" from the owning form's name and the parked handler
// name. The name without its instance number is tried first, so that copy "Form1_1" finds the
// routines of TForm1, and the full name second. An entry of a Kind other than 1 counts as not
// found.
void TMacroEvent::FindHandler()
{
    MacroRunner& runner = *Comp().Runner();
    const std::string full = Owner() ? Owner()->Name() : std::string();
    const std::string shortName = StripInstanceSuffix(full);
    auto pathOf = [this](const std::string& formName) { return MacroUpper("T" + formName + "." + HandlerName); };
    std::string path = pathOf(shortName);
    const TIdentListItem* found = runner.Names().Find(path);
    if ((!found || found->Kind != 1) && shortName != full) {
        path = pathOf(full);
        found = runner.Names().Find(path);
    }
    if (!found || found->Kind != 1)
        throw EMacroError("Procedure " + path + " not found");
    // Stored only on success, so a failed search is repeated at the next event.
    HandlerPath = path;
}

// Writes a parameter straight into its program slot, before the routine starts. An unknown name
// brings up a warning instead of an exception, so the event goes on with the other parameters.
void TMacroEvent::SetParam(const std::string& name, const ScriptValue& value)
{
    MacroRunner& runner = *Comp().Runner();
    const TIdentListItem* item = runner.Names().Find(name);
    if (!item || !runner.Program()) {
        TMacroDialogTime dialog;
        Dialogs().MessageBox("Parameter " + name + " not found", "Macro", MB_OK | MB_ICONWARNING);
        return;
    }
    runner.Program()->Slot(item->Value) = value;
}

ScriptValue TMacroEvent::GetParam(const std::string& name)
{
    MacroRunner& runner = *Comp().Runner();
    const TIdentListItem* item = runner.Names().Find(name);
    if (!item || !runner.Program()) {
        TMacroDialogTime dialog;
        Dialogs().MessageBox("Parameter " + name + " not found", "Macro", MB_OK | MB_ICONWARNING);
        // After the warning the caller still gets a value, a Byte 0, which Invoke converts and
        // writes back like any other.
        return ScriptValue::Int(TScriptKind::Byte, 0);
    }
    return runner.Program()->Slot(item->Value);
}

// Runs the script routine for one event: Sender and arguments go into parameter slots, the routine
// runs, and arguments the event type marks as WrittenBack are read again. Errors leave as
// exceptions, which the closure made in HookEvents catches.
void TMacroEvent::Invoke(TComponent* sender, TEventArgs& args, const TEventType& type)
{
    // Counts nested runs, as a handler can trigger its own event again. A pending free is finished
    // only when the outermost run ends. This guard is declared first and so destroyed last;
    // nothing in Invoke may touch the object after it.
    struct TRunning {
        TMacroEvent& e;
        explicit TRunning(TMacroEvent& ev) : e(ev) { ++e.running_; }
        ~TRunning()
        {
            if (--e.running_ == 0)
                FinishPendingFree(&e);
        }
    } running(*this);
    if (HandlerPath.empty())
        FindHandler();
    MacroRunner& runner = *Comp().Runner();
    if (sender && type.HasSender)
        SetParam(HandlerPath + ".SENDER", ObjectToVariant(sender->Handle()));
    const TIdentListItem* routine = runner.Names().Find(HandlerPath);
    // Copied, not referenced, because the names are needed again after the routine has run.
    const std::vector<std::string> names = routine ? routine->ParamNames : std::vector<std::string>{};
    // Only positions that both the caller and the event type know are passed.
    const size_t n = std::min(args.size(), type.Args.size());
    // Parameter 0 is Sender's place, even for events without one.
    auto nameAt = [&names](size_t i) -> const std::string& {
        if (i >= names.size())
            throw EClassError("List index out of bounds (" + std::to_string(i) + ")");
        return names[i];
    };
    // Argument i belongs to parameter i + 1: for a routine with the parameters Sender and Key,
    // args[0] goes to "KEY". A routine that declares too few parameters raises the index error
    // before it runs.
    for (size_t i = 0; i < n; ++i)
        SetParam(HandlerPath + "." + nameAt(i + 1), args[i]);
    TMacroRunWatch watch;
    runner.StopHook = &TMacroRunWatch::Poll;
    runner.RunRoutine(HandlerPath);
    for (size_t i = 0; i < n; ++i) {
        if (!type.Args[i].WrittenBack)
            continue;
        // The slot value is converted to the Kind the event declares, so the component gets the
        // type it expects whatever the script stored there.
        const ScriptValue back = GetParam(HandlerPath + "." + nameAt(i + 1));
        switch (type.Args[i].Kind) {
        case TScriptKind::String:
            // A key is one character: the first of what the handler left.
            args[i] = ScriptValue(MacroUpper(type.Name) == "TKEYPRESSEVENT" ? bind::Char(back) : back.AsString());
            break;
        case TScriptKind::Boolean: args[i] = ScriptValue(back.AsBoolean()); break;
        case TScriptKind::Object: args[i] = ObjectToVariant(VariantToObjectId(back)); break;
        default: args[i] = ScriptValue(back.AsInteger()); break;
        }
    }
}

namespace {

// Works in two stages: the capture is called once per form load and returns an enter function, and
// that function is called at every event. What it returns is held for the length of the handler.
std::function<TFormContextEnter()>& ContextCapture()
{
    static std::function<TFormContextEnter()> capture;
    return capture;
}

// An event entry point: the handler's error is shown with its file and
// line, and the event ends there.
void ShowHandlerError(const std::exception& e, const std::string& file)
{
    std::string message = e.what();
    if (const auto* error = dynamic_cast<const EMacroError*>(&e);
        error && error->Line() > 0 && !dynamic_cast<const ECompilerError*>(&e))
        message = file + " (" + std::to_string(error->Line()) + "): " + message;
    else if (!file.empty())
        message = file + ": " + message;
    TMacroDialogTime dialog;
    Dialogs().MessageBox(message, "Macro", MB_OK | MB_ICONERROR);
}

// What a closure needs besides its bridge. Each closure holds its own copy, so the struct may go
// out of scope after hooking.
struct THookContext {
    THandle Comp = 0;
    std::string File;
    TFormContextEnter Enter;
};

// Turns the parked names of one component into working handlers. Slots without a valid number are
// left alone, so handlers set by other means survive.
void HookEvents(TComponent& component, TComponent& root, const THookContext& context)
{
    auto* host = dynamic_cast<TEventHost*>(&component);
    if (!host)
        return;
    auto& holders = MethodNameHolders();
    for (auto& [name, slot] : host->Events()) {
        const int32_t n = slot.Holder;
        if (n < 1 || n > int32_t(holders.size()))
            continue;
        // Reset before binding, so a second pass over the same component makes no second bridge.
        slot.Holder = 0;
        const TEventType* type = FindEventType(slot.Type);
        if (!type) {
            slot.Handler = {}; // a type the bridge cannot take: unassigned
            continue;
        }
        // The bridge is created with the root as its owner, which adds to the root's component
        // list while LoadScriptForm walks it.
        auto* bridge = new TMacroEvent(&root);
        bridge->Runner = context.Comp;
        bridge->HandlerName = holders[size_t(n - 1)];
        const std::string typeName = slot.Type;
        // Captures the handle, not the pointer: once the bridge is gone, the lookup gives null and
        // the event does nothing.
        slot.Handler = [id = bridge->Handle(), typeName, context](TComponent* sender, TEventArgs& args) {
            auto* b = dynamic_cast<TMacroEvent*>(HandleRegistry::Find<TPersistent>(id));
            const TEventType* t = FindEventType(typeName);
            if (!b || !t)
                return;
            try {
                // Held inside the try block, so the context is released before an error message is
                // shown.
                const std::shared_ptr<void> inForce = context.Enter ? context.Enter() : nullptr;
                b->Invoke(sender, args, *t);
            } catch (const std::exception& e) {
                ShowHandlerError(e, context.File);
            }
        };
    }
    // Restarted only after its slots have been handled, so the timer starts over with its handler
    // in place.
    if (auto* timer = dynamic_cast<TTimer*>(&component))
        timer->Restart();
}

void ClearHolders(TComponent& component)
{
    if (auto* host = dynamic_cast<TEventHost*>(&component))
        for (auto& [name, slot] : host->Events())
            if (slot.Holder != 0) {
                slot.Holder = 0;
                slot.Handler = {};
            }
}

// The ".PAS" beside a form file, in any case; "" when there is none.
std::string ScriptBeside(const std::string& fileName)
{
    namespace fs = std::filesystem;
    const fs::path form(fileName);
    const std::string stem = MacroUpper(form.stem().string()) + ".PAS";
    std::error_code error;
    // A bare file name has no parent path, so the current folder is searched. A folder that cannot
    // be read ends the loop at once and counts as having no script.
    const fs::path folder = form.has_parent_path() ? form.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (MacroUpper(it->path().filename().string()) == stem && it->is_regular_file(error))
            return it->path().string();
    }
    return {};
}

} // namespace

void HookScriptEvents(TComponent& component, TComponent& root)
{
    THookContext context;
    // The first macro component the root owns supplies the runner and the file name for messages.
    // The parked names must still be in the list at this point, as a number beyond its end is
    // skipped.
    for (int32_t i = 0; i < root.ComponentCount(); ++i)
        if (auto* comp = dynamic_cast<TMacroComp*>(root.Components(i))) {
            context.Comp = comp->Handle();
            context.File = comp->FileName;
            break;
        }
    HookEvents(component, root, context);
}

void SetScriptFormContext(std::function<TFormContextEnter()> capture)
{
    ContextCapture() = std::move(capture);
}

// Builds the form, then loads the script beside it, hooks the events and fires OnCreate, in that
// order. Returns null when OnCreate freed the form. On an exception the form stays with the
// caller, half built, to be freed there.
TComponent* LoadScriptForm(const std::string& fileName, TComponent& form)
{
    auto& holders = MethodNameHolders();
    holders.clear();
    // Empties the name list on every way out, exceptions included, so that numbers from this load
    // cannot meet names from the next.
    struct TClear {
        ~TClear() { MethodNameHolders().clear(); }
    } clear;
    const TFormNode node = ReadFormFile(fileName);
    BuildForm(node, form);
    auto* asForm = dynamic_cast<TCustomForm*>(&form);
    // The file may have set Visible, so the form is hidden again until OnCreate has run;
    // RunScriptForm shows it.
    if (asForm)
        asForm->SetVisible(false);

    const std::string script = ScriptBeside(fileName);
    if (script.empty()) {
        // Nothing to run: no event may call a holder.
        ClearHolders(form);
        for (int32_t i = 0; i < form.ComponentCount(); ++i)
            ClearHolders(*form.Components(i));
    } else {
        auto* comp = new TMacroComp(&form); // the form frees it
        comp->FileName = script;
        comp->Script().SetText(ReadMacroFile(script));
        comp->Prepare({}, nullptr);
        // Both flags must be set between Prepare and Run. Events look up routines and parameters
        // in this runner's names long after Run has returned.
        comp->Runner()->KeepNames = true;
        comp->Runner()->LoadOnly = true;
        try {
            comp->Run();
        } catch (const ECompilerError& e) {
            // The file name is put in front and the line number kept, so the caller can still
            // point to the place.
            throw ECompilerError(script + ": " + e.what(), e.Line());
        }
        THookContext context{comp->Handle(), script, ContextCapture() ? ContextCapture()() : nullptr};
        HookEvents(form, form, context);
        // Counted again on every pass: the bridges come in on the way.
        for (int32_t i = 0; i < form.ComponentCount(); ++i)
            HookEvents(*form.Components(i), form, context);
    }
    if (asForm) {
        // Taken before OnCreate, because afterwards the pointer may be dead and only the handle
        // can be asked.
        const THandle id = form.Handle();
        if (!script.empty())
            asForm->Fire("OnCreate", asForm);
        if (!HandleRegistry::Find<TPersistent>(id))
            return nullptr;
        // A form without a close handler of its own gets one that answers caFree. A script's
        // OnClose replaces it entirely and has to choose the close action itself.
        TEventSlot* close = asForm->Event("OnClose");
        if (close && !close->Handler)
            close->Handler = [](TComponent*, TEventArgs& args) {
                if (!args.empty())
                    args[0] = ScriptValue::Int(TScriptKind::Byte, caFree);
            };
    }
    return &form;
}

// Creates a form owned by the application object, loads it and shows it. A null result means the
// form freed itself during OnCreate, so there is nothing left to delete.
TCustomForm* RunScriptForm(const std::string& fileName)
{
    auto* form = new TForm(&ApplicationObject());
    const THandle id = form->Handle();
    try {
        if (!LoadScriptForm(fileName, *form))
            return nullptr;
    } catch (...) {
        // The error may come after the form was already freed, so the handle is checked first to
        // avoid a second delete.
        if (HandleRegistry::Find<TPersistent>(id))
            delete form;
        throw;
    }
    form->Show();
    return form;
}

} // namespace orvane
