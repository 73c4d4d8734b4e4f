// The drawing document: a new drawing, its notifiers and patterns, layers,
// clearing figures, the map scale and the class registry.

#include "DocumentFixture.h"

#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRegistry.h"
#include "figures/LinePattern.h"
#include "tests/support/ScriptedDialogs.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using DocumentLayers = DocumentTest;

// Pins what a document holds straight after Make, before any call changes it. The notifier
// positions checked further down are part of this contract, so adding or reordering a notifier
// means updating the list here.
TEST_F(DocumentLayers, NewDrawing)
{
    auto& d = Make();
    EXPECT_EQ(d.LayerCount(), 1);
    EXPECT_EQ(d.GetLayerName(0), "Base Layer");
    EXPECT_EQ(d.FigureCount(), 0);
    EXPECT_EQ(d.UndoCount, 24);
    EXPECT_EQ(d.MapScale(), 50);
    EXPECT_TRUE(d.RecordUndo());
    EXPECT_TRUE(d.AutoRefresh());
    EXPECT_EQ(d.DefaultBrushColor(), clYellow);
    EXPECT_EQ(d.DefaultBrushStyle(), bsClear);
    EXPECT_DOUBLE_EQ(d.DefaultTextHeight(), 8.0);
    EXPECT_EQ(d.DetailScale(), 100);
    EXPECT_EQ(TQVDrawing::GetVersion(), 300);
    EXPECT_EQ(TQVDrawing::GetBuildNumber(), 1000);

    // 1 notifier of the panel, 15 of the view, then the document's 27.
    ASSERT_EQ(d.PropertyEngineCount(), 43u);
    // In order of position, not of number: the loop compares entry i with the notifier at 16 + i,
    // so two swapped ids fail even though both exist.
    const std::vector<int32_t> ids = {95, 94, 97, 96, 92, 93, 91, 98, 126, 125, 28, 29, 30, 31,
                                      128, 56, 50, 51, 104, 52, 174, 175, 176, 177, 178, 179, 185};
    // The offset 16 skips the panel's 1 and the view's 15. The last i is 26, which gives position
    // 42, the end of the 43 asserted above; without that assertion a shorter list would be read
    // past its end.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(d.PropertyEngineAt(16 + i)->Id(), ids[i]) << i;
    // From here on the notifiers are found by id, so these value checks do not depend on the
    // positions tested above.
    auto engine = [&](int32_t id) { return d.PropertyEngine(id); };
    EXPECT_EQ(engine(95)->IntValue(), bsClear);
    EXPECT_EQ(engine(94)->IntValue(), psSolid);
    EXPECT_EQ(engine(97)->IntValue(), 0); // pen width 1, less one
    EXPECT_EQ(engine(93)->IntValue(), int32_t(clYellow));
    EXPECT_EQ(engine(92)->IntValue(), int32_t(clBlack));
    EXPECT_EQ(engine(98)->Text(), d.Font().Name);
    EXPECT_DOUBLE_EQ(engine(126)->FloatValue(), 8.0);
    EXPECT_EQ(engine(125)->IntValue(), 1); // the default charset is index 1
    // The handle is checked from both sides: the notifier reports it as a number, and the registry
    // leads from that same number back to this very document.
    EXPECT_EQ(engine(128)->IntValue(), int32_t(d.UserHandle()));
    EXPECT_EQ(HandleRegistry::Find<TQVDrawing>(d.UserHandle()), &d);
    EXPECT_EQ(engine(185)->IntValue(), rmPage);
}

TEST_F(DocumentLayers, SixPenPatterns)
{
    auto& d = Make();
    struct Expected {
        const char* name;
        double length, gap;
        size_t segments, objects;
    } expected[] = {{"Zig Zag", 4.0, 0, 2, 0}, {"Flower", 3.0, 0, 1, 0},  {"Sinus", 6.0, 0, 2, 0},
                    {"Buttons", 3.0, 0.5, 0, 1}, {"Square", 3.0, 0.5, 0, 1}, {"MiniSinus", 3.0, 0, 2, 0}};
    // Asserted rather than expected, because the loop below dereferences a pattern for each of the
    // six indices.
    ASSERT_EQ(d.Model().GetPenPatternCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const TPattern* p = d.Model().GetPenPattern(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Name, expected[i].name);
        EXPECT_DOUBLE_EQ(p->UnitLength, expected[i].length);
        EXPECT_DOUBLE_EQ(p->Gap, expected[i].gap);
        ASSERT_TRUE(p->Vector);
        EXPECT_EQ(p->Vector->Segments.size(), expected[i].segments) << p->Name;
        EXPECT_EQ(p->Vector->Objects.size(), expected[i].objects) << p->Name;
    }
    // Both ends of the range are probed: 6 is one past the last pattern and -1 lies before the
    // first. Either gives null, not a neighbour.
    EXPECT_EQ(d.Model().GetPenPattern(6), nullptr);
    EXPECT_EQ(d.Model().GetPenPattern(-1), nullptr);
    // Index 2 is "Sinus". Its second and last segment ends at x = 6, which is its unit length of
    // 6.0, and at y = 0.
    EXPECT_EQ(d.Model().GetPenPattern(2)->Vector->Segments[1].EndPoint, DoublePoint(6, 0));
    EXPECT_EQ(d.Model().GetBrushPatternCount(), 0);
    EXPECT_EQ(d.Model().GetBrushPattern(0), nullptr);
}

TEST_F(DocumentLayers, RegisteringAClassTwiceKeepsOneEntry)
{
    auto& d = Make();
    // The count is taken from the registry as it stands after Make and not written as a number,
    // since the registry is reached without a document and may hold any number of classes. TLine
    // is already in it, so neither registration below may add an entry.
    const int count = FigureClassCount();
    EXPECT_NE(FindFigureClass("TLine"), nullptr);
    d.RegisterFigureClass(TLine::Class());
    d.RegisterFigureClass(TLine::Class());
    EXPECT_EQ(FigureClassCount(), count);
}

TEST_F(DocumentLayers, NewLayerNamesAndInitEvent)
{
    auto& d = Make();
    std::vector<TLayer*> initialised;
    d.OnLayerInitData = [&](QObject*, TLayer* layer) { initialised.push_back(layer); };
    // Cleared here so that the flag found set below can come from NewLayer alone. The settings
    // count is compared with its value before the call for the same reason.
    d.Updated = false;
    const int settings = d.Settings;
    // The result is the index of the new layer, 1 above the base layer. The name is cut to its
    // first 20 characters, which ends it in the middle of "name", and the cut name is the one
    // lookups need.
    EXPECT_EQ(d.NewLayer("A very long layer name beyond twenty"), 1);
    EXPECT_EQ(d.GetLayerName(1), "A very long layer na");
    ASSERT_EQ(initialised.size(), 1u);
    EXPECT_EQ(initialised[0], d.LayerAt(1));
    EXPECT_EQ(d.LayerAt(1)->Engine, &d.Engine());
    EXPECT_TRUE(d.Updated);
    EXPECT_GT(d.Settings, settings);
    EXPECT_EQ(d.GetLayerNbr("A very long layer na"), 1);
    // Names are compared with case: a small first letter is enough to miss, and a miss is -1.
    EXPECT_EQ(d.GetLayerNbr("a very long layer na"), -1);
    // Index 5 is out of range with two layers. Each getter answers with an empty value of its own
    // type instead of failing.
    EXPECT_EQ(d.GetLayerName(5), "");
    EXPECT_EQ(d.GetLayerHandle(5), nullptr);
    EXPECT_EQ(d.GetLayerInfo(5).Name, "");
}

TEST_F(DocumentLayers, DeletingTheBaseLayerOrAnUnknownNameChangesNothing)
{
    auto& d = Make();
    d.NewLayer("One");
    AddLine(0, 0, 10, 10, 1);
    // NewLayer has set the flag, so it must be cleared before the refused deletions can show that
    // they leave it alone.
    d.Updated = false;
    EXPECT_FALSE(d.DeleteLayerWithNbr(0));
    // The layers are 0 and 1, so 2 is the first index out of range.
    EXPECT_FALSE(d.DeleteLayerWithNbr(2));
    EXPECT_FALSE(d.DeleteLayerWithNbr(-1));
    EXPECT_FALSE(d.DeleteLayer("Two"));
    EXPECT_EQ(d.LayerCount(), 2);
    EXPECT_EQ(d.FigureCount(), 1);
    EXPECT_FALSE(d.Updated);
}

TEST_F(DocumentLayers, DeletingALayerFreesItsFiguresAndKeepsTheCurrentLayer)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    d.NewLayer("Three");
    TLine* keep = AddLine(0, 0, 10, 10, 2);
    // Appended without an undo step, so nothing holds these two lines once their layer goes, and
    // they are freed during the deletion itself.
    AddTracked(0, 0, 5, 5, 1);
    AddTracked(0, 5, 5, 5, 1);
    int afterDelete = 0;
    d.OnAfterDelete = [&](QObject*) { ++afterDelete; };
    // Layer "Three" is current at index 3. Deleting "One" moves it down to index 2, so the check
    // below compares layer objects; comparing the index with 3 would fail although the right layer
    // is still current.
    d.SetCurrentLayer(3);
    TLayer* three = d.LayerAt(3);
    EXPECT_TRUE(d.DeleteLayer("One"));
    EXPECT_EQ(*freed, 2);
    // The event comes once for each deleted figure, two here, not once for the layer.
    EXPECT_EQ(afterDelete, 2);
    EXPECT_EQ(d.FigureCount(), 1);
    EXPECT_EQ(d.FigureAt(0), keep);
    EXPECT_EQ(d.LayerCount(), 3);
    EXPECT_EQ(d.LayerAt(d.ActiveLayer()), three);
    // Deleting the current layer makes the base layer current.
    EXPECT_TRUE(d.DeleteLayerWithNbr(2));
    EXPECT_EQ(d.ActiveLayer(), 0);
    // "Two" is the one user layer left and carries the line kept so far, so the figure count falls
    // to 0 with it. The pointer to that line must not be used after this.
    d.DeleteAllUserLayers();
    EXPECT_EQ(d.LayerCount(), 1);
    EXPECT_EQ(d.FigureCount(), 0);
}

TEST_F(DocumentLayers, LayerModes)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    d.NewLayer("Three");
    d.HideLayer(2);
    d.GrayLayer(2);
    EXPECT_EQ(d.LayerAt(2)->Mode, lmHidden); // a hidden layer stays hidden
    d.GrayLayer(1);
    EXPECT_TRUE(d.GetLayerGrayed(1));
    // Grayed still counts as visible; the two getters are not opposites.
    EXPECT_TRUE(d.GetLayerVisible(1));
    // The named layer becomes visible even though it was hidden, and the three others, all shown
    // until now, turn gray.
    d.ExGrayLayer(2);
    EXPECT_EQ(d.LayerAt(0)->Mode, lmGrayed);
    EXPECT_EQ(d.LayerAt(1)->Mode, lmGrayed);
    EXPECT_EQ(d.LayerAt(2)->Mode, lmVisible);
    EXPECT_EQ(d.LayerAt(3)->Mode, lmGrayed);
    // Layer 3 was gray and is now hidden. Graying all but layer 1 then passes over it, as
    // GrayLayer did with a hidden layer, so the call cannot bring a hidden layer back on screen.
    d.HideLayer(3);
    d.ExGrayLayer(1);
    EXPECT_EQ(d.LayerAt(3)->Mode, lmHidden);
    EXPECT_EQ(d.LayerAt(1)->Mode, lmVisible);
    // Layer 0 was grayed above, so this also shows that being the one layer left visible clears
    // the gray, as the layer info confirms.
    d.ExHideLayer(0);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(d.GetLayerVisible(i));
    EXPECT_TRUE(d.GetLayerVisible(0));
    const TLayerInfo info = d.GetLayerInfo(0);
    EXPECT_EQ(info.Name, "Base Layer");
    EXPECT_TRUE(info.Visible);
    EXPECT_FALSE(info.Grayed);
    d.ShowAllLayers();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.LayerAt(i)->Mode, lmVisible);
    d.HideAllLayers();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.LayerAt(i)->Mode, lmHidden);
    d.ShowLayer(9); // out of range: ignored
    d.ShowLayer(2);
    EXPECT_EQ(d.LayerAt(2)->Mode, lmVisible);
}

TEST_F(DocumentLayers, HidingALayerDeselectsItsFigures)
{
    auto& d = Make();
    d.NewLayer("One");
    TLine* base = AddLine(0, 0, 10, 10, 0);
    TLine* one = AddLine(0, 0, 10, 10, 1);
    // Both lines are selected first, so the difference below comes from the hiding: the line on
    // the hidden layer drops out, while the one on the base keeps the selection active.
    d.SelectAll(0);
    d.HideLayer(1);
    EXPECT_FALSE(one->Selected);
    EXPECT_TRUE(base->Selected);
    EXPECT_TRUE(d.SelectionActive());
}

TEST_F(DocumentLayers, MergeVisibleLayersWithTheBaseHidden)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    d.NewLayer("Three");
    TLine* onBase = AddLine(0, 0, 1, 1, 0);
    TLine* onOne = AddLine(0, 0, 1, 1, 1);
    TLine* onTwo = AddLine(0, 0, 1, 1, 2);
    TLine* onThree = AddLine(0, 0, 1, 1, 3);
    d.HideLayer(0);
    d.HideLayer(3);
    // The layer objects are kept because the merge shifts indices: "Three" moves from 3 to 2 when
    // "Two" goes.
    TLayer* base = d.LayerAt(0);
    TLayer* one = d.LayerAt(1);
    TLayer* three = d.LayerAt(3);
    d.SetCurrentLayer(2);
    // The target is the lowest visible layer. With the base and "Three" hidden, "Two" is merged
    // into "One", and figures on the hidden layers stay where they are.
    d.MergeVisibleLayers();
    ASSERT_EQ(d.LayerCount(), 3);
    EXPECT_EQ(d.LayerAt(0), base);
    EXPECT_EQ(d.LayerAt(1), one);
    EXPECT_EQ(d.LayerAt(2), three);
    EXPECT_EQ(onBase->Layer, base);
    EXPECT_EQ(onOne->Layer, one);
    EXPECT_EQ(onTwo->Layer, one);
    EXPECT_EQ(onThree->Layer, three);
    EXPECT_EQ(d.ActiveLayer(), 0); // the current layer went
    // Every layer hidden: nothing happens.
    d.HideAllLayers();
    d.MergeVisibleLayers();
    EXPECT_EQ(d.LayerCount(), 3);
    // Unlike the merge of visible layers, this one ignores the modes: all three layers are hidden,
    // and everything still ends on the base.
    d.MergeAllLayers();
    EXPECT_EQ(d.LayerCount(), 1);
    for (TFigure* f : Figures())
        EXPECT_EQ(f->Layer, base);
}

TEST_F(DocumentLayers, MapScaleBelowOneIsOne)
{
    auto& d = Make();
    int changed = 0;
    d.OnMapScaleChanged = [&](QObject*) { ++changed; };
    struct Case {
        int value, stored;
    } cases[] = {{0, 1}, {-5, 1}, {75, 75}, {1, 1}, {INT32_MIN, 1}};
    for (const Case& c : cases) {
        d.SetMapScale(c.value);
        EXPECT_EQ(d.MapScale(), c.stored) << c.value;
        EXPECT_EQ(d.RulerMapScale, c.stored);
    }
    // Five calls give five events, although the second, -5, stores the 1 that 0 had already
    // stored. The event tells of a call, not of a different value.
    EXPECT_EQ(changed, 5);
}

TEST_F(DocumentLayers, MapScaleRescalesAsAsked)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 20, 30);
    d.RescaleToMap = rsAlways;
    // The factor is old scale over new, 50 / 100 = 0.5. X runs 10 to 20, so the left end stays and
    // 20 becomes 15. Y grows downwards, so the lower edge is 30, which stays, and 10 becomes 20.
    d.SetMapScale(100); // 50 -> 100: half the size about the lower left corner
    EXPECT_NEAR(line->GetPointAt(1).X, 10, 1e-9);
    EXPECT_NEAR(line->GetPointAt(2).X, 15, 1e-9);
    EXPECT_NEAR(line->GetPointAt(2).Y, 30, 1e-9);
    EXPECT_NEAR(line->GetPointAt(1).Y, 20, 1e-9);

    auto dialogs = std::make_unique<TScriptedDialogs>();
    // The plain pointer is taken before the move, since the guard owns the dialogs afterwards.
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));
    d.RescaleToMap = rsAskUser;
    script->AnswerMessage(IDNO);
    // Answering No keeps the figures as they are, but the new scale is still stored. The next
    // change relies on that: 50 / 25 = 2 takes the end from 15 to 20, while a scale left at 100
    // would give a factor of 4 and an end at 30.
    d.SetMapScale(50);
    EXPECT_NEAR(line->GetPointAt(2).X, 15, 1e-9);
    ASSERT_EQ(script->Calls().size(), 1u);
    EXPECT_EQ(script->Calls()[0].Text, "Quarvel will Rescale the drawing according to MapScale change.");
    script->AnswerMessage(IDYES);
    d.SetMapScale(25);
    EXPECT_NEAR(line->GetPointAt(2).X, 20, 1e-9);
    d.RescaleToMap = rsNever;
    d.SetMapScale(-5); // never mirrors the drawing
    EXPECT_NEAR(line->GetPointAt(2).X, 20, 1e-9);
    // The rsNever change must have raised no question either; an extra dialog would be counted
    // here.
    EXPECT_EQ(script->Unexpected(), 0);
}

TEST_F(DocumentLayers, ClearFiguresWithCustomUndoFreesThemAndEmptiesTheList)
{
    auto& d = Make();
    AddTracked(0, 0, 10, 10);
    // One line is named by an insert step and the other by none, so the clearing has to free both
    // kinds. The step is recorded before the custom undo handler is set, because the handler turns
    // the document's own recording off.
    d.RecordInsertUndo(AddTracked(0, 5, 10, 5), 0);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    int custom = 0;
    d.OnCustomUndo = [&](QObject*, bool) { ++custom; };
    EXPECT_FALSE(d.RecordUndo());
    int cleared = 0;
    d.OnBeforeClear = [&](QObject*) { ++cleared; };
    d.Guides.push_back(std::make_unique<TGuideLine>(1, 20.0));
    d.ClearFigures(0, true);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(*freed, 2);
    EXPECT_EQ(d.FigureCount(), 0);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
    EXPECT_TRUE(d.Guides.empty());
    // Clearing empties the undo list without calling the custom undo handler.
    EXPECT_EQ(custom, 0);
}

TEST_F(DocumentLayers, ClearFiguresOfOneLayerRecordsOneDeleteStep)
{
    auto& d = Make();
    d.NewLayer("One");
    TLine* a = AddLine(0, 0, 1, 1, 1);
    TLine* b = AddLine(0, 0, 1, 1, 0);
    TLine* c = AddLine(0, 0, 1, 1, 1);
    int cleared = 0;
    d.OnBeforeClear = [&](QObject*) { ++cleared; };
    d.ClearFigures(5, true); // out of range: only the event
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(d.FigureCount(), 3);
    d.ClearFigures(1, true);
    EXPECT_EQ(Figures(), std::vector<TFigure*>{b});
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    const TUndoAction* step = d.Model().UndoStep(0);
    EXPECT_EQ(step->Kind, ukDelete);
    EXPECT_EQ(step->Items, (std::vector<TFigure*>{c, a})); // from the top down
    EXPECT_TRUE(a->Deleted && c->Deleted);
    // One reference, from the delete step: that is what keeps the line alive while it is out of
    // the drawing.
    EXPECT_EQ(a->UndoRefs, 1);
    d.UnDo();
    // The lines return to their old places in the z-order, a and c on either side of b, not on
    // top.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b, c}));
    // Clearing an empty layer still records a (empty) step.
    d.ClearFigures(1, true);
    d.ClearFigures(1, true);
    // Two steps and not three: the undone deletion gave way to the first of these clearings. Step
    // 0 is the newest, which is why the empty one is found there.
    EXPECT_EQ(d.Model().UndoStepCount(), 2);
    EXPECT_TRUE(d.Model().UndoStep(0)->Items.empty());
}

TEST_F(DocumentLayers, DeletedLayersHandTheirHeldFiguresToTheBase)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    TrackedLine* held = AddTracked(0, 0, 10, 10, 2);
    TrackedLine* restyled = AddTracked(0, 0, 10, 10, 1);
    // A modify step of a figure on layer 1, then the figures of layer 2 cleared (recorded).
    d.RecordModifyUndo(restyled);
    // Changed after the step was recorded, so the step stands for the old width.
    restyled->PenWidth = 5;
    d.ClearFigures(2, true);
    EXPECT_TRUE(d.Model().IsHeldFigure(held));
    // Deleting layer 2 leaves the held figure on the base layer; deleting
    // layer 1 frees the restyled figure and its step.
    EXPECT_TRUE(d.DeleteLayerWithNbr(2));
    // The held line was out of the drawing when its layer went, yet its layer pointer must move
    // on, or undoing the clearing would bring it back on a layer that is gone.
    EXPECT_EQ(held->Layer, d.LayerAt(0));
    EXPECT_TRUE(d.DeleteLayerWithNbr(1));
    // Both tracked lines share one counter, so 1 says that one was freed but not which. The undo
    // below settles it by bringing the held line back.
    EXPECT_EQ(*freed, 1);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_EQ(d.Model().UndoStep(0)->Kind, ukDelete);
    d.UnDo();
    EXPECT_EQ(Figures(), std::vector<TFigure*>{held});
    EXPECT_EQ(held->Layer, d.LayerAt(0));
    d.UnDo(); // nothing left
    d.ReDo();
    EXPECT_EQ(d.FigureCount(), 0);
}

TEST_F(DocumentLayers, MergesHandHeldFiguresToTheTarget)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    TLine* onTwo = AddLine(0, 0, 10, 10, 2);
    TLine* onOne = AddLine(0, 0, 10, 10, 1);
    d.ClearFigures(2, true); // held by a delete step
    d.HideLayer(0);
    // The base is hidden, so "One" is the lowest visible layer. The line on "Two" is in no figure
    // list at this moment, but it has to follow its layer all the same.
    d.MergeVisibleLayers(); // into layer One
    ASSERT_EQ(d.LayerCount(), 2);
    EXPECT_EQ(onTwo->Layer, d.LayerAt(1));
    EXPECT_EQ(onOne->Layer, d.LayerAt(1));
    d.UnDo();
    EXPECT_EQ(d.FigureCount(), 2);
    // Takes the line out again, so that the second merge also meets it as a held figure.
    d.ReDo();
    d.MergeAllLayers();
    EXPECT_EQ(onTwo->Layer, d.LayerAt(0)); // held again, and on the base layer
    d.UnDo();
    EXPECT_EQ(onTwo->Layer, d.LayerAt(0));
}

TEST_F(DocumentLayers, AModifyStepKeepsTheLayerObjectWhenLayersBelowGo)
{
    auto& d = Make();
    d.NewLayer("One");
    d.NewLayer("Two");
    TLine* line = AddLine(0, 0, 10, 10, 2);
    TLayer* two = d.LayerAt(2);
    d.RecordModifyUndo(line);
    line->PenWidth = 4;
    // Layer "Two" drops from index 2 to 1 here. A step that remembered the index would now point
    // past the last layer, so undo and redo must go by the layer object.
    EXPECT_TRUE(d.DeleteLayerWithNbr(1));
    d.UnDo();
    EXPECT_EQ(line->PenWidth, 1);
    EXPECT_EQ(line->Layer, two);
    d.ReDo();
    EXPECT_EQ(line->PenWidth, 4);
    EXPECT_EQ(line->Layer, two);
}

// Figures inside others (members of nested groups, the members of a group
// an undo step holds, a picture's clip figure, the members a group's undo
// record names) go with their layer as listed figures do, whichever way the
// layer goes, and every undo step after brings them back on a layer the
// drawing has: the right one.
TEST_F(DocumentLayers, LayersThatGoTakeTheFiguresInsideOthersWithThem)
{
    struct Case {
        const char* Name;
        // The way the layers go; everything before and after it is the same for all cases.
        std::function<void(TestDrawing&)> Remove;
        // The layer each of Base, One, Two and Three ends as.
        std::map<std::string, std::string> Becomes;
    };
    const std::vector<Case> cases = {
        {"delete layer Two", [](TestDrawing& d) { d.DeleteLayerWithNbr(2); },
         {{"Base Layer", "Base Layer"}, {"One", "One"}, {"Two", "Base Layer"}, {"Three", "Three"}}},
        {"merge all", [](TestDrawing& d) { d.MergeAllLayers(); },
         {{"Base Layer", "Base Layer"}, {"One", "Base Layer"}, {"Two", "Base Layer"}, {"Three", "Base Layer"}}},
        {"merge visible, Three hidden",
         [](TestDrawing& d) {
             d.HideLayer(3);
             d.MergeVisibleLayers();
             // Looked up by name because "Three" has moved from index 3 to 1, the two layers below
             // it having been merged away.
             d.ShowLayer(d.GetLayerNbr("Three"));
         },
         {{"Base Layer", "Base Layer"}, {"One", "Base Layer"}, {"Two", "Base Layer"}, {"Three", "Three"}}},
        {"delete all user layers", [](TestDrawing& d) { d.DeleteAllUserLayers(); },
         {{"Base Layer", "Base Layer"}, {"One", "Base Layer"}, {"Two", "Base Layer"}, {"Three", "Base Layer"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new document for each case; the one before is destroyed with its figures, so no
        // pointer may be carried from case to case.
        auto& d = Make();
        d.NewLayer("One");
        d.NewLayer("Two");
        d.NewLayer("Three");
        // G holds a (base) and H; H holds b (Two) and c (Three). K holds e
        // (base) and d (One) and is deleted: an undo step holds it. A picture
        // on the base layer is clipped to a rectangle on Two.
        TLine* a = AddLine(0, 0, 10, 0, 0);
        TLine* b = AddLine(0, 5, 10, 5, 2);
        TLine* cc = AddLine(0, 10, 10, 10, 3);
        TLine* e = AddLine(20, 0, 30, 0, 0);
        TLine* dd = AddLine(20, 5, 30, 5, 1);
        TBitmap bitmap;
        bitmap.SetSize(20, 20);
        TBMPObject* picture = AddPicture(bitmap, 40, 40);
        TFigure* box = d.Rectangle(2, 42, 42, 48, 48, 1, 0, clBlack, 0, clWhite, false);
        // Starts the undo list afresh, so that the six steps counted below are exactly the ones
        // made from here on.
        d.ClearUndoList();
        // Deselects first, so that a group gets just the figures named. GroupSelection works on
        // whatever is selected.
        const auto group = [&](std::vector<TFigure*> figures) {
            d.DeselectAll(0);
            for (TFigure* f : figures)
                d.SelectFigure(f);
            return d.GroupSelection();
        };
        // A group is on its lowest member's layer.
        TFigure* h = group({b, cc});
        TFigure* g = group({a, h});
        d.DeselectAll(0);
        d.SelectFigure(picture);
        d.SelectFigure(box);
        d.ClipSelBitmapToSelFigure();
        ASSERT_EQ(picture->ClipFigure.get(), box);
        TFigure* k = group({e, dd});
        const std::map<TFigure*, std::string> was = {
            {a, "Base Layer"}, {b, "Two"}, {cc, "Three"}, {h, "Two"},   {g, "Base Layer"},       {e, "Base Layer"},
            {dd, "One"},       {k, "Base Layer"},         {box, "Two"}, {picture, "Base Layer"}};
        d.DeselectAll(0);
        d.SelectFigure(k);
        // Removed with recording on, so a step now holds K, and its members can be reached only
        // through it.
        d.Model().RemoveSelection();
        ASSERT_TRUE(d.Model().IsHeldFigure(k));
        d.RecordModifyUndo(g);
        g->Move(5, 5);
        const int steps = d.Model().UndoStepCount();
        // Grouping H, grouping G, clipping, grouping K, deleting K, and moving G. The loop below
        // undoes them in the reverse order.
        ASSERT_EQ(steps, 6);

        c.Remove(d);
        const auto layerName = [&](const TFigure* f) {
            // Searches the drawing's layers for the figure's layer object, so a pointer to a layer
            // that is gone is reported as text instead of being followed.
            const int index = d.Model().IndexOfLayer(f->Layer);
            return index < 0 ? std::string("a layer the drawing does not have") : d.GetLayerName(index);
        };
        const auto expectLayers = [&](const std::string& when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(d.Model().CheckFigureReferences(), "");
            // Checks all ten figures at each stage, listed or not. Groups whose grouping has been
            // undone are read here too, which works because the undone steps keep them for a redo.
            for (const auto& [figure, layer] : was)
                EXPECT_EQ(layerName(figure), c.Becomes.at(layer)) << figure->Name;
        };
        expectLayers("removed");
        d.Refresh();
        // Undone one step after another: the move, the deletion, the
        // grouping of K, the clipping, the groupings of G and H.
        for (int i = 0; i < steps; ++i) {
            d.UnDo();
            d.Refresh();
            expectLayers("undone " + std::to_string(i + 1));
        }
        // The five lines, the picture and the rectangle. All three groups are dissolved, and the
        // rectangle, no longer the picture's clip figure, is listed again.
        EXPECT_EQ(d.FigureCount(), 7);
        EXPECT_EQ(picture->ClipFigure, nullptr);
    }
}

} // namespace
} // namespace orvane::test
