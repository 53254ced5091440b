#pragma once

// What the readers find in an activity file beyond the track and its powers:
// every record's channels, the laps, the timer's starts and stops and the
// device's own totals. Plain values, built once by a reader and never changed.

#include "Activity.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrowan {

// The records of a file in file order, one column per channel. A channel the
// file never gives a value is an empty column; any other column has one entry
// per record, NaN where that record has no value. Floats, not doubles: a
// 32 MB FIT file holds 1.3 million records, and a float's 24 bits are finer
// than any sensor's.
struct RideRecords {
    // Seconds since `start` (the first timestamp of the file, in record
    // order), NaN for a record without one. Doubles: a stray timestamp years
    // away must not round the others to whole minutes.
    std::vector<double> seconds;
    // Each record's position as an index into ActivitySummary::points, or
    // -1; empty when record i is point i for every record (pointOf reads
    // both forms).
    std::vector<std::int32_t> point;
    std::vector<float> power;       // W
    std::vector<float> heartRate;   // beats per minute
    std::vector<float> cadence;     // revolutions per minute
    std::vector<float> speed;       // m/s
    std::vector<float> altitude;    // m
    std::vector<float> temperature; // °C
    // Metres travelled up to the record: the device's count where the file
    // has one, else summed along the track's positions.
    std::vector<float> distance;
    std::optional<Instant> start;

    std::size_t size() const { return seconds.size(); }
    std::int32_t pointOf(std::size_t record) const
    {
        return point.empty() ? static_cast<std::int32_t>(record) : point[record];
    }
};

// Reads one channel at a record: absent for an empty column or a NaN entry.
inline std::optional<float> channelAt(const std::vector<float> &column, std::size_t record)
{
    if (record >= column.size() || std::isnan(column[record]))
        return std::nullopt;
    return column[record];
}

// The timer being started or stopped, at a time in the records' clock
// (seconds since RideRecords::start).
struct TimerEvent {
    double seconds = 0.0;
    bool running = false; // true: started (or resumed); false: stopped

    friend bool operator==(const TimerEvent &, const TimerEvent &) = default;
};

// Totals as the device wrote them, for a session or a lap, in SI units
// (seconds, metres, m/s, W, J, kcal, °C, beats and revolutions per minute).
// Each absent where the file does not give it.
struct DeviceTotals {
    std::optional<double> startSeconds; // in the records' clock
    std::optional<double> timerSeconds;
    std::optional<double> elapsedSeconds;
    std::optional<double> movingSeconds;
    std::optional<double> distanceMeters;
    std::optional<double> ascentMeters;
    std::optional<double> descentMeters;
    std::optional<double> calories;
    std::optional<double> avgPower;
    std::optional<double> maxPower;
    std::optional<double> normalizedPower;
    std::optional<double> avgHeartRate;
    std::optional<double> maxHeartRate;
    std::optional<double> avgCadence;
    std::optional<double> maxCadence;
    std::optional<double> avgSpeed;
    std::optional<double> maxSpeed;
    std::optional<double> avgTemperature;
    std::optional<double> minTemperature;
    std::optional<double> maxTemperature;
    std::optional<double> workJoules;

    friend bool operator==(const DeviceTotals &, const DeviceTotals &) = default;
};

// One session (one leg of a multisport file): the device's totals and its
// sport as the file names it ("cycling", "running", …; empty when unknown).
struct RideSession {
    DeviceTotals device;
    std::string sport;
};

// Everything read besides the track: shared by ActivitySummary::ride.
struct Ride {
    RideRecords records;
    std::vector<TimerEvent> timerEvents; // in file order
    std::vector<DeviceTotals> laps;      // as the device wrote them, in file order
    std::vector<RideSession> sessions;   // in file order; empty when the file has none
};

} // namespace kestrowan
