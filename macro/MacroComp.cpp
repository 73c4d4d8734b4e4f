/*
 * Turns script lines or a single expression into a runner, runs it with the host objects it can
 * name, and ends runs that the user stops. Evaluate chains Prepare, which builds a new runner
 * after a change, Run, which names the objects before a compile, and the reading of Result.
 * ControlEvent takes the same path from a control's event but shows errors, while RunScriptFile
 * makes a component for one run and adds the file name to run errors. All runs share one watch
 * state, in which depth counters make nested runs and dialogs count once.
 */
#include "macro/MacroComp.h"

#include "macro/Bindings.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Stream.h"

#include <time.h>

namespace orvane {

// ---- the watch ------------------------------------------------------------------------------

namespace {

// The watch reads the clock at every top-level run, and Evaluate may run an
// expression a great many times: the coarse monotonic clock costs a fraction
// of the precise one, and its few milliseconds are plenty against a delay
// of a second.
struct TClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TClock>;
    // The clock is monotonic, so setting the system time neither brings the stop window up early
    // nor holds it back.
    static constexpr bool is_steady = true;
    static time_point now() noexcept
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// Start, Paused and Stopping belong to the outermost run and are reset when it begins; DialogStart
// has meaning only while DialogDepth is above 0. Delay is a setting and outlasts the runs.
struct TWatchState {
    int32_t Depth = 0;
    TClock::time_point Start;
    TClock::duration Paused{};
    int32_t DialogDepth = 0;
    TClock::time_point DialogStart;
    std::unique_ptr<TMacroRunningWindow> Window;
    bool Stopping = false;
    std::chrono::milliseconds Delay{1000};
};

TWatchState watchState;

TWatchState& Watch()
{
    return watchState;
}

} // namespace

TMacroRunWatch::TMacroRunWatch()
{
    TWatchState& w = Watch();
    if (w.Depth++ == 0) {
        w.Start = TClock::now();
        w.Paused = {};
        w.Stopping = false;
    }
}

TMacroRunWatch::~TMacroRunWatch()
{
    TWatchState& w = Watch();
    // Only the end of the outermost run closes the window and forgets the stop, so an inner run
    // that was stopped leaves the request standing for the runs around it.
    if (--w.Depth == 0) {
        w.Window.reset();
        w.Stopping = false;
    }
}

bool TMacroRunWatch::Active()
{
    return Watch().Depth > 0;
}

void TMacroRunWatch::SetDelay(std::chrono::milliseconds delay)
{
    Watch().Delay = delay;
}

bool TMacroRunWatch::Poll()
{
    TWatchState& w = Watch();
    // While a dialog of the macro is open, the watch neither handles events nor stops anything.
    if (w.Depth == 0 || w.DialogDepth > 0)
        return false;
    // Once asked for, the stop is repeated at each poll, so every nested run ends in turn.
    if (w.Stopping)
        return true;
    // Handling events can start another macro whose own polls bring the window up, so Window is
    // tested after this call.
    ProcessPendingEvents(w.Window != nullptr);
    // With a delay of 1000 ms, a run at 1500 ms that spent 700 ms in dialogs has used 800 and gets
    // no window yet; it comes at 1700.
    if (!w.Window && TClock::now() - w.Start - w.Paused >= w.Delay) {
        TMacroDialogTime showing; // however long the window takes to come up
        w.Window = Dialogs().ShowMacroRunning();
    }
    if (w.Window && w.Window->StopRequested())
        w.Stopping = true;
    return w.Stopping;
}

// Only the outermost dialog is timed: one open for 5 seconds with another open inside it for 2
// adds 5 seconds to Paused, not 7.
TMacroDialogTime::TMacroDialogTime()
{
    TWatchState& w = Watch();
    if (w.DialogDepth++ == 0)
        w.DialogStart = TClock::now();
}

TMacroDialogTime::~TMacroDialogTime()
{
    TWatchState& w = Watch();
    if (--w.DialogDepth == 0)
        w.Paused += TClock::now() - w.DialogStart;
}

// ---- the component --------------------------------------------------------------------------

TMacroComp::TMacroComp(TComponent* owner) : TComponent(owner), script_(std::make_unique<TStringList>())
{
    script_->Add("begin");
    script_->Add("end.");
    // Hooked after the two lines are added; changed_ starts out true anyway, so the first Prepare
    // builds a runner.
    script_->OnChange = [this](TComponent*) { changed_ = true; };
}

TMacroComp::~TMacroComp()
{
    // The provider was registered on behalf of this component, and the link would go on notifying
    // it, so both are undone before it goes.
    if (!providerName_.empty())
        UnregisterVariableProvider(providerName_);
    if (controlLink_)
        RemoveFreeNotification(controlLink_);
}

void TMacroComp::SetScript(const TStrings& lines)
{
    script_->Assign(&lines);
    changed_ = true;
}

void TMacroComp::SetExpression(const std::string& text)
{
    // An empty expression is stored but leaves the script as it stands.
    expression_ = text;
    if (text.empty())
        return;
    changed_ = true;
    script_->BeginUpdate();
    script_->Clear();
    script_->Add("begin");
    // "1+2" and "1+2;" both give the line "Result:=1+2;", as a semicolon is added only when the
    // text does not end in one.
    script_->Add("Result:=" + text + (text.back() == ';' ? "" : ";"));
    script_->Add("end.");
    script_->EndUpdate();
}

void TMacroComp::SetControlLink(TComponent* control)
{
    if (controlLink_ == control)
        return;
    // The old control must stop notifying this component before the link moves on; the new one
    // reports its end through Notification, which clears the link.
    if (controlLink_)
        RemoveFreeNotification(controlLink_);
    controlLink_ = control;
    if (controlLink_)
        controlLink_->FreeNotification(this);
}

namespace {

[[noreturn]] void RaiseAlreadyRunning()
{
    throw EMacroError("A macro is already running");
}

} // namespace

// Must come before Run. An unchanged script keeps its runner and so its compiled program; a
// changed one drops it. While a run is under way the call throws, since replacing the runner would
// destroy the one being executed.
void TMacroComp::Prepare(const std::string& name, TComponent* object)
{
    if (running_ > 0)
        RaiseAlreadyRunning();
    bind::StartMacroBindings();
    if (changed_) {
        changed_ = false;
        runner_.reset();
    }
    if (!runner_) {
        std::string source;
        for (int32_t i = 0; i < script_->Count(); ++i) {
            // Line ends go between the lines only: "begin" and "end." give "begin", CR LF, "end."
            // with nothing after it.
            if (i > 0)
                source += "\r\n";
            source += script_->Strings(i);
        }
        runner_ = std::make_unique<MacroRunner>(std::move(source));
        runner_->Owner = this;
        runner_->StopHook = &TMacroRunWatch::Poll;
    }
    boundName_ = name;
    // Kept as a handle, so an object freed before Run is simply left out by NameObjects.
    boundObject_ = object ? object->Handle() : 0;
}

// Builds the name list afresh: the owner's named components, the owner as Self, the two global
// objects and last the bound object. A component without an owner offers neither components nor
// Self.
void TMacroComp::NameObjects()
{
    runner_->ClearNamedObjects();
    if (TComponent* owner = Owner()) {
        for (int32_t i = 0; i < owner->ComponentCount(); ++i) {
            const TComponent* c = owner->Components(i);
            if (!c->Name().empty())
                runner_->AddNamedObject(c->Name(), c->ClassName(), c->Handle());
        }
        runner_->AddNamedObject("Self", owner->ClassName(), owner->Handle());
    }
    runner_->AddNamedObject("Screen", ScreenObject().ClassName(), ScreenObject().Handle());
    runner_->AddNamedObject("Application", ApplicationObject().ClassName(), ApplicationObject().Handle());
    if (boundObject_ != 0 && !boundName_.empty())
        if (const TPersistent* bound = HandleRegistry::Find<TPersistent>(boundObject_))
            runner_->AddNamedObject(boundName_, bound->ClassName(), boundObject_);
}

void TMacroComp::Run()
{
    if (!runner_)
        throw EMacroError("Compile before run");
    if (running_ > 0)
        RaiseAlreadyRunning();
    TComponent* owner = Owner();
    // A component without an owner may run; only an owner that is not a form is refused.
    if (owner && !owner->IsForm())
        bind::RaiseInvalidCast();
    // The named objects matter to the compile alone: a loaded program keeps
    // the ones it was compiled with.
    if (!runner_->Compiled())
        NameObjects();

    // Counts the run even when it ends in an exception. Its end may free the component, so nothing
    // in Run may touch a member after it.
    struct TRunning {
        TMacroComp& comp;
        explicit TRunning(TMacroComp& c) : comp(c) { ++comp.running_; }
        ~TRunning()
        {
            if (--comp.running_ == 0 && comp.FreePending)
                FinishPendingFree(&comp); // freed during its own run: it goes now
        }
    } running(*this);
    // Declared after the guard, so it ends first: the watch is already closed when the component
    // may be freed.
    TMacroRunWatch watch;
    runner_->Run();
}

ScriptValue TMacroComp::Evaluate()
{
    Prepare({}, nullptr);
    Run();
    return MacroResult();
}

void TMacroComp::Loaded()
{
    TComponent::Loaded();
    // The name is kept as registered, so the destructor unregisters the right one after a rename,
    // and a second Loaded does not register again.
    if (VarNameTOID && GetVar && SetVar && providerName_.empty()) {
        RegisterOwnedVariableProvider(Name(), this, GetVar, SetVar, VarNameTOID);
        providerName_ = Name();
    }
    if (Designing || !controlLink_ || EventLink.empty())
        return;
    TComponentNotifyEvent* event = controlLink_->NotifyEvent(EventLink);
    if (!event) {
        Dialogs().MessageBox("The event " + EventLink + " of " + controlLink_->Name() +
                                 " is no notify event: the macro " + Name() + " cannot run on it",
                             "Macro", MB_OK | MB_ICONWARNING);
        return;
    }
    // By id: the control may outlive this component.
    *event = [id = Handle()](TComponent* sender) {
        // Once this component has gone the lookup gives null, and the event does nothing.
        if (auto* comp = dynamic_cast<TMacroComp*>(HandleRegistry::Find<TPersistent>(id)))
            comp->ControlEvent(sender);
    };
}

void TMacroComp::ControlEvent(TComponent* sender)
{
    try {
        Prepare("Sender", sender);
        Run();
    } catch (const std::exception& e) {
        std::string message = e.what();
        if (const auto* error = dynamic_cast<const EMacroError*>(&e); error && error->Line() > 0 &&
                                                                     !dynamic_cast<const ECompilerError*>(&e))
            message += " (line " + std::to_string(error->Line()) + ")";
        Dialogs().MessageBox(message, "Macro", MB_OK | MB_ICONERROR);
    }
}

void TMacroComp::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == controlLink_ && component) {
        controlLink_ = nullptr;
        // Without its control the event name has no meaning, so a later link does not inherit it.
        EventLink.clear();
    }
}

// ---- macro files ----------------------------------------------------------------------------

std::string ReadMacroFile(const std::string& fileName)
{
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t size = file.Size();
    // Checked before the buffer is allocated; a file of exactly 64 MiB still passes.
    if (size > (int64_t(64) << 20))
        throw EMacroError("The macro file " + fileName + " is too large");
    std::string bytes(size_t(size), '\0');
    file.ReadBuffer(bytes.data(), size);
    return SourceTextToUtf8(bytes);
}

namespace {

// A component made for one run goes afterwards, wherever it ended up.
void DropComponent(THandle id)
{
    // The macro or the owner may have freed the component already, and the lookup by handle keeps
    // it from being freed twice.
    TPersistent* object = HandleRegistry::Find<TPersistent>(id);
    if (!object)
        return;
    if (OwnedHandles::Held(id))
        OwnedHandles::Release(id);
    else
        delete object; // owned: leaves its owner's list
}

// An error of a macro file's run, naming the file (and its line). A file
// that does not compile ends the caller's run with the compiler's own
// message, as it stands.
[[noreturn]] void RethrowNamingFile(const std::string& fileName)
{
    // Throws the exception being handled once more to sort it by type, so this may be called only
    // from inside a catch block. The special types are caught ahead of EMacroError, whose handler
    // would otherwise take them and rename them.
    try {
        throw;
    } catch (const EMacroStopped&) {
        throw;
    } catch (const ECompilerError&) {
        throw;
    } catch (const EMacroError& e) {
        if (std::string(e.what()).rfind(fileName, 0) == 0)
            throw; // named already by the file's own run
        const std::string where = e.Line() > 0 ? " (" + std::to_string(e.Line()) + ")" : std::string();
        throw EMacroRunError(fileName + where + ": " + e.what(), e.Line());
    }
}

} // namespace

void RunScriptFile(const std::string& fileName, TComponent* owner, ScriptValue& value)
{
    if (!IsExistingFile(fileName)) {
        // The time the message stays open does not count towards the stop window of a macro that
        // called this.
        TMacroDialogTime dialog;
        Dialogs().MessageBox("File " + fileName + " not found", "Macro", MB_OK | MB_ICONERROR);
        return;
    }
    const std::string text = ReadMacroFile(fileName);
    THandle id = 0;
    if (owner) {
        id = (new TMacroComp(owner))->Handle(); // the owner frees it, or we do below
    } else {
        id = KeepMacroObject(std::make_unique<TMacroComp>());
    }
    // Set up before the script is loaded, so the component goes whether the run returns or throws.
    struct TDrop {
        THandle id;
        ~TDrop() { DropComponent(id); }
    } drop{id};
    auto* comp = HandleRegistry::Find<TPersistent>(id) ? dynamic_cast<TMacroComp*>(HandleRegistry::Find<TPersistent>(id)) : nullptr;
    comp->FileName = fileName;
    comp->Script().SetText(text);
    // From here on a failed run leaves Null in value; a missing or unreadable file returns or
    // throws earlier and leaves it untouched.
    value = ScriptValue::Null();
    try {
        value = comp->Evaluate();
    } catch (const EMacroError&) {
        RethrowNamingFile(fileName);
    }
}

void RunScriptFileUnowned(const std::string& fileName, ScriptValue& value)
{
    // Without an owner the macro gets no Self and no component names, and Run's check for a form
    // does not apply.
    RunScriptFile(fileName, nullptr, value);
}

} // namespace orvane
