/*
 * Binds the shared axis dimension line code to the vertical direction: the constructor and
 * FitLabeling pass VerticalDimAxis, and the four making methods only name TVDimLine as the type
 * their templates build.
 */
#include "figures/DimLine.h"

#include "figures/DimLineSupport.h"
#include "figures/FigureStyle.h"

namespace orvane {

ORVANE_DEFINE_FIGURE_CLASS(TVDimLine)

TVDimLine::TVDimLine(TLayer* layer, bool inDrawing, TDrawingServices* drawing)
    : TAxisDimLine(layer, inDrawing, drawing, VerticalDimAxis)
{
}

uint8_t TVDimLine::FitLabeling(const TDoublePoint& p1, const TDoublePoint& p2)
{
    return FitAxisLabeling(VerticalDimAxis, p1, p2);
}

std::unique_ptr<TFigure> TVDimLine::Clone() { return CloneAs<TVDimLine>(); }

std::unique_ptr<TFigure> TVDimLine::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    // Anchor() is called on this figure, not on the tracer.
    return MakeFromTracer<TVDimLine>(making.Drawing, making.Layer, tracer, Anchor());
}

std::unique_ptr<TFigure> TVDimLine::CreateTracer(double x, double y) const
{
    return MakeTracer<TVDimLine>(x, y);
}

std::unique_ptr<TFigure> TVDimLine::CreateDragCopy() { return MakeDragCopy<TVDimLine>(); }

} // namespace orvane
