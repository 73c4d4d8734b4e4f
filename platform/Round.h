#pragma once
// The one way a double becomes an integer in this program: nearest, ties to
// even, NaN to 0, values beyond the range saturated. Never cast a double to an
// integer directly: geometry may produce infinities and NaN.

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvane {

template <typename Int = int32_t>
constexpr Int RoundTo(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= lo)
        return std::numeric_limits<Int>::min();
    if (v >= hi)
        return std::numeric_limits<Int>::max();
    // nearbyint honours the current rounding mode, which is nearest-even
    // unless someone changed it; do it by hand so the result never depends on that.
    double f = std::floor(v);
    double diff = v - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    return static_cast<Int>(f);
}

inline int32_t Round(double v) noexcept { return RoundTo<int32_t>(v); }
inline int64_t Round64(double v) noexcept { return RoundTo<int64_t>(v); }

// Cut towards zero, with the same NaN and saturation rules.
template <typename Int = int32_t>
constexpr Int TruncTo(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= lo)
        return std::numeric_limits<Int>::min();
    if (v >= hi)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(std::trunc(v));
}

inline int32_t Trunc(double v) noexcept { return TruncTo<int32_t>(v); }

} // namespace orvane
