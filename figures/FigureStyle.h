#pragma once
// The settings a figure is made with, in named fields, so that a creator's
// call reads as names: its pen (TStroke, the renderers' own), its brush
// (TFill) and where it goes (TCreation).

#include "figures/Figure.h"
#include "render/DrawEngine.h"

namespace orvane {

// The brush of a figure being made.
struct TFill {
    int Style = 1;
    TColor Color = 0xFFFFFF;
};

// Where a figure being made goes: its layer, whether it is part of the
// drawing (tracers and drag copies are not), and the drawing.
struct TCreation {
    TLayer* Layer = nullptr;
    bool InDrawing = false;
    TDrawingServices* Drawing = nullptr;
};

// The rubber band's pen (width 1, style 1, green) and brush (none).
inline constexpr TStroke TracerStroke{1, 1, TracerColor};
inline constexpr TFill TracerFill{0, 0};

inline TStroke StrokeOf(const TFigure& figure) { return {figure.PenWidth, figure.PenStyle, figure.PenColor}; }
inline TFill FillOf(const TFigure& figure) { return {figure.BrushStyle, figure.BrushColor}; }
// The figure's layer, drawing and membership of the drawing.
inline TCreation CreationOf(const TFigure& figure) { return {figure.Layer, figure.InDrawing, figure.Drawing}; }
// The figure's layer and drawing, the new figure part of the drawing.
inline TCreation BesideOf(const TFigure& figure) { return {figure.Layer, true, figure.Drawing}; }

} // namespace orvane
