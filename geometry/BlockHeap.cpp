#include "geometry/BlockHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// A sanitizer keeps track of every allocation of the general heap (and finds
// leaks only through them): under one, objects come from there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool InBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)   \
    || __has_feature(leak_sanitizer)
constexpr bool InBlocks = false;
#else
constexpr bool InBlocks = true;
#endif
#else
constexpr bool InBlocks = true;
#endif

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

} // namespace

// A block's header, at its start; the places follow.
struct TBlockHeap::TBlock {
    TBlock* Next = nullptr; // among its size's blocks with room
    TBlock* Prev = nullptr;
    void* Freed = nullptr; // places freed, a list through their first word
    size_t Bytes = 0;      // the block's length
    size_t Capacity = 0;   // places in all
    size_t Carved = 0;     // places handed out from the untouched end so far
    size_t Live = 0;       // places in use
    uint32_t Class = 0;
    uint32_t PlaceSize = 0;
    bool Listed = false; // among the blocks with room
};

// One size of object: its blocks with room, the empty block kept, and what
// it holds. Each on a cache line of its own (threads taking places of
// different sizes do not wait for each other's lines).
struct alignas(64) TBlockHeap::TSizeClass {
    TSpinLock Lock;
    TBlock* WithRoom = nullptr;
    TBlock* Kept = nullptr;
    size_t NextBytes = FirstBlockBytes;
    size_t Objects = 0;
    size_t Blocks = 0;
    size_t BlockBytes = 0;
};

// Whole blocks no size holds now, kept mapped for the next block any size
// asks for: their pages are marked free (the system takes them back when it
// runs short, and until then they cost no fault again); Trim unmaps them.
struct TBlockHeap::TSpareBlocks {
    TSpinLock Lock;
    std::vector<void*> Blocks;
};

namespace {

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

} // namespace

// The size classes and the spare blocks are never freed: an object may be
// freed by a static destructor.
TBlockHeap::TBlockHeap(size_t step, size_t largest)
    : step_(step), largest_(largest), classes_((largest + step - 1) / step + 1),
      sizeClasses_(new TSizeClass[classes_]), spare_(new TSpareBlocks)
{
    static_assert(sizeof(TBlock) <= HeaderBytes && HeaderBytes % 16 == 0);
}

bool TBlockHeap::ServesSize(size_t size) const
{
    return InBlocks && size > 0 && size <= largest_;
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
        memory = mapAligned(bytes);
    if (!memory)
        return nullptr;
    c.NextBytes = std::min(BlockAlign, bytes * 2);
    auto* block = new (memory) TBlock;
    block->Bytes = bytes;
    block->Class = index;
    block->PlaceSize = uint32_t(index * step_);
    block->Capacity = (bytes - HeaderBytes) / block->PlaceSize;
    ++c.Blocks;
    c.BlockBytes += bytes;
    return block;
}

void TBlockHeap::releaseBlock(TSizeClass& c, TBlock* block)
{
    --c.Blocks;
    c.BlockBytes -= block->Bytes;
    const size_t bytes = block->Bytes;
    if (bytes == BlockAlign) {
        madvise(block, bytes, MADV_FREE);
        TLockGuard hold(spare_->Lock);
        try {
            spare_->Blocks.push_back(block);
            return;
        } catch (const std::bad_alloc&) {
            // No room to note it: it goes back now.
        }
    }
    munmap(block, bytes);
}

void* TBlockHeap::Allocate(size_t size)
{
    if (!ServesSize(size))
        return ::operator new(size);
    const auto index = uint32_t((size + step_ - 1) / step_);
    TSizeClass& c = sizeClasses_[index];
    TLockGuard hold(c.Lock);
    TBlock* block = c.WithRoom;
    if (!block) {
        block = std::exchange(c.Kept, nullptr);
        if (!block)
            block = newBlock(c, index);
        if (!block)
            throw std::bad_alloc();
        link(c, block);
    }
    void* place;
    if (block->Freed) {
        place = block->Freed;
        std::memcpy(&block->Freed, place, sizeof(void*));
    } else {
        place = reinterpret_cast<uint8_t*>(block) + HeaderBytes + block->Carved * block->PlaceSize;
        ++block->Carved;
    }
    ++block->Live;
    ++c.Objects;
    if (!block->Freed && block->Carved == block->Capacity)
        unlink(c, block);
    return place;
}

void TBlockHeap::Free(void* place, size_t size) noexcept
{
    if (!place)
        return;
    if (!ServesSize(size)) {
        ::operator delete(place);
        return;
    }
    auto* block = reinterpret_cast<TBlock*>(reinterpret_cast<uintptr_t>(place) & ~(BlockAlign - 1));
    TSizeClass& c = sizeClasses_[block->Class];
    TLockGuard hold(c.Lock);
    std::memcpy(place, &block->Freed, sizeof(void*));
    block->Freed = place;
    --block->Live;
    --c.Objects;
    if (block->Live > 0) {
        // The next object of the size takes the place just freed.
        if (c.WithRoom != block) {
            if (block->Listed)
                unlink(c, block);
            link(c, block);
        }
        return;
    }
    // The block is empty: kept for the next object of its size (as new), or
    // given back when one is kept already.
    if (block->Listed)
        unlink(c, block);
    if (!c.Kept) {
        block->Freed = nullptr;
        block->Carved = 0;
        c.Kept = block;
    } else {
        releaseBlock(c, block);
    }
}

void TBlockHeap::Trim()
{
    for (size_t i = 0; i < classes_; ++i) {
        TSizeClass& c = sizeClasses_[i];
        TLockGuard hold(c.Lock);
        if (TBlock* kept = std::exchange(c.Kept, nullptr)) {
            --c.Blocks;
            c.BlockBytes -= kept->Bytes;
            munmap(kept, kept->Bytes);
        }
    }
    TLockGuard hold(spare_->Lock);
    for (void* block : spare_->Blocks)
        munmap(block, BlockAlign);
    spare_->Blocks.clear();
    spare_->Blocks.shrink_to_fit();
}

TBlockHeap::TUsage TBlockHeap::Usage()
{
    TUsage usage;
    for (size_t i = 0; i < classes_; ++i) {
        TSizeClass& c = sizeClasses_[i];
        TLockGuard hold(c.Lock);
        usage.Objects += c.Objects;
        usage.ObjectBytes += c.Objects * i * step_;
        usage.Blocks += c.Blocks;
        usage.BlockBytes += c.BlockBytes;
    }
    TLockGuard hold(spare_->Lock);
    usage.SpareBlocks = spare_->Blocks.size();
    return usage;
}

} // namespace orvane
