#pragma once

#include "JsonValues.h"
#include "Row.h"

#include <QString>

namespace kestrowan {

// The short line of details under a result's participant. From "cells" (when it
// is a list): the values of the cells whose label names a team, town, category or
// number ("команд", "город", "категория", "номер", in any letter case) and does not
// name a place ("место"); values that are missing or "—" are left out. Without
// cells: "team", "distance", "category" and "№ " + "bibNumber", as far as known.
// Joined with " · "; may be empty.
QString resultDetailLine(const Json &result);

// A row of a result table: the place in front, the participant, the detail line
// and the finish time (or the status) at the end. A result linked to a racer
// opens the racer's page; any other opens the sheet of all its cells.
Row resultRow(const Json &result);

} // namespace kestrowan
