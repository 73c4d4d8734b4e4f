// The block heap across threads: places made on one thread and freed on
// another, the places a thread takes ahead in a run counted as held (never
// as objects), every run back in its block once its thread frees the rest
// of the block or ends, and freed places given again before new ones (under
// AddressSanitizer, once they have waited their turn in the quarantine).

#include "geometry/BlockHeap.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace orvane;

namespace {

// Each test has a heap of its own: its counts are its own.
TBlockHeap& freshHeap()
{
    return *new TBlockHeap(16, 512);
}

struct TTagged {
    uint8_t* At;
    size_t Size;
    uint32_t Tag;
};

void stamp(const TTagged& p)
{
    for (size_t b = 0; b + sizeof(uint32_t) <= p.Size; b += sizeof(uint32_t))
        std::memcpy(p.At + b, &p.Tag, sizeof(uint32_t));
}

bool stamped(const TTagged& p)
{
    for (size_t b = 0; b + sizeof(uint32_t) <= p.Size; b += sizeof(uint32_t))
        if (std::memcmp(p.At + b, &p.Tag, sizeof(uint32_t)) != 0)
            return false;
    return true;
}

size_t rounded(size_t size)
{
    return (size + 15) / 16 * 16;
}

// Frees as many places of Size as a freed place waits for (none but under
// AddressSanitizer): every place of the size freed before is free after it.
void passQuarantine(TBlockHeap& heap, size_t size)
{
    for (size_t i = 0; i < heap.QuarantineLength(size); ++i)
        heap.Free(heap.Allocate(size), size);
}

} // namespace

TEST(BlockHeap, ThreadsFreeEachOthersPlacesAndTheCountsStayExact)
{
    TBlockHeap& heap = freshHeap();
    if (!heap.ServesSize(16))
        GTEST_SKIP() << "objects come from the general heap in this build (a sanitizer's)";
    constexpr int Threads = 4;
    constexpr int Made = 3000;
    // Sizes of a few classes, one shared by every thread.
    const size_t sizes[] = {16, 40, 100, 200, 512};

    // What each thread hands to the next, and every place in use, to find
    // one handed out twice.
    std::mutex lock;
    std::vector<std::deque<TTagged>> mailbox(Threads);
    std::set<uint8_t*> live;
    std::vector<int> faults(Threads, 0);
    std::barrier<> meet(Threads + 1);

    auto take = [&](int t, uint32_t tag) {
        const size_t size = sizes[tag % std::size(sizes)];
        TTagged p{static_cast<uint8_t*>(heap.Allocate(size)), size, tag};
        {
            std::lock_guard hold(lock);
            faults[t] += !live.insert(p.At).second;
        }
        stamp(p);
        return p;
    };
    auto give = [&](int t, const TTagged& p) {
        faults[t] += !stamped(p);
        {
            std::lock_guard hold(lock);
            faults[t] += live.erase(p.At) != 1;
        }
        heap.Free(p.At, p.Size);
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // First every thread makes its share and stops: what the heap
            // counts is then exactly what is in use.
            std::vector<TTagged> mine;
            for (int i = 0; i < Made; ++i)
                mine.push_back(take(t, uint32_t(t * Made + i)));
            meet.arrive_and_wait();
            meet.arrive_and_wait();
            // Then each hands its places on, frees what it is handed, and
            // makes new ones meanwhile, all at once.
            {
                std::lock_guard hold(lock);
                for (const TTagged& p : mine)
                    mailbox[(t + 1) % Threads].push_back(p);
            }
            mine.clear();
            for (int i = 0; i < 2 * Made; ++i) {
                std::deque<TTagged> handed;
                {
                    std::lock_guard hold(lock);
                    handed.swap(mailbox[t]);
                }
                for (const TTagged& p : handed)
                    give(t, p);
                mine.push_back(take(t, uint32_t((Threads + t) * Made + i)));
                if (mine.size() == 50) {
                    std::lock_guard hold(lock);
                    for (const TTagged& p : mine)
                        mailbox[(t + 3) % Threads].push_back(p);
                    mine.clear();
                }
            }
            meet.arrive_and_wait();
            // Last, what is left in the mailboxes goes, on whichever thread
            // finds it.
            std::deque<TTagged> rest;
            {
                std::lock_guard hold(lock);
                rest.swap(mailbox[t]);
            }
            for (const TTagged& p : rest)
                give(t, p);
            for (const TTagged& p : mine)
                give(t, p);
        });

    meet.arrive_and_wait();
    {
        size_t bytes = 0;
        for (int i = 0; i < Threads * Made; ++i)
            bytes += rounded(sizes[i % std::size(sizes)]);
        const TBlockHeap::TUsage usage = heap.Usage();
        EXPECT_EQ(usage.Objects, size_t(Threads * Made));
        EXPECT_EQ(usage.ObjectBytes, bytes);
        // What the threads hold ahead is at most one run of each size each.
        EXPECT_LE(usage.HeldPlaces, size_t(Threads) * std::size(sizes) * 64);
        EXPECT_GE(usage.BlockBytes, bytes + usage.HeldPlaces * 16);
    }
    meet.arrive_and_wait();
    meet.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
    EXPECT_TRUE(live.empty());
    // The threads have ended: their runs are back, and every block is empty
    // (one kept of each size) but those with a place waiting in the
    // quarantine.
    const TBlockHeap::TUsage usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 0u);
    EXPECT_EQ(usage.ObjectBytes, 0u);
    EXPECT_EQ(usage.HeldPlaces, 0u);
    EXPECT_LE(usage.Blocks, std::size(sizes) + usage.Quarantined);
    heap.Trim();
    EXPECT_EQ(heap.Usage().Blocks, 0u);
    EXPECT_EQ(heap.Usage().SpareBlocks, 0u);
}

TEST(BlockHeap, APlaceFreedOnAnotherThreadGoesToTheNextObjectOfItsSize)
{
    TBlockHeap& heap = freshHeap();
    if (!heap.ServesSize(16))
        GTEST_SKIP() << "objects come from the general heap in this build (a sanitizer's)";
    // Made here (this thread takes a run of the size), freed there: the
    // next object made here takes that place, not the next of its run.
    void* first = heap.Allocate(48);
    void* second = heap.Allocate(48);
    std::thread([&] { heap.Free(first, 48); }).join();
    passQuarantine(heap, 48);
    EXPECT_EQ(heap.Allocate(48), first);
    // Made there (with a run of its own, which goes back as the thread
    // ends), freed here: the same.
    void* made = nullptr;
    std::thread([&] {
        made = heap.Allocate(48);
        EXPECT_NE(made, first);
        EXPECT_NE(made, second);
    }).join();
    heap.Free(made, 48);
    passQuarantine(heap, 48);
    EXPECT_EQ(heap.Allocate(48), made);
    heap.Free(made, 48);
    heap.Free(first, 48);
    heap.Free(second, 48);
    EXPECT_EQ(heap.Usage().Objects, 0u);
    EXPECT_EQ(heap.Usage().HeldPlaces, 0u);
    heap.Trim();
    EXPECT_EQ(heap.Usage().Blocks, 0u);
}

TEST(BlockHeap, ARunGoesBackWhenItsBlockEmpties)
{
    TBlockHeap& heap = freshHeap();
    if (!heap.ServesSize(16))
        GTEST_SKIP() << "objects come from the general heap in this build (a sanitizer's)";
    // Places taken one after another come in runs; freed again, the block
    // is empty and kept, and the run this thread held is back in it.
    std::vector<void*> places;
    for (int i = 0; i < 20; ++i)
        places.push_back(heap.Allocate(64));
    EXPECT_EQ(heap.Usage().Objects, 20u);
    EXPECT_EQ(heap.Usage().ObjectBytes, 20u * 64);
    for (void* place : places)
        heap.Free(place, 64);
    TBlockHeap::TUsage usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 0u);
    EXPECT_EQ(usage.HeldPlaces, 0u);
    EXPECT_EQ(usage.Blocks, 1u);
    // Another thread's run is its own until it ends: freed here, its
    // places leave the block held, not empty, while that thread lives, and
    // the block empties when it ends.
    std::vector<void*> theirs;
    std::barrier<> meet(2);
    std::thread other([&] {
        // The third place starts a run of several.
        for (int i = 0; i < 3; ++i)
            theirs.push_back(heap.Allocate(64));
        meet.arrive_and_wait();
        meet.arrive_and_wait();
    });
    meet.arrive_and_wait();
    usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 3u);
    const size_t held = usage.HeldPlaces;
    for (void* place : theirs)
        heap.Free(place, 64);
    usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 0u);
    EXPECT_EQ(usage.HeldPlaces, held);
    EXPECT_EQ(usage.Blocks, 1u);
    meet.arrive_and_wait();
    other.join();
    usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 0u);
    EXPECT_EQ(usage.HeldPlaces, 0u);
    EXPECT_EQ(usage.Blocks, 1u);
    heap.Trim();
    EXPECT_EQ(heap.Usage().Blocks, 0u);
}

TEST(BlockHeap, AFreedPlaceWaitsItsTurnInTheQuarantine)
{
    TBlockHeap& heap = freshHeap();
    const size_t length = heap.QuarantineLength(48);
    if (length == 0)
        GTEST_SKIP() << "a freed place goes to the next object of its size in this build (it waits only under "
                        "AddressSanitizer)";
    // One place stays in use (its block does not empty); one is freed, and
    // places are made and freed meanwhile: none of them is a place freed
    // before (all come new) until the first has waited its turn, and then
    // the next object takes it.
    void* kept = heap.Allocate(48);
    void* freed = heap.Allocate(48);
    heap.Free(freed, 48);
    std::set<void*> given = {kept, freed};
    for (size_t i = 0; i < length; ++i) {
        void* place = heap.Allocate(48);
        ASSERT_TRUE(given.insert(place).second) << "a place given again after " << i << " places were freed";
        heap.Free(place, 48);
    }
    TBlockHeap::TUsage usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 1u);
    EXPECT_EQ(usage.Quarantined, length);
    void* again = heap.Allocate(48);
    EXPECT_EQ(again, freed);
    // The blocks hold places that wait: not empty, and a trim ends the wait
    // and gives them all back.
    heap.Free(again, 48);
    heap.Free(kept, 48);
    usage = heap.Usage();
    EXPECT_EQ(usage.Objects, 0u);
    EXPECT_GE(usage.Blocks, 2u);
    heap.Trim();
    usage = heap.Usage();
    EXPECT_EQ(usage.Quarantined, 0u);
    EXPECT_EQ(usage.Blocks, 0u);
    EXPECT_EQ(usage.SpareBlocks, 0u);
}
