#pragma once
// The settings a figure is made with, in named fields, so that a creator's
// call reads as names: its pen (TStroke, the renderers' own), its brush
// (TFill), the whole style as one value (TFigureStyle), where it goes
// (TCreation) and what a tool hands a figure class that makes a figure from
// its tracer (TFigureMaking).

#include "figures/Figure.h"
#include "render/DrawEngine.h"

#include <cstdint>
#include <string>

namespace orvane {

// The brush of a figure being made.
struct TFill {
    int Style = 1;
    TColor Color = 0xFFFFFF;
    friend bool operator==(const TFill&, const TFill&) = default;
};

// The style of a figure as one value: pen, brush, arrow heads (a
// TRowStyle), arc style (a TArcStyle) and the kinds of the extended fill. The
// drawing keeps its defaults for new figures as one of these. The values of
// a field are those of the figure field of the same name.
struct TFigureStyle {
    TStroke Pen;
    TFill Brush;
    int RowStyle = 0;
    int ArcStyle = asOpen;
    uint8_t HatchStyle = 0;
    uint8_t GradientStyle = 0;
    uint8_t TextureStyle = 0;
    friend bool operator==(const TFigureStyle&, const TFigureStyle&) = default;
};

// Where a figure being made goes: its layer, whether it is part of the
// drawing (tracers and drag copies are not), and the drawing.
struct TCreation {
    TLayer* Layer = nullptr;
    bool InDrawing = false;
    TDrawingServices* Drawing = nullptr;
};

// What a new figure takes from its drawing besides the style: whether a
// polyline closes, the height (mm) and font of a text, the folder the picture
// tools open first and the name a user-drawn figure is given; and the
// average character width of a text (mm; 0, the face's natural width, is
// what the drawing's tools make).
struct TCreationOptions {
    bool PLineClosed = false;
    double TextHeight = 8.0;
    TFont Font;
    std::string PictureFolder;
    std::string UserFigureName;
    double TextCharWidth = 0.0;
};

// What a tool hands a figure class when a trace ends: the drawing and layer
// the figure goes to and the style and options it is made with. Without a
// drawing the style is TFigureStyle's own defaults.
struct TFigureMaking {
    TDrawingServices* Drawing = nullptr;
    TLayer* Layer = nullptr;
    TFigureStyle Style;
    TCreationOptions Options;

    // A figure of the drawing on the layer.
    TCreation Creation() const { return {Layer, true, Drawing}; }
};

// The making with the drawing's own defaults (none without a drawing).
TFigureMaking MakingFor(TDrawingServices* drawing, TLayer* layer);

// The rubber band's pen (width 1, style 1, green) and brush (none).
inline constexpr TStroke TracerStroke{1, 1, TracerColor};
inline constexpr TFill TracerFill{0, 0};

inline TStroke StrokeOf(const TFigure& figure) { return {figure.PenWidth, figure.PenStyle, figure.PenColor}; }
inline TFill FillOf(const TFigure& figure) { return {figure.BrushStyle, figure.BrushColor}; }
// The figure's layer, drawing and membership of the drawing.
inline TCreation CreationOf(const TFigure& figure) { return {figure.Layer, figure.InDrawing, figure.Drawing}; }
// The figure's layer and drawing, the new figure part of the drawing.
inline TCreation BesideOf(const TFigure& figure) { return {figure.Layer, true, figure.Drawing}; }

// The side factor of offset copies: how far the round and box shapes move
// inwards for a parallel copy at Distance. The drawing negates Distance for a
// drawing whose vertical zero is at the bottom, so that a positive distance
// shrinks the shapes in either orientation.
inline double OffsetSide(const TFigure& figure, double distance)
{
    return figure.VertZero == vzTop ? distance : -distance;
}

} // namespace orvane
