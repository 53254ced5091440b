// The channel chart and its marker: what each band spans, the band's line
// with every column's lowest and highest value, the picture against
// QPainter's stroke of the same lines, where keys and the pointer move the
// marker, what it reads and where its dots go on the bands and the sketch,
// and the marked stretch on the chart and the sketch.

#include "ChannelMarker.h"
#include "ChannelPainter.h"
#include "FilesPageState.h"
#include "RideTexts.h"
#include "RouteReference.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <limits>

using namespace kestrowan;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::vector<float>)
Q_DECLARE_METATYPE(std::vector<std::int32_t>)
Q_DECLARE_METATYPE(kestrowan::Channel)

namespace {

constexpr float none = std::numeric_limits<float>::quiet_NaN();

QList<QPolygonF> linesOf(std::vector<float> axis, std::vector<float> values, int columns)
{
    const AxisSpan span = *axisSpan(axis);
    const ValueSpan range = *valueSpan(Channel::Power, values);
    return bandLines(axis, values, span, range, QRectF(0, 0, 300, 100), columns);
}

// A ride of `count` one-second records along a line of latitude, with power,
// heart rate and elevation, one of them missing now and then.
struct TestRide {
    std::shared_ptr<const std::vector<TrackPoint>> points;
    std::shared_ptr<const Ride> ride;
    std::shared_ptr<const RideFigures> figures;
    std::shared_ptr<const ChannelScales> scales;

    QVariant track() const { return QVariant::fromValue(ActivityTrack{points, nullptr, ride, figures, scales}); }
};

TestRide testRide(std::size_t count)
{
    auto points = std::make_shared<std::vector<TrackPoint>>();
    auto ride = std::make_shared<Ride>();
    auto figures = std::make_shared<RideFigures>();
    RideRecords &records = ride->records;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        records.seconds.push_back(t);
        // Every fifth record has no position.
        if (i % 5 == 4) {
            records.point.push_back(-1);
        } else {
            records.point.push_back(static_cast<std::int32_t>(points->size()));
            points->push_back({55.0 + 0.001 * std::sin(t / 20), 37.0 + 0.0001 * t, 0});
        }
        records.power.push_back(i % 7 == 3 ? none : static_cast<float>(200 + 100 * std::sin(t / 10)));
        records.heartRate.push_back(static_cast<float>(140 + 20 * std::sin(t / 50)));
        records.altitude.push_back(static_cast<float>(150 + t / 10));
        records.distance.push_back(static_cast<float>(8 * t));
        // Stopped for a tenth of the ride from its middle: the time in motion
        // stands still.
        const std::size_t half = count / 2, stop = count / 10;
        figures->movingAxis.push_back(static_cast<float>(i < half ? i : i < half + stop ? half : i - stop));
    }
    TestRide result;
    result.scales = std::make_shared<const ChannelScales>(channelScales(*ride, *figures));
    result.points = std::move(points);
    result.ride = std::move(ride);
    result.figures = std::move(figures);
    return result;
}

} // namespace

class ChannelChartTest : public QObject {
    Q_OBJECT
private slots:
    void bands();
    void valueSpans_data();
    void valueSpans();
    void axisSpans();
    void bandLine_data();
    void bandLine();
    void bandLineKeepsEveryPeak();
    void chartMatchesQPainter_data();
    void chartMatchesQPainter();
    void stoppedChartGivesNoPicture();
    void recordsAtSteps_data();
    void recordsAtSteps();
    void stepsAndPointer();
    void pointsOfRecords_data();
    void pointsOfRecords();
    void markerReadsAndPlacesItsDots();
    void markerShowsTheStretch();
    void stretchOverTheSketch();
};

void ChannelChartTest::bands()
{
    RideRecords records;
    records.seconds = {0, 1};
    records.heartRate = {120, 121};
    records.altitude = {10, 11};
    records.temperature = {20, 21}; // not a band
    QCOMPARE(chartChannels(records), (std::vector<Channel>{Channel::HeartRate, Channel::Altitude}));
    records.power = {100, 0};
    records.cadence = {80, 0};
    records.speed = {5, 0};
    QCOMPARE(chartChannels(records), (std::vector<Channel>{Channel::Power, Channel::HeartRate, Channel::Cadence,
                                                          Channel::Speed, Channel::Altitude}));
    QCOMPARE(bandLabel(Channel::Speed, {0, 17}), u"СКОРОСТЬ · 0,0–61,2 км/ч"_s);
    QCOMPARE(bandLabel(Channel::Altitude, {120.4, 412.6}), u"ВЫСОТА · 120–413 м"_s);
}

void ChannelChartTest::valueSpans_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<std::vector<float>>("values");
    QTest::addColumn<double>("low"); // NaN: no span
    QTest::addColumn<double>("high");
    QTest::newRow("power from zero") << Channel::Power << std::vector<float>{120, none, 480} << 0.0 << 480.0;
    QTest::newRow("no power at all: up to 1 W") << Channel::Power << std::vector<float>{0, 0} << 0.0 << 1.0;
    QTest::newRow("heart rate as it spans") << Channel::HeartRate << std::vector<float>{92, 181} << 92.0 << 181.0;
    QTest::newRow("a flat elevation: 10 m about it") << Channel::Altitude << std::vector<float>{101, 103} << 97.0 << 107.0;
    QTest::newRow("below sea level") << Channel::Altitude << std::vector<float>{-28, -5} << -28.0 << -5.0;
    QTest::newRow("no value") << Channel::Cadence << std::vector<float>{none, none} << std::nan("") << std::nan("");
}

void ChannelChartTest::valueSpans()
{
    QFETCH(Channel, channel);
    QFETCH(std::vector<float>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    const std::optional<ValueSpan> span = valueSpan(channel, values);
    QCOMPARE(span.has_value(), !std::isnan(low));
    if (span) {
        QCOMPARE(span->low, low);
        QCOMPARE(span->high, high);
    }
}

void ChannelChartTest::axisSpans()
{
    const std::vector<float> distance{none, none, 0, 12.5f, 40, none};
    const std::optional<AxisSpan> span = axisSpan(distance);
    QVERIFY(span);
    QCOMPARE(span->first, 0.0);
    QCOMPARE(span->last, 40.0);
    QVERIFY(!axisSpan(std::vector<float>{none}));
    QVERIFY(!axisSpan(std::vector<float>{}));
}

void ChannelChartTest::bandLine_data()
{
    QTest::addColumn<std::vector<float>>("axis");
    QTest::addColumn<std::vector<float>>("values");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QPolygonF>>("lines");
    // Three columns of 100 units over the axis 0 to 3, values 0 to 10 over 100 units.
    QTest::newRow("one record a column, the last two sharing one")
        << std::vector<float>{0, 1, 2, 3} << std::vector<float>{0, 10, 5, 10} << 3
        << QList<QPolygonF>{QPolygonF{{50, 100}, {150, 0}, {250, 50}, {250, 0}}};
    QTest::newRow("the highest first, then the lowest")
        << std::vector<float>{0, 2, 2.5f} << std::vector<float>{10, 8, 2} << 3
        << QList<QPolygonF>{QPolygonF{{50, 0}, {250, 20}, {250, 80}}};
    QTest::newRow("a gap of whole columns breaks the line")
        << std::vector<float>{0, 1, 2, 3} << std::vector<float>{0, none, none, 10} << 4
        << QList<QPolygonF>{QPolygonF{{37.5, 100}}, QPolygonF{{262.5, 0}}};
    QTest::newRow("a gap inside neighbouring columns does not")
        << std::vector<float>{0, 1, 2} << std::vector<float>{0, none, 10} << 2
        << QList<QPolygonF>{QPolygonF{{75, 100}, {225, 0}}};
    QTest::newRow("records off the axis are left out")
        << std::vector<float>{none, 0, 3} << std::vector<float>{10, 0, 10} << 3
        << QList<QPolygonF>{QPolygonF{{50, 100}, {250, 0}}};
}

void ChannelChartTest::bandLine()
{
    QFETCH(std::vector<float>, axis);
    QFETCH(std::vector<float>, values);
    QFETCH(int, columns);
    QFETCH(QList<QPolygonF>, lines);
    QCOMPARE(linesOf(axis, values, columns), lines);
}

// However many records share a column, its lowest and highest values are
// drawn: a single spike among a hundred thousand records still shows.
void ChannelChartTest::bandLineKeepsEveryPeak()
{
    std::vector<float> axis, values;
    for (int i = 0; i < 100'000; ++i) {
        axis.push_back(static_cast<float>(i));
        values.push_back(i == 54'321 ? 900.0f : 100.0f);
    }
    const QList<QPolygonF> lines = linesOf(axis, values, 300);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().size() <= 600);
    const auto top = std::min_element(lines.first().begin(), lines.first().end(),
                                      [](QPointF a, QPointF b) { return a.y() < b.y(); });
    QCOMPARE(top->y(), 0.0);
    QCOMPARE(std::floor(top->x()), std::floor(54'321 / 99'999.0 * 300));
}

void ChannelChartTest::chartMatchesQPainter_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("time in motion, ratio 1") << 0 << 1.0;
    QTest::newRow("distance, ratio 2") << 1 << 2.0;
}

// The lines as QPainter strokes the same polylines; the baselines and labels
// in the on-surface colour, each band's label in its band.
void ChannelChartTest::chartMatchesQPainter()
{
    QFETCH(int, axis);
    QFETCH(qreal, ratio);
    const TestRide ride = testRide(3000);
    const ChannelAxis which = axis == 1 ? ChannelAxis::Distance : ChannelAxis::Moving;
    const QSizeF size(600, 3 * channelBandHeight);
    const QImage chart = ChannelPainter(ride.ride, ride.figures, ride.scales, which, Qt::black).render(size, ratio);
    QCOMPARE(chart.size(), (size * ratio).toSize());

    QImage reference(chart.size(), QImage::Format_ARGB32_Premultiplied);
    reference.setDevicePixelRatio(ratio);
    reference.fill(Qt::transparent);
    QPainter painter(&reference);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(drawingAccent, channelStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    const std::span<const float> axisValues = axisColumn(*ride.ride, *ride.figures, which);
    QCOMPARE(ride.scales->channels, (std::vector<Channel>{Channel::Power, Channel::HeartRate, Channel::Altitude}));
    for (int band = 0; band < 3; ++band) {
        const Channel channel = ride.scales->channels[static_cast<std::size_t>(band)];
        for (const QPolygonF &line :
             bandLines(axisValues, channelColumn(ride.ride->records, channel), *ride.scales->axis(which),
                       *ride.scales->values[static_cast<std::size_t>(band)], bandLineRect(band, 3, size),
                       chart.width())) {
            QPainterPath path;
            path.addPolygon(line);
            painter.drawPath(path);
        }
    }
    painter.end();
    // Only the orange is compared: the labels and baselines, in black, are
    // QPainter's own, and add no red, so the red of a premultiplied pixel is
    // the orange's coverage.
    QImage orange = chart;
    for (int y = 0; y < orange.height(); ++y)
        for (int x = 0; x < orange.width(); ++x) {
            const int red = qRed(orange.pixel(x, y));
            orange.setPixel(x, y, qRgba(red, 0, 0, red));
        }
    const testing::InkDifference difference = testing::compareInk(orange, reference);
    QVERIFY2(difference.inked > 2000, qPrintable(QString::number(difference.inked)));
    QVERIFY2(difference.share() < 0.05, qPrintable(QString::number(difference.share())));

    // Each band's label lies in the top left of its band, in the on-surface colour.
    for (int band = 0; band < 3; ++band) {
        const QRect corner = QRectF(bandRect(band, 3, size).topLeft() * ratio, QSizeF(60, 18) * ratio).toRect();
        int dark = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                if (qAlpha(chart.pixel(x, y)) > 128 && qRed(chart.pixel(x, y)) < 80)
                    ++dark;
        QVERIFY2(dark > 20, qPrintable(u"band %1: %2"_s.arg(band).arg(dark)));
    }
}

void ChannelChartTest::stoppedChartGivesNoPicture()
{
    const TestRide ride = testRide(1000);
    std::stop_source stop;
    stop.request_stop();
    QVERIFY(ChannelPainter(ride.ride, ride.figures, ride.scales, ChannelAxis::Moving, Qt::black)
                .render(QSizeF(300, 200), 1, stop.get_token())
                .isNull());
}

void ChannelChartTest::recordsAtSteps_data()
{
    QTest::addColumn<qulonglong>("step");
    QTest::addColumn<qulonglong>("record");
    // The axis 0 to 10 in ten steps; the distance is not known at the first record.
    QTest::newRow("the start: the last record still at 0") << 0ULL << 2ULL;
    QTest::newRow("between records") << 4ULL << 2ULL;
    QTest::newRow("on a record") << 5ULL << 3ULL;
    QTest::newRow("the end") << 10ULL << 4ULL;
    QTest::newRow("past the end") << 12ULL << 4ULL;
}

void ChannelChartTest::recordsAtSteps()
{
    QFETCH(qulonglong, step);
    QFETCH(qulonglong, record);
    const std::vector<float> axis{none, 0, 0, 5, 10};
    QCOMPARE(qulonglong(*recordAtStep(axis, *axisSpan(axis), step, 10)), record);
}

void ChannelChartTest::stepsAndPointer()
{
    QCOMPARE(channelSteps(0), std::size_t(1));
    QCOMPARE(channelSteps(2), std::size_t(1));
    QCOMPARE(channelSteps(501), std::size_t(500));
    QCOMPARE(channelSteps(1'300'000), std::size_t(1000));
    QCOMPARE(stepNear(0, 600, 1000), std::size_t(0));
    QCOMPARE(stepNear(-20, 600, 1000), std::size_t(0));
    QCOMPARE(stepNear(150, 600, 1000), std::size_t(250));
    QCOMPARE(stepNear(150.4, 600, 1000), std::size_t(251));
    QCOMPARE(stepNear(900, 600, 1000), std::size_t(1000));
    QCOMPARE(stepNear(100, 0, 1000), std::size_t(0));
}

void ChannelChartTest::pointsOfRecords_data()
{
    QTest::addColumn<std::vector<std::int32_t>>("points");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("near"); // -1: none
    QTest::addColumn<int>("first"); // of the stretch [record, record + 3); -1: none
    QTest::addColumn<int>("end");
    const std::vector<std::int32_t> some{-1, 0, 1, -1, -1, 2, -1};
    QTest::newRow("a record with its own point") << some << 2 << 1 << 1 << 2;
    QTest::newRow("one without: the point before") << some << 4 << 1 << 2 << 3;
    QTest::newRow("none before: the point after") << some << 0 << 0 << 0 << 2;
    QTest::newRow("a stretch without points") << std::vector<std::int32_t>{0, -1, -1, -1} << 1 << 0 << -1 << -1;
    QTest::newRow("a ride without points") << std::vector<std::int32_t>{-1, -1, -1} << 0 << -1 << -1 << -1;
    QTest::newRow("no column: every record its own point") << std::vector<std::int32_t>{} << 4 << 4 << 4 << 6;
}

void ChannelChartTest::pointsOfRecords()
{
    QFETCH(std::vector<std::int32_t>, points);
    QFETCH(int, record);
    QFETCH(int, near);
    QFETCH(int, first);
    QFETCH(int, end);
    RideRecords records;
    records.point = points;
    records.seconds.resize(6);
    const std::optional<std::size_t> found = pointNear(records, static_cast<std::size_t>(record));
    QCOMPARE(found ? int(*found) : -1, near);
    const auto stretch =
        stretchPoints(records, RecordRange{static_cast<std::size_t>(record), static_cast<std::size_t>(record) + 3});
    QCOMPARE(stretch ? int(stretch->first) : -1, first);
    QCOMPARE(stretch ? int(stretch->second) : -1, end);
}

void ChannelChartTest::markerReadsAndPlacesItsDots()
{
    const TestRide ride = testRide(2001);
    ChannelMarker marker;
    marker.setTrack(ride.track());
    const QSizeF size(500, 3 * channelBandHeight);
    marker.setSize(size);
    marker.setRouteSize(QSizeF(500, 338));
    QCOMPARE(marker.bandCount(), 3);
    QCOMPARE(marker.step(), 0);
    QCOMPARE(marker.reading(), channelReading(ride.ride->records, *ride.figures, 0));

    // Page Up: a tenth of the thousand steps over 1,800 s in motion.
    QVERIFY(marker.press(Qt::Key_PageUp, Qt::NoModifier));
    QCOMPARE(marker.step(), 100);
    QCOMPARE(marker.reading(), channelReading(ride.ride->records, *ride.figures, 180));
    QVERIFY2(marker.reading().startsWith(u"0:03:00 · 1,4 км · "_s), qPrintable(marker.reading()));
    QCOMPARE(marker.x(), 50.0);
    const QList<qreal> dots = marker.dots();
    QCOMPARE(dots.size(), 3);
    const double heartRate = ride.ride->records.heartRate[180];
    const double expectedY = bandPoint(180, heartRate, *ride.scales->moving, *ride.scales->values[1],
                                       bandLineRect(1, 3, size)).y();
    QCOMPARE(dots[1], expectedY);
    // The same for QML, in objects made once per ride.
    QCOMPARE(marker.dotItems().size(), 3);
    auto *heartDot = qobject_cast<ChannelDot *>(marker.dotItems()[1]);
    QVERIFY(heartDot && heartDot->shown());
    QCOMPARE(heartDot->y(), expectedY);
    QVERIFY(!std::isnan(dots[0]));
    // Record 180 has a position: the dot on the sketch is that point's place.
    QVERIFY(marker.hasRouteDot());
    const std::size_t point = static_cast<std::size_t>(ride.ride->records.point[180]);
    QCOMPARE(marker.routeDot(), routeProjection(*ride.points, QSizeF(500, 338))->map((*ride.points)[point]));
    // Every seventh record has no power: no dot on that band there.
    marker.pointAt(3 / 1800.0 * 500);
    QVERIFY(std::isnan(marker.dots()[0]));
    QVERIFY(!qobject_cast<ChannelDot *>(marker.dotItems()[0])->shown());
    QVERIFY(!std::isnan(marker.dots()[1]));
    QCOMPARE(marker.dotItems()[1], heartDot);

    // A modifier leaves the key to the window; the pointer picks the nearest step.
    QVERIFY(!marker.press(Qt::Key_Right, Qt::ControlModifier));
    marker.pointAt(125);
    QCOMPARE(marker.step(), 250);
    QVERIFY(marker.press(Qt::Key_End, Qt::NoModifier));
    QCOMPARE(marker.step(), 1000);
    QCOMPARE(marker.x(), 500.0);

    // Over the distance the same step lies elsewhere in the ride: the time in
    // motion stood still for 200 s while the distance did not.
    marker.setAxis(1);
    marker.pointAt(250);
    const std::size_t atHalf = static_cast<std::size_t>(std::llround(ride.ride->records.distance.back() / 2 / 8));
    QCOMPARE(marker.reading(), channelReading(ride.ride->records, *ride.figures, atHalf));
    marker.setAxis(0);
    marker.pointAt(250);
    QVERIFY(marker.reading() != channelReading(ride.ride->records, *ride.figures, atHalf));

    // A new ride puts the marker back at the start.
    marker.setTrack(testRide(50).track());
    QCOMPARE(marker.step(), 0);
}

void ChannelChartTest::markerShowsTheStretch()
{
    const TestRide ride = testRide(1001);
    ChannelMarker marker;
    marker.setTrack(ride.track());
    // 900 s in motion over 900 units.
    marker.setSize(QSizeF(900, 3 * channelBandHeight));
    QVERIFY(!marker.hasStretch());
    marker.setStretchFirst(100);
    marker.setStretchEnd(301);
    QVERIFY(marker.hasStretch());
    QCOMPARE(marker.stretchLeft(), 100.0);
    QCOMPARE(marker.stretchRight(), 300.0);
    // 8,000 m over 900 units.
    marker.setAxis(1);
    QCOMPARE(marker.stretchLeft(), 90.0);
    marker.setStretchFirst(-1);
    QVERIFY(!marker.hasStretch());
}

// A marked stretch is those points of the track, placed as the whole sketch
// places them, wider and in the colour given.
void ChannelChartTest::stretchOverTheSketch()
{
    const TestRide ride = testRide(1000);
    const auto points = stretchPoints(ride.ride->records, RecordRange{200, 400});
    QVERIFY(points);
    const QSizeF size(400, 338);
    const QImage stretch = RoutePainter(ride.points, points->first, points->second, Qt::black, stretchStrokeWidth)
                               .render(size, 1);
    const auto projection = *routeProjection(*ride.points, size);
    const auto alphaAt = [&](std::size_t point) {
        const QPoint at = projection.map((*ride.points)[point]).toPoint();
        return qAlpha(stretch.pixel(at));
    };
    QVERIFY(alphaAt(points->first + 10) > 200);
    QCOMPARE(qRed(stretch.pixel(projection.map((*ride.points)[points->first + 10]).toPoint())), 0);
    QCOMPARE(alphaAt(50), 0);
    QCOMPARE(alphaAt(points->second + 100), 0);
    // No stretch draws nothing.
    const QImage empty = RoutePainter(ride.points, 0, 0, Qt::black, stretchStrokeWidth).render(size, 1);
    QVERIFY(testing::compareInk(empty, empty).inked == 0);
}

QTEST_MAIN(ChannelChartTest)
#include "tst_channel_chart.moc"
