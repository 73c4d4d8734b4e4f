/*
 * Keeps the per-thread read state and raises its two budget errors.
 */
#include "platform/ReadBudget.h"

namespace orvane {

namespace detail {

constinit thread_local TReadState ReadState;

} // namespace detail

void ChargeReadPixels(int64_t pixels)
{
    const int64_t left = TReadScope::PixelsLeft();
    if (pixels < 0 || pixels > left)
        throw EReadBudgetError(SReadPixelBudgetExceeded);
    // Without an open scope the charge is checked but not deducted.
    if (TReadScope::Open())
        detail::ReadState.PixelsLeft = left - pixels;
}

void TReadNesting::refuse()
{
    throw EReadBudgetError(SReadNestedTooDeep);
}

} // namespace orvane
