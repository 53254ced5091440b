pragma Singleton
import QtQuick

// What keyboard focus needs beyond the controls themselves.
QtObject {
    // The scrolling area `item` moves with: the nearest Flickable around it that
    // has more to show than its height (a list as tall as its rows, on a page
    // that scrolls, is passed by), or the list a heading drawn over it names as
    // its `scrollingList`.
    function scrollingArea(item) {
        for (let at = item ? item.parent : null; at; at = at.parent) {
            if (at.scrollingList)
                return at.scrollingList
            if (at instanceof Flickable && at.contentHeight > at.height)
                return at
        }
        return null
    }

    // Scrolls the scrolling area around `item` just far enough that the item is
    // in sight: a control that Tab reaches below the fold comes into view.
    function reveal(item) {
        const flickable = scrollingArea(item)
        if (!flickable)
            return
        const box = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const top = flickable.originY
        const bottom = flickable.originY + flickable.contentHeight - flickable.height
        if (box.y < flickable.contentY)
            flickable.contentY = Math.max(top, box.y - Theme.px(8))
        else if (box.y + box.height > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(bottom, box.y + box.height - flickable.height + Theme.px(8))
    }
}
