#pragma once

#include "JsonValues.h"
#include "Row.h"

namespace kestrowan {

// A row of the results catalogue: the title; the seasons of an archive (or the
// date of an event protocol), then the result and race counts on a second line.
// An archive opens its archive page by "slug", any other entry its protocol page
// by "eventId"; an entry without that value is shown but opens nothing.
Row protocolEntryRow(const Json &entry);

} // namespace kestrowan
