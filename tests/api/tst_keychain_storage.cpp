// The session entry in the desktop's real secure store (QtKeychain on the
// Secret Service). The tests that write run under tests/support/with-keyring,
// which starts a throw-away gnome-keyring in a private D-Bus session.
#include "KestrowanApi.h"
#include "KeychainSecureStorage.h"
#include "ScriptedServer.h"
#include "SecureSessionStore.h"
#include "Settle.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using kestrowan::Json;
using kestrowan::KestrowanApi;
using kestrowan::KeychainSecureStorage;
using kestrowan::SecureSessionStore;
using kestrowan::SecureStorageError;
using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;
using kestrowan::testing::settle;

namespace {

// The key that SecureSessionStore itself uses, so an entry planted or removed here by hand is the
// one that KestrowanApi::restore() looks for.
const QString sessionKey = QString::fromLatin1(SecureSessionStore::entryKey);
// 16 lower-case hex digits times 4 give 64 characters, the form a session id must have.
const QString validId = QStringLiteral("fedcba9876543210").repeated(4);

// Set in the child process of noSessionBusFailsClearly: read the session entry
// once, print how it went, and exit.
constexpr auto probeVariable = "KESTROWAN_SECURE_STORAGE_PROBE";

// Exit code 0 means the read finished, 1 that it failed with a SecureStorageError, 3 that it never
// settled. noSessionBusFailsClearly relies on both the code and the printed text.
int runProbe(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    KeychainSecureStorage storage;
    // Shorter than the 60 seconds the parent waits, so a read that hangs is reported by the child
    // itself before the parent kills it.
    const auto outcome = settle(storage.read(sessionKey), std::chrono::seconds(50));
    if (!outcome.finished) {
        std::puts("probe: still waiting");
        return 3;
    }
    if (const auto failure = outcome.errorAs<SecureStorageError>()) {
        std::printf("probe: failed: %s\n", failure->what());
        return 1;
    }
    // Two optionals are nested: the outer is the result of the read, the inner the entry, which is
    // empty when the store has none.
    std::puts(outcome.value && *outcome.value ? "probe: found" : "probe: absent");
    return 0;
}

} // namespace

// Qt Test calls init() and cleanup() round each test slot, so with a keyring every test starts and
// ends without a session entry.
class KeychainStorageTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (QByteArray(QTest::currentTestFunction()) == "noSessionBusFailsClearly")
            return;
        // Checked before the first access to the store: the tests overwrite and remove the session
        // entry, which must not happen in the user's own keyring.
        if (qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
            QSKIP("needs a throw-away keyring: run under tests/support/with-keyring");
        QVERIFY(settle(KeychainSecureStorage().remove(sessionKey)).value);
    }

    // Runs after failed tests and after noSessionBusFailsClearly too, so it has to check for the
    // throw-away keyring again before it removes anything.
    void cleanup()
    {
        if (!qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
            QVERIFY(settle(KeychainSecureStorage().remove(sessionKey)).value);
    }

    void writeReadOverwriteRemove()
    {
        KeychainSecureStorage storage;
        auto read = settle(storage.read(sessionKey));
        QVERIFY(read.value);
        // A missing entry is a successful read of nothing, not an error: the outer optional is
        // filled and the inner one empty.
        QCOMPARE(*read.value, std::nullopt);

        QVERIFY(settle(storage.write(sessionKey, validId)).value);
        read = settle(storage.read(sessionKey));
        QVERIFY(read.value);
        QCOMPARE(*read.value, std::optional(validId));

        // Also 64 characters but different from validId, so reading it back proves that the second
        // write replaced the first.
        const QString other = QString(64, u'0');
        QVERIFY(settle(storage.write(sessionKey, other)).value);
        QCOMPARE(*settle(storage.read(sessionKey)).value, std::optional(other));

        QVERIFY(settle(storage.remove(sessionKey)).value);
        QCOMPARE(*settle(storage.read(sessionKey)).value, std::nullopt);
        // Removing a missing entry is no error.
        QVERIFY(settle(storage.remove(sessionKey)).value);
    }

    // Two KestrowanApi objects on one storage stand for two runs of the program. The inner scope
    // destroys the first before the second is made, so the session can pass between them only
    // through the keyring.
    void aLaterRunRestoresTheSignIn()
    {
        KeychainSecureStorage storage;
        ScriptedServer server;
        server.enqueue(Reply::json(200, R"({"ok":true})", {{"Set-Cookie", "landing_session_id=" + validId.toLatin1() + "; Path=/"}}));
        server.enqueue(Reply::json(200, R"({"user":{"first_name":"Анна"}})"));
        {
            KestrowanApi firstRun(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
            QVERIFY(settle(firstRun.post(QStringLiteral("/api/account/auth/email/verify"),
                                         Json{{"email", "a@b.example"}, {"code", "123456"}})).value);
            QVERIFY(firstRun.hasSession());
        }
        KestrowanApi secondRun(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
        // Constructing the object does not read the store; the session appears only once restore()
        // has settled.
        QVERIFY(!secondRun.hasSession());
        QVERIFY(settle(secondRun.restore()).value);
        QVERIFY(secondRun.hasSession());
        QVERIFY(settle(secondRun.get(QStringLiteral("/api/account/me"), {}, true)).value);
        // The server set the cookie for the first run only, so the second can have its value from
        // nowhere but the store.
        QCOMPARE(server.requests().last().header("Cookie"), "landing_session_id=" + validId.toLatin1());
    }

    void aRejectedSessionIsGoneForTheNextRun()
    {
        KeychainSecureStorage storage;
        QVERIFY(settle(storage.write(sessionKey, validId)).value);
        ScriptedServer server;
        server.enqueue(Reply::json(401, "{}"));
        {
            KestrowanApi run(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
            QVERIFY(settle(run.restore()).value);
            // The 401 must do three things: fail the call, drop the session held by this object,
            // and remove the stored entry, which nextRun checks.
            QVERIFY(settle(run.get(QStringLiteral("/api/account/me"), {}, true)).errorAs<kestrowan::ApiException>());
            QVERIFY(!run.hasSession());
        }
        KestrowanApi nextRun(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
        QVERIFY(settle(nextRun.restore()).value);
        QVERIFY(!nextRun.hasSession());
        // Only the rejected request reached the server: neither restore() sends one, with or
        // without an entry to restore.
        QCOMPARE(server.requests().size(), 1);
    }

    void noSessionBusFailsClearly()
    {
        // This needs no keyring (init() lets it run anywhere). The child process
        // reads the entry with the session bus pointing nowhere.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/kestrowan-bus"));
        // main() asks only whether the variable is set, so the value does not matter. It turns
        // this same executable into the probe.
        environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // The verdict is kept and checked later, so that a hanging child is killed and its output
        // collected before a failing check leaves the function.
        const bool ended = child.waitForFinished(60000);
        if (!ended)
            child.kill();
        const QByteArray output = child.readAll();
        QVERIFY2(ended, "the secure store hangs without a session bus");
        QVERIFY2(output.contains("probe: failed: secure storage:"), output.constData());
        QCOMPARE(child.exitCode(), 1);
    }
};

int main(int argc, char **argv)
{
    // Must come before the application object below, since runProbe() makes its own and a process
    // may have only one.
    if (qEnvironmentVariableIsSet(probeVariable))
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    KeychainStorageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain_storage.moc"
