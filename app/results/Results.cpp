/*
 * Hands the service contract's paths and keys to QML as strings, so that screens need not spell
 * them out. The functions are static and keep no state; most only convert a constant.
 */
#include "Results.h"

#include "ContentList.h"
#include "ServiceContract.h"

namespace kestrowan {

QString Results::protocolsPath()
{
    return QLatin1String(contract::protocolsPath);
}

QString Results::protocolsKey()
{
    return QLatin1String(contract::items::protocols);
}

QString Results::resultsKey()
{
    return QLatin1String(contract::items::results);
}

QString Results::searchKey()
{
    return QLatin1String(contract::query::search);
}

QString Results::racersPath()
{
    return QLatin1String(contract::racersPath);
}

QString Results::racersKey()
{
    return QStringLiteral("items");
}

QVariantList Results::racersQuery()
{
    // Built through QueryMap and then converted, so QML receives the version parameter ready to
    // pass on.
    QueryMap query;
    query.set(QLatin1String(contract::query::schemaVersion), QLatin1String(contract::racersSchemaVersion));
    return queryVariant(query);
}

QString Results::racerSearchKey()
{
    return QLatin1String(contract::query::racerSearch);
}

QString Results::racerResultsPath(const QString &identifier)
{
    // The same address serves the head of the racer's page, registered as the "racer" detail kind.
    return contract::racerPath(identifier);
}

} // namespace kestrowan
