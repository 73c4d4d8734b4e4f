#pragma once
// Compiling and running small macros in tests, and reading their variables.

#include "macro/MacroRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvane::test {

// A macro compiled and run once, with its declared names kept.
class TMacroRun {
public:
    explicit TMacroRun(const std::string& source, bool run = true) : runner_(std::make_unique<MacroRunner>(source))
    {
        runner_->KeepNames = true;
        runner_->LoadOnly = !run;
        runner_->Run();
        runner_->LoadOnly = false;
    }
    MacroRunner& Runner() { return *runner_; }
    MacroProgram& Program() { return *runner_->Program(); }
    // The value of a declared variable ("X", "FOO.RESULT").
    const ScriptValue& Var(const std::string& name)
    {
        const TIdentListItem* item = runner_->Names().Find(name);
        if (!item)
            throw std::runtime_error("no variable " + name);
        return Program().Slot(item->Value);
    }

private:
    std::unique_ptr<MacroRunner> runner_;
};

// The message of the compile error Source gives; "" when it compiles.
inline std::string CompileError(const std::string& source)
{
    MacroCompiler compiler(source);
    TMemoryStream out;
    try {
        compiler.Compile(out);
    } catch (const ECompilerError& e) {
        return e.what();
    }
    return {};
}

// The compile error's message as the user reads it, without the frame.
inline std::string SyntaxMessage(int line, const std::string& message)
{
    return "Syntax error in  (" + std::to_string(line) + "): \r\n" + message + ".";
}

// The message a run of Source ends with; "" when it ends normally.
inline std::string RunError(const std::string& source, int* line = nullptr)
{
    MacroRunner runner(source);
    try {
        runner.Run();
    } catch (const EMacroError& e) {
        if (line)
            *line = e.Line();
        return e.what();
    }
    return {};
}

} // namespace orvane::test
