#pragma once

#include <QCoroTask>
#include <QUrl>

namespace kestrowan {

// Hands an address to the user's default browser, outside the app.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the desktop accepted the address.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

} // namespace kestrowan
