// The account screen's controller against a scripted service and an in-memory
// secure store: restore, the two sign-in steps, refresh and paging, sign-out, the
// busy guard and replies that arrive after the screen is gone.
#include "AccountPageState.h"
#include "KestrowanApi.h"
#include "MemorySecureStorage.h"
#include "ScriptedServer.h"
#include "SecureSessionStore.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kestrowan;
using namespace kestrowan::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Action = AccountPageState::Action;

// Drives AccountPageState through a real KestrowanApi whose HTTP goes to ScriptedServer and whose
// session entry lives in MemorySecureStorage. A test queues replies in the order it expects the
// requests, starts restore(), act() or submit(), spins the event loop until ready() or busy()
// settles, and then compares the state, the recorded requests and the stored entries. Replies must
// be queued before the loop runs. Request indexes count from the start of the test, so tests built
// on signedIn() find their own first request at index 2.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Built from the store's own key, so an entry planted or looked up by a test is the one
// SecureSessionStore uses.
const QString sessionKey = QString::fromLatin1(SecureSessionStore::entryKey);
// Sixteen characters repeated four times give a 64-character id. The same value serves as stored
// entry, Set-Cookie value and expected Cookie header.
const QByteArray sessionId = QByteArray("0123456789abcdef").repeated(4);
// Expected where a failure brings no text of its own: a failing secure store, or a nextOffset of
// the wrong kind.
const QString generic = u"Не удалось выполнить действие. Попробуйте ещё раз."_s;

Reply ok()
{
    return Reply::json(200, R"({"ok":true})");
}

// The user is spliced in as raw JSON, so the argument has to be a complete JSON value. The
// default's two names produce the title "Анна Котова" that the tests compare.
Reply profile(QByteArray user = R"({"first_name":"Анна","last_name":"Котова","email":"anna@example.com","racer_id":42})")
{
    return Reply::json(200, R"({"ok":true,"user":)" + user + "}");
}

// A page of `count` registrations numbered from `first`, then `tail` (the
// "nextOffset" member, or nothing).
Reply registrations(int first, int count, QByteArray tail = {})
{
    QByteArray items;
    for (int i = first; i < first + count; ++i) {
        if (!items.isEmpty())
            items += ',';
        // The number goes into the title as well as the id, so titles() alone shows which page a
        // row came from: registrations(30, 5) gives "Гонка 30" to "Гонка 34".
        items += R"({"eventTitle":"Гонка )" + QByteArray::number(i) + R"(","eventId":)" + QByteArray::number(i) + '}';
    }
    // The separating comma is written only with a tail, which keeps the JSON valid when there is
    // none. A count of 0 yields an empty array, not a missing member.
    return Reply::json(200, R"({"ok":true,"registrations":[)" + items + "]" + (tail.isEmpty() ? "" : "," + tail) + "}");
}

QStringList titles(const AccountPageState &state)
{
    QStringList result;
    for (const Json &registration : state.registrations())
        result << text(field(registration, "eventTitle"));
    return result;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and, for the data-driven ones,
// around each row, so rows do not see one another's requests or stored entries.
class AccountStateTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void restoreWithoutStoredSessionShowsTheForm();
    void restoreWithStoredSessionLoadsTheAccount();
    void restoreFailures_data();
    void restoreFailures();
    void restoreRunsOnce();

    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void signInRoad();
    void wrongCodeKeepsTheCodeStep();
    void changeAddressReturnsToTheFirstStep();
    void overlappingActionsAreRefused();

    void pagingFollowsNextOffset();
    void nextOffsetKinds_data();
    void nextOffsetKinds();
    void failedNextPageKeepsRowsAndRetryStartsAfresh();
    void heldSessionWithoutProfileRetriesTheProfile_data();
    void heldSessionWithoutProfileRetriesTheProfile();
    void profileWithoutUserKeepsTheOverview();
    void rejectedSessionIsForgotten();

    void signOutReturnsToTheForm();
    void failedSignOutKeepsEverything();

    void repliesAfterDisposalChangeNothing_data();
    void repliesAfterDisposalChangeNothing();

private:
    std::unique_ptr<AccountPageState> makeState();
    // Signs the state in through a stored session; the first page has `count` rows.
    std::unique_ptr<AccountPageState> signedIn(int count, QByteArray tail = {});
    // The index counts recorded requests from 0 and must exist, so call this after the wait that
    // guarantees the request has arrived.
    QByteArray body(qsizetype request) const { return m_server->requests().at(request).body; }

    std::unique_ptr<ScriptedServer> m_server;
    // Lives as long as the test object, unlike the server and the API. That is why init() has to
    // empty it, and why m_api, declared after it, may hold its address.
    MemorySecureStorage m_storage;
    std::unique_ptr<KestrowanApi> m_api;
};

void AccountStateTest::init()
{
    // The server comes first because the API is given its URL.
    m_server = std::make_unique<ScriptedServer>();
    m_storage.entries.clear();
    m_storage.operations.clear();
    m_storage.failing = false;
    // The two-second timeouts let a stalled reply fail inside a test's own wait. The storage is
    // passed as a pointer, so what a test changes in m_storage later is what the API sees.
    m_api = std::make_unique<KestrowanApi>(m_server->url().toString(),
                                           KestrowanApi::TestSetup{Timeouts{2s, 2s}, &m_storage});
}

void AccountStateTest::cleanup()
{
    // The API goes before the server it talks to. The states are locals of the tests, so they are
    // already destroyed when this runs.
    m_api.reset();
    m_server.reset();
}

std::unique_ptr<AccountPageState> AccountStateTest::makeState()
{
    auto state = std::make_unique<AccountPageState>();
    state->setApi(m_api.get());
    return state;
}

// Uses up two requests, the profile at index 0 and the first page at index 1. The tail is passed
// on to registrations(), so the caller decides whether a next page exists.
std::unique_ptr<AccountPageState> AccountStateTest::signedIn(int count, QByteArray tail)
{
    m_storage.entries.insert(sessionKey, QString::fromLatin1(sessionId));
    m_server->enqueue(profile());
    m_server->enqueue(registrations(0, count, tail));
    auto state = makeState();
    state->restore();
    // QTRY_VERIFY leaves the enclosing function with a plain return, which does not compile where
    // a value must be returned; the lambda gives it a void function. On failure just the lambda
    // ends: the test is marked failed, and the state is still handed back.
    [&] { QTRY_VERIFY(state->ready()); }();
    return state;
}

void AccountStateTest::restoreWithoutStoredSessionShowsTheForm()
{
    auto state = makeState();
    QVERIFY(!state->ready());
    state->restore();
    QTRY_VERIFY(state->ready());
    QVERIFY(!state->signedIn());
    QVERIFY(!state->hasError());
    QVERIFY(!state->busy());
    // Without a stored session there is nothing to ask the service, so becoming ready must not
    // cost a request.
    QCOMPARE(m_server->requests().size(), 0);
}

void AccountStateTest::restoreWithStoredSessionLoadsTheAccount()
{
    auto state = signedIn(30, R"("nextOffset":30)");
    QVERIFY(state->signedIn());
    QVERIFY(!state->hasError());
    QVERIFY(!state->busy());
    QCOMPARE(state->title(), u"Анна Котова"_s);
    QCOMPARE(state->registrations().size(), size_t(30));
    QCOMPARE(state->registrationRows().size(), 30);
    QCOMPARE(state->nextOffset(), std::optional<qint64>(30));
    const auto &requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, "/api/account/me");
    QCOMPARE(requests[1].path, "/api/app/account/registrations");
    // The first page is asked for with limit 30 and an explicit offset of 0.
    QCOMPARE(requests[1].rawQuery, "limit=30&offset=0");
    for (const ReceivedRequest &request : requests)
        QCOMPARE(request.header("Cookie"), "landing_session_id=" + sessionId);
}

void AccountStateTest::restoreFailures_data()
{
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<bool>("storageFails");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("entryKept");

    // Of these rows just the 401 removes the stored entry. A profile without a user also asks for
    // a new sign-in, yet keeps the entry, and a failure after the profile leaves the user signed
    // in with an error shown.
    QTest::newRow("service rejects the stored session")
        << QList<Reply>{Reply::json(401, R"({"ok":false})")} << false << false << u"Войдите в аккаунт заново."_s << false;
    QTest::newRow("profile without user")
        << QList<Reply>{Reply::json(200, R"({"ok":true,"user":null})")} << false << false
        << u"Сессия истекла. Войдите заново."_s << true;
    QTest::newRow("registrations fail after the profile")
        << QList<Reply>{profile(), Reply::json(500, R"({"message":"Сбой базы"})")} << false << true << u"Сбой базы"_s << true;
    // No reply is queued because the read fails before a session is known. The entry counts as
    // kept since the test put it straight into the map.
    QTest::newRow("secure store fails") << QList<Reply>{} << true << false << generic << true;
}

void AccountStateTest::restoreFailures()
{
    QFETCH(QList<Reply>, replies);
    QFETCH(bool, storageFails);
    QFETCH(bool, signedIn);
    QFETCH(QString, message);
    QFETCH(bool, entryKept);

    m_storage.entries.insert(sessionKey, QString::fromLatin1(sessionId));
    m_storage.failing = storageFails;
    for (const Reply &reply : replies)
        m_server->enqueue(reply);
    auto state = makeState();
    state->restore();
    QTRY_VERIFY(state->ready());
    QCOMPARE(state->signedIn(), signedIn);
    QCOMPARE(state->errorMessage(), message);
    QVERIFY(!state->busy());
    // The error text is meant for the screen, so the session id must not turn up in it.
    QVERIFY(!state->errorMessage().contains(QString::fromLatin1(sessionId)));
    QCOMPARE(m_storage.entries.contains(sessionKey), entryKept);
    // An empty queue proves that restore got as far as the row expects: in the third row, for
    // instance, the registrations were really asked for after the profile.
    QCOMPARE(m_server->pendingReplies(), 0);
}

void AccountStateTest::restoreRunsOnce()
{
    auto state = makeState();
    state->restore();
    // Called again before the event loop has run, so the first restore is still under way. The
    // storage log must then hold a single read.
    state->restore();
    QTRY_VERIFY(state->ready());
    QCOMPARE(m_storage.operations, QStringList{u"read "_s + sessionKey});
}

void AccountStateTest::badInputSendsNothing_data()
{
    QTest::addColumn<bool>("codeStep");
    QTest::addColumn<QString>("typed");

    QTest::newRow("address without a dot after @") << false << u"rider@example"_s;
    QTest::newRow("address with two @") << false << u"rider@x@example.com"_s;
    QTest::newRow("address with a space inside") << false << u"ri der@example.com"_s;
    QTest::newRow("code of five digits") << true << u"12345"_s;
    QTest::newRow("code of seven characters") << true << u"1234567"_s;
    QTest::newRow("code with a letter") << true << u"12a456"_s;
}

void AccountStateTest::badInputSendsNothing()
{
    QFETCH(bool, codeStep);
    QFETCH(QString, typed);
    auto state = makeState();
    if (codeStep) {
        m_server->enqueue(ok());
        // The code step can be reached only through a successful SendCode, so these rows spend one
        // good request before the bad code is typed.
        state->setEmailText(u"rider@example.com"_s);
        state->act(Action::SendCode);
        QTRY_VERIFY(state->codeSent() && !state->busy());
        state->setCodeText(typed);
    } else {
        state->setEmailText(typed);
    }
    // Already 1 in the code rows and 0 in the address rows, hence a comparison with the earlier
    // count and not with zero.
    const qsizetype before = m_server->requests().size();
    // True means that the action was accepted, not that it succeeded. Bad input is reported
    // through errorMessage() once busy() has dropped.
    QVERIFY(state->act(codeStep ? Action::Verify : Action::SendCode));
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->errorMessage(), codeStep ? u"Введите шестизначный код из письма."_s : u"Введите корректный адрес почты."_s);
    // The step and the typed text stay as they were.
    QCOMPARE(state->codeSent(), codeStep);
    QCOMPARE(codeStep ? state->codeText() : state->emailText(), typed);
    QCOMPARE(m_server->requests().size(), before);
}

void AccountStateTest::signInRoad()
{
    auto state = makeState();
    state->restore();
    QTRY_VERIFY(state->ready());

    m_server->enqueue(ok());
    state->setEmailText(u"  Rider@Example.COM "_s);
    QVERIFY(state->act(Action::SendCode));
    // No event loop has run since act(), so the busy flag has to be set inside the call itself. A
    // flag set later would let a second click through.
    QVERIFY(state->busy());
    QTRY_VERIFY(!state->busy());
    QVERIFY(!state->hasError());
    QVERIFY(state->codeSent());
    QCOMPARE(state->sentEmail(), std::optional(u"rider@example.com"_s));
    QCOMPARE(m_server->requests().at(0).path, "/api/account/auth/email/start");
    QCOMPARE(body(0), R"({"email":"rider@example.com"})");
    QVERIFY(!m_server->requests().at(0).hasHeader("Cookie"));

    // The code goes with the address it was sent to, not with what the field holds.
    state->setEmailText(u"someone-else@example.com"_s);
    state->setCodeText(u" 654321 "_s);
    m_server->enqueue(Reply::json(200, R"({"ok":true})", {{"Set-Cookie", "landing_session_id=" + sessionId + "; Path=/; HttpOnly"}}));
    // A correct code is followed by the profile and the first page without another action, so the
    // four requests are start, verify, profile and registrations, at indexes 0 to 3.
    m_server->enqueue(profile());
    m_server->enqueue(registrations(0, 2));
    QVERIFY(state->act(Action::Verify));
    QTRY_VERIFY(!state->busy());
    QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
    QCOMPARE(m_server->requests().at(1).path, "/api/account/auth/email/verify");
    QCOMPARE(body(1), R"({"email":"rider@example.com","code":"654321"})");
    QVERIFY(state->signedIn());
    QCOMPARE(titles(*state), (QStringList{u"Гонка 0"_s, u"Гонка 1"_s}));
    QCOMPARE(state->nextOffset(), std::nullopt);
    QCOMPARE(state->codeText(), QString());
    // Only the cookie's value is stored. The "; Path=/; HttpOnly" part of the header must not end
    // up in the entry, nor in the Cookie header checked next.
    QCOMPARE(m_storage.entries.value(sessionKey), QString::fromLatin1(sessionId));
    QCOMPARE(m_server->requests().at(3).header("Cookie"), "landing_session_id=" + sessionId);
}

void AccountStateTest::wrongCodeKeepsTheCodeStep()
{
    auto state = makeState();
    m_server->enqueue(ok());
    state->setEmailText(u"rider@example.com"_s);
    state->act(Action::SendCode);
    QTRY_VERIFY(state->codeSent() && !state->busy());

    m_server->enqueue(Reply::json(400, R"({"ok":false,"message":"Неверный код."})"));
    state->setCodeText(u"000000"_s);
    state->act(Action::Verify);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->errorMessage(), u"Неверный код."_s);
    QVERIFY(state->codeSent());
    QVERIFY(!state->signedIn());
    // The rejected code stays in its field, so it can be corrected instead of typed again.
    QCOMPARE(state->codeText(), u"000000"_s);
    QCOMPARE(state->sentEmail(), std::optional(u"rider@example.com"_s));

    // The next action starts with the error line cleared.
    m_server->enqueue(Reply::silent());
    state->setCodeText(u"111111"_s);
    state->act(Action::Verify);
    // Checked in the same turn as act(), before a reply could arrive, so the old message must have
    // been cleared by the start of the action and not by its result.
    QVERIFY(state->busy());
    QVERIFY(!state->hasError());
}

void AccountStateTest::changeAddressReturnsToTheFirstStep()
{
    auto state = makeState();
    m_server->enqueue(ok());
    state->setEmailText(u"rider@example.com"_s);
    state->act(Action::SendCode);
    QTRY_VERIFY(state->codeSent() && !state->busy());
    m_server->enqueue(Reply::json(400, R"({"message":"Неверный код."})"));
    state->setCodeText(u"000000"_s);
    state->act(Action::Verify);
    QTRY_VERIFY(!state->busy());

    // Forgets the sent address and the typed code, but leaves the address field and the error line
    // alone. The failed Verify above exists to give it both a code and an error to deal with.
    state->changeAddress();
    QVERIFY(!state->codeSent());
    QCOMPARE(state->sentEmail(), std::nullopt);
    QCOMPARE(state->codeText(), QString());
    QCOMPARE(state->emailText(), u"rider@example.com"_s);
    QCOMPARE(state->errorMessage(), u"Неверный код."_s);

    m_server->enqueue(ok());
    state->setEmailText(u"other@example.org"_s);
    state->act(Action::SendCode);
    QTRY_VERIFY(state->codeSent() && !state->busy());
    // Index 2, because the first SendCode and the rejected Verify came before it.
    QCOMPARE(body(2), R"({"email":"other@example.org"})");
}

void AccountStateTest::overlappingActionsAreRefused()
{
    auto state = signedIn(1);
    // A reply that takes its time: headers at once, then the body stalls.
    Reply slow = registrations(0, 1);
    slow.stallAfterBodyBytes = 0;
    // The profile is answered normally and the registrations stall, so the refresh stays busy in
    // its second request until the timeout ends it.
    m_server->enqueue(profile());
    m_server->enqueue(slow);
    QVERIFY(state->act(Action::Refresh));
    QVERIFY(state->busy());
    // Refresh itself is in the list: repeating the running action is refused just like starting
    // another one.
    for (Action other : {Action::Refresh, Action::LoadMore, Action::SignOut, Action::SendCode, Action::Verify})
        QVERIFY(!state->act(other));
    QTRY_COMPARE(m_server->requests().size(), 4);
    // The stall ends only with the API's two-second timeout, so the wait is longer than the usual
    // five seconds to leave room on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!state->busy(), 10000);
    // Two requests from signing in and two from the refresh make 4. A fifth would mean that a
    // refused action had been kept and run later.
    QCOMPARE(m_server->requests().size(), 4);
    QCOMPARE(state->errorMessage(), u"Сервер долго не отвечает. Проверьте соединение и повторите."_s);
}

void AccountStateTest::pagingFollowsNextOffset()
{
    auto state = signedIn(30, R"("nextOffset":30)");
    // Created after signing in, so the first page's change is not counted.
    QSignalSpy listChanges(state.get(), &AccountPageState::registrationsChanged);
    m_server->enqueue(profile());
    m_server->enqueue(registrations(30, 5));
    QVERIFY(state->act(Action::LoadMore));
    // Starting an action leaves the shown rows alone.
    QCOMPARE(listChanges.size(), 0);
    QTRY_VERIFY(!state->busy());
    QVERIFY(!state->hasError());
    // One signal for the whole page of five rows, not one for each row.
    QCOMPARE(listChanges.size(), 1);
    const auto &requests = m_server->requests();
    QCOMPARE(requests.size(), 4);
    // Loading more fetches the profile again before the page, which is why a profile reply has to
    // be queued for it too.
    QCOMPARE(requests[2].path, "/api/account/me");
    QCOMPARE(requests[3].rawQuery, "limit=30&offset=30");
    QCOMPARE(state->registrations().size(), size_t(35));
    QCOMPARE(titles(*state).first(), u"Гонка 0"_s);
    QCOMPARE(titles(*state).last(), u"Гонка 34"_s);
    QCOMPARE(state->nextOffset(), std::nullopt);

    // A refresh starts again from the first page and replaces the list.
    m_server->enqueue(profile());
    m_server->enqueue(registrations(100, 1, R"("nextOffset":1)"));
    state->act(Action::Refresh);
    QTRY_VERIFY(!state->busy());
    // Index 5: two requests for signing in, two for the next page, then the refresh's profile at 4
    // and its page here.
    QCOMPARE(m_server->requests().at(5).rawQuery, "limit=30&offset=0");
    QCOMPARE(titles(*state), QStringList{u"Гонка 100"_s});
    QCOMPARE(state->nextOffset(), std::optional<qint64>(1));
}

void AccountStateTest::nextOffsetKinds_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<std::optional<qint64>>("next");

    // A fraction is cut to its whole part, 61.7 to 61, and null means that no page follows. Text
    // is not converted, even when it reads as a number, so "60" fails like the boolean and the
    // object.
    QTest::newRow("fraction") << QByteArray(R"("nextOffset":61.7)") << false << std::optional<qint64>(61);
    QTest::newRow("null") << QByteArray(R"("nextOffset":null)") << false << std::optional<qint64>();
    QTest::newRow("text") << QByteArray(R"("nextOffset":"60")") << true << std::optional<qint64>();
    QTest::newRow("boolean") << QByteArray(R"("nextOffset":false)") << true << std::optional<qint64>();
    QTest::newRow("object") << QByteArray(R"("nextOffset":{})") << true << std::optional<qint64>();
}

void AccountStateTest::nextOffsetKinds()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, fails);
    QFETCH(std::optional<qint64>, next);

    // Signing in leaves an offset of 30 behind. The failing rows expect no offset at all, so they
    // also show that the old one is not kept beside the new list.
    auto state = signedIn(30, R"("nextOffset":30)");
    m_server->enqueue(profile());
    m_server->enqueue(registrations(200, 2, tail));
    state->act(Action::Refresh);
    QTRY_VERIFY(!state->busy());
    // The list is replaced before the offset is read, whatever the offset is.
    QCOMPARE(titles(*state), (QStringList{u"Гонка 200"_s, u"Гонка 201"_s}));
    QCOMPARE(state->nextOffset(), next);
    QCOMPARE(state->errorMessage(), fails ? generic : QString());
    QVERIFY(state->signedIn());
}

void AccountStateTest::failedNextPageKeepsRowsAndRetryStartsAfresh()
{
    auto state = signedIn(30, R"("nextOffset":30)");
    m_server->enqueue(profile());
    m_server->enqueue(Reply::json(503, R"({"message":"Сервис на обслуживании"})"));
    state->act(Action::LoadMore);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->errorMessage(), u"Сервис на обслуживании"_s);
    QVERIFY(state->nextPageFailed()); // shown beside the button, not at the top
    QCOMPARE(state->registrations().size(), size_t(30));
    // The offset must survive the failure, since the next LoadMore builds its query from it;
    // losing it would end the paging at row 30.
    QCOMPARE(state->nextOffset(), std::optional<qint64>(30));
    QVERIFY(!state->showsEmptyText());

    // The same page once more…
    m_server->enqueue(profile());
    m_server->enqueue(Reply::json(503, R"({"message":"Сервис на обслуживании"})"));
    state->act(Action::LoadMore);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(m_server->requests().at(5).rawQuery, "limit=30&offset=30");
    // …while the error panel's retry starts from the first page.
    m_server->enqueue(profile());
    m_server->enqueue(registrations(0, 0));
    state->act(Action::Refresh);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(m_server->requests().at(7).rawQuery, "limit=30&offset=0");
    QVERIFY(!state->hasError());
    // An empty list shows its text only now that the refresh has succeeded and the 30 old rows are
    // gone.
    QVERIFY(state->showsEmptyText());
}

void AccountStateTest::heldSessionWithoutProfileRetriesTheProfile_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<Reply>("failure");
    // atStart chooses how the session comes to be held: read from the store during restore, or
    // received with a correct code. Either way the profile then fails to load.
    QTest::newRow("profile fails right after a correct code") << false << Reply::json(500, R"({"message":"boom"})");
    QTest::newRow("no connection at start") << true << Reply::reset();
    QTest::newRow("profile without user at start") << true << Reply::json(200, R"({"ok":true})");
}

void AccountStateTest::heldSessionWithoutProfileRetriesTheProfile()
{
    QFETCH(bool, atStart);
    QFETCH(Reply, failure);
    auto state = makeState();
    if (atStart) {
        m_storage.entries.insert(sessionKey, QString::fromLatin1(sessionId));
        m_server->enqueue(failure);
        state->restore();
        QTRY_VERIFY(state->ready());
    } else {
        state->restore();
        QTRY_VERIFY(state->ready());
        m_server->enqueue(ok());
        state->setEmailText(u"rider@example.com"_s);
        // submit() picks the action from the state: it sends the code here, verifies it further
        // down, and loads the profile once a session is held without one.
        state->submit();
        QTRY_VERIFY(state->codeSent() && !state->busy());
        state->setCodeText(u"654321"_s);
        m_server->enqueue(Reply::json(200, R"({"ok":true})", {{"Set-Cookie", "landing_session_id=" + sessionId}}));
        m_server->enqueue(failure);
        state->submit();
        QVERIFY(state->busy());
        QVERIFY(!state->profilePending()); // no flicker while the code is checked
        QTRY_VERIFY(!state->busy());
    }
    QVERIFY(state->hasError());
    QVERIFY(!state->signedIn());
    QVERIFY(state->profilePending());
    // 1 when the session came from the store, 3 after start, verify and the failed profile. The
    // later indexes are counted from here so that both ways share the checks.
    const qsizetype sent = m_server->requests().size();
    const QStringList storeOperations = m_storage.operations;

    // The main action loads the profile with the session held: no code is
    // posted again and no new session is opened.
    m_server->enqueue(profile());
    m_server->enqueue(registrations(0, 1));
    QVERIFY(state->submit());
    QVERIFY(state->profilePending()); // the page keeps saying what it does
    QTRY_VERIFY(!state->busy());
    QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
    QVERIFY(state->signedIn());
    QVERIFY(!state->profilePending());
    QCOMPARE(titles(*state), QStringList{u"Гонка 0"_s});
    QCOMPARE(m_server->requests().size(), sent + 2);
    QCOMPARE(m_server->requests().at(sent).path, "/api/account/me");
    QCOMPARE(m_server->requests().at(sent).header("Cookie"), "landing_session_id=" + sessionId);
    QCOMPARE(m_server->requests().at(sent + 1).path, "/api/app/account/registrations");
    // An unchanged log means that the retry neither read the session again nor wrote it again.
    QCOMPARE(m_storage.operations, storeOperations);
}

void AccountStateTest::profileWithoutUserKeepsTheOverview()
{
    auto state = signedIn(3);
    m_server->enqueue(Reply::json(200, R"({"ok":true})"));
    state->act(Action::Refresh);
    QTRY_VERIFY(!state->busy());
    // The same reply during restore leaves the form on screen. Here a profile is already loaded,
    // so the message appears over the old overview and the session stays stored.
    QCOMPARE(state->errorMessage(), u"Сессия истекла. Войдите заново."_s);
    QVERIFY(state->signedIn());
    QCOMPARE(state->title(), u"Анна Котова"_s);
    QCOMPARE(state->registrations().size(), size_t(3));
    QVERIFY(m_storage.entries.contains(sessionKey));
    // Two requests from signing in plus the profile. The registrations are not asked for once the
    // profile has come without a user.
    QCOMPARE(m_server->requests().size(), 3);
}

void AccountStateTest::rejectedSessionIsForgotten()
{
    auto state = signedIn(3);
    m_server->enqueue(Reply::json(401, R"({"ok":false})"));
    state->act(Action::Refresh);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->errorMessage(), u"Войдите в аккаунт заново."_s);
    QVERIFY(!m_storage.entries.contains(sessionKey));
    // The 401 must clear the API's own copy as well as the stored entry, or later requests would
    // go on sending the rejected cookie.
    QVERIFY(!m_api->hasSession());
}

void AccountStateTest::signOutReturnsToTheForm()
{
    auto state = signedIn(3, R"("nextOffset":3)");
    state->setEmailText(u"anna@example.com"_s);
    m_server->enqueue(ok());
    QVERIFY(state->act(Action::SignOut));
    QTRY_VERIFY(!state->busy());
    QVERIFY(!state->hasError());
    QVERIFY(!state->signedIn());
    QVERIFY(state->registrations().empty());
    QVERIFY(!state->codeSent());
    QCOMPARE(state->emailText(), u"anna@example.com"_s);
    QCOMPARE(m_server->requests().last().path, "/api/account/logout");
    // The logout request still carries the cookie, so the session may be dropped only after it has
    // been sent.
    QCOMPARE(m_server->requests().last().header("Cookie"), "landing_session_id=" + sessionId);
    QVERIFY(!m_storage.entries.contains(sessionKey));
    QVERIFY(!m_api->hasSession());
}

void AccountStateTest::failedSignOutKeepsEverything()
{
    auto state = signedIn(3, R"("nextOffset":3)");
    QSignalSpy listChanges(state.get(), &AccountPageState::registrationsChanged);
    m_server->enqueue(Reply::json(500, R"({"ok":false})"));
    state->act(Action::SignOut);
    QTRY_VERIFY(!state->busy());
    // Zero signals show that the rows were never cleared and put back, which comparing the final
    // list alone would miss.
    QCOMPARE(listChanges.size(), 0);
    // The reply has no message member, so the text is built from the status code.
    QCOMPARE(state->errorMessage(), u"Не удалось загрузить данные (500)."_s);
    QVERIFY(state->signedIn());
    QCOMPARE(state->registrations().size(), size_t(3));
    QCOMPARE(state->nextOffset(), std::optional<qint64>(3));
    QCOMPARE(m_storage.entries.value(sessionKey), QString::fromLatin1(sessionId));
    // Entry and session both remain, so signing out can be tried again with the same cookie.
    QVERIFY(m_api->hasSession());
}

void AccountStateTest::repliesAfterDisposalChangeNothing_data()
{
    QTest::addColumn<int>("stage"); // 0 restore, 1 sending the code, 2 verifying, 3 refresh
    QTest::newRow("restore") << 0;
    QTest::newRow("code request") << 1;
    QTest::newRow("verification") << 2;
    QTest::newRow("refresh") << 3;
}

void AccountStateTest::repliesAfterDisposalChangeNothing()
{
    QFETCH(int, stage);
    std::unique_ptr<AccountPageState> state;
    if (stage == 3) {
        state = signedIn(1);
    } else {
        state = makeState();
        if (stage == 2) {
            m_server->enqueue(ok());
            state->setEmailText(u"rider@example.com"_s);
            state->act(Action::SendCode);
            QTRY_VERIFY(state->codeSent() && !state->busy());
        }
    }
    // 2 for the refresh, which signs in first, 1 for the verification, which needs a sent code,
    // and 0 for the other two.
    const qsizetype before = m_server->requests().size();
    if (stage == 0)
        m_storage.entries.insert(sessionKey, QString::fromLatin1(sessionId));
    if (stage == 2)
        m_server->enqueue(Reply::json(200, R"({"ok":true})", {{"Set-Cookie", "landing_session_id=" + sessionId + "; Path=/"}}));
    // Good replies are queued in all four rows, so a chain that wrongly went on after the screen
    // was gone would be answered and show up as extra requests.
    m_server->enqueue(profile());
    m_server->enqueue(registrations(0, 1));

    QPointer<AccountPageState> watched(state.get());
    switch (stage) {
    case 0:
        state->restore();
        break;
    case 1:
        state->setEmailText(u"rider@example.com"_s);
        state->act(Action::SendCode);
        break;
    case 2:
        state->setCodeText(u"123456"_s);
        state->act(Action::Verify);
        break;
    default:
        state->act(Action::Refresh);
        break;
    }
    // The screen goes away before anything has come back: the first request (or
    // the secure store's answer) arrives for a screen that is no longer there.
    state.reset();
    QVERIFY(!watched);
    // Restore has to hear from the secure store before it can send anything, and by then the state
    // is gone, so no request follows. The other three have already started theirs inside act().
    const qsizetype sent = stage == 0 ? 0 : 1;
    QTRY_COMPARE(m_server->requests().size(), before + sent);
    // Whatever comes back leads nowhere: no further request.
    QTest::qWait(500);
    // For restore the wait above passes at once, as nothing is expected. The pause before this
    // line is what gives a stray request time to appear.
    QCOMPARE(m_server->requests().size(), before + sent);
}

// Runs without a GUI application: the controller is tested here with no window or QML.
QTEST_GUILESS_MAIN(AccountStateTest)

#include "tst_account_state.moc"
