#pragma once

// Memory for buffers of megabytes: the bytes of a 32 MB file, the lists read
// from it, the cells of a drawing. Memory fresh from the system costs a page
// fault on first touch of every 4 KiB page, and on the virtual machines we run
// on that is about 12 µs a page: some 100 ms for a 32 MB buffer, more than
// the work done in it. Where the kernel supports it, such buffers are asked to
// be backed with 2 MiB pages, which takes one fault per 2 MiB.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrowan {

// Asks for the whole 4 KiB pages within `bytes` from `data` to be backed with
// 2 MiB pages. Only advice: where it cannot be followed, nothing changes.
inline void adviseHugePages([[maybe_unused]] const void *data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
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

} // namespace kestrowan
