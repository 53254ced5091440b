#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrowan {

// One section of the shell: its label and its outlined icon.
struct Section {
    QString label;
    QString icon;
};

// The five sections, in order: races, results, racers, my files, account.
const QList<Section> &sections();
inline constexpr int filesSection = 3;

// The width from which the shell shows its side panel.
inline constexpr int wideLayoutMinWidth = 850;
inline bool isWideLayout(qreal width) { return width >= wideLayoutMinWidth; }

// The shell's state: which section is on display and which sections have had their
// screen created. A section's screen is created when it is first opened and then
// kept for the whole run; nothing of an unopened section exists.
class DesktopShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentSection READ currentSection WRITE select NOTIFY currentSectionChanged)
    Q_PROPERTY(QList<bool> created READ created NOTIFY createdChanged)
    Q_PROPERTY(int createdCount READ createdCount NOTIFY createdChanged)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(QStringList icons READ icons CONSTANT)
public:
    explicit DesktopShellState(QObject *parent = nullptr);

    int currentSection() const { return m_current; }
    void select(int section);

    QList<bool> created() const { return m_created; }
    int createdCount() const;
    QStringList labels() const;
    QStringList icons() const;

    Q_INVOKABLE static bool wide(qreal width) { return isWideLayout(width); }

signals:
    void currentSectionChanged();
    void createdChanged();

private:
    int m_current = 0;
    QList<bool> m_created;
};

} // namespace kestrowan
