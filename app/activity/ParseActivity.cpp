/*
 * Turns the bytes of an activity file into an ActivitySummary, choosing the reader by the suffix
 * of the name. A gzip file is unpacked first, and its format comes from the suffix before ".gz".
 * The GPX and TCX readers return finished tracks, while the FIT decoder pushes records, laps,
 * sessions and timer events into a collector that assembles them afterwards. All three paths end
 * in summaryOf, which moves the lists into shared, read-only storage. What has to be computed from
 * the points is therefore computed before that move.
 */
#include "ParseActivity.h"

#include "FitDecoder.h"
#include "FormatError.h"
#include "GpxReader.h"
#include "Gunzip.h"
#include "TcxReader.h"
#include "GrowingList.h"
#include "RideRecordsBuilder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace kestrowan {

namespace {

// Both suffixes are ASCII, and no character outside ASCII lower-cases (fully)
// to a single ASCII letter of them, so comparing the last four bytes ASCII-
// case-insensitively is the same as lower-casing the whole name first.
bool endsWithIgnoringCase(std::string_view name, std::string_view lowerSuffix)
{
    // Has to come first: for a shorter name the subtraction below would wrap around.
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

const std::string wrongExtensionText = "Выберите файл .fit или .gpx.";
// As the files screen says it of a file too large to read.
const std::string tooLargeText = "Выберите файл не больше 32 МБ.";

// FIT positions are signed 32-bit fractions of a circle, with 2^31 semicircles to 180 degrees. A
// raw 536870912 is thus 45 degrees.
constexpr double semicirclesPerDegree = 11930464.711111112;
constexpr std::int64_t fitEpochMilliseconds = 631'065'600'000;

Instant fitInstant(std::uint32_t timestamp)
{
    // Widened to 64 bits before multiplying, since a 32-bit product would overflow from 4,294,968
    // seconds on. Timestamp 1000 gives 631,066,600,000 ms since the Unix epoch.
    return Instant(std::chrono::milliseconds(static_cast<std::int64_t>(timestamp) * 1000 + fitEpochMilliseconds));
}

// The sport's name as the protocol's profile spells it.
std::string fitSportName(std::optional<unsigned> sport)
{
    // The index is the protocol's sport number, so entries must keep their places. The table
    // covers 0 to 21; 22 comes out as "sport 22".
    static constexpr const char *names[] = {
        "generic",       "running",      "cycling",   "transition",  "fitness_equipment",
        "swimming",      "basketball",   "soccer",    "tennis",      "american_football",
        "training",      "walking",      "cross_country_skiing", "alpine_skiing", "snowboarding",
        "rowing",        "mountaineering", "hiking",  "multisport",  "paddling",
        "flying",        "e_biking",
    };
    if (!sport)
        return {};
    if (*sport < std::size(names))
        return names[*sport];
    return "sport " + std::to_string(*sport);
}

// Receives what the decoder finds, in file order. Points, powers and record values are stored at
// once, but laps, sessions and timer events keep their raw timestamps until ride() knows the
// start.
class FitCollector final : public FitRecordSink {
public:
    FitCollector(std::size_t expectedRecords, std::size_t warmedRecords) : records(expectedRecords, warmedRecords) {}

    void record(const FitRecord &r) override
    {
        // Index of this record's entry in points, or -1 when it has no valid position. The index
        // is taken before the append, so it names the entry about to be added.
        std::int32_t point = -1;
        if (r.positionLat && r.positionLong) {
            const double latitude = *r.positionLat / semicirclesPerDegree;
            const double longitude = *r.positionLong / semicirclesPerDegree;
            if (validPosition(latitude, longitude)) {
                point = static_cast<std::int32_t>(points.size());
                appendTo(points, TrackPoint{latitude, longitude, 0});
            }
        }
        // NaN marks a record without a timestamp; it is still added, so its other values are not
        // lost here.
        double unixSeconds = std::numeric_limits<double>::quiet_NaN();
        if (r.timestamp) {
            timestamps.add(fitInstant(*r.timestamp));
            unixSeconds = static_cast<double>(*r.timestamp) + fitEpochMilliseconds / 1000;
        }
        if (r.power && validPower(*r.power))
            appendTo(powers, *r.power);
        // Keeps the largest distance seen, in kilometres: 1500 m followed by 1200 m stays 1.5. A
        // reading of 0 still counts as a distance, which later prevents computing one from the
        // points.
        if (r.distance && std::isfinite(*r.distance) && *r.distance >= 0)
            distanceKm = std::max(distanceKm.value_or(0.0), *r.distance / 1000);
        records.add(unixSeconds, point, {r.power, r.heartRate, r.cadence, r.speed, r.altitude, r.temperature, r.distance});
    }

    void session(const FitTotals &totals) override { sessions.push_back(totals); }
    void lap(const FitTotals &totals) override { laps.push_back(totals); }
    void timer(std::uint32_t timestamp, bool running) override { timerEvents.emplace_back(timestamp, running); }

    // Everything besides the track, its times given in seconds from the
    // first record's timestamp.
    Ride ride()
    {
        Ride ride;
        // The records refer to points by index, so this has to run while points still holds the
        // track.
        ride.records = records.finish(points);
        const std::optional<Instant> start = ride.records.start;
        const auto seconds = [&](std::optional<std::uint32_t> timestamp) -> std::optional<double> {
            if (!timestamp || !start)
                return std::nullopt;
            return secondsBetween(*start, fitInstant(*timestamp));
        };
        const auto withStart = [&](const FitTotals &t) {
            DeviceTotals totals = t.totals;
            totals.startSeconds = seconds(t.startTime);
            return totals;
        };
        // Every event has a timestamp, so once there is a start, seconds() returns a value and can
        // be dereferenced. Without a start the events are dropped, whereas laps and sessions are
        // kept with an empty startSeconds.
        if (start)
            for (const auto &[timestamp, running] : timerEvents)
                ride.timerEvents.push_back({*seconds(timestamp), running});
        for (const FitTotals &lap : laps)
            ride.laps.push_back(withStart(lap));
        for (const FitTotals &session : sessions)
            ride.sessions.push_back({withStart(session), fitSportName(session.sport)});
        return ride;
    }

    std::vector<TrackPoint> points;
    std::vector<double> powers;
    TimestampRange timestamps;
    std::optional<double> distanceKm;
    RideRecordsBuilder records;
    std::vector<FitTotals> sessions;
    std::vector<FitTotals> laps;
    std::vector<std::pair<std::uint32_t, bool>> timerEvents;
};

ActivitySummary summaryOf(std::string_view name, std::vector<TrackPoint> points, std::vector<double> powers,
                          const TimestampRange &timestamps, std::optional<double> distanceKm, Ride ride)
{
    ActivitySummary summary;
    summary.ride = std::make_shared<const Ride>(std::move(ride));
    summary.name = std::string(name);
    summary.points = std::make_shared<const std::vector<TrackPoint>>(std::move(points));
    summary.powers = std::make_shared<const std::vector<double>>(std::move(powers));
    summary.elapsed = timestamps.elapsed();
    summary.distanceKm = distanceKm;
    return summary;
}

ActivitySummary readFit(std::string_view name, std::span<const std::byte> bytes)
{
    // The size test guards the comparison, which reads bytes 8 to 11.
    if (bytes.size() < 14 || std::memcmp(bytes.data() + 8, ".FIT", 4) != 0)
        throw FormatError("Это не FIT-файл.");
    FitCollector collector(bytes.size() / 20, bytes.size() / 32);
    // Real activity records take 20 to 40 bytes each; devices that log a
    // record a second with position and power are the usual case.
    reserveFor(collector.points, bytes.size() / 20);
    // Both lists are reserved before the warmers are made, because those take the address of the
    // storage. The warmed count, a 32nd of the file size, stays below the reserved 20th, so the
    // warmed range lies inside the reservation.
    reserveFor(collector.powers, bytes.size() / 20);
    // Their pages are made present while the decoder fills them, for as many
    // records as a file of 32-byte records holds: most files hold more, so
    // little of what is warmed stays unused.
    const std::size_t warmed = bytes.size() / 32;
    const PageWarmer warmPoints(collector.points.data(), warmed * sizeof(TrackPoint), PageWarmer::From::Start);
    const PageWarmer warmPowers(collector.powers.data(), warmed * sizeof(double), PageWarmer::From::Start);
    decodeFit(bytes, collector);
    // One timestamp, valid position or valid power is enough. Records with nothing but, say, heart
    // rate are refused, and so is a file with only laps or sessions.
    if (collector.timestamps.count() == 0 && collector.points.empty() && collector.powers.empty())
        throw FormatError("В FIT нет записей активности.");
    // The device's own distance wins; the track is measured only when there is none. With neither,
    // the distance stays empty.
    std::optional<double> distanceKm = collector.distanceKm;
    if (!distanceKm && !collector.points.empty())
        distanceKm = segmentDistance(collector.points);
    // Must precede the moves below, which take the points that ride() reads.
    Ride ride = collector.ride();
    return summaryOf(name, std::move(collector.points), std::move(collector.powers), collector.timestamps,
                     distanceKm, std::move(ride));
}

ActivitySummary readTcxSummary(std::string_view name, std::span<const std::byte> bytes)
{
    TcxActivity activity = readTcx(bytes);
    std::optional<double> distanceKm = activity.distanceKm;
    if (!distanceKm && !activity.points.empty())
        distanceKm = segmentDistance(activity.points);
    return summaryOf(name, std::move(activity.points), std::move(activity.powers), activity.timestamps, distanceKm,
                     std::move(activity.ride));
}

ActivitySummary readGpxSummary(std::string_view name, std::span<const std::byte> bytes)
{
    GpxTrack track = readGpx(bytes);
    // GpxTrack carries no recorded distance, so it is always measured; readGpx throws when there
    // are no points, so the list is not empty here.
    const double distanceKm = segmentDistance(track.points);
    return summaryOf(name, std::move(track.points), std::move(track.powers), track.timestamps, distanceKm,
                     std::move(track.ride));
}

enum class Format { Fit, Gpx, Tcx };

std::optional<Format> formatOf(std::string_view name)
{
    if (endsWithIgnoringCase(name, ".gpx"))
        return Format::Gpx;
    if (endsWithIgnoringCase(name, ".fit"))
        return Format::Fit;
    if (endsWithIgnoringCase(name, ".tcx"))
        return Format::Tcx;
    return std::nullopt;
}

ActivitySummary readAs(Format format, std::string_view name, std::span<const std::byte> bytes)
{
    switch (format) {
    case Format::Gpx: return readGpxSummary(name, bytes);
    case Format::Fit: return readFit(name, bytes);
    case Format::Tcx: break;
    }
    return readTcxSummary(name, bytes);
}

// A packed file unpacks past neither the size limit nor this many times its
// own size: deflate packs real activity files 3 to 10 times, and a stream
// that unpacks far more is a bomb, refused before it fills memory.
constexpr std::size_t maxPackingRatio = 100;

} // namespace

// The size limit applies to the bytes as given and again to the unpacked ones. Failures leave as
// exceptions, so a returned summary always comes from a reader that finished.
ActivitySummary parseActivity(std::string_view name, std::span<const std::byte> bytes)
{
    if (bytes.empty() || bytes.size() > maxActivityFileSize)
        throw FormatError("Файл пустой или больше 32 МБ.");
    if (endsWithIgnoringCase(name, ".gz")) {
        // Cuts ".gz" off, so "ride.fit.gz" is looked up as "ride.fit". Only one layer is removed:
        // "ride.gz.gz" is refused, before anything is unpacked. The summary still gets the full
        // name.
        const std::optional<Format> format = formatOf(name.substr(0, name.size() - 3));
        if (!format)
            throw FormatError(wrongExtensionText);
        // The smaller of the two limits applies: a 1,000-byte file may unpack to 100,000 bytes at
        // most. The buffer has to outlive readAs, which gets only a view of it.
        const UnpackedBytes unpacked = gunzip(bytes, maxActivityFileSize, maxPackingRatio, tooLargeText);
        // A well-formed gzip file can hold no bytes at all, which the check on the packed size
        // cannot notice.
        if (unpacked.size == 0)
            throw FormatError("Файл пустой или больше 32 МБ.");
        return readAs(*format, name, unpacked.bytes());
    }
    const std::optional<Format> format = formatOf(name);
    if (!format)
        throw FormatError(wrongExtensionText);
    return readAs(*format, name, bytes);
}

ActivitySummary parseActivity(std::string_view name, std::string_view bytes)
{
    // Views the same memory as bytes without copying it.
    return parseActivity(name, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

} // namespace kestrowan
