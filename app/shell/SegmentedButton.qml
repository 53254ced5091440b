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
    implicitHeight: Theme.px(44)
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
            // Read as radio buttons: one choice of several, the selected one checked.
            delegate: RadioButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === control.selectedValue

                objectName: "segment_" + modelData.value
                height: row.height
                implicitWidth: implicitContentWidth + Theme.px(40)
                text: modelData.label
                autoExclusive: false
                checked: isSelected
                Accessible.selectable: true
                Accessible.selected: isSelected
                indicator: null
                padding: 0
                onClicked: {
                    // A click checks the segment; the selection decides what is checked.
                    checked = Qt.binding(() => isSelected)
                    if (!isSelected)
                        control.selected(modelData.value)
                }
                onActiveFocusChanged: if (activeFocus) KeyboardFocus.reveal(segment)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                background: Rectangle {
                    color: segment.isSelected ? Theme.accent
                                              : Theme.stateGround(segment.down, segment.hovered, segment.visualFocus, "transparent")
                    Rectangle {
                        visible: segment.index > 0
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: Theme.outlineWidth
                        color: Theme.ink
                    }
                    // Keyboard focus: an inner ring, accent on paper, ink on accent.
                    Rectangle {
                        visible: segment.visualFocus
                        anchors { fill: parent; margins: Theme.px(3) }
                        radius: Theme.px(4)
                        color: "transparent"
                        border.width: Theme.outlineWidth
                        border.color: segment.isSelected ? Theme.onAccent : Theme.accent
                    }
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Theme.px(13)
                    font.weight: 800
                    color: segment.isSelected ? Theme.onAccent : Theme.ink
                }
            }
        }
    }
}
