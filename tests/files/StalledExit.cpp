// A process that starts reading FILE on the files screen's state and quits
// a moment later, as a window closed while a file is read: it must end at
// once, whatever the reading does.
//   files_stalled_exit FILE

#include "FilesPageState.h"

#include "LocalFileNames.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    auto *state = new kestrowan::FilesPageState(&application);
    state->openFile(kestrowan::fileNameFromLocal(argv[1]));
    QTimer::singleShot(300, &application, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
