#pragma once

#include "Monotonic.h"
#include "PeakMemory.h"

#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

// Reports the first frame of a window that shows what `ready` asks for, then ends
// the process: one line on standard output, "<frame> <peak resident memory so far,
// KiB> <main> <loaded>", the three moments in CLOCK_MONOTONIC nanoseconds: the
// frame, the entry of main() and the end of the QML loading. The bench driver takes
// its own clock just before it starts the process, so the differences are times
// from process start.
namespace kestrowan::bench {

// Taken where the probes' main() begins and where their QML is loaded.
inline long long mainEntered = 0;
inline long long qmlLoaded = 0;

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
            const long long frame = monotonicNs();
            std::printf("%lld %ld %lld %lld\n", frame, peakResidentKiB(), mainEntered, qmlLoaded);
            std::fflush(stdout);
            std::_Exit(0);
        },
        Qt::DirectConnection);
}

} // namespace kestrowan::bench
