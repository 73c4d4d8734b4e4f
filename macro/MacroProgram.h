#pragma once
// A loaded macro program and the register machine that runs it. The slots
// (1001 values), the argument area of bound calls and the current object
// keep their values from one run to the next while the program stays loaded.
// The loader trusts nothing of the stream: counts, tags, label targets and
// every operand are checked before anything runs.

#include "macro/MacroErrors.h"
#include "macro/MacroOpcodes.h"
#include "macro/NameTables.h"
#include "platform/Stream.h"

#include <array>
#include <set>
#include <stdexcept>
#include <vector>

namespace orvane {

// A comparison that came out unequal only because the two kinds differ.
struct TMacroHint {
    int32_t Line = 0;
    TScriptKind Left = TScriptKind::Empty;
    TScriptKind Right = TScriptKind::Empty;
    std::string Message; // "compare with a value of the same kind"
};

class MacroProgram {
public:
    // Reads the constant, label and instruction sections from the stream's
    // position. A damaged stream raises ECompilerError ("Unknown reader
    // type", "Invalid opcode", or what is wrong with it).
    explicit MacroProgram(TStream& stream);
    // Frees the objects handed to the program (KeepHandle).
    ~MacroProgram();
    MacroProgram(const MacroProgram&) = delete;
    MacroProgram& operator=(const MacroProgram&) = delete;
    // The program whose bound routine is being called (the innermost one),
    // null outside bound calls.
    static MacroProgram* Calling() noexcept;
    // Makes an object of the handle table (OwnedHandles) the program's: it
    // is freed with the program, unless something took it out of the table
    // before.
    void KeepHandle(THandle handle);

    // The source line of every instruction, as the compiler gives them
    // (ignored unless there is one per instruction).
    void SetLines(std::vector<int32_t> lines);

    // Asked every 4096 steps; a run the host stops ends with EMacroStopped.
    TMacroStopPoll Stop;
    // A top-level run (with the runs nested in it) that has taken this many
    // steps ends as a stopped one (0: no limit).
    int64_t StepLimit = 0;
    // Concatenations that would make a longer string fail ("String too long").
    size_t MaxStringLength = size_t(256) << 20;

    // Runs from instruction 0 or Start until opStop, or opReturn at the
    // run's own return-stack base. An error ends the run with
    // EMacroRunError carrying the message and the instruction's line.
    // A run started inside a bound routine of this program's own run has its
    // own return-stack base and gives the outer run its counter back.
    void Run() { RunFrom(0); }
    void RunFrom(int32_t start);
    // Executes one instruction; false when the program stops.
    bool Step();

    ScriptValue& Slot(int32_t index)
    {
        if (index < 0 || index >= MacroSlotCount)
            throw std::out_of_range("macro slot");
        return slots_[size_t(index)];
    }
    const std::vector<TMacroHint>& Hints() const noexcept { return hints_; }
    int32_t LabelCount() const noexcept { return int32_t(labels_.size()); }
    int32_t LabelTarget(int32_t label) const { return labels_.at(size_t(label)); }
    int32_t InstructionCount() const noexcept { return int32_t(code_.size()) - 1; }
    int32_t ConstantCount() const noexcept { return int32_t(consts_.size()); }
    const ScriptValue& Constant(int32_t index) const { return consts_.at(size_t(index)); }
    const TMacroInstruction& Instruction(int32_t index) const { return code_.at(size_t(index)); }
    THandle CurrentObject() const noexcept { return current_; }
    int32_t ReturnDepth() const noexcept { return depth_; }
    bool Running() const noexcept { return running_ > 0; }
    int32_t LineOf(int32_t instruction) const noexcept;

private:
    void Load(TStream& stream);
    void Check();
    // Makes the instructions the machine runs (run_) from the loaded ones.
    void Fuse();
    static bool TestHolds(const TMacroInstruction& in, const ScriptValue* slots);
    // Runs from counter_ until the program stops (false) or, Single, for
    // one instruction (true).
    template <bool Single>
    bool Execute();
    int64_t Checkpoint(int32_t next, int64_t left);
    // A bound call that is no direct one; its argument words follow In.
    void CallBound(const TMacroInstruction* in, const TFunListItem* entry);
    void Compare(const TMacroInstruction& instruction, bool wantEqual);
    // X := X op Y for the two-operand arithmetic and logic (op: opAdd ... opAnd).
    void Arith(int32_t op, ScriptValue& x, const ScriptValue& y);
    // X op Y for the orderings (op: opLess, opLessEqual, opGreater, opGreaterEqual).
    static bool Order(int32_t op, const ScriptValue& x, const ScriptValue& y);
    [[noreturn]] void Fail(const char* message) const;

    TScriptArgs args_;
    int32_t counter_ = 0;
    std::array<int32_t, MacroStackDepth> stack_{};
    int32_t depth_ = 0;
    int32_t base_ = 0;
    std::vector<ScriptValue> consts_;
    std::vector<TMacroInstruction> code_; // and one opStop past the end
    std::vector<TMacroInstruction> run_;  // the same, some joined (Fuse)
    struct TDirectCall {
        TDirectRoutine Routine;
        int32_t ArgCount;
    };
    std::vector<TDirectCall> directs_; // the direct routines run_ calls
    struct TInPlaceCall {
        TInPlaceRoutine Routine;
        int32_t ArgCount;
    };
    std::vector<TInPlaceCall> inPlace_; // the in-place routines run_ calls (a copy each)
    std::vector<bool> isData_;
    std::vector<int32_t> labels_;
    THandle current_ = 0;
    // The slots, then a copy of the constants: the register file that the
    // three-operand instructions read.
    std::vector<ScriptValue> slots_;
    std::vector<int32_t> lines_;
    std::vector<TMacroHint> hints_;
    std::set<int32_t> hinted_;
    int32_t running_ = 0;
    std::vector<THandle> kept_;
    int64_t steps_ = 0;
    int64_t nextCheck_ = 4096;
    int64_t NextCheck() const noexcept;
};

} // namespace orvane
