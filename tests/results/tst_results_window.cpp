// The results and racer screens wired together in the real window against the
// demo service: catalogue → archive → table → racer; race page → protocol →
// table → cells dialog, its lines read and copied by keyboard; a result row
// copied by its context menu and Ctrl+C; racer search → racer page → more
// results; with screenshots of every screen in both themes and both layouts.

#include "AppWindowHarness.h"
#include "ContentList.h"
#include "DemoServiceProcess.h"
#include "RemoteView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using kestrowan::ContentList;
using kestrowan::Json;
using kestrowan::RemoteView;
using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::DemoServiceProcess;
using namespace Qt::StringLiterals;

namespace {

// Milliseconds, so 20 seconds. The waits that use it end as soon as their condition holds; the
// full time is spent only when something fails.
constexpr int loadLimit = 20000;

// Looks only inside the current page, because the pages below it on the stack can hold a title of
// the same name. A missing title gives a null string, so the caller's comparison fails with a
// readable message instead of crashing on a null item.
QString pageTitle(AppWindowHarness &app)
{
    QQuickItem *title = app.find(u"detailTitle"_s, app.currentPage());
    return title ? title->property("text").toString() : QString();
}

// The loaded list of a list view on the current page, once its load has ended.
ContentList *loadedList(AppWindowHarness &app, const QString &viewName)
{
    // Filled in by the lambda on each poll, since the view and its list may not exist yet when the
    // wait begins.
    ContentList *list = nullptr;
    const bool loaded = QTest::qWaitFor(
        [&] {
            // Once a page has been pushed, the search is limited to it, so that a list on a page
            // further down the stack is not taken for it. At depth 1 no page is given.
            QQuickItem *view = app.findVisible(viewName, app.depth() > 1 ? app.currentPage() : nullptr);
            list = view ? view->property("list").value<ContentList *>() : nullptr;
            // Only the end of the load is checked, not its outcome. Callers that care about a
            // failed load test hasError() on the list they get.
            return list && !list->loading();
        },
        loadLimit);
    // After a timeout the list may have been found but still be loading, so it is withheld and the
    // caller's QVERIFY on the pointer fails.
    return loaded ? list : nullptr;
}

// Waits until the current detail page's remote view has shown its reply.
bool detailLoaded(AppWindowHarness &app)
{
    const bool loaded = QTest::qWaitFor(
        [&] {
            // The frame is looked up afresh on each poll inside whichever page is current at that
            // moment, so the call can follow a click directly, before the new page exists.
            QQuickItem *frame = app.find(u"remoteViewFrame"_s, app.currentPage());
            auto *view = frame ? frame->property("view").value<RemoteView *>() : nullptr;
            // Any status other than Loaded keeps the wait going, so a page that fails to load
            // shows up here as false after the full limit.
            return view && view->status() == RemoteView::Status::Loaded;
        },
        loadLimit);
    if (loaded)
        AppWindowHarness::settle(300);
    return loaded;
}

// Whether the navigation stack has finished moving pages.
bool settled(AppWindowHarness &app)
{
    // The property is read again on every poll; it stays true for as long as a push or pop
    // transition runs.
    return QTest::qWaitFor([&] { return !app.navigation()->property("busy").toBool(); }, loadLimit);
}

// Scrolls the list view until row `index` is in sight, its centre inside the
// list's viewport so a click lands on it, and returns the row.
QQuickItem *scrolledTo(AppWindowHarness &app, const QString &viewName, int index)
{
    // A page still sliding in would take the click somewhere else.
    if (!settled(app))
        return nullptr;
    QQuickItem *view = app.findVisible(viewName, app.depth() > 1 ? app.currentPage() : nullptr);
    QQuickItem *rows = view ? app.find(u"rows"_s, view) : nullptr;
    if (!rows)
        return nullptr;
    QQuickItem *row = nullptr;
    // Positioning is repeated on every poll because a list view creates its delegates on demand:
    // the wanted row may not exist until the view has moved, and a single call could come before
    // the layout is ready.
    const bool inSight = QTest::qWaitFor(
        [&] {
            // invokeMethod matches the QML function by its argument types, so the mode goes in as
            // a plain int. At either end of the list the view stops at its boundary, and row 0
            // then stays at the top rather than in the middle.
            QMetaObject::invokeMethod(rows, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 2 /* Center */));
            row = app.findVisible(u"row_%1"_s.arg(index), view);
            if (!row)
                return false;
            // Row and viewport are both mapped to scene coordinates, since the row moves with the
            // scrolled content and the viewport does not. For a row of 400 by 80 the point tested
            // is its local (200, 40). The row need not be fully visible, only this point, which is
            // where a click is expected to land.
            const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
            return rows->mapRectToScene(QRectF(0, 0, rows->width(), rows->height())).contains(centre);
        },
        loadLimit);
    AppWindowHarness::settle(100);
    // The item belongs to the view, which may destroy it once it scrolls away. Use it at once and
    // call this function again after any scrolling.
    return inSight ? row : nullptr;
}

// The first loaded row that satisfies `wanted`, or -1.
template<typename Wanted>
int firstRow(ContentList *list, Wanted wanted)
{
    // The predicate gets the row prepared for display and the raw JSON record at the same index,
    // so a caller can choose by either. The cast is there because row() is called with an int
    // while items() is indexed by size_t.
    for (int i = 0; i < list->count(); ++i) {
        if (wanted(list->row(i), list->items().at(size_t(i))))
            return i;
    }
    // Only rows already loaded were examined, so -1 does not mean the service has no such row.
    // Callers that need certainty load further pages and ask again.
    return -1;
}

// Clicks the entry of a section by its number, trying the two names under which the layouts offer
// it. A failed QVERIFY leaves only this function, not the test that called it; the test records
// the failure and runs on until one of its own checks stops it.
void selectSection(AppWindowHarness &app, int section)
{
    QQuickItem *entry = app.findVisible(u"sectionEntry%1"_s.arg(section));
    if (!entry)
        entry = app.findVisible(u"destination%1"_s.arg(section));
    QVERIFY(entry);
    app.click(entry);
    AppWindowHarness::settle(200);
}

// While a page slides out, its back button lies over the next one's.
bool goBack(AppWindowHarness &app)
{
    if (!settled(app))
        return false;
    // Taken before the click, so that success means exactly one page fewer: from depth 4 the wait
    // is for 3. The second settled() then waits for the slide to end, which lets goBack() calls
    // follow one another directly.
    const int before = app.depth();
    QQuickItem *back = app.findVisible(u"backButton"_s, app.currentPage());
    if (!back)
        return false;
    app.click(back);
    return QTest::qWaitFor([&] { return app.depth() == before - 1; }, loadLimit) && settled(app);
}

// The clipboard is shared by all tests in the process, so text left by an earlier copy is still
// there. Tests clear it first wherever old text could pass for a new copy.
QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The key goes to the window, which hands it to the item with active focus, so the result depends
// on where the previous step left the focus. The short pause lets the handlers run before the next
// key.
void press(AppWindowHarness &app, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(app.window(), key, modifiers);
    AppWindowHarness::settle(50);
}

// Null while no item in the window has active focus, as can happen for a moment when a menu or
// dialog closes. Comparisons after such a step therefore use the QTRY macros.
QQuickItem *focused(AppWindowHarness &app)
{
    return app.window()->activeFocusItem();
}

// A right click on the item, the pointer moved there first as a user would.
void rightClick(AppWindowHarness &app, QQuickItem *item, QPointF local)
{
    // The mouse functions take whole window coordinates, so the scene point is rounded: (10.4,
    // 20.6) becomes (10, 21).
    const QPoint at = item->mapToScene(local).toPoint();
    QTest::mouseMove(app.window(), at);
    AppWindowHarness::settle(50);
    QTest::mouseClick(app.window(), Qt::RightButton, {}, at);
}

// Chooses "Копировать" in the context menu on display.
bool chooseCopy(AppWindowHarness &app)
{
    QQuickItem *item = nullptr;
    // The lambda both assigns and tests the item, so the pointer is set whenever the wait
    // succeeds.
    if (!QTest::qWaitFor([&] { return (item = app.findVisible(u"copyMenuItem"_s)) != nullptr; }, 5000))
        return false;
    AppWindowHarness::settle(250); // the menu's fade-in
    app.click(item);
    // Waiting for the menu to vanish matters to the callers: the next key press should reach the
    // window's items and not a menu that is still closing.
    return QTest::qWaitFor([&] { return !app.findVisible(u"copyMenuItem"_s); }, 5000);
}

} // namespace

// Qt Test runs initTestCase() first and then each test slot in the order declared here, with
// screenshots() once per row from screenshots_data(). Every test builds its own window as a local
// variable, so navigation, searches and loaded pages never carry over; the service process and the
// clipboard do.
class ResultsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void catalogueToArchiveToTableToRacer();
    void racePageToProtocolToTableToCells();
    void resultRowsAreCopied();
    void protocolNotPublishedYet();
    void racerSearchToRacerPageAndMore();
    void screenshots_data();
    void screenshots();

private:
    // From the calendar's past races, the first race page that offers "РЕЗУЛЬТАТЫ".
    QQuickItem *openRaceWithResults(AppWindowHarness &app);
    // On a result table: opens the dialog of the first result without a racer.
    int openCellsDialog(AppWindowHarness &app, ContentList *table);

    // Started once and shared by all tests. Held by the test object, it outlives every window that
    // is pointed at its address.
    std::unique_ptr<DemoServiceProcess> m_service;
};

// An empty base URL means the service did not come up; its console output then becomes the failure
// message. When this slot fails, Qt Test skips the remaining tests, so they need not check the
// service themselves.
void ResultsWindowTest::initTestCase()
{
    m_service = std::make_unique<DemoServiceProcess>();
    QVERIFY2(!m_service->baseUrl().isEmpty(), qPrintable(m_service->console()));
}

void ResultsWindowTest::catalogueToArchiveToTableToRacer()
{
    AppWindowHarness app(m_service->baseUrl());
    selectSection(app, 1);
    ContentList *catalogue = loadedList(app, u"protocolList"_s);
    QVERIFY(catalogue);
    QVERIFY(!catalogue->hasError());
    // One page of the catalogue. The same count is checked after the way back at the end, to show
    // that the list was kept as it was.
    QCOMPARE(catalogue->count(), 30);
    QVERIFY(app.findVisible(u"searchField"_s));
    QCOMPARE(app.findVisible(u"pageTitleText"_s)->property("text").toString(), u"РЕЗУЛЬТАТЫ"_s);

    // The archive whose next season is announced: three seasons on its first line.
    const int archiveRow = firstRow(catalogue, [](const kestrowan::Row &row, const Json &) {
        // Only the first line of the subtitle is counted. Three seasons have two separators
        // between them, as in "2023 · 2024 · 2025", so the count must be 2.
        return row.destination && row.destination->screen == u"archive"_s
               && row.subtitle.section(u'\n', 0, 0).count(u" · "_s) == 2;
    });
    QVERIFY(archiveRow >= 0);
    app.click(scrolledTo(app, u"protocolList"_s, archiveRow));
    QTRY_COMPARE(app.depth(), 2);
    QCOMPARE(pageTitle(app), u"Протокол"_s);
    QVERIFY(detailLoaded(app));
    QVERIFY(app.find(u"ArchiveDetail"_s, app.currentPage()));
    // The page stores its title already in capitals, hence the comparison with the upper-case form
    // of the catalogue's title.
    QCOMPARE(app.find(u"pageTitleText"_s, app.currentPage())->property("text").toString(),
             catalogue->row(archiveRow).title.toUpper());

    // The announced season shows its heading and no tables; the next season has tables.
    QQuickItem *announced = app.findVisible(u"seasonHeading_0"_s, app.currentPage());
    QVERIFY(announced);
    QCOMPARE(announced->property("font").value<QFont>().pixelSize(), 30);
    // Uses find() rather than findVisible(): the row must not exist at all, not merely lie outside
    // the view. In these names the first number is the season and the second the table within it.
    QVERIFY(!app.find(u"tableRow_0_0"_s, app.currentPage()));
    const QString season = app.find(u"seasonHeading_1"_s, app.currentPage())->property("text").toString();
    QQuickItem *table = app.findVisible(u"tableRow_1_0"_s, app.currentPage());
    QVERIFY(table);
    // Read before the click, since afterwards another page is current. Together with the season it
    // makes up the title of the next page, joined by " · ".
    const QString tableTitle = table->property("title").toString();
    app.click(table);
    QTRY_COMPARE(app.depth(), 3);
    QCOMPARE(pageTitle(app), season + u" · "_s + tableTitle);
    ContentList *results = loadedList(app, u"resultList"_s);
    QVERIFY(results);
    QVERIFY(!results->hasError());
    QVERIFY(results->count() > 3);
    QVERIFY(results->path().startsWith(u"/api/app/protocols/archives/"_s));
    QCOMPARE(results->row(0).leading, u"1"_s);

    // The search narrows the table down to the racer typed in.
    const QString surname = results->row(3).title.section(u' ', 0, 0);
    // The text to type is the first word of the fourth row's title. Taking it from loaded data
    // guarantees at least one match.
    QQuickItem *field = app.findVisible(u"searchField"_s, app.currentPage());
    QCOMPARE(field->property("placeholderText").toString(), u"Гонщик, команда или номер"_s);
    app.click(field);
    // Typed in lower case on purpose, so the search has to ignore case to find the name; the check
    // of each row below ignores case too.
    app.type(surname.toLower());
    app.key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!results->loading() && results->count() > 0, loadLimit);
    for (int i = 0; i < results->count(); ++i) {
        // The field searches more than the racer's name, so a match in the subtitle counts as
        // well.
        const bool found = results->row(i).title.contains(surname, Qt::CaseInsensitive)
                           || results->row(i).subtitle.contains(surname, Qt::CaseInsensitive);
        QVERIFY2(found, qPrintable(results->row(i).title));
    }

    // Searched again after the filter has been applied, because row indexes from the full table no
    // longer hold. Not every result links to a racer.
    const int linked = firstRow(results, [](const kestrowan::Row &row, const Json &) { return row.destination; });
    QVERIFY(linked >= 0);
    const QString racer = results->row(linked).title;
    app.click(scrolledTo(app, u"resultList"_s, linked));
    QTRY_COMPARE(app.depth(), 4);
    QCOMPARE(pageTitle(app), u"Гонщик"_s);
    QVERIFY(detailLoaded(app));
    QCOMPARE(app.find(u"pageTitleText"_s, app.currentPage())->property("text").toString(), racer.toUpper());

    // Back through the pages: each shows what it showed before.
    QVERIFY(goBack(app));
    // The list is still alive here because its page stayed on the stack below the racer's. The
    // next step back takes that page off, so the list is not used after it.
    QCOMPARE(results->searchText(), surname.toLower());
    QVERIFY(goBack(app));
    QVERIFY(goBack(app));
    QCOMPARE(catalogue->count(), 30);
}

// Expects a freshly opened window, on the section it starts with. On success the race page is left
// open at depth 2, so the caller's click on the returned button leads to depth 3. Null covers both
// a failed step and a calendar without such a race.
QQuickItem *ResultsWindowTest::openRaceWithResults(AppWindowHarness &app)
{
    QQuickItem *past = nullptr;
    if (!QTest::qWaitFor([&] { return (past = app.findVisible(u"segment_past"_s)) != nullptr; }, loadLimit))
        return nullptr;
    app.click(past);
    ContentList *calendar = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            QQuickItem *view = app.findVisible(u"calendarList"_s);
            calendar = view ? view->property("list").value<ContentList *>() : nullptr;
            // The list shown before the click may have finished loading as well, so loading()
            // alone would not prove the switch. The value in the first query pair must already be
            // "past".
            return calendar && !calendar->loading() && calendar->queryVariant().at(0).toList().at(1) == u"past"_s;
        },
        loadLimit);
    if (!shown)
        return nullptr;
    // Goes through the rows already loaded, without asking for further pages. Rows that open
    // nothing are skipped; each of the others is opened, examined and left again.
    for (int i = 0; i < calendar->count(); ++i) {
        QQuickItem *row = scrolledTo(app, u"calendarList"_s, i);
        if (!row || !calendar->row(i).tappable())
            continue;
        app.click(row);
        if (!detailLoaded(app))
            return nullptr;
        if (QQuickItem *button = app.findVisible(u"raceButton_results"_s))
            return button;
        // The calendar has to be the current page again before the next row can be scrolled to and
        // clicked.
        if (!goBack(app))
            return nullptr;
    }
    return nullptr;
}

// Returns the row's index so the caller can compare the dialog with the same record, or -1 after a
// warning that names the failed step. QVERIFY cannot be used here, because it leaves with a plain
// return and this function returns a value.
int ResultsWindowTest::openCellsDialog(AppWindowHarness &app, ContentList *table)
{
    const auto guest = [](const kestrowan::Row &row, const Json &) { return row.sheet.has_value(); };
    int index = firstRow(table, guest);
    while (index < 0 && table->hasNextPage()) {
        // Adds the next page behind the rows already there, so indexes found earlier remain valid.
        // The loop ends with a match or with the last page.
        table->load(true);
        if (!QTest::qWaitFor([&] { return !table->loading(); }, loadLimit)) {
            qWarning("the next page of the table did not load");
            return -1;
        }
        index = firstRow(table, guest);
    }
    if (index < 0) {
        qWarning("no result without a racer in this table");
        return -1;
    }
    QQuickItem *row = scrolledTo(app, u"resultList"_s, index);
    if (!row) {
        qWarning("result row %d not in sight", index);
        return -1;
    }
    app.click(row);
    // The close button stands for the whole dialog: once it is visible, the dialog counts as open.
    if (!QTest::qWaitFor([&] { return app.findVisible(u"resultCellsClose"_s) != nullptr; }, loadLimit)) {
        qWarning("no cells dialog after a click on result row %d", index);
        return -1;
    }
    return index;
}

void ResultsWindowTest::racePageToProtocolToTableToCells()
{
    AppWindowHarness app(m_service->baseUrl());
    QQuickItem *button = openRaceWithResults(app);
    QVERIFY2(button, "no past race offers its results");
    app.click(button);
    QTRY_COMPARE(app.depth(), 3);
    QCOMPARE(pageTitle(app), u"Результаты"_s);
    QVERIFY(detailLoaded(app));
    QVERIFY(app.find(u"ProtocolDetail"_s, app.currentPage()));
    QVERIFY(!app.findVisible(u"protocolUnpublished"_s, app.currentPage()));

    QQuickItem *race = app.findVisible(u"raceRow_0"_s, app.currentPage());
    QVERIFY(race);
    QVERIFY(race->property("subtitle").toString().endsWith(u" результатов"_s));
    const QString raceTitle = race->property("title").toString();
    app.click(race);
    QTRY_COMPARE(app.depth(), 4);
    QCOMPARE(pageTitle(app), raceTitle);
    ContentList *table = loadedList(app, u"resultList"_s);
    QVERIFY(table);
    QVERIFY(!table->hasError());

    const int index = openCellsDialog(app, table);
    QVERIFY2(index >= 0, "the cells dialog did not open (see the warning above)");
    QQuickItem *title = app.findVisible(u"resultCellsTitle"_s);
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), table->row(index).title);
    // One selectable line per cell, every cell, in order.
    QStringList expected;
    for (const Json &cell : kestrowan::records(kestrowan::field(table->items().at(size_t(index)), "cells")))
        expected << kestrowan::text(kestrowan::field(cell, "label")) + u": "_s
                        + kestrowan::text(kestrowan::field(cell, "value"));
    QStringList shown;
    QList<QQuickItem *> lines;
    for (QQuickItem *line : app.findAll(u"resultCellLine"_s)) {
        if (line->isVisible()) {
            shown << line->property("plainText").toString();
            lines << line;
        }
        QVERIFY(line->property("selectByMouse").toBool());
    }
    QCOMPARE(shown, expected);
    QVERIFY2(lines.size() >= 2, "the dialog needs two lines to show the keyboard path");
    QQuickItem *scroller = app.find(u"resultCellsScroller"_s);
    QCOMPARE(scroller->width(), 520.0);
    QCOMPARE(app.depth(), 4);

    // By keyboard: Tab goes from ЗАКРЫТЬ round to the lines, in order; Ctrl+C
    // copies the focused line, Shift with the arrows selects part of it.
    QTRY_VERIFY(app.findVisible(u"resultCellsClose"_s)->hasActiveFocus());
    QGuiApplication::clipboard()->clear();
    press(app, Qt::Key_Tab);
    QTRY_COMPARE(focused(app), lines.at(0));
    QVERIFY(app.findVisible(u"selectableFocusRing"_s, lines.at(0)));
    AppWindowHarness::settle(100);
    app.screenshot(u"results-cells-line-focus"_s);
    press(app, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboardText(), expected.at(0));
    press(app, Qt::Key_Tab);
    QTRY_COMPARE(focused(app), lines.at(1));
    for (int i = 0; i < 3; ++i)
        press(app, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(lines.at(1)->property("selectedText").toString(), expected.at(1).left(3));
    press(app, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboardText(), expected.at(1).left(3));
    // The Menu key offers "Копировать" for the selection, with its key shown.
    press(app, Qt::Key_Menu);
    QTRY_VERIFY(app.findVisible(u"copyMenuItem"_s));
    QCOMPARE(app.findVisible(u"copyMenuKey"_s)->property("text").toString(), u"Ctrl+C"_s);
    QGuiApplication::clipboard()->clear();
    QVERIFY(chooseCopy(app));
    QTRY_COMPARE(clipboardText(), expected.at(1).left(3));
    // Ctrl+A and Ctrl+C: the whole line again; the dialog is still there.
    lines.at(1)->forceActiveFocus(Qt::TabFocusReason);
    press(app, Qt::Key_A, Qt::ControlModifier);
    press(app, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboardText(), expected.at(1));
    QVERIFY(app.findVisible(u"resultCellsClose"_s));

    // Escape closes the dialog, and so does "ЗАКРЫТЬ".
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.findVisible(u"resultCellsClose"_s));
    QCOMPARE(app.depth(), 4);
    const int opener = openCellsDialog(app, table);
    QVERIFY(opener >= 0);
    QQuickItem *close = app.findVisible(u"resultCellsClose"_s);
    QCOMPARE(close->property("text").toString(), u"ЗАКРЫТЬ"_s);
    app.click(close);
    QTRY_VERIFY(!app.findVisible(u"resultCellsClose"_s));
    QCOMPARE(app.depth(), 4);
    // The focus is back on the row that opened the dialog.
    QTRY_COMPARE(focused(app)->objectName(), u"row_%1"_s.arg(opener));
}

// A result row's lines go to the clipboard from its context menu (right click,
// Shift+F10, the Menu key) and with Ctrl+C, whether or not it opens anything.
void ResultsWindowTest::resultRowsAreCopied()
{
    AppWindowHarness app(m_service->baseUrl());
    selectSection(app, 1);
    ContentList *catalogue = loadedList(app, u"protocolList"_s);
    QVERIFY(catalogue);
    app.click(scrolledTo(app, u"protocolList"_s, 0));
    QVERIFY(detailLoaded(app));
    QQuickItem *table = app.findVisible(u"tableRow_1_0"_s, app.currentPage());
    QVERIFY(table);
    app.click(table);
    ContentList *results = loadedList(app, u"resultList"_s);
    QVERIFY(results);
    QVERIFY(results->count() > 2);
    const auto linesOf = [&](int index) {
        const kestrowan::Row &row = results->row(index);
        QStringList lines{row.leading, row.title};
        if (!row.subtitle.isEmpty())
            lines << row.subtitle;
        lines << row.trailingText;
        return lines.join(u'\n');
    };

    QQuickItem *row = scrolledTo(app, u"resultList"_s, 0);
    QVERIFY(row);
    QGuiApplication::clipboard()->clear();
    rightClick(app, row, QPointF(row->width() / 2, row->height() / 2));
    QVERIFY(chooseCopy(app));
    QTRY_COMPARE(clipboardText(), linesOf(0));
    QCOMPARE(app.depth(), 3); // the right click opened nothing
    QVERIFY(!app.findVisible(u"resultCellsClose"_s));
    // The menu gives the focus back to its row.
    QTRY_COMPARE(focused(app), row);

    press(app, Qt::Key_Down);
    QQuickItem *next = focused(app);
    QCOMPARE(next->objectName(), u"row_1"_s);
    press(app, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboardText(), linesOf(1));
    QCOMPARE(app.depth(), 3);

    press(app, Qt::Key_Down);
    QCOMPARE(focused(app)->objectName(), u"row_2"_s);
    QGuiApplication::clipboard()->clear();
    press(app, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(chooseCopy(app));
    QTRY_COMPARE(clipboardText(), linesOf(2));
    QGuiApplication::clipboard()->clear();
    QTRY_VERIFY(focused(app) && focused(app)->objectName() == u"row_2"_s);
    press(app, Qt::Key_Menu);
    QTRY_VERIFY(app.findVisible(u"copyMenuItem"_s));
    // Keyboard all the way: the first item is current, Enter chooses it.
    press(app, Qt::Key_Down);
    press(app, Qt::Key_Return);
    QTRY_COMPARE(clipboardText(), linesOf(2));
    QCOMPARE(app.depth(), 3);
}

void ResultsWindowTest::protocolNotPublishedYet()
{
    AppWindowHarness app(m_service->baseUrl());
    selectSection(app, 1);
    ContentList *catalogue = loadedList(app, u"protocolList"_s);
    QVERIFY(catalogue);
    const auto withoutRaces = [](const kestrowan::Row &row, const Json &) {
        // The colon and the space are part of the match, so "Заездов: 10" is not mistaken for a
        // protocol without races although it ends in a zero.
        return row.destination && row.destination->screen == u"protocol"_s && row.subtitle.endsWith(u"Заездов: 0"_s);
    };
    int index = firstRow(catalogue, withoutRaces);
    // Such a protocol need not be on the first page, so pages are added until one turns up or the
    // catalogue ends.
    while (index < 0 && catalogue->hasNextPage()) {
        catalogue->load(true);
        QTRY_VERIFY_WITH_TIMEOUT(!catalogue->loading(), loadLimit);
        index = firstRow(catalogue, withoutRaces);
    }
    QVERIFY2(index >= 0, "no protocol without races in the catalogue");
    app.click(scrolledTo(app, u"protocolList"_s, index));
    QTRY_COMPARE(app.depth(), 2);
    QVERIFY(detailLoaded(app));
    QQuickItem *note = app.findVisible(u"protocolUnpublished"_s, app.currentPage());
    QVERIFY(note);
    QCOMPARE(note->property("text").toString(), u"Протокол пока не опубликован."_s);
    QVERIFY(!app.find(u"raceRow_0"_s, app.currentPage()));
}

void ResultsWindowTest::racerSearchToRacerPageAndMore()
{
    AppWindowHarness app(m_service->baseUrl());
    selectSection(app, 2);
    ContentList *racers = loadedList(app, u"racerList"_s);
    QVERIFY(racers);
    QVERIFY(!racers->hasError());
    // The page's hint card is not a racer: a full page of racers and nothing else.
    QCOMPARE(racers->count(), 30);
    // A row without a destination would be something other than a racer, and the next check but
    // one in this test relies on destination being set.
    for (int i = 0; i < racers->count(); ++i)
        QVERIFY(racers->row(i).destination);
    QCOMPARE(app.findVisible(u"searchField"_s)->property("placeholderText").toString(),
             u"Имя, фамилия или команда"_s);

    // The demo data's veteran (racer 2) has started in every race: more than a page.
    app.click(app.findVisible(u"searchField"_s));
    app.type(u"сидоров владимир"_s);
    app.click(app.findVisible(u"searchButton"_s));
    // The unfiltered list has 30 rows, so waiting for exactly one cannot be satisfied by the rows
    // from before the search.
    QTRY_VERIFY_WITH_TIMEOUT(!racers->loading() && racers->count() == 1, loadLimit);
    QCOMPARE(racers->row(0).title, u"Сидоров Владимир"_s);
    QCOMPARE(racers->row(0).destination->id, u"2"_s);
    app.click(scrolledTo(app, u"racerList"_s, 0));
    QTRY_COMPARE(app.depth(), 2);
    QCOMPARE(pageTitle(app), u"Гонщик"_s);
    QVERIFY(detailLoaded(app));
    QCOMPARE(app.find(u"pageTitleText"_s, app.currentPage())->property("text").toString(), u"СИДОРОВ ВЛАДИМИР"_s);
    // Kept until the whole history has been loaded below, when the total in it can be compared
    // with the number of rows.
    const QString subtitle = app.find(u"pageSubtitleText"_s, app.currentPage())->property("text").toString();

    ContentList *history = loadedList(app, u"racerResultList"_s);
    QVERIFY(history);
    QVERIFY(!history->hasError());
    QVERIFY(!app.findVisible(u"searchField"_s, app.currentPage()));
    QCOMPARE(history->count(), 30);
    QVERIFY(history->hasNextPage());
    QQuickItem *view = app.findVisible(u"racerResultList"_s, app.currentPage());
    // The button for more rows comes after the last one, so the view has to be at its end before
    // the button can be seen and clicked.
    QMetaObject::invokeMethod(app.find(u"rows"_s, view), "positionViewAtEnd");
    AppWindowHarness::settle(300);
    QQuickItem *more = app.findVisible(u"loadMoreButton"_s, view);
    QVERIFY(more);
    app.click(more);
    // The first further page is loaded by a click, to test the button; the loop below fetches the
    // others directly through the list.
    QTRY_VERIFY_WITH_TIMEOUT(!history->loading() && history->count() > 30, loadLimit);
    // The heading's total is the racer's whole history, page after page.
    while (history->hasNextPage()) {
        history->load(true);
        QTRY_VERIFY_WITH_TIMEOUT(!history->loading(), loadLimit);
    }
    // With 65 rows loaded, the subtitle has to end in " · 65 результатов".
    QVERIFY2(subtitle.endsWith(u" · %1 результатов"_s.arg(history->count())), qPrintable(subtitle));

    // A result with its page on the site opens it in the browser; one without cannot be tapped.
    const int linked = firstRow(history, [](const kestrowan::Row &row, const Json &) { return row.link.has_value(); });
    const int plain = firstRow(history, [](const kestrowan::Row &row, const Json &) { return !row.tappable(); });
    QVERIFY(linked >= 0 && plain >= 0);
    // A reference to the opener's own record, so addresses opened by later clicks appear in it.
    auto &opened = app.platform().urlOpener->opened;
    app.click(scrolledTo(app, u"racerResultList"_s, plain));
    // That nothing happens cannot be waited for, so the test allows a fixed time and then looks.
    // The row without a link is clicked first, while the record is still empty.
    AppWindowHarness::settle(200);
    QVERIFY(opened.isEmpty());
    app.click(scrolledTo(app, u"racerResultList"_s, linked));
    QTRY_COMPARE(opened.size(), 1);
    // The row holds just the path of its page, so only that part of the opened address is
    // compared.
    QCOMPARE(opened.at(0).path(), *history->row(linked).link);
    QCOMPARE(app.depth(), 2);
}

void ResultsWindowTest::screenshots_data()
{
    // Each row added here makes one full run of screenshots(), in one combination of look
    // settings.
    AppWindowHarness::addLookRows();
}

void ResultsWindowTest::screenshots()
{
    // The row's tag ends every file name, so the runs do not overwrite one another's pictures.
    const QString suffix = QString::fromLatin1(QTest::currentDataTag());
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(app.applyLook());

    selectSection(app, 1);
    ContentList *catalogue = loadedList(app, u"protocolList"_s);
    QVERIFY(catalogue);
    AppWindowHarness::settle(300);
    app.screenshot(u"results-catalogue-"_s + suffix);

    app.click(scrolledTo(app, u"protocolList"_s, 0));
    QVERIFY(detailLoaded(app));
    app.screenshot(u"results-archive-"_s + suffix);
    // The list pointer stays valid through this, as the catalogue's page was never taken off the
    // stack; the next row is chosen from the same loaded rows.
    QVERIFY(goBack(app));

    const int stage = firstRow(catalogue, [](const kestrowan::Row &row, const Json &) {
        return row.destination && row.destination->screen == u"protocol"_s;
    });
    QVERIFY(stage >= 0);
    app.click(scrolledTo(app, u"protocolList"_s, stage));
    QVERIFY(detailLoaded(app));
    app.screenshot(u"results-protocol-"_s + suffix);

    // At a large zoom the races lie below the protocol's heading.
    QQuickItem *race = app.find(u"raceRow_0"_s, app.currentPage());
    // The race is looked up without asking for visibility and then scrolled to, so the step works
    // at every zoom.
    QVERIFY(race && app.scrollIntoSight(race));
    app.click(race);
    ContentList *table = loadedList(app, u"resultList"_s);
    QVERIFY(table);
    AppWindowHarness::settle(300);
    app.screenshot(u"results-table-"_s + suffix);
    QQuickItem *first = scrolledTo(app, u"resultList"_s, 0);
    QVERIFY(first);
    rightClick(app, first, QPointF(first->width() / 3, first->height() / 2));
    QTRY_VERIFY(app.findVisible(u"copyMenuItem"_s));
    AppWindowHarness::settle(300);
    app.screenshot(u"results-copy-menu-"_s + suffix);
    // The menu has to be gone before the next step, or the click meant for a result row would only
    // close it.
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.findVisible(u"copyMenuItem"_s));
    QVERIFY(openCellsDialog(app, table) >= 0);
    AppWindowHarness::settle(300);
    app.screenshot(u"results-cells-"_s + suffix);
    app.key(Qt::Key_Escape);
    QTRY_VERIFY(!app.findVisible(u"resultCellsClose"_s));
    // Two steps lead from the table over the protocol to the catalogue, where the other section
    // can be chosen.
    QVERIFY(goBack(app));
    QVERIFY(goBack(app));

    selectSection(app, 2);
    ContentList *racers = loadedList(app, u"racerList"_s);
    QVERIFY(racers);
    AppWindowHarness::settle(300);
    app.screenshot(u"racers-catalogue-"_s + suffix);
    // The demo data's racer with the long biography, to show it cut at four lines.
    racers->setSearchText(u"Павлов Владимир"_s);
    // Sets the search through the list itself instead of typing; false asks for a new first page
    // rather than a further one.
    racers->load(false);
    QTRY_VERIFY_WITH_TIMEOUT(!racers->loading() && racers->count() > 0, loadLimit);
    app.click(scrolledTo(app, u"racerList"_s, 0));
    QVERIFY(detailLoaded(app));
    QQuickItem *bio = app.findVisible(u"racerBio"_s, app.currentPage());
    QVERIFY(bio);
    QCOMPARE(bio->property("lineCount").toInt(), 4);
    const QString wholeBio = bio->property("plainText").toString();
    QString shownBio;
    // getText() gives the characters the item really lays out, without markup. That is the
    // shortened text, while plainText holds the whole biography.
    QVERIFY(QMetaObject::invokeMethod(bio, "getText", Q_RETURN_ARG(QString, shownBio), Q_ARG(int, 0),
                                      Q_ARG(int, bio->property("length").toInt())));
    // Both conditions are needed: a biography could end in an ellipsis of its own, and a shorter
    // text alone would not show that the cut is marked.
    QVERIFY2(shownBio.endsWith(u'…') && shownBio.size() < wholeBio.size(), qPrintable(shownBio));
    // Cut on screen, copied whole.
    bio->forceActiveFocus(Qt::TabFocusReason);
    press(app, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboardText(), wholeBio);
    QVERIFY(loadedList(app, u"racerResultList"_s));
    AppWindowHarness::settle(300);
    app.screenshot(u"racers-racer-"_s + suffix);
}

// Provides main() with an application object, which windows and clipboard need. The moc file is
// included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(ResultsWindowTest)
#include "tst_results_window.moc"
