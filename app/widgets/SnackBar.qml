import QtQuick
import QtQuick.Controls
import KestrowanStyle

// A short notice at the bottom of its parent (the window's root item). It
// removes itself after `duration`; it belongs to the screen that raised it and
// goes with it.
Popup {
    id: snack
    objectName: "snackBar"

    property string text
    property int duration: 4000

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - Theme.px(24) : 0
    width: Math.min(Theme.px(560), parent ? parent.width - Theme.px(32) : Theme.px(560))
    padding: Theme.px(16)
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: true

    background: Rectangle { color: Theme.ink; radius: Theme.px(4) }
    contentItem: Label {
        objectName: "snackBarText"
        textFormat: Text.PlainText
        // Read out as it appears.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        text: snack.text
        color: Theme.paper
        font.pixelSize: Theme.px(15)
        wrapMode: Text.Wrap
    }

    Timer {
        running: true
        interval: snack.duration
        onTriggered: snack.close()
    }
    onClosed: snack.destroy()
}
