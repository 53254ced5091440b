// The yardstick: a bare Qt Quick Controls window (Material, the style ours builds
// on) of the main window's size, with a title and a progress indicator.
#include "FirstFrame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    kestrowan::bench::mainEntered = kestrowan::bench::monotonicNs();
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 1240
            height: 820
            visible: true
            title: "Qt Quick Controls"
            Label { text: "Qt Quick Controls"; anchors.horizontalCenter: parent.horizontalCenter; y: 24 }
            BusyIndicator { anchors.centerIn: parent; running: true }
        }
    )");
    kestrowan::bench::qmlLoaded = kestrowan::bench::monotonicNs();
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    kestrowan::bench::reportFirstFrame(*window, [] { return true; });
    return QGuiApplication::exec();
}
