// Measures parseActivity on whole files, the way the files screen calls it:
// the median of repeated parses in this one process, the throughput, the
// median time of the figures computed after each parse (addFigures, which
// the reading worker runs once the track is read), and the peak resident
// memory of the process as the operating system counts it (the file's own
// bytes and the figures included). One JSON line per file.
//
//   kestrowan-activity-bench RUNS FILE
//
// Run it once per file, so that each file's peak memory is its own.

#include "LargeMemory.h"
#include "ParseActivity.h"
#include "PeakMemory.h"
#include "RideFigures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ctime>
#include <string>
#include <vector>

namespace {

using kestrowan::bench::peakResidentKiB;

// Processor time of this process: on a shared machine it shows what the
// parse costs when other work takes turns on the cores.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: kestrowan-activity-bench RUNS FILE\n";
        return 2;
    }
    // As the app does: without it, the parses after the first one reuse the
    // heap glibc keeps, and the peak is not the app's (LargeMemory.h).
    kestrowan::keepLargeBlocksOutOfHeap();
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::filesystem::path path(argv[2]);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::string name = path.filename().string();
    const long baselineKiB = peakResidentKiB();

    std::vector<double> ms, cpuMs, figuresMs;
    std::size_t points = 0, powers = 0;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = cpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        kestrowan::ActivitySummary summary = kestrowan::parseActivity(name, bytes);
        const auto stop = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        cpuMs.push_back(cpuMilliseconds() - cpuStart);
        kestrowan::addFigures(summary);
        figuresMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stop).count());
        points = summary.points->size();
        powers = summary.powers->size();
    }
    const double medianMs = median(ms);
    const double mib = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    std::printf("{\"name\":\"%s\",\"bytes\":%zu,\"points\":%zu,\"powers\":%zu,\"runs\":%d,\"firstMs\":%.1f,"
                "\"medianMs\":%.1f,\"medianCpuMs\":%.1f,\"mbPerSecond\":%.1f,\"medianFiguresMs\":%.1f,\"peakRssMb\":%.1f,"
                "\"rssBeforeParsingMb\":%.1f,\"peakLimitMb\":%.1f}\n",
                name.c_str(), bytes.size(), points, powers, runs, ms.front(), medianMs, median(cpuMs),
                mib / (medianMs / 1000.0), median(figuresMs),
                static_cast<double>(peakResidentKiB()) / 1024.0, static_cast<double>(baselineKiB) / 1024.0,
                4.5 * mib);
    return 0;
}
