#include "figures/Ellipse.h"

#include "figures/ElpArc.h"
#include "figures/LinePattern.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/ShapeDraw.h"
#include "geometry/Bezier.h"
#include "geometry/EllipseArcs.h"
#include "geometry/Intersections.h"
#include "geometry/PointGeometry.h"
#include "geometry/TaggedStream.h"
#include "render/DrawEngine.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TEllipse)
ORVANE_DEFINE_FIGURE_CLASS(TCircle)
ORVANE_DEFINE_FIGURE_CLASS(TArc)

using std::numbers::pi;

namespace {

constexpr TColor Blue = 0xFF0000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x008000;

// A handle with its own marker size (the base helper uses the standard size).
void addHandle(TFigure& figure, std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
               double size, const TDoublePoint& p, int index)
{
    if (!figure.Drawing)
        return;
    TModPoint* handle = figure.Drawing->AddModPoint(&figure, kind, shape, color, size, p.X, p.Y, index, 0, false,
                                                    false);
    if (handle)
        list.push_back(handle);
}

double planeDistance(const TDoublePoint& a, double x, double y)
{
    return PointDistance(a, DoublePoint(x, y), true);
}

void pointsFromChain(const T2DPointArray& chain, TDoublePointArr& points)
{
    points.reserve(points.size() + chain.size());
    for (const T2DPoint& p : chain)
        points.push_back(DoublePoint(p.X, p.Y));
}

// Class-section values. A value of the wrong size is skipped; so is a
// non-finite double, which would make the figure undrawable and unhittable.
bool readDouble(const void* data, int64_t size, double& value)
{
    if (size != 8 || !data)
        return false;
    double v;
    std::memcpy(&v, data, 8);
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool readInt(const void* data, int64_t size, int32_t& value)
{
    if (size != 4 || !data)
        return false;
    std::memcpy(&value, data, 4);
    return true;
}

// A length stored by older records as an integer in tenths.
bool readTenths(const void* data, int64_t size, double& value)
{
    int32_t tenths;
    if (!readInt(data, size, tenths))
        return false;
    value = tenths / 10.0;
    return true;
}

bool readByte(const void* data, int64_t size, uint8_t& value)
{
    if (size != 1 || !data)
        return false;
    value = *static_cast<const uint8_t*>(data);
    return true;
}

// The common tags of the round shapes' class sections: 90 the brush style,
// 20 the brush colour. True when Tag was one of them.
bool readBrush(TFigure& figure, uint8_t tag, const void* data, int64_t size)
{
    if (tag == 90) {
        uint8_t v;
        if (readByte(data, size, v))
            figure.BrushStyle = v;
        return true;
    }
    if (tag == 20) {
        int32_t v;
        if (readInt(data, size, v))
            figure.BrushColor = v;
        return true;
    }
    return false;
}

// A record that gave the figure fewer points than its class uses gets the
// missing ones at its first point; one with more is cut to the class's count.
void fitPoints(TFigure& figure, int count)
{
    TDoublePoint first = figure.GetPointAt(1);
    TDoublePoint firstBase = figure.BasePoints.empty() ? first : figure.GetBasePoint(1);
    figure.Points.resize(size_t(count), first);
    figure.BasePoints.resize(size_t(count), firstBase);
    figure.PointCount = count;
}

// Pen and brush of a new figure from the drawing's defaults.
struct TNewStyle {
    int PenWidth = 1;
    TColor PenColor = 0;
    int PenStyle = 0;
    TColor BrushColor = 0xFFFFFF;
    int BrushStyle = 1;
};

TNewStyle drawingDefaults(const TDrawingServices* drawing)
{
    TNewStyle style;
    if (drawing) {
        style.PenWidth = drawing->DefaultPenWidth();
        style.PenColor = drawing->DefaultPenColor();
        style.PenStyle = drawing->DefaultPenStyle();
        style.BrushColor = drawing->DefaultBrushColor();
        style.BrushStyle = drawing->DefaultBrushStyle();
    }
    return style;
}

// The polyline of a shape's Bezier chain, in the drawing on the shape's
// layer with its pen and brush; none for a shape too degenerate to have a chain.
std::unique_ptr<TFigure> chainPolyline(const TFigure& shape, const TDoublePointArr& chain, bool closed)
{
    if (chain.size() < 4)
        return nullptr;
    return TPolyline::CreateFromBezierChain(chain, shape.PenWidth, shape.PenStyle, shape.PenColor, shape.BrushStyle,
                                            shape.BrushColor, 0, closed, shape.Layer, true, shape.Drawing);
}

void copyTurnState(const TFigure& from, TFigure& to)
{
    to.Angle = from.Angle;
    to.RotationCentre = from.RotationCentre;
    to.RotationAngle = from.RotationAngle;
}

} // namespace

// ---- TEllipse ---------------------------------------------------------------------------

TEllipse::TEllipse(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<TEllipse> TEllipse::Create(int penWidth, double cx, double cy, double aLen, double bLen,
                                           double angle, int penStyle, TColor penColor, int brushStyle,
                                           TColor brushColor, TLayer* layer, bool inDrawing,
                                           TDrawingServices* drawing)
{
    auto ellipse = TFigure::New<TEllipse>(layer, inDrawing, drawing);
    const TDoublePoint c = DoublePoint(cx, cy);
    ellipse->SetBasePoint(1, c);
    ellipse->SetPointAt(1, c);
    ellipse->ElpALen = aLen;
    ellipse->ElpBLen = bLen;
    // The axis point carries only a direction: an ellipse without an axis
    // radius keeps its turn through a point at unit distance.
    const double reach = aLen > 0 ? aLen : 1;
    const TDoublePoint axis = RotatedPoint(c, DoublePoint(cx + reach, cy), angle);
    ellipse->SetBasePoint(2, axis);
    ellipse->SetPointAt(2, axis);
    ellipse->PenWidth = penWidth;
    ellipse->PenStyle = penStyle;
    ellipse->PenColor = penColor;
    ellipse->BrushStyle = brushStyle;
    ellipse->BrushColor = brushColor;
    ellipse->Angle = angle;
    return ellipse;
}

void TEllipse::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 2;
}

double TEllipse::AxisAngle() const
{
    const TDoublePoint p1 = GetPointAt(1);
    const TDoublePoint p2 = GetPointAt(2);
    double angle;
    if (p1.Y != p2.Y) {
        if (p1.X != p2.X)
            angle = LineAngle(p1, p2);
        else
            angle = p2.Y > p1.Y ? pi / 2 : -pi / 2;
    } else {
        angle = p1.X >= p2.X ? pi : 0;
    }
    return std::isfinite(angle) ? angle : Angle;
}

void TEllipse::UpdateAxisAngle()
{
    Angle = AxisAngle();
}

TDoublePointArr TEllipse::CurveChain()
{
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, ElpALen, ElpBLen, Angle, 0, 2 * pi);
    TDoublePointArr points;
    pointsFromChain(chain, points);
    return points;
}

void TEllipse::BuildHandles(std::vector<TModPoint*>& list)
{
    const double angle = AxisAngle();
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint e1 = RotatedPoint(c, DoublePoint(c.X + ElpALen, c.Y), angle);
    if (ElpALen == 0 && ElpBLen == 0) {
        addHandle(*this, list, hkAxis, 1, Red, 2, e1, 4);
        return;
    }
    const TDoublePoint e2 = RotatedPoint(c, DoublePoint(c.X, c.Y + ElpBLen), angle);
    const TDoublePoint e3 = RotatedPoint(c, DoublePoint(c.X - ElpALen, c.Y), angle);
    addHandle(*this, list, hkPoint, 2, Blue, 3, c, 1);
    addHandle(*this, list, hkAxis, 0, Red, 2, e1, 2);
    addHandle(*this, list, hkAxis, 0, Red, 2, e2, 3);
    addHandle(*this, list, hkAxis, 1, Green, 4, e3, 4);
}

void TEllipse::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint c = GetPointAt(1);
    maxX = minX = c.X;
    maxY = minY = c.Y;
    GetArcExtents(c, asOpen, maxX, ElpALen, ElpBLen, 0, 2 * pi, AxisAngle(), maxY, minX, minY);
}

void TEllipse::Scale(const TDoublePoint& centre, double sx, double sy)
{
    const double angle = AxisAngle();
    const TDoublePoint c0 = GetPointAt(1);
    TDoublePoint e1 = RotatedPoint(c0, DoublePoint(c0.X + ElpALen, c0.Y), angle);
    TDoublePoint e2 = RotatedPoint(c0, DoublePoint(c0.X, c0.Y + ElpBLen), angle);
    TFigure::Scale(centre, sx, sy);
    ScalePoint(centre, e1, e1, sx, sy);
    ScalePoint(centre, e2, e2, sx, sy);
    const TDoublePoint c = GetPointAt(1);
    ElpALen = PointDistance(c, e1, true);
    ElpBLen = PointDistance(c, e2, true);
}

bool TEllipse::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    if (IsPointOnEllipse(x, y, c.X, c.Y, ElpALen, ElpBLen, Angle))
        return true;
    return BrushStyle != 1 && HitTestRegion(x, y);
}

std::unique_ptr<TFigure> TEllipse::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    auto copy = Create(PenWidth, b.X, b.Y, ElpALen, ElpBLen, Angle, PenStyle, PenColor, BrushStyle, BrushColor,
                       Layer, InDrawing, Drawing);
    copyTurnState(*this, *copy);
    copy->SetPointAt(1, GetPointAt(1));
    copy->SetPointAt(2, GetPointAt(2));
    return copy;
}

void TEllipse::Draw(TQVDrawEngine& engine, bool grayed)
{
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    shapefill::DrawShape(*this, engine, grayed, true,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawEllipse(penColor, PenWidth, c.X, c.Y, ElpALen, ElpBLen, Angle, PenStyle,
                                                brushColor, brushStyle, region, Combined);
                         });
}

std::unique_ptr<TFigure> TEllipse::CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                                    TFigure& tracer) const
{
    const TNewStyle style = drawingDefaults(drawing);
    const TDoublePoint c = tracer.GetPointAt(1);
    auto* source = dynamic_cast<TEllipse*>(&tracer);
    const double a = source ? source->ElpALen : 0;
    const double b = source ? source->ElpBLen : 0;
    return Create(style.PenWidth, c.X, c.Y, a, b, 0, style.PenStyle, style.PenColor, style.BrushStyle,
                  style.BrushColor, layer, true, drawing);
}

std::unique_ptr<TFigure> TEllipse::CreateTracer(double x, double y) const
{
    return Create(1, x, y, 0, 0, 0, 1, TracerColor, 0, 0, nullptr, false, nullptr);
}

bool TEllipse::TraceClick(int clickIndex, double x, double y)
{
    const double d = planeDistance(GetPointAt(1), x, y);
    if (clickIndex == 2) {
        ElpALen = d;
        ElpBLen = ElpALen;
        return false;
    }
    if (clickIndex == 3) {
        ElpBLen = d;
        return true;
    }
    return false;
}

void TEllipse::TraceMove(int clickIndex, double x, double y)
{
    const double d = planeDistance(GetPointAt(1), x, y);
    if (clickIndex == 1)
        ElpALen = ElpBLen = d;
    else if (clickIndex == 2)
        ElpBLen = d;
}

std::unique_ptr<TFigure> TEllipse::CreateDragCopy()
{
    const TDoublePoint c = GetPointAt(1);
    auto copy = Create(1, c.X, c.Y, ElpALen, ElpBLen, AxisAngle(), 1, TracerColor, 0, 0, nullptr, false, nullptr);
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TEllipse::DragAxis(TEllipse& target, int index, double x, double y) const
{
    const TDoublePoint c = GetPointAt(1);
    switch (index) {
    case 2: target.ElpALen = planeDistance(c, x, y); break;
    case 3: target.ElpBLen = planeDistance(c, x, y); break;
    case 4: {
        // The axis turns so that its far end (the rotation handle) follows
        // the pointer; an ellipse without an axis radius still keeps a direction.
        const double reach = target.ElpALen > 0 ? target.ElpALen : 1;
        const double a = LineAngle(c, DoublePoint(x, y));
        target.SetPointAt(2, RotatedPoint(c, DoublePoint(c.X - reach, c.Y), a));
        break;
    }
    default: break;
    }
}

void TEllipse::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    auto* target = dynamic_cast<TEllipse*>(copy);
    if (!handle || !target)
        return;
    DragAxis(*target, handle->Index, x, y);
}

void TEllipse::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure*, double x, double y, uint8_t)
{
    if (!handle)
        return;
    DragAxis(*this, handle->Index, x, y);
    InvalidateRegion();
    ShapeChanged = true;
}

void TEllipse::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedByte(90, stream, static_cast<uint8_t>(BrushStyle & 0xFF));
    WriteTaggedInt(20, stream, BrushColor);
    WriteTaggedDouble(220, stream, ElpALen);
    WriteTaggedDouble(221, stream, ElpBLen);
}

void TEllipse::LoadProperties(TStream& stream)
{
    const int pointsRead = PointCount;
    TFigure::LoadProperties(stream);
    if (pointsRead == 2)
        return;
    const TDoublePoint c = GetPointAt(1);
    fitPoints(*this, 2);
    if (pointsRead == 3 || pointsRead < 2) {
        // The older three-point form (and a record short of its axis point):
        // the axis point from the stored angle.
        const double reach = ElpALen > 0 ? ElpALen : 1;
        const double angle = std::isfinite(Angle) ? Angle : 0;
        const TDoublePoint axis = RotatedPoint(c, DoublePoint(c.X - reach, c.Y), angle);
        SetPointAt(2, axis);
        SetBasePoint(2, axis);
    }
}

void TEllipse::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (readBrush(*this, tag, data, size))
        return;
    switch (tag) {
    case 220: readDouble(data, size, ElpALen); break;
    case 221: readDouble(data, size, ElpBLen); break;
    case 21: readTenths(data, size, ElpALen); break;
    case 22: readTenths(data, size, ElpBLen); break;
    default: break;
    }
}

void TEllipse::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    const TDoublePoint c = GetPointAt(1);
    list.push_back(TVectorObject::CreateEllipse(DoublePoint(c.X - origin.X, c.Y - origin.Y), ElpALen, ElpBLen));
}

std::unique_ptr<TFigure> TEllipse::ConvertToCurves()
{
    return chainPolyline(*this, CurveChain(), true);
}

bool TEllipse::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    UpdateAxisAngle();
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnEllipse(p.X, p.Y, c.X, c.Y, ElpALen, ElpBLen, Angle))
        return false;
    // One closed elliptic arc that begins and ends at P.
    const double a = LineAngle(c, RotatedPoint(c, p, -Angle));
    list.push_back(TElpArc::Create(PenWidth, c.X, c.Y, ElpALen, ElpBLen, a, a, Angle, PenStyle, PenColor, BrushStyle,
                                   BrushColor, asOpen, Layer, true, Drawing));
    return true;
}

bool TEllipse::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    UpdateAxisAngle();
    TDoublePoint a, b;
    int count = 0;
    const bool found =
        IntersectLineEllipse(p1, p2, GetPointAt(1), ElpALen, ElpBLen, Angle, a, b, count, false) && count > 0;
    points.clear();
    if (count > 0)
        points.push_back(a);
    if (count > 1)
        points.push_back(b);
    return found;
}

// ---- TCircle ---------------------------------------------------------------------------------

TCircle::TCircle(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<TCircle> TCircle::Create(int penWidth, double cx, double cy, double r, int penStyle,
                                         TColor penColor, int brushStyle, TColor brushColor, TLayer* layer,
                                         bool inDrawing, TDrawingServices* drawing)
{
    auto circle = TFigure::New<TCircle>(layer, inDrawing, drawing);
    const TDoublePoint c = DoublePoint(cx, cy);
    circle->SetBasePoint(1, c);
    circle->SetPointAt(1, c);
    circle->Radius = r;
    circle->Hatched = false;
    circle->PenWidth = penWidth;
    circle->PenStyle = penStyle;
    circle->PenColor = penColor;
    circle->BrushStyle = brushStyle;
    circle->BrushColor = brushColor;
    return circle;
}

uint8_t TCircle::ShapeKind() const { return skCentreRadius; }

void TCircle::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 1;
}

TDoublePointArr TCircle::CurveChain() const
{
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, Radius, Radius, 0, 0, 2 * pi);
    TDoublePointArr points;
    pointsFromChain(chain, points);
    return points;
}

void TCircle::BuildHandles(std::vector<TModPoint*>& list)
{
    const TDoublePoint c = GetPointAt(1);
    addHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X, c.Y + Radius), 0);
    addHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X, c.Y - Radius), 0);
    addHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X + Radius, c.Y), 0);
    addHandle(*this, list, hkRadius, 0, Blue, 3, DoublePoint(c.X - Radius, c.Y), 0);
}

void TCircle::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint c = GetPointAt(1);
    maxX = c.X + Radius;
    minX = c.X - Radius;
    maxY = c.Y + Radius;
    minY = c.Y - Radius;
}

void TCircle::Scale(const TDoublePoint& centre, double sx, double sy)
{
    if (sx == sy) {
        TFigure::Scale(centre, sx, sy);
        // A negative factor turns the circle half round; its radius stays a length.
        Radius = std::fabs(Radius);
        return;
    }
    if (!Drawing)
        return;
    const int index = Drawing->IndexOfFigure(this);
    if (index < 0)
        return;
    const TDoublePoint c = GetPointAt(1);
    auto ellipse = TEllipse::Create(PenWidth, c.X, c.Y, Radius, Radius, 0, PenStyle, PenColor, BrushStyle,
                                    BrushColor, Layer, true, Drawing);
    ellipse->Scale(centre, sx, sy);
    TDrawingServices* drawing = Drawing;
    // The circle leaves the selection before it leaves the list, so that the
    // drawing keeps no handle of it.
    Deselect();
    std::unique_ptr<TFigure> self = drawing->ReplaceFigure(index, std::move(ellipse));
    // Self is this circle: nothing of it may be touched after this call.
    drawing->DiscardFigure(std::move(self));
}

bool TCircle::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    const TDoublePoint c = GetPointAt(1);
    if (IsPointOnCircle(x, y, c.X, c.Y, Radius))
        return true;
    return BrushStyle != 1 && HitTestRegion(x, y);
}

std::unique_ptr<TFigure> TCircle::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    auto copy = Create(PenWidth, b.X, b.Y, Radius, PenStyle, PenColor, BrushStyle, BrushColor, Layer, InDrawing,
                       Drawing);
    copyTurnState(*this, *copy);
    copy->Hatched = Hatched;
    copy->SetPointAt(1, GetPointAt(1));
    return copy;
}

void TCircle::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoublePoint c = GetPointAt(1);
    shapefill::DrawShape(*this, engine, grayed, true,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawCircle(penColor, PenWidth, c.X, c.Y, Radius, PenStyle, brushColor,
                                               brushStyle, region, 0, Hatched);
                         });
}

void TCircle::DrawDecorations(TQVDrawEngine& engine)
{
    TFigure::DrawDecorations(engine);
    engine.Canvas->Pen().Mode = InDrawing ? pmCopy : pmXor;
    engine.DrawMarker(2, Red, GetPointAt(1), 3, false);
}

std::unique_ptr<TFigure> TCircle::CreateFromTracer(TDrawingServices* drawing, TLayer* layer, TFigure& tracer) const
{
    const TNewStyle style = drawingDefaults(drawing);
    const TDoublePoint c = tracer.GetPointAt(1);
    return Create(style.PenWidth, c.X, c.Y, tracer.Radius, style.PenStyle, style.PenColor, style.BrushStyle,
                  style.BrushColor, layer, true, drawing);
}

bool TCircle::TraceClick(int clickIndex, double, double)
{
    return clickIndex == 2;
}

void TCircle::TraceMove(int, double x, double y)
{
    Radius = planeDistance(GetPointAt(1), x, y);
}

void TCircle::HandleDragMove(TDrawingServices*, TModPoint*, TFigure* copy, double x, double y, uint8_t)
{
    if (copy)
        copy->Radius = planeDistance(copy->GetPointAt(1), x, y);
}

void TCircle::ApplyHandleDrag(TDrawingServices*, TModPoint*, TFigure* copy, double, double, uint8_t)
{
    if (copy)
        Radius = copy->Radius;
    InvalidateRegion();
    ShapeChanged = true;
}

void TCircle::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedByte(90, stream, static_cast<uint8_t>(BrushStyle & 0xFF));
    WriteTaggedInt(20, stream, BrushColor);
    WriteTaggedDouble(220, stream, Radius);
}

void TCircle::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    if (PointCount != 1)
        fitPoints(*this, 1);
    if (!std::isfinite(Radius))
        Radius = 0;
}

void TCircle::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (readBrush(*this, tag, data, size))
        return;
    if (tag == 220)
        readDouble(data, size, Radius);
    else if (tag == 21)
        readTenths(data, size, Radius);
}

void TCircle::AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const
{
    const TDoublePoint c = GetPointAt(1);
    list.push_back(TVectorObject::CreateCircle(DoublePoint(c.X - origin.X, c.Y - origin.Y), Radius));
}

std::unique_ptr<TFigure> TCircle::ConvertToCurves()
{
    return chainPolyline(*this, CurveChain(), true);
}

bool TCircle::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnCircle(p.X, p.Y, c.X, c.Y, Radius))
        return false;
    const double a = LineAngle(c, p);
    list.push_back(TArc::Create(PenWidth, c.X, c.Y, Radius, a, a, PenStyle, PenColor, BrushStyle, BrushColor, asOpen,
                                Layer, true, Drawing));
    return true;
}

bool TCircle::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    TDoublePoint a, b;
    int count = 0;
    const bool found = IntersectLineCircle(p1, p2, GetPointAt(1), Radius, a, b, count, false) && count > 0;
    points.clear();
    if (count > 0)
        points.push_back(a);
    if (count > 1)
        points.push_back(b);
    return found;
}

// ---- TArc ------------------------------------------------------------------------------------

TArc::TArc(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TFigure(layer, inDrawing, drawing)
{
}

std::unique_ptr<TArc> TArc::Create(int penWidth, double cx, double cy, double r, double sAngle, double fAngle,
                                   int penStyle, TColor penColor, int brushStyle, TColor brushColor,
                                   TArcStyle arcStyle, TLayer* layer, bool inDrawing, TDrawingServices* drawing)
{
    auto arc = TFigure::New<TArc>(layer, inDrawing, drawing);
    const TDoublePoint c = DoublePoint(cx, cy);
    for (int i = 1; i <= 3; ++i) {
        arc->SetBasePoint(i, c);
        arc->SetPointAt(i, c);
    }
    arc->Radius = r;
    arc->ArcSAngle = sAngle;
    arc->ArcFAngle = fAngle;
    arc->ArcStyle = arcStyle;
    arc->PenWidth = penWidth;
    arc->PenStyle = penStyle;
    arc->PenColor = penColor;
    arc->BrushStyle = brushStyle;
    arc->BrushColor = brushColor;
    // The ends have their places from the start, so that an arc turned or
    // mirrored before it is first drawn keeps its angles.
    arc->PlaceEnds();
    for (int i = 2; i <= 3; ++i)
        arc->SetBasePoint(i, arc->GetPointAt(i));
    return arc;
}

void TArc::InitDefaults()
{
    TFigure::InitDefaults();
    PointCount = 3;
}

void TArc::PlaceEnds()
{
    if (ArcSAngle == 0 && ArcFAngle == 0)
        return; // such an arc takes its angles from its points
    const TDoublePoint c = GetPointAt(1);
    const double r = std::isfinite(Radius) ? Radius : 0;
    auto end = [&](double a) {
        if (!std::isfinite(a))
            return c;
        return TruncPoint4(DoublePoint(c.X + r * std::cos(a), c.Y + r * std::sin(a)));
    };
    SetPointAt(2, end(ArcSAngle));
    SetPointAt(3, end(ArcFAngle));
}

bool TArc::EndsCarryAngles() const
{
    const TDoublePoint c = GetPointAt(1);
    const TDoublePoint p2 = GetPointAt(2);
    const TDoublePoint p3 = GetPointAt(3);
    return !(p2.X == c.X && p2.Y == c.Y) && !(p3.X == c.X && p3.Y == c.Y);
}

void TArc::SwapAngles()
{
    std::swap(ArcSAngle, ArcFAngle);
    InvalidateRegion();
    ShapeChanged = true;
}

void TArc::SetArcStyle(TArcStyle style)
{
    ArcStyle = style;
    InvalidateRegion();
}

void TArc::GetStartPoint(TDoublePoint& p) const { p = GetPointAt(2); }
void TArc::GetEndPoint(TDoublePoint& p) const { p = GetPointAt(3); }

bool TArc::AngleInArc(double a) const
{
    const double s = ArcSAngle;
    const double f = ArcFAngle;
    // A direction that is no number lies on no arc.
    if (std::isnan(a))
        return false;
    if (f > s)
        return InRange(a, s, f);
    if (f < s)
        return !InRange(a, f, s);
    return f == s; // the full circle; false for angles that are no number
}

TDoublePointArr TArc::CurveChain() const
{
    const TDoublePoint c = GetPointAt(1);
    T2DPointArray chain;
    EllipseArcToBezier(chain, c.X, c.Y, Radius, Radius, 0, ArcSAngle, ArcFAngle);
    TDoublePointArr points;
    pointsFromChain(chain, points);
    if (points.empty())
        return points;
    const TDoublePoint first = points.front();
    const TDoublePoint last = points.back();
    TDoublePoint q;
    auto quarter = [&](const TDoublePoint& a, const TDoublePoint& b) {
        QuarterPoint(a, b, q);
        q.Z = 0;
        points.push_back(q);
    };
    if (ArcStyle == asPie) {
        quarter(last, c);
        quarter(c, last);
        points.push_back(DoublePoint(c.X, c.Y));
        quarter(c, first);
        quarter(first, c);
        points.push_back(first);
    } else if (ArcStyle == asChord) {
        quarter(last, first);
        quarter(first, last);
        points.push_back(first);
    }
    return points;
}

void TArc::BuildHandles(std::vector<TModPoint*>& list)
{
    const TDoublePoint c = GetPointAt(1);
    const double s = ArcSAngle;
    const double f = ArcFAngle;
    TDoublePoint m;
    if (f == s) {
        m = DoublePoint(c.X + Radius, c.Y);
    } else {
        const double mid = f > s ? (s + f) / 2 : s + (2 * pi - s + f) / 2;
        m = DoublePoint(c.X + Radius * std::cos(mid), c.Y + Radius * std::sin(mid));
    }
    if (Radius != 0) {
        addHandle(*this, list, hkPoint, 2, Blue, 3, c, 1);
        addHandle(*this, list, hkAxis, 0, Blue, 3, GetPointAt(2), 2);
        addHandle(*this, list, hkAxis, 0, Blue, 3, GetPointAt(3), 3);
    }
    addHandle(*this, list, hkAxis, 1, Red, 2, m, 4);
}

void TArc::FlipAxes(uint8_t vertZero, uint8_t horzZero)
{
    // Without a drawing the points stay where they are, and so do the angles.
    if (!Drawing)
        return;
    const bool flipY = vertZero != VertZero;
    const bool flipX = horzZero != HorzZero;
    TFigure::FlipAxes(vertZero, horzZero);
    // The angles stay in [0, 2 pi), where the hit test and the knife look
    // for them (pi - angle alone would go below 0).
    if (flipY) {
        ArcSAngle = PositiveAngle(2 * pi - ArcSAngle);
        ArcFAngle = PositiveAngle(2 * pi - ArcFAngle);
        SwapAngles();
    }
    if (flipX) {
        ArcSAngle = PositiveAngle(pi - ArcSAngle);
        ArcFAngle = PositiveAngle(pi - ArcFAngle);
        SwapAngles();
    }
}

void TArc::GetExtent(double& maxX, double& maxY, double& minX, double& minY) const
{
    const TDoublePoint c = GetPointAt(1);
    maxX = minX = c.X;
    maxY = minY = c.Y;
    GetArcExtents(c, ArcStyle, maxX, Radius, Radius, ArcSAngle, ArcFAngle, 0, maxY, minX, minY);
}

void TArc::Rotate(const TDoublePoint& centre, double angle)
{
    // The end points carry the angles through the turn; an arc of radius 0
    // has none, so its angles turn by themselves.
    const bool carried = EndsCarryAngles();
    TFigure::Rotate(centre, angle);
    const TDoublePoint c = GetPointAt(1);
    if (carried) {
        ArcSAngle = LineAngle(c, GetPointAt(2));
        ArcFAngle = LineAngle(c, GetPointAt(3));
    } else {
        ArcSAngle += angle;
        ArcFAngle += angle;
    }
}

void TArc::Mirror(const TDoublePoint& p1, const TDoublePoint& p2)
{
    const bool carried = EndsCarryAngles();
    TFigure::Mirror(p1, p2);
    const TDoublePoint c = GetPointAt(1);
    if (carried) {
        ArcSAngle = LineAngle(c, GetPointAt(2));
        ArcFAngle = LineAngle(c, GetPointAt(3));
    } else {
        const double axis = LineAngle(p1, p2);
        ArcSAngle = 2 * axis - ArcSAngle;
        ArcFAngle = 2 * axis - ArcFAngle;
    }
    SwapAngles();
}

bool TArc::HitTest(double x, double y)
{
    if (TFigure::HitTest(x, y))
        return true;
    const TDoublePoint c = GetPointAt(1);
    if (IsPointOnCircle(x, y, c.X, c.Y, Radius) && AngleInArc(LineAngle(c, DoublePoint(x, y))))
        return true;
    if (BrushStyle != 1 && (ArcStyle != asOpen || ArcSAngle == ArcFAngle))
        return HitTestRegion(x, y);
    return false;
}

std::unique_ptr<TFigure> TArc::Clone()
{
    const TDoublePoint b = GetBasePoint(1);
    auto copy = Create(PenWidth, b.X, b.Y, Radius, ArcSAngle, ArcFAngle, PenStyle, PenColor, BrushStyle, BrushColor,
                       ArcStyle, Layer, InDrawing, Drawing);
    copyTurnState(*this, *copy);
    for (int i = 1; i <= 3; ++i) {
        copy->SetPointAt(i, GetPointAt(i));
        copy->SetBasePoint(i, GetBasePoint(i));
    }
    return copy;
}

void TArc::Draw(TQVDrawEngine& engine, bool grayed)
{
    const TDoublePoint c = GetPointAt(1);
    if (ArcSAngle == 0 && ArcFAngle == 0) {
        ArcSAngle = LineAngle(c, GetPointAt(2));
        ArcFAngle = LineAngle(c, GetPointAt(3));
    }
    TDoublePoint start = GetPointAt(2);
    TDoublePoint end = GetPointAt(3);
    shapefill::DrawShape(*this, engine, grayed, ArcStyle != asOpen,
                         [&](TColor penColor, TColor brushColor, TBrushStyle brushStyle, HRGN& region) {
                             engine.DrawCircleArc(penColor, PenWidth, c.X, c.Y, Radius, ArcSAngle, ArcFAngle,
                                                  PenStyle, brushColor, brushStyle, ArcStyle, region, start, end,
                                                  Combined, RowStyle, 3.5, 1.2);
                         });
    SetPointAt(2, TruncPoint4(start));
    SetPointAt(3, TruncPoint4(end));
}

std::unique_ptr<TFigure> TArc::CreateFromTracer(TDrawingServices* drawing, TLayer* layer, TFigure& tracer) const
{
    const TNewStyle style = drawingDefaults(drawing);
    const TDoublePoint c = tracer.GetPointAt(1);
    auto* source = dynamic_cast<TArc*>(&tracer);
    const double s = source ? source->ArcSAngle : 0;
    const double f = source ? source->ArcFAngle : 0;
    int arcStyle = drawing ? drawing->DefaultArcStyle() : asOpen;
    if (arcStyle < asOpen || arcStyle > asChord)
        arcStyle = asOpen;
    return Create(style.PenWidth, c.X, c.Y, tracer.Radius, s, f, style.PenStyle, style.PenColor, style.BrushStyle,
                  style.BrushColor, static_cast<TArcStyle>(arcStyle), layer, true, drawing);
}

std::unique_ptr<TFigure> TArc::CreateTracer(double x, double y) const
{
    return Create(1, x, y, 0, 0, 0, 1, TracerColor, 0, 0, asOpen, nullptr, false, nullptr);
}

bool TArc::TraceClick(int clickIndex, double x, double y)
{
    const TDoublePoint c = GetPointAt(1);
    const double a = LineAngle(c, DoublePoint(x, y));
    if (clickIndex == 2) {
        Radius = planeDistance(c, x, y);
        ArcSAngle = a;
        ArcFAngle = a;
        return false;
    }
    if (clickIndex == 3) {
        ArcFAngle = a;
        return true;
    }
    return false;
}

void TArc::TraceMove(int clickIndex, double x, double y)
{
    const TDoublePoint c = GetPointAt(1);
    const double a = LineAngle(c, DoublePoint(x, y));
    if (clickIndex == 1) {
        Radius = planeDistance(c, x, y);
        ArcSAngle = ArcFAngle = a;
    } else if (clickIndex == 2) {
        ArcFAngle = a;
    }
}

std::unique_ptr<TFigure> TArc::CreateDragCopy()
{
    const TDoublePoint c = GetPointAt(1);
    auto copy = Create(1, c.X, c.Y, Radius, ArcSAngle, ArcFAngle, 1, TracerColor, 0, 0, ArcStyle, nullptr, false,
                       nullptr);
    copy->RotationCentre = RotationCentre;
    return copy;
}

void TArc::HandleDragMove(TDrawingServices*, TModPoint* handle, TFigure* copy, double x, double y, uint8_t)
{
    auto* target = dynamic_cast<TArc*>(copy);
    if (!handle || !target)
        return;
    const TDoublePoint c = GetPointAt(1);
    const double a = LineAngle(c, DoublePoint(x, y));
    switch (handle->Index) {
    case 2: target->ArcSAngle = a; break;
    case 3: target->ArcFAngle = a; break;
    case 4:
    case 5:
        // The rubber band shows the whole circle while the radius changes.
        target->Radius = planeDistance(c, x, y);
        target->ArcFAngle = target->ArcSAngle;
        break;
    default: break;
    }
}

void TArc::ApplyHandleDrag(TDrawingServices*, TModPoint* handle, TFigure*, double x, double y, uint8_t)
{
    if (!handle)
        return;
    const TDoublePoint c = GetPointAt(1);
    switch (handle->Index) {
    case 2: ArcSAngle = LineAngle(c, DoublePoint(x, y)); break;
    case 3: ArcFAngle = LineAngle(c, DoublePoint(x, y)); break;
    case 4: Radius = planeDistance(c, x, y); break;
    default: return;
    }
    InvalidateRegion();
    ShapeChanged = true;
}

void TArc::AddPopupItems(TPopupItems& menu, int& id)
{
    FirstPopupId = id;
    menu.push_back({"Open Arc", id, ArcStyle == asOpen});
    menu.push_back({"Pie Arc", id + 1, ArcStyle == asPie});
    menu.push_back({"fmChordArc", id + 2, ArcStyle == asChord});
    menu.push_back({"Invert Arc", id + 3, false});
    id += 4;
}

void TArc::PopupItemClick(int id)
{
    switch (id - FirstPopupId) {
    // A new closing changes the outline: the hit region goes with it.
    case 0: SetArcStyle(asOpen); break;
    case 1: SetArcStyle(asPie); break;
    case 2: SetArcStyle(asChord); break;
    case 3: SwapAngles(); break;
    default: break;
    }
}

void TArc::SaveToStream(TStream& stream)
{
    TFigure::SaveToStream(stream);
    WriteTaggedByte(90, stream, static_cast<uint8_t>(BrushStyle & 0xFF));
    WriteTaggedByte(91, stream, ArcStyle);
    WriteTaggedInt(20, stream, BrushColor);
    WriteTaggedDouble(222, stream, Radius);
    WriteTaggedDouble(220, stream, ArcSAngle);
    WriteTaggedDouble(221, stream, ArcFAngle);
}

void TArc::LoadProperties(TStream& stream)
{
    TFigure::LoadProperties(stream);
    if (!std::isfinite(Radius))
        Radius = 0;
    if (PointCount != 3) {
        const bool shortOfEnds = PointCount < 3;
        fitPoints(*this, 3);
        if (shortOfEnds) {
            PlaceEnds();
            for (int i = 2; i <= 3; ++i)
                SetBasePoint(i, GetPointAt(i));
        }
    }
}

void TArc::SetStreamProperty(uint8_t tag, const void* data, int64_t size)
{
    if (readBrush(*this, tag, data, size))
        return;
    uint8_t style;
    switch (tag) {
    case 91:
        // Only the three closings exist; another value keeps the open arc.
        if (readByte(data, size, style) && style <= asChord)
            ArcStyle = static_cast<TArcStyle>(style);
        break;
    case 222: readDouble(data, size, Radius); break;
    case 220: readDouble(data, size, ArcSAngle); break;
    case 221: readDouble(data, size, ArcFAngle); break;
    case 21: readTenths(data, size, Radius); break;
    default: break;
    }
}

std::unique_ptr<TFigure> TArc::ConvertToCurves()
{
    return chainPolyline(*this, CurveChain(), ArcStyle != asOpen);
}

bool TArc::SplitAt(const TDoublePoint& p, TOwnedFigureList& list)
{
    const TDoublePoint c = GetPointAt(1);
    if (!IsPointOnCircle(p.X, p.Y, c.X, c.Y, Radius))
        return false;
    const double a = LineAngle(c, p);
    if (!AngleInArc(a))
        return false;
    // At an end there is nothing to cut off: a piece from an angle to the
    // same angle would be the whole circle.
    if (a == ArcSAngle || a == ArcFAngle)
        return false;
    list.push_back(Create(PenWidth, c.X, c.Y, Radius, ArcSAngle, a, PenStyle, PenColor, BrushStyle, BrushColor,
                          ArcStyle, Layer, true, Drawing));
    list.push_back(Create(PenWidth, c.X, c.Y, Radius, a, ArcFAngle, PenStyle, PenColor, BrushStyle, BrushColor,
                          ArcStyle, Layer, true, Drawing));
    return true;
}

bool TArc::IntersectSegment(const TDoublePoint& p1, const TDoublePoint& p2, TDoublePointArr& points)
{
    const TDoublePoint c = GetPointAt(1);
    TDoublePoint a, b;
    int count = 0;
    IntersectLineCircle(p1, p2, c, Radius, a, b, count, false);
    points.clear();
    for (int i = 0; i < count && i < 2; ++i) {
        const TDoublePoint& q = i == 0 ? a : b;
        if (IsPointOnCircle(q.X, q.Y, c.X, c.Y, Radius) && AngleInArc(LineAngle(c, q)))
            points.push_back(q);
    }
    return !points.empty();
}

// ---- primitives ----------------------------------------------------------------------------------

void InstallRoundPrimitives()
{
    SetPrimitiveMaker(skCentreRadius, [](const TDoublePointArr& points, double radius) -> std::unique_ptr<TFigure> {
        const TDoublePoint c = points.empty() ? TDoublePoint{} : points.front();
        return TCircle::Create(1, c.X, c.Y, radius, 1, TracerColor, 1, 0xFFFFFF, nullptr, false, nullptr);
    });
}

} // namespace orvane
