#include "SystemAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#if KESTROWAN_DESKTOP_PORTAL
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#endif

namespace kestrowan {
namespace {

bool paletteIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

#if KESTROWAN_DESKTOP_PORTAL
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// A read after the portal appeared does not hold the start up, so it may wait longer.
constexpr int laterReadTimeoutMs = 5000;

// The portal wraps the setting in a variant, and its Read method (unlike ReadOne)
// wraps that variant once more; either form is taken.
SystemAppearance::Preference preferenceFrom(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    const int type = value.metaType().id();
    if (type != QMetaType::UInt && type != QMetaType::Int)
        return SystemAppearance::Preference::None;
    switch (value.toLongLong()) {
    case 1:
        return SystemAppearance::Preference::Dark;
    case 2:
        return SystemAppearance::Preference::Light;
    default:
        return SystemAppearance::Preference::None;
    }
}

SystemAppearance::Preference preferenceFrom(const QDBusMessage &reply)
{
    // An error (no such setting on an older portal, a time-out) means no preference.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return SystemAppearance::Preference::None;
    return preferenceFrom(reply.arguments().constFirst());
}
#endif

} // namespace

SystemAppearance::SystemAppearance(QObject *parent)
    : QObject(parent)
    , m_paletteDark(paletteIsDark())
{
    qApp->installEventFilter(this);
#if KESTROWAN_DESKTOP_PORTAL
    connectPortal();
#endif
}

SystemAppearance::~SystemAppearance()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool SystemAppearance::dark() const
{
    switch (m_preference) {
    case Preference::Dark:
        return true;
    case Preference::Light:
        return false;
    case Preference::None:
        break;
    }
    return m_paletteDark;
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setPaletteDark(paletteIsDark());
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::setPreference(Preference preference)
{
    const bool wasDark = dark();
    m_preference = preference;
    if (dark() != wasDark)
        emit darkChanged();
}

void SystemAppearance::setPaletteDark(bool paletteDark)
{
    const bool wasDark = dark();
    m_paletteDark = paletteDark;
    if (dark() != wasDark)
        emit darkChanged();
}

#if KESTROWAN_DESKTOP_PORTAL

void SystemAppearance::connectPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));

    auto *watcher = new QDBusServiceWatcher(portalService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { readPortal(false); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_readGeneration;
        setPreference(Preference::None);
    });

    // A portal that is not running is not started on our behalf (activation can
    // take seconds); the watcher reads it once it appears.
    if (bus.interface()->isServiceRegistered(portalService))
        readPortal(true);
}

void SystemAppearance::readPortal(bool waitForAnswer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    call.setAutoStartService(false);
    const int generation = ++m_readGeneration;

    // At start the first frame should already have the right colours, so the
    // start waits for a running portal, briefly; a silent one leaves the palette.
    if (waitForAnswer) {
        setPreference(preferenceFrom(bus.call(call, QDBus::Block, int(portalStartWait.count()))));
        return;
    }
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(call, laterReadTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (generation == m_readGeneration)
            setPreference(preferenceFrom(done->reply()));
    });
}

void SystemAppearance::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    ++m_readGeneration;
    setPreference(preferenceFrom(value.variant()));
}

#endif

} // namespace kestrowan
