// The account screen with the desktop's real secure store. With a Secret Service
// (a throw-away gnome-keyring under tests/support/with-keyring): a sign-in is
// kept for the next run, and sign-out or a rejected session leaves no entry.
// Without one (no session bus, or a bus without a keyring daemon): the screen
// does not hang; restore and sign-in end with the generic failure text.
#include "AccountPageState.h"
#include "KestrowanApi.h"
#include "KeychainSecureStorage.h"
#include "ScriptedServer.h"
#include "SecureSessionStore.h"
#include "Settle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace kestrowan;
using namespace kestrowan::testing;
using namespace Qt::StringLiterals;
using Action = AccountPageState::Action;

namespace {

// The same entry that the session store uses, so the tests can seed, read and clear it without
// going through the screen.
const QString sessionKey = QString::fromLatin1(SecureSessionStore::entryKey);
// 16 characters repeated four times give a 64-character identifier, distinctive enough to search
// for in logs and child output.
const QByteArray sessionId = QByteArray("a1b2c3d4e5f60789").repeated(4);
// The text expected when the store itself fails, for both restoring and signing in.
const QString generic = u"Не удалось выполнить действие. Попробуйте ещё раз."_s;
// A screen that has not settled by then counts as hanging.
constexpr int hangLimitMs = 20000;

// Answers the code check. The identifier travels in the cookie and not in the body, and it is the
// value later expected in the store.
Reply signedInReply()
{
    return Reply::json(200, R"({"ok":true})", {{"Set-Cookie", "landing_session_id=" + sessionId + "; Path=/; HttpOnly"}});
}

Reply profileReply()
{
    return Reply::json(200, R"({"ok":true,"user":{"first_name":"Анна","email":"anna@example.com"}})");
}

Reply registrationsReply()
{
    return Reply::json(200, R"({"ok":true,"registrations":[{"eventTitle":"Кубок"}]})");
}

// Every message the program logs, to check that the session never shows in one.
QStringList &loggedMessages()
{
    // A local static is built on first use, so the message handler can rely on the list however
    // early it is called.
    static QStringList messages;
    return messages;
}

// Installing a handler replaces Qt's own output, so the message is also printed here; otherwise
// test logs would lose it.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedMessages() << message;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

// Set in the child processes of the no-service cases: restore the account screen
// and sign in, print how each ended, and exit.
constexpr auto probeVariable = "KESTROWAN_ACCOUNT_STORE_PROBE";

// Runs the event loop until `done` holds or the limit passes. The probe works outside
// QTest::qExec, so it uses this in place of the QTRY macros. The last call to done() counts a
// state reached just at the limit.
bool settleState(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < hangLimitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Exit code 0 means both steps ended, even with an error text, and 3 means one was still waiting
// at the limit. The parent test tells success from failure by the printed lines, so their wording
// must match what it searches for.
int runProbe(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScriptedServer server;
    KeychainSecureStorage storage;
    KestrowanApi api(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});

    AccountPageState state;
    state.setApi(&api);
    state.restore();
    if (!settleState([&] { return state.ready(); })) {
        std::puts("restore: still waiting");
        return 3;
    }
    std::printf("restore: %s\n", qUtf8Printable(state.errorMessage()));

    // One reply for sending the code and one for checking it. No profile or registrations follow,
    // as this sign-in is expected to end without an account.
    server.enqueue(Reply::json(200, R"({"ok":true})"));
    server.enqueue(signedInReply());
    state.setEmailText(u"rider@example.com"_s);
    state.act(Action::SendCode);
    if (!settleState([&] { return !state.busy(); }))
        return 3;
    state.setCodeText(u"123456"_s);
    state.act(Action::Verify);
    if (!settleState([&] { return !state.busy(); })) {
        std::puts("sign-in: still waiting");
        return 3;
    }
    std::printf("sign-in: %s; signed in: %s\n", qUtf8Printable(state.errorMessage()), state.signedIn() ? "yes" : "no");
    return 0;
}

} // namespace

// The two keyring cases run in this process and share one real store entry, which init and cleanup
// clear around them. The case without a service starts this same program again as a child with a
// changed environment.
class AccountKeychainTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signInIsKeptForTheNextRunUntilSignOut();
    void rejectedSessionLeavesNoEntry();
    void noSecretServiceEndsWithTheGenericText_data();
    void noSecretServiceEndsWithTheGenericText();

private:
    std::optional<QString> storedEntry();
};

void AccountKeychainTest::init()
{
    // That case needs no keyring here, since its store is used in the child process; without this
    // return it would be skipped on ordinary runs.
    if (QByteArray(QTest::currentTestFunction()) == "noSecretServiceEndsWithTheGenericText")
        return;
    if (qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
        QSKIP("needs a throw-away keyring: run under tests/support/with-keyring");
    // An entry left by an earlier run would sign the screen in at once. Removing an entry that
    // does not exist has to succeed as well, or the first run would stop here.
    QVERIFY(settle(KeychainSecureStorage().remove(sessionKey)).value);
    loggedMessages().clear();
}

// Runs after each case, so the log check covers every path a test took. The entry is removed
// first, and messages logged by that removal are checked too.
void AccountKeychainTest::cleanup()
{
    if (!qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
        QVERIFY(settle(KeychainSecureStorage().remove(sessionKey)).value);
    for (const QString &message : std::as_const(loggedMessages()))
        QVERIFY2(!message.contains(QString::fromLatin1(sessionId)), "the session identifier was logged");
}

// Reads through a fresh storage object and keeps three results apart: the value, nullopt for no
// entry, and a marker text for a failed read. Without the marker, a broken keyring would pass the
// checks that nothing is stored.
std::optional<QString> AccountKeychainTest::storedEntry()
{
    auto read = settle(KeychainSecureStorage().read(sessionKey));
    return read.value ? *read.value : std::optional<QString>(u"(unreadable)"_s);
}

void AccountKeychainTest::signInIsKeptForTheNextRunUntilSignOut()
{
    KeychainSecureStorage storage;
    ScriptedServer server;
    {
        // The inner block ends the first run: its API and screen are destroyed, so the second run
        // can learn of the session through the store alone.
        KestrowanApi firstRun(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
        AccountPageState state;
        state.setApi(&firstRun);
        state.restore();
        QTRY_VERIFY(state.ready());
        QVERIFY(!state.signedIn());

        // Queued in the order the screen asks: send the code, check it, then load the profile and
        // the registrations.
        server.enqueue(Reply::json(200, R"({"ok":true})"));
        server.enqueue(signedInReply());
        server.enqueue(profileReply());
        server.enqueue(registrationsReply());
        state.setEmailText(u"anna@example.com"_s);
        state.act(Action::SendCode);
        QTRY_VERIFY(state.codeSent() && !state.busy());
        state.setCodeText(u"123456"_s);
        state.act(Action::Verify);
        QTRY_VERIFY(!state.busy());
        QVERIFY2(state.signedIn(), qPrintable(state.errorMessage()));
        QCOMPARE(storedEntry(), std::optional(QString::fromLatin1(sessionId)));
    }

    KestrowanApi nextRun(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
    AccountPageState state;
    state.setApi(&nextRun);
    // Restoring with a kept session loads the account straight away, so both replies must be
    // waiting before restore() is called.
    server.enqueue(profileReply());
    server.enqueue(registrationsReply());
    state.restore();
    QTRY_VERIFY(state.ready());
    QVERIFY2(state.signedIn(), qPrintable(state.errorMessage()));
    QCOMPARE(state.title(), u"Анна"_s);
    // This API object received no Set-Cookie, so the cookie it sends must come from the stored
    // entry.
    QCOMPARE(server.requests().last().header("Cookie"), "landing_session_id=" + sessionId);

    server.enqueue(Reply::json(200, R"({"ok":true})"));
    state.act(Action::SignOut);
    QTRY_VERIFY(!state.busy());
    QVERIFY(!state.signedIn());
    QCOMPARE(storedEntry(), std::nullopt);
}

void AccountKeychainTest::rejectedSessionLeavesNoEntry()
{
    KeychainSecureStorage storage;
    // Seeds the entry directly, as if an earlier run had signed in.
    QVERIFY(settle(storage.write(sessionKey, QString::fromLatin1(sessionId))).value);
    ScriptedServer server;
    // One reply is enough: the 401 to the first request ends the restore, which must also delete
    // the entry, or each later start would try the dead session again.
    server.enqueue(Reply::json(401, R"({"ok":false})"));
    KestrowanApi api(server.url().toString(), KestrowanApi::TestSetup{{}, &storage});
    AccountPageState state;
    state.setApi(&api);
    state.restore();
    QTRY_VERIFY(state.ready());
    QVERIFY(!state.signedIn());
    QCOMPARE(state.errorMessage(), u"Войдите в аккаунт заново."_s);
    QCOMPARE(storedEntry(), std::nullopt);
}

void AccountKeychainTest::noSecretServiceEndsWithTheGenericText_data()
{
    QTest::addColumn<bool>("withBus");
    QTest::newRow("no session bus") << false;
    QTest::newRow("a bus without a keyring daemon") << true;
}

void AccountKeychainTest::noSecretServiceEndsWithTheGenericText()
{
    QFETCH(bool, withBus);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes main() of the child run the probe instead of the tests; without it the child would
    // start this test again.
    environment.insert(QString::fromLatin1(probeVariable), u"1"_s);
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments;
    if (withBus) {
        // A session bus of its own that knows no services at all, so that no
        // keyring daemon can be started on demand either.
        const QString config = folder.filePath(u"bus.conf"_s);
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=)" + folder.path().toUtf8() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)");
        file.close();
        // dbus-run-session starts a bus from this file, points the program at it and passes on the
        // program's exit code, so the checks below work for both rows.
        arguments = {u"--config-file="_s + config, u"--"_s, program};
        program = u"dbus-run-session"_s;
    } else {
        // An address that cannot be reached is set, not just removed: with the variable unset, a
        // D-Bus client may look for the user's bus in its default place.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/kestrowan-bus"_s);
    }
    child.setProcessEnvironment(environment);
    // Joins standard error to the output, so the search for the identifier below covers logged
    // messages as well.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    QVERIFY(child.waitForStarted());
    // The probe waits at most three times for 20 s, so 60 s lets it report a hang by itself before
    // it is killed here.
    const bool ended = child.waitForFinished(3 * hangLimitMs);
    if (!ended)
        child.kill();
    const QByteArray output = child.readAll();
    QVERIFY2(ended, output.constData());
    QVERIFY2(child.exitCode() == 0, output.constData());
    // The line break in the pattern makes the generic text the whole message, with no detail of
    // the store's error after it.
    QVERIFY2(output.contains("restore: " + generic.toUtf8() + '\n'), output.constData());
    QVERIFY2(output.contains("sign-in: " + generic.toUtf8() + "; signed in: no"), output.constData());
    QVERIFY2(!output.contains(sessionId), "the session identifier was printed");
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(recordMessage);
    // Checked before the application object is made, because runProbe creates its own and a
    // process may hold just one.
    if (qEnvironmentVariableIsSet(probeVariable))
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    AccountKeychainTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_keychain.moc"
