// Parallel copies of curves and the simplifying of polylines, through the
// program's window as a user drives them: a circle made curves by Arrange >
// Convert To Bezier, copied at a distance by Arrange > Offset Selection...,
// the copy made curves again by Arrange > Make All segments Curve and copied
// once more, then Ctrl+U; and a polyline drawn by clicks, simplified by
// Ctrl+U and the step undone by Ctrl+Z.

#include "MainWindowFixture.h"
#include "MenuClicks.h"

#include "app/MainForm.h"
#include "drawing/Quarvel.h"
#include "figures/Ellipse.h"
#include "figures/Polyline.h"
#include "geometry/Bezier.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvane::test {
namespace {

class CurveOffsetFlow : public MainWindowFixture {
protected:
    void arrange(const char* entry) { ChooseMenu(*form, "Arrange", entry); }

    // The one selected figure as a polyline (a failure when it is not).
    TPolyline* selectedPolyline()
    {
        const auto& selection = q->Model().Selection();
        EXPECT_EQ(selection.size(), 1u);
        return selection.size() == 1 ? dynamic_cast<TPolyline*>(selection.front()) : nullptr;
    }
    // The nearest and farthest any point of the polyline's outline lies from
    // Centre (100 points a drawn segment).
    static std::pair<double, double> reach(const TPolyline& p, const TDoublePoint& centre)
    {
        const TDoublePointArr chain = p.BuildBezierChain();
        double nearest = 1e300, farthest = 0;
        for (size_t s = 0; s + 3 < chain.size(); s += 3)
            for (int i = 0; i <= 100; ++i) {
                TDoublePoint b;
                BezierPoint(chain[s], chain[s + 1], chain[s + 2], chain[s + 3], i / 100.0, b);
                const double d = std::hypot(b.X - centre.X, b.Y - centre.Y);
                nearest = std::min(nearest, d);
                farthest = std::max(farthest, d);
            }
        return {nearest, farthest};
    }
};

// The circle of radius 20 made curves has four nodes; its copy at -2 mm,
// made curves again, and that copy's copy at 5 mm keep four (they were two
// thousand and a million, each curve copied as 500 straight pieces), each
// a circle within a hundredth of a millimetre of its radius (the curves of
// the circle itself lie within 0.006 of theirs); Ctrl+U finds no node to
// take out of the last. Undone step by step, the drawing is the circle
// again.
TEST_F(CurveOffsetFlow, CopiesOfCopiesOfACircleMadeCurvesKeepItsFourNodes)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const TDoublePoint centre = DoublePoint(100, 100);
    q->SelectTool(4, "TCircle");
    click(100, 100);
    click(120, 100);
    q->SelectTool(0, "");
    ASSERT_EQ(q->FigureCount(), 1);
    auto* circle = dynamic_cast<TCircle*>(q->FigureAt(0));
    ASSERT_NE(circle, nullptr);
    ASSERT_DOUBLE_EQ(circle->Radius, 20);
    key(Qt::Key_A);

    struct Step {
        const char* name;
        double distance; // NaN: no dialog
        const char* entry;
        int figures;
        double radius;
    };
    const double none = std::nan("");
    const Step steps[] = {
        {"Convert To Bezier", none, "Convert To Bezier", 1, 20},
        {"Offset Selection... -2", -2, "Offset Selection...", 2, 22},
        {"Make All segments Curve", none, "Make All segments Curve", 2, 22},
        {"Offset Selection... 5", 5, "Offset Selection...", 3, 17},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!std::isnan(step.distance))
            dialogs->AnswerFloat(step.distance);
        ASSERT_NO_FATAL_FAILURE(arrange(step.entry));
        EXPECT_EQ(dialogs->Pending(), 0u);
        ASSERT_EQ(q->FigureCount(), step.figures);
        TPolyline* p = selectedPolyline();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PointCount, 4);
        EXPECT_TRUE(p->Closed);
        int curves = 0;
        for (int k = 1; k <= p->PointCount; ++k)
            curves += p->GetSegmentType(k) == stCurve;
        EXPECT_EQ(curves, p->PointCount);
        const auto [nearest, farthest] = reach(*p, centre);
        EXPECT_NEAR(nearest, step.radius, 0.016);
        EXPECT_NEAR(farthest, step.radius, 0.016);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "");
    }

    key(Qt::Key_U);
    TPolyline* last = selectedPolyline();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->PointCount, 4);
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    // Ctrl+Z: the simplifying, the second copy, the curves, the first copy,
    // the conversion.
    for (int press = 1; press <= 5; ++press) {
        key(Qt::Key_Z);
        EXPECT_EQ(q->Model().CheckFigureReferences(), "") << press;
    }
    ASSERT_EQ(q->FigureCount(), 1);
    EXPECT_NE(dynamic_cast<TCircle*>(q->FigureAt(0)), nullptr);
}

// A polyline of nine nodes drawn by clicks and made curves: Ctrl+U takes out
// the nodes at even places that lie within 1 mm of the line between their
// neighbours (2, 6 and 8; node 4 stands 10 mm off, and node 7 lies on the
// line between 6 and 8 but is at an odd place), each kept node keeping its
// segment; Ctrl+Z brings the nine back.
TEST_F(CurveOffsetFlow, SimplifyTakesOutTheNodesNearTheLineOfTheirNeighbours)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const TDoublePointArr clicked = {DoublePoint(20, 50), DoublePoint(30, 50.5), DoublePoint(40, 50),
                                     DoublePoint(50, 60), DoublePoint(60, 50), DoublePoint(70, 50.75),
                                     DoublePoint(80, 50), DoublePoint(90, 49.25), DoublePoint(100, 50)};
    q->SelectTool(4, "TPolyline");
    for (const TDoublePoint& node : clicked)
        click(node.X, node.Y);
    // The right button ends the polyline.
    click(clicked.back().X, clicked.back().Y, Qt::RightButton);
    q->SelectTool(0, "");
    ASSERT_EQ(q->FigureCount(), 1);
    key(Qt::Key_A);
    ASSERT_NO_FATAL_FAILURE(arrange("Make All segments Curve"));
    TPolyline* p = selectedPolyline();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->PointCount, int(clicked.size()));
    std::vector<TPlSegment> segments;
    for (int k = 1; k <= p->PointCount; ++k) {
        ASSERT_NEAR(p->GetPointAt(k).X, clicked[size_t(k) - 1].X, 1e-6) << k;
        ASSERT_NEAR(p->GetPointAt(k).Y, clicked[size_t(k) - 1].Y, 1e-6) << k;
        segments.push_back(p->Segment(k)->Clone());
    }

    key(Qt::Key_U);
    p = selectedPolyline();
    ASSERT_NE(p, nullptr);
    const std::vector<int> kept = {1, 3, 4, 5, 7, 9};
    ASSERT_EQ(p->PointCount, int(kept.size()));
    ASSERT_EQ(p->SegmentCount(), int(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i]);
        const int k = int(i) + 1;
        const TDoublePoint was = clicked[size_t(kept[i]) - 1];
        EXPECT_EQ(p->GetPointAt(k).X, was.X);
        EXPECT_EQ(p->GetPointAt(k).Y, was.Y);
        const TPlSegment& before = segments[size_t(kept[i]) - 1];
        EXPECT_EQ(p->Segment(k)->SegmentType, before.SegmentType);
        EXPECT_EQ(p->Segment(k)->Control1, before.Control1);
        EXPECT_EQ(p->Segment(k)->Control2, before.Control2);
    }
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");

    key(Qt::Key_Z);
    ASSERT_EQ(q->FigureCount(), 1);
    auto* back = dynamic_cast<TPolyline*>(q->FigureAt(0));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->PointCount, int(clicked.size()));
    for (int k = 1; k <= back->PointCount; ++k)
        EXPECT_EQ(back->Segment(k)->Control1, segments[size_t(k) - 1].Control1) << k;
    EXPECT_EQ(q->Model().CheckFigureReferences(), "");
}

} // namespace
} // namespace orvane::test
