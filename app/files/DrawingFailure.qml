import QtQuick
import QtQuick.Controls
import KestrowanStyle

// Why a drawing has no picture (no memory for it, a fault while drawing), in
// the middle of the drawing's area; hidden while there is nothing to say.
Label {
    property string failure

    anchors.centerIn: parent
    width: Math.min(implicitWidth, parent.width - Theme.px(32))
    visible: failure.length > 0
    text: failure
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    font.pixelSize: Theme.px(15)
    color: Theme.secondaryText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
