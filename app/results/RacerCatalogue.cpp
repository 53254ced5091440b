/*
 * Reads racers out of a layout document meant for drawing cards and turns them into plain records,
 * then into rows. racerRows checks the document, goes down to the first state's items and passes
 * each racer card to rowOf; racerRow later builds a Row from such a record. Both are registered
 * together as the "racer" row kind.
 */
#include "RacerCatalogue.h"

#include "ApiException.h"
#include "ScreenRegistry.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

const QString racerPrefix = u"racer-"_s;

bool isSchemaVersionOne(const Json &value)
{
    // Numerically: 1.0 counts, the text "1" does not.
    return value.is_number() && value.get<double>() == 1.0;
}

Json rowOf(const Json &card)
{
    Json row = Json::object();
    // Cuts the prefix off: "racer-42" becomes "42", and a bare "racer-" becomes an empty id, which
    // racerRow shows without a destination.
    row["id"] = text(field(card, "id"), QString()).mid(racerPrefix.size()).toStdString();
    const JsonList parts = records(field(card, "items"));
    // The first item is the name. A card with no items gets an empty name, while a first item
    // without text leaves "name" out, so racerRow falls back to text()'s default.
    if (parts.empty()) {
        row["name"] = "";
    } else if (const Json &name = field(parts.front(), "text"); !name.is_null()) {
        row["name"] = name;
    }
    QStringList subtitle;
    // Starts after the name, but steps zero places when there are no items, since going past the
    // end would be undefined. Items "Иван", "Team →" and "5" give the subtitle "Team · 5".
    for (auto part = std::next(parts.begin(), parts.empty() ? 0 : 1); part != parts.end(); ++part)
        subtitle << text(field(*part, "text"), QString()).remove(u" →"_s);
    row["subtitle"] = subtitle.join(u" · "_s).toStdString();
    return row;
}

} // namespace

JsonList racerRows(const Json &reply)
{
    if (!isSchemaVersionOne(field(reply, "schemaVersion")) || !field(reply, "layout").is_object())
        throw ApiException(u"Сервер вернул неподдерживаемый каталог гонщиков."_s);
    const JsonList states = records(field(object(field(field(reply, "layout"), "card")), "states"));
    JsonList rows;
    // Must come before states.front(), which needs at least one element. A document without states
    // is an empty page, not an error.
    if (states.empty())
        return rows;
    for (const Json &card : records(field(object(field(states.front(), "div")), "items"))) {
        if (text(field(card, "id"), QString()).startsWith(racerPrefix))
            rows.push_back(rowOf(card));
    }
    return rows;
}

Row racerRow(const Json &racer)
{
    Row row;
    row.title = text(field(racer, "name"));
    row.subtitle = text(field(racer, "subtitle"), QString());
    const QString id = text(field(racer, "id"), QString());
    if (!id.isEmpty()) {
        row.trailing = Trailing::Arrow;
        row.destination = Destination{u"racer"_s, u"Гонщик"_s, id};
    }
    return row;
}

namespace {

[[maybe_unused]] const bool registered = registerRowKind(u"racer"_s, {racerRow, racerRows});

} // namespace

} // namespace kestrowan
