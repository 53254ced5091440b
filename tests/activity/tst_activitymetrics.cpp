// The track figures: position validity, haversine length, elapsed time and
// average power.

#include "Activity.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrowan;
using namespace std::chrono;

// The test tables below use these vectors as column types, and QTestLib stores and fetches table
// cells through Qt's meta-type system.
Q_DECLARE_METATYPE(std::vector<TrackPoint>)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<Instant>)

// Figures must match to the last bit, not within QCOMPARE's fuzzy margin.
#define COMPARE_EXACT(actual, expected)                                                                     \
    QVERIFY2((actual) == (expected),                                                                         \
             qPrintable(QString::number(actual, 'g', 17) + u" != "_s + QString::number(expected, 'g', 17)))

using namespace Qt::StringLiterals;

namespace {
// Serves both as a bad coordinate and as the mark for "no average". NaN is unequal even to itself,
// so it has to be recognised with std::isnan, not with ==.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double pi = 3.141592653589793;

// All times fall on one fixed UTC day. The elapsed tests depend only on the differences between
// them, so neither the day nor the machine's time zone affects a result.
Instant at(int hour, int minute = 0, int second = 0)
{
    return Instant(sys_days(year_month_day(year(2024), month(5), day(1)))) + hours(hour) + minutes(minute)
        + seconds(second);
}
} // namespace

// QTestLib pairs each test slot with the slot of the same name ending in _data and runs the test
// once for every row, so renaming one means renaming the other. Two tests share their name with
// the function they check, hence the kestrowan:: prefix on those calls: unqualified, the name
// would find the slot itself.
class ActivityMetricsTest : public QObject {
    Q_OBJECT

private slots:
    void validPosition_data()
    {
        // An optional coordinate is spread over two columns, a flag and a number. The number is
        // ignored when the flag is false.
        QTest::addColumn<bool>("hasLatitude");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<bool>("hasLongitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<bool>("valid");

        QTest::newRow("origin") << true << 0.0 << true << 0.0 << true;
        QTest::newRow("north-west corner") << true << 90.0 << true << -180.0 << true;
        QTest::newRow("south-east corner") << true << -90.0 << true << 180.0 << true;
        // std::nextafter gives the adjacent double, the smallest possible step over the limit, so
        // a check with any tolerance fails here while the corner rows above still require the
        // limits themselves to pass.
        QTest::newRow("latitude just above 90") << true << std::nextafter(90.0, 91.0) << true << 0.0 << false;
        QTest::newRow("latitude just below -90") << true << std::nextafter(-90.0, -91.0) << true << 0.0 << false;
        QTest::newRow("longitude just beyond 180") << true << 0.0 << true << std::nextafter(180.0, 181.0) << false;
        QTest::newRow("longitude just beyond -180") << true << 0.0 << true << std::nextafter(-180.0, -181.0) << false;
        // Every ordered comparison with NaN is false, so a check that only rejects values below
        // -90 or above 90 would let it through.
        QTest::newRow("latitude NaN") << true << notANumber << true << 0.0 << false;
        QTest::newRow("longitude NaN") << true << 0.0 << true << notANumber << false;
        QTest::newRow("latitude infinite") << true << inf << true << 0.0 << false;
        QTest::newRow("longitude minus infinity") << true << 0.0 << true << -inf << false;
        // Zero would be a valid coordinate, so only the absence of the value can make these two
        // rows invalid.
        QTest::newRow("latitude missing") << false << 0.0 << true << 0.0 << false;
        QTest::newRow("longitude missing") << true << 0.0 << false << 0.0 << false;
    }
    void validPosition()
    {
        QFETCH(bool, hasLatitude);
        QFETCH(double, latitude);
        QFETCH(bool, hasLongitude);
        QFETCH(double, longitude);
        QFETCH(bool, valid);
        const std::optional<double> lat = hasLatitude ? std::optional(latitude) : std::nullopt;
        const std::optional<double> lon = hasLongitude ? std::optional(longitude) : std::nullopt;
        QCOMPARE(kestrowan::validPosition(lat, lon), valid);
    }

    void segmentDistance_data()
    {
        QTest::addColumn<std::vector<TrackPoint>>("points");
        QTest::addColumn<double>("kilometres");

        // The fields are latitude, longitude and segment number, so b lies one degree east of a
        // and c one degree north.
        const TrackPoint a{0, 0, 0}, b{0, 1, 0}, c{1, 0, 0};
        QTest::newRow("no points") << std::vector<TrackPoint>{} << 0.0;
        QTest::newRow("one point") << std::vector<TrackPoint>{a} << 0.0;
        // One degree of a great circle is 12742 * pi / 360, about 111.195 km, with 12742 km as the
        // diameter of the sphere.
        QTest::newRow("one degree of longitude at the equator") << std::vector{a, b} << 111.19492664455873;
        QTest::newRow("one degree of latitude") << std::vector{a, c} << 111.19492664455873;
        // For opposite points the haversine term reaches its maximum of 1, the edge of what the
        // arcsine accepts. The result is about 20015 km.
        QTest::newRow("half the circumference") << std::vector<TrackPoint>{a, {0, 180, 0}} << 12742 * pi / 2;
        // The cosine of 60 degrees halves the step along the parallel to about 55.5975 km. The
        // great circle cuts slightly inside it, giving 55.5969 km.
        QTest::newRow("one degree of longitude at 60 north")
            << std::vector<TrackPoint>{{60, 30, 0}, {60, 31, 0}} << 55.596934071140865;
        QTest::newRow("equal points") << std::vector<TrackPoint>{{45, 7, 0}, {45, 7, 0}} << 0.0;
        QTest::newRow("far apart in different segments") << std::vector<TrackPoint>{{0, 0, 0}, {50, 50, 1}} << 0.0;
        // Only the pair a, b shares a segment number. The third point has no partner in segment 1
        // and contributes nothing.
        QTest::newRow("the jump between segments adds nothing")
            << std::vector<TrackPoint>{a, b, {40, 40, 1}} << 111.19492664455873;
        QTest::newRow("pairs of each segment add up")
            << std::vector<TrackPoint>{a, b, {0, 0, 1}, {1, 0, 1}} << 2 * 111.19492664455873;
        // Two neighbouring points join when their segment numbers are equal, whatever the number
        // is; it need not start at 0.
        QTest::newRow("a segment number coming back still joins")
            << std::vector<TrackPoint>{{0, 0, 2}, {0, 1, 2}} << 111.19492664455873;
    }
    void segmentDistance()
    {
        QFETCH(std::vector<TrackPoint>, points);
        QFETCH(double, kilometres);
        COMPARE_EXACT(kestrowan::segmentDistance(points), kilometres);
    }

    void elapsed_data()
    {
        QTest::addColumn<std::vector<Instant>>("timestamps");
        QTest::addColumn<qint64>("elapsedMicroseconds"); // -1: absent

        QTest::newRow("none") << std::vector<Instant>{} << qint64(-1);
        QTest::newRow("one") << std::vector{at(10)} << qint64(-1);
        // The span runs from the earliest to the latest time, not from first to last: 9:00 to
        // 11:30 is 150 minutes, where first to last would give 90.
        QTest::newRow("out of order") << std::vector{at(10), at(9), at(11, 30)}
                                      << qint64(duration_cast<microseconds>(minutes(150)).count());
        // Two equal times give a present result of zero, unlike a single time, which gives none.
        QTest::newRow("duplicates") << std::vector{at(10), at(10)} << qint64(0);
        QTest::newRow("microseconds") << std::vector{at(10), at(10) + microseconds(994000)} << qint64(994000);
        QTest::newRow("a pause counts")
            << std::vector{at(8), at(8, 0, 1), at(9, 0, 1)} << qint64(3601LL * 1000000);
        // The true difference does not fit a signed 64-bit count, and plain subtraction would
        // overflow, so the result has to stop at the maximum.
        QTest::newRow("a span beyond a duration is held at the longest")
            << std::vector{Instant::max(), Instant::min()} << std::numeric_limits<qint64>::max();
    }
    void elapsed()
    {
        QFETCH(std::vector<Instant>, timestamps);
        QFETCH(qint64, elapsedMicroseconds);
        const std::optional<microseconds> result = elapsedFrom(timestamps);
        QCOMPARE(result.has_value(), elapsedMicroseconds >= 0);
        if (result)
            QCOMPARE(qint64(result->count()), elapsedMicroseconds);

        // Adding the times one by one must agree with elapsedFrom on the whole list, including
        // when there is no result.
        TimestampRange range;
        for (Instant t : timestamps)
            range.add(t);
        // Every added time counts, duplicates too, so the "duplicates" row expects 2.
        QCOMPARE(range.count(), timestamps.size());
        QCOMPARE(range.elapsed(), result);
    }

    void averagePower_data()
    {
        QTest::addColumn<std::vector<double>>("powers");
        QTest::addColumn<double>("average"); // NaN: absent

        QTest::newRow("none") << std::vector<double>{} << notANumber;
        // Samples of zero stay in the divisor: (0 + 200) / 2 is 100, not 200.
        QTest::newRow("zero counts") << std::vector<double>{0, 200} << 100.0;
        QTest::newRow("not rounded") << std::vector<double>{100, 101} << 100.5;
        QTest::newRow("one sample") << std::vector<double>{249.49} << 249.49;
        QTest::newRow("all zero") << std::vector<double>{0, 0, 0} << 0.0;
        // The plain sum, 3e308, would become infinity although the mean, 1e308, is representable.
        // The expected value divides before it multiplies, so it never leaves the range itself.
        QTest::newRow("a sum beyond the largest double")
            << std::vector<double>{1.5e308, 1.5e308, 0} << 1.5e308 / 3 * 2;
    }
    void averagePower()
    {
        QFETCH(std::vector<double>, powers);
        QFETCH(double, average);
        ActivitySummary summary;
        summary.powers = std::make_shared<const std::vector<double>>(powers);
        const std::optional<double> result = summary.averagePower();
        // In the "none" row the list exists but is empty, and that must give no average rather
        // than 0 / 0.
        QCOMPARE(result.has_value(), !std::isnan(average));
        if (result)
            COMPARE_EXACT(*result, average);
    }
};

// The tests need no application object, so this main creates none. The moc output is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(ActivityMetricsTest)
#include "tst_activitymetrics.moc"
