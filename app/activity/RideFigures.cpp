#include "RideFigures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrowan {

namespace {

bool known(double value) { return !std::isnan(value); }

// What the timer events say of each stretch of time: running from a start
// to the stop that follows it, standing from a stop to the start that
// follows it (from the last of several stops), and nothing elsewhere: before
// the first event (multisport files that time only their last leg), and
// after a stop or a start that nothing follows (devices write a stop and then
// another at the end, and some leave out starts: a stop, records, a stop).
class TimerStretches {
public:
    explicit TimerStretches(std::vector<TimerEvent> events) : _empty(events.empty())
    {
        std::stable_sort(events.begin(), events.end(),
                         [](const TimerEvent &a, const TimerEvent &b) { return a.seconds < b.seconds; });
        std::optional<TimerEvent> open;
        for (const TimerEvent &event : events) {
            if (open && open->running != event.running)
                _stretches.push_back({open->seconds, event.seconds, open->running});
            // A start after a start changes nothing; a stop after a stop
            // moves the stop (the pause is known from the last one).
            if (!open || open->running != event.running || !event.running)
                open = event;
        }
    }

    bool empty() const { return _empty; }

    struct Known {
        double running = 0.0;
        double standing = 0.0;
    };

    // How much of the time from `from` to `to` the timer is known to have
    // run and to have stood.
    Known between(double from, double to) const
    {
        Known known;
        auto at = std::upper_bound(_stretches.begin(), _stretches.end(), from,
                                   [](double t, const Stretch &s) { return t < s.start; });
        if (at != _stretches.begin())
            --at;
        for (; at != _stretches.end() && at->start < to; ++at) {
            const double overlap = std::min(to, at->end) - std::max(from, at->start);
            if (overlap > 0)
                (at->running ? known.running : known.standing) += overlap;
        }
        return known;
    }

private:
    struct Stretch {
        double start;
        double end;
        bool running;
    };
    std::vector<Stretch> _stretches; // in time order, never overlapping
    bool _empty;
};

// Which spans between records are in motion. The span of record i leads to
// it from the timed record before it; records without a time have none.
struct Motion {
    std::vector<std::uint8_t> moving; // per record: its span is in motion
    std::vector<float> axis;          // per record: the seconds in motion up to it
    std::optional<double> total;
    MovingSource source = MovingSource::Records;
};

Motion motionOf(const Ride &ride)
{
    const RideRecords &r = ride.records;
    Motion motion;
    motion.moving.assign(r.size(), 0);
    motion.axis.reserve(r.size());
    const TimerStretches timer(ride.timerEvents);
    motion.source = timer.empty() ? MovingSource::Records : MovingSource::Timer;
    std::optional<std::size_t> previous;
    double total = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const double t = r.seconds[i];
        if (!known(t)) {
            motion.axis.push_back(static_cast<float>(total));
            continue;
        }
        if (previous) {
            const std::size_t p = *previous;
            const double dt = t - r.seconds[p];
            double moving = 0.0;
            if (dt > 0 && dt <= maxSpanSeconds) {
                const TimerStretches::Known known = timer.between(r.seconds[p], t);
                moving = known.running;
                const double unknown = dt - known.running - known.standing;
                if (unknown > 0 && dt <= maxRecordGapSeconds) {
                    bool fastEnough = true;
                    if (const std::optional<float> speed = channelAt(r.speed, i))
                        fastEnough = *speed >= minMovingSpeed;
                    else if (const std::optional<float> from = channelAt(r.distance, p), to = channelAt(r.distance, i);
                             from && to)
                        fastEnough = (*to - *from) / dt >= minMovingSpeed;
                    if (fastEnough)
                        moving += unknown;
                }
            }
            motion.moving[i] = moving > dt / 2;
            total += moving;
        }
        motion.axis.push_back(static_cast<float>(total));
        previous = i;
    }
    if (previous)
        motion.total = total;
    return motion;
}

std::optional<AvgMax> averageAndMaximum(const std::vector<float> &column, std::size_t first, std::size_t end,
                                        bool aboveZeroOnly)
{
    double sum = 0.0, maximum = 0.0;
    std::size_t count = 0;
    bool any = false;
    for (std::size_t i = first; i < end && i < column.size(); ++i) {
        const float v = column[i];
        if (std::isnan(v))
            continue;
        maximum = any ? std::max(maximum, double(v)) : double(v);
        any = true;
        if (aboveZeroOnly && v <= 0)
            continue;
        sum += v;
        ++count;
    }
    if (!any || count == 0)
        return std::nullopt;
    return AvgMax{sum / static_cast<double>(count), maximum};
}

// Power on a grid of whole seconds from the first timed record on. A
// record's power is that of the span that ends at it (devices average over
// the time since the record before), so each span in motion gives its
// seconds the power of the record at its end, and a span not in motion gives
// them 0: pauses count as no power. A pause longer than the longest best
// effort is cut to that length (no effort can reach across it either way),
// and a span back in time adds nothing, so a stray timestamp years away does
// not make a grid of years.
struct PowerGrid {
    std::vector<float> watts;
    std::vector<std::uint8_t> moving;
    // Where the grid's seconds stop following the records' clock: from grid
    // second `at` on, second k is at `seconds + (k - at)`.
    struct Anchor {
        std::size_t at;
        double seconds;
    };
    std::vector<Anchor> anchors;

    double secondsAt(std::size_t k) const
    {
        const auto next = std::upper_bound(anchors.begin(), anchors.end(), k,
                                           [](std::size_t at, const Anchor &a) { return at < a.at; });
        const Anchor &a = *(next - 1);
        return a.seconds + static_cast<double>(k - a.at);
    }
};

constexpr double longestEffort = 3600;

PowerGrid powerGrid(const RideRecords &r, const Motion &motion)
{
    PowerGrid grid;
    // As many seconds as records is the usual case (one record a second).
    grid.watts.reserve(r.size() + 1);
    grid.moving.reserve(r.size() + 1);
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const double t = r.seconds[i];
        if (!known(t))
            continue;
        if (!previous) {
            grid.anchors.push_back({0, std::floor(t)});
            previous = i;
            continue;
        }
        const std::size_t p = *previous;
        previous = i;
        const double whole = std::floor(t) - std::floor(r.seconds[p]);
        const std::size_t from = grid.watts.size();
        if (whole <= 0) {
            if (whole < 0)
                grid.anchors.push_back({from, std::floor(t)});
            continue;
        }
        const bool moving = motion.moving[i] != 0;
        std::size_t length = static_cast<std::size_t>(whole);
        if (!moving && whole > longestEffort) {
            length = static_cast<std::size_t>(longestEffort);
            grid.anchors.push_back({from + length, std::floor(t)});
        }
        const std::optional<float> power = channelAt(r.power, i);
        grid.watts.insert(grid.watts.end(), length, moving && power ? *power : 0.0f);
        grid.moving.insert(grid.moving.end(), length, moving);
    }
    return grid;
}

// The mean of the fourth powers of the 30-second rolling average over the
// seconds in motion, to the fourth root.
std::optional<double> weightedOf(const PowerGrid &grid)
{
    constexpr std::size_t window = 30;
    std::array<float, window> last{}; // the window's seconds, as a ring
    std::size_t seen = 0, means = 0;
    double sum = 0.0, fourth = 0.0;
    for (std::size_t k = 0; k < grid.watts.size(); ++k) {
        if (!grid.moving[k])
            continue;
        float &slot = last[seen % window];
        sum += grid.watts[k] - slot;
        slot = grid.watts[k];
        if (++seen >= window) {
            const double mean = sum / window;
            fourth += mean * mean * mean * mean;
            ++means;
        }
    }
    if (means == 0)
        return std::nullopt;
    return std::pow(fourth / static_cast<double>(means), 0.25);
}

// The latest time reached up to each record, for finding stretches of time
// among records whose clock may step back.
class Reached {
public:
    explicit Reached(const RideRecords &r) : _seconds(r.seconds)
    {
        // Records whose clock never steps back and never lacks a time (the
        // usual case) are searched as they are.
        if (std::none_of(r.seconds.begin(), r.seconds.end(), [](double t) { return std::isnan(t); })
            && std::is_sorted(r.seconds.begin(), r.seconds.end()))
            return;
        _latest.reserve(r.size());
        float latest = -std::numeric_limits<float>::infinity();
        for (const double t : r.seconds) {
            if (known(t))
                latest = std::max(latest, static_cast<float>(t));
            _latest.push_back(latest);
        }
    }

    // The records from the first that reaches `from` to the last before `to`.
    RecordRange between(double from, double to) const { return find(from, to, false); }
    // The records whose spans lie in the seconds from `from` to `to`: from
    // the first after `from` to the last at or before `to`.
    RecordRange spanning(double from, double to) const { return find(from, to, true); }

private:
    RecordRange find(double from, double to, bool after) const
    {
        if (_latest.empty())
            return search(_seconds, from, to, after);
        return search(_latest, static_cast<float>(from), static_cast<float>(to), after);
    }

    template <typename T>
    static RecordRange search(const std::vector<T> &times, T from, T to, bool after)
    {
        const auto first = after ? std::upper_bound(times.begin(), times.end(), from)
                                 : std::lower_bound(times.begin(), times.end(), from);
        const auto end = after ? std::upper_bound(first, times.end(), to) : std::lower_bound(first, times.end(), to);
        return {static_cast<std::size_t>(first - times.begin()), static_cast<std::size_t>(end - times.begin())};
    }

    const std::vector<double> &_seconds;
    std::vector<float> _latest; // floats, as the other columns: finer than a second for a year
};

std::vector<BestEffort> effortsOf(const PowerGrid &grid, const Reached &reached, bool hasPower)
{
    std::vector<BestEffort> efforts;
    if (!hasPower)
        return efforts;
    // Every duration in one pass: the running sums are independent of each
    // other, so the processor adds them side by side.
    constexpr std::size_t durations = std::size(bestEffortSeconds);
    std::array<double, durations> sum{}, best{};
    std::array<std::size_t, durations> bestStart{};
    best.fill(-1.0);
    const std::size_t n = grid.watts.size();
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t d = 0; d < durations; ++d) {
            const auto window = static_cast<std::size_t>(bestEffortSeconds[d]);
            sum[d] += grid.watts[k];
            if (k >= window)
                sum[d] -= grid.watts[k - window];
            // Compared with a margin for the rounding of the running sum, so
            // that the earliest of equal windows wins.
            if (k + 1 >= window && sum[d] > best[d] + 1e-6) {
                best[d] = sum[d];
                bestStart[d] = k + 1 - window;
            }
        }
    }
    for (std::size_t d = 0; d < durations; ++d) {
        const int seconds = bestEffortSeconds[d];
        // Too short a ride, or no power at all over any such stretch.
        if (n < static_cast<std::size_t>(seconds) || best[d] <= 0)
            break;
        const double start = grid.secondsAt(bestStart[d]);
        efforts.push_back({seconds, best[d] / seconds, start, reached.spanning(start, start + seconds)});
    }
    return efforts;
}

std::optional<double> distanceOver(const RideRecords &r, RecordRange range)
{
    std::optional<float> first, last;
    // From the last distance before the range, so that the laps' distances add up.
    for (std::size_t i = range.first; i-- > 0;)
        if ((first = channelAt(r.distance, i)))
            break;
    for (std::size_t i = range.first; i < range.end; ++i)
        if (const std::optional<float> d = channelAt(r.distance, i)) {
            if (!first)
                first = d;
            last = d;
        }
    if (!first || !last)
        return std::nullopt;
    return std::max(0.0, double(*last) - double(*first));
}

std::optional<std::pair<double, double>> climbOver(const std::vector<float> &altitude, RecordRange range)
{
    if (altitude.empty())
        return std::nullopt;
    return climb(std::span(altitude).subspan(range.first, range.end - range.first));
}

// The records of each of a list of stretches that start at `startSeconds`
// and last `elapsedSeconds`, or else until the next one starts.
std::vector<RecordRange> rangesOf(const RideRecords &r, const Reached &reached,
                                  const std::vector<const DeviceTotals *> &stretches)
{
    std::vector<RecordRange> ranges;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const DeviceTotals &s = *stretches[k];
        const double from = s.startSeconds.value_or(-std::numeric_limits<double>::infinity());
        double to = std::numeric_limits<double>::infinity();
        if (s.startSeconds && s.elapsedSeconds)
            to = *s.startSeconds + *s.elapsedSeconds;
        else if (k + 1 < stretches.size() && stretches[k + 1]->startSeconds)
            to = *stretches[k + 1]->startSeconds;
        RecordRange range = reached.between(from, to);
        // The record at the stretch's last instant belongs to it, unless the
        // next stretch starts there.
        if (range.end < r.size() && r.seconds[range.end] == to
            && !(k + 1 < stretches.size() && stretches[k + 1]->startSeconds == to))
            ++range.end;
        ranges.push_back(range);
    }
    return ranges;
}

std::optional<double> meanOver(const std::vector<float> &column, RecordRange range, bool aboveZeroOnly)
{
    const std::optional<AvgMax> figures = averageAndMaximum(column, range.first, range.end, aboveZeroOnly);
    return figures ? std::optional(figures->avg) : std::nullopt;
}

// Without a speed channel: the fastest span in motion by the distance.
std::optional<double> fastestSpan(const RideRecords &r, const Motion &motion)
{
    std::optional<double> fastest;
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (!known(r.seconds[i]))
            continue;
        if (previous && motion.moving[i]) {
            const std::optional<float> from = channelAt(r.distance, *previous), to = channelAt(r.distance, i);
            const double dt = r.seconds[i] - r.seconds[*previous];
            if (from && to && dt > 0)
                fastest = std::max(fastest.value_or(0.0), (double(*to) - double(*from)) / dt);
        }
        previous = i;
    }
    return fastest;
}

} // namespace

std::optional<std::pair<double, double>> climb(std::span<const float> altitude)
{
    std::optional<double> reference;
    double ascent = 0.0, descent = 0.0;
    for (const float value : altitude) {
        if (std::isnan(value))
            continue;
        if (!reference) {
            reference = value;
        } else if (value >= *reference + climbHysteresisMeters) {
            ascent += value - *reference;
            reference = value;
        } else if (value <= *reference - climbHysteresisMeters) {
            descent += *reference - value;
            reference = value;
        }
    }
    if (!reference)
        return std::nullopt;
    return std::pair(ascent, descent);
}

DeviceTotals combinedSessions(std::span<const RideSession> sessions)
{
    using Member = std::optional<double> DeviceTotals::*;
    DeviceTotals total;
    if (sessions.empty())
        return total;
    total.startSeconds = sessions.front().device.startSeconds;
    for (const Member sum : {&DeviceTotals::timerSeconds, &DeviceTotals::elapsedSeconds, &DeviceTotals::movingSeconds,
                             &DeviceTotals::distanceMeters, &DeviceTotals::ascentMeters, &DeviceTotals::descentMeters,
                             &DeviceTotals::calories, &DeviceTotals::workJoules})
        for (const RideSession &s : sessions)
            if (s.device.*sum)
                total.*sum = (total.*sum).value_or(0.0) + *(s.device.*sum);
    for (const Member largest : {&DeviceTotals::maxPower, &DeviceTotals::maxHeartRate, &DeviceTotals::maxCadence,
                                 &DeviceTotals::maxSpeed, &DeviceTotals::maxTemperature})
        for (const RideSession &s : sessions)
            if (s.device.*largest)
                total.*largest = std::max((total.*largest).value_or(*(s.device.*largest)), *(s.device.*largest));
    for (const RideSession &s : sessions)
        if (s.device.minTemperature)
            total.minTemperature = std::min(total.minTemperature.value_or(*s.device.minTemperature),
                                            *s.device.minTemperature);
    for (const Member average : {&DeviceTotals::avgPower, &DeviceTotals::normalizedPower, &DeviceTotals::avgHeartRate,
                                 &DeviceTotals::avgCadence, &DeviceTotals::avgSpeed, &DeviceTotals::avgTemperature}) {
        double weighted = 0.0, weights = 0.0;
        for (const RideSession &s : sessions)
            if (s.device.*average && s.device.timerSeconds && *s.device.timerSeconds > 0) {
                weighted += *(s.device.*average) * *s.device.timerSeconds;
                weights += *s.device.timerSeconds;
            }
        if (weights > 0)
            total.*average = weighted / weights;
    }
    return total;
}

RideFigures rideFigures(const Ride &ride)
{
    const RideRecords &r = ride.records;
    RideFigures f;
    Motion motion = motionOf(ride);
    f.movingSeconds = motion.total;
    f.movingSource = motion.source;

    if (const auto climbed = climbOver(r.altitude, {0, r.size()})) {
        f.ascentMeters = climbed->first;
        f.descentMeters = climbed->second;
    }

    if (const std::optional<AvgMax> power = averageAndMaximum(r.power, 0, r.size(), false))
        f.maxPower = power->max;
    const PowerGrid grid = powerGrid(r, motion);
    if (!r.power.empty() && !grid.watts.empty()) {
        double work = 0.0, movingWork = 0.0;
        std::size_t movingCount = 0;
        for (std::size_t k = 0; k < grid.watts.size(); ++k) {
            work += grid.watts[k];
            if (grid.moving[k]) {
                movingWork += grid.watts[k];
                ++movingCount;
            }
        }
        f.workKilojoules = work / 1000;
        if (movingCount > 0)
            f.avgPowerMoving = movingWork / static_cast<double>(movingCount);
        f.weightedPower = weightedOf(grid);
    }
    const Reached reached(r);
    f.bestEfforts = effortsOf(grid, reached, !r.power.empty());

    f.heartRate = averageAndMaximum(r.heartRate, 0, r.size(), false);
    f.cadence = averageAndMaximum(r.cadence, 0, r.size(), true);
    {
        const std::optional<double> travelled = distanceOver(r, {0, r.size()});
        std::optional<double> maximum;
        if (const std::optional<AvgMax> speed = averageAndMaximum(r.speed, 0, r.size(), false))
            maximum = speed->max;
        else
            maximum = fastestSpan(r, motion);
        if (travelled && f.movingSeconds && *f.movingSeconds > 0 && maximum)
            f.speed = AvgMax{*travelled / *f.movingSeconds, *maximum};
    }
    {
        double sum = 0.0, low = 0.0, high = 0.0;
        std::size_t count = 0;
        for (const float t : r.temperature)
            if (!std::isnan(t)) {
                low = count ? std::min(low, double(t)) : t;
                high = count ? std::max(high, double(t)) : t;
                sum += t;
                ++count;
            }
        if (count)
            f.temperature = AvgMinMax{sum / static_cast<double>(count), low, high};
    }

    std::vector<const DeviceTotals *> laps;
    for (const DeviceTotals &lap : ride.laps)
        laps.push_back(&lap);
    const std::vector<RecordRange> lapRanges = rangesOf(r, reached, laps);
    for (std::size_t k = 0; k < laps.size(); ++k) {
        const DeviceTotals &device = *laps[k];
        const RecordRange range = lapRanges[k];
        LapFigures lap;
        lap.records = range;
        lap.startSeconds = device.startSeconds.value_or(range.first < r.size() ? r.seconds[range.first] : 0.0);
        lap.timerSeconds = device.timerSeconds;
        if (!lap.timerSeconds && range.end > range.first)
            lap.timerSeconds = double(motion.axis[range.end - 1]) - double(motion.axis[range.first]);
        lap.distanceMeters = distanceOver(r, range);
        if (const std::optional<AvgMax> power = averageAndMaximum(r.power, range.first, range.end, false)) {
            lap.avgPower = power->avg;
            lap.maxPower = power->max;
        }
        lap.avgHeartRate = meanOver(r.heartRate, range, false);
        lap.avgCadence = meanOver(r.cadence, range, true);
        if (const auto climbed = climbOver(r.altitude, range))
            lap.ascentMeters = climbed->first;
        f.laps.push_back(lap);
    }

    std::vector<const DeviceTotals *> sessions;
    for (const RideSession &session : ride.sessions)
        sessions.push_back(&session.device);
    f.sessionRecords = rangesOf(r, reached, sessions);
    if (!ride.sessions.empty())
        f.device = combinedSessions(ride.sessions);
    f.movingAxis = std::move(motion.axis);
    return f;
}

void addFigures(ActivitySummary &summary)
{
    if (summary.ride)
        summary.figures = std::make_shared<const RideFigures>(rideFigures(*summary.ride));
}

} // namespace kestrowan
