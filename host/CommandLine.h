#pragma once

#include <QString>
#include <QStringList>

namespace kestrowan {

// What the process was asked to do by its arguments (the program name left
// out). The app takes no options of its own beyond the desktop's usual two:
//   kestrowan [FILE]      runs, opening FILE on the files screen if given
//   kestrowan --help      prints the usage
//   kestrowan --version   prints the version
// "--" ends the options, so a file whose name starts with "-" can be given.
// Anything else starting with "-", or a second file, is a usage error, and
// nothing is opened.
struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };

    Action action = Action::Run;
    QString file;  // for Run; empty when none was given
    QString error; // for UsageError: what was wrong, in a line
};

CommandLine parseCommandLine(const QStringList &arguments);

// The process's arguments after the program name, each decoded as a file name
// (LocalFileNames.h), so that a file name that is not valid UTF-8 keeps its
// bytes.
QStringList commandLineArguments(int argc, const char *const *argv);

// The text of --help.
QString commandLineUsage();

} // namespace kestrowan
