// What the readers find beyond the track: every channel of FIT records with
// the session, laps and timer events; the elevation and extensions of GPX
// points; TCX documents; and the gzip layer under all three.

#include "ActivityTestSupport.h"
#include "RideFigures.h"
#include "support/FitFixtures.h"

#include <QtTest>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace kestrowan;
using namespace kestrowan::testing;
namespace fx = kestrowan::fit::fixtures;

namespace {

// These tests check what the parser keeps beyond points and totals: columns of values per record,
// laps, sessions and timer events, for FIT, GPX and TCX, and the same documents packed with gzip.
// FIT input is written in code, GPX and TCX mostly come from fixture files, and gzip() packs any
// of them. In the record columns a missing value is NaN, which column() turns into -1 so that
// whole lists can be compared. Refused input must give either an exact message, such as the size
// limit below, or another error.
const char tooLargeText[] = "Выберите файл не больше 32 МБ.";

// A column with -1 for each absent value, so that lists compare.
template <typename T>
QList<double> column(const std::vector<T> &values)
{
    // NaN is unequal even to itself, so lists that hold it would never compare equal. The price is
    // that a real -1, say a temperature, looks like a missing value; keep it out of the test data.
    QList<double> list;
    for (T v : values)
        list.append(std::isnan(v) ? -1.0 : double(v));
    return list;
}

// Takes the length from the array rather than from a terminator, so zero bytes survive.
std::string bytesOf(const QByteArray &array) { return std::string(array.constData(), std::size_t(array.size())); }

// A gzip member of `data`, as gzip writes it.
std::string gzip(const std::string &data, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2");
    // deflateBound() gives the largest size the output can reach, which is why one call with
    // Z_FINISH is enough. It has to follow deflateInit2(), as the bound depends on the settings.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    // zlib takes a non-const pointer here but only reads the input.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    // Anything but Z_STREAM_END means the member is not complete.
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate");
    // Cuts the buffer from the bound to the bytes written; zeros left behind would count as bytes
    // after the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A FIT ride of five records a second apart with every channel: heart rate
// only as a developer field described as native field 3 (but a native value
// wins where there is one), altitude and speed in both their plain and their
// enhanced forms, the timer started and stopped, one lap and one session.
std::vector<std::uint8_t> fullFitRide()
{
    using namespace kestrowan::fit;
    FitWriter w;
    fx::writeFileId(w);
    // Messages have to come in this order: the developer index is declared first, then the field
    // that belongs to it, and only then the records that use it.
    w.define(14, msg::developerDataId, {{3, 1, Uint8}});
    w.data(14, {0u});
    w.define(13, msg::fieldDescription, {{0, 1, Uint8}, {1, 1, Uint8}, {2, 1, Uint8}, {15, 1, Uint8}});
    // Developer index 0, field 0, one unsigned byte, standing for native field 3, the heart rate.
    w.data(13, {0u, 0u, unsigned(Uint8), 3u});
    // Message 21 is an event. Event 0 is the timer and type 0 its start, so the timer starts with
    // the first record.
    w.define(2, 21, {{253, 4, Uint32}, {0, 1, Enum}, {1, 1, Enum}});
    w.data(2, {fx::start, 0u, 0u});
    // The plain fields are altitude (2) and speed (6), the enhanced ones 78 and 73. The second
    // list adds the developer field: number 0, one byte, developer index 0.
    w.define(0, msg::record,
             {{253, 4, Uint32}, {0, 4, Sint32}, {1, 4, Sint32}, {5, 4, Uint32}, {7, 2, Uint16}, {4, 1, Uint8},
              {2, 2, Uint16}, {78, 4, Uint32}, {6, 2, Uint16}, {73, 4, Uint32}, {13, 1, Sint8}, {3, 1, Uint8}},
             {{0, 1, 0}});
    for (unsigned i = 0; i < 5; ++i) {
        const bool last = i == 4;
        // Altitude is stored as (metres + 500) * 5, so 120 m is 3100 and 50 m is 2750. Distance is
        // in centimetres and speed in millimetres per second. The two forms differ on purpose: 120
        // m and 6 m/s show that the enhanced one was read, 50 m and 5 m/s the plain one. The last
        // record leaves out the enhanced values and adds a native heart rate of 100 beside the
        // developer's 154.
        w.data(0,
               {fx::start + i, semicircles(55.75 + i * 0.0001), semicircles(37.62), 500u * i, 200u + i, 90u,
                (50u + 500u) * 5u, last ? Value() : Value((120u + 500u) * 5u), 5000u, last ? Value() : Value(6000u),
                -3, last ? Value(100u) : Value()},
               {{Uint8, 150u + i}});
    }
    w.data(2, {fx::start + 4, 0u, 4u}); // stop_all
    w.define(3, 19, {{253, 4, Uint32}, {2, 4, Uint32}, {7, 4, Uint32}, {8, 4, Uint32}, {9, 4, Uint32},
                     {19, 2, Uint16}, {20, 2, Uint16}, {15, 1, Uint8}, {21, 2, Uint16}});
    // A lap: times in milliseconds and distance in centimetres, so 4000, 3500 and 2000 stand for 4
    // s, 3.5 s and 20 m. Then average and highest power, average heart rate and ascent.
    w.data(3, {fx::start + 4, fx::start, 4000u, 3500u, 2000u, 202u, 204u, 152u, 7u});
    w.define(4, 18, {{253, 4, Uint32}, {2, 4, Uint32}, {5, 1, Enum}, {7, 4, Uint32}, {8, 4, Uint32},
                     {9, 4, Uint32}, {11, 2, Uint16}, {20, 2, Uint16}, {21, 2, Uint16}, {22, 2, Uint16},
                     {23, 2, Uint16}, {34, 2, Uint16}, {48, 4, Uint32}, {59, 4, Uint32}, {57, 1, Sint8},
                     {14, 2, Uint16}, {124, 4, Uint32}});
    // The session repeats the lap's totals and adds its own: sport 2 is cycling, 3900 is 3.9 s of
    // moving time, and the average speed comes as 4000 in the plain field and 4500 in the enhanced
    // one. No highest heart rate is written.
    w.data(4, {fx::start + 4, fx::start, 2u, 4000u, 3500u, 2000u, 31u, 202u, 204u, 7u, 2u, 203u, 808u, 3900u, -3,
               4000u, 4500u});
    return w.file();
}

} // namespace

// Lets std::string be a column in the gzip tables, whose data holds arbitrary bytes.
Q_DECLARE_METATYPE(std::string)

class ActivityFormatsTest : public QObject {
    Q_OBJECT

private slots:
    // A timer event's type declared as a float32 is read as its value: a
    // value no event type has (past int's range, NaN, negative) is no event.
    void fitTimerEventTypeAsFloat_data()
    {
        QTest::addColumn<float>("type");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("running");
        QTest::newRow("start") << 0.0f << true << true;
        QTest::newRow("stop_all") << 4.0f << true << false;
        // Converting a float this large to int is undefined in C++, so the range has to be checked
        // before the conversion; the same goes for NaN.
        QTest::newRow("past int's range") << 2.75e12f << false << false;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << false << false;
        QTest::newRow("negative") << -1.0f << false << false;
    }

    void fitTimerEventTypeAsFloat()
    {
        QFETCH(float, type);
        QFETCH(bool, recorded);
        QFETCH(bool, running);
        using namespace kestrowan::fit;
        FitWriter w;
        fx::writeFileId(w);
        defineRecord(w);
        // The event type is declared as a four-byte float instead of the usual one-byte enum.
        w.define(2, 21, {{253, 4, Uint32}, {0, 1, Enum}, {1, 4, Float32}});
        for (unsigned i = 0; i < 3; ++i) {
            writeRecord(w, {fx::start + i, 55.75 + i * 0.0001, 37.62, i * 10.0, 200});
            // The event comes after the second record and with its time, hence the expected
            // TimerEvent at second 1. It is written as the raw bits of the float.
            if (i == 1)
                w.data(2, {fx::start + i, 0u, bitsOf(type)});
        }
        const Outcome o = parse("events.fit", w.file());
        VERIFY_SUMMARY(o);
        // An unusable type must leave no event at all, not one that counts as a stop.
        const std::vector<TimerEvent> expected =
            recorded ? std::vector<TimerEvent>{{1, running}} : std::vector<TimerEvent>{};
        QVERIFY(o.summary->ride->timerEvents == expected);
    }

    // Follows each value of fullFitRide() to its place in the ride. Numbers that look odd here,
    // such as the last altitude or heart rate, are explained by the last record written there.
    void fitChannelsSessionLapsAndTimer()
    {
        const Outcome o = parse("ride.fit", fullFitRide());
        VERIFY_SUMMARY(o);
        const Ride &ride = *o.summary->ride;
        const RideRecords &r = ride.records;
        QCOMPARE(r.size(), std::size_t(5));
        // Seconds count from the first record, not from the FIT epoch.
        QCOMPARE(QList<double>(r.seconds.begin(), r.seconds.end()), (QList<double>{0, 1, 2, 3, 4}));
        QVERIFY(r.start);
        QCOMPARE(column(r.power), (QList<double>{200, 201, 202, 203, 204}));
        // The developer field gives 150 to 153. In the last record the native 100 wins over the
        // developer's 154.
        QCOMPARE(column(r.heartRate), (QList<double>{150, 151, 152, 153, 100}));
        QCOMPARE(column(r.cadence), (QList<double>{90, 90, 90, 90, 90}));
        // The last value falls back to the plain field, as that record has no valid enhanced
        // altitude; the speed below does the same.
        QCOMPARE(column(r.altitude), (QList<double>{120, 120, 120, 120, 50}));
        QCOMPARE(column(r.speed), (QList<double>{6, 6, 6, 6, 5}));
        QCOMPARE(column(r.temperature), (QList<double>{-3, -3, -3, -3, -3}));
        QCOMPARE(column(r.distance), (QList<double>{0, 5, 10, 15, 20}));
        QVERIFY(r.point.empty()); // every record is the point of its index
        // With the column empty, the index of the record is itself the index of the point.
        QCOMPARE(r.pointOf(3), 3);
        QCOMPARE(ride.timerEvents, (std::vector<TimerEvent>{{0, true}, {4, false}}));

        QCOMPARE(ride.laps.size(), std::size_t(1));
        const DeviceTotals &lap = ride.laps.front();
        // The lap's start is turned into seconds from the first record, the same scale as the
        // records' own times.
        QCOMPARE(lap.startSeconds, std::optional(0.0));
        QCOMPARE(lap.elapsedSeconds, std::optional(4.0));
        QCOMPARE(lap.timerSeconds, std::optional(3.5));
        QCOMPARE(lap.distanceMeters, std::optional(20.0));
        QCOMPARE(lap.avgPower, std::optional(202.0));
        QCOMPARE(lap.maxPower, std::optional(204.0));
        QCOMPARE(lap.avgHeartRate, std::optional(152.0));
        QCOMPARE(lap.ascentMeters, std::optional(7.0));

        QCOMPARE(ride.sessions.size(), std::size_t(1));
        const RideSession &session = ride.sessions.front();
        QCOMPARE(session.sport, std::string("cycling"));
        const DeviceTotals &d = session.device;
        QCOMPARE(d.elapsedSeconds, std::optional(4.0));
        QCOMPARE(d.timerSeconds, std::optional(3.5));
        QCOMPARE(d.movingSeconds, std::optional(3.9));
        QCOMPARE(d.distanceMeters, std::optional(20.0));
        QCOMPARE(d.calories, std::optional(31.0));
        QCOMPARE(d.ascentMeters, std::optional(7.0));
        QCOMPARE(d.descentMeters, std::optional(2.0));
        QCOMPARE(d.normalizedPower, std::optional(203.0));
        QCOMPARE(d.workJoules, std::optional(808.0));
        QCOMPARE(d.avgTemperature, std::optional(-3.0));
        QCOMPARE(d.avgSpeed, std::optional(4.5)); // the enhanced field wins
        // A total that the device did not write stays empty instead of becoming zero.
        QCOMPARE(d.maxHeartRate, std::optional<double>());

        // The figures use the timer: 4 s between the start and the stop.
        ActivitySummary summary = *o.summary;
        addFigures(summary);
        // Each source has its own number: 4.0 from the timer events, 3.9 for the session's moving
        // time, 3.5 for its timer time. The result therefore shows which one was used.
        QCOMPARE(summary.figures->movingSeconds, std::optional(4.0));
        QCOMPARE(int(summary.figures->movingSource), int(MovingSource::Timer));
        QCOMPARE(summary.figures->device, std::optional(d));
        // The four figures of the summary are as before.
        QCOMPARE(summary.powers->size(), std::size_t(5));
        QCOMPARE(summary.distanceKm, std::optional(0.02));
    }

    void fitRecordsWithoutChannels()
    {
        // Only the columns a file has are made.
        const Outcome o = parse("ride.fit", fx::ride());
        VERIFY_SUMMARY(o);
        const RideRecords &r = o.summary->ride->records;
        QCOMPARE(r.size(), std::size_t(10));
        QCOMPARE(r.power.size(), std::size_t(10));
        QCOMPARE(r.distance.size(), std::size_t(10));
        // A channel that no record has is an empty column, not one of ten missing values, so code
        // that reads a column must check its size before it takes an index.
        QVERIFY(r.heartRate.empty() && r.cadence.empty() && r.speed.empty() && r.altitude.empty()
                && r.temperature.empty());
        QVERIFY(o.summary->ride->sessions.empty() && o.summary->ride->laps.empty());
    }

    void gpxElevationAndExtensions()
    {
        const Outcome o = parse("extensions.gpx", bytesOf(fixture(QStringLiteral("extensions.gpx"))));
        VERIFY_SUMMARY(o);
        const RideRecords &r = o.summary->ride->records;
        QCOMPARE(r.size(), std::size_t(4));
        QCOMPARE(QList<double>(r.seconds.begin(), r.seconds.end()), (QList<double>{0, 1, 2, 3}));
        // Columns are as long as the record list, with gaps where a point has no value. 101.5 is
        // exact as a float, so it compares equal.
        QCOMPARE(column(r.altitude), (QList<double>{100, 101.5, -1, -1}));
        // The first value below a point counts.
        QCOMPARE(column(r.heartRate), (QList<double>{120, 125, 130, -1}));
        QCOMPARE(column(r.cadence), (QList<double>{80, 85, 90, -1}));
        QCOMPARE(column(r.temperature), (QList<double>{21.5, -1, 19, -1}));
        QCOMPARE(column(r.speed), (QList<double>{-1, 5.5, -1, -1}));
        QCOMPARE(column(r.power), (QList<double>{-1, -1, 250, -1}));
        // Distance along the points where the file gives none.
        QCOMPARE(r.distance.front(), 0.0f);
        // A tolerance is needed because this distance is computed from coordinates and stored as a
        // float.
        QVERIFY(std::fabs(r.distance.back() - 33.36f) < 0.01f);
        // The power column has four places, three of them missing; the summary's list holds only
        // the real value.
        QCOMPARE(o.summary->powers->size(), std::size_t(1));
    }

    void tcxDocument()
    {
        const Outcome o = parse("ride.tcx", bytesOf(fixture(QStringLiteral("ride.tcx"))));
        VERIFY_SUMMARY(o);
        const ActivitySummary &s = *o.summary;
        // Trackpoints without a position are records but no points.
        QCOMPARE(s.points->size(), std::size_t(3));
        QCOMPARE(QList<double>(s.powers->begin(), s.powers->end()), (QList<double>{200, 220, 300}));
        QCOMPARE(s.elapsed, std::optional(std::chrono::microseconds(3'000'000)));
        QCOMPARE(s.distanceKm, std::optional(0.03));
        const Ride &ride = *s.ride;
        const RideRecords &r = ride.records;
        QCOMPARE(r.size(), std::size_t(4));
        // The third record has no position and gets -1, so the fourth is point 2, not 3. Here the
        // column is needed, unlike in a ride where records and points match one to one.
        QCOMPARE(std::vector<std::int32_t>(r.point), (std::vector<std::int32_t>{0, 1, -1, 2}));
        QCOMPARE(column(r.heartRate), (QList<double>{118, 120, 124, -1}));
        QCOMPARE(column(r.cadence), (QList<double>{80, 82, -1, -1}));
        QCOMPARE(column(r.altitude), (QList<double>{100, 104, -1, -1}));
        QCOMPARE(column(r.speed), (QList<double>{10, 10, -1, -1}));
        // The record without a position still has its distance.
        QCOMPARE(column(r.distance), (QList<double>{0, 10, 20, 30}));
        QCOMPARE(column(r.power), (QList<double>{200, 220, -1, 300}));

        QCOMPARE(ride.laps.size(), std::size_t(2));
        QCOMPARE(ride.laps[1].startSeconds, std::optional(3.0));
        QCOMPARE(ride.laps[1].timerSeconds, std::optional(1.0));
        QCOMPARE(ride.laps[1].distanceMeters, std::optional(10.0));
        QCOMPARE(ride.laps[1].calories, std::optional(3.0));
        QCOMPARE(ride.laps[1].avgHeartRate, std::optional(130.0));
        QCOMPARE(ride.laps[1].maxHeartRate, std::optional(131.0));
        // One session, the totals of its laps.
        QCOMPARE(ride.sessions.size(), std::size_t(1));
        QCOMPARE(ride.sessions[0].sport, std::string("cycling"));
        // Times, distances and calories are summed over the laps: the second brings 1.0 s, 10 m
        // and 3 kcal, which leaves 2.5 s, 20 m and 7 kcal for the first. The highest heart rate is
        // the larger of the laps' values, not their sum.
        QCOMPARE(ride.sessions[0].device.timerSeconds, std::optional(3.5));
        QCOMPARE(ride.sessions[0].device.distanceMeters, std::optional(30.0));
        QCOMPARE(ride.sessions[0].device.calories, std::optional(10.0));
        QCOMPARE(ride.sessions[0].device.maxHeartRate, std::optional(131.0));
    }

    void tcxErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("root is not TrainingCenterDatabase") << "gpx-root.tcx" << "Это не TCX-файл.";
        QTest::newRow("no trackpoints") << "no-trackpoints.tcx" << "В TCX нет точек трека.";
        // The text includes line and column, so an edit to the fixture file that moves the fault
        // breaks this row.
        QTest::newRow("not well-formed")
            << "not-well-formed.tcx"
            << "Ошибка XML в строке 4, столбце 32: закрывающий тег не соответствует открывающему.";
        QTest::newRow("not UTF-8")
            << "bad-utf8.tcx"
            << "Ошибка кодировки UTF-8 в строке 2, столбце 69: недопустимая последовательность байтов (0xE9).";
    }
    void tcxErrors()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const Outcome o = parse(file.toStdString(), bytesOf(fixture(file)));
        VERIFY_FORMAT_ERROR(o, message.toUtf8().constData());
    }

    // Each row gives the same document plain and packed. The names also cover the format suffix in
    // capitals, which must be recognised below the gzip suffix.
    void gzipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("plain");
        QTest::addColumn<std::string>("packed");

        const auto fit = fx::ride();
        const std::string fitBytes(fit.begin(), fit.end());
        const std::string gpx = bytesOf(fixture(QStringLiteral("segments.gpx")));
        const std::string tcx = bytesOf(fixture(QStringLiteral("ride.tcx")));
        QTest::newRow("fit.gz") << "ride.fit.gz" << fitBytes << gzip(fitBytes);
        QTest::newRow("GPX.GZ") << "ride.GPX.GZ" << gpx << gzip(gpx);
        QTest::newRow("tcx.gz") << "ride.tcx.gz" << tcx << gzip(tcx);
        // Level 0 wraps the data in stored blocks, so the gzip layer is tested without any
        // compression.
        QTest::newRow("stored, not compressed") << "ride.gpx.gz" << gpx << gzip(gpx, 0);
        const std::size_t half = tcx.size() / 2;
        // Gzip allows members one after another, and their contents are joined. The cut falls
        // inside the XML, so neither half would parse alone: a reader that stopped after the first
        // member would fail here.
        QTest::newRow("two members back to back")
            << "ride.tcx.gz" << tcx << gzip(tcx.substr(0, half)) + gzip(tcx.substr(half));
    }
    void gzipped()
    {
        QFETCH(QString, name);
        QFETCH(std::string, plain);
        QFETCH(std::string, packed);
        const Outcome unpacked = parse(name.toStdString(), packed);
        VERIFY_SUMMARY(unpacked);
        // Drops the three characters of ".gz", so "ride.GPX.GZ" is parsed as "ride.GPX". The two
        // results must then agree in everything but the name.
        const Outcome direct = parse(name.chopped(3).toStdString(), plain);
        VERIFY_SUMMARY(direct);
        QCOMPARE(*unpacked.summary->points, *direct.summary->points);
        QCOMPARE(*unpacked.summary->powers, *direct.summary->powers);
        QCOMPARE(unpacked.summary->elapsed, direct.summary->elapsed);
        QCOMPARE(unpacked.summary->distanceKm, direct.summary->distanceKm);
        QCOMPARE(column(unpacked.summary->ride->records.seconds), column(direct.summary->ride->records.seconds));
        // The summary keeps the name of the packed file, suffix included.
        QCOMPARE(unpacked.summary->name, name.toStdString());
    }

    void gzipRefused_data()
    {
        QTest::addColumn<std::string>("packed");
        QTest::addColumn<bool>("tooLarge"); // else: a damaged stream

        // 2 MB of zeros pack a thousand times: a bomb, far within 32 MB.
        QTest::newRow("more than 100 times its size") << gzip(std::string(2'000'000, '\0')) << true;
        // Four letters at random pack about four times: over 32 MiB unpacked
        // from 9 MB.
        std::string letters(maxActivityFileSize + 1, 'a');
        // A fixed seed gives the same letters in every run.
        std::uint32_t x = 12345;
        for (char &c : letters) {
            // Unsigned overflow wraps modulo 2^32, which the generator relies on.
            x = x * 1103515245u + 12345u;
            // Bits 16 and 17 choose the letter. The lowest two bits of such a generator repeat
            // every four steps, and the text would pack far too well. Random letters cost about
            // two bits each, so the ratio stays near four and only the size limit can refuse this
            // row, not the ratio.
            c = "acgt"[(x >> 16) & 3];
        }
        // The lowest compressing level keeps the packing of 32 MiB quick.
        QTest::newRow("over 32 MiB unpacked") << gzip(letters, 1) << true;
        const std::string gpx = gzip(bytesOf(fixture(QStringLiteral("segments.gpx"))));
        QTest::newRow("cut short") << gpx.substr(0, gpx.size() / 2) << false;
        // The trailer is a four-byte CRC followed by a four-byte length. This cut takes only the
        // length, so the packed data and its CRC are complete and the reader still has to refuse
        // the file.
        QTest::newRow("without its trailer") << gpx.substr(0, gpx.size() - 4) << false;
        std::string damaged = gpx;
        // Exclusive or with a value other than zero changes the byte whatever it was.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
        QTest::newRow("a byte damaged") << damaged << false;
        // Differs from the row with two members in gzipped_data(): what follows the stream does
        // not begin with a gzip header, so it is an error rather than more data.
        QTest::newRow("bytes after the stream") << gpx + "garbage" << false;
        QTest::newRow("not gzip at all") << std::string("<gpx></gpx>") << false;
    }
    void gzipRefused()
    {
        QFETCH(std::string, packed);
        QFETCH(bool, tooLarge);
        const Outcome o = parse("ride.gpx.gz", packed);
        // Both macros stand as branches without braces, so each has to remain a single statement.
        if (tooLarge)
            VERIFY_FORMAT_ERROR(o, tooLargeText);
        else
            VERIFY_OTHER_ERROR(o);
    }
};

// No application object is created, so reading the fixtures and parsing must work without one.
QTEST_APPLESS_MAIN(ActivityFormatsTest)
#include "tst_activityformats.moc"
