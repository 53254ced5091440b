import QtQuick
import KestrowanStyle

// An ink line, 1 unit thick.
Rectangle {
    implicitHeight: Theme.dividerThickness
    implicitWidth: 100
    color: Theme.ink
}
