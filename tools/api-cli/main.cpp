// kestrowan-api: the service client from the command line, for people who
// support the app. Every request goes through KestrowanApi's own pipeline, so
// what this prints is what a screen would show.
//
//   kestrowan-api [--base URL] [--auth] get PATH [KEY=VALUE ...]
//   kestrowan-api [--base URL] post PATH JSON
//   kestrowan-api [--base URL] logout
//   kestrowan-api [--base URL] session
//
// Exit status: 0 success, 1 a service failure (ApiException), 2 anything else.
#include "KestrowanApi.h"
#include "KeychainSecureStorage.h"
#include "PlatformServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

using kestrowan::ApiException;
using kestrowan::Json;
using kestrowan::KestrowanApi;
using kestrowan::QueryMap;

namespace {

constexpr auto usage =
    "usage: kestrowan-api [--base URL] [--auth] get PATH [KEY=VALUE ...]\n"
    "       kestrowan-api [--base URL] post PATH JSON\n"
    "       kestrowan-api [--base URL] logout\n"
    "       kestrowan-api [--base URL] session\n";

// A mistake in the command line itself.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The verb decides which fields mean anything: get fills path and query, post fills path and body,
// and logout and session use neither.
struct Command {
    // When unset, run builds KestrowanApi with its default constructor, which leaves the address
    // to the client.
    std::optional<QString> base;
    bool authenticated = false;
    QString verb;
    QString path;
    QueryMap query;
    Json body;
};

// Reads options, then the verb, then its operands. Any mistake throws UsageError, so main can
// refuse the command before a client is built.
Command parse(QStringList arguments)
{
    Command command;
    // Options count only before the verb; after it, a word such as "--auth" is an operand. A
    // trailing --base without a value also ends in the unknown option error.
    while (!arguments.isEmpty() && arguments.first().startsWith(QStringLiteral("--"))) {
        const QString option = arguments.takeFirst();
        if (option == u"--base" && !arguments.isEmpty())
            command.base = arguments.takeFirst();
        else if (option == u"--auth")
            command.authenticated = true;
        else
            throw UsageError("unknown option " + option.toStdString());
    }
    if (arguments.isEmpty())
        throw UsageError("no command");
    command.verb = arguments.takeFirst();
    if (command.authenticated && command.verb != u"get")
        throw UsageError("--auth goes with get only");

    if (command.verb == u"get") {
        if (arguments.isEmpty())
            throw UsageError("get needs a PATH");
        command.path = arguments.takeFirst();
        for (const QString &parameter : arguments) {
            // The first '=' splits the parameter, so "q=a=b" sets q to "a=b" and "q=" sets an
            // empty value.
            const qsizetype equals = parameter.indexOf(u'=');
            if (equals < 0)
                throw UsageError("query parameter without '=': " + parameter.toStdString());
            command.query.set(parameter.left(equals), parameter.mid(equals + 1));
        }
    } else if (command.verb == u"post") {
        if (arguments.size() != 2)
            throw UsageError("post needs a PATH and a JSON object");
        command.path = arguments.takeFirst();
        const QByteArray text = arguments.takeFirst().toUtf8();
        // With exceptions off, malformed text gives a discarded value. That is not an object
        // either, so one test below covers both bad syntax and valid JSON of another kind.
        command.body = Json::parse(text.cbegin(), text.cend(), nullptr, /*allow_exceptions=*/false);
        if (!command.body.is_object())
            throw UsageError("the body is not a JSON object");
    } else if (command.verb == u"logout" || command.verb == u"session") {
        if (!arguments.isEmpty())
            throw UsageError(command.verb.toStdString() + " takes no arguments");
    } else {
        throw UsageError("unknown command " + command.verb.toStdString());
    }
    return command;
}

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// Runs the command; yields what to print on success.
QCoro::Task<QByteArray> execute(KestrowanApi &api, Command command)
{
    if (command.verb == u"get") {
        // The stored session is loaded only for an authenticated get, and before the request that
        // uses it.
        if (command.authenticated)
            co_await api.restore();
        const Json reply = co_await api.get(command.path, command.query, command.authenticated);
        co_return QByteArray::fromStdString(reply.dump());
    }
    if (command.verb == u"post") {
        const Json reply = co_await api.post(command.path, command.body);
        co_return QByteArray::fromStdString(reply.dump());
    }
    // Signing out needs the stored session to send.
    co_await api.restore();
    // Both verbs end on the same line, so logout prints the state found after signing out, while
    // session merely reports what restore loaded.
    if (command.verb == u"logout")
        co_await api.logout();
    co_return api.hasSession() ? QByteArrayLiteral("signed-in") : QByteArrayLiteral("signed-out");
}

QCoro::Task<> run(Command command, int &exitCode)
{
    try {
        // The client is built inside the try, so a failure in its constructor is reported as well.
        // It is also destroyed when the block ends, before the event loop is told to stop and
        // before main clears the services.
        std::unique_ptr<KestrowanApi> api = command.base ? std::make_unique<KestrowanApi>(*command.base)
                                                         : std::make_unique<KestrowanApi>();
        printLine(co_await execute(*api, std::move(command)));
        exitCode = 0;
    } catch (const ApiException &failure) {
        printLine("error: " + failure.message().toUtf8());
        // Not every service failure carries a status code, so this second line is optional.
        if (failure.statusCode())
            printLine("status: " + QByteArray::number(*failure.statusCode()));
        exitCode = 1;
    } catch (const std::exception &failure) {
        printLine(QByteArray("failure: ") + failure.what());
        exitCode = 2;
    }
    // Ends the loop that main started. If the coroutine finished without suspending, no loop is
    // running yet and this call has no effect, which is why main tests isReady first.
    QCoreApplication::exit(exitCode);
}

} // namespace

int main(int argc, char **argv)
{
    // The application object has to exist before arguments() is read and before the event loop
    // runs.
    QCoreApplication app(argc, argv);
    Command command;
    try {
        command = parse(app.arguments().mid(1));
    } catch (const UsageError &mistake) {
        // The reason goes to the standard output, as other failures do, and only the usage goes to
        // the standard error.
        printLine(QByteArray("failure: ") + mistake.what());
        std::fputs(usage, stderr);
        return 2;
    }
    // Registered before run is called, because the coroutine starts working at once and may need
    // the store before it first suspends.
    kestrowan::platform::registerSecureStorage(std::make_unique<kestrowan::KeychainSecureStorage>());

    int exitCode = 2;
    // The task keeps a reference to exitCode, which is declared first and so outlives it. Entering
    // exec() after the task had already finished would wait for an exit call that has been and
    // gone.
    auto task = run(std::move(command), exitCode);
    if (!task.isReady())
        app.exec();
    std::fflush(stdout);
    kestrowan::platform::clearServices();
    return exitCode;
}
