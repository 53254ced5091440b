// The program's window against a given service, watched for stalls: a precise
// 5 ms timer on the interface thread notes the longest gap between its ticks
// from the moment the window is shown. After SECONDS the window is closed as
// Ctrl+Q closes it, and the time until the program is done is noted too.
//
//   kestrowan-reply-stall BASE-URL [SECONDS]   (default 10)
//
// One line on standard output: "longest stall <ms> ms (ended at <s> s), quit
// took <ms> ms, peak <KiB> KiB".
#include "AppEntry.h"
#include "KestrowanAppState.h"
#include "PeakMemory.h"
#include "PlatformServices.h"
#include "SecureStorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// No session: the probe is about what the service sends, not about signing in.
class NoSecureStorage final : public kestrowan::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: kestrowan-reply-stall BASE-URL [SECONDS]\n", stderr);
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    kestrowan::KestrowanAppState::useBaseUrlForTests(base);
    kestrowan::platform::registerSecureStorage(std::make_unique<NoSecureStorage>());

    qint64 quitAt = 0;
    QElapsedTimer clock;
    {
        QQmlApplicationEngine engine;
        QQuickWindow *window = kestrowan::startApp(engine);
        if (!window)
            return 1;
        kestrowan::placeMainWindow(*window);

        qint64 last = -1;
        qint64 longest = 0;
        qint64 longestEnd = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0 && now - last > longest) {
                longest = now - last;
                longestEnd = now;
            }
            last = now;
        });
        QTimer::singleShot(seconds * 1000, [&] {
            ticks.stop();
            std::printf("longest stall %lld ms (ended at %.1f s), ", static_cast<long long>(longest),
                        double(longestEnd) / 1000.0);
            quitAt = clock.elapsed();
            window->close();
        });
        clock.start();
        window->show();
        ticks.start();
        QApplication::exec();
    }
    kestrowan::platform::clearServices();
    std::printf("quit took %lld ms, peak %ld KiB\n", static_cast<long long>(clock.elapsed() - quitAt),
                kestrowan::bench::peakResidentKiB());
    return 0;
}
