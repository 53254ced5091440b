import QtQuick
import QtQuick.Controls.impl
import KestrowanStyle
import Kestrowan

// A monochrome outlined icon by name, tinted like text.
IconImage {
    property string iconName
    source: iconName ? Icons.url(iconName) : ""
    sourceSize.width: Theme.px(22)
    sourceSize.height: Theme.px(22)
    color: Theme.ink
    // Icons are decoration: the control they sit in carries the name.
    Accessible.ignored: true
}
