#include "HttpExchange.h"

#include "ApiException.h"
#include "ReplyLimits.h"
#include "ReplyRules.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <QHostAddress>

#include <arpa/inet.h>
#ifdef __linux__
#include <linux/tcp.h>
#endif
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <coroutine>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <optional>
#include <cstring>
#include <memory>
#include <utility>

namespace kestrowan {
namespace {

// Suspends until the reply has its status and headers (or has finished), or has
// finished, whichever `until` asks for; or until `limit` passes; or until the
// reply is destroyed under us. QNAM's own transfer time-out would report itself
// as a cancellation, indistinguishable from abort(), hence this timer.
class ReplyWait {
public:
    enum class Until { Headers, Finished };
    enum class Result { Reached, TimedOut, Gone };

    ReplyWait(QNetworkReply *reply, Until until, std::chrono::milliseconds limit)
        : m_state(std::make_shared<State>(reply, until, limit))
    {
    }

    bool await_ready() const noexcept { return !m_state->reply || m_state->reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle) { m_state->suspend(handle); }
    Result await_resume() const noexcept
    {
        if (!m_state->reply && m_state->result == Result::Reached)
            return Result::Gone;
        return m_state->result;
    }

private:
    // Shared so that the awaiter stays copyable, as QCoro's awaitable concept wants.
    struct State : std::enable_shared_from_this<State> {
        State(QNetworkReply *reply, Until until, std::chrono::milliseconds limit)
            : reply(reply)
            , until(until)
            , limit(limit)
        {
        }
        State(const State &) = delete;
        State &operator=(const State &) = delete;
        ~State() { tearDown(); }

        void suspend(std::coroutine_handle<> coroutine)
        {
            handle = coroutine;
            timer = new QTimer;
            timer->setSingleShot(true);
            // A coarse timer may fire up to 5 % early; the waits are promises to the user.
            timer->setTimerType(Qt::PreciseTimer);
            connections[0] = QObject::connect(timer, &QTimer::timeout, [this] { resume(Result::TimedOut); });
            connections[1] = QObject::connect(reply, &QNetworkReply::finished, [this] { resume(Result::Reached); });
            connections[2] = QObject::connect(reply, &QObject::destroyed, [this] { resume(Result::Gone); });
            if (until == Until::Headers) {
                connections[3] = QObject::connect(reply, &QNetworkReply::metaDataChanged,
                                                  [this] { resume(Result::Reached); });
            }
            timer->start(limit);
        }

        // The coroutine goes on from the event loop, not inside the reply's
        // signal: what it does next (refusing the reply, ending the request,
        // destroying the client and its manager with it) would otherwise pull
        // the reply out from under QNAM's own emission. Should the coroutine be
        // destroyed meanwhile, its awaiter and this state go with it, and
        // nothing is resumed.
        void resume(Result outcome)
        {
            if (!handle)
                return;
            tearDown();
            result = outcome;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak = weak_from_this()] {
                    if (const auto state = weak.lock(); state && state->handle)
                        std::exchange(state->handle, nullptr).resume();
                },
                Qt::QueuedConnection);
        }

        void tearDown()
        {
            for (auto &connection : connections)
                QObject::disconnect(connection);
            if (timer) {
                // We may be inside its timeout signal: let it finish emitting first.
                timer->stop();
                timer->deleteLater();
                timer = nullptr;
            }
        }

        QPointer<QNetworkReply> reply;
        Until until;
        std::chrono::milliseconds limit;
        std::coroutine_handle<> handle;
        QTimer *timer = nullptr;
        QMetaObject::Connection connections[4];
        Result result = Result::Reached;
    };

    std::shared_ptr<State> m_state;
};

// A request body that can be read only once. QNAM sends a request again by
// itself when its connection closes before any reply (POST included), after
// rewinding the body; a body that refuses to rewind turns that second sending
// into a ContentReSendError. GET goes out with an empty one for the same reason.
class SingleUseBody final : public QIODevice {
public:
    SingleUseBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read == m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_read);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_data.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

// Takes the body as it arrives and counts it against the cap, so that a server
// that sends without end costs at most the cap: a declared Content-Length over
// it is refused before a byte of the body is read, and an undeclared or chunked
// body is cut off as soon as it passes the cap. QNAM would otherwise buffer
// everything until our body wait runs out.
//
// Counting alone does not hold against a sender faster than this thread. QNAM's
// network thread reads the socket and queues what it read for this thread
// without bound, and announces readyRead only once that queue is empty: a
// flood keeps it full, so the announcement, and our count, never come. A read
// buffer size bounds what the network thread may hand over before we have read
// it; past that it stops reading the socket and TCP holds the sender back. The
// size reaches the network thread only once the transfer has begun there (set
// earlier, it is dropped), and it must come before the body does: once that
// thread is in its loop over a flood, it takes nothing more from us. It is one
// byte over the cap, so it never holds back a body the cap accepts.
class CappedBody {
public:
    explicit CappedBody(QNetworkReply *reply)
        : m_reply(reply)
    {
        m_connections[0] = QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { take(); });
        const auto holdBack = [reply] { reply->setReadBufferSize(replyLimits::maxBodyBytes + 1); };
        // The reply starts its transfer in a queued call of its own (a request
        // with a body device of a given length), which also queues the start
        // for the network thread. A call queued now runs right after it, so the
        // size reaches the network thread just behind the start and before the
        // connection can bring any of the reply.
        QMetaObject::invokeMethod(reply, holdBack, Qt::QueuedConnection);
        // Should the transfer have started some other way, these come after it too.
        m_connections[1] = QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, holdBack);
        m_connections[2] = QObject::connect(reply, &QNetworkReply::requestSent, reply, holdBack);
    }
    CappedBody(const CappedBody &) = delete;
    CappedBody &operator=(const CappedBody &) = delete;
    ~CappedBody()
    {
        for (auto &connection : m_connections)
            QObject::disconnect(connection);
    }

    // Refuses a declared length over the cap (once the headers are in).
    void checkDeclaredLength()
    {
        const QVariant declared = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        if (declared.isValid() && declared.toLongLong() > replyLimits::maxBodyBytes)
            refuse();
    }

    bool tooLarge() const { return m_tooLarge; }

    // The whole body, once the reply has finished.
    QByteArray taken()
    {
        take();
        return std::move(m_data);
    }

private:
    void take()
    {
        if (m_tooLarge || !m_reply)
            return;
        checkDeclaredLength();
        if (m_tooLarge)
            return;
        // Never more than one byte past the cap is kept.
        m_data += m_reply->read(replyLimits::maxBodyBytes + 1 - m_data.size());
        if (m_data.size() > replyLimits::maxBodyBytes)
            refuse();
    }

    void refuse()
    {
        m_tooLarge = true;
        m_data = QByteArray();
        // Ends the transfer at once; the wait sees the reply finish.
        m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_connections[3];
    QByteArray m_data;
    bool m_tooLarge = false;
};

// Whether the socket `fd` is a TCP connection to `port` (and `address`, unless null).
bool connectsTo(int fd, quint16 port, const QHostAddress &address)
{
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer {};
    socklen_t peerLength = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return false;
    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)
        return false;
    QHostAddress peerAddress(reinterpret_cast<const sockaddr *>(&peer));
    const quint16 peerPort = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port)
                                                       : ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
    return peerPort == port && (address.isNull() || address.isEqual(peerAddress, QHostAddress::TolerantConversion));
}

// Calls `visit` with every TCP connection of this process to the service at
// `origin`: its port, and its address when the host is one. A host name
// resolves to addresses we do not know here; the port alone then picks the
// connections, and this process talks to no other service.
template<typename Visit>
void forEachConnectionTo(const QUrl &origin, Visit visit)
{
    const quint16 port = quint16(origin.port(origin.scheme() == u"https" ? 443 : 80));
    QHostAddress address(origin.host());
    if (origin.host() == u"localhost")
        address = QHostAddress(QHostAddress::LocalHost);
    // The open descriptors of this process, on Linux and macOS alike.
    DIR *descriptors = opendir("/dev/fd");
    if (!descriptors)
        return;
    while (const dirent *entry = readdir(descriptors)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(descriptors))
            continue;
        if (connectsTo(int(fd), port, address))
            visit(int(fd));
    }
    closedir(descriptors);
}

// The bytes a TCP connection has received in all, where the system tells.
std::optional<quint64> bytesReceived([[maybe_unused]] int fd)
{
#ifdef __linux__
    tcp_info info {};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
        && length >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return info.tcpi_bytes_received;
#endif
    return std::nullopt;
}

// Watches, while a reply's status line and headers are awaited, what each
// connection to the service receives, and ends them all once one has brought
// more than replyLimits::maxHeaderFloodBytes: QNAM keeps a status line and
// headers whole, without a bound, and over TLS reads them fast enough to grow
// this process by gigabytes within the header wait. The application sees
// nothing of them until they are all in; what the connection brings is the
// one measure there is.
class HeaderFloodWatch {
public:
    explicit HeaderFloodWatch(QUrl origin)
        : m_origin(std::move(origin))
    {
        // What the connections open now brought before is not this reply's.
        forEachConnectionTo(m_origin, [this](int fd) {
            if (const auto received = bytesReceived(fd))
                m_baseline[fd] = *received;
        });
        m_timer.setInterval(std::chrono::milliseconds(50));
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start();
    }

    bool flooded() const { return m_flooded; }

private:
    void check()
    {
        forEachConnectionTo(m_origin, [this](int fd) {
            const auto received = bytesReceived(fd);
            if (!received)
                return;
            // A descriptor seen for the first time is a new connection; one
            // that received less than before was closed and opened anew.
            auto [at, fresh] = m_baseline.try_emplace(fd, 0);
            if (!fresh && *received < at->second)
                at->second = 0;
            if (*received - at->second > quint64(replyLimits::maxHeaderFloodBytes))
                m_flooded = true;
        });
        if (m_flooded) {
            m_timer.stop();
            cutConnections(m_origin);
        }
    }

    QUrl m_origin;
    QTimer m_timer;
    std::map<int, quint64> m_baseline;
    bool m_flooded = false;
};

} // namespace

void cutConnections(const QUrl &origin)
{
    // Shut down, not closed: the descriptor stays QNAM's, which closes it.
    forEachConnectionTo(origin, [](int fd) { shutdown(fd, SHUT_RDWR); });
}

QCoro::Task<HttpReply> exchange(QNetworkAccessManager &http, QNetworkRequest request, QByteArray method,
                                QByteArray body, Timeouts timeouts)
{
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *upload = new SingleUseBody(std::move(body), nullptr);
    QPointer<QNetworkReply> reply = http.sendCustomRequest(request, method, upload);
    upload->setParent(reply);
    // Deleted later: we may be running inside one of its signals.
    const auto release = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    CappedBody received(reply);

    auto flood = std::make_optional<HeaderFloodWatch>(request.url());
    ReplyWait headers(reply, ReplyWait::Until::Headers, timeouts.headers);
    auto result = co_await headers;
    const bool flooded = flood->flooded();
    flood.reset();
    if (flooded)
        throw ApiException(messages::unexpectedReply());
    if (result == ReplyWait::Result::Reached && !reply->isFinished()) {
        received.checkDeclaredLength();
        if (!received.tooLarge()) {
            ReplyWait body(reply, ReplyWait::Until::Finished, timeouts.body);
            result = co_await body;
        }
    }
    // The order matters: a body past the cap first (we aborted it ourselves),
    // then our own time-out (abort() reports a cancellation like any other),
    // then the failures of the transport, then the reply itself.
    if (received.tooLarge())
        throw ApiException(messages::unexpectedReply());
    if (result == ReplyWait::Result::TimedOut) {
        reply->abort();
        // Should QNAM's thread be held in a flood of header lines, it takes no abort.
        cutConnections(request.url());
        throw ApiException(messages::timedOut());
    }
    if (result == ReplyWait::Result::Gone)
        throw ApiException(messages::connectionFailed());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError) {
        const std::optional<int> code = status.isValid() ? std::optional(status.toInt()) : std::nullopt;
        switch (classifyReplyError(reply->error(), code)) {
        case TransportFailure::Unreachable:
            throw ApiException(messages::noConnection());
        case TransportFailure::SecureChannel:
            throw SecureChannelError("TLS connection to the service failed: " + reply->errorString().toStdString());
        case TransportFailure::ClientFailure:
            throw ApiException(messages::connectionFailed());
        case TransportFailure::StatusReply:
            break;
        }
    }
    if (!status.isValid())
        throw ApiException(messages::connectionFailed());
    QByteArray bodyBytes = received.taken();
    if (received.tooLarge())
        throw ApiException(messages::unexpectedReply());
    co_return HttpReply{status.toInt(), reply->rawHeader("Set-Cookie"), std::move(bodyBytes)};
}

} // namespace kestrowan
