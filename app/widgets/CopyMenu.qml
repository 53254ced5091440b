import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The context menu of a row or a selectable text: "Копировать", with its key.
// Its owner makes it when asked for and it goes when closed, so a long list
// holds no menus.
Menu {
    id: menu
    objectName: "copyMenu"

    signal copyChosen()

    // Made with createObject; a closed menu is not needed again.
    onClosed: destroy()

    MenuItem {
        id: copyItem
        objectName: "copyMenuItem"
        text: "Копировать"
        Accessible.name: text
        onTriggered: menu.copyChosen()

        contentItem: RowLayout {
            spacing: 24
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
                text: "Ctrl+C"
                textFormat: Text.PlainText
                font.pixelSize: copyItem.font.pixelSize
                color: Theme.inkAlpha(0.7)
                Accessible.ignored: true
            }
        }
    }
}
