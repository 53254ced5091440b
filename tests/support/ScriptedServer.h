#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace kestrowan::testing {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// What the server does with the next request it receives.
struct Reply {
    enum class Kind {
        Respond, // status line, headers and body (or part of it, see stallAfterBodyBytes)
        Silent,  // read the request, then send nothing and keep the connection open
        Close,   // close the connection without a byte of reply
        Reset,   // reset the connection (RST) without a byte of reply
    };

    Kind kind = Kind::Respond;
    QByteArray statusLine = "HTTP/1.1 200 OK";
    HeaderList headers; // sent as given, in order; several with one name are sent separately
    QByteArray body;
    // Adds "Content-Length" for the whole body unless the headers carry one.
    bool contentLength = true;
    // Sends the headers and this many bytes of the body, then stalls with the
    // connection open (0: stall right after the headers).
    std::optional<qsizetype> stallAfterBodyBytes;
    // Sends the headers, then `body` over and over for as long as the client
    // reads (HTTP/1.1 only). With "Transfer-Encoding: chunked" among the headers,
    // `body` should be one whole chunk ("1000\r\n" + 4096 bytes + "\r\n").
    bool endless = false;

    // A reply with this status, "Content-Type: application/json" and `body`.
    static Reply json(int status, QByteArray body, HeaderList extraHeaders = {});
    // A reply with exactly this status line, these headers and this body.
    static Reply raw(QByteArray statusLine, HeaderList headers, QByteArray body);
    static Reply silent() { return of(Kind::Silent); }
    static Reply closed() { return of(Kind::Close); }
    static Reply reset() { return of(Kind::Reset); }
    // Status 200, these headers, then `piece` repeated without end.
    static Reply endlessBody(HeaderList headers, QByteArray piece);

private:
    static Reply of(Kind kind)
    {
        Reply reply;
        reply.kind = kind;
        return reply;
    }
};

// One request as it arrived on the wire.
struct ReceivedRequest {
    QByteArray method;
    QByteArray path;     // the target up to "?", as sent (still percent-encoded)
    QByteArray rawQuery; // after "?", as sent; empty when there is none
    bool hasQuery = false;
    HeaderList headers;  // names and values as sent, in order
    QByteArray body;

    // The value of the first header with this name (case-insensitive); null when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// A scripted HTTP server on 127.0.0.1 for tests: each request that arrives takes
// the next enqueued Reply (a request with nothing enqueued gets a 599 reply,
// which no test expects), and every request is recorded so that tests can assert
// what went out. Plain HTTP/1.1 by default; over TLS it presents a throw-away
// certificate (trusted or not, see Tls) and can speak HTTP/2 to clients that
// offer it. Over HTTP/2 requests are counted but not decoded (their fields stay
// empty), and a reply's stall is not played (Silent, Close and Reset are).
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    enum class Transport { Http, Tls, TlsHttp2 };
    enum class Certificate { Trusted, Untrusted };

    explicit ScriptedServer(Transport transport = Transport::Http,
                            Certificate certificate = Certificate::Trusted, QObject *parent = nullptr);
    ~ScriptedServer() override;

    void enqueue(Reply reply);
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QUrl url() const;
    quint16 port() const;

    const QList<ReceivedRequest> &requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }
    qsizetype pendingReplies() const { return m_replies.size(); }

    // Makes the throw-away certificate of Certificate::Trusted trusted by every
    // TLS client of this process (call before the first connection).
    static void trustTestCertificate();
    // What a TLS server of this kind presents (HTTP/1.1 only), for test servers of their own.
    static QSslConfiguration serverTlsConfiguration(Certificate certificate = Certificate::Trusted);

private:
    class Connection;
    friend class Connection;

    Reply takeReply();

    Transport m_transport;
    Certificate m_certificate;
    QTcpServer *m_server = nullptr;
    QList<Reply> m_replies;
    QList<ReceivedRequest> m_requests;
    int m_connections = 0;
};

} // namespace kestrowan::testing

// Tests take replies as data-table columns; declared here, beside the type, so that
// it comes before any use of the type as a meta-type in every configuration.
Q_DECLARE_METATYPE(kestrowan::testing::Reply)
