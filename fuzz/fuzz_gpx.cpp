// Fuzzes the XML paths of parseActivity: UTF-8 checking, expat, and the
// reading of GPX containers, points and their values, and of TCX trackpoints,
// laps and activities (each input read as both), on inputs as they are or
// expanded (Expand.h). Any outcome but a crash, a sanitizer report, a leak or
// a time-out is fine.

#include "Expand.h"
#include "ParseActivity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> storage;
    const std::span<const std::uint8_t> bytes = kestrowan::fuzzing::expanded(std::span(data, size), storage);
    for (const char *name : {"fuzz.gpx", "fuzz.tcx"}) {
        try {
            (void)kestrowan::parseActivity(name, std::as_bytes(bytes));
        } catch (const std::exception &) {
            // refusals of every kind are expected
        }
    }
    return 0;
}
