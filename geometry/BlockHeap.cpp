#include "geometry/BlockHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#ifdef ORVANE_BLOCK_HEAP_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace orvane {

namespace {

// Under AddressSanitizer the blocks are allocations of the general heap,
// so that LeakSanitizer scans what the objects in them point to, and every
// byte of a block that no object owns is poisoned: untouched places (those
// of a thread's run too), freed places and the tail of each place beyond
// the size asked for. A read or write past an object into any of them is
// reported. LeakSanitizer takes no word of poisoned memory for a pointer,
// so what a freed place once pointed to is not kept alive by it. A block is
// one allocation to LeakSanitizer: it is reported when nothing reaches it
// (neither the heap, which lists the blocks with room, nor an object kept
// in it), but a leaked object in a block that is reached is not seen.
// The thread sanitizer must see each allocation of its own (the runs are
// read without a lock), and LeakSanitizer alone would not scan blocks of
// the system's memory: under those, objects come from the general heap.
// (ORVANE_BLOCK_HEAP_POISON, in the header, says AddressSanitizer is there.)

#if defined(__SANITIZE_THREAD__)
constexpr bool InBlocks = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)                                       \
    || (__has_feature(leak_sanitizer) && !defined(ORVANE_BLOCK_HEAP_POISON))
constexpr bool InBlocks = false;
#else
constexpr bool InBlocks = true;
#endif
#else
constexpr bool InBlocks = true;
#endif

#ifdef ORVANE_BLOCK_HEAP_POISON
constexpr bool Poisoning = true;
#else
constexpr bool Poisoning = false;
#endif

// Under AddressSanitizer a freed place is not given again at once: it waits,
// poisoned, in a queue of its size, and is free only when the places of its
// size freed after it push it out. Given at once, a freed figure's place
// holds the next figure of its size before a stale pointer to the old one is
// read (an undo step or a group that kept a figure freed elsewhere), and
// the read lands on a live object unreported. A place waits until 4096
// places of its size, or 4 MiB of them, were freed after it (2048 places of
// the largest figures): more figures than a fuzz input, a test or an edit
// makes and drops between a free and the read of what was freed, and still
// little memory, since only the sizes in use keep places waiting (a figure
// is a few hundred bytes: a MiB or two each; AddressSanitizer's own
// quarantine keeps 256 MiB). One queue per size, so that a place freed and
// a place pushed out are handled under the one size's lock Free holds
// already; a queue across sizes would take another size's lock under it.
constexpr size_t QuarantinePlaces = 4096;
constexpr size_t QuarantineBytes = size_t(4) << 20;

// The places of PlaceSize bytes that wait in its queue at most.
constexpr size_t quarantineLength(size_t placeSize)
{
    return Poisoning ? std::min(QuarantinePlaces, QuarantineBytes / placeSize) : 0;
}

// Every block starts on this boundary (its header is found from any place
// in it) and is at most this long.
constexpr size_t BlockAlign = size_t(2) << 20;
// The first block of a size; each further one twice the last, up to BlockAlign.
constexpr size_t FirstBlockBytes = size_t(64) << 10;
constexpr size_t HeaderBytes = 128;

class TSpinLock {
public:
    void lock()
    {
        while (held_.exchange(true, std::memory_order_acquire))
            while (held_.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

struct TLockGuard {
    explicit TLockGuard(TSpinLock& lock) : lock_(lock) { lock_.lock(); }
    ~TLockGuard() { lock_.unlock(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;
    TSpinLock& lock_;
};

// Bytes of the system's memory on a BlockAlign boundary; null when it has none.
void* mapAligned(size_t bytes)
{
    const size_t span = bytes + BlockAlign;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t from = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (from + BlockAlign - 1) & ~(BlockAlign - 1);
    const uintptr_t end = start + bytes;
    if (start > from)
        munmap(raw, start - from);
    if (from + span > end)
        munmap(reinterpret_cast<void*>(end), from + span - end);
    // A whole block in large pages: one fault instead of 512.
    if (bytes == BlockAlign)
        madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void poison(const void* place, size_t bytes)
{
#ifdef ORVANE_BLOCK_HEAP_POISON
    ASAN_POISON_MEMORY_REGION(place, bytes);
#else
    (void)place;
    (void)bytes;
#endif
}

void unpoison(const void* place, size_t bytes)
{
#ifdef ORVANE_BLOCK_HEAP_POISON
    ASAN_UNPOISON_MEMORY_REGION(place, bytes);
#else
    (void)place;
    (void)bytes;
#endif
}

// A block's memory, on a BlockAlign boundary: the system's, or under
// AddressSanitizer the general heap's; null when there is none.
void* blockMemory(size_t bytes)
{
    if constexpr (Poisoning) {
        void* memory = nullptr;
        return posix_memalign(&memory, BlockAlign, bytes) == 0 ? memory : nullptr;
    }
    return mapAligned(bytes);
}

void giveBackMemory(void* block, size_t bytes)
{
    if constexpr (Poisoning) {
        unpoison(block, bytes);
        std::free(block);
        return;
    }
    munmap(block, bytes);
}

// The link of the free list that a freed place holds in its first word
// (poisoned but while it is read or written).
void* linkIn(const void* place)
{
    void* next = nullptr;
    unpoison(place, sizeof next);
    std::memcpy(&next, place, sizeof next);
    poison(place, sizeof next);
    return next;
}

void setLink(void* place, void* next)
{
    unpoison(place, sizeof next);
    std::memcpy(place, &next, sizeof next);
    poison(place, sizeof next);
}

} // namespace

void TBlockHeap::Poison(const void* place, size_t size) noexcept
{
    poison(place, size);
}

void TBlockHeap::Unpoison(const void* place, size_t size) noexcept
{
    unpoison(place, size);
}

// A block's header, at its start; the places follow. The fields every
// place taken or freed reads come first.
struct TBlockHeap::TBlock {
    TBlock* Next = nullptr; // among its size's blocks with room
    TBlock* Prev = nullptr;
    void* Freed = nullptr; // places freed, a list through their first word
    size_t Bytes = 0;      // the block's length
    size_t Capacity = 0;   // places in all
    size_t Carved = 0;     // places handed out from the untouched end so far
    size_t Live = 0;       // places in use or held in a thread's run
    size_t FreedCount = 0; // places on the Freed list
    uint32_t Class = 0;
    uint32_t PlaceSize = 0;
    bool Listed = false;        // among the blocks with room
    size_t Waiting = 0;         // places freed and in their size's quarantine
    TBlock* NextHeld = nullptr; // among all its size's blocks
    TBlock* PrevHeld = nullptr;
};

// The block a place lies in.
inline TBlockHeap::TBlock* TBlockHeap::blockOf(const void* place)
{
    return reinterpret_cast<TBlock*>(reinterpret_cast<uintptr_t>(place) & ~(BlockAlign - 1));
}

// One size of object: its blocks with room, the empty block kept, and what
// it holds. Each on a cache line of its own (threads taking places of
// different sizes do not wait for each other's lines); under
// AddressSanitizer, with its quarantine, on two.
struct alignas(64) TBlockHeap::TSizeClass {
    TSpinLock Lock;
    // Places freed and not taken again, in all its blocks. Written under the
    // lock; a thread with a run reads it without (while it is 0 the run
    // serves; a free that lands meanwhile is taken by a later object).
    std::atomic<size_t> Freed{0};
    TBlock* WithRoom = nullptr;
    TBlock* Kept = nullptr;
    size_t NextBytes = FirstBlockBytes;
    size_t Objects = 0; // places in use or held in runs
    size_t Blocks = 0;
    size_t BlockBytes = 0;
#ifdef ORVANE_BLOCK_HEAP_POISON
    // Every block the size holds, the kept one too: how LeakSanitizer,
    // which reads no poisoned word, reaches a block whose places all wait
    // in the quarantine (no list with room has it, and nothing in it is in
    // use).
    TBlock* Held = nullptr;
    // The quarantine: places freed and not free yet, oldest first, a list
    // through their first word.
    void* WaitingFirst = nullptr;
    void* WaitingLast = nullptr;
    size_t Waiting = 0;
#endif
};

// Places of one size a thread took from one block at once: Left places from
// Next on, each Size bytes. Only its thread reads and writes Next; Left is
// written by its thread and read by Usage on any thread.
struct TBlockHeap::TRun {
    uint8_t* Next = nullptr;
    std::atomic<uint32_t> Left{0};
    uint32_t Size = 0;
    uint32_t Want = MinRunPlaces; // the places the next run takes
    TBlock* Block = nullptr;

    static constexpr uint32_t MinRunPlaces = 2;
    static constexpr uint32_t MaxRunPlaces = 64;
    static constexpr uint32_t MaxRunBytes = 16 << 10;
};

// A thread's runs for one heap, one per size, listed in the heap so that
// Usage counts what they hold.
struct TBlockHeap::TThreadRuns {
    explicit TThreadRuns(size_t classes) : Runs(new TRun[classes]) {}
    ~TThreadRuns() { delete[] Runs; }
    TThreadRuns(const TThreadRuns&) = delete;
    TThreadRuns& operator=(const TThreadRuns&) = delete;
    TRun* Runs;
    TThreadRuns* Next = nullptr;
    TThreadRuns* Prev = nullptr;
};

struct TBlockHeap::TRunList {
    TSpinLock Lock;
    TThreadRuns* First = nullptr;
};

// Whole blocks no size holds now, kept mapped for the next block any size
// asks for: their pages are marked free (the system takes them back when it
// runs short, and until then they cost no fault again); Trim unmaps them.
struct TBlockHeap::TSpareBlocks {
    TSpinLock Lock;
    std::vector<void*> Blocks;
};

namespace {

// Each thread's runs of each heap that has a slot, found without a lock; the
// heaps themselves live as long as the process. A heap made after the slots
// are all taken serves every place under its lock.
constexpr uint32_t RunSlots = 16;
std::atomic<uint32_t> slotsTaken{0};
TBlockHeap* heapInSlot[RunSlots] = {};
thread_local TBlockHeap::TThreadRuns* threadRuns[RunSlots] = {};
// Set once the thread's runs have gone back as it ends: places it takes
// later (from the destructors of other thread-local objects) take no run.
thread_local bool threadEnded = false;

} // namespace

// Gives a thread's runs back to their heaps when it ends. Armed when the
// thread first takes a run (so only such threads register a destructor).
struct TRunsOwner {
    bool Armed = false;
    ~TRunsOwner()
    {
        threadEnded = true;
        for (uint32_t slot = 0; slot < RunSlots; ++slot)
            if (TBlockHeap::TThreadRuns* runs = std::exchange(threadRuns[slot], nullptr))
                heapInSlot[slot]->dropThreadRuns(runs);
    }
};

namespace {

thread_local TRunsOwner runsOwner;

void link(auto& c, auto* block)
{
    block->Prev = nullptr;
    block->Next = c.WithRoom;
    if (c.WithRoom)
        c.WithRoom->Prev = block;
    c.WithRoom = block;
    block->Listed = true;
}

void unlink(auto& c, auto* block)
{
    if (block->Prev)
        block->Prev->Next = block->Next;
    else
        c.WithRoom = block->Next;
    if (block->Next)
        block->Next->Prev = block->Prev;
    block->Next = block->Prev = nullptr;
    block->Listed = false;
}

#ifdef ORVANE_BLOCK_HEAP_POISON
void addHeld(auto& c, auto* block)
{
    block->PrevHeld = nullptr;
    block->NextHeld = c.Held;
    if (c.Held)
        c.Held->PrevHeld = block;
    c.Held = block;
}

void removeHeld(auto& c, auto* block)
{
    if (block->PrevHeld)
        block->PrevHeld->NextHeld = block->NextHeld;
    else
        c.Held = block->NextHeld;
    if (block->NextHeld)
        block->NextHeld->PrevHeld = block->PrevHeld;
    block->NextHeld = block->PrevHeld = nullptr;
}
#else
// Only the quarantine leaves a block that nothing else reaches.
void addHeld(auto&, auto*) {}
void removeHeld(auto&, auto*) {}
#endif

} // namespace

// The size classes and the spare blocks are never freed: an object may be
// freed by a static destructor.
TBlockHeap::TBlockHeap(size_t step, size_t largest, bool inBlocks)
    : step_(step), largest_(largest), served_(InBlocks && inBlocks ? largest : 0),
      classes_((largest + step - 1) / step + 1),
      reciprocal_((uint64_t(1) << 32) / step + 1), slot_(RunSlots), sizeClasses_(new TSizeClass[classes_]),
      spare_(new TSpareBlocks), runLists_(new TRunList)
{
    static_assert(sizeof(TBlock) <= HeaderBytes && HeaderBytes % 16 == 0);
    static_assert(Poisoning || sizeof(TSizeClass) == 64);
    // The product stays exact while (size + step) times the reciprocal's
    // excess over 2^32 / step is below 2^32 / step: far beyond any size
    // kept. Checked once for every size all the same.
    for (size_t size = 1; size <= largest; ++size)
        if (classOf(size) != (size + step - 1) / step)
            throw std::logic_error("block heap: size classes out of step");
    uint32_t slot = slotsTaken.load(std::memory_order_relaxed);
    while (slot < RunSlots && !slotsTaken.compare_exchange_weak(slot, slot + 1))
        ;
    if (slot < RunSlots) {
        heapInSlot[slot] = this;
        slot_ = slot;
    }
}

bool TBlockHeap::ServesSize(size_t size) const
{
    return size > 0 && size <= served_;
}

inline uint32_t TBlockHeap::classOf(size_t size) const
{
    return uint32_t(((size + step_ - 1) * reciprocal_) >> 32);
}

size_t TBlockHeap::QuarantineLength(size_t size) const
{
    return ServesSize(size) ? quarantineLength(classOf(size) * step_) : 0;
}

// This thread's runs of this heap, made on first use; null when the heap
// has no slot, the thread is ending, or there is no memory for them.
TBlockHeap::TThreadRuns* TBlockHeap::ownRuns()
{
    if (slot_ >= RunSlots || threadEnded)
        return nullptr;
    if (TThreadRuns* runs = threadRuns[slot_])
        return runs;
    TThreadRuns* runs = nullptr;
    try {
        runs = new TThreadRuns(classes_);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (size_t i = 0; i < classes_; ++i)
        runs->Runs[i].Size = uint32_t(i * step_);
    {
        TLockGuard hold(runLists_->Lock);
        runs->Next = runLists_->First;
        if (runs->Next)
            runs->Next->Prev = runs;
        runLists_->First = runs;
    }
    runsOwner.Armed = true;
    threadRuns[slot_] = runs;
    return runs;
}

// Gives back what an ending thread's runs hold and forgets them.
void TBlockHeap::dropThreadRuns(TThreadRuns* runs)
{
    for (size_t i = 0; i < classes_; ++i)
        if (runs->Runs[i].Left.load(std::memory_order_relaxed)) {
            TLockGuard hold(sizeClasses_[i].Lock);
            giveBackRun(sizeClasses_[i], runs->Runs[i]);
        }
    {
        TLockGuard hold(runLists_->Lock);
        if (runs->Prev)
            runs->Prev->Next = runs->Next;
        else
            runLists_->First = runs->Next;
        if (runs->Next)
            runs->Next->Prev = runs->Prev;
    }
    delete runs;
}

// Under the size's lock: the places left in a run go back to its block, as
// untouched places when they are its last carved ones, else as freed ones.
void TBlockHeap::giveBackRun(TSizeClass& c, TRun& run)
{
    const uint32_t left = run.Left.load(std::memory_order_relaxed);
    if (!left)
        return;
    run.Left.store(0, std::memory_order_relaxed);
    TBlock* block = std::exchange(run.Block, nullptr);
    block->Live -= left;
    c.Objects -= left;
    uint8_t* const carvedEnd =
        reinterpret_cast<uint8_t*>(block) + HeaderBytes + block->Carved * block->PlaceSize;
    if (block->Live == 0 && block->Waiting == 0) {
        emptied(c, block);
        return;
    }
    if (run.Next + size_t(left) * run.Size == carvedEnd) {
        block->Carved -= left;
    } else {
        for (uint32_t i = 0; i < left; ++i) {
            void* place = run.Next + size_t(i) * run.Size;
            setLink(place, block->Freed);
            block->Freed = place;
        }
        block->FreedCount += left;
        c.Freed.store(c.Freed.load(std::memory_order_relaxed) + left, std::memory_order_relaxed);
    }
    if (!block->Listed)
        link(c, block);
}

// Under the size's lock: a block whose places are all free (none in use,
// in a run or waiting in the quarantine) is kept for the next object of its
// size (as new), or given back when one is kept already.
void TBlockHeap::emptied(TSizeClass& c, TBlock* block)
{
    if (block->Listed)
        unlink(c, block);
    c.Freed.store(c.Freed.load(std::memory_order_relaxed) - block->FreedCount, std::memory_order_relaxed);
    block->FreedCount = 0;
    if (!c.Kept) {
        block->Freed = nullptr;
        block->Carved = 0;
        c.Kept = block;
    } else {
        releaseBlock(c, block);
    }
}

TBlockHeap::TBlock* TBlockHeap::newBlock(TSizeClass& c, uint32_t index)
{
    const size_t bytes = c.NextBytes;
    void* memory = nullptr;
    if (bytes == BlockAlign) {
        TLockGuard hold(spare_->Lock);
        if (!spare_->Blocks.empty()) {
            memory = spare_->Blocks.back();
            spare_->Blocks.pop_back();
        }
    }
    if (!memory)
        memory = blockMemory(bytes);
    if (!memory)
        return nullptr;
    c.NextBytes = std::min(BlockAlign, bytes * 2);
    auto* block = new (memory) TBlock;
    // No object owns a place yet.
    poison(static_cast<uint8_t*>(memory) + HeaderBytes, bytes - HeaderBytes);
    block->Bytes = bytes;
    block->Class = index;
    block->PlaceSize = uint32_t(index * step_);
    block->Capacity = (bytes - HeaderBytes) / block->PlaceSize;
    addHeld(c, block);
    ++c.Blocks;
    c.BlockBytes += bytes;
    return block;
}

void TBlockHeap::releaseBlock(TSizeClass& c, TBlock* block)
{
    removeHeld(c, block);
    --c.Blocks;
    c.BlockBytes -= block->Bytes;
    const size_t bytes = block->Bytes;
    if (bytes == BlockAlign) {
        if constexpr (!Poisoning)
            madvise(block, bytes, MADV_FREE);
        TLockGuard hold(spare_->Lock);
        try {
            spare_->Blocks.push_back(block);
            return;
        } catch (const std::bad_alloc&) {
            // No room to note it: it goes back now.
        }
    }
    giveBackMemory(block, bytes);
}

void* TBlockHeap::Allocate(size_t size)
{
    if (size - 1 >= served_)
        return ::operator new(size);
    const uint32_t index = classOf(size);
    TSizeClass& c = sizeClasses_[index];
    if (slot_ < RunSlots)
        if (TThreadRuns* runs = threadRuns[slot_]) {
            TRun& run = runs->Runs[index];
            const uint32_t left = run.Left.load(std::memory_order_relaxed);
            if (left && c.Freed.load(std::memory_order_relaxed) == 0) {
                uint8_t* place = run.Next;
                run.Next = place + run.Size;
                run.Left.store(left - 1, std::memory_order_relaxed);
                unpoison(place, size);
                return place;
            }
        }
    void* place = allocateLocked(c, index);
    // The bytes past Size stay poisoned.
    unpoison(place, size);
    return place;
}

void* TBlockHeap::allocateLocked(TSizeClass& c, uint32_t index)
{
    TThreadRuns* runs = ownRuns();
    TRun* run = runs ? &runs->Runs[index] : nullptr;
    TLockGuard hold(c.Lock);
    TBlock* block = c.WithRoom;
    if (c.Freed.load(std::memory_order_relaxed) > 0) {
        // A freed place goes to the next object of its size. Of the blocks
        // with room, only those still being carved have none freed.
        while (block && !block->Freed)
            block = block->Next;
        if (block) {
            if (c.WithRoom != block) {
                unlink(c, block);
                link(c, block);
            }
            void* place = block->Freed;
            block->Freed = linkIn(place);
            --block->FreedCount;
            c.Freed.store(c.Freed.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            ++block->Live;
            ++c.Objects;
            if (!block->Freed && block->Carved == block->Capacity)
                unlink(c, block);
            // Places of this size come and go here: this thread's run goes
            // back, and the next one starts small.
            if (run) {
                giveBackRun(c, *run);
                run->Want = TRun::MinRunPlaces;
            }
            return place;
        }
        block = c.WithRoom;
    }
    if (run && run->Left.load(std::memory_order_relaxed)) {
        const uint32_t left = run->Left.load(std::memory_order_relaxed);
        uint8_t* place = run->Next;
        run->Next = place + run->Size;
        run->Left.store(left - 1, std::memory_order_relaxed);
        return place;
    }
    if (!block) {
        block = std::exchange(c.Kept, nullptr);
        if (!block)
            block = newBlock(c, index);
        if (!block)
            throw std::bad_alloc();
        link(c, block);
    }
    // Untouched places: one for the caller, and a run for this thread.
    size_t take = 1;
    if (run) {
        const size_t most =
            std::min<size_t>(TRun::MaxRunPlaces, std::max<size_t>(1, TRun::MaxRunBytes / block->PlaceSize));
        take = std::min({size_t(run->Want), most, block->Capacity - block->Carved});
        run->Want = uint32_t(std::min<size_t>(size_t(run->Want) * 2, most));
    }
    uint8_t* place = reinterpret_cast<uint8_t*>(block) + HeaderBytes + block->Carved * block->PlaceSize;
    block->Carved += take;
    block->Live += take;
    c.Objects += take;
    if (take > 1) {
        run->Block = block;
        run->Next = place + block->PlaceSize;
        run->Left.store(uint32_t(take - 1), std::memory_order_relaxed);
    }
    if (!block->Freed && block->Carved == block->Capacity)
        unlink(c, block);
    return place;
}

// Under the size's lock: whether the places Run holds are all that its
// block has in use.
[[gnu::always_inline]] inline bool TBlockHeap::ownsTheRest(const TRun* run, const TBlock* block)
{
    if (!run || run->Block != block)
        return false;
    const uint32_t left = run->Left.load(std::memory_order_relaxed);
    return left && left == block->Live;
}

// Under the size's lock: Place, in Block, neither in use nor waiting, is
// free for the next object of its size. Run is the freeing thread's run of
// the size.
[[gnu::always_inline]] inline void TBlockHeap::freePlace(TSizeClass& c, TBlock* block, void* place, TRun* run)
{
    setLink(place, block->Freed);
    block->Freed = place;
    ++block->FreedCount;
    c.Freed.store(c.Freed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (block->Live == 0 && block->Waiting == 0) {
        emptied(c, block);
        return;
    }
    // The last place of the block besides this thread's run: the run goes
    // back and the block is empty.
    if (ownsTheRest(run, block)) {
        giveBackRun(c, *run);
        return;
    }
    // The next object of the size takes the place just freed.
    if (c.WithRoom != block) {
        if (block->Listed)
            unlink(c, block);
        link(c, block);
    }
}

void TBlockHeap::Free(void* place, size_t size) noexcept
{
    if (!place)
        return;
    if (size - 1 >= served_) {
        ::operator delete(place);
        return;
    }
    TBlock* block = blockOf(place);
    TSizeClass& c = sizeClasses_[block->Class];
    TRun* run = nullptr;
    if (slot_ < RunSlots)
        if (TThreadRuns* runs = threadRuns[slot_])
            run = &runs->Runs[block->Class];
    TLockGuard hold(c.Lock);
    poison(place, block->PlaceSize);
    --block->Live;
    --c.Objects;
#ifdef ORVANE_BLOCK_HEAP_POISON
    enqueue(c, block, place);
    // The last place of the block in use besides this thread's run: the
    // run goes back (the block empties when its places have waited).
    if (ownsTheRest(run, block))
        giveBackRun(c, *run);
    const size_t length = quarantineLength(block->PlaceSize);
    while (c.Waiting > length) {
        void* oldest = dequeue(c);
        freePlace(c, blockOf(oldest), oldest, run);
    }
#else
    freePlace(c, block, place, run);
#endif
}

#ifdef ORVANE_BLOCK_HEAP_POISON

// Under the size's lock: Place, just freed, waits at the end of its size's
// quarantine.
void TBlockHeap::enqueue(TSizeClass& c, TBlock* block, void* place)
{
    setLink(place, nullptr);
    if (c.WaitingLast)
        setLink(c.WaitingLast, place);
    else
        c.WaitingFirst = place;
    c.WaitingLast = place;
    ++c.Waiting;
    ++block->Waiting;
}

// Under the size's lock: the place that has waited longest leaves the
// quarantine (there is one).
void* TBlockHeap::dequeue(TSizeClass& c)
{
    void* place = c.WaitingFirst;
    c.WaitingFirst = linkIn(place);
    if (!c.WaitingFirst)
        c.WaitingLast = nullptr;
    --c.Waiting;
    --blockOf(place)->Waiting;
    return place;
}
#endif

void TBlockHeap::Trim()
{
    TThreadRuns* runs = slot_ < RunSlots ? threadRuns[slot_] : nullptr;
    for (size_t i = 0; i < classes_; ++i) {
        TSizeClass& c = sizeClasses_[i];
        TLockGuard hold(c.Lock);
#ifdef ORVANE_BLOCK_HEAP_POISON
        // The places waiting in the quarantine are free now: a trim is
        // asked for when memory should go back, not kept.
        while (c.Waiting) {
            void* oldest = dequeue(c);
            freePlace(c, blockOf(oldest), oldest, runs ? &runs->Runs[i] : nullptr);
        }
#endif
        if (runs)
            giveBackRun(c, runs->Runs[i]);
        if (TBlock* kept = std::exchange(c.Kept, nullptr)) {
            removeHeld(c, kept);
            --c.Blocks;
            c.BlockBytes -= kept->Bytes;
            giveBackMemory(kept, kept->Bytes);
        }
    }
    TLockGuard hold(spare_->Lock);
    for (void* block : spare_->Blocks)
        giveBackMemory(block, BlockAlign);
    spare_->Blocks.clear();
    spare_->Blocks.shrink_to_fit();
}

TBlockHeap::TUsage TBlockHeap::Usage()
{
    TUsage usage;
    // The list first, then each size (the order every path that takes both
    // keeps): no thread's runs come or go meanwhile.
    TLockGuard listed(runLists_->Lock);
    for (size_t i = 0; i < classes_; ++i) {
        TSizeClass& c = sizeClasses_[i];
        TLockGuard hold(c.Lock);
        size_t held = 0;
        for (TThreadRuns* runs = runLists_->First; runs; runs = runs->Next)
            held += runs->Runs[i].Left.load(std::memory_order_relaxed);
        usage.Objects += c.Objects - held;
        usage.ObjectBytes += (c.Objects - held) * i * step_;
        usage.HeldPlaces += held;
#ifdef ORVANE_BLOCK_HEAP_POISON
        usage.Quarantined += c.Waiting;
#endif
        usage.Blocks += c.Blocks;
        usage.BlockBytes += c.BlockBytes;
    }
    TLockGuard hold(spare_->Lock);
    usage.SpareBlocks = spare_->Blocks.size();
    return usage;
}

bool FiguresOnGeneralHeap()
{
    static const bool general = [] {
        const char* heap = std::getenv("ORVANE_FIGURE_HEAP");
        return heap && std::strcmp(heap, "general") == 0;
    }();
    return general;
}

void* AllocateLargeRoom(size_t bytes)
{
    if (bytes < LargeRoom)
        return ::operator new(bytes);
    const size_t whole = (bytes + BlockAlign - 1) & ~(BlockAlign - 1);
    // Mapped with a large page to spare, then cut to whole large pages on
    // their boundary.
    void* mapped = mmap(nullptr, whole + BlockAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t from = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (from + BlockAlign - 1) & ~uintptr_t(BlockAlign - 1);
    if (start > from)
        munmap(mapped, start - from);
    if (const size_t after = from + whole + BlockAlign - (start + whole))
        munmap(reinterpret_cast<void*>(start + whole), after);
    madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void FreeLargeRoom(void* place, size_t bytes) noexcept
{
    if (!place)
        return;
    if (bytes < LargeRoom) {
        ::operator delete(place);
        return;
    }
    munmap(place, (bytes + BlockAlign - 1) & ~(BlockAlign - 1));
}

} // namespace orvane
