#include "platform/ReadBudget.h"

namespace orvane {

namespace {

struct TReadState {
    int scopes = 0;
    int64_t pixelsLeft = DefaultReadPixelBudget;
    int depth = 0;
};

thread_local TReadState state;

} // namespace

TReadScope::TReadScope(int64_t pixelBudget)
{
    if (pixelBudget < 0)
        pixelBudget = 0;
    if (state.scopes == 0) {
        outermost_ = true;
        state.pixelsLeft = pixelBudget;
        state.depth = 0;
    } else if (pixelBudget < state.pixelsLeft) {
        narrowed_ = true;
        restore_ = state.pixelsLeft - pixelBudget;
        state.pixelsLeft = pixelBudget;
    }
    ++state.scopes;
}

TReadScope::~TReadScope()
{
    --state.scopes;
    if (outermost_) {
        state.pixelsLeft = DefaultReadPixelBudget;
        state.depth = 0;
    } else if (narrowed_) {
        // What the narrower scope did not use goes back to the read.
        state.pixelsLeft += restore_;
    }
}

bool TReadScope::Open()
{
    return state.scopes > 0;
}

int64_t TReadScope::PixelsLeft()
{
    return state.scopes > 0 ? state.pixelsLeft : DefaultReadPixelBudget;
}

void ChargeReadPixels(int64_t pixels)
{
    const int64_t left = TReadScope::PixelsLeft();
    if (pixels < 0 || pixels > left)
        throw EReadBudgetError(SReadPixelBudgetExceeded);
    if (state.scopes > 0)
        state.pixelsLeft = left - pixels;
}

TReadNesting::TReadNesting(int maxDepth)
{
    if (state.depth >= maxDepth)
        throw EReadBudgetError(SReadNestedTooDeep);
    ++state.depth;
}

TReadNesting::~TReadNesting()
{
    --state.depth;
}

int TReadNesting::Depth()
{
    return state.depth;
}

} // namespace orvane
