import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl

// Icon buttons: an ink icon on a round hover, faded while disabled whatever
// colour the icon was given, and an accent ring while keyboard focus is on it.
// Enter activates it as Space does.
T.ToolButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: Theme.px(6)
    spacing: Theme.px(6)
    icon.width: Theme.px(24)
    icon.height: Theme.px(24)
    icon.color: Theme.ink
    opacity: enabled ? 1 : 0.38
    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(control)

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: Theme.ink
    }

    background: Rectangle {
        implicitWidth: Theme.px(44)
        implicitHeight: Theme.px(44)
        radius: width / 2
        color: Theme.stateGround(control.down, control.enabled && control.hovered, control.visualFocus, "transparent")
        border.width: control.visualFocus ? Theme.focusOutlineWidth : 0
        border.color: Theme.accent
    }
}
