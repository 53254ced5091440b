/*
 * Keeps track of the section on display and of the sections whose screens have been created.
 * Sections are known by their index in sections(), which labels, icons and the created flags all
 * follow, so a new section is added in that one list. select() is the only way to change the state
 * after construction.
 */
#include "DesktopShellState.h"

#include <algorithm>

namespace kestrowan {

const QList<Section> &sections()
{
    static const QList<Section> list = {
        {QStringLiteral("ГОНКИ"), QStringLiteral("calendar_month")},
        {QStringLiteral("РЕЗУЛЬТАТЫ"), QStringLiteral("emoji_events")},
        {QStringLiteral("ГОНЩИКИ"), QStringLiteral("group")},
        {QStringLiteral("МОИ ФАЙЛЫ"), QStringLiteral("route")},
        {QStringLiteral("АККАУНТ"), QStringLiteral("person")},
    };
    return list;
}

DesktopShellState::DesktopShellState(QObject *parent)
    : QObject(parent)
    , m_created(sections().size(), false)
{
    // The races section is on display from the start, so its screen exists.
    m_created[0] = true;
}

void DesktopShellState::select(int section)
{
    // With five sections, -1 and 5 are ignored, and so is choosing the current section again; no
    // signal is sent then.
    if (section < 0 || section >= m_created.size() || section == m_current)
        return;
    // Both members are updated before the first signal, so a handler of createdChanged already
    // sees the new section.
    m_current = section;
    if (!m_created[section]) {
        m_created[section] = true;
        emit createdChanged();
    }
    emit currentSectionChanged();
}

int DesktopShellState::createdCount() const
{
    return int(std::count(m_created.begin(), m_created.end(), true));
}

QStringList DesktopShellState::labels() const
{
    QStringList result;
    for (const auto &section : sections())
        result << section.label;
    return result;
}

QStringList DesktopShellState::icons() const
{
    QStringList result;
    for (const auto &section : sections())
        result << section.icon;
    return result;
}

} // namespace kestrowan
