// The polyline figure: construction from points and Bezier chains, segment
// types and their automatic controls, the outline chain, drawing, hit tests,
// extent, transforms, joins, copies and the record.

#include "tests/support/FakeDrawing.h"
#include "TestFigures.h"

#include "figures/FigureRecord.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"
#include "geometry/TaggedStream.h"
#include "platform/RecordingCanvas.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace orvane::test {
namespace {

constexpr double pi = std::numbers::pi;

// The figure counts as being in a drawing exactly when a drawing is passed, so the two arguments
// of Create cannot contradict each other. Without one, the polyline stands alone and belongs to
// the caller.
std::unique_ptr<TPolyline> Make(const TDoublePointArr& points, bool closed = false, TDrawingServices* drawing = nullptr,
                                TLayer* layer = nullptr)
{
    return TPolyline::Create(points, 1, 0, 0x000000, 1, 0xFFFFFF, 0, closed, layer, drawing != nullptr, drawing);
}

void ExpectNear(const TDoublePoint& a, const TDoublePoint& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.X, b.X, tol);
    EXPECT_NEAR(a.Y, b.Y, tol);
}

// ---- construction -------------------------------------------------------------------------------

TEST(PolylineConstruction, OneLineSegmentPerNode)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, true);
    EXPECT_EQ(p->PointCount, 3);
    // Segment s starts at node s and ends at the next node, and the last one leads back to node 1.
    // It exists in an open polyline as well, which keeps the points, base points and segments
    // equal in length.
    ASSERT_EQ(p->SegmentCount(), 3);
    EXPECT_EQ(p->Points.size(), 3u);
    EXPECT_EQ(p->BasePointCount(), 3u);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(p->GetSegmentType(s), stLine);
        EXPECT_TRUE(p->IsTangentNode(s));
        EXPECT_FALSE(p->Segment(s)->Inverted);
    }
    EXPECT_TRUE(p->Closed);
    // Closing or opening adds and removes no segment; it just changes how many of them count.
    // Three nodes give 3 closed and 2 open.
    EXPECT_EQ(p->CountedSegments(), 3);
    p->SetClosed(false);
    EXPECT_EQ(p->CountedSegments(), 2);
    EXPECT_EQ(p->HatchEdge(), -1);
    EXPECT_EQ(p->ActiveNode(), 1);
    std::string name;
    p->GetTypeName(name);
    EXPECT_EQ(name, "Polyline");
    EXPECT_TRUE(p->RefreshOnReselect());
    // Out-of-range numbers name no segment.
    EXPECT_EQ(p->Segment(0), nullptr);
    EXPECT_EQ(p->Segment(4), nullptr);
    p->SetSegmentType(0, stCurve);
    p->SetSegmentType(4, stCurve);
    p->InvertArcSegment(7);
    // A number without a segment reads as a line, so a caller cannot tell it from a real line by
    // the type. Segment() is the call that shows the difference, by returning null.
    EXPECT_EQ(p->GetSegmentType(4), stLine);
}

// A Bezier chain holds a start point and then three points per piece: two controls and the end.
// Node i is thus at index 3 * (i - 1), and n pieces need 3 * n + 1 points.
TEST(PolylineConstruction, FromBezierChain)
{
    PrimitiveGuard guard;
    const TDoublePoint a = DoublePoint(0, 0), b = DoublePoint(10, 0), c = DoublePoint(10, 10);
    const TDoublePoint a1 = DoublePoint(3, -2), a2 = DoublePoint(7, -2), b1 = DoublePoint(12, 3),
                       b2 = DoublePoint(12, 7), c1 = DoublePoint(7, 12), c2 = DoublePoint(-2, 5);
    struct Case {
        const char* name;
        TDoublePointArr chain;
        bool closed;
        int nodes;
        // One pair for each piece in the chain. Segments beyond the list still become curves, but
        // their controls are worked out automatically and are not compared here.
        std::vector<std::pair<TDoublePoint, TDoublePoint>> controls; // of segments 1..
    };
    // The second case has 10 points, so nodes would stand at 0, 3, 6 and 9. The last repeats the
    // first and is dropped, and its piece c1, c2 becomes segment 3. With trailing points, 6 points
    // hold one whole piece, so b1 and b2 are left out.
    const Case cases[] = {
        {"open, two pieces", {a, a1, a2, b, b1, b2, c}, false, 3, {{a1, a2}, {b1, b2}}},
        // The repeated first node is dropped; the closing segment gets the last piece.
        {"closed, end on start", {a, a1, a2, b, b1, b2, c, c1, c2, a}, true, 3, {{a1, a2}, {b1, b2}, {c1, c2}}},
        // Not the same point: the last node stays.
        {"closed, end elsewhere", {a, a1, a2, b, b1, b2, c}, true, 3, {{a1, a2}, {b1, b2}}},
        // Points past the last whole piece have no end node.
        {"trailing points", {a, a1, a2, b, b1, b2}, false, 2, {{a1, a2}}},
        {"one point", {a}, false, 1, {}},
        {"empty", {}, false, 0, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto p = TPolyline::CreateFromBezierChain(t.chain, {2, 0, 0x112233}, {1, 0xFFFFFF}, 0, t.closed,
                                                  {nullptr, false, nullptr});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->PointCount, t.nodes);
        EXPECT_EQ(p->SegmentCount(), t.nodes);
        EXPECT_EQ(p->Closed, t.closed);
        EXPECT_EQ(p->PenWidth, 2);
        EXPECT_EQ(p->PenColor, 0x112233);
        for (int i = 1; i <= t.nodes; ++i) {
            EXPECT_EQ(p->GetPointAt(i), t.chain[size_t(3 * (i - 1))]);
            EXPECT_EQ(p->GetSegmentType(i), stCurve);
        }
        for (size_t k = 0; k < t.controls.size(); ++k) {
            EXPECT_EQ(p->Segment(int(k + 1))->Control1, t.controls[k].first);
            EXPECT_EQ(p->Segment(int(k + 1))->Control2, t.controls[k].second);
        }
        // The outline is the chain again (for the pieces that count).
        if (t.nodes >= 2) {
            TDoublePointArr chain = p->BuildBezierChain();
            // A closed result draws its closing segment too (with the
            // automatic controls when the chain did not close itself).
            size_t expected = t.closed ? 3 * size_t(t.nodes) + 1 : 3 * size_t(t.nodes - 1) + 1;
            // Three nodes give 7 points when open and 10 when closed. Closed figures have the
            // extra piece even where the given chain did not contain it.
            EXPECT_EQ(chain.size(), expected);
            // The shorter length limits the comparison, because either chain can be the longer
            // one: a closed figure adds a piece to 7 given points, while 6 points with a loose
            // tail come back as 4.
            for (size_t i = 0; i < std::min(chain.size(), t.chain.size()); ++i)
                EXPECT_EQ(chain[i], t.chain[i]) << i;
        }
    }
}

TEST(PolylineConstruction, DerivedClassFromChain)
{
    PrimitiveGuard guard;
    // The class adds nothing but the inherited constructors, which the factory needs in order to
    // create the derived type. The result has that type without a cast.
    class TWavyLine : public TPolyline {
    public:
        using TPolyline::TPolyline;
    };
    auto p = TPolyline::CreateFromBezierChainAs<TWavyLine>(
        {DoublePoint(0, 0), DoublePoint(1, 1), DoublePoint(2, 1), DoublePoint(3, 0)}, {1, 0, 0}, {1, 0}, 0,
        false, {nullptr, false, nullptr});
    EXPECT_EQ(p->PointCount, 2);
    EXPECT_EQ(p->Segment(1)->Control1, DoublePoint(1, 1));
}

// ---- segment types --------------------------------------------------------------------------------

TEST(PolylineSegments, CurveControlsFollowTheNeighbours)
{
    PrimitiveGuard guard;
    // Straight nodes: the automatic controls lie on the line, between the
    // nodes, so the curve leaves towards the next node.
    auto straight = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0), DoublePoint(30, 0)});
    straight->SetSegmentType(2, stCurve);
    const TPlSegment* s = straight->Segment(2);
    // Between nodes at 10 and 20 the controls stand a quarter of the length in from each end, at
    // 12.5 and 17.5.
    ExpectNear(s->Control1, DoublePoint(12.5, 0));
    ExpectNear(s->Control2, DoublePoint(17.5, 0));

    // A curve before: the new outgoing control mirrors its incoming one.
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 10), DoublePoint(30, 0)});
    p->SetSegmentType(1, stCurve);
    p->SetSegmentControls(1, DoublePoint(2, 5), DoublePoint(7, -4));
    p->SetSegmentType(2, stCurve);
    // Mirroring means the same distance on the other side of the node: the incoming control (7,
    // -4) seen through node 2 at (10, 0) gives (13, 4). This keeps the line smooth where the two
    // curves meet.
    ExpectNear(p->Segment(2)->Control1, DoublePoint(13, 4));
    // A curve after: the incoming control of its start node mirrors its outgoing one.
    p->SetSegmentType(3, stCurve);
    p->SetSegmentControls(3, DoublePoint(25, 12), DoublePoint(28, 3));
    // Segment 2 is a curve already. Setting the type again still works out its controls afresh,
    // this time with a curve on the far side as well.
    p->SetSegmentType(2, stCurve);
    // The outgoing control (25, 12) of node 3 at (20, 10) is mirrored to (15, 8).
    ExpectNear(p->Segment(2)->Control2, DoublePoint(15, 8));

    // Every segment a curve and back to lines.
    p->ConvertToBezier();
    // Four, although the polyline is open: the uncounted closing segment changes its type along
    // with the others and is ready if the figure is closed later.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(p->GetSegmentType(i), stCurve);
    p->ConvertToPolyline();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(p->GetSegmentType(i), stLine);
}

TEST(PolylineSegments, ArcIsTangentToBothEdges)
{
    PrimitiveGuard guard;
    // The corner (10, 0) of (0, 0) - (10, 0) - (10, 10) cut back by 5 on both edges.
    auto p = Make({DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(10, 5), DoublePoint(10, 10)});
    p->Segment(2)->Inverted = false;
    p->SetSegmentType(2, stArc);
    const TPlSegment* s = p->Segment(2);
    // The radius at (5, 0) must be square to the first edge and the one at (10, 5) square to the
    // last edge. These two lines cross at (5, 5), which is 5 away from both nodes.
    ExpectNear(s->Control1, DoublePoint(5, 5), 1e-9);
    EXPECT_EQ(s->Control1, s->Control2);
    EXPECT_FALSE(s->Inverted);
    // The outline runs the quarter circle between the two edges.
    TDoublePointArr chain = p->BuildBezierChain();
    // A start point, then one piece each for the line, the quarter circle and the second line. The
    // arc therefore runs from chain[3] to chain[6], with its controls at 4 and 5.
    ASSERT_EQ(chain.size(), 1u + 3 + 3 + 3);
    ExpectNear(chain[3], DoublePoint(5, 0));
    ExpectNear(chain[6], DoublePoint(10, 5), 1e-9);
    // Its first control leaves along the incoming edge (+X), its last arrives along the outgoing one (+Y).
    EXPECT_NEAR(chain[4].Y, 0, 1e-9);
    EXPECT_GT(chain[4].X, 5);
    EXPECT_NEAR(chain[5].X, 10, 1e-9);
    EXPECT_LT(chain[5].Y, 5);
    // Inverted: the other way round, from Q's side.
    p->InvertArcSegment(2);
    chain = p->BuildBezierChain();
    ExpectNear(chain[3], DoublePoint(5, 0));
    ExpectNear(chain.back(), DoublePoint(10, 10));
    // The other way round is three quarters of the circle and takes three pieces instead of one,
    // so the chain grows from 10 points to 16. Code that indexes into a chain must not assume one
    // piece per segment.
    EXPECT_EQ(chain.size(), 1u + 3 + 3 * 3 + 3);
    // A node drag recomputes the centre and keeps the direction.
    p->SetPointAt(3, DoublePoint(10, 6));
    // The shift (0, 1) is the one the node itself has just made, from (10, 5) to (10, 6).
    // SetPointAt moves just the point, so this second call is needed to bring the arc in line with
    // it.
    p->MoveNodeControls(3, 0, 1);
    EXPECT_TRUE(p->Segment(2)->Inverted);
}

TEST(PolylineSegments, NodeControls)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0)}, true);
    p->ConvertToBezier();
    TDoublePoint in, out;
    // A node's two controls lie in different segments: the outgoing one is Control1 of the segment
    // that starts there, the incoming one Control2 of the segment before. For node 1 the segment
    // before is the last.
    p->SetNodeControls(1, DoublePoint(-1, -1), DoublePoint(1, 1));
    EXPECT_EQ(p->Segment(3)->Control2, DoublePoint(-1, -1)); // node 1's incoming is the closing segment's
    p->GetNodeControls(1, in, out);
    EXPECT_EQ(in, DoublePoint(-1, -1));
    EXPECT_EQ(out, DoublePoint(1, 1));
    // The shift (2, 3) is added to both controls: (-1, -1) becomes (1, 2) and (1, 1) becomes (3,
    // 4). The node itself stays where it is.
    p->MoveNodeControls(1, 2, 3);
    p->GetNodeControls(1, in, out);
    EXPECT_EQ(in, DoublePoint(1, 2));
    EXPECT_EQ(out, DoublePoint(3, 4));
    // A tangent node mirrors the outgoing control through the node.
    p->SetBrokenNode(1);
    EXPECT_FALSE(p->IsTangentNode(1));
    // Making the node tangent does more than set a flag: it replaces the incoming control. The
    // outgoing (3, 4) is kept, and through the node at (0, 0) it gives (-3, -4).
    p->SetTangentNode(1);
    EXPECT_TRUE(p->IsTangentNode(1));
    p->GetNodeControls(1, in, out);
    ExpectNear(in, DoublePoint(-3, -4));
}

// ---- outline chain --------------------------------------------------------------------------------

TEST(PolylineChain, ZeroLengthSegmentsAreSkipped)
{
    PrimitiveGuard guard;
    struct Case {
        const char* name;
        TDoublePointArr nodes;
        bool closed;
        int curveSegment; // 0 none
        size_t size;
    };
    // Each segment with a length adds 3 points to the start point, so two lines give 7 and three
    // give 10. The step from (10, 0) to (10.01, 0) counts as no length, although the nodes differ,
    // and adds nothing. When nothing is left, the chain is empty rather than a single point.
    const Case cases[] = {
        {"lines", {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, false, 0, 7},
        {"closed lines", {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, true, 0, 10},
        {"repeated node", {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10.01, 0), DoublePoint(10, 10)}, false,
         0, 7},
        // The first segment has no length and the second is a curve: the
        // chain still starts with its start point.
        {"zero first, then curve", {DoublePoint(0, 0), DoublePoint(0, 0), DoublePoint(10, 10)}, false, 2, 4},
        {"all one point", {DoublePoint(1, 1), DoublePoint(1, 1)}, true, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto p = Make(t.nodes, t.closed);
        if (t.curveSegment)
            p->SetSegmentType(t.curveSegment, stCurve);
        TDoublePointArr chain;
        p->GetBezierChain(chain);
        EXPECT_EQ(chain.size(), t.size);
        // A usable chain always has 3 * n + 1 points, as a Bezier drawing call expects. The one
        // exception is the empty chain.
        EXPECT_EQ(chain.size() % 3, chain.empty() ? 0u : 1u);
        if (!chain.empty()) {
            EXPECT_EQ(chain[0], t.nodes[0]);
        }
    }
}

// ---- drawing --------------------------------------------------------------------------------------

class PolylineDrawing : public ::testing::Test {
protected:
    PrimitiveGuard guard;
    FakeDrawing drawing;
    // Notes the drawing calls instead of painting. It has the size of the fake image, so that what
    // is drawn fits both targets alike.
    TRecordingCanvas recorder{TSize{FakeDrawing::ImageWidth, FakeDrawing::ImageHeight}};

    // Pen red, brush green and a solid fill, so that outline and inside can be told apart by
    // colour. The pointer returned is borrowed from the drawing.
    TPolyline* Add(const TDoublePointArr& points, bool closed)
    {
        auto p = Make(points, closed, &drawing, drawing.LayerAt(0));
        p->PenColor = 0x0000FF;
        p->BrushColor = 0x00FF00;
        p->BrushStyle = bsSolid;
        return drawing.Add(std::move(p));
    }
};

// One curve is enough to change the call for the whole outline to PolyBezier, whether the figure
// is open or closed. Plain lines use Polyline when open and Polygon when closed.
TEST_F(PolylineDrawing, PrimitiveByShape)
{
    const TDoublePointArr square = {DoublePoint(10, 10), DoublePoint(40, 10), DoublePoint(40, 40), DoublePoint(10, 40)};
    struct Case {
        const char* name;
        bool closed;
        int curve;
        bool pattern;
        const char* op;
    };
    const Case cases[] = {
        {"open lines", false, 0, false, "Polyline"},
        {"closed lines", true, 0, false, "Polygon"},
        {"open with a curve", false, 2, false, "PolyBezier"},
        {"closed with a curve", true, 2, false, "PolyBezier"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        TPolyline* p = Add(square, t.closed);
        if (t.curve)
            p->SetSegmentType(t.curve, stCurve);
        recorder.Clear();
        // Sends the engine's output to the recorder. The recorder is cleared before each drawing,
        // since old calls would otherwise satisfy the checks that follow.
        drawing.engine.SetCanvas(recorder);
        p->Draw(drawing.engine, false);
        EXPECT_GT(recorder.Count(t.op), 0u) << recorder.Ops();
        // The test asks for at least one such call and looks at the latest, so it does not depend
        // on how many calls a shape takes.
        const TCanvasCall* last = recorder.Last(t.op);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->pen.Color, 0x0000FF);
        EXPECT_EQ(last->pen.Mode, pmCopy);
        // Grey drawing.
        recorder.Clear();
        p->Draw(drawing.engine, true);
        ASSERT_TRUE(recorder.Last(t.op));
        EXPECT_EQ(recorder.Last(t.op)->pen.Color, GrayedColor);
    }
}

TEST_F(PolylineDrawing, FilledOnTheImageAndHitInside)
{
    TPolyline* p = Add({DoublePoint(10, 10), DoublePoint(40, 10), DoublePoint(40, 40), DoublePoint(10, 40)}, true);
    p->SetSegmentType(2, stCurve);
    p->Draw(drawing.engine, false);
    TPoint inside = FakeDrawing::Device(25, 25);
    EXPECT_EQ(drawing.Pixel(inside.X, inside.Y), 0x00FF00);
    EXPECT_TRUE(p->HitTest(25, 25));
    // The same without a fill is hit only on its outline.
    p->BrushStyle = bsClear;
    // The region kept from the filled drawing still covers the inside. It must be dropped and the
    // figure drawn again, or the hit test would go on answering for the old fill.
    p->InvalidateRegion();
    p->Draw(drawing.engine, false);
    EXPECT_FALSE(p->HitTest(25, 25));
    EXPECT_TRUE(p->HitTest(25, 10));
    // A hit on the outline has a side effect: the start node of the segment that was hit becomes
    // active. (25, 10) lies on segment 1, and (10, 25.2) on segment 4, the closing one.
    EXPECT_EQ(p->ActiveNode(), 1);
    EXPECT_TRUE(p->HitTest(10, 25.2));
    EXPECT_EQ(p->ActiveNode(), 4);
    // Open: the closing segment is not hit.
    p->SetClosed(false);
    EXPECT_FALSE(p->HitTest(10, 25));
}

// For a closed figure the inside is tested against the region made while drawing. Before the first
// drawing there is none, so the same point that is hit later is missed.
TEST_F(PolylineDrawing, LinesOnlyClosedHitInsideItsRegion)
{
    TPolyline* p = Add({DoublePoint(10, 10), DoublePoint(40, 10), DoublePoint(40, 40), DoublePoint(10, 40)}, true);
    EXPECT_FALSE(p->HitTest(25, 25)); // no region before the first drawing
    p->Draw(drawing.engine, false);
    EXPECT_NE(p->RgnHandle, 0);
    EXPECT_TRUE(p->HitTest(25, 25));
    EXPECT_FALSE(p->HitTest(60, 60));
    // An open polyline keeps no region.
    TPolyline* open = Add({DoublePoint(10, 50), DoublePoint(40, 50), DoublePoint(40, 60)}, false);
    open->SetSegmentType(1, stCurve);
    open->Draw(drawing.engine, false);
    EXPECT_EQ(open->RgnHandle, 0);
}

TEST_F(PolylineDrawing, JoinMarkersAtTheEnds)
{
    TPolyline* p = Add({DoublePoint(10, 10), DoublePoint(40, 10), DoublePoint(40, 40)}, false);
    auto box = TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing);
    TTestBox* target = drawing.Add(std::move(box));
    drawing.engine.SetCanvas(recorder);
    p->DrawDecorations(drawing.engine);
    // The number of calls without a join is the yardstick: the join must add calls, and it does
    // not matter here how many.
    const size_t plain = recorder.Calls().size();
    p->SetJoin2(target);
    recorder.Clear();
    p->DrawDecorations(drawing.engine);
    ASSERT_GT(recorder.Calls().size(), plain);
    // The marker sits on node N (40, 40), not on point 2.
    TPoint node = FakeDrawing::Device(40, 40);
    bool near = false;
    // Positions are compared in device units, within 12 of the node on either axis. Point 2 is at
    // (40, 10), well away from node 3, so a marker placed there by mistake would not pass.
    for (const TCanvasCall& call : recorder.Calls()) {
        if (call.op == "MoveTo" || call.op == "LineTo")
            near = near || (std::abs(call.args[0] - node.X) <= 12 && std::abs(call.args[1] - node.Y) <= 12);
    }
    EXPECT_TRUE(near) << recorder.Ops();
    p->Unjoin();
}

// The last point lies on node 1, as when the band has snapped to it. Both markers are then drawn;
// once the end has moved away to (20, 20), fewer calls must remain.
TEST_F(PolylineDrawing, TracerMarksTheFirstNode)
{
    auto tracer = Make({DoublePoint(10, 10), DoublePoint(30, 10), DoublePoint(30, 30), DoublePoint(10, 10)});
    // The colour is what makes the figure draw as a tracer. Its pen then works in XOR mode, in
    // which drawing the same line a second time takes it off the screen again.
    tracer->PenColor = TracerColor;
    drawing.engine.SetCanvas(recorder);
    tracer->Draw(drawing.engine, false);
    const TCanvasCall* line = recorder.Last("Polyline");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->pen.Mode, pmXor);
    // The closing marker (size 6) and the start marker (size 3).
    size_t before = recorder.Calls().size();
    EXPECT_GT(before, 1u);
    recorder.Clear();
    tracer->SetPointAt(4, DoublePoint(20, 20));
    tracer->Draw(drawing.engine, false);
    EXPECT_LT(recorder.Calls().size(), before);
}

TEST_F(PolylineDrawing, DragCopyShowsTheActiveLegs)
{
    TPolyline* p = Add({DoublePoint(10, 10), DoublePoint(40, 10), DoublePoint(40, 40)}, false);
    p->ConvertToBezier();
    p->SetActiveNode(2);
    drawing.engine.SetCanvas(recorder);
    p->Draw(drawing.engine, false);
    // Both kinds of call are added up, so the test holds whichever of the two draws the legs.
    size_t plain = recorder.Count("LineTo") + recorder.Count("Polyline");
    recorder.Clear();
    p->HandleDragging = true;
    p->Draw(drawing.engine, false);
    // One line for each control of the active node 2, from the node to the control. The legs
    // appear through the HandleDragging flag alone; nothing else changed between the two drawings.
    EXPECT_EQ(recorder.Count("LineTo") + recorder.Count("Polyline"), plain + 2) << recorder.Ops();
}

TEST_F(PolylineDrawing, PatternDrawsAlongThePathAndShowsThePathWhenSelected)
{
    TPolyline* p = Add({DoublePoint(10, 10), DoublePoint(60, 10)}, false);
    auto patterns = CreateStandardPenPatterns();
    p->SetPenPattern(patterns[0].get());
    ASSERT_TRUE(p->PenPattern());
    // The polyline keeps its own copy of the pattern, so the list it was chosen from may go away
    // or be changed. Passing null takes the pattern off again.
    EXPECT_NE(p->PenPattern(), patterns[0].get());
    drawing.engine.SetCanvas(recorder);
    p->Draw(drawing.engine, false);
    EXPECT_GT(recorder.Calls().size(), 3u);
    recorder.Clear();
    p->Selected = true;
    p->DrawDecorations(drawing.engine);
    // The path itself is looked for by its pen, red in copy mode. The figure's own pen is red too,
    // but here just the decorations are drawn, not the figure.
    bool red = false;
    for (const TCanvasCall& call : recorder.Calls())
        red = red || (call.pen.Color == 0x0000FF && call.pen.Mode == pmCopy);
    EXPECT_TRUE(red) << recorder.Ops();
    p->SetPenPattern(nullptr);
    EXPECT_FALSE(p->PenPattern());
}

TEST_F(PolylineDrawing, EdgeHatchingIsBounded)
{
    TPolyline* p = Add({DoublePoint(10, 10), DoublePoint(40, 10), DoublePoint(40, 40), DoublePoint(10, 40)}, true);
    struct Case {
        const char* name;
        int edge;
        double spacing;
        size_t minLines, maxLines;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double diagonal = std::hypot(30, 30);
    // The hatching reaches as far as the figure's diagonal on each side. For the 30 by 30 square
    // that is about 42.43, so a spacing of 5 gives floor(8.49) + 1 = 9 lines per side.
    const size_t perSide = size_t(std::floor(diagonal / 5)) + 1;
    // With 9 lines per side the total is 2 + 2 * 9 = 20. A spacing of 1e-300 would ask for an
    // endless number of lines, so each side is limited to 4096, at most 8194 in all. A spacing
    // that is zero, negative or NaN gives none, as does an edge that does not exist.
    const Case cases[] = {
        {"every 5 mm", 1, 5, 2 + 2 * perSide, 2 + 2 * perSide},
        {"closing edge", 4, 5, 2 + 2 * perSide, 2 + 2 * perSide},
        {"no such edge", 9, 5, 0, 0},
        {"edge 0", 0, 5, 0, 0},
        {"zero spacing", 1, 0, 0, 0},
        {"negative spacing", 1, -2, 0, 0},
        {"not a number", 1, nan, 0, 0},
        {"tiny spacing", 1, 1e-300, 100, 2 + 2 * 4096},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        p->BuildHatchLines(t.edge, t.spacing);
        // The array holds two points per line, so its length must be even and the number of lines
        // is half of it.
        EXPECT_EQ(p->HatchLines.size() % 2, 0u);
        EXPECT_GE(p->HatchLines.size() / 2, t.minLines);
        EXPECT_LE(p->HatchLines.size() / 2, t.maxLines);
        // Drawing such a record ends too.
        p->SetHatchEdge(t.edge);
        p->SetEdgeHatchSpacing(t.spacing);
        // Emptied so that the drawing starts from the edge and the spacing alone, as it would
        // after reading them from a record, and not from the lines built above.
        p->HatchLines.clear();
        p->Draw(drawing.engine, false);
    }
    // An open polyline has no hatching.
    p->SetClosed(false);
    p->BuildHatchLines(1, 5);
    EXPECT_TRUE(p->HatchLines.empty());
}

// ---- extent and transforms -------------------------------------------------------------------------

TEST(PolylineShape, ExtentCoversCurvesAndArcs)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)});
    double maxX, maxY, minX, minY;
    p->GetExtent(maxX, maxY, minX, minY);
    // GetExtent gives the maxima first while DoubleRect takes the minima first; all four are
    // doubles, so a mix-up would compile.
    EXPECT_EQ(DoubleRect(minX, minY, maxX, maxY), DoubleRect(0, 0, 10, 10));
    p->SetSegmentType(1, stCurve);
    // With both controls at Y -8 and both ends at 0, the curve is lowest in its middle: 2 * 3/8 *
    // -8 = -6. An extent taken from the control points would wrongly give -8.
    p->SetSegmentControls(1, DoublePoint(0, -8), DoublePoint(10, -8));
    p->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(minY, -6, 1e-9);
    // A half circle to the right of the edge (10, 0) - (10, 10).
    p->SetSegmentType(2, stArc);
    p->SetSegmentControls(2, DoublePoint(10, 5), DoublePoint(10, 5));
    // The flag picks the half of the circle. Around (10, 5) with radius 5, the half used here
    // passes through (15, 5), and its counterpart through (5, 5) must not be hit.
    p->Segment(2)->Inverted = false;
    p->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(maxX, 15, 1e-6);
    EXPECT_TRUE(p->HitSegment(2, 15, 5));
    EXPECT_FALSE(p->HitSegment(2, 5, 5));
    // Length and area count chords.
    EXPECT_DOUBLE_EQ(p->GetLength(), 20);
    // An open polyline has no area. Closed, the triangle has 50, and its length grows from 20 by
    // the closing chord of about 14.14. The curve and the arc change neither value.
    EXPECT_EQ(p->GetArea(), 0);
    p->SetClosed(true);
    EXPECT_NEAR(p->GetLength(), 20 + std::hypot(10, 10), 1e-12);
    EXPECT_DOUBLE_EQ(p->GetArea(), 50);
}

TEST(PolylineShape, TransformsCarryTheControls)
{
    PrimitiveGuard guard;
    // The transforms change the figure in place, so each one starts from a fresh copy and the
    // expected numbers stay easy to check by hand.
    auto make = [] {
        auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)});
        p->SetSegmentType(1, stCurve);
        p->SetSegmentControls(1, DoublePoint(2, 3), DoublePoint(8, 3));
        p->SetSegmentType(2, stArc);
        p->SetSegmentControls(2, DoublePoint(10, 5), DoublePoint(10, 5));
        return p;
    };
    auto p = make();
    p->Move(5, -1);
    EXPECT_EQ(p->GetPointAt(1), DoublePoint(5, -1));
    EXPECT_EQ(p->Segment(1)->Control1, DoublePoint(7, 2));
    EXPECT_EQ(p->Segment(2)->Control2, DoublePoint(15, 4));

    p = make();
    p->Rotate(DoublePoint(0, 0), pi / 2);
    // A positive quarter turn about the origin takes (x, y) to (-y, x): node 2 goes from (10, 0)
    // to (0, 10), and the control (2, 3) to (-3, 2).
    ExpectNear(p->GetPointAt(2), DoublePoint(0, 10));
    ExpectNear(p->Segment(1)->Control1, DoublePoint(-3, 2));

    p = make();
    bool before = p->Segment(2)->Inverted;
    p->Mirror(DoublePoint(0, 0), DoublePoint(10, 0));
    ExpectNear(p->Segment(1)->Control2, DoublePoint(8, -3));
    // Mirroring reverses the sense of turning. If the flag did not change along with the centre,
    // the arc would bulge to the wrong side of its mirrored chord.
    EXPECT_NE(p->Segment(2)->Inverted, before);
    EXPECT_NE(p->Segment(1)->Inverted, false); // toggled whatever the type

    p = make();
    p->Scale(DoublePoint(0, 0), 2, 3);
    // X is doubled and Y is tripled about the origin: (8, 3) becomes (16, 9) and (10, 10) becomes
    // (20, 30).
    ExpectNear(p->Segment(1)->Control2, DoublePoint(16, 9));
    ExpectNear(p->GetPointAt(3), DoublePoint(20, 30));
}

TEST(PolylineShape, FlipAxesTurnsControlsAndArcs)
{
    PrimitiveGuard guard;
    FakeDrawing drawing;
    // The polyline needs a drawing here, because the flip takes Y to workHeight - Y and leaves X
    // alone.
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, false, &drawing);
    p->SetSegmentType(1, stCurve);
    p->SetSegmentControls(1, DoublePoint(2, 3), DoublePoint(8, 3));
    p->SetSegmentType(2, stArc);
    bool inverted = p->Segment(2)->Inverted;
    p->FlipAxes(1, 0);
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(10, drawing.workHeight - 10));
    EXPECT_EQ(p->Segment(1)->Control1, DoublePoint(2, drawing.workHeight - 3));
    // The flip reverses the turning sense just as Mirror does, but it touches the flag of arcs
    // alone, while Mirror toggles it on the other types as well.
    EXPECT_NE(p->Segment(2)->Inverted, inverted);
    EXPECT_FALSE(p->Segment(1)->Inverted); // only arcs
}

TEST(PolylineShape, GluedEndsAndMoves)
{
    PrimitiveGuard guard;
    FakeDrawing drawing;
    auto* a = drawing.Add(TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing));
    // The boxes are centred on the two ends of the polyline, (0, 0) and (20, 0). An end joined to
    // a box follows the box's centre, so the joins themselves move nothing.
    a->SetBox(-1, -1, 1, 1);
    auto* b = drawing.Add(TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing));
    b->SetBox(19, -1, 21, 1);
    auto* p = drawing.Add(Make({DoublePoint(0, 0), DoublePoint(10, 5), DoublePoint(20, 0)}, false, &drawing));
    p->SetSegmentType(1, stCurve);
    // Kept before the joins. Box a then drags node 1 by 2, yet the control is expected to have
    // moved by 3 alone: a glued end that follows its box leaves the controls behind, and just the
    // polyline's own move shifts them.
    TDoublePoint control = p->Segment(1)->Control1;
    p->SetJoin1(a);
    EXPECT_EQ(a->JoinedLines().size(), 1u);
    a->Move(0, 2);
    EXPECT_EQ(p->GetPointAt(1), DoublePoint(0, 2));
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(20, 0)); // node N, not point 2
    p->SetJoin2(b);
    b->Move(1, 0);
    // Join2 belongs to the last node, so the second box carries node 3 and the middle node stays
    // at (10, 5).
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(21, 0));
    EXPECT_EQ(p->GetPointAt(2), DoublePoint(10, 5));
    // Both ends glued: a move takes only the inner nodes (and every control).
    p->Move(0, 3);
    EXPECT_EQ(p->GetPointAt(1), DoublePoint(0, 2));
    EXPECT_EQ(p->GetPointAt(2), DoublePoint(10, 8));
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(21, 0));
    ExpectNear(p->Segment(1)->Control1, DoublePoint(control.X, control.Y + 3));
    p->Unjoin();
    // A join is known on both sides, so Unjoin must also take the polyline off the lists of both
    // boxes. After that a move carries the ends again, and node 1 goes from (0, 2) to (1, 3).
    EXPECT_TRUE(a->JoinedLines().empty());
    EXPECT_TRUE(b->JoinedLines().empty());
    p->Move(1, 1);
    EXPECT_EQ(p->GetPointAt(1), DoublePoint(1, 3));
}

// ---- copies --------------------------------------------------------------------------------------

TEST(PolylineCopies, CloneIsDeep)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)}, true);
    p->ConvertToBezier();
    p->SetSegmentType(3, stArc);
    p->Segment(2)->Tangent = false;
    p->Segment(3)->DimensionLine = true;
    auto patterns = CreateStandardPenPatterns();
    p->SetPenPattern(patterns[1].get());
    p->Angle = 0.5;
    // Clone returns the base type. Ownership is released and taken up again in the same
    // expression, so the copy has exactly one owner throughout.
    auto copy = std::unique_ptr<TPolyline>(static_cast<TPolyline*>(p->Clone().release()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->PointCount, 4);
    EXPECT_EQ(copy->Points, p->Points);
    EXPECT_EQ(copy->BasePointArray(), p->BasePointArray());
    ASSERT_EQ(copy->SegmentCount(), 4);
    for (int s = 1; s <= 4; ++s) {
        EXPECT_NE(copy->Segment(s), p->Segment(s));
        EXPECT_EQ(copy->Segment(s)->SegmentType, p->Segment(s)->SegmentType);
        EXPECT_EQ(copy->Segment(s)->Control1, p->Segment(s)->Control1);
        EXPECT_EQ(copy->Segment(s)->Tangent, p->Segment(s)->Tangent);
    }
    // The one field that the copy leaves behind: a dimension belongs to the original segment and
    // is not taken over.
    EXPECT_FALSE(copy->Segment(3)->DimensionLine);
    EXPECT_TRUE(copy->Closed);
    EXPECT_EQ(copy->Angle, 0.5);
    ASSERT_TRUE(copy->PenPattern());
    EXPECT_NE(copy->PenPattern(), p->PenPattern());
    // The copy appends a segment per appended point like the original.
    copy->PointCount = 5;
    copy->SetPointAt(5, DoublePoint(5, 5));
    EXPECT_EQ(copy->SegmentCount(), 5);

    // The ways to copy a segment differ. Assign takes the end points but not the dimension, and
    // Clone gives a segment without end points. An end that was never set reads as a default
    // point.
    TPlSegment s(3, stCurve, DoublePoint(1, 2), DoublePoint(3, 4));
    s.StartPoint = DoublePoint(9, 9);
    s.DimensionLine = true;
    TPlSegment t;
    t.Assign(s);
    EXPECT_EQ(t.StartPoint, DoublePoint(9, 9));
    EXPECT_FALSE(t.DimensionLine);
    const TPlSegment c = s.Clone();
    EXPECT_EQ(c.StartPoint, TDoublePoint{});

    // Ends are copied, not shared: changing the copy's end leaves the
    // original's alone, and assigning a piece without ends clears them.
    s.EndPoint = DoublePoint(7, 8);
    TPlSegment u(s);
    // Ref gives access for writing. The change must stay in u, which holds a copy of the end and
    // not a pointer to the one in s.
    u.EndPoint.Ref().X = 70;
    EXPECT_EQ(s.EndPoint, DoublePoint(7, 8));
    EXPECT_EQ(u.EndPoint, DoublePoint(70, 8));
    // c came from Clone and has no ends. Assigning it must remove the ones t already had, or t
    // would be left with a mix of two segments.
    t.Assign(c);
    EXPECT_EQ(t.StartPoint, TDoublePoint{});
    EXPECT_EQ(t.EndPoint, TDoublePoint{});
}

// ---- record ----------------------------------------------------------------------------------------

std::unique_ptr<TPolyline> ReadBack(const std::vector<uint8_t>& bytes, TDrawingServices* drawing = nullptr)
{
    TMemoryStream stream{std::span<const uint8_t>(bytes)};
    // The reader picks the class by the name in the record and returns a plain figure. If it is
    // not a polyline, the function returns null and figure deletes what was read.
    auto figure = ReadFigure(stream, nullptr, drawing, true);
    auto* p = dynamic_cast<TPolyline*>(figure.get());
    if (!p)
        return nullptr;
    // Released only after the cast has succeeded, so that the object goes from one owner to the
    // other without being freed twice or lost.
    figure.release();
    return std::unique_ptr<TPolyline>(p);
}

// The class section: everything after the base section's marker.
std::vector<uint8_t> ClassSection(const std::vector<uint8_t>& record)
{
    // The marker as it stands in the record: the tag byte 180, then the text with its closing
    // zero, hence the + 1. Cutting there keeps the expected bytes free of the name and the points.
    std::vector<uint8_t> marker = {180};
    marker.insert(marker.end(), FigureBaseEnd, FigureBaseEnd + std::strlen(FigureBaseEnd) + 1);
    auto it = std::search(record.begin(), record.end(), marker.begin(), marker.end());
    if (it == record.end())
        return {};
    // Starts behind the marker. Without a marker the result is empty, which fails a comparison
    // instead of reading past the end.
    return {it + std::ptrdiff_t(marker.size()), record.end()};
}

// Each field gets a value unlike its default, since a field that was never written would otherwise
// seem to survive. Segments 2 and 4 stay lines and have no record of their own; they must come
// back as lines between the recorded ones.
TEST(PolylineRecord, RoundTrip)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)}, true);
    p->SetSegmentType(1, stCurve);
    p->SetSegmentControls(1, DoublePoint(2, -3), DoublePoint(8, -3));
    p->Segment(1)->Tangent = false;
    p->SetSegmentType(3, stArc);
    p->SetSegmentControls(3, DoublePoint(5, 12), DoublePoint(5, 12));
    p->Segment(3)->Inverted = true;
    p->RowStyle = 3;
    p->BrushStyle = 2;
    p->BrushColor = 0x123456;
    p->SetHatchEdge(2);
    p->SetEdgeHatchSpacing(1.5);
    auto patterns = CreateStandardPenPatterns();
    p->SetPenPattern(patterns[2].get());
    auto bytes = FigureRecordBytes(*p);
    auto q = ReadBack(bytes);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->PointCount, 4);
    EXPECT_EQ(q->Points, p->Points);
    // The record brings one set of points, and after reading the base points are equal to them.
    EXPECT_EQ(q->BasePointArray(), q->Points);
    ASSERT_EQ(q->SegmentCount(), 4);
    EXPECT_EQ(q->GetSegmentType(1), stCurve);
    EXPECT_EQ(q->Segment(1)->Control1, DoublePoint(2, -3));
    EXPECT_EQ(q->Segment(1)->Control2, DoublePoint(8, -3));
    EXPECT_FALSE(q->Segment(1)->Tangent);
    EXPECT_EQ(q->GetSegmentType(2), stLine);
    EXPECT_EQ(q->GetSegmentType(3), stArc);
    EXPECT_EQ(q->Segment(3)->Control1, DoublePoint(5, 12));
    EXPECT_TRUE(q->Segment(3)->Inverted);
    EXPECT_EQ(q->GetSegmentType(4), stLine);
    EXPECT_TRUE(q->Closed);
    EXPECT_EQ(q->RowStyle, 3);
    EXPECT_EQ(q->BrushStyle, 2);
    EXPECT_EQ(q->BrushColor, 0x123456);
    EXPECT_EQ(q->HatchEdge(), 2);
    // Two tags 220: the line's arrow half width, then the hatch spacing, which wins.
    EXPECT_EQ(q->EdgeHatchSpacing(), 1.5);
    // The arrow values must keep their defaults although the tag 220 comes twice: the second one
    // sets the hatch spacing and must not reach the arrow.
    EXPECT_EQ(q->ArrowHalfWidth, 1.2);
    EXPECT_EQ(q->ArrowLength, 3.5);
    ASSERT_TRUE(q->PenPattern());
    EXPECT_EQ(q->PenPattern()->Name, p->PenPattern()->Name);
    // The same bytes again.
    EXPECT_EQ(FigureRecordBytes(*q), bytes);
    // A record without segment records: every segment is a line.
    p->ConvertToPolyline();
    // With no curves or arcs left there is nothing to list, and the reader has to fill in one line
    // per node by itself.
    auto plain = ReadBack(FigureRecordBytes(*p));
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(plain->GetSegmentType(s), stLine);
}

// Fixes the exact bytes, so a change in the order or width of a field shows here even if reading
// and writing still agree. Numbers are stored low byte first. The segment block has 22 bytes: 4
// for the number, 1 for the type, 16 for one centre and 1 for the flag. Segment 2 is a line and is
// left out.
TEST(PolylineRecord, GoldenClassSection)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(4, 0)}, false);
    p->RowStyle = 1;
    p->BrushStyle = 1;
    p->BrushColor = 0x00FF00;
    p->SetSegmentType(1, stArc);
    p->SetSegmentControls(1, DoublePoint(2, 0), DoublePoint(2, 0));
    p->Segment(1)->Inverted = true;
    auto section = ClassSection(FigureRecordBytes(*p));
    // clang-format off
    const std::vector<uint8_t> expected = {
        220, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xF3, 0x3F, // arrow half width 1.2
        221, 0, 0, 0, 0, 0, 0, 0x0C, 0x40,                   // arrow length 3.5
        90, 1,                                                // RowStyle
        91, 1,                                                // BrushStyle
        92, 0,                                                // open
        20, 0x00, 0xFF, 0x00, 0x00,                           // BrushColor
        21, 0xFF, 0xFF, 0xFF, 0xFF,                           // HatchEdge -1
        220, 0, 0, 0, 0, 0, 0, 0, 0,                          // EdgeHatchSpacing 0
        151, 22, 0, 0, 0,                                     // segment records
            1, 0, 0, 0, 2,                                    // segment 1, arc
            0, 0, 0, 0, 0, 0, 0, 0x40,                        // centre X 2
            0, 0, 0, 0, 0, 0, 0, 0,                           // centre Y 0
            1,                                                // inverted
    };
    // clang-format on
    EXPECT_EQ(section, expected);
}

// Builds a record of a polyline from raw base-section points and a class section.
std::vector<uint8_t> RawRecord(int pointCount, const std::vector<TDoublePointArr>& pointBlocks,
                               const std::function<void(TStream&)>& classSection, const TDoublePointArr& oldNodes = {},
                               int oldNodeCount = 0)
{
    // The record is put together by hand so that its parts can contradict each other, which the
    // normal writer would not allow. The count, the point blocks and the class section are
    // independent of one another.
    TMemoryStream s;
    WriteStreamString(s, "TPolyline");
    WriteStreamString(s, "P");
    WriteTaggedInt(24, s, pointCount);
    // Tags have a meaning per section. 151 holds old integer nodes before the marker and segment
    // records after it; 152 holds points before and a pattern after; 150 holds integer points
    // before and node flags after. The marker is what separates the two readings.
    if (!oldNodes.empty()) {
        WriteTaggedInt(25, s, oldNodeCount);
        std::vector<uint8_t> block;
        for (const TDoublePoint& p : oldNodes) {
            int32_t x = int32_t(p.X), y = int32_t(p.Y);
            // Each coordinate is written as four bytes, low byte first, X before Y. The fraction
            // is cut off, so the values given should be whole.
            for (int32_t v : {x, y})
                for (int i = 0; i < 4; ++i)
                    block.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        }
        WriteTaggedBlock(151, s, block.data(), int64_t(block.size()));
    }
    // Each block is written under the same tag, which lets a case repeat the points. A point takes
    // 16 bytes, X and then Y as doubles.
    for (const TDoublePointArr& points : pointBlocks) {
        std::vector<uint8_t> block(points.size() * 16);
        for (size_t i = 0; i < points.size(); ++i) {
            std::memcpy(&block[i * 16], &points[i].X, 8);
            std::memcpy(&block[i * 16 + 8], &points[i].Y, 8);
        }
        WriteTaggedBlock(152, s, block.data(), int64_t(block.size()));
    }
    WriteTaggedString(180, s, FigureBaseEnd);
    classSection(s);
    auto bytes = s.Bytes();
    return {bytes.begin(), bytes.end()};
}

// One entry of the segment block: the number in four bytes, the type, the coordinates and one
// flag. A curve has four values and takes 38 bytes, an arc has two and takes 22. The flag means
// tangent for a curve and inverted for an arc.
std::vector<uint8_t> SegmentRecord(int32_t number, uint8_t type, std::vector<double> values, uint8_t flag)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(number) >> (8 * i)));
    out.push_back(type);
    for (double v : values) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        out.insert(out.end(), b, b + 8);
    }
    out.push_back(flag);
    return out;
}

TEST(PolylineRecord, HostileRecords)
{
    PrimitiveGuard guard;
    const TDoublePointArr three = {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)};
    auto block = [](uint8_t tag, std::vector<uint8_t> bytes) {
        // The block is captured by value, because the function returned outlives the parameters of
        // the one that made it.
        return [tag, bytes](TStream& s) { WriteTaggedBlock(tag, s, bytes.data(), int64_t(bytes.size())); };
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // A valid entry that serves as a probe. Where segment 2 ends up as a curve, the reader got as
    // far as this entry; where it stays a line, reading had stopped before.
    const auto curve2 = SegmentRecord(2, 1, {1, 2, 3, 4}, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        int nodes;
        std::vector<uint8_t> types; // of segments 1..nodes
    };
    // Entries with a number out of range are passed over at their full length, so the probe behind
    // them is still read. An unknown type has no known length, so the start of the next entry
    // cannot be found and the rest is given up. An entry that is cut short is dropped, and those
    // before it are kept.
    const Case cases[] = {
        {"segment numbers out of range",
         RawRecord(3, {three}, block(151, join({SegmentRecord(0, 1, {1, 2, 3, 4}, 1), SegmentRecord(-5, 2, {1, 2}, 0),
                                                SegmentRecord(99, 1, {1, 2, 3, 4}, 0), curve2}))),
         3, {0, 1, 0}},
        {"record cut short", RawRecord(3, {three}, block(151, join({curve2, {3, 0, 0, 0, 2, 0, 0}}))), 3, {0, 1, 0}},
        {"unknown type stops the reading",
         RawRecord(3, {three}, block(151, join({{1, 0, 0, 0, 7, 1, 2, 3}, curve2}))), 3, {0, 0, 0}},
        {"empty block", RawRecord(3, {three}, block(151, {})), 3, {0, 0, 0}},
        // The point block decides the count.
        {"count below the points", RawRecord(2, {three}, block(151, curve2)), 3, {0, 1, 0}},
        {"count above the points", RawRecord(1000000, {three}, block(151, curve2)), 3, {0, 1, 0}},
        {"negative count", RawRecord(-4, {three}, block(151, curve2)), 3, {0, 1, 0}},
        // Two point blocks: the second (shorter) one counts.
        {"two point blocks", RawRecord(3, {three, {DoublePoint(1, 1), DoublePoint(2, 2)}}, block(151, curve2)), 2,
         {0, 1}},
        {"no points", RawRecord(0, {}, block(151, curve2)), 0, {}},
        {"wrong payload sizes", RawRecord(3, {three}, [](TStream& s) {
             WriteTaggedBlock(92, s, "\x01\x01", 2); // a block where a byte belongs is not read as one
         }), 3, {0, 0, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto p = ReadBack(t.record);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->PointCount, t.nodes);
        // Whatever the record claims, the three arrays must agree with the count after reading,
        // because the rest of the class indexes them by node number.
        EXPECT_EQ(p->SegmentCount(), p->PointCount);
        EXPECT_EQ(int(p->Points.size()), p->PointCount);
        EXPECT_EQ(int(p->BasePointCount()), p->PointCount);
        ASSERT_EQ(t.types.size(), size_t(t.nodes));
        for (int s = 1; s <= t.nodes; ++s)
            EXPECT_EQ(p->GetSegmentType(s), t.types[size_t(s - 1)]) << s;
        // Everything works on what was read.
        FakeDrawing drawing;
        // The results are of no interest here; the calls just have to come through, also for a
        // figure with no nodes at all. Converting and closing come in between so that the second
        // drawing covers curves and the closing segment.
        p->Draw(drawing.engine, false);
        p->HitTest(5, 5);
        double a, b, c, d;
        p->GetExtent(a, b, c, d);
        p->ConvertToBezier();
        p->SetClosed(true);
        p->Draw(drawing.engine, false);
        auto copy = p->Clone();
        EXPECT_TRUE(copy);
    }
}

TEST(PolylineRecord, HostilePatternBlockFailsClearly)
{
    PrimitiveGuard guard;
    const TDoublePointArr two = {DoublePoint(0, 0), DoublePoint(10, 0)};
    auto record = RawRecord(2, {two}, [](TStream& s) {
        const uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
        WriteTaggedBlock(152, s, junk, sizeof junk);
    });
    TMemoryStream stream{std::span<const uint8_t>(record)};
    // A pattern block that makes no sense ends the reading with an exception. Bad segment entries,
    // in contrast, are skipped and the figure is kept.
    EXPECT_THROW(ReadFigure(stream, nullptr, nullptr, true), EReadError);
}

TEST(PolylineRecord, IntegerPointsAndOldNodeFlags)
{
    PrimitiveGuard guard;
    // Integer points (tenths of a millimetre) in the base section; the
    // segment records then hold integer tenths too.
    TMemoryStream s;
    WriteStreamString(s, "TPolyline");
    WriteStreamString(s, "P");
    WriteTaggedInt(24, s, 3);
    // Three points as pairs of tenths: 100 stands for 10.0, so these are (0, 0), (10, 0) and (10,
    // 10).
    const int32_t ints[] = {0, 0, 100, 0, 100, 100};
    WriteTaggedBlock(150, s, ints, sizeof ints);
    WriteTaggedString(180, s, FigureBaseEnd);
    // Segment 2 of type curve. The entry has no mark of its own for the unit: the reader goes by
    // the kind of points found in the base section, so 120 and 30 become (12, 3). Read as doubles,
    // the same bytes would be nonsense.
    std::vector<uint8_t> rec = {2, 0, 0, 0, 1};
    for (int32_t v : {120, 30, 120, 70})
        for (int i = 0; i < 4; ++i)
            rec.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    rec.push_back(0);
    WriteTaggedBlock(151, s, rec.data(), int64_t(rec.size()));
    auto bytes = s.Bytes();
    auto p = ReadBack({bytes.begin(), bytes.end()});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(10, 10));
    EXPECT_EQ(p->GetSegmentType(2), stCurve);
    EXPECT_EQ(p->Segment(2)->Control1, DoublePoint(12, 3));
    EXPECT_EQ(p->Segment(2)->Control2, DoublePoint(12, 7));
    EXPECT_FALSE(p->Segment(2)->Tangent);

    // Older records: node flags and the controls of the flagged nodes.
    const TDoublePointArr three = {DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)};
    struct Case {
        const char* name;
        std::vector<uint8_t> flags;
        TDoublePointArr oldNodes; // tenths
        std::vector<uint8_t> types;
    };
    // A flagged node makes a curve of each segment that touches it, so a flag on node 2 gives
    // segments 1 and 2. Its two controls are listed in tenths, incoming before outgoing. Missing
    // flags count as not set, and missing controls do not keep the segments from becoming curves.
    const Case cases[] = {
        {"node 2 flagged", {0, 1, 0}, {DoublePoint(80, -10), DoublePoint(110, 20)}, {1, 1, 0}},
        {"no flags", {0, 0, 0}, {}, {0, 0, 0}},
        {"flags without controls", {1, 2, 1}, {DoublePoint(10, 10)}, {1, 1, 1}},
        {"flags cut short", {0, 1}, {DoublePoint(80, -10), DoublePoint(110, 20)}, {1, 1, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto record = RawRecord(3, {three}, [&](TStream& s) {
            WriteTaggedBlock(150, s, t.flags.data(), int64_t(t.flags.size()));
        }, t.oldNodes, int(t.oldNodes.size()));
        auto q = ReadBack(record);
        ASSERT_TRUE(q);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(q->GetSegmentType(k), t.types[size_t(k - 1)]) << k;
        // The controls are compared just where the record supplies them in full. At an end without
        // a flag the control lies on the node itself, as at (0, 0) for segment 1 and (10, 10) for
        // segment 2.
        if (std::string(t.name) == "node 2 flagged") {
            // Segment 1 ends at the flagged node: its incoming control; segment 2 starts there.
            EXPECT_EQ(q->Segment(1)->Control1, DoublePoint(0, 0));
            EXPECT_EQ(q->Segment(1)->Control2, DoublePoint(8, -1));
            EXPECT_EQ(q->Segment(2)->Control1, DoublePoint(11, 2));
            EXPECT_EQ(q->Segment(2)->Control2, DoublePoint(10, 10));
            // Node 2 has the flag 1 here and is tangent. In the case below it has 2, which also
            // gives curves but marks the node as broken.
            EXPECT_TRUE(q->Segment(2)->Tangent);
        }
        if (std::string(t.name) == "flags without controls") {
            EXPECT_FALSE(q->Segment(2)->Tangent);
        }
    }
}

// The record holds neither segment entries nor a pattern. Reading it into a figure that has both
// must reset them, since nothing in the record says that they are to go.
TEST(PolylineRecord, ReloadInPlaceForgetsWhatTheRecordLacks)
{
    PrimitiveGuard guard;
    auto p = Make({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)});
    // Taken while the figure still consists of plain lines, before the curves and the pattern are
    // added.
    auto saved = FigureRecordBytes(*p);
    p->ConvertToBezier();
    auto patterns = CreateStandardPenPatterns();
    p->SetPenPattern(patterns[0].get());
    TMemoryStream stream{std::span<const uint8_t>(saved)};
    ReloadFigure(*p, stream);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(p->GetSegmentType(s), stLine);
    EXPECT_FALSE(p->PenPattern());
    EXPECT_EQ(p->SegmentCount(), 3);
}

TEST(PolylineRecord, DragCopyOfFreeQuadrilaterals)
{
    PrimitiveGuard guard;
    auto make = PrimitiveMaker(skFreeQuad);
    // The maker can be empty for a shape without one, so it is checked before the call.
    ASSERT_TRUE(make);
    auto copy = make({DoublePoint(0, 0), DoublePoint(1, 0), DoublePoint(1, 1), DoublePoint(0, 1)}, 0);
    auto* p = dynamic_cast<TPolyline*>(copy.get());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Closed);
    EXPECT_EQ(p->PointCount, 4);
    EXPECT_EQ(p->RowStyle, 0);
    EXPECT_FALSE(p->InDrawing);
}

// ---- segments after a load -----------------------------------------------------------------------

// Everything a segment holds but its informational node count.
void ExpectSameSegments(const TPolyline& a, const TPolyline& b)
{
    // A failed assertion in a helper leaves the helper alone, and the test that called it goes on.
    // It stops the loop from reaching past the shorter list.
    ASSERT_EQ(a.SegmentCount(), b.SegmentCount());
    for (int s = 1; s <= a.SegmentCount(); ++s) {
        SCOPED_TRACE(s);
        const TPlSegment& x = *a.Segment(s);
        const TPlSegment& y = *b.Segment(s);
        EXPECT_EQ(x.SegmentType, y.SegmentType);
        EXPECT_EQ(x.Tangent, y.Tangent);
        EXPECT_EQ(x.Inverted, y.Inverted);
        EXPECT_EQ(x.DimensionLine, y.DimensionLine);
        EXPECT_EQ(x.Control1, y.Control1);
        EXPECT_EQ(x.Control2, y.Control2);
        EXPECT_EQ(x.StartPoint.Get(), y.StartPoint.Get());
        EXPECT_EQ(x.EndPoint.Get(), y.EndPoint.Get());
    }
}

// A closed pentagon whose third segment is a curve among lines, its node
// broken.
std::unique_ptr<TPolyline> CurveAmongLines()
{
    auto p = Make(
        {DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(30, 10), DoublePoint(20, 20), DoublePoint(0, 20)},
        true);
    p->SetSegmentType(3, stCurve);
    // The two controls are like no other point in these tests, so CurveAt can find the curve again
    // by them after its number has changed.
    p->SetSegmentControls(3, DoublePoint(34, 14), DoublePoint(27, 23));
    // Broken last, after the controls are set. It gives the record a flag unlike the default
    // tangent one to carry.
    p->SetBrokenNode(3);
    return p;
}

// The segment that carries the curve's controls, 0 when none does.
int CurveAt(const TPolyline& p)
{
    // The comparison is exact. A curve whose controls were shifted, mirrored or recomputed is not
    // recognised, and then the result is 0 although a curve may still be there.
    for (int s = 1; s <= p.SegmentCount(); ++s)
        if (p.GetSegmentType(s) == stCurve && p.Segment(s)->Control1 == DoublePoint(34, 14)
            && p.Segment(s)->Control2 == DoublePoint(27, 23))
            return s;
    return 0;
}

TEST(PolylineSegments, EditsAfterALoadAreTheEditsOfTheOriginal)
{
    PrimitiveGuard guard;
    struct TEdit {
        const char* Name;
        // A plain function pointer, so the edits capture nothing and can be run on the original
        // and on the loaded figure in the same way.
        void (*Apply)(TPolyline&);
        int Curve; // where the curve's controls end up (0: nowhere)
        int Count; // segments after the edit
    };
    // The curve starts as segment 3 of 5. Nodes put in or taken out before it shift its number:
    // dividing segment 1 in four adds three nodes and makes it 6 of 8, and rounding corner 2 adds
    // one and makes it 4 of 6. Changes behind it leave the number alone.
    const TEdit edits[] = {
        {"nothing", [](TPolyline&) {}, 3, 5},
        {"node in a line before the curve", [](TPolyline& p) { p.InsertNode(1); }, 4, 6},
        {"node in the closing line", [](TPolyline& p) { p.InsertNode(5); }, 3, 6},
        {"node in the curve", [](TPolyline& p) { p.InsertNode(3); }, 0, 6},
        {"node at a point", [](TPolyline& p) { p.InsertNodeAt(2, DoublePoint(25, 4)); }, 4, 6},
        {"node before the curve deleted", [](TPolyline& p) { p.DeleteNode(2); }, 2, 4},
        {"the curve's node deleted", [](TPolyline& p) { p.DeleteNode(3); }, 0, 4},
        {"the last node deleted", [](TPolyline& p) { p.DeleteNode(5); }, 3, 4},
        {"a line divided", [](TPolyline& p) { p.DivideSegment(1, 4); }, 6, 8},
        {"lines made curve and arc",
         [](TPolyline& p) {
             p.SetSegmentType(1, stCurve);
             p.SetSegmentType(4, stArc);
         },
         3, 5},
        {"the curve made a line", [](TPolyline& p) { p.SetSegmentType(3, stLine); }, 0, 5},
        {"tangent and broken nodes",
         [](TPolyline& p) {
             p.SetTangentNode(3);
             p.SetTangentNode(4);
             p.SetBrokenNode(1);
         },
         0, 5},
        {"node controls moved", [](TPolyline& p) { p.MoveNodeControls(3, 1.5, -2); }, 0, 5},
        {"a corner rounded", [](TPolyline& p) { p.RoundCorner(2, 2); }, 4, 6},
        {"moved, turned, mirrored, scaled",
         [](TPolyline& p) {
             p.Move(3, -2);
             p.Rotate(DoublePoint(5, 5), 0.3);
             p.Mirror(DoublePoint(0, 0), DoublePoint(1, 2));
             p.Scale(DoublePoint(1, 1), 1.5, 0.5);
         },
         0, 5},
        {"all made curves, then lines",
         [](TPolyline& p) {
             p.ConvertToBezier();
             p.ConvertToPolyline();
         },
         0, 5},
        {"a dimension on the curve", [](TPolyline& p) { p.Segment(3)->DimensionLine = true; }, 3, 5},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        auto original = CurveAmongLines();
        auto loaded = ReadBack(FigureRecordBytes(*original));
        ASSERT_TRUE(loaded);
        // The segments lie in one array of exactly one per node.
        EXPECT_EQ(loaded->Segments.capacity(), 5u);
        // Compared before the edit as well, so that a difference found later must come from the
        // edit and not from the loading.
        ExpectSameSegments(*loaded, *original);
        edit.Apply(*original);
        edit.Apply(*loaded);
        EXPECT_EQ(loaded->PointCount, edit.Count);
        EXPECT_EQ(loaded->Points, original->Points);
        ExpectSameSegments(*loaded, *original);
        EXPECT_EQ(CurveAt(*loaded), edit.Curve);
        // The bytes cover what the segment comparison leaves out, such as the styles, and show
        // that both figures would be saved alike.
        EXPECT_EQ(FigureRecordBytes(*loaded), FigureRecordBytes(*original));
        // A copy and a drag copy carry the same segments.
        auto clone = loaded->Clone();
        auto* copy = dynamic_cast<TPolyline*>(clone.get());
        ASSERT_TRUE(copy);
        // The dimension flag is not compared here, because a clone does not take it over, and one
        // of the edits sets it.
        for (int s = 1; s <= loaded->SegmentCount(); ++s) {
            EXPECT_EQ(copy->GetSegmentType(s), loaded->GetSegmentType(s));
            EXPECT_EQ(copy->Segment(s)->Control1, loaded->Segment(s)->Control1);
            EXPECT_EQ(copy->Segment(s)->Control2, loaded->Segment(s)->Control2);
        }
        auto drag = loaded->CreateDragCopy();
        auto* dragged = dynamic_cast<TPolyline*>(drag.get());
        ASSERT_TRUE(dragged);
        // For the drag copy the outline is compared, which depends on the nodes, types, controls
        // and arc directions together.
        EXPECT_EQ(dragged->BuildBezierChain(), loaded->BuildBezierChain());
    }
}

TEST(PolylineSegments, AReloadKeepsTheArrayAndItsStaleControls)
{
    PrimitiveGuard guard;
    // A record reloaded in place (as undo does) keeps the segments it finds
    // and lists only its curves and arcs: a former arc reads as a line that
    // still holds its centre, as it always has.
    auto p = CurveAmongLines();
    const auto before = FigureRecordBytes(*p);
    // Now the figure has six nodes and the curve is segment 4. The record has five, so the reload
    // must also drop a segment and put the curve back at 3.
    p->InsertNode(1);
    p->SetSegmentType(5, stArc);
    // Taken before the reload, as the centre is not in the record and can be known just from the
    // figure itself.
    const TDoublePoint centre = p->Segment(5)->Control1;
    TMemoryStream stream{std::span<const uint8_t>(before)};
    ReloadFigure(*p, stream);
    EXPECT_EQ(p->PointCount, 5);
    ASSERT_EQ(p->SegmentCount(), 5);
    EXPECT_EQ(p->Segments.size(), 5u);
    EXPECT_EQ(CurveAt(*p), 3);
    EXPECT_EQ(p->GetSegmentType(5), stLine);
    EXPECT_EQ(p->Segment(5)->Control1, centre);
    // The leftover centre stays out of the saved bytes, because lines are not listed. It has no
    // effect on the outline either, as long as the segment remains a line.
    EXPECT_EQ(FigureRecordBytes(*p), before);
}

} // namespace
} // namespace orvane::test
