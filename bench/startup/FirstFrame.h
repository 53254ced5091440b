#pragma once

#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

// Reports the first frame of a window that shows what `ready` asks for, then ends
// the process: one line on standard output, "<CLOCK_MONOTONIC at the frame, ns>
// <peak resident memory so far, KiB>". The bench driver takes its own clock just
// before it starts the process, so the difference is the time from process start.
namespace kestrowan::bench {

inline long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// `ready` runs on the GUI thread before each frame is synchronised; the frame after
// the first one it approves is the one reported. Frames may be swapped on the
// render thread, hence the atomic.
inline void reportFirstFrame(QQuickWindow &window, std::function<bool()> ready)
{
    static std::atomic<bool> armed{false};
    QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [ready] {
        if (!armed.load() && ready())
            armed.store(true);
    });
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            if (!armed.load())
                return;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                        peakResidentKiB());
            std::fflush(stdout);
            std::_Exit(0);
        },
        Qt::DirectConnection);
}

} // namespace kestrowan::bench
