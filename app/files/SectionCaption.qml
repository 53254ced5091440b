import QtQuick
import QtQuick.Controls
import KestrowanStyle

// The caption above a part of the files screen, in small bold capitals.
Label {
    textFormat: Text.PlainText
    font.pixelSize: Theme.px(11)
    font.weight: 800
    color: Theme.secondaryText
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
