#pragma once
// The automatic dimension children of lines, polylines and rectangles: an
// aligned dimension along a side, put on the side away from another segment.

#include "figures/DimLine.h"

#include <memory>

namespace orvane {

// A new aligned dimension of A-B, without layer, in Drawing: point 3 lies
// 6 mm from the middle of A-B on the side away from the middle of C-D.
std::unique_ptr<TADimLine> MakeAlignedDim(const TDoublePoint& a, const TDoublePoint& b, const TDoublePoint& c,
                                          const TDoublePoint& d, TDrawingServices* drawing);

} // namespace orvane
