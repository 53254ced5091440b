// The page furniture in the real window: headings in capitals, detail pages over
// the shell with a completion that ends when the page closes, and link opening
// with its snack bar.

#include "AppWindowHarness.h"
#include "KestrowanApi.h"
#include "Row.h"

#include <QQmlProperty>
#include <QRegularExpression>
#include <QTest>

using kestrowan::testing::AppWindowHarness;
using namespace Qt::StringLiterals;

namespace {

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

} // namespace

class FurnitureWindowTest : public QObject {
    Q_OBJECT
private slots:
    void pageTitleAndErrorPanel();
    void detailPageOpensOverTheShellAndCompletesOnClose();
    void destinationWithoutAPageOpensNothing();
    void openLinkResolvesAgainstTheSite();
    void failedOpeningShowsTheSnackBarOnce();
};

void FurnitureWindowTest::pageTitleAndErrorPanel()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    QCOMPARE(app.find(u"pageTitleText"_s, probe)->property("text").toString(), u"КАЛЕНДАРЬ ГОНОК"_s);
    QCOMPARE(app.find(u"pageTitleText"_s, probe)->property("font").value<QFont>().family(), u"Oswald"_s);
    QCOMPARE(app.find(u"errorMessage"_s, probe)->property("text").toString(),
             u"Сервер вернул неподдерживаемый формат списка."_s);
    QCOMPARE(app.find(u"retryButton"_s, probe)->property("text").toString(), u"ПОВТОРИТЬ"_s);
}

void FurnitureWindowTest::detailPageOpensOverTheShellAndCompletesOnClose()
{
    AppWindowHarness app;
    QQuickItem *shell = app.find(u"desktopShell"_s);
    QQuickItem *probe = app.overlay(furnitureProbe);
    probe->setProperty("context", QVariant::fromValue<QObject *>(shell));
    QObject *stack = app.find(u"navigation"_s);

    QMetaObject::invokeMethod(probe, "openDetail");
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_VERIFY(app.findVisible(u"detailTitle"_s));
    QCOMPARE(app.findVisible(u"detailTitle"_s)->property("text").toString(), u"Проба"_s);
    QTRY_VERIFY(app.findVisible(u"probePage"_s));
    QCOMPARE(probe->property("closedCount").toInt(), 0);
    // The shell stays alive beneath the page.
    QCOMPARE(app.find(u"desktopShell"_s), shell);

    QTRY_VERIFY(!stack->property("busy").toBool());
    app.click(app.findVisible(u"backButton"_s));
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    QTRY_COMPARE(probe->property("closedCount").toInt(), 1);
    QTRY_VERIFY(!app.find(u"probePage"_s));
    QCOMPARE(app.find(u"desktopShell"_s), shell);
}

void FurnitureWindowTest::destinationWithoutAPageOpensNothing()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    probe->setProperty("context", QVariant::fromValue<QObject *>(app.find(u"desktopShell"_s)));
    QObject *stack = app.find(u"navigation"_s);

    const QVariantMap nowhere = kestrowan::toVariant(kestrowan::Destination{u"nowhere"_s, u"Никуда"_s, u"1"_s});
    QCOMPARE(nowhere.value(u"url"_s), QVariant(QString()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no page for screen nowhere"_s));
    QMetaObject::invokeMethod(probe, "openDestination", Q_ARG(QVariant, nowhere));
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
    auto &opened = app.platform().urlOpener->opened;

    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, u"/account"_s));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).path(), u"/account"_s);
    QCOMPARE(opened.at(0).host(), QUrl(kestrowan::KestrowanApi::builtInBaseUrl()).host());

    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, u"http://example.org/x"_s));
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1), QUrl(u"http://example.org/x"_s));

    // Refused links go nowhere and say nothing; the next good link still opens.
    for (const QString &refused : {u"mailto:org@example.org"_s, u"ftp://example.org/f"_s, u"https://u:p@example.org/"_s})
        QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, refused));
    QMetaObject::invokeMethod(probe, "openLink", Q_ARG(QVariant, QVariant()));
    QTRY_COMPARE(opened.size(), 3);
    QCOMPARE(opened.at(2).path(), QString());
    QVERIFY(!app.find(u"snackBarText"_s));
}

void FurnitureWindowTest::failedOpeningShowsTheSnackBarOnce()
{
    AppWindowHarness app;
    QQuickItem *probe = app.overlay(furnitureProbe);
    probe->setProperty("context", QVariant::fromValue<QObject *>(probe));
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

QTEST_MAIN(FurnitureWindowTest)
#include "tst_furniture_window.moc"
