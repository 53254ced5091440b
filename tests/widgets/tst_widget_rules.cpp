// The pure rules of the shared views: date labels, link resolution, the error
// text of a failure and the paging offset of a list reply.

#include "ApiException.h"
#include "ContentList.h"
#include "DateLabel.h"
#include "ErrorMessage.h"
#include "LinkResolution.h"

#include <QTest>

#include <stdexcept>

using namespace kestrowan;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kestrowan::Json)

namespace {

Json parsed(const char *document)
{
    return Json::parse(document);
}

} // namespace

class WidgetRulesTest : public QObject {
    Q_OBJECT
private slots:
    void dateLabelReadsIsoDates_data();
    void dateLabelReadsIsoDates();
    void resolveLink_data();
    void resolveLink();
    void siteIsTheServiceOrigin();
    void errorMessageNeverShowsDetails_data();
    void errorMessageNeverShowsDetails();
    void nextOffsetComesFromThePage_data();
    void nextOffsetComesFromThePage();
};

void WidgetRulesTest::dateLabelReadsIsoDates_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("label");

    const QString unknown = u"Дата уточняется"_s;
    QTest::newRow("missing") << Json() << unknown;
    QTest::newRow("empty") << Json("") << unknown;
    QTest::newRow("free text") << Json("скоро") << unknown;
    QTest::newRow("day first with dots") << Json("18.05.2025") << unknown;
    QTest::newRow("year and month") << Json("2025-05") << unknown;
    QTest::newRow("number") << Json(20250518) << u"18 мая 2025"_s; // its text form is the basic form
    QTest::newRow("text around") << Json(" 2025-05-18") << unknown;
    QTest::newRow("zone without time") << Json("2025-05-18Z") << unknown;
    QTest::newRow("month 13") << Json("2025-13-01") << unknown;
    QTest::newRow("30 February") << Json("2025-02-30") << unknown;
    QTest::newRow("hour 25") << Json("2025-05-18T25:00") << unknown;
    QTest::newRow("offset minutes 60") << Json("2025-05-18T12:00+03:60") << unknown;
    QTest::newRow("three-digit year") << Json("925-05-18") << unknown;
    QTest::newRow("trailing line break") << Json("2025-05-18\n") << unknown;
    QTest::newRow("date-time and line break") << Json("2025-05-18T07:30:00Z\n") << unknown;
    QTest::newRow("fraction after the hours") << Json("2025-05-18T07.5") << unknown;
    QTest::newRow("fraction after the minutes") << Json("2025-05-18T07:30,5") << unknown;

    QTest::newRow("extended date") << Json("2025-05-18") << u"18 мая 2025"_s;
    QTest::newRow("basic date") << Json("20250518") << u"18 мая 2025"_s;
    QTest::newRow("basic date-time") << Json("20250518T073000") << u"18 мая 2025"_s;
    QTest::newRow("extended date-time") << Json("2025-05-18T07:30:00") << u"18 мая 2025"_s;
    QTest::newRow("space and hours only") << Json("2025-05-18 07") << u"18 мая 2025"_s;
    QTest::newRow("fraction with comma") << Json("2025-05-18T07:30:00,25") << u"18 мая 2025"_s;
    QTest::newRow("first day of the year") << Json("2025-01-01") << u"1 января 2025"_s;
    QTest::newRow("December") << Json("2024-12-31") << u"31 декабря 2024"_s;
    QTest::newRow("six-digit year") << Json("+020250-03-08") << u"8 марта 20250"_s;

    // A zone makes an instant: its UTC date counts.
    QTest::newRow("east of UTC, previous day") << Json("2025-01-01T01:00:00+03:00") << u"31 декабря 2024"_s;
    QTest::newRow("same without zone") << Json("2025-01-01T01:00:00") << u"1 января 2025"_s;
    QTest::newRow("west of UTC, next day") << Json("2025-02-28T22:30-0500") << u"1 марта 2025"_s;
    QTest::newRow("Z") << Json("2025-05-18T23:59:59.999Z") << u"18 мая 2025"_s;
    QTest::newRow("lower-case z after a space") << Json("2025-05-18T00:00 z") << u"18 мая 2025"_s;
    QTest::newRow("hours-only offset") << Json("2025-06-01T02:00+05") << u"31 мая 2025"_s;
}

void WidgetRulesTest::dateLabelReadsIsoDates()
{
    QFETCH(Json, value);
    QFETCH(QString, label);
    QCOMPARE(dateLabel(value), label);
}

void WidgetRulesTest::resolveLink_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("site path") << Json("/account") << u"https://kestrowan.example/account"_s;
    QTest::newRow("relative path") << Json("events/7?tab=1") << u"https://kestrowan.example/events/7?tab=1"_s;
    QTest::newRow("empty") << Json("") << u"https://kestrowan.example"_s;
    QTest::newRow("missing") << Json() << u"https://kestrowan.example"_s;
    QTest::newRow("other site over http") << Json("http://example.org/a?b=c#d") << u"http://example.org/a?b=c#d"_s;
    QTest::newRow("scheme in capitals") << Json("HTTPS://example.org/") << u"https://example.org/"_s;
    QTest::newRow("network-path reference") << Json("//example.org/x") << u"https://example.org/x"_s;
    QTest::newRow("dot segments") << Json("/a/../b/./c") << u"https://kestrowan.example/b/c"_s;

    QTest::newRow("mailto") << Json("mailto:org@example.org") << QString();
    QTest::newRow("ftp") << Json("ftp://example.org/file") << QString();
    QTest::newRow("javascript") << Json("javascript:alert(1)") << QString();
    QTest::newRow("file") << Json("file:///etc/passwd") << QString();
    QTest::newRow("user and password") << Json("https://user:secret@example.org/") << QString();
    QTest::newRow("user only") << Json("https://user@example.org/") << QString();
    QTest::newRow("empty user information") << Json("https://@example.org/") << QString();
    QTest::newRow("not a URI reference") << Json("http://exa mple.org/") << QString();
}

void WidgetRulesTest::resolveLink()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    const auto resolved = kestrowan::resolveLink(value, QUrl(u"https://kestrowan.example"_s));
    if (expected.isEmpty()) {
        QVERIFY2(!resolved, qPrintable(resolved ? resolved->toString() : QString()));
    } else {
        QVERIFY(resolved);
        QCOMPARE(resolved->toString(), expected);
    }
}

void WidgetRulesTest::siteIsTheServiceOrigin()
{
    const QUrl base(KestrowanApi::builtInBaseUrl());
    const QUrl site = siteAddress();
    QCOMPARE(site.scheme(), base.scheme());
    QCOMPARE(site.host(), base.host());
    QCOMPARE(site.port(), base.port());
    QVERIFY(site.path().isEmpty());
    QCOMPARE(kestrowan::resolveLink(Json("/account"), site)->path(), u"/account"_s);
}

void WidgetRulesTest::errorMessageNeverShowsDetails_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("message");

    const QString generic = u"Не удалось выполнить действие. Попробуйте ещё раз."_s;
    QTest::newRow("service failure")
        << std::make_exception_ptr(ApiException(u"Сервер вернул неподдерживаемый формат списка."_s))
        << u"Сервер вернул неподдерживаемый формат списка."_s;
    QTest::newRow("service failure with status")
        << std::make_exception_ptr(ApiException(u"Не удалось загрузить данные (500)."_s, 500))
        << u"Не удалось загрузить данные (500)."_s;
    QTest::newRow("programming fault")
        << std::make_exception_ptr(std::invalid_argument("API path must be local")) << generic;
    QTest::newRow("JSON type error") << [] {
        try {
            (void)Json("x").get<int>();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    }() << generic;
    QTest::newRow("not an exception") << std::make_exception_ptr(42) << generic;
    QTest::newRow("none") << std::exception_ptr() << generic;
}

void WidgetRulesTest::errorMessageNeverShowsDetails()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, message);
    QCOMPARE(errorMessage(failure), message);
}

void WidgetRulesTest::nextOffsetComesFromThePage_data()
{
    QTest::addColumn<Json>("reply");
    QTest::addColumn<qint64>("offset"); // -1: no further page

    QTest::newRow("has more") << parsed(R"({"page": {"hasMore": true, "nextOffset": 30}})") << qint64(30);
    QTest::newRow("fraction truncated") << parsed(R"({"page": {"hasMore": true, "nextOffset": 59.9}})") << qint64(59);
    QTest::newRow("negative fraction toward zero") << parsed(R"({"page": {"hasMore": true, "nextOffset": -0.5}})") << qint64(0);
    QTest::newRow("no more") << parsed(R"({"page": {"hasMore": false, "nextOffset": 30}})") << qint64(-1);
    QTest::newRow("hasMore as text") << parsed(R"({"page": {"hasMore": "true", "nextOffset": 30}})") << qint64(-1);
    QTest::newRow("hasMore as 1") << parsed(R"({"page": {"hasMore": 1, "nextOffset": 30}})") << qint64(-1);
    QTest::newRow("without nextOffset") << parsed(R"({"page": {"hasMore": true}})") << qint64(-1);
    QTest::newRow("nextOffset as text") << parsed(R"({"page": {"hasMore": true, "nextOffset": "30"}})") << qint64(-1);
    QTest::newRow("nextOffset too large") << parsed(R"({"page": {"hasMore": true, "nextOffset": 1e300}})") << qint64(-1);
    QTest::newRow("page missing") << parsed(R"({"events": []})") << qint64(-1);
    QTest::newRow("page a list") << parsed(R"({"page": [true, 30]})") << qint64(-1);
}

void WidgetRulesTest::nextOffsetComesFromThePage()
{
    QFETCH(Json, reply);
    QFETCH(qint64, offset);
    const auto next = nextOffsetOf(reply);
    QCOMPARE(next.value_or(-1), offset);
}

QTEST_GUILESS_MAIN(WidgetRulesTest)
#include "tst_widget_rules.moc"
