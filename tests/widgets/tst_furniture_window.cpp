// The page furniture in the real window: headings in capitals, detail pages over
// the shell with a completion that ends when the page closes, and link opening
// with its snack bar.

#include "AppWindowHarness.h"
#include "ContentList.h"
#include "KestrowanApi.h"
#include "Row.h"
#include "ScriptedServer.h"

#include <QQmlProperty>
#include <QRegularExpression>
#include <QTest>

using kestrowan::ContentList;
using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;
using namespace Qt::StringLiterals;

namespace {

// Runs the real application window in each test through an AppWindowHarness of its own, so no
// state passes from one test to the next. The QML snippets below are laid over the window with
// overlay(); a test calls their functions through invokeMethod, and what happened is read back
// from properties of the probe, the navigation stack or the harness's URL opener. Work in the
// window goes on after a call returns, so expected changes are polled with the QTRY macros, while
// expected absences are checked after a wait or after a later event that must come.
const QByteArray furnitureProbe = R"(
import QtQuick
import Kestrowan

Item {
    property var context
    property int closedCount: 0

    PageTitle { objectName: "probeTitle"; x: 260; y: 440; width: 400; title: "Календарь гонок"; subtitle: "строка" }
    ErrorPanel { objectName: "probePanel"; x: 700; y: 440; message: "Сервер вернул неподдерживаемый формат списка." }

    function openDetail() {
        Navigation.showDetail(context, "Проба", "qrc:/qt/qml/Kestrowan/widgets/PageTitle.qml",
                              { objectName: "probePage", title: "страница пробы" })
            .then(() => closedCount++)
    }
    function openLink(link) { Navigation.openLink(context, link) }
    function openDestination(destination) { Navigation.openDestination(context, null, destination) }
}
)";

// A wrapped heading and subtitle, and a row with a two-line subtitle.
const QByteArray lineProbe = R"(
import QtQuick
import KestrowanStyle
import Kestrowan

Rectangle {
    id: probe
    width: 560; height: 520
    color: Theme.paper

    // The top of every line of `target`'s latest layout.
    property Item target
    property var lineTops: []
    Connections {
        target: probe.target
        function onLineLaidOut(line) {
            if (line.number === 0)
                probe.lineTops = []
            probe.lineTops.push(line.y)
        }
    }

    Column {
        x: 20; y: 20; width: 300; spacing: 12
        PageTitle {
            width: parent.width
            title: "Открытое первенство области по шоссейным гонкам"
            subtitle: "18 мая 2025 10:00\nСтадион «Локомотив», главный вход"
        }
        ItemRow {
            width: parent.width
            title: "Гран-при весны"
            subtitle: "18 мая 2025 · Тверь\nКлуб «Вираж»"
        }
    }
}
)";

// One page of 30 events that promises a next one.
QByteArray calendarPage()
{
    // The ids run from 0 to 29, and nextOffset equals the number of events sent, 30, so the offset
    // continues where this page stops. With hasMore set to true the list offers the button that
    // failedNextPageBringsItsPanelIntoView() clicks.
    QByteArray events;
    for (int i = 0; i < 30; ++i) {
        // The comma goes before each event except the first, because JSON allows none after the
        // last element.
        if (i > 0)
            events += ',';
        events += R"({"id": )" + QByteArray::number(i) + R"(, "title": "Гонка )" + QByteArray::number(i)
                  + R"(", "startDate": "2026-05-18", "location": "Тверь"})";
    }
    return R"({"events": [)" + events + R"(], "page": {"hasMore": true, "nextOffset": 30}})";
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class FurnitureWindowTest : public QObject {
    Q_OBJECT
private slots:
    void pageTitleAndErrorPanel();
    void detailPageOpensOverTheShellAndCompletesOnClose();
    void destinationWithoutAPageOpensNothing();
    void openLinkResolvesAgainstTheSite();
    void failedOpeningShowsTheSnackBarOnce();
    void lineHeightsAreMultiplesOfTheSize_data();
    void lineHeightsAreMultiplesOfTheSize();
    void failedNextPageBringsItsPanelIntoView();
};

void FurnitureWindowTest::lineHeightsAreMultiplesOfTheSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("step");
    // The steps are font size times factor: 44 * 1.1 gives 48.4 here, and the two rows below give
    // 21 and 19.6. A change of size or factor in the styles has to be repeated here.
    QTest::newRow("page title") << u"pageTitleText"_s << 44 * 1.1;
    QTest::newRow("page subtitle") << u"pageSubtitleText"_s << 15 * 1.4;
    QTest::newRow("row subtitle") << u"rowSubtitle"_s << 14 * 1.4;
}

// Lines step by the size times the factor, not by the face's own (for Oswald much
// larger) line spacing times the factor.
void FurnitureWindowTest::lineHeightsAreMultiplesOfTheSize()
{
    QFETCH(QString, text);
    QFETCH(qreal, step);
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(lineProbe);
    // The search starts at the probe, because the window beneath can hold items with the same
    // object names.
    QQuickItem *item = app.find(text, probe);
    QVERIFY(item);
    // Lay the text out again with the probe listening.
    probe->setProperty("target", QVariant::fromValue(item));
    item->setWidth(item->width() - 1);
    item->setWidth(item->width() + 1);
    AppWindowHarness::settle(50);
    const QVariantList tops = probe->property("lineTops").toList();
    // With fewer than two lines the loop below would check nothing and the test would pass without
    // a measurement.
    QVERIFY2(tops.size() >= 2, qPrintable(QString::number(tops.size())));
    for (qsizetype i = 1; i < tops.size(); ++i) {
        // A top can be off by a fraction of 1/64, about 0.016. A step of 19.6 is 1254.4 such
        // units, and 1254 of them make 19.594, well within the tolerance of 0.05.
        const qreal measured = tops.at(i).toReal() - tops.at(i - 1).toReal();
        // Text positions lines in 1/64 units.
        QVERIFY2(qAbs(measured - step) < 0.05, qPrintable(u"line %1 steps %2"_s.arg(i).arg(measured)));
    }
    app.screenshot(u"furniture-line-heights"_s);
}

// After a next page fails below rows that fill the view, the error panel with its
// retry comes into sight by itself.
void FurnitureWindowTest::failedNextPageBringsItsPanelIntoView()
{
    ScriptedServer server;
    // Both replies are queued before the window exists, since it asks for the first page as it
    // starts. The first request takes the calendar page, the next one the failure.
    server.enqueue(Reply::json(200, calendarPage()));
    server.enqueue(Reply::json(500, R"({"error": "internal"})"));
    AppWindowHarness app(server.url().toString());
    QQuickItem *view = nullptr;
    // The assignment is part of the polled expression, so view ends up with the item found by the
    // successful try.
    QTRY_VERIFY((view = app.findVisible(u"calendarList"_s)) != nullptr);
    auto *list = view->property("list").value<ContentList *>();
    // Waiting for the rows as well as for the idle state keeps this from passing before the first
    // load has begun.
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading() && list->count() == 30, 10000);
    QQuickItem *rows = app.find(u"rows"_s, view);
    // The load button lies below the 30 rows, so the view has to be at its end before the button
    // can be clicked.
    QMetaObject::invokeMethod(rows, "positionViewAtEnd");
    AppWindowHarness::settle(200);
    app.click(app.findVisible(u"loadMoreButton"_s, view));
    QTRY_VERIFY_WITH_TIMEOUT(list->hasError() && !list->loading(), 10000);

    // The panel scrolls in once it has been laid out; a loaded machine takes a
    // while to get there.
    QQuickItem *retry = nullptr;
    QRectF button;
    // The frame of the rows stays put while its content scrolls, so it is mapped to scene
    // coordinates once; the button moves and is mapped again on each try.
    const QRectF viewport = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
    // Returns false until the button exists, then asks whether its whole rectangle lies in the
    // viewport. A button cut off by the lower edge does not count.
    const auto inView = [&] {
        retry = app.findVisible(u"retryButton"_s, view);
        if (!retry)
            return false;
        button = retry->mapRectToScene(QRectF(0, 0, retry->width(), retry->height()));
        return viewport.contains(button);
    };
    QTRY_VERIFY_WITH_TIMEOUT(inView(), 5000);
    // The failure must leave the rows of the first page in the list.
    QCOMPARE(list->count(), 30);
    app.screenshot(u"furniture-next-page-failed"_s);
}

void FurnitureWindowTest::pageTitleAndErrorPanel()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    // The probe passes the title in mixed case. The capitals are looked for in the text property
    // itself, so a font setting that merely draws capitals would not satisfy this.
    QCOMPARE(app.find(u"pageTitleText"_s, probe)->property("text").toString(), u"КАЛЕНДАРЬ ГОНОК"_s);
    QCOMPARE(app.find(u"pageTitleText"_s, probe)->property("font").value<QFont>().family(), u"Oswald"_s);
    QCOMPARE(app.find(u"errorMessage"_s, probe)->property("text").toString(),
             u"Сервер вернул неподдерживаемый формат списка."_s);
    // The probe sets no label for the button, so this is the panel's own default.
    QCOMPARE(app.find(u"retryButton"_s, probe)->property("text").toString(), u"ПОВТОРИТЬ"_s);
}

void FurnitureWindowTest::detailPageOpensOverTheShellAndCompletesOnClose()
{
    AppWindowHarness app;
    QQuickItem *shell = app.find(u"desktopShell"_s);
    QQuickItem *probe = app.overlay(furnitureProbe);
    // The context property is a var, so the item is wrapped as a QObject pointer for QML to
    // receive it as an object.
    probe->setProperty("context", QVariant::fromValue<QObject *>(shell));
    QObject *stack = app.find(u"navigation"_s);

    QMetaObject::invokeMethod(probe, "openDetail");
    // Depth 2 means the shell plus the pushed page.
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_VERIFY(app.findVisible(u"detailTitle"_s));
    QCOMPARE(app.findVisible(u"detailTitle"_s)->property("text").toString(), u"Проба"_s);
    QTRY_VERIFY(app.findVisible(u"probePage"_s));
    // The promise from showDetail must still be pending while the page is open; a completion on
    // opening would already have raised the count.
    QCOMPARE(probe->property("closedCount").toInt(), 0);
    // The shell stays alive beneath the page.
    QCOMPARE(app.find(u"desktopShell"_s), shell);

    // The stack is busy while its transition runs, so the click waits until the back button has
    // come to rest.
    QTRY_VERIFY(!stack->property("busy").toBool());
    app.click(app.findVisible(u"backButton"_s));
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    QTRY_COMPARE(probe->property("closedCount").toInt(), 1);
    // The popped page may be destroyed a little after the depth has dropped, hence the polling.
    QTRY_VERIFY(!app.find(u"probePage"_s));
    // The same pointer as at the start shows that the shell was kept, not built anew.
    QCOMPARE(app.find(u"desktopShell"_s), shell);
}

void FurnitureWindowTest::destinationWithoutAPageOpensNothing()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    probe->setProperty("context", QVariant::fromValue<QObject *>(app.find(u"desktopShell"_s)));
    QObject *stack = app.find(u"navigation"_s);

    const QVariantMap nowhere = kestrowan::toVariant(kestrowan::Destination{u"nowhere"_s, u"Никуда"_s, u"1"_s});
    // The key is there even for an unregistered screen: a missing key would give an invalid
    // variant, which is not equal to one holding a QString.
    QCOMPARE(nowhere.value(u"url"_s), QVariant(QString()));
    // This has to come before the call. It also makes the warning mandatory, as Qt Test fails a
    // test whose announced message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no page for screen nowhere"_s));
    QMetaObject::invokeMethod(probe, "openDestination", Q_ARG(QVariant, nowhere));
    // The depth is 1 from the start, so polling for it would succeed at once; the wait gives a
    // wrongly opened page time to appear.
    AppWindowHarness::settle();
    QCOMPARE(stack->property("depth").toInt(), 1);

    // A registered screen opens.
    const QVariantMap race = kestrowan::toVariant(kestrowan::Destination{u"race"_s, u"Гонка"_s, u"7"_s});
    QVERIFY(!race.value(u"url"_s).toString().isEmpty());
    QMetaObject::invokeMethod(probe, "openDestination", Q_ARG(QVariant, race));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_COMPARE(app.findVisible(u"detailTitle"_s)->property("text").toString(), u"Гонка"_s);
}

void FurnitureWindowTest::openLinkResolvesAgainstTheSite()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    probe->setProperty("context", QVariant::fromValue<QObject *>(probe));
    // A reference to the opener's own list, so each later check sees the links added since.
    auto &opened = app.platform().urlOpener->opened;

    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, u"/account"_s));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).path(), u"/account"_s);
    // A link with only a path takes its host from the built-in base URL.
    QCOMPARE(opened.at(0).host(), QUrl(kestrowan::KestrowanApi::builtInBaseUrl()).host());

    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, u"http://example.org/x"_s));
    QTRY_COMPARE(opened.size(), 2);
    // An absolute link is opened unchanged.
    QCOMPARE(opened.at(1), QUrl(u"http://example.org/x"_s));

    // Refused links go nowhere and say nothing; the next good link still opens.
    for (const QString &refused : {u"mailto:org@example.org"_s, u"ftp://example.org/f"_s, u"https://u:p@example.org/"_s})
        QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, refused));
    // An empty variant reaches QML as undefined and opens the site with no path. It also closes
    // the check on the three refused links: had one of them opened, it would stand at index 2 and
    // the count would pass 3.
    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, QVariant()));
    QTRY_COMPARE(opened.size(), 3);
    QCOMPARE(opened.at(2).path(), QString());
    // find() rather than findVisible(), so a hidden snack bar would fail this too.
    QVERIFY(!app.find(u"snackBarText"_s));
}

void FurnitureWindowTest::failedOpeningShowsTheSnackBarOnce()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    probe->setProperty("context", QVariant::fromValue<QObject *>(probe));
    // Makes the opener turn links down; it must be set before the link is opened.
    app.platform().urlOpener->accept = false;

    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, u"/account"_s));
    QTRY_VERIFY(app.findVisible(u"snackBarText"_s));
    QCOMPARE(app.findVisible(u"snackBarText"_s)->property("text").toString(), u"Не удалось открыть ссылку."_s);
    QCOMPARE(app.findAll(u"snackBarText"_s).size(), 1);
    AppWindowHarness::settle(400); // the popup fades in
    app.screenshot(u"furniture-snack-bar"_s);
    // It goes by itself after its four seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!app.find(u"snackBarText"_s), 10000);
}

// The window needs a GUI application, which this main function creates. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(FurnitureWindowTest)
#include "tst_furniture_window.moc"
