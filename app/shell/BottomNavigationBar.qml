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

    implicitHeight: Theme.px(72)
    color: Theme.paper

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: Theme.px(2); color: Theme.ink }

    Row {
        anchors.fill: parent
        anchors.topMargin: Theme.px(2)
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
                ToolTip.visible: hovered
                ToolTip.text: WindowActions.sectionHint(index)
                onClicked: bar.sectionSelected(index)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                background: Item {}
                contentItem: Item {
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Theme.px(10)
                        width: Theme.px(60)
                        height: Theme.px(30)
                        radius: Theme.px(15)
                        color: destination.selected ? Theme.accent
                                                    : Theme.stateGround(destination.down, destination.hovered, destination.visualFocus, "transparent")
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
                        y: Theme.px(44)
                        text: destination.text
                        font.pixelSize: Theme.px(11)
                        font.weight: destination.selected ? 900 : 700
                        color: Theme.ink
                        // Five labels share the window's width: at a large zoom on a
                        // small window a long one is set a little smaller rather
                        // than cut short.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Theme.px(8)
                        elide: Text.ElideRight
                        width: destination.width - Theme.px(4)
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
    }
}
