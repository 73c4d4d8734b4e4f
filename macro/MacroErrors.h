#pragma once
// The errors of compiling and running macros, and the stop hook through
// which the host keeps its window alive and can stop a long compile or run.

#include "macro/ScriptValue.h"

#include <chrono>
#include <functional>
#include <string>

namespace orvane {

// A compile error ("Syntax error in  (line): ..."), a program stream the
// loader refuses, or an instruction the machine cannot execute.
class ECompilerError : public EMacroError {
public:
    using EMacroError::EMacroError;
};

// The host asked to stop: "Macro stopped by the user".
class EMacroStopped : public EMacroError {
public:
    explicit EMacroStopped(int line = 0) : EMacroError(Message, line) {}
    static constexpr const char* Message = "Macro stopped by the user";
};

// An error that ended a run: the message of what failed (a value operation,
// a bound routine, the machine) and the source line of the instruction.
class EMacroRunError : public EMacroError {
public:
    using EMacroError::EMacroError;
};

// Asks the host whether to stop, at most once per 20 ms; between those it
// costs one clock read. The hook returns true to stop (and may let pending
// events through first); then Poll raises EMacroStopped.
class TMacroStopPoll {
public:
    std::function<bool()> Hook;

    void Poll(int line = 0)
    {
        if (!Hook)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(20))
            return;
        last_ = now;
        if (Hook())
            throw EMacroStopped(line);
    }

private:
    std::chrono::steady_clock::time_point last_{};
};

} // namespace orvane
