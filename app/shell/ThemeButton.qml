import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The theme menu: system, light or dark. The current mode is marked; dismissing
// the menu changes nothing.
ToolButton {
    id: button

    property int themeMode: 0
    signal themeModeChosen(int mode)

    icon.source: Icons.url("contrast")
    icon.color: Theme.ink
    ToolTip.visible: hovered
    ToolTip.text: "Оформление"
    Accessible.name: "Оформление"
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "themeMenu"
        y: button.height

        // One mode at a time: choosing the current one again leaves it marked.
        ButtonGroup { id: modes; exclusive: true }

        Repeater {
            model: [
                { text: "Как в системе", mode: KestrowanAppState.ThemeMode.System },
                { text: "Светлая тема", mode: KestrowanAppState.ThemeMode.Light },
                { text: "Тёмная тема", mode: KestrowanAppState.ThemeMode.Dark }
            ]
            delegate: MenuItem {
                id: item
                required property var modelData
                objectName: "themeMode" + modelData.mode
                text: modelData.text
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
                    width: 20
                    height: 20
                    radius: 10
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.ink
                    Rectangle {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        color: Theme.accent
                        visible: item.checked
                    }
                }
            }
        }
    }
}
