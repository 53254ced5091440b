import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl

// Filled button (`highlighted`): accent ground, black label. Outlined button
// (the default): ink label of weight 800. Both carry the standard ink outline and
// radius 10. A `flat` button is a text button without outline.
T.Button {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: Theme.px(12)
    leftPadding: Theme.px(20)
    rightPadding: Theme.px(20)
    spacing: Theme.px(8)
    font.weight: 800
    font.pixelSize: Theme.px(14)
    icon.width: Theme.px(20)
    icon.height: Theme.px(20)
    icon.color: highlighted ? Theme.onAccent : Theme.ink
    opacity: enabled ? 1 : 0.38
    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(control)

    // Enter activates a focused button as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.highlighted ? Theme.onAccent : Theme.ink
    }

    background: Rectangle {
        implicitWidth: Theme.px(control.flat ? 40 : 44)
        implicitHeight: Theme.px(control.flat ? 40 : 48)
        radius: Theme.radius
        color: control.highlighted
               ? (control.down ? Theme.accentPressed : Theme.accent)
               : Theme.stateGround(control.down, control.hovered, false, "transparent")
        border.width: control.flat ? 0 : Theme.outlineWidth
        border.color: Theme.ink

        // Keyboard focus: an accent ring just outside the button, visible on
        // paper in both themes and around the accent ground of a filled button.
        Rectangle {
            objectName: "focusRing"
            visible: control.visualFocus
            anchors { fill: parent; margins: -Theme.px(4) }
            radius: Theme.radius + Theme.px(4)
            color: "transparent"
            border.width: Theme.outlineWidth
            border.color: Theme.accent
        }
    }
}
