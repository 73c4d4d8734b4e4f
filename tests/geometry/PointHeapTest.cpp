// Arrays of points take their room from a block heap of their own: one
// place per array, exactly its size up to the largest kept, given back when
// the array goes, on any thread; the arrays behave as any vector does.

#include "geometry/BlockHeap.h"
#include "geometry/WorldTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace orvane;

namespace {

TDoublePointArr numbered(size_t n, double from)
{
    TDoublePointArr points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i)
        points.push_back(DoublePoint3(from + double(i), -double(i), double(i) / 2));
    return points;
}

bool holdsNumbered(const TDoublePointArr& points, size_t n, double from)
{
    if (points.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!(points[i] == DoublePoint3(from + double(i), -double(i), double(i) / 2)))
            return false;
    return true;
}

// Whether arrays come from the blocks in this build (not under the thread
// sanitizer).
bool inBlocks()
{
    const size_t before = point_heap::Objects();
    TDoublePointArr probe(2);
    return point_heap::Objects() == before + 1;
}

} // namespace

TEST(PointHeap, EachArrayTakesOnePlaceOfExactlyItsSize)
{
    const bool blocks = inBlocks();
    const size_t objects = point_heap::Objects(), bytes = point_heap::ObjectBytes();
    std::vector<TDoublePointArr> arrays;
    size_t kept = 0, keptBytes = 0;
    // Every length up to past the largest kept in blocks, two of each.
    for (size_t n = 1; n <= 2048 / sizeof(TDoublePoint) + 3; ++n)
        for (int copy = 0; copy < 2; ++copy) {
            arrays.push_back(numbered(n, double(n * 10 + copy)));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(arrays.back().data()) % alignof(TDoublePoint), 0u) << n;
            if (n * sizeof(TDoublePoint) <= 2048) {
                ++kept;
                keptBytes += n * sizeof(TDoublePoint);
            }
        }
    if (blocks) {
        EXPECT_EQ(point_heap::Objects(), objects + kept);
        EXPECT_EQ(point_heap::ObjectBytes(), bytes + keptBytes);
    }
    for (const TDoublePointArr& a : arrays)
        ASSERT_TRUE(holdsNumbered(a, a.size(), double(a.size() * 10 + (&a - arrays.data()) % 2))) << a.size();
    arrays.clear();
    EXPECT_EQ(point_heap::Objects(), objects);
    EXPECT_EQ(point_heap::ObjectBytes(), bytes);
}

TEST(PointHeap, ArraysCopyMoveGrowAndShrinkAsVectorsDo)
{
    const size_t objects = point_heap::Objects();
    {
        TDoublePointArr a = numbered(5, 1);
        TDoublePointArr copy = a;
        EXPECT_TRUE(holdsNumbered(copy, 5, 1));
        EXPECT_NE(copy.data(), a.data());
        const TDoublePoint* place = a.data();
        TDoublePointArr moved = std::move(a);
        EXPECT_EQ(moved.data(), place);
        EXPECT_TRUE(holdsNumbered(moved, 5, 1));
        // Grown one point at a time far past the largest place kept, then
        // cut back and fitted: every point stays.
        TDoublePointArr grown;
        for (size_t i = 0; i < 300; ++i)
            grown.push_back(DoublePoint3(7 + double(i), -double(i), double(i) / 2));
        EXPECT_TRUE(holdsNumbered(grown, 300, 7));
        grown.resize(4);
        grown.shrink_to_fit();
        EXPECT_TRUE(holdsNumbered(grown, 4, 7));
        grown.insert(grown.begin(), DoublePoint(-1, -1));
        grown.erase(grown.begin());
        EXPECT_TRUE(holdsNumbered(grown, 4, 7));
        std::swap(grown, moved);
        EXPECT_TRUE(holdsNumbered(grown, 5, 1));
        EXPECT_TRUE(holdsNumbered(moved, 4, 7));
        copy = grown;
        moved = std::move(copy);
        EXPECT_TRUE(holdsNumbered(moved, 5, 1));
        TDoublePointArr listed = {DoublePoint(1, 2), DoublePoint(3, 4)};
        listed.assign(grown.begin(), grown.end());
        EXPECT_TRUE(holdsNumbered(listed, 5, 1));
    }
    EXPECT_EQ(point_heap::Objects(), objects);
}

TEST(PointHeap, ThreadsMakeAndFreeArraysTogether)
{
    const size_t objects = point_heap::Objects();
    constexpr int Threads = 4;
    std::vector<std::thread> threads;
    std::vector<int> damaged(Threads, 0);
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &damaged] {
            std::vector<TDoublePointArr> made;
            for (int round = 0; round < 4000; ++round) {
                const size_t n = 1 + size_t((round * 7 + t * 13) % 40);
                made.push_back(numbered(n, double(t * 1000 + round)));
                // Now and then the older half goes (another thread's arrays
                // of the same sizes come and go meanwhile).
                if (made.size() == 64) {
                    for (size_t i = 0; i < 32; ++i)
                        damaged[t] += !holdsNumbered(made[i], made[i].size(), made[i][0].X);
                    made.erase(made.begin(), made.begin() + 32);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
    EXPECT_EQ(point_heap::Objects(), objects);
}

TEST(BlockHeap, PlacesOfAStepThatIsNoPowerOfTwoKeepTheirBytesApart)
{
    // A heap of its own, in steps of three words.
    static TBlockHeap& heap = *new TBlockHeap(24, 480);
    if (!heap.ServesSize(24))
        GTEST_SKIP() << "objects come from the general heap in this build (the thread sanitizer's)";
    struct TPlace {
        uint8_t* At;
        size_t Size;
    };
    std::vector<TPlace> places;
    for (int round = 0; round < 3; ++round)
        for (size_t size = 1; size <= 500; size += 7) {
            auto* at = static_cast<uint8_t*>(heap.Allocate(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % 8, 0u) << size;
            std::memset(at, int(places.size() % 251), size);
            places.push_back({at, size});
        }
    // Served sizes take whole steps: the bytes counted are rounded up.
    size_t expected = 0;
    for (const TPlace& p : places)
        if (p.Size <= 480)
            expected += (p.Size + 23) / 24 * 24;
    EXPECT_EQ(heap.Usage().ObjectBytes, expected);
    for (size_t i = 0; i < places.size(); ++i) {
        const std::vector<uint8_t> bytes(places[i].Size, uint8_t(i % 251));
        ASSERT_EQ(std::memcmp(places[i].At, bytes.data(), places[i].Size), 0) << places[i].Size;
    }
    // A freed place goes to the next object of its size (under
    // AddressSanitizer, once as many of the size were freed after it as
    // the quarantine holds).
    void* freed = places[3].At;
    heap.Free(places[3].At, places[3].Size);
    for (size_t i = 0; i < heap.QuarantineLength(places[3].Size); ++i)
        heap.Free(heap.Allocate(places[3].Size), places[3].Size);
    void* again = heap.Allocate(places[3].Size);
    EXPECT_EQ(again, freed);
    places[3].At = static_cast<uint8_t*>(again);
    for (const TPlace& p : places)
        heap.Free(p.At, p.Size);
    EXPECT_EQ(heap.Usage().Objects, 0u);
    heap.Trim();
    EXPECT_EQ(heap.Usage().Blocks, 0u);
}
