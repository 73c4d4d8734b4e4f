// The parallel copy of a polyline: every segment shifted sideways as
// free-standing pieces, neighbouring pieces made to meet, and a new polyline
// through the pieces.
//
// A curve's parallel is itself made of curves, as few as keep within a
// hundredth of a millimetre of the true parallel curve: one or two for a
// smooth bend. So a copy has about the nodes of its polyline (a corner
// next to a curve adds the straight piece or two that reach the corner), and
// a copy of a copy no more again.

#include "figures/Polyline.h"

#include "geometry/Bezier.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"

#include <cmath>

namespace orvane {

namespace {

// How far a curve's parallel pieces may lie from the true parallel curve
// (mm): half the distance within which two points are one.
constexpr double CurveOffsetTolerance = 0.01;

std::unique_ptr<TPlSegment> LinePiece(const TDoublePoint& start, const TDoublePoint& end)
{
    auto piece = std::make_unique<TPlSegment>(0, stLine, TDoublePoint{}, TDoublePoint{});
    piece->StartPoint = start;
    piece->EndPoint = end;
    return piece;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Where the unbounded lines A1-A2 and B1-B2 cross. Lines that run parallel
// meet only at an end they share (collinear pieces keep their joint).
bool LinesMeet(const TDoublePoint& a1, const TDoublePoint& a2, const TDoublePoint& b1, const TDoublePoint& b2,
               TDoublePoint& p)
{
    const double dax = a2.X - a1.X, day = a2.Y - a1.Y;
    const double dbx = b2.X - b1.X, dby = b2.Y - b1.Y;
    const double den = Cross(dax, day, dbx, dby);
    const double scale = std::hypot(dax, day) * std::hypot(dbx, dby);
    if (std::fabs(den) > 1e-12 * scale && scale > 0) {
        const double t = Cross(b1.X - a1.X, b1.Y - a1.Y, dbx, dby) / den;
        p = DoublePoint(a1.X + t * dax, a1.Y + t * day);
        return std::isfinite(p.X) && std::isfinite(p.Y);
    }
    if (SamePoint(a2, b1) || SamePoint(a2, b2)) {
        p = DoublePoint(a2.X, a2.Y);
        return true;
    }
    if (SamePoint(a1, b1) || SamePoint(a1, b2)) {
        p = DoublePoint(a1.X, a1.Y);
        return true;
    }
    return false;
}

// The circle an arc piece lies on.
double PieceRadius(const TPlSegment& arc) { return PointDistance(arc.StartPoint, arc.Control1, true); }

// A curve piece that does not meet its neighbour goes on straight in its
// direction at that end, as a straight piece would: a piece of unit length
// from its end onwards (Out) or up to its start (In), which the joint then
// cuts where it meets the neighbour. Null when the curve has no direction.
std::unique_ptr<TPlSegment> GoingOn(const TPlSegment& curve, bool out)
{
    const TDoublePoint end = out ? curve.EndPoint : curve.StartPoint;
    const TDoublePoint controls[3] = {out ? curve.Control2 : curve.Control1, out ? curve.Control1 : curve.Control2,
                                      out ? curve.StartPoint : curve.EndPoint};
    double x = 0, y = 0;
    for (const TDoublePoint& c : controls) {
        if (!UnitDirection(c, end, 1e-9, x, y))
            continue;
        if (out)
            return LinePiece(end, DoublePoint(end.X + x, end.Y + y));
        return LinePiece(DoublePoint(end.X + x, end.Y + y), end);
    }
    return nullptr;
}

} // namespace

void TPolyline::BuildOffsetSegments(TPlSegmentList& list, double distance) const
{
    const int counted = CountedSegments();
    for (int k = 1; k <= counted; ++k) {
        const TPlSegment* segment = Segment(k);
        const TDoublePoint p = GetPointAt(k);
        const TDoublePoint q = GetPointAt(NextNode(k));
        if (!segment || SamePoint(p, q))
            continue;
        switch (segment->SegmentType) {
        case stCurve: {
            TDoublePointArr chain;
            OffsetBezierCurves(p, segment->Control1, segment->Control2, q, distance, CurveOffsetTolerance, chain);
            for (size_t i = 0; i + 3 < chain.size(); i += 3) {
                auto piece = std::make_unique<TPlSegment>(0, stCurve, chain[i + 1], chain[i + 2]);
                piece->StartPoint = chain[i];
                piece->EndPoint = chain[i + 3];
                list.push_back(std::move(piece));
            }
            break;
        }
        case stArc: {
            // The arc keeps its centre; its side of travel is inside for an
            // arc that runs counter-clockwise, outside for an inverted one.
            const double d = segment->Inverted ? -distance : distance;
            const TDoublePoint centre = segment->Control1;
            auto piece = std::make_unique<TPlSegment>(0, stArc, centre, centre);
            ExtendSegment(p, centre, piece->StartPoint.Ref(), d);
            ExtendSegment(q, centre, piece->EndPoint.Ref(), d);
            piece->Inverted = segment->Inverted;
            list.push_back(std::move(piece));
            break;
        }
        default: {
            TDoublePoint a, b;
            OffsetSegment(p, q, a, b, distance);
            list.push_back(LinePiece(a, b));
            break;
        }
        }
    }
}

bool TPolyline::JoinOffsetSegments(TPlSegment& a, TPlSegment& b)
{
    TDoublePoint x;
    bool found = false;
    const bool arcA = a.SegmentType == stArc;
    const bool arcB = b.SegmentType == stArc;
    if (a.SegmentType == stCurve || b.SegmentType == stCurve) {
        // A curve meets its neighbour only where it ends already.
        found = SamePoint(a.EndPoint, b.StartPoint);
        x = a.EndPoint;
    } else if (!arcA && !arcB) {
        found = LinesMeet(a.StartPoint, a.EndPoint, b.StartPoint, b.EndPoint, x);
    } else if (!arcA || !arcB) {
        // A line and a circle: of two crossings the one nearer to the joint.
        const TPlSegment& line = arcA ? b : a;
        const TPlSegment& arc = arcA ? a : b;
        const TDoublePoint near = arcA ? b.StartPoint : a.EndPoint;
        TDoublePoint q1, q2;
        int count = 0;
        IntersectLineCircle(line.StartPoint, line.EndPoint, arc.Control1, PieceRadius(arc), q1, q2, count, true);
        if (count == 1)
            x = q1;
        else if (count >= 2)
            NearerPoint(near, q1, q2, x);
        found = count > 0;
    } else {
        TDoublePoint q1, q2;
        int count = 0;
        IntersectCircles(a.Control1, b.Control1, q1, PieceRadius(a), PieceRadius(b), q2, count);
        if (count == 1)
            x = q1;
        else if (count >= 2)
            NearerPoint(a.EndPoint, q1, q2, x);
        found = count > 0;
    }
    if (!found)
        return false;
    x = DoublePoint(x.X, x.Y);
    a.EndPoint = x;
    b.StartPoint = x;
    return true;
}

std::unique_ptr<TFigure> TPolyline::CreateOffsetCopy(double distance)
{
    TPlSegmentList pieces;
    BuildOffsetSegments(pieces, distance);
    if (pieces.empty())
        return nullptr;
    // One pass: every piece meets the next one (the first after the last
    // when closed), or a straight piece joins them.
    TPlSegmentList joined;
    joined.reserve(pieces.size() + pieces.size() / 8 + 1);
    const size_t count = pieces.size();
    TPlSegment* firstPiece = pieces.front().get();
    for (size_t j = 0; j < count; ++j) {
        TPlSegment* piece = pieces[j].get();
        TPlSegment* next = j + 1 < count ? pieces[j + 1].get() : (Closed ? firstPiece : nullptr);
        joined.push_back(std::move(pieces[j]));
        if (!next || JoinOffsetSegments(*piece, *next))
            continue;
        // At a corner a curve goes on straight to where it meets its
        // neighbour (or its neighbour's straight way on).
        if (piece->SegmentType == stCurve || next->SegmentType == stCurve) {
            auto out = piece->SegmentType == stCurve ? GoingOn(*piece, true) : nullptr;
            auto in = next->SegmentType == stCurve ? GoingOn(*next, false) : nullptr;
            if ((out || piece->SegmentType != stCurve) && (in || next->SegmentType != stCurve)
                && JoinOffsetSegments(out ? *out : *piece, in ? *in : *next)) {
                if (out && !SamePoint(out->StartPoint, out->EndPoint))
                    joined.push_back(std::move(out));
                if (in && !SamePoint(in->StartPoint, in->EndPoint))
                    joined.push_back(std::move(in));
                continue;
            }
        }
        // Two pieces that already meet need no connecting piece.
        if (!SamePoint(piece->EndPoint, next->StartPoint))
            joined.push_back(LinePiece(piece->EndPoint, next->StartPoint));
    }
    TDoublePointArr nodes;
    nodes.reserve(joined.size() + 1);
    for (const auto& piece : joined)
        nodes.push_back(piece->StartPoint);
    if (!Closed)
        nodes.push_back(joined.back()->EndPoint);
    auto copy = Create(nodes, StrokeOf(*this), FillOf(*this), RowStyle, Closed, BesideOf(*this));
    for (size_t i = 0; i < joined.size(); ++i)
        if (TPlSegment* target = copy->Segment(int(i) + 1))
            target->Assign(*joined[i]);
    return copy;
}

std::unique_ptr<TFigure> TPolyline::ConvertToCurves()
{
    return nullptr;
}

} // namespace orvane
