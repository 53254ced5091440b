// The route sketch and the power chart: their geometry against worked numbers,
// when they draw again, the sketch's pixels against QPainter's stroke of every
// point (worst-case tracks included), and the items that draw them on a
// worker: stopping, failing and showing.

#include "ActivityDrawings.h"
#include "FilesPageState.h"
#include "FilesTestSupport.h"
#include "PowerPainter.h"
#include "RoutePainter.h"
#include "RouteReference.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kestrowan;
using namespace Qt::StringLiterals;

namespace {

using Points = std::vector<TrackPoint>;

const QSizeF workedArea(348, 338);

std::shared_ptr<const Points> shared(Points points)
{
    return std::make_shared<const Points>(std::move(points));
}

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// The chart as QPainter draws it: the baseline, the power line stroked from
// its vertices, and the label.
QImage referenceChart(std::span<const double> powers, QColor color, QSizeF size, qreal ratio)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor faint = color;
    faint.setAlphaF(0.3f);
    painter.setPen(QPen(faint, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(QPointF(0, size.height() - powerChartInset), QPointF(size.width(), size.height() - powerChartInset));
    painter.setPen(QPen(drawingAccent, powerStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolyline(powerVertices(powers, size));
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(powerLabelSize));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     powerTopLabel(powerTop(powers)));
    return image;
}

// A track that jumps between three places far apart, `rounds` times round:
// every turn sharp, every step across the whole area.
Points zigzag(int rounds)
{
    Points points;
    for (int i = 0; i < rounds; ++i)
        for (const TrackPoint &place : {TrackPoint{55.70, 37.40, 0}, TrackPoint{55.85, 37.95, 0}, TrackPoint{55.62, 37.80, 0}})
            points.push_back(place);
    return points;
}

// Jumps between random places all over the area.
Points randomJumps(int count)
{
    Points points;
    std::minstd_rand random(11);
    std::uniform_real_distribution<double> latitude(55.60, 55.90), longitude(37.30, 37.95);
    for (int i = 0; i < count; ++i)
        points.push_back({latitude(random), longitude(random), 0});
    return points;
}

// Pictures whose drawing is under the test's control.
class TestPicture : public WorkerPicture {
public:
    enum class Kind { Endless, BadAlloc, Fault };

    TestPicture(Kind kind, QQuickItem *parent) : WorkerPicture(parent), m_kind(kind) {}

    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);

protected:
    Drawing drawing() const override
    {
        return [kind = m_kind, started = started, ended = ended](QSizeF, qreal, std::stop_token stop) -> QImage {
            ++*started;
            if (kind == Kind::BadAlloc)
                throw std::bad_alloc();
            if (kind == Kind::Fault)
                throw std::runtime_error("fault");
            // Runs until it is asked to stop, however long that takes.
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++*ended;
            return QImage();
        };
    }

private:
    Kind m_kind;
};

bool hasOrange(const QImage &image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() > 40 && colour.green() < 120 && colour.blue() < 60)
                return true;
        }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Points)

class ActivityDrawingsTest : public QObject {
    Q_OBJECT
private slots:
    void routeGeometry_data();
    void routeGeometry();
    void routeKeepsProportionAtLatitude();
    void routeFactorIsClampedNearThePole();
    void powerGeometry_data();
    void powerGeometry();
    void repaintRules();
    void sketchMatchesFullStroke_data();
    void sketchMatchesFullStroke();
    void sketchDrawsSegmentsApartWithSquareEnds();
    void chartDrawsBaselineLineAndLabel();
    void chartMatchesQPainter_data();
    void chartMatchesQPainter();
    void worstCaseSketchesMatchFullStroke_data();
    void worstCaseSketchesMatchFullStroke();
    void stoppedDrawingsGiveNoPicture();
    void noMemoryForThePictureIsAFailure();

    void initTestCase();
    void cleanup();
    void failingDrawingShowsWhy_data();
    void failingDrawingShowsWhy();
    void newerRequestStopsTheRunningDrawing();
    void newTrackTakesTheOldPictureAway();
    void pictureShowsAgainInANewNode();

private:
    std::unique_ptr<QQuickWindow> m_window;
};

void ActivityDrawingsTest::routeGeometry_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<QList<QPolygonF>>("lines");
    QTest::newRow("east-west") << Points{{0, 0, 0}, {0, 1, 0}}
                               << QList<QPolygonF>{QPolygonF{{24, 169}, {324, 169}}};
    QTest::newRow("south-north") << Points{{0, 0, 0}, {1, 0, 0}}
                                 << QList<QPolygonF>{QPolygonF{{174, 314}, {174, 24}}};
    QTest::newRow("one point in the centre") << Points{{50, 10, 0}}
                                             << QList<QPolygonF>{QPolygonF{{174, 169}}};
    QTest::newRow("points at one place") << Points{{50, 10, 0}, {50, 10, 0}}
                                         << QList<QPolygonF>{QPolygonF{{174, 169}, {174, 169}}};
    // Mean latitude 0, so k = 1; the scale 290 comes from the height.
    QTest::newRow("two segments apart")
        << Points{{-0.5, 0, 0}, {-0.5, 1, 0}, {0.5, 0, 1}, {0.5, 1, 1}}
        << QList<QPolygonF>{QPolygonF{{29, 314}, {319, 314}}, QPolygonF{{29, 24}, {319, 24}}};
    QTest::newRow("a segment change starts a line")
        << Points{{0, 0, 0}, {0, 1, 2}, {0, 0, 2}}
        << QList<QPolygonF>{QPolygonF{{24, 169}}, QPolygonF{{324, 169}, {24, 169}}};
    QTest::newRow("none") << Points{} << QList<QPolygonF>{};
}

void ActivityDrawingsTest::routeGeometry()
{
    QFETCH(Points, points);
    QFETCH(QList<QPolygonF>, lines);
    const QList<QPolygonF> drawn = routeSubpaths(points, workedArea);
    QCOMPARE(drawn.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(drawn[i].size(), lines[i].size());
        for (qsizetype j = 0; j < lines[i].size(); ++j)
            QVERIFY2(near(drawn[i][j], lines[i][j]),
                     qPrintable(u"line %1 point %2: (%3, %4)"_s.arg(i).arg(j).arg(drawn[i][j].x()).arg(drawn[i][j].y())));
    }
}

void ActivityDrawingsTest::routeKeepsProportionAtLatitude()
{
    // 1° of latitude by 2° of longitude around latitude 60 is a square on the ground.
    const Points square{{59.5, 10, 0}, {59.5, 12, 0}, {60.5, 12, 0}, {60.5, 10, 0}};
    const auto projection = routeProjection(square, workedArea);
    QVERIFY(projection);
    QVERIFY(std::abs(projection->factor - 0.5) < 1e-12);
    const QRectF box = routeSubpaths(square, workedArea).constFirst().boundingRect();
    QVERIFY2(std::abs(box.width() - box.height()) < 1e-6, qPrintable(u"%1 × %2"_s.arg(box.width()).arg(box.height())));
    QVERIFY(std::abs(box.center().x() - 174) < 1e-6 && std::abs(box.center().y() - 169) < 1e-6);
}

void ActivityDrawingsTest::routeFactorIsClampedNearThePole()
{
    const Points nearPole{{89.9999, 0, 0}, {89.9999, 90, 0}};
    QCOMPARE(routeProjection(nearPole, workedArea)->factor, 0.01);
}

void ActivityDrawingsTest::powerGeometry_data()
{
    QTest::addColumn<std::vector<double>>("powers");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPolygonF>("vertices");
    QTest::addColumn<QString>("label");
    QTest::newRow("worked") << std::vector<double>{0, 100, 50} << QSizeF(300, 170)
                            << QPolygonF{{0, 150}, {150, 20}, {300, 85}} << u"100 Вт"_s;
    QTest::newRow("all zero on the baseline") << std::vector<double>{0, 0} << QSizeF(300, 170)
                                              << QPolygonF{{0, 150}, {300, 150}} << u"1 Вт"_s;
    QTest::newRow("one sample") << std::vector<double>{80} << QSizeF(300, 170) << QPolygonF{{0, 20}} << u"80 Вт"_s;
    QTest::newRow("top rounds half away") << std::vector<double>{0, 249.5} << QSizeF(100, 140)
                                          << QPolygonF{{0, 120}, {100, 20}} << u"250 Вт"_s;
}

void ActivityDrawingsTest::powerGeometry()
{
    QFETCH(std::vector<double>, powers);
    QFETCH(QSizeF, size);
    QFETCH(QPolygonF, vertices);
    QFETCH(QString, label);
    const QPolygonF drawn = powerVertices(powers, size);
    QCOMPARE(drawn.size(), vertices.size());
    for (qsizetype i = 0; i < vertices.size(); ++i)
        QVERIFY2(near(drawn[i], vertices[i]), qPrintable(u"vertex %1: (%2, %3)"_s.arg(i).arg(drawn[i].x()).arg(drawn[i].y())));
    QCOMPARE(powerTopLabel(powerTop(powers)), label);
}

void ActivityDrawingsTest::repaintRules()
{
    const auto points = shared({{0, 0, 0}, {0, 1, 0}});
    const auto samePoints = shared(*points); // equal values, another list
    QVERIFY(!RoutePainter(points).shouldRepaint(RoutePainter(points)));
    QVERIFY(RoutePainter(samePoints).shouldRepaint(RoutePainter(points)));

    const auto powers = std::make_shared<const std::vector<double>>(std::vector<double>{1, 2});
    const auto samePowers = std::make_shared<const std::vector<double>>(*powers);
    const PowerPainter drawn(powers, Qt::black);
    QVERIFY(!PowerPainter(powers, Qt::black).shouldRepaint(drawn));
    QVERIFY(PowerPainter(samePowers, Qt::black).shouldRepaint(drawn));
    QVERIFY(PowerPainter(powers, Qt::white).shouldRepaint(drawn));
}

void ActivityDrawingsTest::sketchMatchesFullStroke_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("16 segments, ratio 1") << u"gpx/gc-1292585194-20906.gpx"_s << 1.0 << QSizeF(1000, 338);
    QTest::newRow("16 segments, ratio 2") << u"gpx/gc-1292585194-20906.gpx"_s << 2.0 << QSizeF(1000, 338);
    QTest::newRow("long ride, narrow") << u"gpx/sl-6909869014.gpx"_s << 1.0 << QSizeF(600, 338);
    QTest::newRow("FIT track, ratio 1.5") << u"fit/pf-garmin-edge-500-activity.fit"_s << 1.5 << QSizeF(800, 338);
    // Long enough to be drawn in parts where there are processors for them.
    QTest::newRow("250,000 points winding, ratio 2") << u"winding"_s << 2.0 << QSizeF(1000, 340);
}

void ActivityDrawingsTest::sketchMatchesFullStroke()
{
    QFETCH(QString, file);
    QFETCH(qreal, ratio);
    QFETCH(QSizeF, size);
    std::shared_ptr<const Points> points;
    if (file == u"winding"_s) {
        // A ride that keeps turning, a point every 8 m.
        Points winding;
        double latitude = 55.75, longitude = 37.62, heading = 0;
        for (int second = 0; second < 250'000; ++second) {
            heading += 0.02 * std::sin(second / 97.0) + 0.01 * std::cos(second / 13.0);
            latitude += 8 * std::cos(heading) / 111'195.0;
            longitude += 8 * std::sin(heading) / (111'195.0 * 0.563);
            winding.push_back({latitude, longitude, 0});
        }
        points = shared(std::move(winding));
    } else {
        if (!testing::hasCorpus())
            QSKIP("no corpus beside the repository");
        points = testing::corpusSummary(file).points;
    }
    QVERIFY(points->size() > 1000);
    const QImage sketch = RoutePainter(points).render(size, ratio);
    const QImage reference = testing::referenceRoute(*points, size, ratio);
    QCOMPARE(sketch.size(), reference.size());
    QCOMPARE(sketch.devicePixelRatio(), ratio);
    const testing::InkDifference difference = testing::compareInk(sketch, reference);
    QVERIFY(difference.inked > 1000);
    QVERIFY2(difference.share() < 0.01,
             qPrintable(u"%1 of %2 inked pixels differ"_s.arg(difference.differing).arg(difference.inked)));
}

void ActivityDrawingsTest::sketchDrawsSegmentsApartWithSquareEnds()
{
    // Two east-west lines from x = 29 to 319, at y = 314 and, in a segment of
    // its own, at y = 24.
    const auto points = shared({{-0.5, 0, 0}, {-0.5, 1, 0}, {0.5, 0, 1}, {0.5, 1, 1}});
    const QImage sketch = RoutePainter(points).render(workedArea, 1.0);
    const QRgb orange = qRgba(255, 74, 0, 255);
    QCOMPARE(sketch.pixel(174, 313), orange); // rows 313 and 314 lie inside 312.5 to 315.5
    QCOMPARE(sketch.pixel(174, 314), orange);
    QCOMPARE(sketch.pixel(174, 23), orange);
    QCOMPARE(sketch.pixel(30, 24), orange);
    QCOMPARE(qAlpha(sketch.pixel(174, 169)), 0); // nothing joins them
    QCOMPARE(qAlpha(sketch.pixel(319, 169)), 0);
    QCOMPARE(qAlpha(sketch.pixel(27, 314)), 0);  // butt ends stop at the end points
    QCOMPARE(qAlpha(sketch.pixel(320, 24)), 0);
    QCOMPARE(qAlpha(sketch.pixel(174, 316)), 0); // 3 units wide
    QCOMPARE(qAlpha(sketch.pixel(174, 311)), 0);
}

void ActivityDrawingsTest::chartDrawsBaselineLineAndLabel()
{
    const auto powers = std::make_shared<const std::vector<double>>(std::vector<double>{0, 100, 50});
    const QImage chart = PowerPainter(powers, Qt::black).render(QSizeF(300, 170), 1.0);
    QCOMPARE(chart.size(), QSize(300, 170));
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, chart);
    }
    // The power line passes through its middle vertex (150, 20) in orange.
    const QColor top = image.pixelColor(150, 20);
    QVERIFY2(top.red() > 200 && top.green() < 160 && top.blue() < 120, qPrintable(top.name()));
    // The baseline is a thin faint grey (30 % of the colour) at y = 150, away from the line.
    int darkest = 255;
    for (int y = 147; y <= 153; ++y) {
        const QColor base = image.pixelColor(250, y);
        QCOMPARE(base.red(), base.blue());
        darkest = std::min(darkest, base.red());
    }
    QVERIFY2(darkest > 120 && darkest < 240, qPrintable(QString::number(darkest)));
    QCOMPARE(image.pixelColor(250, 146), QColor(Qt::white));
    QCOMPARE(image.pixelColor(250, 154), QColor(Qt::white));
    // The label is dark text in the top-left corner.
    bool labelInk = false;
    for (int y = 0; y < 16 && !labelInk; ++y)
        for (int x = 0; x < 40 && !labelInk; ++x)
            labelInk = image.pixelColor(x, y).lightness() < 100;
    QVERIFY(labelInk);
}

void ActivityDrawingsTest::chartMatchesQPainter_data()
{
    // A corpus file, or a made-up list of 300,000 samples of a named shape.
    QTest::addColumn<QString>("source");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ride with power, ratio 1") << u"fit/gc-Garmin830_with_Stages.fit"_s << 1.0;
    QTest::newRow("ride with power, ratio 2") << u"fit/gc-Garmin830_with_Stages.fit"_s << 2.0;
    // Long ramps of the drawn vertices with sharp drops between them.
    QTest::newRow("sawtooth, ratio 1") << u"sawtooth"_s << 1.0;
    QTest::newRow("sawtooth, ratio 1.5") << u"sawtooth"_s << 1.5;
    // Every drawn vertex far from the last: thousands of long crossing strokes.
    QTest::newRow("noise, ratio 1") << u"noise"_s << 1.0;
    QTest::newRow("noise, ratio 2") << u"noise"_s << 2.0;
}

void ActivityDrawingsTest::chartMatchesQPainter()
{
    QFETCH(QString, source);
    QFETCH(qreal, ratio);
    std::shared_ptr<const std::vector<double>> powers;
    if (source.contains(u'/')) {
        if (!testing::hasCorpus())
            QSKIP("no corpus beside the repository");
        powers = testing::corpusSummary(source).powers;
        QVERIFY(powers->size() > 1000);
    } else {
        std::vector<double> samples(300'000);
        const std::size_t step = powerStep(samples.size());
        std::minstd_rand noise(7);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = source == u"sawtooth"_s ? static_cast<double>((i / step) % 40 * 10)
                                                 : static_cast<double>(noise() % 400);
        powers = std::make_shared<const std::vector<double>>(std::move(samples));
    }
    const QSizeF size(1000, 170);
    const QImage chart = PowerPainter(powers, Qt::black).render(size, ratio);
    const QImage reference = referenceChart(*powers, Qt::black, size, ratio);
    QCOMPARE(chart.size(), reference.size());
    QCOMPARE(chart.devicePixelRatio(), ratio);
    const testing::InkDifference difference = testing::compareInk(chart, reference);
    QVERIFY(difference.inked > 1000);
    QVERIFY2(difference.share() < 0.01,
             qPrintable(u"%1 of %2 inked pixels differ"_s.arg(difference.differing).arg(difference.inked)));
}

void ActivityDrawingsTest::worstCaseSketchesMatchFullStroke_data()
{
    // The track, and the points QPainter strokes for the same picture: the
    // same points, or for the longest zigzag 3,000 rounds of it. Each round
    // darkens QPainter's partly covered pixels, so the picture changes with
    // the rounds, but less and less: 4,096 rounds differ from all 300,000 on
    // 19 of 4,513 inked pixels, and stroking all 900,000 points takes QPainter
    // minutes.
    QTest::addColumn<Points>("track");
    QTest::addColumn<Points>("reference");
    QTest::addColumn<qreal>("ratio");
    // Stroked whole, a thousand outlines on the same pixels.
    QTest::newRow("zigzag, 1,000 rounds, ratio 1") << zigzag(1'000) << zigzag(1'000) << 1.0;
    QTest::newRow("zigzag, 1,000 rounds, ratio 2") << zigzag(1'000) << zigzag(1'000) << 2.0;
    // Drawn piece by piece, the repeats counted.
    QTest::newRow("zigzag, 3,000 rounds, ratio 1") << zigzag(3'000) << zigzag(3'000) << 1.0;
    QTest::newRow("zigzag, 3,000 rounds, ratio 2") << zigzag(3'000) << zigzag(3'000) << 2.0;
    // Also in parts, where there are processors for them.
    QTest::newRow("zigzag, 300,000 rounds, ratio 1") << zigzag(300'000) << zigzag(3'000) << 1.0;
    QTest::newRow("zigzag, 300,000 rounds, ratio 2") << zigzag(300'000) << zigzag(3'000) << 2.0;
    // Ink enough to cover the area many times: drawn piece by piece.
    QTest::newRow("random jumps, ratio 1") << randomJumps(12'000) << randomJumps(12'000) << 1.0;
    QTest::newRow("random jumps, ratio 1.5") << randomJumps(12'000) << randomJumps(12'000) << 1.5;
}

void ActivityDrawingsTest::worstCaseSketchesMatchFullStroke()
{
    QFETCH(Points, track);
    QFETCH(Points, reference);
    QFETCH(qreal, ratio);
    const QSizeF size(1000, 340);
    const QImage sketch = RoutePainter(shared(std::move(track))).render(size, ratio);
    const QImage full = testing::referenceRoute(reference, size, ratio);
    QCOMPARE(sketch.size(), full.size());
    const testing::InkDifference difference = testing::compareInk(sketch, full);
    QVERIFY(difference.inked > 1000);
    QVERIFY2(difference.share() < 0.01,
             qPrintable(u"%1 of %2 inked pixels differ"_s.arg(difference.differing).arg(difference.inked)));
}

void ActivityDrawingsTest::stoppedDrawingsGiveNoPicture()
{
    std::stop_source stop;
    stop.request_stop();
    QVERIFY(RoutePainter(shared(zigzag(100'000))).render(QSizeF(1000, 340), 1.0, stop.get_token()).isNull());
    const auto powers = std::make_shared<const std::vector<double>>(std::vector<double>(10'000, 150.0));
    QVERIFY(PowerPainter(powers, Qt::black).render(QSizeF(1000, 170), 1.0, stop.get_token()).isNull());
    // Not stopped, the same give pictures.
    QVERIFY(!RoutePainter(shared(zigzag(10))).render(QSizeF(1000, 340), 1.0).isNull());
    QVERIFY(!PowerPainter(powers, Qt::black).render(QSizeF(1000, 170), 1.0).isNull());
}

void ActivityDrawingsTest::noMemoryForThePictureIsAFailure()
{
    // Ten billion pixels: no picture can be had, which is an error, not an
    // empty picture.
    const QSizeF huge(100'000, 100'000);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, RoutePainter(shared(zigzag(2))).render(huge, 1.0));
}

void ActivityDrawingsTest::initTestCase()
{
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(700, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ActivityDrawingsTest::cleanup()
{
    for (QQuickItem *item : m_window->contentItem()->childItems())
        delete item;
}

void ActivityDrawingsTest::failingDrawingShowsWhy_data()
{
    QTest::addColumn<int>("kind"); // a TestPicture kind, or -1 for a route sketch too big for memory
    QTest::addColumn<QString>("failure");
    QTest::newRow("bad_alloc in the drawing") << int(TestPicture::Kind::BadAlloc) << u"Не хватило памяти, чтобы нарисовать."_s;
    QTest::newRow("another exception") << int(TestPicture::Kind::Fault) << u"Не удалось нарисовать."_s;
    QTest::newRow("no memory for the cells") << -1 << u"Не хватило памяти, чтобы нарисовать."_s;
}

void ActivityDrawingsTest::failingDrawingShowsWhy()
{
    QFETCH(int, kind);
    QFETCH(QString, failure);
    WorkerPicture *picture = nullptr;
    if (kind < 0) {
        auto *sketch = new RouteSketch(m_window->contentItem());
        sketch->setSize(QSizeF(100'000, 100'000));
        sketch->setTrack(QVariant::fromValue(ActivityTrack{shared(zigzag(2)), nullptr}));
        picture = sketch;
    } else {
        picture = new TestPicture(TestPicture::Kind(kind), m_window->contentItem());
        picture->setSize(QSizeF(300, 200));
    }
    QTRY_VERIFY_WITH_TIMEOUT(picture->ready(), 10000);
    QCOMPARE(picture->failure(), failure);
    QVERIFY(picture->picture().isNull());
    // The process goes on, and so does the window.
    QVERIFY(!m_window->grabWindow().isNull());
}

void ActivityDrawingsTest::newerRequestStopsTheRunningDrawing()
{
    auto *picture = new TestPicture(TestPicture::Kind::Endless, m_window->contentItem());
    const auto started = picture->started;
    const auto ended = picture->ended;
    picture->setSize(QSizeF(300, 200));
    QTRY_COMPARE_WITH_TIMEOUT(started->load(), 1, 10000);
    // A resize supersedes the endless drawing: it is asked to stop, and the
    // new one starts once it has.
    picture->setSize(QSizeF(320, 200));
    QTRY_COMPARE_WITH_TIMEOUT(started->load(), 2, 10000);
    QCOMPARE(ended->load(), 1);
    QVERIFY(!picture->ready());
    // The item going away stops the one running, so nothing is left to wait for.
    delete picture;
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCOMPARE(ended->load(), 2);
}

void ActivityDrawingsTest::newTrackTakesTheOldPictureAway()
{
    auto *sketch = new RouteSketch(m_window->contentItem());
    sketch->setSize(QSizeF(600, 340));
    sketch->setTrack(QVariant::fromValue(ActivityTrack{shared(zigzag(3)), nullptr}));
    QTRY_VERIFY_WITH_TIMEOUT(sketch->ready(), 10000);
    QVERIFY(!sketch->picture().isNull());
    // Another file: its figures show at once, so the old sketch must not.
    sketch->setTrack(QVariant::fromValue(ActivityTrack{shared(randomJumps(50'000)), nullptr}));
    QVERIFY(!sketch->ready());
    QVERIFY(sketch->picture().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(sketch->ready(), 20000);
    QVERIFY(!sketch->picture().isNull());
}

void ActivityDrawingsTest::pictureShowsAgainInANewNode()
{
    auto *sketch = new RouteSketch(m_window->contentItem());
    sketch->setSize(QSizeF(600, 340));
    sketch->setTrack(QVariant::fromValue(ActivityTrack{shared(zigzag(3)), nullptr}));
    QTRY_VERIFY_WITH_TIMEOUT(sketch->ready(), 10000);
    const QRect area(0, 0, 600, 340);
    QTRY_VERIFY(hasOrange(m_window->grabWindow(), area));
    // Out of the scene and back: the node is made anew for a picture that is
    // still the right one, so it is not drawn again, and the new node shows it.
    QSignalSpy readiness(sketch, &WorkerPicture::readyChanged);
    sketch->setParentItem(nullptr);
    QTRY_VERIFY(!hasOrange(m_window->grabWindow(), area));
    sketch->setParentItem(m_window->contentItem());
    QTRY_VERIFY(hasOrange(m_window->grabWindow(), area));
    QVERIFY(sketch->ready());
    QCOMPARE(readiness.count(), 0);
}

QTEST_MAIN(ActivityDrawingsTest)
#include "tst_activity_drawings.moc"
