#pragma once

#include <thread>

namespace kestrowan {

// Loads fontconfig's configuration and font caches on a thread of its own while
// the application object connects to the display. Otherwise the toolkit's first
// font lookup loads them on the interface thread, on the way to the first frame:
// 8-11 ms on our machines, more on a desktop with many fonts. Made at the start
// of main(); does nothing where the program is built without fontconfig.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Returns once the configuration is loaded. Called before the first font
    // lookup: a lookup that overtook the thread would load a second copy of
    // its own rather than wait for this one.
    void wait();

private:
    std::thread m_thread;
};

} // namespace kestrowan
