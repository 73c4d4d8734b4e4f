#pragma once
// The one way a double becomes an integer in this program: nearest, ties to
// even, NaN to 0, values beyond the range saturated. Never cast a double to an
// integer directly: geometry may produce infinities and NaN.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace orvane {

namespace detail {

// NaN to 0 and saturation at the ends of Int's range; true when v is settled
// in out and needs no further work.
template <typename Int>
constexpr bool SaturateOrNaN(double v, Int& out) noexcept
{
    if (std::isnan(v)) {
        out = 0;
        return true;
    }
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= lo) {
        out = std::numeric_limits<Int>::min();
        return true;
    }
    if (v >= hi) {
        out = std::numeric_limits<Int>::max();
        return true;
    }
    return false;
}

} // namespace detail

template <typename Int = int32_t>
constexpr Int RoundTo(double v) noexcept
{
    // The floor below goes through 64 signed bits.
    static_assert(std::is_signed_v<Int> && sizeof(Int) <= sizeof(int64_t));
    Int out = 0;
    if (detail::SaturateOrNaN(v, out))
        return out;
    // nearbyint honours the current rounding mode, which is nearest-even
    // unless someone changed it; do it by hand so the result never depends on that.
    // V lies strictly inside Int's range here, so it converts (towards zero)
    // into 64 bits, and one less for a negative fraction is its floor: the
    // floor std::floor gives, held exactly in a double too (a V of 2^53 or
    // more is whole), without a call.
    int64_t f = static_cast<int64_t>(v);
    if (static_cast<double>(f) > v)
        --f;
    const double diff = v - static_cast<double>(f);
    if (diff > 0.5 || (diff == 0.5 && (f & 1) != 0))
        ++f;
    return static_cast<Int>(f);
}

inline int32_t Round(double v) noexcept { return RoundTo<int32_t>(v); }
inline int64_t Round64(double v) noexcept { return RoundTo<int64_t>(v); }

// Cut towards zero, with the same NaN and saturation rules.
template <typename Int = int32_t>
constexpr Int TruncTo(double v) noexcept
{
    Int out = 0;
    if (detail::SaturateOrNaN(v, out))
        return out;
    return static_cast<Int>(std::trunc(v));
}

inline int32_t Trunc(double v) noexcept { return TruncTo<int32_t>(v); }

} // namespace orvane
