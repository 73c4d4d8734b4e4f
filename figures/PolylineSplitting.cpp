// Cutting polylines: the split of one segment at a point, the polyline's
// split into open polylines, its crossings with a knife line, and the
// removal of nearly collinear nodes.

#include "figures/Polyline.h"

#include "geometry/Bezier.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace orvane {

namespace {

using std::numbers::pi;

// How far a knife crossing found on a curve may lie from the point asked
// for before the curve is cut at the point itself (world units, per axis).
constexpr double KnifeCrossingSlack = 0.5;
// How far from a curve a point may lie and still cut it (world units, per
// axis), as the curve's hit test takes it.
constexpr double CurveSplitSlack = 0.3;

// The parameter of the curve's point nearest to P, when P lies within
// CurveSplitSlack of it; -1 otherwise. The curve is measured itself, not
// by samples, which lie farther apart than that on a large curve.
double CurveParamNear(const TDoublePoint& start, const TDoublePoint& c1, const TDoublePoint& c2,
                      const TDoublePoint& end, const TDoublePoint& p)
{
    // Beyond the hull of the control points by more than the slack, the
    // curve is farther still.
    const double left = std::min({start.X, c1.X, c2.X, end.X}),
                 right = std::max({start.X, c1.X, c2.X, end.X});
    const double low = std::min({start.Y, c1.Y, c2.Y, end.Y}), high = std::max({start.Y, c1.Y, c2.Y, end.Y});
    if (!(p.X >= left - CurveSplitSlack && p.X <= right + CurveSplitSlack && p.Y >= low - CurveSplitSlack
          && p.Y <= high + CurveSplitSlack))
        return -1;
    const double t = BezierNearestParam(start, c1, c2, end, p);
    TDoublePoint q;
    BezierPoint(start, c1, c2, end, t, q);
    return std::fabs(q.X - p.X) <= CurveSplitSlack && std::fabs(q.Y - p.Y) <= CurveSplitSlack ? t : -1;
}

std::unique_ptr<TPlSegment> Piece(uint8_t type, const TDoublePoint& start, const TDoublePoint& end,
                                  const TDoublePoint& control1, const TDoublePoint& control2, bool inverted)
{
    auto piece = std::make_unique<TPlSegment>(0, type, control1, control2);
    piece->StartPoint = DoublePoint(start.X, start.Y);
    piece->EndPoint = DoublePoint(end.X, end.Y);
    piece->Inverted = inverted;
    return piece;
}

// The distance of P from the segment from A to B, as far as its type tells.
double SegmentDistance(const TPlSegment& segment, const TDoublePoint& a, const TDoublePoint& b,
                       const TDoublePoint& p)
{
    switch (segment.SegmentType) {
    case stCurve: {
        TDoublePoint q;
        BezierPoint(a, segment.Control1, segment.Control2, b,
                    BezierNearestParam(a, segment.Control1, segment.Control2, b, p), q);
        return PointDistance(q, p, true);
    }
    case stArc:
        return std::fabs(PointDistance(p, segment.Control1, true) - PointDistance(a, segment.Control1, true));
    default:
        // To the segment itself: of two pieces of a polyline cut on a
        // straight segment, the one that goes on past the other's end is
        // nearer a point there.
        return DistanceToSegmentEnds(a, b, p);
    }
}

} // namespace

// ---- one segment ------------------------------------------------------------------------------------

bool TPlSegment::SplitAt(const TPlSegment& segment, const TDoublePoint& start, const TDoublePoint& end,
                         const TDoublePoint& point, bool knifeCut, const TDoublePoint& knifeStart,
                         const TDoublePoint& knifeEnd, std::unique_ptr<TPlSegment>& first,
                         std::unique_ptr<TPlSegment>& second)
{
    switch (segment.SegmentType) {
    case stLine: {
        if (!PointNearSegment(start, end, point, 2.0, 2))
            return false;
        // A point beyond an end (but for the end itself) lies on the
        // segment that goes on there: a cut would double this one back.
        if (SegmentOvershoot(start, end, point) > 0 && !SamePoint(point, start) && !SamePoint(point, end))
            return false;
        first = Piece(stLine, start, point, {}, {}, false);
        second = Piece(stLine, point, end, {}, {}, false);
        return true;
    }
    case stCurve: {
        const TDoublePoint& c1 = segment.Control1;
        const TDoublePoint& c2 = segment.Control2;
        double t = CurveParamNear(start, c1, c2, end, point);
        if (t < 0)
            return false;
        if (knifeCut) {
            // Exactly where the curve crosses the knife: of its crossings (a
            // curve may cross the knife line several times, and a piece that
            // starts on it crosses it at its start), the one nearest the
            // point, when it lies near enough.
            std::vector<double> params;
            BezierLineParams(start, c1, c2, end, knifeStart, knifeEnd, params);
            double nearest = std::numeric_limits<double>::infinity();
            for (double u : params) {
                TDoublePoint q;
                BezierPoint(start, c1, c2, end, u, q);
                const double d = PointDistance(q, point, true);
                if (std::fabs(q.X - point.X) <= KnifeCrossingSlack
                    && std::fabs(q.Y - point.Y) <= KnifeCrossingSlack && d < nearest) {
                    nearest = d;
                    t = u;
                }
            }
        }
        TDoublePoint q1, r1, s, r2, q3;
        if (!SplitBezier(start, c1, c2, end, {}, {}, t, q1, r1, s, r2, q3))
            return false;
        first = Piece(stCurve, start, s, q1, r1, false);
        second = Piece(stCurve, s, end, r2, q3, false);
        return true;
    }
    case stArc: {
        const TDoublePoint c = segment.Control1;
        const double radius = PointDistance(start, c, true);
        double startAngle = LineAngle(c, start);
        double endAngle = LineAngle(c, end);
        if (endAngle == 0)
            endAngle = 2 * pi;
        if (segment.Inverted)
            std::swap(startAngle, endAngle);
        if (!IsPointOnArc(point, c, asOpen, radius, startAngle, endAngle))
            return false;
        // The cut lies on the circle, so that both halves keep the radius.
        TDoublePoint s = point;
        const double d = PointDistance(point, c, true);
        if (d > 0)
            s = DoublePoint(c.X + (point.X - c.X) * radius / d, c.Y + (point.Y - c.Y) * radius / d);
        first = Piece(stArc, start, s, c, c, segment.Inverted);
        second = Piece(stArc, s, end, c, c, segment.Inverted);
        return true;
    }
    default:
        return false;
    }
}

// ---- the polyline ------------------------------------------------------------------------------------

int TPolyline::nearestSplit(const TDoublePoint& p, double& distance, std::unique_ptr<TPlSegment>& first,
                            std::unique_ptr<TPlSegment>& second) const
{
    const int counted = CountedSegments();
    // Of the segments that take the point, the nearest (the first of equals):
    // near a corner the neighbouring segment takes a point too.
    int best = 0;
    distance = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= counted; ++k) {
        const TPlSegment* segment = Segment(k);
        const TDoublePoint a = GetPointAt(k);
        const TDoublePoint b = GetPointAt(NextNode(k));
        if (!segment || SamePoint(a, b))
            continue;
        std::unique_ptr<TPlSegment> f, g;
        if (!TPlSegment::SplitAt(*segment, a, b, p, KnifeCut, KnifeStart(), KnifeEnd(), f, g))
            continue;
        const double d = SegmentDistance(*segment, a, b, p);
        if (d < distance) {
            best = k;
            distance = d;
            first = std::move(f);
            second = std::move(g);
        }
    }
    return best;
}

double TPolyline::SplitDistance(const TDoublePoint& p)
{
    double distance = 0;
    std::unique_ptr<TPlSegment> first, second;
    nearestSplit(p, distance, first, second);
    return distance;
}

bool TPolyline::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    const int n = PointCount;
    double bestDistance = 0;
    std::unique_ptr<TPlSegment> first, second;
    const int best = nearestSplit(p, bestDistance, first, second);
    if (best == 0)
        return false;

    const TDoublePoint s = first->EndPoint;
    // A cut at a node falls on the node: no piece of zero length.
    int atNode = 0;
    if (SamePoint(s, GetPointAt(best)))
        atNode = best;
    else if (SamePoint(s, GetPointAt(NextNode(best))))
        atNode = NextNode(best);
    if (atNode != 0 && !Closed && (atNode == 1 || atNode == n))
        return false;

    auto make = [&](const TDoublePointArr& nodes) {
        auto piece = Create(nodes, StrokeOf(*this), FillOf(*this), RowStyle, false, BesideOf(*this));
        if (KnifeCut) {
            // The pieces are cut by the same knife, when the knife cuts again.
            piece->KnifeCut = true;
            piece->SetKnifeLine(KnifeStart(), KnifeEnd());
        }
        return piece;
    };
    auto copySegment = [](TPolyline& piece, int to, const TPlSegment* from) {
        if (TPlSegment* target = piece.Segment(to); target && from)
            target->Assign(*from);
    };
    const TDoublePoint at = DoublePoint(s.X, s.Y);

    if (Closed) {
        TDoublePointArr nodes;
        if (atNode != 0) {
            // Node j, round to node j again.
            for (int i = 0; i <= n; ++i)
                nodes.push_back(GetPointAt((atNode - 1 + i) % n + 1));
            auto piece = make(nodes);
            for (int i = 0; i < n; ++i)
                copySegment(*piece, i + 1, Segment((atNode - 1 + i) % n + 1));
            list.push_back(std::move(piece));
            return true;
        }
        // S, node k + 1, ..., node k, S.
        nodes.push_back(at);
        for (int i = 1; i <= n; ++i)
            nodes.push_back(GetPointAt((best - 1 + i) % n + 1));
        nodes.push_back(at);
        auto piece = make(nodes);
        copySegment(*piece, 1, second.get());
        for (int i = 1; i <= n - 1; ++i)
            copySegment(*piece, i + 1, Segment((best - 1 + i) % n + 1));
        copySegment(*piece, n + 1, first.get());
        list.push_back(std::move(piece));
        return true;
    }

    // Open: the part after the cut first, then the part before it.
    TDoublePointArr after, before;
    if (atNode != 0) {
        for (int i = atNode; i <= n; ++i)
            after.push_back(GetPointAt(i));
        for (int i = 1; i <= atNode; ++i)
            before.push_back(GetPointAt(i));
        auto tail = make(after);
        for (int i = atNode; i <= n - 1; ++i)
            copySegment(*tail, i - atNode + 1, Segment(i));
        auto head = make(before);
        for (int i = 1; i <= atNode - 1; ++i)
            copySegment(*head, i, Segment(i));
        list.push_back(std::move(tail));
        list.push_back(std::move(head));
        return true;
    }
    after.push_back(at);
    for (int i = best + 1; i <= n; ++i)
        after.push_back(GetPointAt(i));
    for (int i = 1; i <= best; ++i)
        before.push_back(GetPointAt(i));
    before.push_back(at);
    auto tail = make(after);
    copySegment(*tail, 1, second.get());
    for (int i = best + 1; i <= n - 1; ++i)
        copySegment(*tail, i - best + 1, Segment(i));
    auto head = make(before);
    for (int i = 1; i <= best - 1; ++i)
        copySegment(*head, i, Segment(i));
    copySegment(*head, best, first.get());
    list.push_back(std::move(tail));
    list.push_back(std::move(head));
    return true;
}

bool TPolyline::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    // Every crossing once: one at a node is found by both its segments, and
    // one among many short segments (a curve's parallel copy) by several
    // neighbours, each within its tolerance.
    points.clear();
    const int counted = CountedSegments();
    for (int k = 1; k <= counted; ++k) {
        const TPlSegment* segment = Segment(k);
        const TDoublePoint a = GetPointAt(k);
        const TDoublePoint b = GetPointAt(NextNode(k));
        if (!segment || SamePoint(a, b))
            continue;
        switch (segment->SegmentType) {
        case stCurve: {
            TDoublePointArr found;
            int count = 0;
            IntersectBezierLine(p1, p2, a, segment->Control1, segment->Control2, b, count, found, false);
            for (const TDoublePoint& q : found)
                AddCrossing(points, q);
            break;
        }
        case stArc: {
            TDoublePoint q1, q2;
            int count = 0;
            IntersectLineCircle(p1, p2, segment->Control1, PointDistance(a, segment->Control1, true), q1, q2, count,
                                false);
            for (int i = 0; i < count && i < 2; ++i) {
                const TDoublePoint& q = i == 0 ? q1 : q2;
                if (HitSegment(k, q.X, q.Y))
                    AddCrossing(points, q);
            }
            break;
        }
        default: {
            // On the segment: one that the segment test takes up to 0.1 mm
            // beyond an end node belongs to the segment that goes on there
            // (or, past an end of the polyline, to no part of it).
            TDoublePoint hit;
            if (IntersectLines(p1, p2, a, b, hit, false, false)
                && SegmentOvershoot(a, b, hit) <= PointTolerance)
                AddCrossing(points, hit);
            break;
        }
        }
    }
    return !points.empty();
}

bool TPolyline::CutByLine(const TDoublePoint& p1, const TDoublePoint& p2, TOwnedFigureList& list)
{
    SetKnifeLine(p1, p2);
    KnifeCut = true;
    const size_t had = list.size();
    const bool result = TFigure::CutByLine(p1, p2, list);
    KnifeCut = false;
    for (size_t i = had; i < list.size(); ++i)
        if (auto* piece = dynamic_cast<TPolyline*>(list[i].get()))
            piece->KnifeCut = false;
    return result;
}

// ---- simplifying ---------------------------------------------------------------------------------------

void TPolyline::RemoveCollinearNodes()
{
    std::vector<int> marked;
    for (int i = 2; i <= PointCount - 1; i += 2)
        if (DistanceToSegment(GetPointAt(i - 1), GetPointAt(i + 1), GetPointAt(i)) <= 1.0)
            marked.push_back(i);
    DeleteNodes(marked);
}

} // namespace orvane
