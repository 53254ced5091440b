#pragma once

#include "SecureStorage.h"

namespace kestrowan {

// The desktop's secure store through QtKeychain (the Keychain on macOS, the Secret
// Service on Linux). Every entry lives under one fixed service name; the plain-text
// fallback of QtKeychain stays off.
class KeychainSecureStorage final : public SecureStorage {
public:
    static constexpr auto serviceName = "kestrowan.desktop";

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
};

} // namespace kestrowan
