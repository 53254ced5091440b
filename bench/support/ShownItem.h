#pragma once

#include <QQuickItem>
#include <QString>

namespace kestrowan::bench {

// The item named `name` below `item` (or `item` itself) that is shown, with
// every item above it; null when there is none.
inline QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

} // namespace kestrowan::bench
