// Writes two realistic activity files of exactly 32 MiB (33,554,432 bytes),
// the largest the app reads, for the benchmark:
//   ride-32mb.fit  about 1.3 million one-second records with time, position,
//                  distance, power, heart rate, cadence, altitude, speed and
//                  temperature, with laps and events among them;
//   ride-32mb.gpx  a track of several segments whose points carry elevation,
//                  time and namespaced heart-rate, cadence and power
//                  extensions.
//
//   kestrowan-activity-generate OUTPUT_DIR

#include "support/FitEncoder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace kestrowan::fit;

constexpr std::size_t targetSize = 32 * 1024 * 1024;
constexpr std::int64_t startUnix = 1714550400; // 2024-05-01 08:00:00 UTC

// A ride that wanders around Moscow at about 30 km/h, with power that follows
// the terrain a little.
struct Ride {
    double latitude = 55.75;
    double longitude = 37.62;
    double distance = 0;
    double heading = 0.3;

    void step(std::uint32_t second)
    {
        heading += 0.02 * std::sin(second / 97.0) + 0.01 * std::cos(second / 13.0);
        const double metres = 8.0 + 2.0 * std::sin(second / 300.0);
        latitude += metres * std::cos(heading) / 111'195.0;
        longitude += metres * std::sin(heading) / (111'195.0 * std::cos(latitude * 3.141592653589793 / 180));
        distance += metres;
        // Keep near the start: turn back after a while.
        if (second % 20'000 == 0)
            heading += 3.14;
    }
    unsigned power(std::uint32_t second) const
    {
        return static_cast<unsigned>(180 + 60 * std::sin(second / 45.0) + 25 * std::sin(second / 7.0));
    }
};

void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string fitRide()
{
    FitWriter w;
    w.define(15, 0, {{0, 1, Enum}, {1, 2, Uint16}, {2, 2, Uint16}, {4, 4, Uint32}});
    w.data(15, {4u, 1u, 3122u, fitTime(startUnix)});
    w.define(0, 20, {{253, 4, Uint32}, {0, 4, Sint32}, {1, 4, Sint32}, {5, 4, Uint32}, {7, 2, Uint16},
                     {3, 1, Uint8}, {4, 1, Uint8}, {2, 2, Uint16}, {6, 2, Uint16}, {13, 1, Sint8}});
    w.define(1, 21, {{253, 4, Uint32}, {0, 1, Enum}, {1, 1, Enum}, {3, 4, Uint32}});
    w.define(2, 19, {{253, 4, Uint32}, {2, 4, Uint32}, {7, 4, Uint32}, {9, 4, Uint32}, {19, 2, Uint16}});

    // Header (14) and file CRC (2) around the records.
    const std::size_t dataSize = targetSize - 16;
    Ride ride;
    std::uint32_t second = 0;
    std::uint32_t lapStart = 0;
    // Stop the records with room left for padding messages.
    while (w.records().size() + 40 < dataSize - 300) {
        ride.step(second);
        const std::uint32_t t = fitTime(startUnix) + second;
        w.data(0, {t, semicircles(ride.latitude), semicircles(ride.longitude),
                   static_cast<std::uint64_t>(std::llround(ride.distance * 100)), ride.power(second),
                   130u + second % 40, 85u + second % 10, 2500u + (second / 60) % 500, 8300u, 18});
        if (second % 3600 == 3599) {
            w.data(2, {t, fitTime(startUnix) + lapStart, 3600000u, 3600000u, 190u});
            lapStart = second + 1;
        }
        if (second % 1800 == 900)
            w.data(1, {t, 0u, 4u, 0u}); // timer stop/start pairs
        ++second;
    }
    w.padTo(dataSize);
    const std::vector<std::uint8_t> bytes = w.file();
    std::cerr << "FIT: " << second << " records, " << bytes.size() << " bytes\n";
    return std::string(bytes.begin(), bytes.end());
}

std::string gpxRide()
{
    std::string out;
    out.reserve(targetSize);
    out += R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="Kestrowan benchmark" xmlns="http://www.topografix.com/GPX/1/1"
     xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1"
     xmlns:pwr="http://www.garmin.com/xmlschemas/PowerExtension/v1"
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <metadata><name>Benchmark ride</name><time>2024-05-01T08:00:00Z</time></metadata>
  <trk>
    <name>Benchmark ride</name>
    <type>cycling</type>
    <trkseg>
)";
    const std::string tail = "    </trkseg>\n  </trk>\n</gpx>\n";
    Ride ride;
    std::uint32_t second = 0;
    char point[640];
    for (;;) {
        ride.step(second);
        const std::time_t t = static_cast<std::time_t>(startUnix + second);
        std::tm tm{};
        gmtime_r(&t, &tm);
        const int n = std::snprintf(
            point, sizeof point,
            "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n"
            "        <ele>%.1f</ele>\n"
            "        <time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>\n"
            "        <extensions>\n"
            "          <pwr:power>%u</pwr:power>\n"
            "          <gpxtpx:TrackPointExtension>\n"
            "            <gpxtpx:atemp>18</gpxtpx:atemp>\n"
            "            <gpxtpx:hr>%u</gpxtpx:hr>\n"
            "            <gpxtpx:cad>%u</gpxtpx:cad>\n"
            "          </gpxtpx:TrackPointExtension>\n"
            "        </extensions>\n"
            "      </trkpt>\n",
            ride.latitude, ride.longitude, 150 + 20 * std::sin(second / 600.0), tm.tm_year + 1900, tm.tm_mon + 1,
            tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ride.power(second), 130 + second % 40, 85 + second % 10);
        const std::string segmentBreak = "    </trkseg>\n    <trkseg>\n";
        const bool breakHere = second % 25'000 == 24'999;
        if (out.size() + n + (breakHere ? segmentBreak.size() : 0) + tail.size() + 16 > targetSize)
            break;
        out.append(point, static_cast<std::size_t>(n));
        if (breakHere)
            out += segmentBreak;
        ++second;
    }
    // A comment fills the rest, so the file is exactly the limit.
    const std::size_t fill = targetSize - out.size() - tail.size();
    out += "<!--" + std::string(fill - 8, ' ') + "-->\n";
    out += tail;
    std::cerr << "GPX: " << second << " points, " << out.size() << " bytes\n";
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: kestrowan-activity-generate OUTPUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    writeFile(dir / "ride-32mb.fit", fitRide());
    writeFile(dir / "ride-32mb.gpx", gpxRide());
    return 0;
}
