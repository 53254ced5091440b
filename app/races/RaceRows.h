#pragma once

#include "JsonValues.h"
#include "Row.h"

namespace kestrowan {

// A calendar row: the title; the date, " · " and the place, then the organiser
// on a second line. An event without an identifier is shown but opens nothing.
Row eventRow(const Json &event);

// A participant row: the bib number in front, the name (or the full name when
// "name" is missing), and team, distance and city as far as they are known.
Row participantRow(const Json &participant);

} // namespace kestrowan
