// Where figures live: places kept by size, freed places given again (under
// AddressSanitizer only after a quarantine), empty blocks given back, and
// any thread making and freeing figures.

#include "figures/DimLine.h"
#include "figures/FigureHeap.h"
#include "figures/FigureRecord.h"
#include "figures/FigureRegistry.h"
#include "figures/Line.h"
#include "figures/Polyline.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace orvane::test {
namespace {

using namespace orvane::figure_heap;

bool aligned(const void* place)
{
    return reinterpret_cast<uintptr_t>(place) % Alignment == 0;
}

TEST(FigureHeap, AFreedPlaceGoesToTheNextObjectOfItsSize)
{
    if (!ServesSize(sizeof(TLine)))
        GTEST_SKIP() << "figures come from the general heap in this build (the thread sanitizer's)";
    auto first = TFigure::New<TLine>(nullptr, true, nullptr);
    auto second = TFigure::New<TLine>(nullptr, true, nullptr);
    const void* freed = first.get();
    first.reset();
    // Another size does not take it; the next of its size does.
    void* other = Allocate(sizeof(TLine) + 2 * Alignment);
    EXPECT_NE(other, freed);
    auto third = TFigure::New<TLine>(nullptr, true, nullptr);
#ifdef ORVANE_TEST_ADDRESS_SANITIZER
    // Under AddressSanitizer it waits in a quarantine first, so that a
    // stale pointer to the figure freed finds no live figure there: a
    // thousand figures of its size later, none has taken it.
    EXPECT_NE(static_cast<const void*>(third.get()), freed);
    std::vector<std::unique_ptr<TLine>> more;
    for (int i = 0; i < 1000; ++i) {
        more.push_back(TFigure::New<TLine>(nullptr, true, nullptr));
        ASSERT_NE(static_cast<const void*>(more.back().get()), freed) << i;
    }
#else
    EXPECT_EQ(static_cast<const void*>(third.get()), freed);
#endif
    Free(other, sizeof(TLine) + 2 * Alignment);
}

TEST(FigureHeap, EverySizeIsAlignedAndKeepsItsBytesApart)
{
    const TUsage before = Usage();
    struct TPlace {
        uint8_t* At;
        size_t Size;
    };
    std::vector<TPlace> places;
    // Every size up to past the largest kept in blocks, three of each, each
    // filled with a byte of its own.
    for (size_t size = 1; size <= LargestSize + 3 * Alignment; ++size)
        for (int copy = 0; copy < 3; ++copy) {
            auto* at = static_cast<uint8_t*>(Allocate(size));
            ASSERT_TRUE(aligned(at)) << size;
            std::memset(at, int(places.size() % 251), size);
            places.push_back({at, size});
        }
    for (size_t i = 0; i < places.size(); ++i) {
        const TPlace& p = places[i];
        const std::vector<uint8_t> expected(p.Size, uint8_t(i % 251));
        ASSERT_EQ(std::memcmp(p.At, expected.data(), p.Size), 0) << "size " << p.Size;
    }
    for (const TPlace& p : places)
        Free(p.At, p.Size);
    EXPECT_EQ(Usage().Objects, before.Objects);
    EXPECT_EQ(Usage().ObjectBytes, before.ObjectBytes);
}

TEST(FigureHeap, FiguresOfEveryClassAndTheirCopiesComeAndGo)
{
    RegisterBaseFigureClasses();
    const TUsage before = Usage();
    std::vector<const TFigureClass*> classes;
    for (int i = 0; i < FigureClassCount(); ++i)
        classes.push_back(FigureClassAt(i));
    // Kept readable, though no tool.
    classes.push_back(FindRecordClass(TDimLine::Class().Name()));
    ASSERT_GT(classes.size(), 10u);
    for (const TFigureClass* figureClass : classes) {
        ASSERT_NE(figureClass, nullptr);
        SCOPED_TRACE(figureClass->Name());
        auto figure = figureClass->CreateDefault(nullptr, true, nullptr);
        EXPECT_TRUE(aligned(figure.get()));
        if (ServesSize(sizeof(TFigure)))
            EXPECT_GT(Usage().Objects, before.Objects);
        // A copy (none of the dimension base, which copies to nothing).
        auto copy = figure->Clone();
        EXPECT_TRUE(aligned(copy.get()));
        figure.reset();
        copy.reset();
        EXPECT_EQ(Usage().Objects, before.Objects);
    }
}

TEST(FigureHeap, APolylinesSegmentsLiveBesideItAndGoWithIt)
{
    RegisterBaseFigureClasses();
    const TUsage before = Usage();
    const TDoublePointArr nodes = {DoublePoint(1, 2), DoublePoint(5, 2), DoublePoint(7, 9),
                                   DoublePoint(3, 11), DoublePoint(0, 6)};
    auto polyline = TPolyline::Create(nodes, 1, 0, clBlack, 0, clWhite, 0, true, nullptr, true, nullptr);
    polyline->SetSegmentType(2, stCurve);
    polyline->SetSegmentControls(2, DoublePoint(6, 4), DoublePoint(8, 7));
    polyline->InvertArcSegment(4);
    polyline->SetSegmentType(4, stArc);
    // The segments lie in one array, the polyline's only place beside its own.
    const bool inBlocks = ServesSize(nodes.size() * sizeof(TPlSegment));
    if (inBlocks)
        EXPECT_EQ(Usage().Objects, before.Objects + 2);
    ASSERT_EQ(polyline->Segments.size(), nodes.size());
    EXPECT_TRUE(aligned(polyline->Segments.data()));

    // Read back from its record: one segment per node, in room made once,
    // every segment as it was, and the same bytes again.
    const std::vector<uint8_t> bytes = FigureRecordBytes(*polyline);
    TViewStream stream(bytes);
    auto read = ReadFigure(stream, nullptr, nullptr, true);
    auto* copy = dynamic_cast<TPolyline*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->SegmentCount(), int(nodes.size()));
    EXPECT_EQ(copy->Segments.capacity(), nodes.size());
    for (int s = 1; s <= copy->SegmentCount(); ++s) {
        SCOPED_TRACE(s);
        const TPlSegment& a = *polyline->Segment(s);
        const TPlSegment& b = *copy->Segment(s);
        EXPECT_EQ(b.SegmentType, a.SegmentType);
        EXPECT_EQ(b.Tangent, a.Tangent);
        EXPECT_EQ(b.Inverted, a.Inverted);
        EXPECT_TRUE(b.Control1 == a.Control1);
        // (An arc's record keeps its centre once.)
        if (a.SegmentType != stArc)
            EXPECT_TRUE(b.Control2 == a.Control2);
    }
    EXPECT_EQ(FigureRecordBytes(*copy), bytes);
    if (inBlocks)
        EXPECT_EQ(Usage().Objects, before.Objects + 2 * 2);

    // A node taken out and one put in give and take their segment's place.
    copy->DeleteNode(3);
    copy->InsertNode(1);
    EXPECT_EQ(copy->SegmentCount(), int(nodes.size()));
    polyline.reset();
    read.reset();
    EXPECT_EQ(Usage().Objects, before.Objects);
}

TEST(FigureHeap, EmptyBlocksGoBackToTheSystemButTheLastOfASize)
{
    // A size no figure has: the test owns its blocks.
    const size_t size = LargestSize - 5;
    if (!ServesSize(size))
        GTEST_SKIP() << "figures come from the general heap in this build (the thread sanitizer's)";
    const TUsage before = Usage();
    std::vector<void*> places;
    for (int i = 0; i < 1500; ++i)
        places.push_back(Allocate(size));
    const TUsage full = Usage();
    EXPECT_GE(full.Blocks, before.Blocks + 4);
    EXPECT_GE(full.BlockBytes, before.BlockBytes + 1500 * size);
    // Freed in another order than made: still every block empties.
    for (size_t i = 0; i < places.size(); i += 2)
        Free(places[i], size);
    for (size_t i = 1; i < places.size(); i += 2)
        Free(places[i], size);
    const TUsage after = Usage();
    EXPECT_EQ(after.Objects, before.Objects);
#ifdef ORVANE_TEST_ADDRESS_SANITIZER
    // Under AddressSanitizer the places freed wait in the quarantine (it
    // holds more of the size than these), and their blocks are not empty.
    EXPECT_EQ(after.Quarantined, before.Quarantined + 1500);
    EXPECT_EQ(after.Blocks, full.Blocks);
#else
    EXPECT_LE(after.Blocks, before.Blocks + 1);
#endif
    // The kept block serves the next object of the size without a new one.
    void* again = Allocate(size);
    EXPECT_EQ(Usage().Blocks, after.Blocks);
    Free(again, size);
    // A trim gives back every empty block.
    Trim();
    EXPECT_EQ(Usage().SpareBlocks, 0u);
    EXPECT_LE(Usage().Blocks, before.Blocks);
    EXPECT_EQ(Usage().Objects, before.Objects);
}

TEST(FigureHeap, AWholeBlockGivenUpServesAnotherSize)
{
    const size_t size = LargestSize - 5, other = LargestSize - 21;
    if (!ServesSize(size))
        GTEST_SKIP() << "figures come from the general heap in this build (the thread sanitizer's)";
    Trim();
    // Enough places for whole blocks of the first size, then all freed: the
    // whole blocks beyond the kept one are spare, and the other size's
    // blocks come from them.
    std::vector<void*> places;
    for (int i = 0; i < 6000; ++i)
        places.push_back(Allocate(size));
    for (void* place : places)
        Free(place, size);
    const size_t spare = Usage().SpareBlocks;
    EXPECT_GE(spare, 2u);
    places.clear();
    for (int i = 0; i < 6000; ++i) {
        auto* place = static_cast<uint8_t*>(Allocate(other));
        std::memset(place, 7, other);
        places.push_back(place);
    }
    EXPECT_LT(Usage().SpareBlocks, spare);
    for (void* place : places)
        Free(place, other);
    Trim();
    EXPECT_EQ(Usage().SpareBlocks, 0u);
}

// Figures themselves are made on the GUI thread only (each takes a handle
// from the registry, which has no lock); what the heap serves beside them,
// such as polyline segments, may be made and freed on any thread.
TEST(FigureHeap, ThreadsTakeAndGivePlacesTogether)
{
    const TUsage before = Usage();
    constexpr int Threads = 4;
    std::vector<std::thread> threads;
    std::vector<int> damaged(Threads, 0);
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &damaged] {
            struct TMade {
                std::unique_ptr<TPlSegment> Segment;
                uint8_t* Raw;
                size_t Size;
            };
            std::vector<TMade> made;
            for (int round = 0; round < 4000; ++round) {
                const size_t size = 64 + size_t((round * 7 + t * 13) % 40) * 16;
                auto* raw = static_cast<uint8_t*>(Allocate(size));
                std::memset(raw, t + 1, size);
                made.push_back({std::make_unique<TPlSegment>(t, stLine, DoublePoint(t, round), DoublePoint(0, 0)), raw,
                                size});
                // Now and then the older half goes.
                if (made.size() == 64) {
                    for (size_t i = 0; i < 32; ++i) {
                        for (size_t b = 0; b < made[i].Size; ++b)
                            damaged[t] += made[i].Raw[b] != t + 1;
                        damaged[t] += made[i].Segment->Index != t || made[i].Segment->Control1.X != t;
                        Free(made[i].Raw, made[i].Size);
                    }
                    made.erase(made.begin(), made.begin() + 32);
                }
            }
            for (TMade& m : made)
                Free(m.Raw, m.Size);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
    EXPECT_EQ(Usage().Objects, before.Objects);
}

// With ORVANE_FIGURE_HEAP=general (for valgrind's memcheck) every figure,
// its segments and its points are allocations of the general heap, each of
// its own: no block is made, and no place counted. The heap asks the
// environment once, before its first figure, so the case runs in a fresh
// process, which has the variable from its start.
TEST(FigureHeapDeathTest, FiguresComeFromTheGeneralHeapWhenTheEnvironmentSaysSo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(setenv("ORVANE_FIGURE_HEAP", "general", 1), 0);
    const auto madeOnTheGeneralHeap = [] {
        auto line = TFigure::New<TLine>(nullptr, true, nullptr);
        auto polyline = TPolyline::Create({DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(5, 5)}, 1, 0, clBlack, 0,
                                          clWhite, 0, false, nullptr, true, nullptr);
        // Places of sizes all through those blocks keep.
        std::vector<std::pair<void*, size_t>> places;
        for (size_t size = 1; size <= LargestSize; size += Alignment - 3)
            places.emplace_back(Allocate(size), size);
        const TUsage usage = Usage();
        std::fprintf(stderr, "objects %zu, blocks %zu, point places %zu, served %d\n", usage.Objects, usage.Blocks,
                     point_heap::Objects(), int(ServesSize(sizeof(TLine))));
        const bool outside = usage.Objects == 0 && usage.Blocks == 0 && point_heap::Objects() == 0
                             && !ServesSize(sizeof(TLine));
        for (const auto& [place, size] : places)
            Free(place, size);
        line.reset();
        polyline.reset();
        std::exit(outside ? 0 : 1);
    };
    EXPECT_EXIT(madeOnTheGeneralHeap(), ::testing::ExitedWithCode(0), "");
#ifdef ORVANE_TEST_ADDRESS_SANITIZER
    // A figure freed is AddressSanitizer's own freed allocation: a read of
    // it is reported as such, new figures made meanwhile or not.
    const auto readFreed = [] {
        auto line = TFigure::New<TLine>(nullptr, true, nullptr);
        const uint8_t* at = reinterpret_cast<const uint8_t*>(line.get()) + sizeof(TLine) / 2;
        line.reset();
        std::vector<std::unique_ptr<TLine>> more;
        for (int i = 0; i < 1000; ++i)
            more.push_back(TFigure::New<TLine>(nullptr, true, nullptr));
        std::printf("%d\n", *static_cast<const volatile uint8_t*>(at));
    };
    EXPECT_DEATH(readFreed(), "heap-use-after-free");
#endif
    unsetenv("ORVANE_FIGURE_HEAP");
}

#ifdef ORVANE_TEST_ADDRESS_SANITIZER
// Under AddressSanitizer objects still live in blocks, side by side, and a
// step past one is reported: into the bytes of its place it did not ask
// for, into the next place, or into a place freed, also once new objects
// of its size were made (the freed place waits in a quarantine).
TEST(FigureHeapDeathTest, AStepPastAnObjectInABlockIsReported)
{
    // Each case runs in a fresh process: the heap holds nothing else there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RegisterBaseFigureClasses();
    ASSERT_TRUE(ServesSize(sizeof(TLine)));
    ASSERT_TRUE(ServesSize(LargestSize - 5));
    const auto poke = [](const void* at) { *static_cast<volatile uint8_t*>(const_cast<void*>(at)) = 1; };
    const auto peek = [](const void* at) { return *static_cast<const volatile uint8_t*>(at); };
    const struct {
        const char* what;
        std::function<void()> step;
    } cases[] = {
        {"a byte written past a figure",
         [&] {
             auto line = TFigure::New<TLine>(nullptr, true, nullptr);
             poke(reinterpret_cast<const uint8_t*>(line.get()) + sizeof(TLine));
         }},
        {"a byte written into the unasked bytes of a place",
         [&] {
             void* place = Allocate(LargestSize - 5);
             poke(static_cast<uint8_t*>(place) + LargestSize - 5);
         }},
        {"a byte read past a polyline's segments",
         [&] {
             auto polyline = TPolyline::Create({DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(5, 5)}, 1, 0,
                                               clBlack, 0, clWhite, 0, false, nullptr, true, nullptr);
             const TPlSegment* end = polyline->Segments.data() + polyline->Segments.size();
             std::printf("%d\n", peek(end));
         }},
        {"a byte written past a point array",
         [&] {
             TDoublePointArr points(3);
             poke(points.data() + points.size());
         }},
        {"a byte read from a point array freed, after arrays of its length were made",
         [&] {
             const TDoublePoint* at = nullptr;
             {
                 TDoublePointArr points(3);
                 at = points.data();
             }
             std::vector<TDoublePointArr> more;
             for (int i = 0; i < 8; ++i)
                 more.emplace_back(3);
             std::printf("%d\n", peek(at));
         }},
        {"a byte read from a figure freed",
         [&] {
             auto line = TFigure::New<TLine>(nullptr, true, nullptr);
             const uint8_t* at = reinterpret_cast<const uint8_t*>(line.get()) + sizeof(TLine) / 2;
             line.reset();
             std::printf("%d\n", peek(at));
         }},
        {"the first word of a figure freed, read after a thousand figures of its size were made",
         [&] {
             auto line = TFigure::New<TLine>(nullptr, true, nullptr);
             const uint8_t* at = reinterpret_cast<const uint8_t*>(line.get());
             line.reset();
             std::vector<std::unique_ptr<TLine>> more;
             for (int i = 0; i < 1000; ++i)
                 more.push_back(TFigure::New<TLine>(nullptr, true, nullptr));
             std::printf("%d\n", peek(at));
         }},
        {"a byte written into a figure freed, after a thousand figures of its size came and went and one more "
         "was made",
         [&] {
             auto line = TFigure::New<TLine>(nullptr, true, nullptr);
             uint8_t* at = reinterpret_cast<uint8_t*>(line.get()) + sizeof(TLine) - 1;
             line.reset();
             for (int i = 0; i < 1000; ++i)
                 TFigure::New<TLine>(nullptr, true, nullptr).reset();
             auto next = TFigure::New<TLine>(nullptr, true, nullptr);
             poke(at);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.step(), "heap-buffer-overflow|use-after-poison");
    }
}
#endif

} // namespace
} // namespace orvane::test
