#include "macro/MacroProgram.h"

#include "macro/ScriptOps.h"
#include "platform/Handles.h"

#include <climits>
#include <cstring>
#include <utility>

namespace orvane {

namespace {

// A constant of the kind the compiler wrote, from its payload bits.
ScriptValue TypedConstant(TScriptKind kind, int64_t bits)
{
    double real = 0;
    std::memcpy(&real, &bits, sizeof real);
    switch (kind) {
    case TScriptKind::Empty: return ScriptValue();
    case TScriptKind::Null: return ScriptValue::Null();
    case TScriptKind::Int64: return ScriptValue::Int64(bits);
    case TScriptKind::Single: case TScriptKind::Double: case TScriptKind::Date: return ScriptValue::Real(kind, real);
    case TScriptKind::Currency: return ScriptValue::Currency(bits);
    case TScriptKind::Boolean: return ScriptValue(bits != 0);
    case TScriptKind::Object: return ObjectToVariant(THandle(uint32_t(bits)));
    default: return ScriptValue::Int(kind, bits);
    }
}

} // namespace

namespace {

constexpr int32_t MaxArrayHigh = MacroSlotCount - 1;
constexpr int32_t MaxNestedRuns = 64;
constexpr const char* HintMessage = "compare with a value of the same kind";

[[noreturn]] void BadConstants()
{
    throw ECompilerError("Unknown reader type");
}

[[noreturn]] void BadCode()
{
    throw ECompilerError("Invalid opcode");
}

bool IsSlot(int32_t v)
{
    return v >= 0 && v < MacroSlotCount;
}

int64_t Left(const TStream& stream)
{
    return stream.Size() - stream.Position();
}

TScriptOp BinaryOf(int32_t op)
{
    switch (op) {
    case opIntDiv: return TScriptOp::IntDiv;
    case opMod: return TScriptOp::Mod;
    case opDivide: return TScriptOp::Divide;
    case opShl: return TScriptOp::Shl;
    case opShr: return TScriptOp::Shr;
    case opOr: return TScriptOp::Or;
    case opXor: return TScriptOp::Xor;
    default: return TScriptOp::And;
    }
}

// The two-operand ordering a three-operand or compare-and-branch form tests.
int32_t OrderOf(int32_t op)
{
    switch (op) {
    case opLess3: case opJumpIfNotLess: return opLess;
    case opLessEqual3: case opJumpIfNotLessEqual: return opLessEqual;
    case opGreater3: case opJumpIfNotGreater: return opGreater;
    default: return opGreaterEqual;
    }
}

bool FitsInteger(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

bool IsWhole(const ScriptValue& v)
{
    return v.Kind() == TScriptKind::Integer || v.Kind() == TScriptKind::Int64;
}

// A Double, or an Integer read as one: the operands whose sum, difference
// and product the general operator makes as a plain Double (no dates, no
// currency, no text).
bool PlainReal(const ScriptValue& v, double& real)
{
    if (v.Kind() == TScriptKind::Double) {
        real = v.RealBits();
        return true;
    }
    if (v.Kind() == TScriptKind::Integer) {
        real = double(v.IntBits());
        return true;
    }
    return false;
}

// X op Y for +, - and * when one of two whole operands is an Int64 (the
// result is one too): false for any other operator or when 64 bits
// overflow, which the general operator then reports.
bool WideArith(int32_t op, int64_t x, int64_t y, ScriptValue& result)
{
    int64_t r = 0;
    bool overflow;
    switch (op) {
    case opAdd: overflow = __builtin_add_overflow(x, y, &r); break;
    case opSub: overflow = __builtin_sub_overflow(x, y, &r); break;
    case opMul: overflow = __builtin_mul_overflow(x, y, &r); break;
    default: return false;
    }
    if (overflow)
        return false;
    result = ScriptValue::Int64(r);
    return true;
}

} // namespace

MacroProgram::MacroProgram(TStream& stream)
{
    Load(stream);
    Check();
    Fuse();
    // The slots, then the constants, where the three-operand forms read
    // them: made once at their full size.
    slots_.reserve(size_t(MacroSlotCount) + consts_.size());
    slots_.resize(size_t(MacroSlotCount), ScriptValue(int32_t(0)));
    slots_.insert(slots_.end(), consts_.begin(), consts_.end());
}

void MacroProgram::Load(TStream& stream)
{
    if (Left(stream) < 4)
        BadConstants();
    const int32_t constCount = stream.ReadInt32();
    // Every constant takes two bytes at least.
    if (constCount < 0 || constCount > Left(stream) / 2)
        BadConstants();
    consts_.reserve(size_t(constCount));
    for (int32_t i = 0; i < constCount; ++i) {
        if (Left(stream) < 1)
            BadConstants();
        switch (stream.ReadUInt8()) {
        case ctInteger:
            if (Left(stream) < 4)
                BadConstants();
            consts_.emplace_back(stream.ReadInt32());
            break;
        case ctDouble:
            if (Left(stream) < 8)
                BadConstants();
            consts_.emplace_back(stream.ReadDouble());
            break;
        case ctString: {
            if (Left(stream) < 1)
                BadConstants();
            const uint8_t length = stream.ReadUInt8();
            if (Left(stream) < length)
                BadConstants();
            std::string text(length, '\0');
            stream.ReadBuffer(text.data(), length);
            consts_.emplace_back(std::move(text));
            break;
        }
        case ctBoolean:
            if (Left(stream) < 1)
                BadConstants();
            consts_.emplace_back(stream.ReadUInt8() != 0);
            break;
        case ctTyped: {
            if (Left(stream) < 9)
                BadConstants();
            const uint8_t kind = stream.ReadUInt8();
            const int64_t bits = stream.ReadInt64();
            if (kind > uint8_t(TScriptKind::Object) || kind == uint8_t(TScriptKind::String) ||
                kind == uint8_t(TScriptKind::Array))
                BadConstants();
            consts_.push_back(TypedConstant(TScriptKind(kind), bits));
            break;
        }
        default: BadConstants();
        }
    }
    if (Left(stream) < 4)
        BadCode();
    const int32_t labelCount = stream.ReadInt32();
    if (labelCount < 0 || labelCount > Left(stream) / 4)
        BadCode();
    labels_.resize(size_t(labelCount));
    for (int32_t& target : labels_)
        target = stream.ReadInt32();
    if (Left(stream) < 4)
        BadCode();
    const int32_t count = stream.ReadInt32();
    if (count < 0 || count > Left(stream) / 12)
        BadCode();
    code_.resize(size_t(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        code_[size_t(i)].A = stream.ReadInt32();
        code_[size_t(i)].B = stream.ReadInt32();
        code_[size_t(i)].Op = stream.ReadInt32();
    }
    // Running past the last instruction stops.
    code_.back() = {0, 0, opStop};
}

// Every operand against the arrays it indexes; data words are known by
// walking the code from the start, and no label may lead into one.
void MacroProgram::Check()
{
    const int32_t count = int32_t(code_.size()) - 1;
    isData_.assign(code_.size(), false);
    const auto slot = [](int32_t v) {
        if (!IsSlot(v))
            BadCode();
    };
    const auto label = [this](int32_t v) {
        if (v < 0 || size_t(v) >= labels_.size())
            BadCode();
    };
    // Two packed registers: slots, or constants above them.
    const auto registers = [this](int32_t packed) {
        const int64_t limit = int64_t(MacroSlotCount) + int64_t(consts_.size());
        if (MacroLeftRegister(packed) >= limit || MacroRightRegister(packed) >= limit)
            BadCode();
    };
    for (int32_t i = 0; i < count;) {
        const TMacroInstruction& in = code_[size_t(i)];
        int32_t words = 0;
        switch (in.Op) {
        case opAdd: case opSub: case opMul: case opIntDiv: case opMod: case opDivide: case opShl: case opShr:
        case opOr: case opXor: case opAnd: case opGreaterEqual: case opEqual: case opLessEqual: case opNotEqual:
        case opGreater: case opLess: case opMove:
            slot(in.A);
            slot(in.B);
            break;
        case opNot: case opNegate: case opInc: case opDec: case opObjectOf: slot(in.A); break;
        case opGoto: case opCall: label(in.A); break;
        case opGotoIfFalse:
            slot(in.A);
            label(in.B);
            break;
        case opLoadConst:
            slot(in.A);
            if (in.B < 0 || in.B >= int32_t(consts_.size()))
                BadCode();
            break;
        case opStop: case opReturn: case opSetObject: break;
        case opCallBound: {
            slot(in.A);
            const TFunListItem* entry = BoundAt(in.B);
            if (!entry)
                BadCode();
            words = (entry->ArgCount + 2) / 3;
            if (i + 1 + words > count)
                BadCode();
            // A var parameter's word names the slot written back; any other
            // may name a constant's register, read where it stands.
            for (int32_t k = 0; k < entry->ArgCount; ++k) {
                const TMacroInstruction& w = code_[size_t(i + 1 + k / 3)];
                const int32_t word = k % 3 == 0 ? w.Op : k % 3 == 1 ? w.A : w.B;
                if (entry->Kinds[size_t(k)] == pkVar)
                    slot(word);
                else if (word < 0 || int64_t(word) >= int64_t(MacroSlotCount) + int64_t(consts_.size()))
                    BadCode();
            }
            break;
        }
        case opGetHostVar: case opSetHostVar: case opPutElement:
            if (in.Op == opPutElement)
                slot(in.B);
            words = 1;
            if (i + 1 >= count)
                BadCode();
            slot(code_[size_t(i + 1)].A);
            break;
        case opNewArray:
            slot(in.A);
            if (in.B < 0 || in.B > MaxArrayHigh)
                BadCode();
            break;
        case opAdd3: case opSub3: case opMul3: case opIntDiv3: case opMod3: case opLess3: case opLessEqual3:
        case opGreater3: case opGreaterEqual3:
            slot(in.A);
            registers(in.B);
            break;
        case opJumpIfNotLess: case opJumpIfNotLessEqual: case opJumpIfNotGreater: case opJumpIfNotGreaterEqual:
            registers(in.A);
            label(in.B);
            break;
        case opIncGoto: case opDecGoto:
            slot(in.A);
            label(in.B);
            break;
        default: BadCode();
        }
        for (int32_t k = 1; k <= words; ++k)
            isData_[size_t(i + k)] = true;
        i += 1 + words;
    }
    for (int32_t target : labels_)
        if (target < 0 || target > count || isData_[size_t(target)])
            BadCode();
}

namespace {

// The instructions the machine runs beside the loaded ones: a For loop's
// step (opIncGoto, opDecGoto) whose label leads to the loop's test (a
// compare-and-branch form) becomes one instruction that counts, then runs
// that test in place (B: the test's index). Both still count as a step
// each, so step limits and checks come where they came.
constexpr int32_t opIncTest = 124;
constexpr int32_t opDecTest = 125;
// A call of a direct routine (B: its place in directs_), the argument words
// after it as opCallBound has them. A registered routine never changes.
constexpr int32_t opCallDirect = 126;
// The same for a routine of one argument, which needs no argument list.
constexpr int32_t opCallDirect1 = 127;
// A call of a routine's in-place form (B: its place in inPlace_), the
// argument words after it as opCallBound has them. The program keeps its
// own copy of the form, which a table that moves leaves where it is.
constexpr int32_t opCallInPlace = 121;
// A read or write of the built-in Result variable (the first variable
// provider, which never goes), straight from or to its value; the data word
// naming the slot follows as for opGetHostVar and opSetHostVar.
constexpr int32_t opGetResult = 122;
constexpr int32_t opSetResult = 123;

bool IsJumpUnless(int32_t op)
{
    return op >= opJumpIfNotLess && op <= opJumpIfNotGreaterEqual;
}

} // namespace

void MacroProgram::Fuse()
{
    run_ = code_;
    for (size_t i = 0; i + 1 < code_.size(); ++i) {
        const TMacroInstruction& in = code_[i];
        if (isData_[i])
            continue;
        if (in.Op == opCallBound) {
            const TFunListItem* entry = BoundAt(in.B);
            if (entry && entry->Direct) {
                run_[i] = {in.A, int32_t(directs_.size()), entry->ArgCount == 1 ? opCallDirect1 : opCallDirect};
                directs_.push_back({entry->Direct, entry->ArgCount});
            } else if (entry && entry->InPlace) {
                run_[i] = {in.A, int32_t(inPlace_.size()), opCallInPlace};
                inPlace_.push_back({entry->InPlace, entry->ArgCount});
            }
            continue;
        }
        if ((in.Op == opGetHostVar || in.Op == opSetHostVar) && in.B == 0 && in.A == 0) {
            run_[i].Op = in.Op == opGetHostVar ? opGetResult : opSetResult;
            continue;
        }
        if (in.Op != opIncGoto && in.Op != opDecGoto)
            continue;
        const int32_t test = labels_[size_t(in.B)];
        if (IsJumpUnless(code_[size_t(test)].Op))
            run_[i] = {in.A, test, in.Op == opIncGoto ? opIncTest : opDecTest};
    }
}

void MacroProgram::SetLines(std::vector<int32_t> lines)
{
    if (lines.size() + 1 == code_.size())
        lines_ = std::move(lines);
}

int32_t MacroProgram::LineOf(int32_t instruction) const noexcept
{
    return instruction >= 0 && size_t(instruction) < lines_.size() ? lines_[size_t(instruction)] : 0;
}

void MacroProgram::Fail(const char* message) const
{
    throw ECompilerError(message);
}

void MacroProgram::RunFrom(int32_t start)
{
    if (start < 0 || size_t(start) >= code_.size() || isData_[size_t(start)])
        Fail("Invalid opcode");
    const bool nested = running_ > 0;
    // Runs started from inside runs (events raised by bound routines) nest
    // on the native stack: bounded like the return stack.
    if (running_ >= MaxNestedRuns)
        throw EMacroRunError("Stack overflow", LineOf(counter_ > 0 ? counter_ - 1 : 0));
    const int32_t outerCounter = counter_, outerDepth = depth_, outerBase = base_;
    if (nested) {
        base_ = depth_;
    } else {
        // An error may have left entries behind; a new run owes them nothing.
        depth_ = 0;
        base_ = 0;
        steps_ = 0;
        nextCheck_ = NextCheck();
        hints_.clear();
        if (!hinted_.empty())
            hinted_.clear();
    }
    counter_ = start;
    ++running_;
    struct TRestore {
        MacroProgram& p;
        bool nested;
        int32_t counter, depth, base;
        ~TRestore()
        {
            --p.running_;
            if (nested) {
                p.counter_ = counter;
                p.depth_ = depth;
                p.base_ = base;
            }
        }
    } restore{*this, nested, outerCounter, outerDepth, outerBase};
    Execute<false>();
}

// The host is asked every 4096 steps; a step limit ends the run exactly there.
int64_t MacroProgram::NextCheck() const noexcept
{
    const int64_t next = steps_ + 4096;
    return StepLimit > 0 && StepLimit < next ? StepLimit : next;
}

bool MacroProgram::Step()
{
    ++running_;
    struct TLeave {
        int32_t& running;
        ~TLeave() { --running; }
    } leave{running_};
    return Execute<true>();
}

// The countdown ran out: count the steps taken, ask the host (the counter
// naming the instruction about to run), end a run past its step limit, and
// give the steps left before the next check.
int64_t MacroProgram::Checkpoint(int32_t next, int64_t left)
{
    steps_ = nextCheck_ - left;
    counter_ = next;
    Stop.Poll(LineOf(next));
    if (StepLimit > 0 && steps_ >= StepLimit)
        throw EMacroStopped(LineOf(next));
    nextCheck_ = NextCheck();
    return nextCheck_ - steps_;
}

namespace {
MacroProgram* callingProgram = nullptr;
} // namespace

MacroProgram::~MacroProgram()
{
    for (const THandle handle : kept_)
        OwnedHandles::Release(handle);
}

MacroProgram* MacroProgram::Calling() noexcept
{
    return callingProgram;
}

void MacroProgram::KeepHandle(THandle handle)
{
    if (!handle)
        return;
    try {
        kept_.push_back(handle);
    } catch (...) {
        // Without room to remember it, the object goes at once.
        OwnedHandles::Release(handle);
        throw;
    }
}

// The slot of argument K of the bound call whose data words start at Words.
static inline int32_t ArgumentSlot(const TMacroInstruction* words, int32_t k)
{
    const TMacroInstruction& w = words[k / 3];
    return k % 3 == 0 ? w.Op : k % 3 == 1 ? w.A : w.B;
}

void MacroProgram::CallBound(const TMacroInstruction* in, const TFunListItem* entry)
{
    const int32_t n = entry->ArgCount;
    const TMacroInstruction* const words = in + 1;
    const bool hasVar = entry->HasVar;
    // Three argument slots to a word, taken a word at a time.
    ScriptValue* const args = args_.data();
    const ScriptValue* const slots = slots_.data();
    const TMacroInstruction* word = words;
    int32_t k = 0;
    for (; k + 3 <= n; k += 3, ++word) {
        args[k] = slots[size_t(word->Op)];
        args[k + 1] = slots[size_t(word->A)];
        args[k + 2] = slots[size_t(word->B)];
    }
    if (k < n)
        args[k] = slots[size_t(word->Op)];
    if (k + 1 < n)
        args[k + 1] = slots[size_t(word->A)];
    ScriptValue result;
    if (entry->Callback) {
        struct TCalling {
            MacroProgram* outer = std::exchange(callingProgram, nullptr);
            ~TCalling() { callingProgram = outer; }
        } calling;
        callingProgram = this;
        entry->Callback(current_, entry->ShortName, args_, result);
    }
    slots_[size_t(in->A)] = std::move(result);
    if (!hasVar)
        return;
    // A routine that registered others may have moved the table.
    entry = BoundAt(in->B);
    for (int32_t k = 0; k < n && entry; ++k)
        if (entry->Kinds[size_t(k)] == pkVar)
            slots_[size_t(ArgumentSlot(words, k))] = args_[size_t(k)];
}

void MacroProgram::Compare(const TMacroInstruction& in, bool wantEqual)
{
    ScriptValue& x = slots_[size_t(in.A)];
    const ScriptValue& y = slots_[size_t(in.B)];
    const bool equal = x.StrictEquals(y);
    if (!equal && ScriptLooseMatch(x, y) && hinted_.insert(int32_t(&in - run_.data())).second)
        hints_.push_back({LineOf(int32_t(&in - run_.data())), x.Kind(), y.Kind(), HintMessage});
    x = ScriptValue(wantEqual ? equal : !equal);
}

void MacroProgram::Arith(int32_t op, ScriptValue& x, const ScriptValue& y)
{
    if (x.Kind() == TScriptKind::Integer && y.Kind() == TScriptKind::Integer && op != opDivide) {
        const int64_t p = x.IntBits(), q = y.IntBits();
        int64_t r;
        switch (op) {
        case opAdd: r = p + q; break;
        case opSub: r = p - q; break;
        case opMul: r = p * q; break;
        case opIntDiv:
        case opMod:
            if (q == 0)
                throw EScriptValueError("Division by zero");
            r = op == opIntDiv ? p / q : p % q;
            break;
        case opShl: r = int32_t(uint32_t(p) << (unsigned(q) & 31)); break;
        case opShr: r = int32_t(uint32_t(p) >> (unsigned(q) & 31)); break;
        case opOr: r = p | q; break;
        case opXor: r = p ^ q; break;
        default: r = p & q; break;
        }
        if (FitsInteger(r))
            x.SetInteger(int32_t(r));
        else
            x = ScriptValue::Int64(r);
        return;
    }
    if (IsWhole(x) && IsWhole(y) && WideArith(op, x.IntBits(), y.IntBits(), x))
        return;
    double a, b;
    if ((op == opAdd || op == opSub || op == opMul) && PlainReal(x, a) && PlainReal(y, b)) {
        x.SetDouble(op == opAdd ? a + b : op == opSub ? a - b : a * b);
        return;
    }
    if (op == opAdd && x.Kind() == TScriptKind::String && y.Kind() == TScriptKind::String) {
        if (x.StringRef().size() + y.StringRef().size() > MaxStringLength)
            throw EScriptValueError("String too long");
        if (&x == &y)
            x = ScriptValue(x.StringRef() + y.StringRef());
        else
            x.AppendString(y.StringRef());
        return;
    }
    const TScriptOp which = op == opAdd ? TScriptOp::Add : op == opSub ? TScriptOp::Sub
                            : op == opMul ? TScriptOp::Mul : BinaryOf(op);
    x = ScriptBinary(which, x, y);
}

bool MacroProgram::Order(int32_t op, const ScriptValue& x, const ScriptValue& y)
{
    if (x.Kind() == TScriptKind::Integer && y.Kind() == TScriptKind::Integer) {
        const int64_t p = x.IntBits(), q = y.IntBits();
        return op == opLess ? p < q : op == opLessEqual ? p <= q : op == opGreater ? p > q : p >= q;
    }
    const TScriptRelation relation = op == opLess        ? TScriptRelation::Less
                                     : op == opLessEqual ? TScriptRelation::LessEqual
                                     : op == opGreater   ? TScriptRelation::Greater
                                                         : TScriptRelation::GreaterEqual;
    return ScriptOrder(relation, x, y);
}

// Whether the compare-and-branch In goes on (its ordering holds).
[[gnu::always_inline]] inline bool MacroProgram::TestHolds(const TMacroInstruction& in, const ScriptValue* slots)
{
    const ScriptValue& x = slots[size_t(MacroLeftRegister(in.A))];
    const ScriptValue& y = slots[size_t(MacroRightRegister(in.A))];
    if (x.Kind() == TScriptKind::Integer && y.Kind() == TScriptKind::Integer) {
        const int64_t p = x.IntBits(), q = y.IntBits();
        return in.Op == opJumpIfNotLess        ? p < q
               : in.Op == opJumpIfNotLessEqual ? p <= q
               : in.Op == opJumpIfNotGreater   ? p > q
                                               : p >= q;
    }
    return Order(OrderOf(in.Op), x, y);
}

// The run loop. The counter, the countdown to the next stop check and the
// instruction running live in locals (registers); the members are brought up
// to date before anything that may read them (a bound routine may start a
// nested run of this program, a check asks the host) and read back after.
//
// Dispatch: with GCC and Clang each instruction's code ends in a jump of its
// own through a table of label addresses, which the processor predicts per
// instruction; elsewhere one switch in a loop. ORVANE_CASE opens an
// instruction's code, ORVANE_NEXT ends it (Single: the step is done).
#if defined(__GNUC__) && !defined(ORVANE_MACRO_SWITCH_DISPATCH)
#define ORVANE_MACRO_THREADED 1
#else
#define ORVANE_MACRO_THREADED 0
#endif

template <bool Single>
bool MacroProgram::Execute()
{
    // The arrays never move while the program is loaded.
    ScriptValue* const slots = slots_.data();
    const TMacroInstruction* const code = run_.data();
    const int32_t* const labels = labels_.data();
    const ScriptValue* const consts = consts_.data();
    const TDirectCall* const directs = directs_.data();
    const TInPlaceCall* const inPlace = inPlace_.data();
    ScriptValue* const result = &MacroResult();
    const TMacroInstruction* ip = code + counter_; // the next instruction
    const TMacroInstruction* in = ip;              // the one running
    // Steps until the next check: steps_ is nextCheck_ - left.
    int64_t left = nextCheck_ - steps_;
    // The bound routines' table, read at the first call; it moves only when
    // a routine registers others, so it is read again after every call that
    // is no direct one.
    const TFunListItem* bound = nullptr;
    size_t boundCount = 0;

#define ORVANE_SYNC()                                                                                          \
    do {                                                                                                       \
        steps_ = nextCheck_ - left;                                                                            \
        counter_ = int32_t(ip - code);                                                                         \
    } while (0)
#define ORVANE_RESUME()                                                                                        \
    do {                                                                                                       \
        left = nextCheck_ - steps_;                                                                            \
        boundCount = 0;                                                                                        \
    } while (0)
#define ORVANE_FETCH()                                                                                         \
    if (--left <= 0) [[unlikely]]                                                                              \
        left = Checkpoint(int32_t(ip - code), left);                                                           \
    in = ip++

#if ORVANE_MACRO_THREADED
    // Every opcode the loader lets through has its entry; the rest, and the
    // mask, keep a damaged word inside the table.
    static const void* const targets[128] = {
        &&op_Add, &&op_Sub, &&op_Mul, &&op_IntDiv,
        &&op_Mod, &&op_Divide, &&op_Shl, &&op_Shr,
        &&op_Not, &&op_Or, &&op_Xor, &&op_And,
        &&op_GreaterEqual, &&op_Equal, &&op_LessEqual, &&op_NotEqual,
        &&op_Greater, &&op_Less, &&op_Negate, &&op_Goto,
        &&op_GotoIfFalse, &&op_invalid, &&op_invalid, &&op_LoadConst,
        &&op_invalid, &&op_invalid, &&op_Stop, &&op_invalid,
        &&op_invalid, &&op_Inc, &&op_Dec, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_CallBound, &&op_invalid,
        &&op_SetObject, &&op_GetHostVar, &&op_SetHostVar, &&op_ObjectOf,
        &&op_Move, &&op_Call, &&op_Return, &&op_NewArray,
        &&op_PutElement, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_Add3, &&op_Sub3, &&op_Mul3, &&op_IntDiv3,
        &&op_Mod3, &&op_Less3, &&op_LessEqual3, &&op_Greater3,
        &&op_GreaterEqual3, &&op_invalid, &&op_JumpIfNotLess, &&op_JumpIfNotLessEqual,
        &&op_JumpIfNotGreater, &&op_JumpIfNotGreaterEqual, &&op_IncGoto, &&op_DecGoto,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_invalid, &&op_invalid, &&op_invalid,
        &&op_invalid, &&op_CallInPlace, &&op_GetResult, &&op_SetResult,
        &&op_IncTest, &&op_DecTest, &&op_CallDirect, &&op_CallDirect1,
    };
#define ORVANE_DISPATCH() goto* targets[uint32_t(in->Op) & 127u]
#define ORVANE_CASE(name) op_##name:
#define ORVANE_BEGIN()                                                                                         \
    ORVANE_FETCH();                                                                                            \
    ORVANE_DISPATCH();
#define ORVANE_END()
#define ORVANE_INVALID() op_invalid:
#else
#define ORVANE_CASE(name) case op##name:
#define ORVANE_BEGIN()                                                                                         \
    for (;;) {                                                                                                 \
        ORVANE_FETCH();                                                                                        \
        switch (in->Op) {
#define ORVANE_END()                                                                                           \
    }                                                                                                          \
    }
#define ORVANE_INVALID() default:
#endif
#define ORVANE_NEXT()                                                                                          \
    {                                                                                                          \
        if constexpr (Single) {                                                                                \
            goto stepped;                                                                                      \
        } else {                                                                                               \
            ORVANE_NEXT_INSTRUCTION();                                                                         \
        }                                                                                                      \
    }
#if ORVANE_MACRO_THREADED
#define ORVANE_NEXT_INSTRUCTION()                                                                              \
    ORVANE_FETCH();                                                                                            \
    ORVANE_DISPATCH()
#else
#define ORVANE_NEXT_INSTRUCTION() continue
#endif

    try {
        ORVANE_BEGIN()
        // Sums of two Integers at once, as for the three-operand forms.
        ORVANE_CASE(Add)
        ORVANE_CASE(Sub)
        {
            ScriptValue& x = slots[size_t(in->A)];
            const ScriptValue& y = slots[size_t(in->B)];
            if (x.Kind() == TScriptKind::Integer && y.Kind() == TScriptKind::Integer) {
                const int64_t v = in->Op == opAdd ? x.IntBits() + y.IntBits() : x.IntBits() - y.IntBits();
                if (FitsInteger(v)) {
                    x.SetInteger(int32_t(v));
                    ORVANE_NEXT();
                }
            }
            Arith(in->Op, x, y);
            ORVANE_NEXT();
        }
        ORVANE_CASE(Mul)
        ORVANE_CASE(IntDiv)
        ORVANE_CASE(Mod)
        ORVANE_CASE(Divide)
        ORVANE_CASE(Shl)
        ORVANE_CASE(Shr)
        ORVANE_CASE(Or)
        ORVANE_CASE(Xor)
        ORVANE_CASE(And)
        {
            Arith(in->Op, slots[size_t(in->A)], slots[size_t(in->B)]);
            ORVANE_NEXT();
        }
        ORVANE_CASE(Not)
        {
            slots[size_t(in->A)] = ScriptNot(slots[size_t(in->A)]);
            ORVANE_NEXT();
        }
        ORVANE_CASE(Negate)
        {
            slots[size_t(in->A)] = ScriptNegate(slots[size_t(in->A)]);
            ORVANE_NEXT();
        }
        ORVANE_CASE(Equal)
        {
            Compare(*in, true);
            ORVANE_NEXT();
        }
        ORVANE_CASE(NotEqual)
        {
            Compare(*in, false);
            ORVANE_NEXT();
        }
        ORVANE_CASE(GreaterEqual)
        ORVANE_CASE(LessEqual)
        ORVANE_CASE(Greater)
        ORVANE_CASE(Less)
        {
            ScriptValue& x = slots[size_t(in->A)];
            x.SetBoolean(Order(in->Op, x, slots[size_t(in->B)]));
            ORVANE_NEXT();
        }
        // The three-operand forms: integers at once, anything else as the
        // two-operand form would do it on a copy of the left value.
#define ORVANE_ARITH3(OP3, OP2, EXPRESSION, CHECK)                                                             \
        ORVANE_CASE(OP3)                                                                                       \
        {                                                                                                      \
            ScriptValue& d = slots[size_t(in->A)];                                                             \
            const ScriptValue& l = slots[size_t(MacroLeftRegister(in->B))];                                    \
            const ScriptValue& r = slots[size_t(MacroRightRegister(in->B))];                                   \
            if (l.Kind() == TScriptKind::Integer && r.Kind() == TScriptKind::Integer) {                        \
                const int64_t p = l.IntBits(), q = r.IntBits();                                                \
                CHECK                                                                                          \
                const int64_t v = EXPRESSION;                                                                  \
                if (FitsInteger(v))                                                                            \
                    d.SetInteger(int32_t(v));                                                                  \
                else                                                                                           \
                    d = ScriptValue::Int64(v);                                                                 \
            } else if (IsWhole(l) && IsWhole(r) && WideArith(OP2, l.IntBits(), r.IntBits(), d)) {              \
            } else if (double a, b; (OP2 == opAdd || OP2 == opSub || OP2 == opMul) && PlainReal(l, a) &&       \
                       PlainReal(r, b)) {                                                                      \
                d.SetDouble(OP2 == opAdd ? a + b : OP2 == opSub ? a - b : a * b);                              \
            } else if (&d == &l) {                                                                             \
                Arith(OP2, d, r);                                                                              \
            } else {                                                                                           \
                ScriptValue t = l;                                                                             \
                Arith(OP2, t, r);                                                                              \
                d = std::move(t);                                                                              \
            }                                                                                                  \
            ORVANE_NEXT();                                                                                     \
        }
#define ORVANE_NONZERO                                                                                         \
                if (q == 0)                                                                                    \
                    throw EScriptValueError("Division by zero");
        ORVANE_ARITH3(Add3, opAdd, p + q, )
        ORVANE_ARITH3(Sub3, opSub, p - q, )
        ORVANE_ARITH3(Mul3, opMul, p * q, )
        // Two Integers divide in 32 bits (a shorter division than 64 bits on
        // many processors); -1, the one divisor that can leave 32 bits,
        // gives its quotient and remainder as 64 bits give them.
        ORVANE_ARITH3(IntDiv3, opIntDiv, q == -1 ? -p : int64_t(int32_t(p) / int32_t(q)), ORVANE_NONZERO)
        ORVANE_ARITH3(Mod3, opMod, q == -1 ? 0 : int64_t(int32_t(p) % int32_t(q)), ORVANE_NONZERO)
#undef ORVANE_NONZERO
#undef ORVANE_ARITH3
        ORVANE_CASE(Less3)
        ORVANE_CASE(LessEqual3)
        ORVANE_CASE(Greater3)
        ORVANE_CASE(GreaterEqual3)
        {
            const bool r = Order(OrderOf(in->Op), slots[size_t(MacroLeftRegister(in->B))],
                                 slots[size_t(MacroRightRegister(in->B))]);
            slots[size_t(in->A)].SetBoolean(r);
            ORVANE_NEXT();
        }
        ORVANE_CASE(JumpIfNotLess)
        ORVANE_CASE(JumpIfNotLessEqual)
        ORVANE_CASE(JumpIfNotGreater)
        ORVANE_CASE(JumpIfNotGreaterEqual)
        {
            if (!TestHolds(*in, slots))
                ip = code + labels[in->B];
            ORVANE_NEXT();
        }
        ORVANE_CASE(IncTest)
        ORVANE_CASE(DecTest)
        {
            ScriptValue& x = slots[size_t(in->A)];
            const int32_t step = in->Op == opIncTest ? 1 : -1;
            if (x.Kind() == TScriptKind::Integer && FitsInteger(x.IntBits() + step))
                x.SetInteger(int32_t(x.IntBits() + step));
            else
                x = ScriptBinary(TScriptOp::Add, x, ScriptValue(step));
            ip = code + in->B;
            if constexpr (Single) {
                goto stepped; // the test is the next step
            } else {
                // The test, as the step it is.
                ORVANE_FETCH();
                if (!TestHolds(*in, slots))
                    ip = code + labels[in->B];
                ORVANE_NEXT();
            }
        }
        ORVANE_CASE(Goto)
        {
            ip = code + labels[in->A];
            ORVANE_NEXT();
        }
        ORVANE_CASE(GotoIfFalse)
        {
            const ScriptValue& x = slots[size_t(in->A)];
            const bool isFalse = x.Kind() == TScriptKind::Boolean ? x.IntBits() == 0 : IsScriptFalse(x);
            if (isFalse)
                ip = code + labels[in->B];
            ORVANE_NEXT();
        }
        ORVANE_CASE(LoadConst)
        {
            slots[size_t(in->A)] = consts[size_t(in->B)];
            ORVANE_NEXT();
        }
        ORVANE_CASE(Stop)
        {
            ORVANE_SYNC();
            return false;
        }
        ORVANE_CASE(Inc)
        ORVANE_CASE(Dec)
        ORVANE_CASE(IncGoto)
        ORVANE_CASE(DecGoto)
        {
            ScriptValue& x = slots[size_t(in->A)];
            const int32_t step = in->Op == opInc || in->Op == opIncGoto ? 1 : -1;
            if (x.Kind() == TScriptKind::Integer && FitsInteger(x.IntBits() + step))
                x.SetInteger(int32_t(x.IntBits() + step));
            else
                x = ScriptBinary(TScriptOp::Add, x, ScriptValue(step));
            if (in->Op == opIncGoto || in->Op == opDecGoto)
                ip = code + labels[in->B];
            ORVANE_NEXT();
        }
        ORVANE_CASE(CallBound)
        {
            if (size_t(in->B) >= boundCount) [[unlikely]] {
                const std::vector<TFunListItem>& table = BoundTable();
                bound = table.data();
                boundCount = table.size();
                if (size_t(in->B) >= boundCount)
                    Fail("Invalid opcode");
            }
            const TFunListItem& entry = bound[size_t(in->B)];
            ip += (entry.ArgCount + 2) / 3;
            ORVANE_SYNC();
            CallBound(in, &entry);
            ORVANE_RESUME();
            ORVANE_NEXT();
        }
        ORVANE_CASE(CallDirect1)
        {
            const ScriptValue* const value = &slots[size_t((ip++)->Op)];
            directs[in->B].Routine(&value, slots[size_t(in->A)]);
            ORVANE_NEXT();
        }
        ORVANE_CASE(CallDirect)
        {
            // The machine's own values, straight into the result's slot; a
            // direct routine runs no macro, so the members may wait.
            static_assert(MaxDirectArgs == 4);
            const TDirectCall& call = directs[in->B];
            const ScriptValue* values[MaxDirectArgs] = {};
            const TMacroInstruction* const words = ip;
            switch (call.ArgCount) {
            case 4: values[3] = &slots[size_t(words[1].Op)]; [[fallthrough]];
            case 3: values[2] = &slots[size_t(words[0].B)]; [[fallthrough]];
            case 2: values[1] = &slots[size_t(words[0].A)]; [[fallthrough]];
            case 1: values[0] = &slots[size_t(words[0].Op)]; [[fallthrough]];
            default: break;
            }
            ip += call.ArgCount > 3 ? 2 : call.ArgCount > 0 ? 1 : 0;
            call.Routine(values, slots[size_t(in->A)]);
            ORVANE_NEXT();
        }
        ORVANE_CASE(CallInPlace)
        {
            // The routine reads the machine's values through pointers (no
            // argument list) and writes its result straight into the slot,
            // after it has read them all. It may run macros: the members
            // are brought up to date around it.
            const TInPlaceCall& call = inPlace[in->B];
            const int32_t n = call.ArgCount;
            const ScriptValue* values[MaxBoundArgs + 1];
            const TMacroInstruction* word = ip;
            int32_t k = 0;
            for (; k + 3 <= n; k += 3, ++word) {
                values[k] = &slots[size_t(word->Op)];
                values[k + 1] = &slots[size_t(word->A)];
                values[k + 2] = &slots[size_t(word->B)];
            }
            if (k < n)
                values[k] = &slots[size_t(word->Op)];
            if (k + 1 < n)
                values[k + 1] = &slots[size_t(word->A)];
            ip += (n + 2) / 3;
            ORVANE_SYNC();
            {
                struct TCalling {
                    MacroProgram* Outer;
                    ~TCalling() { callingProgram = Outer; }
                } calling{std::exchange(callingProgram, this)};
                call.Routine(values, slots[size_t(in->A)]);
            }
            ORVANE_RESUME();
            ORVANE_NEXT();
        }
        ORVANE_CASE(SetObject)
        {
            current_ = THandle(uint32_t(in->A));
            ORVANE_NEXT();
        }
        ORVANE_CASE(GetHostVar)
        ORVANE_CASE(SetHostVar)
        {
            const int32_t slot = (ip++)->A;
            const TDynaVarItem* provider = ProviderAt(in->B);
            if (!provider || !provider->GetVar || !provider->SetVar)
                throw EMacroError("Variable provider not found");
            ORVANE_SYNC();
            if (in->Op == opGetHostVar)
                slots[size_t(slot)] = provider->GetVar(in->A);
            else
                provider->SetVar(in->A, slots[size_t(slot)]);
            ORVANE_RESUME();
            ORVANE_NEXT();
        }
        ORVANE_CASE(GetResult)
        ORVANE_CASE(SetResult)
        {
            const int32_t slot = (ip++)->A;
            if (in->Op == opGetResult)
                slots[size_t(slot)] = *result;
            else
                *result = slots[size_t(slot)];
            ORVANE_NEXT();
        }
        ORVANE_CASE(ObjectOf)
        {
            current_ = VariantToObjectId(slots[size_t(in->A)]);
            ORVANE_NEXT();
        }
        ORVANE_CASE(Move)
        {
            slots[size_t(in->A)] = slots[size_t(in->B)];
            ORVANE_NEXT();
        }
        ORVANE_CASE(Call)
        {
            if (depth_ >= MacroStackDepth)
                throw EMacroError("Stack overflow");
            stack_[size_t(depth_++)] = int32_t(ip - code);
            ip = code + labels[in->A];
            ORVANE_NEXT();
        }
        ORVANE_CASE(Return)
        {
            if (depth_ <= base_) {
                ORVANE_SYNC();
                return false;
            }
            ip = code + stack_[size_t(--depth_)];
            ORVANE_NEXT();
        }
        ORVANE_CASE(NewArray)
        {
            slots[size_t(in->A)] = ScriptValue::NewArray(in->B);
            ORVANE_NEXT();
        }
        ORVANE_CASE(PutElement)
        {
            const int32_t array = (ip++)->A;
            if (in->B == array) {
                const ScriptValue value = slots[size_t(in->B)];
                slots[size_t(array)].SetElement(in->A, value);
            } else {
                slots[size_t(array)].SetElement(in->A, slots[size_t(in->B)]);
            }
            ORVANE_NEXT();
        }
        ORVANE_INVALID()
        {
            Fail("Invalid opcode");
        }
        ORVANE_END()
    stepped: __attribute__((unused));
        ORVANE_SYNC();
        return true;
    } catch (const EMacroStopped&) {
        ORVANE_SYNC();
        throw;
    } catch (const EMacroRunError&) {
        ORVANE_SYNC();
        throw;
    } catch (const std::exception& e) {
        ORVANE_SYNC();
        throw EMacroRunError(e.what(), LineOf(int32_t(in - code)));
    }
#undef ORVANE_SYNC
#undef ORVANE_RESUME
#undef ORVANE_FETCH
#undef ORVANE_DISPATCH
#undef ORVANE_CASE
#undef ORVANE_BEGIN
#undef ORVANE_END
#undef ORVANE_INVALID
#undef ORVANE_NEXT
#undef ORVANE_NEXT_INSTRUCTION
}

template bool MacroProgram::Execute<false>();
template bool MacroProgram::Execute<true>();

} // namespace orvane
