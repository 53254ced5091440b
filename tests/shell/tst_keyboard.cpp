// The window driven from the keyboard alone: the shortcuts for sections, closing
// pages and dialogs, search, refresh and quitting; Tab through the controls of the
// screen on display; Enter and Space on the focused control.

#include "AppWindowHarness.h"
#include "ContentList.h"
#include "DemoServiceProcess.h"

#include <QGuiApplication>

#include <algorithm>
#include <QKeySequence>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using kestrowan::ContentList;
using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::DemoServiceProcess;
using namespace Qt::StringLiterals;

namespace {

constexpr int loadLimit = 20000;

ContentList *calendarList(AppWindowHarness &app)
{
    QQuickItem *view = app.findVisible(u"calendarList"_s);
    return view ? view->property("list").value<ContentList *>() : nullptr;
}

// Shortcuts only reach the window that has the keyboard.
bool calendarLoaded(AppWindowHarness &app)
{
    return QTest::qWaitFor([&] { return calendarList(app) && !calendarList(app)->loading(); }, loadLimit);
}

// Opens the race of the calendar's first row as a detail page.
bool openRace(AppWindowHarness &app)
{
    if (!calendarLoaded(app))
        return false;
    QQuickItem *row = app.findVisible(u"row_0"_s);
    if (!row)
        return false;
    app.click(row);
    return QTest::qWaitFor([&] { return app.depth() == 2 && !app.navigation()->property("busy").toBool(); }, loadLimit);
}

// Opens a race's participants as the race page would, and returns their
// search field.
QQuickItem *openParticipants(AppWindowHarness &app)
{
    QQuickItem *opener = app.overlay(R"(
import QtQuick
import Kestrowan
Item {
    property Item context
    property var api
    function open() {
        Navigation.showDetail(context, "Участники", "qrc:/qt/qml/Kestrowan/races/ParticipantsPage.qml",
                              { api: api, identifier: "1" })
    }
}
)");
    opener->setProperty("context", QVariant::fromValue(app.findVisible(u"calendarList"_s)));
    opener->setProperty("api", app.appState()->property("api"));
    QMetaObject::invokeMethod(opener, "open");
    QQuickItem *field = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return app.depth() == 2 && (field = app.findVisible(u"searchField"_s, app.currentPage())); }, loadLimit);
    return shown ? field : nullptr;
}

// Whether an item and all its ancestors are visible and it lies inside the window.
bool onScreen(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return false;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return box.intersects(QRectF(0, 0, item->window()->width(), item->window()->height()));
}

// The control that holds keyboard focus: the focused item or the control it is
// part of. A Tab stop that is no control (a selectable text, a chart) is its own.
QQuickItem *focusedControl(AppWindowHarness &app)
{
    QQuickItem *item = app.window()->activeFocusItem();
    while (item && !item->inherits("QQuickControl") && !item->activeFocusOnTab() && item->parentItem())
        item = item->parentItem();
    return item;
}

// What took focus on one Tab press.
struct Stop {
    QQuickItem *control;
    QString name; // its objectName at that moment (list rows are renamed when reused)
    bool onScreen;
};

// Presses Tab until the focus comes back round (or `limit` presses), and returns
// the controls in the order they took focus.
QList<Stop> tabRound(AppWindowHarness &app, int limit)
{
    app.activate();
    QList<Stop> order;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(app.window(), Qt::Key_Tab);
        AppWindowHarness::settle(20);
        QQuickItem *control = focusedControl(app);
        if (!control || std::any_of(order.cbegin(), order.cend(), [&](const Stop &stop) { return stop.control == control; }))
            break;
        order << Stop{control, control->objectName(), onScreen(control)};
    }
    return order;
}

// How many of the stops carry a name that starts so.
qsizetype stopsNamed(const QList<Stop> &order, const QString &prefix)
{
    return std::count_if(order.cbegin(), order.cend(), [&](const Stop &stop) { return stop.name.startsWith(prefix); });
}

QString offScreen(const QList<Stop> &order)
{
    QStringList names;
    for (const Stop &stop : order) {
        if (!stop.onScreen)
            names << stop.name + u" ("_s + QString::fromLatin1(stop.control->metaObject()->className()) + u')';
    }
    return names.join(u", "_s);
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void sectionShortcuts_data();
    void sectionShortcuts();
    void closeShortcuts_data();
    void closeShortcuts();
    void dialogClosesBeforeThePage();
    void refreshShortcuts_data();
    void refreshShortcuts();
    void searchShortcutFocusesTheField();
    void escapeClearsTheSearchFirst();
    void tabStaysOnTheScreenOnDisplay();
    void enterAndSpaceActivate();
    void backReturnsFocusToTheRow_data();
    void backReturnsFocusToTheRow();
    void closedMenuReturnsFocus_data();
    void closedMenuReturnsFocus();
    void quitClosesTheWindow();

private:
    std::unique_ptr<DemoServiceProcess> m_service;
};

void KeyboardTest::initTestCase()
{
    m_service = std::make_unique<DemoServiceProcess>();
    QVERIFY2(!m_service->baseUrl().isEmpty(), qPrintable(m_service->console()));
}

void KeyboardTest::sectionShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("section");
    QTest::newRow("Ctrl+2") << QKeySequence(u"Ctrl+2"_s) << 1;
    QTest::newRow("Ctrl+3") << QKeySequence(u"Ctrl+3"_s) << 2;
    QTest::newRow("Ctrl+4") << QKeySequence(u"Ctrl+4"_s) << 3;
    QTest::newRow("Ctrl+5") << QKeySequence(u"Ctrl+5"_s) << 4;
}

// A section shortcut shows its section, also from a detail page, which closes;
// Ctrl+1 comes back to the races as they were.
void KeyboardTest::sectionShortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, section);
    AppWindowHarness app(m_service->baseUrl());
    QObject *shellState = app.find(u"desktopShell"_s)->property("shellState").value<QObject *>();
    QVERIFY(calendarLoaded(app));
    ContentList *races = calendarList(app);
    QVERIFY(openRace(app));

    app.press(keys);
    QTRY_COMPARE(shellState->property("currentSection").toInt(), section);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    QVERIFY(!calendarList(app));

    app.press(QKeySequence(u"Ctrl+1"_s));
    QTRY_COMPARE(shellState->property("currentSection").toInt(), 0);
    QTRY_COMPARE(calendarList(app), races);
}

void KeyboardTest::closeShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Alt+Left") << QKeySequence(Qt::AltModifier | Qt::Key_Left);
}

void KeyboardTest::closeShortcuts()
{
    QFETCH(QKeySequence, keys);
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    ContentList *races = calendarList(app);
    QVERIFY(openRace(app));
    app.press(keys);
    QTRY_COMPARE(app.depth(), 1);
    QCOMPARE(calendarList(app), races);

    // On the shell itself there is nothing to close.
    app.press(keys);
    QCOMPARE(app.depth(), 1);
    QVERIFY(calendarList(app));
}

// With a dialog open over a detail page, the first press closes the dialog and
// leaves the page; the next one closes the page.
void KeyboardTest::dialogClosesBeforeThePage()
{
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(openRace(app));
    QQuickItem *holder = app.overlay(R"(
import QtQuick
import QtQuick.Controls
Item {
    property alias dialog: dialog
    Dialog {
        id: dialog
        objectName: "dialog"
        modal: true
        title: "Проверка"
        standardButtons: Dialog.Ok
    }
}
)");
    QObject *dialog = holder->property("dialog").value<QObject *>();
    QVERIFY(dialog);
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::AltModifier | Qt::Key_Left)}) {
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        app.press(keys);
        QTRY_VERIFY2(!dialog->property("visible").toBool(), qPrintable(keys.toString()));
        QCOMPARE(app.depth(), 2);
    }
    app.press(QKeySequence(Qt::Key_Escape));
    QTRY_COMPARE(app.depth(), 1);
}

void KeyboardTest::refreshShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("F5") << QKeySequence(Qt::Key_F5);
    QTest::newRow("Ctrl+R") << QKeySequence(u"Ctrl+R"_s);
}

// The list on display loads again from its first page; while it loads, the key
// does nothing more (its refresh button is disabled).
void KeyboardTest::refreshShortcuts()
{
    QFETCH(QKeySequence, keys);
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    ContentList *list = calendarList(app);
    QSignalSpy loads(list, &QAbstractItemModel::modelReset);
    app.press(keys);
    QTRY_VERIFY(loads.size() >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    QCOMPARE(list->count(), 30);
    QCOMPARE(calendarList(app), list);
}

void KeyboardTest::searchShortcutFocusesTheField()
{
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    // The calendar has no search field: the key changes nothing.
    app.activate();
    QQuickItem *before = app.window()->activeFocusItem();
    app.press(QKeySequence(u"Ctrl+F"_s));
    QCOMPARE(app.window()->activeFocusItem(), before);

    // A race's participants have one.
    QQuickItem *field = openParticipants(app);
    QVERIFY(field);
    app.window()->contentItem()->forceActiveFocus();
    QVERIFY(!field->hasActiveFocus());
    app.press(QKeySequence(u"Ctrl+F"_s));
    QTRY_VERIFY(field->hasActiveFocus());
}

// Escape in a search field that holds text clears it, without a search; in the
// empty field it closes the page as anywhere else.
void KeyboardTest::escapeClearsTheSearchFirst()
{
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    app.activate();
    QQuickItem *field = openParticipants(app);
    QVERIFY(field);
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    auto *list = app.findVisible(u"ParticipantsPage"_s, app.currentPage())->property("list").value<ContentList *>();
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    const int rows = list->count();
    QSignalSpy loads(list, &QAbstractItemModel::modelReset);
    field->forceActiveFocus(Qt::TabFocusReason);
    app.type(u"Ив"_s);
    QCOMPARE(field->property("text").toString(), u"Ив"_s);

    app.press(QKeySequence(Qt::Key_Escape));
    QCOMPARE(app.depth(), 2);
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(list->searchText(), QString());
    QVERIFY(field->hasActiveFocus());
    AppWindowHarness::settle(200);
    QVERIFY(!list->loading());
    QCOMPARE(loads.size(), 0);
    QCOMPARE(list->count(), rows);

    app.press(QKeySequence(Qt::Key_Escape));
    QTRY_COMPARE(app.depth(), 1);
}

// Tab goes through the controls of the screen on display, in reading order, and
// never into a hidden section or the shell beneath a detail page.
void KeyboardTest::tabStaysOnTheScreenOnDisplay()
{
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    AppWindowHarness::settle(300);
    const QList<Stop> shellOrder = tabRound(app, 120);
    QVERIFY(shellOrder.size() > 8);
    QVERIFY2(offScreen(shellOrder).isEmpty(), qPrintable(u"focus off screen: "_s + offScreen(shellOrder)));
    const auto indexOf = [&](const QString &name) {
        for (int i = 0; i < shellOrder.size(); ++i) {
            if (shellOrder.at(i).name == name)
                return i;
        }
        return -1;
    };
    // Side panel, then the filters, the tool row, the rows (one stop, at the
    // first row) and the next page's button below them, top to bottom.
    const QStringList reading{u"sectionEntry0"_s, u"sectionEntry4"_s, u"segment_upcoming"_s,
                              u"disciplineMenu"_s, u"refreshButton"_s, u"row_0"_s, u"loadMoreButton"_s};
    int last = -1;
    for (const QString &name : reading) {
        const int at = indexOf(name);
        QVERIFY2(at > last, qPrintable(name + u" out of reading order"_s));
        last = at;
    }
    QCOMPARE(stopsNamed(shellOrder, u"row_"_s), 1);

    // The round scrolled the rows along with the focus; back to the top.
    QMetaObject::invokeMethod(app.find(u"rows"_s, app.findVisible(u"calendarList"_s)), "positionViewAtBeginning");
    AppWindowHarness::settle(100);
    QVERIFY(openRace(app));
    QTRY_VERIFY(app.findVisible(u"raceButton_site"_s));
    const QList<Stop> pageOrder = tabRound(app, 60);
    QVERIFY(!pageOrder.isEmpty());
    QVERIFY2(offScreen(pageOrder).isEmpty(), qPrintable(u"focus off screen: "_s + offScreen(pageOrder)));
    QQuickItem *page = app.currentPage();
    for (const Stop &stop : pageOrder)
        QVERIFY2(page->isAncestorOf(stop.control), qPrintable(stop.name + u" is not on the page"_s));
    // The schedule and the links are lists of their own, one stop each.
    QCOMPARE(stopsNamed(pageOrder, u"scheduleRow_"_s), 1);
    QCOMPARE(stopsNamed(pageOrder, u"linkRow_"_s), 1);
}

void KeyboardTest::enterAndSpaceActivate()
{
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    AppWindowHarness::settle(300);
    app.activate();
    // Enter on a focused row opens its race.
    QQuickItem *row = app.findVisible(u"row_0"_s);
    row->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(app.findVisible(u"backButton"_s));

    // Enter on the focused back button closes the page, and so does Space.
    QQuickItem *back = app.findVisible(u"backButton"_s);
    back->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_COMPARE(app.depth(), 1);

    app.findVisible(u"row_0"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window(), Qt::Key_Space);
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    app.findVisible(u"backButton"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window(), Qt::Key_Space);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());

    // Enter on a focused section entry shows its section.
    QObject *shellState = app.find(u"desktopShell"_s)->property("shellState").value<QObject *>();
    app.findVisible(u"sectionEntry2"_s)->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_COMPARE(shellState->property("currentSection").toInt(), 2);
}

void KeyboardTest::backReturnsFocusToTheRow_data()
{
    QTest::addColumn<QKeySequence>("keys"); // empty: a click on the back button
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Alt+Left") << QKeySequence(Qt::AltModifier | Qt::Key_Left);
    QTest::newRow("back button") << QKeySequence();
}

// The row that opened a page has the keyboard focus, with its ring, once the
// page is closed again.
void KeyboardTest::backReturnsFocusToTheRow()
{
    QFETCH(QKeySequence, keys);
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    AppWindowHarness::settle(300);
    app.activate();
    app.findVisible(u"refreshButton"_s)->forceActiveFocus(Qt::TabFocusReason);
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(app.window(), key);
    QQuickItem *row = app.window()->activeFocusItem();
    QCOMPARE(row->objectName(), u"row_2"_s);
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    QVERIFY(!row->hasActiveFocus());

    if (keys.isEmpty())
        app.click(app.findVisible(u"backButton"_s));
    else
        app.press(keys);
    QTRY_COMPARE(app.depth(), 1);
    QTRY_COMPARE(app.window()->activeFocusItem(), row);
    QCOMPARE(row->objectName(), u"row_2"_s);
    QVERIFY(row->property("visualFocus").toBool());
}

void KeyboardTest::closedMenuReturnsFocus_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("a row's copy menu") << u"row_0"_s << int(Qt::Key_Menu) << u"copyMenu"_s;
    QTest::newRow("the theme menu") << u"themeButtonWide"_s << int(Qt::Key_Space) << u"themeMenu"_s;
}

// A menu opened from the keyboard and closed with Escape leaves the focus on
// the control that opened it.
void KeyboardTest::closedMenuReturnsFocus()
{
    QFETCH(QString, opener);
    QFETCH(int, key);
    QFETCH(QString, menu);
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(calendarLoaded(app));
    AppWindowHarness::settle(300);
    app.activate();
    QQuickItem *control = app.findVisible(opener);
    QVERIFY(control);
    control->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(app.window(), Qt::Key(key));
    // A copy menu is made when it opens and goes when it closes.
    QPointer<QObject> shown;
    const auto menuShown = [&] {
        shown = control->findChild<QObject *>(menu);
        if (!shown)
            shown = app.window()->findChild<QObject *>(menu);
        return shown && shown->property("opened").toBool();
    };
    QTRY_VERIFY(menuShown());
    QVERIFY(!control->hasActiveFocus());
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown || !shown->property("visible").toBool());
    QTRY_COMPARE(app.window()->activeFocusItem(), control);
}

void KeyboardTest::quitClosesTheWindow()
{
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(app.window()->isVisible());
    app.press(QKeySequence(u"Ctrl+Q"_s));
    QTRY_VERIFY(!app.window()->isVisible());
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
