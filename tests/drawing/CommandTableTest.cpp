// The numbered command table: every number against a component that records
// the operations the table runs (with their arguments) instead of running
// them, the argument fields each row reads, the rows with an input box, and
// a few rows run for real.

#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedDrawingDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace orvane {

void PrintTo(const TCommandCall& call, std::ostream* os)
{
    *os << call.Operation << "(";
    for (size_t i = 0; i < call.Args.size(); ++i) {
        if (i)
            *os << ", ";
        // Text is quoted and numbers are not, so a failure message tells the text "3" from the
        // number 3, and an empty name still shows as "".
        if (call.Args[i].IsText)
            *os << '"' << call.Args[i].Text << '"';
        else
            *os << call.Args[i].Number;
    }
    *os << ")";
}

namespace {

using test::TDrawingDialogsOverride;
using test::TScriptedDialogs;
using test::TShellOverride;
using Calls = std::vector<TCommandCall>;

// Replaces only the hook, so the choice of row and the building of arguments are the real
// component's code.
class RecordingQuarvel : public TQuarvel {
public:
    // Grows with every command; the fixture's Run() empties it first, while direct
    // ExecuteTBCommand calls keep adding to it.
    Calls Recorded;
    // Off: the operations are only recorded.
    bool Run = false;

protected:
    void RunCommandOperation(const TCommandCall& call, const std::function<void()>& operation) override
    {
        // Stored before the operation runs, so the record is there even if the operation throws.
        Recorded.push_back(call);
        if (Run)
            operation();
    }
};

TCommandCall call(std::string name, std::vector<TCommandArg> args = {})
{
    return TCommandCall{std::move(name), std::move(args)};
}

TCommandCall tool(int kind, const char* name)
{
    // The explicit std::string keeps the name a text argument: C++ would sooner turn a bare char
    // pointer into a bool than into a string object.
    return call("SelectTool", {kind, std::string(name)});
}

// Expected call for a text attribute. The signature fixes the order code, text, number, 0, switch;
// a row fills the slot it needs and leaves the others neutral, as row 98 does with the font name
// and row 91 with the colour.
TCommandCall text(int code, std::string value, double number, bool on)
{
    return call("SetSelectionTextAttribute", {code, std::move(value), number, 0, on});
}

// The markers differ from one another, so a row that reads the wrong field gives a visibly wrong
// argument. The fraction in Value would also expose a cut to whole numbers.
constexpr TColor Color = 0x123456;
constexpr int Style = 3;
const std::string Font = "Liberation Serif";
constexpr double Value = 12.5;
const std::string BlockFile = "/blocks/door.qvb";

// What each number runs with the fields set as in Fill() and the view in
// its initial state (the toggles give the opposite of that state).
std::map<int, Calls> expectedTable(const TQuarvel& q, bool flag)
{
    // The toggle rows read q while the map is built, so it holds only as long as q's state stays
    // put; recording without running ensures that. Rows 51 and 52 change the operation itself with
    // the flag, not just an argument. Row 97 expects Style + 1, here 4, and row 125 expects the
    // value looked up for style 3, not the style.
    std::map<int, Calls> t = {
        {1, {call("CmdNewDrawing")}},
        {2, {call("CmdOpenDrawing")}},
        {3, {call("CmdSaveDrawing")}},
        {4, {call("CmdSaveAsDrawing")}},
        {5, {call("ExitApplication")}},
        {6, {call("CmdPrintDrawing")}},
        {7, {call("PrintPreview")}},
        {8, {call("PrinterSetup")}},
        {9, {call("CmdExportAs")}},
        {10, {call("CmdImportDxf")}},
        {12, {tool(0, "")}},
        {13, {tool(4, "TLine")}},
        {14, {tool(4, "TRectangle")}},
        {15, {tool(4, "TCircle")}},
        {16, {tool(4, "TEllipse")}},
        {17, {tool(4, "TArc")}},
        {18, {tool(4, "TPolyline")}},
        {19, {tool(4, "TVertex")}},
        {20, {tool(4, "TText")}},
        {21, {call("UnDo")}},
        {22, {call("ReDo")}},
        {23, {call("CutToClipBoard")}},
        {24, {call("CopyToClipBoard")}},
        {25, {call("PasteFromClipBoard", {q.ActiveLayer()})}},
        {26, {call("RemoveSelection")}},
        {27, {call("ClearFigures", {0, 1})}},
        {28, {text(12, "", 0, flag)}},
        {29, {text(13, "", 0, flag)}},
        {30, {text(14, "", 0, flag)}},
        {31, {text(15, "", 0, flag)}},
        {32, {tool(5, "TMove")}},
        {33, {tool(5, "TDuplicate")}},
        {34, {tool(5, "TRotate")}},
        {35, {tool(5, "TMirror")}},
        {36, {tool(5, "TArrayPol")}},
        {37, {tool(5, "TArrayRect")}},
        {38, {call("GroupSelection")}},
        {39, {call("UngroupSelection")}},
        {40, {call("OrderSelection", {1})}},
        {41, {call("OrderSelection", {0})}},
        {42, {call("OrderSelection", {3})}},
        {43, {call("OrderSelection", {2})}},
        {44, {call("InvertArcsOfSelection")}},
        {45, {call("ArrangeArcStyleOfSelection", {asOpen})}},
        {46, {call("ArrangeArcStyleOfSelection", {asPie})}},
        {47, {call("ArrangeArcStyleOfSelection", {asChord})}},
        {48, {call("FlipImagesOfSelection", {1})}},
        {49, {call("FlipImagesOfSelection", {0})}},
        {50, {call("SetTransparentOfSelection", {flag})}},
        {51, {call(flag ? "ClipSelBitmapToSelFigure" : "UnClipSelBitmap")}},
        {52, {call(flag ? "BoundSelectedLine" : "UnBoundLine")}},
        {53, {call("WeldIntoPolyline")}},
        {54, {call("ConvertPLToPolyline")}},
        {55, {call("ConvertPLToBezier")}},
        {56, {call("SetDefaultPLineClosed", {flag})}},
        {57, {tool(4, "TBmpObject")}},
        {58, {tool(2, "TBmpObject")}},
        {60, {call("AlignSelection", {1, 0})}},
        {61, {call("AlignSelection", {2, 0})}},
        {62, {call("AlignSelection", {3, 0})}},
        {63, {call("AlignSelection", {0, 1})}},
        {64, {call("AlignSelection", {0, 2})}},
        {65, {call("AlignSelection", {0, 3})}},
        {66, {call("AlignSelection", {4, 0})}},
        {67, {call("AlignSelection", {0, 4})}},
        {73, {call("ActualSize")}},
        {74, {call("FitToWindow")}},
        {75, {call("SetZoomScale", {50})}},
        {76, {call("SetZoomScale", {75})}},
        {77, {call("SetZoomScale", {25})}},
        {78, {call("SetZoomScale", {150})}},
        {79, {call("SetZoomScale", {200})}},
        {80, {call("SetZoomScale", {125})}},
        {81, {call("SetZoomScale", {175})}},
        {82, {call("ZoomIn")}},
        {83, {call("ZoomOut")}},
        {85, {tool(4, "TRichText")}},
        {86, {tool(4, "TOleObject")}},
        {87, {tool(4, "TMathGraph")}},
        {91, {text(10, "", Color, true)}},
        {92, {call("SetDefaultPenColor", {Color})}},
        {93, {call("SetDefaultBrushColor", {Color})}},
        {94, {call("SetDefaultPenStyle", {Style})}},
        {95, {call("SetDefaultBrushStyle", {Style})}},
        {96, {call("SetDefaultRowStyle", {Style})}},
        {97, {call("SetDefaultPenWidth", {Style + 1})}},
        {98, {text(7, Font, 0, true)}},
        {104, {call("SetDefaultArcStyle", {Style})}},
        {112, {call("SelectAll", {0})}},
        {113, {call("DeselectAll", {0})}},
        {114, {call("InvertSelection")}},
        {117, {tool(1, "")}},
        {118, {call("SelectTool", {3, BlockFile})}},
        {119, {call("RunMacroFile", {BlockFile})}},
        {122, {tool(4, "THDimLine")}},
        {123, {tool(4, "TVDimLine")}},
        {124, {tool(4, "TADimLine")}},
        {125, {text(9, "", 128, true)}},
        {126, {call("SetDefaultTextHeight", {Value})}},
        {134, {call("SetGrids", {!q.Grids()})}},
        {135, {call("SetRulerVisible", {!q.RulerVisible()})}},
        {136, {call("SetGuidesVisible", {!q.GuidesVisible()})}},
        {137, {call("SetSnapToGrids", {!q.SnapToGrids()})}},
        {138, {call("SetSnapToGuides", {!q.SnapToGuides()})}},
        {139, {call("SetSnapToNearPoint", {!q.SnapToNearPoint()})}},
        {140, {call("SetGridColor", {Color})}},
        {141, {call("SetGuideColor", {Color})}},
        {142, {call("SetGuideTrace", {Style})}},
        {143, {call("SetRulerSystem", {Style})}},
        {147, {call("SetPageLayout", {Style})}},
        {148, {call("SetPageOrient", {Style})}},
        {149, {call("SetBackGround", {Color})}},
        {169, {call("ExecuteVerbalCommand", {Font})}},
        {170, {call("SetPageColor", {Color})}},
        {181, {call("SetCenterGuide", {!q.CenterGuide()})}},
        {185, {call("SetRulerMode", {Style})}},
        {186, {call("SetGridType", {Style})}},
        {187, {tool(4, "TCDimLine")}},
        {188, {tool(4, "TArcDimLine")}},
        {190, {call("ConvertSelectionToBezier")}},
        {191, {tool(5, "TDuplicateAsBezier")}},
        {192, {tool(4, "TElpArc")}},
        {193, {call("InterBreakSelection")}},
        {194, {tool(5, "TKnife")}},
        {195, {tool(4, "TFreehand")}},
    };
    return t;
}

// The rows that ask with an input box first (a cancelled box runs nothing).
const std::set<int> AskingRows = {59, 172, 173, 183, 184, 189};

// Members are destroyed in reverse order, so q goes first, while the dialog and shell overrides
// are still in place.
class CommandTableTest : public ::testing::Test {
protected:
    void Fill(bool flag)
    {
        q.CurrentColor = Color;
        q.CurrentStyle = Style;
        q.CurrentString = Font;
        q.CurrentFlag = flag;
        q.CurrentValue = Value;
        q.CurrentFileName = BlockFile;
    }

    // Clears the earlier recordings, so the result holds just what this one number caused. Whether
    // the operations also take effect depends on q.Run.
    Calls Run(int id)
    {
        q.Recorded.clear();
        q.ExecuteTBCommand(id);
        return q.Recorded;
    }

    // A plain pointer for scripting and inspection; the guard declared next takes ownership, so it
    // must not be deleted here and must stay declared before the guard.
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsGuard{std::unique_ptr<TDialogs>(dialogs)};
    TDrawingDialogsOverride drawingDialogs;
    TShellOverride shell;
    RecordingQuarvel q;
};

TEST_F(CommandTableTest, EveryNumberRunsItsOperationWithItsArguments)
{
    for (bool flag : {true, false}) {
        Fill(flag);
        // Built after Fill() and anew for each flag, because the flag decides arguments and, in
        // two rows, operation names.
        const std::map<int, Calls> table = expectedTable(q, flag);
        // Runs through the gaps too: a number without a row, such as 11, must record nothing. 196
        // is the first number past the last row.
        for (int id = 0; id <= 196; ++id) {
            SCOPED_TRACE("command " + std::to_string(id) + (flag ? " flag on" : " flag off"));
            // The call list keeps growing over the loop, so the difference is what counts: 1 for a
            // number in AskingRows, 0 for the others.
            const size_t asked = dialogs->Calls().size();
            const auto row = table.find(id);
            EXPECT_EQ(Run(id), row == table.end() ? Calls{} : row->second);
            // Only the asking rows ask (the script has no answer: Cancel).
            EXPECT_EQ(dialogs->Calls().size() - asked, AskingRows.count(id));
        }
    }
    // Each unanswered box counts as unexpected: six asking rows, each run once per flag, make 12.
    EXPECT_EQ(dialogs->Unexpected(), 2 * int(AskingRows.size()));
    // Recorded only: no dialog of the drawing was opened, the shell was not asked.
    EXPECT_TRUE(drawingDialogs->Calls().empty());
    // Row 5 was among the numbers run, so a zero here shows that ExitApplication was recorded and
    // not carried out.
    EXPECT_EQ(shell->Terminated, 0);
}

TEST_F(CommandTableTest, NumbersOutsideTheTableDoNothing)
{
    Fill(true);
    // Covers both sides of the table: negative numbers, the first number past the last row, and
    // one far beyond.
    for (int id : {-1, -2, 196, 197, 1000})
        EXPECT_EQ(Run(id), Calls{}) << id;
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(CommandTableTest, CharsetRowLooksTheStyleUpAndIgnoresStylesBeyondTheTable)
{
    // The operation has to run here, since the check reads the resulting font and not the recorded
    // argument.
    q.Run = true;
    q.CurrentStyle = 3;
    q.ExecuteTBCommand(125);
    EXPECT_EQ(q.Font().Charset, 128);
    // 17 is the last style with an entry; the loop below starts at 18, the first without one.
    q.CurrentStyle = 17;
    q.ExecuteTBCommand(125);
    EXPECT_EQ(q.Font().Charset, 186);
    for (int style : {18, 255, -1}) {
        q.CurrentStyle = style;
        // Nothing may be recorded at all, so the index is refused before the hook is reached. The
        // charset stays at 186 from style 17.
        EXPECT_EQ(Run(125), Calls{}) << style;
        EXPECT_EQ(q.Font().Charset, 186);
    }
}

TEST_F(CommandTableTest, RowsRunForReal)
{
    q.Run = true;
    // Style 0 must give width 1, because the row passes the style plus one.
    q.CurrentStyle = 0;
    q.ExecuteTBCommand(97);
    EXPECT_EQ(q.DefaultPenWidth(), 1);

    q.ExecuteTBCommand(13);
    EXPECT_EQ(q.ToolIdx, 4);
    EXPECT_EQ(q.ToolInfo, "TLine");
    q.CurrentFileName = "/b/door.qvb";
    // The same tool call as row 13, but the info text comes from CurrentFileName instead of a
    // fixed name.
    q.ExecuteTBCommand(118);
    EXPECT_EQ(q.ToolIdx, 3);
    EXPECT_EQ(q.ToolInfo, "/b/door.qvb");

    // A toggle twice is back where it was.
    const bool grids = q.Grids();
    q.ExecuteTBCommand(134);
    EXPECT_EQ(q.Grids(), !grids);
    q.ExecuteTBCommand(134);
    EXPECT_EQ(q.Grids(), grids);

    q.CurrentValue = 6.5;
    q.ExecuteTBCommand(126);
    EXPECT_DOUBLE_EQ(q.DefaultTextHeight(), 6.5);
    q.ExecuteTBCommand(79);
    EXPECT_EQ(q.ZoomScale(), 200);

    q.CurrentFileName = "/m/run.qvm";
    q.ExecuteTBCommand(119);
    EXPECT_EQ(shell->Macros, std::vector<std::string>{"/m/run.qvm"});

    // The answer is queued before the command asks. Pending at 0 then proves the printer dialog
    // was opened, and Unexpected at 0 that no other one was.
    drawingDialogs->AnswerOk(test::TScriptedDrawingDialogs::ddPrinterSetup);
    q.ExecuteTBCommand(8);
    EXPECT_EQ(drawingDialogs->Pending(), 0u);
    EXPECT_EQ(drawingDialogs->Unexpected(), 0);
}

// The input-box rows: caption, prompt, preset, and what an answer does.
TEST_F(CommandTableTest, InputBoxRows)
{
    // The setters must really run, as each row reads its value back from the component.
    q.Run = true;
    // One question and its outcome. An empty preset means the preset is not compared.
    struct Row {
        int id;
        bool inches;
        TScriptedDialogs::TKind kind;
        double answer;
        std::string caption, prompt, preset;
        // The value read back after the command.
        std::function<double()> read;
        double expected;
    };
    // Taken before any command runs, because the first row for each value must offer the
    // component's initial value as its preset.
    const double step = q.GridStep(), width = q.WorkWidth(), height = q.WorkHeight();
    const int scale = q.MapScale();
    char presetWidth[32], presetHeight[32], presetStep[32];
    // Three decimals, the form in which the float boxes show their preset.
    std::snprintf(presetWidth, sizeof presetWidth, "%.3f", width);
    std::snprintf(presetHeight, sizeof presetHeight, "%.3f", height);
    std::snprintf(presetStep, sizeof presetStep, "%.3f", step);
    // The readers fetch the value when called, after the command, not when the table is built.
    auto gridStep = [this] { return q.GridStep(); };
    auto mapScale = [this] { return double(q.MapScale()); };
    auto pageWidth = [this] { return q.WorkWidth(); };
    auto pageHeight = [this] { return q.WorkHeight(); };
    // The order matters, as the rows share one component and each preset shows what earlier rows
    // left. Width 300 is offered as 300.000, stays after the answer 0, and then appears in inches
    // as 300 / 25.4 = 11.811; the answer 10 stores 254. The grid step in inch mode is the
    // exception: 4 is stored as 4, unconverted.
    const std::vector<Row> rows = {
        {172, false, TScriptedDialogs::dkFloat, 2.5, "Grid Step...", "Enter the value as mm", presetStep, gridStep, 2.5},
        // Zero or negative values change nothing.
        {172, false, TScriptedDialogs::dkFloat, 0, "Grid Step...", "Enter the value as mm", "2.500", gridStep, 2.5},
        {172, false, TScriptedDialogs::dkFloat, -4, "Grid Step...", "Enter the value as mm", "2.500", gridStep, 2.5},
        {173, false, TScriptedDialogs::dkInteger, 100, "Map Scale...", "Enter the value as 1/X", std::to_string(scale),
         mapScale, 100},
        {173, false, TScriptedDialogs::dkInteger, 0, "Map Scale...", "Enter the value as 1/X", "100", mapScale, 100},
        {183, false, TScriptedDialogs::dkFloat, 300, "Page Width...", "Enter the value as mm", presetWidth, pageWidth,
         300},
        {183, false, TScriptedDialogs::dkFloat, 0, "Page Width...", "Enter the value as mm", "300.000", pageWidth, 300},
        {184, false, TScriptedDialogs::dkFloat, 200, "Page Height...", "Enter the value as mm", presetHeight,
         pageHeight, 200},
        {184, false, TScriptedDialogs::dkFloat, -1, "Page Height...", "Enter the value as mm", "200.000", pageHeight,
         200},
        // Inches: preset and answer converted.
        {183, true, TScriptedDialogs::dkFloat, 10, "Page Width...", "Enter the value as Inch", "11.811", pageWidth,
         254},
        {184, true, TScriptedDialogs::dkFloat, 5, "Page Height...", "Enter the value as Inch", "7.874", pageHeight,
         127},
        {172, true, TScriptedDialogs::dkFloat, 4, "Grid Step...", "Enter the value as 1/16 Inch", "", gridStep, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(row.answer));
        // Set before the command, since the ruler system decides the unit in the prompt and the
        // conversion.
        q.SetRulerSystem(row.inches ? rsWhitworth : rsMetric);
        if (row.kind == TScriptedDialogs::dkInteger)
            dialogs->AnswerInteger(int(row.answer));
        else
            dialogs->AnswerFloat(row.answer);
        q.ExecuteTBCommand(row.id);
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_FALSE(dialogs->Calls().empty());
        const auto& asked = dialogs->Calls().back();
        EXPECT_EQ(asked.Kind, row.kind);
        EXPECT_EQ(asked.Caption, row.caption);
        EXPECT_EQ(asked.Text, row.prompt);
        if (!row.preset.empty()) {
            EXPECT_EQ(asked.Value, row.preset);
        }
        // The tolerance allows for rounding in the inch conversion.
        EXPECT_NEAR(row.read(), row.expected, 1e-9);
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);

    // A cancelled box changes nothing.
    dialogs->AnswerCancel(TScriptedDialogs::dkFloat);
    q.ExecuteTBCommand(172);
    // 4 is what the last row of the table left behind.
    EXPECT_DOUBLE_EQ(q.GridStep(), 4);
}

TEST_F(CommandTableTest, OffsetSelectionAsksWithThreeMillimetres)
{
    dialogs->AnswerFloat(-1.5);
    // The negative answer is passed on as it is, unlike in the page size and grid step rows. Run
    // is off, so only the call is checked and no selection is needed.
    EXPECT_EQ(Run(189), Calls{call("OffSetSelection", {-1.5})});
    ASSERT_EQ(dialogs->Calls().size(), 1u);
    EXPECT_EQ(dialogs->Calls()[0].Caption, "Offset Selection...");
    EXPECT_EQ(dialogs->Calls()[0].Text, "Enter the value as mm");
    EXPECT_EQ(dialogs->Calls()[0].Value, "3.000");
    dialogs->AnswerCancel(TScriptedDialogs::dkFloat);
    // Cancelling must stop the row before the hook, so not even a call with the preset 3 is
    // recorded.
    EXPECT_EQ(Run(189), Calls{});
}

// The dispatcher catches nothing: a failing operation's error reaches the caller.
TEST_F(CommandTableTest, FailuresReachTheCaller)
{
    // Throws in place of the operation, so the error arises exactly where a real one would pass
    // through the dispatcher.
    class Failing : public TQuarvel {
    protected:
        void RunCommandOperation(const TCommandCall&, const std::function<void()>&) override
        {
            throw std::runtime_error("broken");
        }
    } failing;
    // Number 21 stands for any row that reaches the hook; a number without a row would not throw.
    EXPECT_THROW(failing.ExecuteTBCommand(21), std::runtime_error);
}

} // namespace
} // namespace orvane
