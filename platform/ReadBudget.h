#pragma once
// What one read of outside bytes may cost. A drawing, a block file, a
// clipboard paste or a single record is one read: everything it contains
// (figures, children, patterns, embedded objects, pictures) shares one pixel
// budget and one nesting depth, so that a small hostile file cannot add up
// many pictures, each within its own limit, to gigabytes.
//
// Every reader opens a TReadScope at its entry; the outermost scope on the
// thread is the read, scopes opened inside it join it. Picture decoders
// charge the pixels they are about to allocate (ChargeReadPixels) before they
// allocate them. Readers of nested records enter one TReadNesting level per
// record before they look at (or copy) its bytes.

#include "platform/Stream.h"

#include <cstdint>

namespace orvane {

// A read that would exceed its budget. It is a read error: callers that
// report damaged input report it the same way, with this message.
class EReadBudgetError : public EReadError {
public:
    using EReadError::EReadError;
};

inline constexpr const char* SReadPixelBudgetExceeded =
    "The pictures in this data need more memory than one read may use";
inline constexpr const char* SReadNestedTooDeep = "Records nested too deeply";

// Pixels all pictures of one read may decode to together: 256 megapixels
// (768 MiB of 24-bit pixels).
constexpr int64_t DefaultReadPixelBudget = int64_t(256) * 1024 * 1024;
// Records nested in one read at most (a record holding a child is level 1 of
// that child's reader).
constexpr int MaxReadNesting = 32;

namespace detail {

// The read open on this thread: its scopes, the pixels left and the
// nesting depth. Readers open scopes and levels per record, so they are
// kept where the inline members below reach them without a call.
struct TReadState {
    int Scopes = 0;
    int Depth = 0;
    int64_t PixelsLeft = DefaultReadPixelBudget;
};

extern constinit thread_local TReadState ReadState;

} // namespace detail

class TReadScope {
public:
    // Opens a read with PixelBudget pixels when none is open on this thread;
    // inside an open read, joins it (the budget given here is then ignored,
    // unless it is smaller than what is left: a scope never adds pixels).
    explicit TReadScope(int64_t pixelBudget = DefaultReadPixelBudget)
    {
        detail::TReadState& state = detail::ReadState;
        if (pixelBudget < 0)
            pixelBudget = 0;
        if (state.Scopes == 0) {
            outermost_ = true;
            state.PixelsLeft = pixelBudget;
            state.Depth = 0;
        } else if (pixelBudget < state.PixelsLeft) {
            narrowed_ = true;
            restore_ = state.PixelsLeft - pixelBudget;
            state.PixelsLeft = pixelBudget;
        }
        ++state.Scopes;
    }
    ~TReadScope()
    {
        detail::TReadState& state = detail::ReadState;
        --state.Scopes;
        if (outermost_) {
            state.PixelsLeft = DefaultReadPixelBudget;
            state.Depth = 0;
        } else if (narrowed_) {
            // What the narrower scope did not use goes back to the read.
            state.PixelsLeft += restore_;
        }
    }
    TReadScope(const TReadScope&) = delete;
    TReadScope& operator=(const TReadScope&) = delete;

    // Whether a read is open on this thread.
    static bool Open() { return detail::ReadState.Scopes > 0; }
    // Pixels left in the open read (DefaultReadPixelBudget when none is open).
    static int64_t PixelsLeft()
    {
        const detail::TReadState& state = detail::ReadState;
        return state.Scopes > 0 ? state.PixelsLeft : DefaultReadPixelBudget;
    }

private:
    int64_t restore_ = 0; // the budget to put back when this scope narrowed it
    bool outermost_ = false;
    bool narrowed_ = false;
};

// Takes Pixels from the open read's budget (from a fresh default budget when
// no read is open), raising EReadBudgetError with SReadPixelBudgetExceeded
// when they are not left. Negative counts are refused the same way.
void ChargeReadPixels(int64_t pixels);

// One level of record nesting in the open read (a read is opened for the
// level when none is). Raises EReadBudgetError with SReadNestedTooDeep when
// the read is already MaxDepth levels deep, before anything is read.
class TReadNesting {
public:
    explicit TReadNesting(int maxDepth = MaxReadNesting)
    {
        if (Full(maxDepth))
            refuse();
        ++detail::ReadState.Depth;
    }
    ~TReadNesting() { --detail::ReadState.Depth; }
    TReadNesting(const TReadNesting&) = delete;
    TReadNesting& operator=(const TReadNesting&) = delete;

    // Levels entered on this thread.
    static int Depth() { return detail::ReadState.Depth; }
    // Whether another level would be deeper than MaxDepth; for readers that
    // report the depth with an error of their own before entering.
    static bool Full(int maxDepth = MaxReadNesting) { return Depth() >= maxDepth; }

private:
    [[noreturn]] static void refuse();

    TReadScope scope_;
};

} // namespace orvane
