#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

class KestrowanApi;
class SystemAppearance;

// The application root's state: the one service client of the run and the theme
// mode and the window's zoom. Both live in memory only, so every start begins
// with System at 100 %.
class KestrowanAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrowan::KestrowanApi *api READ api CONSTANT)
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // In percent, one of zoomSteps().
    Q_PROPERTY(int zoom READ zoom NOTIFY zoomChanged)
public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    explicit KestrowanAppState(QObject *parent = nullptr);
    ~KestrowanAppState() override;

    // Created at its first use (the root's first build) and never replaced.
    KestrowanApi *api();

    // GUI tests point the root at a local service; the program itself always uses
    // the compiled-in address. An empty text restores that.
    static void useBaseUrlForTests(const QString &baseUrl);

    ThemeMode themeMode() const { return m_themeMode; }
    void setThemeMode(ThemeMode mode);

    bool systemDark() const;
    bool dark() const;

    int zoom() const { return m_zoom; }
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetZoom();

signals:
    void themeModeChanged();
    void systemDarkChanged();
    void darkChanged();
    void zoomChanged();
    // Every zoom action, also one at the end of the range that changes nothing,
    // so the window can say which zoom it is at.
    void zoomStepped();

private:
    KestrowanApi *m_api = nullptr;
    SystemAppearance *m_systemAppearance = nullptr;
    ThemeMode m_themeMode = ThemeMode::System;
    int m_zoom = 100;

    void setZoom(int percent);
};

} // namespace kestrowan
