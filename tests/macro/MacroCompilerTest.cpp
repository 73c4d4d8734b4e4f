// The compiler: what sources compute, the errors they give, and the bytes
// of the program stream.

#include "tests/macro/MacroTestSupport.h"

#include <cstring>

using namespace orvane;
using namespace orvane::test;

namespace {

ScriptValue ValueOf(const std::string& expression)
{
    TMacroRun run("var x: Variant; begin x := " + expression + " end.");
    return run.Var("X");
}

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
    ASSERT_EQ(out.Size(), int64_t(sizeof expected));
    EXPECT_EQ(std::memcmp(out.Memory(), expected, sizeof expected), 0);
}

TEST(MacroCompiler, Literals)
{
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
        EXPECT_TRUE(v.StrictEquals(c.Expected)) << c.Expression << " gave " << v.AsString() << " of kind "
                                                << ScriptKindName(v.Kind());
    }
}

TEST(MacroCompiler, ArrayConstructorPutsTheCountFirst)
{
    const ScriptValue a = ValueOf("[1, 'two', 3.5]");
    ASSERT_EQ(a.ArrayLength(), 4);
    EXPECT_TRUE(a.Element(0).StrictEquals(ScriptValue(3)));
    EXPECT_TRUE(a.Element(2).StrictEquals(ScriptValue("two")));
    EXPECT_EQ(ValueOf("[]").ArrayLength(), 1);
}

TEST(MacroCompiler, ForLoopReevaluatesItsEndAndLeavesTheVariablePastIt)
{
    TMacroRun run("var i, n, count: Integer;\n"
                  "begin n := 3; count := 0;\n"
                  "  for i := 1 to n do count := count + 1;\n"
                  "end.");
    EXPECT_EQ(run.Var("I").AsInteger(), 4);
    EXPECT_EQ(run.Var("COUNT").AsInteger(), 3);

    TMacroRun shrinking("var i, n, count: Integer;\n"
                        "begin n := 10; count := 0;\n"
                        "  for i := 1 to n do begin n := n - 1; count := count + 1 end;\n"
                        "end.");
    EXPECT_EQ(shrinking.Var("COUNT").AsInteger(), 5);

    TMacroRun down("var i, s: Integer; begin s := 0; for i := 3 downto 1 do s := s * 10 + i end.");
    EXPECT_EQ(down.Var("S").AsInteger(), 321);
    EXPECT_EQ(down.Var("I").AsInteger(), 0);
}

TEST(MacroCompiler, ControlFlow)
{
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
    TMacroRun run("var y: Integer;\n"
                  "function Sq(x: Integer): Integer; begin Result := x * x + 0 end;\n"
                  "var z: Integer;\n"
                  "begin z := 7; y := 1 + Sq(2) + z end.");
    EXPECT_EQ(run.Var("Y").AsInteger(), 12);
    EXPECT_EQ(run.Var("Z").AsInteger(), 7);
}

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
    EXPECT_EQ(run.Var("S").AsInteger(), 1);
}

TEST(MacroCompiler, NestedRoutinesAndScopes)
{
    TMacroRun run("var x: Integer;\n"
                  "procedure Outer;\n"
                  "  var y: Integer;\n"
                  "  procedure Inner; begin y := x + 5 end;\n"
                  "begin y := 1; Inner() end;\n"
                  "begin x := 9; Outer end.");
    EXPECT_EQ(run.Var("OUTER.Y").AsInteger(), 14);
    // A local name may not hide one that is visible already.
    EXPECT_EQ(CompileError("var x: Integer; procedure P; var x: Integer; begin end; begin end."),
              SyntaxMessage(1, "Variable <X> already defined"));
}

TEST(MacroCompiler, ClassMethodsAreDeclaredInTheBodyAndDefinedLater)
{
    TMacroRun run("type TForm1 = class(TForm)\n"
                  "  public\n"
                  "    Count: Integer;\n"
                  "    procedure Button1Click(Sender: TObject);\n"
                  "  end;\n"
                  "procedure TForm1.Button1Click(Sender: TObject);\n"
                  "begin Count := Count + 1 end;\n"
                  "begin TForm1.Button1Click(0); TForm1.Button1Click(0) end.");
    EXPECT_EQ(run.Var("TFORM1.COUNT").AsInteger(), 2);
    EXPECT_NE(run.Runner().Names().Find("TFORM1.BUTTON1CLICK.SENDER"), nullptr);
}

TEST(MacroCompiler, StrayTokenInAnExpressionReadsSlotZero)
{
    TMacroRun run("var a, x: Integer; begin a := 42; x := ; end.");
    EXPECT_EQ(run.Var("X").AsInteger(), 42);
}

TEST(MacroCompiler, MainBlockResultIsTheHostVariable)
{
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
    for (const TCase& c : cases)
        EXPECT_EQ(CompileError(c.Source), SyntaxMessage(c.Line, c.Message)) << c.Source;
}

TEST(MacroCompiler, LimitsOfTheProgramFormatAreCompileErrors)
{
    std::string vars = "var ";
    for (int i = 0; i < 1002; ++i)
        vars += (i ? ", v" : "v") + std::to_string(i);
    EXPECT_EQ(CompileError(vars + ": Integer;\nbegin end."),
              SyntaxMessage(1, "Too many variables (more than 1001 slots in use)"));

    EXPECT_EQ(CompileError("var s: String; begin s := '" + std::string(255, 'a') + "' end."), "");
    EXPECT_EQ(CompileError("var s: String;\nbegin s := '" + std::string(256, 'a') + "' end."),
              SyntaxMessage(2, "String constant too long (more than 255 bytes)"));
    EXPECT_EQ(CompileError("var s: String; begin s := '" + std::string(250, 'a') + "'#13#10#13#10#13#10 end."),
              SyntaxMessage(1, "String constant too long (more than 255 bytes)"));

    std::string params = "procedure P(";
    for (int i = 0; i < 101; ++i)
        params += (i ? "; p" : "p") + std::to_string(i) + ": Integer";
    EXPECT_EQ(CompileError(params + "); begin end; begin end."),
              SyntaxMessage(1, "Too many parameters (more than 100)"));
}

TEST(MacroCompiler, NestingIsBounded)
{
    const std::string deep(100000, '(');
    EXPECT_EQ(CompileError("var x: Integer; begin x := " + deep + " end."),
              SyntaxMessage(1, "Nesting too deep (more than 256 levels)"));
    std::string blocks;
    for (int i = 0; i < 300; ++i)
        blocks += "begin ";
    EXPECT_EQ(CompileError(blocks), SyntaxMessage(1, "Nesting too deep (more than 256 levels)"));
    EXPECT_EQ(CompileError("var x: Integer; begin x := " + std::string(200, '(') + "1" + std::string(200, ')') + " end."), "");
}

TEST(MacroCompiler, InstructionsKeepTheirLines)
{
    MacroCompiler c("var x: Integer;\nbegin\n  x := 1;\n  x := x + 2\nend.");
    TMemoryStream out;
    c.Compile(out);
    ASSERT_FALSE(c.Lines().empty());
    EXPECT_EQ(c.Lines().front(), 1);
    EXPECT_EQ(c.Lines().back(), 5);
    EXPECT_NE(std::find(c.Lines().begin(), c.Lines().end(), 4), c.Lines().end());
}

TEST(MacroCompiler, CompileCanBeStopped)
{
    MacroCompiler c("begin end.");
    c.Stop.Hook = [] { return true; };
    TMemoryStream out;
    EXPECT_THROW(c.Compile(out), EMacroStopped);
    EXPECT_EQ(out.Size(), 0);
}

} // namespace
