#include "SecureSessionStore.h"

#include "PlatformServices.h"

namespace kestrowan {

SecureStorage &SecureSessionStore::storage()
{
    if (!m_storage)
        m_storage = &platform::secureStorage();
    return *m_storage;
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
