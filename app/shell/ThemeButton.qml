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

        Repeater {
            model: [
                { text: "Как в системе", mode: KestrowanAppState.ThemeMode.System },
                { text: "Светлая тема", mode: KestrowanAppState.ThemeMode.Light },
                { text: "Тёмная тема", mode: KestrowanAppState.ThemeMode.Dark }
            ]
            delegate: MenuItem {
                required property var modelData
                objectName: "themeMode" + modelData.mode
                text: modelData.text
                checkable: true
                checked: button.themeMode === modelData.mode
                onTriggered: button.themeModeChosen(modelData.mode)
            }
        }
    }
}
