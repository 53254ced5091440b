// The race screens in the real window against the demo service: the calendar and
// its filters, paging, a race page and back, its texts selected and copied, the
// participants search; with screenshots of the three screens in both themes and
// both layouts.

#include "AppWindowHarness.h"
#include "ContentList.h"
#include "DemoServiceProcess.h"
#include "RemoteView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QTest>

using kestrowan::ContentList;
using kestrowan::RemoteView;
using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::DemoServiceProcess;
using namespace Qt::StringLiterals;

namespace {

// Drives the race screens through the real window, with data from one demo service process that
// initTestCase starts and the tests share. Each test opens its own AppWindowHarness on that
// service, finds items by object name, clicks or types, and then reads the ContentList or
// RemoteView behind the screen to see what was loaded. Since loading and page changes are
// asynchronous, nearly every step waits for a condition before the next one; waits on the service
// give up after this many milliseconds. The helpers return null or false when something is not
// there yet, so they can be polled.
constexpr int loadLimit = 20000;

// Passes a missing view on as a null list. Tests that use the result directly wait for the view
// first.
ContentList *listOf(QQuickItem *view)
{
    return view ? view->property("list").value<ContentList *>() : nullptr;
}

// Looked up afresh on each call, because a changed filter brings a new list; a stored item could
// belong to the old one. Gives null while no calendar is visible.
QQuickItem *calendar(AppWindowHarness &app)
{
    return app.findVisible(u"calendarList"_s);
}

// A list's query as ContentList gives it: [key, value] pairs in order. Made by
// appending, because a braced QVariantList holding one QVariantList is a list
// of that one list to g++ but a copy of the inner list to clang.
QVariantList queryOf(std::initializer_list<std::pair<QString, QString>> pairs)
{
    QVariantList query;
    for (const auto &[key, value] : pairs)
        query.append(QVariant(QVariantList{key, value}));
    return query;
}

// The row of a list whose centre lies inside the list's viewport, so a click
// lands on it and not on what covers the clipped part.
QQuickItem *rowInSight(AppWindowHarness &app, QQuickItem *listView, int index)
{
    QQuickItem *row = app.findVisible(u"row_%1"_s.arg(index), listView);
    QQuickItem *rows = app.find(u"rows"_s, listView);
    if (!row || !rows)
        return nullptr;
    // Row and viewport are both converted to scene coordinates, so the scroll position is already
    // accounted for. A partly clipped row still counts as long as its centre, where the click
    // goes, is inside.
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    const QRectF viewport = rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height()));
    return viewport.contains(centre) ? row : nullptr;
}

// Scrolls a list view until its footer (load-more button, panels) is in sight.
void showFooter(QQuickItem *view)
{
    QQuickItem *rows = nullptr;
    // Searches only the view's direct children, so a list nested deeper inside is not picked up by
    // mistake.
    for (QQuickItem *child : view->childItems()) {
        if (child->objectName() == u"rows"_s)
            rows = child;
    }
    QVERIFY(rows);
    // The footer comes into sight only at the end of the rows; the pause afterwards lets the view
    // settle before a button in it is looked up and clicked.
    QMetaObject::invokeMethod(rows, "positionViewAtEnd");
    AppWindowHarness::settle(200);
}

} // namespace

class RacesWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void calendarLoadsAndFiltersReloadFromTheStart();
    void loadMoreAppendsTheNextPage();
    void raceOpensAndBackReturnsUnchanged();
    void anotherRaceOpensRightAfterBack_data();
    void anotherRaceOpensRightAfterBack();
    void raceLinksGoToTheBrowser();
    void raceTextsAreSelectedAndCopied();
    void participantsSearch();
    void screenshots_data();
    void screenshots();

private:
    // Opens the first race whose page offers "УЧАСТНИКИ"; returns its page.
    QQuickItem *openRaceWithParticipants(AppWindowHarness &app);
    bool waitForRace(AppWindowHarness &app);

    // Owned by the test object so that the process outlives each test's window and is started once
    // for all of them.
    std::unique_ptr<DemoServiceProcess> m_service;
};

// An empty address means the service did not come up, and its console output becomes the failure
// message. When this function fails, Qt Test does not run the tests that depend on it.
void RacesWindowTest::initTestCase()
{
    m_service = std::make_unique<DemoServiceProcess>();
    QVERIFY2(!m_service->baseUrl().isEmpty(), qPrintable(m_service->console()));
}

// Follows the current page to its frame, its view and the view's status, allowing each to be
// missing because the page may still be on its way in. The short pause after loading gives the
// layout time to finish before items are clicked. Returns false when the limit passes without a
// loaded page, which includes a load that ended in an error.
bool RacesWindowTest::waitForRace(AppWindowHarness &app)
{
    const bool loaded = QTest::qWaitFor(
        [&] {
            QQuickItem *frame = app.find(u"remoteViewFrame"_s, app.currentPage());
            auto *view = frame ? frame->property("view").value<RemoteView *>() : nullptr;
            return view && view->status() == RemoteView::Status::Loaded;
        },
        loadLimit);
    if (loaded)
        AppWindowHarness::settle(300);
    return loaded;
}

void RacesWindowTest::calendarLoadsAndFiltersReloadFromTheStart()
{
    AppWindowHarness app(m_service->baseUrl());
    QTRY_VERIFY(calendar(app));
    // Kept for its address: a filter change is recognised below by the calendar holding a
    // different list object.
    ContentList *upcoming = listOf(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!upcoming->loading(), loadLimit);
    QVERIFY(!upcoming->hasError());
    // One page is 30 rows, so this is the first page and nothing more.
    QCOMPARE(upcoming->count(), 30);
    QCOMPARE(upcoming->queryVariant(), queryOf({{u"period"_s, u"upcoming"_s}}));
    QVERIFY(app.findVisible(u"row_0"_s));
    // The calendar has no search: its tool row is the refresh button alone.
    QVERIFY(app.findVisible(u"refreshButton"_s, calendar(app)));
    QVERIFY(!app.findVisible(u"searchField"_s, calendar(app)));
    QVERIFY(!app.findVisible(u"searchButton"_s, calendar(app)));
    QCOMPARE(app.findVisible(u"pageTitleText"_s)->property("text").toString(), u"КАЛЕНДАРЬ ГОНОК"_s);

    // Page on, so that a fresh list has something to forget.
    showFooter(calendar(app));
    app.click(app.findVisible(u"loadMoreButton"_s));
    // Waits for both conditions, since the list still holds its old 30 rows while the next page is
    // on its way.
    QTRY_VERIFY_WITH_TIMEOUT(upcoming->count() > 30 && !upcoming->loading(), loadLimit);

    app.click(app.findVisible(u"segment_past"_s));
    // The calendar itself can be missing for a moment during the switch, so it is checked before
    // its list is compared.
    QTRY_VERIFY(calendar(app) && listOf(calendar(app)) != upcoming);
    ContentList *past = listOf(calendar(app));
    QCOMPARE(past->queryVariant(), queryOf({{u"period"_s, u"past"_s}}));
    QTRY_VERIFY_WITH_TIMEOUT(!past->loading(), loadLimit);
    // Back to exactly one page: the extra page loaded for the upcoming races must not carry over
    // to the new list.
    QCOMPARE(past->count(), 30);
    QVERIFY(past->searchText().isEmpty());

    // A discipline joins the query; "Все дисциплины" drops the key again.
    QQuickItem *menu = app.findVisible(u"disciplineMenu"_s);
    QVERIFY(menu);
    // Setting the index from code is not a user's choice, so the signal that announces a choice is
    // invoked as well, with the same index. Without it only the displayed entry would change.
    const auto choose = [&](int index) {
        menu->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, index));
        AppWindowHarness::settle(100);
    };
    choose(2); // Шоссе
    QTRY_VERIFY(listOf(calendar(app)) != past);
    ContentList *road = listOf(calendar(app));
    // The comparison is sensitive to order: the period comes first and the category after it.
    QCOMPARE(road->queryVariant(),
             queryOf({{u"period"_s, u"past"_s}, {u"category"_s, u"road"_s}}));
    QTRY_VERIFY_WITH_TIMEOUT(!road->loading(), loadLimit);
    QVERIFY(!road->hasError());
    QVERIFY(road->count() > 0);

    // Switching the period must keep the chosen discipline, so the new query still has both keys.
    app.click(app.findVisible(u"segment_upcoming"_s));
    QTRY_VERIFY(listOf(calendar(app)) != road);
    QCOMPARE(listOf(calendar(app))->queryVariant(),
             queryOf({{u"period"_s, u"upcoming"_s}, {u"category"_s, u"road"_s}}));

    choose(0);
    // The key has to be absent, not present with an empty value, for the query to match.
    QTRY_COMPARE(listOf(calendar(app))->queryVariant(), queryOf({{u"period"_s, u"upcoming"_s}}));
    QTRY_VERIFY_WITH_TIMEOUT(!listOf(calendar(app))->loading(), loadLimit);
    QCOMPARE(listOf(calendar(app))->count(), 30);
}

void RacesWindowTest::loadMoreAppendsTheNextPage()
{
    AppWindowHarness app(m_service->baseUrl());
    QTRY_VERIFY(calendar(app));
    ContentList *list = listOf(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    QCOMPARE(list->count(), 30);
    // The first and the last row of page one are remembered to show that the next page is added
    // behind them and neither replaces nor shifts them.
    const QString firstTitle = list->row(0).title;
    const QString lastTitle = list->row(29).title;

    showFooter(calendar(app));
    QQuickItem *more = app.findVisible(u"loadMoreButton"_s);
    QVERIFY(more);
    QCOMPARE(more->property("text").toString(), u"ЗАГРУЗИТЬ ЕЩЁ"_s);
    app.click(more);
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading() && list->count() > 30, loadLimit);
    // The second page brings at most 30 more rows, and may bring fewer if the demo data ends
    // there.
    QVERIFY(list->count() <= 60);
    QCOMPARE(list->row(0).title, firstTitle);
    QCOMPARE(list->row(29).title, lastTitle);
    QVERIFY(!list->hasError());
}

void RacesWindowTest::raceOpensAndBackReturnsUnchanged()
{
    AppWindowHarness app(m_service->baseUrl());
    QTRY_VERIFY(calendar(app));
    ContentList *list = listOf(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);

    // Scroll a little so that the position has something to keep.
    QQuickItem *rows = app.find(u"rows"_s, calendar(app));
    rows->setProperty("contentY", 240);
    AppWindowHarness::settle(100);
    // Read back after the pause instead of assuming 240, because the view may adjust what it was
    // given. The value that settled is the one that must be restored.
    const qreal position = rows->property("contentY").toReal();
    QVERIFY(position > 0);

    QQuickItem *row = nullptr;
    // After scrolling, the first rows may be out of sight, so this takes the first one that both
    // opens a page and can be clicked where it lies.
    for (int i = 0; i < 30 && !row; ++i) {
        if (list->row(i).tappable())
            row = rowInSight(app, calendar(app), i);
    }
    QVERIFY(row);
    // Taken before the click, to compare with the race page's heading, which shows the title in
    // capitals.
    const QString title = row->property("title").toString();
    app.click(row);
    QTRY_COMPARE(app.navigation()->property("depth").toInt(), 2);
    QCOMPARE(app.find(u"detailTitle"_s, app.currentPage())->property("text").toString(), u"Гонка"_s);
    QVERIFY(waitForRace(app));
    QTRY_VERIFY(app.findVisible(u"raceButton_site"_s));
    QCOMPARE(app.find(u"pageTitleText"_s, app.currentPage())->property("text").toString(), title.toUpper());

    app.click(app.findVisible(u"backButton"_s));
    QTRY_COMPARE(app.navigation()->property("depth").toInt(), 1);
    QTRY_VERIFY(calendar(app));
    // The same list object with the same 30 rows means that the calendar was kept and not loaded
    // again.
    QCOMPARE(listOf(calendar(app)), list);
    QCOMPARE(list->count(), 30);
    // Compared exactly: coming back must not move the list at all.
    QCOMPARE(rows->property("contentY").toReal(), position);
}

void RacesWindowTest::anotherRaceOpensRightAfterBack_data()
{
    QTest::addColumn<QKeySequence>("back"); // empty: the back button
    QTest::newRow("back button") << QKeySequence();
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Alt+Left") << QKeySequence(Qt::AltModifier | Qt::Key_Left);
}

// Back puts the calendar where it was at once: its rows do not slide under the
// pointer, and a click on another row straight after opens that row's race.
void RacesWindowTest::anotherRaceOpensRightAfterBack()
{
    QFETCH(QKeySequence, back);
    AppWindowHarness app(m_service->baseUrl());
    QTRY_VERIFY(calendar(app));
    ContentList *list = listOf(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    // Two rows that are visible at the same time are needed, so that the second can be clicked
    // after the return without scrolling.
    QList<int> inSight;
    for (int i = 0; i < list->count() && inSight.size() < 2; ++i) {
        if (list->row(i).tappable() && rowInSight(app, calendar(app), i))
            inSight << i;
    }
    QCOMPARE(inSight.size(), 2);
    QQuickItem *other = rowInSight(app, calendar(app), inSight.at(1));
    // The row's position in the window is recorded before leaving and compared after the return.
    const QPointF place = other->mapToScene(QPointF(0, 0));
    const QString title = other->property("title").toString();

    app.click(rowInSight(app, calendar(app), inSight.at(0)));
    QVERIFY(waitForRace(app));
    // An empty key sequence in the table selects the back button; otherwise the keys are pressed.
    if (back.isEmpty())
        app.click(app.findVisible(u"backButton"_s, app.currentPage()));
    else
        app.press(back);
    // A plain comparison without waiting: the calendar has to be current as soon as the harness
    // call returns.
    QCOMPARE(app.depth(), 1);
    // Looked up again instead of reusing the old pointer, which also confirms that the row is
    // still in sight.
    other = rowInSight(app, calendar(app), inSight.at(1));
    QVERIFY(other);
    QCOMPARE(other->mapToScene(QPointF(0, 0)), place);

    app.click(other);
    QCOMPARE(app.depth(), 2);
    QVERIFY(waitForRace(app));
    QCOMPARE(app.find(u"pageTitleText"_s, app.currentPage())->property("text").toString(), title.toUpper());
}

void RacesWindowTest::raceLinksGoToTheBrowser()
{
    AppWindowHarness app(m_service->baseUrl());
    QTRY_VERIFY(calendar(app));
    ContentList *list = listOf(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    app.click(app.findVisible(u"row_0"_s));
    QVERIFY(waitForRace(app));

    // The harness puts its own opener in place of the browser and records the addresses there.
    // Being a reference, this sees those added later.
    auto &opened = app.platform().urlOpener->opened;
    app.click(app.findVisible(u"raceButton_site"_s));
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY(opened.at(0).scheme() == u"https"_s || opened.at(0).scheme() == u"http"_s);

    // From here the opener refuses, which stands for a system that cannot open the address, and
    // the window must tell the user so.
    app.platform().urlOpener->accept = false;
    app.click(app.findVisible(u"raceButton_site"_s));
    QTRY_VERIFY(app.findVisible(u"snackBarText"_s));
    QCOMPARE(app.findVisible(u"snackBarText"_s)->property("text").toString(), u"Не удалось открыть ссылку."_s);
}

// The description and the schedule are read by keyboard and by mouse and
// copied; a link row still opens the browser.
void RacesWindowTest::raceTextsAreSelectedAndCopied()
{
    AppWindowHarness app(m_service->baseUrl());
    QTRY_VERIFY(calendar(app));
    ContentList *list = listOf(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    // Despite its name this ends up as the first schedule row on an opened race page, not as a
    // calendar row. While it is null, the loop goes on to the next race.
    QQuickItem *raceRow = nullptr;
    for (int i = 0; i < list->count() && !raceRow; ++i) {
        // Only rows already in sight are tried; the calendar is not scrolled to find a suitable
        // race.
        if (!list->row(i).tappable() || !rowInSight(app, calendar(app), i))
            continue;
        app.click(rowInSight(app, calendar(app), i));
        QVERIFY(waitForRace(app));
        // Shown on the page, if below the fold.
        const auto shown = [&](const QString &name) {
            QQuickItem *item = app.find(name, app.currentPage());
            return item && item->isVisible() ? item : nullptr;
        };
        // All three parts are needed on one page, because the rest of the test goes through them
        // in turn.
        if (shown(u"descriptionText"_s) && shown(u"scheduleRow_0"_s) && shown(u"linkRow_0"_s))
            raceRow = shown(u"scheduleRow_0"_s);
        if (!raceRow) {
            app.click(app.findVisible(u"backButton"_s, app.currentPage()));
            QTRY_COMPARE(app.depth(), 1);
            // Lets the return finish before the next row's position is judged and clicked.
            AppWindowHarness::settle(400);
        }
    }
    QVERIFY2(raceRow, "no race in sight with a description text, a schedule and links");
    QQuickItem *page = app.currentPage();
    QQuickItem *text = app.find(u"descriptionText"_s, page);
    const QString description = text->property("plainText").toString();
    // Long enough for the five characters selected by keyboard and for the drag further down.
    QVERIFY(description.size() > 10);
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Tab reaches the description text; Ctrl+C copies all of it, Shift+Right a part.
    app.findVisible(u"raceButton_site"_s, page)->forceActiveFocus(Qt::TabFocusReason);
    // The limit keeps the test from circling forever if Tab does not reach the text; the
    // comparison after the loop reports that case.
    for (int i = 0; i < 20 && app.window()->activeFocusItem() != text; ++i)
        QTest::keyClick(app.window(), Qt::Key_Tab);
    QCOMPARE(app.window()->activeFocusItem(), text);
    // Emptied first, so that text left from before cannot pass for the result of this copy.
    clipboard->clear();
    QTest::keyClick(app.window(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard->text(), description);
    // The cursor has to be at the very start for five steps to select the first five characters,
    // so copying the whole text must not have moved it.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(app.window(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(app.window(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard->text(), description.left(5));

    // A drag of the mouse over its first line selects, and Ctrl+C copies the selection.
    const QPointF start = text->mapToScene(QPointF(1, 8));
    // Stays two units inside the right edge and goes no further than 120, so the drag does not
    // leave a narrow text. Both ends have the same height, which keeps it on the first line.
    const QPointF end = text->mapToScene(QPointF(std::min(text->width() - 2, 120.0), 8));
    QTest::mousePress(app.window(), Qt::LeftButton, {}, start.toPoint());
    // The pointer travels in six equal steps, as a hand would move it, since a single jump might
    // not count as a drag. From 1 to 120 each step is just under 20 units of the item.
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(app.window(), (start + (end - start) * step / 6).toPoint());
    QTest::mouseRelease(app.window(), Qt::LeftButton, {}, end.toPoint());
    const QString selected = text->property("selectedText").toString();
    // How many characters the drag covers depends on the font, so only a minimum of three is
    // asked, and that they are the beginning of the text.
    QVERIFY2(selected.size() >= 3 && description.startsWith(selected), qPrintable(selected));
    QTest::keyClick(app.window(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard->text(), selected);

    // Tab goes on to the schedule's rows, which open nothing but copy their lines.
    for (int i = 0; i < 40 && app.window()->activeFocusItem() != raceRow; ++i)
        QTest::keyClick(app.window(), Qt::Key_Tab);
    QCOMPARE(app.window()->activeFocusItem(), raceRow);
    QTest::keyClick(app.window(), Qt::Key_C, Qt::ControlModifier);
    // The copied text is the row's leading text and title on separate lines, with the subtitle as
    // a third line only if there is one.
    QStringList scheduleLines{raceRow->property("leading").toString(), raceRow->property("title").toString()};
    if (!raceRow->property("subtitle").toString().isEmpty())
        scheduleLines << raceRow->property("subtitle").toString();
    QTRY_COMPARE(clipboard->text(), scheduleLines.join(u'\n'));
    // Still on the race page: neither the focus nor the key presses opened anything.
    QCOMPARE(app.depth(), 2);

    // A link row still opens the browser on a click.
    auto &opened = app.platform().urlOpener->opened;
    QQuickItem *link = app.find(u"linkRow_0"_s, page);
    // Focus makes the page scroll the row into view; a click before that could land outside the
    // visible part.
    link->forceActiveFocus(Qt::TabFocusReason);
    AppWindowHarness::settle(200); // scrolled into sight
    app.click(link);
    // Exactly one address for the whole test, so the selecting and copying above opened none.
    QTRY_COMPARE(opened.size(), 1);
}

// Switches the calendar to past races and opens them one after another until a page has a visible
// participants button. On success that race page stays open and its button is returned for the
// caller to click; a step that fails or runs out of time gives null. Only the rows already loaded
// are tried, since no further page is requested.
QQuickItem *RacesWindowTest::openRaceWithParticipants(AppWindowHarness &app)
{
    // Past races have their participants listed in the demo data.
    if (!QTest::qWaitFor([&] { return calendar(app) != nullptr; }, loadLimit))
        return nullptr;
    QQuickItem *past = app.findVisible(u"segment_past"_s);
    if (!past || !app.scrollIntoSight(past))
        return nullptr;
    app.click(past);
    const bool pastShown = QTest::qWaitFor(
        [&] {
            ContentList *list = listOf(calendar(app));
            // Takes the value of the query's first pair, which is the period. Without this check
            // the upcoming list, already loaded, would satisfy the wait before the switch had
            // happened.
            return list && !list->loading() && list->queryVariant().at(0).toList().at(1) == u"past"_s;
        },
        loadLimit);
    if (!pastShown)
        return nullptr;
    ContentList *list = listOf(calendar(app));
    for (int i = 0; i < list->count(); ++i) {
        QQuickItem *rows = app.find(u"rows"_s, calendar(app));
        // The second argument, 0, is the list view's mode for placing the row at the beginning of
        // the viewport. At the end of the list the row may sit lower, which is why its place is
        // still checked below.
        QMetaObject::invokeMethod(rows, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 0));
        AppWindowHarness::settle(50);
        QQuickItem *row = rowInSight(app, calendar(app), i);
        if (!row || !list->row(i).tappable())
            continue;
        app.click(row);
        if (!waitForRace(app))
            return nullptr;
        // At a large zoom the button may lie below the race's heading.
        QQuickItem *button = app.find(u"raceButton_participants"_s, app.currentPage());
        // The button can exist without being shown, so its presence alone does not prove that the
        // race offers participants.
        if (button && button->isVisible() && app.scrollIntoSight(button))
            return button;
        QQuickItem *back = app.find(u"backButton"_s, app.currentPage());
        if (!back)
            return nullptr;
        app.click(back);
        // Once the page has gone, the focus goes back to its row, in sight.
        if (!QTest::qWaitFor([&] { return app.navigation()->property("depth").toInt() == 1
                                          && !app.navigation()->property("busy").toBool(); }, loadLimit))
            return nullptr;
        // Gives the calendar a moment after the transition before the next row is brought into
        // position.
        AppWindowHarness::settle(50);
    }
    return nullptr;
}

void RacesWindowTest::participantsSearch()
{
    AppWindowHarness app(m_service->baseUrl());
    QQuickItem *button = openRaceWithParticipants(app);
    QVERIFY2(button, "no past race offers its participants");
    app.click(button);
    // The stack is now calendar, race and participants.
    QTRY_COMPARE(app.navigation()->property("depth").toInt(), 3);
    QTRY_COMPARE(app.find(u"detailTitle"_s, app.currentPage())->property("text").toString(), u"Участники"_s);
    QTRY_VERIFY(app.find(u"ParticipantsPage"_s, app.currentPage()));
    ContentList *list = listOf(app.find(u"ParticipantsPage"_s, app.currentPage()));
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading() && list->count() > 0, loadLimit);
    QVERIFY(!list->hasError());
    // The number of rows loaded before searching, used as the upper bound for the search result.
    const int everyone = list->count();
    QString name = list->row(0).title;
    // A dash in place of a name would make the search that follows meaningless.
    QVERIFY(name != u"—"_s);
    // Only the first word is searched for, so several people may match.
    name = name.section(u' ', 0, 0);

    QQuickItem *field = app.findVisible(u"searchField"_s, app.currentPage());
    QVERIFY(field);
    QCOMPARE(field->property("placeholderText").toString(), u"Имя участника"_s);
    app.click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // Lower case and spaces around the word check that the search ignores both, while the list
    // keeps the text exactly as typed.
    app.type(u"  "_s + name.toLower() + u" "_s);
    QTRY_COMPARE(list->searchText(), u"  "_s + name.toLower() + u" "_s);
    app.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    // The list must be both filled and idle, so an interim empty state during the search does not
    // end the wait.
    QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0 && !list->loading(), loadLimit);
    QVERIFY(!list->hasError());
    QVERIFY(list->count() <= everyone);
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(list->row(i).title.contains(name, Qt::CaseInsensitive), qPrintable(list->row(i).title));

    // Nobody by that name: the empty text.
    list->setSearchText(QString());
    QTRY_VERIFY(field->property("text").toString().isEmpty());
    app.click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    app.type(u"Нет такого участника"_s);
    QTRY_COMPARE(list->searchText(), u"Нет такого участника"_s);
    QQuickItem *searchButton = app.findVisible(u"searchButton"_s, app.currentPage());
    QVERIFY(searchButton);
    // Set up after the typing, so it counts only resets caused by the click.
    QSignalSpy searches(list, &QAbstractItemModel::modelReset);
    app.click(searchButton);
    // The reset shows that the search really began. Without this, the idle list from the previous
    // search could pass the wait below.
    QTRY_COMPARE(searches.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), loadLimit);
    QVERIFY(!list->hasError());
    QCOMPARE(list->count(), 0);
    // Nobody found is a successful answer: no error, no rows, and the page's text for an empty
    // result.
    QVERIFY(list->showsEmptyText());
    QTRY_VERIFY(app.findVisible(u"emptyText"_s, app.currentPage()));
}

void RacesWindowTest::screenshots_data()
{
    AppWindowHarness::addLookRows();
}

void RacesWindowTest::screenshots()
{
    // The row's tag becomes part of the file names, so the looks do not overwrite each other's
    // pictures.
    const QString suffix = QString::fromLatin1(QTest::currentDataTag());
    AppWindowHarness app(m_service->baseUrl());
    // Applied before the first wait, so all three pictures are taken in the same look.
    QVERIFY(app.applyLook());

    QTRY_VERIFY(calendar(app));
    QTRY_VERIFY_WITH_TIMEOUT(!listOf(calendar(app))->loading(), loadLimit);
    AppWindowHarness::settle(300);
    app.screenshot(u"races-calendar-"_s + suffix);

    QQuickItem *participants = openRaceWithParticipants(app);
    QVERIFY(participants);
    // The helper leaves the race page open, and possibly scrolled to its participants button, so
    // the picture shows the page from there.
    app.screenshot(u"races-race-"_s + suffix);

    app.click(participants);
    QTRY_VERIFY_WITH_TIMEOUT(app.find(u"ParticipantsPage"_s, app.currentPage()), loadLimit);
    ContentList *list = listOf(app.find(u"ParticipantsPage"_s, app.currentPage()));
    // Waits for real rows, so the picture does not show a page that is still loading.
    QTRY_VERIFY_WITH_TIMEOUT(!list->loading() && list->count() > 0, loadLimit);
    AppWindowHarness::settle(300);
    app.screenshot(u"races-participants-"_s + suffix);
}

QTEST_MAIN(RacesWindowTest)
#include "tst_races_window.moc"
