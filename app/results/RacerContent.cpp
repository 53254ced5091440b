/*
 * Produces the two halves of a racer's page: racerContent makes the heading from the reply's
 * profile and page, and racerResultRow makes one row for each result in the history. The heading
 * passes through toVariant on its way to QML, while rows are registered as their own kind.
 */
#include "RacerContent.h"

#include "DateLabel.h"
#include "ScreenRegistry.h"
#include "ServiceContract.h"

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

// `preferred` when the reply holds it (not null), else `other`; empty when missing.
QString eitherText(const Json &preferred, const Json &other, const QString &fallback)
{
    // Only null switches to `other`; an empty `preferred` does not. The fallback applies to
    // whichever of the two was picked.
    return preferred.is_null() ? text(other, fallback) : text(preferred, fallback);
}

} // namespace

RacerContent racerContent(const Json &reply)
{
    const Json profile = object(field(reply, "profile"));
    const Json page = object(field(reply, "page"));
    RacerContent content;
    content.title = text(field(profile, "name"));
    // For a profile without a team and a page with no total this reads "Без команды · 0
    // результатов".
    content.subtitle = text(field(profile, "team"), u"Без команды"_s) + u" · "_s
                       + text(field(page, "totalCount"), u"0"_s) + u" результатов"_s;
    if (const Json &bio = field(profile, "bio"); !bio.is_null())
        content.bio = text(bio);
    return content;
}

QVariantMap toVariant(const RacerContent &content)
{
    // The map has no optional, so "hasBio" tells a missing biography from an empty one; "bio" is
    // an empty string in both cases.
    return {
        {u"title"_s, content.title},
        {u"subtitle"_s, content.subtitle},
        {u"hasBio"_s, content.bio.has_value()},
        {u"bio"_s, content.bio.value_or(QString())},
    };
}

Row racerResultRow(const Json &result)
{
    Row row;
    row.title = text(field(result, "title"));
    row.subtitle = dateLabel(field(result, "date")) + u" · "_s
                   + eitherText(field(result, "distance"), field(result, "category"), QString());
    // Two lines: place 3 with time "01:02:03" gives "3" above "01:02:03". Without a time the
    // status stands below, and without either a dash.
    row.trailingText = text(field(result, "place")) + u'\n'
                       + eitherText(field(result, "time"), field(result, "status"), u"—"_s);
    // Sets a link instead of a destination, because the result opens outside the program.
    if (const Json &url = field(result, "url"); !url.is_null()) {
        row.trailing = Trailing::External;
        row.link = text(url, QString());
    }
    return row;
}

namespace {

// The lambda ignores the identifier, as the heading comes wholly from the reply.
[[maybe_unused]] const bool registered =
    registerRowKind(u"racerResult"_s, {racerResultRow, {}})
    && registerDetailKind(u"racer"_s,
                          {contract::racerPath,
                           [](const Json &reply, const QString &) { return QVariant(toVariant(racerContent(reply))); }})
    && registerScreen(u"racer"_s, u"results/RacerDetail.qml"_s);

} // namespace

} // namespace kestrowan
