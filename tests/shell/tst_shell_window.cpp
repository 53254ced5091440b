/*
 * Drives the whole application window through its shell: size and placement, the wide and narrow
 * layouts, sections made on demand, theme modes, zoom, and reference pictures. Each test, and each
 * data row, starts a fresh AppWindowHarness, so no theme, zoom or opened section carries over from
 * one to the next. A test resizes, clicks or presses keys through the harness, then looks items up
 * by name and compares their properties, geometry or pixels. Input and zoom changes come before
 * the checks that depend on them, with settle() or a retrying comparison where the window needs
 * time to catch up.
 */
#include "AppWindowHarness.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QScreen>
#include <QTest>

using kestrowan::testing::AppWindowHarness;
using namespace Qt::StringLiterals;

namespace {

// The state object hangs off the shell item as a property, so tests read section counters through
// property() and need none of its C++ type. A missing shell, or a property holding something else,
// gives null.
QObject *shellState(AppWindowHarness &app)
{
    QQuickItem *shell = app.find(QStringLiteral("desktopShell"));
    return shell ? shell->property("shellState").value<QObject *>() : nullptr;
}

// Null means either that the slot is missing or that its screen has not been made yet. The tests
// on section creation rely on the second meaning.
QQuickItem *sectionScreen(AppWindowHarness &app, int section)
{
    QQuickItem *slot = app.find(QStringLiteral("sectionSlot%1").arg(section));
    return slot ? slot->property("item").value<QQuickItem *>() : nullptr;
}

// False covers both a hidden item and one that does not exist, so a layout is free to hide its
// parts or never make them. Names must be Latin-1 because of the conversion below.
bool shown(AppWindowHarness &app, const char *name)
{
    return app.findVisible(QString::fromLatin1(name)) != nullptr;
}

// Every item below `item` that draws text, with its font's pixel size.
void collectFonts(QQuickItem *item, QList<QPair<QQuickItem *, int>> &fonts)
{
    // The text classes are private to Qt Quick, so they are matched by class name instead of a
    // cast. inherits() also accepts classes derived from them.
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"))
        fonts << qMakePair(item, item->property("font").value<QFont>().pixelSize());
    // Descends into hidden children as well, which is how text on sections not on display gets
    // collected.
    for (QQuickItem *child : item->childItems())
        collectFonts(child, fonts);
}

// Names an item in failure messages by class, object name and the first 30 characters of its text,
// since many text items may have no object name.
QString describe(QQuickItem *item)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
             item->property("text").toString().left(30));
}

// toAlignedRect() rounds outwards to whole pixels, so an item spanning 231.6 to 1240 yields a left
// edge of 231. Edges expected at exact integers therefore have to lie on whole pixels.
QRect sceneBox(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

} // namespace

class ShellWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test, in this order. A slot ending in _data is not a
    // test itself: it supplies the rows for the slot of the same name without the suffix.
    void opensCentredAtItsSize();
    void layoutFollowsWidth_data();
    void layoutFollowsWidth();
    void createsSectionsOnFirstOpening();
    void keepsSectionsAcrossThemeAndLayoutChanges();
    void themeMenuMarksAndChangesTheMode();
    void brandBlockStaysBlack_data();
    void brandBlockStaysBlack();
    void zoomByKeysAndMenu();
    void layoutFollowsZoomedWidth_data();
    void layoutFollowsZoomedWidth();
    void zoomScalesTypeAndLines();
    void screenshots_data();
    void screenshots();
};

void ShellWindowTest::opensCentredAtItsSize()
{
    AppWindowHarness app;
    QQuickWindow *window = app.window();
    QCOMPARE(window->title(), QStringLiteral("КЕСТРОВАН"));
    QCOMPARE(window->size(), QSize(1240, 820));
    QCOMPARE(window->minimumSize(), QSize(680, 560));
    // The available geometry leaves out areas such as a task bar, so the window is expected in the
    // middle of the usable space, not of the full screen.
    const QRect screen = window->screen()->availableGeometry();
    const QPoint centre = window->geometry().center();
    // QRect::center() rounds to whole pixels, so a window and a screen of different parity can
    // differ by one even when centred. Hence the tolerance of 1.
    QVERIFY2(qAbs(centre.x() - screen.center().x()) <= 1 && qAbs(centre.y() - screen.center().y()) <= 1,
             qPrintable(QStringLiteral("window centre %1,%2").arg(centre.x()).arg(centre.y())));
    // A fresh start always follows the system's appearance.
    QCOMPARE(app.appState()->property("themeMode").toInt(), 0);
    // Starting does not touch secure storage; the account screen reads it later.
    QVERIFY(app.platform().secureStorage->operations.isEmpty());
    // The toolkit's own controls speak Russian.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // A default-constructed QLocale is the program-wide default, which is set separately from the
    // translations checked above.
    QCOMPARE(QLocale().language(), QLocale::Russian);
}

void ShellWindowTest::layoutFollowsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("1240") << 1240 << true;
    // 850 and 849 pin the switch to an exact pixel: the wide layout includes its boundary.
    QTest::newRow("850 is wide") << 850 << true;
    QTest::newRow("849 is narrow") << 849 << false;
    QTest::newRow("680, the smallest window") << 680 << false;
}

void ShellWindowTest::layoutFollowsWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    AppWindowHarness app;
    QVERIFY(app.resize(width, 700));
    // One flag drives both halves: the wide parts must show exactly when the bars do not, so a
    // layout showing both sets, or neither, fails.
    QCOMPARE(shown(app, "sidePanel"), wide);
    QCOMPARE(shown(app, "brandSlogan"), wide);
    QCOMPARE(shown(app, "versionText"), wide);
    QCOMPARE(shown(app, "topBar"), !wide);
    QCOMPARE(shown(app, "bottomBar"), !wide);
    // The content takes what the layout leaves.
    QQuickItem *content = app.find(QStringLiteral("sectionContent"));
    QCOMPARE(sceneBox(content).left(), wide ? 232 : 0);
    // QRect::right() is left + width - 1, so content reaching the edge of an 850-wide window ends
    // at 849.
    QCOMPARE(sceneBox(content).right(), width - 1);
}

void ShellWindowTest::createsSectionsOnFirstOpening()
{
    AppWindowHarness app;
    QObject *state = shellState(app);
    QVERIFY(state);
    QCOMPARE(state->property("currentSection").toInt(), 0);
    QCOMPARE(state->property("createdCount").toInt(), 1);
    QVERIFY(sectionScreen(app, 0));
    // The five sections count from 0, and only section 0 may have a screen at the start.
    for (int section = 1; section < 5; ++section)
        QVERIFY2(!sectionScreen(app, section), qPrintable(QString::number(section)));

    app.click(app.findVisible(QStringLiteral("sectionEntry2")));
    QCOMPARE(state->property("currentSection").toInt(), 2);
    QCOMPARE(state->property("createdCount").toInt(), 2);
    QVERIFY(sectionScreen(app, 2));
    QVERIFY(!sectionScreen(app, 1));
    QVERIFY(!sectionScreen(app, 3));
    QVERIFY(!sectionScreen(app, 4));

    // Selecting the section on display changes nothing.
    app.click(app.findVisible(QStringLiteral("sectionEntry2")));
    QCOMPARE(state->property("createdCount").toInt(), 2);

    // The narrow layout's bar selects sections too.
    QVERIFY(app.resize(700, 700));
    // At 700 the side panel is gone, so the section is picked from the bottom bar. The same state
    // object must follow: sections 0, 2 and 4 have now been opened, which makes the count 3.
    app.click(app.findVisible(QStringLiteral("destination4")));
    QCOMPARE(state->property("currentSection").toInt(), 4);
    QCOMPARE(state->property("createdCount").toInt(), 3);
    QVERIFY(sectionScreen(app, 4));
}

void ShellWindowTest::keepsSectionsAcrossThemeAndLayoutChanges()
{
    AppWindowHarness app;
    QObject *state = shellState(app);
    QQuickItem *races = sectionScreen(app, 0);
    QVERIFY(races);
    // A dynamic property lives on this very object. A screen made anew would lack it, and toInt()
    // below would give 0 instead of 42.
    races->setProperty("keptMark", 42); // stands for whatever state the screen holds

    app.click(app.findVisible(QStringLiteral("sectionEntry3")));
    QQuickItem *files = sectionScreen(app, 3);
    QVERIFY(files);
    // Leaving a section hides its screen but must not destroy it: the pointer is used again at the
    // end.
    QVERIFY(!races->isVisible());

    app.setThemeMode(2);
    QCOMPARE(state->property("currentSection").toInt(), 3);
    // The two resizes cross the 850 switch in both directions: 1240 to 700 gives the narrow
    // layout, then 1100 the wide one again.
    QVERIFY(app.resize(700, 600));
    QCOMPARE(state->property("currentSection").toInt(), 3);
    QVERIFY(app.resize(1100, 700));

    app.click(app.findVisible(QStringLiteral("sectionEntry0")));
    // Comparing pointers shows that the same screens came back, not equal copies.
    QCOMPARE(sectionScreen(app, 0), races);
    QCOMPARE(sectionScreen(app, 3), files);
    QCOMPARE(races->property("keptMark").toInt(), 42);
    QVERIFY(races->isVisible());
    // Sections 0 and 3 were opened, and returning to 0 must not count as another creation.
    QCOMPARE(state->property("createdCount").toInt(), 2);
}

void ShellWindowTest::themeMenuMarksAndChangesTheMode()
{
    AppWindowHarness app;
    app.click(app.findVisible(QStringLiteral("themeButtonWide")));
    // The menu needs time to open before its entries can be found as visible.
    AppWindowHarness::settle();
    QQuickItem *system = app.findVisible(QStringLiteral("themeMode0"));
    QQuickItem *dark = app.findVisible(QStringLiteral("themeMode2"));
    QVERIFY(system && dark);
    // The entries are numbered like themeMode: 0 follows the system, 1 is light, 2 is dark. A
    // fresh start has 0, so only the first is marked.
    QVERIFY(system->property("checked").toBool());
    QVERIFY(!dark->property("checked").toBool());
    QCOMPARE(system->property("text").toString(), QStringLiteral("Как в системе"));
    QCOMPARE(app.findVisible(QStringLiteral("themeMode1"))->property("text").toString(), QStringLiteral("Светлая тема"));
    QCOMPARE(dark->property("text").toString(), QStringLiteral("Тёмная тема"));

    app.click(dark);
    // The longer wait lets the menu close and the new colours arrive before a pixel is compared
    // exactly.
    AppWindowHarness::settle(400);
    QCOMPARE(app.appState()->property("themeMode").toInt(), 2);
    QVERIFY(app.appState()->property("dark").toBool());
    // The page ground follows: black paper.
    const QColor ground = app.pixel(app.find(QStringLiteral("sectionContent")), QPointF(200, 200));
    QCOMPARE(ground, QColor(Qt::black));

    // Dismissing the menu without a choice changes nothing.
    app.click(app.findVisible(QStringLiteral("themeButtonWide")));
    AppWindowHarness::settle();
    QVERIFY(app.findVisible(QStringLiteral("themeMode2"))->property("checked").toBool());
    app.key(Qt::Key_Escape);
    AppWindowHarness::settle();
    QCOMPARE(app.appState()->property("themeMode").toInt(), 2);

    // Choosing the current mode again keeps it, and keeps it marked: exactly one
    // mode is marked each time the menu opens.
    for (int round = 0; round < 2; ++round) {
        // Two rounds, because a mark that merely toggled on each click could look right after an
        // even number of choices and wrong after an odd one.
        app.click(app.findVisible(QStringLiteral("themeButtonWide")));
        AppWindowHarness::settle();
        app.click(app.findVisible(QStringLiteral("themeMode2")));
        AppWindowHarness::settle();
        QCOMPARE(app.appState()->property("themeMode").toInt(), 2);
    }
    app.click(app.findVisible(QStringLiteral("themeButtonWide")));
    AppWindowHarness::settle();
    // Checks all three entries, so a leftover second mark fails as surely as a missing one.
    for (int mode = 0; mode < 3; ++mode)
        QCOMPARE(app.findVisible(QStringLiteral("themeMode%1").arg(mode))->property("checked").toBool(), mode == 2);
    // Every entry has room for its text and shortcut: the menu is as wide as its widest.
    for (const char *name : {"themeMode0", "themeMode1", "themeMode2", "zoomIn", "zoomOut", "zoomReset"}) {
        const QQuickItem *entry = app.findVisible(QString::fromLatin1(name));
        QVERIFY2(entry, name);
        // An implicit width above the real width means the entry wants more room than it got and
        // its text would be cut. Half a unit is allowed for fractional text widths.
        QVERIFY2(entry->implicitWidth() <= entry->width() + 0.5, name);
    }
    app.screenshot(QStringLiteral("shell-theme-menu-dark"));
    // Another mode moves the mark.
    app.click(app.findVisible(QStringLiteral("themeMode1")));
    AppWindowHarness::settle(400);
    QCOMPARE(app.appState()->property("themeMode").toInt(), 1);
    app.click(app.findVisible(QStringLiteral("themeButtonWide")));
    AppWindowHarness::settle();
    for (int mode = 0; mode < 3; ++mode)
        QCOMPARE(app.findVisible(QStringLiteral("themeMode%1").arg(mode))->property("checked").toBool(), mode == 1);
    app.key(Qt::Key_Escape);
}

void ShellWindowTest::brandBlockStaysBlack_data()
{
    QTest::addColumn<int>("mode");
    // Both rows expect identical colours below. The mode is the only thing that varies, which is
    // what shows the block ignores the theme.
    QTest::newRow("light") << 1;
    QTest::newRow("dark") << 2;
}

void ShellWindowTest::brandBlockStaysBlack()
{
    QFETCH(int, mode);
    AppWindowHarness app;
    app.setThemeMode(mode);
    QQuickItem *brand = app.find(QStringLiteral("brandBlock"));
    QCOMPARE(app.pixel(brand, QPointF(4, 4)), QColor(Qt::black));
    // Text is tested for containing white instead of at a fixed point, since where the strokes
    // fall depends on the font.
    QVERIFY(app.hasColour(app.find(QStringLiteral("brandName")), Qt::white));
    QVERIFY(app.hasColour(app.find(QStringLiteral("brandSlogan")), Qt::white));
    QCOMPARE(app.pixel(app.find(QStringLiteral("brandStrip")), QPointF(10, 2)), QColor(0xFF, 0x4A, 0x00));
    // The current entry is filled with the accent.
    QCOMPARE(app.pixel(app.find(QStringLiteral("sectionEntry0")), QPointF(180, 24)), QColor(0xFF, 0x4A, 0x00));
}

// The shortcuts and the theme menu step through the same zooms, and each step
// says where it landed in one short snack bar.
void ShellWindowTest::zoomByKeysAndMenu()
{
    AppWindowHarness app;
    QObject *state = app.appState();
    QCOMPARE(state->property("zoom").toInt(), 100);
    // Gathers the text of every visible notice, so a comparison with a one-entry list also fails
    // when an older notice is still showing next to the new one.
    const auto snackText = [&app] {
        const QList<QQuickItem *> snacks = app.findAll(QStringLiteral("snackBarText"));
        QStringList texts;
        for (QQuickItem *snack : snacks)
            if (snack->isVisible())
                texts << snack->property("text").toString();
        return texts;
    };

    app.press(QKeySequence(u"Ctrl+="_s));
    QCOMPARE(state->property("zoom").toInt(), 110);
    // QTRY_COMPARE repeats the check until it passes or times out, which allows for the notice
    // appearing, or replacing another, a little after the key press.
    QTRY_COMPARE(snackText(), QStringList{QStringLiteral("Масштаб 110 %")});
    // The keypad's plus.
    app.press(QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus));
    QCOMPARE(state->property("zoom").toInt(), 125);
    // A newer notice replaces the last one.
    QTRY_COMPARE(snackText(), QStringList{QStringLiteral("Масштаб 125 %")});
    app.press(QKeySequence(u"Ctrl+-"_s));
    QCOMPARE(state->property("zoom").toInt(), 110);
    app.press(QKeySequence(u"Ctrl+0"_s));
    QCOMPARE(state->property("zoom").toInt(), 100);
    QTRY_COMPARE(snackText(), QStringList{QStringLiteral("Масштаб 100 %")});
    for (int step = 0; step < 3; ++step)
        app.press(QKeySequence(u"Ctrl+-"_s));
    // Three presses down from 100 must end at 80 exactly, the bottom of the range.
    QCOMPARE(state->property("zoom").toInt(), 80);
    // The end of the range says so again.
    QTRY_COMPARE(snackText(), QStringList{QStringLiteral("Масштаб 80 %")});
    app.press(QKeySequence(u"Ctrl+0"_s));

    // The theme menu offers the same steps, with their shortcuts.
    const auto choose = [&app](const char *name) {
        app.click(app.findVisible(QStringLiteral("themeButtonWide")));
        AppWindowHarness::settle();
        QQuickItem *item = app.findVisible(QString::fromLatin1(name));
        // QVERIFY2 leaves by a bare return, so this lambda has to return void. The check also
        // keeps a null item from reaching click().
        QVERIFY2(item, name);
        app.click(item);
        AppWindowHarness::settle();
    };
    choose("zoomIn");
    QCOMPARE(state->property("zoom").toInt(), 110);
    choose("zoomIn");
    QCOMPARE(state->property("zoom").toInt(), 125);
    QTRY_COMPARE(snackText(), QStringList{QStringLiteral("Масштаб 125 %")});
    choose("zoomOut");
    QCOMPARE(state->property("zoom").toInt(), 110);
    choose("zoomReset");
    QCOMPARE(state->property("zoom").toInt(), 100);
    app.click(app.findVisible(QStringLiteral("themeButtonWide")));
    AppWindowHarness::settle();
    QQuickItem *zoomIn = app.findVisible(QStringLiteral("zoomIn"));
    QVERIFY(zoomIn);
    QCOMPARE(zoomIn->property("text").toString(), QStringLiteral("Увеличить"));
    // The search is limited to the entry itself, so the shortcut has to be written on this entry
    // and not merely somewhere in the window.
    QVERIFY(app.findText(QStringLiteral("Ctrl+="), zoomIn));
    app.key(Qt::Key_Escape);
}

// As a browser does: the layout follows the width the zoomed look has room for.
void ShellWindowTest::layoutFollowsZoomedWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("wide");
    // The deciding figure is width divided by zoom, held against the same 850: 1240 / 2.0 = 620 is
    // narrow, while 1240 / 1.25 = 992 is wide.
    QTest::newRow("1240 at 200 %") << 1240 << 200 << false;
    QTest::newRow("1240 at 125 %") << 1240 << 125 << true;
    QTest::newRow("1240 at 150 %, 826 left") << 1240 << 150 << false;
    // Zooming out gains room: 850 / 0.9 is about 944, wide, but 760 / 0.9 is about 844 and just
    // misses. 700 / 0.8 = 875 turns a width that is narrow at 100 % into a wide one.
    QTest::newRow("850 at 90 %") << 850 << 90 << true;
    QTest::newRow("760 at 90 %, 844 left") << 760 << 90 << false;
    QTest::newRow("700 at 80 %, 875 left") << 700 << 80 << true;
}

void ShellWindowTest::layoutFollowsZoomedWidth()
{
    QFETCH(int, width);
    QFETCH(int, zoom);
    QFETCH(bool, wide);
    AppWindowHarness app;
    QVERIFY(app.resize(width, 700));
    QVERIFY(app.setZoom(zoom));
    QCOMPARE(shown(app, "sidePanel"), wide);
    QCOMPARE(shown(app, "bottomBar"), !wide);
}

// One zoom factor scales the whole window: every font of every section's screen
// doubles at 200 % (a size the theme does not give would stay), and so do the
// outlines and the shell's bars.
void ShellWindowTest::zoomScalesTypeAndLines()
{
    AppWindowHarness app;
    // Screens are made on first opening, so each section is visited once. Otherwise their text
    // would not exist yet and its fonts would go unchecked.
    for (int section = 1; section <= 5; ++section)
        app.press(QKeySequence(u"Ctrl+%1"_s.arg(section)));
    app.press(QKeySequence(u"Ctrl+1"_s));
    AppWindowHarness::settle();
    QList<QPair<QQuickItem *, int>> before;
    // The list keeps bare pointers that are read again after zooming, so it depends on the items
    // outliving the zoom change, and on nothing else being opened or closed in between.
    collectFonts(app.window()->contentItem(), before);
    // Guards against an empty or tiny collection, with which the loop below would pass without
    // proving anything.
    QVERIFY(before.size() > 30);
    QQuickItem *panel = app.find(QStringLiteral("sidePanel"));
    const qreal panelWidth = panel->width();
    QQuickItem *border = app.find(QStringLiteral("sidePanelBorder"));
    QCOMPARE(border->width(), 2.0);

    QVERIFY(app.setZoom(200));
    QStringList unscaled;
    for (const auto &[item, size] : std::as_const(before)) {
        // A size of 12 must read 24 now. pixelSize() is -1 for a font sized in points, and 0 would
        // double to itself, so sizes of 0 or less are reported outright.
        const int now = item->property("font").value<QFont>().pixelSize();
        if (size <= 0 || now != 2 * size)
            unscaled << describe(item) + QStringLiteral(": %1 → %2").arg(size).arg(now);
    }
    // Every item that did not double is listed in one message, so a single run shows them all.
    QVERIFY2(unscaled.isEmpty(), qPrintable(unscaled.join(QLatin1Char('\n'))));
    // The panel is not on display in this narrow layout, but its item still exists and must have
    // scaled with the rest.
    QCOMPARE(panel->width(), 2 * panelWidth);
    QCOMPARE(border->width(), 4.0);
    // At 200 % the 1240-wide window has room for 620: the narrow layout.
    QVERIFY(shown(app, "bottomBar"));
    // Twice the sizes at 100 %: 144 is 2 × 72 and 112 is 2 × 56.
    QCOMPARE(app.find(QStringLiteral("bottomBar"))->height(), 144.0);
    QCOMPARE(app.find(QStringLiteral("topBar"))->height(), 112.0);

    // Going back must restore the first sizes exactly, so no rounding from the round trip may
    // stick.
    QVERIFY(app.setZoom(100));
    QCOMPARE(panel->width(), panelWidth);
    QCOMPARE(border->width(), 2.0);
}

void ShellWindowTest::screenshots_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("zoom");
    // Row names double as picture names in screenshots(), so they must be unique and usable as
    // file names.
    QTest::newRow("shell-wide-light") << 1240 << 1 << 100;
    QTest::newRow("shell-wide-dark") << 1240 << 2 << 100;
    QTest::newRow("shell-narrow-light") << 700 << 1 << 100;
    QTest::newRow("shell-narrow-dark") << 700 << 2 << 100;
    QTest::newRow("shell-wide-zoom125-light") << 1240 << 1 << 125;
    QTest::newRow("shell-zoom200-light") << 680 << 1 << 200;
    QTest::newRow("shell-zoom200-dark") << 680 << 2 << 200;
}

void ShellWindowTest::screenshots()
{
    QFETCH(int, width);
    QFETCH(int, mode);
    QFETCH(int, zoom);
    AppWindowHarness app;
    // Only narrow windows that are zoomed in get the smallest height, 560: 680 at 200 % does,
    // while 1240 at 125 % and 700 at 100 % keep 820.
    const int height = zoom > 100 && width < 850 ? 560 : 820;
    QVERIFY(app.resize(width, height));
    QVERIFY(app.setZoom(zoom));
    app.setThemeMode(mode);
    const QString path = app.screenshot(QString::fromLatin1(QTest::currentDataTag()));
    // An image that cannot be loaded is null with size 0 × 0, so this one check covers a missing
    // file as well as a wrong size.
    QVERIFY(QImage(path).size() == QSize(width, height));
}

// Supplies main() for the test program. The .moc include after it is needed because the Q_OBJECT
// class is declared in a source file, not a header.
QTEST_MAIN(ShellWindowTest)
#include "tst_shell_window.moc"
