/*
 * Turns the reply for an event protocol or a series archive into the content of its page, and then
 * into the maps handed to QML. protocolContent and archiveContent walk the reply; for each race or
 * table they ask protocolRaceTable or archiveTable for a destination and give it to tableRow. The
 * toVariant overloads flatten the result. The registrations at the end join a path builder with
 * this conversion for each detail kind, so the identifier that made the request path also reaches
 * the content function.
 */
#include "ProtocolContent.h"

#include "ScreenRegistry.h"
#include "ServiceContract.h"

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

// A value that goes into a path or a title: its text form, empty when it is
// absent, null or the empty text.
QString required(const Json &object, const char *key)
{
    // The explicit empty fallback lets callers test with isEmpty(); without it they would get
    // text()'s own default and could build a path from that.
    return text(field(object, key), QString());
}

// A race or table row: the title and the number of results; an arrow only when
// there is a table to open.
Row tableRow(const Json &item, std::optional<Destination> destination)
{
    Row row;
    row.title = text(field(item, "title"));
    row.subtitle = text(field(item, "resultCount"), u"0"_s) + u" результатов"_s;
    // The arrow and the destination are set together, so a row never shows an arrow that leads
    // nowhere. The test comes before the move, which empties the parameter's value.
    if (destination) {
        row.trailing = Trailing::Arrow;
        row.destination = std::move(destination);
    }
    return row;
}

QVariantList rowVariants(const QList<Row> &rows)
{
    QVariantList list;
    for (const Row &row : rows)
        list.append(toVariant(row));
    return list;
}

} // namespace

QString eventRaceResultsPath(const QString &eventId, const QString &raceId)
{
    return contract::protocolEventPath(eventId) + u"/races/"_s + raceId + u"/results"_s;
}

QString archiveTableResultsPath(const QString &slug, const QString &year, const QString &index)
{
    return contract::protocolArchivePath(slug) + u'/' + year + u'/' + index;
}

std::optional<Destination> protocolRaceTable(const Json &reply, const Json &race, const QString &identifier)
{
    QString path;
    // The source decides which identifiers matter: for a series archive `identifier` is not used
    // at all, and for any other source the reply's "archive" is not read.
    if (field(reply, "source") == "series_archive") {
        const Json archive = object(field(reply, "archive"));
        const QString slug = required(archive, "slug");
        const QString year = required(archive, "year");
        const QString index = required(race, "index");
        // The check is on the text form, so an index of "0" passes; only an empty piece stops the
        // path from being built.
        if (slug.isEmpty() || year.isEmpty() || index.isEmpty())
            return std::nullopt;
        path = archiveTableResultsPath(slug, year, index);
    } else {
        const QString id = required(race, "id");
        if (identifier.isEmpty() || id.isEmpty())
            return std::nullopt;
        path = eventRaceResultsPath(identifier, id);
    }
    // The title is not required here: a race without one still opens its table, under text()'s
    // default title.
    return Destination{u"resultTable"_s, text(field(race, "title")), path};
}

std::optional<Destination> archiveTable(const QString &slug, const Json &season, const Json &table)
{
    const QString year = required(season, "year");
    const QString index = required(table, "index");
    // Unlike in protocolRaceTable the title is required, because it forms half of the heading
    // below.
    const QString title = required(table, "title");
    if (slug.isEmpty() || year.isEmpty() || index.isEmpty() || title.isEmpty())
        return std::nullopt;
    // With slug "cup", year "2023", index "0" and title "Финал" the heading is "2023 · Финал" and
    // the path ends in "/cup/2023/0".
    return Destination{u"resultTable"_s, year + u" · "_s + title, archiveTableResultsPath(slug, year, index)};
}

ProtocolContent protocolContent(const Json &reply, const QString &identifier)
{
    ProtocolContent content;
    content.title = text(field(object(field(reply, "event")), "title"));
    // A race without a table still gets its row, just with no destination, so the list shows every
    // record of the reply in order.
    for (const Json &race : records(field(reply, "races")))
        content.races.append(tableRow(race, protocolRaceTable(reply, race, identifier)));
    return content;
}

ArchiveContent archiveContent(const Json &reply, const QString &slug)
{
    ArchiveContent content;
    content.title = text(field(reply, "title"));
    for (const Json &season : records(field(reply, "years"))) {
        // A season is appended even when it has no tables; its heading then stands over an empty
        // list.
        ArchiveSeason shown;
        shown.heading = text(field(season, "year"));
        for (const Json &table : records(field(season, "tables")))
            shown.tables.append(tableRow(table, archiveTable(slug, season, table)));
        content.seasons.append(shown);
    }
    return content;
}

QVariantMap toVariant(const ProtocolContent &content)
{
    return {
        {u"title"_s, content.title},
        {u"races"_s, rowVariants(content.races)},
    };
}

QVariantMap toVariant(const ArchiveContent &content)
{
    QVariantList seasons;
    for (const ArchiveSeason &season : content.seasons)
        seasons.append(QVariantMap{{u"heading"_s, season.heading}, {u"tables"_s, rowVariants(season.tables)}});
    return {
        {u"title"_s, content.title},
        {u"seasons"_s, seasons},
    };
}

namespace {

// The two lambdas have the same shape: reply to content struct, struct to map, map wrapped in a
// QVariant. Only the archive one takes its second argument as a slug.
[[maybe_unused]] const bool registered =
    registerDetailKind(u"protocol"_s,
                       {contract::protocolEventPath,
                        [](const Json &reply, const QString &identifier) {
                            return QVariant(toVariant(protocolContent(reply, identifier)));
                        }})
    && registerDetailKind(u"archive"_s,
                          {contract::protocolArchivePath,
                           [](const Json &reply, const QString &slug) {
                               return QVariant(toVariant(archiveContent(reply, slug)));
                           }})
    && registerScreen(u"protocol"_s, u"results/ProtocolDetail.qml"_s)
    && registerScreen(u"archive"_s, u"results/ArchiveDetail.qml"_s);

} // namespace

} // namespace kestrowan
