// The compiler: what sources compute, the errors they give, and the bytes
// of the program stream.

#include "tests/macro/MacroTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace orvane;
using namespace orvane::test;

namespace {

// Compiles and runs a one-line macro that assigns the expression to x, then reads x back by its
// upper-case name. The value returned keeps the kind the macro gave it, which the StrictEquals
// checks below depend on.
ScriptValue ValueOf(const std::string& expression)
{
    TMacroRun run("var x: Variant; begin x := " + expression + " end.");
    return run.Var("X");
}

// Pins the stream format byte by byte, so a change of field order or width fails here. Each number
// is four bytes, lowest byte first, and an instruction is two operands followed by its opcode.
// Even an empty main block is entered through a jump: opGoto 0 names label 0, whose entry is 1,
// the index of opStop.
TEST(MacroCompiler, EmptyProgramIsAJumpToTheStop)
{
    MacroCompiler c("begin end.");
    TMemoryStream out;
    c.Compile(out);
    const uint8_t expected[] = {
        0, 0, 0, 0,                               // no constants
        1, 0, 0, 0, 1, 0, 0, 0,                   // one label, at instruction 1
        2, 0, 0, 0,                               // two instructions
        0, 0, 0, 0, 0, 0, 0, 0, 19, 0, 0, 0,      // opGoto 0
        0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0,      // opStop
    };
    // The size is asserted first because the comparison below reads as many bytes as expected
    // holds; a shorter stream would be read past its end.
    ASSERT_EQ(out.Size(), int64_t(sizeof expected));
    EXPECT_EQ(std::memcmp(out.Memory(), expected, sizeof expected), 0);
}

// Each expression goes through the whole compiler and a run, so a case covers both how the token
// is read and how the constant is stored and loaded.
TEST(MacroCompiler, Literals)
{
    // Some rows fix less obvious rules. A hex number after $ starts with a digit, hence $0FF; $FF
    // is an error, tested further down. $0FFFFFFFF fills 32 bits and comes out as -1, while 0xzz,
    // with no hex digit, reads as 0. #233 becomes the two UTF-8 bytes c3 a9. not works on bits, so
    // not 0 is -1, and 7 div 2 + 7 mod 2 is 3 + 1.
    struct TCase {
        const char* Expression;
        ScriptValue Expected;
    } cases[] = {
        {"1.5", ScriptValue(1.5)},
        {"2", ScriptValue(2)},
        {"$0FF", ScriptValue(255)},
        {"0xff", ScriptValue(255)},
        {"0xzz", ScriptValue(0)},
        {"$0FFFFFFFF", ScriptValue(-1)},
        {"'a'#13#10'b'", ScriptValue("a\r\nb")},
        {"#65", ScriptValue("A")},
        {"'x'#233", ScriptValue("x\xc3\xa9")},
        {"\"it's\"", ScriptValue("it's")},
        {"True", ScriptValue(true)},
        // Constants keep their kind through the program.
        {"Nil", ScriptValue::Int(TScriptKind::Byte, 0)},
        {"mbRight", ScriptValue::Int(TScriptKind::Byte, 1)},
        {"-(2 + 3)", ScriptValue(-5)},
        {"not 0", ScriptValue(-1)},
        {"1 + 2 * 3", ScriptValue(7)},
        {"(1 + 2) * 3", ScriptValue(9)},
        {"7 div 2 + 7 mod 2", ScriptValue(4)},
        {"1 < 2", ScriptValue(true)},
        {"2 <= 1", ScriptValue(false)},
        {"2 >= 2", ScriptValue(true)},
        {"1 <> 2", ScriptValue(true)},
        {"'ab' + 'cd'", ScriptValue("abcd")},
    };
    for (const TCase& c : cases) {
        const ScriptValue v = ValueOf(c.Expression);
        // The message gives the kind beside the text, because values of different kinds can print
        // alike, such as an Integer 0 and a Byte 0.
        EXPECT_TRUE(v.StrictEquals(c.Expected)) << c.Expression << " gave " << v.AsString() << " of kind "
                                                << ScriptKindName(v.Kind());
    }
}

// Element 0 of a constructed array holds the number of items, so the items themselves start at
// index 1.
TEST(MacroCompiler, ArrayConstructorPutsTheCountFirst)
{
    const ScriptValue a = ValueOf("[1, 'two', 3.5]");
    // Three items make a length of 4. This is an assertion so that the elements below are not read
    // from an array of another shape.
    ASSERT_EQ(a.ArrayLength(), 4);
    EXPECT_TRUE(a.Element(0).StrictEquals(ScriptValue(3)));
    EXPECT_TRUE(a.Element(2).StrictEquals(ScriptValue("two")));
    // An empty constructor still has its count element, so the length is 1 and not 0.
    EXPECT_EQ(ValueOf("[]").ArrayLength(), 1);
}

TEST(MacroCompiler, ForLoopReevaluatesItsEndAndLeavesTheVariablePastIt)
{
    // The variable is stepped before the test that ends the loop: with n = 3 the body runs for 1,
    // 2 and 3, then i becomes 4, fails 4 <= 3 and stays there.
    TMacroRun run("var i, n, count: Integer;\n"
                  "begin n := 3; count := 0;\n"
                  "  for i := 1 to n do count := count + 1;\n"
                  "end.");
    EXPECT_EQ(run.Var("I").AsInteger(), 4);
    EXPECT_EQ(run.Var("COUNT").AsInteger(), 3);

    // The body lowers the bound the loop is tested against. After pass i, n is 10 - i, so pass 5
    // starts with n = 6 and leaves 5; then i = 6 fails 6 <= 5 and the count is 5. A bound read
    // once at the start would give 10.
    TMacroRun shrinking("var i, n, count: Integer;\n"
                        "begin n := 10; count := 0;\n"
                        "  for i := 1 to n do begin n := n - 1; count := count + 1 end;\n"
                        "end.");
    EXPECT_EQ(shrinking.Var("COUNT").AsInteger(), 5);

    // The digits record the order of the passes: s goes 3, 32, 321. Counting down leaves the
    // variable one below the end, here 0.
    TMacroRun down("var i, s: Integer; begin s := 0; for i := 3 downto 1 do s := s * 10 + i end.");
    EXPECT_EQ(down.Var("S").AsInteger(), 321);
    EXPECT_EQ(down.Var("I").AsInteger(), 0);
}

TEST(MacroCompiler, ControlFlow)
{
    // Traces: s goes -1, 1, 0, 4, 3 as i runs from 1 to 5, odd values taking 1 away and even ones
    // adding themselves. t goes 2, 4, 6, 8, since repeat tests after the body. u is raised at the
    // label until it reaches 3 and the goto is no longer taken.
    TMacroRun run("var i, s, t, u: Integer;\n"
                  "label again;\n"
                  "begin\n"
                  "  i := 0; s := 0;\n"
                  "  while i < 5 do begin i := i + 1; if i mod 2 = 0 then s := s + i else s := s - 1 end;\n"
                  "  t := 0; repeat t := t + 2 until t >= 7;\n"
                  "  u := 0;\n"
                  "  again: u := u + 1;\n"
                  "  if u < 3 then goto again;\n"
                  "end.");
    EXPECT_EQ(run.Var("S").AsInteger(), 3);
    EXPECT_EQ(run.Var("T").AsInteger(), 8);
    EXPECT_EQ(run.Var("U").AsInteger(), 3);
}

TEST(MacroCompiler, RoutinesWithValueAndVarParameters)
{
    // Swap has to write through to the caller's variables, leaving a = 2 and b = 1. Twice then
    // gets the swapped b, so r is 1 + 2 = 3; with Swap working on copies it would be 5.
    TMacroRun run("var a, b, r: Integer;\n"
                  "procedure Swap(var x, y: Integer);\n"
                  "var t: Integer;\n"
                  "begin t := x; x := y; y := t end;\n"
                  "function Twice(v: Integer): Integer;\n"
                  "begin Result := v * 2 end;\n"
                  "begin a := 1; b := 2; Swap(a, b); r := 1 + Twice(b) end.");
    EXPECT_EQ(run.Var("A").AsInteger(), 2);
    EXPECT_EQ(run.Var("B").AsInteger(), 1);
    EXPECT_EQ(run.Var("R").AsInteger(), 3);
}

// A routine's temporaries never share slots with its caller's: the caller
// keeps the half-done expression around the call.
TEST(MacroCompiler, CallsInsideExpressionsKeepTheCallersTemporaries)
{
    // While Sq(2) runs, the caller still needs its 1 for the sum, and Sq needs room for its own
    // product before adding 0. z is declared after the routine, so it also shows that the
    // routine's slots do not overlap variables declared later. The sum is 1 + 4 + 7 = 12.
    TMacroRun run("var y: Integer;\n"
                  "function Sq(x: Integer): Integer; begin Result := x * x + 0 end;\n"
                  "var z: Integer;\n"
                  "begin z := 7; y := 1 + Sq(2) + z end.");
    EXPECT_EQ(run.Var("Y").AsInteger(), 12);
    EXPECT_EQ(run.Var("Z").AsInteger(), 7);
}

// Parameters and Result have one place per routine, not one per call, so a macro can't rely on n
// after calling itself.
TEST(MacroCompiler, RecursionSharesParametersAndResult)
{
    // Every call of F shares n: the inner calls leave it at 0 for the outer ones.
    TMacroRun run("var r, s: Integer;\n"
                  "function F(n: Integer): Integer;\n"
                  "begin if n > 0 then F(n - 1); Result := n end;\n"
                  "function G(n: Integer): Integer;\n"
                  "begin if n <= 1 then Result := 1 else Result := G(n - 1) * n end;\n"
                  "begin r := F(3); s := G(4) end.");
    EXPECT_EQ(run.Var("R").AsInteger(), 0);
    // G reads n after the inner call has returned, when the innermost call has already set it to
    // 1. Each multiplication is therefore 1 * 1, and G(4) gives 1 rather than 24.
    EXPECT_EQ(run.Var("S").AsInteger(), 1);
}

TEST(MacroCompiler, NestedRoutinesAndScopes)
{
    // Inner reads the program's x and writes the y of the routine around it, so y goes from 1 to 9
    // + 5 = 14. A routine without parameters can be called with empty parentheses, as Inner is, or
    // without them, as Outer is.
    TMacroRun run("var x: Integer;\n"
                  "procedure Outer;\n"
                  "  var y: Integer;\n"
                  "  procedure Inner; begin y := x + 5 end;\n"
                  "begin y := 1; Inner() end;\n"
                  "begin x := 9; Outer end.");
    // A local variable is found from outside under its routine's name and a dot, and still holds
    // its last value after the routine has returned.
    EXPECT_EQ(run.Var("OUTER.Y").AsInteger(), 14);
    // A local name may not hide one that is visible already.
    EXPECT_EQ(CompileError("var x: Integer; procedure P; var x: Integer; begin end; begin end."),
              SyntaxMessage(1, "Variable <X> already defined"));
}

TEST(MacroCompiler, ClassMethodsAreDeclaredInTheBodyAndDefinedLater)
{
    // The method is called through the class name, without an object. Its body reaches Count
    // unqualified, and both calls change the same field, which is stored under the class name, so
    // it ends at 2.
    TMacroRun run("type TForm1 = class(TForm)\n"
                  "  public\n"
                  "    Count: Integer;\n"
                  "    procedure Button1Click(Sender: TObject);\n"
                  "  end;\n"
                  "procedure TForm1.Button1Click(Sender: TObject);\n"
                  "begin Count := Count + 1 end;\n"
                  "begin TForm1.Button1Click(0); TForm1.Button1Click(0) end.");
    EXPECT_EQ(run.Var("TFORM1.COUNT").AsInteger(), 2);
    // A method's parameter is named by class, method and parameter in turn, all in upper case.
    EXPECT_NE(run.Runner().Names().Find("TFORM1.BUTTON1CLICK.SENDER"), nullptr);
}

TEST(MacroCompiler, StrayTokenInAnExpressionReadsSlotZero)
{
    // The empty right side compiles without an error and reads slot 0. a is declared first and so
    // holds that slot, which is why x gets 42; declaring x first would change what the test sees.
    TMacroRun run("var a, x: Integer; begin a := 42; x := ; end.");
    EXPECT_EQ(run.Var("X").AsInteger(), 42);
}

TEST(MacroCompiler, MainBlockResultIsTheHostVariable)
{
    // The result variable is shared by the runs and keeps what the last one left, so it is cleared
    // first; an old 42 would otherwise let the test pass.
    MacroResult() = ScriptValue();
    TMacroRun run("begin Result := 6 * 7 end.");
    EXPECT_TRUE(MacroResult().StrictEquals(ScriptValue(42)));
}

TEST(MacroCompiler, Errors)
{
    struct TCase {
        const char* Source;
        int Line;
        std::string Message;
    } cases[] = {
        {"var a, b, c, x: Integer;\nbegin x := a = b = c end.", 2, "Operator delimeter expected"},
        {"begin\n 1 end.", 2, "Unknown identifier: 1"},
        {"begin ; end.", 1, "Unknown identifier: 0"},
        {"var x: Integer; begin x := $FF end.", 1, "Hex constant declaration error"},
        {"var x: Integer; begin x := 1. end.", 1, "Real constant declaration error"},
        {"var x: Integer; begin x := 99999999999 end.", 1, "'99999999999' is not a valid integer value"},
        {"var x: Integer; begin x := 'a'# end.", 1, "String constant declaration error"},
        {"type TA = class procedure P; end;\nbegin TA.P() end.", 2, "Link Error"},
        {"label l; begin l: end.", 1, "Link Error"},
        {"label l; begin goto l end.", 1, "Link Error"},
        {"begin goto nowhere end.", 1, "Label <NOWHERE> not defined"},
        {"var x: Integer; x: Integer; begin end.", 1, "Variable <X> already defined"},
        {"begin y := 1 end.", 1, "Variable <Y> not defined"},
        {"begin Foo(1) end.", 1, "Unknown identifier: FOO"},
        {"program; begin end.", 1, "Program name expected"},
        {"const a = 1; begin end.", 1, "Error in declaration block"},
        {"type T = integer; begin end.", 1, "Only class declarations allowed"},
        {"type T class end; begin end.", 1, "T declaration  error"},
        {"type T = class property P: Integer; end; begin end.", 1, "Properties not implemented"},
        {"type T = class constructor Create; end; begin end.", 1, "Error in class declaration"},
        {"type T = class x: Integer;", 1, "Error in class declaration"},
        // A class declaration's fault is told on the line that holds it.
        {"type TFoo = class\n  constructor Create;\nend;\nbegin end.", 2, "Error in class declaration"},
        {"type TFoo = class\n  x: Integer;\n\n  property P: Integer;\nend;\nbegin end.", 4,
         "Properties not implemented"},
        {"procedure P; begin end; begin x := P end.", 1, "Invalid procedure usage"},
        {"var x: Integer; begin x(1) end.", 1, "Variable Result not found for X"},
        {"var x: Integer; begin if x then x := 1 until end.", 1, "ELSE expected"},
        {"var x: Integer; begin if x x := 1 end.", 1, "THEN expected"},
        {"var x: Integer; begin while x x := 1 end.", 1, "DO expected"},
        {"var i: Integer; begin for i := 1 til 3 do end.", 1, "TO or DOWNTO expected"},
        {"begin for j := 1 to 3 do end.", 1, "Variable <J> not defined"},
        {"begin repeat", 1, "UNTIL Expected"},
        {"begin x", 1, "Unknown identifier: X"},
        {"var x: Integer; begin x := 1", 1, "END expected"},
        {"x", 1, "Error in declaration block"},
        {"procedure P(); begin end; begin end.", 1, "Method parameters declaration error"},
        {"procedure P(a); begin end; begin end.", 1, "Method declaration error"},
        {"label a, a; begin end.", 1, "Label <A> already defined"},
        {"label a b; begin end.", 1, "Comma or delimeter expected"},
    };
    // The whole text is compared, so a changed wording or a changed line number both fail.
    for (const TCase& c : cases)
        EXPECT_EQ(CompileError(c.Source), SyntaxMessage(c.Line, c.Message)) << c.Source;
}

TEST(MacroCompiler, LimitsOfTheProgramFormatAreCompileErrors)
{
    // v0 to v1001 are 1002 variables, one more than the slots allow.
    std::string vars = "var ";
    for (int i = 0; i < 1002; ++i)
        vars += (i ? ", v" : "v") + std::to_string(i);
    EXPECT_EQ(CompileError(vars + ": Integer;\nbegin end."),
              SyntaxMessage(1, "Too many variables (more than 1001 slots in use)"));

    // An empty string from CompileError means the source compiled. 255 bytes is the longest
    // constant accepted and 256, in the next check, the first refused.
    EXPECT_EQ(CompileError("var s: String; begin s := '" + std::string(255, 'a') + "' end."), "");
    EXPECT_EQ(CompileError("var s: String;\nbegin s := '" + std::string(256, 'a') + "' end."),
              SyntaxMessage(2, "String constant too long (more than 255 bytes)"));
    // The limit is on the joined constant, not on a quoted part: 250 letters and six character
    // codes make 256 bytes.
    EXPECT_EQ(CompileError("var s: String; begin s := '" + std::string(250, 'a') + "'#13#10#13#10#13#10 end."),
              SyntaxMessage(1, "String constant too long (more than 255 bytes)"));

    std::string params = "procedure P(";
    // p0 to p100 are 101 parameters, one over the limit.
    for (int i = 0; i < 101; ++i)
        params += (i ? "; p" : "p") + std::to_string(i) + ": Integer";
    EXPECT_EQ(CompileError(params + "); begin end; begin end."),
              SyntaxMessage(1, "Too many parameters (more than 100)"));
}

TEST(MacroCompiler, NestingIsBounded)
{
    // Far deeper than the limit on purpose: a parser that recursed for each parenthesis without
    // counting would exhaust the stack here instead of giving an error.
    const std::string deep(100000, '(');
    EXPECT_EQ(CompileError("var x: Integer; begin x := " + deep + " end."),
              SyntaxMessage(1, "Nesting too deep (more than 256 levels)"));
    // Blocks count as levels just as parentheses do. None of the 300 is closed, yet the error is
    // the nesting and not a missing END, so the limit is met on the way in.
    std::string blocks;
    for (int i = 0; i < 300; ++i)
        blocks += "begin ";
    EXPECT_EQ(CompileError(blocks), SyntaxMessage(1, "Nesting too deep (more than 256 levels)"));
    // 200 levels inside the main block stay below the limit and must still compile.
    EXPECT_EQ(CompileError("var x: Integer; begin x := " + std::string(200, '(') + "1" + std::string(200, ')') + " end."), "");
}

// The short forms the compiler writes (an operand read where it lives, a
// result computed straight into its variable, compare-and-branch, the
// counted jump of a For loop) give what the plain copies gave, in the cases
// where reading in place could differ: a variable on both sides, calls that
// change a variable the expression already read, labels between the parts,
// values that are no integers.
TEST(MacroCompiler, ShortFormsKeepTheMeaningOfThePlainOnes)
{
    // The expected value's kind matters as much as its number. It follows the arithmetic and not
    // the declared type: with r an Int64, 3 * 3 - 7 gives an Integer 2, while 2147483647 + 1 gives
    // an Int64 even for an Integer r. For the call that changes s, the left side is read first: 1
    // * 1000, then Get raises s to 11, giving 1011. For the signs, -7 div 2 * 10 + -7 mod 2 is -30
    // - 1 = -31.
    struct TCase {
        const char* Source;
        ScriptValue Expected; // of R
    } cases[] = {
        {"var a, r: Integer; begin a := 5; r := a - a end.", ScriptValue(0)},
        {"var a, b, r: Integer; begin a := 5; b := 2; r := b - a; r := r * r end.", ScriptValue(9)},
        {"var a, r: Integer; begin a := 5; a := 10 - a; r := a end.", ScriptValue(5)},
        {"var r: Integer; begin r := 7; r := r mod 4 + r div 2 end.", ScriptValue(6)},
        // The left value is read before the call that changes it.
        {"var s, r: Integer; function Bump: Integer; begin s := s + 100; Result := 1 end;\n"
         "begin s := 1; r := s + Bump() end.",
         ScriptValue(2)},
        {"var s, r: Integer; procedure Up(var x: Integer); begin x := x + 10 end;\n"
         "function Get(var x: Integer): Integer; begin Up(x); Result := x end;\n"
         "begin s := 1; r := s * 1000 + Get(s) end.",
         ScriptValue(1011)},
        // Past 32 bits the result widens, in place or not.
        {"var a: Integer; r: Int64; begin a := 100000; r := a * a end.", ScriptValue::Int64(10000000000)},
        {"var r: Integer; begin r := 2147483647; r := r + 1 end.", ScriptValue::Int64(2147483648)},
        {"var a: Integer; r: Int64; begin a := 100000; r := a * a; r := r + 1; r := r - 2 * r + r * 3 end.",
         ScriptValue::Int64(20000000002)},
        {"var a: Integer; r: Int64; begin a := 3; r := a * a; r := r - 7 end.", ScriptValue(2)},
        // Sums of constants, computed by the compiler where they stay Integers.
        {"var r: Integer; begin r := 2 * 3 + 1 end.", ScriptValue(7)},
        {"var r: Integer; begin r := (1 - 5 * 3) * 2 + 1 end.", ScriptValue(-27)},
        {"var r: Int64; begin r := 2147483647 + 1 end.", ScriptValue::Int64(2147483648)},
        {"var r: Int64; begin r := -2147483647 - 2 end.", ScriptValue::Int64(-2147483649)},
        {"var r: Int64; begin r := 100000 * 100000 end.", ScriptValue::Int64(10000000000)},
        {"var r: Double; begin r := 2.5 * 2 + 1 end.", ScriptValue(6.0)},
        {"var r: Integer; begin r := 7 div 2 * 3 end.", ScriptValue(9)},
        // Integer division truncates toward zero; dividing the least Integer
        // by -1 widens.
        {"var a, b: Integer; r: Variant; begin a := -7; b := 2; r := a div b * 10 + a mod b end.",
         ScriptValue(-31)},
        {"var a, b: Integer; r: Variant; begin a := 7; b := -3; r := a div b * 10 + a mod b end.",
         ScriptValue(-19)},
        {"var a, b: Integer; r: Variant; begin a := -2147483647 - 1; b := -1; r := a div b end.",
         ScriptValue::Int64(2147483648)},
        {"var a, b: Integer; r: Variant; begin a := -2147483647 - 1; b := -1; r := a mod b end.",
         ScriptValue(0)},
        // Reals, strings and Null take the general operators.
        {"var x, r: Double; begin x := 1.5; r := x * 2 + x end.", ScriptValue(4.5)},
        // Integers meeting Doubles give Doubles, in place or not.
        {"var a: Integer; x: Double; r: Variant; begin a := 3; x := 0.5; r := a - x; r := r * a; r := x + r end.",
         ScriptValue(8.0)},
        {"var a: Integer; x: Double; r: Variant; begin a := 3; x := 0.25; r := x * a - a end.", ScriptValue(-2.25)},
        {"var t, r: String; begin t := 'b'; r := 'a' + t + 'c'; r := r + r end.", ScriptValue("abcabc")},
        {"var t, r: String; begin t := 'ab'; r := ''; r := t + r; r := r + t end.", ScriptValue("abab")},
        {"var r: Boolean; begin r := 'abc' < 'abd' end.", ScriptValue(true)},
        // Compare-and-branch with what is no integer.
        {"var x: Double; r: Integer; begin x := 2.5; r := 0; if x > 2 then r := 1; if x <= 2.5 then r := r + 2 end.",
         ScriptValue(3)},
        {"var i: Double; r: Integer; begin r := 0; for i := 0.5 to 3 do r := r + 1 end.", ScriptValue(3)},
        {"var i, r: Integer; begin r := 0; i := 10; while i > 0 do begin r := r + i; i := i - 3 end end.",
         ScriptValue(22)},
        {"var i, r: Integer; begin r := 0; i := 0; repeat i := i + 1; r := r + i until i >= 4 end.",
         ScriptValue(10)},
        {"var i, r: Integer; begin r := 0; for i := 5 downto 2 do r := r * 10 + i end.", ScriptValue(5432)},
        // A label between the parts of a statement pair: a jump there runs
        // the rest as written.
        {"var a, r: Integer; label l; begin a := 1; r := 0;\n"
         "l: r := r + a; a := a + 1; if a <= 3 then goto l end.",
         ScriptValue(6)},
        {"var i, r: Integer; begin r := 0; for i := 1 to 4 do if i mod 2 = 0 then r := r + i end.", ScriptValue(6)},
    };
    for (const TCase& c : cases) {
        TMacroRun run(c.Source);
        // Each source leaves its answer in r, so one lookup serves the whole table.
        EXPECT_TRUE(run.Var("R").StrictEquals(c.Expected))
            << c.Source << "\n gave " << run.Var("R").AsString() << " of kind " << int(run.Var("R").Kind());
    }
    // Errors in the short forms: the general operator's message, on its line.
    const std::pair<const char*, const char*> errors[] = {
        {"var r: Int64;\nbegin r := 2147483647 * 2147483647;\n  r := r * 4\nend.", "Integer overflow"},
        {"var a, r: Integer;\nbegin a := 0;\n  r := 5 mod a\nend.", "Division by zero"},
    };
    for (const auto& [source, message] : errors) {
        // With false the constructor compiles but does not run the program, so the error is raised
        // inside the try below.
        TMacroRun run(source, false);
        try {
            run.Runner().Run();
            ADD_FAILURE() << "no error: " << source;
        } catch (const EMacroRunError& e) {
            // The exception keeps the line apart from the message, so the two are checked
            // separately.
            EXPECT_EQ(std::string(e.what()), message);
            EXPECT_EQ(e.Line(), 3) << source;
        }
    }
}

// Constant sums are computed once, by the compiler: the program holds no
// arithmetic for them.
TEST(MacroCompiler, ConstantSumsAreComputedOnce)
{
    TMacroRun run("var r: Integer; begin r := (1 - 5 * 3) * 2 + 1 end.");
    // The value is checked as well, since leaving the arithmetic out is no use if the sum is
    // wrong: 1 - 15 is -14, doubled -28, plus 1 is -27.
    EXPECT_TRUE(run.Var("R").StrictEquals(ScriptValue(-27)));
    MacroProgram& p = run.Program();
    for (int i = 0; i < p.InstructionCount(); ++i) {
        const int32_t op = p.Instruction(i).Op;
        // Covers both families of arithmetic, the plain operators and the short forms ending in 3.
        // The range test relies on the opcodes from opAdd to opMod, and from opAdd3 to opMod3,
        // being numbered in a row.
        EXPECT_FALSE((op >= opAdd && op <= opMod) || (op >= opAdd3 && op <= opMod3)) << "instruction " << i;
    }
}

// What a counted loop costs a pass: "s := (s + i * 3) mod 7" in a For loop
// is three instructions, the loop's test and step one each.
TEST(MacroCompiler, ACountedLoopPassIsFiveInstructions)
{
    TMacroRun run("var i, s: Integer; begin s := 0; for i := 1 to 10 do s := (s + i * 3) mod 7 end.");
    // The same sum in C++ gives the expected value, 4. The operands are never negative, so % and
    // mod can't differ in sign.
    int s = 0;
    for (int i = 1; i <= 10; ++i)
        s = (s + i * 3) % 7;
    EXPECT_EQ(run.Var("S").AsInteger(), s);
    MacroProgram& p = run.Program();
    std::vector<int32_t> ops;
    for (int i = 0; i < p.InstructionCount(); ++i)
        ops.push_back(p.Instruction(i).Op);
    // Opcode and both operands of each instruction, shown if the pattern below is not found, so a
    // failure tells what the compiler wrote instead.
    std::string listing;
    for (int i = 0; i < p.InstructionCount(); ++i)
        listing += std::to_string(p.Instruction(i).Op) + " " + std::to_string(p.Instruction(i).A) + " " +
                   std::to_string(p.Instruction(i).B) + "\n";
    // One pass in order: leave the loop if i is past 10, i * 3, add s, take mod 7, then step i and
    // jump back to the test. No copy stands between them, because mod 7 writes straight into s.
    const std::vector<int32_t> loop = {opJumpIfNotLessEqual, opMul3, opAdd3, opMod3, opIncGoto};
    // The five must stand side by side; an extra instruction anywhere in the pass breaks the
    // match.
    EXPECT_NE(std::search(ops.begin(), ops.end(), loop.begin(), loop.end()), ops.end()) << listing;
    // Nine instructions in total. This catches extra ones outside the loop, which the search above
    // would not notice.
    EXPECT_EQ(ops.size(), loop.size() + 4) << "the jump in, s := 0, i := 1 and the stop besides";
}

TEST(MacroCompiler, InstructionsKeepTheirLines)
{
    // The statements are spread over separate lines so that an instruction given its neighbour's
    // line shows up.
    MacroCompiler c("var x: Integer;\nbegin\n  x := 1;\n  x := x + 2\nend.");
    TMemoryStream out;
    c.Compile(out);
    // front() and back() of an empty list are undefined, so the test ends here if there are no
    // lines.
    ASSERT_FALSE(c.Lines().empty());
    EXPECT_EQ(c.Lines().front(), 1);
    EXPECT_EQ(c.Lines().back(), 5);
    EXPECT_NE(std::find(c.Lines().begin(), c.Lines().end(), 4), c.Lines().end());
}

TEST(MacroCompiler, CompileCanBeStopped)
{
    std::string source = "var x: Integer;\nbegin\n";
    // Each statement is four tokens, so the source holds about eight times TokensPerClockRead and
    // the compiler reads the clock well before the end.
    for (int i = 0; i < 2 * MacroCompiler::TokensPerClockRead; ++i)
        source += "  x := 1;\n";
    source += "end.";
    MacroCompiler c(source);
    // The hook asks for a stop whenever it is called, so what is tested is whether the compiler
    // calls it at all.
    c.Stop.Hook = [] { return true; };
    // The compile has run for longer than the host is left alone: it asks, and stops.
    c.PeekToken();
    // The sleep comes after the first token has been peeked, so the compile is already under way
    // while the time passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    TMemoryStream out;
    EXPECT_THROW(c.Compile(out), EMacroStopped);
    // A stopped compile leaves the stream empty, so a caller never finds part of a program in it.
    EXPECT_EQ(out.Size(), 0);
}

} // namespace
