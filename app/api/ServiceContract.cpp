/*
 * Joins ids and slugs, exactly as given, onto the header's base paths; no percent-encoding or
 * empty check happens here.
 */
#include "ServiceContract.h"

namespace kestrowan::contract {

QString eventPath(const QString &id)
{
    return QLatin1String(eventsPath) + u'/' + id;
}

QString eventParticipantsPath(const QString &id)
{
    return eventPath(id) + QStringLiteral("/participants");
}

QString protocolEventPath(const QString &id)
{
    // Id "7" gives /api/app/protocols/events/7; the fixed segment keeps event ids apart from
    // archive slugs.
    return QLatin1String(protocolsPath) + QStringLiteral("/events/") + id;
}

QString protocolArchivePath(const QString &slug)
{
    return QLatin1String(protocolsPath) + QStringLiteral("/archives/") + slug;
}

QString racerPath(const QString &id)
{
    return QLatin1String(racersPath) + u'/' + id;
}

} // namespace kestrowan::contract
