// The drawing document's undo and redo: each kind recorded, undone, redone
// and undone again; the limit; chains; custom undo; and the lifetime of the
// figures that steps hold.

#include "DocumentFixture.h"

#include "figures/BMPObject.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/FigureRecord.h"
#include "figures/Polyline.h"

#include <memory>
#include <vector>

namespace orvane::test {
namespace {

using DocumentUndo = DocumentTest;
using Figs = std::vector<TFigure*>;

// A delete step of the figures, taken out from the top of the z-order down.
void recordDelete(TQVDrawing& d, const Figs& figures, int32_t chain = ucNone)
{
    auto step = std::make_unique<TUndoAction>(ukDelete);
    for (int i = d.FigureCount() - 1; i >= 0; --i) {
        TFigure* f = d.FigureAt(i);
        if (std::find(figures.begin(), figures.end(), f) == figures.end())
            continue;
        d.Model().TakeOutFigure(f);
        ++f->UndoRefs;
        step->Items.push_back(f);
    }
    step->Chain = chain;
    d.AddUndoAction(std::move(step));
}

TEST_F(DocumentUndo, NothingToUndoOrRedoRaisesNothing)
{
    auto& d = Make();
    int events = 0;
    d.OnBeforeUndo = [&](QObject*) { ++events; };
    d.OnAfterUndo = [&](QObject*) { ++events; };
    d.UnDo();
    d.ReDo();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(d.Cancels, 2);
    EXPECT_EQ(d.UndoIndex(), 0);
}

TEST_F(DocumentUndo, ModifySnapshotsLazily)
{
    auto& d = Make();
    TLine* line = AddLine(10, 10, 20, 10);
    d.RecordModifyUndo(line);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_TRUE(d.Model().UndoStep(0)->New.empty());
    line->Move(5, 0);
    line->PenWidth = 3;
    int before = 0, after = 0;
    d.OnBeforeUndo = [&](QObject*) { ++before; };
    d.OnAfterUndo = [&](QObject*) { ++after; };
    d.UnDo();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(d.Model().UndoStep(0)->New.size(), 1u); // the state after the change, taken now
    EXPECT_EQ(line->GetPointAt(1), DoublePoint(10, 10));
    EXPECT_EQ(line->PenWidth, 1);
    d.ReDo();
    EXPECT_EQ(before, 1); // redo raises no undo events
    EXPECT_EQ(line->GetPointAt(1), DoublePoint(15, 10));
    EXPECT_EQ(line->PenWidth, 3);
    d.UnDo();
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(20, 10));
    EXPECT_EQ(d.FigureAt(0), line);
}

TEST_F(DocumentUndo, ModifyOfTheSelectionTakesGluedLines)
{
    auto& d = Make();
    TLine* box = AddLine(0, 0, 10, 0);
    TLine* glued = AddLine(10, 0, 20, 20);
    glued->SetJoin1(box);
    d.SelectFigure(box);
    d.RecordModifyUndo(nullptr);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_EQ(d.Model().UndoStep(0)->Items, (Figs{box, glued}));
    EXPECT_EQ(d.Model().UndoStep(0)->Old.size(), 2u);
    d.DeselectAll(0);
    d.RecordModifyUndo(nullptr); // nothing selected: no step
    EXPECT_EQ(d.Model().UndoStepCount(), 1);
}

TEST_F(DocumentUndo, InsertRecordUndoRedoUndo)
{
    auto& d = Make();
    TLine* first = AddLine(0, 0, 10, 0);
    TLine* added = AddLine(0, 10, 10, 10);
    d.RecordInsertUndo(added, ucNone);
    EXPECT_EQ(added->UndoRefs, 1);
    d.UnDo();
    EXPECT_EQ(Figures(), Figs{first});
    EXPECT_TRUE(added->Deleted);
    EXPECT_TRUE(d.Model().IsHeldFigure(added));
    d.ReDo();
    EXPECT_EQ(Figures(), (Figs{first, added}));
    EXPECT_FALSE(added->Deleted);
    EXPECT_TRUE(added->Selected);
    d.UnDo();
    EXPECT_EQ(Figures(), Figs{first});
    EXPECT_FALSE(added->Selected);
    EXPECT_EQ(d.ModPointCount(), 0u);
}

TEST_F(DocumentUndo, DeleteAtOneAndThreeComesBackThere)
{
    auto& d = Make();
    for (int i = 0; i < 5; ++i)
        AddLine(0, i * 10, 10, i * 10);
    const Figs all = Figures();
    recordDelete(d, {all[1], all[3]});
    EXPECT_EQ(Figures(), (Figs{all[0], all[2], all[4]}));
    EXPECT_EQ(all[3]->StoredIndex, 3);
    EXPECT_EQ(all[1]->StoredIndex, 1);
    d.UnDo();
    EXPECT_EQ(Figures(), all);
    EXPECT_TRUE(all[1]->Selected && all[3]->Selected);
    d.ReDo();
    EXPECT_EQ(Figures(), (Figs{all[0], all[2], all[4]}));
    d.UnDo();
    EXPECT_EQ(Figures(), all);
}

TEST_F(DocumentUndo, ReorderRecordUndoRedoUndo)
{
    auto& d = Make();
    for (int i = 0; i < 4; ++i)
        AddLine(0, i * 10, 10, i * 10);
    const Figs all = Figures();
    // Figure 0 brought to the front.
    auto step = std::make_unique<TUndoAction>(ukReorder);
    step->Items.push_back(all[0]);
    step->Old.push_back(int32_t(0));
    step->New.push_back(int32_t(3));
    d.AddUndoAction(std::move(step));
    d.ReDo(); // nothing undone yet: nothing to redo
    EXPECT_EQ(Figures(), all);
    d.UnDo();
    EXPECT_EQ(Figures(), all);
    d.ReDo();
    EXPECT_EQ(Figures(), (Figs{all[1], all[2], all[3], all[0]}));
    d.UnDo();
    EXPECT_EQ(Figures(), all);
}

TEST_F(DocumentUndo, ReplaceRecordUndoRedoUndo)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* old = AddLine(0, 10, 10, 10);
    TLine* c = AddLine(0, 20, 10, 20);
    // Old replaced by a new figure appended on top.
    d.Model().TakeOutFigure(old);
    ++old->UndoRefs;
    TLine* made = AddLine(0, 30, 10, 30);
    ++made->UndoRefs;
    auto step = std::make_unique<TUndoAction>(ukReplace);
    step->Items.push_back(made);
    step->Old.push_back(static_cast<TFigure*>(old));
    d.AddUndoAction(std::move(step));
    d.UnDo();
    EXPECT_EQ(Figures(), (Figs{a, old, c}));
    EXPECT_TRUE(d.Model().IsHeldFigure(made));
    d.ReDo();
    EXPECT_EQ(Figures(), (Figs{a, c, made}));
    d.UnDo();
    EXPECT_EQ(Figures(), (Figs{a, old, c}));
    // Clearing the list frees the new figure, which is out of the drawing.
    d.ClearUndoList();
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
    EXPECT_EQ(d.FigureCount(), 3);
}

TEST_F(DocumentUndo, ClipAndUnclipOfABitmap)
{
    auto& d = Make();
    TBitmap picture(8, 8);
    TBMPObject* bmp = AddPicture(picture, 10, 50);
    TLine* clip = AddLine(10, 40, 20, 50);
    // Clip: the figure leaves the list for the bitmap.
    d.Model().RemoveFigure(clip).release();
    bmp->AttachClipFigure(std::unique_ptr<TFigure>(clip));
    auto step = std::make_unique<TUndoAction>(ukClip);
    step->Items.push_back(bmp);
    step->Old.push_back(static_cast<TFigure*>(clip));
    d.AddUndoAction(std::move(step));
    d.UnDo();
    EXPECT_EQ(bmp->ClipFigure, nullptr);
    EXPECT_EQ(Figures(), (Figs{bmp, clip}));
    EXPECT_TRUE(clip->Selected);
    d.ReDo();
    EXPECT_EQ(bmp->ClipFigure.get(), clip);
    EXPECT_EQ(Figures(), Figs{bmp});
    d.UnDo();
    EXPECT_EQ(Figures(), (Figs{bmp, clip}));
    d.ReDo();
    // Freeing the bitmap frees its clip figure; the step that named both goes.
    d.Model().FreeFigure(bmp);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    EXPECT_EQ(d.FigureCount(), 0);
}

TEST_F(DocumentUndo, UndoCountTrimsTheOldest)
{
    auto& d = Make();
    d.UndoCount = 2;
    for (int i = 0; i < 3; ++i)
        d.RecordInsertUndo(AddTracked(0, i, 10, i), ucNone);
    EXPECT_EQ(d.Model().UndoStepCount(), 2);
    EXPECT_EQ(d.FigureCount(), 3);
    EXPECT_EQ(d.FigureAt(0)->UndoRefs, 0);
    EXPECT_EQ(*freed, 0); // trimmed steps free nothing that is in the drawing
    d.UndoCount = 0;
    for (int i = 0; i < 30; ++i)
        d.RecordInsertUndo(AddTracked(0, i, 10, i), ucNone);
    EXPECT_EQ(d.Model().UndoStepCount(), 32);
}

TEST_F(DocumentUndo, ANewStepDropsTheUndoneSteps)
{
    auto& d = Make();
    TrackedLine* a = AddTracked(0, 0, 10, 0);
    d.RecordInsertUndo(a, ucNone);
    TrackedLine* b = AddTracked(0, 10, 10, 10);
    d.RecordInsertUndo(b, ucNone);
    d.UnDo();
    d.UnDo();
    EXPECT_EQ(d.UndoIndex(), 2);
    EXPECT_EQ(d.FigureCount(), 0);
    TLine* c = AddLine(0, 20, 10, 20);
    d.RecordInsertUndo(c, ucNone);
    // Both undone inserts went, and with them their figures.
    EXPECT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_EQ(d.UndoIndex(), 0);
    EXPECT_EQ(*freed, 2);
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
    d.ReDo();
    EXPECT_EQ(Figures(), Figs{c});
    d.UnDo();
    d.UnDo(); // only one step: the second does nothing
    EXPECT_EQ(d.FigureCount(), 0);
}

TEST_F(DocumentUndo, AnUndoneInsertIsFreedOnClear)
{
    auto& d = Make();
    TrackedLine* line = AddTracked(0, 0, 10, 0);
    d.RecordInsertUndo(line, ucNone);
    d.UnDo();
    EXPECT_EQ(*freed, 0);
    d.ClearUndoList();
    EXPECT_EQ(*freed, 1);
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
}

TEST_F(DocumentUndo, AnInsertStepOfAListedFigureStillLowersItsCount)
{
    auto& d = Make();
    d.UndoCount = 1;
    TrackedLine* line = AddTracked(0, 0, 10, 0);
    d.RecordInsertUndo(line, ucNone);
    recordDelete(d, {line}); // trims the insert step while the figure is ... out: count 2 -> 1
    EXPECT_EQ(line->UndoRefs, 1);
    d.UnDo(); // the figure is back in the list
    d.ReDo();
    d.RecordInsertUndo(AddTracked(0, 10, 10, 10), ucNone); // trims the delete step
    EXPECT_EQ(*freed, 1);

    // The same with the figure back in the list when its insert step goes.
    *freed = 0;
    d.ClearUndoList();
    d.UndoCount = 2;
    TrackedLine* again = AddTracked(0, 20, 10, 20);
    d.RecordInsertUndo(again, ucNone);
    recordDelete(d, {again});
    d.UnDo(); // back in the list, held by both steps
    EXPECT_EQ(again->UndoRefs, 2);
    d.RecordInsertUndo(AddTracked(0, 30, 10, 30), ucNone); // the undone delete step goes
    EXPECT_EQ(again->UndoRefs, 1);
    d.RecordInsertUndo(AddTracked(0, 40, 10, 40), ucNone); // the insert step goes
    EXPECT_EQ(again->UndoRefs, 0);
    EXPECT_EQ(*freed, 0);
    recordDelete(d, {again});
    d.ClearUndoList();
    EXPECT_EQ(*freed, 1);
}

TEST_F(DocumentUndo, ChainsUndoAndRedoTwoStepsAsOne)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(10, 0, 20, 0);
    // A weld: the old figures deleted (chain 2), the new one inserted (chain 1).
    recordDelete(d, {a, b}, ucRedoNewer);
    TLine* joined = AddLine(0, 0, 20, 0);
    d.RecordInsertUndo(joined, ucUndoOlder);
    int before = 0, after = 0;
    d.OnBeforeUndo = [&](QObject*) { ++before; };
    d.OnAfterUndo = [&](QObject*) { ++after; };
    d.UnDo();
    EXPECT_EQ(Figures(), (Figs{a, b}));
    EXPECT_EQ(d.UndoIndex(), 2);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    d.ReDo();
    EXPECT_EQ(Figures(), Figs{joined});
    EXPECT_EQ(d.UndoIndex(), 0);
    d.UnDo();
    EXPECT_EQ(Figures(), (Figs{a, b}));
}

TEST_F(DocumentUndo, CustomUndoAloneIsCalled)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 0);
    d.RecordInsertUndo(line, ucNone);
    std::vector<bool> calls;
    int events = 0;
    d.OnCustomUndo = [&](QObject*, bool isRedo) { calls.push_back(isRedo); };
    d.OnBeforeUndo = [&](QObject*) { ++events; };
    d.UnDo();
    d.ReDo();
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Figures(), Figs{line});
    EXPECT_EQ(d.UndoIndex(), 0);
    // Nothing is recorded meanwhile.
    d.RecordInsertUndo(AddLine(0, 10, 10, 10), ucNone);
    d.RecordModifyUndo(line);
    EXPECT_EQ(d.Model().UndoStepCount(), 1);
}

TEST_F(DocumentUndo, AFigureFreedWithoutAStepLeavesEveryStep)
{
    auto& d = Make();
    TrackedLine* a = AddTracked(0, 0, 10, 0);
    TrackedLine* b = AddTracked(0, 10, 10, 10);
    d.RecordModifyUndo(a);
    d.RecordModifyUndo(b);
    d.SelectFigure(a);
    d.SelectFigure(b);
    d.RecordModifyUndo(nullptr); // both
    d.PressedFigure = a;
    d.Model().FreeFigure(a);
    EXPECT_EQ(*freed, 1);
    EXPECT_EQ(d.PressedFigure, nullptr);
    EXPECT_EQ(d.Selection(), Figs{b});
    ASSERT_EQ(d.Model().UndoStepCount(), 2); // the step of A alone went
    EXPECT_EQ(d.Model().UndoStep(0)->Items, Figs{b});
    EXPECT_EQ(d.Model().UndoStep(0)->Old.size(), 1u);
    d.UnDo();
    d.UnDo();
    EXPECT_EQ(d.UndoIndex(), 2);
    // A figure the drawing does not know is left alone.
    TLine stray(nullptr, true, nullptr);
    d.Model().FreeFigure(&stray);
}

TEST_F(DocumentUndo, DiscardedFiguresLeaveTheStepsAtOnceAndMemoryLater)
{
    auto& d = Make();
    TCircle* raw = AddCircle(20, 20, 5);
    d.RecordModifyUndo(raw);
    d.SelectFigure(raw);
    raw->Scale(DoublePoint(0, 0), 2, 1); // becomes an ellipse in its place
    EXPECT_EQ(d.FigureCount(), 1);
    EXPECT_NE(d.FigureAt(0), raw);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    EXPECT_EQ(d.Leaving, std::vector<std::string>{raw->Name});
    QApplication::processEvents(); // the circle itself goes now
    d.UnDo();
    EXPECT_EQ(d.FigureCount(), 1);
}

// A circle copied and pasted while it is selected draws the pasted copy
// inside itself. Scaled unevenly, alone, with the copy, or as a member of a
// group, the circle becomes an ellipse in its place (and so does the copy
// scaled with it): what lies inside stays inside the ellipse and moves with
// it, as it does with a circle scaled evenly or mirrored; nothing of the
// drawing names a replaced circle, and the drawing goes cleanly.
TEST_F(DocumentUndo, AFigurePastedInsideACircleStaysInsideWhatTheCircleBecomes)
{
    struct TCase {
        const char* Name;
        double Sx, Sy;
        bool Mirror;
        bool InGroup;
        bool WithInside;  // what lies inside is selected too
        bool BecomesEllipse;
    };
    const TCase cases[] = {
        {"stretched", 2, 1, false, false, false, true},
        {"flattened", 0, 1, false, false, false, true},
        {"narrowed", 0.5, 1, false, false, false, true},
        {"scaled evenly", 2, 2, false, false, false, false},
        {"mirrored", 1, 1, true, false, false, false},
        {"stretched in a group", 2, 1, false, true, false, true},
        {"stretched with what lies inside", 2, 1, false, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto& d = Make();
        TFigure* circle = AddCircle(60, 60, 20);
        d.SelectFigure(circle);
        d.CopyToClipBoard();
        d.PasteFromClipBoard(0);
        ASSERT_EQ(d.FigureCount(), 2);
        TFigure* pasted = d.FigureAt(1);
        ASSERT_TRUE(pasted->IsInside);
        ASSERT_EQ(circle->InsideObjects().vec(), Figs{pasted});
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");

        TFigure* container = circle;
        if (c.InGroup) {
            d.DeselectAll(0);
            d.SelectFigure(circle);
            container = d.GroupSelection();
        }
        d.DeselectAll(0);
        d.SelectFigure(container);
        if (c.WithInside)
            d.SelectFigure(pasted);
        if (c.Mirror)
            d.MirrorSelection(DoublePoint(0, 0), DoublePoint(0, 100), false);
        else
            d.ScaleSelection(c.Sx, c.Sy, DoublePoint(60, 60));
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        // What draws the pasted circle inside itself now, and what that is.
        TFigure* now = c.InGroup ? static_cast<TFigureGrp*>(container)->Members[0].get() : d.FigureAt(0);
        EXPECT_EQ(dynamic_cast<TEllipse*>(now) != nullptr && dynamic_cast<TCircle*>(now) == nullptr,
                  c.BecomesEllipse);
        ASSERT_EQ(now->InsideObjects().size(), 1u);
        if (!c.WithInside) {
            EXPECT_EQ(now->InsideObjects()[0], pasted);
        }
        pasted = now->InsideObjects()[0];
        EXPECT_EQ(d.Model().IndexOfFigure(pasted), 1);
        EXPECT_TRUE(pasted->IsInside);

        // Moving the container moves the pasted circle with it.
        const TDoublePoint was = pasted->GetPointAt(1);
        d.DeselectAll(0);
        d.SelectFigure(c.InGroup ? container : now);
        d.MoveSelection(10, 5);
        EXPECT_DOUBLE_EQ(pasted->GetPointAt(1).X, was.X + 10);
        EXPECT_DOUBLE_EQ(pasted->GetPointAt(1).Y, was.Y + 5);
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        // The drawing goes with the replaced circles still waiting to be freed.
        doc.reset();
    }
}

// A picture clipped to a group owns the group and its members: when the
// picture goes, the steps that drew the members let go of them too.
TEST_F(DocumentUndo, APictureClippedToAGroupTakesTheGroupsMembersWithIt)
{
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "removed with a step, the steps then cleared" : "removed without a step");
        auto& d = Make();
        TLine* line = AddLine(10, 10, 60, 10);
        d.RecordInsertUndo(line, ucNone);
        TFigure* circle = AddCircle(35, 30, 15);
        d.RecordInsertUndo(circle, ucNone);
        d.SelectFigure(line);
        d.SelectFigure(circle);
        TFigure* group = d.GroupSelection();
        ASSERT_NE(group, nullptr);
        TBitmap picture(8, 8);
        TBMPObject* bmp = AddPicture(picture, 0, 50);
        d.SelectFigure(bmp);
        d.ClipSelBitmapToSelFigure();
        ASSERT_EQ(bmp->ClipFigure.get(), group);
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");

        d.DeselectAll(0);
        d.SelectFigure(bmp);
        d.Model().SetRecordUndo(recorded);
        d.RemoveSelection();
        d.Model().SetRecordUndo(true);
        EXPECT_EQ(d.FigureCount(), 0);
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        d.UnDo();
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        d.Model().ClearUndoList();
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        doc.reset();
    }
}

// A clipped picture turned and the turn undone takes its clip figure's
// state back into the same clip figure (a group into the same members), so
// that the clip's own step still names it: undoing the clip lists that very
// figure again, where it was before the turn.
TEST_F(DocumentUndo, UndoingAChangeOfAClippedPictureKeepsItsClipFigure)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "clipped to a group" : "clipped to a circle");
        auto& d = Make();
        TFigure* circle = AddCircle(30, 30, 10);
        TFigure* clip = circle;
        if (group) {
            d.SelectFigure(circle);
            d.SelectFigure(AddLine(20, 20, 40, 20));
            clip = d.GroupSelection();
        }
        TBitmap picture(8, 8);
        TBMPObject* bmp = AddPicture(picture, 10, 50);
        d.DeselectAll(0);
        d.SelectFigure(bmp);
        d.SelectFigure(clip);
        d.ClipSelBitmapToSelFigure();
        ASSERT_EQ(bmp->ClipFigure.get(), clip);
        const TDoublePoint centre = circle->GetPointAt(1);

        d.SelectFigure(bmp);
        d.RotateSelection(DoublePoint(0, 0), 45);
        EXPECT_NE(circle->GetPointAt(1), centre);
        d.UnDo();
        EXPECT_EQ(bmp->ClipFigure.get(), clip);
        EXPECT_EQ(circle->GetPointAt(1), centre);
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        d.UnDo();
        EXPECT_EQ(bmp->ClipFigure, nullptr);
        EXPECT_EQ(Figures(), (Figs{bmp, clip}));
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        d.ReDo();
        d.ReDo();
        EXPECT_EQ(bmp->ClipFigure.get(), clip);
        EXPECT_NE(circle->GetPointAt(1), centre);
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
        doc.reset();
    }
}

// Every way out tells the owner while the figure is still whole and drops
// it from the containers that held it inside.
TEST_F(DocumentUndo, EveryWayOutTellsTheOwnerAndTheContainers)
{
    auto& d = Make();
    d.UndoCount = 1;
    d.NewLayer("Two");
    TLine* container = AddLine(0, 0, 50, 50);
    container->Name = "Container";
    auto name = [](TFigure* f, const char* text) {
        f->Name = text;
        return f;
    };
    TFigure* freed = name(AddLine(0, 0, 10, 0), "Freed");
    name(AddLine(0, 10, 10, 10, 1), "OnLayer");
    TFigure* trimmed = name(AddLine(0, 20, 10, 20), "Trimmed");
    TFigure* removed = name(AddLine(0, 30, 10, 30), "Removed");
    for (TFigure* inside : {freed, removed}) {
        container->EditInsideObjects().push_back(inside);
        inside->IsInside = true;
    }
    d.Model().FreeFigure(freed);
    d.DeleteLayerWithNbr(1);
    d.RecordInsertUndo(trimmed, ucNone);
    d.UnDo();
    d.RecordInsertUndo(AddLine(0, 40, 10, 40), ucNone); // the undone insert goes, and its figure
    std::unique_ptr<TFigure> out = d.Model().RemoveFigure(removed);
    EXPECT_EQ(d.Leaving, (std::vector<std::string>{"Freed", "OnLayer", "Trimmed", "Removed"}));
    EXPECT_TRUE(container->InsideObjects().empty());
    EXPECT_FALSE(out->IsInside);
    d.ClearFigures(0, false);
    EXPECT_EQ(d.Leaving.size(), 6u);
}

// A polyline's segments as undo must bring them back: type, flags and both
// controls of every segment.
std::vector<double> segmentState(const TPolyline& p)
{
    std::vector<double> state;
    for (const TPlSegment& s : p.Segments)
        state.insert(state.end(), {double(s.SegmentType), double(s.Tangent), double(s.Inverted), s.Control1.X,
                                   s.Control1.Y, s.Control2.X, s.Control2.Y});
    return state;
}

TEST_F(DocumentUndo, NodeAndSegmentEditsOfAPolylineComeBack)
{
    auto& d = Make();
    d.SetRecordUndo(true);
    auto made = TPolyline::Create({DoublePoint(10, 10), DoublePoint(60, 10), DoublePoint(80, 40),
                                   DoublePoint(50, 70), DoublePoint(10, 60)},
                                  1, 0, clBlack, 0, clWhite, 0, true, d.LayerAt(0), true, &d.Model());
    TPolyline* p = made.get();
    d.Model().AppendFigure(std::move(made));
    // A curve among lines.
    p->SetSegmentType(3, stCurve);
    p->SetSegmentControls(3, DoublePoint(90, 55), DoublePoint(70, 75));
    const std::vector<uint8_t> before = FigureRecordBytes(*p);

    d.RecordModifyUndo(p);
    p->InsertNode(1);
    p->SetSegmentType(2, stArc);
    p->DeleteNode(6);
    p->MoveNodeControls(4, 2, -3);
    const std::vector<uint8_t> after = FigureRecordBytes(*p);
    ASSERT_NE(after, before);
    ASSERT_EQ(p->GetSegmentType(4), stCurve);
    const TDoublePoint movedControl = p->Segment(4)->Control1;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.UnDo();
        EXPECT_EQ(FigureRecordBytes(*p), before);
        ASSERT_EQ(p->SegmentCount(), 5);
        EXPECT_EQ(p->GetSegmentType(3), stCurve);
        EXPECT_EQ(p->Segment(3)->Control1, DoublePoint(90, 55));
        EXPECT_EQ(p->Segment(3)->Control2, DoublePoint(70, 75));
        d.ReDo();
        EXPECT_EQ(FigureRecordBytes(*p), after);
        ASSERT_EQ(p->SegmentCount(), 5);
        EXPECT_EQ(p->GetSegmentType(2), stArc);
        EXPECT_EQ(p->Segment(4)->Control1, movedControl);
    }

    // A move by an offset that loses bits comes back bit for bit, the
    // controls of the lines with it.
    const std::vector<double> segments = segmentState(*p);
    const std::vector<uint8_t> placed = FigureRecordBytes(*p);
    d.SelectAll(0);
    d.MoveSelection(0.1, -0.7);
    EXPECT_NE(segmentState(*p), segments);
    d.UnDo();
    EXPECT_EQ(segmentState(*p), segments);
    EXPECT_EQ(FigureRecordBytes(*p), placed);
}

} // namespace
} // namespace orvane::test
