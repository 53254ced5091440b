// The texts of a ride's figures below the power chart: the tiles with the
// device's values beside them, the rows of laps, best efforts and legs, and
// the channel chart's reading at one record.

#include "RideTexts.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kestrowan;
using namespace Qt::StringLiterals;

// Checks the Russian texts built from a ride's figures. Each method ending in _data fills a table
// of inputs and expected strings, and the method of the same name without that ending runs once
// per row, so a new case is normally just a new row. The class has no fields, so nothing carries
// over from one row to the next. The metatype declarations let the structs and the optional
// distance pass through the tables, which hold their cells as QVariant-style values.
Q_DECLARE_METATYPE(kestrowan::RideFigures)
Q_DECLARE_METATYPE(kestrowan::LapFigures)
Q_DECLARE_METATYPE(kestrowan::RideSession)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Stands for a record without a value in a channel. The expected readings treat it in two ways:
// power and speed print a dash before their unit, while distance is left out altogether.
constexpr float none = std::numeric_limits<float>::quiet_NaN();

// Turns each tile into one string, so a failed comparison names the first tile that differs. The
// separators are added even when the note is empty, so the expected string of a tile without a
// note ends in " | " with its trailing space.
QStringList flattened(const QList<RideTile> &tiles)
{
    QStringList lines;
    for (const RideTile &tile : tiles)
        lines.append(tile.caption + u" | "_s + tile.value + u" | "_s + tile.note);
    return lines;
}

} // namespace

class RideTextsTest : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void durations_data();
    void durations();
    void tiles_data();
    void tiles();
    void lapRows_data();
    void lapRows();
    void efforts_data();
    void efforts();
    void legRows_data();
    void legRows();
    void sports_data();
    void sports();
    void reading_data();
    void reading();
};

void RideTextsTest::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("a decimal comma") << 31.24 << 1 << u"31,2"_s;
    QTest::newRow("rounded up") << 31.26 << 1 << u"31,3"_s;
    QTest::newRow("two places") << 0.4 << 2 << u"0,40"_s;
    QTest::newRow("no grouping") << 12345.6 << 1 << u"12345,6"_s;
    // -0.04 rounds to zero at one decimal, and the minus sign has to go with it, or the text would
    // read "-0,0".
    QTest::newRow("a small negative value has no sign") << -0.04 << 1 << u"0,0"_s;
    // The value lies just beyond -1.25, so the result is -1,3 under any rule for rounding exact
    // halves.
    QTest::newRow("a negative value keeps it") << -1.25001 << 1 << u"-1,3"_s;
}

void RideTextsTest::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(decimalText(value, decimals), text);
}

void RideTextsTest::durations_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // Durations are cut, not rounded: 3599.99 becomes 3599 whole seconds, which is 59 minutes and
    // 59 seconds. Rounding would give 1:00:00.
    QTest::newRow("fraction dropped") << 3599.99 << u"0:59:59"_s;
    QTest::newRow("hours") << 13445.0 << u"3:44:05"_s;
    // Hours do not wrap into days: 97200 / 3600 = 27.
    QTest::newRow("beyond a day") << 97200.0 << u"27:00:00"_s;
    QTest::newRow("negative") << -1.0 << u"—"_s;
    QTest::newRow("not a number") << std::nan("") << u"—"_s;
}

void RideTextsTest::durations()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(durationText(seconds), text);
}

void RideTextsTest::tiles_data()
{
    QTest::addColumn<RideFigures>("figures");
    QTest::addColumn<std::optional<double>>("distanceKm");
    QTest::addColumn<QStringList>("tiles");

    // The distance of 12 km is passed in but yields no tile. The ride's own distance shows up only
    // beside a distance from the device, as the rows below confirm.
    QTest::newRow("nothing computed, no device") << RideFigures{} << std::optional(12.0) << QStringList{};

    RideFigures computed;
    computed.movingSeconds = 13445.9;
    computed.ascentMeters = 1234.4;
    computed.descentMeters = 1229.6;
    computed.maxPower = 812.4;
    computed.weightedPower = 231.5;
    computed.workKilojoules = 2850.2;
    computed.avgPowerMoving = 212.49;
    // Whole-number tiles are rounded, so 151.6 reads 152, and each average and maximum becomes a
    // tile of its own.
    computed.heartRate = AvgMax{151.6, 181};
    computed.cadence = AvgMax{88.2, 120};
    // Speeds go in as metres per second and come out as km/h: 8.6667 × 3.6 = 31.2 and 17.0 × 3.6 =
    // 61.2.
    computed.speed = AvgMax{8.6667, 17.0};
    // 28.5 is expected as 29: an exact half goes up, where rounding to the even neighbour would
    // give 28.
    computed.temperature = AvgMinMax{21.4, 14, 28.5};
    QTest::newRow("computed alone, in reading order")
        << computed << std::optional(112.3)
        << QStringList{u"ВРЕМЯ В ДВИЖЕНИИ | 3:44:05 | "_s,   u"ПОДЪЁМ | 1234 м | "_s,
                       u"СПУСК | 1230 м | "_s,                u"СРЕДНЯЯ МОЩНОСТЬ В ДВИЖЕНИИ | 212 Вт | "_s,
                       u"МАКС. МОЩНОСТЬ | 812 Вт | "_s,       u"ВЗВЕШЕННАЯ МОЩНОСТЬ | 232 Вт | "_s,
                       u"РАБОТА | 2850 кДж | "_s,             u"СРЕДНИЙ ПУЛЬС | 152 уд/мин | "_s,
                       u"МАКС. ПУЛЬС | 181 уд/мин | "_s,      u"СРЕДНИЙ КАДЕНС | 88 об/мин | "_s,
                       u"МАКС. КАДЕНС | 120 об/мин | "_s,     u"СРЕДНЯЯ СКОРОСТЬ В ДВИЖЕНИИ | 31,2 км/ч | "_s,
                       u"МАКС. СКОРОСТЬ | 61,2 км/ч | "_s,    u"СРЕДНЯЯ ТЕМПЕРАТУРА | 21 °C | "_s,
                       u"МИН. ТЕМПЕРАТУРА | 14 °C | "_s,      u"МАКС. ТЕМПЕРАТУРА | 29 °C | "_s};

    // Covers both layouts of a device value. Where the ride has its own figure, the device's goes
    // into the note with its unit; where it has none, the device's figure becomes the value and
    // the note only names the source.
    RideFigures withDevice;
    withDevice.movingSeconds = 13445;
    withDevice.maxPower = 812;
    withDevice.workKilojoules = 2850;
    withDevice.device = DeviceTotals{};
    // Both device times are set and this one must win: 13400 s is 3:43:20, whereas the timer's
    // 13500 s would read 3:45:00.
    withDevice.device->movingSeconds = 13400;
    withDevice.device->timerSeconds = 13500; // the moving time is the device's nearest figure
    // The device's 112345 m and the ride's own 112.26 km both round to 112,3 km. The note is still
    // expected, so equal texts do not suppress it.
    withDevice.device->distanceMeters = 112345;
    withDevice.device->calories = 812;
    withDevice.device->maxPower = 815;
    // The device's work is in joules while the ride's own is in kilojoules, so 2851000 has to be
    // divided by 1000 to read 2851.
    withDevice.device->workJoules = 2851000;
    withDevice.device->avgHeartRate = 150;
    QTest::newRow("the device's values beside, or alone")
        << withDevice << std::optional(112.26)
        << QStringList{u"ВРЕМЯ В ДВИЖЕНИИ | 3:44:05 | 3:43:20 по данным устройства"_s,
                       u"ДИСТАНЦИЯ | 112,3 км | 112,3 км по данным устройства"_s,
                       u"КАЛОРИИ | 812 ккал | по данным устройства"_s,
                       u"МАКС. МОЩНОСТЬ | 812 Вт | 815 Вт по данным устройства"_s,
                       u"РАБОТА | 2850 кДж | 2851 кДж по данным устройства"_s,
                       u"СРЕДНИЙ ПУЛЬС | 150 уд/мин | по данным устройства"_s};

    RideFigures timerOnly;
    timerOnly.device = DeviceTotals{};
    timerOnly.device->timerSeconds = 3600;
    // The optional holds a value here, but that value is not a number. It must count as absent, or
    // a power tile would appear next to the time.
    timerOnly.avgPowerMoving = std::nan("");
    QTest::newRow("the timer's time without the device's moving time; no value that is not a number")
        << timerOnly << std::optional<double>()
        << QStringList{u"ВРЕМЯ В ДВИЖЕНИИ | 1:00:00 | по данным устройства"_s};

    RideFigures distanceWithoutOwn;
    distanceWithoutOwn.device = DeviceTotals{};
    distanceWithoutOwn.device->distanceMeters = 400;
    QTest::newRow("the device's distance where the records give none")
        << distanceWithoutOwn << std::optional<double>()
        << QStringList{u"ДИСТАНЦИЯ | 0,4 км | по данным устройства"_s};
}

void RideTextsTest::tiles()
{
    QFETCH(RideFigures, figures);
    QFETCH(std::optional<double>, distanceKm);
    QFETCH(QStringList, tiles);
    QCOMPARE(flattened(rideTiles(figures, distanceKm)), tiles);
}

void RideTextsTest::lapRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<LapFigures>("lap");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    LapFigures full;
    // Both times are cut to whole seconds: a start of 750.4 reads 0:12:30 and a length of 745.9
    // reads 0:12:25.
    full.startSeconds = 750.4;
    full.timerSeconds = 745.9;
    full.distanceMeters = 10254;
    full.avgPower = 245.4;
    full.maxPower = 512;
    // Another exact half that goes up: 152.5 reads 153.
    full.avgHeartRate = 152.5;
    full.avgCadence = 88;
    full.ascentMeters = 120.4;
    QTest::newRow("every figure") << 1 << full << u"2"_s << u"0:12:25 · 10,25 км"_s
                                  << u"Старт 0:12:30 · подъём 120 м\nМощность 245 Вт · макс. 512 Вт · пульс 153 уд/мин · каденс 88 об/мин"_s;

    // A start of zero is a real time and is printed, while the missing duration and distance leave
    // a dash as the title.
    LapFigures bare;
    bare.startSeconds = 0;
    QTest::newRow("a lap without figures") << 0 << bare << u"1"_s << u"—"_s << u"Старт 0:00:00"_s;

    // With no power before it, the heart rate opens the second line and takes the capital letter.
    // The distance keeps two decimals here, 0,40, where the tile for the same 400 m shows 0,4.
    LapFigures heartOnly;
    heartOnly.startSeconds = 3600;
    heartOnly.distanceMeters = 400;
    heartOnly.avgHeartRate = 140;
    QTest::newRow("heart rate only") << 9 << heartOnly << u"10"_s << u"0,40 км"_s
                                     << u"Старт 1:00:00\nПульс 140 уд/мин"_s;
}

void RideTextsTest::lapRows()
{
    QFETCH(int, index);
    QFETCH(LapFigures, lap);
    QFETCH(QString, leading);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    // The index counts from zero and the row shows it from one, so index 9 gives "10".
    const Row row = lapRow(static_cast<std::size_t>(index), lap);
    QCOMPARE(row.leading, leading);
    QVERIFY(row.displayLeading);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
}

void RideTextsTest::efforts_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("watts");
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    // The subtitle spans from the start to the start plus the effort's length: 3723 s is 1:02:03,
    // and 5 s later is 1:02:08.
    QTest::newRow("5 s") << 5 << 912.5 << 3723.0 << u"5 с"_s << u"913 Вт"_s << u"1:02:03–1:02:08"_s;
    QTest::newRow("1 min") << 60 << 402.0 << 0.0 << u"1 мин"_s << u"402 Вт"_s << u"0:00:00–0:01:00"_s;
    // An hour stays in minutes in the leading text, while the clock times roll over: 600 + 3600 =
    // 4200 s, or 1:10:00.
    QTest::newRow("60 min") << 3600 << 251.49 << 600.0 << u"60 мин"_s << u"251 Вт"_s << u"0:10:00–1:10:00"_s;
    // Minutes are used for the whole multiples of 60 in this table; 90 s is not one, so it is not
    // shortened to a rounded minute.
    QTest::newRow("90 s stays in seconds") << 90 << 300.0 << 0.0 << u"90 с"_s << u"300 Вт"_s << u"0:00:00–0:01:30"_s;
}

void RideTextsTest::efforts()
{
    QFETCH(int, seconds);
    QFETCH(double, watts);
    QFETCH(double, start);
    QFETCH(QString, leading);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    BestEffort effort;
    effort.seconds = seconds;
    effort.watts = watts;
    effort.startSeconds = start;
    const Row row = effortRow(effort);
    QCOMPARE(row.leading, leading);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
}

void RideTextsTest::legRows_data()
{
    QTest::addColumn<RideSession>("session");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");

    RideSession ride{DeviceTotals{}, "cycling"};
    // The timer's time is preferred to the elapsed time below: 5400 s is 1:30:00, whereas 5600 s
    // would read 1:33:20.
    ride.device.timerSeconds = 5400;
    ride.device.elapsedSeconds = 5600;
    // 40.25 km is an exact half at one decimal and reads 40,3, so halves go away from zero here
    // too.
    ride.device.distanceMeters = 40250;
    ride.device.avgPower = 230;
    // Metres per second again: 7.5 × 3.6 = 27.0 km/h.
    ride.device.avgSpeed = 7.5;
    QTest::newRow("a ride") << ride << u"Велосипед"_s
                            << u"1:30:00 · 40,3 км\nМощность 230 Вт · скорость 27,0 км/ч, по данным устройства"_s;

    // Without a timer value the elapsed 95 s stand in, giving 0:01:35. The words naming the device
    // follow the last figure after a comma.
    RideSession transition{DeviceTotals{}, "transition"};
    transition.device.elapsedSeconds = 95;
    QTest::newRow("elapsed time without a timer's") << transition << u"Переход"_s
                                                    << u"0:01:35, по данным устройства"_s;

    // With no figure to attribute, the words naming the device are left out too and the subtitle
    // is empty.
    QTest::newRow("nothing known") << RideSession{} << u"Этап"_s << QString();
}

void RideTextsTest::legRows()
{
    QFETCH(RideSession, session);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Row row = legRow(2, session);
    QCOMPARE(row.leading, u"3"_s);
    QCOMPARE(row.title, title);
    QCOMPARE(row.subtitle, subtitle);
}

void RideTextsTest::sports_data()
{
    QTest::addColumn<QString>("sport");
    QTest::addColumn<QString>("text");
    QTest::newRow("running") << u"running"_s << u"Бег"_s;
    QTest::newRow("swimming") << u"swimming"_s << u"Плавание"_s;
    // A sport without a translation comes back character for character, angle brackets included;
    // no escaping is done at this level.
    QTest::newRow("unknown, as the file names it") << u"<b>kitesurfing</b>"_s << u"<b>kitesurfing</b>"_s;
    QTest::newRow("none") << QString() << u"Этап"_s;
}

void RideTextsTest::sports()
{
    QFETCH(QString, sport);
    QFETCH(QString, text);
    QCOMPARE(sportText(sport.toStdString()), text);
}

void RideTextsTest::reading_data()
{
    QTest::addColumn<int>("record");
    QTest::addColumn<bool>("allChannels");
    QTest::addColumn<QString>("text");
    QTest::newRow("every channel") << 1 << true << u"1:02:15 · 32,4 км · 245 Вт · 152 уд/мин · 88 об/мин · 31,2 км/ч · 412 м"_s;
    // An empty channel and an empty value differ: this record's power and speed are NaN and print
    // a dash, while a cadence of 0 is a reading and prints as 0.
    QTest::newRow("a channel without a value here") << 2 << true << u"1:02:16 · 32,4 км · — Вт · 150 уд/мин · 0 об/мин · — км/ч · 411 м"_s;
    // Channels left without any records disappear with their units instead of showing dashes.
    QTest::newRow("only the channels the file has") << 1 << false << u"1:02:15 · 32,4 км · 152 уд/мин"_s;
    QTest::newRow("distance not yet known") << 0 << false << u"1:02:14 · 151 уд/мин"_s;
}

void RideTextsTest::reading()
{
    QFETCH(int, record);
    QFETCH(bool, allChannels);
    QFETCH(QString, text);
    RideRecords records;
    records.seconds = {0, 1, 2};
    records.heartRate = {151, 152, 150};
    if (allChannels) {
        records.power = {240, 245, none};
        records.cadence = {87, 88, 0};
        records.speed = {8.6, 8.6667f, none};
        records.altitude = {412.6f, 412.4f, 411};
    }
    RideFigures figures;
    // The time shown is taken from this axis and not from the records' own seconds, which are 0, 1
    // and 2. For record 1, 3735.5 is cut to 3735 s, or 1:02:15.
    figures.movingAxis = {3734, 3735.5f, 3736};
    records.distance = {none, 32410, 32415};
    QCOMPARE(channelReading(records, figures, static_cast<std::size_t>(record)), text);
}

// No application object is created, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(RideTextsTest)
#include "tst_ride_texts.moc"
