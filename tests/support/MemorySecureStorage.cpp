/*
 * Keeps values in a map and runs each operation in one order: log it, wait a turn of the event
 * loop, then throw or act.
 */
#include "MemorySecureStorage.h"

#include <QCoroTimer>

#include <chrono>

namespace kestrowan::testing {
namespace {

QCoro::Task<> nextTurn()
{
    // Even a zero delay suspends the coroutine, so callers need a running event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    operations << QStringLiteral("read ") + key;
    co_await nextTurn();
    // Read after the wait, so a change made meanwhile counts; a failed operation stays in the log.
    if (failing)
        throw SecureStorageError("secure storage: access refused");
    const auto it = entries.constFind(key);
    // A stored empty string is still a value; only a missing key gives nullopt.
    co_return it == entries.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    operations << QStringLiteral("write ") + key;
    co_await nextTurn();
    if (failing)
        throw SecureStorageError("secure storage: access refused");
    if (!dropWrites)
        entries.insert(key, value);
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    operations << QStringLiteral("remove ") + key;
    co_await nextTurn();
    if (failing)
        throw SecureStorageError("secure storage: access refused");
    entries.remove(key);
}

} // namespace kestrowan::testing
