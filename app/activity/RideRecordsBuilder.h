#pragma once

// Collects the records of a file into RideRecords as a reader meets them,
// the same way for every format: a column is made only once a record has a
// value of its channel, and then holds one entry per record.

#include "GrowingList.h"
#include "LargeMemory.h"
#include "Ride.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kestrowan {

// One record's values as read, before they are checked: a power, heart rate,
// cadence, speed or distance below zero, a power that validPower refuses, and
// any value that is not finite or beyond a float's range, count as absent.
struct RecordValues {
    std::optional<double> power;
    std::optional<double> heartRate;
    std::optional<double> cadence;
    std::optional<double> speed;
    std::optional<double> altitude;
    std::optional<double> temperature;
    std::optional<double> distance;
};

// Finite and within a float's range: a value beyond it reads as absent.
inline bool fitsColumn(double value)
{
    return std::fabs(value) <= std::numeric_limits<float>::max();
}

class RideRecordsBuilder {
public:
    // Room for `expected` records is reserved as soon as a column is made
    // (address space only until it is used), and the pages of the first
    // `warmed` of them are made present on another core meanwhile
    // (LargeMemory.h): a reader that can tell that the file holds at least
    // that many records gives it.
    explicit RideRecordsBuilder(std::size_t expected, std::size_t warmed = 0);

    // `point`: the record's index in the summary's points, or -1.
    void add(std::optional<Instant> time, std::int32_t point, const RecordValues &values);
    // The same with the time as seconds since 1970 (NaN: none), for a
    // reader that counts whole seconds and so gives them exactly.
    void add(double unixSeconds, std::int32_t point, const RecordValues &values);

    // For readers that meet a record's values after the record itself: a
    // record with no values yet, its index, and the setting of a time or a
    // value that the record does not have yet (a second one is ignored).
    enum Channel { Power, HeartRate, Cadence, Speed, Altitude, Temperature, Distance };
    std::size_t open(std::int32_t point);
    void setTime(std::size_t record, Instant time);
    void set(std::size_t record, Channel channel, double value);
    // Only for a record opened with point -1 (the column then exists).
    void setPoint(std::size_t record, std::int32_t point);

    // Puts the records in a new order, for a reader whose every record is a
    // point: record k becomes the one at order[k], and its point the k-th.
    void reorder(std::span<const std::size_t> order);

    std::size_t size() const { return _records.seconds.size(); }

    // The records; without a distance from the file, the distance is summed
    // along `points` (never across segments).
    RideRecords finish(std::span<const TrackPoint> points);

private:
    std::vector<float> &column(Channel channel);
    [[gnu::noinline]] void makeColumn(std::vector<float> &column);
    // Called seven times a record: inline, with the rare work out of line.
    [[gnu::always_inline]] void put(std::vector<float> &column, std::optional<double> value, bool nonNegative)
    {
        const bool valid = value && fitsColumn(*value) && (!nonNegative || *value >= 0);
        if (!valid) {
            if (!column.empty())
                appendTo(column, std::numeric_limits<float>::quiet_NaN());
            return;
        }
        if (column.empty()) [[unlikely]]
            makeColumn(column);
        appendTo(column, static_cast<float>(*value));
    }

    std::size_t _expected;
    std::size_t _warmed;
    std::vector<std::unique_ptr<PageWarmer>> _warmers;
    RideRecords _records; // seconds since 1970 until finish
};

// Seconds from `start` to `instant`.
double secondsBetween(Instant start, Instant instant);

} // namespace kestrowan
