#include "geometry/EllipseArcs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace orvane {

using std::numbers::pi;

namespace {

// The highest index that exists in Points, at most High.
int LastIndex(const T2DPointArray& points, int high)
{
    return std::min<int64_t>(high, static_cast<int64_t>(points.size()) - 1);
}

} // namespace

double NormalizeAngle(double a)
{
    // An infinite angle has no direction (modf would call it 0).
    if (!std::isfinite(a))
        return std::numeric_limits<double>::quiet_NaN();
    double whole;
    double f = std::modf(a / (2 * pi), &whole);
    if (f < -0.5)
        f += 1;
    else if (f >= 0.5)
        f -= 1;
    return f * 2 * pi;
}

double PositiveAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    double r = std::fmod(a, 2 * pi);
    if (r < 0)
        r += 2 * pi;
    // A tiny negative remainder lifted by 2 pi rounds up to 2 pi itself.
    return r < 2 * pi ? r : 0;
}

void RotatePoints2D(T2DPointArray& points, int high, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const int last = LastIndex(points, high);
    for (int i = 0; i <= last; ++i) {
        const T2DPoint p = points[i];
        points[i] = {p.X * c - p.Y * s, p.X * s + p.Y * c};
    }
}

void ScalePoints2D(T2DPointArray& points, int high, double sx, double sy)
{
    const int last = LastIndex(points, high);
    for (int i = 0; i <= last; ++i) {
        points[i].X *= sx;
        points[i].Y *= sy;
    }
}

void TranslatePoints2D(T2DPointArray& points, int high, double dx, double dy)
{
    const int last = LastIndex(points, high);
    for (int i = 0; i <= last; ++i) {
        points[i].X += dx;
        points[i].Y += dy;
    }
}

namespace {

// Half the counter-clockwise sweep from A (StartAngle normalised) in
// (0, pi], and the segments of at most 90 degrees it takes.
bool UnitArcHalfSweep(double startAngle, double endAngle, double& a, double& g, int& n)
{
    a = NormalizeAngle(startAngle);
    double b = NormalizeAngle(endAngle);
    if (a == b)
        b += 2 * pi;
    g = (b - a) / 2;
    if (g < 0)
        g += pi;
    n = std::clamp(Trunc(std::ceil(g * 4 / pi)), 1, 4);
    // Also refuses NaN angles.
    return g / n >= 1e-12;
}

} // namespace

bool UnitArcSweep(double startAngle, double endAngle, double& from, double& sweep)
{
    double g = 0;
    int n = 1;
    if (!UnitArcHalfSweep(startAngle, endAngle, from, g, n))
        return false;
    sweep = 2 * g;
    return true;
}

double EllipseParameterAngle(double polar, double rx, double ry)
{
    return std::atan2(std::sin(polar) * rx, std::cos(polar) * ry);
}

void UnitArcToBezier(T2DPointArray& points, double startAngle, double endAngle)
{
    double a = 0, g = 0;
    int n = 1;
    if (!UnitArcHalfSweep(startAngle, endAngle, a, g, n))
        return;
    const double h = g / n;
    points.assign(3 * size_t(n) + 1, T2DPoint{});
    const double c = std::cos(h);
    const double s = std::sin(h);
    const double k = 4 * (1 - c) / (3 * s);
    for (int i = 0; i < n; ++i) {
        T2DPointArray seg = {
            {c, -s},
            {c + k * s, -s + k * c},
            {c + k * s, s - k * c},
            {c, s},
        };
        RotatePoints2D(seg, 3, a + (2 * i + 1) * h);
        std::copy(seg.begin(), seg.end(), points.begin() + 3 * i);
    }
}

void EllipseArcToBezier(T2DPointArray& points, double cx, double cy, double rx, double ry, double rotation,
                        double startAngle, double endAngle)
{
    if (rx != ry) {
        // Polar angles seen from the centre become the ellipse's parameter angles.
        startAngle = EllipseParameterAngle(startAngle, rx, ry);
        endAngle = EllipseParameterAngle(endAngle, rx, ry);
    }
    // Built apart so that an arc too small to draw leaves Points as it was
    // instead of transforming its old contents again.
    T2DPointArray chain;
    UnitArcToBezier(chain, startAngle, endAngle);
    if (chain.empty())
        return;
    const int high = static_cast<int>(chain.size()) - 1;
    ScalePoints2D(chain, high, rx, ry);
    RotatePoints2D(chain, high, rotation);
    TranslatePoints2D(chain, high, cx, cy);
    points = std::move(chain);
}

void CircleArcToBezier(T2DPointArray& points, double cx, double cy, double r, double startAngle, double endAngle)
{
    T2DPointArray chain;
    UnitArcToBezier(chain, startAngle, endAngle);
    if (chain.empty())
        return;
    const int high = static_cast<int>(chain.size()) - 1;
    ScalePoints2D(chain, high, r, r);
    TranslatePoints2D(chain, high, cx, cy);
    points = std::move(chain);
}

} // namespace orvane
