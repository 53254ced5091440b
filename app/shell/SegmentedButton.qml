import QtQuick
import QtQuick.Controls
import KestrowanStyle
import Kestrowan

// Single-choice segments: the selected one accent with black text, the others
// paper with ink text, all inside the standard outline with radius 10.
Rectangle {
    id: control

    // [{ value, label }] in order; exactly one value is selected.
    property var segments: []
    property var selectedValue
    signal selected(var value)

    implicitWidth: row.implicitWidth + 2 * Theme.outlineWidth
    implicitHeight: 44
    radius: Theme.radius
    color: Theme.paper
    border.width: Theme.outlineWidth
    border.color: Theme.ink
    clip: true

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.outlineWidth

        Repeater {
            model: control.segments
            delegate: AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === control.selectedValue

                objectName: "segment_" + modelData.value
                height: row.height
                implicitWidth: implicitContentWidth + 40
                text: modelData.label
                checkable: true
                checked: isSelected
                onClicked: {
                    if (!isSelected)
                        control.selected(modelData.value)
                }

                background: Rectangle {
                    color: segment.isSelected ? Theme.accent
                                              : (segment.hovered || segment.visualFocus ? Theme.inkAlpha(0.07) : "transparent")
                    Rectangle {
                        visible: segment.index > 0
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: Theme.outlineWidth
                        color: Theme.ink
                    }
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.weight: 800
                    color: segment.isSelected ? Theme.onAccent : Theme.ink
                }
            }
        }
    }
}
