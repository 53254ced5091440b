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
    // Where Shift+Tab from the retry button goes, when not the control before
    // it (a failed next page's panel goes back to the rows above it).
    property Item backtabTarget: null
    readonly property alias retryButton: retryButton
    signal retry()

    spacing: Theme.px(12)
    width: Math.min(Theme.px(420), parent ? parent.width - Theme.px(32) : Theme.px(420))

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        iconName: "cloud_off"
        sourceSize.width: Theme.px(36)
        sourceSize.height: Theme.px(36)
    }
    Label {
        objectName: "errorMessage"
        textFormat: Text.PlainText
        width: panel.width
        text: panel.message
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: Theme.px(15)
        color: Theme.ink
    }
    Button {
        id: retryButton
        objectName: "retryButton"
        Keys.onBacktabPressed: event => {
            if (panel.backtabTarget)
                panel.backtabTarget.forceActiveFocus(Qt.BacktabFocusReason)
            else
                event.accepted = false
        }
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ПОВТОРИТЬ"
        icon.source: Icons.url("refresh")
        ToolTip.visible: hovered
        ToolTip.text: WindowActions.hint("Повторить", "refresh")
        onClicked: panel.retry()
    }
}
