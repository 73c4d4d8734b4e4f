// Work cut into stripes: every stripe runs once, side by side when threads
// are allowed, and what a stripe throws reaches the caller.

#include "document/Stripes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane::test {
namespace {

class Stripes : public ::testing::Test {
protected:
    void TearDown() override { SetStripeThreads(0); }
};

TEST_F(Stripes, EveryStripeRunsOnceAndTheFirstOnTheCaller)
{
    const struct {
        size_t threads, items, minItems, parts;
    } cases[] = {
        {4, 100, 50, 4}, {4, 49, 50, 1}, {1, 100000, 10, 1}, {8, 20, 0, 8}, {16, 20, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.items << " items");
        SetStripeThreads(c.threads);
        const size_t parts = StripesFor(c.items, c.minItems);
        EXPECT_EQ(parts, c.parts);
        // Twice: the threads of the first call serve the second.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::atomic<int>> runs(parts);
            std::mutex mutex;
            std::set<std::thread::id> threads;
            std::thread::id first;
            RunStripes(parts, [&](size_t part, size_t stripes) {
                EXPECT_EQ(stripes, parts);
                ++runs[part];
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
                if (part == 0)
                    first = std::this_thread::get_id();
            });
            for (size_t part = 0; part < parts; ++part)
                EXPECT_EQ(runs[part].load(), 1) << "stripe " << part;
            EXPECT_EQ(first, std::this_thread::get_id());
            EXPECT_LE(threads.size(), parts);
        }
    }
}

TEST_F(Stripes, WhatAStripeThrowsReachesTheCallerAfterAllAreDone)
{
    SetStripeThreads(4);
    std::atomic<int> done{0};
    EXPECT_THROW(RunStripes(4,
                            [&](size_t part, size_t) {
                                if (part == 2)
                                    throw std::runtime_error("stripe");
                                ++done;
                            }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 3);
    // The threads serve the next call as before.
    RunStripes(4, [&](size_t, size_t) { ++done; });
    EXPECT_EQ(done.load(), 7);
}

} // namespace
} // namespace orvane::test
