// The base address checks of the client's construction and the request
// addresses built by uri().
#include "KestrowanApi.h"

#include <QTest>

#include <stdexcept>

using kestrowan::KestrowanApi;
using kestrowan::QueryMap;

namespace {

const QString httpsOnly = QStringLiteral("API requires HTTPS (HTTP is allowed only on localhost).");
const QString invalidUrl = QStringLiteral("Invalid API URL");
const QString notLocal = QStringLiteral("API path must be local");

// The message of the invalid_argument that `action` throws; null when it throws none.
template <typename Action>
QString invalidArgument(Action action)
{
    try {
        action();
    } catch (const std::invalid_argument &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class ApiAddressesTest : public QObject {
    Q_OBJECT
private slots:
    void baseAddressChecks_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("error"); // null: accepted

        QTest::newRow("https") << "https://kestrowan.example" << QString();
        QTest::newRow("https with port") << "https://kestrowan.example:8443" << QString();
        QTest::newRow("upper-case scheme and host") << "HTTPS://Kestrowan.EXAMPLE" << QString();
        QTest::newRow("http localhost") << "http://localhost" << QString();
        QTest::newRow("http localhost with port") << "http://localhost:8765" << QString();
        QTest::newRow("http LOCALHOST") << "HTTP://LOCALHOST:8765" << QString();
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8765" << QString();
        QTest::newRow("https with a path") << "https://kestrowan.example/base/path" << QString();

        QTest::newRow("http other host") << "http://kestrowan.example" << httpsOnly;
        QTest::newRow("http private network") << "http://192.168.1.10:8080" << httpsOnly;
        QTest::newRow("http 127.0.0.2") << "http://127.0.0.2" << httpsOnly;
        QTest::newRow("http localhost.example") << "http://localhost.example" << httpsOnly;
        QTest::newRow("ftp") << "ftp://kestrowan.example" << httpsOnly;
        QTest::newRow("no scheme") << "kestrowan.example" << httpsOnly;

        QTest::newRow("user info") << "https://user:secret@kestrowan.example" << invalidUrl;
        QTest::newRow("user only") << "https://user@kestrowan.example" << invalidUrl;
        QTest::newRow("query") << "https://kestrowan.example/?a=1" << invalidUrl;
        QTest::newRow("fragment") << "https://kestrowan.example/#top" << invalidUrl;
        QTest::newRow("user info on localhost") << "http://user@localhost" << invalidUrl;
        // The scheme is checked first.
        QTest::newRow("both rules broken") << "http://user@kestrowan.example/?a=1#f" << httpsOnly;
    }

    void baseAddressChecks()
    {
        QFETCH(QString, base);
        QFETCH(QString, error);
        QCOMPARE(invalidArgument([&] { KestrowanApi api(base); }), error);
    }

    void theCompiledInAddressPasses()
    {
        KestrowanApi api;
        QCOMPARE(api.baseUri(), QUrl(KestrowanApi::builtInBaseUrl()));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QueryMap>("query");
        QTest::addColumn<QByteArray>("address");

        const QString base = QStringLiteral("https://kestrowan.example");
        QTest::newRow("no query, no ?") << base << "/api/app/events" << QueryMap{}
                                        << QByteArray("https://kestrowan.example/api/app/events");
        QTest::newRow("port kept") << "http://127.0.0.1:8765" << "/api/app/events" << QueryMap{}
                                   << QByteArray("http://127.0.0.1:8765/api/app/events");
        QTest::newRow("base path replaced") << "https://kestrowan.example/old/base" << "/api/app/racers"
                                            << QueryMap{} << QByteArray("https://kestrowan.example/api/app/racers");
        QTest::newRow("empty value is a bare key")
            << base << "/api/app/events"
            << QueryMap{{"limit", "30"}, {"offset", "0"}, {"search", ""}}
            << QByteArray("https://kestrowan.example/api/app/events?limit=30&offset=0&search");
        QTest::newRow("insertion order, not sorted")
            << base << "/p" << QueryMap{{"z", "1"}, {"a", "2"}, {"m", "3"}}
            << QByteArray("https://kestrowan.example/p?z=1&a=2&m=3");
        QTest::newRow("Cyrillic words and a space")
            << base << "/api/app/racers" << QueryMap{{"q", "Иван Петров"}}
            << QByteArray("https://kestrowan.example/api/app/racers?q=%D0%98%D0%B2%D0%B0%D0%BD+%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2");
        QTest::newRow("reserved characters escaped")
            << base << "/p" << QueryMap{{"a&b=c", "1+1=2 & ok?#/"}}
            << QByteArray("https://kestrowan.example/p?a%26b%3Dc=1%2B1%3D2+%26+ok%3F%23%2F");
        QTest::newRow("unreserved kept") << base << "/p" << QueryMap{{"k", "Az09-._~"}}
                                         << QByteArray("https://kestrowan.example/p?k=Az09-._~");
        QTest::newRow("percent and star escaped") << base << "/p" << QueryMap{{"k", "100%*'"}}
                                                  << QByteArray("https://kestrowan.example/p?k=100%25%2A%27");
        QTest::newRow("empty key still written") << base << "/p" << QueryMap{{"", "v"}}
                                                 << QByteArray("https://kestrowan.example/p?=v");

        QTest::newRow("space in path") << base << "/api/app/racers/a b" << QueryMap{}
                                       << QByteArray("https://kestrowan.example/api/app/racers/a%20b");
        QTest::newRow("? and # in path") << base << "/api/app/racers/a?b#c" << QueryMap{}
                                         << QByteArray("https://kestrowan.example/api/app/racers/a%3Fb%23c");
        QTest::newRow("non-ASCII in path") << base << "/api/app/protocols/archives/кубок" << QueryMap{}
                                           << QByteArray("https://kestrowan.example/api/app/protocols/archives/%D0%BA%D1%83%D0%B1%D0%BE%D0%BA");
        QTest::newRow("percent in path is literal") << base << "/p/50%" << QueryMap{}
                                                    << QByteArray("https://kestrowan.example/p/50%25");
        QTest::newRow("dot segments resolved") << base << "/api/./app/x/../events" << QueryMap{}
                                               << QByteArray("https://kestrowan.example/api/app/events");
        QTest::newRow("dot-dot above the root") << base << "/../../api/app/events" << QueryMap{}
                                                << QByteArray("https://kestrowan.example/api/app/events");
        QTest::newRow("path with query") << base << "/api/app/events/7/participants"
                                         << QueryMap{{"search", "ё"}}
                                         << QByteArray("https://kestrowan.example/api/app/events/7/participants?search=%D1%91");
    }

    void addresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QueryMap, query);
        QFETCH(QByteArray, address);
        const KestrowanApi api(base);
        const QUrl url = api.uri(path, query);
        QCOMPARE(url.toEncoded(), address);
        QCOMPARE(url.host(), QUrl(base).host());
    }

    void nonLocalPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no leading slash") << "api/app/events";
        QTest::newRow("empty") << "";
        QTest::newRow("protocol-relative") << "//evil.example/api";
        QTest::newRow("backslash at start") << "/\\evil.example";
        QTest::newRow("backslash inside") << "/api/app\\events";
        QTest::newRow("absolute URL") << "https://evil.example/api";
    }

    void nonLocalPaths()
    {
        QFETCH(QString, path);
        const KestrowanApi api(QStringLiteral("https://kestrowan.example"));
        QCOMPARE(invalidArgument([&] { api.uri(path); }), notLocal);
        QCOMPARE(invalidArgument([&] { api.uri(path, {{"a", "b"}}); }), notLocal);
    }

    void queryMapOverwritesInPlace()
    {
        QueryMap query{{"limit", "30"}, {"offset", "0"}};
        query.set(QStringLiteral("limit"), QStringLiteral("10"));
        query.set(QStringLiteral("search"), QString());
        const KestrowanApi api(QStringLiteral("https://kestrowan.example"));
        QCOMPARE(api.uri(QStringLiteral("/p"), query).toEncoded(),
                 QByteArray("https://kestrowan.example/p?limit=10&offset=0&search"));
    }
};

QTEST_GUILESS_MAIN(ApiAddressesTest)
#include "tst_api_addresses.moc"
