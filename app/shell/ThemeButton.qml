import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The theme menu: system, light or dark, and the window's zoom. The current mode
// is marked; dismissing the menu changes nothing.
ToolButton {
    id: button

    property int themeMode: 0
    signal themeModeChosen(int mode)
    // +1 zoom in, -1 zoom out, 0 back to 100 %.
    signal zoomChosen(int step)

    icon.source: Icons.url("contrast")
    icon.color: Theme.ink
    ToolTip.visible: hovered
    ToolTip.text: "Оформление"
    Accessible.name: "Оформление"
    onClicked: {
        menuLoader.active = true
        const menu = menuLoader.item as Menu
        menu.open()
    }

    // The menu is made the first time it is asked for: nothing of it is on the
    // first frame, and its six items cost the start-up their creation.
    Loader {
        id: menuLoader
        active: false

        sourceComponent: Menu {
            objectName: "themeMenu"
            parent: button
            y: button.height

            // One mode at a time: choosing the current one again leaves it marked.
            ButtonGroup { id: modes; exclusive: true }

            Repeater {
                model: [
                    { name: "themeSystem", mode: KestrowanAppState.ThemeMode.System },
                    { name: "themeLight", mode: KestrowanAppState.ThemeMode.Light },
                    { name: "themeDark", mode: KestrowanAppState.ThemeMode.Dark }
                ]
                delegate: MenuItem {
                    id: item
                    required property var modelData
                    objectName: "themeMode" + modelData.mode
                    text: WindowActions.text(modelData.name)
                    checkable: true
                    checked: button.themeMode === modelData.mode
                    ButtonGroup.group: modes
                    Accessible.role: Accessible.RadioButton
                    onTriggered: button.themeModeChosen(modelData.mode)

                    // A radio mark rather than a check box: the modes exclude each other.
                    indicator: Rectangle {
                        objectName: "themeModeMark"
                        x: item.leftPadding
                        y: item.topPadding + (item.availableHeight - height) / 2
                        width: Theme.px(20)
                        height: Theme.px(20)
                        radius: Theme.px(10)
                        color: "transparent"
                        border.width: Theme.px(2)
                        border.color: Theme.ink
                        Rectangle {
                            anchors.centerIn: parent
                            width: Theme.px(10)
                            height: Theme.px(10)
                            radius: Theme.px(5)
                            color: Theme.accent
                            visible: item.checked
                        }
                    }
                }
            }

            MenuSeparator {}

            // The same steps as the zoom shortcuts, with the shortcut beside each.
            Repeater {
                model: [
                    { step: 1, name: "zoomIn" },
                    { step: -1, name: "zoomOut" },
                    { step: 0, name: "zoomReset" }
                ]
                delegate: MenuItem {
                    id: zoomItem
                    required property var modelData
                    readonly property string shortcut: WindowActions.shortcutText(modelData.name)
                    objectName: modelData.name
                    text: WindowActions.text(modelData.name)
                    Accessible.name: text + ", " + shortcut
                    onTriggered: button.zoomChosen(modelData.step)
                    contentItem: Row {
                        spacing: Theme.px(24)
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: zoomItem.text
                            font: zoomItem.font
                            color: Theme.ink
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "zoomShortcut"
                            text: zoomItem.shortcut
                            font.pixelSize: Theme.px(14)
                            color: Theme.ink
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
