import QtQuick
import KestrowanStyle
import Kestrowan

// The rows of laps, best efforts or legs, one under the other with a divider
// below each. Choosing a row (a click, Enter) marks its stretch on the route
// sketch and the channel chart; choosing the marked row again unmarks it. Each
// row copies as every list row does (Ctrl+C, its context menu).
Column {
    id: rows

    property var model: []
    // Which of the screen's lists this is, as FilesPageState.mark takes it.
    property string list
    property FilesPageState pageState
    // Row object names: prefix + index.
    property string namePrefix

    Repeater {
        model: rows.model
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            readonly property bool marked: rows.pageState.markedList === rows.list
                                           && rows.pageState.markedIndex === index
            width: rows.width

            ItemRow {
                objectName: rows.namePrefix + entry.index
                width: parent.width
                leading: entry.modelData.leading
                displayLeading: entry.modelData.displayLeading
                title: entry.modelData.title
                subtitle: entry.modelData.subtitle
                trailing: ""
                Accessible.selectable: true
                Accessible.selected: entry.marked
                onTapped: rows.pageState.mark(rows.list, entry.index)

                // The marked row: an accent bar along its start edge.
                Rectangle {
                    objectName: "markedBar"
                    visible: entry.marked
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: Theme.px(4)
                    color: Theme.accent
                }
            }
            Divider { width: parent.width }
        }
    }
}
