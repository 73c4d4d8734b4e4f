#pragma once
// Where figures live: a block heap of their own (geometry/BlockHeap.h), its
// places in steps of 16 bytes, so that a drawing of a million figures does
// not ask the general heap a million times, and the figures of one size lie
// packed side by side. Any thread may make and free figures.
//
// Figures larger than the largest size kept here, and every figure in a
// build with the thread sanitizer (which must see each figure as an
// allocation of its own), come from the general heap. Under
// AddressSanitizer figures live in blocks too, and a step past one into
// bytes no figure owns is reported; a freed figure's place waits in a
// quarantine before the next figure takes it, so that a read or write
// through a stale pointer to a figure freed is reported too.
//
// With ORVANE_FIGURE_HEAP=general in the environment as the program starts
// (read once, before the first figure is made), every figure, and the
// points and segments figures hold, comes from the general heap, each an
// allocation of its own: valgrind's memcheck, which sees a block as one
// allocation, then sees each figure and reports a read of one freed, with
// the stack that freed it:
//   ORVANE_FIGURE_HEAP=general valgrind build/release/app/orvane

#include "geometry/BlockHeap.h"

#include <cstddef>
#include <cstdint>

namespace orvane::figure_heap {

// The largest object size served from blocks.
constexpr size_t LargestSize = 2048;
// The alignment every place has.
constexpr size_t Alignment = 16;

// Room for an object of Size bytes; raises std::bad_alloc.
void* Allocate(size_t size);
// Gives back the room Allocate(Size) gave at Place (null is ignored).
void Free(void* place, size_t size) noexcept;

// What the blocks hold now.
using TUsage = TBlockHeap::TUsage;
TUsage Usage();

// Gives every empty block back to the system (as malloc_trim does for the
// general heap).
void Trim();

// Whether figures of Size bytes come from blocks in this build and run.
bool ServesSize(size_t size);

} // namespace orvane::figure_heap
