#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <utility>

// One parsed HTTP/1.1 request. Header names are kept in lower case; the path
// and the query are already percent-decoded ("+" in the query is a space, as
// form encoding writes it).
struct HttpRequest
{
    QByteArray method;
    QString path;
    QList<std::pair<QString, QString>> query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    // First value of a query parameter; null QString when it is not present.
    QString queryValue(const QString &key) const;
    QByteArray header(const QByteArray &lowerCaseName) const { return headers.value(lowerCaseName); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QByteArray> setCookies;
};

// A small HTTP/1.1 server on the loopback interface: persistent connections,
// pipelined requests answered in order, bodies delimited by Content-Length only.
// Every complete request goes to the handler, whose answer is written at once.
class HttpServer : public QObject
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpServer(Handler handler, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return _server.serverPort(); }
    QString errorString() const { return _server.errorString(); }

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 1024 * 1024;

private:
    void acceptConnections();

    Handler _handler;
    QTcpServer _server;
};
