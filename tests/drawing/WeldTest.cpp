// Joining figures into polylines: chains in any click order and direction,
// the 0.02 mm contact, curve and arc segments kept, one undo step, figures
// outside the chain kept; stringing straight lines together.

#include "OpsFixture.h"

#include "figures/ElpArc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace orvane::test {
namespace {

using Weld = OpsTest;

// Builds small sets of figures, selects them in a chosen order, joins them and inspects the
// polyline that comes back. WeldIntoPolyline makes a chain of figures whose ends touch, starting
// from the first one selected, and turns members round where needed; MakeSelectedLinesPolyline
// strings straight lines together even across a gap. The selection order therefore decides the
// direction of the result and which of two nearly equal end points is kept. Besides the geometry,
// the tests follow what becomes of the members: removed from the drawing, held by the undo list or
// freed.
TDoublePointArr pointsOf(const TFigure* f)
{
    return f ? f->GetPoints() : TDoublePointArr{};
}

void expectPoints(const TFigure* f, const TDoublePointArr& expected)
{
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(f, nullptr);
    const TDoublePointArr got = pointsOf(f);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Far tighter than the 0.02 mm contact, so the check can tell 10 from 10.01 and shows
        // which end point survived a joint. Points are numbered from 1 in the message, as in
        // GetPointAt.
        EXPECT_NEAR(got[i].X, expected[i].X, 1e-9) << "point " << i + 1;
        EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-9) << "point " << i + 1;
    }
}

TEST_F(Weld, TriangleInAnyClickOrderClosesWithThreePoints)
{
    // Must start sorted: next_permutation returns false after the last order, so all six are
    // tried.
    std::array<int, 3> order = {0, 1, 2};
    do {
        auto& d = Make();
        // The second line runs against the chain: (0,0) to (10,0), back along it to (0,10), then
        // home to (0,0). The return to the start sets Closed instead of adding a fourth point.
        TLine* lines[3] = {AddLine(0, 0, 10, 0), AddLine(0, 10, 10, 0), AddLine(0, 10, 0, 0)};
        for (int i : order)
            d.SelectFigure(lines[i]);
        TFigure* result = d.WeldIntoPolyline();
        auto* p = dynamic_cast<TPolyline*>(result);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->Closed);
        EXPECT_EQ(p->PointCount, 3);
        EXPECT_EQ(Figures(), (std::vector<TFigure*>{p}));
        EXPECT_TRUE(p->Selected);
        // The drawing's default style, not the members'.
        EXPECT_EQ(p->BrushColor, d.DefaultBrushColor());
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Weld, EndsMeetWithinTwoHundredthsInBothOrders)
{
    for (bool forward : {true, false}) {
        auto& d = Make();
        TLine* a = AddLine(0, 0, 10, 0);
        // Starts 0.01 from the end of a, inside the contact distance.
        TLine* b = AddLine(10.01, 0, 10, 5);
        if (forward)
            Select({a, b});
        else
            Select({b, a});
        TFigure* p = d.WeldIntoPolyline();
        // At the joint the point of the earlier figure stays. Forward, a comes first and keeps
        // (10,0); backward, b comes first, is walked from its free end (10,5) and keeps (10.01,0).
        if (forward)
            expectPoints(p, {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 5)});
        else
            expectPoints(p, {DoublePoint(10, 5), DoublePoint(10.01, 0), DoublePoint(0, 0)});
        EXPECT_FALSE(dynamic_cast<TPolyline*>(p)->Closed);
    }
}

TEST_F(Weld, ReversedPolylineKeepsItsCurveWithExchangedControls)
{
    auto& d = Make();
    // Drawn right to left, its first segment a curve.
    TPolyline* pl = AddPolyline({DoublePoint(30, 0), DoublePoint(20, 0), DoublePoint(10, 0)});
    // Segments count from 1, so this one runs from (30,0) to (20,0), with its first control near
    // the 30 end.
    pl->SetSegmentType(1, stCurve);
    pl->SetSegmentControls(1, DoublePoint(27, 3), DoublePoint(23, 3));
    TLine* line = AddLine(30, 0, 30, 10);
    Select({pl, line});
    auto* p = dynamic_cast<TPolyline*>(d.WeldIntoPolyline());
    expectPoints(p, {DoublePoint(10, 0), DoublePoint(20, 0), DoublePoint(30, 0), DoublePoint(30, 10)});
    EXPECT_EQ(p->GetSegmentType(1), stLine);
    // The line touches the polyline's first point, so the polyline is walked backwards from
    // (10,0). Its curve becomes segment 2, from (20,0) to (30,0), and the control near 20 now
    // comes first.
    ASSERT_EQ(p->GetSegmentType(2), stCurve);
    EXPECT_EQ(p->Segment(2)->Control1, DoublePoint(23, 3));
    EXPECT_EQ(p->Segment(2)->Control2, DoublePoint(27, 3));
    EXPECT_EQ(p->GetSegmentType(3), stLine);
}

TEST_F(Weld, ArcBetweenLinesBecomesAnArcSegment)
{
    auto& d = Make();
    TArc* arc = AddArc(50, 50, 10, 0, std::numbers::pi / 2);
    // The ends are read from the arc itself, so the lines added below meet it exactly.
    TDoublePoint s, e;
    arc->GetStartPoint(s);
    arc->GetEndPoint(e);
    TLine* before = AddLine(s.X + 10, s.Y, s.X, s.Y);
    TLine* after = AddLine(e.X, e.Y, e.X - 10, e.Y);
    Select({before, arc, after});
    auto* p = dynamic_cast<TPolyline*>(d.WeldIntoPolyline());
    expectPoints(p, {DoublePoint(s.X + 10, s.Y), s, e, DoublePoint(e.X - 10, e.Y)});
    ASSERT_EQ(p->GetSegmentType(2), stArc);
    // An arc segment has the arc's centre in both controls.
    EXPECT_EQ(p->Segment(2)->Control1, DoublePoint(50, 50));
    EXPECT_EQ(p->Segment(2)->Control2, DoublePoint(50, 50));
    EXPECT_FALSE(p->Segment(2)->Inverted);
    // The polyline draws the arc's own quarter, not the rest of its circle.
    auto drawsTheArc = [&] {
        d.DeselectAll(0);
        d.ManualRefresh();
        // 10 times the cosine of 45 degrees, about 7.07, so 50 + h and 50 ± h give the middle of a
        // quarter of the circle.
        const double h = std::sqrt(50.0);
        auto dark = [&](double x, double y) {
            // Looks 0.3 to either side as well, so a stroke that falls a pixel beside the exact
            // point is still found.
            for (double e : {-0.3, 0.0, 0.3})
                if (ScreenPixel(Device(x + e, y)) != clWhite)
                    return true;
            return false;
        };
        // Either right-hand quarter counts, which leaves open whether Y runs up or down. Both
        // left-hand quarters must stay white, or more than the arc was drawn.
        const bool onArc = dark(50 + h, 50 + h) || dark(50 + h, 50 - h);
        const bool opposite = dark(50 - h, 50 - h) || dark(50 - h, 50 + h);
        return onArc && !opposite;
    };
    EXPECT_TRUE(drawsTheArc());

    // Welded the other way round the arc runs reversed.
    d.UnDo();
    d.DeselectAll(0);
    // The old pointers can be used again because undo puts the same objects back.
    Select({after, arc, before});
    p = dynamic_cast<TPolyline*>(d.WeldIntoPolyline());
    ASSERT_NE(p, nullptr);
    // The chain now enters the arc at its end point. Inverted records that, and the same quarter
    // must still be drawn.
    EXPECT_TRUE(p->Segment(2)->Inverted);
    EXPECT_TRUE(drawsTheArc());
    if (const char* dump = std::getenv("ORVANE_DUMP"))
        d.Screen()->Image().save(QString::fromUtf8(dump));
}

TEST_F(Weld, FirstSelectedFigureTouchingNothingWeldsNothing)
{
    auto& d = Make();
    // Selected first, so the chain would have to start here. That a and b touch at (10,0) does not
    // help.
    TLine* lone = AddLine(100, 100, 110, 100);
    TLine* a = AddLine(0, 0, 10, 0);
    TLine* b = AddLine(10, 0, 10, 10);
    Select({lone, a, b});
    EXPECT_EQ(d.WeldIntoPolyline(), nullptr);
    EXPECT_EQ(d.FigureCount(), 3);
    EXPECT_EQ(d.Model().UndoStepCount(), 0);
}

TEST_F(Weld, EllipticArcJoinsAsItsCurves)
{
    auto& d = Make();
    auto made = TElpArc::Create(DoublePoint(50, 50), 20, 10, 0, std::numbers::pi / 2, 0, asOpen,
                                {1, 0, clBlack}, {1, clWhite}, {d.LayerAt(0), true, &d.Model()});
    // Taken before the move, since made is empty once the model has the figure.
    TElpArc* arc = made.get();
    d.Model().AppendFigure(std::move(made));
    TDoublePoint e;
    arc->GetEndPoint(e);
    TLine* line = AddLine(e.X, e.Y, e.X - 20, e.Y);
    Select({arc, line});
    auto* p = dynamic_cast<TPolyline*>(d.WeldIntoPolyline());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{p}));
    // Unlike a circular arc, which stays one stArc segment, an elliptic arc goes in as curves.
    // Their number is left open, so the line's far end is looked up through PointCount.
    EXPECT_EQ(p->GetSegmentType(1), stCurve);
    EXPECT_NEAR(p->GetPointAt(p->PointCount).X, e.X - 20, 1e-9);
}

// The weld with undo recording on and off.
class WeldRecording : public OpsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WeldRecording, ChainMembersGoOthersStayAndOneUndoRestores)
{
    const bool record = GetParam();
    auto& d = Make();
    TrackedLine* a = AddTracked(0, 0, 10, 0);
    TrackedLine* b = AddTracked(10, 0, 10, 10);
    auto made = TCircle::Create(1, 50, 50, 5, 0, clBlack, 1, clWhite, d.LayerAt(0), true, &d.Model());
    TCircle* circle = made.get();
    d.Model().AppendFigure(std::move(made));
    d.SetRecordUndo(record);
    Select({a, b, circle});
    int inserted = 0;
    // Set after the figures are in place, so only the insertion of the new polyline is counted.
    d.OnObjectInserted = [&](QObject*, TInsertReason) { ++inserted; };
    TFigure* p = d.WeldIntoPolyline();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(inserted, 1);
    // The circle did not join: it stays, deselected.
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{circle, p}));
    EXPECT_FALSE(circle->Selected);
    // With recording off nothing holds the two lines, so the weld frees them at once.
    if (!record) {
        EXPECT_EQ(*freed, 2);
        EXPECT_EQ(d.Model().UndoStepCount(), 0);
        return;
    }
    // With recording on the undo list keeps the lines alive, which is why undo can return the very
    // same objects. They are freed only when the list is cleared below.
    EXPECT_EQ(*freed, 0);
    // The weld leaves two steps, yet a single UnDo or ReDo below carries out both.
    ASSERT_EQ(d.Model().UndoStepCount(), 2);
    d.UnDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{a, b, circle}));
    d.ReDo();
    EXPECT_EQ(Figures(), (std::vector<TFigure*>{circle, p}));
    d.ClearUndoList();
    EXPECT_EQ(*freed, 2);
}

INSTANTIATE_TEST_SUITE_P(UndoOnOff, WeldRecording, ::testing::Bool());

TEST_F(Weld, StraightLinesStrungTogetherInSelectionOrder)
{
    struct Case {
        // The end points of the first line as x1, y1, x2, y2, then those of the second.
        std::array<double, 8> Lines;
        TDoublePointArr Expected;
    };
    // In the first case the lines do not touch and the gap from (10,0) to (10,5) becomes a
    // segment, giving four points. In the second they share (10,0), which is kept once, giving
    // three.
    const Case cases[] = {
        {{0, 0, 10, 0, 10, 5, 20, 5}, {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 5), DoublePoint(20, 5)}},
        {{0, 0, 10, 0, 10, 0, 20, 0}, {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0)}},
    };
    for (const Case& c : cases) {
        auto& d = Make();
        TrackedLine* a = AddTracked(c.Lines[0], c.Lines[1], c.Lines[2], c.Lines[3]);
        TrackedLine* b = AddTracked(c.Lines[4], c.Lines[5], c.Lines[6], c.Lines[7]);
        // The result takes its pen width from the first line, so it has to differ from the width
        // the line was made with.
        a->PenWidth = 3;
        TPolyline* other = AddPolyline({DoublePoint(50, 50), DoublePoint(60, 60)});
        Select({a, b, other});
        // An older step holds a line: it must let go before the line goes.
        d.RecordModifyUndo(a);
        TFigure* p = d.MakeSelectedLinesPolyline();
        expectPoints(p, c.Expected);
        EXPECT_EQ(p->PenWidth, 3);
        EXPECT_FALSE(dynamic_cast<TPolyline*>(p)->Closed);
        // Freed straight away, unlike in a recorded weld, and the older step is gone too: the undo
        // list is empty afterwards.
        EXPECT_EQ(*freed, 2);
        EXPECT_EQ(d.Model().UndoStepCount(), 0);
        EXPECT_EQ(Figures(), (std::vector<TFigure*>{other, p})); // polylines are not taken
        *freed = 0;
    }
}

} // namespace
} // namespace orvane::test
