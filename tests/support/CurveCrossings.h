#pragma once
// Where a cutting line crosses lines and Bezier chains, worked out for the
// tests from the end and control points alone, by other means than the
// program's: a curve segment's signed distance from the line is a cubic in
// its parameter, solved in closed form (Cardano's formula, in its
// trigonometric form where there are three real roots) and polished by
// Newton's steps on the cubic; two lines meet by Cramer's rule. And the
// checks the break tests share: a point's distance from a chain (fine
// samples narrowed by golden sections), a chain's length (Gauss-Legendre).

#include "geometry/WorldTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace orvane::test {

// The real roots of C3 t^3 + C2 t^2 + C1 t + C0, each polished by Newton's
// steps; a leading coefficient that is nothing against the others drops
// the degree.
inline std::vector<double> CubicRoots(double c3, double c2, double c1, double c0)
{
    const double scale = std::max({std::fabs(c3), std::fabs(c2), std::fabs(c1), std::fabs(c0)});
    std::vector<double> roots;
    if (scale == 0)
        return roots;
    auto value = [&](double t) { return ((c3 * t + c2) * t + c1) * t + c0; };
    auto slope = [&](double t) { return (3 * c3 * t + 2 * c2) * t + c1; };
    if (std::fabs(c3) > 1e-13 * scale) {
        const double a = c2 / c3, b = c1 / c3, c = c0 / c3;
        const double p = b - a * a / 3, q = 2 * a * a * a / 27 - a * b / 3 + c;
        const double disc = q * q / 4 + p * p * p / 27;
        if (disc > 0) {
            const double s = std::sqrt(disc);
            roots.push_back(std::cbrt(-q / 2 + s) + std::cbrt(-q / 2 - s) - a / 3);
        } else if (p == 0) {
            roots.push_back(-a / 3);
        } else {
            const double r = 2 * std::sqrt(-p / 3);
            const double phi = std::acos(std::clamp(3 * q / (p * r), -1.0, 1.0)) / 3;
            for (int k = 0; k < 3; ++k)
                roots.push_back(r * std::cos(phi - 2 * std::numbers::pi * k / 3) - a / 3);
        }
    } else if (std::fabs(c2) > 1e-13 * scale) {
        const double disc = c1 * c1 - 4 * c2 * c0;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            roots.push_back((-c1 + s) / (2 * c2));
            roots.push_back((-c1 - s) / (2 * c2));
        }
    } else if (c1 != 0) {
        roots.push_back(-c0 / c1);
    }
    for (double& t : roots)
        for (int i = 0; i < 8; ++i) {
            const double d = slope(t);
            if (d == 0)
                break;
            const double next = t - value(t) / d;
            if (!std::isfinite(next) || std::fabs(next - t) > 1e-3)
                break;
            t = next;
        }
    std::sort(roots.begin(), roots.end());
    return roots;
}

inline TDoublePoint ChainPoint(const TDoublePoint* p, double t)
{
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return DoublePoint(b0 * p[0].X + b1 * p[1].X + b2 * p[2].X + b3 * p[3].X,
                       b0 * p[0].Y + b1 * p[1].Y + b2 * p[2].Y + b3 * p[3].Y);
}

// Where the segment A-B crosses the Bezier chain (3n + 1 points), strictly
// inside A-B, in the chain's order; a crossing at a joint of two segments
// once.
inline std::vector<TDoublePoint> ChainCrossings(const TDoublePointArr& chain, const TDoublePoint& a,
                                                const TDoublePoint& b)
{
    std::vector<TDoublePoint> found;
    const double ux = b.X - a.X, uy = b.Y - a.Y, length = std::hypot(ux, uy);
    auto distance = [&](const TDoublePoint& p) { return (ux * (p.Y - a.Y) - uy * (p.X - a.X)) / length; };
    for (size_t k = 0; k + 3 < chain.size(); k += 3) {
        const double d0 = distance(chain[k]), d1 = distance(chain[k + 1]), d2 = distance(chain[k + 2]),
                     d3 = distance(chain[k + 3]);
        // The Bernstein form in powers of t.
        const double c3 = -d0 + 3 * d1 - 3 * d2 + d3, c2 = 3 * d0 - 6 * d1 + 3 * d2, c1 = -3 * d0 + 3 * d1;
        for (double t : CubicRoots(c3, c2, c1, d0)) {
            if (t < -1e-12 || t > 1 + 1e-12)
                continue;
            const TDoublePoint p = ChainPoint(&chain[k], std::clamp(t, 0.0, 1.0));
            const double along = ((p.X - a.X) * ux + (p.Y - a.Y) * uy) / (length * length);
            if (along <= 0 || along >= 1)
                continue;
            if (!found.empty() && std::hypot(found.back().X - p.X, found.back().Y - p.Y) < 1e-9)
                continue;
            found.push_back(p);
        }
    }
    if (found.size() > 1
        && std::hypot(found.front().X - found.back().X, found.front().Y - found.back().Y) < 1e-9)
        found.pop_back();
    return found;
}

// Where the segments A1-A2 and B1-B2 cross, inside both or at an end.
inline std::optional<TDoublePoint> LinesCross(const TDoublePoint& a1, const TDoublePoint& a2,
                                              const TDoublePoint& b1, const TDoublePoint& b2)
{
    const double rx = a2.X - a1.X, ry = a2.Y - a1.Y, sx = b2.X - b1.X, sy = b2.Y - b1.Y;
    const double det = rx * sy - ry * sx;
    if (det == 0)
        return std::nullopt;
    const double wx = b1.X - a1.X, wy = b1.Y - a1.Y;
    const double t = (wx * sy - wy * sx) / det, u = (wx * ry - wy * rx) / det;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return std::nullopt;
    return DoublePoint(a1.X + t * rx, a1.Y + t * ry);
}

// The points closer than Tolerance to one before them (in this order) left
// out: the crossings a cut at the point tolerance merges.
inline std::vector<TDoublePoint> Merged(const std::vector<TDoublePoint>& points, double tolerance)
{
    std::vector<TDoublePoint> kept;
    for (const TDoublePoint& p : points) {
        bool near = false;
        for (const TDoublePoint& q : kept)
            near = near || std::hypot(p.X - q.X, p.Y - q.Y) < tolerance;
        if (!near)
            kept.push_back(p);
    }
    return kept;
}

// The distance of P from the chain: for every segment the nearest of fine
// samples, narrowed by golden sections between its neighbours.
inline double DistanceToChain(const TDoublePointArr& chain, const TDoublePoint& p)
{
    double best = std::numeric_limits<double>::infinity();
    auto at = [&](size_t k, double t) {
        const TDoublePoint q = ChainPoint(&chain[k], t);
        return std::hypot(q.X - p.X, q.Y - p.Y);
    };
    constexpr int Steps = 400;
    for (size_t k = 0; k + 3 < chain.size(); k += 3) {
        int nearest = 0;
        double d = at(k, 0);
        for (int i = 1; i <= Steps; ++i)
            if (const double e = at(k, double(i) / Steps); e < d) {
                d = e;
                nearest = i;
            }
        double lo = std::max(nearest - 1, 0) / double(Steps),
               hi = std::min(nearest + 1, Steps) / double(Steps);
        for (int i = 0; i < 100; ++i) {
            const double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
            if (at(k, m1) < at(k, m2))
                hi = m2;
            else
                lo = m1;
        }
        best = std::min({best, d, at(k, (lo + hi) / 2)});
    }
    return best;
}

// The length of the chain, each segment by Gauss-Legendre quadrature of its
// speed over 64 parts.
inline double ChainLength(const TDoublePointArr& chain)
{
    static const double nodes[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                    0.9061798459386640};
    static const double weights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                      0.2369268850561891, 0.2369268850561891};
    double total = 0;
    for (size_t k = 0; k + 3 < chain.size(); k += 3) {
        const TDoublePoint* p = &chain[k];
        auto speed = [&](double t) {
            const double u = 1 - t;
            const double dx =
                3 * (u * u * (p[1].X - p[0].X) + 2 * u * t * (p[2].X - p[1].X) + t * t * (p[3].X - p[2].X));
            const double dy =
                3 * (u * u * (p[1].Y - p[0].Y) + 2 * u * t * (p[2].Y - p[1].Y) + t * t * (p[3].Y - p[2].Y));
            return std::hypot(dx, dy);
        };
        constexpr int Parts = 64;
        for (int i = 0; i < Parts; ++i) {
            const double lo = double(i) / Parts, half = 0.5 / Parts;
            for (int j = 0; j < 5; ++j)
                total += weights[j] * half * speed(lo + half + nodes[j] * half);
        }
    }
    return total;
}

} // namespace orvane::test
