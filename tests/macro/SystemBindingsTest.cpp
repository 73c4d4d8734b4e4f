// System and SysUtils routines as macros call them.
#include "MacroLibTestSupport.h"
#include "MacroTestSupport.h"

#include "macro/RtlFormat.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <fstream>

using namespace orvane;
using namespace orvane::test;

namespace {

// Positions count characters from 1, not bytes. Copy treats start 0 as 1, cuts a count that runs
// past the end and gives an empty string for a negative one. UPCASE returns just the first
// character in upper case and leaves an accented letter as it is, whereas AnsiUpperCase converts
// it and turns one sharp s into SS.
TEST(SystemBindings, StringRoutines)
{
    // The literal is split after \x9F because a C++ hex escape takes every hex digit that follows,
    // and the e of "strasse" would be swallowed. In '%x %*d' the star takes 3 from the arguments
    // as the width, so 7 is printed with two spaces before it.
    const std::pair<const char*, const char*> cases[] = {
        {"Copy('abc', 0, 2)", "ab"},
        {"Copy('abc', 2, 10)", "bc"},
        {"Copy('abc', 4, 1)", ""},
        {"Copy('abc', 2, -1)", ""},
        {"Copy('h\xC3\xA9llo', 2, 3)", "\xC3\xA9ll"},
        {"UPCASE('abc')", "A"},
        {"UPCASE('')", ""},
        {"UPCASE('\xC3\xA9t\xC3\xA9')", "\xC3\xA9"},
        {"Trim('  a b '#9)", "a b"},
        {"TrimLeft('  a ')", "a "},
        {"TrimRight('  a ')", "  a"},
        {"IntToStr(-12)", "-12"},
        {"IntToHex(255, 4)", "00FF"},
        {"AnsiUpperCase('stra\xC3\x9F" "e \xC3\xA9')", "STRASSE \xC3\x89"},
        {"AnsiLowerCase('\xC3\x89T\xC3\x89')", "\xC3\xA9t\xC3\xA9"},
        {"Format('%s-%s', ['a', 'b'])", "a-b"},
        {"Format('%5d|%-3s|%.2f', [42, 'x', 3.14159])", "   42|x  |3.14"},
        {"Format('%x %*d', [255, 3, 7])", "FF   7"},
        {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        {"FloatToStr(1.5)", "1.5"},
        {"VARTOSTR(12)", "12"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression).AsString(), expected) << expression;
    // A number is measured by its text: 12345 has five digits.
    EXPECT_EQ(Eval("Length(12345)").AsInteger(), 5);
    EXPECT_EQ(Eval("Length('h\xC3\xA9')").AsInteger(), 2);
    EXPECT_EQ(Eval("Pos('c', 'abc')").AsInteger(), 3);
    // An empty search text is not found at all, rather than found at position 1.
    EXPECT_EQ(Eval("Pos('', 'abc')").AsInteger(), 0);
    // The first l is the third character but the fourth byte, as the accented letter takes two
    // bytes.
    EXPECT_EQ(Eval("Pos('l', 'h\xC3\xA9llo')").AsInteger(), 3);
    EXPECT_EQ(Eval("StrToInt('$FF')").AsInteger(), 255);
    // Only the sign of a comparison is checked, not its size.
    EXPECT_LT(Eval("AnsiCompareText('abc', 'ABD')").AsInteger(), 0);
    EXPECT_EQ(Eval("AnsiCompareText('abc', 'ABC')").AsInteger(), 0);
    EXPECT_NE(Eval("AnsiCompareStr('abc', 'ABC')").AsInteger(), 0);
    EXPECT_EQ(EvalFailure("Format('%s', [])"), "No argument for format '%s'");
    EXPECT_EQ(EvalFailure("StrToInt('12x')"), "'12x' is not a valid integer value");
    // Hexadecimal is written with $ in macros; the C prefix is refused.
    EXPECT_EQ(EvalFailure("StrToInt('0x1F')"), "'0x1F' is not a valid integer value");
}

// Length counts characters, whatever their bytes and wherever the eight-byte
// words it reads start and end.
TEST(SystemBindings, LengthCountsCharactersOfEveryLength)
{
    // One character each of two, three and four UTF-8 bytes.
    for (const char* wide : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        // Up to 18 plain letters give texts of 2 to 22 bytes: shorter than one word, and with one
        // or two words and varying remainders. Moving the wide character through each position
        // also splits it between words; with at = 7, its bytes begin at offset 7 and go on at
        // offset 8.
        for (size_t n = 0; n <= 18; ++n) {
            for (size_t at = 0; at <= n; ++at) {
                std::string text(n, 'a');
                text.insert(at, wide);
                EXPECT_EQ(Eval("Length('" + text + "')").AsInteger(), int32_t(n + 1)) << text;
            }
        }
    }
}

// Length, Pos and Copy read the machine's values in place and write their
// result into its slot: a result that lands on one of their own arguments,
// and arguments of other kinds, come out as before.
TEST(SystemBindings, StringRoutinesWritingOverTheirArguments)
{
    const std::pair<const char*, const char*> cases[] = {
        {"S := 'abcdef'; S := Copy(S, 2, 3)", "bcd"},
        {"S := 'abc'; S := Length(S)", "3"},
        {"S := 'b'; S := Pos(S, 'abc')", "2"},
        {"S := 'x'; S := Pos(S, S)", "1"},
        {"S := 12345; S := Copy(S, 2, 2)", "23"},
        {"S := 3; S := Copy('abcdef', S, S)", "cde"},
        {"S := 1; S := Pos(S, 312)", "2"},
        {"S := 'ab'; S := S + Copy(S, Length(S), 1) + IntToStr(Pos('b', S))", "abb2"},
        {"S := ''; for I := 1 to 3 do S := S + Copy('abc', 4 - I, 1)", "cba"},
        // A variable read across a direct call, and direct results given
        // straight to a variable, also after a label and in branches.
        {"S := 3; S := S + Length('ab') + S", "8"},
        {"S := 'abc'; S := S + Copy(S, 1, 1)", "abca"},
        {"S := 'ab'; S := Copy(S, 2, 1) + Copy(S, 1, 1) + S", "baab"},
        {"S := 5; for I := 1 to 3 do S := Copy('abc', I, 1)", "c"},
        {"S := 1; if S > 0 then S := Copy('xy', 2, 1) else S := 'n'", "y"},
        {"S := 'abcd'; S := Copy(S, Pos('c', S), Length(S))", "cd"},
    };
    // S is a Variant that may end up as a number, so results are compared by their text: Length
    // leaves 3, which reads "3".
    for (const auto& [statements, expected] : cases)
        EXPECT_EQ(RunForResult(std::string("var S: Variant; I: Integer; begin ") + statements + "; Result := S end.")
                      .AsString(),
                  expected)
            << statements;
    // A variable passed by value is read as it stood where the argument is
    // written, whatever the later arguments do to it.
    EXPECT_EQ(RunForResult("var S: Variant; function Change: Variant; begin S := 'zzz'; Result := 'abc' end;\n"
                           "begin S := 'b'; Result := Pos(S, Change()) end.")
                  .AsInteger(),
              2);
    // Copy works on the old 'abcd' and gives 'bc', while the S after the plus sign is read once
    // Cut has run and adds 'x'.
    EXPECT_EQ(RunForResult("var S: Variant; function Cut: Integer; begin S := 'x'; Result := 2 end;\n"
                           "begin S := 'abcd'; Result := Copy(S, Cut(), 2) + S end.")
                  .AsString(),
              "bcx");
    // Insert changes S to 'abbc' and must leave T alone, so adding T gives 'abbcb'.
    EXPECT_EQ(RunForResult("var S, T: Variant; begin S := 'abc'; T := 'b'; Insert(T, S, 2); Result := S + T end.")
                  .AsString(),
              "abbcb");
    // Arguments that cannot be read as a number or a text must fail; the wording is left open
    // here.
    EXPECT_NE(EvalFailure("Copy('abc', 'x', 1)"), "");
    EXPECT_NE(EvalFailure("Length(VARARRAYOF(1))"), "");
}

// The routines differ at the edges. Insert moves position 0 to the front and 9 to the end, but
// Delete from 0 or from past the end removes nothing; only its count is cut to what is there.
// SetLength fills up with spaces. Str without a width writes the long scientific form, with a
// leading blank in the sign's place.
TEST(SystemBindings, VarParameterRoutines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"S := 'abc'; Insert('X', S, 0)", "Xabc"},
        {"S := 'abc'; Insert('X', S, 2)", "aXbc"},
        {"S := 'abc'; Insert('X', S, 9)", "abcX"},
        {"S := 'abc'; Delete(S, 0, 1)", "abc"},
        {"S := 'abc'; Delete(S, 4, 1)", "abc"},
        {"S := 'abc'; Delete(S, 2, 10)", "a"},
        {"S := 'abc'; SetLength(S, 1)", "a"},
        {"S := 'ab'; SetLength(S, 4)", "ab  "},
        {"S := 12; UNIQUESTRING(S)", "12"},
        {"Str(5, S)", " 5.00000000000000E+0000"},
        {"S := 1; VARCOPY(S, 'x')", "x"},
    };
    for (const auto& [statements, expected] : cases)
        EXPECT_EQ(RunForResult(std::string("var S: Variant; begin ") + statements + "; Result := S end.").AsString(), expected)
            << statements;
    // VARCLEAR leaves Empty, not Null, which VARISEMPTY would not report.
    EXPECT_TRUE(RunForResult("var S: Variant; begin S := 1; VARCLEAR(S); Result := VARISEMPTY(S) end.").AsBoolean());
}

// Val picks the kind from the text and reports failure through the code, not through an error. For
// '12x' the code is 3, the position of the x counted from 1, and V still receives the 12 read
// before it. 99999999999 is too large for an Integer and becomes an Int64.
TEST(SystemBindings, ValKindsAndCodes)
{
    const struct {
        const char* Text;
        TScriptKind Kind;
        double Value;
        int Code;
    } cases[] = {
        {"12", TScriptKind::Integer, 12, 0},
        {"1.5", TScriptKind::Double, 1.5, 0},
        {"12x", TScriptKind::Integer, 12, 3},
        {"99999999999", TScriptKind::Int64, 99999999999.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A macro has one Result, so both var parameters come back in an array.
        const ScriptValue v =
            RunForResult(std::string("var V, C: Variant; begin V := 0; C := 0; Val('") + c.Text + "', V, C); Result := [V, C] end.");
        ASSERT_EQ(v.Kind(), TScriptKind::Array);
        // An array built with brackets in a macro has its first element at index 1, unlike
        // VARARRAYOF, which starts at 0.
        EXPECT_EQ(v.Element(1).Kind(), c.Kind);
        EXPECT_DOUBLE_EQ(v.Element(1).AsDouble(), c.Value);
        EXPECT_EQ(v.Element(2).AsInteger(), c.Code);
    }
}

// The numbers are the variant type codes macros compare against, so they must stay as they are. An
// array adds the flag 8192 to its element code, and 8192 + 12 for Variant elements is 8204. An
// enumeration value such as dupError reports 17, the code of a Byte, and an object reports 0 like
// Empty.
TEST(SystemBindings, TypeCodesAndArrays)
{
    const std::pair<const char*, int> cases[] = {
        {"VARTYPE(1)", 3},
        {"VARTYPE(1.5)", 5},
        {"VARTYPE('a')", 256},
        {"VARTYPE(True)", 11},
        {"VARTYPE(dupError)", 17},
        {"VARTYPE(Application)", 0},
        {"VARTYPE(VARASTYPE(0, 1))", 1},
        {"VARTYPE(VARASTYPE(5, 2))", 2},
        {"VARTYPE(VARASTYPE(5, 4))", 4},
        {"VARTYPE(VARASTYPE(5, 6))", 6},
        {"VARTYPE(VARASTYPE(5, 16))", 16},
        {"VARTYPE(VARASTYPE(5, 18))", 18},
        {"VARTYPE(VARASTYPE(5, 19))", 19},
        {"VARTYPE(VARASTYPE(5, 20))", 20},
        {"VARTYPE(EncodeDate(2024, 2, 29))", 7},
        {"VARTYPE(VARARRAYOF(5))", 8204},
        {"VARARRAYDIMCOUNT(VARARRAYOF(5))", 1},
        {"VARARRAYLOWBOUND(VARARRAYOF(5), 1)", 0},
        {"VARARRAYHIGHBOUND(VARARRAYOF(5), 1)", 0},
        {"VARARRAYDIMCOUNT(5)", 0},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression).AsInteger(), expected) << expression;
    // The type code itself comes back as a Word, not an Integer.
    EXPECT_EQ(Eval("VARTYPE(1)").Kind(), TScriptKind::Word);
    EXPECT_EQ(Eval("VARARRAYOF(5)").Element(0).AsInteger(), 5);
    EXPECT_TRUE(Eval("VARISEMPTY(VARARRAYREF(5))").AsBoolean());
    // 300 is above 255, and the conversion fails instead of keeping the low byte.
    EXPECT_EQ(EvalFailure("VARASTYPE(300, 17)"), "Could not convert variant of type (Integer) into type (Byte)");
    // Dimensions are counted from 1 and this array has just one, so asking for the second is out
    // of bounds.
    EXPECT_EQ(EvalFailure("VARARRAYHIGHBOUND(VARARRAYOF(5), 2)"), "Variant or safe array index out of bounds");
}

// MOVE copies bytes as if a value were 16 bytes long: the type code within the first eight, the
// data in the last eight. The count therefore decides whether X takes over the kind alone or the
// data as well.
TEST(SystemBindings, MoveOnValueBytes)
{
    const auto move = [](const std::string& statements) {
        return RunForResult("var X: Variant; begin " + statements + "; Result := X end.");
    };
    // All 16 bytes replace both kind and data, so the string in X becomes the Integer 5.
    const ScriptValue whole = move("X := 'abc'; MOVE(5, X, 16)");
    EXPECT_EQ(whole.Kind(), TScriptKind::Integer);
    EXPECT_EQ(whole.AsInteger(), 5);
    // 258 is 0x0102 and its lowest byte comes first, so the one data byte copied is 2. The other
    // bytes stay zero from X := 0.
    const ScriptValue low = move("X := 0; MOVE(258, X, 9)"); // the type code and one data byte
    EXPECT_EQ(low.AsInteger(), 2);
    // X becomes a Double but keeps its own zero data bits, which read as 0.0; the 1.5 is not
    // carried over.
    const ScriptValue typed = move("X := 0; MOVE(1.5, X, 8)"); // the type code alone
    EXPECT_EQ(typed.Kind(), TScriptKind::Double);
    EXPECT_EQ(typed.AsDouble(), 0);
    EXPECT_EQ(move("X := 7; MOVE(1, X, 0)").AsInteger(), 7);
    // Strings, counts above 16 and objects have no bytes to offer here and must give an error that
    // says which it was.
    EXPECT_NE(FailureOf("var X: Variant; begin X := 0; MOVE('abc', X, 4) end.").find("String"), std::string::npos);
    EXPECT_NE(FailureOf("var X: Variant; begin X := 0; MOVE(1, X, 17) end.").find("17 bytes"), std::string::npos);
    EXPECT_NE(FailureOf("var X: Variant; begin X := 0; MOVE(Application, X, 8) end.").find("object"), std::string::npos);
}

TEST(SystemBindings, DatesAndObjects)
{
    // The texts below depend on the short date format, so it is fixed first and reset at the end
    // of the date checks.
    SetShortDateFormat("yyyy-mm-dd");
    const ScriptValue decoded = RunForResult(
        "var Y, M, D: Variant; begin Y := 0; M := 0; D := 0; DecodeDate(EncodeDate(2024, 2, 29), Y, M, D); Result := [Y, M, D] end.");
    EXPECT_EQ(decoded.Element(1).Kind(), TScriptKind::Word);
    // Joins year, month and day into one number: 2024 * 10000 + 2 * 100 + 29 = 20240229.
    EXPECT_EQ(decoded.Element(1).AsInteger() * 10000 + decoded.Element(2).AsInteger() * 100 + decoded.Element(3).AsInteger(),
              20240229);
    // The argument is a string, so it is read as a date and then written again in the same format.
    EXPECT_EQ(Eval("DateToStr('2024-02-29')").AsString(), "2024-02-29");
    EXPECT_EQ(Eval("FormatDateTime('dd mmm yyyy', StrToDate('2024-02-29'))").AsString(), "29 Feb 2024");
    // 2023 is no leap year. The day is refused rather than carried over to 1 March, both here and
    // when the date comes as text.
    EXPECT_EQ(EvalFailure("EncodeDate(2023, 2, 29)"), "Invalid argument to date encode: 2023-2-29");
    EXPECT_EQ(EvalFailure("StrToDate('2023-02-29')"), "'2023-02-29' is not a valid date");
    EXPECT_EQ(Eval("VARTYPE(Now)").AsInteger(), 7);
    SetShortDateFormat({});
    // CLEANUPINSTANCE and DISPATCH leave objects and values alone.
    EXPECT_EQ(RunForResult("var L: TStringList; X: Variant; begin L := TStringList.Create; L.Add('a'); X := 5; L.CLEANUPINSTANCE;"
                           " L.DISPATCH(X); Result := L.Strings[0] + IntToStr(X); L.Free end.")
                  .AsString(),
              "a5");
    EXPECT_GT(Eval("Application.INSTANCESIZE").AsInteger(), 0);
}

// Print adds its arguments up with the + operator before writing a line. Two strings join, but
// 'n=' + 5 tries to read 'n=' as a number and fails, which is why macros need IntToStr.
TEST(SystemBindings, PrintJoinsWithTheLanguagesAddition)
{
    testing::internal::CaptureStdout();
    // An empty failure text means the macro ran through.
    EXPECT_EQ(FailureOf("begin Print('a', 'b'); Print('n=' + IntToStr(5)) end."), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ab\nn=5\n");
    EXPECT_NE(FailureOf("begin Print('n=', 5) end.").find("Could not convert"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FailureOf("begin PrintError('bad ', 'thing') end."), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad thing\n");
}

// The checks on the real command line come first, because SetMacroCommandLine replaces the whole
// list.
TEST(SystemBindings, CommandLine)
{
    const std::string program = Eval("PARAMSTR(0)").AsString();
    EXPECT_NE(program.find("test_macro"), std::string::npos) << program;
    // An index past the last parameter gives an empty string, not an error.
    EXPECT_EQ(Eval("PARAMSTR(PARAMCOUNT + 1)").AsString(), "");
    SetMacroCommandLine({"/bin/orvane", "drawing.qvd"});
    EXPECT_EQ(Eval("PARAMSTR(1)").AsString(), "drawing.qvd");
    // Entry 0 is the program and is not counted, so two entries make a PARAMCOUNT of 1.
    EXPECT_EQ(Eval("PARAMCOUNT").AsInteger(), 1);
}

// Gives each test a temporary directory of its own, which is deleted along with the fixture. Write
// puts a macro file there and returns its full path, and Call turns that path into a RunMacro
// expression.
class RunMacroFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.path().toStdString() + "/" + name;
        // Binary mode keeps line ends and single bytes as given, which the encoding test relies
        // on. The stream is a temporary, so the file is closed before the macro opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The path goes into a quoted macro string unescaped, so it must not contain a single quote.
    std::string Call(const std::string& path) { return "RunMacro('" + path + "')"; }
    QTemporaryDir dir_;
};

TEST_F(RunMacroFiles, ResultsOfNestedMacros)
{
    const std::string answer = Write("answer.cmf", "begin Result := 42 end.");
    const std::string silent = Write("silent.cmf", "var x: Variant; begin x := 1 end.");
    EXPECT_EQ(Eval(Call(answer)).AsInteger(), 42);
    // Without a Result of its own, RunMacro gives the caller's.
    EXPECT_EQ(RunForResult("begin Result := 7; Result := " + Call(silent) + " end.").AsInteger(), 7);
    EXPECT_EQ(RunForResult("var v: Variant; begin Result := 'mine'; v := " + Call(answer) + "; Result := VARTOSTR(Result) + '/' + IntToStr(v) end.")
                  .AsString(),
              "42/42"); // the nested main block set the one Result
}

TEST_F(RunMacroFiles, MissingFileShowsItsBoxAndGivesEmpty)
{
    auto dialogs = std::make_unique<TScriptedDialogs>();
    // The pointer is taken before ownership moves into the override, and is good only as long as
    // the dialogs object lives there.
    TScriptedDialogs* seen = dialogs.get();
    TDialogsOverride use(std::move(dialogs));
    EXPECT_TRUE(RunForResult("begin Result := 5; Result := VARISEMPTY(RunMacro('missing.cmf')) end.").AsBoolean());
    // Exactly one box, so the missing file is not reported twice.
    ASSERT_EQ(seen->Calls().size(), 1u);
    EXPECT_EQ(seen->Calls()[0].Text, "File missing.cmf not found");
}

// A macro that runs itself must end in an error naming the file instead of exhausting the stack.
// Run-time errors in a nested file carry its path and line.
TEST_F(RunMacroFiles, SelfRunIsCappedAndErrorsNameTheFile)
{
    // The path is worked out before writing, because the file's own text has to contain it.
    const std::string self = dir_.path().toStdString() + "/self.cmf";
    Write("self.cmf", "begin\nResult := " + Call(self) + "\nend.");
    const std::string error = EvalFailure(Call(self));
    EXPECT_NE(error.find("nested more than 64"), std::string::npos) << error;
    EXPECT_NE(error.find("self.cmf"), std::string::npos) << error;

    const std::string broken = Write("broken.cmf", "begin\n\nResult := 1 div 0\nend.");
    const std::string run = EvalFailure(Call(broken));
    // The division is on the third line of broken.cmf, after an empty one, so blank lines count in
    // the reported number.
    EXPECT_NE(run.find(broken + " (3): Division by zero"), std::string::npos) << run;
    const std::string typo = Write("typo.cmf", "begin\nx := 1\nend.");
    // A file that does not compile ends the run with the compiler's message as it stands.
    EXPECT_EQ(EvalFailure(Call(typo)), SyntaxMessage(2, "Variable <X> not defined"));
}

// The lone byte E9 is not valid UTF-8, so the file is read as Windows-1252 and the letter becomes
// C3 A9. The second file already holds those two bytes and must pass unchanged; converting it
// again would turn one letter into two.
TEST_F(RunMacroFiles, Windows1252MacroGivesUtf8)
{
    const std::string latin = Write("latin.cmf", "begin Result := 'caf\xE9' end.");
    EXPECT_EQ(Eval(Call(latin)).AsString(), "caf\xC3\xA9");
    const std::string utf8 = Write("utf8.cmf", "begin Result := 'caf\xC3\xA9' end.");
    EXPECT_EQ(Eval(Call(utf8)).AsString(), "caf\xC3\xA9");
}

// A missing form raises an error, whereas a missing macro file shows a box and lets the run
// continue with Empty.
TEST_F(RunMacroFiles, AMissingFormFileIsAnErrorNamingIt)
{
    const std::string failure = FailureOf("begin RunForm('no-such-dialog.dfm') end.");
    EXPECT_NE(failure.find("no-such-dialog.dfm"), std::string::npos) << failure;
}

} // namespace
