#pragma once

#include "SecureStorage.h"

#include <QMap>
#include <QStringList>

namespace kestrowan::testing {

// An in-memory SecureStorage for tests. Each operation completes after one turn
// of the event loop, as the real store's asynchronous calls do, and is logged
// ("read key", "write key", "remove key") without its value.
class MemorySecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> entries;
    QStringList operations;
    // When set, every operation fails with SecureStorageError.
    bool failing = false;
    // When set, writes are accepted but change nothing (a store that loses data).
    bool dropWrites = false;
};

} // namespace kestrowan::testing
