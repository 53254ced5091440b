#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrowan {

class SecureStorage;

// The one secure-storage entry that keeps the sign-in session between runs.
// Failures of the store itself (SecureStorageError, or a missing platform
// service) reach the caller as they are.
class SecureSessionStore {
public:
    static constexpr auto entryKey = "kestrowan.desktop.session.v1";

    // The registered platform store, looked up when used: creating the store
    // (and so starting the program) never touches secure storage.
    SecureSessionStore() = default;
    // This store instead (tests, diagnostics).
    explicit SecureSessionStore(SecureStorage *storage)
        : m_storage(storage)
    {
    }

    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<> write(QString sessionId);
    // Removing a missing entry is no error.
    QCoro::Task<> remove();

private:
    SecureStorage &storage();

    SecureStorage *m_storage = nullptr;
};

} // namespace kestrowan
