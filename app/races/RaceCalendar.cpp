/*
 * Builds the query and the list key of the race calendar from the same two filters, and gives QML
 * those results along with fixed choices, paths and keys. The members that share a name with a
 * free function only forward to it, so C++ and QML callers get the same answer. Nothing here keeps
 * state.
 */
#include "RaceCalendar.h"

#include "ContentList.h"
#include "ServiceContract.h"

using namespace Qt::StringLiterals;

namespace kestrowan {

QueryMap calendarQuery(const QString &period, const QString &category)
{
    QueryMap query;
    query.set(QLatin1String(contract::query::period), period);
    if (!category.isEmpty())
        query.set(QLatin1String(contract::query::category), category);
    return query;
}

QString calendarListKey(const QString &period, const QString &category)
{
    // The slash stays even without a category; "past" with "road" gives "past/road".
    return period + u'/' + category;
}

QVariantList Races::periods()
{
    return {
        QVariantMap{{u"value"_s, u"upcoming"_s}, {u"label"_s, u"ПРЕДСТОЯЩИЕ"_s}},
        QVariantMap{{u"value"_s, u"past"_s}, {u"label"_s, u"ПРОШЕДШИЕ"_s}},
    };
}

QVariantList Races::disciplines()
{
    // An array of pairs keeps the order written here, which a map sorted by key would lose.
    const std::pair<QString, QString> entries[] = {
        {u""_s, u"Все дисциплины"_s}, {u"gravel"_s, u"Гревел"_s},     {u"road"_s, u"Шоссе"_s},
        {u"mtb"_s, u"МТБ"_s},         {u"cyclocross"_s, u"Велокросс"_s}, {u"running"_s, u"Бег"_s},
        {u"triathlon"_s, u"Триатлон"_s},
    };
    QVariantList list;
    for (const auto &[value, label] : entries)
        list.append(QVariantMap{{u"value"_s, value}, {u"label"_s, label}});
    return list;
}

QString Races::eventsPath()
{
    return QLatin1String(contract::eventsPath);
}

QString Races::eventsKey()
{
    return QLatin1String(contract::items::events);
}

QString Races::participantsKey()
{
    return QLatin1String(contract::items::participants);
}

QVariantList Races::calendarQuery(const QString &period, const QString &category)
{
    return queryVariant(kestrowan::calendarQuery(period, category));
}

QString Races::calendarListKey(const QString &period, const QString &category)
{
    // The qualifier is needed: unqualified, the name finds this member first and the call would
    // recurse without end.
    return kestrowan::calendarListKey(period, category);
}

QString Races::searchKey()
{
    return QLatin1String(contract::query::search);
}

QString Races::participantsPath(const QString &identifier)
{
    return contract::eventParticipantsPath(identifier);
}

} // namespace kestrowan
