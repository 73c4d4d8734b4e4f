#pragma once
// The pixel work of the editor's tools and the view's arithmetic, apart
// from the widgets: zoom steps, screen and canvas coordinates, brush,
// pen, fill and colour picker on a layer.

#include "plugins/tintory/PaintLayers.h"

#include <QColor>

#include <vector>

namespace orvane::paint {

// The tool numbers (the tool buttons' tags).
enum TPaintTool {
    ptMove = 1, ptSelectRect = 2, ptSelectEllipse = 3, ptBrush = 4, ptPen = 5, ptPicker = 6, ptPan = 7,
    ptZoom = 8, ptSelectFreehand = 9, ptFill = 10
};

// The editor's cursor numbers.
enum TPaintCursor {
    crZoomIn = 31, crZoomOut = 32, crPen = 33, crBrush = 35, crBucket = 36, crDropper = 37, crPan = 38,
    crMove = 39, crMoveSelection = 40, crCrossAdd = 41, crCrossSubtract = 42, crCrossNew = 43
};

// The cursor a tool shows when no key is held.
int ToolCursor(int tool);

// A click of the Zoom tool: up by 10 percent, down by 30 with Ctrl; never below 10.
int ZoomStep(int zoom, bool ctrl);

struct TViewMapping {
    int Zoom = 100;
    int OffsetX = 0;
    int OffsetY = 0;
    QPoint ScreenToCanvas(QPoint screen) const;
    QPoint CanvasToScreen(QPoint canvas) const;
};

// The brush of a cell of the brush grid (8 columns, 4 rows): its size and shape.
struct TBrushShape {
    int Size = 3;
    bool Round = false;
};
TBrushShape BrushOfCell(int column, int row);

// Stamps the brush at every canvas point onto the layer's bitmap, and at
// every pixel step between consecutive points.
void BrushStroke(TPaintLayer& layer, const std::vector<QPoint>& canvasPoints, TBrushShape brush, QColor color);
// A polyline (two points: a line) through canvas points on the layer's bitmap.
void PenStroke(TPaintLayer& layer, const std::vector<QPoint>& canvasPoints, int width, QColor color);
// Fills the 4-connected area of exactly the colour at the canvas point;
// false (nothing changed) outside the layer's bitmap.
bool FloodFill(TPaintLayer& layer, QPoint canvas, QColor color);
// The colour of the layer's pixel at the canvas point; false outside its bitmap.
bool PickColor(const TPaintLayer& layer, QPoint canvas, QColor& color);

} // namespace orvane::paint
