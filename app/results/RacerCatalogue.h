#pragma once

#include "JsonValues.h"
#include "Row.h"

namespace kestrowan {

// The racers of one catalogue page, read from its layout document: the cards of
// the first state whose "id" begins with "racer-", each as {"id", "name",
// "subtitle"}. Throws ApiException("Сервер вернул неподдерживаемый каталог
// гонщиков.") unless "schemaVersion" is the number 1 and "layout" an object.
JsonList racerRows(const Json &reply);

// A racer catalogue row: the name and the subtitle; opens the racer's page, or
// nothing when the card carried no identifier after its prefix.
Row racerRow(const Json &racer);

} // namespace kestrowan
