/*
 * Plane geometry on double points: line equations, projections, angles, moving points and
 * segments, areas, plus isometric projection and canvas transforms. LineCoefficients is the base
 * of the line part: the bisector, perpendicular foot and projection routines start from its slope,
 * intercept and vertical flag. PointAtDistance plays the same role for moving points, and the
 * extend, shorten and step routines lean on it. Nothing is kept between calls; results go out
 * through reference parameters, and several routines copy their inputs first so that an output may
 * be the same variable as an input.
 */
#include "geometry/PointGeometry.h"

#include "geometry/Intersections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvane {

using std::numbers::pi;

namespace {

// Nearest whole number, ties to even, kept as a double.
double RoundWhole(double v)
{
    // NaN and infinities have no whole-number form, so they pass through instead of reaching the
    // integer conversion.
    if (!std::isfinite(v))
        return v;
    return static_cast<double>(Round64(v));
}

// Narrowing a value outside the 32-bit range would wrap it to an unrelated coordinate, so it is
// pinned to the nearest limit first.
int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---- lines, perpendiculars, projections -------------------------------------

bool LineCoefficients(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept,
                      bool& vertical)
{
    // Both points are cut before any comparison, so the tests and the slope see the same values,
    // and points differing only beyond the cut count as coincident.
    const TDoublePoint p = TruncPoint4(a);
    const TDoublePoint q = TruncPoint4(b);
    vertical = false;
    if (SamePoint(p, q)) {
        slope = 0;
        intercept = 0;
        return false;
    }
    // Level is tested before vertical, and both by tolerance. Past these two tests neither
    // difference is near zero, so the division below is sound and a returned slope of exactly 0 is
    // not mistaken for a steep line.
    if (SameCoord(p.Y, q.Y)) {
        slope = 0;
        intercept = p.Y;
        return true;
    }
    if (SameCoord(p.X, q.X)) {
        // A vertical line has no slope or intercept. The zeros are placeholders, and callers must
        // look at the flag and take X from one of their points.
        slope = 0;
        intercept = 0;
        vertical = true;
        return true;
    }
    slope = (q.Y - p.Y) / (q.X - p.X);
    intercept = p.Y - slope * p.X;
    return true;
}

// Without the flag a vertical line comes back as true with slope 0 and intercept 0, just like the
// line Y = 0. A caller that gets slope 0 has to compare the X values itself, as
// IntersectLineEllipse does.
bool LineCoefficients(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept)
{
    bool vertical;
    return LineCoefficients(a, b, slope, intercept, vertical);
}

bool PerpendicularBisector(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept,
                           bool& vertical)
{
    // Exactly equal points are refused and the outputs stay unset, so the result must be checked
    // before they are read.
    if (a.X == b.X && a.Y == b.Y)
        return false;
    double m, k;
    bool vert;
    // Points that are the same after the cut have no direction; like the
    // vertical case they get a horizontal bisector.
    bool ok = LineCoefficients(a, b, m, k, vert);
    const TDoublePoint mid = MidPoint(a, b);
    if (!ok || vert) {
        slope = 0;
        intercept = mid.Y;
        vertical = false;
    } else if (m != 0) {
        // Perpendicular slopes multiply to -1, and the intercept is chosen so the line passes
        // through the midpoint. For (0,0) and (4,2), m is 0.5 and the midpoint (2,1), giving slope
        // -2 and intercept 5.
        slope = -1 / m;
        intercept = mid.Y - slope * mid.X;
        vertical = false;
    } else {
        slope = 0;
        intercept = 0;
        // AB is level, so its bisector is plumb. The intercept does not carry its X; callers work
        // that out as the mean of the two X values.
        vertical = true;
    }
    return true;
}

bool PerpendicularBisector(const TDoublePoint& a, const TDoublePoint& b, double& slope, double& intercept)
{
    bool vertical;
    return PerpendicularBisector(a, b, slope, intercept, vertical);
}

// X and Y are both the input point and the result. They stay as they are when the point already
// counts as near the segment or when AB has no direction. The foot is taken on the whole line, so
// it may lie beyond A or B.
void PerpendicularFoot(const TDoublePoint& a, const TDoublePoint& b, double& x, double& y)
{
    const TDoublePoint p = DoublePoint(x, y);
    if (PointNearSegment(a, b, p, 0.1, 1))
        return;
    double m, k;
    bool vertical;
    if (!LineCoefficients(a, b, m, k, vertical))
        return;
    if (vertical) {
        x = a.X;
        return;
    }
    if (m == 0) {
        y = k;
        return;
    }
    // Q1 lies on the line level with P, Q2 plumb with P; the foot is between
    // them at |Q1 P|·|cos θ| from Q1.
    const TDoublePoint q1 = DoublePoint((p.Y - k) / m, p.Y);
    const TDoublePoint q2 = DoublePoint(p.X, k + m * p.X);
    // For the line through (0,0) and (20,20) and P = (0,10), q1 is (10,10), q2 is (0,0) and d is
    // 10. Moving 10·cos 45° = 7.07 from q1 towards q2 gives the foot (5,5).
    double d = PointDistance(q1, p, true);
    TDoublePoint foot;
    PointAtDistance(q1, q2, true, d * std::fabs(std::cos(LineAngle(a, b))), foot);
    x = foot.X;
    y = foot.Y;
}

bool UnitDirection(const TDoublePoint& a, const TDoublePoint& b, double tiny, double& x, double& y)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length = std::hypot(dx, dy);
    // Written as a negated comparison so that a NaN length is refused too. X and Y are untouched
    // on failure.
    if (!(length > tiny) || !std::isfinite(length))
        return false;
    x = dx / length;
    y = dy / length;
    return true;
}

double DistanceToSegment(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p)
{
    double x = p.X;
    double y = p.Y;
    // PerpendicularFoot leaves a point in place when it is already within its tolerance of the
    // segment, so such a point gets distance 0 here rather than its small true distance.
    PerpendicularFoot(a, b, x, y);
    const TDoublePoint foot = DoublePoint(x, y);
    // The foot lies on the line, so this really asks whether it falls between the ends, with some
    // slack past them. Otherwise the nearer end decides.
    if (PointNearSegment(a, b, foot, 2.0, 1))
        return PointDistance(foot, p, true);
    return std::min(PointDistance(p, a, true), PointDistance(p, b, true));
}

namespace {

// Where the foot of P lies along AB: 0 at A, |AB| at B (plane lengths).
// False when A and B coincide.
bool FootAlong(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p, double& along,
               double& length)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    along = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length;
    return true;
}

} // namespace

// How far the foot of P lies past the nearer end, and 0 while it is between the ends. With A =
// (0,0) and B = (10,0), P = (13,4) gives 3 and P = (-2,4) gives 2.
double SegmentOvershoot(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p)
{
    double along = 0, length = 0;
    if (!FootAlong(a, b, p, along, length))
        return 0;
    if (along < 0)
        return -along;
    return along > length ? along - length : 0;
}

// Unlike DistanceToSegment this has no tolerance: the foot's place along AB strictly selects end
// A, end B or the perpendicular distance. With A = (0,0) and B = (10,0), P = (13,4) measures to B
// and gives 5. A segment without usable length is treated as the point A.
double DistanceToSegmentEnds(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& p)
{
    double along = 0, length = 0;
    if (!FootAlong(a, b, p, along, length))
        return PointDistance(a, p, true);
    if (along <= 0)
        return PointDistance(a, p, true);
    if (along >= length)
        return PointDistance(b, p, true);
    // Across the line: the cross product over the length.
    return std::fabs((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X)) / length;
}

// The line meant here is the perpendicular bisector of AB. On a sloping bisector only one
// coordinate is changed, to a whole number, so the result can sit slightly off the line.
void ProjectToLineRounded(const TDoublePoint& a, const TDoublePoint& b, double& x, double& y)
{
    double m, k;
    bool vertical;
    if (!PerpendicularBisector(a, b, m, k, vertical))
        return;
    if (vertical) {
        x = (a.X + b.X) / 2;
        return;
    }
    if (m != 0) {
        const TDoublePoint p = DoublePoint(x, y);
        const TDoublePoint q1 = DoublePoint(RoundWhole((y - k) / m), y);
        const TDoublePoint q2 = DoublePoint(x, RoundWhole(k + m * x));
        // The smaller of the level and plumb moves wins, and a tie changes Y. For the bisector Y =
        // -2X + 5 and P = (1,7), q1 is (-1,7) at distance 2 and q2 is (1,3) at distance 4, so X
        // becomes -1.
        if (PointDistance(q1, p, true) >= PointDistance(q2, p, true))
            y = q2.Y;
        else
            x = q1.X;
        return;
    }
    y = RoundWhole(k);
}

// Slides the point parallel to AB until it meets the bisector, without rounding. When AB is plumb
// or level that is a move along one axis, so just one coordinate changes.
void ProjectToBisector(const TDoublePoint& a, const TDoublePoint& b, double& x, double& y)
{
    double m, k;
    bool vertical;
    bool ok = LineCoefficients(a, b, m, k, vertical);
    if (!ok || vertical) {
        y = (a.Y + b.Y) / 2;
        return;
    }
    if (m == 0) {
        x = (a.X + b.X) / 2;
        return;
    }
    double bm, bk;
    PerpendicularBisector(a, b, bm, bk);
    const double parallel = y - m * x;
    // Intersects the line of slope m through the point with the bisector. The divisor is m + 1/m,
    // which cannot be 0 for a real m. With A = (0,0), B = (4,2) and the point (4,2), parallel is 0
    // and X is 5 / 2.5 = 2, Y 1.
    x = (bk - parallel) / (m - bm);
    y = parallel + m * x;
}

void MirrorPoint(const TDoublePoint& p, const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r)
{
    const TDoublePoint P = p, A = a, B = b;
    // Exact comparison is enough here: it also catches A equal to B, which would make the divisor
    // below 0. Such a pair mirrors across the plumb line through A.
    if (A.X == B.X) {
        r = DoublePoint(2 * A.X - P.X, P.Y);
        return;
    }
    if (A.Y == B.Y) {
        r = DoublePoint(P.X, 2 * A.Y - P.Y);
        return;
    }
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    const double t = ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / (dx * dx + dy * dy);
    const double fx = A.X + t * dx;
    const double fy = A.Y + t * dy;
    // The foot of P on AB is the midpoint between P and its image, hence twice the foot minus P.
    r = DoublePoint(2 * fx - P.X, 2 * fy - P.Y);
}

void ArcCenterFromChord(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& c, double sweep)
{
    const TDoublePoint A = a;
    TDoublePoint mid = MidPoint(a, b);
    mid.Z = 0;
    // At a half turn the centre is the middle of the chord. The tangent below grows without bound
    // there, so the case is settled first.
    if (std::fabs(sweep - pi) < 0.001) {
        c = mid;
        return;
    }
    const double angle = LineAngle(A, mid);
    const TDoublePoint level = RotatedPoint(A, mid, -angle);
    const double d = PointDistance(A, level, true);
    const double t = std::tan(sweep / 2);
    // Half the chord over the tangent of half the sweep is the centre's distance from the chord. A
    // chord of 10 and a quarter turn give d = 5, t = 1 and h = 5. Past a half turn the tangent is
    // negative, which puts the centre on the other side.
    const double h = t == 0 ? 0 : d / t;
    RotatePoint(A, DoublePoint(A.X + d, A.Y - h), c, angle);
}

// ---- angles ------------------------------------------------------------------

double AngleBetween(const TDoublePoint& a, const TDoublePoint& v, const TDoublePoint& b)
{
    // The difference is signed and not wrapped into one turn, so swapping A and B flips its sign.
    return LineAngle(b, v) - LineAngle(a, v);
}

void AngleMarkPoints(const TDoublePoint& a, const TDoublePoint& v, const TDoublePoint& b, TDoublePoint& r1,
                     TDoublePoint& r2, bool doubleMark)
{
    const TDoublePoint V = v;
    const double angA = LineAngle(V, a);
    const double angB = LineAngle(V, b);
    const TDoublePoint q1 = MidPoint(V, MidPoint(V, a));
    const TDoublePoint q2 = MidPoint(V, MidPoint(V, b));
    // The smaller angle between the two rays, whichever way round they were given.
    double c = std::fabs(angB - angA);
    if (c > pi)
        c = 2 * pi - c;
    // Turning each ray outward by e brings the two into one straight line through V, square to the
    // angle's bisector. Turning by 2e instead puts each point on the extension of the other ray
    // beyond V.
    const double e = (pi - c) / 2;
    const double d = doubleMark ? 2 * e : e;
    // Tests which way is outward: f is near 0 when turning A by +e and B by -e leaves them
    // opposite each other. With rays at 90° and 0°, e is 45° and they reach 135° and -45°, so the
    // signs hold; with the rays swapped both reach 45° and the signs are reversed.
    const double f = std::fabs((angA + e) - (angB - e)) - pi;
    if (f > -0.0001 && f < 0.0001) {
        RotatePoint(V, q1, r1, d);
        RotatePoint(V, q2, r2, -d);
    } else {
        RotatePoint(V, q1, r1, -d);
        RotatePoint(V, q2, r2, d);
    }
}

void RotateDevicePoint(int tenths, const TPoint& p, const TPoint& q, TPoint& r)
{
    // Taken in 64 bits because the difference of two 32-bit coordinates may not fit in 32. All
    // inputs are read before R is written, so R may be P or Q.
    const int64_t px = p.X, py = p.Y;
    const int64_t dx = int64_t(q.X) - px;
    const int64_t dy = int64_t(q.Y) - py;
    double f;
    if (dy == 0) {
        f = dx < 0 ? pi : 0;
    } else if (dx == 0) {
        f = dy < 0 ? -pi / 2 : pi / 2;
    } else {
        const double a = std::atan(std::fabs(double(dy)) / std::fabs(double(dx)));
        if (dx > 0 && dy > 0)
            f = a;
        else if (dx < 0 && dy > 0)
            f = pi - a;
        else if (dx < 0)
            f = pi + a;
        else
            f = 2 * pi - a;
    }
    // Tenths are tenths of a degree and are subtracted, so a positive turn carries +X towards -Y:
    // 900 about the origin takes (10,0) to (0,-10). RotateTransform turns the opposite way.
    f -= tenths / 10.0 * pi / 180;
    const double l = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    r.X = ClampToInt32(px + Round64(l * std::cos(f)));
    r.Y = ClampToInt32(py + Round64(l * std::sin(f)));
}

// ---- moving points -------------------------------------------------------------

void PointAtDistance(const TDoublePoint& a, const TDoublePoint& b, bool force2D, double dist, TDoublePoint& r)
{
    const TDoublePoint A = a, B = b;
    if (force2D && SamePoint(A, B)) {
        r = A;
        return;
    }
    // The plane distance sets the ratio, and Z follows by the same ratio. The ratio is not limited
    // to 0..1: a negative distance goes backwards from A, which LengthenSegment depends on, and a
    // long one passes B.
    if (force2D || SameCoord(A.Z, B.Z)) {
        const double len = PointDistance(A, B, true);
        // Coincident points have no direction: stay at A.
        if (len == 0) {
            r = A;
            return;
        }
        const double c = dist / len;
        r = DoublePoint3(A.X + c * (B.X - A.X), A.Y + c * (B.Y - A.Y), A.Z + c * (B.Z - A.Z));
        return;
    }
    const TDoublePoint a2 = DoublePoint(A.X, A.Y);
    const TDoublePoint b2 = DoublePoint(B.X, B.Y);
    const bool up = B.Z > A.Z;
    if (SamePoint(a2, b2)) {
        r = DoublePoint3(A.X, A.Y, up ? A.Z + dist : A.Z - dist);
        return;
    }
    const double d = PointDistance(a2, b2, true);
    // With differing heights the distance runs along the slope and is split into a plane part and
    // a rise. From (0,0,0) towards (3,0,4), a distance of 10 gives 6 in the plane and 8 up.
    const double s = std::atan(std::fabs(B.Z - A.Z) / d);
    TDoublePoint plane;
    PointAtDistance(a2, b2, true, std::cos(s) * dist, plane);
    const double dz = std::sin(s) * dist;
    r = DoublePoint3(plane.X, plane.Y, up ? A.Z + dz : A.Z - dz);
}

void PointAtRatio(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r, double ratio)
{
    const TDoublePoint A = a, B = b;
    if (PointDistance(A, B, true) == 0) {
        r = A;
        return;
    }
    r = DoublePoint(A.X + ratio * (B.X - A.X), A.Y + ratio * (B.Y - A.Y));
}

void StepTowards(const TDoublePoint& a, const TDoublePoint& b, bool& reached, double step, TDoublePoint& r)
{
    const TDoublePoint A = a, B = b;
    if (SamePoint(A, B)) {
        r = A;
        reached = true;
        return;
    }
    // Strictly less: a step that lands exactly on B still reports false, and the next call,
    // starting at B, reports true. Over a distance of 10 with step 4 the walk gives 4, 8, then B.
    if (PointDistance(A, B, true) < step) {
        r = B;
        reached = true;
        return;
    }
    PointAtDistance(A, B, true, step, r);
    reached = false;
}

// Walks without checking for the end of AB, so the caller must stop it. A sloping segment measures
// from A by Acc and advances it; a level or plumb one steps from Ref and leaves Acc alone, so
// there the caller supplies the previous point as Ref. Coincident ends leave R and Acc unchanged.
double StepAlongSegment(const TDoublePoint& a, const TDoublePoint& b, double& acc, double step,
                        const TDoublePoint& ref, TDoublePoint& r)
{
    const TDoublePoint A = a, B = b, Ref = ref;
    if (A.X == B.X && A.Y == B.Y)
        return step;
    if (A.X != B.X && A.Y != B.Y) {
        // Every point of the walk lies on AB, so the direction is that of AB.
        const double len = std::hypot(B.X - A.X, B.Y - A.Y);
        // Placing the point by its total distance from A keeps rounding from piling up step by
        // step. For A = (0,0), B = (30,40), Acc 10 and step 5, the point is (9,12) and Acc becomes
        // 15.
        const double l = acc + step;
        r.X = A.X + l * (B.X - A.X) / len;
        r.Y = A.Y + l * (B.Y - A.Y) / len;
        acc += step;
    } else if (A.Y == B.Y) {
        r = DoublePoint(B.X > A.X ? Ref.X + step : Ref.X - step, Ref.Y);
    } else {
        r = DoublePoint(Ref.X, B.Y > A.Y ? Ref.Y + step : Ref.Y - step);
    }
    return step;
}

// Each round halves the distance to A, so a B that is 16 away ends 2 away after n = 3. With n of 0
// or less the result is B.
void ApproachPoint(const TDoublePoint& a, const TDoublePoint& b, int n, TDoublePoint& r)
{
    const TDoublePoint A = a;
    TDoublePoint cur = b;
    // Once at A the halving changes nothing more.
    for (int i = 0; i < n && !(cur == A); ++i)
        cur = MidPoint(A, cur);
    r = cur;
}

void QuarterPoint(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r)
{
    r = MidPoint(a, MidPoint(a, b));
}

void NearerPoint(const TDoublePoint& ref, const TDoublePoint& p1, const TDoublePoint& p2, TDoublePoint& r)
{
    // Equal distances give P2.
    r = PointDistance(ref, p1, true) < PointDistance(ref, p2, true) ? p1 : p2;
}

void OffsetPoint(const TDoublePoint& p, TDoublePoint& r, double dx, double dy)
{
    r = DoublePoint3(p.X + dx, p.Y + dy, p.Z);
}

void OffsetPointX(const TDoublePoint& p, TDoublePoint& r, double dx)
{
    r = DoublePoint(p.X + dx, p.Y);
}

void OffsetPointY(const TDoublePoint& p, TDoublePoint& r, double dy)
{
    r = DoublePoint(p.X, p.Y + dy);
}

// Only the sizes of dx and dy count; their signs come from the side on which T lies. A coordinate
// equal to that of T moves in the positive direction.
void OffsetPointToward(const TDoublePoint& p, const TDoublePoint& t, TDoublePoint& r, double dx, double dy)
{
    const double sx = t.X >= p.X ? std::fabs(dx) : -std::fabs(dx);
    const double sy = t.Y >= p.Y ? std::fabs(dy) : -std::fabs(dy);
    OffsetPoint(p, r, sx, sy);
}

void ScalePoint(const TDoublePoint& base, const TDoublePoint& p, TDoublePoint& r, double sx, double sy)
{
    // A factor of 1 keeps the coordinate bit for bit, where subtracting and adding the base again
    // could round it.
    const double x = sx == 1 ? p.X : base.X + (p.X - base.X) * sx;
    const double y = sy == 1 ? p.Y : base.Y + (p.Y - base.Y) * sy;
    r = DoublePoint3(x, y, p.Z);
}

// ---- segments -------------------------------------------------------------------

void OffsetSegment(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& a2, TDoublePoint& b2, double dist)
{
    const TDoublePoint A = a, B = b;
    const double len = std::hypot(B.X - A.X, B.Y - A.Y);
    // A segment without length has no side to move to.
    double ox = 0, oy = 0;
    if (len > 0) {
        // The unit normal is the direction of AB turned a quarter, (-dy, dx). For A = (0,0), B =
        // (10,0) and a distance of 2 both ends move to Y = 2; a negative distance takes the other
        // side.
        ox = -(B.Y - A.Y) / len * dist;
        oy = (B.X - A.X) / len * dist;
    }
    a2 = DoublePoint3(A.X + ox, A.Y + oy, A.Z);
    b2 = DoublePoint3(B.X + ox, B.Y + oy, B.Z);
}

void ExtendSegment(const TDoublePoint& a, const TDoublePoint& b, TDoublePoint& r, double dist)
{
    // The distance counts from A, not from B: on a segment 10 long, 15 lands 5 beyond B.
    PointAtDistance(a, b, true, dist, r);
}

void ShortenSegment(TDoublePoint& a, TDoublePoint& b, double dist)
{
    PointAtDistance(a, b, true, dist, a);
    // A has already moved, but still lies on the same line, so the direction back is right as long
    // as the distance is less than the segment's length. A segment from 0 to 10 shortened by 2
    // runs from 2 to 8.
    PointAtDistance(b, a, true, dist, b);
}

void LengthenSegment(TDoublePoint& a, TDoublePoint& b, double dist)
{
    ShortenSegment(a, b, -dist);
}

// ---- areas and lengths -------------------------------------------------------------

double PolygonArea(const TDoublePointArr& points)
{
    const size_t n = points.size();
    if (n < 3)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const TDoublePoint& p = points[i];
        // The remainder joins the last point to the first, so the outline need not repeat its
        // start.
        const TDoublePoint& q = points[(i + 1) % n];
        sum += p.X * q.Y - q.X * p.Y;
    }
    // The sum is twice the area, signed by the direction of travel; the absolute value makes that
    // direction irrelevant. A 4 by 3 rectangle sums to 24 and gives 12.
    return std::fabs(sum) / 2;
}

double CircleLength(double r)
{
    return 2 * pi * r;
}

double CircleArea(double r)
{
    return pi * r * r;
}

// ---- projection, matrices, device transforms ------------------------------------------

void IsometricProject(const TDoublePoint& p, uint8_t mode, TDoublePoint& r, double workHeight, double angle)
{
    const double x = p.X;
    // Depth is measured from the work height so that it grows against Y; the last line turns the
    // result back the same way.
    const double d = workHeight - p.Y;
    const double z = p.Z;
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    double px, py;
    switch (mode) {
    case 0:
        px = x + d * ca;
        py = z + d * sa;
        break;
    case 1:
        // Both axes rise at the angle, X to the right and depth to the left, with the height added
        // straight up.
        px = x * ca - d * ca;
        py = x * sa + d * sa + z;
        break;
    case 2: {
        // Cosine and sine of b are the sine and cosine of the angle, so this is a plain rotation
        // by b, as mode 3 is by the angle itself.
        const double b = pi / 2 - angle;
        px = x * std::cos(b) - d * ca;
        py = x * std::sin(b) + d * sa + z;
        break;
    }
    case 3:
        px = x * ca - d * sa;
        py = x * sa + d * ca + z;
        break;
    default:
        // Other modes give the flat plan: depth is turned back into the original Y and the height
        // has no effect.
        px = x;
        py = d;
        break;
    }
    r = DoublePoint(px, workHeight - py);
}

void IsometricUnproject(const TDoublePoint& p, uint8_t /*mode*/, TDoublePoint& r, double workHeight, double angle)
{
    const TDoublePoint P = p;
    // This undoes mode 0 and needs P.Z to hold the original height and the sine to be nonzero.
    // With work height 100, angle 30° and (10,60,5), projection gives about (44.64,75); here t is
    // (100-75-5) / 0.5 = 40, which leads back to X 10 and Y 60.
    const double t = (workHeight - P.Y - P.Z) / std::sin(angle);
    r = DoublePoint3(P.X - t * std::cos(angle), workHeight - t, P.Z);
}

void MatrixMultiply(int n, const TMatrix4& a, const TMatrix4& b, TMatrix4& r)
{
    // Keeps the indices inside the 16 row-major elements. A size below 4 touches only the upper
    // left block.
    n = std::clamp(n, 0, 4);
    // Work on copies so that R may be A or B.
    const TMatrix4 ma = a, mb = b;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                r[i * 4 + j] += mb[i * 4 + k] * ma[k * 4 + j];
}

XFORM MirrorTransform(uint8_t mode, double offset)
{
    XFORM xf;
    if (mode == 1) {
        xf.eM11 = -1;
        xf.eM22 = 1;
        // X becomes offset - X, so the mirror axis stands at half the offset: with 200, X = 50
        // goes to 150 and 100 stays.
        xf.eDx = static_cast<float>(offset);
        xf.eDy = 0;
    } else {
        xf.eM11 = 1;
        xf.eM22 = -1;
        xf.eDx = 0;
        xf.eDy = static_cast<float>(offset);
    }
    xf.eM12 = 0;
    xf.eM21 = 0;
    return xf;
}

XFORM RotateTransform(double angle)
{
    XFORM xf;
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    xf.eM11 = c;
    xf.eM12 = s;
    // XFORM multiplies row vectors, so X' = c·X - s·Y and Y' = s·X + c·Y: a positive angle turns
    // +X towards +Y about the origin.
    xf.eM21 = -s;
    xf.eM22 = c;
    xf.eDx = 0;
    xf.eDy = 0;
    return xf;
}

// The canvas always honours its world transform, so there is no graphics
// mode to switch.
void SetMirrorTransform(TCanvas& dc, uint8_t mode, double offset)
{
    dc.SetWorldTransform(MirrorTransform(mode, offset));
}

void SetRotateTransform(TCanvas& dc, double angle)
{
    dc.SetWorldTransform(RotateTransform(angle));
}

void ResetTransform(TCanvas& dc)
{
    dc.ModifyWorldTransform(XFORM{}, MWT_IDENTITY);
}

} // namespace orvane
