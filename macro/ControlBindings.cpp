// Controls, windowed controls, the standard controls and the extra controls
// for macros.
#include "macro/Bindings.h"
#include "macro/ControlClasses.h"

#include <functional>
#include <map>

namespace orvane {

using namespace bind;

namespace {

using TGet = std::function<ScriptValue(TControl&)>;
using TSet = std::function<void(TControl&, const ScriptValue&)>;

// The shared members are written against TControl, so those needing a window check for one here. A
// graphic control such as TShape asked for TABORDER ends in the invalid cast error instead of a
// wrong access.
TWinControl& Windowed(TControl& c)
{
    auto* w = dynamic_cast<TWinControl*>(&c);
    if (!w)
        RaiseInvalidCast();
    return *w;
}

// The members every control has, by name, as the control and windowed
// control entries and the classes that register them again use them.
const std::map<std::string, std::pair<TGet, TSet>>& SharedMembers()
{
    // Built on the first call and kept, so the references Shared takes into it stay good. Each key
    // holds a getter and a setter, is upper case, and must match the names in the Shared lists
    // exactly. CAPTION and TEXT are two names for the same Text(). FONT hands out the control's
    // own font object, and its setter copies into that font, so two controls do not come to share
    // one.
    static const std::map<std::string, std::pair<TGet, TSet>> members = {
        {"ALIGN", {[](TControl& c) { return RByte(c.Align()); },
                   [](TControl& c, const ScriptValue& v) { c.SetAlign(TAlign(Ordinal(v, 6, "TAlign"))); }}},
        {"CAPTION", {[](TControl& c) { return RStr(c.Text()); }, [](TControl& c, const ScriptValue& v) { c.SetText(Str(v)); }}},
        {"TEXT", {[](TControl& c) { return RStr(c.Text()); }, [](TControl& c, const ScriptValue& v) { c.SetText(Str(v)); }}},
        {"COLOR", {[](TControl& c) { return RInt(c.Color()); }, [](TControl& c, const ScriptValue& v) { c.SetColor(Int(v)); }}},
        {"CTL3D", {[](TControl& c) { return RBool(Windowed(c).Ctl3D); },
                   [](TControl& c, const ScriptValue& v) { Windowed(c).Ctl3D = Bool(v); }}},
        {"DRAGCURSOR", {[](TControl& c) { return RSmall(c.DragCursor); },
                        [](TControl& c, const ScriptValue& v) { c.DragCursor = int16_t(Int(v)); }}},
        {"DRAGMODE", {[](TControl& c) { return RByte(c.DragMode); },
                      [](TControl& c, const ScriptValue& v) { c.DragMode = Ordinal(v, 2, "TDragMode"); }}},
        {"ENABLED", {[](TControl& c) { return RBool(c.Enabled()); }, [](TControl& c, const ScriptValue& v) { c.SetEnabled(Bool(v)); }}},
        {"FONT", {[](TControl& c) { return RObj(&c.Font()); },
                  [](TControl& c, const ScriptValue& v) { c.Font().Assign(Obj<TFontObject>(v)); }}},
        {"HEIGHT", {[](TControl& c) { return RInt(c.Height()); }, [](TControl& c, const ScriptValue& v) { c.SetHeight(Int(v)); }}},
        {"WIDTH", {[](TControl& c) { return RInt(c.Width()); }, [](TControl& c, const ScriptValue& v) { c.SetWidth(Int(v)); }}},
        {"PARENTCOLOR", {[](TControl& c) { return RBool(c.ParentColor); },
                         [](TControl& c, const ScriptValue& v) { c.ParentColor = Bool(v); }}},
        {"PARENTCTL3D", {[](TControl& c) { return RBool(Windowed(c).ParentCtl3D); },
                         [](TControl& c, const ScriptValue& v) { Windowed(c).ParentCtl3D = Bool(v); }}},
        {"PARENTFONT", {[](TControl& c) { return RBool(c.ParentFont); },
                        [](TControl& c, const ScriptValue& v) { c.ParentFont = Bool(v); }}},
        {"PARENTSHOWHINT", {[](TControl& c) { return RBool(c.ParentShowHint); },
                            [](TControl& c, const ScriptValue& v) { c.ParentShowHint = Bool(v); }}},
        {"POPUPMENU", {[](TControl& c) { return RObj(c.PopupMenu); },
                       [](TControl& c, const ScriptValue& v) { c.PopupMenu = ObjId(v); }}},
        {"SHOWHINT", {[](TControl& c) { return RBool(c.ShowHint()); }, [](TControl& c, const ScriptValue& v) { c.SetShowHint(Bool(v)); }}},
        {"TABORDER", {[](TControl& c) { return RSmall(Windowed(c).TabOrder()); },
                      [](TControl& c, const ScriptValue& v) { Windowed(c).SetTabOrder(int16_t(Int(v))); }}},
        {"TABSTOP", {[](TControl& c) { return RBool(Windowed(c).TabStop()); },
                     [](TControl& c, const ScriptValue& v) { Windowed(c).SetTabStop(Bool(v)); }}},
        {"VISIBLE", {[](TControl& c) { return RBool(c.Visible()); }, [](TControl& c, const ScriptValue& v) { c.SetVisible(Bool(v)); }}},
    };
    return members;
}

// Registers Class.Member for each shared member named.
void Shared(const std::string& cls, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // at() throws std::out_of_range for a name missing from the table, so a misspelt entry
        // fails at registration and not later in a macro.
        const auto& [get, set] = SharedMembers().at(name);
        // The entry takes any TControl whatever class name it is filed under; the windowed members
        // rely on Windowed for the narrower test.
        Property<TControl>(cls + "." + name, get, set);
    }
}

// A string list property: the control's own list; the setter copies the lines.
template <class T, class L>
void ListProperty(const std::string& name, L list)
{
    // The getter gives out the list the control itself uses, so a macro's changes to it need no
    // assignment back. The accessor is captured by value because the registered functions outlive
    // this call.
    Property<T>(name, [list](T& t) { return RObj(&list(t)); },
                [list](T& t, const ScriptValue& v) {
                    // Obj gives null for nil, and assigning nil empties the list. Otherwise the
                    // lines are copied, and the source list stays a separate object.
                    if (TStrings* from = Obj<TStrings>(v))
                        list(t).Assign(from);
                    else
                        list(t).Clear();
                });
}

} // namespace

void RegisterControlBindings()
{
    using C = TControl;
    using W = TWinControl;
    // None stands for an empty parameter list; a method with arguments gives one pkValue for each,
    // and its lambda reads them by position from a. The two must agree, as SETBOUNDS does with
    // four kinds and a[0] to a[3].
    Method<C>("TCONTROL.BRINGTOFRONT", None, [](C& c, TScriptArgs&) { c.BringToFront(); });
    Method<C>("TCONTROL.HIDE", None, [](C& c, TScriptArgs&) { c.Hide(); });
    Method<C>("TCONTROL.INVALIDATE", None, [](C& c, TScriptArgs&) { c.Invalidate(); });
    // The first argument is read as unsigned with Card, the two after it as signed with Int.
    Method<C>("TCONTROL.PERFORM", {pkValue, pkValue, pkValue},
              [](C& c, TScriptArgs& a) { return RInt(c.Perform(Card(a[0]), Int(a[1]), Int(a[2]))); });
    // REFRESH, REPAINT and UPDATE lead to the same Update(), so a change to that method alters
    // three macro names at once.
    Method<C>("TCONTROL.REFRESH", None, [](C& c, TScriptArgs&) { c.Update(); });
    Method<C>("TCONTROL.REPAINT", None, [](C& c, TScriptArgs&) { c.Update(); });
    Method<C>("TCONTROL.SENDTOBACK", None, [](C& c, TScriptArgs&) { c.SendToBack(); });
    Method<C>("TCONTROL.SETBOUNDS", {pkValue, pkValue, pkValue, pkValue},
              [](C& c, TScriptArgs& a) { c.SetBounds(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])); });
    Method<C>("TCONTROL.SHOW", None, [](C& c, TScriptArgs&) { c.Show(); });
    Method<C>("TCONTROL.UPDATE", None, [](C& c, TScriptArgs&) { c.Update(); });
    Shared("TCONTROL", {"ALIGN"});
    Property<C>("TCONTROL.CLIENTHEIGHT", [](C& c) { return RInt(c.ClientHeight()); },
                [](C& c, auto& v) { c.SetClientHeight(Int(v)); });
    Property<C>("TCONTROL.CLIENTWIDTH", [](C& c) { return RInt(c.ClientWidth()); },
                [](C& c, auto& v) { c.SetClientWidth(Int(v)); });
    // Obj names TWinControl, since a parent has to be a windowed control; nil comes through as a
    // null parent.
    Property<C>("TCONTROL.PARENT", [](C& c) { return RObj(c.Parent()); },
                [](C& c, auto& v) { c.SetParent(Obj<TWinControl>(v)); });
    Shared("TCONTROL", {"SHOWHINT", "VISIBLE", "ENABLED"});
    Property<C>("TCONTROL.LEFT", [](C& c) { return RInt(c.Left()); }, [](C& c, auto& v) { c.SetLeft(Int(v)); });
    Property<C>("TCONTROL.TOP", [](C& c) { return RInt(c.Top()); }, [](C& c, auto& v) { c.SetTop(Int(v)); });
    Shared("TCONTROL", {"WIDTH", "HEIGHT"});
    // Cursor numbers are 16-bit signed, so Int's result is narrowed: 65525 becomes -11, the value
    // of crHourglass.
    Property<C>("TCONTROL.CURSOR", [](C& c) { return RSmall(c.Cursor()); },
                [](C& c, auto& v) { c.SetCursor(int16_t(Int(v))); });
    Property<C>("TCONTROL.HINT", [](C& c) { return RStr(c.Hint()); }, [](C& c, auto& v) { c.SetHint(Str(v)); });
    Shared("TControl", {"CAPTION"});

    Method<W>("TWINCONTROL.CANFOCUS", None, [](W& w, TScriptArgs&) { return RBool(w.CanFocus()); });
    Method<W>("TWINCONTROL.CONTAINSCONTROL", {pkValue},
              [](W& w, TScriptArgs& a) { return RBool(w.ContainsControl(Obj<TControl>(a[0]))); });
    Method<W>("TWINCONTROL.FOCUSED", None, [](W& w, TScriptArgs&) { return RBool(w.Focused()); });
    // A nil argument is passed over here, so InsertControl gets a real control. REMOVECONTROL does
    // the same; CONTAINSCONTROL hands the null on.
    Method<W>("TWINCONTROL.INSERTCONTROL", {pkValue}, [](W& w, TScriptArgs& a) {
        if (TControl* c = Obj<TControl>(a[0]))
            w.InsertControl(c);
    });
    Method<W>("TWINCONTROL.REMOVECONTROL", {pkValue}, [](W& w, TScriptArgs& a) {
        if (TControl* c = Obj<TControl>(a[0]))
            w.RemoveControl(c);
    });
    Method<W>("TWINCONTROL.SCALEBY", {pkValue, pkValue}, [](W& w, TScriptArgs& a) { w.ScaleBy(Int(a[0]), Int(a[1])); });
    Method<W>("TWINCONTROL.SCROLLBY", {pkValue, pkValue}, [](W& w, TScriptArgs& a) { w.ScrollBy(Int(a[0]), Int(a[1])); });
    Method<W>("TWINCONTROL.SETFOCUS", None, [](W& w, TScriptArgs&) { w.SetFocus(); });
    // No setter is given, as the count follows from the controls inserted and removed.
    Property<W>("TWINCONTROL.CONTROLCOUNT", [](W& w) { return RInt(w.ControlCount()); });
    Property<W>("TWINCONTROL.SHOWING", [](W& w) { return RBool(w.Showing()); });
    Property<W>("TWINCONTROL.HELPCONTEXT", [](W& w) { return RInt(w.HelpContext); },
                [](W& w, auto& v) { w.HelpContext = Int(v); });
    // ALIGN, ENABLED, SHOWHINT and VISIBLE stand under TCONTROL too; both entries come from the
    // same table, so they behave alike. CTL3D, PARENTCTL3D, TABORDER and TABSTOP are the four that
    // go through Windowed.
    Shared("TWINControl", {"ALIGN", "TEXT", "COLOR", "CTL3D", "DRAGCURSOR", "DRAGMODE", "ENABLED", "FONT",
                           "PARENTCOLOR", "PARENTCTL3D", "PARENTFONT", "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT",
                           "TABORDER", "TABSTOP", "VISIBLE"});

    // Colours keep blue in the highest of the three bytes: 0x800000 is blue 128 with nothing in
    // the two bytes below.
    Const("clNavy", RInt(0x800000));
    // The cursor constants are made with RSmall, the type CURSOR and DRAGCURSOR read back, so a
    // macro compares like with like.
    Const("crDefault", RSmall(0));
    Const("crArrow", RSmall(-2));
    Const("crCross", RSmall(-3));
    Const("crSize", RSmall(-22));
    Const("crIBeam", RSmall(-4));
    Const("crHourglass", RSmall(-11));
    Const("crDrag", RSmall(-12));
    // The position in the array is the value: alNone is 0 and alClient 5. The ALIGN setter casts
    // such a number straight to TAlign, so the order has to follow that enumeration, and the
    // setter's limit of 6 has to follow the length.
    const char* aligns[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
    for (uint8_t i = 0; i < 6; ++i)
        Const(aligns[i], RByte(i));
    Const("dmAutomatic", RByte(1));
    Const("dmManual", RByte(0));
}

void RegisterStdCtrlBindings()
{
    // Several constructors here are filed under an ancestor's name but make the usable class:
    // TCUSTOMLABEL.CREATE builds a TLabel, TCUSTOMEDIT.CREATE a TEdit, TCUSTOMMEMO.CREATE a TMemo.
    OwnedConstructor<TGroupBox>("TGROUPBOX.CREATE");
    OwnedConstructor<TLabel>("TCUSTOMLABEL.CREATE");
    using Lb = TCustomLabel;
    // The 3 given to Ordinal is the number of alignment constants, taLeftJustify 0, taRightJustify
    // 1 and taCenter 2. A constant added to the type means raising that number in each setter that
    // names it.
    Property<Lb>("TLABEL.ALIGNMENT", [](Lb& l) { return RByte(l.Alignment()); },
                 [](Lb& l, auto& v) { l.SetAlignment(Ordinal(v, 3, "TAlignment")); });
    Property<Lb>("TLABEL.AUTOSIZE", [](Lb& l) { return RBool(l.AutoSize()); }, [](Lb& l, auto& v) { l.SetAutoSize(Bool(v)); });
    Property<Lb>("TLABEL.FOCUSCONTROL", [](Lb& l) { return RObj(l.FocusControl); },
                 [](Lb& l, auto& v) { l.FocusControl = ObjId(v); });
    Property<Lb>("TLABEL.SHOWACCELCHAR", [](Lb& l) { return RBool(l.ShowAccelChar); },
                 [](Lb& l, auto& v) { l.ShowAccelChar = Bool(v); });
    Property<Lb>("TLABEL.TRANSPARENT", [](Lb& l) { return RBool(l.Transparent); },
                 [](Lb& l, auto& v) { l.Transparent = Bool(v); });
    Property<Lb>("TLABEL.WORDWRAP", [](Lb& l) { return RBool(l.WordWrap()); }, [](Lb& l, auto& v) { l.SetWordWrap(Bool(v)); });

    using E = TCustomEdit;
    OwnedConstructor<TEdit>("TCUSTOMEDIT.CREATE");
    Method<E>("TCUSTOMEDIT.CLEAR", None, [](E& e, TScriptArgs&) { e.Clear(); });
    Method<E>("TCUSTOMEDIT.CLEARSELECTION", None, [](E& e, TScriptArgs&) { e.ClearSelection(); });
    Method<E>("TCUSTOMEDIT.COPYTOCLIPBOARD", None, [](E& e, TScriptArgs&) { e.CopyToClipboard(); });
    Method<E>("TCUSTOMEDIT.CUTTOCLIPBOARD", None, [](E& e, TScriptArgs&) { e.CutToClipboard(); });
    Method<E>("TCUSTOMEDIT.PASTEFROMCLIPBOARD", None, [](E& e, TScriptArgs&) { e.PasteFromClipboard(); });
    Method<E>("TCUSTOMEDIT.SELECTALL", None, [](E& e, TScriptArgs&) { e.SelectAll(); });
    Property<E>("TCUSTOMEDIT.MODIFIED", [](E& e) { return RBool(e.Modified()); }, [](E& e, auto& v) { e.SetModified(Bool(v)); });
    // Setting the length keeps the start: with SelStart 3, a length of 4 calls SetSel(3, 4).
    Property<E>("TCUSTOMEDIT.SELLENGTH", [](E& e) { return RInt(e.SelLength()); },
                [](E& e, auto& v) { e.SetSel(e.SelStart(), Int(v)); });
    // Setting the start drops the selection to length 0, so a macro must set SelStart before
    // SelLength. In the other order, length 4 and then start 3, SetSel(3, 0) ends with nothing
    // selected.
    Property<E>("TCUSTOMEDIT.SELSTART", [](E& e) { return RInt(e.SelStart()); }, [](E& e, auto& v) { e.SetSel(Int(v), 0); });
    Property<E>("TCUSTOMEDIT.SELTEXT", [](E& e) { return RStr(e.SelText()); }, [](E& e, auto& v) { e.SetSelText(Str(v)); });

    using Ed = TEdit;
    Property<Ed>("TEDIT.AUTOSELECT", [](Ed& e) { return RBool(e.AutoSelect); }, [](Ed& e, auto& v) { e.AutoSelect = Bool(v); });
    Property<Ed>("TEDIT.AUTOSIZE", [](Ed& e) { return RBool(e.AutoSize); }, [](Ed& e, auto& v) { e.AutoSize = Bool(v); });
    // The 2 covers bsNone and bsSingle, whose constants are registered by RegisterExtCtrlBindings
    // and not with the standard controls.
    Property<Ed>("TEDIT.BORDERSTYLE", [](Ed& e) { return RByte(e.BorderStyle()); },
                 [](Ed& e, auto& v) { e.SetBorderStyle(Ordinal(v, 2, "TBorderStyle")); });
    Property<Ed>("TEDIT.CHARCASE", [](Ed& e) { return RByte(e.CharCase()); },
                 [](Ed& e, auto& v) { e.SetCharCase(Ordinal(v, 3, "TEditCharCase")); });
    Property<Ed>("TEDIT.MAXLENGTH", [](Ed& e) { return RInt(e.MaxLength()); }, [](Ed& e, auto& v) { e.SetMaxLength(Int(v)); });
    Property<Ed>("TEDIT.OEMCONVERT", [](Ed& e) { return RBool(e.OEMConvert); }, [](Ed& e, auto& v) { e.OEMConvert = Bool(v); });
    // With no password character set, the getter returns a string of one zero character and not an
    // empty one, so the macro still receives a single character.
    Property<Ed>("TEDIT.PASSWORDCHAR",
                 [](Ed& e) { return RStr(e.PasswordChar().empty() ? std::string(1, '\0') : e.PasswordChar()); },
                 [](Ed& e, auto& v) { e.SetPasswordChar(Char(v)); });
    Property<Ed>("TEDIT.READONLY", [](Ed& e) { return RBool(e.ReadOnly()); }, [](Ed& e, auto& v) { e.SetReadOnly(Bool(v)); });

    using M = TCustomMemo;
    OwnedConstructor<TMemo>("TCUSTOMMEMO.CREATE");
    // The accessor states its return type because a lambda would otherwise deduce a plain TStrings
    // value, and ListProperty needs the address of the memo's own list.
    ListProperty<M>("TCUSTOMMEMO.LINES", [](M& m) -> TStrings& { return m.Lines(); });
    Property<M>("TMEMO.ALIGNMENT", [](M& m) { return RByte(m.Alignment); },
                [](M& m, auto& v) { m.Alignment = Ordinal(v, 3, "TAlignment"); });
    // ssNone 0 to ssBoth 3 make the four values; ssBoth is the sum of ssHorizontal 1 and
    // ssVertical 2.
    Property<M>("TMEMO.SCROLLBARS", [](M& m) { return RByte(m.ScrollBars()); },
                [](M& m, auto& v) { m.SetScrollBars(Ordinal(v, 4, "TScrollStyle")); });
    Property<M>("TMEMO.WANTRETURNS", [](M& m) { return RBool(m.WantReturns); }, [](M& m, auto& v) { m.WantReturns = Bool(v); });
    Property<M>("TMEMO.WANTTABS", [](M& m) { return RBool(m.WantTabs()); }, [](M& m, auto& v) { m.SetWantTabs(Bool(v)); });
    Property<M>("TMEMO.WORDWRAP", [](M& m) { return RBool(m.WordWrap()); }, [](M& m, auto& v) { m.SetWordWrap(Bool(v)); });

    using Cb = TCustomComboBox;
    Method<Cb>("TCUSTOMCOMBOBOX.SELECTALL", None, [](Cb& c, TScriptArgs&) { c.SelectAll(); });
    Property<Cb>("TCUSTOMCOMBOBOX.DROPPEDDOWN", [](Cb& c) { return RBool(c.DroppedDown()); },
                 [](Cb& c, auto& v) { c.SetDroppedDown(Bool(v)); });
    ListProperty<Cb>("TCUSTOMCOMBOBOX.ITEMS", [](Cb& c) -> TStrings& { return c.Items(); });
    Property<Cb>("TCUSTOMCOMBOBOX.ITEMINDEX", [](Cb& c) { return RInt(c.ItemIndex()); },
                 [](Cb& c, auto& v) { c.SetItemIndex(Int(v)); });
    // The combo box follows the edit control's rule: a new length keeps the start, a new start
    // resets the length to 0.
    Property<Cb>("TCUSTOMCOMBOBOX.SELLENGTH", [](Cb& c) { return RInt(c.SelLength()); },
                 [](Cb& c, auto& v) { c.SetSel(c.SelStart(), Int(v)); });
    Property<Cb>("TCUSTOMCOMBOBOX.SELSTART", [](Cb& c) { return RInt(c.SelStart()); },
                 [](Cb& c, auto& v) { c.SetSel(Int(v), 0); });
    Property<Cb>("TCUSTOMCOMBOBOX.SELTEXT", [](Cb& c) { return RStr(c.SelText()); },
                 [](Cb& c, auto& v) { c.SetSelText(Str(v)); });
    Property<Cb>("TCOMBOBOX.STYLE", [](Cb& c) { return RByte(c.Style()); },
                 [](Cb& c, auto& v) { c.SetStyle(Ordinal(v, 5, "TComboBoxStyle")); });
    Property<Cb>("TCOMBOBOX.ITEMHEIGHT", [](Cb& c) { return RInt(c.ItemHeight); }, [](Cb& c, auto& v) { c.ItemHeight = Int(v); });
    Property<Cb>("TCOMBOBOX.MAXLENGTH", [](Cb& c) { return RInt(c.MaxLength()); }, [](Cb& c, auto& v) { c.SetMaxLength(Int(v)); });
    Property<Cb>("TCOMBOBOX.SORTED", [](Cb& c) { return RBool(c.Sorted()); }, [](Cb& c, auto& v) { c.SetSorted(Bool(v)); });

    using B = TButton;
    OwnedConstructor<TButton>("TBUTTON.CREATE");
    Method<B>("TBUTTON.CLICK", None, [](B& b, TScriptArgs&) { b.Click(); });
    // CANCEL and MODALRESULT write the field directly, while DEFAULT goes through a setter, so the
    // button gets a chance to act on that one.
    Property<B>("TBUTTON.CANCEL", [](B& b) { return RBool(b.Cancel); }, [](B& b, auto& v) { b.Cancel = Bool(v); });
    Property<B>("TBUTTON.DEFAULT", [](B& b) { return RBool(b.Default()); }, [](B& b, auto& v) { b.SetDefault(Bool(v)); });
    Property<B>("TBUTTON.MODALRESULT", [](B& b) { return RInt(b.ModalResult); }, [](B& b, auto& v) { b.ModalResult = Int(v); });

    using K = TCustomCheckBox;
    // A check box has two sides and no centre: of the ta constants, taLeftJustify 0 and
    // taRightJustify 1 fall within the limit of 2, while taCenter, being 2, falls outside.
    Property<K>("TCHECKBOX.ALIGNMENT", [](K& k) { return RByte(k.Alignment()); },
                [](K& k, auto& v) { k.SetAlignment(Ordinal(v, 2, "TLeftRight")); });
    Property<K>("TCHECKBOX.ALLOWGRAYED", [](K& k) { return RBool(k.AllowGrayed()); },
                [](K& k, auto& v) { k.SetAllowGrayed(Bool(v)); });
    Property<K>("TCHECKBOX.CHECKED", [](K& k) { return RBool(k.Checked()); }, [](K& k, auto& v) { k.SetChecked(Bool(v)); });
    // STATE carries the third value, cbGrayed 2, that the yes or no of CHECKED cannot express.
    Property<K>("TCHECKBOX.STATE", [](K& k) { return RByte(k.State()); },
                [](K& k, auto& v) { k.SetState(Ordinal(v, 3, "TCheckBoxState")); });

    using R = TRadioButton;
    OwnedConstructor<TRadioButton>("TRADIOBUTTON.CREATE");
    Property<R>("TRADIOBUTTON.ALIGNMENT", [](R& r) { return RByte(r.Alignment()); },
                [](R& r, auto& v) { r.SetAlignment(Ordinal(v, 2, "TLeftRight")); });
    // Not in the class library's table, but what a radio button is for.
    Property<R>("TRADIOBUTTON.CHECKED", [](R& r) { return RBool(r.Checked()); }, [](R& r, auto& v) { r.SetChecked(Bool(v)); });

    using L = TCustomListBox;
    OwnedConstructor<TListBox>("TCUSTOMLISTBOX.CREATE");
    Method<L>("TCUSTOMLISTBOX.CLEAR", None, [](L& l, TScriptArgs&) { l.Clear(); });
    ListProperty<L>("TCUSTOMLISTBOX.ITEMS", [](L& l) -> TStrings& { return l.Items(); });
    Property<L>("TCUSTOMLISTBOX.ITEMINDEX", [](L& l) { return RInt(l.ItemIndex()); }, [](L& l, auto& v) { l.SetItemIndex(Int(v)); });
    Property<L>("TCUSTOMLISTBOX.TOPINDEX", [](L& l) { return RInt(l.TopIndex()); }, [](L& l, auto& v) { l.SetTopIndex(Int(v)); });
    Property<L>("TLISTBOX.COLUMNS", [](L& l) { return RInt(l.Columns); }, [](L& l, auto& v) { l.Columns = Int(v); });
    Property<L>("TLISTBOX.EXTENDEDSELECT", [](L& l) { return RBool(l.ExtendedSelect); },
                [](L& l, auto& v) { l.ExtendedSelect = Bool(v); });
    Property<L>("TLISTBOX.INTEGRALHEIGHT", [](L& l) { return RBool(l.IntegralHeight); },
                [](L& l, auto& v) { l.IntegralHeight = Bool(v); });
    Property<L>("TLISTBOX.ITEMHEIGHT", [](L& l) { return RInt(l.ItemHeight); }, [](L& l, auto& v) { l.ItemHeight = Int(v); });
    Property<L>("TLISTBOX.MULTISELECT", [](L& l) { return RBool(l.MultiSelect()); },
                [](L& l, auto& v) { l.SetMultiSelect(Bool(v)); });
    Property<L>("TLISTBOX.SORTED", [](L& l) { return RBool(l.Sorted()); }, [](L& l, auto& v) { l.SetSorted(Bool(v)); });
    Property<L>("TLISTBOX.STYLE", [](L& l) { return RByte(l.Style); }, [](L& l, auto& v) { l.Style = Ordinal(v, 3, "TListBoxStyle"); });
    Property<L>("TLISTBOX.TABWIDTH", [](L& l) { return RInt(l.TabWidth); }, [](L& l, auto& v) { l.TabWidth = Int(v); });

    using Sb = TScrollBar;
    OwnedConstructor<TScrollBar>("TSCROLLBAR.CREATE");
    Property<Sb>("TSCROLLBAR.KIND", [](Sb& s) { return RByte(s.Kind()); },
                 [](Sb& s, auto& v) { s.SetKind(Ordinal(v, 2, "TScrollBarKind")); });
    // The two step sizes read back as a Word, though the setter is handed a full integer; MIN, MAX
    // and POSITION use an integer both ways.
    Property<Sb>("TSCROLLBAR.LARGECHANGE", [](Sb& s) { return RWord(s.LargeChange()); },
                 [](Sb& s, auto& v) { s.SetLargeChange(Int(v)); });
    Property<Sb>("TSCROLLBAR.MAX", [](Sb& s) { return RInt(s.Max()); }, [](Sb& s, auto& v) { s.SetMax(Int(v)); });
    Property<Sb>("TSCROLLBAR.MIN", [](Sb& s) { return RInt(s.Min()); }, [](Sb& s, auto& v) { s.SetMin(Int(v)); });
    Property<Sb>("TSCROLLBAR.POSITION", [](Sb& s) { return RInt(s.Position()); }, [](Sb& s, auto& v) { s.SetPosition(Int(v)); });
    Property<Sb>("TSCROLLBAR.SMALLCHANGE", [](Sb& s) { return RWord(s.SmallChange()); },
                 [](Sb& s, auto& v) { s.SetSmallChange(Int(v)); });

    // Macros see these as bytes, the type the matching getters return through RByte. The numbers
    // are the ones the setters pass on, so they have to follow the control classes and cannot be
    // renumbered here alone. taRightJustify is 1 and taCenter 2, against the order they are listed
    // in.
    const std::pair<const char*, uint8_t> constants[] = {
        {"taLeftJustify", 0}, {"taCenter", 2}, {"taRightJustify", 1}, {"ecUpperCase", 1}, {"ecLowerCase", 2},
        {"ecNormal", 0}, {"ssNone", 0}, {"ssHorizontal", 1}, {"ssVertical", 2}, {"ssBoth", 3},
        {"csDropDown", 0}, {"csSimple", 1}, {"csDropDownList", 2}, {"csOwnerDrawFixed", 3},
        {"csOwnerDrawVariable", 4}, {"cbUnchecked", 0}, {"cbChecked", 1}, {"cbGrayed", 2},
        {"lbStandard", 0}, {"lbOwnerDrawFixed", 1}, {"lbOwnerDrawVariable", 2}};
    for (const auto& [name, value] : constants)
        Const(name, RByte(value));

    // Both this function and RegisterExtCtrlBindings need the class table; the flag inside lets
    // whichever runs first do the work and makes the second call return at once.
    RegisterControlClasses();
}

void RegisterExtCtrlBindings()
{
    OwnedConstructor<TShape>("TSHAPE.CREATE");
    // The argument is declared and then ignored, so a macro can pass one, such as a sender,
    // without effect.
    Method<TShape>("TSHAPE.STYLECHANGED", {pkValue}, [](TShape& s, TScriptArgs&) { s.StyleChanged(); });
    // A macro can change the brush it gets in place, since it is the shape's own; assignment
    // copies the other brush's content and leaves the two apart. PEN works the same way.
    Property<TShape>("TSHAPE.BRUSH", [](TShape& s) { return RObj(&s.Brush()); },
                     [](TShape& s, auto& v) { s.Brush().Assign(Obj<TBrushObject>(v)); });
    Property<TShape>("TSHAPE.PEN", [](TShape& s) { return RObj(&s.Pen()); },
                     [](TShape& s, auto& v) { s.Pen().Assign(Obj<TPenObject>(v)); });
    // The six shapes run from stRectangle 0 to stCircle 5; the table of constants below lists them
    // out of order.
    Property<TShape>("TSHAPE.SHAPE", [](TShape& s) { return RByte(s.Shape()); },
                     [](TShape& s, auto& v) { s.SetShape(Ordinal(v, 6, "TShapeType")); });
    // TShape is a graphic control, so the list leaves out TABORDER, TABSTOP, CTL3D and
    // PARENTCTL3D: Windowed would raise the invalid cast error for them.
    Shared("TSHAPE", {"DRAGCURSOR", "DRAGMODE", "ENABLED", "PARENTSHOWHINT", "SHOWHINT", "VISIBLE"});

    OwnedConstructor<TPaintBox>("TPAINTBOX.CREATE");
    // The canvas is handed out for drawing and has no setter, as it belongs to the paint box.
    Property<TPaintBox>("TPAINTBOX.CANVAS", [](TPaintBox& p) { return RObj(&p.Canvas()); });
    Shared("TPAINTBOX", {"ALIGN", "COLOR", "DRAGCURSOR", "DRAGMODE", "ENABLED", "FONT", "PARENTCOLOR", "PARENTFONT",
                         "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT", "VISIBLE"});

    using I = TImage;
    OwnedConstructor<TImage>("TIMAGE.CREATE");
    Property<I>("TIMAGE.CANVAS", [](I& i) { return RObj(&i.Canvas()); });
    Property<I>("TIMAGE.AUTOSIZE", [](I& i) { return RBool(i.AutoSize); }, [](I& i, auto& v) { i.AutoSize = Bool(v); });
    // CENTER and STRETCH are plain fields that the control cannot see change, hence the Invalidate
    // after the assignment. The comma keeps both in one statement, the field first.
    Property<I>("TIMAGE.CENTER", [](I& i) { return RBool(i.Center); }, [](I& i, auto& v) { i.Center = Bool(v), i.Invalidate(); });
    Property<I>("TIMAGE.PICTURE", [](I& i) { return RObj(&i.Picture()); },
                [](I& i, auto& v) { i.Picture().Assign(Obj<TPictureObject>(v)); });
    Property<I>("TIMAGE.STRETCH", [](I& i) { return RBool(i.Stretch); }, [](I& i, auto& v) { i.Stretch = Bool(v), i.Invalidate(); });
    Shared("TIMAGE", {"ALIGN", "DRAGCURSOR", "DRAGMODE", "ENABLED", "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT", "VISIBLE"});

    OwnedConstructor<TBevel>("TBEVEL.CREATE");
    // Shape and style are plain fields as well, so Changed() must follow each write for the bevel
    // to learn of it. The limit of 6 spans bsBox 0 to bsRightLine 5.
    Property<TBevel>("TBEVEL.SHAPE", [](TBevel& b) { return RByte(b.Shape); },
                     [](TBevel& b, auto& v) { b.Shape = Ordinal(v, 6, "TBevelShape"), b.Changed(); });
    Property<TBevel>("TBEVEL.STYLE", [](TBevel& b) { return RByte(b.Style); },
                     [](TBevel& b, auto& v) { b.Style = Ordinal(v, 2, "TBevelStyle"), b.Changed(); });
    Shared("TBEVEL", {"ALIGN", "PARENTSHOWHINT", "SHOWHINT", "VISIBLE"});

    OwnedConstructor<TTimer>("TTIMER.CREATE");
    // TTimer descends from TComponent and not from TControl, so its ENABLED cannot come from
    // Shared, whose getters need a control.
    Property<TTimer>("TTIMER.ENABLED", [](TTimer& t) { return RBool(t.Enabled()); }, [](TTimer& t, auto& v) { t.SetEnabled(Bool(v)); });
    Property<TTimer>("TTIMER.INTERVAL", [](TTimer& t) { return RCard(t.Interval()); },
                     [](TTimer& t, auto& v) { t.SetInterval(Card(v)); });

    using P = TCustomPanel;
    OwnedConstructor<TPanel>("TCUSTOMPANEL.CREATE");
    // As with the bevel, these panel settings live in plain fields and their setters end in
    // Changed(). LOCKED, further down, leaves that call out.
    Property<P>("TPANEL.ALIGNMENT", [](P& p) { return RByte(p.Alignment); },
                [](P& p, auto& v) { p.Alignment = Ordinal(v, 3, "TAlignment"), p.Changed(); });
    Property<P>("TPANEL.BEVELINNER", [](P& p) { return RByte(p.BevelInner); },
                [](P& p, auto& v) { p.BevelInner = Ordinal(v, 3, "TPanelBevel"), p.Changed(); });
    Property<P>("TPANEL.BEVELOUTER", [](P& p) { return RByte(p.BevelOuter); },
                [](P& p, auto& v) { p.BevelOuter = Ordinal(v, 3, "TPanelBevel"), p.Changed(); });
    // The floor is applied while the number is still signed: -5 becomes 1. Cast first, it would
    // turn into 4294967291 and pass as a huge width. BORDERWIDTH does the same with a floor of 0.
    Property<P>("TPANEL.BEVELWIDTH", [](P& p) { return RCard(p.BevelWidth); },
                [](P& p, auto& v) { p.BevelWidth = uint32_t(std::max(Int(v), 1)), p.Changed(); });
    Property<P>("TPANEL.BORDERWIDTH", [](P& p) { return RCard(p.BorderWidth); },
                [](P& p, auto& v) { p.BorderWidth = uint32_t(std::max(Int(v), 0)), p.Changed(); });
    Property<P>("TPANEL.BORDERSTYLE", [](P& p) { return RByte(p.BorderStyle); },
                [](P& p, auto& v) { p.BorderStyle = Ordinal(v, 2, "TBorderStyle"), p.Changed(); });
    Property<P>("TPANEL.LOCKED", [](P& p) { return RBool(p.Locked); }, [](P& p, auto& v) { p.Locked = Bool(v); });
    Shared("TPANEL", {"ALIGN", "DRAGCURSOR", "DRAGMODE", "ENABLED", "CAPTION", "COLOR", "CTL3D", "FONT", "PARENTCOLOR",
                      "PARENTCTL3D", "PARENTFONT", "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT", "TABORDER", "TABSTOP",
                      "VISIBLE"});

    OwnedConstructor<TPage>("TPAGE.CREATE");
    // A page takes just five of the shared members; apart from TABORDER, these are filed under
    // TCONTROL as well.
    Shared("TPAGE", {"CAPTION", "HEIGHT", "TABORDER", "VISIBLE", "WIDTH"});

    using N = TNotebook;
    OwnedConstructor<TNotebook>("TNOTEBOOK.CREATE");
    // The open page can be named or numbered: ACTIVEPAGE takes a string, PAGEINDEX an integer.
    Property<N>("TNOTEBOOK.ACTIVEPAGE", [](N& n) { return RStr(n.ActivePage()); }, [](N& n, auto& v) { n.SetActivePage(Str(v)); });
    Property<N>("TNOTEBOOK.PAGEINDEX", [](N& n) { return RInt(n.PageIndex()); }, [](N& n, auto& v) { n.SetPageIndex(Int(v)); });
    ListProperty<N>("TNOTEBOOK.PAGES", [](N& n) -> TStrings& { return n.Pages(); });
    Shared("TNOTEBOOK", {"ALIGN", "COLOR", "CTL3D", "DRAGCURSOR", "DRAGMODE", "FONT", "ENABLED", "PARENTCOLOR",
                         "PARENTCTL3D", "PARENTFONT", "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT", "TABORDER", "TABSTOP",
                         "VISIBLE"});

    using H = THeader;
    OwnedConstructor<THeader>("THEADER.CREATE");
    Property<H>("THEADER.ALLOWRESIZE", [](H& h) { return RBool(h.AllowResize()); }, [](H& h, auto& v) { h.SetAllowResize(Bool(v)); });
    Property<H>("THEADER.BORDERSTYLE", [](H& h) { return RByte(h.BorderStyle); },
                [](H& h, auto& v) { h.BorderStyle = Ordinal(v, 2, "TBorderStyle"); });
    ListProperty<H>("THEADER.SECTIONS", [](H& h) -> TStrings& { return h.Sections(); });
    Shared("THEADER", {"ALIGN", "ENABLED", "FONT", "PARENTFONT", "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT", "TABORDER",
                       "TABSTOP", "VISIBLE"});

    using G = TCustomRadioGroup;
    // The class made is TRadioGroup, while the accessors below take TCustomRadioGroup, the
    // ancestor the class table names for it.
    OwnedConstructor<TRadioGroup>("TCUSTOMRADIOGROUP.CREATE");
    Property<G>("TRADIOGROUP.COLUMNS", [](G& g) { return RInt(g.Columns()); }, [](G& g, auto& v) { g.SetColumns(Int(v)); });
    Property<G>("TRADIOGROUP.ITEMINDEX", [](G& g) { return RInt(g.ItemIndex()); }, [](G& g, auto& v) { g.SetItemIndex(Int(v)); });
    ListProperty<G>("TRADIOGROUP.ITEMS", [](G& g) -> TStrings& { return g.Items(); });
    Shared("TRADIOGROUP", {"ALIGN", "CAPTION", "COLOR", "CTL3D", "DRAGCURSOR", "DRAGMODE", "ENABLED", "FONT",
                           "PARENTCOLOR", "PARENTCTL3D", "PARENTFONT", "PARENTSHOWHINT", "POPUPMENU", "SHOWHINT",
                           "TABORDER", "TABSTOP", "VISIBLE"});

    // The prefix bs serves three types here, each counting from 0: bsBox to bsRightLine for a
    // bevel's shape, bsLowered and bsRaised for its style, bsNone and bsSingle for borders. bsBox,
    // bsLowered and bsNone are thus the same byte 0, and nothing in the value tells a mix-up
    // apart.
    const std::pair<const char*, uint8_t> constants[] = {
        {"stEllipse", 4}, {"stRectangle", 0}, {"stRoundRect", 2}, {"stRoundSquare", 3}, {"stSquare", 1},
        {"stCircle", 5}, {"bsBox", 0}, {"bsFrame", 1}, {"bsTopLine", 2}, {"bsBottomLine", 3}, {"bsLeftLine", 4},
        {"bsRightLine", 5}, {"bsLowered", 0}, {"bsRaised", 1}, {"bvNone", 0}, {"bvLowered", 1}, {"bvRaised", 2},
        {"bsNone", 0}, {"bsSingle", 1}};
    for (const auto& [name, value] : constants)
        Const(name, RByte(value));

    // Repeats the call at the end of RegisterStdCtrlBindings, so that either function can be used
    // without the other and the class names are still known.
    RegisterControlClasses();
}

namespace {

template <class T>
TClassFactory Factory()
{
    return [](THandle owner) -> THandle {
        // An id that leads to no object, or to one that is not a component, gives null, as
        // dynamic_cast passes a null pointer through. Both are treated as no owner and raise no
        // error here.
        auto* o = dynamic_cast<TComponent*>(HandleRegistry::Find<TPersistent>(owner));
        // Without an owner the object would belong to nobody, so KeepMacroObject takes it until
        // the macro frees it.
        if (!o)
            return KeepMacroObject(std::make_unique<T>(nullptr));
        // The bare new relies on T passing o on to the TComponent constructor, which puts the
        // object into o's list to be freed with it.
        return (new T(o))->Handle();
    };
}

} // namespace

// Every control class with its ancestors; the concrete ones can be made
// by name (form files).
void RegisterControlClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Each pair is a class and its parent. These classes get no factory, as they serve as
    // ancestors: ClassInheritsFrom climbs through them, so TRadioGroup counts as a TWinControl by
    // way of TCustomRadioGroup, TCustomGroupBox and TCustomControl. A parent left out would break
    // the chain at that point.
    RegisterClasses({{"TComponent", "TPersistent"}, {"TControl", "TComponent"}, {"TGraphicControl", "TControl"},
                     {"TWinControl", "TControl"}, {"TCustomLabel", "TGraphicControl"}, {"TCustomEdit", "TWinControl"},
                     {"TCustomMemo", "TCustomEdit"}, {"TCustomComboBox", "TWinControl"},
                     {"TCustomListBox", "TWinControl"}, {"TButtonControl", "TWinControl"},
                     {"TCustomCheckBox", "TButtonControl"}, {"TCustomControl", "TWinControl"},
                     {"TCustomPanel", "TCustomControl"}, {"TCustomGroupBox", "TCustomControl"},
                     {"TCustomRadioGroup", "TCustomGroupBox"}, {"TScrollingWinControl", "TWinControl"},
                     {"TCustomForm", "TScrollingWinControl"}});
    // The parent named here has to agree with the pairs above: TLabel leads to TCustomLabel, then
    // TGraphicControl, TControl, TComponent and TPersistent.
    RegisterClass("TLabel", "TCustomLabel", Factory<TLabel>());
    RegisterClass("TEdit", "TCustomEdit", Factory<TEdit>());
    RegisterClass("TMemo", "TCustomMemo", Factory<TMemo>());
    RegisterClass("TComboBox", "TCustomComboBox", Factory<TComboBox>());
    RegisterClass("TListBox", "TCustomListBox", Factory<TListBox>());
    RegisterClass("TScrollBar", "TWinControl", Factory<TScrollBar>());
    RegisterClass("TButton", "TButtonControl", Factory<TButton>());
    RegisterClass("TRadioButton", "TButtonControl", Factory<TRadioButton>());
    RegisterClass("TCheckBox", "TCustomCheckBox", Factory<TCheckBox>());
    RegisterClass("TGroupBox", "TCustomGroupBox", Factory<TGroupBox>());
    RegisterClass("TShape", "TGraphicControl", Factory<TShape>());
    RegisterClass("TPaintBox", "TGraphicControl", Factory<TPaintBox>());
    RegisterClass("TImage", "TGraphicControl", Factory<TImage>());
    RegisterClass("TBevel", "TGraphicControl", Factory<TBevel>());
    // A timer hangs directly under TComponent, past TControl, so ClassInheritsFrom answers no when
    // asked whether it is a control.
    RegisterClass("TTimer", "TComponent", Factory<TTimer>());
    RegisterClass("TPanel", "TCustomPanel", Factory<TPanel>());
    RegisterClass("TRadioGroup", "TCustomRadioGroup", Factory<TRadioGroup>());
    RegisterClass("TPage", "TCustomControl", Factory<TPage>());
    RegisterClass("TNotebook", "TCustomControl", Factory<TNotebook>());
    RegisterClass("THeader", "TCustomControl", Factory<THeader>());
    RegisterClass("TPageControl", "TWinControl", Factory<TPageControl>());
    RegisterClass("TTabSheet", "TWinControl", Factory<TTabSheet>());
    RegisterClass("TForm", "TCustomForm", Factory<TForm>());
    // The name used to make the object differs from the C++ class built for it, TMacroScrollBox.
    RegisterClass("TScrollBox", "TScrollingWinControl", Factory<TMacroScrollBox>());
}

} // namespace orvane
