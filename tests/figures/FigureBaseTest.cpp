// The figure base: point access, transforms, extents, styles and names.

#include "tests/support/FakeDrawing.h"
#include "TestFigures.h"

#include "figures/Line.h"
#include "figures/Vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace orvane::test {
namespace {

using std::numbers::pi;

// Checks the shared behaviour of figures through small objects built in each test, mostly without
// a layer or drawing. Points are numbered from 1, and a second set of base points mirrors them
// until the two differ; rotation relies on that second set. The tests follow this state through
// point writes, transforms and extents, then turn to styles, names, default values, flags, drawing
// events and copying. Where a drawing is needed, a fake one supplies the page and records events,
// or a null one stands in. Tables of cases build a fresh figure for each row, so no state passes
// from one row to the next.
void ExpectPoint(const TDoublePoint& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

// ---- point access and padding -------------------------------------------------------------

TEST(FigurePoints, ReadingFollowsThePaddingRules)
{
    // The first argument is the layer and the last the drawing; both are null, so nothing but the
    // figure's own state can affect the reads.
    auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
    // Empty: every read is (0, 0).
    for (int n : {-3, 0, 1, 2, 5})
        ExpectPoint(figure->GetPointAt(n), 0, 0);

    figure->SetPointAt(1, DoublePoint(1, 2));
    figure->SetPointAt(2, DoublePoint(3, 4));
    // Set by hand because SetPointAt stores a point without raising the count.
    figure->PointCount = 2;
    struct Case {
        int n;
        double x, y;
    };
    const Case cases[] = {
        {1, 1, 2}, {2, 3, 4},
        {3, 1, 2}, {5, 1, 2}, // past the end: point 1
        {0, 1, 2}, {-7, 1, 2}, // below 1: point 1, never before the array
    };
    for (const Case& c : cases) {
        // Adds the point number to a failure message, since ExpectPoint would otherwise report
        // only its own lines.
        SCOPED_TRACE(c.n);
        ExpectPoint(figure->GetPointAt(c.n), c.x, c.y);
    }
    // Base points never set apart read as the points, (0, 0) beyond them.
    ExpectPoint(figure->GetBasePoint(1), 1, 2);
    // Here the two reads part ways: GetPointAt(3) falls back to point 1, while GetBasePoint(3)
    // gives (0, 0).
    ExpectPoint(figure->GetBasePoint(3), 0, 0);
    EXPECT_FALSE(figure->OwnBasePoints());
}

TEST(FigurePoints, WritingPadsWithZeroPointsAndIgnoresNumbersBelowOne)
{
    auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
    // Writing point 4 into an empty figure creates points 1 to 3 on the way, each at (0, 0).
    figure->SetPointAt(4, DoublePoint(7, 8));
    // An assertion that stops the test, because the lines below index Points directly and a
    // shorter array would be read out of bounds.
    ASSERT_EQ(figure->Points.size(), 4u);
    for (int n = 1; n <= 3; ++n)
        ExpectPoint(figure->Points[size_t(n - 1)], 0, 0);
    // Point numbers start at 1 and the array at 0, so point 4 is at index 3.
    ExpectPoint(figure->Points[3], 7, 8);
    EXPECT_EQ(figure->PointCount, 0); // setters never change the count

    // The base points are the four points until one differs: then the
    // figure keeps its own, the points with that one changed.
    figure->SetBasePoint(3, DoublePoint(5, 6));
    // The base points number four, like the stored points, even though PointCount is still 0.
    ASSERT_EQ(figure->BasePointCount(), 4u);
    EXPECT_TRUE(figure->OwnBasePoints());
    ExpectPoint(figure->GetBasePoint(3), 5, 6);

    // The value 99 appears nowhere else here, so a write that landed on point 1 would show in the
    // last check. The sizes confirm that nothing was added either.
    for (int n : {0, -1, -100000}) {
        figure->SetPointAt(n, DoublePoint(99, 99));
        figure->SetBasePoint(n, DoublePoint(99, 99));
    }
    EXPECT_EQ(figure->Points.size(), 4u);
    EXPECT_EQ(figure->BasePointCount(), 4u);
    ExpectPoint(figure->GetPointAt(1), 0, 0);
}

// A figure keeps base points of its own only while they differ from its
// points: a move, scale or mirror takes both alike and keeps none; a
// rotation keeps the points it started from, so that a second turn about the
// same centre starts there too; a point set alone keeps the old one.
TEST(FigurePoints, BasePointsAreKeptOnlyWhileTheyDifferFromThePoints)
{
    auto line = TLine::CreateTwoPoint(1, 0, 0, 10, 0, 0, 0, 0, nullptr, true, nullptr);
    EXPECT_FALSE(line->OwnBasePoints());
    // The three steps take (0, 0)-(10, 0) to (2, 3)-(12, 3), then to (4, 6)-(24, 6), and the
    // mirror on the diagonal swaps the coordinates to give (6, 4)-(6, 24).
    line->Move(2, 3);
    line->Scale(DoublePoint(0, 0), 2, 2);
    line->Mirror(DoublePoint(0, 0), DoublePoint(1, 1));
    EXPECT_FALSE(line->OwnBasePoints());
    ExpectPoint(line->GetBasePoint(2), line->GetPointAt(2).X, line->GetPointAt(2).Y);

    // Copied by value before turning, as the line's own points change with each turn while the
    // checks need the starting ones.
    const TDoublePoint start1 = line->GetPointAt(1), start2 = line->GetPointAt(2);
    // Rotate leaves this flag as it finds it, so clearing it once serves both turns. The second
    // then adds to the first, a half turn in all from the same start, and (6, 4) ends at (-6, -4).
    // With the flag set, the second turn would take the first one's result as its base.
    line->ShapeChanged = false;
    line->Rotate(DoublePoint(0, 0), pi / 2);
    ASSERT_TRUE(line->OwnBasePoints());
    ExpectPoint(line->GetBasePoint(2), start2.X, start2.Y);
    line->Rotate(DoublePoint(0, 0), pi / 2);
    ExpectPoint(line->GetPointAt(1), -start1.X, -start1.Y);
    ExpectPoint(line->GetBasePoint(1), start1.X, start1.Y);
    // Moved together, the kept base points move too.
    line->Move(1, 1);
    ExpectPoint(line->GetBasePoint(1), start1.X + 1, start1.Y + 1);
    // Makes the current points the base again, so point 1 has (-5, -3) in both sets: the turned
    // (-6, -4) moved by (1, 1).
    line->ResetBasePoints();
    EXPECT_FALSE(line->OwnBasePoints());

    // Only the point changes. The base keeps the former (-5, -3), which the check writes as the
    // negated start plus 1.
    line->SetPointAt(1, DoublePoint(50, 50));
    ASSERT_TRUE(line->OwnBasePoints());
    ExpectPoint(line->GetBasePoint(1), -start1.X + 1, -start1.Y + 1);
    // Set back to the points, they are dropped again.
    line->SetBasePoint(1, line->GetPointAt(1));
    line->SetBasePoint(2, line->GetPointAt(2));
    EXPECT_FALSE(line->OwnBasePoints());
}

// Counts PointAdded calls.
class TCountingFigure : public TFigure {
public:
    using TFigure::TFigure;
    // Raised by the override below and never reset, so the expected values in the test are running
    // totals.
    int added = 0;
    void PointAdded() override { ++added; }
};

TEST(FigurePoints, PointAddedRunsOncePerAppendedPointOnlyWhenAsked)
{
    auto figure = TFigure::New<TCountingFigure>(nullptr, true, nullptr);
    // Three points are appended here, but NotifyPointAdded is still clear, so none of them is
    // reported.
    figure->SetPointAt(3, DoublePoint(1, 1));
    EXPECT_EQ(figure->added, 0);
    figure->NotifyPointAdded = true;
    // The array grows from three points to five. The padding point 4 is reported as well as point
    // 5, which makes two calls.
    figure->SetPointAt(5, DoublePoint(1, 1));
    EXPECT_EQ(figure->added, 2);
    // Point 2 exists already, so it is overwritten rather than appended and the total stays at 2.
    figure->SetPointAt(2, DoublePoint(1, 1));
    EXPECT_EQ(figure->added, 2);
}

TEST(FigurePoints, ListsAndFitting)
{
    auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
    for (int i = 1; i <= 5; ++i)
        figure->SetPointAt(i, DoublePoint(i, -i));
    // Five points are stored but only three count. The lists that follow stop at PointCount, not
    // at the end of the array.
    figure->PointCount = 3;
    EXPECT_EQ(figure->GetPoints().size(), 3u);
    EXPECT_EQ(figure->GetPointArray().size(), 3u);
    EXPECT_EQ(figure->GetPointsUpTo(2).size(), 2u);
    // A limit above the count is cut to the count, so 9 gives three points; a negative limit gives
    // an empty list.
    EXPECT_EQ(figure->GetPointsUpTo(9).size(), 3u);
    EXPECT_EQ(figure->GetPointsUpTo(-1).size(), 0u);
    ExpectPoint(figure->GetPoints()[2], 3, -3);

    // Cuts both arrays down to PointCount, so points 4 and 5 are gone for good.
    figure->FitPointArrays();
    EXPECT_EQ(figure->Points.size(), 3u);
    EXPECT_EQ(figure->BasePointCount(), 3u);

    TDoublePoint p;
    // The end point is the last counted one, number 3, not the fifth that was once written.
    figure->GetEndPoint(p);
    ExpectPoint(p, 3, -3);
    figure->GetStartPoint(p);
    ExpectPoint(p, 1, -1);

    // Unlike the setters, this changes the count too, so arrays and count are empty together.
    figure->ClearPoints();
    EXPECT_TRUE(figure->Points.empty());
    EXPECT_TRUE(figure->BasePointCount() == 0);
    EXPECT_EQ(figure->PointCount, 0);
}

// ---- transforms --------------------------------------------------------------------------------

std::unique_ptr<TLine> MakeLine(double x1, double y1, double x2, double y2)
{
    // Built without a drawing, so the line stays clear of page size and change events.
    return TLine::CreateTwoPoint(1, x1, y1, x2, y2, 0, 0, 0, nullptr, true, nullptr);
}

TEST(FigureTransforms, MoveScaleAndMirrorChangeBothPointArrays)
{
    struct Case {
        const char* name;
        std::function<void(TFigure&)> apply;
        double x1, y1, x2, y2;
    };
    // All rows start from (1, 2)-(3, 4). For the scale, each offset from the centre (1, 1) is
    // multiplied: the second point's offset (2, 3) becomes (4, 9), which lands on (5, 10).
    const Case cases[] = {
        {"move", [](TFigure& f) { f.Move(2, -3); }, 3, -1, 5, 1},
        {"scale about (1, 1)", [](TFigure& f) { f.Scale(DoublePoint(1, 1), 2, 3); }, 1, 4, 5, 10},
        {"mirror on the X axis", [](TFigure& f) { f.Mirror(DoublePoint(0, 0), DoublePoint(10, 0)); }, 1, -2, 3, -4},
        {"mirror on the diagonal", [](TFigure& f) { f.Mirror(DoublePoint(0, 0), DoublePoint(5, 5)); }, 2, 1, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = MakeLine(1, 2, 3, 4);
        c.apply(*line);
        ExpectPoint(line->GetPointAt(1), c.x1, c.y1, 1e-9);
        ExpectPoint(line->GetPointAt(2), c.x2, c.y2, 1e-9);
        // The base points must follow by the same amount, or a later rotation could start from
        // where the line used to be.
        ExpectPoint(line->GetBasePoint(1), c.x1, c.y1, 1e-9);
        ExpectPoint(line->GetBasePoint(2), c.x2, c.y2, 1e-9);
    }
}

TEST(FigureTransforms, MoveCarriesTheRotationCentreAndDropsTheRegion)
{
    auto line = MakeLine(0, 0, 1, 0);
    line->RotationCentre = DoublePoint(5, 5);
    // A real region gives a non-zero handle, so the 0 found after the move shows that the figure
    // let go of it. A region made for the old position would no longer match the figure.
    line->RgnHandle = CreateRectRgn(0, 0, 10, 10);
    line->Move(1, 2);
    ExpectPoint(line->RotationCentre, 6, 7);
    EXPECT_EQ(line->RgnHandle, 0u);
}

TEST(FigureTransforms, ScaleMultipliesTheRadiusByTheXFactor)
{
    auto disc = TFigure::New<TTestDisc>(nullptr, true, nullptr);
    disc->Radius = 2;
    // The factors differ on purpose: 2 * 2 gives 4, while using the Y factor would give 6.
    disc->Scale(DoublePoint(0, 0), 2, 3);
    EXPECT_DOUBLE_EQ(disc->Radius, 4);
}

TEST(FigureTransforms, RotationRebasesOnlyWhenTheShapeChangedOrTheCentreMoved)
{
    const TDoublePoint c = DoublePoint(1, 1);
    struct Case {
        const char* name;
        bool clearBetween;   // ShapeChanged cleared between the two turns
        TDoublePoint secondCentre;
        bool sameAsOneTurn;  // the result equals one turn by 0.2 about C
    };
    // Only the first row meets both conditions for adding up: the flag is cleared and the centre
    // is unchanged. The other two break one condition each.
    const Case cases[] = {
        {"cleared, same centre", true, c, true},
        {"set, same centre", false, c, false},
        {"cleared, other centre", true, DoublePoint(2, 1), false},
    };
    // The reference for adding up: a single turn by 0.2 from the same starting line. In floating
    // point 0.1 + 0.1 is exactly 0.2, which is why the results can be compared with EXPECT_EQ.
    auto once = MakeLine(3, 1, 5, 2);
    once->Rotate(c, 0.2);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto line = MakeLine(3, 1, 5, 2);
        // The flag is set on a new figure, so this turn starts from the points as they are and the
        // angle counts from zero.
        line->Rotate(c, 0.1);
        EXPECT_DOUBLE_EQ(line->RotationAngle(), 0.1);
        if (k.clearBetween)
            line->ShapeChanged = false;
        line->Rotate(k.secondCentre, 0.1);
        if (k.sameAsOneTurn) {
            // Computed from the base points: bit for bit the one turn.
            EXPECT_EQ(line->GetPointAt(1), once->GetPointAt(1));
            EXPECT_EQ(line->GetPointAt(2), once->GetPointAt(2));
            EXPECT_DOUBLE_EQ(line->RotationAngle(), 0.2);
        } else {
            // After a rebase the angle starts over, so it holds the second turn alone and not 0.2.
            EXPECT_DOUBLE_EQ(line->RotationAngle(), 0.1);
            // The base points are the first turn's result.
            auto first = MakeLine(3, 1, 5, 2);
            first->Rotate(c, 0.1);
            EXPECT_EQ(line->GetBasePoint(1), first->GetPointAt(1));
        }
        // Checks that turning does not clear the flag by itself. For rows that cleared it, the
        // condition holds without testing anything.
        EXPECT_TRUE(line->ShapeChanged || k.clearBetween);
    }
    // A quarter turn lands where it should.
    auto quarter = MakeLine(3, 1, 5, 2);
    // Relative to the centre (1, 1), the offset (2, 0) turns to (0, 2) and (4, 1) turns to (-1,
    // 4), giving (1, 3) and (0, 5).
    quarter->Rotate(c, pi / 2);
    ExpectPoint(quarter->GetPointAt(1), 1, 3, 1e-12);
    ExpectPoint(quarter->GetPointAt(2), 0, 5, 1e-12);
}

TEST(FigureTransforms, FlipAxesMirrorsAgainstThePageOnlyForTheAxesThatDiffer)
{
    FakeDrawing drawing; // page 210 x 297
    struct Case {
        uint8_t vert, horz;
        double x, y;
    };
    // A flipped coordinate is the page size minus the old value: 297 - 20 = 277 vertically and 210
    // - 10 = 200 horizontally.
    const Case cases[] = {
        {0, 0, 10, 20},        // same origin: unchanged
        {1, 0, 10, 297 - 20},  // vertical origin differs
        {0, 1, 210 - 10, 20},  // horizontal differs
        {1, 1, 200, 277},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.vert) << int(c.horz));
        auto vertex = TVertex::CreateAt(nullptr, true, &drawing, 10, 20);
        // The starting origin must be 0 for the table to hold, as an axis is mirrored only when
        // the value passed in differs from the figure's own.
        EXPECT_EQ(vertex->VertZero, 0);
        vertex->FlipAxes(c.vert, c.horz);
        ExpectPoint(vertex->GetPointAt(1), c.x, c.y);
        ExpectPoint(vertex->GetBasePoint(1), c.x, c.y);
        // FlipAxes moves the points but leaves the stored origin alone. A caller that changes the
        // origin has to set it separately, and calling again with the same values would mirror the
        // points back.
        EXPECT_EQ(vertex->VertZero, 0);
    }
    // Without a drawing nothing happens.
    auto loose = TVertex::CreateAt(nullptr, true, nullptr, 10, 20);
    // The page size comes from the drawing, so without one there is nothing to mirror against.
    loose->FlipAxes(1, 1);
    ExpectPoint(loose->GetPointAt(1), 10, 20);
}

// ---- extents -------------------------------------------------------------------------------------

TEST(FigureExtents, ByShapeKind)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TFigure>()> make;
        double maxX, maxY, minX, minY;
    };
    // Values are listed as maximum X and Y, then minimum X and Y, in GetExtent's order. A plain
    // vertex reaches 1 unit to each side of its point and a circle vertex 5.
    const Case cases[] = {
        {"two-point", [] { return std::unique_ptr<TFigure>(MakeLine(4, -1, -2, 3)); }, 4, 3, -2, -1},
        {"box", [] {
             auto box = TFigure::New<TTestBox>(nullptr, true, nullptr);
             // The corners are skewed so that each one supplies a different side: minimum Y 0 from
             // the first, maximum X 5 from the second, maximum Y 6 from the third and minimum X -1
             // from the fourth.
             box->SetPointAt(1, DoublePoint(0, 0));
             box->SetPointAt(2, DoublePoint(5, 1));
             box->SetPointAt(3, DoublePoint(4, 6));
             box->SetPointAt(4, DoublePoint(-1, 5));
             return std::unique_ptr<TFigure>(std::move(box));
         }, 5, 6, -1, 0},
        {"centre and radius", [] {
             auto disc = TFigure::New<TTestDisc>(nullptr, true, nullptr);
             disc->SetPointAt(1, DoublePoint(10, 20));
             disc->Radius = 3;
             return std::unique_ptr<TFigure>(std::move(disc));
         }, 13, 23, 7, 17},
        {"vertex", [] { return std::unique_ptr<TFigure>(TVertex::CreateAt(nullptr, true, nullptr, 2, 3)); },
         3, 4, 1, 2},
        {"circle vertex", [] {
             return std::unique_ptr<TFigure>(TVertex::CreateAt<TCircleVertex>(nullptr, true, nullptr, 2, 3));
         }, 7, 8, -3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto figure = c.make();
        double maxX = 0, maxY = 0, minX = 0, minY = 0;
        figure->GetExtent(maxX, maxY, minX, minY);
        EXPECT_DOUBLE_EQ(maxX, c.maxX);
        EXPECT_DOUBLE_EQ(maxY, c.maxY);
        EXPECT_DOUBLE_EQ(minX, c.minX);
        EXPECT_DOUBLE_EQ(minY, c.minY);
        TDoubleRect r;
        figure->GetExtentRect(r);
        // The rectangle takes the minimum corner first, the reverse of GetExtent's order.
        EXPECT_EQ(r, DoubleRect(c.minX, c.minY, c.maxX, c.maxY));
        // The centre is the middle of the extent. For the skewed box that is (2, 3).
        ExpectPoint(figure->GetCenter(), (c.maxX + c.minX) / 2, (c.maxY + c.minY) / 2);
    }
}

TEST(FigureExtents, NoShapeKindLeavesTheOutputsAndUnionWidens)
{
    auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
    // A point far from the initial values shows that having points is not enough: the base class
    // itself reports no extent.
    figure->SetPointAt(1, DoublePoint(100, 100));
    // Four different values, so that any write to them would be noticed.
    double maxX = 1, maxY = 2, minX = 3, minY = 4;
    figure->GetExtent(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 1);
    EXPECT_EQ(minY, 4);

    auto line = MakeLine(-5, 0, 2, 8);
    // Unlike GetExtent, UnionExtent reads these values first and only widens them. The maxima grow
    // from 1 to 2 and 8, the minimum X drops to -5, and the minimum Y stays 0 because the line
    // does not go below it.
    maxX = 1, maxY = 1, minX = 0, minY = 0;
    line->UnionExtent(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 2);
    EXPECT_EQ(maxY, 8);
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(minY, 0);
}

TEST(FigureExtents, InsideAndIntersectingRectangles)
{
    auto line = MakeLine(1, 1, 3, 2);
    EXPECT_TRUE(line->IsInsideRect(DoubleRect(3, 2, 1, 1)));     // corners in any order, edges included
    EXPECT_TRUE(line->IsInsideRect(DoubleRect(0, 0, 5, 5)));
    // The line starts at X 1, outside this rectangle's left edge at 2. Partial overlap does not
    // count as inside.
    EXPECT_FALSE(line->IsInsideRect(DoubleRect(2, 0, 5, 5)));
    // A marker value: a miss leaves it untouched, while a hit writes 0 to it.
    double value = 7;
    EXPECT_FALSE(line->IntersectsRect(DoubleRect(4, 4, 6, 6), value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(line->IntersectsRect(DoubleRect(2, 0, 6, 6), value));
    EXPECT_EQ(value, 0);
}

// ---- styles, names, notifications --------------------------------------------------------------

TEST(FigureStyles, SetStyleValueByIndex)
{
    struct Case {
        uint8_t index;
        int TFigure::*field;
    };
    // Pairs each index with the field it must reach. The member pointer lets one loop read all
    // six.
    const Case cases[] = {
        {0, &TFigure::PenColor}, {1, &TFigure::PenWidth}, {2, &TFigure::BrushColor},
        {3, &TFigure::PenStyle}, {4, &TFigure::BrushStyle}, {5, &TFigure::RowStyle},
    };
    for (const Case& c : cases) {
        auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
        figure->SetStyleValue(c.index, 42);
        EXPECT_EQ((*figure).*(c.field), 42) << int(c.index);
    }
    auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
    // Index 6 is past the last style, so the call is ignored and none of the six fields takes the
    // value.
    figure->SetStyleValue(6, 42);
    for (const Case& c : cases)
        EXPECT_NE((*figure).*(c.field), 42);
}

TEST(FigureStyles, ExtendedFillKindsAndClearFill)
{
    struct Case {
        const char* name;
        std::function<void(TFigure&)> apply;
        int brushStyle;
        uint8_t textureStyle;
    };
    // Texture and picture fills share brush style 23, so TextureStyle tells them apart: the number
    // passed in, here 4, for a texture and 25 for a picture.
    const Case cases[] = {
        {"hatch", [](TFigure& f) { f.SetHatchFill(3, 0, 0xFFFFFF, 1.5); }, 21, 0},
        {"gradient", [](TFigure& f) { f.SetGradientFill(2, 0, 0xFF); }, 22, 0},
        {"texture", [](TFigure& f) { f.SetPatternFill(4, 2); }, 23, 4},
        {"picture", [](TFigure& f) { f.SetPictureFill("tile.bmp", 2); }, 23, 25},
        {"clear", [](TFigure& f) { f.ClearFill(); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto figure = TFigure::New<TFigure>(nullptr, true, nullptr);
        c.apply(*figure);
        EXPECT_EQ(figure->BrushStyle, c.brushStyle);
        EXPECT_EQ(figure->TextureStyle, c.textureStyle);
    }
}

TEST(FigureNames, DefaultNameIsTheClassNameWithoutItsLetterAndTheHandle)
{
    auto line = MakeLine(0, 0, 1, 1);
    EXPECT_EQ(line->Name, "Line" + std::to_string(line->UserHandle()));
    EXPECT_EQ(line->ClassNameText, "TLine");
    auto vertex = TVertex::CreateAt(nullptr, true, nullptr, 0, 0);
    EXPECT_EQ(vertex->Name, "Vertex" + std::to_string(vertex->UserHandle()));
    EXPECT_NE(line->Name, vertex->Name);
    // The handle resolves to the figure while it lives.
    THandle handle = line->UserHandle();
    EXPECT_EQ(HandleRegistry::Find<TFigure>(handle), line.get());
    line.reset();
    EXPECT_EQ(HandleRegistry::Find<TFigure>(handle), nullptr);
}

TEST(FigureDefaults, ConstructorAndInitDefaults)
{
    FakeDrawing drawing;
    // Must come before the figure is made: the figure takes its vertical origin from the drawing
    // at construction, which is why VertZero is 1 below.
    drawing.verticalZero = vzTop;
    auto figure = TFigure::New<TFigure>(drawing.LayerAt(1), true, &drawing);
    EXPECT_EQ(figure->PenWidth, -1);
    EXPECT_EQ(figure->PenStyle, -1);
    EXPECT_EQ(figure->RowStyle, -1);
    EXPECT_EQ(figure->BrushStyle, -1);
    EXPECT_EQ(figure->BrushColor, -1);
    EXPECT_EQ(figure->FillColor2(), clNone);
    EXPECT_EQ(figure->HatchSpacing(), 2.0);
    EXPECT_EQ(figure->TextureScale(), 2);
    EXPECT_EQ(figure->PopStyle, 2);
    EXPECT_EQ(figure->ActiveNode(), 1);
    EXPECT_TRUE(figure->ShapeChanged);
    EXPECT_TRUE(figure->Visible);
    EXPECT_EQ(figure->VertZero, 1);
    EXPECT_EQ(figure->HorzZero, 0);
    EXPECT_EQ(figure->Layer, drawing.LayerAt(1));

    auto line = MakeLine(0, 0, 1, 1);
    // The two-point factory sets the count itself, unlike a figure filled through SetPointAt.
    EXPECT_EQ(line->PointCount, 2);
    EXPECT_EQ(line->ArrowHalfWidth, 1.2);
    EXPECT_EQ(line->ArrowLength, 3.5);
    std::string type;
    line->GetTypeName(type);
    EXPECT_EQ(type, "Line");
}

// The picture and the edit point are kept apart from the figure until set;
// reading them before gives none and the origin, and a new set of defaults
// drops the picture and its placement but not the edit point.
TEST(FigureDefaults, PictureAndEditPointAreKeptOnceSet)
{
    auto line = MakeLine(0, 0, 1, 1);
    EXPECT_EQ(line->AttachedBitmap(), nullptr);
    EXPECT_EQ(line->EditPoint(), TDoublePoint{});
    EXPECT_EQ(line->BitmapPlacement().OffsetX, 0);
    // Passing null when no picture is set is allowed and leaves the figure without one.
    line->SetAttachedBitmap(nullptr);
    EXPECT_EQ(line->AttachedBitmap(), nullptr);

    line->SetEditPoint(DoublePoint(3, 4));
    // The picture is handed over as a unique_ptr, so the figure owns it from here on and the
    // caller gets back only a plain pointer.
    line->SetAttachedBitmap(std::make_unique<TBitmap>(2, 3));
    line->SetBitmapPlacement({1.5, -2.5, 1, 2});
    ASSERT_NE(line->AttachedBitmap(), nullptr);
    EXPECT_EQ(line->AttachedBitmap()->Height(), 3);
    EXPECT_EQ(line->EditPoint(), DoublePoint(3, 4));
    EXPECT_EQ(line->BitmapPlacement().OffsetY, -2.5);
    EXPECT_EQ(line->BitmapPlacement().AlignH, 2);

    // Called a second time on a figure in use, to separate what a reset clears from what it keeps.
    line->InitDefaults();
    EXPECT_EQ(line->AttachedBitmap(), nullptr);
    EXPECT_EQ(line->BitmapPlacement().AlignV, 0);
    EXPECT_EQ(line->EditPoint(), DoublePoint(3, 4));
}

// The flags share bytes: setting or clearing one leaves every other as it was.
TEST(FigureDefaults, EachFlagIsItsOwn)
{
    // Plain function pointers are used because a flag that shares its byte with others cannot be
    // reached through a member pointer, as the style fields are.
    struct Flag {
        const char* name;
        bool (*get)(const TFigure&);
        void (*set)(TFigure&, bool);
    };
// Builds one table row from a flag's name: the name as text, then a reader and a writer. Neither
// lambda captures anything, so both convert to function pointers.
#define FLAG(f) {#f, [](const TFigure& x) { return bool(x.f); }, [](TFigure& x, bool v) { x.f = v; }}
    const Flag flags[] = {FLAG(Deleted),         FLAG(Selected),        FLAG(InDrawing),    FLAG(ShapeChanged),
                          FLAG(LockModify),      FLAG(LockMove),        FLAG(Diagonal),     FLAG(LockSelect),
                          FLAG(Combined),        FLAG(OldIntPoints),    FLAG(NotifyPointAdded), FLAG(HasChildren),
                          FLAG(AlignAnchor),     FLAG(RotationHandles), FLAG(DetailMode),   FLAG(Visible),
                          FLAG(NoFill),          FLAG(IsInside),        FLAG(RegionHitTest), FLAG(ShowInfo)};
#undef FLAG
    // Both backgrounds are needed. Among clear flags a write that sets a neighbour shows up, and
    // among set flags one that clears a neighbour does.
    for (const bool background : {false, true}) {
        for (const Flag& changed : flags) {
            SCOPED_TRACE(std::string(changed.name) + (background ? " among set flags" : " among clear flags"));
            auto figure = TFigure::New<TFigure>(nullptr, false, nullptr);
            for (const Flag& f : flags)
                f.set(*figure, background);
            changed.set(*figure, !background);
            // The changed flag is recognised by its address in the table, so both loops must go by
            // reference; copies would never match.
            for (const Flag& f : flags)
                EXPECT_EQ(f.get(*figure), &f == &changed ? !background : background) << f.name;
        }
    }
}

TEST(FigureNotifications, ChangedFiresTheDrawingsEvent)
{
    FakeDrawing drawing;
    auto line = TLine::CreateTwoPoint(1, 0, 0, 1, 1, 0, 0, 0, nullptr, true, &drawing);
    line->Changed();
    ASSERT_EQ(drawing.modified.size(), 1u);
    EXPECT_EQ(drawing.modified[0], line.get());
    // This temporary line has no drawing, so the call does nothing and the fake drawing's list
    // stays at one entry.
    MakeLine(0, 0, 1, 1)->Changed(); // no drawing: nothing to tell
    EXPECT_EQ(drawing.modified.size(), 1u);
}

TEST(DrawingRoles, ViewScaleIsChangedForAScopeOnly)
{
    TNullDrawing drawing;
    EXPECT_EQ(drawing.ViewScale(), (TViewScale{1, 0, 0}));
    {
        // The constructor puts the new scale in place and the destructor restores the one before
        // it, so the change lasts as long as this block.
        TScopedViewScale group(drawing, {2.5, 10, -4});
        EXPECT_EQ(drawing.ViewScale(), (TViewScale{2.5, 10, -4}));
        try {
            TScopedViewScale inner(drawing, {0.5, 0, 0});
            EXPECT_EQ(drawing.ViewScale().Magnification, 0.5);
            // Leaves the inner scope by an exception. Unwinding still runs its destructor, so the
            // check after the catch finds the outer 2.5, neither 0.5 nor the initial 1.
            throw std::runtime_error("drawing failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(drawing.ViewScale(), (TViewScale{2.5, 10, -4}));
    }
    EXPECT_EQ(drawing.ViewScale(), (TViewScale{1, 0, 0}));
}

TEST(DrawingRoles, NullDrawingCarriesAFigureHarmlessly)
{
    TNullDrawing drawing;
    auto line = TLine::CreateTwoPoint(1, 0, 0, 10, 10, 0, 0, 0, nullptr, true, &drawing);
    line->Select(); // handles come from the drawing and go back to it
    line->Changed();
    line->Move(1, 1);
    // The line was created with this drawing, yet it counts no figures, and asking for a layer
    // gives null. Code using a null drawing must expect both.
    EXPECT_EQ(drawing.FigureCount(), 0);
    EXPECT_EQ(drawing.LayerAt(0), nullptr);
    // Not everything is discarded: the press point and the drag offset are stored and can be read
    // back.
    drawing.SetPressPoint({3, 4});
    drawing.SetDragOffset({-1, 2});
    EXPECT_EQ(drawing.PressPoint().Y, 4);
    EXPECT_EQ(drawing.DragOffset().X, -1);
    // Destroyed while the drawing still exists, because the handles taken by Select are returned
    // to it.
    line.reset();
}

TEST(FigureAssign, AssignBaseCopiesTheSharedState)
{
    auto source = MakeLine(1, 2, 3, 4);
    source->PenWidth = 5;
    source->PenColor = 0x0A0B0C;
    source->PenStyle = 2;
    source->Angle = 0.5;
    source->SetRotationAngle(0.25);
    // A plain figure receives the state of a line, so the copy does not need both to be of the
    // same class.
    auto dest = TFigure::New<TFigure>(nullptr, true, nullptr);
    // The copy runs from the object called to the argument, so source is only read and dest is
    // overwritten.
    source->AssignBase(*dest);
    EXPECT_EQ(dest->PenWidth, 5);
    EXPECT_EQ(dest->PenColor, 0x0A0B0C);
    EXPECT_EQ(dest->PenStyle, 2);
    EXPECT_EQ(dest->Angle, 0.5);
    EXPECT_EQ(dest->RotationAngle(), 0.25);
    // The count comes along with the points; without it, GetPoints on the copy would give an empty
    // list.
    EXPECT_EQ(dest->PointCount, 2);
    EXPECT_EQ(dest->GetPoints(), source->GetPoints());
    EXPECT_EQ(dest->BasePointArray(), source->BasePointArray());
}

} // namespace
} // namespace orvane::test
