#pragma once

// The values that describe one read activity file and the figures derived from
// them. Plain values and pure functions: no input, no output, no Qt.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrowan {

// One accepted position. `segment` numbers the GPX track segment or route the
// point came from (0 for every FIT point); neighbours in different segments are
// never joined, neither in the distance nor in the route sketch.
struct TrackPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    std::int64_t segment = 0;

    friend bool operator==(const TrackPoint &, const TrackPoint &) = default;
};

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

struct Ride;        // Ride.h
struct RideFigures; // RideFigures.h

// The result of reading one file. The lists are shared and never changed after
// the summary is built, so a view can tell a new summary's lists from the ones
// it already drew by comparing the pointers.
struct ActivitySummary {
    std::string name;
    std::shared_ptr<const std::vector<TrackPoint>> points;
    std::shared_ptr<const std::vector<double>> powers;
    std::optional<std::chrono::microseconds> elapsed;
    std::optional<double> distanceKm;
    // Every record's channels, the laps, timer events and sessions (never
    // null in a summary that parseActivity returns), and the figures computed
    // from them (null until addFigures, which the reading worker calls once
    // the track is read).
    std::shared_ptr<const Ride> ride;
    std::shared_ptr<const RideFigures> figures;

    // Mean of `powers`, summed in list order; absent without samples. Not
    // cached. Samples so large that their sum overflows are averaged as the
    // sum of each sample divided by the count instead, so the mean of finite
    // samples is always finite.
    std::optional<double> averagePower() const;
};

// Length of the track in kilometres by the haversine formula, summed over
// neighbours of the same segment only.
double segmentDistance(std::span<const TrackPoint> points);

// Latest minus earliest of the collected timestamps; absent with fewer than two.
// That is the first and the last of them once sorted, so the readers keep only
// the extremes and the count instead of a list of every timestamp.
std::optional<std::chrono::microseconds> elapsedFrom(std::span<const Instant> timestamps);

class TimestampRange {
public:
    void add(Instant instant)
    {
        if (_count == 0 || instant < _earliest)
            _earliest = instant;
        if (_count == 0 || instant > _latest)
            _latest = instant;
        ++_count;
    }
    std::size_t count() const { return _count; }
    std::optional<std::chrono::microseconds> elapsed() const
    {
        if (_count < 2)
            return std::nullopt;
        // Never negative: the difference is taken without overflow and held
        // at the longest duration beyond it (the readers' instants never get
        // there).
        const auto span = static_cast<std::uint64_t>(_latest.time_since_epoch().count())
            - static_cast<std::uint64_t>(_earliest.time_since_epoch().count());
        if (span > static_cast<std::uint64_t>(std::chrono::microseconds::max().count()))
            return std::chrono::microseconds::max();
        return std::chrono::microseconds(static_cast<std::int64_t>(span));
    }

private:
    std::size_t _count = 0;
    Instant _earliest{};
    Instant _latest{};
};

// Both present, both finite, |latitude| <= 90 and |longitude| <= 180. By
// reference: called for every record, optionals passed by value were written
// in parts and read back whole, which stalls the processor.
bool validPosition(const std::optional<double> &latitude, const std::optional<double> &longitude);

// The largest power sample a reader takes, in watts. The strongest sprinters
// reach about 2,500 W and FIT's own power field ends at 65,534 W; a text or a
// developer field can say 1.7e308, which made an average of 309 digits that
// ran off the power tile and the chart's label. Bounding the samples (rather
// than formatting such figures to fit) also keeps one absurd sample from
// making the average of all the real ones absurd; 100,000 W keeps every real
// reading and every FIT value, and an average of at most six digits.
inline constexpr double maxPower = 100'000;

// Finite, at least 0 and at most maxPower: a power sample the readers take;
// any other value is skipped like an unreadable one.
bool validPower(double watts);

} // namespace kestrowan
