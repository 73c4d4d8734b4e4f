/*
 * Turns Pascal-like macro source into constants, label positions and three-field instructions, in
 * one pass with no syntax tree. Compile runs a recursive-descent parser that emits code as it
 * recognises a construct, then checks the labels and writes the program to the stream. The
 * expression methods return the slot that holds their value, and the emitters use that slot to
 * fuse or drop instructions just written. This rewriting is held back by barrier_, which
 * PlaceLabel raises, and by data_, which tells operand words from instructions. Slots come from
 * nextSlot_ and are given back when a statement ends, while highWater_ keeps variables and
 * routines clear of temporaries used earlier.
 */
#include "macro/MacroCompiler.h"

#include "platform/CodePages.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace orvane {

namespace {

// WriteProgram stores a string's length in one byte, so 255 bytes is the most a constant can hold.
constexpr size_t MaxStringConstant = 255;
// Statements and factors nest by recursion: bounded, so no source can
// exhaust the stack.
constexpr int32_t MaxNesting = 256;

// These are single-character tokens; Expression joins two of them into <>, <= and >=.
bool IsRelationStart(int32_t kind)
{
    return kind == '=' || kind == '<' || kind == '>';
}

// Round and square brackets count as the same here, so a call opened with one kind may be closed
// with the other. CompileArray compares with '[' and ']' itself where the kind matters.
bool IsClose(int32_t kind)
{
    return kind == ')' || kind == ']';
}

bool IsOpen(int32_t kind)
{
    return kind == '(' || kind == '[';
}

// Hex digits as a 32-bit integer; a text that is not one gives 0.
int32_t HexValue(const std::string& digits)
{
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    // The whole text must be digits and fit 32 bits: "1G" stops before its end and gives 0, as
    // does a value above FFFFFFFF.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || v > UINT32_MAX)
        return 0;
    // The bits are kept and the sign follows from them: FFFFFFFF becomes -1.
    return int32_t(uint32_t(v));
}

// Code point N as UTF-8; false for what is no code point.
bool AppendCodePoint(std::string& s, int64_t n)
{
    // D800 to DFFF are the UTF-16 surrogates, which have no UTF-8 form of their own.
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return false;
    AppendUtf8(s, char32_t(n));
    return true;
}

} // namespace

MacroCompiler::MacroCompiler(std::string_view source) : source_(source) {}

// ---- emission ------------------------------------------------------------------------------

namespace {

// The three-operand form of a two-operand instruction, or -1.
int32_t ThreeOperandOf(int32_t op)
{
    // Operations not listed, such as opDivide, opAnd or opEqual, have no such form; EmitOp then
    // stays with the two-operand instruction, which overwrites its left operand.
    switch (op) {
    case opAdd: return opAdd3;
    case opSub: return opSub3;
    case opMul: return opMul3;
    case opIntDiv: return opIntDiv3;
    case opMod: return opMod3;
    case opLess: return opLess3;
    case opLessEqual: return opLessEqual3;
    case opGreater: return opGreater3;
    case opGreaterEqual: return opGreaterEqual3;
    default: return -1;
    }
}

bool IsThreeOperand(int32_t op)
{
    // Relies on the enumerators from opAdd3 to opGreaterEqual3 being contiguous; a new
    // three-operand instruction has to be placed between them.
    return op >= opAdd3 && op <= opGreaterEqual3;
}

// The compare-and-branch form of a three-operand ordering, or -1.
int32_t JumpUnlessOf(int32_t op)
{
    // An argument of -1 falls to the default, so the result of ThreeOperandOf can be passed in
    // unchecked.
    switch (op) {
    case opLess3: return opJumpIfNotLess;
    case opLessEqual3: return opJumpIfNotLessEqual;
    case opGreater3: return opJumpIfNotGreater;
    case opGreaterEqual3: return opJumpIfNotGreaterEqual;
    default: return -1;
    }
}

} // namespace

// Appends one instruction and returns its index. Jumps carry a label number, not a position, in A
// for opGoto and opCall and in B for the conditional ones; it is marked as used here so that
// Compile can check it was placed.
int32_t MacroCompiler::Emit(int32_t op, int32_t a, int32_t b)
{
    // code_, lines_ and data_ are parallel and must grow and shrink together. The braces fill the
    // fields in the order A, B, Op.
    code_.push_back({a, b, op});
    lines_.push_back(line_);
    data_.push_back(false);
    if (op == opGoto || op == opCall)
        UseLabel(a);
    else if (op == opGotoIfFalse || op == opIncGoto || op == opDecGoto ||
             (op >= opJumpIfNotLess && op <= opJumpIfNotGreaterEqual))
        UseLabel(b);
    return int32_t(code_.size() - 1);
}

// A data word: three operands the instruction before it reads; never a jump.
void MacroCompiler::EmitData(int32_t first, int32_t a, int32_t b)
{
    // The first operand goes into the Op field, so the word can look like an instruction. Code
    // that inspects Op has to consult data_ first.
    code_.push_back({a, b, first});
    lines_.push_back(line_);
    data_.push_back(true);
}

// The last entry may be changed or dropped only if it is an instruction and no label stands right
// behind it. With 5 entries and a label at position 5, barrier_ is 5 and the answer is no: a jump
// could arrive there without having run the entry before it.
bool MacroCompiler::CanReplaceLast() const noexcept
{
    return !code_.empty() && !data_.back() && barrier_ < int32_t(code_.size());
}

// Everything behind the erased entry moves down by one, but label positions are not adjusted.
// Callers therefore erase only at or after barrier_; a label exactly at the erased index then
// points to the instruction that followed.
void MacroCompiler::EraseInstruction(int32_t at)
{
    code_.erase(code_.begin() + at);
    lines_.erase(lines_.begin() + at);
    data_.erase(data_.begin() + at);
}

// A constant loaded by the dropped instruction stays in consts_, so its index remains valid for
// use as a register number.
void MacroCompiler::DropLast()
{
    code_.pop_back();
    lines_.pop_back();
    data_.pop_back();
}

// Temporaries are the slots that no variable, parameter or result owns. Numbers from
// MacroSlotCount up stand for constants and are not temporaries. Only temporaries may be optimised
// away, since a named slot can be read again later.
bool MacroCompiler::IsTemp(int32_t slot) const noexcept
{
    return slot >= 0 && slot < MacroSlotCount && !named_[size_t(slot)];
}

// Returns the index of the opMove that has just filled the slot, or -1. It looks at the last
// instruction alone, so it must be asked before further code is emitted.
int32_t MacroCompiler::CopyInto(int32_t slot) const noexcept
{
    if (!IsTemp(slot) || !CanReplaceLast())
        return -1;
    const TMacroInstruction& last = code_.back();
    return last.Op == opMove && last.A == slot ? int32_t(code_.size()) - 1 : -1;
}

// Replaces a constant just loaded into a temporary by the constant's own register number,
// MacroSlotCount plus its index: constant 7 becomes MacroSlotCount + 7. Otherwise the slot comes
// back unchanged, so the caller can use the result either way.
int32_t MacroCompiler::ConstantInPlace(int32_t slot)
{
    if (!IsTemp(slot) || !CanReplaceLast())
        return slot;
    const TMacroInstruction last = code_.back();
    if (last.Op != opLoadConst || last.A != slot)
        return slot;
    DropLast();
    return MacroSlotCount + last.B;
}

// Emits dest = left op right in the shortest form it can. The operands' code is undone from the
// end backwards: first the right operand's copy or load, then the left one's. For b + 1 the parser
// has emitted a move of b and a load of 1; both are dropped and a single opAdd3 reads b and the
// constant. leftCopy is the index of the move that filled left, or -1.
void MacroCompiler::EmitOp(int32_t op, int32_t dest, int32_t left, int32_t right, int32_t leftCopy)
{
    const int32_t three = ThreeOperandOf(op);
    if (IsTemp(right) && right != dest && right != left && CanReplaceLast()) {
        // Taken by value, because DropLast removes the entry it comes from.
        const TMacroInstruction last = code_.back();
        if (last.Op == opMove && last.A == right) {
            DropLast();
            // A variable's slot is valid for the two-operand instruction as well, so this needs no
            // three-operand form. A constant's register number does, which is why the next branch
            // asks for one and for room below MacroRegisterLimit.
            right = last.B;
        } else if (last.Op == opLoadConst && last.A == right && three >= 0 &&
                   int64_t(MacroSlotCount) + last.B < MacroRegisterLimit) {
            DropLast();
            right = MacroSlotCount + last.B;
        }
    }
    // Two Integer constants added, subtracted or multiplied: the sum is the
    // constant, when it is an Integer too (the machine gives Int64 past
    // that, and that is left to it).
    if ((op == opAdd || op == opSub || op == opMul) && dest == left && IsTemp(left) && right >= MacroSlotCount &&
        CanReplaceLast()) {
        const TMacroInstruction last = code_.back();
        const ScriptValue& q = consts_[size_t(right - MacroSlotCount)];
        if (last.Op == opLoadConst && last.A == left && consts_[size_t(last.B)].Kind() == TScriptKind::Integer &&
            q.Kind() == TScriptKind::Integer) {
            // Integers have 32 bits, so even their product fits int64_t and the range can be
            // tested afterwards. 10 - 4 becomes one load of 6, while 2147483647 + 1 fails the test
            // and is emitted as an addition.
            const int64_t p = consts_[size_t(last.B)].IntBits();
            const int64_t r = op == opAdd ? p + q.IntBits() : op == opSub ? p - q.IntBits() : p * q.IntBits();
            if (r >= INT32_MIN && r <= INT32_MAX) {
                DropLast();
                Emit(opLoadConst, dest, AddConst(ScriptValue(int32_t(r))));
                return;
            }
        }
    }
    // With the right operand's code gone, nothing runs between the copy of
    // the left value and its use: the variable is read in place.
    if (three >= 0 && dest == left && IsTemp(left) && CanReplaceLast()) {
        const TMacroInstruction last = code_.back();
        if (last.Op == opMove && last.A == left) {
            DropLast();
            left = last.B;
            // The move that leftCopy pointed to is gone, so the search further back must not use
            // it.
            leftCopy = -1;
        }
    }
    // The copy further back: the right operand's code between only computes
    // into temporaries (no call, no jump, no label) and leaves the variable
    // alone.
    const int32_t size = int32_t(code_.size());
    // In a + b * c the move of a is followed by the opMul3 that computes b * c. The move is taken
    // out and opAdd3 reads a directly, provided no label lies behind the move and the entry at
    // leftCopy is still that move.
    if (three >= 0 && dest == left && IsTemp(left) && leftCopy >= 0 && leftCopy < size - 1 && barrier_ <= leftCopy &&
        !data_[size_t(leftCopy)] && code_[size_t(leftCopy)].Op == opMove && code_[size_t(leftCopy)].A == left) {
        const int32_t variable = code_[size_t(leftCopy)].B;
        if (OnlyComputesAfter(leftCopy, variable, left)) {
            EraseInstruction(leftCopy);
            left = variable;
        }
    }
    // The short form needs the left value in dest already and a real slot on the right; a
    // constant's register number goes only into a packed pair.
    if (dest == left && right < MacroSlotCount) {
        Emit(op, dest, right);
    } else if (three >= 0) {
        Emit(three, dest, MacroPackRegisters(left, right));
    } else {
        Emit(opMove, dest, left);
        Emit(op, dest, right);
    }
}

// Tells whether the code behind index at writes neither the variable nor its copy and consists of
// plain computation, so that the variable can be read later than the copy was made. An instruction
// it doesn't know counts as a no.
bool MacroCompiler::OnlyComputesAfter(int32_t at, int32_t variable, int32_t copy) const noexcept
{
    for (size_t i = size_t(at) + 1; i < code_.size(); ++i) {
        const TMacroInstruction& in = code_[i];
        if (!data_[i] && in.Op == opCallBound) {
            // A direct routine reads its arguments and writes its result alone.
            const TFunListItem* entry = BoundAt(in.B);
            // A routine that is not marked Direct might do more than that, so it ends the search.
            if (!entry || !entry->Direct || in.A == variable || in.A == copy)
                return false;
            // Steps over the argument words, three arguments to a word: 4 arguments take (4 + 2) /
            // 3 = 2 words.
            i += size_t((entry->ArgCount + 2) / 3);
            continue;
        }
        const bool computes = (in.Op >= opAdd && in.Op <= opNegate) || in.Op == opMove || in.Op == opLoadConst ||
                              IsThreeOperand(in.Op);
        // A data word met here belongs to something other than a direct call, and refuses the move
        // too.
        if (data_[i] || !computes || in.A == variable || in.A == copy)
            return false;
    }
    return true;
}

void MacroCompiler::ReadArgumentsInPlace(std::vector<int32_t>& args, const std::vector<int32_t>& copies)
{
    // From the last argument back, so that a copy taken out moves none that
    // is still to be looked at.
    for (size_t i = args.size(); i-- > 0;) {
        const int32_t at = copies[i];
        const int32_t size = int32_t(code_.size());
        // The index was noted when the argument was compiled. It is used only if it still names
        // the move into this argument's slot and no label has been placed behind it.
        if (at < 0 || at >= size || barrier_ > at || data_[size_t(at)] || code_[size_t(at)].Op != opMove ||
            code_[size_t(at)].A != args[i])
            continue;
        const int32_t variable = code_[size_t(at)].B;
        // The later arguments' code leaves the variable alone.
        if (!OnlyComputesAfter(at, variable, args[i]))
            continue;
        EraseInstruction(at);
        args[i] = variable;
    }
}

// Finds the bound call that has just written the slot, or returns -1. It walks back over the
// argument words until it reaches an instruction, which must be a call with exactly that many
// words, no var parameters and this slot as its result.
int32_t MacroCompiler::CallInto(int32_t slot) const noexcept
{
    if (!IsTemp(slot))
        return -1;
    const int32_t size = int32_t(code_.size());
    for (int32_t words = 0; words <= (MaxBoundArgs + 2) / 3; ++words) {
        const int32_t at = size - 1 - words;
        // Beyond the last label the code may be reached by a jump, so the search stops there.
        if (at < 0 || at < barrier_)
            break;
        const TMacroInstruction& in = code_[size_t(at)];
        if (data_[size_t(at)])
            continue;
        if (in.Op != opCallBound)
            return -1;
        const TFunListItem* entry = BoundAt(in.B);
        const bool fits = entry && !entry->HasVar && (entry->ArgCount + 2) / 3 == words;
        return fits && in.A == slot ? at : -1;
    }
    return -1;
}

// Copies src to dest, preferably by making the instruction that computed src write to dest
// instead. The temporary then no longer holds the value, so a caller must not read src afterwards.
void MacroCompiler::EmitMove(int32_t dest, int32_t src)
{
    // A routine without var parameters gives its result straight to Dest:
    // every routine has read its arguments before its result is written
    // (so Dest may be one of them), and Dest changes only when the call
    // has succeeded, as it did through the temporary.
    if (src != dest) {
        if (const int32_t call = CallInto(src); call >= 0) {
            code_[size_t(call)].A = dest;
            return;
        }
    }
    if (IsTemp(src) && src != dest && CanReplaceLast()) {
        TMacroInstruction& last = code_.back();
        if (last.A == src) {
            // These instructions only write A and don't read it, so changing A is enough.
            if (IsThreeOperand(last.Op) || last.Op == opLoadConst || last.Op == opMove) {
                last.A = dest;
                return;
            }
            // A two-operand instruction also reads A. It becomes the three-operand form, with the
            // temporary as left operand and dest as target: t = t + u turns into dest = t + u.
            if (const int32_t three = ThreeOperandOf(last.Op); three >= 0) {
                last = {dest, MacroPackRegisters(src, last.B), three};
                return;
            }
        }
    }
    Emit(opMove, dest, src);
}

// Jumps when the condition is false. If the last instruction is the ordering that computed it, the
// two are fused into one compare-and-branch; equality and the logical operations have no such form
// and keep their result in a slot.
void MacroCompiler::EmitJumpIfFalse(int32_t condition, int32_t label)
{
    if (IsTemp(condition) && CanReplaceLast()) {
        TMacroInstruction& last = code_.back();
        if (last.A == condition) {
            if (const int32_t jump = JumpUnlessOf(last.Op); jump >= 0) {
                // B of the comparison already holds both registers packed and moves to A, since B
                // now carries the label.
                last = {last.B, label, jump};
                // The instruction was rewritten in place without Emit, so the label has to be
                // marked here.
                UseLabel(label);
                return;
            }
            if (const int32_t jump = JumpUnlessOf(ThreeOperandOf(last.Op)); jump >= 0) {
                // A two-operand comparison has its left operand in the condition slot itself, so
                // the pair is packed now.
                last = {MacroPackRegisters(condition, last.B), label, jump};
                UseLabel(label);
                return;
            }
        }
    }
    Emit(opGotoIfFalse, condition, label);
}

// A label is an index into labels_, and the program stream carries that table. A forward jump can
// thus be emitted before the position is known and needs no later patching.
int32_t MacroCompiler::NewLabel()
{
    labels_.push_back({});
    return int32_t(labels_.size() - 1);
}

void MacroCompiler::UseLabel(int32_t label)
{
    labels_[size_t(label)].Used = true;
}

// Binds the label to the next instruction to be emitted and raises barrier_ to it, so that nothing
// already emitted is merged with what follows.
void MacroCompiler::PlaceLabel(int32_t label)
{
    labels_[size_t(label)].Placed = true;
    labels_[size_t(label)].Position = int32_t(code_.size());
    barrier_ = std::max(barrier_, int32_t(code_.size()));
}

int32_t MacroCompiler::NewSlot()
{
    // Slots are numbered from 0 to MacroSlotCount - 1; constants take the numbers above.
    if (nextSlot_ >= MacroSlotCount)
        Error("Too many variables (more than " + std::to_string(MacroSlotCount) + " slots in use)");
    const int32_t slot = nextSlot_++;
    // nextSlot_ falls back when temporaries are released, but highWater_ keeps the highest value
    // reached. Variables and routines are placed above it.
    highWater_ = std::max(highWater_, nextSlot_);
    return slot;
}

// Equal values are not shared: each call adds an entry, and its index stays valid because entries
// are only appended.
int32_t MacroCompiler::AddConst(const ScriptValue& value)
{
    consts_.push_back(value);
    return int32_t(consts_.size() - 1);
}

int32_t MacroCompiler::LoadConst(const ScriptValue& value)
{
    const int32_t slot = NewSlot();
    Emit(opLoadConst, slot, AddConst(value));
    return slot;
}

void MacroCompiler::EmitSelection(const TSelection& selection)
{
    if (!selection.Set)
        return;
    // For a variable the object is read from its slot at run time; for a named object the value is
    // known now and is written into the instruction.
    if (selection.FromVariable)
        Emit(opObjectOf, selection.Value, 0);
    else
        Emit(opSetObject, selection.Value, 0);
}

// ---- names ---------------------------------------------------------------------------------

// Looks Name up in the current scope, then in each enclosing one: inside
// FOO.BAR. that is FOO.BAR.NAME, FOO.NAME, NAME.
const TIdentListItem* MacroCompiler::FindScoped(const std::string& name, std::string* key) const
{
    // One buffer: the scope's prefix shortened dot by dot, the name after it.
    std::string candidate = scope_;
    size_t prefix = candidate.size();
    for (;;) {
        candidate.resize(prefix);
        candidate += name;
        if (const TIdentListItem* item = names_.Find(candidate)) {
            // The key is the full name in upper case under which the entry was found, so that
            // parameters and the result can be looked up below it.
            if (key)
                *key = MacroUpper(candidate);
            return item;
        }
        if (prefix == 0)
            return nullptr;
        // The trailing dot is left out of the search. For FOO.BAR. the prefix length is 8, the
        // search in FOO.BAR finds the dot at 3, and the next prefix is FOO. with length 4; after
        // that it is empty.
        const size_t dot = std::string_view(candidate).substr(0, prefix - 1).rfind('.');
        prefix = dot == std::string_view::npos ? 0 : dot + 1;
    }
}

const TNamedObject* MacroCompiler::FindNamedObject(const std::string& name) const
{
    if (!NamedObjects)
        return nullptr;
    const auto it = NamedObjects->find(MacroUpper(name));
    return it == NamedObjects->end() ? nullptr : &it->second;
}

void MacroCompiler::DeclareVariable(const std::string& name, const std::string& typeName)
{
    // The search covers the enclosing scopes as well, so a local variable cannot take the name of
    // a global one. Parameters are added directly by ParameterGroups and can.
    if (FindScoped(name))
        Error("Variable <" + name + "> already defined");
    // A named object keeps meaning that object: a form's component fields.
    if (FindNamedObject(name))
        return;
    // Variables take slots above every temporary used so far, so that no
    // routine's temporaries share a slot with a variable.
    nextSlot_ = std::max(nextSlot_, highWater_);
    TIdentListItem item;
    item.Value = NewSlot();
    // From here on IsTemp refuses the slot, which keeps the optimisations from removing writes to
    // it.
    named_[size_t(item.Value)] = true;
    item.TypeName = typeName;
    names_.Add(scope_ + name, item);
}

void MacroCompiler::Expect(int32_t kind, const char* message)
{
    if (GetToken().Kind != kind)
        Error(message);
}

bool MacroCompiler::PeekIs(int32_t kind)
{
    return PeekToken().Kind == kind;
}

// ---- program and declarations --------------------------------------------------------------

void MacroCompiler::Compile(TStream& output)
{
    CompileProgram();
    // A label that is used but not placed is an error, such as a call to a forward routine that
    // got no body; so is one that is placed but not used. A label declared and then left alone
    // passes, both flags being false. Nothing has been written to the stream yet.
    for (const TLabel& label : labels_)
        if (label.Used != label.Placed)
            Error("Link Error");
    WriteProgram(output);
}

void MacroCompiler::CompileProgram()
{
    const int32_t start = NewLabel();
    // Routine bodies are emitted while the declarations are read, so execution begins with a jump
    // over them to the main block.
    Emit(opGoto, start, 0);
    const int32_t first = PeekToken().Kind;
    if (first == kwProgram || first == kwUnit) {
        GetToken();
        if (GetToken().Kind != tkIdentifier)
            Error("Program name expected");
        Expect(';', "Operator delimeter expected");
    }
    Declarations();
    PlaceLabel(start);
    // The main block's temporaries start above the slots used by the routines, so a call in the
    // middle of an expression leaves its partial results alone.
    nextSlot_ = highWater_;
    Block();
    // The token behind the closing END is taken without a check of its kind.
    GetToken();
    Emit(opStop, 0, 0);
}

void MacroCompiler::Declarations()
{
    for (;;) {
        const int32_t next = PeekToken().Kind;
        // The word is left for Block, which needs to see it.
        if (next == kwBegin || next == kwEnd)
            return;
        const TToken t = GetToken();
        switch (t.Kind) {
        case kwLabel:
            for (;;) {
                const TToken name = GetToken();
                if (name.Kind != tkIdentifier)
                    Error("Label name expected");
                if (labelNames_.Find(name.Text()))
                    Error("Label <" + name.Text() + "> already defined");
                TIdentListItem item;
                item.Value = NewLabel();
                labelNames_.Add(name.Text(), item);
                const int32_t separator = GetToken().Kind;
                if (separator == ';')
                    break;
                if (separator != ',')
                    Error("Comma or delimeter expected");
            }
            break;
        case kwVar: VarGroups(); break;
        case kwType:
            while (PeekIs(tkIdentifier)) {
                const std::string name = GetToken().Text();
                // A class and a record are compiled alike; the type name becomes the scope of its
                // members.
                if (GetToken().Kind != '=')
                    Error(name + " declaration  error");
                const int32_t kind = GetToken().Kind;
                if (kind != kwClass && kind != kwRecord)
                    Error("Only class declarations allowed");
                ClassBody(name);
            }
            break;
        case kwUses:
            for (;;) {
                // Unit names are read past and have no effect; the first token after a name that
                // is not a comma ends the list.
                GetToken();
                if (GetToken().Kind != ',')
                    break;
            }
            break;
        case kwInterface:
        case kwImplementation: break;
        case kwProcedure:
        // Procedures and functions follow the same path, and both get a result slot.
        case kwFunction: {
            bool isNew = false;
            const std::string key = RoutineHeader(isNew);
            RoutineBody(key);
            break;
        }
        default: Error("Error in declaration block");
        }
    }
}

// The type comes after the names, so these are gathered first and declared once the type is known.
// The type is a single token whose text is stored without being checked here.
void MacroCompiler::VarGroup()
{
    std::vector<std::string> group;
    for (;;) {
        const TToken name = GetToken();
        if (name.Kind != tkIdentifier)
            Error("Variable name expected");
        group.push_back(name.Text());
        const int32_t separator = GetToken().Kind;
        if (separator == ':')
            break;
        if (separator != ',')
            Error("Error in variable declaration block");
    }
    const std::string typeName = GetToken().Text();
    Expect(';', "Operator delimeter expected");
    for (const std::string& name : group)
        DeclareVariable(name, typeName);
}

void MacroCompiler::VarGroups()
{
    do {
        VarGroup();
    } while (PeekToken().Kind < 1000);
}

void MacroCompiler::ClassBody(const std::string& typeName)
{
    const std::string outer = scope_;
    // The scope is replaced, not extended. Fields are entered as TYPE.FIELD with one slot each,
    // and a method whose scope is TYPE.METHOD. finds them through FindScoped.
    scope_ = MacroUpper(typeName) + ".";
    if (PeekIs('(')) {
        GetToken();
        // The parent's name is required by the syntax but is not kept, so no members are taken
        // over from it.
        if (GetToken().Kind != tkIdentifier)
            Error("Parent name expected");
        Expect(')', ") Expected");
    }
    // A class without a body ends right here; the outer scope has to be restored on this way out
    // as well.
    if (PeekIs(';')) {
        GetToken();
        scope_ = outer;
        return;
    }
    for (;;) {
        const int32_t next = PeekToken().Kind;
        if (next == kwPrivate || next == kwPublic || next == kwProtected || next == kwPublished) {
            GetToken();
        } else if (next == tkIdentifier) {
            VarGroup();
        } else if (next == kwProcedure || next == kwFunction) {
            GetToken();
            bool isNew = false;
            RoutineHeader(isNew);
        } else if (next == kwProperty) {
            GetToken(); // the error is told on the line of the word at fault
            Error("Properties not implemented");
        } else if (next == kwEnd) {
            GetToken();
            Expect(';', "Operator delimeter expected");
            break;
        } else {
            // Constructors and the like have no place here; without this the
            // body would never end. Told on the line of the word at fault.
            GetToken();
            Error("Error in class declaration");
        }
    }
    scope_ = outer;
}

// Reads a routine's heading and returns the key under which it is stored. The first heading
// creates the label, the parameters and the result; a later one for the same name finds that entry
// and reuses it.
std::string MacroCompiler::RoutineHeader(bool& isNew)
{
    TToken t = GetToken();
    if (t.Kind != tkIdentifier)
        Error("Identifier expected");
    std::string name = t.Text();
    while (PeekIs('.')) {
        GetToken();
        t = GetToken();
        if (t.Kind != tkIdentifier)
            Error("Identifier expected");
        name += "." + t.Text();
    }
    std::string key;
    // The search reaches outward, so a heading that repeats the name of a routine in an enclosing
    // scope refers to that routine.
    const TIdentListItem* existing = FindScoped(name, &key);
    isNew = existing == nullptr;
    if (existing) {
        if (existing->Kind != 1)
            Error("Variable <" + name + "> already defined");
        // The header of a routine declared before (in a class body or as forward).
        if (PeekIs('('))
            ParameterGroups(false, key);
        Expect(';', "Operator delimeter expected");
    } else {
        key = MacroUpper(scope_ + name);
        TIdentListItem item;
        item.Kind = 1;
        item.Value = NewLabel();
        // Added before the parameters are read, because ParameterGroups looks the routine up by
        // this key to record them.
        names_.Add(key, item);
        if (PeekIs('('))
            ParameterGroups(true, key);
        if (PeekIs(':')) {
            GetToken();
            names_.Find(key)->TypeName = GetToken().Text();
        }
        nextSlot_ = std::max(nextSlot_, highWater_);
        TIdentListItem result;
        result.Value = NewSlot();
        named_[size_t(result.Value)] = true;
        // Inside the body the scope is the key and a dot, so the plain name RESULT leads to this
        // slot. ScriptCall looks up the same entry.
        names_.Add(key + ".RESULT", result);
        Expect(';', "Operator delimeter expected");
    }
    // At most two directives are accepted, as in "virtual; abstract;". They are read past and
    // change nothing in the code produced.
    for (int directives = 0; directives < 2; ++directives) {
        const int32_t next = PeekToken().Kind;
        if (next != kwVirtual && next != kwOverride && next != kwDynamic && next != kwAbstract && next != kwStdcall)
            break;
        GetToken();
        Expect(';', "Operator delimeter expected");
    }
    return key;
}

// Reads the bracketed parameter list. With declare false it only checks the syntax, and the names,
// kinds and slots from the first heading stay in force.
void MacroCompiler::ParameterGroups(bool declare, const std::string& key)
{
    GetToken(); // "("
    for (;;) {
        TToken t = GetToken();
        bool isVar = false;
        if (t.Kind == kwVar || t.Kind == kwConst) {
            // CONST is accepted but treated as passing by value; only VAR leads to a copy back
            // after the call.
            isVar = t.Kind == kwVar;
            t = GetToken();
        }
        if (t.Kind != tkIdentifier)
            Error("Method parameters declaration error");
        std::vector<std::string> group{t.Text()};
        int32_t separator = GetToken().Kind;
        while (separator == ',') {
            t = GetToken();
            if (t.Kind != tkIdentifier)
                Error("Method parameters declaration error");
            group.push_back(t.Text());
            separator = GetToken().Kind;
        }
        if (separator != ':')
            Error("Method declaration error");
        const std::string typeName = GetToken().Text();
        if (declare) {
            for (const std::string& name : group) {
                // Looked up again for each name, because the Add below changes the table in
                // between.
                TIdentListItem* routine = names_.Find(key);
                if (routine->ParamTotal >= MaxBoundArgs)
                    Error("Too many parameters (more than " + std::to_string(MaxBoundArgs) + ")");
                routine->ParamKinds[size_t(routine->ParamTotal)] = isVar ? 1 : 0;
                // The names are kept in order of declaration; ScriptCall joins each with the key
                // to find the slot its argument goes to.
                routine->ParamNames.push_back(MacroUpper(name));
                ++routine->ParamTotal;
                nextSlot_ = std::max(nextSlot_, highWater_);
                TIdentListItem parameter;
                parameter.Value = NewSlot();
                named_[size_t(parameter.Value)] = true;
                parameter.TypeName = typeName;
                if (!names_.Add(key + "." + name, parameter))
                    Error("Variable <" + name + "> already defined");
            }
        }
        separator = GetToken().Kind;
        if (separator == ')')
            return;
        if (separator != ';')
            Error(") expected");
    }
}

void MacroCompiler::RoutineBody(const std::string& key)
{
    // A forward heading leaves the label unplaced until the body is compiled.
    if (PeekIs(kwForward)) {
        GetToken();
        Expect(';', "Operator delimeter expected");
        return;
    }
    const std::string outer = scope_;
    scope_ = key + ".";
    // Nested routines are emitted here, ahead of the label, so a call enters behind their code.
    Declarations();
    const int32_t label = names_.Find(key)->Value;
    // Marked as used even if nobody calls the routine; otherwise the check in Compile would refuse
    // a placed label without a use.
    UseLabel(label);
    PlaceLabel(label);
    // A routine's temporaries lie above everything allocated so far, so a
    // call made in the middle of an expression keeps the caller's.
    nextSlot_ = highWater_;
    Block();
    Expect(';', "Operator delimeter expected");
    scope_ = outer;
    Emit(opReturn, 0, 0);
}

// ---- statements ----------------------------------------------------------------------------

void MacroCompiler::Block()
{
    const int32_t first = GetToken().Kind;
    // A lone END is an empty block, as in a unit without a main part.
    if (first == kwEnd)
        return;
    if (first != kwBegin)
        Error("BEGIN expected");
    Statements(false);
    if (GetToken().Kind != kwEnd)
        Error("END expected");
}

// Compiles statements up to the closing word, UNTIL for a REPEAT and END otherwise, and leaves
// that word to the caller.
void MacroCompiler::Statements(bool untilRepeat)
{
    for (;;) {
        int32_t next = PeekToken().Kind;
        if (next == tkEnd || next == (untilRepeat ? kwUntil : kwEnd))
            return;
        const bool placedLabel = Statement();
        next = PeekToken().Kind;
        if (next == ';') {
            GetToken();
            continue;
        }
        // The end of the source ends the statements too; the block says what is missing.
        if (placedLabel || next == kwEnd || next == kwUntil || next == tkEnd)
            continue;
        Error("Operator delimeter expected");
    }
}

MacroCompiler::TNest::TNest(MacroCompiler& c) : compiler(c)
{
    // Statement and Factor each hold one of these while they run, so blocks and brackets count
    // towards the same limit: 200 nested statements leave room for 56 nested factors.
    if (++compiler.nesting_ > MaxNesting)
        compiler.Error("Nesting too deep (more than " + std::to_string(MaxNesting) + " levels)");
}

// Compiles one statement and returns true if it was a label, after which no semicolon is needed.
bool MacroCompiler::Statement()
{
    const TNest nest(*this);
    const int32_t saved = nextSlot_;
    const TToken t = GetToken();
    bool placedLabel = false;
    switch (t.Kind) {
    case tkIdentifier: {
        const std::string name = NameReference(t.Text());
        // Copied at once, because names on the right-hand side may set selection_ anew.
        const TSelection selection = selection_;
        // The assignment sign arrives as two tokens. A colon not followed by '=' makes the name a
        // label.
        if (PeekIs(':')) {
            GetToken();
            if (PeekIs('=')) {
                GetToken();
                Assignment(name, selection);
            } else {
                const TIdentListItem* label = labelNames_.Find(name);
                if (!label)
                    Error("Label <" + name + "> not defined");
                PlaceLabel(label->Value);
                placedLabel = true;
            }
        } else {
            CallForm(name, true);
        }
        break;
    }
    case kwGoto: {
        const TToken name = GetToken();
        if (name.Kind != tkIdentifier)
            Error("Label name expected");
        const TIdentListItem* label = labelNames_.Find(name.Text());
        if (!label)
            Error("Label <" + name.Text() + "> not defined");
        Emit(opGoto, label->Value, 0);
        break;
    }
    case kwBegin:
        Statements(false);
        if (GetToken().Kind != kwEnd)
            Error("END expected");
        break;
    case kwIf: IfStatement(); break;
    case kwWhile: WhileStatement(); break;
    case kwRepeat: RepeatStatement(); break;
    case kwFor: ForStatement(); break;
    default: Error("Unknown identifier: " + t.Text());
    }
    // Temporaries live no longer than their statement, so the next one uses the same slots again.
    nextSlot_ = saved;
    return placedLabel;
}

void MacroCompiler::IfStatement()
{
    const int32_t condition = Expression();
    const int32_t otherwise = NewLabel();
    EmitJumpIfFalse(condition, otherwise);
    if (GetToken().Kind != kwThen)
        Error("THEN expected");
    Statement();
    // With no ELSE the false label goes right behind the THEN part. An ELSE after nested IFs is
    // taken by the innermost one, because that one looks for it first.
    const int32_t next = PeekToken().Kind;
    if (next == ';' || next == kwEnd) {
        PlaceLabel(otherwise);
        return;
    }
    if (GetToken().Kind != kwElse)
        Error("ELSE expected");
    const int32_t done = NewLabel();
    // Must come before the false label, or the THEN part would run on into the ELSE part.
    Emit(opGoto, done, 0);
    PlaceLabel(otherwise);
    Statement();
    PlaceLabel(done);
}

void MacroCompiler::WhileStatement()
{
    const int32_t top = NewLabel();
    // Placed ahead of the condition, so that it is computed again on every pass.
    PlaceLabel(top);
    const int32_t condition = Expression();
    const int32_t done = NewLabel();
    EmitJumpIfFalse(condition, done);
    if (GetToken().Kind != kwDo)
        Error("DO expected");
    Statement();
    Emit(opGoto, top, 0);
    PlaceLabel(done);
}

void MacroCompiler::RepeatStatement()
{
    const int32_t top = NewLabel();
    PlaceLabel(top);
    Statements(true);
    if (GetToken().Kind != kwUntil)
        Error("UNTIL Expected");
    const int32_t condition = Expression();
    // The loop goes back while the condition is false, so the body runs at least once.
    EmitJumpIfFalse(condition, top);
}

void MacroCompiler::ForStatement()
{
    const int32_t slot = CompileVarRef();
    Expect(':', "Colon expected");
    Expect('=', "= expected");
    const int32_t start = Expression();
    EmitMove(slot, start);
    // The word is taken here but checked only after DO, so a wrong one is reported once the end
    // expression has been read.
    const int32_t direction = GetToken().Kind;
    const int32_t top = NewLabel();
    PlaceLabel(top);
    // The end is read again on every pass, then compared with the counter.
    const int32_t end = Expression();
    if (GetToken().Kind != kwDo)
        Error("DO expected");
    if (direction != kwTo && direction != kwDownTo)
        Error("TO or DOWNTO expected");
    // The comparison gets a slot of its own, since writing it into the counter would destroy the
    // count. For i up to n, EmitOp makes one opLessEqual3 of i and n, and EmitJumpIfFalse turns it
    // into one opJumpIfNotLessEqual. As the test precedes the body, a start beyond the end runs it
    // zero times.
    const int32_t t = NewSlot();
    EmitOp(direction == kwTo ? opLessEqual : opGreaterEqual, t, slot, end);
    const int32_t done = NewLabel();
    EmitJumpIfFalse(t, done);
    Statement();
    Emit(direction == kwTo ? opIncGoto : opDecGoto, slot, top);
    PlaceLabel(done);
}

// Looks for the target in order: a script variable, a host variable, then a bound routine with
// _SET added to the name. The value is computed first in all three cases.
void MacroCompiler::Assignment(const std::string& name, const TSelection& selection)
{
    const int32_t saved = nextSlot_;
    const int32_t value = Expression();
    nextSlot_ = saved;
    const TIdentListItem* variable = FindScoped(name);
    if (variable && variable->Kind == 0) {
        EmitMove(variable->Value, value);
        return;
    }
    int32_t provider = 0, id = 0;
    if (FindVariable(name, Owner, provider, id)) {
        Emit(opSetHostVar, id, provider);
        // The slot to read the value from travels in the data word, since A and B already name the
        // host variable.
        EmitData(opHostVarData, value, 0);
        return;
    }
    const bool dotted = name.find('.') != std::string::npos;
    const int32_t setter = dotted ? FindBoundInClasses(name + "_SET") : FindBound(name + "_SET");
    if (setter < 0)
        Error("Variable <" + name + "> not defined");
    if (dotted)
        EmitSelection(selection);
    // This may be the very slot that holds the value. That works because a routine reads its
    // arguments before its result is written.
    const int32_t result = NewSlot();
    nextSlot_ = saved;
    // Takes effect only if the load is still the last instruction. When EmitSelection has emitted
    // something in between, the constant stays in its slot.
    const int32_t argument = ConstantInPlace(value);
    Emit(opCallBound, result, setter);
    EmitData(argument, 0, 0);
}

// ---- names, calls and arrays ----------------------------------------------------------------

std::string MacroCompiler::NameReference(const std::string& first)
{
    if (!PeekIs('.'))
        return first;
    std::string name = first;
    // What stands before the dot: a named object, or a variable of a registered class.
    if (const TNamedObject* object = FindNamedObject(first)) {
        selection_ = {true, false, int32_t(object->Object)};
        name = object->ClassName;
    } else if (const TIdentListItem* variable = FindScoped(first);
               variable && variable->Kind == 0 && IsClassRegistered(variable->TypeName)) {
        selection_ = {true, true, variable->Value};
        name = MacroUpper(variable->TypeName);
    } else {
        selection_ = {};
    }
    while (PeekIs('.')) {
        GetToken();
        const TToken part = GetToken();
        if (part.Kind != tkIdentifier)
            Error("Identifier expected");
        name += "." + part.Text();
    }
    return name;
}

// Returns the variable's own slot, not a copy, because the callers write to it: a FOR counter, or
// an argument for a var parameter.
int32_t MacroCompiler::CompileVarRef()
{
    const TToken name = GetToken();
    if (name.Kind != tkIdentifier)
        Error("Variable name expected");
    const TIdentListItem* variable = FindScoped(name.Text());
    if (!variable || variable->Kind != 0)
        Error("Variable <" + name.Text() + "> not defined");
    return variable->Value;
}

// Compiles a call by name, trying script routines first and bound ones after that. The returned
// slot holds the result.
int32_t MacroCompiler::CallForm(const std::string& name, bool statement)
{
    std::string key;
    if (const TIdentListItem* routine = FindScoped(name, &key)) {
        const int32_t result = ScriptCall(*routine, key);
        if (statement)
            return result;
        // The result slot belongs to the routine and is overwritten by its next call. In F(1) +
        // F(2) the first value has to be moved away before the second call.
        const int32_t t = NewSlot();
        Emit(opMove, t, result);
        return t;
    }
    // The object in front of the name, as it stood before the arguments
    // (which may name other objects).
    const TSelection selection = selection_;
    int32_t position = statement ? FindBoundInClasses(name + "_VET") : -1;
    if (position < 0)
        position = FindBoundInClasses(name);
    if (position < 0)
        Error("Unknown identifier: " + name);
    const TFunListItem& entry = *BoundAt(position);
    if (entry.ArgCount > 0 && !IsOpen(GetToken().Kind))
        Error("( expected");
    if (entry.IsProcedure && !statement)
        Error("Invalid procedure usage");
    const int32_t saved = nextSlot_;
    std::vector<int32_t> args, copies;
    for (int32_t i = 0; i < entry.ArgCount; ++i) {
        const uint8_t kind = entry.Kinds[size_t(i)];
        if (i > 0 && kind != pkAssigned && GetToken().Kind != ',')
            Error("Comma expected");
        copies.push_back(-1);
        switch (kind) {
        case pkValue: {
            const size_t before = code_.size();
            args.push_back(Expression());
            // A single instruction means the argument is just a constant or a copy of a variable.
            // 1 + 2 counts too, having been folded into one load. A constant is passed by its
            // register number; for a copy the index is noted for ReadArgumentsInPlace.
            if (code_.size() == before + 1) {
                args.back() = ConstantInPlace(args.back());
                copies.back() = CopyInto(args.back());
            }
            break;
        }
        case pkVar: args.push_back(CompileVarRef()); break;
        case pkOpenArray:
            // An open array that is the sole parameter may be written with or without square
            // brackets; among several parameters the brackets are needed to show where it ends.
            args.push_back(CompileArray(entry.ArgCount > 1 ? TListBrackets::Required : TListBrackets::Optional));
            break;
        // This argument stands behind the closing bracket, as x does in Name[i] := x. So no comma
        // is expected before it, and the closing bracket is read here and not at the end.
        case pkAssigned:
            if (!IsClose(GetToken().Kind))
                Error(") expected");
            Expect(':', "Colon expected");
            Expect('=', "= expected");
            args.push_back(Expression());
            break;
        default: Error("Unsupported parameter type");
        }
    }
    ReadArgumentsInPlace(args, copies);
    nextSlot_ = saved;
    EmitSelection(selection);
    const int32_t result = NewSlot();
    // Nobody reads a statement's result, so its slot is free again at once.
    if (statement)
        nextSlot_ = saved;
    Emit(opCallBound, result, position);
    // Arguments go three to a word, with 0 in places left over: 4 arguments make two words, the
    // second holding one argument. CallInto and OnlyComputesAfter count the words by the same
    // rule.
    for (size_t i = 0; i < args.size(); i += 3)
        EmitData(args[i], i + 1 < args.size() ? args[i + 1] : 0, i + 2 < args.size() ? args[i + 2] : 0);
    if (entry.ArgCount > 0 && entry.Kinds[size_t(entry.ArgCount - 1)] != pkAssigned && !IsClose(GetToken().Kind))
        Error(") expected");
    selection_ = selection;
    return result;
}

// Calls a script routine by writing the arguments straight into the slots of its parameters. A var
// parameter is copied in before the call and back out after it. Brackets may be omitted when there
// are no parameters.
int32_t MacroCompiler::ScriptCall(const TIdentListItem& routine, const std::string& key)
{
    if (routine.Kind != 1)
        Error("Variable Result not found for " + key);
    const bool bracket = IsOpen(PeekToken().Kind);
    if (routine.ParamTotal > 0 && !bracket)
        Error("( expected");
    if (bracket)
        GetToken();
    // Copy what the routine record holds: compiling the arguments may add names.
    const int32_t entry = routine.Value;
    const int32_t total = routine.ParamTotal;
    const auto kinds = routine.ParamKinds;
    const std::vector<std::string> parameterNames = routine.ParamNames;
    std::vector<std::pair<int32_t, int32_t>> copyBack; // caller's variable, parameter slot
    for (int32_t i = 0; i < total; ++i) {
        if (i > 0 && GetToken().Kind != ',')
            Error("Comma expected");
        const std::string parameterKey = key + "." + parameterNames[size_t(i)];
        const TIdentListItem* parameter = names_.Find(parameterKey);
        if (!parameter)
            Error("Procedure " + parameterKey + " not found");
        const int32_t parameterSlot = parameter->Value;
        if (kinds[size_t(i)]) {
            const int32_t variable = CompileVarRef();
            Emit(opMove, parameterSlot, variable);
            copyBack.emplace_back(variable, parameterSlot);
        } else {
            const int32_t value = Expression();
            // The instruction that computes the value is made to write into the parameter's slot
            // where that is possible.
            EmitMove(parameterSlot, value);
        }
    }
    if (bracket && !IsClose(GetToken().Kind))
        Error(") expected");
    const TIdentListItem* result = names_.Find(key + ".RESULT");
    if (!result)
        Error("Variable Result not found for " + key);
    const int32_t resultSlot = result->Value;
    Emit(opCall, entry, 0);
    // The copies back run in parameter order, so if one variable is passed twice it ends up with
    // the later parameter's value.
    for (const auto& [variable, parameterSlot] : copyBack)
        Emit(opMove, variable, parameterSlot);
    return resultSlot;
}

// Builds an array from a list of expressions and returns its slot. In the Constructor case the
// caller has already taken '[' and takes ']' itself.
int32_t MacroCompiler::CompileArray(TListBrackets brackets)
{
    bool bracketed = false;
    if (brackets == TListBrackets::Required) {
        const TToken t = GetToken();
        if (t.Kind != '[')
            Error("[ expected but " + t.Text() + " found");
    } else if (brackets == TListBrackets::Optional && PeekIs('[')) {
        GetToken();
        bracketed = true;
    }
    const int32_t array = NewSlot();
    std::vector<int32_t> elements;
    if (!IsClose(PeekToken().Kind)) {
        for (;;) {
            // The elements are all computed before the array is created, each in a slot that stays
            // occupied until then.
            elements.push_back(Expression());
            if (!PeekIs(','))
                break;
            GetToken();
        }
    }
    const int32_t count = int32_t(elements.size());
    Emit(opNewArray, array, count);
    const int32_t t = LoadConst(ScriptValue(count));
    // Element 0 holds the count and the values start at 1: for [7, 8] the entries are 2, 7, 8. The
    // index is in A, the value's slot in B, and the array's slot in the data word.
    Emit(opPutElement, 0, t);
    EmitData(0, array, 0);
    for (int32_t k = 1; k <= count; ++k) {
        Emit(opPutElement, k, elements[size_t(k - 1)]);
        EmitData(0, array, 0);
    }
    if (brackets == TListBrackets::Required) {
        const TToken t = GetToken();
        if (t.Kind != ']')
            Error("] expected but " + t.Text() + " found");
    } else if (bracketed && PeekIs(']')) {
        GetToken();
    }
    return array;
}

// ---- expressions ----------------------------------------------------------------------------

int32_t MacroCompiler::Expression()
{
    // Relations bind loosest and are not chained: after one comparison the next token is left to
    // the caller.
    const int32_t left = Simple();
    const int32_t next = PeekToken().Kind;
    if (!IsRelationStart(next))
        return left;
    GetToken();
    int32_t op = opEqual;
    if (next == '<') {
        const int32_t second = PeekToken().Kind;
        op = second == '>' ? opNotEqual : second == '=' ? opLessEqual : opLess;
        if (second == '>' || second == '=')
            GetToken();
    } else if (next == '>') {
        op = PeekIs('=') ? opGreaterEqual : opGreater;
        if (op == opGreaterEqual)
            GetToken();
    }
    // Has to be asked now, while the copy is still the last instruction; the right operand's code
    // comes behind it.
    const int32_t copy = CopyInto(left);
    const int32_t right = Simple();
    EmitOp(op, left, left, right, copy);
    return left;
}

// One level of left-associative operators: Next parses an operand, OpOf
// maps a token kind to its instruction (-1: none of this level's).
int32_t MacroCompiler::OperatorLevel(int32_t (MacroCompiler::*next)(), int32_t (*opOf)(int32_t))
{
    // The running result stays in left, which makes the level left-associative: 10 - 4 - 3 is
    // folded to 6 and then to 3. The operands' slots are not released here.
    const int32_t left = (this->*next)();
    for (;;) {
        const int32_t op = opOf(PeekToken().Kind);
        if (op < 0)
            return left;
        GetToken();
        const int32_t copy = CopyInto(left);
        const int32_t right = (this->*next)();
        EmitOp(op, left, left, right, copy);
    }
}

int32_t MacroCompiler::Simple()
{
    // As in Pascal, OR ranks with addition and AND with multiplication, both above the relations.
    // So x > 0 and y > 0 needs brackets, since 0 and y would be taken together first. Both
    // operands are computed; there is no early exit.
    return OperatorLevel(&MacroCompiler::Term, [](int32_t kind) {
        return kind == '+' ? opAdd : kind == '-' ? opSub : kind == kwOr ? opOr : kind == kwXor ? opXor : -1;
    });
}

int32_t MacroCompiler::Term()
{
    return OperatorLevel(&MacroCompiler::Factor, [](int32_t kind) {
        switch (kind) {
        // The casts give all returns one type, which a lambda without a declared return type
        // requires.
        case '*': return int32_t(opMul);
        case '/': return int32_t(opDivide);
        case kwAnd: return int32_t(opAnd);
        case kwShl: return int32_t(opShl);
        case kwShr: return int32_t(opShr);
        case kwDiv: return int32_t(opIntDiv);
        case kwMod: return int32_t(opMod);
        default: return -1;
        }
    });
}

int32_t MacroCompiler::StringConstant(std::string text)
{
    // The limit counts bytes of UTF-8, not characters.
    if (text.size() > MaxStringConstant)
        Error("String constant too long (more than " + std::to_string(MaxStringConstant) + " bytes)");
    return LoadConst(ScriptValue(std::move(text)));
}

// Compiles one operand and returns its slot. Values are loaded into a temporary, so that operators
// can overwrite it.
int32_t MacroCompiler::Factor()
{
    const TNest nest(*this);
    const TToken t = GetToken();
    switch (t.Kind) {
    case tkNumber: {
        const std::string whole = t.Text();
        if (PeekIs('.')) {
            GetToken();
            const TToken fraction = GetToken();
            if (fraction.Kind != tkNumber)
                Error("Real constant declaration error");
            // The tokenizer delivers 1.5 as three tokens, so the text is put together again before
            // it is converted.
            const std::string text = whole + "." + fraction.Text();
            double v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || end != text.data() + text.size())
                Error("Real constant declaration error");
            return LoadConst(ScriptValue(v));
        }
        int32_t v = 0;
        // The sign is a factor of its own, so the digits alone must fit an Integer: 2147483647
        // passes and 2147483648 is refused.
        auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), v);
        if (ec != std::errc() || end != whole.data() + whole.size())
            Error("'" + whole + "' is not a valid integer value");
        return LoadConst(ScriptValue(v));
    }
    case '$': {
        const TToken digits = GetToken();
        if (digits.Kind != tkNumber)
            Error("Hex constant declaration error");
        return LoadConst(ScriptValue(HexValue(digits.Text())));
    }
    case tkHexWord: return LoadConst(ScriptValue(HexValue(t.Text())));
    case tkString: {
        std::string text = t.Text();
        // Adjacent pieces join into one constant: 'ab'#67'd' gives abCd, as 67 is the code point
        // of C.
        for (;;) {
            const int32_t next = PeekToken().Kind;
            if (next == tkString) {
                text += GetToken().Text();
            } else if (next == '#') {
                GetToken();
                const TToken code = GetToken();
                if (code.Kind != tkNumber)
                    Error("String constant declaration error");
                int64_t n = 0;
                const std::string digits = code.Text();
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
                if (ec != std::errc() || end != digits.data() + digits.size() || !AppendCodePoint(text, n))
                    Error("String constant declaration error");
            } else {
                break;
            }
            // Tested after each piece, so the text cannot go on growing through a long run of
            // them.
            if (text.size() > MaxStringConstant)
                Error("String constant too long (more than " + std::to_string(MaxStringConstant) + " bytes)");
        }
        return StringConstant(std::move(text));
    }
    case '#': {
        const TToken code = GetToken();
        if (code.Kind != tkNumber)
            Error("String constant declaration error");
        int64_t n = 0;
        std::string text;
        const std::string digits = code.Text();
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size() || !AppendCodePoint(text, n))
            Error("String constant declaration error");
        return StringConstant(std::move(text));
    }
    case '(': {
        const int32_t inner = Expression();
        if (!IsClose(GetToken().Kind))
            Error(") expected");
        return inner;
    }
    case '+': return Factor();
    case '-': {
        const int32_t operand = Factor();
        // Works in place, which is right only because the operand is a temporary and not a
        // variable's own slot.
        Emit(opNegate, operand, 0);
        return operand;
    }
    case kwNot: {
        const int32_t operand = Factor();
        Emit(opNot, operand, 0);
        return operand;
    }
    case kwTrue: return LoadConst(ScriptValue(true));
    case kwFalse: return LoadConst(ScriptValue(false));
    // NIL is a Byte of value 0 and reaches the stream through the general case of WriteProgram.
    case kwNil: return LoadConst(ScriptValue::Int(TScriptKind::Byte, 0));
    case tkConst: {
        const ScriptValue* value = ConstAt(t.Value.AsInteger());
        return LoadConst(value ? *value : ScriptValue());
    }
    case '[': {
        const int32_t array = CompileArray(TListBrackets::Constructor);
        const TToken close = GetToken();
        if (close.Kind != ']')
            Error("] expected but " + close.Text() + " found");
        return array;
    }
    case tkIdentifier: {
        const std::string name = NameReference(t.Text());
        if (IsOpen(PeekToken().Kind))
            return CallForm(name, false);
        // Objects are tried before variables, in keeping with DeclareVariable, which declares
        // nothing for a name that is already an object.
        if (const TNamedObject* object = FindNamedObject(name))
            return LoadConst(ObjectToVariant(object->Object));
        if (const TIdentListItem* item = FindScoped(name)) {
            if (item->Kind != 0)
                Error("Invalid procedure usage");
            // A copy is made because operators write their result over the left operand. EmitOp,
            // EmitMove and ReadArgumentsInPlace take the copy out again where the variable can be
            // read directly.
            const int32_t slot = NewSlot();
            Emit(opMove, slot, item->Value);
            return slot;
        }
        int32_t provider = 0, id = 0;
        if (FindVariable(name, Owner, provider, id)) {
            const int32_t slot = NewSlot();
            Emit(opGetHostVar, id, provider);
            // For reading, the data word names the slot that receives the value; in Assignment the
            // same place names the slot it comes from.
            EmitData(opHostVarData, slot, 0);
            return slot;
        }
        // What is left is a routine called without brackets; CallForm reports the name if it knows
        // none.
        return CallForm(name, false);
    }
    default: return 0; // a stray token reads slot 0
    }
}

// ---- the program stream ----------------------------------------------------------------------

void MacroCompiler::WriteProgram(TStream& output)
{
    // The program is put together in memory and goes to output in one piece at the end. Its layout
    // is the constants, the label positions and the instructions, each part preceded by its count;
    // a reader has to follow the same order.
    TMemoryStream out;
    out.WriteInt32(int32_t(consts_.size()));
    for (const ScriptValue& value : consts_) {
        switch (value.Kind()) {
        case TScriptKind::Integer:
            out.WriteUInt8(ctInteger);
            out.WriteInt32(int32_t(value.IntBits()));
            break;
        case TScriptKind::Single:
        case TScriptKind::Double:
            // Single and Double share one tag and are both written as a double.
            out.WriteUInt8(ctDouble);
            out.WriteDouble(value.RealBits());
            break;
        case TScriptKind::String:
            if (value.StringRef().size() > MaxStringConstant)
                Error("String constant too long (more than " + std::to_string(MaxStringConstant) + " bytes)");
            out.WriteUInt8(ctString);
            out.WriteUInt8(uint8_t(value.StringRef().size()));
            out.WriteBuffer(value.StringRef().data(), int64_t(value.StringRef().size()));
            break;
        case TScriptKind::Boolean:
            out.WriteUInt8(ctBoolean);
            out.WriteUInt8(value.IntBits() ? 1 : 0);
            break;
        case TScriptKind::Array:
            Error("Unknown variable type during writing program");
        default:
            // The remaining kinds keep their exact type: a tag, the kind as a byte and the value
            // as 64 bits.
            out.WriteUInt8(ctTyped);
            out.WriteUInt8(uint8_t(value.Kind()));
            out.WriteInt64(value.IntBits());
            break;
        }
    }
    // Positions are indexes into the instruction list below and count data words as well.
    out.WriteInt32(int32_t(labels_.size()));
    for (const TLabel& label : labels_)
        out.WriteInt32(label.Position);
    out.WriteInt32(int32_t(code_.size()));
    // Data words are written like instructions, their first operand in the place of Op. Nothing in
    // the stream marks them, so a reader must know from the instruction before how many follow.
    for (const TMacroInstruction& instruction : code_) {
        out.WriteInt32(instruction.A);
        out.WriteInt32(instruction.B);
        out.WriteInt32(instruction.Op);
    }
    out.SaveToStream(output);
}

} // namespace orvane
