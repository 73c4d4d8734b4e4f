#pragma once
// How far a save has written the drawing's figures, for work that follows
// the writer on another thread (the host's preview): figures the writer is
// done with are still in the processor's caches when the follower reads
// them, and the writer is not slowed by a second walk over the drawing
// beside it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace orvane {

class TWriteProgress {
public:
    // The writer tells the count every Step figures, and once all are written.
    static constexpr size_t Step = 64;

    // The first Count figures of the list are written.
    void Tell(size_t count) { count_.store(count, std::memory_order_release); }
    // Nothing more will be written (done, or stopped by a failure): no
    // follower waits any longer.
    void End() { Tell(SIZE_MAX); }

    // Waits until more than Count figures are written or the writing ended;
    // how many are written then (SIZE_MAX once it ended). The wait spins a
    // little, as the writer tells often, then sleeps a little at a time (a
    // follower that waits for a lead of a few Steps sleeps most of its wait
    // and still finds the figures in the caches).
    size_t WaitBeyond(size_t count) const
    {
        for (int spins = 0;; ++spins) {
            const size_t now = count_.load(std::memory_order_acquire);
            if (now > count)
                return now;
            if (spins < MaxSpins)
                pause();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

private:
    static constexpr int MaxSpins = 256;
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    std::atomic<size_t> count_{0};
};

} // namespace orvane
