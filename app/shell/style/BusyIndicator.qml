import QtQuick
import QtQuick.Templates as T

// A spinner at the window's zoom: an open ring in the accent that turns in
// steps, a few a second, rather than in a smooth animation (why: the
// progress bar, ProgressBar.qml). The ring is painted once; a step only
// turns it.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: Theme.px(6)

    // The step lives on the control, not in its content: an id inside the
    // content would keep Qt from deferring it, so a control given content of
    // its own would still build this one.
    readonly property int steps: 12
    property int step: 0

    Timer {
        objectName: "spinnerStepper"
        interval: Theme.waitingStepInterval
        repeat: true
        running: control.running && control.visible
        onTriggered: control.step = (control.step + 1) % control.steps
    }

    contentItem: Item {
        implicitWidth: Theme.px(48)
        implicitHeight: Theme.px(48)
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }

        Canvas {
            readonly property real side: Math.min(parent.width, parent.height)
            readonly property color colour: Theme.accent
            anchors.centerIn: parent
            width: side
            height: side
            rotation: 360 * control.step / control.steps
            onColourChanged: requestPaint()
            onSideChanged: requestPaint()
            onPaint: {
                const context = getContext("2d")
                context.reset()
                const line = Math.max(1, side / 12)
                context.lineWidth = line
                context.lineCap = "round"
                context.strokeStyle = colour
                context.beginPath()
                context.arc(side / 2, side / 2, side / 2 - line, 0, 1.5 * Math.PI)
                context.stroke()
            }
        }
    }
}
