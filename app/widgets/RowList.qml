import QtQuick
import KestrowanStyle

// Rows (ItemRow delegates) that the keyboard walks as a desktop list: the list
// is one Tab stop, entered at its current row (the first, or the one used
// last). Up and Down move the current row by one, Page Up and Page Down by what
// a page shows, Home and End to the first and last row loaded. The current row
// holds the keyboard focus, so it carries the focus ring, is scrolled into
// sight and is what a screen reader reads; a row clicked becomes current. Tab
// goes on to what follows the rows (a next page's button is the list's own
// footer), Shift+Tab comes back to the current row.
//
// Given a height (anchors), the list scrolls its rows itself; without one it is
// as tall as its rows and the page around it scrolls.
ListView {
    id: list

    // The row the rider last made current. A model given as an array is
    // replaced whole when it grows (a next page), which would send the view
    // back to the first row.
    property int usedIndex: 0

    implicitHeight: contentHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: count > 0
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false

    // Makes row `index` current and gives it the keyboard focus.
    function moveTo(index) {
        if (count === 0)
            return
        usedIndex = Math.max(0, Math.min(count - 1, index))
        currentIndex = usedIndex
        positionViewAtIndex(currentIndex, ListView.Contain)
        focusCurrent()
    }

    // The keyboard's focus, with its ring, on the current row. The view hands
    // the focus to a new current row itself, but without a reason, and a row
    // shows its ring only for focus that came from the keyboard.
    function focusCurrent() {
        if (!currentItem)
            return
        currentItem.forceActiveFocus(Qt.TabFocusReason)
        currentItem.focusReason = Qt.TabFocusReason
        KeyboardFocus.reveal(currentItem)
    }

    // The row a page away from the current one: the farthest row that still
    // shows together with it in the scrolling area, at least the next one.
    function pageFrom(index, step) {
        const area = KeyboardFocus.scrollingArea(currentItem) || list
        const fallback = currentItem ? currentItem.height : 1
        const heightOf = at => {
            const row = itemAtIndex(at)
            return row ? row.height : fallback
        }
        let span = heightOf(index)
        let to = index
        while (to + step >= 0 && to + step < count) {
            span += heightOf(to + step)
            if (span > area.height)
                break
            to += step
        }
        return to === index ? index + step : to
    }

    // A row the rider focused (a click): the view's own hand-over of the focus
    // to a first row, when a model is replaced, comes without a reason. (The
    // row is handed to a function, where it is untyped: qmllint takes the
    // current row for a plain Item, which has no focusReason.)
    onCurrentIndexChanged: noteUsedRow(currentItem)
    function noteUsedRow(row) {
        if (row && row.activeFocus && row.focusReason !== Qt.OtherFocusReason)
            usedIndex = currentIndex
    }
    // Once the view has gone back to the first row of the new model.
    onModelChanged: () => Qt.callLater(keepUsedRow)
    function keepUsedRow() {
        if (usedIndex === 0 || count === 0 || currentIndex === Math.min(usedIndex, count - 1))
            return
        currentIndex = Math.min(usedIndex, count - 1)
        if (activeFocus)
            focusCurrent()
    }

    // Tab into the list reaches the current row, with its ring; a row clicked
    // keeps the pointer's focus, without one. Once the focus has left, the
    // current row is again the one the list hands it to (and not the footer's
    // button that had it last).
    onActiveFocusChanged: {
        if (count === 0)
            return
        if (currentIndex < 0)
            currentIndex = 0
        if (!activeFocus) {
            if (currentItem)
                currentItem.focus = true
            return
        }
        const focused = Window.activeFocusItem
        if (focused === list || (focused === currentItem && currentItem.focusReason === Qt.OtherFocusReason))
            focusCurrent()
    }

    Keys.onPressed: event => {
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier || count === 0)
            return
        const from = Math.max(0, currentIndex)
        switch (event.key) {
        case Qt.Key_Up: moveTo(from - 1); break
        case Qt.Key_Down: moveTo(from + 1); break
        case Qt.Key_PageUp: moveTo(pageFrom(from, -1)); break
        case Qt.Key_PageDown: moveTo(pageFrom(from, 1)); break
        case Qt.Key_Home: moveTo(0); break
        case Qt.Key_End: moveTo(count - 1); break
        default: return
        }
        event.accepted = true
    }
}
