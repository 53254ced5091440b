/*
 * Resolves a reply's link, awaits the platform's opener in a coroutine and reports the outcome
 * through signals.
 */
#include "LinkOpener.h"

#include "LinkResolution.h"
#include "PlatformServices.h"

#include <QPointer>

namespace kestrowan {

LinkOpener::LinkOpener(QObject *parent)
    : QObject(parent)
{
}

void LinkOpener::open(const QString &link)
{
    run(link);
}

QCoro::Task<> LinkOpener::run(QString link)
{
    QPointer<LinkOpener> self(this);
    const std::optional<QUrl> address = resolveLink(Json(link.toStdString()), siteAddress());
    // A rejected link ends without suspending, so `finished` is emitted before open() returns.
    if (!address) {
        emit finished();
        co_return;
    }
    bool opened = false;
    try {
        opened = co_await platform::urlOpener().open(*address);
    } catch (...) {
        opened = false;
    }
    // The opener can be destroyed during the await, so members are touched only after this check.
    if (!self)
        co_return;
    if (!opened)
        emit self->failed();
    emit self->finished();
}

} // namespace kestrowan
