/*
 * The arguments are decoded by commandLineArguments() and then classified by parseCommandLine() in
 * one pass from left to right. The first --help, --version or error ends that pass, so "a.fit
 * --help" gives Help and drops the file. Nothing is printed here; the caller gets values to act
 * on.
 */
#include "CommandLine.h"

#include "LocalFileNames.h"

using namespace Qt::StringLiterals;

namespace kestrowan {

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine command;
    // Cleared by the first "--"; after it "--help", or a second "--", counts as a file name.
    bool options = true;
    for (const QString &argument : arguments) {
        if (options && argument == u"--"_s) {
            options = false;
        } else if (options && argument == u"--help"_s) {
            return {CommandLine::Action::Help, {}, {}};
        } else if (options && argument == u"--version"_s) {
            return {CommandLine::Action::Version, {}, {}};
        } else if (options && argument.startsWith(u'-')) {
            // A lone "-" ends up here as well.
            return {CommandLine::Action::UsageError, {}, u"неизвестный параметр «%1»"_s.arg(argument)};
        } else if (!command.file.isEmpty()) {
            return {CommandLine::Action::UsageError, {}, u"лишний аргумент «%1»: открывается один файл"_s.arg(argument)};
        } else if (argument.isEmpty()) {
            // Refused because an empty file in the result means that none was given.
            return {CommandLine::Action::UsageError, {}, u"пустое имя файла"_s};
        } else {
            command.file = argument;
        }
    }
    return command;
}

QStringList commandLineArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromLocal(argv[i]);
    return arguments;
}

QString commandLineUsage()
{
    return u"Использование: kestrowan [ФАЙЛ]\n"
           "Открывает КЕСТРОВАН; ФАЙЛ (FIT или GPX) открывается на экране «МОИ ФАЙЛЫ».\n"
           "\n"
           "  --help     показать эту справку и выйти\n"
           "  --version  показать версию и выйти\n"
           "  --         дальше только имя файла, даже если оно начинается с «-»\n"_s;
}

} // namespace kestrowan
