#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>

#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

namespace kestrowan {

// The two waits of one request: for the status and headers, then for the whole body.
struct Timeouts {
    std::chrono::milliseconds headers{std::chrono::seconds(20)};
    std::chrono::milliseconds body{std::chrono::seconds(20)};
};

// A reply that arrived whole: its status, its Set-Cookie header as QNetworkReply
// gives it, and its body.
struct HttpReply {
    int status = 0;
    QByteArray setCookie;
    QByteArray body;
};

// TLS refused the connection (failed handshake, rejected certificate). Not a
// service message: it reaches the caller as it is.
class SecureChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends one request once and waits for it within `timeouts`. Throws
// ApiException for a time-out, an unreachable server or another failure of the
// HTTP client (in that order of precedence), and SecureChannelError for TLS.
QCoro::Task<HttpReply> exchange(QNetworkAccessManager &http, QNetworkRequest request, QByteArray method,
                                QByteArray body, Timeouts timeouts);

} // namespace kestrowan
