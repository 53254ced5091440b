#include "KestrowanAppState.h"

#include "KestrowanApi.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kestrowan {
namespace {

QString &testBaseUrl()
{
    static QString url;
    return url;
}

} // namespace

void KestrowanAppState::useBaseUrlForTests(const QString &baseUrl)
{
    testBaseUrl() = baseUrl;
}

KestrowanAppState::KestrowanAppState(QObject *parent)
    : QObject(parent)
{
    readSystemAppearance();
    // Qt 6.4 has no colour-scheme hint; the desktop's palette tells light from dark.
    qApp->installEventFilter(this);
}

KestrowanAppState::~KestrowanAppState()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The root's disposal closes the HTTP client.
    if (m_api)
        m_api->close();
}

KestrowanApi *KestrowanAppState::api()
{
    if (!m_api)
        m_api = testBaseUrl().isEmpty() ? new KestrowanApi(this) : new KestrowanApi(testBaseUrl(), this);
    return m_api;
}

void KestrowanAppState::setThemeMode(ThemeMode mode)
{
    if (m_themeMode == mode)
        return;
    const bool wasDark = dark();
    m_themeMode = mode;
    emit themeModeChanged();
    if (dark() != wasDark)
        emit darkChanged();
}

bool KestrowanAppState::dark() const
{
    switch (m_themeMode) {
    case ThemeMode::Light:
        return false;
    case ThemeMode::Dark:
        return true;
    case ThemeMode::System:
        break;
    }
    return m_systemDark;
}

bool KestrowanAppState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        readSystemAppearance();
    return QObject::eventFilter(watched, event);
}

void KestrowanAppState::readSystemAppearance()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const bool systemDark = window.lightness() < 128;
    if (systemDark == m_systemDark)
        return;
    const bool wasDark = dark();
    m_systemDark = systemDark;
    emit systemDarkChanged();
    if (dark() != wasDark)
        emit darkChanged();
}

} // namespace kestrowan
