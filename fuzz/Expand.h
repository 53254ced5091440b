#pragma once

// Lets a small input stand for a large one, so that the fuzzers reach the
// shapes that only hurt at size (thousands of nested elements, a million
// chained files) while libFuzzer mutates inputs of a few bytes.
//
// An input that starts with the two bytes FE FE and a count byte c is read as
// parts A, B, C, D and E separated by the two bytes FE FD (missing parts are
// empty) and stands for A + B×k + C + D×k + E, with k = 2^(c % 18) or fewer so
// that the whole stays within maxExpandedSize. FE never occurs in UTF-8 text;
// FIT files seldom start with it. Other inputs stand for themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrowan::fuzzing {

inline constexpr std::size_t maxExpandedSize = 1024 * 1024;

inline std::vector<std::uint8_t> expanded(std::span<const std::uint8_t> input)
{
    if (input.size() < 3 || input[0] != 0xFE || input[1] != 0xFE)
        return {input.begin(), input.end()};
    std::size_t repeats = std::size_t{1} << (input[2] % 18);
    std::vector<std::span<const std::uint8_t>> parts;
    std::span<const std::uint8_t> rest = input.subspan(3);
    while (parts.size() < 4) {
        std::size_t at = 0;
        while (at + 1 < rest.size() && !(rest[at] == 0xFE && rest[at + 1] == 0xFD))
            ++at;
        if (at + 1 >= rest.size())
            break;
        parts.push_back(rest.first(at));
        rest = rest.subspan(at + 2);
    }
    parts.push_back(rest);
    parts.resize(5);
    const std::size_t fixed = parts[0].size() + parts[2].size() + parts[4].size();
    const std::size_t repeated = parts[1].size() + parts[3].size();
    if (repeated > 0)
        repeats = std::min(repeats, (maxExpandedSize - std::min(fixed, maxExpandedSize)) / repeated);
    std::vector<std::uint8_t> out;
    out.reserve(fixed + repeated * repeats);
    const auto append = [&](std::span<const std::uint8_t> part, std::size_t times) {
        for (std::size_t i = 0; i < times; ++i)
            out.insert(out.end(), part.begin(), part.end());
    };
    append(parts[0], 1);
    append(parts[1], repeats);
    append(parts[2], 1);
    append(parts[3], repeats);
    append(parts[4], 1);
    return out;
}

} // namespace kestrowan::fuzzing
