#pragma once

#include "Activity.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrowan {

// Reads a date-time text of a GPX "time" element. The whole text must match,
// with nothing around it:
//
//   [+|-]YYYY[YY] [-] MM [-] DD
//   [ (T|space) hh [ [:] mm [ [:] ss [ (.|,) fraction ] ] ]
//     [ [space] (Z|z|(+|-)hh[[:]mm]) ] ]
//
// Digits are ASCII only. A text with a zone designator denotes that instant; a
// text without one is local time of this computer, by the C library's time-zone
// rules (mktime). Fields beyond their usual range carry over as calendar
// arithmetic does (24:00 is the next midnight, 1 March follows 30 February).
// The fraction is cut to whole microseconds. Instants further than 50,000,000
// days from 1970 do not read, so that the difference of any two fits the
// microseconds of a duration.
std::optional<Instant> parseDateTime(std::string_view text);

// Reads many date-time texts as parseDateTime does, but asks the C library
// for the UTC offset of local times once per local hour instead of once per
// text (mktime costs microseconds). An hour is taken from the cache only when
// the offset is the same from three hours before it to four hours after it,
// so no change of the offset (summer time, a zone's new rules) falls in or
// near it; other hours go through mktime for every text. Memory stays fixed.
class DateTimeReader {
public:
    std::optional<Instant> read(std::string_view text);

private:
    struct Hour {
        std::int64_t hour = 0; // local seconds / 3600
        bool known = false;
        std::optional<std::int64_t> offset; // local minus UTC seconds; none: ask mktime
    };
    std::array<Hour, 64> _hours{};
};

} // namespace kestrowan
