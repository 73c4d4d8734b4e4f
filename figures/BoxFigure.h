#pragma once
// Construction shared by the box-shaped figure classes (the rectangle and the
// classes built on it): the unturned box spanned by two corners, with a pen
// and a brush, named and given its class's defaults.

#include "figures/Figure.h"
#include "figures/FigureStyle.h"

#include <memory>

namespace orvane {

// A figure of class T whose four corners run (A.X, A.Y), (B.X, A.Y),
// (B.X, B.Y), (A.X, B.Y), current and base alike; InitDefaults runs last.
template <typename T>
std::unique_ptr<T> CreateBoxFigure(const TDoublePoint& a, const TDoublePoint& b, const TStroke& stroke,
                                   const TFill& fill, const TCreation& creation)
{
    auto box = std::make_unique<T>(creation.Layer, creation.InDrawing, creation.Drawing);
    box->Name = box->MakeDefaultName();
    const TDoublePoint corners[4] = {a, DoublePoint(b.X, a.Y), b, DoublePoint(a.X, b.Y)};
    // Room for the four corners at once (the array would grow three times).
    if (box->Points.empty())
        box->Points.reserve(4);
    for (int i = 1; i <= 4; ++i) {
        box->SetPointAt(i, corners[i - 1]);
        box->SetBasePoint(i, corners[i - 1]);
    }
    box->PenWidth = stroke.Width;
    box->PenStyle = stroke.Style;
    box->PenColor = stroke.Color;
    box->BrushStyle = fill.Style;
    box->BrushColor = fill.Color;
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
    copy.SetRotationAngle(source.RotationAngle());
    copy.RotationCentre = source.RotationCentre;
}

} // namespace orvane
