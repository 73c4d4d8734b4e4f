// Grouping and ungrouping the selection: the group's place, its members'
// order, undo and redo both ways, the lifetime of group shells and members,
// groups made by conversions to curves taken apart.

#include "OpsFixture.h"

#include "figures/FigureGrp.h"
#include "figures/Text.h"

#include <vector>

namespace orvane::test {
namespace {

using GroupOps = OpsTest;

// Lists the members as plain pointers in the group's own order, so a comparison checks identity
// and order together. The group still owns them, so the list is only good while they live.
std::vector<TFigure*> membersOf(const TFigureGrp* g)
{
    std::vector<TFigure*> list;
    for (auto& m : g->Members)
        list.push_back(m.get());
    return list;
}

TEST_F(GroupOps, GroupTakesThePlaceOfItsTopmostMember)
{
    auto& d = Make();
    d.NewLayer("upper");
    std::vector<TFigure*> f;
    for (int i = 0; i < 10; ++i)
        f.push_back(AddLine(i, 0, i, 10, i == 2 ? 1 : 0));
    // Selected out of order on purpose: the members must come out as 2, 5, 7, the drawing's order,
    // not the order of selection.
    for (int i : {7, 2, 5})
        d.SelectFigure(f[size_t(i)]);
    auto* g = dynamic_cast<TFigureGrp*>(d.GroupSelection());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(membersOf(g), (std::vector<TFigure*>{f[2], f[5], f[7]}));
    // The group stands where f[7] stood, between f[6] and f[8]. With f[2] and f[5] gone from
    // below, that is index 7 - 2 = 5.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{f[0], f[1], f[3], f[4], f[6], g, f[8], f[9]}));
    EXPECT_EQ(g->Layer, d.LayerAt(1)); // the layer of the lowest member
    EXPECT_TRUE(g->Selected);
    EXPECT_FALSE(f[2]->Selected);
    EXPECT_EQ(f[5]->TopLevel(), g);
    double maxX, maxY, minX, minY;
    g->GetExtent(maxX, maxY, minX, minY);
    // The lines are vertical at x = 2, 5 and 7, so the extent runs from the first to the last of
    // them.
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, 7);

    // Undo puts the members back where they were; redo appends the group.
    d.UnDo();
    EXPECT_EQ(Figures(), f);
    EXPECT_EQ(f[5]->TopLevel(), f[5]);
    d.ReDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{f[0], f[1], f[3], f[4], f[6], f[8], f[9], g}));
    EXPECT_EQ(membersOf(g), (std::vector<TFigure*>{f[2], f[5], f[7]}));
    // Undone again first, so that the group is out of the drawing and only its step holds it.
    // Clearing the list then frees it, and g must not be used after that.
    d.UnDo();
    d.ClearUndoList(); // the shell goes with its step
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
    EXPECT_EQ(Figures(), f);
}

TEST_F(GroupOps, GroupingTheTopmostFigureAppendsTheGroup)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 1, 1);
    TLine* b = AddLine(0, 2, 1, 3);
    TLine* top = AddLine(0, 4, 1, 5);
    Select({a, top});
    TFigure* g = d.GroupSelection();
    // No figure lies above the topmost member, so the group's place is the end of the list.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{b, g}));
    d.DeselectAll(0);
    // With nothing selected there is nothing to group, and the call answers with a null pointer.
    EXPECT_EQ(d.GroupSelection(), nullptr);
}

TEST_F(GroupOps, UngroupHandsTheMembersOutAndUndoTakesThemBack)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 1, 1);
    TLine* b = AddLine(0, 2, 1, 3);
    TLine* c = AddLine(0, 4, 1, 5);
    Select({a, b});
    TFigure* g = d.GroupSelection();
    // The topmost member is b, below c, so the group lands under c and not at the end.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{g, c}));
    d.UngroupSelection();
    // Ungrouping appends the members at the end in member order. They don't take the group's
    // place, so c is now lowest.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{c, a, b}));
    EXPECT_TRUE(a->Selected && b->Selected);
    ASSERT_EQ(d.Model().UndoStepCount(), 2);
    d.UnDo();
    // Undo does restore the place: the same group object is back at index 0, with its members
    // inside again.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{g, c}));
    EXPECT_EQ(membersOf(static_cast<TFigureGrp*>(g)), (std::vector<TFigure*>{a, b}));
    d.UnDo(); // the grouping too: back to the start
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b, c}));
    d.ReDo();
    // Redoing the grouping appends the group, unlike the first time, so it now lies above c.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{c, g}));
    d.ReDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{c, a, b}));
    d.UnDo();
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b, c})); // where they were when the group was redone
    // Redone up to the ungrouped state, so that the last step holds an empty shell while the
    // drawing owns a and b.
    d.ReDo();
    d.ReDo();
    // A new step frees the ungroup step's shell, never the members.
    d.RecordModifyUndo(c);
    d.ClearUndoList();
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{c, a, b}));
}

TEST_F(GroupOps, UngroupWithoutUndoFreesOnlyTheShell)
{
    auto& d = Make();
    TrackedLine* a = AddTracked(0, 0, 1, 1);
    TrackedLine* b = AddTracked(0, 2, 1, 3);
    Select({a, b});
    d.GroupSelection();
    // With recording off no step can take over the shell, so ungrouping has to free it itself. The
    // counter must stay at 0, since the members live on in the drawing.
    d.SetRecordUndo(false);
    d.UngroupSelection();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b}));
    EXPECT_EQ(*freed, 0);
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
}

TEST_F(GroupOps, UngroupLeavesALockedGroupWhole)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 1, 1);
    TLine* b = AddLine(0, 2, 1, 3);
    TLine* c = AddLine(5, 0, 6, 1);
    TLine* e = AddLine(5, 2, 6, 3);
    Select({a, b});
    auto* locked = static_cast<TFigureGrp*>(d.GroupSelection());
    d.DeselectAll(0);
    Select({c, e});
    auto* free = static_cast<TFigureGrp*>(d.GroupSelection());
    EXPECT_EQ(locked->UngroupLock, 0); // a new group is not locked
    locked->UngroupLock = 1;
    // The free group is still selected from its making, so this adds the locked one and both go
    // into the ungrouping.
    d.SelectFigure(locked);
    // The two groupings have left steps already, so the checks below count from here.
    const int steps = d.Model().UndoStepCount();
    d.UngroupSelection();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{locked, c, e}));
    EXPECT_EQ(membersOf(locked), (std::vector<TFigure*>{a, b}));
    EXPECT_EQ(d.Model().UndoStepCount(), steps + 1);
    // The step names only the group that was taken apart, not the locked one that was selected
    // with it.
    EXPECT_EQ(d.Model().UndoStep(0)->Items, (TFigureList{free}));
    // Only locked groups selected: nothing happens and no step is kept.
    d.DeselectAll(0);
    d.SelectFigure(locked);
    d.UngroupSelection();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{locked, c, e}));
    EXPECT_EQ(d.Model().UndoStepCount(), steps + 1);
    // The defaults clear the lock.
    locked->InitDefaults();
    EXPECT_EQ(locked->UngroupLock, 0);
}

TEST_F(GroupOps, MembersLeaveEveryStepWhenTheirGroupIsFreed)
{
    auto& d = Make();
    TrackedLine* a = AddTracked(0, 0, 1, 1);
    TrackedLine* b = AddTracked(0, 2, 1, 3);
    d.RecordModifyUndo(a); // an older step names a future member
    Select({a, b});
    d.GroupSelection();
    // Without recording, the removal frees the group and its members at once instead of keeping
    // them in a step.
    d.SetRecordUndo(false);
    d.RemoveSelection();
    EXPECT_EQ(*freed, 2);
    EXPECT_EQ(d.FigureCount(), 0);
    // Nothing left refers to the freed figures.
    for (int i = 0; i < d.Model().UndoStepCount(); ++i)
        for (TFigure* f : d.Model().UndoStep(i)->Items)
            EXPECT_TRUE(f != a && f != b);
    d.SetRecordUndo(true);
    // There is no result to compare: the undos need only run through steps whose figures have been
    // freed.
    d.UnDo();
    d.UnDo();
}

TEST_F(GroupOps, MovedGroupUndoesOntoItsOwnMembers)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(0, 5, 10, 5);
    Select({a, b});
    auto* g = dynamic_cast<TFigureGrp*>(d.GroupSelection());
    ASSERT_NE(g, nullptr);
    d.MoveSelection(3, 4);
    // Moving the group moves its members: (0, 0) + (3, 4). Points are counted from 1.
    EXPECT_EQ(a->GetPointAt(1), DoublePoint(3, 4));
    d.UnDo();
    // The pointers must be the same as before the move, as undo has to restore the members
    // themselves and not leave copies in the group.
    EXPECT_EQ(membersOf(g), (std::vector<TFigure*>{a, b}));
    EXPECT_EQ(a->GetPointAt(1), DoublePoint(0, 0));
    EXPECT_EQ(b->GetPointAt(2), DoublePoint(10, 5));
}

TEST_F(GroupOps, TextAsCurvesGivesItsOutlinesNotAGroup)
{
    auto& d = Make();
    auto made = TText::Create("IL", DoublePoint(20, 20), {10, 0, "DejaVu Sans", 0, clBlack},
                              {d.LayerAt(0), true, &d.Model()});
    TText* text = made.get();
    d.Model().AppendFigure(std::move(made));
    // A trial conversion that never enters the drawing. It shows whether texts convert at all and
    // how many outlines to expect.
    auto probe = text->ConvertToCurves();
    if (!probe)
        GTEST_SKIP() << "texts do not convert to curves here";
    ASSERT_TRUE(TQVDrawing::IsGroupFigure(probe.get()));
    const size_t outlines = static_cast<TFigureGrp*>(probe.get())->Members.size();
    probe.reset();
    Select({text});
    d.DuplicateSelectionAsBezier(0, 30);
    EXPECT_EQ(size_t(d.FigureCount()), 1 + outlines);
    // Starts at 1 because the text itself stays at index 0, below its outlines.
    for (int i = 1; i < d.FigureCount(); ++i) {
        EXPECT_FALSE(TQVDrawing::IsGroupFigure(d.FigureAt(i)));
        EXPECT_TRUE(d.FigureAt(i)->Selected);
        EXPECT_EQ(d.FigureAt(i)->TopLevel(), d.FigureAt(i));
    }
    // One undo takes back all the outlines together.
    d.UnDo();
    EXPECT_EQ(d.FigureCount(), 1);

    d.DeselectAll(0);
    Select({text});
    d.ConvertSelectionToBezier();
    // Unlike the duplicate, the conversion replaces the text. Undo must bring back the same
    // object, so the pointer is compared again below.
    EXPECT_EQ(d.Model().IndexOfFigure(text), -1);
    EXPECT_EQ(size_t(d.FigureCount()), outlines);
    d.UnDo();
    EXPECT_EQ(d.FigureAt(0), text);
}

} // namespace
} // namespace orvane::test
