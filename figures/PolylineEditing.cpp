// Making and reshaping polylines: the rubber band of creation (clicks,
// pointer moves and keys), the handles of a selected polyline and what
// dragging them does, the node operations and the pop-up menu.

#include "figures/Polyline.h"

#include "figures/FigureStyle.h"
#include "figures/HandleMarks.h"
#include "figures/LinePattern.h"
#include "figures/ModPoint.h"
#include "figures/ShellServices.h"
#include "geometry/PointGeometry.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace orvane {

namespace {

// Snap distance to node 1 while the rubber band runs (millimetres).
constexpr double CloseSnap = 3.0;
// Handles of polylines.
constexpr double PolylineHandleSize = 2.0;
// A node handle switches between this colour and the next as HandleDeactivated and HandleActivated
// are called.
constexpr TColor NodeHandleColor = 0xFF0000;
constexpr TColor ActiveNodeColor = 0x0000FF;
constexpr TColor ControlHandleColor = 0x0000FF;
constexpr TColor ArcHandleColor = 0x008000;
// A segment is divided into at most this many parts.
constexpr int MaxDivideParts = 1000;

// Offsets from the first menu id given to this figure. AddPopupItems adds them to that id and
// PopupItemClick subtracts it again, so both must use the same values.
enum TPopupOffset : int {
    poCurveAll = 0,
    poLineAll = 1,
    poOpen = 2,
    poClose = 3,
    poControlLine = 4,
    poTangent = 5,
    poBroken = 6,
    poInsertKnot = 7,
    poDeleteKnot = 8,
    poLinear = 9,
    poCurve = 10,
    poArc = 11,
    poInvertArc = 12,
    poNoPattern = 13,
    poDivide = 14,
    poDimension = 15,
    poRoundCorner = 16,
    // First of a run: pen pattern i has offset 17 + i, and the run has to end before 100, where
    // the brush entries begin.
    poPenPattern = 17,
    poNoBrushPattern = 100,
    poBrushPattern = 101,
    // Size of the id block one figure takes, so brush pattern offsets run from 101 to 199.
    poReserved = 200,
};

} // namespace

// ---- creation --------------------------------------------------------------------------------

std::unique_ptr<TFigure> TPolyline::CreateTracer(double x, double y) const
{
    // Both nodes start at the same place: node 1 stays, and node 2 is the loose end that TraceMove
    // pulls along.
    const TDoublePoint p = DoublePoint(x, y);
    return Create({p, p}, 1, psDash, TracerColor, bsSolid, 0, 0, false, nullptr, false, nullptr);
}

// Snaps within a square, not a circle, and copies node 1 exactly so that TraceClick can compare
// with ==. With node 1 at (10, 10), the point (12.9, 7.1) snaps and (13, 10) does not.
void TPolyline::snapToFirstNode(double& x, double& y) const
{
    // With only two nodes the loose end would stick to its own starting point.
    if (PointCount <= 2)
        return;
    const TDoublePoint first = GetPointAt(1);
    if (std::fabs(x - first.X) < CloseSnap && std::fabs(y - first.Y) < CloseSnap) {
        x = first.X;
        y = first.Y;
    }
}

// The count goes up first because nodes are numbered from 1 and the new one has the number
// PointCount. Point and base point are set together; no segment is added here.
void TPolyline::appendNode(const TDoublePoint& p)
{
    ++PointCount;
    SetPointAt(PointCount, p);
    SetBasePoint(PointCount, p);
}

void TPolyline::TraceMove(int clickIndex, double x, double y)
{
    snapToFirstNode(x, y);
    // Only the rubber band's own end moves; a click counter that names no
    // node of the tracer moves nothing (and grows no arrays).
    const int node = clickIndex + 1;
    if (node < 1 || node > PointCount)
        return;
    SetPointAt(node, DoublePoint(x, y));
    InvalidateRegion();
}

// Fixes the loose end at the click and adds a new loose end on top of it. Click 2 on a tracer of
// two nodes leaves three: nodes 2 and 3 both at the click, and TraceMove(2) then moves node 3. The
// result is true when the click closes the figure.
bool TPolyline::TraceClick(int clickIndex, double x, double y)
{
    snapToFirstNode(x, y);
    // The first click belongs to node 1, which CreateTracer has already placed. A number past the
    // last node would write outside the band.
    if (clickIndex <= 1 || clickIndex > PointCount)
        return false;
    const TDoublePoint p = DoublePoint(x, y);
    appendNode(p);
    SetPointAt(clickIndex, p);
    SetPointAt(clickIndex + 1, p);
    InvalidateRegion();
    const TDoublePoint first = GetPointAt(1);
    // The snap above made the coordinates equal to node 1. Click 2 cannot close, as it would leave
    // a single edge of no length.
    if (x == first.X && y == first.Y && clickIndex > 2) {
        SetClosed(true);
        return true;
    }
    return false;
}

// Draws with the keyboard: arrow keys move the loose end by one unit, Enter ends the polyline.
// True means that the key was used, and finish is set by Enter alone.
bool TPolyline::TraceKey(int& clickIndex, uint16_t& key, uint8_t shift, bool& finish)
{
    finish = false;
    if (PointCount < 2)
        return false;
    auto last = [&] { return GetPointAt(PointCount); };
    auto difference = [&](double& dx, double& dy) {
        const TDoublePoint a = GetPointAt(PointCount - 1);
        const TDoublePoint b = last();
        dx = b.X - a.X;
        dy = b.Y - a.Y;
    };
    // Fixes the current end and puts a new loose one on it. The click counter moves along with the
    // node count, because TraceMove finds the loose end at clickIndex + 1.
    auto appendStep = [&] {
        double dx, dy;
        difference(dx, dy);
        if (SameCoord(dx, dy))
            return;
        appendNode(last());
        ++clickIndex;
    };
    auto moveLast = [&](double dx, double dy) {
        TDoublePoint p = last();
        p.X += dx;
        p.Y += dy;
        SetPointAt(PointCount, p);
        InvalidateRegion();
    };
    double dx, dy;
    difference(dx, dy);
    switch (key) {
    case 37: // left
    case 39: // right
        // An arrow key across the current leg starts a new one, an arrow key along it makes it
        // longer. After a leg of (0, 5), Right fixes a node and moves the new end to (1, 0); a
        // second Right only moves that end on to (2, 0).
        if (std::fabs(dx) <= std::fabs(dy))
            appendStep();
        moveLast(key == 37 ? -1.0 : 1.0, 0);
        return true;
    case 38: // up
    case 40: // down
        if (std::fabs(dx) > std::fabs(dy))
            appendStep();
        moveLast(0, key == 38 ? -1.0 : 1.0);
        return true;
    case 13: {
        appendStep();
        // Ctrl+Enter leads the line back to node 1 and squares the corner before it. From (0,0),
        // (10,0), (10,8), (1,8) and a loose end at (1,3), the last becomes (0,0) and (1,8) becomes
        // (0,8), so the final edge is upright.
        if ((shift & sfCtrl) && PointCount > 3) {
            const TDoublePoint first = GetPointAt(1);
            SetPointAt(PointCount - 1, first);
            TDoublePoint corner = GetPointAt(PointCount - 2);
            const double cx = corner.X - first.X;
            const double cy = corner.Y - first.Y;
            // The smaller of the two offsets from node 1 is dropped, which moves the corner as
            // little as possible.
            if (std::fabs(cx) > std::fabs(cy))
                corner.Y = first.Y;
            else
                corner.X = first.X;
            SetPointAt(PointCount - 2, corner);
        }
        // CreateFromTracer cuts off the last two nodes, so Enter has to leave the end node there
        // with two spare copies behind it.
        appendNode(last());
        finish = true;
        return true;
    }
    default:
        return false;
    }
}

// Makes the finished figure from the tracer without its last two nodes. Four clicks A, B, C, A
// leave A, B, C, A, A, which gives the closed figure A, B, C.
std::unique_ptr<TFigure> TPolyline::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    auto* source = dynamic_cast<TPolyline*>(&tracer);
    // Four nodes less the two spare ones leave two, the least that make a line.
    if (!source || source->PointCount < 4)
        return nullptr;
    const bool closed = source->Closed || making.Options.PLineClosed;
    return MakeFromTracerPoints(making, source->GetPointsUpTo(source->PointCount - 2), closed);
}

std::unique_ptr<TFigure> TPolyline::MakeFromTracerPoints(const TFigureMaking& making, const TDoublePointArr& points,
                                                         bool closed) const
{
    const TFigureStyle& style = making.Style;
    // The figure is made through FigureClass, and the cast below is unchecked, so that class has
    // to yield a TPolyline or a descendant of it.
    auto figure = FigureClass()->CreateDefault(making.Layer, true, making.Drawing);
    auto* polyline = static_cast<TPolyline*>(figure.get());
    polyline->Construct(points, style.Pen.Width, style.Pen.Style, style.Pen.Color, style.Brush.Style,
                        style.Brush.Color, style.RowStyle, closed);
    return figure;
}

// ---- handles -------------------------------------------------------------------------------------

TModPoint* TPolyline::addPolylineHandle(std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
                                        const TDoublePoint& p, int index)
{
    // Handles are made by the drawing, so a figure outside one has none. The list receives plain
    // pointers, and a handle that could not be made is not listed.
    if (!Drawing)
        return nullptr;
    TModPoint* handle =
        Drawing->AddModPoint(this, {kind, shape, color, PolylineHandleSize, DoublePoint(p.X, p.Y), index});
    if (handle)
        list.push_back(handle);
    return handle;
}

// Node and arc handles carry the node number. Curve handles carry 10 * node + side, where side 1
// is the control arriving at the node and 2 the one leaving it. dragHandle and DrawHandles take
// this number apart again.
void TPolyline::BuildHandles(std::vector<TModPoint*>& list)
{
    for (int i = 1; i <= PointCount; ++i) {
        TPlSegment* segment = Segment(i);
        if (!segment)
            break;
        // The last node of an open polyline has a segment too, but no next node for it to run to,
        // so it gets no curve handles.
        if (segment->SegmentType == stCurve && (i < PointCount || Closed)) {
            // For segment 3 the indices are 32 and 41: Control1 leaves node 3, Control2 arrives at
            // node 4. The closing segment arrives at node 1, hence 11.
            addPolylineHandle(list, hkCurveControl, 0, ControlHandleColor, segment->Control1, 10 * i + 2);
            addPolylineHandle(list, hkCurveControl, 0, ControlHandleColor, segment->Control2,
                              i == PointCount ? 11 : 10 * (i + 1) + 1);
        } else if (segment->SegmentType == stArc) {
            addPolylineHandle(list, hkArcMiddle, 0, ArcHandleColor, segment->Control1, i);
        }
        addPolylineHandle(list, hkNode, 1, NodeHandleColor, GetPointAt(i), i);
    }
}

void TPolyline::HandleActivated(TModPoint* handle)
{
    // Only a node handle changes the active node; activating a control or a centre leaves the node
    // it belongs to active.
    if (handle && handle->Kind == hkNode) {
        handle->Color = ActiveNodeColor;
        SetActiveNode(handle->Index);
    }
}

void TPolyline::HandleDeactivated(TModPoint* handle)
{
    if (handle && handle->Kind == hkNode)
        handle->Color = NodeHandleColor;
}

void TPolyline::DrawHandles(TQVDrawEngine& engine, bool grayed)
{
    if (RotationHandles) {
        TLine::DrawHandles(engine, grayed);
        return;
    }
    const TColor c = grayed ? GrayedColor : TColor(0x0000FF);
    // Over the handles drawn before it, in the same pass as they are.
    auto leg = [&](const TDoublePoint& a, const TDoublePoint& b, int style) {
        THandleMarks::Leg(engine, c, style, a, b);
    };
    for (TModPoint* handle : Handles) {
        // Hidden handles are left out except in detail mode, and their stored device position is
        // not renewed either.
        if (!DetailMode && handle->Hidden)
            continue;
        switch (handle->Kind) {
        case hkNode:
            DrawHandle(engine, grayed, handle);
            // The dotted leg marks the segment that starts at the active node, the one the menu's
            // segment entries act on.
            if (handle->Index == ActiveNode() && PointCount > 1)
                leg(GetPointAt(handle->Index), GetPointAt(NextNode(handle->Index)), psDot);
            break;
        case hkCurveControl: {
            const int node = handle->Index / 10;
            // Only the active node's controls are drawn. This break leaves just the switch, so the
            // handle's position below is still brought up to date.
            if (node != ActiveNode())
                break;
            DrawHandle(engine, grayed, handle);
            leg(GetPointAt(node), handle->Point, PenStyle);
            break;
        }
        case hkArcMiddle:
            DrawHandle(engine, grayed, handle);
            leg(handle->Point, GetPointAt(handle->Index), PenStyle);
            leg(handle->Point, GetPointAt(NextNode(handle->Index)), PenStyle);
            break;
        default:
            DrawHandle(engine, grayed, handle);
            break;
        }
        // Keeps the place where the handle lies on the device. The detail view has its own pair of
        // fields, so drawing one view does not overwrite the positions of the other.
        TDoublePoint d = handle->Point;
        engine.ConvertPoint(d.X, d.Y, d.Z);
        if (DetailMode) {
            handle->DetailX = Round(d.X);
            handle->DetailY = Round(d.Y);
        } else {
            handle->DeviceX = Round(d.X);
            handle->DeviceY = Round(d.Y);
        }
    }
}

void TPolyline::DrawNodeHandles(TQVDrawEngine& engine, bool grayed)
{
    // Draws nodes only, but renews the stored position of the other handles as well.
    for (TModPoint* handle : Handles) {
        if (!DetailMode && handle->Hidden)
            continue;
        if (handle->Kind == hkNode)
            DrawHandle(engine, grayed, handle);
        TDoublePoint d = handle->Point;
        engine.ConvertPoint(d.X, d.Y, d.Z);
        if (DetailMode) {
            handle->DetailX = Round(d.X);
            handle->DetailY = Round(d.Y);
        } else {
            handle->DeviceX = Round(d.X);
            handle->DeviceY = Round(d.Y);
        }
    }
}

std::unique_ptr<TFigure> TPolyline::CreateDragCopy()
{
    // The copy is a thin dashed outline with a clear brush, closed or open like this figure.
    auto copy = Create(GetPoints(), 1, psDash, TracerColor, bsClear, 0xFFFFFF, 0, Closed, nullptr, false, nullptr);
    // The copy's segments are this one's, as many as it has nodes; nodes
    // without a segment here take a plain line.
    const size_t count = size_t(std::max(copy->PointCount, 0));
    // The segments made by Create are replaced, because curves, arcs and their controls have to be
    // on the copy too.
    copy->Segments.clear();
    copy->Segments.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (i < Segments.size())
            copy->Segments.push_back(Segments[i].Clone());
        else
            copy->Segments.emplace_back(0, stLine, TDoublePoint{}, TDoublePoint{});
    }
    // The copy draws the control legs of its active node during the drag, so it needs the same
    // one.
    copy->SetActiveNode(ActiveNode());
    copy->RotationCentre = RotationCentre;
    return copy;
}

// Applies one pointer position to this figure: to the copy on each move, and to the real figure
// once at the end. The handle is only read, for its kind and index.
void TPolyline::dragHandle(TModPoint& handle, double x, double y)
{
    switch (handle.Kind) {
    case hkNode:
    case hkBox: {
        const int k = handle.Index;
        if (k < 1 || k > PointCount)
            return;
        const TDoublePoint old = GetPointAt(k);
        // The pointer gives X and Y; the height of the node stays.
        SetPointAt(k, DoublePoint3(x, y, old.Z));
        // The controls beside the node take the same shift, so the curve keeps its form around it.
        // The old position has to be read before SetPointAt replaces it.
        MoveNodeControls(k, x - old.X, y - old.Y);
        break;
    }
    case hkCurveControl: {
        const int k = handle.Index / 10;
        const int side = handle.Index % 10;
        TPlSegment* segment = Segment(k);
        if (!segment || (side != 1 && side != 2))
            return;
        // Both controls of the node are read, changed and written back together, although they are
        // stored in two different segments.
        const TDoublePoint node = GetPointAt(k);
        const bool tangent = segment->Tangent;
        TDoublePoint in, out;
        GetNodeControls(k, in, out);
        if (side == 1) {
            const double a0 = LineAngle(node, in);
            in = DoublePoint(x, y);
            // On a tangent node the opposite control turns about the node by the same angle and
            // keeps its distance. It is turned only if this segment is a curve, as otherwise there
            // is no leaving control.
            if (tangent && segment->SegmentType == stCurve)
                out = RotatedPoint(node, out, LineAngle(node, in) - a0);
        } else {
            const double a0 = LineAngle(node, out);
            out = DoublePoint(x, y);
            TPlSegment* previous = Segment(PreviousNode(k));
            // The arriving control is stored in the previous segment, so that one has to be a
            // curve.
            if (tangent && previous && previous->SegmentType == stCurve)
                in = RotatedPoint(node, in, LineAngle(node, out) - a0);
        }
        SetNodeControls(k, in, out);
        break;
    }
    case hkArcMiddle: {
        const int k = handle.Index;
        TPlSegment* segment = Segment(k);
        if (!segment)
            return;
        const TDoublePoint p = GetPointAt(k);
        const TDoublePoint q = GetPointAt(NextNode(k));
        const TDoublePoint m = MidPoint(p, q);
        const TDoublePoint centre = segment->Control1;
        // The centre may slide only along the line through the chord's midpoint and the old
        // centre. For p (0,0), q (10,0) and centre (5,3), a pointer at (8,7) gives (5,7), still
        // equally far from both ends. A centre on the midpoint defines no such line, so the
        // chord's ends are used instead.
        if (m.X != centre.X || m.Y != centre.Y)
            PerpendicularFoot(m, centre, x, y);
        else
            ProjectToLineRounded(p, q, x, y);
        segment->Control1 = DoublePoint(x, y);
        break;
    }
    default:
        return;
    }
    // Reached only after a change; the refused cases above return before it.
    InvalidateRegion();
}

void TPolyline::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    // Moves go to the copy and leave this figure as it was until ApplyHandleDrag.
    auto* target = dynamic_cast<TPolyline*>(copy);
    if (!handle || !target)
        return;
    target->HandleDragging = true;
    target->dragHandle(*handle, x, y);
}

// Ends the drag by applying the final position to the figure itself; the copy is not used.
void TPolyline::ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure*, double x, double y,
                                uint8_t flags)
{
    HandleDragging = false;
    if (!handle)
        return;
    dragHandle(*handle, x, y);
    // Shift and Ctrl together bind an end of the line at the drop point. Only the first and last
    // node can be bound, passed on as ends 1 and 2.
    if (handle->Kind == hkNode && (flags & sfShift) && (flags & sfCtrl) && drawing) {
        if (handle->Index == 1)
            drawing->BoundLinePoint(this, 1, DoublePoint(x, y));
        else if (handle->Index == PointCount)
            drawing->BoundLinePoint(this, 2, DoublePoint(x, y));
    }
    InvalidateRegion();
    // Makes drawHatchLines lay its lines anew for the changed outline.
    ShapeChanged = true;
}

// ---- node operations ----------------------------------------------------------------------------------

void TPolyline::InsertNode(int k)
{
    if (k == 0 || !Segment(k))
        return;
    // The neighbour and both midpoints are taken before the insertion, which renumbers the nodes
    // after k.
    const int next = NextNode(k);
    const TDoublePoint mid = MidPoint(GetPointAt(k), GetPointAt(next));
    const TDoublePoint baseMid = MidPoint(GetBasePoint(k), GetBasePoint(next));
    InsertNodeAt(k, mid);
    // InsertNodeAt gives the new node the same base point as its position, so the real base
    // midpoint has to be written afterwards.
    SetBasePoint(k + 1, baseMid);
}

// Puts P after node N, splitting segment N into two of the same type. With A B C D, n = 2: D is
// appended again, then D and C move up, and P takes place 3, giving A B P C D.
void TPolyline::InsertNodeAt(int n, const TDoublePoint& p)
{
    const TPlSegment* split = Segment(n);
    if (n < 1 || !split)
        return;
    // (The node count changes below: the split segment is known by its type
    // from here on.)
    const uint8_t type = split->SegmentType;
    const int oldCount = PointCount;
    // The arrays hold exactly N points, so the new last one appends the segment.
    Points.resize(size_t(oldCount));
    ResizeBasePoints(size_t(oldCount), {});
    // Surplus segments have to go first: the rotation below takes the last entry for the new one.
    if (Segments.size() > size_t(oldCount))
        Segments.erase(Segments.begin() + oldCount, Segments.end());
    ++PointCount;
    const TDoublePoint lastPoint = GetPointAt(oldCount);
    const TDoublePoint lastBase = GetBasePoint(oldCount);
    SetPointAt(PointCount, lastPoint);
    SetBasePoint(PointCount, lastBase);
    if (SegmentCount() < PointCount)
        Segments.emplace_back(PointCount, stLine, TDoublePoint{}, TDoublePoint{});
    // Runs from the end down so that each node is read before it is overwritten. For n equal to
    // the old last node nothing moves, and P simply replaces the appended copy.
    for (int i = PointCount; i >= n + 2; --i) {
        SetPointAt(i, GetPointAt(i - 1));
        SetBasePoint(i, GetBasePoint(i - 1));
    }
    SetPointAt(n + 1, DoublePoint(p.X, p.Y));
    SetBasePoint(n + 1, DoublePoint(p.X, p.Y));
    // The appended segment takes its place after segment N.
    std::rotate(Segments.begin() + n, Segments.end() - 1, Segments.end());
    SetSegmentType(n, type);
    SetSegmentType(n + 1, type);
    InvalidateRegion();
}

void TPolyline::DeleteNode(int k)
{
    // Two nodes always remain. The segment starting at k goes with it, so the previous segment now
    // runs to the following node and keeps its own type.
    if (k == 0 || PointCount <= 2 || !Segment(k))
        return;
    Points.erase(Points.begin() + (k - 1));
    EraseBasePoint(k);
    Segments.erase(Segments.begin() + (k - 1));
    --PointCount;
    Points.resize(size_t(PointCount));
    ResizeBasePoints(size_t(PointCount), {});
    if (Segments.size() > size_t(PointCount))
        Segments.erase(Segments.begin() + PointCount, Segments.end());
    InvalidateRegion();
}

void TPolyline::DeleteNodes(const std::vector<int>& nodes)
{
    const int count = PointCount;
    const int segments = SegmentCount();
    // As DeleteNode on each from the last: numbers without a segment are
    // passed over, and the last two nodes stay.
    std::vector<char> removed(size_t(std::max(count, 0)) + 1, 0);
    int removable = count - 2;
    for (auto it = nodes.rbegin(); it != nodes.rend() && removable > 0; ++it) {
        const int k = *it;
        // A number listed twice is counted once, so it does not use up the allowance.
        if (k < 1 || k > segments || k > count || removed[size_t(k)])
            continue;
        // Numbers are taken from the end of the list. For five nodes and the list 1, 2, 3, 4 the
        // allowance is three: 4, 3 and 2 go, while 1 and 5 stay.
        removed[size_t(k)] = 1;
        --removable;
    }
    // Nothing was marked, so the region stays valid.
    if (removable == count - 2)
        return;
    // One pass over the nodes: each one kept moves down to its new place,
    // with its segment.
    size_t kept = 0;
    for (int k = 1; k <= count; ++k) {
        if (removed[size_t(k)])
            continue;
        const size_t from = size_t(k) - 1;
        // Until the first gap each node is already in place, and a segment must not be moved onto
        // itself.
        if (kept != from) {
            if (from < Points.size())
                Points[kept] = Points[from];
            if (from < Segments.size())
                Segments[kept] = std::move(Segments[from]);
        }
        ++kept;
    }
    PointCount = int(kept);
    Points.resize(kept);
    if (Segments.size() > kept)
        Segments.erase(Segments.begin() + std::ptrdiff_t(kept), Segments.end());
    // Own base points go the same way, then come to the node count.
    if (OwnBasePoints()) {
        // Works on a copy, because the resize below cuts the stored array before the kept points
        // are written back.
        TDoublePointArr base = BasePointArray();
        size_t w = 0;
        for (size_t i = 0; i < base.size(); ++i)
            if (i >= size_t(count) || !removed[i + 1])
                base[w++] = base[i];
        base.resize(w);
        base.resize(kept);
        ResizeBasePoints(kept, {});
        for (size_t i = 0; i < kept; ++i)
            SetBasePoint(int(i) + 1, base[i]);
    }
    InvalidateRegion();
}

void TPolyline::DivideSegment(int n, int parts)
{
    if (!Segment(n))
        return;
    parts = std::min(parts, MaxDivideParts);
    // Both ends are fixed before the loop, since each insertion changes what the next node of n
    // is.
    const TDoublePoint a = GetPointAt(n);
    const TDoublePoint b = GetPointAt(NextNode(n));
    const double length = PointDistance(a, b, true);
    // Points are measured from b and each goes in directly after n, so the farthest has to come
    // first. A length of 9 in 3 parts inserts the point 6 from a, then the one 3 from a, giving a,
    // 3, 6, b. One part or fewer inserts nothing.
    for (int c = 1; c <= parts - 1; ++c) {
        TDoublePoint p;
        PointAtDistance(b, a, true, c * length / parts, p);
        InsertNodeAt(n, p);
    }
}

void TPolyline::RoundCorner(int k, double setback)
{
    // Written as a negated test so that a setback that is not a number is refused as well.
    if (!(setback > 0) || PointCount <= 2 || !Segment(k))
        return;
    const TDoublePoint node = GetPointAt(k);
    TDoublePoint a, b;
    // Both points are found before the insertion moves the neighbours. For a corner (10,0) between
    // (0,0) and (10,10) and a setback of 2, a is (10,2) and b is (8,0).
    PointAtDistance(node, GetPointAt(NextNode(k)), true, setback, a);
    PointAtDistance(node, GetPointAt(PreviousNode(k)), true, setback, b);
    InsertNodeAt(k, a);
    // The corner node itself becomes the arc's start and the inserted node its end. The segment
    // after the arc keeps the type the corner's segment had.
    SetPointAt(k, DoublePoint3(b.X, b.Y, node.Z));
    SetSegmentType(k, stArc);
}

// ---- pop-up menu -----------------------------------------------------------------------------------------

void TPolyline::AddPopupItems(TPopupItems& menu, int& id)
{
    // Claims 200 ids and moves the caller's counter past them. With id 1000 the figure owns 1000
    // to 1199, Curve is 1010, and the next user starts at 1200.
    const int b = id;
    SetFirstPopupId(b);
    id = b + poReserved;
    const TPlSegment* s = Segment(ActiveNode());
    const bool tangent = s && s->Tangent;
    const uint8_t type = s ? s->SegmentType : uint8_t(stLine);
    auto add = [&](const char* caption, int offset, int level = 0, bool checked = false) {
        TPopupItem item;
        item.Caption = caption;
        // Headings and separators have a negative offset and get tag 0 instead of an id from the
        // block.
        item.Tag = offset < 0 ? 0 : b + offset;
        item.Level = level;
        item.Checked = checked;
        menu.push_back(std::move(item));
    };
    add("Curve All", poCurveAll);
    add("Line All", poLineAll);
    if (Closed)
        add("Open Figure", poOpen);
    else
        add("Close Figure", poClose);
    add("Control Line", poControlLine);
    add("Tangent Line", poTangent, 1, tangent);
    add("Broken Legs", poBroken, 1, !tangent);
    add("Insert Knot", poInsertKnot);
    add("Delete Knot", poDeleteKnot);
    add("Segment", -1);
    add("Linear", poLinear, 1, type == stLine);
    add("Curve", poCurve, 1, type == stCurve);
    add("Arc", poArc, 1, type == stArc);
    if (type == stArc) {
        add("-", -1, 1);
        add("Invert Arc Segment", poInvertArc, 1);
    }
    add("-", -1, 1);
    add("Dimension Line", poDimension, 1, s && s->DimensionLine);
    add("Divide Segment To 3", poDivide);
    add("Round Corner By Arc", poRoundCorner);
    add("Pen Pattern", -1);
    add("No Pattern", poNoPattern, 1, !PenPattern());
    // At most 83 pen patterns are listed, so their ids end at offset 99 and cannot run into the
    // brush entries.
    const int penPatterns = Drawing ? std::clamp(Drawing->GetPenPatternCount(), 0, poNoBrushPattern - poPenPattern) : 0;
    for (int i = 0; i < penPatterns; ++i) {
        const TPattern* pattern = Drawing->GetPenPattern(i);
        const std::string name = pattern ? pattern->Name : std::string();
        // The check mark goes by name, so patterns that share a name are marked together.
        add(name.c_str(), poPenPattern + i, 1, PenPattern() && pattern && PenPattern()->Name == name);
    }
    add("Brush Pattern", -1);
    add("No Brush Pattern", poNoBrushPattern, 1, !BrushPattern());
    // At most 99 brush patterns, which keeps the ids inside the block claimed above.
    const int brushPatterns =
        Drawing ? std::clamp(Drawing->GetBrushPatternCount(), 0, poReserved - poBrushPattern) : 0;
    for (int i = 0; i < brushPatterns; ++i) {
        const std::string caption = "Brush" + std::to_string(i + 1);
        add(caption.c_str(), poBrushPattern + i, 1);
    }
}

void TPolyline::PopupItemClick(int id)
{
    // Uses the base stored by the last AddPopupItems call, so the menu has to be built before its
    // clicks arrive.
    const int offset = id - FirstPopupId();
    const int active = ActiveNode();
    switch (offset) {
    case poCurveAll: ConvertToBezier(); break;
    case poLineAll: ConvertToPolyline(); break;
    case poOpen: SetClosed(false); break;
    case poClose: SetClosed(true); break;
    case poTangent: SetTangentNode(active); break;
    case poBroken: SetBrokenNode(active); break;
    case poInsertKnot:
        if (Segment(active)) {
            InsertNode(active);
            // The inserted node directly follows the old one and becomes the active one.
            SetActiveNode(active + 1);
        }
        break;
    case poDeleteKnot:
        if (PointCount >= 3) {
            DeleteNode(active);
            // Keeps the active number within the shortened polyline. Of five nodes, deleting 5
            // makes 4 active, deleting 3 makes 2 active, and deleting 1 leaves 1 active.
            if (ActiveNode() > PointCount)
                SetActiveNode(PointCount);
            else if (ActiveNode() > 1)
                SetActiveNode(ActiveNode() - 1);
        }
        break;
    case poLinear: SetSegmentType(active, stLine); break;
    case poCurve: SetSegmentType(active, stCurve); break;
    case poArc: SetSegmentType(active, stArc); break;
    case poInvertArc: InvertArcSegment(active); break;
    case poNoPattern: SetPenPattern(nullptr); break;
    case poDivide:
        if (Segment(active)) {
            DivideSegment(active, 3);
            // This is now the first of the two inserted nodes.
            SetActiveNode(NextNode(active));
        }
        break;
    // The one call here that gets a number counted from 0 instead of the node number.
    case poDimension: ToggleSegmentDimension(active - 1); break;
    case poRoundCorner: {
        // The value the prompt starts with; if the prompt returns false, the corner stays as it
        // is.
        double setback = 5.0;
        if (Shell().InputFloat("Round Corner By Arc", "Ener Arc Corner", setback))
            RoundCorner(active, setback);
        break;
    }
    case poNoBrushPattern: SetBrushPattern(nullptr); break;
    default:
        // The remaining offsets are patterns, which need the drawing's lists. Each index is
        // checked against the current count, as a list may have become shorter since the menu was
        // built.
        if (!Drawing)
            break;
        if (offset >= poPenPattern && offset < poNoBrushPattern) {
            const int i = offset - poPenPattern;
            if (i < Drawing->GetPenPatternCount())
                SetPenPattern(Drawing->GetPenPattern(i));
        } else if (offset >= poBrushPattern && offset < poReserved) {
            const int i = offset - poBrushPattern;
            if (i < Drawing->GetBrushPatternCount())
                SetBrushPattern(Drawing->GetBrushPattern(i));
        }
        break;
    }
    // Done after every click, even one that changed nothing, so region and hatching are renewed
    // once more than strictly needed rather than left stale.
    InvalidateRegion();
    ShapeChanged = true;
}

} // namespace orvane
