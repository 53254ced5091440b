import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The standard list row: an optional leading text, the title (18, weight 800)
// over the subtitle (line breaks kept), and a trailing arrow or open-in-new icon,
// with a divider below when `divided`. It is a RowList's delegate: the list
// gives it the keyboard focus, and a row clicked becomes the list's current one.
ItemDelegate {
    id: row

    property string title
    property string subtitle
    property string leading
    // The leading text in the display face at size 24, in a box 48 wide (a place).
    property bool displayLeading: false
    // Bold text at the trailing end, right-aligned; may hold a line break.
    property string trailingText
    // "arrow", "external" or "" (nothing at the end)
    property string trailing: "arrow"
    property bool tappable: true
    // An ink line along the bottom edge, outside the focus ring.
    property bool divided: false
    // The row's place in its list (a delegate makes it required).
    property int index: -1

    signal tapped()

    // The row's lines, one under the other: what Ctrl+C and "Копировать" copy.
    function copyLines() {
        TextLines.copy(TextLines.rowText(leading, title, subtitle, trailingText))
    }
    function openCopyMenu(x, y) {
        copyMenu.createObject(row, { x: x, y: y, copyText: TextLines.rowText(leading, title, subtitle, trailingText) })
    }

    // Read as one item: the lines it shows, one after the other.
    Accessible.name: TextLines.rowSpoken(leading, title, subtitle, trailingText)
                     + (trailing === "external" ? ", откроется в браузере" : "")

    width: ListView.view ? ListView.view.width : implicitWidth
    hoverEnabled: tappable
    // Every row takes focus, so that a row that opens nothing can still be
    // copied; Tab reaches it through its list, which is one Tab stop.
    focusPolicy: Qt.ClickFocus
    leftPadding: Theme.px(16)
    rightPadding: Theme.px(16)
    topPadding: Theme.px(12)
    bottomPadding: Theme.px(12) + (divided ? divider.height : 0)
    onClicked: if (tappable) row.tapped()
    Keys.onReturnPressed: if (tappable) row.tapped()
    Keys.onEnterPressed: if (tappable) row.tapped()
    // Ctrl+C copies the row; the Menu key and Shift+F10 open its context menu.
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            row.copyLines()
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            row.openCopyMenu(row.leftPadding, row.height / 2)
            event.accepted = true
        }
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        if (ListView.view && index >= 0 && index !== ListView.view.currentIndex)
            ListView.view.currentIndex = index
        KeyboardFocus.reveal(row)
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint, button) => {
            row.forceActiveFocus(Qt.MouseFocusReason)
            row.openCopyMenu(eventPoint.position.x, eventPoint.position.y)
        }
    }
    Component {
        id: copyMenu
        CopyMenu {}
    }

    Divider {
        id: divider
        visible: row.divided
        width: row.width
        y: row.height - height
    }

    background: Rectangle {
        // Explicit, so that the control keeps it clear of the divider.
        width: row.width
        height: row.height - (row.divided ? divider.height : 0)
        color: row.tappable ? Theme.stateGround(row.down, row.hovered, row.visualFocus, "transparent") : "transparent"
        border.width: row.visualFocus ? Theme.outlineWidth : 0
        border.color: Theme.accent
    }

    contentItem: RowLayout {
        spacing: Theme.px(16)
        Label {
            objectName: "rowLeading"
            textFormat: Text.PlainText
            Accessible.ignored: true
            visible: row.leading.length > 0
            text: row.leading
            font.family: row.displayLeading ? Theme.displayFont : row.font.family
            font.pixelSize: Theme.px(row.displayLeading ? 24 : 18)
            font.weight: row.displayLeading ? Font.Bold : 800
            color: Theme.ink
            Layout.minimumWidth: Theme.px(48)
            Layout.preferredWidth: row.displayLeading ? Theme.px(48) : -1
            horizontalAlignment: row.displayLeading ? Text.AlignHCenter : Text.AlignLeft
            elide: row.displayLeading ? Text.ElideRight : Text.ElideNone
        }
        Column {
            Layout.fillWidth: true
            spacing: Theme.px(2)
            Label {
                objectName: "rowTitle"
                textFormat: Text.PlainText
                Accessible.ignored: true
                width: parent.width
                text: row.title
                font.pixelSize: Theme.px(18)
                font.weight: 800
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "rowSubtitle"
                textFormat: Text.PlainText
                Accessible.ignored: true
                width: parent.width
                visible: text.length > 0
                text: row.subtitle
                font.pixelSize: Theme.px(14)
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.fine(14 * 1.4)
                color: Theme.rowSubtitle
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: "rowTrailingText"
            Accessible.ignored: true
            visible: row.trailingText.length > 0
            text: row.trailingText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            font.pixelSize: Theme.px(16)
            font.weight: Font.Bold
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.fine(16 * 1.3)
            color: Theme.ink
        }
        AppIcon {
            visible: row.trailing.length > 0
            iconName: row.trailing === "external" ? "open_in_new" : "arrow_forward"
        }
    }
}
