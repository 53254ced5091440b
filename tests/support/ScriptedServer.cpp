/*
 * Runs a small loopback HTTP server whose answers are written in advance by a test. Each accepted
 * socket gets a Connection that buffers incoming bytes, cuts complete requests out of them,
 * records each one in the server's m_requests and plays the next Reply from its queue. All
 * connections share that one queue, so replies go out in the order in which requests complete,
 * whichever socket they came on. The transport given at construction decides whether sockets are
 * encrypted and whether bytes are parsed as HTTP/1.1 text or as HTTP/2 frames. Everything runs on
 * Qt signals, so the thread needs a running event loop.
 */
#include "ScriptedServer.h"
#include "TestPaths.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <sys/socket.h>

#include <stdexcept>


namespace kestrowan::testing {
namespace {

// Throw-away self-signed certificates for 127.0.0.1, valid from 2000 to 2125 so
// that the tests pass whatever the clock says. Made from the keys beside them
// (NAME trusted or untrusted) with, on one line:
//   faketime 2000-01-01 openssl req -x509 -new -key NAME-key.pem -sha256 -days 46000
//     -subj "/CN=kestrowan test NAME" -addext subjectAltName=IP:127.0.0.1 -out NAME-cert.pem
QByteArray readCertificateFile(const char *name)
{
    QFile file(sourceDir() + QStringLiteral("/tests/support/certificates/") + QLatin1String(name));
    // Throwing here makes a missing or unreadable file stop the caller at once, instead of showing
    // up later as a failed TLS handshake.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test certificate " + file.fileName().toStdString());
    return file.readAll();
}

// HPACK integer with an n-bit prefix (RFC 7541, 5.1).
void appendHpackInteger(QByteArray &out, quint8 firstByte, int prefixBits, quint64 value)
{
    // This is the largest value the prefix bits can hold, and it doubles as the marker for "more
    // bytes follow". With 7 bits it is 127: 100 fits in one byte, while 127 itself already needs a
    // second byte, 0x00.
    const quint64 limit = (1u << prefixBits) - 1;
    if (value < limit) {
        out += char(firstByte | value);
        return;
    }
    out += char(firstByte | limit);
    value -= limit;
    // The rest follows in groups of seven bits, lowest first, with the top bit set on each byte
    // but the last. For 300 with a 7-bit prefix the first byte is 0x7F, 173 remains, and the loop
    // and the last line write 0xAD 0x01.
    while (value >= 128) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
}

// "Literal header field without indexing, new name", no Huffman coding.
void appendHpackLiteral(QByteArray &out, const QByteArray &name, const QByteArray &value)
{
    out += char(0x00);
    appendHpackInteger(out, 0x00, 7, quint64(name.size()));
    out += name;
    appendHpackInteger(out, 0x00, 7, quint64(value.size()));
    out += value;
}

// Puts the nine-byte frame header before the payload: 24-bit length, type, flags and 31-bit stream
// number, high byte first. The casts to char keep the low eight bits, so the shifted values need
// no mask. Five bytes of DATA ending stream 1 start with 00 00 05 00 01 00 00 00 01.
QByteArray http2Frame(quint8 type, quint8 flags, quint32 stream, const QByteArray &payload)
{
    QByteArray frame;
    const auto length = quint32(payload.size());
    frame += char(length >> 16);
    frame += char(length >> 8);
    frame += char(length);
    frame += char(type);
    frame += char(flags);
    frame += char((stream >> 24) & 0x7F);
    frame += char(stream >> 16);
    frame += char(stream >> 8);
    frame += char(stream);
    frame += payload;
    return frame;
}

constexpr quint8 frameData = 0x0, frameHeaders = 0x1, frameSettings = 0x4;
// END_STREAM and ACK share the value 0x1; the frame type decides which is meant, so test the type
// along with the flag.
constexpr quint8 flagEndStream = 0x1, flagAck = 0x1, flagEndHeaders = 0x4;
constexpr QByteArrayView http2Preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

} // namespace

Reply Reply::json(int status, QByteArray body, HeaderList extraHeaders)
{
    Reply reply;
    reply.statusLine = "HTTP/1.1 " + QByteArray::number(status) + " Scripted";
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    reply.headers.append(extraHeaders);
    reply.body = std::move(body);
    return reply;
}

Reply Reply::raw(QByteArray statusLine, HeaderList headers, QByteArray body)
{
    Reply reply;
    reply.statusLine = std::move(statusLine);
    reply.headers = std::move(headers);
    reply.body = std::move(body);
    return reply;
}

Reply Reply::endlessBody(HeaderList headers, QByteArray piece)
{
    Reply reply = raw("HTTP/1.1 200 OK", std::move(headers), std::move(piece));
    // No length is declared for a body that has no end; the given headers alone describe how it is
    // framed.
    reply.contentLength = false;
    reply.endless = true;
    return reply;
}

QByteArray ReceivedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one that was not sent, which the value returned by
// header() may not show.
bool ReceivedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One accepted connection: reads requests as they complete and plays the
// scripted replies in order.
class ScriptedServer::Connection : public QObject {
public:
    // The socket is the parent, so the connection object goes away with it; deleting the socket
    // after it disconnects frees both.
    Connection(ScriptedServer *server, QTcpSocket *socket)
        : QObject(socket)
        , m_server(server)
        , m_socket(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readAvailable);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void readAvailable()
    {
        // Once stalled, incoming bytes are still drained but dropped, so they neither pile up nor
        // count as further requests.
        if (m_stalled)
            return (void)m_socket->readAll();
        m_buffer += m_socket->readAll();
        // The parser follows the configured transport, not the protocol the handshake agreed on,
        // so this choice has to match the protocol that serverTls() offers.
        if (m_server->m_transport == Transport::TlsHttp2)
            readHttp2();
        else
            readHttp1();
    }

private:
    void readHttp1()
    {
        // One read may hold several requests, or only part of one. The loop takes complete
        // requests until the buffer runs short, a reply stalls the connection, or the socket
        // starts to close.
        while (!m_stalled && m_socket->state() == QAbstractSocket::ConnectedState) {
            const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            ReceivedRequest request;
            const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            const QByteArray target = requestLine.value(1);
            // The target "/a?b=1" gives path "/a" and query "b=1". "/a?" also has an empty raw
            // query, like "/a", but hasQuery is true for it.
            const qsizetype question = target.indexOf('?');
            request.path = question < 0 ? target : target.left(question);
            request.hasQuery = question >= 0;
            request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
            // Stays 0 when no Content-Length arrives, so such a request is complete at the blank
            // line.
            qsizetype bodyLength = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon);
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                    bodyLength = value.toLongLong();
            }
            // The 4 is the blank-line separator: headers ending at offset 60 with a 10-byte body
            // make 74 bytes. Until they are all there the buffer is left untouched, and the
            // headers are parsed again on the next read.
            const qsizetype total = headerEnd + 4 + bodyLength;
            if (m_buffer.size() < total)
                return;
            request.body = m_buffer.mid(headerEnd + 4, bodyLength);
            m_buffer.remove(0, total);
            // Recorded before the reply is chosen, so requests answered with silence, a close or a
            // reset are listed as well.
            m_server->m_requests.append(request);
            const Reply reply = m_server->takeReply();
            if (playWithoutReply(reply))
                return;
            respondHttp1(reply);
        }
    }

    // Plays the kinds that send no reply; false for Respond.
    bool playWithoutReply(const Reply &reply)
    {
        switch (reply.kind) {
        case Reply::Kind::Silent:
            m_stalled = true;
            return true;
        case Reply::Kind::Close:
            m_socket->disconnectFromHost();
            return true;
        case Reply::Kind::Reset: {
            // A zero linger time makes close() send RST instead of FIN.
            const linger immediately{1, 0};
            ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately,
                         sizeof immediately);
            // The linger option has to be set first, while the descriptor is still open; abort()
            // closes it at once and discards unsent data.
            m_socket->abort();
            return true;
        }
        case Reply::Kind::Respond:
            break;
        }
        return false;
    }

    void respondHttp1(const Reply &reply)
    {
        QByteArray head = reply.statusLine + "\r\n";
        bool hasLength = false;
        for (const auto &[name, value] : reply.headers) {
            head += name + ": " + value + "\r\n";
            hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
        }
        // A Content-Length among the scripted headers is kept as it is, even if it differs from
        // the size of the body.
        if (reply.contentLength && !hasLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "\r\n";
        m_socket->write(head);
        // Tested before the stall, so an endless reply ignores stallAfterBodyBytes.
        if (reply.endless) {
            m_stalled = true; // nothing more is read from this connection
            m_endlessPiece = reply.body;
            connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::keepSending);
            keepSending();
            return;
        }
        // This asks whether a value is set, not whether it is non-zero, so 0 stalls too. The
        // headers already declare the full length unless the script says otherwise, which leaves
        // the client waiting for the rest.
        if (reply.stallAfterBodyBytes) {
            m_socket->write(reply.body.left(*reply.stallAfterBodyBytes));
            m_stalled = true;
            return;
        }
        m_socket->write(reply.body);
        // With no length added by the server, closing marks the end of the body.
        // disconnectFromHost() sends what is queued first, and the changed socket state ends the
        // loop in readHttp1().
        if (!reply.contentLength)
            m_socket->disconnectFromHost();
    }

    // Keeps about a megabyte queued, so that the sender never waits for the reader.
    void keepSending()
    {
        // An empty piece would never raise bytesWritten's queue count, and the loop below would
        // not end.
        if (m_endlessPiece.isEmpty())
            return;
        // Called again whenever the socket has written something, which tops the queue up. From an
        // empty queue, 4096-byte pieces are added 256 times before the limit of 1048576 bytes is
        // reached.
        while (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < (1 << 20))
            m_socket->write(m_endlessPiece);
    }

    void readHttp2()
    {
        // The client opens with a fixed 24-byte preface that is not a frame, so it is removed once
        // before frame parsing starts. The server's own first frame must be SETTINGS; an empty one
        // keeps the defaults.
        if (!m_sawPreface) {
            if (m_buffer.size() < http2Preface.size())
                return;
            m_buffer.remove(0, http2Preface.size());
            m_sawPreface = true;
            m_socket->write(http2Frame(frameSettings, 0, 0, {}));
        }
        // Nine bytes are the frame header. A frame whose payload has not fully arrived stays in
        // the buffer for the next read.
        while (m_buffer.size() >= 9) {
            const auto byte = [this](int i) { return quint32(quint8(m_buffer[i])); };
            const quint32 length = (byte(0) << 16) | (byte(1) << 8) | byte(2);
            if (quint32(m_buffer.size()) < 9 + length)
                return;
            const quint8 type = quint8(m_buffer[3]);
            const quint8 flags = quint8(m_buffer[4]);
            const quint32 stream = ((byte(5) & 0x7F) << 24) | (byte(6) << 16) | (byte(7) << 8) | byte(8);
            // Type, flags and stream are read before this line because removing the frame shifts
            // the next one to the front of the buffer.
            m_buffer.remove(0, 9 + length);
            // Only the client's own settings are acknowledged; answering an acknowledgement as
            // well would be a protocol error.
            if (type == frameSettings && !(flags & flagAck))
                m_socket->write(http2Frame(frameSettings, flagAck, 0, {}));
            // A request without a body ends on its HEADERS frame, one with a body usually on its
            // last DATA frame. Counting the end flag records each request once.
            const bool requestEnds = (type == frameHeaders || type == frameData) && (flags & flagEndStream);
            if (requestEnds) {
                m_server->m_requests.append(ReceivedRequest{});
                const Reply reply = m_server->takeReply();
                if (playWithoutReply(reply))
                    return;
                respondHttp2(stream, reply);
            }
        }
    }

    void respondHttp2(quint32 stream, const Reply &reply)
    {
        QByteArray block;
        // ":status" is entry 8 of the static table: literal without indexing, indexed name.
        appendHpackInteger(block, 0x00, 4, 8);
        // The second word of the HTTP/1.1 style status line is the code: "HTTP/1.1 404 Scripted"
        // gives "404". HTTP/2 carries no reason text.
        const QByteArray status = reply.statusLine.split(' ').value(1);
        appendHpackInteger(block, 0x00, 7, quint64(status.size()));
        block += status;
        for (const auto &[name, value] : reply.headers)
            appendHpackLiteral(block, name.toLower(), value);
        m_socket->write(http2Frame(frameHeaders, flagEndHeaders, stream, block));
        // END_STREAM marks the end of the body, so no Content-Length is added here.
        m_socket->write(http2Frame(frameData, flagEndStream, stream, reply.body));
    }

    ScriptedServer *m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    // Set by silent, stalled and endless replies, and not cleared again for this connection.
    bool m_stalled = false;
    bool m_sawPreface = false;
    QByteArray m_endlessPiece;
};

namespace {

// Hands accepted sockets over as QSslSocket when the server speaks TLS.
class TcpOrTlsServer final : public QTcpServer {
public:
    TcpOrTlsServer(std::optional<QSslConfiguration> tls, QObject *parent)
        : QTcpServer(parent)
        , m_tls(std::move(tls))
    {
    }

    // Has to be set before listen(), since incomingConnection() calls it without checking.
    std::function<void(QTcpSocket *)> onConnection;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_tls) {
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            onConnection(socket);
            return;
        }
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setSslConfiguration(*m_tls);
        // The Connection is attached before encryption starts, so its signal handlers are in place
        // before any decrypted data arrives.
        onConnection(socket);
        socket->startServerEncryption();
    }

private:
    std::optional<QSslConfiguration> m_tls;
};

QSslConfiguration serverTls(ScriptedServer::Certificate certificate, bool http2)
{
    const bool trusted = certificate == ScriptedServer::Certificate::Trusted;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readCertificateFile(trusted ? "trusted-cert.pem" : "untrusted-cert.pem")));
    tls.setPrivateKey(QSslKey(readCertificateFile(trusted ? "trusted-key.pem" : "untrusted-key.pem"), QSsl::Ec));
    // The server does not ask clients for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    // A single protocol is offered in the TLS handshake, so a client cannot settle on the other
    // HTTP version.
    tls.setAllowedNextProtocols({http2 ? QByteArray("h2") : QByteArray("http/1.1")});
    return tls;
}

} // namespace

ScriptedServer::ScriptedServer(Transport transport, Certificate certificate, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_certificate(certificate)
{
    std::optional<QSslConfiguration> tls;
    if (transport != Transport::Http)
        tls = serverTls(certificate, transport == Transport::TlsHttp2);
    auto *server = new TcpOrTlsServer(tls, this);
    server->onConnection = [this](QTcpSocket *socket) {
        // Counts accepted sockets before any handshake, so a client that then rejects the
        // certificate is still counted.
        ++m_connections;
        new Connection(this, socket);
    };
    m_server = server;
    // No port is given, so the system picks a free one and servers can run side by side; port() is
    // valid only after this succeeds.
    if (!m_server->listen(QHostAddress::LocalHost))
        throw std::runtime_error("scripted server cannot listen: " + m_server->errorString().toStdString());
}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::enqueue(Reply reply)
{
    m_replies.append(std::move(reply));
}

QUrl ScriptedServer::url() const
{
    const QString scheme = m_transport == Transport::Http ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()));
}

quint16 ScriptedServer::port() const
{
    return m_server->serverPort();
}

Reply ScriptedServer::takeReply()
{
    // An empty queue still yields an answer, so the client gets a status it can report instead of
    // waiting.
    if (m_replies.isEmpty())
        return Reply::json(599, R"({"message":"no scripted reply"})");
    return m_replies.takeFirst();
}

QSslConfiguration ScriptedServer::serverTlsConfiguration(Certificate certificate)
{
    return serverTls(certificate, false);
}

void ScriptedServer::trustTestCertificate()
{
    // Edits a copy of the process-wide default and puts it back. The certificate is self-signed,
    // so adding it as an authority is enough for clients to accept it.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(QSslCertificate(readCertificateFile("trusted-cert.pem")));
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace kestrowan::testing
