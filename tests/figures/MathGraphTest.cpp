// The function graph: creation with its origin in the centre, the zoom and
// origin commands, dragging the origin and the box, the handles, drawing
// (box, axes and the curve with its marks, also for unusable lengths), the
// formula editor, copies and the record with its older unit tag.

#include "tests/support/FakeDrawing.h"

#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/MathGraph.h"
#include "geometry/TaggedStream.h"
#include "platform/Dialogs.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

// These tests exercise a figure that plots a formula inside a box, whose points 1 to 4 are the
// corners and point 5 the origin of the axes. While AutoCentre is set the origin is recomputed as
// the box changes; dragging it clears the flag, and the centring command sets it again. Drawing
// goes through the fake drawing's engine to a recording canvas, so most drawing tests read back
// the calls: the box as a polygon, then the two axes as the first lines, then curve and marks.
// Other tests send the figure through its record or Clone and compare the fields.
class MathGraphTest : public ::testing::Test {
protected:
    // ReadFigure creates a figure from the class named in its record, so the classes have to be
    // registered before any test reads one back.
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};

    // Both members exist by the time the constructor body runs, so the engine can be pointed at
    // the recorder here. A test that needs real pixels has to set the canvas back to the drawing's
    // own.
    MathGraphTest() { drawing.engine.SetCanvas(recorder); }

    // The default box is 60 wide and 40 high with its centre at (40, 40). On the canvas x becomes
    // 4x and y becomes 300 - 4y, so it covers columns 40 to 280 and rows 60 to 220. The drawing
    // owns the graph and the caller gets a plain pointer.
    TMathGraph* AddGraph(double x1 = 10, double y1 = 60, double x2 = 70, double y2 = 20)
    {
        return drawing.Add(TMathGraph::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {2, psDot, 0x0000FF},
                                              {bsSolid, 0xFFFF00}, {drawing.LayerAt(0), true, &drawing}));
    }

    // Drags handle Index of Graph to (X, Y) through a drag copy.
    void Drag(TMathGraph& graph, int index, double x, double y)
    {
        auto copy = graph.CreateDragCopy();
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
        // on and its own checks then fail as well.
        ASSERT_NE(copy, nullptr);
        // Only the index tells the graph which handle is being dragged; the position comes from
        // the x and y passed to the two calls below.
        TModPoint handle(&graph, hkBox, 0, HandleColor, 3, 0, 0, index, 0);
        graph.HandleDragMove(&drawing, &handle, copy.get(), x, y, 0);
        // Ending the drag is what changes the graph. The move before it gets the copy, as it would
        // while the mouse is still down.
        graph.ApplyHandleDrag(&drawing, &handle, copy.get(), x, y, 0);
    }

    // The position is at the end after saving and has to go back to 0 before reading. The figure
    // returned belongs to the caller and is not added to the drawing.
    std::unique_ptr<TFigure> ReadBack(TFigure& figure)
    {
        TMemoryStream stream;
        figure.SaveToStream(stream);
        stream.SetPosition(0);
        return ReadFigure(stream, nullptr, &drawing, true);
    }
};

TEST_F(MathGraphTest, NewGraphPlotsTheSineInTheCentre)
{
    const TFigureClass& cls = TMathGraph::Class();
    EXPECT_EQ(cls.ShapeKind(), skBox);
    auto tracer = cls.CreateTracer(10, 60);
    ASSERT_NE(tracer, nullptr);
    // Pulls the corner opposite (10, 60) to (70, 20), as a mouse drag would. The centre is then
    // ((10 + 70) / 2, (60 + 20) / 2) = (40, 40), which is where point 5 is expected.
    tracer->TraceMove(1, 70, 20);
    auto figure = cls.CreateFromTracer(&drawing, drawing.LayerAt(1), *tracer);
    auto* graph = dynamic_cast<TMathGraph*>(figure.get());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->Expression, "Sin(x)");
    EXPECT_EQ(graph->UnitLength, 8);
    EXPECT_EQ(graph->Marks, TMathGraph::mkTicksAndLabels);
    EXPECT_TRUE(graph->AutoCentre);
    EXPECT_FALSE(graph->PiUnits);
    EXPECT_EQ(graph->LabelStep, 1);
    EXPECT_EQ(graph->PointCount, 5);
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(40, 40));
    EXPECT_EQ(graph->GetBasePoint(5), DoublePoint(40, 40));
    // The pens of the box and the axes and the label colour come from the
    // figure's pen, which the drawing's defaults gave.
    EXPECT_EQ(graph->PenWidth, drawing.defaultPenWidth);
    EXPECT_EQ(graph->PenColor, drawing.defaultPenColor);
    EXPECT_EQ(graph->PenStyle, drawing.defaultPenStyle);
    EXPECT_EQ(graph->BoxPenColor, drawing.defaultPenColor);
    EXPECT_EQ(graph->AxisPenColor, drawing.defaultPenColor);
    EXPECT_EQ(graph->LabelColor, drawing.defaultPenColor);
    EXPECT_EQ(graph->BoxPenStyle, drawing.defaultPenStyle);
    EXPECT_EQ(graph->AxisPenWidth, drawing.defaultPenWidth);
    std::string name;
    graph->GetTypeName(name);
    EXPECT_EQ(name, "MathGraph");
}

TEST_F(MathGraphTest, PopupZoomsAndRecentres)
{
    TMathGraph* graph = AddGraph();
    TPopupItems menu;
    int id = 40;
    graph->AddPopupItems(menu, id);
    // The id is passed by reference and moves on by one per entry, from 40 to 43, so the next user
    // of the menu gets free numbers. The entries carry tags 40, 41 and 42, and PopupItemClick is
    // called with these.
    EXPECT_EQ(id, 43);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].Caption, "Set Origin To Center");
    EXPECT_EQ(menu[1].Caption, "Zoom In");
    EXPECT_EQ(menu[2].Caption, "Zoom Out");
    EXPECT_EQ(menu[2].Tag, 42);

    struct Case {
        double from;
        int item;
        double to;
    };
    // A zoom step is 30: 45 - 30 = 15 and 10 + 30 = 40, while 8 - 30 = -22 is raised to 10. NaN
    // has to end at 10 too, which a plain "less than 10" test would miss, as every such comparison
    // with NaN is false.
    const Case cases[] = {
        {8, 42, 10}, // Zoom Out never goes below 10
        {45, 42, 15},
        {10, 41, 40}, // Zoom In
        {std::numeric_limits<double>::quiet_NaN(), 42, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        graph->UnitLength = c.from;
        graph->PopupItemClick(c.item);
        EXPECT_EQ(graph->UnitLength, c.to);
    }

    // The current point, the base point and the flag are all put off their centred state, so that
    // the command has each of the three to restore.
    graph->SetPointAt(5, DoublePoint(12, 22));
    graph->SetBasePoint(5, DoublePoint(12, 22));
    graph->AutoCentre = false;
    graph->PopupItemClick(40);
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(40, 40));
    EXPECT_EQ(graph->GetBasePoint(5), DoublePoint(40, 40));
    EXPECT_TRUE(graph->AutoCentre);
}

TEST_F(MathGraphTest, TheOriginFollowsTheBoxUntilItIsDragged)
{
    TMathGraph* graph = AddGraph();
    // Reshaping by corner 3 (handle 5) while the origin follows.
    Drag(*graph, 5, 90, 20);
    EXPECT_EQ(graph->GetPointAt(3), DoublePoint(90, 20));
    // The box now runs from 10 to 90 and from 20 to 60, so its centre is (50, 40).
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(50, 40));
    EXPECT_TRUE(graph->AutoCentre);

    // Dragging the origin moves it and stops it following.
    Drag(*graph, TMathGraph::OriginHandleIndex, 20, 30);
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(20, 30));
    EXPECT_FALSE(graph->AutoCentre);
    EXPECT_EQ(graph->GetPointAt(3), DoublePoint(90, 20)); // the box stays

    // Reshaping afterwards leaves it where it was.
    Drag(*graph, 5, 70, 10);
    EXPECT_EQ(graph->GetPointAt(3), DoublePoint(70, 10));
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(20, 30));

    // "Set Origin To Center": back in the centre, and following again.
    graph->SetOriginToCenter();
    // The corners are now (10, 60) and (70, 10), which gives the centre (40, 35).
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(40, 35));
    // Handle 1 is corner 1. Taking it from x = 10 to x = 0 makes the box 0 to 70 wide and moves
    // the centre to x = 35, which shows that the command also switched following back on.
    Drag(*graph, 1, 0, 60);
    EXPECT_EQ(graph->GetPointAt(5), DoublePoint(35, 35));
}

TEST_F(MathGraphTest, DragCopyIsAGreenDashedGraphWithAllFivePoints)
{
    TMathGraph* graph = AddGraph();
    // Off the centre, so a copy that recomputed its origin instead of taking point 5 would be
    // caught below.
    graph->SetPointAt(5, DoublePoint(20, 30));
    graph->RotationCentre = DoublePoint(1, 2);
    auto figure = graph->CreateDragCopy();
    auto* copy = dynamic_cast<TMathGraph*>(figure.get());
    ASSERT_NE(copy, nullptr);
    // The copy belongs to no drawing and is not marked as placed in one. Such a graph draws only
    // its box and axes, without the curve.
    EXPECT_FALSE(copy->InDrawing);
    EXPECT_EQ(copy->Drawing, nullptr);
    EXPECT_EQ(copy->Layer, nullptr);
    EXPECT_EQ(copy->PenColor, TracerColor);
    EXPECT_EQ(copy->PenStyle, psDash);
    EXPECT_EQ(copy->BrushStyle, bsClear);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(copy->GetPointAt(i), graph->GetPointAt(i));
    EXPECT_EQ(TDoublePoint(copy->RotationCentre), DoublePoint(1, 2));
}

TEST_F(MathGraphTest, NineHandlesTheOriginsRedAndSmaller)
{
    TMathGraph* graph = AddGraph(0, 10, 20, 0);
    std::vector<TModPoint*> handles;
    graph->BuildHandles(handles);
    ASSERT_EQ(handles.size(), 9u);
    // The handles go round the box from corner 1, corners and side middles in turn. Odd indexes
    // are therefore corners, with index 5 being corner 3, and even indexes are the middles of the
    // sides.
    const TDoublePoint along[8] = {DoublePoint(0, 10), DoublePoint(10, 10), DoublePoint(20, 10),
                                   DoublePoint(20, 5), DoublePoint(20, 0),  DoublePoint(10, 0),
                                   DoublePoint(0, 0),  DoublePoint(0, 5)};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const TModPoint& h = *handles[size_t(i)];
        EXPECT_EQ(h.Index, i + 1);
        EXPECT_EQ(h.Kind, hkBox);
        // Colours are stored with blue in the high byte and red in the low one, so 16711680
        // (0xFF0000) is blue and the 255 of the origin's handle is red.
        EXPECT_EQ(h.Color, 16711680);
        EXPECT_EQ(h.Size, 3);
        EXPECT_EQ(h.Shape, 0);
        EXPECT_EQ(h.Point, along[i]);
    }
    const TModPoint& origin = *handles[8];
    EXPECT_EQ(origin.Index, 9);
    EXPECT_EQ(origin.Kind, hkBox);
    EXPECT_EQ(origin.Color, 255);
    EXPECT_EQ(origin.Size, 2);
    EXPECT_EQ(origin.Shape, 1);
    EXPECT_EQ(origin.Point, DoublePoint(10, 5));
}

TEST_F(MathGraphTest, NeverTurnedOrMirrored)
{
    TMathGraph* graph = AddGraph();
    // Has to be a copy of the points; a reference could change along with the graph and the
    // comparison would prove nothing.
    const TDoublePointArr before = graph->GetPoints();
    graph->Rotate(DoublePoint(0, 0), 1.0);
    graph->Mirror(DoublePoint(0, 0), DoublePoint(1, 1));
    EXPECT_EQ(graph->GetPoints(), before);
    EXPECT_EQ(graph->RotationAngle(), 0);
}

TEST_F(MathGraphTest, DrawsTheBoxTheAxesAndTheCurveWithTheirPens)
{
    TMathGraph* graph = AddGraph();
    // Box, axes, labels and curve each get a colour of their own, so a recorded call can be
    // attributed by its pen alone.
    graph->BoxPenColor = 0x00FF00;
    graph->BoxPenWidth = 3;
    graph->BoxPenStyle = psSolid;
    graph->AxisPenColor = 0xFF0000;
    graph->AxisPenWidth = 1;
    graph->AxisPenStyle = psDash;
    graph->LabelColor = 0x808080;
    // Off the centre, so that axes drawn through the middle of the box instead of through point 5
    // would fail.
    graph->SetPointAt(5, DoublePoint(20, 30));
    graph->Draw(drawing.engine, false);

    const auto polygons = recorder.Find("Polygon");
    ASSERT_FALSE(polygons.empty());
    const TCanvasCall& box = *polygons.back();
    EXPECT_EQ(box.pen.Color, 0x00FF00);
    EXPECT_EQ(box.pen.Style, psSolid);
    // The outline is closed by repeating its first corner. For example, (10, 60) becomes 4 * 10 =
    // 40 and 300 - 4 * 60 = 60.
    EXPECT_EQ(box.points, (std::vector<TPoint>{{40, 60}, {280, 60}, {280, 220}, {40, 220}, {40, 60}}));

    // The two axes through the origin (20, 30): rows and columns in pixels.
    const auto lines = recorder.Find("LineTo");
    ASSERT_GE(lines.size(), 2u);
    // The horizontal axis comes first, at row 300 - 4 * 30 = 180 across the whole box. The
    // vertical one follows at column 4 * 20 = 80 from row 60 to row 220.
    EXPECT_EQ(lines[0]->pos, (TPoint{40, 180}));
    EXPECT_EQ(lines[0]->args, (std::vector<int>{280, 180}));
    EXPECT_EQ(lines[0]->pen.Color, 0xFF0000);
    EXPECT_EQ(lines[0]->pen.Style, psDash);
    EXPECT_EQ(lines[1]->pos, (TPoint{80, 60}));
    EXPECT_EQ(lines[1]->args, (std::vector<int>{80, 220}));

    // Then the curve in the figure's pen, and the marks in the label colour.
    bool curve = false;
    bool marks = false;
    // Starts after the two axes. Only the presence of the curve and the marks is checked here, not
    // which of them comes first.
    for (size_t i = 2; i < lines.size(); ++i) {
        curve = curve || (lines[i]->pen.Color == 0x0000FF && lines[i]->pen.Style == psDot);
        marks = marks || lines[i]->pen.Color == 0x808080;
    }
    EXPECT_TRUE(curve);
    EXPECT_TRUE(marks);
    EXPECT_GT(recorder.Count("TextOut"), 0u);

    // Grayed: silver pens for the box, the axes and the curve.
    recorder.Clear();
    graph->Draw(drawing.engine, true);
    for (const TCanvasCall* line : recorder.Find("LineTo")) {
        // Lines in the label colour are left out, since the graying checked here concerns the axes
        // and the curve and not the marks.
        if (line->pen.Color != 0x808080) {
            EXPECT_EQ(line->pen.Color, GrayedColor);
        }
    }
}

TEST_F(MathGraphTest, LabelsAreReadableInTheDefaultColours)
{
    // On the view's picture: the labels in the pen colour on the white box,
    // not on boxes of their own colour.
    drawing.engine.SetCanvas(drawing.canvas);
    // The centre of this box is (50, 37.5), which is pixel (200, 150). One unit of 8 makes 32
    // pixels, so the label "1" is centred on row 118 and its 16-pixel cell covers rows 110 to 125.
    // The graph is owned by the test and not added to the drawing.
    auto graph = TMathGraph::Create(DoublePoint(5, 70), DoublePoint(95, 5), {1, psSolid, clRed},
                                    {bsSolid, clWhite}, {drawing.LayerAt(0), true, &drawing});
    graph->Draw(drawing.engine, false);
    // The label "1" right of the y axis, one unit (32 pixels) above the
    // origin (200, 150): its 16-pixel cell from x 204, y 110.
    int red = 0, white = 0;
    for (int y = 110; y < 126; ++y) {
        for (int x = 204; x < 214; ++x) {
            const TColor c = drawing.Pixel(x, y);
            red += c == clRed;
            white += c == clWhite;
        }
    }
    // The sample holds 10 * 16 = 160 pixels. Some red proves that the digit was drawn, and more
    // than three times as much white proves that it does not stand on a red box.
    EXPECT_GT(red, 3);
    EXPECT_GT(white, 3 * red);
}

TEST_F(MathGraphTest, MarksAndTheFormulaDecideWhatIsPlotted)
{
    struct Case {
        const char* name;
        uint8_t marks;
        std::string expression;
        bool inDrawing;
        bool texts;
        // The two axes account for two lines, so 3 asks for at least one more from the curve or
        // the marks. The value 2 is also read below as "exactly two".
        size_t minLines;
    };
    const Case cases[] = {
        {"no marks", TMathGraph::mkNone, "x", true, false, 3},
        {"ticks only", TMathGraph::mkTicks, "x", true, false, 3},
        {"labels only", TMathGraph::mkLabels, "x", true, true, 3},
        {"empty formula: box and axes", TMathGraph::mkTicksAndLabels, "", true, false, 2},
        {"rubber band: box and axes", TMathGraph::mkTicksAndLabels, "x", false, false, 2},
        {"not a formula: a flat curve", TMathGraph::mkNone, "((x", true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so calls left from the previous graph would be
        // counted for this one.
        recorder.Clear();
        TMathGraph* graph = AddGraph();
        graph->Marks = c.marks;
        graph->Expression = c.expression;
        graph->InDrawing = c.inDrawing;
        graph->Draw(drawing.engine, false);
        EXPECT_EQ(recorder.Count("TextOut") > 0, c.texts);
        EXPECT_GE(recorder.Count("LineTo"), c.minLines);
        // With an empty formula or a rubber band nothing may follow the axes, so the lower bound
        // checked above is not enough.
        if (c.minLines == 2) {
            EXPECT_EQ(recorder.Count("LineTo"), 2u);
        }
    }
}

TEST_F(MathGraphTest, UnusableLengthsAndStepsStillDraw)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double unit;
        int step;
    };
    // These values threaten the loops that place marks and points. A unit of 0 or NaN gives no
    // usable division, 1e-300 puts about 6e301 units across a box 60 wide, a step of 0 never
    // advances, and INT32_MIN has no positive counterpart in 32 bits.
    const Case cases[] = {{0, 1}, {-8, 1}, {nan, 1},       {inf, 1},   {1e300, 1},
                          {8, 0}, {8, -3}, {8, INT32_MIN}, {1e-300, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " / " << c.step);
        recorder.Clear();
        TMathGraph* graph = AddGraph();
        graph->UnitLength = c.unit;
        graph->LabelStep = c.step;
        const auto start = std::chrono::steady_clock::now();
        graph->Draw(drawing.engine, false);
        // Catches a loop that does finish but runs over far too many marks. The steady clock is
        // used because changes to the system time do not affect it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // Whatever becomes of the curve and the marks, the box and both axes still have to appear.
        EXPECT_GE(recorder.Count("Polygon"), 1u);
        EXPECT_GE(recorder.Count("LineTo"), 2u);
    }
}

TEST_F(MathGraphTest, EditAsksForTheFormula)
{
    TMathGraph* graph = AddGraph();
    {
        auto script = std::make_unique<TScriptedDialogs>();
        // The script is moved into the override below, so this reference is the way to look at the
        // recorded calls afterwards. It is valid only while the override lives.
        TScriptedDialogs& dialogs = *script;
        dialogs.AnswerCancel(TScriptedDialogs::dkInput);
        TDialogsOverride override(std::move(script));
        // Cancelling gives 0 and leaves the formula alone; an accepted text gives 1 and replaces
        // it. The inner block ends the first override before the second script is installed.
        EXPECT_EQ(graph->Edit(), 0);
        EXPECT_EQ(graph->Expression, "Sin(x)");
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls()[0].Caption, "Math Graph Source");
        EXPECT_EQ(dialogs.Calls()[0].Text, "Enter the function to be drawn. Use x as variable");
        EXPECT_EQ(dialogs.Calls()[0].Value, "Sin(x)");
    }
    auto script = std::make_unique<TScriptedDialogs>();
    script->AnswerText(TScriptedDialogs::dkInput, "x^2 / 4");
    TDialogsOverride override(std::move(script));
    EXPECT_EQ(graph->Edit(), 1);
    EXPECT_EQ(graph->Expression, "x^2 / 4");
}

TEST_F(MathGraphTest, CloneCarriesTheRecordAndTheUnstoredSettings)
{
    TMathGraph* graph = AddGraph();
    graph->Expression = "Cos(x)";
    graph->UnitLength = 12.5;
    graph->AxisPenColor = 0x0A0B0C;
    graph->LabelStep = 3;
    // A graph read from a record always follows its box again, so a clone built from the record
    // alone would lose this setting. Clone has to carry it over separately.
    graph->AutoCentre = false;
    graph->PiUnits = true;
    graph->SetPointAt(5, DoublePoint(15, 25));
    auto figure = graph->Clone();
    auto* copy = dynamic_cast<TMathGraph*>(figure.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Expression, "Cos(x)");
    EXPECT_EQ(copy->UnitLength, 12.5);
    EXPECT_EQ(copy->AxisPenColor, 0x0A0B0C);
    EXPECT_EQ(copy->LabelStep, 3);
    EXPECT_FALSE(copy->AutoCentre);
    EXPECT_TRUE(copy->PiUnits);
    EXPECT_EQ(copy->GetPointAt(5), DoublePoint(15, 25));
    // Neither the layer nor the drawing may be lost on the way: the clone refers to the same ones
    // as the original.
    EXPECT_EQ(copy->Layer, graph->Layer);
    EXPECT_EQ(copy->Drawing, &drawing);
}

TEST_F(MathGraphTest, RecordKeepsEveryStoredField)
{
    TMathGraph* graph = AddGraph();
    // The values set here differ from those a new graph starts with, such as 2 for a label step
    // that begins at 1. A field that was not written or read would therefore show its default
    // below.
    graph->Expression = "Sqrt(Abs(x))";
    graph->UnitLength = 6.25;
    graph->BoxPenColor = 0x111111;
    graph->BoxPenStyle = psDashDot;
    graph->BoxPenWidth = 4;
    graph->AxisPenColor = 0x222222;
    graph->AxisPenStyle = psDot;
    graph->AxisPenWidth = 5;
    graph->Marks = TMathGraph::mkLabels;
    graph->LabelColor = 0x333333;
    graph->LabelStep = 2;
    graph->BrushStyle = bsCross;
    graph->BrushColor = 0x444444;
    graph->DimSide14 = true; // the rectangle's tag 91 comes first, the axis style's after
    graph->SetPointAt(5, DoublePoint(11, 22));
    graph->AutoCentre = false;
    auto figure = ReadBack(*graph);
    auto* back = dynamic_cast<TMathGraph*>(figure.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Expression, "Sqrt(Abs(x))");
    EXPECT_EQ(back->UnitLength, 6.25);
    EXPECT_EQ(back->BoxPenColor, 0x111111);
    EXPECT_EQ(back->BoxPenStyle, psDashDot);
    EXPECT_EQ(back->BoxPenWidth, 4);
    EXPECT_EQ(back->AxisPenColor, 0x222222);
    EXPECT_EQ(back->AxisPenStyle, psDot);
    EXPECT_EQ(back->AxisPenWidth, 5);
    EXPECT_EQ(back->Marks, TMathGraph::mkLabels);
    EXPECT_EQ(back->LabelColor, 0x333333);
    EXPECT_EQ(back->LabelStep, 2);
    EXPECT_EQ(back->BrushStyle, bsCross);
    EXPECT_EQ(back->BrushColor, 0x444444);
    // The origin comes from the stored points and not from the centre (40, 40), even though the
    // flag checked next is set again after reading.
    EXPECT_EQ(back->GetPointAt(5), DoublePoint(11, 22));
    // Not stored: a graph read back follows the box again.
    EXPECT_TRUE(back->AutoCentre);
}

TEST_F(MathGraphTest, OlderAndShortRecords)
{
    TMathGraph* graph = AddGraph();
    TMemoryStream stream;
    // The complete record already holds the newer unit length of 8. The older tag is appended
    // behind it and has to win because it is read later: 120 tenths make 12.
    graph->SaveToStream(stream);
    // An older record gives the unit length in tenths of a millimetre.
    WriteTaggedInt(TMathGraph::tagUnitLengthTenths, stream, 120);
    stream.SetPosition(0);
    auto figure = ReadFigure(stream, nullptr, &drawing, true);
    auto* old = dynamic_cast<TMathGraph*>(figure.get());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->UnitLength, 12);

    // A record of only the box's corners gets its origin in the centre.
    auto box = TRectangle::Create(DoublePoint(0, 10), DoublePoint(20, 0), {1, 0, 0}, {1, 0},
                                  {nullptr, true, nullptr});
    TMemoryStream rectangle;
    box->SaveToStream(rectangle);
    std::vector<uint8_t> bytes(rectangle.Bytes().begin(), rectangle.Bytes().end());
    const std::string to = "TMathGraph"; // as long as "TRectangle"
    // The record begins with its class name. Both names have ten characters, so overwriting the
    // first ten bytes turns the rectangle into a graph and every later byte keeps its place.
    std::copy(to.begin(), to.end(), bytes.begin());
    TMemoryStream renamed(std::move(bytes));
    auto shortFigure = ReadFigure(renamed, nullptr, &drawing, true);
    auto* shortGraph = dynamic_cast<TMathGraph*>(shortFigure.get());
    ASSERT_NE(shortGraph, nullptr);
    EXPECT_EQ(shortGraph->PointCount, 5);
    // The missing fifth point is supplied as the middle of the corners, ((0 + 20) / 2, (10 + 0) /
    // 2) = (10, 5), both as current and as base point.
    EXPECT_EQ(shortGraph->GetPointAt(5), DoublePoint(10, 5));
    EXPECT_EQ(shortGraph->GetBasePoint(5), DoublePoint(10, 5));
}

} // namespace
} // namespace orvane::test
