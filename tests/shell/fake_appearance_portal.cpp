// A stand-in for the desktop portal's settings interface, for the appearance tests.
// Owns org.freedesktop.portal.Desktop on the session bus and answers Read for the
// appearance colour scheme. Commands on standard input, one a line:
//   set N                 changes the colour scheme to N and announces it
//   emit GROUP KEY N      announces a change of another setting (the scheme stays)
// Options: --value N (the starting scheme, 0 by default), --silent (Read is never
// answered), --single (the value comes in one variant, not in two as from Read).
// Prints "ready" once the name is owned and "done" after each command.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint value = 0;
    bool silent = false;
    bool single = false;

    void announce(const QString &group, const QString &key, uint announced)
    {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(announced));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (silent) {
            setDelayedReply(true);
            return {};
        }
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        if (single)
            return QDBusVariant(value);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("value"), QStringLiteral("starting colour scheme"), QStringLiteral("N"), QStringLiteral("0")});
    options.addOption({QStringLiteral("silent"), QStringLiteral("never answer Read")});
    options.addOption({QStringLiteral("single"), QStringLiteral("one variant around the value")});
    options.process(application);

    FakeSettings settings;
    settings.value = options.value(QStringLiteral("value")).toUInt();
    settings.silent = options.isSet(QStringLiteral("silent"));
    settings.single = options.isSet(QStringLiteral("single"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(portalPath, &settings, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 2 && words[0] == "set") {
                settings.value = words[1].toUInt();
                settings.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                  settings.value);
            } else if (words.size() == 4 && words[0] == "emit") {
                settings.announce(QString::fromUtf8(words[1]), QString::fromUtf8(words[2]), words[3].toUInt());
            }
            say("done");
        }
    });
    say("ready");
    return QCoreApplication::exec();
}

#include "fake_appearance_portal.moc"
