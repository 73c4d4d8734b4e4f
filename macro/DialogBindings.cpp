// The common dialogs and the message and input dialogs for macros.
#include "macro/Bindings.h"
#include "macro/CommonDialogs.h"
#include "macro/ControlClasses.h"
#include "macro/MacroComp.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>

namespace orvane {

using namespace bind;

namespace {

// The button set of a script array of button values: bit n for value n;
// values outside 0..15 add nothing. Any number of values.
uint32_t ButtonSet(const ScriptValue& buttons)
{
    // The values 0, 1 and 3 give binary 1011, that is 11. Repeated values set the same bit, and an
    // empty array gives 0.
    uint32_t set = 0;
    for (const ScriptValue& v : ScriptArrayToConstArray(buttons)) {
        const int32_t n = v.AsInteger();
        if (n >= 0 && n <= 15)
            set |= 1u << n;
    }
    return set;
}

int32_t ShowMessageDlg(TScriptArgs& a)
{
    // Reads the first three arguments only. MESSAGEDLGPOS therefore shares this code, and its
    // position, like the help context of both, has no effect.
    const uint32_t set = ButtonSet(a[2]);
    const std::string text = Str(a[0]);
    const int type = Int(a[1]);
    // Lives until the function returns, so it spans the whole modal call; the arguments have been
    // converted before it starts.
    TMacroDialogTime dialog;
    return Dialogs().MessageDlg(text, type, set);
}

std::string AppTitle()
{
    const std::string title = QGuiApplication::applicationDisplayName().toStdString();
    // The fallback keeps captions from being empty when the application has no display name.
    return title.empty() ? std::string("Orvane") : title;
}

// The message dialog as a form the macro shows: a label and one button per
// bit, each ending the modal show with its result.
TForm* BuildMessageDialog(const std::string& text, int type, uint32_t set)
{
    // Indexed by bit number, in step with results below: bit 3 is Cancel and ends with 2. A new
    // button needs an entry in both arrays and a higher loop bound.
    static const char* const captions[] = {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore",
                                           "&All", "N&o to All", "Yes to &All", "&Help"};
    static const int32_t results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
    static const char* const titles[] = {"Warning", "Error", "Information", "Confirmation"};
    // The smart pointer frees the half-built form if a step below throws; release() at the end
    // hands it to the caller.
    auto form = std::make_unique<TForm>(nullptr);
    // Types 0 to 3 have a title of their own; others, such as mtCustom with 4, take the
    // application's.
    form->SetText(type >= 0 && type < 4 ? titles[type] : AppTitle());
    // The constructor argument makes the form the owner, while SetParent makes it the control that
    // shows the label. The buttons need both steps as well.
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetText(text);
    // Comes after SetText because the label's current size goes into the bounds; a narrow label is
    // widened to 200.
    label->SetBounds(16, 16, std::max(label->Width(), 200), label->Height());
    int32_t x = 16;
    // Buttons appear in bit order, whatever order the script listed them in. Bits 11 to 15 can be
    // set by ButtonSet but have no button here.
    for (int bit = 0; bit <= 10; ++bit) {
        if (!((set >> bit) & 1u))
            continue;
        auto* b = new TButton(form.get());
        b->SetParent(form.get());
        b->SetText(captions[bit]);
        b->ModalResult = results[bit];
        b->SetBounds(x, label->Top() + label->Height() + 16, 75, 25);
        // A button's 75 pixels plus a gap of 8.
        x += 83;
    }
    // After the last button x already includes the gap of 8, so 8 more make a right margin of 16.
    // Two buttons leave x at 182 and ask for 190, but a label 200 wide asks for 232 and wins.
    form->SetClientWidth(std::max(x + 8, label->Width() + 32));
    // The 73 is the margin of 16 above the label, 16 between label and buttons, 25 for the buttons
    // and 16 below.
    form->SetClientHeight(label->Height() + 73);
    return form.release();
}

} // namespace

// Binds the dialogs' members, then the global functions, the constants and finally the class
// table. A property given one lambda can only be read by scripts; a second lambda makes it
// writable.
void RegisterDialogBindings()
{
    OwnedConstructor<TCommonDialog>("TCOMMONDIALOG.CREATE");
    Property<TCommonDialog>("TCOMMONDIALOG.CTL3D", [](TCommonDialog& d) { return RBool(d.Ctl3D); },
                            [](TCommonDialog& d, auto& v) { d.Ctl3D = Bool(v); });
    Property<TCommonDialog>("TCOMMONDIALOG.HELPCONTEXT", [](TCommonDialog& d) { return RInt(d.HelpContext); },
                            [](TCommonDialog& d, auto& v) { d.HelpContext = Int(v); });

    using O = TOpenDialog;
    OwnedConstructor<TOpenDialog>("TOPENDIALOG.CREATE");
    Method<O>("TOPENDIALOG.EXECUTE", None, [](O& o, TScriptArgs&) { return RBool(o.Execute()); });
    // Has no setter: a script gets the dialog's own list object, which it can't replace with
    // another.
    Property<O>("TOPENDIALOG.FILES", [](O& o) { return RObj(&o.Files()); });
    Property<O>("TOPENDIALOG.DEFAULTEXT", [](O& o) { return RStr(o.DefaultExt); }, [](O& o, auto& v) { o.DefaultExt = Str(v); });
    // The limit of 2 fits the two styles registered as constants below, fsEdit 0 and fsComboBox 1.
    Property<O>("TOPENDIALOG.FILEEDITSTYLE", [](O& o) { return RByte(o.FileEditStyle); },
                [](O& o, auto& v) { o.FileEditStyle = Ordinal(v, 2, "TFileEditStyle"); });
    Property<O>("TOPENDIALOG.FILENAME", [](O& o) { return RStr(o.FileName); }, [](O& o, auto& v) { o.FileName = Str(v); });
    Property<O>("TOPENDIALOG.FILTER", [](O& o) { return RStr(o.Filter); }, [](O& o, auto& v) { o.Filter = Str(v); });
    Property<O>("TOPENDIALOG.FILTERINDEX", [](O& o) { return RInt(o.FilterIndex); }, [](O& o, auto& v) { o.FilterIndex = Int(v); });
    // Assignment copies the lines into the dialog's own list, so the script's list and the
    // dialog's stay separate objects. When the value yields no list, the history is cleared.
    Property<O>("TOPENDIALOG.HISTORYLIST", [](O& o) { return RObj(&o.HistoryList()); }, [](O& o, auto& v) {
        if (TStrings* from = Obj<TStrings>(v))
            o.HistoryList().Assign(from);
        else
            o.HistoryList().Clear();
    });
    Property<O>("TOPENDIALOG.INITIALDIR", [](O& o) { return RStr(o.InitialDir); }, [](O& o, auto& v) { o.InitialDir = Str(v); });
    Property<O>("TOPENDIALOG.TITLE", [](O& o) { return RStr(o.Title); }, [](O& o, auto& v) { o.Title = Str(v); });
    // Only Execute is bound for the save dialog itself; the class table below names TOpenDialog as
    // its parent.
    Method<TSaveDialog>("TSAVEDIALOG.EXECUTE", None, [](TSaveDialog& s, TScriptArgs&) { return RBool(s.Execute()); });

    using Co = TColorDialog;
    OwnedConstructor<TColorDialog>("TCOLORDIALOG.CREATE");
    Method<Co>("TCOLORDIALOG.EXECUTE", None, [](Co& c, TScriptArgs&) { return RBool(c.Execute()); });
    Property<Co>("TCOLORDIALOG.COLOR", [](Co& c) { return RInt(c.Color); }, [](Co& c, auto& v) { c.Color = Int(v); });
    Property<Co>("TCOLORDIALOG.CTL3D", [](Co& c) { return RBool(c.Ctl3D); }, [](Co& c, auto& v) { c.Ctl3D = Bool(v); });
    // Follows the same rule as the history list: copy the lines, or clear when there is no list.
    Property<Co>("TCOLORDIALOG.CUSTOMCOLORS", [](Co& c) { return RObj(&c.CustomColors()); }, [](Co& c, auto& v) {
        if (TStrings* from = Obj<TStrings>(v))
            c.CustomColors().Assign(from);
        else
            c.CustomColors().Clear();
    });

    using Fd = TFontDialog;
    OwnedConstructor<TFontDialog>("TFONTDIALOG.CREATE");
    Method<Fd>("TFONTDIALOG.EXECUTE", None, [](Fd& f, TScriptArgs&) { return RBool(f.Execute()); });
    // Copies into the dialog's own font. A value that yields no font ends in AssignError, unlike
    // the lists above, which are cleared.
    Property<Fd>("TFONTDIALOG.FONT", [](Fd& f) { return RObj(&f.Font()); },
                 [](Fd& f, auto& v) { f.Font().Assign(Obj<TFontObject>(v)); });
    Property<Fd>("TFONTDIALOG.DEVICE", [](Fd& f) { return RByte(f.Device); },
                 [](Fd& f, auto& v) { f.Device = Ordinal(v, 3, "TFontDialogDevice"); });
    Property<Fd>("TFONTDIALOG.MINFONTSIZE", [](Fd& f) { return RInt(f.MinFontSize); }, [](Fd& f, auto& v) { f.MinFontSize = Int(v); });
    Property<Fd>("TFONTDIALOG.MAXFONTSIZE", [](Fd& f) { return RInt(f.MaxFontSize); }, [](Fd& f, auto& v) { f.MaxFontSize = Int(v); });

    // The lambda returns nothing, so a script gets no result here, while the other Execute methods
    // give a boolean.
    Method<TPrinterSetupDialog>("TPRINTERSETUPDIALOG.EXECUTE", None,
                                [](TPrinterSetupDialog& d, TScriptArgs&) { d.Execute(); });

    using Pd = TPrintDialog;
    Method<Pd>("TPRINTDIALOG.EXECUTE", None, [](Pd& p, TScriptArgs&) { return RBool(p.Execute()); });
    Property<Pd>("TPRINTDIALOG.COLLATE", [](Pd& p) { return RBool(p.Collate); }, [](Pd& p, auto& v) { p.Collate = Bool(v); });
    Property<Pd>("TPRINTDIALOG.COPIES", [](Pd& p) { return RInt(p.Copies); }, [](Pd& p, auto& v) { p.Copies = Int(v); });
    Property<Pd>("TPRINTDIALOG.FROMPAGE", [](Pd& p) { return RInt(p.FromPage); }, [](Pd& p, auto& v) { p.FromPage = Int(v); });
    Property<Pd>("TPRINTDIALOG.MINPAGE", [](Pd& p) { return RInt(p.MinPage); }, [](Pd& p, auto& v) { p.MinPage = Int(v); });
    Property<Pd>("TPRINTDIALOG.MAXPAGE", [](Pd& p) { return RInt(p.MaxPage); }, [](Pd& p, auto& v) { p.MaxPage = Int(v); });
    Property<Pd>("TPRINTDIALOG.PRINTTOFILE", [](Pd& p) { return RBool(p.PrintToFile); },
                 [](Pd& p, auto& v) { p.PrintToFile = Bool(v); });
    // The limit of 3 fits prAllPages 0, prSelection 1 and prPageNums 2.
    Property<Pd>("TPRINTDIALOG.PRINTRANGE", [](Pd& p) { return RByte(p.PrintRange); },
                 [](Pd& p, auto& v) { p.PrintRange = Ordinal(v, 3, "TPrintRange"); });
    Property<Pd>("TPRINTDIALOG.TOPAGE", [](Pd& p) { return RInt(p.ToPage); }, [](Pd& p, auto& v) { p.ToPage = Int(v); });

    using Fi = TFindDialog;
    OwnedConstructor<TFindDialog>("TFINDDIALOG.CREATE");
    Method<Fi>("TFINDDIALOG.CLOSEDIALOG", None, [](Fi& f, TScriptArgs&) { f.CloseDialog(); });
    Method<Fi>("TFINDDIALOG.EXECUTE", None, [](Fi& f, TScriptArgs&) { return RBool(f.Execute()); });
    Property<Fi>("TFINDDIALOG.HANDLE", [](Fi&) { return RCard(0); }); // no window handles here
    // Position and search text go through the dialog's accessors and not through plain fields like
    // the options of the other dialogs.
    Property<Fi>("TFINDDIALOG.LEFT", [](Fi& f) { return RInt(f.Left()); }, [](Fi& f, auto& v) { f.SetLeft(Int(v)); });
    Property<Fi>("TFINDDIALOG.TOP", [](Fi& f) { return RInt(f.Top()); }, [](Fi& f, auto& v) { f.SetTop(Int(v)); });
    Property<Fi>("TFINDDIALOG.FINDTEXT", [](Fi& f) { return RStr(f.FindText()); }, [](Fi& f, auto& v) { f.SetFindText(Str(v)); });
    OwnedConstructor<TReplaceDialog>("TREPLACEDIALOG.CREATE");
    Property<TReplaceDialog>("TREPLACEDIALOG.REPLACETEXT", [](TReplaceDialog& r) { return RStr(r.ReplaceText); },
                             [](TReplaceDialog& r, auto& v) { r.ReplaceText = Str(v); });

    Global("SHOWMESSAGE", {pkValue}, [](TScriptArgs& a) {
        TMacroDialogTime dialog;
        Dialogs().MessageBox(Str(a[0]), AppTitle(), MB_OK);
    });
    // Takes a position so that macros can pass one, but reads only the text: the box is the same
    // as SHOWMESSAGE's.
    Global("SHOWMESSAGEPOS", {pkValue, pkValue, pkValue}, [](TScriptArgs& a) {
        TMacroDialogTime dialog;
        Dialogs().MessageBox(Str(a[0]), AppTitle(), MB_OK);
    });
    // The third parameter is an open array, which ButtonSet turns into the button bits.
    Global("MESSAGEDLG", {pkValue, pkValue, pkOpenArray, pkValue}, [](TScriptArgs& a) { return RInt(ShowMessageDlg(a)); });
    Global("MESSAGEDLGPOS", {pkValue, pkValue, pkOpenArray, pkValue, pkValue, pkValue},
           [](TScriptArgs& a) { return RInt(ShowMessageDlg(a)); });
    Global("CREATEMESSAGEDIALOG", {pkValue, pkValue, pkOpenArray}, [](TScriptArgs& a) {
        const uint32_t set = ButtonSet(a[2]);
        // The form is built without an owner, so KeepMacroObject takes it over here, before the
        // script gets to see it.
        return RObj(KeepMacroObject(std::unique_ptr<TPersistent>(BuildMessageDialog(Str(a[0]), Int(a[1]), set))));
    });
    Global("INPUTBOX", {pkValue, pkValue, pkValue}, [](TScriptArgs& a) {
        std::string value = Str(a[2]);
        TMacroDialogTime dialog;
        if (!Dialogs().InputQuery(Str(a[0]), Str(a[1]), value))
            return RStr(Str(a[2]));
        return RStr(value);
    });
    Global("INPUTQUERY", {pkValue, pkValue, pkVar}, [](TScriptArgs& a) {
        std::string value = Str(a[2]);
        TMacroDialogTime dialog;
        const bool ok = Dialogs().InputQuery(Str(a[0]), Str(a[1]), value);
        // Written back on cancel as well, with whatever InputQuery left in value; the script has
        // to go by the boolean result.
        a[2] = RStr(value);
        return RBool(ok);
    });

    // The mb values are the bit numbers that ButtonSet sets and BuildMessageDialog looks up, and
    // mt values 0 to 3 index its titles, so these must change together. Colours hold blue in the
    // high byte: clBlue is 16711680, or 0xFF0000.
    const std::pair<const char*, ScriptValue> constants[] = {
        {"mtWarning", RByte(0)}, {"mtError", RByte(1)}, {"mtInformation", RByte(2)}, {"mtCustom", RByte(4)},
        {"mtConfirmation", RByte(3)}, {"mbYes", RByte(0)}, {"mbNo", RByte(1)}, {"mbOK", RByte(2)},
        {"mbCancel", RByte(3)}, {"mbAbort", RByte(4)}, {"mbRetry", RByte(5)}, {"mbIgnore", RByte(6)},
        {"mbAll", RByte(7)}, {"mbHelp", RByte(10)}, {"fsEdit", RByte(0)}, {"fsComboBox", RByte(1)},
        {"clBlack", RInt(0)}, {"clGreen", RInt(32768)}, {"clGray", RInt(8421504)}, {"clRed", RInt(255)},
        {"clBlue", RInt(16711680)}, {"clWhite", RInt(16777215)}, {"clMaroon", RInt(128)}, {"fdScreen", RByte(0)},
        {"fdPrinter", RByte(1)}, {"fdBoth", RByte(2)}, {"prAllPages", RByte(0)}, {"prSelection", RByte(1)},
        {"prPageNums", RByte(2)}};
    for (const auto& [name, value] : constants)
        Const(name, value);

    // Pairs of class and parent, listed so that a parent comes before the classes built on it.
    const std::pair<const char*, const char*> classes[] = {
        {"TCommonDialog", "TComponent"}, {"TOpenDialog", "TCommonDialog"}, {"TSaveDialog", "TOpenDialog"},
        {"TColorDialog", "TCommonDialog"}, {"TFontDialog", "TCommonDialog"},
        {"TPrinterSetupDialog", "TCommonDialog"}, {"TPrintDialog", "TCommonDialog"},
        {"TFindDialog", "TCommonDialog"}, {"TReplaceDialog", "TFindDialog"}};
    RegisterClass("TPersistent", "TObject");
    RegisterClass("TComponent", "TPersistent");
    // Wraps a typed maker into a function from owner handle to new object's handle. A handle that
    // does not lead to a live component gives 0 and creates nothing. The maker is captured by
    // value because the wrapper outlives this function.
    auto factory = [](auto make) {
        return [make](THandle owner) -> THandle {
            auto* o = dynamic_cast<TComponent*>(HandleRegistry::Find<TPersistent>(owner));
            return o ? make(o)->Handle() : 0;
        };
    };
    for (const auto& [name, parent] : classes) {
        const std::string n = name;
        // Stays default-constructed for TCommonDialog, which matches none of the names below: it
        // is registered as a parent for the others, without a maker of its own.
        TClassFactory make;
        if (n == "TOpenDialog")
            make = factory([](TComponent* o) { return new TOpenDialog(o); });
        else if (n == "TSaveDialog")
            make = factory([](TComponent* o) { return new TSaveDialog(o); });
        else if (n == "TColorDialog")
            make = factory([](TComponent* o) { return new TColorDialog(o); });
        else if (n == "TFontDialog")
            make = factory([](TComponent* o) { return new TFontDialog(o); });
        else if (n == "TPrinterSetupDialog")
            make = factory([](TComponent* o) { return new TPrinterSetupDialog(o); });
        else if (n == "TPrintDialog")
            make = factory([](TComponent* o) { return new TPrintDialog(o); });
        else if (n == "TFindDialog")
            make = factory([](TComponent* o) { return new TFindDialog(o); });
        else if (n == "TReplaceDialog")
            make = factory([](TComponent* o) { return new TReplaceDialog(o); });
        RegisterClass(name, parent, make);
    }
}

} // namespace orvane
