#pragma once

#include "JsonValues.h"
#include "Row.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kestrowan {

// The head of a racer's page: the name, the team (or "Без команды") with the
// number of results, and the biography when the profile has one.
struct RacerContent {
    QString title;
    QString subtitle;
    std::optional<QString> bio;

    bool operator==(const RacerContent &) const = default;
};

RacerContent racerContent(const Json &reply);
QVariantMap toVariant(const RacerContent &content);

// One result of a racer's history: the race, its date and distance (or
// category), and the place over the time (or status) at the end. Opens the
// result's page on the site when it has a "url"; otherwise nothing.
Row racerResultRow(const Json &result);

} // namespace kestrowan
