#pragma once
// The macro compiler: a one-pass recursive-descent parser of the macro
// language (a small Pascal dialect, UTF-8 source) that emits three-operand
// instructions for the register machine (MacroProgram) as it parses. All
// variables, parameters, results and temporaries live in numbered slots of
// one flat space; routines are entered through labels. There is no tree and
// no optimisation.

#include "macro/MacroErrors.h"
#include "macro/MacroOpcodes.h"
#include "macro/NameTables.h"
#include "platform/Stream.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Token kinds besides the single characters (their codes) and the keywords
// (1000 and above, NameTables' KeywordKind).
enum TTokenKind : int32_t {
    tkEnd = 0,
    tkIdentifier = 256,
    tkString = 257,
    tkNumber = 258,
    tkConst = 261,
    tkHexWord = 262,
};

enum TKeyword : int32_t {
    kwProgram = 1000, kwLabel = 1001, kwGoto = 1002, kwVar = 1003, kwBegin = 1004, kwEnd = 1005,
    kwAnd = 1006, kwOr = 1007, kwXor = 1008, kwNot = 1009, kwShl = 1010, kwShr = 1011, kwDiv = 1012,
    kwMod = 1013, kwTrue = 1014, kwFalse = 1015, kwIf = 1016, kwThen = 1017, kwElse = 1018,
    kwWhile = 1019, kwRepeat = 1020, kwUntil = 1021, kwFor = 1022, kwTo = 1023, kwDownTo = 1024,
    kwDo = 1025, kwNil = 1027, kwClass = 1033, kwType = 1034, kwUses = 1037, kwUnit = 1038,
    kwInterface = 1039, kwImplementation = 1040, kwProcedure = 1041, kwPrivate = 1042,
    kwPublic = 1043, kwProtected = 1044, kwPublished = 1045, kwFunction = 1046, kwConst = 1047,
    kwProperty = 1048, kwVirtual = 1049, kwOverride = 1050, kwDynamic = 1051, kwRecord = 1052,
    kwForward = 1053, kwAbstract = 1059, kwStdcall = 1069,
};

struct TToken {
    int32_t Kind = tkEnd;
    ScriptValue Value;
    // The value as compile errors quote it ("0" for a single character).
    std::string Text() const;
};

// An object a script may name: its class (upper case) and its id.
struct TNamedObject {
    std::string ClassName;
    THandle Object = 0;
};
// Upper-case script names; the first registration of a name stays.
using TNamedObjects = std::map<std::string, TNamedObject>;

class MacroCompiler {
public:
    // Source must outlive the compiler: it is read in place.
    explicit MacroCompiler(std::string_view source);

    // Set before Compile: the script component whose private variable
    // providers the compile sees, the named objects, and the stop hook
    // (polled once per token read, peeks too; the clock is read every
    // TokensPerClockRead tokens, a few microseconds of reading).
    static constexpr int32_t TokensPerClockRead = 64;
    const void* Owner = nullptr;
    const TNamedObjects* NamedObjects = nullptr;
    TMacroStopPoll Stop{TokensPerClockRead};

    // Compiles the whole source and writes the program stream to Output.
    // Every error raises ECompilerError (or EMacroStopped) and writes nothing.
    void Compile(TStream& output);
    // The source line of each instruction written, in order.
    const std::vector<int32_t>& Lines() const noexcept { return lines_; }
    std::vector<int32_t> TakeLines() noexcept { return std::move(lines_); }
    // The declared names (variables, routines, parameters, results).
    const TIdentList& Names() const noexcept { return names_; }
    // The declared names handed over, at the end of a compile.
    TIdentList TakeNames() noexcept { return std::move(names_); }

    // The tokenizer.
    TToken GetToken();
    TToken PeekToken();
    [[noreturn]] void Error(const std::string& message) const;
    int32_t CurrentLine() const noexcept { return line_; }

private:
    struct TLabel {
        bool Used = false;
        bool Placed = false;
        int32_t Position = 0;
    };
    struct TSelection {
        bool Set = false;
        bool FromVariable = false;
        int32_t Value = 0; // an object id, or the slot holding the object
    };

    unsigned char ReadChar() noexcept;
    void StepBack() noexcept;

    // Emission.
    int32_t Emit(int32_t op, int32_t a, int32_t b);
    void EmitData(int32_t first, int32_t a, int32_t b);
    // Dest := Left op Right, in as few instructions as the operands allow:
    // a temporary that the instruction just before only filled with a
    // variable or a constant is read where its value came from, and the
    // three-operand forms save the copy of the left value.
    // LeftCopy: where the copy of a variable into Left was written (-1: none);
    // when the right operand's code between cannot change that variable, the
    // variable is read in place.
    void EmitOp(int32_t op, int32_t dest, int32_t left, int32_t right, int32_t leftCopy = -1);
    // The position of the instruction just written when it copied a variable
    // into the temporary Slot, else -1.
    int32_t CopyInto(int32_t slot) const noexcept;
    // A value argument the instruction just before only loaded with a
    // constant into the temporary Slot: that load is taken back and the
    // call reads the constant's register instead (constants never change,
    // so reading them at the call is reading them where they were loaded).
    // Slot itself when that cannot be done.
    int32_t ConstantInPlace(int32_t slot);
    // Value arguments that are copies of variables (Copies: the copy's
    // position, else -1) read the variable in place where nothing after the
    // copy can change it.
    // The code after position At only computes (no call, no jump, no label,
    // no data word) and writes neither Variable nor its Copy.
    bool OnlyComputesAfter(int32_t at, int32_t variable, int32_t copy) const noexcept;
    void ReadArgumentsInPlace(std::vector<int32_t>& args, const std::vector<int32_t>& copies);
    // The position of the call of a routine without var parameters just
    // written (its data words last) when it gave its result to the
    // temporary Slot, else -1.
    int32_t CallInto(int32_t slot) const noexcept;
    // Dest := Src; a temporary the instruction just before computed is
    // computed into Dest instead.
    void EmitMove(int32_t dest, int32_t src);
    // Goes to Label when Condition is false; a comparison computed just
    // before becomes a compare-and-branch.
    void EmitJumpIfFalse(int32_t condition, int32_t label);
    // Whether the last instruction may be changed or taken back: it is no
    // data word and no label points past it.
    bool CanReplaceLast() const noexcept;
    // Takes out the instruction at At (no label may lie past it).
    void EraseInstruction(int32_t at);
    void DropLast();
    // A slot no name holds: an expression's temporary, read once.
    bool IsTemp(int32_t slot) const noexcept;
    int32_t NewLabel();
    void UseLabel(int32_t label);
    void PlaceLabel(int32_t label);
    int32_t NewSlot();
    int32_t AddConst(const ScriptValue& value);
    int32_t LoadConst(const ScriptValue& value);
    void EmitSelection(const TSelection& selection);

    // Names.
    const TIdentListItem* FindScoped(const std::string& name, std::string* key = nullptr) const;
    const TNamedObject* FindNamedObject(const std::string& name) const;
    void DeclareVariable(const std::string& name, const std::string& typeName);
    void Expect(int32_t kind, const char* message);
    bool PeekIs(int32_t kind);

    // Grammar.
    void CompileProgram();
    void Declarations();
    void VarGroup();
    void VarGroups();
    void ClassBody(const std::string& typeName);
    std::string RoutineHeader(bool& isNew);
    void ParameterGroups(bool declare, const std::string& key);
    void RoutineBody(const std::string& key);
    void Block();
    void Statements(bool untilRepeat);
    bool Statement();
    void IfStatement();
    void WhileStatement();
    void RepeatStatement();
    void ForStatement();
    void Assignment(const std::string& name, const TSelection& selection);
    std::string NameReference(const std::string& first);
    int32_t Expression();
    int32_t OperatorLevel(int32_t (MacroCompiler::*next)(), int32_t (*opOf)(int32_t));
    int32_t Simple();
    int32_t Term();
    int32_t Factor();
    int32_t CallForm(const std::string& name, bool statement);
    int32_t ScriptCall(const TIdentListItem& routine, const std::string& key);
    int32_t CompileVarRef();
    enum class TListBrackets { Constructor, Required, Optional };
    int32_t CompileArray(TListBrackets brackets);
    int32_t StringConstant(std::string text);
    void WriteProgram(TStream& output);

    std::string_view source_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    bool dollar_ = false;
    // The token PeekToken read last, and where it starts and ends: the
    // GetToken that follows takes it instead of reading it again.
    struct TPeeked {
        size_t From = size_t(-1);
        int32_t FromLine = 0;
        size_t To = 0;
        int32_t ToLine = 0;
        bool Dollar = false;
        TToken Token;
    } peeked_;
    TToken ReadToken();

    std::string scope_;
    int32_t nextSlot_ = 0;
    int32_t highWater_ = 0;
    TIdentList labelNames_;
    TIdentList names_;
    std::vector<ScriptValue> consts_;
    std::vector<TLabel> labels_;
    std::vector<TMacroInstruction> code_;
    std::vector<int32_t> lines_;
    // Which instructions written are data words.
    std::vector<bool> data_;
    // The furthest position a label was placed at.
    int32_t barrier_ = -1;
    // Slots of variables, parameters and results.
    std::vector<bool> named_ = std::vector<bool>(size_t(MacroSlotCount), false);
    TSelection selection_;
    int32_t nesting_ = 0;
    struct TNest {
        explicit TNest(MacroCompiler& c);
        ~TNest() { --compiler.nesting_; }
        MacroCompiler& compiler;
    };
};

} // namespace orvane
