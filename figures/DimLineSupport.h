#pragma once
// What the dimension classes share beyond TDimLine's own members: where
// each class keeps point 3, the handle numbers they answer, and the
// templates that make tracers, drag copies, clones and finished figures of
// a given class.

#include "figures/DimLine.h"
#include "figures/ModPoint.h"
#include "geometry/PointGeometry.h"

namespace orvane {

namespace dimline {

constexpr TColor DimTracerColor = 65280;
constexpr double LabelingThreshold = 10;

// The number (1 to 3) of a point handle; 0 for no handle or another one.
inline int HandleIndex(const TModPoint* handle)
{
    return handle && handle->Index >= 1 && handle->Index <= 3 ? handle->Index : 0;
}

// Where point 3 of each class stands: for the horizontal dimension on the
// vertical through the middle of P1 and P2, for the vertical one on the
// horizontal through it, for the others moved parallel to P1P2 onto the
// perpendicular bisector of P1P2.
inline TDoublePoint OnVerticalMid(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    return DoublePoint((p1.X + p2.X) / 2, p3.Y);
}

inline TDoublePoint OnHorizontalMid(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    return DoublePoint(p3.X, (p1.Y + p2.Y) / 2);
}

inline TDoublePoint OnBisector(const TDoublePoint& p1, const TDoublePoint& p2, const TDoublePoint& p3)
{
    double x = p3.X, y = p3.Y;
    ProjectToBisector(p1, p2, x, y);
    return DoublePoint(x, y);
}

} // namespace dimline

// The axes of THDimLine and TVDimLine (figures/AxisDimLine.cpp).
extern const TDimAxis HorizontalDimAxis;
extern const TDimAxis VerticalDimAxis;

template <typename T>
std::unique_ptr<T> TDimLine::MakeTracer(double x, double y)
{
    auto tracer = TFigure::New<T>(nullptr, false, nullptr);
    SetPrimitiveSettings(*tracer);
    tracer->PenColor = dimline::DimTracerColor;
    const TDoublePoint p = DoublePoint(x, y);
    for (int i = 1; i <= 3; ++i)
        tracer->PlacePoint(i, p);
    tracer->PointCount = 3;
    tracer->Labeling = 0;
    return tracer;
}

template <typename T>
std::unique_ptr<TFigure> TDimLine::MakeDragCopy() const
{
    auto copy = TFigure::New<T>(nullptr, false, nullptr);
    SetPrimitiveSettings(*copy);
    copy->PenColor = dimline::DimTracerColor;
    for (int i = 1; i <= 3; ++i)
        copy->PlacePoint(i, GetPointAt(i));
    copy->PointCount = 3;
    copy->RotationCentre = RotationCentre;
    copy->EndType = EndType;
    copy->Labeling = Labeling;
    return copy;
}

template <typename T>
std::unique_ptr<TFigure> TDimLine::MakeFromTracer(TDrawingServices* drawing, TLayer* layer, TFigure& tracer,
                                                  TPointThree anchor)
{
    auto figure = TFigure::New<T>(layer, true, drawing);
    const TDoublePoint p1 = tracer.GetPointAt(1), p2 = tracer.GetPointAt(2);
    figure->PlacePoint(1, p1);
    figure->PlacePoint(2, p2);
    figure->PlacePoint(3, anchor(p1, p2, tracer.GetPointAt(3)));
    if (auto* dim = dynamic_cast<TDimLine*>(&tracer)) {
        figure->Labeling = dim->Labeling;
        figure->EndType = dim->EndType;
    }
    return figure;
}

template <typename T>
std::unique_ptr<T> TDimLine::CloneAs() const
{
    auto copy = TFigure::New<T>(Layer, InDrawing, Drawing);
    CopyTo(*copy);
    return copy;
}

} // namespace orvane
