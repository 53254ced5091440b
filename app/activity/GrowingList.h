#pragma once

// Appending to lists that grow to a million entries and more (the points and
// powers of a 32 MB FIT file). Once a list is large, it grows by doubling into
// storage that the kernel is asked to back with 2 MiB pages (LargeMemory.h);
// and where the number of entries can be foreseen, the list is reserved once
// instead of copied while it doubles. The storage is a plain std::vector all
// the same.

#include "LargeMemory.h"

#include <algorithm>
#include <vector>

namespace kestrowan {

// Reserves room for an expected number of entries up front, so that a list
// that reaches it was never copied. Untouched room costs address space only.
template <typename T>
void reserveFor(std::vector<T> &list, std::size_t expected)
{
    list.reserve(expected);
    if (list.capacity() * sizeof(T) >= 1024 * 1024)
        adviseHugePages(list.data(), list.capacity() * sizeof(T));
}

// Moves a full list of a megabyte or more into storage twice its size.
// Kept out of line, so that appending stays a few instructions.
template <typename T>
[[gnu::noinline]] void growLarge(std::vector<T> &list)
{
    std::vector<T> bigger;
    bigger.reserve(list.capacity() * 2);
    adviseHugePages(bigger.data(), bigger.capacity() * sizeof(T));
    bigger.insert(bigger.end(), list.begin(), list.end());
    list.swap(bigger);
}

template <typename T>
inline void appendTo(std::vector<T> &list, const T &value)
{
    constexpr std::size_t largeBytes = 1024 * 1024;
    if (list.size() == list.capacity() && list.capacity() * sizeof(T) >= largeBytes) [[unlikely]]
        growLarge(list);
    list.push_back(value);
}

} // namespace kestrowan
