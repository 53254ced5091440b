// The figures of a ride (RideFigures.h) against numbers worked by hand, on
// rides built record by record.

#include "RideFigures.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace kestrowan;

namespace {

// Builds small rides in memory, has the figures code work on them and compares the results with
// values computed by hand. A test slot with a twin ending in _data runs once per row of that twin:
// the row streams a fixture and the expected numbers in column order, and the test fetches them by
// column name, so names, types and order must agree. The other slots build their ride in place.
// Most rides start as a RideFixture, whose ride() gives the Ride passed to rideFigures; climb and
// combinedSessions are also called directly. A NaN, written as none, marks a record without a
// value.
constexpr float none = std::numeric_limits<float>::quiet_NaN();

// A ride of records at the given seconds; each column empty or one value per record.
struct RideFixture {
    // The time axis, which sets the number of records; a column below that is not empty must have
    // the same length, since values are matched to records by index.
    std::vector<double> seconds;
    std::vector<float> power, heartRate, cadence, speed, altitude, temperature, distance;
    std::vector<TimerEvent> timer;
    std::vector<DeviceTotals> laps;
    std::vector<RideSession> sessions;

    // Copies the columns, so a fixture can be changed afterwards and turned into another ride, as
    // averages() does.
    Ride ride() const
    {
        Ride r;
        r.records.seconds = seconds;
        r.records.power = power;
        r.records.heartRate = heartRate;
        r.records.cadence = cadence;
        r.records.speed = speed;
        r.records.altitude = altitude;
        r.records.temperature = temperature;
        r.records.distance = distance;
        r.timerEvents = timer;
        r.laps = laps;
        r.sessions = sessions;
        return r;
    }
};

// Both ends are included: everySecond(0, 60) gives 61 records but 60 spans, and durations and work
// are counted by spans.
std::vector<double> everySecond(int from, int to)
{
    std::vector<double> seconds;
    for (int t = from; t <= to; ++t)
        seconds.push_back(t);
    return seconds;
}

// Steady riding at 5 m/s along the given seconds.
std::vector<float> steadyDistance(const std::vector<double> &seconds)
{
    // The distance follows the clock and not the record number, so it also grows at 5 m/s across a
    // gap; a gap then cannot be left out for being slow, only for its length.
    std::vector<float> distance;
    for (double t : seconds)
        distance.push_back(static_cast<float>(5 * t));
    return distance;
}

std::vector<float> constant(std::size_t n, float value) { return std::vector<float>(n, value); }

// An empty value with the column's exact type; a bare std::nullopt would not match the
// std::optional<double> that addColumn declares and QFETCH reads.
const std::optional<double> absent;

} // namespace

// Qt Test keeps row values by meta-type, so the types used as columns are declared here, at global
// scope and ahead of their first use in addColumn.
Q_DECLARE_METATYPE(RideFixture)
Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(std::optional<double>)

class ActivityFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void movingTime_data()
    {
        QTest::addColumn<RideFixture>("fixture");
        QTest::addColumn<std::optional<double>>("moving");
        QTest::addColumn<int>("source"); // 0 records, 1 timer

        {
            // The spans are 1, 1, 1, 61 and 1 s; without the 61 s one, 4 s remain.
            RideFixture s;
            s.seconds = {0, 1, 2, 3, 64, 65};
            s.distance = steadyDistance(s.seconds);
            QTest::newRow("a gap over 60 s is left out") << s << std::optional(4.0) << 0;
        }
        {
            RideFixture s;
            // The second span covers 0.2 m in 1 s, so three of the four spans count.
            s.seconds = {0, 1, 2, 3, 4};
            s.distance = {0, 5, 5.2f, 10, 15};
            QTest::newRow("a span slower than 0.5 m/s is left out") << s << std::optional(3.0) << 0;
        }
        {
            RideFixture s;
            // A span is judged by the speed of the record that ends it: those ending at 1 and 3 s
            // count, the one ending at 2 s (0.2 m/s) does not. The 0 of the first record ends no
            // span.
            s.seconds = {0, 1, 2, 3};
            s.speed = {0, 4, 0.2f, 4};
            QTest::newRow("by the speed where there is no distance") << s << std::optional(2.0) << 0;
        }
        {
            RideFixture s;
            // 2 + 2 + 60 = 64 s: a span of exactly 60 s is still short enough.
            s.seconds = {0, 2, 4, 64};
            QTest::newRow("time alone: every short span counts") << s << std::optional(64.0) << 0;
            // The row above has already copied the fixture, so changing it here affects only the
            // next row. The last span is now 4,996 s, which leaves 2 + 2 = 4 s although the timer
            // runs from 0 to 5000.
            s.seconds = {0, 2, 4, 5000};
            s.timer = {{0, true}, {5000, false}};
            QTest::newRow("no span over an hour, even with the timer running") << s << std::optional(4.0) << 1;
        }
        {
            RideFixture s;
            s.seconds = everySecond(0, 10);
            // The time jumps far ahead and then back to 11, and neither jump may count: 10 s up to
            // the stray record and 9 s from 11 to 20 make 19 s. The second from 10 to 11 is lost
            // with it.
            s.seconds.push_back(1e8); // a stray timestamp
            for (int t = 11; t <= 20; ++t)
                s.seconds.push_back(t);
            s.distance = steadyDistance(s.seconds);
            QTest::newRow("a stray timestamp is no ride") << s << std::optional(19.0) << 0;
        }
        {
            RideFixture s;
            s.seconds = everySecond(0, 10);
            // With a speed of 0 the records alone would give no motion, so the expected seconds
            // have to come from the timer: 0 to 2 and 5 to 8 make 5 s. The repeated stop at 8
            // changes nothing.
            s.speed = constant(s.seconds.size(), 0); // standing still: the timer decides
            s.timer = {{0, true}, {2, false}, {5, true}, {8, false}, {8, false}};
            QTest::newRow("the timer's running time") << s << std::optional(5.0) << 1;
            s.timer = {{0, true}, {2, false}, {3, false}, {5, true}, {6, true}, {10, false}};
            QTest::newRow("a pause from the last stop before a start") << s << std::optional(7.0) << 1;
            // Now the records say moving wherever the timer is silent, except in the span ending
            // at 8, so the two sources can be told apart in the total: 2 + 2 + 3 = 7 s.
            s.speed = constant(s.seconds.size(), 5);
            s.speed[8] = 0;
            s.timer = {{2, false}, {4, true}, {6, false}, {8, false}};
            // Before the first event and after the stop that no start
            // follows the records decide: 2 s, then the timer's 2 s (and
            // 2 s standing), then 4 s of records less the one ending at 8.
            QTest::newRow("where the timer events do not tell") << s << std::optional(7.0) << 1;
        }
        {
            RideFixture s;
            // Records exist but have no usable time: the result is empty and not 0 s, while the
            // moving axis must still have two entries.
            s.seconds = {none, none};
            QTest::newRow("no time, no moving time") << s << absent << 0;
        }
    }
    void movingTime()
    {
        QFETCH(RideFixture, fixture);
        QFETCH(std::optional<double>, moving);
        QFETCH(int, source);
        // The moving axis has one entry per record, whatever was left out, and its last entry is
        // the whole moving time.
        const RideFigures f = rideFigures(fixture.ride());
        QCOMPARE(f.movingSeconds, moving);
        QCOMPARE(int(f.movingSource), source == 1 ? int(MovingSource::Timer) : int(MovingSource::Records));
        QCOMPARE(f.movingAxis.size(), fixture.seconds.size());
        if (moving)
            QCOMPARE(double(f.movingAxis.back()), *moving);
    }

    void climb_data()
    {
        QTest::addColumn<std::vector<float>>("altitude");
        QTest::addColumn<double>("ascent");
        QTest::addColumn<double>("descent");

        QTest::newRow("steady climb") << std::vector<float>{100, 101, 102, 103, 104, 105, 106} << 6.0 << 0.0;
        // Neighbouring values differ by up to 3 m (101.5 to 98.5), yet none is 2 m away from the
        // starting 100. Summing the differences between neighbours would fail this row.
        QTest::newRow("noise below 2 m counts nothing")
            << std::vector<float>{100, 101.5f, 98.5f, 101, 98.2f, 100, 101.9f} << 0.0 << 0.0;
        // The dip from 103 to 101 adds to neither figure, so the ascent is 106 - 100 = 6 m and the
        // descent is the final drop of 6 m.
        QTest::newRow("up, noise, up, down")
            << std::vector<float>{100, 101, 102, 103, 102, 101, 104, 106, 100} << 6.0 << 6.0;
        // Differences are taken between the values on either side of a gap: 100 to 110 is 10 m up,
        // 110 to 95 is 15 m down.
        QTest::newRow("gaps are skipped") << std::vector<float>{100, none, 110, none, 95} << 10.0 << 15.0;
    }
    void climb()
    {
        QFETCH(std::vector<float>, altitude);
        QFETCH(double, ascent);
        QFETCH(double, descent);
        // The qualified name is needed because this slot, also called climb, hides the function
        // under test.
        const auto climbed = kestrowan::climb(altitude);
        QVERIFY(climbed);
        QCOMPARE(climbed->first, ascent);
        QCOMPARE(climbed->second, descent);
        // A column without a single altitude gives no result, which differs from the pair of zeros
        // for a flat ride.
        QVERIFY(!kestrowan::climb(std::vector<float>{none, none}));
    }

    void power_data()
    {
        QTest::addColumn<RideFixture>("fixture");
        QTest::addColumn<std::optional<double>>("maxPower");
        QTest::addColumn<std::optional<double>>("weighted");
        QTest::addColumn<std::optional<double>>("workKj");
        QTest::addColumn<std::optional<double>>("movingAverage");

        {
            RideFixture s;
            // 60 spans of 1 s at 200 W are 12,000 J, or 12 kJ.
            s.seconds = everySecond(0, 60);
            s.power = constant(s.seconds.size(), 200);
            QTest::newRow("steady 200 W for a minute")
                << s << std::optional(200.0) << std::optional(200.0) << std::optional(12.0) << std::optional(200.0);
        }
        {
            // 30 s at 0 W, then 30 s at 300 W: the 31 rolling means are
            // 10 j W for j = 0..30, whose fourth powers average to
            // 10^4 * 170,129 (the sum of j^4 is 5,273,999 = 31 * 170,129).
            RideFixture s;
            s.seconds = everySecond(0, 60);
            // Records 0 to 30 have 0 W, and resize fills only the 30 new ones, 31 to 60, with 300
            // W. A span takes the power of the record that ends it, so the work is 30 * 300 J = 9
            // kJ, and over 60 s that is 150 W.
            s.power = constant(31, 0);
            s.power.resize(61, 300);
            QTest::newRow("weighted power of a step")
                << s << std::optional(300.0) << std::optional(std::pow(1e4 * 170129, 0.25)) << std::optional(9.0)
                << std::optional(150.0);
        }
        {
            // 100 W for 9 spans, a pause of 101 s, 300 W for 9 spans: work
            // 3.6 kJ, 200 W over the 18 s in motion.
            RideFixture s;
            s.seconds = everySecond(0, 9);
            for (int t = 110; t <= 119; ++t)
                s.seconds.push_back(t);
            s.power = constant(10, 100);
            // The record at 110 has 300 W too, but it ends the 101 s pause, so its span adds no
            // work: 9 * 100 + 9 * 300 = 3,600 J.
            s.power.resize(20, 300);
            QTest::newRow("a pause counts as no power")
                << s << std::optional(300.0) << absent << std::optional(3.6) << std::optional(200.0);
        }
        {
            RideFixture s;
            // There is time to count here, so the four power figures must be empty for want of a
            // power column and not come out as 0.
            s.seconds = everySecond(0, 9);
            s.heartRate = constant(10, 120);
            QTest::newRow("no power") << s << absent << absent << absent << absent;
        }
    }
    void power()
    {
        QFETCH(RideFixture, fixture);
        QFETCH(std::optional<double>, maxPower);
        QFETCH(std::optional<double>, weighted);
        QFETCH(std::optional<double>, workKj);
        QFETCH(std::optional<double>, movingAverage);
        const RideFigures f = rideFigures(fixture.ride());
        QCOMPARE(f.maxPower, maxPower);
        // Presence is compared first, then the plain doubles: QCOMPARE allows a small relative
        // error between doubles, but compares optionals with ==, which a computed root or mean
        // could fail by rounding.
        QCOMPARE(f.weightedPower.has_value(), weighted.has_value());
        if (weighted)
            QCOMPARE(*f.weightedPower, *weighted);
        QCOMPARE(f.workKilojoules.has_value(), workKj.has_value());
        if (workKj)
            QCOMPARE(*f.workKilojoules, *workKj);
        QCOMPARE(f.avgPowerMoving.has_value(), movingAverage.has_value());
        if (movingAverage)
            QCOMPARE(*f.avgPowerMoving, *movingAverage);
    }

    void bestEfforts_data()
    {
        QTest::addColumn<RideFixture>("fixture");
        // An empty list means that no effort is expected.
        QTest::addColumn<QList<double>>("expected"); // seconds, watts, start: three numbers per effort

        {
            // 100 W throughout, but 500 W from the spans ending at 200 to
            // those ending at 204 (grid seconds 199 to 203).
            RideFixture s;
            s.seconds = everySecond(0, 400);
            s.power = constant(s.seconds.size(), 100);
            for (int t = 200; t <= 204; ++t)
                s.power[t] = 500;
            // Several windows hold the whole sprint and tie; the earliest wins. The sprint ends at
            // 204, so the first such minute starts at 204 - 60 = 144, while the 300 s window can
            // already start at 0.
            QTest::newRow("a sprint in a steady ride")
                << s << QList<double>{5, 500, 199, 60, (5 * 500 + 55 * 100) / 60.0, 144, 300,
                                      (5 * 500 + 295 * 100) / 300.0, 0};
        }
        {
            // 30 s at 300 W, a pause of 100 s, 30 s at 300 W: the best minute
            // holds one of them and 30 s of pause.
            RideFixture s;
            s.seconds = everySecond(0, 30);
            for (int t = 130; t <= 160; ++t)
                s.seconds.push_back(t);
            s.power = constant(s.seconds.size(), 300);
            // From 0 to 60 there are 30 s at 300 W and 30 s of pause, so 9,000 J / 60 s = 150 W.
            // The ride spans 160 s, too short for a 300 s effort.
            QTest::newRow("pauses count as no power") << s << QList<double>{5, 300, 0, 60, 150, 0};
        }
        {
            RideFixture s;
            s.seconds = everySecond(0, 3);
            s.power = constant(4, 250);
            QTest::newRow("shorter than 5 s") << s << QList<double>{};
        }
        {
            RideFixture s;
            s.seconds = everySecond(0, 100);
            // The ride is long enough for 5 s and 60 s efforts, but a best of 0 W is not reported.
            s.power = constant(s.seconds.size(), 0);
            QTest::newRow("no power at all") << s << QList<double>{};
        }
    }
    void bestEfforts()
    {
        QFETCH(RideFixture, fixture);
        QFETCH(QList<double>, expected);
        const RideFigures f = rideFigures(fixture.ride());
        // Checked before the loop, which indexes the expected list by three numbers per effort.
        QCOMPARE(qsizetype(f.bestEfforts.size() * 3), expected.size());
        for (std::size_t k = 0; k < f.bestEfforts.size(); ++k) {
            const BestEffort &e = f.bestEfforts[k];
            QCOMPARE(double(e.seconds), expected[qsizetype(3 * k)]);
            QCOMPARE(e.watts, expected[qsizetype(3 * k + 1)]);
            QCOMPARE(e.startSeconds, expected[qsizetype(3 * k + 2)]);
            // Its records are those whose spans make it up.
            QCOMPARE(fixture.seconds[e.records.first], e.startSeconds + 1);
            // The end of the range is exclusive, and the range must be as long as the window
            // allows: the next record, if there is one, lies beyond it. In the row with the pause,
            // the minute from 0 ends with the record at 30, as the next is at 130.
            QVERIFY(fixture.seconds[e.records.end - 1] <= e.startSeconds + e.seconds);
            QVERIFY(e.records.end == fixture.seconds.size() || fixture.seconds[e.records.end] > e.startSeconds + e.seconds);
        }
    }

    void averages()
    {
        RideFixture s;
        s.seconds = everySecond(0, 4);
        // Missing values count neither in the sum nor in the number of records: (120 + 130 + 140)
        // / 3 = 130.
        s.heartRate = {120, none, 130, 140, none};
        s.cadence = {0, 80, 90, 0, none};
        s.speed = {4, 5, 6, 5, 4};
        s.distance = {0, 5, 10, 15, 20};
        s.temperature = {20, 22, none, 18, 20};
        const RideFigures f = rideFigures(s.ride());
        QCOMPARE(f.heartRate, std::optional(AvgMax{130, 140}));
        // Cadence: the average over the records above zero, the maximum over all.
        QCOMPARE(f.cadence, std::optional(AvgMax{85, 90}));
        // Speed: 20 m over 4 s in motion; the fastest record.
        QCOMPARE(f.speed, std::optional(AvgMax{5, 6}));
        // The order is average, minimum, maximum: (20 + 22 + 18 + 20) / 4 = 20.
        QCOMPARE(f.temperature, std::optional(AvgMinMax{20, 18, 22}));
        // The fixture has no altitude and no sessions, so the ascent and the device totals stay
        // empty.
        QVERIFY(!f.ascentMeters);
        QVERIFY(!f.device);

        // Without a speed channel the fastest span by the distance.
        s.speed.clear();
        // The spans are now 5, 7, 3 and 5 m in a second each: the fastest is 7 m/s, and the
        // average stays 20 m / 4 s = 5 m/s.
        s.distance = {0, 5, 12, 15, 20};
        QCOMPARE(rideFigures(s.ride()).speed, std::optional(AvgMax{5, 7}));
    }

    void laps()
    {
        // Eleven records a second apart, power 10 t W, 5 t m; two laps of 5 s.
        RideFixture s;
        s.seconds = everySecond(0, 10);
        for (double t : s.seconds) {
            s.power.push_back(static_cast<float>(10 * t));
            s.distance.push_back(static_cast<float>(5 * t));
            // Climbs from 100 to 108 m in the first lap, then falls from 103 to 98 m in the
            // second.
            s.altitude.push_back(static_cast<float>(t < 5 ? 100 + 2 * t : 108 - t));
        }
        s.cadence = constant(s.seconds.size(), 0);
        // The only cadence above zero lies in the second lap, so the first has no average at all
        // and the second has 90, undiluted by its zeros.
        s.cadence[7] = 90;
        DeviceTotals first, second;
        first.startSeconds = 0;
        first.elapsedSeconds = 5;
        // Only the first lap gets a timer time, so the second shows what is used when the device
        // gives none.
        first.timerSeconds = 4.5;
        second.startSeconds = 5;
        second.elapsedSeconds = 5;
        s.laps = {first, second};
        const RideFigures f = rideFigures(s.ride());
        QCOMPARE(f.laps.size(), std::size_t(2));
        const LapFigures &a = f.laps[0];
        // The end is exclusive: the record at 5 s, where the laps meet, goes to the second lap
        // only.
        QCOMPARE(a.records, (RecordRange{0, 5}));
        QCOMPARE(a.startSeconds, 0.0);
        QCOMPARE(a.timerSeconds, std::optional(4.5)); // the device's own
        QCOMPARE(a.distanceMeters, std::optional(20.0));
        // (0 + 10 + 20 + 30 + 40) / 5 = 20 W.
        QCOMPARE(a.avgPower, std::optional(20.0));
        QCOMPARE(a.maxPower, std::optional(40.0));
        QCOMPARE(a.avgCadence, absent);
        QCOMPARE(a.ascentMeters, std::optional(8.0));
        const LapFigures &b = f.laps[1];
        // The record at the last lap's end belongs to it.
        QCOMPARE(b.records, (RecordRange{5, 11}));
        QCOMPARE(b.startSeconds, 5.0);
        QCOMPARE(b.timerSeconds, std::optional(5.0)); // in motion over its records
        // From the distance before the lap: the laps add up to the ride.
        QCOMPARE(b.distanceMeters, std::optional(30.0));
        // Six records from 50 to 100 W: 450 / 6 = 75 W.
        QCOMPARE(b.avgPower, std::optional(75.0));
        QCOMPARE(b.maxPower, std::optional(100.0));
        QCOMPARE(b.avgCadence, std::optional(90.0));
        QCOMPARE(b.ascentMeters, std::optional(0.0));
    }

    void sessions()
    {
        // The two sessions deliberately fill different fields: average power is only in the first,
        // calories only in the second, and work in neither.
        RideSession ride, run;
        ride.sport = "cycling";
        ride.device.startSeconds = 0;
        ride.device.elapsedSeconds = 100;
        ride.device.timerSeconds = 100;
        ride.device.distanceMeters = 1000;
        ride.device.avgPower = 200;
        ride.device.maxPower = 300;
        ride.device.avgHeartRate = 150;
        ride.device.minTemperature = 12;
        run.sport = "running";
        run.device.startSeconds = 100;
        run.device.elapsedSeconds = 300;
        run.device.timerSeconds = 300;
        run.device.distanceMeters = 3000;
        run.device.maxPower = 400;
        run.device.avgHeartRate = 130;
        run.device.minTemperature = 10;
        run.device.calories = 50;
        const std::vector<RideSession> both{ride, run};
        const DeviceTotals total = combinedSessions(both);
        // Times, distance and calories add up, while the maximum and minimum are the extremes of
        // both sessions.
        QCOMPARE(total.timerSeconds, std::optional(400.0));
        QCOMPARE(total.elapsedSeconds, std::optional(400.0));
        QCOMPARE(total.distanceMeters, std::optional(4000.0));
        QCOMPARE(total.calories, std::optional(50.0));
        QCOMPARE(total.maxPower, std::optional(400.0));
        QCOMPARE(total.minTemperature, std::optional(10.0));
        // Weighted by timer time: (150 * 100 + 130 * 300) / 400.
        QCOMPARE(total.avgHeartRate, std::optional(135.0));
        // Only the session that has it.
        QCOMPARE(total.avgPower, std::optional(200.0));
        // A total that no session has stays empty and does not become 0.
        QCOMPARE(total.workJoules, absent);

        RideFixture s;
        s.seconds = everySecond(0, 400);
        s.sessions = both;
        const RideFigures f = rideFigures(s.ride());
        QCOMPARE(f.device, std::optional(total));
        // The sessions meet at 100 s, and that record goes to the second. The last session also
        // takes the record at its very end, 400 s, hence the exclusive end of 401.
        QCOMPARE(f.sessionRecords, (std::vector<RecordRange>{{0, 100}, {100, 401}}));
    }
};

// The test class is defined in this source file, so the meta-object code that moc generates for
// its slots has to be included after it.
QTEST_APPLESS_MAIN(ActivityFiguresTest)
#include "tst_activityfigures.moc"
