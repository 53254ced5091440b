// ContentList against a scripted service: the query it sends, paging from the
// reply, the list format check, failures of a next page, overlapping searches and
// replies that arrive after the list is gone.

#include "ApiException.h"
#include "ContentList.h"
#include "KestrowanApi.h"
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

// Only the title is filled in; the row's other fields keep their defaults. An element with no
// readable title is expected to show as "—", which emptyPageShowsTheEmptyText relies on.
Row titledRow(const Json &item)
{
    Row row;
    row.title = text(field(item, "title"));
    return row;
}

// A reader that insists on its own shape, like the racer catalogue's.
JsonList checkedRows(const Json &reply)
{
    // The check has to come before records(), so that a reply of another shape becomes an
    // exception and not an empty list. rejectedReaderKeepsRowsAndOffset compares this message word
    // for word.
    if (!field(reply, "rows").is_array())
        throw ApiException(u"Каталог пришёл в неизвестном виде."_s);
    return records(field(reply, "rows"));
}

// Runs during static initialisation, so both kinds are registered before any test calls
// makeList(). The empty second member of "listTest" means it has no reader of its own, which
// leaves the list to find its rows under the items key. Because of &&, the second kind is
// registered only if the first call returns true.
[[maybe_unused]] const bool registered = registerRowKind(u"listTest"_s, {titledRow, {}})
                                         && registerRowKind(u"listTestChecked"_s, {titledRow, checkedRows});

// Builds a reply body with one object per title. When pageObject is empty the "page" key is left
// out altogether, and the list is then expected to offer no next page.
QByteArray page(const QStringList &titles, const QByteArray &pageObject = {})
{
    // Starting from an explicit array makes an empty title list serialise as [] and not null; a
    // null list is refused as a format error, as the "null" data row shows.
    Json items = Json::array();
    for (const QString &title : titles)
        items.push_back({{"title", title.toStdString()}});
    Json reply = {{"items", items}};
    if (!pageObject.isEmpty())
        reply["page"] = Json::parse(pageObject.toStdString());
    return QByteArray::fromStdString(reply.dump());
}

// Numbers run on from one page to the next: numbered(0, 30) ends at "Item 29" and numbered(30, 2)
// gives "Item 30" and "Item 31", so together they equal numbered(0, 32).
QStringList numbered(int from, int count)
{
    QStringList titles;
    for (int i = from; i < from + count; ++i)
        titles << u"Item %1"_s.arg(i);
    return titles;
}

QStringList titles(const ContentList &list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.row(i).title;
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and again
// for every data row. No queued reply or recorded request therefore carries over from one test to
// the next.
class ContentListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pagesInQueryOrderFromTheReplysOffset();
    void searchTextIsTrimmedAndBlankIsNotSent();
    void listWithoutSearchKeyIgnoresSearchText();
    void rejectsAReplyWithoutAList_data();
    void rejectsAReplyWithoutAList();
    void emptyPageShowsTheEmptyText();
    void failedNextPageKeepsRowsAndRetriesTheSameOffset();
    void failedFreshLoadRetriesAfresh();
    void nextPagesContinueTheShownSearch();
    void rejectedReaderKeepsRowsAndOffset();
    void laterSearchWinsWhenBothRepliesArrive();
    void laterSearchWinsWhenTheEarlierReplyComesLast();
    void replyAfterClosingChangesNothing();

private:
    std::unique_ptr<ContentList> makeList(const QString &kind = u"listTest"_s);
    bool waitIdle(ContentList &list);

    // Declared before m_api so that default destruction, which goes in reverse order, also ends
    // the client before the server it talks to.
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<KestrowanApi> m_api;
};

void ContentListTest::init()
{
    m_server = std::make_unique<ScriptedServer>();
    // The client needs the server's address, so the server is created first. The 400 ms time-outs
    // let a request that meets a silent reply fail quickly, far inside the 10 seconds waitIdle()
    // allows.
    m_api = std::make_unique<KestrowanApi>(m_server->url().toString(),
                                           KestrowanApi::TestSetup{Timeouts{400ms, 400ms}, nullptr});
}

void ContentListTest::cleanup()
{
    m_api.reset();
    m_server.reset();
}

// Returns a configured list that has not sent anything yet. A test can still set the query, search
// key and text, and queue replies, before componentComplete() starts the first load.
std::unique_ptr<ContentList> ContentListTest::makeList(const QString &kind)
{
    auto list = std::make_unique<ContentList>();
    // The list gets a plain pointer to the client. Each test holds its list in a local variable,
    // so the list is gone before cleanup() destroys the client.
    list->setApi(m_api.get());
    list->setPath(u"/api/app/things"_s);
    list->setItemsKey(u"items"_s);
    list->setRowKind(kind);
    return list;
}

// Runs the event loop until the list stops loading, and returns false if that takes over 10
// seconds. This works straight after load() only because loading begins inside that call;
// otherwise the wait would end at once on the old state.
bool ContentListTest::waitIdle(ContentList &list)
{
    return QTest::qWaitFor([&list] { return !list.loading(); }, 10000);
}

void ContentListTest::pagesInQueryOrderFromTheReplysOffset()
{
    auto list = makeList();
    // A fixed "limit" is overwritten in its own place; the search key is last.
    list->setQuery(QueryMap{{u"period"_s, u"past"_s}, {u"limit"_s, u"5"_s}, {u"category"_s, u"road"_s}});
    list->setSearchKey(u"search"_s);
    list->setSearchText(u"Ivan"_s);
    // Both replies are queued up front and are used in the order the requests arrive, the first by
    // componentComplete() and the second by load(true).
    m_server->enqueue(Reply::json(200, page(numbered(0, 30), R"({"hasMore": true, "nextOffset": 30})")));
    m_server->enqueue(Reply::json(200, page(numbered(30, 2), R"({"hasMore": false})")));

    // The list counts as loading even before it is complete, so the central progress shows from
    // the start and not a flash of the empty text.
    QVERIFY(list->loading());
    QVERIFY(list->showsCentralProgress());
    list->componentComplete();
    QVERIFY(waitIdle(*list));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).path, "/api/app/things");
    // The caller's limit of 5 has become 30 but stays second, between period and category; offset
    // and then the search are added after the caller's own keys.
    QCOMPARE(m_server->requests().at(0).rawQuery, "period=past&limit=30&category=road&offset=0&search=Ivan");
    QCOMPARE(list->count(), 30);
    QCOMPARE(list->nextOffset(), std::optional<qint64>(30));
    QVERIFY(list->showsLoadMore());
    QVERIFY(!list->showsEmptyText());

    // The spies are attached after the first page, so they count only what the second one does.
    // One insertion and no reset mean that the new rows were appended and the existing ones left
    // in place.
    QSignalSpy inserted(list.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
    list->load(true);
    QVERIFY(list->showsBottomProgress());
    QVERIFY(!list->showsLoadMore());
    QVERIFY(waitIdle(*list));
    QCOMPARE(m_server->requests().at(1).rawQuery, "period=past&limit=30&category=road&offset=30&search=Ivan");
    QCOMPARE(titles(*list), numbered(0, 32));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(reset.size(), 0);
    QVERIFY(!list->hasNextPage());
    QVERIFY(!list->showsLoadMore());
}

void ContentListTest::searchTextIsTrimmedAndBlankIsNotSent()
{
    auto list = makeList();
    list->setSearchKey(u"search"_s);
    // Trimming leaves nothing of this text, so the search key is dropped from the query and not
    // sent with an empty value.
    list->setSearchText(u"  \t "_s);
    m_server->enqueue(Reply::json(200, page({})));
    list->componentComplete();
    QVERIFY(waitIdle(*list));
    QCOMPARE(m_server->requests().at(0).rawQuery, "limit=30&offset=0");

    // The field's text is read at every load.
    list->setSearchText(u"  Anna Smirnova \n"_s);
    m_server->enqueue(Reply::json(200, page({u"Anna Smirnova"_s})));
    list->load(false);
    QVERIFY(waitIdle(*list));
    // The outer blanks and the line break are gone, while the inner space is kept and encoded as a
    // plus sign.
    QCOMPARE(m_server->requests().at(1).rawQuery, "limit=30&offset=0&search=Anna+Smirnova");
}

void ContentListTest::listWithoutSearchKeyIgnoresSearchText()
{
    auto list = makeList();
    QVERIFY(!list->searchable());
    list->setSearchText(u"Anna"_s);
    m_server->enqueue(Reply::json(200, page({u"x"_s})));
    list->componentComplete();
    QVERIFY(waitIdle(*list));
    QCOMPARE(m_server->requests().at(0).rawQuery, "limit=30&offset=0");
}

// Each row is a whole reply body in which "items" is an object, absent, null or a string that
// merely looks like a list.
void ContentListTest::rejectsAReplyWithoutAList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("object") << QByteArray(R"({"items": {"title": "x"}, "page": {"hasMore": true, "nextOffset": 30}})");
    QTest::newRow("missing") << QByteArray(R"({"events": []})");
    QTest::newRow("null") << QByteArray(R"({"items": null})");
    QTest::newRow("text") << QByteArray(R"({"items": "[]"})");
}

void ContentListTest::rejectsAReplyWithoutAList()
{
    QFETCH(QByteArray, body);
    auto list = makeList();
    m_server->enqueue(Reply::json(200, body));
    list->componentComplete();
    QVERIFY(waitIdle(*list));
    QVERIFY(list->hasError());
    QCOMPARE(list->errorMessage(), u"Сервер вернул неподдерживаемый формат списка."_s);
    QCOMPARE(list->count(), 0);
    // The "object" row matters here: its page part promises more from offset 30, yet a refused
    // reply must not change the paging.
    QVERIFY(!list->hasNextPage());
    // With no rows and an error, only the error may show; the empty text would claim that the
    // service had answered with nothing.
    QVERIFY(!list->showsEmptyText());
}

void ContentListTest::emptyPageShowsTheEmptyText()
{
    auto list = makeList();
    // Elements that are not objects still become (empty) rows.
    m_server->enqueue(Reply::json(200, R"({"items": []})"));
    list->componentComplete();
    QVERIFY(waitIdle(*list));
    QVERIFY(!list->hasError());
    QVERIFY(list->showsEmptyText());

    m_server->enqueue(Reply::json(200, R"({"items": [5, null, {"title": "x"}]})"));
    list->load(false);
    QVERIFY(waitIdle(*list));
    // The number and the null each keep their place as a dash, so three elements give three rows
    // and none is silently dropped.
    QCOMPARE(titles(*list), (QStringList{u"—"_s, u"—"_s, u"x"_s}));
    QVERIFY(!list->showsEmptyText());
}

void ContentListTest::failedNextPageKeepsRowsAndRetriesTheSameOffset()
{
    auto list = makeList();
    m_server->enqueue(Reply::json(200, page(numbered(0, 30), R"({"hasMore": true, "nextOffset": 30})")));
    list->componentComplete();
    QVERIFY(waitIdle(*list));

    m_server->enqueue(Reply::json(500, R"({"message": "Внутренняя ошибка сервиса."})"));
    list->load(true);
    QVERIFY(waitIdle(*list));
    QVERIFY(list->hasError());
    QCOMPARE(list->errorMessage(), u"Внутренняя ошибка сервиса."_s);
    QCOMPARE(titles(*list), numbered(0, 30));
    // The failed page leaves the offset at 30, so the user can still ask for it while the error is
    // shown.
    QVERIFY(list->showsLoadMore());

    m_server->enqueue(Reply::json(200, page(numbered(30, 1))));
    // retry() repeats the kind of load that failed. Here that was a next page, so it asks for
    // offset 30 again and appends, giving 31 rows; a fresh load would have started again from
    // offset 0.
    list->retry();
    QVERIFY(!list->hasError()); // the panel goes as the retry starts
    QVERIFY(waitIdle(*list));
    QCOMPARE(m_server->requests().size(), 3);
    QCOMPARE(m_server->requests().at(1).rawQuery, "limit=30&offset=30");
    QCOMPARE(m_server->requests().at(2).rawQuery, "limit=30&offset=30");
    QCOMPARE(titles(*list), numbered(0, 31));
    QVERIFY(!list->hasError());
}

void ContentListTest::failedFreshLoadRetriesAfresh()
{
    auto list = makeList();
    m_server->enqueue(Reply::json(200, page(numbered(0, 30), R"({"hasMore": true, "nextOffset": 30})")));
    list->componentComplete();
    QVERIFY(waitIdle(*list));

    // A refresh clears the rows at once; when it fails there are none to keep.
    m_server->enqueue(Reply::silent());
    list->load(false);
    QCOMPARE(list->count(), 0);
    QVERIFY(list->showsCentralProgress());
    QVERIFY(waitIdle(*list));
    QVERIFY(list->hasError());
    QCOMPARE(list->count(), 0);
    // The earlier offset of 30 is discarded along with the rows; otherwise the list could offer a
    // second page with no first page above it.
    QVERIFY(!list->showsLoadMore());

    m_server->enqueue(Reply::json(200, page(numbered(0, 2))));
    // The failed load was a fresh one, so this retry starts at offset 0, in contrast to the retry
    // after a failed next page.
    list->retry();
    QVERIFY(waitIdle(*list));
    QCOMPARE(m_server->requests().last().rawQuery, "limit=30&offset=0");
    QCOMPARE(titles(*list), numbered(0, 2));
}

void ContentListTest::nextPagesContinueTheShownSearch()
{
    auto list = makeList();
    list->setSearchKey(u"search"_s);
    list->setSearchText(u" Anna "_s);
    m_server->enqueue(Reply::json(200, page(numbered(0, 30), R"({"hasMore": true, "nextOffset": 30})")));
    list->componentComplete();
    QVERIFY(waitIdle(*list));

    // Typed but not submitted: the next page, its failure and its retry all
    // belong to the search whose rows are shown.
    list->setSearchText(u"Boris"_s);
    m_server->enqueue(Reply::json(500, R"({"message": "Внутренняя ошибка сервиса."})"));
    list->load(true);
    QVERIFY(waitIdle(*list));
    QVERIFY(list->hasError());
    m_server->enqueue(Reply::json(200, page(numbered(30, 30), R"({"hasMore": true, "nextOffset": 60})")));
    list->retry();
    QVERIFY(waitIdle(*list));
    m_server->enqueue(Reply::json(200, page(numbered(60, 1))));
    list->load(true);
    QVERIFY(waitIdle(*list));
    // Pages of 30, 30 and 1 rows add up to 61, with the failed attempt adding nothing.
    QCOMPARE(titles(*list), numbered(0, 61));

    // A fresh load takes the field's text, and its next page continues it, even
    // after the field has been cleared.
    m_server->enqueue(Reply::json(200, page({u"Boris"_s}, R"({"hasMore": true, "nextOffset": 1})")));
    list->load(false);
    QVERIFY(waitIdle(*list));
    list->setSearchText(QString());
    m_server->enqueue(Reply::json(200, page({u"Boris II"_s})));
    list->load(true);
    QVERIFY(waitIdle(*list));
    QCOMPARE(titles(*list), (QStringList{u"Boris"_s, u"Boris II"_s}));

    QStringList queries;
    for (const ReceivedRequest &request : m_server->requests())
        queries << QString::fromLatin1(request.rawQuery);
    // Requests two and three are the failed page and its retry, hence the same offset. "Boris"
    // appears only from the fifth request, the fresh load, and stays in the sixth although the
    // field is empty by then.
    QCOMPARE(queries, (QStringList{
                          u"limit=30&offset=0&search=Anna"_s,
                          u"limit=30&offset=30&search=Anna"_s,
                          u"limit=30&offset=30&search=Anna"_s,
                          u"limit=30&offset=60&search=Anna"_s,
                          u"limit=30&offset=0&search=Boris"_s,
                          u"limit=30&offset=1&search=Boris"_s,
                      }));
}

void ContentListTest::rejectedReaderKeepsRowsAndOffset()
{
    auto list = makeList(u"listTestChecked"_s);
    // There is no "items" key here, yet the reply is accepted because this kind's reader takes its
    // rows from "rows".
    m_server->enqueue(Reply::json(200, R"({"rows": [{"title": "a"}], "page": {"hasMore": true, "nextOffset": 1}})"));
    list->componentComplete();
    QVERIFY(waitIdle(*list));
    QCOMPARE(titles(*list), QStringList{u"a"_s});

    // With a reader, the items key is not checked; the reader's own failure shows.
    m_server->enqueue(Reply::json(200, R"({"items": [{"title": "b"}], "page": {"hasMore": false}})"));
    list->load(true);
    QVERIFY(waitIdle(*list));
    QCOMPARE(list->errorMessage(), u"Каталог пришёл в неизвестном виде."_s);
    QCOMPARE(titles(*list), QStringList{u"a"_s});
    // The refused reply said hasMore false, but its page part is not taken over, so the offset
    // from the first page still stands.
    QCOMPARE(list->nextOffset(), std::optional<qint64>(1));
}

void ContentListTest::laterSearchWinsWhenBothRepliesArrive()
{
    auto list = makeList();
    list->setSearchKey(u"search"_s);
    m_server->enqueue(Reply::json(200, page({u"everyone"_s})));
    list->componentComplete();
    QVERIFY(waitIdle(*list));

    // Records all titles at every insertion, so a reply that was shown briefly and then replaced
    // would be caught too. It is connected after the first load, which keeps "everyone" out of the
    // record.
    QList<QStringList> shown;
    connect(list.get(), &QAbstractItemModel::rowsInserted, this, [&] { shown << titles(*list); });
    // The server answers in the order the requests reach it; the earlier search
    // would also offer a next page.
    m_server->enqueue(Reply::json(200, page({u"reply A"_s}, R"({"hasMore": true, "nextOffset": 30})")));
    m_server->enqueue(Reply::json(200, page({u"reply B"_s})));
    list->setSearchText(u"an"_s);
    list->load(false);
    list->setSearchText(u"anna"_s);
    list->load(false); // Enter again while the first search runs
    QVERIFY(waitIdle(*list));
    // The list may be idle as soon as the later search is answered, while the earlier request has
    // yet to reach the server; the checks below need all three requests recorded.
    QTRY_COMPARE(m_server->requests().size(), 3);
    // Let the other reply come in as well.
    const auto probe = settle(m_api->get(u"/probe"_s));
    QVERIFY(probe.finished);
    QCoreApplication::processEvents();

    // Request 0 is the initial load, and the two searches may arrive in either order. If "anna" is
    // at index 2 it received reply B and there is no next page; at index 1 it received reply A,
    // whose hasMore gives one. The expected values follow from the order that occurred.
    const bool secondArrivedLast = m_server->requests().at(2).rawQuery.endsWith("search=anna");
    QVERIFY(secondArrivedLast || m_server->requests().at(1).rawQuery.endsWith("search=anna"));
    const QStringList expected{secondArrivedLast ? u"reply B"_s : u"reply A"_s};
    QCOMPARE(titles(*list), expected);
    // Exactly one insertion since the first load: the superseded reply was never shown, not even
    // for a moment.
    QCOMPARE(shown, QList<QStringList>{expected});
    QCOMPARE(list->hasNextPage(), !secondArrivedLast);
    QVERIFY(!list->loading());
}

void ContentListTest::laterSearchWinsWhenTheEarlierReplyComesLast()
{
    auto list = makeList();
    list->setSearchKey(u"search"_s);
    m_server->enqueue(Reply::json(200, page({u"everyone"_s})));
    list->componentComplete();
    QVERIFY(waitIdle(*list));

    // The first search never gets an answer and fails by time-out, after the
    // second search has been shown.
    m_server->enqueue(Reply::silent());
    m_server->enqueue(Reply::json(200, page({u"second search"_s})));
    list->setSearchText(u"an"_s);
    list->load(false);
    // Waits until the first search has reached the server and so taken the silent reply. Without
    // this the second search could arrive first and be the one left unanswered.
    QTRY_COMPARE(m_server->requests().size(), 2);
    list->setSearchText(u"anna"_s);
    list->load(false);
    QVERIFY(waitIdle(*list));
    QCOMPARE(titles(*list), QStringList{u"second search"_s});

    // A request started after the first one times out after it.
    m_server->enqueue(Reply::silent());
    const auto probe = settle(m_api->get(u"/probe"_s));
    QVERIFY(probe.errorAs<ApiException>());
    QCoreApplication::processEvents();
    // The first search has failed by now, but it was superseded, so its failure must neither raise
    // an error nor disturb the rows on show.
    QVERIFY(!list->hasError());
    QVERIFY(!list->loading());
    QCOMPARE(titles(*list), QStringList{u"second search"_s});
}

void ContentListTest::replyAfterClosingChangesNothing()
{
    auto list = makeList();
    m_server->enqueue(Reply::silent());
    list->componentComplete();
    // The request has to be under way before the list is destroyed; otherwise there might be no
    // late outcome to test.
    QTRY_COMPARE(m_server->requests().size(), 1);
    // Only the list goes; the client lives on, so the pending request still runs to its end.
    list.reset();

    // The list's request ends (by time-out) after the list is gone, before a
    // request started later; under the sanitizers any touch of the dead list
    // would fail this test.
    m_server->enqueue(Reply::silent());
    const auto probe = settle(m_api->get(u"/probe"_s));
    QVERIFY(probe.errorAs<ApiException>());
    QCoreApplication::processEvents();
}

// Provides a QCoreApplication, whose event loop the network replies, time-outs and waits depend
// on, without needing a display.
QTEST_GUILESS_MAIN(ContentListTest)
#include "tst_content_list.moc"
