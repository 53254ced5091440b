// kestrowan-api end to end: the built command against the scripted server.
#include "ScriptedServer.h"
#include "TestPaths.h"

#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTimer>


using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;

namespace {

// The defaults, exit code -1 and no output, also stand for a command that did not start or had to
// be killed. The tests expect 0, 1 or 2 or a printed line, so such a run cannot pass for a normal
// end.
struct Run {
    int exitCode = -1;
    QByteArray out;
};

// Runs kestrowan-api with `arguments` while the event loop keeps serving `server`.
Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(kestrowan::testing::apiCliProgram());
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted())
        return {};
    // The scripted server lives on this thread: keep the loop turning until the command ends.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // An upper bound of 60 s on one command. The loop is the timer's context object, so a timer
    // still pending when this function returns goes away with the loop and fires into nothing.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // If the command has already been seen to end, its finished signal is past and the loop would
    // turn idly until the timer, so the loop is entered only while the process still runs.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Still running here means that the timer, not the command, ended the loop. The process is
    // killed and waited for, so that it does not outlive the QProcess object.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // Only standard output is handed on, so whatever the command writes to standard error plays no
    // part in the comparisons.
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Listening without a port number makes the system pick a free one. The probe closes when it goes
// out of scope, so by the time the caller has the number nothing listens there and a connection is
// refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class ApiCliTest : public QObject {
    Q_OBJECT
private slots:
    void getPrintsTheReplyOnOneLine()
    {
        ScriptedServer server;
        // The reply is spread over several lines with extra spaces, so the expected single compact
        // line shows that the command prints the parsed object anew instead of passing the bytes
        // through.
        server.enqueue(Reply::json(200, "{\n  \"events\": [ {\"title\": \"Кубок\"} ],\n  \"page\": {\"hasMore\": true}\n}"));
        const Run run = runCli({"--base", server.url().toString(), "get", "/api/app/events",
                                "period=upcoming", "search=Кубок мира", "offset="});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("{\"events\":[{\"title\":\"Кубок\"}],\"page\":{\"hasMore\":true}}\n"));
        QCOMPARE(server.requests().size(), 1);
        // Names and values travel as percent-encoded UTF-8, with a space as '+'. The argument
        // "offset=" has an empty value and goes out as the bare name, without '='.
        QCOMPARE(server.requests().first().rawQuery,
                 QByteArray("period=upcoming&search=%D0%9A%D1%83%D0%B1%D0%BE%D0%BA+%D0%BC%D0%B8%D1%80%D0%B0&offset"));
        QVERIFY(!server.requests().first().hasHeader("Cookie"));
    }

    void postSendsTheObjectInItsOwnOrder()
    {
        ScriptedServer server;
        server.enqueue(Reply::json(200, R"({"ok":true})"));
        // "zeta" stands before "email" on purpose: an object type that sorts its keys would send
        // them the other way round and fail the body comparison.
        const Run run = runCli({"--base", server.url().toString(), "post", "/api/account/auth/email/start",
                                R"({"zeta": 1, "email": "пётр@example.org"})"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("{\"ok\":true}\n"));
        QCOMPARE(server.requests().first().method, QByteArray("POST"));
        QCOMPARE(server.requests().first().body, QByteArray("{\"zeta\":1,\"email\":\"пётр@example.org\"}"));
    }

    // Each row pairs a reply with the exact output. The "status:" line appears only when the
    // failure carries a status code: 404 and 422 have one, while a refused "ok" or a body that is
    // not JSON has none, whatever the HTTP status was.
    void serviceFailures_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("404") << Reply::json(404, "{}")
                             << QByteArray("error: Этот раздел пока недоступен на сервере.\nstatus: 404\n");
        QTest::newRow("422 Russian error") << Reply::json(422, R"({"error":"Код неверный."})")
                                           << QByteArray("error: Код неверный.\nstatus: 422\n");
        QTest::newRow("ok false, no status") << Reply::json(200, R"({"ok":false})")
                                             << QByteArray("error: Сервис не подтвердил действие.\n");
        QTest::newRow("HTML, no status") << Reply::json(502, "<html></html>")
                                         << QByteArray("error: Сервер вернул неожиданный ответ. Попробуйте позже.\n");
        // Each of these once ended the command with SIGSEGV or a memory blow-up.
        QTest::newRow("lists 100,000 deep")
            << Reply::json(200, "{\"items\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}")
            << QByteArray("error: Сервер вернул неожиданный ответ. Попробуйте позже.\n");
        QTest::newRow("objects 200,000 deep")
            << Reply::json(200, QByteArray("{\"a\":").repeated(200000) + "0" + QByteArray(200000, '}'))
            << QByteArray("error: Сервер вернул неожиданный ответ. Попробуйте позже.\n");
        QTest::newRow("chunked without end")
            << Reply::endlessBody({{"Transfer-Encoding", "chunked"}}, "1000\r\n" + QByteArray(4096, '[') + "\r\n")
            << QByteArray("error: Сервер вернул неожиданный ответ. Попробуйте позже.\n");
    }

    void serviceFailures()
    {
        QFETCH(Reply, reply);
        QFETCH(QByteArray, out);
        ScriptedServer server;
        server.enqueue(reply);
        const Run run = runCli({"--base", server.url().toString(), "get", "/api/app/events"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, out);
    }

    void unreachableService()
    {
        const Run run = runCli({"--base", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), "get", "/api/app/events"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray("error: Нет связи с сервером. Проверьте интернет.\n"));
    }

    // These end with exit code 2 and "failure:", unlike the service's errors, which give 1 and
    // "error:". No scripted server runs here: the mistakes have to be found in the arguments
    // themselves.
    void otherFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("plain HTTP elsewhere") << QStringList{"--base", "http://kestrowan.example", "get", "/api/app/events"}
                                              << QByteArray("failure: API requires HTTPS (HTTP is allowed only on localhost).\n");
        QTest::newRow("user info") << QStringList{"--base", "https://u@kestrowan.example", "session"}
                                   << QByteArray("failure: Invalid API URL\n");
        QTest::newRow("non-local path") << QStringList{"--base", "http://127.0.0.1:1", "get", "//evil.example/x"}
                                        << QByteArray("failure: API path must be local\n");
        QTest::newRow("body is not an object") << QStringList{"--base", "http://127.0.0.1:1", "post", "/x", "[1]"}
                                               << QByteArray("failure: the body is not a JSON object\n");
        QTest::newRow("body is not JSON") << QStringList{"--base", "http://127.0.0.1:1", "post", "/x", "{a:1}"}
                                          << QByteArray("failure: the body is not a JSON object\n");
        QTest::newRow("parameter without =") << QStringList{"get", "/x", "limit"}
                                             << QByteArray("failure: query parameter without '=': limit\n");
        QTest::newRow("unknown command") << QStringList{"delete", "/x"} << QByteArray("failure: unknown command delete\n");
        QTest::newRow("no command") << QStringList{} << QByteArray("failure: no command\n");
        QTest::newRow("--auth with post") << QStringList{"--auth", "post", "/x", "{}"}
                                          << QByteArray("failure: --auth goes with get only\n");
    }

    void otherFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        const Run run = runCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, out);
    }

    // Each runCli is a new process, so the session can pass from one step to the next only through
    // the keyring. The order matters: verify stores the session, the authenticated get uses it and
    // logout removes it.
    void signInSessionAndSignOut()
    {
        if (qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
            QSKIP("needs a throw-away keyring: run under tests/support/with-keyring");
        // Sixteen hexadecimal digits four times over give the 64 lower-case digits of a session
        // id.
        const QByteArray id = QByteArray("0123456789abcdef").repeated(4);
        ScriptedServer server;
        const QString base = server.url().toString();

        server.enqueue(Reply::json(200, R"({"ok":true})", {{"Set-Cookie", "landing_session_id=" + id + "; Path=/"}}));
        Run run = runCli({"--base", base, "post", "/api/account/auth/email/verify",
                          R"({"email":"a@b.example","code":"123456"})"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("{\"ok\":true}\n"));
        QCOMPARE(runCli({"--base", base, "session"}).out, QByteArray("signed-in\n"));

        server.enqueue(Reply::json(200, R"({"user":{"email":"a@b.example"}})"));
        run = runCli({"--base", base, "--auth", "get", "/api/account/me"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(server.requests().last().header("Cookie"), "landing_session_id=" + id);

        server.enqueue(Reply::json(200, R"({"ok":true})"));
        run = runCli({"--base", base, "logout"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("signed-out\n"));
        QCOMPARE(server.requests().last().path, QByteArray("/api/account/logout"));
        QCOMPARE(server.requests().last().header("Cookie"), "landing_session_id=" + id);
        QCOMPARE(runCli({"--base", base, "session"}).out, QByteArray("signed-out\n"));
        // Verify, the authenticated get and logout make three requests. The two "session" runs
        // answer from the stored session and ask the server nothing.
        QCOMPARE(server.requests().size(), 3);
    }
};

QTEST_GUILESS_MAIN(ApiCliTest)
#include "tst_api_cli.moc"
