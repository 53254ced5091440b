/*
 * Makes rows for result tables whose records come in two forms: with a list of labelled "cells",
 * or with fixed members such as "team" and "bibNumber". resultDetailLine picks the form and has
 * cellDetails or recordDetails collect the parts. resultRow adds place, name and time, and then
 * chooses what a click opens.
 */
#include "ResultRow.h"

#include "ScreenRegistry.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kestrowan {
namespace {

const QString dash = u"—"_s;

bool isDetailLabel(const QString &label)
{
    // Most entries are matched inside longer labels, so "команд" finds both "Команда" and
    // "Команды". It also finds "Место в команде", which the check for "место" below turns away.
    static const QString stems[] = {u"команд"_s, u"город"_s, u"категория"_s, u"номер"_s};
    const bool named = std::any_of(std::begin(stems), std::end(stems), [&label](const QString &stem) {
        return label.contains(stem, Qt::CaseInsensitive);
    });
    // A place within a team or category is not a detail of the participant.
    return named && !label.toLower().contains(u"место"_s);
}

QStringList cellDetails(const Json &cells)
{
    QStringList details;
    for (const Json &cell : records(cells)) {
        if (!isDetailLabel(text(field(cell, "label"))))
            continue;
        const QString value = text(field(cell, "value"));
        // One comparison drops both a dash sent in the reply and a missing value, for which text()
        // gives the same dash.
        if (value != dash)
            details << value;
    }
    return details;
}

// Team "A", no distance, category "M30" and bib 17 give the parts "A", "M30" and "№ 17". Here the
// fallback is empty, so missing members are found with isEmpty() and not by the dash.
QStringList recordDetails(const Json &result)
{
    QStringList details;
    for (const char *key : {"team", "distance", "category"}) {
        const QString value = text(field(result, key), QString());
        if (!value.isEmpty())
            details << value;
    }
    const QString bib = text(field(result, "bibNumber"), QString());
    if (!bib.isEmpty())
        details << u"№ "_s + bib;
    return details;
}

// Takes every cell, including the places and dashes that cellDetails leaves out, so the sheet
// shows what the short line omits.
Sheet cellSheet(const Json &result)
{
    Sheet sheet;
    sheet.title = text(field(result, "participant"));
    for (const Json &cell : records(field(result, "cells")))
        sheet.lines << text(field(cell, "label")) + u": "_s + text(field(cell, "value"));
    return sheet;
}

} // namespace

QString resultDetailLine(const Json &result)
{
    const Json &cells = field(result, "cells");
    // The type decides, not the content: an empty "cells" list still counts as cells and gives an
    // empty line, without falling back to the fixed members.
    return (cells.is_array() ? cellDetails(cells) : recordDetails(result)).join(u" · "_s);
}

Row resultRow(const Json &result)
{
    Row row;
    row.leading = text(field(result, "place"));
    row.displayLeading = true;
    row.title = text(field(result, "participant"));
    row.subtitle = resultDetailLine(result);
    const Json &time = field(result, "totalTime");
    row.trailingText = time.is_null() ? text(field(result, "status")) : text(time);
    const QString racerId = text(field(result, "racerId"), QString());
    // Exactly one of the two is set, so a row has either a sheet or a destination.
    if (racerId.isEmpty())
        row.sheet = cellSheet(result);
    else
        row.destination = Destination{u"racer"_s, u"Гонщик"_s, racerId};
    return row;
}

namespace {

[[maybe_unused]] const bool registered = registerRowKind(u"result"_s, {resultRow, {}})
                                         && registerScreen(u"resultTable"_s, u"results/ResultRows.qml"_s);

} // namespace

} // namespace kestrowan
