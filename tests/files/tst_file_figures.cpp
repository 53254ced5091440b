// The texts of the files screen's figures.

#include "FileFigures.h"

#include <QTest>

#include <chrono>
#include <optional>

using namespace kestrowan;
using namespace std::chrono;
using namespace Qt::StringLiterals;

// Test columns hold their cells by meta type, so both optionals are declared here, at global scope
// and ahead of the first addColumn that names them.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<microseconds>)

class FileFiguresTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: distance_data fills the table, then distance runs once for each
    // row. A renamed slot must keep its _data partner in step.
    void distance_data();
    void distance();
    void elapsed_data();
    void elapsed();
    void power_data();
    void power();
    void pointCount();
};

void FileFiguresTest::distance_data()
{
    QTest::addColumn<std::optional<double>>("kilometres");
    QTest::addColumn<QString>("text");
    // 12.25 is exact in binary, so this is a true tie. Rounding half to even would give 12.2.
    QTest::newRow("tie goes up") << std::optional(12.25) << u"12.3 км"_s;
    QTest::newRow("tie goes up, odd tenth") << std::optional(12.75) << u"12.8 км"_s;
    QTest::newRow("tie below one") << std::optional(0.25) << u"0.3 км"_s;
    // The double nearest 0.15 is about 0.149999999999999994, so the correct tenth is 0.1.
    // Multiplying by ten first would land on exactly 1.5 and give 0.2.
    QTest::newRow("0.15 is stored just below") << std::optional(0.15) << u"0.1 км"_s;
    QTest::newRow("0.35 is stored just below") << std::optional(0.35) << u"0.3 км"_s;
    QTest::newRow("2.45 is stored just above") << std::optional(2.45) << u"2.5 км"_s;
    QTest::newRow("rounds down to zero") << std::optional(0.04) << u"0.0 км"_s;
    QTest::newRow("zero") << std::optional(0.0) << u"0.0 км"_s;
    QTest::newRow("one decimal as is") << std::optional(42.2) << u"42.2 км"_s;
    // A default six-digit format would turn this into 1.23457e+06.
    QTest::newRow("no grouping, no exponent") << std::optional(1234567.25) << u"1234567.3 км"_s;
    QTest::newRow("carry into the units") << std::optional(9.96) << u"10.0 км"_s;
    // A missing value shows a dash, which keeps it apart from a measured zero, shown as 0.0 above.
    QTest::newRow("absent") << std::optional<double>() << u"—"_s;
}

void FileFiguresTest::distance()
{
    QFETCH(std::optional<double>, kilometres);
    QFETCH(QString, text);
    QCOMPARE(distanceText(kilometres), text);
}

void FileFiguresTest::elapsed_data()
{
    QTest::addColumn<std::optional<microseconds>>("span");
    QTest::addColumn<QString>("text");
    // The span is 3599.9 s. Rounding to whole seconds would show 1:00:00, so the expected text
    // requires truncation.
    QTest::newRow("fraction dropped") << std::optional<microseconds>(minutes(59) + milliseconds(59'900))
                                      << u"0:59:59"_s;
    QTest::newRow("hours beyond a hundred") << std::optional<microseconds>(hours(100) + seconds(5))
                                            << u"100:00:05"_s;
    // A clock-style format would wrap 27 hours to 3:00:00. Hours are a running total here.
    QTest::newRow("not limited to a day") << std::optional<microseconds>(hours(27)) << u"27:00:00"_s;
    QTest::newRow("padded minutes and seconds") << std::optional<microseconds>(minutes(5) + seconds(7))
                                                << u"0:05:07"_s;
    QTest::newRow("just under a second") << std::optional<microseconds>(microseconds(999'999)) << u"0:00:00"_s;
    QTest::newRow("zero") << std::optional<microseconds>(microseconds(0)) << u"0:00:00"_s;
    QTest::newRow("absent") << std::optional<microseconds>() << u"—"_s;
}

void FileFiguresTest::elapsed()
{
    QFETCH(std::optional<microseconds>, span);
    QFETCH(QString, text);
    QCOMPARE(elapsedText(span), text);
}

void FileFiguresTest::power_data()
{
    QTest::addColumn<std::optional<double>>("watts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");
    // The chart description takes the unrounded watts too, so each row checks that both texts
    // round alike.
    QTest::newRow("half goes up") << std::optional(249.5) << u"250 Вт"_s << u"График мощности, среднее 250 ватт"_s;
    // Rounding in two steps would fail here: 249.49 to 249.5, then to 250.
    QTest::newRow("below half") << std::optional(249.49) << u"249 Вт"_s << u"График мощности, среднее 249 ватт"_s;
    QTest::newRow("half away from zero, not to even") << std::optional(2.5) << u"3 Вт"_s
                                                      << u"График мощности, среднее 3 ватт"_s;
    QTest::newRow("small half") << std::optional(0.5) << u"1 Вт"_s << u"График мощности, среднее 1 ватт"_s;
    QTest::newRow("zero") << std::optional(0.0) << u"0 Вт"_s << u"График мощности, среднее 0 ватт"_s;
    QTest::newRow("large") << std::optional(65535.0) << u"65535 Вт"_s << u"График мощности, среднее 65535 ватт"_s;
    // The description cell is only a filler, as power() skips that comparison for an absent value.
    QTest::newRow("absent") << std::optional<double>() << u"—"_s << QString();
}

void FileFiguresTest::power()
{
    QFETCH(std::optional<double>, watts);
    QFETCH(QString, text);
    QFETCH(QString, description);
    QCOMPARE(powerText(watts), text);
    // The description function takes a plain number, and dereferencing an empty optional is
    // undefined.
    if (watts)
        QCOMPARE(powerChartDescription(*watts), description);
}

void FileFiguresTest::pointCount()
{
    // A count of zero is a real figure, so it shows 0 and not the dash.
    QCOMPARE(pointCountText(0), u"0"_s);
    QCOMPARE(pointCountText(1'289'973), u"1289973"_s);
}

// Texts need no window, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(FileFiguresTest)
#include "tst_file_figures.moc"
