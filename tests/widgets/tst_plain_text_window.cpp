// Reply text in the real window is shown as written: a tag in a row or on a
// detail page is neither rendered as markup nor followed, so an <img> fetches
// nothing.

#include "AppWindowHarness.h"
#include "ScriptedServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;
using namespace Qt::StringLiterals;

namespace {

bool imageRequested(const ScriptedServer &server)
{
    for (const auto &request : server.requests()) {
        if (request.path.toLower().contains("probe"))
            return true;
    }
    return false;
}

} // namespace

class PlainTextWindowTest : public QObject {
    Q_OBJECT
private slots:
    void replyMarkupIsShownLiterally();
};

void PlainTextWindowTest::replyMarkupIsShownLiterally()
{
    ScriptedServer server;
    const QString image = u"<img src=\"%1/probe.png\" width=\"300\" height=\"300\">"_s.arg(server.url().toString());
    const QString title = u"<b>Весенняя</b> гонка "_s + image;
    const QString organizer = u"<b>Клуб</b> <i>Вело</i>"_s;

    QJsonObject event{{u"id"_s, u"7"_s},      {u"title"_s, title},          {u"startDate"_s, u"2025-05-18"_s},
                      {u"location"_s, image}, {u"organizer"_s, organizer}};
    server.enqueue(Reply::json(200, QJsonDocument(QJsonObject{{u"events"_s, QJsonArray{event}}}).toJson()));
    const QJsonObject race{
        {u"event"_s, QJsonObject{{u"title"_s, title}, {u"organizer"_s, organizer + u"\n"_s + image}}},
        {u"description"_s,
         QJsonArray{QJsonObject{{u"heading"_s, u"<u>О гонке</u>"_s},
                                {u"items"_s, QJsonArray{QJsonObject{{u"text"_s, image}}}}}}},
    };
    server.enqueue(Reply::json(200, QJsonDocument(race).toJson()));

    AppWindowHarness app(server.url().toString());
    QTRY_VERIFY_WITH_TIMEOUT(app.findVisible(u"rowTitle"_s), 20000);

    // The row: the tags stay as text, and the subtitle keeps its line break (as
    // markup, the break would fold into a space).
    QQuickItem *rowTitle = app.findVisible(u"rowTitle"_s);
    QCOMPARE(rowTitle->property("text").toString(), title);
    QQuickItem *subtitle = app.findVisible(u"rowSubtitle"_s);
    QCOMPARE(subtitle->property("text").toString(), u"18 мая 2025 · "_s + image + u"\n"_s + organizer);
    QVERIFY(subtitle->property("lineCount").toInt() >= 2);
    QVERIFY(subtitle->property("contentHeight").toReal() < 200); // no 300-pixel picture inside
    app.screenshot(u"plain-text-row"_s);

    // The detail page: heading, organizer, description heading and bullet.
    app.click(app.findVisible(u"row_0"_s));
    QTRY_VERIFY_WITH_TIMEOUT(app.findVisible(u"organizer"_s), 20000);
    QCOMPARE(server.requests().size(), 2);
    QQuickItem *organizerLabel = app.findVisible(u"organizer"_s);
    QCOMPARE(organizerLabel->property("text").toString(), organizer + u"\n"_s + image);
    QCOMPARE(organizerLabel->property("lineCount").toInt(), 2);
    QVERIFY(app.findText(u"<U>О ГОНКЕ</U>"_s));
    // The bullet is selectable rich text: what it shows is the tag as written.
    QQuickItem *bullet = app.findVisible(u"descriptionBullet"_s);
    QVERIFY(bullet);
    QString shown;
    QVERIFY(QMetaObject::invokeMethod(bullet, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0),
                                      Q_ARG(int, bullet->property("length").toInt())));
    QCOMPARE(shown, u"• "_s + image);
    // The race page's own heading, not the calendar's beneath it.
    auto *page = app.find(u"navigation"_s)->property("currentItem").value<QQuickItem *>();
    QCOMPARE(app.find(u"pageTitleText"_s, page)->property("text").toString(), title.toUpper());
    app.screenshot(u"plain-text-detail"_s);

    // Give a fetch every chance to start: none does.
    AppWindowHarness::settle(1000);
    QVERIFY(!imageRequested(server));
    QCOMPARE(server.requests().size(), 2);
}

QTEST_MAIN(PlainTextWindowTest)
#include "tst_plain_text_window.moc"
