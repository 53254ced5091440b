import QtQuick
import QtQuick.Templates as T

// A thin bar at the window's zoom: the accent straight on the page, where it
// stands out 3:1 in both themes (a tinted track would not on white).
//
// Indeterminate, a segment crosses the bar in steps, a few a second, rather
// than in a smooth animation: a smooth one makes the window draw every frame
// for as long as it waits, and with a software renderer (and with no vertical
// sync to pace it, under Xvfb) that cost several cores for a window that
// only waits. Each step draws one frame, and nothing is drawn between steps.
T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        id: track
        implicitHeight: Theme.px(4)
        clip: true

        // The steps of one crossing; the timer runs only while the bar is on
        // display, so a hidden one costs nothing.
        readonly property int steps: 16
        property int step: 0
        readonly property bool moving: control.visible && control.indeterminate

        Timer {
            objectName: "progressStepper"
            interval: Theme.waitingStepInterval
            repeat: true
            running: track.moving
            onTriggered: track.step = (track.step + 1) % track.steps
            onRunningChanged: track.step = 0
        }

        Rectangle {
            objectName: "progressSegment"
            readonly property real crossing: (track.width + width) * track.step / (track.steps - 1) - width
            width: control.indeterminate ? track.width * 0.4 : track.width * control.position
            height: track.height
            x: !control.indeterminate ? (control.mirrored ? track.width - width : 0)
                                      : (control.mirrored ? track.width - width - crossing : crossing)
            color: Theme.accent
        }
    }

    background: Rectangle {
        implicitWidth: Theme.px(200)
        implicitHeight: Theme.px(4)
        y: (control.height - height) / 2
        height: Theme.px(4)

        color: "transparent"
    }
}
