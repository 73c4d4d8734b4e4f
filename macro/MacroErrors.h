#pragma once
// The errors of compiling and running macros, and the stop hook through
// which the host keeps its window alive and can stop a long compile or run.

#include "macro/ScriptValue.h"

#include <chrono>
#include <cstdint>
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

// Asks the host whether to stop once 20 ms have passed since the first
// poll, then at most once per 20 ms: work shorter than that (compiling a
// form's script, a short macro) never stops to ask, nor lets the host's
// pending events through in the middle of it. A caller that polls very
// often (the compiler, once per token) gives the number of polls between
// two clock reads, so most polls cost one decrement; stopping is then late
// by that many polls at most. The hook returns true to stop (and may let
// pending events through first); then Poll raises EMacroStopped.
class TMacroStopPoll {
public:
    explicit TMacroStopPoll(int32_t pollsPerClockRead = 1) : every_(pollsPerClockRead < 1 ? 1 : pollsPerClockRead) {}

    std::function<bool()> Hook;

    void Poll(int line = 0)
    {
        if (!Hook || --countdown_ > 0)
            return;
        countdown_ = every_;
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            last_ = now;
            return;
        }
        if (now - last_ < std::chrono::milliseconds(20))
            return;
        last_ = now;
        if (Hook())
            throw EMacroStopped(line);
    }

private:
    int32_t every_;
    int32_t countdown_ = 1; // the first poll reads the clock
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace orvane
