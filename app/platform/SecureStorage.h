#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kestrowan {

// A failure of the operating system's secure store itself (access refused, no
// keyring service, ...). It is never turned into a service message: callers see
// it as it is.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's secure key-value store. Every operation is asynchronous
// and throws SecureStorageError when the store fails.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // The value under `key`, or nothing when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Creates the entry or replaces its value.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removes the entry; removing a missing entry is no error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace kestrowan
