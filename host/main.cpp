#include "AppEntry.h"
#include "DesktopUrlOpener.h"
#include "DialogFilePicker.h"
#include "KeychainSecureStorage.h"
#include "PlatformServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    // A widgets application: the open-file dialog is the desktop's own.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrowan"));
    QApplication::setApplicationDisplayName(QStringLiteral("КЕСТРОВАН"));
    // Matches the installed desktop entry, so that docks show its name and icon.
    QApplication::setDesktopFileName(QStringLiteral("example.kestrowan.Desktop"));
    QApplication::setQuitOnLastWindowClosed(true);

    QQmlApplicationEngine engine;
    QQuickWindow *window = kestrowan::startApp(engine);
    if (!window)
        return 1;

    kestrowan::placeMainWindow(*window);

    // Registered in this order: the open-file dialog, the secure store, the URL opener.
    kestrowan::platform::registerFilePicker(std::make_unique<kestrowan::DialogFilePicker>());
    kestrowan::platform::registerSecureStorage(std::make_unique<kestrowan::KeychainSecureStorage>());
    kestrowan::platform::registerUrlOpener(std::make_unique<kestrowan::DesktopUrlOpener>());

    window->show();

    // `kestrowan FILE` opens that activity file on the files screen.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = QFileInfo(arguments.at(1)).absoluteFilePath();
        QMetaObject::invokeMethod(window, "openActivityFile", Q_ARG(QVariant, path));
    }
    const int status = QApplication::exec();
    kestrowan::platform::clearServices();
    return status;
}
