// Start-up time of the program against a bare Qt Quick Controls window, side by
// side: each round starts both (in alternating order), and each reports the
// moment of its first frame and its peak memory up to it.
//   kestrowan-startup-bench [ROUNDS]      (default 15, after one round not counted)
#include "Monotonic.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using kestrowan::bench::monotonicNs;

// One start: the first frame's time from process start, where that time went
// (to main(), QML loading, the rest up to the frame) and the peak memory.
struct Start {
    double milliseconds = 0;
    double toMain = 0;
    double loading = 0;
    double toFrame = 0;
    double peakMiB = 0;
};

bool startOnce(const QString &program, Start &start)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long launched = monotonicNs();
    process.start(program, {});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s did not report a frame\n", qPrintable(program));
        return false;
    }
    long long frame = 0, entered = 0, loaded = 0;
    long peakKiB = 0;
    if (std::sscanf(process.readAllStandardOutput().constData(), "%lld %ld %lld %lld", &frame, &peakKiB, &entered,
                    &loaded)
        != 4)
        return false;
    start = {(frame - launched) / 1e6, (entered - launched) / 1e6, (loaded - entered) / 1e6, (frame - loaded) / 1e6,
             peakKiB / 1024.0};
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QDir here(QCoreApplication::applicationDirPath());
    const QString programs[2] = {here.filePath(QStringLiteral("kestrowan-startup-app")),
                                 here.filePath(QStringLiteral("kestrowan-startup-bare"))};
    std::vector<Start> starts[2];

    for (int round = 0; round <= rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            Start start;
            if (!startOnce(programs[which], start))
                return 1;
            if (round == 0)
                continue; // warms the file cache and the shader cache
            starts[which].push_back(start);
        }
    }

    const char *names[2] = {"Kestrowan (shell + races list)", "bare Qt Quick Controls window"};
    double first[2] = {0, 0};
    std::printf("first frame, median of %d starts each (ms from process start; MiB):\n", rounds);
    std::printf("  %-31s %8s %8s %8s %8s %8s %8s %8s\n", "", "frame", "min", "max", "to main", "QML load",
                "to frame", "peak");
    for (int which = 0; which < 2; ++which) {
        const std::vector<Start> &all = starts[which];
        auto pick = [&](double Start::*field) {
            std::vector<double> values;
            for (const Start &start : all)
                values.push_back(start.*field);
            return values;
        };
        const std::vector<double> times = pick(&Start::milliseconds);
        first[which] = median(times);
        std::printf("  %-31s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", names[which], first[which],
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    median(pick(&Start::toMain)), median(pick(&Start::loading)), median(pick(&Start::toFrame)),
                    median(pick(&Start::peakMiB)));
    }
    std::printf("  ratio %.2f\n", first[0] / first[1]);
    return 0;
}
