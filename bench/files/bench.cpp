// Measures the files screen on the largest files it accepts:
//   - the route sketch prepared and rasterised for a 1000 × 340 area at device
//     pixel ratios 1 and 2 (median of repeated renders);
//   - the power chart of the same file drawn for a 1000 × 170 area at both
//     ratios (median of repeated renders);
//   - how far that picture is from QPainter's full-precision stroke of every
//     point (share of inked pixels whose coverage differs by more than a
//     quarter), on a real track of a few thousand points and on the largest;
//   - in the real window, from handing over each 32 MiB file to the first
//     frame that shows its sketch: the whole time (the first opening and the
//     median) and the longest gap between two turns of the event loop;
//   - with the FIT on display, the marker of the power chart and that of the
//     channel chart moved by a held arrow key (a press every 16 ms, 300 of
//     them, five times each): the longest gap between two turns of the event
//     loop meanwhile, the time each press took to handle, and whether either
//     picture was drawn again.
//
//   kestrowan-files-bench RUNS DATA_DIR CORPUS_TRACK [--window-only]
//   kestrowan-files-bench RUNS --worst-case FILE
//   kestrowan-files-bench 1 --quit-while-drawing FILE
//
// --window-only measures the window alone (run again with QT_SCALE_FACTOR=2
// for the window at device pixel ratio 2).
//
// DATA_DIR holds ride-32mb.fit and ride-32mb.gpx (kestrowan-activity-generate).
//
// --worst-case measures the window on FILE (one of the worst cases that
// kestrowan-files-generate writes), with the process's peak memory, and then
// the sketch alone at ratios 1 and 2.
// --quit-while-drawing opens FILE, closes the window once the file is read
// and its sketch is being drawn (as Ctrl+Q does), prints the wall clock at
// that moment (`closed_at_ms`, milliseconds since the epoch) and ends as the
// app does; bench/files/run takes the time until the process has ended.

#include "ActivityDrawings.h"
#include "AppEntry.h"
#include "FilesPageState.h"
#include "ParseActivity.h"
#include "PeakMemory.h"
#include "PowerPainter.h"
#include "RoutePainter.h"
#include "RouteReference.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace kestrowan;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double milliseconds(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

ActivitySummary read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    const QByteArray bytes = file.readAll();
    return parseActivity(QFileInfo(path).fileName().toStdString(),
                         std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

const QSizeF area(1000, 340);

void sketchSpeed(const char *label, const ActivitySummary &summary, int runs)
{
    const RoutePainter painter(summary.points);
    for (qreal ratio : {1.0, 2.0}) {
        painter.render(area, ratio); // warm: the allocator's pages are touched once
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            const QImage image = painter.render(area, ratio);
            times.push_back(milliseconds(clock));
        }
        std::printf("{\"measure\":\"sketch\",\"file\":\"%s\",\"points\":%zu,\"ratio\":%.0f,\"median_ms\":%.1f,"
                    "\"min_ms\":%.1f,\"max_ms\":%.1f}\n",
                    label, summary.points->size(), ratio, median(times), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()));
        std::fflush(stdout);
    }
}

void chartSpeed(const char *label, const ActivitySummary &summary, int runs)
{
    const PowerPainter painter(summary.powers, Qt::black);
    for (qreal ratio : {1.0, 2.0}) {
        painter.render(QSizeF(1000, 170), ratio); // warm: fonts are loaded once
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            const QImage image = painter.render(QSizeF(1000, 170), ratio);
            times.push_back(milliseconds(clock));
        }
        std::printf("{\"measure\":\"chart\",\"file\":\"%s\",\"samples\":%zu,\"ratio\":%.0f,\"median_ms\":%.1f,"
                    "\"min_ms\":%.1f,\"max_ms\":%.1f}\n",
                    label, summary.powers->size(), ratio, median(times), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()));
        std::fflush(stdout);
    }
}

void sketchQuality(const char *label, const ActivitySummary &summary)
{
    for (qreal ratio : {1.0, 2.0}) {
        const QImage sketch = RoutePainter(summary.points).render(area, ratio);
        QElapsedTimer clock;
        clock.start();
        const QImage reference = testing::referenceRoute(*summary.points, area, ratio);
        const double referenceMs = milliseconds(clock);
        const testing::InkDifference difference = testing::compareInk(sketch, reference);
        std::printf("{\"measure\":\"quality\",\"file\":\"%s\",\"points\":%zu,\"ratio\":%.0f,\"inked\":%lld,"
                    "\"differing\":%lld,\"share_percent\":%.3f,\"full_stroke_ms\":%.0f}\n",
                    label, summary.points->size(), ratio, static_cast<long long>(difference.inked),
                    static_cast<long long>(difference.differing), difference.share() * 100, referenceMs);
        std::fflush(stdout);
    }
}

template <typename T>
T *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return qobject_cast<T *>(root);
    for (QQuickItem *child : root->childItems())
        if (T *found = findItem<T>(child, name))
            return found;
    return nullptr;
}

// The longest gap between two turns of the event loop, in nanoseconds of
// `clock`, as a 1 ms timer started with `clock` sees it.
class LoopTurns {
public:
    explicit LoopTurns(const QElapsedTimer &clock) : m_clock(clock)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gap = std::max(m_gap, now - m_lastTurn);
            m_lastTurn = now;
        });
    }

    void start() { m_timer.start(); }
    // Between two ticks of the timer.
    qint64 longestGap() const { return m_gap; }
    // With the time since its last tick counted as a gap too.
    qint64 longestGapUntilNow() const { return std::max(m_gap, m_clock.nsecsElapsed() - m_lastTurn); }

private:
    const QElapsedTimer &m_clock;
    QTimer m_timer;
    qint64 m_lastTurn = 0;
    qint64 m_gap = 0;
};

// Opens the file in the window as a drop or the command line does, and waits
// for the first frame after its sketch is ready.
void windowRun(QQuickWindow &window, const QString &path, double &total, double &longestGap)
{
    QElapsedTimer clock;
    LoopTurns turns(clock);
    QEventLoop loop;
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        QQuickItem *content = window.contentItem();
        auto *state = findItem<QQuickItem>(content, QStringLiteral("FilesPage"));
        auto *sketch = findItem<RouteSketch>(content, QStringLiteral("routeSketch"));
        if (!state || !sketch || drawn)
            return;
        auto *pageState = state->property("pageState").value<FilesPageState *>();
        if (pageState && !pageState->reading() && pageState->fileName() == QFileInfo(path).fileName()
            && sketch->ready()) {
            drawn = true;
            total = milliseconds(clock);
            loop.quit();
        }
    }, Qt::QueuedConnection);
    clock.start();
    turns.start();
    QMetaObject::invokeMethod(&window, "openActivityFile", Q_ARG(QVariant, path));
    loop.exec();
    QObject::disconnect(connection);
    longestGap = static_cast<double>(turns.longestGapUntilNow()) / 1e6;
}

// Moves the marker of the chart named `chartName` with Right, as a held key
// repeats it, and measures the longest gap between two turns of the event
// loop; a picture drawn again meanwhile is counted.
void markerRun(QQuickWindow &window, const char *chartName, const char *label)
{
    auto *chart = findItem<WorkerPicture>(window.contentItem(), QString::fromLatin1(chartName));
    if (!chart || !chart->isVisible()) {
        std::printf("{\"measure\":\"marker\",\"chart\":\"%s\",\"shown\":false}\n", label);
        std::fflush(stdout);
        return;
    }
    chart->forceActiveFocus(Qt::TabFocusReason);
    int redrawn = 0;
    const auto redraws = QObject::connect(chart, &WorkerPicture::readyChanged, [&] { ++redrawn; });
    QElapsedTimer clock;
    LoopTurns turns(clock);
    constexpr int presses = 300;
    int pressed = 0;
    std::vector<double> handling; // per press, ms
    QEventLoop loop;
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(16);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (pressed == presses) {
            loop.quit();
            return;
        }
        ++pressed;
        const qint64 before = clock.nsecsElapsed();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
        handling.push_back(static_cast<double>(clock.nsecsElapsed() - before) / 1e6);
    });
    clock.start();
    turns.start();
    keys.start();
    loop.exec();
    QObject::disconnect(redraws);
    std::printf("{\"measure\":\"marker\",\"chart\":\"%s\",\"presses\":%d,\"ratio\":%.0f,"
                "\"longest_gap_ms\":%.1f,\"median_press_ms\":%.2f,\"max_press_ms\":%.2f,"
                "\"pictures_drawn_again\":%d}\n",
                label, presses, window.effectiveDevicePixelRatio(), static_cast<double>(turns.longestGap()) / 1e6,
                median(handling), *std::max_element(handling.begin(), handling.end()), redrawn);
    std::fflush(stdout);
}

QQuickWindow *openWindow(QQmlApplicationEngine &engine)
{
    QQuickWindow *window = startApp(engine);
    if (!window)
        std::exit(1);
    placeMainWindow(*window);
    window->show();
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    return window;
}

int worstCase(QGuiApplication &, int runs, const QString &path)
{
    QQmlApplicationEngine engine;
    QQuickWindow *window = openWindow(engine);
    std::vector<double> totals, gaps;
    for (int i = 0; i < runs; ++i) {
        double total = 0, gap = 0;
        windowRun(*window, path, total, gap);
        totals.push_back(total);
        gaps.push_back(gap);
        QEventLoop pause;
        QTimer::singleShot(300, &pause, &QEventLoop::quit);
        pause.exec();
    }
    std::printf("{\"measure\":\"worst case\",\"file\":\"%s\",\"runs\":%d,\"ratio\":%.0f,\"median_total_ms\":%.1f,"
                "\"max_total_ms\":%.1f,\"median_longest_gap_ms\":%.1f,\"peak_rss_mib\":%.1f}\n",
                qPrintable(QFileInfo(path).fileName()), runs, window->effectiveDevicePixelRatio(), median(totals),
                *std::max_element(totals.begin(), totals.end()), median(gaps), static_cast<double>(kestrowan::bench::peakResidentKiB()) / 1024.0);
    std::fflush(stdout);
    // Then the sketch alone, at both ratios (after the peak memory was taken).
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    sketchSpeed(name.constData(), read(path), runs);
    return 0;
}

int quitWhileDrawing(QGuiApplication &application, const QString &path)
{
    QQmlApplicationEngine engine;
    QQuickWindow *window = openWindow(engine);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *page = findItem<QQuickItem>(window->contentItem(), QStringLiteral("FilesPage"));
        auto *sketch = findItem<RouteSketch>(window->contentItem(), QStringLiteral("routeSketch"));
        auto *state = page ? page->property("pageState").value<FilesPageState *>() : nullptr;
        if (!state || state->reading() || state->fileName() != QFileInfo(path).fileName() || !sketch)
            return;
        poll.stop();
        // A moment into the drawing, as a person would press Ctrl+Q.
        QTimer::singleShot(50, window, [window, sketch] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("{\"measure\":\"quit\",\"sketch_drawn_before\":%s,\"closed_at_ms\":%lld}\n",
                        sketch->ready() ? "true" : "false",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
            std::fflush(stdout);
            window->close();
        });
    });
    poll.start();
    QMetaObject::invokeMethod(window, "openActivityFile", Q_ARG(QVariant, path));
    return application.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc == 4 && std::strcmp(argv[2], "--worst-case") == 0)
        return worstCase(application, std::max(1, std::atoi(argv[1])), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[2], "--quit-while-drawing") == 0)
        return quitWhileDrawing(application, QString::fromLocal8Bit(argv[3]));
    const bool windowOnly = argc == 5 && std::strcmp(argv[4], "--window-only") == 0;
    if (argc != 4 && !windowOnly) {
        std::fprintf(stderr, "usage: kestrowan-files-bench RUNS DATA_DIR CORPUS_TRACK [--window-only]\n"
                             "       kestrowan-files-bench RUNS --worst-case FILE\n"
                             "       kestrowan-files-bench 1 --quit-while-drawing FILE\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const QString data = QString::fromLocal8Bit(argv[2]);
    if (!windowOnly) {
        const ActivitySummary fit = read(data + QStringLiteral("/ride-32mb.fit"));
        const ActivitySummary gpx = read(data + QStringLiteral("/ride-32mb.gpx"));
        const ActivitySummary corpus = read(QString::fromLocal8Bit(argv[3]));
        sketchSpeed("ride-32mb.fit", fit, runs);
        sketchSpeed("ride-32mb.gpx", gpx, runs);
        chartSpeed("ride-32mb.fit", fit, runs);
        sketchQuality(QFileInfo(QString::fromLocal8Bit(argv[3])).fileName().toUtf8().constData(), corpus);
        sketchQuality("ride-32mb.fit", fit);
        sketchQuality("ride-32mb.gpx", gpx);
    }

    QQmlApplicationEngine engine;
    QQuickWindow *window = openWindow(engine);

    // The first opening of the FIT is the one a rider meets in a fresh process,
    // whose memory is all new to it, so each file's first opening is reported
    // on its own too.
    for (const char *file : {"ride-32mb.fit", "ride-32mb.gpx"}) {
        const QString path = data + u'/' + QString::fromLatin1(file);
        std::vector<double> totals, gaps;
        for (int i = 0; i < runs; ++i) {
            double total = 0, gap = 0;
            windowRun(*window, path, total, gap);
            totals.push_back(total);
            gaps.push_back(gap);
            QEventLoop pause;
            QTimer::singleShot(300, &pause, &QEventLoop::quit);
            pause.exec();
        }
        std::printf("{\"measure\":\"window\",\"file\":\"%s\",\"runs\":%d,\"ratio\":%.0f,\"first_total_ms\":%.1f,"
                    "\"median_total_ms\":%.1f,\"max_total_ms\":%.1f,\"median_longest_gap_ms\":%.1f,"
                    "\"max_longest_gap_ms\":%.1f}\n",
                    file, runs, window->effectiveDevicePixelRatio(), totals.front(), median(totals),
                    *std::max_element(totals.begin(), totals.end()), median(gaps),
                    *std::max_element(gaps.begin(), gaps.end()));
        std::fflush(stdout);
    }

    // The FIT once more, then its markers moved.
    double total = 0, gap = 0;
    windowRun(*window, data + QStringLiteral("/ride-32mb.fit"), total, gap);
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    for (int i = 0; i < 5; ++i) {
        markerRun(*window, "powerChart", "power");
        markerRun(*window, "channelChart", "channels");
    }
    return 0;
}
