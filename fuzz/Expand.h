#pragma once

// Lets a small input stand for a large one, so that the fuzzers reach the
// shapes that only hurt at size (thousands of nested elements, a million
// chained files, an object of a hundred thousand keys) while libFuzzer mutates
// inputs of a few bytes.
//
// An input that starts with the two bytes FE FE and a count byte c is read as
// parts A, B, C, D and E separated by the two bytes FE FD (missing parts are
// empty) and stands for A + B×k + C + D×k + E, with k = 2^(c % 18) or fewer so
// that the whole stays within the expansion limit. Inside B and D the two
// bytes FE FC stand for the number of the repetition in decimal (0, 1, 2, …),
// so that repeated keys or names can all differ. FE never occurs in UTF-8
// text; FIT files seldom start with it. Other inputs stand for themselves.
//
// The limit is 64 KiB, the size of libFuzzer's inputs, for the ordinary runs:
// expansions of a megabyte cost milliseconds each in fresh pages and
// sanitizer bookkeeping, and they were most of the time of a run. With the
// environment variable KESTROWAN_FUZZ_LARGE set it is 1 MiB, for the short
// runs over the recipes that fuzz/run-smoke and fuzz/run-long make after the
// ordinary ones.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace kestrowan::fuzzing {

inline constexpr std::size_t ordinaryExpandedSize = 16 * 1024;
inline constexpr std::size_t largeExpandedSize = 1024 * 1024;

inline std::size_t expansionLimit()
{
    static const std::size_t limit = std::getenv("KESTROWAN_FUZZ_LARGE") ? largeExpandedSize : ordinaryExpandedSize;
    return limit;
}

// The expansion is left out of the coverage that guides libFuzzer: its loops
// over every byte of a megabyte, each comparison traced, took more time than
// the code under test, and its branches say nothing about that code.
#define KESTROWAN_FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))

namespace detail {

KESTROWAN_FUZZ_UNTRACED inline bool isMark(std::span<const std::uint8_t> bytes, std::size_t at, std::uint8_t second)
{
    return at + 1 < bytes.size() && bytes[at] == 0xFE && bytes[at + 1] == second;
}

// A part cut at its FE FC marks: the pieces between them.
KESTROWAN_FUZZ_UNTRACED inline std::vector<std::span<const std::uint8_t>> pieces(std::span<const std::uint8_t> part)
{
    std::vector<std::span<const std::uint8_t>> out;
    std::size_t from = 0;
    for (std::size_t at = 0; at < part.size(); ++at) {
        if (isMark(part, at, 0xFC)) {
            out.push_back(part.subspan(from, at - from));
            from = at + 2;
            ++at;
        }
    }
    out.push_back(part.subspan(from));
    return out;
}

KESTROWAN_FUZZ_UNTRACED inline std::size_t length(const std::vector<std::span<const std::uint8_t>> &pieces,
                                                  std::size_t numberLength)
{
    std::size_t total = (pieces.size() - 1) * numberLength;
    for (const auto &piece : pieces)
        total += piece.size();
    return total;
}

// Copies `bytes` to `out` and returns where they end. (With memcpy:
// std::vector's own copying is compiled here, with every comparison traced.)
KESTROWAN_FUZZ_UNTRACED inline std::uint8_t *write(std::uint8_t *out, const void *bytes, std::size_t size)
{
    if (size > 0)
        std::memcpy(out, bytes, size);
    return out + size;
}

KESTROWAN_FUZZ_UNTRACED inline std::uint8_t *write(std::uint8_t *out, std::span<const std::uint8_t> bytes)
{
    return write(out, bytes.data(), bytes.size());
}

// Writes the pieces of a part with `number` between them.
KESTROWAN_FUZZ_UNTRACED inline std::uint8_t *writeNumbered(std::uint8_t *out,
                                                           const std::vector<std::span<const std::uint8_t>> &pieces,
                                                           std::size_t number)
{
    out = write(out, pieces.front());
    if (pieces.size() == 1)
        return out;
    char text[24];
    const char *end = std::to_chars(text, text + sizeof text, number).ptr;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        out = write(out, text, static_cast<std::size_t>(end - text));
        out = write(out, pieces[i]);
    }
    return out;
}

} // namespace detail

// The bytes `input` stands for: `input` itself, or its expansion written into
// `storage` (sized exactly, so that AddressSanitizer sees a read past its end).
KESTROWAN_FUZZ_UNTRACED inline std::span<const std::uint8_t>
expanded(std::span<const std::uint8_t> input, std::vector<std::uint8_t> &storage, std::size_t limit = expansionLimit())
{
    using detail::isMark;
    if (input.size() < 3 || input[0] != 0xFE || input[1] != 0xFE)
        return input;
    const std::size_t most = std::size_t{1} << (input[2] % 18);
    std::vector<std::span<const std::uint8_t>> parts;
    std::span<const std::uint8_t> rest = input.subspan(3);
    while (parts.size() < 4) {
        std::size_t at = 0;
        while (at + 1 < rest.size() && !isMark(rest, at, 0xFD))
            ++at;
        if (at + 1 >= rest.size())
            break;
        parts.push_back(rest.first(at));
        rest = rest.subspan(at + 2);
    }
    parts.push_back(rest);
    parts.resize(5);
    const auto b = detail::pieces(parts[1]);
    const auto d = detail::pieces(parts[3]);
    // The repetitions that fit, each as long as its number makes it: all the
    // numbers of one length at a time.
    std::size_t size = parts[0].size() + parts[2].size() + parts[4].size();
    std::size_t repeats = 0;
    if (!parts[1].empty() || !parts[3].empty()) {
        std::size_t from = 0;
        std::size_t until = 10;
        for (std::size_t numberLength = 1; repeats < most; ++numberLength, from = until, until *= 10) {
            const std::size_t one = detail::length(b, numberLength) + detail::length(d, numberLength);
            const std::size_t wanted = std::min(most, until) - from;
            const std::size_t fit = size >= limit ? 0 : (limit - size) / one;
            const std::size_t taken = std::min(wanted, fit);
            size += taken * one;
            repeats += taken;
            if (taken < wanted)
                break;
        }
    }
    storage.assign(size, 0);
    std::uint8_t *out = storage.data();
    out = detail::write(out, parts[0]);
    for (std::size_t i = 0; i < repeats; ++i)
        out = detail::writeNumbered(out, b, i);
    out = detail::write(out, parts[2]);
    for (std::size_t i = 0; i < repeats; ++i)
        out = detail::writeNumbered(out, d, i);
    detail::write(out, parts[4]);
    return storage;
}

} // namespace kestrowan::fuzzing
