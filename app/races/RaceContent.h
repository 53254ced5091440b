#pragma once

#include "JsonValues.h"
#include "Row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kestrowan {

// The label of a race link by its "type"; "Открыть ссылку" for any other.
QString linkLabel(const QString &type);

// One action button of the race page: either a detail page to open or a link.
struct RaceButton {
    QString name;  // stable name for the view: registration, results, participants, site
    QString label;
    bool filled = false;
    bool external = false; // shows the open-in-new icon
    std::optional<Destination> destination;
    std::optional<QString> link;

    bool operator==(const RaceButton &) const = default;
};

struct DescriptionBlock {
    std::optional<QString> heading; // already in capitals
    std::optional<QString> text;
    QStringList bullets;            // each "• " + the item's text

    bool operator==(const DescriptionBlock &) const = default;
};

// Everything the race page shows, in order, from one reply.
struct RaceContent {
    QString title;
    QString subtitle;
    std::optional<QString> organizer;
    QList<RaceButton> buttons;
    bool registrationClosed = false;
    QList<DescriptionBlock> description;
    QList<Row> schedule; // empty: no schedule heading either
    QList<Row> links;
};

// `identifier` is the race's identifier the page was opened with; it is handed on
// to the participants and results pages.
RaceContent raceContent(const Json &reply, const QString &identifier);

QVariantMap toVariant(const RaceContent &content);

} // namespace kestrowan
