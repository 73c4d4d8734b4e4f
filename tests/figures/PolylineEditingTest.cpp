// Making and reshaping polylines: the rubber band (clicks, moves, keys),
// handles and their drags, node operations and the pop-up menu.

#include "tests/support/FakeDrawing.h"
#include "TestFigures.h"

#include "figures/FigureRegistry.h"
#include "figures/LinePattern.h"
#include "figures/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::test {
namespace {

// Each axis is checked on its own, so tol bounds the error in X and in Y, not the distance between
// the points. It serves results that pass through a rotation, a projection or a division; values
// that are merely copied or added are compared with == in the tests below.
void ExpectNear(const TDoublePoint& a, const TDoublePoint& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.X, b.X, tol);
    EXPECT_NEAR(a.Y, b.Y, tol);
}

// The result is borrowed: the unique_ptr keeps the figure, and the pointer dies with it. It is
// null both for an empty pointer and for a figure of another class, so the tests assert it before
// use.
TPolyline* AsPolyline(std::unique_ptr<TFigure>& figure)
{
    return dynamic_cast<TPolyline*>(figure.get());
}

// ---- rubber band ------------------------------------------------------------------------------

class PolylineCreation : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the drawing and the tracer and destroyed after
    // both.
    PrimitiveGuard guard;
    FakeDrawing drawing;
    std::unique_ptr<TFigure> tracer;
    // The number of the latest click, handed to each trace call to tell the tracer which node is
    // meant. TraceKey can raise it as well, so the tests must not assume that it equals the number
    // of Click calls.
    int clicks = 0;

    // The drawing's protocol: the first click creates the tracer.
    bool Click(double x, double y)
    {
        // The first click both creates the tracer and is reported to it as click 1, at the same
        // point. The result of TraceClick is true when the click ends the figure, as when it
        // closes it.
        if (!tracer) {
            tracer = TPolyline::Class().CreateTracer(x, y);
            clicks = 1;
            return tracer->TraceClick(clicks, x, y);
        }
        // Raised before the call, because the tracer expects the number of the click being made,
        // not of the one before.
        ++clicks;
        return tracer->TraceClick(clicks, x, y);
    }
    void Move(double x, double y) { tracer->TraceMove(clicks, x, y); }
    bool Key(uint16_t key, uint8_t shift, bool& finish) { return tracer->TraceKey(clicks, key, shift, finish); }
    std::unique_ptr<TFigure> Finish()
    {
        // The tracer is passed by reference and stays usable: a test may try to finish, get
        // nothing, click on and finish again with the same tracer.
        return TPolyline::Class().CreateFromTracer(&drawing, drawing.LayerAt(0), *tracer);
    }
};

// A new tracer has two points, both at the place of creation: node 1 and the loose end that
// follows the mouse. That is why point 2 is (3, 4) before any move.
TEST_F(PolylineCreation, TracerIsARubberBand)
{
    auto t = TPolyline::Class().CreateTracer(3, 4);
    auto* p = AsPolyline(t);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PointCount, 2);
    EXPECT_EQ(p->GetPointAt(2), DoublePoint(3, 4));
    EXPECT_FALSE(p->InDrawing);
    EXPECT_FALSE(p->Closed);
    EXPECT_EQ(p->PenColor, TracerColor);
    EXPECT_EQ(p->PenStyle, psDash);
    EXPECT_EQ(p->BrushStyle, bsSolid);
}

// Three clicks leave four points, the fourth being the loose end. The move to (12, 11) is about
// 2.24 from node 1 at (10, 10) and the last click at (11.5, 8) is 2.5 from it, both inside the
// limit of 3, so the band snaps and the click reports the end.
TEST_F(PolylineCreation, ClickingNearTheFirstNodeCloses)
{
    EXPECT_FALSE(Click(10, 10));
    Move(30, 10);
    EXPECT_FALSE(Click(30, 10));
    Move(30, 30);
    EXPECT_FALSE(Click(30, 30));
    // Within 3 mm of node 1 the band snaps onto it.
    Move(12, 11);
    EXPECT_EQ(tracer->GetPointAt(4), DoublePoint(10, 10));
    EXPECT_TRUE(Click(11.5, 8));
    auto* t = AsPolyline(tracer);
    EXPECT_TRUE(t->Closed);
    auto figure = Finish();
    auto* p = AsPolyline(figure);
    ASSERT_TRUE(p);
    // The point that snapped onto node 1 does not become a node of its own: the figure has the
    // three clicked nodes, and the closing segment leads from (30, 30) back to (10, 10).
    EXPECT_EQ(p->PointCount, 3);
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(30, 30));
    EXPECT_TRUE(p->Closed);
    EXPECT_TRUE(p->InDrawing);
    EXPECT_EQ(p->Drawing, &drawing);
    // The finished figure takes its pen and row style from the drawing's defaults, not from the
    // tracer, whose dashed pen serves just for the rubber band.
    EXPECT_EQ(p->PenWidth, drawing.defaultPenWidth);
    EXPECT_EQ(p->PenColor, drawing.defaultPenColor);
    EXPECT_EQ(p->PenStyle, drawing.defaultPenStyle);
    EXPECT_EQ(p->RowStyle, drawing.defaultRowStyle);
    EXPECT_EQ(p->SegmentCount(), 3);
}

// After the first, each click here appends one point, so two clicks give three points and three
// clicks give four. The finished polyline has two points fewer than the tracer, which leaves (0,
// 0) and (10, 0) of the four; three points would leave a single node, and so there is no figure.
TEST_F(PolylineCreation, ShortTracersGiveNoFigure)
{
    // Three points: nothing; four points: a polyline of the first two.
    Click(0, 0);
    Move(10, 0);
    Click(10, 0);
    EXPECT_EQ(tracer->PointCount, 3);
    EXPECT_FALSE(Finish());
    Move(20, 5);
    Click(20, 5);
    EXPECT_EQ(tracer->PointCount, 4);
    auto figure = Finish();
    auto* p = AsPolyline(figure);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PointCount, 2);
    EXPECT_EQ(p->GetPointAt(2), DoublePoint(10, 0));
    EXPECT_FALSE(p->Closed);
    // A tracer of another class gives nothing either.
    auto line = TLine::Class().CreateTracer(0, 0);
    EXPECT_FALSE(TPolyline::Class().CreateFromTracer(&drawing, nullptr, *line));
}

// The tracer has two nodes, and the counters 50, -3 and 40 are passed to it directly, past the
// fixture's own count. The point count, the point array and the segments are checked separately
// because they are kept side by side and must stay equal in length.
TEST_F(PolylineCreation, ClickCountersNamingNoNodeChangeNothing)
{
    Click(0, 0);
    auto* t = AsPolyline(tracer);
    t->TraceMove(50, 5, 5);
    t->TraceMove(-3, 5, 5);
    EXPECT_FALSE(t->TraceClick(40, 5, 5));
    EXPECT_EQ(t->PointCount, 2);
    EXPECT_EQ(t->Points.size(), 2u);
    EXPECT_EQ(t->SegmentCount(), 2);
}

// Key codes here are 39 for right, 38 for up and 13 for Enter. An arrow along the band stretches
// it, an arrow across it starts a new leg, and each press moves the end by 1, with up meaning a
// smaller Y.
TEST_F(PolylineCreation, ArrowKeysAndEnter)
{
    Click(0, 0);
    Move(10, 0);
    Click(10, 0);
    Move(20, 0); // horizontal band
    bool finish = false;
    // The band from (10, 0) to (20, 0) is horizontal, so the right arrow moves its end from X 20
    // to 23 in three presses and adds no node.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Key(39, 0, finish));
    EXPECT_EQ(tracer->PointCount, 3);
    EXPECT_EQ(tracer->GetPointAt(3), DoublePoint(23, 0));
    // Up first adds a node at the end, then moves the new end.
    EXPECT_TRUE(Key(38, 0, finish));
    EXPECT_EQ(tracer->PointCount, 4);
    // The key raised the counter from 2 to 3 along with the new node. Without that, the next move
    // or click would name the old end instead of the new one.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(tracer->GetPointAt(3), DoublePoint(23, 0));
    EXPECT_EQ(tracer->GetPointAt(4), DoublePoint(23, -1));
    uint16_t other = 65;
    // An unhandled key returns false and leaves finish as it was. The two results are separate:
    // the return value says that the key was used, finish says that the figure is to be ended.
    EXPECT_FALSE(tracer->TraceKey(clicks, other, 0, finish));
    EXPECT_FALSE(finish);
    // Enter finishes; the figure keeps the points up to the moved end.
    EXPECT_TRUE(Key(13, 0, finish));
    EXPECT_TRUE(finish);
    auto figure = Finish();
    auto* p = AsPolyline(figure);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PointCount, 4);
    EXPECT_EQ(p->GetPointAt(4), DoublePoint(23, -1));
}

// The corner (21, 15) lies 21 from node 1 in X and 15 in Y. As 21 is the larger, the corner
// becomes (21, 0), and the closing leg from there to (0, 0) is horizontal.
TEST_F(PolylineCreation, CtrlEnterSquaresTheLastCorner)
{
    Click(0, 0);
    Move(20, 0);
    Click(20, 0);
    Move(21, 15);
    Click(21, 15);
    Move(5, 16);
    bool finish = false;
    EXPECT_TRUE(Key(13, sfCtrl, finish));
    EXPECT_TRUE(finish);
    // Read after the key, because the indexes below count back from the tracer's final end: n - 2
    // is the band's end, now on node 1, and n - 3 is the corner before it.
    const int n = tracer->PointCount;
    EXPECT_EQ(tracer->GetPointAt(n - 2), DoublePoint(0, 0));
    // The corner (21, 15) before it is squared onto node 1: |dx| > |dy| keeps
    // its X and takes node 1's Y.
    EXPECT_EQ(tracer->GetPointAt(n - 3), DoublePoint(21, 0));
}

// ---- handles --------------------------------------------------------------------------------------

class PolylineHandles : public ::testing::Test {
protected:
    PrimitiveGuard guard;
    FakeDrawing drawing;

    // Gives the figure to the drawing and returns a borrowed pointer, valid as long as the drawing
    // keeps the figure.
    TPolyline* Add(const TDoublePointArr& points, bool closed)
    {
        return drawing.Add(TPolyline::Create(points, 1, 0, 0, 1, 0xFFFFFF, 0, closed, drawing.LayerAt(0), true,
                                             &drawing));
    }
    // Control handles are numbered by node, not by segment: node n has 10 * n + 1 for its incoming
    // control and 10 * n + 2 for its outgoing one. Node and arc handles carry the plain number.
    // The result is null when no handle matches, and must be looked up again once the handles have
    // been rebuilt.
    static TModPoint* Find(TFigure* f, uint8_t kind, int index)
    {
        for (TModPoint* h : f->Handles)
            if (h->Kind == kind && h->Index == index)
                return h;
        return nullptr;
    }
};

TEST_F(PolylineHandles, KindsIndexesAndColours)
{
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, true);
    p->SetSegmentType(1, stCurve);
    p->SetSegmentType(2, stArc);
    p->SetSegmentType(3, stCurve);
    p->BuildHandles(p->Handles.Items());
    struct Expect {
        uint8_t kind;
        int index;
        uint8_t shape;
        TColor color;
        TDoublePoint at;
    };
    // The order is part of the check: for each segment first its controls or arc centre, then the
    // node it starts from. Segment 3 closes the figure, so its second control is the incoming one
    // of node 1 and has index 11, not 41. Colours have red in the low byte: controls red, nodes
    // blue, arc centres green.
    const Expect expected[] = {
        {hkCurveControl, 12, 0, 0x0000FF, p->Segment(1)->Control1},
        {hkCurveControl, 21, 0, 0x0000FF, p->Segment(1)->Control2},
        {hkNode, 1, 1, 0xFF0000, DoublePoint(0, 0)},
        {hkArcMiddle, 2, 0, 0x008000, p->Segment(2)->Control1},
        {hkNode, 2, 1, 0xFF0000, DoublePoint(10, 0)},
        {hkCurveControl, 32, 0, 0x0000FF, p->Segment(3)->Control1},
        {hkCurveControl, 11, 0, 0x0000FF, p->Segment(3)->Control2},
        {hkNode, 3, 1, 0xFF0000, DoublePoint(10, 10)},
    };
    ASSERT_EQ(p->Handles.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const TModPoint* h = p->Handles[i];
        EXPECT_EQ(h->Kind, expected[i].kind);
        EXPECT_EQ(h->Index, expected[i].index);
        EXPECT_EQ(h->Shape, expected[i].shape);
        EXPECT_EQ(h->Color, expected[i].color);
        EXPECT_EQ(h->Size, 2.0);
        EXPECT_EQ(h->Point, expected[i].at);
    }
    // Open: the closing curve shows no controls.
    p->RemoveHandles();
    p->SetClosed(false);
    p->BuildHandles(p->Handles.Items());
    // Index 11 belongs to segment 3, which leads from node 3 to node 1 and is not drawn once the
    // polyline is open.
    EXPECT_EQ(Find(p, hkCurveControl, 11), nullptr);
    // Activating a node makes it the active node, shown red.
    TModPoint* node = Find(p, hkNode, 3);
    p->HandleActivated(node);
    EXPECT_EQ(p->ActiveNode(), 3);
    EXPECT_EQ(node->Color, 0x0000FF);
    p->HandleDeactivated(node);
    EXPECT_EQ(node->Color, 0xFF0000);
    // Drawing them stores their device positions.
    p->DrawHandles(drawing.engine, false);
    // The handle stands on node 3 at (10, 10), so the stored device position must be the one the
    // drawing computes for that point.
    TPoint d = FakeDrawing::Device(10, 10);
    EXPECT_EQ(node->DeviceX, d.X);
    EXPECT_EQ(node->DeviceY, d.Y);
}

// A drag has two stages: HandleDragMove changes just the copy, and ApplyHandleDrag repeats the
// change on the figure at the release. Node 2 goes from (10, 0) to (11, 3), so both of its
// controls must shift by (1, 3).
TEST_F(PolylineHandles, DraggingANodeCarriesItsControls)
{
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0)}, false);
    p->ConvertToBezier();
    p->BuildHandles(p->Handles.Items());
    // Kept from before the drag, since the automatic controls are not fixed numbers here and the
    // test looks at their shift.
    TDoublePoint in0, out0;
    p->GetNodeControls(2, in0, out0);
    auto copy = p->CreateDragCopy();
    auto* c = AsPolyline(copy);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->InDrawing);
    EXPECT_EQ(c->PenColor, TracerColor);
    EXPECT_EQ(c->SegmentCount(), 3);
    // The copy must have segments of its own; with shared ones, dragging the copy would bend the
    // figure before the release.
    EXPECT_NE(c->Segment(1), p->Segment(1));
    TModPoint* node = Find(p, hkNode, 2);
    p->HandleDragMove(&drawing, node, copy.get(), 11, 3, 0);
    EXPECT_TRUE(c->HandleDragging);
    EXPECT_EQ(c->GetPointAt(2), DoublePoint(11, 3));
    EXPECT_EQ(p->GetPointAt(2), DoublePoint(10, 0)); // the figure waits for the release
    p->ApplyHandleDrag(&drawing, node, copy.get(), 11, 3, 0);
    EXPECT_FALSE(p->HandleDragging);
    EXPECT_TRUE(p->ShapeChanged);
    TDoublePoint in, out;
    p->GetNodeControls(2, in, out);
    ExpectNear(in, DoublePoint(in0.X + 1, in0.Y + 3));
    ExpectNear(out, DoublePoint(out0.X + 1, out0.Y + 3));
}

// Node 2 is at (10, 0). Dragging the outgoing control from (15, 0) to (10, 5) turns that leg by 90
// degrees, so the incoming leg, 3 long and pointing the opposite way, ends at (10, -3).
TEST_F(PolylineHandles, TangentControlsTurnTogether)
{
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0)}, false);
    p->ConvertToBezier();
    // The legs are 3 and 5 long on purpose. With equal legs, a plain mirroring through the node
    // would give the same answer as turning the leg and keeping its length; here mirroring would
    // give (10, -5).
    p->SetNodeControls(2, DoublePoint(7, 0), DoublePoint(15, 0));
    p->BuildHandles(p->Handles.Items());
    TModPoint* outgoing = Find(p, hkCurveControl, 22);
    ASSERT_TRUE(outgoing);
    // Tangent: the incoming leg turns by the same angle and keeps its length 3.
    p->ApplyHandleDrag(&drawing, outgoing, nullptr, 10, 5, 0);
    TDoublePoint in, out;
    p->GetNodeControls(2, in, out);
    EXPECT_EQ(out, DoublePoint(10, 5));
    ExpectNear(in, DoublePoint(10, -3));
    // Broken legs move alone.
    p->SetBrokenNode(2);
    TModPoint* incoming = Find(p, hkCurveControl, 21);
    p->ApplyHandleDrag(&drawing, incoming, nullptr, 6, 1, 0);
    p->GetNodeControls(2, in, out);
    EXPECT_EQ(in, DoublePoint(6, 1));
    EXPECT_EQ(out, DoublePoint(10, 5));
}

// A centre must be equally far from both ends of its segment. For (0, 0) to (10, 0) that is the
// line X = 5, so dropping the handle at (8, 6) keeps Y 6 and puts X back to 5.
TEST_F(PolylineHandles, ArcCentreSlidesOnTheBisector)
{
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10)}, true);
    p->SetSegmentType(1, stArc);
    p->SetSegmentControls(1, DoublePoint(5, 3), DoublePoint(5, 3));
    p->BuildHandles(p->Handles.Items());
    TModPoint* centre = Find(p, hkArcMiddle, 1);
    ASSERT_TRUE(centre);
    p->ApplyHandleDrag(&drawing, centre, nullptr, 8, 6, 0);
    ExpectNear(p->Segment(1)->Control1, DoublePoint(5, 6));
}

// The release with Shift and Ctrl held looks for a figure under the dropped node. Node 3 is the
// last one and therefore sets Join2; node 1 would be the end behind Join1.
TEST_F(PolylineHandles, GluingAnEndOnRelease)
{
    auto box = TFigure::New<TTestBox>(drawing.LayerAt(0), true, &drawing);
    box->SetBox(30, -2, 34, 2); // (30, 0) lies on its left side
    TTestBox* target = drawing.Add(std::move(box));
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(20, 0)}, false);
    p->BuildHandles(p->Handles.Items());
    p->ApplyHandleDrag(&drawing, Find(p, hkNode, 3), nullptr, 30, 0, sfShift | sfCtrl);
    EXPECT_EQ(p->Join2, target);
    EXPECT_EQ(p->Join1, nullptr);
    // An inner node glues nothing.
    p->ApplyHandleDrag(&drawing, Find(p, hkNode, 2), nullptr, 30, 0, sfShift | sfCtrl);
    EXPECT_EQ(p->Join1, nullptr);
}

// ---- node operations ---------------------------------------------------------------------------------

TEST(PolylineNodes, InsertDeleteDivide)
{
    PrimitiveGuard guard;
    auto p = TPolyline::Create({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10)}, 1, 0, 0, 1, 0, 0, true,
                               nullptr, false, nullptr);
    p->SetSegmentType(3, stCurve);
    // Segment 3 runs from (10, 10) to (0, 0), so the new node 4 lands halfway at (5, 5). It gets a
    // base point too, since base points are kept one per node.
    p->InsertNode(3); // the closing curve is split in two curves
    EXPECT_EQ(p->PointCount, 4);
    EXPECT_EQ(p->SegmentCount(), 4);
    EXPECT_EQ(p->GetPointAt(4), DoublePoint(5, 5));
    EXPECT_EQ(p->GetBasePoint(4), DoublePoint(5, 5));
    EXPECT_EQ(p->GetSegmentType(3), stCurve);
    EXPECT_EQ(p->GetSegmentType(4), stCurve);
    // Nodes are numbered from 1, and a number without a node is ignored: with four nodes, neither
    // 0 nor 9 inserts anything.
    p->InsertNode(0);
    p->InsertNode(9);
    EXPECT_EQ(p->PointCount, 4);

    // Three parts need two new nodes, so four become six. They go in after node 1 at thirds of the
    // segment, and the old node 2 at (10, 0) becomes node 4.
    p->DivideSegment(1, 3);
    EXPECT_EQ(p->PointCount, 6);
    ExpectNear(p->GetPointAt(2), DoublePoint(10.0 / 3, 0));
    ExpectNear(p->GetPointAt(3), DoublePoint(20.0 / 3, 0));
    EXPECT_EQ(p->GetPointAt(4), DoublePoint(10, 0));
    // A huge number of parts is capped.
    p->DivideSegment(1, 2000000000);
    EXPECT_LE(p->PointCount, 6 + 1000);

    // The last node moves down into the gap and the three arrays shrink together. An open polyline
    // still has one segment per node, so two nodes have two segments.
    auto q = TPolyline::Create({DoublePoint(0, 0), DoublePoint(1, 0), DoublePoint(2, 0)}, 1, 0, 0, 1, 0, 0, false,
                               nullptr, false, nullptr);
    q->DeleteNode(2);
    EXPECT_EQ(q->PointCount, 2);
    EXPECT_EQ(q->GetPointAt(2), DoublePoint(2, 0));
    EXPECT_EQ(q->Points.size(), 2u);
    EXPECT_EQ(q->BasePointCount(), 2u);
    EXPECT_EQ(q->SegmentCount(), 2);
    q->DeleteNode(1); // never below two nodes
    EXPECT_EQ(q->PointCount, 2);
}

// Taking out many nodes at once leaves the polyline that taking them out one
// by one (the last first) left: the same nodes, base points and segments,
// numbers without a node passed over, and never fewer than two nodes.
TEST(PolylineNodes, DeletingNodesAtOnceLeavesWhatDeletingThemOneByOneLeft)
{
    PrimitiveGuard guard;
    // Each kind of data is set on different nodes: curves at 2 and 7, an inverted arc at 4, a
    // broken node at 5, own base points at 3 and 6. If one array were compacted differently from
    // the others, some value would turn up at the wrong node.
    auto make = [] {
        TDoublePointArr points;
        for (int i = 0; i < 7; ++i)
            points.push_back(DoublePoint(10 * i, (i % 2) * 3));
        auto p = TPolyline::Create(points, 1, 0, 0, 1, 0, 0, true, nullptr, false, nullptr);
        p->SetSegmentType(2, stCurve);
        p->SetSegmentType(4, stArc);
        p->Segment(4)->Inverted = true;
        p->Segment(5)->Tangent = false;
        p->SetSegmentType(7, stCurve);
        // Base points of its own, apart from the points.
        p->SetBasePoint(3, DoublePoint(99, 98));
        p->SetBasePoint(6, DoublePoint(97, 96));
        return p;
    };
    // The lists are in rising order, since the loop below walks them backwards. In the last case
    // nodes 6 down to 2 go, then node 1 is refused because two nodes are left, so 1 and 7 remain.
    const struct {
        const char* name;
        std::vector<int> nodes;
        int left;
    } cases[] = {
        {"none", {}, 7},
        {"every other", {2, 4, 6}, 4},
        {"numbers without a node", {0, 3, 8, 99}, 6},
        {"the first and the last", {1, 7}, 5},
        {"all but two may go, the last first", {1, 2, 3, 4, 5, 6}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto once = make();
        auto oneByOne = make();
        // Without base points of its own the polyline would answer with its points, and comparing
        // base points would prove nothing more than comparing points.
        ASSERT_TRUE(once->OwnBasePoints());
        once->DeleteNodes(c.nodes);
        // From the last to the first, so that a deletion does not renumber the nodes still to be
        // deleted.
        for (auto it = c.nodes.rbegin(); it != c.nodes.rend(); ++it)
            oneByOne->DeleteNode(*it);
        ASSERT_EQ(once->PointCount, c.left);
        ASSERT_EQ(oneByOne->PointCount, c.left);
        EXPECT_EQ(once->Points.size(), size_t(c.left));
        ASSERT_EQ(once->SegmentCount(), oneByOne->SegmentCount());
        EXPECT_EQ(once->BasePointCount(), oneByOne->BasePointCount());
        for (int k = 1; k <= c.left; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(once->GetPointAt(k), oneByOne->GetPointAt(k));
            EXPECT_EQ(once->GetBasePoint(k), oneByOne->GetBasePoint(k));
            const TPlSegment& a = *once->Segment(k);
            const TPlSegment& b = *oneByOne->Segment(k);
            EXPECT_EQ(a.SegmentType, b.SegmentType);
            EXPECT_EQ(a.Control1, b.Control1);
            EXPECT_EQ(a.Control2, b.Control2);
            EXPECT_EQ(a.Tangent, b.Tangent);
            EXPECT_EQ(a.Inverted, b.Inverted);
        }
    }
}

// A setback of 5 replaces the corner (20, 0) by (15, 0) and (20, 5). The centre (15, 5) is 5 away
// from both and lies square to each edge there, which makes the joints smooth.
TEST(PolylineNodes, RoundCornerIsTangent)
{
    PrimitiveGuard guard;
    auto p = TPolyline::Create({DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(20, 20)}, 1, 0, 0, 1, 0, 0, false,
                               nullptr, false, nullptr);
    p->RoundCorner(2, 5.0);
    ASSERT_EQ(p->PointCount, 4);
    EXPECT_EQ(p->GetPointAt(2), DoublePoint(15, 0));
    EXPECT_EQ(p->GetPointAt(3), DoublePoint(20, 5));
    EXPECT_EQ(p->GetSegmentType(2), stArc);
    ExpectNear(p->Segment(2)->Control1, DoublePoint(15, 5));
    // The quarter circle, not the rest of it: the outline stays inside the corner's box.
    double maxX, maxY, minX, minY;
    p->GetExtent(maxX, maxY, minX, minY);
    EXPECT_NEAR(maxX, 20, 1e-6);
    EXPECT_NEAR(minY, 0, 1e-6);
    // The point on the circle at -45 degrees, about (18.54, 1.46), faces the old corner. It lies
    // on the short arc and not on the remaining three quarters, so it tells the two directions
    // apart.
    EXPECT_TRUE(p->HitSegment(2, 15 + 5 * std::cos(-std::numbers::pi / 4), 5 + 5 * std::sin(-std::numbers::pi / 4)));
    // Nothing for a setback that is not positive.
    p->RoundCorner(3, 0);
    // NaN compares false with everything, so it must be turned away together with zero and
    // negative setbacks.
    p->RoundCorner(3, std::nan(""));
    EXPECT_EQ(p->PointCount, 4);
}

// ---- pop-up menu --------------------------------------------------------------------------------------

class PolylinePopup : public PolylineHandles {};

// The menu takes a block of 200 ids from the counter it is given, here 100 to 299, and the figure
// remembers the first. A click is passed as an absolute id from that block.
TEST_F(PolylinePopup, ItemsAndClicks)
{
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(10, 10), DoublePoint(0, 10),
                        DoublePoint(-5, 5)},
                       false);
    TPopupItems menu;
    int id = 100;
    p->AddPopupItems(menu, id);
    EXPECT_EQ(id, 300);
    EXPECT_EQ(p->FirstPopupId(), 100);
    std::vector<std::string> top;
    for (const TPopupItem& item : menu)
        if (item.Level == 0)
            top.push_back(item.Caption);
    EXPECT_EQ(top, (std::vector<std::string>{"Curve All", "Line All", "Close Figure", "Control Line", "Insert Knot",
                                             "Delete Knot", "Segment", "Divide Segment To 3", "Round Corner By Arc",
                                             "Pen Pattern", "Brush Pattern"}));
    // Looks in menu by reference, so after the menu has been cleared and filled again it finds the
    // new items. The result is -1 when no item has the caption.
    auto tagOf = [&](const std::string& caption) {
        for (const TPopupItem& item : menu)
            if (item.Caption == caption)
                return item.Tag;
        return -1;
    };
    auto checked = [&](const std::string& caption) {
        for (const TPopupItem& item : menu)
            if (item.Caption == caption)
                return item.Checked;
        return false;
    };
    // The marks describe the active node and its segment: at the start that is node 1 with a plain
    // line, a tangent node and no pattern.
    EXPECT_TRUE(checked("Linear"));
    EXPECT_TRUE(checked("Tangent Line"));
    EXPECT_TRUE(checked("No Pattern"));
    EXPECT_EQ(tagOf("Invert Arc Segment"), -1);

    p->PopupItemClick(tagOf("Curve All"));
    EXPECT_EQ(p->GetSegmentType(3), stCurve);
    p->PopupItemClick(tagOf("Close Figure"));
    EXPECT_TRUE(p->Closed);
    p->SetActiveNode(2);
    p->PopupItemClick(tagOf("Arc"));
    EXPECT_EQ(p->GetSegmentType(2), stArc);
    // The items depend on the figure's state, so the menu is built again after segment 2 became an
    // arc. The counter goes back to 100 to give the items the same ids as before.
    menu.clear();
    id = 100;
    p->AddPopupItems(menu, id);
    EXPECT_NE(tagOf("Invert Arc Segment"), -1);
    EXPECT_TRUE(checked("Arc"));
    bool inverted = p->Segment(2)->Inverted;
    p->PopupItemClick(tagOf("Invert Arc Segment"));
    EXPECT_NE(p->Segment(2)->Inverted, inverted);

    // Delete Knot on the last node of five makes node 4 active.
    p->SetActiveNode(5);
    p->PopupItemClick(tagOf("Delete Knot"));
    EXPECT_EQ(p->PointCount, 4);
    EXPECT_EQ(p->ActiveNode(), 4);
    // Insert Knot makes the new node active.
    p->SetActiveNode(1);
    // The polyline is closed by now, with four nodes; the new one goes in after node 1 and is node
    // 2.
    p->PopupItemClick(tagOf("Insert Knot"));
    EXPECT_EQ(p->PointCount, 5);
    EXPECT_EQ(p->ActiveNode(), 2);
    // Divide: the next node becomes active.
    p->SetActiveNode(5);
    // Node 5 is the last one, so its segment is the closing one. Two nodes are added behind it as
    // 6 and 7, and the active node moves to 6.
    p->PopupItemClick(tagOf("Divide Segment To 3"));
    EXPECT_EQ(p->PointCount, 7);
    EXPECT_EQ(p->ActiveNode(), 6);

    // Round corner asks for the setback.
    auto fake = std::make_unique<FakeShell>();
    FakeShell* shell = fake.get();
    // Answers are given in the order they were queued: first a cancelled question, then a setback
    // of 2.
    shell->floats.push_back(std::nullopt);
    shell->floats.push_back(2.0);
    // The raw pointer was taken before the move, as fake is empty afterwards. The previous
    // services are kept so that they can be put back at the end.
    auto previous = SetShellServices(std::move(fake));
    p->ConvertToPolyline();
    p->SetActiveNode(3);
    p->PopupItemClick(tagOf("Round Corner By Arc"));
    EXPECT_EQ(p->PointCount, 7); // cancelled
    p->PopupItemClick(tagOf("Round Corner By Arc"));
    EXPECT_EQ(p->PointCount, 8);
    // Read while the fake is still installed, because the pointer is only borrowed. The cancelled
    // question is listed too: it was asked, but changed nothing.
    EXPECT_EQ(shell->asked, (std::vector<std::string>{"Round Corner By Arc", "Round Corner By Arc"}));
    SetShellServices(std::move(previous));

    // Pattern ids act only with a drawing that lists patterns: nothing here.
    p->PopupItemClick(100 + 17);
    EXPECT_FALSE(p->PenPattern());
    p->PopupItemClick(100 + 150);
    EXPECT_FALSE(p->BrushPattern());
}

TEST_F(PolylinePopup, DeleteKnotKeepsTwoNodes)
{
    TPolyline* p = Add({DoublePoint(0, 0), DoublePoint(10, 0)}, false);
    TPopupItems menu;
    int id = 0;
    p->AddPopupItems(menu, id);
    p->SetActiveNode(2);
    // The menu was built from id 0, so the id clicked is the same as the item's offset in the
    // block.
    p->PopupItemClick(8);
    EXPECT_EQ(p->PointCount, 2);
    EXPECT_EQ(p->ActiveNode(), 2);
}

} // namespace
} // namespace orvane::test
