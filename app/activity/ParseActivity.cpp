#include "ParseActivity.h"

#include "FitDecoder.h"
#include "FormatError.h"
#include "GpxReader.h"
#include "GrowingList.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrowan {

namespace {

// Both suffixes are ASCII, and no character outside ASCII lower-cases (fully)
// to a single ASCII letter of them, so comparing the last four bytes ASCII-
// case-insensitively is the same as lower-casing the whole name first.
bool endsWithIgnoringCase(std::string_view name, std::string_view lowerSuffix)
{
    if (name.size() < lowerSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - lowerSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerSuffix[i])
            return false;
    }
    return true;
}

constexpr double semicirclesPerDegree = 11930464.711111112;
constexpr std::int64_t fitEpochMilliseconds = 631'065'600'000;

class FitCollector final : public FitRecordSink {
public:
    void record(const FitRecord &r) override
    {
        if (r.positionLat && r.positionLong) {
            const double latitude = *r.positionLat / semicirclesPerDegree;
            const double longitude = *r.positionLong / semicirclesPerDegree;
            if (validPosition(latitude, longitude))
                appendTo(points, TrackPoint{latitude, longitude, 0});
        }
        if (r.timestamp)
            timestamps.add(Instant(std::chrono::milliseconds(
                static_cast<std::int64_t>(*r.timestamp) * 1000 + fitEpochMilliseconds)));
        if (r.power && validPower(*r.power))
            appendTo(powers, *r.power);
        if (r.distance && std::isfinite(*r.distance) && *r.distance >= 0)
            distanceKm = std::max(distanceKm.value_or(0.0), *r.distance / 1000);
    }

    std::vector<TrackPoint> points;
    std::vector<double> powers;
    TimestampRange timestamps;
    std::optional<double> distanceKm;
};

ActivitySummary summaryOf(std::string_view name, std::vector<TrackPoint> points, std::vector<double> powers,
                          const TimestampRange &timestamps, std::optional<double> distanceKm)
{
    ActivitySummary summary;
    summary.name = std::string(name);
    summary.points = std::make_shared<const std::vector<TrackPoint>>(std::move(points));
    summary.powers = std::make_shared<const std::vector<double>>(std::move(powers));
    summary.elapsed = timestamps.elapsed();
    summary.distanceKm = distanceKm;
    return summary;
}

ActivitySummary readFit(std::string_view name, std::span<const std::byte> bytes)
{
    if (bytes.size() < 14 || std::memcmp(bytes.data() + 8, ".FIT", 4) != 0)
        throw FormatError("Это не FIT-файл.");
    FitCollector collector;
    // Real activity records take 20 to 40 bytes each; devices that log a
    // record a second with position and power are the usual case.
    reserveFor(collector.points, bytes.size() / 20);
    reserveFor(collector.powers, bytes.size() / 20);
    // Their pages are made present while the decoder fills them, for as many
    // records as a file of 32-byte records holds: most files hold more, so
    // little of what is warmed stays unused.
    const std::size_t warmed = bytes.size() / 32;
    const PageWarmer warmPoints(collector.points.data(), warmed * sizeof(TrackPoint), PageWarmer::From::Start);
    const PageWarmer warmPowers(collector.powers.data(), warmed * sizeof(double), PageWarmer::From::Start);
    decodeFit(bytes, collector);
    if (collector.timestamps.count() == 0 && collector.points.empty() && collector.powers.empty())
        throw FormatError("В FIT нет записей активности.");
    std::optional<double> distanceKm = collector.distanceKm;
    if (!distanceKm && !collector.points.empty())
        distanceKm = segmentDistance(collector.points);
    return summaryOf(name, std::move(collector.points), std::move(collector.powers), collector.timestamps,
                     distanceKm);
}

ActivitySummary readGpxSummary(std::string_view name, std::span<const std::byte> bytes)
{
    GpxTrack track = readGpx(bytes);
    const double distanceKm = segmentDistance(track.points);
    return summaryOf(name, std::move(track.points), std::move(track.powers), track.timestamps, distanceKm);
}

} // namespace

ActivitySummary parseActivity(std::string_view name, std::span<const std::byte> bytes)
{
    if (bytes.empty() || bytes.size() > maxActivityFileSize)
        throw FormatError("Файл пустой или больше 32 МБ.");
    if (endsWithIgnoringCase(name, ".gpx"))
        return readGpxSummary(name, bytes);
    if (endsWithIgnoringCase(name, ".fit"))
        return readFit(name, bytes);
    throw FormatError("Выберите файл .fit или .gpx.");
}

ActivitySummary parseActivity(std::string_view name, std::string_view bytes)
{
    return parseActivity(name, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

} // namespace kestrowan
