// The program's start as host/main.cpp does it, reporting the first frame that
// shows the shell with the first section's list (its progress indicator or rows).
#include "AppEntry.h"
#include "DesktopServices.h"
#include "FirstFrame.h"
#include "FontConfigWarmUp.h"
#include "ShownItem.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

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
        using kestrowan::bench::findShown;
        QQuickItem *root = window->contentItem();
        return findShown(root, QStringLiteral("desktopShell"))
            && (findShown(root, QStringLiteral("listProgress")) || findShown(root, QStringLiteral("rows")));
    });
    window->show();
    return QApplication::exec();
}
