// The document model on its own: layers, the figure list, undo and redo,
// groups and the lifetime of figures, with no widget and no QApplication.

#include "ModelFixture.h"

#include "figures/FigureGrp.h"
#include "figures/LinePattern.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace orvane::test {
namespace {

using DrawingModel = ModelTest;

// Exercises the model through its public calls and checks the figure list, the undo steps and what
// the host was told. The first test builds a bare model; the others use the fixture, whose
// Listed() gives the figures in z-order and whose freed counter tells when tracked lines are
// destroyed. A modify step has to be recorded before the figure changes, an insert step after the
// figure is in the list. A figure taken out by a step stays alive, held by the model, until that
// step is dropped, which is why many tests check freed as well as the list.
TEST(DrawingModelAlone, NeedsNoApplicationAndStartsWithTheBaseLayer)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    TDrawingModel model; // its own host
    EXPECT_EQ(model.LayerCount(), 1);
    EXPECT_EQ(model.GetLayerName(0), "Base Layer");
    EXPECT_EQ(model.FigureCount(), 0);
    EXPECT_EQ(model.UndoCount, 24);
    EXPECT_EQ(model.MapScale(), 50);
    EXPECT_TRUE(model.RecordUndo());
    // An assertion that stops the test, because the next line dereferences pattern 0. Six patterns
    // have indices 0 to 5, so index 6 is the first that yields null.
    ASSERT_EQ(model.GetPenPatternCount(), 6);
    EXPECT_EQ(model.GetPenPattern(0)->Name, "Zig Zag");
    EXPECT_EQ(model.GetPenPattern(6), nullptr);
    // NewLayer returns the index of the new layer: the base layer has 0, so the first one added
    // gets 1.
    EXPECT_EQ(model.NewLayer("Walls"), 1);
    EXPECT_TRUE(model.Updated);
    EXPECT_EQ(model.LayerAt(1)->Engine, &model.Engine());
}

TEST_F(DrawingModel, LayersByNameAndMode)
{
    int inits = 0;
    model.OnLayerInitData = [&](TLayer*) { ++inits; };
    EXPECT_EQ(model.NewLayer("A"), 1);
    EXPECT_EQ(model.NewLayer("B"), 2);
    EXPECT_EQ(inits, 2);
    EXPECT_EQ(model.GetLayerNbr("B"), 2);
    // Layer names are matched with case, and an unknown name gives -1.
    EXPECT_EQ(model.GetLayerNbr("b"), -1);
    // The base layer cannot be deleted, and a name that matches no layer is refused in the same
    // way.
    EXPECT_FALSE(model.DeleteLayerWithNbr(0));
    EXPECT_FALSE(model.DeleteLayer("none"));

    model.HideLayer(1);
    // Hiding a layer also makes the host deselect that layer, so that nothing invisible stays
    // selected.
    EXPECT_EQ(host.Deselected, std::vector<int>{1});
    model.GrayLayer(1); // a hidden layer stays hidden
    EXPECT_FALSE(model.GetLayerVisible(1));
    // Unlike GrayLayer, this brings the hidden layer back, ungrayed, and grays all the others,
    // here 0 and 2.
    model.ExGrayLayer(1);
    EXPECT_TRUE(model.GetLayerVisible(1));
    EXPECT_FALSE(model.GetLayerGrayed(1));
    EXPECT_TRUE(model.GetLayerGrayed(0));
    EXPECT_TRUE(model.GetLayerGrayed(2));
    // An index past the last layer gives an info with an empty name instead of failing.
    const TLayerInfo none = model.GetLayerInfo(9);
    EXPECT_TRUE(none.Name.empty());
    EXPECT_GT(host.Refreshes, 0);
    EXPECT_GT(host.Settings, 0);
}

TEST_F(DrawingModel, DeletingALayerFreesItsFiguresAndKeepsTheCurrentLayer)
{
    model.NewLayer("A");
    model.NewLayer("B");
    AddLine(0, 0, 10, 0, 1, "on A");
    AddLine(0, 0, 10, 0, 0, "on base");
    // The current layer lies behind the one to be deleted, so its index has to drop from 2 to 1
    // for the host to stay on "B".
    host.SetCurrentLayer(2);
    int afterDelete = 0;
    model.OnAfterDelete = [&] { ++afterDelete; };

    EXPECT_TRUE(model.DeleteLayerWithNbr(1));
    // No undo step holds the line on "A", so it is destroyed together with its layer; the line on
    // the base layer survives.
    EXPECT_EQ(*freed, 1);
    EXPECT_EQ(afterDelete, 1);
    EXPECT_EQ(host.Leaving, std::vector<std::string>{"on A"});
    EXPECT_EQ(model.LayerCount(), 2);
    // Still layer "B", now at index 1.
    EXPECT_EQ(host.ActiveLayer(), 1);
    EXPECT_EQ(model.GetLayerName(host.ActiveLayer()), "B");
}

TEST_F(DrawingModel, MergeVisibleLayersWithTheBaseHidden)
{
    model.NewLayer("A");
    model.NewLayer("B");
    TFigure* base = AddLine(0, 0, 1, 0, 0);
    TFigure* a = AddLine(0, 0, 1, 0, 1);
    TFigure* b = AddLine(0, 0, 1, 0, 2);
    // A hidden layer takes no part in the merge, so "B" is merged into "A", the first visible one,
    // and the base layer keeps its own line.
    model.HideLayer(0);
    model.MergeVisibleLayers();
    ASSERT_EQ(model.LayerCount(), 2);
    EXPECT_EQ(model.GetLayerName(0), "Base Layer");
    EXPECT_EQ(model.GetLayerName(1), "A");
    EXPECT_EQ(base->Layer, model.LayerAt(0));
    EXPECT_EQ(a->Layer, model.LayerAt(1));
    EXPECT_EQ(b->Layer, model.LayerAt(1));
}

TEST_F(DrawingModel, LayersThatGoHandTheFiguresStepsHoldToTheLayerLeft)
{
    model.NewLayer("One");
    model.NewLayer("Two");
    TrackedLine* held = AddLine(0, 0, 10, 10, 2);
    TrackedLine* restyled = AddLine(0, 0, 10, 10, 1);
    TLayer* one = model.LayerAt(1);
    // The first step: it records the line with pen width 1 and on layer One, both of which are out
    // of date by the time it is undone.
    model.RecordModifyUndo(restyled);
    restyled->PenWidth = 5;
    // The second step: clearing layer Two with recording takes its line out of the list but keeps
    // it alive for the undo.
    model.ClearFigures(2, true);
    ASSERT_TRUE(model.IsHeldFigure(held));

    // Layer Two goes: its held figure lands on the base layer. Merging
    // keeps layer One's figure and the layer its step recorded.
    EXPECT_TRUE(model.DeleteLayerWithNbr(2));
    EXPECT_EQ(held->Layer, model.LayerAt(0));
    model.MergeAllLayers();
    EXPECT_EQ(model.LayerCount(), 1);
    EXPECT_EQ(restyled->Layer, model.LayerAt(0));
    model.UnDo(); // the clear: the held figure comes back, at its place, on the base layer
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{held, restyled}));
    EXPECT_EQ(held->Layer, model.LayerAt(0));
    model.UnDo(); // the modify step: its record named a layer that went
    EXPECT_EQ(restyled->PenWidth, 1);
    EXPECT_EQ(restyled->Layer, model.LayerAt(0));
    // Layer One went in the merge, so this pointer is only compared and must not be dereferenced.
    EXPECT_NE(restyled->Layer, one);
    EXPECT_EQ(*freed, 0);
}

TEST_F(DrawingModel, MapScaleBelowOneIsOneAndRescalesWhenAlways)
{
    int changes = 0;
    model.OnMapScaleChanged = [&] { ++changes; };
    model.SetMapScale(0);
    EXPECT_EQ(model.MapScale(), 1);
    model.SetMapScale(-5);
    EXPECT_EQ(model.MapScale(), 1);
    // The second call left the scale at 1, yet the handler ran again: it is called for each
    // SetMapScale, not just when the value differs.
    EXPECT_EQ(changes, 2);

    // Set before the line exists, so that the rescaling below starts from a known scale of 100.
    model.SetMapScale(100);
    TFigure* line = AddLine(0, 0, 100, 0);
    model.RescaleToMap = rsAlways;
    // The end point moves from X = 100 to 100 * 100 / 200 = 50.
    model.SetMapScale(200); // the figures shrink by 100 / 200
    EXPECT_DOUBLE_EQ(line->Points[1].X, 50);
    model.RescaleToMap = rsNever;
    // With rsNever the scale changes from 200 to 50 but the coordinates stay as they are.
    model.SetMapScale(50);
    EXPECT_DOUBLE_EQ(line->Points[1].X, 50);
}

// The figure list: insertion clamps, take-out and put-back keep the figure,
// moving in z-order.
// Scaling or moving the whole drawing without a step leaves no stale entry
// in the index of where figures lie: each is found where it landed.
TEST_F(DrawingModel, FiguresScaledOrMovedWithTheWholeDrawingAreFoundWhereTheyLand)
{
    std::vector<TFigure*> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back(model.Line(MakingOf(model, 0, {.Pen = {1, 0, TColor(0)}, .Brush = {}}),
                                   DoublePoint(i % 10 * 100, i / 10 * 100),
                                   DoublePoint(i % 10 * 100 + 5, i / 10 * 100 + 5), false));
    // Counts the lines that a search around their own current extent fails to return; 0 means the
    // index agrees with the geometry.
    const auto missed = [&] {
        int n = 0;
        for (TFigure* line : lines) {
            TDoubleRect e;
            line->GetExtentRect(e);
            const auto& found = model.FiguresNear(e);
            n += std::find(found.begin(), found.end(), line) == found.end();
        }
        return n;
    };
    // Searching once before any change shows that the index works at the outset, so that a later
    // miss can be put down to the scaling or the move.
    ASSERT_EQ(missed(), 0);
    model.ScaleDrawing(3, 3);
    EXPECT_EQ(missed(), 0) << "after scaling";
    model.MoveAllSilent(5000, -7000);
    EXPECT_EQ(missed(), 0) << "after moving";
}

TEST_F(DrawingModel, TheFigureListInZOrder)
{
    TFigure* a = AddLine(0, 0, 1, 0, 0, "a");
    TFigure* b = AddLine(0, 0, 1, 0, 0, "b");
    auto c = TFigure::New<TrackedLine>(model.LayerAt(0), true, nullptr);
    TFigure* rawC = c.get();
    // A negative index is clamped to 0, the bottom of the z-order.
    model.InsertFigure(-4, std::move(c));
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{rawC, a, b}));

    // An index past the end is clamped too, and puts the figure last.
    EXPECT_TRUE(model.MoveFigureTo(rawC, 99));
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{a, b, rawC}));

    // The figure leaves the list but not the model, which keeps it as a held figure marked
    // Deleted, so the raw pointer stays good.
    EXPECT_TRUE(model.TakeOutFigure(a));
    EXPECT_TRUE(a->Deleted);
    EXPECT_TRUE(model.IsHeldFigure(a));
    EXPECT_EQ(model.IndexOfFigure(a), -1);
    // The index refers to the list without the figure: b and rawC are left, so index 1 places it
    // between them.
    EXPECT_TRUE(model.PutBackFigure(a, 1));
    EXPECT_FALSE(a->Deleted);
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{b, a, rawC}));
    EXPECT_FALSE(model.TakeOutFigure(nullptr));
}

// A factory's figure made selected joins the selection list and its counts
// at once (with what was selected), and the host hears of it to show it.
TEST_F(DrawingModel, FactoriesThatSelectListTheirFigureAtOnce)
{
    TFigure* before = AddLine(0, 0, 1, 0, 0, "before");
    // Setting the flag alone does not fill the selection list; RelistSelection gathers the flagged
    // figures and counts them by class.
    before->Selected = true;
    model.RelistSelection();
    struct Case {
        const char* name;
        std::function<TFigure*(bool select)> make;
        TDrawingModel::TClassCount kind;
    };
    const Case cases[] = {
        {"Line",
         [&](bool s) {
             return model.Line(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {}}), DoublePoint(0, 0),
                               DoublePoint(10, 10), s);
         },
         TDrawingModel::ccLine},
        {"Rectangle",
         [&](bool s) {
             return model.Rectangle(MakingOf(model, 0, {.Pen = {1, 0, clBlack}, .Brush = {1, clWhite}}),
                                    DoublePoint(0, 0), DoublePoint(10, 5), s);
         },
         TDrawingModel::ccRectangle},
        {"Vertex", [&](bool s) { return model.Vertex(0, 5, 5, s); }, TDrawingModel::ccVertex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, since the figures selected by earlier cases stay selected: the
        // list holds 1, 2 and then 3 figures here.
        const size_t listed = model.Selection().size();
        const int counted = model.ClassCounts[size_t(c.kind)];
        TFigure* quiet = c.make(false);
        ASSERT_NE(quiet, nullptr);
        EXPECT_FALSE(quiet->Selected);
        EXPECT_EQ(model.Selection().size(), listed);
        EXPECT_TRUE(host.MadeSelected.empty());

        TFigure* made = c.make(true);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->Selected);
        ASSERT_EQ(model.Selection().size(), listed + 1);
        // The figure selected before the factories ran keeps its place at the front, and the new
        // one is added behind it.
        EXPECT_EQ(model.Selection().front(), before);
        EXPECT_EQ(model.Selection().back(), made);
        EXPECT_EQ(model.ClassCounts[size_t(c.kind)], counted + 1);
        EXPECT_TRUE(model.SelectionActive());
        EXPECT_EQ(host.MadeSelected, std::vector<TFigure*>{made});
        // Cleared so that the next case can check that its unselected figure is not reported.
        host.MadeSelected.clear();
    }
}

TEST_F(DrawingModel, ModifyUndoRedoUndo)
{
    TFigure* line = AddLine(10, 10, 20, 10);
    // Recorded before the move, because the step has to keep the state to go back to.
    model.RecordModifyUndo(line);
    ASSERT_EQ(model.UndoStepCount(), 1);
    line->Move(5, 0);
    int before = 0, after = 0;
    model.OnBeforeUndo = [&] { ++before; };
    model.OnAfterUndo = [&] { ++after; };

    model.UnDo();
    EXPECT_DOUBLE_EQ(line->Points[0].X, 10);
    // The index counts the steps undone so far, here the only one there is.
    EXPECT_EQ(model.UndoIndex(), 1);
    model.ReDo();
    EXPECT_DOUBLE_EQ(line->Points[0].X, 15);
    model.UnDo();
    EXPECT_DOUBLE_EQ(line->Points[0].X, 10);
    // The handlers run for the two undos and not for the redo, whereas the host is asked to cancel
    // for all three.
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(host.Cancels, 3);
}

TEST_F(DrawingModel, InsertUndoHoldsTheFigureUntilTheStepGoes)
{
    TFigure* line = AddLine(0, 0, 10, 0);
    // The step is recorded when the line is already in the list; undoing it takes the line out,
    // and redoing puts the same figure back.
    model.RecordInsertUndo(line, ucNone);
    model.UnDo();
    EXPECT_EQ(model.FigureCount(), 0);
    EXPECT_EQ(*freed, 0);
    model.ReDo();
    EXPECT_EQ(model.FigureCount(), 1);
    model.UnDo();
    // A new step drops the undone one, and the figure only it held.
    model.RecordInsertUndo(AddLine(0, 5, 10, 5), ucNone);
    EXPECT_EQ(*freed, 1);
    EXPECT_EQ(model.HeldFigureCount(), 0u);
}

TEST_F(DrawingModel, UndoCountTrimsTheOldestSteps)
{
    // The limit is below the four steps recorded next, so two of them have to be dropped along the
    // way.
    model.UndoCount = 2;
    for (int i = 0; i < 4; ++i)
        model.RecordModifyUndo(AddLine(0, i, 10, i));
    EXPECT_EQ(model.UndoStepCount(), 2);
}

TEST_F(DrawingModel, CustomUndoTakesOverAndStopsRecording)
{
    std::vector<bool> calls;
    // Setting this handler switches the built-in recording off, so the modify step below is not
    // kept, and UnDo and ReDo only call the handler.
    model.OnCustomUndo = [&](bool isRedo) { calls.push_back(isRedo); };
    EXPECT_FALSE(model.RecordUndo());
    model.RecordModifyUndo(AddLine(0, 0, 1, 0));
    EXPECT_EQ(model.UndoStepCount(), 0);
    model.UnDo();
    model.ReDo();
    // The argument tells the direction: false for undo, true for redo.
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    model.OnCustomUndo = nullptr;
    EXPECT_TRUE(model.RecordUndo());
}

TEST_F(DrawingModel, ClearFiguresRecordsOneDeleteStepThatUndoes)
{
    model.NewLayer("A");
    AddLine(0, 0, 1, 0, 0);
    AddLine(0, 0, 1, 0, 1);
    AddLine(0, 0, 1, 0, 1);
    int clears = 0;
    model.OnBeforeClear = [&] { ++clears; };
    // Only the two lines on layer 1 go, and one step covers both, so a single undo brings the
    // count from 1 back to 3.
    model.ClearFigures(1, true);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(model.FigureCount(), 1);
    ASSERT_EQ(model.UndoStepCount(), 1);
    EXPECT_EQ(model.UndoStep(0)->Kind, ukDelete);
    model.UnDo();
    EXPECT_EQ(model.FigureCount(), 3);
    EXPECT_EQ(*freed, 0);

    // Without recording the figures are freed and the steps go.
    model.ClearFigures(0, false);
    // Passing 0 clears the figures of every layer and not just the base layer's: the two lines on
    // "A" go as well.
    EXPECT_EQ(model.FigureCount(), 0);
    EXPECT_EQ(model.UndoStepCount(), 0);
    EXPECT_EQ(*freed, 3);
}

TEST_F(DrawingModel, DiscardedFiguresLeaveAtOnceAndAreFreedByTheDeferredFlush)
{
    TFigure* line = AddLine(0, 0, 1, 0, 0, "gone");
    model.RecordModifyUndo(line);
    // Removing differs from taking out: ownership passes to the caller, and the undo steps give
    // the figure up too, so none of them can bring it back.
    std::unique_ptr<TFigure> out = model.RemoveFigure(line);
    ASSERT_TRUE(out);
    EXPECT_EQ(model.UndoStepCount(), 0); // the step left empty went
    model.DiscardFigure(std::move(out));
    // The host has heard twice by now that the figure is leaving, and must already have let go of
    // it before the flush frees it.
    EXPECT_EQ(host.Leaving, (std::vector<std::string>{"gone", "gone"}));
    EXPECT_EQ(*freed, 0);
    // The freeing waits for the host's flush, so code still running with the pointer after
    // DiscardFigure does not lose the figure under it.
    host.Flush();
    EXPECT_EQ(*freed, 1);
}

TEST_F(DrawingModel, GroupingUndoesToThePlacesTheMembersHad)
{
    TFigure* a = AddLine(0, 0, 10, 0, 0, "a");
    TFigure* b = AddLine(0, 5, 10, 5, 0, "b");
    TFigure* c = AddLine(0, 9, 10, 9, 0, "c");
    // Only the flags are set and RelistSelection is not called: GroupSelection finds the flagged
    // figures by itself.
    a->Selected = true;
    c->Selected = true;
    TFigure* group = model.GroupSelection();
    ASSERT_NE(dynamic_cast<TFigureGrp*>(group), nullptr);
    // The members leave the list and live on inside the group, which comes after b.
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{b, group}));
    EXPECT_EQ(static_cast<TFigureGrp*>(group)->Members.size(), 2u);

    model.UnDo();
    // The members were not neighbours, so the undo has to put each back at its own index, a at 0
    // and c at 2, with b between them.
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{a, b, c}));
    model.ReDo();
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{b, group}));
    model.UnDo();
    // A new step drops the undone group; its members stay, listed.
    model.RecordModifyUndo(b);
    EXPECT_EQ(Listed(), (std::vector<TFigure*>{a, b, c}));
    // Dropping the group must not take its former members with it, since the list owns them again
    // after the undo.
    EXPECT_EQ(*freed, 0);
    EXPECT_EQ(model.HeldFigureCount(), 0u);
}

} // namespace
} // namespace orvane::test
