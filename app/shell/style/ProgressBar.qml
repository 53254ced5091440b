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

    // The steps of one crossing; the timer runs only while the bar is on
    // display, so a hidden one costs nothing. On the control, not in its
    // content: an id inside the content would keep Qt from deferring it, so
    // a control given content of its own would still build this one.
    readonly property int steps: 16
    property int step: 0
    readonly property bool moving: control.visible && control.indeterminate

    Timer {
        objectName: "progressStepper"
        interval: Theme.waitingStepInterval
        repeat: true
        running: control.moving
        onTriggered: control.step = (control.step + 1) % control.steps
        onRunningChanged: control.step = 0
    }

    contentItem: Item {
        implicitHeight: Theme.px(4)
        clip: true

        Rectangle {
            objectName: "progressSegment"
            readonly property real crossing: (parent.width + width) * control.step / (control.steps - 1) - width
            width: control.indeterminate ? parent.width * 0.4 : parent.width * control.position
            height: parent.height
            x: !control.indeterminate ? (control.mirrored ? parent.width - width : 0)
                                      : (control.mirrored ? parent.width - width - crossing : crossing)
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
