// The power chart's marker: which record each drawn sample is, where keys and
// the pointer move the marker, its label, and where it stands on the chart.

#include "FilesPageState.h"
#include "PowerMarker.h"
#include "PowerPainter.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace kestrowan;
using namespace Qt::StringLiterals;

namespace {

// Wraps the samples in the QVariant form that setTrack takes. The track's first member stays null
// because these checks feed the marker nothing but powers, and the vector is moved into a shared
// const one, so it isn't copied.
QVariant trackOf(std::vector<double> powers)
{
    return QVariant::fromValue(ActivityTrack{nullptr, std::make_shared<const std::vector<double>>(std::move(powers))});
}

} // namespace

// The first checks call the free functions with table rows: sample to record, key to sample,
// pointer to sample, record to text. The last one drives a PowerMarker object through size, track,
// keys and pointer, where those answers have to agree. QTest runs each _data slot before its
// namesake, once per row, and matches the two by name.
class PowerMarkerTest : public QObject {
    Q_OBJECT
private slots:
    void drawnSamplesAreRecords_data();
    void drawnSamplesAreRecords();
    void keysMoveByDrawnSamples_data();
    void keysMoveByDrawnSamples();
    void pointerPicksTheNearestDrawnSample_data();
    void pointerPicksTheNearestDrawnSample();
    void label_data();
    void label();
    void markerStandsOnTheDrawnLine();
};

void PowerMarkerTest::drawnSamplesAreRecords_data()
{
    // A row's values must have exactly the column's type, hence the ULL literals. The checks
    // convert std::size_t results to qulonglong, since QCOMPARE wants the same type on both sides.
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<qulonglong>("drawn");
    QTest::addColumn<qulonglong>("lastRecord"); // the record of the last drawn sample

    QTest::newRow("one sample") << 1ULL << 1ULL << 0ULL;
    QTest::newRow("three samples, all drawn") << 3ULL << 3ULL << 2ULL;
    QTest::newRow("2,999 samples, all drawn") << 2999ULL << 2999ULL << 2998ULL;
    QTest::newRow("3,000 samples, every second") << 3000ULL << 1500ULL << 2998ULL;
    // With every third record drawn, sample 1499 is record 1499 × 3 = 4497, so records 4498 and
    // 4499 get no vertex. One more record makes 4500 a multiple of three, and it is drawn as
    // sample 1500.
    QTest::newRow("4,500 samples: the last record is not drawn") << 4500ULL << 1500ULL << 4497ULL;
    QTest::newRow("4,501 samples: it is") << 4501ULL << 1501ULL << 4500ULL;
}

// The marker stands only where the chart drew a vertex, and names that
// vertex's record.
void PowerMarkerTest::drawnSamplesAreRecords()
{
    QFETCH(qulonglong, count);
    QFETCH(qulonglong, drawn);
    QFETCH(qulonglong, lastRecord);
    QCOMPARE(qulonglong(powerDrawnCount(count)), drawn);
    // The subtraction is unsigned, so a row with zero drawn samples would wrap round here. Rows
    // need at least one.
    QCOMPARE(qulonglong(powerRecordOf(drawn - 1, count)), lastRecord);
    QCOMPARE(qulonglong(powerRecordOf(0, count)), 0ULL);
    // The same vertices as the chart's line.
    const std::vector<double> powers(count, 100.0);
    // All powers are equal, so the scale's top is 100 as well, and the comparison below can pass
    // 100 for both the power and the top.
    const QPolygonF line = powerVertices(powers, QSizeF(600, 170));
    QCOMPARE(static_cast<qulonglong>(line.size()), drawn);
    QCOMPARE(line.last(), powerPoint(lastRecord, count, 100, 100, QSizeF(600, 170)));
}

void PowerMarkerTest::keysMoveByDrawnSamples_data()
{
    QTest::addColumn<qulonglong>("current");
    QTest::addColumn<qulonglong>("drawnCount");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected"); // -1: the key does not move the marker

    const int none = Qt::NoModifier;
    QTest::newRow("right") << 5ULL << 100ULL << int(Qt::Key_Right) << none << 6;
    QTest::newRow("left") << 5ULL << 100ULL << int(Qt::Key_Left) << none << 4;
    QTest::newRow("left at the first stays") << 0ULL << 100ULL << int(Qt::Key_Left) << none << 0;
    QTest::newRow("right at the last stays") << 99ULL << 100ULL << int(Qt::Key_Right) << none << 99;
    QTest::newRow("home") << 57ULL << 100ULL << int(Qt::Key_Home) << none << 0;
    QTest::newRow("end") << 3ULL << 100ULL << int(Qt::Key_End) << none << 99;
    // A tenth of 100 drawn samples is 10, so 5 becomes 15.
    QTest::newRow("page up: a tenth forward") << 5ULL << 100ULL << int(Qt::Key_PageUp) << none << 15;
    QTest::newRow("page down: a tenth back") << 25ULL << 100ULL << int(Qt::Key_PageDown) << none << 15;
    // 4 − 10 would wrap round in unsigned arithmetic; the move has to stop at 0.
    QTest::newRow("page down near the start") << 4ULL << 100ULL << int(Qt::Key_PageDown) << none << 0;
    QTest::newRow("page up near the end") << 95ULL << 100ULL << int(Qt::Key_PageUp) << none << 99;
    // 7 / 10 is 0 in whole numbers, which would leave the key without effect, so the step is at
    // least one: 2 becomes 3.
    QTest::newRow("a tenth of few samples is one") << 2ULL << 7ULL << int(Qt::Key_PageUp) << none << 3;
    QTest::newRow("a tenth of 1,500 drawn") << 0ULL << 1500ULL << int(Qt::Key_PageUp) << none << 150;
    QTest::newRow("keypad arrow") << 5ULL << 100ULL << int(Qt::Key_Right) << int(Qt::KeypadModifier) << 6;
    QTest::newRow("one sample") << 0ULL << 1ULL << int(Qt::Key_Right) << none << 0;
    // The stale position is first brought back to the last sample, 99, and then moved left to 98.
    QTest::newRow("from past the end (a shorter list)") << 500ULL << 100ULL << int(Qt::Key_Left) << none << 98;
    QTest::newRow("shift+right is not the marker's") << 5ULL << 100ULL << int(Qt::Key_Right)
                                                      << int(Qt::ShiftModifier) << -1;
    QTest::newRow("ctrl+home is not the marker's") << 5ULL << 100ULL << int(Qt::Key_Home)
                                                    << int(Qt::ControlModifier) << -1;
    QTest::newRow("up") << 5ULL << 100ULL << int(Qt::Key_Up) << none << -1;
    QTest::newRow("tab") << 5ULL << 100ULL << int(Qt::Key_Tab) << none << -1;
    // Even a key that normally moves the marker yields nothing here, as no index would be valid.
    QTest::newRow("no samples") << 0ULL << 0ULL << int(Qt::Key_Right) << none << -1;
}

void PowerMarkerTest::keysMoveByDrawnSamples()
{
    QFETCH(qulonglong, current);
    QFETCH(qulonglong, drawnCount);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    // An empty result means the key isn't the marker's. A marker that stays put at either end
    // still returns its sample, so the two cases remain distinct.
    const std::optional<std::size_t> moved =
        powerMarkerMove(current, drawnCount, key, Qt::KeyboardModifiers::fromInt(modifiers));
    QCOMPARE(moved.has_value(), expected >= 0);
    if (moved)
        QCOMPARE(*moved, static_cast<std::size_t>(expected));
}

void PowerMarkerTest::pointerPicksTheNearestDrawnSample_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<qulonglong>("drawn");

    // Three samples at x = 0, 150 and 300.
    QTest::newRow("left edge") << 0.0 << 300.0 << 3ULL << 0ULL;
    // The samples are 150 apart, so 74 / 150 = 0.49 rounds to sample 0, and 76 / 150 = 0.51 to
    // sample 1.
    QTest::newRow("just before halfway") << 74.0 << 300.0 << 3ULL << 0ULL;
    QTest::newRow("just after halfway") << 76.0 << 300.0 << 3ULL << 1ULL;
    QTest::newRow("right edge") << 300.0 << 300.0 << 3ULL << 2ULL;
    QTest::newRow("left of the chart") << -20.0 << 300.0 << 3ULL << 0ULL;
    QTest::newRow("right of the chart") << 400.0 << 300.0 << 3ULL << 2ULL;
    // 4,500 samples, every third drawn, one unit per record.
    QTest::newRow("step 3: record 4 is nearest drawn sample 1") << 4.0 << 4499.0 << 4500ULL << 1ULL;
    // Record 5 lies at 5 / 3 = 1.67 steps and rounds to sample 2, which is record 6; record 4, at
    // 1.33, falls back to record 3.
    QTest::newRow("step 3: record 5 is nearest drawn sample 2") << 5.0 << 4499.0 << 4500ULL << 2ULL;
    // 4499 / 3 = 1499.67 would round to 1500, one past the last drawn sample, so the result is
    // limited to 1499.
    QTest::newRow("step 3: the undrawn last record") << 4499.0 << 4499.0 << 4500ULL << 1499ULL;
    // A single record leaves no gap between records to divide the width by.
    QTest::newRow("one sample") << 150.0 << 300.0 << 1ULL << 0ULL;
    QTest::newRow("no width yet") << 150.0 << 0.0 << 3ULL << 0ULL;
}

void PowerMarkerTest::pointerPicksTheNearestDrawnSample()
{
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(qulonglong, count);
    QFETCH(qulonglong, drawn);
    QCOMPARE(qulonglong(powerDrawnNear(x, width, count)), drawn);
}

void PowerMarkerTest::label_data()
{
    QTest::addColumn<qulonglong>("record");
    QTest::addColumn<double>("power");
    QTest::addColumn<QString>("text");

    // Records count from 0 inside and from 1 in the text. A half watt rounds up.
    QTest::newRow("first record") << 0ULL << 249.5 << u"Запись 1 · 250 Вт"_s;
    QTest::newRow("rounded down") << 41ULL << 249.49 << u"Запись 42 · 249 Вт"_s;
    QTest::newRow("no power") << 1499ULL << 0.0 << u"Запись 1500 · 0 Вт"_s;
    QTest::newRow("large number, no grouping") << 1289972ULL << 1203.0 << u"Запись 1289973 · 1203 Вт"_s;
}

void PowerMarkerTest::label()
{
    QFETCH(qulonglong, record);
    QFETCH(double, power);
    QFETCH(QString, text);
    QCOMPARE(powerMarkerLabel(record, power), text);
}

// The chart's own worked example: [0, 100, 50] in 300 × 170 has its vertices
// at (0, 150), (150, 20) and (300, 85).
void PowerMarkerTest::markerStandsOnTheDrawnLine()
{
    PowerMarker marker;
    QSignalSpy changed(&marker, &PowerMarker::changed);
    marker.setSize(QSizeF(300, 170));
    marker.setTrack(trackOf({0, 100, 50}));
    // No key has been pressed yet: a new track puts the marker on its first record. Zero power
    // lies at y = 150 and the highest at y = 20, so 50 of 100 comes halfway, at 85.
    QCOMPARE(marker.position(), QPointF(0, 150));
    QCOMPARE(marker.label(), u"Запись 1 · 0 Вт"_s);
    QVERIFY(marker.press(Qt::Key_Right, Qt::NoModifier));
    QCOMPARE(marker.position(), QPointF(150, 20));
    QCOMPARE(marker.label(), u"Запись 2 · 100 Вт"_s);
    QVERIFY(marker.press(Qt::Key_End, Qt::NoModifier));
    QCOMPARE(marker.position(), QPointF(300, 85));
    QCOMPARE(marker.label(), u"Запись 3 · 50 Вт"_s);
    QVERIFY(!marker.press(Qt::Key_Up, Qt::NoModifier));
    // 140 / 150 = 0.93, which is nearest sample 1.
    marker.pointAt(140);
    QCOMPARE(marker.sample(), 1);
    // A wider chart moves the marker with the line.
    marker.setSize(QSizeF(600, 170));
    // Sample 1 of 3 is still halfway across, now 300 of 600; the height is unchanged, and so is y.
    QCOMPARE(marker.position(), QPointF(300, 20));

    // A new file starts at its first record.
    const int before = changed.count();
    // The marker stood on sample 1, which this shorter track also has, so a 0 below shows a real
    // return to the start and not just a limit to the new length.
    marker.setTrack(trackOf({10, 20}));
    QCOMPARE(marker.sample(), 0);
    QCOMPARE(marker.label(), u"Запись 1 · 10 Вт"_s);
    QVERIFY(changed.count() > before);

    // Without samples there is nothing to mark.
    marker.setTrack(QVariant::fromValue(ActivityTrack{}));
    QCOMPARE(marker.label(), QString());
    QVERIFY(!marker.press(Qt::Key_Right, Qt::NoModifier));
}

// The marker needs no window or screen, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(PowerMarkerTest)
#include "tst_power_marker.moc"
