/*
 * Builds the record columns, all kept as long as the list of seconds, whose length is the record
 * count. Records come in whole through add, or are begun with open and filled by setTime, set and
 * setPoint. A channel's column is made at its first usable value and filled backwards with NaN, so
 * an index means the same record in every column that exists. Times stay seconds since 1970 until
 * finish shifts them to the first timestamp and hands the columns over, which ends the builder's
 * use.
 */
#include "RideRecordsBuilder.h"

#include "GrowingList.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kestrowan {

namespace {

constexpr float absent = std::numeric_limits<float>::quiet_NaN();

double unixSeconds(Instant time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

} // namespace

RideRecordsBuilder::RideRecordsBuilder(std::size_t expected, std::size_t warmed) : _expected(expected), _warmed(warmed)
{
    // Reserved before the warmer starts, since the warmer gets a raw address that a later
    // reallocation would leave dangling.
    reserveFor(_records.seconds, expected);
    if (warmed > 0)
        _warmers.push_back(std::make_unique<PageWarmer>(_records.seconds.data(), warmed * sizeof(double),
                                                        PageWarmer::From::Start));
}

// Size() is the number of entries to fill in. From put, the current record is not counted yet: a
// first heart rate at record 3 gets three NaN and is then appended at index 3. From set, the
// record is already counted, so its entry exists and is overwritten.
void RideRecordsBuilder::makeColumn(std::vector<float> &column)
{
    const std::size_t records = size();
    reserveFor(column, std::max(_expected, records + 1));
    // Only the part past the existing records is warmed, as the assign below writes the earlier
    // entries itself.
    if (_warmed > records)
        _warmers.push_back(std::make_unique<PageWarmer>(column.data() + records, (_warmed - records) * sizeof(float),
                                                        PageWarmer::From::Start));
    column.assign(records, absent);
}

double secondsBetween(Instant start, Instant instant)
{
    return std::chrono::duration<double>(instant - start).count();
}

void RideRecordsBuilder::add(std::optional<Instant> time, std::int32_t point, const RecordValues &values)
{
    add(time ? unixSeconds(*time) : std::numeric_limits<double>::quiet_NaN(), point, values);
}

void RideRecordsBuilder::add(double unixSeconds, std::int32_t point, const RecordValues &values)
{
    // The values first: a column made now gets an entry for every record before this one.
    put(_records.power, values.power && validPower(*values.power) ? values.power : std::nullopt, true);
    put(_records.heartRate, values.heartRate, true);
    put(_records.cadence, values.cadence, true);
    put(_records.speed, values.speed, true);
    put(_records.altitude, values.altitude, false);
    put(_records.temperature, values.temperature, false);
    put(_records.distance, values.distance, true);
    // Taken before the time is appended, so it is this record's own index. The time goes in last
    // because size() counts the seconds and makeColumn relies on it.
    const std::size_t record = size();
    appendTo(_records.seconds, unixSeconds);
    // The point column is made only once a record is not the point of its
    // own index (a record without a position, for one).
    if (!_records.point.empty()) {
        appendTo(_records.point, point);
    } else if (point != static_cast<std::int32_t>(record)) {
        // Points 0, 1, -1 make the column at the third record: 0 and 1 are written for the earlier
        // ones, then -1.
        reserveFor(_records.point, std::max(_expected, record + 1));
        for (std::size_t k = 0; k < record; ++k)
            _records.point.push_back(static_cast<std::int32_t>(k));
        _records.point.push_back(point);
    }
}

std::vector<float> &RideRecordsBuilder::column(Channel channel)
{
    switch (channel) {
    case Power: return _records.power;
    case HeartRate: return _records.heartRate;
    case Cadence: return _records.cadence;
    case Speed: return _records.speed;
    case Altitude: return _records.altitude;
    case Temperature: return _records.temperature;
    case Distance: break;
    }
    return _records.distance;
}

// With no values, put makes no column and only adds NaN to those that exist. A point of -1 never
// equals a record index, so it also brings the point column into being for setPoint.
std::size_t RideRecordsBuilder::open(std::int32_t point)
{
    add(std::nullopt, point, {});
    return size() - 1;
}

void RideRecordsBuilder::setPoint(std::size_t record, std::int32_t point)
{
    if (!_records.point.empty())
        _records.point[record] = point;
}

void RideRecordsBuilder::setTime(std::size_t record, Instant time)
{
    if (std::isnan(_records.seconds[record]))
        _records.seconds[record] = unixSeconds(time);
}

void RideRecordsBuilder::set(std::size_t record, Channel channel, double value)
{
    const bool nonNegative = channel != Altitude && channel != Temperature;
    // NaN fails fitsColumn too, as its comparison is false. A refused value leaves the entry NaN,
    // so a later good one can still fill it.
    if (!fitsColumn(value) || (nonNegative && value < 0) || (channel == Power && !validPower(value)))
        return;
    std::vector<float> &values = column(channel);
    if (values.empty())
        makeColumn(values);
    if (std::isnan(values[record]))
        values[record] = static_cast<float>(value);
}

void RideRecordsBuilder::reorder(std::span<const std::size_t> order)
{
    const auto reordered = [&](auto &column) {
        if (column.empty())
            return;
        // Read from a copy, since writing in place would overwrite entries still to be moved.
        // Order {2, 0, 1} puts old record 2 first.
        auto copy = column;
        for (std::size_t k = 0; k < order.size(); ++k)
            column[k] = copy[order[k]];
    };
    reordered(_records.seconds);
    for (Channel channel : {Power, HeartRate, Cadence, Speed, Altitude, Temperature, Distance})
        reordered(column(channel));
    // An empty point column means that record k is point k, which is what the new order promises.
    _records.point.clear();
}

RideRecords RideRecordsBuilder::finish(std::span<const TrackPoint> points)
{
    // The warmers hold addresses inside the columns, so they go before the columns are moved out.
    _warmers.clear();
    // The clock starts at the first timestamp in record order.
    for (const double t : _records.seconds)
        if (!std::isnan(t)) {
            _records.start = Instant(std::chrono::microseconds(std::llround(t * 1e6)));
            break;
        }
    if (_records.start) {
        // Taken back from the rounded start, so the offsets match the instant that is published. A
        // record earlier than the first timestamp gets a negative time.
        const double start = unixSeconds(*_records.start);
        for (double &t : _records.seconds)
            t -= start;
    }
    if (_records.distance.empty() && !points.empty()) {
        std::vector<float> &distance = _records.distance;
        reserveFor(distance, _records.size());
        double travelled = 0.0;
        std::int32_t reached = 0; // the last point whose distance is in `travelled`
        float last = absent;
        for (std::size_t record = 0; record < _records.size(); ++record) {
            const std::int32_t point = _records.pointOf(record);
            // Adds each step up to this record's point once, in metres. Records with points 0, -1,
            // 1 and 100 m between the points get 0, 0, 100; records before the first point stay
            // NaN.
            for (; point >= 0 && reached < point; ++reached)
                travelled += segmentDistance(points.subspan(static_cast<std::size_t>(reached), 2)) * 1000;
            if (point >= 0)
                last = static_cast<float>(travelled);
            appendTo(distance, last);
        }
    }
    return std::move(_records);
}

} // namespace kestrowan
