// RemoteView against a scripted service: one request at creation, reload from a
// failure, only the latest result counts, nothing of an earlier reply while
// reloading, and nothing after the view is gone.

#include "ApiException.h"
#include "KestrowanApi.h"
#include "RemoteView.h"
#include "ScreenRegistry.h"
#include "ScriptedServer.h"
#include "Settle.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kestrowan;
using namespace kestrowan::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Exercises RemoteView without QML, against a local scripted server and through an API object with
// short timeouts. The detail kind used by the tests is registered during static initialisation,
// before any of them runs; it turns an identifier into a request path and a reply into a map. Each
// test queues a reply, starts the view by calling componentComplete() itself and follows its
// status. To show that something did not happen, a test sends a probe request through the same API
// and looks again once that has ended.
[[maybe_unused]] const bool registered = registerDetailKind(
    u"remoteTest"_s,
    {[](const QString &id) { return u"/api/things/"_s + id; },
     [](const Json &reply, const QString &id) {
         // The id comes from the request, not from the reply. A reply without a title still gives
         // a map, with the dash that text() puts in for the missing value.
         return QVariant(QVariantMap{{u"title"_s, text(field(reply, "title"))}, {u"id"_s, id}});
     }});

QString shownTitle(const RemoteView &view)
{
    return view.content().toMap().value(u"title"_s).toString();
}

} // namespace

class RemoteViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadsOnceAtCreation();
    void failureShowsItsMessageAndReloadRecovers();
    void replyThatIsNotAnObjectGivesAnEmptyObject();
    void onlyTheLatestResultCounts();
    void replyAfterClosingChangesNothing();

private:
    std::unique_ptr<RemoteView> makeView();

    // Members are destroyed in reverse order, so the API goes before the server, as in cleanup().
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<KestrowanApi> m_api;
};

void RemoteViewTest::init()
{
    m_server = std::make_unique<ScriptedServer>();
    // The server must exist first, as its URL is needed here. The 400 ms limits let a silent reply
    // end in a failure quickly.
    m_api = std::make_unique<KestrowanApi>(m_server->url().toString(),
                                           KestrowanApi::TestSetup{Timeouts{400ms, 400ms}, nullptr});
}

void RemoteViewTest::cleanup()
{
    m_api.reset();
    m_server.reset();
}

std::unique_ptr<RemoteView> RemoteViewTest::makeView()
{
    // The view gets a plain pointer to the API, so it must not outlive the test.
    // componentComplete() is left to the caller, who can queue a reply before the request goes
    // out.
    auto view = std::make_unique<RemoteView>();
    view->setApi(m_api.get());
    view->setKind(u"remoteTest"_s);
    view->setIdentifier(u"42"_s);
    return view;
}

void RemoteViewTest::loadsOnceAtCreation()
{
    auto view = makeView();
    QCOMPARE(view->status(), RemoteView::Status::Loading);
    m_server->enqueue(Reply::json(200, R"({"title": "Гонка"})"));
    view->componentComplete();
    QTRY_COMPARE(view->status(), RemoteView::Status::Loaded);
    QCOMPARE(shownTitle(*view), u"Гонка"_s);
    QCOMPARE(view->content().toMap().value(u"id"_s).toString(), u"42"_s);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).method, "GET");
    QCOMPARE(m_server->requests().at(0).path, "/api/things/42");
    QVERIFY(!m_server->requests().at(0).hasQuery);

    // New inputs start nothing.
    view->setIdentifier(u"43"_s);
    // The probe is the second request. Had the new identifier started a load, the server would
    // have counted three.
    const auto probe = settle(m_api->get(u"/probe"_s));
    QVERIFY(probe.finished);
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(view->status(), RemoteView::Status::Loaded);
}

void RemoteViewTest::failureShowsItsMessageAndReloadRecovers()
{
    auto view = makeView();
    m_server->enqueue(Reply::json(422, R"({"message": "Гонка не найдена."})"));
    view->componentComplete();
    QTRY_COMPARE(view->status(), RemoteView::Status::Failed);
    QCOMPARE(view->errorMessage(), u"Гонка не найдена."_s);
    QVERIFY(view->content().isNull());

    m_server->enqueue(Reply::json(200, R"({"title": "Гонка"})"));
    view->reload();
    // While the retry runs only the progress shows: no panel to press again.
    QCOMPARE(view->status(), RemoteView::Status::Loading);
    // Checked before the event loop runs again, so reload() itself has to clear the message.
    QVERIFY(view->errorMessage().isEmpty());
    QTRY_COMPARE(view->status(), RemoteView::Status::Loaded);
    QCOMPARE(shownTitle(*view), u"Гонка"_s);

    // A reload of a shown page drops the shown content until the new reply.
    m_server->enqueue(Reply::silent());
    view->reload();
    QCOMPARE(view->status(), RemoteView::Status::Loading);
    QVERIFY(view->content().isNull());
    QTRY_COMPARE_WITH_TIMEOUT(view->status(), RemoteView::Status::Failed, 10000);
    // No reply came, so this text is the client's own, unlike the message taken from the 422 reply
    // above.
    QCOMPARE(view->errorMessage(), u"Сервер долго не отвечает. Проверьте соединение и повторите."_s);
}

void RemoteViewTest::replyThatIsNotAnObjectGivesAnEmptyObject()
{
    auto view = makeView();
    m_server->enqueue(Reply::json(200, R"([1, 2])"));
    view->componentComplete();
    QTRY_COMPARE(view->status(), RemoteView::Status::Loaded);
    // The array counts as a successful load with no fields, not as a failure, so the title falls
    // back to the dash.
    QCOMPARE(shownTitle(*view), u"—"_s);
}

void RemoteViewTest::onlyTheLatestResultCounts()
{
    auto view = makeView();
    QList<QString> shown;
    // Notes the title at each signal that finds the view loaded; a late result shown over the
    // newer one would add an entry.
    connect(view.get(), &RemoteView::stateChanged, this, [&] {
        if (view->status() == RemoteView::Status::Loaded)
            shown << shownTitle(*view);
    });
    // The first request stays unanswered until it times out, after the second
    // request's reply has been shown.
    m_server->enqueue(Reply::silent());
    view->componentComplete();
    // The server must have the first request before the next reply is queued, so that the silence
    // falls to that request and the title to the reload.
    QTRY_COMPARE(m_server->requests().size(), 1);
    m_server->enqueue(Reply::json(200, R"({"title": "новая"})"));
    view->reload();
    QTRY_COMPARE(view->status(), RemoteView::Status::Loaded);

    m_server->enqueue(Reply::silent());
    // The probe serves as a clock: it is silent too and started later under the same limits, so
    // when it has timed out, the view's first request has as well.
    const auto probe = settle(m_api->get(u"/probe"_s));
    QVERIFY(probe.errorAs<ApiException>());
    QCoreApplication::processEvents();
    QCOMPARE(view->status(), RemoteView::Status::Loaded);
    QCOMPARE(shown, QList<QString>{u"новая"_s});
}

void RemoteViewTest::replyAfterClosingChangesNothing()
{
    auto view = makeView();
    m_server->enqueue(Reply::silent());
    view->componentComplete();
    QTRY_COMPARE(m_server->requests().size(), 1);
    // The view is destroyed while its request is still waiting at the server.
    view.reset();

    // The view's request ends after the view is gone; the sanitizers catch any touch.
    m_server->enqueue(Reply::silent());
    const auto probe = settle(m_api->get(u"/probe"_s));
    QVERIFY(probe.errorAs<ApiException>());
    QCoreApplication::processEvents();
}

// RemoteView needs no window here, so a core application is enough.
QTEST_GUILESS_MAIN(RemoteViewTest)
#include "tst_remote_view.moc"
