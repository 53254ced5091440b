import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// The narrow layout's section bar: paper ground, an orange indicator behind the
// selected destination's icon, which is then black.
Rectangle {
    id: bar

    property var labels: []
    property var icons: []
    property int currentSection: 0
    signal sectionSelected(int section)

    implicitHeight: 72
    color: Theme.paper

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 2; color: Theme.ink }

    Row {
        anchors.fill: parent
        anchors.topMargin: 2
        Repeater {
            model: bar.labels
            // Tabs of one set: the current section is read as the selected one.
            delegate: TabButton {
                id: destination
                required property int index
                required property string modelData
                readonly property bool selected: index === bar.currentSection

                objectName: "destination" + index
                width: bar.width / Math.max(1, bar.labels.length)
                height: parent.height
                text: modelData
                checkable: false
                Accessible.selectable: true
                Accessible.selected: selected
                onClicked: bar.sectionSelected(index)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                background: Item {}
                contentItem: Item {
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 10
                        width: 60
                        height: 30
                        radius: 15
                        color: destination.selected ? Theme.accent
                                                    : (destination.hovered || destination.visualFocus ? Theme.inkAlpha(0.07) : "transparent")
                        border.width: destination.visualFocus ? Theme.outlineWidth : 0
                        border.color: destination.selected ? Theme.onAccent : Theme.accent
                        AppIcon {
                            anchors.centerIn: parent
                            iconName: bar.icons[destination.index]
                            color: destination.selected ? Theme.onAccent : Theme.ink
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 44
                        text: destination.text
                        font.pixelSize: 11
                        font.weight: destination.selected ? 900 : 700
                        color: Theme.ink
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, destination.width - 4)
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
