// Reading FIT files: the decoder on small files written by the test encoder,
// and what parseActivity makes of their records.

#include "ActivityTestSupport.h"
#include "FitDecoder.h"
#include "support/FitFixtures.h"

#include <QtTest>

using namespace kestrowan;
using namespace kestrowan::testing;
namespace fx = kestrowan::fit::fixtures;
using Bytes = fx::Bytes;

// Each test builds a small FIT file in memory, passes it to parse() and checks the Outcome: either
// a summary with points, powers, elapsed time and distance, or an error of a given kind. The
// table-driven tests pair a _data() method, which fills the rows, with the method of the same
// name, which fetches them, so columns and QFETCH must agree in name and type. Refusals come in
// two kinds: format errors with an exact text, and other errors from the decoder. The metatype
// below is what lets a whole file be a column of such a table.
Q_DECLARE_METATYPE(fx::Bytes)

namespace {
// Stands for "no elapsed time" in the tables. A measured span is not negative, so -1 cannot be
// mistaken for one.
constexpr qint64 absent = -1;

// Whole seconds, cut towards zero, so 9.9 s would compare as 9. Use it only where the expected
// span is a whole number of seconds.
qint64 elapsedSeconds(const ActivitySummary &s)
{
    return s.elapsed ? qint64(std::chrono::duration_cast<std::chrono::seconds>(*s.elapsed).count()) : absent;
}
} // namespace

class ActivityFitTest : public QObject {
    Q_OBJECT

private slots:
    void crcMatchesTheProtocolsReference()
    {
        // The fast table CRC against the bit-by-bit one, over lengths that
        // cross its eight-byte steps, and continued from a running value.
        std::vector<std::uint8_t> data(1000);
        // The shifted term makes each group of eight bytes differ from a plain multiple of 37.
        // Without it the data would repeat every 256 bytes, and a CRC that mixed up equal blocks
        // could still pass.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
        // Empty input, then one below, at and one above one and two steps of eight, then long
        // inputs with and without a remainder.
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 999u, 1000u}) {
            const auto bytes = std::as_bytes(std::span(data.data(), n));
            QCOMPARE(fitCrc(bytes), fit::crc16(data.data(), n));
            // The CRC of the first half is the starting value for the second. With n = 17 that is
            // 8 bytes and then 9; with n = 1 the first part is empty and must leave the running
            // value alone.
            QCOMPARE(fitCrc(bytes.subspan(n / 2), fitCrc(bytes.first(n / 2))), fit::crc16(data.data(), n));
        }
    }

    void summaries_data()
    {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<double>>("powers");
        QTest::addColumn<qint64>("elapsedSeconds");
        QTest::addColumn<double>("distanceKm"); // -1: absent, -2: the length of the points

        // Shared by the rows that encode the same ride in different ways. Their expected figures
        // are equal on purpose: header size, header CRC, file size and byte order must not change
        // the result.
        const QList<double> ridePowers{200, 201, 202, 203, 204, 205, 206, 207, 208, 209};
        QTest::newRow("14-byte header") << fx::ride() << 10 << ridePowers << qint64(9) << 0.09;
        QTest::newRow("12-byte header") << fx::rideHeader12() << 10 << ridePowers << qint64(9) << 0.09;
        QTest::newRow("header CRC left 0") << fx::rideHeaderCrcZero() << 10 << ridePowers << qint64(9) << 0.09;
        QTest::newRow("2 MiB") << fx::largeRide() << 10 << ridePowers << qint64(9) << 0.09;
        QTest::newRow("big-endian definitions") << fx::rideBigEndian() << 10 << ridePowers << qint64(9) << 0.09;
        // A compressed timestamp holds only the low five bits of the time, so an offset smaller
        // than the one before means that 32 seconds have begun anew. Read without that carry, the
        // span would not be 6 s.
        QTest::newRow("compressed timestamps roll over")
            << fx::compressedTimestamps() << 3 << QList<double>{100, 110, 120} << qint64(6) << -2.0;
        // With no full timestamp to build on, the offsets give no time, yet the records still
        // count for their power.
        QTest::newRow("compressed timestamps before any full one")
            << fx::compressedWithoutReference() << 0 << QList<double>{150, 160} << absent << -1.0;
        // All four powers are kept, but the 4 s span comes only from the records that have a full
        // timestamp.
        QTest::newRow("compressed timestamps without reference, then full ones")
            << fx::compressedWithoutReference(true) << 0 << QList<double>{150, 160, 170, 180} << qint64(4) << -1.0;
        QTest::newRow("developer power when there is no native power")
            << fx::developerPower() << 4 << QList<double>{300, 310, 320, 250, 330} << qint64(5) << -2.0;
        QTest::newRow("developer descriptions of a NaN index or number describe nothing")
            << fx::developerDescriptionsOfNaN() << 0 << QList<double>{300} << absent << -1.0;
        // The files are merged into one activity. Five records cannot fill 3601 s at this pace:
        // the span runs from the first file into the second, the gap included.
        QTest::newRow("chained files") << fx::chained() << 5 << QList<double>{200, 200, 200, 210, 210}
                                       << qint64(3601) << 0.03;
        QTest::newRow("developer power only in the chained files that describe it")
            << fx::chainedDeveloperPower() << 0 << QList<double>{300, 500} << qint64(2) << -1.0;
        QTest::newRow("largest distance, not the last")
            << fx::distances() << 0 << QList<double>{} << qint64(2) << 1.0005;
        QTest::newRow("time, power and distance without positions")
            << fx::timeAndPower(true) << 0 << QList<double>{0, 100, 200, 300, 400} << qint64(8) << 0.02;
        QTest::newRow("time and power only")
            << fx::timeAndPower(false) << 0 << QList<double>{0, 100, 200, 300, 400} << qint64(8) << -1.0;
        // The expected length comes from the same function the distance is checked against
        // elsewhere: two points on the equator, 90° of longitude apart.
        QTest::newRow("positions only") << fx::positionsOnly() << 2 << QList<double>{} << absent
                                        << segmentDistance(std::vector<TrackPoint>{{0, 0, 0}, {0, 90, 0}});
        QTest::newRow("invalid values are absent")
            << fx::invalidValues() << 2 << QList<double>{50} << qint64(10) << 0.2;
        // 123.5 can only come from a floating-point field, so powers must not be rounded to whole
        // watts on the way.
        QTest::newRow("arrays and unusual base types")
            << fx::oddLayouts() << 2 << QList<double>{200, 201, 123.5} << qint64(2) << 1.0;
        // The limit itself is still accepted: 100000 stays in the list, and only larger values go.
        QTest::newRow("powers above 100,000 W are skipped")
            << fx::absurdPowers() << 0 << QList<double>{100000, 250} << qint64(3) << -1.0;
    }
    // Runs each row through the parser and checks the summary field by field. The markers -1 and
    // -2 in the distance column have to be resolved before the distance is compared.
    void summaries()
    {
        QFETCH(Bytes, file);
        QFETCH(int, points);
        QFETCH(QList<double>, powers);
        QFETCH(qint64, elapsedSeconds);
        QFETCH(double, distanceKm);

        const Outcome outcome = parse("ride.fit", file);
        VERIFY_SUMMARY(outcome);
        const ActivitySummary &s = *outcome.summary;
        QCOMPARE(s.name, std::string("ride.fit"));
        QCOMPARE(int(s.points->size()), points);
        // Not even chained files start a new segment: every point of a FIT activity is in segment
        // 0.
        for (const TrackPoint &p : *s.points)
            QCOMPARE(p.segment, std::int64_t(0));
        QCOMPARE(QList<double>(s.powers->begin(), s.powers->end()), powers);
        // The fetched local variable hides the helper of the same name, so the helper has to be
        // named through the global scope.
        QCOMPARE(::elapsedSeconds(s), elapsedSeconds);
        // Must come before the check of has_value() below, which takes any negative number as
        // "absent" and would misread -2.
        if (distanceKm == -2.0) // no distance fields: the length of the track
            distanceKm = segmentDistance(*s.points);
        QCOMPARE(s.distanceKm.has_value(), distanceKm >= 0);
        // An exact comparison, where QCOMPARE would let doubles differ slightly. Seventeen digits
        // in the message are enough to tell any two doubles apart.
        if (s.distanceKm)
            QVERIFY2(*s.distanceKm == distanceKm, qPrintable(QString::number(*s.distanceKm, 'g', 17)));
    }

    void positionsInDegrees()
    {
        const Outcome ride = parse("ride.fit", fx::ride());
        VERIFY_SUMMARY(ride);
        const TrackPoint first = ride.summary->points->front();
        // 180° is 2^31 semicircles, so one degree is 11930464.711... of them. 55.75° is stored as
        // the whole number 665123408 and comes back about 0.00000003° too large; the test expects
        // that rounded value, not 55.75 itself.
        QCOMPARE(first.latitude, std::llround(55.75 * 2147483648.0 / 180.0) / 11930464.711111112);
        QCOMPARE(first.longitude, std::llround(37.62 * 2147483648.0 / 180.0) / 11930464.711111112);

        // 2^30 semicircles is 90° exactly; one more is beyond the pole.
        const Outcome bounds = parse("bounds.fit", fx::positionBounds());
        VERIFY_SUMMARY(bounds);
        // The limits are inclusive: both poles and the longitude of -180° are valid positions. The
        // point that is left out does not split the track, as both others stay in segment 0.
        const std::vector<TrackPoint> expected{{90.0, -180.0, 0}, {-90.0, 0.0, 0}};
        QVERIFY(*bounds.summary->points == expected);
        QCOMPARE(elapsedSeconds(*bounds.summary), qint64(2));

        // Big-endian definitions give the very same values.
        const Outcome bigEndian = parse("ride.fit", fx::rideBigEndian());
        VERIFY_SUMMARY(bigEndian);
        QVERIFY(*bigEndian.summary->points == *ride.summary->points);
    }

    void timestampsAreUtcFromTheFitEpoch()
    {
        // One record at the FIT epoch plus one second, one at 2024-05-01
        // 08:00 UTC: the span is the Unix difference.
        fit::FitWriter w;
        // Field 253 is the timestamp and the only field here, so this also shows that records with
        // nothing but a time are enough for a summary.
        w.define(0, fit::msg::record, {{253, 4, fit::Uint32}});
        w.data(0, {1u});
        w.data(0, {fx::start});
        const Outcome outcome = parse("t.fit", w.file());
        VERIFY_SUMMARY(outcome);
        // The elapsed time counts microseconds. 631065600 is the Unix time of the FIT epoch, so
        // the span is 1714550400 - 631065600 - 1 = 1083484799 s, times a million.
        QCOMPARE(qint64(outcome.summary->elapsed->count()), (fx::startUnix - 631065600 - 1) * 1000000);
    }

    // One row per numeric base type: the bit pattern that means "no value", a valid pattern, and
    // the watts that the valid one must give. The valid values all stay below the 100,000 W limit,
    // which would otherwise drop them.
    void invalidValueOfEveryBaseType_data()
    {
        QTest::addColumn<int>("baseType");
        QTest::addColumn<quint64>("invalid");
        QTest::addColumn<quint64>("valid");
        QTest::addColumn<double>("watts");

        QTest::newRow("enum") << int(fit::Enum) << quint64(0xFF) << quint64(7) << 7.0;
        QTest::newRow("sint8") << int(fit::Sint8) << quint64(0x7F) << quint64(100) << 100.0;
        QTest::newRow("uint8") << int(fit::Uint8) << quint64(0xFF) << quint64(254) << 254.0;
        QTest::newRow("sint16") << int(fit::Sint16) << quint64(0x7FFF) << quint64(300) << 300.0;
        QTest::newRow("uint16") << int(fit::Uint16) << quint64(0xFFFF) << quint64(65534) << 65534.0;
        QTest::newRow("sint32") << int(fit::Sint32) << quint64(0x7FFFFFFF) << quint64(400) << 400.0;
        QTest::newRow("uint32") << int(fit::Uint32) << quint64(0xFFFFFFFF) << quint64(500) << 500.0;
        // Floating-point values travel as their raw bits. The invalid pattern, all ones, is a NaN;
        // the fractions .25 and .125 are exact in binary, so the result can be compared exactly.
        QTest::newRow("float32") << int(fit::Float32) << quint64(0xFFFFFFFF) << quint64(fit::bitsOf(250.25f)) << 250.25;
        QTest::newRow("float64") << int(fit::Float64) << ~quint64(0) << quint64(fit::bitsOf(250.125)) << 250.125;
        // The "z" types turn the rule round: zero means no value, and all ones, invalid for the
        // plain type, is an ordinary number.
        QTest::newRow("uint8z") << int(fit::Uint8z) << quint64(0) << quint64(0xFF) << 255.0;
        QTest::newRow("uint16z") << int(fit::Uint16z) << quint64(0) << quint64(0xFFFF) << 65535.0;
        QTest::newRow("uint32z") << int(fit::Uint32z) << quint64(0) << quint64(600) << 600.0;
        QTest::newRow("sint64") << int(fit::Sint64) << quint64(0x7FFFFFFFFFFFFFFF) << quint64(700) << 700.0;
        QTest::newRow("uint64") << int(fit::Uint64) << ~quint64(0) << quint64(800) << 800.0;
        QTest::newRow("uint64z") << int(fit::Uint64z) << quint64(0) << quint64(900) << 900.0;
    }
    void invalidValueOfEveryBaseType()
    {
        QFETCH(int, baseType);
        QFETCH(quint64, invalid);
        QFETCH(quint64, valid);
        QFETCH(double, watts);
        for (bool bigEndian : {false, true}) {
            fit::FitWriter w;
            const auto type = static_cast<std::uint8_t>(baseType);
            // Field 7 is the power, declared here with the base type under test and the size that
            // goes with it.
            w.define(0, fit::msg::record, {{253, 4, fit::Uint32}, {7, fit::elementSize(type), type}}, {}, bigEndian);
            // The invalid value goes first. If it were read as a number or as zero, the list would
            // hold two powers instead of one.
            w.data(0, {fx::start, fit::Value(std::uint64_t(invalid))});
            w.data(0, {fx::start + 1, fit::Value(std::uint64_t(valid))});
            const Outcome outcome = parse("types.fit", w.file());
            VERIFY_SUMMARY(outcome);
            QCOMPARE(QList<double>(outcome.summary->powers->begin(), outcome.summary->powers->end()),
                     QList<double>{watts});
        }
    }

    void valuesWithoutANumber()
    {
        // Strings, byte arrays and fields whose size is not a whole number of
        // elements give no value, and do not upset the fields after them.
        fit::FitWriter w;
        // The power is a string and the latitude has three bytes for a four-byte type. The
        // longitude is valid, but without a latitude it makes no point. The timestamp comes last,
        // so a field skipped by the wrong number of bytes would spoil the 4 s span.
        w.define(0, fit::msg::record,
                 {{7, 4, fit::String}, {0, 3, fit::Sint32}, {1, 4, fit::Sint32}, {253, 4, fit::Uint32}});
        w.data(0, {0x30303130u, fit::semicircles(1.0), fit::semicircles(2.0), fx::start});
        w.data(0, {0x30303130u, fit::semicircles(1.0), fit::semicircles(2.0), fx::start + 4});
        const Outcome outcome = parse("odd.fit", w.file());
        VERIFY_SUMMARY(outcome);
        QVERIFY(outcome.summary->points->empty());
        QVERIFY(outcome.summary->powers->empty());
        QCOMPARE(elapsedSeconds(*outcome.summary), qint64(4));
    }

    // Valid FIT files whose contents are not an activity. Distance by itself does not count as
    // one, whereas a time by itself does, as timestampsAreUtcFromTheFitEpoch() shows.
    void noActivity_data()
    {
        QTest::addColumn<Bytes>("file");
        QTest::newRow("heart rate and cadence only") << fx::heartRateAndCadence();
        QTest::newRow("distance values alone") << fx::distanceOnly();
        QTest::newRow("no record messages") << fx::noRecords();
    }
    void noActivity()
    {
        QFETCH(Bytes, file);
        VERIFY_FORMAT_ERROR(parse("x.fit", file), "В FIT нет записей активности.");
    }

    void notFit_data()
    {
        QTest::addColumn<Bytes>("file");
        Bytes thirteen = fx::ride();
        // One byte short of the 14-byte header.
        thirteen.resize(13);
        Bytes lowerCaseSignature = fx::ride();
        // Only the header is kept, and its signature in bytes 8 to 11 is changed from ".FIT" to
        // ".fit". The same 14 bytes with the right signature are a decoder failure in
        // decoderFailures_data(), so the signature decides which error is given.
        lowerCaseSignature.resize(14);
        lowerCaseSignature[9] = 'f';
        lowerCaseSignature[10] = 'i';
        lowerCaseSignature[11] = 't';
        Bytes gpxText(100, ' ');
        QTest::newRow("13 bytes") << thirteen;
        QTest::newRow(".fit in lower case") << lowerCaseSignature;
        QTest::newRow("text") << gpxText;
    }
    void notFit()
    {
        QFETCH(Bytes, file);
        VERIFY_FORMAT_ERROR(parse("x.fit", file), "Это не FIT-файл.");
    }

    // Files that carry the FIT signature but cannot be decoded. They must give the other kind of
    // error, not the "not a FIT file" text of notFit().
    void decoderFailures_data()
    {
        QTest::addColumn<Bytes>("file");
        Bytes headerOnly = fx::ride();
        headerOnly.resize(14);
        QTest::newRow("header without its data") << headerOnly;
        QTest::newRow("truncated") << fx::truncated();
        QTest::newRow("wrong file CRC") << fx::wrongFileCrc();
        QTest::newRow("wrong header CRC") << fx::wrongHeaderCrc();
        // The argument counts bytes from the end. The file CRC takes the last two, so 1 changes
        // the CRC itself and 3 the last byte of the data it covers.
        QTest::newRow("wrong file CRC, 2 MiB") << fx::largeRideChanged(1);
        QTest::newRow("last byte of data changed, 2 MiB") << fx::largeRideChanged(3);
        QTest::newRow("undefined local message type") << fx::undefinedLocalType();
        QTest::newRow("message past the end of the data") << fx::messagePastData();
        QTest::newRow("unknown byte order") << fx::unknownByteOrder();
        QTest::newRow("bytes after the last file") << fx::trailingBytes();
        QTest::newRow("16-byte header") << fx::header16();
        // A sound first file does not save the activity: damage in a later one refuses the whole.
        QTest::newRow("corrupt second header") << fx::corruptSecondHeader();
    }
    void decoderFailures()
    {
        QFETCH(Bytes, file);
        const Outcome outcome = parse("x.fit", file);
        VERIFY_OTHER_ERROR(outcome);
    }

    void everyPrefixOfAFileFailsCleanly()
    {
        // Cut anywhere, a file is refused, never read in part.
        const Bytes whole = fx::developerPower();
        // Starts at 14, where the header is complete; shorter input is the business of notFit().
        // The full length is left out, since that file is valid.
        for (std::size_t n = 14; n < whole.size(); ++n) {
            const Outcome outcome = parse("cut.fit", Bytes(whole.begin(), whole.begin() + n));
            // Only the lack of a summary is checked, because the error may differ with the place
            // of the cut. The message gives the length that failed.
            QVERIFY2(!outcome.summary, qPrintable(QString::number(n)));
        }
    }
};

// Creates no application object, so nothing in these tests may depend on one or on an event loop.
QTEST_APPLESS_MAIN(ActivityFitTest)
#include "tst_activityfit.moc"
