import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// A failure and the way out: the message that the controller chose for it (never
// a technical detail) and a retry button.
Column {
    id: panel
    objectName: "errorPanel"

    property string message
    signal retry()

    spacing: 12
    width: Math.min(420, parent ? parent.width - 32 : 420)

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        iconName: "cloud_off"
        sourceSize.width: 36
        sourceSize.height: 36
    }
    Label {
        objectName: "errorMessage"
        textFormat: Text.PlainText
        width: panel.width
        text: panel.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 15
        color: Theme.ink
    }
    Button {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ПОВТОРИТЬ"
        icon.source: Icons.url("refresh")
        onClicked: panel.retry()
    }
}
