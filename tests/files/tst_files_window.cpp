// The files screen in the real window: files opened through the (fake) file
// dialog, by a drop on the window and with Ctrl+O; the drawings on screen; the
// power chart read with the keys and the pointer; the ride's figures, laps
// and channel chart below it, the laps marked by keyboard and copied, the
// channel chart read with the keys and the pointer; and screenshots of the
// empty state, a GPX with segments, a FIT with power, the chart's marker and
// the ride's block, laps and channel chart in both themes, both layouts and
// at 200 %.

#include "ActivityDrawings.h"
#include "AppWindowHarness.h"
#include "ChannelMarker.h"
#include "FileFigures.h"
#include "FilesPageState.h"
#include "FilesTestSupport.h"
#include "PowerMarker.h"
#include "RideFigures.h"
#include "RideTexts.h"
#include "TextLines.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineF>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QTest>

using namespace kestrowan;
using kestrowan::testing::AppWindowHarness;
using namespace Qt::StringLiterals;

namespace {

constexpr int readLimit = 30000;
const QString segmentsGpx = u"gpx/gc-1292585194-20906.gpx"_s;
const QString powerFit = u"fit/pf-Edge810-Vector-2013-08-16-15-35-10.fit"_s;

FilesPageState *pageState(AppWindowHarness &app)
{
    QQuickItem *page = app.find(u"FilesPage"_s);
    return page ? page->property("pageState").value<FilesPageState *>() : nullptr;
}

void showFilesSection(AppWindowHarness &app)
{
    QQuickItem *entry = app.findVisible(u"sectionEntry3"_s);
    if (!entry)
        entry = app.findVisible(u"destination3"_s);
    QVERIFY(entry);
    app.click(entry);
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
}

// Scrolls the files screen so that the chart is in sight, with room below it.
void showChart(AppWindowHarness &app, QQuickItem *chart)
{
    QQuickItem *scroller = app.findVisible(u"filesScroller"_s);
    auto *flickable = scroller->property("contentItem").value<QQuickItem *>();
    const qreal chartBottom = chart->mapToItem(flickable->property("contentItem").value<QQuickItem *>(),
                                               QPointF(0, chart->height())).y();
    flickable->setProperty("contentY", std::max(0.0, chartBottom + 24 - scroller->height()));
    AppWindowHarness::settle(200);
}

// Reads a corpus file through the open button and waits until its sketch is drawn.
void openThroughDialog(AppWindowHarness &app, const QString &relative)
{
    app.platform().filePicker->answer = testing::corpusPath(relative);
    // At 200 % the button lies below the heading, under the bottom bar.
    QQuickItem *button = app.find(u"openFileButton"_s);
    QVERIFY(app.scrollIntoSight(button));
    app.click(button);
    FilesPageState *state = pageState(app);
    QVERIFY(state);
    QTRY_VERIFY_WITH_TIMEOUT(!state->reading(), readLimit);
    QVERIFY2(state->errorText().isEmpty(), qPrintable(state->errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(!state->rideReading(), readLimit);
    if (state->showsRoute())
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"routeSketch"_s)->property("ready").toBool(), readLimit);
    if (state->showsPower())
        QTRY_VERIFY_WITH_TIMEOUT(app.find(u"powerChart"_s)->property("ready").toBool(), readLimit);
    AppWindowHarness::settle(200);
}

// Drags the given addresses over the window and drops them; yields whether the
// window took the drag when it entered.
bool drop(AppWindowHarness &app, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre(app.window()->width() / 2, app.window()->height() / 2);
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.window(), &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
        QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(app.window(), &dropped);
    } else {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(app.window(), &leave);
    }
    return accepted;
}

bool hasOrange(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == qRgb(255, 74, 0))
                return true;
    return false;
}

// How many pixels of a picture drawn on a worker carry any ink.
qint64 inkedPixels(const QImage &picture)
{
    qint64 inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            inked += qAlpha(picture.pixel(x, y)) > 0;
    return inked;
}

QRect windowRect(const AppWindowHarness &app, QQuickItem *item)
{
    const qreal ratio = app.window()->devicePixelRatio();
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect((box.topLeft() * ratio).toPoint(), (box.size() * ratio).toSize());
}

} // namespace

class FilesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void figuresAndDrawings_data();
    void figuresAndDrawings();
    void previousFileStaysWhileAnotherIsRead();
    void dropOpensOnTheFilesScreen();
    void controlOOpensTheDialogFromAnySection();
    void themeChangeRedrawsTheChartOnly();
    void powerChartByKeysAndPointer();
    void powerMarkerScreenshots_data();
    void powerMarkerScreenshots();
    void rideBlockScreenshots_data();
    void rideBlockScreenshots();
    void lapsByKeyboardMarkAndCopy();
    void channelChartByKeysAndPointer();
    void legsOfAMultisportFile();
};

void FilesWindowTest::initTestCase()
{
    if (!testing::hasCorpus())
        QSKIP("no corpus beside the repository");
}

void FilesWindowTest::figuresAndDrawings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zoom");
    QTest::newRow("files-empty-wide-light") << QString() << 1240 << 1 << 100;
    QTest::newRow("files-empty-narrow-dark") << QString() << 700 << 2 << 100;
    QTest::newRow("files-gpx-segments-wide-light") << segmentsGpx << 1240 << 1 << 100;
    QTest::newRow("files-gpx-segments-narrow-dark") << segmentsGpx << 700 << 2 << 100;
    QTest::newRow("files-fit-power-wide-dark") << powerFit << 1240 << 2 << 100;
    QTest::newRow("files-fit-power-narrow-light") << powerFit << 700 << 1 << 100;
    // The smallest window at 200 %: the pictures drawn again at twice the size.
    QTest::newRow("files-empty-zoom200-dark") << QString() << 680 << 2 << 200;
    QTest::newRow("files-gpx-segments-zoom200-light") << segmentsGpx << 680 << 1 << 200;
    QTest::newRow("files-fit-power-zoom200-dark") << powerFit << 680 << 2 << 200;
    QTest::newRow("files-fit-power-zoom200-light") << powerFit << 680 << 1 << 200;
}

void FilesWindowTest::figuresAndDrawings()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, mode);
    QFETCH(int, zoom);
    AppWindowHarness app;
    const int height = zoom == 100 ? 820 : 560;
    QVERIFY(app.resize(width, height));
    QVERIFY(app.setZoom(zoom));
    app.setThemeMode(mode);
    showFilesSection(app);
    QVERIFY(app.findText(u"ОТКРЫТЬ FIT / GPX"_s));

    // At 200 % the page is taller than the window: what is checked is
    // scrolled into sight first, as a reader would.
    if (file.isEmpty()) {
        QQuickItem *empty = app.find(u"filesEmptyState"_s);
        QVERIFY(empty && empty->isVisible() && app.scrollIntoSight(empty));
        QVERIFY(app.findText(u"МАРШРУТ И ЦИФРЫ ТВОЕЙ ПОЕЗДКИ"_s));
        QVERIFY(!app.findVisible(u"filesSummary"_s));
    } else {
        openThroughDialog(app, file);
        const ActivitySummary expected = testing::corpusSummary(file);
        QVERIFY(!app.findVisible(u"filesEmptyState"_s));
        QTRY_VERIFY(app.scrollIntoSight(app.find(u"filesName"_s)));
        QVERIFY(app.findText(QString::fromStdString(expected.name)));
        QVERIFY(app.scrollIntoSight(app.find(u"figureDistance"_s)));
        QVERIFY(app.findText(distanceText(expected.distanceKm)));
        QVERIFY(app.scrollIntoSight(app.find(u"figurePoints"_s)));
        QVERIFY(app.findText(QString::number(expected.points->size())));
        QQuickItem *sketch = app.find(u"routeSketch"_s);
        QTRY_VERIFY(app.scrollIntoSight(sketch));
        QAccessibleInterface *sketchAccessible = QAccessible::queryAccessibleInterface(sketch);
        QVERIFY(sketchAccessible);
        QCOMPARE(sketchAccessible->text(QAccessible::Name), u"Схема маршрута по GPS-точкам, без карты"_s);
        const QImage shown = app.grab();
        QVERIFY(hasOrange(shown, windowRect(app, sketch)));
        QQuickItem *chart = app.find(u"powerChart"_s);
        QVERIFY(chart);
        QCOMPARE(chart->isVisible(), !expected.powers->empty());
        if (chart->isVisible()) {
            QAccessibleInterface *chartAccessible = QAccessible::queryAccessibleInterface(chart);
            QVERIFY(chartAccessible);
            QCOMPARE(chartAccessible->text(QAccessible::Name), powerChartDescription(*expected.averagePower()));
            showChart(app, chart);
            QVERIFY(hasOrange(app.grab(), windowRect(app, chart)));
        }
    }
    const QString path = app.screenshot(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(QImage(path).size(), QSize(width, height));
}

void FilesWindowTest::previousFileStaysWhileAnotherIsRead()
{
    AppWindowHarness app;
    showFilesSection(app);
    openThroughDialog(app, segmentsGpx);
    app.platform().filePicker->answer = testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s);
    QQuickItem *button = app.findVisible(u"openFileButton"_s);
    QTest::mouseClick(app.window(), Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // Reading now: the progress bar under a disabled button, the old figures below.
    QVERIFY(pageState(app)->reading());
    QVERIFY(!button->isEnabled());
    QVERIFY(app.findText(u"ЧИТАЕМ ФАЙЛ…"_s));
    QTRY_VERIFY(app.findVisible(u"readingProgress"_s));
    QVERIFY(app.findVisible(u"filesSummary"_s));
    QVERIFY(app.findVisible(u"routeSketch"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!pageState(app)->reading(), readLimit);
    QCOMPARE(pageState(app)->fileName(), u"gc-MultiSport-2019-11-24.fit"_s);
    QVERIFY(!app.findVisible(u"readingProgress"_s));
}

void FilesWindowTest::dropOpensOnTheFilesScreen()
{
    AppWindowHarness app;
    QVERIFY(!app.findVisible(u"FilesPage"_s));
    // Not an activity file: the window does not take the drag.
    QVERIFY(!drop(app, {QUrl::fromLocalFile(testing::corpusPath(u"SOURCES.md"_s))}));
    QVERIFY(!app.findVisible(u"FilesPage"_s));

    QVERIFY(drop(app, {QUrl::fromLocalFile(testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s))}));
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
    FilesPageState *state = pageState(app);
    QVERIFY(state->reading());
    // A second drop while reading supersedes the reading: the newer file is
    // the one shown.
    QVERIFY(drop(app, {QUrl::fromLocalFile(testing::corpusPath(segmentsGpx))}));
    QTRY_VERIFY_WITH_TIMEOUT(!state->reading(), readLimit);
    QCOMPARE(state->fileName(), segmentsGpx.section(u'/', -1));

    // A failure by drop shows the same texts as through the dialog.
    QVERIFY(drop(app, {QUrl::fromLocalFile(testing::corpusPath(u"gpx/syn-empty.gpx"_s))}));
    QTRY_VERIFY_WITH_TIMEOUT(!state->reading(), readLimit);
    QCOMPARE(state->errorText(), u"Файл пустой или больше 32 МБ."_s);
    QVERIFY(app.findText(u"Файл пустой или больше 32 МБ."_s));
    QCOMPARE(app.platform().filePicker->calls, 0);
}

// Ctrl+O shows the files screen from wherever the window is and opens its
// dialog there; while a file is read it is refused, as the open button is.
void FilesWindowTest::controlOOpensTheDialogFromAnySection()
{
    AppWindowHarness app;
    // Shortcuts go to the window that has the keyboard.
    app.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    app.key(Qt::Key_O); // plain O does nothing anywhere
    AppWindowHarness::settle(100);
    QVERIFY(!app.findVisible(u"FilesPage"_s));
    QCOMPARE(app.platform().filePicker->calls, 0);

    QTest::keyClick(app.window(), Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
    QCOMPARE(app.platform().filePicker->calls, 1);
    QTRY_VERIFY(!pageState(app)->reading()); // the fake dialog was dismissed
    QVERIFY(pageState(app)->errorText().isEmpty());
    // The button that does the same names the shortcut in its tool tip.
    QQuickItem *button = app.findVisible(u"openFileButton"_s);
    QVERIFY(button);
    QCOMPARE(QQmlProperty(button, u"ToolTip.text"_s, qmlContext(button)).read().toString(),
             u"Открыть файл ("_s + QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText) + u')');

    // From another section, while a dropped file is still being read: refused,
    // and the window stays where it is.
    QVERIFY(drop(app, {QUrl::fromLocalFile(testing::corpusPath(u"fit/gc-MultiSport-2019-11-24.fit"_s))}));
    app.window()->findChild<QObject *>(u"shellState"_s)->setProperty("currentSection", 0);
    QVERIFY(!app.findVisible(u"FilesPage"_s));
    QVERIFY(pageState(app)->reading());
    QTest::keyClick(app.window(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(app.platform().filePicker->calls, 1);
    QVERIFY(!app.findVisible(u"FilesPage"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!pageState(app)->reading(), readLimit);
    QTest::keyClick(app.window(), Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(app.platform().filePicker->calls, 2);
    QTRY_VERIFY(app.findVisible(u"FilesPage"_s));
}

void FilesWindowTest::themeChangeRedrawsTheChartOnly()
{
    AppWindowHarness app;
    app.setThemeMode(1);
    showFilesSection(app);
    openThroughDialog(app, powerFit);
    auto *sketch = qobject_cast<RouteSketch *>(app.findVisible(u"routeSketch"_s));
    auto *chart = qobject_cast<PowerChart *>(app.findVisible(u"powerChart"_s));
    QVERIFY(sketch && chart);
    const QColor lightInk = chart->color();
    QSignalSpy sketchRenders(sketch, &RouteSketch::readyChanged);

    app.setThemeMode(2);
    QVERIFY(chart->color() != lightInk);
    QTRY_VERIFY(chart->ready());
    AppWindowHarness::settle(100);
    // The chart's label takes the new on-surface colour; the sketch keeps its picture.
    const QImage shown = app.grab();
    const QRect label = windowRect(app, chart).adjusted(0, 0, 0, 0);
    int brightest = 0;
    for (int y = label.top(); y < label.top() + 14; ++y)
        for (int x = label.left(); x < label.left() + 40; ++x)
            brightest = std::max(brightest, QColor(shown.pixel(x, y)).lightness());
    QVERIFY2(brightest > 180, qPrintable(QString::number(brightest)));
    QCOMPARE(sketchRenders.size(), 0);
    QVERIFY(sketch->ready());
}

namespace {

QString spokenDescription(QQuickItem *item)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Description) : u"(not accessible)"_s;
}

QString markerLabel(AppWindowHarness &app)
{
    QQuickItem *label = app.findVisible(u"powerMarkerLabel"_s);
    return label ? label->property("text").toString() : QString();
}


} // namespace

// Tab reaches the chart; the keys and the pointer move the marker by drawn
// samples; its label and the chart's description name the record and its
// power; the chart's picture is not drawn again meanwhile.
void FilesWindowTest::powerChartByKeysAndPointer()
{
    AppWindowHarness app;
    showFilesSection(app);
    openThroughDialog(app, powerFit);
    const ActivitySummary summary = testing::corpusSummary(powerFit);
    const std::vector<double> &powers = *summary.powers;
    const std::size_t drawn = powerDrawnCount(powers.size());
    QVERIFY(drawn > 20);
    const auto expectedLabel = [&](std::size_t sample) {
        const std::size_t record = powerRecordOf(sample, powers.size());
        return u"Запись %1 · %2 Вт"_s.arg(record + 1).arg(roundedWatts(powers[record]));
    };
    auto *chart = qobject_cast<PowerChart *>(app.findVisible(u"powerChart"_s));
    QVERIFY(chart);
    QSignalSpy redrawn(chart, &PowerChart::readyChanged);
    QVERIFY(!app.findVisible(u"powerMarker"_s));
    QCOMPARE(spokenDescription(chart), QString());

    // Tab from the open button goes to the chart.
    app.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    app.findVisible(u"openFileButton"_s)->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && !chart->hasActiveFocus(); ++i)
        app.key(Qt::Key_Tab);
    QVERIFY(chart->hasActiveFocus());
    QTRY_VERIFY(app.findVisible(u"powerMarker"_s));
    QVERIFY(app.findVisible(u"powerChartFocusRing"_s));
    QCOMPARE(markerLabel(app), expectedLabel(0));
    QCOMPARE(spokenDescription(chart), expectedLabel(0));

    struct Step {
        Qt::Key key;
        std::size_t sample;
    };
    const std::size_t tenth = drawn / 10;
    const Step steps[] = {
        {Qt::Key_Right, 1},          {Qt::Key_Right, 2},       {Qt::Key_Left, 1},
        {Qt::Key_PageUp, 1 + tenth}, {Qt::Key_PageDown, 1},    {Qt::Key_End, drawn - 1},
        {Qt::Key_Right, drawn - 1},  {Qt::Key_Home, 0},        {Qt::Key_Left, 0},
    };
    for (const Step &step : steps) {
        app.key(step.key);
        QTRY_COMPARE(markerLabel(app), expectedLabel(step.sample));
        QCOMPARE(spokenDescription(chart), expectedLabel(step.sample));
    }
    // The dot lies on the drawn line: where the chart puts that record.
    app.key(Qt::Key_End);
    QQuickItem *dot = app.findVisible(u"powerMarkerDot"_s);
    const QPointF centre = dot->mapToItem(chart, QPointF(dot->width() / 2, dot->height() / 2));
    const std::size_t lastRecord = powerRecordOf(drawn - 1, powers.size());
    const QPointF expected = powerPoint(lastRecord, powers.size(), powers[lastRecord], powerTop(powers), chart->size());
    QVERIFY2(QLineF(centre, expected).length() < 1, qPrintable(u"%1,%2"_s.arg(centre.x()).arg(centre.y())));

    // The pointer over the chart moves the marker to the nearest drawn sample.
    showChart(app, chart);
    for (const double share : {0.25, 0.5, 0.9}) {
        const QPoint at = chart->mapToScene(QPointF(share * chart->width(), chart->height() / 2)).toPoint();
        QTest::mouseMove(app.window(), at);
        const std::size_t sample = powerDrawnNear(chart->mapFromScene(QPointF(at)).x(), chart->width(), powers.size());
        QTRY_COMPARE(markerLabel(app), expectedLabel(sample));
    }
    AppWindowHarness::settle(100);
    // Moving the marker never drew the picture again.
    QCOMPARE(redrawn.size(), 0);
    QVERIFY(chart->ready());

    // Away from the chart, without the focus, the marker goes.
    app.findVisible(u"openFileButton"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::mouseMove(app.window(), QPoint(5, 5));
    QTRY_VERIFY(!app.findVisible(u"powerMarker"_s));
    QCOMPARE(spokenDescription(chart), QString());
}

void FilesWindowTest::powerMarkerScreenshots_data()
{
    AppWindowHarness::addLookRows();
}

void FilesWindowTest::powerMarkerScreenshots()
{
    AppWindowHarness app;
    QVERIFY(app.applyLook());
    showFilesSection(app);
    openThroughDialog(app, powerFit);
    // Below the fold in the narrow window until scrolled to.
    auto *chart = qobject_cast<PowerChart *>(app.find(u"powerChart"_s));
    QVERIFY(chart);
    chart->forceActiveFocus(Qt::TabFocusReason);
    // Near the right edge, where the label turns to the marker's left.
    app.key(Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        app.key(Qt::Key_PageDown);
    showChart(app, chart);
    QTRY_VERIFY(app.findVisible(u"powerMarkerLabel"_s));
    QQuickItem *tag = app.findVisible(u"powerMarkerTag"_s);
    const QRectF tagBox = tag->mapRectToItem(chart, QRectF(0, 0, tag->width(), tag->height()));
    QVERIFY(QRectF(0, 0, chart->width(), chart->height()).contains(tagBox));
    app.screenshot(u"files-power-marker-"_s + QString::fromLatin1(QTest::currentDataTag()));
    // The pointer, left where the open button was, lies over the chart at 200 %
    // and would move the marker.
    QTest::mouseMove(app.window(), QPoint(5, 5));
    app.key(Qt::Key_End);
    AppWindowHarness::settle(100);
    app.screenshot(u"files-power-marker-end-"_s + QString::fromLatin1(QTest::currentDataTag()));

    // The dot lies on the drawn line at every zoom: the chart is drawn, and the
    // marker placed, in the units of the look at 100 %.
    QFETCH(int, zoom);
    const qreal factor = zoom / 100.0;
    const ActivitySummary summary = testing::corpusSummary(powerFit);
    const std::vector<double> &powers = *summary.powers;
    const std::size_t lastRecord = powerRecordOf(powerDrawnCount(powers.size()) - 1, powers.size());
    const QPointF expected =
        powerPoint(lastRecord, powers.size(), powers[lastRecord], powerTop(powers), chart->size() / factor) * factor;
    QQuickItem *dot = app.findVisible(u"powerMarkerDot"_s);
    QVERIFY(dot);
    const QPointF centre = dot->mapToItem(chart, QPointF(dot->width() / 2, dot->height() / 2));
    QVERIFY2(QLineF(centre, expected).length() < 1, qPrintable(u"%1,%2 instead of %3,%4"_s.arg(centre.x()).arg(centre.y()).arg(expected.x()).arg(expected.y())));
}

namespace {

// A FIT with laps, power, heart rate, cadence, speed and elevation.
const QString lapsFit = powerFit;

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : u"(not accessible)"_s;
}

// Scrolls so that `item`'s top is in sight near the top of the window.
void showFromTop(AppWindowHarness &app, QQuickItem *item)
{
    QQuickItem *scroller = app.findVisible(u"filesScroller"_s);
    auto *flickable = scroller->property("contentItem").value<QQuickItem *>();
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal bottom = std::max(0.0, content->height() - scroller->height());
    flickable->setProperty("contentY", std::clamp(top - 16, 0.0, bottom));
    AppWindowHarness::settle(200);
}

} // namespace

void FilesWindowTest::rideBlockScreenshots_data()
{
    AppWindowHarness::addLookRows();
}

// The ride's figures, the channel chart with its marker, the laps with one
// marked, and the sketch with that lap and the marker's dot over it.
void FilesWindowTest::rideBlockScreenshots()
{
    AppWindowHarness app;
    QVERIFY(app.applyLook());
    showFilesSection(app);
    openThroughDialog(app, lapsFit);
    const QString look = QString::fromLatin1(QTest::currentDataTag());
    const ActivitySummary expected = testing::corpusSummary(lapsFit);
    QVERIFY(expected.figures && expected.ride);
    FilesPageState *state = pageState(app);

    const QList<RideTile> tiles = rideTiles(*expected.figures, expected.distanceKm);
    QVERIFY(tiles.size() >= 6);
    for (int i = 0; i < tiles.size(); ++i) {
        QQuickItem *tile = app.find(u"rideFigure_%1"_s.arg(i));
        QVERIFY(tile);
        QCOMPARE(accessibleName(tile), tiles[i].caption + u": "_s + tiles[i].value
                                           + (tiles[i].note.isEmpty() ? QString() : u", "_s + tiles[i].note));
    }
    showFromTop(app, app.find(u"rideFigures"_s));
    app.screenshot(u"files-ride-figures-"_s + look);

    auto *chart = qobject_cast<ChannelChart *>(app.find(u"channelChart"_s));
    QVERIFY(chart && chart->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(chart->ready(), readLimit);
    QVERIFY(inkedPixels(chart->picture()) > 1000);
    chart->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        app.key(Qt::Key_PageUp);
    showFromTop(app, app.find(u"channelAxis"_s));
    QTRY_VERIFY(app.findVisible(u"channelMarker"_s));
    const QString reading = app.find(u"channelReading"_s)->property("text").toString();
    QVERIFY(reading.contains(u" уд/мин"_s) && reading.contains(u" Вт"_s));
    QCOMPARE(spokenDescription(chart), reading);
    app.screenshot(u"files-channels-"_s + look);

    QVERIFY(expected.figures->laps.size() >= 2);
    QQuickItem *lap = app.find(u"lapRow_1"_s);
    QVERIFY(lap);
    lap->forceActiveFocus(Qt::TabFocusReason);
    app.key(Qt::Key_Return);
    QCOMPARE(state->markedList(), u"lap"_s);
    QCOMPARE(state->markedIndex(), 1);
    showFromTop(app, app.find(u"lapRows"_s));
    app.screenshot(u"files-laps-"_s + look);

    // The marked lap over the sketch, and the marker's dot, while the chart
    // has the focus.
    auto *stretch = qobject_cast<RouteStretch *>(app.find(u"routeStretch"_s));
    QTRY_VERIFY_WITH_TIMEOUT(stretch->ready(), readLimit);
    QVERIFY(inkedPixels(stretch->picture()) > 100);
    chart->forceActiveFocus(Qt::TabFocusReason);
    showFromTop(app, app.find(u"routeBox"_s));
    QTRY_VERIFY(app.findVisible(u"routeMarkerDot"_s));
    app.screenshot(u"files-ride-sketch-"_s + look);
}

// A lap row takes the focus like any row: Enter marks its stretch and Enter
// again unmarks it, Ctrl+C copies the row's lines.
void FilesWindowTest::lapsByKeyboardMarkAndCopy()
{
    AppWindowHarness app;
    showFilesSection(app);
    openThroughDialog(app, lapsFit);
    const ActivitySummary expected = testing::corpusSummary(lapsFit);
    QVERIFY(expected.figures && expected.figures->laps.size() >= 2);
    FilesPageState *state = pageState(app);
    auto *stretch = qobject_cast<RouteStretch *>(app.find(u"routeStretch"_s));
    auto *sketch = qobject_cast<RouteSketch *>(app.find(u"routeSketch"_s));
    QVERIFY(stretch && sketch);
    QSignalSpy sketchRedrawn(sketch, &RouteSketch::readyChanged);
    QCOMPARE(inkedPixels(stretch->picture()), 0);

    app.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QQuickItem *lap = app.find(u"lapRow_0"_s);
    lap->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(lap->hasActiveFocus());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(app.window(), Qt::Key_C, Qt::ControlModifier);
    const Row row = lapRow(0, expected.figures->laps[0]);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), TextLines::rowText(row.leading, row.title, row.subtitle, QString()));

    app.key(Qt::Key_Return);
    QCOMPARE(state->markedList(), u"lap"_s);
    QCOMPARE(state->markedIndex(), 0);
    QCOMPARE(state->stretchFirst(), int(expected.figures->laps[0].records.first));
    QCOMPARE(state->stretchEnd(), int(expected.figures->laps[0].records.end));
    QVERIFY(app.find(u"markedBar"_s, lap)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(stretch->ready(), readLimit);
    const qint64 first = inkedPixels(stretch->picture());
    QVERIFY(first > 100);
    // Another lap: another stretch.
    QQuickItem *next = app.find(u"lapRow_1"_s);
    next->forceActiveFocus(Qt::TabFocusReason);
    app.key(Qt::Key_Enter);
    QCOMPARE(state->markedIndex(), 1);
    QVERIFY(!app.find(u"markedBar"_s, lap)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(stretch->ready(), readLimit);
    QVERIFY(inkedPixels(stretch->picture()) > 100);
    // Again: nothing marked.
    app.key(Qt::Key_Return);
    QCOMPARE(state->markedList(), QString());
    QCOMPARE(state->stretchFirst(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(stretch->ready(), readLimit);
    QCOMPARE(inkedPixels(stretch->picture()), 0);
    // The sketch itself was never drawn again.
    QCOMPARE(sketchRedrawn.size(), 0);
}

// Tab reaches the channel chart after the power chart; the keys and the
// pointer move its marker, the reading line and the description follow, the
// dot on the sketch stands at the record's place; no picture is drawn again
// until the axis is switched.
void FilesWindowTest::channelChartByKeysAndPointer()
{
    AppWindowHarness app;
    showFilesSection(app);
    openThroughDialog(app, lapsFit);
    const ActivitySummary expected = testing::corpusSummary(lapsFit);
    QVERIFY(expected.figures && expected.ride);
    auto *chart = qobject_cast<ChannelChart *>(app.find(u"channelChart"_s));
    auto *sketch = qobject_cast<RouteSketch *>(app.find(u"routeSketch"_s));
    auto *powerChart = qobject_cast<PowerChart *>(app.find(u"powerChart"_s));
    QVERIFY(chart && sketch && powerChart);
    QTRY_VERIFY_WITH_TIMEOUT(chart->ready(), readLimit);
    QSignalSpy chartRedrawn(chart, &ChannelChart::readyChanged);
    QSignalSpy sketchRedrawn(sketch, &RouteSketch::readyChanged);
    QSignalSpy powerRedrawn(powerChart, &PowerChart::readyChanged);

    app.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    powerChart->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && !chart->hasActiveFocus(); ++i)
        app.key(Qt::Key_Tab);
    QVERIFY(chart->hasActiveFocus());
    QTRY_VERIFY(app.findVisible(u"channelMarker"_s));
    QVERIFY(app.findVisible(u"channelChartFocusRing"_s));

    const RideRecords &records = expected.ride->records;
    const std::span<const float> moving(expected.figures->movingAxis);
    const AxisSpan span = *axisSpan(moving);
    const std::size_t steps = channelSteps(records.size());
    const auto readingAt = [&](std::size_t step) {
        return channelReading(records, *expected.figures, *recordAtStep(moving, span, step, steps));
    };
    const auto shownReading = [&] { return app.find(u"channelReading"_s)->property("text").toString(); };
    QCOMPARE(shownReading(), readingAt(0));
    struct Step {
        Qt::Key key;
        std::size_t step;
    };
    const std::size_t tenth = (steps + 1) / 10;
    const Step moves[] = {{Qt::Key_Right, 1}, {Qt::Key_PageUp, 1 + tenth}, {Qt::Key_Left, tenth},
                          {Qt::Key_End, steps}, {Qt::Key_Home, 0}};
    for (const Step &move : moves) {
        app.key(move.key);
        QTRY_COMPARE(shownReading(), readingAt(move.step));
        QCOMPARE(spokenDescription(chart), readingAt(move.step));
    }

    // The dot on the sketch stands where the sketch draws that record.
    app.key(Qt::Key_End);
    QQuickItem *dot = app.find(u"routeMarkerDot"_s);
    QVERIFY(dot && dot->isVisible());
    const std::size_t record = *recordAtStep(moving, span, steps, steps);
    const std::size_t point = *pointNear(records, record);
    const QPointF expectedAt =
        routeProjection(*expected.points, sketch->size())->map((*expected.points)[point]);
    const QPointF centre = dot->mapToItem(sketch, QPointF(dot->width() / 2, dot->height() / 2));
    QVERIFY2(QLineF(centre, expectedAt).length() < 1, qPrintable(u"%1,%2"_s.arg(centre.x()).arg(centre.y())));

    // The pointer over the chart moves the marker to the nearest step.
    showChart(app, chart);
    const QPoint at = chart->mapToScene(QPointF(0.3 * chart->width(), chart->height() / 2)).toPoint();
    QTest::mouseMove(app.window(), at);
    QTRY_COMPARE(shownReading(), readingAt(stepNear(chart->mapFromScene(QPointF(at)).x(), chart->width(), steps)));
    AppWindowHarness::settle(100);
    QCOMPARE(chartRedrawn.size(), 0);
    QCOMPARE(sketchRedrawn.size(), 0);
    QCOMPARE(powerRedrawn.size(), 0);

    // Over the distance: the chart is drawn again and the same place reads
    // the record at that distance.
    QQuickItem *distance = app.find(u"segment_1"_s, app.find(u"channelAxis"_s));
    QVERIFY(app.scrollIntoSight(distance));
    app.click(distance);
    QCOMPARE(chart->axis(), 1);
    QTRY_VERIFY(chartRedrawn.size() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(chart->ready(), readLimit);
    QVERIFY(accessibleName(chart).endsWith(u"по дистанции"_s));
    QCOMPARE(sketchRedrawn.size(), 0);
}

// A file of several sessions lists its legs; one chosen marks its records.
void FilesWindowTest::legsOfAMultisportFile()
{
    const QString multisport = u"fit/gc-MultiSport-2019-11-24.fit"_s;
    AppWindowHarness app;
    showFilesSection(app);
    openThroughDialog(app, multisport);
    const ActivitySummary expected = testing::corpusSummary(multisport);
    QVERIFY(expected.ride && expected.ride->sessions.size() > 1);
    QQuickItem *leg = app.find(u"legRow_1"_s);
    QVERIFY(leg && leg->isVisible());
    QCOMPARE(app.find(u"rowTitle"_s, leg)->property("text").toString(), sportText(expected.ride->sessions[1].sport));
    leg->forceActiveFocus(Qt::TabFocusReason);
    app.key(Qt::Key_Return);
    QCOMPARE(pageState(app)->markedList(), u"leg"_s);
    auto *stretch = qobject_cast<RouteStretch *>(app.find(u"routeStretch"_s));
    QTRY_VERIFY_WITH_TIMEOUT(stretch->ready(), readLimit);
    QVERIFY(inkedPixels(stretch->picture()) > 100);
    showFromTop(app, app.find(u"legRows"_s));
    app.screenshot(u"files-legs-wide-light"_s);
}

QTEST_MAIN(FilesWindowTest)
#include "tst_files_window.moc"
