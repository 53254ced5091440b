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

    padding: 12
    leftPadding: 20
    rightPadding: 20
    spacing: 8
    font.weight: 800
    font.pixelSize: 14
    icon.width: 20
    icon.height: 20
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
        implicitWidth: control.flat ? 40 : 44
        implicitHeight: control.flat ? 40 : 48
        radius: Theme.radius
        color: control.highlighted
               ? (control.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent)
               : (control.down ? Theme.inkAlpha(0.14)
                               : (control.hovered || control.visualFocus ? Theme.inkAlpha(0.07) : "transparent"))
        border.width: control.flat ? 0 : Theme.outlineWidth
        border.color: Theme.ink

        // Keyboard focus: an accent ring just outside the button, visible on
        // paper in both themes and around the accent ground of a filled button.
        Rectangle {
            objectName: "focusRing"
            visible: control.visualFocus
            anchors { fill: parent; margins: -4 }
            radius: Theme.radius + 4
            color: "transparent"
            border.width: Theme.outlineWidth
            border.color: Theme.accent
        }
    }
}
