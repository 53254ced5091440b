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
    signal zoomChosen(int step)

    color: Theme.paper

    // A short window at a large zoom scrolls the panel rather than cut it off.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroller.width
            height: scroller.contentHeight
            spacing: 0

            // Black in both themes.
            Rectangle {
                objectName: "brandBlock"
                Layout.fillWidth: true
                implicitHeight: brandColumn.implicitHeight + Theme.px(48)
                color: "black"
                // The brand is read once, as the program's name.
                Accessible.role: Accessible.Heading
                Accessible.name: "Кестрован. Твой велоспорт"

                Column {
                    id: brandColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(24) }
                    spacing: Theme.px(8)
                    Text {
                        objectName: "brandName"
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        text: "КЕСТ\nРОВАН"
                        color: "white"
                        font.family: Theme.displayFont
                        font.pixelSize: Theme.px(46)
                        font.weight: Font.Bold
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Theme.fine(46 * 0.95)
                    }
                    Text {
                        objectName: "brandSlogan"
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        text: "ТВОЙ ВЕЛОСПОРТ"
                        color: "white"
                        font.pixelSize: Theme.px(12)
                        font.bold: true
                        font.letterSpacing: Theme.fine(1.5)
                    }
                }
            }

            Rectangle {
                objectName: "brandStrip"
                Layout.fillWidth: true
                implicitHeight: Theme.px(5)
                color: Theme.accent
            }

            Column {
                Layout.fillWidth: true
                Layout.topMargin: Theme.px(12)
                Layout.leftMargin: Theme.px(12)
                Layout.rightMargin: Theme.px(12)
                spacing: Theme.px(4)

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
                        height: Theme.px(48)
                        text: modelData
                        checkable: false
                        Accessible.selectable: true
                        Accessible.selected: selected
                        ToolTip.visible: hovered
                        ToolTip.text: WindowActions.sectionHint(index)
                        onClicked: panel.sectionSelected(index)
                        onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(entry)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()

                        background: Rectangle {
                            radius: Theme.radius
                            color: entry.selected ? Theme.accent
                                                  : Theme.stateGround(entry.down, entry.hovered, entry.visualFocus, "transparent")
                            border.width: entry.visualFocus ? Theme.outlineWidth : 0
                            border.color: entry.selected ? Theme.onAccent : Theme.accent
                        }
                        contentItem: Row {
                            leftPadding: Theme.px(14)
                            spacing: Theme.px(14)
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: panel.icons[entry.index]
                                color: entry.selected ? Theme.onAccent : Theme.ink
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.text
                                font.pixelSize: Theme.px(12)
                                font.weight: 900
                                font.letterSpacing: Theme.fine(0.6)
                                color: entry.selected ? Theme.onAccent : Theme.ink
                            }
                        }
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.px(24)
                Layout.rightMargin: Theme.px(12)
                Layout.bottomMargin: Theme.px(12)
                Text {
                    objectName: "versionText"
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: "ВЕРСИЯ 0.1.0"
                    color: Theme.ink
                    font.pixelSize: Theme.px(11)
                    font.bold: true
                    font.letterSpacing: Theme.fine(1)
                    Layout.fillWidth: true
                }
                ThemeButton {
                    objectName: "themeButtonWide"
                    themeMode: panel.themeMode
                    onThemeModeChosen: mode => panel.themeModeChosen(mode)
                    onZoomChosen: step => panel.zoomChosen(step)
                }
            }
        }
    }
}
