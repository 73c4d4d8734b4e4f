// The register machine and the loader of program streams.

#include "tests/macro/MacroTestSupport.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// A program stream made by hand.
struct TProgramBytes {
    // The layout the tests write by hand: the number of constants, each as a type byte and its
    // value; the number of labels and their target instructions; then the number of instructions
    // and the instructions themselves. The counts are 32-bit integers, and nothing separates the
    // parts, so one wrong count shifts all that follows.
    TMemoryStream Bytes;
    TProgramBytes& Int(int32_t v)
    {
        Bytes.WriteInt32(v);
        return *this;
    }
    TProgramBytes& Byte(uint8_t v)
    {
        Bytes.WriteUInt8(v);
        return *this;
    }
    // Writes the count itself, so callers must not. The operator goes last, after both operands; a
    // data word that follows an instruction is written as the same three integers.
    TProgramBytes& Code(std::initializer_list<TMacroInstruction> code)
    {
        Int(int32_t(code.size()));
        for (const TMacroInstruction& in : code)
            Int(in.A).Int(in.B).Int(in.Op);
        return *this;
    }
};

std::string LoadError(TProgramBytes& p)
{
    // Writing left the position at the end, so the stream is rewound before the loader reads it.
    // The program is only loaded here, never run. Errors of other types pass through and fail the
    // test.
    p.Bytes.Seek(0, TSeekOrigin::soBeginning);
    try {
        MacroProgram program(p.Bytes);
    } catch (const ECompilerError& e) {
        return e.what();
    }
    return {};
}

TEST(MacroProgram, LoadsWhatTheCompilerWrites)
{
    TProgramBytes p;
    // Constants 0 and 1: an Integer is four bytes after its type, a Double its eight raw bytes.
    p.Int(3).Byte(ctInteger).Int(7).Byte(ctDouble);
    const double half = 0.5;
    p.Bytes.WriteBuffer(&half, 8);
    // A String is a length byte and then its characters, here 2 and "hi".
    p.Byte(ctString).Byte(2).Byte('h').Byte('i');
    // One label, leading to instruction 3, the opStop. No instruction jumps to it; it is there to
    // be read.
    p.Int(1).Int(3);
    // opLoadConst takes the slot in A and the constant's index in B.
    p.Code({{0, 0, opLoadConst}, {1, 1, opLoadConst}, {2, 2, opLoadConst}, {0, 0, opStop}});
    p.Bytes.Seek(0, TSeekOrigin::soBeginning);
    MacroProgram program(p.Bytes);
    program.Run();
    EXPECT_TRUE(program.Slot(0).StrictEquals(ScriptValue(7)));
    EXPECT_TRUE(program.Slot(1).StrictEquals(ScriptValue(0.5)));
    EXPECT_TRUE(program.Slot(2).StrictEquals(ScriptValue("hi")));
}

// `var a: Integer; begin a := 7 end.` as a compiler that makes no shortcut
// writes it: the jump over the (empty) declarations, the constant into a
// temporary, the move into the variable. The compiler here writes fewer
// instructions; a stream of the longer form still loads and runs the same.
TEST(MacroProgram, TheLongerFormOfAnAssignmentStillLoadsAndRuns)
{
    TProgramBytes p;
    p.Int(1).Byte(ctInteger).Int(7);
    p.Int(1).Int(1); // label 0 at instruction 1
    // opGoto names label 0, not an instruction; the label leads to instruction 1. There constant 0
    // goes to slot 1, and opMove copies slot 1 to slot 0, the variable.
    p.Code({{0, 0, opGoto}, {1, 0, opLoadConst}, {0, 1, opMove}, {0, 0, opStop}});
    p.Bytes.Seek(0, TSeekOrigin::soBeginning);
    MacroProgram program(p.Bytes);
    program.Run();
    EXPECT_TRUE(program.Slot(0).StrictEquals(ScriptValue(7)));

    TMacroRun compiled("var a: Integer; begin a := 7 end.");
    EXPECT_TRUE(compiled.Var("A").StrictEquals(program.Slot(0)));
    // The stream above has four instructions, so the compiled program may have three at most.
    EXPECT_LT(compiled.Program().InstructionCount(), program.InstructionCount());
}

TEST(MacroProgram, DamagedStreamsAreRefused)
{
    // Wraps code in an otherwise valid stream with one Integer constant and one label. A case then
    // fails for its code or its label target alone: constant 0, register 1001 and label 0 exist,
    // while constant 1, register 1002 and label 1 do not.
    const auto program = [](std::initializer_list<TMacroInstruction> code, int32_t labelTarget = 0) {
        auto p = std::make_unique<TProgramBytes>();
        p->Int(1).Byte(ctInteger).Int(1).Int(1).Int(labelTarget).Code(code);
        return p;
    };
    // The unique_ptr makes a case move-only, which is why the cases are pushed one by one instead
    // of listed in the vector's initializer.
    struct TCase {
        std::unique_ptr<TProgramBytes> Bytes;
        const char* Message;
    };
    std::vector<TCase> cases;
    // An empty stream fails at the very first count.
    cases.push_back({std::make_unique<TProgramBytes>(), "Unknown reader type"});
    {
        auto p = std::make_unique<TProgramBytes>();
        // 9 is no type of constant; the zeros after it are never reached as counts.
        p->Int(1).Byte(9).Int(0).Int(0).Int(0);
        cases.push_back({std::move(p), "Unknown reader type"});
    }
    {
        auto p = std::make_unique<TProgramBytes>();
        // A million constants are announced but one is there, so reading must stop with an error
        // where the bytes run out.
        p->Int(1000000).Byte(ctInteger).Int(1);
        cases.push_back({std::move(p), "Unknown reader type"});
    }
    {
        auto p = std::make_unique<TProgramBytes>();
        // The length byte promises 200 characters and one follows.
        p->Int(1).Byte(ctString).Byte(200).Byte('x');
        cases.push_back({std::move(p), "Unknown reader type"});
    }
    {
        auto p = std::make_unique<TProgramBytes>();
        p->Int(0).Int(-1);
        cases.push_back({std::move(p), "Invalid opcode"});
    }
    {
        auto p = std::make_unique<TProgramBytes>();
        // Five instructions are announced, but only a single integer follows the count.
        p->Int(0).Int(0).Int(5).Int(0);
        cases.push_back({std::move(p), "Invalid opcode"});
    }
    cases.push_back({program({{0, 0, 21}}), "Invalid opcode"});
    cases.push_back({program({{0, 0, 99}}), "Invalid opcode"});
    cases.push_back({program({{0, 0, -1}}), "Invalid opcode"});
    // Slots end at 1000. Number 1001 is the first constant where a register is allowed, but opMove
    // takes slots only.
    cases.push_back({program({{1001, 0, opMove}}), "Invalid opcode"});
    cases.push_back({program({{0, -1, opAdd}}), "Invalid opcode"});
    cases.push_back({program({{0, 1, opLoadConst}}), "Invalid opcode"});
    cases.push_back({program({{1, 0, opGoto}}), "Invalid opcode"});
    // The program has one instruction. A target of 1, just past the end, would be accepted, as
    // RunningOffTheEndStops shows; 2 is too far.
    cases.push_back({program({{0, 0, opStop}}, 2), "Invalid opcode"});
    cases.push_back({program({{0, 0, opStop}}, -1), "Invalid opcode"});
    cases.push_back({program({{0, 1 << 30, opCallBound}}), "Invalid opcode"});
    cases.push_back({program({{0, 1001, opNewArray}}), "Invalid opcode"});
    cases.push_back({program({{0, -1, opNewArray}}), "Invalid opcode"});
    // opPutElement needs a data word after it, and here the program ends first. In the next case
    // the word is there but names slot 2000.
    cases.push_back({program({{0, 0, opPutElement}}), "Invalid opcode"});
    cases.push_back({program({{0, 0, opPutElement}, {2000, 0, 0}}), "Invalid opcode"});
    cases.push_back({program({{1, 0, opGetHostVar}}), "Invalid opcode"});
    // The register forms: results go to slots, registers name a slot or one of
    // the constants (here one), jumps a label.
    cases.push_back({program({{0, MacroPackRegisters(0, 1002), opAdd3}}), "Invalid opcode"});
    cases.push_back({program({{0, MacroPackRegisters(1002, 0), opLess3}}), "Invalid opcode"});
    // Both sources are valid here; the result is refused because 1001 is a constant and must not
    // be written.
    cases.push_back({program({{1001, MacroPackRegisters(0, 1001), opMul3}}), "Invalid opcode"});
    cases.push_back({program({{-1, 0, opMod3}}), "Invalid opcode"});
    // The compare-and-jump forms are the other way round: the registers are packed in A and the
    // label is in B. The next case has good registers and a label that does not exist.
    cases.push_back({program({{MacroPackRegisters(0, 1002), 0, opJumpIfNotLess}}), "Invalid opcode"});
    cases.push_back({program({{MacroPackRegisters(0, 1001), 1, opJumpIfNotGreaterEqual}}), "Invalid opcode"});
    cases.push_back({program({{1001, 0, opIncGoto}}), "Invalid opcode"});
    cases.push_back({program({{0, -1, opDecGoto}}), "Invalid opcode"});
    // A label may not lead into a data word.
    cases.push_back({program({{0, 0, opPutElement}, {0, 0, 0}, {0, 0, opStop}}, 1), "Invalid opcode"});
    // A bound call's value argument may name a constant (here one), never
    // past them; a var argument names a slot, as it is written back.
    RegisterProcedure("TestLoadValueAndVar", nullptr, {pkValue, pkVar});
    const int32_t valueAndVar = FindBound("TestLoadValueAndVar");
    // A data word carries the first argument in Op, the second in A and the third in B. So 1002 is
    // the value argument here, one past the only constant.
    cases.push_back({program({{0, valueAndVar, opCallBound}, {0, 0, 1002}}), "Invalid opcode"});
    cases.push_back({program({{0, valueAndVar, opCallBound}, {0, 0, -1}}), "Invalid opcode"});
    // The second argument is the var one, so it cannot be constant 1001. In the next case the
    // call's own A, the slot for the result, is 1001 and is refused likewise.
    cases.push_back({program({{0, valueAndVar, opCallBound}, {1001, 0, 1001}}), "Invalid opcode"});
    cases.push_back({program({{1001, valueAndVar, opCallBound}, {0, 0, 1001}}), "Invalid opcode"});
    // The same call with valid operands loads, which shows that the cases before it fail for the
    // operand they change and not for the routine.
    cases.push_back({program({{0, valueAndVar, opCallBound}, {0, 0, 1001}}), ""});
    for (TCase& c : cases)
        EXPECT_EQ(LoadError(*c.Bytes), c.Message);
}

// Constants read as registers; they stay what they are whatever runs.
TEST(MacroProgram, RegisterFormsReadConstantsAndWriteOnlySlots)
{
    TProgramBytes p;
    p.Int(2).Byte(ctInteger).Int(20).Byte(ctString).Byte(1).Byte('x');
    // Label 0 leads to instruction 6, the opDecGoto, and label 1 to instruction 7, the opStop.
    p.Int(2).Int(6).Int(7);
    // Registers from 1001 on are constants: 1001 is 20 and 1002 is 'x'. The failed comparison
    // skips instruction 5, so slot 3 is never raised.
    p.Code({{0, MacroPackRegisters(1001, 1001), opAdd3},       // slot 0 := 40
            {1, MacroPackRegisters(1002, 1002), opAdd3},       // slot 1 := 'xx'
            {1, MacroPackRegisters(1, 1002), opAdd3},          // slot 1 := 'xxx'
            {2, MacroPackRegisters(0, 1001), opSub3},          // slot 2 := 20
            {MacroPackRegisters(2, 1001), 0, opJumpIfNotLess}, // 20 < 20 fails: on to label 0
            {3, 0, opIncGoto},                                 // passed over
            {4, 1, opDecGoto},
            {0, 0, opStop}});
    p.Bytes.Seek(0, TSeekOrigin::soBeginning);
    MacroProgram program(p.Bytes);
    program.Run();
    // The second run starts from the slots the first one left. Slots 0 to 2 are worked out again
    // from the constants and come out the same, while slot 4 is lowered once a run and ends at -2.
    program.Run();
    EXPECT_TRUE(program.Slot(0).StrictEquals(ScriptValue(40)));
    EXPECT_TRUE(program.Slot(1).StrictEquals(ScriptValue("xxx")));
    EXPECT_TRUE(program.Slot(2).StrictEquals(ScriptValue(20)));
    EXPECT_TRUE(program.Slot(3).StrictEquals(ScriptValue(0)));
    EXPECT_TRUE(program.Slot(4).StrictEquals(ScriptValue(-2)));
    EXPECT_TRUE(program.Constant(1).StrictEquals(ScriptValue("x")));
    EXPECT_THROW(program.Slot(MacroSlotCount), std::out_of_range);
}

TEST(MacroProgram, RunningOffTheEndStops)
{
    TProgramBytes p;
    // No constants, and one label whose target, 1, equals the number of instructions.
    p.Int(0).Int(1).Int(1).Code({{0, 0, opInc}});
    p.Bytes.Seek(0, TSeekOrigin::soBeginning);
    MacroProgram program(p.Bytes);
    program.Run();
    // Starting at the end runs nothing. The one increment comes from Run before it, so slot 0
    // stays at 1.
    program.RunFrom(program.LabelTarget(0));
    EXPECT_EQ(program.Slot(0).AsInteger(), 1);
}

TEST(MacroProgram, ComparisonsAndHints)
{
    TMacroRun run("var a, b, c: Boolean; x: Double; i: Integer;\n"
                  "begin\n"
                  "  x := 1.0;\n"
                  "  a := 1 < 1.5;\n"
                  "  for i := 1 to 3 do\n"
                  "    b := 1 = x;\n"
                  "  c := 1 <> 1.5\n"
                  "end.");
    EXPECT_TRUE(run.Var("A").StrictEquals(ScriptValue(true)));
    // Equality is strict about kinds: Integer 1 is not equal to Double 1.0, though < compares the
    // two kinds by value.
    EXPECT_TRUE(run.Var("B").StrictEquals(ScriptValue(false)));
    EXPECT_TRUE(run.Var("C").StrictEquals(ScriptValue(true)));
    ASSERT_EQ(run.Program().Hints().size(), 1u);
    const TMacroHint& hint = run.Program().Hints()[0];
    EXPECT_EQ(hint.Line, 6);
    EXPECT_EQ(hint.Left, TScriptKind::Integer);
    EXPECT_EQ(hint.Right, TScriptKind::Double);
    EXPECT_EQ(hint.Message, "compare with a value of the same kind");
    run.Runner().Run();
    EXPECT_EQ(run.Program().Hints().size(), 1u);
}

TEST(MacroProgram, RunErrorsCarryTheLine)
{
    struct TCase {
        const char* Source;
        int Line;
        const char* Message;
    } cases[] = {
        {"var s: String;\nbegin\n  s := 'abc';\n  s := s + 1\nend.", 4,
         "Could not convert variant of type (String) into type (Integer)"},
        {"var x: Integer;\nbegin\n x := 1 div 0 end.", 3, "Division by zero"},
        {"var x: Integer;\nbegin x := 0;\n if 'maybe' then x := 1 end.", 3,
         "Could not convert variant of type (String) into type (Boolean)"},
        {"procedure P; begin P end;\nbegin\n P end.", 1, "Stack overflow"},
    };
    for (const TCase& c : cases) {
        // Reset for each case, so a line left from the case before cannot pass for this one's.
        int line = 0;
        EXPECT_EQ(RunError(c.Source, &line), c.Message) << c.Source;
        EXPECT_EQ(line, c.Line) << c.Source;
    }
}

TEST(MacroProgram, IncrementingAStringThatIsNoNumberFails)
{
    // The For loop's increment meets the String the body stored.
    EXPECT_EQ(RunError("var i: Variant; begin for i := 1 to 2 do i := 'x' end."),
              "Could not convert variant of type (String) into type (Integer)");
}

TEST(MacroProgram, SlotsKeepTheirValuesBetweenRuns)
{
    // The first run happens in the constructor. As n starts at 0, that run and the two below make
    // 3.
    TMacroRun run("var n: Integer; begin n := n + 1 end.");
    run.Runner().Run();
    run.Runner().Run();
    EXPECT_EQ(run.Var("N").AsInteger(), 3);
}

// A bound routine may register others while it runs (a binding loading its
// names on first use): the table grows under the call, and the var
// argument still comes back.
TEST(MacroProgram, ARoutineThatRegistersOthersStillReturnsItsVarArgument)
{
    // Static because the routine stays registered after the test and a captureless lambda can use
    // it. It keeps counting, so each call registers new names, the first one TestGrown0 to
    // TestGrown511.
    static int made = 0;
    RegisterProcedure(
        "TestGrowTable",
        [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) {
            for (int i = 0; i < 512; ++i, ++made)
                RegisterProcedure("TestGrown" + std::to_string(made), nullptr, {pkValue});
            // Set after the table has grown, so the call must not depend on where its entry was
            // before.
            args[0] = ScriptValue(int32_t(42));
        },
        {pkVar});
    TMacroRun run("var n: Integer; begin n := 1; TestGrowTable(n) end.");
    EXPECT_EQ(run.Var("N").AsInteger(), 42);
    EXPECT_GE(FindBound("TestGrown511"), 0);
}

TEST(MacroProgram, BoundCallsReadThreeArgumentsAWord)
{
    static std::vector<int32_t> seen;
    const BoundRoutine record = [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) {
        // Arguments that were not passed are empty, so one body serves both routines: it stops at
        // the fourth place for TestThree and at the limit for TestFour.
        for (int i = 0; i < 4 && !args[size_t(i)].IsEmpty(); ++i)
            seen.push_back(args[size_t(i)].AsInteger());
    };
    RegisterProcedure("TestThree", record, {pkValue, pkValue, pkValue});
    RegisterProcedure("TestFour", record, {pkValue, pkValue, pkValue, pkValue});
    TMacroRun run("begin TestThree(1, 2, 3); TestFour(4, 5, 6, 7) end.");
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    MacroProgram& p = run.Program();
    // -1 stands for not found; the assertions below end the test before such a value is used as an
    // index.
    int three = -1, four = -1;
    for (int i = 0; i < p.InstructionCount(); ++i) {
        if (p.Instruction(i).Op == opCallBound && p.Instruction(i).B == FindBound("TestThree"))
            three = i;
        if (p.Instruction(i).Op == opCallBound && p.Instruction(i).B == FindBound("TestFour"))
            four = i;
    }
    ASSERT_GE(three, 0);
    ASSERT_GE(four, 0);
    EXPECT_EQ(four, three + 2); // one data word, then the next call (its constants read in place)
    EXPECT_EQ(p.Instruction(four + 3).Op, opStop);      // two data words
}

// A routine's constant arguments are read where the program keeps them:
// no load per call, the same values, and a constant stays what it is
// whatever the routine does with its argument array.
TEST(MacroProgram, ConstantArgumentsAreReadInPlace)
{
    static std::vector<std::string> seen;
    seen.clear();
    RegisterProcedure("TestSeeArgs",
                      [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) {
                          for (int i = 0; i < 4; ++i) {
                              seen.push_back(std::string(ScriptKindName(args[size_t(i)].Kind())) + " "
                                             + args[size_t(i)].AsString());
                              // Overwrites each argument after noting it. The loop's second pass
                              // must still see 5, 'text' and 7, or the change has reached a
                              // constant or the variable.
                              args[size_t(i)] = ScriptValue("changed");
                          }
                      },
                      {pkValue, pkValue, pkValue, pkValue});
    TMacroRun run("var i, x: Integer;\n"
                  "begin\n"
                  "  x := 7;\n"
                  "  for i := 1 to 2 do TestSeeArgs(5, 'text', x, x + 2.5)\n"
                  "end.");
    // The fourth argument is 7 + 2.5, a Double, worked out anew in each pass.
    const std::vector<std::string> pass = {"Integer 5", "String text", "Integer 7", "Double 9.5"};
    std::vector<std::string> twice = pass;
    twice.insert(twice.end(), pass.begin(), pass.end());
    EXPECT_EQ(seen, twice);
    MacroProgram& p = run.Program();
    for (int i = 0; i < p.InstructionCount(); ++i) {
        const TMacroInstruction& in = p.Instruction(i);
        if (in.Op != opCallBound || in.B != FindBound("TestSeeArgs"))
            continue;
        // The word after the call holds the first three arguments in the order Op, A, B. A number
        // from MacroSlotCount up means a constant, and subtracting MacroSlotCount gives its index.
        const TMacroInstruction& words = p.Instruction(i + 1);
        EXPECT_TRUE(p.Instruction(i - 1).Op != opLoadConst) << "the constants are not loaded before the call";
        ASSERT_GE(words.Op, MacroSlotCount);
        ASSERT_GE(words.A, MacroSlotCount);
        EXPECT_TRUE(p.Constant(words.Op - MacroSlotCount).StrictEquals(ScriptValue(5)));
        EXPECT_TRUE(p.Constant(words.A - MacroSlotCount).StrictEquals(ScriptValue("text")));
        EXPECT_LT(words.B, MacroSlotCount) << "a variable is read from its slot";
    }
}

// A routine's result goes straight to the variable it is assigned to: the
// variable may be one of the arguments, and a call that fails leaves it as
// it was.
TEST(MacroProgram, AResultAssignedToAVariableChangesItOnlyWhenTheCallSucceeds)
{
    RegisterFunction("TestHalf",
                     [](THandle, const std::string&, TScriptArgs& args, ScriptValue& result) {
                         // Throws before the result is touched, so a failing call has nothing to
                         // hand back.
                         if (args[0].AsInteger() % 2 != 0)
                             throw std::runtime_error("odd");
                         result = ScriptValue(args[0].AsInteger() / 2);
                     },
                     {pkValue});
    // x is both argument and target: 12 becomes 6. y is then 6 / 2 + 1 = 4.
    TMacroRun run("var x, y: Integer; begin x := 12; x := TestHalf(x); y := TestHalf(x) + 1 end.");
    EXPECT_EQ(run.Var("X").AsInteger(), 6);
    EXPECT_EQ(run.Var("Y").AsInteger(), 4);
    // The false keeps the constructor from running the macro, so that the error can be caught
    // around Run below.
    TMacroRun failing("var x: Integer;\nbegin\n  x := 6;\n  x := TestHalf(x);\n  x := TestHalf(x)\nend.",
                      false);
    int line = 0;
    try {
        failing.Runner().Run();
        ADD_FAILURE() << "no error";
    } catch (const EMacroRunError& e) {
        EXPECT_STREQ(e.what(), "odd");
        line = e.Line();
    }
    EXPECT_EQ(line, 5);
    EXPECT_EQ(failing.Var("X").AsInteger(), 3);
}

// The registered lambdas capture nothing, so they reach the runner through this pointer. It is
// null outside RunFiring, so a routine that fires a handler needs a macro started there.
MacroRunner* firing = nullptr;

// Runs Runner with its names kept, as the runner the routines fire handlers on.
void RunFiring(MacroRunner& runner)
{
    // Set before the run, as handlers are started by name and the tests look up variables by name
    // afterwards.
    runner.KeepNames = true;
    firing = &runner;
    runner.Run();
    firing = nullptr;
}

// A routine with an in-place form: the machine calls that form with its own
// values; a handler it runs returns to it, and its result lands after.
TEST(MacroProgram, InPlaceRoutinesReadTheMachinesValuesAndMayRunHandlers)
{
    static std::vector<std::string> calls;
    calls.clear();
    RegisterFunction(
        "TestSumInPlace",
        [](THandle, const std::string&, TScriptArgs&, ScriptValue&) { calls.push_back("general"); },
        [](const ScriptValue* const* args, ScriptValue& result) {
            // The sum is taken before the handler runs, because the arguments point at the
            // machine's own values and the handler changes log, which is one of them.
            const int32_t sum =
                args[0]->AsInteger() + args[1]->AsInteger() + args[2]->AsInteger() + args[3]->AsInteger();
            calls.push_back(MacroProgram::Calling() ? "in place, called" : "in place");
            firing->RunRoutine("Handler");
            result = ScriptValue(sum);
        },
        {pkValue, pkValue, pkValue, pkValue});
    // With a var parameter only the general form is kept.
    RegisterProcedure(
        "TestVarNotInPlace",
        [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) { args[0] = ScriptValue(9); },
        [](const ScriptValue* const*, ScriptValue&) { calls.push_back("var in place"); }, {pkVar});
    EXPECT_FALSE(BoundAt(FindBound("TestVarNotInPlace"))->InPlace);
    ASSERT_TRUE(BoundAt(FindBound("TestSumInPlace"))->InPlace);
    MacroRunner runner("var log, r, v: Integer;\n"
                       "procedure Handler; begin log := log + 1 end;\n"
                       "begin\n"
                       "  log := 0;\n"
                       "  r := TestSumInPlace(1, log, log + 10, 100);\n"
                       "  r := TestSumInPlace(r, r, 0, log);\n"
                       "  TestVarNotInPlace(v)\n"
                       "end.");
    RunFiring(runner);
    // A name's Value is the number of the variable's slot.
    const auto var = [&](const char* name) {
        return runner.Program()->Slot(runner.Names().Find(name)->Value).AsInteger();
    };
    // The first call gives 1 + 0 + 10 + 100 = 111 and its handler raises log to 1; the second adds
    // 111, 111, 0 and that 1.
    EXPECT_EQ(var("R"), 111 + 111 + 0 + 1);
    EXPECT_EQ(var("LOG"), 2);
    EXPECT_EQ(var("V"), 9);
    EXPECT_EQ(calls, (std::vector<std::string>{"in place, called", "in place, called"}));
    // Calling is set only while a routine runs and must be cleared after the last one.
    EXPECT_EQ(MacroProgram::Calling(), nullptr);
}

TEST(MacroProgram, AHandlerRunFromInsideARoutineReturnsToItsCaller)
{
    RegisterProcedure(
        "TestFireHandler", [](THandle, const std::string&, TScriptArgs&, ScriptValue&) { firing->RunRoutine("Handler"); },
        {pkNone});
    MacroRunner runner("var log: Integer;\n"
                       "procedure Handler; begin log := log * 10 + 2 end;\n"
                       "procedure Caller; begin log := log * 10 + 1; TestFireHandler; log := log * 10 + 3 end;\n"
                       "begin log := 0; Caller; log := log * 10 + 4 end.");
    RunFiring(runner);
    // Each step appends a digit, so the value spells the order: 1 from Caller, 2 from the handler,
    // 3 back in Caller, 4 in the main block.
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("LOG")->Value).AsInteger(), 1234);
    EXPECT_EQ(runner.Program()->ReturnDepth(), 0);
    runner.RunRoutine("Handler");
    // A handler started on its own works on the slots the run left: 1234 * 10 + 2.
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("LOG")->Value).AsInteger(), 12342);
    EXPECT_THROW(runner.RunRoutine("Nobody"), EMacroError);
}

TEST(MacroProgram, ATopLevelRunStartsWithAnEmptyReturnStack)
{
    MacroRunner runner("var n: Integer;\n"
                       "procedure Q; begin n := 5 end;\n"
                       "procedure P; begin P end;\n"
                       "begin P end.");
    runner.KeepNames = true;
    EXPECT_THROW(runner.Run(), EMacroRunError);
    // The failed run leaves its return addresses in place, so the stack is still full. RunRoutine
    // has to empty it first, or calling Q would overflow at once.
    EXPECT_EQ(runner.Program()->ReturnDepth(), MacroStackDepth);
    runner.RunRoutine("Q");
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("N")->Value).AsInteger(), 5);
}

TEST(MacroProgram, TheStopHookEndsAnEndlessLoopAndTheNextRunWorks)
{
    bool stop = true;
    int asked = 0;
    MacroRunner runner("var n: Integer;\n"
                       "begin n := n + 1;\n"
                       "  if n = 1 then while True do begin end\n"
                       "end.");
    runner.KeepNames = true;
    runner.Compile();
    // Captures by reference, so the test can let the same runner finish later by changing stop.
    runner.StopHook = [&] {
        ++asked;
        return stop;
    };
    try {
        runner.Run();
        FAIL() << "not stopped";
    } catch (const EMacroStopped& e) {
        EXPECT_STREQ(e.what(), "Macro stopped by the user");
        EXPECT_EQ(e.Line(), 3);
    }
    EXPECT_GT(asked, 0);
    stop = false;
    runner.Run();
    // n keeps the 1 of the stopped run and becomes 2, so the second run never enters the endless
    // loop.
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("N")->Value).AsInteger(), 2);
}

TEST(MacroProgram, AStepLimitEndsARunLikeAStop)
{
    MacroRunner runner("var n: Integer; begin n := 0; while True do n := n + 1 end.");
    runner.KeepNames = true;
    runner.StepLimit = 10000;
    EXPECT_THROW(runner.Run(), EMacroStopped);
    // Two steps start (the jump into the main block, n := 0), four make a
    // pass (True, its test, n := n + 1, the jump back): 9,999 steps run,
    // the 10,000th is refused.
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("N")->Value).AsInteger(), (9999 - 2) / 4);
}

TEST(MacroProgram, ElementIndicesAreCheckedAtRunTime)
{
    TProgramBytes p;
    p.Int(0).Int(1).Int(0).Code({{0, 2, opNewArray}, {3, 1, opPutElement}, {0, 0, 0}, {0, 0, opStop}});
    p.Bytes.Seek(0, TSeekOrigin::soBeginning);
    MacroProgram program(p.Bytes);
    EXPECT_THROW(program.Run(), EMacroRunError);
    program.Slot(1) = ScriptValue(int32_t(1));
    program.Slot(0) = ScriptValue(int32_t(0));
    // Starts at instruction 1 to skip opNewArray, which would put an array back into slot 0.
    EXPECT_THROW(program.RunFrom(1), EMacroRunError); // slot 0 is no array now
}

TEST(MacroProgram, ASourceChangeWaitsForTheRunningProgram)
{
    static MacroRunner* self = nullptr;
    RegisterProcedure(
        "TestChangeSource",
        [](THandle, const std::string&, TScriptArgs&, ScriptValue&) { self->SetSource("var n: Integer; begin n := 7 end."); },
        {pkNone});
    MacroRunner runner("var m: Integer; begin TestChangeSource; m := 1 end.");
    runner.KeepNames = true;
    // The routine captures nothing, so it finds its runner through this static pointer, set for
    // the first run only.
    self = &runner;
    runner.Run();
    self = nullptr;
    // The new source leaves the runner uncompiled, but the old program first runs to its end. The
    // next Run compiles the new source, which has n.
    EXPECT_FALSE(runner.Compiled());
    runner.Run();
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("N")->Value).AsInteger(), 7);
}

} // namespace
