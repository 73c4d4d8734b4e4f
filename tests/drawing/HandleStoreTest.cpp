// The handle list of a view: what stays listed, and in which order, when
// handles go in the orders a drawing removes them.

#include "drawing/HandleStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

struct TRemovalOrder {
    std::string Name;
    // The handles' positions (in the order made) in the order they go.
    std::vector<size_t> (*Order)(size_t figures, size_t perFigure);
};

std::vector<size_t> asMade(size_t figures, size_t perFigure)
{
    std::vector<size_t> order(figures * perFigure);
    std::iota(order.begin(), order.end(), size_t(0));
    return order;
}

// The last figure first, each figure's handles in the order made (a drawing
// freeing its figures from the last).
std::vector<size_t> lastFigureFirst(size_t figures, size_t perFigure)
{
    std::vector<size_t> order;
    for (size_t f = figures; f-- > 0;)
        for (size_t h = 0; h < perFigure; ++h)
            order.push_back(f * perFigure + h);
    return order;
}

std::vector<size_t> lastFirst(size_t figures, size_t perFigure)
{
    auto order = asMade(figures, perFigure);
    std::reverse(order.begin(), order.end());
    return order;
}

std::vector<size_t> shuffled(size_t figures, size_t perFigure)
{
    auto order = asMade(figures, perFigure);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

class HandleStoreRemoval : public testing::TestWithParam<TRemovalOrder> {};

TEST_P(HandleStoreRemoval, LeavesTheOthersListedInTheOrderMade)
{
    constexpr size_t Figures = 3000, PerFigure = 5;
    THandleStore store;
    std::vector<TModPoint*> made;
    for (size_t f = 0; f < Figures; ++f)
        for (size_t h = 0; h < PerFigure; ++h)
            made.push_back(store.Add(nullptr, {.At = DoublePoint(double(f), double(h)), .Index = int(h)}));
    ASSERT_EQ(store.Count(), made.size());

    const auto order = GetParam().Order(Figures, PerFigure);
    std::vector<bool> gone(made.size());
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(store.Remove(made[order[i]])) << i;
        gone[order[i]] = true;
        // Now and then, the whole list: what is left, in the order made;
        // a handle no longer listed is not found again.
        if (i % 977 == 0 || i + 1 == order.size()) {
            ASSERT_FALSE(store.Remove(made[order[i]])) << i;
            std::vector<TModPoint*> left;
            for (size_t k = 0; k < made.size(); ++k)
                if (!gone[k])
                    left.push_back(made[k]);
            ASSERT_EQ(store.List(), left) << i;
            ASSERT_EQ(store.Count(), left.size());
        }
    }
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(store.List().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, HandleStoreRemoval,
                         testing::Values(TRemovalOrder{"AsMade", asMade},
                                         TRemovalOrder{"LastFigureFirst", lastFigureFirst},
                                         TRemovalOrder{"LastFirst", lastFirst},
                                         TRemovalOrder{"Shuffled", shuffled}),
                         [](const auto& info) { return info.param.Name; });

// Handles made on several threads, each into its batch (past its first
// block's room and across large pages), then taken by the store: listed
// batch by batch in the order made, where they were made and with their
// values, a blinking one hidden in the blink's hidden phase; the store
// goes on adding after them, and every one is removed again.
TEST(HandleStoreBatches, TakenInOrderWhereTheyWereMade)
{
    constexpr size_t Threads = 3, PerBatch = 100000;
    std::vector<THandleBatch> batches;
    for (size_t t = 0; t < Threads; ++t)
        batches.emplace_back(t == 0 ? 0 : PerBatch / 4);
    std::vector<std::vector<TModPoint*>> made(Threads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            THandleBatch::TOpen open(batches[t], t == 1);
            for (size_t i = 0; i < PerBatch; ++i)
                made[t].push_back(THandleBatch::Open()->Add(
                    nullptr, {.At = DoublePoint(double(t), double(i)), .Index = int(i), .Blink = i % 2 == 1}));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(THandleBatch::Open(), nullptr);

    THandleStore store;
    TModPoint* first = store.Add(nullptr, {.Index = -1});
    store.Take(batches);
    TModPoint* last = store.Add(nullptr, {.Index = -2});
    EXPECT_EQ(batches[0].Count(), 0u);
    std::vector<TModPoint*> listed{first};
    for (size_t t = 0; t < Threads; ++t) {
        listed.insert(listed.end(), made[t].begin(), made[t].end());
        for (size_t i = 0; i < PerBatch; i += 997) {
            const TModPoint& h = *made[t][i];
            ASSERT_EQ(h.Point.X, double(t));
            ASSERT_EQ(h.Point.Y, double(i));
            ASSERT_EQ(h.Visible, !(t == 1 && i % 2 == 1)) << t << " " << i;
        }
    }
    listed.push_back(last);
    ASSERT_EQ(store.List(), listed);
    EXPECT_EQ(store.Count(), listed.size());
    for (TModPoint* handle : listed)
        ASSERT_TRUE(store.Remove(handle));
    EXPECT_EQ(store.Count(), 0u);
}

} // namespace
} // namespace orvane
