pragma Singleton
import QtQuick
import KestrowanStyle

// The current look. The root sets `dark` and `zoom`; ink and paper follow over
// 200 ms, and the control set's own colours are bound to these animated ones.
// Every size in the window goes through px(), so one zoom factor scales type,
// spacing, icons and lines together while text is still laid out and rendered
// at its real size (crisp, never a stretched picture).
Item {
    id: theme

    property bool dark: false
    property real zoom: 1
    readonly property var _palette: ThemeData.palette(dark)

    property color ink: _palette.ink
    property color paper: _palette.paper
    readonly property color accent: _palette.accent
    readonly property color onAccent: _palette.onAccent
    readonly property color accentPressed: _palette.accentPressed
    readonly property int outlineWidth: px(_palette.outlineWidth)
    readonly property int focusOutlineWidth: px(_palette.focusOutlineWidth)
    readonly property int radius: px(_palette.radius)
    readonly property int dividerThickness: px(_palette.dividerThickness)

    // Headings and the brand use the bundled display face.
    readonly property string displayFont: "Oswald"
    readonly property int animationMs: 200
    // How often the progress indicators take a step while they wait: ten
    // frames a second, not one for every frame the display could show.
    readonly property int waitingStepInterval: 100

    // A size of the look at 100 %, in pixels at the current zoom. Whole pixels,
    // so outlines stay sharp and rows line up at every step.
    function px(size) { return Math.round(size * zoom) }
    // A fractional size (line height, letter spacing) at the current zoom.
    function fine(size) { return size * zoom }

    function inkAlpha(alpha) { return Qt.rgba(ink.r, ink.g, ink.b, alpha) }

    // Ink at the opacities of the look (AppTheme says why each is what it is).
    readonly property color hoverGround: inkAlpha(_palette.hoverAlpha)
    readonly property color pressedGround: inkAlpha(_palette.pressedAlpha)
    readonly property color secondaryText: inkAlpha(_palette.secondaryTextAlpha)
    readonly property color rowSubtitle: inkAlpha(_palette.rowSubtitleAlpha)
    readonly property color placeholderText: inkAlpha(_palette.placeholderAlpha)
    readonly property color scrollHandle: inkAlpha(_palette.scrollHandleAlpha)
    readonly property color scrollHandleHovered: inkAlpha(_palette.scrollHandleHoveredAlpha)
    readonly property color scrollHandlePressed: inkAlpha(_palette.scrollHandlePressedAlpha)
    readonly property color markerLine: inkAlpha(_palette.markerLineAlpha)
    // Over the page behind a modal dialog or menu (a third of it behind a
    // modeless one): darker in both themes.
    readonly property color scrim: Qt.rgba(0, 0, 0, _palette.scrimAlpha)
    readonly property color faintScrim: Qt.rgba(0, 0, 0, _palette.scrimAlpha / 3)

    // A control's ground for its state. Keyboard focus shows as the accent ring
    // alone: an ink tint under the ring would bring it below 3:1 on white.
    function stateGround(down, hovered, focused, rest) {
        if (focused)
            return rest
        return down ? pressedGround : (hovered ? hoverGround : rest)
    }

    Behavior on ink { ColorAnimation { duration: theme.animationMs } }
    Behavior on paper { ColorAnimation { duration: theme.animationMs } }
}
