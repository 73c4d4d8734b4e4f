#pragma once
// The processors this process may run on: a process held to a few of the
// machine's gains nothing from more threads than those.

#include <sched.h>

#include <cstddef>
#include <thread>

namespace orvane {

inline size_t UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return size_t(CPU_COUNT(&set));
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

} // namespace orvane
