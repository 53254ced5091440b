import QtQuick
import QtQuick.Controls
import KestrowanStyle

// One figure: the caption in small bold capitals above the value in the
// display face, both left-aligned, and an optional note below (whose value it
// is).
Column {
    id: tile

    property string caption
    property string value
    property string note

    spacing: Theme.px(4)
    Accessible.role: Accessible.StaticText
    Accessible.name: caption + ": " + value + (note.length > 0 ? ", " + note : "")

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
    Label {
        objectName: "figureNote"
        visible: tile.note.length > 0
        text: tile.note
        textFormat: Text.PlainText
        font.pixelSize: Theme.px(12)
        color: Theme.secondaryText
        Accessible.ignored: true
    }
}
