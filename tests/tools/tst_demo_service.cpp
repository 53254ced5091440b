// The demo service as its clients meet it: the real executable on a free port,
// spoken to over HTTP.

#include "TestPaths.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

using Json = nlohmann::ordered_json;
using namespace Qt::Literals::StringLiterals;

namespace {

// The upper limit of a single wait, not a delay: a wait ends as soon as its condition holds.
constexpr int waitMs = 30000;

// Keeps no cookie, so that every request carries exactly the cookie a test gives it.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    // An empty list keeps the network manager from adding a Cookie header of its own to the one
    // sendTo sets.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

// One answer as the tests check it. The body stays null when no reply came and is a discarded
// value when the answer was not JSON, so a test checks the status before it reads the body.
struct Reply {
    int status = 0; // 0: no reply came
    Json body;
    QByteArray setCookie;
};

bool hasCyrillic(const Json &value)
{
    // Ё and ё lie outside the ranges А-Я and а-я in Unicode and have to be named separately. One
    // letter anywhere in the string is enough.
    static const QRegularExpression cyrillic(u"[А-Яа-яЁё]"_s);
    return value.is_string() && cyrillic.match(QString::fromStdString(value.get<std::string>())).hasMatch();
}

QString text(const Json &value)
{
    // A value that is not a string, such as null, gives an empty string, because
    // get<std::string>() would throw on it. Comparisons with an expected text then simply fail.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Form encoding as the app writes it: UTF-8 percent-escapes, "+" for a space.
QByteArray formEncoded(const QString &value)
{
    // The space is exempt from escaping and replaced afterwards, while a real plus sign has
    // already become %2B. So "a b+c" is sent as "a+b%2Bc" and the two cannot be confused.
    return QUrl::toPercentEncoding(value, " ").replace(' ', '+');
}

} // namespace

// One service process, started in initTestCase, serves most of the tests; those that need another
// date start their own. Qt Test runs the private slots in the order they are declared, and a slot
// ending in _data supplies the rows for the test of the same name.
class DemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void eventsPageThroughEachPeriod_data();
    void eventsPageThroughEachPeriod();
    void bothPeriodsTogetherHoldEnoughRaces();
    void aRaceOnTheDayItselfIsUpcoming_data();
    void aRaceOnTheDayItselfIsUpcoming();
    void refusesAMalformedToday_data();
    void refusesAMalformedToday();
    void categoryFilter_data();
    void categoryFilter();
    void participantsSearchIgnoresCase();
    void protocolCatalogueAndPages();
    void archivePagesAndTables();
    void resultShapes();
    void racerCatalogueLayout();
    void racerPages();
    void unknownAddressesAnswer404_data();
    void unknownAddressesAnswer404();
    void signInSessionAndSignOut();
    void pipelinedRequestsOnOneConnection();

    // Has to stay the last test, because it ends the process that the tests above talk to.
    void stopsCleanlyOnTerminate();

private:
    // Every item of a paged list, following "nextOffset" from the first page; null
    // when a page fails.
    Json readAll(const QByteArray &path, const char *itemsKey);
    Reply send(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &cookie = {},
               const Json &body = nullptr)
    {
        return sendTo(_port, method, pathAndQuery, cookie, body);
    }
    // Takes the port as a parameter, so that a test can also speak to a service it started itself;
    // send and get go to the shared one.
    Reply sendTo(quint16 port, const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &cookie,
                 const Json &body);
    Reply get(const QByteArray &pathAndQuery, const QByteArray &cookie = {}) { return send("GET", pathAndQuery, cookie); }

    QProcess _service;
    // Filled by a signal handler while events are processed. The sign-in test reads its code from
    // here.
    QByteArray _console; // the service's standard error
    quint16 _port = 0;
    QNetworkAccessManager _network;
};

namespace {

// Starts the service with these arguments and waits for its one line on
// standard output; the port it names, or 0.
quint16 startService(QProcess &service, const QStringList &arguments)
{
    service.start(kestrowan::testing::demoServiceProgram(), arguments);
    // Waits for a complete line, so that the port cannot be read before its last digits have
    // arrived.
    if (!service.waitForStarted(waitMs) || !QTest::qWaitFor([&] { return service.canReadLine(); }, waitMs))
        return 0;
    static const QRegularExpression ready(u"^listening on http://127\\.0\\.0\\.1:(\\d+)\\n$"_s);
    // The pattern covers the whole line. If it does not match, the captured text is empty and
    // toUShort() gives 0, which is the failure value promised above.
    return ready.match(QString::fromUtf8(service.readLine())).captured(1).toUShort();
}

} // namespace

void DemoServiceTest::initTestCase()
{
    _network.setCookieJar(new NoCookies(&_network));
    // Connected before the service starts, so that its error output is collected from the
    // beginning and can be shown if the start fails.
    connect(&_service, &QProcess::readyReadStandardError, this,
            [this] { _console += _service.readAllStandardError(); });
    _port = startService(_service, kestrowan::testing::demoServiceArguments());
    QVERIFY2(_port != 0, qPrintable(_service.errorString() + u'\n' + QString::fromUtf8(_console)));
}

Reply DemoServiceTest::sendTo(quint16 port, const QByteArray &method, const QByteArray &pathAndQuery,
                              const QByteArray &cookie, const Json &body)
{
    // The path and query arrive already percent-encoded, as formEncoded leaves them, and are taken
    // over as they are instead of being encoded a second time.
    QNetworkRequest request(QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(port) + pathAndQuery,
                                              QUrl::StrictMode));
    request.setRawHeader("Accept", "application/json");
    // A redirect would be reported with its own status, not followed, so the tests see exactly
    // what the service answered.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    QByteArray payload;
    // A null body means a request without payload and without Content-Type. An empty object is
    // different: it is sent as "{}".
    if (!body.is_null()) {
        request.setRawHeader("Content-Type", "application/json");
        payload = QByteArray::fromStdString(body.dump());
    }
    QNetworkReply *reply = _network.sendCustomRequest(request, method, payload);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Reply result;
    // wait() runs the event loop until the reply has finished. After a timeout, or when the
    // connection failed before an HTTP status came, the status is 0.
    if (finished.wait(waitMs)) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->readAll();
        // The last argument turns exceptions off: an answer that is not JSON gives a discarded
        // value and does not end the test with an exception.
        result.body = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        result.setCookie = reply->rawHeader("Set-Cookie");
    }
    reply->deleteLater();
    return result;
}

void DemoServiceTest::eventsPageThroughEachPeriod_data()
{
    QTest::addColumn<QByteArray>("period");
    QTest::newRow("upcoming") << QByteArray("upcoming");
    QTest::newRow("past") << QByteArray("past");
}

// Following "nextOffset" from the first page reads every race of the period
// exactly once, in date order, and takes more than one page.
void DemoServiceTest::eventsPageThroughEachPeriod()
{
    QFETCH(QByteArray, period);
    const bool upcoming = period == "upcoming";
    const QDate today = kestrowan::testing::demoServiceToday();
    QSet<int> seen;
    QDate previous;
    int offset = 0;
    int pages = 0;
    int totalCount = -1;
    for (;;) {
        // Asks for one page per round. The loop ends at the page that says there is no more, or at
        // the first failed check; a service that kept sending the same page would fail on the ids
        // already seen.
        Reply reply = get("/api/app/events?period=" + period + "&limit=30&offset=" + QByteArray::number(offset));
        QCOMPARE(reply.status, 200);
        const Json &events = reply.body["events"];
        QVERIFY(events.is_array());
        QVERIFY(events.size() <= 30);
        ++pages;
        for (const Json &event : events) {
            const int id = event["id"].get<int>();
            QVERIFY2(!seen.contains(id), "a race came twice");
            seen.insert(id);
            const QDate date = QDate::fromString(text(event["startDate"]), Qt::ISODate);
            QVERIFY(date.isValid());
            // The day itself belongs to the upcoming period, so the boundary is >= on one side and
            // < on the other, and no date fits both.
            QVERIFY2(upcoming ? date >= today : date < today, qPrintable(date.toString(Qt::ISODate)));
            // Upcoming races run from the nearest to the farthest, past ones from the latest back.
            // Several races on one date are allowed. The previous date is kept across pages, so
            // the order is also checked where one page meets the next.
            if (previous.isValid())
                QVERIFY(upcoming ? previous <= date : previous >= date);
            previous = date;
        }
        const Json &page = reply.body["page"];
        totalCount = page["totalCount"].get<int>();
        if (!page["hasMore"].get<bool>()) {
            QVERIFY(page["nextOffset"].is_null());
            break;
        }
        // A page that is followed by another has to be full. With 75 races the offsets are 0, 30
        // and 60, and the pages hold 30, 30 and 15.
        QCOMPARE(events.size(), size_t(30));
        QCOMPARE(page["nextOffset"].get<int>(), offset + 30);
        offset = page["nextOffset"].get<int>();
    }
    QVERIFY2(pages > 1, "one period should not fit one page of 30");
    // As no id came twice, an equal count means that no race was left out either. The total is the
    // one given by the last page.
    QCOMPARE(seen.size(), totalCount);
}

void DemoServiceTest::bothPeriodsTogetherHoldEnoughRaces()
{
    Reply upcoming = get("/api/app/events?period=upcoming&limit=1&offset=0");
    Reply past = get("/api/app/events?period=past&limit=1&offset=0");
    QCOMPARE(upcoming.status, 200);
    QCOMPARE(past.status, 200);
    // The total counts the whole period, whatever the limit, so one race per request is enough to
    // read it.
    QVERIFY(upcoming.body["page"]["totalCount"].get<int>() + past.body["page"]["totalCount"].get<int>() >= 80);
}

void DemoServiceTest::aRaceOnTheDayItselfIsUpcoming_data()
{
    QTest::addColumn<QString>("today");
    QTest::newRow("Saturday") << u"2026-06-13"_s;
    QTest::newRow("Sunday") << u"2026-06-14"_s;
}

// On a race day (a weekend) that day's races head the upcoming period, and the
// past one starts before the day.
void DemoServiceTest::aRaceOnTheDayItselfIsUpcoming()
{
    QFETCH(QString, today);
    QProcess service;
    // The shared service has a Wednesday as its today, so this test starts one of its own for each
    // race day.
    const quint16 port = startService(service, {u"--port"_s, u"0"_s, u"--today"_s, today});
    QVERIFY(port != 0);
    // Gives the date of the first race in a period. For the past period, which runs backwards,
    // that is the latest race before today. An empty string stands for a failed request or an
    // empty list.
    const auto firstDate = [&](const QByteArray &period) {
        Reply reply = sendTo(port, "GET", "/api/app/events?period=" + period + "&limit=1&offset=0", {}, nullptr);
        return reply.status == 200 && reply.body["events"].size() == 1 ? text(reply.body["events"][0]["startDate"])
                                                                        : QString();
    };
    QCOMPARE(firstDate("upcoming"), today);
    const QString lastPast = firstDate("past");
    // ISO dates have a fixed width with the year first, so comparing them as text compares them as
    // dates. The check for an empty string is needed because an empty one would sort before today.
    QVERIFY2(!lastPast.isEmpty() && lastPast < today, qPrintable(lastPast));
    service.terminate();
    QVERIFY(service.waitForFinished(waitMs));
}

void DemoServiceTest::refusesAMalformedToday_data()
{
    // The rows cover dates that have the right form but do not exist (2027 is not a leap year), a
    // form without the leading zero, and text that is no date at all.
    QTest::addColumn<QString>("today");
    QTest::newRow("no such month") << u"2026-13-01"_s;
    QTest::newRow("no 29 February") << u"2027-02-29"_s;
    QTest::newRow("one-digit month") << u"2026-6-10"_s;
    QTest::newRow("a word") << u"today"_s;
    QTest::newRow("empty") << QString();
}

void DemoServiceTest::refusesAMalformedToday()
{
    QFETCH(QString, today);
    QProcess service;
    service.start(kestrowan::testing::demoServiceProgram(), {u"--port"_s, u"0"_s, u"--today"_s, today});
    // The service has to exit by itself. If it accepted the date, it would go on listening and
    // this wait would time out.
    QVERIFY(service.waitForFinished(waitMs));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 2);
    // Nothing may appear on standard output, because a line there is what startService takes as
    // the sign that the service is ready.
    QVERIFY(service.readAllStandardOutput().isEmpty());
    QVERIFY(service.readAllStandardError().contains("invalid date"));
}

void DemoServiceTest::categoryFilter_data()
{
    QTest::addColumn<QByteArray>("category");
    for (const char *category : {"gravel", "road", "mtb", "cyclocross", "running", "triathlon"})
        QTest::newRow(category) << QByteArray(category);
}

void DemoServiceTest::categoryFilter()
{
    QFETCH(QByteArray, category);
    for (const QByteArray period : {"upcoming", "past"}) {
        Reply reply = get("/api/app/events?period=" + period + "&category=" + category + "&limit=100&offset=0");
        QCOMPARE(reply.status, 200);
        const Json &events = reply.body["events"];
        // Without this check, an empty answer would pass the loop below without testing anything.
        QVERIFY2(!events.empty(), period.constData());
        for (const Json &event : events)
            QCOMPARE(text(event["category"]), QString::fromLatin1(category));
    }
}

// The search runs on names in any letter case, with the space of a full name
// sent as "+", and it pages like the list itself.
void DemoServiceTest::participantsSearchIgnoresCase()
{
    // A race whose participants fill more than one page.
    QByteArray list;
    Reply past = get("/api/app/events?period=past&limit=100&offset=0");
    QCOMPARE(past.status, 200);
    for (const Json &event : past.body["events"]) {
        const QByteArray id = QByteArray::number(event["id"].get<int>());
        Reply page = get("/api/app/events/" + id);
        const Json participants = page.body.value("participants", Json::object());
        // The list of races is not used for the number of participants; it is read from the page
        // of each race in turn until one fits. The defaults given to value() let a race without
        // this information fall through to the next.
        if (participants.value("status", "") == "available" && participants.value("count", 0) > 30) {
            list = "/api/app/events/" + id + "/participants";
            break;
        }
    }
    QVERIFY2(!list.isEmpty(), "no race with more than 30 participants");

    Reply first = get(list + "?limit=30&offset=0");
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body["participants"].size(), size_t(30));
    QVERIFY(first.body["page"]["hasMore"] == Json(true));
    QVERIFY(first.body["page"]["nextOffset"] == Json(30));

    Json someone;
    // A participant may come without a name, so the first one that has a name is taken for the
    // search.
    for (const Json &participant : first.body["participants"]) {
        if (participant["name"].is_string()) {
            someone = participant;
            break;
        }
    }
    QVERIFY(someone.is_object());
    const QString name = text(someone["name"]);

    Reply byName = get(list + "?limit=30&offset=0&search=" + formEncoded(name.toLower()));
    QCOMPARE(byName.status, 200);
    bool found = false;
    for (const Json &participant : byName.body["participants"]) {
        // The search covers two fields, so a hit in either the name or the full name is accepted.
        QVERIFY(text(participant["name"]).contains(name, Qt::CaseInsensitive)
                || text(participant["fullName"]).contains(name, Qt::CaseInsensitive));
        // The participant is recognised by bib number, since others may carry the same name.
        found = found || participant["bibNumber"] == someone["bibNumber"];
    }
    QVERIFY2(found, qPrintable(name));

    // The part before the first space is taken as the surname and sent in capitals, so the
    // lower-case search above and this one test both directions.
    const QString surname = name.section(u' ', 0, 0).toUpper();
    Reply bySurname = get(list + "?limit=30&offset=0&search=" + formEncoded(surname));
    QCOMPARE(bySurname.status, 200);
    QVERIFY(!bySurname.body["participants"].empty());
    QVERIFY(bySurname.body["participants"].size() < first.body["page"]["totalCount"].get<size_t>());

    // A search without hits is a normal answer with an empty list, not a 404.
    Reply nobody = get(list + "?limit=30&offset=0&search=" + formEncoded(u"Нет такого участника"_s));
    QCOMPARE(nobody.status, 200);
    QVERIFY(nobody.body["participants"].empty());
    QVERIFY(nobody.body["page"]["hasMore"] == Json(false));
}

Json DemoServiceTest::readAll(const QByteArray &path, const char *itemsKey)
{
    Json all = Json::array();
    // The path may already carry a query of its own, and then the paging parameters have to be
    // joined with "&".
    const QByteArray separator = path.contains('?') ? "&" : "?";
    int offset = 0;
    // The limit of 100 pages, or 10,000 items, ends the loop if a service kept announcing more.
    // That case gives null like a failed page, so callers check is_array() before they use the
    // result.
    for (int pages = 0; pages < 100; ++pages) {
        Reply reply = get(path + separator + "limit=100&offset=" + QByteArray::number(offset));
        if (reply.status != 200 || !reply.body[itemsKey].is_array())
            return nullptr;
        for (const Json &item : reply.body[itemsKey])
            all.push_back(item);
        const Json &page = reply.body["page"];
        // Anything other than a true "hasMore" ends the reading, so "nextOffset" is not read on
        // the last page, where it may be null.
        if (page["hasMore"] != Json(true))
            return all;
        offset = page["nextOffset"].get<int>();
    }
    return nullptr;
}

// The results catalogue holds archives and event protocols; every protocol it
// lists answers with its races, and every race's result path answers with as
// many results as the protocol says. Among them: a protocol without races and
// protocols of series stages, whose results live in the series archive.
void DemoServiceTest::protocolCatalogueAndPages()
{
    const Json entries = readAll("/api/app/protocols", "items");
    QVERIFY(entries.is_array());
    QVERIFY(entries.size() > 30);
    int archives = 0;
    int withoutRaces = 0;
    int seriesStages = 0;
    int eventProtocols = 0;
    for (const Json &entry : entries) {
        QVERIFY(hasCyrillic(entry["title"]));
        QVERIFY(entry["resultCount"].is_number_integer() && entry["raceCount"].is_number_integer());
        if (entry["type"] == "archive") {
            ++archives;
            QVERIFY(entry["slug"].is_string());
            QVERIFY(entry["years"].is_array() && entry["years"].size() >= 2);
            // Archives are finished here; their seasons and tables are read in
            // archivePagesAndTables.
            continue;
        }
        QVERIFY(entry["type"] == "event");
        QVERIFY(QDate::fromString(text(entry["startDate"]), Qt::ISODate).isValid());
        const QByteArray id = QByteArray::number(entry["eventId"].get<int>());
        Reply protocol = get("/api/app/protocols/events/" + id);
        QCOMPARE(protocol.status, 200);
        QVERIFY(protocol.body["event"]["title"] == entry["title"]);
        const Json &races = protocol.body["races"];
        QVERIFY(races.is_array());
        // The number of races is given twice, in the catalogue and on the protocol page, and both
        // have to agree.
        QCOMPARE(races.size(), entry["raceCount"].get<size_t>());
        if (races.empty()) {
            ++withoutRaces;
            continue;
        }
        // The first few protocols of each kind are read down to their results.
        const bool stage = protocol.body["source"] == "series_archive";
        // A reference to the counter of the protocol's kind. Raising it also counts protocols that
        // are not read further: the first three of a kind are read down to their results, and from
        // the fourth on the loop moves to the next entry, which keeps the number of requests
        // small.
        int &read = stage ? seriesStages : eventProtocols;
        if (++read > 3)
            continue;
        size_t results = 0;
        for (const Json &race : races) {
            QVERIFY(race["title"].is_string());
            QByteArray path;
            // A race of a series stage has no result path under its event. It is addressed in the
            // archive by slug, year and table index, while a race of an ordinary event is
            // addressed by event and race id.
            if (stage) {
                const Json &archive = protocol.body["archive"];
                path = "/api/app/protocols/archives/" + QByteArray::fromStdString(archive["slug"].get<std::string>())
                       + "/" + QByteArray::number(archive["year"].get<int>()) + "/"
                       + QByteArray::number(race["index"].get<int>());
            } else {
                path = "/api/app/protocols/events/" + id + "/races/" + QByteArray::number(race["id"].get<int>())
                       + "/results";
            }
            const Json table = readAll(path, "results");
            QVERIFY2(table.is_array(), path.constData());
            // readAll has followed the pages to the end, so the table can be compared with the
            // count the protocol gives for this race; the sum over the races is compared with the
            // catalogue below.
            QCOMPARE(table.size(), race["resultCount"].get<size_t>());
            results += table.size();
        }
        QCOMPARE(results, entry["resultCount"].get<size_t>());
    }
    // These minimums prove that each branch above was really taken. Without them, a catalogue
    // lacking one of the kinds would pass unnoticed.
    QVERIFY(archives >= 1);
    QVERIFY2(withoutRaces >= 1, "no protocol without races");
    QVERIFY2(seriesStages >= 1, "no protocol of a series stage");
    QVERIFY(eventProtocols >= 1);

    // The word is searched in lower case, and the titles may have it in another case, so the
    // comparison ignores case too.
    Reply search = get("/api/app/protocols?limit=30&offset=0&search=" + formEncoded(u"кубок"_s));
    QCOMPARE(search.status, 200);
    QVERIFY(!search.body["items"].empty());
    for (const Json &entry : search.body["items"])
        QVERIFY(text(entry["title"]).contains(u"кубок"_s, Qt::CaseInsensitive));
}

// Archives list their seasons newest first, each with its tables; one season has
// no tables yet, and every table's path answers with its results.
void DemoServiceTest::archivePagesAndTables()
{
    Reply catalogue = get("/api/app/protocols?limit=100&offset=0");
    QCOMPARE(catalogue.status, 200);
    int emptySeasons = 0;
    int archives = 0;
    QByteArray someSlug;
    for (const Json &entry : catalogue.body["items"]) {
        if (entry["type"] != "archive")
            continue;
        ++archives;
        const QByteArray slug = QByteArray::fromStdString(entry["slug"].get<std::string>());
        // Ends up holding the slug of the last archive in the list, which is used after the loop
        // to ask for a season that does not exist.
        someSlug = slug;
        Reply archive = get("/api/app/protocols/archives/" + slug);
        QCOMPARE(archive.status, 200);
        QVERIFY(archive.body["title"] == entry["title"]);
        const Json &years = archive.body["years"];
        QVERIFY(years.is_array() && years.size() >= 2);
        Json seasons = Json::array();
        size_t results = 0;
        size_t tables = 0;
        for (const Json &season : years) {
            seasons.push_back(season["year"]);
            QVERIFY(season["tables"].is_array());
            // A season without tables is still listed, with an empty array in place of the tables.
            if (season["tables"].empty())
                ++emptySeasons;
            for (const Json &table : season["tables"]) {
                QVERIFY(hasCyrillic(table["title"]));
                const QByteArray path = "/api/app/protocols/archives/" + slug + "/"
                                        + QByteArray::number(season["year"].get<int>()) + "/"
                                        + QByteArray::number(table["index"].get<int>());
                const Json rows = readAll(path, "results");
                QVERIFY2(rows.is_array(), path.constData());
                QCOMPARE(rows.size(), table["resultCount"].get<size_t>());
                results += rows.size();
                ++tables;
            }
        }
        // The archive's own seasons have to be the years named in the catalogue, in the same
        // order.
        QVERIFY(seasons == entry["years"]);
        // With std::greater the order checked is descending, for example 2026, 2025, 2024.
        QVERIFY(std::is_sorted(seasons.begin(), seasons.end(), std::greater<>()));
        // Besides the stages' races, the archive holds each season's standings.
        QVERIFY(results > entry["resultCount"].get<size_t>());
        QVERIFY(tables > entry["raceCount"].get<size_t>());
    }
    QVERIFY(archives >= 2);
    QVERIFY2(emptySeasons >= 1, "no season without tables");
    // The archive exists but the season does not, and that too has to answer 404, not an empty
    // table.
    QCOMPARE(get("/api/app/protocols/archives/" + someSlug + "/1999/1").status, 404);
}

// Results come with and without cells and racer links; those who did not finish
// have a null time and a status; the search finds a participant by surname.
void DemoServiceTest::resultShapes()
{
    const Json entries = readAll("/api/app/protocols", "items");
    QVERIFY(entries.is_array());
    // The loop counts how often each shape of a result occurs. The checks after it require each to
    // occur, so the demo data cannot lose a shape that clients have to cope with.
    int withCells = 0;
    int withoutCells = 0;
    int linked = 0;
    int guests = 0;
    int unfinished = 0;
    int guestsWithoutCells = 0;
    QByteArray someTable;
    QString someSurname;
    for (const Json &entry : entries) {
        if (entry["type"] != "event" || entry["raceCount"] == Json(0))
            continue;
        const QByteArray id = QByteArray::number(entry["eventId"].get<int>());
        Reply protocol = get("/api/app/protocols/events/" + id);
        // Stages of a series are left out, because their results are not reachable under the event
        // path built below.
        if (protocol.body["source"] != "event")
            continue;
        // One race per protocol is read, the first. Protocols without races were skipped above, so
        // index 0 exists.
        const QByteArray path = "/api/app/protocols/events/" + id + "/races/"
                                + QByteArray::number(protocol.body["races"][0]["id"].get<int>()) + "/results";
        const Json results = readAll(path, "results");
        QVERIFY(results.is_array());
        for (const Json &result : results) {
            QVERIFY(result["participant"].is_string());
            QVERIFY(result.contains("totalTime") && result["status"].is_string());
            if (result.contains("cells")) {
                ++withCells;
                QVERIFY(result["cells"].is_array());
                for (const Json &cell : result["cells"])
                    QVERIFY(cell["label"].is_string() && cell["value"].is_string());
            } else {
                ++withoutCells;
            }
            // The link to a racer is left out for guests, not set to null, so the presence of the
            // key decides which counter is raised.
            ++(result.contains("racerId") ? linked : guests);
            if (!result.contains("racerId") && !result.contains("cells"))
                ++guestsWithoutCells;
            if (result["totalTime"].is_null()) {
                ++unfinished;
                // Someone without a time has no place either, and the status has to tell the
                // reason in Russian letters.
                QVERIFY(!result.contains("place"));
                QVERIFY(hasCyrillic(result["status"]));
            }
        }
        // More than five results make sure that index 3 below exists. The fourth result is used so
        // that the search has to find someone who is not simply at the head of the table.
        if (someTable.isEmpty() && results.size() > 5) {
            someTable = path;
            someSurname = text(results[3]["participant"]).section(u' ', 0, 0);
        }
        // Further protocols are not requested once these shapes and a table for the search have
        // been found.
        if (withCells && withoutCells && guests && unfinished && guestsWithoutCells && !someTable.isEmpty())
            break;
    }
    QVERIFY(withCells > 0);
    QVERIFY(withoutCells > 0);
    QVERIFY(linked > 0);
    QVERIFY(guests > 0);
    QVERIFY(guestsWithoutCells > 0);
    QVERIFY(unfinished > 0);

    Reply found = get(someTable + "?limit=30&offset=0&search=" + formEncoded(someSurname.toUpper()));
    QCOMPARE(found.status, 200);
    QVERIFY(!found.body["results"].empty());
    for (const Json &result : found.body["results"]) {
        // The search also looks at the team, so a result whose team contains the word is a correct
        // hit.
        const bool matches = text(result["participant"]).contains(someSurname, Qt::CaseInsensitive)
                             || text(result["team"]).contains(someSurname, Qt::CaseInsensitive);
        QVERIFY2(matches, result.dump().c_str());
    }
}

// The racer catalogue is a layout document: racer cards ("racer-" and the id)
// after a card that is not a racer, paged and searched by "q".
void DemoServiceTest::racerCatalogueLayout()
{
    Reply first = get("/api/app/racers?schemaVersion=1&limit=30&offset=0");
    QCOMPARE(first.status, 200);
    QVERIFY(first.body["schemaVersion"] == Json(1));
    // The cards lie deep inside the layout document. The reference points into the first reply,
    // which stays alive to the end of the test.
    const Json &cards = first.body["layout"]["card"]["states"][0]["div"]["items"];
    QVERIFY(cards.is_array());
    int racers = 0;
    int others = 0;
    for (const Json &card : cards) {
        const QString id = text(card["id"]);
        if (!id.startsWith(u"racer-"_s)) {
            ++others;
            continue;
        }
        ++racers;
        bool numeric = false;
        // Skips the six characters of "racer-", so "racer-17" has to leave a number, here 17.
        id.mid(6).toInt(&numeric);
        QVERIFY2(numeric, qPrintable(id));
        QVERIFY(card["items"].is_array() && card["items"].size() >= 2);
        QVERIFY(hasCyrillic(card["items"][0]["text"]));
    }
    // The limit counts racers. The card that is not a racer comes on top of the 30, so the first
    // page holds more than 30 cards.
    QCOMPARE(racers, 30);
    QVERIFY(others >= 1);
    QVERIFY(first.body["page"]["hasMore"] == Json(true));
    QVERIFY(first.body["page"]["nextOffset"] == Json(30));

    Reply second = get("/api/app/racers?schemaVersion=1&limit=30&offset=30");
    QCOMPARE(second.status, 200);
    // The second page has no such extra card: its items are exactly the 30 racers.
    QCOMPARE(second.body["layout"]["card"]["states"][0]["div"]["items"].size(), size_t(30));
    // The cards that are not racers stand first, so their number is also the index of the first
    // racer: with one such card, that is cards[1]. Comparing it with the head of the second page
    // shows that the offset took effect.
    QVERIFY(second.body["layout"]["card"]["states"][0]["div"]["items"][0]["id"] != cards[others]["id"]);

    const QString name = text(cards[others]["items"][0]["text"]);
    Reply search = get("/api/app/racers?schemaVersion=1&limit=30&offset=0&q=" + formEncoded(name.toLower()));
    QCOMPARE(search.status, 200);
    const Json &found = search.body["layout"]["card"]["states"][0]["div"]["items"];
    QVERIFY(!found.empty());
    for (const Json &card : found)
        QVERIFY(text(card["items"][0]["text"]).contains(name, Qt::CaseInsensitive));

    // A layout version the service does not know is refused, not answered with version 1.
    QCOMPARE(get("/api/app/racers?schemaVersion=2").status, 400);
}

// Racer pages: a profile with or without team and biography, the total count,
// and paged results with and without a link to the site.
void DemoServiceTest::racerPages()
{
    int withoutTeam = 0;
    int withoutBio = 0;
    int withUrl = 0;
    int withoutUrl = 0;
    int severalPages = 0;
    // The ids 1 to 40 all have to exist in the demo data, as the status is checked for each of
    // them.
    for (int id = 1; id <= 40; ++id) {
        Reply racer = get("/api/app/racers/" + QByteArray::number(id) + "?limit=30&offset=0");
        QCOMPARE(racer.status, 200);
        const Json &profile = racer.body["profile"];
        QVERIFY(hasCyrillic(profile["name"]));
        // A missing team or biography shows as an absent key, so contains() is used and not a test
        // for null.
        withoutTeam += profile.contains("team") ? 0 : 1;
        withoutBio += profile.contains("bio") ? 0 : 1;
        const Json &page = racer.body["page"];
        QVERIFY(page["totalCount"].is_number_integer());
        severalPages += page["hasMore"] == Json(true) ? 1 : 0;
        for (const Json &result : racer.body["results"]) {
            QVERIFY(hasCyrillic(result["title"]));
            QVERIFY(QDate::fromString(text(result["date"]), Qt::ISODate).isValid());
            // The key "time" has to be there, but its value is not checked, since someone who did
            // not finish has no time.
            QVERIFY(result.contains("time") && result["status"].is_string());
            ++(result.contains("url") ? withUrl : withoutUrl);
        }
        const Json all = readAll("/api/app/racers/" + QByteArray::number(id), "results");
        QVERIFY(all.is_array());
        // The total from a page of 30 has to match what readAll collects in pages of 100. For a
        // racer with 45 results, the first page holds 30 and announces more, while readAll gets
        // all 45 at once.
        QCOMPARE(all.size(), page["totalCount"].get<size_t>());
    }
    QVERIFY(withoutTeam > 0);
    QVERIFY(withoutBio > 0);
    QVERIFY(withUrl > 0);
    QVERIFY(withoutUrl > 0);
    QVERIFY2(severalPages > 0, "no racer with more than one page of results");
}

void DemoServiceTest::unknownAddressesAnswer404_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("race") << QByteArray("/api/app/events/999999");
    QTest::newRow("participants of an unknown race") << QByteArray("/api/app/events/999999/participants");
    // An id that is not a number is treated as an unknown address and gives 404, not 400.
    QTest::newRow("race id that is not a number") << QByteArray("/api/app/events/abc");
    QTest::newRow("protocol") << QByteArray("/api/app/protocols/events/999999");
    QTest::newRow("archive") << QByteArray("/api/app/protocols/archives/no-such-series");
    QTest::newRow("racer") << QByteArray("/api/app/racers/999999");
    QTest::newRow("endpoint") << QByteArray("/api/app/no-such-list");
}

void DemoServiceTest::unknownAddressesAnswer404()
{
    QFETCH(QByteArray, path);
    Reply reply = get(path);
    QCOMPARE(reply.status, 404);
    // Errors carry a JSON body too: "ok" is false and the message is in Russian, whatever kind of
    // address was unknown.
    QVERIFY(reply.body["ok"] == Json(false));
    QVERIFY2(hasCyrillic(reply.body["message"]), reply.body.dump().c_str());
}

// The whole account road: the code from the console, a fresh random session
// per sign-in, the cookie as the only key to the account, sign-out closing
// exactly the session that asked.
void DemoServiceTest::signInSessionAndSignOut()
{
    Reply badAddress = send("POST", "/api/account/auth/email/start", {}, {{"email", "not-an-address"}});
    // Any status of the 400 range is accepted, as the test does not fix which one the service
    // picks.
    QVERIFY(badAddress.status >= 400 && badAddress.status < 500);
    QVERIFY(hasCyrillic(badAddress.body["message"]));

    Reply started = send("POST", "/api/account/auth/email/start", {}, {{"email", "rider@example.com"}});
    QCOMPARE(started.status, 200);
    QVERIFY(started.body["ok"] == Json(true));
    // Between the address and the code, any text without digits may stand, so the wording of the
    // line can change without breaking the test.
    static const QRegularExpression codeLine(u"rider@example\\.com\\D*(\\d{6})"_s);
    // The code comes through the process's standard error and not with the HTTP reply, so it may
    // arrive later and has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(codeLine.match(QString::fromUtf8(_console)).hasMatch(), waitMs);
    const std::string code = codeLine.match(QString::fromUtf8(_console)).captured(1).toStdString();
    // The code could by chance equal the wrong one chosen here, and then the refusal below would
    // fail; in that case another value is used.
    const std::string wrongCode = code == "000000" ? "111111" : "000000";

    Reply wrong = send("POST", "/api/account/auth/email/verify", {},
                             {{"email", "rider@example.com"}, {"code", wrongCode}});
    QVERIFY(wrong.status >= 400 && wrong.status < 500);
    QVERIFY(wrong.body["ok"] == Json(false));
    QVERIFY(hasCyrillic(wrong.body["message"]));
    // A refused code must not open a session, so no cookie may come with the answer.
    QVERIFY(wrong.setCookie.isEmpty());

    // The whole header is matched: 64 hexadecimal digits and exactly these attributes in this
    // order. Adding an attribute to the cookie in the service means changing this pattern.
    static const QRegularExpression sessionCookie(u"^landing_session_id=([a-f0-9]{64}); Path=/; HttpOnly$"_s);
    // Asks for a code and signs in with the one read above, so the service has to accept the same
    // code again after each new start. Returns the name and value of the cookie without its
    // attributes, ready for a Cookie header, or nothing if a step failed.
    const auto signIn = [&]() -> QByteArray {
        Reply start = send("POST", "/api/account/auth/email/start", {}, {{"email", "rider@example.com"}});
        Reply verified = send("POST", "/api/account/auth/email/verify", {},
                                    {{"email", "rider@example.com"}, {"code", code}});
        if (start.status != 200 || verified.status != 200 || verified.body["ok"] != Json(true))
            return {};
        const auto match = sessionCookie.match(QString::fromLatin1(verified.setCookie));
        return match.hasMatch() ? "landing_session_id=" + match.captured(1).toLatin1() : QByteArray();
    };
    const QByteArray session = signIn();
    const QByteArray otherSession = signIn();
    QVERIFY(!session.isEmpty());
    QVERIFY(!otherSession.isEmpty());
    // Two sign-ins of the same rider have to give two sessions; the check after sign-out depends
    // on having both.
    QVERIFY(session != otherSession);

    Reply anonymous = get("/api/account/me");
    QCOMPARE(anonymous.status, 401);
    QVERIFY(anonymous.body["ok"] == Json(false));
    // This id has the right form but was not issued, so the form alone must not open the account.
    QCOMPARE(get("/api/account/me", "landing_session_id=" + QByteArray(64, 'a')).status, 401);
    QCOMPARE(get("/api/app/account/registrations?limit=30&offset=0").status, 401);

    // Another cookie stands before the session, so the service has to pick its own out of the
    // header.
    Reply me = get("/api/account/me", "theme=dark; " + session);
    QCOMPARE(me.status, 200);
    QVERIFY(me.body["user"]["email"] == Json("rider@example.com"));

    // Registrations page by the top-level "nextOffset", which is null on the last page.
    int offset = 0;
    size_t read = 0;
    int pages = 0;
    for (;;) {
        Reply page = get("/api/app/account/registrations?limit=30&offset=" + QByteArray::number(offset), session);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body["registrations"].is_array());
        read += page.body["registrations"].size();
        ++pages;
        if (page.body["nextOffset"].is_null())
            break;
        // The next offset has to continue where this page ended: 0, 30, 60. The test then moves on
        // by the same step.
        QCOMPARE(page.body["nextOffset"].get<int>(), offset + 30);
        offset += 30;
    }
    QVERIFY2(pages > 1, "the demo rider's registrations should fill more than one page");
    QVERIFY(read > 30);

    // An empty object is passed so that the request carries the JSON body "{}"; the default null
    // would send none.
    Reply signedOut = send("POST", "/api/account/logout", session, Json::object());
    QCOMPARE(signedOut.status, 200);
    QVERIFY(signedOut.body["ok"] == Json(true));
    QCOMPARE(get("/api/account/me", session).status, 401);
    // Signing out closes one session, so the rider's other one still has to work.
    QCOMPARE(get("/api/account/me", otherSession).status, 200);
}

// Two requests written at once, the second split across two writes: both are
// answered, in order, and "Connection: close" ends the connection.
void DemoServiceTest::pipelinedRequestsOnOneConnection()
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, _port);
    QVERIFY(socket.waitForConnected(waitMs));
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    // The second request breaks off inside the name of its Host header, so the service has to keep
    // the incomplete part until the rest arrives.
    socket.write("GET /api/app/events/999999 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                 "GET /api/app/events?limit=1 HTTP/1.1\r\nHo");
    // The first answer has to come while the second request is still incomplete; a service that
    // waited for the whole input would time out here.
    QTRY_VERIFY_WITH_TIMEOUT(received.contains("HTTP/1.1 404"), waitMs);
    socket.write("st: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The test does not close the socket itself, so reaching this state shows that the service
    // ended the connection.
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState, waitMs);
    received += socket.readAll();
    const qsizetype notFound = received.indexOf("HTTP/1.1 404");
    const qsizetype found = received.indexOf("HTTP/1.1 200");
    // The first answer has to start at the very first byte, with nothing before it, and the second
    // has to follow it.
    QVERIFY(notFound == 0);
    QVERIFY(found > notFound);
    QVERIFY(received.mid(found).contains("Connection: close"));
}

void DemoServiceTest::stopsCleanlyOnTerminate()
{
    _service.terminate();
    QVERIFY(_service.waitForFinished(waitMs));
    QCOMPARE(_service.exitStatus(), QProcess::NormalExit);
    // The service has to handle the request to stop and return 0. If the signal itself ended it,
    // the exit status above would be a crash.
    QCOMPARE(_service.exitCode(), 0);
}

// Runs without a GUI application object; processes, sockets and the network manager need no more
// than the core event loop.
QTEST_GUILESS_MAIN(DemoServiceTest)
#include "tst_demo_service.moc"
