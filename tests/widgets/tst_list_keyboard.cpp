// A paged list walked from the keyboard in the real window: one Tab stop entered
// at its current row, the arrows, Page Up/Down, Home and End moving the current
// row with the focus, the next page's button after the rows, and Enter opening
// the current row.

#include "AppWindowHarness.h"
#include "ContentList.h"
#include "ScriptedServer.h"

#include <QAccessible>
#include <QDebug>
#include <QTest>

using kestrowan::ContentList;
using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::Reply;
using kestrowan::testing::ScriptedServer;
using namespace Qt::StringLiterals;

namespace {

// `count` events from `first` on; a next page is promised when `more`.
QByteArray calendarPage(int first, int count, bool more)
{
    QByteArray events;
    for (int i = first; i < first + count; ++i) {
        if (i > first)
            events += ',';
        events += R"({"id": )" + QByteArray::number(i) + R"(, "title": "Гонка )" + QByteArray::number(i)
                  + R"(", "startDate": "2026-05-18", "location": "Тверь"})";
    }
    return R"({"events": [)" + events + R"(], "page": {"hasMore": )" + (more ? "true" : "false")
           + R"(, "nextOffset": )" + QByteArray::number(first + count) + "}}";
}

// The calendar in a window against a server that gives its first page.
struct Calendar {
    explicit Calendar(ScriptedServer &server)
        : app(server.url().toString())
    {
    }

    bool loaded(int count)
    {
        return QTest::qWaitFor([&] {
            view = app.findVisible(u"calendarList"_s);
            list = view ? view->property("list").value<ContentList *>() : nullptr;
            return list && !list->loading() && list->count() == count;
        }, 10000);
    }

    QQuickItem *focused() const { return app.window()->activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : u"(none)"_s; }
    QQuickItem *rows() const { return app.find(u"rows"_s, view); }

    // Whether the focused item is a row of the list that shows its focus ring,
    // lies wholly inside the list's viewport and is the focused accessible object.
    bool focusedRowInSight() const
    {
        QQuickItem *row = focused();
        QQuickItem *viewport = rows();
        if (!row || !viewport || !viewport->isAncestorOf(row) || !row->property("visualFocus").toBool())
            return false;
        const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QRectF shown = viewport->mapRectToScene(QRectF(0, 0, viewport->width(), viewport->height()));
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(row);
        if (!shown.contains(box) || !spoken || !spoken->state().focused) {
            qWarning() << row->objectName() << "at" << box << "outside" << shown << "or not focused";
            return false;
        }
        return true;
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(app.window(), Qt::Key(key), modifiers);
        AppWindowHarness::settle(30);
    }

    AppWindowHarness app;
    QQuickItem *view = nullptr;
    ContentList *list = nullptr;
};

} // namespace

class ListKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void walksRowsAsOneTabStop_data();
    void walksRowsAsOneTabStop();
    void currentRowStaysWhenThePageIsAppended();
    void retryOfAFailedPageFollowsTheRows();
    void grownArrayKeepsTheCurrentRow();
    void currentRowInEveryLook_data() { AppWindowHarness::addLookRows(); }
    void currentRowInEveryLook();
};

void ListKeyboardTest::walksRowsAsOneTabStop_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("more");
    QTest::newRow("30 rows and a next page") << 30 << true;
    QTest::newRow("3 rows") << 3 << false;
}

void ListKeyboardTest::walksRowsAsOneTabStop()
{
    QFETCH(int, count);
    QFETCH(bool, more);
    ScriptedServer server;
    server.enqueue(Reply::json(200, calendarPage(0, count, more)));
    Calendar calendar(server);
    QVERIFY(calendar.loaded(count));
    AppWindowHarness::settle(300);
    calendar.app.activate();

    // The control before the rows, then Tab: the first row.
    calendar.app.findVisible(u"refreshButton"_s, calendar.view)->forceActiveFocus(Qt::TabFocusReason);
    calendar.key(Qt::Key_Tab);
    QCOMPARE(calendar.focusedName(), u"row_0"_s);
    QVERIFY(calendar.focusedRowInSight());

    // Down visits every row in order, each in sight with its ring; past the last
    // nothing moves.
    QStringList visited{calendar.focusedName()};
    for (int i = 1; i < count + 2; ++i) {
        calendar.key(Qt::Key_Down);
        QVERIFY2(calendar.focusedRowInSight(), qPrintable(calendar.focusedName()));
        visited << calendar.focusedName();
    }
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << u"row_"_s + QString::number(i);
    expected << expected.last() << expected.last();
    QCOMPARE(visited, expected);

    // And Up back to the top.
    for (int i = count - 2; i >= 0; --i) {
        calendar.key(Qt::Key_Up);
        QCOMPARE(calendar.focusedName(), u"row_"_s + QString::number(i));
        QVERIFY(calendar.focusedRowInSight());
    }

    // Page Down goes as far as a page shows, in sight; Page Up comes back.
    calendar.key(Qt::Key_PageDown);
    const QString paged = calendar.focusedName();
    QVERIFY(calendar.focusedRowInSight());
    const int pagedTo = paged.mid(4).toInt();
    if (count == 30)
        QVERIFY2(pagedTo > 2 && pagedTo < 29, qPrintable(paged));
    else
        QCOMPARE(pagedTo, 2);
    calendar.key(Qt::Key_PageUp);
    QCOMPARE(calendar.focusedName(), u"row_0"_s);

    // End: the last loaded row, and no next page asked for; Home: the first.
    const qsizetype requests = server.requests().size();
    calendar.key(Qt::Key_End);
    QCOMPARE(calendar.focusedName(), u"row_"_s + QString::number(count - 1));
    QVERIFY(calendar.focusedRowInSight());
    AppWindowHarness::settle(200);
    QCOMPARE(server.requests().size(), requests);
    QCOMPARE(calendar.list->count(), count);
    calendar.key(Qt::Key_Home);
    QCOMPARE(calendar.focusedName(), u"row_0"_s);
    calendar.key(Qt::Key_Down);

    // Tab leaves the rows: to the next page's button below them, or out of the
    // list; Shift+Tab comes back to the row used last.
    calendar.key(Qt::Key_Tab);
    QQuickItem *after = calendar.focused();
    QVERIFY(after);
    if (more)
        QCOMPARE(after->objectName(), u"loadMoreButton"_s);
    else
        QVERIFY2(!calendar.view->isAncestorOf(after), qPrintable(calendar.focusedName()));
    if (more) {
        calendar.key(Qt::Key_Tab);
        QVERIFY2(!calendar.view->isAncestorOf(calendar.focused()), qPrintable(calendar.focusedName()));
    }
    calendar.key(Qt::Key_Backtab, Qt::ShiftModifier);
    if (more) {
        QCOMPARE(calendar.focusedName(), u"loadMoreButton"_s);
        calendar.key(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(calendar.focusedName(), u"row_1"_s);
    QVERIFY(calendar.focusedRowInSight());
    // Before the list, the tool row.
    calendar.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(calendar.focusedName(), u"refreshButton"_s);

    // Enter opens the current row, as a click would.
    calendar.key(Qt::Key_Tab);
    QCOMPARE(calendar.focusedName(), u"row_1"_s);
    calendar.key(Qt::Key_Return);
    QTRY_COMPARE(calendar.app.depth(), 2);
    QObject *page = calendar.app.currentPage()->property("body").value<QObject *>();
    QVERIFY(page);
    QCOMPARE(page->property("identifier").toString(), u"1"_s);
}

// The next page joins the rows below the current one, which stays current.
void ListKeyboardTest::currentRowStaysWhenThePageIsAppended()
{
    ScriptedServer server;
    server.enqueue(Reply::json(200, calendarPage(0, 30, true)));
    server.enqueue(Reply::json(200, calendarPage(30, 30, false)));
    Calendar calendar(server);
    QVERIFY(calendar.loaded(30));
    AppWindowHarness::settle(300);
    calendar.app.activate();
    calendar.app.findVisible(u"refreshButton"_s, calendar.view)->forceActiveFocus(Qt::TabFocusReason);
    calendar.key(Qt::Key_Tab);
    for (int i = 0; i < 5; ++i)
        calendar.key(Qt::Key_Down);
    QCOMPARE(calendar.focusedName(), u"row_5"_s);
    calendar.key(Qt::Key_Tab);
    QCOMPARE(calendar.focusedName(), u"loadMoreButton"_s);
    calendar.key(Qt::Key_Space);
    QVERIFY(calendar.loaded(60));
    AppWindowHarness::settle(200);

    // The button went while its page loaded, and gave the focus back.
    QCOMPARE(calendar.focusedName(), u"row_5"_s);
    QVERIFY(calendar.focusedRowInSight());
    calendar.key(Qt::Key_End);
    QCOMPARE(calendar.focusedName(), u"row_59"_s);
    QVERIFY(calendar.focusedRowInSight());
}

// A next page that failed: its retry is the stop after the rows, and Shift+Tab
// from it comes back to the current row.
void ListKeyboardTest::retryOfAFailedPageFollowsTheRows()
{
    ScriptedServer server;
    server.enqueue(Reply::json(200, calendarPage(0, 30, true)));
    server.enqueue(Reply::json(500, R"({"error": "internal"})"));
    Calendar calendar(server);
    QVERIFY(calendar.loaded(30));
    AppWindowHarness::settle(300);
    calendar.app.activate();
    calendar.rows()->forceActiveFocus(Qt::TabFocusReason);
    AppWindowHarness::settle(30);
    calendar.key(Qt::Key_Down);
    calendar.key(Qt::Key_Tab);
    QCOMPARE(calendar.focusedName(), u"loadMoreButton"_s);
    calendar.key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(calendar.list->hasError() && !calendar.list->loading(), 10000);
    AppWindowHarness::settle(200);
    // The button went with the focus while the page loaded: back on the row.
    QCOMPARE(calendar.focusedName(), u"row_1"_s);

    calendar.key(Qt::Key_Tab);
    QCOMPARE(calendar.focusedName(), u"retryButton"_s);
    calendar.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(calendar.focusedName(), u"row_1"_s);
    QVERIFY(calendar.focusedRowInSight());
}

// A list given as an array (the registrations) is replaced whole by a longer
// one when its next page comes: the current row stays current, with the focus.
void ListKeyboardTest::grownArrayKeepsTheCurrentRow()
{
    AppWindowHarness app;
    QQuickItem *rows = app.overlay(R"(
import QtQuick
import Kestrowan
RowList {
    x: 260; y: 40; width: 400
    model: ["Первая", "Вторая", "Третья"]
    delegate: ItemRow {
        required property var modelData
        required index
        objectName: "arrayRow_" + index
        title: modelData
        divided: true
    }
}
)");
    QVERIFY(rows);
    AppWindowHarness::settle(100);
    app.activate();
    rows->forceActiveFocus(Qt::TabFocusReason);
    AppWindowHarness::settle(30);
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(app.window(), Qt::Key_Down);
        AppWindowHarness::settle(30);
    }
    QCOMPARE(app.window()->activeFocusItem()->objectName(), u"arrayRow_2"_s);

    rows->setProperty("model", QStringList{u"Первая"_s, u"Вторая"_s, u"Третья"_s, u"Четвёртая"_s, u"Пятая"_s});
    AppWindowHarness::settle(100);
    QCOMPARE(rows->property("currentIndex").toInt(), 2);
    QQuickItem *focused = app.window()->activeFocusItem();
    QCOMPARE(focused->objectName(), u"arrayRow_2"_s);
    QVERIFY(focused->property("visualFocus").toBool());
    QTest::keyClick(app.window(), Qt::Key_End);
    AppWindowHarness::settle(30);
    QCOMPARE(app.window()->activeFocusItem()->objectName(), u"arrayRow_4"_s);
}

// Wide and narrow, light and dark, at 200 %: Page Down and Up keep the current
// row in sight with its ring.
void ListKeyboardTest::currentRowInEveryLook()
{
    ScriptedServer server;
    server.enqueue(Reply::json(200, calendarPage(0, 30, true)));
    Calendar calendar(server);
    QVERIFY(calendar.app.applyLook());
    QVERIFY(calendar.loaded(30));
    AppWindowHarness::settle(300);
    calendar.app.activate();
    calendar.rows()->forceActiveFocus(Qt::TabFocusReason);
    AppWindowHarness::settle(30);
    QCOMPARE(calendar.focusedName(), u"row_0"_s);
    QVERIFY(calendar.focusedRowInSight());
    for (int key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}) {
        const QString before = calendar.focusedName();
        calendar.key(key);
        QVERIFY2(calendar.focusedName() != before, qPrintable(before));
        QVERIFY(calendar.focusedRowInSight());
    }
    AppWindowHarness::settle(300);
    calendar.app.screenshot(u"list-current-row-"_s + QString::fromLatin1(QTest::currentDataTag()));
}

QTEST_MAIN(ListKeyboardTest)
#include "tst_list_keyboard.moc"
