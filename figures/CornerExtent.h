#pragma once
// The extent of a box-shaped figure: the smallest and largest coordinates of
// its four corners (points 1 to 4), whatever way the box is turned.

#include "figures/Figure.h"

#include <algorithm>

namespace orvane {

inline void CornerExtent(const TFigure& figure, double& maxX, double& maxY, double& minX, double& minY)
{
    TDoublePoint p = figure.GetPointAt(1);
    maxX = minX = p.X;
    maxY = minY = p.Y;
    for (int i = 2; i <= 4; ++i) {
        p = figure.GetPointAt(i);
        maxX = std::max(maxX, p.X);
        minX = std::min(minX, p.X);
        maxY = std::max(maxY, p.Y);
        minY = std::min(minY, p.Y);
    }
}

} // namespace orvane
