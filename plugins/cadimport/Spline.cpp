/*
 * Turns the code and value pairs of splines and leaders into point lists for drawing. ReadProperty
 * gathers control points, fit points and knots; Loaded then takes one of two routes, a cubic
 * B-spline weighed from control points and knots or a curve solved to pass through the fit points.
 * A leader runs the same load and then places an arrow block's insert at its first point. Reading
 * must be finished before Loaded, which works on the gathered lists.
 */
#include "plugins/cadimport/Spline.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Curves.h"
#include "plugins/cadimport/Extrusion.h"
#include "plugins/cadimport/PenLines.h"

#include <algorithm>
#include <cmath>

namespace orvane::cad {

namespace {

constexpr double PiD = 3.14159265358979323846;
// Points one spline makes at most: samples per span shrink to fit.
constexpr int64_t MaxSplineSamples = int64_t(1) << 20;

// The budget is shared between the spans: 100000 spans with 25 segments asked for get 1048576 /
// 100000 = 10 samples each. The result is at least 1, so callers can divide by it.
int SamplesPerSpan(int segments, int64_t spans)
{
    const int64_t fit = spans > 0 ? MaxSplineSamples / spans : MaxSplineSamples;
    return int(std::clamp<int64_t>(std::min<int64_t>(segments, fit), 1, MaxCurveSamples));
}

// The cubic B-spline basis of control point J at T.
double Basis(const std::vector<float>& knots, int j, int k, double t)
{
    // The span is half open, so a knot shared by two spans counts for one of them only. At the
    // very last knot each basis is 0, so Evaluate adds the last control point itself.
    if (k == 0)
        return knots[size_t(j)] <= t && t < knots[size_t(j) + 1] ? 1.0 : 0.0;
    double sum = 0;
    // Repeated knots make this width 0, and the term is left out instead of dividing by it. For K
    // = 3 the indices reach J + 4, which the caller must have filled.
    const double d1 = double(knots[size_t(j + k)]) - knots[size_t(j)];
    if (d1 != 0)
        sum += (t - knots[size_t(j)]) / d1 * Basis(knots, j, k - 1, t);
    const double d2 = double(knots[size_t(j + k + 1)]) - knots[size_t(j + 1)];
    if (d2 != 0)
        sum += (knots[size_t(j + k + 1)] - t) / d2 * Basis(knots, j + 1, k - 1, t);
    return sum;
}

double Dist3(const TPoint& a, const TPoint& b)
{
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y, dz = double(b.Z) - a.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// ---- SPLINE ----

void TSpline::ReadProperty(TConverter& c)
{
    int code = c.Code();
    switch (code) {
    case 10:
        ControlPoints.push_back({float(c.FloatValue()), 0, 0});
        return;
    case 20:
    case 30:
        // A coordinate without its point is ignored.
        if (!ControlPoints.empty())
            (code == 20 ? ControlPoints.back().Y : ControlPoints.back().Z) = float(c.FloatValue());
        return;
    // While there are fewer control points than fit points, a fit point also goes to the parent as
    // code 10. With four control points the first four stay here only and the fifth goes on too. Z
    // is the Elevation held at this moment.
    case 11:
        FitPoints.push_back({float(c.FloatValue()), 0, Elevation});
        if (ControlPoints.size() >= FitPoints.size())
            return;
        code = 10;
        break;
    case 21:
        if (FitPoints.empty())
            return;
        FitPoints.back().Y = float(c.FloatValue());
        if (ControlPoints.size() >= FitPoints.size())
            return;
        code = 20;
        break;
    case 40:
        Knots.push_back(float(c.FloatValue()));
        return;
    case 42:
        return;
    default:
        break;
    }
    // The parent takes the code from the converter, so the changed one is put there for this call
    // and the real one restored after it.
    const int saved = c.Pairs.Code;
    c.Pairs.Code = code;
    TLWPolyline::ReadProperty(c);
    c.Pairs.Code = saved;
}

// Interpolation must fill the vertices before TPolyline::Loaded, and the pattern must be scaled
// before Evaluate cuts dashes with it. Evaluate returns by itself when fit points outnumber
// control points, so the two routes do not mix.
void TSpline::Loaded(TConverter& c)
{
    Segments = c.SplineSegments;
    // A spline given by its fit points alone is the curve through them, not
    // the straight segments between them its vertices would make.
    if (FitMode || (ControlPoints.size() < FitPoints.size() && FitPoints.size() >= 2)) {
        // A second load (new segment counts) starts from the fit points.
        UnshareVertices();
        InterpolateFitPoints();
    }
    PenLine->ExtrusionDir = {0, 0, 1};
    TPolyline::Loaded(c);
    PenLine->ScalePattern(c, LineTypeScale);
    if (!FitMode)
        Evaluate();
    // A spline of control points alone has no vertices to give it a box:
    // its box is its curve's, so that it is drawn and counted in the
    // drawing's extents.
    if (Box == EmptyBox()) {
        const std::vector<TPoint>& curve = PolyPointList();
        for (const TPoint& p : curve)
            ExpandBox(Box, p);
        if (!curve.empty())
            PenLine->InflateByWeight(Box);
    }
}

void TSpline::Evaluate()
{
    const int count = ControlCount();
    // Knots without a control point describe no curve.
    if (count < FitCount() || Knots.empty() || count == 0)
        return;
    Points.clear();
    // D is the share of a span between two samples: 25 segments give 0.04. With fewer than two fit
    // points, a fourth and fifth control point equal in X and Y force 100 steps per span.
    double d = 1.0 / std::max(1, SamplesPerSpan(Segments, count));
    if (FitCount() < 2 && count > 4 && ControlPoints[3].X == ControlPoints[4].X &&
        ControlPoints[3].Y == ControlPoints[4].Y)
        d = 0.01;
    // Basis reads up to index count + 3, so four control points need eight knots. Spans between
    // the repeated last values have no length and add no samples.
    while (Knots.size() < size_t(count) + 4)
        Knots.push_back(Knots.back());
    std::vector<TPoint> curve;
    // Both end points are added outright. With fewer than four control points the loop does not
    // run, and the curve is the straight line from the first to the last.
    curve.push_back(ControlPoints[0]);
    const int steps = int(std::lround(1 / d));
    for (int i = 3; i < count; ++i) {
        const double k0 = Knots[size_t(i)], k1 = Knots[size_t(i) + 1];
        const double step = std::fabs(k1 - k0) * d;
        double t = k0;
        // A span whose knots are too close for the step to move T ends after
        // its samples, as every other span does.
        for (int n = 0; t < k1 && n <= steps; ++n) {
            double x = 0, y = 0, z = 0;
            for (int j = i - 3; j <= i; ++j) {
                const double b = Basis(Knots, j, 3, t);
                x += b * ControlPoints[size_t(j)].X;
                y += b * ControlPoints[size_t(j)].Y;
                z += b * ControlPoints[size_t(j)].Z;
            }
            curve.push_back(MakePoint3D(x, y, z));
            t += step;
        }
    }
    curve.push_back(ControlPoints[size_t(count) - 1]);
    TLines* lines = PenLine->Lines;
    if (lines->IsSolid())
        Points = std::move(curve);
    else
        Points.SetPathDashes(*lines, std::move(curve), Closed, true);
}

// Solves a cubic spline whose parameter runs 0 to 1 between neighbouring fit points. The unknowns
// M are the second derivatives at the fit points, found for each axis by a forward and a backward
// pass over a tridiagonal system. M is 0 at an end without a tangent, so two fit points without
// tangents give a straight line.
void TSpline::InterpolateFitPoints()
{
    const size_t count = FitPoints.size();
    if (count < 2)
        return;
    VertexPoints.clear();
    VertexData.clear();
    // Only the XY length is brought to 1 and Z is left unscaled. A zero vector stays zero, which
    // below means that no tangent is set.
    const auto unitXY = [](TPoint t) {
        const double len = std::hypot(double(t.X), double(t.Y));
        if (len != 0) {
            t.X = float(t.X / len);
            t.Y = float(t.Y / len);
        }
        return t;
    };
    const TPoint startT = unitXY(StartTangent), endT = unitXY(EndTangent);
    const bool hasStart = startT != TPoint{}, hasEnd = endT != TPoint{};
    const size_t n = count - 1;
    const double firstChord = Dist3(FitPoints[0], FitPoints[1]);
    const double lastChord = Dist3(FitPoints[n - 1], FitPoints[n]);
    std::vector<double> M[3];
    for (int axis = 0; axis < 3; ++axis) {
        const auto P = [&](size_t k) -> double {
            const TPoint& p = FitPoints[k];
            return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
        };
        const double ts = axis == 0 ? startT.X : axis == 1 ? startT.Y : startT.Z;
        const double te = axis == 0 ? endT.X : axis == 1 ? endT.Y : endT.Z;
        // M[k] = K[k] * M[k+1] + L[k], from the first row on.
        std::vector<double> K(count, 0), L(count, 0), m(count, 0);
        // The start slope (P1 - P0) - M0 / 3 - M1 / 6 is set equal to the tangent times the first
        // chord, which gives M0 = -0.5 * M1 + L[0].
        if (hasStart) {
            K[0] = -0.5;
            L[0] = 3 * ((P(1) - P(0)) - ts * firstChord);
        }
        // Slopes must agree at each inner point: M[k-1] / 6 + 2 * M[k] / 3 + M[k+1] / 6 = D. Axis
        // values 0, 1, 0 without tangents give D = -2, a denominator of 2/3 and M[1] = -3.
        for (size_t k = 1; k < n; ++k) {
            const double D = (P(k + 1) - P(k)) - (P(k) - P(k - 1));
            const double denom = K[k - 1] / 6 + 2.0 / 3;
            K[k] = -(1.0 / 6) / denom;
            L[k] = (D - L[k - 1] / 6) / denom;
        }
        if (hasEnd)
            m[n] = (te * lastChord - (P(n) - P(n - 1)) - L[n - 1] / 6) / (K[n - 1] / 6 + 1.0 / 3);
        for (size_t k = n; k-- > 0;)
            m[k] = K[k] * m[k + 1] + L[k];
        M[axis] = std::move(m);
    }
    const int per = SamplesPerSpan(Segments, int64_t(n));
    VertexPoints.reserve(n * size_t(per + 1));
    for (size_t k = 0; k < n; ++k) {
        // Both ends of a span are sampled, so inner fit points appear twice. For the values 0, 1,
        // 0 the middle of the first span is 0.6875, where a straight line has 0.5.
        for (int j = 0; j <= per; ++j) {
            const double u = double(j) / per, v = 1 - u;
            double xyz[3];
            for (int axis = 0; axis < 3; ++axis) {
                const TPoint& a = FitPoints[k];
                const TPoint& b = FitPoints[k + 1];
                const double pk = axis == 0 ? a.X : axis == 1 ? a.Y : a.Z;
                const double pk1 = axis == 0 ? b.X : axis == 1 ? b.Y : b.Z;
                const double mk = M[axis][k], mk1 = M[axis][k + 1];
                xyz[axis] = pk + (v * v * v * mk + u * u * u * mk1) / 6 + u * ((mk - mk1) / 6 + (pk1 - pk)) - mk / 6;
            }
            VertexPoints.push_back(MakePoint3D(xyz[0], xyz[1], xyz[2]));
        }
    }
}

// ---- LEADER ----

TLeader::TLeader() : Arrow(std::make_unique<TInsert>()) {}

TLeader::~TLeader() = default;

void TLeader::ReadProperty(TConverter& c)
{
    int code = c.Code();
    switch (code) {
    case 3:
        StyleName = std::string(c.Value());
        return;
    // Under code 40 TSpline would take the value for a knot, so both codes go on as 18.
    case 40:
    case 41:
        code = 18;
        break;
    case 71:
        HasArrow = c.IntValue() != 0;
        return;
    case 72:
        SplinePath = c.IntValue() == 1;
        return;
    case 211:
        Arrow->SetRotation(float(std::acos(std::clamp(c.FloatValue(), -1.0, 1.0)) * 180 / PiD));
        return;
    case 1005:
        ArrowBlockName = std::string(c.Value());
        return;
    // The integer is the key of the 1040 that follows: 41 and then -2.5 sets ArrowSize to 2.5.
    case 1070:
        LastXDataInt = c.IntValue();
        return;
    case 1040:
        if (LastXDataInt == 40)
            DimScale = float(std::fabs(c.FloatValue()));
        else if (LastXDataInt == 41)
            ArrowSize = float(std::fabs(c.FloatValue()));
        return;
    default:
        break;
    }
    const int saved = c.Pairs.Code;
    c.Pairs.Code = code;
    TSpline::ReadProperty(c);
    c.Pairs.Code = saved;
}

void TLeader::Loaded(TConverter& c)
{
    if (ControlCount() <= 1) {
        TSpline::Loaded(c);
        return;
    }
    FirstPoint = ControlPoints.front();
    LastPoint = ControlPoints.back();
    const TPoint p0 = ControlPoints[0], p1 = ControlPoints[1];
    const double len = Dist3(p0, p1);
    // The arrow points from the second control point to the first. acos gives 0 to 180 only, so Y
    // decides the sign: points (0, 0) and (0, 5) give 90, turned to -90.
    double angle = len == 0 ? 0 : std::acos(std::clamp((double(p0.X) - p1.X) / len, -1.0, 1.0)) * 180 / PiD;
    if (p0.Y < p1.Y)
        angle = -angle;
    ArrowAngle = float(angle);
    if (SplinePath) {
        // Knots are running chord lengths padded to count + 4: chords 1, 2 and 3 give 0, 0, 1, 3,
        // 6, 6, 6, 6. Assigning the list afresh keeps a second load from growing it.
        Knots = {0, 0};
        double total = 0;
        for (size_t i = 1; i < ControlPoints.size(); ++i) {
            total += Dist3(ControlPoints[i - 1], ControlPoints[i]);
            Knots.push_back(float(total));
        }
        for (int i = 0; i < 3; ++i)
            Knots.push_back(float(total));
    }
    TSpline::Loaded(c);
    MakeArrow(c);
}

void TLeader::MakeArrow(TConverter& c)
{
    Arrow->Layer = Layer;
    if (!HasArrow)
        return;
    if (ArrowSize == 0)
        ArrowSize = float(StrToFloatDefault(c.FindHeaderVar("$DIMASZ", 40), 1.0L));
    if (DimScale == 0)
        DimScale = float(StrToFloatDefault(c.FindHeaderVar("$DIMSCALE", 40), 1.0L));
    // The leader's own arrow block is tried first, then the shared one an earlier leader made, and
    // only then is a new one built.
    if (!Arrow->Block) {
        const auto byOwner = [&](const std::string& owner) -> TBlock* {
            for (TEntity* e : c.BlocksSection()->Children)
                if (auto* block = dynamic_cast<TBlock*>(e); block && block->OwnerName == owner)
                    return block;
            return nullptr;
        };
        const std::string shared = UpperAscii("#NewBlockID");
        TBlock* block = byOwner(UpperAscii(ArrowBlockName));
        if (!block)
            block = byOwner(shared);
        if (!block) {
            // A triangle one unit long with its tip at the origin, so the insert's scale is the
            // arrow's length and the tip lands on FirstPoint.
            auto* solid = new TSolid;
            solid->Point1 = MakePoint(-1, 1.0f / 6, 0);
            solid->Point2 = MakePoint(0, 0, 0);
            solid->Point3 = MakePoint(-1, 1.0f / 6, 0);
            solid->Point4 = MakePoint(-1, -1.0f / 6, 0);
            solid->Pen.Color = PenLine->Pen.Color;
            solid->Layer = Layer;
            block = new TBlock;
            block->BlockName = "Filled_arrow_for_leader";
            block->Layer = Layer;
            block->OwnerName = shared;
            if (c.OnCreate) {
                // Nothing owns the solid or the block yet, so a throwing callback would leak both.
                try {
                    c.OnCreate(c, *solid);
                } catch (...) {
                    delete solid;
                    delete block;
                    throw;
                }
            }
            block->AddEntity(solid);
            solid->Loaded(c);
            block->Loaded(c);
            c.BlocksSection()->AddEntity(block);
        }
        Arrow->Block = block;
    }
    const float s = DimScale * ArrowSize;
    Arrow->SetRotation(ArrowAngle);
    Arrow->Scale = {s, s, s};
    Arrow->InsertColor = PenLine->Pen.Color;
    Arrow->Point = FirstPoint;
    Arrow->Loaded(c);
}

void TLeader::Iterate(TConverter& c, TEntityProc proc, void* userData)
{
    TEntity::Iterate(c, proc, userData);
    const bool expand = c.ExpandInserts;
    // Expansion is forced for the arrow alone, and the caller's setting is put back even when the
    // walk throws.
    c.ExpandInserts = true;
    try {
        Arrow->Iterate(c, proc, userData);
    } catch (...) {
        c.ExpandInserts = expand;
        throw;
    }
    c.ExpandInserts = expand;
}

} // namespace orvane::cad
