#pragma once

// Appending to lists that grow to a million entries and more (the points and
// powers of a 32 MB FIT file). Memory fresh from the system costs a page fault
// on first touch of every 4 KiB page, and on the virtual machines we run on
// that is about 12 µs a page: over 100 ms for the points alone, more than the
// decoding. So once a list is large, it grows by doubling into storage that
// the kernel is asked to back with 2 MiB pages (where it supports that), which
// takes one fault per 2 MiB; and where the number of entries can be foreseen,
// the list is reserved once instead of copied while it doubles. The storage is
// a plain std::vector all the same.

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrowan {

namespace detail {

inline void adviseHugePages([[maybe_unused]] const void *data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE); // only advice: failure is harmless
#endif
}

} // namespace detail

// Reserves room for an expected number of entries up front, so that a list
// that reaches it was never copied. Untouched room costs address space only.
template <typename T>
void reserveFor(std::vector<T> &list, std::size_t expected)
{
    list.reserve(expected);
    if (list.capacity() * sizeof(T) >= 1024 * 1024)
        detail::adviseHugePages(list.data(), list.capacity() * sizeof(T));
}

template <typename T>
void appendTo(std::vector<T> &list, const T &value)
{
    constexpr std::size_t largeBytes = 1024 * 1024;
    if (list.size() == list.capacity() && list.capacity() * sizeof(T) >= largeBytes) {
        std::vector<T> bigger;
        bigger.reserve(list.capacity() * 2);
        detail::adviseHugePages(bigger.data(), bigger.capacity() * sizeof(T));
        bigger.insert(bigger.end(), list.begin(), list.end());
        list.swap(bigger);
    }
    list.push_back(value);
}

} // namespace kestrowan
