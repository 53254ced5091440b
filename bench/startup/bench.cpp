// Start-up time of the program against a bare Qt Quick Controls window, side by
// side: each round starts both (in alternating order), and each reports the
// moment of its first frame and its peak memory up to it.
//   kestrowan-startup-bench [ROUNDS]      (default 15, after one round not counted)
#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Start {
    double milliseconds = 0;
    double peakMiB = 0;
};

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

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
    long long frame = 0;
    long peakKiB = 0;
    if (std::sscanf(process.readAllStandardOutput().constData(), "%lld %ld", &frame, &peakKiB) != 2)
        return false;
    start = {(frame - launched) / 1e6, peakKiB / 1024.0};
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
    std::vector<double> times[2], peaks[2];

    for (int round = 0; round <= rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            Start start;
            if (!startOnce(programs[which], start))
                return 1;
            if (round == 0)
                continue; // warms the file cache and the shader cache
            times[which].push_back(start.milliseconds);
            peaks[which].push_back(start.peakMiB);
        }
    }

    const double app = median(times[0]), bare = median(times[1]);
    std::printf("first frame, median of %d starts each:\n", rounds);
    std::printf("  Kestrowan (shell + races list)  %7.1f ms   peak %6.1f MiB   (min %.1f, max %.1f ms)\n", app,
                median(peaks[0]), *std::min_element(times[0].begin(), times[0].end()),
                *std::max_element(times[0].begin(), times[0].end()));
    std::printf("  bare Qt Quick Controls window   %7.1f ms   peak %6.1f MiB   (min %.1f, max %.1f ms)\n", bare,
                median(peaks[1]), *std::min_element(times[1].begin(), times[1].end()),
                *std::max_element(times[1].begin(), times[1].end()));
    std::printf("  ratio %.2f\n", app / bare);
    return 0;
}
