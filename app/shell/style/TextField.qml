import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl

// Outlined, never filled: the standard ink outline, and a 3-unit accent outline
// while focused.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    leftPadding: Theme.px(14)
    rightPadding: Theme.px(14)
    topPadding: Theme.px(12)
    bottomPadding: Theme.px(12)
    font.pixelSize: Theme.px(15)
    color: Theme.ink
    selectionColor: Theme.accent
    selectedTextColor: Theme.onAccent
    placeholderTextColor: Theme.placeholderText
    verticalAlignment: TextInput.AlignVCenter
    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(control)
    cursorDelegate: Rectangle { width: Theme.px(2); color: Theme.accent; visible: control.activeFocus && control.cursorVisible }

    PlaceholderText {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: !control.length && !control.preeditText
    }

    background: Rectangle {
        implicitWidth: Theme.px(200)
        implicitHeight: Theme.px(48)
        radius: Theme.radius
        color: "transparent"
        border.width: control.activeFocus ? Theme.focusOutlineWidth : Theme.outlineWidth
        border.color: control.activeFocus ? Theme.accent : Theme.ink
        opacity: control.enabled ? 1 : 0.38
    }
}
