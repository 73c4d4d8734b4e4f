/*
 * Builds the axes that an entity's normal stands for and carries points between those axes and the
 * world. ArbitraryAxes is the root: the point conversions and both matrices take their axes from
 * it, directly or through WorldRows, so a change there moves them all together. Nothing is kept
 * between calls. A normal of zero length ends in the EFloatError that Normalize raises.
 */
#include "plugins/cadimport/Extrusion.h"

#include <cmath>

namespace orvane::cad {

namespace {

struct TLongPoint {
    long double X, Y, Z;
};

TLongPoint Long(const TPoint& p) { return {p.X, p.Y, p.Z}; }

long double Dot(const TLongPoint& a, const TPoint& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// The world axes projected on the object's axes, each normalised: rows of
// the object-to-world mapping. For the orthonormal axes of ArbitraryAxes
// they are the axes' components.
TAxes WorldRows(const TPoint& normal)
{
    const TAxes a = ArbitraryAxes(normal);
    const TPoint wx = Normalize(MakePoint(a.Ax.X, a.Ay.X, a.Az.X));
    const TPoint wy = Normalize(MakePoint(a.Ax.Y, a.Ay.Y, a.Az.Y));
    const TPoint wz = Normalize(MakePoint(a.Ax.Z, a.Ay.Z, a.Az.Z));
    return {wx, wy, wz};
}

} // namespace

TPoint CrossProduct(const TPoint& a, const TPoint& b)
{
    const TLongPoint x = Long(a), y = Long(b);
    return MakePoint3D(x.Y * y.Z - x.Z * y.Y, x.Z * y.X - x.X * y.Z, x.X * y.Y - x.Y * y.X);
}

TPoint Normalize(const TPoint& v)
{
    const TLongPoint l = Long(v);
    const long double len = std::sqrt(l.X * l.X + l.Y * l.Y + l.Z * l.Z);
    // A NaN or infinite component gives a length that is not finite and raises the same error as a
    // zero vector.
    if (len == 0 || !std::isfinite(len))
        throw EFloatError(SFloatZeroDivide);
    return MakePoint3D(l.X / len, l.Y / len, l.Z / len);
}

TAxes ArbitraryAxes(const TPoint& normal)
{
    constexpr float limit = 1.0f / 64;
    // For (0, 0, 1) world Y is taken and Ax comes out as (1, 0, 0). World Z would be parallel to
    // that normal, and Normalize would refuse the zero cross product.
    const TPoint w = (std::fabs(normal.X) >= limit || std::fabs(normal.Y) >= limit)
                         ? MakePoint(0, 0, 1)
                         : MakePoint(0, 1, 0);
    TAxes axes;
    axes.Az = Normalize(normal);
    axes.Ax = Normalize(CrossProduct(w, normal));
    axes.Ay = Normalize(CrossProduct(normal, axes.Ax));
    return axes;
}

void WCSToOCS(TPoint& p, const TPoint& normal)
{
    // With normal (0, 0, -1) the axes are (-1, 0, 0), (0, 1, 0) and (0, 0, -1), so (2, 3, 5)
    // becomes (-2, 3, -5).
    const TAxes a = ArbitraryAxes(normal);
    const TLongPoint l = Long(p);
    p = MakePoint3D(Dot(l, a.Ax), Dot(l, a.Ay), Dot(l, a.Az));
}

void OCSToWCS(TPoint& p, const TPoint& normal)
{
    const TAxes r = WorldRows(normal);
    const TLongPoint l = Long(p);
    p = MakePoint3D(Dot(l, r.Ax), Dot(l, r.Ay), Dot(l, r.Az));
}

TMatrix ExtrusionMatrix(const TPoint& normal, long double angleDeg)
{
    const TAxes r = WorldRows(normal);
    // Row i of the axes matrix is the object's axis i: the columns of the
    // world rows.
    TMatrix axes{r.Ax.X, r.Ay.X, r.Az.X, r.Ax.Y, r.Ay.Y, r.Az.Y, r.Ax.Z, r.Ay.Z, r.Az.Z, 0, 0, 0};
    const long double a = DegToRad(angleDeg);
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const TMatrix rot{c, s, 0, -s, c, 0, 0, 0, 1, 0, 0, 0};
    // The rotation is the left factor because it has to act first, in the object's own plane.
    return MultiplyMatrix(rot, axes);
}

TPoint RotateAroundAxis(const TPoint& p, const TPoint& axis, long double angleRad)
{
    TLongPoint u = Long(axis);
    const long double len2 = u.X * u.X + u.Y * u.Y + u.Z * u.Z;
    // A zero axis returns the point unchanged here, where Normalize would raise an error.
    if (std::fabs(angleRad) < 1e-6L || len2 == 0)
        return p;
    if (len2 != 1) {
        const long double len = std::sqrt(len2);
        u = {u.X / len, u.Y / len, u.Z / len};
    }
    const long double c = std::cos(angleRad), s = std::sin(angleRad), t = 1 - c;
    const long double x = u.X, y = u.Y, z = u.Z;
    const TLongPoint q = Long(p);
    // A quarter turn of (1, 0, 0) about Z has c = 0, s = 1, t = 1 and gives (0, 1, 0).
    return MakePoint3D(q.X * (c + x * x * t) + q.Y * (x * y * t - z * s) + q.Z * (x * z * t + y * s),
                       q.X * (x * y * t + z * s) + q.Y * (c + y * y * t) + q.Z * (y * z * t - x * s),
                       q.X * (x * z * t - y * s) + q.Y * (y * z * t + x * s) + q.Z * (c + z * z * t));
}

TMatrix ViewMatrix(const TPoint& direction, long double twistDeg)
{
    const TAxes a = ArbitraryAxes(direction);
    const long double twist = -DegToRad(twistDeg);
    const TPoint ax = RotateAroundAxis(a.Ax, a.Az, twist);
    const TPoint ay = RotateAroundAxis(a.Ay, a.Az, twist);
    // The axes stand in the columns, the transpose of the layout in ExtrusionMatrix, because this
    // matrix leads from the world to the axes.
    return {ax.X, ay.X, a.Az.X, ax.Y, ay.Y, a.Az.Y, ax.Z, ay.Z, a.Az.Z, 0, 0, 0};
}

} // namespace orvane::cad
