/*
 * Lets a macro's source be replaced even from inside its own run. Run, RunRoutine and a Compile
 * with work to do each hold a TBusy, which raises a shared counter; while that is above zero
 * SetSource only parks the new text, and the last TBusy to go applies it. RunRoutine finds its
 * entry through the names kept by the compile, so KeepNames has to be on before the program is
 * compiled.
 */
#include "macro/MacroRunner.h"

namespace orvane {

// Counts nested entries: Run holds 1 and the Compile inside it makes 2, so a source set during
// that compile waits until Run itself ends.
struct MacroRunner::TBusy {
    MacroRunner& runner;
    explicit TBusy(MacroRunner& r) : runner(r) { ++runner.busy_; }
    ~TBusy()
    {
        if (--runner.busy_ == 0 && runner.pending_)
            runner.ApplyPendingSource();
    }
};

MacroRunner::MacroRunner(std::string source) : source_(std::move(source)) {}

void MacroRunner::AddNamedObject(const std::string& name, const std::string& className, THandle object)
{
    objects_.emplace(MacroUpper(name), TNamedObject{MacroUpper(className), object});
}

void MacroRunner::SetSource(std::string source)
{
    if (busy_ > 0) {
        pending_ = std::make_unique<std::string>(std::move(source));
        return;
    }
    source_ = std::move(source);
    program_.reset();
}

void MacroRunner::ApplyPendingSource()
{
    if (!pending_)
        return;
    std::unique_ptr<std::string> next = std::move(pending_);
    SetSource(std::move(*next));
}

bool MacroRunner::Compile()
{
    if (program_)
        return false;
    TBusy busy(*this);
    MacroCompiler compiler(source_);
    compiler.Owner = Owner;
    compiler.NamedObjects = &objects_;
    compiler.Stop.Hook = StopHook;
    TMemoryStream stream;
    try {
        compiler.Compile(stream);
    } catch (...) {
        if (KeepNames)
            names_ = compiler.TakeNames();
        throw;
    }
    if (KeepNames)
        names_ = compiler.TakeNames();
    // The compiler has just written the stream, so it is wound back for the program to read from
    // the start.
    stream.Seek(0, TSeekOrigin::soBeginning);
    auto program = std::make_unique<MacroProgram>(stream);
    program->SetLines(compiler.TakeLines());
    // The program asks the runner's hook as it stands at each poll (the
    // runner never moves), so a run need not hand it over again.
    program->Stop.Hook = [this] { return StopHook && StopHook(); };
    program_ = std::move(program);
    return true;
}

void MacroRunner::Run()
{
    TBusy busy(*this);
    if (!program_)
        Compile();
    if (LoadOnly)
        return;
    program_->StepLimit = StepLimit;
    program_->Run();
}

void MacroRunner::RunRoutine(const std::string& name)
{
    TBusy busy(*this);
    Compile();
    const TIdentListItem* routine = names_.Find(name);
    if (!routine || routine->Kind != 1 || routine->Value < 0 || routine->Value >= program_->LabelCount())
        throw EMacroError("Procedure " + MacroUpper(name) + " not found");
    program_->StepLimit = StepLimit;
    program_->RunFrom(program_->LabelTarget(routine->Value));
}

} // namespace orvane
