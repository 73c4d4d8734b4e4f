#pragma once
// Where figures live: blocks of their own, one kind of block per size of
// figure object (rounded up to 16 bytes), so that a drawing of a million
// figures does not ask the general heap a million times, and the figures of
// one size lie packed side by side. A block is 2 MiB at most and starts on
// a 2 MiB boundary; the first blocks of a size are small (a drawing of a few
// figures takes little memory), later ones are whole, and those the system
// is asked to back with large pages (fewer first-touch faults). A freed
// figure's place is given to the next figure of its size. A block whose
// figures are all gone is kept for the next figure of its size when it is
// the only empty one of the size; else a small one goes back to the system
// and a whole one is kept for any size, its pages marked free (the system
// takes them when it runs short; until then the next drawing built needs
// no fresh pages). Trim gives all those back. Any thread may make and free
// figures.
//
// Figures larger than the largest size kept here, and every figure in a
// build with a sanitizer (which must see each figure as an allocation of
// its own), come from the general heap.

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
struct TUsage {
    size_t Objects = 0;     // places in use
    size_t ObjectBytes = 0; // their bytes (each place's full size)
    size_t Blocks = 0;      // blocks held, the kept empty ones too
    size_t BlockBytes = 0;  // the bytes of those blocks
    size_t SpareBlocks = 0; // whole blocks no size holds, their pages marked free
};
TUsage Usage();

// Gives every empty block back to the system (as malloc_trim does for the
// general heap).
void Trim();

// Whether figures of Size bytes come from blocks in this build.
bool ServesSize(size_t size);

} // namespace orvane::figure_heap
