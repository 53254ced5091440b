import QtQuick
import QtQuick.Controls
import KestrowanStyle

// One figure: the caption in small bold capitals above the value in the
// display face, both left-aligned.
Column {
    id: tile

    property string caption
    property string value

    spacing: Theme.px(4)
    Accessible.role: Accessible.StaticText
    Accessible.name: caption + ": " + value

    Label {
        text: tile.caption
        textFormat: Text.PlainText
        font.pixelSize: Theme.px(11)
        font.weight: 800
        color: Theme.secondaryText
        Accessible.ignored: true
    }
    Label {
        objectName: "figureValue"
        text: tile.value
        textFormat: Text.PlainText
        font.family: Theme.displayFont
        font.pixelSize: Theme.px(32)
        color: Theme.ink
        Accessible.ignored: true
    }
}
