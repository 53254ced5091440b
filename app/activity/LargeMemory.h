#pragma once

// Memory for buffers of megabytes: the bytes of a 32 MB file, the lists read
// from it, the cells of a drawing. Memory fresh from the system costs a page
// fault on first touch of every 4 KiB page, and on the virtual machines we run
// on that is about 12 µs a page: some 100 ms for a 32 MB buffer, more than
// the work done in it. Where the kernel supports it, such buffers are asked to
// be backed with 2 MiB pages, which takes one fault per 2 MiB. Where the
// whole of a buffer is about to be filled, PageWarmer has the kernel back its
// pages on another core meanwhile.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrowan {

// The whole 4 KiB pages within `bytes` from `data`, as addresses; empty
// (begin >= end) when there is none.
struct WholePages {
    std::uintptr_t begin;
    std::uintptr_t end;
};

inline WholePages wholePages(const void *data, std::size_t bytes)
{
    constexpr std::uintptr_t page = 4096;
    return {(reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1),
            (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1)};
}

// Asks for the whole 4 KiB pages within `bytes` from `data` to be backed with
// 2 MiB pages. Only advice: where it cannot be followed, nothing changes.
inline void adviseHugePages([[maybe_unused]] const void *data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto [begin, end] = wholePages(data, bytes);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

struct FreeMemory {
    void operator()(void *memory) const { std::free(memory); }
};

// A large buffer of `T`s, released with std::free.
template <typename T>
using LargeBuffer = std::unique_ptr<T[], FreeMemory>;

// Room for `count` `T`s (trivial types only), aligned to 2 MiB so that all of
// it can be backed with 2 MiB pages, and left as the system gives it: the
// pages are touched only as they are used. Null when out of memory.
template <typename T>
LargeBuffer<T> allocateLarge(std::size_t count)
{
    static_assert(std::is_trivial_v<T>);
    constexpr std::size_t hugePage = 2 * 1024 * 1024;
    if (count > (SIZE_MAX - hugePage) / sizeof(T))
        return nullptr;
    const std::size_t bytes = (count * sizeof(T) + hugePage - 1) / hugePage * hugePage;
    void *memory = std::aligned_alloc(hugePage, bytes);
    if (memory)
        adviseHugePages(memory, bytes);
    return LargeBuffer<T>(static_cast<T *>(memory));
}

// Makes the pages of a fresh buffer present on a thread of its own while the
// caller fills the buffer: on the virtual machines we run on, the kernel's
// work of backing fresh memory costs more than the parsing that fills it, and
// this way most of it is done on another core. The contents are not touched:
// each page is made present as a first write would make it (Linux 5.14 and
// later; elsewhere, or where no thread can be had, nothing happens and the
// caller's writes fault the pages in as before). Pages are warmed in steps of
// 2 MiB, from the start or from the end of the range; destruction stops the
// warming after the current step and waits for it. The range may be freed
// while it is warmed (a list that outgrows it): making pages present changes
// no contents, and the kernel skips whatever is no longer mapped.
// For a process that reads large files more than once: glibc serves blocks
// from 128 KiB up with mmap and returns them to the system when freed, but
// the first time such a block is freed it raises that threshold to the
// block's size, up to 32 MiB, and from then on serves the lists of every
// later file from its heap, which keeps the freed pages. Reading a 32 MB
// FIT file fifteen times then peaks about 18 MiB higher than reading it once.
// A fixed threshold of 1 MiB keeps buffers of a megabyte and more out of the
// heap and their memory returned once freed. Call it first thing in main;
// where the C library is another, nothing happens.
void keepLargeBlocksOutOfHeap();

class PageWarmer {
public:
    enum class From { Start, End };

    PageWarmer(void *data, std::size_t bytes, From from);
    ~PageWarmer();
    PageWarmer(const PageWarmer &) = delete;
    PageWarmer &operator=(const PageWarmer &) = delete;

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace kestrowan
