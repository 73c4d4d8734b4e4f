#pragma once
// How the closed shapes (ellipse, circle, arc, rectangle) meet the figure's
// fill while they draw: the brush colour, whether the hit region must exist
// before the fill is painted, the brush style of the outline pass, and the
// fill pass itself (the figure fill and the figures inside it).

#include "figures/Figure.h"
#include "figures/Layer.h"
#include "platform/Canvas.h"

namespace orvane {

class TQVDrawEngine;

namespace shapefill {

// BrushColor, the layer's default brush colour for -255, silver when grayed.
inline TColor EffectiveBrushColor(const TFigure& figure, bool grayed)
{
    if (grayed)
        return GrayedColor;
    if (figure.BrushColor == LayerDefaultColor && figure.Layer)
        return figure.Layer->DefaultBrushColor;
    return figure.BrushColor;
}

// The brush style the outline pass draws with.
inline TBrushStyle OutlineBrushStyle(const TFigure& figure)
{
    return figure.GetFillBrushStyle();
}

// True when the hit region must be built by a first outline pass before the
// fill is painted into it.
inline bool NeedsFillRegion(const TFigure& figure)
{
    return figure.NeedsFillRegion();
}

// The extended fill and the inside objects, clipped to the hit region.
inline void DrawFillPass(TFigure& figure, TQVDrawEngine& engine, bool grayed)
{
    figure.DrawFill(engine, grayed);
    figure.DrawInsideObjects(engine, grayed);
}

} // namespace shapefill
} // namespace orvane
