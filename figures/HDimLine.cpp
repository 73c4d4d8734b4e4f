/*
 * Binds the shared dimension line code to the horizontal axis: construction and label fitting pass
 * the same HorizontalDimAxis, while copies and tracers come from templates given this type.
 */
#include "figures/DimLine.h"

#include "figures/DimLineSupport.h"
#include "figures/FigureStyle.h"

namespace orvane {

// The type's own name becomes the registry's look-up name, so renaming the type changes it.
ORVANE_DEFINE_FIGURE_CLASS(THDimLine)

THDimLine::THDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TAxisDimLine(layer, inDrawing, drawing, HorizontalDimAxis)
{
}

uint8_t THDimLine::FitLabeling(const TDoublePoint& p1, const TDoublePoint& p2)
{
    return FitAxisLabeling(HorizontalDimAxis, p1, p2);
}

std::unique_ptr<TFigure> THDimLine::Clone() { return CloneAs<THDimLine>(); }

std::unique_ptr<TFigure> THDimLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // Only the making's drawing and layer are passed on, not its Style or Options.
    return MakeFromTracer<THDimLine>(making.Drawing, making.Layer, tracer, Anchor());
}

std::unique_ptr<TFigure> THDimLine::CreateTracer(double x, double y) const
{
    return MakeTracer<THDimLine>(x, y);
}

std::unique_ptr<TFigure> THDimLine::CreateDragCopy() { return MakeDragCopy<THDimLine>(); }

} // namespace orvane
