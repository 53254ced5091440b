// Fuzzes the GPX path of parseActivity: UTF-8 checking, expat, and the
// reading of containers, points, times and powers. Any outcome but a crash, a
// sanitizer report or a leak is fine.

#include "ParseActivity.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        (void)kestrowan::parseActivity("fuzz.gpx", std::as_bytes(std::span(data, size)));
    } catch (const std::exception &) {
        // refusals of every kind are expected
    }
    return 0;
}
