#pragma once

#include "Activity.h"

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
// rules. Fields beyond their usual range carry over as calendar arithmetic does
// (24:00 is the next midnight, 1 March follows 30 February). The fraction is cut
// to whole microseconds. Instants further than 100,000,000 days from 1970 do
// not read.
std::optional<Instant> parseDateTime(std::string_view text);

} // namespace kestrowan
