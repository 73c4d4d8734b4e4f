/*
 * Collects the vertices of polylines as records are read, then turns them once into what is drawn.
 * ReadProperty and ReadChildren fill VertexPoints, with VertexData beside it when a vertex carries
 * more than a point. Loaded then rewrites those arrays in a fixed order: widths, bulges,
 * thickness, extrusion, box, and last the point lists. VertexData is either empty or as long as
 * VertexPoints, and each step keeps it so. The vertices may end up only inside Points, with
 * FSharedCount as their number, so code that changes them calls UnshareVertices first.
 */
#include "plugins/cadimport/Polyline.h"

#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Extrusion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <typeinfo>

namespace orvane::cad {

namespace {

// The direction that needs no transform: Loaded converts points only when the pen's extrusion
// differs from it.
const TPoint DefaultExtrusion{0, 0, 1};
// Points sampled on each bulged segment, whatever its angle or radius.
constexpr int BulgeSteps = 16;
constexpr double TwoPi = 2 * 3.14159265358979323846;

// Angle of p seen from the centre, in the range 0 up to but not including TwoPi.
double AngleFrom(double cx, double cy, const TPoint& p)
{
    double a = std::atan2(double(p.Y) - cy, double(p.X) - cx);
    if (a < 0)
        a += TwoPi;
    // A tiny negative angle plus TwoPi can round to exactly TwoPi; this brings it back to 0.
    if (a >= TwoPi)
        a -= TwoPi;
    return a;
}

} // namespace

// The bulge is the tangent of a quarter of the arc's angle, positive for counterclockwise; b must
// not be 0, since l divides by it. From (0,0) to (2,0) with b = 1, l is 0, the centre is (1,0) and
// the radius 1.
TBulgeArc BulgeArc(const TPoint& P, const TPoint& Q, double b)
{
    const double mx = (double(P.X) + Q.X) / 2, my = (double(P.Y) + Q.Y) / 2;
    const double l = (1 - b * b) / (2 * b);
    TBulgeArc a;
    a.CX = mx + (P.Y - my) * l;
    a.CY = my - (P.X - mx) * l;
    a.Start = AngleFrom(a.CX, a.CY, P);
    a.End = AngleFrom(a.CX, a.CY, Q);
    // The radius is the distance from the centre to the arc's middle point, which lies b
    // half-chords off the chord's midpoint: (1,-1) in the example above.
    a.Radius = std::hypot(mx - (P.Y - my) * b - a.CX, my + b * (P.X - mx) - a.CY);
    // Makes the angles run in the bulge's direction, so that stepping from Start to End follows
    // the right side of the circle. In the example Start is pi and End 0, so Start becomes -pi and
    // the arc passes through -pi/2.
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
        // Codes 71 to 74 land in FaceIndex 0 to 3.
        FaceIndex[c.Code() - 71] = c.IntValue();
        break;
    default:
        break;
    }
}

TVertexData TVertex::Data() const
{
    TVertexData d;
    d.Bulge = Bulge;
    d.EndWidth = EndWidth;
    d.VertexFlags = VertexFlags;
    d.StartWidth = StartWidth;
    std::copy(std::begin(FaceIndex), std::end(FaceIndex), d.FaceIndex);
    d.Hidden = !Visible;
    return d;
}

// ---- POLYLINE ----

void TPolyline::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    // Swallowed here so that they do not reach the pen line through the default case; TLWPolyline
    // handles both codes itself before coming here.
    case 40:
    case 41:
        break;
    case 43:
        ConstantWidth = float(c.FloatValue());
        // Negligible widths count as none, so later tests can compare with 0.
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
        // Codes 71 and 72 only fill a size that is still 0, while 73 and 74 overwrite it: 71 = 4
        // and then 73 = 10 gives 10, and a later 71 leaves the 10 alone.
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
        // Everything else belongs to the pen, which is why Loaded fetches the handle, paper space
        // and layer from it.
        PenLine->ReadProperty(c);
        break;
    }
}

// Takes ownership only when it returns true. The type must be exactly TVertex; a class derived
// from it is refused.
bool TPolyline::AddEntity(TEntity* entity)
{
    if (typeid(*entity) != typeid(TVertex))
        return false;
    const auto* v = static_cast<TVertex*>(entity);
    AddVertex(v->Point, v->Data());
    if (v->TextEnd != NoTextPos)
        TextEnd = v->TextEnd;
    FLastRecord.reset(entity);
    return true;
}

void TPolyline::AddVertex(const TPoint& p, const TVertexData& data)
{
    // A vertex may come after the polyline was loaded (a damaged file lists
    // one after its end): the vertices are its own again before it grows.
    UnshareVertices();
    HasGeometry = HasGeometry || p.X != 0 || p.Y != 0 || p.Z != 0;
    VertexPoints.push_back(p);
    // Data starts with the first vertex that is not plain: if three plain points precede a bulged
    // one, EditVertexInfo creates four entries, the first three zero.
    if (!VertexData.empty())
        VertexData.push_back(data);
    else if (!data.IsPlain())
        EditVertexInfo(VertexCount() - 1) = data;
}

// The index must be that of an existing vertex. The reference holds only until the data array next
// grows.
TVertexData& TPolyline::EditVertexInfo(int index)
{
    UnshareVertices();
    if (VertexData.size() != VertexPoints.size())
        VertexData.resize(VertexPoints.size());
    return VertexData[size_t(index)];
}

void TPolyline::ReadChildren(TConverter& c)
{
    for (;;) {
        const std::string_view name = c.Value();
        // Noted before the child is read, because reading moves the converter on to the next
        // record.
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
    // The product is taken in 64 bits, as sizes read from a file could overflow an int.
    return MeshM > 1 && MeshN > 1 && int64_t(VertexCount()) - (Closed ? 1 : 0) == int64_t(MeshM) * MeshN;
}

bool TPolyline::IsPolyface() const
{
    return PolyFlags == 64 && MeshM > 1 && MeshN > 0;
}

// Does nothing when vertex data or faces exist, or when the kept list is too short. Only the
// length is checked: the caller must know that the list begins with these very points.
void TPolyline::ShareVertices()
{
    if (FSharedCount >= 0 || !VertexData.empty() || !FaceIndices.empty() || PolyPointList().size() < VertexPoints.size())
        return;
    FSharedCount = int(VertexPoints.size());
    // Swapping with an empty vector releases the memory, which clear would keep.
    std::vector<TPoint>().swap(VertexPoints);
}

void TPolyline::UnshareVertices()
{
    if (FSharedCount < 0)
        return;
    const std::vector<TPoint>& list = PolyPointList();
    VertexPoints.assign(list.begin(), list.begin() + std::min<std::ptrdiff_t>(FSharedCount, std::ptrdiff_t(list.size())));
    FSharedCount = -1;
}

void TPolyline::Loaded(TConverter& c)
{
    // The steps below work on VertexPoints, which is empty while the vertices are shared.
    UnshareVertices();
    Converter = &c;
    Box = EmptyBox();
    if (Handle == -1) {
        Handle = PenLine->Handle;
        PaperSpace = PenLine->PaperSpace;
    }
    PenLine->Layer = PenLine->Layer ? PenLine->Layer : Layer;
    PenLine->ResolveLineType();
    FLastRecord.reset();
    if (VertexPoints.empty())
        return;
    // The order matters. Widths are read from the original segments, because sampled arc points
    // carry none; thickness comes after the bulges so that its second row includes the arc points;
    // and both work in the polyline's own plane, before the extrusion turns the points.
    ApplyWidths();
    InsertBulges();
    ApplyThickness();
    if (!Layer)
        Layer = PenLine->Layer;
    if (!Layer)
        Layer = c.GetLayer("0");
    if (PenLine->ExtrusionDir != DefaultExtrusion) {
        for (TPoint& p : VertexPoints)
            OCSToWCS(p, PenLine->ExtrusionDir);
    }
    // Judged again from the final points, since the steps above may have changed them.
    HasGeometry = false;
    for (const TPoint& p : VertexPoints) {
        if (p.X != 0 || p.Y != 0 || p.Z != 0) {
            HasGeometry = true;
            break;
        }
    }
    Box = EmptyBox();
    for (size_t i = 0; i < VertexPoints.size(); ++i) {
        if (!VertexData.empty() && VertexData[i].Hidden)
            continue;
        const TPoint& p = VertexPoints[i];
        UnionBox(Box, {p.X, p.Y, p.Z, p.X, p.Y, p.Z});
    }
    PenLine->InflateByWeight(Box);
    if (ConstantWidth != 0) {
        const float half = ConstantWidth / 2;
        Box.Left -= half;
        Box.Right += half;
        Box.Bottom -= half;
        Box.Top += half;
    }
    // A polyline whose points all lie at the origin gets no box, even after the widening above.
    if (!HasGeometry)
        Box = EmptyBox();
    PenLine->ScalePattern(c, LineTypeScale);
    BuildPointLists();
}

void TPolyline::ApplyWidths()
{
    if (VertexData.empty())
        return;
    const TVertexData& first = VertexData.front();
    if (!(first.StartWidth > 0))
        return;
    const float w = first.StartWidth;
    bool constant = true;
    // Looks at the start of each segment only, so the last vertex's widths do not count here.
    for (int i = 0; i + 1 < VertexCount() && constant; ++i)
        constant = VertexData[size_t(i)].StartWidth == w && VertexData[size_t(i)].EndWidth == w;
    if (constant) {
        ConstantWidth = w;
        return;
    }
    for (int i = 0; i + 1 < VertexCount(); ++i) {
        const TVertexData& a = VertexData[size_t(i)];
        const TPoint& ap = VertexPoints[size_t(i)];
        const TPoint& bp = VertexPoints[size_t(i) + 1];
        if (a.StartWidth == 0 && a.EndWidth == 0)
            continue;
        const double dx = double(bp.X) - ap.X;
        const double dy = double(bp.Y) - ap.Y;
        const double len = std::hypot(dx, dy);
        // A segment of no length has no direction, and dividing by len would fail.
        if (len == 0)
            continue;
        // Unit normal to the left of the segment. From (0,0) to (10,0) with widths 2 and 4 it is
        // (0,1), and the corners become (0,1), (0,-1), (10,-2) and (10,2), in order around the
        // outline.
        const double nx = -dy / len, ny = dx / len;
        const auto put = [&](const TPoint& p, double half) {
            WidthOutline.push_back(float(p.X + nx * half));
            WidthOutline.push_back(float(p.Y + ny * half));
            WidthOutline.push_back(p.Z);
        };
        put(ap, a.StartWidth / 2.0);
        put(ap, -a.StartWidth / 2.0);
        put(bp, -a.EndWidth / 2.0);
        put(bp, a.EndWidth / 2.0);
    }
}

void TPolyline::InsertBulges()
{
    if (VertexData.empty())
        return;
    const int count = VertexCount();
    int bulges = 0;
    // Starts at the last vertex that begins a segment: of four vertices, index 2 when open and 3
    // when closed. The last bulge of an open polyline therefore has no effect.
    for (int i = count + (Closed ? 1 : 0) - 2; i >= 0; --i)
        bulges += VertexData[size_t(i)].Bulge != 0;
    if (bulges == 0)
        return;
    // Built afresh in one pass: each bulged segment gets its arc's points
    // after its first vertex (sampled points carry no data of their own).
    std::vector<TPoint> points;
    std::vector<TVertexData> data;
    points.reserve(size_t(count) + size_t(bulges) * BulgeSteps);
    data.reserve(points.capacity());
    for (int i = 0; i < count; ++i) {
        points.push_back(VertexPoints[size_t(i)]);
        data.push_back(VertexData[size_t(i)]);
        const double b = VertexData[size_t(i)].Bulge;
        if (b == 0 || (i + 1 == count && !Closed))
            continue;
        const TPoint P = VertexPoints[size_t(i)];
        // The closing segment ends at the first vertex.
        const TPoint Q = VertexPoints[i + 1 < count ? size_t(i) + 1 : 0];
        const TBulgeArc a = BulgeArc(P, Q, b);
        const double cx = a.CX, cy = a.CY, r = a.Radius, s = a.Start, e = a.End;
        for (int k = 0; k < BulgeSteps; ++k) {
            // Stops one step short of the end, as Q itself follows as the next vertex or by
            // closing. For the half circle from (0,0) to (2,0), k = 8 gives -pi/2, the point
            // (1,-1).
            const double t = s + k * (e - s) / BulgeSteps;
            points.push_back(MakePoint3D(cx + r * std::cos(t), cy + r * std::sin(t),
                                         P.Z + (double(Q.Z) - P.Z) * k / (BulgeSteps - 1)));
            data.emplace_back();
        }
    }
    VertexPoints = std::move(points);
    VertexData = std::move(data);
}

// Appends a raised copy of the vertices as the second row of a mesh: four points with thickness 3
// become eight, vertex i + 4 lying 3 above vertex i. Lines that already have mesh sizes are left
// alone, so a second load does not double them again.
void TPolyline::ApplyThickness()
{
    const float t = PenLine->Thickness;
    if (t == 0 || MeshM != 0 || MeshN != 0)
        return;
    const int count = VertexCount();
    MeshN = count;
    MeshM = 2;
    VertexPoints.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        TPoint p = VertexPoints[size_t(i)];
        p.Z += t;
        VertexPoints.push_back(p);
    }
    if (!VertexData.empty())
        VertexData.resize(VertexPoints.size());
}

void TPolyline::BuildPointLists()
{
    Points.clear();
    FaceIndices.clear();
    std::vector<TPoint> list;
    if (VertexData.empty() && SharesVertices() && FSharedCount < 0) {
        // The vertex polyline is the vertices themselves: they move into it
        // rather than being copied, and are kept once.
        FSharedCount = int(VertexPoints.size());
        list = std::move(VertexPoints);
        VertexPoints = std::vector<TPoint>();
    } else if (VertexData.empty()) {
        // Room for one more point, so that closing the line below does not reallocate.
        list.reserve(VertexPoints.size() + 1);
        list.assign(VertexPoints.begin(), VertexPoints.end());
    } else {
        list.reserve(VertexPoints.size() + 1);
        for (size_t i = 0; i < VertexPoints.size(); ++i) {
            const TVertexData& v = VertexData[i];
            // Such a record describes a face: its four indices are collected and its point stays
            // out of the drawn list.
            if ((v.VertexFlags & 0xFF) == 128) {
                FaceIndices.insert(FaceIndices.end(), std::begin(v.FaceIndex), std::end(v.FaceIndex));
                continue;
            }
            list.push_back(VertexPoints[i]);
        }
    }
    TLines* lines = PenLine->Lines;
    if (lines->IsSolid()) {
        // A continuous line is closed by repeating its first point; a dashed one passes Closed on
        // instead.
        if (Closed && !list.empty()) {
            list.reserve(list.size() + 1);
            list.push_back(list.front());
        }
        Points = std::move(list);
        return;
    }
    Points.SetPathDashes(*lines, std::move(list), Closed, DashesAsCurve());
}

bool TPolyline::EnumBoxCorners(bool all, TCornerProc proc, void* userData)
{
    // With at most eight points, no more than a box has corners, the points themselves are given,
    // which bound the shape more closely. An empty box goes to the base class.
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
    // Y stays 0 until code 20 arrives; Z is the elevation read so far.
    AddVertex({x, 0, Elevation});
}

TVertexData& TLWPolyline::LastVertexInfo()
{
    // A width or bulge ahead of the first vertex has nothing to belong to, so it raises rather
    // than index an empty list.
    if (VertexPoints.empty())
        throw EListError("List index out of bounds (-1)");
    return EditVertexInfo(VertexCount() - 1);
}

void TLWPolyline::ReadProperty(TConverter& c)
{
    switch (c.Code()) {
    case 10:
        AddVertexX(float(c.FloatValue()));
        break;
    case 20: {
        if (VertexPoints.empty())
            throw EListError("List index out of bounds (-1)");
        TPoint& p = VertexPoints.back();
        p.Y = float(c.FloatValue());
        // AddVertex saw this point with Y still 0, so the flag is brought up to date here.
        HasGeometry = HasGeometry || p.Y != 0;
        break;
    }
    case 38:
        Elevation = float(c.FloatValue());
        break;
    case 90: {
        // The announced vertex count saves the list's growth steps; only a
        // few are taken on trust, the rest grow as they are read. A count
        // that is no number changes nothing, as before.
        const std::string_view text = TrimBlanks(c.Value());
        int count = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), count).ec == std::errc() && count > 0 &&
            VertexPoints.empty())
            VertexPoints.reserve(size_t(std::min(count, 16)));
        // A count of 5000 thus reserves 16 places and a count of 4 reserves 4.
        break;
    }
    case 40:
        LastVertexInfo().StartWidth = float(c.FloatValue());
        break;
    case 41:
        LastVertexInfo().EndWidth = float(c.FloatValue());
        break;
    case 42:
        LastVertexInfo().Bulge = float(c.FloatValue());
        break;
    default:
        TPolyline::ReadProperty(c);
        break;
    }
}

} // namespace orvane::cad
