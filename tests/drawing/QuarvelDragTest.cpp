// The component's drags with real mouse events: moving the selection,
// dragging and turning handles, moving everything, cancelling; and the
// document's figure selection and hit tests that the drags rely on.

#include "QuarvelFixture.h"

#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Vertex.h"

#include <QKeyEvent>

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

using QuarvelDrag = QuarvelTest;

// One selected figure is traced by a copy of its own class, several by a TRectangle. Either way
// the release makes a single MoveSelectedFigures call, which the fixture logs in Moves before
// passing it on.
TEST_F(QuarvelDrag, OneFigureMovesItsCopySeveralARectangle)
{
    Make();
    TLine* a = AddLine(10, 10, 50, 10);
    TLine* b = AddLine(10, 30, 50, 30);
    std::string during;
    Press(30, 10);
    ASSERT_TRUE(a->Selected);
    EXPECT_TRUE(doc->DragArmed());
    Move(30, 15);
    Move(35, 20);
    ASSERT_TRUE(doc->Tracer());
    EXPECT_STREQ(doc->Tracer()->ClassName(), "TLine") << "the figure's drag copy";
    // Mouse events carry whole pixels, so the copy moves by the distance between two pixels' world
    // points. Expecting a plain 35 - 30 = 5 could fail by the rounding, hence At on both sides.
    EXPECT_DOUBLE_EQ(doc->Tracer()->GetPointAt(1).X, a->GetPointAt(1).X + At(35, 20).X - At(30, 10).X);
    Release(35, 20);
    EXPECT_EQ(doc->Tracer(), nullptr);
    EXPECT_EQ(ViewDrag().DragState, 0);
    EXPECT_NEAR(a->GetPointAt(1).X, 10 + At(35, 20).X - At(30, 10).X, 1e-9);
    EXPECT_NEAR(a->GetPointAt(1).Y, 10 + At(35, 20).Y - At(30, 10).Y, 1e-9);
    EXPECT_EQ(doc->Model().UndoStep(0)->Kind, ukModify);

    // Two selected: a rectangle around both follows the pointer.
    doc->SelectAll(0);
    doc->Refresh();
    const TDoublePoint bStart = b->GetPointAt(1);
    Press(30, 30);
    Move(30, 35);
    Move(30, 40);
    ASSERT_TRUE(doc->Tracer());
    EXPECT_STREQ(doc->Tracer()->ClassName(), "TRectangle");
    Release(30, 40);
    EXPECT_NEAR(b->GetPointAt(1).Y, bStart.Y + At(30, 40).Y - At(30, 30).Y, 1e-9);
    // One entry for each of the two drags: the moves on the way only shift the tracer and hand
    // nothing over.
    EXPECT_EQ(doc->Moves.size(), 2u);
}

TEST_F(QuarvelDrag, DisplacementIsPressToSnappedReleasePlusCorrection)
{
    Make();
    AddLine(10, 10, 50, 10);
    doc->SetGridStep(5);
    doc->SetSnapToGrids(true);
    // The select tool's press is not snapped; the release is (to 40, 20).
    Press(31, 10);
    // Where the copy went on the way does not count.
    Move(37, 23);
    Move(12, 44);
    Move(41, 19);
    Release(41.5, 19);
    ASSERT_EQ(doc->Moves.size(), 1u);
    // With a step of 5 the release at 41.5, 19 snaps to 40, 20. The shift is therefore about 40 -
    // 31 = 9 across and 20 - 10 = 10 down, the press being taken at its own pixel.
    EXPECT_NEAR(doc->Moves[0].first, 40 - At(31, 10).X, 1e-9);
    EXPECT_NEAR(doc->Moves[0].second, 20 - At(31, 10).Y, 1e-9);
    // With snapping still on, the next release at 80, 82 would land on 80, 80 and miss the
    // expected Y by about 2.
    doc->SetSnapToGrids(false);

    // A point figure's copy jumps under the pointer and says by how much:
    // the point lands where the release is.
    doc->DeselectAll(0);
    auto vertex = TFigure::New<TCircleVertex>(doc->LayerAt(0), true, &doc->Model());
    vertex->SetBasePoint(1, DoublePoint(70, 70));
    vertex->SetPointAt(1, DoublePoint(70, 70));
    // Taken before the move below, which empties the unique_ptr and leaves the figure to the
    // model.
    TFigure* v = vertex.get();
    doc->Model().AppendFigure(std::move(vertex));
    doc->Refresh();
    // Pressed half a unit off the point on purpose. A plain press-to-release shift would give
    // about 70 + (80 - 70.5) = 79.5, so only the added correction brings the point exactly to the
    // release.
    Press(70.5, 70.5);
    ASSERT_TRUE(v->Selected);
    Move(75, 75);
    Move(80, 82);
    Release(80, 82);
    ASSERT_EQ(doc->Moves.size(), 2u);
    EXPECT_NEAR(v->GetPointAt(1).X, At(80, 82).X, 1e-9);
    EXPECT_NEAR(v->GetPointAt(1).Y, At(80, 82).Y, 1e-9);
}

TEST_F(QuarvelDrag, HandleDragShowsLengthAngleAndTurn)
{
    Make();
    auto polyline =
        TPolyline::Create({DoublePoint(10, 10), DoublePoint(30, 10), DoublePoint(30, 30)}, 1, 0, clBlack,
                          bsClear, clWhite, 0, false, doc->LayerAt(0), true, &doc->Model());
    TFigure* p = polyline.get();
    doc->Model().AppendFigure(std::move(polyline));
    doc->SelectFigure(p);
    doc->Refresh();
    std::vector<std::string> texts;
    doc->OnStatusMessages = [&](QObject*, const std::string&, const std::string& s2, const std::string& s3,
                                const std::string&) { texts.push_back(s2 + "|" + s3); };
    Press(30, 10); // node 2
    ASSERT_TRUE(doc->DragArmed());
    // State 2 stands for a handle drag; a rotation handle gives the same state.
    EXPECT_EQ(ViewDrag().DragState, 2);
    Move(35, 10);
    Move(40, 10);
    ASSERT_TRUE(doc->Tracer());
    const TDoublePoint moved = At(40, 10);
    // Nodes 1 and 2 lie on the same row, so the segment's length is just the difference in X,
    // about 40 - 10 = 30.
    const double length = moved.X - At(10, 10).X;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(doc->ObjectDimensionsText().rfind(" L: (", 0), 0u);
    EXPECT_NE(doc->ObjectDimensionsText().find(QString::number(length, 'f', 2).toStdString()), std::string::npos);
    const TDoublePoint third = doc->Tracer()->GetPointAt(3);
    // The turn is measured at the dragged node, between the directions to its neighbours, nodes 1
    // and 3. Dropping the sign makes the order of the two angles irrelevant.
    const double turn = std::fabs(LineAngle(moved, At(10, 10)) - LineAngle(moved, third)) * 180 / std::numbers::pi;
    EXPECT_EQ(doc->StatusMessageText(), " <<: " + std::to_string(Round(turn)) + "\u00B0");
    // Counted while the drag is still on, so the one extra step below can come only from the
    // release.
    const int steps = doc->Model().UndoStepCount();
    Release(40, 10);
    EXPECT_NEAR(p->GetPointAt(2).X, moved.X, 1e-9);
    EXPECT_EQ(doc->Model().UndoStepCount(), steps + 1);
    // The angle text goes; the selected polyline names itself.
    EXPECT_EQ(doc->StatusMessageText(), "TPolyline>" + p->Name);
    ASSERT_FALSE(texts.empty());
}

TEST_F(QuarvelDrag, RotationHandlesTurnTheFigure)
{
    Make();
    TLine* line = AddLine(20, 30, 60, 30);
    doc->SelectFigure(line);
    // Item 8 gives the selected figure its rotation handles, so the selection has to come first
    // and the handles are looked up afterwards.
    doc->PopupItemClick(8);
    const TModPoint* corner = nullptr;
    for (TModPoint* h : line->Handles)
        if (h->Kind == hkRotateCorner)
            corner = h;
    ASSERT_TRUE(corner) << "rotation handles";
    // Position and end point are copied out, so nothing after the press reads a handle that the
    // drag may have replaced.
    const TDoublePoint at = corner->Point;
    const TDoublePoint before = line->GetPointAt(1);
    Press(at.X, at.Y);
    EXPECT_EQ(ViewDrag().DragState, 2);
    Move(at.X + 5, at.Y + 5);
    Move(at.X + 10, at.Y + 20);
    Release(at.X + 10, at.Y + 20);
    EXPECT_NE(line->GetPointAt(1), before);
    // The ends start 60 - 20 = 40 apart. A rotation keeps that distance whatever its angle, so the
    // test need not know how far the line turned.
    EXPECT_NEAR(Distance(line->GetPointAt(1), line->GetPointAt(2)), 40, 1e-6) << "turned, not stretched";
    EXPECT_EQ(doc->Model().UndoStep(0)->Kind, ukModify);
}

// A handle drag loses its figure in three ways, one after the other on the same component: by
// removal, by deselection and by freeing. The later mouse events must neither change a point nor
// add an undo step.
TEST_F(QuarvelDrag, HandleWhoseFigureGoesMidDragChangesNothing)
{
    Make();
    TLine* line = AddLine(20, 30, 60, 30);
    TLine* other = AddLine(20, 60, 60, 60);
    doc->SelectFigure(line);
    Press(60, 30);
    Move(65, 35);
    Move(70, 40);
    ASSERT_TRUE(doc->Dragging);
    // Its figure is deleted while the drag goes on.
    doc->RemoveSelectedFigures();
    doc->Refresh();
    // Counted after the removal, so a step made by the removal itself is not taken for one made by
    // the release.
    const int steps = doc->Model().UndoStepCount();
    Move(75, 45);
    Release(75, 45);
    EXPECT_EQ(doc->Model().UndoStepCount(), steps);
    EXPECT_EQ(doc->ActiveHandle(), nullptr);
    EXPECT_EQ(ViewDrag().DragState, 0);
    EXPECT_EQ(other->GetPointAt(2).X, 60);

    // Deselected mid-drag: the same.
    doc->SelectFigure(other);
    Press(60, 60);
    Move(65, 65);
    Move(70, 70);
    doc->DeselectAll(0);
    Release(70, 70);
    EXPECT_EQ(other->GetPointAt(2).X, 60);

    // Freed for good mid-drag: forgotten at once.
    doc->SelectFigure(other);
    Press(60, 60);
    Move(65, 65);
    Move(70, 70);
    ASSERT_NE(doc->ActiveHandle(), nullptr);
    // From here on the pointer dangles, so only the active handle and the figure count are looked
    // at.
    doc->Model().FreeFigure(other);
    EXPECT_EQ(doc->ActiveHandle(), nullptr);
    Move(72, 72);
    Release(72, 72);
    // The first line left with the removal above and the second was freed just now.
    EXPECT_EQ(doc->FigureCount(), 0);
}

TEST_F(QuarvelDrag, MoveAllAndEscape)
{
    Make();
    TLine* a = AddLine(10, 10, 20, 10);
    TLine* b = AddLine(10, 40, 20, 40);
    doc->SelectTool(8, "");
    // The press at 50, 50 is clear of both lines: this tool needs no figure under the pointer and
    // no selection.
    Drag(50, 50, 60, 70);
    ASSERT_EQ(doc->MovesAll.size(), 1u);
    const double dx = At(60, 70).X - At(50, 50).X, dy = At(60, 70).Y - At(50, 50).Y;
    EXPECT_NEAR(a->GetPointAt(1).X, 10 + dx, 1e-9);
    EXPECT_NEAR(b->GetPointAt(1).Y, 40 + dy, 1e-9);
    // A single undo has to bring back both lines, so the whole move must be one step.
    doc->UnDo();
    EXPECT_NEAR(a->GetPointAt(1).X, 10, 1e-9);
    EXPECT_NEAR(b->GetPointAt(1).Y, 40, 1e-9);

    // Esc in the middle of a drag: nothing moves.
    doc->SelectTool(0, "");
    Press(15, 10);
    Move(20, 20);
    Move(25, 30);
    ASSERT_TRUE(doc->Dragging);
    // The key goes to the component itself, while the mouse events go to its surface.
    QTest::keyClick(doc.get(), Qt::Key_Escape);
    EXPECT_FALSE(doc->Dragging);
    EXPECT_EQ(ViewDrag().DragState, 0);
    EXPECT_EQ(doc->Tracer(), nullptr);
    // The button is still held after Esc, so its release still arrives and must not complete the
    // cancelled move.
    Release(25, 30);
    EXPECT_TRUE(doc->Moves.empty());
    EXPECT_NEAR(a->GetPointAt(1).X, 10, 1e-9);
}

TEST_F(QuarvelDrag, SelectByFigureToggles)
{
    Make();
    TLine* a = AddLine(10, 10, 20, 10);
    TLine* b = AddLine(10, 40, 20, 40);
    // The first three flags set up the call, the last three are what it must leave. In every row
    // Result equals BAfter: the call returns whether the clicked figure ends up selected.
    struct TCase {
        const char* Name;
        bool ASelected, BSelected, Toggle;
        bool Result, AAfter, BAfter;
    };
    const TCase cases[] = {
        {"new, replaces", true, false, false, true, false, true},
        {"new, toggled in", true, false, true, true, true, true},
        {"selected, toggled out", true, true, true, false, true, false},
        {"selected, kept", false, true, false, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        doc->DeselectAll(0);
        if (c.ASelected)
            doc->SelectFigure(a);
        if (c.BSelected)
            doc->SelectFigure(b);
        EXPECT_EQ(doc->SelectByFigure(0, b, c.Toggle), c.Result);
        EXPECT_EQ(a->Selected, c.AAfter);
        EXPECT_EQ(b->Selected, c.BAfter);
    }
    // A figure locked against selection is refused even when nothing else is selected.
    b->LockSelect = true;
    doc->DeselectAll(0);
    EXPECT_FALSE(doc->SelectByFigure(0, b, false));
    EXPECT_FALSE(b->Selected);
    EXPECT_EQ(doc->GetRectElevation(80, 80, 90, 90), 0.0) << "no figure there";
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST_F(QuarvelDrag, IsometricPressPicksByDevicePosition)
{
    Make();
    TLine* line = AddLine(20, 30, 60, 30);
    auto* box = TRectangle::Create(DoublePoint(20, 50), DoublePoint(40, 70), {1, 0, clBlack},
                                   {bsClear, clWhite}, {doc->LayerAt(0), true, &doc->Model()})
                    .release();
    // Ownership was given up by release above, so the model must take the raw pointer before
    // anything else can leave the function.
    doc->Model().AppendFigure(std::unique_ptr<TFigure>(box));
    doc->SetIsometric(true);
    doc->Refresh();
    // Where the isometric view draws the middle of the line.
    double x = 40, y = 30, z = 0;
    // Converts in place: the world point passed in comes back as surface pixels.
    doc->IsoConvertXY(x, y, z);
    // Two pixels below the drawn line still counts as a hit.
    EXPECT_EQ(doc->FigureAtDevicePoint(0, Round(x), Round(y) + 2), line);
    doc->RouteMouseDown(surface(), mbLeft, 0, Round(x), Round(y));
    doc->RouteMouseUp(surface(), mbLeft, 0, Round(x), Round(y));
    EXPECT_TRUE(line->Selected);
    // A box is hit on its edge, not far off.
    double bx = 20, by = 60, bz = 0;
    // 20, 60 is halfway down the box's left edge, which runs from 50 to 70.
    doc->IsoConvertXY(bx, by, bz);
    EXPECT_EQ(doc->FigureAtDevicePoint(0, Round(bx) - 1, Round(by)), box);
    EXPECT_EQ(doc->FigureAtDevicePoint(0, Round(bx) - 40, Round(by)), nullptr);

    // The extent stays in world units although the view is isometric. The line supplies the lowest
    // Y, 30, and the highest X, 60; the box supplies the highest Y, 70.
    double maxX = -1, maxY = -1, minX = -1, minY = -1;
    doc->GetFiguresExtent(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, 20);
    EXPECT_DOUBLE_EQ(minY, 30);
    EXPECT_DOUBLE_EQ(maxX, 60);
    EXPECT_DOUBLE_EQ(maxY, 70);
}

} // namespace
} // namespace orvane::test
