/*
 * Fixes glibc's mmap threshold and runs the thread that makes a buffer's pages present on Linux.
 * The constructor starts that thread and the destructor ends it; the stop flag is what the two
 * sides share.
 */
#include "LargeMemory.h"

#include <algorithm>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrowan {

void keepLargeBlocksOutOfHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

PageWarmer::PageWarmer([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] From from)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t step = 2 * 1024 * 1024;
    const WholePages pages = wholePages(data, bytes);
    if (pages.end <= pages.begin)
        return;
    auto warm = [this, begin = pages.begin, end = pages.end, from] {
        // Steps on 2 MiB boundaries, so that each one is a single large page
        // where the range is backed with them.
        auto warmStep = [](std::uintptr_t at, std::uintptr_t until) {
            madvise(reinterpret_cast<void *>(at), until - at, MADV_POPULATE_WRITE);
        };
        if (from == From::Start) {
            for (std::uintptr_t at = begin; at < end && !_stop.load(std::memory_order_relaxed);) {
                // Ends the step at the next 2 MiB boundary: from 0x201000 it runs to 0x400000, and
                // later steps start aligned.
                const std::uintptr_t until = std::min(end, (at & ~(step - 1)) + step);
                warmStep(at, until);
                at = until;
            }
        } else {
            for (std::uintptr_t until = end; until > begin && !_stop.load(std::memory_order_relaxed);) {
                // Without the 1 subtracted, an aligned end would round to itself and the loop
                // would never move; with it, 0x400000 steps back to 0x200000.
                const std::uintptr_t at = std::max(begin, (until - 1) & ~(step - 1));
                warmStep(at, until);
                until = at;
            }
        }
    };
    try {
        _thread = std::thread(warm);
    } catch (const std::system_error &) {
        // No thread: the caller's own writes fault the pages in.
    }
#endif
}

PageWarmer::~PageWarmer()
{
    // Set before the join, which would otherwise wait for the whole range.
    _stop.store(true, std::memory_order_relaxed);
    if (_thread.joinable())
        _thread.join();
}

} // namespace kestrowan
