// Forms, data modules, the screen and the application for macros.
#include "macro/Bindings.h"
#include "macro/ControlClasses.h"
#include "macro/ControlEvents.h"
#include "macro/MacroComp.h"
#include "macro/ScriptForms.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

#include <filesystem>

namespace orvane {

using namespace bind;

namespace {

// State that Qt does not keep for the macros. The TAPPLICATION and TSCREEN entries below read and
// write it; HelpFile also decides whether ShowHelp can open anything, and ScreenCursor tells the
// cursor setter whether an override is in force. The initial values are what a macro reads before
// it has set anything.
struct TApplicationState {
    std::string HelpFile;
    std::string Hint;
    int32_t HintColor = 0x80FFFF;
    int32_t HintPause = 500;
    int32_t HintShortPause = 50;
    int32_t HintHidePause = 2500;
    bool ShowHint = true;
    bool ShowMainForm = true;
    bool UpdateFormatSettings = true;
    int16_t ScreenCursor = 0;
};

// One instance for the program, made on the first call, so a value set by one macro is still there
// for the next.
TApplicationState& AppState()
{
    static TApplicationState state;
    return state;
}

// Screen and Application are program components: the entries check the class.
TComponent& ProgramObject(TComponent& c, const char* className)
{
    // The match is exact, so a class derived from className is refused too. TScreen and
    // TApplication are both registered under TComponent, and their entries take a plain
    // TComponent: without this test any component would pass as the screen or the application.
    if (c.ClassName() != className)
        RaiseInvalidCast();
    return c;
}

TStringList& ScreenFonts()
{
    // Built on the first call and kept, so fonts installed later do not show up. QFontDatabase
    // needs the QGuiApplication to exist by then. Macros get this very object, not a copy.
    static TStringList* fonts = [] {
        auto* list = new TStringList; // the program's for as long as it runs
        for (const QString& family : QFontDatabase::families())
            list->Add(family.toStdString());
        list->Add("Default");
        // Set after the filling, so "Default" is subject to the sorting like the families and is
        // not pinned to the end.
        list->SetSorted(true);
        return list;
    }();
    return *fonts;
}

// The application's help file at Topic (empty: its contents), in the
// desktop's viewer; false without a help file or when it cannot be shown.
bool ShowHelp(const std::string& topic)
{
    if (AppState().HelpFile.empty())
        return false;
    // Declared after the early return and alive until the viewer call has returned, so it covers
    // just the time spent in Dialogs().
    TMacroDialogTime dialog; // the user's time, not the macro's
    return Dialogs().ShowHelp(AppState().HelpFile, topic);
}

// The help commands a macro can give with an integer argument: a context
// (the topic of that number), the contents, and quitting the viewer (which
// the viewer does for itself). Keyword commands need a text, not a number:
// false, as for any other command.
bool HelpCommand(int32_t command, int32_t data)
{
    // data matters for the two context commands alone: HelpCommand(1, 42) asks for topic "42",
    // while commands 3 and 11 pass an empty topic, which ShowHelp takes as the contents, and 2
    // reports success without doing anything.
    enum { HelpContext = 1, HelpQuit = 2, HelpContents = 3, HelpContextPopup = 8, HelpFinder = 11 };
    switch (command) {
    case HelpContext:
    case HelpContextPopup: return ShowHelp(std::to_string(data));
    case HelpContents:
    case HelpFinder: return ShowHelp({});
    case HelpQuit: return true;
    default: return false;
    }
}

// The first form in ScreenForms() order that says it is a program window, or null when there is
// none; BRINGTOFRONT tests for that before it uses the form.
TCustomForm* MainFormOf()
{
    for (TCustomForm* f : ScreenForms())
        if (f->ProgramWindow())
            return f;
    return nullptr;
}

} // namespace

// Fills the macro tables with names, argument kinds and the lambdas that run them. A property
// given one lambda has a getter and no setter. The lambdas outlive this call, so they capture the
// small class checks screen and app by value; a capture by reference would dangle.
void RegisterFormBindings()
{
    using F = TCustomForm;
    OwnedConstructor<TForm>("TFORM.CREATE");
    Method<F>("TFORM.ARRANGEICONS", None, [](F& f, TScriptArgs&) { f.ArrangeIcons(); });
    Method<F>("TFORM.CASCADE", None, [](F& f, TScriptArgs&) { f.Cascade(); });
    Method<F>("TFORM.NEXT", None, [](F& f, TScriptArgs&) { f.Next(); });
    Method<F>("TFORM.PREVIOUS", None, [](F& f, TScriptArgs&) { f.Previous(); });
    Method<F>("TFORM.TILE", None, [](F& f, TScriptArgs&) { f.Tile(); });
    Method<F>("TFORM.CLOSE", None, [](F& f, TScriptArgs&) { f.Close(); });
    Method<F>("TFORM.CLOSEQUERY", None, [](F& f, TScriptArgs&) { return RBool(f.CloseQuery()); });
    Method<F>("TFORM.FOCUSCONTROL", {pkValue}, [](F& f, TScriptArgs& a) { f.FocusControl(Obj<TWinControl>(a[0])); });
    Method<F>("TFORM.HIDE", None, [](F& f, TScriptArgs&) { f.Hide(); });
    Method<F>("TFORM.PRINT", None, [](F& f, TScriptArgs&) { f.Print(); });
    Method<F>("TFORM.RELEASE", None, [](F& f, TScriptArgs&) { f.Release(); });
    Method<F>("TFORM.SHOW", None, [](F& f, TScriptArgs&) { f.Show(); });
    Method<F>("TFORM.SHOWMODAL", None, [](F& f, TScriptArgs&) { return RInt(f.ShowModal()); });
    Property<F>("TFORM.ACTIVE", [](F& f) { return RBool(f.Active()); });
    Property<F>("TFORM.ACTIVEMDICHILD", [](F& f) { return RObj(f.ActiveMDIChild()); });
    Property<F>("TFORM.MODALRESULT", [](F& f) { return RInt(f.ModalResult()); },
                [](F& f, auto& v) { f.SetModalResult(Int(v)); });
    Property<F>("TFORM.MDICHILDCOUNT", [](F& f) { return RInt(f.MDIChildCount()); });
    Property<F>("TFORM.ACTIVECONTROL", [](F& f) { return RObj(f.ActiveControl()); },
                [](F& f, auto& v) { f.SetActiveControl(Obj<TWinControl>(v)); });
    Property<F>("TFORM.CAPTION", [](F& f) { return RStr(f.Text()); }, [](F& f, auto& v) { f.SetText(Str(v)); });
    Property<F>("TFORM.CLIENTHEIGHT", [](F& f) { return RInt(f.ClientHeight()); },
                [](F& f, auto& v) { f.SetClientHeight(Int(v)); });
    Property<F>("TFORM.CLIENTWIDTH", [](F& f) { return RInt(f.ClientWidth()); },
                [](F& f, auto& v) { f.SetClientWidth(Int(v)); });
    Property<F>("TFORM.CTL3D", [](F& f) { return RBool(f.Ctl3D); }, [](F& f, auto& v) { f.Ctl3D = Bool(v); });
    Property<F>("TFORM.COLOR", [](F& f) { return RInt(f.Color()); }, [](F& f, auto& v) { f.SetColor(Int(v)); });
    Property<F>("TFORM.ENABLED", [](F& f) { return RBool(f.Enabled()); }, [](F& f, auto& v) { f.SetEnabled(Bool(v)); });
    // The 4 agrees with the four fs constants registered below, fsNormal 0 to fsStayOnTop 3. A new
    // style has to be added in both places.
    Property<F>("TFORM.FORMSTYLE", [](F& f) { return RByte(f.FormStyle()); },
                [](F& f, auto& v) { f.SetFormStyle(Ordinal(v, 4, "TFormStyle")); });
    Property<F>("TFORM.KEYPREVIEW", [](F& f) { return RBool(f.KeyPreview); }, [](F& f, auto& v) { f.KeyPreview = Bool(v); });
    // The menu is held as the id ObjId takes from the value, whereas ACTIVECONTROL asks Obj for a
    // TWinControl.
    Property<F>("TFORM.MENU", [](F& f) { return RObj(f.Menu); }, [](F& f, auto& v) { f.Menu = ObjId(v); });
    Property<F>("TFORM.PIXELSPERINCH", [](F& f) { return RInt(f.PixelsPerInch); },
                [](F& f, auto& v) { f.PixelsPerInch = Int(v); });
    OwnedConstructor<TDataModule>("TDATAMODULE.CREATE");

    using C = TComponent;
    // Called for its check; most callers drop the result. In the form "return screen(c), value"
    // the comma operator runs the check first, so a wrong object is refused before the value is
    // read.
    auto screen = [](C& c) -> C& { return ProgramObject(c, "TScreen"); };
    Property<C>("TSCREEN.ACTIVECONTROL", [screen](C& c) {
        screen(c);
        // A form can have an active control without being the active form itself, so both are
        // asked. When no form meets both, the zero handle below stands for no object.
        for (TCustomForm* f : ScreenForms())
            if (TWinControl* w = f->ActiveControl(); w && f->Active())
                return RObj(w);
        return RObj(THandle(0));
    });
    Property<C>("TSCREEN.ACTIVEFORM", [screen](C& c) {
        screen(c);
        for (TCustomForm* f : ScreenForms())
            if (f->Active())
                return RObj(f);
        return RObj(THandle(0));
    });
    Property<C>("TSCREEN.CURSOR", [screen](C& c) { return screen(c), RSmall(AppState().ScreenCursor); },
                [screen](C& c, auto& v) {
                    screen(c);
                    // Cut to 16 bits to match the stored field and the small integer the getter
                    // returns: a macro that writes 65525 reads back -11.
                    const auto cursor = int16_t(Int(v));
                    // Qt stacks override cursors, so the previous one is taken off before another
                    // is put on, and at most one entry comes from here. Going from 0 to -11
                    // pushes, from -11 to -4 pops and pushes, from -4 to 0 pops. The test needs
                    // the old ScreenCursor and so has to come before the assignment.
                    if (AppState().ScreenCursor != 0)
                        QApplication::restoreOverrideCursor();
                    AppState().ScreenCursor = cursor;
                    if (cursor != 0)
                        QApplication::setOverrideCursor(CursorShapeOf(cursor));
                });
    Property<C>("TSCREEN.DATAMODULECOUNT", [screen](C& c) { return screen(c), RInt(0); });
    Property<C>("TSCREEN.FONTS", [screen](C& c) { return screen(c), RObj(&ScreenFonts()); });
    Property<C>("TSCREEN.HEIGHT", [](C&) {
        // Null when no screen is connected; the macro then gets 0.
        const QScreen* s = QGuiApplication::primaryScreen();
        return RInt(s ? s->size().height() : 0);
    });
    Property<C>("TSCREEN.PIXELSPERINCH", [screen](C& c) { return screen(c), RInt(96); });
    Property<C>("TSCREEN.WIDTH", [](C&) {
        const QScreen* s = QGuiApplication::primaryScreen();
        return RInt(s ? s->size().width() : 0);
    });
    Property<C>("TSCREEN.FORMCOUNT", [screen](C& c) { return screen(c), RInt(int32_t(ScreenForms().size())); });
    Indexed<C>("TSCREEN.FORMS", [screen](C& c, const ScriptValue& i) {
        screen(c);
        // The list is taken once, so the bounds test and the access below see the same forms.
        // Valid indexes run from 0 to the count less one: with two forms, index 2 raises the
        // error. Negative values are refused before the cast to size_t could make them huge.
        const auto forms = ScreenForms();
        const int32_t index = Int(i);
        if (index < 0 || index >= int32_t(forms.size()))
            throw EClassError("List index out of bounds (" + std::to_string(index) + ")");
        return RObj(forms[size_t(index)]);
    });

    auto app = [](C& c) -> C& { return ProgramObject(c, "TApplication"); };
    Method<C>("TAPPLICATION.BRINGTOFRONT", None, [app](C& c, TScriptArgs&) {
        app(c);
        // Does nothing when there is no main form or when it has no widget yet.
        if (TCustomForm* main = MainFormOf(); main && main->Widget())
            main->Widget()->raise();
    });
    // The macro's argument is not read: what gets reported is the exception being handled at the
    // moment of the call.
    Method<C>("TAPPLICATION.HANDLEEXCEPTION", {pkValue}, [app](C& c, TScriptArgs&) {
        app(c);
        // Only inside the handling of an error is there one to report.
        if (std::exception_ptr error = std::current_exception()) {
            try {
                // An exception_ptr gives no access to its object, so it is thrown again to reach
                // what(). Errors that do not derive from std::exception have no text to show and
                // end in the empty catch; nothing gets out to the macro.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                TMacroDialogTime dialog;
                Dialogs().MessageBox(e.what(), "Macro", MB_OK | MB_ICONERROR);
            } catch (...) {
            }
        }
    });
    Method<C>("TAPPLICATION.HANDLEMESSAGE", None, [app](C& c, TScriptArgs&) {
        app(c);
        // Blocks until there is an event when none is pending, whereas PROCESSMESSAGES returns at
        // once. Both can run event handlers before they return, so forms may have changed or
        // closed meanwhile.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    Method<C>("TAPPLICATION.HELPCOMMAND", {pkValue, pkValue}, [app](C& c, TScriptArgs& a) {
        app(c);
        return RBool(HelpCommand(Int(a[0]), Int(a[1])));
    });
    Method<C>("TAPPLICATION.HELPCONTEXT", {pkValue}, [app](C& c, TScriptArgs& a) {
        app(c);
        // The same path as HELPCOMMAND with command 1: the number becomes the topic's name.
        return RBool(ShowHelp(std::to_string(Int(a[0]))));
    });
    Method<C>("TAPPLICATION.HELPJUMP", {pkValue}, [app](C& c, TScriptArgs& a) {
        app(c);
        // An empty text opens the contents, since ShowHelp reads an empty topic that way.
        return RBool(ShowHelp(Str(a[0])));
    });
    Method<C>("TAPPLICATION.PROCESSMESSAGES", None, [app](C& c, TScriptArgs&) {
        app(c);
        QCoreApplication::processEvents();
    });
    // True while any window of this program is the active one, not just the main form.
    Property<C>("TAPPLICATION.ACTIVE", [app](C& c) { return app(c), RBool(QApplication::activeWindow() != nullptr); });
    Property<C>("TAPPLICATION.EXENAME", [app](C& c) {
        app(c);
        std::error_code error;
        // Linux keeps the link to the running program here. The overload with an error code does
        // not throw when the link cannot be read, and the macro then gets an empty string.
        return RStr(std::filesystem::read_symlink("/proc/self/exe", error).string());
    });
    // ShowHelp reads the name at each request, so a new file counts from the next one, and an
    // empty name turns help off.
    Property<C>("TAPPLICATION.HELPFILE", [app](C& c) { return app(c), RStr(AppState().HelpFile); },
                [app](C& c, auto& v) { app(c), AppState().HelpFile = Str(v); });
    Property<C>("TAPPLICATION.HINT", [app](C& c) { return app(c), RStr(AppState().Hint); },
                [app](C& c, auto& v) { app(c), AppState().Hint = Str(v); });
    Property<C>("TAPPLICATION.HINTCOLOR", [app](C& c) { return app(c), RInt(AppState().HintColor); },
                [app](C& c, auto& v) { app(c), AppState().HintColor = Int(v); });
    Property<C>("TAPPLICATION.HINTPAUSE", [app](C& c) { return app(c), RInt(AppState().HintPause); },
                [app](C& c, auto& v) { app(c), AppState().HintPause = Int(v); });
    Property<C>("TAPPLICATION.HINTSHORTPAUSE", [app](C& c) { return app(c), RInt(AppState().HintShortPause); },
                [app](C& c, auto& v) { app(c), AppState().HintShortPause = Int(v); });
    Property<C>("TAPPLICATION.HINTHIDEPAUSE", [app](C& c) { return app(c), RInt(AppState().HintHidePause); },
                [app](C& c, auto& v) { app(c), AppState().HintHidePause = Int(v); });
    Property<C>("TAPPLICATION.MAINFORM", [app](C& c) { return app(c), RObj(MainFormOf()); });
    Property<C>("TAPPLICATION.SHOWHINT", [app](C& c) { return app(c), RBool(AppState().ShowHint); },
                [app](C& c, auto& v) { app(c), AppState().ShowHint = Bool(v); });
    Property<C>("TAPPLICATION.SHOWMAINFORM", [app](C& c) { return app(c), RBool(AppState().ShowMainForm); },
                [app](C& c, auto& v) { app(c), AppState().ShowMainForm = Bool(v); });
    // Kept by Qt, not in AppState, so a change reaches whatever else uses the display name.
    Property<C>("TAPPLICATION.TITLE", [app](C& c) { return app(c), RStr(QGuiApplication::applicationDisplayName().toStdString()); },
                [app](C& c, auto& v) {
                    app(c);
                    QGuiApplication::setApplicationDisplayName(QString::fromStdString(Str(v)));
                });
    Property<C>("TAPPLICATION.UPDATEFORMATSETTINGS", [app](C& c) { return app(c), RBool(AppState().UpdateFormatSettings); },
                [app](C& c, auto& v) { app(c), AppState().UpdateFormatSettings = Bool(v); });

    // Held as bytes, so a value has to lie within 0 to 255. The groups are separate and reuse
    // numbers: caNone, fsNormal, mrNone, bsNone and sbHorizontal are all 0. The mr values are what
    // a macro compares with SHOWMODAL's result, 2 being mrCancel.
    const std::pair<const char*, uint8_t> constants[] = {
        {"caNone", 0}, {"caHide", 1}, {"caFree", 2}, {"caMinimize", 3}, {"fsNormal", 0}, {"fsMDIChild", 1},
        {"fsMDIForm", 2}, {"fsStayOnTop", 3}, {"mrCancel", 2}, {"mrNone", 0}, {"mrOk", 1}, {"mrAbort", 3},
        {"mrRetry", 4}, {"mrIgnore", 5}, {"mrYes", 6}, {"mrNo", 7}, {"mrAll", 8}, {"bsDialog", 3},
        {"bsSingle", 1}, {"bsNone", 0}, {"bsSizeable", 2}, {"bsToolWindow", 4}, {"bsSizeToolWin", 5},
        {"sbHorizontal", 0}, {"sbVertical", 1}};
    for (const auto& [name, value] : constants)
        Const(name, RByte(value));

    RegisterControlClasses();
    // This parentage is why the entries above are written for TComponent and check the class name
    // themselves.
    RegisterClasses({{"TApplication", "TComponent"}, {"TScreen", "TComponent"}});
    // Hands the macro side a way to run a form file through RunScriptForm.
    SetScriptFormRunner([](const std::string& file) { RunScriptForm(file); });
}

} // namespace orvane
