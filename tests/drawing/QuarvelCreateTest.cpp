// The component's tools with real mouse events: drawing every figure class
// through its tracer, what the insert handler decides, the rubber band,
// modifier tools, the delete, bitmap, block and magic-wand tools, double
// clicks and the mouse switch.

#include "QuarvelFixture.h"

#include "figures/DimLine.h"
#include "figures/Ellipse.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/Vertex.h"
#include "geometry/TaggedStream.h"
#include "figures/BMPObject.h"
#include "support/ScriptedDialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>

namespace orvane::test {
namespace {

// Each axis is compared on its own, and a mismatch is reported without ending the test, so one
// wrong point can show both coordinates. The label tells which point failed.
void expectNear(const TDoublePoint& got, const TDoublePoint& want, const char* what)
{
    EXPECT_NEAR(got.X, want.X, 1e-9) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-9) << what;
}

using QuarvelCreate = QuarvelTest;

TEST_F(QuarvelCreate, DrawsEveryClassWithTheMouse)
{
    Make();
    // The override takes ownership of the scripted dialogs below, so this plain pointer is what
    // the test keeps for setting the answer and reading the count of unexpected dialogs at the
    // end.
    TScriptedDialogs* dialogs = nullptr;
    auto scripted = std::make_unique<TScriptedDialogs>();
    dialogs = scripted.get();
    TDialogsOverride keep(std::move(scripted));
    dialogs->AnswerText(TScriptedDialogs::dkInput, "Hello");

    struct TCase {
        const char* ClassName;
        std::vector<std::pair<double, double>> Clicks; // left clicks; the last one right when RightEnd
        bool RightEnd;
        // The lambdas capture nothing, so the fixture is handed in. Its At turns the coordinates
        // used for a click into the point the figure should hold.
        std::function<void(TFigure&, QuarvelTest&)> Check;
    };
    const std::vector<TCase> cases = {
        {"TLine", {{10, 10}, {40, 25}}, false,
         [](TFigure& f, QuarvelTest& t) {
             expectNear(f.GetPointAt(1), t.At(10, 10), "start");
             expectNear(f.GetPointAt(2), t.At(40, 25), "end");
         }},
        {"TPolyline", {{10, 10}, {30, 10}, {30, 30}, {50, 30}}, true,
         [](TFigure& f, QuarvelTest& t) {
             // The right click ends the line where the last left click put it.
             ASSERT_EQ(f.PointCount, 3);
             expectNear(f.GetPointAt(1), t.At(10, 10), "node 1");
             expectNear(f.GetPointAt(2), t.At(30, 10), "node 2");
             expectNear(f.GetPointAt(3), t.At(30, 30), "node 3");
         }},
        {"TRectangle", {{10, 10}, {40, 30}}, false,
         [](TFigure& f, QuarvelTest& t) {
             expectNear(f.GetPointAt(1), t.At(10, 10), "corner 1");
             // Two clicks give a rectangle's opposite corners, so the second click is found at
             // point 3 and not at point 2.
             expectNear(f.GetPointAt(3), t.At(40, 30), "corner 3");
         }},
        {"TCircle", {{30, 30}, {40, 30}}, false,
         [](TFigure& f, QuarvelTest& t) {
             expectNear(f.GetPointAt(1), t.At(30, 30), "centre");
             // The second click is level with the centre, so the difference in X alone is the
             // radius.
             EXPECT_NEAR(f.Radius, t.At(40, 30).X - t.At(30, 30).X, 1e-9);
         }},
        {"TEllipse", {{30, 30}, {50, 30}, {30, 40}}, false,
         [](TFigure& f, QuarvelTest& t) {
             // Casting to a reference throws if the figure has another type, which fails the test
             // instead of reading members that are not there.
             auto& e = dynamic_cast<TEllipse&>(f);
             EXPECT_NEAR(e.ElpALen, t.At(50, 30).X - t.At(30, 30).X, 1e-9);
             // The third click differs from the centre only in Y. The absolute value makes the
             // check independent of which way the Y axis runs.
             EXPECT_NEAR(e.ElpBLen, std::fabs(t.At(30, 40).Y - t.At(30, 30).Y), 1e-9);
         }},
        {"TArc", {{30, 30}, {40, 30}, {30, 20}}, false,
         [](TFigure& f, QuarvelTest& t) {
             auto& a = dynamic_cast<TArc&>(f);
             EXPECT_NEAR(a.Radius, t.At(40, 30).X - t.At(30, 30).X, 1e-9);
             // Only a non-empty sweep is asked for here; AnArcStartsWhereTheSecondClickWas checks
             // the exact angles.
             EXPECT_NE(a.ArcSAngle, a.ArcFAngle);
         }},
        {"TVertex", {{20, 20}}, false,
         [](TFigure& f, QuarvelTest& t) { expectNear(f.GetPointAt(1), t.At(20, 20), "point"); }},
        {"TText", {{20, 50}}, false,
         [](TFigure& f, QuarvelTest& t) {
             EXPECT_EQ(dynamic_cast<TText&>(f).Text, "Hello");
             expectNear(f.GetPointAt(1), t.At(20, 50), "anchor");
         }},
        {"TADimLine", {{10, 60}, {50, 60}, {50, 70}}, false,
         [](TFigure& f, QuarvelTest& t) { expectNear(f.GetPointAt(1), t.At(10, 60), "first end"); }},
    };
    // All the cases draw into the same document, so each pass compares with the counts taken at
    // its own start and not with fixed numbers.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        doc->SelectTool(4, c.ClassName);
        // The count before drawing is also the index of the new figure, because an insert appends:
        // with 3 figures present, the new one is FigureAt(3).
        const int figures = doc->FigureCount();
        const int steps = doc->Model().UndoStepCount();
        for (size_t i = 0; i < c.Clicks.size(); ++i) {
            // Only the last click of a RightEnd case is a right one. The polyline has 4 clicks, so
            // that is i = 3, and it adds no node: 3 points remain.
            const bool right = c.RightEnd && i + 1 == c.Clicks.size();
            // Before the first click there is no trace to pull along, so moving starts with the
            // second.
            if (i > 0)
                Move(c.Clicks[i].first, c.Clicks[i].second);
            Click(c.Clicks[i].first, c.Clicks[i].second, right ? Qt::RightButton : Qt::LeftButton);
        }
        // This has to stop the test, since the next line reads the figure at that index.
        ASSERT_EQ(doc->FigureCount(), figures + 1);
        TFigure* made = doc->FigureAt(figures);
        EXPECT_STREQ(made->ClassName(), c.ClassName);
        EXPECT_EQ(doc->Model().UndoStepCount(), steps + 1);
        EXPECT_EQ(doc->Model().UndoStep(0)->Kind, ukInsert);
        EXPECT_TRUE(made->Selected) << "AutoSelect";
        // The figures from earlier passes were selected too, so a count of 1 shows that each
        // insert replaces the selection.
        EXPECT_EQ(doc->SelectedCount(), 1);
        EXPECT_EQ(doc->ClickCount(), 0);
        EXPECT_EQ(doc->Tracer(), nullptr);
        EXPECT_EQ(doc->ToolIdx, 4) << "a drawing tool stays";
        c.Check(*made, *this);
    }
    EXPECT_EQ(dialogs->Unexpected(), 0);
    // Undo takes the last one out again.
    doc->UnDo();
    // One undo takes out one figure: nine cases were drawn, so eight are left.
    EXPECT_EQ(doc->FigureCount(), int(cases.size()) - 1);
}

TEST_F(QuarvelCreate, AnArcStartsWhereTheSecondClickWas)
{
    // Grid snap off, the pointer moving in to the second click and on to
    // the third: the arc runs from the second click's direction to the
    // third's, whichever way they lie from the centre (level with it too).
    Make();
    doc->SetSnapToGrids(false);
    doc->SelectTool(4, "TArc");
    const struct {
        const char* name;
        double x2, y2, x3, y3;
    } cases[] = {
        {"level, right", 40, 30, 30, 20}, {"level, left", 20, 30, 30, 40}, {"above", 30, 20, 20, 30},
        {"below", 30, 40, 40, 30},        {"oblique", 37, 25, 24, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int figures = doc->FigureCount();
        Click(30, 30);
        // Four steps lead to the second click. The first three are shifted by 1.5 on both axes, so
        // they approach from off the final direction; the fourth lands on it. For "level, right"
        // the first is (34, 31.5) and the last (40, 30). An arc that took its start angle from an
        // earlier move would fail below.
        for (int i = 1; i <= 4; ++i)
            Move(30 + (c.x2 - 30) * i / 4 + (i < 4 ? 1.5 : 0), 30 + (c.y2 - 30) * i / 4 + (i < 4 ? 1.5 : 0));
        Click(c.x2, c.y2);
        // These steps run straight to the third click. They change the trace after the start is
        // fixed, so they must leave the start angle and the radius alone.
        for (int i = 1; i <= 4; ++i)
            Move(c.x2 + (c.x3 - c.x2) * i / 4, c.y2 + (c.y3 - c.y2) * i / 4);
        Click(c.x3, c.y3);
        ASSERT_EQ(doc->FigureCount(), figures + 1);
        auto& arc = dynamic_cast<TArc&>(*doc->FigureAt(figures));
        const TDoublePoint centre = At(30, 30), start = At(c.x2, c.y2), end = At(c.x3, c.y3);
        EXPECT_NEAR(arc.ArcSAngle, LineAngle(centre, start), 1e-9);
        EXPECT_NEAR(arc.ArcFAngle, LineAngle(centre, end), 1e-9);
        // The second click alone sets the radius; the third gives just a direction. In the oblique
        // case the clicks lie about 8.6 and 7.2 from the centre, so using the wrong one would
        // show.
        EXPECT_NEAR(arc.Radius, std::hypot(start.X - centre.X, start.Y - centre.Y), 1e-9);
        // Drawn, its start point is the second click.
        doc->Refresh();
        EXPECT_NEAR(arc.GetPointAt(2).X, start.X, 1e-3);
        EXPECT_NEAR(arc.GetPointAt(2).Y, start.Y, 1e-3);
    }
}

TEST_F(QuarvelCreate, InsertHandlerInsertsKeepsOrDeletes)
{
    Make();
    // With isDontInsert the figure belongs to the handler, so it is taken into a unique_ptr and
    // freed when the test ends.
    std::unique_ptr<TFigure> kept;
    // The handle is noted instead of the pointer, because the figure is gone by the time the test
    // asks about it.
    THandle deletedId = 0;
    // The handler captures this by reference, so changing it between the drawings gives one
    // handler three different decisions.
    TInsertState answer = isInsert;
    int inserted = 0;
    doc->OnObjectInserted = [&](QObject*, TInsertReason reason) {
        EXPECT_EQ(reason, irCreate);
        ++inserted;
    };
    doc->OnBeforeFigureInsert = [&](QObject*, TFigure* figure, TInsertState& state) {
        state = answer;
        if (answer == isDontInsert)
            kept.reset(figure);
        if (answer == isDelete)
            deletedId = figure->UserHandle();
    };
    doc->SelectTool(4, "tline"); // any case
    Click(10, 10);
    Click(20, 20);
    EXPECT_EQ(doc->FigureCount(), 1);
    EXPECT_EQ(inserted, 1);

    answer = isDontInsert;
    Click(10, 30);
    Click(20, 40);
    EXPECT_EQ(doc->FigureCount(), 1);
    ASSERT_TRUE(kept);
    // The refused figure leaves no undo step; the one counted here belongs to the first line.
    EXPECT_EQ(doc->Model().UndoStepCount(), 1);

    answer = isDelete;
    Click(10, 50);
    Click(20, 60);
    EXPECT_EQ(doc->FigureCount(), 1);
    EXPECT_NE(deletedId, 0u);
    EXPECT_FALSE(HandleRegistry::IsLive(deletedId)) << "a deleted figure is freed";
    // Neither the kept nor the deleted figure was reported as inserted, so the count is still the
    // one from the first line.
    EXPECT_EQ(inserted, 1);
}

TEST_F(QuarvelCreate, CtrlMakesSegmentsOrthogonal)
{
    Make();
    doc->SelectTool(4, "TLine");
    Click(20, 20);
    // Equal offsets: vertical.
    Click(30, 30, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(doc->FigureCount(), 1);
    TFigure* line = doc->FigureAt(0);
    // The second click was at (30, 30), but its X is pulled back to the first point's 20.
    EXPECT_DOUBLE_EQ(line->GetPointAt(2).X, line->GetPointAt(1).X);
    // Mostly sideways: horizontal.
    Click(20, 50);
    Click(40, 52, Qt::LeftButton, Qt::ControlModifier);
    TFigure* second = doc->FigureAt(1);
    // The offsets are 20 across and 2 down. The larger one is kept and the smaller dropped, so
    // both ends share a Y.
    EXPECT_DOUBLE_EQ(second->GetPointAt(2).Y, second->GetPointAt(1).Y);
    // Moves follow the same rule while Ctrl is held.
    Click(60, 20);
    // The move is routed straight to the drawing so that it can carry ssCtrl in its shift state.
    // It goes 10 across and 1 down, which should give a level trace.
    doc->RouteMouseMove(surface(), ssCtrl, Px(70, 21).x(), Px(70, 21).y());
    ASSERT_TRUE(doc->Tracer());
    EXPECT_DOUBLE_EQ(doc->Tracer()->GetPointAt(2).Y, doc->Tracer()->GetPointAt(1).Y);
}

TEST_F(QuarvelCreate, RubberBandSelectsZoomsOrDoesNothing)
{
    Make();
    // The lines lie far apart so that a band can hold just one of them: 5 to 30 covers the first,
    // 55 to 80 the second.
    AddLine(10, 10, 20, 20);
    AddLine(60, 60, 70, 70);
    struct TCase {
        const char* Name;
        double X2, Y2;
    };
    // A band without area must select nothing, and it must also clean up: a leftover trace or
    // click count would make the next press continue a finished drag.
    for (const TCase c : {TCase{"at its start", 5, 5}, TCase{"zero width", 5, 40}, TCase{"zero height", 40, 5}}) {
        SCOPED_TRACE(c.Name);
        Drag(5, 5, c.X2, c.Y2);
        EXPECT_EQ(doc->SelectedCount(), 0);
        EXPECT_EQ(doc->Tracer(), nullptr);
        EXPECT_EQ(doc->ClickCount(), 0);
    }
    Drag(5, 5, 30, 30);
    EXPECT_EQ(doc->SelectedCount(), 1);
    // Ctrl adds what the second band holds.
    Drag(55, 55, 80, 80, Qt::ControlModifier);
    EXPECT_EQ(doc->SelectedCount(), 2);
    // Without it the band replaces the selection.
    Drag(55, 55, 80, 80);
    EXPECT_EQ(doc->SelectedCount(), 1);

    // With ZoomRect set, the same drag that selected the first line above now zooms in.
    doc->ZoomRect = true;
    const int zoom = doc->ZoomScale();
    Drag(5, 5, 30, 30);
    EXPECT_GT(doc->ZoomScale(), zoom);
    EXPECT_EQ(doc->Tracer(), nullptr);
    doc->ZoomRect = false;

    // The zoom tool's band, any button; the detail tool's band opens the window on it.
    doc->ActualSize();
    doc->SelectTool(1, "");
    Drag(10, 10, 40, 40);
    EXPECT_GT(doc->ZoomScale(), 100);
    EXPECT_EQ(doc->ClickCount(), 0);
    // The scale is reset so that the detail tool starts from the normal view and not from the zoom
    // tool's result.
    doc->ActualSize();
    doc->SelectTool(7, "");
    // The window must be closed beforehand, or finding it open after the drag would prove nothing.
    ASSERT_FALSE(doc->DetailWindow());
    Drag(10, 10, 20, 20);
    EXPECT_TRUE(doc->DetailWindow());
    EXPECT_EQ(doc->Tracer(), nullptr);
}

TEST_F(QuarvelCreate, RightButtonOpensTheMenuOrFinishes)
{
    Make();
    Press(40, 40, Qt::RightButton);
    // Checked before the release, so it is the press that opens the menu.
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(doc->Tracer(), nullptr) << "no band";
    EXPECT_EQ(doc->ClickCount(), 0);
    Release(40, 40, Qt::RightButton);
    EXPECT_EQ(doc->ClickCount(), 0);

    doc->SelectTool(4, "TPolyline");
    Click(10, 10);
    Move(30, 10);
    Click(30, 10);
    Move(30, 30);
    Click(30, 30, Qt::RightButton);
    ASSERT_EQ(doc->FigureCount(), 1);
    EXPECT_STREQ(doc->FigureAt(0)->ClassName(), "TPolyline");
    EXPECT_EQ(doc->Tracer(), nullptr);
    // The count still stands at the one menu from the start of the test: the right click that
    // ended the polyline opened none.
    EXPECT_EQ(popups, 1) << "no menu while drawing";
}

// A modifier tool: two clicks, then it reports itself and makes no figure.
class TestTool : public TFigure {
public:
    using TFigure::TFigure;
    const char* ClassName() const override { return "TTestTool"; }
    // The trace is a line with both ends on the first click, which gives the moves that follow an
    // end to pull.
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const override
    {
        auto line = TLine::CreateTwoPoint(1, x, y, x, y, 1, TracerColor, 0, nullptr, false, nullptr);
        return line;
    }
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking&, TFigure&) const override
    {
        ++Applied;
        // Returning no figure is what makes this a modifier: the work is done, but there is
        // nothing to insert.
        return nullptr;
    }
    // Static because the tool's instances are built through the registered factory, so the test
    // has none of its own to ask.
    static inline int Applied = 0;
};

TEST_F(QuarvelCreate, ModifierToolGoesBackToSelectDrawingToolStays)
{
    Make();
    const TFigureClass tool("TTestTool", [](TLayer* layer, bool inDrawing, TDrawingServices* drawing) {
        return std::unique_ptr<TFigure>(std::make_unique<TestTool>(layer, inDrawing, drawing));
    });
    RegisterFigureClass(tool);
    int toolChanges = 0;
    doc->OnToolChanged = [&](QObject*) { ++toolChanges; };
    doc->SelectTool(5, "TTestTool");
    Click(10, 10);
    Click(30, 30);
    EXPECT_EQ(TestTool::Applied, 1);
    EXPECT_EQ(doc->FigureCount(), 0);
    EXPECT_EQ(doc->ToolIdx, 0);
    // One change comes from SelectTool(5), the other from the tool falling back to 0 once it has
    // been applied.
    EXPECT_EQ(toolChanges, 2);
    // The registry is shared beyond this document, so the class is taken out again before other
    // code can find it.
    UnregisterFigureClass(tool);

    // A name that no class has creates nothing.
    doc->SelectTool(4, "TNoSuchFigure");
    Click(10, 10);
    EXPECT_EQ(doc->ClickCount(), 0);
    EXPECT_EQ(doc->Tracer(), nullptr);
}

TEST_F(QuarvelCreate, DeleteToolDeletesThePressedFigureOnly)
{
    Make();
    TLine* a = AddLine(10, 10, 30, 10);
    TLine* b = AddLine(10, 30, 30, 30);
    TLine* c = AddLine(10, 50, 30, 50);
    // With all three selected, a tool that deleted the selection instead of the pressed figure
    // would empty the drawing.
    doc->SelectAll(0);
    doc->Refresh();
    ASSERT_EQ(doc->SelectedCount(), 3);
    doc->SelectTool(9, "");
    // A press on empty space starts nothing that could get stuck.
    Click(60, 80);
    EXPECT_EQ(doc->Tracer(), nullptr);
    EXPECT_EQ(doc->ClickCount(), 0);
    // This hits the middle line, so the checks that follow can tell whether its neighbours keep
    // their order.
    Click(20, 30);
    ASSERT_EQ(doc->FigureCount(), 2);
    EXPECT_EQ(doc->FigureAt(0), a);
    EXPECT_EQ(doc->FigureAt(1), c);
    EXPECT_EQ(doc->Model().UndoStep(0)->Kind, ukDelete);
    doc->UnDo();
    EXPECT_EQ(doc->FigureCount(), 3);
    // Undo brings back the very same object at its old index, between the other two, and does not
    // append it.
    EXPECT_EQ(doc->FigureAt(1), b);
}

TEST_F(QuarvelCreate, BitmapToolInsertsACopyEachTime)
{
    Make();
    TBitmap bitmap(8, 6, pf24bit);
    doc->SetTool(6, "", &bitmap);
    Click(10, 10);
    Click(40, 40);
    ASSERT_EQ(doc->FigureCount(), 2);
    auto* first = dynamic_cast<TBMPObject*>(doc->FigureAt(0));
    auto* second = dynamic_cast<TBMPObject*>(doc->FigureAt(1));
    // Both casts must have succeeded before either Bitmap is read; a null here ends the test.
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Bitmap && second->Bitmap);
    // The two figures and the test must hold three separate bitmaps, since sharing one would tie
    // the figures to each other or to the caller's local object.
    EXPECT_NE(first->Bitmap.get(), second->Bitmap.get());
    EXPECT_NE(first->Bitmap.get(), &bitmap);
    EXPECT_EQ(doc->Model().UndoStepCount(), 2);
    EXPECT_EQ(doc->SelectedCount(), 1) << "each insert replaces the selection";
    // A right release only resets the tool.
    Click(60, 60, Qt::RightButton);
    EXPECT_EQ(doc->FigureCount(), 2);
}

TEST_F(QuarvelCreate, BlocksAndMagicWand)
{
    Make();
    QTemporaryDir dir;
    const std::string file = dir.filePath("door.qvb").toStdString();
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before anything looks for it.
    std::ofstream(file) << "block";
    doc->MakeBlock = [this](double x, double y) { return AddLine(x, y, x + 10, y); };

    // Dropped from a block library.
    QMimeData block;
    block.setData(BlockMimeType, QByteArray::fromStdString(file));
    const QPoint at = Px(30, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &block, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &enter);
    // Qt delivers a drop only to a widget that accepted the drag. The events are sent by hand
    // here, so acceptance needs its own check.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &block, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &drop);
    ASSERT_EQ(doc->BlockFiles.size(), 1u);
    EXPECT_EQ(doc->BlockFiles[0], file);
    ASSERT_EQ(doc->FigureCount(), 1);
    expectNear(doc->FigureAt(0)->GetPointAt(1), At(30, 40), "drop point");
    EXPECT_EQ(doc->Model().UndoStep(0)->Kind, ukInsert);
    doc->UnDo();
    EXPECT_EQ(doc->FigureCount(), 0);

    // A file that is not there inserts nothing.
    doc->BlockHint.clear();
    QMimeData gone;
    gone.setData(BlockMimeType, QByteArray::fromStdString(file + ".missing"));
    QDropEvent dropGone(QPointF(at), Qt::CopyAction, &gone, Qt::LeftButton, {});
    QApplication::sendEvent(surface(), &dropGone);
    EXPECT_EQ(doc->BlockFiles.size(), 1u);

    // The block file tool and the dialog tool.
    doc->SelectTool(3, file);
    Click(50, 50);
    EXPECT_EQ(doc->BlockFiles.back(), file);
    doc->SelectTool(2, "");
    doc->ChosenBlock.clear();
    // Cleared first, so that finding it still false shows the cancelled click changed nothing.
    doc->Updated = false;
    Click(50, 60);
    // The two entries are the drop and the block file tool; the dialog tool, given an empty
    // choice, adds none.
    EXPECT_EQ(doc->BlockFiles.size(), 2u) << "cancelled";
    EXPECT_FALSE(doc->Updated);

    doc->SelectTool(10, "");
    Click(20, 25);
    ASSERT_EQ(doc->Wands.size(), 1u);
    EXPECT_DOUBLE_EQ(doc->Wands[0].first, At(20, 25).X);
}

TEST_F(QuarvelCreate, DoubleClickEditsAndSwallowsThePressAfterIt)
{
    Make();
    TLine* line = AddLine(10, 10, 50, 10);
    int edits = 0;
    doc->OnFigureEdit = [&](QObject*, TFigure* figure) {
        EXPECT_EQ(figure, line);
        ++edits;
    };
    const QPoint p = Px(30, 10);
    // The handlers are called directly to fix the order of a double click: press, release, double
    // click, then a second press marked ssDouble. The first press selects the line, which is what
    // gets edited.
    doc->RouteMouseDown(surface(), mbLeft, 0, p.x(), p.y());
    doc->RouteMouseUp(surface(), mbLeft, 0, p.x(), p.y());
    ASSERT_TRUE(line->Selected);
    doc->RouteDblClick(surface());
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(doc->SkipNextMouseDown());
    doc->RouteMouseDown(surface(), mbLeft, ssDouble, p.x(), p.y());
    EXPECT_FALSE(doc->DragArmed()) << "the press after a double click is ignored";
    // The flag covers a single press and is used up by it; if it stayed set, the next real press
    // would be lost as well.
    EXPECT_FALSE(doc->SkipNextMouseDown());
    doc->RouteMouseUp(surface(), mbLeft, 0, p.x(), p.y());
    // The next press counts again.
    doc->RouteMouseDown(surface(), mbLeft, 0, p.x(), p.y());
    EXPECT_TRUE(doc->DragArmed());
    doc->RouteMouseUp(surface(), mbLeft, 0, p.x(), p.y());
}

TEST_F(QuarvelCreate, LocksAndTheMouseSwitch)
{
    Make();
    TLine* line = AddLine(10, 10, 50, 10);
    line->LockMove = true;
    Press(30, 10);
    EXPECT_TRUE(line->Selected);
    // LockMove still lets the press select the line; it only keeps a drag from starting.
    EXPECT_FALSE(doc->DragArmed()) << "LockMove";
    Release(30, 10);

    line->LockMove = false;
    line->LockModify = true;
    doc->Refresh();
    // The line is still selected from the press before, so the press lands on a handle and tests
    // LockModify, not moving.
    Press(50, 10); // its end handle
    EXPECT_FALSE(doc->DragArmed()) << "LockModify";
    Release(50, 10);

    doc->MouseCommands = false;
    doc->DeselectAll(0);
    // The focus is dropped first, so having it afterwards can only come from the press.
    doc->clearFocus();
    Press(30, 10);
    EXPECT_TRUE(doc->hasFocus()) << "a press still takes the focus";
    EXPECT_FALSE(line->Selected);
    Release(30, 10);
    doc->SelectTool(4, "TLine");
    Click(10, 40);
    Click(40, 40);
    // The one figure is the line added at the start: with the switch off, the two clicks draw
    // nothing.
    EXPECT_EQ(doc->FigureCount(), 1);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(QuarvelCreate, DoubleClickInTheDetailWindowEdits)
{
    Make();
    TLine* line = AddLine(20, 30, 60, 30);
    doc->SelectFigure(line);
    doc->SetDetailWidth(200);
    doc->SetDetailHeight(150);
    doc->SetDetailWindow(true);
    // The line runs from 20 to 60, so its middle, (40, 30), becomes the point the window is
    // centred on.
    doc->ZoomDetailPoint(DoublePoint(40, 30));
    doc->Refresh();
    // Where the detail window shows the middle of the line.
    double x = 40, y = 30, z = 0;
    // Converts in place: x and y go in as drawing coordinates and come out as positions in the
    // detail window.
    doc->DetailConvertXY(x, y, z);
    const int px = Round(x), py = Round(y) + 1;
    // If the point lay outside the window, the press would test the main view instead.
    ASSERT_TRUE(doc->PointInDetailWindow(px, py));
    int edits = 0;
    doc->OnFigureEdit = [&](QObject*, TFigure* figure) {
        EXPECT_EQ(figure, line);
        ++edits;
    };
    doc->RouteMouseDown(surface(), mbLeft, 0, px, py);
    doc->RouteMouseUp(surface(), mbLeft, 0, px, py);
    doc->RouteDblClick(surface());
    EXPECT_EQ(edits, 1);
    // The edit point keeps the pixel that was pressed inside the detail window.
    EXPECT_EQ(line->EditPoint().X, px);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// Pixels of the screen picture along a row of world points that are not the page's white.
int inkOnRow(QuarvelTest& t, double x1, double x2, double y)
{
    int ink = 0;
    const QPoint a = t.Px(x1, y), b = t.Px(x2, y);
    // The ends may come in either order, and both are included. Only the first point's pixel row
    // is read, so the result counts pixels along one level line.
    for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
        if (t.doc->Screen()->Pixel(x, a.y()) != clWhite)
            ++ink;
    return ink;
}

TEST_F(QuarvelCreate, TraceFollowsThePointerAndLeavesNoGhost)
{
    Make();
    doc->SelectTool(4, "TLine");
    Click(10, 50);
    Move(60, 50);
    // The stretch from 30 to 55 lies well inside the trace from 10 to 60, clear of its ends.
    EXPECT_GT(inkOnRow(*this, 30, 55, 50), 10) << "the rubber line is drawn";
    Move(60, 80);
    EXPECT_EQ(inkOnRow(*this, 30, 55, 50), 0) << "the old one is erased";
    // The trace now runs from (10, 50) to (60, 80) and crosses y = 68 at x = 10 + 50 * 18 / 30 =
    // 40, inside this short stretch. It meets y = 50 only at x = 10, so the row checked before
    // must be blank.
    EXPECT_GT(inkOnRow(*this, 40, 44, 68), 0);
    // A repaint in the middle takes the trace away; the next move brings it back once.
    doc->Refresh();
    Move(60, 50);
    EXPECT_GT(inkOnRow(*this, 30, 55, 50), 10);
    Move(60, 80);
    EXPECT_EQ(inkOnRow(*this, 30, 55, 50), 0);
    QTest::keyClick(doc.get(), Qt::Key_Escape);
    EXPECT_EQ(doc->Tracer(), nullptr);
    EXPECT_EQ(inkOnRow(*this, 40, 44, 68), 0) << "cancelled: nothing left";
    EXPECT_EQ(doc->FigureCount(), 0);
}

// The pen width value in a figure's saved record: the base section's
// btPenWidth property, read the way the record reader reads it.
int32_t recordedPenWidth(TFigure& figure)
{
    TMemoryStream record;
    figure.SaveToStream(record);
    // Saving leaves the position at the end of the record, so it goes back to the start for
    // reading.
    record.SetPosition(0);
    EXPECT_EQ(ReadStreamString(record), figure.ClassName());
    // The value is not needed, but it has to be read to bring the stream to the tagged properties.
    ReadStreamString(record); // the name
    // No width the tests expect, so a record without the property cannot pass by chance.
    int32_t width = -100;
    int seen = 0;
    ReadTaggedPropertiesToMarker(record, FigureBaseEnd, [&](const TTaggedProperty& p) {
        if (p.Tag == btPenWidth) {
            width = p.IntValue;
            ++seen;
        }
    });
    // Exactly one: a second entry would overwrite the first unnoticed, and none would leave the
    // starting value.
    EXPECT_EQ(seen, 1);
    return width;
}

// From the tool bar's width control to the record: the control sends and
// shows its option (option N is N + 1 pixels); the drawing, the new figure
// and its record hold the width itself.
TEST_F(QuarvelCreate, PenWidthFromTheControlToTheRecord)
{
    Make();
    const int32_t command = CommandNumber(TCommandId::cmPenWidth);
    // Asks the engine anew on each call, so every check sees what the control shows at that
    // moment.
    auto shown = [this] { return doc->PropertyEngine(TQVDrawing::PenWidthNotifier)->IntValue(); };
    EXPECT_EQ(shown(), 0) << "one pixel to start with";

    // Option 3 stands for 3 + 1 = 4 pixels, so the default becomes 4 while the control goes on
    // showing 3.
    doc->CurrentStyle = 3;
    doc->ExecuteTBCommand(command);
    EXPECT_EQ(doc->DefaultPenWidth(), 4);
    EXPECT_EQ(doc->DefaultStyle().Pen.Width, 4);
    EXPECT_EQ(shown(), 3);

    doc->SelectTool(4, "TLine");
    Click(10, 10);
    Move(40, 25);
    Click(40, 25);
    ASSERT_EQ(doc->FigureCount(), 1);
    TFigure* line = doc->FigureAt(0);
    EXPECT_EQ(line->PenWidth, 4);
    EXPECT_EQ(recordedPenWidth(*line), 4);
    EXPECT_EQ(shown(), 3) << "the selected line shows its own width's option";

    // With the line selected the control restyles it; the default stays.
    ASSERT_TRUE(line->Selected);
    // Option 7 gives 8 pixels. It must reach the selected line and its record but leave the
    // default at 4.
    doc->CurrentStyle = 7;
    doc->ExecuteTBCommand(command);
    EXPECT_EQ(line->PenWidth, 8);
    EXPECT_EQ(recordedPenWidth(*line), 8);
    EXPECT_EQ(doc->DefaultPenWidth(), 4);

    // Undone, the record holds the width it was drawn with again.
    doc->UnDo();
    // The figure is fetched from the document again, so the check does not rely on undo keeping
    // the same object.
    EXPECT_EQ(recordedPenWidth(*doc->FigureAt(0)), 4);
}

} // namespace
} // namespace orvane::test
