// The line figure: glued ends, moves with the selection, splitting,
// intersections and length.

#include "DrawingFixture.h"

#include "figures/Line.h"
#include "figures/Vertex.h"
#include "figures/LinePattern.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::test {
namespace {

// These tests check that a join between a line and a figure stays the same on both sides: the
// line's Join1 and Join2 pointers and the figure's list from JoinedLines. Setting or clearing an
// end updates both sides, moving a figure pulls along the ends glued to it, and destroying either
// party clears the other's reference. Later tests cover splitting, intersection, length and
// copying without joins, and a pattern record that turns an embedded figure into a vector outline.
class LineJoins : public DrawingFixture {
protected:
    TTestBox* AddBox(double x1, double y1, double x2, double y2)
    {
        auto box = TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing);
        box->SetBox(x1, y1, x2, y2);
        return drawing.Add(std::move(box));
    }
    // Counts entries rather than testing for presence, so a line entered twice for one figure
    // shows up as 2. The cast to size_t lets the result be compared with unsigned literals.
    static size_t Listed(const TFigure* figure, const TLine* line)
    {
        return size_t(std::count(figure->JoinedLines().begin(), figure->JoinedLines().end(), line));
    }
};

TEST_F(LineJoins, GluingMovesTheLineBetweenLists)
{
    auto* a = AddBox(0, 0, 1, 1);
    auto* b = AddBox(5, 5, 6, 6);
    auto* line = AddLine(0, 0, 5, 5);
    line->SetJoin1(a);
    EXPECT_EQ(Listed(a, line), 1u);
    line->SetJoin1(a); // the same figure again: nothing changes
    EXPECT_EQ(Listed(a, line), 1u);
    line->SetJoin1(b);
    EXPECT_EQ(Listed(a, line), 0u);
    EXPECT_EQ(Listed(b, line), 1u);
    // The line is now on two lists, b's through end 1 and a's through end 2, so the single Unjoin
    // below has to clear both.
    line->SetJoin2(a);
    line->Unjoin();
    EXPECT_EQ(line->Join1, nullptr);
    EXPECT_EQ(line->Join2, nullptr);
    EXPECT_TRUE(a->JoinedLines().empty());
    EXPECT_TRUE(b->JoinedLines().empty());
}

TEST_F(LineJoins, GluedLinesFollowTheirFigures)
{
    struct Case {
        const char* name;
        bool end1, end2; // glued to the moving figure
        bool otherEnd2;  // end 2 glued to a figure that stays
        // Expected ends after the figure moves by (3, 4). The line starts as (0, 0) to (10, 0), so
        // a glued end 1 goes to (3, 4), a glued end 2 goes to (13, 4), and a free end keeps its
        // place.
        TDoublePoint p1, p2;
    };
    const Case cases[] = {
        {"end 1", true, false, false, DoublePoint(3, 4), DoublePoint(10, 0)},
        {"end 2", false, true, false, DoublePoint(0, 0), DoublePoint(13, 4)},
        // Both ends to the same figure: listed once, each end moves once.
        {"both ends, one figure", true, true, false, DoublePoint(3, 4), DoublePoint(13, 4)},
        {"end 1 here, end 2 elsewhere", true, false, true, DoublePoint(3, 4), DoublePoint(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass adds fresh figures to the same drawing. Those of earlier passes stay there,
        // but their joins do not involve this pass's line.
        auto* moving = AddBox(-1, -1, 11, 1);
        auto* staying = AddBox(20, 20, 30, 30);
        auto* line = AddLine(0, 0, 10, 0);
        if (c.end1)
            line->SetJoin1(moving);
        if (c.end2)
            line->SetJoin2(moving);
        if (c.otherEnd2)
            line->SetJoin2(staying);
        EXPECT_EQ(Listed(moving, line), 1u);
        moving->Move(3, 4);
        EXPECT_EQ(line->GetPointAt(1), c.p1);
        EXPECT_EQ(line->GetPointAt(2), c.p2);
        // Base points stay.
        EXPECT_EQ(line->GetBasePoint(1), DoublePoint(0, 0));
        // Releasing one end of a line glued twice keeps it listed for the other.
        if (c.end1 && c.end2) {
            // The list entry has to last as long as either end is glued. With end 1 released, the
            // next move by (1, 0) takes only end 2 along, from (13, 4) to (14, 4), while end 1
            // stays at (3, 4).
            line->SetJoin1(nullptr);
            EXPECT_EQ(Listed(moving, line), 1u);
            moving->Move(1, 0);
            EXPECT_EQ(line->GetPointAt(1), DoublePoint(3, 4));
            EXPECT_EQ(line->GetPointAt(2), DoublePoint(14, 4));
            line->SetJoin2(nullptr);
            EXPECT_EQ(Listed(moving, line), 0u);
        }
    }
}

TEST_F(LineJoins, MovingWithTheSelection)
{
    auto* figure = AddBox(-1, -1, 1, 1);
    auto* single = AddLine(0, 0, 10, 0);
    single->SetJoin1(figure);
    auto* both = AddLine(0, 0, 0, 10);
    both->SetJoin1(figure);
    both->SetJoin2(AddBox(-1, 9, 1, 11));

    // The drawing flags the selected lines, then moves every selected figure.
    single->MovingWithSelection = true;
    both->MovingWithSelection = true;
    // A flagged line glued at one end has to be skipped here. Otherwise its end 1 would shift by 2
    // now and by 2 again in its own Move, ending at (4, 0) instead of (2, 0).
    figure->Move(2, 0);
    EXPECT_EQ(single->GetPointAt(1), DoublePoint(0, 0)); // it moves by itself next
    EXPECT_EQ(both->GetPointAt(1), DoublePoint(2, 0));   // glued at both ends: follows
    single->Move(2, 0);
    // The line's own Move clears the flag. If it stayed set, later moves of the figure alone would
    // no longer pull the glued end.
    EXPECT_FALSE(single->MovingWithSelection);
    EXPECT_EQ(single->GetPointAt(1), DoublePoint(2, 0));
    EXPECT_EQ(single->GetPointAt(2), DoublePoint(12, 0));
    // A line glued at both ends does not move by itself.
    both->Move(5, 5);
    // The flag is cleared even though this Move shifts no point. End 2 is still at (0, 10) because
    // the box it is glued to never moved.
    EXPECT_FALSE(both->MovingWithSelection);
    EXPECT_EQ(both->GetPointAt(2), DoublePoint(0, 10));
}

TEST_F(LineJoins, DestroyingEitherSideReleasesTheJoin)
{
    auto* figure = AddBox(-1, -1, 1, 1);
    auto* line = AddLine(0, 0, 10, 0);
    line->SetJoin1(figure);
    line->SetJoin2(figure);
    // RemoveFigure hands the figure to the caller, and reset destroys it at once. The figure held
    // the line through one list entry but two pointers, so both have to be cleared. The variable
    // figure must not be used after this.
    drawing.RemoveFigure(figure).reset();
    EXPECT_EQ(line->Join1, nullptr);
    EXPECT_EQ(line->Join2, nullptr);

    auto* other = AddBox(-1, -1, 1, 1);
    auto* line2 = AddLine(0, 0, 10, 0);
    line2->SetJoin2(other);
    // The opposite direction: the line goes first and has to take itself off the figure's list, or
    // the Move below would reach a destroyed line.
    drawing.RemoveFigure(line2).reset();
    EXPECT_TRUE(other->JoinedLines().empty());
    other->Move(1, 1); // nothing dangling to notify
}

TEST_F(LineJoins, BoundLinePointGluesToTheFigureHitLast)
{
    auto* lower = AddBox(0, 0, 20, 20);
    auto* upper = AddBox(5, 5, 15, 15);
    lower->BrushStyle = 0;
    upper->BrushStyle = 0;
    // Y grows upwards in the drawing but downwards in device pixels, so the corner with the larger
    // y, (0, 20), supplies the left and top of the region and (20, 0) the right and bottom.
    TPoint a = FakeDrawing::Device(0, 20), b = FakeDrawing::Device(20, 0);
    lower->RgnHandle = CreateRectRgn(a.X, a.Y, b.X, b.Y);
    a = FakeDrawing::Device(5, 15), b = FakeDrawing::Device(15, 5);
    upper->RgnHandle = CreateRectRgn(a.X, a.Y, b.X, b.Y);
    // End 2 at (10, 10) lies inside both regions, 0 to 20 and 5 to 15, so the outcome depends only
    // on the order in which the figures are tried.
    auto* line = AddLine(30, 30, 10, 10);
    drawing.BoundLinePoint(line, 2, DoublePoint(10, 10));
    EXPECT_EQ(line->Join2, lower); // walked from the top down: the lowest hit stays
    EXPECT_EQ(Listed(upper, line), 0u);
}

// ---- other line operations ----------------------------------------------------------------

TEST(LineOperations, SplitAtIntersectAndLength)
{
    FakeDrawing drawing;
    // The arguments are pen width 3, the ends (0, 0) and (40, 0), pen style 2, the colour and row
    // style 1. The checks on the pieces below rely on this order.
    auto line = TLine::CreateTwoPoint(3, 0, 0, 40, 0, 2, 0x00FF00, 1, drawing.LayerAt(1), true, &drawing);
    TOwnedFigureList pieces;
    // The point is 5 units off the line. A refused split returns false and adds nothing to the
    // list.
    EXPECT_FALSE(line->SplitAt(DoublePoint(20, 5), pieces));
    EXPECT_TRUE(pieces.empty());
    ASSERT_TRUE(line->SplitAt(DoublePoint(10, 0), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->GetPointAt(1), DoublePoint(0, 0));
    EXPECT_EQ(pieces[0]->GetPointAt(2), DoublePoint(10, 0));
    EXPECT_EQ(pieces[1]->GetPointAt(1), DoublePoint(10, 0));
    EXPECT_EQ(pieces[1]->GetPointAt(2), DoublePoint(40, 0));
    for (auto& piece : pieces) {
        EXPECT_EQ(piece->PenWidth, 3);
        EXPECT_EQ(piece->PenStyle, 2);
        EXPECT_EQ(piece->PenColor, 0x00FF00);
        EXPECT_EQ(piece->RowStyle, 1);
        EXPECT_EQ(piece->Layer, drawing.LayerAt(1));
    }
    EXPECT_EQ(line->GetPointAt(2), DoublePoint(40, 0)); // unchanged

    TDoublePointArr points;
    EXPECT_TRUE(line->IntersectSegment(DoublePoint(20, -5), DoublePoint(20, 5), points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].X, 20, 1e-9);
    EXPECT_NEAR(points[0].Y, 0, 1e-9);
    // Emptied so that the miss below can be seen to add no point of its own.
    points.clear();
    // The crossing at x = 50 lies beyond the end at 40, so the line counts as a segment and not as
    // an endless line.
    EXPECT_FALSE(line->IntersectSegment(DoublePoint(50, -5), DoublePoint(50, 5), points));
    EXPECT_TRUE(points.empty());

    EXPECT_DOUBLE_EQ(line->GetLength(), 40);
    auto diagonal = TLine::CreateTwoPoint(1, 0, 0, 3, 4, 0, 0, 0, nullptr, true, nullptr);
    EXPECT_DOUBLE_EQ(diagonal->GetLength(), 5);
}

TEST(LineOperations, CloneIsADirectCopyWithoutJoins)
{
    auto target = TVertex::CreateAt(nullptr, true, nullptr, 0, 0);
    auto line = TLine::CreateTwoPoint(2, 0, 0, 10, 0, 1, 0x0000FF, 3, nullptr, true, nullptr);
    line->SetJoin1(target.get());
    // These settings are given values other than those expected in the clone, so the checks below
    // would notice if Clone began to carry them over.
    line->SetInfo("note");
    line->HollowArrows = true;
    line->KeepDirection = true;
    line->NoStartHandle = true;
    auto clone = line->Clone();
    auto* copy = dynamic_cast<TLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Join1, nullptr);
    EXPECT_TRUE(copy->Info().empty());
    EXPECT_FALSE(copy->HollowArrows);
    EXPECT_FALSE(copy->KeepDirection);
    EXPECT_FALSE(copy->NoStartHandle);
    EXPECT_EQ(copy->RowStyle, 3);
    // One entry, the original's. Had the clone taken over the join, there would be a second one.
    EXPECT_EQ(target->JoinedLines().size(), 1u);
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

TEST(LinePatternMotif, OldPatternRecordTakesTheOutlineOfItsEmbeddedFigure)
{
    // The pattern reads its motif back as a figure record, which needs the figure classes to be
    // registered.
    RegisterBaseFigureClasses();
    struct Case {
        const char* name;
        std::unique_ptr<TFigure> figure;
        TVectorObject expected;
    };
    // Each case owns its figure through a unique_ptr, so the loop has to take the cases by
    // reference. The line from (2, 3) to (12, 5) is expected shifted to start at the origin,
    // giving (0, 0) to (10, 2).
    Case cases[] = {
        {"line", TLine::CreateTwoPoint(1, 2, 3, 12, 5, 0, 0, 0, nullptr, true, nullptr),
         TVectorObject::CreateLine(DoublePoint(0, 0), DoublePoint(10, 2))},
        {"vertex", TVertex::CreateAt(nullptr, true, nullptr, 4, 4),
         TVectorObject::CreatePoint(DoublePoint(1, 1))},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        stream.WriteDouble(50);  // gap, tenths of millimetres
        stream.WriteDouble(0);
        stream.WriteDouble(100); // unit length
        stream.WriteUInt8(2);    // motif: an embedded figure
        c.figure->SaveToStream(stream);
        // Writing leaves the position at the end, so the stream is rewound before the pattern
        // reads the fields in the order written above.
        stream.SetPosition(0);
        TPattern pattern;
        pattern.LoadFromStream(stream);
        ASSERT_NE(pattern.Vector, nullptr);
        // The stored 100 tenths of a millimetre become 10 millimetres.
        EXPECT_EQ(pattern.UnitLength, 10);
        ASSERT_EQ(pattern.Vector->Objects.size(), 1u);
        EXPECT_EQ(pattern.Vector->Objects[0], c.expected);
    }
}

} // namespace
} // namespace orvane::test
