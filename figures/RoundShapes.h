#pragma once
// What the round shapes (ellipse, circle, arc) share: their handles, the
// brush part of their record sections, the fitting of a record's points,
// new figures with the drawing's defaults, their conversion to curves, and
// the trace and drag steps of the shapes drawn about a centre.

#include "figures/Ellipse.h"
#include "figures/ModPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::roundshape {

constexpr TColor Blue = 0xFF0000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x008000;

// A handle with its own marker size (the base helper uses the standard size).
void AddSizedHandle(TFigure& figure, std::vector<TModPoint*>& list, uint8_t kind, uint8_t shape, TColor color,
               double size, const TDoublePoint& p, int index);

// The plane distance from A to (X, Y).
double PlaneDistance(const TDoublePoint& a, double x, double y);

// The points of a Bezier chain, appended to Points.
void PointsFromChain(const T2DPointArray& chain, TDoublePointArr& points);

// A length stored by older records as an integer in tenths; false (Value
// untouched) for a payload of the wrong size.
bool ReadTenths(const void* data, int64_t size, double& value);

// The brush style and colour; true when Tag was one of them.
bool ReadBrush(TFigure& figure, uint8_t tag, const void* data, int64_t size);
void WriteBrush(const TFigure& figure, TStream& stream);

// A record that gave the figure fewer points than its class uses gets the
// missing ones at its first point; one with more is cut to the class's count.
void FitPoints(TFigure& figure, int count);

// The polyline of a shape's Bezier chain, in the drawing on the shape's
// layer with its pen and brush; none for a shape too degenerate to have a chain.
std::unique_ptr<TFigure> ChainPolyline(const TFigure& shape, const TDoublePointArr& chain, bool closed);

// Angle, rotation centre and rotation angle.
void CopyTurnState(const TFigure& from, TFigure& to);

// The trace of a shape drawn about its centre (click 1): until click 2 the
// pointer sets the shape's first measure, until click 3 its second, and
// click 3 ends the trace. Shape.TraceStage(Stage, X, Y) applies the pointer
// to measure Stage (1 or 2).
template <typename TShape>
bool TraceCentredClick(TShape& shape, int clickIndex, double x, double y)
{
    if (clickIndex == 2 || clickIndex == 3)
        shape.TraceStage(clickIndex - 1, x, y);
    return clickIndex == 3;
}

template <typename TShape>
void TraceCentredMove(TShape& shape, int clickIndex, double x, double y)
{
    if (clickIndex == 1 || clickIndex == 2)
        shape.TraceStage(clickIndex, x, y);
}

// The drag of a handle, measured from Shape's centre:
// Shape.DragHandle(Target, Index, X, Y, Preview) applies it to Target (the
// drag copy while the pointer moves, with Preview, and the shape itself on
// release) and answers whether Target changed.
template <typename TShape>
void DragCopy(const TShape& shape, TModPoint* handle, TFigure* copy, double x, double y)
{
    auto* target = dynamic_cast<TShape*>(copy);
    if (handle && target)
        shape.DragHandle(*target, handle->Index, x, y, true);
}

template <typename TShape>
void ApplyDrag(TShape& shape, TModPoint* handle, double x, double y)
{
    if (!handle || !shape.DragHandle(shape, handle->Index, x, y, false))
        return;
    shape.InvalidateRegion();
    shape.ShapeChanged = true;
}

} // namespace orvane::roundshape
