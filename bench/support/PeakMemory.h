#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace kestrowan::bench {

// The process's peak resident set size (VmHWM), in KiB; -1 when unknown.
inline long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

} // namespace kestrowan::bench
