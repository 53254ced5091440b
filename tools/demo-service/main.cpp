// kestrowan-demo-service: the race service's API on 127.0.0.1 with bundled
// demo data, for the demo build of the app and for the GUI tests.
//
// Standard output carries one line, "listening on http://127.0.0.1:PORT", as
// soon as requests are accepted; scripts wait for it and read the port from it.
// Everything else (the sign-in code, one line per request) goes to standard error.

#include "Catalogue.h"
#include "DemoService.h"
#include "HttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

int signalPipe[2] = {-1, -1};

// Signal handlers may do next to nothing: hand the signal to the event loop
// through a socket pair and let the loop quit in its own time.
void forwardSignal(int)
{
    const char byte = 1;
    if (::write(signalPipe[1], &byte, 1) < 0) {
        // Nothing sensible to do inside a signal handler.
    }
}

bool quitOnTerminationSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kestrowan-demo-service"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"The race service's API on 127.0.0.1 with bundled demo data."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"TCP port on 127.0.0.1 (0 picks a free port)."_s, u"N"_s,
                                        u"8765"_s);
    parser.addOption(portOption);
    const QCommandLineOption todayOption(
        u"today"_s, u"The day the calendar is built around, as YYYY-MM-DD (default: the real date)."_s,
        u"DATE"_s);
    parser.addOption(todayOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qUtf8Printable(parser.value(portOption)));
        return 2;
    }

    QDate today = QDate::currentDate();
    if (parser.isSet(todayOption)) {
        today = QDate::fromString(parser.value(todayOption), u"yyyy-MM-dd"_s);
        if (!today.isValid()) {
            std::fprintf(stderr, "invalid date (YYYY-MM-DD): %s\n", qUtf8Printable(parser.value(todayOption)));
            return 2;
        }
    }

    Vocabulary words;
    try {
        words = Vocabulary::load();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const Catalogue catalogue(today, std::move(words));
    DemoService service(catalogue);
    HttpServer server([&service](const HttpRequest &request) { return service.handle(request); });
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", port, qUtf8Printable(server.errorString()));
        return 1;
    }
    if (!quitOnTerminationSignals(app)) {
        std::perror("cannot install signal handlers");
        return 1;
    }

    std::printf("listening on http://127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    std::fprintf(stderr, "Демо-сервис: гонок %zu, гонщиков %zu.\nКод входа для любого адреса (sign-in code): %s\n",
                 catalogue.events().size(), catalogue.racers().size(), DemoService::signInCode);

    const int status = app.exec();
    std::fprintf(stderr, "Демо-сервис остановлен.\n");
    return status;
}
