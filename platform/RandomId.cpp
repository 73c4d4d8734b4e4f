#include "platform/RandomId.h"

#include <atomic>
#include <cstdint>
#include <random>

namespace orvane {

namespace {

constexpr uint32_t IdMask = 0x7FFFFFFF;

// A bijection of the 31-bit integers: odd multipliers and right xor-shifts
// each map [0, 2^31) onto itself one to one, so distinct counts give
// distinct ids.
uint32_t scramble(uint32_t x, uint32_t key)
{
    x = (x ^ key) & IdMask;
    x = (x * 0x2C1B3C6Du) & IdMask;
    x ^= x >> 12;
    x = (x * 0x297A2D39u) & IdMask;
    x ^= x >> 15;
    x = (x * 0x1B873593u) & IdMask;
    x ^= x >> 13;
    return x;
}

struct TIdGenerator {
    uint32_t key;
    std::atomic<uint32_t> next;

    TIdGenerator()
    {
        std::random_device device;
        key = device() & IdMask;
        next = device();
    }
};

} // namespace

// Counts are taken from the shared counter in runs of this many per thread,
// so that making many figures costs no atomic operation each. Runs are
// disjoint, so the ids stay distinct across threads.
constexpr uint32_t CountRun = 256;

int NewRandomId()
{
    static TIdGenerator generator;
    thread_local uint32_t next = 0;
    thread_local uint32_t left = 0;
    // 0 reads as "no id" in places; the one count that maps to it is skipped.
    for (;;) {
        if (left == 0) {
            next = generator.next.fetch_add(CountRun, std::memory_order_relaxed);
            left = CountRun;
        }
        const uint32_t count = next++;
        --left;
        const uint32_t id = scramble(count & IdMask, generator.key);
        if (id != 0)
            return static_cast<int>(id);
    }
}

} // namespace orvane
