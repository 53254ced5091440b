import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The context menu of a row or a selectable text: "Копировать", with its key,
// puts `copyText` on the clipboard. Its owner makes it with createObject, giving
// the place (x, y in the owner) and the text, and it opens at once; it goes when
// closed, so a long list holds no menus.
Menu {
    id: menu
    objectName: "copyMenu"

    property string copyText

    Component.onCompleted: open()
    onClosed: destroy()

    MenuItem {
        id: copyItem
        objectName: "copyMenuItem"
        text: "Копировать"
        Accessible.name: text
        onTriggered: TextLines.copy(menu.copyText)

        contentItem: RowLayout {
            spacing: Theme.px(24)
            Label {
                Layout.fillWidth: true
                text: copyItem.text
                textFormat: Text.PlainText
                font: copyItem.font
                color: Theme.ink
                Accessible.ignored: true
            }
            Label {
                objectName: "copyMenuKey"
                text: WindowActions.shortcutText("copy")
                textFormat: Text.PlainText
                font.pixelSize: copyItem.font.pixelSize
                color: Theme.secondaryText
                Accessible.ignored: true
            }
        }
    }
}
