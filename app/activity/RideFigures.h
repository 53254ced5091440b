#pragma once

// The figures of a ride, computed from what the readers found (Ride.h): pure
// functions over plain values. docs/activity.md gives every threshold and
// why it was chosen.

#include "Ride.h"

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kestrowan {

struct AvgMax {
    double avg = 0.0;
    double max = 0.0;

    friend bool operator==(const AvgMax &, const AvgMax &) = default;
};

struct AvgMinMax {
    double avg = 0.0;
    double min = 0.0;
    double max = 0.0;

    friend bool operator==(const AvgMinMax &, const AvgMinMax &) = default;
};

// A stretch of records, [first, end) as record indices.
struct RecordRange {
    std::size_t first = 0;
    std::size_t end = 0;

    friend bool operator==(const RecordRange &, const RecordRange &) = default;
};

// The best average power over `seconds`, where it starts (seconds since the
// first record), and the records whose spans make it up.
struct BestEffort {
    int seconds = 0;
    double watts = 0.0;
    double startSeconds = 0.0;
    RecordRange records;

    friend bool operator==(const BestEffort &, const BestEffort &) = default;
};

// The totals of one lap, computed over its records; `timerSeconds` is the
// device's own where it gives one.
struct LapFigures {
    double startSeconds = 0.0; // since the first record
    std::optional<double> timerSeconds;
    std::optional<double> distanceMeters;
    std::optional<double> avgPower;
    std::optional<double> maxPower;
    std::optional<double> avgHeartRate;
    std::optional<double> avgCadence;
    std::optional<double> ascentMeters;
    RecordRange records;

    friend bool operator==(const LapFigures &, const LapFigures &) = default;
};

// What moving time was found from: the records alone, or the records and the
// timer's stops and starts.
enum class MovingSource { Timer, Records };

struct RideFigures {
    std::optional<double> movingSeconds;
    MovingSource movingSource = MovingSource::Records;
    std::optional<double> ascentMeters;
    std::optional<double> descentMeters;
    std::optional<double> maxPower;
    std::optional<double> weightedPower;
    std::optional<double> workKilojoules;
    std::optional<double> avgPowerMoving; // over moving time, pauses left out
    std::optional<AvgMax> heartRate;
    std::optional<AvgMax> cadence; // the average over records with a cadence above zero
    std::optional<AvgMax> speed;   // m/s; the average is distance over moving time
    std::optional<AvgMinMax> temperature;
    std::vector<BestEffort> bestEfforts; // 5 s, 1 min, 5 min, 20 min, 60 min, as long as the ride allows
    std::vector<LapFigures> laps;
    // The session's totals, or with several sessions their sum (times,
    // distances, ascent, descent, calories, work summed, the largest maxima,
    // averages weighted by timer time). Absent without a session.
    std::optional<DeviceTotals> device;
    std::vector<RecordRange> sessionRecords; // the records of each session, as Ride::sessions
    // Seconds in motion up to each record: the time axis of the channel
    // chart (RideRecords::distance is its distance axis).
    std::vector<float> movingAxis;
};

// The durations of the best efforts, in seconds.
inline constexpr int bestEffortSeconds[] = {5, 60, 300, 1200, 3600};

// Time in motion, summed over the spans between neighbouring timed records.
// Where the timer events tell (from a start to the stop after it, from a
// stop to the start after it), a span counts for the time the timer ran.
// Elsewhere it counts when it lasts no longer than maxRecordGapSeconds and
// goes at minMovingSpeed or faster (by the speed at its end, else by the
// distance it covers; a span with neither counts). A span back in time, or
// longer than maxSpanSeconds (a stray timestamp), never counts.
inline constexpr double maxRecordGapSeconds = 60.0;
inline constexpr double minMovingSpeed = 0.5; // m/s
inline constexpr double maxSpanSeconds = 3600.0;

// Altitude changes smaller than this are taken as noise in ascent and descent.
inline constexpr double climbHysteresisMeters = 2.0;

// Ascent and descent of an altitude column (NaN entries skipped): a change
// counts once it reaches climbHysteresisMeters from the last counted level.
// Absent without any altitude.
std::optional<std::pair<double, double>> climb(std::span<const float> altitude);

// The totals of several sessions as one: times, distances, ascent, descent,
// calories and work summed, the largest maxima and smallest minima, averages
// weighted by timer time.
DeviceTotals combinedSessions(std::span<const RideSession> sessions);

// Every figure of one read file.
RideFigures rideFigures(const Ride &ride);

// Sets summary.figures to the figures of summary.ride (none without a ride).
void addFigures(ActivitySummary &summary);

} // namespace kestrowan
