import QtQuick
import KestrowanStyle

// An ink line, 1 unit thick.
Rectangle {
    implicitHeight: Theme.dividerThickness
    implicitWidth: Theme.px(100)
    color: Theme.ink
}
