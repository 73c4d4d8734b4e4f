#pragma once
// Integer arithmetic of the view's layout: sums of pixel positions are taken
// in 64 bits and saturated back to 32, so an absurd page (from a file or the
// host interface) never overflows.

#include <cstdint>
#include <limits>

namespace orvane {

constexpr int32_t Saturate(int64_t v) noexcept
{
    return v > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
           : v < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                     : static_cast<int32_t>(v);
}

constexpr int32_t AddSat(int64_t a, int64_t b) noexcept
{
    return Saturate(a + b);
}

} // namespace orvane
