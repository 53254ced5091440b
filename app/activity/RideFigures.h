#pragma once

// The figures of a ride, computed from what the readers found (Ride.h): pure
// functions over plain values. docs/activity.md gives every threshold and
// why it was chosen.

#include "Ride.h"

#include <cstddef>
#include <optional>
#include <span>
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

// The best average power over `seconds`, and where it starts (seconds since
// the first record).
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

// Where moving time came from.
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
    // The axes of the channel chart, one entry per record: seconds in motion
    // up to the record, and metres travelled up to it (NaN until known).
    std::vector<float> movingAxis;
    std::vector<float> distanceAxis;
};

// The durations of the best efforts, in seconds.
inline constexpr int bestEffortSeconds[] = {5, 60, 300, 1200, 3600};

// Each record's in-motion flag: the timer running (from the timer events when
// there are any), else a gap to the record before it no longer than
// maxRecordGapSeconds and a speed of at least minMovingSpeed.
inline constexpr double maxRecordGapSeconds = 10.0;
inline constexpr double minMovingSpeed = 0.5; // m/s

// Altitude changes smaller than this are taken as noise in ascent and descent.
inline constexpr double climbHysteresisMeters = 3.0;

// Every figure of one read file; `points` are its ActivitySummary::points.
RideFigures rideFigures(const Ride &ride, std::span<const TrackPoint> points);

} // namespace kestrowan
