// Registration of bound routines, properties, constants, providers and
// classes, and how compiled macros reach them.

#include "tests/macro/MacroTestSupport.h"

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Registers small routines, properties, constants and variable providers, then compiles and runs
// macros that use them and checks both the lookup results and the effects. The registration tables
// are shared by the tests and keep their entries after a test ends, so the tests use names of
// their own and the common string list is registered once. A macro reaches a C++ list through a
// handle: TRegisteredList enters it in HandleRegistry, AddNamedObject ties the handle to a name
// and a class, and the bound lambdas turn it back into the list with Self.
struct TTestStrings {
    std::vector<std::string> Items;
};

// Throws when the handle leads to no TTestStrings, so the bound lambdas can use the result without
// checking for null.
TTestStrings* Self(THandle instance)
{
    TTestStrings* s = HandleRegistry::Find<TTestStrings>(instance);
    if (!s)
        throw std::runtime_error("no list");
    return s;
}

// A small string list as the bindings register one: members on the parent
// class, the class scripts use registered below it.
void RegisterTestStrings()
{
    // Several tests call this in whatever order they run; the flag lets the first call register
    // and makes later ones return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterClass("TTestStrings", "TTestPersistent");
    // This class gets no members of its own, so a lookup such as TTestStringList.Add has to go on
    // to the parent to succeed.
    RegisterClass("TTestStringList", "TTestStrings");
    RegisterProcedure(
        "TTestStrings.Add",
        [](THandle self, const std::string&, TScriptArgs& args, ScriptValue&) { Self(self)->Items.push_back(args[0].AsString()); },
        {pkValue});
    // The getter receives the index in args[0]; the setter receives the index there and the new
    // value in args[1]. An index outside the list, negative ones included, makes at() throw
    // instead of touching other memory.
    RegisterIndexedProperty(
        "TTestStrings.Strings", 1,
        [](THandle self, const std::string&, TScriptArgs& args, ScriptValue& result) {
            result = ScriptValue(Self(self)->Items.at(size_t(args[0].AsInteger())));
        },
        [](THandle self, const std::string&, TScriptArgs& args, ScriptValue&) {
            Self(self)->Items.at(size_t(args[0].AsInteger())) = args[1].AsString();
        });
    // Assigning Count resizes the list: a smaller number drops strings from the end, a larger one
    // appends empty strings.
    RegisterProperty(
        "TTestStrings.Count",
        [](THandle self, const std::string&, TScriptArgs&, ScriptValue& result) {
            result = ScriptValue(int32_t(Self(self)->Items.size()));
        },
        [](THandle self, const std::string&, TScriptArgs& args, ScriptValue&) {
            Self(self)->Items.resize(size_t(args[0].AsInteger()));
        });
}

// Ties a handle to the lifetime of its list: the destructor body unregisters the id before list_
// is destroyed. The registry holds the address of list_, so the object must stay where it was
// built and not be copied, since a copy would share the id and unregister it too.
class TRegisteredList {
public:
    TRegisteredList() : id_(HandleRegistry::Add(&list_)) {}
    ~TRegisteredList() { HandleRegistry::Unregister(id_); }
    THandle Id() const { return id_; }
    TTestStrings& List() { return list_; }

private:
    TTestStrings list_;
    THandle id_;
};

TEST(MacroNameTables, MembersAreFoundThroughTheClassWalk)
{
    // The two Add calls give a, b, so s is "b"; Strings[0] becomes "z" + "b", n reads 2, and Count
    // := 1 then cuts the list to "zb". Calls go through the variable L and through Lst itself, and
    // both reach the same list.
    RegisterTestStrings();
    TRegisteredList list;
    MacroRunner runner("var L: TTestStringList; s: String; n: Integer;\n"
                       "begin\n"
                       "  L := Lst; L.Add('a'); L.Add('b');\n"
                       "  s := L.Strings[1];\n"
                       "  L.Strings[0] := 'z' + s;\n"
                       "  n := L.Count;\n"
                       "  Lst.Count := 1\n"
                       "end.");
    // Set before Run, as the variables are looked up by name in Names() afterwards.
    runner.KeepNames = true;
    runner.AddNamedObject("Lst", "TTestStringList", list.Id());
    runner.Run();
    EXPECT_EQ(list.List().Items, std::vector<std::string>{"zb"});
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("S")->Value).AsString(), "b");
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("N")->Value).AsInteger(), 2);
}

TEST(MacroNameTables, AMemberNoClassCarriesIsUnknown)
{
    RegisterTestStrings();
    // The message names the declared class of L, not the parent at which the search ended.
    EXPECT_EQ(CompileError("var L: TTestStringList; begin L.Sort end."),
              SyntaxMessage(1, "Unknown identifier: TTESTSTRINGLIST.SORT"));
    // Parents that run in a circle end the walk.
    RegisterClass("TCycleA", "TCycleB");
    RegisterClass("TCycleB", "TCycleA");
    EXPECT_EQ(FindBoundInClasses("TCYCLEA.X"), -1);
}

TEST(MacroNameTables, TheArgumentsOfEachCallUseTheirOwnObject)
{
    // The argument of A.Add is itself a call on B, so the inner object must not replace the outer
    // one. B starts with one string, A receives it, and the second statement appends it to B
    // again, leaving one string in A and two in B.
    RegisterTestStrings();
    TRegisteredList a, b;
    MacroRunner runner("begin A.Add(B.Strings[0]); B.Add(A.Strings[0]) end.");
    runner.AddNamedObject("A", "TTestStringList", a.Id());
    runner.AddNamedObject("B", "TTestStringList", b.Id());
    b.List().Items = {"from b"};
    runner.Run();
    EXPECT_EQ(a.List().Items, std::vector<std::string>{"from b"});
    EXPECT_EQ(b.List().Items, (std::vector<std::string>{"from b", "from b"}));
}

TEST(MacroNameTables, RegistrationRules)
{
    RegisterTestStrings();
    // Makes a routine that returns a fixed number, so the value a macro gets tells which
    // registration it reached.
    const auto give = [](int v) {
        return [v](THandle, const std::string&, TScriptArgs&, ScriptValue& r) { r = ScriptValue(v); };
    };
    RegisterFunction("TestFirstWins", give(1), {pkNone});
    // Differs from the name above in case alone and so counts as the same name: it is ignored, and
    // the macro below reads 1, not 2.
    RegisterFunction("testfirstwins", give(2), {pkNone});
    // The argument count is capped at 100, so these 150 parameters are recorded as 100.
    RegisterFunction("TestMany", give(0), std::vector<uint8_t>(150, pkValue));
    RegisterProperty("TestReadOnly", give(3), nullptr);

    const TFunListItem* first = BoundAt(FindBound("TESTFIRSTWINS"));
    ASSERT_NE(first, nullptr);
    // A list holding just pkNone declares a routine without arguments, not one with a single
    // argument.
    EXPECT_EQ(first->ArgCount, 0);
    EXPECT_FALSE(first->IsProcedure);
    EXPECT_EQ(BoundAt(FindBound("TestMany"))->ArgCount, 100);
    // With a null setter no _SET entry is made, which is why the assignment at the end of this
    // test does not compile.
    EXPECT_EQ(FindBound("TestReadOnly_SET"), -1);
    EXPECT_TRUE(BoundAt(FindBound("TestReadOnly"))->IsProperty);
    // The setter of an indexed property is found under the _VET suffix; its two arguments are the
    // index and the new value, and ShortName leaves out both class and suffix.
    EXPECT_EQ(BoundAt(FindBound("TTestStrings.Strings_VET"))->ArgCount, 2);
    EXPECT_EQ(BoundAt(FindBound("TTestStrings.Strings_VET"))->ShortName, "Strings");

    TMacroRun run("var x, y: Integer; begin x := TestFirstWins; y := TestReadOnly end.");
    EXPECT_EQ(run.Var("X").AsInteger(), 1);
    EXPECT_EQ(run.Var("Y").AsInteger(), 3);
    EXPECT_EQ(CompileError("begin TestReadOnly := 1 end."), SyntaxMessage(1, "Variable <TESTREADONLY> not defined"));
}

TEST(MacroNameTables, VarArgumentsAreCopiedBackValueArgumentsAreNot)
{
    // The routine overwrites both arguments, but just the pkVar one reaches the caller: x goes
    // from 1 to 2 while y keeps its 5. Since pkVar needs somewhere to write back, passing the
    // literal 1 is a compile error.
    RegisterProcedure(
        "TestBump",
        [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) {
            args[0] = ScriptValue(args[0].AsInteger() + 1);
            args[1] = ScriptValue(99);
        },
        {pkVar, pkValue});
    TMacroRun run("var x, y: Integer; begin x := 1; y := 5; TestBump(x, y) end.");
    EXPECT_EQ(run.Var("X").AsInteger(), 2);
    EXPECT_EQ(run.Var("Y").AsInteger(), 5);
    EXPECT_EQ(CompileError("begin TestBump(1, 2) end."), SyntaxMessage(1, "Variable name expected"));
    EXPECT_EQ(CompileError("var x: Integer; begin x := TestBump(x, 1) end."), SyntaxMessage(1, "Invalid procedure usage"));
    EXPECT_EQ(CompileError("var x: Integer; begin TestBump x end."), SyntaxMessage(1, "( expected"));
    EXPECT_EQ(CompileError("var x: Integer; begin TestBump(x 1) end."), SyntaxMessage(1, "Comma expected"));
}

TEST(MacroNameTables, OpenArraysArriveAsScriptArrays)
{
    // Static because the routines stay registered after this test returns, and lambdas without
    // captures can still reach it.
    static ScriptValue seen;
    RegisterProcedure(
        "TestTakeList", [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) { seen = args[0]; },
        {pkOpenArray});
    RegisterProcedure(
        "TestTakeFormat", [](THandle, const std::string&, TScriptArgs& args, ScriptValue&) { seen = args[1]; },
        {pkValue, pkOpenArray});
    // When the open array is the only parameter, loose arguments are gathered into it, giving 2
    // items here, and brackets work as well. After another parameter the brackets are required, as
    // the last check shows.
    TMacroRun one("begin TestTakeList(1, 'x') end.");
    EXPECT_EQ(ScriptArrayToConstArray(seen).size(), 2u);
    TMacroRun bracketed("begin TestTakeList([7]) end.");
    EXPECT_EQ(ScriptArrayToConstArray(seen).size(), 1u);
    TMacroRun two("begin TestTakeFormat('%d', [1, 2, 3]) end.");
    EXPECT_EQ(ScriptArrayToConstArray(seen).size(), 3u);
    EXPECT_EQ(CompileError("begin TestTakeFormat('%d', 1) end."), SyntaxMessage(1, "[ expected but 1 found"));
}

TEST(MacroNameTables, ConstantsKeepTheirFirstValueAndCannotBeVariables)
{
    // The name is already taken by a Byte constant of value 0, so the 7 is dropped. StrictEquals
    // compares the kind too, so an Int32 zero would not pass.
    RegisterConst("mbLeft", ScriptValue(7));
    EXPECT_TRUE(ConstAt(FindConst("MBLEFT"))->StrictEquals(ScriptValue::Int(TScriptKind::Byte, 0)));
    EXPECT_EQ(CompileError("var mbLeft: Integer; begin end."), SyntaxMessage(1, "Variable name expected"));
    // Constants of every plain kind reach the program with their kind; arrays cannot.
    RegisterConst("TestWideConst", ScriptValue::Int64(1));
    TMacroRun wide("var x: Variant; begin x := TestWideConst end.");
    EXPECT_TRUE(wide.Var("X").StrictEquals(ScriptValue::Int64(1)));
    // Registering an array constant succeeds; the error comes when a macro that uses it is
    // compiled.
    RegisterConst("TestArrayConst", ScriptValue::NewArray(1));
    EXPECT_EQ(CompileError("var x: Integer; begin x := TestArrayConst end."),
              SyntaxMessage(1, "Unknown variable type during writing program"));
}

TEST(MacroNameTables, ProvidersAreAskedLastFirstAndPrivateOnesOnlyByTheirOwner)
{
    // Just the addresses of these two serve, as identities to compare with the provider's owner;
    // their values play no part.
    int owner = 0, stranger = 0;
    ScriptValue stored;
    // The last lambda maps a name to the provider's own id, or -1 when it does not know the name.
    // Both providers here claim TESTHOSTA, with ids 10 and 20, so the id returned by FindVariable
    // shows which was asked first.
    RegisterVariableProvider(
        "TestEarly", [](int32_t) { return ScriptValue(1); }, [](int32_t, const ScriptValue&) {},
        [](const std::string& n) { return MacroUpper(n) == "TESTHOSTA" ? 10 : -1; });
    RegisterVariableProvider(
        "TestLate", [](int32_t) { return ScriptValue(2); }, [](int32_t, const ScriptValue&) {},
        [](const std::string& n) { return MacroUpper(n) == "TESTHOSTA" ? 20 : -1; });
    // These lambdas refer to the local variable stored, so the provider has to be unregistered
    // before the test returns.
    RegisterOwnedVariableProvider(
        "TestPrivate", &owner, [&](int32_t) { return stored; }, [&](int32_t, const ScriptValue& v) { stored = v; },
        [](const std::string& n) { return MacroUpper(n) == "TESTSECRET" ? 0 : -1; });

    int32_t position = -1, id = -1;
    ASSERT_TRUE(FindVariable("TestHostA", nullptr, position, id));
    EXPECT_EQ(id, 20);
    EXPECT_TRUE(FindVariable("TestSecret", &owner, position, id));
    EXPECT_FALSE(FindVariable("TestSecret", &stranger, position, id));

    // TestHostA comes from the provider registered last and reads 2; with the 5 just stored in
    // TestSecret, x becomes 7.
    MacroRunner runner("var x: Integer; begin TestSecret := 5; x := TestHostA + TestSecret end.");
    runner.Owner = &owner;
    runner.KeepNames = true;
    runner.Run();
    EXPECT_EQ(stored.AsInteger(), 5);
    EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("X")->Value).AsInteger(), 7);
    // CompileError sets no owner, so the private name is as unknown to it as a misspelt one.
    EXPECT_EQ(CompileError("begin TestSecret := 5 end."), SyntaxMessage(1, "Variable <TESTSECRET> not defined"));

    // A program whose provider went away fails where it reads it, not elsewhere.
    UnregisterVariableProvider("TestPrivate");
    UnregisterVariableProvider("TestLate");
    UnregisterVariableProvider("TestEarly");
    EXPECT_FALSE(FindVariable("TestHostA", nullptr, position, id));
    EXPECT_THROW(runner.Run(), EMacroRunError);
}

// The built-in Result variable stays whatever other providers come and go,
// even one of the same name.
TEST(MacroNameTables, TheResultVariableNeverGoes)
{
    RegisterVariableProvider(
        "__INTERNALVAR", [](int32_t) { return ScriptValue(1); }, [](int32_t, const ScriptValue&) {},
        [](const std::string&) { return -1; });
    // One provider was added but two are removed, so the second call finds the built-in one alone
    // under that name and must leave it in place.
    UnregisterVariableProvider("__INTERNALVAR");
    UnregisterVariableProvider("__INTERNALVAR");
    MacroRunner runner("begin Result := 40; Result := Result + 2 end.");
    runner.Run();
    EXPECT_TRUE(MacroResult().StrictEquals(ScriptValue(42)));
}

TEST(MacroNameTables, BuiltInNames)
{
    EXPECT_EQ(KeywordKind("DOWNTO"), 1024);
    EXPECT_EQ(KeywordKind("STDCALL"), 1069);
    // Result is a variable and not a keyword, hence 0.
    EXPECT_EQ(KeywordKind("RESULT"), 0);
    EXPECT_TRUE(ConstAt(FindConst("ssDouble"))->StrictEquals(ScriptValue::Int(TScriptKind::Byte, 6)));
    EXPECT_EQ(EventTypeCount(), 24);
    const TEventType* dragOver = FindEventType("tdragoverevent");
    ASSERT_NE(dragOver, nullptr);
    ASSERT_EQ(dragOver->Args.size(), 5u);
    EXPECT_TRUE(dragOver->Args[4].WrittenBack);
    EXPECT_FALSE(FindEventType("TQRFilterEvent")->HasSender);
    EXPECT_TRUE(FindEventType("THelpEvent")->ReturnsTrue);
}

TEST(MacroNameTables, ObjectsInValues)
{
    TRegisteredList list;
    // An object may travel as an object value or as a plain integer holding its handle; both lead
    // back to the same address. Zero and an empty value mean no object and give nullptr, not an
    // error.
    EXPECT_EQ(VariantToObject<TTestStrings>(ObjectToVariant(list.Id())), &list.List());
    EXPECT_EQ(VariantToObject<TTestStrings>(ScriptValue(int32_t(list.Id()))), &list.List());
    EXPECT_EQ(VariantToObject<TTestStrings>(ObjectToVariant(0)), nullptr);
    EXPECT_EQ(VariantToObject<TTestStrings>(ScriptValue()), nullptr);
    EXPECT_EQ(VariantToObject<TTestStrings>(ScriptValue(0)), nullptr);
    // Any other number, a stale id, another class or a string is no object.
    const THandle stale = [] {
        TRegisteredList gone;
        return gone.Id();
    }();
    for (const ScriptValue& bad : {ObjectToVariant(stale), ScriptValue(123456), ScriptValue(1.0), ScriptValue("x")}) {
        try {
            VariantToObject<TTestStrings>(bad);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining values are
            // still tried.
            ADD_FAILURE() << bad.AsString();
        } catch (const EScriptValueError& e) {
            EXPECT_STREQ(e.what(), "Invalid object reference");
        }
    }
    int other = 0;
    // This handle is live but belongs to an int, so the refusal comes from the type check and not
    // from a missing entry.
    const THandle otherId = HandleRegistry::Add(&other);
    EXPECT_THROW(VariantToObject<TTestStrings>(ObjectToVariant(otherId)), EScriptValueError);
    HandleRegistry::Unregister(otherId);
}

TEST(MacroNameTables, ScriptArraysToLists)
{
    const ScriptValue items = ScriptValue::ScriptArray({ScriptValue(1), ScriptValue("b")});
    const TScriptArray list = ScriptArrayToConstArray(items);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].AsString(), "b");

    // Element 0 of a script array holds the item count and the items follow it, so items is 2, 1,
    // "b". A count of 5 claims more than is there and -1 is no count; both must throw rather than
    // be used as a length.
    ScriptValue lying = items;
    lying.SetElement(0, ScriptValue(5));
    EXPECT_THROW(ScriptArrayToConstArray(lying), EScriptValueError);
    lying.SetElement(0, ScriptValue(-1));
    EXPECT_THROW(ScriptArrayToConstArray(lying), EScriptValueError);
    EXPECT_THROW(ScriptArrayToConstArray(ScriptValue(3)), EScriptValueError);
    EXPECT_EQ(ScriptArrayToConstArray(items).size(), 2u); // the copy changed, not the original
}

} // namespace
