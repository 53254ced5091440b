#include "DateLabel.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

using namespace Qt::StringLiterals;

namespace kestrowan {

std::optional<QDate> isoCalendarDate(const QString &text)
{
    // Year (4–6 digits, optional sign), month and day with optional hyphens; then
    // optionally "T" or a space and hh[[:]mm[[:]ss[fraction]]], the fraction only
    // after the seconds; a zone designator only after a time, optionally after one
    // space. The whole text must match: `$` alone would also match before a final
    // line break.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        uR"(([+-]?\d{4,6})-?(\d{2})-?(\d{2}))"
        uR"((?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,]\d+)?)?)?)"
        uR"((?: ?(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?))?)?)"_s));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return std::nullopt;
    if (!match.hasCaptured(4))
        return date;

    const QTime time(number(4), number(5), number(6));
    if (!time.isValid())
        return std::nullopt;
    // Without a zone the value is a local reading, and "Z" is UTC already: either
    // way its own date is the one to show.
    if (!match.hasCaptured(8))
        return date;

    const int hours = number(9);
    const int minutes = number(10);
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int sign = match.captured(8) == u"-"_s ? -1 : 1;
    const qint64 offsetSeconds = sign * (hours * 3600 + minutes * 60);
    // The instant in UTC is the local reading minus its offset.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds).date();
}

QString dateLabel(const Json &value)
{
    const auto date = isoCalendarDate(text(value, QString()));
    if (!date)
        return u"Дата уточняется"_s;
    return QLocale(QLocale::Russian).toString(*date, u"d MMMM yyyy"_s);
}

} // namespace kestrowan
