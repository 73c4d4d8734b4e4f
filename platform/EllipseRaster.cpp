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

void TEllipseRaster::OutlineRows(int64_t first, int64_t last, std::vector<TOutlineRow>& rows) const
{
    rows.clear();
    if (last < first)
        return;
    rows.reserve(size_t(last - first + 1));
    // The rows above, at and below the one worked on.
    struct TSpan {
        bool Has;
        int64_t X0 = 0, X1 = -1;
    };
    auto span = [this](int64_t row) {
        TSpan s;
        s.Has = Row(row, s.X0, s.X1);
        return s;
    };
    TSpan up = span(first - 1), at = span(first);
    for (int64_t y = first; y <= last; ++y) {
        const TSpan down = span(y + 1);
        TOutlineRow r{at.Has, at.X0, at.X1, 0, -1};
        if (at.Has) {
            bool inner = false;
            if (up.Has && down.Has) {
                r.InnerX0 = std::max({at.X0 + 1, up.X0, down.X0});
                r.InnerX1 = std::min({at.X1 - 1, up.X1, down.X1});
                inner = r.InnerX0 <= r.InnerX1;
            }
            if (!inner) {
                r.InnerX0 = at.X1 + 1;
                r.InnerX1 = at.X1;
            }
        }
        rows.push_back(r);
        up = at;
        at = down;
    }
}

} // namespace orvane
