import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import KestrowanStyle
import Kestrowan

// The wide layout's panel: brand block, orange strip, the five section entries,
// and the version with the theme menu at the bottom.
Rectangle {
    id: panel

    property var labels: []
    property var icons: []
    property int currentSection: 0
    property int themeMode: 0
    signal sectionSelected(int section)
    signal themeModeChosen(int mode)

    color: Theme.paper

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Black in both themes.
        Rectangle {
            objectName: "brandBlock"
            Layout.fillWidth: true
            implicitHeight: brandColumn.implicitHeight + 48
            color: "black"
            // The brand is read once, as the program's name.
            Accessible.role: Accessible.Heading
            Accessible.name: "Кестрован. Твой велоспорт"

            Column {
                id: brandColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
                spacing: 8
                Text {
                    objectName: "brandName"
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                    text: "КЕСТ\nРОВАН"
                    color: "white"
                    font.family: Theme.displayFont
                    font.pixelSize: 46
                    font.weight: Font.Bold
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 46 * 0.95
                }
                Text {
                    objectName: "brandSlogan"
                    textFormat: Text.PlainText
                    Accessible.ignored: true
                    text: "ТВОЙ ВЕЛОСПОРТ"
                    color: "white"
                    font.pixelSize: 12
                    font.bold: true
                    font.letterSpacing: 1.5
                }
            }
        }

        Rectangle {
            objectName: "brandStrip"
            Layout.fillWidth: true
            implicitHeight: 5
            color: Theme.accent
        }

        Column {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 4

            Repeater {
                model: panel.labels
                // Tabs of one set: the current section is read as the selected one.
                delegate: TabButton {
                    id: entry
                    required property int index
                    required property string modelData
                    readonly property bool selected: index === panel.currentSection

                    objectName: "sectionEntry" + index
                    width: parent.width
                    height: 48
                    text: modelData
                    checkable: false
                    Accessible.selectable: true
                    Accessible.selected: selected
                    onClicked: panel.sectionSelected(index)
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()

                    background: Rectangle {
                        radius: Theme.radius
                        color: entry.selected ? Theme.accent
                                              : (entry.down ? Theme.inkAlpha(0.14)
                                                            : (entry.hovered || entry.visualFocus ? Theme.inkAlpha(0.07) : "transparent"))
                        border.width: entry.visualFocus ? Theme.outlineWidth : 0
                        border.color: entry.selected ? Theme.onAccent : Theme.accent
                    }
                    contentItem: Row {
                        leftPadding: 14
                        spacing: 14
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: panel.icons[entry.index]
                            color: entry.selected ? Theme.onAccent : Theme.ink
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.text
                            font.pixelSize: 12
                            font.weight: 900
                            font.letterSpacing: 0.6
                            color: entry.selected ? Theme.onAccent : Theme.ink
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            Text {
                objectName: "versionText"
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: "ВЕРСИЯ 0.1.0"
                color: Theme.ink
                font.pixelSize: 11
                font.bold: true
                font.letterSpacing: 1
                Layout.fillWidth: true
            }
            ThemeButton {
                objectName: "themeButtonWide"
                themeMode: panel.themeMode
                onThemeModeChosen: mode => panel.themeModeChosen(mode)
            }
        }
    }
}
