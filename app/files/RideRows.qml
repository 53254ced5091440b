import QtQuick
import KestrowanStyle
import Kestrowan

// The rows of laps, best efforts or legs, one under the other with a divider
// below each. Choosing a row (a click, Enter) marks its stretch on the route
// sketch and the channel chart; choosing the marked row again unmarks it. Each
// row copies as every list row does (Ctrl+C, its context menu). Taller than
// a box of 600 units, the rows scroll within it.
RowList {
    id: rows

    // Which of the screen's lists this is, as FilesPageState.mark takes it.
    property string list
    property FilesPageState pageState
    // Row object names: prefix + index.
    property string namePrefix

    // A long list (a lap every kilometre of a long ride, or a file with
    // thousands) scrolls within a box of its own, so that only the rows in
    // sight are made: every row of 358 laps took 150 ms of the window's time.
    implicitHeight: Math.min(contentHeight, Theme.px(600))
    clip: true

    delegate: ItemRow {
        id: entry
        required property var modelData
        required index
        readonly property bool marked: rows.pageState.markedList === rows.list
                                       && rows.pageState.markedIndex === index

        objectName: rows.namePrefix + index
        divided: true
        leading: modelData.leading
        displayLeading: modelData.displayLeading
        title: modelData.title
        subtitle: modelData.subtitle
        trailing: ""
        Accessible.selectable: true
        Accessible.selected: marked
        onTapped: rows.pageState.mark(rows.list, index)

        // The marked row: an accent bar along its start edge.
        Rectangle {
            objectName: "markedBar"
            visible: entry.marked
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; bottomMargin: Theme.dividerThickness }
            width: Theme.px(4)
            color: Theme.accent
        }
    }
}
