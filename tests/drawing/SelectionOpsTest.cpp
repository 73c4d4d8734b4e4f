// Operations on the selection: moving, z-order, deleting (recorded and not),
// glued line ends, offset copies, the arc, polyline and picture operations
// and clipping a picture.

#include "OpsFixture.h"

#include "figures/BMPObject.h"
#include "figures/ElpArc.h"
#include "platform/Bitmap.h"
#include "tests/support/ScriptedDialogs.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::test {
namespace {

using SelectionOps = OpsTest;

TEST_F(SelectionOps, MoveSkipsLockedFiguresAndUndoRestoresTheOthers)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* locked = AddLine(0, 5, 10, 5);
    locked->LockMove = true;
    Select({a, locked});
    // Collects what the event reports, so that a locked figure announced as moved would fail the
    // test even if its points had stayed put.
    std::vector<TFigure*> moved;
    d.OnFigureMoved = [&](QObject*, TFigure* f, double dx, double dy) {
        moved.push_back(f);
        EXPECT_EQ(dx, 3);
        EXPECT_EQ(dy, 4);
    };
    // Cleared after the figures are added, so that a true afterwards can only come from the move.
    d.Updated = false;
    d.MoveSelection(3, 4);
    EXPECT_TRUE(d.Updated);
    EXPECT_EQ(moved, (std::vector<TFigure*>{a}));
    EXPECT_EQ(a->GetPointAt(1), DoublePoint(3, 4));
    EXPECT_EQ(locked->GetPointAt(1), DoublePoint(0, 5));
    // The whole move is one step, however many figures it takes along.
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    d.UnDo();
    EXPECT_EQ(a->GetPointAt(1), DoublePoint(0, 0));
}

// Each mode on ten figures with a selection, then undo and redo.
TEST_F(SelectionOps, OrderModesAndTheirUndo)
{
    // Selected and Expected hold indices from 0 to 5 into the lines as they were added, index 0 at
    // the bottom.
    struct Case {
        // 1 brings to the front, 0 sends to the back, 2 goes one down and 3 one up. For 3 with {1,
        // 2}, figure 2 passes 3 first, then figure 1 passes 3, giving 0 3 1 2. From the bottom up,
        // 1 would pass 2 and 2 would pass 1 again, and nothing would have moved.
        int Mode;
        std::vector<int> Selected;
        std::vector<int> Expected; // the original indices, bottom to top
    };
    const Case cases[] = {
        {1, {1, 3}, {0, 2, 4, 5, 1, 3}},
        {0, {2, 4}, {2, 4, 0, 1, 3, 5}},
        {2, {2, 3}, {0, 2, 3, 1, 4, 5}}, // two adjacent sent back keep their order
        {2, {0}, {0, 1, 2, 3, 4, 5}},    // the bottom one stays
        {3, {1, 2}, {0, 3, 1, 2, 4, 5}}, // from the top down: both move up by one
        {3, {5}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // Every case starts on a drawing of its own; the check for exactly one undo step depends
        // on it.
        auto& d = Make();
        std::vector<TFigure*> f;
        for (int i = 0; i < 6; ++i)
            f.push_back(AddLine(i, 0, i, 10));
        for (int i : c.Selected)
            d.SelectFigure(f[size_t(i)]);
        d.OrderSelection(c.Mode);
        std::vector<TFigure*> expected;
        for (int i : c.Expected)
            expected.push_back(f[size_t(i)]);
        EXPECT_EQ(Figures(), expected) << "mode " << c.Mode;
        // This holds even for the two cases in which the figure is already at the end and the
        // order does not change.
        ASSERT_EQ(d.Model().UndoStepCount(), 1);
        EXPECT_EQ(d.Model().UndoStep(0)->Kind, ukReorder);
        d.UnDo();
        EXPECT_EQ(Figures(), f) << "undo of mode " << c.Mode;
        d.ReDo();
        EXPECT_EQ(Figures(), expected) << "redo of mode " << c.Mode;
    }
}

TEST_F(SelectionOps, OrderNeedsAnActiveSelection)
{
    auto& d = Make();
    AddLine(0, 0, 1, 1);
    d.OrderSelection(1);
    // With nothing selected no step is recorded, unlike a selection that is merely unable to move
    // further.
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

TEST_F(SelectionOps, DeleteEveryFigureVetoedRecordsAnEmptyStep)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(0, 5, 10, 5);
    Select({a, b});
    int after = 0;
    // The handler answers through the reference. It is asked figure by figure, and here it refuses
    // each one.
    d.OnBeforeDelete = [](QObject*, TFigure*, bool& can) { can = false; };
    d.OnAfterDelete = [&](QObject*) { ++after; };
    d.RemoveSelection();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b}));
    EXPECT_TRUE(a->Selected && b->Selected);
    // OnAfterDelete goes with figures really deleted, so a full veto leaves it silent.
    EXPECT_EQ(after, 0);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    EXPECT_EQ(d.Model().UndoStep(0)->Kind, ukDelete);
    // The step is there but holds no figures, so code that walks the undo list has to cope with a
    // delete step without items.
    EXPECT_TRUE(d.Model().UndoStep(0)->Items.empty());
}

// Deleting, with undo recording on and off.
class DeleteRecording : public OpsTest, public ::testing::WithParamInterface<bool> {};

// Runs once with recording on and once with it off. The difference is who owns the deleted
// figures: the undo step, or nobody, in which case they are destroyed at once.
TEST_P(DeleteRecording, DeletesTheSelectionAndUndoPutsItBack)
{
    const bool record = GetParam();
    auto& d = Make();
    TrackedLine* a = AddTracked(0, 0, 10, 0);
    TLine* keep = AddLine(0, 5, 10, 5);
    TrackedLine* b = AddTracked(0, 9, 10, 9);
    d.SetRecordUndo(record);
    Select({a, b});
    int after = 0;
    d.OnAfterDelete = [&](QObject*) { ++after; };
    d.RemoveSelection();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{keep}));
    // The event comes once for each deleted figure, not once for the whole operation.
    EXPECT_EQ(after, 2);
    if (!record) {
        EXPECT_EQ(*freed, 2);
        EXPECT_EQ(d.Model().UndoStepCount(), 0);
        return;
    }
    // The undo step keeps the deleted figures alive, so undo can put back the same objects and the
    // old pointers compare equal.
    EXPECT_EQ(*freed, 0);
    d.UnDo();
    // Each figure returns to its old place in the order, a below keep and b above it, rather than
    // on top.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, keep, b}));
    d.ReDo();
    // After the redo the step holds both figures again, and clearing the list destroys them. From
    // here on a and b must not be used.
    d.ClearUndoList();
    EXPECT_EQ(*freed, 2);
}

TEST_P(DeleteRecording, ContainerInsideObjectsStayFreeOrGoWithIt)
{
    const bool record = GetParam();
    auto& d = Make();
    TRectangle* box = AddRect(0, 0, 50, 50);
    TrackedLine* inside = AddTracked(10, 10, 20, 20);
    // The link has two sides, the container's list and the figure's own flag. The test sets it by
    // hand, so it has to set both.
    box->EditInsideObjects().push_back(inside);
    inside->IsInside = true;
    d.SetRecordUndo(record);
    Select({box});
    d.RemoveSelection();
    if (record) {
        // Recorded: the inside object stays as a free figure.
        EXPECT_EQ(Figures(), (std::vector<TFigure*>{inside}));
        // Both sides of the link have to be undone. A flag left set would mark a free figure as
        // part of a container that is gone.
        EXPECT_FALSE(inside->IsInside);
        EXPECT_TRUE(box->InsideObjects().empty());
        EXPECT_EQ(*freed, 0);
        d.UnDo();
        EXPECT_EQ(Figures(), (std::vector<TFigure*>{box, inside}));
    } else {
        // Not recorded: it goes with its container.
        EXPECT_TRUE(Figures().empty());
        EXPECT_EQ(*freed, 1);
        // Checks that the model keeps no hold on any figure once the container and its content are
        // destroyed.
        EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(UndoOnOff, DeleteRecording, ::testing::Bool());

TEST_F(SelectionOps, LineEndOnTwoOverlappingFiguresIsGluedToTheLowerOne)
{
    auto& d = Make();
    TRectangle* lower = AddRect(0, 0, 40, 40);
    TRectangle* upper = AddRect(10, 10, 50, 50);
    TLine* line = AddLine(20, 20, 80, 80);
    lower->BrushStyle = 0; // filled: hit inside
    upper->BrushStyle = 0;
    d.Refresh();
    Select({line});
    d.BoundSelectedLine();
    // The point (20, 20) lies in both rectangles, 0 to 40 and 10 to 50, and the lower one wins.
    // The other end at (80, 80) is in neither, so Join2 stays null.
    EXPECT_EQ(line->Join1, lower);
    EXPECT_EQ(line->Join2, nullptr);
    EXPECT_TRUE(d.GetSlcLineBounded());
    (void)upper;
    d.UnBoundLine();
    EXPECT_EQ(line->Join1, nullptr);
    // Here the figures are given, first end then second, and no hit test decides. The upper
    // rectangle is joined although the lower would win, and the second end is joined although it
    // touches nothing.
    d.BoundLineToFigures(line, upper, lower);
    EXPECT_EQ(line->Join1, upper);
    EXPECT_EQ(line->Join2, lower);
}

// Many ends at one place: each end is glued to the lowest other figure its
// hit test reports there, as a walk over every figure from the bottom up
// finds it, whatever the figures near it share: lines stacked on one
// another, a fan of lines from one point, a fan of curves through it, and
// a spread of lines turned about a point beside them.
TEST_F(SelectionOps, EndsThatMeetAreEachGluedToTheLowestOtherFigureThere)
{
    // Put adds its figures to the current drawing through the fixture, so it may only be called
    // after Make.
    struct Case {
        const char* Name;
        std::function<void()> Put;
    };
    const Case cases[] = {
        {"300 lines on one another",
         [this] {
             // With both ends in common, every line competes with 299 others at each end, and a
             // line must never be glued to itself.
             for (int i = 0; i < 300; ++i)
                 AddLine(10, 10, 50, 40);
         }},
        {"a fan of 200 lines from one point",
         [this] {
             for (int i = 0; i < 200; ++i) {
                 // Steps of 0.01 radian spread the fan over about 114 degrees, with the far ends
                 // only 0.3 apart.
                 const double a = i * 0.01;
                 AddLine(60, 60, 60 + 30 * std::cos(a), 60 + 30 * std::sin(a));
             }
         }},
        {"a fan of 100 curves through one point",
         [this] {
             for (int i = 0; i < 100; ++i) {
                 // The curves share their first and last nodes. Only the middle node differs,
                 // rising from y 20 to 39.8.
                 TPolyline* p =
                     AddPolyline({DoublePoint(20, 20), DoublePoint(40, 20 + i * 0.2), DoublePoint(60, 20)});
                 p->ConvertToBezier();
             }
         }},
        {"400 lines turned by 0.1 degree about a point beside them",
         [this] {
             for (int i = 0; i < 400; ++i) {
                 // 0.1 degree in radians. The lines turn about (0, 0), which none of them passes
                 // through, so their near ends lie close together without meeting: 46 × 0.00175 is
                 // about 0.08.
                 const double a = i * 0.00174533;
                 auto at = [a](double x, double y) {
                     return DoublePoint(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
                 };
                 const TDoublePoint p1 = at(32.5, 32.5), p2 = at(60, 32.5);
                 AddLine(p1.X, p1.Y, p2.X, p2.Y);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto& d = Make();
        AddRect(0, 0, 5, 5);
        c.Put();
        d.Refresh();
        d.SelectAll(0);
        d.BoundSelectedLine();
        // Every listed figure asked in turn, from the bottom up.
        const auto lowestAt = [&](const TDoublePoint& p, TFigure* except) -> TFigure* {
            // This plain walk is the reference the glued ends are compared with. Index 0 is the
            // bottom figure, so the first hit is the lowest one.
            for (int i = 0; i < d.FigureCount(); ++i)
                if (TFigure* f = d.FigureAt(i); f != except && f->HitTest(p.X, p.Y))
                    return f;
            return nullptr;
        };
        int glued = 0;
        for (int i = 0; i < d.FigureCount(); ++i) {
            // Polylines pass this cast too, while the rectangle does not. The last end is
            // therefore asked for by PointCount and not by a fixed 2.
            auto* line = dynamic_cast<TLine*>(d.FigureAt(i));
            if (!line)
                continue;
            ASSERT_EQ(line->Join1, lowestAt(line->GetPointAt(1), line)) << "figure " << i;
            ASSERT_EQ(line->Join2, lowestAt(line->GetPointAt(line->PointCount), line)) << "figure " << i;
            glued += (line->Join1 != nullptr) + (line->Join2 != nullptr);
        }
        // Were no end to hit anything, every comparison above would hold with null on both sides.
        // This makes sure that some ends were glued.
        EXPECT_GT(glued, 0);
        // One end at a time, as a drag's Ctrl+Shift glues it, the same.
        for (int i = 0; i < d.FigureCount(); ++i)
            if (auto* line = dynamic_cast<TLine*>(d.FigureAt(i))) {
                // The joins made in one pass are kept before Unjoin clears them, to compare with
                // those made end by end.
                TFigure* const was[] = {line->Join1, line->Join2};
                line->Unjoin();
                d.BoundLinePoint(line, 1, line->GetPointAt(1));
                d.BoundLinePoint(line, line->PointCount, line->GetPointAt(line->PointCount));
                EXPECT_EQ(line->Join1, was[0]);
                EXPECT_EQ(line->Join2, was[1]);
            }
        // The check answers with a text that is empty when all references between figures agree.
        // It runs after the ends have been joined, released and joined again.
        EXPECT_EQ(d.Model().CheckFigureReferences(), "");
    }
}

TEST_F(SelectionOps, PolylineLastEndIsItsPointCount)
{
    auto& d = Make();
    TRectangle* box = AddRect(0, 0, 40, 40);
    box->BrushStyle = 0;
    d.Refresh();
    TPolyline* p = AddPolyline({DoublePoint(100, 100), DoublePoint(80, 80), DoublePoint(20, 20)});
    // The point lies inside the filled box, so only the index 2 can keep the end from being glued.
    d.BoundLinePoint(p, 2, DoublePoint(20, 20)); // not an end of a 3-point polyline
    EXPECT_EQ(p->Join2, nullptr);
    d.BoundLinePoint(p, 3, DoublePoint(20, 20));
    EXPECT_EQ(p->Join2, box);
}

TEST_F(SelectionOps, OffsetCopiesOnlyWhatHasOneAndDeselectsTheSources)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 0);
    auto arc = TElpArc::Create(DoublePoint(50, 50), 20, 10, 0, 3, 0, asOpen, {1, 0, clBlack}, {1, clWhite},
                               {d.LayerAt(0), true, &d.Model()});
    // The plain pointer is taken before AppendFigure receives the figure; after the move arc is
    // empty.
    TElpArc* elp = arc.get();
    d.Model().AppendFigure(std::move(arc));
    Select({line, elp});
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason r) {
        EXPECT_EQ(r, irCreate);
        ++inserted;
    };
    // The line is asked directly whether it has an offset copy, so the count expected below
    // follows its answer. The elliptic arc has to give one in either case.
    const bool lineHasCopy = line->CreateOffsetCopy(3) != nullptr;
    d.OffSetSelection(3);
    EXPECT_FALSE(line->Selected);
    EXPECT_FALSE(elp->Selected);
    const int copies = 1 + (lineHasCopy ? 1 : 0);
    EXPECT_EQ(d.FigureCount(), 2 + copies);
    EXPECT_EQ(inserted, copies);
    EXPECT_TRUE(d.FigureAt(d.FigureCount() - 1)->Selected);
    // All copies of one call belong to a single step, so one undo leaves just the two sources.
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{line, elp}));
}

TEST_F(SelectionOps, ArcStyleGoesToArcsOrToTheDefault)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 10, 0);
    Select({line});
    d.ArrangeArcStyleOfSelection(asPie);
    EXPECT_EQ(d.DefaultArcStyle(), asPie);
    // No arc is selected, so only the default changes. A default is not part of the drawing and
    // leaves no undo step.
    EXPECT_EQ(d.Model().UndoStepCount(), 0);

    TArc* arc = AddArc(50, 50, 10, 0, 1);
    Select({arc});
    d.SetDefaultArcStyle(asChord); // the setter restyles the selected arc
    EXPECT_EQ(arc->ArcStyle, asChord);
    // With an arc selected the setter changes that arc and leaves the default at the pie style set
    // before.
    EXPECT_EQ(d.DefaultArcStyle(), asPie);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    d.UnDo();
    EXPECT_EQ(arc->ArcStyle, asOpen);
}

TEST_F(SelectionOps, InvertArcsAndPolylineOperations)
{
    auto& d = Make();
    TArc* arc = AddArc(50, 50, 10, 0, 1);
    TPolyline* p = AddPolyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)});
    Select({arc, p});
    d.InvertArcsOfSelection();
    // Inverting swaps start and end: 0 to 1 becomes 1 to 0, the other part of the same circle.
    EXPECT_DOUBLE_EQ(arc->ArcSAngle, 1);
    EXPECT_DOUBLE_EQ(arc->ArcFAngle, 0);
    d.CloseSelectedPolyline();
    EXPECT_TRUE(p->Closed);
    // The polyline was selected and took the change, so the default for new ones stays as it was.
    EXPECT_FALSE(d.DefaultPLineClosed());
    d.ConvertPLToBezier();
    EXPECT_EQ(p->GetSegmentType(1), stCurve);
    d.ConvertPLToPolyline();
    EXPECT_EQ(p->GetSegmentType(1), stLine);
    // One step each for inverting, closing, turning to curves and turning back to lines. The three
    // undos below take back the last three, which reopens the polyline and leaves the arc
    // inverted.
    EXPECT_EQ(d.Model().UndoStepCount(), 4);
    d.UnDo();
    d.UnDo();
    d.UnDo();
    EXPECT_FALSE(p->Closed);

    d.DeselectAll(0);
    d.SetDefaultPLineClosed(true); // nothing selected: only the default
    EXPECT_TRUE(d.DefaultPLineClosed());
}

// Gives a 20 × 20 picture on the first layer that the caller still owns. It joins the drawing only
// when it is moved into AppendFigure.
std::unique_ptr<TBMPObject> picture(TQVDrawing& d, double x, double y)
{
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    return TBMPObject::CreateFromBitmap(bitmap, x, y, d.LayerAt(0), true, &d.Model());
}

TEST_F(SelectionOps, ClipNeedsABitmapAndAClosedFigure)
{
    auto& d = Make();
    auto dialogs = std::make_unique<TScriptedDialogs>();
    // The guard takes over the dialogs but the test still has to script them, so the pointer is
    // kept. It is good for as long as the guard lives.
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));

    auto p1 = picture(d, 0, 0);
    auto p2 = picture(d, 10, 10);
    TBMPObject* b1 = p1.get();
    TBMPObject* b2 = p2.get();
    d.Model().AppendFigure(std::move(p1));
    d.Model().AppendFigure(std::move(p2));
    Select({b1, b2});
    // The answer has to be ready before the call that shows the message. Two pictures are no valid
    // pair, as neither is a closed figure.
    script->AnswerMessage(IDOK);
    d.ClipSelBitmapToSelFigure();
    ASSERT_EQ(script->Calls().size(), 1u);
    EXPECT_EQ(script->Calls()[0].Text, "Select a BitmapObj and a Closed Figure for Clipping");
    EXPECT_EQ(d.FigureCount(), 2);

    d.DeselectAll(0);
    TLine* open = AddLine(0, 0, 5, 5);
    Select({b1, open});
    script->AnswerMessage(IDOK);
    d.ClipSelBitmapToSelFigure(); // a line encloses nothing
    EXPECT_EQ(script->Calls().size(), 2u);

    d.DeselectAll(0);
    TRectangle* box = AddRect(2, 2, 8, 8);
    Select({b1, box});
    d.ClipSelBitmapToSelFigure();
    // The count stays at 2: a valid pair is clipped without a message.
    EXPECT_EQ(script->Calls().size(), 2u);
    EXPECT_EQ(b1->ClipFigure.get(), box);
    // The box has left the list of figures and now belongs to the picture as its ClipFigure, hence
    // the order of -1. Undo hands it back to the list.
    EXPECT_EQ(Z(box), -1);
    EXPECT_TRUE(d.GetSlcImageClipped());
    d.UnDo();
    EXPECT_EQ(b1->ClipFigure, nullptr);
    EXPECT_GE(Z(box), 0);

    d.ReDo();
    d.DeselectAll(0);
    Select({b1});
    d.UnClipSelBitmap();
    EXPECT_EQ(b1->ClipFigure, nullptr);
    // Unclipping puts the box on top of the drawing and selects it, whatever its place was before
    // the clipping.
    EXPECT_EQ(Z(box), d.FigureCount() - 1);
    EXPECT_TRUE(box->Selected);
    // No answer was prepared for the calls after the second message, so any further dialog would
    // be counted here.
    EXPECT_EQ(script->Unexpected(), 0);
}

TEST_F(SelectionOps, PictureFlipAndTransparency)
{
    auto& d = Make();
    auto p = picture(d, 0, 0);
    TBMPObject* b = p.get();
    d.Model().AppendFigure(std::move(p));
    Select({b});
    d.FlipImagesOfSelection(true);
    EXPECT_TRUE(b->FlippedHorizontally);
    d.SetTransparentOfSelection(true);
    EXPECT_TRUE(b->Transparent);
    EXPECT_TRUE(d.GetSlcImageTransparent());
    // Flipping came first and transparency second, so this undo takes back the transparency.
    d.UnDo();
    EXPECT_FALSE(b->Transparent);
}

} // namespace
} // namespace orvane::test
