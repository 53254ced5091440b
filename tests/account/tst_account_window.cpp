// The account section in the real window against the demo service: sign-in with
// the code from the service's console (Enter in both fields), paging, a
// registration's race page, the racer page and site buttons, sign-out, and a
// second start of the app that is signed in again from the real keyring; with
// screenshots of the form's four states and the overview in both themes and
// both layouts.
#include "AccountContent.h"
#include "AccountPageState.h"
#include "AppWindowHarness.h"
#include "DemoServiceProcess.h"
#include "KeychainSecureStorage.h"
#include "PlatformServices.h"
#include "ScriptedServer.h"
#include "SecureSessionStore.h"
#include "Settle.h"

#include <QQmlProperty>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using kestrowan::AccountPageState;
using kestrowan::KeychainSecureStorage;
using kestrowan::SecureSessionStore;
using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::DemoServiceProcess;
using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;
using kestrowan::testing::settle;
using namespace Qt::StringLiterals;
using Action = AccountPageState::Action;

namespace {

constexpr int loadLimit = 20000;
const QString sessionKey = QString::fromLatin1(SecureSessionStore::entryKey);

bool hasKeyring()
{
    return !qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING");
}

QQuickItem *accountPage(AppWindowHarness &app)
{
    return app.find(u"AccountPage"_s);
}

AccountPageState *accountState(AppWindowHarness &app)
{
    QQuickItem *page = accountPage(app);
    return page ? page->findChild<AccountPageState *>() : nullptr;
}

// Opens the account section through the side panel or the bottom bar.
void openAccount(AppWindowHarness &app)
{
    QQuickItem *entry = app.findVisible(u"sectionEntry4"_s);
    if (!entry)
        entry = app.findVisible(u"destination4"_s);
    QVERIFY(entry);
    app.click(entry);
    QTRY_VERIFY(accountState(app));
}

// Scrolls the account page until the shown item of this name is in sight, and
// clicks it; false when the page shows no such item.
bool clickInView(AppWindowHarness &app, const QString &name)
{
    QQuickItem *item = nullptr;
    for (QQuickItem *candidate : app.findAll(name, accountPage(app))) {
        if (candidate->isVisible())
            item = candidate;
    }
    auto *scroller = qobject_cast<QQuickItem *>(app.find(u"accountScroller"_s));
    if (!item || !scroller)
        return false;
    auto *content = scroller->property("contentItem").value<QQuickItem *>();
    const qreal top = item->mapToItem(content, QPointF()).y();
    const qreal room = scroller->property("contentHeight").toReal() - scroller->height();
    scroller->setProperty("contentY", qBound(0.0, top - 40, std::max(0.0, room)));
    AppWindowHarness::settle(100);
    app.click(item);
    return true;
}

// Whether the shown item of this name lies wholly inside the page's viewport.
bool inView(AppWindowHarness &app, const QString &name)
{
    QQuickItem *item = app.findVisible(name, accountPage(app));
    auto *scroller = qobject_cast<QQuickItem *>(app.find(u"accountScroller"_s));
    if (!item || !scroller)
        return false;
    const QRectF box = item->mapRectToItem(scroller, QRectF(0, 0, item->width(), item->height()));
    return box.top() >= 0 && box.bottom() <= scroller->height();
}

// The shown item of this name, scrolled into sight first as a reader would
// (at a large zoom the page is taller than the window); nullptr when none is.
QQuickItem *inSight(AppWindowHarness &app, const QString &name)
{
    for (QQuickItem *item : app.findAll(name, accountPage(app))) {
        if (item->isVisible() && app.scrollIntoSight(item))
            return item;
    }
    return nullptr;
}

QString textOf(AppWindowHarness &app, const QString &name)
{
    QQuickItem *item = inSight(app, name);
    return item ? item->property("text").toString() : u"(not shown)"_s;
}

} // namespace

class AccountWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void signInPageAndSignOut();
    void secondStartIsSignedInFromTheKeyring();
    void userWithoutNameEmailOrRacer();
    void screenshots_data();
    void screenshots();
    void pendingProfileAndFailedNextPage_data();
    void pendingProfileAndFailedNextPage();

private:
    // Signs in through the form with the keyboard; returns with the overview shown.
    void signIn(AppWindowHarness &app, const QString &typed);
    // The real keyring when the test session has one.
    void useKeyring();

    std::unique_ptr<DemoServiceProcess> m_service;
};

void AccountWindowTest::initTestCase()
{
    m_service = std::make_unique<DemoServiceProcess>();
    QVERIFY2(!m_service->baseUrl().isEmpty(), qPrintable(m_service->console()));
}

void AccountWindowTest::cleanup()
{
    if (hasKeyring())
        QVERIFY(settle(KeychainSecureStorage().remove(sessionKey)).value);
}

void AccountWindowTest::useKeyring()
{
    if (hasKeyring())
        kestrowan::platform::registerSecureStorage(std::make_unique<KeychainSecureStorage>());
}

void AccountWindowTest::signIn(AppWindowHarness &app, const QString &typed)
{
    AccountPageState *state = accountState(app);
    QVERIFY(state);
    QTRY_VERIFY_WITH_TIMEOUT(state->ready(), loadLimit);
    QVERIFY(!state->signedIn());
    QQuickItem *email = app.findVisible(u"emailField"_s);
    QVERIFY(email);
    app.click(email);
    QVERIFY(email->hasActiveFocus());
    app.type(typed);
    app.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(state->codeSent() && !state->busy(), loadLimit);
    QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
    const QString address = typed.trimmed().toLower();
    QCOMPARE(textOf(app, u"sentToLine"_s), u"Код отправлен на "_s + address + u". Он действует 10 минут."_s);
    // The code field has the keyboard at once.
    QQuickItem *code = app.findVisible(u"codeField"_s);
    QVERIFY(code);
    QTRY_VERIFY(code->hasActiveFocus());
    QVERIFY(!email->isEnabled());

    const QRegularExpression codeLine(QRegularExpression::escape(address) + u"\\D*(\\d{6})"_s);
    QTRY_VERIFY(codeLine.match(m_service->console()).hasMatch());
    const QString sent = codeLine.match(m_service->console()).captured(1);
    app.type(sent);
    app.key(Qt::Key_Enter);
    QTRY_VERIFY_WITH_TIMEOUT(state->signedIn() && !state->busy(), loadLimit);
    QVERIFY2(!state->hasError(), qPrintable(state->errorMessage()));
    AppWindowHarness::settle(300);
}

void AccountWindowTest::signInPageAndSignOut()
{
    AppWindowHarness app(m_service->baseUrl());
    useKeyring();
    openAccount(app);
    AccountPageState *state = accountState(app);
    signIn(app, u" Rider@Example.com "_s);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(textOf(app, u"pageTitleText"_s), u"АЛЕКСЕЙ СМИРНОВ"_s);
    QCOMPARE(textOf(app, u"pageSubtitleText"_s), u"rider@example.com"_s);
    QCOMPARE(textOf(app, u"registrationsHeading"_s), u"МОИ ЗАЯВКИ"_s);
    QCOMPARE(state->registrationRows().size(), 30);
    QVERIFY(app.find(u"registrationRow_29"_s));
    QVERIFY(!app.findVisible(u"noRegistrations"_s));

    // The next page is appended below the first.
    const QString firstTitle = state->registrationRows().first().toMap().value(u"title"_s).toString();
    QVERIFY(clickInView(app, u"loadMoreButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(state->registrationRows().size() > 30 && !state->busy(), loadLimit);
    QCOMPARE(state->registrationRows().first().toMap().value(u"title"_s).toString(), firstTitle);
    QVERIFY(app.find(u"registrationRow_30"_s));
    QVERIFY(!state->hasNextPage());
    QVERIFY(!app.findVisible(u"loadMoreButton"_s));
    // The demo rider's registrations show every status line there is.
    QSet<QString> statuses;
    for (const kestrowan::Json &registration : state->registrations())
        statuses << kestrowan::registrationStatus(registration);
    const QString accepted = u"Заявка принята · оплата: "_s;
    QCOMPARE(statuses, (QSet<QString>{u"Отменена"_s, u"Оплачена"_s, u"Импортирована организатором"_s, u"Слот зачтён"_s,
                                      accepted + u"ожидается"_s, accepted + u"не оплачена"_s, accepted + u"оплачена"_s,
                                      accepted + u"уточняется"_s}));

    // A registration opens its race; back returns to the account unchanged.
    QVERIFY(clickInView(app, u"registrationRow_0"_s));
    QTRY_COMPARE(app.depth(), 2);
    QCOMPARE(app.findVisible(u"detailTitle"_s)->property("text").toString(), u"Гонка"_s);
    QTRY_VERIFY_WITH_TIMEOUT(app.findVisible(u"RaceDetail"_s), loadLimit);
    // The push has finished moving the page into place before back is pressed.
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    AppWindowHarness::settle(300);
    app.click(app.findVisible(u"backButton"_s));
    QTRY_COMPARE(app.depth(), 1);
    // The account page is back in place before its buttons are clicked.
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    QVERIFY(state->registrationRows().size() > 30);

    // The user's own racer page, when the program has one; the site's settings
    // in the browser.
    const QVariantMap profile = state->profileDestinationVariant();
    QCOMPARE(profile.value(u"screen"_s).toString(), u"racer"_s);
    QCOMPARE(profile.value(u"title"_s).toString(), u"Мой профиль"_s);
    QCOMPARE(profile.value(u"id"_s).toString(), u"1"_s);
    QVERIFY(clickInView(app, u"profileButton"_s));
    if (profile.value(u"url"_s).toUrl().isEmpty()) {
        AppWindowHarness::settle(200);
        QCOMPARE(app.depth(), 1);
    } else {
        QTRY_COMPARE(app.depth(), 2);
        QCOMPARE(app.findVisible(u"detailTitle"_s)->property("text").toString(), u"Мой профиль"_s);
        QTRY_VERIFY(!app.navigation()->property("busy").toBool());
        AppWindowHarness::settle(300);
        app.click(app.findVisible(u"backButton"_s));
        QTRY_COMPARE(app.depth(), 1);
        QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    }
    QVERIFY(clickInView(app, u"settingsButton"_s));
    QTRY_COMPARE(app.platform().urlOpener->opened.size(), 1);
    QCOMPARE(app.platform().urlOpener->opened.first().path(), u"/account"_s);

    // Sign-out: the form's first step with the address still in its field.
    QVERIFY(clickInView(app, u"signOutButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!state->signedIn() && !state->busy(), loadLimit);
    QVERIFY(!state->hasError());
    QQuickItem *email = app.findVisible(u"emailField"_s);
    QVERIFY(email);
    QVERIFY(email->isEnabled());
    QCOMPARE(email->property("text").toString(), u" Rider@Example.com "_s);
    QVERIFY(!app.findVisible(u"codeField"_s));
    QCOMPARE(textOf(app, u"mainButton"_s), u"ПОЛУЧИТЬ КОД"_s);
    if (hasKeyring())
        QCOMPARE(*settle(KeychainSecureStorage().read(sessionKey)).value, std::nullopt);
    else
        QVERIFY(app.platform().secureStorage->entries.isEmpty());
}

void AccountWindowTest::secondStartIsSignedInFromTheKeyring()
{
    if (!hasKeyring())
        QSKIP("needs a throw-away keyring: run under tests/support/with-keyring");
    {
        AppWindowHarness firstStart(m_service->baseUrl());
        useKeyring();
        openAccount(firstStart);
        signIn(firstStart, u"rider@example.com"_s);
        if (QTest::currentTestFailed())
            return;
    }
    AppWindowHarness secondStart(m_service->baseUrl());
    useKeyring();
    // Nothing is read from the keyring before the section is opened.
    QVERIFY(!accountState(secondStart));
    openAccount(secondStart);
    AccountPageState *state = accountState(secondStart);
    QVERIFY(state);
    QTRY_VERIFY_WITH_TIMEOUT(state->ready(), loadLimit);
    QVERIFY2(state->signedIn(), qPrintable(state->errorMessage()));
    QCOMPARE(state->registrationRows().size(), 30);
    QVERIFY(secondStart.findVisible(u"signOutButton"_s));
    QVERIFY(!secondStart.findVisible(u"emailField"_s));
}

void AccountWindowTest::userWithoutNameEmailOrRacer()
{
    AppWindowHarness app(m_service->baseUrl());
    openAccount(app);
    signIn(app, u"anon@example.com"_s);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(textOf(app, u"pageTitleText"_s), u"МОЙ АККАУНТ"_s);
    QCOMPARE(textOf(app, u"pageSubtitleText"_s), u"KESTROWAN ID"_s);
    QVERIFY(!app.findVisible(u"profileButton"_s));
    QVERIFY(app.findVisible(u"settingsButton"_s));
    QVERIFY(app.findVisible(u"noRegistrations"_s));
    QVERIFY(!app.findVisible(u"loadMoreButton"_s));
}

void AccountWindowTest::screenshots_data()
{
    AppWindowHarness::addLookRows();
}

void AccountWindowTest::screenshots()
{
    const QString suffix = QString::fromLatin1(QTest::currentDataTag());
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(app.applyLook());
    openAccount(app);
    AccountPageState *state = accountState(app);
    QVERIFY(state);
    QTRY_VERIFY_WITH_TIMEOUT(state->ready(), loadLimit);

    // A bad address first, so that the address step shows its error line.
    state->setEmailText(u"rider@example"_s);
    state->act(Action::SendCode);
    QTRY_VERIFY(!state->busy());
    AppWindowHarness::settle(200);
    QCOMPARE(textOf(app, u"formError"_s), u"Введите корректный адрес почты."_s);
    app.screenshot(u"account-address-"_s + suffix);

    // The waiting states are drawn before the event loop can bring the reply.
    state->setEmailText(u"rider@example.com"_s);
    state->act(Action::SendCode);
    QVERIFY(state->busy());
    app.screenshot(u"account-sending-"_s + suffix);
    QTRY_VERIFY_WITH_TIMEOUT(state->codeSent() && !state->busy(), loadLimit);
    AppWindowHarness::settle(200);
    QCOMPARE(textOf(app, u"mainButton"_s), u"ВОЙТИ"_s);
    app.screenshot(u"account-code-"_s + suffix);

    state->setCodeText(u"123456"_s);
    state->act(Action::Verify);
    QCOMPARE(textOf(app, u"mainButton"_s), u"ПОДОЖДИТЕ…"_s);
    app.screenshot(u"account-verifying-"_s + suffix);
    QTRY_VERIFY_WITH_TIMEOUT(state->signedIn() && !state->busy(), loadLimit);
    AppWindowHarness::settle(300);
    app.screenshot(u"account-overview-"_s + suffix);

    // A refresh under way: the thin progress bar, the action buttons disabled.
    // The bar shows under the heading of the registrations, which is brought
    // into sight first (at a large zoom the buttons above it fill the window).
    QVERIFY(inSight(app, u"registrationsHeading"_s));
    QVERIFY(state->act(Action::Refresh));
    QQuickItem *refresh = app.find(u"refreshButton"_s, accountPage(app));
    QVERIFY(refresh && refresh->isVisible() && !refresh->isEnabled());
    QQuickItem *profile = app.find(u"profileButton"_s, accountPage(app));
    QVERIFY(profile && profile->isVisible() && profile->isEnabled());
    // Drawing the window lays the column out again with the bar in it, so
    // the bar is looked for where it is drawn, in the same turn of the loop.
    app.screenshot(u"account-refreshing-"_s + suffix);
    QVERIFY(state->busy());
    QVERIFY(app.findVisible(u"busyBar"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!state->busy(), loadLimit);
}

void AccountWindowTest::pendingProfileAndFailedNextPage_data()
{
    AppWindowHarness::addLookRows();
}

// Against a scripted service: a held session whose profile does not load, and a
// next page of registrations that fails below a long list.
void AccountWindowTest::pendingProfileAndFailedNextPage()
{
    const QString suffix = QString::fromLatin1(QTest::currentDataTag());
    ScriptedServer server;
    AppWindowHarness app(server.url().toString());
    QVERIFY(app.applyLook());
    app.platform().secureStorage->entries.insert(sessionKey, u"0123456789abcdef"_s.repeated(4));

    QByteArray rows;
    for (int i = 0; i < 30; ++i)
        rows += QByteArray(i ? "," : "") + R"({"eventTitle":"Гонка )" + QByteArray::number(i) + R"(","eventId":1,"paymentConfirmed":true})";
    const Reply profile = Reply::json(200, R"({"user":{"first_name":"Анна","email":"anna@example.com"}})");
    server.enqueue(Reply::json(503, R"({"message":"Сервис на обслуживании."})"));
    server.enqueue(profile);
    server.enqueue(Reply::json(200, R"({"registrations":[)" + rows + R"(],"nextOffset":30})"));
    server.enqueue(profile);
    server.enqueue(Reply::json(503, R"({"message":"Сервис на обслуживании."})"));

    openAccount(app);
    AccountPageState *state = accountState(app);
    QTRY_VERIFY_WITH_TIMEOUT(state->ready(), loadLimit);
    AppWindowHarness::settle(200);
    QVERIFY(state->profilePending());
    QVERIFY(inSight(app, u"profilePendingLine"_s));
    QCOMPARE(textOf(app, u"mainButton"_s), u"ЗАГРУЗИТЬ ПРОФИЛЬ"_s);
    QCOMPARE(textOf(app, u"formError"_s), u"Сервис на обслуживании."_s);
    QVERIFY(!app.findVisible(u"emailField"_s));
    QVERIFY(!app.findVisible(u"codeField"_s));
    app.screenshot(u"account-profile-pending-"_s + suffix);

    QVERIFY(clickInView(app, u"mainButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(state->signedIn() && !state->busy(), loadLimit);
    QCOMPARE(server.requests().at(1).path, "/api/account/me");
    QTRY_VERIFY(app.find(u"registrationRow_29"_s));
    AppWindowHarness::settle(300); // the rows have taken their height

    QVERIFY(clickInView(app, u"loadMoreButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(state->hasError() && !state->busy(), loadLimit);
    AppWindowHarness::settle(300);
    QVERIFY(!app.findVisible(u"accountErrorPanel"_s));
    QVERIFY(app.findVisible(u"nextPageErrorPanel"_s));
    QVERIFY2(inView(app, u"nextPageErrorPanel"_s), "the failure of the next page is out of sight");
    app.screenshot(u"account-next-page-failed-"_s + suffix);
    // The button below it is in sight too, or at a large zoom, where the two do
    // not fit together, one scroll further.
    QVERIFY(inView(app, u"loadMoreButton"_s) || (suffix.startsWith(u"zoom"_s) && inSight(app, u"loadMoreButton"_s)));
}

QTEST_MAIN(AccountWindowTest)
#include "tst_account_window.moc"
