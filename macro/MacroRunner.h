#pragma once
// Compiles a macro once and runs it: the source, the objects the script may
// name, and the loaded program, whose slots keep their values from one run
// to the next. A compile error leaves nothing loaded, so the next Run
// compiles again. The script component and the event bridge build on it.

#include "macro/MacroCompiler.h"
#include "macro/MacroProgram.h"

#include <memory>
#include <string>

namespace orvane {

class MacroRunner {
public:
    explicit MacroRunner(std::string source = {});
    MacroRunner(const MacroRunner&) = delete;
    MacroRunner& operator=(const MacroRunner&) = delete;

    // Adds an object the script names (the first of a name stays); the
    // compile fixes which objects a program uses.
    void AddNamedObject(const std::string& name, const std::string& className, THandle object);
    void ClearNamedObjects() { objects_.clear(); }
    const TNamedObjects& NamedObjects() const noexcept { return objects_; }

    // A new source: the program is dropped and compiled again on the next
    // Run. While the program compiles or runs, the change waits for the end
    // of that, so a program is never freed under its own run.
    void SetSource(std::string source);
    const std::string& Source() const noexcept { return source_; }

    const void* Owner = nullptr; // whose private variable providers the compile sees
    bool KeepNames = false;      // keep the declared names after compiling
    bool LoadOnly = false;       // compile and load, but do not run
    std::function<bool()> StopHook; // asked during compiles and runs; true stops them
    int64_t StepLimit = 0;          // for runs (0: none)

    // Compiles on first use, then runs from instruction 0 unless LoadOnly.
    void Run();
    // Compiles and loads unless loaded; false when the program was loaded already.
    bool Compile();
    // Runs the routine Name (a declared routine, KeepNames on) from its entry;
    // its final return ends the run. Raises "Procedure %s not found".
    void RunRoutine(const std::string& name);

    bool Compiled() const noexcept { return program_ != nullptr; }
    bool Busy() const noexcept { return busy_ > 0; }
    MacroProgram* Program() noexcept { return program_.get(); }
    const TIdentList& Names() const noexcept { return names_; }

private:
    struct TBusy;
    void ApplyPendingSource();

    std::string source_;
    std::unique_ptr<std::string> pending_;
    TNamedObjects objects_;
    std::unique_ptr<MacroProgram> program_;
    TIdentList names_;
    int32_t busy_ = 0;
};

} // namespace orvane
