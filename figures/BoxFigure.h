#pragma once
// Construction shared by the box-shaped figure classes (the rectangle and the
// classes built on it): the unturned box spanned by two corners, with a pen
// and a brush, named and given its class's defaults.

#include "figures/Figure.h"

#include <memory>

namespace orvane {

// A figure of class T whose four corners run (X1, Y1), (X2, Y1), (X2, Y2),
// (X1, Y2), current and base alike; InitDefaults runs last.
template <typename T>
std::unique_ptr<T> CreateBoxFigure(int penWidth, double x1, double y1, double x2, double y2, int penStyle,
                                   TColor penColor, int brushStyle, TColor brushColor, TLayer* layer,
                                   bool inDrawing, TDrawingServices* drawing)
{
    auto box = std::make_unique<T>(layer, inDrawing, drawing);
    box->Name = box->MakeDefaultName();
    const TDoublePoint corners[4] = {DoublePoint(x1, y1), DoublePoint(x2, y1), DoublePoint(x2, y2),
                                     DoublePoint(x1, y2)};
    for (int i = 1; i <= 4; ++i) {
        box->SetBasePoint(i, corners[i - 1]);
        box->SetPointAt(i, corners[i - 1]);
    }
    box->PenWidth = penWidth;
    box->PenStyle = penStyle;
    box->PenColor = penColor;
    box->BrushStyle = brushStyle;
    box->BrushColor = brushColor;
    box->InitDefaults();
    return box;
}

// Copies the four current and base corners, the turn and its centre of
// Source into Copy (the clones of the box-shaped object figures).
inline void CopyBoxPlacement(const TFigure& source, TFigure& copy)
{
    for (int i = 1; i <= 4; ++i) {
        copy.SetPointAt(i, source.GetPointAt(i));
        copy.SetBasePoint(i, source.GetBasePoint(i));
    }
    copy.RotationAngle = source.RotationAngle;
    copy.RotationCentre = source.RotationCentre;
}

} // namespace orvane
