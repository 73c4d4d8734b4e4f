#pragma once
// Script forms: a form file opened with the macro source of the same name
// (".PAS", any case) beside it. The form's events name methods; each is
// kept as a method-name holder while reading, then hooked to a bridge that
// runs the handler procedure TForm1.Button1Click of the form's macro, with
// the event's arguments in its parameters and the var ones read back. A
// handler's error is shown and ends that event alone.

#include "macro/ControlClasses.h"
#include "macro/FormContext.h"
#include "macro/FormFile.h"
#include "macro/MacroComp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

// The method names of the form being read, in order; an event of the form
// holds the 1-based position of its name until hooked.
std::vector<std::string>& MethodNameHolders();

// Sets the properties of a published-property table path ("Font.Size") of
// Component from a form-file value; false when the class publishes no such
// property (it is skipped). An event property of a method name takes a
// holder. A value of the wrong kind is "Invalid property value".
bool SetPublishedProperty(TComponent& component, const std::string& path, const TFormValue& value);

// Builds what Node describes into Root (its properties, then its children
// made by class name with Root as their owner). "Class %s not found" for a
// class that is not registered.
void BuildForm(const TFormNode& node, TComponent& root);

// The bridge between one event of a control and its handler.
class TMacroEvent : public TComponent {
public:
    explicit TMacroEvent(TComponent* owner = nullptr) : TComponent(owner) {}
    std::string ClassName() const override { return "TMacroEvent"; }
    bool Busy() const override { return running_ > 0; }

    THandle Runner = 0;       // the form's script component (TMacroComp)
    std::string HandlerName;  // the method name of the form file
    std::string HandlerPath;  // "TFORM1.BUTTON1CLICK", found on first use

    // Looks the handler up: "T" + the owner's Name without an instance
    // suffix + "." + HandlerName, then with the full Name. "Procedure %s
    // not found" when neither is declared.
    void FindHandler();
    // Runs the handler with Sender and the event's arguments, reading the
    // written-back ones into Args afterwards.
    void Invoke(TComponent* sender, TEventArgs& args, const TEventType& type);
    void SetParam(const std::string& name, const ScriptValue& value);
    ScriptValue GetParam(const std::string& name);

private:
    TMacroComp& Comp();
    int32_t running_ = 0;
};

// "Form1_2" -> "Form1"; a suffix that is no number, or no underscore, stays.
std::string StripInstanceSuffix(const std::string& name);

// Hooks every event of Component that holds a method-name holder to a new
// bridge owned by Root; an event type the table does not know stays
// unassigned. Holders are used up.
void HookScriptEvents(TComponent& component, TComponent& root);

// Reads the form file into Form; with its ".PAS" beside it, compiles the
// macro (a TMacroComp the form owns), hooks the events and runs OnCreate.
// Without one, every event stays unassigned and OnCreate does not run. A
// form is made invisible; one without OnClose frees itself on close.
// Returns the root (Form).
TComponent* LoadScriptForm(const std::string& fileName, TComponent& form);
// A new form owned by Application, loaded and shown (modeless); a form
// file that fails to load leaves nothing behind.
TCustomForm* RunScriptForm(const std::string& fileName);


} // namespace orvane
