// Operations that every figure class answers in its own way: lengths, areas
// and display names, the automatic dimension children, splitting at points,
// removing collinear nodes and the circle's radius editor.

#include "tests/support/FakeDrawing.h"
#include "tests/support/ScriptedDialogs.h"

#include "figures/ArcDimLine.h"
#include "figures/DimLine.h"
#include "figures/Ellipse.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvane::test {
namespace {

constexpr double pi = std::numbers::pi;

// Expected values are written to three decimals at the finest, and the default tolerance allows
// for that: 5 / sqrt(2) is 3.53553 and the tests say 3.536, which is 0.0005 off.
void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-3)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

class CrossClass : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so registering the same classes again has to be
    // harmless.
    void SetUp() override { RegisterBaseFigureClasses(); }

    FakeDrawing drawing;

    // Puts a new figure on layer 0, as part of the drawing. In the helpers below, Add takes over
    // the created figure and returns a plain pointer, so the tests never delete one and the
    // pointers last as long as the fixture's drawing.
    TCreation Here() { return {drawing.LayerAt(0), true, &drawing}; }
    TPolyline* Polyline(const TDoublePointArr& points, bool closed)
    {
        return drawing.Add(TPolyline::Create(points, TStroke{}, TFill{}, 0, closed, Here()));
    }
    TLine* Line(double x1, double y1, double x2, double y2)
    {
        return drawing.Add(TLine::CreateTwoPoint(DoublePoint(x1, y1), DoublePoint(x2, y2), TStroke{}, 0, Here()));
    }
    TCircle* Circle(double x, double y, double r)
    {
        return drawing.Add(TCircle::Create(DoublePoint(x, y), r, TStroke{}, TFill{}, Here()));
    }
    TRectangle* Box(double x1, double y1, double x2, double y2)
    {
        return drawing.Add(TRectangle::Create(DoublePoint(x1, y1), DoublePoint(x2, y2), {1, 0, 0},
                                              {1, 0xFFFFFF}, {drawing.LayerAt(0), true, &drawing}));
    }
};

// ---- measures and names ---------------------------------------------------------------------------------

TEST_F(CrossClass, LengthsAreasAndNames)
{
    const TDoublePointArr square = {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)};
    TFigure* closed = Polyline(square, true);
    TFigure* open = Polyline(square, false);
    TFigure* circle = Circle(0, 0, 1);
    TFigure* ellipse = drawing.Add(TEllipse::Create(DoublePoint(0, 0), 10, 5, 0, TStroke{}, TFill{}, Here()));
    TFigure* box = Box(0, 0, 10, 5);
    TFigure* arc = drawing.Add(TArc::Create(DoublePoint(0, 0), 3, 0, 1, asOpen, TStroke{}, TFill{}, Here()));
    // The open square misses its last side, so it has length 30 and no area. The ellipse's 237.5
    // fits the usual approximation 2(a² + b²) - (a - b)² / 2 with half axes 10 and 5: 250 - 12.5.
    // The exact perimeter has no closed formula.
    struct Case {
        TFigure* figure;
        double length, area;
        const char* name;
    } cases[] = {
        {closed, 40, 100, "Polyline"},
        {open, 30, 0, "Polyline"},
        {circle, 2 * pi, pi, "Circle"},
        {ellipse, pi * std::sqrt(237.5), 50 * pi, "Ellipse"},
        {box, 30, 50, "Rectangle"},
        {arc, 0, 0, "Arc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.figure->GetLength(), c.length, 1e-9);
        EXPECT_NEAR(c.figure->GetArea(), c.area, 1e-9);
        std::string name;
        c.figure->GetTypeName(name);
        EXPECT_EQ(name, c.name);
    }
}

// ---- dimension children ------------------------------------------------------------------------------------

TEST_F(CrossClass, LineDimensionFollowsTheLine)
{
    TLine* line = Line(0, 0, 10, 0);
    line->RebuildChildren();
    ASSERT_EQ(line->Children.size(), 1u);
    auto* dim = dynamic_cast<TADimLine*>(line->Children[0].get());
    ASSERT_NE(dim, nullptr);
    ExpectPoint(dim->GetPointAt(1), 0, 0);
    ExpectPoint(dim->GetPointAt(2), 10, 0);
    // The middle of the line is (5, 0), and the dimension stands 6 mm off it.
    ExpectPoint(dim->GetPointAt(3), 5, -6);
    EXPECT_EQ(dim->Drawing, &drawing);
    EXPECT_EQ(dim->Layer, nullptr);

    line->Move(0, 3);
    ASSERT_EQ(line->Children.size(), 1u);
    // Read again through Children and not through dim, so the check holds whether the move shifts
    // the child or replaces it. Moving up by 3 takes -6 to -3.
    ExpectPoint(line->Children[0]->GetPointAt(3), 5, -3);
}

TEST_F(CrossClass, CircleArcAndRectangleChildren)
{
    TCircle* circle = Circle(0, 0, 5);
    circle->RebuildChildren();
    ASSERT_EQ(circle->Children.size(), 1u);
    auto* diameter = dynamic_cast<TCDimLine*>(circle->Children[0].get());
    ASSERT_NE(diameter, nullptr);
    // The diameter runs at 45 degrees through the centre, from upper left to lower right: 5 /
    // sqrt(2) = 3.536 on both axes. Unlike the child of a line, which has no layer, this one takes
    // the layer of its circle.
    ExpectPoint(diameter->GetPointAt(1), -3.536, 3.536);
    ExpectPoint(diameter->GetPointAt(2), 3.536, -3.536);
    EXPECT_FALSE(diameter->AlwaysHorizontal);
    EXPECT_EQ(diameter->Layer, circle->Layer);

    TArc* arc = drawing.Add(TArc::Create(DoublePoint(0, 0), 10, 0, pi / 2, asOpen, TStroke{}, TFill{}, Here()));
    arc->RebuildChildren();
    ASSERT_EQ(arc->Children.size(), 1u);
    auto* angle = dynamic_cast<TArcDimLine*>(arc->Children[0].get());
    ASSERT_NE(angle, nullptr);
    // The angle dimension lies 6 mm outside the arc: 10 + 6.
    EXPECT_DOUBLE_EQ(angle->Radius, 16);
    EXPECT_DOUBLE_EQ(angle->GuideLength, 5.5);
    EXPECT_DOUBLE_EQ(angle->ArcFAngle, pi / 2);

    // A new rectangle dimensions sides 1-2 and 2-3, each 6 mm outside.
    TRectangle* box = Box(0, 0, 10, 5);
    box->RebuildChildren();
    ASSERT_EQ(box->Children.size(), 2u);
    // The first side has its middle at (5, 0) and goes down to -6. The second has its middle at
    // (10, 2.5) and goes right to 16.
    ExpectPoint(box->Children[0]->GetPointAt(3), 5, -6);
    ExpectPoint(box->Children[1]->GetPointAt(3), 16, 2.5);
}

TEST_F(CrossClass, DimensionLineItemTogglesTheChildAndItIsStored)
{
    TPolyline* p = Polyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, false);
    TPopupItems menu;
    int id = 100;
    // The active node chooses the segment to be dimensioned. Node 1 stands for the one from (0, 0)
    // to (10, 0), whose middle is (5, 0).
    p->SetActiveNode(1);
    p->AddPopupItems(menu, id);
    // Tags start at 100 here, so 0 can mean that the item was not found.
    int dimensionTag = 0;
    for (const TPopupItem& item : menu)
        if (item.Caption == "Dimension Line")
            dimensionTag = item.Tag;
    ASSERT_NE(dimensionTag, 0);

    p->PopupItemClick(dimensionTag);
    ASSERT_EQ(p->Children.size(), 1u);
    ExpectPoint(p->Children[0]->GetPointAt(3), 5, -6);

    // The child goes into the record and comes back.
    TMemoryStream stream;
    WriteFigureRecord(*p, stream);
    // A second stream over the written bytes reads them from the start.
    TMemoryStream in{stream.Bytes()};
    auto copy = ReadFigureRecord(in, drawing.LayerAt(0), &drawing, true);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Children.size(), 1u);
    EXPECT_NE(dynamic_cast<TADimLine*>(copy->Children[0].get()), nullptr);
    ExpectPoint(copy->Children[0]->GetPointAt(3), 5, -6);
    // The dimension stays with the segment when the copy moves.
    copy->Move(0, 1);
    ASSERT_EQ(copy->Children.size(), 1u);
    ExpectPoint(copy->Children[0]->GetPointAt(3), 5, -5);

    // The same item takes the dimension away again, so each click reverses the one before.
    p->PopupItemClick(dimensionTag);
    EXPECT_TRUE(p->Children.empty());
}

// ---- splitting at points ----------------------------------------------------------------------------------

TEST_F(CrossClass, SplitAtPointsKeepsOnlyTheLastPieces)
{
    TLine* line = Line(0, 0, 30, 0);
    TOwnedFigureList pieces;
    // Two cuts at 10 and 20 give three new figures of length 10. The line itself is not among them
    // and stays usable for the cuts below.
    EXPECT_TRUE(line->SplitAtPoints({DoublePoint(10, 0), DoublePoint(20, 0)}, pieces));
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& piece : pieces) {
        EXPECT_NE(piece.get(), line);
        EXPECT_NEAR(piece->GetLength(), 10, 1e-9);
    }
    // In order along the line: the piece before 10 was not split again.
    ExpectPoint(pieces[0]->GetPointAt(1), 0, 0);
    ExpectPoint(pieces[1]->GetPointAt(1), 10, 0);
    ExpectPoint(pieces[2]->GetPointAt(2), 30, 0);

    pieces.clear();
    // The point lies 20 mm off the line, so nothing is cut: the answer is false and the list stays
    // empty.
    EXPECT_FALSE(line->SplitAtPoints({DoublePoint(10, 20)}, pieces));
    EXPECT_TRUE(pieces.empty());
    // Cutting a line by another segment.
    EXPECT_TRUE(line->CutByLine(DoublePoint(15, -5), DoublePoint(15, 5), pieces));
    ASSERT_EQ(pieces.size(), 2u);
    ExpectPoint(pieces[0]->GetPointAt(2), 15, 0);
}

// ---- collinear nodes -----------------------------------------------------------------------------------------

TEST_F(CrossClass, CollinearNodesGoEveryOtherOne)
{
    const TDoublePointArr zigzag = {DoublePoint(0, 0), DoublePoint(5, 0.5), DoublePoint(10, 0), DoublePoint(15, 0.5),
                                    DoublePoint(20, 0)};
    TPolyline* p = Polyline(zigzag, false);
    // Nodes 2 and 4 lie 0.5 mm off and go. The node at (10, 0) stays, although by then it lies
    // exactly between its neighbours: one pass does not come back to a node after removing the one
    // before it.
    p->RemoveCollinearNodes();
    ASSERT_EQ(p->PointCount, 3);
    ExpectPoint(p->GetPointAt(1), 0, 0);
    ExpectPoint(p->GetPointAt(2), 10, 0);
    ExpectPoint(p->GetPointAt(3), 20, 0);
    EXPECT_EQ(p->SegmentCount(), 3);

    // Node 2 lies 2 mm off: it stays. The forwarder does the same.
    TPolyline* q = Polyline({DoublePoint(0, 0), DoublePoint(5, 2), DoublePoint(10, 0)}, false);
    q->FindCollinearNodes();
    EXPECT_EQ(q->PointCount, 3);
}

// ---- the circle's radius editor ------------------------------------------------------------------------------

TEST_F(CrossClass, CircleEditTakesOnlyANumber)
{
    struct Case {
        const char* name;
        bool cancel;
        const char* answer;
        int result;
        double radius;
    } cases[] = {
        {"number", false, "7.5", 1, 7.5},
        {"not a number", false, "abc", 0, 3},
        {"cancel", true, "", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCircle* circle = Circle(0, 0, 3);
        auto script = std::make_unique<TScriptedDialogs>();
        // Taken before the move below. The object stays where it is when its owner changes, so the
        // reference still reaches the recorded calls.
        TScriptedDialogs& dialogs = *script;
        if (c.cancel)
            dialogs.AnswerCancel(TScriptedDialogs::dkInput);
        else
            dialogs.AnswerText(TScriptedDialogs::dkInput, c.answer);
        // Lives for one round of the loop, so each case starts with its own script and an empty
        // list of calls.
        TDialogsOverride override(std::move(script));
        EXPECT_EQ(circle->Edit(), c.result);
        EXPECT_DOUBLE_EQ(circle->Radius, c.radius);
        // One call in every case: a text that is no number brings up no second dialog and does not
        // ask again.
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls()[0].Caption, "Circle Radius");
        EXPECT_EQ(dialogs.Calls()[0].Text, "Enter the value as mm");
        // The editor offers the current radius, written without decimals when it has none.
        EXPECT_EQ(dialogs.Calls()[0].Value, "3");
    }
}

} // namespace
} // namespace orvane::test
