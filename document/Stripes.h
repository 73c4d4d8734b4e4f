#pragma once
// Work over a long list cut into stripes that run side by side: the caller
// runs the first, a few threads kept waiting between calls run the others,
// and the call returns once every stripe is done. The threads stay from one
// call to the next, so a large change pays no thread start each time.
//
// A stripe's work must touch nothing another stripe touches, and nothing
// that belongs to the GUI thread alone (the handle registry has no lock).

#include <cstddef>
#include <functional>

namespace orvane {

// How many stripes work over Count items takes: one below MinItems, else
// as many as the usable processors (at most 8), or as SetStripeThreads says.
size_t StripesFor(size_t count, size_t minItems);
// Runs Work(part, parts) for every part below Parts, part 0 on the calling
// thread. What a stripe throws is thrown again here once all are done.
// A call made while another runs (from a stripe) runs its stripes in turn.
void RunStripes(size_t parts, const std::function<void(size_t part, size_t parts)>& work);
// The threads the large changes take: 0 as many as the processors allow,
// 1 keeps every change on the calling thread (tests compare the two).
void SetStripeThreads(size_t count);

} // namespace orvane
