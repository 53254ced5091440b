#pragma once

#include <QObject>
#if KESTROWAN_DESKTOP_PORTAL
#include <QDBusVariant>
#endif

#include <chrono>

namespace kestrowan {

// Whether the desktop prefers a dark appearance, kept up to date while the
// program runs. On Linux the desktop portal's appearance setting decides when the
// portal gives a preference; otherwise (no portal, no preference, macOS) the
// application palette tells light from dark. Qt 6.4 has no colour-scheme hint,
// and some desktops keep the Qt palette light whatever the user chose.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    // How long the start waits for a running portal before it goes by the palette.
    static constexpr std::chrono::milliseconds portalStartWait{250};

    explicit SystemAppearance(QObject *parent = nullptr);
    ~SystemAppearance() override;

    bool dark() const;

    // The portal's colour-scheme values.
    enum class Preference { None = 0, Dark = 1, Light = 2 };

signals:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

#if KESTROWAN_DESKTOP_PORTAL
private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void connectPortal();
    void readPortal(bool waitForAnswer);
#endif

private:
    void setPreference(Preference preference);
    void setPaletteDark(bool dark);

    Preference m_preference = Preference::None;
    bool m_paletteDark = false;
    // Answers to an earlier read are dropped once a newer one, or a change, came.
    int m_readGeneration = 0;
};

} // namespace kestrowan
