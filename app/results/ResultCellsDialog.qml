import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// All cells of one result, one selectable "label: value" line each, in a modal
// dialog that scrolls when they do not fit. "ЗАКРЫТЬ" or Escape closes it.
Dialog {
    id: dialog
    objectName: "resultCellsDialog"

    property var lines: []

    function show(sheet) {
        title = sheet.title
        lines = sheet.lines
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: closeButton.forceActiveFocus()

    header: Label {
        objectName: "resultCellsTitle"
        text: dialog.title
        textFormat: Text.PlainText
        padding: Theme.px(24)
        bottomPadding: 0
        font.pixelSize: Theme.px(20)
        font.weight: 800
        color: Theme.ink
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // The dialog sizes itself to this one child.
    Flickable {
        id: scroller
        objectName: "resultCellsScroller"
        anchors.fill: parent
        implicitWidth: Theme.px(520)
        implicitHeight: Math.min(column.height, Math.max(Theme.px(120), (dialog.parent ? dialog.parent.height : Theme.px(600)) - Theme.px(220)))
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width
            spacing: Theme.px(6)
            // Room for a focused line's ring inside the clipped area.
            padding: Theme.px(4)

            Repeater {
                model: dialog.lines
                delegate: SelectableText {
                    required property string modelData
                    objectName: "resultCellLine"
                    width: column.width - 2 * column.padding
                    plainText: modelData
                    font.pixelSize: Theme.px(16)
                }
            }
        }
    }

    footer: Item {
        implicitHeight: closeButton.implicitHeight + Theme.px(32)
        Button {
            id: closeButton
            objectName: "resultCellsClose"
            anchors { right: parent.right; rightMargin: Theme.px(24); verticalCenter: parent.verticalCenter }
            text: "ЗАКРЫТЬ"
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: dialog.close()
            Keys.onReturnPressed: dialog.close()
            Keys.onEnterPressed: dialog.close()
        }
    }
}
