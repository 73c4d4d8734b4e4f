#include "geometry/Bezier.h"

#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

constexpr int Samples = 500;

// The cubic Bezier basis in power form, row by row.
constexpr double Basis[4][4] = {
    {-1, 3, -3, 1},
    {3, -6, 3, 0},
    {-3, 3, 0, 0},
    {1, 0, 0, 0},
};

// A segment's coefficients in power form, computed once for many evaluations.
struct PowerForm {
    double cx[4];
    double cy[4];

    PowerForm(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
    {
        const double xs[4] = {p0.X, p1.X, p2.X, p3.X};
        const double ys[4] = {p0.Y, p1.Y, p2.Y, p3.Y};
        for (int row = 0; row < 4; ++row) {
            cx[row] = 0;
            cy[row] = 0;
            for (int col = 0; col < 4; ++col) {
                cx[row] += Basis[row][col] * xs[col];
                cy[row] += Basis[row][col] * ys[col];
            }
        }
    }

    // (0, 0, 0) outside 0 ... 1.
    TDoublePoint At(double t) const
    {
        if (!(t >= 0 && t <= 1))
            return TDoublePoint{};
        const double powers[4] = {t * t * t, t * t, t, 1};
        double x = 0, y = 0;
        for (int row = 0; row < 4; ++row) {
            x += powers[row] * cx[row];
            y += powers[row] * cy[row];
        }
        return DoublePoint(x, y);
    }

    TDoublePoint AtStep(int64_t step, int steps) const
    {
        if (steps <= 0)
            return TDoublePoint{};
        return At(static_cast<double>(step) / steps);
    }
};

struct Segment {
    TDoublePoint p[4];
};

TDoublePoint Eval(const Segment& s, double t)
{
    TDoublePoint r;
    BezierPoint(s.p[0], s.p[1], s.p[2], s.p[3], t, r);
    return r;
}

Segment Turned(const TDoublePoint& center, const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
               const TDoublePoint& p3, double angle)
{
    return {{RotatedPoint(center, p0, angle), RotatedPoint(center, p1, angle), RotatedPoint(center, p2, angle),
             RotatedPoint(center, p3, angle)}};
}

// The narrowing search shared by the line and point parameter searches: -1
// when the scan finds nothing.
double SearchParam(const Segment& s, int mode, const TDoublePoint& target)
{
    double tStart = 0;
    double tEnd = 1;
    int tries = 0;
    for (;;) {
        int r = ScanBezier(s.p[0], s.p[1], s.p[2], s.p[3], tEnd, tStart, mode, target);
        ++tries;
        if (r == 1)
            return tStart;
        if (r != 2)
            return -1;
        if (tEnd - tStart < 1e-6 || tries > 10)
            return (tStart + tEnd) / 2;
    }
}

void Widen(double x, double y, double& minX, double& minY, double& maxX, double& maxY)
{
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

} // namespace

void BezierPoint(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                 double t, TDoublePoint& r)
{
    r = PowerForm(p0, p1, p2, p3).At(t);
}

void BezierPointAtStep(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                       const TDoublePoint& p3, int step, int steps, TDoublePoint& r)
{
    r = PowerForm(p0, p1, p2, p3).AtStep(step, steps);
}

bool IsPointOnBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                     const TDoublePoint& pt)
{
    const PowerForm f(p0, p1, p2, p3);
    for (int i = 0; i <= Samples; ++i) {
        const TDoublePoint s = f.AtStep(i, Samples);
        if (std::fabs(s.X - pt.X) <= 0.3 && std::fabs(s.Y - pt.Y) <= 0.3)
            return true;
    }
    return false;
}

bool IsPointOnBezierChain(const TDoublePointArr& points, const TDoublePoint& pt)
{
    const size_t n = points.size();
    for (size_t k = 0; k + 1 < n && k + 3 < n; k += 3) {
        if (IsPointOnBezier(points[k], points[k + 1], points[k + 2], points[k + 3], pt))
            return true;
    }
    return false;
}

namespace {

// The samples of one coordinate (c: its power-form coefficients) where the
// lowest and the highest of all Samples + 1 samples can lie. Between two
// roots of the derivative the cubic is monotone, so over a run of samples it
// is lowest and highest at the run's ends: the first and last sample, and
// the samples round each root (and round the derivative's own turning point,
// in case rounding hid a double root). Appends the steps to Steps; false
// when the coordinate varies so little against its size that rounding noise,
// not the curve, could pick the extreme sample (every sample is then read).
bool extremeSteps(const double c[4], const double coords[4], int* steps, int& count)
{
    double lo = coords[0], hi = coords[0], size = std::fabs(coords[0]);
    for (int i = 1; i < 4; ++i) {
        lo = std::min(lo, coords[i]);
        hi = std::max(hi, coords[i]);
        size = std::max(size, std::fabs(coords[i]));
    }
    if (!std::isfinite(hi - lo) || !std::isfinite(size))
        return false;
    count = 0;
    steps[count++] = 0;
    steps[count++] = Samples;
    if (hi - lo < 1e-6 * (size + 1))
        return false;
    // x'(t) = 3a t^2 + 2b t + c
    const double a = 3 * c[0], b = 2 * c[1], k = c[2];
    double roots[3];
    int n = 0;
    const double scale = std::fabs(a) + std::fabs(b) + std::fabs(k);
    if (std::fabs(a) > 1e-12 * scale) {
        roots[n++] = -b / (2 * a);
        const double disc = b * b - 4 * a * k;
        if (disc >= 0) {
            const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
            roots[n++] = q / a;
            if (q != 0)
                roots[n++] = k / q;
        }
    } else if (b != 0) {
        roots[n++] = -k / b;
    }
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        if (!(t > -0.01 && t < 1.01))
            continue;
        const int at = int(std::floor(t * Samples));
        for (int s = at - 2; s <= at + 3; ++s)
            if (s > 0 && s < Samples)
                steps[count++] = s;
    }
    return true;
}

} // namespace

void GetBezierExtents(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                      double& minX, double& minY, double& maxX, double& maxY)
{
    double x0 = p0.X, y0 = p0.Y, x1 = p0.X, y1 = p0.Y;
    const PowerForm f(p0, p1, p2, p3);
    // The extremes of the samples, found from the few samples that can hold
    // them (the same values a reading of every sample gives).
    const double xs[4] = {p0.X, p1.X, p2.X, p3.X};
    const double ys[4] = {p0.Y, p1.Y, p2.Y, p3.Y};
    int xSteps[2 + 3 * 6], ySteps[2 + 3 * 6];
    int xCount = 0, yCount = 0;
    if (extremeSteps(f.cx, xs, xSteps, xCount) && extremeSteps(f.cy, ys, ySteps, yCount)) {
        for (int i = 0; i < xCount; ++i) {
            const double x = f.AtStep(xSteps[i], Samples).X;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
        for (int i = 0; i < yCount; ++i) {
            const double y = f.AtStep(ySteps[i], Samples).Y;
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    } else {
        for (int i = 0; i <= Samples; ++i) {
            const TDoublePoint s = f.AtStep(i, Samples);
            Widen(s.X, s.Y, x0, y0, x1, y1);
        }
    }
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
}

void GetChainExtents(const TDoublePointArr& points, double& minX, double& minY, double& maxX, double& maxY)
{
    if (points.empty())
        return;
    double x0 = points[0].X, y0 = points[0].Y, x1 = points[0].X, y1 = points[0].Y;
    for (size_t k = 0; k + 3 < points.size(); k += 3) {
        double a, b, c, d;
        GetBezierExtents(points[k], points[k + 1], points[k + 2], points[k + 3], a, b, c, d);
        Widen(a, b, x0, y0, x1, y1);
        Widen(c, d, x0, y0, x1, y1);
    }
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
}

TDoublePointArr ClosedArcChain(const T2DPointArray& arc, const TDoublePoint& center, TArcStyle style)
{
    TDoublePointArr chain;
    if (arc.empty())
        return chain;
    chain.reserve(arc.size() + 6);
    for (const T2DPoint& p : arc)
        chain.push_back(DoublePoint(p.X, p.Y));
    const TDoublePoint first = chain.front();
    const TDoublePoint last = chain.back();
    const TDoublePoint c = DoublePoint(center.X, center.Y);
    // Straight Bezier segments for the closing lines.
    if (style == asPie)
        chain.insert(chain.end(), {last, c, c, c, first, first});
    else if (style == asChord)
        chain.insert(chain.end(), {last, first, first});
    return chain;
}

void GetArcExtents(const TDoublePoint& center, TArcStyle style, double& maxX, double rx, double ry, double startAngle,
                   double endAngle, double rotation, double& maxY, double& minX, double& minY)
{
    // The arc drawn (EllipseArcToBezier) runs over the same parameter
    // angles: its box is that of its ends, of the points within its sweep
    // where X or Y turns back, and of the centre for a pie. Worked out
    // directly, without building the curve.
    if (rx != ry) {
        startAngle = EllipseParameterAngle(startAngle, rx, ry);
        endAngle = EllipseParameterAngle(endAngle, rx, ry);
    }
    double from = 0, sweep = 0;
    if (!UnitArcSweep(startAngle, endAngle, from, sweep))
        return;
    const double c = std::cos(rotation), s = std::sin(rotation);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    const auto add = [&](double t) {
        const double u = rx * std::cos(t), v = ry * std::sin(t);
        const double x = center.X + (u * c - v * s), y = center.Y + (u * s + v * c);
        if (first) {
            x0 = x1 = x;
            y0 = y1 = y;
            first = false;
        } else {
            Widen(x, y, x0, y0, x1, y1);
        }
    };
    using std::numbers::pi;
    const auto addWithin = [&](double t) {
        double d = std::fmod(t - from, 2 * pi);
        if (d < 0)
            d += 2 * pi;
        if (d <= sweep)
            add(t);
    };
    add(from);
    add(from + sweep);
    // X turns back where rx sin t cos r + ry cos t sin r = 0, Y where
    // rx sin t sin r - ry cos t cos r = 0: each at two angles half a turn apart.
    const double tx = std::atan2(-ry * s, rx * c), ty = std::atan2(ry * c, rx * s);
    for (const double t : {tx, tx + pi, ty, ty + pi})
        addWithin(t);
    if (style == asPie)
        Widen(center.X, center.Y, x0, y0, x1, y1);
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
}

int ScanBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
               double& tEnd, double& tStart, int mode, const TDoublePoint& target)
{
    const double t0 = tStart;
    const double t1 = tEnd;
    const double tx = target.X;
    const double ty = target.Y;
    int prevSx = 0, prevSy = 0;
    double prevT = t0;
    const PowerForm f(p0, p1, p2, p3);
    for (int i = 0; i <= Samples; ++i) {
        // The last sample is TEnd itself, never a rounding step beyond it.
        const double t = i == Samples ? t1 : t0 + (t1 - t0) * i / Samples;
        const TDoublePoint s = f.At(t);
        const double dx = tx - s.X;
        const double dy = ty - s.Y;
        bool hit;
        if (mode == sbX)
            hit = dx == 0;
        else if (mode == sbY)
            hit = dy == 0;
        else
            // Both coordinates cross zero at the same t only when the curve
            // passes the target; rounding can split that crossing over two
            // steps when a sample lies on the target, so a sample within
            // 1e-9 of it counts as a hit.
            hit = std::fabs(dx) <= 1e-9 && std::fabs(dy) <= 1e-9;
        if (hit) {
            tStart = t;
            return 1;
        }
        const int sx = SignOf(dx);
        const int sy = SignOf(dy);
        if (i > 0) {
            bool change;
            if (mode == sbX)
                change = sx != prevSx;
            else if (mode == sbY)
                change = sy != prevSy;
            else
                change = sx != prevSx && sy != prevSy;
            if (change) {
                tStart = prevT;
                tEnd = t;
                return 2;
            }
        }
        prevSx = sx;
        prevSy = sy;
        prevT = t;
    }
    return 0;
}

double BezierLineParam(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                       const TDoublePoint& a, const TDoublePoint& b)
{
    const double angle = LineAngle(a, b);
    // Turned so that the line runs level through A.
    const Segment s = Turned(a, p0, p1, p2, p3, -angle);
    const double t = SearchParam(s, sbY, a);
    if (t < 0)
        return -1;
    const TDoublePoint pt = RotatedPoint(a, Eval(s, t), angle);
    return PointNearSegment(a, b, pt, 2.0, 2) ? t : -1;
}

double BezierPointParam(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, const TDoublePoint& pt)
{
    return SearchParam({{p0, p1, p2, p3}}, sbBoth, pt);
}

namespace {

// The cubic of Bezier coefficients D at T, by de Casteljau's steps (which
// keep the rounding of a value near zero small against the coefficients).
double BernsteinAt(const double d[4], double t)
{
    const double u = 1 - t;
    double a = d[0] * u + d[1] * t, b = d[1] * u + d[2] * t;
    const double c = d[2] * u + d[3] * t;
    a = a * u + b * t;
    b = b * u + c * t;
    return a * u + b * t;
}

} // namespace

void BezierZeros(double d0, double d1, double d2, double d3, std::vector<double>& params)
{
    params.clear();
    const double d[4] = {d0, d1, d2, d3};
    if (d0 == 0 && d1 == 0 && d2 == 0 && d3 == 0)
        return;
    for (double v : d)
        if (!std::isfinite(v))
            return;
    // The turning points: the zeros inside 0 ... 1 of the derivative, whose
    // Bezier coefficients are (d1 - d0, d2 - d1, d3 - d2), in power form
    // a t^2 + b t + c.
    const double e0 = d1 - d0, e1 = d2 - d1, e2 = d3 - d2;
    const double a = e0 - 2 * e1 + e2, b = 2 * (e1 - e0), c = e0;
    double bounds[4] = {0, 1, 1, 1};
    int count = 1;
    auto turn = [&](double t) {
        if (t > 0 && t < 1)
            bounds[count++] = t;
    };
    const double scale = std::fabs(e0) + std::fabs(e1) + std::fabs(e2);
    if (std::fabs(a) > 1e-12 * scale) {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
            turn(q / a);
            if (q != 0)
                turn(c / q);
        }
    } else if (b != 0) {
        turn(-c / b);
    }
    std::sort(bounds + 1, bounds + count);
    bounds[count++] = 1;
    // Each run between two bounds rises or falls only.
    for (int i = 0; i + 1 < count; ++i) {
        double lo = bounds[i], hi = bounds[i + 1];
        if (!(hi > lo))
            continue;
        const double vLo = BernsteinAt(d, lo), vHi = BernsteinAt(d, hi);
        if (vLo == 0) {
            if (params.empty() || params.back() != lo)
                params.push_back(lo);
            continue;
        }
        if (vHi == 0 || (vLo < 0) == (vHi < 0))
            continue;
        const bool rising = vLo < 0;
        for (int step = 0; step < 200; ++step) {
            const double mid = lo + (hi - lo) / 2;
            if (!(mid > lo && mid < hi))
                break;
            const double v = BernsteinAt(d, mid);
            if (v == 0) {
                lo = hi = mid;
                break;
            }
            if ((v < 0) == rising)
                lo = mid;
            else
                hi = mid;
        }
        params.push_back(lo + (hi - lo) / 2);
    }
    if (BernsteinAt(d, 1) == 0 && (params.empty() || params.back() != 1))
        params.push_back(1);
}

void BezierLineParams(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                      const TDoublePoint& p3, const TDoublePoint& a, const TDoublePoint& b,
                      std::vector<double>& params)
{
    params.clear();
    if (a.X == b.X && a.Y == b.Y)
        return;
    const double angle = LineAngle(a, b);
    // Turned so that the line runs level through A.
    const Segment s = Turned(a, p0, p1, p2, p3, -angle);
    BezierZeros(s.p[0].Y - a.Y, s.p[1].Y - a.Y, s.p[2].Y - a.Y, s.p[3].Y - a.Y, params);
}

double BezierNearestParam(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                          const TDoublePoint& p3, const TDoublePoint& pt)
{
    const PowerForm f(p0, p1, p2, p3);
    auto distance2 = [&](double t) {
        const TDoublePoint q = f.At(t);
        const double dx = q.X - pt.X, dy = q.Y - pt.Y;
        return dx * dx + dy * dy;
    };
    // The squared distance is a polynomial of degree six: samples close
    // enough to hold each of its (at most three) lowest points between
    // neighbours, then each sample lower than its neighbours narrowed by
    // golden sections between them.
    constexpr int Steps = 64;
    double samples[Steps + 1];
    for (int i = 0; i <= Steps; ++i)
        samples[i] = distance2(double(i) / Steps);
    double bestT = 0, best = samples[0];
    for (int i = 0; i <= Steps; ++i) {
        if ((i > 0 && samples[i - 1] < samples[i]) || (i < Steps && samples[i + 1] < samples[i]))
            continue;
        double lo = double(std::max(i - 1, 0)) / Steps, hi = double(std::min(i + 1, Steps)) / Steps;
        constexpr double ratio = 0.6180339887498949;
        double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
        double f1 = distance2(x1), f2 = distance2(x2);
        for (int step = 0; step < 80 && hi - lo > 1e-16; ++step) {
            if (f1 <= f2) {
                hi = x2;
                x2 = x1;
                f2 = f1;
                x1 = hi - ratio * (hi - lo);
                f1 = distance2(x1);
            } else {
                lo = x1;
                x1 = x2;
                f1 = f2;
                x2 = lo + ratio * (hi - lo);
                f2 = distance2(x2);
            }
        }
        double t = f1 <= f2 ? x1 : x2;
        double v = std::min(f1, f2);
        if (samples[i] <= v) {
            t = double(i) / Steps;
            v = samples[i];
        }
        if (v < best) {
            best = v;
            bestT = t;
        }
    }
    return bestT;
}

namespace {

bool SplitAt(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3, double t,
             TDoublePoint& q1, TDoublePoint& r1, TDoublePoint& s, TDoublePoint& r2, TDoublePoint& q3)
{
    if (!(t >= 0 && t <= 1))
        return false;
    const double u = 1 - t;
    auto lerp = [u, t](const TDoublePoint& a, const TDoublePoint& b) {
        return DoublePoint(u * a.X + t * b.X, u * a.Y + t * b.Y);
    };
    const TDoublePoint Q1 = lerp(p0, p1);
    const TDoublePoint Q2 = lerp(p1, p2);
    const TDoublePoint Q3 = lerp(p2, p3);
    const TDoublePoint R1 = lerp(Q1, Q2);
    const TDoublePoint R2 = lerp(Q2, Q3);
    const TDoublePoint S = lerp(R1, R2);
    q1 = Q1;
    r1 = R1;
    s = S;
    r2 = R2;
    q3 = Q3;
    return true;
}

} // namespace

bool SplitBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                 const TDoublePoint& a, const TDoublePoint& b, double t, TDoublePoint& q1, TDoublePoint& r1,
                 TDoublePoint& s, TDoublePoint& r2, TDoublePoint& q3)
{
    if (!(t >= 0 && t <= 1))
        t = BezierLineParam(p0, p1, p2, p3, a, b);
    return SplitAt(p0, p1, p2, p3, t, q1, r1, s, r2, q3);
}

bool SplitBezierAtPoint(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, double t, const TDoublePoint& pt, TDoublePoint& q1, TDoublePoint& r1,
                        TDoublePoint& s, TDoublePoint& r2, TDoublePoint& q3)
{
    if (!(t >= 0 && t <= 1))
        t = BezierPointParam(p0, p1, p2, p3, pt);
    return SplitAt(p0, p1, p2, p3, t, q1, r1, s, r2, q3);
}

void OffsetBezier(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                  double dist, TDoublePointArr& points)
{
    const Segment seg{{p0, p1, p2, p3}};
    TDoublePointArr samples(Samples + 1);
    for (int i = 0; i <= Samples; ++i)
        BezierPointAtStep(seg.p[0], seg.p[1], seg.p[2], seg.p[3], i, Samples, samples[i]);
    TDoublePointArr out(Samples + 1);
    for (int i = 0; i < Samples; ++i) {
        TDoublePoint a, b;
        OffsetSegment(samples[i], samples[i + 1], a, b, dist);
        TDoublePoint cross;
        // Neighbouring shifted pieces are joined at their crossing.
        if (i > 0 && IntersectLines(out[i - 1], out[i], a, b, cross, false, false))
            out[i] = cross;
        else
            out[i] = a;
        out[i + 1] = b;
    }
    points = std::move(out);
}

namespace {

// ---- parallel curves as cubic segments ----

struct Cubic {
    TDoublePoint p[4];
};

TDoublePoint CubicAt(const Cubic& c, double u)
{
    const double v = 1 - u;
    const double b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
    return DoublePoint(b0 * c.p[0].X + b1 * c.p[1].X + b2 * c.p[2].X + b3 * c.p[3].X,
                       b0 * c.p[0].Y + b1 * c.p[1].Y + b2 * c.p[2].Y + b3 * c.p[3].Y);
}

// The first and second derivative at U.
void CubicDerivatives(const Cubic& c, double u, double& dx, double& dy, double& ddx, double& ddy)
{
    const double v = 1 - u;
    const TDoublePoint* p = c.p;
    dx = 3 * (v * v * (p[1].X - p[0].X) + 2 * v * u * (p[2].X - p[1].X) + u * u * (p[3].X - p[2].X));
    dy = 3 * (v * v * (p[1].Y - p[0].Y) + 2 * v * u * (p[2].Y - p[1].Y) + u * u * (p[3].Y - p[2].Y));
    ddx = 6 * (v * (p[2].X - 2 * p[1].X + p[0].X) + u * (p[3].X - 2 * p[2].X + p[1].X));
    ddy = 6 * (v * (p[2].Y - 2 * p[1].Y + p[0].Y) + u * (p[3].Y - 2 * p[2].Y + p[1].Y));
}

void HalveCubic(const Cubic& c, Cubic& left, Cubic& right)
{
    TDoublePoint q1, r1, s, r2, q3;
    SplitAt(c.p[0], c.p[1], c.p[2], c.p[3], 0.5, q1, r1, s, r2, q3);
    left = {{c.p[0], q1, r1, s}};
    right = {{s, r2, q3, c.p[3]}};
}

// The direction in which the segment leaves its start (towards the first
// control point that lies apart from it) and reaches its end.
bool StartDirection(const Cubic& c, double tiny, double& x, double& y)
{
    for (int k = 1; k <= 3; ++k)
        if (UnitDirection(c.p[0], c.p[k], tiny, x, y))
            return true;
    return false;
}

bool EndDirection(const Cubic& c, double tiny, double& x, double& y)
{
    for (int k = 2; k >= 0; --k)
        if (UnitDirection(c.p[k], c.p[3], tiny, x, y))
            return true;
    return false;
}

// The point of the parallel curve at U: the segment's point moved by Dist to
// the left of its direction there; false where the segment stands still.
bool ParallelPointAt(const Cubic& c, double u, double dist, double tiny, TDoublePoint& r)
{
    double dx, dy, ddx, ddy;
    CubicDerivatives(c, u, dx, dy, ddx, ddy);
    const double speed = std::hypot(dx, dy);
    if (!(speed > tiny))
        return false;
    const TDoublePoint p = CubicAt(c, u);
    r = DoublePoint(p.X - dy / speed * dist, p.Y + dx / speed * dist);
    return true;
}

constexpr int ParallelSamples = 16;

// The parameter of the point of Fit nearest to O, by Newton steps from T.
double NearestParam(const Cubic& fit, const TDoublePoint& o, double t)
{
    for (int step = 0; step < 4; ++step) {
        const TDoublePoint p = CubicAt(fit, t);
        double dx, dy, ddx, ddy;
        CubicDerivatives(fit, t, dx, dy, ddx, ddy);
        const double ex = p.X - o.X, ey = p.Y - o.Y;
        const double f = ex * dx + ey * dy;
        const double fp = dx * dx + dy * dy + ex * ddx + ey * ddy;
        if (!(fp > 0))
            break;
        t = std::clamp(t - f / fp, 0.0, 1.0);
    }
    return t;
}

// The lengths of the two legs of the cubic from S (leaving in direction T0)
// to E (reached in direction T1) that come nearest, by least squares, to
// the points O taken at the parameters U.
void FitLegs(const TDoublePoint& s, const TDoublePoint& e, double t0x, double t0y, double t1x, double t1y,
             const TDoublePoint* o, const double* us, int n, double& a, double& b)
{
    double a11 = 0, a12 = 0, a22 = 0, r1 = 0, r2 = 0;
    for (int i = 0; i < n; ++i) {
        const double u = us[i], v = 1 - u;
        const double b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
        const double ax = t0x * b1, ay = t0y * b1;
        const double bx = -t1x * b2, by = -t1y * b2;
        const double rx = o[i].X - (s.X * (b0 + b1) + e.X * (b2 + b3));
        const double ry = o[i].Y - (s.Y * (b0 + b1) + e.Y * (b2 + b3));
        a11 += ax * ax + ay * ay;
        a12 += ax * bx + ay * by;
        a22 += bx * bx + by * by;
        r1 += ax * rx + ay * ry;
        r2 += bx * rx + by * ry;
    }
    const double det = a11 * a22 - a12 * a12;
    if (std::fabs(det) > 1e-12 * a11 * a22) {
        a = (r1 * a22 - r2 * a12) / det;
        b = (a11 * r2 - a12 * r1) / det;
        if (std::isfinite(a) && std::isfinite(b))
            return;
    }
    a = b = std::hypot(e.X - s.X, e.Y - s.Y) / 3;
}

// One cubic for the parallel curve of C: its ends are C's ends moved by
// Dist, its legs leave and reach them in C's directions there, and their
// lengths fit the parallel curve at the samples by least squares (the
// samples' parameters on the fit found anew twice). The lengths may come
// out negative: where the parallel curve runs against the segment (inside a
// bend tighter than Dist) so does the fitted one. False when C has no
// direction (a point).
bool FitParallel(const Cubic& c, double dist, double tiny, Cubic& fit)
{
    double t0x, t0y, t1x, t1y;
    if (!StartDirection(c, tiny, t0x, t0y) || !EndDirection(c, tiny, t1x, t1y))
        return false;
    const TDoublePoint s = DoublePoint(c.p[0].X - t0y * dist, c.p[0].Y + t0x * dist);
    const TDoublePoint e = DoublePoint(c.p[3].X - t1y * dist, c.p[3].Y + t1x * dist);
    TDoublePoint o[ParallelSamples];
    double us[ParallelSamples];
    int n = 0;
    for (int i = 1; i < ParallelSamples; ++i) {
        us[n] = double(i) / ParallelSamples;
        if (ParallelPointAt(c, us[n], dist, tiny, o[n]))
            ++n;
    }
    auto make = [&](double a, double b) {
        fit = {{s, DoublePoint(s.X + a * t0x, s.Y + a * t0y), DoublePoint(e.X - b * t1x, e.Y - b * t1y), e}};
    };
    double a = 0, b = 0;
    FitLegs(s, e, t0x, t0y, t1x, t1y, o, us, n, a, b);
    make(a, b);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i)
            us[i] = NearestParam(fit, o[i], us[i]);
        FitLegs(s, e, t0x, t0y, t1x, t1y, o, us, n, a, b);
        make(a, b);
    }
    return true;
}

// How far the fitted cubic strays from the parallel curve of C: the largest
// distance from a point of the parallel curve (at the fitting samples and
// between them) to the nearest point of the fit.
double ParallelFitError(const Cubic& c, const Cubic& fit, double dist, double tiny)
{
    double worst = 0;
    for (int i = 1; i < 2 * ParallelSamples; ++i) {
        const double u = double(i) / (2 * ParallelSamples);
        TDoublePoint o;
        if (!ParallelPointAt(c, u, dist, tiny, o))
            continue;
        const TDoublePoint p = CubicAt(fit, NearestParam(fit, o, u));
        const double error = std::hypot(p.X - o.X, p.Y - o.Y);
        if (!(error <= worst))
            worst = error;
    }
    return worst;
}

// Appends the parallel curve of C to Chain as fitted cubics: C is halved
// until each half's fit keeps within Tolerance, at most MaxParallelDepth
// times.
void AppendParallel(const Cubic& c, double dist, double tolerance, double tiny, int depth, TDoublePointArr& chain)
{
    Cubic fit;
    if (!FitParallel(c, dist, tiny, fit))
        return;
    if (depth < MaxParallelDepth && !(ParallelFitError(c, fit, dist, tiny) <= tolerance)) {
        Cubic left, right;
        HalveCubic(c, left, right);
        AppendParallel(left, dist, tolerance, tiny, depth + 1, chain);
        AppendParallel(right, dist, tolerance, tiny, depth + 1, chain);
        return;
    }
    // Neighbouring pieces share the point where they meet.
    if (chain.empty())
        chain.push_back(fit.p[0]);
    chain.push_back(fit.p[1]);
    chain.push_back(fit.p[2]);
    chain.push_back(fit.p[3]);
}

// The parameters in (0, 1), ascending, at which the parallel curve at Dist
// turns back in a cusp: where the segment bends towards the parallel's side
// with a radius of Dist (1 - Dist * curvature changes its sign there). Found
// between samples and narrowed by halving; at most Max.
int ParallelCusps(const Cubic& c, double dist, double* params, int max)
{
    auto turning = [&](double u) {
        double dx, dy, ddx, ddy;
        CubicDerivatives(c, u, dx, dy, ddx, ddy);
        const double speed = std::hypot(dx, dy);
        return speed * speed * speed - dist * (dx * ddy - dy * ddx);
    };
    constexpr int Steps = 64;
    int n = 0;
    double before = 0, sign = turning(0);
    for (int i = 1; i <= Steps && n < max; ++i) {
        const double u = double(i) / Steps;
        const double value = turning(u);
        if (value == 0 || !std::isfinite(value))
            continue;
        if (sign != 0 && (value < 0) != (sign < 0)) {
            double lo = before, hi = u;
            for (int step = 0; step < 50; ++step) {
                const double mid = (lo + hi) / 2;
                const double m = turning(mid);
                if (m != 0 && (m < 0) == (sign < 0))
                    lo = mid;
                else
                    hi = mid;
            }
            params[n++] = (lo + hi) / 2;
        }
        sign = value;
        before = u;
    }
    return n;
}

} // namespace

void OffsetBezierCurves(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, double dist, double tolerance, TDoublePointArr& chain)
{
    chain.clear();
    const Cubic c{{DoublePoint(p0.X, p0.Y), DoublePoint(p1.X, p1.Y), DoublePoint(p2.X, p2.Y),
                   DoublePoint(p3.X, p3.Y)}};
    if (!std::isfinite(dist))
        return;
    double size = 1;
    for (const TDoublePoint& p : c.p) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return;
        size = std::max({size, std::fabs(p.X), std::fabs(p.Y)});
    }
    // Directions are taken only between points that lie apart by more than
    // rounding.
    const double tiny = size * 1e-12;
    // The parallel curve is fitted between its cusps, each side of one
    // meeting it with a leg of (nearly) no length.
    double cusps[MaxParallelCusps];
    const int count = ParallelCusps(c, dist, cusps, MaxParallelCusps);
    Cubic rest = c;
    double from = 0;
    for (int i = 0; i < count; ++i) {
        const double t = (cusps[i] - from) / (1 - from);
        if (!(t > 1e-6 && t < 1 - 1e-6))
            continue;
        TDoublePoint q1, r1, s, r2, q3;
        SplitAt(rest.p[0], rest.p[1], rest.p[2], rest.p[3], t, q1, r1, s, r2, q3);
        AppendParallel({{rest.p[0], q1, r1, s}}, dist, tolerance, tiny, 0, chain);
        rest = {{s, r2, q3, rest.p[3]}};
        from = cusps[i];
    }
    AppendParallel(rest, dist, tolerance, tiny, 0, chain);
}

void BezierPointFromStart(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                          const TDoublePoint& p3, double dist, int steps, TDoublePoint& r)
{
    const TDoublePoint start = p0;
    const PowerForm f(p0, p1, p2, p3);
    // 64-bit counters: Steps may be the largest int.
    for (int64_t i = 0; i <= steps; ++i) {
        const TDoublePoint s = f.AtStep(i, steps);
        if (PointDistance(start, s, true) >= dist) {
            r = s;
            return;
        }
    }
    r = start;
}

void BezierPointFromEnd(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2,
                        const TDoublePoint& p3, double dist, int steps, TDoublePoint& r)
{
    const TDoublePoint start = p0;
    const TDoublePoint end = p3;
    const PowerForm f(p0, p1, p2, p3);
    for (int64_t i = steps; i >= 0; --i) {
        const TDoublePoint s = f.AtStep(i, steps);
        if (PointDistance(end, s, true) >= dist) {
            r = s;
            return;
        }
    }
    r = start;
}

double BezierWalk(const TDoublePoint& p0, const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3,
                  double dist, int& index, TDoublePoint& last, TDoublePoint& r, bool noStop, int steps)
{
    const PowerForm f(p0, p1, p2, p3);
    const int from = std::max(index, 0);
    TDoublePoint s;
    TDoublePoint start;
    double d = 0;
    bool sampled = false;
    for (int64_t i = from; i <= steps; ++i) {
        s = f.AtStep(i, steps);
        if (!sampled) {
            start = s;
            last = s;
            sampled = true;
        }
        d = PointDistance(start, s, true);
        if (!noStop && d >= dist) {
            index = static_cast<int>(i);
            r = s;
            return static_cast<double>(Round64(d));
        }
    }
    if (!sampled)
        s = f.AtStep(steps, steps);
    index = steps;
    r = s;
    return d;
}

} // namespace orvane
