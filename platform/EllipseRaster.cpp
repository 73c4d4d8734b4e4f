#include "platform/EllipseRaster.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Beyond this the arithmetic in doubles no longer holds whole pixels.
constexpr double FarCoordinate = 4503599627370496.0 / 4; // 2^50

} // namespace

TEllipseRaster::TEllipseRaster(double left, double top, double right, double bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    for (double v : {left, top, right, bottom})
        if (!std::isfinite(v) || std::abs(v) > FarCoordinate)
            return;
    if (right <= left || bottom <= top)
        return;
    cx_ = (left + right) / 2;
    cy_ = (top + bottom) / 2;
    a_ = (right - left) / 2;
    b_ = (bottom - top) / 2;
    // The rows whose centres lie strictly between the top and the bottom.
    firstRow_ = static_cast<int64_t>(std::floor(top - 0.5)) + 1;
    lastRow_ = static_cast<int64_t>(std::ceil(bottom - 0.5)) - 1;
    mirrored_ = left == std::floor(left) && right == std::floor(right);
    if (mirrored_)
        mirror_ = static_cast<int64_t>(left) + static_cast<int64_t>(right) - 1;
}

bool TEllipseRaster::Row(int64_t row, int64_t& x0, int64_t& x1) const
{
    if (row < firstRow_ || row > lastRow_)
        return false;
    const double d = std::abs(static_cast<double>(row) + 0.5 - cy_);
    if (d >= b_)
        return false;
    // Half the row's width at its centre line: (b - d)(b + d) keeps its
    // digits near the top and the bottom, where 1 - (d / b)^2 would lose them.
    double h = d <= 0.5 ? a_ : a_ / b_ * std::sqrt((b_ - d) * (b_ + d));
    h = std::max(h, 0.5);
    x1 = static_cast<int64_t>(std::floor(cx_ + h - 0.5));
    x0 = mirrored_ ? mirror_ - x1 : static_cast<int64_t>(std::ceil(cx_ - h - 0.5));
    return x0 <= x1;
}

bool TEllipseRaster::OutlineRow(int64_t row, int64_t& x0, int64_t& x1, int64_t& innerX0, int64_t& innerX1) const
{
    if (!Row(row, x0, x1))
        return false;
    int64_t u0 = 0, u1 = -1, d0 = 0, d1 = -1;
    if (Row(row - 1, u0, u1) && Row(row + 1, d0, d1)) {
        innerX0 = std::max({x0 + 1, u0, d0});
        innerX1 = std::min({x1 - 1, u1, d1});
        if (innerX0 <= innerX1)
            return true;
    }
    innerX0 = x1 + 1;
    innerX1 = x1;
    return true;
}

} // namespace orvane
