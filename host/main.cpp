#include "ActivityFileRequests.h"
#include "AppEntry.h"
#include "CommandLine.h"
#include "DesktopServices.h"
#include "FontConfigWarmUp.h"
#include "LargeMemory.h"
#include "PlatformServices.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The files screen reads one large file after another: each one's lists
    // go back to the system once the next replaces them (LargeMemory.h).
    kestrowan::keepLargeBlocksOutOfHeap();
    // Read before anything else, so that --help and --version need no
    // display, and a wrong option opens no window.
    const kestrowan::CommandLine command = kestrowan::parseCommandLine(kestrowan::commandLineArguments(argc, argv));
    switch (command.action) {
    case kestrowan::CommandLine::Action::Help:
        std::fputs(kestrowan::commandLineUsage().toLocal8Bit().constData(), stdout);
        return 0;
    case kestrowan::CommandLine::Action::Version:
        std::printf("kestrowan %s\n", KESTROWAN_VERSION);
        return 0;
    case kestrowan::CommandLine::Action::UsageError:
        std::fprintf(stderr, "kestrowan: %s\nСправка: kestrowan --help\n", command.error.toLocal8Bit().constData());
        return 2;
    case kestrowan::CommandLine::Action::Run:
        break;
    }

    // Loads the system's font configuration while the application object is
    // made, ready before the QML asks for its first font.
    kestrowan::FontConfigWarmUp fontConfig;

    // A widgets application: the open-file dialog is the desktop's own. It
    // gets the program name only: the arguments are ours, and a file named
    // like one of Qt's own options must not be taken as one.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrowan"));
    QApplication::setApplicationDisplayName(QStringLiteral("КЕСТРОВАН"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROWAN_VERSION));
    // Matches the installed desktop entry, so that docks show its name and icon.
    QApplication::setDesktopFileName(QStringLiteral("example.kestrowan.Desktop"));
    QApplication::setQuitOnLastWindowClosed(true);
    // From here on, so that a file the desktop hands over at launch waits for
    // the window rather than being lost.
    kestrowan::ActivityFileRequests fileRequests;
    // `kestrowan FILE` opens that activity file on the files screen.
    if (!command.file.isEmpty())
        fileRequests.request(command.file);

    QQmlApplicationEngine engine;
    fontConfig.wait();
    QQuickWindow *window = kestrowan::startApp(engine);
    if (!window)
        return 1;

    kestrowan::placeMainWindow(*window);

    kestrowan::registerDesktopServices(window);

    window->show();
    fileRequests.deliverTo(window);
    const int status = QApplication::exec();
    kestrowan::platform::clearServices();
    return status;
}
