#pragma once
// A heap of small objects kept in blocks of their own, one kind of block per
// size of object (rounded up to a step the heap is made with), so that a
// drawing of a million figures does not ask the general heap millions of
// times, and objects of one size lie packed side by side. A block is 2 MiB
// at most and starts on a 2 MiB boundary; the first blocks of a size are
// small (a drawing of a few figures takes little memory), later ones are
// whole, and those the system is asked to back with large pages (fewer
// first-touch faults). A freed object's place is given to the next object of
// its size. A block whose objects are all gone is kept for the next object of
// its size when it is the only empty one of the size; else a small one goes
// back to the system and a whole one is kept for any size, its pages marked
// free (the system takes them when it runs short; until then the next
// drawing built needs no fresh pages). Trim gives all those back. Any thread
// may take and give places.
//
// Objects larger than the largest size kept, and every object in a build
// with a sanitizer (which must see each as an allocation of its own), come
// from the general heap.

#include <cstddef>
#include <cstdint>

namespace orvane {

class TBlockHeap {
public:
    // What the blocks hold now.
    struct TUsage {
        size_t Objects = 0;     // places in use
        size_t ObjectBytes = 0; // their bytes (each place's full size)
        size_t Blocks = 0;      // blocks held, the kept empty ones too
        size_t BlockBytes = 0;  // the bytes of those blocks
        size_t SpareBlocks = 0; // whole blocks no size holds, their pages marked free
    };

    // Places are whole multiples of Step bytes (a multiple of 8: every place
    // is aligned to the largest power of two that divides Step, at most 16),
    // up to Largest bytes. A heap lives as long as the process.
    TBlockHeap(size_t step, size_t largest);
    TBlockHeap(const TBlockHeap&) = delete;
    TBlockHeap& operator=(const TBlockHeap&) = delete;

    // Room for an object of Size bytes; raises std::bad_alloc.
    void* Allocate(size_t size);
    // Gives back the room Allocate(Size) gave at Place (null is ignored).
    void Free(void* place, size_t size) noexcept;

    TUsage Usage();
    // Gives every empty block back to the system (as malloc_trim does for
    // the general heap).
    void Trim();
    // Whether objects of Size bytes come from blocks in this build.
    bool ServesSize(size_t size) const;

private:
    struct TSizeClass;
    struct TBlock;
    struct TSpareBlocks;

    TBlock* newBlock(TSizeClass& c, uint32_t index);
    void releaseBlock(TSizeClass& c, TBlock* block);

    size_t step_;
    size_t largest_;
    size_t classes_;
    TSizeClass* sizeClasses_;
    TSpareBlocks* spare_;
};

} // namespace orvane
