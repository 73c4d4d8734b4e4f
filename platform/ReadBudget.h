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

class TReadScope {
public:
    // Opens a read with PixelBudget pixels when none is open on this thread;
    // inside an open read, joins it (the budget given here is then ignored,
    // unless it is smaller than what is left: a scope never adds pixels).
    explicit TReadScope(int64_t pixelBudget = DefaultReadPixelBudget);
    ~TReadScope();
    TReadScope(const TReadScope&) = delete;
    TReadScope& operator=(const TReadScope&) = delete;

    // Whether a read is open on this thread.
    static bool Open();
    // Pixels left in the open read (DefaultReadPixelBudget when none is open).
    static int64_t PixelsLeft();

private:
    bool outermost_ = false;
    int64_t restore_ = 0; // the budget to put back when this scope narrowed it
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
    explicit TReadNesting(int maxDepth = MaxReadNesting);
    ~TReadNesting();
    TReadNesting(const TReadNesting&) = delete;
    TReadNesting& operator=(const TReadNesting&) = delete;

    // Levels entered on this thread.
    static int Depth();
    // Whether another level would be deeper than MaxDepth; for readers that
    // report the depth with an error of their own before entering.
    static bool Full(int maxDepth = MaxReadNesting) { return Depth() >= maxDepth; }

private:
    TReadScope scope_;
};

} // namespace orvane
