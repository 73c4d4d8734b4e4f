// The drawing bindings: macros run on a drawing component on screen
// (offscreen platform) through the script target.

#include "macro/DrawingBindings.h"
#include "MacroTestSupport.h"

#include "document/FigureBlock.h"
#include "drawing/Quarvel.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Layer.h"
#include "hostapi/HostApi.h"
#include "hostapi/qv.h"
#include "macro/MacroProgram.h"
#include "platform/Bitmap.h"
#include "platform/ClipboardTransfer.h"
#include "platform/Handles.h"
#include "support/ScriptedDialogs.h"
#include "support/ShownDrawing.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

class DrawingMacro : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterHostBindings();
        doc = std::make_unique<TQuarvel>();
        ASSERT_TRUE(ShowPlainDrawing(*doc));
        SetScriptTarget(doc.get());
    }
    void TearDown() override
    {
        SetScriptTarget(nullptr);
        doc.reset();
    }

    // Runs a macro; the variables are read back through the run.
    std::unique_ptr<TMacroRun> Run(const std::string& body, const std::string& vars = "")
    {
        std::string source = vars.empty() ? "" : "var " + vars + ": Variant;\n";
        source += "begin\n" + body + "\nend.";
        return std::make_unique<TMacroRun>(source);
    }
    // The value of one expression.
    ScriptValue Eval(const std::string& expression, const std::string& before = "")
    {
        auto run = Run(before + "\nR := " + expression + ";", "R");
        return run->Var("R");
    }
    std::string Error(const std::string& body, const std::string& vars = "", int* line = nullptr)
    {
        std::string source = vars.empty() ? "" : "var " + vars + ": Variant;\n";
        source += "begin\n" + body + "\nend.";
        return RunError(source, line);
    }
    TFigure* Fig(int32_t handle) { return hostapi::FigureOf(*doc, handle); }
    int32_t Line(double x1, double y1, double x2, double y2, int32_t select = 0)
    {
        hostapi::BindPluginControl(doc.get());
        const int32_t h = qvLine(0, x1, y1, x2, y2, 1, 0, 0, 0, select);
        hostapi::BindPluginControl(nullptr);
        return h;
    }

    TScriptedDialogs* dialogs = nullptr;
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
    std::unique_ptr<TQuarvel> doc;
};

// ---- constants and properties ------------------------------------------------------------------

TEST_F(DrawingMacro, ConstantsAreBytesWhateverTheCase)
{
    for (const char* name : {"toSelect", "TOSELECT", "toselect"}) {
        const ScriptValue v = Eval(name);
        EXPECT_EQ(v.Kind(), TScriptKind::Byte) << name;
        EXPECT_EQ(v.AsInteger(), 0) << name;
    }
    EXPECT_EQ(Eval("OEM_CHARSET").Kind(), TScriptKind::Byte);
    EXPECT_EQ(Eval("OEM_CHARSET").AsInteger(), 255);
    EXPECT_EQ(Eval("bsCross").AsInteger(), 6);
    EXPECT_EQ(Eval("psClear").AsInteger(), 5);
}

TEST_F(DrawingMacro, PropertiesReadWithTheirKinds)
{
    struct TCase {
        const char* Name;
        TScriptKind Kind;
    } cases[] = {
        {"RulerVisible", TScriptKind::Boolean}, {"ZoomScale", TScriptKind::Integer},
        {"VerticalZero", TScriptKind::Byte},    {"GridStep", TScriptKind::Double},
        {"TextureFolder", TScriptKind::String}, {"LayerCount", TScriptKind::Integer},
        {"DotsPerMil", TScriptKind::Double},    {"ToolIdx", TScriptKind::Byte},
        {"ToolInfo", TScriptKind::String},      {"CurrentStyle", TScriptKind::Byte},
        {"RecordUndo", TScriptKind::Boolean},   {"PopStyle", TScriptKind::Byte},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Eval(c.Name).Kind(), c.Kind) << c.Name;
}

TEST_F(DrawingMacro, PropertySettersReachTheComponent)
{
    Run("ZoomScale := 200; Grids := True; CurrentString := 'abc'; GridStep := 2.5; CurrentValue := 7.25;");
    EXPECT_EQ(doc->ZoomScale(), 200);
    EXPECT_TRUE(doc->Grids());
    EXPECT_EQ(Eval("CurrentString").AsString(), "abc");
    EXPECT_DOUBLE_EQ(Eval("GridStep").AsDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Eval("CurrentValue").AsDouble(), 7.25);
    // An enumeration goes through its setter and reads back as a Byte.
    Run("VerticalZero := 1;");
    const ScriptValue v = Eval("VerticalZero");
    EXPECT_EQ(v.Kind(), TScriptKind::Byte);
    EXPECT_EQ(v.AsInteger(), 1);
    EXPECT_EQ(int(doc->VerticalZero()), 1);
}

TEST_F(DrawingMacro, ReadOnlyPropertiesHaveNoSetter)
{
    for (const char* name : {"LayerCount", "FigureCount", "SelectedCount", "DotsPerMil", "ToolIdx", "ToolInfo", "ToolData"}) {
        EXPECT_GE(FindBound(name), 0) << name;
        EXPECT_LT(FindBound(std::string(name) + "_SET"), 0) << name;
    }
    EXPECT_GE(FindBound("ZoomScale_SET"), 0);
    EXPECT_NE(CompileError("begin LayerCount := 3; end."), "");
}

TEST_F(DrawingMacro, RecordUndoReadsFalseWithACustomUndoHandler)
{
    Run("RecordUndo := True;");
    EXPECT_TRUE(Eval("RecordUndo").AsBoolean());
    doc->OnCustomUndo = [](QObject*, bool) {};
    EXPECT_FALSE(Eval("RecordUndo").AsBoolean());
}

// ---- creating figures ------------------------------------------------------------------------------

// A routine's arguments as constants, variables and expressions, of their
// own kinds or converted (Integer to Double, text to numbers, Double to
// Integer), give the same figure; a result that goes to one of the
// arguments' variables is written after they were read.
TEST_F(DrawingMacro, LineTakesEveryKindOfArgument)
{
    struct TCase {
        std::string Body;
        qvDoublePoint First, Second;
        int32_t PenWidth, PenColor;
        bool Selected;
    };
    const TCase cases[] = {
        {"H := Line(0, 1, 2, 3, 4, 2, 0, 255, 0, False);", {1, 2, 0}, {3, 4, 0}, 2, 255, false},
        {"H := Line(0, 1.5, 2.5, 3.5, 4.5, 1, 0, 7, 0, True);", {1.5, 2.5, 0}, {3.5, 4.5, 0}, 1, 7, true},
        {"A := 1; B := 2.5; W := 3; S := True;\nH := Line(A - 1, A, B, A + 2, B * 2, W, 0, W * 100, 0, S);",
         {1, 2.5, 0},
         {3, 5, 0},
         3,
         300,
         true},
        {"H := Line(0, '1', '2.5', 3, 4, '2', 0, 255, 0, False);", {1, 2.5, 0}, {3, 4, 0}, 2, 255, false},
        {"W := 2.4; H := Line(0, 1, 2, 3, 4, W, 0, 255, 0, False);", {1, 2, 0}, {3, 4, 0}, 2, 255, false},
        {"H := 5; H := Line(0, H, H, H + 1, H + 1, 1, 0, 255, 0, False);",
         {5, 5, 0},
         {6, 6, 0},
         1,
         255,
         false},
    };
    for (const TCase& c : cases) {
        auto run = Run(c.Body, "H, A, B, W, S");
        const int32_t h = run->Var("H").AsInteger();
        ASSERT_NE(Fig(h), nullptr) << c.Body;
        hostapi::BindPluginControl(doc.get());
        qvDoublePoint first{}, second{};
        qvFigureGetPoint(&first, h, 1);
        qvFigureGetPoint(&second, h, 2);
        EXPECT_EQ(qvFigureGetPenWidth(h), c.PenWidth) << c.Body;
        EXPECT_EQ(qvFigureGetPenColor(h), c.PenColor) << c.Body;
        EXPECT_EQ(qvFigureGetSelected(h) != 0, c.Selected) << c.Body;
        hostapi::BindPluginControl(nullptr);
        EXPECT_EQ(first.X, c.First.X) << c.Body;
        EXPECT_EQ(first.Y, c.First.Y) << c.Body;
        EXPECT_EQ(second.X, c.Second.X) << c.Body;
        EXPECT_EQ(second.Y, c.Second.Y) << c.Body;
        doc->Clear(0);
    }
}

// An argument that does not convert ends the run on its own line, whether
// it is a constant or a variable, and the variable the result was to go to
// keeps its value; so does a call with no drawing.
TEST_F(DrawingMacro, ArgumentsThatDoNotConvertEndTheRunOnTheirLine)
{
    const std::string conversion = "Could not convert variant of type (String) into type (Double)";
    struct TCase {
        std::string Body;
        std::string Message;
    };
    const TCase cases[] = {
        {"H := 1;\nH := Line(0, 'x', 0, 1, 1, 1, 0, 0, 0, False);", conversion},
        {"H := 1; A := 'x';\nH := Line(0, 0, A, 1, 1, 1, 0, 0, 0, False);", conversion},
        {"H := 1;\nH := FigureGetPoint_X(H, 1) + Line(0, 0, 0, 1, 1 + 'x', 1, 0, 0, 0, False);", ""},
    };
    for (const TCase& c : cases) {
        int line = 0;
        MacroRunner runner("var H, A: Variant;\nbegin\n" + c.Body + "\nend.");
        runner.KeepNames = true;
        try {
            runner.Run();
            ADD_FAILURE() << "no error: " << c.Body;
        } catch (const EMacroRunError& e) {
            line = e.Line();
            if (!c.Message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.Message) << c.Body;
            }
        }
        EXPECT_EQ(line, 4) << c.Body;
        EXPECT_EQ(runner.Program()->Slot(runner.Names().Find("H")->Value).AsInteger(), 1) << c.Body;
    }
    EXPECT_EQ(doc->FigureCount(), 0);
}

TEST_F(DrawingMacro, LineOnALayerPastTheLastGoesToLayerZero)
{
    const ScriptValue h = Eval("Line(LayerCount, 0, 0, 10, 10, 1, psSolid, 0, rsNone, False)");
    ASSERT_NE(h.AsInteger(), 0);
    TFigure* f = Fig(h.AsInteger());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(doc->Model().IndexOfLayer(f->Layer), 0);
}

TEST_F(DrawingMacro, SetPointArrayGrowsWithZeros)
{
    Run("FillPointArray(''); SetPointArray(5, 3.5, 4.5);");
    const auto& points = ScriptPointArray();
    ASSERT_EQ(points.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(points[i].X + points[i].Y + points[i].Z, 0.0);
    EXPECT_EQ(points[5].X, 3.5);
    EXPECT_EQ(points[5].Y, 4.5);
}

TEST_F(DrawingMacro, SetPointArrayRefusesIndicesOutsideTheArray)
{
    for (const char* index : {"-1", "10000000", "2147483647"}) {
        EXPECT_EQ(Error(std::string("SetPointArray(") + index + ", 1, 2);"), "Point index out of range") << index;
    }
}

TEST_F(DrawingMacro, PolyLineTakesThePointArray)
{
    EXPECT_EQ(Eval("PolyLine(0, 1, 0, 0, 0, 1, 0, False, False)", "FillPointArray('');").AsInteger(), -1);
    EXPECT_EQ(doc->FigureCount(), 0);
    const ScriptValue h = Eval("PolyLine(0, 1, 0, 0, 0, 1, 0, True, False)", "FillPointArray('0,0 10,0 10,10');");
    TFigure* f = Fig(h.AsInteger());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Eval("FigureGetPointCount(" + std::to_string(h.AsInteger()) + ")").AsInteger(), 3);
    EXPECT_EQ(ScriptPointArray().size(), 3u); // kept for the next one
}

TEST(PointText, ParsesAsTheMacroLanguageDefines)
{
    struct TCase {
        const char* Text;
        std::vector<TDoublePoint> Points;
    } cases[] = {
        {"", {}},
        {"1,2", {{1, 2, 0}}},
        {"1, 2", {{1, 2, 0}}},          // separators in a row are one
        {"1,2;3,4", {{1, 2, 0}, {3, 4, 0}}},
        {"1.5 -2.25", {{1.5, -2.25, 0}}}, // '.' whatever the locale
        {"1,2,3", {{1, 2, 0}}},           // a lone last number makes no point
        {"  7 8  ", {{7, 8, 0}}},
        {"(1;2)(3;4)", {{1, 2, 0}, {3, 4, 0}}},
    };
    for (const TCase& c : cases) {
        std::vector<TDoublePoint> points;
        ParsePointText(c.Text, points);
        ASSERT_EQ(points.size(), c.Points.size()) << c.Text;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].X, c.Points[i].X) << c.Text;
            EXPECT_EQ(points[i].Y, c.Points[i].Y) << c.Text;
        }
    }
    for (const char* bad : {"1.2.3 4", "- 5", "1 2 3-4"}) {
        std::vector<TDoublePoint> points;
        EXPECT_THROW(ParsePointText(bad, points), std::runtime_error) << bad;
    }
    std::vector<TDoublePoint> kept;
    EXPECT_THROW(ParsePointText("1 2 3..4 5", kept), std::runtime_error);
    EXPECT_EQ(kept.size(), 1u); // the points before the bad number stay
}

TEST_F(DrawingMacro, CustomStreamsHandOutBlocksTheProgramOwns)
{
    const size_t before = OwnedHandles::Count();
    {
        auto run = Run("H := GetCustomStream(S); SetCustomStream(4, D); H2 := GetCustomStream(S2);", "H, S, D, H2, S2");
        EXPECT_EQ(run->Var("H").AsInteger(), 0);
        EXPECT_EQ(run->Var("S").AsInteger(), 0);
        EXPECT_EQ(run->Var("S2").AsInteger(), 4);
        EXPECT_EQ(run->Var("D").Kind(), TScriptKind::Byte);
        const THandle block = THandle(run->Var("H2").AsInteger());
        TMacroBlock* b = HandleRegistry::Find<TMacroBlock>(block);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(OwnedHandles::Count(), before + 1);
    }
    EXPECT_EQ(OwnedHandles::Count(), before); // freed with the program

    const int32_t line = Line(0, 0, 5, 5);
    const std::string h = std::to_string(line);
    auto run = Run("D := 321; SetFigureCustomStream(" + h + ", 3, D); B := GetFigureCustomStream(" + h +
                       ", S); SetFigureCustomStream(" + h + ", 0, D); B2 := GetFigureCustomStream(" + h + ", S2);",
                   "D, B, S, B2, S2");
    EXPECT_EQ(run->Var("D").AsInteger(), 321 & 0xFF);
    EXPECT_EQ(run->Var("S").AsInteger(), 3);
    TMacroBlock* b = HandleRegistry::Find<TMacroBlock>(THandle(run->Var("B").AsInteger()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bytes, (std::vector<uint8_t>{321 & 0xFF, 0, 0}));
    EXPECT_EQ(run->Var("B2").AsInteger(), 0);
    EXPECT_EQ(run->Var("S2").AsInteger(), 0);
    EXPECT_EQ(Error("SetCustomStream(16777217, D);", "D"), "Custom stream too large (16777217 bytes)");
}

TEST_F(DrawingMacro, Integer64ArgumentsGiveTheirLow32Bits)
{
    const THandle bitmap = OwnedHandles::Give(std::make_unique<TBitmap>(4, 4));
    // A number past 32 bits (a Real: integer literals stop at 32 bits).
    const std::string wide = "4294967296.0 + " + std::to_string(bitmap);
    const ScriptValue h = Eval("InsertBitmapHandle(0, 10, 10, " + wide + ", False, False)");
    ASSERT_NE(h.AsInteger(), 0);
    EXPECT_STREQ(Fig(h.AsInteger())->ClassName(), "TBMPObject");
    EXPECT_FALSE(OwnedHandles::Held(bitmap)); // the drawing took it over
}

// ---- single figures ----------------------------------------------------------------------------------

TEST_F(DrawingMacro, FigureGettersActOnNoFigureForHandlesThatDoNotCount)
{
    const int32_t line = Line(0, 0, 10, 10);
    doc->Clear(0);
    const int32_t stale = line;
    const int32_t layer = int32_t(doc->LayerAt(0)->Handle());
    for (const std::string h : {std::string("0"), std::to_string(stale), std::string("123456789"), std::to_string(layer)}) {
        EXPECT_EQ(Eval("FigureGetPenStyle(" + h + ")").AsInteger(), 5) << h;
        EXPECT_EQ(Eval("FigureGetPenStyle(" + h + ")").Kind(), TScriptKind::Byte) << h;
        EXPECT_EQ(Eval("FigureGetBrushStyle(" + h + ")").AsInteger(), 1) << h;
        EXPECT_EQ(Eval("FigureGetPenColor(" + h + ")").AsInteger(), 0) << h;
        EXPECT_EQ(Eval("FigureGetName(" + h + ")").AsString(), "") << h;
        EXPECT_EQ(Eval("FigureGetSelected(" + h + ")").Kind(), TScriptKind::Boolean) << h;
    }
}

TEST_F(DrawingMacro, SplitGettersReadOneFieldOfTheRecord)
{
    const int32_t line = Line(3, 4, 30, 40);
    const std::string h = std::to_string(line);
    hostapi::BindPluginControl(doc.get());
    qvDoublePoint p{};
    qvFigureGetPoint(&p, line, 1);
    hostapi::BindPluginControl(nullptr);
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_Y(" + h + ", 1)").AsDouble(), p.Y);
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_X(" + h + ", 1)").AsDouble(), p.X);
    // Point numbers below 1 and past the end read point 1.
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_X(" + h + ", 0)").AsDouble(), p.X);
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_X(" + h + ", 99)").AsDouble(), p.X);
    EXPECT_DOUBLE_EQ(Eval("FigureGetRect_Right(" + h + ")").AsDouble(), 30.0);
    EXPECT_DOUBLE_EQ(Eval("FigureGetRect_Left(" + h + ")").AsDouble(), 3.0);
    // Nothing selected: an all-zero rectangle.
    EXPECT_EQ(Eval("GetSelectionRect_Left").AsDouble(), 0.0);
    EXPECT_EQ(Eval("GetSelectionRect_Left").Kind(), TScriptKind::Double);
}

TEST_F(DrawingMacro, SplitGettersTakeTheirArgumentsBeforeTheyGiveTheField)
{
    // The machine calls the split getters with its own values: a result
    // that lands in one of the arguments, and arguments of another kind,
    // read as through the argument array.
    ASSERT_NE(BoundAt(FindBound("FigureGetPoint_X"))->Direct, nullptr);
    const int32_t line = Line(3, 4, 30, 40);
    const std::string h = std::to_string(line);
    struct TCase {
        std::string Body;
        double Expected;
    };
    const TCase cases[] = {
        {"N := 2; N := FigureGetPoint_X(H, N); R := N;", 30.0},
        {"H := FigureGetPoint_Y(H, 2); R := H;", 40.0},
        {"R := FigureGetPoint_X(H, 2.4);", 30.0},
        {"R := FigureGetPoint_Y(H, '2');", 40.0},
        {"R := FigureGetPoint_X(H, True);", 3.0},
        {"R := FigureGetRect_Bottom(H) + FigureGetRect_Top(H);", 44.0},
    };
    for (const TCase& c : cases) {
        auto run = Run("H := " + h + ";\n" + c.Body, "H, N, R");
        EXPECT_DOUBLE_EQ(run->Var("R").AsDouble(), c.Expected) << c.Body;
    }
    SetScriptTarget(nullptr);
    int at = 0;
    EXPECT_EQ(Error("X := 1;\nX := FigureGetPoint_X(" + h + ", 1);", "X", &at), "No drawing for the macro");
    EXPECT_EQ(at, 4);
    EXPECT_EQ(Error("X := GetSelectionRect_Left;", "X"), "No drawing for the macro");
}

TEST_F(DrawingMacro, FigureSettersChangeTheFigure)
{
    const int32_t line = Line(0, 0, 10, 10);
    const std::string h = std::to_string(line);
    Run("FigureSetPenColor(" + h + ", 255); FigureSetLockMove(" + h + ", True); FigureSetPoint(" + h +
        ", 2, 20, 25); FigureSetPoint(" + h + ", 0, 99, 99);");
    EXPECT_EQ(Eval("FigureGetPenColor(" + h + ")").AsInteger(), 255);
    EXPECT_TRUE(Eval("FigureGetLockMove(" + h + ")").AsBoolean());
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_Y(" + h + ", 2)").AsDouble(), 25.0);
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_X(" + h + ", 1)").AsDouble(), 0.0);
    // Past the end: the line grows with (0, 0) points, and counts them.
    Run("FigureSetPoint(" + h + ", 4, 5, 5);");
    EXPECT_EQ(Eval("FigureGetPointCount(" + h + ")").AsInteger(), 4);
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_X(" + h + ", 3)").AsDouble(), 0.0);
    EXPECT_DOUBLE_EQ(Eval("FigureGetPoint_Y(" + h + ", 4)").AsDouble(), 5.0);
}

// A macro's write to a figure changes the drawing as the host's does: a
// click finds the figure where the macro put it, the drawing is marked
// changed and no undo step is recorded.
TEST_F(DrawingMacro, FigureWritesReachTheClickIndexAndTheChangedFlag)
{
    const int32_t line = Line(0, 0, 10, 10);
    Line(150, 150, 160, 160);
    doc->ClearUndoList();
    doc->Updated = false;
    // Nothing lies there yet: this click indexes the figures as they lie.
    ASSERT_FALSE(doc->SelectByPoint(0, 105, 55, false));
    Run("FigureMove(" + std::to_string(line) + ", 100, 50);");
    EXPECT_TRUE(doc->Updated);
    EXPECT_EQ(doc->Model().UndoStepCount(), 0);
    EXPECT_TRUE(doc->SelectByPoint(0, 105, 55, false));
    EXPECT_TRUE(Fig(line)->Selected);
}

// ---- the selection ---------------------------------------------------------------------------------------

TEST_F(DrawingMacro, SelectionBoundsOfNothingKeepTheVariables)
{
    auto run = Run("A := 1; B := 2; C := 3; D := 4; GetSelectionBoundS(A, B, C, D);", "A, B, C, D");
    const double want[] = {1.0, 2.0, 3.0, 4.0};
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run->Var(names[i]).Kind(), TScriptKind::Double);
        EXPECT_EQ(run->Var(names[i]).AsDouble(), want[i]);
    }
    Line(1, 2, 11, 22);
    run = Run("SelectAll(0); GetSelectionBoundS(A, B, C, D);", "A, B, C, D");
    EXPECT_DOUBLE_EQ(run->Var("A").AsDouble(), 11.0); // the largest X
    EXPECT_DOUBLE_EQ(run->Var("B").AsDouble(), 22.0); // the largest Y
    EXPECT_DOUBLE_EQ(run->Var("C").AsDouble(), 2.0);  // the smallest Y
    EXPECT_DOUBLE_EQ(run->Var("D").AsDouble(), 1.0);  // the smallest X
}

// A figure made with Select true is in the selection at once: the bounds,
// the selected handles and the fills of the selection see it.
TEST_F(DrawingMacro, FiguresMadeSelectedAreInTheSelectionAtOnce)
{
    struct TCase {
        std::string Make;
        double Bounds[4]; // the largest X and Y, the smallest Y and X
        bool Fills;
    } cases[] = {
        {"H := Line(0, 0, 0, 10, 20, 1, 0, 0, 0, True);", {10, 20, 0, 0}, false},
        {"H := Rectangle(0, 20, 5, 40, 25, 1, 0, 0, 1, 0, True);", {40, 25, 5, 20}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Make);
        doc->Clear(0);
        auto run = Run(c.Make
                           + "\nA := -1; B := -1; C := -1; D := -1; GetSelectionBoundS(A, B, C, D);\n"
                             "N := GetSelectedHandle(0);\nSetSelectionHatch(3, 255, 0, 2.0);\n"
                             "S := FigureGetBrushStyle(H);",
                       "H, A, B, C, D, N, S");
        EXPECT_EQ(run->Var("N").AsInteger(), run->Var("H").AsInteger());
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(run->Var(names[i]).AsDouble(), c.Bounds[i]) << names[i];
        if (c.Fills)
            EXPECT_EQ(run->Var("S").AsInteger(), 21);
    }
}

TEST_F(DrawingMacro, ModifyPenColorChangesTheSelectionOrTheDefault)
{
    Run("DefaultPenColor := 0; ModifyPenColor(255);");
    EXPECT_EQ(Eval("DefaultPenColor").AsInteger(), 255);
    const int32_t a = Line(0, 0, 10, 10, 1), b = Line(0, 5, 10, 15, 1);
    Run("SelectAll(0); ModifyPenColor(65280);");
    EXPECT_EQ(Eval("FigureGetPenColor(" + std::to_string(a) + ")").AsInteger(), 65280);
    EXPECT_EQ(Eval("FigureGetPenColor(" + std::to_string(b) + ")").AsInteger(), 65280);
    EXPECT_EQ(Eval("DefaultPenColor").AsInteger(), 255);
}

TEST_F(DrawingMacro, GroupingNothingMakesNoGroupAndNoUndo)
{
    Line(0, 0, 10, 10);
    Run("DeselectAll(0); ClearUndoList;");
    const int undoBefore = doc->UndoIndex();
    EXPECT_EQ(Eval("GroupSelection").AsInteger(), 0);
    EXPECT_EQ(doc->UndoIndex(), undoBefore);
    EXPECT_FALSE(Eval("SelectByPoint(0, 500, 500, False)").AsBoolean());
}

// The arrays a macro asks for: a grid of 200 x 100 cells, a turn by no
// angle or by so small a one that it would make more than 10000 figures
// are refused with the message that says so, the drawing and its undo list
// as they were; a grid of no column makes nothing and says nothing.
TEST_F(DrawingMacro, ArraysOfTooManyCopiesSayWhyTheyMakeNothing)
{
    struct Case {
        const char* Call;
        const char* Command; // the command the message names; none when nothing is said
    };
    const Case cases[] = {
        {"ArrayRectSelection(1, 1, 200, 100)", "Rectangular Array"},
        {"ArrayPolarSelection(0, 0, 0)", "Polar Array"},
        {"ArrayPolarSelection(0, 0, 0.0001)", "Polar Array"},
        {"ArrayRectSelection(1, 1, 0, 5)", nullptr},
    };
    const int32_t line = Line(10, 10, 50, 40, 1);
    const int steps = doc->Model().UndoStepCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Call);
        const size_t shown = dialogs->MessageTexts().size();
        if (c.Command)
            dialogs->AnswerMessage(IDOK);
        Run(std::string(c.Call) + ";");
        const std::vector<std::string> texts = dialogs->MessageTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + std::ptrdiff_t(shown), texts.end()),
                  c.Command
                      ? std::vector<std::string>{std::string(c.Command)
                                                 + " would make more than 10000 figures or more than 1000000 "
                                                   "points, more than a drawing needs. Nothing was changed."}
                      : std::vector<std::string>{});
        ASSERT_EQ(doc->FigureCount(), 1);
        EXPECT_EQ(doc->FigureAt(0), Fig(line));
        EXPECT_TRUE(Fig(line)->Selected);
        EXPECT_EQ(doc->Model().UndoStepCount(), steps);
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
}

// The levels of Figure: a group is one more than its deepest member.
int Levels(const TFigure& figure)
{
    int deepest = 0;
    if (const auto* group = dynamic_cast<const TFigureGrp*>(&figure))
        for (const auto& member : group->Members)
            deepest = std::max(deepest, Levels(*member));
    return 1 + deepest;
}

// A macro grouping a line 40 times over: 31 groups are made, the last
// holding the line 32 levels deep, the deepest a drawing file holds; the
// other nine give 0, say why and change nothing. The drawing the macro
// saves loads back with the group whole, and the group copies and pastes
// whole. Records one level deeper on the clipboard end the macro with the
// reader's error, and nothing is pasted.
TEST_F(DrawingMacro, GroupingStopsAtTheLimitAndTheGroupReadsBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("deep.qvd").toStdString();
    Line(10, 10, 60, 40, 1);
    for (int i = 0; i < 40 - (MaxFigureNesting - 1); ++i)
        dialogs->AnswerMessage(IDOK);
    const std::string head = "var I, Made, Loaded: Integer;\nvar F: String;\nbegin\n  F := '" + file + "';\n";
    TMacroRun run(head
                  + "  Made := 0;\n"
                    "  for I := 1 to 40 do\n"
                    "    if GroupSelection <> 0 then Made := Made + 1;\n"
                    "  SaveToFile(0, F);\n"
                    "  Clear(0);\n"
                    "  LoadFromFile(F);\n"
                    "  Loaded := FigureCount;\n"
                    "  SelectAll(0);\n"
                    "  CopyToClipBoard;\n"
                    "  PasteFromClipBoard(0);\n"
                    "end.");
    EXPECT_EQ(run.Var("MADE").AsInteger(), MaxFigureNesting - 1);
    EXPECT_EQ(run.Var("LOADED").AsInteger(), 1);
    const std::vector<std::string> shown = dialogs->MessageTexts();
    ASSERT_EQ(shown.size(), size_t(40 - (MaxFigureNesting - 1)));
    for (const std::string& text : shown)
        EXPECT_EQ(text, "Group Selection would nest figures more than 32 levels deep, more than a drawing "
                        "file can hold. Nothing was changed.");
    ASSERT_EQ(doc->FigureCount(), 2);
    EXPECT_EQ(Levels(*doc->FigureAt(0)), MaxFigureNesting);
    EXPECT_EQ(Levels(*doc->FigureAt(1)), MaxFigureNesting);

    // The pasted group a level deeper, as records on the clipboard.
    auto deeper = TFigureGrp::Create(doc->LayerAt(0), nullptr);
    deeper->AddFigure(doc->FigureAt(1)->Clone());
    StreamToClipboard(WriteFigureBlock({deeper.get()}), TQVDrawing::FigureClipboardFormat());
    EXPECT_EQ(Error("PasteFromClipBoard(0);"), SFigureNestingTooDeep);
    EXPECT_EQ(doc->FigureCount(), 2);
    EXPECT_EQ(doc->Model().CheckFigureReferences(), "");
}

// The macro form of a line arrayed over itself and made Bezier: the copy
// left in its place runs along the straight curve, and breaking them with a
// line across takes that for no crossing. The line, its copies, the curve
// and the line across break where they cross, whatever order they cut in:
// the copy in place and the curve at (30, 25), the copies 10 mm up at
// (30, 35), and the line across at both; the curve is cut once, at the
// point where the copy in place cut the line across, into two straight
// curves that keep its ends.
TEST_F(DrawingMacro, ALineArrayedOverItselfAndMadeBezierBreaksOnlyAtItsCrossings)
{
    Line(10, 10, 50, 40, 1);
    Run("ArrayRectSelection(0, 10, 2, 2); ConvertSelectionToBezier; Line(0, 30, 0, 30, 60, 1, 0, 0, 0, 0);"
        " SelectAll(0); InterBreakSelection;");
    EXPECT_EQ(doc->FigureCount(), 11);
    int curves = 0;
    const TDoublePoint crossing = DoublePoint(30, 25);
    for (int i = 0; i < doc->FigureCount(); ++i)
        if (TFigure* f = doc->FigureAt(i); std::string(f->ClassName()) == "TPolyline") {
            ++curves;
            ASSERT_EQ(f->PointCount, 2);
            const TDoublePoint a = f->GetPointAt(1), b = f->GetPointAt(2);
            EXPECT_TRUE(SamePoint(a, crossing) != SamePoint(b, crossing));
            const TDoublePoint end = SamePoint(a, crossing) ? b : a;
            EXPECT_TRUE(end == DoublePoint(10, 10) || end == DoublePoint(50, 40));
        }
    EXPECT_EQ(curves, 2);
    EXPECT_EQ(doc->Model().CheckFigureReferences(), "");
}

// A circle made Bezier and scaled by an exact 0 across (a macro may) lies
// flat on x = 30, passing every height twice. A level line across it meets
// it at one point: InterBreak opens the flat curve there once and cuts the
// line in two, with no piece of no length.
TEST_F(DrawingMacro, ACircleFlattenedByAZeroScaleBreaksOnceWhereALineCrossesIt)
{
    Run("DrawCircle(0, 30, 30, 10, 1, 0, 0, 1, 0, 1); ConvertSelectionToBezier; ScaleSelection(0, 1, 30, 30);"
        " Line(0, 0, 25, 50, 25, 1, 0, 0, 0, 0); SelectAll(0); InterBreakSelection;");
    ASSERT_EQ(doc->FigureCount(), 3);
    int lines = 0;
    double length = 0;
    const TDoublePoint crossing = DoublePoint(30, 25);
    for (int i = 0; i < doc->FigureCount(); ++i) {
        TFigure* f = doc->FigureAt(i);
        const TDoublePoint first = f->GetPointAt(1), last = f->GetPointAt(f->PointCount);
        if (std::string(f->ClassName()) == "TPolyline") {
            for (int k = 1; k <= f->PointCount; ++k)
                EXPECT_EQ(f->GetPointAt(k).X, 30);
            EXPECT_TRUE(SamePoint(first, crossing) && SamePoint(last, crossing));
        } else {
            ++lines;
            length += f->GetLength();
            EXPECT_TRUE(SamePoint(first, crossing) != SamePoint(last, crossing));
        }
    }
    EXPECT_EQ(lines, 2);
    EXPECT_NEAR(length, 50, 1e-6);
    EXPECT_EQ(doc->Model().CheckFigureReferences(), "");
}

// ---- layers, undo, the whole drawing -----------------------------------------------------------------

TEST_F(DrawingMacro, LayersAndTheWholeDrawing)
{
    EXPECT_EQ(Eval("NewLayer('Second')").AsInteger(), 1);
    EXPECT_EQ(Eval("GetLayerNbr('Second')").AsInteger(), 1);
    EXPECT_EQ(Eval("GetLayerNbr('None such')").AsInteger(), -1);
    EXPECT_FALSE(Eval("DeleteLayerWithNbr(0)").AsBoolean());
    EXPECT_EQ(Eval("DeleteLayerWithNbr(0)").Kind(), TScriptKind::Boolean);
    EXPECT_EQ(doc->LayerCount(), 2);

    int after = 0;
    doc->OnAfterMoveAll = [&](auto&&...) { ++after; };
    Line(0, 0, 10, 10);
    Run("MoveAll(0, 0);");
    EXPECT_EQ(after, 0);
    Run("MoveAll(1, 0);");
    EXPECT_EQ(after, 1);
}

// ---- view, surface, coordinates ----------------------------------------------------------------------

TEST_F(DrawingMacro, ConversionsKeepTheThirdVariable)
{
    auto run = Run("X := 10; Y := 20; Z := 7; ConvertXY(X, Y, Z); L := 1; T := 2.5; R := 3; B := 4; GetPageRect(L, T, R, B);",
                   "X, Y, Z, L, T, R, B");
    EXPECT_EQ(run->Var("Z").Kind(), TScriptKind::Double);
    EXPECT_EQ(run->Var("Z").AsDouble(), 7.0);
    EXPECT_NE(run->Var("X").AsDouble(), 10.0);
    for (const char* v : {"L", "T", "R", "B"})
        EXPECT_EQ(run->Var(v).Kind(), TScriptKind::Integer) << v;
}

TEST_F(DrawingMacro, ScrollPositionsAreClamped)
{
    Run("ZoomScale := 400; SetHScrollPosition(100000000, True);");
    const int32_t most = Eval("HSCBarPosition").AsInteger();
    EXPECT_LT(most, 100000000);
    Run("SetHScrollPosition(" + std::to_string(most) + " + 10, True);");
    EXPECT_EQ(Eval("HSCBarPosition").AsInteger(), most);
    EXPECT_FALSE(Eval("CheckForGuideDrop(5, 5)").AsBoolean());
}

// ---- files and commands ----------------------------------------------------------------------------------

TEST_F(DrawingMacro, VersionAndCommandsThatNameNothing)
{
    EXPECT_EQ(Eval("GetVersion").AsInteger(), 300);
    EXPECT_EQ(Eval("GetBuildNumber").AsInteger(), 1000);
    Line(0, 0, 10, 10);
    Run("ExecuteTBCommand(0); ExecuteTBCommand(196);");
    EXPECT_EQ(doc->FigureCount(), 1);
}

TEST_F(DrawingMacro, PicturesHandedOutGoWithTheProgram)
{
    Line(0, 0, 10, 10);
    const size_t before = OwnedHandles::Count();
    {
        auto run = Run("M := DrawingAsMetaFile;", "M");
        EXPECT_NE(run->Var("M").AsInteger(), 0);
        EXPECT_EQ(OwnedHandles::Count(), before + 1);
    }
    EXPECT_EQ(OwnedHandles::Count(), before);
}

// ---- the target -----------------------------------------------------------------------------------------

TEST_F(DrawingMacro, NoTargetIsARunErrorWithTheLine)
{
    SetScriptTarget(nullptr);
    int line = 0;
    EXPECT_EQ(Error("X := 1;\nLine(0, 0, 0, 1, 1, 1, 0, 0, 0, False);", "X", &line), "No drawing for the macro");
    EXPECT_EQ(line, 4); // after "var" and "begin"
    SetScriptTarget(doc.get());
    doc.reset();
    EXPECT_EQ(ScriptTarget(), nullptr);
    EXPECT_EQ(Error("ZoomIn;"), "No drawing for the macro");
}

TEST_F(DrawingMacro, TheTargetScopePutsThePreviousOneBack)
{
    SetScriptTarget(nullptr);
    {
        TScriptTargetScope scope(doc.get());
        EXPECT_EQ(ScriptTarget(), doc.get());
    }
    EXPECT_EQ(ScriptTarget(), nullptr);
}

TEST_F(DrawingMacro, ErrorsOfTheOperationEndTheRun)
{
    // A file that is no drawing: the export would swallow the error; a
    // macro hears of it.
    const std::string message = Error("LoadFromFile('/nonexistent/folder/none.qvd');");
    EXPECT_NE(message, "");
}

} // namespace
} // namespace orvane::test
