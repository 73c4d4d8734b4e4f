/*
 * Gives the four-corner box its behaviour: drawing, hit testing, rubber-band tracing, dragging by
 * handles, storage in tagged records, and conversion to polylines, curves and offset copies.
 * Nearly all of it reads corners 1 to 4 in order round the outline, with `k % 4 + 1` stepping from
 * corner 4 back to corner 1. During a drag, HandleDragMove changes the corners of a separate copy,
 * and ApplyHandleDrag later takes them over into the figure. Work on a turned box goes through a
 * frame turned about corner 4, where the sides lie along the axes, and the results are turned
 * back.
 */
#include "figures/Rectangle.h"

#include "figures/BoxFigure.h"
#include "figures/CornerExtent.h"
#include "figures/LinePattern.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/ShapeDraw.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TRectangle)

namespace {

// Q turned about Origin by Angle.
TDoublePoint turned(const TDoublePoint& origin, const TDoublePoint& q, double angle)
{
    TDoublePoint r = RotatedPoint(origin, q, angle);
    // Z is carried over from Q, so a corner turned into the box's frame and back again is stored
    // with the Z it started with.
    r.Z = q.Z;
    return r;
}

TDoublePoint offset(const TDoublePoint& p, double dx, double dy)
{
    return DoublePoint3(p.X + dx, p.Y + dy, p.Z);
}

} // namespace

TRectangle::TRectangle(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<TRectangle> TRectangle::Create(const TDoublePoint& a, const TDoublePoint& b,
                                               const TStroke& stroke, const TFill& fill,
                                               const TCreation& creation)
{
    return CreateBoxFigure<TRectangle>(a, b, stroke, fill, creation);
}

void TRectangle::InitDefaults()
{
    // The base defaults come first, so that the values set below are the ones that stand.
    TFigure::InitDefaults();
    PointCount = 4;
    // By default one side of each direction asks for a dimension, 1-2 and 2-3, which together give
    // both measures of the box.
    DimSide14 = false;
    DimSide23 = true;
    DimSide12 = true;
    DimSide34 = false;
}

// InstallBoxPrimitives registers its maker under this same kind, so the two must stay in step.
uint8_t TRectangle::ShapeKind() const { return skBox; }

TDoublePointArr TRectangle::CurveChain() const
{
    TDoublePointArr chain;
    // Three points for each of the four sides plus the closing one: 4 * 3 + 1 = 13.
    chain.reserve(13);
    for (int k = 1; k <= 4; ++k) {
        const TDoublePoint a = GetPointAt(k);
        const TDoublePoint b = GetPointAt(k % 4 + 1);
        TDoublePoint q1, q2;
        // Both controls are taken on the side itself, one from each end, which keeps the Bezier
        // segment straight.
        QuarterPoint(a, b, q1);
        QuarterPoint(b, a, q2);
        chain.push_back(DoublePoint(a.X, a.Y));
        chain.push_back(DoublePoint(q1.X, q1.Y));
        chain.push_back(DoublePoint(q2.X, q2.Y));
    }
    // The closing side ends where the first began, so that it too is a
    // whole segment with its own controls.
    const TDoublePoint first = GetPointAt(1);
    chain.push_back(DoublePoint(first.X, first.Y));
    return chain;
}

// Numbers the handles round the box: corner k gets index 2k - 1 and the middle of the side that
// starts there gets 2k. Corners are thus 1, 3, 5, 7 and sides 2 (1-2), 4 (2-3), 6 (3-4) and 8
// (4-1). HandleDragMove decodes exactly this numbering, so a change here needs one there. Without
// a Drawing no handles are made.
void TRectangle::BuildHandles(std::vector<TModPoint*>& list)
{
    if (!Drawing)
        return;
    for (int k = 1; k <= 4; ++k) {
        const TDoublePoint corner = GetPointAt(k);
        const TDoublePoint next = GetPointAt(k % 4 + 1);
        const TDoublePoint mid = MidPoint(corner, next);
        for (const auto& [p, index] : {std::pair{corner, 2 * k - 1}, std::pair{mid, 2 * k}}) {
            TModPoint* handle =
                Drawing->AddModPoint(this, {hkBox, 0, HandleColor, 3, DoublePoint(p.X, p.Y), index});
            if (handle)
                list.push_back(handle);
        }
    }
}

void TRectangle::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    CornerExtent(*this, maxX, maxY, minX, minY);
}

bool TRectangle::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    // The outline is tested in device coordinates, so the tolerance of 2 stays the same on the
    // device at whatever scale the drawing is shown.
    const TDoublePoint pt = ToDevice(DoublePoint(x, y));
    TDoublePoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ToDevice(GetPointAt(i + 1));
    for (int i = 0; i < 4; ++i) {
        if (PointNearSegment(corners[i], corners[(i + 1) % 4], pt, 2, PenWidth))
            return true;
    }
    // With brush style 1 only the outline can be hit; any other style lets the interior count too.
    // The region test takes the untransformed x and y.
    return BrushStyle != 1 && HitTestRegion(x, y);
}

std::unique_ptr<TFigure> TRectangle::Clone()
{
    const TDoublePoint b1 = GetBasePoint(1);
    const TDoublePoint b3 = GetBasePoint(3);
    // Create spans an unturned box from two opposite base corners. The loop below then overwrites
    // all the points and base points, which is what preserves a turned or dragged shape.
    auto copy = Create(DoublePoint(b1.X, b1.Y), DoublePoint(b3.X, b3.Y), {PenWidth, PenStyle, PenColor},
                       {BrushStyle, BrushColor}, {Layer, InDrawing, Drawing});
    copy->Angle = Angle;
    for (int i = 1; i <= 4; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    copy->RotationCentre = RotationCentre;
    copy->SetRotationAngle(RotationAngle());
    // The side flags stay the copy's defaults: a copy does not carry the
    // original's dimension lines.
    return copy;
}

void TRectangle::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoublePointArr corners = {GetPointAt(1), GetPointAt(2), GetPointAt(3), GetPointAt(4)};
    // DrawShape supplies the colours, brush style and region for each call, while pen width and
    // pen style come straight from the figure.
    shapefill::DrawShape(*this, engine, grayed, true,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawFilledPolygon(corners, penColor, PenWidth, PenStyle, brushColor, brushStyle,
                                                      region, nullptr);
                         });
}

std::unique_ptr<TFigure> TRectangle::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // Points 1 and 3 are opposite corners, the fixed one and the moving one of TraceMove, so they
    // are enough to span the new box.
    const TDoublePoint a = tracer.GetPointAt(1);
    const TDoublePoint b = tracer.GetPointAt(3);
    return Create(a, b, making.Style.Pen, making.Style.Brush, making.Creation());
}

bool TRectangle::TraceClick(int clickIndex, double, double)
{
    return clickIndex == 2;
}

void TRectangle::TraceMove(int clickIndex, double x, double y)
{
    // Only the stage after the first click stretches the box: corner 1 stays put, corner 3 follows
    // the pointer, and corners 2 and 4 are derived so that the sides remain parallel to the axes.
    if (clickIndex != 1)
        return;
    const TDoublePoint p1 = GetPointAt(1);
    SetPointAt(2, DoublePoint(x, p1.Y));
    SetPointAt(3, DoublePoint(x, y));
    SetPointAt(4, DoublePoint(p1.X, y));
}

std::unique_ptr<TFigure> TRectangle::CreateDragCopy()
{
    const TDoublePoint a = GetPointAt(1);
    const TDoublePoint b = GetPointAt(3);
    auto copy = Create(a, b, {1, 1, TracerColor}, {1, 0xFFFFFF}, {});
    // Create gives an unturned box from the two corners, so all four are copied to keep the tilt
    // of a turned one.
    for (int i = 1; i <= 4; ++i)
        copy->SetPointAt(i, GetPointAt(i));
    copy->Diagonal = Diagonal;
    copy->RotationCentre = RotationCentre;
    return copy;
}

// Works out the dragged shape from the source figure's corners and writes only the corners that
// move into the copy; the others keep the place they have there. The source is the figure the
// handle belongs to, or this one if the handle names none. An index outside 1 to 8 changes
// nothing.
void TRectangle::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    if (!handle || !copy)
        return;
    const TFigure& source = handle->Figure ? *handle->Figure : *this;
    // A snapshot by value, with an unused entry 0 so that indexes equal corner numbers. Storing
    // one corner therefore cannot disturb the calculation of the next.
    const TDoublePoint p[5] = {{}, source.GetPointAt(1), source.GetPointAt(2), source.GetPointAt(3),
                               source.GetPointAt(4)};
    // The frame: the side from corner 4 to corner 3 is its x axis.
    const double dx = p[3].X - p[4].X;
    const double dy = p[3].Y - p[4].Y;
    double theta;
    // The zero cases are split off to avoid dividing by zero and to give exact angles for upright
    // boxes. atan cannot tell a side from its reverse: (3, 4) and (-3, -4) both give about 0.927.
    // That does no harm to the offsets, as they are measured and applied in the same frame.
    if (dx != 0 && dy != 0)
        theta = std::atan(dy / dx);
    else if (dx == 0)
        theta = std::numbers::pi / 2;
    else
        theta = 0;
    const TDoublePoint origin = p[4];
    auto inFrame = [&](const TDoublePoint& q) { return turned(origin, q, -theta); };
    auto store = [&](int n, const TDoublePoint& q) { copy->SetPointAt(n, turned(origin, q, theta)); };
    const TDoublePoint m = inFrame(DoublePoint(x, y));
    const int index = handle->Index;

    if (index == 1 || index == 3 || index == 5 || index == 7) {
        const int k = (index + 1) / 2; // the dragged corner
        const TDoublePoint corner = inFrame(p[k]);
        double r = m.X - corner.X;
        double s = m.Y - corner.Y;
        // Keeps the proportions by letting the relatively larger offset decide the other. For an
        // unturned 40 by 20 box with corner 1 at the top left, dragging corner 3 by (10, 2)
        // compares 10/40 with 2/20; the first wins, so s becomes 0.25 * 20 = 5.
        if (source.Diagonal) {
            const double w = PointDistance(p[1], p[2], true);
            const double h = PointDistance(p[2], p[3], true);
            // A box without width or height has no proportions to keep.
            if (w > 0 && h > 0) {
                const double hx = p[2].X > p[1].X ? 1 : -1;
                const double hy = p[3].Y > p[1].Y ? 1 : -1;
                // The sign that ties the two offsets together: corners 1 and 3 lie on one
                // diagonal, 2 and 4 on the other, so their signs are opposite. In that 40 by 20
                // box, moving corner 2 by r = 10 gives s = -5, which grows the box both ways.
                const double g = (k == 1 || k == 3) ? hx * hy : -hx * hy;
                if (std::fabs(r) / w > std::fabs(s) / h)
                    s = std::fabs(r) / w * h * SignOf(r * g);
                else
                    r = std::fabs(s) / h * w * SignOf(s * g);
            }
        }
        // Each corner's neighbour along a side parallel to 1-2 takes the y
        // offset, the one along a side parallel to 2-3 the x offset.
        switch (k) {
        case 1:
            store(4, offset(inFrame(p[4]), r, 0));
            store(2, offset(inFrame(p[2]), 0, s));
            store(1, offset(corner, r, s));
            break;
        case 2:
            store(3, offset(inFrame(p[3]), r, 0));
            store(1, offset(inFrame(p[1]), 0, s));
            store(2, offset(corner, r, s));
            break;
        case 3:
            store(4, offset(inFrame(p[4]), 0, s));
            store(2, offset(inFrame(p[2]), r, 0));
            store(3, offset(corner, r, s));
            break;
        case 4:
            store(3, offset(inFrame(p[3]), 0, s));
            store(1, offset(inFrame(p[1]), r, 0));
            store(4, offset(corner, r, s));
            break;
        default: break;
        }
        return;
    }

    // Side handles move their side across itself.
    auto moveSide = [&](int a, int b, bool alongY) {
        // The pointer's offset is measured from the middle of the side, where its handle sits, and
        // only the part across the side is used, so the side keeps its length and direction.
        const TDoublePoint n = inFrame(MidPoint(p[a], p[b]));
        const double r = alongY ? 0 : m.X - n.X;
        const double s = alongY ? m.Y - n.Y : 0;
        store(a, offset(inFrame(p[a]), r, s));
        store(b, offset(inFrame(p[b]), r, s));
    };
    switch (index) {
    case 2: moveSide(1, 2, true); break;
    case 6: moveSide(3, 4, true); break;
    case 4: moveSide(2, 3, false); break;
    case 8: moveSide(4, 1, false); break;
    default: break;
    }
}

void TRectangle::ApplyHandleDrag(TDrawingServices*, TModPoint*, TFigure* copy, double, double, uint8_t)
{
    // Even without a copy the region is invalidated and the shape marked as changed.
    if (copy) {
        for (int i = 1; i <= PointCount; ++i)
            SetPointAt(i, copy->GetPointAt(i));
    }
    InvalidateRegion();
    ShapeChanged = true;
}

namespace {

// The sides that carry a dimension, one Boolean tag each.
struct TDimSideField {
    uint8_t Tag;
    bool TRectangle::*Field;
};

// Saving and loading both walk this table, so a flag added here is written and read alike. Its
// order is the order in which the flags are written.
constexpr TDimSideField DimSideFields[] = {
    {TRectangle::tagDimSide14, &TRectangle::DimSide14},
    {TRectangle::tagDimSide23, &TRectangle::DimSide23},
    {TRectangle::tagDimSide12, &TRectangle::DimSide12},
    {TRectangle::tagDimSide34, &TRectangle::DimSide34},
};

} // namespace

void TRectangle::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedByte(tagBrushStyle, stream, static_cast<uint8_t>(BrushStyle & 0xFF));
    WriteTaggedInt(tagBrushColor, stream, BrushColor);
    for (const auto& side : DimSideFields)
        WriteTaggedBool(side.Tag, stream, this->*side.Field);
}

void TRectangle::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    // A record short of corners gets the missing ones at its first corner;
    // the box-shaped descendants may keep more points.
    if (PointCount < 4) {
        // Both fallback points are fetched before the lists grow. A record with two points ends up
        // with corners 3 and 4 on corner 1, and the methods here that read corners 1 to 4 then
        // have four to read.
        const TDoublePoint first = GetPointAt(1);
        const TDoublePoint firstBase = BasePointCount() == 0 ? first : GetBasePoint(1);
        Points.resize(4, first);
        ResizeBasePoints(4, firstBase);
        PointCount = 4;
    }
}

void TRectangle::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (!data)
        return;
    // The colour is the one four-byte value, so it is dealt with before the size check that admits
    // only single bytes. Payloads of the wrong size and unknown tags leave the fields as they
    // were.
    if (tag == tagBrushColor) {
        if (size == 4)
            std::memcpy(&BrushColor, data, 4);
        return;
    }
    if (size != 1)
        return;
    const uint8_t v = *static_cast<const uint8_t*>(data);
    if (tag == tagBrushStyle) {
        BrushStyle = v;
        return;
    }
    for (const auto& side : DimSideFields)
        if (side.Tag == tag)
            this->*side.Field = v == 1;
}

void TRectangle::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    TDoublePointArr corners;
    for (int i = 1; i <= 4; ++i) {
        const TDoublePoint p = GetPointAt(i);
        // The corners are given relative to Origin.
        corners.push_back(DoublePoint(p.X - origin.X, p.Y - origin.Y));
    }
    list.push_back(TVectorObject::CreatePolygon(4, corners));
}

std::unique_ptr<TFigure> TRectangle::ConvertToCurves()
{
    return TPolyline::CreateFromBezierChain(CurveChain(), StrokeOf(*this), FillOf(*this), 0, true, BesideOf(*this));
}

bool TRectangle::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    for (int k = 1; k <= 4; ++k) {
        const int next = k % 4 + 1;
        const TDoublePoint start = GetPointAt(k);
        const TDoublePoint end = GetPointAt(next);
        if (!PointNearSegment(start, end, p, 2, 2))
            continue;
        // Opened at P: round the box from the side's end back to its start.
        const TDoublePoint at = DoublePoint(p.X, p.Y);
        // For side 3-4, k is 3 and next is 4, which yields P, 4, 1, 2, 3, P. The first side near P
        // wins, so close to a corner it is the lower-numbered one.
        const TDoublePointArr points = {at, end, GetPointAt(next % 4 + 1), GetPointAt((next + 1) % 4 + 1), start, at};
        list.push_back(TPolyline::Create(points, StrokeOf(*this), FillOf(*this), 0, false, BesideOf(*this)));
        return true;
    }
    return false;
}

bool TRectangle::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    // Cleared first, so the answer and the list concern this call alone, whatever the caller
    // passed in.
    points.clear();
    for (int k = 1; k <= 4; ++k) {
        TDoublePoint hit;
        if (IntersectLines(GetPointAt(k), GetPointAt(k % 4 + 1), p1, p2, hit, false, false))
            AddCrossing(points, hit);
    }
    return !points.empty();
}

void TRectangle::GetTypeName(std::string& text) const { text = "Rectangle"; }

double TRectangle::GetLength()
{
    // Two adjacent sides are enough because opposite ones are equal, and distances hold for a
    // turned box too: sides of 40 and 20 give 120 here and 800 in GetArea.
    return 2 * (PointDistance(GetPointAt(1), GetPointAt(2), true) + PointDistance(GetPointAt(2), GetPointAt(3), true));
}

double TRectangle::GetArea()
{
    return PointDistance(GetPointAt(1), GetPointAt(2), true) * PointDistance(GetPointAt(2), GetPointAt(3), true);
}

std::unique_ptr<TFigure> TRectangle::CreateOffsetCopy(double distance)
{
    // A positive c shrinks the box and a negative one grows it. A 40 by 20 box with c = 3 becomes
    // 34 by 14, with c = -3 it becomes 46 by 26, and with c = 10 the half height is used up and
    // there is no copy.
    const double c = OffsetSide(*this, distance);
    const TDoublePoint p4 = GetPointAt(4);
    const TDoublePoint p3 = GetPointAt(3);
    // The rectangle's own frame: turned back about corner 4 when side 4-3
    // is neither horizontal nor vertical.
    const double a = (p3.X != p4.X && p3.Y != p4.Y) ? LineAngle(p4, p3) : 0.0;
    TDoublePoint corners[4];
    for (int k = 1; k <= 3; ++k)
        corners[k - 1] = RotatedPoint(p4, GetPointAt(k), -a);
    // Corner 4 is the centre of the turn, so it needs no turning itself.
    corners[3] = p4;
    const TDoublePoint m = MidPoint(MidPoint(corners[0], corners[1]), MidPoint(corners[2], corners[3]));
    // The corners must stay on their own side of the centre: a rectangle
    // shrunk to its centre or beyond is no rectangle.
    double halfWidth = 0, halfHeight = 0;
    for (const TDoublePoint& corner : corners) {
        halfWidth = std::max(halfWidth, std::fabs(corner.X - m.X));
        halfHeight = std::max(halfHeight, std::fabs(corner.Y - m.Y));
    }
    // The comparisons are negated so that a NaN is refused as well. The finiteness test is still
    // needed for a c of minus infinity, which would pass both of them.
    if (!(halfWidth - c > 0) || !(halfHeight - c > 0) || !std::isfinite(c))
        return nullptr;
    // Made with no size, as the loop below sets every point and base point from the moved corners.
    auto copy = Create(DoublePoint(0, 0), DoublePoint(0, 0), {PenWidth, PenStyle, PenColor},
                       {BrushStyle, BrushColor}, {Layer, true, Drawing});
    for (int k = 1; k <= 4; ++k) {
        const TDoublePoint corner = corners[k - 1];
        // By c towards the centre in X and in Y (away from it for a negative c).
        const double dx = corner.X < m.X ? c : corner.X > m.X ? -c : 0.0;
        const double dy = corner.Y < m.Y ? c : corner.Y > m.Y ? -c : 0.0;
        const TDoublePoint moved = RotatedPoint(p4, DoublePoint(corner.X + dx, corner.Y + dy), a);
        copy->SetPointAt(k, DoublePoint(moved.X, moved.Y));
        copy->SetBasePoint(k, DoublePoint(moved.X, moved.Y));
    }
    return copy;
}

void InstallBoxPrimitives()
{
    SetPrimitiveMaker(skBox, [](const TDoublePointArr& points, double) -> std::unique_ptr<TFigure> {
        // A missing corner falls back to the first point, and an empty list to a default point, so
        // short lists still give a box.
        auto corner = [&](size_t i) { return i < points.size() ? points[i] : points.empty() ? TDoublePoint{} : points[0]; };
        const TDoublePoint a = corner(0);
        const TDoublePoint c = corner(2);
        auto box = TRectangle::Create(a, c, {1, 1, TracerColor}, {1, 0xFFFFFF}, {});
        // All four corners are set again because Create spans an unturned box, which would lose
        // the tilt of the points passed in.
        for (size_t i = 0; i < 4; ++i)
            box->SetPointAt(int(i + 1), corner(i));
        return box;
    });
}

} // namespace orvane
