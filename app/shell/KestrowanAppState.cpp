/*
 * Owns the run's service client and turns the theme mode, the desktop's appearance and the zoom
 * into values and change signals for the interface. Desktop changes arrive from SystemAppearance
 * and reach the effective darkness only in System mode, while zoom actions go through
 * nextZoomStep. A test address has to be set before the first api() call, which fixes the client.
 */
#include "KestrowanAppState.h"

#include "AppTheme.h"
#include "KestrowanApi.h"
#include "SystemAppearance.h"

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
    , m_systemAppearance(new SystemAppearance(this))
{
    // SystemAppearance signals only real flips, so in System mode the effective value has flipped
    // too. In Light or Dark mode it stays put.
    connect(m_systemAppearance, &SystemAppearance::darkChanged, this, [this] {
        emit systemDarkChanged();
        if (m_themeMode == ThemeMode::System)
            emit darkChanged();
    });
}

KestrowanAppState::~KestrowanAppState()
{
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
    // Taken before the assignment, because dark() depends on m_themeMode. Going from System on a
    // dark desktop to Dark emits themeModeChanged but not darkChanged.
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
    return systemDark();
}

bool KestrowanAppState::systemDark() const
{
    return m_systemAppearance->dark();
}

void KestrowanAppState::zoomIn()
{
    setZoom(nextZoomStep(m_zoom, 1));
}

void KestrowanAppState::zoomOut()
{
    setZoom(nextZoomStep(m_zoom, -1));
}

void KestrowanAppState::resetZoom()
{
    setZoom(100);
}

void KestrowanAppState::setZoom(int percent)
{
    if (percent != m_zoom) {
        m_zoom = percent;
        emit zoomChanged();
    }
    emit zoomStepped();
}

} // namespace kestrowan
