pragma Singleton
import QtQuick

// What keyboard focus needs beyond the controls themselves.
QtObject {
    // Scrolls the nearest scrolling area around `item` just far enough that the
    // item is in sight: a control that Tab reaches below the fold comes into view.
    // An item drawn over a list and moved with it (a list's heading) names that
    // list as its `scrollingList`.
    function reveal(item) {
        let flickable = item ? item.parent : null
        while (flickable && !(flickable instanceof Flickable)) {
            if (flickable.scrollingList) {
                flickable = flickable.scrollingList
                break
            }
            flickable = flickable.parent
        }
        if (!flickable || flickable.contentHeight <= flickable.height)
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
