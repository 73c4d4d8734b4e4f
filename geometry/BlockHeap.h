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
// A thread that takes places of one size one after another, with none of
// that size freed meanwhile (a drawing being read), takes them in runs: a
// few untouched places of a block at once under the size's lock, then one at
// a time from its run with no lock at all. A run is at most 64 places or
// 16 KiB, and grows from two places as the thread keeps taking; the places
// left in it count as held, not in use (TUsage::HeldPlaces). It goes back to
// its block when the thread takes a freed place of the size, frees the last
// other place of the block, trims the heap, or ends.
//
// Objects larger than the largest size kept come from the general heap; so
// does every object in a build with the thread sanitizer (which must see
// each as an allocation of its own), and every object of a heap made to
// keep none in blocks (FiguresOnGeneralHeap: for valgrind's memcheck, which
// sees a block as one allocation and nothing of the places in it). Under
// AddressSanitizer the blocks are allocations of the general heap, and
// every byte of them no object owns (untouched and freed places, and each
// place's bytes past the size asked for) is poisoned, so that a read or
// write past an object is reported.
// There a freed place is not given to the next object of its size at once:
// it waits, poisoned, in a quarantine of its size until 4096 places of the
// size (or 4 MiB of them) were freed after it, so that a read or write of
// an object freed is reported even after new objects of its size were
// made. A block with places waiting is not empty; the places waiting count
// as neither objects nor free (TUsage::Quarantined); Trim ends the wait of
// them all before it gives back the empty blocks.

#include <cstddef>
#include <cstdint>

// Defined in a build with AddressSanitizer: the blocks are poisoned where
// no object lives, and freed places wait in the quarantine. Whatever keeps
// freed places of its own back from the heap keeps none then.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_BLOCK_HEAP_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_BLOCK_HEAP_POISON 1
#endif
#endif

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
        size_t HeldPlaces = 0;  // places threads have taken in runs and not handed out yet
        size_t Quarantined = 0; // places freed and not free yet (under AddressSanitizer)
    };

    // Places are whole multiples of Step bytes (a multiple of 8: every place
    // is aligned to the largest power of two that divides Step, at most 16),
    // up to Largest bytes; a heap made with InBlocks false keeps no object
    // in blocks and takes every one from the general heap. A heap lives as
    // long as the process.
    TBlockHeap(size_t step, size_t largest, bool inBlocks = true);
    TBlockHeap(const TBlockHeap&) = delete;
    TBlockHeap& operator=(const TBlockHeap&) = delete;

    // Room for an object of Size bytes; raises std::bad_alloc.
    void* Allocate(size_t size);
    // Gives back the room Allocate(Size) gave at Place (null is ignored).
    void Free(void* place, size_t size) noexcept;

    // What the blocks hold; the places threads hold in runs count as held,
    // the places waiting in the quarantine as quarantined, neither as
    // objects.
    TUsage Usage();
    // Frees the places waiting in the quarantine and gives this thread's
    // runs back, then every empty block to the system (as malloc_trim does
    // for the general heap). Other threads keep their runs (a few places of
    // each size they take, never more than 16 KiB).
    void Trim();
    // Whether objects of Size bytes come from blocks in this build.
    bool ServesSize(size_t size) const;
    // How many places of Size bytes are freed after one before that one is
    // given again: 0 (given to the next object of its size) but under
    // AddressSanitizer.
    size_t QuarantineLength(size_t size) const;

    // Under AddressSanitizer, marks Size bytes at Place as owned by no object
    // (a read or write there is reported), or as an object's again; nothing
    // in other builds. For places a caller keeps back from the heap.
    static void Poison(const void* place, size_t size) noexcept;
    static void Unpoison(const void* place, size_t size) noexcept;

    // The runs one thread holds of one heap (in BlockHeap.cpp).
    struct TThreadRuns;

private:
    struct TSizeClass;
    struct TBlock;
    struct TSpareBlocks;
    struct TRun;
    struct TRunList;
    friend struct TRunsOwner;

    uint32_t classOf(size_t size) const;
    static TBlock* blockOf(const void* place);
    void* allocateLocked(TSizeClass& c, uint32_t index);
    void freePlace(TSizeClass& c, TBlock* block, void* place, TRun* run);
    static bool ownsTheRest(const TRun* run, const TBlock* block);
    static void enqueue(TSizeClass& c, TBlock* block, void* place);
    static void* dequeue(TSizeClass& c);
    TBlock* newBlock(TSizeClass& c, uint32_t index);
    void releaseBlock(TSizeClass& c, TBlock* block);
    void emptied(TSizeClass& c, TBlock* block);
    void giveBackRun(TSizeClass& c, TRun& run);
    TThreadRuns* ownRuns();
    void dropThreadRuns(TThreadRuns* runs);

    size_t step_;
    size_t largest_;
    // The largest size served from blocks: Largest, or 0 when none is (the
    // test that sends larger ones to the general heap sends all there).
    size_t served_;
    size_t classes_;
    // The size class of a size: (size + step - 1) times this, shifted right
    // by 32 (a division by the step, exact for every size served).
    uint64_t reciprocal_;
    // Where this heap's runs are found in each thread's table; none when
    // the table is full.
    uint32_t slot_;
    TSizeClass* sizeClasses_;
    TSpareBlocks* spare_;
    TRunList* runLists_;
};

// Whether the environment asks for figures and their points to come from
// the general heap, each an allocation of its own, rather than from blocks:
// ORVANE_FIGURE_HEAP=general. Under valgrind's memcheck each figure is then
// seen, and a read or write of one freed is reported (valgrind keeps freed
// allocations out of use for a while, as the blocks do not); under
// AddressSanitizer the report then also tells where the figure was freed.
// Read once, at the first call; the heaps of figures and of points ask as
// they are made, before their first object, so that every object is freed
// where it was made.
bool FiguresOnGeneralHeap();

// Room of at least LargeRoom bytes in whole large pages (2 MiB, starting on
// a large page's boundary) that the system is asked to back with large
// pages as they are first touched; smaller room from the general heap.
// FreeLargeRoom takes the same Bytes back.
constexpr size_t LargeRoom = size_t(1) << 20;
void* AllocateLargeRoom(size_t bytes);
void FreeLargeRoom(void* place, size_t bytes) noexcept;

// The room of a list that is filled at once and may grow large (a large
// selection's handles and their marks): one fault per large page instead
// of one per small page, which on a virtual machine dominates the filling.
template <class T>
struct TLargePageAllocator {
    using value_type = T;
    TLargePageAllocator() = default;
    template <class U>
    TLargePageAllocator(const TLargePageAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(AllocateLargeRoom(count * sizeof(T))); }
    void deallocate(T* place, size_t count) noexcept { FreeLargeRoom(place, count * sizeof(T)); }
    template <class U>
    bool operator==(const TLargePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace orvane
