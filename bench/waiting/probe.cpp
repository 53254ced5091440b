// The program's start as host/main.cpp does it, then left waiting in one of two
// ways until it is ended:
//   kestrowan-waiting-probe dialog   the files screen with its open-file dialog open
//   kestrowan-waiting-probe request  the races list's first request held unanswered
// It prints "waiting" once the wait has begun, so that the driver measures only
// the wait.
#include "AppEntry.h"
#include "DesktopServices.h"
#include "KestrowanAppState.h"
#include "ShownItem.h"

#include <QApplication>
#include <QFileDialog>
#include <QList>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

using kestrowan::bench::findShown;

void say(const char *text)
{
    std::puts(text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool dialog = argc == 2 && std::strcmp(argv[1], "dialog") == 0;
    const bool request = argc == 2 && std::strcmp(argv[1], "request") == 0;
    if (!dialog && !request) {
        std::fputs("usage: kestrowan-waiting-probe dialog|request\n", stderr);
        return 2;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrowan"));

    // Takes every connection and never answers: the request waits for its time-out.
    QTcpServer silent;
    QList<QTcpSocket *> held;
    if (request) {
        if (!silent.listen(QHostAddress::LocalHost))
            return 1;
        QObject::connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        kestrowan::KestrowanAppState::useBaseUrlForTests(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    }

    QQmlApplicationEngine engine;
    QQuickWindow *window = kestrowan::startApp(engine);
    if (!window)
        return 1;
    kestrowan::placeMainWindow(*window);
    kestrowan::registerDesktopServices(window);
    window->show();

    QTimer poll;
    poll.setInterval(50);
    bool switched = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QQuickItem *root = window->contentItem();
        if (request) {
            if (findShown(root, QStringLiteral("listProgress")) && !held.isEmpty()) {
                poll.stop();
                say("waiting");
            }
            return;
        }
        if (!switched) {
            QObject *shell = window->findChild<QObject *>(QStringLiteral("shellState"));
            if (!shell)
                return;
            shell->setProperty("currentSection", 3);
            switched = true;
            return;
        }
        if (QQuickItem *button = findShown(root, QStringLiteral("openFileButton"))) {
            poll.stop();
            QMetaObject::invokeMethod(button, "clicked");
            QTimer::singleShot(0, [] {
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (qobject_cast<QFileDialog *>(widget) && widget->isVisible()) {
                        say("waiting");
                        return;
                    }
                say("waiting (no dialog found)");
            });
        }
    });
    poll.start();
    return QApplication::exec();
}
