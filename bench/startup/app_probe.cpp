// The program's start as host/main.cpp does it, reporting the first frame that
// shows the shell with the first section's list (its progress indicator or rows).
#include "AppEntry.h"
#include "DesktopServices.h"
#include "FirstFrame.h"
#include "FontConfigWarmUp.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    kestrowan::bench::mainEntered = kestrowan::bench::monotonicNs();
    kestrowan::FontConfigWarmUp fontConfig;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrowan"));
    QApplication::setApplicationDisplayName(QStringLiteral("КЕСТРОВАН"));

    QQmlApplicationEngine engine;
    fontConfig.wait();
    QQuickWindow *window = kestrowan::startApp(engine);
    kestrowan::bench::qmlLoaded = kestrowan::bench::monotonicNs();
    if (!window)
        return 1;
    kestrowan::placeMainWindow(*window);
    kestrowan::registerDesktopServices(window);

    kestrowan::bench::reportFirstFrame(*window, [window] {
        QQuickItem *root = window->contentItem();
        return findShown(root, QStringLiteral("desktopShell"))
            && (findShown(root, QStringLiteral("listProgress")) || findShown(root, QStringLiteral("rows")));
    });
    window->show();
    return QApplication::exec();
}
