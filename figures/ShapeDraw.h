#pragma once
// The drawing order every closed shape (ellipse, circle, arc, rectangle)
// follows: when the fill needs the hit region, a first outline pass builds
// it; the fill pass paints into it; then the outline is drawn over the fill,
// building the region only while the figure is in the drawing.

#include "figures/ShapeFill.h"
#include "render/DrawEngine.h"

namespace orvane::shapefill {

// outline(penColor, brushColor, brushStyle, region) draws the shape's outline
// once and builds the region it is given (a reference). A shape that is not filled (an open arc) skips the region and fill
// passes.
template <typename Outline>
void DrawShape(TFigure& figure, TQVDrawEngine& engine, bool grayed, bool filled, Outline outline)
{
    const TColor penColor = figure.EffectivePenColor(grayed);
    const TColor brushColor = EffectiveBrushColor(figure, grayed);
    const TBrushStyle brushStyle = OutlineBrushStyle(figure);
    const TPenMode mode = figure.InDrawing ? pmCopy : pmXor;
    engine.Canvas->Pen().Mode = mode;
    if (filled) {
        if (NeedsFillRegion(figure))
            outline(penColor, brushColor, brushStyle, figure.RgnHandle);
        DrawFillPass(figure, engine, grayed);
        engine.Canvas->Pen().Mode = mode;
    }
    HRGN none = 1;
    HRGN& region = figure.InDrawing ? figure.RgnHandle : none;
    outline(penColor, brushColor, brushStyle, region);
}

} // namespace orvane::shapefill
