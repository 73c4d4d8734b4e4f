/*
 * Implements a figure of numbered nodes joined by straight, curved or arc segments. Each node owns
 * the segment leaving it, so adding a point adds a segment, and segment s runs from node s to the
 * next node, wrapping at the end. Control1 and Control2 hold the Bezier controls of a curve, or
 * the centre twice for an arc. Transforms let TLine handle the nodes and then apply the same
 * change to the controls. Rarely used settings such as patterns and hatching live in a separate
 * block that exists only while one of them is set.
 */
#include "figures/Polyline.h"
#include "figures/FigureHeap.h"
#include "figures/FigureNaming.h"

#include "figures/LinePattern.h"
#include "geometry/PointGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TPolyline)

// ---- segments --------------------------------------------------------------------------------

TPlSegment::TPlSegment(int index, uint8_t segmentType, const TDoublePoint& control1, const TDoublePoint& control2)
    : Index(index), SegmentType(segmentType), Control1(control1), Control2(control2)
{
}

// Takes single segments from the figure heap; the matching delete returns them there with their
// size.
void* TPlSegment::operator new(std::size_t size)
{
    return figure_heap::Allocate(size);
}

void TPlSegment::operator delete(void* place, std::size_t size) noexcept
{
    figure_heap::Free(place, size);
}

void* AllocateSegmentArray(std::size_t bytes)
{
    return figure_heap::Allocate(bytes);
}

void FreeSegmentArray(void* place, std::size_t bytes) noexcept
{
    figure_heap::Free(place, bytes);
}

void TPlSegment::Offset(double dx, double dy)
{
    // Both controls move whatever the segment type is, so an arc's centre, stored in both, stays
    // consistent.
    Control1.X += dx;
    Control1.Y += dy;
    Control2.X += dx;
    Control2.Y += dy;
}

void TPlSegment::Rotate(const TDoublePoint& centre, double angle)
{
    RotatePoint(centre, Control1, Control1, angle);
    RotatePoint(centre, Control2, Control2, angle);
}

void TPlSegment::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    MirrorPoint(Control1, p1, p2, Control1);
    MirrorPoint(Control2, p1, p2, Control2);
    // A reflection reverses the direction of travel, so without this flip a mirrored arc would run
    // along the other part of its circle.
    Inverted = !Inverted;
}

void TPlSegment::Scale(const TDoublePoint& base, double sx, double sy)
{
    ScalePoint(base, Control1, Control1, sx, sy);
    ScalePoint(base, Control2, Control2, sx, sy);
}

TPlSegment TPlSegment::Clone() const
{
    TPlSegment segment(Index, SegmentType, Control1, Control2);
    segment.Tangent = Tangent;
    segment.Inverted = Inverted;
    return segment;
}

void TPlSegment::Assign(const TPlSegment& source)
{
    Index = source.Index;
    SegmentType = source.SegmentType;
    Control1 = source.Control1;
    Control2 = source.Control2;
    Tangent = source.Tangent;
    Inverted = source.Inverted;
    StartPoint = source.StartPoint;
    EndPoint = source.EndPoint;
}

// ---- construction ---------------------------------------------------------------------------------

TPolyline::TPolyline(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TLine(layer, inDrawing, drawing)
{
}

TPolyline::~TPolyline()
{
    ClearSegments();
}

void TPolyline::InitDefaults()
{
    TLine::InitDefaults();
    PointCount = 0;
    SetActiveNode(1);
    HandleDragging = false;
    Segments.clear();
    TakePenPattern(nullptr);
    SetBrushPattern(nullptr);
    HatchLines.clear();
    SetHatchEdge(-1);
}

void TPolyline::PointAdded()
{
    TLine::PointAdded();
    // A record's points come with room for all of them: the segments take
    // the same room at once rather than growing node by node.
    if (Segments.size() == Segments.capacity() && Points.capacity() > Segments.size())
        Segments.reserve(Points.capacity());
    // Keeps the two arrays parallel: the new node gets a straight segment. On an open polyline the
    // last node's segment exists too, but CountedSegments leaves it out.
    Segments.emplace_back(PointCount, stLine, TDoublePoint{}, TDoublePoint{});
}

void TPolyline::Construct(const TDoublePointArr& points, int penWidth, int penStyle, TColor penColor,
                          int brushStyle, TColor brushColor, int rowStyle, bool closed)
{
    // The arrays are emptied first: every appended point appends its segment.
    Points.clear();
    ResetBasePoints();
    Segments.clear();
    // One segment per point: room for them at once, none unused.
    Segments.reserve(points.size());
    // Appended points must raise PointAdded here, as that is what creates their segments.
    NotifyPointAdded = true;
    PointCount = static_cast<int>(points.size());
    RowStyle = rowStyle;
    for (int i = 1; i <= PointCount; ++i) {
        SetPointAt(i, points[size_t(i - 1)]);
        SetBasePoint(i, points[size_t(i - 1)]);
    }
    PenWidth = penWidth;
    PenColor = penColor;
    PenStyle = penStyle;
    BrushStyle = brushStyle;
    BrushColor = brushColor;
    SetClosed(closed);
}

std::unique_ptr<TPolyline> TPolyline::Create(const TDoublePointArr& points, int penWidth, int penStyle,
                                             TColor penColor, int brushStyle, TColor brushColor, int rowStyle,
                                             bool closed, TLayer* layer, bool inDrawing, TDrawingServices* drawing)
{
    return Create(points, {penWidth, penStyle, penColor}, {brushStyle, brushColor}, rowStyle, closed,
                  {layer, inDrawing, drawing});
}

std::unique_ptr<TPolyline> TPolyline::Create(const TDoublePointArr& points, const TStroke& stroke,
                                             const TFill& fill, int rowStyle, bool closed, const TCreation& creation)
{
    // CreateAs names the polyline as soon as it is built.
    const TNamedByMaker named;
    return CreateAs<TPolyline>(points, stroke, fill, rowStyle, closed, creation);
}

// Builds a polyline from points in the order node, control, control, node and so on. The nodes are
// created first, every segment is made a curve, and the chain's controls then replace the computed
// ones.
void TPolyline::ConstructFromBezierChain(const TDoublePointArr& chain, int penWidth, int penStyle,
                                         TColor penColor, int brushStyle, TColor brushColor, int rowStyle,
                                         bool closed)
{
    // Only whole segments count: a chain of 3n + 1 + r points (r < 3) has
    // n segments; the trailing r points have no end node.
    const size_t segments = chain.empty() ? 0 : (chain.size() - 1) / 3;
    TDoublePointArr nodes;
    if (!chain.empty()) {
        nodes.reserve(segments + 1);
        for (size_t i = 0; i <= segments; ++i)
            nodes.push_back(DoublePoint(chain[3 * i].X, chain[3 * i].Y));
    }
    // A closed chain that returns to its start would otherwise have two nodes at the same place,
    // with an extra closing segment of no length.
    if (closed && nodes.size() > 1 && SamePoint(nodes.front(), nodes.back()))
        nodes.pop_back();
    Construct(nodes, penWidth, penStyle, penColor, brushStyle, brushColor, rowStyle, closed);
    // Has to run before the controls are set, since it computes controls for every segment. If a
    // closed chain does not return to its start, the closing segment keeps these computed
    // controls.
    ConvertToBezier();
    // Segment k takes the chain's controls of its piece. The closing segment
    // of a dropped last node is segment n itself (node n to node 1).
    for (size_t k = 1; k <= segments; ++k) {
        if (k > size_t(SegmentCount()))
            break;
        // Segment 1 takes chain[1] and chain[2], segment 2 takes chain[4] and chain[5].
        const TDoublePoint& c1 = chain[3 * k - 2];
        const TDoublePoint& c2 = chain[3 * k - 1];
        SetSegmentControls(int(k), DoublePoint(c1.X, c1.Y), DoublePoint(c2.X, c2.Y));
    }
}

std::unique_ptr<TPolyline> TPolyline::CreateFromBezierChain(const TDoublePointArr& chain, const TStroke& stroke,
                                                            const TFill& fill, int rowStyle, bool closed,
                                                            const TCreation& creation)
{
    return CreateFromBezierChainAs<TPolyline>(chain, stroke, fill, rowStyle, closed, creation);
}

// ---- nodes and segments -----------------------------------------------------------------------------

TPlSegment* TPolyline::Segment(int s)
{
    // Segment numbers start at 1. Both counts are tested because PointCount and the array can
    // differ while points are being set up. The pointer leads into the array, so do not keep it
    // across a change that adds or removes segments.
    if (s < 1 || s > PointCount || s > SegmentCount())
        return nullptr;
    return &Segments[size_t(s - 1)];
}

const TPlSegment* TPolyline::Segment(int s) const
{
    if (s < 1 || s > PointCount || s > SegmentCount())
        return nullptr;
    return &Segments[size_t(s - 1)];
}

int TPolyline::NextNode(int k) const
{
    // With 4 nodes, node 4 is followed by node 1. The wrap does not depend on Closed.
    return k >= PointCount ? 1 : k + 1;
}

int TPolyline::PreviousNode(int k) const
{
    // With 4 nodes, node 1 is preceded by node 4; an empty polyline yields 1 and never 0.
    return k <= 1 ? std::max(PointCount, 1) : k - 1;
}

int TPolyline::CountedSegments() const
{
    int n = std::min(PointCount, SegmentCount());
    if (n <= 0)
        return 0;
    // Four nodes give 4 segments when closed and 3 when open, where the one from node 4 back to
    // node 1 does not count.
    return Closed ? n : n - 1;
}

// Changes the type and, for curves and arcs, computes new controls from the nodes and the
// neighbouring segments, so controls set earlier are lost. Changing to a straight line leaves the
// stored controls as they are. A number out of range does nothing.
void TPolyline::SetSegmentType(int s, uint8_t type)
{
    TPlSegment* segment = Segment(s);
    if (!segment)
        return;
    segment->SegmentType = type;
    const int e = NextNode(s);
    const TDoublePoint nodeS = GetPointAt(s);
    const TDoublePoint nodeE = GetPointAt(e);
    if (type == stCurve) {
        // The outgoing control of node S: the mirror image of the incoming
        // curve control through the node, or the angle mark on the arm
        // towards the next node.
        TPlSegment* previous = Segment(PreviousNode(s));
        if (previous && previous->SegmentType == stCurve) {
            // A half turn about the node puts both controls on one line through it, which makes
            // the join smooth: with the node at (10, 10) and the incoming control at (7, 8), the
            // outgoing one lands at (13, 12).
            segment->Control1 = RotatedPoint(nodeS, previous->Control2, std::numbers::pi);
        } else {
            TDoublePoint r1, r2;
            AngleMarkPoints(GetPointAt(PreviousNode(s)), nodeS, nodeE, r1, r2, false);
            segment->Control1 = r2;
        }
        // The incoming control of node E, the same way at E.
        TPlSegment* following = Segment(e);
        // With a single node the next segment is this very one, and its own control must not be
        // mirrored into itself.
        if (following && following->SegmentType == stCurve && following != segment) {
            segment->Control2 = RotatedPoint(nodeE, following->Control1, std::numbers::pi);
        } else {
            TDoublePoint r1, r2;
            AngleMarkPoints(nodeS, nodeE, GetPointAt(NextNode(e)), r1, r2, false);
            segment->Control2 = r1;
        }
    } else if (type == stArc) {
        // The difference between the directions of the edges before and after is the turn the arc
        // has to make. For nodes (0, 0), (10, 0), (20, 10), (20, 20) with Y upwards, the middle
        // segment turns from rightwards to upwards, a quarter circle about (10, 10).
        const double a1 = LineAngle(GetPointAt(PreviousNode(s)), nodeS);
        const double a2 = LineAngle(nodeE, GetPointAt(NextNode(e)));
        TDoublePoint centre;
        ArcCenterFromChord(nodeS, nodeE, centre, a1 - a2);
        segment->Control1 = centre;
        segment->Control2 = centre;
        // The direction flag is left as it is: an arc that has not been
        // inverted runs counter-clockwise from node S to node E about this
        // centre, which is the arc tangent to both neighbouring edges. (Forcing
        // it inverted for a bottom origin drew the complementary arc, the
        // other three quarters of the circle, and undid the user's choice at
        // every node drag.)
    }
    InvalidateRegion();
}

uint8_t TPolyline::GetSegmentType(int s) const
{
    const TPlSegment* segment = Segment(s);
    // A number out of range reads as a straight line, so callers need no check of their own.
    return segment ? segment->SegmentType : uint8_t(stLine);
}

bool TPolyline::IsTangentNode(int node) const
{
    const TPlSegment* segment = Segment(node);
    return segment && segment->Tangent;
}

void TPolyline::InvertArcSegment(int s)
{
    if (TPlSegment* segment = Segment(s)) {
        // Centre and end nodes stay the same; the arc switches to the other part of the same
        // circle.
        segment->Inverted = !segment->Inverted;
        InvalidateRegion();
    }
}

void TPolyline::SetSegmentControls(int s, const TDoublePoint& c1, const TDoublePoint& c2)
{
    if (TPlSegment* segment = Segment(s)) {
        // Stores the controls without looking at the type. Make the segment a curve first, because
        // SetSegmentType would overwrite what is stored here.
        segment->Control1 = c1;
        segment->Control2 = c2;
    }
}

void TPolyline::GetNodeControls(int node, TDoublePoint& incoming, TDoublePoint& outgoing) const
{
    const TPlSegment* segment = Segment(node);
    if (!segment)
        return;
    // A node's two controls belong to different segments: the incoming one is Control2 of the
    // segment before it, the outgoing one is Control1 of its own. For a node out of range both
    // outputs keep the values the caller gave them.
    if (const TPlSegment* previous = Segment(PreviousNode(node)))
        incoming = previous->Control2;
    outgoing = segment->Control1;
}

void TPolyline::SetNodeControls(int node, const TDoublePoint& incoming, const TDoublePoint& outgoing)
{
    TPlSegment* segment = Segment(node);
    if (!segment)
        return;
    if (TPlSegment* previous = Segment(PreviousNode(node)))
        previous->Control2 = incoming;
    segment->Control1 = outgoing;
    InvalidateRegion();
}

// Lets the controls around a node follow it after it moved by (dx, dy). Move the node first: curve
// controls are simply shifted, but an arc is computed afresh from the current node positions.
void TPolyline::MoveNodeControls(int node, double dx, double dy)
{
    TPlSegment* segment = Segment(node);
    if (!segment)
        return;
    const int previousNode = PreviousNode(node);
    if (TPlSegment* previous = Segment(previousNode)) {
        if (previous->SegmentType == stCurve) {
            previous->Control2.X += dx;
            previous->Control2.Y += dy;
        } else if (previous->SegmentType == stArc) {
            // Setting the same type again recomputes the centre and keeps the arc's direction
            // flag.
            SetSegmentType(previousNode, stArc);
        }
    }
    if (segment->SegmentType == stCurve) {
        segment->Control1.X += dx;
        segment->Control1.Y += dy;
    } else if (segment->SegmentType == stArc) {
        SetSegmentType(node, stArc);
    }
    InvalidateRegion();
}

void TPolyline::SetClosed(bool value)
{
    // Needs no change to the segments, since the last node has its segment whether the polyline is
    // open or closed.
    Closed = value;
}

void TPolyline::ConvertToBezier()
{
    // The order matters for smooth joins: each segment after the first finds its predecessor
    // already curved and mirrors its control. The last one in turn mirrors the first segment's
    // outgoing control at node 1.
    for (int i = 1; i <= PointCount; ++i)
        SetSegmentType(i, stCurve);
}

void TPolyline::ConvertToPolyline()
{
    for (int i = 1; i <= PointCount; ++i)
        SetSegmentType(i, stLine);
}

void TPolyline::SetTangentNode(int node)
{
    TPlSegment* segment = Segment(node);
    if (!segment)
        return;
    segment->Tangent = true;
    // The outgoing control stays and the incoming one gives way. With the node at (0, 0) and the
    // outgoing control at (3, 1), the incoming one moves to (-3, -1).
    if (TPlSegment* previous = Segment(PreviousNode(node)))
        previous->Control2 = RotatedPoint(GetPointAt(node), segment->Control1, std::numbers::pi);
    InvalidateRegion();
}

void TPolyline::SetBrokenNode(int node)
{
    // Clears just the flag; the controls stay where they are until one of them is moved.
    if (TPlSegment* segment = Segment(node))
        segment->Tangent = false;
}

void TPolyline::SetPenPattern(const TPattern* pattern)
{
    // Stores a copy, so the caller keeps its own pattern; null removes the current one.
    TakePenPattern(pattern ? pattern->Clone() : nullptr);
}

// Creates the block on first use. The setters call trimExtras afterwards, which may free it, so do
// not hold the reference beyond that call.
TPolyline::TPolylineExtras& TPolyline::extras()
{
    if (!extras_)
        extras_ = std::make_unique<TPolylineExtras>();
    return *extras_;
}

// Frees the block once every value tested here is back at its default. A field added to the block
// must be tested here as well, or its value is lost as soon as the others are at their defaults.
void TPolyline::trimExtras()
{
    if (!extras_)
        return;
    const TPolylineExtras& e = *extras_;
    // Compares bits, not values: negative zero differs from the default and keeps the block alive,
    // so it reads back unchanged.
    auto zero = [](double v) { return std::bit_cast<uint64_t>(v) == 0; };
    auto origin = [&](const TDoublePoint& p) { return zero(p.X) && zero(p.Y) && zero(p.Z); };
    if (origin(e.KnifeStart) && origin(e.KnifeEnd) && !e.PenPattern && !e.BrushPattern
        && zero(e.EdgeHatchSpacing) && e.HatchEdge == -1)
        extras_.reset();
}

void TPolyline::SetKnifeLine(const TDoublePoint& start, const TDoublePoint& end)
{
    extras().KnifeStart = start;
    extras().KnifeEnd = end;
    trimExtras();
}

void TPolyline::TakePenPattern(std::unique_ptr<TPattern> pattern)
{
    // Clearing a pattern when there is no block needs no work, and returning here avoids
    // allocating one just to free it.
    if (!pattern && !extras_)
        return;
    extras().PenPattern = std::move(pattern);
    trimExtras();
}

void TPolyline::SetBrushPattern(std::shared_ptr<const TBitmap> pattern)
{
    if (!pattern && !extras_)
        return;
    extras().BrushPattern = std::move(pattern);
    trimExtras();
}

void TPolyline::SetEdgeHatchSpacing(double spacing)
{
    // Uses the same bit comparison as trimExtras, so both agree on what counts as the default
    // spacing.
    if (std::bit_cast<uint64_t>(spacing) == 0 && !extras_)
        return;
    extras().EdgeHatchSpacing = spacing;
    trimExtras();
}

void TPolyline::SetHatchEdge(int32_t node)
{
    // Here -1 is the value for no edge, the same one that trimExtras looks for.
    if (node == -1 && !extras_)
        return;
    extras().HatchEdge = node;
    trimExtras();
}

void TPolyline::ClearSegments()
{
    Segments.clear();
}

// ---- joins -------------------------------------------------------------------------------------------

void TPolyline::Unjoin()
{
    SetJoin1(nullptr);
    SetJoin2(nullptr);
}

// Shifts the end nodes glued to a figure that has moved by (dx, dy): node 1 belongs to Join1, the
// last node to Join2.
void TPolyline::JoinedFigureMoved(TFigure* figure, double dx, double dy)
{
    // When the polyline moves along with the selection, Move shifts its ends itself, and shifting
    // them here too would count the movement twice. With both ends glued, Move leaves the end
    // nodes alone, so they must be shifted here.
    if (MovingWithSelection && !(Join1 && Join2))
        return;
    // Each glued end moves once, also when one figure holds both ends.
    if (figure == Join1 && PointCount >= 1) {
        TDoublePoint p = GetPointAt(1);
        SetPointAt(1, DoublePoint3(p.X + dx, p.Y + dy, p.Z));
    }
    if (figure == Join2 && PointCount >= 1) {
        TDoublePoint p = GetPointAt(PointCount);
        SetPointAt(PointCount, DoublePoint3(p.X + dx, p.Y + dy, p.Z));
    }
    InvalidateRegion();
}

// ---- transforms ----------------------------------------------------------------------------------------

void TPolyline::Move(double dx, double dy)
{
    // The flag serves one move; clearing it lets later movements of a glued figure pull the ends
    // again.
    MovingWithSelection = false;
    if (!(Join1 && Join2)) {
        TLine::Move(dx, dy);
    } else {
        // Both ends follow their glued figures; only the inner nodes move.
        for (int i = 2; i <= PointCount - 1; ++i) {
            const TDoublePoint b = GetBasePoint(i);
            const TDoublePoint p = GetPointAt(i);
            // Point and base point shift together, so the relation between them survives the move.
            setPointWithBase(i, DoublePoint3(p.X + dx, p.Y + dy, p.Z), DoublePoint3(b.X + dx, b.Y + dy, b.Z));
        }
        InvalidateRegion();
    }
    // Controls shift in both cases, as TLine::Move knows nothing of them.
    for (auto& segment : Segments)
        segment.Offset(dx, dy);
}

void TPolyline::Rotate(const TDoublePoint& centre, double angle)
{
    TLine::Rotate(centre, angle);
    // Uses the same centre and angle as the nodes; otherwise curves and arcs would no longer fit
    // their ends.
    for (auto& segment : Segments)
        segment.Rotate(centre, angle);
}

void TPolyline::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    TLine::Mirror(p1, p2);
    for (auto& segment : Segments)
        segment.Mirror(p1, p2);
}

void TPolyline::Scale(const TDoublePoint& centre, double sx, double sy)
{
    TLine::Scale(centre, sx, sy);
    for (auto& segment : Segments)
        segment.Scale(centre, sx, sy);
}

void TPolyline::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    // Both comparisons must come before TLine::FlipAxes, which takes over the new origin and would
    // make them come out equal.
    const bool flipY = vertZero != VertZero;
    const bool flipX = horzZero != HorzZero;
    TLine::FlipAxes(vertZero, horzZero);
    if (!Drawing || (!flipX && !flipY))
        return;
    const double height = Drawing->WorkHeight();
    const double width = Drawing->WorkWidth();
    for (auto& segment : Segments) {
        if (flipY) {
            // On a work area 200 high, a control at Y 30 moves to 170, which is the same place
            // measured from the opposite edge.
            segment.Control1.Y = height - segment.Control1.Y;
            segment.Control2.Y = height - segment.Control2.Y;
            // One flipped axis reverses an arc's direction. When both axes flip, the two changes
            // cancel out, as they should for a half turn.
            if (segment.SegmentType == stArc)
                segment.Inverted = !segment.Inverted;
        }
        if (flipX) {
            segment.Control1.X = width - segment.Control1.X;
            segment.Control2.X = width - segment.Control2.X;
            if (segment.SegmentType == stArc)
                segment.Inverted = !segment.Inverted;
        }
    }
    InvalidateRegion();
}

// ---- class operations and copies ---------------------------------------------------------------------------

void TPolyline::GetTypeName(std::string& text) const { text = "Polyline"; }
bool TPolyline::RefreshOnReselect() const { return true; }

// Copies the geometry, segments, rotation and pen pattern into Dest, replacing the nodes and
// segments it had.
void TPolyline::AssignPolyline(TPolyline& dest) const
{
    dest.Angle = Angle;
    dest.PointCount = PointCount;
    // Adding segments for new points is switched off while the points are replaced, because the
    // segments are copied one for one below; otherwise Dest could end up with too many.
    dest.NotifyPointAdded = false;
    dest.Points = Points;
    dest.AssignBasePoints(*this);
    dest.NotifyPointAdded = true;
    dest.Segments.clear();
    dest.Segments.reserve(Segments.size());
    for (const TPlSegment& segment : Segments)
        dest.Segments.push_back(segment.Clone());
    dest.RotationCentre = RotationCentre;
    dest.SetRotationAngle(RotationAngle());
    dest.SetPenPattern(PenPattern());
}

std::unique_ptr<TFigure> TPolyline::Clone()
{
    TDoublePointArr first;
    // Two points at most are enough to construct the copy, as AssignPolyline then replaces them
    // with the full set.
    for (int i = 1; i <= std::min(PointCount, 2); ++i)
        first.push_back(GetPointAt(i));
    // Creating through the figure's class gives a derived figure, such as a point set, a copy of
    // its own class. The cast relies on that class deriving from TPolyline.
    auto copy = static_cast<TPolyline*>(FigureClass()->CreateDefault(Layer, InDrawing, Drawing).release());
    // Takes ownership at once, so the copy is freed if a later step throws.
    std::unique_ptr<TFigure> owner(copy);
    copy->Construct(first, PenWidth, PenStyle, PenColor, BrushStyle, BrushColor, RowStyle, Closed);
    AssignPolyline(*copy);
    return owner;
}

double TPolyline::GetLength()
{
    double length = 0;
    // Measures straight from node to node. A square of side 10 gives 30 when open, and the closing
    // side below brings it to 40.
    for (int i = 2; i <= PointCount; ++i)
        length += PointDistance(GetPointAt(i - 1), GetPointAt(i), true);
    if (Closed && PointCount > 1)
        length += PointDistance(GetPointAt(PointCount), GetPointAt(1), true);
    return length;
}

double TPolyline::GetArea()
{
    // The area is that of the polygon through the nodes; an open polyline encloses none.
    return Closed ? PolygonArea(GetPoints()) : 0;
}

void TPolyline::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    TDoublePointArr nodes;
    // The lower limit of 0 keeps a negative count from turning into a huge size_t.
    nodes.reserve(size_t(std::max(0, PointCount)));
    for (int i = 1; i <= PointCount; ++i) {
        TDoublePoint p = GetPointAt(i);
        // Positions become relative to Origin: a node at (12, 7) with the origin at (10, 5) is
        // stored as (2, 2).
        nodes.push_back(DoublePoint(p.X - origin.X, p.Y - origin.Y));
    }
    // A polyline without points adds nothing to the motif.
    if (nodes.empty())
        return;
    const int count = static_cast<int>(nodes.size());
    list.push_back(Closed ? TVectorObject::CreatePolygon(count, nodes) : TVectorObject::CreatePolyline(count, nodes));
}

void InstallPolylinePrimitive()
{
    // Registers the maker for this shape kind. It ignores the second argument and returns a closed
    // polyline built with an empty TCreation.
    SetPrimitiveMaker(skFreeQuad, [](const TDoublePointArr& points, double) -> std::unique_ptr<TFigure> {
        return TPolyline::Create(points, TracerStroke, TFill{1, 0xFFFFFF}, 0, true, {});
    });
}

} // namespace orvane
