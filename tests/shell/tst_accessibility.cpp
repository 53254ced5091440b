// The running window read through the accessibility bus by a real AT-SPI client
// (tests/shell/accessibility-walk), as a screen reader reads it: every section of
// the shell and a detail page opened from each, in both layouts. Fails on a
// control that a screen reader could not name, and names that control.

#include "AppWindowHarness.h"
#include "TestPaths.h"
#include "DemoServiceProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

using kestrowan::testing::AppWindowHarness;
using kestrowan::testing::DemoServiceProcess;
using namespace Qt::StringLiterals;

namespace {

constexpr int loadLimit = 20000;

// Qt's bridge stays off unless a screen reader asks for it; this test is one.
const bool bridgeOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

bool inWindow(QQuickItem *item)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QPointF centre = box.center();
    return item->window() && centre.x() >= 0 && centre.y() >= 0 && centre.x() < item->window()->width()
           && centre.y() < item->window()->height();
}

void collectRunningIndicators(QQuickItem *item, int &count)
{
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool())
        ++count;
    for (QQuickItem *child : item->childItems())
        collectRunningIndicators(child, count);
}

// Waits until nothing on display shows progress: the screen has loaded, or failed.
bool settled(AppWindowHarness &app)
{
    const bool done = QTest::qWaitFor(
        [&] {
            int running = 0;
            collectRunningIndicators(app.window()->contentItem(), running);
            return running == 0 && !app.navigation()->property("busy").toBool();
        },
        loadLimit);
    AppWindowHarness::settle(300);
    return done;
}

// Back to the shell through the pages' back buttons.
void closeDetailPages(AppWindowHarness &app)
{
    while (app.depth() > 1) {
        const int before = app.depth();
        QQuickItem *back = app.findVisible(u"backButton"_s, app.currentPage());
        QVERIFY(back);
        app.click(back);
        QTRY_COMPARE(app.depth(), before - 1);
        QTRY_VERIFY(!app.navigation()->property("busy").toBool());
    }
}

// The tappable list rows of a screen that lie in sight, in reading order.
void collectRows(QQuickItem *item, QList<QQuickItem *> &rows)
{
    if (!item || !item->isVisible())
        return;
    if (item->objectName().startsWith(u"row_"_s) && item->property("tappable").toBool() && inWindow(item))
        rows << item;
    for (QQuickItem *child : item->childItems())
        collectRows(child, rows);
}

// The visible push buttons of a page, in reading order.
void collectButtons(QQuickItem *item, QList<QQuickItem *> &buttons)
{
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickButton") && item->isEnabled() && inWindow(item))
        buttons << item;
    for (QQuickItem *child : item->childItems())
        collectButtons(child, buttons);
}

// Whether the tree, as the client wrote it, shows a page tab of this name that is
// on screen and selected.
bool selectedTab(const QString &tree, const QString &name)
{
    const QString head = u"page tab '%1'"_s.arg(name);
    for (const QString &line : tree.split(u'\n')) {
        const QString node = line.trimmed();
        if (node.startsWith(head) && node.contains(u"showing"_s) && node.contains(u"selected"_s))
            return true;
    }
    return false;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlIsNamed_data();
    void everyControlIsNamed();

private:
    // Reads the whole window through the bus; adds a line per unnamed control,
    // headed by `where`. Returns the tree as the client read it.
    QString walk(const QString &where, const QString &dumpName, QStringList &offenders);
    // Opens a detail page from the screen on display, reads it, and reads the
    // first page that one of its buttons opens in turn; then returns.
    void walkDetailPages(AppWindowHarness &app, const QString &where, const QString &dumpName,
                         QStringList &offenders);

    std::unique_ptr<DemoServiceProcess> m_service;
    QString m_walker;
};

void AccessibilityTest::initTestCase()
{
    QVERIFY(bridgeOn);
    m_walker = kestrowan::testing::sourceDir() + QStringLiteral("/tests/shell/accessibility-walk");
    QVERIFY(QFile::exists(m_walker));
    m_service = std::make_unique<DemoServiceProcess>();
    QVERIFY2(!m_service->baseUrl().isEmpty(), qPrintable(m_service->console()));
}

QString AccessibilityTest::walk(const QString &where, const QString &dumpName, QStringList &offenders)
{
    QDir().mkpath(kestrowan::testing::screenshotDir());
    const QString dump = kestrowan::testing::screenshotDir() + u'/' + dumpName + u".a11y.txt"_s;
    QFile::remove(dump);
    QProcess walker;
    // The application answers the client's questions from its own event loop,
    // so the loop must wake for each of them: a polling wait (QTest::qWaitFor
    // sleeps 10 ms between rounds) made every one of the walk's thousands of
    // calls wait for the next round.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&walker, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&walker, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    walker.start(m_walker, {QString::number(QCoreApplication::applicationPid()), dump});
    limit.start(120000);
    if (walker.state() != QProcess::NotRunning)
        loop.exec();
    const bool finished = walker.state() == QProcess::NotRunning;
    if (!finished) {
        walker.kill();
        walker.waitForFinished();
        offenders << where + u": the accessibility client did not finish"_s;
        return {};
    }
    const QString out = QString::fromUtf8(walker.readAllStandardOutput());
    const QString err = QString::fromUtf8(walker.readAllStandardError());
    if (walker.exitStatus() != QProcess::NormalExit || walker.exitCode() > 1) {
        offenders << where + u": the accessibility client failed: "_s + err.trimmed();
        return {};
    }
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        offenders << where + u": "_s + line;
    QFile file(dump);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void AccessibilityTest::walkDetailPages(AppWindowHarness &app, const QString &where, const QString &dumpName,
                                        QStringList &offenders)
{
    QList<QQuickItem *> rows;
    collectRows(app.currentPage(), rows);
    if (rows.isEmpty())
        return;
    const QString rowTitle = rows.constFirst()->property("title").toString();
    app.click(rows.constFirst());
    if (!QTest::qWaitFor([&] { return app.depth() == 2; }, loadLimit))
        return; // the row opened a link, not a page
    QVERIFY(settled(app));
    const QString page = where + u" › "_s + rowTitle;
    walk(page, dumpName + u"-detail"_s, offenders);

    // A page opened from this one, through the first button that opens a page.
    QList<QQuickItem *> buttons;
    collectButtons(app.currentPage(), buttons);
    for (QQuickItem *button : std::as_const(buttons)) {
        if (button->objectName() == u"backButton"_s)
            continue;
        const QString label = button->property("text").toString();
        app.click(button);
        if (QTest::qWaitFor([&] { return app.depth() == 3; }, 1500)) {
            QVERIFY(settled(app));
            walk(page + u" › "_s + label, dumpName + u"-detail2"_s, offenders);
            closeDetailPages(app);
            return;
        }
    }
    closeDetailPages(app);
}

void AccessibilityTest::everyControlIsNamed_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1240;
    QTest::newRow("narrow") << 700;
}

void AccessibilityTest::everyControlIsNamed()
{
    QFETCH(int, width);
    const QString layout = QString::fromLatin1(QTest::currentDataTag());
    AppWindowHarness app(m_service->baseUrl());
    QVERIFY(app.resize(width, 820));
    QObject *shellState = app.find(u"desktopShell"_s)->property("shellState").value<QObject *>();
    QVERIFY(shellState);
    const QStringList labels = shellState->property("labels").toStringList();
    QVERIFY(!labels.isEmpty());

    QStringList offenders;
    for (int section = 0; section < labels.size(); ++section) {
        shellState->setProperty("currentSection", section);
        QVERIFY(settled(app));
        const QString where = layout + u" "_s + labels.at(section);
        const QString dumpName = u"a11y-%1-section%2"_s.arg(layout).arg(section);
        const QString tree = walk(where, dumpName, offenders);
        // The current section is read as the selected one of its kind.
        if (!selectedTab(tree, labels.at(section)))
            offenders << where + u": the current section is not read as selected"_s;
        walkDetailPages(app, where, dumpName, offenders);
    }
    QVERIFY2(offenders.isEmpty(), qPrintable(u"\n"_s + offenders.join(u'\n')));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
