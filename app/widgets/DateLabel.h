#pragma once

#include "JsonValues.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kestrowan {

// The calendar date an ISO 8601 date or date-time text stands for: the UTC date
// of a value with a zone designator, the value's own date otherwise. None when the
// whole text is not such a value or names a day, time or offset that does not exist.
std::optional<QDate> isoCalendarDate(const QString &text);

// A reply's date as Russians read it ("18 мая 2025"), or "Дата уточняется" for
// anything that is not a date. Never shows the time of day.
QString dateLabel(const Json &value);

} // namespace kestrowan
