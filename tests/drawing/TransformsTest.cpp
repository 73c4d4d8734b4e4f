// Transforms of the selection and the drawing: arrays, mirror with and
// without a copy, rotation, moving everything, page alignment, the knife,
// breaking at crossings (terminating whatever the cuts do), duplicates,
// conversion to curves, simplification and the extents.

#include "OpsFixture.h"

#include "tests/support/ScriptedDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

using Transforms = OpsTest;

// Where segments A-B and C-D cross inside both (ends excluded).
std::optional<TDoublePoint> crossing(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c,
                                     const TDoublePoint& d)
{
    // Solves a + t·r = c + u·s, with r = B - A and s = D - C; t and u are the fractions of the way
    // along A-B and C-D. For (0,0)-(20,0) against (10,-10)-(10,10), den is 400, t and u are both
    // 0.5, and the result is (10, 0).
    const double rx = b.X - a.X, ry = b.Y - a.Y, sx = d.X - c.X, sy = d.Y - c.Y;
    const double den = rx * sy - ry * sx;
    // den is the cross product of the two directions, so it is zero for parallel lines and also
    // for lines lying on top of each other. Overlapping lines thus have no crossing, and the
    // divisions below never get a zero divisor.
    if (std::fabs(den) < 1e-12)
        return std::nullopt;
    const double t = ((c.X - a.X) * sy - (c.Y - a.Y) * sx) / den;
    const double u = ((c.X - a.X) * ry - (c.Y - a.Y) * rx) / den;
    const double eps = 1e-9;
    // The margin is a fraction of each segment, not a distance. Leaving out the ends matters for
    // breaking: a piece that ends on the line that cut it no longer crosses that line, so the same
    // pair is not cut again.
    if (t <= eps || t >= 1 - eps || u <= eps || u >= 1 - eps)
        return std::nullopt;
    return DoublePoint(a.X + t * rx, a.Y + t * ry);
}

// A straight line that the knife cuts where a cutting segment crosses it.
class CutLine : public TLine {
public:
    using TLine::TLine;
    // Points are numbered from 1. The base point and the current point get the same coordinates,
    // so a new line or piece starts with the two in agreement. The caller owns the result until it
    // hands it to a list or a drawing.
    static std::unique_ptr<CutLine> Make(TDrawingServices& d, const TDoublePoint& a, const TDoublePoint& b)
    {
        auto line = TFigure::New<CutLine>(d.LayerAt(0), true, &d);
        for (int i : {1, 2}) {
            line->SetBasePoint(i, i == 1 ? a : b);
            line->SetPointAt(i, i == 1 ? a : b);
        }
        line->PenWidth = 1;
        line->PenStyle = 0;
        return line;
    }
    // Appends the two halves in the direction of the line, start to crossing and then crossing to
    // end, and leaves this line itself unchanged. With no crossing the list is not touched. Both
    // halves share the very same crossing point, so no gap opens between them.
    bool CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list) override
    {
        auto hit = crossing(GetPointAt(1), GetPointAt(2), p1, p2);
        if (!hit)
            return false;
        list.push_back(Make(*Drawing, GetPointAt(1), *hit));
        list.push_back(Make(*Drawing, *hit, GetPointAt(2)));
        return true;
    }
    // Adds to whatever points already holds and never clears it; the result tells whether this one
    // call added a point.
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override
    {
        auto hit = crossing(GetPointAt(1), GetPointAt(2), p1, p2);
        if (hit)
            points.push_back(*hit);
        return hit.has_value();
    }
    // Accepts points in any order, with repeats and with points at or beyond the ends. Those left,
    // n distinct points inside the line, give n + 1 pieces from start to end; with none left it
    // returns false and adds nothing. A line from (5,-5) to (5,15) with points at Y 10 and 0 gives
    // the pieces -5 to 0, 0 to 10 and 10 to 15.
    bool SplitAtPoints(const TDoublePointArr& points, TOwnedFigureList& list) override
    {
        TDoublePointArr inner;
        const TDoublePoint a = GetPointAt(1), b = GetPointAt(2);
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        for (const TDoublePoint& p : points) {
            // Projects p on the line as a fraction of its length. For a line of zero length this
            // is 0/0, not a number, which fails both comparisons below, so such a line is never
            // split.
            const double t = ((p.X - a.X) * (b.X - a.X) + (p.Y - a.Y) * (b.Y - a.Y)) / (length * length);
            if (t > 1e-9 && t < 1 - 1e-9)
                inner.push_back(p);
        }
        if (inner.empty())
            return false;
        // The pieces are made by walking from point to point, so the points must come in order of
        // distance from the start; unsorted, the pieces would run back over each other.
        std::sort(inner.begin(), inner.end(), [&](const TDoublePoint& p, const TDoublePoint& q) {
            return std::hypot(p.X - a.X, p.Y - a.Y) < std::hypot(q.X - a.X, q.Y - a.Y);
        });
        TDoublePoint from = a;
        for (const TDoublePoint& p : inner) {
            // Two cutters through the same spot give the same point twice. Skipping the repeat
            // avoids a piece of zero length, and from stays where it is.
            if (std::hypot(p.X - from.X, p.Y - from.Y) < 1e-9)
                continue;
            list.push_back(Make(*Drawing, from, p));
            from = p;
        }
        list.push_back(Make(*Drawing, from, b));
        return true;
    }
};

// A figure (not a line, so never a cutter itself) whose cut always gives a
// copy of itself and a new line along the cutter: each new line cuts the
// copy again, and the pieces keep cutting each other.
class EndlessCut : public TPolyline {
public:
    using TPolyline::TPolyline;
    // Makes no crossing test at all: it reports a cut for any segment, even one parallel to the
    // figure or far from it. That is what keeps a breaking command supplied with new work.
    bool CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list) override
    {
        TDoublePointArr points;
        for (int k = 1; k <= PointCount; ++k)
            points.push_back(GetPointAt(k));
        // CreateAs keeps the copy an EndlessCut; made as a plain TPolyline it would lose this
        // override, and the growth would end.
        list.push_back(TPolyline::CreateAs<EndlessCut>(points, {1, 0, clBlack}, {1, clWhite}, 0, false,
                                                       {Layer, true, Drawing}));
        list.push_back(CutLine::Make(*Drawing, p1, p2));
        return true;
    }
};

// A polyline cut into two by a segment crossing its first segment.
class CutPolyline : public TPolyline {
public:
    using TPolyline::TPolyline;
    // Looks at the first segment alone, so a cutter through a later one reports no cut. Points
    // (0,0), (20,0), (20,20) cut at (10,0) give (0,0)-(10,0) and (10,0)-(20,0)-(20,20). The
    // crossing ends one piece and starts the other.
    bool CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list) override
    {
        auto hit = crossing(GetPointAt(1), GetPointAt(2), p1, p2);
        if (!hit)
            return false;
        TDoublePointArr first{GetPointAt(1), *hit};
        TDoublePointArr rest{*hit};
        for (int k = 2; k <= PointCount; ++k)
            rest.push_back(GetPointAt(k));
        // The pieces are plain open TPolylines, not CutPolylines, so any further cut of them goes
        // through the base class.
        for (auto* points : {&first, &rest})
            list.push_back(TPolyline::Create(*points, 1, 0, clBlack, 1, clWhite, 0, false, Layer, true, Drawing));
        return true;
    }
    bool IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points) override
    {
        auto hit = crossing(GetPointAt(1), GetPointAt(2), p1, p2);
        if (hit)
            points.push_back(*hit);
        return hit.has_value();
    }
};

// Puts a figure at the end of the drawing and hands back a pointer of its own type for the test to
// look at. The raw pointer has to be taken before the move, since the unique_ptr no longer holds
// the figure afterwards. The drawing is the owner, so a test must not delete it.
template <typename T>
T* add(TQVDrawing& d, std::unique_ptr<T> figure)
{
    T* raw = figure.get();
    d.Model().AppendFigure(std::move(figure));
    return raw;
}

// 3 columns by 2 rows are 6 cells; the source fills the first, which leaves 5 copies.
TEST_F(Transforms, RectangularArrayMakesACopyPerCellButTheFirst)
{
    auto& d = Make();
    TLine* line = AddLine(0, 0, 1, 0);
    Select({line});
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason r) {
        EXPECT_EQ(r, irCreate);
        ++inserted;
    };
    d.ArrayRectSelection(3, 2, 10, 20);
    ASSERT_EQ(d.FigureCount(), 6);
    // The insert event fires once for the whole array, not once per copy.
    EXPECT_EQ(inserted, 1);
    // Copies come row by row, with the column changing fastest. The copy at index i is figure i +
    // 1 because the source keeps place 0.
    const TDoublePoint expected[] = {DoublePoint(10, 0), DoublePoint(20, 0), DoublePoint(0, 20),
                                     DoublePoint(10, 20), DoublePoint(20, 20)};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.FigureAt(i + 1)->GetPointAt(1), expected[i]);
        EXPECT_FALSE(d.FigureAt(i + 1)->Selected);
    }
    // A single undo has to take away all five copies.
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{line}));
}

// round(2π / |Angle|) - 1 copies of one line. An angle that gives no count
// (zero, not a number) or more copies than a command may make (10000
// figures) is refused with the message that says so, and changes nothing;
// an infinite angle gives a count of 0, so no copy, and says nothing.
TEST_F(Transforms, PolarArrayCopyCounts)
{
    struct Case {
        double Angle;
        int Copies;
        bool Refused;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double turn = 2 * std::numbers::pi;
    // A quarter turn gives round(4) - 1 = 3 copies in either direction; 4 gives round(1.57) - 1 =
    // 1 and 5 gives round(1.26) - 1 = 0. The last two rows sit on both sides of the limit: turn /
    // 10001 makes exactly 10000 copies and is allowed, turn / 10002 would make 10001 and is
    // refused.
    const Case cases[] = {{std::numbers::pi / 2, 3, false},
                          {-std::numbers::pi / 2, 3, false},
                          {4, 1, false},
                          {5, 0, false},
                          {inf, 0, false},
                          {-inf, 0, false},
                          {0, 0, true},
                          {nan, 0, true},
                          {1e-9, 0, true},
                          {turn / 3600, 3599, false},
                          {turn / 3601, 3600, false},
                          {turn / 10001, 10000, false},
                          {turn / 10002, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Angle);
        auto& d = Make();
        TLine* line = AddLine(10, 0, 20, 0);
        Select({line});
        int inserted = 0;
        d.OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
        auto dialogs = std::make_unique<TScriptedDialogs>();
        // The pointer is taken before the guard becomes the owner of the dialogs. It is good until
        // the guard goes at the end of this pass of the loop.
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride guard(std::move(dialogs));
        // An answer is queued just for the refused cases. The others must finish without showing a
        // message, which the checks on the texts and on Unexpected confirm.
        if (c.Refused)
            script->AnswerMessage(IDOK);
        d.ArrayPolarSelection(DoublePoint(0, 0), c.Angle);
        EXPECT_EQ(d.FigureCount(), 1 + c.Copies);
        EXPECT_EQ(inserted, c.Copies > 0 ? 1 : 0);
        EXPECT_EQ(d.Model().UndoStepCount(), c.Copies > 0 ? 1 : 0);
        EXPECT_EQ(
            script->MessageTexts(),
            c.Refused
                ? std::vector<std::string>{"Polar Array would make more than 10000 figures or more than "
                                           "1000000 points, more than a drawing needs. Nothing was changed."}
                : std::vector<std::string>{});
        EXPECT_EQ(script->Unexpected(), 0);
        EXPECT_TRUE(line->Selected);
        // The second of three copies is half a turn from the source, so it lands on (-10, 0) for a
        // positive and for a negative angle alike, and one check serves both rows.
        if (c.Copies == 3) {
            EXPECT_NEAR(d.FigureAt(2)->GetPointAt(1).X, -10, 1e-9);
            EXPECT_NEAR(d.FigureAt(2)->GetPointAt(1).Y, 0, 1e-9);
        }
    }
}

// Columns × Rows cells but the first, one copy of the line in each: a grid
// of more copies than a command may make says so and changes nothing, as
// the polar array does; 3600 copies and more, up to that, are made.
TEST_F(Transforms, RectangularArrayCopyCounts)
{
    struct Case {
        int Columns, Rows;
        int Copies;
        bool Refused;
    };
    // 61 × 60 - 1 = 3659 and 100 × 100 - 1 = 9999 stay within the limit, while 200 × 100 - 1 =
    // 19999 does not. A zero or negative count makes nothing and gives no message. INT32_MAX
    // squared needs 62 bits; cut down to 32 it would become 1, which would look like an array of
    // no copies instead of one to refuse.
    const Case cases[] = {
        {3, 2, 5, false},        {0, 3, 0, false},    {3, -1, 0, false},   {61, 60, 3659, false},
        {100, 100, 9999, false}, {200, 100, 0, true}, {10001, 2, 0, true}, {INT32_MAX, INT32_MAX, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Rows));
        auto& d = Make();
        TLine* line = AddLine(0, 0, 1, 0);
        Select({line});
        auto dialogs = std::make_unique<TScriptedDialogs>();
        TScriptedDialogs* script = dialogs.get();
        TDialogsOverride guard(std::move(dialogs));
        if (c.Refused)
            script->AnswerMessage(IDOK);
        // Steps of 0.5 and 0.25 are exact in binary, so the position of the last copy can be
        // compared without a tolerance.
        d.ArrayRectSelection(c.Columns, c.Rows, 0.5, 0.25);
        // Has to be an ASSERT: the check on the last copy below uses this count as an index.
        ASSERT_EQ(d.FigureCount(), 1 + c.Copies);
        EXPECT_EQ(d.Model().UndoStepCount(), c.Copies > 0 ? 1 : 0);
        EXPECT_EQ(
            script->MessageTexts(),
            c.Refused
                ? std::vector<std::string>{"Rectangular Array would make more than 10000 figures or more "
                                           "than 1000000 points, more than a drawing needs. Nothing was "
                                           "changed."}
                : std::vector<std::string>{});
        EXPECT_EQ(script->Unexpected(), 0);
        if (c.Copies > 0) {
            // The last copy sits in the last column of the last row.
            EXPECT_EQ(d.FigureAt(c.Copies)->GetPointAt(1),
                      DoublePoint((c.Columns - 1) * 0.5, (c.Rows - 1) * 0.25));
        }
    }
}

// The axis runs along X = 0, so mirroring just changes the sign of X. With a copy, the selection
// passes from the sources to the new figures, which stand after them at 2 and 3.
TEST_F(Transforms, MirrorCopyLeavesTheSourcesAndOneUndoRemovesTheCopies)
{
    auto& d = Make();
    TLine* a = AddLine(1, 1, 5, 1);
    TLine* b = AddLine(1, 3, 5, 3);
    Select({a, b});
    d.MirrorSelection(DoublePoint(0, 0), DoublePoint(0, 10), true);
    ASSERT_EQ(d.FigureCount(), 4);
    EXPECT_EQ(a->GetPointAt(1), DoublePoint(1, 1));
    EXPECT_FALSE(a->Selected || b->Selected);
    EXPECT_TRUE(d.FigureAt(2)->Selected && d.FigureAt(3)->Selected);
    EXPECT_NEAR(d.FigureAt(2)->GetPointAt(1).X, -1, 1e-9);
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b}));

    // The second half mirrors in place: no figure is added, and the line itself goes from X 5 to
    // -5 and back with the undo.
    d.DeselectAll(0);
    Select({a});
    d.MirrorSelection(DoublePoint(0, 0), DoublePoint(0, 10), false);
    EXPECT_NEAR(a->GetPointAt(2).X, -5, 1e-9);
    d.UnDo();
    EXPECT_EQ(a->GetPointAt(2), DoublePoint(5, 1));
}

TEST_F(Transforms, RotateIsOneUndoStep)
{
    auto& d = Make();
    TLine* a = AddLine(10, 0, 20, 0);
    Select({a});
    // A positive quarter turn takes (10, 0) to (0, 10), up to the rounding of sine and cosine.
    d.RotateSelection(DoublePoint(0, 0), std::numbers::pi / 2);
    EXPECT_NEAR(a->GetPointAt(1).X, 0, 1e-9);
    EXPECT_NEAR(a->GetPointAt(1).Y, 10, 1e-9);
    d.UnDo();
    // Compared exactly, unlike the turned points: undo must bring back the old coordinates
    // themselves, without the small error that turning back could leave.
    EXPECT_EQ(a->GetPointAt(1), DoublePoint(10, 0));
}

TEST_F(Transforms, MoveAllVetoedFiresNothingAndUndoRestoresEveryFigure)
{
    auto& d = Make();
    TLine* selected = AddLine(0, 0, 10, 0);
    TLine* other = AddLine(0, 5, 10, 5);
    Select({selected});
    int moved = 0, after = 0;
    d.OnFigureMoved = [&](QObject*, TFigure*, double, double) { ++moved; };
    d.OnAfterMoveAll = [&](QObject*, double, double) { ++after; };
    // The handler gets the offsets by reference and may change them. Setting both to zero cancels
    // the move: no event for a figure, none at the end and no undo step.
    d.OnBeforeMoveAll = [](QObject*, double& dx, double& dy) { dx = dy = 0; };
    d.MoveAll(3, 4);
    EXPECT_EQ(moved + after, 0);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);

    // Replaces the cancelling handler. Doubling dx turns the move (3, 4) into (6, 4), so the other
    // line goes from (0, 5) to (6, 9).
    d.OnBeforeMoveAll = [](QObject*, double& dx, double&) { dx *= 2; };
    d.MoveAll(3, 4);
    // One event per figure, the unselected one included, but a single event after the whole move.
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(other->GetPointAt(1), DoublePoint(6, 9));
    d.UnDo();
    EXPECT_EQ(selected->GetPointAt(1), DoublePoint(0, 0));
    EXPECT_EQ(other->GetPointAt(1), DoublePoint(0, 5));
}

// Alignment up brings the smallest Y of the drawing to 5, here from 40; alignment down brings the
// largest Y to 10 short of the work height. Neither records an undo step.
TEST_F(Transforms, PageAlignment)
{
    auto& d = Make();
    AddLine(20, 40, 30, 60);
    AddLine(0, 50, 10, 70);
    d.AlignPageUp();
    double maxX, maxY, minX, minY;
    // The two maxima come before the two minima in the arguments. All four are doubles, so the
    // compiler will not notice a swapped pair.
    d.GetDrawingBounds(maxX, maxY, minX, minY);
    EXPECT_DOUBLE_EQ(minY, 5);
    d.AlignPageDown();
    d.GetDrawingBounds(maxX, maxY, minX, minY);
    EXPECT_DOUBLE_EQ(maxY, d.WorkHeight() - 10);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

// The knife runs down X = 10. It crosses two lines but may cut just the selected one; the third
// begins at X 12 and is missed though selected. The pieces go to the end of the drawing, so the
// untouched figures move down to places 0 and 1 and the pieces take 2 and 3.
TEST_F(Transforms, KnifeReplacesTheCutFiguresByTheirPieces)
{
    auto& d = Make();
    CutLine* cut = add(d, CutLine::Make(d.Model(), DoublePoint(0, 0), DoublePoint(20, 0)));
    CutLine* unselected = add(d, CutLine::Make(d.Model(), DoublePoint(0, 5), DoublePoint(20, 5)));
    TLine* plain = AddLine(12, -5, 20, -5); // the knife misses it
    Select({cut, plain});
    d.KnifeSelection(DoublePoint(10, -10), DoublePoint(10, 10));
    ASSERT_EQ(d.FigureCount(), 4);
    // A Z of -1 means the figure is no longer in the drawing. The pointer still serves here
    // because undo brings back the same object, as the comparison of pointers after it shows.
    EXPECT_EQ(Z(cut), -1);
    EXPECT_EQ(Z(unselected), 0);
    EXPECT_TRUE(d.FigureAt(2)->Selected && d.FigureAt(3)->Selected);
    EXPECT_EQ(d.FigureAt(2)->GetPointAt(2), DoublePoint(10, 0));
    ASSERT_EQ(d.Model().UndoStepCount(), 1);
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{cut, unselected, plain}));
    d.ReDo();
    EXPECT_EQ(d.FigureCount(), 4);

    // Nothing cut: no step.
    d.DeselectAll(0);
    Select({plain});
    d.KnifeSelection(DoublePoint(10, -10), DoublePoint(10, 10));
    // Still the one step of the first cut, which the redo put back.
    EXPECT_EQ(d.Model().UndoStepCount(), 1);
}

TEST_F(Transforms, KnifeCutsPolylinesAndLinesOfTheDrawing)
{
    auto& d = Make();
    // This test uses the program's own figure types, not the cuttable ones above. The knife at X =
    // 5 crosses the square's sides at Y 0 and Y 10, and the line at Y 20.
    TPolyline* square =
        AddPolyline({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)}, true);
    TLine* line = AddLine(-5, 20, 15, 20);
    Select({square, line});
    d.KnifeSelection(DoublePoint(5, -5), DoublePoint(5, 25));
    // The square opens into two polylines, the line into two lines.
    ASSERT_EQ(d.FigureCount(), 4);
    EXPECT_EQ(Z(square), -1);
    EXPECT_EQ(Z(line), -1);
    int polylines = 0;
    for (TFigure* f : Figures()) {
        EXPECT_TRUE(f->Selected);
        if (auto* p = dynamic_cast<TPolyline*>(f)) {
            ++polylines;
            EXPECT_FALSE(p->Closed);
            // Each half is 5 + 10 + 5 = 20 long. A piece closed along the cut would measure 30.
            EXPECT_NEAR(p->GetLength(), 20, 1e-9);
        }
    }
    EXPECT_EQ(polylines, 2);
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{square, line}));
}

TEST_F(Transforms, TwoCrossingLinesBreakIntoFour)
{
    auto& d = Make();
    CutLine* a = add(d, CutLine::Make(d.Model(), DoublePoint(0, 0), DoublePoint(20, 0)));
    CutLine* b = add(d, CutLine::Make(d.Model(), DoublePoint(10, -10), DoublePoint(10, 10)));
    Select({a, b});
    // Each line is cutter and cut at once: they meet at (10, 0) and give two halves each. The
    // halves touch only at their ends, which do not count as crossings, so the breaking stops
    // there.
    d.InterBreakSelection();
    ASSERT_EQ(d.FigureCount(), 4);
    for (TFigure* f : Figures())
        EXPECT_TRUE(f->Selected);
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b}));
    // After the undo the pieces are out of the drawing, and clearing the list must let go of them
    // too: no figure may remain held.
    d.ClearUndoList();
    EXPECT_EQ(d.Model().HeldFigureCount(), 0u);
}

// The line crosses the polyline's first segment at (10, 0), the one segment that CutPolyline can
// cut.
TEST_F(Transforms, PolylineIsCutButNeverCuts)
{
    auto& d = Make();
    auto polyline =
        TPolyline::CreateAs<CutPolyline>({DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(20, 20)},
                                         {1, 0, clBlack}, {1, clWhite}, 0, false, {d.LayerAt(0), true, &d.Model()});
    CutPolyline* p = add(d, std::move(polyline));
    CutLine* line = add(d, CutLine::Make(d.Model(), DoublePoint(10, -10), DoublePoint(10, 10)));
    Select({p, line});
    d.InterBreakSelection();
    // The polyline's two pieces and the line's two halves.
    EXPECT_EQ(d.FigureCount(), 4);
    EXPECT_EQ(Z(p), -1);
    EXPECT_EQ(Z(line), -1);
    int polylines = 0;
    for (TFigure* f : Figures())
        polylines += dynamic_cast<TPolyline*>(f) ? 1 : 0;
    EXPECT_EQ(polylines, 2);
}

TEST_F(Transforms, BreakingTerminatesOnTouchingCollinearAndDuplicateLines)
{
    struct Case {
        const char* Name;
        std::vector<std::array<double, 4>> Lines;
        int Expected;
    };
    // The first three pairs have no crossing inside both lines: one meets at an end, the other two
    // are parallel with a zero cross product, so they stay two lines. In the ladder each of the
    // two rungs breaks into 2 and the upright, cut at Y 0 and Y 10, into 3, which makes 7.
    const Case cases[] = {
        {"touching", {{0, 0, 10, 0}, {10, 0, 10, 10}}, 2},
        {"collinear", {{0, 0, 10, 0}, {5, 0, 15, 0}}, 2},
        {"duplicate", {{0, 0, 10, 0}, {0, 0, 10, 0}}, 2},
        {"ladder", {{0, 0, 20, 0}, {0, 10, 20, 10}, {5, -5, 5, 15}}, 7},
    };
    for (const Case& c : cases) {
        auto& d = Make();
        for (const auto& l : c.Lines)
            d.SelectFigure(
                add(d, CutLine::Make(d.Model(), DoublePoint(l[0], l[1]), DoublePoint(l[2], l[3]))));
        d.InterBreakSelection();
        EXPECT_EQ(d.FigureCount(), c.Expected) << c.Name;
    }
}

// Pieces that keep cutting each other stop where they would pass what one
// command may make: the user is told, and the drawing, its selection and
// its undo list stay as they were.
TEST_F(Transforms, BreakingStopsWhenPiecesKeepCuttingEachOther)
{
    auto& d = Make();
    // The two figures are parallel and never meet; it is EndlessCut's answer to any cutter that
    // starts the growth.
    d.SelectFigure(add(d, CutLine::Make(d.Model(), DoublePoint(0, 0), DoublePoint(10, 0))));
    d.SelectFigure(
        add(d, TPolyline::CreateAs<EndlessCut>({DoublePoint(0, 5), DoublePoint(10, 5)}, {1, 0, clBlack},
                                               {1, clWhite}, 0, false, {d.LayerAt(0), true, &d.Model()})));
    // The pointers are kept in order, so the later comparison shows that the same objects stand in
    // the same places, not just that the count is equal.
    const std::vector<TFigure*> before = Figures();
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* script = dialogs.get();
    TDialogsOverride guard(std::move(dialogs));
    script->AnswerMessage(IDOK);
    d.InterBreakSelection();
    EXPECT_EQ(script->MessageTexts(),
              std::vector<std::string>{"InterBreak would make more than 10000 figures or more than 1000000 points, "
                                       "more than a drawing needs. Nothing was changed."});
    EXPECT_EQ(Figures(), before);
    for (TFigure* f : before)
        EXPECT_TRUE(f->Selected);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    EXPECT_EQ(d.Model().CheckFigureReferences(), "");
}

TEST_F(Transforms, DuplicatesAreMovedSelectedAndUndoneAsOne)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(0, 5, 10, 5);
    Select({a, b});
    int inserted = 0;
    d.OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
    d.DuplicateSelection(2, 3);
    ASSERT_EQ(d.FigureCount(), 4);
    // Here the insert event comes once per copy, whereas the arrays above fire it once per
    // command.
    EXPECT_EQ(inserted, 2);
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(d.FigureAt(3)->Selected);
    // The copies keep the order of their sources, so the last one belongs to b: (0, 5) moved by
    // (2, 3) is (2, 8).
    EXPECT_EQ(d.FigureAt(3)->GetPointAt(1), DoublePoint(2, 8));
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b}));
}

TEST_F(Transforms, ConversionToCurvesReplacesTheFigure)
{
    auto& d = Make();
    TRectangle* r = AddRect(0, 0, 10, 10);
    TLine* line = AddLine(0, 20, 10, 20);
    // Asked beforehand so that the test holds whichever way a line answers: a figure that gives
    // null stays where it is, any other is replaced. The total is 2 in both cases.
    const bool lineConverts = line->ConvertToCurves() != nullptr;
    Select({r, line});
    d.ConvertSelectionToBezier();
    EXPECT_EQ(Z(r), -1);
    EXPECT_EQ(d.FigureCount(), 2);
    EXPECT_EQ(Z(line) >= 0, !lineConverts);
    EXPECT_NE(dynamic_cast<TPolyline*>(d.FigureAt(d.FigureCount() - 1)), nullptr);
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{r, line}));

    d.DeselectAll(0);
    Select({r});
    // Unlike the conversion above, this keeps the rectangle and adds the curve as a third,
    // selected figure.
    d.DuplicateSelectionAsBezier(0, 30);
    EXPECT_EQ(d.FigureCount(), 3);
    EXPECT_GE(Z(r), 0);
    EXPECT_TRUE(d.FigureAt(2)->Selected);
}

TEST_F(Transforms, SimplifyDropsNearlyCollinearNodesOnly)
{
    auto& d = Make();
    TPolyline* p = AddPolyline({DoublePoint(0, 0), DoublePoint(5, 0.5), DoublePoint(10, 0), DoublePoint(15, 0.5),
                                DoublePoint(20, 0)});
    TLine* line = AddLine(0, 0, 1, 1);
    Select({line});
    const bool closedBefore = d.DefaultPLineClosed();
    d.SimplfySelectedPolyline(); // no polyline: the default stays
    EXPECT_EQ(d.DefaultPLineClosed(), closedBefore);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
    Select({p});
    d.SimplfySelectedPolyline();
    // The two nodes at Y 0.5 go. The one at (10, 0) stays, even though it then lies straight
    // between the ends, so the result is not simplified again until nothing more can go.
    EXPECT_EQ(p->GetPoints(), (TDoublePointArr{DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0)}));
    d.UnDo();
    EXPECT_EQ(p->PointCount, 5);
}

TEST_F(Transforms, LocksAndExtents)
{
    auto& d = Make();
    TLine* a = AddLine(0, 0, 10, 5);
    TLine* b = AddLine(-5, 2, 3, 20);
    Select({a});
    // The locks reach the selected figures only, which is why b stays free.
    d.LockSelectionToMove(true);
    d.LockSelectionToModify(true);
    EXPECT_TRUE(a->LockMove && a->LockModify);
    EXPECT_FALSE(b->LockMove);
    double maxX, maxY, minX, minY;
    // The selection bounds cover a alone, X 0 to 10; the drawing bounds further down take in b as
    // well, which reaches X -5 and Y 20.
    d.GetSelectionBounds(maxX, maxY, minX, minY);
    EXPECT_EQ(maxX, 10);
    EXPECT_EQ(minX, 0);
    d.GetDrawingBounds(maxX, maxY, minX, minY);
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(maxY, 20);
    TDoubleRect r;
    d.GetSelectionRect(r);
    EXPECT_EQ(r.Right, 10);
    EXPECT_EQ(r.Bottom, 5);
    // Scaling about the origin doubles (10, 5) to (20, 10) although the figure is locked by now,
    // and like the locks it leaves no undo step.
    d.ScaleSelection(2, 2, DoublePoint(0, 0));
    EXPECT_EQ(a->GetPointAt(2), DoublePoint(20, 10));
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

} // namespace
} // namespace orvane::test
