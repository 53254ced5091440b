// Writes the worst cases of the route sketch, each a FIT file of exactly
// 32 MiB (33,554,432 bytes) whose records hold a position only (9 bytes each,
// about 3.7 million of them):
//   zigzag-32mb.fit  jumps between three places tens of kilometres apart, round
//                    and round: every turn is sharp, so no run merges, and
//                    every step crosses the whole sketch;
//   jumps-32mb.fit   jumps between random places all over the same area.
//
//   kestrowan-files-generate OUTPUT_DIR

#include "support/FitEncoder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>

namespace {

using namespace kestrowan::fit;

constexpr std::size_t targetSize = 32 * 1024 * 1024;

void writeTrack(const std::filesystem::path &path, const std::function<std::pair<double, double>()> &next)
{
    FitWriter w;
    w.define(0, 20, {{0, 4, Sint32}, {1, 4, Sint32}});
    // Header (14) and file CRC (2) around the records, and room for padding.
    const std::size_t dataSize = targetSize - 16;
    std::size_t records = 0;
    while (w.records().size() + 9 + 300 <= dataSize) {
        const auto [latitude, longitude] = next();
        w.data(0, {semicircles(latitude), semicircles(longitude)});
        ++records;
    }
    w.padTo(dataSize);
    const std::vector<std::uint8_t> bytes = w.file();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    std::cerr << path.filename().string() << ": " << records << " records, " << bytes.size() << " bytes\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: kestrowan-files-generate OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);

    const std::pair<double, double> places[] = {{55.70, 37.40}, {55.85, 37.95}, {55.62, 37.80}};
    std::size_t turn = 0;
    writeTrack(dir / "zigzag-32mb.fit", [&] { return places[turn++ % 3]; });

    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> latitude(55.60, 55.90), longitude(37.30, 37.95);
    writeTrack(dir / "jumps-32mb.fit", [&] {
        const double lat = latitude(random);
        return std::pair(lat, longitude(random));
    });
    return 0;
}
