// The request pipeline end to end: the real QNetworkAccessManager against the
// scripted server on 127.0.0.1, with an in-memory secure store.
#include "HttpExchange.h"
#include "KestrowanApi.h"
#include "MemorySecureStorage.h"
#include "PlatformServices.h"
#include "ReplyLimits.h"
#include "ScriptedServer.h"
#include "SecureSessionStore.h"
#include "Settle.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using kestrowan::ApiException;
using kestrowan::Json;
using kestrowan::KestrowanApi;
using kestrowan::SecureSessionStore;
using kestrowan::testing::HeaderList;
using kestrowan::testing::MemorySecureStorage;
using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;
using kestrowan::testing::settle;

namespace {

// The one path in these tests whose reply may start a session; sessionCookieOnAnotherPathIsIgnored
// sends the same cookie on another path and expects nothing to be kept.
const QString verifyPath = QStringLiteral("/api/account/auth/email/verify");
const QString sessionKey = QString::fromLatin1(SecureSessionStore::entryKey);
// 16 digits repeated 4 times make 64 lower-case hexadecimal digits, the form of a session id that
// the client accepts. The tests derive their bad ids from it by changing its length, its case or
// one character.
const QString validId = QStringLiteral("0123456789abcdef").repeated(4);

// The client's user-visible texts, compared whole. Different causes share a text, so a test that
// must tell them apart also checks the status code, the elapsed time or the store's operations.
const QString unexpectedReply = QStringLiteral("Сервер вернул неожиданный ответ. Попробуйте позже.");
const QString notConfirmed = QStringLiteral("Сервис не подтвердил действие.");
const QString noSession = QStringLiteral("Сервер не выдал сессию входа.");
const QString notSaved = QStringLiteral("Не удалось сохранить вход в защищённом хранилище.");
const QString signInAgain = QStringLiteral("Войдите в аккаунт заново.");
const QString timedOut = QStringLiteral("Сервер долго не отвечает. Проверьте соединение и повторите.");
const QString noConnection = QStringLiteral("Нет связи с сервером. Проверьте интернет.");
const QString connectionFailed = QStringLiteral("Не удалось соединиться с сервером.");

// Generous waits for ordinary requests (the machine is shared and sanitised);
// the time-out tests use their own short ones.
constexpr kestrowan::Timeouts ordinary{10s, 10s};

// A client of `server` with `storage` as its secure store.
std::unique_ptr<KestrowanApi> clientOf(const QUrl &base, MemorySecureStorage &storage,
                                       kestrowan::Timeouts timeouts = ordinary)
{
    // The client gets only a pointer to the storage. The tests declare the storage before the
    // client, so that it is destroyed after it.
    return std::make_unique<KestrowanApi>(base.toString(), KestrowanApi::TestSetup{timeouts, &storage});
}

Reply withCookies(QByteArray body, const QByteArrayList &cookies)
{
    // Each cookie becomes a Set-Cookie header of its own. They are not joined with commas, because
    // the expiry date of a cookie contains a comma itself.
    HeaderList headers;
    for (const QByteArray &cookie : cookies)
        headers.append({"Set-Cookie", cookie});
    return Reply::json(200, std::move(body), headers);
}

// A port on 127.0.0.1 with nothing listening.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Answers one request on a thread of its own: `head`, then `piece` again and
// again as fast as the connection takes it, until the client closes it. The
// scripted server runs on the test's thread and so can send only as fast as
// the client reads; this one stands for a fast sender in another process.
// `sent()` is what the kernel took from it.
class FloodingSender {
public:
    enum class Transport { Http, Tls };

    FloodingSender(QByteArray head, QByteArray piece, Transport transport = Transport::Http)
        : m_transport(transport)
    {
        std::promise<quint16> listening;
        m_port = listening.get_future();
        // The thread starts in the constructor's body, when the other members are already
        // initialised, since run() uses them at once. The promise moves into the lambda, which is
        // mutable because setting the promise changes it.
        m_thread = std::thread([this, head = std::move(head), piece = std::move(piece),
                                listening = std::move(listening)]() mutable {
            run(head, piece, listening);
        });
    }
    FloodingSender(const FloodingSender &) = delete;
    FloodingSender &operator=(const FloodingSender &) = delete;
    // Destroying a std::thread that is still joinable ends the program, so the destructor joins
    // first. It can therefore block until the client closes the connection or a wait runs out.
    ~FloodingSender() { finish(); }

    // Blocks until the thread is listening and its port is known. A std::future gives its value
    // only once, so url() may be called a single time for each sender.
    QUrl url()
    {
        const QString scheme = m_transport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http");
        return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port.get()));
    }

    // The counter is atomic because the test's thread reads it while the sender's thread is still
    // adding to it.
    qint64 sentSoFar() const { return m_sent; }
    // Whether the sender has stopped: the client closed the connection, or it
    // stopped reading for 25 s.
    bool stopped() const { return m_stopped; }

    // Waits for the sender to stop (the client closed, or nothing moved for 25 s).
    void finish()
    {
        // After the first join the thread is no longer joinable, so the destructor's call after an
        // explicit finish() does nothing.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run(const QByteArray &head, const QByteArray &piece, std::promise<quint16> &listening)
    {
        // The guard sets the flag on every way out, the early returns included. Being declared
        // first it runs last, after the socket and the server have been destroyed.
        const auto stop = qScopeGuard([this] { m_stopped = true; });
        constexpr int patience = 25'000;
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        // The port exists only once the server listens. Publishing it here also means that a
        // client that got the address from url() finds the port already open.
        listening.set_value(server.serverPort());
        if (!server.waitForNewConnection(patience))
            return;
        // The pending connection is a child of the server, yet owned here. The socket is declared
        // after the server and so is deleted first, which also takes it off the server's list of
        // children.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (m_transport == Transport::Tls) {
            auto tls = std::make_unique<QSslSocket>();
            tls->setSslConfiguration(ScriptedServer::serverTlsConfiguration());
            // release() leaves the plain socket to its parent, the server. Were it still owned
            // here, the assignment below would delete it and close the descriptor that the TLS
            // socket has just taken over.
            tls->setSocketDescriptor(socket.release()->socketDescriptor());
            tls->startServerEncryption();
            if (!tls->waitForEncrypted(patience))
                return;
            socket = std::move(tls);
        }
        // Reads up to the blank line that ends the request's headers. The tests send this server
        // only GET requests, so no body has to be read before the answer starts.
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(patience))
            request += socket->readAll();
        // Connected before the first write so that the head is counted too. The signal comes from
        // inside waitForBytesWritten on this thread, which needs no event loop of its own.
        QObject::connect(socket.get(), &QTcpSocket::bytesWritten, [this](qint64 bytes) { m_sent += bytes; });
        socket->write(head);
        while (socket->state() == QAbstractSocket::ConnectedState) {
            // Keeps about 16 pieces queued, so that the kernel finds more data whenever it has
            // room, while this side's own memory stays bounded: with pieces of 64 KiB that is
            // about 1 MiB.
            while (socket->bytesToWrite() < 16 * piece.size())
                socket->write(piece);
            // The wait fails when the client has closed the connection or has taken nothing for 25
            // s, and either ends the flood.
            if (!socket->waitForBytesWritten(patience))
                break;
        }
    }

    Transport m_transport;
    std::future<quint16> m_port;
    std::atomic<qint64> m_sent = 0;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

} // namespace

class ApiRequestsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function. The clients check certificates, so
    // the one used by the TLS servers must be trusted before any of those tests connects.
    void initTestCase() { ScriptedServer::trustTestCertificate(); }

    void getSendsTheHeadersAndTheQuery()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, R"({"events":[{"id":1}],"page":{"hasMore":false}})"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);

        const auto outcome = settle(api->get(QStringLiteral("/api/app/events"),
                                             {{"period", "upcoming"}, {"search", "Кубок мира"}, {"offset", ""}}));
        QVERIFY(outcome.value);
        QCOMPARE(QByteArray::fromStdString(outcome.value->dump()), QByteArray(R"({"events":[{"id":1}],"page":{"hasMore":false}})"));

        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/api/app/events"));
        // The query is percent-encoded UTF-8 in the order given, with '+' for the space. A
        // parameter with an empty value is sent as its name alone, without '='.
        QCOMPARE(request.rawQuery, QByteArray("period=upcoming&search=%D0%9A%D1%83%D0%B1%D0%BE%D0%BA+%D0%BC%D0%B8%D1%80%D0%B0&offset"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("Cookie"));
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(request.body.isEmpty());
        // A request without authentication must not even look into the secure store.
        QVERIFY(storage.operations.isEmpty());
    }

    void getWithoutQueryHasNoQuestionMark()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->get(QStringLiteral("/api/app/events/a b"))).value);
        // In a path the space becomes %20, unlike the '+' that the query uses for it.
        QCOMPARE(server.requests().first().path, QByteArray("/api/app/events/a%20b"));
        QVERIFY(!server.requests().first().hasQuery);
    }

    void postSendsCompactUtf8Json()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, R"({"ok":true})"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);

        // "email" goes in before "code", the reverse of alphabetical order, so the comparison
        // below also shows that keys are sent in the order of insertion. The code is a string,
        // which keeps its leading zero.
        Json body = Json::object();
        body["email"] = "пётр@example.org";
        body["code"] = "012345";
        const auto outcome = settle(api->post(QStringLiteral("/api/account/auth/email/start"), body));
        QVERIFY(outcome.value);

        const auto &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.body, QByteArray("{\"email\":\"пётр@example.org\",\"code\":\"012345\"}"));
        QVERIFY(!request.hasHeader("Cookie"));
    }

    void postOfAnEmptyObjectStillHasABody()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->post(QStringLiteral("/api/x"), Json::object())).value);
        QCOMPARE(server.requests().first().body, QByteArray("{}"));
        QCOMPARE(server.requests().first().header("Content-Type"), QByteArray("application/json"));
    }

    // A row with a non-empty object expects success, and its message and status are then not
    // looked at. An empty object marks a failure, for which both the text and the status are
    // compared.
    void replies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QByteArray>("object");   // expected reply object; empty when it fails
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");          // -1: no status code

        // The keys are out of alphabetical order and 2.0 has a fraction part, so the comparison
        // fails if parsing and dumping sort the keys or turn the number into 2.
        QTest::newRow("200 object") << Reply::json(200, R"({"b":1,"a":2.0})") << QByteArray(R"({"b":1,"a":2.0})") << QString() << -1;
        // A valid JSON reply that is not an object counts as success and reads as an object
        // without fields.
        QTest::newRow("200 list is an empty object") << Reply::json(200, "[1,2]") << QByteArray("{}") << QString() << -1;
        QTest::newRow("201 ok true") << Reply::json(201, R"({"ok":true})") << QByteArray(R"({"ok":true})") << QString() << -1;
        // "ok": false turns a 200 into a failure with a fixed text. The service's own message is
        // not used, even though it is in Russian, and no status is reported.
        QTest::newRow("200 ok false with Russian text") << Reply::json(200, R"({"ok":false,"message":"Всё плохо"})")
                                                        << QByteArray() << notConfirmed << -1;
        // An empty body is not JSON, so even a success status ends as an unexpected reply.
        QTest::newRow("204 empty body") << Reply::json(204, "") << QByteArray() << unexpectedReply << -1;
        QTest::newRow("502 HTML page") << Reply::raw("HTTP/1.1 502 Bad Gateway", {{"Content-Type", "text/html"}},
                                                          "<html>Bad gateway</html>")
                                       << QByteArray() << unexpectedReply << -1;
        // The service's English message is not shown; the text is the general one with the status
        // in it.
        QTest::newRow("500 English message") << Reply::json(500, R"({"message":"boom"})") << QByteArray()
                                             << QString("Не удалось загрузить данные (500).") << 500;
        QTest::newRow("422 Russian error") << Reply::json(422, R"({"error":"Код неверный."})") << QByteArray()
                                           << QString("Код неверный.") << 422;
        // The empty "message" still takes precedence over "error": the Russian text behind it is
        // not used and the general one appears.
        QTest::newRow("400 empty message, Russian error") << Reply::json(400, R"({"message":"","error":"Код неверный."})")
                                                          << QByteArray() << QString("Не удалось загрузить данные (400).") << 400;
        // For 404 the fixed text wins even over a Russian message from the service, unlike 403
        // below, whose message is shown as it is.
        QTest::newRow("404") << Reply::json(404, R"({"message":"Не найдено"})") << QByteArray()
                             << QString("Этот раздел пока недоступен на сервере.") << 404;
        QTest::newRow("401 unauthenticated") << Reply::json(401, "{}") << QByteArray() << signInAgain << 401;
        // The challenge must not make the network layer try credentials and send the request
        // again; replies() checks that the server saw a single request.
        QTest::newRow("401 with a challenge") << Reply::json(401, "{}", {{"WWW-Authenticate", "Basic realm=\"x\""}})
                                              << QByteArray() << signInAgain << 401;
        QTest::newRow("403 Russian message") << Reply::json(403, R"({"message":"Доступ закрыт."})") << QByteArray()
                                             << QString("Доступ закрыт.") << 403;
        QTest::newRow("302 with JSON, not followed")
            << Reply::json(302, R"({"message":"Moved"})", {{"Location", "/elsewhere"}}) << QByteArray()
            << QString("Не удалось загрузить данные (302).") << 302;
        // With no JSON in the body the redirect is reported as an unexpected reply without a
        // status, whereas the 302 above, which has a JSON body, keeps its code.
        QTest::newRow("302 empty body") << Reply::json(302, "", {{"Location", "/elsewhere"}}) << QByteArray()
                                        << unexpectedReply << -1;
        // One row for each status, expecting the same general text with its own number: 503 gives
        // "Не удалось загрузить данные (503)." and the status 503.
        for (const int code : {405, 407, 409, 410, 418, 429, 501, 503, 504, 599}) {
            QTest::addRow("%d with an English message", code)
                << Reply::json(code, R"({"message":"nope"})") << QByteArray()
                << QStringLiteral("Не удалось загрузить данные (%1).").arg(code) << code;
        }
        // A body that cannot be parsed outweighs the status: the 500 is not reported, while the
        // row with a JSON body and the same status does report it.
        QTest::newRow("500 not JSON") << Reply::json(500, "Internal Server Error") << QByteArray() << unexpectedReply << -1;
        // The body is read as UTF-8 whatever charset the header declares. Read as windows-1251,
        // these bytes would give different letters.
        QTest::newRow("declared charset is ignored")
            << Reply::raw("HTTP/1.1 200 OK", {{"Content-Type", "application/json; charset=windows-1251"}},
                          "{\"t\":\"Кубок\"}")
            << QByteArray("{\"t\":\"Кубок\"}") << QString() << -1;
        // The lone byte E9 is a letter in Latin-1 but not valid UTF-8, so the reply fails although
        // its header names the right charset.
        QTest::newRow("Latin-1 body even when declared")
            << Reply::raw("HTTP/1.1 200 OK", {{"Content-Type", "application/json; charset=iso-8859-1"}},
                          "{\"t\":\"caf\xe9\"}")
            << QByteArray() << unexpectedReply << -1;
    }

    void replies()
    {
        QFETCH(Reply, reply);
        QFETCH(QByteArray, object);
        QFETCH(QString, message);
        QFETCH(int, status);

        ScriptedServer server;
        server.enqueue(reply);
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        const auto outcome = settle(api->get(QStringLiteral("/api/app/events")));
        QVERIFY(outcome.finished);
        if (!object.isEmpty()) {
            QVERIFY(outcome.value);
            QCOMPARE(QByteArray::fromStdString(outcome.value->dump()), object);
        } else {
            const auto failure = outcome.errorAs<ApiException>();
            QVERIFY(failure);
            QCOMPARE(failure->message(), message);
            // The -1 of the table stands for a failure without a status code, so it is compared
            // with an empty optional.
            QCOMPARE(failure->statusCode(), status < 0 ? std::nullopt : std::optional<int>(status));
        }
        // Nothing is followed or sent again.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(storage.operations.isEmpty());
    }

    void oversizedReplies_data()
    {
        using kestrowan::replyLimits::maxBodyBytes;
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("accepted");

        // {"t":"xx…x"} of exactly `size` bytes.
        const auto textReply = [](qint64 size) {
            // The text around the x's takes 8 bytes, six before them and two after, so size - 8 of
            // them give exactly `size` bytes. One byte over the cap is thus a body with
            // maxBodyBytes - 7 of them.
            return Reply::json(200, "{\"t\":\"" + QByteArray(size - 8, 'x') + "\"}");
        };
        // This row and the next fix the limit as inclusive: a body of maxBodyBytes is still read,
        // and one byte more is refused.
        QTest::newRow("body at the cap") << textReply(maxBodyBytes) << true;
        QTest::newRow("body one byte over the cap") << textReply(maxBodyBytes + 1) << false;
        QTest::newRow("lists 100,000 deep")
            << Reply::json(200, "{\"items\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}") << false;
        QTest::newRow("objects 200,000 deep")
            << Reply::json(200, QByteArray("{\"a\":").repeated(200000) + "0" + QByteArray(200000, '}')) << false;

        // Without the refusal of the declared length this one waits for its body
        // until the body wait runs out.
        Reply declaredOnly = Reply::json(200, "{}", {{"Content-Length", "6000000000"}});
        // The server sends the headers and then none of the body, so the declared length is all
        // that the client can judge by.
        declaredOnly.stallAfterBodyBytes = 0;
        QTest::newRow("declared 6 GB, nothing sent") << declaredOnly << false;
        const QByteArray filler(4096, ' ');
        QTest::newRow("declared 6 GB, sent without end")
            << Reply::endlessBody({{"Content-Length", "6000000000"}}, "{\"t\":" + filler) << false;
        QTest::newRow("undeclared, sent without end") << Reply::endlessBody({}, "{\"t\":" + filler) << false;
        QTest::newRow("chunked without end")
            << Reply::endlessBody({{"Transfer-Encoding", "chunked"}}, "1000\r\n" + filler + "\r\n") << false;
    }

    void oversizedReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, accepted);
        ScriptedServer server;
        server.enqueue(reply);
        MemorySecureStorage storage;
        // Waits far longer than any of these takes: a body that is not cut off
        // ends in the time-out's message instead.
        auto api = clientOf(server.url(), storage, {20s, 20s});
        const auto outcome = settle(api->get(QStringLiteral("/api/app/events")));
        QVERIFY(outcome.finished);
        if (accepted) {
            QVERIFY(outcome.value);
            // The whole of the body arrived (a text item would get only a part of it).
            const Json &t = kestrowan::field(*outcome.value, "t");
            QVERIFY(t.is_string());
            // The 8 bytes that are not part of the text are taken off again: the accepted row has
            // a body of maxBodyBytes.
            QCOMPARE(qint64(t.get_ref<const std::string &>().size()), kestrowan::replyLimits::maxBodyBytes - 8);
            return;
        }
        const auto failure = outcome.errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), unexpectedReply);
        QCOMPARE(failure->statusCode(), std::nullopt);
    }

    void endlessBodyFromAFastSender_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        // Spaces are allowed between JSON tokens, so the endless body never becomes invalid JSON
        // on the way. The refusal has to come from its size.
        const QByteArray filler(64 * 1024, ' ');
        QTest::newRow("declared 6 GB")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 6000000000\r\n\r\n{\"t\":")
            << filler;
        // With neither a length nor chunks the body lasts until the connection closes, and this
        // sender does not close it first.
        QTest::newRow("undeclared") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                  "Connection: close\r\n\r\n{\"t\":")
                                    << filler;
        // 10000 is hexadecimal for 65,536, exactly the 64 KiB of filler, so every piece is one
        // complete chunk.
        QTest::newRow("chunked")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
            << "10000\r\n" + filler + "\r\n";
    }

    // Without a bound on what QNAM's network thread reads ahead of us, the
    // sender fills this process with hundreds of megabytes before the refusal
    // comes, or the reply ends only at the time-out, and the network thread
    // goes on reading after it. What the sender gets rid of in all is the cap,
    // the read-ahead of the same size and what the two kernels' socket buffers
    // hold (a few megabytes each).
    void endlessBodyFromAFastSender()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        // The sender is declared before the client. If a check fails and the function returns
        // early, the client goes first and its connection ends, which lets the sender's destructor
        // join its thread.
        FloodingSender sender(head, piece);
        MemorySecureStorage storage;
        auto api = clientOf(sender.url(), storage, {20s, 20s});
        const auto outcome = settle(api->get(QStringLiteral("/api/app/events")));
        QVERIFY(outcome.finished);
        const auto failure = outcome.errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), unexpectedReply);
        // A network thread that still reads would go on; one that was held back
        // or has closed the connection stays where it is.
        QTest::qWait(500);
        const qint64 sent = sender.sentSoFar();
        qInfo("the sender got rid of %lld bytes", static_cast<long long>(sent));
        QVERIFY2(sent < 4 * kestrowan::replyLimits::maxBodyBytes, QByteArray::number(sent).constData());
        // Destroying the client closes a connection that may still be open; finish() would
        // otherwise wait until the sender's patience runs out.
        api.reset();
        sender.finish();
    }

    void authenticatedRequestWithoutSessionHasNoCookie()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        // The third argument asks for an authenticated request. Without a session it is still
        // sent, only without a cookie, and the decision is left to the server.
        QVERIFY(settle(api->get(QStringLiteral("/api/account/me"), {}, true)).value);
        QVERIFY(!server.requests().first().hasHeader("Cookie"));
    }

    void restoredSessionGoesOnlyWithAuthenticatedRequests()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, "{}"));
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, validId);
        auto api = clientOf(server.url(), storage);
        // Building the client does not read the store, so the saved session counts only after
        // restore().
        QVERIFY(!api->hasSession());
        QVERIFY(settle(api->restore()).value);
        QVERIFY(api->hasSession());
        QCOMPARE(storage.operations, QStringList{"read " + sessionKey});

        QVERIFY(settle(api->get(QStringLiteral("/api/account/me"), {}, true)).value);
        QVERIFY(settle(api->get(QStringLiteral("/api/app/events"))).value);
        // The same client sends the cookie with the first request and leaves it out of the second,
        // so authentication is decided for each request and not by the mere presence of a session.
        QCOMPARE(server.requests()[0].header("Cookie"), "landing_session_id=" + validId.toLatin1());
        QVERIFY(!server.requests()[1].hasHeader("Cookie"));
    }

    void theRegisteredStoreIsLookedUpOnlyWhenUsed()
    {
        // Construction never touches secure storage: with none registered it
        // still succeeds, and the first use reports the host's fault as it is.
        kestrowan::platform::clearServices();
        // Built without a TestSetup, so this client has to take its secure store from the
        // registered platform services.
        KestrowanApi api(QStringLiteral("https://kestrowan.example"));
        const auto outcome = settle(api.restore());
        QVERIFY(outcome.errorAs<std::logic_error>());
        QVERIFY(!outcome.errorAs<ApiException>());

        auto storage = std::make_unique<MemorySecureStorage>();
        // The reference is taken before the storage is moved into the registry. It stays usable
        // until clearServices() at the end, so the checks on it have to come before that call.
        MemorySecureStorage &registered = *storage;
        registered.entries.insert(sessionKey, validId);
        kestrowan::platform::registerSecureStorage(std::move(storage));
        // The same client that failed above now succeeds, so a store registered later is found and
        // the earlier failure is not remembered.
        QVERIFY(settle(api.restore()).value);
        QVERIFY(api.hasSession());
        QCOMPARE(registered.operations, QStringList{"read " + sessionKey});
        kestrowan::platform::clearServices();
    }

    void restoreWithoutEntryMakesNoRequest()
    {
        ScriptedServer server;
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->restore()).value);
        QVERIFY(!api->hasSession());
        QCOMPARE(server.connectionCount(), 0);
    }

    // Every value here must be rejected by restore() and removed from the store. Most of them miss
    // the accepted form by a single property, so that loosening any one part of the check shows
    // up.
    void restoredValueThatIsNoSessionIsDeleted_data()
    {
        QTest::addColumn<QString>("stored");
        // The first 64 characters are a valid id, so a check of the beginning alone would let the
        // line break and the extra header into the request.
        QTest::newRow("a header after a line break") << validId + QStringLiteral("\r\nX-Injected: yes");
        // The only thing wrong is the trailing line break. A regular expression that ends in a
        // plain $ accepts it, so the check has to cover the very end of the value.
        QTest::newRow("a final line break") << validId + u'\n';
        QTest::newRow("10 MiB") << QString(10 * 1024 * 1024, u'a');
        QTest::newRow("upper-case digits") << validId.toUpper();
        QTest::newRow("63 digits") << validId.left(63);
        QTest::newRow("a letter past f") << validId.left(63) + u'g';
        // This letter is one UTF-16 unit, so the value still has the right length of 64 and only
        // its last character is wrong.
        QTest::newRow("not ASCII") << validId.left(63) + u'ё';
        // The entry exists although its value is empty, so it has to be removed like the others.
        QTest::newRow("empty") << QString();
    }

    void restoredValueThatIsNoSessionIsDeleted()
    {
        QFETCH(QString, stored);
        ScriptedServer server;
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, stored);
        auto api = clientOf(server.url(), storage);
        // A bad entry is not an error for the caller: restore() succeeds and the client is simply
        // signed out.
        QVERIFY(settle(api->restore()).value);
        QVERIFY(!api->hasSession());
        QCOMPARE(storage.operations, (QStringList{"read " + sessionKey, "remove " + sessionKey}));
        QVERIFY(storage.entries.isEmpty());

        QVERIFY(settle(api->get(QStringLiteral("/api/account/me"), {}, true)).value);
        const auto &request = server.requests().first();
        QVERIFY(!request.hasHeader("Cookie"));
        QVERIFY(!request.hasHeader("X-Injected"));
    }

    void unauthorizedAuthenticatedRequestForgetsTheSession()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(401, R"({"message":"Сессия истекла"})"));
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, validId);
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->restore()).value);

        const auto failure = settle(api->get(QStringLiteral("/api/account/me"), {}, true)).errorAs<ApiException>();
        QVERIFY(failure);
        // The fixed text appears instead of the service's own message, even though that one is in
        // Russian.
        QCOMPARE(failure->message(), signInAgain);
        QCOMPARE(failure->statusCode(), std::optional(401));
        QVERIFY(!api->hasSession());
        // A 401 to an authenticated request clears both copies of the session, the one in memory
        // and the stored one, so a restart does not bring the rejected id back.
        QVERIFY(storage.entries.isEmpty());

        QVERIFY(settle(api->get(QStringLiteral("/api/account/me"), {}, true)).value);
        QVERIFY(!server.requests()[1].hasHeader("Cookie"));
    }

    void unauthorizedPlainRequestKeepsTheSession()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(401, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, validId);
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->restore()).value);

        const auto failure = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), signInAgain);
        QCOMPARE(failure->statusCode(), std::optional(401));
        QVERIFY(api->hasSession());
        QCOMPARE(storage.entries.value(sessionKey), validId);
        // The only operation is the read made by restore(). A 401 to a request that carried no
        // session says nothing about the session, so the store is left alone.
        QCOMPARE(storage.operations, QStringList{"read " + sessionKey});
    }

    void failingStoreOnUnauthorizedReachesTheCallerUntranslated()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(401, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        // Nothing was restored, so the client holds no session, yet the 401 still leads it to the
        // store. The store's error then reaches the caller in place of the ApiException for the
        // 401.
        storage.failing = true;
        const auto outcome = settle(api->get(QStringLiteral("/api/account/me"), {}, true));
        QVERIFY(outcome.errorAs<kestrowan::SecureStorageError>());
    }

    void verifyCapturesTheSession_data()
    {
        QTest::addColumn<QByteArrayList>("cookies");
        QTest::newRow("only cookie") << QByteArrayList{"landing_session_id=" + validId.toLatin1() + "; Path=/; HttpOnly; Secure"};
        QTest::newRow("after another cookie")
            << QByteArrayList{"csrftoken=abc; Path=/", "landing_session_id=" + validId.toLatin1() + "; Path=/"};
        // The expiry date contains a comma. Splitting the cookies at every comma would cut the
        // first one apart, and the session cookie behind it must still be found.
        QTest::newRow("after a cookie with an expiry date")
            << QByteArrayList{"a=1; Expires=Wed, 21 Oct 2037 07:28:00 GMT", "landing_session_id=" + validId.toLatin1()};
    }

    void verifyCapturesTheSession()
    {
        QFETCH(QByteArrayList, cookies);
        ScriptedServer server;
        server.enqueue(withCookies(R"({"ok":true})", cookies));
        server.enqueue(Reply::json(200, R"({"user":{}})"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);

        const auto outcome = settle(api->post(verifyPath, Json{{"email", "a@b.example"}, {"code", "123456"}}));
        QVERIFY(outcome.value);
        QVERIFY(api->hasSession());
        QCOMPARE(storage.entries.value(sessionKey), validId);
        // The id is written and then read back before sign-in counts as done;
        // verifyWhoseSessionDoesNotReadBack covers a read that does not return it.
        QCOMPARE(storage.operations, (QStringList{"write " + sessionKey, "read " + sessionKey}));

        QVERIFY(settle(api->get(QStringLiteral("/api/account/me"), {}, true)).value);
        QCOMPARE(server.requests()[1].header("Cookie"), "landing_session_id=" + validId.toLatin1());
    }

    void verifyWithoutAGoodSession_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("message");
        // The right length of 64, but with upper-case digits, which are refused rather than
        // converted.
        const QByteArray upper = QByteArray("0123456789ABCDEF").repeated(4);
        QTest::newRow("no Set-Cookie") << Reply::json(200, "{}") << noSession;
        QTest::newRow("other cookies only") << withCookies("{}", {"a=1", "landing=2"}) << noSession;
        QTest::newRow("upper-case hex") << withCookies("{}", {"landing_session_id=" + upper}) << noSession;
        // This row and the next stand one character to either side of the accepted length of 64,
        // with digits that are valid in themselves.
        QTest::newRow("63 characters") << withCookies("{}", {"landing_session_id=" + QByteArray(63, 'a')}) << noSession;
        QTest::newRow("65 characters") << withCookies("{}", {"landing_session_id=" + QByteArray(65, 'a')}) << noSession;
        // The cookie is good, but the reply says that the action failed. That is checked first, so
        // the text is the one for an unconfirmed action and the id is not stored.
        QTest::newRow("ok false before any cookie")
            << withCookies(R"({"ok":false})", {"landing_session_id=" + validId.toLatin1()}) << notConfirmed;
    }

    void verifyWithoutAGoodSession()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, message);
        ScriptedServer server;
        server.enqueue(reply);
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        const auto failure = settle(api->post(verifyPath, Json::object())).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(failure->statusCode(), std::nullopt);
        QVERIFY(!api->hasSession());
        // Neither a write nor a read has happened: an unusable reply is recognised before the
        // store is touched.
        QVERIFY(storage.operations.isEmpty());
    }

    void sessionCookieOnAnotherPathIsIgnored()
    {
        ScriptedServer server;
        server.enqueue(withCookies("{}", {"landing_session_id=" + validId.toLatin1()}));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->post(QStringLiteral("/api/account/auth/email/start"), Json::object())).value);
        QVERIFY(!api->hasSession());
        QVERIFY(storage.operations.isEmpty());
    }

    void verifyWhoseSessionDoesNotReadBack()
    {
        ScriptedServer server;
        server.enqueue(withCookies("{}", {"landing_session_id=" + validId.toLatin1()}));
        MemorySecureStorage storage;
        // The store raises no error in this mode, so only the read-back after the write can show
        // that the session was not kept. The caller gets an ApiException, not a
        // SecureStorageError.
        storage.dropWrites = true;
        auto api = clientOf(server.url(), storage);
        const auto failure = settle(api->post(verifyPath, Json::object())).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), notSaved);
        QCOMPARE(failure->statusCode(), std::nullopt);
        QVERIFY(!api->hasSession());
    }

    void verifyWithAFailingStoreIsNotTranslated()
    {
        ScriptedServer server;
        server.enqueue(withCookies("{}", {"landing_session_id=" + validId.toLatin1()}));
        MemorySecureStorage storage;
        storage.failing = true;
        auto api = clientOf(server.url(), storage);
        const auto outcome = settle(api->post(verifyPath, Json::object()));
        const auto failure = outcome.errorAs<kestrowan::SecureStorageError>();
        QVERIFY(failure);
        // The store's error passes through unchanged, so its text must not contain the id: it may
        // be printed or logged further up.
        QVERIFY(!QString::fromUtf8(failure->what()).contains(validId));
        QVERIFY(!api->hasSession());
    }

    void logoutForgetsTheSession()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, R"({"ok":true})"));
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, validId);
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->restore()).value);

        QVERIFY(settle(api->logout()).value);
        QVERIFY(!api->hasSession());
        QVERIFY(storage.entries.isEmpty());
        // Logout is a POST with an empty JSON object that still carries the cookie, so the session
        // may be forgotten only after the request has gone out and been confirmed.
        const auto &request = server.requests()[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/account/logout"));
        QCOMPARE(request.body, QByteArray("{}"));
        QCOMPARE(request.header("Cookie"), "landing_session_id=" + validId.toLatin1());

        QVERIFY(settle(api->get(QStringLiteral("/api/account/me"), {}, true)).value);
        QVERIFY(!server.requests()[1].hasHeader("Cookie"));
    }

    void failedLogoutKeepsTheSession_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("service refuses") << true;
        QTest::newRow("service unreachable") << false;
    }

    void failedLogoutKeepsTheSession()
    {
        QFETCH(bool, reachable);
        ScriptedServer server;
        server.enqueue(Reply::json(500, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, validId);
        QUrl base = server.url();
        // The host stays the same and only the port changes, so the connection is refused at once
        // and the 500 queued on the scripted server is not used.
        if (!reachable)
            base.setPort(closedPort());
        auto api = clientOf(base, storage);
        QVERIFY(settle(api->restore()).value);

        const auto failure = settle(api->logout()).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), reachable ? QString("Не удалось загрузить данные (500).") : noConnection);
        // The session survives in memory and in the store, because the server may still regard it
        // as valid and logout can then be tried again.
        QVERIFY(api->hasSession());
        QCOMPARE(storage.entries.value(sessionKey), validId);
    }

    void logoutRejectedWith401ClearsTheSessionOnce()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(401, "{}"));
        MemorySecureStorage storage;
        storage.entries.insert(sessionKey, validId);
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->restore()).value);
        const auto failure = settle(api->logout()).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->statusCode(), std::optional(401));
        QVERIFY(!api->hasSession());
        // The read comes from restore(). A single remove follows, although both the 401 and the
        // logout are reasons to clear the session.
        QCOMPARE(storage.operations, (QStringList{"read " + sessionKey, "remove " + sessionKey}));
    }

    void nonLocalPathFailsBeforeSending()
    {
        ScriptedServer server;
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        // Resolved against the base, a path that starts with two slashes names another host. The
        // call is a mistake of the caller, so it ends in std::invalid_argument and not in an
        // ApiException, and no connection is opened.
        const auto outcome = settle(api->get(QStringLiteral("//evil.example/x")));
        const auto failure = outcome.errorAs<std::invalid_argument>();
        QVERIFY(failure);
        QCOMPARE(QByteArray(failure->what()), QByteArray("API path must be local"));
        QVERIFY(!outcome.errorAs<ApiException>());
        QCOMPARE(server.connectionCount(), 0);
    }

    void silentServerTimesOut()
    {
        ScriptedServer server;
        server.enqueue(Reply::silent());
        MemorySecureStorage storage;
        // Only the header wait is short. A failure well before the 10 s of the body wait therefore
        // comes from the headers that never arrive.
        auto api = clientOf(server.url(), storage, {300ms, 10s});
        QElapsedTimer clock;
        clock.start();
        const auto failure = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), timedOut);
        QCOMPARE(failure->statusCode(), std::nullopt);
        // The lower bound shows that the time-out did not fire early or come from some other,
        // faster failure with the same text.
        QVERIFY(clock.elapsed() >= 300);
    }

    // QNAM keeps a status line and headers whole, without a bound. Over plain
    // HTTP its thread reads them a byte at a time and does not look at its
    // events while they keep coming, so an abort alone left the connection
    // open and the flood going for as long as the process lived; the header
    // wait (short here) must end the connection. Over TLS it reads them fast
    // enough to grow the process by gigabytes within the wait; the bound on
    // what a connection may bring meanwhile must end it, long before the wait
    // (here longer than any test run) runs out.
    void headerFloods_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("tls");
        // Each line is 112 bytes long with its line break, so a piece holds 100 complete header
        // lines, 11,200 bytes, and the blank line that would end the headers never comes.
        const QByteArray lines = QByteArray("X-Filler: " + QByteArray(100, 'a') + "\r\n").repeated(100);
        for (const bool tls : {false, true}) {
            const char *transport = tls ? "TLS" : "HTTP";
            QTest::addRow("%s, header lines without end", transport) << QByteArray("HTTP/1.1 200 OK\r\n") << lines << tls;
            QTest::addRow("%s, one endless header", transport)
                << QByteArray("HTTP/1.1 200 OK\r\nX-Big: ") << QByteArray(64 * 1024, 'a') << tls;
        }
        QTest::newRow("HTTP, an endless status line") << QByteArray("HTTP/1.1 200 ") << QByteArray(64 * 1024, 'O') << false;
        // Every interim response here is complete in itself with its blank line, but the final
        // response never starts, so the headers that count are never finished.
        QTest::newRow("HTTP, 100 Continue without end")
            << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(1000) << false;
    }

    void headerFloods()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        QFETCH(bool, tls);
        FloodingSender sender(head, piece, tls ? FloodingSender::Transport::Tls : FloodingSender::Transport::Http);
        MemorySecureStorage storage;
        // The waits tell the two mechanisms apart: over HTTP the 500 ms must run out, while over
        // TLS 900 s cannot, so there only the bound on the received data can end the request. The
        // expected texts differ accordingly.
        auto api = clientOf(sender.url(), storage, {tls ? 900s : 500ms, 10s});
        const auto failure = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), tls ? unexpectedReply : timedOut);
        QCOMPARE(failure->statusCode(), std::nullopt);
        // The client still exists: only the connection's end can stop the sender.
        QTRY_VERIFY_WITH_TIMEOUT(sender.stopped(), 10000);
        api.reset();
        sender.finish();
    }

    void bodyStallTimesOut_data()
    {
        // QFETCH needs exactly the type that the column was declared with, hence the explicit
        // qsizetype for the plain numbers in the rows.
        QTest::addColumn<qsizetype>("bytesBeforeStall");
        QTest::newRow("stall before the body") << qsizetype(0);
        QTest::newRow("stall inside the body") << qsizetype(5);
    }

    void bodyStallTimesOut()
    {
        QFETCH(qsizetype, bytesBeforeStall);
        ScriptedServer server;
        Reply reply = Reply::json(200, R"({"events":[1,2,3]})");
        reply.stallAfterBodyBytes = bytesBeforeStall;
        server.enqueue(reply);
        MemorySecureStorage storage;
        // The header wait is long: only the body's own wait can end this.
        auto api = clientOf(server.url(), storage, {10s, 300ms});
        const auto failure = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), timedOut);
        QCOMPARE(failure->statusCode(), std::nullopt);
    }

    void headerWaitEndsWhenTheHeadersArrive()
    {
        // Headers at once, then a stalled body: only the longer body wait may end
        // it, so the short header wait must have stopped with the headers.
        ScriptedServer server;
        Reply reply = Reply::json(200, R"({"events":[]})");
        reply.stallAfterBodyBytes = 3;
        server.enqueue(reply);
        MemorySecureStorage storage;
        // The stalled body outlasts both waits. If the 200 ms header wait were still running, the
        // request would end long before the 1500 ms checked below, with the same text, so only the
        // clock tells the two apart.
        auto api = clientOf(server.url(), storage, {200ms, 1500ms});
        QElapsedTimer clock;
        clock.start();
        const auto failure = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), timedOut);
        QVERIFY2(clock.elapsed() >= 1500, "the header wait ended a reply whose headers had come");
    }

    void transportFailures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("post");
        // 100 bytes are declared and 13 are sent before the connection ends. Those 13 are a
        // complete JSON object, so the reply must fail because it is short and not because it
        // cannot be parsed.
        Reply truncated = Reply::raw("HTTP/1.1 200 OK", {{"Content-Length", "100"}}, R"({"events":[]})");
        truncated.contentLength = false;
        // The 500 has already arrived when the body breaks off, but it is not reported: the
        // failure counts as one of the connection, without a status.
        Reply truncatedError = Reply::raw("HTTP/1.1 500 Oops", {{"Content-Length", "100"}}, R"({"message":)");
        truncatedError.contentLength = false;
        const QList<std::pair<const char *, Reply>> faults{
            {"closed before any reply", Reply::closed()},
            {"reset before any reply", Reply::reset()},
            {"malformed status line", Reply::raw("HTTP/1.1 abc", {}, "{}")},
            {"not HTTP at all", Reply::raw("SSH-2.0-OpenSSH", {}, "")},
            {"closed inside the body", truncated},
            {"closed inside a 500 body", truncatedError},
        };
        // Each fault is tried with both methods, because repeating a POST by itself could carry
        // out an action twice.
        for (const auto &[name, reply] : faults) {
            QTest::addRow("GET, %s", name) << reply << false;
            QTest::addRow("POST, %s", name) << reply << true;
        }
    }

    void transportFailures()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, post);
        ScriptedServer server;
        // Whatever QNAM might send again would get an answer that succeeds.
        server.enqueue(reply);
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        const auto outcome = post ? settle(api->post(QStringLiteral("/api/account/auth/email/start"), Json::object()))
                                  : settle(api->get(QStringLiteral("/api/app/events")));
        const auto failure = outcome.errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), connectionFailed);
        QCOMPARE(failure->statusCode(), std::nullopt);
        // Nothing goes out twice by itself.
        QCOMPARE(server.requests().size(), 1);
        // The second queued reply would have made a repeated request succeed, so the failure above
        // and the single connection here together show that none was made.
        QCOMPARE(server.connectionCount(), 1);
    }

    void unreachableServer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        // The top-level domain .invalid is reserved and never resolves, so this fails in the name
        // lookup, before a connection is tried. The user sees the same text as for a refused port.
        QTest::newRow("name does not resolve") << QStringLiteral("https://kestrowan-test.invalid");
    }

    void unreachableServer()
    {
        QFETCH(QString, base);
        MemorySecureStorage storage;
        // A resolver without network may take a while to give up on the name.
        auto api = clientOf(QUrl(base), storage, {60s, 10s});
        const auto failure = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), noConnection);
        QCOMPARE(failure->statusCode(), std::nullopt);
    }

    void untrustedCertificateIsNotTranslated()
    {
        ScriptedServer server(ScriptedServer::Transport::Tls, ScriptedServer::Certificate::Untrusted);
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        const auto outcome = settle(api->get(QStringLiteral("/api/app/events")));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.errorAs<ApiException>());
        QVERIFY(outcome.errorAs<kestrowan::SecureChannelError>());
        // The handshake fails before any HTTP is sent, so the request, with whatever it carries,
        // never reaches a server whose certificate is not trusted.
        QVERIFY(server.requests().isEmpty());
    }

    void trustedTlsServerAnswers()
    {
        // The counterpart of the untrusted case: with the certificate trusted in initTestCase the
        // same request succeeds, so the refusal above is due to the certificate and not to TLS as
        // such.
        ScriptedServer server(ScriptedServer::Transport::Tls);
        server.enqueue(Reply::json(200, R"({"ok":true})"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        QVERIFY(settle(api->get(QStringLiteral("/api/app/events"))).value);
        QCOMPARE(server.requests().first().header("Accept"), QByteArray("application/json"));
    }

    void verifyOverHttp2CapturesTheSession()
    {
        // Over HTTP/2 every Set-Cookie is a header field of its own, with a lower-case name.
        ScriptedServer server(ScriptedServer::Transport::TlsHttp2);
        server.enqueue(withCookies(R"({"ok":true})", {"csrftoken=abc; Path=/", "landing_session_id=" + validId.toLatin1() + "; Path=/"}));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        const auto outcome = settle(api->post(verifyPath, Json::object()));
        QVERIFY(outcome.value);
        QVERIFY(api->hasSession());
        QCOMPARE(storage.entries.value(sessionKey), validId);
        QCOMPARE(server.requests().size(), 1);
    }

    void http2TransportFailures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("post");
        QTest::newRow("GET, closed before any reply") << Reply::closed() << false;
        QTest::newRow("POST, closed before any reply") << Reply::closed() << true;
        QTest::newRow("POST, reset before any reply") << Reply::reset() << true;
    }

    void http2TransportFailures()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, post);
        // Over HTTP/2 requests are streams on a shared connection, which the network layer handles
        // by a different path than HTTP/1.1, so the rule that nothing is sent twice is checked
        // here again.
        ScriptedServer server(ScriptedServer::Transport::TlsHttp2);
        server.enqueue(reply);
        server.enqueue(Reply::json(200, "{}"));
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        const auto outcome = post ? settle(api->post(QStringLiteral("/api/account/auth/email/start"), Json::object()))
                                  : settle(api->get(QStringLiteral("/api/app/events")));
        const auto failure = outcome.errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), connectionFailed);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.connectionCount(), 1);
    }

    void closeEndsRequestsInFlightAndLater()
    {
        ScriptedServer server;
        server.enqueue(Reply::silent());
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        auto inFlight = api->get(QStringLiteral("/api/app/events"));
        // Waits until the request has really reached the server, so that close() meets one in
        // flight. It gets there before anything waits for its result, so get() starts the request
        // by itself.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
        api->close();
        const auto first = settle(std::move(inFlight)).errorAs<ApiException>();
        QVERIFY(first);
        QCOMPARE(first->message(), connectionFailed);

        // A request made after close() fails with the same text and without a status. The count
        // below stays at 1, so it never reached the server.
        const auto later = settle(api->get(QStringLiteral("/api/app/events"))).errorAs<ApiException>();
        QVERIFY(later);
        QCOMPARE(later->message(), connectionFailed);
        QCOMPARE(later->statusCode(), std::nullopt);
        QCOMPARE(server.requests().size(), 1);
    }

    void destroyingTheClientEndsItsRequests()
    {
        ScriptedServer server;
        server.enqueue(Reply::silent());
        MemorySecureStorage storage;
        auto api = clientOf(server.url(), storage);
        auto inFlight = api->get(QStringLiteral("/api/app/events"));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
        // The pending result outlives the client. It has to end in an ordinary ApiException
        // afterwards, without hanging and without using the destroyed object.
        api.reset();
        const auto failure = settle(std::move(inFlight)).errorAs<ApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->message(), connectionFailed);
    }
};

QTEST_GUILESS_MAIN(ApiRequestsTest)
#include "tst_api_requests.moc"
