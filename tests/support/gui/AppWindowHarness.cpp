/*
 * Drives the real application window from a test. The constructor puts the fakes and the service
 * address in place, loads the root and waits until the window is exposed; a failure there aborts
 * the run. After that, lookups walk the visual item tree, input goes to the window as Qt Test
 * events, and look changes go through the properties and methods of the root's appState. Changes
 * are followed by a settle(), which keeps the event loop turning, so that a later lookup or grab
 * sees their result.
 */
#include "AppWindowHarness.h"
#include "TestPaths.h"

#include "AppEntry.h"
#include "FakePlatform.h"
#include "KestrowanAppState.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QTest>

namespace kestrowan::testing {
namespace {

// Walks depth first, an item before its children, and starts with the given item itself. It
// follows childItems() because a delegate's visual parent need not be its QObject parent. With
// firstOnly the list has to be empty at the start, since a non-empty list is what stops the
// search.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found, bool firstOnly)
{
    if (!item)
        return;
    if (item->objectName() == name) {
        found << item;
        if (firstOnly)
            return;
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, name, found, firstOnly);
        if (firstOnly && !found.isEmpty())
            return;
    }
}

// One overlapping part is enough: in a window 1240 wide, an item at x = 1230 counts and one at x =
// 1240 does not. Clipping by a parent and opacity are not looked at.
bool visibleOnScreen(QQuickItem *item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    QQuickWindow *window = item->window();
    if (!window)
        return false;
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return box.intersects(QRectF(0, 0, window->width(), window->height()));
}

// An invisible item ends its branch, since its children are invisible with it. An item that is
// merely outside the window does not: its children are still searched. Once found is set, the
// remaining calls return at once.
void findTextIn(QQuickItem *item, const QString &text, QQuickItem *&found)
{
    if (!item || found || !item->isVisible())
        return;
    const QVariant value = item->property("text");
    if (value.isValid() && value.toString() == text && visibleOnScreen(item)) {
        found = item;
        return;
    }
    for (QQuickItem *child : item->childItems())
        findTextIn(child, text, found);
}

} // namespace

AppWindowHarness::AppWindowHarness(const QString &baseUrl)
{
    // The fakes and the address are set before startApp, so that they are in place when the root
    // is created.
    m_platform = registerFakePlatformServices();
    KestrowanAppState::useBaseUrlForTests(baseUrl);
    m_window = startApp(m_engine);
    if (!m_window)
        qFatal("the application root did not load");
    placeMainWindow(*m_window);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window, 10000))
        qFatal("the main window was not exposed");
    settle();
}

AppWindowHarness::~AppWindowHarness()
{
    // The address is set through a static function and would otherwise carry over to the next
    // harness in the same process.
    KestrowanAppState::useBaseUrlForTests(QString());
}

QObject *AppWindowHarness::appState() const
{
    return m_window->property("appState").value<QObject *>();
}

QQuickItem *AppWindowHarness::overlay(const QByteArray &qml)
{
    QQmlComponent component(&m_engine);
    // The address gives the source a place from which relative imports and URLs are resolved. The
    // root object of the source has to be a visual item, because it is placed in the window's
    // content.
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Kestrowan/tests/Overlay.qml")));
    QObject *object = component.create();
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object);
    item->setParentItem(m_window->contentItem());
    item->setZ(1000);
    settle(100);
    return item;
}

QQuickItem *AppWindowHarness::find(const QString &objectName, QQuickItem *below) const
{
    QList<QQuickItem *> found;
    collect(below ? below : m_window->contentItem(), objectName, found, true);
    return found.isEmpty() ? nullptr : found.constFirst();
}

void AppWindowHarness::addLookRows()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("zoom");
    QTest::newRow("wide-light") << 1240 << 820 << 1 << 100;
    QTest::newRow("wide-dark") << 1240 << 820 << 2 << 100;
    QTest::newRow("narrow-light") << 700 << 820 << 1 << 100;
    QTest::newRow("narrow-dark") << 700 << 820 << 2 << 100;
    QTest::newRow("zoom200-light") << 680 << 560 << 1 << 200;
    QTest::newRow("zoom200-dark") << 680 << 560 << 2 << 200;
}

bool AppWindowHarness::applyLook()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, theme);
    QFETCH(int, zoom);
    if (!resize(width, height) || !setZoom(zoom))
        return false;
    setThemeMode(theme);
    return true;
}

QQuickItem *AppWindowHarness::navigation() const
{
    return find(QStringLiteral("navigation"));
}

int AppWindowHarness::depth() const
{
    return navigation()->property("depth").toInt();
}

QQuickItem *AppWindowHarness::currentPage() const
{
    return navigation()->property("currentItem").value<QQuickItem *>();
}

QList<QQuickItem *> AppWindowHarness::findAll(const QString &objectName, QQuickItem *below) const
{
    QList<QQuickItem *> found;
    collect(below ? below : m_window->contentItem(), objectName, found, false);
    return found;
}

QQuickItem *AppWindowHarness::findVisible(const QString &objectName, QQuickItem *below) const
{
    const auto all = findAll(objectName, below);
    // The same name can occur more than once, for instance in a hidden item, so the first match by
    // name is not enough here.
    for (QQuickItem *item : all) {
        if (visibleOnScreen(item))
            return item;
    }
    return nullptr;
}

QQuickItem *AppWindowHarness::findText(const QString &text, QQuickItem *below) const
{
    QQuickItem *found = nullptr;
    findTextIn(below ? below : m_window->contentItem(), text, found);
    return found;
}

bool AppWindowHarness::resize(int width, int height)
{
    m_window->resize(width, height);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A window takes a new size asynchronously, so the content item is polled while events are
        // processed. A size the window system refuses ends in false after five seconds.
        if (m_window->contentItem()->width() == width && m_window->contentItem()->height() == height) {
            settle(150);
            return true;
        }
    }
    return false;
}

void AppWindowHarness::click(QQuickItem *item)
{
    Q_ASSERT(item);
    // The events go to the window at this point, so whatever lies on top there receives them,
    // which need not be the item.
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    // Under xcb a press that arrives without the pointer over the item first is now
    // and then not heard; move there first, as a user would.
    QTest::mouseMove(m_window, centre);
    settle(50);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    settle(50);
}

bool AppWindowHarness::scrollIntoSight(QQuickItem *item)
{
    if (!item)
        return false;
    // A list's heading, drawn over the list and moved with it, names that list
    // as its scrollingList; a list as tall as its rows is passed by for the page
    // around it (as KeyboardFocus.reveal reads them).
    QQuickItem *area = item->parentItem();
    while (area) {
        if (auto *list = area->property("scrollingList").value<QQuickItem *>()) {
            area = list;
            break;
        }
        if (area->inherits("QQuickFlickable") && area->property("contentHeight").toReal() > area->height())
            break;
        area = area->parentItem();
    }
    // What counts as in sight is the part of the scrolling area that lies inside the window, and
    // the item's centre has to be in it.
    QRectF sight(0, 0, m_window->width(), m_window->height());
    if (area)
        sight = sight.intersected(area->mapRectToScene(QRectF(0, 0, area->width(), area->height())));
    const auto inSight = [&] {
        return visibleOnScreen(item) && sight.contains(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    };
    if (inSight() || !area)
        return inSight();
    auto *content = area->property("contentItem").value<QQuickItem *>();
    const qreal centre = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
    const qreal top = area->property("originY").toReal();
    const qreal bottom = top + std::max(0.0, area->property("contentHeight").toReal() - area->height());
    // Aims to put the item's centre in the middle of the area, within the scroll range. With an
    // area 600 high, content of 2000 and origin 0, the range is 0 to 1400: a centre at 1500 gives
    // 1200, one at 1900 gives 1600 and is held at 1400. The std::max above keeps bottom from
    // falling below top, which std::clamp requires.
    area->setProperty("contentY", std::clamp(centre - area->height() / 2, top, bottom));
    settle(100);
    return inSight();
}

void AppWindowHarness::type(const QString &text)
{
    // Qt 6.4 has no QWindow overload of keyClicks; Cyrillic needs the text form.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void AppWindowHarness::key(Qt::Key key)
{
    QTest::keyClick(m_window, key);
}

void AppWindowHarness::activate()
{
    if (QGuiApplication::focusWindow() == m_window)
        return;
    m_window->requestActivate();
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("the main window did not become active");
}

void AppWindowHarness::press(const QKeySequence &sequence)
{
    activate();
    // Sends the first combination of the sequence, which must not be empty; further steps of a
    // longer shortcut are not pressed.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(m_window, combination.key(), combination.keyboardModifiers());
    settle(100);
}

void AppWindowHarness::setThemeMode(int mode)
{
    appState()->setProperty("themeMode", mode);
    settle(400);
}

bool AppWindowHarness::setZoom(int percent)
{
    QObject *state = appState();
    if (state->property("zoom").toInt() == percent)
        return true;
    // Zooming goes step by step, as the state offers no direct setting here. For a value between
    // two steps the first loop passes it, the second goes back below it, and the final comparison
    // gives false. The limit of ten steps ends the loops when the zoom stops changing at its
    // largest or smallest step.
    for (int step = 0; step < 10 && state->property("zoom").toInt() < percent; ++step)
        QMetaObject::invokeMethod(state, "zoomIn");
    for (int step = 0; step < 10 && state->property("zoom").toInt() > percent; ++step)
        QMetaObject::invokeMethod(state, "zoomOut");
    // Screenshots should show the screen, not the notice that tells the new zoom:
    // close it rather than wait the two seconds it stays.
    const auto notices = m_window->contentItem()->findChildren<QObject *>(QStringLiteral("snackBar"));
    for (QObject *notice : notices)
        QMetaObject::invokeMethod(notice, "close");
    const bool noticeGone = QTest::qWaitFor([this] { return !findVisible(QStringLiteral("snackBarText")); }, 5000);
    settle(300);
    return noticeGone && state->property("zoom").toInt() == percent;
}

QImage AppWindowHarness::grab() const
{
    return m_window->grabWindow();
}

QColor AppWindowHarness::pixel(QQuickItem *item, QPointF local) const
{
    const QImage image = grab();
    const qreal ratio = m_window->devicePixelRatio();
    // The grabbed image is in device pixels: at a ratio of 2, scene point (100.5, 20) is pixel
    // (201, 40). Rounding down picks the pixel that contains the point, where 9.6 would otherwise
    // become 10.
    const QPointF scene = item->mapToScene(local) * ratio;
    return image.pixelColor(QPoint(int(std::floor(scene.x())), int(std::floor(scene.y()))));
}

bool AppWindowHarness::hasColour(QQuickItem *item, QColor colour) const
{
    const QImage image = grab();
    const qreal ratio = m_window->devicePixelRatio();
    // The box is widened to whole device pixels and cut to the image, so pixelColor is not asked
    // for a point outside it. An item wholly outside leaves an empty box, and the answer is false.
    const QRect box = QRectF(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).topLeft() * ratio,
                             QSizeF(item->width(), item->height()) * ratio)
                          .toAlignedRect()
                          .intersected(image.rect());
    // A small tolerance, for anti-aliased text.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 8 && qAbs(c.green() - colour.green()) < 8
                && qAbs(c.blue() - colour.blue()) < 8)
                return true;
        }
    }
    return false;
}

QString AppWindowHarness::screenshot(const QString &name) const
{
    const QString dir = kestrowan::testing::screenshotDir();
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    grab().save(path);
    return path;
}

void AppWindowHarness::settle(int milliseconds)
{
    QTest::qWait(milliseconds);
}

} // namespace kestrowan::testing
