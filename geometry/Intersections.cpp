#include "geometry/Intersections.h"

#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"
#include "geometry/PointGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvane {

namespace {

double Trunc5(double v)
{
    const double scaled = std::trunc(v * 100000.0);
    return std::isfinite(scaled) ? scaled / 100000.0 : v;
}

// The end test shared by the circle and ellipse intersections: crossings off
// the segment or at one of its ends are dropped, the survivor moved to P1.
bool SegmentCheck(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& p1, TDoublePoint& p2, int& count)
{
    auto onSegment = [&](const TDoublePoint& p) {
        return PointNearSegment(a, b, p, 0.1, 1) && !SamePoint(p, a) && !SamePoint(p, b);
    };
    bool result = false;
    if (count == 1) {
        result = onSegment(p1);
    } else if (count == 2) {
        const bool ok1 = onSegment(p1);
        const bool ok2 = onSegment(p2);
        if (!ok1) {
            count = 1;
            p1 = p2;
            result = ok2;
        } else {
            if (!ok2)
                count = 1;
            result = true;
        }
    }
    if (!result)
        count = 0;
    return result;
}

// sqrt of a value that may have come out a hair below zero at a tangent.
double SafeSqrt(double v)
{
    return std::sqrt(std::max(0.0, v));
}

// Hit regions only matter where the mouse can be: on a device surface, well
// inside this square, to which the region is cut (far-off or infinite points
// would otherwise stall the program).
constexpr double DeviceLimit = 8192;

HRGN BoundedPolygonRgn(const TDoublePoint* corners, int n)
{
    std::vector<TDevicePointF> poly;
    poly.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        poly.push_back({corners[i].X, corners[i].Y});
    const TDeviceRectF window{-DeviceLimit, -DeviceLimit, DeviceLimit, DeviceLimit};
    return CreateWindowedPolygonRgn(poly.data(), int(poly.size()), WINDING, window);
}

bool InsideSpan(const TDoubleRect& r, double x, double y)
{
    return InRange(x, r.Left, r.Right) && InRange(y, r.Top, r.Bottom);
}

bool AnyCornerInside(const TDoubleRect& outer, const TDoubleRect& r)
{
    return InsideSpan(outer, r.Left, r.Top) || InsideSpan(outer, r.Right, r.Top) ||
           InsideSpan(outer, r.Right, r.Bottom) || InsideSpan(outer, r.Left, r.Bottom);
}

} // namespace

bool PointNearSegment(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p, double tol,
                      int allowance)
{
    const double l = tol + allowance;
    const double d1 = (b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y);
    if (d1 == 0)
        return std::fabs(p.X - a.X) <= l && std::fabs(p.Y - a.Y) <= l;
    // The box test first: it turns most points away without a division.
    if (!PointInDoubleRect(p, InflatedRect(a.X, a.Y, b.X, b.Y, tol)))
        return false;
    const double d2 = (p.X - a.X) * (p.X - a.X) + (p.Y - a.Y) * (p.Y - a.Y);
    const double d3 = (p.X - b.X) * (p.X - b.X) + (p.Y - b.Y) * (p.Y - b.Y);
    const double e = d1 - d2 - d3;
    const double h2 = std::fabs(4 * d2 * d3 - e * e) / (4 * d1);
    return !(l * l < h2);
}

TDoubleRect InflatedRect(double left, double top, double right, double bottom, double inflate)
{
    return DoubleRect(std::min(left, right) - inflate, std::min(top, bottom) - inflate,
                      std::max(left, right) + inflate, std::max(top, bottom) + inflate);
}

bool IsPointOnCircle(double px, double py, double cx, double cy, double r)
{
    if (r == 0)
        return false;
    const double v = ((px - cx) * (px - cx) + (py - cy) * (py - cy)) / (r * r);
    return 0.9 < v && v < 1.1;
}

bool IsPointOnEllipse(double px, double py, double cx, double cy, double rx, double ry, double angle)
{
    const TDoublePoint c = DoublePoint(cx, cy);
    const TDoublePoint p = RotatedPoint(c, DoublePoint(px, py), -angle);
    if (rx * ry == 0)
        return false;
    const double dx = p.X - cx;
    const double dy = p.Y - cy;
    const double v = dx * dx / (rx * rx) + dy * dy / (ry * ry);
    return 0.9 < v && v < 1.1;
}

bool IsPointOnArc(const TDoublePoint& pt, const TDoublePoint& center, TArcStyle style, double r, double startAngle,
                  double endAngle)
{
    if (startAngle == endAngle)
        return IsPointOnCircle(pt.X, pt.Y, center.X, center.Y, r);
    T2DPointArray arc;
    CircleArcToBezier(arc, center.X, center.Y, r, startAngle, endAngle);
    if (arc.empty())
        return false;
    return IsPointOnBezierChain(ClosedArcChain(arc, center, style), pt);
}

bool IntersectLines(const TDoublePoint& a1, const TDoublePoint& a2, const TDoublePoint& b1, const TDoublePoint& b2,
                    TDoublePoint& p, bool infinite, bool acceptSharedEnds)
{
    const TDoublePoint A1 = a1, A2 = a2, B1 = b1, B2 = b2;
    if (!infinite && (SamePoint(A1, A2) || SamePoint(A1, B1) || SamePoint(A2, B1) || SamePoint(A2, B2) ||
                      SamePoint(B1, B2)))
        return false;
    double m1, k1, m2, k2;
    bool vert1, vert2;
    const bool ok1 = LineCoefficients(A1, A2, m1, k1, vert1);
    const bool ok2 = LineCoefficients(B1, B2, m2, k2, vert2);
    m1 = Trunc5(m1);
    k1 = Trunc5(k1);
    m2 = Trunc5(m2);
    k2 = Trunc5(k2);
    TDoublePoint found;
    if (ok1 && ok2 && vert1 && !vert2) {
        found.X = A1.X;
        found.Y = m2 * found.X + k2;
    } else if (ok1 && ok2 && vert2 && !vert1) {
        found.X = B1.X;
        found.Y = m1 * found.X + k1;
    } else if (ok1 && ok2 && !vert1 && !vert2 && !SameCoord(m1, m2)) {
        found.X = (k2 - k1) / (m1 - m2);
        found.Y = m1 * found.X + k1;
    } else if (SamePoint(A2, B1) || SamePoint(A2, B2)) {
        // Parallel, both vertical or degenerate: only a shared end counts.
        found = A2;
    } else if (SamePoint(A1, B1) || SamePoint(A1, B2)) {
        found = A1;
    } else {
        return false;
    }
    p = DoublePoint(found.X, found.Y);
    if (infinite)
        return true;
    bool result = PointNearSegment(A1, A2, p, 0.1, 1) && PointNearSegment(B1, B2, p, 0.1, 1);
    if (result && !acceptSharedEnds &&
        (SamePoint(A1, B1) || SamePoint(A2, B1) || SamePoint(A1, B2) || SamePoint(A2, B2)))
        result = false;
    return result;
}

bool IntersectLineCircle(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& center, double r,
                         TDoublePoint& p1, TDoublePoint& p2, int& count, bool infinite)
{
    count = 0;
    // Two coincident points give no line to cut the circle with.
    if (SamePoint(a, b))
        return false;
    const TDoublePoint A = a, B = b, C = center;
    const double x1 = A.X - C.X, y1 = A.Y - C.Y;
    const double x2 = B.X - C.X, y2 = B.Y - C.Y;
    const double dx = x2 - x1, dy = y2 - y1;
    const double dr2 = dx * dx + dy * dy;
    const double D = x1 * y2 - x2 * y1;
    const double disc = r * r * dr2 - D * D;
    if (!(disc >= 0))
        return false;
    if (disc == 0) {
        count = 1;
        p1 = DoublePoint(D * dy / dr2 + C.X, -D * dx / dr2 + C.Y);
        p2 = DoublePoint(0, 0);
    } else {
        count = 2;
        const double s = dy < 0 ? -1 : 1;
        const double root = std::sqrt(disc);
        p1 = DoublePoint((D * dy + s * dx * root) / dr2 + C.X, (-D * dx + std::fabs(dy) * root) / dr2 + C.Y);
        p2 = DoublePoint((D * dy - s * dx * root) / dr2 + C.X, (-D * dx - std::fabs(dy) * root) / dr2 + C.Y);
    }
    if (!infinite)
        return SegmentCheck(A, B, p1, p2, count);
    return true;
}

bool IntersectLineEllipse(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& center, double rx,
                          double ry, double angle, TDoublePoint& p1, TDoublePoint& p2, int& count, bool infinite)
{
    count = 0;
    if (SamePoint(a, b))
        return false;
    // A flat ellipse has no outline to cross; the formulas would divide by zero.
    if (rx == 0 || ry == 0)
        return false;
    const TDoublePoint A = a, B = b, C = DoublePoint(center.X, center.Y);
    TDoublePoint ta = RotatedPoint(C, A, -angle);
    TDoublePoint tb = RotatedPoint(C, B, -angle);
    ta = DoublePoint(ta.X - C.X, ta.Y - C.Y);
    tb = DoublePoint(tb.X - C.X, tb.Y - C.Y);
    double m, k;
    LineCoefficients(ta, tb, m, k);
    TDoublePoint q1, q2;
    if (m != 0) {
        const double f = 1 / (rx * rx) + m * m / (ry * ry);
        const double h = 2 * m * k / (ry * ry);
        const double l = (k * k - ry * ry) / (ry * ry);
        const double disc = h * h - 4 * f * l;
        if (disc > 0) {
            count = 2;
            const double x1 = (std::sqrt(disc) - h) / (2 * f);
            const double x2 = (-std::sqrt(disc) - h) / (2 * f);
            q1 = DoublePoint(x1, m * x1 + k);
            q2 = DoublePoint(x2, m * x2 + k);
        } else if (disc == 0) {
            count = 1;
            const double x = -h / (2 * f);
            q1 = DoublePoint(x, m * x + k);
        }
    } else if (SameCoord(ta.X, tb.X)) {
        const double x0 = ta.X;
        const double y = ry * SafeSqrt(1 - (x0 / rx) * (x0 / rx));
        if (SameCoord(rx, std::fabs(x0))) {
            count = 1;
            q1 = DoublePoint(x0, y);
        } else if (InRange(x0, -rx, rx)) {
            count = 2;
            q1 = DoublePoint(x0, y);
            q2 = DoublePoint(x0, -y);
        }
    } else if (SameCoord(ta.Y, tb.Y)) {
        const double y0 = ta.Y;
        const double x = rx * SafeSqrt(1 - (y0 / ry) * (y0 / ry));
        if (SameCoord(ry, std::fabs(y0))) {
            count = 1;
            q1 = DoublePoint(x, y0);
        } else if (InRange(y0, -ry, ry)) {
            count = 2;
            q1 = DoublePoint(x, y0);
            q2 = DoublePoint(-x, y0);
        }
    }
    if (count == 0)
        return false;
    p1 = RotatedPoint(C, DoublePoint(q1.X + C.X, q1.Y + C.Y), angle);
    p2 = count == 2 ? RotatedPoint(C, DoublePoint(q2.X + C.X, q2.Y + C.Y), angle) : DoublePoint(0, 0);
    if (!infinite)
        return SegmentCheck(A, B, p1, p2, count);
    return true;
}

bool IntersectCircles(const TDoublePoint& c1, const TDoublePoint& c2, TDoublePoint& p1, double r1, double r2,
                      TDoublePoint& p2, int& count)
{
    count = 0;
    const TDoublePoint C1 = DoublePoint(c1.X, c1.Y);
    const TDoublePoint C2 = DoublePoint(c2.X, c2.Y);
    const double angle = LineAngle(C1, C2);
    const TDoublePoint level = RotatedPoint(C1, C2, -angle);
    const double d = level.X - C1.X;
    if (d == 0 || r1 + r2 < std::fabs(d) || std::fabs(d) + r2 < r1)
        return false;
    const double e = d * d - r2 * r2 + r1 * r1;
    const double x = e / (2 * d);
    const double disc = 4 * d * d * r1 * r1 - e * e;
    // Circles that only touch give no point.
    if (!(disc > 0))
        return false;
    const double chord = std::sqrt(disc) / d;
    count = chord == 0 ? 1 : 2;
    p1 = RotatedPoint(C1, DoublePoint(C1.X + x, C1.Y + chord / 2), angle);
    p2 = RotatedPoint(C1, DoublePoint(C1.X + x, C1.Y - chord / 2), angle);
    return true;
}

bool IntersectBezierLine(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c0,
                         const TDoublePoint& c1, const TDoublePoint& c2, const TDoublePoint& c3, int& count,
                         TDoublePointArr& points, bool infinite)
{
    count = 0;
    const TDoublePoint A = a, B = b;
    const double angle = LineAngle(A, B);
    // Turned so that the line runs level through A.
    const TDoublePoint q[4] = {RotatedPoint(A, c0, -angle), RotatedPoint(A, c1, -angle),
                               RotatedPoint(A, c2, -angle), RotatedPoint(A, c3, -angle)};
    // A segment that lies along the line touches it everywhere: no crossing.
    // Turned, its control points keep the rounding of the turn, so "along"
    // is within the coordinate tolerance (as two lines whose slopes agree
    // within it are parallel); the search would otherwise take every sign
    // of that rounding for a crossing.
    if (SameCoord(q[0].Y, A.Y) && SameCoord(q[1].Y, A.Y) && SameCoord(q[2].Y, A.Y) && SameCoord(q[3].Y, A.Y))
        return false;
    // The curve stays inside the hull of its control points: with all of
    // them on one side of the line it never reaches it.
    const double low = std::min({q[0].Y, q[1].Y, q[2].Y, q[3].Y});
    const double high = std::max({q[0].Y, q[1].Y, q[2].Y, q[3].Y});
    if (low > A.Y || high < A.Y)
        return false;
    auto add = [&](double t) {
        TDoublePoint pt;
        BezierPoint(q[0], q[1], q[2], q[3], t, pt);
        pt.Y = A.Y;
        RotatePoint(A, pt, pt, angle);
        pt.Z = 0;
        if (!infinite && !(PointNearSegment(A, B, pt, 0.1, 1) && !SamePoint(A, pt) && !SamePoint(B, pt)))
            return;
        // The same crossing found again (a curve that touches the line, or
        // one flattened onto a line that passes its turning point there)
        // counts once.
        points.resize(size_t(count));
        if (AddCrossing(points, pt))
            ++count;
    };
    // Every parameter where the turned segment's height meets the line's,
    // each to the precision of a double: a scan of samples would miss two
    // crossings between neighbouring samples (0.3 mm apart on a circle of
    // radius 100 made curves, 3 mm on one of 1,000) and place the others
    // only as closely as its narrowing goes.
    std::vector<double> params;
    BezierZeros(q[0].Y - A.Y, q[1].Y - A.Y, q[2].Y - A.Y, q[3].Y - A.Y, params);
    for (double t : params)
        add(t);
    return count > 0;
}

bool AddCrossing(TDoublePointArr& points, const TDoublePoint& p)
{
    for (const TDoublePoint& q : points)
        if (SamePoint(q, p))
            return false;
    points.push_back(p);
    return true;
}

bool AxisEdgesCross(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c, const TDoublePoint& d)
{
    bool e;
    if (a.X == b.X)
        e = InRange(a.X, c.X, d.X);
    else if (c.X == d.X)
        e = InRange(c.X, a.X, b.X);
    else
        return false;
    if (a.Y == b.Y)
        return e && InRange(a.Y, c.Y, d.Y);
    if (c.Y == d.Y)
        return e && InRange(c.Y, a.Y, b.Y);
    return false;
}

bool DoubleRectsIntersect(const TDoubleRect& r1, const TDoubleRect& r2)
{
    if (AnyCornerInside(r1, r2) || AnyCornerInside(r2, r1))
        return true;
    const TDoublePoint tl1 = DoublePoint(r1.Left, r1.Top), tr1 = DoublePoint(r1.Right, r1.Top);
    const TDoublePoint bl1 = DoublePoint(r1.Left, r1.Bottom), br1 = DoublePoint(r1.Right, r1.Bottom);
    const TDoublePoint tl2 = DoublePoint(r2.Left, r2.Top), tr2 = DoublePoint(r2.Right, r2.Top);
    const TDoublePoint bl2 = DoublePoint(r2.Left, r2.Bottom), br2 = DoublePoint(r2.Right, r2.Bottom);
    const std::pair<TDoublePoint, TDoublePoint> horizontal1[] = {{tl1, tr1}, {bl1, br1}};
    const std::pair<TDoublePoint, TDoublePoint> vertical1[] = {{tl1, bl1}, {tr1, br1}};
    const std::pair<TDoublePoint, TDoublePoint> horizontal2[] = {{tl2, tr2}, {bl2, br2}};
    const std::pair<TDoublePoint, TDoublePoint> vertical2[] = {{tl2, bl2}, {tr2, br2}};
    for (const auto& h : horizontal1)
        for (const auto& v : vertical2)
            if (AxisEdgesCross(h.first, h.second, v.first, v.second))
                return true;
    for (const auto& v : vertical1)
        for (const auto& h : horizontal2)
            if (AxisEdgesCross(v.first, v.second, h.first, h.second))
                return true;
    return false;
}

HRGN SegmentHitRegion(const TDoublePoint& a, const TDoublePoint& b)
{
    TDoublePoint A = a, B = b;
    if (A.X > B.X)
        std::swap(A, B);
    const double angle = LineAngle(A, B);
    const TDoublePoint level = RotatedPoint(A, B, -angle);
    const TDoublePoint corners[4] = {
        DoublePoint(A.X - 2, A.Y - 2),
        DoublePoint(A.X - 2, A.Y + 2),
        DoublePoint(level.X + 2, level.Y + 2),
        DoublePoint(level.X + 2, level.Y - 2),
    };
    TDoublePoint turned[4];
    for (int i = 0; i < 4; ++i)
        turned[i] = RotatedPoint(A, corners[i], angle);
    return BoundedPolygonRgn(turned, 4);
}

HRGN RectHitRegion(const TDoublePoint& origin, double width, double height, double angle)
{
    const TDoublePoint o = DoublePoint(origin.X, origin.Y);
    const TDoublePoint corners[4] = {
        o,
        DoublePoint(o.X + width, o.Y),
        DoublePoint(o.X + width, o.Y + height),
        DoublePoint(o.X, o.Y + height),
    };
    TDoublePoint turned[4];
    for (int i = 0; i < 4; ++i)
        turned[i] = RotatedPoint(o, corners[i], angle);
    return BoundedPolygonRgn(turned, 4);
}

} // namespace orvane
