#include "SecureSessionStore.h"

#include "PlatformServices.h"

namespace kestrowan {

SecureStorage &SecureSessionStore::storage()
{
    // Looked up at each use rather than kept: the registry owns the service.
    return m_storage ? *m_storage : platform::secureStorage();
}

QCoro::Task<std::optional<QString>> SecureSessionStore::read()
{
    co_return co_await storage().read(QString::fromLatin1(entryKey));
}

QCoro::Task<> SecureSessionStore::write(QString sessionId)
{
    co_await storage().write(QString::fromLatin1(entryKey), std::move(sessionId));
}

QCoro::Task<> SecureSessionStore::remove()
{
    co_await storage().remove(QString::fromLatin1(entryKey));
}

} // namespace kestrowan
