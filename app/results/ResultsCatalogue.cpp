#include "ResultsCatalogue.h"

#include "DateLabel.h"
#include "ScreenRegistry.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

// The seasons an archive covers, in the order given. A single value where the
// list belongs is that one season; empty elements add no separator.
QString seasonsLine(const Json &years)
{
    if (!years.is_array())
        return text(years, QString());
    QStringList seasons;
    for (const Json &year : years) {
        const QString season = text(year, QString());
        if (!season.isEmpty())
            seasons << season;
    }
    return seasons.join(u" · "_s);
}

} // namespace

Row protocolEntryRow(const Json &entry)
{
    const bool archive = field(entry, "type") == "archive";
    Row row;
    row.title = text(field(entry, "title"));
    row.subtitle = (archive ? seasonsLine(field(entry, "years")) : dateLabel(field(entry, "startDate")))
                   + u"\nРезультатов: "_s + text(field(entry, "resultCount"), u"0"_s) + u" · Заездов: "_s
                   + text(field(entry, "raceCount"), u"0"_s);
    // The page's address is built from this value, so without it there is no page.
    const QString id = text(field(entry, archive ? "slug" : "eventId"), QString());
    if (!id.isEmpty()) {
        row.trailing = Trailing::Arrow;
        row.destination = Destination{archive ? u"archive"_s : u"protocol"_s, u"Протокол"_s, id};
    }
    return row;
}

namespace {

[[maybe_unused]] const bool registered = registerRowKind(u"protocolEntry"_s, {protocolEntryRow, {}});

} // namespace

} // namespace kestrowan
