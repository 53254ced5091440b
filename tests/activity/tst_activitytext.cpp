// The readers of values inside GPX: the date-time grammar of "time" elements
// and the decimal numbers of positions and powers.

#include "DateTime.h"
#include "DecimalText.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace kestrowan;
using namespace std::chrono;

namespace {
// Microseconds since 1970 of a UTC date and time.
qint64 utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, qint64 micro = 0)
{
    // The variable day is already in scope within its own initializer, so the chrono type needs
    // its full name here.
    const auto day = sys_days(year_month_day(year(y), month(mo), std::chrono::day(d)));
    // The LL suffix moves the sum to 64 bits before the large factor is applied: 8:30:15 is 30615
    // seconds, or 30615000000 microseconds, too much for a 32-bit int.
    return duration_cast<microseconds>(day.time_since_epoch()).count()
        + ((h * 60LL + mi) * 60 + s) * 1000000 + micro;
}
// Marks rows whose text must not parse. A small negative number would not do, since times before
// 1970 are negative too; this one lies far below the earliest instant the reader accepts.
constexpr qint64 refused = std::numeric_limits<qint64>::min();
} // namespace

// The tables hold ordinary strings, and the tests turn each into UTF-8 and pass a std::string_view
// of it to the reader. Date rows state the expected instant in microseconds, worked out by utc()
// independently of the reader. The time zone is process-wide state shared by all the tests: it is
// set once at the start, and a test that changes it has to put it back.
class ActivityTextTest : public QObject {
    Q_OBJECT

private slots:
    // QTestLib calls this slot once, before the first test. In the TZ notation the sign is
    // reversed, so MSK-3 means three hours ahead of UTC.
    void initTestCase()
    {
        // Local times are read by the C library's rules: fix them at UTC+3
        // without daylight saving time, so the expected instants hold anywhere.
        qputenv("TZ", "MSK-3");
        // Makes the C library take up the changed variable; setting TZ alone does not guarantee
        // that for every local time function.
        tzset();
    }

    void dateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("microseconds");

        QTest::newRow("UTC") << "2024-05-01T08:30:15Z" << utc(2024, 5, 1, 8, 30, 15);
        // The offset is subtracted to reach UTC, so 08:30 at +03:00 is 05:30. The fraction .250 is
        // scaled by its digit count to 250000 microseconds.
        QTest::newRow("offset with fraction") << "2024-05-01T08:30:15.250+03:00" << utc(2024, 5, 1, 5, 30, 15, 250000);
        // The minus sign must be kept apart from the hours, because -00 read as a number is just
        // 0. Subtracting minus 30 minutes turns 08:00 into 08:30.
        QTest::newRow("negative half-hour offset") << "2024-05-01T08:00:00-00:30" << utc(2024, 5, 1, 8, 30);
        QTest::newRow("offset without colon") << "2024-05-01T08:00:00+0300" << utc(2024, 5, 1, 5);
        QTest::newRow("offset hours only") << "2024-05-01T08:00:00+03" << utc(2024, 5, 1, 5);
        QTest::newRow("space before zone") << "2024-05-01T08:00:40 +0000" << utc(2024, 5, 1, 8, 0, 40);
        QTest::newRow("space before Z") << "2024-05-01T08:00:00 Z" << utc(2024, 5, 1, 8);
        QTest::newRow("lower-case z") << "2024-05-01 08:00:30z" << utc(2024, 5, 1, 8, 0, 30);
        QTest::newRow("basic format") << "20240501T080020Z" << utc(2024, 5, 1, 8, 0, 20);
        QTest::newRow("basic format with fraction") << "20240501T080020.5Z" << utc(2024, 5, 1, 8, 0, 20, 500000);
        QTest::newRow("comma fraction") << "2024-05-01T08:00:50,5Z" << utc(2024, 5, 1, 8, 0, 50, 500000);
        // The seventh digit is dropped, not rounded: rounding would give 123457.
        QTest::newRow("fraction cut to microseconds") << "2024-05-01T08:01:00.1234567Z"
                                                      << utc(2024, 5, 1, 8, 1, 0, 123456);
        QTest::newRow("hours and minutes") << "2024-05-01T08:30Z" << utc(2024, 5, 1, 8, 30);
        QTest::newRow("hours only") << "2024-05-01T08Z" << utc(2024, 5, 1, 8);
        QTest::newRow("six-digit signed year") << "+002024-05-01T08:02:00Z" << utc(2024, 5, 1, 8, 2);
        // The fraction moves forward in time even when the count is negative: -1 second plus 0.5
        // is -500000 microseconds.
        QTest::newRow("before 1970") << "1969-12-31T23:59:59.5Z" << qint64(-500000);
        QTest::newRow("24:00 is the next midnight") << "2024-02-29T24:00:00Z" << utc(2024, 3, 1);
        // Days past the end of a month are not refused but carried on. February 2024 has 29 days,
        // so the 30th becomes 1 March.
        QTest::newRow("30 February carries into March") << "2024-02-30T00:00:00Z" << utc(2024, 3, 1);
        QTest::newRow("month 13 carries into the next year") << "2024-13-01T00:00:00Z" << utc(2025, 1, 1);
        QTest::newRow("second 60 carries into the next minute") << "2024-05-01T08:00:60Z" << utc(2024, 5, 1, 8, 1);
        // Without a zone the text is local time, here UTC+3, so 08:00 becomes 05:00 UTC. A date
        // alone means local midnight, which is 21:00 UTC on the day before.
        QTest::newRow("local time") << "2024-05-01T08:00:00" << utc(2024, 5, 1, 5);
        QTest::newRow("local date only") << "2024-05-01" << utc(2024, 4, 30, 21);
        QTest::newRow("local with space separator") << "2024-05-01 08:00" << utc(2024, 5, 1, 5);

        // The whole text has to match the grammar. Surrounding white space is refused, although
        // parseDecimal accepts it around numbers.
        QTest::newRow("leading space") << " 2024-05-01T08:00:00Z" << refused;
        QTest::newRow("trailing space") << "2024-05-01T08:00:00Z " << refused;
        QTest::newRow("trailing newline") << "2024-05-01T08:00:00Z\n" << refused;
        QTest::newRow("day first") << "01.05.2024 08:30" << refused;
        // Only the zone letter may be lower case; the separator between date and time may not.
        QTest::newRow("lower-case t") << "2024-05-01t08:00:00Z" << refused;
        QTest::newRow("zone without time") << "2024-05-01Z" << refused;
        QTest::newRow("one-digit zone hours") << "2024-05-01T08:00:00+3" << refused;
        QTest::newRow("zone minutes of one digit") << "2024-05-01T08:00:00+03:0" << refused;
        QTest::newRow("three-digit year") << "202-05-01" << refused;
        QTest::newRow("seven-digit year") << "0002024-05-01" << refused;
        QTest::newRow("one-digit month") << "2024-5-01" << refused;
        QTest::newRow("fraction without digits") << "2024-05-01T08:00:00.Z" << refused;
        QTest::newRow("fraction without seconds") << "2024-05-01T08:00.5Z" << refused;
        // These are digits in Unicode but take several bytes each in UTF-8; only the ASCII digits
        // count.
        QTest::newRow("fullwidth digits") << "２０２４-05-01T08:00:00Z" << refused;
        QTest::newRow("empty") << "" << refused;
        // About 365 million days after 1970, which in microseconds overflows 64 bits, so the
        // arithmetic itself must be guarded.
        QTest::newRow("beyond the representable range") << "999999-01-01T00:00:00Z" << refused;
        // Further than 50,000,000 days from 1970: two such instants would be
        // further apart than a duration can hold.
        QTest::newRow("year 200000") << "+200000-01-01T00:00:00Z" << refused;
        // Such an instant would still fit 64 bits by itself, at about 6.4e18 of 9.2e18
        // microseconds. The limit is there to keep differences representable, and the next row
        // requires it of local times as well.
        QTest::newRow("year -200000") << "-200000-01-01T00:00:00Z" << refused;
        QTest::newRow("local year -200000") << "-200000-01-01T00:00:00" << refused;
        QTest::newRow("odd digit after minutes") << "2024-05-01T08:001Z" << refused;
    }
    void dateTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, microseconds);
        // The string_view does not own its bytes, so this array has to stay alive for the call.
        const QByteArray utf8 = text.toUtf8();
        const std::optional<Instant> instant = parseDateTime(std::string_view(utf8.constData(), utf8.size()));
        QCOMPARE(instant.has_value(), microseconds != refused);
        if (instant)
            QCOMPARE(qint64(instant->time_since_epoch().count()), microseconds);
    }

    // The zones are written as POSIX rules, such as M3.5.0 for the last Sunday of March, so the
    // results do not depend on an installed zone database. A change happens at 02:00 unless a time
    // follows the slash. In the first row 01:59:59 is 00:59:59 UTC and 03:00:00 is 01:00:00 UTC,
    // one second later.
    void localTimesAcrossOffsetChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qint64>>("microseconds");

        // Read one after another by one reader, so that later texts meet the
        // offsets it has kept from earlier ones.
        QTest::newRow("summer time on the hour")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3")
            << QStringList{"2024-03-31T00:30:00", "2024-03-31T01:59:59", "2024-03-31T03:00:00",
                           "2024-03-31T04:15:00", "2024-03-31T05:00:00", "2024-03-31T01:15:00",
                           "2024-10-27T01:30:00", "2024-10-27T03:30:00", "2024-10-27T06:00:00",
                           "2024-10-26T23:00:00"}
            << QList<qint64>{utc(2024, 3, 30, 23, 30), utc(2024, 3, 31, 0, 59, 59), utc(2024, 3, 31, 1),
                             utc(2024, 3, 31, 2, 15), utc(2024, 3, 31, 3), utc(2024, 3, 31, 0, 15),
                             utc(2024, 10, 26, 23, 30), utc(2024, 10, 27, 2, 30), utc(2024, 10, 27, 5),
                             utc(2024, 10, 26, 21)};
        // The offset changes at 02:30, so one kept for a whole clock hour would be wrong for part
        // of it. In October the clock goes back from 03:15 to 02:15 and 02:50 occurs twice; the
        // first, summer pass is expected, 00:50 UTC, even though 03:40 was just read with the
        // winter offset.
        QTest::newRow("changes inside an hour")
            << QByteArray("XST-1XDT,M3.5.0/2:30,M10.5.0/3:15")
            << QStringList{"2024-03-31T12:00:00", "2024-03-31T02:15:00", "2024-03-31T03:45:00",
                           "2024-03-31T01:50:00", "2024-10-27T03:40:00", "2024-10-27T02:50:00",
                           "2024-10-27T00:10:00"}
            << QList<qint64>{utc(2024, 3, 31, 10), utc(2024, 3, 31, 1, 15), utc(2024, 3, 31, 1, 45),
                             utc(2024, 3, 31, 0, 50), utc(2024, 10, 27, 2, 40), utc(2024, 10, 27, 0, 50),
                             utc(2024, 10, 26, 22, 10)};
        // Summer time here runs from October to April and adds only half an hour. 01:00 is still
        // at +11 and gives 14:00 UTC, while 02:00 is at +10:30 and gives 15:30, so 90 real minutes
        // lie between them.
        QTest::newRow("half-hour change")
            << QByteArray("LHST-10:30LHDT-11,M10.1.0,M4.1.0")
            << QStringList{"2024-04-07T12:00:00", "2024-04-07T01:00:00", "2024-04-07T02:00:00",
                           "2024-04-07T02:59:00", "2024-04-06T20:00:00"}
            << QList<qint64>{utc(2024, 4, 7, 1, 30), utc(2024, 4, 6, 14), utc(2024, 4, 6, 15, 30),
                             utc(2024, 4, 6, 16, 29), utc(2024, 4, 6, 9)};
    }
    void localTimesAcrossOffsetChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, microseconds);
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        // The check macros return from the function on failure, so only a scope guard restores the
        // zone on every way out. Otherwise later rows and tests would run in the wrong zone.
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", previous);
            tzset();
        });
        // Each row gets a fresh reader, made after the zone is set, so no offset kept from another
        // zone can reach it.
        DateTimeReader reader;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QByteArray utf8 = texts[i].toUtf8();
            const std::optional<Instant> instant = reader.read(std::string_view(utf8.constData(), utf8.size()));
            QVERIFY2(instant, qPrintable(texts[i]));
            // Both lists are indexed together, so every text in a row needs its expected instant
            // at the same position.
            QCOMPARE(qint64(instant->time_since_epoch().count()), microseconds[i]);
        }
    }

    void decimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");

        QTest::newRow("integer") << "250" << true << 250.0;
        QTest::newRow("spaces around") << " 250 " << true << 250.0;
        QTest::newRow("tab and newline around") << "\t7.25\n" << true << 7.25;
        // The literal is split because a hexadecimal escape takes in all hex digits that follow:
        // joined up, \xa0 would swallow the 4 of 45.5. The bytes are the UTF-8 forms of U+00A0 and
        // U+3000.
        QTest::newRow("no-break space around") << "\xc2\xa0" "45.5" "\xe3\x80\x80" << true << 45.5;
        QTest::newRow("exponent") << "1.5e2" << true << 150.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "+7." << true << 7.0;
        QTest::newRow("negative") << "-5" << true << -5.0;
        // A number out of range is still a number: it reads as infinity or zero by the direction
        // it leaves the range, and is not refused like malformed text.
        QTest::newRow("huge reads as infinity") << "1e400" << true << std::numeric_limits<double>::infinity();
        QTest::newRow("tiny reads as zero") << "1e-400" << true << 0.0;
        QTest::newRow("huge negative reads as minus infinity") << "-1e400" << true << -std::numeric_limits<double>::infinity();
        // The exponent itself has 20 digits and does not fit a 64-bit integer, so collecting it
        // must not wrap round to a small value.
        QTest::newRow("exponent beyond 64 bits") << "1e99999999999999999999" << true << std::numeric_limits<double>::infinity();
        QTest::newRow("subnormal") << "4.9406564584124654e-324" << true << std::numeric_limits<double>::denorm_min();
        // This is the exact value of the double nearest to 0.1, written out in full. No digit may
        // be cut off or rounded beforehand.
        QTest::newRow("more digits than a double holds, rounded once")
            << "0.1000000000000000055511151231257827021181583404541015625" << true << 0.1;
        // The text is 2^53 + 1, midway between the doubles ending in 992 and 994. The tie goes to
        // the one with the even significand, 992.
        QTest::newRow("halfway between two doubles rounds to even")
            << "9007199254740993" << true << 9007199254740992.0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
        QTest::newRow("digit separator") << "1_000" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("only spaces") << "   " << false << 0.0;
        QTest::newRow("word") << "north" << false << 0.0;
        QTest::newRow("two signs") << "+-5" << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        // Numbers take only a point, whatever the locale, while date-times above also accept a
        // comma before the fraction.
        QTest::newRow("comma decimal") << "1,5" << false << 0.0;
        QTest::newRow("inner space") << "1 5" << false << 0.0;
    }
    void decimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const QByteArray utf8 = text.toUtf8();
        const std::optional<double> result = parseDecimal(std::string_view(utf8.constData(), utf8.size()));
        QCOMPARE(result.has_value(), reads);
        // Compared with == because the rounding rows need the exact double; infinity also equals
        // itself, so those rows work too.
        if (result)
            QVERIFY2(*result == value, qPrintable(QString::number(*result, 'g', 17)));
    }

    // Kept out of the table because NaN never equals an expected value. These words do parse, so a
    // present result does not promise a finite number, and callers have to check that themselves.
    void nonFiniteReadsButIsNeverFinite()
    {
        for (const char *text : {"NaN", "Infinity", "-Infinity", "inf"}) {
            const std::optional<double> result = parseDecimal(text);
            QVERIFY2(result && !std::isfinite(*result), text);
        }
    }
};

QTEST_APPLESS_MAIN(ActivityTextTest)
#include "tst_activitytext.moc"
