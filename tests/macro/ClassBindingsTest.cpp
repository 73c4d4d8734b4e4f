// String lists and components as macros use them.
#include "MacroLibTestSupport.h"

using namespace orvane;
using namespace orvane::test;

namespace {

TEST(ClassBindings, ListEdgeCases)
{
    const std::string declare = "var L: TStringList; I: Integer;\nbegin\nL := TStringList.Create;\n";
    // An object value is kind Empty to a macro.
    EXPECT_TRUE(RunForResult(declare + "Result := VARISEMPTY(L); L.Free end.").AsBoolean());
    EXPECT_EQ(RunForResult(declare + "L.Add('b'); L.Add('a'); L.Sorted := True; Result := L.Strings[0]; L.Free end.")
                  .AsString(),
              "a");
    const std::string sorted = declare + "L.Add('b'); L.Add('a'); L.Sorted := True; I := 0;\n";
    EXPECT_EQ(RunForResult(sorted + "if L.Find('b', I) then Result := I else Result := -1; L.Free end.").AsInteger(), 1);
    EXPECT_EQ(RunForResult(sorted + "if L.Find('c', I) then Result := -1 else Result := I; L.Free end.").AsInteger(), 2);
    EXPECT_EQ(RunForResult(declare + "L.Values['k'] := 'v'; Result := L.Names[0] + L.Text + IntToStr(L.IndexOfName('k'));"
                                     " L.Free end.")
                  .AsString(),
              "kk=v\r\n0");
    // dupError reads back as a Byte: equal to the constant, not to the number.
    EXPECT_TRUE(RunForResult(declare + "L.Duplicates := dupError; Result := L.Duplicates = dupError; L.Free end.").AsBoolean());
    EXPECT_FALSE(RunForResult(declare + "L.Duplicates := dupError; Result := L.Duplicates = 2; L.Free end.").AsBoolean());
    EXPECT_EQ(RunForResult(declare + "L.CommaText := 'x,\"y z\"'; Result := L.Count; L.Free end.").AsInteger(), 2);
}

TEST(ClassBindings, WhatDoesNotCompile)
{
    // No component constructor lies on the walk from TComponent.
    EXPECT_NE(FailureOf("var C: TComponent; begin C := TComponent.Create(nil) end.").find("Unknown identifier"),
              std::string::npos);
    // One dotted name: Self.Lines.Add is no entry.
    EXPECT_NE(FailureOf("var L: TStringList; begin L := TStringList.Create; L.Strings.Add('x') end.")
                  .find("Unknown identifier"),
              std::string::npos);
}

TEST(ClassBindings, StaleAndWrongObjectsAreRunErrors)
{
    // Free leaves the variable holding the old id, which is stale now.
    int line = 0;
    try {
        RunForResult("var L: TStringList;\nbegin\nL := TStringList.Create;\nL.Free;\nL.Add('x')\nend.");
        ADD_FAILURE() << "use after Free ran";
    } catch (const EMacroError& e) {
        EXPECT_STREQ(e.what(), "Invalid object reference");
        line = e.Line();
    }
    EXPECT_EQ(line, 5);
    EXPECT_EQ(FailureOf("var L: TStringList; begin L := TStringList.Create; L.Free; L.Free end."),
              "Invalid object reference");
    // Free on nil does nothing.
    EXPECT_EQ(FailureOf("var L: TStringList; begin L.Free end."), "");
    // A component where a list is wanted, a number where an object is.
    EXPECT_EQ(FailureOf("var L: TStringList; begin L := Screen; L.Add('x') end."), "Invalid class typecast");
    EXPECT_EQ(FailureOf("var L: TStringList; begin L := TStringList.Create; L.AddStrings(12345) end."),
              "Invalid object reference");
    EXPECT_NE(FailureOf("var L: TStringList; begin L := TStringList.Create; L.Duplicates := 7 end.").find("TDuplicates"),
              std::string::npos);
    EXPECT_EQ(FailureOf("var L: TStringList; begin L := TStringList.Create; L.Delete(3) end."),
              "List index out of bounds (3)");
}

TEST(ClassBindings, ComponentsThroughApplication)
{
    EXPECT_EQ(Eval("Application.Name").AsString(), "Application");
    EXPECT_EQ(Eval("Screen.ClassName").AsString(), "TScreen");
    EXPECT_TRUE(Eval("Screen.ClassNameIs('tscreen')").AsBoolean());
    EXPECT_EQ(FailureOf("begin Screen.Free end."), "Cannot free Screen: it belongs to the program");
    EXPECT_TRUE(Eval("VARISEMPTY(Application.Owner)").AsBoolean());
}

} // namespace
