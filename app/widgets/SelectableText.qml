import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// Text from outside that the reader can select with the mouse or the keyboard
// (Tab to it, Shift with the arrows, Ctrl+A) and copy: Ctrl+C and the context
// menu's "Копировать" copy the selection, or the whole text when nothing is
// selected. Plain text: markup in it shows as written. The fixed line height is
// given to the document's paragraphs whenever the text is set.
TextEdit {
    id: field
    // Never markup: the text comes from the service.
    textFormat: TextEdit.PlainText

    // The text as it came; what a copy without a selection takes.
    property string plainText
    // A fixed line height in units; 0 keeps the font's own.
    property real lineHeight: 0
    // At most this many lines, the last cut with "…"; 0 for all.
    property int maximumLineCount: 0

    // The selection, or the whole text when nothing is selected.
    function textToCopy() {
        return selectedText.length > 0 ? selectedText : plainText
    }
    // The menu takes the focus, and with it the selection: what it copies is
    // taken when it opens.
    function openCopyMenu(x, y) {
        copyMenu.createObject(field, { x: x, y: y, copyText: textToCopy() })
    }

    text: TextLines.cut(plainText, font, width, maximumLineCount)
    onTextChanged: TextLines.fixLineHeight(textDocument, lineHeight)
    onLineHeightChanged: TextLines.fixLineHeight(textDocument, lineHeight)
    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    activeFocusOnTab: true
    wrapMode: TextEdit.Wrap
    color: Theme.ink
    selectionColor: Theme.accent
    selectedTextColor: Theme.onAccent
    // Read as the plain text it shows.
    Accessible.role: Accessible.StaticText
    Accessible.name: plainText

    onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(field)
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            TextLines.copy(field.textToCopy())
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            field.openCopyMenu(0, Math.min(field.height, field.cursorRectangle.y + field.cursorRectangle.height))
            event.accepted = true
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint, button) => {
            field.forceActiveFocus(Qt.MouseFocusReason)
            field.openCopyMenu(eventPoint.position.x, eventPoint.position.y)
        }
    }
    Component {
        id: copyMenu
        CopyMenu {}
    }

    // The focus ring, a little outside the text so that it does not touch the letters.
    Rectangle {
        objectName: "selectableFocusRing"
        anchors.fill: parent
        anchors.margins: -Theme.px(4)
        visible: field.activeFocus
        color: "transparent"
        radius: Theme.px(4)
        border.width: Theme.focusOutlineWidth
        border.color: Theme.accent
    }
}
