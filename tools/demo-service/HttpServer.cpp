/*
 * Serves HTTP/1.x on the local machine and passes each request to one handler function. Every
 * accepted socket gets an HttpConnection, which collects bytes, parses a whole request, calls the
 * handler synchronously and writes the reply before it looks at the next request. Requests that
 * cannot be parsed are answered with a JSON error, after which the connection closes.
 */
#include "HttpServer.h"

#include <QTcpSocket>
#include <QUrl>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
    }
}

// Form decoding: "+" stands for a space, then percent-escapes of UTF-8 bytes.
QString decodeFormComponent(QByteArray component)
{
    // Done before the escapes are decoded, so an escaped plus survives: "a%2Bb+c" becomes "a+b c".
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

// Splits before decoding, so escaped "&" and "=" stay inside values. Only the first "=" separates:
// "q=a=b" gives "a=b".
QList<std::pair<QString, QString>> parseQuery(const QByteArray &query)
{
    QList<std::pair<QString, QString>> result;
    for (const QByteArray &parameter : query.split('&')) {
        if (parameter.isEmpty())
            continue;
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0)
            result.append({decodeFormComponent(parameter), QString()});
        else
            result.append({decodeFormComponent(parameter.left(equals)),
                           decodeFormComponent(parameter.mid(equals + 1))});
    }
    return result;
}

// The message is inserted without escaping, so it must contain no quotes, backslashes or control
// characters.
QByteArray errorBody(const char *message)
{
    return QByteArray(R"({"ok":false,"message":")") + message + "\"}";
}

// One client connection. Bytes accumulate in _buffer until a whole request
// (head and Content-Length body) is there; requests are answered in arrival
// order, so pipelining clients get their replies in the order they asked.
class HttpConnection : public QObject
{
public:
    // The connection is a child of its socket, so deleting the socket on disconnect deletes both.
    // deleteLater waits for the event loop, as the signal may arrive while a method here is still
    // running.
    HttpConnection(QTcpSocket *socket, const HttpServer::Handler &handler)
        : QObject(socket), _socket(socket), _handler(handler)
    {
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Incomplete leaves the buffer untouched for the next read; Failed means the error reply is
    // already written.
    enum class Parse { Incomplete, Complete, Failed };

    void readRequests()
    {
        _buffer.append(_socket->readAll());
        // One read may bring several requests, so the loop runs until the buffer holds no whole
        // one or a reply has closed the connection.
        while (!_closing) {
            HttpRequest request;
            bool keepAlive = true;
            const Parse state = parseOne(request, keepAlive);
            if (state != Parse::Complete)
                return;
            write(answer(request), keepAlive);
        }
    }

    // Turns a standard exception into a 500 reply, since exceptions must not pass through Qt's
    // event loop.
    HttpResponse answer(const HttpRequest &request)
    {
        try {
            return _handler(request);
        } catch (const std::exception &error) {
            qWarning("request handler failed: %s", error.what());
            return {500, "application/json; charset=utf-8",
                    errorBody("Внутренняя ошибка демо-сервиса."), {}};
        }
    }

    Parse parseOne(HttpRequest &request, bool &keepAlive)
    {
        const qsizetype headEnd = _buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // Bounds the buffer while the end of the headers has not arrived; the check below
            // covers long headers that arrive complete.
            if (_buffer.size() > HttpServer::maxHeaderBytes) {
                reject(431, "Слишком длинные заголовки запроса.");
                return Parse::Failed;
            }
            return Parse::Incomplete;
        }
        if (headEnd > HttpServer::maxHeaderBytes) {
            reject(431, "Слишком длинные заголовки запроса.");
            return Parse::Failed;
        }

        const QList<QByteArray> lines = _buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")
            || !requestLine[1].startsWith('/')) {
            reject(400, "Некорректная строка запроса.");
            return Parse::Failed;
        }
        request.method = requestLine[0];
        const QByteArray &target = requestLine[1];
        const qsizetype questionMark = target.indexOf('?');
        const QByteArray path = questionMark < 0 ? target : target.left(questionMark);
        request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
        if (questionMark >= 0)
            request.query = parseQuery(target.mid(questionMark + 1));

        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                reject(400, "Некорректный заголовок запроса.");
                return Parse::Failed;
            }
            // Names are stored in lower case because the lookups here use lower-case names.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Repeated headers are joined, as HTTP allows for list-valued fields.
            if (request.headers.contains(name))
                request.headers[name] += (name == "cookie" ? "; " : ", ") + value;
            else
                request.headers.insert(name, value);
        }

        // Without a Content-Length the end of such a body is unknown here, and its bytes would be
        // taken for the next request.
        if (request.headers.contains("transfer-encoding")) {
            reject(501, "Передача тела частями не поддерживается.");
            return Parse::Failed;
        }
        qsizetype contentLength = 0;
        if (request.headers.contains("content-length")) {
            bool ok = false;
            // A repeated header was joined above into text such as "5, 5", which fails to convert
            // and gets 400.
            contentLength = request.header("content-length").toLongLong(&ok);
            if (!ok || contentLength < 0) {
                reject(400, "Некорректная длина тела запроса.");
                return Parse::Failed;
            }
            if (contentLength > HttpServer::maxBodyBytes) {
                reject(413, "Слишком большое тело запроса.");
                return Parse::Failed;
            }
        }
        // Skips the four bytes of the blank line. With headEnd 100 and a length of 20, the body
        // starts at 104 and 124 bytes are needed.
        const qsizetype bodyStart = headEnd + 4;
        if (_buffer.size() - bodyStart < contentLength)
            return Parse::Incomplete;

        request.body = _buffer.mid(bodyStart, contentLength);
        // Removes just this request, so a following one starts at the front of the buffer.
        _buffer.remove(0, bodyStart + contentLength);

        const QByteArray connection = request.header("connection").toLower();
        // HTTP/1.1 keeps the connection unless told to close; other versions close it unless asked
        // to keep it.
        keepAlive = requestLine[2] == "HTTP/1.1" ? !connection.contains("close")
                                                 : connection.contains("keep-alive");
        return Parse::Complete;
    }

    // Closes the connection, because after a bad request the start of the next one is not known.
    void reject(int status, const char *message)
    {
        write({status, "application/json; charset=utf-8", errorBody(message), {}}, false);
    }

    void write(const HttpResponse &response, bool keepAlive)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                          + reasonPhrase(response.status) + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        // Counted in bytes, this tells the client where the reply ends on a connection that stays
        // open.
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Cache-Control: no-store\r\n";
        for (const QByteArray &cookie : response.setCookies)
            head += "Set-Cookie: " + cookie + "\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        head += "\r\n";
        _socket->write(head + response.body);
        if (!keepAlive) {
            // The flag stops the loop in readRequests(). disconnectFromHost() still sends the
            // bytes waiting to be written before it closes.
            _closing = true;
            _buffer.clear();
            _socket->disconnectFromHost();
        }
    }

    QTcpSocket *_socket;
    HttpServer::Handler _handler;
    QByteArray _buffer;
    bool _closing = false;
};

} // namespace

// The first of repeated parameters wins, and an absent one looks the same as an empty one.
QString HttpRequest::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return {};
}

HttpServer::HttpServer(Handler handler, QObject *parent)
    : QObject(parent), _handler(std::move(handler))
{
    connect(&_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

// Binds to the loopback address only, so other machines cannot connect. Returns false when the
// port cannot be taken.
bool HttpServer::listen(quint16 port)
{
    return _server.listen(QHostAddress::LocalHost, port);
}

void HttpServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied. The socket
    // owns the new object.
    while (QTcpSocket *socket = _server.nextPendingConnection())
        new HttpConnection(socket, _handler);
}
