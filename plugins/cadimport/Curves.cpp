/*
 * Turns circles, arcs and ellipses into polyline points and, where possible, into a compact arc
 * description. TCircle::Loaded does the sampling for all three: PrepareSampling first normalises
 * the fields, then GetArcParams supplies radii, angles and axis direction, each class building on
 * the result of its base. MakeArcDescription relies on the sampled points for the curve's ends, so
 * it needs Loaded to have run.
 */
#include "plugins/cadimport/Curves.h"

#include "plugins/cadimport/Converter.h"
#include "platform/Round.h"

#include <cmath>
#include <typeinfo>

namespace orvane::cad {

namespace {

constexpr double PiD = 3.14159265358979323846;

double AngleAround(const TPoint& centre, const TPoint& p)
{
    double a = std::atan2(double(p.Y) - centre.Y, double(p.X) - centre.X);
    if (a < 0)
        a += 2 * PiD;
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi; returning 0 keeps the
    // result below a full turn.
    return a >= 2 * PiD ? 0 : a;
}

} // namespace

double ReduceDegrees(double angle)
{
    if (!std::isfinite(angle))
        return 0;
    // fmod by 720 is exact and keeps the parity that decides a half turn's
    // rounding, so huge angles cost nothing and lose nothing.
    const double a = std::fmod(angle, 720.0);
    // The result lies between -180 and 180: 270 gives -90. Halves round to the even turn, so 180
    // stays 180 while 540 becomes -180.
    return a - 360 * std::nearbyint(a / 360);
}

// ---- CIRCLE ----

void TCircle::ReadProperty(TConverter& c)
{
    if (c.Code() == 40)
        Radius = float(c.FloatValue());
    else
        PenLine->ReadProperty(c);
}

TArcParams TCircle::GetArcParams() const
{
    TArcParams p;
    p.RadiusX = p.RadiusY = Radius;
    return p;
}

void TCircle::Loaded(TConverter& c)
{
    Segments = c.CircleSegments;
    FSharedCount = -1;
    VertexPoints.clear();
    VertexData.clear();
    Closed = IsClosedCurve();
    // Must precede GetArcParams, because an ellipse gets its radius and its final angles here.
    PrepareSampling();
    const TArcParams a = GetArcParams();
    const double s = DegToRad(a.StartAngle), e = DegToRad(a.EndAngle);
    // Segments counts the samples of a half turn: with 16, a full circle gets 32 and a quarter arc
    // 8. At least 3 are made, which also keeps n - 1 from being zero.
    int n = RoundTo<int>((e - s) / PiD * Segments);
    n = std::min(std::max(n, 3), MaxCurveSamples);
    const TPoint centre = GetCenter();
    // Room for the closing point too: the samples become the drawn points.
    VertexPoints.reserve(size_t(n) + (Closed ? 1 : 0));
    for (int k = 0; k < n; ++k) {
        // Dividing by n - 1 puts the first sample on the start angle and the last on the end
        // angle.
        const double t = s + k * (e - s) / (n - 1);
        const double x = std::cos(t) * a.RadiusX, y = std::sin(t) * a.RadiusY;
        VertexPoints.push_back(MakePoint3D(centre.X + x * a.AxisCos - y * a.AxisSin,
                                           centre.Y + x * a.AxisSin + y * a.AxisCos, centre.Z));
    }
    HasGeometry = true;
    TPolyline::Loaded(c);
    ShareVertices();
}

void TCircle::MakeArcDescription(TDrawParams& params, TArcDescription& d) const
{
    // Valid is set only after the last early return, so callers must check it before using the
    // other fields.
    d = TArcDescription();
    if (PenLine->ExtrusionDir != TPoint{0, 0, 1})
        return;
    const TPoint c = GetCenter();
    const auto widen = [&](double dx, double dy) {
        ExpandBox(d.Bounds, TransformPoint(MakePoint3D(c.X + dx, c.Y + dy, c.Z), params.Matrix));
    };
    if (const auto* ellipse = dynamic_cast<const TEllipse*>(this)) {
        const TPoint m = ellipse->MajorAxis;
        // Only an ellipse with its major axis along X or Y is described. For axis (4, 0) and ratio
        // 0.5 the four points are (4, 0), (-4, 0), (0, 2) and (0, -2).
        if (m.X != 0 && m.Y != 0)
            return;
        const double r = ellipse->Ratio;
        widen(m.X, m.Y);
        widen(-m.X, -m.Y);
        widen(r * m.Y, r * m.X);
        widen(-r * m.Y, -r * m.X);
    } else {
        widen(Radius, 0);
        widen(-double(Radius), 0);
        widen(0, Radius);
        widen(0, -double(Radius));
    }
    const std::vector<TPoint>& poly = PolyPointList();
    if (poly.empty())
        return;
    d.EndPoint = TransformPoint(poly.back(), params.Matrix);
    d.StartPoint = TransformPoint(poly.front(), params.Matrix);
    ComputeMatrixScale(params);
    if (params.ScaleX == 0)
        return;
    // The extrusion is known to be (0, 0, 1) here, so the ends are swapped just when ScaleX is
    // negative.
    if ((PenLine->ExtrusionDir.Z >= 0) != (params.ScaleX >= 0))
        std::swap(d.StartPoint, d.EndPoint);
    d.Center = TransformPoint(c, params.Matrix);
    d.RadiusX = std::fabs(double(d.Bounds.Right) - d.Bounds.Left) / 2;
    d.RadiusY = std::fabs(double(d.Bounds.Top) - d.Bounds.Bottom) / 2;
    d.StartAngleRad = AngleAround(d.Center, d.StartPoint);
    d.EndAngleRad = AngleAround(d.Center, d.EndPoint);
    d.Valid = true;
}

// ---- ARC ----

void TArc::ReadProperty(TConverter& c)
{
    if (c.Code() == 50)
        StartAngle = float(c.FloatValue());
    else if (c.Code() == 51)
        EndAngle = float(c.FloatValue());
    else
        TCircle::ReadProperty(c);
}

TArcParams TArc::GetArcParams() const
{
    TArcParams p = TCircle::GetArcParams();
    p.StartAngle = ReduceDegrees(StartAngle);
    p.EndAngle = ReduceDegrees(EndAngle);
    // Keeps the sweep positive: 350 to 10 reduces to -10 and 10, a sweep of 20, while equal angles
    // become a full turn.
    if (p.EndAngle <= p.StartAngle)
        p.EndAngle += 360;
    return p;
}

// ---- ELLIPSE ----

void TEllipse::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 11:
        MajorAxis.X = float(c.FloatValue());
        break;
    case 21:
        MajorAxis.Y = float(c.FloatValue());
        break;
    case 31:
        MajorAxis.Z = float(c.FloatValue());
        break;
    case 40:
        Ratio = float(c.FloatValue());
        break;
    case 41:
        // Parameters beyond two turns are taken modulo two turns, which
        // changes no point and keeps the degrees within a float.
        StartAngle = float(std::fmod(c.FloatValue(), 4 * PiD) * 180 / PiD);
        break;
    case 42:
        EndAngle = float(std::fmod(c.FloatValue(), 4 * PiD) * 180 / PiD);
        break;
    // Swallowed here, since TArc would otherwise overwrite the angles taken from codes 41 and 42.
    case 50:
    case 51:
        break;
    default:
        TArc::ReadProperty(c);
        break;
    }
}

void TEllipse::PrepareSampling()
{
    TPoint& extrusion = PenLine->ExtrusionDir;
    // A downward extrusion mirrors the angles: 30 to 120 becomes -120 to -30, the same sweep.
    // Turning Z positive keeps a repeated Loaded, as after SetCircleSegments, from mirroring them
    // again.
    if (extrusion.Z < 0) {
        const float start = StartAngle;
        StartAngle = -EndAngle;
        EndAngle = -start;
        extrusion.Z = -extrusion.Z;
    }
    Radius = float(std::hypot(double(MajorAxis.X), double(MajorAxis.Y)));
    AxisAngle = float(std::atan2(double(MajorAxis.Y), double(MajorAxis.X)));
}

TArcParams TEllipse::GetArcParams() const
{
    TArcParams p = TArc::GetArcParams();
    p.RadiusY = p.RadiusX * Ratio;
    // A major axis of no length in the plane has no direction to divide out, so a fixed one is
    // used. Otherwise (3, 4) has radius 5 and gives cosine 0.6 and sine 0.8.
    if (std::fabs(Radius) <= 1e-10) {
        p.AxisCos = 0;
        p.AxisSin = 1;
    } else {
        p.AxisCos = MajorAxis.X / double(Radius);
        p.AxisSin = MajorAxis.Y / double(Radius);
    }
    return p;
}

} // namespace orvane::cad
