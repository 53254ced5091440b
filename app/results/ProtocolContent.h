#pragma once

#include "JsonValues.h"
#include "Row.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kestrowan {

// The results of one race of an event: "/api/app/protocols/events/" + event id +
// "/races/" + race id + "/results".
QString eventRaceResultsPath(const QString &eventId, const QString &raceId);
// The results of one table of a series archive: "/api/app/protocols/archives/" +
// slug + "/" + year + "/" + table index.
QString archiveTableResultsPath(const QString &slug, const QString &year, const QString &index);

// The result table a race of a protocol opens. The protocol of a series stage
// ("source" "series_archive") keeps its results in the series archive, under the
// reply's "archive" slug and year and the race's "index"; any other protocol under
// the event (`identifier`) and the race's "id". None when a value the path needs
// is absent, null or empty.
std::optional<Destination> protocolRaceTable(const Json &reply, const Json &race, const QString &identifier);

// The result table a table of an archive season opens, titled with the season's
// year and the table's title. None when the year, index or title is missing.
std::optional<Destination> archiveTable(const QString &slug, const Json &season, const Json &table);

// The protocol page of one event: heading, and its races (none: not published yet).
struct ProtocolContent {
    QString title;
    QList<Row> races;
};

struct ArchiveSeason {
    QString heading;
    QList<Row> tables;
};

// The archive page of a series: heading, and the seasons with their tables.
struct ArchiveContent {
    QString title;
    QList<ArchiveSeason> seasons;
};

// Every table opened from a page uses the values of the reply the page shows.
ProtocolContent protocolContent(const Json &reply, const QString &identifier);
ArchiveContent archiveContent(const Json &reply, const QString &slug);

QVariantMap toVariant(const ProtocolContent &content);
QVariantMap toVariant(const ArchiveContent &content);

} // namespace kestrowan
