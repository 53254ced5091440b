#pragma once

#include <ctime>

namespace kestrowan::bench {

// CLOCK_MONOTONIC in nanoseconds: one clock for the driver and the processes it starts.
inline long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace kestrowan::bench
