/*
 * Builds display rows from JSON: eventRow for one race, participantRow for one entrant. Neither
 * keeps state; each reads its members through field() and turns them into text, so a row depends
 * only on its argument. The constant at the end registers both functions under their row kinds,
 * and the QML screens with them.
 */
#include "RaceRows.h"

#include "DateLabel.h"
#include "ScreenRegistry.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kestrowan {

Row eventRow(const Json &event)
{
    Row row;
    row.title = text(field(event, "title"));
    row.subtitle = dateLabel(field(event, "startDate")) + u" · "_s + text(field(event, "location")) + u'\n'
                   + text(field(event, "organizer"), QString());
    // The race page's address is built from the identifier, so a race without one
    // (missing, null or empty) has no page to open.
    const QString id = text(field(event, "id"), QString());
    if (!id.isEmpty()) {
        row.trailing = Trailing::Arrow;
        row.destination = Destination{u"race"_s, u"Гонка"_s, id};
    }
    return row;
}

Row participantRow(const Json &participant)
{
    Row row;
    row.leading = text(field(participant, "bibNumber"));
    const Json &name = field(participant, "name");
    row.title = name.is_null() ? text(field(participant, "fullName")) : text(name);
    QStringList details;
    for (const char *key : {"team", "distance", "city"}) {
        const Json &value = field(participant, key);
        // Null values are dropped before the join, so no separator is left hanging: team "A", a
        // null distance and city "B" give "A · B".
        if (!value.is_null())
            details << textForm(value);
    }
    row.subtitle = details.join(u" · "_s);
    return row;
}

namespace {

// Initialising this constant runs the registrations. The && chain stops at the first call that
// yields false, and the later ones are then not made.
[[maybe_unused]] const bool registered = registerRowKind(u"event"_s, {eventRow, {}})
                                         && registerRowKind(u"participant"_s, {participantRow, {}})
                                         && registerScreen(u"race"_s, u"races/RaceDetail.qml"_s)
                                         && registerScreen(u"participants"_s, u"races/ParticipantsPage.qml"_s);

} // namespace

} // namespace kestrowan
