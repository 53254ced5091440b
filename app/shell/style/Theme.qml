pragma Singleton
import QtQuick
import KestrowanStyle

// The current look. The root sets `dark`; ink and paper follow over 200 ms, and
// the control set's own colours are bound to these animated ones.
Item {
    id: theme

    property bool dark: false
    readonly property var _palette: ThemeData.palette(dark)

    property color ink: _palette.ink
    property color paper: _palette.paper
    readonly property color accent: _palette.accent
    readonly property color onAccent: _palette.onAccent
    readonly property int outlineWidth: _palette.outlineWidth
    readonly property int focusOutlineWidth: _palette.focusOutlineWidth
    readonly property int radius: _palette.radius
    readonly property int dividerThickness: _palette.dividerThickness

    // Headings and the brand use the bundled display face.
    readonly property string displayFont: "Oswald"
    readonly property int animationMs: 200

    function inkAlpha(alpha) { return Qt.rgba(ink.r, ink.g, ink.b, alpha) }

    Behavior on ink { ColorAnimation { duration: theme.animationMs } }
    Behavior on paper { ColorAnimation { duration: theme.animationMs } }
}
