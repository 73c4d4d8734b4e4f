#pragma once
// The script component: holds a macro (or one expression), compiles it once
// per change and runs it with the objects it may name (its owner form's
// components, Self, Screen, Application and one bound object); it can run on
// a control's notify event and hand host variables to the macro through its
// own variable provider. Running macro files, and the watch that lets the
// user stop a long run.

#include "macro/MacroRunner.h"
#include "macro/StringList.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class TMacroComp : public TComponent {
public:
    // Script starts with the two lines "begin" and "end.".
    explicit TMacroComp(TComponent* owner = nullptr);
    ~TMacroComp() override;
    std::string ClassName() const override { return "TMacroComp"; }

    // The macro's lines; a change makes the next run compile again.
    TStringList& Script() noexcept { return *script_; }
    void SetScript(const TStrings& lines);
    // A non-empty expression becomes the macro "begin" / "Result:=<text>;" / "end.".
    const std::string& Expression() const noexcept { return expression_; }
    void SetExpression(const std::string& text);

    // The control whose notify event EventLink runs this macro (hooked by
    // Loaded); cleared when the control goes.
    TComponent* ControlLink() const noexcept { return controlLink_; }
    void SetControlLink(TComponent* control);
    std::string EventLink;

    // A variable provider for this component's compiles alone, registered
    // by Loaded under the component's Name when all three are set.
    TDynaVarNameTOId VarNameTOID;
    TDynaGetVar GetVar;
    TDynaSetVar SetVar;

    // The file the macro came from, named by run errors.
    std::string FileName;

    // Makes a runner for the current script (a new one after a change) and
    // names one more object for the macro (none when Name is empty).
    void Prepare(const std::string& name, TComponent* object);
    // Compiles when needed and runs. "Compile before run" without Prepare;
    // "A macro is already running" while this component compiles or runs;
    // an owner that is not a form is "Invalid class typecast". Compile and
    // run errors pass to the caller.
    void Run();
    // Prepare, Run, and the built-in Result (not reset first: a macro that
    // never sets it gives what the last one left).
    ScriptValue Evaluate();
    void Loaded() override;
    // The notify event: runs the macro with the control as Sender. An event
    // entry point: errors are shown, not passed on.
    void ControlEvent(TComponent* sender);
    void Notification(TComponent* component, TOperation operation) override;
    bool Busy() const override { return running_ > 0; }

    MacroRunner* Runner() noexcept { return runner_.get(); }

private:
    void NameObjects();
    std::unique_ptr<TStringList> script_;
    std::string expression_;
    TComponent* controlLink_ = nullptr;
    std::string boundName_;
    THandle boundObject_ = 0;
    std::string providerName_; // registered under it; empty when none
    bool changed_ = true;
    std::unique_ptr<MacroRunner> runner_;
    int32_t running_ = 0;
};

// Runs the macro file FileName (as written, relative to the current folder)
// with a script component of that owner and gives its Result in Value (set
// to Null first). A missing file shows "File %S not found" and leaves Value
// as it was. Compile and run errors pass on, naming the file.
void RunScriptFile(const std::string& fileName, TComponent* owner, ScriptValue& value);
void RunScriptFileUnowned(const std::string& fileName, ScriptValue& value);

// RunForm opens script forms through this (the forms layer sets it); without
// it RunForm says that script forms are not available.
void SetScriptFormRunner(std::function<void(const std::string&)> runner);
// The command line ParamStr and ParamCount give (element 0 the program's
// path); by default the process's own.
void SetMacroCommandLine(std::vector<std::string> args);

// The macro text of a file: UTF-8, or Windows-1252 when it is not valid UTF-8.
std::string ReadMacroFile(const std::string& fileName);

// Watches the outermost macro run (runs inside it share the watch): lets
// pending events through at every poll, and once the run has taken the
// delay (one second; time in the macro's own dialogs not counted) shows the
// "Macro running" window through the dialogs in force; its Stop ends the
// run and every run inside it with "Macro stopped by the user".
class TMacroRunWatch {
public:
    TMacroRunWatch();
    ~TMacroRunWatch();
    TMacroRunWatch(const TMacroRunWatch&) = delete;
    TMacroRunWatch& operator=(const TMacroRunWatch&) = delete;

    // The stop hook of the runners: true to stop.
    static bool Poll();
    // Whether a macro run is under way.
    static bool Active();
    static void SetDelay(std::chrono::milliseconds delay);
};

// Held while a macro shows a dialog of its own: that time does not count
// towards bringing up the stop window.
class TMacroDialogTime {
public:
    TMacroDialogTime();
    ~TMacroDialogTime();
    TMacroDialogTime(const TMacroDialogTime&) = delete;
    TMacroDialogTime& operator=(const TMacroDialogTime&) = delete;
};

} // namespace orvane
