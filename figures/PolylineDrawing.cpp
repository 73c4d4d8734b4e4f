// The polyline on the rendering engine: the outline chain, drawing with its
// decorations and edge hatching, hit tests and the extent.

#include "figures/Polyline.h"

#include "figures/HandleMarks.h"
#include "figures/Layer.h"
#include "figures/LinePattern.h"
#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

// Edge hatching never lays more lines than this on either side of its edge,
// whatever spacing and extent a record claims.
constexpr int MaxHatchLinesPerSide = 4096;

// Grows the running box and never shrinks it, since the old bounds take part in each min and max.
// The two corners may come in any order.
void widen(double x0, double y0, double x1, double y1, double& maxX, double& maxY, double& minX, double& minY)
{
    minX = std::min({minX, x0, x1});
    maxX = std::max({maxX, x0, x1});
    minY = std::min({minY, y0, y1});
    maxY = std::max({maxY, y0, y1});
}

} // namespace

// ---- geometry of the segments ---------------------------------------------------------------

void TPolyline::ArcAngles(int s, TDoublePoint& centre, double& radius, double& startAngle, double& endAngle) const
{
    // Without a segment the four outputs stay as they were, so callers set them first; HitSegment
    // and GetExtent start them at zero.
    const TPlSegment* segment = Segment(s);
    if (!segment)
        return;
    const TDoublePoint p = GetPointAt(s);
    const TDoublePoint q = GetPointAt(NextNode(s));
    centre = segment->Control1;
    startAngle = LineAngle(centre, p);
    endAngle = LineAngle(centre, q);
    // An inverted arc is the other part of the same circle: from angle A at node s to B at the
    // next node becomes B to A. The angles then no longer follow node order.
    if (segment->Inverted)
        std::swap(startAngle, endAngle);
    // The radius comes from the start node alone, so the end node is on the circle only as long as
    // the centre is equally far from both nodes.
    radius = PointDistance(p, centre, true);
}

// Turns the outline into one run of cubic Bezier pieces: a start point, then three points for each
// piece. Two straight segments give 1 + 2 * 3 = 7 points, while an arc may add several pieces.
TDoublePointArr TPolyline::BuildBezierChain() const
{
    TDoublePointArr chain;
    const int counted = CountedSegments();
    // Only a starting size: arcs that need more than one piece make the chain grow past it.
    chain.reserve(size_t(counted) * 3 + 1);
    for (int k = 1; k <= counted; ++k) {
        const TPlSegment* segment = Segment(k);
        const TDoublePoint p = GetPointAt(k);
        const TDoublePoint q = GetPointAt(NextNode(k));
        // A segment that is missing or whose ends coincide adds no points. The chain stays joined
        // over the latter, because the next segment starts at the same place.
        if (!segment || SamePoint(p, q))
            continue;
        // The start point goes first whenever the chain is still empty: a
        // first segment of zero length must not leave a chain without start.
        if (chain.empty())
            chain.push_back(p);
        switch (segment->SegmentType) {
        case stCurve:
            chain.insert(chain.end(), {segment->Control1, segment->Control2, q});
            break;
        case stArc: {
            const TDoublePoint c = segment->Control1;
            double start = LineAngle(c, p);
            double end = LineAngle(c, q);
            // An arc ending at angle 0 has to run on to the full turn. From 3/2 pi to 0 it becomes
            // 3/2 pi to 2 pi, a quarter circle, instead of a sweep back. This comes before the
            // swap, so it is the end node's angle that is raised.
            if (end == 0)
                end = 2 * std::numbers::pi;
            if (segment->Inverted)
                std::swap(start, end);
            const double radius = PointDistance(p, c, true);
            T2DPointArray arc;
            CircleArcToBezier(arc, c.X, c.Y, radius, start, end);
            if (arc.size() < 4) {
                // An arc too small to draw (or of no size) stays a straight piece.
                chain.insert(chain.end(), {p, q, q});
            } else if (!segment->Inverted) {
                // Entry 0 is the arc's start, which the chain already ends with, so copying begins
                // at 1.
                for (size_t i = 1; i < arc.size(); ++i)
                    chain.push_back(DoublePoint(arc[i].X, arc[i].Y));
            } else {
                // The arc was built from q to p, so it is copied backwards to keep the chain
                // running from p to q. The last entry is p and is left out: with 4 points the
                // indices taken are 2, 1, 0.
                for (size_t i = arc.size() - 1; i-- > 0;)
                    chain.push_back(DoublePoint(arc[i].X, arc[i].Y));
            }
            break;
        }
        default:
            // A straight piece is a cubic whose control points lie on its own ends.
            chain.insert(chain.end(), {p, q, q});
            break;
        }
    }
    return chain;
}

void TPolyline::GetBezierChain(TDoublePointArr& chain) const
{
    chain = BuildBezierChain();
}

// ---- fill seams ---------------------------------------------------------------------------------

TBrushStyle TPolyline::FillBrushStyle() const
{
    // Clear while the figure fill paints the inside (FigureFill.cpp).
    return GetFillBrushStyle();
}

void TPolyline::DrawExtendedFill(TQVDrawEngine& engine, bool grayed)
{
    // The fill goes first so that the inside objects lie on top of it.
    DrawFill(engine, grayed);
    DrawInsideObjects(engine, grayed);
}

bool TPolyline::ShowsFill() const
{
    // A clear brush still counts as a fill when a brush pattern or edge hatching covers the
    // inside. HitTest relies on this to decide whether a click inside the outline hits.
    return Closed && (BrushStyle != bsClear || BrushPattern() || HatchEdge() >= 0);
}

// ---- drawing ---------------------------------------------------------------------------------------

void TPolyline::Draw(TQVDrawEngine& engine, bool grayed)
{
    // The layer's colours replace the default marker first and graying comes after, so a grayed
    // figure ignores both its own and its layer's colours.
    TColor penColor = PenColor;
    TColor brushColor = BrushColor;
    if (penColor == LayerDefaultColor && Layer)
        penColor = Layer->DefaultPenColor;
    if (brushColor == LayerDefaultColor && Layer)
        brushColor = Layer->DefaultBrushColor;
    if (grayed) {
        penColor = GrayedColor;
        brushColor = GrayedColor;
    }
    // Outside the drawing the figure is a rubber band: in XOR mode, drawing it a second time at
    // the same place takes it off the screen again.
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;

    // Only a closed outline's region is ever used (fill, hatch clip, hit
    // test); an open one asks for none, which spares the platform building
    // the region of a long path.
    HRGN noRegion = 1;
    // A reference, so that for a closed outline the engine works on RgnHandle itself, which
    // drawHatchLines clips to later in this same call.
    HRGN& region = Closed ? RgnHandle : noRegion;
    bool outlined = false;
    const bool anyCurve = std::any_of(Segments.begin(), Segments.end(),
                                      [](const TPlSegment& s) { return s.SegmentType != stLine; });
    // A pen pattern sends even an all-straight outline this way, because the polygon and polyline
    // calls below take no pen pattern.
    if (anyCurve || PenPattern()) {
        const TDoublePointArr chain = BuildBezierChain();
        // Four points are the least that make one Bezier piece. With fewer, outlined stays false
        // and neither fill nor hatching is drawn.
        if (chain.size() > 3) {
            std::unique_ptr<TEngineLinePattern> pattern;
            // The engine gets a bare pointer to this object, so it has to live until DrawPath
            // returns.
            if (TPattern* own = PenPattern())
                pattern = std::make_unique<TEngineLinePattern>(*own);
            const bool filled = Closed && InDrawing && BrushStyle != bsClear;
            engine.DrawPath(chain, int(chain.size()), {PenWidth, PenStyle, penColor},
                            {brushColor, FillBrushStyle()}, {filled, Combined, pattern.get(), BrushPattern()},
                            region, {RowStyle, ArrowLength, ArrowHalfWidth});
            outlined = true;
        }
    } else if (PointCount > 1) {
        TDoublePointArr nodes = GetPoints();
        if (Closed)
            engine.DrawFilledPolygon(nodes, penColor, PenWidth, PenStyle, brushColor, FillBrushStyle(),
                                     RgnHandle, BrushPattern());
        else
            engine.DrawPolylineArrows(nodes, penColor, PenWidth, PenStyle, RowStyle);
        outlined = true;
    }

    // Fill and hatching wait for the outline, since the calls above are the ones given RgnHandle
    // for this shape.
    if (outlined) {
        if (Closed)
            DrawExtendedFill(engine, grayed);
        drawHatchLines(engine);
    }

    if (!InDrawing && PointCount >= 1) {
        const TDoublePoint first = GetPointAt(1);
        const TDoublePoint last = GetPointAt(PointCount);
        // The larger marker shows that the loose end sits on node 1. Exact comparison works
        // because snapToFirstNode copies that node's coordinates. Two nodes are not enough: a new
        // tracer has both at the same place and would match at once.
        if (PointCount > 2 && last.X == first.X && last.Y == first.Y)
            engine.DrawMarker(6, TracerColor, first, 6.0, true);
        engine.DrawMarker(6, TracerColor, first, 3.0, true);
    }

    // HandleDragMove sets HandleDragging on the dragged copy, so the legs show there and not on
    // the resting figure.
    if (HandleDragging && ActiveNode() >= 1)
        drawControlLegs(engine);
}

void TPolyline::drawControlLegs(TQVDrawEngine& engine)
{
    const int a = ActiveNode();
    const TPlSegment* segment = Segment(a);
    if (!segment)
        return;
    const TDoublePoint node = GetPointAt(a);
    auto leg = [&](const TDoublePoint& from, const TDoublePoint& to) {
        engine.DrawArrowLineXY(from, to, {1, psDash, TracerColor}, {rsNone, ArrowLength, ArrowHalfWidth});
    };
    // Control1 of the active node's segment shapes the curve leaving the node. For an arc it is
    // the centre, so both ends get a leg to it.
    if (segment->SegmentType == stCurve) {
        leg(node, segment->Control1);
    } else if (segment->SegmentType == stArc) {
        leg(node, segment->Control1);
        leg(GetPointAt(NextNode(a)), segment->Control1);
    }
    // The curve arriving at the node belongs to the previous segment, whose Control2 lies on this
    // node's side.
    const TPlSegment* previous = Segment(PreviousNode(a));
    if (previous && previous->SegmentType == stCurve)
        leg(node, previous->Control2);
}

void TPolyline::DrawDecorations(TQVDrawEngine& engine)
{
    TFigure::DrawDecorations(engine);
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    if (Join1)
        THandleMarks::Marker(engine, 2, 0x0000FF, GetPointAt(1), 3.0);
    if (Join2)
        THandleMarks::Marker(engine, 2, 0x0000FF, GetPointAt(PointCount), 3.0);
    // A selected polyline with a pen pattern gets its bare outline drawn over it, without pattern,
    // fill or arrows.
    if (PenPattern() && InDrawing && Selected) {
        const TDoublePointArr chain = BuildBezierChain();
        if (chain.size() > 3) {
            THandleMarks::Flush(engine);
            engine.Canvas->Pen().Mode = pmCopy;
            // A throwaway region keeps this extra pass from touching RgnHandle.
            HRGN scratch = 1;
            engine.DrawPath(chain, int(chain.size()), {PenWidth, PenStyle, 0x0000FF},
                            {0x0000FF, FillBrushStyle()}, {}, scratch, {rsNone, ArrowLength, ArrowHalfWidth});
        }
    }
}

// ---- edge hatching -------------------------------------------------------------------------------

void TPolyline::BuildHatchLines(int edge, double spacing)
{
    HatchLines.clear();
    if (!Closed)
        return;
    // Edge and spacing are stored before they are checked, so values that lay no lines are still
    // remembered.
    SetHatchEdge(edge);
    SetEdgeHatchSpacing(spacing);
    // Only edges 1 .. N exist; a spacing that is not a positive number lays nothing.
    if (edge < 1 || edge > PointCount || !(spacing > 0) || !std::isfinite(spacing))
        return;
    // No two points of the extent are farther apart than its diagonal d. Lines lengthened by d and
    // shifted up to d therefore cover the whole figure wherever the edge lies.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    GetExtent(maxX, maxY, minX, minY);
    const double d = PointDistance(DoublePoint(minX, minY), DoublePoint(maxX, maxY), true);
    if (!std::isfinite(d))
        return;
    TDoublePoint a = GetPointAt(edge);
    TDoublePoint b = GetPointAt(NextNode(edge));
    if (SamePoint(a, b))
        return;
    TDoublePoint a2 = a, b2 = b;
    LengthenSegment(a2, b2, d);
    // Points are read in pairs, so these four give the two extensions, a2 to a and b2 to b. The
    // edge itself is left to the outline.
    for (const TDoublePoint& p : {a2, a, b2, b})
        HatchLines.push_back(p);
    // Lines every Spacing on both sides, up to the first one beyond the
    // diagonal; a spacing far below the extent is capped in number.
    for (int side : {1, -1}) {
        // With d = 100 and spacing 30 each side gets lines at 30, 60, 90 and 120, the last one
        // ending the loop. With spacing 0.01 the cap stops the side at 40.96.
        for (int i = 1; i <= MaxHatchLinesPerSide; ++i) {
            const double offset = side * i * spacing;
            TDoublePoint c, e;
            OffsetSegment(a2, b2, c, e, offset);
            HatchLines.push_back(c);
            HatchLines.push_back(e);
            if (std::fabs(offset) > d)
                break;
        }
    }
}

void TPolyline::drawHatchLines(TQVDrawEngine& engine)
{
    if (!Closed || HatchEdge() < 0)
        return;
    // The stored lines are reused until the shape changes. Passing the stored edge and spacing
    // back in leaves both settings as they are.
    if (ShapeChanged || HatchLines.empty())
        BuildHatchLines(HatchEdge(), EdgeHatchSpacing());
    // The lines reach far outside the figure, so without a region to clip them nothing is drawn.
    if (HatchLines.size() < 2 || !RgnHandle)
        return;
    engine.IntersectClip(RgnHandle);
    for (size_t i = 0; i + 1 < HatchLines.size(); i += 2) {
        const TDoublePoint& p = HatchLines[i];
        const TDoublePoint& q = HatchLines[i + 1];
        engine.DrawArrowLineXY(p, q, {1, psSolid, BrushColor}, {rsNone, ArrowLength, ArrowHalfWidth});
    }
    engine.RestoreClip();
}

// ---- hit tests and extent -----------------------------------------------------------------------------

bool TPolyline::HitSegment(int s, double x, double y) const
{
    const TPlSegment* segment = Segment(s);
    if (!segment)
        return false;
    const TDoublePoint p = GetPointAt(s);
    const TDoublePoint q = GetPointAt(NextNode(s));
    const TDoublePoint pt = DoublePoint(x, y);
    switch (segment->SegmentType) {
    case stCurve:
        return IsPointOnBezier(p, segment->Control1, segment->Control2, q, pt);
    case stArc: {
        TDoublePoint centre;
        double radius = 0, start = 0, end = 0;
        ArcAngles(s, centre, radius, start, end);
        return IsPointOnArc(pt, centre, asOpen, radius, start, end);
    }
    default:
        // Straight segments are compared in device coordinates, with the pen width taken into
        // account; curves and arcs are tested in the figure's own coordinates.
        return PointNearSegment(ToDevice(p), ToDevice(q), ToDevice(pt), 2.0, PenWidth);
    }
}

bool TPolyline::HitTest(double x, double y)
{
    // A hit on the inside leaves the active node alone; only a hit on a segment below changes it.
    if (ShowsFill() && HitTestRegion(x, y))
        return true;
    const int counted = CountedSegments();
    for (int k = 1; k <= counted; ++k) {
        // The lowest-numbered segment hit wins and its start node becomes active, so at a node
        // shared by segments 2 and 3, segment 2 is taken if both match.
        if (HitSegment(k, x, y)) {
            SetActiveNode(k);
            return true;
        }
    }
    return false;
}

void TPolyline::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    // Starting from real nodes, not from zero, keeps the origin out of the box of a figure that
    // lies away from it.
    const TDoublePoint a = GetPointAt(1);
    const TDoublePoint b = GetPointAt(2);
    maxX = std::max(a.X, b.X);
    minX = std::min(a.X, b.X);
    maxY = std::max(a.Y, b.Y);
    minY = std::min(a.Y, b.Y);
    const int counted = CountedSegments();
    for (int k = 1; k <= counted; ++k) {
        const TPlSegment* segment = Segment(k);
        const TDoublePoint p = GetPointAt(k);
        const TDoublePoint q = GetPointAt(NextNode(k));
        // A node without a segment counts as the start of a straight line.
        switch (segment ? segment->SegmentType : uint8_t(stLine)) {
        case stCurve: {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            GetBezierExtents(p, segment->Control1, segment->Control2, q, x0, y0, x1, y1);
            widen(x0, y0, x1, y1, maxX, maxY, minX, minY);
            break;
        }
        case stArc: {
            TDoublePoint centre;
            double radius = 0, start = 0, end = 0;
            ArcAngles(k, centre, radius, start, end);
            // The four bounds start at the arc's first node. Mind the argument order of
            // GetArcExtents: the largest X stands before the radii, the other three after the
            // angles.
            double ax = p.X, ay = p.Y, ix = p.X, iy = p.Y;
            GetArcExtents(centre, asOpen, ax, radius, radius, start, end, 0, ay, ix, iy);
            widen(ix, iy, ax, ay, maxX, maxY, minX, minY);
            break;
        }
        default:
            widen(p.X, p.Y, q.X, q.Y, maxX, maxY, minX, minY);
            break;
        }
    }
}

} // namespace orvane
