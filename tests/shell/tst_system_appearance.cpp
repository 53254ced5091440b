// The system's light/dark preference: the desktop portal's colour scheme when a
// portal gives one, the palette otherwise, and changes of either while running.
// A fake portal (fake_appearance_portal.cpp) owns the portal's name on the private
// session bus of tests/support/with-keyring.

#include "KestrowanAppState.h"
#include "TestPaths.h"
#include "SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using kestrowan::KestrowanAppState;
using kestrowan::SystemAppearance;

namespace {

// The fake portal as a child process; closing it takes its name off the bus.
class FakePortal {
public:
    explicit FakePortal(const QStringList &options)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(kestrowan::testing::fakeAppearancePortalProgram(), options);
        m_ready = readLine() == "ready";
    }
    ~FakePortal() { stop(); }

    bool ready() const { return m_ready; }

    // Sends one command and waits until the portal has announced what it says.
    bool command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        return readLine() == "done";
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
        // The bus frees the name once it has seen the process go; the next fake
        // could not take it before.
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")), 10000);
    }

private:
    QByteArray readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

void usePalette(bool dark)
{
    QGuiApplication::setPalette(QPalette(dark ? QColor(Qt::black) : QColor(Qt::white)));
}

// Signals the portal sent before it answers this call have reached us once the
// answer is in and the events it queued have run.
void roundTripToPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    QDBusPendingCallWatcher answer(QDBusConnection::sessionBus().asyncCall(call));
    QSignalSpy finished(&answer, &QDBusPendingCallWatcher::finished);
    QVERIFY(finished.wait(10000));
    QCoreApplication::processEvents();
}

// Holds a subscription to the portal's announcements for the whole run, so that
// the session bus connection watches the portal's name throughout. Without it,
// each test's first subscription looked the name's owner up afresh, and under
// load the previous fake's late "name gone" was applied after that look-up:
// QtDBus then took the name to have no owner and dropped the new fake's
// announcements.
class PortalNameWatch : public QObject {
    Q_OBJECT
public:
    bool start()
    {
        return QDBusConnection::sessionBus().connect(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
            SLOT(settingChanged()));
    }
public slots:
    void settingChanged() {}
};

} // namespace

class SystemAppearanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void takesThePortalPreferenceAtStart_data();
    void takesThePortalPreferenceAtStart();
    void followsPortalChanges_data();
    void followsPortalChanges();
    void followsThePaletteWithoutPortal();
    void silentPortalLeavesThePalette();
    void followsAPortalThatComesAndGoes();
    void systemModeFollowsTheDesktop();

private:
    PortalNameWatch m_portalNameWatch;

    std::unique_ptr<FakePortal> startPortal(const QStringList &options)
    {
        auto portal = std::make_unique<FakePortal>(options);
        return portal->ready() ? std::move(portal) : nullptr;
    }
};

void SystemAppearanceTest::initTestCase()
{
    if (!qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
        QVERIFY(m_portalNameWatch.start());
}

void SystemAppearanceTest::init()
{
    // The fake takes the portal's name: never on a developer's own session bus.
    if (qEnvironmentVariableIsEmpty("KESTROWAN_TEST_KEYRING"))
        QSKIP("needs the private session bus: run under tests/support/with-keyring");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void SystemAppearanceTest::cleanup()
{
    usePalette(false);
}

void SystemAppearanceTest::takesThePortalPreferenceAtStart_data()
{
    QTest::addColumn<QStringList>("portalOptions");
    QTest::addColumn<bool>("paletteDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("prefers dark, light palette") << QStringList{"--value", "1"} << false << true;
    QTest::newRow("prefers light, dark palette") << QStringList{"--value", "2"} << true << false;
    QTest::newRow("no preference, dark palette") << QStringList{"--value", "0"} << true << true;
    QTest::newRow("no preference, light palette") << QStringList{"--value", "0"} << false << false;
    QTest::newRow("unknown value goes by the palette") << QStringList{"--value", "7"} << true << true;
    QTest::newRow("value in a single variant") << QStringList{"--value", "1", "--single"} << false << true;
}

void SystemAppearanceTest::takesThePortalPreferenceAtStart()
{
    QFETCH(QStringList, portalOptions);
    QFETCH(bool, paletteDark);
    QFETCH(bool, dark);
    usePalette(paletteDark);
    auto portal = startPortal(portalOptions);
    QVERIFY(portal);
    // Known when construction returns, so the first frame has the right colours.
    SystemAppearance appearance;
    QCOMPARE(appearance.dark(), dark);
}

void SystemAppearanceTest::followsPortalChanges_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<bool>("paletteDark");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("changes");
    QTest::newRow("light to dark") << 2 << false << QList<QByteArray>{"set 1"} << true << 1;
    QTest::newRow("dark to light") << 1 << false << QList<QByteArray>{"set 2"} << false << 1;
    QTest::newRow("dark to no preference, light palette") << 1 << false << QList<QByteArray>{"set 0"} << false << 1;
    QTest::newRow("light to no preference, dark palette") << 2 << true << QList<QByteArray>{"set 0"} << true << 1;
    QTest::newRow("no preference to dark, dark palette") << 0 << true << QList<QByteArray>{"set 1"} << true << 0;
    QTest::newRow("the same change twice") << 2 << false << QList<QByteArray>{"set 1", "set 1"} << true << 1;
    QTest::newRow("other settings are not the scheme")
        << 2 << false
        << QList<QByteArray>{"emit org.freedesktop.appearance accent-color 1",
                             "emit org.gnome.desktop.interface color-scheme 1"}
        << false << 0;
}

void SystemAppearanceTest::followsPortalChanges()
{
    QFETCH(int, startValue);
    QFETCH(bool, paletteDark);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(bool, dark);
    QFETCH(int, changes);
    usePalette(paletteDark);
    auto portal = startPortal({QStringLiteral("--value"), QString::number(startValue)});
    QVERIFY(portal);
    SystemAppearance appearance;
    QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
    for (const QByteArray &command : commands)
        QVERIFY(portal->command(command));
    roundTripToPortal();
    // On a loaded machine the announcement has been seen to come after the
    // round trip's answer; a change that is due is waited for.
    QTRY_COMPARE(changed.count(), changes);
    QCOMPARE(appearance.dark(), dark);
}

void SystemAppearanceTest::followsThePaletteWithoutPortal()
{
    usePalette(false);
    SystemAppearance appearance;
    QVERIFY(!appearance.dark());
    QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
    usePalette(true);
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(appearance.dark());
}

void SystemAppearanceTest::silentPortalLeavesThePalette()
{
    usePalette(false);
    auto portal = startPortal({QStringLiteral("--value"), QStringLiteral("1"), QStringLiteral("--silent")});
    QVERIFY(portal);
    // The start waits briefly, then goes by the palette.
    SystemAppearance appearance;
    QVERIFY(!appearance.dark());
    // Changes the portal announces still count.
    QVERIFY(portal->command("set 1"));
    QTRY_VERIFY(appearance.dark());
}

void SystemAppearanceTest::followsAPortalThatComesAndGoes()
{
    usePalette(false);
    SystemAppearance appearance;
    QVERIFY(!appearance.dark());
    auto portal = startPortal({QStringLiteral("--value"), QStringLiteral("1")});
    QVERIFY(portal);
    QTRY_VERIFY(appearance.dark());
    portal->stop();
    QTRY_VERIFY(!appearance.dark());
}

void SystemAppearanceTest::systemModeFollowsTheDesktop()
{
    usePalette(false);
    auto portal = startPortal({QStringLiteral("--value"), QStringLiteral("1")});
    QVERIFY(portal);
    KestrowanAppState state;
    QVERIFY(state.dark());
    QSignalSpy darkChanged(&state, &KestrowanAppState::darkChanged);

    // A chosen theme stays whatever the desktop does.
    state.setThemeMode(KestrowanAppState::ThemeMode::Light);
    QCOMPARE(darkChanged.count(), 1);
    QVERIFY(portal->command("set 2"));
    QTRY_VERIFY(!state.systemDark());
    QVERIFY(portal->command("set 1"));
    QTRY_VERIFY(state.systemDark());
    QVERIFY(!state.dark());
    QCOMPARE(darkChanged.count(), 1);

    state.setThemeMode(KestrowanAppState::ThemeMode::System);
    QVERIFY(state.dark());
    QVERIFY(portal->command("set 2"));
    QTRY_VERIFY(!state.dark());
    QCOMPARE(darkChanged.count(), 3);
}

QTEST_MAIN(SystemAppearanceTest)
#include "tst_system_appearance.moc"
