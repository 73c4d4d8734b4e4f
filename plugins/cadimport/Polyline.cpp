#include "plugins/cadimport/Polyline.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Extrusion.h"

#include <cmath>
#include <typeinfo>

namespace orvane::cad {

namespace {

const TPoint DefaultExtrusion{0, 0, 1};
constexpr int BulgeSteps = 16;
constexpr double TwoPi = 2 * 3.14159265358979323846;

double AngleFrom(double cx, double cy, const TPoint& p)
{
    double a = std::atan2(double(p.Y) - cy, double(p.X) - cx);
    if (a < 0)
        a += TwoPi;
    if (a >= TwoPi)
        a -= TwoPi;
    return a;
}

} // namespace

TBulgeArc BulgeArc(const TPoint& P, const TPoint& Q, double b)
{
    const double mx = (double(P.X) + Q.X) / 2, my = (double(P.Y) + Q.Y) / 2;
    const double l = (1 - b * b) / (2 * b);
    TBulgeArc a;
    a.CX = mx + (P.Y - my) * l;
    a.CY = my - (P.X - mx) * l;
    a.Start = AngleFrom(a.CX, a.CY, P);
    a.End = AngleFrom(a.CX, a.CY, Q);
    a.Radius = std::hypot(mx - (P.Y - my) * b - a.CX, my + b * (P.X - mx) - a.CY);
    if (b > 0 && a.End < a.Start)
        a.Start -= TwoPi;
    if (b < 0 && a.Start < a.End)
        a.End -= TwoPi;
    return a;
}

void TVertex::ReadProperty(TConverter& c)
{
    TCustomVertex::ReadProperty(c);
    switch (c.Code()) {
    case 40:
        StartWidth = float(c.FloatValue());
        break;
    case 41:
        EndWidth = float(c.FloatValue());
        break;
    case 42:
        Bulge = float(c.FloatValue());
        break;
    case 70:
        VertexFlags = c.IntValue();
        break;
    case 71:
    case 72:
    case 73:
    case 74:
        FaceIndex[c.Code() - 71] = c.IntValue();
        break;
    default:
        break;
    }
}

// ---- POLYLINE ----

TPolyline::TPolyline() : PenLine(std::make_unique<TPenLine>()) {}

void TPolyline::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 40:
    case 41:
        break;
    case 43:
        ConstantWidth = float(c.FloatValue());
        if (ConstantWidth < 1e-6f)
            ConstantWidth = 0;
        break;
    case 48:
        LineTypeScale = float(c.FloatValue());
        PenLine->LineTypeScale = LineTypeScale;
        break;
    case 70:
        PolyFlags = c.IntValue();
        Closed = (PolyFlags & 1) != 0;
        break;
    case 71:
        if (MeshM == 0)
            MeshM = c.IntValue();
        break;
    case 72:
        if (MeshN == 0)
            MeshN = c.IntValue();
        break;
    case 73:
        MeshM = c.IntValue();
        break;
    case 74:
        MeshN = c.IntValue();
        break;
    default:
        PenLine->ReadProperty(c);
        break;
    }
}

bool TPolyline::AddEntity(TEntity* entity)
{
    if (typeid(*entity) != typeid(TVertex))
        return false;
    const TPoint& p = static_cast<TVertex*>(entity)->Point;
    HasGeometry = HasGeometry || p.X != 0 || p.Y != 0 || p.Z != 0;
    Children.push_back(entity);
    return true;
}

void TPolyline::ReadChildren(TConverter& c)
{
    for (;;) {
        const std::string_view name = c.Value();
        const bool vertex = name == "VERTEX";
        if (!vertex && name != "SEQEND")
            return;
        TEntity* child = c.CreateEntity(name);
        ReadChild(c, child);
        if (!vertex)
            return;
    }
}

bool TPolyline::IsMesh() const
{
    return MeshM > 1 && MeshN > 1 && int64_t(Children.size()) - (Closed ? 1 : 0) == int64_t(MeshM) * MeshN;
}

bool TPolyline::IsPolyface() const
{
    return PolyFlags == 64 && MeshM > 1 && MeshN > 0;
}

void TPolyline::Loaded(TConverter& c)
{
    Converter = &c;
    Box = EmptyBox();
    if (Handle == -1) {
        Handle = PenLine->Handle;
        PaperSpace = PenLine->PaperSpace;
    }
    PenLine->Layer = PenLine->Layer ? PenLine->Layer : Layer;
    PenLine->ResolveLineType();
    if (Children.empty())
        return;
    if (Children.back()->TextEnd != NoTextPos)
        TextEnd = Children.back()->TextEnd;
    ApplyWidths();
    InsertBulges();
    ApplyThickness();
    if (!Layer)
        Layer = PenLine->Layer;
    if (!Layer)
        Layer = c.GetLayer("0");
    if (PenLine->ExtrusionDir != DefaultExtrusion) {
        for (TEntity* v : Children)
            OCSToWCS(static_cast<TVertex*>(v)->Point, PenLine->ExtrusionDir);
    }
    HasGeometry = false;
    for (TEntity* v : Children) {
        const TPoint& p = static_cast<TVertex*>(v)->Point;
        if (p.X != 0 || p.Y != 0 || p.Z != 0) {
            HasGeometry = true;
            break;
        }
    }
    ComputeBox();
    PenLine->InflateByWeight(Box);
    if (ConstantWidth != 0) {
        const float half = ConstantWidth / 2;
        Box.Left -= half;
        Box.Right += half;
        Box.Bottom -= half;
        Box.Top += half;
    }
    if (!HasGeometry)
        Box = EmptyBox();
    PenLine->ScalePattern(c, LineTypeScale);
    BuildPointLists();
}

void TPolyline::ApplyWidths()
{
    const TVertex* first = Vertex(0);
    if (!(first->StartWidth > 0))
        return;
    const float w = first->StartWidth;
    bool constant = true;
    for (int i = 0; i + 1 < VertexCount() && constant; ++i)
        constant = Vertex(i)->StartWidth == w && Vertex(i)->EndWidth == w;
    if (constant) {
        ConstantWidth = w;
        return;
    }
    for (int i = 0; i + 1 < VertexCount(); ++i) {
        const TVertex* a = Vertex(i);
        const TVertex* b = Vertex(i + 1);
        if (a->StartWidth == 0 && a->EndWidth == 0)
            continue;
        const double dx = double(b->Point.X) - a->Point.X;
        const double dy = double(b->Point.Y) - a->Point.Y;
        const double len = std::hypot(dx, dy);
        if (len == 0)
            continue;
        const double nx = -dy / len, ny = dx / len;
        const auto put = [&](const TPoint& p, double half) {
            WidthOutline.push_back(float(p.X + nx * half));
            WidthOutline.push_back(float(p.Y + ny * half));
            WidthOutline.push_back(p.Z);
        };
        put(a->Point, a->StartWidth / 2.0);
        put(a->Point, -a->StartWidth / 2.0);
        put(b->Point, -a->EndWidth / 2.0);
        put(b->Point, a->EndWidth / 2.0);
    }
}

void TPolyline::InsertBulges()
{
    const int count = VertexCount();
    for (int i = count + (Closed ? 1 : 0) - 2; i >= 0; --i) {
        const TVertex* pv = Vertex(i);
        const double b = pv->Bulge;
        if (b == 0)
            continue;
        const TPoint P = pv->Point;
        const TPoint Q = Vertex(i + 1 < count ? i + 1 : 0)->Point;
        const TBulgeArc a = BulgeArc(P, Q, b);
        const double cx = a.CX, cy = a.CY, r = a.Radius, s = a.Start, e = a.End;
        std::vector<TEntity*> arc;
        arc.reserve(BulgeSteps);
        for (int k = 0; k < BulgeSteps; ++k) {
            const double a = s + k * (e - s) / BulgeSteps;
            auto* v = new TVertex;
            v->Point = MakePoint3D(cx + r * std::cos(a), cy + r * std::sin(a),
                                   P.Z + (double(Q.Z) - P.Z) * k / (BulgeSteps - 1));
            arc.push_back(v);
        }
        Children.insert(Children.begin() + i + 1, arc.begin(), arc.end());
    }
}

void TPolyline::ApplyThickness()
{
    const float t = PenLine->Thickness;
    if (t == 0 || MeshM != 0 || MeshN != 0)
        return;
    const int count = VertexCount();
    MeshN = count;
    MeshM = 2;
    Children.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        auto* v = new TVertex;
        v->Point = Vertex(i)->Point;
        v->Point.Z += t;
        Children.push_back(v);
    }
}

void TPolyline::BuildPointLists()
{
    Points.clear();
    FaceIndices.clear();
    std::vector<TPoint> list;
    list.reserve(Children.size() + 1);
    for (TEntity* e : Children) {
        const TVertex* v = static_cast<TVertex*>(e);
        if ((v->VertexFlags & 0xFF) == 128) {
            FaceIndices.insert(FaceIndices.end(), std::begin(v->FaceIndex), std::end(v->FaceIndex));
            continue;
        }
        list.push_back(v->Point);
    }
    TLines* lines = PenLine->Lines;
    FDashed = !lines->IsSolid();
    if (!FDashed) {
        if (Closed && !list.empty())
            list.push_back(list.front());
        Points = std::move(list);
        PolyPoints.clear();
        return;
    }
    PolyPoints = std::move(list);
    if (DashesAsCurve())
        lines->Curve(PolyPoints, Points, Closed);
    else
        lines->Poly(PolyPoints, Points, Closed);
}

bool TPolyline::EnumBoxCorners(bool all, TCornerProc proc, void* userData)
{
    if (all && Box.Left <= Box.Right && Points.size() < 9) {
        for (const TPoint& p : Points)
            proc(userData, p);
        return true;
    }
    return TEntity::EnumBoxCorners(all, proc, userData);
}

// ---- LWPOLYLINE ----

void TLWPolyline::AddVertexX(float x)
{
    auto* v = new TVertex;
    v->Point = {x, 0, Elevation};
    if (!AddEntity(v))
        delete v;
}

TVertex& TLWPolyline::LastVertex()
{
    if (Children.empty())
        throw EListError("List index out of bounds (-1)");
    return *static_cast<TVertex*>(Children.back());
}

void TLWPolyline::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 10:
        AddVertexX(float(c.FloatValue()));
        break;
    case 20: {
        TVertex& v = LastVertex();
        v.Point.Y = float(c.FloatValue());
        HasGeometry = HasGeometry || v.Point.Y != 0;
        break;
    }
    case 38:
        Elevation = float(c.FloatValue());
        break;
    case 40:
        LastVertex().StartWidth = float(c.FloatValue());
        break;
    case 41:
        LastVertex().EndWidth = float(c.FloatValue());
        break;
    case 42:
        LastVertex().Bulge = float(c.FloatValue());
        break;
    default:
        TPolyline::ReadProperty(c);
        break;
    }
}

} // namespace orvane::cad
