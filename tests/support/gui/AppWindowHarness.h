#pragma once

#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include "FakePlatform.h"

#include <memory>

namespace kestrowan::testing {

struct FakePlatform;

// The real application root in a real window, for GUI tests. Registers in-memory
// platform services (unless a test registered its own) and can point the root's
// service client at a local service. Finds items by objectName anywhere below the
// window, Repeater and ListView delegates included, and writes screenshots to
// build/screenshots/.
class AppWindowHarness {
public:
    // Opens the window as the host does. `baseUrl` empty: the compiled-in address.
    explicit AppWindowHarness(const QString &baseUrl = {});
    ~AppWindowHarness();

    AppWindowHarness(const AppWindowHarness &) = delete;
    AppWindowHarness &operator=(const AppWindowHarness &) = delete;

    QQuickWindow *window() const { return m_window; }
    // The in-memory platform services the window runs with.
    const FakePlatform &platform() const { return *m_platform; }
    QObject *appState() const;
    QQmlEngine &engine() { return m_engine; }
    // Creates a QML item from source text on top of the window's content.
    QQuickItem *overlay(const QByteArray &qml);

    // The first item with this objectName, or nullptr.
    QQuickItem *find(const QString &objectName, QQuickItem *below = nullptr) const;
    // Every item with this objectName.
    QList<QQuickItem *> findAll(const QString &objectName, QQuickItem *below = nullptr) const;
    // The first item with this objectName that is visible on screen.
    QQuickItem *findVisible(const QString &objectName, QQuickItem *below = nullptr) const;
    // The first visible item whose "text" property equals `text`.
    QQuickItem *findText(const QString &text, QQuickItem *below = nullptr) const;

    // The stack of pages over the sections, how many pages it holds, and the
    // one on top.
    QQuickItem *navigation() const;
    int depth() const;
    QQuickItem *currentPage() const;

    // Resizes the window and waits until the root has taken the new size.
    bool resize(int width, int height);
    // A mouse click at the item's centre.
    void click(QQuickItem *item);
    // Scrolls the nearest scrolling area around the item (or the list a heading
    // scrolls with), as a reader would, so that the item's centre is in sight;
    // nothing moves when it already is. False when it cannot be brought there.
    bool scrollIntoSight(QQuickItem *item);
    // Key presses for each character of `text` into the focused item.
    void type(const QString &text);
    void key(Qt::Key key);
    // Makes the window the active one, as window shortcuts need.
    void activate();
    // A key combination pressed in the active window, and a moment to act on it.
    void press(const QKeySequence &sequence);

    // Sets the theme mode through the root's state (0 system, 1 light, 2 dark) and
    // waits for the colour animation to finish.
    void setThemeMode(int mode);
    // Zooms the window to one of its steps (in percent) through the root's state,
    // as the shortcuts do, and waits until the new sizes have settled and the
    // snack bar telling the zoom has gone. False for a value that is not a step.
    bool setZoom(int percent);

    QImage grab() const;
    // The colour at a point of an item, in window pixels.
    QColor pixel(QQuickItem *item, QPointF local) const;
    // Whether some pixel of the item's box has this colour (anti-aliasing allowed).
    bool hasColour(QQuickItem *item, QColor colour) const;
    // Saves the window as build/screenshots/<name>.png; returns the path.
    QString screenshot(const QString &name) const;

    // Lets animations and pending events finish.
    static void settle(int milliseconds = 350);

    // The looks a screen is photographed in, wide (1240) and narrow (700) at
    // 820 high and 100 %, and the smallest window (680 × 560) at 200 %, each
    // light (theme mode 1) and dark (2): the columns "width", "height", "theme"
    // and "zoom" and a row for each, tagged "wide-light", "wide-dark",
    // "narrow-light", "narrow-dark", "zoom200-light", "zoom200-dark".
    static void addLookRows();
    // Gives the window the look of the current row of that table: its size,
    // theme mode and zoom. False if the window did not take them.
    bool applyLook();

private:
    std::unique_ptr<FakePlatform> m_platform;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace kestrowan::testing
