#pragma once
// How the closed shapes (ellipse, circle, arc, rectangle) meet the figure's
// fill while they draw: the brush colour, whether the hit region must exist
// before the fill is painted, the brush style of the outline pass, and the
// fill pass itself. The extended fill plugs in here; until then a shape
// fills with the platform brush of its BrushStyle and has no fill pass.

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

// The platform brush style of a fill code: codes 0 to 7 are the platform
// styles, anything else (the extended fills, damaged values) draws clear.
inline TBrushStyle PlatformBrushStyle(int brushStyle)
{
    return brushStyle >= bsSolid && brushStyle <= bsDiagCross ? static_cast<TBrushStyle>(brushStyle) : bsClear;
}

// The brush style the outline pass draws with.
inline TBrushStyle OutlineBrushStyle(const TFigure& figure)
{
    return PlatformBrushStyle(figure.BrushStyle);
}

// True when the hit region must be built by a first outline pass before the
// fill is painted into it.
inline bool NeedsFillRegion(const TFigure&)
{
    return false;
}

// The extended fill and the inside objects, clipped to the hit region.
inline void DrawFillPass(TFigure&, TQVDrawEngine&, bool)
{
}

} // namespace shapefill
} // namespace orvane
