#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QUrl>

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

// Shuts down every TCP connection of this process to the service at `origin`
// (its port, and its address when the host is one). QNAM reads a reply's status
// line and headers in its own thread a byte at a time, without a bound, and does
// not go back to its event loop while they keep coming: an abort() never reaches
// it, the connection stays open and the header grows without end. A connection
// shut down under it reads as closed, and that thread lets it go.
void cutConnections(const QUrl &origin);

// Sends one request once and waits for it within `timeouts`. Throws
// ApiException for a flood of headers (see replyLimits::maxHeaderFloodBytes),
// a time-out, an unreachable server or another failure of the HTTP client (in
// that order of precedence), and SecureChannelError for TLS.
QCoro::Task<HttpReply> exchange(QNetworkAccessManager &http, QNetworkRequest request, QByteArray method,
                                QByteArray body, Timeouts timeouts);

} // namespace kestrowan
